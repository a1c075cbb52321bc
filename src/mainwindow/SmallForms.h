#pragma once
#include "controls/Controls.h"
#include "mainwindow/Help.h"

class TAboutBox : public TForm {
public:
    TAboutBox();
    void FormCreate();
    TLabel *ProductName = nullptr;
    TLabel *Version = nullptr;
    TLabel *Comments = nullptr;
    TButton *OKButton = nullptr;  // "OK"
    void OKButtonClick(TObject *Sender);
};
extern FormSlot<TAboutBox> AboutBox;

// The close question's answers; all false when the dialog is made and each time it shows.
extern bool closeyes, closeno, closecancel;

class TSaveForm : public TForm {
public:
    TSaveForm();
    void FormCreate();
    TLabel *Label1 = nullptr;    // "Close Quorvantix?"
    TButton *yes = nullptr;      // "Yes"
    TButton *no = nullptr;       // "No"
    TButton *cancel = nullptr;   // "Cancel" (hidden, disabled)
    void FormShow(TObject *Sender);
    void yesClick(TObject *Sender);
    void noClick(TObject *Sender);
    void cancelClick(TObject *Sender);
    // "No" was the answer: clicked, or the modal result the dialog ended with (a keyboard or
    // scripted answer sets only that).
    bool answeredNo(int modalResult) const { return closeno || modalResult == mrNo; }
};
extern FormSlot<TSaveForm> SaveForm;

// Made at start-up; no command of the program opens it.
class Tnamechordtype : public TForm {
public:
    Tnamechordtype();
    void FormCreate();
};
extern FormSlot<Tnamechordtype> namechordtype;

class TInputinfo : public TForm {
public:
    TInputinfo();
    void FormCreate();
    TLabel *Label1 = nullptr;  // "Enter notes on the fretboard or keyboard"
    TLabel *Label2 = nullptr;  // "And right-click on line to select 'Paste'."
    TButton *OK = nullptr;     // "OK"
    void OKClick(TObject *Sender);
};
extern FormSlot<TInputinfo> Inputinfo;

class TTextForm : public TForm {
public:
    TTextForm();
    void FormCreate();
    TMemo *Memo1 = nullptr;
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
};
extern FormSlot<TTextForm> TextForm;

// Made at start-up; no command of the program opens it, and it holds no browser.
class TWebForm : public TForm {
public:
    TWebForm();
    void FormCreate();
};
extern FormSlot<TWebForm> WebForm;

// A plain message window with one label: what MIDI input still needs.
class TMidiinfoForm4 : public TForm {
public:
    TMidiinfoForm4();
    void FormCreate();
    TLabel *Label1 = nullptr;
};
extern FormSlot<TMidiinfoForm4> MidiinfoForm4;
