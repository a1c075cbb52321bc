// Player 1's " Channel Note " selector, its "apply only where shorter" box, the swing options
// and the window wheel standing aside over spins.
#include "EditsFixture.h"

#include "fretboard/Guitgraph.h"
#include "player/PlayerChanNote.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerOptions.h"
#include "player/PlayerReplace.h"

namespace {

// Puts the velocity, length and dice state at fixed values before each test and undoes the window
// changes after it. The tests work the controls and then read the player's fields, so leftovers
// from another test would change their results.
class ChanNote : public Edits {
protected:
    void SetUp() override
    {
        Edits::SetUp();
        clearboxes();
        mp->usevol = mp->usevolacc = midiplayer->usevollp = false;
        mp->volvar = mp->volvartrig = mp->volvarlp = mp->volsetting = mp->vollast = 80;
        mp->combnt = false;
        mp->timein = false;
        mp->tadd = 1;
        mp->durlast = 4;
        mp->lvclick = false;
    }
    void TearDown() override
    {
        // The length tests set DurSpin without choosing Length first, so this click puts the
        // selector back on lengths after a test that chose Volume.
        mp->Length->Click();
        clearboxes();
        mp->usevol = mp->usevolacc = midiplayer->usevollp = false;
        mp->taddspin2->setValue(1);
        Form1->Defain->setChecked(false);
        mp->ploptions.spinused = false;
        mp->ploptions.entersec = false;
        // Spacing 3 is the menu's first item, which the swing menu test expects to find checked
        // when it starts.
        channote::swngitemClick(*mp, 3);
        Edits::TearDown();
    }
    static void clearboxes()
    {
        for (TCheckBox *b : {PianoGraph->onptchan, PianoGraph->acctrig, PianoGraph->onptLp})
            b->setChecked(false);
        PianoGraph->holdonptchan = PianoGraph->holdacc = PianoGraph->holdonptlp = false;
        PianoGraph->uselength = PianoGraph->uselengthacc = PianoGraph->uselengthlp = false;
        GuitarGraph->cntrptSpin->setValue(GuitarGraph->cntrptSpin->MinValue());
    }
};

TEST_F(ChanNote, VelocityGoesToTheCheckedUnheldTriggerPathsOnly)
{
    mp->vollast = 90;
    mp->Volume->Click();
    EXPECT_FALSE(mp->chnlength);
    EXPECT_EQ(mp->DurSpin->Value(), 90);
    EXPECT_TRUE(mp->Volume->Font().Style().has(fsBold));
    EXPECT_TRUE(mp->Length->Font().Style().has(fsItalic));

    // One change to 101 meets three cases: Acc is checked and free, so volvar takes it; Trig is
    // unchecked and Lp is held, so volvartrig and volvarlp stay at the 80 from SetUp.
    PianoGraph->acctrig->setChecked(true);
    PianoGraph->onptLp->setChecked(true);
    PianoGraph->holdonptlp = true;  // held: keeps its own velocity
    mp->DurSpin->setValue(101);
    EXPECT_EQ(mp->volsetting, 101);
    EXPECT_EQ(mp->vollast, 101);
    EXPECT_EQ(mp->volvar, 101);
    EXPECT_EQ(mp->volvartrig, 80) << "Trig unchecked";
    EXPECT_EQ(mp->volvarlp, 80) << "Lp held";
}

// The press on "Velocity" makes the spin's change only show the kept value; whether or not the
// spin moved, the next real change is taken.
TEST_F(ChanNote, VelocityPressOnlyShowsTheKeptValue)
{
    // With 60 the click moves the spin from 101 to 60; with 101 the spin stays where it is and has
    // no change to report. In both cases the mark left by the press must be gone after the click,
    // or the change to 70 would count as a mere display and volsetting would stay at 101.
    for (int shown : {60, 101}) {
        SCOPED_TRACE(shown);
        mp->Volume->Click();
        mp->DurSpin->setValue(101);
        mp->vollast = static_cast<int16_t>(shown);
        mp->Volume->OnMouseDown(mp->Volume, mbLeft, {}, 0, 0);
        mp->Volume->Click();
        EXPECT_EQ(mp->DurSpin->Value(), shown);
        EXPECT_EQ(mp->volsetting, 101) << "the shown value is not a new setting";
        mp->DurSpin->setValue(70);
        EXPECT_EQ(mp->volsetting, 70);
        EXPECT_EQ(mp->vollast, 70);
    }
}

TEST_F(ChanNote, VelocityRightPressTogglesTheChosenVelocityOfCheckedUnheldBoxes)
{
    // Trig goes with usevol, Acc with usevolacc and Lp with usevollp. Acc is checked but held, so
    // the first right press turns on just the other two and the second turns them off again.
    PianoGraph->onptchan->setChecked(true);
    PianoGraph->acctrig->setChecked(true);
    PianoGraph->holdacc = true;
    PianoGraph->onptLp->setChecked(true);
    mp->Volume->OnMouseDown(mp->Volume, mbRight, {}, 0, 0);
    EXPECT_TRUE(mp->usevol);
    EXPECT_FALSE(mp->usevolacc) << "Acc held";
    EXPECT_TRUE(midiplayer->usevollp);
    mp->Volume->OnMouseDown(mp->Volume, mbRight, {}, 0, 0);
    EXPECT_FALSE(mp->usevol);
    EXPECT_FALSE(midiplayer->usevollp);
    mp->Volume->OnMouseDown(mp->Volume, mbLeft, {}, 0, 0);
    EXPECT_FALSE(mp->usevol) << "the left button only marks the press";
    // No click follows to use up the press mark, so it is cleared before TearDown clicks Length.
    mp->lvclick = false;
}

// The length divisors of the Main and Acc trigger paths never divide the dice counts or the
// fretboard's trigger dice, nor are divided by them; an outside clock adds two to the Acc one.
TEST_F(ChanNote, LengthKeepsTheDivisorsOffTheDiceCounts)
{
    struct Case {
        bool timein;
        int tadd, tadd2, cntrpt;
        bool clock;
        int v, durv2, durv3;
    };
    // durv2 goes up by one when it clashes with tadd: 4 divides 8 and becomes 5, while 4 against 3
    // stays. durv3 is held against tadd2 and the fretboard's count: 3 divides 6 and becomes 4, 3
    // against 5 stays, and the fretboard's 2 divides 4, which gives 5. With the clock on, 4
    // becomes 6.
    const Case cases[] = {
        {false, 1, 1, 0, false, 4, 4, 4},
        {true, 8, 1, 0, false, 4, 5, 5},  // 4 divides 8; the Acc count 1 divides everything
        {true, 3, 1, 0, false, 4, 4, 5},
        {false, 1, 6, 0, false, 3, 3, 4},
        {false, 1, 5, 0, false, 3, 3, 3},
        {false, 1, 1, 2, false, 4, 4, 5},
        {false, 1, 1, 0, true, 4, 4, 6},
        {false, 1, 1, 0, false, 0, 4, 4},  // 0 keeps the last length
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "v" << c.v << " tadd" << c.tadd << " tadd2" << c.tadd2);
        // Several cases in a row set 4, and a spin set to the value it already has reports no
        // change; going through 50 makes each case a real change.
        mp->DurSpin->setValue(50);  // a start value away from every case
        // Has to come after the 50, which is itself kept as the last length; otherwise the case
        // with 0 would fall back on 50 instead of 4.
        mp->durlast = 4;
        mp->timein = c.timein;
        mp->tadd = static_cast<int16_t>(c.tadd);
        mp->taddspin2->setValue(c.tadd2);
        GuitarGraph->cntrptSpin->setValue(c.cntrpt);
        Form1->Defain->setChecked(c.clock);
        mp->DurSpin->setValue(c.v);
        EXPECT_EQ(mp->durv2, c.durv2);
        EXPECT_EQ(mp->durv3, c.durv3);
        EXPECT_EQ(mp->gdurv3, c.durv3);
        EXPECT_EQ(mp->durlast, c.v > 0 ? c.v : 4);
        Form1->Defain->setChecked(false);
        GuitarGraph->cntrptSpin->setValue(GuitarGraph->cntrptSpin->MinValue());
    }
}

TEST_F(ChanNote, LengthSwitchesTheCheckedTriggerPathsToFixedLengths)
{
    PianoGraph->onptchan->setChecked(true);
    PianoGraph->acctrig->setChecked(true);
    PianoGraph->onptLp->setChecked(true);
    PianoGraph->holdonptlp = true;
    mp->combnt = true;  // the combined Trig keeps its own lengths
    // Cleared before each of the three length changes, so each check sees only what its own change
    // sent. Acc switches at 6 and Trig at 7, once combnt is off; at 8 both are already switched
    // and Lp is still held, so nothing is sent.
    mem->clearSent();
    mp->DurSpin->setValue(6);
    EXPECT_TRUE(PianoGraph->uselengthacc);
    EXPECT_FALSE(PianoGraph->uselength);
    EXPECT_FALSE(PianoGraph->uselengthlp) << "Lp held";
    EXPECT_TRUE(GuitarGraph->uselength);
    EXPECT_FALSE(sent().empty()) << "switching a path to fixed lengths silences what it holds";
    mp->combnt = false;
    mem->clearSent();
    mp->DurSpin->setValue(7);
    EXPECT_TRUE(PianoGraph->uselength);
    EXPECT_FALSE(sent().empty()) << "Trig switched now";
    mem->clearSent();
    mp->DurSpin->setValue(8);
    EXPECT_TRUE(sent().empty()) << "every path already on fixed lengths: nothing to silence";
}

TEST_F(ChanNote, ShorterOnlyBoxFollowsTheButtonReleased)
{
    struct Step {
        bool checked;
        TMouseButton b;
        bool after;
    };
    // Each step starts from the flag the step before left, and the first needs it false. A right
    // release on the checked box flips the flag, a middle or left release clears it, and a right
    // release on the unchecked box leaves it false.
    const Step steps[] = {{true, mbRight, true}, {true, mbRight, false}, {true, mbRight, true},
                          {true, mbMiddle, false}, {false, mbRight, false}, {true, mbRight, true},
                          {true, mbLeft, false}};
    for (const Step &s : steps) {
        mp->morethan->setChecked(s.checked);
        mp->morethan->OnMouseUp(mp->morethan, s.b, {}, 0, 0);
        EXPECT_EQ(mp->onlylessthan, s.after);
    }
    mp->onlylessthan = true;
    mp->morethan->Click();
    EXPECT_FALSE(mp->onlylessthan);
}

TEST_F(ChanNote, SwingAndTmOnlyUncheckTheOtherShiftModes)
{
    for (TCheckBox *clicked : {mp->swing, mp->sto}) {
        SCOPED_TRACE(clicked->Caption());
        // The clicked box starts unchecked and the other three checked, so the click has to turn
        // it on and all the others off.
        for (TCheckBox *b : {mp->swing, mp->sto, mp->Stretch, mp->bylp})
            b->setChecked(b != clicked);
        mp->timesftlast = 5;
        clicked->Click();
        for (TCheckBox *b : {mp->swing, mp->sto, mp->Stretch, mp->bylp})
            EXPECT_EQ(b->Checked(), b == clicked) << b->Caption();
        EXPECT_EQ(mp->timesftSpin->Value(), 0);
        EXPECT_EQ(mp->timesftlast, 0);
        // Unchecking only restarts the shift from 0.
        mp->timesftlast = 5;
        clicked->Click();
        EXPECT_FALSE(clicked->Checked());
        EXPECT_EQ(mp->timesftlast, 0);
    }
}

TEST_F(ChanNote, SwingMenuSetsTheSpacingAsOneRadioGroup)
{
    TPopupMenu *menu = channote::swngPopup(*mp);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(mp->swing->PopupMenu(), menu);
    TMenuItem *items = menu->Items();
    ASSERT_EQ(items->Count(), 4);
    EXPECT_TRUE(items->Items(0)->Checked());
    for (int i : {2, 0, 3, 1}) {
        items->Items(i)->Click();
        EXPECT_EQ(mp->swngmod, i + 3);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(items->Items(k)->Checked(), k == i) << items->Items(k)->Caption();
    }
}

// The wheel over any spin edit of the window is the spin's; off it, it moves the slicing length.
TEST_F(ChanNote, WheelStandsAsideOverEverySpin)
{
    PlayerLinkControls &l = playerlinks(*mp);
    for (TSpinEdit *sp : {mp->DurSpin, mp->taddspin2, mp->replacegroup->TransSpin, mp->replacegroup->modeSpin,
                          l.chanspin2, mp->timesftSpin, mp->notesftSpin, mp->samSpin}) {
        SCOPED_TRACE(sp->Name());
        mp->numinloopsr = 5;
        mp->splrsp = 0;
        ASSERT_TRUE(sp->OnMouseEnter);
        sp->OnMouseEnter(sp);
        bool handled = false;
        mp->FormMouseWheelDown(mp, {}, 0, 0, handled);
        EXPECT_EQ(mp->numinloopsr, 5);
        sp->OnMouseLeave(sp);
        // The same wheel step as above, now with the pointer off the spin. That it moves the
        // length from 5 to 6 shows that the first step was held back by the spin alone.
        mp->FormMouseWheelDown(mp, {}, 0, 0, handled);
        EXPECT_EQ(mp->numinloopsr, 6);
        EXPECT_EQ(mp->splrsp, 1);
    }
}

}  // namespace
