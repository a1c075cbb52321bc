#include "editors/Session.h"

TSessionForm *SessionForm = nullptr;

TSessionForm::TSessionForm()
{
    setCaption("Assembly");
}

// PENDING(editors): the window's own defaults and controls.
void TSessionForm::FormCreate() {}
// PENDING(editors): the Assembly grids refreshed from Player 1's slots and the playing slot.
void TSessionForm::initbut() {}
// PENDING(editors): the playing slot's cell of channel c, found by initbut's tag-to-grid rule.
void TSessionForm::setplayingcell(int, const char *) {}
// PENDING(editors): the Assembly's "Main" radio.
bool TSessionForm::mainchecked() const { return true; }
// PENDING(editors): the Assembly's "Rec" box.
void TSessionForm::uncheckrec() {}
