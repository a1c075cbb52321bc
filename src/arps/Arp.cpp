#include "arps/Arp.h"

TArpForm *ArpForm = nullptr;
TArpF3 *ArpF3 = nullptr;
TArpF2 *ArpF2 = nullptr;
TArpForm2 *ArpForm2 = nullptr;
TArpF32 *ArpF32 = nullptr;
TArpF22 *ArpF22 = nullptr;

TArpBase::TArpBase(const char *name, const char *caption)
{
    setName(name);
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption(caption);
}

// PENDING(arps): the window's own defaults and controls.
void TArpBase::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpBase::arpplay() {}

TArpForm::TArpForm() : TArpBase("ArpForm", "Arp1 ")
{
    Cycleonce = new TCheckBox(this, "Cycleonce");
    Cycleonce->setCaption("Mute");
}
