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
