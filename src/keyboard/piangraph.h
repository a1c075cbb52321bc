#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class TPianoGraph : public TForm {
public:
    TPianoGraph();
    void FormCreate();
    // Channels that pitch bend goes to.
    chanset32 pbendchans = 1u << 4;
};
extern TPianoGraph *PianoGraph;
