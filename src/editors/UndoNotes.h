#pragma once
// What the editors' undo steps share so that an undo while the loop plays leaves no note
// sounding: which note-offs go out and which nodes a partial undo writes back.
#include "player/ListEdits.h"

#include <unordered_set>

namespace undonotes {

// off for the notes the players can sound (edits::cansound).
edits::NoteOff played(edits::NoteOff off);

// Note-offs for the note-ons behind the first `keep` nodes of list, which a partial undo cuts
// itself (a whole restore silences what it cuts).
void silencebeyond(midifpointer list, int keep, const edits::NoteOff &off);

// The nodes of copy a partial undo writes back when `pass` decides per node. A note goes back
// whole, decided by its note-on: a range bound between a note-on and its note-off would
// otherwise leave a note-on whose note-off has another pitch, sounding on every pass.
std::unordered_set<const midiftype *> wholenotes(midifpointer copy, const edits::Pass &pass);

}  // namespace undonotes
