#include "generator/Arp1Chan.h"

TArp1Chan *Arp1Chan = nullptr;

TArp1Chan::TArp1Chan()
{
    setCaption("Roman Numeral");
}

// PENDING(generator): the window's own defaults and controls.
void TArp1Chan::FormCreate() {}
