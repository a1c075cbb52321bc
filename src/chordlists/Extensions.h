#pragma once
#include "controls/Controls.h"

class Textsubchords : public TForm {
public:
    Textsubchords();
    void FormCreate();
};
extern Textsubchords *extsubchords;
