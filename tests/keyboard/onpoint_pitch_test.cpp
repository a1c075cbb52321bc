// The pitch edit of a pointer step on a plain list: groups, searches, mutes, octaves,
// velocities and the mute-time pass.
#include "keyboard/OnPointEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace onpoint;

namespace {

// Keeps the note-offs and resets in the order the edit asks for them, as text: "off 61/1" is note
// 61 on channel 1. A test can then compare a whole sequence at once.
struct Off : Sink {
    std::vector<std::string> ev;
    void noteOff(int n, int ch) override { ev.push_back("off " + std::to_string(n) + "/" + std::to_string(ch)); }
    void alloff() override { ev.push_back("alloff"); }
};

// The vector holds unique_ptrs, so the raw pointers that add() returns stay good while it grows.
// Nothing is linked until close() runs.
struct List {
    std::vector<std::unique_ptr<midiftype>> nodes;
    midifpointer head = nullptr;
    midiftype *add(int note, int time, bool on, int but = 1, int chan = 1)
    {
        auto n = std::make_unique<midiftype>();
        n->midinum = n->tmpnum = static_cast<int16_t>(note);
        n->midinote = static_cast<int16_t>(noteClass(note));
        n->miditime = time;
        n->midion = on;
        n->midichan = static_cast<uint8_t>(chan);
        n->onptgroup = static_cast<int16_t>(but);
        // Both move flags are on for each node, so a test that expects a node to stay has to rule
        // it out by time, channel or group.
        n->midimove = n->midimoveud = true;
        n->vol = 64;
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    void close()
    {
        // The list ends in an empty node that is given no link. A node added after this point
        // would not be reached from head.
        nodes.push_back(std::make_unique<midiftype>());
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            nodes[i]->link = nodes[i + 1].get();
        head = nodes.front().get();
    }
};

class Pitch : public ::testing::Test {
protected:
    OnPointState s;
    PitchState ps;
    PitchIn in;
    Off out;
    List l;
    void SetUp() override
    {
        in.storeplay = true;
        in.chans = 1u << 1;
        in.range.mainloop = 384;
        in.butmvcnt = 1;
        in.allm = 0;
        pcAdd(in.allm, 1);
    }
    void run(int k = 1, int Y = 80, int lastn = 0, int gn = 0)
    {
        // Closing waits for the first run, so a test adds its nodes before that. With no nodes at
        // all the list is just the end node.
        if (!l.head)
            l.close();
        in.head = l.head;
        pitchmove(s, ps, in, out, k, lastn, Y, gn);
    }
    void touch(int note) { s.gnnumset.add(note); }
};

TEST_F(Pitch, GroupOfTheCall)
{
    in.butmvcnt = 5;
    struct Case {
        bool left;
        int Y, k;
        std::vector<int> want;
    };
    const Case cases[] = {
        {true, 80, 1, {2, 3, 4, 5, 1}},
        {false, 80, 1, {5, 4, 3, 2, 1}},
        {true, 110, 3, {3, 3}},
    };
    for (const auto &c : cases) {
        // The group carries over from call to call, so each case starts again at 1. Left counts up
        // and wraps from 5 to 1, right counts down and wraps from 1 to 5; at Y 110 the group is k
        // itself, 3 both times.
        ps.mvinc = 1;
        s.pchgreater = c.left;
        std::vector<int> got;
        for (size_t i = 0; i < c.want.size(); ++i) {
            run(c.k, c.Y);
            got.push_back(ps.mvinc);
        }
        EXPECT_EQ(got, c.want);
        if (c.Y != 110) {
            EXPECT_EQ(ps.oc, c.left ? -12 : 12);
        }
    }
}

TEST_F(Pitch, KpSearchWrapsAbove100To20)
{
    auto *n = l.add(99, 10, true);
    l.add(99, 20, false);
    touch(99);
    // The only note the search can stop at. Going up from 99 it finds nothing up to 100 and starts
    // again at 20, so it lands on 21.
    s.mvset.add(21);
    in.contain = true;
    in.b.mvvc = true;
    s.pchgreater = false;  // right: up
    ps.mvinc = 2;          // the call steps it down to group 1
    run();
    EXPECT_EQ(n->midinum, 21);
}

TEST_F(Pitch, ChordToneStepWrapsFrom12To1AndMovesToThePointersNote)
{
    auto *n = l.add(61, 10, true);  // C# is class 12
    ASSERT_EQ(n->midinote, 12);
    touch(61);
    in.b.mvvc = true;
    // The new class is D, but the note becomes the pointer's own 50 and not the nearer D, 62. The
    // note-off is for 61, the number that was sounding before the move.
    s.ptr[1].note = 50;  // D
    ps.mvinc = 2;
    run();
    EXPECT_EQ(n->midinote, 1);
    EXPECT_TRUE(n->chaned);
    EXPECT_EQ(n->midinum, 50);
    EXPECT_EQ(out.ev, (std::vector<std::string>{"off 61/1"}));
}

TEST_F(Pitch, OctaveFoldsBackInto29To100)
{
    struct Case {
        int note;
        bool left;
        int want;
    };
    // One octave past the edge comes back by two: 96 + 12 = 108 is over 100 and gives 84, and 31 -
    // 12 = 19 is under 29 and gives 43. The two cases from 60 stay in range and move by plain
    // octaves.
    const Case cases[] = {{96, false, 84}, {60, false, 72}, {31, true, 43}, {60, true, 48}};
    for (const auto &c : cases) {
        List fresh;
        auto *n = fresh.add(c.note, 10, true);
        fresh.close();
        s.gnnumset.clear();
        touch(c.note);
        in.b.oct = true;
        s.pchgreater = c.left;
        // The call steps the group before it edits, up from 0 for left and down from 2 for right,
        // so both directions land on group 1, where the node is.
        ps.mvinc = c.left ? 0 : 2;
        in.head = fresh.head;
        pitchmove(s, ps, in, out, 1, 0, 80, 0);
        EXPECT_EQ(n->midinum, c.want) << c.note;
    }
}

TEST_F(Pitch, VelocityRanges)
{
    struct Case {
        int vol;
        bool usevol;
        int lo, hi;
    };
    // Loud notes draw from a soft range and soft ones from a loud range. Without the volume
    // setting the border is 60, with 0 as a case of its own. With the setting at 80 the border
    // lies at its half: 50 draws from 10 to 40, 30 from 40 to 80.
    const Case cases[] = {{0, false, 10, 30}, {61, false, 0, 40}, {60, false, 87, 127},
                          {50, true, 10, 40}, {30, true, 40, 80}};
    for (const auto &c : cases) {
        List fresh;
        auto *n = fresh.add(60, 10, true);
        fresh.close();
        n->vol = static_cast<int16_t>(c.vol);
        s.gnnumset.clear();
        touch(60);
        in.b.velo = true;
        in.usevolsetting = c.usevol;
        in.volsetting = 80;
        // Starting at -1 makes a case fail if the edit never draws. The stub returns hi - 1, so
        // the velocity checked below also shows that the drawn value is stored unchanged.
        int gotlo = -1, gothi = -1;
        in.random = [&](int lo, int hi) {
            gotlo = lo;
            gothi = hi;
            return hi - 1;
        };
        in.head = fresh.head;
        pitchmove(s, ps, in, out, 1, 0, 80, 0);
        EXPECT_EQ(gotlo, c.lo) << c.vol;
        EXPECT_EQ(gothi, c.hi) << c.vol;
        EXPECT_EQ(n->vol, c.hi - 1);
    }
}

TEST_F(Pitch, MuteTogglesAndKeepsThePitch)
{
    auto *n = l.add(60, 10, true);
    touch(60);
    in.b.mute = true;
    in.b.trig = true;
    in.mutetrig = true;
    ps.mvinc = 2;
    run();
    // A muted note has number 0 and keeps its pitch in tmpnum, which is where the second run gets
    // the 60 back from.
    EXPECT_EQ(n->midinum, 0);
    EXPECT_EQ(n->tmpnum, 60);
    EXPECT_TRUE(n->match);
    ps.mvinc = 2;
    run();
    EXPECT_EQ(n->midinum, 60);
    EXPECT_FALSE(n->match);
}

TEST_F(Pitch, MuteTimeWithAllMutesEachSectionsPosition)
{
    in.mutetime = true;
    in.samSpin = 4;
    in.numinloop = 96;
    // 106 is position 10 of the second 96-tick section. Each of the four sections is muted from
    // one tick before that position to one after: 9 to 11, 105 to 107, 201 to 203 and 297 to 299.
    in.mtimercnt = 106;
    std::vector<std::pair<midiftype *, bool>> nodes;
    for (int t : {8, 9, 11, 12, 105, 107, 201, 203, 204, 297, 299, 300})
        nodes.emplace_back(l.add(60, t, true), (t >= 9 && t <= 11) || (t >= 105 && t <= 107) ||
                                                   (t >= 201 && t <= 203) || (t >= 297 && t <= 299));
    touch(60);
    ps.mvinc = 2;
    run();
    for (auto &[n, muted] : nodes)
        EXPECT_EQ(n->midinum == 0, muted) << n->miditime;
}

TEST_F(Pitch, EveryFiftiethCallResetsAllNotes)
{
    int alloffs = 0;
    for (int i = 0; i < 100; ++i) {
        // Each call is counted by itself. The count of calls lives in the state the fixture keeps
        // between runs, so 100 runs give two resets.
        out.ev.clear();
        run();
        for (auto &e : out.ev)
            alloffs += e == "alloff";
    }
    EXPECT_EQ(alloffs, 2);
}

TEST_F(Pitch, NodesOutsideRangeChannelOrGroupStay)
{
    // Each node breaks one condition only: a time past the loop of 384, a channel whose bit is not
    // set, a group other than 1, and a channel above 16. All four hold the touched note 61, so a
    // lost check would show as a changed number.
    auto *far = l.add(61, 500, true);
    auto *otherchan = l.add(61, 10, true, 1, 2);
    auto *othergroup = l.add(61, 10, true, 3);
    auto *bad = l.add(61, 10, true, 1, 17);
    touch(61);
    in.b.mvvc = true;
    in.all = false;
    s.ptr[1].note = 50;
    ps.mvinc = 2;
    run();
    for (auto *n : {far, otherchan, othergroup, bad})
        EXPECT_EQ(n->midinum, 61);
}

}  // namespace
