// The Mix window's model: its list edits, range marks, distribution lists and key tables.
#include "editors/MixModel.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace mix;

namespace {
// Rows are written positionally, so a test that needs a later field must spell out the ones before
// it: {3, 0, true, 5, 90, 67} repeats the default velocity 90 just to reach the saved pitch.
struct N {
    int time, note;
    bool on;
    int chan = 1;
    int vol = 90;
    // Stored in tmpnum, the pitch to go back to. A row with note 0 and tmp 67 is a muted 67, and
    // tmp 0 means that no pitch was saved.
    int tmp = 0;
    bool proll = false;
};

// A list built from N rows; freed by the holder.
struct List {
    midifpointer head = nullptr;
    // Each row fills the current last node and then hangs an empty one behind it, so the chain
    // ends in a blank node that is not a row. An empty list is that one blank node, and head is
    // never null.
    explicit List(std::initializer_list<N> rows)
    {
        head = newnode();
        midifpointer end = head;
        for (const N &r : rows) {
            end->miditime = r.time;
            end->midinum = int16_t(r.note);
            end->midion = r.on;
            end->midichan = uint8_t(r.chan);
            end->vol = int16_t(r.vol);
            end->tmpnum = int16_t(r.tmp);
            end->proll = r.proll;
            end->midimoveud = true;
            end->link = newnode();
            end = end->link;
        }
    }
    ~List() { freelist(head); }
    // Counts from 0 in chain order, not in time order, and checks no bounds: the index must stay
    // below the number of rows.
    midiftype &operator[](int i) const
    {
        midifpointer n = head;
        while (i-- > 0)
            n = n->link;
        return *n;
    }
    // Stopping at the node without a link leaves out the blank end node, so the vector has one
    // entry per row and can be compared directly with the rows given.
    std::vector<int> times() const
    {
        std::vector<int> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->miditime);
        return v;
    }
    std::vector<int> notes() const
    {
        std::vector<int> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->midinum);
        return v;
    }
    std::vector<bool> marks() const
    {
        std::vector<bool> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->proll);
        return v;
    }
};

// The array counts from 1, hence k starts there. Missing values stay 0, and more than five would
// run past the end.
Array1<uint8_t, 5> five(std::initializer_list<int> l)
{
    Array1<uint8_t, 5> a{};
    int k = 1;
    for (int v : l)
        a[k++] = uint8_t(v);
    return a;
}
std::vector<int> asvec(const Array1<uint8_t, 5> &a)
{
    return {a[1], a[2], a[3], a[4], a[5]};
}
}  // namespace

TEST(MixDistribution, InsertPushesOutAndReplacesTheFirstDuplicate)
{
    auto l = five({2, 3, 4, 5, 6});
    // The return value is the entry that fell off the end, here 6.
    EXPECT_EQ(distinsert(l, 9), 6);
    EXPECT_EQ(asvec(l), (std::vector<int>{9, 2, 3, 4, 5}));
    l = five({2, 3, 4, 5, 6});
    // Shifting alone would give 3, 2, 3, 4, 5 with 6 pushed out. The second 3 is then overwritten
    // by that 6, so the list keeps five different channels.
    EXPECT_EQ(distinsert(l, 3), 6);
    EXPECT_EQ(asvec(l), (std::vector<int>{3, 2, 6, 4, 5}));
    EXPECT_EQ(distset(l), bit(2) | bit(3) | bit(4) | bit(5) | bit(6));

    // Removal takes the neighbour of the previous list: entries 1..3 the next, 4..5 the one before.
    auto cur = five({9, 2, 3, 4, 5});
    // Entry 3 takes entry 4 of the previous list, which is 5, although entry 5 already holds a 5.
    distremove(cur, five({2, 3, 4, 5, 6}), 3);
    EXPECT_EQ(asvec(cur), (std::vector<int>{9, 2, 5, 4, 5}));  // duplicates are kept
    cur = five({9, 2, 3, 4, 5});
    // Entry 5 takes entry 4 of the previous list, again 5, so the list looks unchanged.
    distremove(cur, five({2, 3, 4, 5, 6}), 5);
    EXPECT_EQ(asvec(cur), (std::vector<int>{9, 2, 3, 4, 5}));
}

TEST(MixRange, HighLowMidAndMidEx)
{
    // With threshold 12 the high range reaches from 70 down to 58 and marks 60 and 70; with 6 the
    // low range ends at 46 and marks 40 alone. Had the drum note 90 or the late 100 counted as the
    // top, 60 and 70 would have stayed unmarked. The note-off of 60 is marked whenever its note-on
    // is.
    struct Case {
        int hlm, thrd;
        bool midex;
        std::vector<bool> want;
    } cases[] = {
        {1, 12, false, {false, false, true, true, false, false, true}},
        {255, 6, false, {true, false, false, false, false, false, false}},
        {0, 6, false, {false, true, true, false, false, false, true}},
        {0, 6, true, {true, false, false, true, false, false, false}},
        {255, 18, false, {true, true, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        // 40, 50, 60, 70 within the loop; a drum note and a note beyond the loop are left alone.
        List l({{0, 40, true}, {1, 50, true}, {2, 60, true}, {3, 70, true}, {4, 90, true, 10}, {200, 100, true},
                {5, 60, false}});
        highlowmid(l.head, 100, c.hlm, c.thrd, c.midex);
        EXPECT_EQ(l.marks(), c.want) << c.hlm << " " << c.thrd << " " << c.midex;
    }
}

TEST(MixDelete, TakesOutBlueChannelsAndUndoPutsThemBack)
{
    List l({{0, 60, true, 2, 80}, {10, 60, false, 2}, {5, 64, true, 3, 70}, {7, 64, false, 3}});
    std::vector<std::tuple<int, int, int>> offs;
    // Rows taken out are parked at 2000 plus the loop length, here 2100, so their own tick has to
    // be kept apart from miditime. The callback runs for the note-on only, to end a note that may
    // be sounding.
    softdelete(l.head, bit(2), 100, false, [&](int n, int v, int c) { offs.emplace_back(n, v, c); });
    EXPECT_EQ(l.times(), (std::vector<int>{2100, 2100, 5, 7}));
    EXPECT_EQ(offs, (std::vector<std::tuple<int, int, int>>{{60, 80, 2}}));
    // The note taken out at tick 0 comes back too.
    EXPECT_EQ(undelete(l.head, bit(2), 100), 2);
    EXPECT_EQ(l.times(), (std::vector<int>{0, 10, 5, 7}));
    EXPECT_FALSE(l[0].chaned);
    // A loop length changed in between: the notes stay out.
    softdelete(l.head, bit(3), 100, false, nullptr);
    // The parked time 2100 belongs to length 100 and does not fit a length of 120, so nothing is
    // restored and the count is 0.
    EXPECT_EQ(undelete(l.head, bit(3), 120), 0);
    EXPECT_EQ(l.times(), (std::vector<int>{0, 10, 2100, 2100}));
}

TEST(MixDelete, SoloTakesOutUnselectedNoteOnsOnly)
{
    List l({{0, 60, true, 2, 80, 0, true}, {1, 62, true, 2}, {9, 62, false, 2}});
    std::vector<int> offs;
    // In solo mode the proll mark decides, not the channel set, which is empty here. The note-off
    // at 9 keeps its place; the callback is what ends note 62.
    softdelete(l.head, 0, 50, true, [&](int n, int, int) { offs.push_back(n); });
    EXPECT_EQ(l.times(), (std::vector<int>{0, 2050, 9}));
    EXPECT_EQ(offs, std::vector<int>{62});
}

TEST(MixChannel, MoveShiftAndUnmute)
{
    List l({{0, 60, true, 4}, {20, 60, false, 4}, {21, 62, true, 4}, {22, 62, false, 4}, {3, 0, true, 5, 90, 67}});
    movechannel(l.head, 4, 6, nullptr);
    EXPECT_EQ(l[0].midichan, 6);
    EXPECT_EQ(l[3].midichan, 6);
    EXPECT_EQ(l[4].midichan, 5);
    timeshift(l.head, 6, 20, true);
    EXPECT_EQ(l.times(), (std::vector<int>{1, 0, 0, 22, 3}));  // 20 and 21 wrap to 0; 22 is past the loop
    // Stepping back from 0 lands on 20, the loop length itself: the first row goes 1, 0, 20 and
    // the next two go 0, 20, 19. The two directions are not exact inverses, since 21 came in as 0.
    timeshift(l.head, 6, 20, false);
    timeshift(l.head, 6, 20, false);
    EXPECT_EQ(l.times(), (std::vector<int>{20, 19, 19, 22, 3}));
    unmute(l.head, 5);
    EXPECT_EQ(l[4].midinum, 67);
}

TEST(MixSteps, PitchThroughTheScaleAndVelocityBounds)
{
    List l({{0, 60, true, 1, 119}, {8, 60, false, 1}, {0, 64, true, 2, 3}, {8, 64, false, 2}});
    // The scale repeats the pitch classes found in the list through the octaves: 60 gives 48 as
    // well, while 62 matches neither 60 nor 64.
    const noteset scale = scalefromlist(l.head, 1);
    EXPECT_TRUE(scale.has(64));
    EXPECT_TRUE(scale.has(48));
    EXPECT_FALSE(scale.has(62));
    std::vector<std::tuple<int, int, int>> offs, pairs;
    StepOpts o;
    o.up = true;
    o.off = [&](int n, int v, int c) { offs.emplace_back(n, v, c); };
    o.pair = [&](int a, int b, int32_t, int c) { pairs.emplace_back(a, b, c); };
    // From 60 the next scale note up is 64, and the result counts the one note-on moved. The off
    // callback gets the old pitch with its velocity, the pair callback the old and new pitch so
    // that the note-off can follow.
    EXPECT_EQ(pitchstep(l.head, 1, scale, o), 1);
    EXPECT_EQ(l.notes(), (std::vector<int>{64, 60, 64, 64}));  // the note-off is the pairing's
    EXPECT_EQ(offs, (std::vector<std::tuple<int, int, int>>{{60, 119, 1}}));
    EXPECT_EQ(pairs, (std::vector<std::tuple<int, int, int>>{{60, 64, 1}}));
    o.up = false;
    pitchstep(l.head, 1, scale, o);
    EXPECT_EQ(l[0].midinum, 60);
    // An empty scale moves nothing.
    EXPECT_EQ(pitchstep(l.head, 1, noteset{}, o), 0);
    // Drums step through 40..80.
    const noteset drums = scalefromlist(l.head, 10);
    EXPECT_TRUE(drums.has(40) && drums.has(80) && !drums.has(39) && !drums.has(81));

    // The limit is tested before the step of 4 is added, so 119 may still pass 120, but the
    // highest result, 123, stays inside the MIDI range of 127.
    velstep(l.head, 1, true, false, nullptr);
    EXPECT_EQ(l[0].vol, 123);  // 119 + 4
    velstep(l.head, 1, true, false, nullptr);
    EXPECT_EQ(l[0].vol, 123);  // stops at 120 or more
    // 3 - 4 would be -1 and is raised to 1. Zero would not do, as MIDI reads a note-on with
    // velocity 0 as a note-off.
    velstep(l.head, 2, false, false, nullptr);
    EXPECT_EQ(l[2].vol, 1);    // never below 1
}

TEST(MixWheel, StepsToTheNextAllowedPitchOrBack)
{
    noteset allowed;
    allowed.add(60);
    allowed.add(64);
    WheelOpts o;
    o.chans = bit(1);
    o.to = 100;
    {
        List l({{0, 62, true, 1, 90, 62}, {5, 62, false, 1, 0, 62}, {0, 62, true, 10}});
        // Note-on and note-off move together and both count. Channel 10 is outside o.chans and
        // keeps 62.
        EXPECT_EQ(wheelstep(l.head, allowed, o), 2);
        EXPECT_EQ(l.notes(), (std::vector<int>{60, 60, 62}));
        // The saved pitch follows a successful step, so a later fallback returns to 60, not to the
        // old 62.
        EXPECT_EQ(l[0].tmpnum, 60);
        o.up = true;
        wheelstep(l.head, allowed, o);
        EXPECT_EQ(l[0].midinum, 64);
        o.up = false;
    }
    {
        noteset high;
        high.add(70);
        List l({{0, 62, true, 1, 90, 55}, {0, 62, true, 1, 90, 0}, {200, 62, true, 1, 90, 0}});
        // Nothing allowed lies below 62, so the first row falls back to its saved 55.
        wheelstep(l.head, high, o);
        EXPECT_EQ(l.notes(), (std::vector<int>{55, 62, 62}));  // back to the saved pitch; none saved: kept
    }
    {
        List l({{0, 62, true}, {3, 62, false}, {0, 36, true, 10}});
        const noteset p = wheelporig(l.head, 10);
        noteset want;
        // Two octaves either side of 62; the drum note 36 adds nothing.
        for (int n : {38, 50, 62, 74, 86})
            want.add(n);
        EXPECT_EQ(p, want);
    }
}

TEST(MixStretch, CompressAndExpandTheChannel)
{
    List l({{0, 60, true}, {100, 60, false}, {200, 62, true}, {100, 70, true, 2}});
    // Compressing by 4 takes a quarter off each time: 100 becomes 75 and 200 becomes 150. Channel
    // 2 keeps its 100.
    stretchchannel(l.head, 1, 0, false, 4, true);
    EXPECT_EQ(l.times(), (std::vector<int>{0, 75, 150, 100}));
    List e({{0, 60, true}, {100, 60, false}, {200, 62, true}});
    // Expanding with the same 4 multiplies by one and a half, so it does not undo a compression.
    stretchchannel(e.head, 1, 0, false, 4, false);
    EXPECT_EQ(e.times(), (std::vector<int>{0, 150, 300}));
    // A channel of the keyboard's mix set stays.
    stretchchannel(e.head, 1, bit(1), false, 4, true);
    EXPECT_EQ(e.times(), (std::vector<int>{0, 150, 300}));
}

TEST(MixReset, UsedChannelsAndTheirLastNote)
{
    List l({{0, 60, true, 1}, {1, 0, true, 2}, {2, 64, true, 3}, {3, 0, true, 3}, {4, 62, true, 4}, {200, 62, true, 5},
            {6, 62, false, 6}});
    // A muted note-on still makes its channel used, but a lone note-off (6) or a note past the
    // loop (5) does not. The last note-on decides lastmuted: channel 3 sounds 64 first and then
    // ends on a muted one.
    const Used u = usedchannels(l.head, 100, false);
    EXPECT_EQ(u.chans, bit(1) | bit(2) | bit(3) | bit(4));
    EXPECT_EQ(u.lastmuted, bit(2) | bit(3));
    noteset porig;
    pcset rep = 0;
    mainporig(l.head, 100, false, porig, rep);
    // Pitches spread two octaves each way: 60 gives 36 and 84, and 64 gives 88.
    EXPECT_TRUE(porig.has(60) && porig.has(84) && porig.has(36) && porig.has(88));
}

TEST(MixKeys, TablesOfTheThreeModes)
{
    // Slot 17 has no key: 'y' is 16 and 'u' is already 18. A result of 0 means the key stores
    // nothing, as for the capital 'A'.
    struct S {
        char k;
        int slot;
    } store[] = {{'1', 1}, {'9', 9}, {'0', 10}, {'q', 11}, {'y', 16}, {'u', 18}, {'o', 20}, {'l', 30}, {'c', 33},
                 {'i', 0}, {'b', 0}, {'A', 0}};
    for (const S &s : store)
        EXPECT_EQ(storekey(s.k), s.slot) << s.k;
    struct P {
        char k;
        int note;
    } play[] = {{'a', 60}, {'q', 61}, {'w', 61}, {'t', 66}, {'o', 73}, {'l', 74}, {'p', 76}, {'x', 0}, {'1', 0}};
    for (const P &p : play)
        EXPECT_EQ(playkey(p.k), p.note) << p.k;
    // Selecting has its own table: 'u' is 16 here but 18 when storing, and 'i' gives 0.
    EXPECT_EQ(selectkey('w'), 11);
    EXPECT_EQ(selectkey('u'), 16);
    EXPECT_EQ(selectkey('3'), 3);
    EXPECT_EQ(selectkey('i'), 0);
}
