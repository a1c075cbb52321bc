#pragma once
// The two Sync Arps windows: per arpeggiator a Shift Time spin that moves its steps against the
// player's count, a track bar that shifts the counter of one cycling effect, the Rests and Z
// rate codes, the Z target and "Rest before Ovly".
#include "controls/Controls.h"
#include "shared/Array1.h"

class TArpBase;

// One Sync Arps window; the main one serves "Arp1 ", "Arp2 ", "Arp3", the Alt. one their Alt.
// windows.
class TSyncBase : public TForm {
public:
    TSyncBase(const char *name, const char *caption, bool alt);
    void FormCreate();
    const bool alt;
    TLabel *arp1lab = nullptr, *arp2lab = nullptr, *arp3lab = nullptr;  // "Arp1" "Arp2" "Arp3"
    TLabel *shiftlab = nullptr;  // "Shift Time"
    TSpinEdit *arp1chan = nullptr, *arp2chan = nullptr, *arp3chan = nullptr;  // -100..100
    TCheckBox *arp1rest = nullptr, *arp2rest = nullptr, *arp3rest = nullptr;  // "Rest before Ovly"
    Array1<TTrackBar *, 3> TrackBar{};          // 0..10, start 5
    Array1<Array1<TCheckBox *, 3>, 3> restbx{};  // rest11 .. rest33: [row][column]
    Array1<Array1<TCheckBox *, 3>, 3> zbx{};     // z11 .. z33
    Array1<TButton *, 3> cback{}, zb{};          // "<-->", "Z"
    TLabel *Label4 = nullptr;                    // "Adjust:"
    TRadioButton *ovly = nullptr, *Delay = nullptr, *Restsa = nullptr, *zr = nullptr,
                 *tempor = nullptr, *mute = nullptr;
    TButton *resetbut = nullptr;  // "Reset All"
    uint16_t lastx = 0;           // the position of the bar moved last, shared by all three

    // The Shift Time of row n (1..3).
    int shift(int n) const;
    // The Shift Time that moves the steps of the family's arpeggiator n (1..3).
    int shiftOf(int n) const;
    TCheckBox *use = nullptr;  // the Alt. window's "Use [=][Sycop][Shift]": hidden, no role
    TCheckBox *restbox(int n) const;
    // Shows arpeggiator n (1..3) as the one playing: its label aqua, the others black.
    void showplaying(int n);
    TArpBase *window(int n) const;  // the arpeggiator of row n

    void TrackBarChange(int n);
    void restClick(int n, int k);
    void zClick(int n, int k);
    void cbackClick(int n);
    void zbClick(int n);
    void resetbutClick(TObject *Sender);
    void LabelClick(int n);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);

private:
    void wheel(bool up, TShiftState Shift);
};

class Tsyncarpsalt : public TSyncBase {
public:
    Tsyncarpsalt();
};
extern FormSlot<Tsyncarpsalt> syncarpsalt;

class Tsyncarps : public TSyncBase {
public:
    Tsyncarps();
};
extern FormSlot<Tsyncarps> syncarps;
