#pragma once
#include "controls/Controls.h"

class TSavingForm : public TForm {
public:
    TSavingForm();
    void FormCreate();
};
extern TSavingForm *SavingForm;
