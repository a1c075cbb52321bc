// Row note colours, the chord of the selected row, and the two history views.
#include "rel_fixture.h"

namespace {
const pcset CMAJ = pcs("C D E F G A B");

std::vector<TColor> cells(const RelList &w, int row, int n)
{
    std::vector<TColor> c;
    for (int i = 1; i <= n; ++i)
        c.push_back(w.extcolorar[row][i]);
    return c;
}
}  // namespace

TEST_F(RelTest, NoteColoursByScaleSkinOverrideAndAccent)
{
    // Bb is the one note of c7 outside this scale, so without an override or accent it alone
    // changes colour: red on the light skin, aqua on the dark one.
    inscale = CMAJ;
    const pcset c7 = pcs("C E G Bb");
    struct Case {
        const char *what;
        bool dark, letters, override;
        pcset accent;
        std::vector<TColor> want;  // cells in display order
    } cases[] = {
        // Letters from A: Bb, C, E, G.
        {"light", false, true, false, 0, {clRed, clBlack, clBlack, clBlack}},
        {"dark", true, true, false, 0, {clAqua, clWhite, clWhite, clWhite}},
        {"override G light", false, true, true, 0, {clRed, clBlack, clBlack, clBlue}},
        {"override G dark", true, true, true, 0, {clAqua, clWhite, clWhite, clBlue}},
        // Degrees from D: E, G, Bb, C.
        {"degree order", false, false, false, 0, {clBlack, clBlack, clRed, clBlack}},
        {"accent Bb and E", false, true, false, pcs("Bb E"), {clFuchsia, clBlack, clFuchsia, clBlack}},
        {"override beats accent", false, true, true, pcs("G"), {clRed, clBlack, clBlack, clBlue}},
    };
    for (const Case &c : cases) {
        RelList w(RelKind::Variance);
        e.drkskn = c.dark;
        letmode = c.letters;
        e.colorovrrdbool = c.override;
        e.colorovrrdset = pcs("G");
        // An empty accent set selects the plain colouring call. With an accent, the accented notes
        // turn fuchsia even when they are in the scale, as E does, and a G that is both accented
        // and overridden is blue.
        if (c.accent)
            defextcolormod(w, e, c.accent, c7, 5);
        else
            defextcolorar(w, e, c7, 5);
        EXPECT_EQ(cells(w, 5, 4), c.want) << c.what;
    }
}

TEST_F(RelTest, ColoursKeepCellsPastTheSetAndIgnoreRowsAbove200)
{
    // With every class in the scale all twelve notes are black and fill cells 1 to 12. Cell 13
    // gets a value unlike the expected colours, so a write past the size of the set would show.
    inscale = ALLCLASSES;
    v.extcolorar[7][13] = 0x111111;
    defextcolorar(v, e, ALLCLASSES, 7);
    EXPECT_EQ(v.extcolorar[7][12], clBlack);
    EXPECT_EQ(v.extcolorar[7][13], TColor{0x111111});
    defextcolorar(v, e, pcs("C#"), 200);
    EXPECT_EQ(v.extcolorar[200][1], clBlack);
    // The copy is taken after row 200 is coloured, so only the two calls for row 201 can make the
    // whole-table comparison below differ.
    const RelList before = v;
    defextcolorar(v, e, pcs("C#"), 201);
    write_set(v, e, pcs("C#"), 201);
    EXPECT_EQ(v.extcolorar, before.extcolorar);
}

// Empty generator inputs give black throughout on the light skin. Otherwise membership decides:
// for inputs C E, A is gray while C and E are maroon, with white and teal in their place on the
// dark skin.
TEST_F(RelTest, WriteSetColoursByTheGeneratorInputs)
{
    struct Case {
        bool dark;
        pcset allin;
        std::vector<TColor> want;  // A, C, E
    } cases[] = {
        {false, 0, {clBlack, clBlack, clBlack}},
        {false, pcs("C E"), {clGray, clMaroon, clMaroon}},
        {true, pcs("C E"), {clWhite, clTeal, clTeal}},
    };
    for (const Case &c : cases) {
        RelList w(RelKind::Extensions);
        e.drkskn = c.dark;
        e.allinset = c.allin;
        write_set(w, e, pcs("A C E"), 3);
        EXPECT_EQ(cells(w, 3, 3), c.want);
        EXPECT_EQ(nhlist1[3].rowset, pcs("A C E"));
        EXPECT_EQ(nhlist1[3].rownum, 3);
    }
}

TEST_F(RelTest, WindowCreationColoursVarianceCellsUpTo50ExtensionsUpTo61)
{
    RelList a(RelKind::Variance), b(RelKind::Extensions), c(RelKind::Var2);
    // These two windows are created dark so that a painted cell is white and differs from the zero
    // of an untouched one, which makes the limit after cell 50 visible.
    a.create(true);
    b.create(true);
    c.create(false);
    EXPECT_EQ(a.extcolorar[200][50], clWhite);
    EXPECT_EQ(a.extcolorar[200][51], TColor{0});
    EXPECT_EQ(b.extcolorar[1][61], clWhite);
    EXPECT_EQ(c.extcolorar[1][50], clBlack);
}

TEST_F(RelTest, RowChordByCaptionPairsAndNoSelection)
{
    nhlist2[2].rowset = pcs("F A C");
    setMainList({{"D F A", "Dm"}, {"G B D", "G"}});
    v.items = {"r1", "r2"};
    v.modindx[2] = {8, 6};  // A m
    v.itemIndex = 1;
    pcset c = 1;
    struct Case {
        const char *caption;
        bool modvarused;
        pcset want;
    } cases[] = {
        {"Negative Harmony", true, pcs("F A C")},
        {"Invert List", false, pcs("F A C")},
        {"Negative Harmony ", true, pcs("A C E")},
        {"Var. 1 of x", true, pcs("A C E")},
        {"", false, 0},  // main-list row 8 does not exist
    };
    // The caption is compared whole and outranks modvarused: "Invert List" reads nhlist2 with the
    // flag off, and one trailing blank is enough to fall back to the pair. The last case must
    // overwrite the A C E left in c with 0, since a missing main-list row still returns true.
    for (const Case &k : cases) {
        v.caption = k.caption;
        v.modvarused = k.modvarused;
        ASSERT_TRUE(rowchord(v, c));
        EXPECT_EQ(c, k.want) << k.caption;
    }
    v.modindx[2] = {2, 1};
    v.modvarused = false;
    ASSERT_TRUE(rowchord(v, c));
    EXPECT_EQ(c, pcs("G B D"));
    v.itemIndex = -1;
    EXPECT_FALSE(rowchord(v, c));
    v.items.clear();
    v.itemIndex = 0;
    EXPECT_FALSE(rowchord(v, c));
}

TEST_F(RelTest, VarianceHistoryShowsAPageWithItsSource)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    varFindext(v, x, e, 1, true);  // page 1: nine rows, source C M
    graphset = pcs("A C E");
    varFindext(v, x, e, 3, true);  // page 2
    v.caption = "Var. 3 of x";
    histUpDownClick(v, e, false);  // first press shows page 1
    EXPECT_EQ(v.histPosition, 1);
    EXPECT_EQ(v.extsubnums, 9);
    EXPECT_EQ(v.items[0], row("C  E  G   - C  M ", 19));
    EXPECT_EQ(v.items[8], row("B  E   - E  5 ", 19));
    EXPECT_EQ(v.caption, "Var. of C  E  G   - C  M ");
    EXPECT_EQ(v.mr2sel, pcs("C E G"));
    EXPECT_EQ(v.histUpDowncnt, 2) << "the view leaves the write position";
    EXPECT_EQ(v.itemIndex, 0);
    // Arrows stay within 1..10; an unwritten page has no source: the caption of page 2 stays
    // and nothing is listed.
    for (int i = 0; i < 12; ++i)
        histUpDownClick(v, e, true);
    // From page 1, nine presses reach page 10 and the other three change nothing. Page 2 is passed
    // on the way, which is where the kept caption comes from, whereas an unwritten page does reset
    // mr2sel and the items.
    EXPECT_EQ(v.histPosition, 10);
    EXPECT_EQ(v.caption, "Var. of A  C  E   - A  m ");
    EXPECT_EQ(v.mr2sel, 0);
    EXPECT_TRUE(v.items.empty());
    for (int i = 0; i < 12; ++i)
        histUpDownClick(v, e, false);
    EXPECT_EQ(v.histPosition, 1);
}

TEST_F(RelTest, VarianceHistoryOfMainListPageAndInvalidPairs)
{
    setMainList({{"C E G", "Cmaj"}, {"A C E", "Amin"}});
    RelPage &pg = v.hispages[1];
    pg.mainList = true;
    pg.pairs[1] = {2, 1};
    pg.pairs[2] = {9, 1};  // no main-list row 9: empty
    // Entry 91 holds the source chord of a variance page; the extensions pages use entry 61 for
    // it.
    pg.pairs[91] = {1, 1};
    v.modvarused = true;
    histUpDownClick(v, e, true);
    EXPECT_EQ(v.items, (std::vector<std::string>{row("A  C  E   - Amin", 19)}));
    EXPECT_EQ(v.caption, "Var. of C  E  G   - Cmaj");
    // Showing a main-list page has to turn modvarused off, because rowchord uses it to choose
    // between library and main list. Left on, the pair (2, 1) would be read as a library chord
    // instead of main-list row 2.
    EXPECT_FALSE(v.modvarused);
    pcset c;
    ASSERT_TRUE(rowchord(v, c));
    EXPECT_EQ(c, pcs("A C E"));
    // A library page with a row past the library or a transposition past 12 shows nothing.
    RelPage &bad = v.hispages[2];
    bad.pairs[1] = {130, 3};
    bad.pairs[2] = {6, 13};
    bad.pairs[91] = {200, 1};
    v.caption = "kept";
    histUpDownClick(v, e, true);
    EXPECT_TRUE(v.items.empty());
    EXPECT_EQ(v.caption, "kept");
    EXPECT_EQ(v.mr2sel, 0);
    EXPECT_TRUE(v.modvarused);
}

TEST_F(RelTest, ExtensionsHistorySourceRuleRowsAndRoots)
{
    // The comma operator presses the button first and then yields the position, which stays 0
    // while no page is written.
    EXPECT_EQ((exhistUpDownClick(x, e, true), x.histPosition), 0) << "nothing before the first page";
    extscale = CMAJ;
    inscale = CMAJ;
    graphset = pcs("C E G");
    extFindlabext(x, e);  // page 1: C M (6,3), C5 (10,3); source pair 61 = (6,3)
    x.negVisible = true;
    x.caption = "other";
    x.fromscale = false;
    exhistUpDownClick(x, e, true);
    // Pair 1 is row 6, so pair 61 is the source; the source rows are listed without blanks.
    EXPECT_EQ(x.items, (std::vector<std::string>{"C  E  G   - C  M ", row("C  G   - C  5 ", 25), "C  E  G   - C  M "}));
    EXPECT_EQ(x.caption, "C  E  G   - C  M ");
    EXPECT_EQ(x.alset, pcs("C"));
    EXPECT_TRUE(x.fromscale);
    EXPECT_FALSE(x.negVisible);
    EXPECT_TRUE(x.historyVisible && x.clearhVisible && x.nhButtonVisible);
    EXPECT_EQ(x.extsubnums, 3);
    // Pair 1 outside rows 6..11 is the source itself.
    chordRowsFrom6({{"M ", {0, 4, 7}}, {"x1 ", {0}}, {"x2 ", {0}}, {"x3 ", {0}}, {"x4 ", {0}}, {"x5 ", {0}},
                    {"5 ", {0, 7}}});
    // The five fillers take rows 7 to 11, which puts the fifth chord C G at row 12, just past the
    // range in which pair 61 is the source. So mr2sel becomes C G although pair 61 names C M.
    RelPage &pg = x.hispages[2];
    pg.pairs[1] = {12, 3};   // C5
    pg.pairs[2] = {6, 3};    // C M
    pg.pairs[61] = {6, 3};
    x.histUpDowncnt = 2;
    exhistUpDownClick(x, e, true);
    EXPECT_EQ(x.mr2sel, pcs("C G"));
    EXPECT_EQ(x.items[0], "C  G   - C  5 ");
}

TEST_F(RelTest, ExtensionsHistoryCalculatedSpellingFromTheSource)
{
    chordRowsFrom6({{"m2 ", {0, 1}}, {"M7 ", {0, 11}}});
    e.Cal = true;
    x.histUpDowncnt = 1;
    x.hispages[1].pairs[1] = {6, 3};   // C C#
    x.hispages[1].pairs[61] = {6, 3};
    // The spelling is settled from the source before the lines are built: a source with both C and
    // C# switches to flats, so the first line already shows Db.
    useflats = false;
    exhistUpDownClick(x, e, true);
    EXPECT_TRUE(useflats);
    EXPECT_EQ(x.items[0], "C  Db  - C  m2 ");
    // With flats in use a source holding B and Bb turns sharps back on.
    x.hispages[2].pairs[1] = {6, 5};   // Bb B
    x.hispages[2].pairs[61] = {6, 5};
    x.histUpDowncnt = 2;
    exhistUpDownClick(x, e, true);
    EXPECT_FALSE(useflats);
    EXPECT_EQ(x.items[0], "A# B   - A# m2 ");
    // Not "Calculated": the spelling stays.
    e.Cal = false;
    useflats = true;
    exhistUpDownClick(x, e, false);
    EXPECT_TRUE(useflats);
}

TEST_F(RelTest, ClearHistoryEmptiesPagesPairsAndCaptionButKeepsRows)
{
    extscale = CMAJ;
    graphset = pcs("C E G");
    extFindlabext(x, e);
    exhistUpDownClick(x, e, true);
    const std::vector<std::string> rows = x.items;
    // Clearing leaves the listed lines alone but resets the pairs behind them to row 0,
    // transposition 1, so the lines remain as text with no library row to look up.
    clearhClick(x);
    EXPECT_EQ(x.histUpDowncnt, 0);
    EXPECT_EQ(x.histPosition, 0);
    EXPECT_EQ(x.caption, "");
    EXPECT_EQ(x.items, rows);
    EXPECT_EQ(x.hispages[1].pairs[1], (RelPair{0, 1}));
    EXPECT_EQ(x.modindx[1], (RelPair{0, 1}));
    const std::vector<std::string> again = x.items;
    exhistUpDownClick(x, e, true);
    EXPECT_EQ(x.items, again) << "nothing to show after Clear H.";
}
