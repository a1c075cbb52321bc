#pragma once
// Player 1: the clock tick and the stored-loop players.
#include "controls/Controls.h"
#include "shared/Shared.h"

class Tmidiplayer : public TForm {
public:
    Tmidiplayer();
    void FormCreate();

    // The one clock of the program (22 ms), off until something plays.
    TTimer *Timer1 = nullptr;
    void Timer1Timer(TObject *Sender);
    // Takes the queued MIDI input events while MIDI clock is followed.
    void Timer1midiinput();
    // Starts the clock again after it was held, unless MIDI clock drives the ticks.
    void resumeClock();

    // Tick divisors: a loop acts on every n-th tick.
    int16_t mainsfv = 2, accsfv = 1, acc2sfv = 1;
    int32_t mainsftim = 0;
    // Channels whose notes come from MIDI input; nothing else plays on them.
    chanset32 midiinchans = 0;
    // Player 1's single chosen channel; pitch bend skips it.
    int16_t mtspv = 0;
    // Acc list head and loop lengths of the store slots (17 = the Acc slot).
    midifpointer mfsustst = nullptr;
    ArrayR<int32_t, 1, 80> loopnums{};
    int32_t accLoopLength() const { return loopnums[17]; }

    // ---- what the keyboard view reads and writes
    TCheckBox *Showloop = nullptr;     // "Lp" display box
    TCheckBox *keyplaying = nullptr;   // "Keybd" (caption "Keybd" or "Keybd3")
    TCheckBox *fretplaying = nullptr;  // "Fretbd"
    TCheckBox *RepClick = nullptr;     // "On List click/drag"
    TSpinEdit *samSpin = nullptr;      // "Sections Div", 1..32
    TSpinEdit *atloopSpin = nullptr;   // section selector 0..4, 0 = all sections
    bool repeatbool = false;           // Repeat Count runs for the Main list
    uint16_t mtimercnt = 0;            // Main play position
    uint16_t numinloop = 33;           // steps per section
    int16_t vollast = 80;              // current velocity
    int16_t buttnon = 0;               // the store slot playing (17 = the Acc slot)
    ArrayR<bool, 0, 80> linkms{};      // per slot: its list changed, the Grid re-reads it
    midifpointer ntrlst = nullptr;     // Acc2 list head
    chanset32 chanset3 = 0;            // Acc2 channels
    uint16_t lastl = 0;                // current section number
    Array1<pcset, 32> lpsetsall{};     // per section: its pitch-class set ("Lp" display)
    Array1<noteset, 32> lporig{};      // per section: its notes
    int16_t strmvar = 0;               // strum position
    uint16_t labcnt = 0;               // "Kb Lp Snap to" position
    int16_t mocttmp = 0, mocttmp2 = 0; // trigger octave copies
    TControl *globhelpobj = nullptr;   // the control the context help opens at
    int16_t samsp = 0;                 // stored history chords the player uses
    uint16_t repshowloop = 0;          // history position of the section display
    // Builds the chord-tone note set from the keys lit on the keyboard.
    void setorig();

    // Count of clock ticks run so far, and whether one is running now: what happens many times
    // inside one tick (the keyboard view's all-notes-off) is done once per tick.
    uint32_t tickcount = 0;
    bool intick = false;
    struct TickScope {
        explicit TickScope(Tmidiplayer &p) : player(p) { ++player.tickcount; player.intick = true; }
        ~TickScope() { player.intick = false; }
        TickScope(const TickScope &) = delete;
        TickScope &operator=(const TickScope &) = delete;
        Tmidiplayer &player;
    };

    TColor labcolor = clWhite;
    TLabel *mlabfast = nullptr;  // "Fast" of the Main loop
    TLabel *labfast = nullptr;   // "Fast" of the Acc loop
    TLabel *sLabel6 = nullptr;   // "S      F" of the Acc2 loop

    // ---- arpeggiator clocking
    // The arpeggiator block of the clock tick (after the counter wraps): Main Dice Time, the
    // choice between the main and the Alt. arpeggiators, and their steps.
    void arpclockstage();
    void swcharps();   // one tick of the main arpeggiators ("Arp1 ", "Arp2 ", "Arp3")
    void swcharps2();  // the same for the Alt. arpeggiators
    void arppulsepoll();  // the on-point pulses of an arpeggiator tick that stepped nothing
    int32_t arpseqtim = 0, lastarpseqtim = 0;  // arpeggiator count; the wheel throttle's copy
    int32_t arpftim = 0, arpftim2 = 0, arpftim3 = 0, altarpftim = 0, altarpftim2 = 0,
            altarpftim3 = 0;
    int16_t f1md = 0, f2md = 0, f3mod = 0, tf1md = 0, tf2md = 0, tf3mod = 0;  // phase flags
    // Rotation state of the union switching modes: main windows [0], Alt. windows [1].
    struct arprotation {
        int32_t arpfreq = 3, fumd = 0, arptim3 = 0;
        Array1<uint16_t, 3> ucnt{};  // steps in the current turn of Arp1, Arp2, Arp3
    };
    ArrayR<arprotation, 0, 1> arprot{};
    bool swarp2 = false, swarp3 = false, swarp4 = false, swarp5 = false, swarp6 = false,
         swarp7 = false, swarp77 = false;
    bool tswarp5 = false, tswarp6 = false, tswarp7 = false, tswarp77 = false;
    bool swarpflag = false, swtoalt = false, arp1dn = false, arp12dn = false, dooarps = false,
         dooarps2 = false, arpedit = false, k1all = false;
    int32_t taddcnt = 0;
    int16_t tadd = 1, splrarp = 2;
    TSpinEdit *taddspin = nullptr;    // Main Dice Time, 1..50
    TSpinEdit *addmodspin = nullptr;  // dice modifier, 1..24
    TSpinEdit *reptrigspin = nullptr, *repaccspin = nullptr;
    TCheckBox *ChanRepeat = nullptr;   // "Chan Pulse"
    TCheckBox *chanrepeat2 = nullptr;  // "Acc Pulse"
    TCheckBox *miplyr = nullptr;       // "Midi In Plyr"
    TCheckBox *LinearStore = nullptr;  // "Store Real Time"
    // What the arpeggiator step reads and writes.
    bool atplyr = false, atplyr2 = false, arptrigplyr = false, arptrigplyr2 = false,
         arptrigplyr3 = false, mainpause = false, accpause = false, acc2pause = false,
         repeatbooldub = false, repeatbooldub2 = false, jazzarp = false, afr1 = false,
         lpmidiinarps = false, timein = false, arpplayed = false, arp1played = false,
         secondloopovrd = false, seclpovrd = false, swgbplr = false, srpt2plr = false;
    int16_t trigslowplr = 1, remainplr = 0, mos = 0, trigslowrem = 0, mtslowadd = 0, st = 0;
    uint32_t trigslowset = 0;
    int32_t secondloop = 0, storebox1 = 0, storebox2 = 0, storebox3 = 0;
    int16_t bgn = 0, en = 1;          // the Mix window's High/Low range of moved notes
    Array1<int16_t, 90> mainofs{};    // pending note-offs of the Main loop: chan x 1000 + note
    pcset arpaccumset = 0;
    uint32_t playstoredcalls = 0;     // calls of playstored so far
    Array1<uint32_t, 4> pulsecalls{};  // calls of the four pulse routines so far
    void arpcontrols();  // creates the controls above (constructor)
    void playstored();
    void closearps();
    void StopStoringClick(TObject *Sender);
    void trigforrepeat();
    void repeatchanrepeat();
    void Acctrigforrepeat();
    void repeatchanrepeat2();
    void dostrum();
    void contxthelp(TControl *c);
    void storekeyclick(int n);  // a left click on the store button of that number
    void piangraph();  // redraws the keyboard view after the arpeggiator marked its keys
    // Sets the box of that name in all six arpeggiator windows.
    void arpplyfltrchecks(bool b);
    void arpkbpntchecks(bool b);
    void arpexpandchecks(bool b);
    void arpapplyprchecks(bool b);
    void arplistchecks(bool b);
};
extern Tmidiplayer *midiplayer;
