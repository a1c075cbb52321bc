#include "editors/Session.h"

TSessionForm *SessionForm = nullptr;

TSessionForm::TSessionForm()
{
    setCaption("Assembly");
}

// PENDING(editors): the window's own defaults and controls.
void TSessionForm::FormCreate() {}
