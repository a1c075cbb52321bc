#pragma once
// The keyboard view's filters of the players' Main walks: "Chan" lets channels outside the
// player's chosen ones through, "Vc Only" keeps the notes of its voice set, and "add nearest"
// adds at the time of the last Main note played. TPianoGraph inherits it.
#include "shared/Shared.h"

#include <cstdint>

struct KbFilterFields {
    bool ChanOnly = false;    // "Chan"
    noteset vconlyset;        // "Vc Only" notes
    int32_t addnearestm = 0;  // time of the last Main note for "add nearest"
};
