// The triggers' shared routines: r cycle, slot step, walk, exact mode, skip on turn, gates and
// repeat counts, as pure tables.
#include "keyboard/KbTrig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kbtrig;

namespace {
pattern pat(std::initializer_list<std::pair<int, int>> slots)
{
    pattern p;
    p.fill(EMPTY);
    for (auto [i, n] : slots)
        p[i] = static_cast<uint8_t>(n);
    return p;
}
noteset notes(std::initializer_list<int> l)
{
    noteset s;
    for (int n : l)
        s.add(n);
    return s;
}

// One trigger's walk fields, fired n times.
struct Walker {
    uint8_t slot;
    int16_t num = 0, lastnum = 0, step = 1;
    double x = 0.59, xo = 0, r = 2.7;
    int rint = 1;
    noteset allowed{};
    int bound = 87;
    bool sw = false, go = false, pending = false, up = false;
    uint8_t fire()
    {
        return walk(walkstate{slot, num, lastnum, step, x, xo, r, rint, allowed, bound,
                              skipstate{sw, go, pending, up}});
    }
};
}  // namespace

TEST(TrigRCycle, RightClicksRunThroughTheTableAndBack)
{
    std::vector<std::string> seen;
    int i = 1;
    for (int k = 0; k < 12; ++k) {
        i = rnext(i);
        seen.push_back(rcaption(i));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2.8", "2.9", "3.0", "3.2", "3.3", "3.4", "3.5",
                                              "3.6", "3.7", "3.8", "4.0", "2.7"}));
    EXPECT_EQ(rnext(0), 0);  // off stays off
    EXPECT_DOUBLE_EQ(rof(12), 4.0);
    EXPECT_DOUBLE_EQ(rof(5), 3.2);
    EXPECT_DOUBLE_EQ(rof(0), 0.0);
    // The r label steps down: 0 -> 12, 1 -> 0, k -> k - 1.
    EXPECT_EQ(rprev(0), 12);
    EXPECT_EQ(rprev(1), 0);
    EXPECT_EQ(rprev(7), 6);
}

TEST(TrigSlotStep, MovesToTheNextFilledSlotAndEndsOnAnEmptyPattern)
{
    struct Case { pattern p; int from, to; bool moved; };
    const Case cases[] = {
        {pat({{3, 60}, {7, 64}}), 3, 7, true},
        {pat({{3, 60}, {7, 64}}), 7, 3, true},   // 1 after 12
        {pat({{3, 60}, {7, 64}}), 12, 3, true},
        {pat({{5, 31}}), 5, 5, true},            // the only filled slot comes round again
        {pat({{5, 30}}), 4, 4, false},           // 30 is empty: one cycle, index kept
        {pat({}), 9, 9, false},
    };
    for (const Case &c : cases) {
        int16_t i = static_cast<int16_t>(c.from);
        EXPECT_EQ(slotstep(c.p, i), c.moved) << c.from;
        EXPECT_EQ(i, c.to) << c.from;
    }
}

TEST(TrigWalk, OscillatesOverTheAllowedNotesAtTwoPointSeven)
{
    Walker w{60};
    w.allowed = notes({58, 62, 64});
    std::vector<int> got;
    for (int k = 0; k < 4; ++k)
        got.push_back(w.fire());
    // x rises from 0.59 to 0.653, then falls, rises...: up to 62, down to 58, up to 62...
    EXPECT_EQ(got, (std::vector<int>{62, 58, 62, 58}));
    EXPECT_EQ(w.num, 58);
    EXPECT_NEAR(w.x, 0.6211, 1e-3);
}

TEST(TrigWalk, AStepOfMinusOneWalksAgainstTheMap)
{
    Walker w{60};
    w.step = -1;
    w.allowed = notes({58, 62});
    EXPECT_EQ(w.fire(), 58);  // the map rises, the note falls
}

TEST(TrigWalk, OutOfRangeKeepsTheSlotAndFlipsOnARepeatedEnd)
{
    struct Case { const char *name; uint8_t slot; double x, r; int bound; std::vector<int> steps; };
    const Case cases[] = {
        // x stays at the fixed point 0.75 of r 4.0: no step; the slot's own note is out of
        // range and repeats from the second fire on, so the step flips every fire after.
        {"above the bound, map still", 90, 0.75, 4.0, 87, {1, -1, 1, -1}},
        // x rises twice (0.36, 0.92): 91 twice, the flip comes on the second.
        {"above the bound, map rising", 90, 0.1, 4.0, 87, {1, -1}},
        // Lp's bound is 100: a step up from 100 leaves it.
        {"Lp bound", 100, 0.1, 4.0, 100, {1, -1}},
    };
    for (const Case &c : cases) {
        Walker w{c.slot};
        w.x = c.x;
        w.r = c.r;
        w.bound = c.bound;
        std::vector<int> steps;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            EXPECT_EQ(w.fire(), c.slot) << c.name;
            steps.push_back(w.step);
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(w.num, c.slot) << c.name;
    }
}

TEST(TrigWalk, AStepDownFromThirtyOneEndsOutOfRange)
{
    Walker w{31};
    w.x = 0.7;  // r 2.7 from 0.7: x falls
    EXPECT_EQ(w.fire(), 31);
    EXPECT_EQ(w.lastnum, 30);
    // An empty allowed set runs the walk to the bound: the slot keeps its note.
    Walker v{60};
    EXPECT_EQ(v.fire(), 60);
    EXPECT_EQ(v.lastnum, 88);
}

TEST(TrigSkipOnTurn, HalvesOfTheRule)
{
    struct Case { int rint; bool sw, go, rising, lastup, pending, wantpending, wantup; };
    const Case cases[] = {
        {1, true, false, true, false, false, true, true},    // odd, turn up: pending
        {1, true, false, true, true, false, false, true},    // odd, still up: unchanged
        {2, true, false, true, false, true, false, true},    // even, up: cleared
        {2, false, true, false, true, false, true, false},   // even, turn down: pending
        {5, true, false, false, true, true, false, false},   // odd, down: cleared
        {3, true, true, true, false, false, false, false},   // r index 3: rule off
        {1, false, false, true, false, false, false, false}, // not enabled
    };
    for (const Case &c : cases) {
        bool sw = c.sw, go = c.go, pending = c.pending, up = c.lastup;
        skipturn(skipstate{sw, go, pending, up}, c.rint, c.rising);
        EXPECT_EQ(pending, c.wantpending) << c.rint << c.rising;
        EXPECT_EQ(up, c.wantup) << c.rint << c.rising;
    }
    bool pending = true;
    EXPECT_TRUE(skipnow(pending));
    EXPECT_FALSE(pending);
    EXPECT_FALSE(skipnow(pending));
}

TEST(TrigSkipOnTurn, AWalkTurningUpAtAnOddIndexSkipsTheNextNote)
{
    Walker w{60};
    w.sw = true;
    w.allowed = notes({58, 62});
    w.fire();  // up: the last direction was down, so a skip is pending
    EXPECT_TRUE(w.pending);
    EXPECT_TRUE(skipnow(w.pending));
    w.fire();  // down at an odd index clears it
    EXPECT_FALSE(w.pending);
}

TEST(TrigExact, TakesTheFiringNoteUnlessKeptOutOrOutOfRange)
{
    struct Case { uint8_t slot; int firing, moct; noteset kept; int want; };
    const Case cases[] = {
        {60, 64, 12, {}, 76},
        {60, 64, -12, {}, 52},
        {60, 64, 0, notes({60}), 60},
        {60, 120, 12, {}, 60},  // 132 is no note: the slot keeps its own
    };
    for (const Case &c : cases) {
        uint8_t slot = c.slot;
        double x = 0.59, xo = 0;
        EXPECT_EQ(exactstep(slot, c.firing, c.moct, c.kept, 2.7, x, xo), c.want);
        EXPECT_DOUBLE_EQ(xo, 0.59);  // the map advanced
    }
}

TEST(TrigGates, SyncopEqualsAndInvert)
{
    auto opens = [](int divisor, int phase, int offset, int slowt, phaseset stored, bool eq,
                    int remain) {
        std::vector<int> out;
        for (int c = 0; c <= 12; ++c)
            if (syncop(c, offset, divisor, slowt, eqterm(eq, c, remain), phase, stored))
                out.push_back(c);
        return out;
    };
    EXPECT_EQ(opens(3, 1, 0, 0, {}, false, 0), (std::vector<int>{1, 4, 7, 10}));
    phaseset zero;
    zero.add(0);
    EXPECT_EQ(opens(3, 1, 0, 0, zero, false, 0),
              (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10, 12}));
    EXPECT_EQ(opens(3, 1, 1, 0, {}, false, 0), (std::vector<int>{0, 3, 6, 9, 12}));
    // Offset: m = (c mod (3 + 1)) opens at phase + offset = 2.
    EXPECT_EQ(opens(3, 1, 0, 1, {}, false, 0), (std::vector<int>{2, 6, 10}));
    EXPECT_EQ(opens(0, 0, 0, 0, {}, false, 0).size(), 13u);  // a divisor below 1 counts as 1
    // "=": the term is 1 where c mod 3 or c mod 4 is the remainder.
    std::vector<int> terms;
    for (int c = 0; c <= 9; ++c)
        terms.push_back(eqterm(true, c, 1));
    EXPECT_EQ(terms, (std::vector<int>{0, 1, 0, 0, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(eqterm(false, 4, 0), 0);
    phaseset big;
    big.add(21);
    EXPECT_TRUE(big.empty());  // no phase above 20 is stored

    EXPECT_FALSE(gated(false, true, true));  // not evaluated: shut, not inverted
    EXPECT_FALSE(gated(true, true, true));
    EXPECT_TRUE(gated(true, false, true));
    EXPECT_TRUE(gated(true, true, false));
}

TEST(TrigGates, StPassesOnlyOnRisingValues)
{
    double lnx = 0.59, lnxo = 0;
    std::vector<bool> got;
    for (int k = 0; k < 4; ++k)
        got.push_back(stgate(2.7, lnx, lnxo));
    EXPECT_EQ(got, (std::vector<bool>{true, false, true, false}));
}

TEST(TrigRepeat, CountsNewAndRepeatedNotes)
{
    auto run = [](int16_t reps, int16_t restart, int fires) {
        std::string s;
        int16_t cnt = 0;
        for (int k = 0; k < fires; ++k) {
            if (repeatfire(true, cnt, reps, restart)) {
                s += 'r';
            } else {
                s += 'n';
                repeatnew(true, cnt);
            }
        }
        return s;
    };
    EXPECT_EQ(run(1, -1, 8), "nrnnrnnr");
    EXPECT_EQ(run(1, -2, 9), "nrnnnrnnn");  // a lower restart puts more new notes between
    EXPECT_EQ(run(2, -1, 8), "nrrnnrrn");
    int16_t cnt = 5;
    EXPECT_FALSE(repeatfire(false, cnt, 1, -1));  // repeat off: always new
    EXPECT_EQ(cnt, 5);
}

// Every r of the cycle, 60 fires each over notes spread to both ends of Trig's range (35 and 85
// lie one walk step inside 30 and the bound 87): each fire's note is the next allowed note in
// the direction the map moved times the step; at an end the slot keeps its note, and the step
// flips when the walk runs out at the same end twice in a row.
TEST(TrigWalk, EveryRFollowsTheMapAndFlipsAtTheEnds)
{
    const noteset allowed = notes({35, 45, 55, 65, 75, 85});
    int flipsLow = 0, flipsHigh = 0;
    for (int i = 1; i <= 12; ++i) {
        const double r = rof(i);
        Walker w{65};
        w.r = r;
        w.rint = i;
        w.allowed = allowed;
        // The rule as the musician reads it, fired beside the walk.
        double x = 0.59;
        int slot = 65, step = 1, lastend = 0;
        for (int k = 0; k < 60; ++k) {
            const double xo = x;
            x = (1 - xo) * (r * xo);
            int num = slot;
            if (x != xo) {
                const int dir = xo < x ? step : -step;
                do
                    num += dir;
                while (!allowed.has(num) && num <= 87 && num > 30);
            }
            if (num > 87 || num <= 30) {
                if (num == lastend) {
                    step = -step;
                    (num > 87 ? flipsHigh : flipsLow)++;
                }
                lastend = num;
            } else {
                slot = num;
            }
            ASSERT_EQ(w.fire(), slot) << "r " << r << ", fire " << k;
            ASSERT_EQ(w.step, step) << "r " << r << ", fire " << k;
            ASSERT_TRUE(allowed.has(slot));
        }
    }
    // The table reaches both ends and flips there.
    EXPECT_GT(flipsLow, 0);
    EXPECT_GT(flipsHigh, 0);
}
