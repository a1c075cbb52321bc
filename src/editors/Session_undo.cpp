// The Assembly's one-level undo and redo of the list chosen by Main/Acc1/Acc2: copies and
// restores go through the loop edits' routines with the channel-undo fields. The undo copy
// remembers the list it came from and is never written into another one.
#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "editors/UndoNotes.h"
#include "editors/pianorollUnit.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

namespace {
edits::NoteOff offfn()
{
    return undonotes::played(loopnotes::off());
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
    const auto back = undonotes::wholenotes(mfcop2st, chanpass());
    o.pass = [&back](const midiftype &n) { return back.count(&n) > 0; };
    const int keep = listcount(mfcop2st);
    edits::restore(list, mfcop2st, o);
    // The list ends where the copy ends, whatever the channels of the nodes behind it.
    undonotes::silencebeyond(list, keep, offfn());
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
        const auto back = undonotes::wholenotes(mfcopst, chanpass());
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
