// The relation lists' popup menus: showing the row's chord on the views and the Scale List,
// building new lists around it, storing the shown chord in the views' history, and handing it
// to the arpeggiators.
#include "chordlists/RelWindow.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <algorithm>

namespace {

bool fretVoicings() { return Form1 && Form1->Fretboard1->Checked(); }

// The count is clamped to the size of arprec, so a wrong arparcnt cannot read past the array; the
// pointer itself must not be null.
std::vector<int16_t> pitches(const TArpBase *a)
{
    std::vector<int16_t> v;
    const int n = std::clamp<int>(a->arparcnt, 0, int(a->arprec.size()));
    for (int i = 0; i < n; ++i)
        v.push_back(a->arprec[size_t(i)].arpnotes);
    return v;
}

}  // namespace

// Takes the switches and loaded sets at the moment of the call and leaves the choice to loadedSet.
// A window that does not exist counts as an empty set or an unchecked box. The middle set comes
// from ArpF3 and the last from ArpF2, because RunningArps is ordered by caption, not by form name.
pcset relplay::runningSet()
{
    const TCheckBox *sw2 = ArpForm ? ArpForm->swbox(2) : nullptr, *sw6 = ArpForm ? ArpForm->swbox(6) : nullptr;
    const RunningArps r{arp1run, arp2run, arp3run, midiplayer && midiplayer->swarpflag,
                        sw2 && sw2->Checked(), sw6 && sw6->Checked(),
                        ArpForm ? ArpForm->setloaded : pcset(0), ArpF3 ? ArpF3->setloaded : pcset(0),
                        ArpF2 ? ArpF2->setloaded : pcset(0)};
    return loadedSet(r);
}

// Slot n of arpItems and altItems belongs to the item numbered n. The Var2 window returns before
// the Alt items are made, so enableAlt has to test the pointer as well as the range.
void TRelForm::buildPopup()
{
    listPopup = new TPopupMenu(this, isExt() ? "ExtPopupMenu" : isVar2() ? "Var2PopupMenu" : "VarPopupMenu");
    TMenuItem *root = listPopup->Items();
    root->AddNew("Keyboard", [this](TObject *s) { Keyboard1Click(s); });
    root->AddNew("Fretboard", [this](TObject *s) { Fretboard1Click(s); });
    root->AddNew("Scale List", [this](TObject *s) { KeyList1Click(s); });
    root->AddNew("Extensions", [this](TObject *s) { Extensions1Click(s); });
    root->AddNew("Extensions Modulate", [this](TObject *s) { ExtensionsModulate1Click(s); });
    TMenuItem *var = root->AddNew("Variance");
    TMenuItem *varmod = root->AddNew("Variance Modulate");
    for (int n = 1; n <= 3; ++n) {
        var->AddNew(std::to_string(n), [this, n](TObject *) { varianceClick(n, false); });
        varmod->AddNew(std::to_string(n), [this, n](TObject *) { varianceClick(n, true); });
    }
    var->setVisible(!isVar2());
    varmod->setVisible(!isVar2());
    if (isVar2())
        StoretoChannel1 = root->AddNew("Replace Channel", [this](TObject *s) { StoretoChannel1Click(s); });
    else
        root->AddNew("-");
    for (int n = 1; n <= 3; ++n)
        arpItems[n] = root->AddNew("Arp" + std::to_string(n), [this, n](TObject *) { arpItemClick(n); });
    if (isVar2())
        return;
    root->AddNew("-");
    for (int n = 1; n <= 3; ++n) {
        altItems[n] = root->AddNew("Arp" + std::to_string(n) + " Alt", [this, n](TObject *) { altItemClick(n); });
        // An Alt item starts disabled; handOff enables it through enableAlt, which can also be
        // called from another list window.
        altItems[n]->setEnabled(false);
    }
    root->AddNew("-");
    root->AddNew(isExt() ? "Store in Graphics List" : "Store in Graphics list",
                 [this](TObject *s) { StoreinGraphicsList1Click(s); });
    StoretoChannel1 = root->AddNew("Replace Chan Selected", [this](TObject *s) { AllChannels1Click(s); });
}

void TRelForm::enableAlt(int item)
{
    if (item >= 1 && item <= 3 && altItems[item])
        altItems[item]->setEnabled(true);
}

// ---------------------------------------------------------------- views and the Scale List

void TRelForm::Keyboard1Click(TObject *)
{
    pcset chord = 0;
    if (!selectedChord(chord) || !midiplayer || !PianoGraph)
        return;
    TPianoGraph *kb = PianoGraph;
    midiplayer->keyplaying->setChecked(false);
    midiplayer->arpedit = false;
    for (TButton *b : {kb->arp1play, kb->arp2play, kb->playarp2})
        b->Font().setStyle({});
    clearMarks(keypos);
    kb->pintptmp = {};
    kb->setnamev = true;
    // With keepshow checked the row is added to the set already there. aset must take the old
    // graphset before the next statement overwrites it: D and A plus a row of D and F# gives D, F#
    // and A.
    const bool combn = kb->keepshow->Checked();
    if (combn)
        aset = graphset;
    graphset = combn ? pcset(chord | aset) : chord;
    showRestored(kb);
    kb->loaddriv(0);
    midiplayer->setorig();
    rellink::numssetforarps();
}

void TRelForm::Fretboard1Click(TObject *)
{
    pcset chord = 0;
    if (!selectedChord(chord) || !midiplayer || !GuitarGraph)
        return;
    midiplayer->fretplaying->setChecked(false);
    GuitarGraph->gmr2set = chord;
    showRestored(GuitarGraph);
    GuitarGraph->loaddriv(0);
    GuitarGraph->setformname(1);
}

void TRelForm::KeyList1Click(TObject *)
{
    pcset chord = 0;
    if (!selectedChord(chord) || !KeyPickForm)
        return;
    TKeyPickForm *kp = KeyPickForm;
    kp->CombineItems->setChecked(false);
    rl.temps.clear();
    if (Form1)
        Form1->scalebut = false;
    if (rl.nhMode()) {
        rl.modvarused = true;
        graphset = chord;
        kp->cbkeypick->setText(rowText());
    } else {
        for (int i = 0; i < 12; ++i) {
            // Class 1 is D. With letters, i = 0 gives 8 (A), i = 4 gives 12 (C#) and i = 5 wraps
            // to 1 (D); without them i = 0 gives 1 (D).
            const int p = letmode ? (i + 7) % 12 + 1 : i + 1;  // from A with letters, else from D
            if (!pcHas(chord, p))
                continue;
            rl.temps += letmode ? (useflats ? flatnames[p] : sharpnames[p]) : " " + degnames[p];
        }
        kp->shownset = inscale;
        kp->cbkeypick->setText(rl.temps);
    }
    showRestored(kp);
    kp->runscalesClick(nullptr);
}

// ---------------------------------------------------------------- new lists around the row

void TRelForm::Extensions1Click(TObject *)
{
    // There are two routes. In the Extensions window the list is rebuilt in place from its own
    // row. From Variance or Var2 the row becomes the source of a list in the Extensions window,
    // whose content is pulled before the edits and pushed before the builder runs.
    pcset chord = 0;
    if (!selectedChord(chord) || !extsubchords || !Generate)
        return;
    Textsubchords *x = extsubchords;
    Generate->engine.ExtSubbool = false;
    graphset = chord;
    if (isExt()) {
        rl.negVisible = false;
        rl.chainvar = true;  // chainext
        rl.extchainvar = false;
        rl.chainextmod = true;
        rl.fromext = true;
        // With D to C# on bits 1 to 12 the full set is 8190; taking off bit 10 for B (1024) leaves
        // 7166.
        extscale = 7166;  // every class but B, as the window has always done
        push();
        x->findext();
        return;
    }
    const std::string text = rowText();
    showRestored(x);
    x->pull();
    // extfromvari is raised for the builder call and cleared at the end of the method, so a return
    // added between the two would leave it set for later lists.
    x->rl.extfromvari = true;
    x->rl.caption = "Ext of " + text;
    x->rl.fromscale = false;
    x->push();
    if (rl.modvarbool) {
        // On a Variance Modulate list the Extensions window lists the modulating extensions.
        x->rl.chainvar = true;
        x->rl.extchainvar = true;
        x->rl.chainextmod = true;
        x->modfindext();
    } else {
        x->findlabext();
    }
    x->rl.extfromvari = false;
}

void TRelForm::ExtensionsModulate1Click(TObject *)
{
    // Takes the same two routes as Extensions1Click, but both end in modfindext. extchainvar is
    // false when the Extensions window chains from its own row and true when the row comes from
    // another window.
    pcset chord = 0;
    if (!selectedChord(chord) || !extsubchords || !Generate)
        return;
    Textsubchords *x = extsubchords;
    Generate->engine.ExtSubbool = false;
    if (isExt()) {
        rl.negVisible = false;
        rl.chainvar = true;
        rl.extchainvar = false;
        rl.chainextmod = true;
        rl.fromext = true;
        graphset = chord;
        push();
        x->modfindext();
        return;
    }
    const std::string text = rowText();
    x->pull();
    x->rl.chainvar = x->rl.extchainvar = x->rl.chainextmod = true;
    showRestored(x);
    x->rl.extfromvari = true;
    graphset = chord;
    x->rl.caption = "Ext Mod of " + text;
    x->rl.fromscale = false;
    x->push();
    x->modfindext();
    x->rl.extfromvari = false;
}

void TRelForm::varianceClick(int n, bool modulate)
{
    // A click in the Variance window rebuilds that window's own list and passes false as findext's
    // second argument. A click in the Extensions window fills the Variance window instead and
    // passes true.
    pcset chord = 0;
    if (isVar2() || !selectedChord(chord) || !Varianceform || !extsubchords)
        return;
    TVarianceform *v = Varianceform;
    Textsubchords *x = extsubchords;
    const std::string text = rowText();
    const std::string N = std::to_string(n);
    if (!isExt()) {
        if (modulate)
            Generate->modarpset = relplay::runningSet();
        showRestored(v);
        rl.chainvar = true;
        x->pull();
        if (modulate) {
            x->rl.extchainvar = false;
            x->rl.chainextmod = true;
        }
        x->rl.fromext = false;
        x->push();
        rl.caption = (modulate ? "Var. Mod. " : "Var. ") + N + " of " + text;
        push();
        if (modulate)
            v->modfindext(n);
        else
            v->findext(n, false);
        return;
    }
    // From the Extensions window the list goes to the Variance window.
    rl.fromext = true;
    if (modulate)
        Generate->modarpset = relplay::runningSet();
    else {
        graphset = chord;
        // A row of a negative-harmony or inverted list opens the scale to all classes and sets
        // fromscale. That flag keeps the later step from putting inscale back into extscale, and
        // nothing in this method clears it.
        if (rl.nhMode()) {
            extscale = ALLCLASSES;
            rl.fromscale = true;
        }
    }
    showRestored(v);
    v->pull();
    if (modulate) {
        v->rl.chainvar = true;
        v->rl.caption = "Var.Mod. " + N + " of " + text;
        rl.extchainvar = rl.chainextmod = true;
    } else {
        v->rl.caption = "Var. " + N + " of " + text;
        v->rl.modvarbool = false;
    }
    v->push();
    push();
    if (!modulate) {
        if (!rl.fromscale)
            extscale = inscale;
        v->findext(n, true);
    } else if (rl.fromscale) {
        // With fromscale set, even the modulating item builds with findext instead of modfindext;
        // extscale is opened to all classes if neglist is hidden and otherwise stays as it was.
        if (!neglist->Visible())
            extscale = ALLCLASSES;
        v->findext(n, true);
    } else {
        extscale = inscale;
        v->modfindext(n);
    }
}

void TRelForm::StoreinGraphicsList1Click(TObject *)
{
    if (Form1 && GuitarGraph && PianoGraph)
        storeGraphicsHistory(Form1->Fretboard1->Checked(), Form1->Keyboard1->Checked());
}

void TRelForm::StoretoChannel1Click(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || !(storeplay || mp->repeatbool || mp->atplyr) || p2active)
        return;
    if (!mp->RepClick->Checked() && genlink::modeSpined(false))
        genlink::modego2();
}

// ---------------------------------------------------------------- arpeggiator hand-off

void TRelForm::arpStop(int window)
{
    TArpBase *a = arpwindow(window);
    if (!a)
        return;
    *a->tr.run = false;
    a->offmidi();
}

// The main items. window: 1 "Arp1 ", 2 "Arp2 " (TArpF3), 3 "Arp3" (TArpF2).
void TRelForm::arpItemClick(int item)
{
    pcset chord = 0;
    if (!selectedChord(chord) || !midiplayer || !PianoGraph || !GuitarGraph || !Generate)
        return;
    // The Var2 window's "Arp2" serves the window captioned "Arp3" and its "Arp3" the "Arp2 " one.
    const int window = isVar2() && item != 1 ? 5 - item : item;
    // From Var2, 5 - item swaps 2 and 3. Var2 also hands off without stopping a running
    // arpeggiator first, and its Arp1 item leaves Arp1str unchanged.
    handOff(window, !isVar2(), !(isVar2() && window == 1));
}

void TRelForm::handOff(int window, bool stopFirst, bool setText)
{
    // The order is: stop a running arpeggiator, keep its voicing, replace graphset and the text,
    // redraw the voicing, and read the notes last for vcset. Callers must have checked that a row
    // is selected, since the result of rowchord is not tested here.
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    TArpBase *w = arpwindow(window);
    if (!w)
        return;
    pcset chord = 0;
    rowchord(rl, chord);
    if (mp->miplyr->Checked() && mp->miplyronly) {
        mp->miplyronly = false;
        mp->miplyr->setCaption("MI Plyr");
    }
    if (window == 1)
        genlink::setTrigArp1(false);
    if (stopFirst && (*w->tr.run || mp->swarpflag))
        arpStop(window);
    w->keepVoicing();
    // A window counts as holding notes from two up; a single note gives 0. The flags from
    // listPartners can switch a run flag on, but the three tests below never switch one off.
    const auto holds = [](TArpBase *a) { return a && a->arparcnt > 1; };
    // Arp1 and Arp2 raise the partners alike; Arp3 its own.
    const unsigned f = genfit::listPartners(window == 3 ? 3 : 2, genlink::swarp1(), mp->swarp2, mp->swarp3,
                                            holds(ArpForm) ? 2 : 0, holds(ArpF3) ? 2 : 0, holds(ArpF2) ? 2 : 0);
    if (f & genfit::RUN1)
        arp1run = true;
    if (f & genfit::RUN2)
        arp2run = true;
    if (f & genfit::RUN3)
        arp3run = true;
    graphset = chord;
    w->setloaded = 0;
    if (setText) {
        w->Arp1strbu = w->Arp1str;
        w->Arp1str = rowText();
    }
    showRestored(w);
    // ArpOn is checked for the length of the voicing calls below and unchecked afterwards if it
    // was off before; a box that was already on stays on.
    const bool checkedHere = !w->ArpOn->Checked();
    if (checkedHere)
        w->ArpOn->setChecked(true);
    for (int i : {1, 2, 3, 4, 5})
        if (i != window && arpwindow(i))
            arpwindow(i)->ArpOn->setChecked(false);
    // The method names follow the form classes, not the window numbers: window 2 is TArpF3 and
    // uses the arp3 calls, window 3 is TArpF2 and uses the arp2 calls. numssetforarps runs on the
    // keyboard branch only.
    if (fretVoicings()) {
        GuitarGraph->loaddriv(0);
        window == 1 ? GuitarGraph->notplayeddn(Generate->outputchan) : window == 2 ? GuitarGraph->arp3notplayeddn() : GuitarGraph->arp2notplayeddn(unsigned(GuitarGraph->guitarchan));
    } else {
        kb->loaddriv(0);
        if (window == 1)
            kb->arp1notplayeddn();
        else if (window == 2)
            kb->arp3notplayeddn();
        else
            kb->arp2notplayeddn();
        rellink::numssetforarps();
    }
    if (checkedHere)
        w->ArpOn->setChecked(false);
    // The Alt item of the same window number: here (not in Var2), in the other list window and
    // in the generator.
    const int alt = window;
    if (!isVar2())
        enableAlt(alt);
    // A hand-off from Variance or Extensions enables the Alt item in both of these windows. From
    // Var2, window 2 or 3 enables it in Extensions alone, and window 1 in neither.
    if (window != 1 || !isVar2()) {
        if (extsubchords && extsubchords != this)
            extsubchords->enableAlt(alt);
        if (Varianceform && Varianceform != this && !isVar2())
            Varianceform->enableAlt(alt);
    }
    if (Generate->listArpItems[alt + 3])
        Generate->listArpItems[alt + 3]->setEnabled(true);
    // Read after the voicing calls, so the spread is built from the notes arprec holds at the end
    // of the hand-off.
    w->vcset = relplay::voiceSpread(pitches(w));
}

// The Alt items. item: 1 "Arp1 Alt" (TArpForm2), 2 "Arp2 Alt" (TArpF32), 3 "Arp3 Alt" (TArpF22).
void TRelForm::altItemClick(int item)
{
    pcset chord = 0;
    if (isVar2() || !selectedChord(chord) || !midiplayer || !PianoGraph || !Generate)
        return;
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // Items 1 to 3 map to windows 4 to 6. Unlike the main items, these go through the keyboard
    // whatever Fretboard1 says.
    TArpBase *w = arpwindow(item + 3);
    if (!w)
        return;
    mp->arpaccumset = 0;
    if (item == 1) {
        genlink::setTrigArp1(false);
        arp1altrun = false;
        w->offmidi();
    }
    w->keepVoicing();
    const auto holds = [](int n) { TArpBase *a = arpwindow(n); return a && a->arparcnt > 1 ? 2 : 0; };
    const unsigned f = genfit::listPartners(item == 3 ? 3 : 2, genlink::tswarp(1), genlink::tswarp(2),
                                            genlink::tswarp(3), holds(4), holds(5), holds(6));
    if (f & genfit::RUN1)
        arp1altrun = true;
    if (f & genfit::RUN2)
        arp2altrun = true;
    if (f & genfit::RUN3)
        arp3altrun = true;
    (item == 1 ? Generate->startedarp1 : item == 2 ? Generate->startedarp2 : Generate->startedarp3) = true;
    graphset = chord;
    if (!isExt())
        arpwindow(item == 3 ? 4 : item + 3)->setloaded = 0;
    w->Arp1strbu = w->Arp1str;
    if (isExt()) {
        // The library name of the row's pair; a pair naming no library row gives the row text.
        const RelPair p = rl.itemIndex >= 0 && rl.itemIndex < 160 ? rl.modindx[rl.itemIndex + 1] : RelPair{};
        // modindx counts from 1, so item 0 reads entry 1. An index outside 0..159 gives a default
        // pair with row 0, which fails the 1..128 test and falls back to the row text, as a
        // negative-harmony list does.
        w->Arp1str = rl.modvarused && !rl.nhMode() && p.row >= 1 && p.row <= 128 ? chordlib[p.row].majorid : rowText();
    } else {
        w->Arp1str = rowText();
    }
    if (item == 1 && w->KBPnt && w->KBPnt->Checked())
        PianoGraph->playonpt = false;
    showRestored(w);
    const bool checkedHere = !w->ArpOn->Checked();
    if (checkedHere)
        w->ArpOn->setChecked(true);
    kb->loaddriv(0);
    kb->notplayeddn(Generate->outputchan);
    // Tested again because loaddriv and notplayeddn have run since the partner flags were worked
    // out, and the note count may differ now.
    if (item == 3 && w->arparcnt > 1)
        arp3altrun = true;
    rellink::numssetforarps();
    if (checkedHere)
        w->ArpOn->setChecked(false);
    if (item != 3 && Form1 && Form1->Defain->Checked())
        mp->dotimer = true;
    w->vcset = relplay::voiceSpread(pitches(w));
}
