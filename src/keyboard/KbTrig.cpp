/*
 * Works out which note a trigger plays next and whether it fires. A logistic map drives the note
 * walk, exact mode and the ST gate, while the Syncop gate, "=" term and repeat count work on
 * integer counters. All state comes in by reference or value, so the caller owns it and decides
 * the order of the calls.
 */
#include "keyboard/KbTrig.h"

namespace kbtrig {

namespace {
constexpr double rtable[13] = {0.0, 2.7, 2.8, 2.9, 3.0, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8, 4.0};
constexpr const char *rcaps[13] = {"0",   "2.7", "2.8", "2.9", "3.0", "3.2", "3.3",
                                   "3.4", "3.5", "3.6", "3.7", "3.8", "4.0"};
}  // namespace

double rof(int index) { return index >= 0 && index <= 12 ? rtable[index] : 0.0; }
const char *rcaption(int index) { return index >= 0 && index <= 12 ? rcaps[index] : "0"; }

int rnext(int index)
{
    if (index <= 0 || index > 12)
        return 0;
    return index == 12 ? 1 : index + 1;
}

int rprev(int index)
{
    if (index <= 0 || index > 12)
        return 12;
    return index - 1;
}

bool slotstep(const pattern &p, int16_t &index)
{
    // An index outside 1..12 starts from 12, so slot 1 is looked at first.
    int i = index >= 1 && index <= 12 ? index : 12;
    // The twelfth try comes back to the starting slot, so a lone note is found again.
    for (int tries = 0; tries < 12; ++tries) {
        i = i % 12 + 1;
        if (p[i] > EMPTY) {
            index = static_cast<int16_t>(i);
            return true;
        }
    }
    return false;
}

void mapstep(double r, double &x, double &xo)
{
    // With r 4.0 and x 0.59 the new x is 0.41 * 2.36 = 0.9676, a rise.
    xo = x;
    x = (1 - xo) * (r * xo);
}

void skipturn(skipstate s, int rint, bool rising)
{
    if (!(s.sw || s.go) || rint == 3)
        return;
    // With an odd index the turn from falling to rising arms a skip and a falling step cancels it;
    // an even index mirrors this.
    const bool odd = rint % 2 != 0;
    if (rising) {
        if (!odd)
            s.pending = false;
        else if (!s.lastup)
            s.pending = true;
        s.lastup = true;
    } else {
        if (odd)
            s.pending = false;
        else if (s.lastup)
            s.pending = true;
        s.lastup = false;
    }
}

bool skipnow(bool &pending)
{
    if (!pending)
        return false;
    pending = false;
    return true;
}

uint8_t walk(walkstate w)
{
    uint8_t num = w.slot;
    mapstep(w.r, w.x, w.xo);
    if (w.x != w.xo && w.step != 0) {
        const bool up = w.xo < w.x;
        // Note numbers are bytes: a step below 0 wraps and ends the walk as out of range.
        do {
            num = static_cast<uint8_t>(num + (up ? w.step : -w.step));
            skipturn(w.skip, w.rint, up);
        } while (!w.allowed.has(num) && num <= w.bound && num > EMPTY);
    }
    if (num > w.bound || num <= EMPTY) {
        // With bound 87 a rising walk can end on 88. Ending there twice running flips the step, so
        // the next rise of the map lowers the note.
        if (num == w.lastnum)
            w.step = static_cast<int16_t>(-w.step);
        w.lastnum = num;
        w.num = w.slot;
    } else {
        w.slot = num;
        w.num = num;
    }
    return w.slot;
}

uint8_t exactstep(uint8_t &slot, int firingnote, int moct, const noteset &keptout, double r,
                  double &x, double &xo)
{
    mapstep(r, x, xo);
    const int n = firingnote + moct;
    // The kept-out test looks at the note the slot holds now, not at the incoming one.
    if (!keptout.has(slot) && n >= 0 && n <= 127)
        slot = static_cast<uint8_t>(n);
    return slot;
}

bool syncop(long c, int offset, int divisor, int slowt, int term, int phase, phaseset stored)
{
    long d = static_cast<long>(divisor) + slowt + term;
    if (d < 1)
        d = 1;
    // The remainder of a negative count is negative in C++, hence the correction below. With c 7,
    // offset 0 and d 4, m is 3.
    long m = (c + offset) % d;
    if (m < 0)
        m += d;
    return m == phase + slowt || stored.has(static_cast<int>(m));
}

int eqterm(bool on, long c, int remainder)
{
    return on && (c % 3 == remainder || c % 4 == remainder) ? 1 : 0;
}

bool stgate(double r, double &lnx, double &lnxo)
{
    lnxo = lnx;
    lnx = (1 - lnxo) * (r * lnxo);
    return lnx >= lnxo;
}

bool repeatfire(bool on, int16_t &cnt, int16_t repeats, int16_t restart)
{
    if (!on || cnt <= 0)
        return false;
    ++cnt;
    // With repeats 2 and restart -1 the counter goes 1, 2, -1: two repeating fires, after which
    // repeatnew needs two fresh ones to bring it back to 1.
    if (cnt > repeats)
        cnt = restart;
    return true;
}

}  // namespace kbtrig
