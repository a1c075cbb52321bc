#include "keyboard/KbLinks.h"

#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "mainwindow/Instrument.h"
#include "player/PlayerUnit.h"

KbStandIns kbstandin;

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
    return Generate->S1->Checked() ? 1 : Generate->S2->Checked() ? 2 : Generate->S3->Checked() ? 3 : 0;
}
// PENDING(generator): KeyPickForm->klistplayed
bool scalesPlayed() { return kbstandin.klistplayed; }
// PENDING(generator): KeyPickForm->play->Checked()
bool scalesPlay() { return kbstandin.kplay; }
// PENDING(mainwindow): Form1->Spread1->Checked()
bool spread() { return kbstandin.Spread1; }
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
    // PENDING(mainwindow): Instrumentform->okins := false and its chanSpin := chan.
    kbstandin.okins = false;
    kbstandin.chanSpin = chan;
    if (Instrumentform->WindowState() == wsMinimized)
        Instrumentform->setWindowState(wsNormal);
    Instrumentform->Show();
}
}  // namespace kblink
