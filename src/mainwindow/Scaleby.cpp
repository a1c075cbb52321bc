#include "mainwindow/Scaleby.h"

TForm6 *Form6 = nullptr;

TForm6::TForm6()
{
    setCaption("Scaleby");
}

// PENDING(mainwindow): the window's own defaults and controls.
void TForm6::FormCreate() {}
