#pragma once
#include "controls/Controls.h"

class TKeyPickForm : public TForm {
public:
    TKeyPickForm();
    void FormCreate();
};
extern TKeyPickForm *KeyPickForm;
