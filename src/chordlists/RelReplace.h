#pragma once
// The channel replacement of the Variance and Extensions windows (N13Cl, AllChanns) over plain
// state: the target chord of a list row, the section walks, the present-set scan and the
// mapping of the selected channels' notes onto the target's pitch classes. The windows fill a
// ReplaceIn from the players and the keyboard view and keep a ReplaceState between calls.
#include "chordlists/RelList.h"
#include "generator/ScaleFit.h"

#include <functional>

namespace relreplace {

// What persists in a window between calls.
struct ReplaceState {
    int16_t m = 1, lm = 1;  // direction sign, saved sign
    pcset mmmset = 0, rep = 0, aset = 0;
    bool forsam1 = false;
    int indx = 0;
};

struct ReplaceIn {
    midifpointer head = nullptr;   // the chosen list
    chanset32 chans = 0;           // its channel set (C)
    chanset32 mixb = 0;            // Mix-muted channels
    bool vconly = false;           // "Vc Only"
    noteset *vcset = nullptr;      // its marked notes (moved notes join it)
    bool selfilter = false;        // "Select Filtered"
    bool selectAll = false;        // "Select All" (AllChanns)
    int32_t from = 0, to = 0;      // loopfromvar .. looptovar
    int32_t mainloop = 0, numinloop = 1;
    int atloopSpin = 0, samSpin = 4, modeSpin = 0;
    bool downrepl = false;         // "Lp Up/Down"
    bool arrange = false;          // "Distribute/Mode"
    scalefit::Arrow arrow = scalefit::Arrow::None;
    bool arrowLit = false;         // the keyboard view's arrow flag
    bool downrepdn = false;
    // the calls out
    std::function<void(int16_t from, int16_t to, int chan, int32_t time)> findoff;
    std::function<void(pcset)> allChannel;  // TPianoGraph.AllChannel(True, set)
    std::function<void(pcset)> arange;      // Tmidiplayer.arange
    std::function<void()> finishoffs;
};

// The chord of list row indx (1-based): a library chord or main-list row by the row's pair, or
// (nhRow > 0) row nhRow of the window's negative-harmony list. Empty for any row or pair that
// names nothing.
pcset targetChord(const RelList &w, int indx, int nhRow);

// N13Cl after its guards: kind says which window's rules apply, indx and mmmset the target.
void n13cl(ReplaceState &s, const ReplaceIn &in, RelKind kind, int indx, pcset target);
// AllChanns after its undo snapshot and Player 2 guard.
void allChanns(ReplaceState &s, const ReplaceIn &in, RelKind kind, int indx, pcset target);

// The Lp display's note set: the sections' union, filled with octaves from 30..87 upward.
noteset lpNotes(const Array1<noteset, 32> &lporig, int samsp);

}  // namespace relreplace
