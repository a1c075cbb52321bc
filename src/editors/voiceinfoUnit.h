#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class Tvoiceinfo : public TForm {
public:
    Tvoiceinfo();
    void FormCreate();
    // The MIDI-in row of channel labels.
    Array1<TLabel *, 16> mi{};
};
extern Tvoiceinfo *voiceinfo;
