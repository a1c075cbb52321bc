/*
 * Answers the keyboard view's questions about other windows and passes its requests on to them and
 * to the players. The generator, scale list, Mix and Player 2 queries test the form pointer first
 * and report off, or style 0, while it is null. mixMark, mixEdited and repeatCommand skip a
 * missing target, whereas spread, showKeyboardInstrument, refillAccNeg and showMix need theirs to
 * exist before the call.
 */
#include "keyboard/KbLinks.h"

#include "editors/voiceinfoUnit.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

namespace kblink {
bool genPlay() { return Generate && Generate->PlayonClick->Checked(); }
bool genStrum() { return Generate && Generate->Strum->Checked(); }
bool genRec() { return Generate && Generate->rec->Checked(); }
bool genPlayKp() { return Generate && Generate->playkp; }
bool genPlayBend() { return Generate && Generate->playbnd; }
bool genSnapTo() { return Generate && Generate->K1->Checked(); }
int genRecStyle()
{
    if (!Generate)
        return 0;
    // The first checked box wins: with S1 and S3 both checked the style is 1.
    return Generate->S1->Checked() ? 1 : Generate->S2->Checked() ? 2 : Generate->S3->Checked() ? 3 : 0;
}
bool scalesPlayed() { return KeyPickForm && KeyPickForm->klistplayed; }
bool scalesPlay() { return KeyPickForm && KeyPickForm->play->Checked(); }
bool spread() { return Form1->Spread1->Checked(); }
bool mixRec() { return voiceinfo && voiceinfo->rec->Checked(); }

void mixMark(int row, int chan)
{
    if (!voiceinfo || !voiceinfo->Showing() || chan < 1 || chan > 16)
        return;
    voiceinfo->markrecorded(row, chan);
}

void mixEdited(int row, int chan, bool bluetest)
{
    if (chan < 1 || chan > 16 || row < 0 || row > 2)
        return;
    const chanset32 b = chanset32{1} << chan;
    // The player's flags are set ahead of the window test, so an edit reaches the player even
    // while there is no Mix window.
    if (row == 1 && midiplayer)
        midiplayer->msustain = true;
    if (row == 2 && midiplayer)
        midiplayer->ntrlon = true;
    if (!voiceinfo)
        return;
    mix::Colour &c = voiceinfo->m.row(mix::RowId(row)).colour[chan];
    if (row == 2) {
        // Leaves both channel sets and the colour as they are; ntrlon has been set by this point.
        if (bluetest && c != mix::Colour::blue)
            return;
        voiceinfo->mixchns3 |= b;
        if (midiplayer)
            midiplayer->chanset3 |= b;
    } else if (row == 1) {
        voiceinfo->mixchns2 |= b;
    } else {
        voiceinfo->mixchns |= b;
    }
    c = mix::Colour::yellow;
    voiceinfo->paintlater();
}

void repeatCommand(int which)
{
    if (!midiplayer)
        return;
    RcUnit &rc = rcunit(*midiplayer);
    // A re-fit from the wheel writes the count's own entry only.
    const bool was = rc.shiftrepeat;
    rc.shiftrepeat = true;
    switch (which) {
    case 1: rc.PauseRepeat1Click(nullptr); break;
    case 2: rc.kpandaccClick(nullptr); break;
    case 3: rc.PauseRepeatAccAcc(RcUnit::RcSet::StandAcc2); break;
    case 4: rc.PauseRepeatAcc2Click(nullptr); break;
    default: break;
    }
    // Puts back the value found on entry, so the forced flag lasts for this one command.
    rc.shiftrepeat = was;
}

bool player2Keybd() { return zmidiplayer && zmidiplayer->keyplaying->Checked(); }

void showKeyboardInstrument(int chan)
{
    Instrumentform->setCaption("Keyboard Instrument");
    Instrumentform->okins = false;
    Instrumentform->chanSpin->setValue(chan);
    if (Instrumentform->WindowState() == wsMinimized)
        Instrumentform->setWindowState(wsNormal);
    Instrumentform->Show();
}
// The marks already set stay; the Main step sets the rest as its notes play.
void refillAccNeg() { midiplayer->sizestepflags(); }
void showMix() { voiceinfo->Show(); }
}  // namespace kblink
