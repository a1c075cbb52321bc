// What the Grid's marks do to the Main step's position and its notes.
#include "editors/GridChop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace grid;

namespace {
Marks marks(std::initializer_list<int> cols)
{
    Marks m;
    m.resize(40);
    for (int c : cols)
        m.set(c, true);
    m.rebuild();
    return m;
}

Chop chop(const Marks &m, bool count)
{
    Chop c;
    c.marks = &m;
    c.count = count;
    c.numinloop = 24;
    c.mainloop = 96;
    return c;
}

std::vector<int> run(uint16_t pos, int n, const std::function<uint16_t(uint16_t)> &step)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
        pos = step(pos);
        v.push_back(pos);
    }
    return v;
}
}  // namespace

TEST(GridChop, AdvanceWithoutStayAt)
{
    const Marks m = marks({2, 5});
    // Skip: stops at 2 and 5, then runs on past the loop end (columns are not taken mod).
    Chop s = chop(m, false);
    EXPECT_EQ(run(0, 3, [&](uint16_t p) { return chopadvance(p, s); }), (std::vector<int>{2, 5, 97}));
    // Count: the counted stretch 2..5, then past the loop end.
    Chop c = chop(m, true);
    EXPECT_EQ(run(1, 5, [&](uint16_t p) { return chopadvance(p, c); }), (std::vector<int>{2, 3, 4, 5, 97}));
    // A second layer one column on stops one step earlier.
    Chop l = chop(m, false);
    l.st2go = true;
    l.st2 = 1;
    EXPECT_EQ(run(0, 3, [&](uint16_t p) { return chopadvance(p, l); }), (std::vector<int>{1, 2, 4}));
}

TEST(GridChop, AdvanceInsideTheHeldSection)
{
    const Marks m = marks({2, 5});
    Chop c = chop(m, true);
    // Section 2 (24..48): the counted columns 2..5 of it, then back to its start.
    EXPECT_EQ(run(0, 6, [&](uint16_t p) { return chopstay(p, c, 24, 48); }),
              (std::vector<int>{26, 27, 28, 29, 23, 26}));
    Chop s = chop(m, false);
    EXPECT_EQ(run(24, 4, [&](uint16_t p) { return chopstay(p, s, 24, 48); }), (std::vector<int>{26, 29, 23, 26}));
}

TEST(GridChop, SearchesStopAfterOnePass)
{
    const Marks none = marks({});
    for (int tadd : {1, 0, -1}) {
        Chop s = chop(none, false);
        s.tadd = tadd;
        (void)chopadvance(10, s);
        (void)chopstay(10, s, 24, 48);
        uint16_t sub = 3;
        (void)subloopadvance(10, sub, s);
        Chop c = chop(none, true);
        c.tadd = tadd;
        (void)chopadvance(10, c);
        (void)chopstay(10, c, 24, 48);
        (void)subloopadvance(10, sub, c);
    }
    SUCCEED();  // returning at all is the point: none of these may loop for ever
}

TEST(GridChop, SubLoopMovesItsOwnPosition)
{
    const Marks m = marks({2, 5});
    Chop c = chop(m, true);
    uint16_t sub = 4;
    EXPECT_EQ(subloopadvance(10, sub, c), 11);
    EXPECT_EQ(sub, 5);
    subloopadvance(11, sub, c);
    EXPECT_EQ(sub, 2);  // past 5 it wraps above the loop end to 0 and counts up to 2
    Chop s = chop(m, false);
    subloopadvance(11, sub, s);
    EXPECT_EQ(sub, 5);
}

TEST(GridChop, PlayAndMuteTestsWithLayers)
{
    const Marks m = marks({3});
    Chop c = chop(m, true);
    EXPECT_TRUE(chopplays(3, c));
    EXPECT_TRUE(chopplays(27, c));  // every section
    EXPECT_FALSE(chopplays(2, c));
    c.st2go = true;
    c.st2 = 1;
    EXPECT_TRUE(chopplays(2, c));
    c.st3go = true;
    c.st3 = 2;
    EXPECT_TRUE(chopplays(1, c));
    c.st2go = false;  // the third layer only with the second
    EXPECT_FALSE(chopplays(1, c));
    EXPECT_TRUE(markmuted(3, c));
    EXPECT_FALSE(markmuted(4, c));
    Chop neg = chop(m, true);
    neg.st = -5;
    EXPECT_FALSE(shiftspositive(4, neg));
    EXPECT_TRUE(shiftspositive(6, neg));
}

TEST(GridChop, SkipMarkedJumpsTheRun)
{
    const Marks m = marks({3, 4, 5});
    Chop c = chop(m, true);
    uint16_t pos = 3, first = 0, last = 0;
    EXPECT_TRUE(skipmarked(pos, c, first, last));
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 5);
    pos = 2;
    EXPECT_FALSE(skipmarked(pos, c, first, last));
    EXPECT_EQ(pos, 2);
    // Not past the loop end.
    const Marks all = marks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
    Chop a = chop(all, true);
    a.mainloop = 30;
    pos = 25;
    EXPECT_TRUE(skipmarked(pos, a, first, last));
    EXPECT_EQ(pos, 30);
    EXPECT_EQ(loopselect(50, 10, 40), 10);
    EXPECT_EQ(loopselect(5, 10, 40), 10);
    EXPECT_EQ(loopselect(20, 10, 40), 20);
}
