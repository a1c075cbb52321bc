/*
 * Changes the nodes of a linked note list in place: the pitch in midinum and, in many passes, the
 * class 1..12 in midinote. Loops that follow link stop at the node whose link is null, so that
 * terminal keeps its fields. Chord fitting and the chromatic spread re-pitch note-ons alone and
 * lead their note-offs after them with findoff, called before setpitch while the old pitch is
 * still known. Shifts, flips and mirrors treat note-ons and note-offs alike, so a pair stays
 * matched if the Pass lets both through. The set and table helpers supply targets to these passes.
 */
#include "player/Transforms.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace transforms {

int pitchclass(int midinum, int old)
{
    // Note 0, the muted note, is inside the range and gets class 11; old comes back unchanged for
    // anything outside.
    if (midinum < 0 || midinum > 136)
        return old;
    // Adding 10 puts D at remainder 0: note 62 gives 72 % 12 = 0 and class 1, note 60 gives 70 %
    // 12 = 10 and class 11.
    return ((midinum + 10) % 12) + 1;
}

int classstep(int pc, int d)
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: class 1 with d = -3 gives -2, then 10.
    const int r = ((pc + d) % 12 + 12) % 12;
    return r == 0 ? 12 : r;
}

// ---------------------------------------------------------------- fitting into a chord

noteset arangetargets(pcset val, const voicetable &plonums)
{
    // The range test comes before the set, which also drops empty table entries: 0 gives 0, -12 or
    // 12, all below 16.
    noteset t;
    auto add = [&t](int n) {
        if (n >= 16 && n <= 103)
            t.add(n);
    };
    for (int p = 1; p <= 12; ++p) {
        if (!pcHas(val, p))
            continue;
        for (int c = 3; c <= 6; ++c)
            add(plonums[p][c].note);
        // Column 6 is extended downward and column 3 upward, the same way chromaticspread reaches
        // past the ends of the table.
        add(plonums[p][6].note - 12);
        add(plonums[p][3].note + 12);
    }
    return t;
}

namespace {
// State shared by the walks of one arange call: the buckets carry earlier re-pitches into later
// walks and moved adds up over them, while t0 stays the untouched full target set.
struct Walk {
    edits::PitchBuckets &b;
    const ArangeOpts &o;
    const noteset &t0;
    const edits::NoteOff &off;
    int moved = 0;

    bool eligible(const midiftype &n, int chan) const
    {
        if (o.selfilter && !n.proll)
            return false;
        // A time past the loop end is refused even when the edit window reaches further.
        if (n.miditime < o.from || n.miditime > o.to || n.miditime > o.loop)
            return false;
        // Note-offs are not walked themselves; findoff moves them together with their note-on.
        if (n.midinum < 20 || n.midinum > 100 || !n.midion)
            return false;
        return chan != 0 ? n.midichan == chan : chanHas(o.chans, n.midichan);
    }

    // One walk from the head; chan 0 walks all channels of C at once.
    void run(int chan, bool downfirst, int dbase)
    {
        const std::vector<midifpointer> &nodes = b.nodes();
        const int count = int(nodes.size());
        edits::PitchFollow f;
        f.off = off;
        // The working copy of free targets. A target leaves it when a note is moved there, so the
        // following off-target notes spread over the rest of the chord.
        noteset t = t0;
        int visits = 0;
        int i = 0;
        while (i < count) {
            midiftype &n = *nodes[size_t(i)];
            bool next = true;
            // A note already on a free target stays and does not use that target up, so another
            // note may still be moved onto it.
            if (eligible(n, chan) && !t.has(n.midinum)) {
                int found = -1, step = 0;
                // Tries five distances, both directions at each, and stops at the first hit. Note
                // 61 with dbase 1 and downfirst looks at 60, 62, 59, 63 and so on to 56 and 66;
                // with dbase 2 the distances are 2..6.
                for (int k = 0; k < 5 && found < 0; ++k) {
                    const int d = dbase + k;
                    const int first = downfirst ? -d : d;
                    if (t.has(n.midinum + first)) {
                        found = n.midinum + first;
                        step = first;
                    } else if (t.has(n.midinum - first)) {
                        found = n.midinum - first;
                        step = -first;
                    }
                }
                if (found >= 0) {
                    // findoff needs the old pitch, which is read from the node, so it must come
                    // before setpitch.
                    b.findoff(n.midinum, found, n.midichan, n.miditime, o.loop, f);
                    b.setpitch(i, found);
                    // step carries the sign of the move, so the class follows the pitch without
                    // another table lookup.
                    n.midinote = static_cast<int16_t>(classstep(n.midinote, step));
                    t.remove(found);
                    ++moved;
                } else {
                    // After the refill a note whose own pitch had been used up is on a target
                    // again and simply stays.
                    t = t0;  // every used target comes back; the same node is tried again
                    next = false;
                }
            }
            if (next)
                ++i;
            // Retries count as visits too. If no target is in reach even of the full set, i would
            // never advance, and this limit is what ends the loop.
            if (++visits > count)
                break;  // a stuck walk ends here; the nodes behind keep their notes
        }
    }
};
}  // namespace

ArangeResult arange(midifpointer head, pcset val, const voicetable &plonums, const ArangeOpts &o,
                    const edits::NoteOff &off)
{
    edits::rewrites();
    ArangeResult r;
    for (midifpointer n = head; n && n->link; n = n->link) {
        ++r.nodes;
        // Counting and pushing come before the test for an empty chord, so the result reports
        // nodes and muted nodes even when nothing can be fitted.
        if (n->midinum == 0) {
            n->miditime += o.loop;
            ++r.muted;
        }
    }
    if ((val & ALLCLASSES) == 0)
        return r;
    const noteset t0 = arangetargets(val, plonums);
    edits::PitchBuckets b(head);
    Walk w{b, o, t0, off};
    // Mode 5, for example, is odd, so it looks upward first; it is not below 4, so distances start
    // at 2; and 5 % 4 = 1 gives one walk per channel. Modes 8..11 repeat 4..7.
    const bool downfirst = (o.mode % 2) == 0;
    const int dbase = o.mode < 4 ? 1 : 2;
    // With a walk per channel each channel starts from the full target set, so two channels may
    // take the same chord note. The single walk shares one set among all channels.
    if ((o.mode % 4) < 2) {
        for (int ch = 1; ch <= 16; ++ch)
            if (chanHas(o.chans, ch))
                w.run(ch, downfirst, dbase);
    } else {
        w.run(0, downfirst, dbase);
    }
    r.moved = w.moved;
    return r;
}

// ---------------------------------------------------------------- chord-tone note set

namespace {
// A chord note and its octaves as the lit-position paths add them: the steps accumulate
// (12, 24, 36, 48, 60 added one after the other).
void addwithsteps(noteset &s, int n)
{
    // An empty voicing entry is 0 and must not seed octaves such as 24 or 36.
    if (n <= 0)
        return;
    s.add(n);
    // For n = 60 this adds 72 and 96 upward and 48 and 24 downward; the next sums, 132 and -12,
    // are out of range. The gaps at 36 and 84 are closed later by setorig.
    int up = n, dn = n;
    for (int step = 12; step <= 60; step += 12) {
        up += step;
        dn -= step;
        if (up <= 120)
            s.add(up);
        if (dn >= 20)
            s.add(dn);
    }
}

bool subset(const noteset &a, const noteset &b)  // a within b
{
    // A bit set in a and clear in b survives the mask, so both words must come out 0. An empty a
    // is within any b.
    return (a.w[0] & ~b.w[0]) == 0 && (a.w[1] & ~b.w[1]) == 0;
}
}  // namespace

void setorig(ChordTones &s, const ChordSource &src)
{
    // origtmp is the baseline for the difference taken further down. It is kept while it is
    // non-empty and lies within the old orig, otherwise the old orig replaces it; this has to
    // happen before orig is cleared.
    if (s.origtmp.empty() || !subset(s.origtmp, s.orig))
        s.origtmp = s.orig;
    s.orig.clear();
    s.globrepset = 0;

    if (src.fretpath && src.fretpos && src.lonums) {
        for (int p = 1; p <= 12; ++p) {
            const keyposrec *r = (*src.fretpos)[p];
            if (!r)
                continue;
            for (int j = 3; j <= 6; ++j)
                if (r->shown[j])
                    addwithsteps(s.orig, (*src.lonums)[p][j].note);
        }
    }
    // The keyboard is a fallback, read when the fret positions were not asked for or gave no note.
    // globrepset is filled here alone, so it stays 0 for a fretboard chord.
    if (s.orig.empty() && src.keypos && src.plonums) {
        for (int p = 1; p <= 12; ++p) {
            const keyposrec *r = (*src.keypos)[p];
            if (!r)
                continue;
            for (int j = 3; j <= 6; ++j)
                if (r->shown[j]) {
                    pcAdd(s.globrepset, p);
                    addwithsteps(s.orig, (*src.plonums)[p][j].note);
                }
        }
    }
    // The set grows while it is scanned upward, so a note added above i is visited in its turn and
    // spreads further: 60 with its steps becomes 24, 36, 48 and so on up to 108.
    for (int i = 20; i <= 110; ++i) {
        if (!s.orig.has(i))
            continue;
        for (int k = 12; k <= 36; k += 12) {
            if (i + k < 120)
                s.orig.add(i + k);
            if (i - k > 20)
                s.orig.add(i - k);
        }
    }
    s.numsset = s.orig;
    s.origtmp2 = s.orig;
    // With showloop on, allnumsset is left as the caller filled it.
    if (!src.showloop)
        s.allnumsset = s.orig;
    // If the baseline equals the new set it stays whole, so setting the same chord again does not
    // leave an empty difference.
    if (!(s.origtmp == s.orig)) {
        s.origtmp.w[0] = s.orig.w[0] & ~s.origtmp.w[0];
        s.origtmp.w[1] = s.orig.w[1] & ~s.origtmp.w[1];
    }
    // The row fills from slot 16 down while the notes rise: if 43 and 48 are the lowest notes
    // found, slot 16 gets -17 and slot 15 gets -12. Once i drops below 1 further notes are not
    // stored.
    int i = 16;
    for (int k = 41; k <= 75; ++k)
        if (s.numsset.has(k)) {
            if (i >= 1)
                s.revrow[i] = static_cast<int16_t>(k - 60);
            --i;
        }
    // Higher notes are used as a top-up, when more than one slot is still free.
    if (i > 1)
        for (int k = 76; k <= 90; ++k)
            if (s.numsset.has(k)) {
                if (i >= 1)
                    s.revrow[i] = static_cast<int16_t>(k - 60);
                --i;
            }
}

// ---------------------------------------------------------------- class passes and shifts

int reclass(midifpointer head, int32_t loop, bool pushmuted)
{
    edits::rewrites();
    int pushed = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        // The class is set before the push below, so a muted node is judged by the time it had on
        // entry.
        if (n->miditime <= loop)
            n->midinote = static_cast<int16_t>(pitchclass(n->midinum, n->midinote));
        // This test does not look at the loop end, so every call moves a muted node one more loop
        // later.
        if (pushmuted && n->midinum == 0) {
            n->miditime += loop;
            ++pushed;
        }
    }
    return pushed;
}

// Compares exact pitches without octave offsets; a note found nowhere in the table keeps its
// class.
void classesfromtable(midifpointer head, const voicetable &plonums)
{
    for (midifpointer n = head; n && n->link; n = n->link)
        for (int p = 1; p <= 12; ++p)
            for (int c = 3; c <= 6; ++c)
                if (n->midinum == plonums[p][c].note)
                    n->midinote = static_cast<int16_t>(p);
}

int semitoneshift(midifpointer head, bool down, const edits::Pass &pass)
{
    edits::rewrites();
    const int d = down ? -1 : 1;
    int moved = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        // The range test depends on pitch alone, so a note-on and its note-off at the same pitch
        // are both moved or both left.
        if (!pass(*n) || !playable(n->midinum + d))
            continue;
        n->midinum = static_cast<int16_t>(n->midinum + d);
        n->midinote = static_cast<int16_t>(classstep(n->midinote, d));
        ++moved;
    }
    return moved;
}

int transpose(midifpointer head, int change, const edits::Pass &pass, const edits::NoteOff &off)
{
    edits::rewrites();
    int moved = 0;
    // Leaves before the loop, so a shift of nothing does not silence any sounding note.
    if (change == 0)
        return 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n) || !playable(n->midinum + change))
            continue;
        // The note-off must go out with the old pitch; after the change below the callback would
        // name a note that is not the one sounding.
        if (n->midion && off)
            off(n->midinum, n->midichan);
        n->midinum = static_cast<int16_t>(n->midinum + change);
        // classstep takes shifts beyond an octave: class 3 moved by -14 gives -11, which wraps to
        // class 1.
        n->midinote = static_cast<int16_t>(classstep(n->midinote, change));
        ++moved;
    }
    return moved;
}

// ---------------------------------------------------------------- mode step

int modestep(midifpointer head, const ModeStepOpts &o, lpsettable &lpsets, const edits::NoteOff &off)
{
    edits::rewrites();
    // The limits also keep the index inside the 17 entries of lpsets; a negative atloop records
    // nothing.
    const bool record = o.atloop >= 0 && o.atloop <= (o.playchan ? 16 : 8);
    if (o.atloop >= 0 && o.atloop <= 16)
        lpsets[o.atloop] = 0;
    int stepped = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->miditime < o.from || n->miditime > o.to)
            continue;
        const bool selok = !o.selfilter || n->proll;
        // Recording stands before the channel filters and before the step, so the set holds the
        // old classes of all channels in the window, including notes that are not stepped.
        if (n->midion && record && (!o.withreplace || selok))
            pcAdd(lpsets[o.atloop], n->midinote);
        if (!selok || !chanHas(o.chans, n->midichan))
            continue;
        if (!o.playchan && n->midichan == 10)
            continue;
        // Without a vcset nothing passes this filter.
        if (o.withreplace && o.vconly && !(o.vcset && o.vcset->has(n->midinum)))
            continue;
        if (!playable(n->midinum + o.d))
            continue;  // the note and its note-off both stay, so they still pair
        n->midinote = static_cast<int16_t>(classstep(n->midinote, o.d));
        if (n->midion && off)
            off(n->midinum, n->midichan);
        n->midinum = static_cast<int16_t>(n->midinum + o.d);
        // The old pitch stays in the set next to the new one, so a note-off later in the list that
        // still has the old pitch passes the filter as well.
        if (o.withreplace && o.vconly && o.vcset)
            o.vcset->add(n->midinum);
        ++stepped;
    }
    return stepped;
}

// ---------------------------------------------------------------- chromatic spread

int chromaticspread(midifpointer head, const voicetable &plonums, const SpreadOpts &o, const edits::NoteOff &off)
{
    edits::rewrites();
    int p = o.up ? 1 : 12;
    int moved = 0;
    edits::PitchBuckets b(head);
    edits::PitchFollow f;
    f.off = off;
    const std::vector<midifpointer> &nodes = b.nodes();
    for (int i = 0; i < int(nodes.size()); ++i) {
        const midifpointer n = nodes[size_t(i)];
        if (o.selfilter && !n->proll)
            continue;
        if (!chanHas(o.chans, n->midichan) || n->midichan == 10 || !n->midion)
            continue;
        if (o.vconly && !(o.vcset && o.vcset->has(n->midinum)))
            continue;
        if (o.section && (n->miditime < o.from || n->miditime > o.to))
            continue;
        if (n->miditime > o.loop)
            continue;
        // A stored class outside 1..12 is replaced by the one computed from the pitch, so own is
        // always a valid table row.
        const int own = (n->midinote >= 1 && n->midinote <= 12) ? n->midinote : pitchclass(n->midinum, 1);
        int c = 0, oct = 0;
        // No break, so the last column within 6 semitones wins: a note exactly between two columns
        // an octave apart takes the higher column number.
        for (int j = 3; j <= 6; ++j)
            if (std::abs(n->midinum - plonums[own][j].note) <= 6)
                c = j;
        // Notes beyond the table use its outer column shifted an octave outward: a note above 88
        // is placed 12 over column 3. Anything else unmatched goes to column 5.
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
        // Only the column changes here; an octave shift chosen above still applies to the inner
        // column.
        if (o.inner) {
            if (c == 6)
                c = 5;
            else if (c == 3)
                c = 4;
        }
        // The column comes from the note's old place but the row from the running class p, so the
        // note keeps its register while its class changes.
        const int to = plonums[p][c].note + oct;
        n->midinote = static_cast<int16_t>(p);
        b.findoff(n->midinum, to, n->midichan, n->miditime, o.loop, f);
        b.setpitch(i, to);
        ++moved;
        // Advances only after a note was taken, so filtered notes leave no gap in the sequence.
        // Upward, 12 is followed by 1; downward, 1 by 12.
        p = classstep(p, o.up ? 1 : -1);
    }
    return moved;
}

// ---------------------------------------------------------------- negative harmony and mirror

neghtable negh(int idd)
{
    // Each class and its partner add up to 5 or 17, so the map is its own inverse: 11 (C) and 6
    // (G) swap, as do 3 (E) and 2 (D#).
    static constexpr int keyc[13] = {0, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    neghtable t{};
    for (int k = 1; k <= 12; ++k) {
        t[k] = keyc[k];
        if (idd != 0) {
            // Raising a mirror's key by idd moves every image by twice that. For idd = 2, class 1
            // (D) gives 4 + 4 = 8 (A), its fifth. idd must not be negative, or the remainder could
            // fall outside the class range.
            const int v = (keyc[k] + 2 * idd) % 12;
            t[k] = v == 0 ? 12 : v;
        }
    }
    return t;
}

namespace {
// The order decides which offset wins within one column: the exact note first, then one octave,
// then two.
constexpr int octaveoffsets[5] = {0, 12, -12, 24, -24};

// The voicing note of row p, column c; 0 for an empty entry.
int cell(const voicetable &t, int p, int c) { return t[p][c].note; }

// Whether n is the note of row p, column c, moved by one of the offsets; k gets the offset.
bool tablematch(const voicetable &t, int p, int c, int n, int &k)
{
    const int v = cell(t, p, c);
    if (v == 0)
        return false;  // padding entries are no notes
    for (int off : octaveoffsets)
        if (n == v + off) {
            k = off;
            return true;
        }
    return false;
}

// The target of a flip in row q, column c; an empty entry gives column 4.
int target(const voicetable &t, int q, int c) { return cell(t, q, c) != 0 ? cell(t, q, c) : cell(t, q, 4); }

// The table matches of every note a row entry can match (entries 1..255, offsets up to two
// octaves), looked up once per list instead of once per note: per note the first match in the
// order rows 1..12, columns 2..6, offsets as listed, and the last row that matches at all.
struct TableMatches {
    // Indexes are shifted by 24 so that the lowest sum fits: a note n sits at n + 24, up to 279 at
    // index 303. A table entry above 255 would index past the arrays.
    static constexpr int lowest = -24, count = 255 + 24 - lowest + 1;
    struct Match {
        // Row 0 is no real row and marks a note without a match.
        int8_t row = 0, col = 0, off = 0;
    };
    std::array<Match, count> first{};
    std::array<int8_t, count> lastrow{};
    explicit TableMatches(const voicetable &t)
    {
        for (int p = 1; p <= 12; ++p)
            for (int c = 2; c <= 6; ++c) {
                const int v = cell(t, p, c);
                if (v == 0)
                    continue;
                for (int off : octaveoffsets) {
                    const int i = v + off - lowest;
                    // Rows and columns outrank offsets: a note that is exactly in column 4 is
                    // found through column 2 instead if it lies two octaves from that entry.
                    if (first[size_t(i)].row == 0)
                        first[size_t(i)] = {int8_t(p), int8_t(c), int8_t(off)};
                    lastrow[size_t(i)] = int8_t(p);
                }
            }
    }
    const Match *of(int n) const
    {
        if (n < lowest || n >= lowest + count || first[size_t(n - lowest)].row == 0)
            return nullptr;
        return &first[size_t(n - lowest)];
    }
    int last(int n) const { return n < lowest || n >= lowest + count ? 0 : lastrow[size_t(n - lowest)]; }
};
}  // namespace

void flipclasses(midifpointer head, const voicetable &plonums, const edits::Pass &pass)
{
    edits::rewrites();
    // Built once before the walk, so each node costs a single array lookup.
    const TableMatches m(plonums);
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        // Row 0 means no match and leaves the class alone.
        if (const int p = m.last(n->midinum))
            n->midinote = static_cast<int16_t>(p);
    }
}

int negflip(midifpointer head, const voicetable &plonums, const neghtable &map, bool partial,
            const edits::Pass &pass)
{
    edits::rewrites();
    int moved = 0;
    const TableMatches m(plonums);
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        // A negative to means no target yet; it drives the search below and makes the node stay if
        // nothing is found.
        int to = -1, cls = 0;
        if (partial) {
            const TableMatches::Match *f = m.of(n->midinum);
            if (f) {
                cls = map[f->row];
                // The octave offset is added back, so a note found an octave above its entry lands
                // an octave above the flipped entry.
                to = target(plonums, cls, f->col) + f->off;
            }
            // A flip below note 0 (an empty target an octave down) goes on to the next match.
            for (int p = 1; p <= 12 && to < 0 && f; ++p)
                for (int c = 2; c <= 6 && to < 0; ++c) {
                    int k = 0;
                    if (tablematch(plonums, p, c, n->midinum, k)) {
                        cls = map[p];
                        to = target(plonums, cls, c) + k;
                    }
                }
        } else {
            // The stored class, not the pitch, picks the row, so classes must be current, which
            // flipclasses can see to. A class outside 1..12 reaches no row and the note stays.
            int a = 4;
            for (int p = 1; p <= 12; ++p) {
                for (int c = 2; c <= 6; ++c)
                    if (cell(plonums, p, c) != 0 && cell(plonums, p, c) == n->midinum)
                        a = c;
                if (p == n->midinote) {
                    // With the key-C map a note of class 11 found in column 5 goes to row 6,
                    // column 5.
                    cls = map[p];
                    to = target(plonums, cls, a);
                    break;
                }
            }
        }
        // Class and pitch are written together or not at all, so a refused flip leaves the node
        // consistent.
        if (to < 0 || !playable(to))
            continue;
        n->midinote = static_cast<int16_t>(cls);
        n->midinum = static_cast<int16_t>(to);
        ++moved;
    }
    return moved;
}

int axisnote(const voicetable &plonums, int i, int moct)
{
    // An index outside 0..11 is read as 0, which keeps the row within 1..12.
    if (i < 0 || i > 11)
        i = 0;
    return cell(plonums, i + 1, 4) + moct;
}

int mirrornote(int n, int axis, bool keep)
{
    // Axis 60 turns 64 into 56. With keep, 80 becomes 40 and then climbs by octaves to 76, the
    // first value within 12 of it.
    int m = 2 * axis - n;
    if (keep) {
        while (m > n + 12)
            m -= 12;
        while (m < n - 12)
            m += 12;
    } else {
        // Folding works from above only: 100 becomes 88, but a mirror at or below 0 is returned as
        // it is, and callers test it with playable.
        while (m > 88)
            m -= 12;
    }
    return m;
}

pcset invertset(pcset s, int axis, int moct, const voicetable &plonums)
{
    pcset r = 0;
    for (int p = 1; p <= 12; ++p) {
        if (!pcHas(s, p))
            continue;
        // Each class is represented by its column-4 note, and keep holds the mirror within an
        // octave of it.
        const int m = mirrornote(plonums[p][4].note + moct, axis, true);
        if (!playable(m))
            continue;
        for (int q = 1; q <= 12; ++q) {
            bool hit = false;
            // The mirrored note must equal a table note exactly, with moct applied to both sides.
            // One that hits no row is dropped, so the result can hold fewer classes than s.
            for (int c = 3; c <= 6 && !hit; ++c)
                hit = plonums[q][c].note + moct == m;
            if (hit) {
                pcAdd(r, q);
                break;
            }
        }
    }
    return r;
}

int mirror(midifpointer head, int axis, bool keep, const edits::Pass &pass)
{
    edits::rewrites();
    int moved = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        const int m = mirrornote(n->midinum, axis, keep);
        if (!playable(m))
            continue;
        // Only the pitch is written; midinote keeps the old class until a class pass such as
        // reclass or classesfromtable runs.
        n->midinum = static_cast<int16_t>(m);
        ++moved;
    }
    return moved;
}

}  // namespace transforms

namespace transforms {

// ---------------------------------------------------------------- Acc voicing copy

namespace {
void voicing(midiftype &acc, const midiftype &main)
{
    // miditime and midichan are not copied, so acc keeps its own rhythm and channel; the channel
    // of main goes into midioct.
    acc.vol = main.vol;
    acc.midinote = main.midinote;
    acc.midinum = main.midinum;
    acc.midion = main.midion;
    acc.midioct = main.midichan;
}

// One kind (note-ons or note-offs): pair by order, skipping the other kind on either side;
// then, while acc has nodes left, main again from its head in lockstep.
int pairkind(midifpointer main, midifpointer acc, bool on)
{
    int written = 0;
    midifpointer m = main, a = acc;
    while (m && a && m->link && a->link) {
        const bool mk = m->midion == on, ak = a->midion == on;
        if (mk && ak) {
            voicing(*a, *m);
            ++written;
            m = m->link;
            // Both sides move on after a pair. Main on, off, on against acc on, on pairs the first
            // two note-ons, skips main's note-off and pairs the next two.
            a = a->link;
        } else if (!ak) {
            a = a->link;
            if (!mk)
                m = m->link;
        } else {
            m = m->link;
        }
    }
    // Main ran out first. It is read once more from its head against the rest of acc, and a step
    // where either node is of the other kind writes nothing; acc nodes beyond that second round
    // stay unchanged.
    if (a && a->link) {
        m = main;
        while (m && m->link && a->link) {
            if (m->midion == on && a->midion == on) {
                voicing(*a, *m);
                ++written;
            }
            m = m->link;
            a = a->link;
        }
    }
    return written;
}
}  // namespace

int inclacc(midifpointer main, midifpointer acc)
{
    edits::rewrites();
    if (!main || !acc)
        return 0;
    // A pair has equal midion on both sides, so neither pass changes a node's kind, and the order
    // of the two calls does not matter.
    return pairkind(main, acc, true) + pairkind(main, acc, false);
}

int restoreinplace(midifpointer list, midifpointer snap, const edits::NoteOff &off)
{
    edits::rewrites();
    int written = 0;
    midifpointer a = list, s = snap;
    for (; a && a->link && s && s->link; a = a->link, s = s->link) {
        // Silences the current pitch before the copy overwrites it.
        if (a->midion && off)
            off(a->midinum, a->midichan);
        // The node's own time is put back after the copy, so the snapshot restores the notes but
        // not their places. Nodes past the shorter list are left alone.
        const int32_t t = a->miditime;
        edits::copyfields(*a, *s, edits::Fields::Full);
        a->miditime = t;
        // The whole path of pickreplace takes only note-ons with this flag set.
        a->midimoveud = true;
        ++written;
    }
    edits::resolveofflinks(list);
    return written;
}

// ---------------------------------------------------------------- click replace

bool picksection(int atloop, int32_t numinloop, int samsp, int32_t totime, int32_t &lo, int32_t &hi)
{
    if (atloop > 0) {
        // The product is formed in 64 bits before narrowing. Section 3 of length 96 gives
        // 192..288, whatever totime is.
        lo = int32_t(int64_t(atloop - 1) * numinloop);
        hi = int32_t(int64_t(atloop) * numinloop);
        return true;
    }
    bool found = false;
    for (int d = 1; d <= samsp; ++d) {
        const int64_t a = int64_t(d - 1) * numinloop, b = int64_t(d) * numinloop;
        // Both bounds count and the search does not stop, so a time on a border goes to the later
        // section: 96 with length 96 gives 96..192 if samsp is at least 2. With no hit, lo and hi
        // stay untouched.
        if (a <= totime && totime <= b) {
            lo = int32_t(a);
            hi = int32_t(b);
            found = true;
        }
    }
    return found;
}

namespace {
// A time moved by a whole number of ticks, kept within the loop 1..loop.
int32_t wrapinloop(int64_t t, int32_t loop)
{
    // A loop below 1 would mean a division by zero, so the time passes through unwrapped.
    if (loop < 1)
        return int32_t(t);
    // Times count from 1, hence the shift by one: in a loop of 96, time 97 becomes 1 and time 0
    // becomes 96.
    int64_t r = ((t - 1) % loop + loop) % loop;
    return int32_t(r + 1);
}
}  // namespace

PickResult pickreplace(midifpointer head, const PickReplace &r, const PickOpts &o, const PickSound &s)
{
    PickResult res;
    if (!head)
        return res;
    edits::rewrites();
    auto off = [&](const midiftype &n) {
        if (s.noteoff)
            s.noteoff(n.midinum, n.vol, n.midichan);
    };
    // The callback gets the old pitch and the time the node has at this moment, so where the timed
    // path moves a node it sees the new time.
    auto repitch = [&](midiftype &n) {
        const int old = n.midinum;
        if (s.findoff)
            s.findoff(old, r.replacewith, n.midichan, n.miditime);
        n.midinum = int16_t(r.replacewith);
        n.midinote = int16_t(r.replacemidinotez);
        ++res.changed;
    };
    auto sound = [&](const midiftype &n) {
        if (s.noteon)
            s.noteon(n.midinum, n.vol, n.midichan);
    };
    const bool moved = r.mtimercntbu != r.totime;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (o.selfilter && !n->proll)
            continue;
        if (n->midinum != r.toreplace)
            continue;
        switch (o.path) {
        case PickPath::timed:
            // A moved note-on lands on mtimercntbu itself, while a note-off shifts by the same
            // difference and wraps: from 10 to 20 in a loop of 96, a note-off at 90 goes to 4.
            if (moved) {
                off(*n);
                if (n->midion)
                    n->miditime = r.mtimercntbu;
                else
                    n->miditime = wrapinloop(int64_t(n->miditime) + r.mtimercntbu - r.totime, o.loop);
                repitch(*n);
                if (n->midion)
                    sound(*n);
            } else if (n->midion && std::abs(int64_t(n->miditime) - r.mtimercntbu) <= 2) {
                off(*n);
                repitch(*n);
                sound(*n);
                midifpointer a = n->link;
                midifpointer b = a ? a->link : nullptr;
                res.next = true;
                // A following node counts only if it has a link itself, so the terminal is
                // reported as 0, no note.
                res.toreplace2 = (a && a->link) ? a->midinum : 0;
                res.toreplace3 = (b && b->link) ? b->midinum : 0;
            }
            break;
        case PickPath::section:
            if (chanHas(o.chans, n->midichan) && n->miditime >= o.lo && n->miditime <= o.hi) {
                off(*n);
                repitch(*n);
            }
            break;
        case PickPath::whole:
            // Note-offs are not matched here; they follow through the findoff callback if one is
            // given.
            if (n->midion && n->midimoveud && chanHas(o.chans, n->midichan)) {
                off(*n);
                repitch(*n);
            }
            break;
        }
    }
    return res;
}

}  // namespace transforms
