#pragma once
#include "controls/Controls.h"

// Shown while a song file is written.
class TSavingForm : public TForm {
public:
    TSavingForm();
    void FormCreate();
    TLabel *Label1 = nullptr;  // "Done"
};
extern FormSlot<TSavingForm> SavingForm;
