#pragma once
// The "Roman Numeral" window: shown when a tonic is chosen, its box takes the tonic's text.
#include "controls/Controls.h"

#include <cstdint>
#include <initializer_list>

class TArp1Chan : public TForm {
public:
    TArp1Chan();
    void FormCreate();

    TComboBox *tonic2 = nullptr;
    TLabel *runLabel = nullptr;  // "Roman Numerals  (Run)": a tonic shows at the next Run
    bool dropped = false;    // the tonic list was opened: a choice from it counts
    int16_t romanindx = 0;   // tonic item index: 0 Off, 1 C, 2 B, ... 12 C#
    // Puts the text of tonic item `index` (0 "OFF", 1 "C  " ...) in the box.
    void showTonic(int index, bool flats);
    void tonic2DropDown(TObject *Sender);
    void tonic2Change(TObject *Sender);
};

// The two Roman numeral tonic boxes (this window's and the generator's) behave alike.
// Opening the list names its items in the current spelling and marks it `dropped`.
void tonicDropDown(TComboBox &box, bool &dropped);
// A choice made from the opened list: item 1..12 switches Roman numerals on with that tonic
// (every index in `indices` takes it) and shows the Roman Numeral window; item 0 switches them
// off. Both boxes show the tonic's 3-character text. `dropped` is cleared either way.
void tonicChosen(TComboBox &box, TComboBox &other, bool &dropped, std::initializer_list<int16_t *> indices);
extern FormSlot<TArp1Chan> Arp1Chan;
