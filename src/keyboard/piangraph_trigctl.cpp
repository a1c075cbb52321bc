// The controls of the Trig, Acc and Lp triggers: switching them on and off, r, Hold, ST/Fill,
// Syncop, Shift, "=", the r labels, Chan Only, Invert, Offset, Distrib Chan, R.C./List, KB Lp.
// Most act on every trigger that is checked and not on Hold.
#include "keyboard/piangraph.h"
#include "keyboard/OnPointControls.h"
#include "editors/voiceinfoUnit.h"

#include "arps/Arp.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <initializer_list>

using namespace kbtrig;

namespace {
// Runs the three triggers from their check boxes and shared buttons. Checking or unchecking a box
// resets that trigger's state, and switching off first ends the notes it still holds; the other
// handlers change single settings of a running trigger. Most of them loop over Trig, Acc and Lp
// and skip one that is unchecked or held, so a press can change several triggers at once. The
// buttons' captions are shared too and show the last trigger written. The arpeggiators listen to
// some of the same buttons while holdtrigarp is off. The builder at the end creates the row of
// controls and connects the handlers.
TFontStyles markstyle(const TrigFields &t)
{
    TFontStyles s;
    // Bold needs both flags and wins over italic, so a trigger in exact mode never shows as
    // sectional.
    if (t.exact && t.doexact)
        s.add(fsBold);
    else if (t.sectmode)
        s.add(fsItalic);
    s.add(t.hold ? fsStrikeOut : fsUnderline);
    return s;
}
}  // namespace

// Both Lp voices answer to the one onptLp box.
TCheckBox *TPianoGraph::trigbox(Kind k)
{
    return k == Acc ? acctrig : (k == Lp || k == Lp2) ? onptLp : onptchan;
}

// The usual gate of the handlers below: a held trigger keeps its settings while the shared buttons
// change the others.
bool TPianoGraph::trigactive(Kind k) { return trigbox(k)->Checked() && !trigrec(k).hold; }

void TPianoGraph::trigmark(Kind k) { trigbox(k)->Font().setStyle(markstyle(trigrec(k))); }

bool TPianoGraph::anymarked() const
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            if (keypos[pc]->marked[s])
                return true;
    return false;
}

// Puts the walk back to 0.59, the same start value the box clicks give it. Lp keeps its lnx.
void TPianoGraph::restartmap(Kind k)
{
    TrigFields &t = trigrec(k);
    t.x = 0.59;
    if (k != Lp)
        t.lnx = 0.59;
}

// Gives playonpt its value after a box or Hold changes. With Trig checked and held, and the other
// two unchecked, the result is true; a checked Lp makes it false, held or not.
bool TPianoGraph::nochecked_unheld() const
{
    // Lp counts while held.
    return !(onptchan->Checked() && !holdonptchan) && !(acctrig->Checked() && !holdacc) &&
           !onptLp->Checked();
}

// The notes of the Main note-ons a newly checked trigger may walk over.
noteset TPianoGraph::mainnotesforwalk()
{
    noteset s;
    // Besides collecting, the walk clears match on every node it passes, even on those it then
    // leaves out: channel 10, notes up to 30, and times past mainloop.
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        n->match = false;
        if (n->midion && n->midichan != 10 && n->midinum > 30 && n->miditime <= mainloop)
            s.add(n->midinum);
    }
    return s;
}

// Callers that still need one of these boxes must read it first, as onptchanClick does with
// mvonpnt before copymf.
void TPianoGraph::uncheckonpointboxes()
{
    for (TCheckBox *b : {plussoff, Oct, mvonpnt, tmonpnt, mutetime, Chnonpnt, vol, NoteLength})
        b->setChecked(false);
    kbonpoint::hiddenboxes().addpnt->setChecked(false);
}

// holdlp is left out because the box clicks switch it on and off themselves.
void TPianoGraph::settriggercontrols(bool on)
{
    for (TControl *c : std::initializer_list<TControl *>{fillbut, reset59, modsync, shifttrig})
        c->setEnabled(on);
}

// ------------------------------------------------------------------ the trigger boxes

void TPianoGraph::onptchanClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    // From here to the test of the box, the resets run whether Trig was just checked or unchecked.
    // Hold, exact and section modes are dropped either way.
    m->trigformidiinplyd = true;
    m->srpt2 = false;
    midiplayer->trigrstp = 0;
    newmidioutreset();
    chanonlyplus = stoptrig = holdonptchan = trigsectionset = trigexact = false;
    Store->setChecked(false);
    onptchan->Font().setStyle(TFontStyles{fsUnderline});
    trigaccfi = 1;
    replfortrig.clear();
    trigacc.clear();
    trigacc2.clear();
    nmset.clear();
    resetcnt = lastchnopti = 0;
    pchansusedv = false;
    // Syncop and Offset captions are shared by the three triggers, so they and Trig's divisor are
    // reset only when neither of the others is on.
    if (!onptLp->Checked() && !acctrig->Checked()) {
        keepvp1 = false;
        trigslow = 1;
        reset59->setCaption("Syncop.0");
        trigslowrem = 0;
        trigslowset.clear();
        offset->setCaption("Offset");
    }
    if (onptchan->Checked()) {
        inverttrig = invert1->Checked();
        m->xtskip = false;
        m->xtskipsw = true;
        m->xtskipgo = false;
        mocttr = moct;
        m->setorig();
        holdtrigarp = true;
        if (!m->ChanRepeatbool)
            m->grdseltrig = false;
        // Trig joins a running Acc with the same "=" state, so that both keep in step.
        // acctrigClick makes the opposite copy when Acc joins Trig.
        if (acctrig->Checked() && m->swgb2) {
            m->swgb = true;
            remain = remain2;
            m->swg = m->swg2;
        }
        useaccdistr = accuseaccdistr;
        if (Chano->Checked() && Dist->Checked())
            distron = true;
        trigslowt = 0;
        repttrig = false;
        repttrigvar = 1;
        repttrigcnt = 0;
        repttrigconst = -1;
        // With selchans2 checked, the channels chosen earlier for Trig stay in force.
        if (!voiceinfo->selchans2->Checked())
            trigchans = m->chanset;
        m->trigchange->setEnabled(true);
        if (mr2setcnt > 7 && !mvonpnt->Checked())
            m->copymf();
        Chano->setEnabled(true);
        trigchano = Chano->Checked();
        playonpt = onpointing = false;
        trigaccf = true;
        // A newly checked trigger starts at r step 1, and the constant, the label and the start
        // point of the walk are set to match.
        accint = 1;
        accconst = rof(1);
        acclab3->setCaption(rcaption(1));
        xt = lnxt = 0.59;
        trigonly = true;
        // Notes whose release waits in accofs are ended now, before uselength may go off below.
        // Once it is off, trigend(Trig) leaves that queue alone.
        trigqueueend(false);
        mutetrig = true;
        // Length and velocity use survive only if Acc is on and already has them, since both
        // triggers read the same flags.
        if (!(acctrig->Checked() && uselength))
            uselength = false;
        if (!(acctrig->Checked() && m->usevol))
            m->usevol = false;
        holdchn = pianochan;
        settriggercontrols(true);
        fillbut->setCaption("ST");
        markedpattern = false;
        acclab3->Font().setColor(clWindowText);
        trigacc = mainnotesforwalk();
        pbendchans = chanset32{1} << pianochan;
        holdlp->setEnabled(true);
        uncheckonpointboxes();
        Chanopt->setEnabled(true);
        if (Dist->Checked()) {
            if (!distacc()) {
                distar = ptaccdistar2;
            } else {
                // distar2 holds two groups of five channels: places 1 to 5 go to distar, and 6 to
                // 10 to ptdistar. So i = 1 reads places 1 and 6.
                for (int i = 1; i <= 5; ++i) {
                    distar[i] = distar2[i];
                    ptdistar[i] = distar2[i + 5];
                }
            }
        }
    } else {
        // Comes first in the switch-off: it releases the last notes on lasttrigchan, holdchn and
        // pianochan, and must find those channels as they were when the notes were struck.
        trigend(Trig);
        inverttrig = useaccdistr = trigonly = distron = false;
        acclab3->Font().setColor(clWindowText);
        // Chano, trigchange and the Play caption also serve Acc and Lp, so they are put back only
        // when Trig was the last one on.
        if (!acctrig->Checked() && !onptLp->Checked()) {
            Generate->PlayonClick->setCaption("Play");
            Chano->setEnabled(false);
            m->trigchange->setChecked(false);
        }
        UseReplace->setChecked(false);
        mr2setcnt = 1;
        fillbut->setCaption("ST");
        filled = false;
        if (!onptLp->Checked() && !acctrig->Checked()) {
            invert1->setChecked(false);
            trigslow = 1;
            trigslowrem = 0;
        }
        markedpattern = trigaccf = false;
        // The patterns are emptied only when Acc is off as well; with Acc still on they stay.
        if (!acctrig->Checked()) {
            onpt.fill(EMPTY);
            onpthold.fill(EMPTY);
            gotrigaccf = false;
        }
        if (!onptLp->Checked() && !acctrig->Checked()) {
            holdlp->setChecked(false);
            holdlp->setEnabled(false);
        }
        // Worked out from the remaining boxes: if Acc is still checked and not held, playonpt
        // stays false.
        playonpt = nochecked_unheld();
        newmidioutreset();
    }
    chanoptcnt = 0;
}

// Mirrors the Trig click with Acc's own fields. The resets at the top run on both checking and
// unchecking, and the branches then either tear down or set up.
void TPianoGraph::acctrigClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    m->srpt3 = false;
    m->accexgo = true;
    // Must precede the resets, because it ends the last Acc note on the channels still stored from
    // when it was struck.
    if (!acctrig->Checked())
        trigend(Acc);
    newmidioutreset();
    accchanonlyplus = qtrigaccf = stoptrig = qgotrigaccf = holdacc = qtrigsectionset =
        qtrigexact = markedpattern = false;
    shiftstorerid = false;
    tslowaccadd = 1;
    Store->setChecked(false);
    fillbut->setCaption("ST");
    acctrig->Font().setStyle(TFontStyles{fsUnderline});
    // While Trig is on, uselength and usevol belong to it as well, so this click leaves them
    // alone.
    if (!onptchan->Checked()) {
        uselength = false;
        m->usevol = false;
        trigslowacc = 1;
        reset59->setCaption("Syncop.0");
        trigslowremacc = 0;
        trigslowsetacc.clear();
        offset->setCaption("Offset");
    }
    trigqueueend(false);
    if (!acctrig->Checked()) {
        // Invert, Offset and Hold are shared, so they are cleared only when no trigger remains.
        if (!onptLp->Checked() && !onptchan->Checked()) {
            invert1->setChecked(false);
            keepvp1 = false;
            offset->setCaption("Offset");
            holdlp->setChecked(false);
            holdlp->setEnabled(false);
        }
        invertacc = accdistron = accuseaccdistr = false;
        m->replacegroup->IncludeAcc->setChecked(false);
        m->replacegroup->IncludeAcc->setEnabled(false);
        if (!onptchan->Checked() && !onptLp->Checked()) {
            m->trigchange->setChecked(false);
            Chano->setEnabled(false);
            Generate->PlayonClick->setCaption("Play");
        }
        Chanopt->setChecked(false);
        qtrigacc2.clear();
        playonpt = nochecked_unheld();
        newmidioutreset();
    } else {
        invertacc = invert1->Checked();
        m->trigchange->setEnabled(true);
        m->xtskip2 = false;
        m->xtskipsw2 = true;
        m->xtskipgo2 = false;
        moctac = moct;
        m->setorig();
        holdtrigarp = true;
        m->mtimercntaccrep = 0;
        // Takes over Trig's "=" state, the counterpart of the copy in onptchanClick.
        if (onptchan->Checked() && m->swgb) {
            m->swgb2 = true;
            remain2 = remain;
            m->swg2 = m->swg;
        }
        if (Chano->Checked() && Dist->Checked())
            accdistron = true;
        trigslowacct = 0;
        tslowaccadd = 1;
        accuseaccdistr = useaccdistr;
        qrepttrig = false;
        qrepttrigvar = 1;
        qrepttrigcnt = 0;
        qrepttrigconst = -1;
        m->replacegroup->IncludeAcc->setEnabled(true);
        Chano->setEnabled(true);
        accchano = Chano->Checked();
        // Key play gives way to the trigger as soon as one is switched on unheld.
        playonpt = false;
        qtrigaccf = true;
        qaccint = 1;
        qaccconst = rof(1);
        acclab3->setCaption(rcaption(1));
        qxt = lnqxt = 0.59;
        qtrigaccfi = 1;
        accholdchn = pianochan;
        holdlp->setEnabled(true);
        qonpointing = false;
        reset59->setVisible(true);
        acclab3->setVisible(true);
        Chanopt->setEnabled(true);
        Chanopt->setChecked(true);
        settriggercontrols(true);
        uncheckonpointboxes();
        if (Dist->Checked()) {
            // With Acc channels chosen, both working lists come from ptaccdistar2. Otherwise only
            // the five places of accdistar are filled, from the first group of distar2.
            if (distacc()) {
                accdistar = ptaccdistar2;
                ptaccdistar = ptaccdistar2;
            } else {
                for (int i = 1; i <= 5; ++i)
                    accdistar[i] = distar2[i];
            }
        }
        // Acc walks the notes of its own list, limited to the Acc loop's length. While Player 2
        // plays, the list is not read and qtrigacc keeps what it had.
        if (!p2active) {
            for (midifpointer n = m->mfsustst; n && n->link; n = n->link) {
                n->match = false;
                if (n->midion && n->midichan != 10 && n->midinum > 30 &&
                    n->miditime <= m->accLoopLength()) {
                    // Bits are added to pchansused, not replaced, so channels found earlier
                    // remain. Bit c stands for channel c.
                    pchansused |= chanset32{1} << n->midichan;
                    qtrigacc.add(n->midinum);
                }
            }
        }
    }
    chanoptcnt = 0;
}

// There is no test of the button, so any release on the box comes here. While the box is checked
// only the Shift handling runs; when it is not, the method shuts down the Acc side further than
// the click does, down to chanrepeat2 and the playsust caption.
void TPianoGraph::acctrigMouseUp(TObject *, TMouseButton, TShiftState Shift, int, int)
{
    Tmidiplayer *m = midiplayer;
    m->trigonly2->setEnabled(true);
    // Recorded here because acctrigClick clears it. It drops again below if the box is unchecked.
    shiftstorerid = Shift.has(ssShift);
    if (shiftstorerid)
        Cop2chan();
    if (acctrig->Checked())
        return;
    // acctrigClick sets this flag on every click, so the switch-off has to lower it here.
    m->accexgo = false;
    m->mtimercnt2 = 1;
    // The pld2 flag is cleared on the whole Acc list, apart from its closing node.
    for (midifpointer n = m->mfsustst; n && n->link; n = n->link)
        n->pld2 = false;
    m->srpt3 = false;
    m->accformidiinplyd = true;
    trigend(Acc);
    newmidioutreset();
    accchanonlyplus = shiftstorerid = qtrigaccf = stoptrig = qgotrigaccf = holdacc =
        qtrigsectionset = qtrigexact = playonpt = qonpointing = invertacc = accdistron =
            accuseaccdistr = false;
    m->accpunch = true;
    m->msustain = m->ChanRepeatbool2 = false;
    tslowaccadd = 1;
    Store->setChecked(false);
    m->chanrepeat2->setChecked(false);
    Chanopt->setChecked(false);
    qtrigacc2.clear();
    m->playsust->setCaption("Off");
    if (!onptchan->Checked() && !onptLp->Checked()) {
        m->trigchange->setChecked(false);
        Chano->setEnabled(false);
        Generate->PlayonClick->setCaption("Play");
    }
}

void TPianoGraph::onptLpClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    // Both voices are ended before anything is reset. trigend releases chord notes by reading
    // onptloop and onptloophold, so emptying those patterns first would leave it no notes to
    // release.
    if (!onptLp->Checked()) {
        trigend(Lp);
        trigend(Lp2);
    }
    newmidioutreset();
    midiplayer->trigrstp = 0;
    lprepttrigvar = 1;
    resetcnt = 0;
    trigaccflp = gotrigaccflp = holdonptlp = false;
    Store->setChecked(false);
    trigaccfilp = 1;
    onptLp->Font().setStyle(TFontStyles{fsUnderline});
    trigacclp.clear();
    trigacc2lp.clear();
    nmsetlp.clear();
    // Lp's divisor goes back to 1 on every click, even with other triggers running, whereas Trig
    // and Acc keep theirs while certain others are on.
    trigslowlp = 1;
    reset59->setCaption("Syncop.0");
    trigslowremlp = 0;
    trigslowsetlp.clear();
    if (onptLp->Checked()) {
        m->trigchange->setEnabled(true);
        invertlp = invert1->Checked();
        m->xtskip3 = false;
        m->xtskipsw3 = true;
        m->xtskipgo3 = false;
        moctlp = moct;
        // Both voices start without repeats: one off flag and one zero count each. The variable
        // and the constant are common to both.
        lprepttrig = lprepttrig2 = false;
        lprepttrigcnt = lprepttrigcnt2 = 0;
        lprepttrigconst = -1;
        m->setorig();
        holdtrigarp = true;
        if (!onptchan->Checked() && !acctrig->Checked()) {
            keepvp1 = false;
            offset->setCaption("Offset");
        }
        // mainlpchn takes the keyboard channel only while something plays and the section Acc box
        // is off. In other cases the earlier channel stays.
        if (!midiplayer->sectionacc->Checked() && (storeplay || m->repeatbool))
            m->mainlpchn = pianochan;
        m->sizelppattern();
        m->keeplp = midiplayer->secdancebool = false;
        uselengthlp = false;
        trigqueueend(true);
        playonpt = false;
        trigaccflp = true;
        accintlp = 1;
        accconstlp = rof(1);
        acclab3->setCaption(rcaption(1));
        xtlp = 0.59;
        onpointinglp = false;
        // If MIDI input is being played on the keyboard channel, holdchnlp keeps its earlier value
        // instead of taking that channel.
        if (!(m->miplyr->Checked() && chanHas(m->midiinchans, pianochan)))
            holdchnlp = pianochan;
        settriggercontrols(true);
        markedpatternlp = false;
        acclab3->Font().setColor(clWindowText);
        acclab3->setVisible(true);
        trigacclp = mainnotesforwalk();
        pbendchans = chanset32{1} << pianochan;
        holdlp->setEnabled(true);
        uncheckonpointboxes();
    } else {
        invertlp = false;
        m->keeplp = m->keeplpright = false;
        m->trigchange->setChecked(false);
        trigchange = false;
        fillbut->setCaption("ST");
        filled = false;
        trigslowlp = 1;
        trigslowremlp = 0;
        // The buttons are disabled only when Lp was the last trigger on, since Trig and Acc use
        // them too.
        if (!onptchan->Checked() && !acctrig->Checked()) {
            invert1->setChecked(false);
            for (TControl *c : std::initializer_list<TControl *>{fillbut, modsync, shifttrig})
                c->setEnabled(false);
            acclab3->setVisible(false);
        }
        markedpatternlp = trigaccflp = false;
        // By now trigend has released the notes of these patterns, so they can be emptied.
        onptloop.fill(EMPTY);
        onptloop2.fill(EMPTY);
        onptloophold.fill(EMPTY);
        gotrigaccflp = false;
        if (!onptchan->Checked() && !acctrig->Checked()) {
            holdlp->setChecked(false);
            holdlp->setEnabled(false);
        }
        playonpt = nochecked_unheld();
        newmidioutreset();
        m->kblpleft = false;
        m->secfilter = false;
    }
    chanoptcnt = 0;
}

// Right and middle buttons on a trigger box: the next r, the repeat count, leaving Hold.
void TPianoGraph::trigboxMouseDown(Kind k, TMouseButton Button, TShiftState Shift)
{
    // Works on one trigger only, the one whose box was pressed, unlike the shared buttons further
    // down.
    TrigFields &t = trigrec(k);
    TCheckBox *box = trigbox(k);
    const bool shift = Shift.has(ssShift);
    if (Button == mbMiddle) {
        // For Acc a plain middle press just flips accoffs; with Shift it reaches the repeat
        // setting that Trig and Lp get without Shift.
        if (k == Acc && !shift) {
            accoffs = !accoffs;
            return;
        }
        // The first press switches the repeat on with its variable unchanged, and each later press
        // raises the variable by one.
        if (t.rept)
            ++t.reptvar;
        else
            t.rept = true;
        return;
    }
    // Shift with the right button is left out for Acc because acctrigMouseUp gives Shift its own
    // meaning.
    if (Button != mbRight || !box->Checked() || (k == Acc && shift))
        return;
    // On a held trigger the right press only ends the hold; r moves on from the next press.
    if (!t.hold) {
        t.rint = static_cast<int16_t>(rnext(t.rint));
        // Step 0 has no constant of its own here, so t.r keeps the last value while the label
        // shows step 0.
        if (t.rint > 0)
            t.r = rof(t.rint);
        if (t.rint == 1)
            t.walk = true;
        acclab3->setCaption(rcaption(t.rint));
        playonpt = false;
        if (t.rint > 0)
            restartmap(k);
        // At step 1 the second note set becomes a copy of the notes collected from the Acc list,
        // and at step 0 it is emptied. A pattern taken from marked keys is left alone.
        if (k == Acc && !markedpattern) {
            if (t.rint == 1)
                qtrigacc2 = qtrigacc;
            else if (t.rint == 0)
                qtrigacc2.clear();
        }
        // At step 12 the note in the slot Lp used last is released on holdchnlp. The index test
        // comes first because lasttrigaccfilp may lie outside the pattern's 1 to 12.
        if (k == Lp && t.rint == 12 && lasttrigaccfilp >= 1 && lasttrigaccfilp <= 12) {
            const int n = onptloop[lasttrigaccfilp];
            if (n >= 31 && n <= 119)
                PartNotes::releaseby({&midiplayer->trignotes}, n, holdchnlp);
        }
    } else {
        // modsync may be showing another trigger's state, so on leaving Hold it is redrawn for
        // this one: "=" when off, "/" for remain 0, "\" for remain 1.
        if (k == Trig)
            modsync->setCaption(midiplayer->swgb ? (remain == 1 ? "\\" : "/") : "=");
        else if (k == Acc)
            modsync->setCaption(midiplayer->swgb2 ? (remain2 == 1 ? "\\" : "/") : "=");
        holdtrigarp = true;
    }
    // Lowered before trigmark, which reads it to choose between underline and strikeout.
    t.hold = false;
    trigmark(k);
    playonpt = false;
}

void TPianoGraph::onptchanMouseDown(TObject *, TMouseButton b, TShiftState s, int, int)
{
    trigboxMouseDown(Trig, b, s);
}
void TPianoGraph::acctrigMouseDown(TObject *, TMouseButton b, TShiftState s, int, int)
{
    trigboxMouseDown(Acc, b, s);
}
void TPianoGraph::onptLpMouseDown(TObject *, TMouseButton b, TShiftState s, int, int)
{
    trigboxMouseDown(Lp, b, s);
}

// ------------------------------------------------------------------ Hold

void TPianoGraph::holdlpClick(TObject *)
{
    if (holdlp->Checked()) {
        // Checking Hold frees the shared buttons for the arpeggiators: arpsyncop and arp1distrib
        // both need holdtrigarp off.
        holdtrigarp = mutetrig = false;
        if (onptchan->Checked()) {
            holdonptchan = true;
            // The running pattern is copied at the moment of holding. Lp gets the same treatment
            // below, and trigend later releases from Lp's copy as well.
            onpthold = onpt;
        }
        if (acctrig->Checked())
            holdacc = true;
        if (onptLp->Checked()) {
            holdonptlp = true;
            onptloophold = onptloop;
        }
        for (Kind k : {Trig, Acc, Lp})
            if (trigbox(k)->Checked())
                trigmark(k);
        // With Trig or Acc held and Lp unchecked this gives true, so the keys can play beside the
        // held pattern.
        playonpt = nochecked_unheld();
    } else {
        mutetrig = true;
        holdonptchan = holdacc = holdonptlp = false;
        playonpt = true;
        // Only Trig and Acc are redrawn here; the Lp box gets its underline back in holdlpMouseUp.
        trigmark(Trig);
        trigmark(Acc);
    }
}

// The middle button flips stoptrig whether or not Hold is checked. The right button matters only
// while it is checked.
void TPianoGraph::holdlpMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle && (acctrig->Checked() || onptchan->Checked()))
        stoptrig = !stoptrig;
    if (holdlp->Checked()) {
        if (Button != mbRight)
            return;
        // Each checked trigger is reversed by itself: if Trig is held and Acc is not, one press
        // leaves Acc held and Trig free.
        for (Kind k : {Trig, Acc, Lp}) {
            if (!trigbox(k)->Checked())
                continue;
            TrigFields &t = trigrec(k);
            t.hold = !t.hold;
            trigmark(k);
            if (!t.hold && k == Trig)
                modsync->setCaption(midiplayer->swgb ? (remain == 1 ? "\\" : "/") : "=");
            else if (!t.hold && k == Acc)
                modsync->setCaption(midiplayer->swgb2 ? (remain2 == 1 ? "\\" : "/") : "=");
        }
        playonpt = nochecked_unheld();
    } else {
        holdtrigarp = mutetrig = true;
        holdonptchan = holdacc = holdonptlp = false;
        onptLp->Font().setStyle(TFontStyles{fsUnderline});
        playonpt = true;
    }
}

// ------------------------------------------------------------------ ST / Fill

void TPianoGraph::fillbutClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    // The flag flips on each click, and the font shows it: bold and italic while staggering is on.
    m->staglngth = !m->staglngth;
    fillbut->Font().setStyle(m->staglngth ? TFontStyles{fsBold, fsItalic, fsUnderline}
                                          : TFontStyles{fsUnderline});
}

// Both flags last only while the button is down; fillbutMouseUp lowers them.
void TPianoGraph::fillbutMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        midiplayer->filldown = true;
    else if (Button == mbRight)
        stoptrig = true;
}

// The marked keys become the pattern of one trigger: octave slots 6 to 3, the highest marked
// octave winning; each note joins the allowed set.
void TPianoGraph::fillfrommarks(Kind k)
{
    // A class marked in several slots writes pat[pc] each time, so the smallest slot number stays:
    // marks in slots 5 and 3 leave the note of slot 3. All of the marked notes still join allowed.
    // Callers check anymarked first, because gotnotes is set here even if nothing was found.
    TrigFields &t = trigrec(k);
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 6; s >= 3; --s) {
            if (!keypos[pc]->marked[s])
                continue;
            const int n = LayoutForm->plonums[pc][s].note + moct;
            // moct can push a table note outside the MIDI range; such a note is dropped before it
            // is narrowed to eight bits.
            if (n < 0 || n > 127)
                continue;
            t.pat[pc] = static_cast<uint8_t>(n);
            t.allowed.add(n);
        }
    t.gotnotes = true;
    t.walk = true;
    t.backup = t.allowed;
}

void TPianoGraph::fillbutMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *m = midiplayer;
    if (Button == mbLeft) {
        midiplayer->filldown = false;
        return;
    }
    if (Button == mbRight) {
        stoptrig = false;
        // Letting go of the right button restarts the counters at 1, for Acc and Trig separately
        // and only if they are not held.
        if (acctrig->Checked() && !holdacc) {
            m->mtimercnt2 = 1;
            m->mtimercntaccrep = 1;
        }
        if (onptchan->Checked() && !holdonptchan) {
            m->mtimercntrep = 1;
            m->repmtimercntrep = 1;
        }
        return;
    }
    if (Button != mbMiddle)
        return;
    markedpattern = !markedpattern;
    // The caption is the state: anything but "Fill" means this press fills, and "Fill" means it
    // goes back.
    const bool tofill = fillbut->Caption() != "Fill";
    fillbut->setCaption(tofill ? "Fill" : "ST");
    // Without a marked key the patterns stay as they are, although the caption and markedpattern
    // have already changed.
    if (!anymarked())
        return;
    for (Kind k : {Trig, Acc, Lp}) {
        if (!trigactive(k))
            continue;
        TrigFields &t = trigrec(k);
        if (tofill) {
            // Notes move to pathold before the slots are emptied, so the next middle press can put
            // them back.
            for (int i = 1; i <= 12; ++i)
                if (t.pat[i] > EMPTY) {
                    t.pathold[i] = t.pat[i];
                    t.pat[i] = EMPTY;
                }
            if (!t.allowed.empty())
                t.backup = t.allowed;
            t.allowed.clear();
            filled = true;
            // The new pattern is walked from the start value, for Acc in both of its maps.
            t.x = 0.59;
            if (k == Acc)
                t.lnx = 0.59;
            fillfrommarks(k);
        } else {
            for (int i = 1; i <= 12; ++i)
                if (t.pathold[i] > EMPTY)
                    t.pat[i] = t.pathold[i];
            filled = false;
            if (!t.backup.empty())
                t.allowed = t.backup;
        }
    }
}

// Fills from the marked keys like the middle click on fillbut, but leaves the caption and
// markedpattern alone and lets the walk go on from where it is.
void TPianoGraph::filltrig()
{
    if (!anymarked())
        return;
    for (Kind k : {Trig, Acc, Lp}) {
        if (!trigactive(k))
            continue;
        TrigFields &t = trigrec(k);
        for (int i = 1; i <= 12; ++i)
            if (t.pat[i] > EMPTY) {
                t.pathold[i] = t.pat[i];
                t.pat[i] = EMPTY;
            }
        if (!t.allowed.empty())
            t.backup = t.allowed;
        t.allowed.clear();
        filled = true;
        fillfrommarks(k);
    }
}

// ------------------------------------------------------------------ Syncop, Shift, "="

bool TPianoGraph::arpsyncop() const
{
    // True once Hold has been checked or another control has lowered holdtrigarp; switching a
    // trigger on raises it again and takes the buttons back.
    return midiplayer->trigArp1->Checked() && !holdtrigarp;
}

// Left raises the divisor, right resets it, and middle flips a filter flag. The arpeggiators have
// their own divisor, handled after the loop.
void TPianoGraph::reset59MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *m = midiplayer;
    for (Kind k : {Trig, Acc, Lp}) {
        if (!trigactive(k))
            continue;
        TrigFields &t = trigrec(k);
        if (Button == mbLeft) {
            // The caption shows one less than the divisor: from 1, a left click gives 2 and
            // "Syncop1". The max lifts a value below 1 before it is raised.
            t.slow = static_cast<int16_t>(std::max<int>(t.slow, 1) + 1);
            reset59->setCaption("Syncop" + std::to_string(t.slow - 1));
            // Lp's count alone does not enable Shift.
            if (k != Lp)
                shifttrig->setEnabled(true);
            restartmap(k);
        } else if (Button == mbRight) {
            t.slow = 1;
            // A divisor of 1 leaves 0 as the only phase, so the phase is reset with it.
            t.slowrem = 0;
            reset59->setCaption("Syncop0");
            if (k == Trig)
                shifttrig->setEnabled(false);
        } else if (Button == mbMiddle) {
            // The middle button means something else for Acc: it flips accfltr, while Trig and Lp
            // flip their skip switches.
            if (k == Trig)
                m->xtskipsw = !m->xtskipsw;
            else if (k == Acc)
                m->accfltr = !m->accfltr;
            else
                m->xtskipsw3 = !m->xtskipsw3;
        }
    }
    if (arpsyncop()) {
        if (Button == mbLeft) {
            ++trigslowarp;
            reset59->setCaption("Syncop" + std::to_string(trigslowarp - 1));
            shifttrig->setEnabled(true);
            trA.x = trA.lnx = 0.59;
        } else if (Button == mbRight) {
            trigslowarp = 1;
            trigslowremarp = 0;
            reset59->setCaption("Syncop0");
        }
    }
    m->undosync = false;
}

void TPianoGraph::shifttrigMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    midiplayer->undosync = false;
    // Left steps the phase through 0 to divisor - 1: with a divisor of 3 it goes 0, 1, 2, 0, and
    // with 1 it stays at 0. Right stores the present phase beside the earlier ones, and middle
    // forgets the stored ones without moving the phase.
    auto shift = [Button](int16_t divisor, int16_t &phase, phaseset &stored) {
        if (Button == mbLeft)
            phase = static_cast<int16_t>(phase + 1 < divisor ? phase + 1 : 0);
        else if (Button == mbRight)
            stored.add(phase);  // phases above 20 are not stored
        else if (Button == mbMiddle)
            stored.clear();
    };
    for (Kind k : {Trig, Acc, Lp}) {
        if (!trigactive(k))
            continue;
        TrigFields &t = trigrec(k);
        shift(t.slow, t.slowrem, t.slowset);
    }
    if (arpsyncop())
        shift(trigslowarp, trigslowremarp, trigslowsetarp);
}

// Flips "=" for each active trigger. Switching on always starts with remain at 0, shown as "/";
// switching off zeroes the matching swg value.
void TPianoGraph::modsyncClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    trigslowacct = 0;
    if (trigactive(Trig)) {
        m->swgb = !m->swgb;
        if (m->swgb) {
            modsync->setCaption("/");
            remain = 0;
        } else {
            modsync->setCaption("=");
            m->swg = 0;
        }
    }
    if (trigactive(Acc)) {
        m->swgb2 = !m->swgb2;
        if (m->swgb2) {
            modsync->setCaption("/");
            remain2 = 0;
        } else {
            modsync->setCaption("=");
            m->swg2 = 0;
        }
    }
    if (trigactive(Lp)) {
        // The secdance values are touched only while both mid flags are off. The caption changes
        // regardless.
        const bool dance = !m->secdancemid && !m->secdancemid2;
        // Lp has no on/off flag in this method, so the shared caption is read as its state.
        if (modsync->Caption() == "=") {
            modsync->setCaption("/");
            if (dance) {
                ++m->secdance;
                m->lparpsinvrs = true;
            }
        } else {
            modsync->setCaption("=");
            if (dance)
                m->lparpsinvrs = false;
        }
    }
    if (arpsyncop()) {
        m->swgb3 = !m->swgb3;
        if (m->swgb3)
            remain3 = 0;
        else
            m->swg3 = 0;
    }
}

// Right flips remain, which picks the opposite side while "=" is on. Middle toggles the xtskipgo
// flags and needs no "=".
void TPianoGraph::modsyncMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *m = midiplayer;
    if (Button == mbRight) {
        bool accdone = false;
        if (trigactive(Trig) && m->swgb) {
            remain = remain == 0 ? 1 : 0;
            modsync->setCaption(remain == 1 ? "\\" : "/");
            // Asks for the box only, not trigactive, so a held Acc follows Trig here as well.
            if (acctrig->Checked() && m->swgb2) {
                remain2 = remain;
                // Keeps the next block from flipping Acc again: remain2 was just copied as 1, say,
                // and a second flip would return it to 0.
                accdone = true;
            }
        }
        if (!accdone && trigactive(Acc) && m->swgb2) {
            remain2 = remain2 == 0 ? 1 : 0;
            modsync->setCaption(remain2 == 1 ? "\\" : "/");
        }
        if (trigactive(Lp)) {
            if (modsync->Caption() != "\\") {
                modsync->setCaption("\\");
                m->lparpsinvrs = m->lparpsinvrs2 = false;
            } else {
                modsync->setCaption("/");
                m->lparpsinvrs = m->lparpsinvrs2 = true;
            }
        }
        if (arpsyncop() && m->swgb3)
            remain3 = remain3 == 0 ? 1 : 0;
    } else if (Button == mbMiddle) {
        if (trigactive(Trig))
            m->xtskipgo = !m->xtskipgo;
        if (trigactive(Acc))
            m->xtskipgo2 = !m->xtskipgo2;
        if (trigactive(Lp))
            m->xtskipgo3 = !m->xtskipgo3;
    }
}

// ------------------------------------------------------------------ r labels

// Exact mode of Trig or Acc: the shown keys fill an empty pattern, lowest shown octave first.
void TPianoGraph::exactfromshown(Kind k)
{
    // Exact and section mode exclude each other, so sectmode drops whether exact goes on or off.
    TrigFields &t = trigrec(k);
    t.inexactset.clear();
    t.sectmode = false;
    t.exact = !t.exact;
    t.doexact = t.exact;
    // The shown keys are used only when the trigger has no notes yet; an existing pattern is kept.
    // For a class shown in several slots the last one, with the largest slot number, stays in pat,
    // while allowed receives them all.
    if (t.exact && !t.gotnotes) {
        t.allowed.clear();
        bool any = false;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s) {
                if (!keypos[pc]->shown[s])
                    continue;
                const int n = LayoutForm->plonums[pc][s].note + moct;
                if (n < 0 || n > 127)
                    continue;
                any = true;
                t.pat[pc] = static_cast<uint8_t>(n);
                t.allowed.add(n);
                // The Acc side writes the channel entry after the class (kept as it was).
                if (k == Acc && pc + 1 <= 16)
                    chnopt[pc + 1] = static_cast<uint8_t>(n);
            }
        // With no key shown there is nothing to play exactly, so the mode is taken back before the
        // font is set.
        if (!any)
            t.exact = t.doexact = false;
    }
    trigbox(k)->Font().setStyle(t.exact ? TFontStyles{fsBold, fsUnderline}
                                        : TFontStyles{fsUnderline});
}

void TPianoGraph::acclab3MouseUp(TObject *, TMouseButton Button, TShiftState Shift, int, int)
{
    Tmidiplayer *m = midiplayer;
    if (Button == mbMiddle) {
        // Lowers the repeat constant of each trigger that is not held, even if its box is
        // unchecked. A later left or right click puts it back to -1.
        for (Kind k : {Trig, Acc, Lp})
            if (!trigrec(k).hold)
                --trigrec(k).reptconst;
        return;
    }
    // The other buttons do nothing unless a list plays, a repeat runs or the arpeggiator window
    // shows.
    if (!(storeplay || m->repeatbool || ArpForm->Showing()))
        return;
    const bool shift = Shift.has(ssShift);
    for (Kind k : {Trig, Acc}) {
        if (!trigactive(k))
            continue;
        TrigFields &t = trigrec(k);
        if (Button == mbLeft) {
            exactfromshown(k);
        } else if (Button == mbRight) {
            t.exact = false;
            // A plain right click toggles section mode, while Shift always switches it on, so it
            // can change the variant without leaving the mode.
            t.sectmode = shift ? true : !t.sectmode;
            // The Shift state is stored before the section sets are gathered, and only on entering
            // the mode.
            if (t.sectmode) {
                (k == Trig ? m->shifttriginsect : m->shiftaccinsect) = shift;
                trigbox(k)->Font().setStyle(TFontStyles{fsItalic, fsUnderline});
                if (k == Trig)
                    m->getsectionsets();
                else
                    m->qgetsectionsets();
            } else {
                trigbox(k)->Font().setStyle(TFontStyles{fsUnderline});
            }
        }
    }
    for (Kind k : {Trig, Acc, Lp})
        if (!trigrec(k).hold)
            trigrec(k).reptconst = -1;
}

// Any button but the right one opens Trig to all channels except 10. The right one takes r a step
// back, and trigaccf goes off when it arrives at 0.
void TPianoGraph::acclabMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight) {
        trigchans = ALLBUT10;
        return;
    }
    accint = static_cast<int16_t>(rprev(accint));
    accconst = rof(accint);
    trigaccf = accint > 0;
    acclab3->setCaption(rcaption(accint));
    xt = lnxt = 0.59;
}

// ------------------------------------------------------------------ channels

void TPianoGraph::ChanoClick(TObject *)
{
    if (Chano->Checked()) {
        // A held trigger keeps the channel it was held with. The same rule guards both halves of
        // this method.
        if (!holdonptchan) {
            trigchano = true;
            chanonlyplus = false;
            // Clamped because the value serves as a MIDI channel from 1 to 16.
            holdchn = static_cast<uint8_t>(std::clamp(KbdChanSpin->Value(), 1, 16));
        }
        if (!holdacc) {
            accchano = true;
            accchanonlyplus = false;
            accholdchn = static_cast<uint8_t>(std::clamp(KbdChanSpin->Value(), 1, 16));
        }
        // Distribution needs Chan Only, Distrib Chan and an active trigger together; whichever box
        // is checked last completes the set.
        if (Dist->Checked()) {
            if (trigactive(Trig))
                distron = true;
            if (trigactive(Acc))
                accdistron = true;
        }
    } else {
        if (!holdonptchan)
            distron = trigchano = chanonlyplus = false;
        if (!holdacc)
            accdistron = accchano = accchanonlyplus = false;
    }
    newmidioutreset();
}

// The right button has two meanings. With Chan Only off it toggles the "only plus" flags of unheld
// triggers; with it on, it toggles distribution, provided Distrib is checked. If Distrib is
// unchecked nothing happens.
void TPianoGraph::ChanoMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight)
        return;
    if (!Chano->Checked()) {
        if (!holdonptchan)
            chanonlyplus = !chanonlyplus;
        if (!holdacc)
            accchanonlyplus = !accchanonlyplus;
    } else if (Dist->Checked()) {
        if (trigactive(Trig)) {
            distron = !distron;
            // Without distribution the trigger needs a single channel again and takes the
            // keyboard's.
            if (!distron)
                holdchn = pianochan;
        }
        if (trigactive(Acc)) {
            accdistron = !accdistron;
            if (!accdistron)
                accholdchn = pianochan;
        }
    }
}

void TPianoGraph::ChanoptClick(TObject *)
{
    // The walk of Acc reads and writes one entry here per channel, so refilling the array starts
    // all channels from the same value.
    chnopt.fill(20);
    resetcnt = 0;
    lastchnopti = 0;
    // The channels come from whichever player is running.
    pchansused = p2active ? zmidiplayer->chansused : midiplayer->chansused;
}

void TPianoGraph::invert1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    const bool on = invert1->Checked();
    for (Kind k : {Trig, Acc, Lp}) {
        TrigFields &t = trigrec(k);
        // Switching on reaches only active triggers. Switching off reaches each one not held,
        // checked or not, so none of those stays inverted.
        if (on ? trigactive(k) : !t.hold)
            t.invert = on;
    }
}

void TPianoGraph::offsetMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *m = midiplayer;
    // Lp has no offset of its own here; left and middle only flip its skip flags, and the left one
    // waits while Trig's srpt2 is on.
    if (trigactive(Lp)) {
        if (Button == mbMiddle)
            m->xtskipgo3 = !m->xtskipgo3;
        else if (Button == mbLeft && !m->srpt2)
            m->xtskipsw3 = !m->xtskipsw3;
    }
    if (trigactive(Trig)) {
        if (Button == mbRight) {
            // The right button switches between shifting offsets and lengthening repeats
            // ("Offset2"). Either way the step count starts over, with trg at 0 and tslowadd at 1.
            m->srpt2 = !m->srpt2;
            m->trg = 0;
            tslowadd = 1;
            if (m->srpt2) {
                if (m->accneg || m->accharm)
                    kblink::refillAccNeg();
                if (m->ChanRepeat->Checked()) {
                    // Returns to the stored repeat values, which drops what left clicks have added
                    // to repeatvar. Leaving the mode does the same.
                    m->repeatvar = m->repeatvartmp;
                    m->fast->setEnabled(true);
                } else {
                    trigslowt = 0;
                }
                offset->setCaption("Offset2");
                m->offset->setCaption("Offset2");
            } else {
                offset->setCaption("Offset");
                m->setoffsetcaption(m->offset, false, true);
                m->srpt2num = 1;
                if (m->ChanRepeat->Checked())
                    m->repeatvar = m->repeatvartmp;
                else
                    trigslowt = 0;
            }
            // Offsets belong to the mode just left or entered, so they start from 0, but only on
            // the selected channels.
            if (m->ChanRepeat->Checked())
                for (int c = 1; c <= 16; ++c)
                    if (chanHas(m->chanset, c))
                        m->repeatoffset[c] = 0;
        } else if (Button == mbLeft) {
            if (!m->srpt2)
                m->xtskipsw = !m->xtskipsw;
            if (m->ChanRepeat->Checked()) {
                for (int c = 1; c <= 16; ++c) {
                    if (!chanHas(m->chanset, c))
                        continue;
                    if (m->srpt2) {
                        // These two counters rise once per selected channel, not once per click:
                        // with three channels selected, one click adds 3 to tslowadd, while each
                        // repeatvar rises by 1.
                        ++tslowadd;
                        ++m->srpt2num;
                        ++m->repeatvar[c];
                    } else {
                        ++m->repeatoffset[c];
                    }
                }
            } else if (m->srpt2) {
                ++tslowadd;
                // Without channel repeat the left click alternates between 0 and 1 instead of
                // counting up.
                trigslowt = trigslowt == 1 ? 0 : 1;
                kblink::refillAccNeg();
            }
        } else if (Button == mbMiddle) {
            m->xtskipgo = !m->xtskipgo;
        }
    }
    // The same three buttons for Acc, with the q fields and the channels of acctrigchans in place
    // of the player's chanset.
    if (trigactive(Acc)) {
        if (Button == mbRight) {
            bool &srpt3 = m->srpt3;
            srpt3 = !srpt3;
            m->trg2 = 0;
            midiplayer->accmos = 0;
            tslowaccadd = 1;
            // Only leaving the mode sets srpt3num back to 1.
            if (!srpt3) {
                m->srpt3num = 1;
            }
            if (m->chanrepeat2->Checked())
                m->qrepeatvar = m->qrepeatvartmp;
            else
                trigslowacct = 0;
            offset->setCaption(srpt3 ? "Offset2" : "Offset");
            m->qoffset->setCaption(srpt3 ? "Offset2" : "Offset");
            if (m->chanrepeat2->Checked())
                for (int c = 1; c <= 16; ++c)
                    if (chanHas(acctrigchans, c))
                        m->qrepeatoffset[c] = 0;
        } else if (Button == mbLeft) {
            if (!m->srpt3)
                m->xtskipsw2 = !m->xtskipsw2;
            if (m->chanrepeat2->Checked()) {
                for (int c = 1; c <= 16; ++c) {
                    if (!chanHas(acctrigchans, c))
                        continue;
                    if (m->srpt3) {
                        ++tslowaccadd;
                        ++m->qrepeatvar[c];
                    } else {
                        ++m->qrepeatoffset[c];
                    }
                }
            } else if (m->srpt3) {
                ++tslowaccadd;
                trigslowacct = trigslowacct == 1 ? 0 : 1;
            }
        } else if (Button == mbMiddle) {
            m->xtskipgo2 = !m->xtskipgo2;
        }
    }
}

// ------------------------------------------------------------------ Distrib Chan, R.C./List, KB Lp

bool TPianoGraph::arp1distrib() const
{
    // Looks at the window state rather than Showing(), and fails while a trigger has the shared
    // controls.
    return ArpForm->WindowState() == wsNormal && !holdtrigarp;
}

void TPianoGraph::DistClick(TObject *)
{
    // Each click returns to the plain channel list, and the caption with it; the Acc list has to
    // be chosen again by a right click.
    useaccdistr = accuseaccdistr = false;
    Dist->setCaption("Distrib Chan");
    if (Dist->Checked()) {
        // "Mv Chn"'s right-click mode ("Mv2Chn") is its own: it stays as its button reads.
        voiceinfo->setdistrib->setEnabled(true);
        for (TCheckBox *b : {Distarp1, Distarp2, Distarp3, distlist})
            b->setEnabled(true);
        if (Chano->Checked()) {
            if (trigactive(Trig))
                distron = true;
            if (trigactive(Acc))
                accdistron = true;
        }
    } else {
        voiceinfo->boldrows();
        voiceinfo->setdistrib->setChecked(false);
        voiceinfo->setdistrib->setEnabled(false);
        // Distribution ends only for triggers that are not held. Those with Chan Only go back to
        // the keyboard channel, since holdchn or accholdchn may still hold a distributed one.
        if (!holdonptchan) {
            distron = false;
            if (Chano->Checked() && onptchan->Checked())
                holdchn = pianochan;
        }
        if (!holdacc) {
            accdistron = false;
            if (Chano->Checked() && acctrig->Checked())
                accholdchn = pianochan;
        }
        // The arpeggiators' boxes are cleared only when they follow this control; otherwise they
        // keep their checks.
        if (arp1distrib())
            for (TCheckBox *b : {Distarp1, Distarp2, Distarp3, distlist}) {
                b->setChecked(false);
                b->setEnabled(false);
            }
    }
}

void TPianoGraph::DistMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (!Dist->Checked())
        return;
    // Right swaps between the Acc list and the Main list and hands the chosen one to the active
    // triggers and, if they follow, to the arpeggiators.
    if (Button == mbRight) {
        useaccdistr = !useaccdistr;
        Dist->setCaption(useaccdistr ? "Distrib Acc" : "Distrib Chan");
        const Array1<uint8_t, 5> &src = useaccdistr ? ptaccdistar : ptdistar;
        if (trigactive(Trig))
            distar = src;
        if (trigactive(Acc))
            accdistar = src;
        if (arp1distrib())
            distar3 = src;
        if (useaccdistr)
            kblink::showMix();
    } else if (Button == mbMiddle) {
        distrmid = !distrmid;
        for (int i = 1; i <= 5; ++i)
            distar2[i] = distar2[11 - i];
        for (int i = 6; i <= 10; ++i)
            distar2[i] = distar2[i - 5];
        if (arp1distrib())
            for (int i = 1; i <= 5; ++i)
                distar3[i] = distar2[i];
        Array1<uint8_t, 5> &src = useaccdistr ? ptaccdistar : ptdistar;
        // The reversal needs a second array, as writing in place would overwrite places still to
        // be read. Channels 1, 2, 3, 4, 5 become 5, 4, 3, 2, 1, and storing that in src lets the
        // next middle click turn them round again.
        Array1<uint8_t, 5> rev;
        for (int i = 1; i <= 5; ++i)
            rev[i] = src[6 - i];
        if (trigactive(Trig))
            distar = rev;
        if (trigactive(Acc))
            accdistar = rev;
        src = rev;
    }
}

void TPianoGraph::distlistClick(TObject *)
{
    // The arpeggiators take a fresh list only while they own the shared controls; otherwise the
    // loop below works on the list they had.
    if (!holdtrigarp)
        distar3 = distacc() ? ptaccdistar : ptdistar;
    // Bits are added, so pitch bend keeps the channels it already had.
    for (int i = 1; i <= 5; ++i)
        pbendchans |= chanset32{1} << distar3[i];
    // The release of a chord sounded before the change would visit other channels.
    endchord();
    for (noteset &s : distoff)
        s.clear();
}

// The right and middle buttons move chndx on. Control passes to the arpeggiators only if the strum
// call reports success.
void TPianoGraph::distlistMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft || !distlist->Checked())
        return;
    ++chndx;
    if (kblink::genStrum())
        holdtrigarp = false;
}

// The right button mutes only while it is down. Any other button raises kplpf, which the release
// handler leaves on.
void TPianoGraph::kplpMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        mutelpf = true;
    else
        kplpf = true;
}

void TPianoGraph::kplpMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        mutelpf = false;
}

// ------------------------------------------------------------------ the controls

void TPianoGraph::buildTrigControls()
{
    // The trigger boxes, holdlp, fillbut and distlist are used here without being created, so they
    // must exist before this runs.
    const int y = 256;
    auto button = [this, y](TButton *&b, const char *name, const char *caption, int l, int w) {
        b = place(new TButton(this, name), caption, l, y, w, 24);
    };
    // The offsets centre each control in the 24-pixel row: a 20-pixel box moves down by 2, and a
    // 16-pixel label by 4.
    auto box = [this, y](TCheckBox *&b, const char *name, const char *caption, int l, int w) {
        b = place(new TCheckBox(this, name), caption, l, y + 2, w, 20);
    };
    button(reset59, "reset59", "Syncop0", 4, 70);
    button(shifttrig, "shifttrig", "Shift", 76, 48);
    button(modsync, "modsync", "=", 126, 28);
    acclab3 = place(new TLabel(this, "acclab3"), "0", 158, y + 4, 30, 16);
    acclab = place(new TLabel(this, "acclab"), "0", 190, y + 4, 20, 16);
    acclab->setVisible(false);
    box(Chano, "Chano", "Chan Only", 192, 88);
    // Set while no handler is attached yet, so ChanoClick cannot run on a half-built row.
    Chano->setChecked(true);
    box(Chanopt, "Chanopt", "", 282, 20);
    Chanopt->setVisible(false);
    box(invert1, "invert1", "Invert", 282, 64);
    button(offset, "offset", "Offset", 350, 56);
    // Dist may exist already. It is then only moved into the row, which keeps its state and avoids
    // a second box.
    if (!Dist)
        box(Dist, "Dist", "Distrib Chan", 410, 104);
    else
        Dist->setBounds(410, y + 2, 104, 20);
    button(kplp, "kplp", "KB Lp", 518, 50);
    kplp->setVisible(false);
    onptchan->setHint("Main channels selected trigger. Right-clicks, mouse wheel, and middle clicks "
                      "modify(also middle-click pattern number). Uses Velocity and Length settings. "
                      "See Hold and Chan only. ");
    acctrig->setHint("Acc channels trigger. Right-clicks, mouse wheel, and middle clicks modify(also "
                     "middle-click pattern number). Uses Velocity and Length settings. See Hold and "
                     "Chan only. ");
    onptLp->setHint("Triggers notes on section ID changes, and uses KB Chan, right-click, and "
                    "middle-clicks.. See [KB Lp] in the Section area. ");
    holdlp->setHint("Use for Trig, Acc, or Lp to hold constant pattern, channel, and Syncop. "
                    "Middle-click to toggle mute. Right-click to reverse hold status, or right-click "
                    "Trig, Acc, or Lp to undo hold.");
    fillbut->setHint("For Trig and Acc, left click to stagger note length given the setting (2.7 - "
                     "4.0).  Hold down right button to stop. Middle-click fills the trigger with "
                     "marked notes showing in blue. ");
    reset59->setHint("Use for Trig, Acc, or Lp when not on 'Hold'.  Left-click more filter. "
                     "Middle-click. Right-click to reset. Use with 'Shift' on the right.");
    shifttrig->setHint("Shifts when 'Syncop' filters. Right-click stores setting to combine with "
                       "next setting. Reset with middle button.");
    modsync->setHint("Left click on. Right-click reverse effect. Middle-click. For Trig, Acc, Lp, "
                     "when not on Hold.");
    acclab3->setHint("Left-click uses stored notes. Right-click uses them per section change "
                     "(Shift-right uses other notes per section). Middle-click along with Trig or "
                     "Acc below - more pitch changes between repeating notes. ");
    acclab->setHint("Right-click to decrease constant.");
    Chano->setHint("For Trig and Acc output channels. Uses KB Chan if checked, or Distrib if also "
                   "checked - uses Mix Distrib channels selected. If not checked, uses input "
                   "channels selected that trigger. ");
    Chanopt->setHint("Triggers across Player Chans selected.");
    offset->setHint("Left and middle clicks modify patterns. Right-click  turns on filter for left "
                    "click.");
    Dist->setHint("For On-Point 'Trig' or 'Acc'- check 'Chan Only'.Also for PR Add (Chord), Assigns "
                  "a channel to each 'with'pointer used - use 'Mix' to set. Right-click to use Acc "
                  "channels. Middle-click to reverse chan priority.");
    kplp->setHint("Repeats same notes for 'Lp' when left-clicked. Right-click mutes.");
    // Disabled until a trigger is switched on.
    for (TControl *c : std::initializer_list<TControl *>{fillbut, reset59, shifttrig, modsync, holdlp})
        c->setEnabled(false);
    Chano->setEnabled(false);

    using MouseFn = void (TPianoGraph::*)(TObject *, TMouseButton, TShiftState, int, int);
    // The handler pointer is captured by value because the stored function outlives this call. It
    // also keeps this, so the form has to live as long as the control can send events.
    auto mouseup = [this](TControl *c, MouseFn f) {
        c->OnMouseUp = [this, f](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            (this->*f)(s, b, sh, x, y);
        };
    };
    auto mousedown = [this](TControl *c, MouseFn f) {
        c->OnMouseDown = [this, f](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            (this->*f)(s, b, sh, x, y);
        };
    };
    // Attached last, when every control the handlers touch in this row has been created. Several
    // controls get both a click and mouse handlers, which share the work: fillbut's click toggles
    // staggering, while its mouse handlers manage stopping and filling.
    onptchan->OnClick = [this](TObject *s) { onptchanClick(s); };
    acctrig->OnClick = [this](TObject *s) { acctrigClick(s); };
    onptLp->OnClick = [this](TObject *s) { onptLpClick(s); };
    holdlp->OnClick = [this](TObject *s) { holdlpClick(s); };
    fillbut->OnClick = [this](TObject *s) { fillbutClick(s); };
    modsync->OnClick = [this](TObject *s) { modsyncClick(s); };
    Chano->OnClick = [this](TObject *s) { ChanoClick(s); };
    Chanopt->OnClick = [this](TObject *s) { ChanoptClick(s); };
    Dist->OnClick = [this](TObject *s) { DistClick(s); };
    distlist->OnClick = [this](TObject *s) { distlistClick(s); };
    mousedown(onptchan, &TPianoGraph::onptchanMouseDown);
    mousedown(acctrig, &TPianoGraph::acctrigMouseDown);
    mouseup(acctrig, &TPianoGraph::acctrigMouseUp);
    mousedown(onptLp, &TPianoGraph::onptLpMouseDown);
    mouseup(holdlp, &TPianoGraph::holdlpMouseUp);
    mousedown(fillbut, &TPianoGraph::fillbutMouseDown);
    mouseup(fillbut, &TPianoGraph::fillbutMouseUp);
    mouseup(reset59, &TPianoGraph::reset59MouseUp);
    mouseup(shifttrig, &TPianoGraph::shifttrigMouseUp);
    mouseup(modsync, &TPianoGraph::modsyncMouseUp);
    mouseup(acclab3, &TPianoGraph::acclab3MouseUp);
    mouseup(acclab, &TPianoGraph::acclabMouseUp);
    mousedown(Chano, &TPianoGraph::ChanoMouseDown);
    mouseup(invert1, &TPianoGraph::invert1MouseUp);
    mouseup(offset, &TPianoGraph::offsetMouseUp);
    mouseup(Dist, &TPianoGraph::DistMouseUp);
    mouseup(distlist, &TPianoGraph::distlistMouseUp);
    mousedown(kplp, &TPianoGraph::kplpMouseDown);
    mouseup(kplp, &TPianoGraph::kplpMouseUp);
}
