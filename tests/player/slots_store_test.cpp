// Storing into a slot: the playing mix with its filters, the paused rotation, one section under
// Stay At, the Acc and Acc2 copies, the imported file, and the ownership of replaced lists.
#include "editors/voiceinfoUnit.h"
#include "common/GridReset.h"
#include "editors/pianorollUnit.h"
#include "SlotFixture.h"
#include "player/ListEdits.h"

#include <functional>

namespace {

class Store : public SlotTest {};

// Slot 4 plays a loop of 96; store 2 takes it through the filters the table sets.
TEST_F(Store, PlayingMixThroughEachFilter)
{
    struct Case {
        const char *name;
        std::function<void(Tmidiplayer *)> set;
        std::vector<Ev> expect;
    };
    const std::vector<Ev> mix{{5, 60, true, 1},  {9, 60, false, 1}, {3, 10, true, 1},  {4, 120, true, 1},
                              {6, 11, true, 2},  {7, 119, true, 3}, {8, 36, true, 10}, {12, 64, true, 2}};
    const std::vector<Case> cases{
        {"no filter: notes 11..119 only", [](Tmidiplayer *) {},
         {{5, 60, true, 1}, {9, 60, false, 1}, {6, 11, true, 2}, {7, 119, true, 3}, {8, 36, true, 10}, {12, 64, true, 2}}},
        {"Ch/Range Only on channel 1: channel 10 passes",
         [](Tmidiplayer *p) {
             p->chanset = 1u << 1;
             p->mutechan2->setChecked(true);
         },
         {{5, 60, true, 1}, {9, 60, false, 1}, {8, 36, true, 10}}},
        {"Mute on channel 1",
         [](Tmidiplayer *p) {
             p->Silence->setChecked(true);  // its click chooses channels 1..16 but 10
             p->chanset = 1u << 1;
         },
         {{6, 11, true, 2}, {7, 119, true, 3}, {8, 36, true, 10}, {12, 64, true, 2}}},
        {"Mix window mutes all but its Main row channel 2",
         [](Tmidiplayer *) {
             voiceinfo->Show();
             voiceinfo->mutev->setChecked(true);
             voiceinfo->mixchns = 1u << 2;
         },
         {{6, 11, true, 2}, {12, 64, true, 2}}},
        {"Vc Only keeps the notes of its set",
         [](Tmidiplayer *) {
             PianoGraph->playvconly->setChecked(true);
             PianoGraph->playvconlyflg = true;
             PianoGraph->vconlyset.add(60);
         },
         {{5, 60, true, 1}, {9, 60, false, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restUi();
        resetmix();
        mp->Silence->setChecked(false);
        mp->mutechan2->setChecked(false);
        PianoGraph->playvconly->setChecked(false);
        resetstandins();
        resetgrid();
        PianoGraph->vconlyset.clear();
        mp->chanset = ALLBUT10;
        putslot(4, mix, 96);
        playing(4);
        c.set(mp);
        mp->storebuts[2]->Click();
        EXPECT_EQ(events(mp->slothead(2)), c.expect);
        EXPECT_EQ(mp->loopnums[2], 96);
        EXPECT_TRUE(mp->slotsaved(2));
        EXPECT_EQ(mainst, mp->slothead(4)) << "the Main list goes on playing";
        EXPECT_EQ(mp->Label3->Caption(), "Store2");
        EXPECT_TRUE(mp->storebuts[2]->Font().Style().has(fsItalic));
        mp->Silence->setChecked(false);
        mp->mutechan2->setChecked(false);
        PianoGraph->playvconly->setChecked(false);
    }
}

TEST_F(Store, SoloSelectKeepsSelectedNotesAndEveryNoteOff)
{
    putslot(4, {{5, 60, true}, {6, 62, true}, {9, 60, false}, {9, 62, false}}, 96);
    mp->slothead(4)->link->proll = true;  // note 62 is selected
    playing(4);
    pianoroll->mutesel->setChecked(true);
    mp->storebuts[3]->Click();
    EXPECT_EQ(events(mp->slothead(3)), (std::vector<Ev>{{6, 62, true}, {9, 60, false}, {9, 62, false}}));
}

TEST_F(Store, PausedLoopIsRotatedToStartAtThePausedPosition)
{
    putslot(4, {{10, 60, true}, {50, 60, false}, {40, 62, true}}, 96);
    playing(4);
    storeplay = false;
    playpause = true;
    mp->mtimercnt = 40;
    mp->storebuts[2]->Click();
    EXPECT_EQ(events(mp->slothead(2)), (std::vector<Ev>{{66, 60, true}, {10, 60, false}, {0, 62, true}}));
    EXPECT_EQ(mp->loopnums[2], 96);
}

TEST_F(Store, StayAtStoresOneSectionWithTimesInsideIt)
{
    putslot(4, {{20, 60, true}, {30, 62, true}, {50, 62, false}, {60, 64, true}}, 96);
    playing(4);
    mp->StayAtLp->setChecked(true);
    mp->stayslice = false;
    mp->numinloop = 25;
    mp->loopfromvar = 25;
    mp->looptovar = 50;
    mp->storebuts[2]->Click();
    EXPECT_EQ(events(mp->slothead(2)), (std::vector<Ev>{{5, 62, true}, {0, 62, false}}));
    EXPECT_EQ(mp->loopnums[2], 25);
    mp->StayAtLp->setChecked(false);
}

TEST_F(Store, Acc2ThenAccAreAddedAfterMain)
{
    putslot(4, {{5, 60, true}}, 40);
    playing(4);
    mp->ntrlon = true;
    mp->chanset3 = 1u << 5;
    freelist(mp->ntrlst);
    mp->ntrlst = list({{45, 70, true, 5}, {41, 36, true, 10}, {3, 71, true, 6}, {2, 9, true, 5}});
    mp->msustain = true;
    voiceinfo->mixchns2 = 1u << 7;
    mp->tmoffset = 3;
    freelist(mp->mfsustst);
    mp->mfsustst = mp->mfsustc = list({{39, 80, true, 7}, {10, 81, true, 8}, {50, 82, true, 7}});
    mp->storebuts[2]->Click();
    // Acc2: 45 is beyond the loop; 41 is too (41 > 40); channel 6 is not an Acc2 channel.
    // Acc: (39 + 3) mod 40 = 2; channel 8 is not in the Acc row; 50 is beyond the loop.
    EXPECT_EQ(events(mp->slothead(2)), (std::vector<Ev>{{5, 60, true}, {2, 80, true, 7}}));
    mp->ntrlst->miditime = 40;  // now inside: 40 mod 40 = 0
    mp->storebuts[3]->Click();
    EXPECT_EQ(events(mp->slothead(3)), (std::vector<Ev>{{5, 60, true}, {0, 70, true, 5}, {2, 80, true, 7}}));
    mp->ntrlon = mp->msustain = false;
}

TEST_F(Store, NothingToCaptureLeavesTheSlotButChangesLabelAndFonts)
{
    putslot(6, {{1, 60, true}}, 12);
    mp->storebuts[5]->Click();  // the last store button
    mp->storebuts[6]->Click();
    EXPECT_EQ(events(mp->slothead(6)), (std::vector<Ev>{{1, 60, true}}));
    EXPECT_EQ(mp->loopnums[6], 12);
    EXPECT_EQ(mp->Label3->Caption(), "Store6");
    EXPECT_TRUE(mp->storebuts[5]->Font().Style().has(fsBold));
    EXPECT_TRUE(mp->storebuts[6]->Font().Style().has(fsItalic));
}

// A store into the slot that plays keeps the playing nodes alive until another list plays;
// the ASan build reads them after the store.
TEST_F(Store, StoreIntoThePlayingSlotFreesNothingTheLoopPlays)
{
    putslot(2, {{5, 60, true}, {9, 60, false}}, 24);
    playing(2);
    midifpointer old = mainst;
    mp->storebuts[2]->Click();
    ASSERT_NE(mp->slothead(2), old);
    EXPECT_EQ(mainst, old);
    EXPECT_EQ(events(mainst), (std::vector<Ev>{{5, 60, true}, {9, 60, false}}));
    tick(30);  // the loop goes on over the old nodes
    EXPECT_EQ(mp->detached, std::vector<midifpointer>{old});
    mp->playbuts[2]->Click();  // the new list plays; the old one is no longer needed
    EXPECT_EQ(mainst, mp->slothead(2));
    EXPECT_TRUE(mp->detached.empty());
}

// Overwriting a saved slot while a loop plays first keeps its list and length for "Undo Store";
// with nothing playing no copy is taken. The copy's source pointer keeps its own list.
TEST_F(Store, OverwritingASavedSlotWhilePlayingKeepsItForUndo)
{
    const std::vector<Ev> before{{5, 62, true, 2}, {9, 62, false, 2}};
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "while slot 4 plays" : "at rest");
        restUi();
        midifpointer empty = list({});
        edits::retake(mp->smfcop2st, empty, edits::Fields::Slot);
        freelist(empty);
        mp->sloopnumbu = 0;
        putslot(3, before, 48);
        putslot(4, {{5, 60, true}, {9, 60, false}}, 96);
        if (play)
            playing(4);
        const midifpointer own = mp->stmfcop2st;
        mp->storebuts[3]->Click();
        EXPECT_EQ(mp->stmfcop2st, own);
        EXPECT_EQ(events(mp->smfcop2st), play ? before : std::vector<Ev>{});
        EXPECT_EQ(mp->sloopnumbu, play ? 48 : 0);
    }
}

TEST_F(Store, SlotOneAtStartUpIsTheMainListAndSurvivesARealTimeStore)
{
    midifpointer start = mp->mf12st;
    ASSERT_EQ(mainst, start);
    mp->LinearStore->setChecked(true);
    mp->storebuts[1]->Click();
    rec(3, 60, true);
    miditextform->timercnt = 5;
    mp->StopStoringClick(nullptr);
    EXPECT_NE(mp->mf12st, start);
    EXPECT_EQ(mainst, start) << "the Main list is not walked through freed nodes";
    EXPECT_EQ(events(mp->mf12st), (std::vector<Ev>{{3, 60, true}, {5, 60, false, 1, 0}}));
    putslot(2, {{1, 50, true}}, 8);
    mp->playbuts[2]->Click();
    EXPECT_TRUE(mp->detached.empty());
}

// The imported file: song positions become steps, the slot becomes the Main list.
TEST_F(Store, ImportedFileBecomesTheSlotWithNearestSteps)
{
    mp->Stop->setEnabled(true);
    freelist(mp->mf1st);
    // 1:1:0 twice (a chord on the downbeat), 1:1:24, 1:1:180 (between two steps), 1:2:0.
    mp->mf1st = list({{11000, 60, true}, {11000, 64, true}, {11024, 60, false}, {11180, 64, false}, {12000, 62, true}});
    mp->storebuts[3]->Click();
    const std::vector<Ev> expect{{0, 60, true}, {0, 64, true}, {1, 60, false}, {8, 64, false}, {8, 62, true}};
    EXPECT_EQ(events(mp->slothead(3)), expect);
    EXPECT_EQ(mainst, mp->slothead(3));
    EXPECT_EQ(mainloop, 8) << "steps of 24 ticks up to 1:2:0";
    EXPECT_EQ(mp->loopnums[3], 8);
    EXPECT_EQ(events(mp->mf1st).size(), 5u) << "the imported list itself is kept";
}

TEST_F(Store, StoreOneSkipsLowLeadingImportedNotes)
{
    mp->Stop->setEnabled(true);
    freelist(mp->mf1st);
    mp->mf1st = list({{11000, 15, true}, {11024, 60, true}, {11048, 20, true}, {11072, 121, true}});
    midifpointer start = mainst;
    mp->storebuts[1]->Click();
    // Leading notes until one of 20..120; afterwards only notes above 20.
    EXPECT_EQ(events(mp->mf12st), (std::vector<Ev>{{1, 60, true}, {3, 121, true}}));
    EXPECT_EQ(mainst, mp->mf12st);
    EXPECT_NE(start, mp->mf12st);
    mp->storebuts[2]->Click();
    EXPECT_EQ(events(mp->slothead(2)),
              (std::vector<Ev>{{0, 15, true}, {1, 60, true}, {2, 20, true}, {3, 121, true}}));
}

TEST_F(Store, ImportIntoASavedSlotStopsTheFileForSlotsButNotForBanks)
{
    mp->Stop->setEnabled(true);
    freelist(mp->mf1st);
    mp->mf1st = list({{11000, 60, true}});
    putslot(2, {{1, 50, true}}, 8);
    putslot(20, {{1, 50, true}}, 8);
    mem->clearSent();
    mp->bankstorebuts[20]->Click();
    EXPECT_TRUE(sent().empty()) << "the bank store leaves the file playing";
    mp->storebuts[2]->Click();
    EXPECT_FALSE(sent().empty()) << "the file player's Stop silences the port";
    EXPECT_EQ(events(mp->slothead(20)), (std::vector<Ev>{{0, 60, true}}));
}

}  // namespace
