#pragma once
// The Repeat Count: a stored loop replayed as fragments. The walker moves a position over the
// loop's steps 1..250 in one of four orders and lands on the placed points; one class serves the
// Main pattern, the Acc list walking the Main pattern, the Acc pattern and the Acc2 pattern, each
// bound to its own fields.
#include "shared/Shared.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

using RcRow = ArrayR<uint8_t, 0, 250>;

// The fields one walker reads and moves.
struct RcBinding {
    std::bitset<256> &kps;  // placed positions
    RcRow &counts;          // count of each position
    int16_t &order;         // 4 down, 3 up, 2 bounce, 1 bounce without repeated turns
    int16_t &dir;           // +1 / -1 of the bounce orders
    uint16_t &manual;       // the count position: start, stop and fallback
    int16_t &placed;        // number of placed positions
    int32_t &last;          // position of the previous step
    int16_t &runlen;        // run length of run mode
    int32_t &pos;           // walker position
    int32_t &played;        // played position (window centre)
    bool &incr;             // the next step walks
    int32_t &clock;         // the walker's clock
    uint8_t &modulus;       // the count in force
    int16_t &phase, &phasetmp;
    int16_t &err;           // moves of the current walk
};

class RcWalker {
public:
    static constexpr int maxmoves = 500;
    explicit RcWalker(const RcBinding &b) : f(b) {}

    // A position above 255 (or below 0) reads as not placed.
    bool placedat(int32_t p) const { return p >= 0 && p <= 255 && f.kps.test(size_t(p)); }
    // The step test: the clock mod the count equals the phase; a count below 1 never holds.
    bool due() const { return f.modulus >= 1 && f.clock % f.modulus == f.phase; }
    // The phase spin: a value above 1 and below the count in force becomes the phase.
    void phasefrom(int t);
    // One move of the current order from p; wraps and turns reset clock to the count in force.
    void move(int32_t &p, int32_t &clock) const;
    // Walks p until a placed position or the count position; with nothing placed p := the count
    // position; more than maxmoves moves fall back to it. Returns the moves made.
    int walkfrom(int32_t &p, int32_t &clock) const;
    // A plain step: walks when the advance flag is set, then the played position follows.
    void plainstep();
    // A run-mode step: the played position moves on; the walker moves at the end of a run.
    void runstep();

private:
    RcBinding f;
};

// The count whose multiples cover most note times among from..to (the smallest on ties); keep
// when none covers any.
int rcdivisor(const std::bitset<256> &times, int from, int to, int keep);
// Note-on times 1..250 of a list on the channels given (only nodes with proll when asked).
std::bitset<256> rcnotetimes(midifpointer head, chanset32 chans, bool prollonly);
// Steps a count by step up or down, wrapped into 1..L with L the loop length capped at 250; a
// loop shorter than 1 leaves the count.
uint16_t rcstepcount(uint16_t count, int step, bool up, int32_t loop);
// The octave fill of a note set: every note 30..87 (rising, also the ones added on the way)
// gains its octaves +-12 and +-24 inside 0..127.
noteset rcoctavefill(noteset s);

// The Repeat Count fields of the player window (Tmidiplayer inherits them).
struct RepeatCountFields {
    int16_t repeat1 = 1, repeat1dub = 1;
    uint16_t repeatcnt = 1, repeatcntdub = 1, repeatcntdub2 = 1;
    uint16_t frepeatcnt = 1, frepeatcntdub = 1, frepeatcntdub2 = 1;
    int32_t repeatcntlast = 0, repeatcntlastdub = 0, repeatcntlastdub2 = 0;
    int32_t rmtimercnt = 1, sliceitv = 1, sliceitvdub = 1, sliceitvdub2 = 1, sliceitvtmp = 1;
    int32_t tcnttmpv = 1, mtimercntdub2 = 1;
    int16_t reperr = 0, repeatkpscntdub2 = 0;
    int16_t repupsi = 0, repupdub = 0, repdndub = 0, repupsidub = 0, repupdub2 = 0,
            repdndub2 = 0, repupsidub2 = 0;
    int16_t dub2cnst = 0, dub2cnsttmp = 0;
    uint8_t repeatvdub2 = 2;
    bool incr1 = false, incr2 = false, incr3 = false;
    bool repeatboolgo = false, repeatbooldubgo = false;
    bool sliceit = false, sliceitdub = false, sliceitdub2 = false;
    bool midiintrigacc = false;  // MIDI input drives the Acc pulses
    bool shiftrepeat = false;    // a re-fit writes the count's entry only
    bool nxt = true;             // the count arrows' last direction
    bool seldelay = false, seldelayacc = false, rctrigacc = false;  // the delay / trigger items
    int32_t section = 0;
    int16_t notenumsel = 0, lastselacc = 0, lastselacc2 = 0;
    std::bitset<256> nlysetdub, nlysetdub2, repeatkpslab;
    std::bitset<40> lset1, lset2, lset3, lastselaccset, lastselaccset2;
    uint32_t rcsteps = 0;        // Main steps that played
    int32_t repslice = 0;        // steps into the slice order
    int32_t repsliceacc = 0, repsliceacc2 = 0;  // the same over the Acc and Acc2 slicers
};
