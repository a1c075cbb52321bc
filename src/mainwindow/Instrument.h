#pragma once
#include "controls/Controls.h"

class TInstrumentform : public TForm {
public:
    TInstrumentform();
    void FormCreate();
};
extern TInstrumentform *Instrumentform;
