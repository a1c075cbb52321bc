// Player 1's option switches: "Select Filtered", "Trigger Acc", "<Z>", the two Lp filter
// buttons, "followmt", the Repeat Count delay selects, "Kb Trig Only", "Player2..." and "Scales".
#include "PlayerFixture.h"

#include "editors/Session.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "generator/KeyPick.h"
#include "player/PlayerOptions.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

namespace {

// Fires the click, check and mouse handlers of the player window's option controls, then reads the
// flags, captions, menu checks and pattern state they leave behind. Left, right and middle buttons
// often do different work on one control, so a test picks the button and calls the handler
// directly. The player, its controls and the other windows outlive a single test. A test therefore
// plants the values it expects to see changed, and TearDown takes switches, captions and windows
// back to a known state before the base fixture finishes.
class OptionControls : public PlayerTest {
protected:
    void TearDown() override
    {
        // This goes first: while mutesel is checked, a change of SelectFiltered is ignored, so
        // unchecking the box below would not clear selfilter and grdseltrig.
        pianoroll->mutesel->setChecked(false);
        mp->SelectFiltered->setChecked(false);
        // The captions are put back by hand because clearing a plain flag such as selunfilt does
        // not touch the text that the mouse handler set.
        mp->SelectFiltered->setCaption("Select Filtered");
        mp->triggeracc->setCaption("Trigger Acc");
        mp->fltr->setCaption("\\");
        mp->lparps->setCaption("Lp");
        l().fltr2->setCaption("\\");
        mp->lparpsinvrs = mp->lparpsinvrs2 = mp->lpmidiinarps = false;
        mp->selunfilt = mp->triggacc = mp->keeplpright = mp->k1all = false;
        mp->repeatbool = false;
        // The menu check and the RcUnit flag record the same choice separately, so both are
        // cleared.
        for (TMenuItem *i : {l().seldelay, l().seldelayacc})
            i->setChecked(false);
        rcunit(*mp).seldelay = rcunit(*mp).seldelayacc = false;
        l().followmt->setChecked(false);
        PianoGraph->holdacc = false;
        zmidiplayer->Hide();
        // "Scales" and "Keybd" open their windows; a later test reads which list window is in front.
        KeyPickForm->Hide();
        PianoGraph->Hide();
        PlayerTest::TearDown();
    }
    PlayerLinkControls &l() { return playerlinks(*mp); }
    // Calls only the mouse-up handler, so whatever a control does in its click or mouse-down
    // handler does not run. A control without a handler fails the assertion, which leaves this
    // helper but not the calling test.
    static void up(TControl *c, TMouseButton b)
    {
        ASSERT_TRUE(c->OnMouseUp);
        c->OnMouseUp(c, b, {}, 0, 0);
    }
    // Collects the proll marks in list order. The last node has a null link and only ends the
    // list, so two notes give two entries; a null head gives an empty vector.
    static std::vector<bool> prolls(midifpointer head)
    {
        std::vector<bool> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->proll);
        return v;
    }
};

TEST_F(OptionControls, SelectFilteredSetsTheSelectionTriggersAndResetsTheOutput)
{
    playMain({{0, 60, 1}, {4, 60, 0}}, 8);
    // Every mark is raised first, so the all-false result below can only come from the box.
    for (midifpointer n = mainst; n->link; n = n->link)
        n->proll = true;
    // Cleared after playMain, so that the bytes compared below are those sent from here on.
    mem->clearSent();
    mp->SelectFiltered->setChecked(true);
    EXPECT_TRUE(selfilter);
    EXPECT_TRUE(mp->grdseltrig);
    EXPECT_EQ(prolls(mainst), (std::vector<bool>{false, false})) << "a new selection starts empty";
    const std::vector<Bytes> sweep = outputsweep();
    const std::vector<Bytes> s = sent();
    // Guards the iterator arithmetic: with fewer messages than the sweep holds, the subtraction
    // would point before the start. Only the tail is compared, so other messages may precede the
    // sweep.
    ASSERT_GE(s.size(), sweep.size());
    EXPECT_TRUE(std::equal(sweep.begin(), sweep.end(), s.end() - long(sweep.size()))) << "the keyboard's sweep ends it";

    // Unchecked: the flags go, the marks stay.
    mainst->proll = true;
    mp->SelectFiltered->setChecked(false);
    EXPECT_FALSE(selfilter);
    EXPECT_FALSE(mp->grdseltrig);
    EXPECT_EQ(prolls(mainst), (std::vector<bool>{true, false}));

    // While the Grid's "Solo Select" owns the marks the box changes nothing else.
    pianoroll->mutesel->setChecked(true);
    mem->clearSent();
    // The first mark is still true from the step above; a working box would clear it and send the
    // sweep, so both make the ignored change visible.
    mp->SelectFiltered->setChecked(true);
    EXPECT_FALSE(selfilter);
    EXPECT_FALSE(mp->grdseltrig);
    EXPECT_TRUE(mainst->proll);
    EXPECT_TRUE(sent().empty());

    // The right button switches the caption and selunfilt; pointing at it sets entersec.
    up(mp->SelectFiltered, mbRight);
    EXPECT_TRUE(mp->selunfilt);
    EXPECT_EQ(mp->SelectFiltered->Caption(), "Select Filtered 2");
    up(mp->SelectFiltered, mbRight);
    EXPECT_FALSE(mp->selunfilt);
    EXPECT_EQ(mp->SelectFiltered->Caption(), "Select Filtered");
    // Lowered first so that the true below must come from the mouse-enter handler, here the one on
    // triggeracc.
    mp->ploptions.entersec = false;
    mp->triggeracc->OnMouseEnter(mp->triggeracc);
    EXPECT_TRUE(mp->ploptions.entersec);
}

TEST_F(OptionControls, TriggerAccRightButtonTogglesOnlyWithSelectFiltered)
{
    struct Case {
        const char *what;
        bool selectFiltered;
        TMouseButton button;
        bool triggacc, msustain;
        const char *caption;
    };
    // The rows are a sequence, since triggacc is carried from one to the next: right raises it,
    // right again lowers it, and the last two leave it down. Reordering them changes the expected
    // values.
    const Case cases[] = {
        {"right with Select Filtered: every played Main note", true, mbRight, true, false, "Trigger Acc 2"},
        {"right again: back", true, mbRight, false, false, "Trigger Acc"},
        {"left with Select Filtered: nothing", true, mbLeft, false, false, "Trigger Acc"},
        {"without Select Filtered: the Acc steps for the Main note", false, mbRight, false, true, "Trigger Acc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pianoroll->mutesel->setChecked(true);  // the box's own click stays out of the way
        mp->SelectFiltered->setChecked(c.selectFiltered);
        // Unlike triggacc, msustain starts each row at false, so true means this very press
        // toggled it.
        mp->msustain = false;
        up(mp->triggeracc, c.button);
        EXPECT_EQ(mp->triggacc, c.triggacc);
        EXPECT_EQ(mp->msustain, c.msustain);
        EXPECT_EQ(mp->triggeracc->Caption(), c.caption);
    }
}

TEST_F(OptionControls, ZigZagStepsThePatternOnlyWhileRepeatCountRuns)
{
    // Most start values are the opposite of what the click should leave, such as swv true to false
    // and curlp 5 to 1, so an untouched field is noticed.
    mp->repeatpat = 3;
    mp->swv = true;
    mp->swv2 = mp->swv2bool = false;
    mp->upv = false;
    mp->curlp = 5;
    mp->zz->Click();
    EXPECT_EQ(mp->repeatpat, 3) << "Repeat Count is off";
    EXPECT_FALSE(mp->swv);
    EXPECT_TRUE(mp->swv2);
    EXPECT_TRUE(mp->upv);
    EXPECT_FALSE(mp->swv2bool);
    EXPECT_EQ(mp->curlp, 1);
    EXPECT_EQ(mp->zz->Font().Color(), clLime);
    for (TLabel *lab : {mp->upp, mp->dnn, mp->swch})
        EXPECT_EQ(lab->Font().Color(), mp->labcolor) << lab->Name();
    // From here a click also steps repeatpat, which is still 3: it goes to 4, wraps to 1, then 2
    // and 3.
    mp->repeatbool = true;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        mp->zz->Click();
        seen.push_back(mp->repeatpat);
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(OptionControls, LpFilterButtonInvertsOrFiltersTheSections)
{
    mainloop = 8;
    // The mark below writes index 3, so the loop length is set and the pattern memory sized before
    // it.
    mp->sizelppattern();
    // Plants one entry that differs from the cleared state, to tell whether a press emptied the
    // memory.
    auto mark = [&] {
        mp->lptimes[3] = true;
        mp->lpvalues[3] = 64;
    };
    mark();
    up(mp->fltr, mbLeft);
    EXPECT_TRUE(mp->lparpsinvrs);
    EXPECT_EQ(mp->fltr->Caption(), "/");
    EXPECT_EQ(mp->lparps->Caption(), "Lp2");
    EXPECT_FALSE(mp->lptimes[3]) << "the pattern memory starts again";
    EXPECT_EQ(mp->lpvalues[3], 0);
    // Raised by hand so that the right press has two flags to take down, this one and the
    // inversion left by the left press.
    mp->lpmidiinarps = true;
    up(mp->fltr, mbRight);
    EXPECT_FALSE(mp->lparpsinvrs);
    EXPECT_FALSE(mp->lpmidiinarps);
    EXPECT_EQ(mp->fltr->Caption(), "\\");
    EXPECT_EQ(mp->lparps->Caption(), "Lp");

    // Middle: the section filter on (counting from 0), off again (from 1); the "all" dance
    // toggles only while a left pattern runs.
    mp->secdance = 2;
    mp->secdancemid = false;
    // Nonzero counters show the reset: switching on takes 3 and 4 to 0 and 0, while switching off
    // later takes sect 2 to 0 and sectadd 0 to 1.
    mp->sect = 3;
    mp->sectadd = 4;
    up(mp->fltr, mbMiddle);
    EXPECT_TRUE(mp->secfilter);
    EXPECT_TRUE(mp->secdanceall);
    EXPECT_EQ(mp->sect, 0);
    EXPECT_EQ(mp->sectadd, 0);
    EXPECT_EQ(mp->asect, 0);
    mp->sect = 2;
    up(mp->fltr, mbMiddle);
    EXPECT_FALSE(mp->secfilter);
    EXPECT_FALSE(mp->secdanceall);
    EXPECT_EQ(mp->sect, 0);
    EXPECT_EQ(mp->sectadd, 1);

    // The Acc section box or a kept right pattern keeps the memory; holdacc keeps asect.
    mark();
    mp->keeplpright = true;
    // Two separate guards are tested with one press: keeplpright protects the planted entry and
    // holdacc protects asect, both of which were reset by the presses above.
    PianoGraph->holdacc = true;
    mp->asect = 7;
    up(mp->fltr, mbLeft);
    EXPECT_TRUE(mp->lptimes[3]);
    EXPECT_EQ(mp->asect, 7);
}

TEST_F(OptionControls, SecondLpFilterShowsWithLp2)
{
    PlayerLinkControls &c = l();
    EXPECT_FALSE(c.fltr2->Visible());
    c.lpnew->setChecked(true);
    EXPECT_TRUE(c.fltr2->Visible());
    EXPECT_TRUE(c.Bevel8->Visible());
    EXPECT_TRUE(c.kblp2->Visible());
    EXPECT_EQ(c.fltr2->Caption(), "\\");

    up(c.fltr2, mbLeft);
    EXPECT_TRUE(mp->lparpsinvrs2);
    EXPECT_EQ(mp->secdance2, 3);
    EXPECT_EQ(c.fltr2->Caption(), "/");
    up(c.fltr2, mbRight);
    EXPECT_FALSE(mp->lparpsinvrs2);
    EXPECT_EQ(c.fltr2->Caption(), "\\");

    // Starts with the filter already on, so the middle press switches it off and sectadd2 goes
    // from 3 to 1, as with the first button.
    mp->sect2 = 4;
    mp->sectadd2 = 3;
    mp->secfilter2 = mp->secdanceall2 = true;
    up(c.fltr2, mbMiddle);
    EXPECT_EQ(mp->sect2, 0);
    EXPECT_EQ(mp->sectadd2, 1);
    EXPECT_FALSE(mp->secfilter2);
    EXPECT_FALSE(mp->secdanceall2);
    EXPECT_FALSE(mp->lparpsinvrs2) << "the middle button leaves the inversion";

    // A press empties the keyboard's time filter only in its "all" mode.
    PianoGraph->tmonlyset.set(5);
    // The time filter is emptied on the press, not the release, so the mouse-down handler is
    // called here instead of the helper.
    c.fltr2->OnMouseDown(c.fltr2, mbLeft, {}, 0, 0);
    EXPECT_TRUE(PianoGraph->tmonlyset.test(5));
    mp->k1all = true;
    c.fltr2->OnMouseDown(c.fltr2, mbLeft, {}, 0, 0);
    EXPECT_TRUE(PianoGraph->tmonlyset.none());

    // TearDown does not reset this box, so unchecking it also restores the hidden state that the
    // test expects at its start.
    c.lpnew->setChecked(false);
    EXPECT_FALSE(c.fltr2->Visible());
    EXPECT_FALSE(c.Bevel8->Visible());
}

TEST_F(OptionControls, FollowMainTimeNeedsTheAccFilterAndStopRestoresIt)
{
    TCheckBox *f = l().followmt;
    f->setChecked(false);
    up(f, mbLeft);
    // The variable has to be true already when the test begins; the unchecked box would otherwise
    // have made it false.
    EXPECT_TRUE(mp->followmtvar) << "without accneg the box changes nothing";
    mp->accneg = true;
    up(f, mbLeft);
    EXPECT_FALSE(mp->followmtvar);
    f->setChecked(true);
    up(f, mbLeft);
    EXPECT_TRUE(mp->followmtvar);
    f->setChecked(false);
    up(f, mbLeft);
    ASSERT_FALSE(mp->followmtvar);
    // No mouse-up follows, so Stop meets a checked box with followmtvar false and has to change
    // both. Afterwards the box is unchecked while the variable is true.
    f->setChecked(true);
    mp->stopstoreplayClick(nullptr);
    EXPECT_FALSE(f->Checked());
    EXPECT_TRUE(mp->followmtvar);
}

TEST_F(OptionControls, DelaySelectsKeepTheCountConstants)
{
    RcUnit &rc = rcunit(*mp);
    mp->repcnst = 2;
    mp->dubcnst = 1;
    rc.dub2cnst = 3;
    // Zeroed so that each copy shows: the first item takes only repcnst, 2, and the Acc item takes
    // dubcnst and dub2cnst, 1 and 3.
    mp->repcnsttmp = mp->dubcnsttmp = rc.dub2cnsttmp = 0;
    selfilter = true;
    l().seldelay->Click();
    EXPECT_TRUE(l().seldelay->Checked());
    EXPECT_TRUE(rc.seldelay);
    EXPECT_EQ(mp->repcnsttmp, 2);
    EXPECT_EQ(mp->dubcnsttmp, 0) << "the Acc item keeps the Acc constants";
    EXPECT_FALSE(selfilter);
    // Raised again because the first click lowered it; each item has to clear the selection filter
    // by itself.
    selfilter = true;
    l().seldelayacc->Click();
    EXPECT_TRUE(rc.seldelayacc);
    EXPECT_EQ(mp->dubcnsttmp, 1);
    EXPECT_EQ(rc.dub2cnsttmp, 3);
    EXPECT_FALSE(selfilter);
    l().seldelay->Click();
    EXPECT_FALSE(l().seldelay->Checked());
    EXPECT_FALSE(rc.seldelay);
}

TEST_F(OptionControls, KbTrigOnlyOffEndsAccPulseAndPlayer2Opens)
{
    mp->trigonly2->setChecked(true);
    mp->chanrepeat2->setChecked(true);
    mp->trigonly2->setChecked(false);
    EXPECT_FALSE(mp->chanrepeat2->Checked());
    mp->chanrepeat2->setChecked(true);
    mp->trigonly2->setChecked(true);
    EXPECT_TRUE(mp->chanrepeat2->Checked()) << "checking it leaves Acc Pulse";
    mp->chanrepeat2->setChecked(false);

    zmidiplayer->Show();
    // Minimized while shown, so merely showing the window again would not pass: the click also has
    // to restore its state.
    zmidiplayer->setWindowState(wsMinimized);
    l().plyr2->Click();
    EXPECT_TRUE(zmidiplayer->Visible());
    EXPECT_EQ(zmidiplayer->WindowState(), wsNormal);
}

TEST_F(OptionControls, ScalesRightButtonLeavesTheKeyboardAndLpDisplays)
{
    mp->keyplaying->setChecked(true);
    mp->Showloop->setChecked(true);
    up(l().plscales, mbLeft);
    EXPECT_TRUE(mp->keyplaying->Checked()) << "the left button is the click";
    // The same handler now gets the right button and clears both display boxes, which the left
    // release left alone.
    up(l().plscales, mbRight);
    EXPECT_FALSE(mp->keyplaying->Checked());
    EXPECT_FALSE(mp->Showloop->Checked());
}

}  // namespace

namespace {

TEST_F(OptionControls, WindowButtonsOpenTheirWindows)
{
    PlayerLinkControls &c = playerlinks(*mp);
    miditextform->Show();
    miditextform->setWindowState(wsMinimized);
    c.recordbut->Click();
    EXPECT_EQ(miditextform->WindowState(), wsNormal);
    EXPECT_TRUE(miditextform->Visible());
    // The windows opened here are hidden by the test itself, since this fixture's TearDown hides
    // only zmidiplayer, KeyPickForm and PianoGraph.
    miditextform->Hide();

    // "Assembly..." takes the undo copy of what plays first; the right button does the same.
    playMain({{0, 60, 1}, {4, 60, 0}}, 8);
    freelist(mp->mfcop2st);
    // A fresh empty list replaces the old undo copy, so the count below holds only what the press
    // copied.
    mp->mfcop2st = newlist();
    up(c.session, mbRight);
    EXPECT_TRUE(SessionForm->Visible());
    int copied = 0;
    for (midifpointer n = mp->mfcop2st; n && n->link; n = n->link)
        ++copied;
    EXPECT_EQ(copied, 2);
    SessionForm->Hide();

    up(c.cursorButt, mbRight);
    EXPECT_TRUE(mmoves->Visible());
    mmoves->Hide();
    c.grid->Click();
    EXPECT_TRUE(pianoroll->Visible());
    pianoroll->Hide();
}

}  // namespace
