#pragma once
// What the keyboard view reads of windows whose controls are not built yet: the generator's
// play and record switches, the scale list's play state, the Mix window's record box and
// channel rows and Player 2's "Keybd " (the main window's "Spread" and the instrument window
// are read directly below). Until a window is built its values live in `kbstandin`, at their design defaults; each function below
// is the one place that changes over to the real control.
#include "shared/Shared.h"

struct KbStandIns {
    // Generator window
    bool PlayonClick = false;  // "Play"
    bool Strum = false;        // "Strum"
    bool rec = false;          // "Rec"
    bool playkp = false;       // "Play Kp" mode of "Play"
    bool playbnd = false;      // "Play Bend" mode of "Play"
    bool K1 = false;           // RecPopup "Kb Lp Snap to"
    int recstyle = 0;          // RecPopup radio items: 0 "Straight Repeat", 1..3 "Style 1".."Style 3 "
    // Scale list window
    bool klistplayed = false;  // the last chord came from the scale list
    bool kplay = false;        // its "Play" box
    // Mix window: "Rec" and the channels of its Main, Acc and Acc2 rows
    bool mixrec = false;
    chanset32 mixchns = 0, mixchns2 = 0, mixchns3 = 0;
    // Player 2
    bool p2keyplaying = false;  // "Keybd "
};
extern KbStandIns kbstandin;

namespace kblink {
bool genPlay();
bool genStrum();
bool genRec();
bool genPlayKp();
bool genPlayBend();
bool genSnapTo();
int genRecStyle();
bool scalesPlayed();
bool scalesPlay();
bool spread();
bool mixRec();
// The Mix window's marking of a channel that got a recorded note: row 0 Main, 1 Acc, 2 Acc2.
void mixMark(int row, int chan);
bool player2Keybd();
// "Instr": the instrument window opens for the keyboard channel.
void showKeyboardInstrument(int chan);
}  // namespace kblink
