#include "chordlists/VarUnit.h"

Tvar2form *var2form = nullptr;

Tvar2form::Tvar2form()
{
    setCaption("Variance 2");
}

// PENDING(chordlists): the window's own defaults and controls.
void Tvar2form::FormCreate() {}

TVarianceform *Varianceform = nullptr;

TVarianceform::TVarianceform()
{
    setCaption("Variance");
}

// PENDING(chordlists): the window's own defaults and controls.
void TVarianceform::FormCreate() {}
