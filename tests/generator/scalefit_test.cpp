// The mapping walk that fits a loop into a chord or scale, against the plain walk it replaces:
// every node's filter asked again at every visit of every channel's walk. Random loops of every
// shape the callers make (arrows, one-way rules, "Vc Only" gates whose set grows as notes move,
// moves that fail, a walk started from inside a move) must come out the same, note for note and
// call for call.
#include "generator/ScaleFit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace {

using scalefit::Arrow;
using scalefit::PassRules;
using scalefit::PitchGate;
using scalefit::WalkState;

using Filter = std::function<bool(const midiftype &)>;

// The walk as it was first written: both filters asked at each visit.
void plainWalk(midifpointer head, WalkState &st, Arrow a, const PassRules &r, const Filter &lookedAt,
               const Filter &inWindow)
{
    using namespace scalefit;
    if (st.target == 0)
        return;
    for (int c = 1; c <= 16; ++c) {
        if (!(r.chans & (chanset32{1} << c)))
            continue;
        st.m = int16_t(-st.m);
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!lookedAt(*n) || !r.pitches.passes(n->midinum))
                continue;
            if (n->midichan != c) {
                if (st.add == 0)
                    st.free = refill(st.target, st.used);
                st.add = 1;
                continue;
            }
            if (!inWindow(*n) || pcHas(st.target, n->midinote))
                continue;
            if (r.oneWayNeedsFree && a != Arrow::Both && st.free == 0)
                continue;
            if (r.before)
                r.before(*n);
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (st.add == 0)
                    st.free = refill(st.target, st.used);
                st.add = int16_t(search(n->midinote, st.free, a, st.m));
                if (st.add == 0)
                    continue;
                const int to = wrap(n->midinote + st.add);
                if (r.move(*n, st.add)) {
                    st.free = pcset(st.free & ~(1u << to));
                    if (st.free == 0)
                        st.free = refill(st.target, st.used);
                }
                break;
            }
        }
    }
}

// What a walk's callers can make differ between loops.
struct Shape {
    const char *name;
    int maxLen;            // nodes per loop, 0..maxLen
    int chanSpread;        // channels 1..chanSpread, with a few outside 1..16
    bool gated;            // "Vc Only"
    bool marks;            // a moved note's new pitch joins the gate's set
    bool oneWay;           // oneWayNeedsFree
    bool before;
    int failEvery;         // moves also refused for every failEvery-th node (0: only out of range)
    bool nested;           // a move starts a walk over a second loop
};

const Shape SHAPES[] = {
    {"few channels, both ways", 40, 3, false, false, false, false, 0, false},
    {"many channels, long loops", 300, 16, false, false, true, true, 0, false},
    {"one-way with releases", 60, 5, false, false, true, true, 0, false},
    {"refused moves", 60, 4, false, false, true, false, 3, false},
    {"gate without marks", 60, 4, true, false, true, false, 0, false},
    {"gate with marks", 60, 4, true, true, true, true, 0, false},
    {"gate with marks and refusals", 80, 6, true, true, false, true, 4, false},
    {"walk inside a move", 40, 3, false, false, true, false, 0, true},
    {"gated walk inside a move", 40, 3, true, true, true, false, 0, true},
};

struct Loop {
    std::vector<midiftype> nodes;
    WalkState st;
    Arrow arrow = Arrow::Both;
    chanset32 chans = 0;
    noteset gateSet;
    int lowest = 0;
    bool ons = true;
    int32_t loopEnd = 0, from = 0, to = 0;
    chanset32 muted = 0;
};

Loop randomLoop(std::mt19937 &rng, const Shape &s)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Loop l;
    const int len = pick(0, s.maxLen);
    for (int i = 0; i < len; ++i) {
        midiftype v;
        const int edge = pick(0, 9);
        v.midinum = int16_t(edge == 0 ? pick(1, 3) : edge == 1 ? pick(124, 127) : pick(1, 127));
        const int label = pick(0, 19);
        v.midinote = int16_t(label == 0 ? 0 : label == 1 ? pick(13, 15) : noteClass(v.midinum));
        v.midichan = uint8_t(pick(0, 29) == 0 ? (pick(0, 1) ? 0 : 17) : pick(1, s.chanSpread));
        v.midion = pick(0, 3) != 0;
        v.miditime = pick(0, 40);
        v.proll = pick(0, 1) != 0;
        v.vol = int16_t(i);
        l.nodes.push_back(v);
    }
    l.st.target = pcset(pick(0, 30) == 0 ? 0 : pick(1, 4095) << 1);
    l.st.used = pcset(pick(0, 4095) << 1);
    if (pick(0, 5) == 0)
        l.st.used = l.st.target;
    // A walk may start where a search found nothing, with candidates of its own or none.
    const int start = pick(0, 3);
    l.st.free = start == 0 ? scalefit::refill(l.st.target, l.st.used) : start == 1 ? 0 : pcset(pick(0, 4095) << 1);
    l.st.m = int16_t(pick(0, 1) ? 1 : -1);
    l.st.add = int16_t(pick(0, 1));
    const Arrow arrows[] = {Arrow::None, Arrow::Up, Arrow::Both, Arrow::Down};
    l.arrow = arrows[pick(0, 3)];
    l.chans = chanset32(std::uniform_int_distribution<uint32_t>(0, 0x1ffff)(rng)) & ~chanset32{1};
    if (pick(0, 2) == 0)
        l.chans = ALLBUT10;
    for (int p = 0; p < 128; ++p)
        if (pick(0, 2) != 0)
            l.gateSet.add(p);
    l.lowest = pick(0, 1) ? 16 : 0;
    l.ons = pick(0, 3) != 0;
    l.loopEnd = pick(20, 40);
    l.from = pick(0, 10);
    l.to = l.from + pick(5, 35);
    l.muted = chanset32(pick(0, 0xffff) & pick(0, 0xffff) & pick(0, 0xffff)) << 1;
    return l;
}

using Call = std::tuple<char, int, int, int>;  // kind, node (its vol), step, the nested walk's depth

// One loop walked by `walker` (the plain walk or the table walk), with callbacks that log.
struct Walked {
    std::vector<std::pair<int, int>> result;  // each node's pitch and class afterwards
    std::vector<Call> calls;
    WalkState st;
    noteset gateSet;
    WalkState inner;
    std::vector<std::pair<int, int>> innerResult;
};

template <class Walker>
Walked walk(const Loop &l, const Shape &s, Walker walker)
{
    Walked out;
    out.gateSet = l.gateSet;
    out.st = l.st;
    midifpointer head = newlist(), end = head;
    for (const midiftype &v : l.nodes)
        end = appendnode(end, v)->link;
    // The second loop a nested walk fits: the first loop's own nodes again, every one moved.
    midifpointer other = newlist(), oend = other;
    for (const midiftype &v : l.nodes)
        oend = appendnode(oend, v)->link;
    out.inner = WalkState{l.st.target, 0, l.st.target, 1, 1};
    int depth = 0;
    const Filter lookedAt = [&](const midiftype &n) {
        return n.midion == l.ons && n.miditime <= l.loopEnd && !(l.muted & (chanset32{1} << n.midichan)) &&
               (n.proll || n.midichan % 2 == 0);
    };
    const Filter inWindow = [&](const midiftype &n) { return n.miditime >= l.from && n.miditime <= l.to; };
    PassRules r;
    r.chans = l.chans;
    r.oneWayNeedsFree = s.oneWay;
    if (s.gated)
        r.pitches = PitchGate{&out.gateSet, l.lowest};
    if (s.before)
        r.before = [&](midiftype &n) { out.calls.emplace_back('b', n.vol, 0, depth); };
    PassRules innerRules;
    innerRules.chans = ALLBUT10;
    innerRules.pitches = r.pitches;
    innerRules.move = [&](midiftype &n, int d) {
        out.calls.emplace_back('i', n.vol, d, depth);
        return scalefit::shiftNode(n, d);
    };
    bool nestedDone = false;
    r.move = [&](midiftype &n, int d) {
        out.calls.emplace_back('m', n.vol, d, depth);
        if (s.failEvery && n.vol % s.failEvery == 0)
            return false;
        if (!scalefit::shiftNode(n, d))
            return false;
        if (s.marks)
            out.gateSet.add(n.midinum);
        if (s.nested && !nestedDone) {
            nestedDone = true;
            ++depth;
            walker(other, out.inner, Arrow::Both, innerRules, lookedAt, inWindow);
            --depth;
        }
        return true;
    };
    walker(head, out.st, l.arrow, r, lookedAt, inWindow);
    for (midifpointer n = head; n && n->link; n = n->link)
        out.result.emplace_back(n->midinum, n->midinote);
    for (midifpointer n = other; n && n->link; n = n->link)
        out.innerResult.emplace_back(n->midinum, n->midinote);
    freelist(head);
    freelist(other);
    return out;
}

void tableWalk(midifpointer head, WalkState &st, Arrow a, const PassRules &r, const Filter &lookedAt,
               const Filter &inWindow)
{
    scalefit::mappingPass(head, st, a, r, lookedAt, inWindow);
}

std::tuple<int, int, int, int, int> stateOf(const WalkState &s) { return {s.target, s.used, s.free, s.m, s.add}; }

class MappingWalk : public ::testing::TestWithParam<Shape> {};

TEST_P(MappingWalk, FitsEveryRandomLoopAsThePlainWalkDoes)
{
    const Shape &s = GetParam();
    std::mt19937 rng(0x5ca1e + unsigned(s.maxLen * 31 + s.chanSpread));
    int busy = 0;
    for (int i = 0; i < 400; ++i) {
        const Loop l = randomLoop(rng, s);
        const Walked want = walk(l, s, plainWalk);
        const Walked got = walk(l, s, tableWalk);
        ASSERT_EQ(got.result, want.result) << s.name << ", loop " << i;
        ASSERT_EQ(got.calls, want.calls) << s.name << ", loop " << i;
        ASSERT_EQ(stateOf(got.st), stateOf(want.st)) << s.name << ", loop " << i;
        ASSERT_EQ(got.gateSet, want.gateSet) << s.name << ", loop " << i;
        ASSERT_EQ(got.innerResult, want.innerResult) << s.name << ", loop " << i;
        ASSERT_EQ(stateOf(got.inner), stateOf(want.inner)) << s.name << ", loop " << i;
        busy += want.calls.empty() ? 0 : 1;
    }
    // Many loops must make the walk work, not just fall through.
    EXPECT_GT(busy, 100) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MappingWalk, ::testing::ValuesIn(SHAPES));

}  // namespace
