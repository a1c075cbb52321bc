#pragma once
// The keyboard view's on-point mode controls and small edits, as functions of the view: the
// list-source radios, "Select", "Rec", "Main and Acc Melodic On-Point", "Oct", "m.t." and the
// fall-back chord of the moved classes. The list walks themselves are in OnPointEdits.h.
#include "controls/Controls.h"
#include "controls/Types.h"
#include "keyboard/OnPointEdits.h"
#include "keyboard/OnPointTime.h"
#include "keyboard/OnPointCmds.h"
#include "keyboard/OnPointSort.h"
#include "keyboard/OnPointWheel.h"

class TPianoGraph;

// What these edits keep on the view besides the on-point record.
struct OnPointChanState {
    onpoint::chansets sustar, sustaroff;  // per channel: captured notes / note-off times
    pcset mmm = 0, stmp = 0;              // chord the moved classes fall back to, the last one
    chanset32 copset = 0;                 // channels the last channel sort collected from the second list
    pcset fallset1 = 0;                   // pitch classes of the keys "Mv Vc" grouped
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
// Selective item i (0..3) of either popup: checks it in both and takes its capture.
void SelectiveClick(TPianoGraph &pg, int i);
// The moved pitch classes pick a library chord (mmm) and the generator re-voices the chosen
// channels to it: sec while the pointer moves, else after a release or from the Player's step.
void fallback(TPianoGraph &pg, bool sec);
void fallchannel(TPianoGraph &pg);

}  // namespace kbonpoint

// What the time and channel edit keeps on the view between pointer steps.
struct OnPointTimeState {
    onpoint::TimeState ts;
    chanset32 chns = 0;  // the channels a channel move may land on, taken by "Mv Chn"
    std::vector<onpoint::midicint> cintime;  // channel and time per counted note, taken by "Mv Tm"
};

// The list-command controls: "Acc Repl Tm", "KP" and the "Chan Vc To Chn" channel spin.
struct OnPointCmdControls {
    TButton *ReplaceT = nullptr, *Kp2 = nullptr;
    TLabel *MCCLab = nullptr;
    TSpinEdit *MCCSpin = nullptr;
};

// Boxes of the on-point group that never show: the mode boxes only enable, disable or
// uncheck them.
struct OnPointHiddenBoxes {
    TCheckBox *addpnt = nullptr;     // "+Acc"
    TCheckBox *mutet = nullptr;      // "MuteT"
    TCheckBox *voiceonly = nullptr;  // "Vc"
};

namespace kbonpoint {
OnPointTimeState &time();
OnPointCmdControls &cmdcontrols();
OnPointHiddenBoxes &hiddenboxes();
// Makes the list-command controls (the window lays them out in its rows).
void buildcmdcontrols(TPianoGraph &pg);
// "Chan Vc To Chn": the focus goes back to "Midi Off" so the window's keys work again.
void MCCSpinChange(TPianoGraph &pg);
// The wheel over the keyboard view (Shift zooms), and its wiring to the window.
void FormMouseWheelUp(TPianoGraph &pg, TShiftState Shift);
void FormMouseWheelDown(TPianoGraph &pg, TShiftState Shift);
void wirewheel(TPianoGraph &pg);
// Channel sort and pairing of Main against Acc, and against the player's undo snapshot.
void Accchansort(TPianoGraph &pg);
void Cop2chansort(TPianoGraph &pg);
// Repeat division of the Main, Acc and Acc2 repeat counts.
void repdo();
void repdodub();
void repdodub2();
// "Mv Vc": arming, capture and grouping of the chosen list; its mouse up; the popup's "All".
void mvonpntClick(TPianoGraph &pg);
void mvonpntMouseUp(TPianoGraph &pg);
void All1Click(TPianoGraph &pg);
// "Mv Tm", "Mv Chn" and "Mute": their box rules and the wheel's captures of the chosen list.
void tmonpntClick(TPianoGraph &pg);
void tmonpntMouseUp(TPianoGraph &pg);
void ChnonpntClick(TPianoGraph &pg);
void ChnonpntMouseUp(TPianoGraph &pg, TMouseButton button);
void plussoffClick(TPianoGraph &pg);
// "Note Len", "Kp" and "By Lp": their box rules.
void NoteLengthClick(TPianoGraph &pg);
void NoteLengthMouseUp(TPianoGraph &pg);
void containClick(TPianoGraph &pg);
void bylpClick(TPianoGraph &pg);
// The time box "Acc": the Acc note times as targets; right click MIDI-in times, middle mutemain.
void acctmClick(TPianoGraph &pg);
// The pitch box "Acc": the Acc pitches for the pitch edits and the wheel.
void accmvClick(TPianoGraph &pg);
void acctmMouseUp(TPianoGraph &pg, TMouseButton button);
// "Acc Repl Tm" and "KP": Main against Acc by channel, or the Grid's snapshot merged back.
void ReplaceTMouseUp(TPianoGraph &pg, TMouseButton Button, TShiftState Shift);
void Kp2MouseUp(TPianoGraph &pg, TMouseButton Button);
// The computer keyboard on the view (by the main window's mode) and its wiring to the window
// and its controls.
void mvonpntKeyPress(TPianoGraph &pg, char Key);
void mvonpntKeyUp(TPianoGraph &pg, uint16_t Key);
void wirekeys(TPianoGraph &pg);
}  // namespace kbonpoint
