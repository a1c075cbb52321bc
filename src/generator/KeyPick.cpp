#include "generator/KeyPick.h"

TKeyPickForm *KeyPickForm = nullptr;

TKeyPickForm::TKeyPickForm()
{
    setCaption("Scales");
}

// PENDING(generator): the window's own defaults and controls.
void TKeyPickForm::FormCreate() {}
