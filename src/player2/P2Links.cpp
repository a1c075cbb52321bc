#include "player2/P2Links.h"

P2StandIns p2standin;

namespace p2link {
namespace {
void note(int code) { p2standin.arpcalls[p2standin.narpcalls++ % p2standin.arpcalls.size()] = code; }
}  // namespace

// PENDING(arps): TArpForm/TArpF3/TArpF2.nloff, the arpeggiator's note-off sweep; clears its oned flag.
void nloff(int arp)
{
    note(10 + arp);
    p2standin.oned[static_cast<size_t>(arp)] = false;
}

// PENDING(arps): TArpForm/TArpF3/TArpF2.ArpTimer1Timer, one step of the arpeggiator.
void ArpTimer1Timer(int arp) { note(20 + arp); }

const std::string &headerCell(int col)
{
    static const std::string none;
    // PENDING(editors): pianoroll->StringGrid1->Cells[col][0]
    return col >= 0 && col < static_cast<int>(p2standin.header.size()) ? p2standin.header[static_cast<size_t>(col)] : none;
}

// PENDING(editors): empty every non-empty cell of pianoroll->StringGrid1 from column 1, row 1.
void clearGridCells() { ++p2standin.gridCellsCleared; }
}  // namespace p2link
