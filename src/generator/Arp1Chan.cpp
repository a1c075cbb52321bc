#include "generator/Arp1Chan.h"

#include "generator/GenEngine.h"

TArp1Chan *Arp1Chan = nullptr;

TArp1Chan::TArp1Chan()
{
    setCaption("Roman Numeral");
    setBounds(0, 0, 160, 60);
    tonic2 = new TComboBox(this, "tonic2");
    tonic2->setStyle(csDropDown);
    tonic2->setBounds(8, 8, 57, 21);
}

void TArp1Chan::FormCreate()
{
    tonic2->Items().Clear();
    for (const std::string &t : tonicitems(false))
        tonic2->Items().Add(t);
    tonic2->setText("OFF");
}

void TArp1Chan::showTonic(int index, bool flats)
{
    tonic2->setText(tonictext(index, flats));
}
