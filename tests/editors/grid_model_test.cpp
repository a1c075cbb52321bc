// The Grid's rows, widths, mark row, body cells and harmony note sets.
#include "grid_support.h"

#include "common/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace grid;
using namespace gridtest;

TEST(GridModel, RowsOfNotesAndNotesOfRows)
{
    struct {
        int note, row;
    } rows[] = {{127, 32}, {60, 99}, {31, 128}, {148, 11}, {30, 159}, {1, 188}};
    for (auto r : rows)
        EXPECT_EQ(rownote(r.note), r.row) << r.note;
    EXPECT_EQ(rownote(0), 0);
    EXPECT_EQ(rownote(149), 0);
    EXPECT_EQ(noteatrow(99), 60);
    EXPECT_EQ(noteatrow(47), 112);
    EXPECT_EQ(noteatrow(46), 0);   // note 113 is beyond the pointer range
    EXPECT_EQ(noteatrow(10), 0);   // rows 0..10 never hold a note
    EXPECT_EQ(noteatrow(129), 0);  // notes 1..30 live below the last row
    EXPECT_EQ(noteatrow(128), 31);
}

TEST(GridModel, PitchNamesAndWidths)
{
    startProgram();  // the name tables are filled at start-up
    // The names are the tables' entries (padded to three characters): D, C#/Db, C, down.
    EXPECT_EQ(rowname(1, false), "D  ");
    EXPECT_EQ(rowname(2, false), "C# ");
    EXPECT_EQ(rowname(2, true), "Db ");
    EXPECT_EQ(rowname(3, false), "C  ");
    EXPECT_EQ(rowname(13, false), "D  ");
    EXPECT_EQ(rowname(99, false), rowname(3, false));  // middle C's row
    EXPECT_EQ(rowname(101, false), "");
    EXPECT_EQ(columncount(100), 108);
    Sizes a = sizes(108);
    EXPECT_EQ(a.gridwidth, 1780);
    EXPECT_EQ(a.windowwidth, 1860);
    Sizes b = sizes(24);
    EXPECT_EQ(b.gridwidth, 428);
    EXPECT_EQ(b.windowwidth, 512);
}

TEST(GridModel, MarkSetFirstAndLast)
{
    Marks m;
    m.resize(80);
    m.set(5, true);
    m.set(6, true);
    m.rebuild();
    EXPECT_EQ(m.lst, 6);
    EXPECT_EQ(m.frst, 6);
    m.clear();
    for (int c : {3, 6, 9})
        m.set(c, true);
    m.set(75, true);  // shown, never counted
    m.rebuild();
    EXPECT_EQ(m.lst, 9);
    EXPECT_EQ(m.frst, 3);
    EXPECT_FALSE(m.colx.test(71));
    EXPECT_EQ(m.colx.count(), 3u);
    // Clearing keeps frst and lst.
    m.clear();
    m.rebuild();
    EXPECT_TRUE(m.colx.none());
    EXPECT_EQ(m.lst, 9);
}

TEST(GridModel, HMarkCyclesAndRotation)
{
    Marks m;
    m.resize(40);
    m.hmark();
    EXPECT_EQ(m.hmv, 1);
    EXPECT_EQ(m.colx.count(), 39u);  // every column
    m.hmark();
    EXPECT_TRUE(m.cell(2));
    EXPECT_FALSE(m.cell(3));
    m.hmark();  // blocks of three: (c div 3) odd
    EXPECT_FALSE(m.cell(2));
    EXPECT_TRUE(m.cell(3));
    EXPECT_TRUE(m.cell(5));
    EXPECT_FALSE(m.cell(6));
    for (int i = 4; i <= 12; ++i)
        m.hmark();
    EXPECT_EQ(m.hmv, 12);
    m.hmark();  // the 13th empties the row and starts again
    EXPECT_EQ(m.hmv, 1);
    for (int c = 0; c < 40; ++c)
        EXPECT_FALSE(m.cell(c));
    m.hmark();
    EXPECT_EQ(m.hmv, 2);

    Marks r;
    r.resize(10);
    r.set(9, true);
    r.rotate(true);
    EXPECT_TRUE(r.cell(1));
    EXPECT_FALSE(r.cell(9));
    r.rotate(false);
    EXPECT_TRUE(r.cell(9));
    EXPECT_TRUE(r.colx.test(9));
}

TEST(GridModel, CellsClearWhatWasWritten)
{
    Cells c;
    c.resize(columncount(10000));
    c.write(3, 99, "C");
    c.write(3, 99, "C");
    c.write(5, 11, "12");
    c.write(0, 5, "x");     // pitch column: never a body cell
    c.write(3, 148, "x");   // beyond the rows
    EXPECT_EQ(c.written(), 2u);
    EXPECT_EQ(c.at(3, 99), "C");
    c.clear();
    EXPECT_EQ(c.at(3, 99), "");
    EXPECT_EQ(c.written(), 0u);

    int col = 0, row = 0;
    ASSERT_TRUE(notecell(40, 60, 32, 16, 24, col, row));
    EXPECT_EQ(col, 8);
    EXPECT_EQ(row, 99);
    EXPECT_FALSE(notecell(40, 0, 32, 16, 24, col, row));   // muted
    EXPECT_FALSE(notecell(40, 149, 32, 16, 24, col, row)); // no row
    EXPECT_FALSE(notecell(40, 60, 32, 0, 24, col, row));   // no section length
}

TEST(GridModel, OctaveExpansionScansUpward)
{
    noteset a;
    a.add(60);
    expand(a);
    for (int n : {36, 48, 60, 72, 84, 96, 108, 120})
        EXPECT_TRUE(a.has(n)) << n;
    EXPECT_FALSE(a.has(24));
    noteset b;
    b.add(30);
    expand(b);
    EXPECT_TRUE(b.has(6));
    EXPECT_TRUE(b.has(18));
    EXPECT_TRUE(b.has(126));
}

TEST(GridModel, HarmonySetsFromTheLists)
{
    List main({{1, 60, true, 2}, {5, 60, false, 2}, {3, 64, true, 4}, {3, 50, true, 10}, {9, 29, true, 3},
               {9, 41, true, 3}, {900, 70, true, 2}});
    noteset o = origfrom(main.head, 256, 0);
    EXPECT_TRUE(o.has(60));
    EXPECT_TRUE(o.has(64));
    EXPECT_FALSE(o.has(50));  // channel 10
    EXPECT_FALSE(o.has(70));  // beyond the loop
    EXPECT_TRUE(o.has(29));   // 41 adds 29 by expansion
    noteset skip4 = origfrom(main.head, 256, 4);
    EXPECT_FALSE(skip4.has(64));  // the channel being edited does not harmonize with itself

    List acc({{10, 62, true, 1}, {33, 67, true, 1}});
    AccSets s = accsets(acc.head, 32, 256);
    EXPECT_TRUE(s.orig.has(62));
    EXPECT_FALSE(s.orig.has(67));  // numinloop + 1
    EXPECT_TRUE(s.origall.has(67));
}

TEST(GridModel, SnapTriesUpBeforeDown)
{
    noteset o;
    for (int n : {60, 64, 67})
        o.add(n);
    EXPECT_EQ(snapnear(62, o), 64);  // 63, 61, then 64 before 60
    EXPECT_EQ(snapnear(66, o), 67);
    EXPECT_EQ(snapnear(60, o), 60);
    noteset none;
    EXPECT_EQ(snapnear(62, none), 62);
    noteset all;
    all.add(90);
    EXPECT_EQ(snap(85, o, all, false), 90);  // nothing within 11 in orig, then the whole loop
    EXPECT_EQ(snap(80, o, none, true), 67);  // 13 below, found by the wide search
}
