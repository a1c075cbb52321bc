/*
 * Edits the linked list of note nodes for keyboard commands: replacing pitches by chord or by
 * marked keys, moving and copying notes between channels, shifting times, muting, and collecting
 * tick filters. The chord commands first gather the classes in use, then choose targets, then
 * rewrite nodes. The commands that go note by note follow one order: find the note-off under the
 * old pitch or channel, then change the note-on. Marks on the nodes carry state between calls:
 * timemark sets midimove for timestep, vcmatch sets match for vcstep, and muteinvert parks a muted
 * pitch in tmpnum. Results come back as counts, sets or small structs, and the optional callbacks
 * hear which notes to silence.
 */
#include "keyboard/KbCommands.h"

#include "player/PitchFollowIndex.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <map>
#include <cstdlib>
#include <unordered_set>

namespace kbcmd {

// The tests run from the top down, so each one needs just its lower bound. Label and nearestnote
// both build on these limits, so a change here moves the labels as well as the replaced pitches.
int octshift(int m)
{
    if (m > 100)
        return 24;
    if (m >= 89)
        return 12;
    if (m >= 41)
        return 0;
    if (m >= 28)
        return -12;
    return -24;
}

int label(int m, const Rows &rows)
{
    // These are the notes whose shifted value would leave the 41..88 that the rows cover: 16 and
    // 28 both come to 40, and 113 comes to 89.
    if (m < 17 || m > 112 || m == 28)
        return 0;
    // The rows are compared after adding the shift, so note 95 (shift 12) gets the class whose row
    // holds 83, and note 20 (shift -24) the class of 44.
    const int s = octshift(m);
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (rows(p, r) + s == m)
                return p;
    return 0;
}

bool selected(const midiftype &n, const Select &s, bool markedpath)
{
    // This test and the channel test hold even with selectall, which lifts just the filter mark
    // and the time window. The range is checked before the set is asked.
    if (!markedpath && s.vconly && !(n.midinum >= 16 && n.midinum <= 127 && s.vcset.has(n.midinum)))
        return false;
    if (s.selfilter && !n.proll && !s.selectall)
        return false;
    if (!chanHas(s.chans, n.midichan))
        return false;
    return s.selectall || (n.miditime >= s.from && n.miditime <= s.to);
}

pcset labelpass(midifpointer head, int32_t loop, const Rows &rows)
{
    edits::rewrites();
    pcset a = 0;
    for (midifpointer n : edits::ListRange{head}) {
        // Label gives 0 for note 0, so such a node changes its time and keeps its midinote. With a
        // time above 0 it ends up beyond the loop, and a second pass leaves it there.
        if (n->midinum == 0 && n->miditime <= loop)
            n->miditime += loop;
        if (const int p = label(n->midinum, rows)) {
            n->midinote = static_cast<int16_t>(p);
            pcAdd(a, p);
        }
    }
    return a;
}

// Walks the sources in order and keeps in u the targets already given out, so that different
// sources get different targets while d still has some left.
Pairs pairclasses(pcset r, pcset d, bool down)
{
    Pairs p;
    pcset u = 0;
    int k = 0;
    for (int step = 0; step < 12; ++step) {
        const int i = down ? 12 - step : 1 + step;
        if (!pcHas(r, i))
            continue;
        // The previous slot's target joins the used set here, before k moves on to the slot of the
        // current source.
        if (k > 0 && p.target[k] != 0)
            pcAdd(u, p.target[k]);
        // Once each target has been used the set starts afresh. With r = {1, 5} and d = {3},
        // source 1 takes 3, u then equals d and is cleared, and source 5 may take 3 too.
        if (u == d)
            u = 0;
        // k runs 1..7 and then returns to 1, so an eighth source reuses slot 1 and at most seven
        // pairs come back.
        k = k % 7 + 1;
        p.source[k] = i;
        int best = 500;
        // Tries the classes from i + 1 up through 12 and round to i, where a smaller free class
        // replaces an earlier find. For source 5 and d = {2, 7, 9} with nothing used, 7 is taken,
        // 9 is not smaller, and after the wrap 2 replaces 7. With 2 already used, 7 stays.
        for (int j = 1; j <= 12; ++j) {
            int c = (i + j) % 12;
            if (c == 0)
                c = 12;
            if (pcHas(d, c) && c < best) {
                if (pcHas(u, c)) {
                    best = 500;
                } else {
                    p.target[k] = c;
                    best = c;
                }
            }
        }
    }
    return p;
}

int nearestnote(int m, int t, const Rows &rows)
{
    if (t < 1 || t > 12)
        return m;
    const int s = octshift(m);
    // The order decides between two hits: with rows at 66 and 54 and m = 60 both lie in the
    // window, and the higher row wins because it is tried first. The last two entries serve notes
    // near the edge of the rows: from 88 to a class whose top row is 77, only 77 + 12 = 89 lies
    // within 82..94.
    for (int v : {rows(t, 3) + s, rows(t, 4) + s, rows(t, 5) + s, rows(t, 6) + s, rows(t, 3) + 12, rows(t, 6) - 12})
        if (v >= m - 6 && v <= m + 6)
            return v;
    return m;
}

Pairs chordreplace(midifpointer head, pcset l, const ChordOpts &o, const Rows &rows)
{
    edits::rewrites();
    // No chord (the generator hands one on before it has any): no class to move the notes to.
    if ((l & ALLCLASSES) == 0)
        return Pairs{};
    pcset c = 0;
    for (midifpointer n : edits::ListRange{head})
        if (n->midion && selected(*n, o.sel))
            pcAdd(c, n->midinote);
    // With notes of classes {1, 5, 8} and the chord {1, 4, 8}, d is {4} and r is {5}: class 5
    // moves to 4 while 1 and 8 stay. The casts undo the widening to int that ~ brings.
    pcset d = static_cast<pcset>(l & ~c), r = static_cast<pcset>(c & ~l);
    if (r == 0)
        r = c;
    if (d == 0)
        d = l;
    const Pairs p = pairclasses(r, d, o.down);
    for (int k = 1; k <= 7; ++k) {
        if (p.source[k] == 0)
            continue;
        // Nodes are matched by their current label, one source at a time. When some class in use
        // lies outside the chord, r holds no chord class, so a node rewritten for one source is
        // not picked up again for a later one.
        for (midifpointer n : edits::ListRange{head}) {
            if (chanHas(o.mixbset, n->midichan) || !n->midimoveud || !selected(*n, o.sel) ||
                n->midinote != p.source[k])
                continue;
            n->midinote = static_cast<int16_t>(p.target[k]);
            n->midinum = static_cast<int16_t>(nearestnote(n->midinum, p.target[k], rows));
        }
    }
    return p;
}

std::vector<std::pair<int, int>> markedreplace(midifpointer head, const std::vector<int> &marks, const Select &sel)
{
    edits::rewrites();
    std::vector<std::pair<int, int>> moved;
    std::vector<int> all = marks;
    // Sorting makes the lowest mark come first, and dropping duplicates keeps a key marked twice
    // from being handed out twice in one round.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Each note-on with the note-off that ends it (the next of its key on its channel, or past
    // the loop end the key's first), and every note-off's pitch before the walk: the note-ons
    // and the note-offs take the marks in passes of their own, and a note whose two ends fall
    // on different sides of the chosen section would keep its old pitch with the new end (or
    // the other way round) and never end.
    std::vector<std::pair<midifpointer, midifpointer>> pairs;
    std::vector<std::pair<midifpointer, int>> offs;
    {
        // Both maps are keyed by channel and pitch. open holds the note-on still waiting for its
        // end, where a repeated note-on replaces the earlier one; laston keeps the latest note-on
        // even after its end was found.
        std::map<std::pair<int, int>, midifpointer> open, laston;
        std::vector<midifpointer> wrapped;
        for (midifpointer n : edits::ListRange{head}) {
            if (!chanHas(sel.chans, n->midichan))
                continue;
            const std::pair<int, int> k{n->midichan, n->midinum};
            if (n->midion) {
                open[k] = laston[k] = n;
                continue;
            }
            offs.emplace_back(n, n->midinum);
            if (auto it = open.find(k); it != open.end()) {
                pairs.emplace_back(it->second, n);
                open.erase(it);
            } else {
                wrapped.push_back(n);
            }
        }
        // Done after the full walk, since a note-off early in the loop may belong to a note-on
        // that comes later in the list. A note-on at 900 left open is paired with an unmatched
        // note-off at 20; erasing it from open stops a second early note-off from claiming it.
        for (midifpointer off : wrapped)
            if (auto it = laston.find({off->midichan, off->midinum});
                it != laston.end() && it->second->miditime > off->miditime && open.count(it->first)) {
                pairs.emplace_back(it->second, off);
                open.erase(it->first);
            }
    }
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(sel.chans, c))
            continue;
        for (bool on : {true, false}) {
            // Each pass on each channel starts again from the lowest mark. With marks 60 and 64,
            // five note-ons take 60, 64, 60, 64, 60, and the note-offs then begin at 60 as well.
            std::vector<int> m = all;
            for (midifpointer n : edits::ListRange{head}) {
                if (n->midion != on || n->midichan != c || !selected(*n, sel, true))
                    continue;
                const auto it = std::find_if(m.begin(), m.end(), [](int v) { return v >= 20 && v <= 120; });
                if (it == m.end())
                    continue;
                n->midinum = static_cast<int16_t>(*it);
                m.erase(it);
                if (m.empty())
                    m = all;
            }
        }
    }
    // A note's end follows its start.
    for (const auto &[on, off] : pairs)
        off->midinum = on->midinum;
    // Runs after the pairing loop because that loop may overwrite what the note-off pass assigned.
    // Only the final pitch tells whether a note-off really left its old one.
    for (const auto &[off, was] : offs) {
        const std::pair<int, int> w{off->midichan, was};
        if (off->midinum != was && std::find(moved.begin(), moved.end(), w) == moved.end())
            moved.push_back(w);
    }
    return moved;
}

namespace {
// The row of class t nearest to m (below 7 semitones, the higher on a tie); else the fallback.
int nearestrow(int m, int t, const Rows &rows)
{
    int best = -1, dist = 7;
    for (int r = 3; r <= 6; ++r) {
        const int dd = std::abs(rows(t, r) - m);
        if (dd < dist) {
            dist = dd;
            best = rows(t, r);
        }
    }
    if (best >= 0)
        return best;
    if (m > 88)
        return rows(t, 3) + 12;
    if (m < 41)
        return rows(t, 6) - 12;
    return rows(t, 5);
}
bool passes(const midiftype &n, const TimeOpts &o) { return !o.selfilter || n.proll; }
}  // namespace

void chordtime(midifpointer head, pcset chord, const TimeOpts &o, const Rows &rows, const edits::NoteOff &off)
{
    edits::rewrites();
    pcset c = 0;
    // The classes come from the whole list outside mixbset, not just from the window or from
    // o.chans, so a class counts as in use even if its notes lie elsewhere.
    for (midifpointer n : edits::ListRange{head})
        if (n->midion && !chanHas(o.mixbset, n->midichan) && passes(*n, o))
            pcAdd(c, n->midinote);
    const pcset r = static_cast<pcset>(c & ~chord);
    pcset d = static_cast<pcset>(chord & ~c);
    // When the chord brings no new class, its own classes serve as targets.
    if (d == 0)
        d = chord;
    edits::PitchBuckets b(head);
    edits::PitchFollow f;
    f.off = off;
    const std::vector<midifpointer> &nodes = b.nodes();
    // n steps through D; 0 or 13 when the search runs out.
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
    // The note-ons of each channel and class in list order. A note-on taken leaves for a class
    // of the chord, which is never one the walk takes from, and the note-offs that follow it are
    // no note-ons: the groups hold what a walk over the whole list would meet.
    std::vector<int> groups[17][13];
    for (int i = 0; i < int(nodes.size()); ++i) {
        const midiftype &m = *nodes[i];
        if (m.midion && m.midichan >= 1 && m.midichan <= 16 && m.midinote >= 1 && m.midinote <= 12 &&
            pcHas(r, m.midinote))
            groups[m.midichan][m.midinote].push_back(i);
    }
    for (int ch = 1; ch <= 16; ++ch) {
        if (!chanHas(o.chans, ch))
            continue;
        // Each channel starts the target walk anew, so channels with the same source classes get
        // the same targets.
        int n = 1;
        for (int j = 1; j <= 12; ++j) {
            if (!pcHas(r, j))
                continue;
            for (int i : groups[ch][j]) {
                midiftype &m = *nodes[i];
                if (!m.midion || m.midichan != ch || m.midinote != j || m.miditime < o.from || m.miditime > o.to)
                    continue;
                // n stays put while it is a valid target, so the notes of one source class on a
                // channel share one target. If the search runs out at one end it is repeated from
                // the other: 13 restarts at 1, and 0 restarts at 12.
                if (!found(n) || !pcHas(d, n)) {
                    n = search(n);
                    if (!found(n))
                        n = search(o.down ? 0 : 13);
                }
                // Reached when d holds no class at all, as with an empty chord; the notes then
                // keep their pitch.
                if (!found(n))
                    continue;
                const int old = m.midinum, nw = nearestrow(old, n, rows);
                if (off)
                    off(old, ch);
                // The note-off is looked up by the old pitch, so this comes before setpitch, and
                // old was saved for the same reason.
                b.findoff(old, nw, ch, m.miditime, o.loop, f);
                b.setpitch(i, nw);
                m.midinote = static_cast<int16_t>(n);
            }
            // Steps on after each source class, even one with no note moved on this channel. With
            // d = {3, 8} going up, the first class takes 3, the second 8, and a third runs past 12
            // and gets 3 again.
            n += o.down ? -1 : 1;
        }
    }
}

void markedtime(midifpointer head, const noteset &marks, const TimeOpts &o, const edits::ClassOf &classof,
                const edits::NoteOff &off)
{
    edits::rewrites();
    noteset p, x, y;
    for (midifpointer n : edits::ListRange{head})
        if (n->midion && n->midinum >= 16 && n->midinum <= 103 && !chanHas(o.mixbset, n->midichan) && passes(*n, o))
            p.add(n->midinum);
    // p holds the pitches in use, x the marks still free and y the pitches that must go. With
    // marks {60, 64, 67} and notes {60, 62, 65}, x is {64, 67} and y is {62, 65}, so 62 goes to 64
    // and 65 to 67.
    for (int v = 16; v <= 103; ++v) {
        if (marks.has(v) && !p.has(v))
            x.add(v);
        if (p.has(v) && !marks.has(v))
            y.add(v);
    }
    // If the list already holds all the marks, they become targets again, so unmarked notes still
    // have somewhere to go.
    if (x.empty())
        for (int v = 16; v <= 103; ++v)
            if (marks.has(v))
                x.add(v);
    edits::PitchBuckets b(head);
    edits::PitchFollow f;
    f.off = off;
    const std::vector<midifpointer> &nodes = b.nodes();
    auto search = [&](int n) {
        while (n <= 100 && !x.has(n))
            ++n;
        return n;
    };
    for (int ch = 1; ch <= 16; ++ch) {
        if (!chanHas(o.chans, ch))
            continue;
        int n = 20;
        for (int j = 20; j <= 100; ++j) {
            if (!y.has(j))
                continue;
            // Compares live pitches, yet no note moves twice: it lands on a marked pitch, and y
            // has no marked pitch for a later j to match.
            for (int i = 0; i < int(nodes.size()); ++i) {
                midiftype &m = *nodes[i];
                if (!m.midion || m.midichan != ch || m.midinum != j || m.miditime < o.from || m.miditime > o.to)
                    continue;
                if (n > 100)
                    n = 20;
                // Past 100 the search restarts once from 20. If that fails too, no target lies in
                // 20..100 and the note is left alone.
                n = search(n);
                if (n > 100)
                    n = search(20);
                if (n > 100)
                    continue;
                if (off)
                    off(j, ch);
                b.findoff(j, n, ch, m.miditime, o.loop, f);
                b.setpitch(i, n);
                // classof may be empty, and a result of 0 keeps the old label.
                if (classof)
                    if (const int pc = classof(n))
                        m.midinote = static_cast<int16_t>(pc);
            }
            ++n;
        }
    }
}

bool fitshift(int note, const noteset &allowed, int g, int &shift)
{
    // g goes first, so g = 0 prefers the unshifted note. For note 60 with just 48 allowed, 60 and
    // 72 fail and the shift becomes -12. On failure shift is left untouched.
    for (int s : {g, 12, -12, 24, -24, 36, -36})
        if (allowed.has(note + s)) {
            shift = s;
            return true;
        }
    return false;
}

// With rows covering 41..88, the octave on either side extends the reach to 29..100; notes beyond
// that give 0.
int rebuildclass(int note, const Rows &rows)
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r) {
            const int v = rows(p, r);
            if (v == note || v + 12 == note || v - 12 == note)
                return p;
        }
    return 0;
}

}  // namespace kbcmd

namespace kbcmd {

int movemarked(midifpointer head, const noteset &marks, int32_t from, int32_t to, int chan, int32_t loop,
               const edits::NoteOff &off)
{
    edits::rewrites();
    if (marks.empty())
        return 0;
    edits::PitchBuckets b(head);
    const std::vector<midifpointer> &nodes = b.nodes();
    int moved = 0;
    for (int i = 0; i < int(nodes.size()); ++i) {
        midiftype &n = *nodes[i];
        if (n.miditime < from || n.miditime > to || !marks.has(n.midinum))
            continue;
        // The note-off is sought on the note-on's old channel, so this must precede setchan. A
        // note already on chan needs no search, though it still counts as moved.
        if (n.midion && n.midichan != chan)
            b.findoffch(n.midinum, n.midichan, chan, n.miditime, loop, off);
        b.setchan(i, chan);
        ++moved;
    }
    return moved;
}

chanset32 copymarked(midifpointer head, midifpointer copy, const noteset &marks, const CopyOpts &o)
{
    edits::rewrites();
    chanset32 chans = 0;
    if (!head || !copy)
        return 0;
    // The old chain has to be freed before the head node is reset, because the reset drops the
    // link to it.
    freelist(copy->link);
    *copy = midiftype{};
    std::vector<midifpointer> take;
    std::vector<midifpointer> offs;  // the note-offs of copied note-ons
    for (midifpointer n : edits::ListRange{head}) {
        if ((o.window && (n->miditime < o.from || n->miditime > o.to)) || (o.selfilter && !n->proll) ||
            !marks.has(n->midinum))
            continue;
        take.push_back(n);
        if (n->midion) {
            // Guards the shift: shifting a 32-bit value by 32 or more places is undefined.
            if (n->midichan < 32)
                chans |= chanset32{1} << n->midichan;
            // A note-off joins even when it lies outside the window or fails the filter, so no
            // copied note loses its end.
            const edits::Sought s = edits::seek(edits::ListRange{head}, n->midinum, n->midichan, n->miditime, o.loop, {});
            if (s.off)
                offs.push_back(s.off);
        }
    }
    // The paired note-offs join; the copies keep list order, each node once.
    std::unordered_set<midifpointer> taken(take.begin(), take.end());
    taken.insert(offs.begin(), offs.end());
    std::vector<midifpointer> ordered;
    // The set removes duplicates but has no order, so the list is walked again to put the nodes
    // back in sequence.
    for (midifpointer n : edits::ListRange{head})
        if (taken.count(n))
            ordered.push_back(n);
    midifpointer c = copy;
    // Each copy fills the current node and then hangs an empty one behind it. The chain therefore
    // ends in a node without a note, and the loop over s->link stops before it.
    for (midifpointer n : ordered) {
        copynotefields(*c, *n);
        c->link = newnode();
        c = c->link;
    }
    if (!copy->link)
        return chans;
    // The first copy overwrites the node returned here, so the list must end in a node that
    // carries no note. The loop leaves a fresh one at the end.
    midifpointer end = lastnode(head);
    for (midifpointer s = copy; s->link; s = s->link) {
        *end = midiftype{};
        copynotefields(*end, *s);
        end->midichan = static_cast<uint8_t>(o.chan);
        end->link = newnode();
        end = end->link;
    }
    end->miditime = o.loop + 5000;
    return chans;
}

}  // namespace kbcmd

namespace kbcmd {

namespace {
bool inwindow(const midiftype &n, const Window &w)
{
    return n.midion && n.miditime >= w.from && n.miditime <= w.to && (!w.selfilter || n.proll);
}
}  // namespace

// The near shifts are tried over all classes before the far ones. With rows covering 41..88 the
// first round reaches 29..100 and the second 17..112, so note 105 gets its class from 81 in the
// second round.
int rotatedclass(int note, const Rows &rows)
{
    for (const std::initializer_list<int> &ds : {std::initializer_list<int>{0, 12, -12}, std::initializer_list<int>{24, -24}}) {
        int found = 0;
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r)
                for (int d : ds)
                    if (rows(p, r) + d == note)
                        found = p;
        if (found)
            return found;
    }
    return 0;
}

namespace {
// Gives each note-on of the chosen channels inside the window the pitch `pick` returns for it
// (-1 leaves it), channel by channel in list order, its note-off following. Returns the count.
int repitch(midifpointer head, chanset32 chans, const Window &w, const edits::NoteOff &off,
            const std::function<int(midiftype &)> &pick)
{
    edits::rewrites();
    if (!head)
        return 0;
    edits::PitchFollowIndex b(head, w.loop);
    const std::vector<midifpointer> &nodes = b.nodes();
    // Only pitches change here (and the marks of note-offs): each channel's notes in the window
    // are the same before and after, so they are gathered once.
    std::vector<int> notes[17];
    for (int i = 0; i < int(nodes.size()); ++i) {
        const midiftype &m = *nodes[i];
        if (m.midichan >= 1 && m.midichan <= 16 && chanHas(chans, m.midichan) && inwindow(m, w))
            notes[m.midichan].push_back(i);
    }
    int changed = 0;
    for (int c = 1; c <= 16; ++c)
        for (int i : notes[c]) {
            midiftype &m = *nodes[i];
            const int nw = pick(m);
            if (nw < 0)
                continue;
            b.findoff(m.midinum, nw, c, m.miditime, off);
            b.setpitch(i, nw);
            ++changed;
        }
    return changed;
}
}  // namespace

int arrangepitches(midifpointer head, const std::vector<int> &rot, int step, chanset32 chans, const Window &w,
                   const Rows &rows, const edits::NoteOff &off)
{
    const int n = int(rot.size());
    // An empty ring would make the modulo below divide by zero, and a single entry could only map
    // to itself.
    if (n < 2) {
        edits::rewrites();
        return 0;
    }
    return repitch(head, chans, w, off, [&](midiftype &m) {
        const auto at = std::find(rot.begin(), rot.end(), int(m.midinum));
        if (at == rot.end())
            return -1;
        // % keeps the sign of a negative step, so n is added before the last modulo: in a ring of
        // three, entry 0 with step -1 gives 0 - 1 + 3 = 2.
        const int nw = rot[((at - rot.begin()) + step % n + n) % n];
        // Keeps tmpnum, from which muteinvert and vctimes bring back a muted pitch, in step with
        // the new pitch.
        m.tmpnum = static_cast<int16_t>(nw);
        if (const int p = rotatedclass(nw, rows))
            m.midinote = static_cast<int16_t>(p);
        return nw;
    });
}

// Closes the gap at channel 10: 9 is position 8 and 11 is position 9, so one step leads from 9
// straight to 11.
int ringpos(int chan)
{
    if (chan >= 1 && chan <= 9)
        return chan - 1;
    if (chan >= 11 && chan <= 16)
        return chan - 2;
    return -1;
}

int ringchan(int pos)
{
    // The double modulo also handles negative positions: -1 becomes 14, which is channel 16, and
    // 15 becomes 0, which is channel 1.
    pos = ((pos % 15) + 15) % 15;
    return pos < 9 ? pos + 1 : pos + 2;
}

int arrangechans(midifpointer head, int step, const Window &w, const edits::NoteOff &off,
                 const std::function<void(int chan)> &onchan, std::vector<uint8_t> *cintar, int maxcint)
{
    edits::rewrites();
    if (!head)
        return 0;
    edits::PitchBuckets b(head);
    const std::vector<midifpointer> &nodes = b.nodes();
    int cint2 = -1, moved = 0;
    for (int i = 0; i < int(nodes.size()); ++i) {
        midiftype &m = *nodes[i];
        // Counts note-offs and unmoved nodes too, and does so before any skip, because the count
        // is the index into cintar. Moves do not disturb it, since the ring never yields channel
        // 10.
        const bool counted = m.miditime <= w.loop && m.midichan != 10;
        if (counted)
            ++cint2;
        const int pos = ringpos(m.midichan);
        if (pos < 0 || !inwindow(m, w))
            continue;
        const int nw = ringchan(pos + step);
        if (onchan)
            onchan(nw);
        b.findoffch(m.midinum, m.midichan, nw, m.miditime, w.loop, off);
        b.setchan(i, nw);
        ++moved;
        if (cintar && counted && cint2 < maxcint && cint2 < int(cintar->size()))
            (*cintar)[cint2] = static_cast<uint8_t>(nw);
    }
    return moved;
}

int distribute(midifpointer head, const std::vector<int> &pool, chanset32 chans, const Window &w, int16_t &ct,
               const std::function<int(int n)> &random, const edits::NoteOff &off)
{
    const int n = int(pool.size());
    if (n == 0) {
        edits::rewrites();
        return 0;
    }
    return repitch(head, chans, w, off, [&](midiftype &) {
        // ct belongs to the caller, so the turn goes on across calls. With two entries it
        // alternates 0, 1, 0; a value left from a larger pool falls back to 0. In the other branch
        // the clamp keeps any random result inside the pool, and without a random function the
        // first entry is taken.
        if (n < 3)
            ct = static_cast<int16_t>(ct + 1 >= n || ct + 1 < 0 ? 0 : ct + 1);
        else
            ct = static_cast<int16_t>(std::clamp(random ? random(n) : 0, 0, n - 1));
        return pool[ct];
    });
}

// Must run before timestep, which moves just the nodes marked here. Since timestep does not test
// the window again, marked notes can slide out of it and still keep moving.
void timemark(midifpointer head, const noteset &notes, chanset32 chans, bool window, int32_t from, int32_t to)
{
    for (midifpointer n : edits::ListRange{head})
        n->midimove = (!window || (n->miditime >= from && n->miditime <= to)) && chanHas(chans, n->midichan) &&
                      notes.has(n->midinum);
}

int timestep(midifpointer head, const noteset &notes, chanset32 chans, chanset32 mixbset, bool selfilter, bool up,
             int32_t loop)
{
    edits::rewrites();
    if (loop < 1)
        return 0;
    int moved = 0;
    for (midifpointer n : edits::ListRange{head}) {
        if (!n->midimove || !notes.has(n->midinum) || !chanHas(chans, n->midichan) || chanHas(mixbset, n->midichan) ||
            (selfilter && !n->proll))
            continue;
        n->miditime += up ? 1 : -1;
        // Times stay within 1..loop: with a loop of 960, a step up from 960 gives 961 and wraps to
        // 1, and a step down from 1 gives 0 and wraps to 960.
        if (n->miditime > loop)
            n->miditime -= loop;
        else if (n->miditime <= 0)
            n->miditime += loop;
        ++moved;
    }
    return moved;
}

void offsnear(midifpointer head, int32_t t, chanset32 mixbset, bool selfilter, const edits::NoteOff &off)
{
    if (!off)
        return;
    for (midifpointer n : edits::ListRange{head})
        if (!n->midion && !chanHas(mixbset, n->midichan) && (!selfilter || n->proll) && n->miditime >= t &&
            n->miditime <= t + 10)
            off(n->midinum, n->midichan);
}

}  // namespace kbcmd

namespace kbcmd {

namespace {
bool vcwindowon(const midiftype &n, const VcStep &o)
{
    return !o.window || (n.miditime >= o.from && n.miditime <= o.to);
}
// The window for note-offs is shifted against the one for note-ons: an end exactly at from belongs
// to an earlier note, while a note begun late in the window may end after it. From 100 to 200 with
// numinloop 50 covers 101..250.
bool vcwindowoff(const midiftype &n, const VcStep &o)
{
    return !o.window || (n.miditime > o.from && n.miditime <= o.to + o.numinloop);
}
}  // namespace

VcStepResult vcstep(midifpointer head, const VcStep &o, const Rows &rows, const edits::NoteOff &off)
{
    edits::rewrites();
    VcStepResult res;
    // Without a shown class there is nothing to step to; past this test the class search below is
    // sure to find one.
    if (!head || (o.shown & ALLCLASSES) == 0)
        return res;
    edits::PitchBuckets b(head);
    const std::vector<midifpointer> &nodes = b.nodes();
    edits::PitchFollow f;
    f.off = off;
    bool rangeok = true;
    for (int i = 0; i < int(nodes.size()); ++i) {
        midiftype &n = *nodes[i];
        if (!n.midion || n.midinum <= 10 || n.midinum >= 120 || !n.midimoveud || !n.match ||
            !o.marked.has(n.midinum) || !chanHas(o.chans, n.midichan) || !vcwindowon(n, o) ||
            (o.selfilter && !n.proll))
            continue;
        if (!rangeok)
            continue;
        const int old = n.midinum;
        int p = (n.midinote >= 1 && n.midinote <= 12) ? n.midinote : noteClass(old);
        // Up goes from 12 to 1 and down from 1 to 12. Twelve tries come back to the starting
        // class, so when that is the only one shown the note moves by an octave.
        for (int k = 0; k < 12; ++k) {
            p = o.up ? (p % 12) + 1 : ((p + 10) % 12) + 1;
            if (pcHas(o.shown, p))
                break;
        }
        for (int r = 3; r <= 6; ++r) {
            const int v = rows(p, r) + o.moct;
            if (o.up ? (v > old && v > o.moct + 88) : (v < old && v < o.moct + 41))
                rangeok = false;
        }
        if (!rangeok) {
            res.refused = true;
            continue;
        }
        n.midinote = static_cast<int16_t>(p);
        int target = -1;
        // Going up, the rows are tried from the lowest, going down from the highest, so the first
        // hit is the nearest. With rows 83, 71, 59 and 47 and no octave offset, 60 goes up to 71
        // or down to 59.
        if (o.up) {
            for (int r = 6; r >= 3 && target < 0; --r)
                if (rows(p, r) + o.moct > old)
                    target = rows(p, r) + o.moct;
        } else {
            for (int r = 3; r <= 6 && target < 0; ++r)
                if (rows(p, r) + o.moct < old)
                    target = rows(p, r) + o.moct;
        }
        // Notes handled earlier in the pass keep their new pitch, so a result can be refused and
        // still have moved above 0.
        if (target < 0) {
            res.refused = true;
            break;  // no later note moves in this step
        }
        res.lastold = old;
        // In a range of 48..72, an upward target of 74 becomes 48. This branch needs no mark on
        // the target and fills neither targets nor recing.
        if (o.wrap && o.keyrange) {
            if (o.up && target > o.end)
                target = o.srt;
            else if (!o.up && target < o.srt)
                target = o.end;
            b.findoff(old, target, n.midichan, n.miditime, o.loop, f);
            b.setpitch(i, target);
            ++res.moved;
            continue;
        }
        if (o.keyrange && !o.marked.has(target))
            continue;
        res.targets.push_back(target);
        if (o.rec && n.miditime >= o.pos)
            res.recing = true;
        b.findoff(old, target, n.midichan, n.miditime, o.loop, f);
        b.setpitch(i, target);
        ++res.moved;
    }
    return res;
}

// Selects by the current pitches, so it has to run before vcstep changes them. It only reports
// notes and leaves the list as it is.
void vcsilence(midifpointer head, const VcStep &o, const edits::NoteOff &off)
{
    if (!off)
        return;
    for (midifpointer n : edits::ListRange{head})
        if (!n->midion && n->midinum > 10 && n->midinum < 120 && n->miditime >= 0 && n->miditime <= o.loop &&
            vcwindowoff(*n, o) && o.marked.has(n->midinum) && (!o.selfilter || n->proll))
            off(n->midinum, n->midichan);
}

void vcmatch(midifpointer head, const noteset &marked, chanset32 chans, int32_t loop)
{
    // Nodes outside these limits keep whatever match they had. As vcstep demands match as well as
    // a marked pitch, a note that was not matched at the start is not swept along when a moving
    // note reaches its key.
    for (midifpointer n : edits::ListRange{head})
        if (n->midinum > 10 && n->midinum < 120 && n->miditime <= loop)
            n->match = chanHas(chans, n->midichan) && marked.has(n->midinum);
}

}  // namespace kbcmd

namespace kbcmd {

void addtime(int32_t t, std::bitset<256> &tm, std::bitset<256> &tm5)
{
    if (t >= 0 && t <= 250)
        tm.set(size_t(t));
    else if (t >= 251 && t <= 500)
        tm5.set(size_t(t - 250));
}

void vctimes(midifpointer head, const noteset &marks, chanset32 chans, chanset32 mixbset, bool selfilter, bool mute,
             std::bitset<256> &tm, std::bitset<256> &tm5)
{
    for (midifpointer n : edits::ListRange{head}) {
        if (!chanHas(chans, n->midichan) || chanHas(mixbset, n->midichan) || (selfilter && !n->proll))
            continue;
        // With mute the marks are not consulted, and a node whose pitch comes back adds no time in
        // the same call.
        if (mute) {
            if (n->midinum == 0)
                n->midinum = n->tmpnum;
            else if (n->midion)
                addtime(n->miditime, tm, tm5);
        } else if (n->midion && marks.has(n->midinum)) {
            addtime(n->miditime, tm, tm5);
        }
    }
}

int muteinvert(midifpointer head, std::vector<uint8_t> &cintar, int maxcint)
{
    edits::rewrites();
    int cint = 0, changed = 0;
    for (midifpointer n : edits::ListRange{head}) {
        if (!n->midion || n->midichan == 10)
            continue;
        // Pitch 0 is itself the sign of a muted note, so a second call undoes the first.
        if (n->midinum != 0) {
            n->tmpnum = n->midinum;
            n->midinum = 0;
        } else {
            n->midinum = n->tmpnum;
        }
        ++changed;
        // cint also advances past notes just muted, so slots stay tied to positions: if the second
        // of three notes falls silent, slots 0 and 2 are written and slot 1 keeps its old value.
        if (n->midinum != 0 && cint < maxcint && cint < int(cintar.size()))
            cintar[size_t(cint)] = static_cast<uint8_t>(n->midinum);
        ++cint;
    }
    return changed;
}

void tminvert(std::bitset<256> &tm, std::bitset<256> &tm5, int32_t loop)
{
    // Built in a fresh set, which is what clears tick 0. For a loop of 300, ticks 1..250 are
    // inverted in tm and bits 1..50 in tm5.
    std::bitset<256> t;
    for (int k = 1; k <= std::min<int32_t>(250, loop); ++k)
        if (!tm.test(size_t(k)))
            t.set(size_t(k));
    tm = t;
    if (loop >= 251) {
        std::bitset<256> t5;
        for (int k = 1; k <= 250 && k + 250 <= loop; ++k)
            if (!tm5.test(size_t(k)))
                t5.set(size_t(k));
        tm5 = t5;
    }
}

void snaptimes(std::bitset<256> &tm, std::bitset<256> &tm5, bool sections, int count, int32_t numinloop)
{
    tm.reset();
    tm5.reset();
    tm.set(1);
    if (!sections)
        return;
    // With numinloop 96 and count 4, ticks 96 and 192 go to tm, while 288 and 384 become bits 38
    // and 134 of tm5. Boundaries past 500 are dropped by addtime.
    for (int a = 1; a <= count; ++a)
        addtime(int32_t(a) * numinloop, tm, tm5);
}

}  // namespace kbcmd
