/*
 * Defines the shared p2standin object and reads Grid marks through pianoroll, which must already
 * exist.
 */
#include "player2/P2Links.h"

#include "editors/pianorollUnit.h"

P2StandIns p2standin;

namespace p2link {
std::string headerCell(int col) { return pianoroll->marks.cell(col) ? "X" : ""; }
}  // namespace p2link
