// The section slicer's model: the slice order, lengths, directions, ranges and the Syncop test.
#include "editors/SliceModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace slice;

namespace {
std::vector<int> order(const State &s)
{
    std::vector<int> v;
    for (int k = 1; k <= s.lpindex; ++k)
        v.push_back(s.stayar[k]);
    return v;
}
uint32_t setof(std::initializer_list<int> l)
{
    uint32_t s = 0;
    for (int a : l)
        s |= uint32_t{1} << a;
    return s;
}
}  // namespace

TEST(SliceOrder, AddRemoveAndShiftSequences)
{
    struct Op {
        char what;  // 'a' add, 'r' remove, 'c' set curlp, 'L'/'R' shift
        int arg;
    };
    struct Case {
        const char *name;
        std::vector<Op> ops;
        std::vector<int> want;
        uint32_t set;
    };
    const std::vector<Case> cases = {
        {"append two", {{'a', 1}, {'a', 3}}, {1, 3}, setof({1, 3})},
        {"insert after the playing one", {{'a', 1}, {'a', 3}, {'c', 1}, {'a', 2}}, {1, 2, 3}, setof({1, 2, 3})},
        {"not started: a new one plays first", {{'a', 1}, {'a', 2}, {'a', 3}}, {3, 1, 2}, setof({1, 2, 3})},
        {"remove the middle closes the gap", {{'a', 1}, {'a', 2}, {'c', 2}, {'a', 3}, {'r', 2}}, {1, 3}, setof({1, 3})},
        {"left shift empties section 1", {{'a', 1}, {'a', 3}, {'c', 2}, {'a', 5}, {'L', 0}}, {0, 2}, setof({2, 4})},
        {"right shift", {{'a', 1}, {'a', 3}, {'R', 0}}, {2, 4}, setof({2, 4})},
        // The playing position lies past the order after a removal: the new one goes to the end.
        {"add past the end appends", {{'a', 1}, {'a', 2}, {'c', 2}, {'a', 3}, {'c', 3}, {'r', 3}, {'a', 5}}, {1, 2, 5}, setof({1, 2, 5})},
    };
    for (const Case &c : cases) {
        State s;
        for (const Op &o : c.ops) {
            switch (o.what) {
            case 'a': add(s, o.arg); break;
            case 'r': remove(s, o.arg); break;
            case 'c': s.curlp = uint8_t(o.arg); break;
            case 'L': shift(s, false); break;
            case 'R': shift(s, true); break;
            }
        }
        EXPECT_EQ(order(s), c.want) << c.name;
        EXPECT_EQ(s.stayset, c.set) << c.name;
    }
}

TEST(SliceOrder, SeventeenthAddIsRefusedAndNothingChanges)
{
    State s;
    for (int a = 1; a <= 16; ++a) {
        s.curlp = s.lpindex;
        ASSERT_TRUE(add(s, a));
    }
    shift(s, true);  // sections 2..17: section 1 is free again
    ASSERT_EQ(s.lpindex, 16);
    const State before = s;
    EXPECT_FALSE(add(s, 1));
    EXPECT_EQ(s.lpindex, 16);
    EXPECT_EQ(order(s), order(before));
    EXPECT_EQ(s.stayset, before.stayset);
    EXPECT_FALSE(s.has(1));
    // A section without a label (above 16) is refused as well.
    State t;
    EXPECT_FALSE(add(t, 17));
    EXPECT_EQ(t.lpindex, 0);
}

TEST(SliceOrder, RemoveClearsTheLengthAndToggleAlternates)
{
    State s;
    add(s, 2);
    s.stayln[2] = threequarters;
    EXPECT_TRUE(toggle(s, 2));
    EXPECT_EQ(s.lpindex, 0);
    EXPECT_EQ(s.stayln[2], whole);
    EXPECT_FALSE(s.has(2));
    EXPECT_TRUE(toggle(s, 2));
    EXPECT_EQ(order(s), std::vector<int>{2});
    EXPECT_TRUE(s.stayslice);
}

TEST(SliceOrder, ShiftMovesTheLengthCodes)
{
    State s;
    add(s, 1);
    s.curlp = 1;
    add(s, 2);
    s.stayln[1] = half;
    s.stayln[2] = third;
    s.stayln[16] = quarter;
    shift(s, true);
    EXPECT_EQ(s.stayln[1], half);  // keeps its code
    EXPECT_EQ(s.stayln[2], half);
    EXPECT_EQ(s.stayln[3], third);
    shift(s, false);
    EXPECT_EQ(s.stayln[1], half);
    EXPECT_EQ(s.stayln[2], third);
    EXPECT_EQ(s.stayln[16], half);  // the new code of section 1
}

TEST(SliceDirection, FieldsOfEachLabel)
{
    struct Case {
        Dir d;
        bool upv, swv, swv2;
        int curlp;
    } cases[] = {{Dir::up, true, false, false, 2},
                 {Dir::down, false, false, false, 2},
                 {Dir::bounce, true, true, false, 1},
                 {Dir::zigzag, true, false, true, 1}};
    for (const Case &c : cases) {
        State s;
        s.curlp = 2;
        s.upv = !c.upv;
        direction(s, c.d);
        EXPECT_EQ(s.upv, c.upv) << int(c.d);
        EXPECT_EQ(s.swv, c.swv) << int(c.d);
        EXPECT_EQ(s.swv2, c.swv2) << int(c.d);
        EXPECT_EQ(s.curlp, c.curlp) << int(c.d);
    }
}

TEST(SliceRange, LengthCodesAndTheClockWindow)
{
    struct Case {
        int code, from, to;
    } cases[] = {{whole, 200, 300}, {half, 200, 250}, {third, 200, 233},
                 {quarter, 200, 225}, {twothirds, 200, 266}, {threequarters, 200, 275}};
    for (const Case &c : cases) {
        const Range r = sectionrange(100, 3, c.code);
        EXPECT_EQ(r.from, c.from) << c.code;
        EXPECT_EQ(r.to, c.to) << c.code;
    }
    State s;
    s.numinloop = 100;
    s.lftv = 5;
    s.snapupdnv = 2;
    Range r = playrange(s, 3);
    EXPECT_EQ(r.from, 200 + 5 - 2);
    EXPECT_EQ(r.to, 300 + 5 + 2);
    s.stayln[3] = half;
    r = playrange(s, 3);
    EXPECT_EQ(r.to, 203 + 50 + 5 + 2);
    EXPECT_EQ(sectionlength(10, 32), 1);  // more sections than ticks: 1-tick sections
    EXPECT_EQ(sectionlength(400, 4), 100);
    EXPECT_EQ(sectionlength(400, 0), 400);
}

TEST(SliceSteps, SnapAndWheelKeepTheStepLengthAboveZero)
{
    State s;
    s.numinloopsr = 2;
    snapstep(s, true);
    EXPECT_EQ(s.numinloopsr, 1);  // 0 becomes 1
    EXPECT_EQ(s.snapupdnv, -9);
    EXPECT_EQ(s.splr2, -2);
    snapstep(s, false);
    EXPECT_EQ(s.numinloopsr, 3);
    s.numinloopsr = s.numinloopsrtmp = 1;
    wheel(s, false);
    EXPECT_EQ(s.numinloopsr, 1);
    EXPECT_EQ(s.numinloopsrtmp, 1);
    EXPECT_EQ(s.splr2, -1);
    EXPECT_EQ(s.sync.splr, 0);  // the filter is off: no phase change
    s.sync.trigslowplr = 2;
    wheel(s, true);
    EXPECT_EQ(s.sync.splr, 1);
    s.stayslice = true;
    wheel(s, true);
    EXPECT_EQ(s.sync.splr, 1);  // while slicing the wheel leaves the phase
}

namespace {
std::string pattern(Syncop &s, int n = 12)
{
    std::string r;
    for (int pos = 0; pos < n; ++pos) {
        const bool p = passes(s, pos);
        r += p ? 'x' : '.';
        if (p)
            played(s);
    }
    return r;
}
}  // namespace

TEST(Syncop, DivisorRemaindersAndExtraSet)
{
    Syncop s;
    EXPECT_EQ(pattern(s), "xxxxxxxxxxxx");
    EXPECT_EQ(arpslowLeft(s), 1);  // "Syncop.1", divisor 2
    EXPECT_EQ(pattern(s), "x.x.x.x.x.x.");
    arpshiftLeft(s);
    EXPECT_EQ(pattern(s), ".x.x.x.x.x.x");
    arpshiftLeft(s);  // back to 0 at the divisor
    EXPECT_EQ(s.trigslowrem, 0);

    Syncop t;
    arpslowLeft(t);
    EXPECT_EQ(arpslowLeft(t), 2);  // divisor 3
    arpshiftRight(t);              // remainder 0 joins the set
    arpshiftLeft(t);               // remainder 1
    EXPECT_EQ(pattern(t), "xx.xx.xx.xx.");
    arpshiftMiddle(t);
    EXPECT_EQ(pattern(t), ".x..x..x..x.");
    arpslowRight(t);
    EXPECT_EQ(pattern(t), "xxxxxxxxxxxx");
}

TEST(Syncop, PhaseSwingAndOffset2)
{
    Syncop s;
    arpslowLeft(s);
    moffsetLeft(s, false);  // phase + 1
    EXPECT_EQ(s.splr, 1);
    EXPECT_EQ(pattern(s), ".x.x.x.x.x.x");
    moffsetLeft(s, true);   // while slicing the phase stays
    EXPECT_EQ(s.splr, 1);
    moffsetMiddle(s);       // mos shifts the first test only
    EXPECT_EQ(pattern(s), "x.x.x.x.x.x.");

    // Swing: positions with pos mod 3 or pos mod 4 equal to 0 use divisor 2, the others 1.
    Syncop w;
    modsyncToggle(w);
    EXPECT_TRUE(w.active());
    EXPECT_EQ(pattern(w, 9), "xxx.xxxxx");
    modsyncRight(w);
    EXPECT_EQ(w.remainplr, 1);
    modsyncToggle(w);
    EXPECT_EQ(w.swgplr, 0);
    EXPECT_FALSE(w.active());

    // "Offset2" with step 1 on divisor 2: divisor and remainder alternate between 2/0 and
    // 3/1 from one played note to the next.
    Syncop o;
    arpslowLeft(o);
    moffsetRight(o);
    EXPECT_TRUE(o.srpt2plr);
    EXPECT_EQ(pattern(o, 8), "xxx.x.xx");
    o.reset();
    EXPECT_FALSE(o.active());
    EXPECT_EQ(o.mtslowadd, 1);
}

TEST(Syncop, DivisorBelowOneCountsAsOne)
{
    Syncop s;
    s.trigslowplr = 2;
    s.mtrigslowt = -5;
    s.trigslowrem = 5;
    // D = 2 - 5 = -3 counts as 1: every remainder is 0, remainder target 0 plays all.
    EXPECT_EQ(pattern(s, 4), "xxxx");
}
