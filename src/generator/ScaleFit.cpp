/*
 * Moves notes of a linked list, either into a target set of pitch classes numbered 1 to 12 or by
 * amounts that depend on their section. For the first, walkTable visits a PassTable once per
 * selected channel, search picks an offset, and each class taken leaves the free set so that later
 * notes spread over the target. WalkState carries the free set, the sign and the last result from
 * channel to channel. sectionShift works on the list directly and does not look at the target.
 * Both leave the actual move to the caller's callback, which may refuse it.
 */
#include "generator/ScaleFit.h"

#include <algorithm>

namespace scalefit {

// The flags are not independent: both set means no arrow, and neither set means Down.
Arrow arrowOf(bool mcrepup, bool mcrepupdn)
{
    if (mcrepup && mcrepupdn)
        return Arrow::None;
    if (mcrepup)
        return Arrow::Up;
    return mcrepupdn ? Arrow::Both : Arrow::Down;
}

// Corrects by one octave only, so the input must lie between -11 and 24; 15 becomes 3.
int wrap(int pc)
{
    if (pc > 12)
        return pc - 12;
    if (pc < 1)
        return pc + 12;
    return pc;
}

// For target {1,5,8}, used {1,5} leaves {8}. Used {1,5,8,10} leaves nothing and gives the whole
// target back, but used equal to the target stays empty.
pcset refill(pcset target, pcset used)
{
    pcset a = pcset(target & ~used & ALLCLASSES);
    if (a == 0 && used != target)
        a = target;
    return a;
}

// Returns a signed distance, or 0 when nothing is free. From 4 with {3,5} free, Both gives 1 for m
// = 1 and -1 for m = -1.
int search(int pc, pcset free, Arrow a, int m)
{
    if (a == Arrow::Both || a == Arrow::None) {
        for (int k = 1; k <= 6; ++k)
            for (int d : {k * m, -k * m})
                if (pcHas(free, wrap(pc + d)))
                    return d;
        return 0;
    }
    // m also reverses the one-way arrows: Up with m = -1 searches downward.
    const int sign = a == Arrow::Up ? m : -m;
    for (int k = 1; k <= 12; ++k)
        if (pcHas(free, wrap(pc + k * sign)))
            return k * sign;
    return 0;
}

bool shiftNode(midiftype &n, int d)
{
    const int to = n.midinum + d;
    if (to < 1 || to > 127)
        return false;
    n.midinum = int16_t(to);
    if (n.midinote >= 1 && n.midinote <= 12) {
        // The remainder keeps the sum within wrap's range: class 3 moved by -17 gives 3 - 5 = -2,
        // then 10.
        int pc = n.midinote + d % 12;
        n.midinote = int16_t(wrap(pc));
    }
    return true;
}

void PassTable::group()
{
    std::array<uint32_t, 17> count{};
    std::array<int64_t, 17> last;
    last.fill(-1);
    for (size_t i = 0; i < all_.size(); ++i) {
        Entry &e = all_[i];
        if (e.chan < 1 || e.chan > 16)
            continue;
        // Marks that entries of other channels lie between. For channels 2, 1, 2 the second entry
        // of channel 2 has a gap before it, since 2 > 0 + 1.
        e.gapBefore = int64_t(i) > last[e.chan] + 1;
        last[e.chan] = int64_t(i);
        ++count[e.chan];
    }
    start_[1] = 0;
    for (int c = 1; c <= 16; ++c) {
        start_[size_t(c) + 1] = start_[size_t(c)] + count[size_t(c)];
        gapAfter_[size_t(c)] = int64_t(all_.size()) > last[size_t(c)] + 1;
    }
    grouped_.resize(start_[17]);
    // A copy serves as write positions, so start_ keeps the channel bounds and entries stay in
    // list order.
    std::array<uint32_t, 18> at = start_;
    for (const Entry &e : all_)
        if (e.chan >= 1 && e.chan <= 16)
            grouped_[at[e.chan]++] = e;
}

namespace {

thread_local PassTable sharedTable;
thread_local bool sharedTableBusy = false;

// What one walk does at a node, the channel's own or another's.
struct Fitter {
    WalkState &st;
    const Arrow a;
    const PassRules &r;
    const pcset refilled;  // the candidates refilled: target and used stay put during a walk

    // A node of another channel: a search that found nothing gets its candidates back.
    void other()
    {
        if (st.add == 0)
            st.free = refilled;
        st.add = 1;
    }
    void own(const PassTable::Entry &e)
    {
        midiftype &n = *e.node;
        if (!e.inWindow || pcHas(st.target, n.midinote))
            return;
        if (r.oneWayNeedsFree && a != Arrow::Both && st.free == 0)
            return;
        if (r.before)
            r.before(n);
        // One retry with the candidates refilled; a second failure leaves the note.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (st.add == 0)
                st.free = refilled;
            st.add = int16_t(search(n.midinote, st.free, a, st.m));
            if (st.add == 0)
                continue;
            // Worked out before the move, which may change midinote.
            const int to = wrap(n.midinote + st.add);
            if (r.move(n, st.add)) {
                st.free = pcset(st.free & ~(1u << to));
                if (st.free == 0)
                    st.free = refilled;
            }
            break;
        }
    }
};

}  // namespace

TableLease::TableLease()
{
    // A lease taken while the thread's shared table is in use gets its own table, so the outer
    // walk's entries survive.
    if (sharedTableBusy) {
        own_ = std::make_unique<PassTable>();
        t_ = own_.get();
    } else {
        sharedTableBusy = true;
        t_ = &sharedTable;
    }
}

TableLease::~TableLease()
{
    if (!own_)
        sharedTableBusy = false;
}

void walkTable(PassTable &t, WalkState &st, Arrow a, const PassRules &r)
{
    if (st.target == 0)
        return;
    Fitter f{st, a, r, refill(st.target, st.used)};
    const bool gated = r.pitches.set != nullptr;
    if (!gated)
        t.group();
    for (int c = 1; c <= 16; ++c) {
        if (!(r.chans & (chanset32{1} << c)))
            continue;
        // Flips for each selected channel, so consecutive ones search from opposite sides.
        st.m = int16_t(-st.m);
        if (gated) {
            // Which nodes are looked at changes as notes move: each visit asks the gate.
            for (const PassTable::Entry &e : t.all()) {
                if (!r.pitches.passes(e.node->midinum))
                    continue;
                if (e.chan != c)
                    f.other();
                else
                    f.own(e);
            }
            continue;
        }
        for (const PassTable::Entry &e : t.channel(c)) {
            // One call stands for the whole run of foreign nodes, because repeating it would
            // change nothing.
            if (e.gapBefore)
                f.other();
            f.own(e);
        }
        if (t.gapAfter(c))
            f.other();
    }
}

void sectionShift(midifpointer head, Arrow a, const SectionRules &r, bool &forsam1)
{
    const int32_t sec = std::max<int32_t>(r.numinloop, 1);
    const int32_t half = r.mainloop / 2;
    const bool single = r.sectionChosen || r.samSpin == 1;
    if (a == Arrow::Up || a == Arrow::Down) {
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!r.takesPart(*n))
                continue;
            if (n->miditime < sec && !single)
                continue;
            // With sections of 480 and modeSpin 0, a note at 1000 moves by 1000 / 480 = 2
            // semitones.
            int d = (single ? 1 : n->miditime / sec) + r.modeSpin;
            r.move(*n, a == Arrow::Up ? d : -d);
        }
        return;
    }
    if (a != Arrow::Both)
        return;
    int32_t mx = 0;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!r.takesPart(*n))
            continue;
        if (n->miditime < sec && !r.sectionChosen)
            continue;
        int32_t d;
        if (n->miditime < half) {
            const int32_t k = n->miditime / sec;
            mx = std::max(mx, k);
            d = k;
        } else {
            // The second half takes the highest section number met so far, so this relies on
            // earlier notes coming first in the list.
            d = mx;
        }
        r.move(*n, int(d + r.modeSpin));
    }
    forsam1 = !forsam1;
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!r.takesPart(*n))
            continue;
        if (n->miditime < half && r.samSpin != 1)
            continue;
        // Lowers the second half step by step. With sections of 480, a loop of 3840 and mx 3, a
        // note at 2000 rose by 3 and now falls by 4 - 3 = 1; modeSpin cancels out.
        int32_t d = n->miditime / sec - mx + r.modeSpin;
        if (r.samSpin == 1) {
            const bool flip = forsam1 ? (n->midichan == 2 || n->midichan == 3) : n->midichan < 2;
            if (flip)
                d = -d;
        }
        r.move(*n, int(-d));
    }
}

}  // namespace scalefit
