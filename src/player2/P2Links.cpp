#include "player2/P2Links.h"

P2StandIns p2standin;

namespace p2link {
const std::string &headerCell(int col)
{
    static const std::string none;
    // PENDING(editors): pianoroll->StringGrid1->Cells[col][0]
    return col >= 0 && col < static_cast<int>(p2standin.header.size()) ? p2standin.header[static_cast<size_t>(col)] : none;
}

// PENDING(editors): empty every non-empty cell of pianoroll->StringGrid1 from column 1, row 1.
void clearGridCells() { ++p2standin.gridCellsCleared; }
}  // namespace p2link
