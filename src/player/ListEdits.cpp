/*
 * Edits linked lists of notes in place: restoring, pairing, shifting, stretching, sorting,
 * reversing and blending them. A note-on and its note-off are separate nodes sharing pitch and
 * channel, and a list ends in an empty terminal node, which appending fills before it links a
 * fresh one behind. Parking takes a note out of the loop while its node stays in the list. The
 * length edits work through the match flag: applyprepare clears it, pairing sets it, and what
 * stays unmatched gets a new note-off or is parked. When a note's pitch, channel or time changes,
 * the follower functions take its note-off along.
 */
#include "player/ListEdits.h"
#include "player/StepIndex.h"

#include "shared/NoteList.h"

#include <algorithm>
#include <span>
#include <unordered_map>

namespace edits {

// Slot stops after the common note fields. Note adds proll and midimoveud; Full adds proll, the
// slot fields and the off link. Any other choice takes the slot fields and the off link but leaves
// d's proll as it was. Callers walk on through d.link after the call, so the link must stay out of
// the copy.
void copyfields(midiftype &d, const midiftype &s, Fields f)
{
    copynotefields(d, s);
    if (f == Fields::Slot)
        return;
    if (f == Fields::Full || f == Fields::Note)
        d.proll = s.proll;
    if (f == Fields::Note)
        d.midimoveud = s.midimoveud;
    d.but = s.but;
    d.but2 = s.but2;
    d.onptgroup = s.onptgroup;
    d.mmf1coff = s.mmf1coff;
}

// The caller owns the new list. A null or empty src gives a lone terminal node. Where the off
// links are copied they still point at the nodes src pointed to, not at their copies.
midifpointer copyof(midifpointer src, Fields f)
{
    midifpointer head = newlist();
    midifpointer cur = head;
    for (midifpointer p = src; p && p->link; p = p->link) {
        copyfields(*cur, *p, f);
        cur->link = newnode();
        cur = cur->link;
    }
    return head;
}

// Pointers into the old copy are dead after this; only the head passed in is renewed.
void retake(midifpointer &copy, midifpointer src, Fields f)
{
    midifpointer fresh = copyof(src, f);  // before the free: src may be copy
    freelist(copy);
    copy = fresh;
}

// Clears each off link that leads to a node outside this list. Only addresses are compared and the
// link is not followed, so a link to a node already freed can be tested too.
void resolveofflinks(midifpointer list)
{
    // Most lists carry no off links at all: then nothing is looked up.
    size_t count = 0;
    bool linked = false;
    for (midifpointer p = list; p; p = p->link) {
        ++count;
        linked = linked || (p->link && p->mmf1coff);
    }
    if (!linked)
        return;
    // Sorted addresses with a binary search per link avoid a walk of the list for each one. The
    // terminal is among them, so a link to it stays. std::less orders unrelated pointers, which a
    // plain < does not promise.
    std::vector<midifpointer> nodes;
    nodes.reserve(count);
    for (midifpointer p = list; p; p = p->link)
        nodes.push_back(p);
    std::sort(nodes.begin(), nodes.end(), std::less<midifpointer>());
    for (midifpointer p = list; p && p->link; p = p->link)
        if (p->mmf1coff && !std::binary_search(nodes.begin(), nodes.end(), p->mmf1coff, std::less<midifpointer>()))
            p->mmf1coff = nullptr;
}

// Sends the note-offs from p to the end of the list without changing a node, so it has to run
// before those nodes are cleared or freed.
void silencefrom(midifpointer p, const NoteOff &off)
{
    if (!off)
        return;
    for (; p && p->link; p = p->link)
        if (p->midion && cansound(p->midinum))
            off(p->midinum, p->midichan);
}

// Pairs target and snapshot by position, not by pitch or time. Nodes present in both are
// overwritten, surplus snapshot nodes are appended, and surplus target nodes are cut off, or
// parked when a filter is set. A skipped node still uses up its position on both sides. The
// snapshot itself is not changed.
RestoreResult restore(midifpointer target, midifpointer snap, const RestoreOpts &o)
{
    rewrites();
    RestoreResult r;
    if (!target || !snap)
        return r;
    midifpointer t = target, s = snap;
    for (; t->link && s->link; t = t->link, s = s->link) {
        if (o.pass && !o.pass(*s))
            continue;
        // The old note has to be ended before the copy, which replaces the pitch and channel the
        // note-off needs.
        if (t->midion && cansound(t->midinum) && o.off)
            o.off(t->midinum, t->midichan);
        copyfields(*t, *s, o.fields);
        if (o.setmove)
            t->midimoveud = true;
        ++r.written;
    }
    // t is the terminal when the snapshot is longer.
    for (; s->link; s = s->link) {
        if (o.pass && !o.pass(*s))
            continue;
        // The terminal is filled first and given a new terminal after, so the list is properly
        // ended after each step.
        copyfields(*t, *s, o.fields);
        t->link = newnode();
        t = t->link;
        ++r.appended;
    }
    if (t->link) {
        if (o.pass) {
            // A filtered restore keeps what it does not cover; nodes it covers are parked.
            for (; t->link; t = t->link)
                if (o.pass(*t)) {
                    if (t->midion && cansound(t->midinum) && o.off)
                        o.off(t->midinum, t->midichan);
                    t->midion = false;
                    park(*t, o.loop);
                    ++r.parked;
                }
        } else {
            silencefrom(t, o.off);
            // Taken before the node is blanked, since blanking also wipes its link to the rest.
            midifpointer rest = t->link;
            *t = midiftype{};  // the new terminal
            for (midifpointer p = rest; p; p = p->link)
                r.freed.push_back(p);
            // With 5 target notes and 3 in the snapshot, the fourth node becomes the terminal, and
            // the fifth and the old terminal are freed: 2 nodes, which equals the 2 notes lost.
            // r.freed holds bare addresses for comparing; the nodes behind them are gone.
            r.cut = static_cast<int>(r.freed.size());  // the node that became the terminal was a note
            freelist(rest);
        }
    }
    // Comes last because restored links may point at nodes of another list, and kept ones at nodes
    // just freed.
    resolveofflinks(target);
    return r;
}

// ---------------------------------------------------------------- pairing

bool applyselected(const midiftype &n, const Scope &s)
{
    // True only for note-ons, so the length edits reach note-offs through their note-on or in a
    // pass of their own. The loop end itself still counts as inside.
    return n.miditime <= s.loop && s.inwindow(n.miditime) && chanHas(s.chans, n.midichan) && n.midion &&
           (!s.selfilter || n.proll) && s.vcpass(n.midinum);
}

// Has to run before applylength, which takes a set match flag to mean already paired. The flag is
// cleared only inside the loop and window, while the slot is written to every node.
void applyprepare(midifpointer head, const Scope &s, int16_t slot)
{
    rewrites();
    for (midifpointer p = head; p && p->link; p = p->link) {
        if (p->miditime <= s.loop && s.inwindow(p->miditime))
            p->match = false;
        p->but = slot;
    }
}

// Here o.dur carries the new velocity, not a length. With 80, morethan lowers 100 to 80 and leaves
// 60; morethan with onlylessthan raises 60 to 80 and leaves 100. Without morethan each selected
// note gets 80.
void applyvelocity(midifpointer head, const ApplyOpts &o)
{
    rewrites();
    for (midifpointer p = head; p && p->link; p = p->link) {
        if (!applyselected(*p, o.s))
            continue;
        if (o.morethan && (o.onlylessthan ? !(p->vol < o.dur) : !(p->vol >= o.dur)))
            continue;
        p->vol = static_cast<int16_t>(o.dur);
    }
}

namespace {
// The note-off found for a note-on at t gets the length d (or keeps its own under the "more
// than" and "only less than" limits) within the loop, and is matched.
void matchoff(midiftype &n, int32_t t, int32_t d, const ApplyOpts &o)
{
    // For a note-on at 10 and d = 6 the wanted end is 16. Under onlylessthan a note-off at 12
    // moves to 16 and one at 20 stays; under morethan 20 moves to 16 and 12 stays; otherwise both
    // land on 16.
    int32_t nt = n.miditime;
    if (o.onlylessthan) {
        if (t + d > nt)
            nt = t + d;
    } else if (o.morethan) {
        if (t + d < nt)
            nt = t + d;
    } else {
        nt = t + d;
    }
    // A note may not ring past the loop, so the end is clipped: 94 + 6 in a loop of 96 gives 96.
    // The clip holds for a note-off that kept its own time too.
    n.miditime = std::min(nt, o.s.loop);
    n.match = true;
}

// The off search over the nodes of one pitch and channel, in list order (the note-ons and the
// note-offs each take their own pass over them).
template <class Range>
bool findoffin(const Range &nodes, int p, int c, int32_t t, const ApplyOpts &o)
{
    const Scope &s = o.s;
    // e becomes the time of the next note-on of this pitch and channel. It starts beyond the loop
    // so that finding none does not shorten the note.
    int32_t e = s.loop + parkoffset;
    int k = 0;
    for (midifpointer n : nodes) {
        if (n->midinum != p || n->midichan != c || n->miditime > s.loop || !s.inwindow(n->miditime) || !n->midion)
            continue;
        if (n->miditime > t) {
            if (o.dovrlap && n->miditime < e)
                e = n->miditime;
        } else if (n->miditime == t && ++k > 1) {
            // Of several note-ons at time t the first in list order stays and the others are
            // parked, so one note-off is enough for that time.
            park(*n, s.loop);
        }
    }
    // With dovrlap the note ends where the next one starts: for t = 10, the next note-on at 14 and
    // a length of 6, d is 4.
    const int32_t d = (o.dovrlap && e - t < o.dur) ? e - t : o.dur;
    // Takes the first free note-off in list order that lies after t, which need not be the nearest
    // in time.
    for (midifpointer n : nodes) {
        if (n->midinum != p || n->midichan != c || n->miditime > s.loop || !s.inwindow(n->miditime) || n->midion ||
            n->match || n->miditime <= t)
            continue;
        matchoff(*n, t, d, o);
        return true;
    }
    return false;
}
// The same search over one pitch and channel for a whole pass. During the pass note-ons only
// ever leave (parked) and note-offs only leave once matched, so the ons are kept by time and the
// offs in list order behind the first one still unmatched.
struct ApplyBucket {
    // The time is the one seen at filling. A node whose miditime no longer equals it was parked
    // during the pass and counts as gone.
    struct On {
        int32_t time;
        int pos;  // list order
        midifpointer n;
    };
    std::vector<On> ons;
    std::vector<midifpointer> offs;
    // The offs before this position are all matched. A match is not undone during the pass, so the
    // position only moves forward.
    size_t first = 0;

    void fill(const PitchBuckets::Range &r, const Scope &s)
    {
        int pos = 0;
        for (midifpointer n : r) {
            ++pos;
            if (n->miditime > s.loop || !s.inwindow(n->miditime))
                continue;
            if (n->midion)
                ons.push_back({n->miditime, pos, n});
            else if (!n->match)
                offs.push_back(n);
        }
        // Ties go by list position, so that of several note-ons at one time the same one survives
        // as in findoffin.
        std::sort(ons.begin(), ons.end(),
                  [](const On &a, const On &b) { return a.time != b.time ? a.time < b.time : a.pos < b.pos; });
    }
    // Gives the same answer as findoffin without visiting the whole bucket: a binary search
    // reaches the note-ons at t, and the matched head of the offs is passed over.
    bool findoff(int32_t t, const ApplyOpts &o)
    {
        const Scope &s = o.s;
        auto at = std::lower_bound(ons.begin(), ons.end(), t, [](const On &a, int32_t v) { return a.time < v; });
        int k = 0;
        for (; at != ons.end() && at->time == t; ++at)
            if (at->n->miditime == t && ++k > 1)  // a parked one has left the time
                park(*at->n, s.loop);
        int32_t e = s.loop + parkoffset;
        if (o.dovrlap)
            for (; at != ons.end(); ++at)
                if (at->n->miditime == at->time) {
                    // The entries are in time order, so the first one still in place is the
                    // nearest and the search can stop.
                    e = std::min(e, at->time);
                    break;
                }
        const int32_t d = (o.dovrlap && e - t < o.dur) ? e - t : o.dur;
        while (first < offs.size() && offs[first]->match)
            ++first;
        // Unmatched note-offs at or before t are skipped but not dropped, since a later call with
        // an earlier t may still want them.
        for (size_t j = first; j < offs.size(); ++j) {
            midiftype &n = *offs[j];
            if (n.match || n.miditime <= t)
                continue;
            matchoff(n, t, d, o);
            return true;
        }
        return false;
    }
};
}  // namespace

// Serves a single note by walking the whole list. False means no free note-off lies after t;
// duplicates of the note-on may have been parked even then.
bool findofff(midifpointer head, int p, int32_t t, int c, const ApplyOpts &o)
{
    rewrites();
    return findoffin(ListRange{head}, p, c, t, o);
}

// Turns the terminal into a note-off and returns the new terminal, which the caller must pass to
// its next call; handing in the old one again would overwrite the note just made.
midifpointer makeofff(midifpointer terminal, int p, int disp, int32_t t, int c, int dur, int32_t loop)
{
    rewrites();
    midiftype &n = *terminal;
    n = midiftype{};
    n.vol = 0;
    n.midinum = static_cast<int16_t>(p);
    n.midinote = static_cast<int16_t>(disp);
    n.midion = false;
    n.midichan = static_cast<uint8_t>(c);
    // Marked as paired, or the closing pass of applylength or pairacc could park it as a leftover.
    n.match = true;
    n.miditime = std::min(t + dur, loop);
    n.link = newnode();
    return n.link;
}

// Works in three passes whose order matters: pair the selected note-ons with existing note-offs,
// append a note-off for those left without one, then park the note-offs nobody claimed.
void applylength(midifpointer head, const ApplyOpts &o)
{
    rewrites();
    if (!head)
        return;
    // The search only ever looks at nodes of the note's own pitch and channel (pitches and
    // channels do not change during the pass): each pitch and channel gets its note-ons by time
    // and its note-offs in list order once, on its first note.
    PitchBuckets b(head);
    // Keyed by the address of the bucket's index vector, which stands for one pitch and channel.
    // That holds because nothing in this pass moves a node between buckets.
    std::unordered_map<const std::vector<int> *, ApplyBucket> searches;
    for (midifpointer n : b.nodes()) {
        // Tested on each node as its turn comes, because an earlier note's search may have parked
        // this one as a duplicate.
        if (!applyselected(*n, o.s))
            continue;
        const PitchBuckets::Range r = b.of(n->midinum, n->midichan);
        auto [at, fresh] = searches.try_emplace(r.idx);
        if (fresh)
            at->second.fill(r, o.s);
        if (at->second.findoff(n->miditime, o))
            n->match = true;
    }
    midifpointer terminal = lastnode(head);
    // The walk also reaches the nodes being appended, but they are note-offs, so they are not
    // selected and the loop ends.
    for (midifpointer n = head; n->link; n = n->link)
        if (applyselected(*n, o.s) && !n->match)
            terminal = makeofff(terminal, n->midinum, n->midinote, n->miditime, n->midichan, o.dur, o.s.loop);
    for (midifpointer n = head; n->link; n = n->link)
        if (chanHas(o.s.chans, n->midichan) && o.s.inwindow(n->miditime) && !n->midion && !n->match &&
            (!o.s.selfilter || n->proll))
            park(*n, o.s.loop);
}

// Builds a separate list and leaves head alone; the caller owns the result. The first walk keeps
// the note-ons within the loop and the note-offs of channels not chosen. The second adds the
// chosen channels' note-offs: a new one for each note-on in the window, and the old ones from
// outside it. Old note-offs of those channels inside the window are left out, since the new ones
// replace them.
midifpointer zerolist(midifpointer head, const ApplyOpts &o)
{
    const Scope &s = o.s;
    midifpointer work = newlist();
    midifpointer w = work;
    auto put = [&](const midiftype &src, bool on, int32_t time) {
        copyfields(*w, src, Fields::Slot);
        w->midion = on;
        w->miditime = time;
        w->link = newnode();
        w = w->link;
    };
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->midion && n->miditime <= s.loop)
            put(*n, true, n->miditime);
        else if (!n->midion && !chanHas(s.chans, n->midichan))
            put(*n, false, n->miditime);
    }
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!chanHas(s.chans, n->midichan) || chanHas(s.muted, n->midichan) || n->miditime > s.loop ||
            (s.selfilter && !n->proll))
            continue;
        if (s.inwindow(n->miditime)) {
            if (n->midion)
                put(*n, false, n->miditime + (s.selfilter ? 1 : o.dur));
        } else if (!n->midion) {
            put(*n, false, n->miditime);
        }
    }
    return work;
}

// Copies the contents of work over target node by node; work is left as it is and still belongs to
// the caller. Surplus target nodes are silenced and parked rather than freed, so pointers to nodes
// of target stay good.
void writeback(midifpointer target, midifpointer work, int32_t loop, const NoteOff &off)
{
    rewrites();
    midifpointer t = target, w = work;
    for (; t->link && w->link; t = t->link, w = w->link) {
        if (t->midion && off)
            off(t->midinum, t->midichan);
        copyfields(*t, *w, Fields::Slot);
    }
    for (; w->link; w = w->link) {
        copyfields(*t, *w, Fields::Slot);
        t->link = newnode();
        t = t->link;
    }
    for (; t->link; t = t->link) {
        if (t->midion && off)
            off(t->midinum, t->midichan);
        t->midion = false;
        park(*t, loop);
    }
}

// Looks for the note-off at exactly time t. Extending moves it from, say, 48 to 54 and sets rmvtim
// to false; otherwise it is parked and rmvtim becomes true. When none is found, or t is negative,
// the result is false and rmvtim equals extend.
bool profindoffmt(midifpointer head, int p, int c, int32_t t, bool extend, bool &rmvtim, int32_t loop)
{
    rewrites();
    rmvtim = extend;
    if (t < 0)
        return false;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->midion || n->midinum != p || n->midichan != c || n->miditime != t)
            continue;
        if (extend) {
            n->miditime += 6;
            rmvtim = false;
        } else {
            park(*n, loop);
            rmvtim = true;
        }
        return true;
    }
    return false;
}

// Pairs note-ons with later note-offs by setting match on both and leaves their times alone. Flags
// already set are respected, so a caller who wants a fresh pairing clears them first.
void pairacc(midifpointer head, int32_t loop, int dur)
{
    rewrites();
    if (!head)
        return;
    for (midifpointer n = head; n->link; n = n->link) {
        if (!n->midion || n->miditime > loop || n->match)
            continue;
        for (midifpointer f = head; f->link; f = f->link)
            if (!f->midion && f->midinum == n->midinum && f->midichan == n->midichan && f->miditime <= loop &&
                !f->match && f->miditime > n->miditime) {
                f->match = n->match = true;
                break;
            }
    }
    midifpointer terminal = lastnode(head);
    for (midifpointer n = head; n->link; n = n->link)
        if (n->midion && n->miditime <= loop && !n->match)
            terminal = makeofff(terminal, n->midinum, n->midinote, n->miditime, n->midichan, dur, loop);
    // Covers the whole list, whatever the channel or time: each note-off without a partner goes.
    // The ones appended just above are marked and stay.
    for (midifpointer n = head; n->link; n = n->link)
        if (!n->midion && !n->match)
            park(*n, loop);
}

// ---------------------------------------------------------------- shifts

int32_t wrapshift(int32_t t, int32_t loop, int32_t change)
{
    // Without a loop there is nothing to wrap in, and the modulo below would divide by zero.
    if (loop < 1)
        return t;
    // Results lie in 1..loop, with 0 written as loop. In a loop of 96, 94 moved by 4 gives 2, and
    // 2 moved by -2 gives 96. The second modulo catches large backward moves: 5 moved by -200
    // leaves -3 after the first, which becomes 93.
    int32_t v = ((t + loop + change) % loop + loop) % loop;
    return v == 0 ? loop : v;
}

// Section s covers numinloop ticks from s * numinloop, its end not included. With numinloop 96 and
// swngmod 24, section 1 answers true at 96, 120, 144 and 168. A swngmod of 0 matches nothing.
bool swingpos(int32_t t, const ShiftOpts &o, int s)
{
    const int32_t start = s * o.numinloop;
    if (t < start || t >= start + o.numinloop)
        return false;
    const uint16_t dist = static_cast<uint16_t>(t - start);
    return o.swngmod > 0 && dist % o.swngmod == 0;
}

namespace {
// An empty pass lets each note through. Note-ons and note-offs both qualify, so the shifts move
// either kind.
bool qualifies(const midiftype &n, int c, int32_t loop, const Pass &pass)
{
    return n.midichan == c && n.miditime <= loop && (!pass || pass(n));
}
bool atswing(int32_t t, const ShiftOpts &o)
{
    for (int s = 0; s < o.sections; ++s)
        if (swingpos(t, o, s))
            return true;
    return false;
}
}  // namespace

// Without swing each qualifying node moves by o.change, wrapped into the loop. With swing only
// nodes on a section's grid move, so a note-off that lies off the grid keeps its time.
void timeshift(midifpointer head, int c, const ShiftOpts &o, const Pass &pass)
{
    rewrites();
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!qualifies(*n, c, o.loop, pass))
            continue;
        if (!o.swing) {
            n->miditime = wrapshift(n->miditime, o.loop, o.change);
            continue;
        }
        for (int s = 0; s < o.sections; ++s)
            if (swingpos(n->miditime, o, s))
                n->miditime = wrapshift(n->miditime, o.loop, o.change);
    }
}

// Only the sign of o.change counts here, not its size. With bylp the nodes move by one whole
// section; otherwise they pass their times around among themselves, so the set of times stays the
// same.
void rotatetimes(midifpointer head, int c, const ShiftOpts &o, const Pass &pass)
{
    rewrites();
    std::vector<midifpointer> nodes;
    for (midifpointer n = head; n && n->link; n = n->link)
        if (qualifies(*n, c, o.loop, pass) && (!o.swing || atswing(n->miditime, o)))
            nodes.push_back(n);
    if (nodes.empty() || o.change == 0)
        return;
    if (o.bylp) {
        for (midifpointer n : nodes)
            n->miditime = wrapshift(n->miditime, o.loop, o.change > 0 ? o.numinloop : -o.numinloop);
        return;
    }
    // All times are read before the first is written, since each node takes its neighbour's old
    // time.
    std::vector<int32_t> times;
    for (midifpointer n : nodes)
        times.push_back(n->miditime);
    const size_t m = times.size();
    // Times 10, 20, 30 become 20, 30, 10 forwards and 30, 10, 20 backwards. Adding m before
    // subtracting 1 keeps the unsigned index from wrapping below zero at k = 0.
    for (size_t k = 0; k < m; ++k)
        nodes[k]->miditime = o.change > 0 ? times[(k + 1) % m] : times[(k + m - 1) % m];
}

// The counterpart of rotatetimes: the times stay with their nodes while pitch, velocity and the
// on/off state move to the neighbour. The loop end is not tested, so parked nodes take part unless
// pass rejects them.
void rotatecontent(midifpointer head, int c, bool forward, const Pass &pass)
{
    rewrites();
    std::vector<midifpointer> nodes;
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midichan == c && (!pass || pass(*n)))
            nodes.push_back(n);
    struct content {
        uint8_t note, oct, chan, num, vol;
        bool on;
    };
    std::vector<content> v;
    for (midifpointer n : nodes)
        v.push_back({uint8_t(n->midinote), n->midioct, n->midichan, uint8_t(n->midinum), uint8_t(n->vol), n->midion});
    const size_t m = v.size();
    for (size_t k = 0; k < m; ++k) {
        const content &src = forward ? v[(k + 1) % m] : v[(k + m - 1) % m];
        midiftype &n = *nodes[k];
        n.midinote = src.note;
        n.midioct = src.oct;
        n.midichan = src.chan;
        n.midinum = src.num;
        n.vol = src.vol;
        n.midion = src.on;
    }
}

void parkbeyond(midifpointer head, int32_t loop, bool addstyle)
{
    rewrites();
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->miditime > loop) {
            // Adding the offset keeps the distances between the parked notes; the other way puts
            // them all at one time.
            n->miditime = addstyle ? n->miditime + parkoffset : loop + parkoffset;
            n->midinum = 0;
        }
}

// ---------------------------------------------------------------- stretch

int32_t stretchtime(int32_t t, int sections, bool compress)
{
    // Times are read as 16-bit values, as in stretch's result.
    t = static_cast<uint16_t>(t);
    if (compress)
        return sections == 1 ? t - t / 2 - t / 6 : t - t / std::max(sections, 1);
    // For t = 96, stretching gives 192 with up to 3 sections, 144 with 4 and 120 with 6. The max
    // keeps the divisor at 1 or more.
    return t + t / std::max(sections - 2, 1);
}

// Moves the chosen notes after o.from up to and including o.to, and returns the latest new time,
// or 0 when nothing moved. The pld mark is cleared on each node, moved or not.
int32_t stretch(midifpointer head, const StretchOpts &o)
{
    rewrites();
    std::vector<std::pair<midifpointer, int32_t>> moved;
    for (midifpointer n = head; n && n->link; n = n->link) {
        n->pld = false;
        if (chanHas(o.chans, n->midichan) && n->miditime > o.from && n->miditime <= o.to && (!o.selonly || n->proll))
            moved.push_back({n, stretchtime(n->miditime, o.sections, o.compress)});
    }
    int32_t m = 0;
    for (auto &[n, t] : moved) {
        n->miditime = t;
        n->midii = 0;
        m = std::max(m, int32_t(uint16_t(t)));
    }
    return m;
}

// ---------------------------------------------------------------- sort

void quicksort(std::vector<sortentry> &a, int start, int finish, bool bytime)
{
    // Sorts a[start..finish] in place, both ends included, so start must not exceed finish and
    // both must lie in the table. Equal keys may change their order.
    auto key = [&](int k) { return bytime ? a[k].miditime : int32_t(a[k].midinum); };
    const int32_t pivot = key((start + finish) / 2);
    int i = start, j = finish;
    do {
        while (key(i) < pivot)
            ++i;
        while (pivot < key(j))
            --j;
        if (i <= j) {
            std::swap(a[i].midinum, a[j].midinum);
            std::swap(a[i].midinote, a[j].midinote);
            std::swap(a[i].midichan, a[j].midichan);
            std::swap(a[i].miditime, a[j].miditime);
            ++i;
            --j;
        }
    } while (i < j);
    // When i and j meet on one element, it belongs to both parts, and the two calls carry it to
    // its proper side.
    if (start < j)
        quicksort(a, start, j, bytime);
    if (i < finish)
        quicksort(a, i, finish, bytime);
}

// Puts each chosen channel's notes in time order along the list by exchanging contents; no node is
// relinked. Channel 10 is left out. Returns the channels for which at least one note-on was found.
chanset32 sortchannels(midifpointer head, int32_t loop, chanset32 chans, std::vector<sortentry> &table)
{
    rewrites();
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->miditime > loop) {
            n->midinum = 0;
            n->midion = false;
        }
    chanset32 mset = 0;
    // The table counts from 1, so 501 entries hold the 500 nodes the search below takes at most.
    table.assign(501, sortentry{});
    std::vector<midifpointer> nodes;
    for (int c = 1; c <= 16; ++c) {
        if (c == 10 || !chanHas(chans, c))
            continue;
        // Note-ons and note-offs are sorted apart, so a node keeps its kind whatever contents it
        // receives.
        for (bool on : {true, false}) {
            nodes.clear();
            for (midifpointer n = head; n && n->link && nodes.size() < 500; n = n->link)
                if (n->midion == on && n->midichan == c && n->miditime <= loop && n->midinum > 20) {
                    nodes.push_back(n);
                    table[nodes.size()] = {n->midinum, n->vol, uint8_t(n->midinote), n->midichan, n->miditime, n->midion};
                    if (on)
                        mset |= chanset32{1} << c;
                }
            const int cnt = static_cast<int>(nodes.size());
            if (cnt > 1)
                quicksort(table, 1, cnt, true);
            for (int j = 1; j <= cnt; ++j) {
                midiftype &n = *nodes[j - 1];
                n.vol = table[j].vol;
                n.midinum = table[j].midinum;
                n.midinote = table[j].midinote;
                n.midichan = table[j].midichan;
                n.miditime = table[j].miditime;
            }
        }
    }
    return mset;
}

// ---------------------------------------------------------------- note-off followers

int relabelclass(int num, const VoiceTable &table)
{
    if (!table)
        return 0;
    int found = 0;
    // The outer loop goes on after a hit, so when several classes hold the pitch the highest one
    // wins. Once a class has matched, its remaining rows are skipped. 0 means no class holds it.
    for (int pc = 1; pc <= 12; ++pc)
        for (int row = 3; row <= 6 && found != pc; ++row) {
            const int v = table(pc, row);
            for (int d : {0, 12, -12, 24, -24, 48, -48})
                if (v + d == num) {
                    found = pc;
                    break;
                }
        }
    return found;
}

namespace {
// A playing list's index answers from the nodes of the old pitch; otherwise the list is walked.
void followpitchin(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const PitchFollow &f)
{
    if (StepIndex *x = StepIndex::holding(head); x && x->followpitch(head, oldnum, newnum, ch, tim, loop, f))
        return;
    // Reached only when no index took the change; otherwise the function has already returned.
    rewrites();
    followpitch(ListRange{head}, oldnum, newnum, ch, tim, loop, f);
}
}  // namespace

void findoff(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const NoteOff &off)
{
    PitchFollow f;
    f.off = off;
    followpitchin(head, oldnum, newnum, ch, tim, loop, f);
}

// Follows the pitch as findoff does, but has the note-off relabelled through classof and sends
// nothing.
void accfindoff(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const ClassOf &classof)
{
    PitchFollow f;
    f.relabel = true;
    f.classof = classof;
    followpitchin(head, oldnum, newnum, ch, tim, loop, f);
}

void findoffch(midifpointer head, int oldnum, int oldch, int newch, int32_t tim, int32_t loop, const NoteOff &off)
{
    rewrites();
    followchan(ListRange{head}, oldnum, oldch, newch, tim, loop, off);
}

void findoffti(midifpointer head, int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop)
{
    rewrites();
    followtime(ListRange{head}, oldnum, ch, oldtim, newtim, loop, false);
}

// Differs from findoffti only in the single flag handed to followtime.
void xfindoffti(midifpointer head, int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop)
{
    rewrites();
    followtime(ListRange{head}, oldnum, ch, oldtim, newtim, loop, true);
}

// Each bucket holds positions in nodes_ rather than pointers. They are added in list order and so
// ascend, which move() relies on for its binary searches.
PitchBuckets::PitchBuckets(midifpointer head)
{
    // Sized once: growing by doubling copies and touches fresh memory several times over.
    size_t count = 0;
    for (midifpointer n : ListRange{head}) {
        (void)n;
        ++count;
    }
    nodes_.reserve(count);
    std::vector<int> slotof;
    slotof.reserve(count);
    for (midifpointer n : ListRange{head}) {
        nodes_.push_back(n);
        slotof.push_back(slot(n->midinum, n->midichan));
    }
    std::vector<int> counts(buckets_.size(), 0);
    for (int s : slotof)
        ++counts[size_t(s)];
    for (size_t s = 0; s < buckets_.size(); ++s)
        buckets_[s].reserve(size_t(counts[s]));
    for (size_t i = 0; i < slotof.size(); ++i)
        buckets_[size_t(slotof[i])].push_back(int(i));
}

// Searches only the bucket of the given pitch and channel; -1 means the node is not in it.
int PitchBuckets::indexin(int num, int chan, midifpointer n)
{
    for (int i : bucket(num, chan))
        if (nodes_[size_t(i)] == n)
            return i;
    return -1;
}

// Called after the node has changed: the new bucket is read from the node, the old one comes from
// the arguments. Position 5 leaves {2, 5, 9} and enters {3, 8} as {3, 5, 8}, so both stay in list
// order.
void PitchBuckets::move(int i, int fromnum, int fromchan)
{
    if (i < 0)
        return;
    const midiftype &n = *nodes_[size_t(i)];
    if (key(fromnum, fromchan) == key(n.midinum, n.midichan))
        return;
    std::vector<int> &from = bucket(fromnum, fromchan);
    from.erase(std::lower_bound(from.begin(), from.end(), i));
    std::vector<int> &to = bucket(n.midinum, n.midichan);
    to.insert(std::lower_bound(to.begin(), to.end(), i), i);
}

void PitchBuckets::setpitch(int i, int num)
{
    // Kept before the write, because move() needs the old pitch to find the bucket the node still
    // sits in.
    const int old = nodes_[i]->midinum;
    nodes_[i]->midinum = static_cast<int16_t>(num);
    move(i, old, nodes_[i]->midichan);
}

void PitchBuckets::setchan(int i, int chan)
{
    const int old = nodes_[i]->midichan;
    nodes_[i]->midichan = static_cast<uint8_t>(chan);
    move(i, nodes_[i]->midinum, old);
}

void PitchBuckets::findoff(int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const PitchFollow &f)
{
    if (midifpointer n = followpitch(of(oldnum, ch), oldnum, newnum, ch, tim, loop, f))
        move(indexin(oldnum, ch, n), oldnum, ch);
}

void PitchBuckets::findoffch(int oldnum, int oldch, int newch, int32_t tim, int32_t loop, const NoteOff &off)
{
    if (midifpointer n = followchan(of(oldnum, oldch), oldnum, oldch, newch, tim, loop, off))
        move(indexin(oldnum, oldch, n), oldnum, oldch);
}

void PitchBuckets::findoffti(int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop, bool single)
{
    // Time is not part of the key, so no bucket needs updating.
    followtime(of(oldnum, ch), oldnum, ch, oldtim, newtim, loop, single);
}

OffIndex::OffIndex(midifpointer offlist)
{
    // The note-ons too: the follower's fallbacks pair note-offs with them.
    for (midifpointer n : ListRange{offlist})
        notes_[key(n->midinum, n->midichan)].push_back(n);
}

void OffIndex::follow(int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop, bool single)
{
    const auto it = notes_.find(key(oldnum, ch));
    // The followed note-off changes only its time, so the index stays right for the next call. A
    // pitch or channel that is not in it leaves the list untouched.
    if (it != notes_.end())
        followtime(it->second, oldnum, ch, oldtim, newtim, loop, single);
}

// ---------------------------------------------------------------- reversal

namespace {
std::vector<midifpointer> reversible(midifpointer head, const ReverseOpts &o, bool loopbound)
{
    std::vector<midifpointer> v;
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midion && chanHas(o.chans, n->midichan) && (!loopbound || n->miditime <= o.loop) &&
            (!o.selfilter || n->proll) && (!o.usewindow || (n->miditime >= o.from && n->miditime <= o.to)))
            v.push_back(n);
    return v;
}
}  // namespace

// Hands the chosen note-ons' pitches out in reverse list order while their times stay: 60, 64, 67
// become 67, 64, 60.
void reversepitches(midifpointer head, const ReverseOpts &o, const NoteOff &off)
{
    rewrites();
    std::vector<midifpointer> nodes;
    for (midifpointer n = head; n && n->link; n = n->link)
        nodes.push_back(n);
    // Positions are gathered instead of pointers, because setpitch addresses a node by its place
    // in the buckets.
    std::vector<int> v;
    for (int i = 0; i < int(nodes.size()); ++i) {
        const midiftype &n = *nodes[i];
        if (n.midion && chanHas(o.chans, n.midichan) && n.miditime <= o.loop && (!o.selfilter || n.proll) &&
            (!o.usewindow || (n.miditime >= o.from && n.miditime <= o.to)))
            v.push_back(i);
    }
    std::vector<std::pair<int16_t, int16_t>> pitches;
    for (int i : v)
        pitches.push_back({nodes[i]->midinote, nodes[i]->midinum});
    PitchBuckets buckets(head);
    PitchFollow f;
    f.off = off;
    const size_t m = v.size();
    for (size_t k = 0; k < m; ++k) {
        midiftype &n = *nodes[v[k]];
        const auto [disp, num] = pitches[m - 1 - k];
        // The note-off goes first, found by the pitch the note still has; after setpitch that
        // pitch would be lost.
        buckets.findoff(n.midinum, num, n.midichan, n.miditime, o.loop, f);
        n.midinote = disp;
        buckets.setpitch(v[k], num);
    }
}

// Hands the chosen note-ons' own times out in reverse list order while the pitches stay: 0, 24, 72
// become 72, 24, 0. The note-offs are sought in offlist.
void reversetimes(midifpointer head, midifpointer offlist, const ReverseOpts &o)
{
    rewrites();
    const auto v = reversible(head, o, false);
    std::vector<int32_t> times;
    for (midifpointer n : v)
        times.push_back(uint16_t(n->miditime));
    OffIndex offs(offlist);
    const size_t m = v.size();
    for (size_t k = 0; k < m; ++k) {
        midiftype &n = *v[k];
        const int32_t nt = times[m - 1 - k];
        // The note-off is matched by the note's old time, so it must follow before the new time is
        // written.
        offs.follow(n.midinum, n.midichan, n.miditime, nt, o.loop);
        n.miditime = nt;
    }
}

void mirrortimes(midifpointer head, midifpointer offlist, const ReverseOpts &o)
{
    rewrites();
    ReverseOpts w = o;
    w.usewindow = true;
    OffIndex offs(offlist);
    for (midifpointer n : reversible(head, w, false)) {
        // Mirrors each time about the middle of the loop: in a loop of 96, 24 becomes 72 and 0
        // becomes 96. The window applies here whatever o.usewindow says.
        const int32_t nt = o.loop - n->miditime;
        offs.follow(n->midinum, n->midichan, n->miditime, nt, o.loop);
        n->miditime = nt;
    }
}

// Appends the passing nodes to copy, so several calls can gather into one list. Times are stored
// relative to offset, and pasteat adds its start back: a note at 120 copied with offset 96 is kept
// as 24 and pasted at 192 as 216.
chanset32 copynodes(midifpointer head, midifpointer copy, const Pass &pass, int32_t offset, bool keepslots)
{
    chanset32 chans = 0;
    midifpointer w = lastnode(copy);
    if (!w)
        return 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (pass && !pass(*n))
            continue;
        *w = midiftype{};
        copyfields(*w, *n, Fields::Slot);
        if (keepslots) {
            w->but = n->but;
            w->but2 = n->but2;
        }
        w->miditime = n->miditime - offset;
        // Only note-ons count towards the returned set. The bound keeps the shift within the set's
        // bits.
        if (n->midion && n->midichan < 32)
            chans |= chanset32{1} << n->midichan;
        w->link = newnode();
        w = w->link;
    }
    return chans;
}

// Maps copied channels to chosen ones, both in rising order: copied 1 and 4 with 2 and 3 chosen
// gives 1 to 2 and 4 to 3. A chosen channel that was itself copied is not used as a target, and 0
// marks a copied channel without one.
std::array<int, 17> channelmap(chanset32 selected, chanset32 copied)
{
    std::array<int, 17> map{};
    std::array<bool, 17> used{};
    for (int i = 1; i <= 16; ++i) {
        if (!chanHas(selected, i) || chanHas(copied, i))
            continue;
        for (int c = 1; c <= 16; ++c)
            if (chanHas(copied, c) && !used[c]) {
                used[c] = true;
                map[c] = i;
                break;
            }
    }
    return map;
}

// Places the copied notes in target nodes that lie beyond the loop first and appends what is left,
// so that repeated blends need not lengthen the list each time. Returns the numbers reused and
// appended; copy is only read.
std::pair<int, int> blendin(midifpointer target, midifpointer copy, int32_t loop, const std::function<int(int)> &chan,
                            const NoteOff &off)
{
    rewrites();
    int reused = 0, appended = 0;
    if (!target || !copy)
        return {0, 0};
    midifpointer t = target, c = copy;
    auto fill = [&](midiftype &d, const midiftype &s) {
        d.vol = s.vol;
        d.midii = s.midii;
        d.midij = s.midij;
        d.midik = s.midik;
        d.midioct = s.midioct;
        d.midinote = s.midinote;
        d.midinum = s.midinum;
        d.miditime = s.miditime;
        d.midichan = static_cast<uint8_t>(chan(s.midichan));
        d.midion = s.midion;
    };
    // A copied node of pitch 20 or below ends the reuse. The append pass carries on from there,
    // skipping such nodes.
    while (t->link && c->link && c->midinum > 20) {
        if (t->miditime <= loop) {
            t = t->link;
            continue;
        }
        if (t->midion && off)
            off(t->midinum, t->midichan);
        fill(*t, *c);
        ++reused;
        t = t->link;
        c = c->link;
    }
    midifpointer end = lastnode(target);
    for (; c->link; c = c->link) {
        if (c->midinum <= 20)
            continue;
        *end = midiftype{};
        fill(*end, *c);
        end->link = newnode();
        end = end->link;
        ++appended;
    }
    return {reused, appended};
}

// Always appends, leaving parked nodes alone. copy must be a different list from target, or the
// walk would chase the nodes it adds and not end.
void pasteat(midifpointer target, midifpointer copy, int32_t start, const std::function<int(int)> &chan)
{
    rewrites();
    midifpointer end = lastnode(target);
    if (!end)
        return;
    for (midifpointer c = copy; c && c->link; c = c->link) {
        *end = midiftype{};
        copyfields(*end, *c, Fields::Slot);
        end->miditime = start + c->miditime;
        end->midichan = static_cast<uint8_t>(chan(c->midichan));
        end->link = newnode();
        end = end->link;
    }
}

// Unlike elsewhere, pass must be set, since it is called without a test; off may be empty. Returns
// the number of nodes parked, note-offs included.
int parkwhere(midifpointer head, int32_t loop, const Pass &pass, const NoteOff &off)
{
    rewrites();
    int k = 0;
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->miditime <= loop && pass(*n)) {
            if (n->midion && off)
                off(n->midinum, n->midichan);
            park(*n, loop);
            ++k;
        }
    return k;
}

int offclass(int p, const std::function<int(int pc, int col)> &table)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int col = 3; col <= 6; ++col)
            if (table(pc, col) == p)
                return pc;
    // When the table does not hold the pitch, the class comes from the pitch alone: 62 gives 1, 60
    // gives 11 and 61 gives 12.
    return ((p + 10) % 12) + 1;
}

}  // namespace edits
