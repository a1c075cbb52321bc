// A second player window has its own Repeat Count and replace group: neither reaches back into
// the first window's fields, and the first keeps its own when the second goes.
#include "PlayerFixture.h"

#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

namespace {

TEST_F(PlayerTest, ASecondPlayerHasItsOwnRepeatCountAndReplaceGroup)
{
    RcUnit &first = rcunit(*mp);
    TReplaceGroup *firstgroup = mp->replacegroup;
    ASSERT_NE(firstgroup, nullptr);
    first.repeatcnt = 7;
    {
        Tmidiplayer other;
        RcUnit &second = rcunit(other);
        EXPECT_NE(&second, &first);
        EXPECT_EQ(&second.p, &other);
        EXPECT_EQ(second.repeatcnt, 1) << "the second window starts at its own start values";
        EXPECT_NE(other.replacegroup, nullptr);
        EXPECT_NE(other.replacegroup, firstgroup);
        EXPECT_NE(second.UpDnplaycnt, first.UpDnplaycnt) << "each window has its own count arrows";
    }
    EXPECT_EQ(&rcunit(*mp), &first);
    EXPECT_EQ(&first.p, mp);
    EXPECT_EQ(first.repeatcnt, 7);
    EXPECT_EQ(mp->replacegroup, firstgroup);
    first.repeatcnt = 1;
}

}  // namespace
