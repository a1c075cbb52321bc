#pragma once
// Pure list transforms behind Player 1's loop edits: copies and restores of the undo lists,
// note-off pairing, shifts, stretch, reversal, the per-channel time sort and the section
// copy/paste. No widgets here; the window handlers gather control state into the small
// structs below and call these.
#include "shared/NoteList.h"
#include "shared/Shared.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace edits {

// Removed nodes are parked this far beyond the loop end: never played, never unlinked.
constexpr int32_t parkoffset = 5000;
// Longest loop the 16-bit loop-length fields can hold.
constexpr int32_t maxloop = 65535;

// A loop or section length the player can run with: 1..65535.
inline bool lengthok(int64_t len) { return len >= 1 && len <= maxloop; }

inline void park(midiftype &n, int32_t loop) { n.miditime = loop + parkoffset; }

// A stretch may push notes as far as the parked ones. Such a note carries the time the stretch
// gave it in the node's scratch field, which no copy, song file or text file carries: a later
// edit of its time (a park) drops the mark, and an edit that tells parked notes by their time
// asks this first.
inline void markstretched(midiftype &n) { n.xxtmp = n.miditime; }
inline void unmarkstretched(midiftype &n) { n.xxtmp = 0; }
inline bool stretchedout(const midiftype &n) { return n.xxtmp != 0 && n.xxtmp == double(n.miditime); }

// Observer called each time an edit starts rewriting a list the clock tick may walk. The
// program leaves it empty; the tests set it to look at the clock at that very moment. Each
// such edit counts as a list edit.
inline std::function<void()> rewriting;
inline void rewrites()
{
    listedited();
    if (rewriting)
        rewriting();
}

using NoteOff = std::function<void(int note, int chan)>;
using Pass = std::function<bool(const midiftype &)>;

// The players sound notes from 11 up; a muted note-on holds 0 and sounds nothing.
constexpr int lowestsounding = 11;
inline bool cansound(int note) { return note >= lowestsounding; }
// off for each note-on that can sound from p to the end of its list: the nodes an edit cuts may
// sound, and the all-notes-off sweeps miss channel 10 and the lowest notes.
void silencefrom(midifpointer p, const NoteOff &off);

// Which fields a copy or restore carries.
enum class Fields {
    Full,  // undo snapshot and redo copy: with selection, slot numbers and off link
    Slot,  // slot copies: without proll, but, but2, mmf1coff
    Chan,  // the channel undo: Full without proll
    Note,  // the keyboard's snapshot and undo: Full with midimoveud
};
void copyfields(midiftype &dst, const midiftype &src, Fields f);

// A new list (terminal included) with the fields of every note node of src; null src gives
// an empty list.
midifpointer copyof(midifpointer src, Fields f);
// Replaces the list at copy by a fresh copy of src (src may be copy itself).
void retake(midifpointer &copy, midifpointer src, Fields f);

struct RestoreOpts {
    Fields fields = Fields::Full;
    bool setmove = true;  // overwritten nodes get midimoveud
    Pass pass;            // when set, only snapshot nodes that pass are written
    NoteOff off;          // silences a note-on that can sound before it is overwritten or cut
    // Target nodes behind the snapshot's length: cut (freed) or, for a filtered restore,
    // parked when they pass and kept otherwise.
    int32_t loop = 0;
};
struct RestoreResult {
    int written = 0, appended = 0, parked = 0;
    int cut = 0;  // notes the list lost
    std::vector<midifpointer> freed;  // addresses no longer valid (compare only)
};
// Writes snap back over target node by node, appends what snap has more, and ends target
// where snap ends. Off links left pointing at freed nodes are cleared.
RestoreResult restore(midifpointer target, midifpointer snap, const RestoreOpts &o);

// Clears every mmf1coff of list that does not point at a node of list.
void resolveofflinks(midifpointer list);

// ---------------------------------------------------------------- filters and windows

// What decides which nodes an edit touches.
struct Scope {
    int32_t loop = 1;            // mainloop
    int32_t from = 0, to = 0;    // section window, bounds included
    chanset32 chans = 0;         // target channel set
    bool selfilter = false;      // only nodes with proll
    bool vconly = false;         // only pitches 16..127 in vcset
    noteset vcset;
    chanset32 muted = 0;         // Mix mute
    bool inwindow(int32_t t) const { return t >= from && t <= to; }
    bool vcpass(int pitch) const { return !vconly || (pitch >= 16 && pitch <= 127 && vcset.has(pitch)); }
};

// ---------------------------------------------------------------- note-off pairing ("Apply")

struct ApplyOpts {
    Scope s;
    int dur = 3;              // DurSpin
    bool dovrlap = false, morethan = false, onlylessthan = false;
};
// A note-on "Apply" works on.
bool applyselected(const midiftype &n, const Scope &s);
// The off search of one note-on: parks stacked duplicates, moves the first unmatched later
// note-off of pitch p on channel c to t + length. True when one was found.
bool findofff(midifpointer head, int p, int32_t t, int c, const ApplyOpts &o);
// Fills the terminal as a matched note-off at t + dur (clipped to the loop) and links a new
// terminal; returns the new terminal.
midifpointer makeofff(midifpointer terminal, int p, int disp, int32_t t, int c, int dur, int32_t loop);
// Step 1: match cleared inside the loop and window, but := slot everywhere.
void applyprepare(midifpointer head, const Scope &s, int16_t slot);
void applyvelocity(midifpointer head, const ApplyOpts &o);
// Length mode with a length above 0: pairing, completion and orphan passes.
void applylength(midifpointer head, const ApplyOpts &o);
// The zero-length work list, built in its own storage.
midifpointer zerolist(midifpointer head, const ApplyOpts &o);
// Writes work over target position by position, appends the rest of work, parks the rest of
// target. Returns nothing; note-ons being overwritten are silenced through off.
void writeback(midifpointer target, midifpointer work, int32_t loop, const NoteOff &off);
// The zero-length note-off of a note-on (same pitch, channel and time) in Main: extend moves it
// 6 later, else parks it. Returns found; rmvtim as the window keeps it.
bool profindoffmt(midifpointer head, int p, int c, int32_t t, bool extend, bool &rmvtim, int32_t loop);
// Pairs a whole Acc or Acc2 list.
void pairacc(midifpointer head, int32_t loop, int dur);

// ---------------------------------------------------------------- shifts

// (t + loop + change) mod loop with 0 read as loop.
int32_t wrapshift(int32_t t, int32_t loop, int32_t change);
struct ShiftOpts {
    int32_t loop = 1;
    int32_t change = 0;
    bool swing = false;
    int swngmod = 3;
    int sections = 4;          // samSpin
    int32_t numinloop = 1;
    bool tmonly = false, bylp = false;
};
// Whether a swing shift moves a node at time t (tried section by section with its current time).
bool swingpos(int32_t t, const ShiftOpts &o, int section);
// Time shift of the qualifying nodes of channel c.
void timeshift(midifpointer head, int c, const ShiftOpts &o, const Pass &pass);
// "Tm only": rotates the times of the qualifying nodes of channel c.
void rotatetimes(midifpointer head, int c, const ShiftOpts &o, const Pass &pass);
// Note shift: each qualifying node of channel c takes its neighbour's content.
void rotatecontent(midifpointer head, int c, bool forward, const Pass &pass);
// Parks (pitch 0) every node beyond loop: Main style sets loop + 5000, add style adds 5000.
void parkbeyond(midifpointer head, int32_t loop, bool addstyle);

// ---------------------------------------------------------------- stretch, sort, reversal

int32_t stretchtime(int32_t t, int sections, bool compress);
struct StretchOpts {
    int32_t from = 0, to = 0;  // from excluded, to included
    chanset32 chans = 0;
    bool selonly = false;
    int sections = 4;
    bool compress = false;
};
// Returns the largest new time (16 bits), 0 when nothing moved.
int32_t stretch(midifpointer head, const StretchOpts &o);

struct sortentry {
    int16_t midinum = 0, vol = 0;
    uint8_t midinote = 0, midichan = 0;
    int32_t miditime = 0;
    bool midion = false;
};
// Partition-exchange sort of entries start..finish by time (bytime) or pitch; velocity and
// on flag stay in their slots.
void quicksort(std::vector<sortentry> &a, int start, int finish, bool bytime);
// Per-channel time sort of note-ons and of note-offs (at most 500 each per channel). Only
// nodes beyond loop are parked-as-off (a note at loop lives). Returns the channels sorted.
chanset32 sortchannels(midifpointer head, int32_t loop, chanset32 chans, std::vector<sortentry> &table);

// ---------------------------------------------------------------- note-off followers
// Nothing links a note-on to the note-off that ends it: an edit that changes a note-on's pitch,
// channel or time finds that note-off with one of these and changes it the same way. A
// candidate is a note-off of the old pitch and channel. Two passes: the first candidate in
// list order within tim < time <= tim + 20, and only when there is none, the first within
// tim + 20 < time <= loop; found by neither, the note-off that wraps the loop end, else the one
// at the note-on's own step (`follow`). At most one note-off changes per call. Every form that
// holds the nodes (the list, the buckets, the indexes) takes these same steps.

// Walks the note nodes of a list in list order (the end node excluded).
struct ListRange {
    midifpointer head;
    struct iterator {
        midifpointer p;
        midifpointer operator*() const { return p; }
        iterator &operator++()
        {
            p = p->link;
            return *this;
        }
        // Only ever compared with end(): going on while the node is not the end node.
        bool operator!=(const iterator &) const { return p && p->link; }
    };
    iterator begin() const { return {head}; }
    iterator end() const { return {nullptr}; }
};

struct Seek {
    bool twopass = true;      // false: one pass over tim < time <= loop (xfindoffti)
    bool skipbeyond = false;  // findoff: the first pass skips nodes beyond loop before any test
    const NoteOff *off = nullptr;  // sent for the note-ons of the old pitch met in the first pass
};
struct Sought {
    midifpointer off = nullptr;  // the note-off found
    bool firstpass = false;
    bool met = false;    // a note-on of the old pitch was met before it in the first pass
    bool proll = false;  // the mark of the last one met
    bool wrapped = false;  // it lies before its note-on: the note wraps the loop end
};
// A note-off that wraps the loop end lies before its note-on: the first note-off of the pitch in
// the loop that no earlier note-on of it owns, when it comes before `tim`.
template <class Range>
midifpointer wrappedoff(const Range &r, int oldnum, int ch, int32_t tim, int32_t loop)
{
    std::vector<midifpointer> v;
    for (midifpointer n : r)
        if (n->midichan == ch && n->midinum == oldnum && n->miditime >= 0 && n->miditime <= loop)
            v.push_back(n);
    // By time, a note-off before a note-on of the same step (it ends the earlier note).
    std::stable_sort(v.begin(), v.end(), [](midifpointer a, midifpointer b) {
        return a->miditime != b->miditime ? a->miditime < b->miditime : (!a->midion && b->midion);
    });
    int open = 0;
    for (midifpointer n : v) {
        if (n->midion)
            ++open;
        else if (open > 0)
            --open;
        else
            return n->miditime < tim ? n : nullptr;
    }
    return nullptr;
}
// A note-off at `tim` behind a note-on at `tim` in list order: the step plays the strike, then
// this release, so it ends the note even though it lies at no later time.
template <class Range>
midifpointer samestepoff(const Range &r, int oldnum, int ch, int32_t tim, int32_t loop, bool skipbeyond)
{
    bool onattim = false;
    for (midifpointer n : r) {
        if ((skipbeyond && n->miditime > loop) || n->midichan != ch || n->midinum != oldnum || n->miditime != tim)
            continue;
        if (n->midion)
            onattim = true;
        else if (onattim)
            return n;
    }
    return nullptr;
}
// The two passes over any range of nodes in list order; nodes of other pitches or channels
// play no part, so a range holding only those of (oldnum, ch) gives the same result.
template <class Range>
Sought seek(const Range &r, int oldnum, int ch, int32_t tim, int32_t loop, const Seek &o)
{
    Sought s;
    const int32_t hi = o.twopass ? tim + 20 : loop;
    for (midifpointer n : r) {
        if (o.skipbeyond && n->miditime > loop)
            continue;
        if (n->midichan != ch || n->midinum != oldnum)
            continue;
        if (n->midion) {
            if (o.off && *o.off)
                (*o.off)(n->midinum, n->midichan);
            s.met = true;
            s.proll = n->proll;
        } else if (n->miditime > tim && n->miditime <= hi) {
            s.off = n;
            s.firstpass = true;
            return s;
        }
    }
    if (!o.twopass)
        return s;
    for (midifpointer n : r)
        if (!n->midion && n->midichan == ch && n->midinum == oldnum && n->miditime > tim + 20 && n->miditime <= loop) {
            s.off = n;
            return s;
        }
    return s;
}
// Every follower's search: the passes (`seek` over the range, or an index's faster equal of it),
// then, found nowhere else, the note-off that wraps the loop end, and last the release at the
// note-on's own step, the note's only one: left as it is, the edited note would sound until
// something else ended it.
template <class Range, class Passes>
Sought follow(const Range &r, int oldnum, int ch, int32_t tim, int32_t loop, bool skipbeyond, Passes passes)
{
    Sought s = passes();
    if (s.off)
        return s;
    s.off = wrappedoff(r, oldnum, ch, tim, loop);
    s.wrapped = s.off != nullptr;
    if (!s.off)
        s.off = samestepoff(r, oldnum, ch, tim, loop, skipbeyond);
    return s;
}
template <class Range>
Sought follow(const Range &r, int oldnum, int ch, int32_t tim, int32_t loop, const Seek &o)
{
    return follow(r, oldnum, ch, tim, loop, o.skipbeyond, [&] { return seek(r, oldnum, ch, tim, loop, o); });
}

// Pitch class 1..12 of a note: the last class p with num = table(p, o) + d for a row o in
// 3..6 and d in 0, +-12, +-24, +-48 (table gives the voicing note of class p in row o);
// 0 when none fits.
using VoiceTable = std::function<int(int pc, int row)>;
int relabelclass(int num, const VoiceTable &table);
using ClassOf = std::function<int(int num)>;

// The pitch follower. Plain (findoff): the first pass skips nodes beyond loop, silences each
// note-on of the old pitch it meets, and the note-off it changes there takes the mark (proll)
// of the last one met (its own when none was met). Relabelled (accfindoff, ntrlfindoff): no
// skip, nothing sent, the note-off's midinote becomes classof(newnum) unless that is 0.
struct PitchFollow {
    bool relabel = false;
    ClassOf classof;
    NoteOff off;
};
// What the note-off a pitch follow found becomes; classof only when relabelled.
inline midifpointer repitched(const Sought &s, int newnum, bool relabel, const ClassOf *classof)
{
    if (!s.off)
        return nullptr;
    s.off->midinum = static_cast<int16_t>(newnum);
    if (relabel) {
        const int c = classof && *classof ? (*classof)(newnum) : 0;
        if (c > 0)
            s.off->midinote = static_cast<int16_t>(c);
    } else if (s.firstpass && s.met) {
        s.off->proll = s.proll;
    }
    return s.off;
}
inline Seek pitchseek(const PitchFollow &f)
{
    Seek k;
    k.skipbeyond = !f.relabel;
    if (!f.relabel)
        k.off = &f.off;
    return k;
}
template <class Range>
midifpointer followpitch(const Range &r, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const PitchFollow &f)
{
    return repitched(follow(r, oldnum, ch, tim, loop, pitchseek(f)), newnum, f.relabel, &f.classof);
}
// The channel follower: note-offs sent as by findoff, no skip beyond loop; midichan := newch.
template <class Range>
midifpointer followchan(const Range &r, int oldnum, int oldch, int newch, int32_t tim, int32_t loop, const NoteOff &off)
{
    Seek k;
    k.off = &off;
    const Sought s = follow(r, oldnum, oldch, tim, loop, k);
    if (s.off)
        s.off->midichan = static_cast<uint8_t>(newch);
    return s.off;
}
// The time followers: the note-off moves by newtim - oldtim, modulo loop (truncating); one that
// wraps the loop end counts from its place a loop later. Nothing moves while loop is below 1.
// single: one pass over oldtim < time <= loop (xfindoffti).
template <class Range>
midifpointer followtime(const Range &r, int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop, bool single)
{
    if (loop < 1)
        return nullptr;
    Seek k;
    k.twopass = !single;
    const Sought s = follow(r, oldnum, ch, oldtim, loop, k);
    if (s.off)
        s.off->miditime = (s.off->miditime + (s.wrapped ? loop : 0) + newtim - oldtim) % loop;
    return s.off;
}

// The followers over a whole list.
void findoff(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const NoteOff &off);
void accfindoff(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const ClassOf &classof);
void findoffch(midifpointer head, int oldnum, int oldch, int newch, int32_t tim, int32_t loop, const NoteOff &off);
void findoffti(midifpointer head, int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop);
void xfindoffti(midifpointer head, int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop);

// The nodes of a list bucketed by channel and pitch, each bucket in list order: an edit that
// rewrites the whole list follows each note through its own bucket instead of walking the
// list per note, with the results of one follower call per note. Pitches and channels may
// change during the rewrite through setpitch/setchan (the followers here keep the buckets
// right themselves).
class PitchBuckets {
public:
    explicit PitchBuckets(midifpointer head);
    const std::vector<midifpointer> &nodes() const { return nodes_; }
    // Changes the node's pitch or channel and moves it to its new bucket.
    void setpitch(int i, int num);
    void setchan(int i, int chan);

    struct Range {
        const std::vector<midifpointer> *nodes;
        const std::vector<int> *idx;
        struct iterator {
            const std::vector<midifpointer> *nodes;
            std::vector<int>::const_iterator it;
            midifpointer operator*() const { return (*nodes)[*it]; }
            iterator &operator++()
            {
                ++it;
                return *this;
            }
            bool operator!=(const iterator &o) const { return it != o.it; }
        };
        iterator begin() const { return {nodes, idx->begin()}; }
        iterator end() const { return {nodes, idx->end()}; }
    };
    Range of(int num, int chan) { return {&nodes_, &bucket(num, chan)}; }

    void findoff(int oldnum, int newnum, int ch, int32_t tim, int32_t loop, const PitchFollow &f);
    void findoffch(int oldnum, int oldch, int newch, int32_t tim, int32_t loop, const NoteOff &off);
    void findoffti(int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop, bool single);

private:
    static int64_t key(int num, int chan) { return int64_t(chan) * 65536 + (num & 0xFFFF); }
    // Channels 0..31 with notes 0..127 hold every node a loop normally has: a flat table of
    // bucket numbers; other values (a damaged file's) in a map. Only the pairs the list uses get
    // a bucket, so building costs what the list holds, not the table's size.
    static constexpr int FlatChans = 32, FlatNotes = 128;
    int slot(int num, int chan)
    {
        int *s = nullptr;
        if (num >= 0 && num < FlatNotes && chan >= 0 && chan < FlatChans)
            s = &flat_[size_t(chan * FlatNotes + num)];
        else
            s = &other_.try_emplace(key(num, chan), -1).first->second;
        if (*s < 0) {
            *s = int(buckets_.size());
            buckets_.emplace_back();
        }
        return *s;
    }
    std::vector<int> &bucket(int num, int chan) { return buckets_[size_t(slot(num, chan))]; }
    void move(int i, int fromnum, int fromchan);  // the node's fields already changed
    // The index of a node still filed under (num, chan): the follow walks just passed over that
    // bucket, so a scan of it costs no more than they did.
    int indexin(int num, int chan, midifpointer n);
    std::vector<midifpointer> nodes_;
    std::vector<int> flat_ = std::vector<int>(size_t(FlatChans * FlatNotes), -1);
    std::unordered_map<int64_t, int> other_;
    std::vector<std::vector<int>> buckets_;
};

// The notes of a list by pitch and channel, for rewrites that change times only.
class OffIndex {
public:
    explicit OffIndex(midifpointer offlist);
    // findoffti (or xfindoffti with single) over the nodes of (oldnum, ch).
    void follow(int oldnum, int ch, int32_t oldtim, int32_t newtim, int32_t loop, bool single = false);

private:
    static int64_t key(int num, int chan) { return int64_t(chan) * 65536 + (num & 0xFFFF); }
    std::unordered_map<int64_t, std::vector<midifpointer>> notes_;
};

struct ReverseOpts {
    int32_t loop = 1;
    chanset32 chans = 0;
    bool selfilter = false;
    bool usewindow = false;  // only while paused
    int32_t from = 0, to = 0;
};
// Hands the note-ons' pitches out in reverse order, their note-offs following.
void reversepitches(midifpointer head, const ReverseOpts &o, const NoteOff &off);
// Hands the note-ons' times out in reverse order; offs in offlist (Main) follow.
void reversetimes(midifpointer head, midifpointer offlist, const ReverseOpts &o);
// Mirrors the note-ons in the window at the loop end; offs in offlist follow.
void mirrortimes(midifpointer head, midifpointer offlist, const ReverseOpts &o);

// ---------------------------------------------------------------- channel copy and paste

// Appends to copy (at its terminal) the nodes of head that pass, with time - offset; returns
// the channels of the copied note-ons. Full copies keep the slot numbers, section copies not.
chanset32 copynodes(midifpointer head, midifpointer copy, const Pass &pass, int32_t offset, bool keepslots);
// For each selected channel without copied notes, ascending, the lowest copied channel not yet
// mapped: map[copied] = selected (0 = unmapped).
std::array<int, 17> channelmap(chanset32 selected, chanset32 copied);
// The blend phase (parked nodes beyond loop reused, up to the first copy node of pitch 20 or
// less) and the append phase (copy nodes above pitch 20). chan gives a pasted note's channel.
// Returns the number of nodes reused and appended.
std::pair<int, int> blendin(midifpointer target, midifpointer copy, int32_t loop, const std::function<int(int)> &chan,
                            const NoteOff &off);
// Appends every copy node at start + its time, on chan(copied channel).
void pasteat(midifpointer target, midifpointer copy, int32_t start, const std::function<int(int)> &chan);
// Parks the nodes that pass: a sounding note-on gets its note-off, time loop + 5000.
int parkwhere(midifpointer head, int32_t loop, const Pass &pass, const NoteOff &off);

// ---------------------------------------------------------------- paused position

// Pitch class of an inserted note-off: the voicing table's class of p in columns 3..6, else
// ((p + 10) mod 12) + 1.
int offclass(int p, const std::function<int(int pc, int col)> &table);

}  // namespace edits
