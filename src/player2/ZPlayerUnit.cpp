#include "player2/ZPlayerUnit.h"

Tzmidiplayer *zmidiplayer = nullptr;

Tzmidiplayer::Tzmidiplayer()
{
    setCaption("");
}

// PENDING(player2): the window's own defaults and controls.
void Tzmidiplayer::FormCreate() {}
