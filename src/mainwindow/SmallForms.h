#pragma once
#include "controls/Controls.h"

class TAboutBox : public TForm {
public:
    TAboutBox();
    void FormCreate();
};
extern TAboutBox *AboutBox;

class TSaveForm : public TForm {
public:
    TSaveForm();
    void FormCreate();
    TLabel *Label1 = nullptr;   // "Close Quorvantix?"
    TButton *Yes = nullptr;     // "Yes"
    TButton *No = nullptr;      // "No"
};
extern TSaveForm *SaveForm;

class Tnamechordtype : public TForm {
public:
    Tnamechordtype();
    void FormCreate();
};
extern Tnamechordtype *namechordtype;

class TInputinfo : public TForm {
public:
    TInputinfo();
    void FormCreate();
};
extern TInputinfo *Inputinfo;

class TTextForm : public TForm {
public:
    TTextForm();
    void FormCreate();
};
extern TTextForm *TextForm;

class TWebForm : public TForm {
public:
    TWebForm();
    void FormCreate();
};
extern TWebForm *WebForm;

class THelpForm : public TForm {
public:
    THelpForm();
    void FormCreate();
};
extern THelpForm *HelpForm;

// A plain message window with one label: what MIDI input still needs.
class TMidiinfoForm4 : public TForm {
public:
    TMidiinfoForm4();
    void FormCreate();
    TLabel *Label1 = nullptr;
};
extern TMidiinfoForm4 *MidiinfoForm4;
