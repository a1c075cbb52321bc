// Playing the chord list: selection, double click, press and release of a row, the fit of the
// arpeggiators' notes, and handing a row's chord to an arpeggiator window.
#include "generator/Unit2.h"
#include "editors/pianorollUnit.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelReplace.h"
#include "chordlists/VarUnit.h"
#include "controls/Dialogs.h"
#include "fretboard/Guitgraph.h"
#include "fretboard/FbLinks.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace {

// Caption order of the six windows: "Arp1", "Arp2", "Arp3", "Arp1 Alt.", "Arp2 Alt.", "Arp3 Alt.".
constexpr int CLEARORDER[6] = {1, 4, 6, 5, 2, 3};

// A missing window counts as empty, and the count is clamped to the size of arprec, so a caller
// may index arprec from 0 up to the result without a further check.
int held(const TArpBase *w) { return w ? std::clamp<int>(w->arparcnt, 0, int(w->arprec.size())) : 0; }

bool listOn(const TArpBase *w) { return w && w->ArpOn->Checked(); }

// Flags are raised here and never lowered: a flag whose bit is absent keeps its value. The alt
// argument picks the second trio of windows.
void setRunFlags(unsigned flags, bool alt)
{
    if (flags & genfit::RUN1)
        (alt ? arp1altrun : arp1run) = true;
    if (flags & genfit::RUN2)
        (alt ? arp2altrun : arp2run) = true;
    if (flags & genfit::RUN3)
        (alt ? arp3altrun : arp3run) = true;
}

std::vector<int16_t> pitches(const TArpBase *w)
{
    // Records past the window's current count are left out, so an emptied or missing window gives
    // an empty vector even when arprec still has entries.
    std::vector<int16_t> v;
    for (int i = 0; i < held(w); ++i)
        v.push_back(w->arprec[size_t(i)].arpnotes);
    return v;
}

// The keyboard's load routine of a window, by caption number.
void keyboardLoad(int n)
{
    TPianoGraph *k = PianoGraph;
    // Captions and routine names cross over: caption 2 calls arp3notplayeddn and caption 3 calls
    // arp2notplayeddn, and 5 and 6 cross in the same way. The default case serves caption 6.
    switch (n) {
    case 1: k->arp1notplayeddn(); break;
    case 2: k->arp3notplayeddn(); break;
    case 3: k->arp2notplayeddn(); break;
    case 4: k->arp12notplayeddn(); break;
    case 5: k->arp32notplayeddn(); break;
    default: k->arp22notplayeddn(); break;
    }
}

}  // namespace

TColor TGenerate::labelColour(TColor c) const
{
    // Black is the skin's own text colour; a mark colour keeps its hue but stands out from the
    // skin's background.
    if (c == clBlack)
        return clWindowText;
    // The palette is read at the time of the call, so a label takes a new background into account
    // when it is next coloured.
    const QColor back = widget()->palette().color(QPalette::Window);
    return fromQColor(readableOn(toQColor(c), back));
}

int TGenerate::selectedRow() const
{
    // ItemIndex counts from 0 and genlist from 1: index 4 gives row 5. No selection (-1) gives 0,
    // which callers take as "no row", and so does a row past genlistnum or past 200.
    const int r = outlist->ItemIndex() + 1;
    return r >= 1 && r <= genlistnum && r <= 200 ? r : 0;
}

// ------------------------------------------------------------------ A. selection

void TGenerate::outlistClick(TObject *)
{
    PianoGraph->UseReplace->setChecked(false);
    const int row = selectedRow();
    if (row == 0)
        return;
    // The row and its set are recorded before the kb1on test, so a click still updates them when
    // the clipboard and labels are skipped.
    lastindx = int16_t(row);
    graphset = genlist[row].rowset;
    if (kb1on)
        return;
    // cstrings counts from 0, so row 1 reads entry 0. A row without a string leaves the clipboard
    // as it was.
    if (size_t(row) <= engine.cstrings.size())
        clipboard().setAsText(engine.cstrings[size_t(row - 1)]);
    if ((Form1 && Form1->FilterOff->Checked()) || inputnum <= 0)
        return;
    const int n = std::clamp<int>(inputnum, 0, 16);
    for (int i = 1; i <= 16; ++i)
        colar[i] = clBlack;
    for (int i = 1; i <= n; ++i) {
        // Equality is tested first because equal sets would pass both subset tests. With row
        // {0,4,7}, an input {0,4,7} turns green, {0,4,7,10} contains the row and turns olive,
        // {0,4} lies inside it and turns blue, and {1,5} stays black.
        const pcset S = inputrecs[i].sixset, G = graphset;
        if (S == G)
            colar[i] = RGBToColor(0, 128, 0);
        else if ((G & S) == G)
            colar[i] = RGBToColor(128, 128, 0);
        else if ((S & G) == S)
            colar[i] = RGBToColor(0, 0, 255);
    }
    // All 16 labels are painted, not just the first n, so a label with no current input loses the
    // colour of an earlier selection.
    for (int i = 1; i <= 16; ++i)
        Label[i]->Font().setColor(labelColour(colar[i]));
    for (int k = 1; k <= n; ++k) {
        // A zero in inrow, or an input without normalsix, leaves that label's caption unchanged.
        // An index outside 1 to 128 still shows the root, with an empty name.
        const int lib = genlist[row].inrow[k];
        if (!inputrecs[k].normalsix || lib == 0)
            continue;
        const std::string name = lib >= 1 && lib <= 128 ? chordlib[lib].majorid : "";
        resultLabel[k]->setCaption(genlist[row].inroot[k] + " " + name);
    }
}

// ------------------------------------------------------------------ B. double click

void TGenerate::outlistDblClick(TObject *)
{
    const int row = selectedRow();
    if (PlayonClick->Checked() || row == 0)
        return;
    clearMarks(keypos);
    clearMarks(fretpos);
    graphset = genlist[row].rowset;
    PianoGraph->setformname(1);
}

// ------------------------------------------------------------------ C. press

void TGenerate::fitArps(bool press)
{
    // snap and fill work on the same f against the same chord C, the first over f.order and the
    // second over f.mains(). store comes last so that it follows both passes.
    ArpFits f(true);
    Tmidiplayer *mp = midiplayer;
    const noteset C = genlink::orig();
    genfit::snap(fit, f.order, C, mp->bgn, mp->en, genlink::mixAll(), press);
    genfit::fill(fit, f.mains(), C, press);
    f.store();
}

// A left press has two stages: it loads the view and fits the arpeggiators, then, if
// golabmousedown is set, empties and reloads the "List" windows and sounds the chord. A middle
// press starts an arpeggiator window instead, and a right press leaves its popup to the release.
void TGenerate::outlistMouseDown(TObject *, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int row = selectedRow();
    if (row == 0)
        return;
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // C1
    downx = X;
    downy = Y;
    lastindx = int16_t(row);
    const bool fretmode = fretboardMode();
    if (Button == mbLeft) {
        // C2
        if (contstrumcb->Checked())
            genlink::contstrum() = false;
        zzz = playbnd ? 46 : 16;
        const bool keep = keepUnderlined();
        kb->pkeepposition->setChecked(keep);
        GuitarGraph->KeepPosition->setChecked(keep);
        midiplayer->arponn = false;
        // Cleared on each left press; the release skips its caption and loop steps if the flag has
        // been set in between.
        crdmoved = false;
        fit.listclked = false;
        if (rec->Checked())
            midiplayer->recing = true;
        kb->lstdn = true;
        // The previous graphset must be saved before the row's set overwrites it, because the
        // union below needs both. A previous {0,4,7} and a row {2,7,11} give {0,2,4,7,11}.
        const bool combn = kb->keepshow->Checked();
        if (combn)
            aset = graphset;
        graphset = genlist[row].rowset;
        if (fretmode)
            GuitarGraph->gmr2set = genlist[row].rowset;
        if (combn && !ArpForm->Showing() && !PlayonClick->Checked() && !Strum->Checked())
            graphset = pcset(graphset | aset);
        mr2anum = genlist[row].rownum;
        doguitar = fretmode;
        if (fretmode) {
            GuitarGraph->loaddriv(0);
            mp->setorig();
        } else {
            kb->loaddriv(0);
            showLoopStore();
        }
        // Taken after the view has loaded the row. The release empties both sets again unless
        // PlayonClick is checked.
        if (Strum->Checked() && !playkp) {
            if (fretmode)
                GuitarGraph->tsetstrum = GuitarGraph->midnumset;
            else
                kb->tsetstrum = kb->midnumset;
        }
        // Placed after the loop or original chord has been set above, since fitArps takes its
        // chord from genlink::orig() and not from graphset.
        fitArps(true);
        // With RepClick the set goes to reharmonise as it stands, including notes merged in by
        // keepshow; otherwise the row's own set is put back. While p2active is set, neither
        // happens.
        if (!p2active) {
            if (mp->RepClick->Checked())
                reharmonise();
            else
                graphset = genlist[row].rowset;
        }
    }
    // C4
    directionMarks(Shift);
    // The release sets this flag and the left branch below clears it, so a second left press
    // without a release between them stops here and does not sound the chord again.
    if (!golabmousedown)
        return;
    clearMarks(keypos);
    clearMarks(fretpos);
    if (Button == mbLeft) {
        for (int i : CLEARORDER) {
            TArpBase *a = arpwindow(i);
            if (!listOn(a))
                continue;
            // Windows 2 and 3 leave the trigger alone; 1 and the three Alt. windows turn it off,
            // unless playback or a repeat is in progress.
            if ((i == 1 || i >= 4) && !storeplay && !mp->repeatbool && genlink::trigArp1())
                genlink::setTrigArp1(false);
            // The voicing is kept and the notes are ended while the window still has its count.
            // Setting arparcnt to 0 first would make it look empty to code that goes by that
            // count.
            a->keepVoicing();
            a->offmidi();
            a->arparcnt = 0;
        }
        if (kb->keepshow->Checked())
            kb->addshow = kb->pmr2set;
        // Any union made for keepshow ends here: the windows are loaded from the row's own set.
        graphset = genlist[row].rowset;
        mr2anum = genlist[row].rownum;
        for (int i = 1; i <= 6; ++i) {
            TArpBase *a = arpwindow(i);
            if (!listOn(a))
                continue;
            midiplayer->arponn = true;
            a->Arp1strbu = a->Arp1str;
            a->Arp1str = genlist[row].rowname;
            // Only the three main windows go back to their first begin and end; the Alt. windows
            // keep their current range.
            if (i <= 3) {
                a->begg = a->firstbeg;
                a->enn = a->firsten;
            }
            if (i == 1) {
                arp1run = true;
                arp3run = false;
                arp2run = false;
            }
        }
        // With "Strum" and a "List" window the keyboard plays twice: once here to load the
        // emptied windows, once below to sound.
        if (midiplayer->arponn && !PlayonClick->Checked())
            kb->notplayeddn(outputchan);
        if (PlayonClick->Checked() || Strum->Checked()) {
            if (fretmode)
                GuitarGraph->notplayeddn(outputchan);
            else
                kb->notplayeddn(outputchan);
            if (!mp->Showloop->Checked()) {
                if (Form1 && Form1->Keyboard1->Checked())
                    kb->setformname(1);
                else
                    GuitarGraph->setformname(1);
            }
        }
        // Disarms the second stage until a release sets the flag again.
        golabmousedown = false;
    } else if (Button == mbMiddle) {
        // Takes the first window in caption order that is not showing. With all six open, the
        // press starts nothing.
        for (int i = 1; i <= 6; ++i)
            if (!arpwindow(i)->Showing()) {
                listArpStart(i);
                break;
            }
    }
}

void showLoopStore()
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // Slots run from 1 to 20, and a position outside that range falls through to setorig. A stored
    // slot holds the set, the caption as it reads after setformname, and the shown keys of octaves
    // 3 to 6.
    const int k = mp->repshowloop;
    if (mp->RepClick->Checked() && mp->Showloop->Checked() && mp->Showloop->Caption() == "Lp2" &&
        mp->samsp > 1 && k >= 1 && k <= 20) {
        kb->hislist[k] = graphset;
        kb->setformname(1);
        kb->hislistcap[k] = kb->Caption();
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 3; o <= 6; ++o)
                kb->hislistint[k][pc][o] = keypos[pc]->shown[o];
        genlink::ShowloopClick();
    } else {
        mp->setorig();
    }
}

// C3: the player's stored loop takes the pressed chord.
// "Select All": every channel but the drums takes the chord, and no Mix row is chosen, until
// the replace is done.
void TGenerate::selectAllChannels()
{
    // There is one backup for each value, so every call needs its restoreChannels before the next;
    // a second call in a row would save the already widened channels over the real ones.
    genlink::chansetbu() = midiplayer->chanset;
    midiplayer->chanset = ALLBUT10;
    genlink::mixsetbu() = PianoGraph->mixbset;
    PianoGraph->mixbset = 0;
}

// The steps every replace of the loop's notes takes first; true when the player plays one
// note per channel, where the view plays the chord instead of the replace.
bool TGenerate::beginReplace(bool all)
{
    if (all)
        selectAllChannels();
    if (pianoroll->Showing())
        pianoroll->clearcells();
    genlink::enableSncrep();
    const bool onenote = kb1on || kbfbon;
    if (onenote)
        genlink::finishoffs();
    if (!docopchan && genlink::autoUndo())
        genlink::undoButClick();
    return onenote;
}

void TGenerate::restoreChannels()
{
    // Valid only after selectAllChannels, which fills the two backups.
    midiplayer->chanset = genlink::chansetbu();
    PianoGraph->mixbset = genlink::mixsetbu();
}

// The keyboard's Acc and then Trig patterns follow the classes the loop is being moved to,
// each on the notes its own marked keys allow; an empty result keeps the pattern's backup.
void TGenerate::reseedTrigPatterns() { trigrefitNow(); }

void TGenerate::reharmonise()
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    reseedTrigPatterns();
    if (!genlink::autoUndo() && !genlink::expand())
        genlink::Cop2chan();
    // Read once and kept, so that the restore at the end matches what beginReplace did even if the
    // setting changes in between.
    const bool all = genlink::selectAll();
    const bool onenote = beginReplace(all);
    if (fblink::loopRep()) {
        // Converts a loop number counted from 1 into a range: loop 3 with 16 per loop gives 32 to
        // 48. A spin value of 0 falls back to lastl.
        const int spin = mp->atloopSpin->Value();
        const int s = spin > 0 ? spin : mp->lastl;
        mp->loopfromvar = (s - 1) * mp->numinloop;
        mp->looptovar = s * mp->numinloop;
    }
    if (onenote) {
        if (doguitar)
            GuitarGraph->notplayeddn(outputchan);
        else
            kb->notplayeddn(outputchan);
    } else if (!genlink::dragonly()) {
        // The clock in use, dotimer or Timer1, is held off while AllChannel rewrites the notes, so
        // that no tick falls in the middle of the change. It is switched on afterwards whatever
        // its earlier state.
        const bool midiclock = Form1 && Form1->Defain->Checked();
        if (midiclock)
            mp->dotimer = false;
        else
            mp->Timer1->setEnabled(false);
        kb->AllChannel(true, graphset);
        if (midiclock)
            mp->dotimer = true;
        else
            mp->Timer1->setEnabled(true);
    }
    docopchan = false;
    if (all)
        restoreChannels();
    if (genlink::includeAcc())
        genlink::inclAcc();
}

// ------------------------------------------------------------------ D. release

void TGenerate::outlistMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    const bool fretmode = fretboardMode();
    if (playbnd && kb->bending) {
        kb->bending = false;
        if (!kb->keepbend->Checked())
            LayoutForm->undopitchbend();
        kb->pch = 0;
        kb->lastxx = 0;
    }
    if (rec->Checked())
        midiplayer->recing = false;
    if (keepBold()) {
        kb->pkeepposition->setChecked(false);
        GuitarGraph->KeepPosition->setChecked(false);
    }
    kb->lstdn = false;
    // Arms the next press, whichever button was released.
    golabmousedown = true;
    if (Button == mbLeft) {
        if (!PlayonClick->Checked()) {
            kb->tsetstrum.clear();
            GuitarGraph->tsetstrum.clear();
        }
        // The press sounded the chord on outputchan: end it there, whatever channel the
        // views play on themselves.
        if (!mp->RepClick->Checked() && !graphplay) {
            if (fretmode)
                GuitarGraph->notplayedup(outputchan);
            else
                kb->notplayedup(outputchan);
        }
    }
    // With PlayonClick or Strum the press has its own setformname step, so the release refreshes
    // the view only when both are off and the chord was not moved.
    if (!PlayonClick->Checked() && !Strum->Checked() && !crdmoved) {
        if (fretmode)
            GuitarGraph->setformname(1);
        else
            kb->setformname(1);
    }
    // The menu opens only if the pointer is in the column where it was pressed; vertical movement
    // is not compared.
    if (Button == mbRight && downx == X)
        GenPopupMenu->Popup(Left() + 300, Top() + 160);
    if (Button == mbLeft && !crdmoved && mp->RepClick->Checked()) {
        kb->newmidioutreset();
        if (mp->Showloop->Checked() && kb->setmain->Checked() && mp->Showloop->Caption() == "Lp")
            genlink::ShowloopClick();
        kb->allnumsset = relreplace::lpNotes(mp->lporig, mp->samsp);
        if (genlink::expand())
            genlink::clearChanxnum();
    }
    // The press emptied and refilled these windows, so their vcset is worked out again from the
    // notes they now hold.
    if (Button == mbLeft)
        for (int i = 1; i <= 6; ++i) {
            TArpBase *a = arpwindow(i);
            if (listOn(a))
                a->vcset = genfit::vcsetWide(pitches(a));
        }
}

// ------------------------------------------------------------------ hand-offs

void TGenerate::arpStop(int n)
{
    // tr.run points to the window's own run flag, which lets one routine stop any of the six. The
    // window is not tested for null, so n must name an existing one.
    TArpBase *w = arpwindow(n);
    *w->tr.run = false;
    w->offmidi();
}

void TGenerate::listArpStart(int n)
{
    const int row = selectedRow();
    if (row == 0)
        return;
    Tmidiplayer *mp = midiplayer;
    TArpBase *w = arpwindow(n);
    const bool alt = n >= 4;
    const bool midiclock = Form1 && Form1->Defain->Checked();
    if (n == 1 && !midiclock)
        mp->Timer1->setEnabled(true);
    if (n == 1 || n == 4)
        genlink::setTrigArp1(false);
    // Window 4 is always stopped first, a main window only if it is running or swarpflag is set,
    // and 5 and 6 are not stopped. This precedes setRunFlags, which may raise the flag again.
    if (n == 4 || (!alt && (*w->tr.run || mp->swarpflag)))
        arpStop(n);
    // Subtracting 3 maps windows 4 to 6 onto partners 1 to 3. The counts follow caption order,
    // which is why ArpF32 comes before ArpF22.
    if (alt)
        setRunFlags(genfit::listPartners(n - 3, genlink::tswarp(1), genlink::tswarp(2),
                                         genlink::tswarp(3), held(ArpForm2), held(ArpF32),
                                         held(ArpF22)),
                    true);
    else
        setRunFlags(genfit::listPartners(n, genlink::swarp1(), mp->swarp2, mp->swarp3,
                                         held(ArpForm), held(ArpF3), held(ArpF2)),
                    false);
    graphset = genlist[row].rowset;
    if ((n == 1 || n == 4) && w->KBPnt->Checked()) {
        PianoGraph->playonpt = false;
    }
    w->Arp1strbu = w->Arp1str;
    w->Arp1str = genlist[row].rowname;
    showRestored(w);
    // ArpOn is checked just for the load and cleared afterwards; a window the user had already
    // checked stays checked.
    const bool checkedHere = !w->ArpOn->Checked();
    if (checkedHere)
        w->ArpOn->setChecked(true);
    // Only the main windows load through the fretboard; an Alt. window goes through the keyboard
    // even in fretboard mode.
    if (!alt && fretboardMode()) {
        showRestored(GuitarGraph);
        if (Form1->Keyboard1->Checked())
            GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
        GuitarGraph->notplayeddn(outputchan);
    } else {
        PianoGraph->loaddriv(0);
        keyboardLoad(n);
        PianoGraph->numssetforarps();
        // Windows 3 and 6 need at least two notes to be set running here; with one or none the
        // flag keeps its value.
        if ((n == 3 || n == 6) && w->arparcnt > 1)
            *w->tr.run = true;
    }
    if (checkedHere)
        w->ArpOn->setChecked(false);
    if (!alt) {
        // Starting a main window unlocks its Alt. entry: window 2 enables item 5. The two chord
        // forms get the same unlock if they exist.
        listArpItems[n + 3]->setEnabled(true);
        for (TRelForm *f : {static_cast<TRelForm *>(Varianceform), static_cast<TRelForm *>(extsubchords)})
            if (f)
                f->enableAlt(n);
    }
    if (n != 3 && n != 6 && midiclock)
        mp->dotimer = true;
    if (alt)
        w->vcset = genfit::vcsetWide(pitches(w));
}
