#include "mainwindow/Instrument.h"

TInstrumentform *Instrumentform = nullptr;

TInstrumentform::TInstrumentform()
{
    setCaption("Instrument");
    ar.fill(-1);
    arin.fill(-1);
}

// PENDING(mainwindow): the window's own defaults and controls.
void TInstrumentform::FormCreate() {}
