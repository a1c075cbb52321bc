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

    TColor labcolor = clWhite;
    TLabel *mlabfast = nullptr;  // "Fast" of the Main loop
    TLabel *labfast = nullptr;   // "Fast" of the Acc loop
    TLabel *sLabel6 = nullptr;   // "S      F" of the Acc2 loop
};
extern Tmidiplayer *midiplayer;
