// The Acc "Expand": each chosen Acc note-on that sounds walks its stored note towards the Grid's
// pitch set, in a direction a logistic map chooses, and its note-off follows. The box keeps a
// snapshot of the Acc list that a right press puts back.
#include "player/PlayerUnit.h"
#include "player/StepIndex.h"

#include "editors/pianorollUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"

#include <algorithm>
#include <cmath>

namespace {
// The caption after each right release and the map factor it sets.
struct ExpandStep {
    const char *from, *to;
    double factor;
};
constexpr ExpandStep expandsteps[] = {{"Expand", "Expand2", 3.0},  {"Expand2", "Expand3", 3.2},
                                      {"Expand3", "Expand4", 3.5}, {"Expand4", "Expand5", 3.8},
                                      {"Expand5", "Expand6", 4.0}, {"Expand6", "Expand", 2.7}};
}  // namespace

int Tmidiplayer::accexpandwalk(int note, bool bounded)
{
    const noteset &orig = pianoroll->orig;
    // A step of 0 would never move.
    if (acctrigonegg == 0)
        acctrigonegg = 1;
    const double o = accxxt;
    accxxt = (1 - o) * (accexc * o);
    if (o == accxxt)
        return note;
    const int dir = o >= accxxt ? -1 : 1;  // a map gone out of numbers walks up
    auto run = [&](auto stop) {
        do
            note += dir * acctrigonegg;
        while (!orig.has(note) && !stop(note));
    };
    if (bounded) {
        const int hi = std::clamp<int>(highnset, 0, 127), lo = std::clamp<int>(lownset, 0, hi);
        auto outside = [&](int v) { return v < lo || v > hi; };
        run(outside);
        if (outside(note)) {
            acctrigonegg = static_cast<int16_t>(-acctrigonegg);
            run(outside);
            acctrigonegg = static_cast<int16_t>(-acctrigonegg);
        }
        // Nothing of the set within the bounds either way: the note stays where it was.
        if (!orig.has(note))
            return std::clamp<int>(accmidnumtp, 0, 127);
        return std::clamp(note, lo, hi);
    }
    run([](int v) { return v > 87 || v <= 35; });
    if (note > 87 || note <= 35) {
        acctrigonegg = static_cast<int16_t>(-acctrigonegg);
        run([](int v) { return v > 87 || v <= 34; });
        acctrigonegg = static_cast<int16_t>(-acctrigonegg);
    }
    if (note > 87 || note <= 35) {
        acclasteq = static_cast<int16_t>(note);
        if (!orig.has(note))
            note = accmidnumtp;
    }
    return std::clamp(note, 0, 127);
}

bool Tmidiplayer::accexpandapplies(midifpointer n) const
{
    const int ch = n->midichan;
    return n->midion && accexpand->Checked() && !pianoroll->orig.empty() && ch != 10 &&
           chanHas(PianoGraph->acctrigchans, ch) && (!selfilter || n->proll);
}

void Tmidiplayer::accexpandnote(midifpointer n)
{
    const int ch = n->midichan;
    if (ch < 1 || ch > 16)
        return;
    // 1. The channel goes on from where its last walk left it.
    if (accchanxnum[ch] >= 21 && accchanxnum[ch] <= 99)
        movepitch(n, accchanxnum[ch]);
    accmidnumtp = n->midinum;
    // 2.-3.
    const int note = accexpandwalk(n->midinum, PianoGraph->numssetbool);
    movepitch(n, note);
    // The note-off of the Acc list follows its note (both walks).
    if (note != accmidnumtp)
        edits::findoff(mfsustst, accmidnumtp, note, ch, n->miditime, loopnums[17],
                       [this](int off, int chan) { accnotes.release(off, chan); });
    // 4.
    accchanxnum[ch] = static_cast<uint8_t>(note);
}

void Tmidiplayer::accexpandClick(TObject *)
{
    if (!accexpand->Checked())
        return;
    // A new snapshot: the Main Expand's channel memory starts again; the Acc's own is cleared
    // when the snapshot is put back.
    chanxnum.fill(0);
    edits::retake(accmfcop2st, mfsustst, edits::Fields::Full);
}

void Tmidiplayer::accexpandMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight || !accexpand->Checked())
        return;
    // Back to the snapshot, node by node while both lists last; what sounds is released first.
    midifpointer a = mfsustst, s = accmfcop2st;
    for (; a && a->link && s && s->link; a = a->link, s = s->link) {
        if (a->midion)
            accnotes.release(a->midinum, a->midichan);
        edits::copyfields(*a, *s, edits::Fields::Full);
        a->midimoveud = true;
    }
    edits::resolveofflinks(mfsustst);
    accchanxnum.fill(0);
}

void Tmidiplayer::accexpandMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight || !accexpand->Checked())
        return;
    for (const ExpandStep &e : expandsteps)
        if (accexpand->Caption() == e.from) {
            accexpand->setCaption(e.to);
            accexc = e.factor;
            return;
        }
}
