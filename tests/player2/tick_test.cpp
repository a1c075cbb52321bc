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
    // Note-offs for the nodes at -1..1, then one step at position 0.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(1, 60), on(1, 60, 90)}));
    mem->clearSent();
    tick(9);
    EXPECT_TRUE(sent().empty());
    tick();  // arpseqtim 20: the note-offs again, the note-on not (the position is the last one)
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(1, 60)}));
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
    EXPECT_EQ(nodes(zp->slotrecs[3].st), (std::vector<Node>{{10, 60, true, 1}}));
}

TEST_F(P2Tick, ArpeggiatorSweepsAndStepsInTheirOrder)
{
    playing();
    p2standin.oned = {false, true, true, true};
    p2standin.nlSpin = {0, 3, 1, 2};  // Arp1 3, Arp2 1, Arp3 2
    arp1run = arp2run = arp3run = true;
    plstandin.arptempoval = {4, 4, 4, 1, 1, 1};  // Arp1, Arp3, Arp2
    zp->arpseqtim = 24;  // a multiple of 12 (Arp1), 4 (Arp2) and 8 (Arp3)
    zp->f1md = zp->f2md = zp->f3mod = 1;  // 25 mod 4 = 1
    tick();
    // Sweeps (10 + n) of "Arp3", "Arp1", "Arp2", then steps (20 + n) of "Arp2", "Arp3", "Arp1".
    ASSERT_EQ(p2standin.narpcalls, 6u);
    EXPECT_EQ(std::vector<int>(p2standin.arpcalls.begin(), p2standin.arpcalls.begin() + 6),
              (std::vector<int>{13, 11, 12, 22, 23, 21}));
    // A step length of 0 never steps and never divides.
    plstandin.arptempoval = {0, 0, 0, 1, 1, 1};
    tick();
    EXPECT_EQ(p2standin.narpcalls, 6u);
    arp1run = arp2run = arp3run = false;
}

TEST_F(P2Tick, PlayAndStopHandOver)
{
    // Player 1 playing: a Player 2 play stops it first (all notes off) and takes the clock.
    storeplay = true;
    mp->Timer1->setEnabled(true);
    fill(2, {{0, 62, true}}, 4);
    mem->clearSent();
    play(2);
    EXPECT_EQ(sent().size(), 1515u);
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
