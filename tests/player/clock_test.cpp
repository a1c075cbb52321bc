// The player's clock component: what code sets on it (its timing is measured in bench/).
#include "PlayerFixture.h"
#include "player/ClockHold.h"

#include "arps/ArpWindow.h"

namespace {

class PlayerClock : public PlayerTest {};

TEST_F(PlayerClock, IntervalAtLeastOneMillisecondAndEnabledState)
{
    TPlayerClock &c = *mp->Timer1;
    for (auto [set, want] : {std::pair{0u, 1u}, {1u, 1u}, {22u, 22u}, {192u, 192u}}) {
        c.setInterval(set);
        EXPECT_EQ(c.Interval(), want);
    }
    c.setInterval(22);
    EXPECT_FALSE(c.running());
    c.setEnabled(true);
    EXPECT_TRUE(c.Enabled());
    EXPECT_TRUE(c.running());
    const auto d = c.deadline();
    EXPECT_GT(d, TPlayerClock::clock::now() - std::chrono::milliseconds(1));
    c.setEnabled(false);
    EXPECT_FALSE(c.running());
    // A direct call is one tick, as the timer's own.
    const int32_t t = mp->mainsftim;
    c.fire();
    EXPECT_EQ(mp->mainsftim, t + 1);
}

// The schedule driven by made-up times (a start at 0, 20 ms ticks): the deadline after each tick
// that began at the given time. A late first tick sets the grid where it ran, so the gap to the
// second tick is a whole interval (a start is not made up in a burst); a later late tick is made
// up by the next; a stall starts the grid anew.
TEST(ClockSchedule, TheFirstTickSetsTheGridLaterOnesKeepIt)
{
    using namespace std::chrono;
    using clk = ClockSchedule::clock;
    struct Case {
        const char *name;
        std::vector<int> began;     // ms from the start at which each tick began
        std::vector<int> deadline;  // ms from the start: the deadline after each tick
        int restarts;
    };
    const Case cases[] = {
        {"on time", {20, 40, 60}, {40, 60, 80}, 0},
        {"a late first tick", {48, 68, 88}, {68, 88, 108}, 0},
        {"a late second tick", {20, 50, 60}, {40, 60, 80}, 0},
        {"a stall", {20, 140, 160}, {40, 160, 180}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const clk::time_point t0{};
        ClockSchedule s;
        s.start(t0, milliseconds(20));
        EXPECT_EQ(s.deadline, t0 + milliseconds(20));
        std::vector<int> got;
        int restarts = 0;
        for (int b : c.began) {
            const auto at = t0 + milliseconds(b);
            restarts += s.next(at, at, milliseconds(20), milliseconds(40)) ? 1 : 0;
            got.push_back(int(duration_cast<milliseconds>(s.deadline - t0).count()));
        }
        EXPECT_EQ(got, c.deadline);
        EXPECT_EQ(restarts, c.restarts);
    }
}

// An edit holds the clock; on the player's own timer the ticks go on on the grid they had
// (deadline n = start + n x interval), as under MIDI clock, instead of a schedule started anew.
TEST_F(PlayerClock, ResumingAfterAnEditsHoldKeepsTheOldGrid)
{
    using namespace std::chrono;
    using clk = TPlayerClock::clock;
    TPlayerClock &c = *mp->Timer1;
    const auto ongrid = [&](clk::time_point d0) { return (c.deadline() - d0) % milliseconds(22) == nanoseconds(0); };
    c.setInterval(22);
    c.setEnabled(true);
    const auto d0 = c.deadline();
    // A short hold: the next tick keeps its deadline (the first one ahead on the grid).
    clk::time_point before = clk::now();
    {
        ClockHold hold(&c, mp->dotimer, false);
        EXPECT_FALSE(c.running());
    }
    clk::time_point after = clk::now();
    EXPECT_TRUE(c.running());
    EXPECT_TRUE(ongrid(d0));
    EXPECT_GT(c.deadline(), before);
    EXPECT_LE(c.deadline(), std::max(d0, after + milliseconds(22)));
    // A real edit (a snapshot and its undo) on a playing loop: the same.
    playMain({{0, 60, 1}, {5, 60, 0}}, 96);
    mp->Cop2chan();
    before = clk::now();
    mp->undoButClick(nullptr);
    after = clk::now();
    EXPECT_TRUE(ongrid(d0));
    EXPECT_GT(c.deadline(), before);
    // A hold across deadlines: the next tick is the first deadline of the grid still ahead.
    {
        ClockHold hold(&c, mp->dotimer, false);
        const auto until = c.deadline() + milliseconds(30);
        while (clk::now() < until) {
        }
        before = clk::now();
    }
    after = clk::now();
    EXPECT_TRUE(ongrid(d0));
    EXPECT_GT(c.deadline(), before);
    EXPECT_LE(c.deadline(), after + milliseconds(22));
    c.setEnabled(false);
}

TEST_F(PlayerClock, FollowingMidiClockKeepsTheTimerOff)
{
    Form1->Defain->setChecked(true);
    mp->resumeClock();
    EXPECT_FALSE(mp->Timer1->Enabled());
    Form1->Defain->setChecked(false);
    mp->resumeClock();
    EXPECT_TRUE(mp->Timer1->Enabled());
    mp->Timer1->setEnabled(false);
}

// Starting Arp1 while Player 2 plays keeps the clock that Player 2's loop runs on: the next
// timer tick is Player 2's.
TEST_F(PlayerClock, StartingArp1WhilePlayer2PlaysKeepsTheClockRunning)
{
    playMain({{1, 60, 1}, {3, 60, 0}}, 8, 2);
    p2active = p2play = true;
    mp->Timer1->setEnabled(true);
    arpwin::load(ArpForm, {60, 64, 67});
    EXPECT_TRUE(arp1run);
    EXPECT_TRUE(mp->Timer1->Enabled());
    const uint32_t p2 = mp->player2ticks;
    mp->Timer1->fire();
    EXPECT_EQ(mp->player2ticks, p2 + 1);
    mp->Timer1->setEnabled(false);
    arpwin::resetWindow(ArpForm);
    arp1run = false;
    storeplay = p2active = p2play = false;
}

}  // namespace
