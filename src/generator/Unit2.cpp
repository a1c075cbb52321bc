#include "generator/Unit2.h"

TGenerate *Generate = nullptr;

TGenerate::TGenerate()
{
    setCaption("");
}

// PENDING(generator): the window's own defaults and controls.
void TGenerate::FormCreate() {}
