#pragma once
// The main window: 16 chord inputs on four pages, the port menus and the start-up defaults.
#include "controls/Controls.h"
#include "shared/Shared.h"

class TMidiInput;

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;
    void FormCreate();

    // ---- start values (see FormCreate)
    bool CalChecked = false;
    bool fexists = false, allcomb = false, cap = false, dthugokrg = false, userlib = false,
         txtclrd = false, locchange = false, edchange = false;
    pcset s = 0, ns = 0;
    bool OpenButts2136 = false, OpenButts116 = false;
    int contsetct = 0;
    int scal = 0;
    bool fcreate = false;
    int16_t chordfield = 0;
    bool drkskn = false;
    Array1<uint8_t, 12> negh;

    // ---- menus
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *MidiIn1 = nullptr;      // "Midi In    "
    TMenuItem *Defain = nullptr;       // "Receive Midi Clock "
    TMenuItem *MidiDevice1 = nullptr;  // "Midi Out    "
    TMenuItem *Default = nullptr;      // "          Default" (the mapper)
    // Device items 0..20 of each menu (items for 19 and 20 are never shown).
    ArrayR<TMenuItem *, 0, 20> midiInItems{};
    ArrayR<TMenuItem *, 0, 20> midiOutItems{};
    TMenuItem *View1 = nullptr;
    TMenuItem *Keyboard1 = nullptr;   // "Keyboard Voicings Played"
    TMenuItem *Fretboard1 = nullptr;  // "Fretboard Voicings Played"
    TMenuItem *RomanNumerals = nullptr;

    // ---- controls touched at start-up
    TButton *FretboardButton = nullptr;  // "Fretboard"
    TButton *KeyboardButton = nullptr;   // "Keyboard"
    TRadioButton *ANDv = nullptr, *ORv = nullptr, *XORv = nullptr;
    TRadioButton *AllMajor = nullptr, *NonMajorOnly = nullptr, *NonMajor = nullptr;
    TCheckBox *inclastcheck = nullptr;  // "AND Last Run"
    TCheckBox *exclastcheck = nullptr;  // "&Exclude Last Run"
    TCheckBox *FilterOff = nullptr;     // "Filter OFF"
    TSpinEdit *location = nullptr;      // input chord select to use with boxes, 1..16

    TMidiInput *MidiInput1 = nullptr;
    TsSkinManager *sSkinManager1 = nullptr;

    // ---- start-up
    void posneck();
    void linkmmf1coff();
    void linkmmf1coffsust();

    // ---- port menus
    void MidiOutItemClick(int device);  // device -1 = "Default"
    void MidiInItemClick(int device);
    void DefainClick(TObject *Sender);

    // Program end: stop the clock, silence every channel, close both ports.
    void shutdownPorts();

private:
    void buildMenus();
    void buildControls();
};
extern TForm1 *Form1;
