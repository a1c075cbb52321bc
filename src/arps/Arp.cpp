#include "arps/Arp.h"

TArpForm2 *ArpForm2 = nullptr;

TArpForm2::TArpForm2()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption("Arp1 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpForm2::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpForm2::arpplay() {}

TArpF22 *ArpF22 = nullptr;

TArpF22::TArpF22()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption("Arp3 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF22::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpF22::arpplay() {}

TArpF32 *ArpF32 = nullptr;

TArpF32::TArpF32()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption("Arp2 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF32::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpF32::arpplay() {}

TArpForm *ArpForm = nullptr;

TArpForm::TArpForm()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    Cycleonce = new TCheckBox(this, "Cycleonce");
    Cycleonce->setCaption("Mute");
    setCaption("Arp1 ");
}

// PENDING(arps): the window's own defaults and controls.
void TArpForm::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpForm::arpplay() {}

TArpF2 *ArpF2 = nullptr;

TArpF2::TArpF2()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption("Arp3");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF2::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpF2::arpplay() {}

TArpF3 *ArpF3 = nullptr;

TArpF3::TArpF3()
{
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    setCaption("Arp2 ");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF3::FormCreate() {}

// PENDING(arps): playing order, position table and pitch sets from arprec; start the notes.
void TArpF3::arpplay() {}
