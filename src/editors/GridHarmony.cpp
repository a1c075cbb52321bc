/*
 * Collects the pitches of matching note-ons into a set for harmony edits, optionally filled out
 * with octaves, and subtracts one pitch set from another.
 */
#include "editors/GridHarmony.h"
#include "editors/GridModel.h"

namespace grid {

AccSet accset(midifpointer acc, chanset32 chans, int32_t lo, int32_t hi, int threshold, bool octaves, bool wide)
{
    AccSet a;
    // The node without a link only closes the list and is not examined.
    for (midifpointer p = acc; p && p->link; p = p->link) {
        if (!p->midion || p->midichan == 10 || !chanHas(chans, p->midichan) || p->midinum < threshold ||
            p->midinum > 127 || p->miditime < lo || p->miditime > hi)
            continue;
        a.orig.add(p->midinum);
        a.found = true;
        a.chan = p->midichan;
    }
    if (octaves)
        expand(a.orig, wide);
    return a;
}

noteset without(const noteset &a, const noteset &b)
{
    noteset r;
    r.w[0] = a.w[0] & ~b.w[0];
    r.w[1] = a.w[1] & ~b.w[1];
    return r;
}

}  // namespace grid
