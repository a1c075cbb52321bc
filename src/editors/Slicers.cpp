#include "editors/Slicers.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4()
{
    setCaption("Acc Section Slice");
}

// PENDING(editors): the window's own defaults and controls.
void TForm4::FormCreate() {}

TForm5 *Form5 = nullptr;

TForm5::TForm5()
{
    setCaption("Acc2 Section Slice");
}

// PENDING(editors): the window's own defaults and controls.
void TForm5::FormCreate() {}
