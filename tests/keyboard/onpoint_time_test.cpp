// The time and channel edit of a pointer step on plain lists: captured-time searches, the
// merge mode's shares and bounded search, channel moves and their copies, the Acc snap and
// the octave rule.
#include "keyboard/OnPointTime.h"

#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace onpoint;

namespace {

struct Out : TimeSink {
    std::vector<std::string> ev;
    void noteOff(int n, int ch) override { ev.push_back("off " + std::to_string(n) + "/" + std::to_string(ch)); }
    void alloff() override { ev.push_back("alloff"); }
    void mixmark(Source l, int ch, bool blue) override
    {
        ev.push_back("mix " + std::to_string(int(l)) + "/" + std::to_string(ch) + (blue ? " blue" : ""));
    }
};

class Time : public ::testing::Test {
protected:
    OnPointState s;
    TimeState ts;
    TimeIn in;
    std::bitset<256> tm, tm5;
    TimeSets sets{&tm, &tm5};
    Out out;
    midifpointer list = newlist();
    midifpointer acc = newlist();

    void SetUp() override
    {
        in.b.mvtm = true;
        in.storeplay = true;
        in.chans = 1u << 1;
        in.range.mainloop = 384;
        in.butmvcnt = 1;
        in.head = list;
        in.acc = acc;
        in.accloop = 384;
        s.gnnumset.add(60);
    }
    void TearDown() override
    {
        freelist(list);
        freelist(acc);
    }
    // A marked note of group 1, captured at its pitch.
    midifpointer add(int note, int time, bool on = true, int chan = 1, midifpointer to = nullptr)
    {
        midiftype n{};
        n.midinum = n.tmpnum = static_cast<int16_t>(note);
        n.miditime = time;
        n.midion = on;
        n.midichan = static_cast<uint8_t>(chan);
        n.onptgroup = 1;
        n.midimove = n.midimoveud = true;
        n.vol = 64;
        return appendnode(to ? to : list, n);
    }
    // Moves the pointer: right (pchgreater clear) or left.
    void step(bool right = true, int k = 1, int gn = 0)
    {
        s.pchgreater = !right;
        timemove(s, ts, in, sets, out, k, 0, 80, gn);
    }
    std::vector<int> times() const
    {
        std::vector<int> v;
        for (midifpointer p = list; p->link; p = p->link)
            v.push_back(p->miditime);
        return v;
    }
};

TEST_F(Time, NormalModeMovesToTheNextCapturedTimeAndItsNoteOffFollows)
{
    tm[10] = tm[50] = true;
    midifpointer on = add(60, 20);
    midifpointer off = add(60, 30, false);
    step();
    EXPECT_EQ(on->miditime, 50);
    EXPECT_EQ(off->miditime, 60);  // moved by the same 30 ticks
    EXPECT_TRUE(on->chaned);
    step();
    EXPECT_EQ(on->miditime, 10);  // up through 250, wrapping to 1
    EXPECT_EQ(off->miditime, (60 + 10 - 50) % 384);
}

TEST_F(Time, DirectionCalculateNearestAndTheSecondRange)
{
    tm[10] = tm[50] = true;
    tm5[20] = true;  // time 270
    midifpointer a = add(60, 45);
    midifpointer b = add(60, 300);
    midifpointer c = add(60, 200);
    // Moving left searches downward.
    step(false);
    EXPECT_EQ(a->miditime, 10);
    EXPECT_EQ(b->miditime, 270);
    EXPECT_EQ(c->miditime, 50);
    // Calculate Nearest: 45 is 5 steps from 50 and 35 from 10, whatever the pointer does.
    a->miditime = 45;
    in.calcnearest = true;
    step(false);
    EXPECT_EQ(a->miditime, 50);
}

TEST_F(Time, ACapturedSetWithNothingInItsRangeLeavesTheNoteAndEnds)
{
    tm[0] = true;  // range 1..250 never meets it
    midifpointer a = add(60, 20);
    step();
    EXPECT_EQ(a->miditime, 20);
    EXPECT_FALSE(a->chaned);
}

TEST_F(Time, NotesOutsideTheMarkedFilterOrRangeStay)
{
    tm[50] = true;
    midifpointer untouched = add(61, 20);       // its captured pitch was not pointed at
    midifpointer other = add(60, 20, true, 2);  // channel outside the set
    midifpointer low = add(15, 20);             // pitch 20 or below without "Mute"
    low->tmpnum = 60;
    midifpointer moved = add(60, 20);
    step();
    EXPECT_EQ(untouched->miditime, 20);
    EXPECT_EQ(other->miditime, 20);
    EXPECT_EQ(low->miditime, 20);
    EXPECT_EQ(moved->miditime, 50);
    // Outside the Player's section range nothing moves either.
    moved->miditime = 20;
    in.range.atloop = 1;
    in.range.loopfromvar = 0;
    in.range.looptovar = 10;
    step();
    EXPECT_EQ(moved->miditime, 20);
}

TEST_F(Time, MergeModeSharesTheGroupsAmongThePointers)
{
    in.merge = true;
    struct Case {
        int groups, pointers, k;
        std::vector<int> want;
    } cases[] = {
        {5, 2, 1, {1, 2, 3}},
        {5, 2, 2, {3, 4, 5}},
        {3, 5, 4, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        in.butmvcnt = c.groups;
        in.withcnt = c.pointers;
        step(true, c.k);
        std::vector<int> got;
        for (int i = 0; i < 88; ++i)
            if (ts.dset[i])
                got.push_back(i);
        EXPECT_EQ(got, c.want) << c.groups << " groups, pointer " << c.k;
    }
}

TEST_F(Time, MergeSearchIsBoundedAndTurnsDownwardForTheRestOfTheCall)
{
    in.merge = true;
    in.repeatv = 3;
    tm[15] = tm[30] = true;
    midifpointer a = add(60, 18);       // 3 up finds nothing: down to 15
    midifpointer off = add(60, 18, false);  // a note-off moves alike, downward from the start
    midifpointer b = add(60, 26);       // 30 is 4 up but the call now searches down: none within 3
    step();
    EXPECT_EQ(a->miditime, 15);
    EXPECT_EQ(off->miditime, 15);
    EXPECT_EQ(b->miditime, 26);
    EXPECT_FALSE(ts.dup);
}

TEST_F(Time, ChannelMoveGoesToTheNextAllowedChannel)
{
    in.b.mvtm = false;
    in.b.mvchn = true;
    tm[4] = true;  // what checking "Mv Chn" leaves, so the pass runs
    in.chns = 1u << 5;
    in.chans = (1u << 3) | (1u << 5);
    for (bool right : {true, false}) {
        midifpointer on = add(60, 20, true, 3);
        midifpointer off = add(60, 30, false, 3);
        out.ev.clear();
        step(right);
        EXPECT_EQ(on->midichan, 5) << right;
        EXPECT_EQ(off->midichan, 5) << right;
        on->midichan = off->midichan = 9;  // out of the way of the next round
        on->midimoveud = off->midimoveud = false;
    }
    // The old pitch is silenced on the old channel and the moved note-off on its new one; Main
    // without "Mute" marks nothing in the Mix window.
    EXPECT_EQ(out.ev, (std::vector<std::string>{"off 60/3", "off 60/5"}));
}

TEST_F(Time, ChannelMoveWithoutAnAllowedChannelLeavesTheNote)
{
    in.b.mvtm = false;
    in.b.mvchn = true;
    tm[4] = true;
    in.chns = 0;
    midifpointer on = add(60, 20);
    step();
    EXPECT_EQ(on->midichan, 1);
    EXPECT_FALSE(on->chaned);
}

TEST_F(Time, ChannelMoveWithKpAppendsOneCopyPerTime)
{
    in.b.mvtm = false;
    in.b.mvchn = true;
    in.contain = true;
    tm[4] = true;
    in.chns = 1u << 5;
    in.chans = (1u << 1) | (1u << 5);
    midifpointer a = add(60, 20);
    a->midinote = 11;
    a->midii = 3;
    add(60, 20);  // a second note at the same time gives no second copy
    add(60, 24, false);
    step();
    EXPECT_EQ(a->midichan, 1);
    EXPECT_FALSE(a->chaned);
    std::vector<std::string> got;
    for (midifpointer p = list; p->link; p = p->link)
        got.push_back(std::to_string(p->midinum) + (p->midion ? " on " : " off ") + std::to_string(p->midichan) + "@" +
                      std::to_string(p->miditime));
    EXPECT_EQ(got, (std::vector<std::string>{"60 on 1@20", "60 on 1@20", "60 off 1@24", "60 on 5@20", "60 off 5@22"}));
    midifpointer copy = a->link->link->link;
    EXPECT_EQ(copy->midinote, 11);
    EXPECT_EQ(copy->midii, 3);
    EXPECT_TRUE(tm[20]);  // the copies' times replace the targets
    EXPECT_FALSE(tm[4]);
}

TEST_F(Time, AccSnapTakesTheAccNoteOver)
{
    in.b.acctm = true;
    tm[40] = true;
    add(60, 40, true, 2, acc);  // the Acc note at the target time
    midifpointer a = add(60, 20);
    in.tmneg = true;
    acc->vol = 99;
    acc->midinum = 72;
    s.gnnumset.add(72);
    step();
    EXPECT_EQ(a->miditime, 40);
    EXPECT_EQ(a->midinum, 72);
    EXPECT_EQ(a->vol, 99);
    EXPECT_TRUE(a->chaned);
    EXPECT_TRUE(acc->chaned);
    EXPECT_TRUE(ts.oldn[60].taken);
    EXPECT_EQ(ts.oldn[60].chan, 1);
}

TEST_F(Time, AccSnapWithKpAddsTheMarkedAccNotesOnce)
{
    in.b.acctm = true;
    in.tmneg = true;
    in.contain = true;
    in.chans2used = 1u << 2;
    in.tmoffset = 5;
    tm[40] = true;
    add(60, 40, true, 2, acc);
    midifpointer a = add(60, 20);
    step();
    EXPECT_TRUE(a->chaned);
    EXPECT_EQ(times(), (std::vector<int>{20, 45, 53}));  // the note at 40 + 5, its note-off 8 later
    EXPECT_TRUE(ts.tmtemp[40]);
    a->chaned = acc->chaned = false;
    step();
    EXPECT_EQ(times(), (std::vector<int>{20, 45, 53}));  // time 40 on channel 2 was taken already
    EXPECT_FALSE(acc->chaned);
}

TEST_F(Time, OctaveOnlyWhereAnotherPlayingChannelCapturedThePitch)
{
    chansets sus;
    in.sustar = &sus;
    in.b.oct = true;
    in.chansused = (1u << 1) | (1u << 2);
    tm[50] = true;
    midifpointer a = add(60, 20);
    step();
    EXPECT_EQ(a->midinum, 60);
    sus[2][60] = sus[2][72] = true;
    a->miditime = 20;
    step();  // moving right: an octave up
    EXPECT_EQ(a->midinum, 72);
    EXPECT_FALSE(sus[2][72]);
}

TEST_F(Time, EveryFiftiethCallResetsAllNotes)
{
    for (int i = 0; i < 100; ++i)
        step();
    int resets = 0;
    for (const std::string &e : out.ev)
        resets += e == "alloff";
    EXPECT_EQ(resets, 2);
}

}  // namespace
