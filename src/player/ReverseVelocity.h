#pragma once
// A loop played backwards (a negative step) sounds as a recording played in reverse: the step
// meets a note's note-off first, which strikes it, then its note-on, which releases it. So each
// note sounds once, for its own length; what still sounds when the pass wraps is released there.
// The strike takes the note-off's own velocity, or, for a note-off stored without one (as MIDI
// input stores them), the velocity the pitch last sounded with.
#include <algorithm>
#include <cstdint>

struct ReverseVelocity {
    uint8_t vel[17][128]{};  // channels 1..16: the velocity each pitch last sounded with

    static bool valid(int chan, int note) { return chan >= 1 && chan <= 16 && note >= 0 && note <= 127; }
    // A loop sounded (chan, note) at `vol`, or met its note-on going backwards.
    void heard(int chan, int note, int vol)
    {
        if (valid(chan, note) && vol > 0)
            vel[chan][note] = static_cast<uint8_t>(std::min(vol, 127));
    }
    // The velocity a note-off of `vol` strikes its note with.
    int strike(int chan, int note, int vol) const
    {
        if (vol >= 1 && vol <= 127)
            return vol;
        return valid(chan, note) && vel[chan][note] > 0 ? vel[chan][note] : 64;
    }
};
