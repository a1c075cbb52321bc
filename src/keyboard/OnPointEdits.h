#pragma once
// The edits a pointer step hands its notes to, as functions of the on-point record, the
// options the keyboard view gathers and a sink for what goes out.
#include "keyboard/OnPoint.h"

#include <bitset>
#include <functional>

namespace onpoint {

// Per-channel capture sets of the Selective filters (notes, or note-on times up to 255).
using chansets = Array1<std::bitset<256>, 16>;

// What the pitch edit reads besides the record.
struct PitchIn {
    Boxes b;
    bool contain = false;    // "Kp"
    bool mutetime = false;   // "m.t."
    bool all = true;         // "All"
    bool unison = false;     // "Roundabout"
    int selective = 0;       // checked Selective item 1..4, 0 = none
    bool storeplay = false, playpause = false, p2active = false, repeatbool = false,
         stayslice = false, mutetrig = false, usevolsetting = false, recording = false;
    int volsetting = 0, samSpin = 1, numinloop = 0, mtimercnt = 0, moct = 0;
    int butmvcnt = 0;
    RangeIn range;
    midifpointer head = nullptr;
    chanset32 chans = 0;     // the list's channels, 10 already left out unless it is played
    chanset32 midiinchans = 0;
    chanset32 mixbset = 0;   // channels the Mix window keeps out of the edits
    pcset allm = 0;          // chord tones: the shown chord, or the Acc classes with "Acc"
    const voicetable *plonums = nullptr;
    chansets *sustar = nullptr, *sustaroff = nullptr;
    // A random integer from the smaller of a and b up to, not including, the larger.
    std::function<int(int, int)> random;
};

// What the pitch edit keeps between calls and hands back to the Player.
struct PitchState {
    int16_t mvinc = 0;
    int oc = 12;            // the Player's octave step
    bool recing = false;    // the Player's recing
    bool selfilter = false; // "Select Filtered"
    pcset fallset1 = 0;
};

// One pitch, octave, mute, velocity, length or selection edit for pointer k, which left raw
// note lastn and stands on raw note gn at height Y.
void pitchmove(OnPointState &s, PitchState &ps, const PitchIn &in, Sink &out, int k, int lastn,
               int Y, int gn);

}  // namespace onpoint
