#pragma once
// What the keyboard view reads of other windows: the generator's play and record switches
// (real controls), and of windows whose controls are not built yet: the scale list's play state
// (the Mix window's record box and channel rows, the main window's "Spread", the instrument
// window and Player 2's "Keybd " are read directly below). Until a window is built its values
// live in `kbstandin`, at their design defaults; each function below
// is the one place that changes over to the real control.
#include "shared/Shared.h"

#include <bitset>
#include <string>

struct KbStandIns {};
extern KbStandIns kbstandin;

// Player controls and fields the trigger controls set that the player does not hold yet; each
// moves to the player when its Part is built there.
struct KbPlayerLinks {
    // PENDING(player): Tmidiplayer fields of the section, Acc and pulse Parts.
    bool secdancebool = false, grdselacc = false;
    int16_t trigrstp = 0, accmos = 0;
    // PENDING(player): the Repeat Count position sets and their "used" companions, ranges and
    // which count the counter shows (1 Main, 2 Acc, 3 Acc2).
    std::bitset<256> repeatkpstmp, repeatkpsdub, repeatkpsdubtmp, repeatkpsdub2;
    int16_t repeatkpslow = 0, repeatkpshi = 255, repeatkpsdublow = 0, repeatkpsdubhi = 255;
    int16_t rcnumb = 1;
    bool lpKbChan = false;   // "KB Chan" of the Lp menu
    bool gswgb13 = false;  // how often getsectionsets / qgetsectionsets ran
    // PENDING(player): Tmidiplayer's cint2 (the time edit's count of the loop's notes) and the
    // Lp trigger's usevollp.
    int16_t cint2 = -1;
    bool usevollp = false;
    // PENDING(player): the second position sets of Acc and Acc2 and the counts repeatvv (per
    // list).
    std::bitset<256> repeatkps2dub, repeatkps2dub2;
    uint8_t repeatvv = 2, repeatvvdub = 2, repeatvvdub2 = 2;
};
extern KbPlayerLinks kbplayer;

namespace kblink {
// The generator's "Play", "Strum", "Rec", "Play Kp", "Play Bend", "Kb Lp Snap to"; the
// record style 0 "Straight Repeat", 1..3 "Style 1".."Style 3".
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
// An on-point edit moved a note onto channel chan of row 0 Main, 1 Acc, 2 Acc2: the channel is
// marked edited (yellow, in the row's channel set; Acc and Acc2 also tell the player). With
// bluetest an Acc2 channel is taken only while its label is blue.
void mixEdited(int row, int chan, bool bluetest);
bool player2Keybd();
// The player's repeat-count commands: 1 "Main Repeat Count" (PauseRepeat1Click), 2 "Add Acc
// R.C." (kpandaccClick), 3 PauseRepeatAccAcc2, 4 PauseRepeatAcc2Click.
void repeatCommand(int which);
// "Instr": the instrument window opens for the keyboard channel.
void showKeyboardInstrument(int chan);
// The player's Acc filter array accnegar sized to the loop and refilled (Offset with "accneg").
void refillAccNeg();
// The Mix window opens when not showing.
void showMix();
}  // namespace kblink
