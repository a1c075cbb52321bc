#pragma once
// The "Roman Numeral" window: shown when a tonic is chosen, its box takes the tonic's text.
#include "controls/Controls.h"

class TArp1Chan : public TForm {
public:
    TArp1Chan();
    void FormCreate();

    TComboBox *tonic2 = nullptr;
    // Puts the text of tonic item `index` (0 "OFF", 1 "C  " ...) in the box.
    void showTonic(int index, bool flats);
};
extern TArp1Chan *Arp1Chan;
