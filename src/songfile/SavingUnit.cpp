#include "songfile/SavingUnit.h"

TSavingForm *SavingForm = nullptr;

TSavingForm::TSavingForm()
{
    setCaption("Saving... Please Wait");
}

// PENDING(songfile): the window's own defaults and controls.
void TSavingForm::FormCreate() {}
