// The note-off followers: which note-off an edited note-on takes along, and the bucketed form
// the whole-list rewrites use.
#include "ListFixture.h"
#include "player/ListEdits.h"
#include "player/PitchFollowIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace edits;
using namespace listfix;

using Sent = std::vector<std::pair<int, int>>;

// A voicing table whose class 1 is D, 11 is C and 12 is C#, row 3 the highest.
int table(int pc, int row) { return 12 * (9 - row) + (pc + 1) % 12; }
ClassOf classes()
{
    return [](int num) { return relabelclass(num, table); };
}

enum class Op { Findoff, Accfindoff, Findoffch, Findoffti, Xfindoffti };

// Runs one follower for the note-on (60, channel 1, time 10) of a 96-tick loop: pitch to 64,
// channel to 2, time to 14.
Sent follow(Op op, const List &l, int32_t loop = 96)
{
    Sent sent;
    auto off = [&](int n, int c) { sent.emplace_back(n, c); };
    switch (op) {
    case Op::Findoff: findoff(l.head, 60, 64, 1, 10, loop, off); break;
    case Op::Accfindoff: accfindoff(l.head, 60, 64, 1, 10, loop, classes()); break;
    case Op::Findoffch: findoffch(l.head, 60, 1, 2, 10, loop, off); break;
    case Op::Findoffti: findoffti(l.head, 60, 1, 10, 14, loop); break;
    case Op::Xfindoffti: xfindoffti(l.head, 60, 1, 10, 14, loop); break;
    }
    return sent;
}
// The index of the node a follower changed (-1: none).
int changed(const List &l, const std::vector<N> &before)
{
    const std::vector<N> after = l.nodes();
    for (size_t i = 0; i < after.size(); ++i)
        if (!(after[i] == before[i]))
            return int(i);
    return -1;
}

TEST(Followers, WhichNoteOffEachFollowerTakes)
{
    struct Case {
        std::string what;
        std::vector<N> list;
        // the node changed by findoff, accfindoff, findoffch, findoffti, xfindoffti
        std::vector<int> found;
    };
    const std::vector<Case> cases = {
        {"20 ticks later is inside the first window; the note-on's own time never",
         {{10, 60, true}, {10, 60, false}, {30, 60, false}},
         {2, 2, 2, 2, 2}},
        {"the first in list order, not the closest in time",
         {{10, 60, true}, {25, 60, false}, {12, 60, false}},
         {1, 1, 1, 1, 1}},
        {"a note-off beyond 20 ticks only when none lies within them",
         {{10, 60, true}, {50, 60, false}, {29, 60, false}},
         {2, 2, 2, 2, 1}},
        {"beyond 20 ticks: the first in list order",
         {{10, 60, true}, {80, 60, false}, {40, 60, false}},
         {1, 1, 1, 1, 1}},
        {"other pitches and channels are no candidates",
         {{10, 60, true}, {12, 61, false}, {13, 60, false, 2}, {14, 60, false}},
         {3, 3, 3, 3, 3}},
        {"beyond the loop: not for findoff, the others' first window still finds it",
         {{10, 60, true}, {25, 60, false}},
         {-1, 1, 1, 1, -1}},
        {"nothing later than the note-on: every follower takes the note-off that wraps the loop end",
         {{10, 60, true}, {5, 60, false}},
         {1, 1, 1, 1, 1}},
        {"a note-off before the note-on that an earlier note-on owns wraps nothing",
         {{2, 60, true}, {5, 60, false}, {10, 60, true}},
         {-1, -1, -1, -1, -1}},
    };
    const std::vector<Op> ops = {Op::Findoff, Op::Accfindoff, Op::Findoffch, Op::Findoffti, Op::Xfindoffti};
    for (const Case &c : cases)
        for (size_t k = 0; k < ops.size(); ++k) {
            List l{};
            for (const N &n : c.list)
                l.add(n);
            // the "beyond the loop" case plays in a 20-tick loop
            const int32_t loop = c.what.rfind("beyond the loop", 0) == 0 ? 20 : 96;
            const std::vector<N> before = l.nodes();
            follow(ops[k], l, loop);
            EXPECT_EQ(changed(l, before), c.found[k]) << c.what << ", follower " << k;
        }
}

TEST(Followers, WhatTheFoundNoteOffBecomes)
{
    List l{{10, 60, true}, {20, 60, false}};
    findoff(l.head, 60, 64, 1, 10, 96, {});
    EXPECT_EQ(l.nodes()[1], (N{20, 64, false}));
    findoffch(l.head, 64, 1, 3, 10, 96, {});
    EXPECT_EQ(l.nodes()[1], (N{20, 64, false, 3}));
    findoffti(l.head, 64, 3, 10, 90, 96);  // (20 + 80) mod 96
    EXPECT_EQ(l.nodes()[1], (N{4, 64, false, 3}));
    EXPECT_EQ(l.at(1)->midinote, 7);  // the plain followers keep the label
}

TEST(Followers, TimeShiftWrapsAtTheLoopAndRestsWithoutALoop)
{
    struct Case {
        int32_t off, oldtim, newtim, loop, expect;
    };
    for (const Case &c : std::vector<Case>{
             {20, 10, 10, 96, 20},  // no move
             {96, 90, 90, 96, 0},   // at the loop end: wraps to 0
             {30, 10, 80, 96, 4},   // (30 + 70) mod 96
             {30, 10, 80, 0, 30},   // no loop: nothing moves
         }) {
        List l{{c.oldtim, 60, true}, {c.off, 60, false}};
        findoffti(l.head, 60, 1, c.oldtim, c.newtim, c.loop);
        EXPECT_EQ(l.at(1)->miditime, c.expect) << c.off << " " << c.oldtim << "->" << c.newtim << " loop " << c.loop;
        List x{{c.oldtim, 60, true}, {c.off, 60, false}};
        xfindoffti(x.head, 60, 1, c.oldtim, c.newtim, c.loop);
        EXPECT_EQ(x.at(1)->miditime, c.expect) << "single pass " << c.off;
    }
}

TEST(Followers, NoteOffsForTheOldNoteOnsMetInTheFirstPass)
{
    // findoff: the note-ons of the old pitch and channel up to its note-off, in list order;
    // one beyond the loop is skipped.
    List l{{10, 60, true}, {99, 60, true}, {12, 60, true, 2}, {11, 61, true}, {30, 60, true}, {15, 60, false}};
    EXPECT_EQ(follow(Op::Findoff, l), (Sent{{60, 1}, {60, 1}}));
    // findoffch sends as well, also when the note-off it pairs lies beyond the loop
    List c{{10, 60, true}, {99, 60, true}, {25, 60, false}};
    EXPECT_EQ(follow(Op::Findoffch, c, 20), (Sent{{60, 1}, {60, 1}}));
    EXPECT_EQ(c.at(2)->midichan, 2);
    // no note-off: the whole list was walked, every old note-on silenced
    List n{{10, 60, true}, {40, 60, true}};
    EXPECT_EQ(follow(Op::Findoff, n), (Sent{{60, 1}, {60, 1}}));
    // the pitch relabel and the time followers send nothing
    List q{{10, 60, true}, {15, 60, false}};
    EXPECT_TRUE(follow(Op::Accfindoff, q).empty());
    EXPECT_TRUE(follow(Op::Findoffti, q).empty());
}

TEST(Followers, SelectionMarkFollowsTheLastNoteOnMet)
{
    struct Case {
        std::string what;
        bool on1, on2, off, expect;
        bool offfirst = false;  // the note-off before any note-on in the list
        int32_t offtime = 15;
    };
    for (const Case &c : std::vector<Case>{
             {"the last one met gives its mark", false, true, false, true},
             {"the last one met clears the mark", true, false, true, false},
             {"none met: the note-off keeps its own", true, true, true, true, true},
             {"none met, unmarked", true, true, false, false, true},
             {"the second pass leaves the mark", true, true, false, false, false, 60},
         }) {
        List l{};
        midifpointer off = nullptr;
        if (c.offfirst)
            off = l.add({c.offtime, 60, false});
        l.add({10, 60, true})->proll = c.on1;
        l.add({8, 60, true})->proll = c.on2;
        if (!c.offfirst)
            off = l.add({c.offtime, 60, false});
        off->proll = c.off;
        findoff(l.head, 60, 64, 1, 10, 96, {});
        EXPECT_EQ(off->midinum, 64) << c.what;
        EXPECT_EQ(off->proll, c.expect) << c.what;
    }
}

TEST(Followers, RelabelTakesTheLastClassOfTheVoicingTable)
{
    EXPECT_EQ(relabelclass(62, table), 1);  // D
    EXPECT_EQ(relabelclass(60, table), 11);
    for (int num = 0; num <= 127; ++num)
        EXPECT_EQ(relabelclass(num, table), (num + 10) % 12 + 1) << num;
    // two classes reach the note: the later one
    auto twice = [](int pc, int row) { return pc == 2 && row == 4 ? 62 : table(pc, row); };
    EXPECT_EQ(relabelclass(62, twice), 2);
    // nothing fits: 0, and the follower keeps the label
    auto none = [](int, int) { return 0; };
    EXPECT_EQ(relabelclass(62, none), 0);
    List l{{10, 60, true}, {20, 60, false}};
    accfindoff(l.head, 60, 62, 1, 10, 96, [&](int num) { return relabelclass(num, none); });
    EXPECT_EQ(l.at(1)->midinum, 62);
    EXPECT_EQ(l.at(1)->midinote, 7);
    accfindoff(l.head, 62, 64, 1, 10, 96, classes());
    EXPECT_EQ(l.at(1)->midinote, 3);  // E
}

TEST(Followers, BadNodesCrashNothing)
{
    List l{{10, 200, true}, {20, 200, false, 17}, {30, -5, false}, {40, 200, false}};
    EXPECT_TRUE(follow(Op::Findoff, l).empty());
    findoff(l.head, 200, 201, 1, 10, 96, {});
    accfindoff(l.head, 200, 300, 17, 10, 96, classes());
    findoffch(l.head, 300, 17, 1, 10, 96, {});
    EXPECT_EQ(l.at(1)->midichan, 1);
    EXPECT_EQ(l.at(1)->midinum, 300);
    EXPECT_EQ(l.at(1)->midinote, 7);  // no class for 300
    findoff(nullptr, 60, 62, 1, 10, 96, {});
    xfindoffti(nullptr, 60, 1, 10, 12, 96);
}

// Every follower, in each form that holds the nodes (the list walk, the buckets, the indexes),
// over the ways a note-off can belong to the note-on (60, channel 1) at `tim` of a 96-tick loop:
// each form of one search changes the same node the same way and sends the same note-offs.
TEST(Followers, EveryFollowerFindsTheSameNoteOffEveryWay)
{
    enum Search { Pitch, Relabel, Chan, Time };
    struct Follower {
        const char *name;
        Search search;
        // runs the follow of the note-on at tim (pitch to 64, channel to 2, time to `to`)
        std::function<void(const List &, int32_t tim, int32_t to, const NoteOff &)> run;
    };
    const int32_t loop = 96;
    auto plain = [](const NoteOff &off) {
        PitchFollow f;
        f.off = off;
        return f;
    };
    auto relabel = [] {
        PitchFollow f;
        f.relabel = true;
        f.classof = classes();
        return f;
    };
    const std::vector<Follower> followers = {
        {"findoff, list", Pitch, [&](const List &l, int32_t t, int32_t, const NoteOff &o) { findoff(l.head, 60, 64, 1, t, loop, o); }},
        {"findoff, buckets", Pitch,
         [&](const List &l, int32_t t, int32_t, const NoteOff &o) { PitchBuckets(l.head).findoff(60, 64, 1, t, loop, plain(o)); }},
        {"findoff, pitch index", Pitch,
         [&](const List &l, int32_t t, int32_t, const NoteOff &o) { PitchFollowIndex(l.head, loop).findoff(60, 64, 1, t, o); }},
        {"accfindoff, list", Relabel,
         [&](const List &l, int32_t t, int32_t, const NoteOff &) { accfindoff(l.head, 60, 64, 1, t, loop, classes()); }},
        {"accfindoff, buckets", Relabel,
         [&](const List &l, int32_t t, int32_t, const NoteOff &) { PitchBuckets(l.head).findoff(60, 64, 1, t, loop, relabel()); }},
        {"findoffch, list", Chan,
         [&](const List &l, int32_t t, int32_t, const NoteOff &o) { findoffch(l.head, 60, 1, 2, t, loop, o); }},
        {"findoffch, buckets", Chan,
         [&](const List &l, int32_t t, int32_t, const NoteOff &o) { PitchBuckets(l.head).findoffch(60, 1, 2, t, loop, o); }},
        {"findoffti, list", Time, [&](const List &l, int32_t t, int32_t to, const NoteOff &) { findoffti(l.head, 60, 1, t, to, loop); }},
        {"xfindoffti, list", Time, [&](const List &l, int32_t t, int32_t to, const NoteOff &) { xfindoffti(l.head, 60, 1, t, to, loop); }},
        {"findoffti, buckets", Time,
         [&](const List &l, int32_t t, int32_t to, const NoteOff &) { PitchBuckets(l.head).findoffti(60, 1, t, to, loop, false); }},
        {"xfindoffti, buckets", Time,
         [&](const List &l, int32_t t, int32_t to, const NoteOff &) { PitchBuckets(l.head).findoffti(60, 1, t, to, loop, true); }},
        {"findoffti, time index", Time,
         [&](const List &l, int32_t t, int32_t to, const NoteOff &) { OffIndex(l.head).follow(60, 1, t, to, loop); }},
        {"xfindoffti, time index", Time,
         [&](const List &l, int32_t t, int32_t to, const NoteOff &) { OffIndex(l.head).follow(60, 1, t, to, loop, true); }},
    };
    struct Case {
        const char *what;
        std::vector<N> list;
        int32_t tim, to;
        int found;       // the note-off that follows (-1: none)
        int32_t movedto;  // its time after the time followers
        Sent sent;       // what the sending followers send on the way
    };
    const std::vector<Case> cases = {
        {"plain: the next note-off", {{10, 60, true}, {14, 60, false}}, 10, 12, 1, 16, {{60, 1}}},
        {"wraps the loop end: the first note-off no earlier note-on owns, a loop later",
         {{1, 60, true}, {3, 60, false}, {90, 60, true}, {5, 60, false}},
         90, 80, 3, 91, {{60, 1}, {60, 1}}},
        {"at the note-on's own step, behind it", {{10, 60, true}, {10, 60, false}}, 10, 14, 1, 14, {{60, 1}}},
        {"none: the only note-off before the note-on is owned, and one at its step lies before it",
         {{2, 60, true}, {5, 60, false}, {10, 60, false}, {10, 60, true}},
         10, 14, -1, 0, {{60, 1}, {60, 1}}},
    };
    for (const Case &c : cases)
        for (const Follower &f : followers) {
            SCOPED_TRACE(std::string(c.what) + " / " + f.name);
            List l{};
            for (const N &n : c.list)
                l.add(n);
            Sent sent;
            f.run(l, c.tim, c.to, [&](int n, int ch) { sent.emplace_back(n, ch); });
            std::vector<N> expect = c.list;
            if (c.found >= 0) {
                N &o = expect[size_t(c.found)];
                switch (f.search) {
                case Pitch:
                case Relabel: o.num = 64; break;
                case Chan: o.ch = 2; break;
                case Time: o.t = c.movedto; break;
                }
            }
            EXPECT_EQ(l.nodes(), expect);
            EXPECT_EQ(sent, f.search == Pitch || f.search == Chan ? c.sent : Sent{});
            if (f.search == Relabel && c.found >= 0) {
                EXPECT_EQ(l.at(c.found)->midinote, 3);  // E, the class of 64
            }
        }
}

// ---------------------------------------------------------------- buckets

TEST(Followers, BucketedRewriteMatchesOneFollowerPerNote)
{
    // Every note-on of a random loop gets a new pitch or channel (or time) and takes its note-off
    // along; the bucketed form must give the list, marks, labels and note-offs sent of calling
    // the plain follower note by note.
    Rng rnd{11};
    for (int round = 0; round < 60; ++round) {
        List a{}, b{};
        const int count = twinloops(a, b, rnd, 4, 50, 4);
        for (int i = 0; i < count; ++i)
            a.at(i)->proll = b.at(i)->proll = rnd(2) == 0;
        const int kind = round % 4;  // plain pitch, relabelled pitch, channel, time
        Sent sa, sb;
        PitchFollow f;
        f.relabel = kind == 1;
        f.classof = classes();
        f.off = [&](int n, int c) { sa.emplace_back(n, c); };
        const NoteOff offb = [&](int n, int c) { sb.emplace_back(n, c); };
        PitchBuckets buckets(a.head);
        for (int i = 0; i < count; ++i) {
            midifpointer na = a.at(i), nb = b.at(i);
            if (!na->midion)
                continue;
            const int to = 60 + rnd(4), tc = 1 + rnd(2);
            const int32_t tt = rnd(96);
            switch (kind) {
            case 0:
            case 1:
                buckets.findoff(na->midinum, to, na->midichan, na->miditime, 96, f);
                buckets.setpitch(i, to);
                if (kind == 0)
                    findoff(b.head, nb->midinum, to, nb->midichan, nb->miditime, 96, offb);
                else
                    accfindoff(b.head, nb->midinum, to, nb->midichan, nb->miditime, 96, classes());
                nb->midinum = int16_t(to);
                break;
            case 2:
                buckets.findoffch(na->midinum, na->midichan, tc, na->miditime, 96, f.off);
                buckets.setchan(i, tc);
                findoffch(b.head, nb->midinum, nb->midichan, tc, nb->miditime, 96, offb);
                nb->midichan = uint8_t(tc);
                break;
            default:
                buckets.findoffti(na->midinum, na->midichan, na->miditime, tt, 96, round % 8 == 7);
                na->miditime = tt;
                if (round % 8 == 7)
                    xfindoffti(b.head, nb->midinum, nb->midichan, nb->miditime, tt, 96);
                else
                    findoffti(b.head, nb->midinum, nb->midichan, nb->miditime, tt, 96);
                nb->miditime = tt;
            }
        }
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
        ASSERT_EQ(sa, sb) << "round " << round;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(a.at(i)->proll, b.at(i)->proll) << "round " << round << " node " << i;
            ASSERT_EQ(a.at(i)->midinote, b.at(i)->midinote) << "round " << round << " node " << i;
        }
    }
}

TEST(Followers, OffIndexFollowsTimesAsTheListFollowerDoes)
{
    Rng rnd{3};
    for (int round = 0; round < 30; ++round) {
        List a{}, b{};
        const int count = twinloops(a, b, rnd, 4, 40, 3);
        OffIndex offs(a.head);
        const bool single = round % 2 == 1;
        for (int i = 0; i < count; ++i) {
            midifpointer na = a.at(i), nb = b.at(i);
            if (!na->midion)
                continue;
            const int32_t tt = rnd(96);
            offs.follow(na->midinum, na->midichan, na->miditime, tt, 96, single);
            (single ? xfindoffti : findoffti)(b.head, nb->midinum, nb->midichan, nb->miditime, tt, 96);
            na->miditime = nb->miditime = tt;
        }
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
    }
}

TEST(Followers, KeyboardSnapshotFieldsCarryTheMoveMark)
{
    List a{{10, 60, true}};
    a.head->midimoveud = true;
    a.head->proll = true;
    a.head->but2 = 4;
    a.head->match = true;  // never copied
    midifpointer note = copyof(a.head, Fields::Note), full = copyof(a.head, Fields::Full);
    EXPECT_TRUE(note->midimoveud);
    EXPECT_TRUE(note->proll);
    EXPECT_EQ(note->but2, 4);
    EXPECT_FALSE(note->match);
    EXPECT_FALSE(full->midimoveud);
    freelist(note);
    freelist(full);
}

}  // namespace
