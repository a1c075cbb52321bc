// A second player window has its own Repeat Count, replace group and link controls: none reaches
// back into the first window's fields, the first keeps its own when the second goes, and a window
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
    // The Acc arrows are made once for the program's one Player 1: the windows made here take
    // them over, so the first window's are put back after them.
    const accrests::Arrows firstarrows = accrests::arrows();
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
    first.repeatcnt = 1;
    accrests::arrows() = firstarrows;
}

}  // namespace
