/*
 * Fits arpeggiators, trigger patterns and stored notes to the chord of a pressed or dragged list
 * row. A press or row change goes through follow, which snaps the windows and then fills the main
 * ones by the rules of the window kind; trigrefit places the trigger patterns anew. A sideways
 * drag becomes a direction in stepDir, and the pattern and node-list steps all move their notes
 * through searchTone. No changing state is kept here: results land in the arguments or the return
 * value.
 */
#include "chordlists/RelPlay.h"

#include <algorithm>

namespace relplay {

// The rows are filled by position, so they must follow the member order of PlayTraits; two swapped
// bools would still compile. In the mask column 4 is bit 2, Arp2 alone, and 7 is all three main
// windows.
const PlayTraits &playTraits(RelKind k)
{
    //                              mid    bend   rec    marks  kbfb   drop36 altT   mode   glob   back   downy  trigE  own    useR
    static const PlayTraits var{   true,  true,  false, true,  true,  4u,    false, true,  true,  true,  false, true,  true,  true};
    static const PlayTraits var2{  true,  true,  false, true,  true,  4u,    false, true,  true,  true,  false, true,  false, false};
    static const PlayTraits ext{   false, false, true,  false, false, 7u,    true,  false, false, false, true,  false, true,  false};
    switch (k) {
    case RelKind::Variance: return var;
    case RelKind::Var2: return var2;
    default: return ext;
    }
}

void follow(genfit::FitWork &w, const std::vector<genfit::FitWin *> &order, const noteset &C,
            int bgn, int en, bool mixAll, RelKind k, bool press)
{
    genfit::snap(w, order, C, bgn, en, mixAll, press);
    // snap gets the whole order but fill at most its first three entries, so the main windows must
    // lead the list.
    const std::vector<genfit::FitWin *> mains(order.begin(), order.begin() + std::min<size_t>(3, order.size()));
    genfit::FillRules r;
    r.listclked = press;
    if (press) {
        r.drop36 = playTraits(k).fillDrop36;
        r.vcsetWins = 1u;  // "Arp1" only
        r.vcsetOf = genfit::vcsetFill36;
    }
    genfit::fill(w, mains, C, r);
}

pcset loadedSet(const RunningArps &r)
{
    pcset s = 0;
    if (r.arp1run || r.swarpflag)
        s |= r.loaded1;
    if (r.arp2run || r.swarpflag)
        s |= r.loaded2;
    // arp3run alone is enough for the third set; swarpflag brings it in only while sw2 and sw6 are
    // both off.
    if (r.arp3run || (r.swarpflag && !r.sw2 && !r.sw6))
        s |= r.loaded3;
    return pcset(s & ALLCLASSES);
}

void trigrefit(TrigRefit &t, const std::function<int(int, int)> &base)
{
    if (t.accOn && !t.holdacc && !t.dragonly && t.qtrigaccf && t.trigchange && !t.trigtmp22.empty()) {
        const genfit::TrigPlace p = genfit::placeTrig(t.globrepset, t.trigtmp22, base, t.evenTick);
        t.onpt = p.onpt;
        t.chnopt = genfit::trigChannels(p, t.chans2used, &t.midnumset);
        t.qtrigacc2 = genfit::trigNotes(t.chnopt, t.qtrigacc);
    }
    // Both halves write onpt, so when both run this later placement stays there while chnopt keeps
    // the Acc one. Unlike the first half, this one also needs a non-empty globrepset.
    if (t.trigOn && !t.holdonptchan && !t.dragonly && t.trigaccf && t.trigchange && !t.trigtmp2.empty() &&
        t.globrepset != 0) {
        const genfit::TrigPlace p = genfit::placeTrig(t.globrepset, t.trigtmp2, base, t.evenTick);
        t.onpt = p.onpt;
        t.trigacc2 = genfit::trigNotes(t.onpt, t.trigacc);
    }
}

int stepDir(int x, int lastx)
{
    // With lastx at 100, x = 110 steps up, 90 steps down, and 91 to 109 does nothing.
    if (x >= lastx + 10)
        return 1;
    if (x <= lastx - 10)
        return -1;
    return 0;
}

int searchTone(int v, int dir, const noteset &C, int lo, int hi)
{
    return dir == 0 ? v : genfit::stepInto(v, dir, C, lo, hi);
}

void patternStep(Array1<uint8_t, 12> &pattern, int dir, const noteset &C)
{
    // The clamp comes before the cast to uint8_t, where -1 would otherwise turn into 255.
    for (int i = 1; i <= 12; ++i)
        if (pattern[i] > 20)
            pattern[i] = uint8_t(std::clamp(searchTone(pattern[i], dir, C, 30, 120), 0, 127));
}

void accToChannels(const Array1<uint8_t, 12> &onptacc, Array1<uint8_t, 16> &chnopt)
{
    for (int i = 1; i <= 12; ++i)
        chnopt[i] = onptacc[i];
    for (int i = 13; i <= 16; ++i)
        chnopt[i] = onptacc[i - 12];
}

void fretPatternStep(Array1<uint8_t, 12> &onpt, int dir, const noteset &C)
{
    for (int i = 1; i <= 12; ++i) {
        if (onpt[i] <= 30)
            continue;
        const int v = searchTone(onpt[i], dir, C, 20, 120);
        // A search that ends at 121 is dropped and the old note stays, where patternStep would
        // store it.
        if (v >= 20 && v <= 120)
            onpt[i] = uint8_t(v);
    }
}

void dragWindow(bool lpRep, int spin, int lastl, int numinloop, int32_t len, int32_t &from, int32_t &to)
{
    if (!lpRep) {
        if (spin == 0) {
            from = 0;
            to = len;
        }
        return;
    }
    // A spin of 3 with numinloop 1000 gives 2000 to 3000. A spin of 0 takes lastl instead, and if
    // that is 0 too the window is 0 to 0.
    const int s = spin > 0 ? spin : lastl;
    from = std::max(0, (s - 1) * numinloop);
    to = std::max(0, s * numinloop);
}

namespace {
// A node's pitch class follows its note (1 = D).
void followClass(midiftype &n) { n.midinote = int16_t(noteClass(n.midinum)); }
bool inChans(chanset32 s, int c) { return c >= 1 && c <= 16 && ((s >> c) & 1u); }
}  // namespace

int listStep(midifpointer head, const noteset &C, const ListStep &r)
{
    int moved = 0;
    // The walk stops at the node whose link is null, so the tail node is never moved.
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->midichan == 10 || n->miditime > r.len || !inChans(r.chans, n->midichan) || !n->midimoveud)
            continue;
        if (r.useWindow && (n->miditime < r.from || n->miditime > r.to))
            continue;
        // The note-off must carry the old number, so it goes out before the search changes
        // midinum.
        if (r.noteOff)
            r.noteOff(n->midinum, n->midichan);
        const int16_t numtmp = n->midinum;
        const int16_t classtmp = n->midinote;
        bool foun = false;
        if (r.filtered) {
            // Times wrap into 0..249: 260 gives 10 and -10 gives 240. With left set, the notes
            // inside the time set move; otherwise those outside it do.
            const bool inpat = r.tmonly && r.tmonly->test(size_t(((n->miditime % 250) + 250) % 250));
            if (n->midion && (r.left ? inpat : !inpat)) {
                const int v = searchTone(n->midinum, r.dir, C, 20, 120);
                foun = v != numtmp;
                n->midinum = int16_t(v);
            }
        } else if (!r.selfilter || (r.left ? n->proll : !n->proll)) {
            n->midinum = int16_t(searchTone(n->midinum, r.dir, C, 20, 120));
        }
        if (n->midinum == numtmp)
            continue;
        // The search can stop at its range limit without meeting a chord tone; such a note gets
        // its old number and class back and is not counted.
        if (n->midinum >= 0 && n->midinum <= 127 && C.has(n->midinum)) {
            followClass(*n);
            ++moved;
            if (foun && r.findoff)
                r.findoff(numtmp, n->midinum, n->midichan, n->miditime);
        } else {
            n->midinum = numtmp;
            n->midinote = classtmp;
        }
    }
    return moved;
}

void noteListStep(midifpointer head, int dir, const noteset &C)
{
    for (midifpointer n = head; n && n->link; n = n->link) {
        const int v = searchTone(n->midinum, dir, C, 20, 120);
        if (v >= 20 && v <= 120)
            n->midinum = int16_t(v);
    }
}

}  // namespace relplay
