#pragma once
#include "controls/Controls.h"

class TSessionForm : public TForm {
public:
    TSessionForm();
    void FormCreate();
    // Refreshes the grids: every cell but "X" cleared, "ON" in the channels of the playing slot.
    void initbut();
    // Writes "ON"/"OFF" into the non-empty cell of channel c in the playing slot's row.
    void setplayingcell(int c, const char *text);
    bool mainchecked() const;  // the list radio "Main"
    void uncheckrec();         // "Rec" unchecked
};
extern TSessionForm *SessionForm;
