// The keyboard picture of a stepping player labels each lit key with the channels that sound it
// at the last step, through the channel choice the player's channel spin makes.
#include "PlayerFixture.h"

namespace {

constexpr int C = 11;  // pitch class counted from D

class StepPicture : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        chansetWas = mp->chanset;
        clearkeys();
        PianoGraph->playerpic = KeyboardPicture{};
        PianoGraph->showchans->setChecked(true);
        PianoGraph->setmain->setChecked(true);
    }
    void TearDown() override
    {
        mp->stepping = false;
        mp->playchanspin->setValue(0);
        mp->chanset = chansetWas;
        PianoGraph->showchans->setChecked(false);
        clearkeys();
        PlayerTest::TearDown();
    }
    static void clearkeys()
    {
        for (int p = 1; p <= 12; ++p)
            for (int s = 1; s <= 6; ++s)
                keypos[p]->shown[s] = keypos[p]->marked[s] = false;
    }
    std::string labelOfC()
    {
        mp->piangraph();
        const KeyboardPicture &p = PianoGraph->playerpic;
        for (int i = 0; i < p.count; ++i)
            if (p.boxes[i].pc == C && p.boxes[i].slot == 5)
                return std::string(p.boxes[i].label.view());
        return "(no box)";
    }
    chanset32 chansetWas = 0;
};

TEST_F(StepPicture, StepLabelFollowsTheChannelSpin)
{
    // C 60 sounds on channels 2, 3 and 7 at step 4 (a label holds two characters); channel 3 again
    // at step 5.
    midifpointer l = mp->mf12st;
    for (auto [t, ch] : {std::pair{4, 2}, {4, 3}, {4, 7}, {5, 3}})
        add(l, t, 60, true, ch);
    add(l, 4, 62, true, 5);
    mainst = l;
    mainloop = 16;
    ASSERT_EQ(LayoutForm->plonums[C][5].note + PianoGraph->moct, 60);
    keypos[C]->shown[5] = true;
    mp->stepping = true;
    mp->jazzarp18 = false;
    mp->mtimercntbu = 4;
    struct Case {
        int spin;
        const char *want;
    } const cases[] = {{0, "23"}, {3, "3"}, {7, "7"}, {5, ""}, {0, "23"}};
    for (const Case &c : cases) {
        mp->playchanspin->setValue(c.spin);
        ASSERT_EQ(mp->chanplay, c.spin);
        EXPECT_EQ(labelOfC(), c.want) << "channel spin " << c.spin;
    }
    // The step is the last one played.
    mp->playchanspin->setValue(3);
    mp->mtimercntbu = 5;
    EXPECT_EQ(labelOfC(), "3");
}

}  // namespace
