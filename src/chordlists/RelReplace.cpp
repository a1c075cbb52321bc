/*
 * Fits the stored notes of a loop to a target chord. Both entry points, n13cl and allChanns, go
 * through dispatch, which either shifts the notes by sections, hands over to arange, or lets
 * replacement map them onto the chord. allChanns collects the pitch classes present before the
 * dispatch, n13cl after it. ReplaceIn holds the caller's settings and callbacks, while
 * ReplaceState carries the chord, the classes and the alternating sign m from run to run.
 */
#include "chordlists/RelReplace.h"

#include <algorithm>

using scalefit::Arrow;

namespace relreplace {

namespace {

// The range test comes before the shift, so channel 0 or 17 is simply not in the set.
bool inS(chanset32 S, int c) { return c >= 1 && c <= 16 && ((S >> c) & 1u); }

struct Node {
    const ReplaceIn &in;
    bool vc(const midiftype &n) const
    {
        // Without vconly every note passes; with vconly but no set, none does.
        return !in.vconly || (in.vcset && n.midinum >= 16 && n.midinum <= 127 && in.vcset->has(n.midinum));
    }
    // vc as the mapping walk asks it; "Vc Only" without a set leaves every node out before.
    scalefit::PitchGate gate() const
    {
        return in.vconly && in.vcset ? scalefit::PitchGate{in.vcset, 16} : scalefit::PitchGate{};
    }
    bool unmuted(const midiftype &n) const { return !inS(in.mixb, n.midichan); }
    bool selected(const midiftype &n) const { return in.selectAll || !in.selfilter || n.proll; }
    bool window(const midiftype &n) const { return in.selectAll || (n.miditime >= in.from && n.miditime <= in.to); }
    void mark(const midiftype &n) const
    {
        // Called after a move, so the new pitch joins the set: 60 moved to 61 adds 61, and the
        // note still passes vc next time.
        if (in.vconly && in.vcset && n.midinum >= 16 && n.midinum <= 127)
            in.vcset->add(n.midinum);
    }
};

// A note-on moves by d; its note-off follows and the sounding note ends. A move leaving 1..127
// is not made.
bool moveOn(const ReplaceIn &in, midiftype &n, int d)
{
    const int to = n.midinum + d;
    if (to < 1 || to > 127)
        return false;
    // findoff needs the old pitch, so it must run before shiftNode changes it. A note at 126 moved
    // by 2 never gets here.
    if (in.findoff)
        in.findoff(n.midinum, int16_t(to), n.midichan, n.miditime);
    return scalefit::shiftNode(n, d);
}

// Section walks; `onsOnly`: note-ons only, moved with their note-offs (N13Cl), else every node
// moves by itself (AllChanns). `mixTest(a)`: the walk of arrow a tests the Mix and selection.
void sections(ReplaceState &s, const ReplaceIn &in, bool onsOnly, const std::function<bool(Arrow)> &mixTest,
              const std::function<bool(Arrow)> &marks)
{
    if (in.mainloop < 1)
        return;  // no loop, no sections: nothing to number or to halve
    const Node t{in};
    const bool mix = mixTest(in.arrow), mk = marks(in.arrow);
    scalefit::SectionRules r;
    r.takesPart = [&](const midiftype &n) {
        if (!t.vc(n) || (onsOnly && !n.midion) || !inS(in.chans, n.midichan) || !t.window(n))
            return false;
        return !mix || (t.unmuted(n) && t.selected(n));
    };
    r.move = [&](midiftype &n, int d) {
        const bool ok = onsOnly ? moveOn(in, n, d) : scalefit::shiftNode(n, d);
        if (ok && mk)
            t.mark(n);
        return ok;
    };
    // Keeps the section length from being 0.
    r.numinloop = std::max<int32_t>(in.numinloop, 1);
    r.mainloop = in.mainloop;
    r.modeSpin = in.modeSpin;
    r.samSpin = in.samSpin;
    r.sectionChosen = in.atloopSpin > 0;
    scalefit::sectionShift(in.head, in.arrow, r, s.forsam1);
}

// Step 5 from its point 2: the search and the mapping walk. Returns false when it stopped.
void replacement(ReplaceState &s, const ReplaceIn &in, int16_t m0, bool finishWhenLit)
{
    // True when a class is present that the chord lacks: B, for C E G B against C E G. With no
    // arrow, AllChannel then takes over; with nothing outside, the search goes both ways.
    const bool outside = (s.rep & ~s.mmmset & ALLCLASSES) != 0;
    if (in.arrow == Arrow::None && outside) {
        if (in.allChannel)
            in.allChannel(s.mmmset);
        return;
    }
    if (finishWhenLit && in.arrow != Arrow::None && in.finishoffs)
        in.finishoffs();
    const Arrow search = (in.arrow == Arrow::Both || !outside) ? Arrow::Both : in.arrow;
    s.m = m0;
    s.aset = scalefit::refill(s.mmmset, s.rep);
    if (s.mmmset == 0)
        return;
    const Node t{in};
    // The walk works on copies of m and the free classes, so both are written back after it.
    scalefit::WalkState st{s.mmmset, s.rep, s.aset, s.m, 1};
    scalefit::PassRules r;
    r.chans = in.chans;
    r.pitches = t.gate();
    r.oneWayNeedsFree = true;
    r.move = [&](midiftype &n, int d) { return moveOn(in, n, d); };
    scalefit::mappingPass(
        in.head, st, search, r,
        [&](const midiftype &n) {
            return (!in.vconly || in.vcset) && n.midion && t.unmuted(n) && t.selected(n) &&
                   n.miditime <= in.mainloop;
        },
        [&](const midiftype &n) { return t.window(n); });
    s.m = st.m;
    s.aset = st.free;
}

// The dispatch of N13Cl and AllChanns; false when it handed over or stopped before the search.
bool dispatch(ReplaceState &s, const ReplaceIn &in, bool onsOnly, const std::function<bool(Arrow)> &mixTest,
              const std::function<bool(Arrow)> &marks, int indx)
{
    if (in.downrepl && in.arrow != Arrow::None) {
        sections(s, in, onsOnly, mixTest, marks);
        if (in.allChannel)
            in.allChannel(s.mmmset);
        return false;
    }
    if (in.arrange) {
        if (in.arange)
            in.arange(s.mmmset);
        return false;
    }
    return indx != 0 && s.mmmset != 0;
}

}  // namespace

// Returns 0 for a row outside the tables, which the callers turn into index 0. nhRow above 0 takes
// precedence over indx.
pcset targetChord(const RelList &w, int indx, int nhRow)
{
    if (nhRow > 0) {
        if (nhRow > 200)
            return 0;
        return pcset(nhlistOf(w.kind)[nhRow].rowset & ALLCLASSES);
    }
    if (indx < 1 || indx > w.extsubnums || indx > 160)
        return 0;
    const RelPair p = w.modindx[indx];
    return w.modvarused ? libChord(p.row, p.trans) : (p.trans >= 1 && p.trans <= 12 ? mainChord(p.row) : 0);
}

void n13cl(ReplaceState &s, const ReplaceIn &in, RelKind kind, int indx, pcset target)
{
    s.indx = indx;
    s.mmmset = pcset(target & ALLCLASSES);
    // m is flipped here and flipped back after the scan. A run that dispatch ends therefore leaves
    // the sign changed, while the replacement starts from the old one.
    s.m = int16_t(-s.m);
    const bool var = kind != RelKind::Extensions;
    // The Variance window tests the Mix and selection in the bounce and the walk down.
    const auto mix = [var](Arrow a) { return var && a != Arrow::Up; };
    const auto marks = [](Arrow) { return true; };
    if (!dispatch(s, in, true, mix, marks, indx))
        return;
    // Present-set scan.
    const Node t{in};
    s.rep = 0;
    // The last node, whose link is null, is not examined. The window counts only when a section is
    // chosen.
    for (midifpointer n = in.head; n && n->link; n = n->link) {
        const bool allgo = t.unmuted(*n) && t.selected(*n) && (in.atloopSpin == 0 || t.window(*n));
        if (allgo && inS(in.chans, n->midichan) && n->midion && n->midinum > 20 && n->midinote <= 15)
            pcAdd(s.rep, n->midinote);
    }
    s.m = int16_t(-s.m);
    replacement(s, in, s.m, false);
}

void allChanns(ReplaceState &s, const ReplaceIn &in, RelKind kind, int indx, pcset target)
{
    s.lm = s.m;
    s.indx = indx;
    s.mmmset = pcset(target & ALLCLASSES);
    s.rep = 0;
    const Node t{in};
    // This shift by one comes before the scan, so rep is built from the moved pitches.
    if (!in.arrowLit && in.downrepl) {
        const int d = in.downrepdn ? -1 : 1;
        for (midifpointer n = in.head; n && n->link; n = n->link)
            if (inS(in.chans, n->midichan) && t.unmuted(*n) && t.selected(*n) && t.window(*n))
                scalefit::shiftNode(*n, d);
    }
    for (midifpointer n = in.head; n && n->link; n = n->link)
        if (n->midion && n->midinum > 20 && n->midichan != 10 && t.unmuted(*n) && t.selected(*n) &&
            n->midinote <= 15)
            pcAdd(s.rep, n->midinote);
    // Flipped once for each call, so the starting sign alternates; lm keeps it for the
    // replacement.
    s.m = int16_t(-s.m);
    s.lm = s.m;
    s.aset = scalefit::refill(s.mmmset, s.rep);
    const bool var = kind != RelKind::Extensions;
    const auto mix = [](Arrow) { return true; };
    const auto marks = [var](Arrow a) { return var || a != Arrow::Up; };
    if (!dispatch(s, in, false, mix, marks, indx))
        return;
    replacement(s, in, s.lm, var);
}

noteset lpNotes(const Array1<noteset, 32> &lporig, int samsp)
{
    noteset all;
    // The limit of 32 is the size of lporig.
    for (int sec = 1; sec <= std::min(samsp, 32); ++sec)
        for (int n = 0; n < 128; ++n)
            if (lporig[sec].has(n))
                all.add(n);
    if (all.empty())
        return all;
    // Adds octaves while walking upwards, so added higher notes are visited too, lower ones not. A
    // lone 60 gives 36, 48, 72 and 84, and then 96 and 108 by way of 72 and 84. The bounds keep
    // the results within 6 to 111.
    for (int n = 30; n <= 87; ++n)
        if (all.has(n))
            for (int d : {12, 24, -12, -24})
                all.add(n + d);
    return all;
}

}  // namespace relreplace
