// Player 1's loop edits on the running program: lists after each edit, the MIDI bytes they
// send, the control state they leave and the clock they hold.
#include "EditsFixture.h"

#include "common/WireModel.h"

#include "generator/Unit2.h"
#include "player/RecordUnit.h"
#include "player/ListEdits.h"

namespace {

// ---------------------------------------------------------------- undo and redo

TEST_F(Edits, UndoAndRedoToggleListAndLoopLength)
{
    // Both notes lie on channel 1, the default of the short form: the comparisons below match them
    // with nodes that add() puts on channel 1.
    play({{10, 60, true}, {20, 60, false}}, 96);
    mp->Cop2chan();
    EXPECT_EQ(mp->loopnumbu, 96);
    EXPECT_TRUE(mp->sncrep->Enabled());
    // The edit: a longer list and loop.
    add(mainst, 30, 64, true, 1);
    // The two extra nodes go behind the snapshot's two, so an undo has to shorten the list as well
    // as put pitch 60 back.
    add(mainst, 40, 64, false, 1);
    mainst->midinum = 62;
    mainloop = 192;
    const std::vector<E> edited = list(mainst);

    const std::vector<Bytes> reset = resetBlock();
    mp->undoButClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}}));
    EXPECT_EQ(mainloop, 96);
    EXPECT_EQ(mp->loopnums[1], 96);
    // The section length follows the restored loop: 96 / 4 + 1 = 25.
    EXPECT_EQ(mp->numinloop, 96 / 4 + 1);
    EXPECT_TRUE(storeplay);
    EXPECT_TRUE(PianoGraph->frststrch);
    EXPECT_TRUE(Generate->docopchan);
    // The reset, and nothing after it: the reset ended every note, so the overwritten note-on
    // (the edited pitch 62) and the note-on cut (64) need no note-off of their own.
    EXPECT_EQ(sent(), reset);

    // The first press exchanged list and snapshot, so the snapshot now holds the four edited nodes
    // and this press brings them back. After the third press the list is the original again and
    // the snapshot the edited one, which is the state the part without "Redo" starts from.
    mp->undoButClick(nullptr);  // redo
    EXPECT_EQ(list(mainst), edited);
    EXPECT_EQ(mainloop, 192);
    mp->undoButClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}}));
    EXPECT_EQ(mainloop, 96);

    // Without "Redo" the list stays at the snapshot (the edited list the last redo step
    // left there) while the loop length still swaps.
    mp->redo->setChecked(false);
    // The list is now overwritten without being saved first. The length is still exchanged, 96 to
    // 192 and then 192 to 96, so after the second press the edited list stands with the old
    // length.
    mp->undoButClick(nullptr);
    EXPECT_EQ(list(mainst), edited);
    EXPECT_EQ(mainloop, 192);
    mp->undoButClick(nullptr);
    EXPECT_EQ(list(mainst), edited);
    EXPECT_EQ(mainloop, 96);
}

// An undo while the loop plays cuts the nodes behind the snapshot's length: the notes among them
// that sound end with them, also on channel 10 and below note 20, which the output reset's sweep
// passes over. Afterwards nothing sounds that the list does not hold.
TEST_F(Edits, UndoWhilePlayingLeavesNoCutNoteSounding)
{
    // The two undo paths share one body: each case brings its own way to take the snapshot and its
    // own way to restore it. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Case {
        const char *name;
        void (*snapshot)(Tmidiplayer *);
        void (*undo)(Tmidiplayer *);
    };
    const Case cases[] = {
        {"Undo", [](Tmidiplayer *m) { m->Cop2chan(); }, [](Tmidiplayer *m) { m->Undo1Click(); }},
        {"Undo Store",
         [](Tmidiplayer *m) {
             // The slot snapshot is taken from this list and not from Main, so it is filled with
             // the same two notes that Main plays. Both cases can then expect the same list after
             // the undo.
             add(m->stmfcop2st, 10, 60, true, 1);
             add(m->stmfcop2st, 20, 60, false, 1);
             m->Cop2chanstore();
         },
         [](Tmidiplayer *m) { m->sUndo1Click(); }},
    };
    // Each key is channel, then note. 15 lies below the sweep and 40 is on channel 10, so the
    // reset alone would leave both sounding; 64 on channel 1 is the ordinary note beside them.
    const WireModel::Keys lost{{1, 15}, {1, 64}, {10, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Each list is freed before its pointer gets a new one, so the second case starts without
        // the nodes of the first.
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        freelist(mp->stmfcop2st);
        mp->stmfcop2st = newlist();
        play({{10, 60, true}, {20, 60, false}}, 96);
        c.snapshot(mp);
        // The edit the undo takes back: three notes, on to 70.
        for (auto [ch, num] : lost) {
            // These six nodes come after the snapshot's two, so the undo cuts them all, and their
            // note-offs at 70 go with them. Without a note-off at the cut, nothing left in the
            // list would end these notes.
            add(mainst, 30, num, true, ch);
            add(mainst, 70, num, false, ch);
        }
        mp->mtimercnt = 0;
        mem->clearSent();
        WireModel::Keys s;
        // Position 50 lies between the note-ons at 30 and the note-offs at 70, and after the
        // list's own note has ended at 20. The limit of 200 keeps a counter that never reaches 50
        // from hanging the test; the assertion after the loop then reports it.
        for (int i = 0; i < 200 && mp->mtimercnt != 50; ++i) {
            tick();
            // The set of sounding keys is carried from tick to tick and the sent bytes are cleared
            // each time, so every message is counted once.
            s = WireModel::after(sent(), s, WireModel::EndsNothing);
            mem->clearSent();
        }
        ASSERT_EQ(mp->mtimercnt, 50);
        ASSERT_EQ(s, lost) << "the edit's notes sound when the undo comes";
        c.undo(mp);
        s = WireModel::after(sent(), s, WireModel::EndsNothing);
        EXPECT_EQ(s, WireModel::Keys{});
        // A pass later only the list's own note has sounded, and it has ended.
        mem->clearSent();
        for (int i = 0; i < 100; ++i)
            tick();
        EXPECT_EQ(WireModel::after(sent(), s, WireModel::EndsNothing), WireModel::Keys{});
        EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}}));
    }
}

// With storeplay off the snapshot stays empty and its length 0, and the undo leaves the changed
// pitch 70 in place. It does not start the loop either.
TEST_F(Edits, NothingIsCopiedOrRestoredWhileNothingPlays)
{
    play({{10, 60, true}}, 96);
    storeplay = false;
    mp->Cop2chan();
    EXPECT_EQ(mp->loopnumbu, 0);
    EXPECT_EQ(listcount(mp->mfcop2st), 0);
    mainst->midinum = 70;
    mp->Undo1Click();
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 70, true}}));
    EXPECT_FALSE(storeplay);
}

// With setacc checked, snapshot and undo work on mfsustst, while the loop length they exchange is
// still Main's. After the undo mainloop is 96 and the 120 it replaced waits in loopnumbu for the
// next press.
TEST_F(Edits, AccUndoRestoresAccAndSwapsTheMainLoopLength)
{
    play({{10, 60, true}}, 96);
    add(mp->mfsustst, 5, 50, true, 2);
    PianoGraph->setacc->setChecked(true);
    mp->Cop2chan();
    mp->mfsustst->midinum = 52;
    mainloop = 120;
    mp->Undo1Click();
    EXPECT_EQ(list(mp->mfsustst), (std::vector<E>{{5, 50, true, 2}}));
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}}));
    EXPECT_EQ(mainloop, 96);
    EXPECT_EQ(mp->loopnumbu, 120);
}

// The press flips the bit at repcnt instead of setting it: the first press turns bit 7 on, the
// second turns it off again.
TEST_F(Edits, UndoTogglesTheRepeatCountPositionBit)
{
    play({{10, 60, true}}, 96);
    mp->Cop2chan();
    mp->repeatbool = true;
    mp->repcnt = 7;
    mp->undoButClick(nullptr);
    EXPECT_TRUE(mp->repeatkps.test(7));
    mp->undoButClick(nullptr);
    EXPECT_FALSE(mp->repeatkps.test(7));
    mp->repeatbool = false;
}

// The right click restores the channels in chanset only. With bit 2 set, pitch 61 on channel 2
// returns to 60, while the edit to 71 on channel 3 stays through both presses.
TEST_F(Edits, ChannelUndoAndItsSecondRightClick)
{
    play({{10, 60, true, 2}, {10, 70, true, 3}}, 96);
    mp->Cop2chan();
    mainst->midinum = 61;
    mainst->link->midinum = 71;
    mp->chanset = chanset32{1} << 2;
    mp->undoButMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true, 2}, {10, 71, true, 3}}));
    mp->undoButMouseUp(nullptr, mbRight, {}, 0, 0);  // returns the channel's edit
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 61, true, 2}, {10, 71, true, 3}}));
}

TEST_F(Edits, SlotUndoSwapsBack)
{
    play({{10, 60, true}}, 96);
    // The slot copy differs from Main in time, pitch and channel, so a mix of the two lists cannot
    // pass for either of them.
    add(mp->stmfcop2st, 30, 72, true, 4);
    mp->Cop2chanstore();
    // The length is set by hand after the snapshot, so that the slot side has its own value, 48,
    // to exchange with Main's 96.
    mp->sloopnumbu = 48;
    // "Undo Store": Main into its copy, the slot copy into Main, and the copy kept for the next press.
    auto undoStore = [&] {
        // Main has to be saved before sUndo1Click overwrites it. The saved list becomes the slot
        // copy only in the last step, because until then smfcop2st is still the source of the
        // restore.
        mp->scopymf();
        mp->sUndo1Click();
        edits::retake(mp->smfcop2st, mp->smfcopst, edits::Fields::Slot);
    };
    undoStore();
    EXPECT_EQ(list(mainst), (std::vector<E>{{30, 72, true, 4}}));
    EXPECT_EQ(mainloop, 48);
    EXPECT_EQ(mp->loopnums[1], 48);
    // The first round left Main's old note in smfcop2st and exchanged the lengths, so the same
    // three steps lead back to the starting state.
    undoStore();
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}}));
    EXPECT_EQ(mainloop, 96);
}

TEST_F(Edits, CounterMenuUndoSwitchesTheRepeatCountOff)
{
    play({{10, 60, true}}, 96);
    mp->repeatbool = true;
    mp->repeatkps.set(3);
    mp->repeatkpscnt = 4;
    // This is the paused state: playpause on and storeplay off. The menu undo has to leave it as
    // well as clear the repeat count, so both flags are checked in reverse at the end.
    playpause = true;
    storeplay = false;
    mp->Label1->setCaption("Slow | Fast");
    mp->Undo2Click(nullptr);
    EXPECT_FALSE(mp->repeatbool);
    EXPECT_TRUE(mp->repeatkps.none());
    EXPECT_EQ(mp->repeatkpscnt, 0);
    EXPECT_EQ(mp->Label1->Caption(), "Step Pause");
    // Two widely spaced entries, 0 and 250, stand for the whole array, which is refilled and not
    // just changed at its start.
    EXPECT_EQ(mp->repeatar[0], 2);
    EXPECT_EQ(mp->repeatar[250], 2);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(playpause);
}

// ---------------------------------------------------------------- Apply

TEST_F(Edits, ApplyHoldsTheClockAndMiddleClickTwiceRestores)
{
    play({{10, 60, true}, {10, 60, false}, {20, 62, true}, {20, 62, false}}, 96);
    mp->chansused = chanset32{1} << 1;
    const auto before = list(mainst);
    // The middle click moves each note-off that shares its note-on's time six ticks later: 10 to
    // 16 and 20 to 26. zeromidused records that the change is in force, and the second press uses
    // the same button to take it back.
    mp->fixoffsMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {16, 60, false}, {20, 62, true}, {26, 62, false}}));
    EXPECT_TRUE(mp->zeromidused);
    EXPECT_TRUE(mp->Timer1->Enabled());
    mp->fixoffsMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(list(mainst), before);
    EXPECT_FALSE(mp->zeromidused);

    // Length 3: a note-off at the note-on's own time is no partner, so it is parked and a new
    // one appended.
    mp->fixoffsClick(nullptr);
    // Parked nodes go to the loop length plus 5000, here 96 + 5000 = 5096, where the loop never
    // reaches them. They keep their place and pitch; the new note-offs at 10 + 3 and 20 + 3 join
    // at the end of the list.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {5096, 60, false}, {20, 62, true}, {5096, 62, false},
                                           {13, 60, false}, {23, 62, false}}));
    EXPECT_TRUE(mp->Timer1->Enabled());
}

// With Defain checked the edit holds dotimer in place of Timer1. The flag must be set again
// afterwards, and the timer, which was off before the click, must not be switched on.
TEST_F(Edits, ApplyUnderMidiClockClearsAndSetsTheWorkFlag)
{
    play({{10, 60, true}}, 96);
    mp->Timer1->setEnabled(false);
    Form1->Defain->setChecked(true);
    mp->dotimer = true;
    mp->fixoffsClick(nullptr);
    EXPECT_TRUE(mp->dotimer);
    EXPECT_FALSE(mp->Timer1->Enabled());
    // A note-on without any note-off gets one too, three ticks later at 13.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {13, 60, false}}));
}

// With acc2storemid set the pairing works on ntrlst and keeps the note's channel 3. Main holds an
// equally unpaired note-on to show that it is left alone.
TEST_F(Edits, AccStoresPairTheirList)
{
    play({{10, 60, true}}, 96);
    add(mp->ntrlst, 10, 50, true, 3);
    mp->acc2storemid = true;
    mp->fixstoreaccmid();
    EXPECT_EQ(list(mp->ntrlst), (std::vector<E>{{10, 50, true, 3}, {13, 50, false, 3}}));
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}}));
    mp->acc2storemid = false;
}

// Length 0 puts the note-off on the note-on's own time, so the one at 30 gives way to one at 10.
// The slot's undo copy is filled beforehand because this rebuild must not use it as working space.
TEST_F(Edits, ZeroLengthRebuildKeepsTheSlotUndoCopy)
{
    play({{10, 60, true}, {30, 60, false}}, 96);
    add(mp->smfcop2st, 5, 77, true, 5);
    mp->DurSpin->setValue(0);
    mp->fixoffsClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {10, 60, false}}));
    EXPECT_EQ(list(mp->smfcop2st), (std::vector<E>{{5, 77, true, 5}}));
}

// ---------------------------------------------------------------- shifts, halving, stretch

TEST_F(Edits, TimeShiftAndNoteShiftOnTheSpins)
{
    play({{96, 60, true}, {5, 60, false}}, 96);
    // Shifted times stay within 1 to the loop length: 96 + 1 = 97 wraps to 1. Going back to 0
    // takes 1 to 0, which is stored as 96, so the original list returns exactly. The spin's range
    // is half the loop each way, 96 / 2 = 48.
    mp->timesftSpin->setValue(1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{1, 60, true}, {6, 60, false}}));
    EXPECT_EQ(mp->timesftSpin->MaxValue(), 48);
    EXPECT_EQ(mp->timesftSpin->MinValue(), -48);
    mp->timesftSpin->setValue(0);
    EXPECT_EQ(list(mainst), (std::vector<E>{{96, 60, true}, {5, 60, false}}));

    mp->bylp->setChecked(true);  // one section: 96 div 4 + 1 = 25
    // One step is now a whole section of 25 ticks: 96 + 25 = 121 wraps to 25, and 5 + 25 = 30.
    mp->timesftSpin->setValue(1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{25, 60, true}, {30, 60, false}}));
    mp->bylp->setChecked(false);

    const auto before = list(mainst);
    // The note shift moves the events along the nodes while the times stay where they are. With
    // two nodes the note-on and the note-off trade places, and one step back restores them.
    mp->notesftSpin->setValue(1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{25, 60, false}, {30, 60, true}}));
    mp->notesftSpin->setValue(0);
    EXPECT_EQ(list(mainst), before);
}

TEST_F(Edits, HalvingAndItsRefusal)
{
    play({{3, 60, true}, {4, 62, true}}, 7);
    // 7 div 2 gives 3. A note exactly on the new end is kept; the one at 4 is parked at 3 + 5000 =
    // 5003 with its pitch cleared and its note-on flag left set.
    mp->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mainloop, 3);
    EXPECT_EQ(list(mainst), (std::vector<E>{{3, 60, true}, {5003, 0, true}}));
    EXPECT_TRUE(mp->Undo1->Enabled());
    EXPECT_TRUE(mp->Timer1->Enabled());
    mainloop = 1;
    const auto before = list(mainst);
    // 1 div 2 is 0, and a loop needs at least one tick. The refusal must leave the list alone and
    // the clock running, just as a finished edit does.
    mp->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0);  // would give 0
    EXPECT_EQ(mainloop, 1);
    EXPECT_EQ(list(mainst), before);
    EXPECT_TRUE(mp->Timer1->Enabled());
}

TEST_F(Edits, StretchStepsAndCaption)
{
    play({{40, 60, true}, {80, 60, false}}, 96);
    mp->Stretch->setChecked(true);
    EXPECT_EQ(mp->Stretch->Caption(), "Stretch");
    mp->StretchMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->Stretch->Caption(), "Stretch2");
    EXPECT_TRUE(mp->strchsel);
    mp->StretchMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->Stretch->Caption(), "Stretch");
    // With "Stretch" checked this spin scales the times instead of shifting them: 40 + 20 = 60 and
    // 80 + 40 = 120.
    mp->timesftSpin->setValue(1);  // stretch: t + t div 2
    EXPECT_EQ(list(mainst), (std::vector<E>{{60, 60, true}, {120, 60, false}}));
    EXPECT_EQ(mainloop, 120);
    EXPECT_EQ(mp->numinloop, 30);
    // The step back works on the stretched times: 60 - 15 = 45 and 120 - 30 = 90. It does not
    // return to 40 and 80, so the spin is no substitute for the undo.
    mp->timesftSpin->setValue(0);  // compress: t - t div 4
    EXPECT_EQ(list(mainst), (std::vector<E>{{45, 60, true}, {90, 60, false}}));
    EXPECT_EQ(mainloop, 90);
    // "Undo" unchecks "Stretch" and restores the list taken when it was checked.
    mp->undoButClick(nullptr);
    EXPECT_FALSE(mp->Stretch->Checked());
    EXPECT_EQ(list(mainst), (std::vector<E>{{40, 60, true}, {80, 60, false}}));
    EXPECT_EQ(mainloop, 96);
}

// A refused stretch changes neither part: the note would go to 50000 + 25000 = 75000, and both
// list and length keep their values.
TEST_F(Edits, StretchBeyondTheLongestLoopIsRefused)
{
    play({{50000, 60, true}}, 60000);
    mp->Stretch->setChecked(true);
    mp->timesftSpin->setValue(1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{50000, 60, true}}));
    EXPECT_EQ(mainloop, 60000);
}

// ---------------------------------------------------------------- reversal

TEST_F(Edits, ReversalsHoldTheClockWhileTheButtonIsDown)
{
    play({{10, 60, true}, {20, 60, false}, {30, 64, true}, {40, 64, false}, {50, 67, true}, {60, 67, false}}, 96);
    // The edit is spread over three events in this order: the press stops the clock, the click
    // reverses the list, and the release starts the clock again. The click by itself must not
    // restart it.
    mp->reverse2MouseDown(nullptr, mbLeft, {}, 0, 0);
    EXPECT_FALSE(mp->Timer1->Enabled());
    mp->reverse2Click(nullptr);
    EXPECT_FALSE(mp->Timer1->Enabled());
    mp->reverse2MouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_TRUE(storeplay);
    // Only the pitches change places, pair by pair: 60, 64, 67 becomes 67, 64, 60. Times and
    // note-on flags keep their order, so every note-on is still followed by the note-off of its
    // own pitch.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 67, true}, {20, 67, false}, {30, 64, true}, {40, 64, false},
                                           {50, 60, true}, {60, 60, false}}));

    // Under MIDI clock the work flag is held instead.
    mp->Timer1->setEnabled(false);
    Form1->Defain->setChecked(true);
    mp->dotimer = true;
    mp->reversetmMouseDown(nullptr, mbRight, {}, 0, 0);
    EXPECT_FALSE(mp->dotimer);
    mp->reversetmMouseUp(nullptr, mbRight, {}, 0, 0);  // the mirror
    EXPECT_TRUE(mp->dotimer);
    // The mirror counts from the loop's end: the first node's 10 becomes 96 - 10 = 86. It stays
    // first in the list, so list order no longer follows time here.
    EXPECT_EQ(list(mainst)[0], (E{86, 67, true}));
}

// ---------------------------------------------------------------- paused position

TEST_F(Edits, TruncateAtPausedAndInsertedNoteOffs)
{
    play({{50, 60, true}, {150, 60, false}, {300, 64, true}}, 384);
    mp->mtimercnt = 100;
    mp->AttenuateAt1Click(nullptr);  // not paused: nothing
    EXPECT_EQ(mainloop, 384);
    // The command acts only with playpause set; the call before this one left the loop at 384.
    playpause = true;
    storeplay = false;
    mp->AttenuateAt1Click(nullptr);
    EXPECT_EQ(mainloop, 100);
    EXPECT_EQ(mp->numinloop, 26);
    EXPECT_EQ(mp->loopnums[1], 100);
    // Both nodes behind the new end are parked at 100 + 5000 with pitch 0. Unlike halving, this
    // edit also clears the note-on flag, as the former note-on at 300 shows.
    EXPECT_EQ(list(mainst), (std::vector<E>{{50, 60, true}, {5100, 0, false}, {5100, 0, false}}));
    EXPECT_TRUE(mp->Undo1->Enabled());
    mp->mtimercnt = 0;  // a loop of length 0 is refused
    mp->AttenuateAt1Click(nullptr);
    EXPECT_EQ(mainloop, 100);

}

TEST_F(Edits, InsertedNoteOffsAtThePosition)
{
    // Pitches 19, 60 and 101 on channel 2: one note-off, for 60, at the position.
    play({{10, 19, true, 2}, {20, 60, true, 2}, {30, 101, true, 2}}, 96);
    mp->chanset = chanset32{1} << 2;
    mp->mtimercnt = 40;
    mp->InsertChanNoteOffsatPaused1Click(nullptr);
    const auto l = list(mainst);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], (E{40, 60, false, 2}));
    // The new node has to close the chain, since the list is walked along link until it is null.
    EXPECT_EQ(lastnode(mainst)->link, nullptr);
}

// ---------------------------------------------------------------- controls

TEST_F(Edits, StepRateUpDownsAndFast)
{
    struct Case {
        int16_t start;
        bool up;
        int16_t want;
        bool fast;
    };
    // The arrows run against the number: up lowers it, 3 to 2 to 1, and stops at 1, while down
    // raises it. The "fast" label is enabled for values above 1.
    const Case cases[] = {{1, true, 1, false}, {1, false, 2, true}, {3, true, 2, true}, {2, true, 1, false}};
    for (const Case &c : cases) {
        mp->mainsfv = c.start;
        bool allowm = true;
        // The proposed new value is 0 in every case, so the outcome can depend only on the start
        // value and the direction.
        mp->mainsfChangingEx(nullptr, allowm, 0, c.up ? updUp : updDown);
        EXPECT_EQ(mp->lastsftim, -1);
        mp->mainsfMouseUp(nullptr, mbLeft, {}, 0, 0);
        EXPECT_EQ(mp->mainsfv, c.want);
        EXPECT_EQ(mp->mainsfvtmp, c.want);
        EXPECT_EQ(mp->mlabfast->Enabled(), c.fast);
        // The accompanying step rate keeps its own value, label and last-time marker, and follows
        // the same rules from the same start.
        mp->accsfv = c.start;
        bool allow = true;
        mp->accsfChangingEx(nullptr, allow, 0, c.up ? updUp : updDown);
        EXPECT_EQ(mp->lastsftimacc, -1);
        mp->accsfMouseUp(nullptr, mbLeft, {}, 0, 0);
        EXPECT_EQ(mp->accsfv, c.want);
        EXPECT_EQ(mp->labfast->Enabled(), c.fast);
    }
}

TEST_F(Edits, AccTriggerLabelCycle)
{
    play({{10, 60, true}}, 96);
    mp->msustinit = true;
    mp->acctrigtrig = false;
    mp->likemipyr->setCaption("Acc1/2=");
    mp->likemipyrMouseUp(nullptr, mbLeft, {}, 0, 0);
    // The caption decides which mode the left click turns on: "=" gives miacc2only. The right
    // clicks then exchange "=" and "#" together with the two flags, so just one of them is set at
    // a time.
    EXPECT_TRUE(mp->acctrigtrig);
    EXPECT_TRUE(mp->mispin3->Visible());
    EXPECT_TRUE(mp->miacc2only);
    EXPECT_EQ(mp->acc2mispinvar, 8);
    mp->likemipyrMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->likemipyr->Caption(), "Acc1/2#");
    EXPECT_TRUE(mp->miacc2only2);
    EXPECT_FALSE(mp->miacc2only);
    mp->likemipyrMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->likemipyr->Caption(), "Acc1/2=");
    EXPECT_TRUE(mp->miacc2only);
    // The middle click chooses a third mode that excludes the other two: it clears both flags and
    // shows mitrig in place of mispin3.
    mp->likemipyrMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_TRUE(mp->midacc2only);
    EXPECT_TRUE(mp->mitrig->Visible());
    EXPECT_FALSE(mp->mispin3->Visible());
    EXPECT_FALSE(mp->miacc2only || mp->miacc2only2);
    mp->likemipyrMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_FALSE(mp->mitrig->Visible());
    mp->likemipyrMouseUp(nullptr, mbLeft, {}, 0, 0);  // off again
    EXPECT_FALSE(mp->acctrigtrig);
    EXPECT_FALSE(mp->mispin3->Visible());
}

TEST_F(Edits, AccSliceSwitchesTheAccCounterOn)
{
    play({{10, 60, true}}, 96);
    mp->accpunch = false;
    mp->msustinit = true;
    // The position at the moment of the click is what accpunchvar has to pick up, so it gets a
    // value that differs from the other numbers here.
    mp->mtimercnt = 33;
    mp->accsliceClick(nullptr);
    EXPECT_TRUE(mp->accpunch);
    EXPECT_EQ(mp->accstim, 20);
    EXPECT_EQ(mp->accpunchvar, 33);
    EXPECT_EQ(mp->sLabel1->Caption(), "Counter On");
    mp->sLabel1->setCaption("Counter Off");
    mp->accpunch = true;
}

TEST_F(Edits, SectionAuditionOnPressAndRelease)
{
    play({{10, 60, true}, {10, 64, true, 2}, {30, 67, true}}, 96);
    // Each of the other notes fails one condition: 64 is on channel 2, outside chanset, and 67 at
    // time 30 lies behind the window of 0 to 24. That leaves 60 at time 10.
    mp->chanset = chanset32{1} << 1;
    mp->atloopSpin->setValue(0);
    mem->clearSent();
    mp->playmiddle(true);  // no section chosen: nothing
    EXPECT_TRUE(sent().empty());
    mp->atloopSpin->setValue(1);
    mp->loopfromvar = 0;
    mp->looptovar = 24;
    startRecording();
    mem->clearSent();
    mp->playmiddle(true);
    mp->playmiddle(false);
    // The press sends the note-on and the release its note-off, with nothing else between. The
    // recording receives the same two events in the same order.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90), off(1, 60)}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_TRUE(r[0].on);
    EXPECT_FALSE(r[1].on);
}

// ---------------------------------------------------------------- keyboard view and recording list

TEST_F(Edits, KeyboardFollowsNoteOffsAndSortsItsTable)
{
    play({{10, 60, true}, {15, 60, false}}, 96);
    add(mp->mfsustst, 10, 60, true, 1);
    add(mp->mfsustst, 15, 60, false, 1);
    PianoGraph->setacc->setChecked(true);
    // The time follow works on Main whatever the radios say.
    PianoGraph->findoffti(60, 1, 10, 30);
    EXPECT_EQ(list(mainst)[1], (E{35, 60, false}));
    EXPECT_EQ(list(mp->mfsustst)[1], (E{15, 60, false}));
    // The pitch follow works on the chosen list and silences the old note first, through the
    // record of the loop that sounds it.
    mp->accnotes.strike(60, 90, 1);
    mem->clearSent();
    PianoGraph->findoff(60, 64, 1, 10);
    EXPECT_EQ(list(mp->mfsustst)[1], (E{15, 64, false}));
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)}));

    auto &t = PianoGraph->sortvar;
    const int times[] = {30, 10, 20};
    // The table is sorted from slot 1, and slot 0 takes no part. Pitch and velocity are numbered
    // by starting slot, which shows afterwards what moved: the row of time 10 brings pitch 62
    // along but finds velocity 1.
    for (int k = 1; k <= 3; ++k) {
        t[k] = {};
        t[k].miditime = times[k - 1];
        t[k].midinum = int16_t(60 + k);
        t[k].vol = int16_t(k);
    }
    PianoGraph->syncnotes = true;
    PianoGraph->quicksort(1, 3);
    EXPECT_EQ(t[1].miditime, 10);
    EXPECT_EQ(t[1].midinum, 62);
    EXPECT_EQ(t[1].vol, 1);  // velocities stay in their slots
    EXPECT_EQ(t[3].miditime, 30);
    PianoGraph->syncnotes = false;
}

TEST_F(Edits, RecordedZeroLengthNoteOffIsNeutralised)
{
    startRecording();
    miditextform->timercnt = 40;
    // Both rows are recorded at time 40, so the note has no length and the note-off is the row to
    // find.
    recordrow(90, 1, 3, 60, true, 2);
    recordrow(0, 1, 3, 60, false, 2);
    int32_t end = 500;
    mp->profindoffmtSRT(60, 2, end, 40);
    EXPECT_TRUE(mp->rmvtim);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // The row is not removed, so the recording still has two. It gets pitch 0 and time 600, behind
    // the end of 500 passed in; rmvtim tells whether a row was found.
    EXPECT_EQ(r[1].time, 600u);
    EXPECT_EQ(r[1].note, 0);
    mp->profindoffmtSRT(60, 2, end, -1);  // a time below 0 matches nothing
    EXPECT_FALSE(mp->rmvtim);
}

TEST_F(Edits, TimeReversalAndSortOnTheTarget)
{
    play({{30, 64, true}, {33, 64, false}, {10, 60, true}, {15, 60, false}}, 96);
    mp->reversetmMouseDown(nullptr, mbLeft, {}, 0, 0);
    mp->reversetmClick(nullptr);
    mp->reversetmMouseUp(nullptr, mbLeft, {}, 0, 0);
    // Sorted first (list order = time order), then the times handed out in reverse.
    EXPECT_EQ(list(mainst), (std::vector<E>{{30, 60, true}, {35, 60, false}, {10, 64, true}, {13, 64, false}}));
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_TRUE(storeplay);
    // Not playing: the reversal does not start the loop.
    storeplay = false;
    mp->reverse2Click(nullptr);
    EXPECT_FALSE(storeplay);
}

// ---------------------------------------------------------------- channel and section copy

TEST_F(CopyEdits, SectionCopyPastesRelativeToTheChosenSection)
{
    play({{100, 60, true}, {10, 62, true}}, 384);
    mp->numinloop = 96;
    mp->lastl = 2;  // no section chosen: the last clicked one, [96, 192]
    mp->coptoClick(nullptr);
    // Copied times count from the section's start: 100 - 96 = 4. The note at 10 lies before the
    // section and is left out.
    EXPECT_EQ(list(mp->mfcopst), (std::vector<E>{{4, 60, true}}));
    EXPECT_TRUE(mp->copedto);
    section(4, 3 * 96, 384);
    mp->PasteFromClick(nullptr);
    // The stored 4 is added to the start of the target section, 288 + 4 = 292, and the node is
    // appended.
    EXPECT_EQ(list(mainst), (std::vector<E>{{100, 60, true}, {10, 62, true}, {3 * 96 + 4, 60, true}}));
    EXPECT_TRUE(mp->Timer1->Enabled());
}

TEST_F(CopyEdits, InsertBeforeSectionGrowsTheLoop)
{
    play({{50, 60, true}, {100, 62, true}, {200, 64, true}}, 384);
    mp->numinloop = 97;
    mp->lastl = 2;  // [97, 194]
    mp->coptoClick(nullptr);
    mp->InsertBeforeLoopClick(nullptr);
    // The loop grows by one section, 384 + 97 = 481. Notes from the section's start on move back
    // by the same 97, 100 to 197 and 200 to 297, while 50 stays. The copy, stored as 100 - 97 = 3,
    // lands at 97 + 3 = 100.
    EXPECT_EQ(mainloop, 481);
    EXPECT_EQ(mp->loopnums[1], 481);
    EXPECT_EQ(mp->numinloop, 481 / 4 + 1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{50, 60, true}, {197, 62, true}, {297, 64, true}, {100, 62, true}}));
    EXPECT_TRUE(storeplay);
    // Refused when the loop would pass 65535 ticks.
    mainloop = 65500;
    const auto before = list(mainst);
    mp->InsertBeforeLoopClick(nullptr);
    EXPECT_EQ(mainloop, 65500);
    EXPECT_EQ(list(mainst), before);
}

TEST_F(CopyEdits, CutHoleOnTheLastSectionLeavesNoParkedNoteInsideTheLoop)
{
    // The last node is parked for the old length, 384 + 5000, while the notes at 300 and 384 lie
    // in the part that is cut away.
    play({{10, 60, true}, {300, 62, true}, {384, 62, false}, {5384, 64, false}}, 384);
    mp->numinloop = 96;
    mp->lastl = 4;  // [288, 384]
    mp->DeleteCutHoleClick(nullptr);
    EXPECT_EQ(mainloop, 288);
    // The shorter loop lowers both limits: a node must lie at or before 288, or at or after 5288.
    // Anything between would be neither playable nor recognised as parked.
    for (const E &e : list(mainst))
        EXPECT_TRUE(e.t <= mainloop || e.t >= mainloop + 5000) << e;
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
    EXPECT_TRUE(storeplay);
    // A cut that would leave no loop is refused.
    mainloop = 96;
    mp->numinloop = 96;
    mp->DeleteCutHoleClick(nullptr);
    EXPECT_EQ(mainloop, 96);
}

TEST_F(CopyEdits, SwitchSwapsTwoChannelsInsideTheWindowOnly)
{
    play({{10, 60, true, 2}, {20, 64, true, 5}, {80, 62, true, 2}}, 96);
    section(1, 0, 50);
    mp->playchanspin->setValue(2);
    mp->targetchan->setValue(5);
    mp->swithClick(nullptr);
    // The notes at 10 and 20 exchange channels 2 and 5. The one at 80 is also on channel 2 but
    // lies behind the window's end of 50.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true, 5}, {20, 64, true, 2}, {80, 62, true, 2}}));
    EXPECT_TRUE(mp->linkms[1]);
    // Not both channels in Main: nothing.
    mp->chansused = chanset32{1} << 2;
    mp->swithClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true, 5}));
}

TEST_F(CopyEdits, BlendInReusesParkedNodesThenAppends)
{
    play({{10, 60, true}, {5096, 62, true}, {5096, 64, false}}, 96);
    add(mp->mfcopst, 20, 70, true, 1);
    add(mp->mfcopst, 30, 70, false, 1);
    add(mp->mfcopst, 40, 72, true, 1);
    // With equal sets of copied and chosen channels the notes keep channel 1.
    mp->chanscopied = mp->chanset;
    const std::vector<Bytes> reset = resetBlock();
    mp->BlendInClick(mp->BlendIn);
    // Three notes meet two parked nodes: the first two are written into those, in list order, and
    // the third gets a new node at the end.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 70, true}, {30, 70, false}, {40, 72, true}}));
    EXPECT_EQ(sent(), reset);  // the reused parked note-on needs no note-off after the reset
    // The snapshot holds the list from before the blend, with three nodes instead of four. Passing
    // the menu item as sender is what asks for it.
    EXPECT_EQ(listcount(mp->mfcop2st), 3);  // the menu item takes the snapshot
}

TEST_F(CopyEdits, PasteChannelMapAndFallbackChannel15)
{
    play({}, 96);
    add(mp->mfcopst, 10, 60, true, 1);
    add(mp->mfcopst, 11, 61, true, 2);
    add(mp->mfcopst, 12, 62, true, 5);
    mp->chanscopied = (1u << 1) | (1u << 2) | (1u << 5);
    mp->playchanspin->setValue(7);  // its change handler chooses the channel set: set that after it
    mp->chanset = (1u << 3) | (1u << 4);
    mp->BlendInClick(nullptr);
    // Copied channels are matched to the chosen ones in ascending order: 1 goes to 3 and 2 to 4.
    // For 5 no chosen channel is left, so it falls back to 15. Times and pitches are not touched.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true, 3}, {11, 61, true, 4}, {12, 62, true, 15}}));
}

TEST_F(CopyEdits, CopyChanEmptyUnlessEveryCountPlays)
{
    play({{10, 60, true, 1}, {20, 62, true, 3}}, 96);
    mp->taddspin->setValue(2);
    mp->CopchanClick(nullptr);
    EXPECT_EQ(listcount(mp->mfcopst), 0);
    mp->taddspin->setValue(1);
    mp->CopchanClick(nullptr);  // channel spin 0: every channel qualifies
    EXPECT_EQ(list(mp->mfcopst), (std::vector<E>{{10, 60, true, 1}, {20, 62, true, 3}}));
    // The set is built from the notes that were copied, bits 1 and 3, and the loop length is kept
    // beside it for the later paste.
    EXPECT_EQ(mp->chanscopied, (1u << 1) | (1u << 3));
    EXPECT_EQ(mp->coploopnum, 96);
}

TEST_F(CopyEdits, DeleteChanWithoutChannelSpinLeavesPlaybackOff)
{
    play({{10, 60, true, 1}, {20, 62, true, 3}}, 96);
    mp->chanset = 1u << 1;
    mp->DeleteChan1Click(nullptr);
    // Deleting parks the note at 96 + 5000 with pitch and flag intact. The node stays in the list,
    // so the note on channel 3 keeps its place.
    EXPECT_EQ(list(mainst), (std::vector<E>{{5096, 60, true, 1}, {20, 62, true, 3}}));
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(chanHas(mp->chansused, 1));
    // The clock runs again although the loop is off: the two are separate states.
    EXPECT_TRUE(mp->Timer1->Enabled());
}

// "Delete Chan" stops the loop; "Undo" brings the notes back whatever plays, and plays the loop
// again unless the user stopped or paused it since.
TEST_F(CopyEdits, UndoAfterDeleteChanRestoresWhetherOrNotTheLoopPlays)
{
    const std::vector<E> before{{10, 60, true, 1}, {20, 62, true, 3}, {30, 60, false, 1}};
    enum After { Nothing, StopPressed, Paused };
    for (After a : {Nothing, StopPressed, Paused}) {
        SCOPED_TRACE(a);
        // The form is set up anew for each case, so a stop or pause from the previous one does not
        // carry over.
        mp->FormCreate();
        play({{10, 60, true, 1}, {20, 62, true, 3}, {30, 60, false, 1}}, 96);
        mp->chanset = 1u << 1;
        mp->DeleteChan1Click(nullptr);
        ASSERT_FALSE(storeplay);
        ASSERT_NE(list(mainst), before);
        if (a == StopPressed)
            mp->stopstoreplayMouseUp(nullptr, mbLeft, {}, 0, 0);
        if (a == Paused)
            playpause = true;
        const std::vector<Bytes> reset = resetBlock();
        mp->undoButClick(nullptr);
        EXPECT_EQ(list(mainst), before);
        EXPECT_EQ(mainloop, 96);
        // The loop resumes only where the delete itself had stopped it. A stop pressed since then,
        // or a pause, is respected, and the pause flag survives the undo.
        EXPECT_EQ(storeplay, a == Nothing);
        EXPECT_EQ(playpause, a == Paused);
        // The reset, and no note-off for an overwritten note-on (the parked 60, and 62): the
        // reset ended every note.
        EXPECT_EQ(sent(), reset);
        // With "Redo" the next press deletes again.
        mp->undoButClick(nullptr);
        // The redo parks both nodes of channel 1 again, the note-off as well as the note-on.
        EXPECT_EQ(list(mainst), (std::vector<E>{{5096, 60, true, 1}, {20, 62, true, 3}, {5096, 60, false, 1}}));
    }
}

// With no snapshot taken (the one made at start-up is empty) "Undo" changes nothing: the
// playing loop keeps its notes and nothing is sent.
TEST_F(CopyEdits, UndoBeforeAnyEditChangesNothing)
{
    const std::vector<E> notes{{10, 60, true, 1}, {30, 60, false, 1}};
    play({{10, 60, true, 1}, {30, 60, false, 1}}, 96);
    // A filled copy list shows that neither undo takes its notes from there or clears it when
    // there is no snapshot to use.
    add(mp->mfcopst, 7, 67, true, 2);  // the copy list of "Paste Chan"
    mem->clearSent();
    mp->undoButClick(nullptr);
    mp->Undo1Click();
    EXPECT_EQ(list(mainst), notes);
    EXPECT_EQ(mainloop, 96);
    EXPECT_TRUE(storeplay);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(list(mp->mfcopst), (std::vector<E>{{7, 67, true, 2}}));
}

TEST_F(CopyEdits, CopyButtonPutsEveryCopiedNoteOnTheTargetChannel)
{
    play({{10, 60, true, 1}, {20, 62, true, 3}, {5096, 0, false}, {5096, 0, false}}, 96);
    mp->targetchan->setValue(6);
    mp->copytoClick(nullptr);
    // The two parked nodes take the two copies, so the list still has four nodes. Channels 1 and 3
    // both end up on 6, at their old times, and the originals stay.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true, 1}, {20, 62, true, 3}, {10, 60, true, 6}, {20, 62, true, 6}}));
    EXPECT_EQ(mp->chanset, ALLBUT10);
    EXPECT_FALSE(mp->copytoused);
}

TEST_F(CopyEdits, DoublingAppendsTheLoopBehindItself)
{
    play({{10, 60, true}, {20, 60, false}}, 96);
    mp->lengthx2Click(nullptr);
    EXPECT_EQ(mainloop, 192);
    // The second half repeats the first one loop length later: 10 + 96 = 106 and 20 + 96 = 116.
    // The window's end moves along to 192, so it covers the new half too.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}, {106, 60, true}, {116, 60, false}}));
    EXPECT_EQ(mp->looptovar, 192);
    EXPECT_EQ(mp->chanset, ALLBUT10);
}

}  // namespace
