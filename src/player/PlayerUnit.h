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
};
extern Tmidiplayer *midiplayer;
