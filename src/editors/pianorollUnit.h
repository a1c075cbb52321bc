#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class Tpianoroll : public TForm {
public:
    Tpianoroll();
    void FormCreate();
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *atnotesmi = nullptr;       // "Drag At Notes Only (MI)"
    TMenuItem *BetweenNotesmi = nullptr;  // "Drag Between Notes Only (MI)"
    void Cop2chan();
    void undoButClick();
    void undoB(bool chansonly);
    void invrtClick();
};
extern Tpianoroll *pianoroll;
