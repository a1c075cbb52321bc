/*
 * Works out which notes of a chord each arpeggiator step plays, and the counter arithmetic behind
 * the cycling effects. A chord of n notes is laid over a pattern of P positions by buildTable,
 * which may also swap the pattern code for a shorter one. After it, firstPosition picks the
 * starting window begg..enn from that code, and each advance moves the window on, turning the code
 * round when the cycle runs back and forth. The other functions cover note order, effect rates,
 * rhythm interrupts, the Expand walk and the octave cycle. Nothing is remembered here between
 * calls: lasting state belongs to the caller and comes in by reference.
 */
#include "arps/ArpCore.h"

#include <cstring>

namespace arpcore {
namespace {
// The codes are labels, not quantities: from eight positions on they no longer spell out the
// positions (18 is eight up, 111 is eleven up). Lookups go by value, so no code may appear in two
// rows.
struct CodeRow {
    int up, down;
};
// Index n = 1..12: the codes of the pattern with n positions.
constexpr CodeRow codes[13] = {{0, 0},           {1, 1},         {12, 21},     {123, 321},
                               {1234, 4321},     {12345, 54321}, {123456, 654321},
                               {1234567, 7654321}, {18, 81},     {19, 91},     {110, 101},
                               {111, 1101},      {112, 121}};

// Group sizes of pattern positions 1..P for n notes, where the groups are runs from note 1.
// Written as digit strings ("3322": 1-3, 4-6, 7-8, 9-10); empty where another rule holds.
const char *groupSizes(int P, int n)
{
    // Each filled string has P digits that add up to n. buildTable writes one position per digit
    // without checking, so an edited row must keep both. The gaps at n = 3 and 5 are filled there
    // by layouts that share a note.
    static const char *const p2[13] = {"", "", "11", "", "22", "", "33", "34", "44", "45", "55", "56", "66"};
    static const char *const p3[13] = {"", "", "", "111", "211", "221", "222", "322", "332", "333", "433", "443", "444"};
    static const char *const p4[13] = {"", "", "", "", "", "2111", "2211", "2221", "2222", "2232", "3322", "3332", "3333"};
    static const char *const p5[13] = {"", "", "", "", "", "", "21111", "22111", "22211", "22221", "22222", "32222", "32232"};
    static const char *const p6[13] = {"", "", "", "", "", "", "", "111112", "212111", "222111", "222211", "322211", "322221"};
    static const char *const p7[13] = {"", "", "", "", "", "", "", "", "2111111", "1221111", "2212111", "3221111", "3221211"};
    static const char *const p8[13] = {"", "", "", "", "", "", "", "", "", "11111121", "11211121", "12112121", "21212121"};
    static const char *const p9[13] = {"", "", "", "", "", "", "", "", "", "", "112111111", "121121111", "212121111"};
    static const char *const p10[13] = {"", "", "", "", "", "", "", "", "", "", "", "1111111112", "1111111122"};
    static const char *const p11[13] = {"", "", "", "", "", "", "", "", "", "", "", "", "11111111121"};
    static const char *const *const all[12] = {nullptr, nullptr, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11};
    if (P < 2 || P > 11 || n < 1 || n > 12)
        return "";
    return all[P][n];
}

void set(PositionTable &t, int k, int b, int e)
{
    t.beg[k] = static_cast<uint8_t>(b);
    t.en[k] = static_cast<uint8_t>(e);
}
}  // namespace

// Returns 0 for an unknown code, which callers must handle before using the result as an index.
int patternSize(int code)
{
    for (int n = 1; n <= 12; ++n)
        if (codes[n].up == code || codes[n].down == code)
            return n;
    return 0;
}

int directionOf(int code)
{
    // The down codes 101, 1101 and 121 start with the digit 1, so the first-digit rule below would
    // take them for up. They have to be caught here first.
    for (int n = 4; n <= 12; ++n)
        if (codes[n].down == code)
            return 2;
    // The first decimal digit decides the others.
    int first = code < 0 ? -code : code;
    while (first >= 10)
        first /= 10;
    return first == 1 ? 1 : 2;
}

int nNoteCode(int n, int dir)
{
    if (n < 1 || n > 12)
        return 0;
    return dir == 1 ? codes[n].up : codes[n].down;
}

// Starts at three positions: the codes of one and two positions count as neither forward nor
// reverse, which leaves them to the oneTwo branch of advance.
bool isForward(int code)
{
    for (int n = 3; n <= 12; ++n)
        if (codes[n].up == code)
            return true;
    return false;
}

bool isReverse(int code)
{
    for (int n = 3; n <= 12; ++n)
        if (codes[n].down == code)
            return true;
    return false;
}

int reverseCode(int code)
{
    for (int n = 3; n <= 12; ++n) {
        if (codes[n].up == code)
            return codes[n].down;
        if (codes[n].down == code)
            return codes[n].up;
    }
    return 0;
}

// Positions that no branch writes keep what the table held before, so a caller must not read past
// the pattern's size.
void buildTable(int P, int n, int f1r2, PositionTable &t, Position &pos)
{
    for (int k = 7; k <= 12; ++k)
        set(t, k, k, k);
    // One position plays the whole chord at once, so the window is set directly and the table's
    // first entries are not needed.
    if (P == 1) {
        pos.begg = 1;
        pos.enn = n;
        return;
    }
    if (P >= 4 && n <= P) {
        for (int k = 1; k <= n; ++k)
            set(t, k, k, k);
        // With fewer notes than positions the pattern shrinks to the chord: eight positions with
        // five notes become 12345 when f1r2 is 1, otherwise 54321. An empty chord leaves the code
        // alone.
        if (n < P && n >= 1)
            pos.cktag = nNoteCode(n, f1r2);
        return;
    }
    // The overlapping and repeating layouts of the small patterns.
    if (P == 2 && n == 1) {
        set(t, 1, 1, 1);
        set(t, 2, 1, 1);
        return;
    }
    if (P == 2 && n == 3) {
        set(t, 1, 1, 2);
        set(t, 2, 2, 3);
        return;
    }
    if (P == 2 && n == 5) {
        set(t, 1, 1, 3);
        set(t, 2, 3, 5);
        return;
    }
    if (P == 3 && n == 1) {
        for (int k = 1; k <= 3; ++k)
            set(t, k, 1, 1);
        return;
    }
    if (P == 3 && n == 2) {
        set(t, 1, 1, 1);
        set(t, 2, 1, 1);
        set(t, 3, 2, 2);
        return;
    }
    const char *sizes = groupSizes(P, n);
    int first = 1;
    // Turns group sizes into ranges: "332" for eight notes gives 1-3, 4-6 and 7-8. An empty string
    // writes nothing.
    for (int k = 1; sizes[k - 1] != '\0'; ++k) {
        const int size = sizes[k - 1] - '0';
        set(t, k, first, first + size - 1);
        first += size;
    }
}

void firstPosition(const PositionTable &t, int f1r2, bool onePattern, bool threeTwoOne,
                   Position &pos)
{
    if (onePattern)
        return;
    if (f1r2 == 1) {
        pos.begg = 1;
        pos.enn = t.en[1];
        return;
    }
    // A downward run starts at the pattern's last position. The size comes from pos.cktag, so
    // buildTable must have had its chance to shorten the code first; an unknown code falls back to
    // position 1.
    int k = threeTwoOne ? 3 : patternSize(pos.cktag);
    if (k < 1 || k > 12)
        k = 1;
    pos.begg = t.beg[k];
    pos.enn = t.en[k];
}

// The current position is recognised only by its end note, not by an index. Where two positions
// end on the same note, the first one compared counts, and an end found nowhere leaves the window
// unmoved.
void advance(const PositionTable &t, bool cycleback, bool oneTwo, Position &pos)
{
    const int code = pos.cktag;
    const int P = patternSize(code);
    auto go = [&](int j) {
        pos.begg = t.beg[j];
        pos.enn = t.en[j];
    };
    auto restart = [&] {
        pos.begg = 1;
        pos.enn = t.en[1];
    };
    if (isForward(code)) {
        // Comparison order en[1], en[2], en[3], en[P], en[4] .. en[P-1].
        int order[12];
        int m = 0;
        for (int k = 1; k <= 3; ++k)
            order[m++] = k;
        if (P > 3) {
            order[m++] = P;
            for (int k = 4; k <= P - 1; ++k)
                order[m++] = k;
        }
        for (int i = 0; i < m; ++i) {
            const int k = order[i];
            if (pos.enn != t.en[k])
                continue;
            if (k < P)
                go(k + 1);
            else if (!cycleback)
                restart();
            else {
                // Turning goes straight to the neighbour, so the end position is not played twice:
                // 123 runs 1, 2, 3, 2, 1, 2.
                go(P - 1);
                pos.cktag = reverseCode(code);
            }
            return;
        }
        return;
    }
    if (isReverse(code)) {
        for (int k = 1; k <= P; ++k) {
            if (pos.enn != t.en[k])
                continue;
            if (k > 2)
                go(k - 1);
            else if (k == 2)
                restart();
            else if (!cycleback)
                go(P);
            else {
                go(2);
                pos.cktag = reverseCode(code);
            }
            return;
        }
        return;
    }
    if (oneTwo) {
        if (pos.enn == t.en[1])
            go(2);
        else
            go(1);
    }
}

}  // namespace arpcore

namespace arpcore {

// Fills out[0..n-1] with zero-based note indices and leaves the rest untouched. For five notes,
// mode 2 gives 0 1 4 3 2, mode 3 gives 0 4 1 3 2, mode 4 gives 0 2 1 3 4 and mode 5 gives 1 0 3 2
// 4.
void arrangement(int n, int mode, int v, int out[12])
{
    n = n < 0 ? 0 : n > 12 ? 12 : n;
    int a[12];
    const int h = n / 2;
    int m = 0;
    switch (mode) {
    case 2:
        for (int j = 0; j < h; ++j)
            a[m++] = j;
        for (int j = n - 1; j >= h; --j)
            a[m++] = j;
        break;
    case 3:
        for (int lo = 0, hi = n - 1; m < n;) {
            a[m++] = lo++;
            if (m < n)
                a[m++] = hi--;
        }
        break;
    case 4:
        for (int j = 0; j < h; ++j) {
            a[m++] = j;
            a[m++] = h + j;
        }
        if (n % 2)
            a[m++] = n - 1;
        break;
    case 5:
        for (int j = 0; j + 1 < n; j += 2) {
            a[m++] = j + 1;
            a[m++] = j;
        }
        if (n % 2)
            a[m++] = n - 1;
        break;
    default:
        for (int j = 0; j < n; ++j)
            a[m++] = j;
        break;
    }
    // Rotation applies only for v from 1 to n - 1; 0 1 2 3 with v = 1 becomes 1 2 3 0.
    for (int k = 0; k < n; ++k)
        out[k] = (v > 0 && v < n) ? a[(k + v) % n] : a[k];
}

// The same orders as arrangement for a full twelve, but counted from 1. A change to a mode there
// has to be made here too.
int sortnoneEntry(int mode, int i)
{
    switch (mode) {
    case 2: return i <= 6 ? i : 19 - i;
    case 3: return i % 2 ? (i + 1) / 2 : 13 - i / 2;
    case 4: return i % 2 ? (i + 1) / 2 : 6 + i / 2;
    case 5: return i % 2 ? i + 1 : i - 1;
    default: return i;
    }
}

bool isRateCode(int code)
{
    switch (code) {
    case 2000: case 2001: case 2010: case 2011: case 2100: case 2101: case 2110: case 2111:
        return true;
    default:
        return false;
    }
}

// Most codes hit on one count in a fixed cycle, but 2101 holds for three counts of six and 2111
// for two of four. Code 2000 does not hit.
bool hits(int code, int64_t c)
{
    switch (code) {
    case 2001: return c % 5 == 0;
    case 2010: return c % 3 == 0;
    case 2011: return c % 7 == 0;
    case 2100: return c % 2 == 0;
    case 2101: return c % 6 <= 2;
    case 2110: return c % 4 == 0;
    case 2111: return c % 4 <= 1;
    default: return false;
    }
}

// Gives 1 on a hit, -1 where the effect is to be released and 0 where nothing changes. With 2010,
// counts 3, 4 and 5 give 1, -1 and 0; codes 2100, 2101 and 2111 give -1 on every count that is not
// a hit.
int onoff(int code, int64_t c)
{
    if (hits(code, c))
        return 1;
    bool off = false;
    switch (code) {
    case 2001: off = c % 5 == 1; break;
    case 2010: off = c % 3 == 1; break;
    case 2011: off = c % 7 == 1; break;
    case 2100: off = c % 2 != 0; break;
    case 2101: off = c % 6 > 2; break;
    case 2110: off = c % 4 == 1; break;
    case 2111: off = c % 4 > 1; break;
    default: break;
    }
    return off ? -1 : 0;
}

int toggleDigit(int code, int digit, bool on)
{
    if (!isRateCode(code))
        return code;
    // The digit argument is a place value (1, 10 or 100). Testing the place first keeps a repeated
    // switch-on from carrying into the next one: 2010 with 100 on becomes 2110, and stays so.
    const bool set = (code / digit) % 10 == 1;
    if (on && !set)
        return code + digit;
    if (!on && set)
        return code - digit;
    return code;
}

int32_t raiseCounter(int32_t c, bool unsigned16)
{
    // The 16-bit reading comes before the limit test, so the two kinds part above 32767: 40000
    // unsigned goes back to 1, while signed it reads as -25536 and moves on to -25535.
    const int32_t v = (unsigned16 ? int32_t(uint16_t(c)) : int32_t(int16_t(c))) + 1;
    return v > 20000 ? 1 : v;
}

int32_t shiftCounter(int32_t c, int32_t by, bool unsigned16)
{
    return unsigned16 ? int32_t(uint16_t(c + by)) : int32_t(int16_t(c + by));
}

int32_t tempoValue(bool hit, int32_t tempotmp, int32_t tempadd, int32_t chby)
{
    const int32_t v = hit ? tempotmp - tempadd : tempotmp + chby;
    // A result of exactly zero is replaced by the unchanged tempo, as when 8 is lowered by 8.
    return v == 0 ? tempotmp : v;
}

// For v above P, lastsel builds on its previous value, so the result depends on the calls before,
// and repeating a multiple of P + 1 moves it again. With P = 4, v = 4 gives lastsel 1 and ngp 1, v
// = 5 moves lastsel to 2, and v = 7 keeps it with ngp 2.
void rhythmInterrupt(int v, int P, int16_t &lastsel, int16_t &ngp)
{
    auto code = [](int a) { return int16_t(a % 3 == 0 ? 3 : a % 3); };
    if (v <= 0) {
        lastsel = 0;
        return;
    }
    if (v <= P) {
        lastsel = 1;
        ngp = code(v);
        return;
    }
    const int a = v % (P + 1);
    if (a != 0) {
        ngp = code(a);
        return;
    }
    lastsel = int16_t(lastsel + 1 > P ? 1 : lastsel + 1);
    ngp = 1;
}

void overlayWidths(int v, int z, int max, int32_t &swlo, int32_t &swhi)
{
    swlo = v;
    swhi = v + z;
    // Both widths drop together so that their distance z is kept: v = 5, z = 1 and max = 5 give 4
    // and 5.
    if (swhi > max) {
        swhi -= 1;
        swlo = swhi <= 0 ? swhi : v - 1;
    }
}

int expandWalk(ExpandState &s, int pitch, const void *set, NoteTest member, bool numsset, int lo,
               int hi)
{
    const int midnumtp = pitch;
    // The direction comes from a logistic map: a rising value walks one way, a falling one the
    // other. From 0.59 with exc 2.7 the next value is about 0.653, then about 0.612, so the
    // direction alternates. Once the value settles, the pitch is returned unchanged.
    s.xxo = s.xxt;
    s.xxt = s.exc * s.xxo * (1 - s.xxo);
    if (s.xxt == s.xxo)
        return pitch;
    const bool up = s.xxo < s.xxt;
    const int lower = numsset ? lo : 35;  // "at most" this bound stops the walk
    auto in = [&](int p) { return p >= 0 && p <= 127 && member(set, p); };
    auto out = [&](int p) { return p > hi || p <= lower || p < 0 || p > 127; };
    int p = pitch;
    auto walk = [&] {
        // Each step moves one semitone, so 0..127 ends every walk within 130 steps.
        for (int guard = 0; guard < 260; ++guard) {
            p += up ? s.onegg : -s.onegg;
            if (in(p) || out(p))
                return;
        }
    };
    walk();
    if (out(p)) {
        // Reaching the same outside pitch as the last time flips onegg, which reverses the walk
        // for later calls too. Otherwise the second walk goes on outward, and the bounds or the
        // starting pitch decide the result.
        if (p == s.lasteq)
            s.onegg = int16_t(-s.onegg);
        s.lasteq = int16_t(p);
        walk();
        if (numsset) {
            if (p > hi)
                p = hi;
            if (p < lo)
                p = lo;
        } else if (out(p) && !in(p)) {
            p = midnumtp;
        }
    }
    if (numsset && (p < 0 || p > 127))
        p = p < 0 ? 0 : 127;
    return p;
}

// Moves on before reading, so a call with octnum 1 uses entry 2. A -1 ends the cycle early:
// entries 0, 12, -1 alternate between 0 and 12. Going past entry 5 also returns to the first.
void octaveCycle(const Array1<int8_t, 6> &octs, int32_t &octnum, int32_t &oct, int32_t &octq)
{
    octnum = octnum + 1;
    const int v = octnum >= 1 && octnum <= 5 ? octs[octnum] : -1;
    if (v == -1) {
        octnum = 1;
        oct = octs[1];
        octq = octaveOf(octs[1]);
        return;
    }
    oct = v;
    octq = octaveOf(v);
}

}  // namespace arpcore
