// Arming a list for pitch moves and the "KP" merge of a snapshot into the Main list.
#include "keyboard/OnPointCmds.h"

#include "shared/NoteList.h"

namespace onpoint {

namespace {

// Prepares a note list for pointer edits by recording its counted notes and numbering the notes of
// the marked keys into groups. The captures store one entry per counted note in list order, in
// cintar (pitches or channels) or cintime, with maxcint as the highest index and cint set back to
// 0. Groups are assigned after the old ones are cleared: mvvcarm and mvchncapture do both, while
// mvtmgroup relies on mvtmcapture having run. The Acc captures take their length from the maxcint
// already set. kpmerge works apart from these and appends a snapshot to the Main list.
bool counted(const midiftype &m, const ArmIn &in)
{
    // A muted note-on (pitch 0) still counts, so it keeps its place in the capture.
    return m.midion && m.miditime <= in.mainloop &&
           (in.chanplay == 10 ? m.midichan == 10 : m.midichan != 10);
}

// The first walk: arms every node, takes the sounding counted notes' pitches into tmpnum and sets
// maxcint. Returns the count when a new capture is to be written, else 0.
int countnotes(OnPointState &s, const ArmIn &in)
{
    int count = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        p->pld = false;
        if (counted(*p, in)) {
            // A muted note keeps its pitch in tmpnum: overwriting it with 0 would lose it.
            if (p->midinum != 0)
                p->tmpnum = p->midinum;
            ++count;
        }
    }
    // Five counted notes give maxcint 4. One note gives 0 and none gives -1; both return 0, which
    // tells the caller to keep its old capture arrays.
    s.maxcint = static_cast<int16_t>(count - 1);
    s.cint = 0;
    return s.maxcint > 0 ? count : 0;
}

void addtime(int32_t t, std::bitset<256> &tmonly, std::bitset<256> &tm5only)
{
    // Time 250 goes into tmonly as 250 and time 300 into tm5only as 50; negative times and times
    // above 500 are dropped.
    if (t >= 0 && t <= 250)
        tmonly.set(static_cast<size_t>(t));
    else if (t >= 251 && t <= 500)
        tm5only.set(static_cast<size_t>(t - 250));
}

// Each marked key, pitch class 1..12 then row 3..6, numbers its nodes (note = table note + moct,
// kept to a byte) as the next group; accept picks the nodes, hit sees each grouped node, key each
// marked key (pitch class, note).
template <class Accept, class Hit, class Key>
void groupkeys(OnPointState &s, const ArmIn &in, Accept accept, Hit hit, Key key)
{
    // Only the counter is reset here. Old midimove and onptgroup values on the nodes stay unless
    // the caller cleared them first.
    s.butmvcnt = 0;
    if (!in.keys || !in.plonums)
        return;
    for (int pc = 1; pc <= 12; ++pc)
        for (int col = 3; col <= 6; ++col) {
            const keyposrec *r = (*in.keys)[pc];
            if (!r || !r->marked[col])
                continue;
            // Table note 60 with moct 12 looks for pitch 72; a sum of -1 would become 255.
            const int note = static_cast<uint8_t>((*in.plonums)[pc][col].note + in.moct);
            key(pc, note);
            // The number goes up for each marked key even when no node sounds it, so group numbers
            // follow the keys and may have gaps among the nodes.
            ++s.butmvcnt;
            for (midifpointer p = in.head; p && p->link; p = p->link)
                if (p->midinum == note && accept(*p)) {
                    p->midimove = true;
                    p->onptgroup = s.butmvcnt;
                    hit(*p);
                }
        }
}

}  // namespace

void mvvcarm(OnPointState &s, std::vector<midicint> &cintime, pcset &fallset1, const ArmIn &in)
{
    // Unlike counted, this accepts note-offs too, so their pitches are also saved in tmpnum; only
    // the note-ons among them add to the count.
    auto rule = [&](const midiftype &m) {
        return m.miditime <= in.mainloop && (in.chanplay == 10 ? m.midichan == 10 : m.midichan != 10);
    };
    int count = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        p->midimoveud = true;
        p->pld = false;
        if (rule(*p)) {
            p->tmpnum = p->midinum;
            if (p->midion)
                ++count;
        }
    }
    s.maxcint = static_cast<int16_t>(count - 1);
    // Fewer than two counted notes leave the previous capture as it was.
    const bool rebuild = s.maxcint > 0;
    if (rebuild) {
        cintime.clear();
        s.cintsel.clear();
        // The array has exactly one place per counted note-on. The fill below must use the same
        // test as the count, or k would run past the end.
        s.cintar.assign(static_cast<size_t>(count), 0);
    }
    int k = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        // These flags are cleared even when the old capture stays, and before groupkeys, which
        // would otherwise lose the groups it sets.
        p->midimove = p->match = p->chaned = false;
        p->onptgroup = 0;
        if (rebuild && p->midion && rule(*p))
            s.cintar[static_cast<size_t>(k++)] = static_cast<uint8_t>(p->midinum & 0xFF);
    }
    s.cint = 0;
    groupkeys(
        s, in,
        [&](const midiftype &m) { return chanHas(in.chansetglob, m.midichan) && (!in.selfilter || m.proll); },
        [](midiftype &) {},
        [&](int pc, int note) {
            // This runs once per marked key, whether or not a note matches it. fallset1 and mvset
            // are added to, not emptied here.
            pcAdd(fallset1, pc);
            if (note >= 16 && note <= 127)
                s.mvset.add(note);
        });
}

void mvtmcapture(OnPointState &s, std::vector<midicint> &cintime, const ArmIn &in)
{
    for (midifpointer p = in.head; p && p->link; p = p->link)
        p->midimoveud = true;
    const int count = countnotes(s, in);
    if (count) {
        s.cintar.clear();
        s.cintsel.clear();
        cintime.assign(static_cast<size_t>(count), midicint{});
    }
    int k = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        // This also wipes the groups, so mvtmgroup has to come after this function.
        p->match = p->chaned = p->midimove = false;
        p->onptgroup = 0;
        if (count && counted(*p, in))
            cintime[static_cast<size_t>(k++)] = midicint{p->midichan, static_cast<int16_t>(p->miditime)};
    }
}

void mvtmgroup(OnPointState &s, const ArmIn &in, bool keeptimes, std::bitset<256> &tmonly,
               std::bitset<256> &tm5only)
{
    for (midifpointer p = in.head; p && p->link; p = p->link)
        p->midimoveud = true;
    groupkeys(
        s, in, [](const midiftype &) { return true; },
        [&](const midiftype &m) {
            // Note-offs and unmarked notes still join the group; they only give no target time.
            // With keeptimes both time sets stay as they were.
            if (!keeptimes && m.midion && (!in.selfilter || m.proll))
                addtime(m.miditime, tmonly, tm5only);
        },
        [](int, int) {});
}

void mvchncapture(OnPointState &s, std::vector<midicint> &cintime, const ArmIn &in, chanset32 ctmp)
{
    // Each node's channel is kept in midioct, so it can still be read after midichan changes.
    for (midifpointer p = in.head; p && p->link; p = p->link)
        p->midioct = p->midichan;
    const int count = countnotes(s, in);
    if (count) {
        cintime.clear();
        s.cintsel.clear();
        s.cintar.assign(static_cast<size_t>(count), 0);
    }
    int k = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        p->midimoveud = true;
        p->midimove = p->chaned = false;
        p->onptgroup = 0;
        // Here cintar holds channels, not pitches, so its meaning depends on which capture ran
        // last.
        if (count && counted(*p, in))
            s.cintar[static_cast<size_t>(k++)] = p->midichan;
    }
    groupkeys(
        s, in,
        [&](const midiftype &m) { return chanHas(ctmp, m.midichan) && (!in.selfilter || m.proll); },
        [](const midiftype &) {}, [](int, int) {});
}

void mutecapture(OnPointState &s, const ArmIn &in)
{
    const int count = countnotes(s, in);
    if (count)
        s.cintar.assign(static_cast<size_t>(count), 0);
    int k = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        if (!counted(*p, in))
            continue;
        // The pitch must be read before the mute below sets it to 0. A note that was already muted
        // is captured as 0.
        if (count)
            s.cintar[static_cast<size_t>(k++)] = static_cast<uint8_t>(p->midinum & 0xFF);
        // Only marked notes are muted. The test for 0 keeps an already muted note from overwriting
        // its saved pitch in tmpnum.
        if (in.selfilter && p->proll && p->midinum != 0) {
            p->tmpnum = p->midinum;
            p->midinum = 0;
        }
    }
}

void acctimecapture(OnPointState &s, std::vector<midicint> &cintime, midifpointer acc,
                    int32_t mainloop, std::bitset<256> &tmonly, std::bitset<256> &tm5only)
{
    // maxcint 7 gives 8 places and -1 gives none; the array is only ever made longer.
    const size_t size = s.maxcint >= 0 ? static_cast<size_t>(s.maxcint) + 1 : 0;
    if (cintime.size() < size)
        cintime.resize(size);
    size_t k = 0;
    for (midifpointer p = acc; p && p->link; p = p->link) {
        p->chaned = false;
        if (!p->midion || p->midinum == 0 || p->miditime > mainloop)
            continue;
        addtime(p->miditime, tmonly, tm5only);
        // Channel 10 gives its time to the target sets above but takes no place in cintime.
        if (p->midichan != 10 && k < size)
            cintime[k++] = midicint{p->midichan, static_cast<int16_t>(p->miditime)};
    }
    // The captured entries repeat until the places are full: three entries a, b, c in 8 places
    // become a b c a b c a b. With no entry the old contents stay.
    for (size_t i = 0; k > 0 && k + i < size; ++i)
        cintime[k + i] = cintime[i];
    s.cint = 0;
}

void accpitchcapture(OnPointState &s, midifpointer acc, int32_t mainloop, chanset32 chans, bool fill)
{
    // Without fill the size is 0, so cintar is left alone and only mvset gains notes.
    const size_t size = fill && s.maxcint >= 0 ? static_cast<size_t>(s.maxcint) + 1 : 0;
    if (s.cintar.size() < size)
        s.cintar.resize(size);
    size_t k = 0;
    for (midifpointer p = acc; p && p->link; p = p->link) {
        if (!p->midion || p->midinum == 0 || p->miditime > mainloop || p->midichan == 10)
            continue;
        if (k < size)
            s.cintar[k++] = static_cast<uint8_t>(p->midinum & 0xFF);
        // chans limits only mvset; cintar takes pitches from every channel but 10.
        if (chanHas(chans, p->midichan) && p->midinum >= 16 && p->midinum <= 127)
            s.mvset.add(p->midinum);
    }
    for (size_t i = 0; k > 0 && k + i < size; ++i)
        s.cintar[k + i] = s.cintar[i];
    s.cint = 0;
}

bool kpmerge(midifpointer main, midifpointer snapshot, int32_t mainloop, chanset32 &mixchns)
{
    listedited();
    bool selected = false;
    for (midifpointer p = main; p && p->link; p = p->link) {
        // The limit of 31 keeps the channel within the bits of chanset32. The test uses mixchns as
        // passed in, before the snapshot's channels are added below.
        if (p->midichan <= 31 && chanHas(mixchns, p->midichan)) {
            p->proll = true;
            selected = true;
        } else {
            // Notes on other channels stay in the list but move past the loop's end: with mainloop
            // 384, time 10 becomes 894.
            p->miditime += mainloop + 500;
            p->proll = false;
        }
    }
    // The snapshot is copied in full before any node is appended, so its walk cannot meet the new
    // nodes.
    std::vector<midiftype> copies;
    for (midifpointer p = snapshot; p && p->link; p = p->link)
        copies.push_back(*p);
    // The first copy takes the end node's place; each is followed by a new end node.
    midifpointer end = lastnode(main);
    for (const midiftype &c : copies) {
        if (!end)
            break;
        midiftype &n = *end;
        // Clearing the node also clears its link, so the new end node has to be attached
        // afterwards.
        n = midiftype{};
        copynotefields(n, c);
        n.but = c.but;
        n.but2 = c.but2;
        n.onptgroup = c.onptgroup;
        n.link = newnode();
        end = n.link;
        if (c.midichan <= 31)
            mixchns |= chanset32{1} << c.midichan;
    }
    // True when at least one Main note was on a channel of the incoming mixchns; the appended
    // copies do not affect it.
    return selected;
}

}  // namespace onpoint
