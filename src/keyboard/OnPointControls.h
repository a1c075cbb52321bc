#pragma once
// The keyboard view's on-point mode controls and small edits, as functions of the view: the
// list-source radios, "Select", "Rec", "Main and Acc Melodic On-Point", "Oct", "m.t." and the
// fall-back chord of the moved classes. The list walks themselves are in OnPointEdits.h.
#include "controls/Types.h"
#include "keyboard/OnPointEdits.h"

class TPianoGraph;

// What these edits keep on the view besides the on-point record.
struct OnPointChanState {
    onpoint::chansets sustar, sustaroff;  // per channel: captured notes / note-off times
    pcset mmm = 0, stmp = 0;              // chord the moved classes fall back to, the last one
    int16_t lgnumall = 0;                 // last note "Rec" wrote as a note-on
};

namespace kbonpoint {

OnPointChanState &chan();

// list: 0 Main, 1 Acc, 2 Acc2. Click switches the edited list; mouse up aligns the other
// windows' source choice.
void sourceClick(TPianoGraph &pg, int list);
void sourceMouseUp(TPianoGraph &pg, int list);
void selectpntClick(TPianoGraph &pg);
void selectpntMouseUp(TPianoGraph &pg, TMouseButton button);
void recClick(TPianoGraph &pg);
void recMouseUp(TPianoGraph &pg);
void MainandAccClick(TPianoGraph &pg);
void OctClick(TPianoGraph &pg);
void OctMouseUp(TPianoGraph &pg, TMouseButton button);
// Numbers the marked keys as groups for the mute, octave, velocity and length edits.
void muteoctalone(TPianoGraph &pg);
void mutetimeClick(TPianoGraph &pg);
// The moved pitch classes pick a library chord (mmm) and the generator re-voices the chosen
// channels to it: sec while the pointer moves, else after a release or from the Player's step.
void fallback(TPianoGraph &pg, bool sec);
void fallchannel(TPianoGraph &pg);

}  // namespace kbonpoint
