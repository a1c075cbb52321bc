// Playing a relation list: the press, release and drag of its rows, the arpeggiators' follow,
// reload and spread, the re-harmonising press of Player 1 and the channel replacement. The three
// windows run these as one algorithm; relplay::playTraits says where they differ.
#include "chordlists/RelWindow.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "editors/LoopNotes.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

namespace {

bool fretMode() { return Form1 && Form1->Fretboard1->Checked(); }
bool kbVoicings() { return Form1 && Form1->Keyboard1->Checked(); }
bool midiClock() { return Form1 && Form1->Defain->Checked(); }
bool listOn(const TArpBase *a) { return a && a->ArpOn->Checked(); }
// Clamping arparcnt to the size of arprec keeps a negative or too large count from indexing
// outside the records. A null window holds no notes.
int held(const TArpBase *a) { return a ? std::clamp<int>(a->arparcnt, 0, int(a->arprec.size())) : 0; }

// The pitches keep the order of arprec, which ArpFits::store relies on when it writes them back by
// the same index.
std::vector<int16_t> pitches(const TArpBase *a)
{
    std::vector<int16_t> v;
    for (int i = 0; i < held(a); ++i)
        v.push_back(a->arprec[size_t(i)].arpnotes);
    return v;
}

// The Player's trigger of Arp1's "Trig Plyr": the spin's count of plays.
void triggerPlayer()
{
    // Nothing plays unless arptrigplyr is set and Arp1's form exists; a spin value of 0 also plays
    // nothing.
    if (!midiplayer || !midiplayer->arptrigplyr || !ArpForm)
        return;
    for (int i = 0; i < ArpForm->trigplyrspin->Value(); ++i)
        midiplayer->playstored();
}

}  // namespace

// ---------------------------------------------------------------- the arpeggiators as the fit sees them

namespace {
// The follow's order by window number: "Arp1", "Arp3", "Arp2", "Arp1 Alt.", "Arp3 Alt.", "Arp2 Alt.".
constexpr int FOLLOW[6] = {1, 3, 2, 4, 6, 5};
}  // namespace

// Takes a snapshot of the arpeggiators, so that the fit works on plain values and store() writes
// the outcome back. wins is indexed by window number, so slot 0 stays unused. order points into
// wins, which therefore gets its full size here and must not be resized afterwards. A missing
// window leaves a null in order, so the places of the others do not shift.
ArpFits::ArpFits(bool maximisedFollows) : wins(7)
{
    for (int i : FOLLOW) {
        TArpBase *a = arpwindow(i);
        if (!a) {
            order.push_back(nullptr);
            continue;
        }
        genfit::FitWin &f = wins[size_t(i)];
        f.notes = pitches(a);
        f.setLo = a->tr.setLo;
        f.setHi = a->tr.setHi;
        f.showing = a->Showing();
        f.listclk = a->listclk->Checked();
        // With maximisedFollows false, a maximised window is passed to the fit as minimised too.
        f.minimised = a->WindowState() == wsMinimized || (!maximisedFollows && a->WindowState() == wsMaximized);
        f.playstores = a->playstoresbool;
        f.recstore = a->recstore;
        f.firstWin = i == 1;
        f.curset = a->curset;
        f.prevset = a->prevset;
        f.vcset = a->vcset;
        f.recstoreact = a->recstoreact;
        order.push_back(&f);
    }
}

std::vector<genfit::FitWin *> ArpFits::mains() const { return {order.begin(), order.begin() + 3}; }

// Only the pitches and the four set fields go back; the rest of the snapshot is input to the fit.
// The row count is the one read by the constructor, so arparcnt itself is left as it was.
void ArpFits::store()
{
    for (int i : FOLLOW) {
        TArpBase *a = arpwindow(i);
        if (!a)
            continue;
        const genfit::FitWin &f = wins[size_t(i)];
        for (size_t r = 0; r < f.notes.size(); ++r)
            a->arprec[r].arpnotes = f.notes[r];
        a->curset = f.curset;
        a->prevset = f.prevset;
        a->vcset = f.vcset;
        a->recstoreact = f.recstoreact;
    }
}

std::string TRelForm::rowText() const
{
    return rl.itemIndex >= 0 && rl.itemIndex < int(rl.items.size()) ? rl.items[size_t(rl.itemIndex)] : "";
}

// ---------------------------------------------------------------- press

// The row under the pointer becomes the selected one; below the last row the selection stays.
void TRelForm::pickRow(int X, int Y)
{
    const int at = list->ItemAtPos(X, Y, true);
    if (at >= 0)
        list->setItemIndex(at);
}

void TRelForm::listMouseDown(TObject *, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft)
        pickRow(X, Y);
    // The row is picked before the pull, since everything below works from rl and not from the
    // list control.
    pull();
    pcset chord = 0;
    if (!rowchord(rl, chord))
        return;  // no row: nothing to show, sound or hand on
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    TGenerate *g = Generate;
    if (!mp || !kb || !g || !GuitarGraph)
        return;
    // The press point serves twice: listMouseMove tests its small zone around it, and listMouseUp
    // compares X with it before opening the menu.
    downx = X;
    downy = Y;
    if (Button == mbLeft)
        rowheld = true;
    const bool fret = fretMode();
    const bool play = g->PlayonClick->Checked(), strum = g->Strum->Checked();
    if (Button == mbMiddle && pt().middleNh && rl.nhMode()) {
        graphset = rl.alset;
        rellink::scaleList();
    }
    if (Button == mbLeft) {
        // lastindx counts from 1 while itemIndex counts from 0, so the first row is stored as 1.
        // The drag compares against it to see a row change.
        rl.lastindx = rl.itemIndex + 1;
        if (g->contstrumcb->Checked())
            genlink::contstrum() = false;
        // Chooses the channels a later drag will bend, one bit for each. Without RepClick it is
        // the keyboard's channel alone: pianochan 3 gives bit 3. For the main loop, chansused is
        // taken if it lies wholly inside chanset, otherwise chanset: used 1 and 2 within 1, 2, 3
        // gives 1 and 2, but used 1 and 5 gives 1, 2, 3.
        if (pt().pitchBend && kb->PitchBend->Checked()) {
            if (!mp->RepClick->Checked())
                kb->pbendchans = chanset32{1} << kb->pianochan;
            else if (kb->setmain->Checked())
                kb->pbendchans = (mp->chansused & ~mp->chanset) == 0 ? mp->chansused : mp->chanset;
            else if (kb->setacc->Checked())
                kb->pbendchans = mp->chans2used;
            else
                kb->pbendchans = mp->chanset3;
        }
        if (pt().recFromGen && g->rec->Checked())
            midiplayer->recing = true;
        const bool keep = g->keepUnderlined();
        kb->pkeepposition->setChecked(keep);
        GuitarGraph->KeepPosition->setChecked(keep);
        // Cleared here so that arpreload can set it again if an arpeggiator listens to the list;
        // both the reload and the drag sound the keyboard by it.
        midiplayer->arponn = false;
        kb->lstdn = true;
        fit.listclked = false;
        // The former graphset must be saved in aset before the row's chord overwrites it. The two
        // are joined only while Arp1's window is hidden and neither play nor strum is on: C E G
        // followed by D F A then shows all six classes.
        const bool combn = kb->keepshow->Checked();
        if (combn)
            aset = graphset;
        graphset = chord;
        if (combn && !(ArpForm && ArpForm->Showing()) && !play && !strum)
            graphset = pcset(graphset | aset);
        if (fret) {
            GuitarGraph->gmr2set = graphset;
            GuitarGraph->loaddriv(0);
            // Refreshes the chord tones that dragStep walks along.
            mp->setorig();
        } else {
            if (pt().clearMarksFirst)
                clearMarks(keypos);
            kb->loaddriv(0);
            showLoopStore();
        }
        // The strum set is copied after the loading, so it holds the voicing of this press. The
        // release clears it again.
        if (!play && strum)
            kb->tsetstrum = kb->midnumset;
        // The follow has to come before arpreload, which sets the listening windows' arparcnt to 0
        // and would leave the fit no notes to move.
        arpfollow(true);
        // With RepClick on, listreplace works from graphset as it stands, a joined former chord
        // included. With it off, graphset returns to the row's own chord, so the join served the
        // loading only.
        if (!p2active) {
            if (mp->RepClick->Checked())
                listreplace();
            else
                graphset = chord;
        }
        // listMouseUp resumes the clock under this same condition, so the two tests must stay
        // alike.
        if (rellink::interrupt() && (storeplay || mp->repeatbool))
            rellink::pauseClock();
    }
    g->directionMarks(Shift);
    clearMarks(fretpos);
    clearMarks(keypos);
    // arpreload already sounds the keyboard when an arpeggiator listens and Play on Click is off.
    // The part after it serves play and strum, in whichever view is active and on the output
    // channel.
    if (Button == mbLeft) {
        arpreload();
        if ((play || strum) && (!pt().soundNeedsNoKbfb || !kbfbon)) {
            if (fret)
                GuitarGraph->notplayeddn(g->outputchan);
            else if (kbVoicings())
                kb->notplayeddn(g->outputchan);
        }
    }
    if (kbVoicings())
        kb->setformname(1);
    else
        GuitarGraph->setformname(1);
}

// ---------------------------------------------------------------- release

void TRelForm::listMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    TGenerate *g = Generate;
    if (!mp || !kb || !g || !GuitarGraph)
        return;
    // Runs only if the drag really bent. The bend is undone unless keepbend is checked, but pch
    // returns to 0 either way, so the next drag counts from the centre.
    if (pt().pitchBend && kb->PitchBend->Checked() && kb->bending) {
        kb->bending = false;
        if (!kb->keepbend->Checked())
            LayoutForm->undopitchbend();
        kb->pch = 0;
        kb->lastxx = 0;
    }
    kb->lstdn = false;
    if (Button == mbLeft)
        rowheld = false;
    if (rellink::interrupt() && (storeplay || mp->repeatbool))
        rellink::resumeClock();
    if (Button == mbLeft) {
        if (!g->PlayonClick->Checked()) {
            kb->tsetstrum.clear();
            GuitarGraph->tsetstrum.clear();
        }
        if (fretMode() && !graphplay)
            GuitarGraph->notplayedup(g->outputchan);
        else if (kbVoicings() && !graphplay)
            kb->notplayedup(g->outputchan);
    }
    // The release must be at the very X of the press. A drag under way has set downx to 0, which
    // keeps the menu from opening at its end.
    if (Button == mbRight && X == downx && listPopup)
        listPopup->Popup(Left() + 300, Top() + 160);
    if (Button == mbLeft) {
        if (mp->RepClick->Checked())
            listreplaceup();
        arpvoicespread();
    }
}

// ---------------------------------------------------------------- arpeggiators

void TRelForm::arpfollow(bool press)
{
    if (!midiplayer)
        return;
    // Snapshot, fit, write back. The member fit lives on between events, so the follow of a press
    // and those of the row changes after it share one state; press tells the two cases apart.
    ArpFits f(false);
    relplay::follow(fit, f.order, genlink::orig(), midiplayer->bgn, midiplayer->en, genlink::mixAll(), rl.kind, press);
    f.store();
}

// Works in two passes, so that every listening window is silenced and emptied before the first one
// gets the new row. The caller must have checked the player, keyboard and generator forms.
void TRelForm::arpreload()
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    for (int i = 1; i <= 6; ++i) {
        TArpBase *a = arpwindow(i);
        if (!listOn(a))
            continue;
        // Arp1's trigger is dropped only while storeplay is off and the flag chosen by the trait,
        // repeatbool or playpause, is off too. Window 4 can drop it only in the windows whose
        // trait allows that.
        if ((i == 1 || (i == 4 && pt().reloadAltUntrig)) && genlink::trigArp1() && !storeplay &&
            !(pt().reloadAltUntrig ? mp->repeatbool : playpause))
            genlink::setTrigArp1(false);
        // keepVoicing and offmidi run while arparcnt still counts the sounding notes; zeroing it
        // first would make the window appear empty to them.
        a->keepVoicing();
        a->offmidi();
        a->arparcnt = 0;
    }
    if (kb->keepshow->Checked())
        kb->addshow = kb->pmr2set;
    for (int i = 1; i <= 6; ++i) {
        TArpBase *a = arpwindow(i);
        if (!listOn(a))
            continue;
        a->setloaded = 0;
        midiplayer->arponn = true;
        // The former row text is kept in Arp1strbu before the new one replaces it.
        a->Arp1strbu = a->Arp1str;
        a->Arp1str = rowText();
    }
    // listMouseDown cleared arponn, so it is true here when the loop above found a listening
    // window.
    if (midiplayer->arponn && !Generate->PlayonClick->Checked())
        kb->notplayeddn(kb->pianochan);
}

// Measured at the release, so vcset describes the pitches as the drag left them. The next ArpFits
// reads it back as input to the fit.
void TRelForm::arpvoicespread()
{
    for (int i : {1, 2, 3, 4, 6, 5}) {
        TArpBase *a = arpwindow(i);
        if (listOn(a))
            a->vcset = relplay::voiceSpread(pitches(a));
    }
}

// ---------------------------------------------------------------- Player 1 on a press

void trigrefitNow()
{
    // Copies the trigger state into a plain struct, lets relplay::trigrefit work on it, and writes
    // back the five fields at the end. A new field that the algorithm changes needs a line in both
    // blocks.
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *mp = midiplayer;
    relplay::TrigRefit t;
    t.accOn = kb->acctrig->Checked();
    t.holdacc = kb->holdacc;
    t.dragonly = genlink::dragonly();
    t.qtrigaccf = kb->qtrigaccf;
    t.trigchange = kb->trigchange;
    t.trigOn = kb->onptchan->Checked();
    t.holdonptchan = kb->holdonptchan;
    t.trigaccf = kb->trigaccf;
    t.trigtmp22 = genlink::accAllowed();
    t.trigtmp2 = genlink::trigAllowed();
    t.qtrigacc = kb->qtrigacc;
    t.trigacc = kb->trigacc;
    t.globrepset = genlink::globrepset();
    t.chans2used = mp->chans2used;
    // True on every second timer count: 6 gives true, 7 gives false.
    t.evenTick = mp->mtimercnt % 2 == 0;
    t.onpt = kb->onpt;
    t.chnopt = kb->chnopt;
    t.qtrigacc2 = kb->qtrigacc2;
    t.trigacc2 = kb->trigacc2;
    t.midnumset = kb->midnumset;
    relplay::trigrefit(t, [](int pc, int k) { return int(LayoutForm->plonums[pc][k].note); });
    kb->onpt = t.onpt;
    kb->chnopt = t.chnopt;
    kb->qtrigacc2 = t.qtrigacc2;
    kb->trigacc2 = t.trigacc2;
    kb->midnumset = t.midnumset;
}

// Fits Player 1 to graphset. The triggers are refitted first, then the channels are copied or
// undone, and only then are they re-harmonised. With kb1on or kbfbon the notes are just sounded
// and the channels stay as they are.
void TRelForm::listreplace()
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    TGenerate *g = Generate;
    trigrefitNow();
    if (!genlink::autoUndo() && !genlink::expand())
        genlink::Cop2chan();
    const bool all = genlink::selectAll();
    if (all)
        g->selectAllChannels();
    const bool onenote = kb1on || kbfbon;
    if (onenote)
        genlink::finishoffs();
    // docopchan, set by AllChannels1Click, holds back undoButClick for one press; it is cleared
    // further down.
    if (!g->docopchan && genlink::autoUndo())
        genlink::undoButClick();
    const bool lp = fblink::loopRep();
    const int s = mp->atloopSpin->Value();
    // Section k covers numinloop * (k - 1) to numinloop * k: with 384 to a section, section 3 runs
    // from 768 to 1152. A spin of 0 names no section, so lastl stands in.
    const auto sectionWindow = [&] {
        const int k = s > 0 ? s : mp->lastl;
        mp->loopfromvar = mp->numinloop * (k - 1);
        mp->looptovar = mp->numinloop * k;
    };
    if (lp)
        sectionWindow();
    if (onenote) {
        if (fretMode())
            GuitarGraph->notplayeddn(g->outputchan);
        else
            kb->notplayeddn(g->outputchan);
    } else if (!genlink::dragonly()) {
        if (pt().modego2 && genlink::modeSpined(false))
            genlink::modego2();
        {
            // The inner braces end the hold as soon as AllChannel is done, so the clock does not
            // wait for the lines below.
            ClockHold hold(mp->Timer1, mp->dotimer, midiClock());
            kb->AllChannel(true, graphset);
        }
        // Unchecking playvconly also lifts the restriction from later replacements, as replaceIn
        // reads that box.
        if (pt().globrep) {
            midiplayer->replacegroup->globrepset = rs.mmmset;
            kb->playvconly->setChecked(false);
        }
    }
    g->docopchan = false;
    // Sets the window again after the replacement. With a section chosen it is that section,
    // otherwise the whole length of the loop in use, and no longer the lastl section set above.
    if (pt().windowBack && lp) {
        if (s > 0) {
            sectionWindow();
        } else {
            mp->loopfromvar = 1;
            mp->looptovar = kb->setmain->Checked() ? mainloop : kb->setacc->Checked() ? mp->accLoopLength() : acc2loop;
        }
    }
    // Pairs with selectAllChannels above; an early return between the two would leave all channels
    // selected.
    if (all)
        g->restoreChannels();
    if (genlink::includeAcc() && !mp->repeatbool)
        genlink::inclAcc();
}

// The loop's notes are gathered afresh after the press changed the channels, but only for the main
// loop and while the button reads "Lp".
void TRelForm::listreplaceup()
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    kb->newmidioutreset();
    if (mp->Showloop->Checked() && mp->Showloop->Caption() == "Lp" && kb->setmain->Checked()) {
        genlink::ShowloopClick();
        kb->allnumsset = relreplace::lpNotes(mp->lporig, mp->samsp);
        if (genlink::expand())
            genlink::clearChanxnum();
    }
}

// ---------------------------------------------------------------- drag

void TRelForm::listMouseMove(TObject *, TShiftState Shift, int X, int Y)
{
    // The comparison is exact, so a drag with both buttons or with a modifier key held is ignored.
    const bool left = Shift == TShiftState{ssLeft}, right = Shift == TShiftState{ssRight};
    if (!left && !right)
        return;
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    TGenerate *g = Generate;
    if (!mp || !kb || !g || !GuitarGraph)
        return;
    pickRow(X, Y);
    pull();
    pcset chord = 0;
    if (!rowchord(rl, chord))
        return;  // no row: nothing moves
    const int row = rl.itemIndex + 1;
    const bool changed = row != rl.lastindx;
    // 2. near the press point
    if (X >= downx - 10 && X <= downx + 10 && Y >= downy - 5 && Y <= downy + 5) {
        // Inside the zone a move can only trigger the Player, and nothing is loaded. X 137 leaves
        // 7, so with poffvar 7 it triggers, as does any move onto another row. lastindx is not
        // updated here, so a row change stays pending until the pointer leaves the zone.
        const int rem = X % 10;
        if (mp->arptrigplyr && (rem == g->poffvar || changed))
            triggerPlayer();
        return;
    }
    // 3. pitch bend on the loaded row
    if (pt().pitchBend && kb->PitchBend->Checked() && !changed) {
        if (X > lastx - 2 && X < lastx + 2)
            return;
        if (g->contstrumcb->Checked())
            genlink::contstrum() = false;
        downx = 0;
        // Each handled move changes pch by one step whatever the distance, and pch stays within
        // -64 to 63. The limit is tested again after pitchbendclk, because that call may have
        // changed pch.
        if (X < kb->lastxx) {
            kb->pchgreater = true;
            if (kb->pch == -64 && kb->xtpb->Checked())
                kb->pitchbendclk();  // the stored notes move down and the bend goes on from the top
            if (kb->pch > -64)
                --kb->pch;
        } else if (X > kb->lastxx) {
            kb->pchgreater = false;
            if (kb->pch == 63 && kb->xtpb->Checked())
                kb->pitchbendclk();
            if (kb->pch < 63)
                ++kb->pch;
        }
        kb->bending = true;
        // pch goes out as 0 to 127 with 64 as the centre: one step left from 0 gives -1, sent as
        // 63. Bit c stands for channel c, so bit 0 is not used.
        for (int c = 1; c <= 16; ++c)
            if ((kb->pbendchans >> c) & 1u)
                LayoutForm->pitchbend(kb->pch + 64, kb->pch + 64, c);
        kb->lastxx = int16_t(X);
        lastx = X;
        return;
    }
    // 4. move threshold
    if (!changed && X > lastx - 16 && X < lastx + 16)
        return;
    if (g->contstrumcb->Checked())
        genlink::contstrum() = false;
    // Moves the zone around the press point away, so coming back there counts as dragging.
    downx = 0;
    if (pt().moveClearsDowny)
        downy = 0;
    // On the same row the voicing must be free to move, so both keep-position boxes go off and the
    // direction is set. loadRow switches them on again for a new row.
    if (!changed) {
        GuitarGraph->KeepPosition->setChecked(false);
        kb->pkeepposition->setChecked(false);
        GuitarGraph->dir = kb->pdir = int16_t(X > lastx ? 1 : -1);
    } else {
        loadRow(row, chord);
    }
    // 6. patterns and stored notes, release and sounding
    const TMouseButton button = left ? mbLeft : mbRight;
    const int oc = g->outputchan;
    if (!fretMode()) {
        bool secondPath = false;
        if (!kb1on && !kbfbon) {
            dragStep(button, X);
            if (!kb->distlist->Checked())
                genlink::endDragChord(false, kb->midnumset, oc);
        } else {
            genlink::endDragChord(true, {}, 0);
        }
        // Without play, strum or kbfbon the keyboard sounds only for a listening arpeggiator. The
        // other path ends the old row's notes before sounding the new ones.
        if (!g->PlayonClick->Checked() && !g->Strum->Checked() && !kbfbon) {
            if (midiplayer->arponn)
                kb->notplayeddn(oc);
        } else {
            secondPath = true;
            if (changed)
                kb->notplayedup(oc);
            kb->notplayeddn(oc);
            if (changed)
                kb->setformname(1);
            if (!g->PlayonClick->Checked() && g->Strum->Checked() && !g->playkp)
                kb->tsetstrum = kb->midnumset;
        }
        if (pt().trigAfterEither || secondPath)
            triggerPlayer();
    } else {
        if (changed)
            GuitarGraph->notplayedup(oc);
        GuitarGraph->notplayeddn(oc);
        if (changed)
            GuitarGraph->setformname(1);
    }
    // 7. the arpeggiators step on the same row, left button only
    if (lastlastindx == rl.lastindx && left) {
        ArpFits f(false);
        genfit::step(fit, f.order, genlink::orig(), mp->bgn, mp->en, genlink::mixAll(), X - lastx,
                     g->PlayonClick->Checked() || g->Strum->Checked(), false, false);
        f.store();
    }
    lastx = X;
    lastlastindx = rl.lastindx;
}

// Puts a newly entered row in force. lastindx is set here, before the caller reaches dragStep,
// which can then tell a row change from a step on the same row.
void TRelForm::loadRow(int row, pcset chord)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    if (!Generate->PlayonClick->Checked())
        kb->setCaption("");
    GuitarGraph->KeepPosition->setChecked(true);
    kb->pkeepposition->setChecked(true);
    rl.lastindx = row;
    graphset = chord;
    const bool fret = fretMode();
    if (fret) {
        GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
    } else {
        kb->loaddriv(0);
    }
    mp->setorig();
    if (mp->RepClick->Checked() && !genlink::dragonly()) {
        ClockHold hold(mp->Timer1, mp->dotimer, midiClock());
        if (!kb1on && !kbfbon) {
            if (fret)
                GuitarGraph->AllChannel();
            else
                kb->AllChannel(true, graphset);
        }
    }
    arpfollow(false);
}

// Moves the trigger patterns, and with RepClick the stored notes, one chord tone in the drag's
// direction. The first move onto a row returns at once, since loadRow has just fitted everything
// to it.
void TRelForm::dragStep(TMouseButton button, int X)
{
    if (lastlastindx != rl.lastindx)
        return;
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    const int dir = relplay::stepDir(X, lastx);
    // The keyboard view's copy of the chord tones, which every setorig refreshes: the press's
    // as well as a row change's, so a drag on the row just pressed walks to that row's tones.
    const noteset &C = mp->replacegroup->origtmp2;
    if (kb->onptLp->Checked() && kb->trigchange && !kb->holdonptlp && genlink::lpnew())
        relplay::patternStep(kb->onptloop2, dir, C);
    if (kb->onptLp->Checked() && kb->trigchange && !kb->holdonptlp)
        relplay::patternStep(kb->onptloop, dir, C);
    if (kb->onptchan->Checked() && kb->trigchange && !kb->holdonptchan)
        relplay::patternStep(kb->onpt, dir, C);
    // The stepped accompaniment pattern must also be passed on to chnopt, so both calls stay under
    // one condition.
    if (kb->acctrig->Checked() && kb->trigchange && !kb->holdacc) {
        relplay::patternStep(kb->onptacc, dir, C);
        relplay::accToChannels(kb->onptacc, kb->chnopt);
    }
    if (!mp->RepClick->Checked())
        return;
    // Holds the clock to the end of the method, while the stored notes are changed.
    ClockHold hold(mp->Timer1, mp->dotimer, midiClock());
    const bool main = kb->setmain->Checked(), acc = !main && kb->setacc->Checked();
    const int32_t len = main ? mainloop : acc ? mp->accLoopLength() : acc2loop;
    // Writes loopfromvar and looptovar, which are read into r.from and r.to below.
    relplay::dragWindow(fblink::loopRep(), mp->atloopSpin->Value(), mp->lastl, mp->numinloop, len,
                        mp->loopfromvar, mp->looptovar);
    if (kb->trigchange && GuitarGraph->onptchan->Checked()) {
        if (!GuitarGraph->trigaccf)
            relplay::fretPatternStep(GuitarGraph->onpt, dir, C);
        else if (button == mbLeft)
            relplay::noteListStep(mp->gmmf1st, dir, C);
    }
    // The channels, length and list all follow the same choice of main, acc or third loop; a mix
    // would move notes of one loop by the rules of another. Only the main loop is limited to the
    // window.
    relplay::ListStep r;
    r.dir = dir;
    r.left = button == mbLeft;
    r.filtered = genlink::useflt() && (mp->kblpleft || mp->secdancemid);
    r.tmonly = &kb->tmonlyset;
    r.selfilter = selfilter;
    r.chans = main ? mp->chanset : acc ? mp->chans2used : mp->chanset3;
    r.len = len;
    r.useWindow = main;
    r.from = mp->loopfromvar;
    r.to = mp->looptovar;
    r.noteOff = loopnotes::off();
    r.findoff = [kb](int16_t from, int16_t to, int chan, int32_t time) { kb->findoff(from, to, int16_t(chan), time); };
    relplay::listStep(main ? mainst : acc ? mp->mfsustst : mp->ntrlst, C, r);
}

// ---------------------------------------------------------------- channel replacement

relreplace::ReplaceIn TRelForm::replaceIn(bool n13)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    ReplaceCtl &rc = genlink::replaceCtl(false);
    relreplace::ReplaceIn in;
    in.head = mp->targetlist();
    in.chans = mp->targetchans();
    // A large chord, more than 7 notes, widens the channels to ALLBUT10 if the window's trait,
    // falled and a nonzero channel spin agree.
    if (n13 && pt().useReplaceOverride && kb->falled && kb->mr2setcnt > 7 && mp->playchanspin->Value() != 0)
        in.chans = ALLBUT10;
    in.mixb = kb->mixbset;
    in.vconly = kb->playvconly->Checked();
    // A live pointer: pitches marked during the replacement go straight into the keyboard's set.
    in.vcset = &PianoGraph->vconlyset;
    in.selfilter = selfilter;
    in.selectAll = !n13 && genlink::selectAll();
    in.from = mp->loopfromvar;
    in.to = mp->looptovar;
    in.mainloop = mainloop;
    in.numinloop = mp->numinloop;
    in.atloopSpin = mp->atloopSpin->Value();
    in.samSpin = mp->samSpin->Value();
    in.modeSpin = rc.modeSpin;
    in.downrepl = rc.downrepl;
    in.arrange = rc.arrange;
    in.arrow = scalefit::arrowOf(mp->mcrepup, mp->mcrepupdn);
    in.arrowLit = kb->arrow;
    in.downrepdn = mp->downrepdn;
    in.findoff = [kb](int16_t from, int16_t to, int chan, int32_t time) { kb->findoff(from, to, int16_t(chan), time); };
    in.allChannel = [kb](pcset s) { kb->AllChannel(true, s); };
    in.arange = [](pcset s) { genlink::arange(false, s); };
    in.finishoffs = [] { genlink::finishoffs(); };
    return in;
}

// The chord comes from the selector's TransValue when listspin is on, otherwise from the selected
// row. It acts only during storeplay and for Player 1.
void TRelForm::N13Cl(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    if (!pt().ownReplace || !mp || p2active || !storeplay)
        return;
    pull();
    const ReplaceCtl &rc = genlink::replaceCtl(false);
    const ListSelector &ls = rellink::selector(false);
    const int indx = ls.listspin ? ls.TransValue : rl.itemIndex + 1;
    pcset target = 0;
    if (indx != 0)
        target = relreplace::targetChord(rl, indx, isExt() && rl.nhMode() ? rl.itemIndex + 1 : 0);
    const int sec = mp->atloopSpin->Value();
    // With modeused the section's own chord wins: spin 3 takes lpsets[3]. Spin 0 keeps the row's
    // chord, as only 1 to 16 may index the array.
    if (rc.modeused && (sec > 0 || indx == ls.TransMax) && sec >= 1 && sec <= 16)
        target = rc.lpsets[sec];
    // An empty target is passed as index 0, which stops the run before the search for
    // replacements.
    relreplace::n13cl(rs, replaceIn(true), rl.kind, target ? indx : 0, target);
}

// Copies the channels first if docopchan asks for it, then replaces. The copy reads both
// modeSpined flags, so they may be cleared only after it. With Player 2 active the work ends
// before the replacement.
void TRelForm::AllChanns()
{
    Tmidiplayer *mp = midiplayer;
    TGenerate *g = Generate;
    rs.lm = rs.m;
    if (g->docopchan) {
        if (p2active) {
            if (!genlink::modeSpined(true) && zmidiplayer)
                zmidiplayer->Cop2chan();
        } else if (!genlink::modeSpined(false) && !genlink::expand()) {
            mp->Cop2chan();
        }
    }
    genlink::modeSpined(true) = false;
    genlink::modeSpined(false) = false;
    pull();
    const int indx = rl.itemIndex + 1;
    const pcset target = indx ? relreplace::targetChord(rl, indx, isExt() && rl.nhMode() ? indx : 0) : 0;
    if (p2active)
        return;
    relreplace::allChanns(rs, replaceIn(false), rl.kind, target ? indx : 0, target);
}

void TRelForm::AllChannels1Click(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    if (!mp || !kb || !Generate)
        return;
    if (storeplay || mp->repeatbool || mp->atplyr) {
        // modego2 has to be called before AllChanns, which clears the flag tested here.
        if (!p2active && !mp->RepClick->Checked() && genlink::modeSpined(false))
            genlink::modego2();
        AllChanns();
    }
    // Set after the replacement, so it takes effect at the next one.
    Generate->docopchan = true;
    if (mp->Showloop->Checked() && kb->setmain->Checked()) {
        genlink::ShowloopClick();
        kb->allnumsset = relreplace::lpNotes(mp->lporig, mp->samsp);
    }
}
