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

namespace {
edits::NoteOff offfn() { return [](int n, int c) { LayoutForm->NoteOff(n, 0, c); }; }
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
    Tmidiplayer *mp = midiplayer;
    allnotesoff();
    auto hold = holdclock();
    storeplay = false;
    const chanset32 chans = mp->chanset;
    const int32_t from = mp->loopfromvar, to = mp->looptovar;
    edits::RestoreOpts o;
    o.fields = edits::Fields::Chan;
    o.off = offfn();
    o.loop = mainloop;
    o.pass = [chans, from, to](const midiftype &n) {
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to;
    };
    const int keep = listcount(mfcop2st);
    edits::restore(list, mfcop2st, o);
    // The list ends where the copy ends, whatever the channels of the nodes behind it.
    midifpointer n = list;
    for (int i = 0; i < keep && n->link; ++i)
        n = n->link;
    if (n->link) {
        std::vector<midifpointer> freed;
        for (midifpointer p = n->link; p; p = p->link) {
            if (p->link && p->midion && p->midinum > 0)
                LayoutForm->NoteOff(p->midinum, 0, p->midichan);
            freed.push_back(p);
        }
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
    Tmidiplayer *mp = midiplayer;
    Generate->docopchan = true;
    const bool own = selectedlist() == undosource;
    copymf();
    Undo1forchans();
    if (own && (storeplay || playpause) && !prundo()) {
        // The restored part of the undo copy takes the state it replaced.
        midifpointer u = mfcop2st, r = mfcopst;
        for (; u->link && r->link; u = u->link, r = r->link)
            if (chanHas(mp->chanset, r->midichan) && r->miditime >= mp->loopfromvar && r->miditime <= mp->looptovar)
                edits::copyfields(*u, *r, edits::Fields::Chan);
        if (u->link) {
            freelist(u->link);
            *u = midiftype{};
        }
    }
    allnotesoff();
}

// The Grid's undo keeps the Assembly's redo out of the undo copy.
bool TSessionForm::prundo() const { return pianoroll->prundo; }

ClockHold TSessionForm::holdclock()
{
    Tmidiplayer *mp = midiplayer;
    return ClockHold(mp->Timer1, mp->dotimer, mp->onmidiclock());
}
