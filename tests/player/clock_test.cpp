// The player's clock component: what code sets on it (its timing is measured in bench/).
#include "PlayerFixture.h"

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
