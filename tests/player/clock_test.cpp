// The player's clock component: what code sets on it (its timing is measured in bench/).
#include "PlayerFixture.h"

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

}  // namespace
