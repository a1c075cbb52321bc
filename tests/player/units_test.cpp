// A second player window has its own Repeat Count, replace group, link controls and Acc arrows:
// none reaches back into the first window's fields, the first keeps its own when the second goes, and a window
// made again in the gone one's place starts afresh.
#include "PlayerFixture.h"

#include "player/PlayerChanNote.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

namespace {

TEST_F(PlayerTest, ASecondPlayerHasItsOwnRepeatCountReplaceGroupAndLinks)
{
    PlayerLinkControls &firstlinks = playerlinks(*mp);
    ASSERT_NE(firstlinks.kblp, nullptr);
    RcUnit &first = rcunit(*mp);
    TReplaceGroup *firstgroup = mp->replacegroup;
    ASSERT_NE(firstgroup, nullptr);
    first.repeatcnt = 7;
    const accrests::Arrows firstarrows = accrests::arrows(*mp);
    ASSERT_NE(firstarrows.UpDown1, nullptr);
    {
        Tmidiplayer other;
        RcUnit &second = rcunit(other);
        EXPECT_NE(&second, &first);
        EXPECT_EQ(&second.p, &other);
        EXPECT_EQ(second.repeatcnt, 1) << "the second window starts at its own start values";
        EXPECT_NE(other.replacegroup, nullptr);
        EXPECT_NE(other.replacegroup, firstgroup);
        EXPECT_NE(second.UpDnplaycnt, first.UpDnplaycnt) << "each window has its own count arrows";
        PlayerLinkControls &links = playerlinks(other);
        EXPECT_NE(&links, &firstlinks);
        ASSERT_NE(links.kblp, nullptr);
        EXPECT_NE(links.kblp, firstlinks.kblp) << "each window has its own Kb Lp button";
        links.repclickstay = true;
        links.lpnewmenu = true;
        const accrests::Arrows &arrows = accrests::arrows(other);
        ASSERT_NE(arrows.UpDown1, nullptr);
        EXPECT_NE(arrows.UpDown1, firstarrows.UpDown1) << "each window has its own Acc arrows";
        EXPECT_EQ(arrows.UpDown2->ParentForm(), static_cast<TForm *>(&other));
        EXPECT_NE(arrows.moveid, firstarrows.moveid);
    }
    {
        Tmidiplayer again;  // very likely at the gone window's address
        PlayerLinkControls &links = playerlinks(again);
        EXPECT_FALSE(links.repclickstay) << "no state of the gone window";
        EXPECT_FALSE(links.lpnewmenu);
        ASSERT_NE(links.kblp, nullptr);
        EXPECT_EQ(links.kblp->ParentForm(), static_cast<TForm *>(&again)) << "its own live controls";
    }
    EXPECT_EQ(&playerlinks(*mp), &firstlinks);
    EXPECT_EQ(&rcunit(*mp), &first);
    EXPECT_EQ(&first.p, mp);
    EXPECT_EQ(first.repeatcnt, 7);
    EXPECT_EQ(mp->replacegroup, firstgroup);
    // The first window's swing menu is still its own and still ticks.
    TPopupMenu *swing = channote::swngPopup(*mp);
    ASSERT_EQ(swing, mp->swing->PopupMenu());
    swing->Items()->Items(2)->Click();
    EXPECT_EQ(mp->swngmod, 5);
    EXPECT_TRUE(swing->Items()->Items(2)->Checked());
    swing->Items()->Items(0)->Click();
    // So are its Acc arrows: they still move its own rest place and enable with its own spin.
    const accrests::Arrows &arrows = accrests::arrows(*mp);
    EXPECT_EQ(arrows.UpDown1, firstarrows.UpDown1);
    EXPECT_EQ(arrows.UpDown2, firstarrows.UpDown2);
    EXPECT_EQ(arrows.moveid, firstarrows.moveid);
    mp->jazzspin2->setValue(4);
    EXPECT_TRUE(arrows.UpDown2->Enabled());
    mp->ww1 = 3;
    arrows.UpDown2->press(btNext);
    EXPECT_EQ(mp->ww1, 0) << "the rest place wraps within the window's own rest count";
    mp->jazzspin2->setValue(1);
    EXPECT_FALSE(arrows.UpDown2->Enabled());
    first.repeatcnt = 1;
}

}  // namespace
