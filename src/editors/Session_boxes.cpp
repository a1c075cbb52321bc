// The Assembly's edit boxes: captions are modes (a right release toggles them), checking a box
// unchecks the others on its release and takes the undo copy on its click.
#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "editors/pianorollUnit.h"

#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

// Handles the clicks and releases of the Assembly's edit boxes and keeps the mode state that the
// grid drags read later. A click handler takes the undo copy or resets state when its box goes
// off. The release handler then unchecks rival boxes through this helper and sets whether rec is
// available. Captions double as mode flags and are compared as text elsewhere, so renaming one
// changes behaviour. Add and the time box may be on together, which is why neither release handler
// clears the other.
void TSessionForm::exclusive(std::initializer_list<TCheckBox *> boxes)
{
    for (TCheckBox *b : boxes)
        b->setChecked(false);
}

// Any caption other than first becomes first, so an unexpected text falls back to the default
// mode.
void TSessionForm::captiontoggle(TCheckBox *b, const char *first, const char *second)
{
    b->setCaption(b->Caption() == first ? second : first);
}

namespace {
// Disabling also clears the check, so a recording mode can't stay on behind a greyed box.
void recoff(TCheckBox *rec)
{
    rec->setEnabled(false);
    rec->setChecked(false);
}
void recon(TCheckBox *rec)
{
    rec->setEnabled(true);
    rec->setChecked(false);
}
}  // namespace

void TSessionForm::mvvcClick(TObject *)
{
    mvvc->setCaption("Mv Vc");
    // With Add also checked the copy is skipped, since addClick has taken one already.
    if (mvvc->Checked() && !add->Checked())
        Cop2chan();
    if (!mvvc->Checked())
        recoff(rec);
    if (PianoGraph->numsset.empty())
        pianoroll->harmv->setChecked(true);  // its click handler builds the harmony sets
}

void TSessionForm::mvvcMouseUp(TMouseButton Button)
{
    if (!mvvc->Checked())
        return;
    if (Button == mbRight)
        captiontoggle(mvvc, "Mv Vc", "Mv Vc2");
    exclusive({mvvel, mvtm, mvkb, strch, add});
    // Comes after exclusive, because unchecking mvvel or mvtm can run their click handlers, and
    // those disable rec.
    recon(rec);
}

void TSessionForm::mvvelClick(TObject *)
{
    if (mvvel->Checked())
        Cop2chan();
    else
        recoff(rec);
}

void TSessionForm::mvvelMouseUp(TMouseButton Button)
{
    if (Button == mbRight) {
        captiontoggle(mvvel, "Mv Vel", "Mv Len");
        // A right release changes only the caption; the other boxes and rec keep their state.
        return;
    }
    if (mvvel->Checked()) {
        exclusive({mvvc, mvtm, mvkb, strch, add});
        recon(rec);
    } else {
        mvvel->setCaption("Mv Vel");
    }
}

// Unchecking drops back to snap mode. Checking rebuilds the snap marks from the current list, so
// marks left from an earlier list are cleared first.
void TSessionForm::mvtmClick(TObject *)
{
    if (!mvtm->Checked()) {
        mvtm->setCaption("Mv Tm Snap");
        usemidiin = false;
        recoff(rec);
        return;
    }
    // Delete can't be combined with time moves, so the caption returns to Add while the box stays
    // checked.
    if (add->Checked() && add->Caption() == "Delete")
        add->setCaption("Add");
    if (!add->Checked())
        Cop2chan();
    usemidiin = false;
    snaps.tm.reset();
    snaps.tm5.reset();
    midifpointer list = selectedlist();
    // While the main list repeats, the marks come from the times in tmonlyset instead of from the
    // notes.
    if (midiplayer->repeatbool && main->Checked()) {
        snaps.tm = assembly::spacingmarks(PianoGraph->tmonlyset);
        snaps.tm5 = snaps.tm;
    } else {
        assembly::notemarks(list, snaps);
    }
    if (add->Checked() && add->Caption() == "Add") {
        snaps.after.reset();
        snaps.after5.reset();
        snaps.before.reset();
        snaps.before5.reset();
    }
    const assembly::Member m = member();
    const bool only = PianoGraph->playvconly->Checked();
    const noteset vc = PianoGraph->vconlyset;
    // Only sounding notes of the selected member count, narrowed to vconlyset when playvconly is
    // checked.
    midpointmarks([&](const midiftype &n) {
        return n.midion && assembly::belongs(n, m) && (!only || vc.has(n.midinum));
    });
}

void TSessionForm::mvtmMouseUp(TMouseButton Button)
{
    if (mvtm->Checked()) {
        exclusive({mvvc, mvkb, mvvel, strch});
        // With Add on, rec stays as it was, because added notes are not a recording edit.
        if (!add->Checked())
            rec->setEnabled(true);
        rec->setChecked(false);
    }
    if (Button == mbRight)
        captiontoggle(mvtm, "Mv Tm Snap", "Mv Tm2");
    // A middle release empties tmonlyset and switches MIDI input on to supply the times; the next
    // click on the box switches usemidiin off again.
    if (Button == mbMiddle) {
        PianoGraph->tmonlyset.reset();
        PianoGraph->midiinq = true;
        midiplayer->midstop = false;
        usemidiin = true;
    }
}

void TSessionForm::mvkbClick(TObject *)
{
    if (mvkb->Checked())
        Cop2chan();
}

void TSessionForm::mvkbMouseUp(TMouseButton Button)
{
    if (Button == mbRight) {
        captiontoggle(mvkb, "KB", "Arrange");
        return;
    }
    if (mvkb->Checked()) {
        exclusive({mvvc, mvvel, mvtm, strch, add});
        recoff(rec);
        // The keyboard view works on the Assembly's list while KB is on and returns to its own
        // chosen list afterwards.
        PianoGraph->xmmf1c = selectedlist();
    } else {
        PianoGraph->xmmf1c = PianoGraph->chosenlist();
    }
}

void TSessionForm::strchClick(TObject *)
{
    if (strch->Checked())
        Cop2chan();
}

void TSessionForm::strchMouseUp(TMouseButton)
{
    if (strch->Checked())
        exclusive({mvvc, mvkb, mvvel, mvtm, add});
}

void TSessionForm::addClick(TObject *)
{
    midijon = false;
    if (add->Checked()) {
        if (PianoGraph->numsset.empty())
            PianoGraph->numsset = pianoroll->orig;
        Cop2chan();
    } else {
        add->setCaption("Add");
    }
}

void TSessionForm::addMouseUp(TMouseButton Button)
{
    if (Button == mbMiddle) {
        auto hold = holdclock();
        // A middle release works on the whole list at once, with the clock held, and leaves
        // caption and boxes alone.
        assembly::toggledeleted(selectedlist(), member(), mainloop, loopnotes::off());
        allnotesoff();
        return;
    }
    midijon = false;
    if (add->Checked()) {
        exclusive({mvvel, mvkb, strch, mvvc});
        recoff(rec);
    } else {
        add->setCaption("Add");
    }
    if (Button == mbRight) {
        if (add->Caption() == "Add") {
            add->setCaption("Delete");
            // midijon makes later edits look at midij, so the old marks are zeroed below. The walk
            // stops at the node without a link, which is not treated as a note.
            midijon = true;
            mvtm->setChecked(false);
            for (midifpointer n = selectedlist(); n && n->link; n = n->link)
                n->midij = 0;
        } else {
            add->setCaption("Add");
        }
    }
}

void TSessionForm::recClick(TObject *)
{
    // Cleared on each click; the drag steps set it again while rec is checked.
    midiplayer->recing = false;
    if (!rec->Checked())
        Cop2chan();
}

void TSessionForm::recMouseUp(TMouseButton)
{
    if (!rec->Checked())
        return;
    // One recording edit at a time.
    pianoroll->keep->setChecked(false);
    PianoGraph->rec->setChecked(false);
    voiceinfo->rec->setChecked(false);
}

void TSessionForm::oneClick(TObject *)
{
    if (one->Checked())
        two->setChecked(false);
}

void TSessionForm::twoClick(TObject *)
{
    if (two->Checked())
        one->setChecked(false);
}

void TSessionForm::shownotesClick(TObject *)
{
    if (shownotes->Checked()) {
        Tmidiplayer *mp = midiplayer;
        if (mp->clip->Checked()) {
            dashes = dashes2 = true;
        } else if (mp->buttnon <= 76) {
            // The playing slot picks the grid: slot 20 is in 17 to 36, so only dashes2 becomes
            // true.
            const int b = mp->buttnon;
            dashes = b <= 16;
            dashes2 = b >= 17 && b <= 36;
            dashes3 = b >= 37 && b <= 56;
            dashes4 = b >= 57;
        }
        // 131070 is 2^17 - 2, which sets bits 1 to 16, one for each channel.
        soloset = 131070;
        return;
    }
    dashes = dashes2 = dashes3 = dashes4 = false;
    soloset = 0;
    for (int g = 1; g <= 4; ++g)
        for (int r = 1; r <= 16; ++r)
            for (int c = 1; c <= 16; ++c) {
                const std::string s = SG[g]->Cells(c, r);
                // ON and OFF carry the slot state and survive; other text, X included, is wiped.
                if (!s.empty() && s != "ON" && s != "OFF")
                    SG[g]->setCells(c, r, "");
            }
}

void TSessionForm::followslot(int tag)
{
    if (!shownotes->Checked())
        return;
    if (tag <= 16) {
        dashes = true;
        dashes2 = false;
    } else if (tag <= 36) {
        dashes2 = true;
        dashes = false;
    }
}
