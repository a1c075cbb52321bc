// One wheel notch over the keyboard view: the edit the checked boxes choose, run against the
// wheel capture with the clock held.
#include "keyboard/OnPointWheel.h"

#include "player/ListEdits.h"

#include <algorithm>
#include <optional>

namespace onpoint {

namespace {

bool validchan(int ch) { return ch >= 1 && ch <= 16; }
// The range test comes first, so a channel of 0 or 17 is in no set and chanHas sees only 1 to 16.
bool inset(chanset32 s, int ch) { return validchan(ch) && chanHas(s, ch); }

// Working state of a single notch, built by wheel() as an aggregate: the four references must stay
// first and in this order, since the initializer names only them. uselist() has to run before a
// list walk, because head and ctmp are empty until then.
struct Notch {
    OnPointState &s;
    WheelVars &v;
    const WheelIn &in;
    WheelSink &out;
    uint16_t fromvar = 0, tovar = 0;
    noteset P{};
    midifpointer head = nullptr;
    chanset32 ctmp = 0;
    int i = 0;  // capture position of the walk
    int n = 0;  // passes of a search over the capture
    std::optional<edits::OffIndex> offs{};  // the list's note-offs, for the time edits

    // The note-off of a node moving from oldt to newt follows it; the time edits change no
    // pitch or channel, so the note-offs are indexed once per notch.
    void follow(const midiftype &m, int32_t newt)
    {
        // Built on first use from head, so the edit must have chosen its list by then. Callers
        // pass the new time before they write it to the node, because the old miditime is what the
        // lookup starts from.
        if (!offs)
            offs.emplace(head);
        offs->follow(m.midinum, m.midichan, m.miditime, newt, in.mainloop, true);
    }

    // The edits' note-off: a moved note that sounds ends through the sink (the loop's record).
    edits::NoteOff off()
    {
        // The returned callable holds this Notch by pointer and must not outlive it.
        return [this](int note, int c) { out.noteOff(note, c); };
    }
    void uselist(bool assembly)
    {
        head = assembly ? in.assembly : in.plain;
        ctmp = assembly ? in.assemblychans : in.plainchans;
    }
    bool counted(const midiftype &m) const
    {
        // Only note-ons up to mainloop take a capture position. With chanplay 10 just channel 10
        // counts, with another value every channel except 10.
        return m.midion && m.miditime <= in.mainloop &&
               (in.chanplay == 10 ? m.midichan == 10 : m.midichan != 10);
    }
    bool inthe(const midiftype &m) const { return inset(ctmp, m.midichan); }
    bool selected(const midiftype &m) const { return !v.selfilter || m.proll; }
    bool notmixed(const midiftype &m) const { return !inset(in.mixbset, m.midichan); }
    // Compares tmpnum and not midinum: pitch() parks the pitch of a note in tmpnum when it mutes
    // it to 0, so a muted note can still be found by the key it belongs to.
    bool pointed(const midiftype &m) const
    {
        return in.mbelow || (m.tmpnum >= 0 && m.tmpnum <= 127 && P.has(m.tmpnum));
    }
    // Both ends belong to the range, so a node exactly on tovar is edited too.
    bool inrange(const midiftype &m) const { return fromvar <= m.miditime && m.miditime <= tovar; }
    bool selective(const midiftype &m) const
    {
        // This test can write: in modes 3 and 4 an accepted note-on marks its time in sustaroff.
        // The edits therefore ask it after their other filters, so a note they would skip anyway
        // leaves no mark.
        return selectv(in, m.midion, m.midichan, static_cast<uint16_t>(m.miditime), m.midinum);
    }
    int maxcint() const { return s.maxcint; }

    // Steps through 0 to maxcint and wraps at both ends: with maxcint 3, up from 3 gives 0 and
    // down from 0 gives 3.
    void counterstep()
    {
        if (in.up)
            s.cint = static_cast<int16_t>(s.cint + 1 > maxcint() ? 0 : s.cint + 1);
        else
            s.cint = static_cast<int16_t>(s.cint - 1 < 0 ? maxcint() : s.cint - 1);
    }
    // The k-th walk node reads position (cint + k) mod (maxcint + 1).
    void walkstart() { i = s.cint - 1; }
    int next()
    {
        i = i + 1 > maxcint() ? 0 : i + 1;
        return i;
    }
    // A search starts at the position before cint and counts its passes from maxcint to 0.
    void searchstart()
    {
        i = s.cint == 0 ? maxcint() : s.cint - 1;
        n = 0;
    }
    void advance()
    {
        // A pass is counted only on the wrap from maxcint to 0, which lets a search that finds
        // nothing end by its limit on n.
        if (i + 1 > maxcint()) {
            i = 0;
            ++n;
        } else {
            ++i;
        }
    }
    // Every capture holds maxcint + 1 entries; an edit whose array another capture emptied
    // does nothing.
    template <class V>
    bool filled(const V &a) const
    {
        // The sign test must come first: a maxcint of -1 cast to size_t and increased by 1 gives
        // 0, which even an empty array would satisfy.
        return maxcint() >= 0 && a.size() >= static_cast<size_t>(maxcint()) + 1;
    }
    bool filledtime() const { return in.cintime && filled(*in.cintime); }

    // The capture walks start alike: every note off, nothing to do without a full capture, then the
    // counter pointer's step, the list to edit (with its time list or not) and the capture's start.
    bool capturewalk(bool captured, bool timelist)
    {
        out.alloff();
        if (!captured)
            return false;
        // The step precedes walkstart(), which reads cint. With maxcint 3 and cint going from 0 to
        // 1, the four notes read entries 1, 2, 3, 0, so the captured values move round by one
        // note.
        counterstep();
        uselist(timelist);
        walkstart();
        return true;
    }

    // ------------------------------------------------------------------ the edits
    void velocity()
    {
        // Held triggers take the notch for their own volume variables; the list is changed only
        // when none of the three applies. A variable already at its limit still counts as stepped,
        // so the notes stay untouched then as well.
        bool stepped = false;
        auto stepvol = [&](int16_t &vol) {
            // The limits are tested before the step of 5: 121 still rises to 126 while 122 stays,
            // and 10 still falls to 5 while 9 stays.
            if (in.up && vol < 122)
                vol = static_cast<int16_t>(vol + 5);
            else if (!in.up && vol > 9)
                vol = static_cast<int16_t>(vol - 5);
            stepped = true;
        };
        if (in.acctrig && !in.holdacc) {
            v.usevolacc = false;
            stepvol(v.volvar);
        }
        if (in.trig && !in.holdonptchan) {
            v.usevol = false;
            stepvol(v.volvartrig);
        }
        if (in.lp && !in.holdonptlp) {
            v.usevollp = false;
            stepvol(v.volvarlp);
        }
        if (stepped)
            return;
        uselist(false);
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            // A plain velocity change needs no capture position, so all filters can stand in one
            // condition, unlike in the rotating walks.
            if (!(m.midimoveud && inrange(m) && inthe(m) && selected(m) && notmixed(m) && m.midion &&
                  pointed(m)))
                continue;
            if (in.up && m.vol < 122)
                m.vol = static_cast<int16_t>(m.vol + 5);
            else if (!in.up && m.vol > 4)
                m.vol = static_cast<int16_t>(m.vol - 5);
        }
    }

    void selection()
    {
        out.alloff();
        if (!filled(s.cintsel))
            return;
        uselist(false);
        // The flags are all copied out before any is written back; a single pass would overwrite
        // flags that later notes still have to read.
        int k = 0;
        for (midifpointer p = head; p && p->link; p = p->link)
            if (counted(*p)) {
                // Notes added since the capture have no position of their own.
                if (k <= maxcint())
                    s.cintsel[static_cast<size_t>(k)] = p->proll;
                ++k;
            }
        counterstep();
        walkstart();
        for (midifpointer p = head; p && p->link; p = p->link)
            if (counted(*p))
                p->proll = s.cintsel[static_cast<size_t>(next())];
    }

    // With a trigger active the notch only switches on the length flags. Otherwise the note-offs
    // of the filtered notes move one tick later or earlier, while the note-ons stay, so the notes
    // grow or shrink.
    void noteoffshift()
    {
        bool used = false;
        if (in.acctrig && !in.holdacc) {
            v.uselengthacc = true;
            used = true;
        }
        if (in.trig && !in.holdonptchan) {
            v.uselength = true;
            used = true;
        }
        if (used)
            return;
        uselist(false);
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (m.midimoveud && inrange(m) && inthe(m) && selected(m) && notmixed(m) && !m.midion &&
                pointed(m))
                m.miditime += in.up ? 1 : -1;
        }
    }

    void snap()
    {
        if (!in.tmonlyset || in.tmonlyset->none())
            return;
        if (!capturewalk(filledtime(), true))
            return;
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (!(counted(m) && inthe(m) && selected(m)))
                continue;
            // next() must run for every node that passed the filter above, even if it is not moved
            // below. A condition shifted across this line would give all later notes a different
            // entry.
            const int tm = (*in.cintime)[static_cast<size_t>(next())].tm;
            int k = -1;
            // Looks forward from the captured time for the nearest position in tmonlyset. For tm
            // 260 the search starts at 260 % 251 = 9; if the set's next member is 12, k is 3 and
            // the note goes to 263. Without a hit k stays -1 and the note keeps its time.
            for (int c = 0; c <= maxcint() && k < 0; ++c) {
                const int t = tm % 251 + c;
                if (t >= 0 && t <= 255 && (*in.tmonlyset)[static_cast<size_t>(t)])
                    k = c;
            }
            if (k < 0 || !(notmixed(m) && pointed(m) && m.midimoveud && inrange(m) && selective(m)))
                continue;
            follow(m, tm + k);
            m.miditime = tm + k;
        }
    }

    void midiinreset()
    {
        s.mbelow = false;
        if (in.source == Source::Main)
            for (midifpointer p = in.main; p && p->link; p = p->link)
                p->match = false;
    }

    // Gives each note the captured time of another position: with times 0, 24, 48, 72 and cint
    // stepping from 0 to 1, the notes get 24, 48, 72, 0. The capture is not rewritten, so the next
    // notch again starts from the captured times and not from the moved ones.
    void timerotation()
    {
        if (!capturewalk(filledtime(), true))
            return;
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (!(counted(m) && selected(m)))
                continue;
            // The channel test comes after next() here, unlike in snap(): notes on channels
            // outside ctmp keep their time but still use up a capture position.
            const int tm = (*in.cintime)[static_cast<size_t>(next())].tm;
            if (!(inthe(m) && notmixed(m) && pointed(m) && m.midimoveud && inrange(m) && selective(m)))
                continue;
            follow(m, tm);
            m.miditime = tm;
        }
    }

    void mutebytime()
    {
        out.alloff();
        // Steps back whichever way the wheel turned, and does so before the check for a full
        // capture.
        s.cint = static_cast<int16_t>(s.cint - 1 < 0 ? maxcint() : s.cint - 1);
        if (!filledtime())
            return;
        searchstart();
        uselist(true);
        const auto &ct = *in.cintime;
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (!m.midion || m.miditime > in.mainloop || inthe(m))
                continue;
            // i and n carry over from node to node, so each search resumes where the last one
            // stopped and the pass limit is shared by the whole walk.
            while (ct[static_cast<size_t>(i)].tm != m.miditime && n < 6)
                advance();
            if (n < 5)
                m.midinum = 0;
        }
    }

    void merge()
    {
        out.alloff();
        if (!filledtime())
            return;
        counterstep();
        uselist(true);
        // Bit 10 leaves the working copy only; the channel sets in the input stay as they are.
        if (in.playchanspin != 10)
            ctmp &= ~(chanset32{1} << 10);
        searchstart();
        const auto &ct = *in.cintime;
        for (midifpointer p = head; p && p->link; p = p->link) {
            midiftype &m = *p;
            if (m.miditime > in.mainloop || !selected(m) || !inthe(m))
                continue;
            if (in.up && !(in.chanplay == 10 ? m.midichan == 10 : m.midichan != 10))
                continue;
            // The outer test looks at the time alone; once a search is needed, the entry has to
            // match in time and channel. The limit on n, which is not reset between notes, ends
            // the loop when no entry fits.
            if (m.midion && ct[static_cast<size_t>(i)].tm != m.miditime)
                while (!(ct[static_cast<size_t>(i)].tm == m.miditime &&
                         ct[static_cast<size_t>(i)].chn == m.midichan) &&
                       n <= 5)
                    advance();
            if (!(m.midimoveud && inrange(m) && selective(m)))
                continue;
            const int tm = ct[static_cast<size_t>(i)].tm;
            follow(m, tm);
            if (m.midion)
                m.miditime = tm;
        }
    }

    bool chordtone(int note) const
    {
        const noteset *set = in.contain ? in.origtmp : in.orig;
        // A missing set has no chord tones, and the range test keeps notes outside 0 to 127 away
        // from has().
        return set && note >= 0 && note <= 127 && set->has(note);
    }

    // The whole list's note-offs follow through pitch buckets: the same pairing as one follower
    // per note from the head, without walking the list for each note.
    void pitch()
    {
        if (!capturewalk(filled(s.cintar), true) || !head)
            return;
        edits::rewrites();
        edits::PitchBuckets b(head);
        const std::vector<midifpointer> &nodes = b.nodes();
        edits::PitchFollow f;
        f.off = off();
        // This i indexes the nodes and hides the member i, which next() goes on moving through the
        // capture.
        for (int i = 0; i < int(nodes.size()); ++i) {
            midiftype &m = *nodes[static_cast<size_t>(i)];
            if (!(counted(m) && inthe(m) && selected(m)))
                continue;
            // A reference, because the chord tone search below writes its result back into the
            // capture.
            uint8_t &cap = s.cintar[static_cast<size_t>(next())];
            if (!(notmixed(m) && pointed(m) && inrange(m)))
                continue;
            // Moves the mutes along with the pitches, 0 meaning muted. A sounding note over a
            // sounding entry is left alone, a sounding note over a 0 saves its pitch in tmpnum and
            // goes silent, and a muted note over entry 64 sounds as 64.
            if (in.mvvc && in.mute) {
                if (!m.midimoveud)
                    continue;
                if (cap != 0 && m.midinum != 0)
                    continue;
                if (cap == 0 && m.midinum != 0)
                    m.tmpnum = m.midinum;
                if (selective(m)) {
                    b.findoff(m.midinum, cap, m.midichan, m.miditime, in.mainloop, f);
                    b.setpitch(i, cap);
                }
            } else if (in.mute) {
                // Here the entry only says whether the note sounds: an unmuted note gets its own
                // pitch back from tmpnum, not the captured one. The buckets are bypassed, which
                // works because the mode is fixed for the notch and this branch never looks up a
                // note-off.
                if (cap != 0) {
                    if (m.midinum == 0 && selective(m))
                        m.midinum = m.tmpnum;
                } else if (m.midinum != 0) {
                    m.tmpnum = m.midinum;
                    if (selective(m))
                        m.midinum = 0;
                }
            } else {
                if (!m.midimoveud || !selective(m))
                    continue;
                if (!chordtone(cap)) {
                    // The captured pitch itself moves to the next chord tone, and stays moved.
                    const uint8_t kept = cap;
                    // With chord tones 60 and 64, an entry of 61 becomes 60 when in.up is set and
                    // 64 otherwise. A search that runs below 30 or above 97 keeps the old entry.
                    int c = cap;
                    if (in.up) {
                        while (!chordtone(c) && c >= 30)
                            --c;
                        cap = static_cast<uint8_t>(c < 30 ? kept : c);
                    } else {
                        while (!chordtone(c) && c <= 97)
                            ++c;
                        cap = static_cast<uint8_t>(c > 97 ? kept : c);
                    }
                }
                // The note-off has to be found under the old pitch, so this precedes setpitch(),
                // which changes it. channel() keeps the same order with findoffch() and setchan().
                b.findoff(m.midinum, cap, m.midichan, m.miditime, in.mainloop, f);
                b.setpitch(i, cap);
            }
        }
    }

    void channel()
    {
        if (!capturewalk(filled(s.cintar), false) || !head)
            return;
        edits::rewrites();
        edits::PitchBuckets b(head);
        const std::vector<midifpointer> &nodes = b.nodes();
        for (int i = 0; i < int(nodes.size()); ++i) {
            midiftype &m = *nodes[static_cast<size_t>(i)];
            if (!(m.midimoveud && counted(m) && selected(m)))
                continue;
            // The same array that holds pitches for pitch() is read as channel numbers here.
            const int cap = s.cintar[static_cast<size_t>(next())];
            if (!(notmixed(m) && pointed(m) && inrange(m) && selective(m)))
                continue;
            int to = cap;
            // A note that would land on its own channel goes to the keyboard's instead: entry 3 on
            // a channel 3 note with kbchan 5 gives 5, while on a channel 4 note it gives 3.
            if (in.distrchans && cap == m.midichan && in.kbchan != m.midichan)
                to = in.kbchan;
            // Entries are plain bytes and kbchan comes from outside, so the target is checked
            // before the note is rewritten.
            if (!validchan(to))
                continue;
            b.findoffch(m.midinum, m.midichan, to, m.miditime, in.mainloop, off());
            b.setchan(i, to);
        }
    }

    void pattern()
    {
        out.alloff();
        // Moves an entry at least one semitone, then on to the next note in orig: from 60 with 64
        // as the next member, up gives 64. Entries outside 31 to 119 are left alone. orig is used
        // unchecked because wheel() has already turned away a null or empty set.
        auto stepentry = [&](uint8_t &e) {
            int val = e;
            if (!(val > 30 && val < 120))
                return;
            if (in.up) {
                do
                    ++val;
                while (!in.orig->has(val) && val < 120);
            } else {
                do
                    --val;
                while (!in.orig->has(val) && val > 30);
            }
            e = static_cast<uint8_t>(val);
        };
        if (in.lp && !in.holdonptlp && v.onptloop)
            for (int k = 1; k <= 12; ++k)
                stepentry((*v.onptloop)[k]);
        if (in.trig && !in.holdonptchan && v.onpt)
            for (int k = 1; k <= 12; ++k)
                stepentry((*v.onpt)[k]);
        if (in.acctrig && !in.holdacc) {
            if (in.accpulse && v.onptacc)
                for (int k = 1; k <= 12; ++k)
                    stepentry((*v.onptacc)[k]);
            else if (!in.accpulse && v.chnopt)
                for (int k = 1; k <= 12; ++k)
                    stepentry((*v.chnopt)[k]);
        }
    }

    // Returns false without side effects when no repeat applies, so wheel() can go on to the other
    // edits. The source and rcnumb must agree: 1 for Main, 2 for Acc, 3 for Acc2.
    bool repeat()
    {
        if (!(in.mvtm && (in.merge || in.tmneg)))
            return false;
        int which = 0;
        switch (in.source) {
        case Source::Main:
            if (in.repeatbool && in.rcnumb == 1)
                which = 1;
            break;
        case Source::Acc:
            if (in.repeatbooldub && in.rcnumb == 2)
                which = 2;
            else if (in.repeatboolacc2 && in.rcnumb == 2)
                which = 3;
            break;
        case Source::Acc2:
            if (in.repeatbooldub2 && in.rcnumb == 3)
                which = in.kpandacc2 ? 2 : 4;
            break;
        }
        if (!which)
            return false;
        // The flag is up only while the sink runs the command, so code called from there can tell
        // a wheel repeat from another one.
        v.shiftrepeat = true;
        out.repeatcommand(which);
        if (which == 1 && !in.up)
            out.repdo();
        v.shiftrepeat = false;
        return true;
    }
};

}  // namespace

// Decides whether a node takes part in a selective edit. Modes 1 and 2 ask whether its pitch is
// marked in the set of some other channel, or in none; modes 3 and 4 ask the same of its time.
// Muting and mode 0 let every node through.
bool selectv(const WheelIn &in, bool on, int chan, uint16_t time, int pitch)
{
    if (in.mute || in.selective == 0)
        return true;
    // The channel is used as an index below, so an invalid one is refused here, as is a missing
    // table.
    if (!in.sustar || !in.sustaroff || !validchan(chan))
        return false;
    const auto &sus = *in.sustar;
    auto other = [&](int value) {
        if (value < 0 || value > 255)
            return false;
        for (int i = 1; i <= 16; ++i)
            if (i != chan && sus[i].any() && sus[i][static_cast<size_t>(value)])
                return true;
        return false;
    };
    auto &off = (*in.sustaroff)[chan];
    const bool tok = time <= 255;
    switch (in.selective) {
    case 1: return other(pitch);
    case 2: return !other(pitch);
    case 3:
    case 4:
        // A note-off passes only if an accepted note-on has marked its time on that channel, so
        // the result depends on the order of the calls. Times above 255 have no slot: they are
        // never marked, and a note-off there is refused.
        if (!on)
            return tok && off[time];
        if (other(time) == (in.selective == 3)) {
            if (tok)
                off[time] = true;
            return true;
        }
        return false;
    }
    return true;
}

WheelEdit wheel(OnPointState &s, WheelVars &v, const WheelIn &in, WheelSink &out)
{
    if (in.spinused)
        return WheelEdit::none;
    Notch e{s, v, in, out};
    // The edit range (16-bit products).
    if (in.atloop <= 0 || in.stayslice || (!in.up && in.accsel)) {
        if (in.patloop) {
            e.fromvar = static_cast<uint16_t>(in.numinloop * (in.lastl - 1));
            e.tovar = static_cast<uint16_t>(in.lastl * in.numinloop);
        } else {
            e.fromvar = 0;
            e.tovar = static_cast<uint16_t>(in.mainloop);
        }
    } else {
        // With numinloop 96 and atloop 3 the range is 192 to 288.
        e.fromvar = static_cast<uint16_t>(in.numinloop * (in.atloop - 1));
        e.tovar = static_cast<uint16_t>(in.numinloop * in.atloop);
    }
    // Comes before the shift and tick checks, so these notches count even when no edit follows.
    if ((in.srpt2 && in.holdonptchan) || (in.srpt3 && in.holdacc))
        v.trg = static_cast<int16_t>(v.trg + (in.up ? -1 : 1));
    if (in.shift) {
        if (v.lastarpseqtim != in.arpseqtim)
            out.zoom(in.up ? 105 : 95);
        // A shift notch uses up the tick too: an edit at the same arpseqtim is then refused below.
        v.lastarpseqtim = in.arpseqtim;
        return WheelEdit::none;
    }
    // At most one edit per clock tick, and only over a capture of two notes or more.
    if (v.lastarpseqtim == in.arpseqtim || s.maxcint <= 0 || !in.orig || in.orig->empty())
        return WheelEdit::none;
    v.lastarpseqtim = in.arpseqtim;
    // Pairs with resumeclock() at the end. A branch added between them must not return early, or
    // the clock would stay held.
    out.holdclock();
    // Collects the keys pointed() accepts: a last note of 60 with moct 12 adds 72, and sums
    // outside 0 to 127 are dropped. With mbelow set every note is accepted, so the set can stay
    // empty.
    if (!in.mbelow)
        for (int note : {s.lastnnum, s.lastnnum2, s.lastnnum3, s.lastnnum4, s.last2nnum3})
            if (note + in.moct >= 0 && note + in.moct <= 127)
                e.P.add(note + in.moct);
    // Names the branch taken, not a change made: an edit that finds no full capture still reports
    // its kind.
    WheelEdit ran;
    const bool T = in.mvtm;
    // The first match wins, so the order sets the priority: with mvtm and tmneg but no merge,
    // snap() runs before the midiinq and rotation branches are looked at. repeat() is both test
    // and action, and must stay first to take precedence.
    if (e.repeat()) {
        ran = WheelEdit::repeat;
    } else if (in.velo) {
        e.velocity();
        ran = WheelEdit::velocity;
    } else if (in.select && in.solosel) {
        e.selection();
        ran = WheelEdit::selection;
    } else if (in.notelen) {
        e.noteoffshift();
        ran = WheelEdit::noteoff;
    } else if (T && !in.merge && (in.tmneg || in.snapto)) {
        e.snap();
        ran = WheelEdit::snap;
    } else if (T && in.acctm && !in.merge && in.midiinq) {
        e.midiinreset();
        ran = WheelEdit::midiin;
    } else if (T && !in.merge && !in.midiinq) {
        e.timerotation();
        ran = WheelEdit::time;
    } else if (T && in.merge && in.tmneg) {
        e.mutebytime();
        ran = WheelEdit::mutetime;
    } else if (T && in.merge) {
        e.merge();
        ran = WheelEdit::merge;
    } else if (in.mvvc || in.mute) {
        e.pitch();
        ran = WheelEdit::pitch;
    } else if (in.mvchn) {
        e.channel();
        ran = WheelEdit::channel;
    } else {
        e.pattern();
        ran = WheelEdit::pattern;
    }
    // The clock runs again, also when it was stopped before the notch.
    out.resumeclock();
    return ran;
}

}  // namespace onpoint
