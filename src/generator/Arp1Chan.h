#pragma once
#include "controls/Controls.h"

class TArp1Chan : public TForm {
public:
    TArp1Chan();
    void FormCreate();
};
extern TArp1Chan *Arp1Chan;
