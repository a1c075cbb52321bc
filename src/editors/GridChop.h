#pragma once
// What the Grid's marks do to Player 1's Main step: the Chop and Sub Loop stepping, the
// play-now tests of Chop and "Mute Marked", the "Skip Marked" jump and the "Loop Select" range.
// Every search stops after one pass over the loop, whatever the marks.
#include "editors/GridModel.h"

namespace grid {

// The chop settings a step reads.
struct Chop {
    const Marks *marks = nullptr;
    bool count = true;  // "Count '  ' between 'X'" (false: "Skip")
    int st = 0, st2 = 0, st3 = 0;
    bool st2go = false, st3go = false;
    int numinloop = 1;
    int32_t mainloop = 1;
    int tadd = 1;
    // The shifts in force: the base and each layer that is on (the third only with the second).
    int layers(int out[3]) const;
};

// Column c of the mark set (colx, 0..71), without reducing c.
bool colmarked(const Marks &m, int64_t c);

// Chop advance without "Stay At/Slice".
uint16_t chopadvance(uint16_t pos, const Chop &c);
// Chop advance inside the held section from..to.
uint16_t chopstay(uint16_t pos, const Chop &c, int32_t from, int32_t to);
// Sub Loop Chan: the position moves once; the sub-loop position to its next counted or marked
// column.
uint16_t subloopadvance(uint16_t pos, uint16_t &sublp, const Chop &c);

// A note at the step may sound under Chop: the base or a layer column reads "X".
bool chopplays(int64_t pos, const Chop &c);
// A note at the step is silenced by "Mute Marked".
bool markmuted(int64_t pos, const Chop &c);
// All shifted positions are positive (the cell tests run only then).
bool shiftspositive(int64_t pos, const Chop &c);

// "Skip Marked": from a marked column the position runs past the run of marks (not past the
// loop end). Returns true when it jumped; first/last the stretch skipped.
bool skipmarked(uint16_t &pos, const Chop &c, uint16_t &first, uint16_t &last);

// "Loop Select": a step outside from..to goes back to from.
inline uint16_t loopselect(uint16_t pos, int32_t from, int32_t to)
{
    if (pos > to || pos < from)
        return uint16_t(from);
    return pos;
}

}  // namespace grid
