#pragma once
// What Player 2 reads of windows whose controls are not built yet: a Grid menu item and
// Player 1's arpeggiator store state.
// Until a window is built its values live in `p2standin` at their design defaults; each
// is read in one place of Player 2.
#include "shared/Shared.h"

#include <array>
#include <string>

struct P2StandIns {
    // Grid window: "Stay At (Inverse)" of its header menu
    bool StayAtInverse1 = false;
    bool Usechans = false;        // Player 1's "Select All"
    // Generator window
    int16_t curmax = 41;
    // Player 1's arpeggiator-synchronised store is armed
    bool arpstoring = false;
};
extern P2StandIns p2standin;

namespace p2link {
// The Grid's mark row at a column: "X" or empty.
std::string headerCell(int col);
}  // namespace p2link
