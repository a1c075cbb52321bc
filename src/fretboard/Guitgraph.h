#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class TGuitarGraph : public TForm {
public:
    TGuitarGraph();
    void FormCreate();
    int16_t mainsfv = 1;
};
extern TGuitarGraph *GuitarGraph;
