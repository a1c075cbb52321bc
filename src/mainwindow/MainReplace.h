#pragma once
// The main window's replace of the Main list: notes follow a chord of the chord inputs, or move
// by sections. The rules are pure over the list and the settings the caller gathers.
#include "midi/layout.h"
#include "shared/Shared.h"

#include <functional>

namespace mainrepl {
struct Settings {
    pcset W = 0;                     // target classes
    int P = 0, C = 1;                // input number, channel spin
    bool downrepl = false, mcrepup = true, mcrepupdn = true;  // "Lp Up/Down" and its flags
    chanset32 chanset = ALLBUT10, mixbset = 0;
    bool allchn = true, listchanged = false, arrange = false;
    int modeSp = 0, modeSpin = 0, samSpin = 1, atloopSpin = 0;
    int32_t loopfrom = 0, loopto = 0, mainloop = 0;
    int numinloop = 1;
};
// The mode of the flags: 1 up then down, 2 down, 3 up (by sections), 4 replace.
int modeof(const Settings &s);
// Called for each replaced note before it changes (its old values): the note-off and the
// recording row.
using OffFn = std::function<void(const midiftype &old)>;
// Rewrites the list; returns the mode it ran (0: nothing, "Distribute/Mode" left to the caller
// in mode 4 is reported as 5).
int replace(midifpointer head, const Settings &s, const voicetable &plonums, const OffFn &off);
// The octave column 3..6 (and the 12 added or taken away) that the new class t takes for a note.
int column(const voicetable &plonums, int t, int note, int &octaveshift);
}  // namespace mainrepl
