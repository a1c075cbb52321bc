#pragma once
// What the keyboard view reads and asks of other windows: the generator's play and record
// switches, the scale list's play state, the Mix window's record box and channel rows, the main
// window's "Spread", the instrument window, Player 2's "Keybd " and Player 1's Repeat Count.
#include "shared/Shared.h"

#include <bitset>
#include <string>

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
