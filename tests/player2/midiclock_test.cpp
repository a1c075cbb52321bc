// Player 2's loop under an outside MIDI clock: the sequencer's Stop, Continue and Start.
#include "P2Fixture.h"

#include <algorithm>

namespace {

class P2MidiClock : public P2Test {
protected:
    void SetUp() override
    {
        P2Test::SetUp();
        Form1->MidiInItemClick(0);
        Form1->DefainClick(nullptr);  // follow MIDI clock
        ASSERT_TRUE(Form1->Defain->Checked());
    }
    void TearDown() override
    {
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        p2active = p2play = false;
        P2Test::TearDown();
    }
    void send(std::initializer_list<uint8_t> m)
    {
        mem->injectInput(m);
        processEvents();
    }
    // The note-ons the loop sends over n clocks, each with the clock (1..n) it came on.
    std::vector<std::pair<int, int>> noteOnsOver(int n)
    {
        std::vector<std::pair<int, int>> v;
        for (int k = 1; k <= n; ++k) {
            mem->clearSent();
            send({0xF8});
            for (const Bytes &b : sent())
                if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0)
                    v.push_back({k, b[1]});
        }
        return v;
    }
};

// MIDI Stop releases the notes Player 2's loop sounds and holds the loop where it is, also
// while the source goes on sending its clock; Continue goes on from there; Start goes back to
// the loop's start.
TEST_F(P2MidiClock, StopHoldsTheLoopContinueGoesOnStartGoesBack)
{
    fill(5, {{0, 60, true}, {3, 60, false}, {4, 62, true}, {7, 62, false}}, 8);
    play(5);
    ASSERT_TRUE(p2active);
    ASSERT_TRUE(mp->dotimer);
    // Three clocks a step: 62 is struck at step 4.
    auto ons = noteOnsOver(15);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons.front().second, 60);
    ASSERT_EQ(ons.back().second, 62);
    ASSERT_TRUE(chanon[1].has(62));
    const int32_t pos = zp->mtimercnt;
    mem->clearSent();
    send({0xFC});
    const auto got = sent();
    ASSERT_FALSE(got.empty());
    const auto reset = std::find(got.begin(), got.end(), (Bytes{0xB0, 123, 0}));
    EXPECT_NE(std::find(got.begin(), reset, off(1, 62)), reset) << "the loop's note before the port's reset";
    EXPECT_NE(std::find(got.begin(), got.end(), (Bytes{0xB0, 123, 0})), got.end());
    EXPECT_TRUE(chanon[1].empty());
    EXPECT_TRUE(noteOnsOver(12).empty()) << "clocks while stopped move nothing";
    EXPECT_EQ(zp->mtimercnt, pos);
    send({0xFB});  // Continue: 62's step is done, 60 comes again at the next pass
    ons = noteOnsOver(24);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons.front().second, 60);
    EXPECT_GE(ons.front().first, 3 * (8 - pos)) << "after the steps left in the pass, from " << pos;
    send({0xFA});  // Start
    EXPECT_EQ(zp->mtimercnt, 0);
    ons = noteOnsOver(3);
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons.front(), (std::pair<int, int>{1, 60})) << "the loop's start on the next clock";
}

}  // namespace
