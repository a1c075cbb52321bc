#include "player/RecordUnit.h"

Tmiditextform *miditextform = nullptr;

Tmiditextform::Tmiditextform()
{
    setCaption("Export Record");
}

// PENDING(player): the window's own defaults and controls.
void Tmiditextform::FormCreate() {}
