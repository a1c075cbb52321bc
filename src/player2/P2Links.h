#pragma once
// What Player 2 reads of windows whose controls are not built yet: the Grid window's play
// modes and column marks and Player 1's arpeggiator store state.
// Until a window is built its values live in `p2standin` at their design defaults; each
// is read in one place of Player 2.
#include "shared/Shared.h"

#include <array>
#include <string>

struct P2StandIns {
    // Grid window
    bool gridShown = false;
    int gridSource = 0;           // RadioGroup1: 0 "Main", 1 "Acc", 2 "Acc2"
    bool gridStayAt = false;      // its own "Stay At" box
    bool Mute1 = false;           // "Mute Marked"
    bool StayAtInverse1 = false;  // "Stay At (Inverse)"
    int16_t lastltmp = 0;         // the section chosen for "Chop"
    std::array<std::string, 520> header{};  // StringGrid1 row 0, by column
    uint32_t gridCellsCleared = 0;  // times the grid's cells were emptied
    int32_t gfromvar = 0, gtovar = 0;
    chanset32 chansetpr = 0;      // Player 1's Grid channel filter
    bool Usechans = false;        // Player 1's "Select All"
    // Generator window
    int16_t curmax = 41;
    bool docopchan = false;
    // Player 1's arpeggiator-synchronised store is armed
    bool arpstoring = false;
};
extern P2StandIns p2standin;

namespace p2link {
const std::string &headerCell(int col);
void clearGridCells();
}  // namespace p2link
