#pragma once
// One move of a slice order: the Main loop's own order and the Acc and Acc2 slicers' orders
// step the same way.
#include "shared/Shared.h"

#include <algorithm>

namespace slicestep {

// Moves `curlp` to the next non-empty entry of order[1..count] in the walk direction, then
// applies the bounce ("<--->") or zig-zag ("<Z>") flips. One pass over the order at most: an
// order of empty entries changes nothing and gives false.
template <typename Pos>
bool next(const Array1<uint8_t, 16> &order, int count, Pos &curlp, bool &upv, bool swv, bool swv2, bool &swv2bool)
{
    count = std::min(count, 16);
    if (count < 1)
        return false;
    if (swv2 && swv2bool)
        upv = !upv;
    int pos = std::clamp<int>(curlp, 0, count + 1);
    for (int tries = 0; tries < count; ++tries) {
        if (upv)
            pos = pos >= count ? 1 : pos + 1;
        else
            pos = pos <= 1 ? count : pos - 1;
        if (order[pos] != 0) {
            curlp = static_cast<Pos>(pos);
            if (swv) {
                if (curlp == 1 || curlp == count)
                    upv = !upv;
            } else if (swv2 && curlp == count) {
                swv2bool = !swv2bool;
            }
            return true;
        }
    }
    return false;
}

}  // namespace slicestep
