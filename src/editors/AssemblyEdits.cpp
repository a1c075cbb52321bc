/*
 * Edits note lists in place: copies notes in, takes them out, mutes, deletes, rotates, drags and
 * repitches them. A walk stops at the node whose link is null, which is the end of the list and
 * not a note. Silenced notes hold midinum 0 with their pitch in tmpnum; deleted ones lie beyond
 * the loop with their old time in midij. The undoing functions depend on these fields staying
 * intact between calls. Code that changes pitch, time or channel calls edits::rewrites() before
 * the first write.
 */
#include "editors/AssemblyEdits.h"

#include "shared/NoteList.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <unordered_map>

namespace assembly {

// ---------------------------------------------------------------- slots, grids, rows

int tagoffset(int grid)
{
    static const int k[] = {0, 0, 17, 40, 57};
    return grid >= 1 && grid <= 4 ? k[grid] : 0;
}

bool slotcell(int tag, int &grid, int &row)
{
    // The four tag ranges are 1-16, 18-33, 41-56 and 58-73. They do not overlap, so the first
    // match is the only one: tag 20 is grid 2, row 3. Tag 17 fits none, and grid and row then keep
    // the caller's values.
    for (int g = 1; g <= 4; ++g) {
        const int r = tag - tagoffset(g);
        if (r >= 1 && r <= 16) {
            grid = g;
            row = r;
            return true;
        }
    }
    return false;
}

bool belongs(const midiftype &n, const Member &m)
{
    // Without mainsel the tags are not looked at and every note belongs.
    if (!m.mainsel)
        return true;
    const int tag = m.clip ? n.but2 : n.but;
    switch (m.grid) {
    case 1: return tag < 17;
    case 2: return tag >= 18 && tag <= 34;
    default: return true;
    }
}

Revrow startrevrow()
{
    // Rows count from 1, so element 0 stays zero. Row 1 starts at 16 and row 16 at 1.
    Revrow r{};
    for (int i = 1; i <= 16; ++i)
        r[i] = static_cast<int16_t>(17 - i);
    return r;
}

int rownote(const Revrow &revrow, int row, int sxty, int moct)
{
    if (row < 1 || row > 16)
        return -1;
    return revrow[row] + sxty + moct;
}

int nearestin(int n, const noteset &set)
{
    if (set.has(n))
        return n;
    // Searches outward one semitone at a time and tries the higher note first, so a tie goes up:
    // from 60 with 58 and 62 in the set the answer is 62. With nothing within 33, n comes back
    // although it is not in the set; callers that need a member must test for it.
    for (int d = 1; d <= 33; ++d) {
        if (set.has(n + d))
            return n + d;
        if (set.has(n - d))
            return n - d;
    }
    return n;
}

int noteclass(const voicetable &t, int n)
{
    // The pitch itself is tried first, then the octave below, then the one above. Zero entries are
    // skipped because they would otherwise match n = 12 at shift -12. If several classes hold the
    // same note, the highest p wins.
    for (int shift : {0, -12, 12}) {
        int pc = 0;
        for (int p = 1; p <= 12; ++p)
            for (int o = 2; o <= 6; ++o)
                if (t[p][o].note != 0 && t[p][o].note == n + shift)
                    pc = p;
        if (pc != 0)
            return pc;
    }
    return 0;
}

// ---------------------------------------------------------------- cell insert and remove

bool slothas(midifpointer slot, int c)
{
    for (midifpointer s = slot; s && s->link; s = s->link)
        if (s->midichan == c)
            return true;
    return false;
}

namespace {
// What a copied slot note brings; the node is otherwise new (a reused parked node forgets its
// old note's marks and links).
void putslotnote(midiftype &m, const midiftype &s, int c, int t)
{
    // The link is saved because resetting the node would clear it and cut off the rest of the
    // list.
    midifpointer link = m.link;
    m = midiftype{};
    m.link = link;
    m.midii = s.midii;
    m.midij = s.midij;
    m.midik = s.midik;
    m.midioct = s.midioct;
    m.midinote = s.midinote;
    m.midinum = s.midinum;
    m.miditime = s.miditime;
    m.midion = s.midion;
    m.midichan = static_cast<uint8_t>(c);
    m.vol = 97;
    m.but = static_cast<int16_t>(t);
}
}  // namespace

int insertcopy(midifpointer main, midifpointer slot, int c, int t, int32_t loop)
{
    if (!main || !slot)
        return 0;
    edits::rewrites();
    int fnd = 0;
    // A slot longer than the loop: a copied note-on whose note-off lies past the loop end takes
    // that note-off too, wrapped into the loop, or it would sound on.
    std::map<int, int> open;  // copied note-ons not yet closed, by pitch
    // Accepts a slot note of channel c that lies within the loop. Beyond the loop only a note-off
    // passes, and only while a copied note-on of its pitch is still open.
    auto takes = [&](const midiftype &s) {
        if (s.midichan != c)
            return false;
        if (s.miditime <= loop)
            return true;
        return !s.midion && loop >= 1 && open[s.midinum] > 0;
    };
    auto put = [&](midiftype &m, const midiftype &s) {
        putslotnote(m, s, c, t);
        if (s.midion)
            ++open[s.midinum];
        else if (open[s.midinum] > 0)
            --open[s.midinum];
        // With a loop of 192, a note-off at 200 lands at 8. The division is never by zero, since
        // takes lets a time past the loop through only when loop is at least 1.
        if (m.miditime > loop)
            m.miditime %= loop;
        ++fnd;
    };
    midifpointer m = main, s = slot;
    // Nodes parked beyond the loop are reused while the slot's notes of the channel come first.
    for (; m->link && s->link; m = m->link)
        if (m->miditime > loop && takes(*s)) {
            put(*m, *s);
            // The slot moves on only after a copy. A slot note that takes() refuses therefore ends
            // the reuse: m runs on to the end of the list and the remaining notes are appended
            // below.
            s = s->link;
        }
    if (s->link && !m->link)
        for (; s->link; s = s->link)
            if (takes(*s)) {
                // Here m is the end node: it takes the note itself, and a new node becomes the
                // end.
                put(*m, *s);
                m->link = newnode();
                m = m->link;
            }
    return fnd;
}

bool useoldinsert(midifpointer main, midifpointer scratch, midifpointer snap, int c, int t, int32_t loop)
{
    // A loop below 1 is refused here because the new times are taken modulo loop.
    if (!main || !scratch || !snap || loop < 1)
        return false;
    edits::rewrites();
    midifpointer end = lastnode(main);
    bool chanrep = false;
    // The pitch each new note-on took, by its slot pitch in list order: a note-off closes the
    // first open note-on of its slot pitch and takes the same new pitch, so no note hangs.
    struct pitch {
        int16_t midinum;
        int16_t midinote;
        uint8_t midioct;
    };
    // Keyed by the pitch in scratch, not the new pitch, since that is all a note-off has to find
    // its note-on by.
    std::map<int, std::deque<pitch>> open;
    // Note-ons go first so that every pitch a note-off may look up is already recorded. The
    // appended notes are therefore not in time order: all note-ons precede the note-offs.
    for (bool on : {true, false}) {
        // The snapshot's nodes of the kind, taken cyclically.
        std::vector<midifpointer> pitches;
        for (midifpointer p = snap; p->link; p = p->link)
            if (p->midion == on && p->miditime <= loop && p->midichan != 10)
                pitches.push_back(p);
        size_t next = 0;
        for (midifpointer s = scratch; s->link; s = s->link) {
            if (!(s->midion == on && s->midichan == c))
                continue;
            pitch got{0, 0, 0};
            bool have = false;
            if (!on) {
                auto q = open.find(s->midinum);
                if (q != open.end() && !q->second.empty()) {
                    got = q->second.front();
                    q->second.pop_front();
                    have = true;
                }
            }
            // Reached by every note-on, and by a note-off with no open note-on left. They take the
            // snapshot's pitches in turn: with 60 and 64 there, three note-ons get 60, 64 and 60.
            if (!have) {
                if (pitches.empty())
                    continue;  // no pitch to take
                const midiftype &p = *pitches[next];
                next = (next + 1) % pitches.size();
                got = {p.midinum, p.midinote, p.midioct};
            }
            if (on)
                open[s->midinum].push_back(got);
            midiftype v{};
            v.midii = s->midii;
            v.midij = s->midij;
            v.midik = s->midik;
            v.midimoveud = true;
            v.midinote = got.midinote;
            v.midioct = got.midioct;
            v.midinum = got.midinum;
            // A note exactly at the loop end wraps to time 0.
            v.miditime = s->miditime % loop;
            v.midichan = static_cast<uint8_t>(c);
            v.vol = 97;
            v.midion = s->midion;
            v.but = static_cast<int16_t>(t);
            *end = v;
            end->link = newnode();
            end = end->link;
            chanrep = true;
        }
    }
    return chanrep;
}

// Compacts the list instead of unlinking nodes: the kept notes move forward into the first nodes,
// so main remains a valid head even when its own note is removed. With five notes and two removed,
// nodes 0 to 2 hold the kept notes, node 3 becomes the end, and node 4 and the old end are freed.
std::vector<midifpointer> removeslotchan(midifpointer main, int c, int t, int32_t loop, const NoteOff &off)
{
    std::vector<midifpointer> freed;
    if (!main)
        return freed;
    std::vector<midiftype> kept;
    std::unordered_map<midifpointer, size_t> keptat;  // old address -> new position
    std::vector<midifpointer> positions;
    int removed = 0;
    for (midifpointer n = main; n->link; n = n->link) {
        positions.push_back(n);
        if (n->midichan == c && n->but == t) {
            if (n->midion && n->midinum > 0 && off)
                off(n->midinum, c);
            ++removed;
        } else {
            keptat[n] = kept.size();
            kept.push_back(*n);
        }
    }
    if (removed == 0)
        return freed;
    edits::rewrites();
    for (size_t k = 0; k < kept.size(); ++k) {
        midiftype &dst = *positions[k];
        midifpointer link = dst.link;
        dst = kept[k];
        dst.link = link;
        // The notes have moved, so a pointer to a partner must follow it to its new node. A
        // partner that was removed leaves null instead of a stale address.
        auto f = keptat.find(dst.mmf1coff);
        dst.mmf1coff = f != keptat.end() ? positions[f->second] : nullptr;
    }
    // At least one note was removed, so this position exists. Its link must be read before the
    // node is cleared, or the rest of the list would be lost.
    midifpointer end = positions[kept.size()];
    midifpointer rest = end->link;
    *end = midiftype{};
    end->miditime = loop + removeend;
    // The addresses are collected before the nodes are freed. The caller may compare them with
    // pointers it holds but must not follow them.
    for (midifpointer p = rest; p; p = p->link)
        freed.push_back(p);
    freelist(rest);
    return freed;
}

int mutechan(midifpointer main, int c, bool setmove, const NoteOff &off)
{
    edits::rewrites();
    int n = 0;
    for (midifpointer p = main; p && p->link; p = p->link) {
        // Skipping pitch 0 keeps a second mute from overwriting the saved pitch in tmpnum with 0.
        if (p->midichan != c || p->midinum == 0)
            continue;
        if (p->midion && off)
            off(p->midinum, c);
        p->tmpnum = p->midinum;
        p->midinum = 0;
        if (setmove)
            p->midimoveud = true;
        ++n;
    }
    return n;
}

int unmutechan(midifpointer main, int c, bool setmove)
{
    edits::rewrites();
    int n = 0;
    for (midifpointer p = main; p && p->link; p = p->link) {
        if (p->midichan != c)
            continue;
        // Marks every note of the channel, including those that were not muted.
        if (setmove)
            p->midimoveud = true;
        // tmpnum is not cleared on restoring, so it alone does not show that a note is muted;
        // midinum 0 is needed as well.
        if (p->midinum == 0 && p->tmpnum > 0) {
            p->midinum = p->tmpnum;
            ++n;
        }
    }
    return n;
}

// ---------------------------------------------------------------- row-note operations

namespace {
bool inrow(const midiftype &n, const RowOp &o)
{
    return n.midichan == o.chan && n.miditime >= o.from && n.miditime <= o.to && belongs(n, o.m);
}
// A deleted note sits at loop + deloffset + its time; the downbeat's (time 0, midij 0) right
// at loop + deloffset.
bool isdeleted(const midiftype &n, int32_t loop)
{
    return n.miditime > loop + deloffset || (n.miditime == loop + deloffset && n.midij == 0);
}

bool octavematch(int num, int n)
{
    // Matches up to two octaves either way: 60 matches 36, 48, 60, 72 and 84.
    return num == n || num == n + 12 || num == n - 12 || num == n + 24 || num == n - 24;
}
}  // namespace

int deletechann(midifpointer list, const RowOp &o, const NoteOff &off)
{
    edits::rewrites();
    int k = 0;
    for (midifpointer n = list; n && n->link; n = n->link) {
        if (!inrow(*n, o) || n->midinum < 20 || !octavematch(n->midinum, o.note))
            continue;
        if (n->midion && off)
            off(n->midinum, n->midichan);
        // Saves the time for undeletechann: with a loop of 384, a note at 96 gets midij 96 and
        // time 480 + deloffset. A note already past the loop keeps the midij it has.
        if (n->miditime <= o.loop)
            n->midij = static_cast<uint16_t>(n->miditime);
        n->miditime += o.loop + deloffset;
        ++k;
    }
    return k;
}

int undeletechann(midifpointer list, const RowOp &o, const NoteOff &off)
{
    edits::rewrites();
    int k = 0;
    for (midifpointer n = list; n && n->link; n = n->link) {
        // The window from..to is not tested, because a deleted note's present time lies outside
        // the loop. Matching notes come back from anywhere in it.
        if (n->midichan != o.chan || !belongs(*n, o.m) || !isdeleted(*n, o.loop) ||
            !octavematch(n->midinum, o.note))
            continue;
        if (n->midion && off)
            off(n->midinum, n->midichan);
        n->miditime = n->midij;
        n->midij = 0;
        ++k;
    }
    return k;
}

int chnplussoff(midifpointer list, const RowOp &o)
{
    edits::rewrites();
    int k = 0;
    // Only note-ons of exactly this pitch are silenced, with no octave matching; the note-offs
    // keep their pitch.
    for (midifpointer n = list; n && n->link; n = n->link)
        if (n->midion && inrow(*n, o) && n->midinum > 19 && n->midinum == o.note) {
            n->tmpnum = n->midinum;
            n->midinum = 0;
            ++k;
        }
    return k;
}

int unchnplussoff(midifpointer list, const RowOp &o)
{
    edits::rewrites();
    int k = 0;
    // tmpnum tells which silenced note belongs to the row, since midinum is 0 for all of them.
    // mutechan uses the same two fields, so a note-on it muted is restored here too.
    for (midifpointer n = list; n && n->link; n = n->link)
        if (n->midion && inrow(*n, o) && n->midinum == 0 && n->tmpnum == o.note) {
            n->midinum = n->tmpnum;
            ++k;
        }
    return k;
}

int chnselect(midifpointer list, const RowOp &o)
{
    int k = 0;
    for (midifpointer n = list; n && n->link; n = n->link)
        if (n->midion && inrow(*n, o) && n->midinum > 19 && n->midinum == o.note) {
            n->proll = !n->proll;
            ++k;
        }
    return k;
}

void toggledeleted(midifpointer list, const Member &m, int32_t loop, const NoteOff &off)
{
    edits::rewrites();
    for (midifpointer n = list; n && n->link; n = n->link) {
        if (!belongs(*n, m))
            continue;
        n->proll = false;
        n->midimoveud = true;
        // Channel 10 has its marks reset above but is never moved out of or into the loop.
        if (n->midichan == 10)
            continue;
        if (isdeleted(*n, loop)) {
            if (n->midion && off)
                off(n->midinum, n->midichan);
            n->miditime = n->midij;
            n->midij = 0;
            n->proll = false;
        } else {
            // Its note-off leaves the loop with it; the sweep after misses the lowest notes.
            if (n->midion && off)
                off(n->midinum, n->midichan);
            n->midij = static_cast<uint16_t>(n->miditime);
            n->miditime += loop + deloffset;
            n->proll = true;
        }
    }
}

int notesft(midifpointer list, const Rotate &o)
{
    // The nodes and their times stay put; only pitch, label, octave, channel and the on/off kind
    // travel between them, in list order and not in time order.
    std::vector<midifpointer> nodes;
    for (midifpointer n = list; n && n->link; n = n->link)
        if (belongs(*n, o.m) && n->midichan == o.chan && (!o.vconly || o.vcset.has(n->midinum)) &&
            (!o.midijon || n->midij == n->miditime))
            nodes.push_back(n);
    const int K = static_cast<int>(nodes.size());
    if (K < 2 || o.dir == 0)
        return K;
    edits::rewrites();
    struct midif {
        int16_t midinote, midinum;
        uint8_t midioct, midichan;
        bool midion;
    };
    // Copied beforehand, because the loop below overwrites nodes whose old values are still
    // needed.
    std::vector<midif> a;
    a.reserve(K);
    for (midifpointer n : nodes)
        a.push_back({n->midinote, n->midinum, n->midioct, n->midichan, n->midion});
    for (int k = 0; k < K; ++k) {
        // A positive dir gives each node its successor's note: 60, 64, 67 becomes 64, 67, 60. A
        // negative one gives 67, 60, 64.
        const midif &e = a[o.dir > 0 ? (k + 1) % K : (k - 1 + K) % K];
        midiftype &n = *nodes[k];
        n.midinote = e.midinote;
        n.midinum = static_cast<int16_t>(e.midinum & 255);
        n.midioct = e.midioct;
        n.midion = e.midion;
        n.midichan = e.midichan;
    }
    return K;
}

// ---------------------------------------------------------------- drag step

bool dragpass(const midiftype &n, const DragOpts &o)
{
    return n.link && belongs(n, o.m) && o.chan != 10 && n.miditime >= o.from && n.miditime <= o.to &&
           n.midichan == o.chan && (!o.midijon || n.midij == n.miditime) && n.midinum >= 20;
}

int dragstep(midifpointer list, const DragOpts &o)
{
    if (o.dir == 0)
        return 0;
    edits::rewrites();
    // Counts changes, not notes: time, velocity and pitch may all change for one note in the same
    // step.
    int changed = 0;
    for (midifpointer n = list; n && n->link; n = n->link) {
        if (!dragpass(*n, o))
            continue;
        if (o.mvtm && n->midion && n->midimoveud && o.loop >= 1) {
            if (o.tm2) {
                int32_t t = (n->miditime + o.dir) % o.loop;
                // Stepping back from time 0 gives a negative remainder and lands on the last tick
                // of the loop.
                if (t < 0)
                    t = o.loop - 1;
                n->miditime = t;
                ++changed;
            } else if (o.snap && o.snap5) {
                int32_t to;
                const int32_t t = n->miditime;
                if (snaptime(t, o.dir, *o.snap, *o.snap5, o.loop, to)) {
                    // Called while the note-on still has its old time, as it is given both the old
                    // and the new one. A snap point at the loop end becomes 0.
                    edits::findoffti(list, n->midinum, n->midichan, t, to % o.loop, o.loop);
                    n->miditime = to % o.loop;
                    ++changed;
                }
            }
        }
        if (o.mvvel && n->midimoveud) {
            if (!o.len && n->midion) {
                // The limits are tested before the step of 5, so stepping up ends at 125 at most
                // and stepping down at 5 at least.
                if (o.dir > 0 && n->vol <= 120) {
                    n->vol = static_cast<int16_t>(n->vol + 5);
                    ++changed;
                } else if (o.dir < 0 && n->vol > 9) {
                    n->vol = static_cast<int16_t>(n->vol - 5);
                    ++changed;
                }
            } else if (o.len && !n->midion) {
                // A positive dir moves the note-off one tick earlier, a negative one later.
                n->miditime += o.dir > 0 ? -1 : 1;
                ++changed;
            }
        }
        if (o.mvvc && n->midion && n->midimoveud) {
            int t;
            if (o.vc2) {
                // Goes straight to the member nearest the pointed row; without vc2 the note walks
                // in the drag direction to the next member.
                t = nearestin(o.rownote, o.numsset);
            } else {
                t = n->midinum;
                do
                    t += o.dir;
                while (!o.numsset.has(t) && t < 120 && t >= 2);
            }
            // The walk also stops at the ends of its range, and nearestin may find nothing, so t
            // can still be outside the set. The pitch then stays; time and velocity changes
            // already made stand.
            if (!o.numsset.has(t))
                continue;
            const int old = n->midinum;
            if (o.off)
                o.off(old, n->midichan);
            // Gets the old and the new pitch before the note-on itself is changed.
            if (o.pair)
                o.pair(old, t, n->midichan, n->miditime);
            n->midinote = static_cast<int16_t>(o.table ? noteclass(*o.table, t) : noteClass(t));
            n->midinum = static_cast<int16_t>(t);
            if (o.expanded)
                o.expanded(n->midichan, t);
            ++changed;
        }
    }
    return changed;
}

int chndrag(midifpointer list, const ChnDrag &o)
{
    // Keeps bits 1 to 16, the channels the search below steps through. With none of them set that
    // search would never end.
    const chanset32 s = o.set & 131070u;
    if (s == 0 || o.chan == 10)
        return 0;
    edits::rewrites();
    int k = 0;
    for (midifpointer n = list; n && n->link; n = n->link) {
        if (!belongs(*n, o.m) || n->miditime < o.from || n->miditime > o.to || n->midichan != o.chan ||
            n->midinum < 20 || (o.stayat && n->miditime <= o.from))
            continue;
        int c = n->midichan;
        do {
            // Wraps between 16 and 1: with channels 2 and 5 in the set, going up from 5 passes 16
            // and stops at 2. If the note's own channel is the only one, it comes back to it and
            // is still counted.
            c = o.updn == 1 ? (c >= 16 ? 1 : c + 1) : (c <= 1 ? 16 : c - 1);
        } while (!chanHas(s, c));
        n->midichan = static_cast<uint8_t>(c);
        ++k;
    }
    return k;
}

int distribute(midifpointer main, const DistOpts &o)
{
    if (!o.table)
        return 0;
    edits::rewrites();
    const voicetable &t = *o.table;
    // p is the class the next note receives. It advances only when a note is changed, so skipped
    // notes leave no gap in the cycle of twelve.
    int p = 1, k = 0;
    for (midifpointer n = main; n && n->link; n = n->link) {
        const int ch = n->midichan;
        if (chanHas(o.mixbset, ch) || (o.selfilter && !n->proll) || !chanHas(o.chanset, ch) ||
            (o.vconly && !o.vcset.has(n->midinum)) || (o.window && (n->miditime < o.from || n->miditime > o.to)) ||
            ch == 10 || !n->midion)
            continue;
        // The old note's class; a note whose label is unset takes it from its pitch.
        int pc = n->midinote >= 1 && n->midinote <= 12 ? n->midinote : noteclass(t, n->midinum);
        int a = 0, shift = 0;
        // Looks for the table octave whose note of the old class lies within 6 semitones, so that
        // the new pitch stays in a similar register. If several fit, the highest j wins.
        if (pc != 0)
            for (int j = 3; j <= 6; ++j)
                if (std::abs(n->midinum - int(t[pc][j].note)) <= 6)
                    a = j;
        // No octave fits, or the class is unknown. From 89 up, octave 3 is used 12 semitones
        // higher; from 40 down, octave 6 is used 12 lower; anything between takes octave 5.
        if (a == 0) {
            if (n->midinum >= 89) {
                a = 3;
                shift = 12;
            } else if (n->midinum <= 40) {
                a = 6;
                shift = -12;
            } else {
                a = 5;
            }
        }
        // Folds octaves 6 and 3 into 5 and 4. The shift chosen above still applies.
        if (o.distrib45)
            a = a == 6 ? 5 : a == 3 ? 4 : a;
        const int old = n->midinum;
        const int nw = t[p][a].note + shift;
        n->midinote = static_cast<int16_t>(p);
        // Runs before the note-on changes, with both its old and its new pitch.
        edits::findoff(main, old, nw, ch, n->miditime, o.loop, o.off);
        n->midinum = static_cast<int16_t>(nw);
        p = p % 12 + 1;
        ++k;
    }
    return k;
}

}  // namespace assembly
