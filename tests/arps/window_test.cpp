// Creation state of the three windows, the pattern buttons, and the general controls: closing,
// the wheel, "Vc", "Expand", the boxes set in all six windows, "Trig Plyr", the keys.
#include "ArpFixture.h"

#include <memory>

namespace {
// Each row owns a freshly constructed window beside the expectations that differ from window to
// window. The rest of the loop is common to the three, apart from ngp, which is derived from the
// window's number.
struct Created {
    std::unique_ptr<TArpBase> w;
    int chan;
    const char *caption;
    const char *trig;
    // False means that FormCreate must leave the rest boxes where the constructor put them, so the
    // expected offset is 0.
    bool restsMoved;
    bool sftspin;
};
}  // namespace

TEST_F(ArpTest, CreationStateOfTheThreeWindows)
{
    Created wins[] = {
        {std::make_unique<TArpForm>(), 1, "Arp1 ", "Trig Plyr", true, false},
        {std::make_unique<TArpF3>(), 2, "Arp2 ", "Trig Player", true, true},
        {std::make_unique<TArpF2>(), 3, "Arp3", "Trig Player", false, true},
    };
    // By reference, because a row holds a unique_ptr and cannot be copied.
    for (Created &c : wins) {
        TArpBase &w = *c.w;
        // The positions are read between construction and FormCreate, since FormCreate is what
        // moves the boxes. The vector counts from 0 and rests from 1, hence the k - 1 further
        // down.
        std::vector<int> restLeftBefore;
        for (int k = 1; k <= 30; ++k)
            restLeftBefore.push_back(w.rests[k]->Left());
        w.FormCreate();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w.Caption(), c.caption);
        EXPECT_EQ(w.arpgchn, c.chan);
        EXPECT_EQ(w.Chanspinalt->Value(), c.chan);
        EXPECT_EQ(w.vcity, 60);
        // ASSERT rather than EXPECT, because the next lines index the first record. The same holds
        // for arprectemp below.
        ASSERT_EQ(w.arparcnt, 1);
        ASSERT_EQ(w.arprec.size(), 1u);
        EXPECT_EQ(w.arprec[0].arpnotes, 60);
        EXPECT_EQ(w.arprec[0].zz, 1);
        EXPECT_EQ(w.arprec[0].qq, 1);
        ASSERT_EQ(w.arprectemp.size(), 1u);
        EXPECT_EQ(w.arprectemp[0].arpnotes, 0);
        EXPECT_EQ(w.numb, 3);
        EXPECT_EQ(w.lastarpcnt, 3);
        EXPECT_EQ(w.cktag, 123);
        EXPECT_EQ(w.cktagtemp, 123);
        EXPECT_EQ(w.f1r2, 1);
        // Three pattern positions played there and back without repeating the turning point: 2 x 3
        // - 1 = 5. It depends on cycleback being checked, which is tested further down.
        EXPECT_EQ(w.beatcnt, 5);
        EXPECT_EQ(w.beatcnttmp, 5);
        EXPECT_EQ(w.begg, 1);
        EXPECT_EQ(w.enn, 1);
        EXPECT_EQ(w.arptempoval, 8);
        EXPECT_EQ(w.tempotmp, 8);
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(w.sortar[i], i);
        EXPECT_EQ(w.octs[1], 0);
        for (int i = 2; i <= 5; ++i)
            EXPECT_EQ(w.octs[i], -1);
        EXPECT_EQ(w.octs[6], 0);
        EXPECT_EQ(w.storelistcnt, 1);
        EXPECT_DOUBLE_EQ(w.xxt, 0.59);
        EXPECT_DOUBLE_EQ(w.exc, 2.7);
        EXPECT_EQ(w.highnset, 87);
        EXPECT_EQ(w.onegg, 1);
        // For swrr and swzz the Sync Arps test also shows 2000 as the base the boxes add to: swrr
        // reads 2011 with boxes 2 and 3 checked and 2001 with box 3 alone.
        for (int16_t code : {w.swtm, w.swtmp, w.swmte, w.swdtm, w.swrstsv, w.swrr, w.swzz})
            EXPECT_EQ(code, 2000);
        EXPECT_EQ(w.swhi, 1);
        EXPECT_TRUE(w.ovrly);
        EXPECT_EQ(w.ovrlyz, 1);
        EXPECT_EQ(w.tempadd, 1);
        EXPECT_TRUE(w.chngrsts);
        EXPECT_TRUE(w.skipbool);
        EXPECT_TRUE(w.Distarpok);
        EXPECT_EQ(w.ngp, w.tr.number == 1 ? 1 : 0) << "Arp2 and Arp3 start without an interrupt speed";
        EXPECT_FALSE(w.playstoresbool);
        EXPECT_EQ(w.starp, 0);
        EXPECT_TRUE(w.curset.empty());
        // Controls and their defaults.
        EXPECT_TRUE(w.ArpUp->Checked());
        EXPECT_EQ(w.ArpUp->Caption(), "1 2 3");
        EXPECT_TRUE(w.cycleback->Checked());
        EXPECT_EQ(w.cycnum->Value(), 1);
        EXPECT_EQ(w.nlSpin1->Value(), 2);
        EXPECT_EQ(w.arpspin->Value(), 42);
        EXPECT_EQ(w.trigplyrspin->Value(), 1);
        EXPECT_EQ(w.trigplyr->Caption(), c.trig);
        EXPECT_EQ(w.vel->Caption(), "Velocity");
        EXPECT_EQ(w.vel->Hint(), "Use mouse wheel");
        EXPECT_EQ(w.PlayerFilters->Caption(), "Apply Player Time");
        EXPECT_EQ(w.applypr->Caption(), "Apply Player Rhythm");
        EXPECT_FALSE(w.aprupdn->Visible());
        EXPECT_EQ(w.Feel->Caption(), "/Rests/");
        EXPECT_EQ(w.muteButt->Caption(), "Prev");
        EXPECT_EQ(w.sftspin->Visible(), c.sftspin);
        EXPECT_EQ(w.patterns.size(), 22u);
        // The "I" labels: sizes and tops, each 8 pixels right of the one before.
        const int sizes[13] = {0, 16, 16, 16, 16, 16, 18, 20, 22, 24, 26, 28, 36};
        // Entry 0 of both tables is a filler, so that they can be indexed 1..12 like the labels.
        const int tops[13] = {0, 28, 26, 24, 22, 20, 16, 15, 11, 8, 5, 2, -3};
        for (int i = 1; i <= 12; ++i) {
            EXPECT_EQ(w.sorttemps[i].size, sizes[i]) << i;
            EXPECT_EQ(w.sorttemps[i].top, tops[i]) << i;
            EXPECT_EQ(w.sortlabs[i]->Caption(), "I");
            if (i > 1) {
                EXPECT_EQ(w.sortlabs[i]->Left() - w.sortlabs[i - 1]->Left(), 8);
            }
        }
        // Rest boxes: two rows of 15, box k of a row moved by 3k - 15 in Arp1 and Arp2.
        for (int k = 1; k <= 30; ++k) {
            // Folds both rows onto columns 1..15: box 15 gives 15 and box 16 gives 1 again. With 3
            // x col - 15 the first column moves 12 to the left, the fifth stays, and the fifteenth
            // moves 30 to the right.
            const int col = (k - 1) % 15 + 1;
            EXPECT_EQ(w.rests[k]->Left() - restLeftBefore[size_t(k - 1)], c.restsMoved ? 3 * col - 15 : 0) << k;
        }
    }
    // The captions are compared to the exact space, and the same index differs between Arp1 and
    // Arp2. Index 21 is the last of the 22 buttons.
    EXPECT_EQ(wins[0].w->patterns[17]->Caption(), "10 . .1");
    EXPECT_EQ(wins[1].w->patterns[17]->Caption(), "10 . . 1");
    EXPECT_EQ(wins[2].w->patterns[21]->Caption(), "12 . . 1");
}

// The button's number is also its playing order, one digit per position: 1234 climbs through four
// notes, 54321 descends through five.
TEST_F(ArpTest, PatternButtonSetsSizeCodeCycleAndReloadsThePresentNotes)
{
    TArpBase *w = ArpForm;
    // With no notes only the size, the code and the cycle length change.
    w->pattern(1234)->setChecked(true);
    EXPECT_EQ(w->cktag, 1234);
    EXPECT_EQ(w->numb, 4);
    EXPECT_EQ(w->lastarpcnt, 4);
    EXPECT_EQ(w->beatcnt, 7) << "2P - 1 with <-->";
    EXPECT_EQ(w->arparcnt, 0);
    EXPECT_FALSE(arp1run);

    // With cycleback off the cycle is not played back, so its length is a plain product: 5
    // positions x 3 cycles = 15.
    w->cycleback->setChecked(false);
    w->cycnum->setValue(3);
    w->pattern(54321)->setChecked(true);
    EXPECT_EQ(w->cktag, 54321);
    // 2 for this descending pattern; the ascending 123 of the creation state has 1.
    EXPECT_EQ(w->f1r2, 2);
    EXPECT_EQ(w->beatcnt, 15) << "P x Cycle X";
    // The shift can reach at most one step less than the cycle: 15 - 1 = 14.
    EXPECT_EQ(w->swshift->MaxValue(), 14);

    // Four notes loaded, "1 . . 6": the chord grows to six, the added records pitch 0.
    w->cycnum->setValue(1);
    w->cycleback->setChecked(true);
    // Given out of order on purpose: the records are expected in ascending pitch.
    load(w, {67, 60, 64, 72});
    EXPECT_TRUE(arp1run);
    EXPECT_EQ(w->Caption(), "Arp1     ");
    w->pattern(123456)->setChecked(true);
    // The size must be right before the contents are worth comparing: four loaded notes plus two
    // added ones.
    ASSERT_EQ(w->arparcnt, 6);
    std::vector<int> notes, ords;
    for (const arprectype &r : w->arprec) {
        notes.push_back(r.arpnotes);
        ords.push_back(r.ord);
    }
    // The two filler records stay behind the real notes. Were they sorted in with the rest, their
    // pitch 0 would take positions 1 and 2 and push the chord up.
    EXPECT_EQ(notes, (std::vector<int>{60, 64, 67, 72, 0, 0}));
    EXPECT_EQ(ords, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(w->beatcnt, 11);
    // As many labels show as the pattern has positions, so the sixth is visible and the seventh is
    // not.
    EXPECT_TRUE(w->sortlabs[6]->Visible());
    EXPECT_FALSE(w->sortlabs[7]->Visible());
}

TEST_F(ArpTest, LoadSetsNotesCaptionRunFlagsAndTheClock)
{
    struct Case {
        TArpBase *w;
        std::vector<int> inSet;  // notes of the chord held in curset
        // A pointer to the global flag, so that its value is read after the load and not when the
        // table is built.
        bool *run;
    };
    // 10 is below Arp2's and Arp3's range, 110 above Arp3's.
    const Case cases[] = {{ArpForm, {10, 60, 110}, &arp1run},
                          {ArpF3, {60, 110}, &arp2run},
                          {ArpF2, {60}, &arp3run}};
    for (const Case &c : cases) {
        c.w->Arp1str = "C ";
        // The caption is put back to the window's plain one first, so the check below sees only
        // what this load does to it.
        c.w->setCaption(c.w->tr.caption);
        c.w->playstoresbool = true;
        // Every window gets the same three notes. 60 is kept by all, 10 only by Arp1, and 110 by
        // Arp1 and Arp2, which gives the inSet column.
        load(c.w, {60, 10, 110});
        noteset want;
        for (int n : c.inSet)
            want.add(n);
        EXPECT_EQ(c.w->curset, want) << c.w->tr.caption;
        EXPECT_TRUE(*c.run);
        // Arp1 leaves its caption while stored chords play; Arp2 and Arp3 change it anyway.
        EXPECT_EQ(c.w->Caption(), c.w == ArpForm ? std::string("Arp1 ") : std::string(c.w->tr.capPrefix) + "C ");
        c.w->playstoresbool = false;
    }
    // Arp1 starts the clock and never stops it: while Player 2 plays, its loop runs on it.
    EXPECT_TRUE(mp->Timer1->Enabled());
    p2play = true;
    load(ArpForm, {60});
    EXPECT_TRUE(mp->Timer1->Enabled()) << "Player 2's loop keeps its clock";
    // Stopped by hand, so that only Arp2's load can be what starts it again. p2play is still true
    // from above, and that is the condition for it.
    mp->Timer1->setEnabled(false);
    load(ArpF3, {60});
    EXPECT_TRUE(mp->Timer1->Enabled()) << "Arp2 starts it only while Player 2 played last";
}

TEST_F(ArpTest, LoadWhileAListRowIsHeldKeepsThePatternAndSkipsMissingNotes)
{
    // Four positions, played in one direction only because cycleback is off; three steps therefore
    // end on position 3, and after 4 the pattern wraps to 1.
    TArpBase *w = ArpForm;
    w->pattern(1234)->setChecked(true);
    w->cycleback->setChecked(false);
    load(w, {60, 62, 64, 65});
    steps(w, 3);  // positions 1, 2, 3
    EXPECT_EQ(w->begg, 3);
    const int timnum = w->timnum;
    // Stands for the held list row. With it raised, a load swaps the notes but keeps the position,
    // the pattern code and timnum, so the pattern runs on instead of starting over.
    pg->lstdn = true;
    load(w, {50, 52});
    EXPECT_EQ(w->begg, 3);
    EXPECT_EQ(w->cktag, 1234);
    EXPECT_EQ(w->timnum, timnum);
    // Position 4 names a note the new chord does not have: nothing sounds there.
    EXPECT_TRUE(steps(w, 1).empty() || steps(w, 0).empty());
    // Cleared so that the exact comparison below covers the wrapping step alone: one note-on for
    // the new chord's lowest note and no note-off.
    mem->clearSent();
    w->ArpTimer1Timer(nullptr);  // to position 1: note 50
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 50)}));
}

TEST_F(ArpTest, WheelVelocityStarpAndNoteStepWithThrottle)
{
    TArpBase *w = ArpForm;
    bool handled = false;
    w->vel->setChecked(true);
    // Start-up: the counter has not moved, the wheel does nothing.
    w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);
    EXPECT_EQ(w->vcity, 60);
    // The wheel handlers act at most once per value of arpseqtim, so each turn that should count
    // needs a tick before it.
    auto tick = [this] { ++mp->arpseqtim; };
    for (int i = 0; i < 14; ++i) {
        tick();
        w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);
        w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);  // same count: nothing
    }
    EXPECT_EQ(w->vcity, 0);
    for (int i = 0; i < 30; ++i) {
        tick();
        w->FormMouseWheelUp(w, TShiftState{}, 0, 0, handled);
    }
    // The upper end is 125, not MIDI's maximum of 127.
    EXPECT_EQ(w->vcity, 125);
    // The checked box decides what the wheel changes. Velocity has to be off and PlayerFilters on
    // for the turn to reach starp, which one turn moves by 1.
    w->vel->setChecked(false);
    w->PlayerFilters->setChecked(true);
    tick();
    w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);
    EXPECT_EQ(w->starp, -1);
    w->PlayerFilters->setChecked(false);

    // Note step toward vcset.
    struct Case {
        std::vector<int> chord, target, down, up;
    };
    // In the first row, going down, the first 40 drops to 38 and 45 to 43, while the second 40
    // stays although 38 lies below it, so the two voices do not merge. Going up, the first 40
    // takes 43, and 45 has no target above it. In the other rows the targets 19, 10 and 125 are
    // not taken, and the notes keep their pitch.
    const Case cases[] = {
        {{40, 40, 45}, {38, 43}, {38, 40, 43}, {43, 40, 45}},
        {{21}, {19}, {21}, {21}},
        {{30, 120}, {10, 125}, {30, 120}, {30, 120}},
    };
    for (const Case &c : cases)
        for (bool up : {false, true}) {
            // Built anew for each direction, because notestep changes the records in place.
            std::vector<arprectype> notes;
            noteset target;
            for (int n : c.chord) {
                arprectype r;
                r.arpnotes = static_cast<int16_t>(n);
                notes.push_back(r);
            }
            for (int n : c.target)
                target.add(n);
            // The bounds are inclusive and count from 1, so 1 to size() covers the whole chord.
            TArpBase::notestep(notes, 1, int(notes.size()), up, target);
            std::vector<int> got;
            for (const arprectype &r : notes)
                got.push_back(r.arpnotes);
            EXPECT_EQ(got, up ? c.up : c.down) << c.chord[0] << (up ? " up" : " down");
        }
    // The wheel moves the chord toward vcset; with an empty vcset nothing moves.
    load(w, {40, 45});
    // Without this tick the turn would be ignored by the throttle, and the check for an empty
    // vcset would pass without testing anything.
    tick();
    w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);
    EXPECT_EQ(w->arprec[0].arpnotes, 40);
    w->vcset.add(38);
    w->vcset.add(43);
    tick();
    w->FormMouseWheelDown(w, TShiftState{}, 0, 0, handled);
    EXPECT_EQ(w->arprec[0].arpnotes, 38);
    EXPECT_EQ(w->arprec[1].arpnotes, 43);
    // curset has to follow the moved notes: the new pitches are in it and the one left behind is
    // gone.
    EXPECT_TRUE(w->curset.has(38) && w->curset.has(43) && !w->curset.has(40));
}

TEST_F(ArpTest, ExpandRangeRightClicksAndSetForAll)
{
    TArpBase *w = ArpF3;
    w->expandMouseUp(w, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(w->expand->Caption(), "Expand") << "unchecked: nothing";
    w->expand->setChecked(true);
    // The rows are in click order, because each right click moves on from the setting before it.
    // The sixth click comes back to "Expand" with the values of the creation state, 2.7 and 87.
    const struct {
        const char *cap;
        double exc;
        int high;
    } rows[] = {{"Expand2", 3.0, 100}, {"Expand3", 3.2, 87}, {"Expand4", 3.5, 100},
                {"Expand5", 3.8, 87}, {"Expand6", 4.0, 100}, {"Expand", 2.7, 87}};
    for (const auto &r : rows) {
        w->expandMouseUp(w, mbRight, TShiftState{}, 0, 0);
        EXPECT_EQ(w->expand->Caption(), r.cap);
        EXPECT_DOUBLE_EQ(w->exc, r.exc);
        EXPECT_EQ(w->highnset, r.high);
    }
    // Middle click: all six take Arp2's state; right click on "KB Pnt" likewise.
    w->expandMouseUp(w, mbMiddle, TShiftState{}, 0, 0);
    w->KBPnt->setChecked(true);
    w->KBPntMouseUp(w, mbRight, TShiftState{}, 0, 0);
    ArpForm->PlayerFilters->setChecked(true);
    ArpForm->PlayerFiltersMouseUp(ArpForm, mbLeft, TShiftState{}, 0, 0);  // left: only its own
    // Windows 4 to 6 are the Alt. ones, so this shows the setting crossing to the other family as
    // well. PlayerFilters must have stayed with window 1, as its click was a left one.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_TRUE(arpwindow(i)->expand->Checked()) << i;
        EXPECT_TRUE(arpwindow(i)->KBPnt->Checked()) << i;
        EXPECT_EQ(arpwindow(i)->PlayerFilters->Checked(), i == 1) << i;
    }
    // "Apply Player Rhythm": middle sets all six and runs each one's click handling.
    ArpF2->applypr->setChecked(true);
    ArpF2->applyprMouseUp(ArpF2, mbMiddle, TShiftState{}, 0, 0);
    // Reads as an implication: wherever aprupdn shows, applypr must be checked. A window with
    // aprupdn hidden satisfies it either way.
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(arpwindow(i)->aprupdn->Visible() == false || arpwindow(i)->applypr->Checked());
    EXPECT_TRUE(ArpForm->applypr->Checked());
    // One entry is put in first, so that the right click has something to empty.
    pg->tmonlyset.set(3);
    ArpForm->applyprMouseUp(ArpForm, mbRight, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->k1all);
    EXPECT_TRUE(pg->tmonlyset.none());
    // k1all belongs to mp and not to the window, so it is lowered again before the test ends.
    mp->k1all = false;
}

TEST_F(ArpTest, TrigPlyrFlagsAndCountBelowZero)
{
    ArpForm->trigplyr->setChecked(true);
    ArpF2->trigplyr->setChecked(true);
    EXPECT_TRUE(mp->arptrigplyr);
    EXPECT_TRUE(mp->arptrigplyr2) << "Arp3's flag";
    // atplyr sums up the two flags above: it stays up while either box is checked and falls with
    // the last one.
    EXPECT_TRUE(mp->atplyr);
    ArpForm->trigplyr->setChecked(false);
    EXPECT_TRUE(mp->atplyr) << "Arp3 still triggers";
    ArpF2->trigplyr->setChecked(false);
    EXPECT_FALSE(mp->atplyr);
    mem->clearSent();
    // A value below 0 is held at 0, and entering it is also what sends the resets counted below.
    ArpForm->trigplyrspin->setValue(-3);
    EXPECT_EQ(ArpForm->trigplyrspin->Value(), 0);
    const auto msgs = sent();
    ASSERT_EQ(msgs.size(), 32u + 1515u) << "the port's reset, then the keyboard's all notes off, once";
    // Controller 64 with value 0 on channel 1, the sustain pedal released. Index 32 is the first
    // message after the port's block, so the two checks fix the order of the resets.
    EXPECT_EQ(msgs[0], (Bytes{0xB0, 64, 0}));
    EXPECT_EQ(msgs[32], off(1, 20));
}

TEST_F(ArpTest, Arp1KeysCheckStoreRealTimeAndHAsksForHelp)
{
    char k = 'b';
    // The control passed as sender is a button, not "KB Pnt": the key works from there too.
    ArpForm->KBPntKeyPress(ArpForm->muteButt, k);
    EXPECT_TRUE(mp->LinearStore->Checked());
    // Unchecked again, so that the next key can be seen to leave it alone.
    mp->LinearStore->setChecked(false);
    k = 'h';
    ArpForm->KBPntKeyPress(ArpForm->muteButt, k);
    EXPECT_FALSE(mp->LinearStore->Checked());
    k = '1';
    ArpF3->KBPntKeyPress(ArpF3->KBPnt, k);
    EXPECT_FALSE(mp->LinearStore->Checked()) << "Arp2 has no keys";
}

TEST_F(ArpTest, ClosingArp1StopsEverythingClosingArp2OnlyItself)
{
    // All six windows and the sync window are shown first; otherwise the checks that Arp1's
    // closing hides them would prove nothing.
    for (int i = 1; i <= 6; ++i)
        arpwindow(i)->Show();
    syncarps->Show();
    load(ArpForm, {60, 64});
    load(ArpF3, {62});
    ArpForm->trigplyr->setChecked(true);
    ArpF2->trigplyr->setChecked(true);
    // Raised by hand, since no Alt. window is loaded here. alttog and ArpOn are likewise moved off
    // their resting values so that their reset is visible.
    arp1altrun = arp2altrun = arp3altrun = true;
    ArpForm->alttog->setValue(3);
    ArpForm->ArpOn->setChecked(true);

    ArpF3->notes.mark(62, 2);  // Arp3 sounds its note
    mem->clearSent();
    ArpF3->Close();
    EXPECT_FALSE(arp2run);
    EXPECT_TRUE(arp1run);
    EXPECT_TRUE(mp->arptrigplyr);
    EXPECT_TRUE(mp->arptrigplyr2);
    EXPECT_TRUE(ArpF2->Showing());
    auto msgs = sent();
    // One note-off for the marked 62 plus the full reset. The marked note is what tells the
    // window's own release from the general one.
    ASSERT_EQ(msgs.size(), 1u + 1515u);
    EXPECT_EQ(msgs[0], off(2, 62)) << "its own notes first, then the all-notes-off";

    // Marked without running the clock, so the two notes count as sounding and the close has
    // something to release.
    for (int n : {60, 64})
        ArpForm->notes.mark(n, 1);  // Arp1 sounds its notes
    mem->clearSent();
    ArpForm->Close();
    for (bool f : {arp1run, arp2run, arp3run, arp1altrun, arp2altrun, arp3altrun})
        EXPECT_FALSE(f);
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(arpwindow(i)->Showing()) << i;
    EXPECT_FALSE(syncarps->Showing());
    EXPECT_EQ(ArpForm->alttog->Value(), 0);
    EXPECT_FALSE(ArpForm->ArpOn->Checked());
    EXPECT_FALSE(mp->arptrigplyr);
    EXPECT_FALSE(mp->atplyr);
    msgs = sent();
    // Only a lower bound, because the next two lines need just the first two messages: the
    // window's own notes come before whatever follows.
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], off(1, 60));
    EXPECT_EQ(msgs[1], off(1, 64));

    // While switching runs: no offmidi, but every run flag still cleared and notes reset.
    ArpForm->Show();
    load(ArpForm, {60});
    // Set directly, without a switching box, so that only the close handling sees a switching
    // mode.
    mp->swarpflag = true;
    mem->clearSent();
    ArpForm->Close();
    EXPECT_TRUE(ArpForm->mutedown);
    EXPECT_FALSE(arp1run);
    msgs = sent();
    // Arp1 and the five windows it closes each reset the notes in their own close handling.
    ASSERT_EQ(msgs.size(), 6u * 1515u);
    // The stream opens with the reset itself. No note was marked this time, so no separate
    // note-off for 60 precedes it.
    EXPECT_EQ(msgs[0], off(1, 20));
}

TEST_F(ArpTest, VcStepsTheChordTowardVcsetAndMarksThePlayedVoices)
{
    TArpBase *w = ArpF3;
    load(w, {40, 40, 45});
    // The handler takes this by reference, as it does when the control calls it; the test does not
    // look at it afterwards.
    bool allow = true;
    // Empty vcset: nothing moves, the set and the marks are still rebuilt.
    w->arp1voicemrkd[2][2] = true;
    w->VcUpDownChangingEx(w->VcUpDown, allow, 0, updDown);
    EXPECT_EQ(w->arprec[0].arpnotes, 40);
    // The mark planted above belongs to no note of the chord, so its disappearance proves the
    // marks were rebuilt even though nothing moved.
    EXPECT_FALSE(w->arp1voicemrkd[2][2]);
    for (int n : {38, 43})
        w->vcset.add(n);
    // The option sits on the main form and not on the window under test, so its state is kept here
    // and put back at the end.
    const bool kbPlayed = Form1->Keyboard1->Checked();
    Form1->Keyboard1->setChecked(true);
    w->VcUpDownChangingEx(w->VcUpDown, allow, 0, updDown);
    std::vector<int> got;
    for (const arprectype &r : w->arprec)
        got.push_back(r.arpnotes);
    // The second 40 keeps its pitch, since the first one already took 38; the wheel's note step
    // gives the same result.
    EXPECT_EQ(got, (std::vector<int>{38, 40, 43}));
    EXPECT_TRUE(w->curset.has(38) && w->curset.has(40) && w->curset.has(43));
    // "Keyboard Voicings Played": a chord on the drawn keys is marked at its own keys.
    load(w, {55, 60});
    // Emptied so that 55 and 60 stay put and the marks can be checked at their own keys.
    w->vcset.clear();
    w->VcUpDownChangingEx(w->VcUpDown, allow, 0, updUp);
    // The first index is the note class, the second a column of keys. 55 and 60 share column 5,
    // although dividing by 12 gives 4 and 5, so the column is not the plain quotient.
    EXPECT_TRUE(w->arp1voicemrkd[noteClass(55)][5]);
    EXPECT_TRUE(w->arp1voicemrkd[noteClass(60)][5]);
    EXPECT_FALSE(w->arp1voicemrkd[noteClass(60)][4]);
    // Arp1 does nothing while stored chords play; Arp2 keeps its notes but rebuilds its set.
    w->playstoresbool = true;
    // 57 lies just above 55 and would be a target for the upward step, so an unmoved 55 shows that
    // the raised flag blocks it.
    w->vcset.add(57);
    w->VcUpDownChangingEx(w->VcUpDown, allow, 0, updUp);
    EXPECT_EQ(w->arprec[0].arpnotes, 55);
    w->playstoresbool = false;
    ArpForm->playstoresbool = true;
    load(ArpForm, {55});
    ArpForm->vcset.add(57);
    // Raised again after the load, so that it is certainly up when the handler runs.
    ArpForm->playstoresbool = true;
    // Emptied by hand: if the handler rebuilt the set, 55 would reappear in it. Staying empty
    // shows that Arp1 skips the rebuild too, unlike Arp2.
    ArpForm->curset.clear();
    ArpForm->VcUpDownChangingEx(ArpForm->VcUpDown, allow, 0, updUp);
    EXPECT_TRUE(ArpForm->curset.empty());
    ArpForm->playstoresbool = false;
    Form1->Keyboard1->setChecked(kbPlayed);
}

TEST_F(ArpTest, ShiftWheelScalesOncePerCountAndRereadsTheLabelLooks)
{
    TArpBase *w = ArpF2;
    w->Show();
    const int width = w->Width();
    bool handled = false;
    TShiftState shift(ssShift);
    w->FormMouseWheelUp(w, shift, 0, 0, handled);
    EXPECT_EQ(w->Width(), width) << "the counter has not moved since start-up";
    // A new count lets one scaling through; the turn before it was ignored because the counter
    // still stood at its starting value.
    ++mp->arpseqtim;
    w->FormMouseWheelUp(w, shift, 0, 0, handled);
    const int grown = w->Width();
    // The tolerance of 2 pixels leaves room for rounding.
    EXPECT_NEAR(grown, width * 105 / 100, 2);
    w->FormMouseWheelUp(w, shift, 0, 0, handled);
    EXPECT_EQ(w->Width(), grown) << "one scaling per count";
    // The stored label looks must be read again after scaling, or a later redraw would use sizes
    // from before it.
    EXPECT_EQ(w->sorttemps[12].size, w->sortlabs[12]->Font().Size());
    ++mp->arpseqtim;
    w->FormMouseWheelDown(w, shift, 0, 0, handled);
    // The 95 % applies to the grown width, so up and down do not cancel out: a width of 400 would
    // go to 420 and then to 399.
    EXPECT_NEAR(w->Width(), grown * 95 / 100, 2);
    // A pointer over a spin: the wheel does nothing here.
    w->spinused = true;
    ++mp->arpseqtim;
    w->FormMouseWheelUp(w, shift, 0, 0, handled);
    // The handler leaves before it records the count, so the ignored turn does not use it up.
    EXPECT_NE(mp->lastarpseqtim, mp->arpseqtim);
    w->spinused = false;
}

TEST_F(ArpTest, WindowButtonsShowTheOtherArpeggiators)
{
    // Minimized first, so that the button must restore the window and not merely show it.
    ArpF2->setWindowState(wsMinimized);
    ArpF3->Button3->Click();
    EXPECT_TRUE(ArpF2->Showing());
    EXPECT_EQ(ArpF2->WindowState(), wsNormal);
    // The same button name leads to different places: Button1 opens Arp1 from Arp3's window but
    // the sync window from Arp2's.
    ArpF2->Button1->Click();
    EXPECT_TRUE(ArpForm->Showing());
    ArpF2->Button2->Click();
    EXPECT_TRUE(ArpF3->Showing());
    ArpF3->Button1->Click();
    EXPECT_TRUE(syncarps->Showing());
    EXPECT_EQ(ArpF3->Button1->Caption(), "Sync/Chan...");
    EXPECT_EQ(ArpForm->arp2go->Caption(), "Arp2");
    ArpForm->kb->Click();
    EXPECT_TRUE(pg->Showing());
    pg->Hide();
}

// The hints the windows carry on their option controls: some in "Arp1 " only, some in the three
// main windows, some in the Alt. windows.
TEST_F(ArpTest, OptionHintsByWindow)
{
    // The rows keep only pointers into these strings, so the strings must outlive the table.
    const std::string cycles = "Number of cycles played before next arp";
    const std::string kblp = "Right-click to apply the 'Kb Lp' pattern rhythm.";
    // The leading space and the two closing full stops belong to the expected text; the comparison
    // is exact.
    const std::string list = " Right/middle click sets for all Arps. Loads list chords on click and move to other "
                             "chords - box check not needed for left/right move on a chord. Disables changes for "
                             "other Arps with box not checked. Not used for scales..";
    const std::string kbpnt = "Load Arp with notes pointed to on the Keyboard. Right/middle click sets for all Arps.";
    struct Row {
        int window;  // 1..6 as arpwindow
        // An empty string is an expectation too: the window must carry no hint on that control.
        const char *cycnum, *applypr, *listclk, *kbpnt;
    };
    const Row rows[] = {
        {1, cycles.c_str(), "", list.c_str(), kbpnt.c_str()},
        {2, "", "", list.c_str(), ""},
        {3, "", "", list.c_str(), ""},
        {4, cycles.c_str(), kblp.c_str(), "", ""},
        {5, cycles.c_str(), kblp.c_str(), "", ""},
        {6, cycles.c_str(), kblp.c_str(), "", ""},
    };
    for (const Row &r : rows) {
        const TArpBase *w = arpwindow(r.window);
        EXPECT_EQ(w->cycnum->Hint(), r.cycnum) << w->Caption();
        EXPECT_EQ(w->applypr->Hint(), r.applypr) << w->Caption();
        EXPECT_EQ(w->listclk->Hint(), r.listclk) << w->Caption();
        EXPECT_EQ(w->KBPnt->Hint(), r.kbpnt) << w->Caption();
    }
}
