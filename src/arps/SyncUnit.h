#pragma once
// The two Sync Arps windows: per arpeggiator a Shift Time spin that moves its steps against the
// player's count, and the rows' labels.
#include "controls/Controls.h"

// One Sync Arps window; the main one serves "Arp1 ", "Arp2 ", "Arp3", the Alt. one their Alt.
// windows.
class TSyncBase : public TForm {
public:
    TSyncBase(const char *name, const char *caption);
    void FormCreate();
    TLabel *arp1lab = nullptr, *arp2lab = nullptr, *arp3lab = nullptr;  // "Arp1" "Arp2" "Arp3"
    TLabel *shiftlab = nullptr;  // "Shift Time"
    TSpinEdit *arp1chan = nullptr, *arp2chan = nullptr, *arp3chan = nullptr;  // -100..100
    TCheckBox *arp1rest = nullptr, *arp2rest = nullptr, *arp3rest = nullptr;  // "Rest before Ovly"
    // The Shift Time of row n (1..3).
    int shift(int n) const;
    TCheckBox *restbox(int n) const;
    // Shows arpeggiator n (1..3) as the one playing: its label aqua, the others black.
    void showplaying(int n);
};

class Tsyncarpsalt : public TSyncBase {
public:
    Tsyncarpsalt();
};
extern Tsyncarpsalt *syncarpsalt;

class Tsyncarps : public TSyncBase {
public:
    Tsyncarps();
};
extern Tsyncarps *syncarps;
