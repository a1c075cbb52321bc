#pragma once
#include "controls/Controls.h"
#include "shared/Array1.h"

#include <cstdint>

class TInstrumentform : public TForm {
public:
    TInstrumentform();
    void FormCreate();
    // Program per channel 1..16: `ar` as set in this window, `arin` as opened from a song or an
    // imported file; -1 is unset.
    Array1<int16_t, 16> ar{}, arin{};
};
extern TInstrumentform *Instrumentform;
