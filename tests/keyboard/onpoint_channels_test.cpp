// The octave capture and flip, the fall-back chord search, the Acc trigger's nearest chord
// tone and the notes "Rec" writes into the list.
#include "KbFixture.h"

#include "editors/pianorollUnit.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/OnPointEdits.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace onpoint;

// Value copy of the list fields these tests compare, so that a whole list can be checked with one
// EXPECT_EQ. Fields left out here, such as midinote, midimoveud and onptgroup, need checks of
// their own.
struct N {
    int t, num;
    bool on;
    int ch;
    bool operator==(const N &) const = default;
};
// Stays in the namespace of N, where argument-dependent lookup lets gtest find it and print
// readable nodes on a failure.
std::ostream &operator<<(std::ostream &o, const N &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

// Appends the nodes in the order given, without sorting by time. The caller owns the list and
// releases it with freelist.
midifpointer build(std::initializer_list<N> nodes)
{
    midifpointer h = newlist();
    for (const N &n : nodes) {
        midiftype v;
        v.miditime = n.t;
        v.midinum = static_cast<int16_t>(n.num);
        v.midion = n.on;
        v.midichan = static_cast<uint8_t>(n.ch);
        appendnode(h, v);
    }
    return h;
}

// Stops at the node without a link, which is the list's empty end node, so both a null head and an
// empty list give an empty vector.
std::vector<N> nodes(midifpointer h)
{
    std::vector<N> v;
    for (midifpointer n = h; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion, n->midichan});
    return v;
}

pcset pcs(std::initializer_list<int> l)
{
    pcset s = 0;
    for (int p : l)
        pcAdd(s, p);
    return s;
}

// Rotates a set of classes 1..12 up by k - 1 semitones.
pcset rot(pcset s, int k)
{
    pcset r = 0;
    for (int p = 1; p <= 12; ++p)
        if (pcHas(s, p))
            pcAdd(r, (p - 1 + k - 1) % 12 + 1);
    // Classes count from 1, so the sum is taken from 0 and shifted back. For p = 12 and k = 2 this
    // is (11 + 1) % 12 + 1 = 1, and k = 1 leaves the set as it is.
    return r;
}

TEST(OnPointOct, FlipAndCapture)
{
    midifpointer h = build({{0, 60, true, 1}, {4, 60, false, 1}, {8, 64, true, 1}, {9, 0, true, 1},
                            {10, 40, true, 2}, {12, 19, true, 1}, {14, 70, false, 1},
                            {16, 200, false, 1}});
    chansets sus;
    sus[1].set(99);  // emptied first
    octcapture(sus, h, 1u << 1);
    EXPECT_FALSE(sus[1].test(99));
    EXPECT_TRUE(sus[1].test(60));
    EXPECT_TRUE(sus[1].test(64));
    EXPECT_FALSE(sus[1].test(19));  // below 20
    EXPECT_FALSE(sus[1].test(70));  // a note-off
    EXPECT_TRUE(sus[2].none());     // channel not played

    // The direction depends on the pitch: 19 and 60 go up twelve, 64 and 70 go down twelve, while
    // 0 and 200 stay. Note-offs flip by the same rule as note-ons, which keeps each pair on one
    // pitch. Note 19 moves here although the capture skipped it, so the two do not share a lower
    // limit.
    octflip(h, 1u << 1);
    EXPECT_EQ(nodes(h), (std::vector<N>{{0, 72, true, 1}, {4, 72, false, 1}, {8, 52, true, 1},
                                        {9, 0, true, 1}, {10, 40, true, 2}, {12, 31, true, 1},
                                        {14, 58, false, 1}, {16, 200, false, 1}}));
    freelist(h);
}

// Builds a small chord library by hand, so that the rows the search can meet, and their order, are
// known to each test.
class FallChord : public ::testing::Test {
protected:
    Array1<llmajorrec, 128> lib{};
    // Fills row j with the twelve transpositions of s, majorset[1] being s itself, and sets setnum
    // to the number of classes in it. The two must agree, as the search looks for chords of a
    // certain size.
    void row(int j, pcset s)
    {
        for (int k = 1; k <= 12; ++k)
            lib[j].majorset[k] = rot(s, k);
        lib[j].setnum = static_cast<uint16_t>(std::popcount(static_cast<unsigned>(s)));
    }
};

TEST_F(FallChord, WhileMovingOneClassSmallerThanTheShownChord)
{
    // Rows from the top of the library down; the built-in count is 6, so rows 5..2 are tried.
    row(2, pcs({C, E, G}));     // major triad from C
    row(3, pcs({C, Ds, G}));    // minor triad from C
    row(4, pcs({C, E, G, B}));  // four notes: never a fit for a four-class chord
    // Its third transposition, two semitones up, turns D F A into E G B, the answer expected first
    // below.
    row(5, pcs({D, F, A}));     // a minor triad from D
    const pcset cmaj7 = pcs({C, E, G, B});
    // The top row (minor triads) is tried first: E-G-B lies in C-E-G-B and holds E.
    EXPECT_EQ(fallchord(lib, 6, cmaj7, pcs({E}), 0, true), pcs({E, G, B}));
    // Holding C as well only the major triad from C fits.
    EXPECT_EQ(fallchord(lib, 6, cmaj7, pcs({C, E}), 0, true), pcs({C, E, G}));
    // C# is not in the shown chord, so no chord lying inside it can hold C#, and the empty set
    // comes back.
    EXPECT_EQ(fallchord(lib, 6, cmaj7, pcs({Cs}), 0, true), 0);
}

TEST_F(FallChord, AfterAReleaseSuccessiveCallsCycle)
{
    // Inside C E G B two triads hold both E and G: C E G from row 2, and E G B from row 3 moved up
    // four semitones.
    row(2, pcs({C, E, G}));
    row(3, pcs({C, Ds, G}));
    const pcset shown = pcs({C, E, G, B});
    const pcset moved = pcs({E, G});
    const pcset first = fallchord(lib, 4, shown, moved, 0, false);
    ASSERT_NE(first, 0);
    // Passing the previous answer back in is what makes the search go on to the other triad.
    const pcset second = fallchord(lib, 4, shown, moved, first, false);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    for (pcset t : {first, second}) {
        // The first check says the answer lies inside the shown chord, the second that it keeps
        // all the moved classes.
        EXPECT_EQ(t & ~shown, 0);
        EXPECT_EQ(moved & ~t, 0);
    }
    // The shown chord itself is never the answer.
    EXPECT_EQ(fallchord(lib, 4, pcs({C, E, G}), pcs({C, E, G}), 0, false), 0);
}

TEST(OnPointStorerid, NearestChordToneUpwardFirst)
{
    // Only these three voices have a pitch, so the expected targets can be worked out by hand. For
    // G alone, 67 is 27 semitones above 40 and out of reach.
    voicetable t{};
    t[C][6].note = 60;
    t[E][6].note = 64;
    t[G][6].note = 67;
    struct Case {
        pcset chord;
        int g, want;
    } cases[] = {
        {pcs({C, E}), 62, 64},   // 63 and 61 miss, 64 before 60
        {pcs({C}), 62, 60},      // only downward
        {pcs({C, E, G}), 64, 67},  // g leaves the set: 67 (3 up) before 60 (4 down)
        {pcs({G}), 40, 40},      // nothing within 11: stays
    };
    for (const Case &c : cases) {
        // The note-off has to move with its note-on, or the new pitch would never be ended. The
        // node on channel 3 lies outside the channel mask and must keep its pitch.
        midifpointer h = build({{0, c.g, true, 1}, {5, c.g, false, 1}, {6, c.g, true, 3}});
        storerid(h, 1u << 1, c.chord, t, c.g);
        EXPECT_EQ(nodes(h), (std::vector<N>{{0, c.want, true, 1}, {5, c.want, false, 1},
                                            {6, c.g, true, 3}}))
            << c.g;
        freelist(h);
    }
}

TEST(OnPointRec, WhereTheNotesGo)
{
    std::bitset<256> captured;
    captured.set(5);
    struct Case {
        const char *what;
        RecIn in;
        bool on;
        std::vector<N> want;
    };
    // Gives each case a fresh input, so that a case states only what it changes. With 96 ticks a
    // section in a loop of 384, counter 10 repeats at 10, 106, 202 and 298. The input keeps a
    // pointer to captured, which must outlive the cases.
    auto base = [&] {
        RecIn r;
        r.running = true;
        r.mtimercnt = 10;
        r.numinloop = 96;
        r.mainloop = 384;
        r.samSpin = 4;
        r.moct = 0;
        r.tmonlyset = &captured;
        return r;
    };
    std::vector<Case> cases;
    cases.push_back({"straight repeat: every section", base(), true,
                     {{10, 60, true, 4}, {106, 60, true, 4}, {202, 60, true, 4}, {298, 60, true, 4}}});
    {
        RecIn r = base();
        // The third section starts at 2 * 96 = 192, so counter 10 lands on 202 and the other
        // sections get nothing.
        r.atloop = 3;
        cases.push_back({"one section chosen", r, true, {{202, 60, true, 4}}});
    }
    {
        RecIn r = base();
        // Against the straight repeat only the third copy moves, from 202 to 250, which is 48
        // ticks later.
        r.style = 1;  // odd sections plain, even a quarter longer
        cases.push_back({"style 1", r, true,
                         {{10, 60, true, 4}, {106, 60, true, 4}, {250, 60, true, 4}, {298, 60, true, 4}}});
    }
    {
        RecIn r = base();
        // Two ticks before 0 is -2, which wraps to 384 - 2 = 382.
        r.mtimercnt = 0;
        r.samSpin = 1;
        cases.push_back({"note-off two ticks before, wrapped into the loop", r, false,
                         {{382, 50, false, 4}}});
    }
    {
        RecIn r = base();
        // Snapping writes one position and no copies in other sections. The note-on goes to 255,
        // and the note held before, 50, is ended one tick earlier at 254.
        r.snapto = true;
        r.mtimercnt = 260;
        cases.push_back({"snap to the captured time in the second half", r, true,
                         {{254, 50, false, 4}, {255, 60, true, 4}}});
    }
    for (int cnt : {3, 600}) {
        RecIn r = base();
        r.snapto = true;
        r.mtimercnt = cnt;  // 3: the captured 5 lies after it; 600: beyond the rule
        cases.push_back({"snap without a captured time appends nothing", r, true, {}});
    }
    {
        RecIn r = base();
        // While paused the time comes from ttmp2, so the note lands on 44 and the counter's 10 is
        // ignored.
        r.playpause = true;
        r.ttmp2 = 44;
        cases.push_back({"paused: one note at the paused position", r, true, {{44, 60, true, 4}}});
        cases.push_back({"paused: a note-off only with the Repeat Count", r, false, {}});
    }
    {
        RecIn r = base();
        r.mainloop = 0;
        cases.push_back({"empty loop", r, true, {}});
        r = base();
        r.running = false;
        cases.push_back({"no loop running", r, true, {}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The note-offs written carry this number, not the 60 passed in, which is why the expected
        // lists end note 50. Declared inside the loop, it starts at 50 for every case.
        int16_t lgnumall = 50;
        midifpointer h = newlist();
        int32_t gfrom = 0;
        addchannop(lgnumall, h, c.in, 60, 4, c.on, gfrom);
        EXPECT_EQ(nodes(h), c.want);
        // The comparison above does not see these two fields, yet each new node must carry the
        // flag and the class that belongs to its pitch.
        for (midifpointer n = h; n && n->link; n = n->link) {
            EXPECT_TRUE(n->midimoveud);
            EXPECT_EQ(n->midinote, noteClass(n->midinum));
        }
        EXPECT_EQ(lastnode(h)->midinum, 0);  // the list keeps its empty end node
        freelist(h);
    }
}

// ------------------------------------------------------------------ the handlers

class OnPointChannels : public KeyboardTest {
protected:
    // These controls belong to the program's own window, not to the test object, so they are put
    // back before the base teardown runs.
    void TearDown() override
    {
        for (TCheckBox *b : {pg->Oct, pg->plussoff, pg->rec, pg->playonmouse})
            b->setChecked(false);
        pg->FollowOnPoint->setChecked(false);
        pg->All1->setChecked(true);
        KeyboardTest::TearDown();
    }
};

TEST_F(OnPointChannels, OctRightClickFlipsTheChannelsAndResets)
{
    playMain({{0, 60, 1}, {4, 60, 0}, {8, 64, 1}, {12, 64, 0}}, 96);
    mp->chanset = 1u << 1;
    // A left release must leave the list alone; only the right button flips it.
    kbonpoint::OctMouseUp(*pg, mbLeft);
    EXPECT_EQ(mainst->midinum, 60);
    mem->clearSent();
    kbonpoint::OctMouseUp(*pg, mbRight);
    std::vector<int> got;
    for (midifpointer n = mainst; n->link; n = n->link)
        got.push_back(n->midinum);
    EXPECT_EQ(got, (std::vector<int>{72, 72, 52, 52}));
    EXPECT_FALSE(sent().empty());
}

TEST_F(OnPointChannels, OctArmsGroupsAndCaptures)
{
    playMain({{0, 60, 1}, {4, 60, 0}, {8, 64, 1}}, 96);
    mainst->link->link->midichan = 2;
    mp->chanset = (1u << 1) | (1u << 2);
    // Both channels are selected but only channel 2 counts as used, which is why the capture below
    // holds 64 for channel 2 and nothing for channel 1.
    mp->chansused = 1u << 2;
    pg->FollowOnPoint->setChecked(true);
    int pc = 0, col = 0;
    // Looks up a key that plays 60 in the current layout, so the test does not depend on where
    // that note sits. Both loops stop at the first hit.
    for (int c = 1; c <= 12 && !pc; ++c)
        for (int o = 3; o <= 6 && !pc; ++o)
            if (LayoutForm->plonums[c][o].note == 60)
                pc = c, col = o;
    ASSERT_NE(pc, 0);
    keypos[pc]->marked[col] = true;
    pg->playonmouse->setChecked(true);
    pg->vol->setChecked(true);
    // Checking the box runs its handler, so the marks, the list and the channels above must be in
    // place before this line.
    pg->Oct->setChecked(true);
    EXPECT_FALSE(pg->vol->Checked());
    EXPECT_FALSE(pg->FollowOnPoint->Checked());
    EXPECT_EQ(pg->snaplist, mainst);
    // One marked key makes one group. Both the note-on and the note-off of 60 join it, while the
    // unmarked 64 stays in group 0.
    EXPECT_EQ(pg->butmvcnt, 1);
    EXPECT_EQ(mainst->onptgroup, 1);
    EXPECT_TRUE(mainst->midimove);
    EXPECT_EQ(mainst->link->onptgroup, 1);
    EXPECT_EQ(mainst->link->link->onptgroup, 0);
    EXPECT_TRUE(kbonpoint::chan().sustar[2].test(64));
    EXPECT_TRUE(kbonpoint::chan().sustar[1].none());
}

TEST_F(OnPointChannels, RecIntoAccMarksTheAccListStored)
{
    playMain({{0, 60, 1}}, 96);
    midifpointer acc = newlist();
    midifpointer old = mp->mfsustst;
    mp->mfsustst = acc;
    mp->taddspin->setValue(1);
    // Cleared first, so that finding it set afterwards shows that the write into the Acc list did
    // it.
    mp->msustinit = false;
    mp->samSpin->setValue(1);
    mp->mtimercnt = 7;
    mp->numinloop = 96;
    pg->setacc->setChecked(true);
    pg->addchannop(62, 4, true);
    EXPECT_TRUE(mp->msustinit);
    EXPECT_EQ(mp->accLoopLength(), 96);
    EXPECT_EQ(nodes(acc), (std::vector<N>{{7, 62 + pg->moct, true, 4}}));
    EXPECT_EQ(nodes(mainst).size(), 1u);
    pg->setmain->setChecked(true);
    // The player gets its own list back before the test's list is freed, or it would be left
    // pointing at released nodes.
    mp->mfsustst = old;
    freelist(acc);
}

}  // namespace
