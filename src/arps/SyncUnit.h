#pragma once
#include "controls/Controls.h"

class Tsyncarpsalt : public TForm {
public:
    Tsyncarpsalt();
    void FormCreate();
};
extern Tsyncarpsalt *syncarpsalt;

class Tsyncarps : public TForm {
public:
    Tsyncarps();
    void FormCreate();
};
extern Tsyncarps *syncarps;
