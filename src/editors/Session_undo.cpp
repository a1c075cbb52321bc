// The Assembly's one-level undo and redo of the list chosen by Main/Acc1/Acc2: copies and
// restores go through the loop edits' routines with the channel-undo fields. The undo copy
// remembers the list it came from and is never written into another one.
#include "editors/Session.h"
#include "editors/pianorollUnit.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace {
// The players never sound notes below 11; a muted note-on holds 0 there.
edits::NoteOff offfn()
{
    return [](int n, int c) {
        if (n >= 11)
            LayoutForm->NoteOff(n, 0, c);
    };
}

// Note-offs for the note-ons behind the first `keep` nodes of list, which an undo cuts: the
// all-notes-off sweep misses channel 10 and the lowest notes.
void silencebeyond(midifpointer list, int keep)
{
    midifpointer p = list;
    for (int i = 0; i < keep && p && p->link; ++i)
        p = p->link;
    const edits::NoteOff off = offfn();
    for (; p && p->link; p = p->link)
        if (p->midion)
            off(p->midinum, p->midichan);
}

// The nodes of copy the channel undo writes back. A note goes back whole, decided by its
// note-on: a section bound between a note-on and its note-off would otherwise leave a note-on
// whose note-off has another pitch, sounding on every pass. A note-off belongs to the latest
// note-on of its channel and pitch at or before it, or to the last one when none is (the
// note wraps round the loop end).
std::unordered_set<const midiftype *> wholenotes(midifpointer copy, const edits::Pass &pass)
{
    std::vector<const midiftype *> nodes;
    for (midifpointer p = copy; p && p->link; p = p->link)
        nodes.push_back(p);
    auto key = [](const midiftype *n) { return std::tuple(n->midichan, n->midinum, n->miditime, n->midion); };
    std::stable_sort(nodes.begin(), nodes.end(), [&](auto *a, auto *b) { return key(a) < key(b); });
    std::unordered_set<const midiftype *> out;
    for (size_t g = 0; g < nodes.size();) {
        size_t e = g;
        const midiftype *on = nullptr;
        for (; e < nodes.size() && nodes[e]->midichan == nodes[g]->midichan && nodes[e]->midinum == nodes[g]->midinum;
             ++e)
            if (nodes[e]->midion)
                on = nodes[e];
        for (size_t i = g; i < e; ++i) {
            if (nodes[i]->midion)
                on = nodes[i];
            if (pass(on ? *on : *nodes[i]))
                out.insert(nodes[i]);
        }
        g = e;
    }
    return out;
}
}  // namespace

void TSessionForm::Cop2chan()
{
    if (!storeplay && !playpause)
        return;
    aloopnumbu = static_cast<uint16_t>(mainloop);
    undosource = selectedlist();
    edits::retake(mfcop2st, undosource, edits::Fields::Chan);
}

void TSessionForm::copymf()
{
    midifpointer list = selectedlist();
    for (midifpointer n = list; n && n->link; n = n->link)
        n->midimoveud = true;
    edits::retake(mfcopst, list, edits::Fields::Chan);
    for (midifpointer n = mfcopst; n && n->link; n = n->link)
        n->midimoveud = true;
}

void TSessionForm::Undo1Click()
{
    Tmidiplayer *mp = midiplayer;
    if (!storeplay && !mp->repeatbool)
        return;
    midifpointer list = selectedlist();
    if (!list || list != undosource)
        return;
    allnotesoff();
    auto hold = holdclock();
    storeplay = false;
    silencebeyond(list, listcount(mfcop2st));
    edits::RestoreOpts o;
    o.fields = edits::Fields::Chan;
    o.off = offfn();
    Tmidiplayer::forgetfreed(edits::restore(list, mfcop2st, o).freed);
    mp->swaploop(aloopnumbu);
    storeplay = true;
}

void TSessionForm::Undo1forchans()
{
    if (!storeplay && !playpause)
        return;
    midifpointer list = selectedlist();
    if (!list || list != undosource)
        return;
    allnotesoff();
    auto hold = holdclock();
    storeplay = false;
    edits::RestoreOpts o;
    o.fields = edits::Fields::Chan;
    o.off = offfn();
    o.loop = mainloop;
    const auto back = wholenotes(mfcop2st, chanpass());
    o.pass = [&back](const midiftype &n) { return back.count(&n) > 0; };
    const int keep = listcount(mfcop2st);
    edits::restore(list, mfcop2st, o);
    // The list ends where the copy ends, whatever the channels of the nodes behind it.
    silencebeyond(list, keep);
    midifpointer n = list;
    for (int i = 0; i < keep && n->link; ++i)
        n = n->link;
    if (n->link) {
        std::vector<midifpointer> freed;
        for (midifpointer p = n->link; p; p = p->link)
            freed.push_back(p);
        freelist(n->link);
        *n = midiftype{};
        Tmidiplayer::forgetfreed(freed);
    }
    storeplay = true;
}

void TSessionForm::undoClick(TObject *)
{
    for (TCheckBox *b : {mvvel, mvtm, mvvc, mvkb, strch, add, rec})
        b->setChecked(false);
    Generate->docopchan = true;
    // The redo copy becomes the next undo point only when the undo copy belongs to this list.
    const bool own = selectedlist() == undosource;
    copymf();
    Undo1Click();
    if (own && (storeplay || playpause) && !prundo())
        edits::retake(mfcop2st, mfcopst, edits::Fields::Chan);
}

void TSessionForm::undoMouseUp(TMouseButton Button)
{
    if (Button == mbMiddle) {
        Cop2chan();
        return;
    }
    if (Button != mbRight || midiplayer->repeatbool)
        return;
    Generate->docopchan = true;
    const bool own = selectedlist() == undosource;
    copymf();
    Undo1forchans();
    if (own && (storeplay || playpause) && !prundo()) {
        // The restored part of the undo copy takes the state it replaced.
        const auto back = wholenotes(mfcopst, chanpass());
        midifpointer u = mfcop2st, r = mfcopst;
        for (; u->link && r->link; u = u->link, r = r->link)
            if (back.count(r))
                edits::copyfields(*u, *r, edits::Fields::Chan);
        if (u->link) {
            freelist(u->link);
            *u = midiftype{};
        }
    }
    allnotesoff();
}

// What the channel undo covers: a note-on of Player 1's selected channels in its section.
edits::Pass TSessionForm::chanpass() const
{
    const chanset32 chans = midiplayer->chanset;
    const int32_t from = midiplayer->loopfromvar, to = midiplayer->looptovar;
    return [chans, from, to](const midiftype &n) {
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to;
    };
}

// The Grid's undo keeps the Assembly's redo out of the undo copy.
bool TSessionForm::prundo() const { return pianoroll->prundo; }

ClockHold TSessionForm::holdclock()
{
    Tmidiplayer *mp = midiplayer;
    return ClockHold(mp->Timer1, mp->dotimer, mp->onmidiclock());
}
