#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <string>

class TKeyPickForm : public TForm {
public:
    TKeyPickForm();
    void FormCreate();
    // Rebuilds the scale list from the input box.
    void runscalesClick(TObject *Sender);

    TCheckBox *CombineItems = nullptr;  // "Combine  Added"
    pcset shownset = 0;                 // the classes the list was asked for
    std::string cbkeypick;              // the input box's text
    int runs = 0;                       // rebuilds asked of the list (its least form)
};
extern TKeyPickForm *KeyPickForm;
