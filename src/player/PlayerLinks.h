#pragma once
// What the player reads of windows whose controls are not built yet: the fretboard view's
// trigger boxes and the slicers' settings. Until a
// window is built its values live in `plstandin` at their design defaults; each is read in one
// place of the player.
#include "shared/Shared.h"

#include <bitset>

// The fretboard's on-point trigger state its view does not keep yet.
struct FretTrigStandIn {
    int16_t trigaccfi = 1;                  // the current on-point slot
    int16_t trigaccnum = 0, lasttrigaccnum = 0, lasttrigaccfi = 0;
    double xo = 0;                          // the walk map's previous value
    int32_t gt2 = 0;                        // the second time offset of the counter
    int16_t gremain = 0;                    // swing phase
    std::bitset<32> trigslowset;            // stored rhythm phases 0..31
    noteset trigplayed;                     // source notes that fired on-point notes
    // The player's swing switch for this trigger and this step's 0/1 offset; the walk reached a slot.
    bool gswgb = false, ply2 = false;
    int16_t gswg = 0;
};

struct PlStandIns {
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
    // Player controls of later groups: "Trig Arps", the dice variant box, "accneg"/"accharm"
    bool trigArps = false, taddvar = false, accneg = false, accharm = false;
    bool accex2Enabled = false;  // the "Accex2" box is enabled
    bool accex2 = false;         // the "Accex2" box is checked
    bool lpnew = false;       // "Lp2"
    // The fretboard's notes played under its "Trig" (notes 16..127)
    noteset trigplayed2;
    // Output window: while set, Seq.Play cannot be switched on
    bool seqstarted = false;
    // Acc and Acc2 Section Slice windows: snap label "Snap On" and its offsets.
    bool accsnapOn = false, acc2snapOn = false;
    int accsnapofset = 0, accsnapupdnv = 0, acc2snapofset = 0, acc2snapupdnv = 0;
    FretTrigStandIn fret;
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
