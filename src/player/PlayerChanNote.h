#pragma once
// Player 1's " Channel Note " selector (note length or velocity for the keyboard triggers,
// pulses and arpeggiators), its "apply only where shorter" box, and the "Swing" / "Tm only"
// boxes with the swing spacing menu of the time-shift panel.
#include "controls/Controls.h"

class Tmidiplayer;

namespace channote {
void wire(Tmidiplayer &m);
void VolumeClick(Tmidiplayer &m);
void VolumeMouseDown(Tmidiplayer &m, TMouseButton Button);
void DurSpinChange(Tmidiplayer &m);
void morethanClick(Tmidiplayer &m);
void morethanMouseUp(Tmidiplayer &m, TMouseButton Button);
// "Swing" and "Tm only": the clicked box, once checked, unchecks the other shift modes.
void shiftmodeClick(Tmidiplayer &m, TCheckBox *clicked);
// The swing spacing menu: 3..6 counts between the swung notes.
void swngitemClick(Tmidiplayer &m, int spacing);
TPopupMenu *swngPopup(Tmidiplayer &m);
}  // namespace channote

// The Acc rest arrows and the Acc time shift arrows of the "Acc Rests" group, the click on the
// " Acc  Store / Play " group, and the counter menu's "R.C. Run Kb Lp Indicator".
namespace accrests {
struct Arrows {
    TUpDown *UpDown1 = nullptr;  // Acc time shift
    TUpDown *UpDown2 = nullptr;  // Acc rest place
    TMenuItem *moveid = nullptr;  // "R.C. Run Kb Lp Indicator"
};
// The window's own arrows: a second player window has its own, and closing it leaves these alone.
Arrows &arrows(Tmidiplayer &m);
void build(Tmidiplayer &m);
void UpDown1ChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void UpDown2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void GroupBox7Click(Tmidiplayer &m);
void moveidClick(Tmidiplayer &m);
}  // namespace accrests
