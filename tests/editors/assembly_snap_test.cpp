// The Assembly's time edits on small lists: snap marks and search, the right-drag snap, the
// time rotation, stretch and the notes a drag adds.
#include "editors/AssemblyEdits.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace assembly;

namespace {
struct T {
    int t, num;
    bool on;
    int ch = 1;
};
// Returns a bare head that the caller must free; the tests hand it straight to Owned.
midifpointer build(std::initializer_list<T> ns)
{
    midifpointer h = newlist();
    for (const T &n : ns) {
        midiftype v;
        v.miditime = n.t;
        v.midinum = int16_t(n.num);
        v.midion = n.on;
        v.midichan = uint8_t(n.ch);
        v.midimoveud = true;
        appendnode(h, v);
    }
    return h;
}
// Times come in list order, not sorted, so a comparison also checks which node received which
// time. The end node is left out.
std::vector<int> times(midifpointer h, bool on)
{
    std::vector<int> v;
    for (midifpointer p = h; p && p->link; p = p->link)
        if (p->midion == on)
            v.push_back(p->miditime);
    return v;
}
std::vector<int> ticks(const tickset &s)
{
    std::vector<int> v;
    for (int i = 0; i < 256; ++i)
        if (s[i])
            v.push_back(i);
    return v;
}
// Frees the list when the scope ends, including when a failed ASSERT leaves the test early. Do not
// copy it, as both copies would free the same nodes.
struct Owned {
    midifpointer h;
    ~Owned() { freelist(h); }
};
}  // namespace

TEST(AssemblySnap, SpacingMarksAreTheMultiplesOfEachSpacing)
{
    std::bitset<256> sp;
    sp.set(4);
    sp.set(6);
    const std::vector<int> m = ticks(spacingmarks(sp));
    EXPECT_EQ(std::vector<int>(m.begin(), m.begin() + 6), (std::vector<int>{4, 6, 8, 12, 16, 18}));
    // The next multiple of 4 would be 252, also a multiple of 6, so marks stop short of it. Tick 0
    // is left unmarked although it is a multiple of both spacings.
    EXPECT_EQ(m.back(), 248);
    EXPECT_EQ(m.front(), 4);
}

TEST(AssemblySnap, MidpointGapsSkipEqualTimesAndTheLastEntry)
{
    SnapSets s;
    midmarks({0, 0, 48, 96}, s);
    // 0 and 0: gap 48 (marks 24 and -24, the latter dropped); 48: its next is the last entry,
    // gap 2; 96 (the last): gap 2.
    EXPECT_EQ(ticks(s.after), (std::vector<int>{24, 49, 97}));
    EXPECT_EQ(ticks(s.before), (std::vector<int>{47, 95}));
    SnapSets f;
    midmarks({240, 260, 400}, f);  // the 250..499 halves
    // For 240 the gap to 260 is 20, so the marks lie 10 away at 250 and 230. Tick 250 is still
    // held by the first set. In the second set bit i means tick 250 + i: 260 and 400 use gap 2,
    // giving 261 as bit 11 and 401 as bit 151.
    EXPECT_EQ(ticks(f.after), (std::vector<int>{250}));
    EXPECT_EQ(ticks(f.after5), (std::vector<int>{11, 151}));
    EXPECT_EQ(ticks(f.before), (std::vector<int>{230}));
    EXPECT_EQ(ticks(f.before5), (std::vector<int>{9, 149}));
}

TEST(AssemblySnap, SearchStopsAtTickZeroAndAfterOnePass)
{
    tickset s;
    s.set(10);
    int32_t out = -1;
    EXPECT_TRUE(snapsearch(30, -1, s, false, 96, out));
    EXPECT_EQ(out, 10);
    EXPECT_FALSE(snapsearch(5, -1, s, false, 96, out)) << "never past tick 0";
    // Going up from 50 the search wraps at the loop end, looks at tick 0 and gives up, so the mark
    // at 10 is not reached.
    EXPECT_FALSE(snapsearch(50, 1, s, false, 96, out)) << "a forward search ends at 0";
    s.set(0);
    EXPECT_TRUE(snapsearch(50, 1, s, false, 96, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(snapsearch(50, 1, s, false, 0, out)) << "no loop, no search";
    tickset five;
    five.set(20);  // tick 270
    EXPECT_TRUE(snaptime(300, -1, s, five, 400, out));
    EXPECT_EQ(out, 270);
    EXPECT_FALSE(snaptime(500, -1, s, five, 600, out));
}

TEST(AssemblySnap, RightDragSnapMovesToTheNextMarkAndItsNoteOffFollows)
{
    Owned l{build({{30, 60, true, 2}, {34, 60, false, 2}, {90, 62, true, 2}})};
    SnapSets s;
    s.after.set(40);
    RightSnap o;
    o.chan = 2;
    o.step = 1;
    o.loop = 96;
    // The count is of moved notes: 30 goes to 40 and its note-off from 34 to 44 with it, but the
    // note-off adds nothing to the count.
    EXPECT_EQ(movetmright(l.h, o, s), 1);
    EXPECT_EQ(times(l.h, true), (std::vector<int>{40, 90}));  // no mark after 90 before the end
    EXPECT_EQ(times(l.h, false), (std::vector<int>{44}));
    o.tm2 = true;  // before-marks
    s.before.set(20);
    o.step = -1;
    movetmright(l.h, o, s);
    // With tm2 the search reads just the before-marks. The note at 90 therefore passes the
    // after-mark at 40 and lands on 20 together with the other one.
    EXPECT_EQ(times(l.h, true), (std::vector<int>{20, 20}));
}

TEST(AssemblySnap, TimeRotationUpDownAndByLp)
{
    Owned l{build({{10, 60, true, 3}, {40, 62, true, 3}, {70, 64, true, 3}, {50, 1, true, 4}})};
    TmOnly o;
    o.chan = 3;
    o.loop = 192;
    o.up = true;
    tmonly(l.h, o);
    // Each channel 3 note takes the time of the next one in the list and the last takes the
    // first's; the channel 4 note keeps 50.
    EXPECT_EQ(times(l.h, true), (std::vector<int>{40, 70, 10, 50}));
    Owned d{build({{10, 60, true, 3}, {40, 62, true, 3}, {70, 64, true, 3}})};
    o.up = false;
    tmonly(d.h, o);
    // A down step mirrors the times, first with last and so on inward, instead of rotating them
    // the other way. That is why a second down step restores the list.
    EXPECT_EQ(times(d.h, true), (std::vector<int>{70, 40, 10}));
    tmonly(d.h, o);
    EXPECT_EQ(times(d.h, true), (std::vector<int>{10, 40, 70})) << "two down steps restore";
    Owned b{build({{150, 60, true, 3}, {144, 62, true, 3}})};
    o.bylp = true;
    o.numinloop = 48;
    tmonly(b.h, o);
    // By-loop mode adds numinloop: 150 + 48 = 198 wraps to 6, but 144 + 48 = 192 equals the loop
    // length and is left there.
    EXPECT_EQ(times(b.h, true), (std::vector<int>{6, 192}));
}

// "Swing": only notes on the swing grid of their section (offset a multiple of swngmod) take
// the neighbour's time; notes past the last section and off the grid keep theirs.
TEST(AssemblySnap, SwingRotatesOnlyTheNotesOnTheSwingGrid)
{
    const std::vector<std::tuple<bool, int, std::vector<int>>> cases = {
        {true, 3, {4, 4, 48, 51, 200, 200}},
        {false, 3, {200, 4, 48, 6, 4, 200}},
        {true, 4, {4, 6, 6, 51, 51, 200}},
    };
    for (const auto &[up, mod, want] : cases) {
        Owned l{build({{0, 60, true, 3}, {3, 60, false, 3}, {4, 62, true, 3}, {6, 64, true, 3}, {48, 65, true, 3},
                       {50, 65, false, 3}, {51, 67, true, 3}, {200, 69, true, 3}, {6, 1, true, 4}, {230, 70, true, 3}})};
        TmOnly o;
        o.chan = 3;
        o.loop = 220;  // the note at 230 lies past the loop: never taken
        o.up = up;
        o.swing = true;
        o.numinloop = 48;
        o.sections = 4;
        o.swngmod = mod;
        ASSERT_TRUE(tmonly(l.h, o));
        std::vector<int> got = times(l.h, true);
        EXPECT_EQ(got[6], 6) << "another channel";
        EXPECT_EQ(got[7], 230) << "past the loop";
        got.erase(got.begin() + 6, got.end());
        EXPECT_EQ(got, want) << "up " << up << " swngmod " << mod;
        if (up && mod == 3) {
            // The note-off at 3 is on the grid and takes 50; the one at 50 has offset 2 and keeps
            // its time.
            EXPECT_EQ(times(l.h, false), (std::vector<int>{50, 50})) << "note-offs rotate among themselves";
        }
    }
}

TEST(AssemblySnap, StretchAndCompressKeepTheLoop)
{
    const std::vector<std::tuple<int, bool, std::vector<int>>> cases = {
        {4, false, {0, 72, 144}}, {4, true, {0, 36, 72}}, {1, true, {0, 16, 32}}};
    for (const auto &[sections, compress, want] : cases) {
        Owned l{build({{0, 60, true, 5}, {48, 60, false, 5}, {96, 62, true, 5}, {96, 62, true, 6}})};
        EXPECT_EQ(stretchcom(l.h, 5, 0, sections, compress, 96), 3);
        std::vector<int> got;
        for (midifpointer p = l.h; p->link; p = p->link)
            if (p->midichan == 5)
                got.push_back(p->miditime);
        EXPECT_EQ(got, want) << sections << compress;
        EXPECT_EQ(l.h->link->link->link->miditime, 96) << "other channels stay";
    }
    Owned m{build({{96, 60, true, 5}})};
    EXPECT_EQ(stretchcom(m.h, 5, 1u << 5, 4, false, 96), 0) << "a Mix-muted channel stays";
    // Removed and deleted notes stay out of the loop however often the channel is compressed;
    // a note a stretch pushed past the loop end comes back.
    Owned r{build({{5096, 60, true, 5}, {6130, 62, true, 5}, {40, 60, false, 5}, {144, 64, true, 5}})};
    for (int i = 0; i < 20; ++i)
        stretchcom(r.h, 5, 0, 4, true, 96);
    EXPECT_EQ(r.h->miditime, 5096);
    EXPECT_EQ(r.h->link->miditime, 6130);
    EXPECT_LT(r.h->link->link->link->miditime, 96);
}

namespace {
// Four sections of 48 fill the 192-tick loop. The clock position is left for the test to set,
// since it decides where the notes fall.
AddOpts addopts(AddKind k)
{
    AddOpts o;
    o.kind = k;
    o.chan = 4;
    o.note = 64;
    o.loop = 192;
    o.numinloop = 48;
    o.sections = 4;
    o.durv2 = 4;
    o.slot = 3;
    return o;
}
}  // namespace

TEST(AssemblySnap, AddedNotesRepeatPerSectionAtTheClockPosition)
{
    SnapSets s;
    struct Case {
        uint16_t clock;
        int atloop;
        std::vector<int> ons;
    };
    // 100 mod 48 is 4, repeated in each section; atloop 2 keeps just the second and 5 exceeds the
    // four sections. At clock 96 the remainder is 0, which counts as a section's end: 48, 96, 144,
    // and 192 wrapped to 0.
    const Case cases[] = {{100, 0, {4, 52, 100, 148}}, {100, 2, {52}}, {96, 0, {48, 96, 144, 0}}, {100, 5, {}}};
    for (const Case &c : cases) {
        Owned l{newlist()};
        AddOpts o = addopts(AddKind::addchann);
        o.mtimercnt = c.clock;
        o.atloop = c.atloop;
        EXPECT_EQ(addnotes(l.h, o, s), int(c.ons.size()));
        EXPECT_EQ(times(l.h, true), c.ons) << c.clock << " " << c.atloop;
        // Two closing nodes parked 5000 ticks beyond the loop end; the second ends the list.
        midifpointer last = lastnode(l.h);
        EXPECT_EQ(last->miditime, 192 + 5000);
        // Each added note contributes two nodes and the first closing node one more; the second
        // closing node is the end node and is not counted.
        EXPECT_EQ(listcount(l.h), int(c.ons.size()) * 2 + 1);
    }
    Owned l{newlist()};
    AddOpts o = addopts(AddKind::addchann);
    o.mtimercnt = 100;
    addnotes(l.h, o, s);
    const midiftype &on = *l.h, &off = *l.h->link;
    EXPECT_EQ(on.vol, 97);
    EXPECT_EQ(off.vol, 124);
    EXPECT_EQ(off.miditime, 8);
    EXPECT_EQ(on.but, 3);
    EXPECT_EQ(on.but2, 3);
    EXPECT_TRUE(on.midimoveud);
    o.time2 = true;
    Owned t{newlist()};
    EXPECT_EQ(addnotes(t.h, o, s), 0);
    EXPECT_EQ(listcount(t.h), 1) << "only the closing nodes";
}

TEST(AssemblySnap, AddedNotesSnapToTheMarks)
{
    SnapSets s;
    s.after.set(60);
    s.after.set(120);
    AddOpts o = addopts(AddKind::rtck);
    o.numinloop = 64;
    o.sections = 3;
    o.mtimercnt = 50;
    o.mvtm = true;
    Owned a{newlist()};
    addnotes(a.h, o, s);
    // The raw times are 50, 114 and 178. The first two move up to 60 and 120, while 178 finds no
    // mark before the loop end and stays.
    EXPECT_EQ(times(a.h, true), (std::vector<int>{60, 120, 178}));
    EXPECT_EQ(a.h->link->miditime, 64) << "the note-off follows the snapped note-on";
    // Backward with no marked tick: the notes stay.
    SnapSets none;
    o.kind = AddKind::rtck2;
    Owned b{newlist()};
    addnotes(b.h, o, none);
    EXPECT_EQ(times(b.h, true), (std::vector<int>{50, 114, 178}));
    // Backward to the previous before-mark.
    SnapSets before;
    before.before.set(40);
    o.tm2 = true;
    Owned c{newlist()};
    addnotes(c.h, o, before);
    // A backward search can cross section borders, so all three notes fall back to the single mark
    // at 40.
    EXPECT_EQ(times(c.h, true), (std::vector<int>{40, 40, 40}));
}

TEST(AssemblySnap, AddInTm2ModeSkipsPastFollowingNoteTimes)
{
    SnapSets s;
    for (int t : {52, 53, 54})
        s.tm.set(t);
    AddOpts o = addopts(AddKind::addchann);
    o.sections = 1;
    o.numinloop = 192;
    o.mvtm = o.tm2 = true;
    o.mtimercnt = 52;
    Owned a{newlist()};
    addnotes(a.h, o, s);
    EXPECT_EQ(times(a.h, true), (std::vector<int>{55}));
    // The note-on skips the occupied ticks 52 to 54, but its note-off stays at 52 + 4 = 56. The
    // 5192 is the first closing node, which reads as a note-off.
    EXPECT_EQ(times(a.h, false), (std::vector<int>{56, 5192})) << "the note-off keeps the unsnapped time";
    o.mtimercnt = 30;  // not a note time: stays
    Owned b{newlist()};
    addnotes(b.h, o, s);
    EXPECT_EQ(times(b.h, true), (std::vector<int>{30}));
}
