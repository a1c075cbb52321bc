#pragma once
// OnMove Play: the mouse, moved over the "Main" or "Acc" box, plays Player 1's loop instead of
// the clock. The stepping is a small pure model; the window turns mouse moves into steps.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <functional>

namespace onmove {
// The window's play position.
struct Pos {
    bool win = false;         // the mouse owns the position
    uint16_t numinl = 0;      // the position
    uint16_t numinllast = 0;  // where the step starts
};
// Moves the position by incl from the player's position (the first step takes it over);
// past the loop end it starts again at 1.
void advance(Pos &p, uint16_t mtimercnt, int incl, int32_t loop);
// Whether step t lies on the way a loop skips when its next step `from` becomes `to`: forwards
// from `from` up to `to`, backwards from `from` down to `to`, round the loop end.
bool skips(int32_t t, int32_t from, int32_t to, bool back);
// Calls play for every event of list in (from, to] on a channel that MIDI input does not own.
int playwindow(midifpointer list, int32_t from, int32_t to, chanset32 midiinchans,
               const std::function<void(const midiftype &)> &play);
}  // namespace onmove

class Tmmoves : public TForm {
public:
    Tmmoves();
    void FormCreate();

    TCheckBox *fill = nullptr;        // "Fill"
    TGroupBox *G1 = nullptr;          // the Main box
    TGroupBox *G2 = nullptr;          // the Acc box
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TSpinEdit *IncludeSpin = nullptr; // "Include" 1..127

    onmove::Pos pos;

    void G1MouseMove();
    void G2MouseMove();
    void FormMouseMove();
    void G1Enter();
    void IncludeSpinChange(TObject *Sender);
};
extern FormSlot<Tmmoves> mmoves;
