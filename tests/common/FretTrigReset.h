#pragma once
// The fretboard trigger's walk state and the notes it played, back to their start.
#include "fretboard/Guitgraph.h"
#include "player/PlayerUnit.h"

inline void resetfrettrig()
{
    TGuitarGraph &g = *GuitarGraph;
    g.lasttrigaccfi = g.lastsent = 0;
    g.lastsentchan = 0;
    g.trigplayed.clear();
    g.trigplayed2.clear();
    midiplayer->gswgb = midiplayer->ply2 = false;
    midiplayer->gswg = 0;
}
