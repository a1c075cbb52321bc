// The "Acc Rests" group's arrows (the rest place and the Acc time shift), the click on the
// " Acc  Store / Play " group and the counter menu's Kb Lp indicator item.
#include "PlayerFixture.h"

#include "player/PlayerChanNote.h"
#include "player/PlayerOptions.h"

namespace {

// Drives the Acc Rests arrows, the GroupBox7 click and the indicator menu item through the same
// press and Click calls a user's action would cause, then reads the results from the player's own
// fields. The tests work on state that outlives them, partly in the player and partly in globals
// such as mainloop and PianoGraph, so each change is put back at the end of a test or in TearDown.
class AccRests : public PlayerTest {
protected:
    void TearDown() override
    {
        mp->jazzspin2->setValue(1);
        mp->revacc = false;
        // Click toggles the item, so it is clicked only while checked; an unconditional click
        // would switch it on for the next test.
        TMenuItem *it = accrests::arrows(*mp).moveid;
        if (it->Checked())
            it->Click();
        PlayerTest::TearDown();
    }
};

TEST_F(AccRests, RestArrowsWrapThePlaceWithinTheRestCount)
{
    TUpDown *u = accrests::arrows(*mp).UpDown2;
    ASSERT_NE(u, nullptr);
    mp->jazzspin2->setValue(2);
    EXPECT_FALSE(u->Enabled());
    mp->jazzspin2->setValue(4);
    EXPECT_TRUE(u->Enabled());
    // With a count of 4 the places run 0 to 3: from 2, next gives 3, next wraps to 0, prev wraps
    // back to 3, then 2.
    mp->ww1 = 2;
    const struct {
        TUDBtnType b;
        int ww1;
    } steps[] = {{btNext, 3}, {btNext, 0}, {btPrev, 3}, {btPrev, 2}};
    for (const auto &s : steps) {
        u->press(s.b);
        EXPECT_EQ(mp->ww1, s.ww1);
        EXPECT_EQ(mp->ww1tmp, s.ww1);
        EXPECT_EQ(mp->acc1fltr, s.ww1);
    }
}

TEST_F(AccRests, TimeShiftArrowsMoveTheAccNodesWithinTheAccLoop)
{
    midifpointer saved = mp->mfsustst;
    mp->mfsustst = newlist();
    for (int t : {0, 50, 96, 5100}) {
        midiftype v;
        v.miditime = t;
        v.midion = true;
        appendnode(mp->mfsustst, v);
    }
    auto times = [&] {
        std::vector<int> v;
        // The list ends in a node without a link that holds no event, so the walk stops before it.
        for (midifpointer n = mp->mfsustst; n && n->link; n = n->link)
            v.push_back(int(n->miditime));
        return v;
    };
    // Times wrap inclusively over 0 to 96: 96 + 1 passes the loop and becomes 0, the first prev
    // takes that 0 to 96 and the second to 95. The node at 5100 lies beyond the loop and never
    // moves.
    mp->loopnums[17] = 96;
    TUpDown *u = accrests::arrows(*mp).UpDown1;
    ASSERT_NE(u, nullptr);
    u->press(btNext);
    EXPECT_EQ(times(), (std::vector<int>{1, 51, 0, 5100})) << "past the loop wraps to 0; parked nodes stay";
    u->press(btPrev);
    u->press(btPrev);
    EXPECT_EQ(times(), (std::vector<int>{96, 49, 95, 5100})) << "below 0 wraps to the loop length";
    freelist(mp->mfsustst);
    mp->mfsustst = saved;
}

TEST_F(AccRests, AccGroupClickGivesBackTheFirstDoublyMarkedStep)
{
    const int loop = mainloop;
    mainloop = 20;
    for (int i : {3, 7, 9})
        mp->revaccnegar[i] = true;
    // Step 3 is left out here, so only 7 and 9 carry both marks and can be given back, one per
    // click.
    for (int i : {7, 9})
        mp->accnegar[i] = true;
    mp->GroupBox7->Click();
    EXPECT_TRUE(mp->revaccnegar.test(7)) << "off without the reverse Acc filter";
    mp->revacc = true;
    mp->GroupBox7->Click();
    EXPECT_TRUE(mp->revaccnegar.test(3)) << "the Acc filter did not mark 3";
    EXPECT_FALSE(mp->revaccnegar.test(7));
    EXPECT_TRUE(mp->revaccnegar.test(9)) << "only the first";
    mp->GroupBox7->Click();
    EXPECT_FALSE(mp->revaccnegar.test(9));
    mp->revaccnegar.fill(false);
    mp->accnegar.fill(false);
    mainloop = loop;
}

TEST_F(AccRests, KbLpIndicatorItemStartsTheSectionWalkAfresh)
{
    TMenuItem *it = accrests::arrows(*mp).moveid;
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->Caption(), "R.C. Run Kb Lp Indicator");
    mp->sectionacc->setEnabled(false);
    mp->sectionacc->setChecked(true);
    mp->secdance = 5;
    mp->secdancetmp = 3;
    mp->secfilter = mp->secdancemid = true;
    mp->sect = mp->asect = 4;
    mp->sectadd = 2;
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        PianoGraph->holdacc = held;
        // Set again on each pass, because the pass without holdacc leaves it at 0 and the held
        // pass must start from 4 to show that it is kept.
        mp->asect = 4;
        it->Click();
        EXPECT_TRUE(it->Checked());
        EXPECT_TRUE(mp->sectionacc->Enabled());
        EXPECT_FALSE(mp->sectionacc->Checked());
        EXPECT_EQ(mp->secdance, 0);
        EXPECT_EQ(mp->secdancetmp, 1);
        EXPECT_FALSE(mp->secfilter);
        EXPECT_EQ(mp->sect, 0);
        EXPECT_EQ(mp->asect, held ? 4 : 0) << "held Acc settings keep their section";
        EXPECT_EQ(mp->sectadd, 1);
        EXPECT_FALSE(mp->secdancemid);
        EXPECT_TRUE(mp->repeatsecdancemid);
        it->Click();
        EXPECT_FALSE(it->Checked());
        EXPECT_FALSE(mp->repeatsecdancemid);
    }
    PianoGraph->holdacc = false;
}

}  // namespace
