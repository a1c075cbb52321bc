#pragma once
#include "controls/Controls.h"

class Tmiditextform : public TForm {
public:
    Tmiditextform();
    void FormCreate();
};
extern Tmiditextform *miditextform;
