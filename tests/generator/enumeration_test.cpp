// Order of the candidates a Run lists: library steps by types or by roots, all-subset passes,
// single notes and pairs, large chords first, and the 200-row limit.
#include "gen_fixture.h"

namespace {

// Chords of the small library on white keys only (no black key allowed).
void whiteKeysOnly()
{
    nothavegiven = true;
    nothavenotes = pcs("C# D# F# G# A#");
}

struct OrderCase {
    const char *name;
    bool byTypes, large, include12;
    std::vector<std::string> first; // expected names of the first rows
    int count;
};

class LibraryOrder : public GenTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(LibraryOrder, RowsComeInTheChosenOrder)
{
    const OrderCase &c = GetParam();
    smallLibrary();
    whiteKeysOnly();
    o.ByTypes = c.byTypes;
    o.LargeChordsFirst1 = c.large;
    o.Include12 = c.include12;
    g.process(o);
    std::vector<std::string> names = rowNames();
    ASSERT_EQ(static_cast<int>(names.size()), c.count);
    names.resize(c.first.size());
    EXPECT_EQ(names, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, LibraryOrder,
    ::testing::Values(
        // Each type in all roots (D, C#, C, B ... D#) before the next type.
        OrderCase{"ByTypes", true, false, false,
                  {"C  M", "G  M", "F  M", "D  m", "A  m", "E  m", "D  sus4", "C  sus4", "A  sus4",
                   "G  sus4", "E  sus4", "G  7"},
                  12},
        // Every type on D, then every type on C# ... ; four-note chords after all triads.
        OrderCase{"ByRoots", false, false, false,
                  {"D  m", "D  sus4", "C  M", "C  sus4", "A  m", "A  sus4", "G  M", "G  sus4", "F  M",
                   "E  m", "E  sus4", "G  7"},
                  12},
        OrderCase{"LargeChordsFirst", true, true, false,
                  {"G  7", "C  M", "G  M", "F  M", "D  m", "A  m", "E  m", "D  sus4", "C  sus4",
                   "A  sus4", "G  sus4", "E  sus4"},
                  12},
        // Single notes and pairs stay in front, also with large chords first: 7 + 21 + 12.
        OrderCase{"Include12WithLargeFirst", true, true, true,
                  {"", "", "", "", "", "", ""}, 40}),
    [](const ::testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

TEST_F(GenTest, SingleNotesAndPairsLeadTheList)
{
    smallLibrary();
    whiteKeysOnly();
    o.Include12 = true;
    o.LargeChordsFirst1 = true;
    g.process(o);
    ASSERT_EQ(genlistnum, 40);
    const char *singles[7] = {"D", "E", "F", "G", "A", "B", "C"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(genlist[i + 1].rowset, pcs(singles[i])) << i;
        EXPECT_EQ(genlist[i + 1].rownum, 1);
    }
    EXPECT_EQ(genlist[8].rowset, pcs("D E"));
    EXPECT_EQ(genlist[9].rowset, pcs("D F"));
    EXPECT_EQ(genlist[28].rowset, pcs("B C"));
    EXPECT_EQ(genlist[28].rownum, 2);
    EXPECT_EQ(genlist[29].rowset, pcs("G B D F"));
    // An unnamed row still ends in the marker.
    EXPECT_EQ(g.outlistitems[0], "D  -  __");
}

struct SubsetCase {
    const char *name;
    bool notes1, notes2, large;
    std::vector<std::string> sets;
};

class SubsetOrder : public GenTest, public ::testing::WithParamInterface<SubsetCase> {};

TEST_P(SubsetOrder, AllSubsetsInLexicographicPasses)
{
    const SubsetCase &c = GetParam();
    smallLibrary();
    // Only the four classes D, D#, E, F are allowed: four triads and one four-note set.
    inscale = pcs("D D# E F");
    o.KeyfieldLab = "D..F";
    o.ByNotes = c.notes1;
    o.ByNotes2 = c.notes2;
    o.LargeChordsFirst1 = c.large;
    g.process(o);
    std::vector<pcset> want;
    for (const std::string &s : c.sets)
        want.push_back(pcs(s));
    EXPECT_EQ(rowSets(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, SubsetOrder,
    ::testing::Values(
        SubsetCase{"Ascending", true, false, false,
                   {"D D# E", "D D# F", "D E F", "D# E F", "D D# E F"}},
        SubsetCase{"Descending", false, true, false,
                   {"F E D#", "F E D", "F D# D", "E D# D", "F E D# D"}},
        SubsetCase{"BothPassesOfferEverySubsetTwice", true, true, false,
                   {"D D# E", "D D# F", "D E F", "D# E F", "F E D#", "F E D", "F D# D", "E D# D",
                    "D D# E F", "D D# E F"}},
        SubsetCase{"BothLargeFirst", true, true, true,
                   {"D D# E F", "D D# E F", "D D# E", "D D# F", "D E F", "D# E F", "F E D#", "F E D",
                    "F D# D", "E D# D"}}),
    [](const ::testing::TestParamInfo<SubsetCase> &i) { return std::string(i.param.name); });

TEST_F(GenTest, ListStopsAt200Rows)
{
    // Library 1 without inputs: 6 triad types x 12 = 72 rows, then the four-note types
    // in library order until row 200: the 128th four-note chord is madd9 (row 22) on G.
    g.process(o);
    ASSERT_EQ(genlistnum, 200);
    EXPECT_EQ(rowNames()[71], "B  #5"); // augmented: named by its first equal transposition
    EXPECT_EQ(rowNames()[72], "D  M7");
    EXPECT_EQ(rowNames()[199], "G  madd9");
    EXPECT_EQ(static_cast<int>(g.outlistitems.size()), 200);
    EXPECT_EQ(lastlistnum, 200);
}

TEST_F(GenTest, AllSubsetsFillTheListFromTheFirstPass)
{
    // 220 triads are offered; rows stop at 200: the last is the 15th triad starting at G
    // (ascending) or at G# (descending).
    o.ByNotes = true;
    g.process(o);
    ASSERT_EQ(genlistnum, 200);
    EXPECT_EQ(genlist[1].rowset, pcs("D D# E"));
    EXPECT_EQ(genlist[200].rowset, pcs("G C C#"));

    o.ByNotes = false;
    o.ByNotes2 = true;
    g.process(o);
    ASSERT_EQ(genlistnum, 200);
    EXPECT_EQ(genlist[1].rowset, pcs("C# C B"));
    EXPECT_EQ(genlist[200].rowset, pcs("G# D# D"));
}

TEST_F(GenTest, SymmetricChordGivesOneRowPerTransposition)
{
    smallLibrary();
    // Only chords inside no major scale: the augmented triads, three equal sets per set.
    o.MultipleKeys = true;
    o.ANDv = false;
    o.AllhmKeys = true;
    g.process(o);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"D  #5", "C# #5", "C  #5", "B  #5", "D  #5", "C# #5",
                                                     "C  #5", "B  #5", "D  #5", "C# #5", "C  #5", "B  #5"}));
    EXPECT_EQ(genlist[5].rowset, genlist[1].rowset);
}

} // namespace
