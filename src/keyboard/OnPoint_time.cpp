// The time and channel edit of a pointer step: the marked keys' notes the pointers pass move
// to the next captured note time (or an Acc note's time), or to the next allowed channel.
#include "keyboard/OnPointTime.h"

#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace onpoint {

namespace {

bool validchan(int ch) { return ch >= 1 && ch <= 16; }
// A channel outside 1..16 belongs to no set, so callers may pass a node's channel unchecked.
bool inset(chanset32 s, int ch) { return validchan(ch) && chanHas(s, ch); }

// The captured times a node searches: 1..250 in tmonlyset, or 251..500 in tm5onlyset (held
// as time - 250). The merge mode wraps the second range onto 250 rather than 251.
struct TimeRange {
    const std::bitset<256> *set = nullptr;
    // A step above hi lands on upto, and a step below downbelow lands on downto. offset turns a
    // time into its bit: time 300 in the second range is bit 50.
    int offset = 0, hi = 250, upto = 1, downbelow = 1, downto = 250;
    int size() const { return hi - std::min(upto, downbelow) + 1; }
    bool target(int m) const
    {
        const int i = m - offset;
        return i >= 0 && i <= 255 && (*set)[static_cast<size_t>(i)];
    }
    int step(int m, bool up) const
    {
        if (up)
            return m + 1 > hi ? upto : m + 1;
        return m - 1 < downbelow ? downto : m - 1;
    }
    // Steps m once or more toward the next target; at most limit steps. Returns the steps
    // taken, or -1 when none was met (m then stands where the last step left it).
    int search(int &m, bool up, int limit) const
    {
        // The start is not tested before the first step. With a limit of one full turn the search
        // can come back to it, so a lone target at the note's own time is found last and leaves
        // the note in place.
        for (int n = 1; n <= limit; ++n) {
            m = step(m, up);
            if (target(m))
                return n;
        }
        return -1;
    }
};

// Holds what one call works with, so that the passes and the per-note edits share it. dup is more
// than an input: a note's search can turn it round, which then holds for the notes after it and
// goes back to the caller's state at the end.
struct Edit {
    OnPointState &s;
    TimeState &ts;
    const TimeIn &in;
    const TimeSets &sets;
    TimeSink &out;
    int k, lastn, gn;
    bool dup = true;
    std::optional<edits::OffIndex> offs;  // the list's note-offs by pitch and channel
    // The note-off of a note-on moving from oldt to newt follows it (indexed: only times
    // change in a time pass, unless "Oct" moves pitches in the same pass).
    void follow(const midiftype &m, int32_t oldt, int32_t newt)
    {
        if (in.b.oct) {
            edits::xfindoffti(in.head, m.midinum, m.midichan, oldt, newt, mainloop());
            return;
        }
        if (!offs)
            offs.emplace(in.head);
        offs->follow(m.midinum, m.midichan, oldt, newt, mainloop(), true);
    }
    int32_t mainloop() const { return in.range.mainloop; }
    bool sel(const midiftype &m) const { return !ts.selfilter || m.proll; }
    bool inrange(const midiftype &m) const { return s.fromvar <= m.miditime && m.miditime <= s.tovar; }
    // The saved pitch is tested because midinum is 0 while a note is muted.
    bool touched(const midiftype &m) const
    {
        return m.tmpnum >= 0 && m.tmpnum <= 127 && s.gnnumset.has(m.tmpnum);
    }
    // The bounds match the groups dset can hold; a note numbered higher belongs to no call.
    bool ingroup(const midiftype &m) const { return m.onptgroup >= 0 && m.onptgroup < 88 && ts.dset[static_cast<size_t>(m.onptgroup)]; }
    // The edits' note-off: a moved note that sounds ends through the sink (the loop's record).
    edits::NoteOff off()
    {
        return [this](int n, int c) { out.noteOff(n, c); };
    }

    // The node filter of the pitch edit: Melodic capture, or the Selective items while "All"
    // of the popup is unchecked (only for the groups of this call).
    bool filter(midiftype &m, bool goz, bool allgo, bool timepass)
    {
        // Only one of the two filters is asked, and only about notes that passed so far, because
        // both change marks and captures as they answer.
        const bool melodicwalk = in.b.followonpoint && (!in.playpause || in.repeatbool);
        if (melodicwalk && goz && allgo)
            return melodicfilter(s, m, k, lastn, gn, in.moct, in.mixbset, ts.selfilter);
        if (!in.all && goz && allgo && m.midimove && touched(m))
            return ingroup(m) ? selectivefilter(in.selective, in.sustar, in.sustaroff, m,
                                                ts.selfilter, timepass)
                              : false;
        return goz;
    }

    // ------------------------------------------------------------------ channel move
    void chanmove(midiftype &m, bool merge)
    {
        const int ch = m.midichan;
        // A note-off is not moved from here: its channel changes together with its note-on's,
        // through findoffch below. All it does is end the sounding note.
        if (!m.midion) {
            if (m.midimoveud) {
                if (in.recording && !inset(in.midiinchans, ch))
                    out.record(m.midinote, m.midinum, ch, false, m.vol);
                out.noteOff(m.midinum, ch);
            }
            return;
        }
        if (!m.midimoveud || !sel(m) || inset(in.mixbset, ch))
            return;
        const bool equal = in.playchanspin > 0 && in.playchanspin == in.chanspin2;
        // When the two spin values are equal, the chans test is dropped and the normal pass takes
        // only notes of pitch gn. Otherwise the channel must be in chans, and distrchans narrows
        // the normal pass to pitch gn as well.
        const bool moves = equal ? (merge || m.midinum == gn)
                                 : inset(in.chans, ch) &&
                                       (merge || !in.distrchans || m.midinum == gn);
        if (!moves)
            return;
        // One full turn of the channels at most: no allowed channel leaves the note where it is.
        int c = validchan(ch) ? ch : 1;
        // Example: going up from channel 15 with 2 and 15 allowed, the search passes 16 and 1 and
        // stops at 2. If only 15 is allowed, the sixteenth step returns to it.
        bool found = false;
        for (int n = 0; n < 16 && !found; ++n) {
            c = dup ? (c >= 16 ? 1 : c + 1) : (c <= 1 ? 16 : c - 1);
            found = chanHas(in.chns, c);
        }
        if (!found)
            return;
        m.chaned = true;
        if (in.contain) {
            // The copy on the new channel is added when the pass ends.
            m.midioct = static_cast<uint8_t>(c);
            return;
        }
        // The note-off is looked up by the old channel, so this must come before midichan is
        // overwritten.
        edits::findoffch(in.head, m.midinum, ch, c, m.miditime, mainloop(), off());
        m.midichan = static_cast<uint8_t>(c);
        if (in.b.mute)
            m.midinum = m.tmpnum;
        switch (in.source) {
        case Source::Main:
            if (merge || in.b.mute)
                out.mixmark(Source::Main, c, false);
            break;
        case Source::Acc:
            out.mixmark(Source::Acc, c, false);
            break;
        case Source::Acc2:
            out.mixmark(Source::Acc2, c, merge || equal);
            break;
        }
    }

    // ------------------------------------------------------------------ time move
    void timemove(midiftype &m, bool merge)
    {
        if (!sel(m) || (!in.b.mute && m.midinum <= 20) || m.miditime > mainloop())
            return;
        // The merge pass moves note-offs as nodes of their own. The normal pass takes note-ons
        // only and brings each note-off along through follow.
        if (merge ? inset(in.mixbset, m.midichan) : !m.midion)
            return;
        const int32_t t = m.miditime;
        TimeRange r;
        // The note's own time picks the range, so a note does not cross from one captured range
        // into the other, save for the merge wrap onto 250. If the set for its range is missing or
        // empty, r.set stays null.
        if (t <= 250 && sets.tmonlyset && sets.tmonlyset->any()) {
            r.set = sets.tmonlyset;
        } else if (t > 250 && t <= 500 && sets.tm5onlyset && sets.tm5onlyset->any()) {
            r.set = sets.tm5onlyset;
            r.offset = 250;
            r.hi = 500;
            r.upto = r.downbelow = merge ? 250 : 251;
            r.downto = 500;
        }
        if (!merge && in.bylp)
            return;  // "By Lp" moves whole sections elsewhere: no time is written here
        int mm = t;
        if (r.set) {
            // A normal search ends on a target; bounded to one turn, it leaves the note when the
            // set holds nothing inside its range. The merge search is bounded by the repeat count.
            const int limit = merge ? std::max(0, in.repeatv) : r.size();
            // Both directions are measured from t and the one with fewer steps wins; a tie goes
            // down. For a note at 100 with targets at 96 and 103, up takes 3 steps and down 4, so
            // it moves to 103.
            if (in.calcnearest) {
                int m2 = t, m3 = t;
                const int up = r.search(m2, true, limit), down = r.search(m3, false, limit);
                dup = up >= 0 && (down < 0 || up < down);
            }
            int found = r.search(mm, dup, limit);
            // A merge search that fails upward starts again from t downward, since mm was left
            // where the last step put it.
            if (merge && found < 0 && dup) {
                mm = t;
                dup = false;
                found = r.search(mm, false, limit);
            }
            if (found < 0)
                return;
        } else if (merge) {
            // Without captured times a merge has nothing to do, while a normal pass goes on with
            // mm equal to t, so that the Acc snap and Mute still take effect.
            return;
        }
        if (mm > mainloop())
            return;
        if (merge) {
            // The marks are kept by pitch for items 1 and 2 and by time for 3 and 4. The time mark
            // has to be cleared before miditime changes, or the old entry could no longer be
            // found.
            if ((in.selective == 1 || in.selective == 2) && m.midion && in.sustar && validchan(m.midichan) &&
                m.midinum >= 0 && m.midinum <= 255)
                (*in.sustar)[m.midichan][static_cast<size_t>(m.midinum)] = false;
            if ((in.selective == 3 || in.selective == 4) && !m.midion && in.sustaroff &&
                validchan(m.midichan) && m.miditime >= 0 && m.miditime <= 255)
                (*in.sustaroff)[m.midichan][static_cast<size_t>(m.miditime)] = false;
        }
        // The Acc snap replaces the plain move: mm is handed over as the time to match and is not
        // written to the note here.
        if (in.b.acctm && !in.midiinq) {
            if (merge || m.midimoveud)
                accsnap(m, mm, merge);
            return;
        }
        if (!m.midimoveud)
            return;
        // While recording, a note moves once; clearing the flag keeps later steps from moving it
        // again.
        if (in.b.rec)
            m.midimoveud = false;
        if (!merge)
            follow(m, t, mm);
        m.miditime = mm;
        if (in.b.mute) {
            m.midinum = m.tmpnum;
            out.mixmark(in.source, m.midichan, true);
        }
        m.chaned = true;
    }

    // ------------------------------------------------------------------ Acc snap
    void accsnap(midiftype &m, int mm, bool merge)
    {
        // A note that already has its Acc partner carries chaned and is left out, so repeated
        // steps do not snap it twice.
        if (m.miditime > 500 || m.chaned || m.miditime > in.accloop + 10)
            return;
        const bool useaccchans = in.chanset != ALLBUT10;
        bool taken = false;
        for (midifpointer a = in.acc; a && a->link && !taken; a = a->link) {
            // Acc candidates need a pitch from the keys passed so far, and a merge leaves out
            // channel 10.
            if (a->midinum <= 20 || a->midinum > 127 || !s.gnnumset.has(a->midinum) ||
                a->miditime > 500 || (merge && a->midichan == 10))
                continue;
            // Here nothing moves: the note and an Acc note at mm are marked as a pair, and the
            // pass later appends the marked Acc notes. Since the note's own mark is part of the
            // test, it pairs with one Acc note at most.
            if (in.contain) {
                if (a->miditime == mm && inset(in.chans2used, a->midichan) && !a->chaned &&
                    a->midion && m.midion && !m.chaned &&
                    !(mm >= 0 && mm <= 255 && ts.tmtemp[static_cast<size_t>(mm)] &&
                      inset(ts.tmtempchan, a->midichan))) {
                    a->chaned = m.chaned = true;
                    ts.kpadd = true;
                }
                continue;
            }
            if (a->chaned || !a->midion || !m.midion)
                continue;
            // With mutemain the normal pass looks for an Acc note at the note's present time, so
            // the note stays where it is or, with Mute on, falls silent.
            const int32_t at = (!merge && in.mutemain) ? m.miditime : mm;
            if (a->miditime != at)
                continue;
            if (merge && ((useaccchans && (a->midichan != m.midichan || !inset(in.chans, m.midichan))) ||
                          !inset(in.chans2used, a->midichan)))
                continue;
            if (in.tmneg) {
                if (m.midinum >= 0 && m.midinum <= 127) {
                    const auto i = static_cast<size_t>(m.midinum);
                    // The replaced note is remembered under its old pitch. A second one of the
                    // same pitch goes to oldn2, and further ones overwrite that entry.
                    OldNote &o = ts.oldn[i].taken ? ts.oldn2[i] : ts.oldn[i];
                    o = {true, m.midinum, m.midinote, m.midichan};
                }
                m.vol = a->vol;
                m.midinum = a->midinum;
                m.midinote = a->midinote;
            }
            m.miditime = a->miditime;
            if (in.b.mute)
                m.midinum = m.tmpnum;
            // Marking the Acc note too reserves it, so the next note must find another partner.
            m.chaned = a->chaned = true;
            taken = true;
        }
        if (!merge && in.b.mute && m.midion && !taken)
            m.midinum = 0;
    }

    // ------------------------------------------------------------------ octave, mute time
    void octave(midiftype &m)
    {
        if (!in.b.oct || !in.sustar)
            return;
        auto &sus = *in.sustar;
        // The pitch changes inside the loop, and later channels are tested with the new one. With
        // oc 12, pitch 60 marked on channel 2 and 72 on channel 5, the note goes to 72 and then to
        // 84.
        for (int i = 1; i <= 16; ++i) {
            if (!inset(in.chansused, i) || i == m.midichan || m.midinum < 0 || m.midinum > 255 ||
                !sus[i][static_cast<size_t>(m.midinum)])
                continue;
            int n = m.midinum + ts.oc;
            // Folding by two octaves keeps the pitch class within 29..100: 96 + 12 = 108 becomes
            // 84.
            if (n > 100)
                n -= 24;
            if (n < 29)
                n += 24;
            m.midinum = static_cast<int16_t>(n);
            if (m.midion) {
                sus[i][static_cast<size_t>(n)] = false;
                if (validchan(m.midichan))
                    sus[m.midichan][static_cast<size_t>(n)] = false;
            }
        }
    }

    void mutebytime(midiftype &m)
    {
        if (!in.sustar || m.midinum < 0 || m.midinum > 255)
            return;
        // One other channel in use with this pitch marked is enough. The search stops there, as
        // the pitch is gone once it is set to 0.
        for (int i = 1; i <= 16; ++i)
            if (inset(in.chansused, i) && i != m.midichan &&
                (*in.sustar)[i][static_cast<size_t>(m.midinum)]) {
                m.midinum = 0;
                return;
            }
    }

    // ------------------------------------------------------------------ passes
    bool editable(const midiftype &m) const { return m.midinum != 0 || in.b.mute; }

    void mergepass()
    {
        ts.kpadd = false;
        for (midifpointer p = in.head; p && p->link; p = p->link) {
            midiftype &m = *p;
            const bool allgo = sel(m) && inrange(m);
            // The snap with tmneg lets notes of all channels through here; accsnap does its own
            // channel tests.
            bool goz = (in.tmneg && in.b.acctm) || inset(in.chans, m.midichan);
            goz = filter(m, goz, allgo, false);
            if (goz && m.midimove && touched(m) && allgo && editable(m)) {
                if (in.b.mvchn)
                    chanmove(m, true);
                else
                    timemove(m, true);
            }
            // The octave step lies outside the group and range tests, so it also reaches notes the
            // edit above left alone.
            if (sel(m) && m.midinum != 0 && !inset(in.mixbset, m.midichan))
                octave(m);
        }
        // The Acc notes the snap marked are added, mapped into the loop.
        if (in.tmneg && in.b.acctm && in.contain && !in.midiinq && mainloop() > 0) {
            std::vector<midiftype> add;
            for (midifpointer a = in.acc; a && a->link; a = a->link)
                if (a->chaned)
                    add.push_back(*a);
            // The modulo wraps a late note to the loop's start: time 240 with offset 20 in a loop
            // of 250 lands at 10. The mainloop test above keeps it from dividing by zero.
            for (const midiftype &a : add)
                addacc(a, (a.miditime + in.tmoffset) % mainloop(), true);
        }
    }

    void normalpass()
    {
        ts.kpadd = false;
        ts.cint2 = -1;
        // The first time set opens the whole pass: when it is empty, channel moves, muting and the
        // octave step are skipped too.
        if (!sets.tmonlyset || sets.tmonlyset->none())
            return;
        for (midifpointer p = in.head; p && p->link; p = p->link) {
            midiftype &m = *p;
            // Starting from -1, cint2 ends as the index of the last node within the loop, channel
            // 10 left out. Note-offs are counted as well.
            if (m.miditime <= mainloop() && m.midichan != 10)
                ++ts.cint2;
            const bool allgo = inrange(m);
            bool goz;
            if (in.tmneg && in.b.acctm)
                goz = true;
            else if (!in.b.mvchn || in.vmute)
                goz = inset(in.chans, m.midichan);
            else
                goz = true;
            if (goz && allgo)
                goz = filter(m, goz, allgo, true);
            if (!(m.midimove && touched(m) && goz && allgo && editable(m)))
                continue;
            // One edit per note, in this order of precedence: muting, channel, time.
            if (in.mutetime)
                mutebytime(m);
            else if (in.b.mvchn)
                chanmove(m, false);
            else
                timemove(m, false);
            if (m.midinum != 0)
                octave(m);
        }
        if (ts.kpadd && in.tmneg && in.b.acctm && in.contain) {
            std::vector<midiftype> add;
            for (midifpointer a = in.acc; a && a->link; a = a->link) {
                if (a->miditime > mainloop() || a->miditime > 500 || !a->chaned)
                    continue;
                // A marked note is dropped when its time and its channel have both been taken.
                // Both records live in ts and outlast the call, so a later step does not append
                // the same note again. With time 100 and channel 2 taken, a note at 100 on channel
                // 3 still goes in if 3 is free.
                const bool timetaken = a->miditime >= 0 && a->miditime <= 255 &&
                                       ts.tmtemp[static_cast<size_t>(a->miditime)];
                if (timetaken && inset(ts.tmtempchan, a->midichan))
                    continue;
                if (a->miditime >= 0 && a->miditime <= 255)
                    ts.tmtemp[static_cast<size_t>(a->miditime)] = true;
                if (validchan(a->midichan))
                    ts.tmtempchan |= chanset32{1} << a->midichan;
                add.push_back(*a);
            }
            for (const midiftype &a : add)
                addacc(a, a.miditime + in.tmoffset, false);
        }
    }

    // An Acc note becomes two nodes at the list's end: the note (with its on/off flag) at
    // time and a note-off 8 ticks later; offfirst puts the note-off first.
    void addacc(const midiftype &a, int32_t time, bool offfirst)
    {
        midiftype note{};
        copynotefields(note, a);
        note.miditime = time;
        midiftype off = note;
        off.midion = false;
        off.miditime = time + 8;
        if (offfirst) {
            appendnode(in.head, off);
            appendnode(in.head, note);
        } else {
            appendnode(in.head, note);
            appendnode(in.head, off);
        }
    }

    // "Kp" with "Mv Chn": each moved note-on is copied onto its new channel, one per time.
    void addchannelcopies()
    {
        // The two time sets are emptied and reused to record which times already have a copy. The
        // captured times are therefore gone after this, and both pointers must be set, which the
        // caller checks.
        sets.tmonlyset->reset();
        sets.tm5onlyset->reset();
        std::vector<midiftype> copies;
        for (midifpointer p = in.head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (!(m.chaned && sel(m) && m.midion && m.miditime <= mainloop() &&
                  inset(in.chans, m.midioct)))
                continue;
            const int32_t t = m.miditime;
            std::bitset<256> *track = t >= 1 && t <= 250    ? sets.tmonlyset
                                      : t >= 251 && t <= 500 ? sets.tm5onlyset
                                                             : nullptr;
            if (track) {
                // The slot is the time within its own range: 100 is bit 100 of the first set and
                // 350 is bit 100 of the second. Times outside 1..500 have no such limit.
                const auto i = static_cast<size_t>(t <= 250 ? t : t - 250);
                if ((*track)[i])
                    continue;
                (*track)[i] = true;
            }
            copies.push_back(m);
        }
        // All marks are cleared once the copies are gathered; otherwise the next step would copy
        // the same notes again.
        for (midifpointer p = in.head; p && p->link; p = p->link)
            p->chaned = false;
        // The copies are appended after the walks, because new nodes go onto the very list being
        // walked.
        for (const midiftype &c : copies) {
            midiftype on{};
            copynotefields(on, c);
            on.midichan = c.midioct;
            on.midion = true;
            midiftype off = on;
            off.midion = false;
            off.miditime = on.miditime + 2;
            appendnode(in.head, on);
            appendnode(in.head, off);
        }
    }
};

}  // namespace

// Sets up groups, range and direction, then runs one pass over the list: merge or normal. Channel
// copies come after the pass, because they depend on the marks and target channels it left on the
// notes.
void timemove(OnPointState &s, TimeState &ts, const TimeIn &in, const TimeSets &sets,
              TimeSink &out, int k, int lastn, int Y, int gn)
{
    listedited();  // notes move between steps of the playing list
    Edit e{s, ts, in, sets, out, k, lastn, gn, true, std::nullopt};
    // The direction of the last call is the starting value, and it stands when p2active or midiinq
    // skips the step that sets it anew.
    e.dup = ts.dup;
    const bool plays = in.storeplay || in.playpause;
    if (!in.midiinq) {
        s.resetcnt = static_cast<uint16_t>(s.resetcnt + 1);
        if (s.resetcnt % 50 == 0)
            out.alloff();
        if (!in.p2active) {
            // Groups of this call.
            ts.dset.reset();
            if (in.b.rec)
                ts.recing = true;
            if (in.merge) {
                // Shares the groups out among the pointers, and the remainder widens each share.
                // For 7 groups and 3 pointers, divar is 2 and modvar 1, so the pointers get 1..3,
                // 3..5 and 5..7. With fewer groups than pointers, each gets them all.
                const int cnt = std::max<int>(in.withcnt, 1);
                const int divar = in.butmvcnt / cnt, modvar = in.butmvcnt % cnt;
                int lo = 1, hi = in.butmvcnt;
                if (in.butmvcnt >= cnt) {
                    lo = (k - 1) * divar + 1;
                    hi = k * divar + modvar;
                }
                for (int i = std::max(lo, 0); i <= std::min(hi, 87); ++i)
                    ts.dset[static_cast<size_t>(i)] = true;
            } else {
                // Y 110 takes group k itself; otherwise the group moves on by one, round
                // 1..butmvcnt, and oc gets the octave shift for that direction.
                if (Y == 110) {
                    ts.mvinc = static_cast<int16_t>(k);
                } else if (s.pchgreater) {
                    ts.mvinc = static_cast<int16_t>(ts.mvinc + 1 > in.butmvcnt ? 1 : ts.mvinc + 1);
                    ts.oc = -12;
                } else {
                    ts.mvinc = static_cast<int16_t>(ts.mvinc - 1 < 1 ? in.butmvcnt : ts.mvinc - 1);
                    ts.oc = 12;
                }
                if (ts.mvinc >= 0 && ts.mvinc <= 87)
                    ts.dset[static_cast<size_t>(ts.mvinc)] = true;
            }
            // Edit range and direction.
            if (in.stayslice) {
                s.fromvar = 0;
                s.tovar = static_cast<uint16_t>(std::clamp<int32_t>(in.range.mainloop, 0, 65535));
            } else {
                editrange(in.range, s.fromvar, s.tovar);
            }
            e.dup = !s.pchgreater;
            // Pointers from 4 up search the other way in time; a channel move goes the same way
            // for all pointers.
            if (!in.b.mvchn && k >= 4)
                e.dup = !e.dup;
            if (in.merge && plays)
                e.mergepass();
        }
        // This stands outside the p2active test, so the normal pass still runs then, with the
        // groups and range left by an earlier call.
        if (!in.merge && plays)
            e.normalpass();
    }
    if (in.b.mvchn && in.contain && !in.p2active && sets.tmonlyset && sets.tm5onlyset)
        e.addchannelcopies();
    // fm counts round 0..8, one step per call.
    if (in.b.mvchn && in.distrchans)
        ts.fm = static_cast<uint16_t>(ts.fm + 1 > 8 ? 0 : ts.fm + 1);
    // Keeps the direction as the notes left it, including a turn made by the nearest search or the
    // merge fallback.
    ts.dup = e.dup;
}

}  // namespace onpoint
