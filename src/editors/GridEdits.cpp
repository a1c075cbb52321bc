// The Grid's list edits: pointer cut, volume, shape, add, selection, the release edits,
// Arrange, the channel hole and the undo.
#include "editors/GridEdits.h"
#include "editors/GridHarmony.h"
#include "editors/MixModel.h"
#include "editors/UndoNotes.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace grid {

namespace {
bool selok(const Where &w, const midiftype &n) { return !w.selfilter || n.proll; }

midifpointer terminal(midifpointer head)
{
    midifpointer t = head;
    while (t && t->link)
        t = t->link;
    return t;
}

// A note's class by the columns 3..6 lookup (0 without a table).
int cls36(const Where &w, int v) { return w.table ? mix::classof(*w.table, v) : 0; }
int clswide(const Where &w, int v) { return w.table ? classwide(*w.table, v) : 0; }

// Truncating remainder by the loop length; a loop below 1 leaves t alone.
int32_t wrapin(int32_t t, int32_t loop) { return loop >= 1 ? t % loop : t; }

// Changes the note-off first: findoff looks it up by the pitch the node still holds, so after the
// pitch assignment it would search for v instead. Turning a note of 60 at time 10 into 64 also
// turns the first note-off of 60 at 11..20 into 64.
void retune(const Where &w, midiftype &n, int v, const Shape &s)
{
    findoff(w, n.midinum, n.midichan, n.miditime, OffChange{v});
    n.midinote = int16_t(clswide(w, v));
    n.midinum = int16_t(v);
    if (s.expand && s.chanxnum && n.midichan >= 1 && n.midichan <= 16)
        (*s.chanxnum)[n.midichan] = uint8_t(v);
}

int harmonize(int v, const Shape &s)
{
    if (!s.orig)
        return v;
    static const noteset none;
    return snap(v, *s.orig, s.origall ? *s.origall : none, s.wide);
}

// from itself is outside the slice and to is inside: with 16..32, time 16 fails while 17 and 32
// pass.
bool inslice(const Shape &s, const Where &w, int32_t t) { return !s.stayat || (t > w.from && t <= w.to); }
}  // namespace

// ---------------------------------------------------------------- note-off searches

midifpointer findoff(const Where &w, int oldnum, int ch, int32_t tim, const OffChange &c)
{
    // Looks twice, in list order: first for a note-off 1 to 10 ticks after tim, then for a later
    // one up to the loop end. For tim 12 that is 13..22, then 23..loop. The first match in the
    // list wins, not the nearest in time. A note-off at or before tim, as after a wrap past the
    // loop end, is not matched, and the result is then null.
    edits::rewrites();
    midifpointer hit = nullptr;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (p->midichan != ch || p->midinum != oldnum)
            continue;
        if (p->midion) {
            w.silence(oldnum, ch);
        } else if (p->miditime > tim && p->miditime <= tim + 10) {
            hit = p;
            break;
        }
    }
    if (!hit)
        for (midifpointer p = w.head; p && p->link; p = p->link)
            if (!p->midion && p->midichan == ch && p->midinum == oldnum && p->miditime > tim + 10 &&
                p->miditime <= w.loop) {
                hit = p;
                break;
            }
    if (!hit)
        return nullptr;
    // The note-off keeps its channel unless chan is above 0, and its time unless move is set. With
    // wrap, 62 shifted by 4 in a loop of 64 becomes 2.
    hit->midinum = int16_t(c.newnum);
    if (c.chan > 0)
        hit->midichan = uint8_t(c.chan);
    if (c.move) {
        hit->miditime += c.shift;
        if (c.wrap)
            hit->miditime = wrapin(hit->miditime, w.loop);
    }
    return hit;
}

midifpointer findoffdlt(const Where &w, int oldnum, int ch, int32_t tim)
{
    // Takes just a note-off within 10 ticks after tim and, unlike findoff, has no second search: a
    // longer note's note-off stays where it is. The node is parked beyond the loop, not unlinked.
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (!p->midion && p->midichan == ch && p->midinum == oldnum && p->miditime > tim && p->miditime <= tim + 10) {
            p->miditime = w.loop + parkhole;
            return p;
        }
    return nullptr;
}

midifpointer mutefindoff(const Where &w, int oldnum, int ch, int32_t tim)
{
    // Marks the first later note-off in list order through proll and leaves its pitch and time
    // alone. It reaches to the loop end, not just the 10 ticks of findoffdlt.
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (!p->midion && p->midichan == ch && p->midinum == oldnum && p->miditime > tim && p->miditime <= w.loop) {
            p->proll = true;
            return p;
        }
    return nullptr;
}

// ---------------------------------------------------------------- pointer edits

int movemute(const Where &w, int col, int row, int &newnum)
{
    if (row <= 10 || col <= 0)
        return 0;
    // A row without a note gives 0 and leaves newnum as it was, so the pitch of the last row that
    // had one goes on being muted. The caller therefore has to keep newnum between calls.
    if (int n = noteatrow(row))
        newnum = n;
    const int32_t addtime = w.from + col;
    edits::rewrites();
    int muted = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!chanHas(w.chans, p->midichan) || p->miditime > w.loop || p->midinum != newnum || !selok(w, *p))
            continue;
        bool hit = false;
        forscope(w, true, [&](int32_t g) { hit = hit || g + addtime == p->miditime; });
        if (hit) {
            // Pitch 0 is the muted state, and tmpnum holds the way back that inversecut uses.
            // Note-offs at the matching time are muted along, as midion is not tested.
            p->tmpnum = p->midinum;
            p->midinum = 0;
            ++muted;
        }
    }
    return muted;
}

int movecut(const Where &w, int col, int row, const noteset *harmony)
{
    if (row <= 10 || col <= 0)
        return 0;
    int newnum = noteatrow(row);
    const int32_t addtime = w.from + col;
    if (newnum == 0)
        return 0;
    if (harmony)
        newnum = snapnear(newnum, *harmony);
    if (clswide(w, newnum) == 0)
        return 0;
    edits::rewrites();
    int removed = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!p->midion || p->midinum != newnum)
            continue;
        bool hit = false;
        forscope(w, w.allsections, [&](int32_t g) { hit = hit || g + addtime == p->miditime; });
        if (hit) {
            // Removing here means moving the time beyond the loop end. The node stays linked, so
            // pointers to it and the walk itself stay valid.
            p->miditime = w.loop + parkadd;
            ++removed;
        }
    }
    return removed;
}

int inversecut(const Where &w)
{
    edits::rewrites();
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (p->miditime > w.loop || !selok(w, *p))
            continue;
        // Swaps muted and sounding: 60 goes into tmpnum and leaves 0, and the next call brings 60
        // back. Nodes beyond the loop are left alone, and the channels are not looked at.
        if (p->midinum != 0) {
            p->tmpnum = p->midinum;
            p->midinum = 0;
        } else {
            p->midinum = p->tmpnum;
        }
        ++n;
    }
    return n;
}

int movevol(const Where &w, int col, int row, int16_t &step, bool up, bool selall)
{
    if (row < 11 || col < 1)
        return 0;
    const int32_t addtime = w.from + col;
    // step is the caller's and changes by 4 a call, in unsigned arithmetic so that it wraps
    // instead of overflowing. As it is added to the volume already changed, the change speeds up:
    // with step starting at 0 and up set, 97 goes to 101, 109, 121 and then 127.
    step = int16_t(uint16_t(step) + (up ? 4 : uint16_t(-4)));
    const bool all = w.selfilter ? selall : w.allsections;
    const int floor = (!w.selfilter && !all) ? 5 : 20;
    edits::rewrites();
    int changed = 0;
    forscope(w, all, [&](int32_t g) {
        for (midifpointer p = w.head; p && p->link; p = p->link) {
            if (!p->midion || !chanHas(w.chans, p->midichan) || p->midinum < 20 || p->miditime != g + addtime ||
                !selok(w, *p))
                continue;
            int v = p->vol + step;
            if (v > 125)
                v = 127;
            else if (v < floor)
                v = floor;
            p->vol = int16_t(v);
            ++changed;
        }
    });
    return changed;
}

int moveshape(const Where &w, int col, int row, int &target, const Shape &s)
{
    if (row < 11 || col < 1)
        return 0;
    const int32_t addtime = w.from + col;
    if (int n = noteatrow(row))
        target = n;
    target = harmonize(target, s);
    if (clswide(w, target) == 0 || target >= 120)
        return 0;
    edits::rewrites();
    int moved = 0;
    forscope(w, w.allsections, [&](int32_t g) {
        for (midifpointer p = w.head; p && p->link; p = p->link)
            if (p->midion && chanHas(w.chans, p->midichan) && p->midinum >= 20 && p->miditime == g + addtime &&
                selok(w, *p)) {
                retune(w, *p, target, s);
                ++moved;
            }
    });
    return moved;
}

int moveshapeall(const Where &w, int row, int &target, const Shape &s)
{
    if (row < 11)
        return 0;
    if (int n = noteatrow(row))
        target = n;
    target = harmonize(target, s);
    const int cls = clswide(w, target);
    if (cls == 0)
        return 0;
    edits::rewrites();
    int moved = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!chanHas(w.chans, p->midichan) || p->midinum < 20 || !selok(w, *p) || !inslice(s, w, p->miditime))
            continue;
        if (w.selfilter && p->midion)
            w.silence(p->midinum, p->midichan);
        // The filter above does not test midion, so note-offs that pass it take the pitch here
        // themselves, without a findoff call.
        p->midinote = int16_t(cls);
        p->midinum = int16_t(target);
        if (s.expand && s.chanxnum && p->midichan >= 1 && p->midichan <= 16)
            (*s.chanxnum)[p->midichan] = uint8_t(target);
        ++moved;
    }
    return moved;
}

int moveshaperel(const Where &w, int col, int row, int lastrow, int &var, chanset32 mask, const Shape &s)
{
    if (row < 11 || col < 1)
        return 0;
    const int32_t addtime = w.from + col;
    // var counts rows in one direction and starts afresh when the pointer turns: from var 0, going
    // down from row 20 to 21 and 22 gives -1 and -2, and going back to 21 gives 1. On the same row
    // var stays and is applied again.
    if (row > lastrow) {
        if (var > 0)
            var = 0;
        --var;
    } else if (row < lastrow) {
        if (var < 0)
            var = 0;
        ++var;
    }
    edits::rewrites();
    int moved = 0;
    forscope(w, true, [&](int32_t g) {
        for (midifpointer p = w.head; p && p->link; p = p->link) {
            if (!p->midion || !chanHas(mask, p->midichan) || p->midinum < 20 || !selok(w, *p) ||
                !inslice(s, w, p->miditime) || p->miditime != g + addtime)
                continue;
            const int v = harmonize(p->midinum + var, s);
            if (v < 120 && v >= 0) {
                retune(w, *p, v, s);
                ++moved;
            }
        }
    });
    return moved;
}

int moveshaperelall(const Where &w, int row, int lastrow, int &var, chanset32 mask, const Shape &s)
{
    if (row < 11)
        return 0;
    if (lastrow != row)
        var = row > lastrow ? -1 : 1;
    // Needed for the walk below: with var 0 the pitch would not change and the do loop might never
    // end.
    if (var == 0)
        return 0;
    static const noteset none;
    const noteset &orig = s.orig ? *s.orig : none;
    edits::rewrites();
    int moved = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        const int32_t t = p->miditime;
        if (!p->midion || !p->midimoveud || t < w.from || t > w.to || !chanHas(mask, p->midichan) || p->midinum < 20 ||
            !selok(w, *p) || !inslice(s, w, t))
            continue;
        int v = p->midinum;
        // Steps first, so a pitch already in orig goes on to the next member: with orig 60, 64, 67
        // and var 1, 60 becomes 64. A walk up that reaches 120 has found none, and the note stays.
        do
            v += var;
        while (!(orig.has(v) || v >= 120 || v < 20));
        if (v < 120) {
            w.silence(p->midinum, p->midichan);
            retune(w, *p, v, s);
            ++moved;
        }
    }
    return moved;
}

int32_t groove(int32_t t, const std::bitset<256> &tm, const std::bitset<256> &tm5)
{
    // Looks forward within the half t lies in and gives t back when no mark follows there. With
    // marks 0, 4 and 8, 5 becomes 8, while 8 and 9 stay. In the upper half tick 260 is bit 10 of
    // tm5, and the bounds keep test() inside its 256 bits.
    if (t >= 0 && t <= 250) {
        if (tm.test(size_t(t)))
            return t;
        for (int32_t u = t + 1; u <= 250; ++u)
            if (tm.test(size_t(u)))
                return u;
    } else if (t > 250 && t <= 500) {
        if (tm5.test(size_t(t - 250)))
            return t;
        for (int32_t u = t + 1; u <= 500; ++u)
            if (tm5.test(size_t(u - 250)))
                return u;
    }
    return t;
}

int addharmonize(int newnum, const noteset &orig, const noteset &all, bool wide)
{
    // Tries up to 36 semitones upward before it looks down at all, then brings a far find back by
    // whole octaves. With orig holding just 84 and newnum 60, the search ends at 84 and the step
    // of 24 returns f to 60, the same pitch class. The octave step may thus leave orig, which is
    // why membership is tested again afterwards.
    int f = newnum;
    auto in = [&](int v) { return v >= 0 && v <= 127 && orig.has(v); };
    if (!in(f))
        for (int d = 1; d <= 36; ++d)
            if (in(f + d)) {
                f += d;
                break;
            }
    if (!in(f))
        for (int d = 1; d <= 36; ++d)
            if (in(f - d)) {
                f -= d;
                break;
            }
    if (newnum >= f + 36)
        f += 36;
    else if (newnum >= f + 24)
        f += 24;
    else if (newnum >= f + 12)
        f += 12;
    else if (newnum <= f - 36)
        f -= 36;
    else if (newnum <= f - 24)
        f -= 24;
    else if (newnum <= f - 12)
        f -= 12;
    // The snap's wide and whole-loop steps, without its first search.
    static const noteset none;
    if (wide && !in(f)) {
        noteset o = orig;
        f = snap(f, o, none, true);
    }
    if (!in(f)) {
        auto inall = [&](int v) { return v >= 0 && v <= 127 && all.has(v); };
        for (int d = 1; d <= 11; ++d) {
            if (inall(f + d)) {
                f += d;
                break;
            }
            if (inall(f - d)) {
                f -= d;
                break;
            }
        }
    }
    return f;
}

namespace {
// A missing set and times outside the 256 bits count as not marked.
bool intimes(int32_t t, const std::bitset<256> *tm) { return tm && t >= 0 && t <= 255 && tm->test(size_t(t)); }

// "H. To Acc/Section" for one section: the first Acc note at time t gives the harmony (and,
// with capture, the channel); accon follows "Acc Times Only" and the repeat-count items.
int accaddharmony(const Add::Acc &acc, int32_t t, int target, bool capture, int &chan, bool &accon)
{
    const bool rcitem = acc.rc || acc.addrc;
    // Without a repeat-count item the Acc notes decide: accon starts false and a note found at t
    // turns it on. With one, accon keeps the value moveadd passed in.
    if (acc.timesonly && !rcitem)
        accon = false;
    noteset o;
    for (midifpointer p = acc.head; p && p->link; p = p->link)
        if (p->midion && p->midichan != 10 && chanHas(acc.chans, p->midichan) && p->midinum >= 30 &&
            p->midinum <= 127 && p->miditime == t) {
            o.add(p->midinum);
            if (capture)
                chan = p->midichan;
            if (!(rcitem && acc.timesonly))
                accon = true;
            break;
        }
    if (acc.octaves)
        expand(o, true);
    static const noteset none;
    const noteset &all = acc.all ? *acc.all : none;
    if (!acc.unison)
        o = without(all, o);
    if (acc.built)
        *acc.built = o;
    return snap(target, o, all, acc.wide);
}
}  // namespace

int moveadd(const Where &w, int col, int row, const Add &a, int &target)
{
    if (row < 11 || col < 1 || !w.head)
        return 0;
    const int32_t addtime = w.from + col;
    const bool all = w.allsections;
    const bool grooved = a.groove && a.tm && a.tm5;
    const int voices = a.chord ? int(std::min<size_t>(a.voices.size(), 4)) : 0;
    bool follow = false;  // the row's own note may be added: the voices follow it
    int added = 0;
    for (int i = 0; i <= voices; ++i) {
        if (int n = noteatrow(row))
            target = n;
        // Counted from the row's note, which is reloaded for each voice: on row note 60, voices 4
        // and 7 give 64 and 67, not 64 and 71. On a row without a note target carries over and the
        // offsets add up.
        if (i >= 1)
            target = std::clamp(target + a.voices[size_t(i - 1)], 0, 127);
        if (a.orig && !a.acc) {
            static const noteset none;
            target = addharmonize(target, *a.orig, a.origall ? *a.origall : none, false);
        }
        int u = clswide(w, target);
        if (u == 0)
            continue;
        // Under "Acc Repeat Count" with "Acc Times Only" a note goes only where the Acc repeat
        // pattern has a point in some section.
        bool accon = true;
        if (a.acc && a.acc->rc && a.acc->timesonly) {
            accon = false;
            for (int k = 0; k < w.sections && !accon; ++k)
                accon = intimes(int32_t(k) * w.numinloop + addtime, a.acc->repeatkps);
        }
        // With atnotes the note starts as not allowed and a note-on at this time allows it; with
        // betweennotes it is the other way round. The loop below covers both by setting mainon to
        // atnotes on a hit.
        bool mainon = !(a.atnotes || a.atmi || a.betweenmi);
        int chan = a.chan;
        bool capture = a.capture;
        if (a.atmi)
            mainon = intimes(addtime, a.tm);
        else if (a.betweenmi)
            mainon = !intimes(addtime, a.tm);
        else if (!a.acc && (a.atnotes || a.betweennotes))
            for (midifpointer p = w.head; p && p->link; p = p->link)
                if (p->midion && p->miditime == addtime) {
                    mainon = a.atnotes;
                    if (a.capture)
                        chan = p->midichan;
                }
        if (a.chord && a.voicechans[size_t(i)] >= 1 && a.voicechans[size_t(i)] <= 16) {
            chan = a.voicechans[size_t(i)];
            capture = false;
        }
        if (!a.acc && i == 0 && mainon && (all || a.chord))
            follow = true;
        forscope(w, all, [&](int32_t g) {
            bool on_here = mainon;
            int ch = chan;
            if (a.acc) {
                if (!a.atmi && !a.betweenmi && (a.atnotes || a.betweennotes))
                    for (midifpointer p = w.head; p && p->link; p = p->link)
                        if (p->midion && chanHas(w.chans, p->midichan) && p->miditime == g + addtime)
                            on_here = a.atnotes;
                // target goes in and comes out, so the next section snaps from this section's
                // pitch. A pitch without a class leaves u at the last valid one.
                target = accaddharmony(*a.acc, g + addtime, target, capture, ch, accon);
                if (const int v = clswide(w, target))
                    u = v;
                if (i == 0 && on_here && (all || a.chord))
                    follow = true;
            }
            if (!accon || !(on_here || follow))
                return;
            edits::rewrites();
            // Looked up afresh, as the section before may have lengthened the list. The old end
            // node stays in the list as an ordinary node in front of the new note.
            midifpointer t = terminal(w.head);
            midifpointer on = newnode(), off = newnode(), end = newnode();
            const int32_t at = a.ii >= 0 ? a.ii : addtime;
            int32_t ont = std::min<int32_t>(g + at, w.loop);
            if (grooved)
                ont = groove(ont, *a.tm, *a.tm5);
            // Without groove the note-off comes 4 ticks after the start, or 6 when a single
            // section is filled. In a loop of 64 a start at 10 gives 14 or 16; a start at 62
            // passes the loop end, restarts at 0 and gives 0 or 2.
            int32_t offt = g + at + 4;
            if (offt > w.loop)
                offt = 0;
            if (!all) {
                if (grooved)
                    offt = groove(offt, *a.tm, *a.tm5);
                offt = offt + 2 > w.loop ? w.loop : offt + 2;
            }
            for (midifpointer n : {on, off}) {
                n->midinote = int16_t(u);
                n->midinum = int16_t(target);
                n->midimoveud = n->midimove = true;
                n->midichan = uint8_t(ch);
                if (all) {
                    n->midii = a.bar;
                    n->midij = a.beat;
                    n->midik = a.tick;
                }
            }
            if (a.expand && a.chanxnum && ch >= 1 && ch <= 16)
                (*a.chanxnum)[ch] = uint8_t(target);
            on->vol = int16_t(a.vol);
            on->midion = true;
            on->miditime = ont;
            off->miditime = offt;
            if (all)
                end->miditime = w.loop + parkadd;
            t->link = on;
            on->link = off;
            off->link = end;
            ++added;
        });
    }
    return added;
}

// ---------------------------------------------------------------- selection

int selectrect(const Where &w, const Rect &r, bool keep, bool allpitches, bool &selfilter)
{
    // Stays false when the rectangle hits nothing, so the filter is not left on for an empty
    // result. Rows run from high to low pitches, hence top gives hi.
    selfilter = false;
    const int hi = rownote(r.top), lo = rownote(r.bottom);
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!keep)
            p->proll = false;
        if (!p->midion || p->miditime < w.from || p->miditime > w.to)
            continue;
        if (!allpitches && (p->midinum < lo || p->midinum > hi))
            continue;
        bool hit = false;
        forscope(w, true, [&](int32_t g) { hit = hit || (p->miditime >= r.left + g && p->miditime <= r.right + g); });
        if (hit) {
            p->proll = true;
            selfilter = true;
            ++n;
        }
    }
    return n;
}

int selectmarked(const Where &w, const Marks &m, bool keep, bool &selfilter)
{
    selfilter = false;
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!keep)
            p->proll = false;
        if (p->midion && p->miditime >= w.from && p->miditime <= w.to && m.colx.any() &&
            m.markedat(p->miditime, w.numinloop)) {
            p->proll = true;
            selfilter = true;
            ++n;
        }
    }
    return n;
}

void invert(midifpointer head)
{
    for (midifpointer p = head; p && p->link; p = p->link)
        if (p->midion)
            p->proll = !p->proll;
}

void solooffs(const Where &w)
{
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (p->proll && !p->midion && chanHas(w.chans, p->midichan))
            mutefindoff(w, p->midinum, p->midichan, p->miditime);
}

// ---------------------------------------------------------------- release edits

int cutselected(const Where &w)
{
    edits::rewrites();
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (p->proll && p->midion && chanHas(w.chans, p->midichan)) {
            p->miditime = w.loop + parkadd;
            ++n;
        }
    return n;
}

int rowcut(const Where &w, int pitch, int cls, bool inrange, const std::function<void(const midiftype &)> &rec)
{
    edits::rewrites();
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!chanHas(w.chans, p->midichan) || p->midinum != pitch)
            continue;
        if (inrange && (p->miditime < w.from || p->miditime > w.to))
            continue;
        // rec gets the node with its pitch and time intact, and silence the pitch that may sound,
        // so both come before the changes. Note-offs of the pitch are cut along, as midion is not
        // tested.
        if (rec)
            rec(*p);
        w.silence(p->midinum, p->midichan);
        p->midinum = 20;
        p->midinote = int16_t(cls);
        p->miditime = w.loop + parkadd;
        ++n;
    }
    return n;
}

namespace {
int movedpitch(const Move &m, int f)
{
    if (!m.orig)
        return f;
    static const noteset none;
    return snap(f, *m.orig, m.origall ? *m.origall : none, m.wide);
}
}  // namespace

int moveselected(const Where &w, const Move &m)
{
    edits::rewrites();
    const bool movetime = m.movetime && !m.usekeybd;
    int n = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!p->midimoveud || !chanHas(w.chans, p->midichan) || !p->proll || !p->midion || p->miditime < w.from ||
            p->miditime > w.to)
            continue;
        // Rows count downward, so a positive accumrow lowers the pitch: 60 with 3 gives 57 before
        // any snap. The note-off is sought next, while the node still has its old pitch and time,
        // and gets the same pitch and column shift.
        const int f = movedpitch(m, p->midinum - m.accumrow);
        findoff(w, p->midinum, p->midichan, p->miditime, OffChange{f, 0, movetime, -m.accumcol, true});
        if (movetime)
            p->miditime = wrapin(p->miditime - m.accumcol, w.loop);
        p->midinum = int16_t(f);
        if (int c = cls36(w, f))
            p->midinote = int16_t(c);
        // Groove may push the time past the loop end: 62 with the next mark at 70 in a loop of 64
        // gives 70, and the test below then parks the note.
        if (m.groove && m.tm && m.tm5)
            p->miditime = groove(p->miditime, *m.tm, *m.tm5);
        if (p->miditime > w.loop)
            p->miditime = w.loop + parkadd;
        ++n;
    }
    return n;
}

int duplicate(const Where &w, const Move &m)
{
    // The copies are gathered first and linked afterwards, so the walk does not meet its own
    // copies and an empty selection leaves the list untouched.
    std::vector<midiftype> scratch;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!p->proll || !p->midion || !chanHas(w.chans, p->midichan))
            continue;
        p->midimove = false;
        int f = p->midinum - m.accumrow;
        if (m.orig)
            f = snapnear(f, *m.orig);
        midiftype on;
        on.midinum = int16_t(f);
        on.midinote = int16_t(cls36(w, f));
        on.miditime = p->miditime - m.accumcol;
        on.midichan = p->midichan;
        on.vol = p->vol;
        on.midion = true;
        midiftype off = on;
        // For a copy at 62 in a loop of 64 this gives 66, which the next step wraps to 2. A copy
        // that itself starts outside the loop keeps its note-off as it is.
        off.miditime += 4;
        // A note-off past the loop end would never play: the duplicate would sound on.
        if (on.miditime >= 0 && on.miditime <= w.loop && off.miditime > w.loop)
            off.miditime = wrapin(off.miditime, w.loop);
        off.midion = false;
        scratch.push_back(on);
        scratch.push_back(off);
    }
    if (scratch.empty())
        return 0;
    edits::rewrites();
    midifpointer t = terminal(w.head);
    for (const midiftype &s : scratch) {
        midifpointer n = newnode();
        n->vol = s.vol;
        n->midinote = s.midinote;
        n->midinum = s.midinum;
        n->miditime = s.miditime;
        n->midichan = s.midichan;
        n->midion = s.midion;
        n->midimove = true;
        t->link = n;
        t = n;
    }
    t->link = newnode();
    // The copies come with midimove set and join the selection; the originals had it cleared and
    // are selected already. Another unselected note-on with midimove set is taken in too.
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (p->midion && !p->proll && p->midimove)
            p->proll = true;
    return int(scratch.size() / 2);
}

int arrange(const Where &w, chanset32 chansused, int m, bool expand, Array1<uint8_t, 16> *chanxnum)
{
    edits::rewrites();
    int moved = 0;
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(w.chans, c) || !chanHas(chansused, c))
            continue;
        // The set gives the channel's pitches sorted and without doubles, which the rotation
        // needs: with 60, 64, 67 and m 1, 60 becomes 64, 64 becomes 67 and 67 becomes 60. m must
        // not be negative, as the remainder could then give a negative index.
        std::set<int> s;
        for (midifpointer p = w.head; p && p->link; p = p->link)
            if (p->midion && p->midichan == c && p->miditime <= w.loop && p->midinum >= 16 && p->midinum <= 103 &&
                selok(w, *p))
                s.insert(p->midinum);
        std::vector<int> a;
        for (int v : s)
            if (v >= 20 && v <= 100)
                a.push_back(v);
        const int n = int(a.size());
        if (n < 2)
            continue;
        // The new pitches are decided before any node changes, so a note moves once.
        std::vector<std::pair<midifpointer, int>> moves;
        for (midifpointer p = w.head; p && p->link; p = p->link) {
            if (!p->midion || p->midichan != c || p->miditime > w.loop || !selok(w, *p))
                continue;
            auto it = std::find(a.begin(), a.end(), int(p->midinum));
            if (it == a.end())
                continue;
            moves.emplace_back(p, a[size_t((int(it - a.begin()) + m) % n)]);
        }
        int lastcls = 0;
        for (auto [p, v] : moves) {
            findoff(w, p->midinum, c, p->miditime, OffChange{v});
            p->midinum = int16_t(v);
            if (expand && chanxnum)
                (*chanxnum)[c] = uint8_t(v);
            if (int k = cls36(w, v))
                lastcls = k;
            p->midinote = int16_t(lastcls);
            ++moved;
        }
    }
    return moved;
}

int deletehole(const Where &w, int first, int last, int section)
{
    // Notes from first to last, both included, go out, and what lies behind moves up by last -
    // first: with 4 and 8, notes at 4..8 are removed and one at 9 goes to 5.
    const int d = last - first;
    if (d <= 0)
        return 0;
    const bool one = section > 0;
    const int32_t base = one ? int32_t(section - 1) * w.numinloop : 0;
    // With a section given, the shift starts behind the hole in that section: section 2 of 16
    // ticks and last 8 give 24. Without one it starts behind the first section's hole.
    const int32_t h = base + last;
    edits::rewrites();
    // Chosen by the times before the removal. The check in the last loop skips those that have
    // been parked meanwhile, which would otherwise be pulled back toward the loop.
    std::vector<midifpointer> later;
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (chanHas(w.chans, p->midichan) && p->miditime <= w.loop && p->miditime > h)
            later.push_back(p);
    int removed = 0;
    for (midifpointer p = w.head; p && p->link; p = p->link) {
        if (!p->midion || !chanHas(w.chans, p->midichan) || p->miditime > w.loop)
            continue;
        bool hit = false;
        if (one)
            hit = p->miditime >= base + first && p->miditime <= base + last;
        else
            forscope(w, true, [&](int32_t g) { hit = hit || (p->miditime >= g + first && p->miditime <= g + last); });
        if (!hit)
            continue;
        // The note may sound; its note-off leaves the loop with it.
        w.silence(p->midinum, p->midichan);
        findoffdlt(w, p->midinum, p->midichan, p->miditime);
        p->miditime = w.loop + parkadd;
        ++removed;
    }
    for (midifpointer p : later)
        if (p->miditime <= w.loop)
            p->miditime -= d;
    return removed;
}

void fixclasses(midifpointer head, const voicetable &t)
{
    for (midifpointer p = head; p && p->link; p = p->link)
        if (int c = mix::classof(t, p->midinum))
            p->midinote = int16_t(c);
}

// ---------------------------------------------------------------- undo

namespace {
// dst becomes a copy of src in its own nodes, grown or trimmed as needed: an undo of a long
// list does not allocate its copies anew each time.
void refill(midifpointer &dst, midifpointer src)
{
    if (!dst || !src) {
        edits::retake(dst, src, edits::Fields::Full);
        return;
    }
    if (dst == src)
        return;
    midifpointer d = dst;
    for (midifpointer p = src; p->link; p = p->link) {
        // Fetched before the reset below, which clears d's link as well.
        midifpointer next = d->link ? d->link : newnode();
        *d = midiftype{};
        edits::copyfields(*d, *p, edits::Fields::Full);
        d->link = next;
        d = next;
    }
    // d is now the end node, reset to defaults; what hung behind it is the surplus of a longer old
    // copy and is freed.
    midifpointer rest = d->link;
    *d = midiftype{};
    freelist(rest);
}
}  // namespace

// Both lists are owned here; source_ merely points to the caller's list and is not freed.
Undo::~Undo()
{
    freelist(copy_);
    freelist(redo_);
}

void Undo::forget()
{
    freelist(copy_);
    copy_ = nullptr;
    source_ = nullptr;
}

void Undo::take(midifpointer head, int32_t loop)
{
    if (!head)
        return;
    loopnumbu = uint16_t(loop);
    refill(copy_, head);
    // Remembered so that an undo runs just on the list the copy came from: full and chans compare
    // their head with it.
    source_ = head;
    ++taken;
}

Undo::Step Undo::full(midifpointer head, int32_t &loop, const NoteOff &off, bool redo)
{
    Step s;
    if (!copy_ || !head || head != source_)
        return s;
    // Kept before restore changes the list: with redo it becomes the next copy, and a second undo
    // brings the present state back.
    refill(redo_, head);
    edits::RestoreOpts o;
    o.fields = edits::Fields::Full;
    o.setmove = false;
    o.off = undonotes::played(off);
    s.r = edits::restore(head, copy_, o);
    s.done = true;
    // Exchanges the two lengths: with loop 64 and 128 stored, the loop becomes 128 and 64 is kept
    // for the next undo. A stored 0 leaves the loop alone.
    if (loopnumbu != 0) {
        const uint16_t old = uint16_t(loop);
        loop = loopnumbu;
        loopnumbu = old;
        s.loopswapped = true;
    }
    if (redo)
        refill(copy_, redo_);
    return s;
}

Undo::Step Undo::chans(const Where &w, bool add, const NoteOff &off, bool redo)
{
    Step s;
    if (!copy_ || !w.head || w.head != source_)
        return s;
    refill(redo_, w.head);
    // While a selection exists the list node at the copy node's place decides (past the
    // list's end, the copy node's own mark).
    std::unordered_map<const midiftype *, const midiftype *> at;
    // Pairs nodes by their place in the two lists. Once l is at the list's end node it stays
    // there, and further copy nodes are paired with themselves, so at has an entry for each copy
    // node but the end node.
    for (midifpointer c = copy_, l = w.head; c->link; c = c->link, l = l->link ? l->link : l)
        at[c] = l->link ? l : c;
    auto inrange = [&w](const midiftype &n) {
        return chanHas(w.chans, n.midichan) && n.miditime >= w.from && n.miditime <= w.to;
    };
    const auto back = undonotes::wholenotes(
        copy_, [&](const midiftype &n) { return inrange(n) && (!w.selfilter || at.at(&n)->proll); });
    edits::RestoreOpts o;
    o.fields = edits::Fields::Full;
    o.setmove = false;
    o.off = undonotes::played(off);
    o.loop = w.loop;
    // Copy nodes as decided; list nodes behind the copy's length leave the loop under "Add".
    o.pass = [&](const midiftype &n) {
        if (at.count(&n))
            return back.count(&n) > 0;
        return add && chanHas(w.chans, n.midichan);
    };
    s.r = edits::restore(w.head, copy_, o);
    s.done = true;
    if (redo) {
        // Just the nodes picked by channel and section window go back into the copy, place by
        // place, so for the rest the older state stays available. The walk ends with the shorter
        // list.
        const auto mine = undonotes::wholenotes(redo_, inrange);
        for (midifpointer r = redo_, c = copy_; r && r->link && c && c->link; r = r->link, c = c->link)
            if (mine.count(r))
                edits::copyfields(*c, *r, edits::Fields::Full);
    }
    return s;
}

}  // namespace grid
