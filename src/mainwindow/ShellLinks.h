#pragma once
// What the main window's commands, the instrument window and the help and text windows reach
// in windows whose fields and controls are not built yet: Player 1's clock switches and label
// colour, Arp1's note order, the generator's strum boxes and the program fields of the
// instrument targets. Until a window is built its values live in `shellstandin`, at their start values; each function
// below is the one place that changes over to the real field or control.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

struct ShellStandIns {
    // Player 1
    int setlabelcolor = 0;        // times the label colour was applied
    int32_t StartPos = 0;         // search start of the Player's context help
    // Fretboard
    int16_t guitarinstrnum = 0;
    // Keyboard
    int16_t keyinstrnum = 0;
    // Arpeggiators: Arp1's moved flag, the programs of Arp1..Arp3
    Array1<int16_t, 3> arpinstrnum{};
    // Generator
    int16_t geninstrnum = 0;
};
extern ShellStandIns shellstandin;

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
// Program and channel fields of the instrument window's targets: 1 keyboard, 2 fretboard,
// 3..5 Arp1..Arp3, 6 generator
void setTargetProgram(int target, int16_t program);
void setTargetChannel(int target, int chan);
// The Extensions (ext = true) or Variance window's list lines 1..extsubnums
std::vector<std::string> listLines(bool ext);
}  // namespace shelllink
