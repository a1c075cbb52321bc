#include "mainwindow/Instrument.h"

TInstrumentform *Instrumentform = nullptr;

TInstrumentform::TInstrumentform()
{
    setCaption("Instrument");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TInstrumentform::FormCreate() {}
