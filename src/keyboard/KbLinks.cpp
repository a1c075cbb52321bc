#include "keyboard/KbLinks.h"

#include "editors/voiceinfoUnit.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

KbStandIns kbstandin;

namespace kblink {
// PENDING(generator): Generate->PlayonClick->Checked()
bool genPlay() { return kbstandin.PlayonClick; }
// PENDING(generator): Generate->Strum->Checked()
bool genStrum() { return kbstandin.Strum; }
// PENDING(generator): Generate->rec->Checked()
bool genRec() { return kbstandin.rec; }
// PENDING(generator): Generate->playkp
bool genPlayKp() { return kbstandin.playkp; }
// PENDING(generator): Generate->playbnd
bool genPlayBend() { return kbstandin.playbnd; }
// PENDING(generator): Generate->K1->Checked()
bool genSnapTo() { return kbstandin.K1; }
// PENDING(generator): which of Generate->SR, S1, S2, S3 is checked
int genRecStyle() { return kbstandin.recstyle; }
// PENDING(generator): KeyPickForm->klistplayed
bool scalesPlayed() { return kbstandin.klistplayed; }
// PENDING(generator): KeyPickForm->play->Checked()
bool scalesPlay() { return kbstandin.kplay; }
bool spread() { return Form1->Spread1->Checked(); }
// PENDING(editors): voiceinfo->rec->Checked()
bool mixRec() { return kbstandin.mixrec; }

void mixMark(int row, int chan)
{
    if (!voiceinfo || !voiceinfo->Showing() || chan < 1 || chan > 16)
        return;
    const chanset32 bit = chanset32{1} << chan;
    // PENDING(editors): the channel's label of the row turns yellow; the sets are voiceinfo's.
    if (row == 0)
        kbstandin.mixchns |= bit;
    else if (row == 1)
        kbstandin.mixchns2 |= bit;
    else {
        kbstandin.mixchns3 |= bit;
        midiplayer->chanset3 |= bit;
    }
}

// PENDING(player2): zmidiplayer->keyplaying->Checked()
bool player2Keybd() { return kbstandin.p2keyplaying; }

void showKeyboardInstrument(int chan)
{
    Instrumentform->setCaption("Keyboard Instrument");
    Instrumentform->okins = false;
    Instrumentform->chanSpin->setValue(chan);
    if (Instrumentform->WindowState() == wsMinimized)
        Instrumentform->setWindowState(wsNormal);
    Instrumentform->Show();
}
}  // namespace kblink
