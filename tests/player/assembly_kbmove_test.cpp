// The Assembly grid's KB move hands the channel choice back to Player 1: its second channel
// spin, when set, keeps the chosen channel pair or range instead of all channels.
#include "PlayerFixture.h"

#include "editors/Session.h"
#include "player/PlayerLinkControls.h"

namespace {

class AssemblyKbMove : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        f = SessionForm;
        for (TCheckBox *b : {f->mvvc, f->mvvel, f->mvtm, f->mvkb, f->strch, f->add, f->rec, f->shownotes})
            b->setChecked(false);
        f->mvkb->setCaption("KB");
        f->FormCreate();
        f->Show();
    }
    void TearDown() override
    {
        f->mvkb->setChecked(false);
        f->Hide();
        f->FormClose(nullptr);
        playerlinks(*mp).chanspin2->setValue(0);
        mp->playchanspin->setValue(0);
        mp->chanset = ALLBUT10;
        mp->chans2used = 0;
        PlayerTest::TearDown();
    }
    // A left press and release on a channel heading of the first grid with KB moves on, while
    // a slot plays.
    void leftclick()
    {
        f->mvkb->setChecked(true);
        storeplay = true;
        const TRect rc = f->SG[1]->CellRect(2, 0);
        f->SGMouseDown(1, mbLeft, {}, rc.Left + 3, rc.Top + 3);
        f->SGMouseUp(1, mbLeft, {}, rc.Left + 3, rc.Top + 3);
        storeplay = false;
    }
    TSessionForm *f = nullptr;
};

TEST_F(AssemblyKbMove, ReleaseKeepsPlayerOnesSecondChannelChoice)
{
    PlayerLinkControls &l = playerlinks(*mp);
    mp->playchanspin->setValue(3);
    l.chanspin2->setValue(5);
    const chanset32 chosen = mp->chanset;
    ASSERT_NE(chosen, ALLBUT10);
    ASSERT_TRUE(chosen & (chanset32{1} << 5));
    mp->chanset = 0;
    leftclick();
    EXPECT_EQ(mp->chanset, chosen);

    // No second channel: every channel but the drums.
    l.chanspin2->setValue(0);
    mp->playchanspin->setValue(0);
    ASSERT_EQ(l.chanspin2->Value(), 0);
    mp->chanset = 0;
    mp->chans2used = 0;
    leftclick();
    EXPECT_EQ(mp->chanset, ALLBUT10);
    EXPECT_EQ(mp->chans2used, ALLBUT10);
}

}  // namespace
