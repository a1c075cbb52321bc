#include "mainwindow/SmallForms.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    setCaption("About");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TAboutBox::FormCreate() {}

TSaveForm *SaveForm = nullptr;

TSaveForm::TSaveForm()
{
    setCaption("Close Message");
    setBounds(0, 0, 240, 110);
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("Close Quorvantix?");
    Label1->setBounds(16, 16, 208, 20);
    Yes = new TButton(this, "Yes");
    Yes->setCaption("Yes");
    Yes->setBounds(24, 56, 80, 28);
    Yes->setModalResult(mrYes);
    No = new TButton(this, "No");
    No->setCaption("No");
    No->setBounds(128, 56, 80, 28);
    No->setModalResult(mrNo);
}

void TSaveForm::FormCreate() {}

Tnamechordtype *namechordtype = nullptr;

Tnamechordtype::Tnamechordtype()
{
    setCaption("Name Chord Type");
}

// PENDING(mainwindow): the window's own defaults and controls.
void Tnamechordtype::FormCreate() {}

TInputinfo *Inputinfo = nullptr;

TInputinfo::TInputinfo()
{
    setCaption("Info");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TInputinfo::FormCreate() {}

TTextForm *TextForm = nullptr;

TTextForm::TTextForm()
{
    setCaption("Text");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TTextForm::FormCreate() {}

TWebForm *WebForm = nullptr;

TWebForm::TWebForm()
{
    setCaption("");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TWebForm::FormCreate() {}

THelpForm *HelpForm = nullptr;

THelpForm::THelpForm()
{
    setCaption("Help");
}

// PENDING(mainwindow): the window's own defaults and controls.
void THelpForm::FormCreate() {}

TMidiinfoForm4 *MidiinfoForm4 = nullptr;

TMidiinfoForm4::TMidiinfoForm4()
{
    setCaption("Info");
    setClientWidth(260);
    setClientHeight(60);
    setBorderStyle(bsDialog);
    Label1 = new TLabel(this, "Label1");
    Label1->setBounds(16, 20, 228, 20);
    Label1->setCaption("Select Device (Main Menu)");
}

void TMidiinfoForm4::FormCreate() {}
