#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class Tzmidiplayer : public TForm {
public:
    Tzmidiplayer();
    void FormCreate();
    // Player 2's single chosen channel; pitch bend skips it while Player 2 owns the tick.
    int16_t mtspv = 0;
};
extern Tzmidiplayer *zmidiplayer;
