#pragma once
// The keyboard view's on-point Trig in chord mode, armed for "Midi In Trig": an incoming note
// on another channel sounds 60 then 67 on channel 5 at velocity 70, each releasing the one
// before. Shared by the player's tests and the end-to-end tests.
#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"

inline void armChordTrig(Tmidiplayer *mp)
{
    PianoGraph->onptchan->setChecked(true);
    PianoGraph->onpointing = true;
    PianoGraph->trigaccf = false;
    PianoGraph->holdchn = 5;
    PianoGraph->trigslow = 1;
    PianoGraph->trigslowrem = 0;
    PianoGraph->onpt.fill(0);
    PianoGraph->onpt[2] = 60;
    PianoGraph->onpt[7] = 67;
    mp->miacc->setChecked(true);  // "Midi In Trig"
    mp->volsetting = mp->volvartrig = 70;
    mainloop = 16;
}
