#include "midi/ListParts.h"

ListNotes::ListNotes() { listplayer_ = true; }

void endlistparts() { PartNotes::endlistplayers(); }
