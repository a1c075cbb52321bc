#pragma once
// Re-harmonising a stored loop into a chord or scale, shared by the generator's channel replace
// and the Scale List's fittings: the arrow searches, the per-channel mapping walk and the
// section transpositions. The windows decide which nodes take part and what a move does
// (follow the note-off, release and record); the walks here decide where each note goes.
#include "shared/Shared.h"

#include <functional>

namespace scalefit {

// The player's "Replace Channel Harmony" arrow.
enum class Arrow { None, Up /* "===>" */, Both /* "<===>" */, Down /* "<===" */ };
Arrow arrowOf(bool mcrepup, bool mcrepupdn);

// A pitch class moved by d, brought back into 1..12 by one correction.
int wrap(int pc);
// Candidates still to hand out: the target minus what sounds, or the whole target when that
// leaves nothing and what sounds is not the target itself.
pcset refill(pcset target, pcset used);
// The first step d of the arrow's search order whose class is in `free`, 0 when none.
// Both: m, -m, 2m, -2m .. 6m, -6m; Up: m .. 12m; Down: -m .. -12m.
int search(int pc, pcset free, Arrow a, int m);

struct WalkState {
    pcset target = 0;  // mmmset / T
    pcset used = 0;    // rep
    pcset free = 0;    // aset
    int16_t m = 1;     // direction sign, flipped per channel
    int16_t add = 1;   // the last search's step; 0 when it found nothing
};

struct PassRules {
    chanset32 chans = 0;                                // channels walked, in ascending order
    std::function<bool(const midiftype &)> lookedAt;    // node filter, channel aside
    std::function<bool(const midiftype &)> inWindow;    // the node may move
    bool oneWayNeedsFree = false;  // "===>"/"<===" act only while candidates are left
    // Before the first search of a node that will be fitted (a release, a recording).
    std::function<void(midiftype &)> before;
    // Moves the node by d (d != 0); false when it could not (left 1..127).
    std::function<bool(midiftype &, int)> move;
};

// One mapping walk over the list from `head`: for each channel of the rules, the sign flips,
// then every looked-at node of that channel outside the target moves to a candidate class.
// A node that finds none is tried once more with the candidates refilled and is then left.
void mappingPass(midifpointer head, WalkState &st, Arrow a, const PassRules &r);

struct SectionRules {
    std::function<bool(const midiftype &)> takesPart;
    std::function<bool(midiftype &, int)> move;  // up by d (d may be negative)
    int32_t numinloop = 1, mainloop = 1;
    int modeSpin = 0, samSpin = 4;
    bool sectionChosen = false;   // a section is chosen (atloopSpin > 0); never for Player 2
};
// Section transpositions of "Lp Up/Down" with an arrow; forsam1 flips on "<===>".
void sectionShift(midifpointer head, Arrow a, const SectionRules &r, bool &forsam1);

// Moves a node's pitch and pitch class by d; false (unchanged) when the pitch would leave 1..127.
bool shiftNode(midiftype &n, int d);

}  // namespace scalefit
