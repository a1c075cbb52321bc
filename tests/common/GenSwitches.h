#pragma once
// The generator's play switches ("Play", "Strum", "Rec", the "Play" modes, the record styles
// and "Kb Lp Snap to") as the keyboard and fretboard read them, set the way a saved state
// would leave them: without running the boxes' click handlers, which would sound resets.
#include "generator/Unit2.h"

namespace genswitch {
inline void quiet(TCheckBox *b, bool on)
{
    TNotifyEvent h = b->OnClick;
    b->OnClick = nullptr;
    b->setChecked(on);
    b->OnClick = h;
}
inline void play(bool on) { quiet(Generate->PlayonClick, on); }
inline void strum(bool on) { quiet(Generate->Strum, on); }
inline void rec(bool on) { quiet(Generate->rec, on); }
inline void playkp(bool on) { Generate->playkp = on; }
inline void playbnd(bool on) { Generate->playbnd = on; }
inline void snapTo(bool on)
{
    if (on)
        Generate->K1->setChecked(true);
    else if (Generate->K1->Checked())
        Generate->SR->setChecked(true);
}
// 0 "Straight Repeat", 1..3 "Style 1".."Style 3"
inline void recStyle(int s)
{
    TMenuItem *items[4] = {Generate->SR, Generate->S1, Generate->S2, Generate->S3};
    items[s < 0 || s > 3 ? 0 : s]->setChecked(true);
}
inline void reset()
{
    play(false);
    strum(false);
    rec(false);
    playkp(false);
    playbnd(false);
    recStyle(0);
}
}  // namespace genswitch
