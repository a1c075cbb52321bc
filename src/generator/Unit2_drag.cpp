// Dragging over the chord list, and the list's and scale selector's popup items that show,
// copy and store the chosen chord or scale.
#include "generator/Unit2.h"
#include "editors/LoopNotes.h"

#include "chordlists/Extensions.h"
#include "chordlists/RelWindow.h"
#include "controls/Dialogs.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/ScaleFit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/ClockHold.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "arps/Arp.h"

#include <algorithm>

namespace {

// One history slot of a view: its set and the 12 x 6 marks of its boxes.
void storeHistory(uint16_t &hisi, Array1<pcset, 20> &list, Array1<Array1<Array1<bool, 6>, 12>, 20> &marks,
                  Array1<keyposrec *, 12> &pos)
{
    // Slots run from 1 to 20 and then wrap: 19 gives 20, and 20 gives 1, so the oldest entry is
    // overwritten. A counter still at 0 starts with slot 1.
    hisi = uint16_t(hisi >= 20 ? 1 : hisi + 1);
    list[hisi] = graphset;
    // Marks are copied box by box, so later clicks in the view leave the stored slot alone. A
    // pitch class with no record in pos is stored as unmarked instead of being dereferenced.
    for (int pc = 1; pc <= 12; ++pc)
        for (int o = 1; o <= 6; ++o)
            marks[hisi][pc][o] = pos[pc] ? pos[pc]->marked[o] : false;
}

}  // namespace

// Both views store the global graphset, not a set of their own, so a caller has to put the wanted
// chord or scale there first, as StoreinGaphicsClick and scaleStore do.
void storeGraphicsHistory(bool fret, bool kb)
{
    if (fret)
        storeHistory(GuitarGraph->hisi, GuitarGraph->hislist, GuitarGraph->hislistint, fretpos);
    if (kb)
        storeHistory(PianoGraph->hisi, PianoGraph->hislist, PianoGraph->hislistint, keypos);
}

// ------------------------------------------------------------------ drag

void TGenerate::outlistMouseMove(TObject *, TShiftState Shift, int X, int Y)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // The whole shift state is compared, so a second mouse button or a held modifier key makes
    // both flags false and the move is ignored.
    const bool left = Shift == TShiftState{ssLeft}, right = Shift == TShiftState{ssRight};
    if (!left && !right)
        return;
    // A small jitter after the press is no drag: the pointer has to leave a box of 10 pixels
    // sideways and 5 up or down. From a press at 50, 40, X = 60 is still ignored and X = 61
    // counts.
    if (!(X > downx + 10 || X < downx - 10 || Y > downy + 5 || Y < downy - 5))
        return;
    const int row = selectedRow();
    if (!row)
        return;
    // 3. fine move
    if (std::abs(X - lastx) < zzz && row == lastindx) {
        // Sideways movement inside the step width bends the pitch instead of changing the voicing.
        // lastxx holds the last X handled here, so a purely vertical move adds no bend.
        if (playbnd && X != kb->lastxx) {
            if (X < kb->lastxx) {
                kb->pchgreater = true;
                if (kb->pch == -64 && kb->xtpb->Checked())
                    kb->pitchbendclk();  // the stored notes move and the bend goes on
                // pch stays within -64 to 63 and is read again after pitchbendclk(). From -63 a
                // further step gives -65, which is held at -64.
                kb->pch = int16_t(std::max(-64, kb->pch - 2));
            } else {
                kb->pchgreater = false;
                if (kb->pch == 63 && kb->xtpb->Checked())
                    kb->pitchbendclk();
                kb->pch = int16_t(std::min(63, kb->pch + 2));
            }
            kb->bending = true;
            // Bit c of pbendchans stands for channel c, so bit 0 is unused. Adding 64 turns the
            // signed bend into 0 to 127: -64 is sent as 0, and 63 as 127.
            for (int c = 1; c <= 16; ++c)
                if (kb->pbendchans & (chanset32{1} << c))
                    LayoutForm->pitchbend(kb->pch + 64, 0, c);
            kb->lastxx = int16_t(X);
        }
        // The stored notes are triggered on one pixel column in ten: with poffvar at 3, that is at
        // X = 13, 23, 33 and so on. The spin value sets how many are played each time.
        if (mp->arptrigplyr && X % 10 == poffvar)
            for (int i = 0; i < ArpForm->trigplyrspin->Value(); ++i)
                mp->playstored();
        // lastx is left as it was, so small moves add up against the last step's position until
        // they reach zzz and count as a step.
        return;
    }
    // 4. step
    if (contstrumcb->Checked())
        genlink::contstrum() = false;
    // With the press point moved to 0, 0, the dead zone above no longer holds back the rest of
    // this drag, except right at the list's top left corner.
    downx = downy = 0;
    crdmoved = true;
    if (Strum->Checked() && (kb->distlist->Checked() || kb1on))
        kb->chndx = 0;
    const bool fret = doguitar;
    // This has to be read before lastindx takes the new row below, because the sound part still
    // needs to know whether the row changed.
    const bool newRow = row != lastindx;
    const int dir = X > lastx ? 1 : -1;
    // On the same row the chord stays and its position may move, in the direction of the drag. On
    // a new row the position is kept and the chord changes.
    if (!newRow) {
        kb->pkeepposition->setChecked(false);
        GuitarGraph->KeepPosition->setChecked(false);
        kb->pdir = int16_t(dir);
        GuitarGraph->dir = int16_t(dir);
    } else {
        if (!PlayonClick->Checked())
            kb->setCaption("");
        kb->pkeepposition->setChecked(true);
        GuitarGraph->KeepPosition->setChecked(true);
        lastindx = int16_t(row);
        // The set goes in before loaddriv(0), which takes no chord as an argument. The fretboard
        // also needs its own copy in gmr2set.
        graphset = genlist[row].rowset;
        if (fret) {
            GuitarGraph->gmr2set = graphset;
            GuitarGraph->loaddriv(0);
        } else {
            kb->loaddriv(0);
        }
        mp->setorig();
        // With Strum on but Play off, the notes of the new chord are kept as the strum set of
        // whichever view is in use.
        if (!PlayonClick->Checked() && Strum->Checked() && !playkp)
            (fret ? GuitarGraph->tsetstrum : kb->tsetstrum) = fret ? GuitarGraph->midnumset : kb->midnumset;
        if (mp->RepClick->Checked() && (storeplay || playpause) && !genlink::dragonly()) {
            const bool midiclock = Form1 && Form1->Defain->Checked();
            // hold lives to the end of this block, so the channel replacement below happens within
            // its lifetime. Moving it into a narrower scope would end it too early.
            ClockHold hold(mp->Timer1, mp->dotimer, midiclock);
            if (!kb1on && !kbfbon) {
                if (fret)
                    GuitarGraph->AllChannel();
                else
                    kb->AllChannel(true, graphset);
            }
        }
        fitArps(false);
    }
    // Patterns and loop notes need a full 10 pixels. With lastx at 100, X = 110 gives 1, X = 90
    // gives -1, and X = 105 gives 0, which leaves them as they are.
    const int stepdir = X >= lastx + 10 ? 1 : X <= lastx - 10 ? -1 : 0;
    // The target is read after the new-row branch, so that setorig() has already run for the new
    // chord.
    const noteset target = genlink::orig();
    // True from the second step on a row onward. Going from row 3 to row 5, lastindx is 5 while
    // lastlastindx is still 3, so the first step only changes the chord and the next one may shift
    // notes.
    const bool sameAsLast = lastlastindx == lastindx;
    if (kb1on || kbfbon) {
        // 4.4 one note per channel: every sounding note of the channels ends.
        genlink::endDragChord(true, {}, 0);
    } else {
        // 4.5.1 trigger patterns
        if (kb->trigchange && sameAsLast && stepdir != 0) {
            // Entries of 20 or less are left untouched. The clamp comes before the cast because a
            // negative result would otherwise wrap round to a large byte value.
            const auto pattern = [&](Array1<uint8_t, 12> &p) {
                for (int pc = 1; pc <= 12; ++pc)
                    if (p[pc] > 20)
                        p[pc] = uint8_t(std::clamp(genfit::stepInto(p[pc], stepdir, target, 30, 120), 0, 127));
            };
            if (kb->onptLp->Checked() && !kb->holdonptlp) {
                // The second loop pattern is stepped along with the first only while lpnew()
                // holds, and from the same target, so the two stay on the same chord.
                if (genlink::lpnew())
                    pattern(kb->onptloop2);
                pattern(kb->onptloop);
            }
            if (kb->onptchan->Checked() && !kb->holdonptchan)
                pattern(kb->onpt);
            if (kb->acctrig->Checked() && !kb->holdacc) {
                pattern(kb->onptacc);
                // The twelve accompaniment entries are spread over sixteen channels: channels 1 to
                // 12 take entries 1 to 12, and channels 13 to 16 take entries 1 to 4 again.
                for (int pc = 1; pc <= 12; ++pc)
                    kb->chnopt[pc] = kb->onptacc[pc];
                for (int c = 13; c <= 16; ++c)
                    kb->chnopt[c] = kb->onptacc[c - 12];
            }
        }
        // 4.5.2 the loop's notes
        if ((storeplay || mp->repeatbool) && mp->RepClick->Checked() && sameAsLast && stepdir != 0)
            dragLoopNotes(left ? mbLeft : mbRight, stepdir, target);
        // 4.5.3
        if (!kb->distlist->Checked())
            genlink::endDragChord(false, kb->midnumset, outputchan);
    }
    // 6. sound
    if (fret) {
        // The up call belongs to a change of chord, and it comes before the down call for the new
        // one. A step on the same row makes the down call alone.
        if (newRow)
            GuitarGraph->notplayedup(outputchan);
        GuitarGraph->notplayeddn(outputchan);
        if (newRow)
            GuitarGraph->setformname(1);
    } else if (PlayonClick->Checked() || Strum->Checked() || kbfbon) {
        // Same order as on the fretboard: up for the chord being left, then down for the one
        // reached.
        if (newRow)
            kb->notplayedup(outputchan);
        kb->notplayeddn(outputchan);
        if (newRow)
            kb->setformname(1);
        if (mp->arptrigplyr)
            for (int i = 0; i < ArpForm->trigplyrspin->Value(); ++i)
                mp->playstored();
        if (!PlayonClick->Checked() && Strum->Checked() && !playkp)
            kb->tsetstrum = kb->midnumset;
    } else if (midiplayer->arponn) {
        kb->notplayeddn(outputchan);
    }
    // 8. the arpeggiators' notes step on the same row (all six windows, each note to a free
    // chord tone)
    if (sameAsLast && left) {
        // Reached on a left drag over a row that has already had a step. The order matters: f is
        // built first, step() works with f.order, and store() comes after the notes have been
        // stepped.
        ArpFits f(true);
        genfit::step(fit, f.order, target, mp->bgn, mp->en, genlink::mixAll(), X - lastx,
                     PlayonClick->Checked() || Strum->Checked());
        f.store();
    }
    // Updated last, since stepdir and the distance handed to genfit::step are both measured from
    // the previous step's X.
    lastx = X;
    lastlastindx = lastindx;
}

// Steps the selected loop's notes by one move towards target, editing the list nodes in place. The
// left and right buttons pick complementary groups of notes when a filter is on.
void TGenerate::dragLoopNotes(TMouseButton button, int dir, const noteset &target)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    const bool midiclock = Form1 && Form1->Defain->Checked();
    // Held for the whole method, because the loop limits, the trigger notes and the list nodes are
    // all changed below.
    ClockHold hold(mp->Timer1, mp->dotimer, midiclock);
    // Main wins over accompaniment, and with neither ticked the third loop is meant. Length, list
    // head and channel set are all chosen from these two flags and must stay in step.
    const bool main = kb->setmain->Checked(), acc = !main && kb->setacc->Checked();
    const int32_t len = main ? mainloop : acc ? mp->accLoopLength() : acc2loop;
    if (fblink::loopRep()) {
        // One section of the loop is selected. With the spin at 3 and numinloop at 1000, the
        // window runs from 2000 to 3000. A spin of 0 falls back to lastl.
        const int spin = mp->atloopSpin->Value();
        const int s = spin > 0 ? spin : mp->lastl;
        mp->loopfromvar = (s - 1) * mp->numinloop;
        mp->looptovar = s * mp->numinloop;
    } else if (mp->atloopSpin->Value() == 0) {
        // Without a section the window is the whole loop. If the spin holds a number but loopRep()
        // is false, the earlier limits stay in force.
        mp->loopfromvar = 0;
        mp->looptovar = len;
    }
    if (mp->trigchange->Checked() && GuitarGraph->onptchan->Checked()) {
        if (GuitarGraph->trigaccf) {
            // The walk stops at the node whose link is null, so that last node is never changed.
            // The right button leaves this list alone.
            if (button == mbLeft)
                for (midifpointer n = mp->gmmf1st; n && n->link; n = n->link) {
                    const int16_t before = n->midinum;
                    const int v = genfit::stepInto(n->midinum, dir, target, 20, 120);
                    // A result outside 20 to 120 is refused rather than clamped: the note keeps
                    // its old pitch, so it can't be pushed onto a limit that is no chord tone.
                    n->midinum = int16_t(v < 20 || v > 120 ? before : v);
                }
        } else {
            for (int pc = 1; pc <= 12; ++pc) {
                // Entries up to 30 are skipped here, a higher floor than the 20 used for the
                // keyboard's patterns.
                if (GuitarGraph->onpt[pc] <= 30)
                    continue;
                const int v = genfit::stepInto(GuitarGraph->onpt[pc], dir, target, 20, 120);
                if (v >= 20 && v <= 120)
                    GuitarGraph->onpt[pc] = uint8_t(v);
            }
        }
    }
    const midifpointer head = main ? mainst : acc ? mp->mfsustst : mp->ntrlst;
    const chanset32 chans = main ? mp->chanset : acc ? mp->chans2used : mp->chanset3;
    // The pattern filter needs useflt() and one of the two player flags. Otherwise the simpler
    // selfilter rule below decides.
    const bool filtered = genlink::useflt() && (mp->secdancemid || mp->kblpleft);
    for (midifpointer n = head; n && n->link; n = n->link) {
        // Channel 10, the General MIDI drum channel, is skipped because its note numbers choose
        // instruments, not pitches. Notes past the loop's length, on unselected channels or
        // without midimoveud also stay.
        if (n->midichan == 10 || n->miditime > len || !(chans & (chanset32{1} << n->midichan)) || !n->midimoveud)
            continue;
        // Only the main loop is limited to the window, and both ends count as inside.
        if (main && (n->miditime < mp->loopfromvar || n->miditime > mp->looptovar))
            continue;
        // Released under the old pitch, before the node changes. Afterwards the old number would
        // be gone from the node and a sounding note could not be named.
        loopnotes::release(n->midinum, n->midichan);
        numtmp = n->midinum;
        foun = false;
        if (filtered) {
            // The note's place within a stretch of 250 ticks decides: time 1020 gives 20. The left
            // button moves notes whose place is in tmonlyset, the right button the others.
            const bool inpat = kb->tmonlyset.test(size_t(n->miditime % 250));
            if (n->midion && (button == mbLeft ? inpat : !inpat)) {
                const int v = genfit::stepInto(n->midinum, dir, target, 20, 120);
                if (v >= 20 && v <= 120) {
                    foun = true;
                    // findoff gets the old and the new pitch together with channel and time, so it
                    // has to be called while both are known. shiftNode takes the difference: from
                    // 60 to 64 is 4.
                    kb->findoff(numtmp, int16_t(v), n->midichan, n->miditime);
                    scalefit::shiftNode(*n, v - n->midinum);
                }
            }
        } else if (!selfilter || (button == mbLeft ? n->proll : !n->proll)) {
            // The plain path moves the pitch only; the class stays as it was.
            n->midinum = int16_t(genfit::stepInto(n->midinum, dir, target, 20, 120));
        }
        // Last check for both paths: a pitch outside 0 to 127 or not in target goes back to the
        // old one. The range is tested first, so has() is asked about valid notes only.
        if (n->midinum < 0 || n->midinum > 127 || !target.has(n->midinum))
            n->midinum = numtmp;
    }
}

// ------------------------------------------------------------------ list popup (8.205)

void TGenerate::outlistContextPopup(int x, int y)
{
    // The popup items work on selectedRow(), so the row under the pointer is selected before the
    // menu opens.
    const int i = outlist->ItemAtPos(x, y, true);
    outlist->setItemIndex(i);
}

// Shows the chosen chord on the keyboard with fresh marks. With keepshow ticked, the chord is
// added to what is already shown.
void TGenerate::ListKeyboardClick(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    const int row = selectedRow();
    if (!row)
        return;
    mp->keyplaying->setChecked(false);
    mp->arpedit = false;
    for (TButton *b : {kb->arp1play, kb->arp2play, kb->playarp2})
        b->Font().setStyle({});
    clearMarks(keypos);
    kb->pintptmp = {};
    kb->setnamev = true;
    // The chord is taken over only while this window is showing. Otherwise the keyboard is brought
    // up with the graphset it had.
    if (Showing()) {
        const bool combn = kb->keepshow->Checked();
        // The old set has to be saved before graphset is overwritten. Sets are bit masks, so the
        // union is a plain OR: 0x091 with 0x884 gives 0x895.
        if (combn)
            aset = graphset;
        graphset = genlist[row].rowset;
        if (combn)
            graphset = pcset(graphset | aset);
        kb->loaddriv(0);
        mp->setorig();
    }
    showRestored(kb);
    kb->numssetforarps();
}

// The fretboard reads its own gmr2set, so graphset is left alone here. The copy in globmr2set has
// to follow gmr2set.
void TGenerate::FretBoard3Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    midiplayer->fretplaying->setChecked(false);
    GuitarGraph->gmr2set = genlist[row].rowset;
    globmr2set = GuitarGraph->gmr2set;
    showRestored(GuitarGraph);
    GuitarGraph->loaddriv(0);
    GuitarGraph->setformname(1);
}

void TGenerate::Keylist1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    TKeyPickForm *k = KeyPickForm;
    k->CombineItems->setChecked(false);
    Form1->scalebut = false;
    k->shownset = inscale;
    // Rows count from 1 and cstrings from 0. A row beyond the end of cstrings gives an empty text
    // instead of an out-of-range read.
    k->cbkeypick->setText(size_t(row) <= engine.cstrings.size() ? engine.cstrings[size_t(row - 1)] : "");
    showRestored(k);
    // Run last, because the text and shownset must be in place before the scales are worked out.
    k->runscalesClick(nullptr);
}

void TGenerate::Extensions2Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    useflats = listflats;
    Textsubchords *x = extsubchords;
    showRestored(x);
    // The fields of rl are filled in before push() and findext(), which take no arguments and so
    // depend on the state left here.
    x->rl.fromext = false;
    x->rl.caption = "Ext of " + outlist->Items().Strings(row - 1);
    x->rl.fromscale = false;
    x->push();
    x->findext();
    if (storeplay && !p2active)
        midiplayer->listspinClick(nullptr);
}

void TGenerate::StoreinGaphicsClick(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    // storeGraphicsHistory reads graphset, so the row's set goes there first. With both views
    // ticked the chord is stored in both histories.
    graphset = genlist[row].rowset;
    storeGraphicsHistory(Form1->Fretboard1->Checked(), Form1->Keyboard1->Checked());
}

// ------------------------------------------------------------------ scale popup (8.205)

pcset TGenerate::comboScale(bool first22) const
{
    // The show items use the first 22 characters of the entry, while storing and the neighbouring
    // keys use all of it. A shorter text is taken whole, as substr stops at the end.
    const std::string t = ComboBox1->Text();
    return Form1->cvttoset(first22 ? t.substr(0, 22) : t);
}

void TGenerate::Keyboard2Click(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    mp->arpedit = false;
    for (TButton *b : {kb->arp1play, kb->arp2play, kb->playarp2})
        b->Font().setStyle({});
    // As with the list's Keyboard item, the shown set is saved before the scale replaces it and is
    // then merged back in.
    const bool combn = kb->keepshow->Checked();
    if (combn)
        aset = graphset;
    graphset = comboScale(true);
    if (combn)
        graphset = pcset(graphset | aset);
    showRestored(kb);
    kb->loaddriv(0);
    mp->setorig();
    kb->numssetforarps();
}

void TGenerate::Fretboard1Click(TObject *)
{
    // The set is put in place before the window is shown, and loaddriv(0) runs after that.
    GuitarGraph->gmr2set = comboScale(true);
    showRestored(GuitarGraph);
    globmr2set = GuitarGraph->gmr2set;
    GuitarGraph->loaddriv(0);
    GuitarGraph->setformname(1);
}

void TGenerate::ShowneighboringKeys1Click(TObject *)
{
    Form1->scalebut = false;
    graphset = comboScale(false);
    KeyPickForm->setCaption("Neighboring for  " + ComboBox1->Text());
    // The neighbours are worked out before the window is shown, so it comes up with its contents
    // ready.
    KeyPickForm->NeighboringKeys(graphset);
    showRestored(KeyPickForm);
}

void TGenerate::Copy1Click(TObject *)
{
    const std::string t = ComboBox1->Text();
    clipboard().setAsText(t.substr(0, std::min<size_t>(22, t.size())));
}

// Shared by the three store items, which differ only in the flags they pass.
void TGenerate::scaleStore(bool fret, bool kb)
{
    graphset = comboScale(false);
    storeGraphicsHistory(fret, kb);
}

void TGenerate::DeleteScale1Click(TObject *) { Form1->DeletevClick(nullptr); }

void TGenerate::KeyfieldLabDblClick(TObject *)
{
    // Marks of both views are cleared even if only one is shown, so no voicing of an earlier chord
    // is left for the other.
    clearMarks(fretpos);
    clearMarks(keypos);
    graphset = inscale;
    // The two views are independent tests here, not alternatives: with both ticked, the input
    // scale is loaded into each.
    if (Form1->Keyboard1->Checked()) {
        showRestored(PianoGraph);
        PianoGraph->loaddriv(0);
        midiplayer->setorig();
    }
    if (Form1->Fretboard1->Checked()) {
        showRestored(GuitarGraph);
        GuitarGraph->loaddriv(0);
    }
}

// Adds to GenPopupMenu, so buildPopups has to create that menu first. It calls this method at its
// end, which puts these items below the arpeggiator and Stop entries.
void TGenerate::buildListPopups()
{
    TMenuItem *root = GenPopupMenu->Items();
    root->AddNew("Keyboard", [this](TObject *s) { ListKeyboardClick(s); });
    root->AddNew("Fretboard", [this](TObject *s) { FretBoard3Click(s); });
    root->AddNew("Scale List", [this](TObject *s) { Keylist1Click(s); });
    root->AddNew("Extensions", [this](TObject *s) { Extensions2Click(s); });
    root->AddNew("Store in Gaphics List", [this](TObject *s) { StoreinGaphicsClick(s); });
    root->AddNew("Replace Chan Selected ", [this](TObject *s) { AllChannels1Click(s); });
    outlist->OnContextPopup = [this](TObject *, TPoint p, bool &) { outlistContextPopup(p.x, p.y); };
    outlist->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { outlistMouseMove(s, sh, x, y); };

    comboPopup = new TPopupMenu(this, "comboPopup");
    TMenuItem *c = comboPopup->Items();
    c->AddNew("Keyboard", [this](TObject *s) { Keyboard2Click(s); });
    c->AddNew("Fretboard", [this](TObject *s) { Fretboard1Click(s); });
    c->AddNew("Show neighboring Scales", [this](TObject *s) { ShowneighboringKeys1Click(s); });
    c->AddNew("Copy", [this](TObject *s) { Copy1Click(s); });
    TMenuItem *st = c->AddNew("Store in Graphics list");
    st->AddNew("Fretboard", [this](TObject *) { scaleStore(true, false); });
    st->AddNew("Keyboard", [this](TObject *) { scaleStore(false, true); });
    st->AddNew("___ Both", [this](TObject *) { scaleStore(true, true); });
    c->AddNew("Replace Channel (Chan Select)", [this](TObject *s) { StoretoChanClick(s); });
    c->AddNew("Use Input Scale List (Run)", [this](TObject *s) { UseInScaleClick(s); });
    ComboBox1->setPopupMenu(comboPopup);

    inkeyPop = new TPopupMenu(this, "inkeyPop");
    inkeyPop->Items()->AddNew("Delete Scale", [this](TObject *s) { DeleteScale1Click(s); });
    inkeyPop->Items()->AddNew("Replace Channel (Chan Select)", [this](TObject *s) { StoretoChannel2Click(s); });
    KeyfieldLab->setPopupMenu(inkeyPop);
    KeyfieldLab->OnDblClick = [this](TObject *s) { KeyfieldLabDblClick(s); };
}
