#pragma once
#include "controls/Controls.h"

// A percentage and a button that rescales the main window; no command shows it.
class TForm6 : public TForm {
public:
    TForm6();
    void FormCreate();
    TLabel *Label1 = nullptr;       // "Scaleby:"
    TSpinEdit *doscale = nullptr;   // percent, no bounds
    TButton *excrestore = nullptr;  // "Restore" (no action)
    TButton *excscale = nullptr;    // "Do Scale"
    void excscaleClick(TObject *Sender);
};
extern FormSlot<TForm6> Form6;
