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
