/*
 * Starts the whole program and checks what it holds before anyone uses it: which windows exist and
 * in what order, the main window's switches and globals, and the key and fret coordinate tables.
 * The plain tests call startProgram() themselves and share the process with other tests, so the
 * one on hidden windows has to allow for windows shown earlier. The PairingReset tests go on to
 * run the main window's linking passes, one of them over a hand-made list hung on the globals
 * mainst, mainloop and storeplay, and then read the player's Timer1.
 */
#include "common/ProgramFixture.h"
#include "mainwindow/window_order.h"

#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <QApplication>
#include <QWidget>

TEST(Startup, WindowsAreCreatedOnceInTheFixedOrder)
{
    startProgram();
    EXPECT_EQ(creationOrder(), startWindowOrder());
    createAllWindows();  // a second call makes nothing new
    // startWindowOrder() holds 38 names, so a window made again by the second call would show as a
    // larger count.
    EXPECT_EQ(creationOrder().size(), 38u);
    EXPECT_EQ(Application.Title(), "Quorvanta Cadentor");
    EXPECT_EQ(Application.HelpFile(), "");
    EXPECT_EQ(Application.MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), "Quorvantix Norva");
    EXPECT_EQ(LayoutForm->Caption(), "Sequencer");
}

// The windows that start hidden do no skin work at start: after the first event loop no window
// that was never shown is polished, and showing one polishes it with its controls.
TEST(Startup, HiddenWindowsArePolishedOnlyWhenShown)
{
    startProgram();
    processEvents();
    int unshown = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->property("qvid").isValid() || w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;  // not a window of the program, or shown or hidden by an earlier test
        ++unshown;
        EXPECT_FALSE(w->testAttribute(Qt::WA_WState_Polished)) << w->objectName().toStdString();
    }
    // If earlier tests had shown every window, the loop above would have checked nothing and still
    // passed; this makes that case fail.
    ASSERT_GT(unshown, 0);
    // Read before Show(), which sets the same attribute. An explicit hide sets it too.
    const bool wasShown = AboutBox->widget()->testAttribute(Qt::WA_WState_ExplicitShowHide);
    AboutBox->Show();
    for (QWidget *w : AboutBox->widget()->findChildren<QWidget *>())
        EXPECT_TRUE(w->testAttribute(Qt::WA_WState_Polished)) << w->objectName().toStdString();
    if (!wasShown)
        AboutBox->Hide();
}

TEST(Startup, MainWindowStartState)
{
    startProgram();
    EXPECT_TRUE(Form1->CalChecked);
    EXPECT_EQ(Form1->scal, 461);
    EXPECT_TRUE(Form1->fcreate);
    EXPECT_TRUE(Form1->drkskn);
    EXPECT_TRUE(Form1->OpenButts116 && Form1->OpenButts2136);
    EXPECT_EQ(Form1->chordfield, 1);
    // Each entry mirrors its index: i and negh[i] add up to 5 or 17, so 1 gives 4 and 5 gives 12.
    // The member is indexed from 1, this array from 0.
    const uint8_t negh[12] = {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(Form1->negh[i], negh[i - 1]);
    EXPECT_EQ(curpagenum, 1);
    EXPECT_TRUE(letmode);
    EXPECT_FALSE(useflats);
    EXPECT_FALSE(romanon);
    EXPECT_EQ(libnum, 122);
    EXPECT_EQ(sharpnames[1], "D  ");
    EXPECT_TRUE(Form1->Keyboard1->Checked());
    EXPECT_FALSE(Form1->Fretboard1->Checked());
    EXPECT_TRUE(Form1->ANDv->Checked());
    EXPECT_FALSE(Form1->ANDv->Enabled());
    EXPECT_FALSE(Form1->NonMajor->Enabled());
    EXPECT_TRUE(Form1->FilterOff->Checked());
    EXPECT_TRUE(Form1->inclastcheck->Enabled());
    EXPECT_TRUE(Form1->Default->Checked());
    EXPECT_FALSE(Form1->Defain->Enabled());
    EXPECT_FALSE(Form1->Defain->Checked());
    EXPECT_EQ(Form1->sSkinManager1->SkinName(), "Fluent Night");
    EXPECT_TRUE(Form1->sSkinManager1->Active());
    // The port waits for the first note; the clock waits for something to play.
    EXPECT_EQ(LayoutForm->mididev, 0);
    // No input is chosen yet. In mididev, by contrast, -1 is a real choice: the mapper.
    EXPECT_EQ(LayoutForm->mididevin, -1);
    EXPECT_FALSE(LayoutForm->mdevin);
    EXPECT_EQ(midiplayer->Timer1->Interval(), 22u);
}

TEST(Startup, KeyAndFretPositions)
{
    startProgram();
    // pitch classes: 1 D, 3 E, 4 F, 10 B, 11 C, 12 C#
    struct Key { int pc, slot, x, y; } keys[] = {
        {4, 6, 5, 85}, {3, 3, 680, 85}, {12, 6, 118, 35}, {1, 5, 305, 85}, {2, 4, 493, 35},
        {11, 3, 630, 85},
    };
    // Natural keys are 25 apart and an octave is 175. F in slot 6 is at 5, so F in slot 5 is at
    // 180 and D, five naturals on, at 180 + 125 = 305. The sharps listed sit 13 right of the
    // natural below them, at y 35 instead of 85.
    for (auto k : keys) {
        EXPECT_EQ(keypos[k.pc]->pos[k.slot].x, k.x) << k.pc << "/" << k.slot;
        EXPECT_EQ(keypos[k.pc]->pos[k.slot].y, k.y);
        EXPECT_EQ(keypos2[k.pc]->pos[k.slot].x, k.x);
    }
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 2; ++s)
            EXPECT_EQ(keypos[pc]->pos[s].x, 0);
    // A semitone is 50 wide: on string 1, F is at 0 and E, 11 semitones higher, at 550. On string
    // 5, D lies 7 semitones below the A at 550, which gives 550 - 350 = 200.
    struct Fret { int pc, string, x; } frets[] = {
        {4, 1, 0}, {3, 1, 550}, {4, 6, 0}, {3, 6, 550}, {11, 2, 0}, {10, 2, 550}, {6, 3, 550},
        {1, 4, 550}, {8, 5, 550}, {1, 5, 200},
    };
    for (auto f : frets) {
        EXPECT_EQ(fretpos[f.pc]->pos[f.string].x, f.x) << f.pc << "/" << f.string;
        EXPECT_EQ(fretpos[f.pc]->pos[f.string].y, 20 * (f.string - 1));
    }
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            EXPECT_FALSE(keypos[pc]->shown[s] || keypos[pc]->marked[s] || fretpos[pc]->marked[s]);
}

class PairingReset : public ProgramTest {
protected:
    void TearDown() override
    {
        // The globals let go of the list before its nodes are freed, so mainst never points at
        // freed nodes. A test that built no list hands null to freelist.
        storeplay = false;
        mainst = nullptr;
        freelist(list);
        ProgramTest::TearDown();
    }
    midifpointer list = nullptr;
};

TEST_F(PairingReset, PointsEveryNodeAtTheHeadAndUnpairsNoteOnsInsideTheLoop)
{
    list = newlist();
    // With mainloop at 96, the note-on at 96 still counts as inside the loop and the one at 97
    // does not. The note-on on channel 10 and the note-off keep their pairing although both lie
    // inside.
    struct N { bool on; int chan, time; } nodes[] = {
        {true, 1, 10}, {true, 10, 20}, {true, 2, 96}, {true, 2, 97}, {false, 1, 30}};
    for (auto n : nodes) {
        midiftype v;
        v.midion = n.on;
        v.midichan = uint8_t(n.chan);
        v.miditime = n.time;
        v.match = true;
        appendnode(list, v);
    }
    mainst = list;
    mainloop = 96;
    storeplay = true;
    Form1->linkmmf1coff();
    const bool matched[] = {false, true, false, true, true};
    int i = 0;
    for (midifpointer p = list; p->link; p = p->link, ++i) {
        EXPECT_EQ(p->mmf1coff, list);
        EXPECT_EQ(p->match, matched[i]) << i;
    }
    EXPECT_TRUE(midiplayer->Timer1->Enabled());
}

TEST_F(PairingReset, SwitchesTheClockOnEvenWhenNothingPlaysUnlessFollowingMidiClock)
{
    storeplay = false;
    Form1->linkmmf1coff();
    EXPECT_TRUE(midiplayer->Timer1->Enabled());
    // Switched off by hand, so that finding it off after linkmmf1coffsust() proves that the call
    // left it alone.
    midiplayer->Timer1->setEnabled(false);
    // Defain is disabled at start, so an input is chosen before it is clicked.
    Form1->MidiInItemClick(0);
    Form1->Defain->Click();
    Form1->linkmmf1coffsust();
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    Form1->Defain->Click();
}
