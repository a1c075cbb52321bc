// Variance builders: exact rows on the small library, library order, main-list filter and
// naming, limits, chain flags, history pages and the player selector.
#include "rel_fixture.h"

namespace {
const pcset CMAJ = pcs("C D E F G A B");

std::vector<RelPair> pairsOf(const RelList &w)
{
    std::vector<RelPair> p;
    for (int n = 1; n <= w.extsubnums; ++n)
        p.push_back(w.modindx[n]);
    return p;
}
}  // namespace

TEST_F(RelTest, VarianceOneOfCMajorTriadListsTheTriadAndChordsOneNoteAway)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    sel1.listspin = true;
    varFindext(v, x, e, 1, true);
    const std::vector<std::string> want = {
        row("C  E  G   - C  M ", 22),  row("C  F  G   - C  sus4 ", 22), row("C  D  G   - G  sus4 ", 22),
        row("A  C  E   - A  m ", 22),  row("B  E  G   - E  m ", 22),    row("A  E   - A  5 ", 22),
        row("D  G   - G  5 ", 22),     row("C  F   - F  5 ", 22),       row("B  E   - E  5 ", 22),
    };
    EXPECT_EQ(v.items, want);
    EXPECT_EQ(v.extsubnums, 9);
    const std::vector<RelPair> pairs = {{6, 3}, {7, 3}, {7, 8}, {8, 6}, {8, 11}, {10, 6}, {10, 8}, {10, 10}, {10, 11}};
    EXPECT_EQ(pairsOf(v), pairs);
    EXPECT_TRUE(v.modvarused);
    EXPECT_FALSE(v.modvarbool);
    EXPECT_EQ(v.itemIndex, 0);
    EXPECT_EQ(v.temps, want.back());
    // The page holds the rows and the source pair.
    EXPECT_EQ(v.histUpDowncnt, 1);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(v.hispages[1].pairs[n], pairs[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(v.hispages[1].pairs[91], (RelPair{6, 3}));
    // Player 1's selector points past the list.
    EXPECT_EQ(sel1.TransMax, 10);
    EXPECT_EQ(sel1.TransValue, 10);
    EXPECT_FALSE(v.negVisible);
}

TEST_F(RelTest, VarianceWithLargeChordsFirstVisitsRowsDownward)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    e.LargeChordsFirst = true;
    varFindext(v, x, e, 1, true);
    const std::vector<RelPair> pairs = {{10, 6}, {10, 8}, {10, 10}, {10, 11}, {8, 6}, {8, 11}, {7, 3}, {7, 8}, {6, 3}};
    EXPECT_EQ(pairsOf(v), pairs);
    EXPECT_EQ(v.lrgint, 93);
}

TEST_F(RelTest, VarianceFilterKeepsMainListChordsNamedAsTheMainListNamesThem)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    setMainList({{"C E G", "Cmaj"}, {"A C E", "Amin"}, {"D F A", "Dmin"}});
    e.FilterOff = false;
    varFindext(v, x, e, 1, true);
    EXPECT_EQ(v.items, (std::vector<std::string>{row("C  E  G   - Cmaj", 22), row("A  C  E   - Amin", 22)}));
    // "Filter OFF" checked: every chord again, main-list names where the main list has them.
    e.FilterOff = true;
    varFindext(v, x, e, 1, true);
    ASSERT_EQ(v.extsubnums, 9);
    EXPECT_EQ(v.items[0], row("C  E  G   - Cmaj", 22));
    EXPECT_EQ(v.items[1], row("C  F  G   - C  sus4 ", 22));
    EXPECT_EQ(v.items[3], row("A  C  E   - Amin", 22));
    // From the Extensions window's menus the rows keep their library names.
    x.fromext = true;
    extscale = CMAJ;
    varFindext(v, x, e, 1, true);
    EXPECT_EQ(v.items[0], row("C  E  G   - C  M ", 22));
}

TEST_F(RelTest, VarianceSourceFromMainListRowAndFromChainedRowOnce)
{
    inscale = CMAJ;
    setMainList({{"D F A", "Dm"}, {"C E G", "C"}});
    e.outlistSel = 1;  // main-list row 2
    varFindext(v, x, e, 2, false);
    EXPECT_EQ(v.mr2sel, pcs("C E G"));
    // Chained: the source is the selected row of this list (row 2 names A m = A C E).
    v.items = {"r1", "r2"};
    v.modindx[2] = {8, 6};
    v.itemIndex = 1;
    v.chainvar = true;
    varFindext(v, x, e, 1, false);
    EXPECT_EQ(v.mr2sel, pcs("A C E"));
    EXPECT_FALSE(v.chainvar);
    // Consumed: the next build reads the main list again.
    varFindext(v, x, e, 1, false);
    EXPECT_EQ(v.mr2sel, pcs("C E G"));
}

TEST_F(RelTest, VarianceEmptyScaleTakesAllTwelveAndTheShownChord)
{
    inscale = 0;
    graphset = pcs("D F# A");
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    varFindext(v, x, e, 1, false);
    EXPECT_EQ(v.mr2sel, pcs("D F# A"));
    ASSERT_GE(v.extsubnums, 1);
    EXPECT_EQ(v.items[0], row("A  D  F#  - D  M ", 22));
}

TEST_F(RelTest, VarianceInNegativeHarmonyModeTakesTheSelectedNhList2Row)
{
    inscale = CMAJ;
    nhlist2[2].rowset = pcs("A C E");
    v.items = {"a", "b"};
    v.itemIndex = 1;
    v.caption = "Negative Harmony";
    graphset = pcs("C E G");
    varFindext(v, x, e, 1, true);
    EXPECT_EQ(v.mr2sel, pcs("A C E"));
    // A trailing blank is not the mode: the shown chord is the source then.
    v.items = {"a", "b"};
    v.itemIndex = 1;
    v.caption = "Negative Harmony ";
    varFindext(v, x, e, 1, true);
    EXPECT_EQ(v.mr2sel, pcs("C E G"));
}

TEST_F(RelTest, VarianceMainListModeListsMainRowsByDisplayCells)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    setMainList({{"C E G", "C"}, {"C E G B", "Cmaj7"}, {"D F A", "Dm"}, {"C E", "C(no5)"}});
    e.allcomb = true;
    letmode = false;
    varFindext(v, x, e, 1, true);
    // Degree cells from D: E (3), G (6), B (10), C (11).
    auto deg = [](int p) { return " " + degnames[p]; };
    EXPECT_EQ(v.items, (std::vector<std::string>{row(deg(3) + deg(6) + deg(11) + " - C", 25),
                                                 row(deg(3) + deg(6) + deg(10) + deg(11) + " - Cmaj7", 25)}));
    EXPECT_FALSE(v.modvarused);
    EXPECT_EQ(v.modindx[2].row, 2);
    EXPECT_TRUE(v.hispages[1].mainList);
    EXPECT_EQ(v.hispages[1].pairs[91].row, 1);
}

TEST_F(RelTest, HistoryPageGivenBackWhenAtMostOneRow)
{
    inscale = pcs("C E G");
    graphset = pcs("C E G");
    struct Case {
        int before, after;
    } cases[] = {{0, 0}, {4, 4}, {9, 9}, {10, 0}};
    for (const Case &c : cases) {
        v.histUpDowncnt = c.before;
        sel1 = ListSelector{};
        sel1.listspin = true;
        varFindext(v, x, e, 1, true);  // only the triad itself: C5 lies inside it
        EXPECT_EQ(v.extsubnums, 1);
        EXPECT_EQ(v.histUpDowncnt, c.after) << "before " << c.before;
        EXPECT_EQ(sel1.TransValue, 0) << "one row leaves the selector alone";
    }
}

TEST_F(RelTest, SelectorFollowsTheActivePlayerAndItsBoxes)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    struct Case {
        bool p2active, combchans, listspin;
        int p1value, p2value;
    } cases[] = {
        {false, false, true, 10, 0},
        {true, false, true, 0, 10},
        {false, true, true, 0, 0},
        {false, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        sel1 = ListSelector{};
        sel2 = ListSelector{};
        e.p2active = c.p2active;
        (c.p2active ? sel2 : sel1).combchans = c.combchans;
        (c.p2active ? sel2 : sel1).listspin = c.listspin;
        varFindext(v, x, e, 1, true);
        EXPECT_EQ(sel1.TransValue, c.p1value);
        EXPECT_EQ(sel2.TransValue, c.p2value);
    }
    // "Var. of" never touches a player.
    sel1 = ListSelector{};
    sel1.listspin = true;
    e.p2active = false;
    varFindvarrun(v, e);
    EXPECT_EQ(sel1.TransValue, 0);
}

TEST_F(RelTest, VarianceRowLimitIsNinety)
{
    loaddefault();
    inscale = ALLCLASSES;
    graphset = pcs("C");
    varFindext(v, x, e, 3, true);
    EXPECT_EQ(v.extsubnums, 90);
    EXPECT_EQ(v.items.size(), 90u);
}

TEST_F(RelTest, VarOfListsChordsOneNoteFromEveryVarianceInput)
{
    inscale = CMAJ;
    inputnum = 2;
    inputrecs[1].sixset = pcs("C E G");
    inputrecs[1].varibool = true;
    inputrecs[1].variancenum = 3;  // the distance is one note whatever this holds
    inputrecs[2].sixset = pcs("A C E");
    inputrecs[2].varibool = true;
    varFindvarrun(v, e);
    for (int n = 1; n <= v.extsubnums; ++n) {
        const pcset t = libChord(v.modindx[n].row, v.modindx[n].trans);
        EXPECT_EQ(popcount12(static_cast<pcset>(t & ~pcs("C E G"))), 1) << v.items[static_cast<size_t>(n - 1)];
        EXPECT_EQ(popcount12(static_cast<pcset>(t & ~pcs("A C E"))), 1) << v.items[static_cast<size_t>(n - 1)];
    }
    EXPECT_EQ(v.caption, "Var. of: ");
    // F5 (C F) and E5 (E B) only: C sus4 (C F G) is two notes from A C E, A m none from it.
    EXPECT_EQ(v.items, (std::vector<std::string>{row("C  F   - F  5 ", 24), row("B  E   - E  5 ", 24)}));
    EXPECT_EQ(v.itemIndex, -1);
}

TEST_F(RelTest, VarOfWithoutVarianceInputsListsEveryInScaleChord)
{
    inscale = pcs("C E G");
    inputnum = 1;
    inputrecs[1].varibool = false;
    romanon = true;
    e.tonic2Index = 0;
    varFindvarrun(v, e);
    // In C E G: C M and C5... C5 = C G, and E? no power chord E B. Roman roots with tonic 0:
    // root C (11) -> (0 + 1 + 11) mod 12 = 0 -> 12 -> "VII".
    EXPECT_EQ(v.items, (std::vector<std::string>{row("C  E  G   -  VIIM ", 24), row("C  G   -  VII5 ", 24)}));
}

TEST_F(RelTest, VarianceOfShownChordSetsCaptionFromTheSourceRow)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    varFindlabext(v, e, 2);
    EXPECT_EQ(v.caption, "Var.2 of " + v.items[0]);
    EXPECT_EQ(v.items[0], row("C  E  G   - C  M ", 26));
    // From the fretboard when "Keyboard Voicings Played" is off.
    e.Keyboard1 = false;
    e.gmr2set = pcs("A C E");
    varFindlabext(v, e, 1);
    EXPECT_EQ(v.mr2sel, pcs("A C E"));
    EXPECT_EQ(v.caption, "Var.1 of " + row("A  C  E   - A  m ", 26));
}

TEST_F(RelTest, VarianceModulateOneOfCMajorTriadOnTheSmallLibrary)
{
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    sel1.listspin = true;
    varModfindext(v, x, e, 1);
    // Three-note chords first: C m leaves C major by Eb and keeps C and G. Then the others:
    // C7 leaves it by Bb. Chords inside the scale, or with in-scale notes the triad lacks, are absent.
    EXPECT_EQ(v.items, (std::vector<std::string>{row("C  D# G   - C  m ", 24), row("A# C  E  G   - C  7 ", 20)}));
    EXPECT_EQ(v.modindx[1], (RelPair{8, 3}));
    EXPECT_EQ(v.modindx[2], (RelPair{9, 3}));
    EXPECT_EQ(v.hispages[1].pairs[91], (RelPair{6, 3}));
    EXPECT_EQ(sel1.TransValue, 3);
    EXPECT_TRUE(v.modvarbool);
}

TEST_F(RelTest, VarianceModulateTakesSameSizeChordsFirstAndKeepsTheSourceNotes)
{
    loaddefault();
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    varModfindext(v, x, e, 1);
    ASSERT_GT(v.extsubnums, 1);
    bool secondPass = false;
    for (int n = 1; n <= v.extsubnums; ++n) {
        const RelPair p = v.modindx[n];
        const pcset t = libChord(p.row, p.trans);
        const std::string &text = v.items[static_cast<size_t>(n - 1)];
        EXPECT_EQ(popcount12(static_cast<pcset>(t & ~CMAJ)), 1) << text;
        EXPECT_TRUE(inside(static_cast<pcset>(t & CMAJ), pcs("C E G"))) << text;
        EXPECT_LE(popcount12(t), 7) << text;
        const bool three = chordlib[p.row].setnum == 3;
        if (!three)
            secondPass = true;
        EXPECT_FALSE(secondPass && three) << "three-note chords come first: " << text;
        const int blanksAtEnd = three ? 24 : 20;
        const std::string name = rootAndName(p.row, p.trans);
        EXPECT_EQ(text, row(letterCells(t) + " - " + name, blanksAtEnd));
    }
    EXPECT_TRUE(v.modvarbool);
    // C E G# (augmented) keeps C and E and leaves the scale by G#.
    bool aug = false;
    for (const std::string &t : v.items)
        aug = aug || t.rfind("C  E  G#  - ", 0) == 0;
    EXPECT_TRUE(aug);
}

TEST_F(RelTest, VarianceModulateLimitWidensWithTheArpeggiatorSet)
{
    loaddefault();
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    // Two notes out of C D E F G A with the rest inside C E G: the union with the scale has 8
    // notes, allowed only when the scale is the arpeggiator set itself.
    inscale = pcs("C D E F G A");
    e.modarpset = inscale;
    varModfindext(v, x, e, 2);
    ASSERT_GT(v.extsubnums, 1);
    for (int n = 1; n <= v.extsubnums; ++n) {
        const pcset t = libChord(v.modindx[n].row, v.modindx[n].trans);
        EXPECT_EQ(popcount12(static_cast<pcset>(t | e.modarpset)), 8) << v.items[static_cast<size_t>(n - 1)];
    }
    e.modarpset = CMAJ;
    varModfindext(v, x, e, 2);
    EXPECT_EQ(v.extsubnums, 0);
}

TEST_F(RelTest, VarianceModulateChainFlagsAreConsumed)
{
    inscale = CMAJ;
    x.items = {"x1"};
    x.itemIndex = 0;
    x.modindx[1] = {8, 6};  // A m in the Extensions list
    x.extchainvar = true;
    x.chainextmod = true;
    v.chainvar = true;
    varModfindext(v, x, e, 1);
    EXPECT_EQ(v.mr2sel, pcs("A C E"));
    EXPECT_FALSE(v.chainvar);
    EXPECT_FALSE(x.extchainvar);
    EXPECT_FALSE(x.chainextmod);
}

TEST_F(RelTest, VarianceModulateOneOfShownTriadOnTheSmallLibrary)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    e.generatorShowing = true;
    sel1.listspin = true;
    varModfindlabext(v, e, 1);
    EXPECT_EQ(inscale, CMAJ);
    const std::vector<std::string> want = {row("C  E  G   - C  M ", 21), row("C  D# G   - C  m ", 21),
                                           row("A# C  E  G   - C  7 ", 21)};
    EXPECT_EQ(v.items, want);
    EXPECT_EQ(v.caption, "Var.Mod.1 of " + want[0]);
    EXPECT_EQ(v.hispages[1].pairs[91], (RelPair{6, 3}));
    EXPECT_EQ(sel1.TransValue, 0) << "the shown-chord lists leave the players alone";
}

TEST_F(RelTest, VarianceModulateOfShownChordReplacesAnOpenInputScale)
{
    inscale = ALLCLASSES;
    graphset = pcs("C E G");
    e.generatorShowing = true;
    varModfindlabext(v, e, 1);
    EXPECT_EQ(inscale, pcs("C E G"));
    // The source itself is listed and names the caption; C E G# leaves C E G by one note.
    EXPECT_EQ(v.items[0], row("C  E  G   - C  M ", 21));
    EXPECT_EQ(v.caption.rfind("Var.Mod.1 of ", 0), 0u);
}
