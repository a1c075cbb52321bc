// The scale combo: Generate Scales, Categorize, the list without inputs, and picking a scale.
#include "gen_fixture.h"

namespace {

const pcset CMAJOR = pcs("C D E F G A B");

TEST_F(GenTest, GenerateScalesListsEveryScaleHoldingTheInput)
{
    smallLibrary();
    o.Cal = false;
    addInput(pcs("C E G")).genkeysix = true;
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    g.process(o);
    const std::vector<std::string> want = {
        "A  B  C  D  E  F  G  -C   Major",
        "A  B  C  D  E  F# G  -G   Major",
        "A  A# C  D  E  F  G  -F   Major",
        "A# C  C# E  F  G  G# -F   HarmonicMinor",
        "A  B  C  D# E  F# G  -E   HarmonicMinor",
        "A  A# C  D  E  F# G  -G   MelodicMinor",
        "A# C  D  E  F  G  G# -F   MelodicMinor",
        "A# C  D  E  F# G  G# -C   LydianMinor",
        "A# B  C  D  E  F# G  -B   NeapolitanMin",
        "A  B  C  D# E  F  G  -E   NeapolitanMin",
    };
    EXPECT_EQ(g.ComboBox1Items, want);
    const std::pair<int, int> pos[] = {{1, 3}, {1, 8}, {1, 10}, {2, 10}, {2, 11}, {3, 8}, {3, 10}, {4, 3}, {5, 4}, {5, 11}};
    for (int m = 1; m <= 10; ++m) {
        EXPECT_EQ(g.keysposar[m].row, pos[m - 1].first) << m;
        EXPECT_EQ(g.keysposar[m].trans, pos[m - 1].second) << m;
    }
    // Scales instead of chords: the list stays empty and the last-run tests are off.
    EXPECT_EQ(genlistnum, 0);
    EXPECT_TRUE(g.outlistitems.empty());
    EXPECT_TRUE(g.ComboBox1Visible);
    EXPECT_TRUE(g.overideand);
    EXPECT_EQ(inscale, ALLCLASSES);
    EXPECT_EQ(g.numoutkeys, 10);
}

TEST_F(GenTest, GenerateScalesSpellsEachScaleByItself)
{
    smallLibrary();
    addInput(pcs("C E G")).genkeysix = true;
    g.process(o);
    // F major holds A and A#: flats from there on, until a scale holds both of a flat pair.
    ASSERT_GE(g.ComboBox1Items.size(), 4u);
    EXPECT_EQ(g.ComboBox1Items[1], "A  B  C  D  E  F# G  -G   Major");
    EXPECT_EQ(g.ComboBox1Items[2], "A  Bb C  D  E  F  G  -F   Major");
    EXPECT_EQ(g.ComboBox1Items[3], "Bb C  Db E  F  G  Ab -F   HarmonicMinor");
    // The last scale listed (E NeapolitanMin, after sharps came back) leaves sharps in force.
    EXPECT_FALSE(useflats);
    EXPECT_FALSE(listflats);
}

TEST_F(GenTest, LargeGenerateSetListsTheScalesInsideIt)
{
    smallLibrary();
    o.Cal = false;
    // Eight classes: the scales inside C major plus F#: C major and G major.
    addInput(pcs("C D E F F# G A B")).genkeysix = true;
    g.process(o);
    ASSERT_EQ(g.ComboBox1Items.size(), 2u);
    EXPECT_EQ(g.ComboBox1Items[0], "A  B  C  D  E  F  G  -C   Major");
    EXPECT_EQ(g.ComboBox1Items[1], "A  B  C  D  E  F# G  -G   Major");
    // The filter judges the note set itself: all scales or none.
    o.MultipleKeys = true;
    o.keyfield = {CMAJOR};
    g.process(o);
    EXPECT_TRUE(g.ComboBox1Items.empty());
}

TEST_F(GenTest, CategorizeListsTheScaleOfTheWholeList)
{
    smallLibrary();
    o.Cal = false;
    o.Catagorize = true;
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    addInput(pcs("C E G"));
    g.process(o);
    // The twelve chords of C major use all of its notes: only C major itself qualifies.
    EXPECT_EQ(genlistnum, 12);
    EXPECT_TRUE(g.outlistitems.empty());
    EXPECT_EQ(g.ComboBox1Items, (std::vector<std::string>{"A  B  C  D  E  F  G  -C    Major"}));
    EXPECT_EQ(g.keysposar[1].row, 1);
    EXPECT_EQ(g.keysposar[1].trans, 3);

    // Chords using notes of no single scale: nothing.
    inscale = ALLCLASSES;
    havegiven = false;
    g.process(o);
    EXPECT_TRUE(g.ComboBox1Items.empty());
}

TEST_F(GenTest, NoInputCategorizeListsScaleRowsUpTo200)
{
    o.Cal = false;
    o.Catagorize = true;
    g.process(o);
    // Library 1: rows 1..5 (7 notes) and every row from 80, each in all 12 roots.
    ASSERT_EQ(g.ComboBox1Items.size(), 200u);
    EXPECT_EQ(g.ComboBox1Items[0], "A  B  C# D  E  F# G  -D    Major");
    EXPECT_EQ(g.ComboBox1Items[60], "A  A# D  D# F  F#    -D    Pelog");
    EXPECT_EQ(g.ComboBox1Items[199], "A# B  C# D  F# G  G# -G    Exotic");
    EXPECT_EQ(g.keysposar[200].row, 91);
    EXPECT_EQ(g.keysposar[200].trans, 8);

    // Having notes filter the scales.
    havegiven = true;
    havenotes = pcs("C# D# E#");
    nothavegiven = true;
    nothavenotes = pcs("A");
    smallLibrary();
    g.process(o);
    for (const std::string &item : g.ComboBox1Items)
        EXPECT_EQ(item.find("A  "), std::string::npos) << item;
    EXPECT_FALSE(g.ComboBox1Items.empty());
}

TEST_F(GenTest, PickingAScaleListsItsChords)
{
    smallLibrary();
    o.Cal = false;
    addInput(pcs("C E G")).genkeysix = true;
    o.ExcludeLast = true;
    g.process(o);
    ASSERT_EQ(g.ComboBox1Items[0], "A  B  C  D  E  F  G  -C   Major");

    o.ExcludeLast = false;
    havegiven = true;
    havenotes = pcs("G");
    ASSERT_TRUE(g.ComboBox1Change(o, 0));
    EXPECT_EQ(inscale, CMAJOR);
    EXPECT_FALSE(g.overideand);
    EXPECT_FALSE(g.catfirstrun);
    // Chords in C major holding G (having notes apply again after the pick).
    EXPECT_EQ(rowNames(),
              (std::vector<std::string>{"C  M", "G  M", "E  m", "D  sus4", "C  sus4", "G  sus4", "G  7"}));
    EXPECT_EQ(g.outlistitems[0], "C  E  G  - C  M __");
    EXPECT_EQ(g.genlistcolor[1], clFuchsia);
    EXPECT_EQ(lastlistnum, 7);

    // Excl at the pick: only chords that were not in the last list.
    o.ExcludeLast = true;
    havenotes = pcs("C");
    ASSERT_TRUE(g.ComboBox1Change(o, 0));
    // C major chords holding C are C M, F M, A m, C sus4 and G sus4; three were listed.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"F  M", "A  m"}));
    EXPECT_FALSE(exclast);
}

TEST_F(GenTest, PickWithoutAnItemChangesNothing)
{
    smallLibrary();
    addInput(pcs("C E G")).genkeysix = true;
    g.process(o);
    inscale = 1234;
    EXPECT_FALSE(g.ComboBox1Change(o, -1));
    EXPECT_FALSE(g.ComboBox1Change(o, static_cast<int>(g.ComboBox1Items.size())));
    EXPECT_EQ(inscale, 1234);
    EXPECT_TRUE(g.overideand);
}

} // namespace
