// The Repeat Count walker and the pattern maths shared by its set-up and controls.
#include "player/RepeatCount.h"

void RcWalker::phasefrom(int t)
{
    // The phase has to stay below the count, or the remainder tested in due() could never equal
    // it.
    if (t > 1 && t < f.modulus) {
        f.phase = static_cast<int16_t>(t);
        f.phasetmp = static_cast<int16_t>(t);
    }
}

// Const covers only the bindings: the direction is still written through its reference. A clock
// set to the count leaves remainder 0, so due() then holds for phase 0.
void RcWalker::move(int32_t &p, int32_t &clock) const
{
    switch (f.order) {
    case 4:
        if (--p < 1) {
            p = 250;
            clock = f.modulus;
        }
        break;
    case 3:
        if (++p > 250) {
            p = 1;
            clock = f.modulus;
        }
        break;
    case 2:
        // The position is not corrected at a turn: the next move brings it back.
        p += f.dir;
        if (p > 250) {
            f.dir = -1;
            clock = f.modulus;
        } else if (p < 1) {
            f.dir = 1;
            clock = f.modulus;
        }
        break;
    default:
        p += f.dir;
        // With several points placed, the one held in last is stepped over; a lone point must stay
        // reachable.
        if (f.placed > 1 && p == f.last)
            p += f.dir;
        if (p > 250 || p < 0) {
            f.dir = static_cast<int16_t>(-f.dir);
            clock = f.modulus;
        }
        break;
    }
    if (f.dir != 1 && f.dir != -1)
        f.dir = 1;
}

int RcWalker::walkfrom(int32_t &p, int32_t &clock) const
{
    if (f.kps.none()) {
        p = f.manual;
        return 0;
    }
    int moves = 0;
    do {
        ++moves;
        // Moving before testing makes the walk leave a placed point it starts on.
        move(p, clock);
    } while (!placedat(p) && p != f.manual && moves <= maxmoves);
    if (moves > maxmoves)
        p = f.manual;
    return moves;
}

void RcWalker::plainstep()
{
    // A cleared advance flag holds the position for one step, then is set again.
    f.err = 0;
    if (f.incr) {
        f.err = static_cast<int16_t>(walkfrom(f.pos, f.clock));
        f.played = f.pos;
    }
    f.incr = true;
}

void RcWalker::runstep()
{
    ++f.played;
    f.err = 0;
    // From position 10 with run length 4, played passes 11, 12 and 13, and the walk comes at 14.
    if (f.incr && f.pos + f.runlen <= f.played) {
        f.err = static_cast<int16_t>(walkfrom(f.pos, f.clock));
        f.played = f.pos;
    }
    f.incr = true;
}

int rcdivisor(const std::bitset<256> &times, int from, int to, int keep)
{
    int best = keep, bestcount = 0;
    // Starting at 1 or more keeps the inner loop advancing.
    for (int j = std::max(from, 1); j <= to; ++j) {
        int c = 0;
        for (int t = j; t < 256; t += j)
            c += times.test(size_t(t));
        if (c > bestcount) {
            bestcount = c;
            best = j;
        }
    }
    return best;
}

std::bitset<256> rcnotetimes(midifpointer head, chanset32 chans, bool prollonly)
{
    std::bitset<256> s;
    // The end node, whose link is null, is not read.
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midion && chanHas(chans, n->midichan) && n->miditime >= 1 && n->miditime <= 250 &&
            (!prollonly || n->proll))
            s.set(size_t(n->miditime));
    return s;
}

uint16_t rcstepcount(uint16_t count, int step, bool up, int32_t loop)
{
    const int L = std::min<int32_t>(loop, 250);
    if (L < 1)
        return count;
    int c = up ? count + step : count - step;
    c %= L;
    // The remainder can be zero or negative: with L 16, 1 stepped down by 1 gives 0, which becomes
    // 16.
    if (c <= 0)
        c += L;
    return static_cast<uint16_t>(c);
}

noteset rcoctavefill(noteset s)
{
    // Added notes above n are visited in turn, those below are not: 80 adds 68 and 56, but 56
    // never adds 44.
    for (int n = 30; n <= 87; ++n)
        if (s.has(n))
            for (int d : {12, 24, -12, -24})
                s.add(n + d);  // add() keeps 0..127
    return s;
}
