#pragma once
// The twin section slicers: "Acc Section Slice" (TForm4, the Acc list) and "Acc2 Section Slice"
// (TForm5, the Acc2 list). One window class; a traits struct holds every difference. The state
// the clock reads lives in `st` (editors/SliceModel.h).
#include "controls/Controls.h"
#include "editors/SliceModel.h"
#include "shared/Shared.h"

struct SliceTraits {
    bool acc2 = false;             // TForm5: the Acc2 list
    const char *caption = "";
    const char *buttonCaption = "";  // sButton1
};

class TSliceForm : public TForm {
public:
    explicit TSliceForm(const SliceTraits &t);
    void FormCreate();
    void FormClose(TObject *Sender);
    void init();

    const SliceTraits traits;
    slice::State st;  // read (and partly written) by Player 1's clock

    TLabel *Label12 = nullptr;        // "Sections Div"
    TSpinEdit *samSpin = nullptr;     // 1..32
    TSpinEdit *atloopSpin = nullptr;  // current section
    TCheckBox *StayAtLp = nullptr;    // "Stay At / Slice"
    TLabel *loopLabe = nullptr;       // "Section"
    Array1<TLabel *, 16> llabs{};     // l1..l16
    ArrayR<TLabel *, 0, 5> lengths{}; // one, onehalf, one3rd, one4th, two3rd, three4th
    Array1<TLabel *, 4> dirs{};       // upp, dnn, swch, z
    TButton *Arpslow = nullptr;       // "Syncop.0"
    TButton *arpshift = nullptr;      // "Shift"
    TButton *modsyncplr = nullptr;    // "="
    TButton *moffset = nullptr;       // "Offset"
    TUpDown *snapupdn = nullptr;
    TLabel *snaplab = nullptr;        // "Snap Off"
    TUpDown *stayshift = nullptr;
    TCheckBox *lp = nullptr;          // "Lp"
    TLabel *Label1 = nullptr;         // "Note Length"
    TSpinEdit *slicenl = nullptr;     // 0..99
    TButton *sButton1 = nullptr;      // "Acc2 Slice" / "Sync"

    int16_t lspin = 1, lastag = 0, labselnum = 0, accfromvar = 0, acctovar = 0;
    uint16_t lastl = 1;
    uint16_t loopfromvar = 0, looptovar = 0;
    bool spinused = false, Mousedn = false;

    // The part's loop length and list.
    int32_t partloop() const;
    midifpointer partlist() const;
    bool partplaying() const;
    // Whether the clock keeps the part inside its section ("Stay At / Slice" checked).
    bool stayat() const;
    // The snap label reads "Snap On": the section window sounds at one step.
    bool snapOn() const { return snaplab->Caption() == "Snap On"; }

    // Handlers
    void lMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lMouseMove(int tag);
    void FormMouseDown(TMouseButton Button);
    void FormMouseUp(TMouseButton Button);
    void StayAtLpClick(TObject *Sender);
    void StayAtLpMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void samSpinChange(TObject *Sender);
    void atloopSpinChange(TObject *Sender);
    void lengthClick(int code);
    void directionClick(slice::Dir d);
    void loopLabeMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ArpslowMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void arpshiftMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void modsyncplrClick(TObject *Sender);
    void modsyncplrMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void moffsetMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lpClick(TObject *Sender);
    void slicenlChange(TObject *Sender);
    void sButton1Click(TObject *Sender);
    void FormMouseWheel(bool down, TShiftState Shift);
    // The Syncop filter back to its start (Close, Player 1's Stop).
    void resetsyncop();

private:
    void buildControls();
    void writerange();          // loopfromvar/looptovar into Player 1's range of the part
    void stayrange();           // loopfromvar/looptovar of section atloopSpin
    void showsections();        // l1..l16 shown for s <= samSpin
    void colorlabel(TLabel *l, TColor c);
    TColor blacktext() const;
    void setplaying();
    bool pickradio() const;
};

class TForm4 : public TSliceForm {
public:
    TForm4();
};
extern FormSlot<TForm4> Form4;

class TForm5 : public TSliceForm {
public:
    TForm5();
};
extern FormSlot<TForm5> Form5;
