// The whole-list edits that follow each moved note's note-off through the pitch buckets give
// what following it through the whole list note by note gave: the same list, marks, classes and
// note-offs sent, on random loops with overlapping notes of one pitch and channel, note-offs
// before their note-ons, note-ons without note-offs, muted notes and nodes beyond the loop. The
// flips look their table matches up once per list and must give the per-note table scan's result.
#include "ListFixture.h"
#include "keyboard/KbCommands.h"
#include "player/ChanMerge.h"
#include "player/ListEdits.h"
#include "player/Transforms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace listfix;
using Sent = std::vector<std::pair<int, int>>;

// Drawn times go up past this value, so a random loop also holds nodes that lie beyond its own
// end.
constexpr int32_t loop = 96;

// The voicing table of the keyboard: column 6 the lowest octave (41..52).
voicetable keyboard()
{
    voicetable t;
    // Each column holds one full octave and the four columns together cover 41..88 without a gap.
    // Class 4 gives (4 + 8) % 12 = 0, so column 6 holds 41 and column 3 holds 41 + 36 = 77; class
    // 1 gives 9, so 50 up to 86.
    for (int p = 1; p <= 12; ++p)
        for (int c = 3; c <= 6; ++c)
            t[p][c].note = uint8_t(41 + (p + 8) % 12 + 12 * (6 - c));
    return t;
}

// Two equal random loops: a for the edit, b for the note-by-note reference.
struct Twin {
    // Nodes are added to both in the same order, so index i names the same note in a and in b.
    List a{}, b{};
    Sent sa, sb;
    int count = 0;
    Twin(Rng &rnd, int pitches, int lowest)
    {
        count = 6 + rnd(60);
        for (int i = 0; i < count; ++i) {
            N n{rnd(120), lowest + rnd(pitches), rnd(2) == 0, 1 + rnd(2)};
            // The pitch is drawn first and then overwritten, so a muted note uses as many random
            // draws as another one.
            if (rnd(20) == 0)
                n.num = 0;  // muted
            // The class label is drawn apart from the pitch and need not agree with it, which
            // tells an edit that reads midinote from one that reads midinum.
            const int note = 1 + rnd(12);
            const bool mark = rnd(2) == 0;
            // The random values are drawn before this loop; drawing inside it would give the two
            // lists different notes.
            for (List *l : {&a, &b}) {
                midifpointer p = l->add(n);
                p->midinote = int16_t(note);
                p->proll = mark;
            }
        }
    }
    // The callback holds a pointer to this Twin, so it may only be used while the Twin stays alive
    // and in place.
    edits::NoteOff offa()
    {
        return [this](int n, int c) { sa.emplace_back(n, c); };
    }
    edits::NoteOff offb()
    {
        return [this](int n, int c) { sb.emplace_back(n, c); };
    }
    // A failed ASSERT leaves only this method, so the calling test goes on with its next round.
    // The Sent lists are compared in order, not just by content. Class label and mark are checked
    // one by one because the node comparison does not cover them.
    void same(int round) const
    {
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
        ASSERT_EQ(sa, sb) << "round " << round;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(a.at(i)->midinote, b.at(i)->midinote) << "round " << round << " node " << i;
            ASSERT_EQ(a.at(i)->proll, b.at(i)->proll) << "round " << round << " node " << i;
        }
    }
};

// ---------------------------------------------------------------- the note-by-note references

transforms::ArangeResult arangeByList(midifpointer head, pcset val, const voicetable &plonums,
                                      const transforms::ArangeOpts &o, const edits::NoteOff &off)
{
    transforms::ArangeResult r;
    // The walk stops at the node without a link, so that closing node is neither counted nor
    // edited. Muted notes are pushed a loop later here, even when val holds no class and the
    // method returns early below.
    for (midifpointer n = head; n && n->link; n = n->link) {
        ++r.nodes;
        if (n->midinum == 0) {
            n->miditime += o.loop;
            ++r.muted;
        }
    }
    if ((val & ALLCLASSES) == 0)
        return r;
    const noteset t0 = transforms::arangetargets(val, plonums);
    // A chan of 0 accepts whichever channels o.chans holds; another value accepts that channel
    // alone. Both ends of the from..to window are included.
    auto eligible = [&](const midiftype &n, int chan) {
        if ((o.selfilter && !n.proll) || n.miditime < o.from || n.miditime > o.to || n.miditime > o.loop)
            return false;
        if (n.midinum < 20 || n.midinum > 100 || !n.midion)
            return false;
        return chan != 0 ? n.midichan == chan : chanHas(o.chans, n.midichan);
    };
    // One pass over the list with its own set of free targets. Each moved note uses up its target,
    // so later notes spread over the remaining ones until none is in reach.
    auto run = [&](int chan, bool downfirst, int dbase) {
        noteset t = t0;
        int visits = 0;
        midifpointer n = head;
        while (n && n->link) {
            bool next = true;
            // A note already on a free target stays where it is and does not use that target up.
            if (eligible(*n, chan) && !t.has(n->midinum)) {
                int found = -1, step = 0;
                // Tries five distances outward, both directions at each. With dbase 1 and
                // downfirst, note 60 looks at 59, 61, 58, 62 and so on, so with 58 and 62 free it
                // takes 58.
                for (int k = 0; k < 5 && found < 0; ++k) {
                    const int first = downfirst ? -(dbase + k) : dbase + k;
                    if (t.has(n->midinum + first)) {
                        found = n->midinum + first;
                        step = first;
                    } else if (t.has(n->midinum - first)) {
                        found = n->midinum - first;
                        step = -first;
                    }
                }
                if (found >= 0) {
                    // The follow looks for the old pitch and sends a note-off for the note-ons of
                    // that pitch it meets, so n may change only after it.
                    edits::findoff(head, n->midinum, found, n->midichan, n->miditime, o.loop, off);
                    n->midinum = int16_t(found);
                    n->midinote = int16_t(transforms::classstep(n->midinote, step));
                    t.remove(found);
                    ++r.moved;
                } else {
                    // No free target is in reach: refill the set and try the same note again
                    // instead of stepping on.
                    t = t0;
                    next = false;
                }
            }
            if (next)
                n = n->link;
            // Refill turns count as visits too. Without this cap, a note out of reach of even the
            // full set would be retried for ever; with 3 nodes the fourth turn ends the run.
            if (++visits > r.nodes)
                break;
        }
    };
    // The mode packs three choices: even numbers look down first, 4 and above start two semitones
    // away, and mode % 4 below 2 gives each channel a run of its own. Mode 5 thus looks up first,
    // from distance 2, per channel.
    const bool downfirst = o.mode % 2 == 0;
    const int dbase = o.mode < 4 ? 1 : 2;
    if (o.mode % 4 < 2) {
        for (int c = 1; c <= 16; ++c)
            if (chanHas(o.chans, c))
                run(c, downfirst, dbase);
    } else {
        // One run over the chosen channels together, so their notes compete for the same targets.
        run(0, downfirst, dbase);
    }
    return r;
}

int spreadByList(midifpointer head, const voicetable &plonums, const transforms::SpreadOpts &o,
                 const edits::NoteOff &off)
{
    // p is the class the next moved note will get. It advances only when a note moves, so skipped
    // notes leave no hole in the chromatic row.
    int p = o.up ? 1 : 12, moved = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if ((o.selfilter && !n->proll) || !chanHas(o.chans, n->midichan) || n->midichan == 10 || !n->midion)
            continue;
        if ((o.vconly && !(o.vcset && o.vcset->has(n->midinum))) ||
            (o.section && (n->miditime < o.from || n->miditime > o.to)) || n->miditime > o.loop)
            continue;
        // The label decides the note's present class when it is valid; otherwise the pitch does.
        const int own = (n->midinote >= 1 && n->midinote <= 12) ? n->midinote : transforms::pitchclass(n->midinum, 1);
        int c = 0, oct = 0;
        // A later match overwrites an earlier one, so a tie goes to the lower octave: for class 1,
        // note 68 is 6 away from both 74 and 62 and gets column 5.
        for (int j = 3; j <= 6; ++j)
            if (std::abs(n->midinum - plonums[own][j].note) <= 6)
                c = j;
        // No row lies within 6 semitones. Above 88 or below 41 the note keeps its register through
        // an octave shift. Inside the range it gets column 5: class 4 ends at 77, so note 84 is 7
        // away and lands here.
        if (c == 0) {
            if (n->midinum > 88) {
                c = 3;
                oct = 12;
            } else if (n->midinum < 41) {
                c = 6;
                oct = -12;
            } else {
                c = 5;
            }
        }
        // Moves the outer columns inward but keeps oct, so a note above 88 takes column 4 plus 12.
        if (o.inner)
            c = c == 6 ? 5 : c == 3 ? 4 : c;
        // The column comes from the old class, the row from the new class p.
        const int to = plonums[p][c].note + oct;
        n->midinote = int16_t(p);
        edits::findoff(head, n->midinum, to, n->midichan, n->miditime, o.loop, off);
        n->midinum = int16_t(to);
        ++moved;
        p = transforms::classstep(p, o.up ? 1 : -1);
    }
    return moved;
}

// "Replace" by chord time: per channel and class of R, every note-on of the class in the window
// takes the next class of D, its note-off following through the whole list.
void chordtimeByList(midifpointer head, pcset chord, const kbcmd::TimeOpts &o, const kbcmd::Rows &rows,
                     const edits::NoteOff &off)
{
    // c collects the classes sounding now, by label. The channel and mark filters here only shape
    // c; the rewrite below does not test them again.
    pcset c = 0;
    for (midifpointer n = head; n->link; n = n->link)
        if (n->midion && !chanHas(o.mixbset, n->midichan) && (!o.selfilter || n->proll))
            pcAdd(c, n->midinote);
    const pcset r = pcset(c & ~chord);
    // With c = {1, 5} and chord = {1, 8}, class 5 has to go and class 8 is still free to take.
    // When the chord is already fully present nothing would be left, so the whole chord serves
    // instead.
    pcset d = pcset(chord & ~c);
    if (d == 0)
        d = chord;
    // Looks from n towards one end only and returns 0 or 13 when it runs out. A start outside
    // 1..12 begins at the opposite end, which the caller uses to wrap round.
    auto search = [&](int n) {
        if (o.down) {
            if (n < 1)
                n = 12;
            while (n >= 1 && !pcHas(d, n))
                --n;
            return n;
        }
        if (n > 12)
            n = 1;
        while (n <= 12 && !pcHas(d, n))
            ++n;
        return n;
    };
    auto found = [](int n) { return n >= 1 && n <= 12; };
    // The nearest row of the class below 7 semitones, the higher on a tie; else the fallback.
    auto nearest = [&](int m, int t) {
        int best = -1, dist = 7;
        for (int row = 3; row <= 6; ++row)
            if (std::abs(rows(t, row) - m) < dist) {
                dist = std::abs(rows(t, row) - m);
                best = rows(t, row);
            }
        return best >= 0 ? best : m > 88 ? rows(t, 3) + 12 : m < 41 ? rows(t, 6) - 12 : rows(t, 5);
    };
    for (int ch = 1; ch <= 16; ++ch) {
        if (!chanHas(o.chans, ch))
            continue;
        // Each channel starts its walk through d afresh.
        int n = 1;
        for (int j = 1; j <= 12; ++j) {
            if (!pcHas(r, j))
                continue;
            for (midifpointer m = head; m->link; m = m->link) {
                if (!m->midion || m->midichan != ch || m->midinote != j || m->miditime < o.from || m->miditime > o.to)
                    continue;
                // n stays put while it is a class of d, so the notes of one class j in this
                // channel all take the same new class.
                if (!found(n) || !pcHas(d, n)) {
                    n = search(n);
                    if (!found(n))
                        n = search(o.down ? 0 : 13);
                }
                // Reached only when d is empty, that is, for an empty chord; the note then stays
                // as it is.
                if (!found(n))
                    continue;
                const int old = m->midinum, nw = nearest(old, n);
                // This note-off goes out ahead of those the follow sends, and the order counts in
                // the comparison.
                if (off)
                    off(old, ch);
                edits::findoff(head, old, nw, ch, m->miditime, o.loop, off);
                m->midinum = int16_t(nw);
                // The new class belongs to the chord, which r excludes, so a later j cannot pick
                // this note up again.
                m->midinote = int16_t(n);
            }
            // Steps past the class just used. With d = {3, 8} going up, successive classes of r
            // get 3, 8, then 3 again after the wrap.
            n += o.down ? -1 : 1;
        }
    }
}

// The channel merge stepping through every equal time, each step's note-off follow over the
// whole list.
void mergeByList(midifpointer head, const std::function<bool(const midiftype &)> &chosen, bool up,
                 int32_t loop)
{
    // The times are copied before anything moves, so the gaps and the matches below rest on the
    // original times.
    std::vector<midifpointer> picked;
    std::vector<int32_t> T;
    for (midifpointer n = head; n->link; n = n->link)
        if (chosen(*n)) {
            picked.push_back(n);
            T.push_back(n->miditime);
        }
    if (T.empty())
        return;
    const std::vector<int32_t> d = chanmerge::gaps(T);
    // The comparison reads the note's current time, so a note moved onto a time that stands later
    // in T moves again from there.
    for (midifpointer n : picked)
        for (size_t k = 0; k < T.size(); ++k)
            if (T[k] == n->miditime) {
                // Integer halving: a gap of 1 gives no move, yet the follow below still runs and
                // can wrap a note-off at the loop end to 0.
                const int32_t to = up ? T[k] + d[k] / 2 : T[k] - d[k] / 2;
                edits::xfindoffti(head, n->midinum, n->midichan, n->miditime, to, loop);
                n->miditime = to;
            }
}

// Flip One's class pass and its partial flip, scanning the voicing table for every note: the
// class is the last row with a match; the partial flip takes the first match (rows, columns,
// offsets 0, +12, -12, +24, -24 in that order) whose target is a note, going on past one that is
// not.
void flipclassesByTable(midifpointer head, const voicetable &t)
{
    for (midifpointer n = head; n->link; n = n->link)
        for (int p = 1; p <= 12; ++p)
            for (int c = 2; c <= 6; ++c)
                for (int off : {0, 12, -12, 24, -24})
                    if (t[p][c].note != 0 && n->midinum == t[p][c].note + off)
                        n->midinote = int16_t(p);
}
int partialflipByTable(midifpointer head, const voicetable &t, const transforms::neghtable &map)
{
    int moved = 0;
    for (midifpointer n = head; n->link; n = n->link) {
        int to = -1, cls = 0;
        for (int p = 1; p <= 12 && to < 0; ++p)
            for (int c = 2; c <= 6 && to < 0; ++c)
                for (int off : {0, 12, -12, 24, -24})
                    if (t[p][c].note != 0 && n->midinum == t[p][c].note + off) {
                        // The target keeps the column and octave offset of the match. If that
                        // entry is empty, column 4 stands in: with 65 there and offset 12 the
                        // target is 77.
                        cls = map[p];
                        to = (t[cls][c].note != 0 ? t[cls][c].note : t[cls][4].note) + off;
                        break;
                    }
        // A negative target lets the search above go on, while one of 0 or more ends it. What
        // remains may still be no playable note, and then the note keeps both class and pitch.
        if (to < 0 || !transforms::playable(to))
            continue;
        n->midinote = int16_t(cls);
        n->midinum = int16_t(to);
        ++moved;
    }
    return moved;
}

// ---------------------------------------------------------------- the edits against them

TEST(BucketedEdits, ArangeMatchesTheNoteByNoteFollow)
{
    const voicetable t = keyboard();
    Rng rnd{5};
    for (int round = 0; round < 80; ++round) {
        // Ten neighbouring pitches on two channels make notes of one pitch overlap often, which is
        // where following the wrong note-off would show.
        Twin w(rnd, 10, 45 + rnd(20));
        transforms::ArangeOpts o;
        o.chans = ch(1) | ch(2);
        o.mode = rnd(8);
        o.from = rnd(20);
        o.to = 40 + rnd(80);
        o.loop = loop;
        o.selfilter = rnd(3) == 0;
        pcset val = 0;
        // The bound is drawn anew at each check, so one class is certain and further ones grow
        // less likely; a repeated class changes nothing.
        for (int k = 0; k < 1 + rnd(4); ++k)
            pcAdd(val, 1 + rnd(12));
        const transforms::ArangeResult ra = transforms::arange(w.a.head, val, t, o, w.offa());
        const transforms::ArangeResult rb = arangeByList(w.b.head, val, t, o, w.offb());
        EXPECT_EQ(ra.moved, rb.moved) << "round " << round;
        EXPECT_EQ(ra.muted, rb.muted) << "round " << round;
        w.same(round);
    }
}

TEST(BucketedEdits, ChromaticSpreadMatchesTheNoteByNoteFollow)
{
    const voicetable t = keyboard();
    Rng rnd{7};
    for (int round = 0; round < 80; ++round) {
        // The lowest pitch varies widely enough to reach below 41 and above 88, where the octave
        // fallback applies.
        Twin w(rnd, 6, 30 + rnd(60));
        transforms::SpreadOpts o;
        o.chans = ch(1) | ch(2);
        o.up = rnd(2) == 0;
        o.inner = rnd(2) == 0;
        o.selfilter = rnd(3) == 0;
        o.section = rnd(2) == 0;
        o.from = rnd(30);
        o.to = 50 + rnd(60);
        o.loop = loop;
        // The two calls may run in either order, which does no harm because each works on its own
        // list and its own record.
        EXPECT_EQ(transforms::chromaticspread(w.a.head, t, o, w.offa()), spreadByList(w.b.head, t, o, w.offb()))
            << "round " << round;
        w.same(round);
    }
}

TEST(BucketedEdits, ChordTimeMatchesTheNoteByNoteFollow)
{
    // The same layout as keyboard(), as a function: class 4 in row 6 is 41.
    const kbcmd::Rows rows = [](int pc, int row) { return 41 + (pc + 8) % 12 + 12 * (6 - row); };
    Rng rnd{9};
    for (int round = 0; round < 80; ++round) {
        Twin w(rnd, 8, 40 + rnd(40));
        kbcmd::TimeOpts o;
        o.from = rnd(30);
        o.to = 40 + rnd(80);
        o.loop = loop;
        o.chans = ch(1) | ch(2);
        // In some rounds channel 2 does not count among the sounding classes, although its notes
        // can still be rewritten.
        o.mixbset = rnd(4) == 0 ? ch(2) : 0;
        o.selfilter = rnd(3) == 0;
        o.down = rnd(2) == 0;
        pcset chord = 0;
        for (int k = 0; k < 1 + rnd(4); ++k)
            pcAdd(chord, 1 + rnd(12));
        kbcmd::chordtime(w.a.head, chord, o, rows, w.offa());
        chordtimeByList(w.b.head, chord, o, rows, w.offb());
        w.same(round);
    }
}

TEST(BucketedEdits, ChannelMergeMatchesTheNoteByNoteFollow)
{
    Rng rnd{13};
    for (int round = 0; round < 300; ++round) {
        // Few times a step apart, so that many notes share one and half a gap is often 0; some
        // note-offs at the loop end, which a follow without a move still wraps to 0.
        Twin w(rnd, 3, 60);
        for (int i = 0; i < w.count; ++i) {
            const int32_t t = rnd(6) == 0 ? loop : rnd(8);
            w.a.at(i)->miditime = w.b.at(i)->miditime = t;
        }
        const bool up = rnd(2) == 0;
        const auto chosen = [](const midiftype &n) { return n.midion && n.midichan == 1; };
        // Neither side records note-offs here, so the comparison rests on times, pitches,
        // channels, labels and marks.
        chanmerge::merge(w.a.head, chosen, up, loop, nullptr);
        mergeByList(w.b.head, chosen, up, loop);
        w.same(round);
    }
}

TEST(BucketedEdits, FlipsMatchTheTableScanPerNote)
{
    Rng rnd{17};
    for (int round = 0; round < 60; ++round) {
        // A table with empty entries (column 4 among them), so that some targets are no notes.
        voicetable t;
        for (int p = 1; p <= 12; ++p)
            for (int c = 2; c <= 6; ++c)
                t[p][c].note = uint8_t(rnd(6) == 0 ? 0 : 20 + rnd(90));
        // Pitches from 0 upward go beyond what the table and its offsets reach, so some notes find
        // no match.
        Twin w(rnd, 110, 0);
        const auto all = [](const midiftype &) { return true; };
        transforms::flipclasses(w.a.head, t, all);
        flipclassesByTable(w.b.head, t);
        // Checked before the second flip, which works on the same lists and would otherwise blur
        // which of the two went wrong.
        w.same(round);
        const transforms::neghtable map = transforms::negh(rnd(12));
        EXPECT_EQ(transforms::negflip(w.a.head, t, map, true, all), partialflipByTable(w.b.head, t, map))
            << "round " << round;
        w.same(round);
    }
}

}  // namespace
