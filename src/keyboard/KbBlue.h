#pragma once
// The keyboard view's commands on the notes marked blue: "Chan Arrange", "Move", "Copy", the
// time arrows, and "Single R/L Clk Edit" (the channel sort against the undo copy that both
// players' "Repl Tm/Vc" run). The list walks are in KbCommands.h.
#include "controls/Controls.h"
#include "controls/Types.h"
#include "shared/Shared.h"

class TPianoGraph;

struct KbBlueControls {
    TButton *ArrangeVc = nullptr;  // "Chan Arrange"
    TButton *AssignVc = nullptr;   // "Move"
    TButton *Vccopy = nullptr;     // "Copy"
    TUpDown *UpDown1 = nullptr;    // time arrows
};

struct KbBlueState {
    int16_t chanarvar = 0;     // rotation distance of "Chan Arrange", 1..8 after a click
    chanset32 movechans = 0;   // channels whose notes the arrows move
    int16_t srtselnum = 0, endselnum = 0;  // the drag-selected key range of "Move Vc2"
};

namespace kbblue {
KbBlueControls &controls();
KbBlueState &state();
// Makes the controls (the window places them in its rows).
void build(TPianoGraph &pg);

void AnalyseClick(TPianoGraph &pg);
void ArrangeVcClick(TPianoGraph &pg);
void ArrangeVcMouseUp(TPianoGraph &pg, TMouseButton Button);
void AssignVcClick(TPianoGraph &pg);
void VccopyClick(TPianoGraph &pg);
void UpDown1ChangingEx(TPianoGraph &pg, bool up);
// "Move Vc" arrows: one step, the pointer over them, the end of a press; the label's right click.
void MoveVoicedupdnChangingEx(TPianoGraph &pg, bool up);
void MoveVoicedupdnMouseMove(TPianoGraph &pg, int X);
void MoveVoicedupdnMouseUp(TPianoGraph &pg, TMouseButton Button);
void MoveVoicedMouseUp(TPianoGraph &pg, TMouseButton Button);
}  // namespace kbblue
