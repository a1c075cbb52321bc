/*
 * Works out where a step of the play position lands under a set of column marks, and whether notes
 * at that position sound. The advances add tadd and then walk on until a column lies between the
 * first and last mark or carries a mark itself, testing the base shift and the layers that are on.
 * They share no state but the Chop the caller fills, and without a mark set they step plainly and
 * let notes sound. Positions are worked out in 64 bits and cut to 16 on return, so shifts may go
 * below 0 on the way.
 */
#include "editors/GridChop.h"

namespace grid {

int Chop::layers(int out[3]) const
{
    int n = 0;
    out[n++] = st;
    if (st2go) {
        out[n++] = st2;
        if (st3go)
            out[n++] = st3;
    }
    return n;
}

bool colmarked(const Marks &m, int64_t c) { return c >= 0 && c <= maxmarkcol && m.colx.test(size_t(c)); }

namespace {
// The second remainder lifts negative values into the loop: -3 with n 16 gives 13. For n below 1
// the result is -1.
int64_t modn(int64_t v, int n) { return n >= 1 ? ((v % n) + n) % n : -1; }

bool inrange(const Chop &c, int64_t col) { return col >= c.marks->frst && col <= c.marks->lst; }

// The most steps a search may take: one pass over the loop.
int64_t pass(const Chop &c) { return int64_t(std::max<int32_t>(c.mainloop, 1)) + 1; }
}  // namespace

uint16_t chopadvance(uint16_t pos, const Chop &c)
{
    if (!c.marks || c.tadd == 0)
        return uint16_t(pos + c.tadd);
    int sh[3];
    const int n = c.layers(sh);
    int64_t p = pos;
    auto stop = [&](int64_t q) {
        for (int i = 0; i < n; ++i) {
            const int64_t col = q + sh[i];
            if (c.count ? (col >= c.marks->frst && col <= c.marks->lst) : colmarked(*c.marks, col))
                return true;
        }
        return false;
    };
    if (c.count) {
        p += c.tadd;
        if (modn(p + c.st, c.numinloop) >= c.marks->frst && p + c.st <= c.marks->lst)
            return uint16_t(p);
    }
    for (int64_t k = 0; k < pass(c); ++k) {
        p += c.tadd;
        if (stop(p) || p > c.mainloop)
            break;
    }
    return uint16_t(p);
}

uint16_t chopstay(uint16_t pos, const Chop &c, int32_t from, int32_t to)
{
    if (!c.marks || c.numinloop < 1)
        return uint16_t(pos + c.tadd);
    int sh[3];
    const int n = c.layers(sh);
    const bool three = n == 3;
    auto hit = [&](int64_t q) {
        for (int i = 0; i < n; ++i) {
            const int64_t col = modn(q + sh[i], c.numinloop);
            if (c.count ? inrange(c, col) : colmarked(*c.marks, col))
                return true;
        }
        return false;
    };
    // Bounds of the held section and where a step outside it restarts.
    int64_t lo, hi, restart;
    // The lower bound lies one tick before the section, because a step is added before the
    // position is used. With from 16, to 32 and st 0, a position of 40 restarts at 15 and a tadd
    // of 1 brings it to 16.
    if (c.count) {
        lo = from + c.st - 1;
        hi = to + c.st;
        restart = lo;
    } else if (three) {
        lo = from - 1;
        hi = to;
        restart = lo;
    } else {
        lo = from + c.st - 1;
        hi = to + c.st;
        restart = from - 1;
    }
    int64_t p = pos;
    if (p > hi || p < lo)
        p = lo;
    if (c.count) {
        p += c.tadd;
        if (!inrange(c, modn(p + c.st, c.numinloop)))
            for (int64_t k = 0; k < pass(c) && p <= hi; ++k) {
                p += c.tadd;
                if (hit(p))
                    break;
            }
    } else {
        for (int64_t k = 0; k < pass(c) && p <= hi; ++k) {
            p += c.tadd;
            if (hit(p))
                break;
        }
    }
    if (p > hi)
        p = restart;
    // With from 0 and no shift the restart point is -1, which would turn into 65535 as a uint16_t.
    return uint16_t(std::max<int64_t>(p, 0));
}

uint16_t subloopadvance(uint16_t pos, uint16_t &sublp, const Chop &c)
{
    pos = uint16_t(pos + c.tadd);
    if (!c.marks)
        return pos;
    auto step = [&] {
        int64_t s = int64_t(sublp) + c.tadd;
        if (s > c.mainloop || s < 0)
            s = 0;
        sublp = uint16_t(s);
    };
    if (c.count) {
        step();
        for (int64_t k = 0; k < pass(c) && !inrange(c, sublp); ++k)
            step();
    } else {
        step();
        for (int64_t k = 0; k < pass(c) && !colmarked(*c.marks, sublp); ++k)
            step();
    }
    return pos;
}

bool shiftspositive(int64_t pos, const Chop &c) { return pos + c.st > 0 && pos + c.st2 > 0 && pos + c.st3 > 0; }

bool chopplays(int64_t pos, const Chop &c)
{
    if (!c.marks)
        return true;
    int sh[3];
    const int n = c.layers(sh);
    for (int i = 0; i < n; ++i)
        if (c.marks->markedat(pos + sh[i], c.numinloop))
            return true;
    return false;
}

bool markmuted(int64_t pos, const Chop &c) { return c.marks && chopplays(pos, c); }

bool skipmarked(uint16_t &pos, const Chop &c, uint16_t &first, uint16_t &last)
{
    if (!c.marks || pos + c.st <= 0 || !c.marks->markedat(pos + c.st, c.numinloop))
        return false;
    first = pos;
    int64_t p = pos;
    // The loop bound ends the run when the marks cover the whole loop. With marks on 5, 6 and 7
    // and no shift, position 5 becomes 8, with first 5 and last 7. At the loop end the position
    // stays, and last is first - 1.
    while (c.marks->markedat(p + c.st, c.numinloop) && p < c.mainloop)
        ++p;
    pos = uint16_t(p);
    last = uint16_t(p - 1);
    return true;
}

}  // namespace grid
