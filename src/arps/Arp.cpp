#include "arps/Arp.h"

TArpForm2 *ArpForm2 = nullptr;

TArpForm2::TArpForm2()
{
    setCaption("Arp1 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpForm2::FormCreate() {}

TArpF22 *ArpF22 = nullptr;

TArpF22::TArpF22()
{
    setCaption("Arp3 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF22::FormCreate() {}

TArpF32 *ArpF32 = nullptr;

TArpF32::TArpF32()
{
    setCaption("Arp2 Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF32::FormCreate() {}

TArpForm *ArpForm = nullptr;

TArpForm::TArpForm()
{
    setCaption("Arp1 ");
}

// PENDING(arps): the window's own defaults and controls.
void TArpForm::FormCreate() {}

TArpF2 *ArpF2 = nullptr;

TArpF2::TArpF2()
{
    setCaption("Arp3");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF2::FormCreate() {}

TArpF3 *ArpF3 = nullptr;

TArpF3::TArpF3()
{
    setCaption("Arp2 ");
}

// PENDING(arps): the window's own defaults and controls.
void TArpF3::FormCreate() {}
