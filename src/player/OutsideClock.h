#pragma once
// Following an outside MIDI clock's transport. After MIDI Stop the clock's messages move
// nothing until Continue or Start; a clock that ends without a Stop is noticed by a watch,
// which releases what sounds as Stop does (the loops keep their positions and go on with the
// next clock).
#include <cstdint>

class TTimer;
class Tmidiplayer;

struct OutsideClock {
    bool stopped = false;     // MIDI Stop heard; Continue or Start clears it
    uint32_t seen = 0;        // clock messages since the watch last looked
    TTimer *watch = nullptr;  // made by the first clock message
};
extern OutsideClock outsideclock;

// Following starts anew (the clock item checked or unchecked, another input device chosen):
// no Stop heard yet, no watch over a clock from before.
void outsideclockanew();
// The watch's look, once an interval: the clock ended when no message came since the last.
void outsideclockwatch();
// What the clock drove stops sounding: the playing loop's notes (Player 2's while it owns the
// tick), then everything else the port holds. The loops keep their positions.
void clockrelease(Tmidiplayer &p);
