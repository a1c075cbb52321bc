// Player 1's window frame: the wheel outside the controls, the pointer areas that steer it,
// the repeat-for zone under the song buttons and the label colours of a skin change.
#include "PlayerFixture.h"

#include "player/PlayerLinkControls.h"
#include "player/PlayerOptions.h"

#include <QWidget>

namespace {

class WindowFrame : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        w0 = mp->ClientWidth();
        h0 = mp->ClientHeight();
        mp->ploptions.spinused = mp->ploptions.entersec = false;
    }
    void TearDown() override
    {
        mp->setClientWidth(w0);
        mp->setClientHeight(h0);
        mp->ploptions.spinused = mp->ploptions.entersec = false;
        mp->repeatforsection = mp->repeatforacc = mp->repeatforacc2 = false;
        mp->repeatbool = false;
        storeplay = false;
        playpause = false;
        mp->trigslowplr = 0;
        mp->swgbplr = mp->srpt2plr = false;
        PianoGraph->acctrig->setChecked(false);
        PianoGraph->onptLp->setChecked(false);
        mp->labcolor = clSilver;
        playeroptions::setlabelcolor(*mp);
        PlayerTest::TearDown();
    }
    void wheel(bool down, TShiftState sh = {})
    {
        bool handled = false;
        if (down)
            mp->FormMouseWheelDown(mp, sh, 0, 0, handled);
        else
            mp->FormMouseWheelUp(mp, sh, 0, 0, handled);
    }
    int w0 = 0, h0 = 0;
};

// Shift-wheel scales the window at most once per clock count and not while the clock stands.
TEST_F(WindowFrame, ShiftWheelScalesOncePerClockCount)
{
    mp->setClientWidth(400);
    mp->setClientHeight(200);
    mp->lastarpseqtim = mp->arpseqtim;
    wheel(true, TShiftState(ssShift));
    EXPECT_EQ(mp->ClientWidth(), 400) << "the clock stands";
    mp->arpseqtim += 1;
    wheel(false, TShiftState(ssShift));
    EXPECT_EQ(mp->ClientWidth(), 420);
    EXPECT_EQ(mp->ClientHeight(), 210);
    wheel(false, TShiftState(ssShift));
    EXPECT_EQ(mp->ClientWidth(), 420) << "same count";
    mp->arpseqtim += 1;
    wheel(true, TShiftState(ssShift));
    EXPECT_EQ(mp->ClientWidth(), 399);
    EXPECT_EQ(mp->ClientHeight(), 199);
}

TEST_F(WindowFrame, WheelMovesTheSyncopPhaseOverFiltersElseTheSlicingLength)
{
    // Off the "Filters" area: the slicing length and the Stay At span end, length at least 1.
    for (int start : {0, 1}) {
        mp->numinloopsr = static_cast<uint16_t>(start);
        mp->splrsp = 0;
        wheel(false);
        EXPECT_EQ(mp->numinloopsr, 1) << start;
        EXPECT_EQ(mp->splrsp, -1);
    }
    wheel(true);
    EXPECT_EQ(mp->numinloopsr, 2);
    EXPECT_EQ(mp->splrsp, 0);

    // Entering a Filters control hands the wheel to the Syncop phase, only with a filter on.
    mp->ploptions.modsyncplr->OnMouseEnter(mp->ploptions.modsyncplr);
    ASSERT_TRUE(mp->ploptions.entersec);
    mp->splr = 2;
    wheel(true);
    EXPECT_EQ(mp->splr, 2) << "no Syncop filter";
    EXPECT_EQ(mp->numinloopsr, 2);
    mp->trigslowplr = 2;
    wheel(true);
    EXPECT_EQ(mp->splr, 1);
    wheel(false);
    wheel(false);
    EXPECT_EQ(mp->splr, 3);
    EXPECT_EQ(mp->numinloopsr, 2);
    // The sections group takes the wheel back.
    mp->GroupBox8->OnMouseEnter(mp->GroupBox8);
    EXPECT_FALSE(mp->ploptions.entersec);
    wheel(true);
    EXPECT_EQ(mp->splr, 3);
    EXPECT_EQ(mp->numinloopsr, 3);
}

// The zone lies on bare window right of "Grid", where the window's hint says: no control
// covers it, whatever rows the window has grown by.
TEST_F(WindowFrame, RepeatForZoneSwitchesTheRepeatModesOfTheRunningCount)
{
    const TControl *grid = playerlinks(*mp).grid;
    const int x = grid->Left() + grid->Width() + 60, y = grid->Top() + grid->Height() / 2;
    const QWidget *over = mp->clientWidget()->childAt(x, y);
    EXPECT_EQ(over, nullptr) << "bare window: " << (over ? over->objectName().toStdString() : "");
    EXPECT_NE(mp->Hint().find("Right of \"Grid\""), std::string::npos) << mp->Hint();
    mp->repeatbool = true;
    mp->mtimercnt = 30;
    mp->arpseqtim = 700;
    // The Acc box unchecked: a right click in the zone changes nothing.
    mp->FormMouseUp(mp, mbRight, {}, x, y);
    EXPECT_TRUE(mp->repeatbool);
    EXPECT_FALSE(mp->repeatforacc);
    PianoGraph->acctrig->setChecked(true);
    mp->FormMouseUp(mp, mbRight, {}, x + 200, y);
    EXPECT_FALSE(mp->repeatforacc) << "outside the zone";
    mp->FormMouseUp(mp, mbRight, {}, x, y);
    EXPECT_TRUE(mp->repeatforacc);
    EXPECT_FALSE(mp->repeatbool);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(playpause);
    EXPECT_EQ(mp->mtimercntrs, 30);
    EXPECT_EQ(mp->arpseqtimrs, 700);
    // The middle button switches to the Acc2 repeat.
    mp->mtimercnt = 55;
    mp->FormMouseUp(mp, mbMiddle, {}, x, y);
    EXPECT_TRUE(mp->repeatforacc2);
    EXPECT_FALSE(mp->repeatforacc);
    // Its own button ends it and the count resumes where the repeat began.
    mp->arpseqtim = 900;
    mp->FormMouseUp(mp, mbMiddle, {}, x, y);
    EXPECT_FALSE(mp->repeatforacc || mp->repeatforacc2 || mp->repeatforsection);
    EXPECT_TRUE(mp->repeatbool);
    EXPECT_FALSE(storeplay);
    EXPECT_TRUE(playpause);
    EXPECT_EQ(mp->mtimercnt, 55);
    EXPECT_EQ(mp->arpseqtim, 700);
}

// Player 1's labels take the label colour; the Mix window's channel chips keep the text colour
// of their channels' states.
TEST_F(WindowFrame, SkinChangeRecoloursTheLabels)
{
    const std::vector<TLabel *> chips{voiceinfo->main[1], voiceinfo->acc[16], voiceinfo->acc2[8], voiceinfo->mi[4]};
    std::vector<TColor> chiptext;
    for (TLabel *l : chips)
        chiptext.push_back(l->Font().Color());
    mp->labcolor = clRed;
    playeroptions::setlabelcolor(*mp);
    for (TLabel *l : {mp->mmcrep[1], mp->mmcrep[3], mp->lengths[0], mp->lengths[5], mp->llabs[1], mp->llabs[32]})
        EXPECT_EQ(l->Font().Color(), clRed) << l->Name();
    for (size_t i = 0; i < chips.size(); ++i)
        EXPECT_EQ(chips[i]->Font().Color(), chiptext[i]) << chips[i]->Name();
}

}  // namespace
