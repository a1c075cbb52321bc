// One step of an arpeggiator: the exact MIDI bytes of a loaded chord stepped on, the note-off
// sweep, "<-->", rests, legato release, MIDI-in channels, "Trig Plyr" and the recording rows.
#include "ArpFixture.h"

using Msgs = std::vector<Bytes>;

TEST_F(ArpTest, ChordSteppedOnWithBounceAndSweepEveryNoteLength)
{
    TArpBase *w = ArpForm;
    load(w, {67, 60, 64});  // "1 2 3", "<-->" checked, note length 2, channel 1, velocity 60
    struct Step {
        Msgs msgs;
    };
    const Step expect[] = {
        {{on(1, 60)}},                          // the loaded first position, not advanced
        {{off(1, 60), on(1, 64)}},              // step 2: the sweep, then position 2
        {{on(1, 67)}},                          // position 3
        {{off(1, 64), off(1, 67), on(1, 64)}},  // bounce: back to position 2
        {{on(1, 60)}},                          // position 1 by restart
        {{off(1, 64), off(1, 60), on(1, 64)}},  // forward again
    };
    int n = 0;
    for (const Step &s : expect) {
        EXPECT_EQ(steps(w, 1), s.msgs) << "step " << ++n;
    }
    EXPECT_EQ(w->cktag, 123);
    EXPECT_EQ(w->arp1tim, 6);
    EXPECT_TRUE(w->arp1oned);
}

TEST_F(ArpTest, WithoutBounceThePatternRestartsAndTheCycleCounts)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->ArpUpClick(w->ArpUp);
    EXPECT_EQ(w->beatcnt, 3);
    load(w, {60, 64, 67});
    w->nlSpin1->setValue(1);
    const Msgs got = steps(w, 4);
    EXPECT_EQ(got, (Msgs{on(1, 60), off(1, 60), on(1, 64), off(1, 64), on(1, 67), off(1, 67), on(1, 60)}));
    EXPECT_EQ(w->timnum, 1) << "the fourth step starts the second cycle";
}

TEST_F(ArpTest, RestStepSweepsButDoesNotAdvance)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->rests[2]->setChecked(true);
    EXPECT_EQ(steps(w, 1), (Msgs{on(1, 60)}));
    EXPECT_EQ(steps(w, 1), (Msgs{off(1, 60)})) << "rest: the sweep runs, nothing sounds";
    EXPECT_EQ(w->timnum, 1);
    EXPECT_EQ(w->timnum3, 2);
    EXPECT_EQ(steps(w, 1), (Msgs{on(1, 64)})) << "the pattern goes on where it stood";
    // The MIDI-in rest: the player loops MIDI in onto the arpeggiators and this is its channel.
    mp->lpmidiinarps = true;
    mp->midiinchans = chanset32{1} << 1;
    EXPECT_EQ(steps(w, 1), (Msgs{off(1, 64)}));
    EXPECT_EQ(w->begg, 2);
}

TEST_F(ArpTest, NoteLengthZeroReleasesANoteJustBeforeItSoundsAgain)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->ArpUpClick(w->ArpUp);
    load(w, {60, 64, 67});
    // The spin keeps its designed range 1..20; the step's legato mode needs its range opened to 0.
    w->nlSpin1->setMinValue(0);
    w->nlSpin1->setValue(0);
    // A note that does not sound yet is struck with no release before it.
    EXPECT_EQ(steps(w, 4), (Msgs{on(1, 60), on(1, 64), on(1, 67), off(1, 60), on(1, 60)}));
    // No sweep runs; the sounding list holds the notes still sounding, each released note
    // leaving it.
    EXPECT_EQ((std::vector<int>{w->arp1ofs[1], w->arp1ofs[2], w->arp1ofs[3], w->arp1ofs[4]}),
              (std::vector<int>{1064, 1067, 1060, 0}));
    EXPECT_FALSE(w->arp1oned);
}

TEST_F(ArpTest, MidiInChannelTakesASlotButSoundsNothing)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    mp->midiinchans = chanset32{1} << 1;
    EXPECT_TRUE(steps(w, 1).empty());
    EXPECT_EQ(w->arp1ofs[1], 1060);
    // The window struck nothing on the channel, so its sweep ends nothing there.
    EXPECT_EQ(steps(w, 1), Msgs{});
    EXPECT_EQ(steps(w, 1), Msgs{});
    // With it, the sweep clears the slots silently: the test reads the window's channel.
    mp->miplyr->setChecked(true);
    EXPECT_EQ(steps(w, 1), Msgs{});
    EXPECT_EQ(w->arp1ofs[1], 1064) << "slot refilled by this step's note";
    EXPECT_EQ(w->arp1ofs[2], 0);
}

TEST_F(ArpTest, ChannelRulesOverrideAndDistribRotation)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->chanalt = true;
    w->Chanspinalt->setValue(7);
    EXPECT_EQ(steps(w, 1), (Msgs{on(7, 60)}));
    pg->Distarp1->setChecked(true);  // its click sets chanalt in all six; clear it again
    w->chanalt = false;
    for (int i = 1; i <= 5; ++i)
        pg->distar3[i] = static_cast<uint8_t>(10 + i);
    // The rotation goes back to 1 when it passes the note count (3).
    EXPECT_EQ(steps(w, 4), (Msgs{off(7, 60), on(11, 64), on(12, 67), off(11, 64), off(12, 67),
                                 on(13, 64), on(11, 60)}));
}

TEST_F(ArpTest, TrigPlyrCallsPlaystoredPerNoteAlsoWhileMuted)
{
    // Each Main loop step moves its play position by one (step divisor 1, dice step 1, a loop
    // long enough not to wrap), so the position counts the steps "Trig Plyr" ran.
    mp->mainsfv = 1;
    mainloop = 1000;
    TArpBase *w = ArpForm;
    w->trigplyr->setChecked(true);
    w->pattern(1)->setChecked(true);  // all notes at one position
    load(w, {60, 64});
    struct Case {
        int count;
        bool muted;
        bool rest;
        uint32_t calls;
    };
    const Case cases[] = {{3, false, false, 6}, {0, false, false, 0}, {3, true, false, 6}, {3, false, true, 0}};
    for (const Case &c : cases) {
        mp->mtimercnt = 0;
        w->trigplyrspin->setValue(c.count);
        w->shutoff = c.muted;
        w->rests[w->timnum3 + 1 <= 30 ? w->timnum3 + 1 : 1]->setChecked(c.rest);
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(mp->mtimercnt, c.calls) << c.count << c.muted << c.rest;
        w->rests[w->timnum3 >= 1 && w->timnum3 <= 30 ? w->timnum3 : 1]->setChecked(false);
    }
    // A muted record triggers nothing.
    mp->mtimercnt = 0;
    w->shutoff = false;
    for (arprectype &r : w->arprec)
        r.mute = true;
    w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(mp->mtimercnt, 0u);
    // Repeat Count on: no trigger from the step.
    for (arprectype &r : w->arprec)
        r.mute = false;
    mp->repeatbool = true;
    w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(mp->mtimercnt, 0u);
}

TEST_F(ArpTest, PlayerTimeGateAndTriggerGate)
{
    TArpBase *w = ArpForm;
    load(w, {60});
    w->PlayerFilters->setChecked(true);
    // Swing gate closed: the call changes nothing at all.
    EXPECT_TRUE(steps(w, 1).empty());
    EXPECT_EQ(w->arp1tim, 0);
    mp->jazzarp = true;
    // Trigger gate: every third count from phase 1; count 0 and 2 pass nothing.
    mp->trigslowplr = 3;
    mp->trigslowrem = 1;
    struct Case {
        int count;
        bool sounds;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{4, true}}) {
        mp->arpseqtim = c.count;
        w->arp1ofs.fill(0);
        EXPECT_EQ(!steps(w, 1).empty(), c.sounds) << c.count;
    }
    // A divisor of 0 (no Syncop and the "=" alternation at 0) counts as 1: remainder 0.
    mp->trigslowplr = 0;
    mp->srpt2plr = true;
    mp->mtslowadd = 0;
    mp->trigslowrem = 0;
    w->arp1ofs.fill(0);
    EXPECT_FALSE(steps(w, 1).empty());
}

TEST_F(ArpTest, ApplyPlayerRhythmWithAMainLoopOfZero)
{
    TArpBase *w = ArpForm;
    load(w, {60});
    w->applypr->setChecked(true);
    pg->tmonlyset.set(0);
    mainloop = 0;
    mp->mainsftim = 7;
    EXPECT_EQ(steps(w, 1), (Msgs{on(1, 60)})) << "period 0 counts as 1: remainder 0";
    pg->tmonlyset.reset();
    pg->tmonlyset.set(5);
    w->aprupdn->setPosition(27);  // period 30 - 27 = 3, 7 mod 3 = 1: silent
    EXPECT_TRUE(steps(w, 1).empty() || steps(w, 0).empty());
    EXPECT_FALSE(w->grdo);
}

TEST_F(ArpTest, RecordingRowsAndTakeFlags)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    miditextform->StartresetClick(nullptr);
    ASSERT_TRUE(miditextform->recording());
    recpointer first = miditextform->mr1c;
    miditextform->timercnt = 33;
    w->vcity = 90;
    steps(w, 2);  // note-on 60; sweep of 60, note-on 64
    EXPECT_TRUE(mp->arp1played);
    struct Row {
        int vol, note, oct, num, chan;
        bool on;
    };
    const Row expect[] = {{90, noteClass(60), 1, 60, 1, true},
                          {0, 1, 1, 60, 1, false},
                          {90, noteClass(64), 1, 64, 1, true}};
    recpointer p = first;
    for (const Row &r : expect) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->vol, r.vol);
        EXPECT_EQ(p->midinote, r.note);
        EXPECT_EQ(p->midioct, r.oct);
        EXPECT_EQ(p->midinum, r.num);
        EXPECT_EQ(p->midichan, r.chan);
        EXPECT_EQ(p->midion, r.on);
        EXPECT_FALSE(p->match);
        EXPECT_EQ(p->bend, 0);
        EXPECT_EQ(p->miditime, 0u) << "the take starts at its first note";
        p = p->link;
    }
    EXPECT_EQ(p, miditextform->mr1c);
    EXPECT_TRUE(w->arprec[1].onn);
    // A later take with the second loop overriding.
    mp->secondloopovrd = true;
    steps(w, 1);
    EXPECT_TRUE(mp->seclpovrd);
    miditextform->FormClose(nullptr);
}

TEST_F(ArpTest, StoreRealTimeCountsPassesAndEndsTheTake)
{
    // The take ends through "Stop SRT": the recording is consumed, the window stops counting, and
    // "Store Real Time" is unchecked unless an arpeggiator's "Trig Plyr" link keeps it.
    for (bool trigLink : {false, true}) {
        SCOPED_TRACE(trigLink ? "with a Trig Plyr link" : "without a Trig Plyr link");
        TArpBase *w = ArpForm;
        w->cycleback->setChecked(false);
        w->ArpUpClick(w->ArpUp);
        load(w, {60, 64, 67});
        miditextform->StartresetClick(nullptr);
        mp->secondloop = 0;
        mp->arptrigplyr2 = trigLink;
        w->stpstoring = true;
        w->gooo2 = false;
        mp->samSpin->setValue(2);
        mp->LinearStore->setChecked(true);
        steps(w, 3);
        EXPECT_EQ(mp->secondloop, 1);
        EXPECT_TRUE(w->gooo2) << "a cycle start under a synchronised take";
        steps(w, 3);
        EXPECT_EQ(mp->secondloop, 2);
        EXPECT_TRUE(mp->LinearStore->Checked());
        EXPECT_TRUE(w->stpstoring);
        auto rows = [] {
            int k = 0;
            for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
                ++k;
            return k;
        };
        const int taken = rows();
        ASSERT_GE(taken, 6) << "the take recorded the arpeggio";
        steps(w, 1);  // the next cycle start
        EXPECT_EQ(mp->secondloop, 3);
        EXPECT_FALSE(w->stpstoring) << "the take ended after samSpin passes";
        EXPECT_LT(rows(), taken) << "the recording was consumed";
        EXPECT_EQ(mp->LinearStore->Checked(), trigLink);
        mp->arptrigplyr2 = false;
        miditextform->FormClose(nullptr);
    }
}

TEST_F(ArpTest, SixtyFirstPendingNoteGetsNoSlot)
{
    TArpBase *w = ArpForm;
    w->pattern(1)->setChecked(true);
    load(w, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79});
    w->nlSpin1->setValue(20);
    w->grdo = true;
    mem->clearSent();
    for (int i = 0; i < 6; ++i)
        w->ArpTimer1Timer(nullptr);  // 72 notes, no sweep before step 20
    for (int s = 1; s <= 60; ++s)
        EXPECT_NE(w->arp1ofs[s], 0) << s;
    int ons = 0, offs = 0;
    for (const Bytes &b : sent())
        ++((b[0] & 0xF0) == 0x90 ? ons : offs);
    EXPECT_EQ(ons, 72) << "every note sounds";
    EXPECT_EQ(offs, 60) << "a note struck again while it sounds ends first";
}

TEST_F(ArpTest, MuteShutsTheWindowAtACycleStartButNotRightAfterALoad)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->ArpUpClick(w->ArpUp);
    load(w, {60, 64, 67});
    w->Cycleonce->setChecked(true);
    EXPECT_EQ(steps(w, 1), (Msgs{on(1, 60)})) << "the first step after a load";
    EXPECT_EQ(steps(w, 2), (Msgs{off(1, 60), on(1, 64), on(1, 67)}));
    EXPECT_EQ(steps(w, 1), (Msgs{off(1, 64), off(1, 67)})) << "cycle start: the sweep, then silence";
    EXPECT_TRUE(w->shutoff);
    EXPECT_TRUE(steps(w, 2).empty()) << "no note-on and no sweep while silenced";
}

// The cycle start that silences a window releases the note the last step struck: it does not
// sound through the silent cycle, and is not struck again after it with no note-off between.
TEST_F(ArpTest, MuteReleasesWhatSoundsWhenTheSilenceBegins)
{
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), arpwindow(4)}) {
        resetArps();
        w->cycleback->setChecked(false);
        w->ArpUpClick(w->ArpUp);
        load(w, {60, 64, 67});
        w->nlSpin1->setValue(3);
        w->Cycleonce->setChecked(true);
        const int c = w->arpgchn;
        EXPECT_EQ(steps(w, 1), (Msgs{on(c, 60)})) << w->Caption();
        EXPECT_EQ(steps(w, 2), (Msgs{on(c, 64), off(c, 60), off(c, 64), on(c, 67)})) << w->Caption();
        EXPECT_EQ(steps(w, 1), (Msgs{off(c, 67)})) << w->Caption() << ": the silent cycle starts";
        EXPECT_TRUE(w->shutoff);
        EXPECT_TRUE(steps(w, 2).empty()) << w->Caption();
        w->Cycleonce->setChecked(false);
        EXPECT_EQ(steps(w, 2), (Msgs{on(c, 60), on(c, 64)})) << w->Caption() << ": sounding again";
    }
}

TEST_F(ArpTest, AStepIsNotEnteredAgainFromInside)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->z1->setChecked(true);
    w->cycleback->setChecked(false);
    int inner = 0;
    // "Z" sets "<-->" from inside the step; its handler here tries to step the window again.
    const TNotifyEvent own = w->cycleback->OnClick;
    w->cycleback->OnClick = [w, &inner](TObject *) {
        ++inner;
        w->ArpTimer1Timer(nullptr);
    };
    w->ArpTimer1Timer(nullptr);  // at position 1: "Z" checks "<-->"
    w->cycleback->OnClick = own;
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(w->arp1tim, 1) << "one step only";
}

TEST_F(ArpTest, SweepMidiInTestReadsTheWindowsChannelAndCounterWraps)
{
    TArpBase *w = ArpForm;
    load(w, {60});
    w->chanalt = true;
    w->Chanspinalt->setValue(7);
    EXPECT_EQ(steps(w, 1), (std::vector<Bytes>{on(7, 60)}));
    // The window's channel is now 7; the slot holds channel 7. With channel 7 not a MIDI-in
    // channel but channel 1 one, the sweep still sends (it tests the window's channel).
    mp->miplyr->setChecked(true);
    mp->midiinchans = chanset32{1} << 1;
    w->chanalt = false;
    w->arpgchn = 7;
    w->arp1ofs.fill(0);
    w->arp1ofs[1] = 1060;  // a note pending on channel 1
    w->notes.mark(60, 1);
    mem->clearSent();
    w->ArpTimer1Timer(nullptr);  // arp1tim 2: sweep
    EXPECT_EQ(sent().front(), off(1, 60));
    // 40001 becomes 1.
    w->arp1tim = 40000;
    w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(w->arp1tim, 1);
}
