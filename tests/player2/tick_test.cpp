// Player 2's tick: the hand-over of Player 1's clock, its counters and wraps, repeat-pause,
// the song position, the take limit and the arpeggiator order.
#include "P2Fixture.h"

namespace {

class P2Tick : public P2Test {
protected:
    void playing()
    {
        fill(1, {{0, 60, true}, {1, 60, false}}, 8);
        play(1);
        mem->clearSent();
    }
};

TEST_F(P2Tick, ATimerEventRunsOnePlayer2TickAndMovesNoPlayer1Counter)
{
    playing();
    mp->mainsftim = 5;
    mp->arpseqtim = 7;
    mp->mtimercnt = 3;
    const int32_t a0 = zp->arpseqtim, m0 = zp->mainsftim;
    const uint32_t s0 = zp->stepsrun;
    mp->Timer1->fire();
    EXPECT_EQ(zp->arpseqtim, a0 + 1);
    EXPECT_EQ(zp->mainsftim, m0 + 1);
    EXPECT_EQ(zp->stepsrun, s0 + 1);
    EXPECT_EQ(mp->mainsftim, 5);
    EXPECT_EQ(mp->arpseqtim, 7);
    EXPECT_EQ(mp->mtimercnt, 3);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
}

TEST_F(P2Tick, UnderMidiClockOneTickPerClockMessage)
{
    playing();
    Form1->MidiInItemClick(0);
    Form1->DefainClick(nullptr);
    ASSERT_TRUE(Form1->Defain->Checked());
    ASSERT_TRUE(mp->dotimer);  // set by the play button's mouse-up
    const int32_t m0 = zp->mainsftim;
    const uint32_t s0 = zp->stepsrun, p1 = mp->tickcount;
    for (int i = 0; i < 3; ++i)
        mem->injectInput({0xF8});
    processEvents();
    EXPECT_EQ(zp->mainsftim, m0 + 3);
    EXPECT_EQ(zp->stepsrun, s0 + 3);
    EXPECT_EQ(mp->tickcount, p1);  // Player 1's own tick never ran
    // The timer firing meanwhile does not add a tick of its own.
    mp->Timer1->fire();
    EXPECT_EQ(zp->mainsftim, m0 + 3);
    Form1->DefainClick(nullptr);
}

TEST_F(P2Tick, MidiInPlyrHoldsTheLoopStill)
{
    playing();
    mp->miplyr->setChecked(true);
    mem->clearSent();
    const int32_t pos = zp->mtimercnt;
    tick(6);
    EXPECT_EQ(zp->mtimercnt, pos);
    EXPECT_EQ(zp->stepsrun, 0u);
    EXPECT_TRUE(sent().empty());
    mp->miplyr->setChecked(false);
}

TEST_F(P2Tick, ArpseqtimWrapsAbove40000)
{
    playing();
    zp->arpseqtim = 39999;
    std::vector<int32_t> got;
    for (int i = 0; i < 3; ++i) {
        tick();
        got.push_back(zp->arpseqtim);
    }
    EXPECT_EQ(got, (std::vector<int32_t>{40000, 1, 2}));
}

TEST_F(P2Tick, MainDivisorBelowOneStepsEveryTick)
{
    playing();
    mp->mainsfv = 0;
    std::vector<int32_t> pos;
    for (int i = 0; i < 3; ++i) {
        tick();
        pos.push_back(zp->mtimercnt);
    }
    EXPECT_EQ(pos, (std::vector<int32_t>{1, 2, 3}));
    mp->mainsfv = 2;
}

TEST_F(P2Tick, RepeatPauseRestartsAtZero)
{
    fill(1, {{0, 60, true}, {1, 60, false}, {5, 64, true}}, 8);
    play(1);
    storeplay = false;
    playpause = true;
    zp->repeatbool = true;
    zp->arpseqtim = 9;
    zp->lastsftim = 7;
    zp->mtimercnt = 6;
    mem->clearSent();
    tick();
    // Note-offs for the nodes at -1..1 (the pause ended 60 already: nothing to send), then one
    // step at position 0.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
    mem->clearSent();
    tick(9);
    EXPECT_TRUE(sent().empty());
    tick();  // arpseqtim 20: the note-offs again (60 ends once), the note-on not (the position is the last one)
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)}));
}

TEST_F(P2Tick, SongPositionSteps)
{
    playing();
    struct Case {
        int32_t bar, beat, tick;
        int32_t mainsftim;  // before the tick
        int32_t wbar, wbeat, wtick;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 1, 1, 24},      // a step tick: +24
        {1, 1, 0, 2, 1, 1, 0},       // not a step tick
        {1, 1, 168, 1, 1, 2, 0},     // 192 reached: next beat
        {2, 4, 168, 1, 3, 1, 0},     // beat 5 is beat 1 of the next bar
    };
    for (const Case &c : cases) {
        posbar = c.bar;
        posbeat = c.beat;
        postick = c.tick;
        zp->mainsftim = c.mainsftim;
        tick();
        EXPECT_EQ((std::array<int32_t, 3>{posbar, posbeat, postick}), (std::array<int32_t, 3>{c.wbar, c.wbeat, c.wtick}))
            << c.bar << "." << c.beat << "." << c.tick;
    }
}

TEST_F(P2Tick, TakeEndsAt6000Counts)
{
    // A take into slot 3 started while Player 1 held the clock, then Player 2 takes it over.
    zp->LinearStore->setChecked(true);
    store(3);
    ASSERT_TRUE(zp->realing);
    miditextform->timercnt = 10;
    recordrow(90, 5, 3, 60, true, 1);
    miditextform->timercnt = 5998;
    p2active = true;
    zp->mainsftim = 1;
    tick();  // 5999
    tick();  // not a step tick
    EXPECT_TRUE(zp->realing);
    tick();  // 6000: the take ends
    EXPECT_FALSE(zp->realing);
    EXPECT_TRUE(zp->slotrecs[3].saved);
    // The note still held when the take ends is released at its end.
    EXPECT_EQ(nodes(zp->slotrecs[3].st), (std::vector<Node>{{10, 60, true, 1}, {6000, 60, false, 1}}));
}

TEST_F(P2Tick, ArpeggiatorSweepsAndStepsInTheirOrder)
{
    // Each window sounds the first note of its chord; Player 2 holds the clock, no loop plays.
    arpwin::load(ArpForm, {60, 64, 67});  // "Arp1 ", channel 1
    arpwin::load(ArpF3, {62, 65, 69});    // "Arp2 ", channel 2
    arpwin::load(ArpF2, {55, 59, 62});    // "Arp3", channel 3
    const int nl[] = {3, 4, 5};           // no window's own sweep falls on its second step
    int k = 0;
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpF2)}) {
        w->nlSpin1->setValue(nl[k++]);
        w->arptempoval = 4;
        w->ArpTimer1Timer(nullptr);
        ASSERT_TRUE(w->arp1oned);
    }
    ASSERT_TRUE(arp1run && arp2run && arp3run);
    mp->Timer1->setEnabled(false);
    p2active = true;
    zp->arpseqtim = 0;                    // 0 is a multiple of every sweep period
    zp->f1md = zp->f2md = zp->f3mod = 1;  // 1 mod 4 = 1: all three step
    mem->clearSent();
    tick();
    // Sweeps of "Arp3", "Arp1", "Arp2", then steps of "Arp2", "Arp3", "Arp1".
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 55), off(1, 60), off(2, 62), on(2, 65, 60), on(3, 59, 60),
                                          on(1, 64, 60)}));
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpF2)})
        w->arptempoval = 0;
    // A step length of 0 never steps and never divides.
    mem->clearSent();
    tick(8);
    EXPECT_EQ(sent(), std::vector<Bytes>{});
    p2active = false;
}

TEST_F(P2Tick, ArpeggiatorSweepRunsEveryFourNoteLengthsWhileNotesSound)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->ArpUpClick(w->ArpUp);
    arpwin::load(w, {60, 64, 67});
    w->nlSpin1->setValue(3);
    w->arptempoval = 4;
    mp->Timer1->setEnabled(false);
    p2active = true;
    const auto got = p2ticks(26);
    std::vector<std::vector<Bytes>> want(26);
    // Steps on ticks 4, 8, 12, ...; the window's own sweep on its 3rd and 6th steps; Player 2's
    // sweep on the ticks that start with arpseqtim 12 and 24 (not 0: nothing sounded yet). The
    // note Player 2 released is not released again by the window's sweep.
    want[4 - 1] = {on(1, 60, 60)};
    want[8 - 1] = {on(1, 64, 60)};
    want[12 - 1] = {off(1, 60), off(1, 64), on(1, 67, 60)};
    want[13 - 1] = {off(1, 67)};
    want[16 - 1] = {on(1, 60, 60)};
    want[20 - 1] = {on(1, 64, 60)};
    want[24 - 1] = {off(1, 60), off(1, 64), on(1, 67, 60)};
    want[25 - 1] = {off(1, 67)};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "tick " << i + 1;
    EXPECT_FALSE(w->arp1oned) << "the sweep clears the sounding flag";
    p2active = false;
}

TEST_F(P2Tick, ArpeggiatorPhaseFollowsTheMergeSpin)
{
    struct Case {
        int rst2, tempo, phase;
        std::vector<int> steps;  // ticks 1..12 on which "Arp1 " steps
    };
    const Case cases[] = {
        {1, 4, 0, {4, 8, 12}},
        {1, 4, 1, {1, 5, 9}},           // a merge of 1 keeps the phase
        {2, 4, 0, {1, 4, 5, 8, 9, 12}},  // phase 0 on even ticks, 1 on odd ones
        {3, 4, 0, {1, 5, 12}},
        {2, 1, 1, {}},                   // a step length of 1 keeps the phase: never 0
        {2, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    TArpBase *w = ArpForm;
    for (const Case &c : cases) {
        arpwin::resetWindow(w);
        w->cycleback->setChecked(false);
        w->ArpUpClick(w->ArpUp);
        arpwin::load(w, {60});
        w->nlSpin1->setValue(20);
        w->rst2Spin->setValue(c.rst2);
        w->arptempoval = c.tempo;
        mp->Timer1->setEnabled(false);
        p2active = true;
        zp->arpseqtim = 0;
        zp->f1md = c.phase;
        const auto got = p2ticks(12);
        std::vector<int> steps;
        for (size_t i = 0; i < got.size(); ++i)
            if (!got[i].empty()) {
                // The note still sounds from the step before (Note L. 20): it ends first.
                const std::vector<Bytes> want = steps.empty() ? std::vector<Bytes>{on(1, 60, 60)}
                                                              : std::vector<Bytes>{off(1, 60), on(1, 60, 60)};
                EXPECT_EQ(got[i], want) << "tick " << i + 1;
                steps.push_back(int(i) + 1);
            }
        EXPECT_EQ(steps, c.steps) << "rst2Spin " << c.rst2 << " arptempoval " << c.tempo << " phase " << c.phase;
        p2active = false;
        arp1run = false;
    }
}

TEST_F(P2Tick, PlayAndStopHandOver)
{
    // Player 1 playing: a Player 2 play stops it first and takes the clock; Player 1's Stop
    // resets the port (sustain and all notes off on 16 channels) and sweeps notes 20..120.
    storeplay = true;
    mp->Timer1->setEnabled(true);
    fill(2, {{0, 62, true}}, 4);
    mem->clearSent();
    play(2);
    EXPECT_EQ(sent().size(), 32u + 1515u);
    EXPECT_TRUE(p2active);
    EXPECT_TRUE(p2play);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(zp->buttnon, 2);
    // Stop leaves p2active set.
    zp->stopstoreplay->Click();
    EXPECT_TRUE(p2active);
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(mp->Timer1->Enabled());
    // With Player 2 already active a play does not run Player 1's Stop.
    mem->clearSent();
    play(2);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
