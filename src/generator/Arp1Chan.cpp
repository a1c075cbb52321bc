/*
 * Runs the Roman numeral tonic window and the choice logic it shares with the generator's tonic
 * box. Opening a list calls tonicDropDown, which sets the box's dropped flag; the change that
 * follows reaches tonicChosen, which stores the item index, switches romanon and writes the same
 * text to both boxes. The order matters: without the flag a change selects nothing.
 */
#include "generator/Arp1Chan.h"

#include "generator/GenEngine.h"
#include "generator/Unit2.h"
#include "mainwindow/MainInputs.h"

FormSlot<TArp1Chan> Arp1Chan;

TArp1Chan::TArp1Chan()
{
    setCaption("Roman Numeral");
    setBounds(0, 0, 180, 70);
    tonic2 = new TComboBox(this, "tonic2");
    tonic2->setStyle(csDropDown);
    tonic2->setBounds(8, 8, 57, 21);
    tonic2->OnDropDown = [this](TObject *s) { tonic2DropDown(s); };
    tonic2->OnChange = [this](TObject *s) { tonic2Change(s); };
    runLabel = new TLabel(this, "runLabel");
    runLabel->setCaption("Roman Numerals  (Run)");
    runLabel->setBounds(8, 38, 160, 13);
}

void TArp1Chan::FormCreate()
{
    tonic2->Items().Clear();
    for (const std::string &t : tonicitems(false))
        tonic2->Items().Add(t);
    tonic2->setText("Off");
    dropped = false;
}

void TArp1Chan::showTonic(int index, bool flats)
{
    tonic2->setText(tonictext(index, flats));
}

void TArp1Chan::tonic2DropDown(TObject *) { tonicDropDown(*tonic2, dropped); }

void TArp1Chan::tonic2Change(TObject *)
{
    if (!dropped)
        return;  // typed text or a change from code selects no tonic
    tonicChosen(*tonic2, *Generate->tonic2, dropped, {&romanindx, &Generate->engine.romanindx});
}

void tonicDropDown(TComboBox &box, bool &dropped)
{
    // The index is read before Clear and put back afterwards, so relabelling the items from sharps
    // to flats keeps the same tonic selected.
    const int keep = box.ItemIndex();
    box.Items().Clear();
    for (const std::string &t : tonicitems(useflats))
        box.Items().Add(t);
    box.setItemIndex(keep);
    dropped = true;
}

void tonicChosen(TComboBox &box, TComboBox &other, bool &dropped, std::initializer_list<int16_t *> indices)
{
    const int i = box.ItemIndex();
    if (dropped && i >= 0 && i <= 12) {
        // Switched on for every item first; item 0 still stores its index and shows the window,
        // then the block below switches off again.
        Form1->RomanNumerals->setChecked(true);
        romanon = true;
        for (int16_t *ix : indices)
            *ix = static_cast<int16_t>(i);
        Arp1Chan->Show();
        if (i == 0) {
            Form1->RomanNumerals->setChecked(false);
            romanon = false;
        }
        const std::string text = tonictext(i, useflats);
        box.setText(text);
        other.setText(text);
    }
    dropped = false;
}

