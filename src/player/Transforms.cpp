#include "player/Transforms.h"

#include <cstdlib>
#include <vector>

namespace transforms {

int pitchclass(int midinum, int old)
{
    if (midinum < 0 || midinum > 136)
        return old;
    return ((midinum + 10) % 12) + 1;
}

int classstep(int pc, int d)
{
    const int r = ((pc + d) % 12 + 12) % 12;
    return r == 0 ? 12 : r;
}

// ---------------------------------------------------------------- fitting into a chord

noteset arangetargets(pcset val, const voicetable &plonums)
{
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
        add(plonums[p][6].note - 12);
        add(plonums[p][3].note + 12);
    }
    return t;
}

namespace {
struct Walk {
    midifpointer head;
    const ArangeOpts &o;
    const noteset &t0;
    const edits::NoteOff &off;
    int nodes;
    int moved = 0;

    bool eligible(const midiftype &n, int chan) const
    {
        if (o.selfilter && !n.proll)
            return false;
        if (n.miditime < o.from || n.miditime > o.to || n.miditime > o.loop)
            return false;
        if (n.midinum < 20 || n.midinum > 100 || !n.midion)
            return false;
        return chan != 0 ? n.midichan == chan : chanHas(o.chans, n.midichan);
    }

    // One walk from the head; chan 0 walks all channels of C at once.
    void run(int chan, bool downfirst, int dbase)
    {
        noteset t = t0;
        int visits = 0;
        midifpointer n = head;
        while (n && n->link) {
            bool next = true;
            if (eligible(*n, chan) && !t.has(n->midinum)) {
                int found = -1, step = 0;
                for (int k = 0; k < 5 && found < 0; ++k) {
                    const int d = dbase + k;
                    const int first = downfirst ? -d : d;
                    if (t.has(n->midinum + first)) {
                        found = n->midinum + first;
                        step = first;
                    } else if (t.has(n->midinum - first)) {
                        found = n->midinum - first;
                        step = -first;
                    }
                }
                if (found >= 0) {
                    edits::findoff(head, n->midinum, found, n->midichan, n->miditime, o.loop, off);
                    n->midinum = static_cast<int16_t>(found);
                    n->midinote = static_cast<int16_t>(classstep(n->midinote, step));
                    t.remove(found);
                    ++moved;
                } else {
                    t = t0;  // every used target comes back; the same node is tried again
                    next = false;
                }
            }
            if (next)
                n = n->link;
            if (++visits > nodes)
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
        if (n->midinum == 0) {
            n->miditime += o.loop;
            ++r.muted;
        }
    }
    if ((val & ALLCLASSES) == 0)
        return r;
    const noteset t0 = arangetargets(val, plonums);
    Walk w{head, o, t0, off, r.nodes};
    const bool downfirst = (o.mode % 2) == 0;
    const int dbase = o.mode < 4 ? 1 : 2;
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
    if (n <= 0)
        return;
    s.add(n);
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
    return (a.w[0] & ~b.w[0]) == 0 && (a.w[1] & ~b.w[1]) == 0;
}
}  // namespace

void setorig(ChordTones &s, const ChordSource &src)
{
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
    if (!src.showloop)
        s.allnumsset = s.orig;
    if (!(s.origtmp == s.orig)) {
        s.origtmp.w[0] = s.orig.w[0] & ~s.origtmp.w[0];
        s.origtmp.w[1] = s.orig.w[1] & ~s.origtmp.w[1];
    }
    int i = 16;
    for (int k = 41; k <= 75; ++k)
        if (s.numsset.has(k)) {
            if (i >= 1)
                s.revrow[i] = static_cast<int16_t>(k - 60);
            --i;
        }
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
        if (n->miditime <= loop)
            n->midinote = static_cast<int16_t>(pitchclass(n->midinum, n->midinote));
        if (pushmuted && n->midinum == 0) {
            n->miditime += loop;
            ++pushed;
        }
    }
    return pushed;
}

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
    if (change == 0)
        return 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n) || !playable(n->midinum + change))
            continue;
        if (n->midion && off)
            off(n->midinum, n->midichan);
        n->midinum = static_cast<int16_t>(n->midinum + change);
        n->midinote = static_cast<int16_t>(classstep(n->midinote, change));
        ++moved;
    }
    return moved;
}

// ---------------------------------------------------------------- mode step

int modestep(midifpointer head, const ModeStepOpts &o, lpsettable &lpsets, const edits::NoteOff &off)
{
    edits::rewrites();
    const bool record = o.atloop >= 0 && o.atloop <= (o.playchan ? 16 : 8);
    if (o.atloop >= 0 && o.atloop <= 16)
        lpsets[o.atloop] = 0;
    int stepped = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->miditime < o.from || n->miditime > o.to)
            continue;
        const bool selok = !o.selfilter || n->proll;
        if (n->midion && record && (!o.withreplace || selok))
            pcAdd(lpsets[o.atloop], n->midinote);
        if (!selok || !chanHas(o.chans, n->midichan))
            continue;
        if (!o.playchan && n->midichan == 10)
            continue;
        if (o.withreplace && o.vconly && !(o.vcset && o.vcset->has(n->midinum)))
            continue;
        if (!playable(n->midinum + o.d))
            continue;  // the note and its note-off both stay, so they still pair
        n->midinote = static_cast<int16_t>(classstep(n->midinote, o.d));
        if (n->midion && off)
            off(n->midinum, n->midichan);
        n->midinum = static_cast<int16_t>(n->midinum + o.d);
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
    for (midifpointer n = head; n && n->link; n = n->link) {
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
        const int own = (n->midinote >= 1 && n->midinote <= 12) ? n->midinote : pitchclass(n->midinum, 1);
        int c = 0, oct = 0;
        for (int j = 3; j <= 6; ++j)
            if (std::abs(n->midinum - plonums[own][j].note) <= 6)
                c = j;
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
        if (o.inner) {
            if (c == 6)
                c = 5;
            else if (c == 3)
                c = 4;
        }
        const int to = plonums[p][c].note + oct;
        n->midinote = static_cast<int16_t>(p);
        edits::findoff(head, n->midinum, to, n->midichan, n->miditime, o.loop, off);
        n->midinum = static_cast<int16_t>(to);
        ++moved;
        p = classstep(p, o.up ? 1 : -1);
    }
    return moved;
}

// ---------------------------------------------------------------- negative harmony and mirror

neghtable negh(int idd)
{
    static constexpr int keyc[13] = {0, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    neghtable t{};
    for (int k = 1; k <= 12; ++k) {
        t[k] = keyc[k];
        if (idd != 0) {
            const int v = (keyc[k] + 2 * idd) % 12;
            t[k] = v == 0 ? 12 : v;
        }
    }
    return t;
}

namespace {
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
}  // namespace

void flipclasses(midifpointer head, const voicetable &plonums, const edits::Pass &pass)
{
    edits::rewrites();
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        for (int p = 1; p <= 12; ++p)
            for (int c = 2; c <= 6; ++c) {
                int k = 0;
                if (tablematch(plonums, p, c, n->midinum, k)) {
                    n->midinote = static_cast<int16_t>(p);
                    break;
                }
            }
    }
}

int negflip(midifpointer head, const voicetable &plonums, const neghtable &map, bool partial,
            const edits::Pass &pass)
{
    edits::rewrites();
    int moved = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        int to = -1, cls = 0;
        if (partial) {
            for (int p = 1; p <= 12 && to < 0; ++p)
                for (int c = 2; c <= 6 && to < 0; ++c) {
                    int k = 0;
                    if (tablematch(plonums, p, c, n->midinum, k)) {
                        cls = map[p];
                        to = target(plonums, cls, c) + k;
                    }
                }
        } else {
            int a = 4;
            for (int p = 1; p <= 12; ++p) {
                for (int c = 2; c <= 6; ++c)
                    if (cell(plonums, p, c) != 0 && cell(plonums, p, c) == n->midinum)
                        a = c;
                if (p == n->midinote) {
                    cls = map[p];
                    to = target(plonums, cls, a);
                    break;
                }
            }
        }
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
    if (i < 0 || i > 11)
        i = 0;
    return cell(plonums, i + 1, 4) + moct;
}

int mirror(midifpointer head, int axis, bool keep, const edits::Pass &pass)
{
    edits::rewrites();
    int moved = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!pass(*n))
            continue;
        const int from = n->midinum;
        int m = 2 * axis - from;
        if (keep) {
            while (m > from + 12)
                m -= 12;
            while (m < from - 12)
                m += 12;
        } else {
            while (m > 88)
                m -= 12;
        }
        if (!playable(m))
            continue;
        n->midinum = static_cast<int16_t>(m);
        ++moved;
    }
    return moved;
}

}  // namespace transforms
