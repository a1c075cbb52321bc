// The keyboard view's "Vc Only" as Player 2's tick honours it.
#include "P2Fixture.h"

#include "keyboard/piangraph.h"

namespace {

class P2VcOnly : public P2Test {
protected:
    void TearDown() override
    {
        PianoGraph->playvconly->setChecked(false);
        for (int p = 1; p <= 12; ++p)
            for (int r = 1; r <= 6; ++r)
                keypos[p]->marked[r] = false;
        P2Test::TearDown();
    }
};

TEST_F(P2VcOnly, OnlyTheBluePitchesSound)
{
    fill(1, {{0, 60, true}, {0, 64, true}, {4, 60, false}, {4, 64, false}}, 8);
    play(1);
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (TPianoGraph::rownote(p, r) + PianoGraph->moct == 64)
                keypos[p]->marked[r] = true;
    PianoGraph->playvconly->setChecked(true);
    mem->clearSent();
    std::vector<Bytes> ons;
    for (const auto &t : p2ticks(4))
        for (const Bytes &b : t)
            if ((b[0] & 0xF0) == 0x90)
                ons.push_back(b);
    EXPECT_EQ(ons, (std::vector<Bytes>{on(1, 64, 90)}));
}

}  // namespace

namespace {

// Nodes no file should hold — channel 0 or 17, note 200, a negative time — while Player 2's
// tick filters by the blue keys: nothing outside 0..127 goes out, the blue note still sounds.
TEST_F(P2VcOnly, BadNodesSendNothingOutOfRange)
{
    for (bool flag : {true, false}) {
        fill(1, {{-5, 64, true}, {0, 64, true, 0}, {0, 200, true, 17}, {1, 200, true, 2},
                 {2, 64, true}, {3, 64, false}, {3, 200, false, 2}, {-3, 200, false, 17}},
             8);
        play(1);
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r)
                if (TPianoGraph::rownote(p, r) + PianoGraph->moct == 64)
                    keypos[p]->marked[r] = true;
        PianoGraph->playvconly->setChecked(true);
        PianoGraph->playvconlyflg = flag;
        mem->clearSent();
        bool blue = false;
        for (const auto &t : p2ticks(12))
            for (const Bytes &b : t) {
                for (size_t i = 1; i < b.size(); ++i)
                    EXPECT_LT(b[i], 128) << flag;
                blue = blue || b == on(1, 64, 90);
            }
        EXPECT_TRUE(blue) << flag;  // inverted by the right click, every pitch plays
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->playvconlyflg = true;
    }
}

}  // namespace
