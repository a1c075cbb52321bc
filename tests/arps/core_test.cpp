// The pattern arithmetic: codes, the position table for every pattern size and note count,
// the first position and the advance.
#include "arps/ArpCore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

using namespace arpcore;

namespace {
// "1-3 4 5-6": the note positions of pattern positions 1..P.
std::string ranges(const PositionTable &t, int P)
{
    // Gives a group of one note as a bare number and a wider one as first-last. The space goes in
    // from the second group on, so the text has no trailing space, unlike that of walk().
    std::string s;
    for (int k = 1; k <= P; ++k) {
        if (k > 1)
            s += ' ';
        s += std::to_string(t.beg[k]);
        if (t.en[k] != t.beg[k])
            s += '-' + std::to_string(t.en[k]);
    }
    return s;
}
}  // namespace

// The three functions must agree: nNoteCode() has to rebuild a button's code from the size and
// direction the other two read out of it. 1101 reads as size 11, direction 2, and (11, 2) gives
// 1101 again. Reverse codes come in pairs, such as 110 and 101, while 1, 12 and 21 give 0, meaning
// no reverse.
TEST(ArpCodes, SizeDirectionAndReverseOfEveryButton)
{
    struct Case {
        int code, P, dir, reverse;
    };
    const Case cases[] = {
        {1, 1, 1, 0},           {12, 2, 1, 0},          {21, 2, 2, 0},        {123, 3, 1, 321},
        {321, 3, 2, 123},       {1234, 4, 1, 4321},     {4321, 4, 2, 1234},   {12345, 5, 1, 54321},
        {54321, 5, 2, 12345},   {123456, 6, 1, 654321}, {654321, 6, 2, 123456},
        {1234567, 7, 1, 7654321}, {7654321, 7, 2, 1234567}, {18, 8, 1, 81},   {81, 8, 2, 18},
        {19, 9, 1, 91},         {91, 9, 2, 19},         {110, 10, 1, 101},    {101, 10, 2, 110},
        {111, 11, 1, 1101},     {1101, 11, 2, 111},     {112, 12, 1, 121},    {121, 12, 2, 112},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(patternSize(c.code), c.P) << c.code;
        EXPECT_EQ(directionOf(c.code), c.dir) << c.code;
        EXPECT_EQ(reverseCode(c.code), c.reverse) << c.code;
        EXPECT_EQ(nNoteCode(c.P, c.dir), c.code == 1 ? 1 : c.code) << c.code;
    }
    // 0 stands for no pattern: it has size 0, and sizes outside 1 to 12 give code 0.
    EXPECT_EQ(patternSize(0), 0);
    EXPECT_EQ(nNoteCode(0, 1), 0);
    EXPECT_EQ(nNoteCode(13, 2), 0);
}

// Groups of the table for P = 2 and 3 (every n) and for P = 4..11 with more notes than positions.
TEST(ArpPositionTable, GroupedLayouts)
{
    // The key is {P, n}. The widths follow no single formula: a seventh note on six positions
    // widens the last group, a sixth note on five the first. With two positions, 3 or 5 notes
    // share the middle note; with fewer notes than positions, note 1 repeats.
    const std::map<std::pair<int, int>, std::string> expect = {
        {{2, 1}, "1 1"}, {{2, 2}, "1 2"}, {{2, 3}, "1-2 2-3"}, {{2, 4}, "1-2 3-4"},
        {{2, 5}, "1-3 3-5"}, {{2, 6}, "1-3 4-6"}, {{2, 7}, "1-3 4-7"}, {{2, 8}, "1-4 5-8"},
        {{2, 9}, "1-4 5-9"}, {{2, 10}, "1-5 6-10"}, {{2, 11}, "1-5 6-11"}, {{2, 12}, "1-6 7-12"},
        {{3, 1}, "1 1 1"}, {{3, 2}, "1 1 2"}, {{3, 3}, "1 2 3"}, {{3, 4}, "1-2 3 4"},
        {{3, 5}, "1-2 3-4 5"}, {{3, 6}, "1-2 3-4 5-6"}, {{3, 7}, "1-3 4-5 6-7"},
        {{3, 8}, "1-3 4-6 7-8"}, {{3, 9}, "1-3 4-6 7-9"}, {{3, 10}, "1-4 5-7 8-10"},
        {{3, 11}, "1-4 5-8 9-11"}, {{3, 12}, "1-4 5-8 9-12"},
        {{4, 5}, "1-2 3 4 5"}, {{4, 6}, "1-2 3-4 5 6"}, {{4, 7}, "1-2 3-4 5-6 7"},
        {{4, 8}, "1-2 3-4 5-6 7-8"}, {{4, 9}, "1-2 3-4 5-7 8-9"}, {{4, 10}, "1-3 4-6 7-8 9-10"},
        {{4, 11}, "1-3 4-6 7-9 10-11"}, {{4, 12}, "1-3 4-6 7-9 10-12"},
        {{5, 6}, "1-2 3 4 5 6"}, {{5, 7}, "1-2 3-4 5 6 7"}, {{5, 8}, "1-2 3-4 5-6 7 8"},
        {{5, 9}, "1-2 3-4 5-6 7-8 9"}, {{5, 10}, "1-2 3-4 5-6 7-8 9-10"},
        {{5, 11}, "1-3 4-5 6-7 8-9 10-11"}, {{5, 12}, "1-3 4-5 6-7 8-10 11-12"},
        {{6, 7}, "1 2 3 4 5 6-7"}, {{6, 8}, "1-2 3 4-5 6 7 8"}, {{6, 9}, "1-2 3-4 5-6 7 8 9"},
        {{6, 10}, "1-2 3-4 5-6 7-8 9 10"}, {{6, 11}, "1-3 4-5 6-7 8-9 10 11"},
        {{6, 12}, "1-3 4-5 6-7 8-9 10-11 12"},
        {{7, 8}, "1-2 3 4 5 6 7 8"}, {{7, 9}, "1 2-3 4-5 6 7 8 9"},
        {{7, 10}, "1-2 3-4 5 6-7 8 9 10"}, {{7, 11}, "1-3 4-5 6-7 8 9 10 11"},
        {{7, 12}, "1-3 4-5 6-7 8 9-10 11 12"},
        {{8, 9}, "1 2 3 4 5 6 7-8 9"}, {{8, 10}, "1 2 3-4 5 6 7 8-9 10"},
        {{8, 11}, "1 2-3 4 5 6-7 8 9-10 11"}, {{8, 12}, "1-2 3 4-5 6 7-8 9 10-11 12"},
        {{9, 10}, "1 2 3-4 5 6 7 8 9 10"}, {{9, 11}, "1 2-3 4 5 6-7 8 9 10 11"},
        {{9, 12}, "1-2 3 4-5 6 7-8 9 10 11 12"},
        {{10, 11}, "1 2 3 4 5 6 7 8 9 10-11"}, {{10, 12}, "1 2 3 4 5 6 7 8 9-10 11-12"},
        {{11, 12}, "1 2 3 4 5 6 7 8 9 10-11 12"},
    };
    for (const auto &[key, want] : expect) {
        const auto [P, n] = key;
        // The same layout is expected for both directions, so a descending pattern reads the table
        // backwards rather than having one of its own.
        for (int dir : {1, 2}) {
            PositionTable t;
            Position pos;
            // 777 is no pattern code, so a write to cktag by buildTable() would show.
            pos.cktag = 777;
            buildTable(P, n, dir, t, pos);
            EXPECT_EQ(ranges(t, P), want) << "P " << P << " n " << n;
            EXPECT_EQ(pos.cktag, 777) << "grouped layouts keep the code, P " << P << " n " << n;
            // Positions above P hold their own number. The check starts at 7, so with P = 2 it
            // says nothing about positions 3 to 6.
            for (int k = 7; k <= 12; ++k)
                if (k > P) {
                    EXPECT_EQ(t.beg[k], k);
                    EXPECT_EQ(t.en[k], k);
                }
        }
    }
}

// P >= 4 with no more notes than positions: one note each, and the n-note code walks n of them.
TEST(ArpPositionTable, OneNoteEachAndTheNNoteCode)
{
    // Indexed by the note count; entry 0 is a filler, since n starts at 1.
    const int upCodes[13] = {0, 1, 12, 123, 1234, 12345, 123456, 1234567, 18, 19, 110, 111, 112};
    const int downCodes[13] = {0, 1, 21, 321, 4321, 54321, 654321, 7654321, 81, 91, 101, 1101, 121};
    for (int P = 4; P <= 12; ++P)
        for (int n = 1; n <= P; ++n)
            for (int dir : {1, 2}) {
                PositionTable t;
                Position pos;
                pos.cktag = -5;
                buildTable(P, n, dir, t, pos);
                // Checks the first n positions alone; nothing is expected here of positions n + 1
                // to P.
                for (int k = 1; k <= n; ++k) {
                    EXPECT_EQ(t.beg[k], k);
                    EXPECT_EQ(t.en[k], k);
                }
                // Fewer notes than positions replace the button's code by that of an n-note
                // pattern in the same direction: P = 8, n = 5, dir 2 gives 54321. With n equal to
                // P the code is left alone, so the -5 set above must survive.
                const int want = n < P ? (dir == 1 ? upCodes[n] : downCodes[n]) : -5;
                EXPECT_EQ(pos.cktag, want) << "P " << P << " n " << n << " dir " << dir;
            }
}

TEST(ArpPositionTable, SinglePositionSoundsAllNotes)
{
    for (int n = 0; n <= 12; ++n) {
        PositionTable t;
        // The two 5s are leftovers that the load must overwrite. With no notes the result is begg
        // 1 and enn 0, an empty range.
        Position pos{5, 5, 1};
        buildTable(1, n, 1, t, pos);
        EXPECT_EQ(pos.begg, 1);
        EXPECT_EQ(pos.enn, n);
        EXPECT_EQ(pos.cktag, 1);
    }
}

TEST(ArpFirstPosition, ByDirectionAndCode)
{
    struct Case {
        int buttonCode, n;
        int code, begg, enn;  // after the load
    };
    const Case cases[] = {
        {18, 5, 12345, 1, 1},      // "1 . . 8" with five notes walks five positions
        {81, 5, 54321, 5, 5},      // "8 . . 1": starts at position 5
        {4321, 3, 321, 3, 3},      {4321, 2, 21, 2, 2}, {4321, 1, 1, 1, 1},
        {1101, 8, 81, 8, 8},       {121, 8, 81, 8, 8},  {1101, 9, 91, 9, 9}, {121, 9, 91, 9, 9},
        {321, 2, 321, 2, 2},       // "3 2 1" takes position 3 of the grouped table (notes 1, 1, 2)
        {321, 7, 321, 6, 7},       {123, 7, 123, 1, 3}, {12, 3, 12, 1, 2},
        {4321, 10, 4321, 9, 10},   {112, 12, 112, 1, 1},
    };
    for (const Case &c : cases) {
        PositionTable t;
        Position pos{1, 1, c.buttonCode};
        // The direction is taken from the button, before buildTable() may change the code in pos.
        const int dir = directionOf(c.buttonCode);
        buildTable(patternSize(c.buttonCode), c.n, dir, t, pos);
        // buildTable() must run first: this call gets no note count and relies on the table and
        // pos it filled. The 321 flag asks for the button, not the current code, because 4321 with
        // three notes also carries code 321 by now.
        firstPosition(t, dir, false, c.buttonCode == 321, pos);
        EXPECT_EQ(pos.cktag, c.code) << c.buttonCode << " n " << c.n;
        EXPECT_EQ(pos.begg, c.begg) << c.buttonCode << " n " << c.n;
        EXPECT_EQ(pos.enn, c.enn) << c.buttonCode << " n " << c.n;
    }
    // "1" keeps the all-notes position.
    PositionTable t;
    Position pos{1, 1, 1};
    buildTable(1, 4, 1, t, pos);
    // The flag for "1" makes firstPosition() leave the range that buildTable() set, here notes 1
    // to 4.
    firstPosition(t, 1, true, false, pos);
    EXPECT_EQ(pos.begg, 1);
    EXPECT_EQ(pos.enn, 4);
}

namespace {
// Pattern positions visited from the first position, as position numbers found by note window.
std::string walk(int buttonCode, int n, bool cycleback, bool oneTwo, int steps, int *codeAfter = nullptr)
{
    PositionTable t;
    Position pos{1, 1, buttonCode};
    const int dir = directionOf(buttonCode);
    buildTable(patternSize(buttonCode), n, dir, t, pos);
    firstPosition(t, dir, buttonCode == 1, buttonCode == 321, pos);
    std::string s;
    // Records the position before advancing, so the text begins with the first position. The code
    // handed back is the one after a further advance, past the last position shown.
    for (int i = 0; i < steps; ++i) {
        // Name the position by its note window.
        s += std::to_string(pos.begg) + (pos.enn != pos.begg ? "-" + std::to_string(pos.enn) : "") + " ";
        advance(t, cycleback, oneTwo, pos);
    }
    if (codeAfter)
        *codeAfter = pos.cktag;
    return s;
}
}  // namespace

TEST(ArpAdvance, PatternsWithAndWithoutBounce)
{
    EXPECT_EQ(walk(1234, 4, false, false, 6), "1 2 3 4 1 2 ");
    int code = 0;
    // With cycleback the end notes are not struck twice at a turn: 4 is followed by 3, and 1 by 2.
    // A full bounce over four positions is thus six steps.
    EXPECT_EQ(walk(1234, 4, true, false, 8, &code), "1 2 3 4 3 2 1 2 ");
    EXPECT_EQ(code, 1234) << "the reverse half ends on the forward code again";
    // Stops within the way back, where the code is still the reversed one.
    EXPECT_EQ(walk(1234, 4, true, false, 5, &code), "1 2 3 4 3 ");
    EXPECT_EQ(code, 4321);
    EXPECT_EQ(walk(4321, 4, false, false, 6), "4 3 2 1 4 3 ");
    // The mirror case: a descending pattern turns at 1 and carries the ascending code from there.
    EXPECT_EQ(walk(4321, 4, true, false, 6, &code), "4 3 2 1 2 3 ");
    EXPECT_EQ(code, 1234);
    // P = 3 with two notes (positions 1, 1, 2): forward sticks on note 1, reverse alternates.
    EXPECT_EQ(walk(123, 2, false, false, 4), "1 1 1 1 ");
    // Going down, position 3 (note 2) leads to position 2 (note 1). The next step wraps to
    // position 3 instead of playing note 1 again from position 1, whose window is the same.
    EXPECT_EQ(walk(321, 2, false, false, 4), "2 1 2 1 ");
    // "1 2" alternates; code 1 and the two-note codes keep their position.
    EXPECT_EQ(walk(12, 4, false, true, 4), "1-2 3-4 1-2 3-4 ");
    EXPECT_EQ(walk(1, 3, false, false, 3), "1-3 1-3 1-3 ");
    // Two notes turn 4321 into code 21 at the load. Without the oneTwo flag advance() does not
    // move on that code, so note 2 repeats.
    EXPECT_EQ(walk(4321, 2, false, false, 3), "2 2 2 ");
    // Grouped layouts walk by group: P = 4, n = 9.
    EXPECT_EQ(walk(1234, 9, false, false, 5), "1-2 3-4 5-7 8-9 1-2 ");
    // P = 12 forward compares en[12] fourth: the order still reaches every position.
    EXPECT_EQ(walk(112, 12, false, false, 13), "1 2 3 4 5 6 7 8 9 10 11 12 1 ");
}

// A zero divisor must be caught, as the % operator is undefined for it. Otherwise the sign follows
// the dividend as in C++: -5 by 8 stays -5 and does not become 3, so a result used as an index can
// be negative.
TEST(ArpSafeMod, ZeroDivisorGivesZeroNegativeKeepsSign)
{
    EXPECT_EQ(safemod(7, 0), 0);
    EXPECT_EQ(safemod(7, 3), 1);
    EXPECT_EQ(safemod(-5, 8), -5);
    EXPECT_EQ(safemod(-16, 8), 0);
    EXPECT_EQ(safemod(5, -1), 0);
}
