#pragma once
#include "controls/Controls.h"

class TGenerate : public TForm {
public:
    TGenerate();
    void FormCreate();
};
extern TGenerate *Generate;
