#pragma once
#include "controls/Controls.h"

class TSessionForm : public TForm {
public:
    TSessionForm();
    void FormCreate();
};
extern TSessionForm *SessionForm;
