#pragma once
#include "controls/Controls.h"

class TForm6 : public TForm {
public:
    TForm6();
    void FormCreate();
};
extern TForm6 *Form6;
