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

// PENDING(editors): the Grid's undo copy of the list it edits, while stored play runs or is paused.
void Tpianoroll::Cop2chan() {}
// PENDING(editors): the Grid's "Undo".
void Tpianoroll::undoButClick() {}
// PENDING(editors): restore from the Grid's undo copy; chansonly: the selected channels within gfromvar..gtovar.
void Tpianoroll::undoB(bool) {}
// PENDING(editors): the Grid's "Invert Select".
void Tpianoroll::invrtClick() {}
