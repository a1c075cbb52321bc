#include "generator/KeyPick.h"

TKeyPickForm *KeyPickForm = nullptr;

TKeyPickForm::TKeyPickForm()
{
    setCaption("Scales");
    CombineItems = new TCheckBox(this, "CombineItems");
    CombineItems->setCaption("Combine  Added");
    CombineItems->setBounds(8, 8, 150, 20);
}

// PENDING(generator): the window's own defaults and controls.
void TKeyPickForm::FormCreate() {}

// PENDING(generator): fill the scale list with the library's scales that hold the input box's chord.
void TKeyPickForm::runscalesClick(TObject *) { ++runs; }
