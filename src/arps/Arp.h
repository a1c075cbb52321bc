#pragma once
// The six arpeggiator windows: "Arp1 ", "Arp2 ", "Arp3" and their Alt. windows. They are one
// window kind; each class only names its member of the family, and what differs between the
// members is held in one traits record.
#include "arps/ArpCore.h"
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

class Tmidiplayer;

// One note of an arpeggiator's chord.
struct arprectype {
    int16_t arpnotes = 0;  // MIDI note
    int16_t zz = 0;        // pitch class 1..12
    int16_t qq = 0;        // keyboard octave slot / fretboard string
    int16_t ord = 0;       // order by pitch from 1 (look of its label)
    int16_t notestmp = 0;
    bool onn = false;  // its note-on went into the recording list, its note-off not yet
    bool mute = false;
};

// What tells the members of the family apart.
struct ArpTraits {
    const char *name;        // window name
    const char *caption;     // window caption at creation
    const char *capPrefix;   // caption before the chord name on a load
    int number;              // 1, 2, 3 (the window's place in the family; not its caption)
    bool alt;                // one of the Alt. windows
    int chan;                // output channel at creation, Chanspinalt default
    int setLo, setHi;        // note range of curset, prevset, arporig
    bool captionAlways;      // the caption changes on every load (else not while stored chords play)
    bool *run;               // the run flag
    bool Tmidiplayer::*trigflag;    // "Trig Plyr" flag of the player; null: none
    int16_t Tmidiplayer::*storebox; // stored-sequence position in the player
    int32_t Tmidiplayer::*phase;    // phase flag the clock compares with
    const char *trigCaption;        // "Trig Plyr" / "Trig Player"
    bool movesRests;                // the rest boxes stand in two rows of 15
    bool hasKeys;                   // computer-keyboard keys and hover help
    bool sftspinShown;              // the rotation spin is shown
    const char *down10, *down11, *down12;  // captions of the down buttons of 10, 11, 12
};

class TArpBase : public TForm {
public:
    TArpBase(const ArpTraits &traits);
    const ArpTraits &tr;
    void FormCreate();

    // ---------------------------------------------------------------- controls
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    TUpDown *VcUpDown = nullptr;
    TLabel *vclab = nullptr;            // "Vc"
    TCheckBox *vel = nullptr;           // "Velocity"
    TCheckBox *expand = nullptr;        // "Expand"
    TCheckBox *PlayerFilters = nullptr; // "Apply Player Time"
    TCheckBox *applypr = nullptr;       // "Apply Player Rhythm"
    TUpDown *aprupdn = nullptr;
    TCheckBox *KBPnt = nullptr;         // "KB Pnt"
    TCheckBox *trigplyr = nullptr;      // "Trig Plyr" / "Trig Player"
    TSpinEdit *trigplyrspin = nullptr;  // triggers per note 0..20
    TButton *kb = nullptr, *fb = nullptr;
    TButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;  // window buttons
    TButton *sync = nullptr;            // "Sync/Chan"
    TButton *arp2go = nullptr, *arp3go = nullptr;  // Arp1: "Arp2", "Arp3"
    TSpinEdit *Chanspinalt = nullptr;   // 1..16
    TLabel *arptempo = nullptr;         // "Tempo1"
    TSpinEdit *arpspin = nullptr;       // 0..49
    TLabel *nlLabel = nullptr;          // "Note L."
    TSpinEdit *nlSpin1 = nullptr;       // note length 1..20
    std::vector<TRadioButton *> patterns;  // the 22 pattern buttons, Tag = code
    TRadioButton *arpone = nullptr, *Arpone2 = nullptr, *ArpUp = nullptr, *ArpDown = nullptr;
    TRadioButton *pattern(int code) const;  // the pattern button of that code
    TCheckBox *cycleback = nullptr;     // "<-->"
    TLabel *cyclab = nullptr;           // "Cycle X"
    TSpinEdit *cycnum = nullptr;        // 1..16
    TUpDown *sortUpDown = nullptr;      // order mode 1..5
    TSpinEdit *sftspin = nullptr;       // rotation
    TCheckBox *Octave = nullptr;        // "Oct"
    Array1<TLabel *, 12> sortlabs{};    // "I" labels i1..i12
    TSpinEdit *rstchSpin = nullptr;     // rhythm interrupts 0..20
    TLabel *Feel = nullptr;             // "/Rests/"
    Array1<TCheckBox *, 30> rests{};
    TButton *muteButt = nullptr;        // "Prev"
    TCheckBox *echo = nullptr;          // "Delay"
    TCheckBox *Cycleonce = nullptr;     // "Mute"
    TSpinEdit *rst2Spin = nullptr;      // merge 1..20
    TLabel *overlay1 = nullptr;         // "Overlay1"
    TCheckBox *reverse = nullptr;       // "Reverse"
    TCheckBox *z1 = nullptr;            // "Z"
    TCheckBox *listclk = nullptr;       // "List Clk"
    TSpinEdit *swshift = nullptr;       // shuffle / hand-over point
    // Arp1's switching controls (created in every window, shown in Arp1 only).
    TSpinEdit *uvar = nullptr, *uvar2 = nullptr, *uvar3 = nullptr;
    TLabel *alttoglab = nullptr;        // "Arp Alt"
    TSpinEdit *alttog = nullptr;        // -40..40

    // ---------------------------------------------------------------- note state
    int32_t arparcnt = 1;
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    Array1<uint8_t, 12> sortar{};
    int16_t numb = 3;
    int32_t lastarpcnt = 3, cktag = 123, cktagtemp = 123, f1r2 = 1;
    arpcore::PositionTable table;  // beg, en
    int32_t begg = 1, enn = 1, firstbeg = 1, firsten = 1;
    int32_t beatcnt = 5, beatcnttmp = 5;
    noteset curset, prevset, arporig, vcset;
    pcset setloaded = 0;
    bool previn = false, getname = true, playstoresbool = false, storesbool = false,
         recstore = false, recstoreact = false;
    std::string Arp1str, Arp1strbu, Arp1notestr, Arp1notestrbu;
    ArrayR<Array1<bool, 6>, 1, 12> arp1voicemrkd{};
    int32_t lastsftspin = 0;
    struct labellook {
        int16_t size = 0, top = 0;
    };
    Array1<labellook, 12> sorttemps{};
    Array1<bool, 30> restsbool{}, storeboxbool{};

    // ---------------------------------------------------------------- step state
    int32_t arp1tim = 0;
    Array1<int16_t, 60> arp1ofs{};
    int16_t offchn = 0, offnum = 0;
    int32_t timnum = 0, timnum2 = 0, timnum3 = 0, endcnt = 0;
    bool skip = false, skipbool = true, rrskiped = false, firstgo = false, firstgoonce = false,
         shutoff = false, mutedown = false, grdo = false, doarp = false, chanalt = false,
         Distarpok = true, arp1oned = false, stpstoring = false, spinused = false,
         chngrsts = true, ovrly = true;
    bool gooo2 = false;  // a store armed while "Store Real Time" was already checked
    int16_t starp = 0, mtrigslowta = 0, swgplra = 0, vcity = 60, chndx = 0, lastsel = 0, ngp = 1,
            k = 0;
    int32_t oct = 0, octq = 0, octnum = 1, arpgchn = 1, istore = 0, storelistcnt = 1, poptg = 0;
    Array1<int8_t, 6> octs{};
    int32_t arptempoval = 8, tempotmp = 8;
    double xxt = 0.59, exc = 2.7;
    int16_t highnset = 87, onegg = 1;
    // Effect codes (2000 = off) and their cycle counters.
    int16_t swtm = 2000, swtmp = 2000, swmte = 2000, swdtm = 2000, swrstsv = 2000, swrr = 2000,
            swzz = 2000, swhi = 1, tempadd = 1;
    uint16_t ovrlyz = 1;
    int32_t swcnt = 0, swrcnt = 0, swrrcnt = 0, swzzcnt = 0, swmutecnt = 0, swdelcnt = 0,
            swtmpcnt = 0, swrstscnt = 0;
    bool staypoptg = false;
    // The colours the step gives the "I" labels; they are painted after the tick.
    Array1<TColor, 12> labcolour{};
    bool labdirty = false;
    void setlabcolour(int i, TColor c);
    void applylabcolours();
    bool stepping = false;  // a step runs: a trigger path inside it does not start another

    // ---------------------------------------------------------------- note loading (loader side)
    // Sorts the loaded records by rising note, numbers them and copies them to arprectemp.
    void sortloaded();
    // Arranges the loaded notes, lays them over the pattern, shows them and sets the window
    // running.
    void arpplay();
    void ArpUpClick(TObject *Sender);

    // ---------------------------------------------------------------- step and release
    void ArpTimer1Timer(TObject *Sender);
    void offmidi();
    void nloff();
    void showarpkb(int ii);
    void nlSpin1Change(TObject *) {}
    void trigoffs() {}

    // ---------------------------------------------------------------- controls
    void FormClose(TObject *Sender);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void VcUpDownChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void expandMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PlayerFiltersMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KBPntMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void applyprClick(TObject *Sender);
    void applyprMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void trigplyrClick(TObject *Sender);
    void trigplyrspinChange(TObject *Sender);
    void kbClick(TObject *Sender);
    void fbClick(TObject *Sender);
    void Play1Click(TObject *Sender);
    void Fretboard1Click(TObject *Sender);
    void Keyboard1Click(TObject *Sender);
    void KBPntKeyPress(TObject *Sender, char &Key);
    // The note step of the wheel and "Vc": down or up toward the target set.
    static void notestep(std::vector<arprectype> &notes, int from, int to, bool up,
                         const noteset &target);
    // The chord's notes within the window's note range.
    noteset chordset() const;
    // Sends a note-off unless MIDI input plays that channel with "Midi In Plyr" checked.
    void sendoff(int note, int chan);

private:
    void buildControls();
    void wheel(bool up, TShiftState Shift);
    void recordoff(arprectype &r, bool withOct);
    void recordon(arprectype &r);
    TButton *kbbutton() const;   // the keyboard view's button of this window
    bool kbhighlight() const;    // the step shows its notes on the keyboard
    arprectype *atposition(int i);  // the record note position i plays; null beyond the chord
    int curnl = 0, curtrig = 0;  // note length and triggers per note, read once per step
    void triggergate();
    void noteloop(int i);
    void cyclestart();
    void setrun();
    bool runs() const { return *tr.run; }
};

class TArpForm : public TArpBase {
public:
    TArpForm();
};
class TArpF3 : public TArpBase {
public:
    TArpF3();
};
class TArpF2 : public TArpBase {
public:
    TArpF2();
};
class TArpForm2 : public TArpBase {
public:
    TArpForm2();
};
class TArpF32 : public TArpBase {
public:
    TArpF32();
};
class TArpF22 : public TArpBase {
public:
    TArpF22();
};

extern TArpForm *ArpForm;
extern TArpF3 *ArpF3;
extern TArpF2 *ArpF2;
extern TArpForm2 *ArpForm2;
extern TArpF32 *ArpF32;
extern TArpF22 *ArpF22;
// The six windows in the order "Arp1 ", "Arp2 ", "Arp3", then their Alt. windows.
TArpBase *arpwindow(int i);
