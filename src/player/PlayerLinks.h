#pragma once
// What the player reads of windows whose controls are not built yet: the Grid's play modes,
// the fretboard view's trigger boxes. Until a
// window is built its values live in `plstandin` at their design defaults; each is read in one
// place of the player.
#include "shared/Shared.h"

#include <bitset>

struct PlStandIns {
    // Grid window
    bool StayAt1 = false;      // "Chop"
    bool mutesel = false;      // "Solo Select"
    bool invrtsolo = false;
    bool popused = false;      // re-strike before each note-on
    bool gostat = false;       // the Grid runs its own stepping
    bool subLoopChan = false;  // "Sub Loop Chan"
    // Grid window: shown, its own "Stay At", its list radio (0 Main, 1 Acc, 2 Acc2), "Loop
    // Select", the section it remembers and shows, its section label and its pitch set `orig`.
    bool gridShown = false, gridStayAt = false, loopselect = false;
    int gridRadio = 0;
    int16_t lastltmp = 0;
    int32_t gfromvar = 0, gtovar = 0, gfromvarls = 0, gtovarls = 0;
    int gridLabel2 = 0;
    noteset orig;
    // Keyboard view's "Snap to" and the Lp trigger's note lengths; Player 1's "useflt" and its
    // menu item "Select Kb Lp number to Humanize"
    bool snapto = false, useflt = false, humanz = false;
    // Fretboard view
    bool fretTrig = false;     // "Trig"
    bool fretTrigAcc = false;  // "Trig Acc"
    bool guitarfilter = false; // "Filter Main"
    int cntrptSpin = 1;
    bool main10 = false, acc10 = false, fretonpointing = false;
    int16_t fretmainsfv = 2;       // the fretboard's step divisor
    // Assembly window: MIDI-in note times and its recording of Main notes
    bool usemidiin = false;
    // Player controls of later groups: "Trig Arps", the dice variant box, "accneg"/"accharm"
    bool trigArps = false, taddvar = false, accneg = false, accharm = false;
    bool sectionacc = false;  // the section "Acc" box
    bool accex2Enabled = false;  // the "Accex2" box is enabled
    bool lpnew = false;       // "Lp2"
    // Assembly window records Main notes ("Rec" with its "Main" choice)
    bool asmRecMain = false;
    // The fretboard's notes played under its "Trig" (notes 16..127)
    noteset trigplayed2;
    // Output window: while set, Seq.Play cannot be switched on
    bool seqstarted = false;
    // Grid window, its Acc row: "Chop" (StayAt2), "Mute Marked" (Mute2), "Count between X"
    // (Countblank2) with its counted range, the cells reading "X" and the marked columns.
    bool accChop = false, accMute2 = false, countblank2 = false;
    int frst2 = 0, lst2 = 0;
    std::bitset<72> accChopX, colx2;
    // Acc and Acc2 Section Slice windows: snap label "Snap On" and its offsets.
    bool accsnapOn = false, acc2snapOn = false;
    int accsnapofset = 0, accsnapupdnv = 0, acc2snapofset = 0, acc2snapupdnv = 0;
};
extern PlStandIns plstandin;

// Keyboard-view and player state of other Parts read by the triggers: the Acc filters of an
// incoming note and the keyboard view's Main-loop filters.
struct KbTrigStandIns {
    bool Accex = false, accexr = false, accneg = false, accharm = false;
    bool revacc = false, revacc2 = false;
    // Main-loop filters of the keyboard view
    bool ChanOnly = false;  // "Chan"
    noteset vconlyset;      // "Vc Only" notes
    bool filldown = false;  // Fill
    int32_t addnearestm = 0;  // time of the last Main note for "add nearest"
    // "Acc Melodic On-Point", "Main and Acc Melodic On-Point"
    bool AccFollowOnPoint = false, MainandAcc = false;
};
extern KbTrigStandIns kbtrigstandin;
