#pragma once
// "H. To Acc/Section": the harmony set the Grid's edits take from the Acc notes of a time or a
// section instead of from the Main list.
#include "shared/Shared.h"

#include <cstdint>
#include <limits>

namespace grid {

struct AccSet {
    noteset orig;
    bool found = false;  // an Acc note matched (the edit may go on)
    int chan = 0;        // the channel of the last one
};
// The Acc note-ons of channels in chans (never 10) with pitch >= threshold and time in lo..hi;
// with octaves, the octave fill (wide: +-48 as well).
AccSet accset(midifpointer acc, chanset32 chans, int32_t lo, int32_t hi, int threshold, bool octaves, bool wide);
constexpr int32_t anytime_lo = std::numeric_limits<int32_t>::min(), anytime_hi = std::numeric_limits<int32_t>::max();
// a minus b.
noteset without(const noteset &a, const noteset &b);

}  // namespace grid
