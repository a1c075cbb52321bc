#pragma once
// What the fretboard reads and writes of other windows: Player 1's options and click-replace
// fields, the active player's click pick and "Fretbd " box, the generator's shown-chord copy, the
// arpeggiators' "KB Pnt" boxes.
#include "player/PlayerReplace.h"
#include "shared/Shared.h"

class TArpBase;

// The click-replace fields each player keeps (Player 1 and Player 2 alike).
using FbPlayerPick = PickFields;

namespace fblink {
chanset32 playerChanset();
chanset32 playerChansUsed();
bool modeSpined();
// The active player's tick counter at the last edit.
int32_t activeTimerBu();
bool time2();
bool loopRep();
int32_t &loopfromvar();
int32_t &looptovar();
midifpointer gmmf1st();
// The click pick fields of the active player (Player 2 while it is active).
FbPlayerPick &activePick();
// The "Fretbd" box of the active player.
bool activeFretbd();
// Undo snapshot of the active player's list.
void activeCop2chan();
// Player 1's replace of the picked note in its list.
void changemmf1c();
void setGlobmr2set(pcset s);
// The arpeggiator window's "KB Pnt" box.
bool kbPnt(TArpBase *w);
}  // namespace fblink
