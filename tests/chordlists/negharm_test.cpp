// Axis maps and the rows of the negative-harmony lists.
#include "rel_fixture.h"

namespace {
// Pitch class of a note name.
int pc(const char *n) { return setCount(pcs(n)) == 1 ? __builtin_ctz(pcs(n)) : 0; }

Array1<uint8_t, 12> defaultAxis() { return neghFor(0); }
}  // namespace

TEST(AxisMap, KeysOfTheAxisBox)
{
    struct Case {
        int idd;
        std::vector<std::pair<const char *, const char *>> maps;
    } cases[] = {
        {0, {{"D", "F"}, {"D#", "E"}, {"E", "D#"}, {"F", "D"}, {"F#", "C#"}, {"G", "C"}, {"G#", "B"}, {"A", "A#"},
             {"A#", "A"}, {"B", "G#"}, {"C", "G"}, {"C#", "F#"}}},
        {2, {{"D", "A"}, {"D#", "G#"}, {"E", "G"}, {"F", "F#"}, {"F#", "F"}, {"G", "E"}, {"G#", "D#"}, {"A", "D"},
             {"A#", "C#"}, {"B", "C"}, {"C", "B"}, {"C#", "A#"}}},
        {7, {{"D", "G"}, {"D#", "F#"}, {"E", "F"}, {"F", "E"}, {"F#", "D#"}, {"G", "D"}, {"G#", "C#"}, {"A", "C"},
             {"A#", "B"}, {"B", "A#"}, {"C", "A"}, {"C#", "G#"}}},
    };
    for (const Case &c : cases) {
        const Array1<uint8_t, 12> m = neghFor(c.idd);
        for (const auto &[from, to] : c.maps)
            EXPECT_EQ(m[pc(from)], pc(to)) << "key " << c.idd << ": " << from;
    }
}

TEST(AxisMap, EveryKeyExchangesItsTonicAndFifthAndStaysInRange)
{
    // Key index 0 = C .. 11 = B; C is pitch class 11.
    for (int idd = 0; idd < 12; ++idd) {
        const Array1<uint8_t, 12> m = neghFor(idd);
        const int tonic = (10 + idd) % 12 + 1;
        const int fifth = (tonic + 6) % 12 + 1;
        EXPECT_EQ(m[tonic], fifth) << idd;
        for (int p = 1; p <= 12; ++p) {
            ASSERT_GE(m[p], 1);
            ASSERT_LE(m[p], 12);
            EXPECT_EQ(m[m[p]], p) << "a reflection undoes itself, key " << idd;
        }
    }
}

TEST(AxisMap, TypedKeyNames)
{
    struct Case {
        const char *text;
        int idd;
    } cases[] = {{"C", 0}, {"c#", 1}, {"Db", 1}, {"bb", 10}, {" G ", 7}, {"B", 11}, {"H", -1}, {"", -1}, {"--", -1},
                 {"C##", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(axisIndexOf(c.text), c.idd) << c.text;
    EXPECT_STREQ(axisName(3, true), "Eb");
    EXPECT_STREQ(axisName(3, false), "D#");
}

TEST_F(RelTest, NegativeHarmonyOfDMajorIsAsharpMinor)
{
    loaddefault();
    setMainList({{"D F# A", "D"}, {"G B D", "G"}, {"A C# E", "A"}, {"D F# A", "D"}});
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    ASSERT_GE(x.extsubnums, 1);
    EXPECT_EQ(x.items[0], row("A# C# F   - A# m ", 29));
    EXPECT_EQ(x.modindx[1], (RelPair{8, 9}));
    EXPECT_EQ(nhlist1[1].rowset, pcs("F C# A#"));
    EXPECT_EQ(nhlist1[1].rownum, 3);
    EXPECT_EQ(x.caption, "Negative Harmony");
    EXPECT_TRUE(x.negVisible);
    // One line per row. G major reflects to F minor, whose C joins the C# of A# minor in
    // alset: "Calculated" turns to flats, so row 4 is spelt with flats.
    EXPECT_EQ(x.extsubnums, 4);
    EXPECT_EQ(x.items[1], row("C  F  G#  - F  m ", 29));
    EXPECT_EQ(x.items[3], row("Bb Db F   - Bb m ", 29));
    EXPECT_TRUE(useflats);
}

TEST_F(RelTest, NegativeHarmonyBlanksAndNoMatchLinePerWindow)
{
    setMainList({{"C E", "C3"}, {"D F# A", "D"}});
    genlist[2].rownum = 3;
    struct Case {
        RelKind kind;
        int nomatch, named;
    } cases[] = {{RelKind::Extensions, 26, 29}, {RelKind::Variance, 26, 21}, {RelKind::Var2, 28, 21}};
    for (const Case &c : cases) {
        RelList w(c.kind);
        nhPrepare(w, e);
        nhRows(w, e, genlist, nhlistOf(c.kind), defaultAxis());
        // C E reflects to G D#: no two-note library chord holds it; D F# A to A# minor.
        ASSERT_EQ(w.items.size(), 2u);
        EXPECT_EQ(w.items[0], row("D# G  ", c.nomatch));
        EXPECT_EQ(w.items[1], row("A# C# F   - A# m ", c.named));
    }
}

TEST_F(RelTest, NegativeHarmonyCatchesUpAfterEmptyReflectionsAndClearsOldRows)
{
    chordRowsFrom6({{"6 ", {0, 4, 7, 9}}, {"m7 ", {0, 3, 7, 10}}, {"M ", {0, 4, 7}}});
    setMainList({{"", ""}, {"C Eb G Bb", "Cm7"}, {"C Eb G", "Cm"}});
    nhlist2[1].rowset = pcs("C E G");
    nhlist2[1].rownum = 3;
    nhlist2[1].rowname = "old";
    nhPrepare(v, e);
    nhRows(v, e, genlist, nhlist2, defaultAxis());
    // Row 1 reflects to nothing; row 2 (C6 = A m7) adds both names; row 3 one line.
    EXPECT_EQ(v.items, (std::vector<std::string>{row("A  C  E  G   - C  6 ", 21), row("A  C  E  G   - A  m7 ", 21),
                                                 row("C  E  G   - C  M ", 21)}));
    EXPECT_EQ(nhlist2[1].rowset, 0);
    EXPECT_EQ(nhlist2[1].rownum, 0);
    EXPECT_EQ(nhlist2[1].rowname, "");
    EXPECT_EQ(nhlist2[2].rowset, pcs("A C E G"));
}

TEST_F(RelTest, NegativeHarmonySwitchesSpellingWhileCalculated)
{
    chordRowsFrom6({{"m2 ", {0, 1}}});
    setMainList({{"F# G", "x"}, {"F# G", "y"}});
    e.Cal = true;
    useflats = false;
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    EXPECT_EQ(x.items[0], row("C  C#  - C  m2 ", 29));
    EXPECT_EQ(x.items[1], row("C  Db  - C  m2 ", 29));
    EXPECT_TRUE(useflats);
    useflats = false;
    e.Cal = false;
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    EXPECT_EQ(x.items[1], row("C  C#  - C  m2 ", 29));
    EXPECT_FALSE(useflats);
}

TEST_F(RelTest, NegativeHarmonyLibraryOrderRomanRootsAndRow200)
{
    chordRowsFrom6({{"M ", {0, 4, 7}}, {"Maj ", {0, 4, 7}}});
    setMainList({{"F Bb D", "Bb"}});  // F->D, A#->A, D->F: D minor, which no row names
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    EXPECT_EQ(nhlist1[1].rowset, pcs("D F A"));
    EXPECT_EQ(x.items, (std::vector<std::string>{row("D  F  A  ", 26)}));
    setMainList({{"C Eb G", "Cm"}});  // -> G E C = C major
    e.LargeChordsFirst = true;
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    ASSERT_FALSE(x.items.empty());
    EXPECT_EQ(x.items[0], row("C  E  G   - C  Maj ", 29));
    e.LargeChordsFirst = false;
    romanon = true;
    e.romanindx = 0;
    setMainList({{"Bb Db F", "Bbm"}});  // -> D F# A: root D shown as the second numeral
    nhPrepare(x, e);
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    EXPECT_EQ(x.items[0], row("A  D  F#  - " + romannames[2] + "M ", 29));
    // Rows from 200 on are not read or written.
    romanon = false;
    setMainList({{"C Eb G", "Cm"}});
    genlistnum = 200;
    genlist[200].rowset = pcs("C Eb G");
    genlist[200].rownum = 3;
    nhlist1[200].rowset = pcs("B");
    nhRows(x, e, genlist, nhlist1, defaultAxis());
    EXPECT_EQ(nhlist1[200].rowset, pcs("B"));
}
