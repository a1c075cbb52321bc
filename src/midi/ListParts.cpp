/*
 * Marks every ListNotes record as a list player on construction.
 */
#include "midi/ListParts.h"

ListNotes::ListNotes() { listplayer_ = true; }
