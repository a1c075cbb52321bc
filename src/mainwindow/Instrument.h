#pragma once
// The instrument window: a General MIDI program per channel, sent at once as a program change,
// with two one-level undos; and the instrument and patch description components.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// ---- pure parts
using ProgramArray = Array1<int16_t, 16>;  // per channel 1..16 a program 0..127, -1 = none
struct ProgramChange {
    int program;
    int chan;
    bool operator==(const ProgramChange &) const = default;
};
// Item i (0..127) of the program list: "i,Name".
std::string instrumentItem(int i);
// The target a caption names: 1 keyboard, 2 fretboard, 3..5 Arp1..Arp3, 6 generator; 0 none.
int instrumentTarget(const std::string &caption);
// One program chosen for channel c: the old assignments go to undo, ar[c] := program.
std::vector<ProgramChange> chooseProgram(ProgramArray &ar, ProgramArray &arundo2, int program, int c);
// "Set All to Opened": the opened song file's programs (those in 0..127) replace ar.
std::vector<ProgramChange> setAllToOpened(ProgramArray &ar, const ProgramArray &arin, ProgramArray &arundo);
// An "Undo": each channel whose undo entry holds a program swaps it with ar, so a second
// press redoes.
std::vector<ProgramChange> undoPrograms(ProgramArray &ar, ProgramArray &undo, ProgramArray &artemp);

class TInstrumentform : public TForm {
public:
    TInstrumentform();
    void FormCreate();

    // `ar` as set in this window, `arin` as opened from a song or an imported file; -1 is unset
    // from the start, so a song saved before FormCreate writes no program.
    ProgramArray ar, arin, arundo, arundo2, artemp;
    int16_t instrnum = 0;
    bool okins = false;

    TComboBox *InstrCombo = nullptr;
    TLabel *chanLabel = nullptr;   // "Channel"
    TSpinEdit *chanSpin = nullptr; // 1..16
    TLabel *instrLab = nullptr;
    TButton *okinstr = nullptr;    // "OK"
    TButton *setinstr = nullptr;   // "Set All to Opened"
    TButton *setundo = nullptr;    // its "Undo"
    TButton *undo2 = nullptr;      // the combo's "Undo"
    TButton *mdioffbut = nullptr;  // "Midi Off"
    TCheckBox *useplayer = nullptr;  // "Use Player Chan Select" (hidden, disabled)

    void FormShow(TObject *Sender);
    void InstrComboClick(TObject *Sender);
    void InstrComboChange(TObject *Sender);
    void chanSpinChange(TObject *Sender);
    void okinstrClick(TObject *Sender);
    void setinstrClick(TObject *Sender);
    void setundoClick(TObject *Sender);
    void undo2Click(TObject *Sender);
    void mdioffbutClick(TObject *Sender);

private:
    void send(const std::vector<ProgramChange> &changes);
};
extern FormSlot<TInstrumentform> Instrumentform;

// ---- instrument and patch descriptions, streamed as components
enum TBankChangeType : uint8_t { bcNone, bcControl, bcProgramChange };

// 9 bytes: the type, then the controller number (bcControl) or eight program offsets.
struct TBankChangeRec {
    std::array<uint8_t, 9> bytes{};
    TBankChangeType bcType() const { return static_cast<TBankChangeType>(bytes[0]); }
    uint8_t control() const { return bytes[1]; }
    uint8_t programOffset(int i) const { return bytes[static_cast<size_t>(1 + i)]; }  // i = 0..7
};

enum TPatchType : uint8_t {
    ptSynthPad, ptAcousticPiano, ptBrass, ptElectricPiano, ptMusicalEffect, ptWoodwind, ptStrings,
    ptBass, ptSynthComp, ptSynthLead, ptKeyboard, ptPlucked, ptOrgan, ptPercussion, ptChoir,
    ptSoundEffects, ptDrums
};

struct TPatch {
    int BankNo = 0, PatchNo = 0;  // 0..127
    std::string PatchName, Comment;
    int DefaultChannel = 0, MandatoryChannel = 0;  // 0..15
    int DefaultVolume = 0;                          // 0..127
    TPatchType PatchType = ptSynthPad;
    bool operator==(const TPatch &) const = default;
};

struct TInstrument {
    std::string InstrumentName;
    TBankChangeRec fBankChangeRec;
    std::vector<TPatch> patches;  // the owned components, in order
};

// The component stream: class, name and each published property by name; binary properties
// as their bytes unchanged; then the owned components.
std::vector<uint8_t> writeInstrument(const TInstrument &ins);
// False (and `ins` untouched) when the stream is not a whole, valid instrument.
bool readInstrument(const std::vector<uint8_t> &stream, TInstrument &ins);
