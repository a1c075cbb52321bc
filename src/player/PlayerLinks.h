#pragma once
// What the player reads of windows whose controls are not built yet: the fretboard view's
// trigger boxes and the slicers' settings. Until a
// window is built its values live in `plstandin` at their design defaults; each is read in one
// place of the player.
#include "shared/Shared.h"

#include <bitset>

// The player's own fretboard-trigger state its window does not keep yet.
struct FretTrigStandIn {
    int16_t lasttrigaccfi = 0;
    noteset trigplayed;                     // source notes that fired on-point notes
    // The player's swing switch for this trigger and this step's 0/1 offset; the walk reached a slot.
    bool gswgb = false, ply2 = false;
    int16_t gswg = 0;
    // The fretboard note the played-note Trig sent last and its channel (0: none sounding).
    int16_t lastsent = 0;
    int lastsentchan = 0;
};

struct PlStandIns {
    // Keyboard view's "Snap to" and the Lp trigger's note lengths; Player 1's "useflt" and its
    // menu item "Select Kb Lp number to Humanize"
    bool snapto = false, useflt = false, humanz = false;
    // Fretboard view
    bool guitarfilter = false; // "Filter Main"
    // Player controls of later groups: "Trig Arps", the dice variant box, "accneg"/"accharm"
    bool trigArps = false, taddvar = false, accneg = false, accharm = false;
    bool accex2Enabled = false;  // the "Accex2" box is enabled
    bool accex2 = false;         // the "Accex2" box is checked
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

// State of controls that are not built yet, read by the triggers and the Acc step: the Acc
// filters of an incoming note.
struct KbTrigStandIns {
    bool Accex = false, accexr = false, accneg = false, accharm = false;
    bool revacc = false, revacc2 = false;
};
extern KbTrigStandIns kbtrigstandin;
