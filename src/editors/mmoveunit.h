#pragma once
#include "controls/Controls.h"

class Tmmoves : public TForm {
public:
    Tmmoves();
    void FormCreate();
};
extern Tmmoves *mmoves;
