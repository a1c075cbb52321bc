/*
 * Builds the small fixed-size notice for a running save, a caption and one label.
 */
#include "songfile/SavingUnit.h"

FormSlot<TSavingForm> SavingForm;

TSavingForm::TSavingForm()
{
    setCaption("Saving... Please Wait");
    setBounds(0, 0, 240, 70);
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("Done");
    Label1->setBounds(16, 20, 120, 20);
}

void TSavingForm::FormCreate() {}
