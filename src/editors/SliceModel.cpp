/*
 * Holds the arithmetic behind a section slicer: the modular test that thins out notes, the edits
 * of the slice order and the tick ranges of sections. The functions work on the Syncop or State
 * passed in and keep nothing of their own between calls. Order edits keep three things in step:
 * the entries in stayar, their count in lpindex and the bits in stayset that has() reads. The
 * filter works as a pair, passes() deciding on a note and played() advancing the alternation
 * afterwards.
 */
#include "editors/SliceModel.h"

namespace slice {

// After this active() is false, so passes() lets notes through untested. The extra remainders and
// the swing remainder are kept.
void Syncop::reset()
{
    trigslowplr = 1;
    trigslowrem = 0;
    mtslowadd = 1;
    mtrigslowt = 0;
    mos = 0;
    splr = 0;
    srpt2plr = false;
    swgbplr = false;
    swgplr = 0;
}

// With divisor 4, remainder 1 and no offsets, position 5 plays because 5 mod 4 is 1, while
// position 6 needs bit 2 of trigslowset.
bool passes(Syncop &s, int32_t pos)
{
    if (!s.active())
        return true;
    if (s.swgbplr)
        s.swgplr = (pos % 3 == s.remainplr || pos % 4 == s.remainplr) ? 1 : 0;
    else
        s.swgplr = 0;
    // A divisor below 1 counts as 1.
    int32_t d = int32_t(s.trigslowplr) + s.mtrigslowt + s.swgplr;
    if (d < 1)
        d = 1;
    // A C++ remainder takes the sign of the dividend, so negative positions are folded back: with
    // d 4, -1 becomes 3.
    auto mod = [d](int64_t v) { return int32_t(((v % d) + d) % d); };
    if (mod(int64_t(pos) + s.mos + s.splr) == s.trigslowrem + s.mtrigslowt)
        return true;
    const int32_t r = mod(int64_t(pos) + s.splr);
    return r >= 0 && r <= 20 && ((s.trigslowset >> r) & 1u);
}

void played(Syncop &s)
{
    if (s.srpt2plr)
        s.mtrigslowt = s.mtrigslowt != 0 ? 0 : s.mtslowadd;
}

int arpslowLeft(Syncop &s)
{
    s.splr = 0;
    if (s.trigslowplr < 32000)
        ++s.trigslowplr;
    // The number returned is one below the divisor: the first click makes the divisor 2 and
    // returns 1.
    return s.trigslowplr - 1;
}

void arpslowRight(Syncop &s)
{
    s.splr = 0;
    s.trigslowplr = 1;
    s.trigslowrem = 0;
}

void arpshiftLeft(Syncop &s)
{
    ++s.trigslowrem;
    if (s.trigslowrem >= s.trigslowplr)
        s.trigslowrem = 0;
}

void arpshiftRight(Syncop &s)
{
    if (s.trigslowrem >= 0 && s.trigslowrem < 21)
        s.trigslowset |= uint32_t{1} << s.trigslowrem;
}

void arpshiftMiddle(Syncop &s) { s.trigslowset = 0; }

void modsyncToggle(Syncop &s)
{
    s.swgbplr = !s.swgbplr;
    if (s.swgbplr)
        s.remainplr = 0;
    else
        s.swgplr = 0;
}

void modsyncRight(Syncop &s)
{
    if (s.swgbplr)
        s.remainplr = s.remainplr == 0 ? 1 : 0;
}

void moffsetRight(Syncop &s)
{
    s.mtslowadd = 1;
    s.mtrigslowt = 0;
    s.mos = 0;
    s.splr = 0;
    s.srpt2plr = !s.srpt2plr;
}

void moffsetLeft(Syncop &s, bool slicing)
{
    if (s.srpt2plr) {
        // The extra is set to 0 or 1 here and takes the new step at a later played(): from step 1
        // and extra 0 it runs 1, 0, 2.
        ++s.mtslowadd;
        s.mtrigslowt = s.mtrigslowt == 1 ? 0 : 1;
    } else if (!slicing && s.active()) {
        ++s.splr;
    }
}

void moffsetMiddle(Syncop &s) { ++s.mos; }

uint16_t sectionlength(int32_t loop, int sections)
{
    if (sections < 1)
        sections = 1;
    // 384 ticks in 5 sections give 76 each; the 4 ticks left over belong to no section.
    const int32_t n = loop / sections;
    return uint16_t(n < 1 ? 1 : n > 65535 ? 65535 : n);
}

static void setcode(State &s, int a, uint8_t code)
{
    if (a >= 1 && a <= maxorder)
        s.stayln[a] = code;
}

void remove(State &s, int a)
{
    if (a >= 0 && a < 32)
        s.stayset &= ~(uint32_t{1} << a);
    int j = 0;
    for (int k = 1; k <= s.lpindex && k <= maxorder; ++k)
        if (s.stayar[k] == a)
            j = k;
    if (j == 0)
        return;
    // Removing 5 from 3, 5, 7 closes the gap to 3, 7. The length code goes too, so a section added
    // again starts whole.
    s.stayar[j] = 0;
    setcode(s, a, whole);
    for (int k = j; k < s.lpindex && k < maxorder; ++k)
        s.stayar[k] = s.stayar[k + 1];
    // The vacated last entry is cleared so a later "Section" shift does not count it again.
    if (s.lpindex > j)
        s.stayar[s.lpindex] = 0;
    --s.lpindex;
}

bool add(State &s, int a)
{
    const int c = s.lpindex + 1;
    if (c > maxorder || a < 1 || a > maxorder)
        return false;
    if (c == s.curlp + 1 || c <= 2 || s.curlp >= s.lpindex) {
        s.stayar[c] = uint8_t(a);
    } else {
        // The new entry goes right behind the one now playing: with 1, 2, 3 and curlp 1, adding 7
        // gives 1, 7, 2, 3. The tail moves from its end down so that nothing is overwritten before
        // it is copied.
        for (int k = c - 1; k >= s.curlp + 1; --k)
            s.stayar[k + 1] = s.stayar[k];
        s.stayar[s.curlp + 1] = uint8_t(a);
    }
    s.lpindex = uint8_t(c);
    s.stayslice = true;
    s.stayset |= uint32_t{1} << a;
    return true;
}

bool toggle(State &s, int a)
{
    if (s.has(a)) {
        remove(s, a);
        return true;
    }
    return add(s, a);
}

void shift(State &s, bool right)
{
    for (int k = 1; k <= maxorder; ++k)
        if (s.stayar[k] != 0)
            s.stayar[k] = uint8_t(right ? s.stayar[k] + 1 : s.stayar[k] - 1);
    // Length codes move with the section numbers: section 3 at one half becomes section 4 at one
    // half.
    if (right) {
        for (int k = 15; k >= 1; --k)
            s.stayln[k + 1] = s.stayln[k];
    } else {
        for (int k = 1; k <= 15; ++k)
            s.stayln[k] = s.stayln[k + 1];
        s.stayln[16] = s.stayln[1];
    }
    rebuild(s);
}

void rebuild(State &s)
{
    s.stayset = 0;
    s.lpindex = 0;
    for (int k = 1; k <= maxorder; ++k)
        if (s.stayar[k] != 0) {
            // The guard keeps the bit shift inside 32 bits; a larger number still counts as an
            // entry.
            if (s.stayar[k] < 32)
                s.stayset |= uint32_t{1} << s.stayar[k];
            ++s.lpindex;
        }
}

void direction(State &s, Dir d)
{
    switch (d) {
    case Dir::up: s.upv = true; s.swv = false; s.swv2 = false; break;
    case Dir::down: s.upv = false; s.swv = false; s.swv2 = false; break;
    case Dir::bounce: s.upv = true; s.swv = true; s.swv2 = false; s.curlp = 1; break;
    case Dir::zigzag: s.upv = true; s.swv = false; s.swv2 = true; s.curlp = 1; break;
    }
}

void clearorder(State &s)
{
    s.stayln = {};
    s.stayar = {};
    s.lpindex = 0;
    s.curlp = 0;
    s.stayset = 0;
    s.stayslice = false;
    s.upv = true;
}

void startslicing(State &s, int current)
{
    s.numinloopsr = s.numinloopsrtmp = uint16_t(s.numinloop / 4 < 1 ? 1 : s.numinloop / 4);
    s.repslicenum = 1;
    s.repslicecnt = 1;
    s.repslicego = false;
    if (!s.has(current) && current >= 1 && current <= maxorder && s.lpindex < maxorder) {
        ++s.lpindex;
        s.stayar[s.lpindex] = uint8_t(current);
        s.stayset |= uint32_t{1} << current;
    }
}

static int32_t fraction(uint16_t n, int code)
{
    // Division comes first and truncates: two thirds of 100 is 2 * 33 = 66.
    switch (code) {
    case half: return n / 2;
    case third: return n / 3;
    case quarter: return n / 4;
    case twothirds: return 2 * (n / 3);
    case threequarters: return 3 * (n / 4);
    default: return n;
    }
}

Range sectionrange(uint16_t numinloop, int v, int code)
{
    Range r;
    r.from = int32_t(numinloop) * (v - 1);
    r.to = code >= 1 && code <= 5 ? r.from + fraction(numinloop, code) : int32_t(numinloop) * v;
    return r;
}

// A whole section 2 of 96 ticks, with no shift and a widening of 2, plays from 94 to 194.
Range playrange(const State &s, int v)
{
    const int code = v >= 1 && v <= maxorder ? s.stayln[v] : 0;
    Range r;
    r.from = int32_t(s.numinloop) * (v - 1) + s.lftv - s.snapupdnv;
    if (code >= 1 && code <= 5)
        r.to = r.from + fraction(s.numinloop, code) + s.lftv + s.snapupdnv;
    else
        r.to = int32_t(s.numinloop) * v + s.lftv + s.snapupdnv;
    return r;
}

void snapstep(State &s, bool up)
{
    if (up) {
        ++s.snapupdnv;
        s.splr2 = int16_t(s.splr2 - 2);
        s.numinloopsr = uint16_t(s.numinloopsr - 2);
        if (s.numinloopsr == 0)
            s.numinloopsr = 1;
    } else {
        --s.snapupdnv;
        s.splr2 = int16_t(s.splr2 + 2);
        s.numinloopsr = uint16_t(s.numinloopsr + 2);
        if (s.numinloopsr == 0)
            s.numinloopsr = 1;
    }
}

void wheel(State &s, bool down)
{
    if (!s.stayslice && s.sync.active())
        s.sync.splr = int16_t(s.sync.splr + (down ? 1 : -1));
    s.splr2 = int16_t(s.splr2 + (down ? 1 : -1));
    if (down) {
        ++s.numinloopsr;
        ++s.numinloopsrtmp;
    } else {
        if (s.numinloopsr > 1)
            --s.numinloopsr;
        if (s.numinloopsrtmp > 1)
            --s.numinloopsrtmp;
    }
}

}  // namespace slice
