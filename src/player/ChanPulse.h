#pragma once
// Which channels' "Chan Pulse" fires at the current Main step: the Main walk asks it of each
// note-on, and the index of the Main list hands the walk the pulse notes of those channels only.
#include "player/PlayerUnit.h"

// The accent of a channel's pulse at the current pulse time.
inline int chanpulseshift(const Tmidiplayer &p, int ch)
{
    return (p.timesftV2[ch] >= 2 && p.mainsftim % p.timesftV2[ch] == 0) ? 1 : 0;
}

// The channel's pulse is due at this step (on each pitch it has not yet sent in it).
inline bool chanpulsedue(const Tmidiplayer &p, int ch)
{
    if (p.lasttm[ch] == p.mtimercnt || p.repeatvar[ch] <= 1)
        return false;
    return (p.mainsftim + p.trg + p.repeatoffset[ch]) % p.repeatvar[ch] == chanpulseshift(p, ch);
}

inline chanset32 chanpulsedue(const Tmidiplayer &p)
{
    chanset32 s = 0;
    for (int c = 1; c <= 16; ++c)
        if (chanpulsedue(p, c))
            s |= chanset32{1} << c;
    return s;
}
