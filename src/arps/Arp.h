#pragma once
#include "controls/Controls.h"

class TArpForm2 : public TForm {
public:
    TArpForm2();
    void FormCreate();
};
extern TArpForm2 *ArpForm2;

class TArpF22 : public TForm {
public:
    TArpF22();
    void FormCreate();
};
extern TArpF22 *ArpF22;

class TArpF32 : public TForm {
public:
    TArpF32();
    void FormCreate();
};
extern TArpF32 *ArpF32;

class TArpForm : public TForm {
public:
    TArpForm();
    void FormCreate();
};
extern TArpForm *ArpForm;

class TArpF2 : public TForm {
public:
    TArpF2();
    void FormCreate();
};
extern TArpF2 *ArpF2;

class TArpF3 : public TForm {
public:
    TArpF3();
    void FormCreate();
};
extern TArpF3 *ArpF3;
