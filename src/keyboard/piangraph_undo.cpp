// The keyboard view's one-level undo: the snapshot of the chosen list taken before an edit,
// the redo copy, and the "Undo" button with its channel undo and arpeggiator step back.
#include "keyboard/piangraph.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace {
bool running() { return storeplay || playpause; }
}  // namespace

void TPianoGraph::Cop2chan()
{
    if (!running())
        return;
    loopnumbu = static_cast<uint16_t>(mainloop);
    snaplist = chosenlist();
    edits::retake(mfcop2st, snaplist, edits::Fields::Note);
}

void TPianoGraph::copymf()
{
    if (!storeplay && !(midiplayer && midiplayer->repeatbool))
        return;
    mfcopstfrom = chosenlist();
    edits::retake(mfcopst, mfcopstfrom, edits::Fields::Note);
}

void TPianoGraph::swapundoloop()
{
    if (loopnumbu == 0)
        return;
    const uint16_t old = static_cast<uint16_t>(mainloop);
    mainloop = loopnumbu;
    loopnumbu = old;
    // The slot that plays keeps the new length; a player without a slot (tag 0) keeps none.
    if (p2active && zmidiplayer) {
        if (zmidiplayer->loopnums.inRange(zmidiplayer->buttnon))
            zmidiplayer->loopnums[zmidiplayer->buttnon] = static_cast<uint16_t>(mainloop);
        zmidiplayer->numinloop = static_cast<uint16_t>(mainloop / std::max(1, zmidiplayer->samSpin->Value()));
    } else if (midiplayer) {
        if (midiplayer->loopnums.inRange(midiplayer->buttnon))
            midiplayer->loopnums[midiplayer->buttnon] = mainloop;
        midiplayer->numinloop = static_cast<uint16_t>(mainloop / std::max(1, midiplayer->samSpin->Value()));
    }
}

bool TPianoGraph::undointo(const edits::Pass &pass)
{
    if (!running())
        return false;
    // The snapshot goes back only into the list it was taken from: after the radios changed or
    // another slot began to play, it belongs to no list in reach.
    midifpointer list = chosenlist();
    if (!list || list != snaplist || !mfcop2st)
        return false;
    storeplay = false;
    edits::RestoreOpts o;
    o.fields = pass ? edits::Fields::Full : edits::Fields::Note;
    o.setmove = false;
    o.pass = pass;
    o.loop = mainloop;
    Tmidiplayer::forgetfreed(edits::restore(list, mfcop2st, o).freed);
    swapundoloop();
    storeplay = true;
    return true;
}

bool TPianoGraph::chnundopass(const midiftype &n) const
{
    return midiplayer && chanHas(midiplayer->chanset, n.midichan) && n.miditime >= fromvar && n.miditime <= tovar;
}

void TPianoGraph::Undo1Click(TObject *) { undointo({}); }

void TPianoGraph::Undo1chnClick(TObject *)
{
    undointo([this](const midiftype &n) { return chnundopass(n); });
}

void TPianoGraph::pundoClick(TObject *)
{
    LayoutForm->midiOutReset();
    endchord();
    copymf();
    const bool undone = undointo({});
    if (undone && running() && midiplayer && midiplayer->redo->Checked())
        edits::retake(mfcop2st, mfcopst, edits::Fields::Note);
}

void TPianoGraph::arpsback()
{
    for (int i = 0; i < 6; ++i) {
        TArpBase *a = arpwindow(i);
        if (a && a->Showing() && a->WindowState() == wsNormal)
            a->muteButtClick(nullptr);
    }
}

void TPianoGraph::undo2Click(TObject *)
{
    if (midiplayer)
        midiplayer->expand->setChecked(false);
    if (!running()) {
        arpsback();
        return;
    }
    if (!setmain->Checked() && !setacc->Checked())
        return;
    if (MoveVoiced->Caption() == "Move Vc2") {
        MoveVoiced->setCaption("Move Vc");
        ShowchanClick(nullptr);
    }
    Store->setChecked(false);
    if (onptchan->Checked() != acctrig->Checked() && mr2setcnt == 10 && !mvonpnt->Checked())
        return;
    pundoClick(nullptr);
    rec->setChecked(false);
    uncheckafterundo();
}

void TPianoGraph::undo2MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    if (!midiplayer)
        return;
    midiplayer->expand->setChecked(false);
    if (midiplayer->accexpand)
        midiplayer->accexpand->setChecked(false);
}

void TPianoGraph::undo2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (!running()) {
        if (Button == mbRight)
            arpsback();
        return;
    }
    if (Button == mbMiddle) {
        Cop2chan();
        return;
    }
    if (SessionForm)
        SessionForm->uncheckrec();
    if (Button == mbRight) {
        if (!p2active && midiplayer) {
            if (midiplayer->atloopSpin->Value() > 0) {
                fromvar = static_cast<uint16_t>(midiplayer->loopfromvar);
                tovar = static_cast<uint16_t>(midiplayer->looptovar);
            } else {
                fromvar = 1;
                tovar = static_cast<uint16_t>(mainloop);
            }
        }
        copymf();
        const bool undone = undointo([this](const midiftype &n) { return chnundopass(n); });
        // The redo copy's selected notes become the snapshot's, so a second right click swaps
        // them back.
        if (undone && running() && mfcop2st && mfcopst)
            for (midifpointer s = mfcop2st, c = mfcopst; s->link && c->link; s = s->link, c = c->link)
                if (chnundopass(*c))
                    edits::copyfields(*s, *c, edits::Fields::Full);
    }
    if (Store->Caption() == "Add/R.C." && undonum > 0)
        toggleundonum();
    newmidioutreset();
}

void TPianoGraph::uncheckafterundo()
{
    // The Repeat Count walks the counts "Mv Tm" found when it was checked.
    if (tmonpnt->Checked() && midiplayer && midiplayer->repeatbool)
        midiplayer->repeatar = midiplayer->repeatartmp;
    for (TCheckBox *b : {plussoff, Oct, vol, NoteLength})
        if (b && b->Checked())
            b->setChecked(false);
    // Only the first of the move boxes: the others stay as the user left them.
    for (TCheckBox *b : {mvonpnt, tmonpnt, Chnonpnt})
        if (b && b->Checked()) {
            b->setChecked(false);
            break;
        }
}

void TPianoGraph::toggleundonum()
{
    if (undonum > 255 || !midiplayer)
        return;
    auto flip = [this](std::bitset<256> &s) { s.flip(static_cast<size_t>(undonum)); };
    const int rc = midiplayer->rcnumb;
    if (setmain->Checked() && midiplayer->repeatbool && rc == 1)
        flip(midiplayer->repeatkps);
    else if (setacc->Checked() && midiplayer->repeatbooldub && rc == 2)
        flip(midiplayer->repeatkpsdub);
    else if (setacc->Checked() && midiplayer->repeatboolacc2 && rc == 2)
        flip(midiplayer->repeatkps);
    else if (!setacc->Checked() && midiplayer->repeatbooldub2 && rc == 3)
        flip(midiplayer->repeatkpsdub2);
}
