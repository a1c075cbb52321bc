// The arpeggiator's pure rules: note order, the cycling effects' hit and on/off rules and their
// counters, the rhythm-interrupt spin, the Overlay widths, the Expand walk and the octave cycle.
#include "arps/ArpCore.h"

#include <gtest/gtest.h>

#include <string>

using namespace arpcore;

namespace {
// The order of n notes a, b, c ... as letters.
std::string order(int n, int mode, int v)
{
    // Twelve places hold the largest chord the tests ask for. arrangement fills in zero-based note
    // indexes, so index 0 prints as a.
    int out[12];
    arrangement(n, mode, v, out);
    std::string s;
    for (int k = 0; k < n; ++k)
        s += char('a' + out[k]);
    return s;
}
}  // namespace

// Mode 1 keeps the order. Mode 2 takes the lower half upwards, then the rest downwards: five notes
// give ab, then edc. Mode 3 alternates between the lowest and highest notes left. Mode 4
// interleaves the two halves, and mode 5 swaps neighbours; in both, an odd last note stays last,
// as e does in acbde and badce.
TEST(ArpOrder, FiveModesForOneToTwelveNotes)
{
    struct Row {
        int n;
        const char *m1, *m2, *m3, *m4, *m5;
    };
    const Row rows[] = {
        {1, "a", "a", "a", "a", "a"},
        {2, "ab", "ab", "ab", "ab", "ba"},
        {3, "abc", "acb", "acb", "abc", "bac"},
        {4, "abcd", "abdc", "adbc", "acbd", "badc"},
        {5, "abcde", "abedc", "aebdc", "acbde", "badce"},
        {6, "abcdef", "abcfed", "afbecd", "adbecf", "badcfe"},
        {7, "abcdefg", "abcgfed", "agbfced", "adbecfg", "badcfeg"},
        {8, "abcdefgh", "abcdhgfe", "ahbgcfde", "aebfcgdh", "badcfehg"},
        {9, "abcdefghi", "abcdihgfe", "aibhcgdfe", "aebfcgdhi", "badcfehgi"},
        {10, "abcdefghij", "abcdejihgf", "ajbichdgef", "afbgchdiej", "badcfehgji"},
        {11, "abcdefghijk", "abcdekjihgf", "akbjcidhegf", "afbgchdiejk", "badcfehgjik"},
        {12, "abcdefghijkl", "abcdeflkjihg", "albkcjdiehfg", "agbhcidjekfl", "badcfehgjilk"},
    };
    for (const Row &r : rows) {
        // The null entry fills index 0 so that the mode number, which starts at 1, indexes the row
        // directly.
        const char *want[6] = {nullptr, r.m1, r.m2, r.m3, r.m4, r.m5};
        for (int m = 1; m <= 5; ++m)
            EXPECT_EQ(order(r.n, m, 0), want[m]) << "n " << r.n << " mode " << m;
    }
}

// The rotation acts on the arranged order, not on the pitches: five notes in mode 3 give aebdc,
// and moving two places from front to back gives bdcae.
TEST(ArpOrder, RotationPutsTheNoteAtPlaceVFirst)
{
    EXPECT_EQ(order(5, 3, 2), "bdcae");
    EXPECT_EQ(order(4, 1, 1), "bcda");
    EXPECT_EQ(order(6, 2, 5), "dabcfe");
    EXPECT_EQ(order(12, 5, 11), "kbadcfehgjil");
    // 0 and v >= n rotate nothing.
    EXPECT_EQ(order(3, 1, 3), "abc");
    // A large v is not reduced modulo n: 7 mod 3 would be 1 and give bca.
    EXPECT_EQ(order(3, 4, 7), "abc");
}

// Labels and entries both count from 1. The rows are the twelve-note orders of the first test with
// a written as 1, so a change to one table needs the same change in the other.
TEST(ArpOrder, LabelPictureOfEachMode)
{
    const int want[6][12] = {
        {},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {1, 2, 3, 4, 5, 6, 12, 11, 10, 9, 8, 7},
        {1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7},
        {1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 6, 12},
        {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11},
    };
    for (int m = 1; m <= 5; ++m)
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(sortnoneEntry(m, i), want[m][i - 1]) << "mode " << m << " label " << i;
}

TEST(ArpEffects, HitRuleOfEveryCodeOverNegativeAndPositiveCounters)
{
    // Hits for c = -7 .. 14; the remainder keeps the sign of c.
    struct Row {
        int code;
        const char *hits;  // '1' = hit, for c = -7 .. 14
    };
    // 2001, 2010, 2011, 2100 and 2110 hit where c is a multiple of 5, 3, 7, 2 and 4. 2101 hits
    // when c % 6 is below 3, and 2111 when c % 4 is below 2. A negative c leaves a remainder of
    // zero or less, so those two hit on all the negative counters here.
    const Row rows[] = {
        {2000, "0000000000000000000000"},
        {2001, "0010000100001000010000"},
        {2010, "0100100100100100100100"},
        {2011, "1000000100000010000001"},
        {2100, "0101010101010101010101"},
        {2101, "1111111111000111000111"},
        {2110, "0001000100010001000100"},
        {2111, "1111111110011001100110"},
    };
    for (const Row &r : rows)
        for (int c = -7; c <= 14; ++c)
            EXPECT_EQ(hits(r.code, c), r.hits[c + 7] == '1') << r.code << " at " << c;
}

TEST(ArpEffects, OnOffRuleSwitchesOffOnlyOnItsCycles)
{
    // +1 on, -1 off, 0 unchanged, for c = 0 .. 11.
    struct Row {
        int code;
        int want[12];
    };
    // The codes that hit on one cycle switch off on the next and then leave the state alone: 2010
    // gives on, off, unchanged. 2101 and 2111 have no unchanged cycles, because their off stretch
    // is as long as their on stretch.
    const Row rows[] = {
        {2001, {1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1}},
        {2010, {1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0}},
        {2011, {1, -1, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0}},
        {2100, {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1}},
        {2101, {1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1}},
        {2110, {1, -1, 0, 0, 1, -1, 0, 0, 1, -1, 0, 0}},
        {2111, {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1}},
    };
    for (const Row &r : rows)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(onoff(r.code, c), r.want[c]) << r.code << " at " << c;
    // 2000 has no cycle at all, so even counter 0, which switches the other codes on, changes
    // nothing.
    EXPECT_EQ(onoff(2000, 0), 0);
}

TEST(ArpEffects, CountersWrapAbove20000AndKeepTheirWidth)
{
    EXPECT_EQ(raiseCounter(19999, false), 20000);
    EXPECT_EQ(raiseCounter(20000, false), 1);
    EXPECT_EQ(raiseCounter(20000, true), 1);
    // A signed counter moved below 0 counts up from there.
    EXPECT_EQ(raiseCounter(-4, false), -3);
    // An unsigned one holds 65532 and becomes 1 at its next raise.
    EXPECT_EQ(shiftCounter(2, -6, true), 65532);
    // 2 - 6 is -4, which 16 unsigned bits hold as 65536 - 4 = 65532. That is above 20000, so the
    // next raise resets it, while the signed counter goes on to -3.
    EXPECT_EQ(raiseCounter(65532, true), 1);
    EXPECT_EQ(shiftCounter(2, -6, false), -4);
    // With 2001 the hit at 20000 is followed by a switch-off at 1.
    EXPECT_TRUE(hits(2001, 20000));
    // The reset goes to 1 and not 0. As 20000 is a multiple of 5, the remainder runs on from 0 to
    // 1 and the off cycle is not lost.
    EXPECT_EQ(onoff(2001, raiseCounter(20000, false)), -1);
}

// Box 1 sets the hundreds digit, box 2 the tens and box 3 the units. The code is carried from call
// to call, so the order of these steps matters.
TEST(ArpEffects, DigitBoxesMakeTheEightCodes)
{
    int code = 2000;
    code = toggleDigit(code, digitOfBox(2), true);
    EXPECT_EQ(code, 2010);
    code = toggleDigit(code, digitOfBox(3), true);
    EXPECT_EQ(code, 2011);
    code = toggleDigit(code, digitOfBox(1), true);
    EXPECT_EQ(code, 2111);
    code = toggleDigit(code, digitOfBox(1), true);
    EXPECT_EQ(code, 2111) << "a digit already set stays";
    code = toggleDigit(code, digitOfBox(2), false);
    EXPECT_EQ(code, 2101);
    EXPECT_EQ(toggleDigit(2101, 1, false), 2100);
    EXPECT_EQ(toggleDigit(1234, 1, true), 1234) << "not one of the eight codes";
}

// On a hit the third argument is taken off: 8 - 1 = 7. Without a hit, a last argument of 0 leaves
// 8 and 1 gives 9. Only a result of exactly 0 is replaced; 8 - 11 stays -3.
TEST(ArpEffects, TempoOnHitAndNonHit)
{
    EXPECT_EQ(tempoValue(true, 8, 1, 0), 7);
    EXPECT_EQ(tempoValue(false, 8, 1, 0), 8);
    EXPECT_EQ(tempoValue(false, 8, 1, 1), 9);
    EXPECT_EQ(tempoValue(true, 8, 8, 0), 8) << "0 gives tempotmp";
    EXPECT_EQ(tempoValue(true, 8, 11, 0), -3);
}

TEST(ArpEffects, RhythmInterruptSpinSteppedUpAndBack)
{
    // Both values are passed by reference and carry over between calls, so the result depends on
    // the path as well as on v: 8 gives 3 and 1 on the way up, but 1 and 1 when reached from 9.
    int16_t lastsel = 0, ngp = 1;
    struct Step {
        int v, lastsel, ngp;
    };
    const Step up[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 1}, {5, 2, 1},
                       {6, 2, 2}, {7, 2, 3}, {8, 3, 1}, {9, 3, 1}, {8, 1, 1}};
    for (const Step &s : up) {
        rhythmInterrupt(s.v, 3, lastsel, ngp);
        EXPECT_EQ(lastsel, s.lastsel) << s.v;
        EXPECT_EQ(ngp, s.ngp) << s.v;
    }
    rhythmInterrupt(0, 3, lastsel, ngp);
    EXPECT_EQ(lastsel, 0);
}

TEST(ArpEffects, OverlayWidths)
{
    struct Row {
        int v, z, max, lo, hi;
    };
    // The range starts at v and is z wide. If it would pass max it moves down and keeps its width:
    // v 3 with z 2 would end at 5, so it becomes 2 to 4. With max 0 there is no room and both ends
    // are 0.
    const Row rows[] = {{0, 1, 4, 0, 1}, {0, 2, 4, 0, 2}, {4, 1, 4, 3, 4}, {3, 2, 4, 2, 4},
                        {0, 1, 0, 0, 0}, {2, 1, 4, 2, 3}};
    for (const Row &r : rows) {
        // -9 is not an expected value, so an output left unwritten fails the test.
        int32_t lo = -9, hi = -9;
        overlayWidths(r.v, r.z, r.max, lo, hi);
        EXPECT_EQ(lo, r.lo) << r.v << "/" << r.z;
        EXPECT_EQ(hi, r.hi) << r.v << "/" << r.z;
    }
}

namespace {
// Indexed by MIDI note; no note is allowed until a test sets it.
struct Allowed {
    bool n[128] = {};
};
// The walk passes its note set as an untyped pointer, so the object given to expandWalk along with
// this function must be an Allowed. The note is used as an index unchecked and must lie in 0..127.
bool allowed(const void *s, int note) { return static_cast<const Allowed *>(s)->n[note]; }
}  // namespace

TEST(ArpExpand, DirectionsFollowTheMapOrbit)
{
    Allowed all;
    for (bool &b : all.n)
        b = true;
    struct Rate {
        double r;
        const char *dirs;  // + up, - down, for eight walks from 0.59
    };
    // The signs agree with x becoming r * x * (1 - x). With r 4.0, 0.59 goes to 0.968, 0.125,
    // 0.439 and 0.985: up, down, up, up.
    const Rate rates[] = {{2.7, "+-+-+-+-"}, {3.0, "+-+-+-+-"}, {3.2, "+-+-+-+-"},
                          {3.5, "+-+-+-+-"}, {4.0, "+-++"}};
    for (const Rate &rt : rates) {
        // A new state for each rate restarts the orbit; within a rate it must persist, since each
        // walk compares with the value before it.
        ExpandState s;
        s.exc = rt.r;
        int p = 60;
        for (int i = 0; rt.dirs[i]; ++i) {
            const int q = expandWalk(s, p, &all, allowed, false, 36, 87);
            EXPECT_EQ(q - p, rt.dirs[i] == '+' ? 1 : -1) << "r " << rt.r << " walk " << i + 1;
            p = q;
        }
    }
}

TEST(ArpExpand, UnchangedMapLeavesTheNote)
{
    Allowed all;
    for (bool &b : all.n)
        b = true;
    ExpandState s;
    // 0 is a fixed point of the map, so the value neither rises nor falls and there is no
    // direction to walk in.
    s.xxt = 0;
    EXPECT_EQ(expandWalk(s, 60, &all, allowed, false, 36, 87), 60);
}

TEST(ArpExpand, BoundsRestoreReverseAndClamp)
{
    Allowed low;
    // The only allowed note lies below the start, so an upward walk from 80 cannot find it.
    low.n[40] = true;
    ExpandState s;
    s.xxt = 0.1;
    s.exc = 2.0;  // rising for several walks
    // Up past 87 twice at different pitches: no allowed note, the note keeps its pitch.
    EXPECT_EQ(expandWalk(s, 80, &low, allowed, false, 36, 87), 80);
    // 88 is the first pitch past the bound of 87. It is remembered so that the next walk ending
    // there can be recognised.
    EXPECT_EQ(s.lasteq, 88);
    EXPECT_EQ(s.onegg, 1);
    // The second time at 88 the step turns round and the walk finds 40.
    EXPECT_EQ(expandWalk(s, 80, &low, allowed, false, 36, 87), 40);
    EXPECT_EQ(s.onegg, -1);

    // With the keyboard's note set the walk ends on the bound it passed.
    Allowed none;
    ExpandState k;
    k.xxt = 0.1;
    k.exc = 2.0;
    EXPECT_EQ(expandWalk(k, 60, &none, allowed, true, 40, 70), 70);
    // A walk never leaves 0..127, even from a pitch above it.
    ExpandState w;
    EXPECT_EQ(expandWalk(w, 140, &none, allowed, false, 36, 87), 140) << "restored, not walked";
    ExpandState v;
    // The upper bound of 200 is beyond the MIDI range, so the walk stops at 127 instead.
    EXPECT_EQ(expandWalk(v, 126, &none, allowed, true, 40, 200), 127);
}

TEST(ArpOctave, CyclesOverTheListAfterALoad)
{
    struct Row {
        int8_t e1, e2, e3, e4;
        int want[9];  // oct of the first nine cycles after a load
    };
    const Row rows[] = {
        {0, -12, -1, -1, {-12, 0, -12, 0, -12, 0, -12, 0, -12}},
        {12, -12, 0, 12, {-12, 0, 12, 12, -12, 0, 12, 12, -12}},
        {12, -1, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12}},
        {-12, 12, 0, -1, {12, 0, -12, 12, 0, -12, 12, 0, -12}},
    };
    for (const Row &r : rows) {
        // The list is used from index 1. -1 ends it, and the one at index 5 closes a list that
        // fills all four entries.
        Array1<int8_t, 6> octs{};
        octs[1] = r.e1;
        octs[2] = r.e2;
        octs[3] = r.e3;
        octs[4] = r.e4;
        octs[5] = -1;
        // A load leaves the first entry current, so the first cycle already moves to the second:
        // -12, 12, 0, -1 gives 12, 0, then -12 again.
        int32_t octnum = 1, oct = octs[1], octq = 0;
        for (int c = 0; c < 9; ++c) {
            octaveCycle(octs, octnum, oct, octq);
            EXPECT_EQ(oct, r.want[c]) << int(r.e1) << " cycle " << c + 1;
            EXPECT_EQ(octq, octaveOf(oct));
        }
    }
}
