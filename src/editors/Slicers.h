#pragma once
#include "controls/Controls.h"

class TForm4 : public TForm {
public:
    TForm4();
    void FormCreate();
};
extern TForm4 *Form4;

class TForm5 : public TForm {
public:
    TForm5();
    void FormCreate();
};
extern TForm5 *Form5;
