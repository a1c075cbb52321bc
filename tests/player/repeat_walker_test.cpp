// The Repeat Count walker on its own fields: the four orders, the clock resets at wraps and
// turns, the fallback after too many moves, run mode, the phase spin; and the pattern maths of
// the set-up (divisor choice, note-time sets, count stepping, the octave fill).
#include "player/RepeatCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Fields {
    std::bitset<256> kps;
    RcRow counts{};
    int16_t order = 2, dir = 1;
    uint16_t manual = 1;
    int16_t placed = 0;
    int32_t last = 0;
    int16_t runlen = 0;
    int32_t pos = 1, played = 1;
    bool incr = true;
    int32_t clock = 0;
    uint8_t modulus = 8;
    int16_t phase = 0, phasetmp = 0, err = 0;
    RcWalker walker()
    {
        return RcWalker({kps, counts, order, dir, manual, placed, last, runlen, pos, played, incr, clock, modulus,
                         phase, phasetmp, err});
    }
    void place(std::initializer_list<int> ps)
    {
        for (int p : ps)
            kps.set(size_t(p));
        placed = static_cast<int16_t>(kps.count());
    }
    // Positions of n plain steps; clock resets are recorded as the step index where they happened.
    std::vector<int> steps(int n, std::vector<int> *resets = nullptr)
    {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) {
            clock = 1000;
            walker().plainstep();
            if (resets && clock == modulus)
                resets->push_back(i);
            v.push_back(played);
            last = pos;  // the step's end
        }
        return v;
    }
};

TEST(RepeatWalker, OrdersOverTwoPoints)
{
    struct Case {
        int order, dir;
        std::vector<int> expect;
        std::vector<int> resets;  // steps that wrapped or turned
    };
    const Case cases[] = {
        {3, 1, {20, 10, 20, 10, 20}, {1, 3}},          // up: wraps at 250 on the way to 10
        {4, 1, {20, 10, 20, 10, 20}, {0, 2, 4}},        // down from 10: wraps below 1 to 250
        {2, 1, {20, 20, 10, 10, 20, 20}, {1, 3, 5}},    // bounce: turning points twice
        {1, 1, {20, 10, 20, 10, 20}, {1, 2, 3, 4}},     // no repeated turns
    };
    for (const Case &c : cases) {
        Fields f;
        f.place({10, 20});
        f.order = static_cast<int16_t>(c.order);
        f.dir = static_cast<int16_t>(c.dir);
        f.manual = 10;
        f.pos = f.played = 10;
        f.last = 10;
        std::vector<int> resets;
        EXPECT_EQ(f.steps(int(c.expect.size()), &resets), c.expect) << "order " << c.order;
        EXPECT_EQ(resets, c.resets) << "order " << c.order;
        EXPECT_TRUE(f.dir == 1 || f.dir == -1);
    }
}

TEST(RepeatWalker, EmptySetOneTurningPointAndTheCountPosition)
{
    // Nothing placed: every step replays the count position.
    Fields e;
    e.manual = 37;
    e.pos = 5;
    EXPECT_EQ(e.steps(3), (std::vector<int>{37, 37, 37}));
    EXPECT_EQ(e.err, 0);

    // Order 1 with a single point plays it every step (the skip needs two points).
    Fields one;
    one.place({40});
    one.order = 1;
    one.manual = 40;
    one.pos = one.last = 40;
    EXPECT_EQ(one.steps(3), (std::vector<int>{40, 40, 40}));

    // The count position stops a walk even when it is not placed.
    Fields m;
    m.place({100});
    m.order = 3;
    m.manual = 60;
    m.pos = 50;
    EXPECT_EQ(m.steps(3), (std::vector<int>{60, 100, 60}));
}

TEST(RepeatWalker, FiveHundredMovesStillLandAndMoreFallBack)
{
    // Bounce from 1 up past 250 and back down to 1: exactly 500 moves, ends on the point.
    Fields f;
    f.place({1});
    f.order = 2;
    f.manual = 1;
    f.pos = 1;
    int32_t p = 1, clk = 0;
    EXPECT_EQ(f.walker().walkfrom(p, clk), 500);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(f.dir, -1) << "turned once, at the top";

    // A point the walk can never reach, and a count position it cannot reach either: the walk
    // gives up after 501 moves and falls back to the count position.
    struct Case {
        int order, point, manual;
    };
    for (const Case c : {Case{3, 0, 0}, Case{4, 255, 300}, Case{2, 253, 300}, Case{1, 254, 300}}) {
        Fields g;
        g.place({c.point});
        g.order = static_cast<int16_t>(c.order);
        g.manual = static_cast<uint16_t>(c.manual);
        g.pos = 5;
        g.walker().plainstep();
        EXPECT_EQ(g.err, 501) << "order " << c.order;
        EXPECT_EQ(g.pos, c.manual) << "order " << c.order;
        EXPECT_EQ(g.played, c.manual) << "order " << c.order;
    }
}

TEST(RepeatWalker, PositionsAboveTheSetReadAsNotPlaced)
{
    Fields f;
    f.kps.set(255);
    const RcWalker w = f.walker();
    EXPECT_TRUE(w.placedat(255));
    for (int p : {256, 300, 65535, -1})
        EXPECT_FALSE(w.placedat(p)) << p;
}

TEST(RepeatWalker, AHeldStepReplaysAndThenWalks)
{
    Fields f;
    f.place({10, 20});
    f.order = 3;
    f.manual = 10;
    f.pos = f.played = 10;
    f.incr = false;  // a new window's first step, or the rhythm interrupt
    EXPECT_EQ(f.steps(3), (std::vector<int>{10, 20, 10}));
}

TEST(RepeatWalker, RunModePlaysARunFromEachPoint)
{
    struct Case {
        int runlen;
        std::vector<int> expect;
    };
    const Case cases[] = {
        {3, {41, 42, 70, 71, 72, 40, 41}},  // 40 was played at the start
        {1, {70, 40, 70, 40}},
        {0, {70, 40, 70, 40}},
    };
    for (const Case &c : cases) {
        Fields f;
        f.place({40, 70});
        f.order = 3;
        f.manual = 40;
        f.pos = f.played = 40;
        f.runlen = static_cast<int16_t>(c.runlen);
        std::vector<int> v;
        for (size_t i = 0; i < c.expect.size(); ++i) {
            f.walker().runstep();
            v.push_back(f.played);
        }
        EXPECT_EQ(v, c.expect) << "run " << c.runlen;
    }
}

TEST(RepeatWalker, PhaseSpinAndStepTest)
{
    struct Case {
        int spin, modulus, expect;
    };
    const Case cases[] = {{1, 8, 0}, {3, 8, 3}, {7, 8, 7}, {8, 8, 0}, {12, 8, 0}, {2, 2, 0}};
    for (const Case &c : cases) {
        Fields f;
        f.modulus = static_cast<uint8_t>(c.modulus);
        f.walker().phasefrom(c.spin);
        EXPECT_EQ(f.phase, c.expect) << c.spin << " of " << c.modulus;
        EXPECT_EQ(f.phasetmp, c.expect);
    }
    Fields f;
    f.phase = 3;
    std::vector<int> due;
    for (f.clock = 0; f.clock < 20; ++f.clock)
        if (f.walker().due())
            due.push_back(f.clock);
    EXPECT_EQ(due, (std::vector<int>{3, 11, 19}));
    f.modulus = 0;  // a count of 0 never divides
    f.phase = 0;
    f.clock = 0;
    EXPECT_FALSE(f.walker().due());
}

TEST(RepeatPattern, DivisorChoiceFreshAndRefit)
{
    std::bitset<256> t;
    for (int v : {12, 24, 36, 48})
        t.set(size_t(v));
    EXPECT_EQ(rcdivisor(t, 5, 50, 5), 6);    // 6, 12 count 4; the smallest wins
    EXPECT_EQ(rcdivisor(t, 7, 50, 6), 12);   // re-fit over 7..50
    EXPECT_EQ(rcdivisor(t, 49, 50, 48), 48); // nothing divides: the value stays
    EXPECT_EQ(rcdivisor({}, 5, 50, 5), 5);   // no notes
    std::bitset<256> odd;
    odd.set(7);
    odd.set(49);
    EXPECT_EQ(rcdivisor(odd, 5, 50, 5), 7);
}

TEST(RepeatPattern, NoteTimesOfAListOnItsChannels)
{
    std::vector<midiftype> nodes(7);
    struct N {
        int time, chan;
        bool on, proll;
    };
    const N ns[] = {{0, 1, true, true}, {12, 1, true, false}, {24, 2, true, true}, {30, 1, false, true},
                    {250, 1, true, true}, {251, 1, true, true}};
    for (size_t i = 0; i < 6; ++i) {
        nodes[i].miditime = ns[i].time;
        nodes[i].midichan = static_cast<uint8_t>(ns[i].chan);
        nodes[i].midion = ns[i].on;
        nodes[i].proll = ns[i].proll;
        nodes[i].link = &nodes[i + 1];
    }
    const std::bitset<256> all = rcnotetimes(&nodes[0], 1u << 1, false);
    std::vector<int> got;
    for (int i = 0; i < 256; ++i)
        if (all.test(size_t(i)))
            got.push_back(i);
    EXPECT_EQ(got, (std::vector<int>{12, 250}));
    const std::bitset<256> sel = rcnotetimes(&nodes[0], (1u << 1) | (1u << 2), true);
    EXPECT_TRUE(sel.test(24));
    EXPECT_TRUE(sel.test(250));
    EXPECT_FALSE(sel.test(12)) << "not selected";
    EXPECT_EQ(rcnotetimes(nullptr, ~0u, false).count(), 0u);
}

TEST(RepeatPattern, CountStepsWrapIntoTheLoop)
{
    struct Case {
        uint16_t count;
        int step;
        bool up;
        int32_t loop;
        uint16_t expect;
    };
    const Case cases[] = {
        {1, 1, false, 192, 192}, {192, 1, true, 192, 1}, {1, 2, false, 192, 191}, {249, 1, true, 400, 250},
        {250, 1, true, 400, 1},  {5, 3, true, 192, 8},   {7, 1, true, 0, 7},      {7, 1, false, -3, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rcstepcount(c.count, c.step, c.up, c.loop), c.expect)
            << c.count << (c.up ? " + " : " - ") << c.step << " in " << c.loop;
}

TEST(RepeatPattern, OctaveFillOfTheSectionNotes)
{
    noteset s;
    s.add(48);
    const noteset f = rcoctavefill(s);
    std::vector<int> got;
    for (int n = 0; n < 128; ++n)
        if (f.has(n))
            got.push_back(n);
    EXPECT_EQ(got, (std::vector<int>{24, 36, 48, 60, 72, 84, 96, 108}));
    noteset hi;
    hi.add(87);
    const noteset g = rcoctavefill(hi);
    EXPECT_TRUE(g.has(111));
    EXPECT_FALSE(g.has(123)) << "87 + 36 is not a fill of 87";
    EXPECT_TRUE(g.has(63));
    EXPECT_TRUE(rcoctavefill(noteset{}).empty());
}

}  // namespace
