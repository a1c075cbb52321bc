#pragma once
#include "controls/Controls.h"

class Tvar2form : public TForm {
public:
    Tvar2form();
    void FormCreate();
};
extern Tvar2form *var2form;

class TVarianceform : public TForm {
public:
    TVarianceform();
    void FormCreate();
};
extern TVarianceform *Varianceform;
