#pragma once
// The six arpeggiator windows: "Arp1 ", "Arp2 ", "Arp3" and their Alt. windows. They are one
// window kind; each class only names its member of the family, and what differs between the
// members is held in one traits record.
#include "arps/ArpCore.h"
#include "controls/Controls.h"
#include "midi/PartNotes.h"
#include "shared/Shared.h"

#include <array>
#include <functional>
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

// One stored chord of a window: the rest box that plays it (0 = slot free), its notes 24..103
// and its name.
struct storelisttype {
    int16_t arpos = 0;
    noteset nos;
    std::string cap;
};

// How a window's step differs from Arp1's (the Alt. windows step as Arp1 does).
struct StepPolicy {
    bool sweepNeedsGrdo = true;       // the note-off sweep waits for the rhythm's last decision
    bool sweepSkipsMidiIn = true;     // "Midi In Plyr" on the window's channel: slots freed silently
    bool storeRealTimeCount = true;   // the step counts Store Real Time passes
    bool legatoGated = false;         // legato release only while "Trig Plyr" is clear and not silenced
    bool gateFromPlayer = false;      // the "Apply Player Time" divisor takes the player's terms
    bool gridAlways = false;          // the Grid filter also without a stored loop or Repeat Count
    bool expandAddsOct = false;       // the Expand walk starts from the pitch with the octave offset
    int earlyStrum = -1;              // poffvar mod 3 of the strum before the rhythm test; -1 none
    bool rhythmAfterChannel = false;  // the rhythm-interrupt phase always, after the channel
    bool takeFlags = true;            // note-on rows handle the player's take flags
    bool mainofs = true;              // notes also go into the player's queue while timein is set
    bool silencedSkipsSlot = false;   // silenced or on a MIDI-in channel: no strum, no slot
    bool triggersNeedNoRepeat = true; // keyboard Trig/Acc triggers only while no Repeat Count runs
    bool unsignedCounters = false;    // Overlay, Mute, Delay, Rests, Z counters are unsigned 16-bit
    bool triggersFirst = false;       // the player triggers come before the recording and note-on
    bool plainOffAddsOct = false;     // offmidi without "Oct" releases the pitches with the offset
    bool keyboardGate = false;        // the keyboard's arp syncopation gates the step under "Trig Arps"
};

class TSyncBase;
class TArpBase;

// The switching modes of a family, by the numbers of their boxes.
enum swmode { swf1, swf2, swf3, swf4, swf5, swf6, swf7, swf77, swf8, swf88, swf888, swf8888, swf88888, swmodes };

// What the three windows of one family (the main ones or the Alt. ones) share: their Sync Arps
// window, the player's switching flags and run flags, and the rules in which the Alt. family
// differs from the main one.
struct ArpFamily {
    bool alt;
    TSyncBase *(*sync)();                // its Sync Arps window
    TArpBase *(*window)(int n);          // its window of number n (1..3)
    bool *run[4];                        // [1..3] the run flags
    bool Tmidiplayer::*flag;             // a switching mode is in force
    bool Tmidiplayer::*loopovrd;         // the interleave modes, for the recording
    bool Tmidiplayer::*sw[swmodes];      // the mode flags
    bool Tmidiplayer::*afr[4];           // [1..3] set by every step of window n
    // Where the rules differ.
    arpcore::TableLayout layout;         // the position table for n > P
    bool reducedKeepsStart;              // a load reduced to 1, 21, 321 keeps the window it had
    bool sortSwaps;                      // "Sort1".."Sort4" swap places after the order mode
    bool cutNotesKept;                   // a smaller pattern keeps the notes it cuts for a larger one
    bool sw77Acts;                       // the small box beside "Arp1UArp2UArp3" sets its mode
    bool loopovrdOn77;                   // that mode also marks the interleave for the recording
    bool clearOfThreeResets;             // clearing the last box, "Arp1,Arp2<->Arp3", resets the ports
    bool arp2EndStopRefreshUp;           // Arp2's stop at the end refreshes the inputs while f1r2 is up
    bool oldestSlotReused;               // a full sounding list releases its oldest note for the next
    bool trigArpsStopsRotation;          // "Trig Arps" stops the channel rotation
    bool muteStopsLegato;                // "Note L." 0 releases nothing while "Mute" has shut off
    bool reverseFlips;                   // "Reverse" turns f1r2 over when checked (else: the code's)
    int expandFirstLower;                // the Expand walk's first run stops at or below this
    bool expandProbesMain;               // its restore tests the Main list's current pitch
};
extern const ArpFamily mainfamily, altfamily;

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
    bool Tmidiplayer::*invert;      // the phase's invert flag ("Delay")
    // The two windows whose stored-sequence position one entering "/Play/" takes, in order.
    int16_t Tmidiplayer::*partner1;
    int16_t Tmidiplayer::*partner2;
    int menuFirst;                  // boxes menuFirst..15 and menuFirst+15..30 open the box menu; 0 none
    bool undoSwapsNames;            // the Mix window's undo swaps the names (outside "/Play/")
    int handover;                   // whose hand-over rules the step runs (1..3); 0 none
    const char *zName, *swshiftName, *nlName;  // the crossed control names
    int16_t rststmpStart, ngpStart;
    StepPolicy policy;
    const ArpFamily &fam;
    bool Tmidiplayer::*offgate;     // while set, offmidi and the legato release do nothing; null none
    bool labelsAtStart;             // the "I" labels show before a chord loads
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
    TLabel *cyclab = nullptr;           // "CycleX" (Arp1) / "Cycle X"
    TSpinEdit *cycnum = nullptr;        // 1..16
    TUpDown *sortUpDown = nullptr;      // order mode 1..5
    TSpinEdit *sftspin = nullptr;       // rotation
    Array1<TCheckBox *, 4> sortswap{};  // the Alt. windows' hidden "Sort1".."Sort4" (altsort..alt4sort)
    TCheckBox *Octave = nullptr;        // "Oct"
    Array1<TLabel *, 12> sortlabs{};    // "I" labels i1..i12
    TSpinEdit *rstchSpin = nullptr;     // rhythm interrupts 0..20
    TLabel *Feel = nullptr;             // "/Rests/"
    Array1<TCheckBox *, 30> rests{};
    TButton *muteButt = nullptr;        // "Prev"
    TCheckBox *echo = nullptr;          // "Delay"
    TCheckBox *Cycleonce = nullptr;     // "Mute"
    TSpinEdit *rst2Spin = nullptr;      // merge 1..20
    TLabel *Label1 = nullptr;           // "Overlay1" / "Overlay2"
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
    // moved: the labels were moved by hand (nothing sets it in these windows); changed: the
    // pattern changed since the last load.
    bool moved = false, changed = false;
    bool previn = false, getname = true, playstoresbool = false, storesbool = false,
         recstore = false, recstoreact = false;
    std::string Arp1str, Arp1strbu, Arp1notestr, Arp1notestrbu;
    ArrayR<Array1<bool, 6>, 1, 12> arp1voicemrkd{};
    // The voicing before the last list hand-off (arp1voicelast, arp2voicelast, arp3voicelast of
    // the three families alike); keepVoicing copies the current marks into it.
    ArrayR<Array1<bool, 6>, 1, 12> arp1voicelast{};
    void keepVoicing() { arp1voicelast = arp1voicemrkd; }
    int32_t lastsftspin = 0;
    struct labellook {
        int16_t size = 0, top = 0;
    };
    Array1<labellook, 12> sorttemps{};
    Array1<bool, 30> restsbool{}, storeboxbool{};

    // ---------------------------------------------------------------- step state
    int32_t arp1tim = 0;
    int32_t idletim = 0;  // idle steps (idlestep) since the window last stepped
    Array1<int16_t, 60> arp1ofs{};
    int16_t offchn = 0, offnum = 0;
    int32_t timnum = 0, timnum2 = 0, timnum3 = 0, endcnt = 0;
    bool skip = false, skipbool = true, rrskiped = false, firstgo = false, firstgoonce = false,
         shutoff = false, mutedown = false, grdo = false, doarp = false, chanalt = false,
         Distarpok = true, arp1oned = false, stpstoring = false, gooo2 = false, spinused = false,
         chngrsts = true, ovrly = true;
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

    // ---------------------------------------------------------------- note order
    // Arranges arprectemp into arprec by the order mode and the rotation spin.
    void arrange(bool rotate);
    void showlabels();  // the "I" labels of the loaded notes
    void sortUpDownMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sortnone();
    void sftspinChange(TObject *Sender);
    void sftspinMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reverseClick(TObject *Sender);

    // ---------------------------------------------------------------- octave and interrupt menus
    void OctaveClick(TObject *Sender);
    // Item `choice` (1 Low, 2 Middle, 3 High, 4 Not Used) of cycle submenu `cycle` (1..4).
    void octaveItemClick(int cycle, int choice);
    void OctaveMouseEnter(TObject *Sender);
    void i1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void i1MouseDown(TObject *, TMouseButton, TShiftState, int, int) {}

    // ---------------------------------------------------------------- stored chords and Prev
    int slotOf(int box) const;  // the first slot holding that box; 0 none
    void FeelClick(TObject *Sender);
    void FeelMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FeelMouseEnter(TObject *Sender);
    void rest1Click(TObject *Sender);
    void rest1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void setendClick(TObject *Sender);
    void CopyMove1Click(TObject *Sender);
    void Startat1Click(TObject *Sender);
    void SetStartallat1Click(TObject *Sender);
    void recstorepro(int16_t istorevar);
    void muteButtClick(TObject *Sender);
    void muteButt2();
    void recallchord(noteset to, bool swapnames, bool fromprev);
    void z1Click(TObject *Sender);

    // ---------------------------------------------------------------- cycling-effect controls
    void effboxClick(int row, int box);
    void swtmpoMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void arptempoMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void rst2SpinChange(TObject *Sender);
    void rstchSpinChange(TObject *Sender);
    void CycleonceClick(TObject *Sender);
    void Label1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void swshiftChange(TObject *Sender);
    void echoClick(TObject *Sender);
    void cyclebackClick(TObject *Sender);
    void cycnumChange(TObject *Sender);

    // ---------------------------------------------------------------- switching
    void swClick(int num);
    void stopped(int n);  // window n of the family no longer runs: its sounding notes end
    void arp2goClick(TObject *Sender);
    void arp3goClick(TObject *Sender);
    void syncClick(TObject *Sender);
    void Sync3Click(TObject *Sender);
    void allonoffMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---------------------------------------------------------------- tempo, channel, list
    void arpspinChange(TObject *Sender);
    void arpspinMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChanspinaltChange(TObject *Sender);
    void listclkMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ArpOnClick(TObject *Sender);
    void FormMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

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
    // The release of one note through the window's record (a note-off only for a note the
    // window holds), unless MIDI input plays that channel with "Midi In Plyr" checked and the
    // window does not hold it; false when refused or off the note range.
    bool releasenote(int note, int chan, bool midiInRule = true);
    // releasenote, and the note's entries leave the sounding list arp1ofs.
    void releaseoff(int note, int chan);
    // Releases every entry of the sounding list arp1ofs and empties it.
    void sweepheld();
    // Ends every note the window holds: its sounding list, then the rest of its record.
    void endnotes();
    // A tick on the window's phase on which the clock gave the step to another window of a
    // switching mode: what the window still sounds ends at its Note L. all the same.
    void idlestep();
    // What the window holds sounding on the wire; every strike and release goes through it.
    PartNotes notes;
    // The notes an all-notes-off just ended (notes lownote..highnote on every channel but
    // skipchan) leave the sounding list without a message: a later sweep would cut the same
    // notes struck again from elsewhere.
    void forgetsilenced(int lownote, int highnote, int skipchan);
    // The marks of notes an all-notes-off or a port reset has ended go without a message.
    void forgetwhere(const std::function<bool(int, int)> &silenced);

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
    void storedplay();
    void handovercheck();
    void earlystrum();
    void setrun();
    void buildEffectControls();
    void buildMenus();
    void buildSwitching();
    void loadnotes(const noteset &set, bool voicing);  // the note list rebuilt from a set (Prev)
    void counterRaise(int32_t &c) const;
    bool runs() const { return *tr.run; }

public:
    // ---------------------------------------------------------------- effects, stores, switching
    TLabel *shiftlab = nullptr;         // Arp2's "Shift" beside the Overlay row
    TButton *allonoff = nullptr;        // "Off/On"
    // The thirteen switching boxes of "Arp1 ", by their mode number (1, 8, 2, 88 ... 6).
    struct swentry {
        int num;
        TCheckBox *box;
    };
    std::vector<swentry> swboxes;
    TCheckBox *swbox(int num) const;
    // The five effect rows (Tempo, merge, Mute, Overlay, Delay), three boxes each.
    enum effrow { rowTempo = 1, rowMerge, rowMute, rowOverlay, rowDelay };
    Array1<Array1<TCheckBox *, 3>, 5> effbox{};
    int16_t &effcode(int row);
    // The octave menu: its four cycle submenus and their items (Low, Middle, High, Not Used).
    TPopupMenu *OctavePopup = nullptr;
    Array1<TMenuItem *, 4> octcycle{};
    Array1<Array1<TMenuItem *, 4>, 4> octitem{};
    // The box menu of the rest boxes.
    TPopupMenu *StoresPop = nullptr;
    TMenuItem *setend = nullptr, *Fretboard1 = nullptr, *Keyboard1 = nullptr,
              *CopyMove1 = nullptr, *Startat1 = nullptr, *SetStartallat1 = nullptr,
              *Play1 = nullptr;
    // Cycling-effect controls' state.
    int16_t swlo = 0;
    int16_t rststmp = 0, rststmp2 = 0;
    uint16_t chby = 0;
    bool swchanging = false, z1onoff = false, z1bool = false, FeelClk = false;
    int32_t sync1chng = 0;
    // The Expand walk.
    double xxo = 0.59;
    int16_t lasteq = 0, midnumtp = 0;
    // Switching mode of "Arp1 " (its box's number, 0 none).
    int32_t swnum = 0;
    // The stored chords.
    Array1<storelisttype, 10> storelist{};
    // Notes a smaller pattern cut from the loaded chord; a larger one takes them back.
    std::vector<arprectype> cutrecs;

private:
    bool patternreload = false;  // a pattern button reloads the present notes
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

extern FormSlot<TArpForm> ArpForm;
extern FormSlot<TArpF3> ArpF3;
extern FormSlot<TArpF2> ArpF2;
extern FormSlot<TArpForm2> ArpForm2;
extern FormSlot<TArpF32> ArpF32;
extern FormSlot<TArpF22> ArpF22;
// The six windows in the order "Arp1 ", "Arp2 ", "Arp3", then their Alt. windows.
TArpBase *arpwindow(int i);
// The six windows by their forms: ArpForm, ArpF2 ("Arp3"), ArpF3 ("Arp2 "), then ArpForm2,
// ArpF22, ArpF32. The order the player's phase flags, its note-off queue and the blue notes'
// channel hand-out go through them in (not arpwindow's): which notes go out first follows it.
std::array<TArpBase *, 6> arpforms();
