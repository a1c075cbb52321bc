#include "arps/SyncUnit.h"

Tsyncarpsalt *syncarpsalt = nullptr;

Tsyncarpsalt::Tsyncarpsalt()
{
    setCaption("Sync Arps Alt.");
}

// PENDING(arps): the window's own defaults and controls.
void Tsyncarpsalt::FormCreate() {}

Tsyncarps *syncarps = nullptr;

Tsyncarps::Tsyncarps()
{
    setCaption("Sync Arps");
}

// PENDING(arps): the window's own defaults and controls.
void Tsyncarps::FormCreate() {}
