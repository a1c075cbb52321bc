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
    TCheckBox *ChanOnly = nullptr; // "Chan": shown while "Vc Only" or "Vc(Tm)" is checked
};

struct KbBlueState {
    int16_t chanarvar = 0;     // rotation distance of "Chan Arrange", 1..8 after a click
    chanset32 movechans = 0;   // channels whose notes the arrows move
    int16_t srtselnum = 0, endselnum = 0;  // the drag-selected key range of "Move Vc2"
};

namespace kbblue {
KbBlueControls &controls();
// "Move Vc", "Show Chan Vc", "Move", "Copy" and the voicing arrows usable again (a slot starts,
// "Keybd" stops playing the keys).
void enableedits(TPianoGraph &pg);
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

// The player filter and edit boxes: "Vc Only", "Vc(Tm)", "Mute"'s middle click, "o", "Snap to",
// "Velo", the two "With-" pointers and "Add/Rmv"; wired by build.
void wirefilters(TPianoGraph &pg);
void playvconlyClick(TPianoGraph &pg);
void playvconlyMouseUp(TPianoGraph &pg, TMouseButton Button);
void playtmonlyClick(TPianoGraph &pg);
void playtmonlyMouseUp(TPianoGraph &pg, TMouseButton Button);
void plussoffMouseUp(TPianoGraph &pg, TMouseButton Button);
void tmnegClick(TPianoGraph &pg);
void snaptoClick(TPianoGraph &pg);
void volClick(TPianoGraph &pg);
void volMouseUp(TPianoGraph &pg, TMouseButton Button);
void WithIntClick(TPianoGraph &pg, int which);  // 1 "With-", 2 the box beside it
void WithIntMouseUp(TPianoGraph &pg, TMouseButton Button);
void StoreClick(TPianoGraph &pg);
void StoreMouseUp(TPianoGraph &pg, TMouseButton Button);
}  // namespace kbblue
