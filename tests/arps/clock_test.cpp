// The arpeggiator block of the clock tick: Shift Time phases, "Arp Alt" alternation, Main Dice
// Time, the "Apply Player Time" bases, the union rotations and the pulse poll.
#include "ArpFixture.h"

#include <string>

class ArpClockTest : public ArpTest {
protected:
    void SetUp() override
    {
        ArpTest::SetUp();
        ArpForm->Show();
        for (int i = 1; i <= 6; ++i)
            arpwindow(i)->arptempoval = 1;
    }
    // One tick at count t: the windows that stepped, "1" "2" "3" for the main windows and
    // "a1" "a2" "a3" for the Alt. windows, listed by window (not by the order they stepped).
    std::string tick(int t)
    {
        int32_t before[7];
        for (int i = 1; i <= 6; ++i)
            before[i] = arpwindow(i)->arp1tim;
        mp->mainsftim = t;
        mp->arpclockstage();
        std::string s;
        const char *names[7] = {"", "1", "2", "3", "a1", "a2", "a3"};
        for (int i = 1; i <= 6; ++i)
            for (int32_t k = before[i]; k < arpwindow(i)->arp1tim; ++k)
                s += names[i];
        return s;
    }
    // Ticks from..to; the steps of each, blank-separated ("-" for none).
    std::string ticks(int from, int to)
    {
        std::string s;
        for (int t = from; t <= to; ++t) {
            const std::string one = tick(t);
            s += (one.empty() ? "-" : one) + (t < to ? " " : "");
        }
        return s;
    }
    // The ticks among from..to on which window i stepped.
    std::vector<int> stepsOf(int i, int from, int to)
    {
        std::vector<int> v;
        for (int t = from; t <= to; ++t) {
            const int32_t b = arpwindow(i)->arp1tim;
            mp->mainsftim = t;
            mp->arpclockstage();
            if (arpwindow(i)->arp1tim != b)
                v.push_back(t);
        }
        return v;
    }
};

TEST_F(ArpClockTest, ShiftTimeMovesTheStepsAgainstTheCount)
{
    arp1run = true;
    struct Case {
        int length, shift, phase;
        std::vector<int> at;
    };
    const Case cases[] = {
        {8, 5, 0, {3, 11, 19}},
        {8, -5, 0, {5, 13, 21}},
        {-8, 5, 0, {3, 11, 19}},  // a negative step length acts as its size
        {8, 0, 1, {1, 9, 17}},
        {1, 0, 0, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        ArpForm->arptempoval = c.length;
        syncarps->arp1chan->setValue(c.shift);
        mp->f1md = static_cast<int16_t>(c.phase);
        const int last = c.at.back();
        EXPECT_EQ(stepsOf(1, 0, last), c.at) << c.length << " " << c.shift << " " << c.phase;
    }
}

TEST_F(ArpClockTest, NegativeCounterMatchesPhaseZeroOnly)
{
    arp1run = true;
    ArpForm->arptempoval = 8;
    syncarps->arp1chan->setValue(-100);
    mp->f1md = 1;
    EXPECT_TRUE(stepsOf(1, 0, 99).empty()) << "counter -100..-1: never phase 1";
    mp->f1md = 0;
    const std::vector<int> want = {4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 84, 92};
    EXPECT_EQ(stepsOf(1, 0, 99), want);
}

TEST_F(ArpClockTest, ArpAltShareOfTheTicks)
{
    arp1run = true;
    arp1altrun = true;
    struct Case {
        int alttog, from, to;
        int altTicks, mainTicks;
    };
    const Case cases[] = {
        {3, 0, 8, 3, 6},     // mod 3 = 0 to the Alt. windows
        {40, 0, 39, 13, 27},
        {-4, 0, 7, 2, 6},    // one tick in 4
        {-8, 0, 7, 2, 6},    // mod 8 in 0..1
        {9, 0, 8, 3, 6},
    };
    for (const Case &c : cases) {
        ArpForm->alttog->setValue(c.alttog);
        int alt = 0, main = 0;
        for (int t = c.from; t <= c.to; ++t) {
            const std::string s = tick(t);
            alt += s.find("a1") != std::string::npos;
            main += s.find('1') == 0;
        }
        EXPECT_EQ(alt, c.altTicks) << c.alttog;
        EXPECT_EQ(main, c.mainTicks) << c.alttog;
    }
    // An Alt. tick with no Alt. window running steps nothing.
    arp1altrun = false;
    ArpForm->alttog->setValue(3);
    EXPECT_EQ(ticks(0, 2), "- 1 1");
}

TEST_F(ArpClockTest, ArpAltZeroRunsMainThenAltOnTheSameTick)
{
    arp1run = true;
    load(ArpForm, {60});
    arp1run = true;
    EXPECT_EQ(tick(0), "1");
    load(ArpForm2, {72});
    mem->clearSent();
    EXPECT_EQ(tick(1), "1a1");
    const auto msgs = sent();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[msgs.size() - 2], on(1, 60)) << "main windows first";
    EXPECT_EQ(msgs.back(), on(4, 72)) << "Arp1 Alt. plays on channel 4";
}

TEST_F(ArpClockTest, ArpAltTwoGivesTheClockAwayAfterAnOffPhaseTick)
{
    arp1run = true;
    ArpForm->arptempoval = 2;
    ArpForm->alttog->setValue(2);
    EXPECT_EQ(ticks(0, 6), "1 - 1 - - - -");
    EXPECT_TRUE(mp->swtoalt) << "Arp1 Alt. does not run: the clock stays with the Alt. windows";
    // With "Arp1 Alt." running it hands the clock back the same way.
    arp1altrun = true;
    ArpForm2->arptempoval = 2;
    EXPECT_EQ(ticks(8, 12), "a1 - a1 - 1");
    // Under -1 the switch point is one past the first end position; with one position, always.
    mp->swtoalt = false;
    arp1altrun = false;
    ArpForm->alttog->setValue(-1);
    ArpForm->numb = 1;
    EXPECT_EQ(ticks(20, 23), "1 - 1 -");
}

TEST_F(ArpClockTest, ArpOneClosedStopsEveryArpeggiator)
{
    arp1run = arp2run = arp3run = arp1altrun = true;
    EXPECT_EQ(ticks(0, 0), "123a1");
    ArpForm->Hide();
    EXPECT_EQ(ticks(1, 3), "- - -");
}

TEST_F(ArpClockTest, MainDiceTimeSkipsEveryThirdTick)
{
    arp1run = true;
    ArpForm->PlayerFilters->setChecked(true);
    mp->jazzarp = true;  // the step's own Player Time gate open
    mp->taddspin->setValue(2);
    mp->tadd = 2;
    std::vector<int> counts;
    std::string s;
    for (int t = 1; t <= 6; ++t) {
        s += tick(t).empty() ? "-" : "1";
        counts.push_back(mp->mtimercnt);
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(s, "11-11-");
    // The dice modifier: one count back on its hits (16-bit wrap), a splrarp of 0 reset to 2.
    mp->mtimercnt = 0;
    mp->addmodspin->setValue(3);
    mp->taddcnt = 0;
    tick(7);  // (1 + 2) mod 3 = 0
    EXPECT_EQ(mp->mtimercnt, 65535);
    mp->splrarp = 0;
    EXPECT_EQ(tick(8), "1");
    EXPECT_EQ(mp->splrarp, 2);
    // Off while a stored loop plays.
    storeplay = true;
    const uint16_t before = mp->mtimercnt;
    tick(9);
    EXPECT_EQ(mp->mtimercnt, before);
    storeplay = false;
}

TEST_F(ArpClockTest, ApplyPlayerTimeChoosesTheBaseCount)
{
    mp->mainsftim = 100;
    mp->mtimercnt = 7;
    mp->arpseqtim = 55;
    syncarps->arp1chan->setValue(5);
    syncarps->arp2chan->setValue(-3);
    struct Case {
        bool stored, repeat, ptime;
        int arp1, arp2;
    };
    const Case cases[] = {
        {true, false, true, 12, 4},   {true, false, false, 105, 97}, {false, true, true, 60, 52},
        {false, true, false, 105, 97}, {false, false, true, 105, 97},
    };
    for (const Case &c : cases) {
        storeplay = c.stored;
        mp->repeatbool = c.repeat;
        ArpForm->PlayerFilters->setChecked(c.ptime);
        ArpF3->PlayerFilters->setChecked(c.ptime);
        mp->swcharps();
        EXPECT_EQ(mp->arpftim, c.arp1) << c.stored << c.repeat << c.ptime;
        EXPECT_EQ(mp->arpftim3, c.arp2) << c.stored << c.repeat << c.ptime;
    }
    storeplay = false;
    // The Alt. windows take the Sync Arps Alt. spins.
    syncarpsalt->arp1chan->setValue(-7);
    mp->swcharps2();
    EXPECT_EQ(mp->altarpftim, 93);
}

TEST_F(ArpClockTest, UnionRotationOrders)
{
    arp1run = arp2run = arp3run = true;
    struct Case {
        bool Tmidiplayer::*flag;
        const char *name;
        bool arp1;
        std::string order;
    };
    const Case cases[] = {
        {&Tmidiplayer::swarp7, "swarp7", true, "2 3 2 1 2 3"},
        {&Tmidiplayer::swarp77, "swarp77", true, "2 3 1 2 3 1"},
        {&Tmidiplayer::swarp5, "swarp5", false, "3 2 3 2"},
        {&Tmidiplayer::swarp5, "swarp5 with the Arp1 tail", true, "13 12 13 12"},
        {&Tmidiplayer::swarp6, "swarp6 with Arp3 on its own", true, "23 13 23 13"},
    };
    for (const Case &c : cases) {
        mp->arprot[0] = {};
        mp->*c.flag = true;
        arp1run = c.arp1;
        const int n = int(std::count(c.order.begin(), c.order.end(), ' ')) + 1;
        EXPECT_EQ(ticks(0, n - 1), c.order) << c.name;
        mp->*c.flag = false;
    }
}

TEST_F(ArpClockTest, TurnLengthsAndShuffleOverlap)
{
    arp1run = arp2run = true;
    mp->swarp6 = true;
    ArpForm->uvar->setValue(3);
    ArpForm->uvar2->setValue(2);
    struct Case {
        int shift, uvar2;
        std::string order;
    };
    const Case cases[] = {
        {0, 2, "2 2 1 1 1 2 2 1 1 1"},
        {1, 2, "2 2 1 1 12 2 1 1 12 2"},
        {2, 2, "2 2 1 12 12 2 1 12 12 2"},
        {1, 1, "2 1 1 12 1 1 12 1"},
    };
    for (const Case &c : cases) {
        mp->arprot[0] = {};
        ArpForm->swshift->setMaxValue(10);
        ArpForm->swshift->setValue(c.shift);
        ArpForm->uvar2->setValue(c.uvar2);
        const int n = int(std::count(c.order.begin(), c.order.end(), ' ')) + 1;
        EXPECT_EQ(ticks(0, n - 1), c.order) << c.shift << " " << c.uvar2;
    }
}

TEST_F(ArpClockTest, FirstTurnWaitsForThePreviousStepLength)
{
    arp1run = arp2run = arp3run = true;
    mp->swarp77 = true;
    for (int i = 1; i <= 3; ++i)
        arpwindow(i)->arptempoval = 4;
    // Start values: length 3, phase 0; after a turn the stepping window's length 4.
    EXPECT_EQ(ticks(0, 8), "2 - - - 3 - - - 1");
}

TEST_F(ArpClockTest, PulsePollOncePerRunningWindowOffPhase)
{
    arp1run = arp2run = arp3run = true;
    for (int i = 1; i <= 3; ++i)
        arpwindow(i)->arptempoval = 8;
    mp->reptrigspin->setVisible(true);
    mp->repaccspin->setVisible(true);
    pg->onptchan->setChecked(true);
    pg->onpointing = true;
    struct Case {
        bool chanPulse, accPulse, acc, repeat, stored;
        Array1<uint32_t, 4> calls;  // trigforrepeat, repeatchanrepeat, Acctrigforrepeat, repeatchanrepeat2
    };
    const Case cases[] = {
        {false, false, false, false, false, {{3, 0, 0, 0}}},
        {true, false, false, false, false, {{0, 3, 0, 0}}},
        {false, false, true, false, false, {{3, 0, 3, 0}}},
        {false, true, true, false, false, {{3, 0, 0, 3}}},
        {false, false, true, true, false, {{0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        mp->pulsecalls.fill(0);
        mp->ChanRepeat->setChecked(c.chanPulse);
        pg->onptchan->setChecked(true);  // checking "Chan Pulse" takes the keyboard's Trig off
        pg->onpointing = true;
        mp->chanrepeat2->setChecked(c.accPulse);
        pg->acctrig->setChecked(c.acc);
        pg->qonpointing = c.acc;
        mp->repeatbool = c.repeat;
        EXPECT_EQ(tick(1), "");
        EXPECT_EQ(mp->pulsecalls, c.calls) << c.chanPulse << c.accPulse << c.acc << c.repeat;
    }
    pg->onptchan->setChecked(false);
    pg->acctrig->setChecked(false);
}

// The player's own clock tick steps a running "Arp1 ": the counter moves before the arpeggiator
// stage, so with a step length of 2 the window steps on the even counts.
TEST_F(ArpTest, PlayerTickStepsARunningArpeggiator)
{
    using Msgs = std::vector<Bytes>;
    struct Case {
        const char *name;
        bool showing;
        int shift;       // Shift Time of "Arp1" on Sync Arps
        int length;      // the window's step length
        bool diceTime;   // "Apply Player Time" with Main Dice Time 2
        std::vector<Msgs> perTick;
    };
    const Case cases[] = {
        {"step length 2: counts 2, 4, 6", true, 0, 2, false,
         {{}, {on(1, 60)}, {}, {off(1, 60), on(1, 64)}, {}, {on(1, 67)}}},
        {"Shift Time 1: counts 1, 3, 5", true, 1, 2, false,
         {{on(1, 60)}, {}, {off(1, 60), on(1, 64)}, {}, {on(1, 67)}, {}}},
        {"not showing: nothing steps", false, 0, 1, false, {{}, {}, {}, {}, {}, {}}},
        // The dice moves the Main position one per tick; every third position skips the tick.
        {"Main Dice Time skips positions 3 and 6", true, 0, 1, true,
         {{on(1, 60)}, {off(1, 60), on(1, 64)}, {}, {on(1, 67)}, {off(1, 64), off(1, 67), on(1, 64)}, {}}},
    };
    for (const Case &c : cases) {
        resetArps();
        TArpBase *w = ArpForm;
        if (c.showing)
            w->Show();
        syncarps->arp1chan->setValue(c.shift);
        w->PlayerFilters->setChecked(c.diceTime);
        mp->taddspin->setValue(c.diceTime ? 2 : 1);
        load(w, {67, 60, 64});  // "1 2 3", "<-->", note length 2, channel 1
        w->arptempoval = c.length;
        ASSERT_TRUE(arp1run) << "a load sets the window running";
        mp->mainsftim = 0;
        mp->mtimercnt = 0;
        mem->clearSent();
        std::vector<Msgs> got;
        for (size_t t = 0; t < c.perTick.size(); ++t) {
            mem->clearSent();
            mp->Timer1Timer(nullptr);
            got.push_back(sent());
        }
        EXPECT_EQ(got, c.perTick) << c.name;
        EXPECT_EQ(mp->mainsftim, int32_t(c.perTick.size())) << c.name;
    }
}
