#pragma once
// What the main window's commands, the instrument window and the help and text windows reach
// in other windows: Player 1's clock switches and label colour, Arp1's note order, the
// generator's strum boxes and the channel fields of the instrument targets.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

namespace shelllink {
// Player 1
void setDotimer(bool on);
void stopstoreplayClick();
void setlabelcolor();
int32_t arpseqtim();
int32_t &lastarpseqtim();
void setPlayerStartPos(int32_t pos);
// Assembly
void initbut();
// Fretboard
void setFretdis(int16_t v);
void setStplay(int string, bool on);
void fretLoaddriv();
// Arp1's note order back to 1..12
void resetArp1Order();
// The generator's "Strum" and continuous-strum boxes
void untickStrum();
// The channel field of the instrument window's targets: 1 keyboard, 2 fretboard, 3..5
// Arp1..Arp3, 6 generator
void setTargetChannel(int target, int chan);
// The Extensions (ext = true) or Variance window's list lines 1..extsubnums
std::vector<std::string> listLines(bool ext);
}  // namespace shelllink
