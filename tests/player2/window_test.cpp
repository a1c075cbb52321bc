// Player 2's window: its controls and creation defaults, the play channel and the keyboard
// drawing; screenshots of both into QV_SCREENSHOTS (or /tmp/shots/player2).
#include "editors/Session.h"
#include "editors/voiceinfoUnit.h"
#include "P2Fixture.h"

#include "controls/Forms.h"
#include "generator/Unit2.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {

class P2Window : public P2Test {};

QString shotDir()
{
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = env ? QString(env) : QString("/tmp/shots/player2");
    QDir().mkpath(dir);
    return dir;
}

TEST_F(P2Window, ControlsAndCreationDefaults)
{
    EXPECT_EQ(zp->Label17->Caption(), "Player 2");
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(zp->storebut[i]->Caption(), std::to_string(i));
        EXPECT_EQ(zp->storebut[i]->Tag(), i);
        EXPECT_EQ(zp->playbut[i]->Tag(), i);
        EXPECT_EQ(zp->storebut[i + 17]->Caption(), std::to_string(i + 20));
        EXPECT_EQ(zp->storebut[i + 17]->Tag(), i + 17);
    }
    EXPECT_EQ(zp->storebut[1]->Name(), "Store1");
    EXPECT_EQ(zp->storebut[2]->Name(), "store2");
    EXPECT_EQ(zp->playbut[18]->Name(), "Bp18");
    EXPECT_EQ(zp->playbut[1]->Hint(), "Play buttons");
    EXPECT_EQ(zp->LinearStore->Caption(), "Store Real Time");
    EXPECT_EQ(zp->StopStoring->Caption(), "StopSRT");
    EXPECT_FALSE(zp->StopStoring->Enabled());
    EXPECT_EQ(zp->StopStoring->Hint(), "Click to stop storing real time.");
    EXPECT_EQ(zp->undostore->Caption(), "Store Undo");
    for (TControl *c : std::initializer_list<TControl *>{zp->StayAtLp, zp->playchanSpin, zp->samSpin, zp->keyplaying})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(zp->samSpin->Value(), 4);
    EXPECT_EQ(zp->thrubut->Caption(), "THRU");
    EXPECT_EQ(zp->andbut->Caption(), "and");
    // Creation: an empty Main list of its own, loop length -1, nothing playing.
    EXPECT_EQ(mainloop, -1);
    EXPECT_NE(mainst, nullptr);
    EXPECT_EQ(mainst->link, nullptr);
    EXPECT_NE(mainst, mp->mf12st);
    EXPECT_EQ(zp->numinloop, 37);
    EXPECT_EQ(zp->repeatv, 10);
    EXPECT_EQ(zp->chanset, 130046u);
    EXPECT_EQ(zp->nar[1], 50);
    EXPECT_EQ(zp->nar[11], 48);
    EXPECT_FALSE(p2active || p2play || storeplay || playpause);
    // The keyboard view reads the hidden "Keybd " box itself.
    EXPECT_FALSE(kblink::player2Keybd());
    zp->keyplaying->setChecked(true);
    EXPECT_TRUE(kblink::player2Keybd());
}

TEST_F(P2Window, CloseStopsAPlayingLoopAndWheelScalesOncePerTick)
{
    fill(1, {{0, 60, true}}, 4);
    play(1);
    zp->FormClose(zp);
    EXPECT_FALSE(storeplay);
    const int w = zp->Width();
    bool h = false;
    // The stamp is Player 1's own: a count another window's wheel took scales nothing here.
    mp->arpseqtim = 77;
    mp->lastarpseqtim = 77;
    zp->FormMouseWheelUp(zp, TShiftState{ssShift}, 0, 0, h);
    EXPECT_EQ(zp->Width(), w);
    mp->arpseqtim = 78;
    zp->FormMouseWheelUp(zp, TShiftState{ssShift}, 0, 0, h);
    const int w1 = zp->Width();
    EXPECT_GT(w1, w);
    EXPECT_EQ(mp->lastarpseqtim, 78);
    zp->FormMouseWheelUp(zp, TShiftState{ssShift}, 0, 0, h);  // same tick value: nothing
    EXPECT_EQ(zp->Width(), w1);
    zp->FormMouseWheelDown(zp, TShiftState{}, 0, 0, h);  // no Shift: nothing
    EXPECT_EQ(zp->Width(), w1);
    mp->arpseqtim = 79;
    zp->FormMouseWheelDown(zp, TShiftState{ssShift}, 0, 0, h);
    EXPECT_LT(zp->Width(), w1);
    zp->ScaleBy(100, 100);
}

TEST_F(P2Window, PlayChannel)
{
    struct Case {
        int v;
        chanset32 set;
        bool all;
    };
    const Case cases[] = {{3, 1u << 3, false}, {10, 0, false}, {0, 130046, true}, {16, 1u << 16, false}};
    for (const Case &c : cases) {
        zp->playchanSpin->setValue(c.v);
        EXPECT_EQ(zp->chanset, c.set) << c.v;
        EXPECT_EQ(zp->allchn, c.all) << c.v;
        EXPECT_EQ(zp->chanplay, c.v) << c.v;
        EXPECT_EQ(zp->ChanSpin2->Value(), c.v) << c.v;
        EXPECT_EQ(PianoGraph->pbendchans, c.set) << c.v;
        EXPECT_EQ(PianoGraph->trigchans, c.set) << c.v;
        EXPECT_EQ(GuitarGraph->trigchans, c.set) << c.v;
        EXPECT_EQ(SessionForm->chn->Caption(), std::to_string(c.v)) << c.v;
    }
    // The same value again with the Mix window closed runs only the common tail.
    zp->playchanSpin->setValue(5);
    SessionForm->chn->setCaption("-");
    Generate->curmax = 7;
    zp->playchanSpinChange(zp->playchanSpin);
    EXPECT_EQ(SessionForm->chn->Caption(), "-");
    EXPECT_EQ(Generate->curmax, 41);
    // With the Mix window showing the whole change runs.
    voiceinfo->Show();
    voiceinfo->selchans->setChecked(true);
    zp->playchanSpinChange(zp->playchanSpin);
    EXPECT_EQ(SessionForm->chn->Caption(), "5");
    EXPECT_FALSE(voiceinfo->selchans->Checked());
    EXPECT_EQ(zp->chanplay, 5);
    // "Hold" without its on-point flag keeps the keyboard's trigger channels.
    voiceinfo->Hide();
    PianoGraph->holdlp->setChecked(true);
    PianoGraph->holdonptlp = false;
    zp->playchanSpin->setValue(6);
    EXPECT_EQ(PianoGraph->trigchans, 1u << 5);
    EXPECT_EQ(PianoGraph->pbendchans, 1u << 6);
    PianoGraph->holdlp->setChecked(false);
    zp->playchanSpin->setValue(0);
}

TEST_F(P2Window, KeyboardDrawingLabelsAndScreenshots)
{
    // A key sounded at the paused position by channels 3, 5 and 7: "35".
    const int note = LayoutForm->plonums[11][4].note;  // C, box 4
    fill(1, {{6, note, true, 3}, {6, note, true, 5}, {6, note, true, 7}, {6, note, true, 12}, {7, note, true, 2}}, 16);
    play(1);
    storeplay = false;
    playpause = true;
    zp->mtimercnt = 6;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
    keypos[11]->shown[4] = true;
    keypos[1]->shown[5] = true;
    PianoGraph->showchans->setChecked(true);
    EXPECT_EQ(zp->keylabel(11, 4), "35");
    PianoGraph->showchans->setChecked(false);
    PianoGraph->showchans10->setChecked(true);
    EXPECT_EQ(zp->keylabel(11, 4), "12");
    PianoGraph->showchans10->setChecked(false);
    letmode = false;
    EXPECT_EQ(zp->keylabel(1, 5), degnames[1].substr(0, 2));

    PianoGraph->showchans->setChecked(true);
    PianoGraph->Show();
    grabForm(*PianoGraph);  // the window's own first paint, which piangraph then draws over
    processEvents();
    zp->stpmove = true;
    zp->piangraph();
    EXPECT_FALSE(zp->stpmove);
    EXPECT_EQ(PianoGraph->Top(), 0);
    // Boxes 1 and 2 are never drawn; the marked ones keep their underline flag from stpmove.
    EXPECT_TRUE(keypos[11]->marked[4]);
    const QImage kb = grabForm(*PianoGraph);
    // Black keys three, gap, two, gap from x = 15 in steps of 25; white between them.
    for (int k = 0; 15 + 25 * k <= 675; ++k) {
        const bool black = k % 7 != 3 && k % 7 != 6;
        const QColor c = kb.pixelColor(15 + 25 * k + 5, 8);
        EXPECT_EQ(c == QColor(0, 0, 0), black) << k;
        EXPECT_EQ(c == QColor(255, 255, 255), !black) << k;
    }
    EXPECT_EQ(kb.pixelColor(25, 100), QColor(0, 0, 0));  // a white-key line
    EXPECT_EQ(kb.pixelColor(12, 100), QColor(255, 255, 255));
    EXPECT_TRUE(kb.save(shotDir() + "/keyboard_piangraph.png"));
    PianoGraph->showchans->setChecked(false);
    PianoGraph->Hide();

    zp->Show();
    const QImage win = grabForm(*zp);
    EXPECT_TRUE(win.save(shotDir() + "/player2.png"));
    zp->Hide();
}

TEST_F(P2Window, ScreenshotsInEverySkin)
{
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    const QString skins = QString(QV_SOURCE_DIR) + "/Skins/";
    Form1->sSkinManager1->setSkinDirectory(skins.toStdString());
    for (const char *skin : {"Fluent Night", "Air", "DeepPurple", "Emerald", "Material Dark"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        zp->Show();
        const QImage img = grabForm(*zp);
        EXPECT_TRUE(img.save(shotDir() + "/player2_" + QString(skin).replace(' ', '_') + ".png")) << skin;
        zp->Hide();
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

}  // namespace
