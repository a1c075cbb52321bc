// The keyboard view's "Vc Only" and "Vc(Tm)" boxes as Player 1's tick honours them: the blue
// keys become the pitches or the times that play.
#include "PlayerFixture.h"

#include "keyboard/KbBlue.h"
#include "keyboard/piangraph.h"

namespace {

class KbFilters : public PlayerTest {
protected:
    void TearDown() override
    {
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->playtmonly->setChecked(false);
        PianoGraph->playvconlyflg = PianoGraph->playtmonlyflg = true;
        for (int p = 1; p <= 12; ++p)
            for (int r = 1; r <= 6; ++r)
                keypos[p]->marked[r] = false;
        PlayerTest::TearDown();
    }
    static void mark(int n)
    {
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r)
                if (TPianoGraph::rownote(p, r) + PianoGraph->moct == n)
                    keypos[p]->marked[r] = true;
    }
    // The note-ons one tick sends with the play position at t.
    std::vector<Bytes> noteonsat(int t)
    {
        mp->mtimercnt = static_cast<uint16_t>(t);
        mp->lastsftim = t - 1;
        mem->clearSent();
        tick();
        std::vector<Bytes> v;
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90)
                v.push_back(b);
        return v;
    }
};

TEST_F(KbFilters, VcOnlyPlaysOnlyTheBluePitches)
{
    playMain({{0, 60, 1}, {0, 64, 1}, {4, 60, 0}, {4, 64, 0}}, 8);
    mark(60);
    PianoGraph->playvconly->setChecked(true);
    EXPECT_TRUE(kbblue::controls().ChanOnly->Visible());
    EXPECT_EQ(noteonsat(0), (std::vector<Bytes>{on(1, 60, 90)}));
    // Unchecked: the set empties, "Chan" goes, everything plays again.
    PianoGraph->playvconly->setChecked(false);
    EXPECT_FALSE(kbblue::controls().ChanOnly->Visible());
    EXPECT_TRUE(PianoGraph->vconlyset.empty());
}

TEST_F(KbFilters, VcTmPlaysOnlyAtTheBlueNotesTimesAndRightClickInverts)
{
    playMain({{0, 60, 1}, {1, 60, 0}, {2, 62, 1}, {3, 62, 0}}, 8);
    mark(60);
    PianoGraph->playtmonly->setChecked(true);
    EXPECT_TRUE(PianoGraph->tmonlyset.test(0));
    EXPECT_FALSE(PianoGraph->tmonlyset.test(2));
    EXPECT_EQ(noteonsat(0), (std::vector<Bytes>{on(1, 60, 90)}));
    EXPECT_TRUE(noteonsat(2).empty());
    PianoGraph->playtmonly->OnMouseUp(PianoGraph->playtmonly, mbRight, TShiftState{}, 0, 0);
    EXPECT_FALSE(PianoGraph->playtmonlyflg);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->pld = false;
    EXPECT_TRUE(noteonsat(0).empty());
    EXPECT_EQ(noteonsat(2), (std::vector<Bytes>{on(1, 62, 90)}));
}

}  // namespace
