// "Chan Arrange" rotation and random spread give what following each changed note-on's note-off
// through the whole list, note by note, gave: the same list (pitches, classes, marks), the same
// count and the same note-offs sent in the same order. The loops are random: chords, few pitches
// shared by many notes, short notes and notes longer than the near search, overlapping notes of
// one pitch, note-offs before their note-ons or missing, parked nodes beyond the loop, several
// channels (10 among them), marks and windows.
#include "player/ListFixture.h"
#include "keyboard/KbCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace listfix;
using Sent = std::vector<std::pair<int, int>>;

int rows(int pc, int row) { return 41 + (pc + 8) % 12 + 12 * (6 - row); }

// ---------------------------------------------------------------- the note-by-note reference

struct Walks {
    // what the follows met, to show the loops reach it
    int near = 0, far = 0, marked = 0, sent = 0, wrapped = 0;
};

// Found by neither pass: the note-off that wraps the loop end (the earliest one of the pitch that
// no note-on before it in time holds open, when it lies before the note-on), else one at the
// note-on's own step behind it in the list.
midifpointer fallbackByList(midifpointer head, int oldnum, int ch, int32_t tim, int32_t loop)
{
    std::vector<midifpointer> mine;
    for (midifpointer n = head; n->link; n = n->link)
        if (n->midichan == ch && n->midinum == oldnum && n->miditime >= 0 && n->miditime <= loop)
            mine.push_back(n);
    // By time, at one step the note-offs first (they end earlier notes), else in list order.
    std::vector<midifpointer> bytime;
    for (int32_t t = 0; t <= loop; ++t)
        for (bool on : {false, true})
            for (midifpointer n : mine)
                if (n->miditime == t && n->midion == on)
                    bytime.push_back(n);
    int open = 0;
    for (midifpointer n : bytime) {
        if (n->midion)
            ++open;
        else if (open > 0)
            --open;
        else if (n->miditime < tim)
            return n;
        else
            break;
    }
    bool on = false;
    for (midifpointer n : mine) {
        if (n->miditime != tim)
            continue;
        if (n->midion)
            on = true;
        else if (on)
            return n;
    }
    return nullptr;
}

// The note-off of a note-on whose pitch changes, as a walk over the whole list finds it.
void followByList(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop,
                  const edits::NoteOff &off, Walks &seen)
{
    midifpointer found = nullptr;
    bool met = false, mark = false;
    for (midifpointer n = head; n->link && !found; n = n->link) {
        if (n->miditime > loop || n->midichan != ch || n->midinum != oldnum)
            continue;
        if (n->midion) {
            if (off)
                off(n->midinum, n->midichan);
            ++seen.sent;
            met = true;
            mark = n->proll;
        } else if (n->miditime > tim && n->miditime <= tim + 20) {
            found = n;
        }
    }
    if (found) {
        ++seen.near;
        if (met) {
            found->proll = mark;
            seen.marked += mark;
        }
    } else {
        for (midifpointer n = head; n->link && !found; n = n->link)
            if (!n->midion && n->midichan == ch && n->midinum == oldnum && n->miditime > tim + 20 &&
                n->miditime <= loop)
                found = n;
        seen.far += found != nullptr;
        if (!found) {
            found = fallbackByList(head, oldnum, ch, tim, loop);
            seen.wrapped += found != nullptr;
        }
    }
    if (found)
        found->midinum = static_cast<int16_t>(newnum);
}

int repitchByList(midifpointer head, chanset32 chans, const kbcmd::Window &w, const edits::NoteOff &off,
                  const std::function<int(midiftype &)> &pick, Walks &seen)
{
    int changed = 0;
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chans, c))
            continue;
        for (midifpointer n = head; n->link; n = n->link) {
            if (n->midichan != c || !n->midion || n->miditime < w.from || n->miditime > w.to ||
                (w.selfilter && !n->proll))
                continue;
            const int nw = pick(*n);
            if (nw < 0)
                continue;
            followByList(head, n->midinum, nw, c, n->miditime, w.loop, off, seen);
            n->midinum = static_cast<int16_t>(nw);
            ++changed;
        }
    }
    return changed;
}

// ---------------------------------------------------------------- random loops

constexpr int32_t loop = 480;

struct Twin {
    List a{}, b{};
    Sent sa, sb;
    int lowest = 0, pitches = 0;  // the pitches: lowest + 4k, k below pitches

    // Chords of 1..4 notes from `pitches` pitches, each note with its note-off 1..200 ticks
    // later (clipped to the loop), written in time order or each chord's note-offs right after
    // it; then odd nodes: lone note-ons and note-offs, parked nodes, channel 10.
    Twin(Rng &rnd, int chords, int count) : pitches(count)
    {
        struct Ev {
            N n;
            bool mark;
        };
        std::vector<Ev> ev;
        const bool sorted = rnd(2) == 0;
        lowest = 48 + rnd(12);
        std::vector<Ev> offs;
        for (int k = 0; k < chords; ++k) {
            const int32_t t = rnd(loop);
            const int ch = 1 + rnd(3);
            const int size = 1 + rnd(4);
            for (int j = 0; j < size; ++j) {
                const int num = lowest + 4 * rnd(pitches);
                const int32_t len = rnd(3) == 0 ? 21 + rnd(180) : 1 + rnd(20);
                const bool mark = rnd(3) != 0;
                ev.push_back({{t, num, true, ch}, mark});
                offs.push_back({{std::min(t + len, loop), num, false, ch}, rnd(2) == 0});
            }
            if (!sorted) {
                ev.insert(ev.end(), offs.begin(), offs.end());
                offs.clear();
            }
        }
        ev.insert(ev.end(), offs.begin(), offs.end());
        if (sorted)
            std::stable_sort(ev.begin(), ev.end(), [](const Ev &x, const Ev &y) { return x.n.t < y.n.t; });
        for (int k = rnd(chords / 4 + 1); k > 0; --k) {
            const int at = rnd(int(ev.size()) + 1);
            N n{rnd(loop + 40), lowest + 4 * rnd(pitches), rnd(2) == 0, rnd(6) == 0 ? 10 : 1 + rnd(3)};
            if (rnd(4) == 0)
                n.t = loop + 5000;  // parked
            ev.insert(ev.begin() + at, {n, rnd(2) == 0});
        }
        for (const Ev &e : ev)
            for (List *l : {&a, &b}) {
                midifpointer p = l->add(e.n);
                p->proll = e.mark;
                p->midinote = int16_t(1 + (e.n.num % 12));
            }
    }
    edits::NoteOff offa()
    {
        return [this](int n, int c) { sa.emplace_back(n, c); };
    }
    edits::NoteOff offb()
    {
        return [this](int n, int c) { sb.emplace_back(n, c); };
    }
    void same() const
    {
        ASSERT_EQ(a.nodes(), b.nodes());
        ASSERT_EQ(sa, sb);
        int i = 0;
        for (midifpointer p = a.head, q = b.head; p->link; p = p->link, q = q->link, ++i) {
            ASSERT_EQ(p->midinote, q->midinote) << "node " << i;
            ASSERT_EQ(p->proll, q->proll) << "node " << i;
            ASSERT_EQ(p->tmpnum, q->tmpnum) << "node " << i;
        }
    }
};

kbcmd::Window window(Rng &rnd)
{
    kbcmd::Window w{0, loop, rnd(4) == 0, loop};
    if (rnd(3) == 0) {
        w.from = rnd(loop / 2);
        w.to = w.from + rnd(loop);
    }
    return w;
}

chanset32 channels(Rng &rnd)
{
    chanset32 c = ch(1) | ch(10);
    for (int k : {2, 3})
        if (rnd(3) != 0)
            c |= ch(k);
    return c;
}

// Each seed makes loops from a few chords to a few hundred, on two to six pitches.
struct Size {
    unsigned seed;
    int chords, pitches;
};
const Size sizes[] = {{3, 6, 2}, {11, 40, 3}, {17, 120, 4}, {23, 250, 6}, {29, 300, 2}};

// Runs edit on twelve random loops of each size (list a for the edit, b for the reference) and
// compares them after each; then checks that the loops made the follows meet what they must.
void overloops(unsigned salt, const std::function<void(Rng &, Twin &, Walks &)> &edit)
{
    Walks seen;
    for (const Size &z : sizes) {
        Rng rnd{z.seed + salt};
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE("seed " + std::to_string(z.seed) + " round " + std::to_string(round));
            Twin w(rnd, z.chords / 2 + rnd(z.chords), z.pitches);
            edit(rnd, w, seen);
            if (::testing::Test::HasFatalFailure())
                return;
            w.same();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(seen.near, 0);
    EXPECT_GT(seen.far, 0);
    EXPECT_GT(seen.marked, 0);
    EXPECT_GT(seen.sent, 0);
    EXPECT_GT(seen.wrapped, 0);
}

TEST(ChanArrangeFollow, RotationMatchesTheNoteByNoteFollow)
{
    overloops(0, [](Rng &rnd, Twin &w, Walks &seen) {
        std::vector<int> rot;
        for (int p = 0; p <= w.pitches; ++p)
            if (rnd(4) != 0)
                rot.push_back(w.lowest + 4 * p + (rnd(5) == 0 ? 1 : 0));
        std::sort(rot.begin(), rot.end());
        rot.erase(std::unique(rot.begin(), rot.end()), rot.end());
        const int n = int(rot.size()), step = 1 + rnd(8);
        const chanset32 chans = channels(rnd);
        const kbcmd::Window win = window(rnd);
        const int got = kbcmd::arrangepitches(w.a.head, rot, step, chans, win, rows, w.offa());
        auto pick = [&](midiftype &m) {
            const auto at = std::find(rot.begin(), rot.end(), int(m.midinum));
            if (at == rot.end())
                return -1;
            const int nw = rot[size_t(((at - rot.begin()) + step) % n)];
            m.tmpnum = int16_t(nw);
            if (const int p = kbcmd::rotatedclass(nw, rows))
                m.midinote = int16_t(p);
            return nw;
        };
        ASSERT_EQ(got, n < 2 ? 0 : repitchByList(w.b.head, chans, win, w.offb(), pick, seen));
    });
}

TEST(ChanArrangeFollow, SpreadMatchesTheNoteByNoteFollow)
{
    overloops(100, [](Rng &rnd, Twin &w, Walks &seen) {
        // Pools of one and two entries are taken in turn, larger ones at random.
        std::vector<int> pool;
        for (int p = 1 + rnd(w.pitches + 2); p > 0; --p)
            pool.push_back(w.lowest + 4 * rnd(w.pitches + 1));
        std::sort(pool.begin(), pool.end());
        const int n = int(pool.size());
        const chanset32 chans = channels(rnd);
        const kbcmd::Window win = window(rnd);
        int16_t cta = int16_t(rnd(3) - 1), ctb = cta;
        Rng ra{rnd.seed ^ 0x5bd1e995u}, rb = ra;
        const int got = kbcmd::distribute(w.a.head, pool, chans, win, cta, [&](int k) { return ra(k); }, w.offa());
        auto pick = [&](midiftype &) {
            if (n < 3)
                ctb = int16_t(ctb + 1 >= n || ctb + 1 < 0 ? 0 : ctb + 1);
            else
                ctb = int16_t(rb(n));
            return pool[size_t(ctb)];
        };
        ASSERT_EQ(got, repitchByList(w.b.head, chans, win, w.offb(), pick, seen));
        ASSERT_EQ(cta, ctb);
    });
}

}  // namespace
