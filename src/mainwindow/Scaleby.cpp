/*
 * Builds a small window in which a percentage is entered and, on a click of its scale button,
 * handed to the main window's ScaleBy.
 */
#include "mainwindow/Scaleby.h"

#include "mainwindow/MainInputs.h"

FormSlot<TForm6> Form6;

TForm6::TForm6()
{
    setName("Form6");
    setCaption("Scaleby");
    setClientWidth(220);
    setClientHeight(80);
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("Scaleby:");
    Label1->setBounds(10, 14, 60, 18);
    doscale = new TSpinEdit(this, "doscale");
    doscale->setBounds(74, 10, 70, 24);
    doscale->setMinValue(0);
    doscale->setMaxValue(0);  // no bounds
    doscale->setValue(100);
    excrestore = new TButton(this, "excrestore");
    excrestore->setCaption("Restore");
    excrestore->setBounds(10, 44, 90, 27);
    excscale = new TButton(this, "excscale");
    excscale->setCaption("Do Scale");
    excscale->setBounds(110, 44, 90, 27);
    // The one handler set here; excrestore gets none.
    excscale->OnClick = [this](TObject *s) { excscaleClick(s); };
}

void TForm6::FormCreate() {}

void TForm6::excscaleClick(TObject *)
{
    // The value is the numerator over 100, so 50 asks for half size and the initial 100 for the
    // ratio 1.
    Form1->ScaleBy(doscale->Value(), 100);
}
