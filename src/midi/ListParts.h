#pragma once
// The notes of the players that sound a chord while the pointer or a key holds it: a label
// press, a drag over a list, a Grid or Mix key, the OnMove boxes, a note-name preview. Each
// keeps its own record; the "Midi Off" buttons end them all (`PartNotes::endlistplayers`), so
// no record goes on claiming a note the port reset silenced, and nothing a player struck
// outlives the reset.
#include "midi/PartNotes.h"

class ListNotes : public PartNotes {
public:
    ListNotes();
    ListNotes(const ListNotes &) = delete;
    ListNotes &operator=(const ListNotes &) = delete;
};
