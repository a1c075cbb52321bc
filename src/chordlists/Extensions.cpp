#include "chordlists/Extensions.h"

Textsubchords *extsubchords = nullptr;

Textsubchords::Textsubchords()
{
    setCaption("Extensions/Subchords");
}

// PENDING(chordlists): the window's own defaults and controls.
void Textsubchords::FormCreate() {}
