/*
 * Moves stored MIDI nodes to new notes in place, changing midinum and midinote but not the links.
 * classmap and notemap first survey what plays across the whole list, then replace channel by
 * channel; dealout needs no survey and deals notes to the nodes that pass. The list walks stop at
 * the node without a link, which is left untouched. A given off callback receives the old number
 * and channel before the node changes, since afterwards the old number is gone.
 */
#include "fretboard/FretReplace.h"

#include <cstdlib>

namespace fretreplace {

int entrynote(int x, int j, const voicetable &lonums)
{
    // Starting at 7 accepts distances up to 6. The strict comparison below keeps the
    // lower-numbered entry on a tie.
    int best = -1, bestd = 7;
    for (int e = 3; e <= 6; ++e) {
        const int d = std::abs(x - int(lonums[j][e].note));
        if (d < bestd) {
            bestd = d;
            best = e;
        }
    }
    if (best > 0)
        return lonums[j][best].note;
    if (x > 88)
        return lonums[j][3].note + 12;
    if (x < 41)
        return lonums[j][6].note - 12;
    return lonums[j][5].note;
}

namespace {
// The first member of set at or after from (above hi counts as lo), up to hi and once more
// from lo; 0 when none.
template <class Has>
int nextfrom(int from, int lo, int hi, Has has)
{
    // A start just past hi is normal, because callers step one beyond the last hit; it wraps to
    // lo.
    if (from > hi)
        from = lo;
    for (int k = from; k <= hi; ++k)
        if (has(k))
            return k;
    for (int k = lo; k <= hi; ++k)
        if (has(k))
            return k;
    return 0;
}
}  // namespace

int classmap(midifpointer list, pcset chord, chanset32 chans, int muted, const voicetable &lonums,
             const edits::NoteOff &off)
{
    edits::rewrites();
    pcset playing = 0;
    for (midifpointer n = list; n && n->link; n = n->link)
        if (n->midion && n->midichan != muted && n->midinote >= 0 && n->midinote <= 15)
            playing = pcset(playing | (1u << n->midinote));
    const pcset toreplace = pcset(playing & ~chord & ALLCLASSES);
    pcset free = pcset(chord & ~playing & ALLCLASSES);
    if (free == 0)
        free = chord;
    int moved = 0;
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chans, c) || c == muted)
            continue;
        int J = 1;
        for (int j = 1; j <= 12; ++j) {
            if (!pcHas(toreplace, j))
                continue;
            for (midifpointer n = list; n && n->link; n = n->link) {
                // midion is not tested, so note-offs holding the class move along with note-ons.
                // Tones come from chord and toreplace excludes chord, so a moved node is not
                // picked up again for a later j.
                if (n->midichan != c || n->midinote != j)
                    continue;
                const int t = nextfrom(J, 1, 12, [free](int k) { return pcHas(free, k); });
                if (t == 0)
                    continue;
                J = t;
                if (off)
                    off(n->midinum, n->midichan);
                n->midinum = int16_t(entrynote(n->midinum, t, lonums));
                n->midinote = int16_t(t);
                ++moved;
            }
            // Stepping past the last tone gives the next class a different one if possible. With
            // free tones 1, 5 and 8, classes 2 and 3 on one channel go to 1 and 5.
            ++J;
        }
    }
    return moved;
}

namespace {
// Deals the lowest note of w from 20 up to node n; refills w from all when it runs dry.
bool deal(midiftype &n, noteset &w, const Marked &m, const edits::NoteOff &off)
{
    int note = 0;
    for (int k = 20; k < 128 && !note; ++k)
        if (w.has(k))
            note = k;
    // The node keeps its note and off is not called.
    if (!note)
        return false;
    w.remove(note);
    if (w.empty())
        w = m.notes;
    if (off)
        off(n.midinum, n.midichan);
    n.midinum = int16_t(note);
    n.midinote = m.cls[size_t(note)];
    return true;
}
}  // namespace

int dealout(midifpointer list, const Marked &m, chanset32 chans, const edits::Pass &pass, const edits::NoteOff &off)
{
    edits::rewrites();
    int moved = 0;
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chans, c))
            continue;
        // Each walk of a channel starts from the full set, so its note-offs are dealt the same
        // notes in the same order as its note-ons.
        for (bool on : {true, false}) {
            noteset w = m.notes;
            for (midifpointer n = list; n && n->link; n = n->link)
                if (n->midion == on && n->midichan == c && pass(*n) && deal(*n, w, m, off))
                    ++moved;
        }
    }
    return moved;
}

int notemap(midifpointer list, const Marked &m, chanset32 chans, int muted, const edits::NoteOff &off)
{
    edits::rewrites();
    noteset playing;
    for (midifpointer n = list; n && n->link; n = n->link)
        if (n->midion && n->midichan != muted && n->midinum >= 16 && n->midinum <= 103)
            playing.add(n->midinum);
    noteset avail, toreplace;
    for (int k = 0; k < 128; ++k) {
        if (m.notes.has(k) && !playing.has(k))
            avail.add(k);
        if (playing.has(k) && !m.notes.has(k))
            toreplace.add(k);
    }
    // With every marked note already playing, all of them become targets again, so the replaced
    // notes still have somewhere to go.
    if (avail.empty())
        avail = m.notes;
    int moved = 0;
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chans, c) || c == muted)
            continue;
        int N = 20;
        // Only notes 20..100 are moved, although the survey above counts 16..103 as playing. With
        // marks 60, 64 and 67 and notes 60, 62 and 65 playing, 62 goes to 64 and 65 to 67.
        for (int note = 20; note <= 100; ++note) {
            if (!toreplace.has(note))
                continue;
            for (midifpointer n = list; n && n->link; n = n->link) {
                if (n->midichan != c || n->midinum != note)
                    continue;
                const int t = nextfrom(N, 20, 100, [&avail](int k) { return avail.has(k); });
                if (t == 0)
                    continue;
                N = t;
                if (off)
                    off(n->midinum, n->midichan);
                n->midinum = int16_t(t);
                n->midinote = m.cls[size_t(t)];
                ++moved;
            }
            ++N;
        }
    }
    return moved;
}

}  // namespace fretreplace
