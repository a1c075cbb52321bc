#include "editors/pianorollUnit.h"

Tpianoroll *pianoroll = nullptr;

Tpianoroll::Tpianoroll()
{
    PopupMenu1 = new TPopupMenu(this);
    atnotesmi = new TMenuItem(PopupMenu1->Items(), "atnotesmi");
    atnotesmi->setCaption("Drag At Notes Only (MI)");
    atnotesmi->setEnabled(false);
    BetweenNotesmi = new TMenuItem(PopupMenu1->Items(), "BetweenNotesmi");
    BetweenNotesmi->setCaption("Drag Between Notes Only (MI)");
    BetweenNotesmi->setEnabled(false);
    setCaption("Grid");
}

// PENDING(editors): the window's own defaults and controls.
void Tpianoroll::FormCreate() {}
