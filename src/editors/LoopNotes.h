#pragma once
// The release of a loop note that an edit of a playing list silences (a moved, removed,
// re-pitched or restored note whose own note-off will not come): it goes through the record of
// the loop that struck it, Player 1's Main, Acc or Acc2 or Player 2's loop, so that record
// forgets it and its next strike carries no second release. A note no loop holds sounds from
// no loop, and nothing goes out for it.
#include "player/ListEdits.h"

namespace loopnotes {

// Releases the note when a loop holds it; false (nothing sent) when none does.
bool release(int note, int chan);
// `release` as an edit's note-off.
edits::NoteOff off();

}  // namespace loopnotes
