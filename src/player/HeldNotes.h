#pragma once
// The notes a loop struck that wait for their stored note-off. A slice jump leaves those
// note-offs behind in a part that may not come round again: the jump ends the notes itself, and
// a stored note-off that comes round later for a note so ended is not sent a second time.
#include "shared/Shared.h"

struct HeldNotes {
    noteset on[17];   // channels 1..16: struck, the stored note-off to come
    noteset cut[17];  // ended by a jump, their stored note-off not yet met

    static bool valid(int chan) { return chan >= 1 && chan <= 16; }
    // A note-on sent; `held` when its release is the stored note-off (no queue holds it).
    void struck(int chan, int note, bool held)
    {
        if (!valid(chan))
            return;
        cut[chan].remove(note);
        if (held)
            on[chan].add(note);
    }
    // The stored note-off sent.
    void released(int chan, int note)
    {
        if (valid(chan))
            on[chan].remove(note);
    }
    // A stored note-off met: true when a jump already ended its note (the mark is used up).
    bool wascut(int chan, int note)
    {
        if (!valid(chan) || !cut[chan].has(note))
            return false;
        cut[chan].remove(note);
        return true;
    }
    // At a jump: `off`(chan, note) for each held note, which then counts as cut.
    template <class Off>
    void endall(Off off)
    {
        for (int c = 1; c <= 16; ++c) {
            if (on[c].empty())
                continue;
            on[c].each([&](int n) { off(c, n); });
            cut[c].w[0] |= on[c].w[0];
            cut[c].w[1] |= on[c].w[1];
            on[c].clear();
        }
    }
    void clear()
    {
        for (int c = 1; c <= 16; ++c)
            on[c].clear(), cut[c].clear();
    }
};
