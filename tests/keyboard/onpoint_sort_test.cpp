// The channel sort and pairing of Main against a second list, the repeat division, and the
// "Mv Vc" arming and "KP" merge of whole lists.
#include "keyboard/OnPointCmds.h"
#include "keyboard/OnPointSort.h"

#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace onpoint;

namespace {

// Runs the list operations on small hand-built lists and compares each whole list, as text, with
// the expected result. SetUp points the input at the fixture's two lists, so a test adds notes to
// them, changes single fields of the input and calls run(), which sorts and pairs in place. The
// two channel sets keep their values between runs. The repeat division works on bit sets and needs
// no list, so its test stands outside the fixture. TearDown frees whatever the two list members
// point to at that moment.
struct Lists : ::testing::Test {
    midifpointer main = newlist(), acc = newlist();
    std::vector<edits::sortentry> table = std::vector<edits::sortentry>(501);
    SortIn in;
    chanset32 mset = 0, copset = 0;
    void SetUp() override
    {
        in.main = main;
        in.second = acc;
        in.mainloop = 96;
        // Bit n stands for channel n, so this admits channel 1, the default of add().
        in.chanset = in.chansused = 1u << 1;
    }
    void TearDown() override
    {
        freelist(main);
        freelist(acc);
    }
    // Nodes keep the order of the calls, whatever their times, so a test's expected text follows
    // that order. The returned node lets a test watch one note being edited in place.
    static midifpointer add(midifpointer l, int note, int time, bool on = true, int vol = 64, int chan = 1)
    {
        midiftype n{};
        n.midinum = static_cast<int16_t>(note);
        n.miditime = time;
        n.midion = on;
        n.vol = static_cast<int16_t>(vol);
        n.midichan = static_cast<uint8_t>(chan);
        return appendnode(l, n);
    }
    static std::vector<std::string> notes(midifpointer l)
    {
        std::vector<std::string> v;
        // The last node, the one without a link, is an end marker and holds no note; an empty list
        // therefore gives an empty vector.
        for (midifpointer p = l; p->link; p = p->link)
            v.push_back(std::to_string(p->midinum) + (p->midion ? "@" : " off@") + std::to_string(p->miditime) +
                        " v" + std::to_string(p->vol));
        return v;
    }
    void run() { channelsort(table, in, mset, copset); }
};

TEST_F(Lists, OnePairIsUsedWithoutSorting)
{
    midifpointer a = add(main, 60, 10);
    add(acc, 67, 30);
    run();
    EXPECT_EQ(a->miditime, 30);
    EXPECT_EQ(a->midinum, 60);
    // The time is already 30 from the first run, so only the pitch can still change here.
    in.syncnotes = true;
    run();
    EXPECT_EQ(a->midinum, 67);
}

TEST_F(Lists, MainSortedByPitchTakesTheAccTimesInPitchOrder)
{
    add(main, 64, 0, true, 100);
    // Each note-off keeps its distance of 4 ticks: 64 moves to 20 and ends at 24, 60 moves to 5
    // and ends at 9. The nodes are not reordered by time, which is why 64's note-off stands before
    // its note-on in the result.
    add(main, 64, 4, false, 0);
    add(main, 60, 10, true, 50);
    add(main, 60, 14, false, 0);
    add(acc, 67, 20);
    add(acc, 62, 5);
    run();
    // Dealt out by pitch, velocities stay in their slots; the Acc list in pitch order gives
    // 5 to the lowest note and 20 to the next; each note-off follows its note.
    EXPECT_EQ(notes(main), (std::vector<std::string>{"60@5 v100", "64 off@24 v0", "64@20 v50", "60 off@9 v0"}));
    EXPECT_EQ(notes(acc), (std::vector<std::string>{"62@5 v64", "67@20 v64"}));
    EXPECT_EQ(mset, 1u << 1);
    EXPECT_EQ(copset, 1u << 1);
}

TEST_F(Lists, ReverseModeGivesTheLowestMainNoteTheHighestAccNotesTime)
{
    // Without this flag 60 would take 5 from 62; with it 60 takes 20 from 67.
    in.shiftsort = true;
    add(main, 60, 0);
    add(main, 64, 10);
    add(acc, 62, 5, true, 11);
    add(acc, 67, 20, true, 22);
    run();
    EXPECT_EQ(notes(main), (std::vector<std::string>{"60@20 v64", "64@5 v64"}));
    // Written back reversed, velocities included.
    EXPECT_EQ(notes(acc), (std::vector<std::string>{"67@20 v22", "62@5 v11"}));
}

TEST_F(Lists, AFailingPairUsesUpItsPartner)
{
    add(main, 60, 0);
    // The partners are 30, 40 and 50 in turn. If the muted note were skipped without using one up,
    // 64 would land on 40 instead of 50.
    add(main, 0, 5);  // muted: not sorted, but it takes the second Acc note out of the pairing
    add(main, 64, 10);
    add(acc, 62, 30);
    add(acc, 65, 40);
    add(acc, 67, 50);
    run();
    EXPECT_EQ(notes(main), (std::vector<std::string>{"60@30 v64", "0@5 v64", "64@50 v64"}));
}

TEST_F(Lists, ChannelsOutsideTheSetsAndPlayer2AreLeftAlone)
{
    add(main, 64, 0, true, 64, 2);
    add(main, 60, 10, true, 64, 2);
    add(acc, 62, 5, true, 64, 2);
    run();
    EXPECT_EQ(notes(main), (std::vector<std::string>{"64@0 v64", "60@10 v64"}));
    in.chanset |= 1u << 2;
    in.chansused |= 1u << 2;
    // Channel 2 is now in both sets, so player 2 being active is the one thing left that keeps its
    // notes in place.
    in.p2active = true;
    // Starting from a nonzero value shows that the run clears the set itself.
    mset = copset = 7;
    run();
    EXPECT_EQ(mset, 0u);
    EXPECT_EQ(notes(main), (std::vector<std::string>{"64@0 v64", "60@10 v64"}));
}

TEST_F(Lists, PitchPairingRelabelsFromTheKeysOrKeepsTheClass)
{
    voicetable t{};
    // The other entries are 0, and neither 67 nor 70 is a multiple of 12, so those entries can't
    // match by octave.
    t[5][4].note = 55;  // class 5's key in column 4 holds 55
    in.plonums = &t;
    in.syncnotes = true;
    midifpointer a = add(main, 60, 0);
    a->midinote = 11;
    midifpointer b = add(main, 61, 10);
    b->midinote = 12;
    add(acc, 67, 0);  // an octave above 55: class 5
    add(acc, 70, 10); // no key holds it: the class stays
    run();
    EXPECT_EQ(a->midinum, 67);
    EXPECT_EQ(a->midinote, 5);
    EXPECT_EQ(b->midinum, 70);
    EXPECT_EQ(b->midinote, 12);
}

// In the first case 3 and 6 both divide all five positive times, and 3 wins. The present count 2
// divides them too, yet the result moves on from it.
TEST(RepeatDivision, Cases)
{
    struct Case {
        const char *what;
        int count;
        std::vector<int> times;
        bool paused;
        int want, wantv2;
    } cases[] = {
        {"two candidates count 5: the smaller", 2, {0, 6, 12, 18, 24, 30}, true, 3, 3},
        {"no candidate above 50", 50, {0, 10, 20}, true, 50, 50},
        {"no positive multiple: at least 2", 1, {0}, true, 2, 2},
        {"playing without repeatbool2: only repeatv2", 1, {4, 8}, false, 1, 2},
    };
    for (const Case &c : cases) {
        std::bitset<256> kps, kps2, nly;
        kps[7] = true;
        for (int t : c.times)
            nly[static_cast<size_t>(t)] = true;
        ArrayR<uint8_t, 0, 250> ar{};
        ar[7] = static_cast<uint8_t>(c.count);
        // The 9 is a marker: finding it afterwards means the field was not written, as expected
        // while playing.
        uint8_t v = 9, vv = 9, v2 = 0;
        RepeatFields f{&kps, &kps2, 7, &ar, &nly, &v, &vv};
        repeatdivide(f, v2, c.paused, false);
        EXPECT_EQ(ar[7], c.want) << c.what;
        EXPECT_EQ(v2, c.wantv2) << c.what;
        EXPECT_EQ(v, c.paused ? c.want : 9) << c.what;
        EXPECT_EQ(vv, c.paused ? c.want : 9) << c.what;
    }
    // No position placed: nothing changes, not even at the current position.
    std::bitset<256> none, nly;
    // This time would offer divisors if a position were placed, so the unchanged values come from
    // the empty position set alone.
    nly[6] = true;
    ArrayR<uint8_t, 0, 250> ar{};
    uint8_t v = 9, v2 = 0;
    repeatdivide({&none, nullptr, 0, &ar, &nly, &v, nullptr}, v2, true, true);
    EXPECT_EQ(ar[0], 0);
    EXPECT_EQ(v, 9);
}

TEST_F(Lists, MvVcArmingCapturesAndGroups)
{
    OnPointState s;
    std::vector<midicint> cintime(3);
    pcset fallset1 = 0;
    keyposrec rec{};
    Array1<keyposrec *, 12> keys{};
    for (int c = 1; c <= 12; ++c)
        keys[c] = &rec;
    keyposrec marked{};
    // Just one key is marked, and its column holds 60. Pitch 60 alone is therefore armed, while 62
    // is captured but gets no midimove.
    marked.marked[4] = true;
    keys[5] = &marked;
    voicetable t{};
    t[5][4].note = 60;
    ArmIn a;
    a.head = main;
    a.mainloop = 96;
    a.chansetglob = 1u << 1;
    a.keys = &keys;
    a.plonums = &t;
    midifpointer n1 = add(main, 60, 0), off = add(main, 60, 5, false), n2 = add(main, 62, 10);
    add(main, 64, 200);  // beyond the loop: not counted
    // A leftover group number, which arming must replace with 1.
    n1->onptgroup = 9;
    mvvcarm(s, cintime, fallset1, a);
    // maxcint is the number of counted note-ons less one: 60 and 62 count, the note-off and the
    // note at 200 do not, so 2 - 1 = 1.
    EXPECT_EQ(s.maxcint, 1);
    EXPECT_EQ(s.cintar, (std::vector<uint8_t>{60, 62}));
    EXPECT_TRUE(cintime.empty());
    EXPECT_EQ(s.butmvcnt, 1);
    EXPECT_TRUE(s.mvset.has(60));
    EXPECT_EQ(fallset1, pcset(1u << 5));
    EXPECT_EQ(n1->onptgroup, 1);
    EXPECT_TRUE(off->midimove);
    EXPECT_FALSE(n2->midimove);
    EXPECT_TRUE(n2->midimoveud);
    EXPECT_EQ(n2->tmpnum, 62);
    // One counted note: maxcint 0 and the capture stays as it was.
    freelist(main);
    // The old nodes are gone, so n1, off and n2 must not be used from here on, and a.head has to
    // be pointed at the new list before the next call.
    main = newlist();
    a.head = main;
    add(main, 65, 0);
    mvvcarm(s, cintime, fallset1, a);
    EXPECT_EQ(s.maxcint, 0);
    EXPECT_EQ(s.cintar, (std::vector<uint8_t>{60, 62}));
}

TEST_F(Lists, KpParksNotesOutsideTheMixAndAppendsTheSnapshot)
{
    add(main, 60, 0, true, 64, 1);
    add(main, 62, 10, true, 64, 2);
    add(acc, 67, 5, true, 70, 3);  // the snapshot
    chanset32 mix = 1u << 2;
    // Channel 1 is outside the mix, so its note moves to 596, past the loop's 96 ticks. Channel 3
    // joins the mix because the snapshot plays on it. The snapshot list stays the caller's to
    // free.
    EXPECT_TRUE(kpmerge(main, acc, 96, mix));
    EXPECT_EQ(notes(main), (std::vector<std::string>{"60@596 v64", "62@10 v64", "67@5 v70"}));
    EXPECT_EQ(mix, (1u << 2) | (1u << 3));
    EXPECT_TRUE(main->link->proll);
    EXPECT_FALSE(main->proll);
    // An empty snapshot: the list keeps its notes and its single end node.
    midifpointer empty = newlist();
    chanset32 none = 0;
    EXPECT_FALSE(kpmerge(main, empty, 96, none));
    EXPECT_EQ(listcount(main), 3);
    freelist(empty);
}

}  // namespace
