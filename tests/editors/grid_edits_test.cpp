// The Grid's list edits, note-off searches and undo, on small lists.
#include "grid_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace grid;
using namespace gridtest;

namespace {
const int row60 = 99, row62 = 97, row64 = 95;
}

TEST(GridEdits, MuteAtACellInEverySection)
{
    // Loop of four sections of 24: the note at column 3 of each section, one on channel 2.
    List l({{3, 60, true, 1}, {27, 60, true, 1}, {51, 60, true, 2}, {75, 60, true, 1}, {76, 60, false, 1},
            {4, 62, true, 1}});
    Where w = where(l, 96, 24, 4, ch(1));
    int newnum = 0;
    EXPECT_EQ(movemute(w, 3, row60, newnum), 3);
    EXPECT_EQ(newnum, 60);
    EXPECT_EQ(l.notes(), (std::vector<int>{0, 0, 60, 0, 60, 62}));
    EXPECT_EQ(l[0].tmpnum, 60);
    // The pitch column and the rows above 11 change nothing.
    EXPECT_EQ(movemute(w, 0, row60, newnum), 0);
    EXPECT_EQ(movemute(w, 4, 10, newnum), 0);
    // Inverse cut twice gives every note back; a node muted with no kept pitch stays at 0.
    l[5].midinum = 0;
    l[5].tmpnum = 0;
    inversecut(w);
    inversecut(w);
    EXPECT_EQ(l.notes(), (std::vector<int>{0, 0, 60, 0, 60, 0}));
}

TEST(GridEdits, RemoveAtACellTakesTheHarmonizedPitch)
{
    List l({{5, 64, true}, {9, 64, false}, {5, 62, true}, {29, 64, true}});
    Where w = where(l, 96, 24, 4);
    noteset o;
    for (int n : {60, 64, 67})
        o.add(n);
    w.allsections = false;
    EXPECT_EQ(movecut(w, 5, row62, &o), 1);
    EXPECT_EQ(l.times(), (std::vector<int>{96 + 5000, 9, 5, 29}));  // the note-off stays
    w.allsections = true;
    EXPECT_EQ(movecut(w, 5, row64, nullptr), 1);  // the one at 29 = 24 + 5
    EXPECT_EQ(l[3].miditime, 5096);
    // With no sections nothing is in scope.
    List m({{5, 60, true}});
    Where z = where(m, 96, 24, 0);
    EXPECT_EQ(movecut(z, 5, row60, nullptr), 0);
}

TEST(GridEdits, VolumeStepsAndFloors)
{
    List l({{3, 60, true, 1, 100}, {3, 60, false, 1, 0}, {3, 15, true, 1, 50}});
    Where w = where(l, 96, 24, 1);
    int16_t step = 0;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        movevol(w, 3, 50 + i, step, true, false);
        seen.push_back(l[0].vol);
    }
    EXPECT_EQ(seen, (std::vector<int>{104, 112, 124}));
    EXPECT_EQ(l[1].vol, 0);   // note-offs never change
    EXPECT_EQ(l[2].vol, 50);  // nor pitches below 20
    movevol(w, 3, 60, step, true, false);  // 124 + 16 > 125
    EXPECT_EQ(l[0].vol, 127);

    // Floor 5 in one section, 20 in every section.
    List a({{3, 60, true, 1, 8}});
    Where one = where(a, 96, 24, 1);
    one.allsections = false;
    int16_t down = 0;
    movevol(one, 3, 50, down, false, false);
    EXPECT_EQ(a[0].vol, 5);
    List b({{3, 60, true, 1, 8}});
    Where all = where(b, 96, 24, 1);
    int16_t down2 = 0;
    movevol(all, 3, 50, down2, false, false);
    EXPECT_EQ(b[0].vol, 20);
}

TEST(GridEdits, ShapeMovesNotesAndTheirNoteOffs)
{
    List l({{3, 60, true}, {7, 60, false}, {27, 64, true}, {30, 64, false}, {3, 62, true, 3}});
    Offs offs;
    Where w = where(l, 96, 24, 4, ch(1));
    w.off = offs.fn();
    int target = 0;
    Shape s;
    EXPECT_EQ(moveshape(w, 3, 47, target, s), 2);  // row 47: note 112, in every section
    EXPECT_EQ(target, 112);
    EXPECT_EQ(l.notes(), (std::vector<int>{112, 112, 112, 112, 62}));
    EXPECT_EQ(l[0].midinote, classwide(table(), 112));
    // Row 46 has no note: the previous target stays.
    EXPECT_EQ(moveshape(w, 3, 46, target, s), 2);
    EXPECT_EQ(target, 112);
    // With a harmony set the row pitch snaps to it.
    noteset o;
    o.add(67);
    Shape h;
    h.orig = &o;
    w.allsections = false;
    EXPECT_EQ(moveshape(w, 3, row64, target, h), 1);  // one section: the note at 3 only
    EXPECT_EQ(l[0].midinum, 67);
    EXPECT_EQ(l[1].midinum, 67);
    EXPECT_EQ(l[2].midinum, 112);
}

TEST(GridEdits, ShapeRelativeAndAllAndRelAll)
{
    List l({{3, 60, true}, {5, 60, false}, {3, 10, true}});
    Where w = where(l, 96, 24, 1, ch(1));
    int var = 0;
    Shape s;
    std::vector<int> seen;
    for (int r = 51; r <= 53; ++r) {
        moveshaperel(w, 3, r, r - 1, var, ch(1), s);
        seen.push_back(l[0].midinum);
    }
    EXPECT_EQ(seen, (std::vector<int>{59, 57, 54}));
    moveshaperel(w, 3, 52, 53, var, ch(1), s);  // reversing restarts at +1
    EXPECT_EQ(l[0].midinum, 55);
    EXPECT_EQ(l[1].midinum, 55);  // its note-off followed
    EXPECT_EQ(l[2].midinum, 10);  // below 20: never touched

    int target = 0;
    w.selfilter = true;
    l[0].proll = true;
    EXPECT_EQ(moveshapeall(w, row62, target, s), 1);  // selected only: the note-on
    EXPECT_EQ(l[0].midinum, 62);
    w.selfilter = false;

    // RelAll with no harmony note below steps to 19 and leaves it there.
    List r({{3, 22, true}});
    Where wr = where(r, 96, 24, 1, ch(1));
    noteset o;
    o.add(60);
    Shape hs;
    hs.orig = &o;
    int v2 = 0;
    EXPECT_EQ(moveshaperelall(wr, 51, 50, v2, ch(1), hs), 1);
    EXPECT_EQ(r[0].midinum, 19);
    EXPECT_EQ(moveshaperelall(wr, 52, 51, v2, ch(1), hs), 0);
    EXPECT_EQ(r[0].midinum, 19);
    // Up to the next harmony tone.
    List u({{3, 50, true}});
    Where wu = where(u, 96, 24, 1, ch(1));
    int v3 = 0;
    moveshaperelall(wu, 50, 51, v3, ch(1), hs);
    EXPECT_EQ(u[0].midinum, 60);
}

TEST(GridEdits, AddAppendsAfterTheOldTerminal)
{
    List l({{1, 70, true}, {5, 70, false}});
    Where w = where(l, 96, 24, 4);
    w.from = 24;  // second section in view
    w.allsections = false;
    Add a;
    a.vol = 77;
    int target = 0;
    EXPECT_EQ(moveadd(w, 3, row62, a, target), 1);
    // Old terminal stays as an empty node; the note-off 4 + 2 later.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[2].midinum, 0);
    EXPECT_EQ(l[3].miditime, 27);
    EXPECT_EQ(l[3].vol, 77);
    EXPECT_TRUE(l[3].midion);
    EXPECT_EQ(l[3].midinote, 1);
    EXPECT_EQ(l[4].miditime, 33);
    EXPECT_FALSE(l[4].midion);
    EXPECT_TRUE(l[4].midimove && l[4].midimoveud);

    List e(std::initializer_list<N>{});
    Where all = where(e, 96, 24, 4);
    Add b;
    b.bar = 3;
    EXPECT_EQ(moveadd(all, 3, row62, b, target), 4);
    std::vector<int> ons, offsv;
    for (midifpointer p = e.head; p && p->link; p = p->link)
        if (p->midinum == 62)
            (p->midion ? ons : offsv).push_back(p->miditime);
    EXPECT_EQ(ons, (std::vector<int>{3, 27, 51, 75}));
    EXPECT_EQ(offsv, (std::vector<int>{7, 31, 55, 79}));
    EXPECT_EQ(e[1].midii, 3);

    // An add past the loop end: note-off at 2 in one section, 0 in every section.
    List f(std::initializer_list<N>{});
    Where one = where(f, 10, 10, 1);
    one.allsections = false;
    moveadd(one, 8, row62, Add{}, target);
    EXPECT_EQ(f[2].miditime, 2);
    List g(std::initializer_list<N>{});
    Where every = where(g, 10, 10, 1);
    moveadd(every, 8, row62, Add{}, target);
    EXPECT_EQ(g[2].miditime, 0);
}

TEST(GridEdits, AddAtAndBetweenNotes)
{
    List l({{3, 70, true, 5}});
    Where w = where(l, 96, 96, 1);
    w.allsections = false;
    int target = 0;
    Add at;
    at.atnotes = true;
    at.capture = true;
    EXPECT_EQ(moveadd(w, 4, row60, at, target), 0);
    EXPECT_EQ(moveadd(w, 3, row60, at, target), 1);
    EXPECT_EQ(l[l.size() - 1].midichan, 5);  // the found note's channel
    Add between;
    between.betweennotes = true;
    EXPECT_EQ(moveadd(w, 3, row60, between, target), 0);
    EXPECT_EQ(moveadd(w, 6, row60, between, target), 1);
}

TEST(GridEdits, GrooveAndAddHarmonize)
{
    std::bitset<256> tm, tm5;
    tm.set(8);
    tm5.set(1);
    EXPECT_EQ(groove(5, tm, tm5), 8);
    EXPECT_EQ(groove(9, tm, tm5), 9);      // none later up to 250
    EXPECT_EQ(groove(251, tm, tm5), 251);
    EXPECT_EQ(groove(240, tm, tm5), 240);
    EXPECT_EQ(groove(600, tm, tm5), 600);
    noteset o;
    o.add(60);
    noteset none;
    EXPECT_EQ(addharmonize(62, o, none, false), 60);
    EXPECT_EQ(addharmonize(86, o, none, false), 84);  // folded an octave towards the row
    EXPECT_EQ(addharmonize(35, o, none, false), 36);
}

TEST(GridEdits, FindoffPrefersTheNoteOffWithinTenTicks)
{
    List a({{100, 60, true}, {120, 60, false}, {111, 60, false}, {104, 60, false}});
    Offs offs;
    Where w = where(a, 256, 256, 1);
    w.off = offs.fn();
    EXPECT_EQ(findoff(w, 60, 1, 100, OffChange{62}), &a[3]);
    EXPECT_EQ(a[3].midinum, 62);
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{60, 1}}));
    List b({{100, 60, true}, {111, 60, false}, {300, 60, false}});
    Where wb = where(b, 256, 256, 1);
    EXPECT_EQ(findoff(wb, 60, 1, 100, OffChange{62}), &b[1]);
    List c({{100, 60, true}, {95, 60, false}});
    Where wc = where(c, 256, 256, 1);
    EXPECT_EQ(findoff(wc, 60, 1, 100, OffChange{62}), nullptr);
    EXPECT_EQ(c[1].midinum, 60);
    // The hole's park and the solo select's next note-off.
    List d({{10, 60, true}, {14, 60, false}, {40, 60, false}});
    Where wd = where(d, 256, 256, 1);
    EXPECT_EQ(findoffdlt(wd, 60, 1, 10), &d[1]);
    EXPECT_EQ(d[1].miditime, 6256);
    EXPECT_EQ(mutefindoff(wd, 60, 1, 10), &d[2]);
    EXPECT_TRUE(d[2].proll);
}

TEST(GridEdits, SelectionByRectangleMarksAndInvert)
{
    // Section Div 4, numinloop 24: columns 2..3 select 2-3, 26-27, 50-51, 74-75.
    List l({{2, 60, true}, {3, 60, true}, {26, 60, true}, {51, 60, true}, {75, 60, true}, {4, 60, true},
            {27, 72, true}, {27, 60, false}});
    Where w = where(l, 96, 24, 4);
    bool sel = false;
    grid::Rect r{2, row60, 3, row60};
    EXPECT_EQ(selectrect(w, r, false, false, sel), 5);
    EXPECT_TRUE(sel);
    EXPECT_FALSE(l[5].proll);
    EXPECT_FALSE(l[6].proll);  // another pitch
    EXPECT_FALSE(l[7].proll);  // a note-off
    EXPECT_EQ(selectrect(w, r, false, true, sel), 6);  // stretched: every pitch
    // Shift keeps earlier selections.
    grid::Rect r4{4, row60, 4, row60};
    EXPECT_EQ(selectrect(w, r4, true, false, sel), 1);
    EXPECT_TRUE(l[0].proll && l[5].proll);

    Marks m;
    m.resize(32);
    EXPECT_EQ(selectmarked(w, m, false, sel), 0);
    EXPECT_FALSE(sel);
    m.set(2, true);
    m.set(3, true);
    m.rebuild();
    EXPECT_EQ(selectmarked(w, m, false, sel), 6);
    invert(l.head);
    EXPECT_TRUE(l[5].proll);
    EXPECT_FALSE(l[0].proll);
    EXPECT_FALSE(l[7].proll);
}

TEST(GridEdits, CutMoveAndDuplicateTheSelection)
{
    List l({{10, 60, true, 1, 90, true}, {14, 60, false}, {20, 64, true, 1, 90, true}, {30, 64, false},
            {12, 67, true, 2, 90, true}});
    Where w = where(l, 96, 96, 1, ch(1));
    w.selfilter = true;
    Move m;
    m.accumrow = 2;    // two rows down
    m.accumcol = -3;   // three columns right
    EXPECT_EQ(moveselected(w, m), 2);
    EXPECT_EQ(l.notes(), (std::vector<int>{58, 58, 62, 62, 67}));
    EXPECT_EQ(l.times(), (std::vector<int>{13, 17, 23, 33, 12}));
    // "Use Keybd": pitches only.
    Move k;
    k.accumrow = 1;
    k.accumcol = -3;
    k.usekeybd = true;
    moveselected(w, k);
    EXPECT_EQ(l.times(), (std::vector<int>{13, 17, 23, 33, 12}));
    EXPECT_EQ(l[0].midinum, 57);
    // Across the loop end the note-off wraps with its note-on.
    List e({{94, 60, true, 1, 90, true}, {95, 60, false}});
    Where we = where(e, 96, 96, 1, ch(1));
    we.selfilter = true;
    Move x;
    x.accumcol = -4;
    moveselected(we, x);
    EXPECT_EQ(e.times(), (std::vector<int>{2, 3}));
    // Three columns left of time 1 gives -2, which no player plays.
    List n({{1, 60, true, 1, 90, true}});
    Where wn = where(n, 96, 96, 1, ch(1));
    wn.selfilter = true;
    Move left;
    left.accumcol = 3;
    moveselected(wn, left);
    EXPECT_EQ(n[0].miditime, -2);

    // Dup: two selected notes one column right append four nodes and become the selection.
    List d({{10, 60, true, 1, 90, true}, {14, 60, false}, {20, 64, true, 1, 80, true}, {24, 64, false}});
    Where wd = where(d, 96, 96, 1, ch(1));
    Move one;
    one.accumcol = -1;
    EXPECT_EQ(duplicate(wd, one), 2);
    ASSERT_EQ(d.size(), 9);
    EXPECT_EQ(d[4].midinum, 0);  // the old terminal
    EXPECT_EQ(d[5].miditime, 11);
    EXPECT_EQ(d[6].miditime, 15);
    EXPECT_EQ(d[7].vol, 80);
    EXPECT_TRUE(d[5].proll && d[7].proll);
    EXPECT_TRUE(d[0].proll);  // nothing deselected
    EXPECT_FALSE(d[6].proll);
    // A duplicate that plays near the loop end ends after the wrap, as a moved note does.
    List de({{92, 60, true, 1, 90, true}, {95, 60, false}});
    Where wde = where(de, 96, 96, 1, ch(1));
    duplicate(wde, one);
    EXPECT_EQ(de.times(), (std::vector<int>{92, 95, 0, 93, 1}));

    // Cut: the note-ons leave, the note-offs stay.
    EXPECT_EQ(cutselected(wd), 4);
    EXPECT_EQ(d[0].miditime, 5096);
    EXPECT_EQ(d[1].miditime, 14);
}

TEST(GridEdits, RowCutSilencesAndParks)
{
    List l({{10, 60, true, 1}, {14, 60, false, 1}, {50, 60, true, 1}, {10, 60, true, 2}});
    Offs offs;
    Where w = where(l, 96, 96, 1, ch(1));
    w.off = offs.fn();
    w.from = 0;
    w.to = 40;
    int recorded = 0;
    EXPECT_EQ(rowcut(w, 60, 11, true, [&](const midiftype &) { ++recorded; }), 2);
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(l[0].midinum, 20);
    EXPECT_EQ(l[0].midinote, 11);
    EXPECT_EQ(l[0].miditime, 5096);
    EXPECT_EQ(l[2].miditime, 50);  // outside the range
    EXPECT_EQ(l[3].midinum, 60);   // another channel
    EXPECT_EQ(offs.sent.size(), 2u);
    EXPECT_EQ(rowcut(w, 60, 11, false, nullptr), 1);
}

TEST(GridEdits, ArrangeStepsThroughTheChannelsPitches)
{
    auto build = [] {
        return new List({{1, 60, true}, {3, 60, false}, {5, 64, true}, {7, 64, false}, {9, 67, true}, {11, 67, false},
                         {13, 18, true}, {15, 101, true}, {1, 70, true, 3}});
    };
    struct {
        int m;
        std::vector<int> notes;
    } cases[] = {{1, {64, 64, 67, 67, 60, 60, 18, 101, 70}},
                 {3, {60, 60, 64, 64, 67, 67, 18, 101, 70}},
                 {4, {64, 64, 67, 67, 60, 60, 18, 101, 70}}};
    for (auto &c : cases) {
        std::unique_ptr<List> l(build());
        Where w = where(*l, 96, 96, 1);
        arrange(w, ch(1) | ch(3), c.m, false, nullptr);
        EXPECT_EQ(l->notes(), c.notes) << c.m;
    }
    // A channel outside the used channels is skipped.
    std::unique_ptr<List> l(build());
    Where w = where(*l, 96, 96, 1);
    EXPECT_EQ(arrange(w, ch(3), 1, false, nullptr), 0);
}

TEST(GridEdits, DeleteChanHole)
{
    // Marks 4 and 9: notes of 4..9 leave, later events move 5 earlier (once).
    List l({{4, 60, true}, {6, 60, false}, {9, 62, true}, {20, 62, false}, {12, 64, true}, {16, 64, false},
            {28, 65, true}, {12, 64, true, 2}});
    Where w = where(l, 96, 24, 4, ch(1));
    Offs offs;
    w.off = offs.fn();
    EXPECT_EQ(deletehole(w, 4, 9, 0), 3);  // 4, 9 and 28 (second section)
    EXPECT_EQ(l.times(), (std::vector<int>{5096, 6096, 5096, 15, 7, 11, 5096, 12}));
    // Each note taken out ends at once: the loop no longer plays its note-off.
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{60, 1}, {62, 1}, {65, 1}}));
    // d <= 0 changes nothing.
    List n({{4, 60, true}});
    Where wn = where(n, 96, 24, 4, ch(1));
    EXPECT_EQ(deletehole(wn, 9, 9, 0), 0);
    EXPECT_EQ(deletehole(wn, 10, 6, 0), 0);
    EXPECT_EQ(n[0].miditime, 4);
    // A hole wider than 127 columns closes up by its full width.
    List wide({{10, 60, true}, {400, 60, true}});
    Where ww = where(wide, 500, 500, 1, ch(1));
    deletehole(ww, 20, 320, 0);
    EXPECT_EQ(wide[1].miditime, 100);
    // One-section mode: the hole in section 2 only.
    List s({{4, 60, true}, {28, 60, true}, {40, 60, true}});
    Where w2 = where(s, 96, 24, 4, ch(1));
    deletehole(w2, 4, 9, 2);
    EXPECT_EQ(s.times(), (std::vector<int>{4, 5096, 35}));
}

TEST(GridUndo, FullUndoRedoAndTheLoopLength)
{
    List l({{1, 60, true}, {5, 60, false}});
    Undo u;
    int32_t loop = 96;
    u.take(l.head, loop);
    Where w = where(l, 96, 96, 1);
    int target = 0;
    moveadd(w, 10, row62, Add{}, target);
    moveadd(w, 20, row64, Add{}, target);
    loop = 120;  // the loop changed since
    const int added = l.size();
    Offs offs;
    auto s = u.full(l.head, loop, offs.fn(), true);
    ASSERT_TRUE(s.done);
    EXPECT_EQ(l.size(), 2);
    EXPECT_EQ(loop, 96);
    // The note-on overwritten and the two cut.
    std::vector<std::pair<int, int>> want{{62, 1}, {64, 1}, {60, 1}};
    std::vector<std::pair<int, int>> got = offs.sent;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Redo: a second undo brings the notes back.
    s = u.full(l.head, loop, nullptr, true);
    EXPECT_EQ(l.size(), added);
    EXPECT_EQ(loop, 120);
    // Without redo the same copy is written again and again.
    u.take(l.head, loop);
    l[0].midinum = 50;
    u.full(l.head, loop, nullptr, false);
    l[0].midinum = 51;
    u.full(l.head, loop, nullptr, false);
    EXPECT_EQ(l[0].midinum, 60);
}

TEST(GridUndo, RefusedWithoutACopyOrIntoAnotherList)
{
    List a({{1, 60, true}});
    List b({{1, 70, true}});
    Undo u;
    int32_t loop = 96;
    EXPECT_FALSE(u.full(a.head, loop, nullptr, false).done);
    EXPECT_EQ(a.size(), 1);
    u.take(a.head, loop);
    EXPECT_FALSE(u.full(b.head, loop, nullptr, false).done);
    EXPECT_EQ(b[0].midinum, 70);
    EXPECT_EQ(loop, 96);
}

TEST(GridUndo, SelectionAndLinksTravel)
{
    List l({{1, 60, true}, {5, 60, false}});
    l[0].mmf1coff = &l[1];
    Undo u;
    int32_t loop = 96;
    u.take(l.head, loop);
    l[0].proll = true;
    u.full(l.head, loop, nullptr, false);
    EXPECT_FALSE(l[0].proll);  // as it was when the copy was taken
    EXPECT_EQ(l[0].mmf1coff, &l[1]);
    // A link into a node cut away does not survive.
    List m({{1, 60, true}});
    Undo v;
    v.take(m.head, loop);
    Where w = where(m, 96, 96, 1);
    int target = 0;
    moveadd(w, 10, row62, Add{}, target);
    m[0].mmf1coff = &m[3];
    v.full(m.head, loop, nullptr, false);
    EXPECT_EQ(m[0].mmf1coff, nullptr);
}

TEST(GridUndo, ByChannelAndRange)
{
    List l({{1, 60, true, 2}, {5, 62, true, 3}, {50, 64, true, 2}});
    Undo u;
    int32_t loop = 96;
    u.take(l.head, loop);
    for (int i = 0; i < 3; ++i)
        l[i].midinum = 70;
    Where w = where(l, 96, 96, 1, ch(2));
    w.from = 0;
    w.to = 40;
    auto s = u.chans(w, false, nullptr, false);
    ASSERT_TRUE(s.done);
    EXPECT_EQ(l.notes(), (std::vector<int>{60, 70, 70}));
    // With "Add": channel-2 nodes beyond the copy's length leave the loop; others stay.
    List a({{1, 60, true, 2}});
    Undo ua;
    ua.take(a.head, loop);
    Where wa = where(a, 96, 96, 1, ch(2));
    int target = 0;
    Add add;
    add.chan = 2;
    moveadd(wa, 10, row62, add, target);
    Add add3;
    add3.chan = 3;
    moveadd(wa, 12, row62, add3, target);
    Where keep = wa;
    ua.chans(keep, false, nullptr, false);
    EXPECT_EQ(a[2].miditime, 10);  // without "Add" the added notes stay
    ua.chans(wa, true, nullptr, false);
    EXPECT_EQ(a[2].miditime, 5096);
    EXPECT_EQ(a[5].miditime, 12);
}

// "Chord (KB 'With' pointers)": each call adds the row's note and one note per voice, voice i
// adding its own interval; with "Distrib Chan" each voice takes its channel. Once the row's note
// may be added, the voices follow it even where the at/between rule says no.
TEST(GridEdits, AddChordVoices)
{
    struct Case {
        const char *name;
        std::vector<int> voices;
        std::array<uint8_t, 5> chans;
        bool chord, all, atnotes;
        int col;
        std::vector<std::pair<int, int>> expect;  // (pitch, channel) of the note-ons, in order
    };
    const std::vector<Case> cases{
        {"two voices", {4, 7}, {}, true, false, false, 3, {{62, 1}, {66, 1}, {69, 1}}},
        {"voices by their own channels", {3}, {4, 5, 0, 0, 0}, true, false, false, 3, {{62, 4}, {65, 5}}},
        {"chord off adds the row's note only", {4, 7}, {}, false, false, false, 3, {{62, 1}}},
        {"every section: one pair per voice and section", {12}, {}, true, true, false, 3,
         {{62, 1}, {62, 1}, {74, 1}, {74, 1}}},
        {"at notes only, no note there: nothing", {4}, {}, true, false, true, 4, {}},
    };
    for (const Case &c : cases) {
        List l({{3, 40, true}});
        Where w = where(l, 48, 24, 2);
        w.allsections = c.all;
        Add a;
        a.chord = c.chord;
        a.voices = c.voices;
        a.voicechans = c.chans;
        a.atnotes = c.atnotes;
        int target = 0;
        moveadd(w, c.col, row62, a, target);
        std::vector<std::pair<int, int>> got;
        for (midifpointer p = l.head; p && p->link; p = p->link)
            if (p->midion && p->midinum != 40)
                got.emplace_back(p->midinum, p->midichan);
        EXPECT_EQ(got, c.expect) << c.name;
    }
}

// "H. To Acc/Section": each section in scope snaps the added note to the Acc note at the add's
// time in that section (and takes its channel while the channel spin is 0); "Acc Times Only"
// adds only where the Acc plays, and under "Acc Repeat Count" only where its pattern has a point.
TEST(GridEdits, AddUnderHToAccHarmonizesEachSectionToItsAccNote)
{
    struct Case {
        const char *name;
        std::vector<std::array<int, 2>> acc;  // (time, pitch) on channel 2
        bool timesonly = false, unison = true, rc = false;
        std::vector<int> kps;
        bool atnotes = false;
        chanset32 chans = allbut10;
        std::vector<std::array<int, 3>> want;  // (pitch, time, channel) of the note-ons
    };
    const std::vector<Case> cases{
        {"each section its own Acc note", {{3, 64}, {27, 67}}, false, true, false, {}, false, allbut10,
         {{64, 3, 2}, {67, 27, 2}}},
        {"Acc Times Only: no Acc note in the second section", {{3, 64}}, true, true, false, {}, false, allbut10,
         {{64, 3, 2}}},
        {"H. To Acc/Section2: the chord tones the Acc does not play", {{3, 64}}, false, false, false, {}, false,
         allbut10, {{60, 3, 2}, {60, 27, 1}}},
        {"Acc Repeat Count without a point there: nothing", {{3, 64}, {27, 67}}, true, true, true, {}, false,
         allbut10, {}},
        {"Acc Repeat Count with a point in one section: both", {{3, 64}, {27, 67}}, true, true, true, {27}, false,
         allbut10, {{64, 3, 2}, {67, 27, 2}}},
        {"At Notes Only reads the Grid's channels only", {{3, 64}}, false, true, false, {}, true, ch(1), {}},
        // Once the note may go into the first section the later ones follow; without an Acc
        // note there the whole-Acc set moves it on from 64.
        {"At Notes Only with the note's channel shown", {{3, 64}}, false, true, false, {}, true, ch(5),
         {{64, 3, 2}, {67, 27, 1}}},
    };
    for (const Case &c : cases) {
        List main({{3, 50, true, 5}, {5, 50, false, 5}});
        List acc(std::initializer_list<N>{});
        {
            midifpointer t = acc.head;
            for (auto [time, pitch] : c.acc) {
                t->miditime = time;
                t->midinum = int16_t(pitch);
                t->midion = true;
                t->midichan = 2;
                t->link = newnode();
                t = t->link;
            }
        }
        noteset all;
        for (int n : {60, 64, 67})
            all.add(n);
        expand(all);
        std::bitset<256> kps;
        for (int k : c.kps)
            kps.set(size_t(k));
        noteset built;
        Add::Acc h;
        h.head = acc.head;
        h.chans = ch(2);
        h.all = &all;
        h.unison = c.unison;
        h.timesonly = c.timesonly;
        h.rc = c.rc;
        h.repeatkps = &kps;
        h.built = &built;
        Add a;
        a.capture = true;
        a.acc = &h;
        a.atnotes = c.atnotes;
        Where w = where(main, 48, 24, 2, c.chans);
        int target = 0;
        moveadd(w, 3, row62, a, target);
        std::vector<std::array<int, 3>> got;
        for (midifpointer p = main.head; p && p->link; p = p->link)
            if (p->midion && p->midinum != 50)
                got.push_back({p->midinum, p->miditime, p->midichan});
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// "Drag At Notes Only (MI)" adds only at the keyboard loop's times, "Drag Between Notes Only
// (MI)" only away from them.
TEST(GridEdits, AddAtAndBetweenTheKeyboardLoopTimes)
{
    std::bitset<256> tm, tm5;
    tm.set(3);
    struct Case {
        bool at;
        int col;
        int added;
    };
    for (const Case &c : {Case{true, 3, 1}, Case{true, 4, 0}, Case{false, 3, 0}, Case{false, 4, 1}}) {
        List l(std::initializer_list<N>{});
        Where w = where(l, 96, 96, 1);
        w.allsections = false;
        Add a;
        a.atmi = c.at;
        a.betweenmi = !c.at;
        a.tm = &tm;
        a.tm5 = &tm5;
        int target = 0;
        EXPECT_EQ(moveadd(w, c.col, row60, a, target), c.added) << (c.at ? "at " : "between ") << c.col;
    }
}

// Under Player 1's dice count the add goes to the recording clock's column of each section in
// scope, whatever column the pointer is on.
TEST(GridEdits, AddUnderTheDiceCountTakesTheGivenColumn)
{
    struct Case {
        bool all;
        std::vector<int> times;  // note-on, note-off, ... in list order
    };
    for (const Case &c : {Case{true, {5, 9, 29, 33}}, Case{false, {5, 11}}}) {
        List l(std::initializer_list<N>{});
        Where w = where(l, 48, 24, 2);
        w.allsections = c.all;
        Add a;
        a.ii = 5;
        int target = 0;
        moveadd(w, 3, row62, a, target);
        std::vector<int> got;
        for (midifpointer p = l.head; p && p->link; p = p->link)
            if (p->midinum == 62)
                got.push_back(p->miditime);
        EXPECT_EQ(got, c.times) << (c.all ? "every section" : "one section");
    }
}
