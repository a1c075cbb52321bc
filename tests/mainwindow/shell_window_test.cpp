// The main window's commands, skins, Paste to Text Win and the small windows, run on the
// started program with the memory MIDI backend.
#include "mainwindow/form_fixture.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "player/PlayerOptions.h"
#include "mainwindow/Help.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/Scaleby.h"
#include "mainwindow/ShellLinks.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <QTemporaryDir>
#include <QThread>

namespace {
using Bytes = std::vector<uint8_t>;
// Ends in a slash because the skin manager is given the directory in that form; the tests that set
// another directory add the slash too.
const std::string sourceSkins = std::string(QV_SOURCE_DIR) + "/Skins/";
const std::string shippedGuide = std::string(QV_SOURCE_DIR) + "/Help/quorvantix-help.txt";

// Built anew on each call, so it holds the window pointers as they are at that moment. resetShell
// hides the windows listed here, so a window left out can stay open from one test into the next.
std::vector<TForm *> allWindows()
{
    return {midiplayer, zmidiplayer, PianoGraph, GuitarGraph, Generate, LayoutForm, pianoroll, voiceinfo,
            SessionForm, Form4, ArpForm, ArpF3, ArpF2, ArpForm2, syncarps, Instrumentform, TextForm,
            HelpForm, AboutBox, Inputinfo, SaveForm};
}

// Fixture for tests that share one running program. The windows and globals outlive each test, so
// resetShell puts them into a known state both before and after it. A test that changes something
// resetShell does not cover has to restore it itself.
class ShellTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base class comes first: the reset works on the main window and the other forms,
        // which must be ready by then.
        MainWindowTest::SetUp();
        resetShell();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the shell is reset while the base fixture's set-up still
        // stands.
        resetShell();
        MainWindowTest::TearDown();
    }
    // Player 1's first slot label stands for the labels a skin recolours with labcolor.
    static TColor labelColour() { return midiplayer->llabs[1]->Font().Color(); }
    // Lets a test plant the opposite colour first, so that the recolouring by a skin can be seen.
    static void labelColour(TColor c) { midiplayer->llabs[1]->Font().setColor(c); }
    // Sets most values directly instead of clicking, since many clicks toggle or open windows.
    void resetShell()
    {
        midiplayer->dotimer = false;
        Varianceform->list->Items().Clear();
        Varianceform->rl.extsubnums = 0;
        for (TForm *w : allWindows())
            w->Hide();
        GuitarGraph->setFormStyle(fsNormal);
        // The directory is set before the name and the activation, because a test may have left it
        // at an empty temporary directory where the sheet would not be found.
        f().sSkinManager1->setSkinDirectory(sourceSkins);
        f().sSkinManager1->setSkinName("Fluent Night");
        f().sSkinManager1->setActive(true);
        // The skin was set through the manager and not through its menu item, so the flags that
        // the item's click would set are put right by hand: drkskn here and labcolor further down.
        f().drkskn = true;
        // The handler toggles, so it is called only when hints are on. An unconditional call would
        // switch them on in each second test.
        if (f().onHints->Checked())
            f().onHintsClick(nullptr);
        f().Keyboard1->setChecked(true);
        f().Fretboard1->setChecked(false);
        f().keySpanClick(0);
        f().Spread1->setChecked(false);
        PianoGraph->lastneckpos = 180;
        // Tag 4 is "5 Frets", a span of 20 + 4 * 50 = 220.
        f().fretItemClick(4);
        for (int s = 1; s <= 6; ++s) {
            // Tick and playing flag are set as a pair. Clicking the item would flip both, and so
            // depend on what the last test left.
            f().stringItems[s]->setChecked(true);
            GuitarGraph->stplay[s] = true;
        }
        graphclick = false;
        // Creating the text window's content again takes it back to its two starting lines, since
        // pasting does not clear it.
        TextForm->FormCreate();
        Instrumentform->setCaption("Instrument");
        // Runs before the lines that follow, so the channel, the last choice and the disabled undo
        // buttons are set last and hold.
        Instrumentform->FormCreate();
        Instrumentform->chanSpin->setValue(1);
        Instrumentform->instrnum = 0;
        Instrumentform->undo2->setEnabled(false);
        Instrumentform->setundo->setEnabled(false);
        // With 0 recorded, closing the help window brings no other window back.
        HelpForm->prevform = 0;
        HelpForm->txt3.clear();
        HelpForm->RichEdit1->setSelLength(0);
        // Loads the guide from the source tree, as a test may have loaded a missing file.
        HelpForm->loadGuide(shippedGuide);
        HelpForm->setPageIndex(0);
        clipboard().Clear();
        storeplay = false;
        midiplayer->repeatbool = false;
        midiplayer->labcolor = clWhite;
        genlistnum = 0;
        Generate->outlist->Items().Clear();
        // With keysbool off, the run list takes its heading from keyfield and not from the
        // generator's selector.
        Generate->engine.keysbool = Generate->engine.catabool = false;
        graphset = 0;
        // Brings the keyboard in line with the emptied graphset. The paste test takes the same two
        // steps in the same order to show keys.
        PianoGraph->loaddriv(0);
        // Puts back the path beside the program, which the Open Scorvex tests replace. The name is
        // appended directly, so ExeDir must end in a separator.
        f().converterPath = Application.ExeDir() + "scorvex";
    }
    // Copies the text window's lines into a vector, so that a test can compare them whole or index
    // from the end.
    std::vector<std::string> memo()
    {
        std::vector<std::string> out;
        for (int i = 0; i < TextForm->Memo1->Lines().Count(); ++i)
            out.push_back(TextForm->Memo1->Lines().Strings(i));
        return out;
    }
    std::vector<Bytes> sent() { return mem->sentBytes(); }
    // The user picks item i of the program list.
    void choose(int i)
    {
        // Setting the index just shows an item, as the OK test relies on. The userChose call is
        // what stands for the user's action and sends the program.
        Instrumentform->InstrCombo->setItemIndex(i);
        Instrumentform->InstrCombo->userChose(i);
    }
};

// ---------------------------------------------------------------- opening windows

TEST_F(ShellTest, ViewItemsOpenTheirWindowsRestoredWithTheirExtraStep)
{
    // The last two fields are the item's extra step: whether the click sets the dotimer flag, and
    // whether it refreshes the Assembly grids.
    struct Case {
        const char *caption;
        TForm *window;
        bool dotimer;
        int initbut;
    };
    const std::vector<Case> cases{
        {"Player", midiplayer, true, 0},      {"Player2", zmidiplayer, true, 0},
        {"Keyboard", PianoGraph, false, 0},   {"Fretboard", GuitarGraph, false, 0},
        {"Assembly", SessionForm, false, 1},  {"Acc Slice", Form4, false, 0},
        {"Arp1", ArpForm, false, 0},          {"Arp2", ArpF3, false, 0},
        {"Arp3", ArpF2, false, 0},            {"Arp1 Alt", ArpForm2, false, 0},
        {"General Midi", Instrumentform, false, 0}};
    for (const Case &c : cases) {
        // Cleared in each round; otherwise the true left by a Player item would still be there for
        // the items that must not set it.
        midiplayer->dotimer = false;
        SessionForm->SG[3]->setCells(1, 1, "@");  // a refresh of the Assembly grids clears it
        // Items are found by caption, and a null result has to stop the test before the click
        // below uses it.
        TMenuItem *it = f().View1->Find(c.caption);
        ASSERT_NE(it, nullptr) << c.caption;
        c.window->Show();
        // The window starts out shown but minimized, so the click has to restore it and not merely
        // show it.
        c.window->setWindowState(wsMinimized);
        it->Click();
        EXPECT_TRUE(c.window->Showing()) << c.caption;
        EXPECT_EQ(c.window->WindowState(), wsNormal) << c.caption;
        EXPECT_EQ(midiplayer->dotimer, c.dotimer) << c.caption;
        // The planted "@" must be gone for the Assembly item and still be there for the others.
        EXPECT_EQ(SessionForm->SG[3]->Cells(1, 1).empty(), c.initbut == 1) << c.caption;
        // Opening Player from the menu does not bring up Mix; the Player 1 button in the next test
        // does.
        EXPECT_FALSE(voiceinfo->Showing()) << c.caption;
        c.window->Hide();
    }
    // Checked after the General Midi item has run last: opened from the menu, the window has no
    // caption that names a target.
    EXPECT_EQ(Instrumentform->Caption(), "Instrument");
}

TEST_F(ShellTest, ButtonsAndTheOtherMenus)
{
    // The buttons take their own path, with more effect than the menu items: this one has to open
    // a second window as well.
    f().Player1Button->Click();
    EXPECT_TRUE(midiplayer->Showing());
    EXPECT_TRUE(voiceinfo->Showing());  // the button also opens Mix
    EXPECT_TRUE(midiplayer->dotimer);
    // Plants a mark in another grid than the menu test does, so two of the refreshed grids are
    // covered between them.
    SessionForm->SG[4]->setCells(2, 2, "@");
    f().AssemblyButton->Click();
    EXPECT_TRUE(SessionForm->Showing());
    EXPECT_EQ(SessionForm->SG[4]->Cells(2, 2), "");  // the grids were refreshed
    f().ViewTextWin1->Click();
    EXPECT_TRUE(TextForm->Showing());
    f().Contents1->Click();
    EXPECT_TRUE(HelpForm->Showing());
    f().About1->Click();
    EXPECT_TRUE(AboutBox->Showing());
    AboutBox->OKButton->Click();
    EXPECT_FALSE(AboutBox->Showing());
    // The interval-number submenu stays hidden.
    EXPECT_FALSE(f().IntervalRoots1->Visible());
    EXPECT_EQ(f().MainMenu1->Items()->Items(0), f().File1);
}

TEST_F(ShellTest, VoicingsPlayedChooseTheViewAndResetArp1)
{
    // Puts each thing the view switch must reset into the wrong state, so that the checks cannot
    // pass on values that were right to begin with.
    auto scramble = [] {
        Generate->Strum->setChecked(true);
        Generate->contstrumcb->setChecked(true);
        ArpForm->moved = true;
        // Reverses the order: entry 1 holds 12 and entry 12 holds 1. No entry keeps its own
        // number, since i = 13 - i has no whole solution.
        for (int i = 1; i <= 12; ++i)
            ArpForm->sortar[i] = static_cast<uint8_t>(13 - i);
    };
    // After a switch both strum boxes are off, the moved flag is cleared and the twelve entries
    // are back in the order 1 to 12.
    auto resetDone = [] {
        EXPECT_FALSE(Generate->Strum->Checked() || Generate->contstrumcb->Checked());
        EXPECT_FALSE(ArpForm->moved);
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(ArpForm->sortar[i], i);
    };
    EXPECT_TRUE(f().Keyboard1->Checked());  // at start
    scramble();
    f().Fretboard1->Click();
    EXPECT_TRUE(f().Fretboard1->Checked());
    EXPECT_FALSE(f().Keyboard1->Checked());
    EXPECT_TRUE(GuitarGraph->Showing());
    // Playing fretboard voicings keeps the fretboard above the other windows. Going back to the
    // keyboard below makes it an ordinary window again.
    EXPECT_EQ(GuitarGraph->FormStyle(), fsStayOnTop);
    resetDone();
    // Scrambled again, so the second switch has to do the reset itself and cannot live off the
    // first one.
    scramble();
    f().Keyboard1->Click();
    EXPECT_TRUE(f().Keyboard1->Checked());
    EXPECT_FALSE(f().Fretboard1->Checked());
    EXPECT_EQ(GuitarGraph->FormStyle(), fsNormal);
    resetDone();
}

TEST_F(ShellTest, FretsStringsAndKeyboardSpans)
{
    // The caption is one more than the tag: tag 1 is "2 Frets", tag 4 "5 Frets" and tag 11 "12
    // Frets".
    EXPECT_TRUE(f().fretItems[4]->Checked());  // "5 Frets" at design
    // None of these is the starting tag 4, so each click has to change the span. Tag 6 gives 20 +
    // 6 * 50 = 320.
    for (auto [tag, span] : std::vector<std::pair<int, int>>{{1, 70}, {11, 570}, {6, 320}}) {
        f().fretItems[tag]->Click();
        EXPECT_EQ(GuitarGraph->fretdis, span) << tag;
        // The items act as a group: after a click the clicked one is ticked and the other ten are
        // not.
        for (int t = 1; t <= 11; ++t)
            EXPECT_EQ(f().fretItems[t]->Checked(), t == tag);
    }
    EXPECT_EQ(f().fretItems[1]->Caption(), "2 Frets");
    EXPECT_EQ(f().fretItems[11]->Caption(), "12 Frets");

    // A click flips the string's tick and its playing flag together. String 2 is looked at to see
    // that its neighbour is left alone.
    f().stringItems[3]->Click();
    EXPECT_FALSE(f().stringItems[3]->Checked());
    EXPECT_FALSE(GuitarGraph->stplay[3]);
    EXPECT_TRUE(GuitarGraph->stplay[2]);
    f().stringItems[3]->Click();
    EXPECT_TRUE(GuitarGraph->stplay[3]);

    // An arbitrary start for the neck, so the sum below cannot come out right by chance.
    PianoGraph->lastneckpos = 100;
    struct Case {
        int item;
        uint16_t keydis;
        bool spread;
    };
    // Begins with item 4 because the reset has already chosen 12 Keys; the first click then makes
    // a real change.
    for (const Case &c : std::vector<Case>{{4, 720, true}, {1, 180, false}, {2, 360, true}, {3, 540, true}}) {
        f().keySpanMenu[c.item]->Click();
        EXPECT_EQ(PianoGraph->keydis, c.keydis) << f().keySpanMenu[c.item]->Caption();
        EXPECT_EQ(f().Spread1->Checked(), c.spread) << c.item;
        // The position is counted from lastneckpos each time and does not add up: 720 gives 820,
        // and the next item gives 280, not 1000.
        EXPECT_EQ(PianoGraph->neckpos, 100 + c.keydis);
    }
}

TEST_F(ShellTest, HintsSwitchTwice)
{
    EXPECT_FALSE(f().onHints->Checked());
    EXPECT_EQ(f().onHints->Caption(), "Hints Off");
    // One click has to change the tick, this item's caption and the keyboard window's own hints
    // caption together.
    f().onHints->Click();
    EXPECT_TRUE(f().onHints->Checked());
    EXPECT_EQ(f().onHints->Caption(), "Hints On");
    EXPECT_EQ(PianoGraph->hintskbd->Caption(), "Hints On");
    // A sample from the windows concerned: two forms, and controls on the main, instrument and
    // help windows.
    for (TControl *c : std::vector<TControl *>{&f(), f().location, PianoGraph, Instrumentform->setinstr, HelpForm->search})
        EXPECT_TRUE(c->ShowHint()) << c->Name();
    f().onHints->Click();
    EXPECT_FALSE(f().onHints->Checked());
    EXPECT_EQ(f().onHints->Caption(), "Hints Off");
    EXPECT_EQ(PianoGraph->hintskbd->Caption(), "Hints Off");
    for (TControl *c : std::vector<TControl *>{&f(), f().location, PianoGraph, Instrumentform->setinstr, HelpForm->search})
        EXPECT_FALSE(c->ShowHint()) << c->Name();
    // Windows outside the list keep their own setting.
    EXPECT_TRUE(TextForm->ShowHint());
}

TEST_F(ShellTest, NewClearsTheWorkingPageOnly)
{
    f().page->setValue(2);
    put(1, "C  E  G  ");
    put(2, "D  F  A  ");
    // Boxes 1 to 16 hold the chords and 17 to 32 their names, so box 18 is the name of input 2.
    f().Edit[18]->setText("mine");
    curpage.range = "x";
    f().Variancecheck->setChecked(true);
    f().userlib = true;
    // Called once the boxes are filled and the option is ticked, so New meets a page with content
    // to clear and an option to keep.
    f().getscreen();
    // Text in a stored page. New empties curpage and the boxes, and must leave the stored pages
    // alone.
    chordpages[1].chords[1] = "A  C  E  ";
    // A copy, not a reference, because it is compared after New to show that the parsed inputs
    // were not touched.
    const auto parsed = inputrecs;
    const int16_t parsedCount = inputnum;
    f().New1->Click();
    // The page number stays at 2: New empties the page in place and does not go back to the first
    // one.
    EXPECT_EQ(curpagenum, 2);
    EXPECT_EQ(f().page->Value(), 2);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(curpage.chords[k], "") << k;
        EXPECT_EQ(curpage.chnms[k], "") << k;
        EXPECT_EQ(f().Edit[k]->Text(), "") << k;
        EXPECT_EQ(f().Edit[16 + k]->Text(), "") << k;
    }
    EXPECT_EQ(curpage.range, "");
    EXPECT_FALSE(f().userlib);
    EXPECT_TRUE(curpage.varianceord[1]);  // options kept
    EXPECT_EQ(chordpages[1].chords[1], "A  C  E  ");
    EXPECT_EQ(inputnum, parsedCount);  // parsed inputs wait for the next parse
    EXPECT_EQ(inputrecs[1].sixset, parsed[1].sixset);
}

// ---------------------------------------------------------------- Open Scorvex

TEST_F(ShellTest, OpenScorvexMissingNamesThePathAndChangesNothing)
{
    // The temporary directory is empty, so the path is well formed but names a file that does not
    // exist.
    QTemporaryDir dir;
    f().converterPath = dir.path().toStdString() + "/scorvex";
    f().OpenScorvex1->Click();
    // The failure is reported by one message that contains the path tried.
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_NE(dlg->messages[0].find(f().converterPath), std::string::npos);
    // A bare name would be searched for on PATH: never started.
    f().converterPath = "sh";
    f().OpenScorvex1->Click();
    // Messages add up over the test, so the second failure makes two, and the new one is at index
    // 1.
    ASSERT_EQ(dlg->messages.size(), 2u);
    EXPECT_NE(dlg->messages[1].find("sh"), std::string::npos);
}

TEST_F(ShellTest, OpenScorvexStartsTheConverterByPathWithoutArguments)
{
    // A small shell script takes the converter's place and leaves a file behind, which shows both
    // that it ran and what it was given.
    QTemporaryDir dir;
    const QString marker = dir.path() + "/ran";
    const QString script = dir.path() + "/scorvex";
    {
        // The enclosing block ends the QFile's life, so the script is written out and closed
        // before it is started.
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // "$#" is the shell's count of arguments. It goes into the marker file, with the path in
        // quotes in case it contains blanks.
        s.write(("#!/bin/sh\necho \"$#\" > '" + marker + "'\n").toUtf8());
    }
    // A file written this way is not executable by itself; without the execute permission the
    // start would fail.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f().converterPath = script.toStdString();
    f().OpenScorvex1->Click();
    EXPECT_TRUE(dlg->messages.empty());
    // The shell makes the file before the echo fills it: waited for until it holds the count.
    for (int i = 0; i < 200 && QFileInfo(marker).size() == 0; ++i)
        QThread::msleep(10);
    // The wait lasts at most 200 * 10 ms, two seconds. If the script did not run by then, the open
    // below fails and ends the test.
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    // echo ends its output with a line break, which is trimmed off before the comparison.
    EXPECT_EQ(m.readAll().trimmed(), "0");
}

// ---------------------------------------------------------------- closing

TEST_F(ShellTest, CloseQuestionAnswers)
{
    struct Case {
        const char *what;
        std::function<void(TForm &)> act;  // empty: the dialog is dismissed without an answer
        bool canClose;
        bool timerOff;
    };
    // Dismissing the dialog lets the window close, as Yes does, but leaves the timer running. No
    // keeps the window open, with the timer untouched.
    const std::vector<Case> cases{
        {"Yes", [](TForm &) { SaveForm->yes->Click(); }, true, true},
        {"No", [](TForm &) { SaveForm->no->Click(); }, false, false},
        {"dismissed", [](TForm &w) { w.Hide(); }, true, false},
    };
    for (const Case &c : cases) {
        midiplayer->Timer1->setEnabled(true);
        closeyes = closeno = closecancel = true;  // a second showing starts with all three false
        // Queues what is to happen once the question is shown, as the modal dialog would otherwise
        // wait for a user.
        dlg->modalActions.push_back(c.act);
        // Starts as the opposite of the expected answer, so the query has to write it for the
        // check to pass.
        bool can = !c.canClose;
        f().FormCloseQuery(&f(), can);
        EXPECT_EQ(can, c.canClose) << c.what;
        EXPECT_EQ(!midiplayer->Timer1->Enabled(), c.timerOff) << c.what;
        EXPECT_FALSE(closecancel) << c.what;
        EXPECT_FALSE(SaveForm->Showing()) << c.what;
    }
    // No and the dismissal leave the timer on, so it is switched off by hand before the test ends.
    midiplayer->Timer1->setEnabled(false);
    EXPECT_EQ(SaveForm->Label1->Caption(), "Close Quorvantix?");
    EXPECT_FALSE(SaveForm->cancel->Visible());
}

TEST_F(ShellTest, OnCloseStopsWhatPlaysAndTheClock)
{
    // Player 1's own Stop runs: the loop and the Repeat Count end, and their notes are released.
    for (auto [play, repeat] : std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, true}}) {
        // The three rounds are nothing playing, the loop playing and a repeat count running. The
        // clock must stop in each, also when there is nothing else to stop.
        storeplay = play;
        midiplayer->repeatbool = repeat;
        midiplayer->Timer1->setEnabled(true);
        f().FormClose(&f());
        EXPECT_FALSE(storeplay) << play << repeat;
        EXPECT_FALSE(midiplayer->repeatbool) << play << repeat;
        EXPECT_FALSE(midiplayer->Timer1->Enabled());
    }
}

// ---------------------------------------------------------------- skins

TEST_F(ShellTest, SkinWhileASkinIsActiveClosesNothing)
{
    // These two are among the windows that a change from no skin closes, so they would show it if
    // the change closed anything here.
    Generate->Show();
    GuitarGraph->Show();
    // White is planted because Air asks for black labels; with black already there the recolouring
    // could not be seen.
    labelColour(clWhite);
    f().skinMenu[static_cast<size_t>(skinIndex("Air"))]->Click();
    EXPECT_EQ(f().sSkinManager1->SkinName(), "Air");
    EXPECT_TRUE(f().sSkinManager1->Active());
    EXPECT_TRUE(f().sSkinManager1->SkinLoaded());
    EXPECT_FALSE(skinSheetInForce().isEmpty());
    EXPECT_FALSE(f().drkskn);
    EXPECT_EQ(midiplayer->labcolor, clBlack);
    EXPECT_EQ(labelColour(), clBlack);
    // The casts give the list one element type, which the loop needs as the windows are of
    // different classes. The last three were hidden by the reset, so the click itself must have
    // shown them.
    for (TForm *w : {static_cast<TForm *>(Generate), static_cast<TForm *>(GuitarGraph),
                     static_cast<TForm *>(midiplayer), static_cast<TForm *>(voiceinfo), static_cast<TForm *>(PianoGraph)})
        EXPECT_TRUE(w->Showing()) << w->Caption();
    EXPECT_TRUE(dlg->messages.empty());
}

TEST_F(ShellTest, EverySkinItemSetsItsFlagsAndShowsTheThreeWindows)
{
    for (int i = 1; i < skinItemCount; ++i) {
        const SkinItem &skin = skinItems()[static_cast<size_t>(i)];
        // Each value the click must set is first given its opposite: the label colour here, drkskn
        // and labcolor below.
        labelColour(skin.label == clBlack ? clWhite : clBlack);
        // Hides all the windows so that those found open afterwards were opened by this click and
        // not by the round before.
        for (TForm *w : allWindows())
            w->Hide();
        Generate->Show();
        f().drkskn = !skin.dark;
        midiplayer->labcolor = skin.label == clBlack ? clWhite : clBlack;
        f().skinMenu[static_cast<size_t>(i)]->Click();
        EXPECT_EQ(f().skinMenu[static_cast<size_t>(i)]->Caption(), skin.caption);
        EXPECT_EQ(f().sSkinManager1->SkinName(), skin.skin);
        EXPECT_TRUE(f().sSkinManager1->Active()) << skin.caption;
        EXPECT_EQ(f().drkskn, skin.dark) << skin.caption;
        EXPECT_EQ(midiplayer->labcolor, skin.label) << skin.caption;
        EXPECT_EQ(labelColour(), skin.label) << skin.caption;
        EXPECT_TRUE(Generate->Showing()) << skin.caption;  // a skin was active: nothing closed
        EXPECT_TRUE(midiplayer->Showing() && voiceinfo->Showing() && PianoGraph->Showing()) << skin.caption;
        EXPECT_FALSE(f().skinMenu[static_cast<size_t>(i)]->Checked());  // plain items
    }
}

TEST_F(ShellTest, NoSkinThenASkin)
{
    // With all the windows open, the check can tell those that No Skin closes from those it leaves
    // alone.
    for (TForm *w : allWindows())
        w->Show();
    f().skinMenu[0]->Click();
    EXPECT_FALSE(f().sSkinManager1->Active());
    // The style sheet in force must be gone as well; the manager's inactive flag alone would not
    // show that.
    EXPECT_TRUE(skinSheetInForce().isEmpty());
    EXPECT_FALSE(f().drkskn);
    EXPECT_EQ(midiplayer->labcolor, clBlack);
    // Closed and left closed: Player 2, generator, Sequencer, fretboard, Grid, Arp1..3, Sync Arps.
    for (TForm *w : std::vector<TForm *>{zmidiplayer, Generate, LayoutForm, GuitarGraph, pianoroll, ArpForm, ArpF3, ArpF2, syncarps})
        EXPECT_FALSE(w->Showing()) << w->Name();
    // Windows outside the list stay as they were (Arp1's own close also closes the Alt
    // arpeggiators, so those are not asked about here).
    for (TForm *w : std::vector<TForm *>{midiplayer, PianoGraph, voiceinfo, TextForm, HelpForm})
        EXPECT_TRUE(w->Showing()) << w->Name();

    // Opens again what No Skin has just closed, because going from no skin to a skin closes a
    // shorter list.
    for (TForm *w : allWindows())
        w->Show();
    f().skinMenu[static_cast<size_t>(skinIndex("Fluent Night"))]->Click();
    EXPECT_TRUE(f().drkskn);
    EXPECT_EQ(midiplayer->labcolor, clWhite);
    EXPECT_EQ(labelColour(), clWhite);
    // From no skin the seven windows were closed; Player 2 and the arpeggiators stay open.
    for (TForm *w : std::vector<TForm *>{Generate, LayoutForm, GuitarGraph, pianoroll})
        EXPECT_FALSE(w->Showing()) << w->Name();
    for (TForm *w : std::vector<TForm *>{midiplayer, PianoGraph, voiceinfo, zmidiplayer, ArpForm, syncarps})
        EXPECT_TRUE(w->Showing()) << w->Name();
}

TEST_F(ShellTest, UnreadableSkinKeepsThePlainLookWithOneMessage)
{
    QTemporaryDir dir;
    // Points the manager at an empty directory, so that a valid menu item leads to a sheet that
    // cannot be read.
    f().sSkinManager1->setSkinDirectory(dir.path().toStdString() + "/");
    Generate->Show();
    labelColour(clWhite);
    f().skinMenu[static_cast<size_t>(skinIndex("Deep Purple"))]->Click();
    ASSERT_EQ(dlg->messages.size(), 1u);
    // The message carries the full path built from the directory, the sheet name "DeepPurple" and
    // the ".qss" ending, not the menu caption.
    EXPECT_NE(dlg->messages[0].find(dir.path().toStdString() + "/DeepPurple.qss"), std::string::npos);
    EXPECT_TRUE(skinSheetInForce().isEmpty());
    // The chosen name is kept although its sheet could not be loaded.
    EXPECT_EQ(f().sSkinManager1->SkinName(), "DeepPurple");
    // False and black are also what the item table gives for Deep Purple, so these checks hold for
    // the plain look and for the skin alike.
    EXPECT_FALSE(f().drkskn);
    EXPECT_EQ(midiplayer->labcolor, clBlack);
    EXPECT_EQ(labelColour(), clBlack);
    // A skin was active before the click, so the generator stays open even though the new one
    // failed to load.
    EXPECT_TRUE(Generate->Showing());
    EXPECT_TRUE(midiplayer->Showing() && voiceinfo->Showing() && PianoGraph->Showing());
}

// ---------------------------------------------------------------- Paste to Text Win

TEST_F(ShellTest, PasteAppendsAndNeverClears)
{
    const std::vector<std::string> start{"***Right-click to copy selection and paste to word processor***", std::string(10, ' ')};
    EXPECT_EQ(memo(), start);
    f().keyfield->setText("C Major");
    f().RunList1->Click();
    // No chords have been generated, so the paste adds just the blank row and the heading from
    // keyfield.
    EXPECT_EQ(memo(), (std::vector<std::string>{start[0], start[1], std::string(10, ' '), "C Major"}));
    // With a generated scale heading the generator's selector names it.
    Generate->engine.keysbool = true;
    Generate->ComboBox1->setText("D Dorian");
    Generate->outlist->Items().Add("D  F  A  Minor      __");
    Generate->outlist->Items().Add("not counted");
    // The list holds two rows but the count says one, so the second must not be pasted. The count
    // decides, not the list's length.
    genlistnum = 1;
    f().RunList1->Click();
    const auto lines = memo();
    // Four lines from before, then a blank row, the heading and one chord make seven.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "D Dorian");
    // The first "_" is at index 20, so 20 characters are kept and 34 blanks fill the row to 54.
    EXPECT_EQ(lines[6], "D  F  A  Minor      " + std::string(34, ' '));
    f().Inputslist->Click();
    EXPECT_EQ(memo().back(), "Inputs:");
    f().extlist->Click();
    EXPECT_EQ(memo().back(), extsubchords->Caption());
    Varianceform->list->Items().Clear();
    for (const char *line : {"v1", "v2", "beyond the count"})
        Varianceform->list->Items().Add(line);
    // As with the run list, a count limits what is pasted: the third line of the list must not
    // appear.
    Varianceform->rl.extsubnums = 2;
    f().VarList->Click();
    EXPECT_EQ(memo().back(), "v2");
    // Two rows follow the heading, which puts it third from the end.
    EXPECT_EQ(memo()[memo().size() - 3], Varianceform->Caption());
    EXPECT_FALSE(TextForm->Showing());  // pasting does not open the window
}

TEST_F(ShellTest, PasteKeyboardAndFretboardEmptyTheClipboard)
{
    // C# and F# shown: black keys of both drawn octaves, four of them.
    graphset = (1u << 12) | (1u << 5);
    // The keyboard has to take over the new graphset before the paste reads which keys it shows.
    PianoGraph->loaddriv(0);
    // The paste takes the chord's text for its heading from the clipboard, so it has to be there
    // before the click.
    clipboard().setAsText("C# F# ");
    f().Fretlist->Click();
    auto lines = memo();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], PianoGraph->Caption() + "      ( C# F# )");
    // Four shown black keys take two characters each: 77 - 8 + 69 = 138.
    EXPECT_EQ(lines[6].size(), 77u - 4 * 2 + 69u);
    EXPECT_EQ(lines[9].size(), 45u + 69u);
    // Pasting uses the clipboard text up, so a second paste without a new copy would have an empty
    // heading.
    EXPECT_EQ(clipboard().AsText(), "");

    clipboard().setAsText("F  ");
    graphset = 1u << 4;
    f().Fretboard001->Click();
    lines = memo();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[11], GuitarGraph->Caption() + "      ( F  )");
    EXPECT_EQ(lines[12].substr(0, 9), "|--00---|");
    EXPECT_EQ(clipboard().AsText(), "");
    // Degree display counts the open strings from the page's root.
    letmode = false;
    // String 1's open class 3 counts as 2 from root 1, so class 4 of the mask moves from fret 1 to
    // fret 2.
    fileroot = 1;
    f().Fretboard001->Click();
    EXPECT_EQ(memo()[21].substr(0, 20), "|---------||--00---|");
    // resetShell touches neither letmode nor fileroot, so both are put back here for the tests
    // that follow.
    letmode = true;
    fileroot = 0;
}

// ---------------------------------------------------------------- instrument window

TEST_F(ShellTest, ProgramChoiceSendsOnTheSpinChannelAndBothUndosRedo)
{
    // Set All to Opened with nothing opened: nothing changes or goes out, its Undo is enabled
    // and sends nothing either.
    Instrumentform->setinstr->Click();
    EXPECT_TRUE(Instrumentform->setundo->Enabled());
    Instrumentform->setundo->Click();
    EXPECT_TRUE(sent().empty());

    // The spin counts channels from 1 and the MIDI status byte from 0, so channel 3 sends 0xC2.
    Instrumentform->chanSpin->setValue(3);
    choose(25);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC2, 25}}));
    EXPECT_EQ(Instrumentform->instrLab->Caption(), "25,Acoustic Guitar (steel)");
    EXPECT_TRUE(Instrumentform->undo2->Enabled());
    choose(40);
    // Forgets the messages of the two choices, so that the list below holds what the undo presses
    // send and nothing else.
    mem->clearSent();
    // The first press goes back to 25 and the second returns to 40, since undo exchanges the old
    // program and the new one.
    Instrumentform->undo2->Click();
    Instrumentform->undo2->Click();
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC2, 25}, {0xC2, 40}}));

    mem->clearSent();
    // Fills the opened programs by hand. Channel 2 gets 128, which is no program, so it must be
    // missing from what is sent.
    Instrumentform->arin[1] = 10;
    Instrumentform->arin[3] = 127;
    Instrumentform->arin[16] = 5;
    Instrumentform->arin[2] = 128;
    Instrumentform->setinstr->Click();
    // One message for each channel with a program, in channel order; channel 16 is status byte
    // 0xCF.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC0, 10}, {0xC2, 127}, {0xCF, 5}}));
    mem->clearSent();
    Instrumentform->setundo->Click();  // only channel 3 had a program before
    Instrumentform->setundo->Click();
    // The first press gives channel 3 its 40 back and the second sends 127 again. Channels 1 and
    // 16 had no program before, so they send nothing.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC2, 40}, {0xC2, 127}}));

    // A channel without a program empties the label.
    Instrumentform->chanSpin->setValue(5);
    EXPECT_EQ(Instrumentform->instrLab->Caption(), "");
    Instrumentform->chanSpin->setValue(1);
    // Channel 1 still has its 10, because an undo without an earlier program leaves the channel as
    // it is.
    EXPECT_EQ(Instrumentform->instrLab->Caption(), "10,Music Box");
}

TEST_F(ShellTest, OkWritesTheCaptionTargetAndSendsNothing)
{
    struct Case {
        const char *caption;
        // Read through a function because the targets sit in different windows and have different
        // integer types.
        std::function<int()> target;  // the channel written
    };
    const std::vector<Case> cases{
        {"Keyboard Instrument", [] { return int(PianoGraph->pianochan); }},
        {"GuitarGraph Instrument", [] { return int(GuitarGraph->guitarchan); }},
        {"Arp1 Instrument", [] { return int(ArpForm->arpgchn); }},
        {"Arp2 Instrument", [] { return int(ArpF3->arpgchn); }},
        {"Arp3 Instrument", [] { return int(ArpF2->arpgchn); }},
        {"List Instrument", [] { return int(Generate->outputchan); }},
    };
    // The six channels are saved here and put back after the first loop, since resetShell does not
    // restore them.
    const uint8_t pianochan = PianoGraph->pianochan;
    const int outputchan = Generate->outputchan;
    const int16_t guitarchan = GuitarGraph->guitarchan;
    const int32_t arpchans[3] = {ArpForm->arpgchn, ArpF3->arpgchn, ArpF2->arpgchn};
    for (const Case &c : cases) {
        Instrumentform->setCaption(c.caption);
        Instrumentform->Show();
        Instrumentform->chanSpin->setValue(1);
        // Set to 1 first, so that going to 9 is a change even if the spin was already there.
        Instrumentform->chanSpin->setValue(9);
        EXPECT_EQ(c.target(), 9) << c.caption;  // the spin writes the channel at once
        Instrumentform->InstrCombo->setItemIndex(33);  // shown, not chosen
        mem->clearSent();
        Instrumentform->okinstr->Click();
        EXPECT_TRUE(Instrumentform->okins);
        EXPECT_EQ(c.target(), 9) << c.caption;
        // OK confirms the channel. Program 33 was shown in the list but not chosen, so nothing may
        // go out.
        EXPECT_TRUE(sent().empty()) << c.caption;
        EXPECT_FALSE(Instrumentform->Showing()) << c.caption;
        // Cleared for the next round, where OK must set it again.
        Instrumentform->okins = false;
    }
    PianoGraph->pianochan = pianochan;
    Generate->outputchan = outputchan;
    GuitarGraph->guitarchan = guitarchan;
    ArpForm->arpgchn = arpchans[0];
    ArpF3->arpgchn = arpchans[1];
    ArpF2->arpgchn = arpchans[2];
    // These captions have no target, so OK just closes the window and the channels compared below
    // keep their values.
    for (const char *caption : {"Arp1 Alt Instrument", "Arp2 Alt Instrument", "Arp3 Alt Instrument",
                                "Player Instruments", "Sequencer Instrument"}) {
        Instrumentform->setCaption(caption);
        Instrumentform->Show();
        Instrumentform->chanSpin->setValue(12);
        Instrumentform->okinstr->Click();
        EXPECT_FALSE(Instrumentform->Showing()) << caption;
        EXPECT_EQ(PianoGraph->pianochan, pianochan) << caption;
        EXPECT_EQ(GuitarGraph->guitarchan, guitarchan) << caption;
        EXPECT_EQ(ArpForm->arpgchn, arpchans[0]) << caption;
        EXPECT_EQ(ArpF2->arpgchn, arpchans[2]) << caption;
        EXPECT_EQ(Generate->outputchan, outputchan) << caption;
    }
}

TEST_F(ShellTest, MidiOffSendsThePortReset)
{
    choose(1);  // opens the port
    mem->clearSent();
    Instrumentform->mdioffbut->Click();
    // For each channel, controller 64 with 0 releases the sustain pedal and controller 123 turns
    // all notes off. That makes 32 messages, compared in exactly this order.
    std::vector<Bytes> expect;
    for (uint8_t c = 0; c < 16; ++c) {
        expect.push_back({static_cast<uint8_t>(0xB0 + c), 64, 0});
        expect.push_back({static_cast<uint8_t>(0xB0 + c), 123, 0});
    }
    EXPECT_EQ(sent(), expect);
    // The messages alone do not show it: the port itself must have been reset too, and just once.
    EXPECT_EQ(mem->resetCount(), 1);
}

TEST_F(ShellTest, ShowSelectsTheProgramOfTheLastChoice)
{
    Instrumentform->instrnum = 77;
    Instrumentform->Show();
    EXPECT_EQ(Instrumentform->InstrCombo->Text(), "77,Shakahachi");
    // The reset runs FormCreate again before each test. A list that was added to and not rebuilt
    // would hold more than 128 items.
    EXPECT_EQ(Instrumentform->InstrCombo->Items().Count(), 128);
}

// ---------------------------------------------------------------- Info, Text, Scaleby

TEST_F(ShellTest, InfoOkShowsTheTickedView)
{
    struct Case {
        bool keyboard, fretboard;
    };
    // With neither view ticked, OK opens nothing, which is the case where graphclick has to
    // survive.
    for (const Case &c : std::vector<Case>{{false, false}, {true, false}, {false, true}}) {
        f().Keyboard1->setChecked(c.keyboard);
        f().Fretboard1->setChecked(c.fretboard);
        // Both windows are hidden first, so the one that shows afterwards was opened by OK.
        PianoGraph->Hide();
        GuitarGraph->Hide();
        graphclick = true;  // a redraw of the fretboard clears it
        Inputinfo->Show();
        Inputinfo->OK->Click();
        EXPECT_FALSE(Inputinfo->Showing());
        EXPECT_EQ(PianoGraph->Showing(), c.keyboard);
        EXPECT_EQ(GuitarGraph->Showing(), c.fretboard);
        // The flag stays set only when no view was opened; showing either one clears it.
        EXPECT_EQ(graphclick, !c.fretboard && !c.keyboard);
    }
    EXPECT_EQ(Inputinfo->Label1->Caption(), "Enter notes on the fretboard or keyboard");
    EXPECT_EQ(Inputinfo->Label2->Caption(), "And right-click on line to select 'Paste'.");
    EXPECT_EQ(Inputinfo->FormStyle(), fsStayOnTop);
}

TEST_F(ShellTest, TextWindowStartsWithTheInstructionAndZoomsOncePerClockCount)
{
    EXPECT_EQ(memo(), (std::vector<std::string>{"***Right-click to copy selection and paste to word processor***",
                                                std::string(10, ' ')}));
    TextForm->Show();
    const int w = TextForm->ClientWidth();
    bool handled = false;
    // The wheel without Shift must leave the size alone.
    TextForm->FormMouseWheelUp(TextForm, TShiftState{}, 0, 0, handled);
    EXPECT_EQ(TextForm->ClientWidth(), w);  // no Shift: nothing
    // The clock is shared with the player, so its value is kept and put back at the end.
    const int32_t clock = midiplayer->arpseqtim;
    // The two counts differ, so the first wheel step is accepted. The next two come at the same
    // count 5 and must be ignored.
    midiplayer->lastarpseqtim = 4;
    midiplayer->arpseqtim = 5;
    for (int i = 0; i < 3; ++i)
        TextForm->FormMouseWheelUp(TextForm, TShiftState{ssShift}, 0, 0, handled);
    // One step of 5 percent in whole numbers: a width of 500 becomes 525, not the 578 that three
    // steps would give.
    EXPECT_EQ(TextForm->ClientWidth(), w * 105 / 100);
    midiplayer->arpseqtim = 6;
    TextForm->FormMouseWheelDown(TextForm, TShiftState{ssShift}, 0, 0, handled);
    // Down takes 95 percent of the new width. For 500 that is 525 * 95 / 100 = 498, so up and down
    // do not cancel out and the width has to be set back below.
    EXPECT_EQ(TextForm->ClientWidth(), (w * 105 / 100) * 95 / 100);
    TextForm->setClientWidth(w);
    midiplayer->arpseqtim = clock;
}

namespace {
// Every control's place and font size in a window, to undo a scaling the window cannot undo
// itself (scaling back by the inverse would not round back to the same pixels).
class SavedLayout {
public:
    // Reads the whole layout at once, so the object must be made before the window is scaled.
    explicit SavedLayout(TForm &w) : form(w), formFont(w.Font().Size()) { save(w); }
    void restore()
    {
        form.Font().setSize(formFont);
        // Parents before children: a child with its parent's font copies the restored one.
        for (const Saved &s : saved) {
            s.c->setBounds(s.l, s.t, s.w, s.h);
            if (s.parentFont) {
                s.c->setParentFont(true);
            } else {
                s.c->Font().setSize(s.size);
                s.c->setParentFont(false);
            }
        }
        // Gives back the size and leaves the window where it is now. The size is set last, after
        // the controls have their places.
        form.setBounds(form.Left(), form.Top(), width, height);
    }

private:
    // Points at the control without owning it, so the window's controls must still exist when
    // restore runs.
    struct Saved {
        TControl *c;
        int l, t, w, h, size;
        bool parentFont;
    };
    // Walks down the tree and records each control before its own children. restore relies on this
    // order.
    void save(TControl &parent)
    {
        for (TControl *c : parent.Controls()) {
            saved.push_back({c, c->Left(), c->Top(), c->Width(), c->Height(), c->Font().Size(), c->ParentFont()});
            save(*c);
        }
    }
    // Declared before width and height because their initialisers read it, and members are
    // initialised in the order of declaration.
    TForm &form;
    int formFont;
    int width = form.Width(), height = form.Height();
    std::vector<Saved> saved;
};
}  // namespace

TEST_F(ShellTest, DoScaleScalesTheMainWindow)
{
    // Taken before the scaling, since it can restore just what it has seen.
    SavedLayout before(f());
    const int w = f().ClientWidth();
    EXPECT_EQ(Form6->doscale->Value(), 100);
    Form6->doscale->setValue(110);
    Form6->excscale->Click();
    EXPECT_EQ(f().ClientWidth(), w * 110 / 100);
    // Sets the width back by hand first, so that a scaling by the Restore button would show in the
    // next check.
    f().setClientWidth(w);
    Form6->excrestore->Click();  // no action
    EXPECT_EQ(f().ClientWidth(), w);
    // The test expects to find 100 here when it begins, and resetShell does not touch this value.
    Form6->doscale->setValue(100);
    before.restore();
}

// ---------------------------------------------------------------- help window

TEST_F(ShellTest, HelpWindowPagesAndSearchButton)
{
    HelpForm->FormCreate();  // the guide beside the test program may be missing: load ours
    HelpForm->loadGuide(shippedGuide);
    // Tabs and page texts are indexed from 1 and the captions from 0, hence the p - 1.
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(HelpForm->tabs[p]->Caption(), helpPageCaptions()[static_cast<size_t>(p - 1)]);
    EXPECT_EQ(HelpForm->Hint(), "Selecting or Double clicking a word sets up Search.");
    // Tab 4 is page index 3. The search button goes with the first page, so it is hidden here and
    // comes back with tab 1.
    HelpForm->tabs[4]->Click();
    EXPECT_EQ(HelpForm->PageIndex(), 3);
    EXPECT_FALSE(HelpForm->search->Visible());
    EXPECT_TRUE(HelpForm->pageText[4]->Visible());
    HelpForm->tabs[1]->Click();
    EXPECT_TRUE(HelpForm->search->Visible());
}

TEST_F(ShellTest, HelpSearches)
{
    TRichEdit &guide = *HelpForm->RichEdit1;
    const std::string text = guide.Text();
    // Runs the dialog's handler directly, without showing the dialog: the text goes into the box
    // first because the handler reads it there.
    auto find = [](const std::string &what) {
        HelpForm->FindDialog1->FindText->setText(what);
        HelpForm->FindDialog1Find(nullptr);
    };
    // Not found: nothing selected, no message.
    find("no such words anywhere");
    EXPECT_EQ(guide.SelLength(), 0);
    EXPECT_EQ(HelpForm->FoundAt, -1);
    EXPECT_TRUE(dlg->messages.empty());
    // Repeated find goes on to the second occurrence.
    const int first = static_cast<int>(text.find("[Run List]"));
    const int second = static_cast<int>(text.find("[Run List]", static_cast<size_t>(first) + 1));
    ASSERT_GT(second, first);
    // An impossible left-over value, so the 0 found after the first search must have been written
    // by it.
    midiplayer->ploptions.StartPos = 99;
    find("[run list]");
    EXPECT_EQ(guide.SelStart(), first);
    EXPECT_EQ(guide.SelLength(), 10);
    EXPECT_EQ(midiplayer->ploptions.StartPos, 0);  // a new search
    find("[run list]");
    EXPECT_EQ(guide.SelStart(), second);
    // The repeated search starts just behind the first match, whose text is ten characters long.
    EXPECT_EQ(midiplayer->ploptions.StartPos, first + 10);
    // Eight characters starting with "[Syncop" find the first "[Syncopate]" and select eight.
    guide.setSelLength(0);
    guide.setSelStart(0);
    find("[Syncop2");
    EXPECT_EQ(guide.SelStart(), static_cast<int>(text.find("[Syncopate]")));
    // "[Syncop2" is searched for as "[Syncopate]", but the selection has the length of the text
    // typed, which is eight.
    EXPECT_EQ(guide.SelLength(), 8);
    // From another page the first page comes to the front.
    guide.setSelLength(0);
    // Moves away from the first page, so the search has to bring it back to make its selection
    // visible.
    HelpForm->setPageIndex(6);
    HelpForm->searchFor("[Step Pause");
    EXPECT_EQ(HelpForm->PageIndex(), 0);
    EXPECT_EQ(guide.SelStart(), static_cast<int>(text.find("[Step Pause")));
    EXPECT_TRUE(HelpForm->Showing());
    // Selecting text puts it on the clipboard.
    EXPECT_EQ(clipboard().AsText(), "[Step Pause");
}

TEST_F(ShellTest, HelpSizeStepsEveryPage)
{
    // The pages may differ in size, so each is compared with its own starting value.
    std::vector<int> sizes;
    for (int p = 1; p <= 12; ++p)
        sizes.push_back(HelpForm->pageText[p]->Font().Size());
    HelpForm->sUpDown1->press(btNext);
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(HelpForm->pageText[p]->Font().Size(), sizes[static_cast<size_t>(p - 1)] + 1) << p;
    // Two steps down from one above the start end one below it, and the last press of the test
    // returns to the start.
    HelpForm->sUpDown1->press(btPrev);
    HelpForm->sUpDown1->press(btPrev);
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(HelpForm->pageText[p]->Font().Size(), sizes[static_cast<size_t>(p - 1)] - 1) << p;
    HelpForm->sUpDown1->press(btNext);
}

TEST_F(ShellTest, MissingHelpFileStillOpensAndFindsNothing)
{
    HelpForm->loadGuide("/nonexistent/quorvantix-help.txt");
    EXPECT_FALSE(HelpForm->guideLoaded);
    EXPECT_NE(HelpForm->RichEdit1->Text().find("/nonexistent/quorvantix-help.txt"), std::string::npos);
    // The message on the first page contains the path and so the word "help". The search must
    // still report no match, because no guide is loaded.
    HelpForm->searchFor("help");
    EXPECT_EQ(HelpForm->FoundAt, -1);
    EXPECT_EQ(HelpForm->RichEdit1->SelLength(), 0);
    EXPECT_TRUE(HelpForm->Showing());
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(HelpForm->tabs[p]->Caption(), helpPageCaptions()[static_cast<size_t>(p - 1)]);
    EXPECT_TRUE(dlg->messages.empty());
}

// Return in the Find box runs "Find Next" (the dialog's default button), as a click does; each
// Return goes on to the next match.
TEST_F(ShellTest, ReturnInTheFindBoxRunsFindNext)
{
    TMemo &guide = *HelpForm->RichEdit1;
    const std::string text = guide.Text();
    const int first = static_cast<int>(text.find("[Run List]"));
    const int second = static_cast<int>(text.find("[Run List]", static_cast<size_t>(first) + 1));
    ASSERT_GT(second, first);
    THelpFindDialog &d = *HelpForm->FindDialog1;
    // The dialog must really be open here, unlike in the test that calls the find handler
    // directly, because the key has to pass through it.
    HelpForm->searchClick(nullptr);
    ASSERT_TRUE(d.Showing());
    d.FindText->setText("[Run List]");
    d.FindText->SetFocus();
    // Lets Qt carry out the change of focus before the key events are sent.
    QApplication::processEvents();
    auto *box = static_cast<QWidget *>(d.FindText->widget());
    // Sends a press and a release straight to the box. The events carry the text "\r", so a box
    // that treated Return as input would show it in its text.
    auto returnKey = [&](Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, mods, "\r");
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, mods, "\r");
        QApplication::sendEvent(box, &up);
    };
    returnKey();
    EXPECT_EQ(guide.SelStart(), first);
    EXPECT_EQ(guide.SelLength(), 10);
    // The box is given the focus again before each Return, so that the key does not depend on
    // where the last search left it.
    d.FindText->SetFocus();
    QApplication::processEvents();
    returnKey();
    EXPECT_EQ(guide.SelStart(), second);
    EXPECT_EQ(d.FindText->Text(), "[Run List]") << "Return types nothing into the box";
    // With Ctrl held Return is not the dialog key.
    d.FindText->SetFocus();
    QApplication::processEvents();
    returnKey(Qt::ControlModifier);
    // The selection has not moved on from the second match, so no search was run.
    EXPECT_EQ(guide.SelStart(), second);
    // The dialog is not among the windows that resetShell hides, so the test closes it.
    d.Close();
}

// "Start here" tells a new user how a chord gets into an input: chord boxes take text by paste
// or drag, not by typing.
TEST_F(ShellTest, StartHereSaysHowToGetAChordIn)
{
    const HelpGuide g = readHelpFile(shippedGuide);
    const std::string &p1 = g.pages[0];
    const size_t at = p1.find("Start here:");
    ASSERT_NE(at, std::string::npos);
    // Takes the paragraph up to the first blank line. If none followed, find would give npos and
    // substr would run to the end of the page.
    const std::string start = p1.substr(at, p1.find("\n\n", at) - at);
    // The comparison is case-sensitive, so this rules out an instruction that begins with "Type"
    // but not the word in lower case.
    EXPECT_EQ(start.find("Type"), std::string::npos) << start;
    EXPECT_NE(start.find("Paste"), std::string::npos) << start;
    EXPECT_NE(start.find("drag"), std::string::npos) << start;
    EXPECT_NE(start.find("[Run List]"), std::string::npos) << start;
}

TEST_F(ShellTest, HelpClosedShowsTheRecordedWindow)
{
    // The numbers are the codes that prevform records for the window to return to.
    const std::vector<std::pair<int, TForm *>> cases{{1, midiplayer}, {2, PianoGraph}, {3, pianoroll}};
    for (auto [prev, window] : cases) {
        // Hidden beforehand, so that it can be showing afterwards only because closing the help
        // window brought it back.
        window->Hide();
        HelpForm->Show();
        HelpForm->prevform = static_cast<int8_t>(prev);
        HelpForm->Close();
        EXPECT_TRUE(window->Showing()) << prev;
        window->Hide();
    }
    // With no window recorded, the three must stay hidden, as the end of each round above left
    // them.
    HelpForm->prevform = 0;
    HelpForm->Show();
    HelpForm->Hide();
    for (auto [prev, window] : cases)
        EXPECT_FALSE(window->Showing()) << prev;
}
}  // namespace
