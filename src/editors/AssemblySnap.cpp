// The Assembly's time edits: the snap sets and the snap search, the right-drag snap, the time
// rotation, the stretch and the notes a drag adds.
#include "editors/AssemblyEdits.h"

#include "shared/NoteList.h"

#include <algorithm>
#include <cstdlib>

namespace assembly {

bool marked(const tickset &s, int32_t t, bool five)
{
    const int32_t u = five ? t - 250 : t;
    return u >= 0 && u < 256 && s[static_cast<size_t>(u)];
}

// Steps before it tests, so a note that already sits on a mark goes on to the next one. With loop
// 64, t = 3, s = -1 and a mark at 1, the walk reads 2, then 1, and out becomes 1. When the result
// is false, out keeps whatever it held.
bool snapsearch(int32_t t, int s, const tickset &set, bool five, int32_t loop, int32_t &out)
{
    if (loop < 1 || s == 0)
        return false;
    // One pass at most: the walk stops at tick 0 anyway, this only bounds it.
    for (int32_t i = 0; i <= loop; ++i) {
        t = (t + s) % loop;
        if (marked(set, t, five)) {
            out = t;
            return true;
        }
        if (t < 1)
            return false;
    }
    return false;
}

// The start time alone picks the half, and the walk keeps to that set: going forward from 240, a
// mark for tick 260, held in set5 as bit 10, is not found. Read out after a true result; false
// leaves it unset.
bool snaptime(int32_t t, int s, const tickset &set, const tickset &set5, int32_t loop, int32_t &out)
{
    if (t >= 0 && t < 250)
        return snapsearch(t, s, set, false, loop, out);
    if (t >= 250 && t < 500)
        return snapsearch(t, s, set5, true, loop, out);
    return false;
}

// For each time, takes half the distance to the first later entry with a different time and marks
// that far after and before it. Times 0, 0, 8, 16 give half 4 for both zeros (after 4; before -4
// is dropped) and half 1 for 8 and 16 (after 9 and 17, before 7 and 15). Marks are added to what
// the sets hold.
void midmarks(const std::vector<int32_t> &A, SnapSets &s)
{
    const int max = static_cast<int>(A.size()) - 1;
    for (int j = 0; j <= max; ++j) {
        int32_t gap = 2;
        for (int k = j + 1;; ++k) {
            // Stops short of the last entry, which keeps k inside the vector. The gap of 2, so
            // half 1, then serves the last entry, the one before it and a run of equal times
            // reaching that far.
            if (k >= max) {
                gap = 2;
                break;
            }
            gap = std::abs(A[k] - A[j]);
            if (gap != 0)
                break;
        }
        const int32_t half = gap / 2;
        const int32_t a = A[j] + half, b = A[j] - half;
        if (a >= 0 && a <= 250)
            s.after.set(a);
        else if (a >= 251 && a <= 499)
            s.after5.set(a - 250);
        if (b >= 0 && b <= 250)
            s.before.set(b);
        else if (b >= 251 && b <= 499)
            s.before5.set(b - 250);
    }
}

tickset spacingmarks(const std::bitset<256> &spacings)
{
    tickset r;
    for (int d = 1; d <= 250; ++d)
        if (spacings[d])
            for (int t = d; t <= 250; t += d)
                r.set(t);
    return r;
}

void notemarks(midifpointer list, SnapSets &s)
{
    s.tm.reset();
    s.tm5.reset();
    for (midifpointer n = list; n && n->link; n = n->link) {
        // Set on note-offs too, ahead of the midion test. movetmright passes over notes without
        // midimoveud, so this opens them to its snap.
        n->midimove = n->midimoveud = true;
        if (!n->midion)
            continue;
        const int32_t t = n->miditime;
        if (t >= 0 && t <= 250)
            s.tm.set(t);
        else if (t >= 251 && t <= 499)
            s.tm5.set(t - 250);
    }
}

std::vector<int32_t> marktimes(midifpointer list, const std::function<bool(const midiftype &)> &take)
{
    std::vector<int32_t> v;
    for (midifpointer n = list; n && n->link; n = n->link)
        if (take(*n))
            v.push_back(n->miditime);
    return v;
}

int movetmright(midifpointer list, const RightSnap &o, const SnapSets &s)
{
    if (o.loop < 1 || o.chan == 10)
        return 0;
    edits::rewrites();
    const tickset &set = o.tm2 ? s.before : s.after;
    const tickset &set5 = o.tm2 ? s.before5 : s.after5;
    int k = 0;
    for (midifpointer n = list; n && n->link; n = n->link) {
        if (!belongs(*n, o.m) || n->midichan != o.chan || (o.midijon && n->midij != n->miditime) ||
            n->midinum < 20 || !n->midion || !n->midimoveud)
            continue;
        int32_t to;
        const int32_t t = n->miditime;
        if (snaptime(t, o.step, set, set5, o.loop, to)) {
            edits::findoffti(list, n->midinum, n->midichan, t, to % o.loop, o.loop);
            n->miditime = to % o.loop;
            ++k;
        }
    }
    return k;
}

bool tmonly(midifpointer list, const TmOnly &o)
{
    // Runs for the note-ons and then for the note-offs, handing the nodes' own times round among
    // themselves. Upward, times 0, 4, 8 in list order become 4, 8, 0; downward they are dealt out
    // from the end and become 8, 4, 0. The copy in times keeps a changed node from feeding the
    // next.
    if (o.loop < 1)
        return false;
    edits::rewrites();
    const int32_t nil = std::max<int32_t>(o.numinloop, 1);
    const int swing = std::max(o.swngmod, 1);
    for (bool on : {true, false}) {
        std::vector<midifpointer> nodes;
        for (midifpointer n = list; n && n->link; n = n->link)
            if (belongs(*n, o.m) && n->midion == on && n->miditime <= o.loop && n->midichan == o.chan)
                nodes.push_back(n);
        const int cnt = static_cast<int>(nodes.size());
        std::vector<int32_t> times;
        for (midifpointer n : nodes)
            times.push_back(n->miditime);
        int k = o.up ? 0 : cnt;
        for (midifpointer n : nodes) {
            if (o.up) {
                if (++k > cnt - 1)
                    k = 0;
            } else if (--k < 0) {
                k = cnt - 1;
            }
            if (o.bylp) {
                if (n->miditime <= o.loop) {
                    // Moves on by one section, with ticks running 1..loop: in a loop of 64 with 16
                    // per section, 48 gives 0 and so becomes 64, and 64 becomes 16.
                    n->miditime = (n->miditime + nil) % o.loop;
                    if (n->miditime == 0)
                        n->miditime = o.loop;
                }
            } else if (o.swing) {
                for (int f = 0; f < o.sections; ++f)
                    if (f * nil <= n->miditime && n->miditime < (f + 1) * nil &&
                        (n->miditime - f * nil) % swing == 0) {
                        n->miditime = times[k];
                        break;
                    }
            } else {
                n->miditime = times[k];
            }
        }
    }
    return true;
}

int stretchcom(midifpointer list, int c, chanset32 mixbset, int sections, bool compress, int32_t loop)
{
    edits::rewrites();
    std::vector<midifpointer> moved;
    for (midifpointer n = list; n && n->link; n = n->link) {
        n->pld = false;
        if (n->midichan == c && !chanHas(mixbset, n->midichan) &&
            (n->miditime < loop + removeend || edits::stretchedout(*n))) {
            // midii serves as scratch for the new time, so what it held is lost and it ends as 0.
            // A stretched time has to fit 16 bits.
            n->midii = static_cast<uint16_t>(edits::stretchtime(n->miditime, sections, compress));
            moved.push_back(n);
        }
    }
    for (midifpointer n : moved) {
        n->miditime = n->midii;
        n->midii = 0;
        // Past the parking line only a mark tells this note from a removed one.
        if (n->miditime >= loop + removeend)
            edits::markstretched(*n);
        else
            edits::unmarkstretched(*n);
    }
    return static_cast<int>(moved.size());
}

namespace {
// A tick of the note-time pair: below 250 in the set, 250..499 in the 5-set.
bool markedpair(const tickset &set, const tickset &set5, int32_t t)
{
    return t < 250 ? marked(set, t, false) : marked(set5, t, true);
}
}  // namespace

int addnotes(midifpointer list, const AddOpts &o, const SnapSets &s)
{
    if (!list || o.loop < 1)
        return 0;
    edits::rewrites();
    const int32_t nil = o.numinloop;
    // The position inside a section, with the section's last tick kept as nil: for 16 per section,
    // 16 and 32 give 16, 33 gives 1, and a counter still at 0 gives 0.
    int32_t pos = nil > 0 ? o.mtimercnt % nil : 0;
    if (nil > 0 && o.mtimercnt >= nil && pos == 0)
        pos = nil;
    midifpointer end = lastnode(list);
    bool first = true;
    // The first value goes into the old end node, which walks over n->link skip; later ones get
    // nodes of their own. The node written last is the new end node.
    auto put = [&](const midiftype &v) {
        if (!first) {
            end->link = newnode();
            end = end->link;
        }
        *end = v;
        end->link = nullptr;
        first = false;
    };
    auto node = [&](bool on, int32_t t) {
        midiftype v{};
        v.vol = on ? 97 : (o.kind == AddKind::addchann ? 124 : 0);
        v.midinum = static_cast<int16_t>(o.note);
        v.miditime = t;
        v.midii = o.posbar;
        v.midij = o.posbeat;
        v.midik = o.postick;
        v.midion = on;
        v.midimoveud = true;
        v.midichan = static_cast<uint8_t>(o.chan);
        v.but = v.but2 = o.slot;
        return v;
    };
    const tickset &set = o.kind == AddKind::addchann ? s.tm : o.tm2 ? s.before : s.after;
    const tickset &set5 = o.kind == AddKind::addchann ? s.tm5 : o.tm2 ? s.before5 : s.after5;
    int added = 0;
    if (!o.time2 && nil > 0)
        for (int k = 0; k < o.sections; ++k) {
            if (o.atloop != 0 && o.atloop != k + 1)
                continue;
            const int32_t g = o.atloop > 0 ? (o.atloop - 1) * nil : k * nil;
            if (o.sectionstart)
                o.sectionstart(g);
            const int32_t at = (g + pos) % o.loop;
            int32_t t = at, to;
            if (o.mvtm) {
                switch (o.kind) {
                case AddKind::rtck:
                    // snaptime steps before it looks, so without the test for a mark a note
                    // already on one would be pushed to the next.
                    if (set.any() && !marked(set, t, false) && snaptime(t, 1, set, set5, o.loop, to))
                        t = to % o.loop;
                    break;
                case AddKind::rtck2:
                    // Backward, wrapping below 1 to the loop end, at most one pass.
                    for (int32_t u = t, i = 0; i < o.loop; ++i) {
                        // Here too the step comes before the test. From 2 in a loop of 64 with a
                        // mark at 60 it reads 1, 64, 63 down to 60. Without a mark t stays, and a
                        // hit on the loop end is stored as 0.
                        if (--u < 1)
                            u = o.loop;
                        if (u < 500 && markedpair(set, set5, u)) {
                            t = u % o.loop;
                            break;
                        }
                    }
                    break;
                case AddKind::addchann:
                    if (!o.tm2) {
                        if (!marked(set, t, false) && snaptime(t, 1, set, set5, o.loop, to))
                            t = to % o.loop;
                    } else if (marked(set, t, false)) {
                        // On a note time: the first free tick after the notes that follow it.
                        for (int32_t u = t, i = 0; i < o.loop; ++i) {
                            u = (u + 1) % o.loop;
                            // At the wrap the search ends either way: tick 0 is taken if free,
                            // otherwise the note keeps its marked time. With notes on 8, 9 and 10,
                            // a note at 8 goes to 11.
                            if (u == 0) {
                                if (!marked(set, 0, false))
                                    t = 0;
                                break;
                            }
                            if (!markedpair(set, set5, u)) {
                                t = u;
                                break;
                            }
                        }
                    }
                    break;
                }
            }
            put(node(true, t));
            // addchann measures the length from the unsnapped place, the others from the snapped
            // one. With loop 64 and durv2 4, a note at 62 has its note-off at 66, which wraps to
            // 2; one at 60 keeps 64.
            int32_t off = (o.kind == AddKind::addchann ? at : t % o.loop) + o.durv2;
            if (off > o.loop)
                off %= o.loop;  // a note-off behind the loop end would never end the note
            put(node(false, off));
            ++added;
        }
    midiftype closing{};
    // Both closing nodes go in even when no note was added. The second becomes the list's end
    // node; the first is an ordinary node for list walks, kept out of the loop by its parked time.
    closing.miditime = o.loop + edits::parkoffset;
    closing.midimoveud = true;
    closing.midinum = static_cast<int16_t>(o.kind == AddKind::rtck ? o.note : 0);
    closing.but = closing.but2 = o.slot;
    put(closing);
    put(closing);
    return added;
}

}  // namespace assembly
