#pragma once
// Between the song file value and the players' stored lists.
#include "shared/Shared.h"
#include "songfile/SongFile.h"

namespace songfile {

// A slot's list as a section: every node before the end node whose time is not past the loop
// length. `cursor` is the slot's own cursor field, left on the end node.
SongSection sectionFromList(int id, uint16_t length, midifpointer head, midifpointer &cursor);

// A recording list (ended by an empty entry) holding the events; the caller owns it.
recpointer recordingList(const std::vector<TakeEvent> &events);

}  // namespace songfile
