// Extensions builders: chord mode, generator mode, main-list mode, Modulate, the two lists of
// the shown chord with their history pages, nhlist1 and the player selector.
#include "rel_fixture.h"

namespace {
const pcset CMAJ = pcs("C D E F G A B");
}

TEST_F(RelTest, ExtensionsOfCMajorTriadListContainingAndContainedChords)
{
    inscale = CMAJ;
    setMainList({{"D F A", "Dm"}, {"C E G", "C"}});
    e.outlistSel = 1;
    sel1.listspin = true;
    extFindext(x, e);
    // In C major only C M holds C E G; C5 lies inside it. The triad is named as the main list names it.
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C", 29), row("C  G   - C  5 ", 29)}));
    EXPECT_EQ(x.modindx[1], (RelPair{6, 3}));
    EXPECT_EQ(x.modindx[2], (RelPair{10, 3}));
    EXPECT_EQ(x.procdr, 4);
    EXPECT_EQ(x.histUpDowncnt, 0) << "no history";
    // Two rows are listed and the selector goes to 3, one past the last row. Modulate differs: it
    // stops at the last row itself, 2 for two rows.
    EXPECT_EQ(sel1.TransMax, 3);
    EXPECT_EQ(sel1.TransValue, 3);
    EXPECT_FALSE(x.negVisible);
    EXPECT_FALSE(x.nhButtonVisible);
    EXPECT_TRUE(x.lcfVisible && x.historyVisible && x.clearhVisible);
}

TEST_F(RelTest, ExtensionsOnBuiltInLibraryHoldOnlyNestedInScaleChords)
{
    loaddefault();
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    extFindext(x, e);
    ASSERT_GT(x.extsubnums, 2);
    bool triad = false;
    // modindx counts from 1 and items from 0, hence the n - 1 in the message. A listed chord must
    // lie in the scale and also be nested with C E G in either direction; C E A shares two notes
    // with it, but neither contains the other.
    for (int n = 1; n <= x.extsubnums; ++n) {
        const pcset t = libChord(x.modindx[n].row, x.modindx[n].trans);
        EXPECT_TRUE(inside(t, CMAJ));
        EXPECT_TRUE(inside(t, pcs("C E G")) || inside(pcs("C E G"), t)) << x.items[static_cast<size_t>(n - 1)];
        EXPECT_NE(t, pcs("C E A"));
        triad = triad || t == pcs("C E G");
    }
    EXPECT_TRUE(triad);
    EXPECT_LE(x.extsubnums, 61);
}

TEST_F(RelTest, ExtensionsRowLimitIsSixtyOne)
{
    loaddefault();
    // With a single note as the source and every class in the scale, a library chord qualifies in
    // each transposition that holds C. That is more than the list takes, so the count stops at the
    // limit.
    inscale = ALLCLASSES;
    setMainList({{"C", "C"}});
    e.outlistSel = 0;
    extFindext(x, e);
    EXPECT_EQ(x.extsubnums, 61);
}

TEST_F(RelTest, ExtensionsGeneratorModeSubChordsOfEveryInputAndExtensionsOfTheirUnion)
{
    // C5 is the telling row: it lies inside C E G but not inside C E, so it is left out, while C
    // M3 lies inside both inputs. C M and C7 get in the other way, by containing the union C E G.
    chordRowsFrom6({{"M ", {0, 4, 7}}, {"7 ", {0, 4, 7, 10}}, {"M3 ", {0, 4}}, {"5 ", {0, 7}}});
    inscale = ALLCLASSES;
    inputnum = 2;
    inputrecs[1].sixset = pcs("C E G");
    inputrecs[1].ExtSubsix = true;
    inputrecs[2].sixset = pcs("C E");
    inputrecs[2].ExtSubsix = true;
    e.ExtSubbool = true;
    e.ExtSubset = pcs("C E G");
    e.ExtSubnum = 3;
    x.caption = "keep";
    extFindext(x, e);
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C  M ", 30), row("A# C  E  G   - C  7 ", 30),
                                                 row("C  E   - C  M3 ", 30)}));
    EXPECT_EQ(x.caption, "keep");
}

TEST_F(RelTest, ExtensionsWithOwnLargeChordsFirstBoxVisitsRowsDownward)
{
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    // The window's own flag reverses the order of visiting, so C5 from row 10 is listed before C M
    // from row 6.
    x.lcfed = true;
    extFindext(x, e);
    EXPECT_EQ(x.lrgint, 93);
    EXPECT_EQ(x.modindx[1], (RelPair{10, 3}));
    EXPECT_EQ(x.modindx[2], (RelPair{6, 3}));
}

TEST_F(RelTest, ExtensionsFromOwnMenuUseLibraryNamesAndCaptionTheSelectedRow)
{
    inscale = CMAJ;
    extscale = CMAJ;
    setMainList({{"C E G", "C"}});
    x.items = {"first", "second"};
    x.modindx[2] = {6, 3};
    x.itemIndex = 1;
    // The source is the second line of the window's own list, found through modindx[2]. Its text
    // has to be taken for the caption before the new rows replace it, and the run clears chainvar
    // when it is done.
    x.chainvar = true;
    x.fromext = true;
    extFindext(x, e);
    EXPECT_EQ(x.caption, "Ext. of second");
    EXPECT_EQ(x.items[0], row("C  E  G   - C  M ", 29));
    EXPECT_FALSE(x.chainvar);
}

TEST_F(RelTest, ExtensionsMainListModeListsNestedMainRows)
{
    inscale = CMAJ;
    setMainList({{"C E G", "C"}, {"C E G B", "Cmaj7"}, {"C E A", "Am/C"}, {"C G", "C5"}});
    e.outlistSel = 0;
    e.allcomb = true;
    extFindext(x, e);
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C", 31), row("B  C  E  G   - Cmaj7", 31),
                                                 row("C  G   - C5", 31)}));
    EXPECT_FALSE(x.modvarused);
    // C E A is skipped, so the third line comes from main-list row 4. The pair stores that row
    // number, and modvarused being off makes rowchord read it as a main-list row.
    EXPECT_EQ(x.modindx[3].row, 4);
}

TEST_F(RelTest, ExtensionsModulateChordsLeavingTheScaleAndSelectorAtN)
{
    // The aug chord on C is the counterexample: its G# leaves C major, but without a G it does not
    // hold the source, so it is not listed.
    chordRowsFrom6({{"M ", {0, 4, 7}}, {"7 ", {0, 4, 7, 10}}, {"aug ", {0, 4, 8}}, {"5 ", {0, 7}}});
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    sel1.listspin = true;
    extModfindext(x, e);
    // C7 (Bb) leaves C major and holds C E G; C M is the source itself; C5 lies inside C major.
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C  M ", 32), row("A# C  E  G   - C  7 ", 32)}));
    EXPECT_EQ(x.caption, "Ext.Mod of: " + row("C  E  G   - C  M ", 32));
    EXPECT_EQ(sel1.TransMax, 2);
    EXPECT_EQ(sel1.TransValue, 2);
    EXPECT_EQ(x.procdr, 5);
}

TEST_F(RelTest, ExtensionsModulateWithOnlyChainextExaminesNothingAndClearsTheFlags)
{
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    x.items = {"old"};
    x.itemIndex = 0;
    x.chainvar = true;
    x.extchainvar = true;
    // With the two other chain flags on and this one off, the run has nothing to examine. It still
    // empties the old list and resets all three flags, so they do not carry over into the next
    // call.
    x.chainextmod = false;
    extModfindext(x, e);
    EXPECT_TRUE(x.items.empty());
    EXPECT_FALSE(x.chainvar || x.extchainvar || x.chainextmod);
}

TEST_F(RelTest, SelectorsUntouchedWithPlayer2ActiveAndByShownChordLists)
{
    inscale = CMAJ;
    setMainList({{"C E G", "C"}});
    e.outlistSel = 0;
    // Both selectors would accept a new value, so two separate conditions hold them still: player
    // 2 being active for the first two finds, and the shown-chord finds not moving them even when
    // it is inactive.
    sel1.listspin = sel2.listspin = true;
    e.p2active = true;
    extFindext(x, e);
    extModfindext(x, e);
    EXPECT_EQ(sel1.TransValue, 0);
    EXPECT_EQ(sel2.TransValue, 0);
    e.p2active = false;
    graphset = pcs("C E G");
    extFindlabext(x, e);
    extModfindlabext(x, e);
    EXPECT_EQ(sel1.TransValue, 0);
}

TEST_F(RelTest, ExtensionsOfShownChordTakeAPageFillNhlist1AndCollectRoots)
{
    extscale = CMAJ;
    graphset = pcs("C E G");
    e.allinset = pcs("C E G");
    extFindlabext(x, e);
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C  M ", 32), row("C  G   - C  5 ", 32)}));
    EXPECT_EQ(x.histUpDowncnt, 1);
    EXPECT_EQ(x.hispages[1].pairs[1], (RelPair{6, 3}));
    EXPECT_EQ(x.hispages[1].pairs[2], (RelPair{10, 3}));
    EXPECT_EQ(x.hispages[1].pairs[61], (RelPair{6, 3}));
    EXPECT_EQ(x.caption, "Ext. of: " + row("C  E  G   - C  M ", 32));
    EXPECT_EQ(x.alset, pcs("C"));
    EXPECT_EQ(nhlist1[1].rowset, pcs("C E G"));
    EXPECT_EQ(nhlist1[1].rownum, 3);
    EXPECT_EQ(nhlist1[2].rowset, pcs("C G"));
    // write_set colours: every note in the generator inputs is maroon.
    EXPECT_EQ(x.extcolorar[1][1], clMaroon);
    EXPECT_EQ(x.procdr, 1);
    // From a scale the caption stays and the rows take the scale colours.
    x.fromscale = true;
    x.caption = "   Major";
    // This run colours by inscale instead of by the generator inputs, so C turns from maroon to
    // black as a note of the scale.
    inscale = CMAJ;
    extFindlabext(x, e);
    EXPECT_EQ(x.caption, "   Major");
    EXPECT_EQ(x.extcolorar[1][1], clBlack);
    EXPECT_EQ(x.histUpDowncnt, 2);
}

TEST_F(RelTest, ExtensionsOfShownChordWithEmptyScaleUseTheLibraryEvenFromTheMainList)
{
    // An empty scale is replaced by all twelve classes, and it also overrides allcomb: the first
    // line carries the library name C M, not the main-list name C.
    extscale = 0;
    graphset = pcs("C E G");
    setMainList({{"C E G", "C"}});
    e.allcomb = true;
    extFindlabext(x, e);
    EXPECT_EQ(extscale, ALLCLASSES);
    EXPECT_TRUE(x.modvarused);
    ASSERT_GE(x.extsubnums, 2);
    EXPECT_EQ(x.items[0], row("C  E  G   - C  M ", 32));
}

TEST_F(RelTest, ShownChordMainListModeWritesNhlist1AtTheMainRow)
{
    extscale = CMAJ;
    graphset = pcs("C E G");
    setMainList({{"D F A", "Dm"}, {"C G", "C5"}, {"C E G", "C"}});
    e.allcomb = true;
    extFindlabext(x, e);
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  G   - C5", 32), row("C  E  G   - C", 32)}));
    // nhlist1 is indexed by main-list row here, not by line: the two listed chords go to entries 2
    // and 3, and entry 1 stays empty because D F A is not nested with C E G.
    EXPECT_EQ(nhlist1[2].rowset, pcs("C G"));
    EXPECT_EQ(nhlist1[3].rowset, pcs("C E G"));
    EXPECT_EQ(nhlist1[1].rowset, 0);
    EXPECT_TRUE(x.hispages[1].mainList);
    EXPECT_EQ(x.hispages[1].pairs[61].row, 3);
}

TEST_F(RelTest, SevenNoteRowKeepsItsColoursButIsWrittenToNhlist1)
{
    chordRowsFrom6({{"Major ", {0, 2, 4, 5, 7, 9, 11}}, {"M ", {0, 4, 7}}});
    extscale = ALLCLASSES;
    graphset = pcs("C E G");
    x.extcolorar[1][1] = 0x123456;
    extFindlabext(x, e);
    ASSERT_EQ(x.items[0], row("A  B  C  D  E  F  G   - C  Major ", 32));
    EXPECT_EQ(x.extcolorar[1][1], TColor{0x123456});
    EXPECT_EQ(nhlist1[1].rowset, CMAJ);
    EXPECT_EQ(nhlist1[1].rownum, 7);
}

TEST_F(RelTest, ExtensionsModulateOfShownChordGivesBackASingleRowPage)
{
    inscale = CMAJ;
    graphset = pcs("C E G");
    // Starting at 3 makes the first run take page 4. The second run has only the source to show,
    // so the count ends at 4 again instead of 5, while the lines and the caption are still
    // replaced.
    x.histUpDowncnt = 3;
    extModfindlabext(x, e);
    // C7 leaves C major by Bb and holds the source.
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C  M ", 32), row("A# C  E  G   - C  7 ", 32)}));
    EXPECT_EQ(x.histUpDowncnt, 4);
    EXPECT_EQ(x.hispages[4].pairs[61], (RelPair{6, 3}));
    // With every class in the scale nothing leaves it: only the source itself, page given back.
    inscale = ALLCLASSES;
    extModfindlabext(x, e);
    EXPECT_EQ(x.items, (std::vector<std::string>{row("C  E  G   - C  M ", 32)}));
    EXPECT_EQ(x.histUpDowncnt, 4);
    EXPECT_EQ(x.caption, "Ext.Mod of: " + x.items[0]);
}
