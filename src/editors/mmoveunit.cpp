#include "editors/mmoveunit.h"

Tmmoves *mmoves = nullptr;

Tmmoves::Tmmoves()
{
    setCaption("OnMove Play");
}

// PENDING(editors): the window's own defaults and controls.
void Tmmoves::FormCreate() {}
