// The Main loop step: the step counter, the walk over the Main list, the play-now decision, the
// loop end, and what a node that plays sends and records.
#include "editors/Session.h"
#include "editors/GridChop.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "fretboard/Guitgraph.h"
#include "player/ChanPulse.h"
#include "player/FretTrig.h"
#include "player/MainIndex.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerMainReads.h"
#include "player/RecordUnit.h"

#include <algorithm>

namespace {
// A recording row of a stored node (the node's letter and octave).
void noderow(const midiftype &n, int vol, bool on)
{
    recordrow(vol, n.midinote, n.midioct, n.midinum, on, n.midichan);
}

// What a node's visit reads besides its own fields and writes besides the flags below:
// - every node: the mute flags (nomute: from the Mix mutes, "Mute Chn" or the Grid's "Mute
//   Sel" by the node's channel or mark; a channel-10 node under "Mute Sel" alone keeps the value
//   of the node before it), nosilence, goz and allgoo (set before they are read), dooff (cleared
//   by a node inside the loop unless timed offs run; set by a node "Skip Marked" jumped over,
//   then carried to the next nodes).
// - a node of the current step: the note-on and note-off sections (sends, records, marks).
// - any note-on while "Chan Pulse" runs: the channel pulse (its own period, not the step).
// - a trigger mark (beyond the loop end, +6000..+8000): its own step in midij.
// - "Snap On" and the Grid's sub-loop: the nodes of a range or of another column play.
// So the visit of a node of another step only matters under one of these modes.
// While "Chan Pulse" runs, the note-ons of the channels due to pulse matter too; those with a
// Grid selection to follow ("Sel" on the trigger) are told apart by a mark the index does not keep.
bool idlewalk(const Tmidiplayer &p, const MainReads &r)
{
    return !mainwalkfull && !(r.chanPulse && p.grdseltrig) && !r.snapOn && !r.subLoop && !(r.mutesel && r.setmain) && !p.timein &&
           !p.dooff && !(r.markSkip && p.mtimercnt == p.skiplast + 1);
}

// `pulsing`: the channels whose pulse is due now.
bool idlenode(const Tmidiplayer &p, const midiftype &n, chanset32 pulsing)
{
    if (n.miditime == p.mtimercnt)
        return false;
    if (pulsing && pulsenode(n) && chanHas(pulsing, n.midichan))
        return false;
    return !(n.midion && n.miditime > mainloop + 6000 && n.miditime < mainloop + 8000);
}
}  // namespace

bool Tmidiplayer::mixmutes(int chan, bool needShown) const
{
    if (needShown && !voiceinfo->Showing())
        return false;
    if (chanHas(voiceinfo->mixchns, chan))
        return false;
    const bool mutev = voiceinfo->mutev->Checked();
    if (!rtclked)
        return mutev && !(chan >= 1 && chan <= 16 && chan != 10 && !chanHas(chansused2, chan));
    return mutev;
}

void Tmidiplayer::playstored()
{
    // A step is never entered again from inside itself (an arpeggiator's "Trig Plyr").
    if (inplaystored)
        return;
    inplaystored = true;
    const MainReads r{snaplab->Caption() == "Snap On",
                      ChanRepeat->Checked(),
                      chanrepeat2->Checked(),
                      trigonly2->Checked(),
                      StayAtLp->Checked(),
                      pianoroll->StayAt1->Checked(),
                      pianoroll->chopruns(),
                      mutechan2->Checked(),
                      Silence->Checked(),
                      pianoroll->subloop(),
                      pianoroll->solo(),
                      PianoGraph->setmain->Checked(),
                      pianoroll->invrtsolo,
                      PianoGraph->playtmonly->Checked(),
                      PianoGraph->ChanOnly,
                      PianoGraph->playvconly->Checked(),
                      GuitarGraph->onptchan->Checked(),
                      pianoroll->popused,
                      trigArp1->Checked(),
                      accneg || accharm,
                      taddspin->Value(),
                      playchanspin->Value(),
                      SelectFiltered->Checked(),
                      triggeracc->Checked(),
                      lparps->Checked(),
                      Overlap->Checked(),
                      PianoGraph->onptchan->Checked(),
                      PianoGraph->acctrig->Checked(),
                      PianoGraph->onptLp->Checked(),
                      trigtrig->Checked(),
                      xtrigacc->Checked(),
                      sectionacc->Checked(),
                      onpointlinks::lpnew(*this),
                      expand->Checked(),
                      keyplaying->Checked(),
                      fretplaying->Checked(),
                      keyplaying->Caption() == "Keybd3",
                      voiceinfo->Showing(),
                      pianoroll->markmute(),
                      pianoroll->markskip()};
    // 1. MIDI-in repeats.
    midiinrepeats(r);
    // 2.
    ttmp2 = mtimercnt;
    // 3.-5. Section trigger sets, section work of a new step, Lp pattern playback.
    sectiontriggersets();
    sectionstage(r);
    lppattern(r);
    // 6. Fretboard trigger counter.
    if (GuitarGraph->onptchan->Checked() || GuitarGraph->acck->Checked())
        mtimercntguit += GuitarGraph->cntrptSpin->Value();
    // 7. Dice slow-down: the step moves back before the walk.
    const int addmod = addmodspin->Value();
    if (addmod > 1 && r.taddspin > 1 && tadd > 0 && mainsfv >= 1 && mainsftim % mainsfv == 0) {
        ++taddcnt;
        const bool back = taddvar ? taddcnt % addmod != 0 : (taddcnt + splr) % addmod == 0;
        if (back)
            mtimercnt = static_cast<uint16_t>(mtimercnt + 1 - tadd);
    }
    // 8. Real-time storing blink, key/fret mark reset, section chord display.
    displayreset(r);
    // 9. Resets of every call.
    noteson = false;
    nomute = true;
    chanset2 = allvcchan->Checked() ? ALLBUT10 : chanset;
    Pushrepeat = false;
    onptrepeat = true;
    accntnum = 0;
    if (r.chanPulse)
        repeatvnum.clear();
    // 10. Timed note-offs.
    timedoffflush();
    // A backward pass ended on the step before: what it left sounding ends as the next begins,
    // so a note struck at the pass's last step sounds for that step, as forwards.
    if (mainbackwrap && mtimercnt != lastsftim) {
        mainbackwrap = false;
        if (tadd < 0)
            finishoffs();
    }
    // 11. The fretboard's copy-list trigger at its counter (advanced in stage 6).
    if (fretboardtrig::copylistruns(*this))
        fretboardtrig::copylist(*this);
    // 12. The walk. While no mode of the step reaches past the nodes of the current step, a node
    // of another step does nothing but set flags the next visited node sets again: it is passed
    // over. The last node is always visited, so the walk leaves the flags as a full one would.
    // The index of the list by step time names those nodes directly; when a visited node changes
    // what the step does (or the list, the step, the loop length), the walk goes on node by node
    // after it, as it would have.
    // Under "Chan Pulse" the note-ons of the channels due to pulse are visited too; of those the
    // index names the first of each pitch, which is enough once its pulse has sent that pitch
    // (the later ones then pass).
    bool idle = idlewalk(*this, r);
    chanset32 pulsing = r.chanPulse ? chanpulsedue(*this) : 0;
    const std::vector<MainIndex::Entry> *due =
        idle && !mainindexoff ? mainindex.visits(mainst, mainloop, mtimercnt, pulsing) : nullptr;
    mainc = mainst;
    if (due) {
        const midifpointer head = mainst;
        const uint64_t gen = listgeneration;
        const uint16_t step = mtimercnt;
        const int32_t loop = mainloop;
        const chanset32 named = pulsing;
        bool whole = true;
        for (const MainIndex::Entry &e : *due) {
            mainc = e.node;
            const int chan = mainc->midichan, note = mainc->midinum;
            const bool pulsenote = pulsenode(*mainc) && chanHas(pulsing, chan) && !repeatvnum.has(note);
            walknode(mainc, r);
            idle = idlewalk(*this, r);
            if (r.chanPulse)
                pulsing = chanpulsedue(*this);
            // A pulse that began during the walk, or one that let its note pass without
            // sending the pitch, needs nodes the index did not name.
            const bool pulseleft =
                (pulsing & ~named) || (pulsenote && chanHas(pulsing, chan) && !repeatvnum.has(note));
            if (!idle || pulseleft || mainst != head || listgeneration != gen || mtimercnt != step ||
                mainloop != loop) {
                whole = false;
                break;
            }
        }
        if (!due->empty())
            mainc = whole ? mainindex.end() : mainc->link;
    }
    for (; mainc && mainc->link; mainc = mainc->link) {
        if (idle && mainc->link->link && idlenode(*this, *mainc, pulsing))
            continue;
        walknode(mainc, r);
        idle = idlewalk(*this, r);  // a played node may have changed what the step does
        if (r.chanPulse)
            pulsing = chanpulsedue(*this);
    }
    // 13. On-Point series, Lp/Trig/fretboard flushes, key marks, Fill, second sustain list.
    onpointseries(r);
    afterwalkflushes(r);
    drawmarks(r);
    fillstage(r);
    // The second sustain list keeps to the Main steps: a step of several ticks strikes its notes once.
    if (mtimercnt != lastsftim)
        sustainlist2();
    // 14. End of step.
    if (mtimercnt != lastsftim) {
        if ((PianoGraph->trigsectionset || PianoGraph->qtrigsectionset) && mtimercnt3 >= mainloop)
            mtimercnt3 = 1;
        if (!accpunch && !followmtvar && mtimercnt2 >= mainloop)
            mtimercnt2 = 1;
        if (mtimercntguit >= mainloop)
            mtimercntguit = 1;
        gridendofstep(r);
        if (!r.stayAt) {
            loopend(r);
            mainindex.clearpld(mainst, mainwalkfull);  // the full walk clears the whole list
        } else {
            stayatstage(r);
        }
    }
    // 15. Advance.
    if (!(r.subLoop || r.chopRuns)) {
        lastsftim = mtimercnt;
        if (mainsfv < 2 || mainsftim % mainsfv == maincnst)
            mtimercnt = static_cast<uint16_t>(mtimercnt + tadd);
    } else {
        gridadvance(r);
    }
    pianoroll->chopstruck = r.chopRuns && !(mainsfv >= 1 && mainsftim % mainsfv == 0);
    // 16. Section-trigger counter.
    if (PianoGraph->trigsectionset || PianoGraph->qtrigsectionset)
        if (mainsfv < 2 || mainsftim % mainsfv == 0)
            ++mtimercnt3;
    // 17. "Skip Marked": past the run of marked columns.
    if (pianoroll->markskip() && mainsfv >= 1 && mainsftim % mainsfv == 0)
        grid::skipmarked(mtimercnt, gridchop(), skipfirst, skiplast);
    // 18. Acc Fill.
    if (filldown && !playdfillacc && PianoGraph->acctrig->Checked()) {
        if (r.accPulse)
            repeatchanrepeat2();
        else
            Acctrigforrepeat();
        playdfillacc = false;
    }
    mainindex.settle(mainst, mainloop);
    inplaystored = false;
}

// ------------------------------------------------------------------ the Grid's marks

grid::Chop Tmidiplayer::gridchop() const
{
    grid::Chop c;
    c.marks = &pianoroll->marks;
    c.count = pianoroll->Countblank;
    c.st = st;
    c.st2 = st2;
    c.st3 = st3;
    c.st2go = st2go;
    c.st3go = st3go;
    c.numinloop = numinloop;
    c.mainloop = mainloop;
    c.tadd = tadd;
    return c;
}

void Tmidiplayer::gridendofstep(const MainReads &r)
{
    if (pianoroll->loopselecting())
        mtimercnt = grid::loopselect(mtimercnt, pianoroll->gfromvarls, pianoroll->gtovarls);
    if (!r.stayAt || !(r.subLoop || r.chopRuns) || mainsfv < 1 || mainsftim % mainsfv != 0)
        return;
    const grid::Chop c = gridchop();
    if (r.chopRuns)
        mtimercnt = grid::chopstay(mtimercnt, c, loopfromvar, looptovar);
    else
        mtimercnt = grid::subloopadvance(mtimercnt, mtimercntsublp, c);
}

void Tmidiplayer::gridadvance(const MainReads &r)
{
    if (r.stayAt || mainsfv < 1 || mainsftim % mainsfv != 0)
        return;
    const grid::Chop c = gridchop();
    if (!r.chopRuns) {
        mtimercnt = grid::subloopadvance(mtimercnt, mtimercntsublp, c);
        return;
    }
    // Skip mode with one or two layers: a rest column triggers the keyboard view first.
    if (!c.count && !c.st3go && r.selectFiltered && r.kbTrig && !grid::colmarked(pianoroll->marks, int64_t(mtimercnt) + st))
        kbtrigger(r);
    mtimercnt = grid::chopadvance(mtimercnt, c);
}

void Tmidiplayer::kbtrigger(const MainReads &r)
{
    if (r.chanPulse) {
        repeatchanrepeat();
        if (combnt)
            trigforrepeat();
    } else {
        trigforrepeat();
    }
}

void Tmidiplayer::gridplaytests(midifpointer n, const MainReads &r)
{
    // Nothing to test (and nothing to build) while no mark mode runs: the common tick.
    if (!r.subLoop && !r.chopRuns && !r.markMute)
        return;
    const grid::Chop c = gridchop();
    const bool inchanset = chanHas(chanset, n->midichan);
    if (r.subLoop && inchanset) {
        if (r.silence)
            goz = false;
        if (int64_t(pianoroll->lastltmp) * numinloop + mtimercntsublp == n->miditime) {
            goz = true;
            n->pld = true;
            mainindex.pldmarked(n, mainst);
        }
    }
    if (!goz || !n->midion)
        return;
    if (r.subLoop && inchanset) {
        if (!pianoroll->marks.cell(mtimercntsublp))
            goz = false;
        return;
    }
    if (maingridplays(r, mtimercnt))
        return;
    goz = false;
    if (r.chopRuns && r.selectFiltered && !grid::chopplays(mtimercnt, c)) {
        if (r.triggerAcc && msustain)
            playaccpunch();
        if (r.kbTrig)
            kbtrigger(r);
    }
}

// ------------------------------------------------------------------ what the Main strikes

// The gates below decide which notes the Main strikes, played forwards or backwards alike;
// none of them holds back the end of a note the Main sounds.

bool Tmidiplayer::maintmgate(const midiftype &n, const MainReads &r) const
{
    if (!r.playtmonly)
        return true;
    bool plays = true;
    const int t = n.miditime;
    if (t >= 0 && t <= 250)
        plays = PianoGraph->tmonlyset.test(size_t(t));
    else if (t > 250 && t <= 500)
        plays = PianoGraph->tm5onlyset.test(size_t(t - 250));
    if (t <= 500 && !PianoGraph->playtmonlyflg)
        plays = !plays;
    if (!plays && r.chanOnly && !chanHas(chanset, n.midichan))
        plays = true;
    return plays;
}

bool Tmidiplayer::maingridplays(const MainReads &r, int64_t step) const
{
    if (!r.chopRuns && !r.markMute)
        return true;
    const grid::Chop c = gridchop();
    if (!grid::shiftspositive(step, c))
        return true;
    if (r.chopRuns && !grid::chopplays(step, c))
        return false;
    return !(r.markMute && grid::markmuted(step, c));
}

bool Tmidiplayer::mainpulsed(int chan, const MainReads &r) const
{
    return r.chanPulse && !r.kbTrigOnly && chan >= 1 && chan <= 16 && repeatvar[chan] > 1;
}

bool Tmidiplayer::mainplayfilter(int note, int chan, const MainReads &r) const
{
    bool plays = nosilence && nomute && chan != mtspv;
    if (r.playvconly && PianoGraph->playvconlyflg) {
        plays = PianoGraph->vconlyset.has(note);
        if (!plays && r.chanOnly && !chanHas(chanset, chan))
            plays = true;
    }
    if (!msustain && r.mutechan2 && r.silence)
        plays = false;
    return plays;
}

bool Tmidiplayer::mainrevaccholds(const MainReads &r) const
{
    return !r.trigArps && revacc && nomute2 && stepflag(revaccnegar, tcnttmp) && (accneg || accharm);
}

bool Tmidiplayer::mainstrikes(const midiftype &on, const MainReads &r) const
{
    const int chan = on.midichan, note = on.midinum;
    return chan >= 1 && chan <= 16 && note > 10 && note < 120 && !chanHas(midiinchans, chan) && maintmgate(on, r) &&
           maingridplays(r, on.miditime) && !mainpulsed(chan, r) && mainplayfilter(note, chan, r) &&
           !mainrevaccholds(r);
}

const midiftype &Tmidiplayer::noteonof(midifpointer head, const midiftype &off)
{
    const midiftype *on = &off;
    for (midifpointer n = head; n && n->link && n != &off; n = n->link)
        if (n->midion && n->midichan == off.midichan && n->midinum == off.midinum)
            on = n;
    return *on;
}

void Tmidiplayer::griddraw(midifpointer n)
{
    Tpianoroll *g = pianoroll;
    if (!g->drawing() || g->RadioGroup1->ItemIndex() != 0 || !chanHas(chansetpr, n->midichan))
        return;
    if (numinloop < 1)
        return;
    int64_t col = (int64_t(n->miditime) - g->gfromvar) % numinloop;
    if (col < 0)
        col += numinloop;
    if (samSpin->Value() > 1 && (col < 2 || mtimercnt <= 2))
        g->clearcells();
    if (col > 0 && n->midinote >= 1 && n->midinote <= 12)
        g->drawnote(n->miditime, n->midinum, n->midichan, stayin);
}

int32_t Tmidiplayer::mainpos() const
{
    return mtimercnt > std::max<int32_t>(mainloop, 0x7FFF) ? int32_t(mtimercnt) - 0x10000 : int32_t(mtimercnt);
}

void Tmidiplayer::loopend(const MainReads &r)
{
    // Played backwards (a negative step) the loop is left at its start and taken again from its
    // end, as forwards it is left at its end and taken again from its start: a pass walks the
    // same steps, start .. length, either way.
    const bool back = tadd < 0;
    if (back ? mainpos() > ww10 : tadd < 1 || mtimercnt < mainloop)
        return;
    stayin = !stayin;
    mtimercnt = static_cast<uint16_t>(back ? mainloop + 1 : ww10 - 1);
    mainbackwrap = back;
    // The Acc's own position starts its pass again with the Main's only forwards; backwards it
    // wraps at its own start.
    if (!back && lastbright && r.taddspin == 1)
        mtimercnt2 = 1;
    sect = sect2 = asect = 0;
    PianoGraph->trigslowacct = 0;
    PianoGraph->trigslowt = 0;
    if (!back && !accpunch && followmtvar)
        mtimercnt2 = 1;
    if (!r.chanPulse && !r.accPulse)
        arpseqtim = wwtmp;
    ww = wwtmp;
    wwbool = true;
}

void Tmidiplayer::timedoffflush()
{
    if (!(timein || ChanRepeat->Checked() || Pushplay))
        return;
    if (durv2 < 1 || mainsfv < 1 || mainsftim % mainsfv != 0)
        return;
    const int m = mtimercnt % durv2;
    if (m <= 2)
        flushqueue(mainofs, 90, mainoffchn, mainoffnum);
}

void Tmidiplayer::walknode(midifpointer n, const MainReads &r)
{
    const int chan = n->midichan;
    // 1. Mute flags.
    if (r.mixShown && (rtclked || voiceinfo->mutev->Checked()))
        nomute = !mixmutes(chan, false);
    if (r.mutechan2)
        nomute = chanHas(chanset, chan);
    if (r.mutesel && r.setmain && chan != 10)
        nomute = r.invrtsolo ? !n->proll : n->proll;
    nosilence = true;
    if (!r.subLoop && !r.mutechan2 && r.silence && chanHas(chanset, chan))
        nosilence = false;
    // 2. The channel pulse of the node.
    chanpulse(n, r);
    // 3. Play now?
    goz = false;
    if (!n->pld || playpause || tadd > 1) {
        allgoo = maintmgate(*n, r);
        if (allgoo) {
            if (!r.snapOn) {
                if (n->miditime == mtimercnt && n->miditime <= mainloop && mtimercnt != lastsftim &&
                    !(r.chopRuns && pianoroll->chopstruck)) {
                    goz = true;
                    n->pld = true;
                    mainindex.pldmarked(n, mainst);
                }
                // A node between mainloop + 6000 and + 8000 is a trigger mark: it never sounds.
                triggermark(n, r);
            } else if (mtimercnt == loopfromvar - snapofset && loopfromvar - snapupdnv <= n->miditime &&
                       n->miditime <= looptovar + snapupdnv) {
                goz = true;
            }
            gridplaytests(n, r);
            if (goz && n->midion)
                onpointflags(n, r);
        }
    }
    // 4. A pulsed channel plays through its pulse.
    if (mainpulsed(chan, r))
        goz = false;
    // 5. Note-on section. Played backwards a note-on ends its note, whatever gates its strike.
    if (tadd < 0 && n->midion && n->miditime == mtimercnt && mtimercnt != lastsftim && n->miditime <= mainloop)
        mainbackrelease(n);
    if (n->miditime <= mainloop && goz && n->midion)
        noteonsection(n, r);
    // 6. Note-off section.
    if (n->miditime <= mainloop && !timein)
        dooff = false;
    // The notes of a stretch "Skip Marked" jumped over are released after it.
    if (r.markSkip && mtimercnt == skiplast + 1 && n->miditime >= skipfirst && n->miditime <= skiplast)
        dooff = true;
    if (!n->midion && !r.chopRuns && mtimercnt != lastsftim && (mtimercnt == n->miditime || dooff)) {
        fretboardtrig::playednote(*this, n);
        if (tadd < 0 && mtimercnt == n->miditime)
            mainbackstrike(n, r);
        else
            noteoffevent(n, r);
    }
}

void Tmidiplayer::noteonsection(midifpointer n, const MainReads &r)
{
    const int chan = n->midichan;
    int note = n->midinum;
    accwithmain();
    // Re-strike.
    if (r.popused) {
        if (r.chopRuns) {
            queueoff(mainofs, 90, chan, note);
        } else if (note > 10 && !mixmutes(chan, false) && !useslicelnth) {
            mainnotes.release(note, chan);
            noderow(*n, 0, false);
        }
    }
    // Channels that have played.
    if (chan >= 1 && chan <= 16 && (chan != 10 || r.playchanspin == 10))
        chansused |= chanset32{1} << chan;
    fretboardtrig::playednote(*this, n);
    stepnumber(r);
    sectiondance(n, r);
    // Play filter.
    allgoo = mainplayfilter(note, chan, r);
    playersyncop(n, r);
    if (!lpmidiinarps)
        trigarps(n, r);
    miacccount(n);
    triggeraccselected(n, r);
    triggeraccplayed(r);
    kbtrigonnote(n, r);
    // Cut-off of a filtered note.
    if (!allgoo && mtimercnt != lastsftim && r.taddspin > 1) {
        noderow(*n, 0, false);
        mainnotes.release(note, chan);
    }
    if (note > 10 && note < 120 && allgoo) {
        ply = !mainrevaccholds(r);
        ply4 = ply;
        if (ply) {
            if (!repeatfadebool)
                noderow(*n, n->vol, true);
            // MIDI-in quantize: the stored note moves to the time of the incoming note.
            if (!(SessionForm && SessionForm->usemidiin) && PianoGraph->midiinq && !PianoGraph->mbelow && midiinchans != 0 &&
                n->midion && chanHas(chanset, chan) && (!selfilter || n->proll) &&
                midiinqtime != n->miditime && !n->match) {
                n->miditime = midiinqtime;
                n->match = true;
                listedited();  // the node moved to another step
            }
            if (repeatfadebool) {
                if (tadd < 0) {
                    mainbackrelease(n);
                } else if (!chanHas(midiinchans, chan)) {
                    if (r.stayAt && !useslicelnth) {
                        mainnotes.release(note, chan);
                        noderow(*n, 0, false);
                    }
                    noderow(*n, velocityfade, true);
                    mainnotes.strike(note, velocityfade, chan);
                }
                if (repeatbool && !repeatforsection)
                    queueoff(mainofs, 60, chan, note);
            } else {
                if (secfilter && !sectionacc->Checked())
                    sect = sect == 0 ? sectadd : 0;
                if (r.lpnew && secfilter2)
                    sect2 = sect2 == 0 ? sectadd2 : 0;
                if (srpt2plr)
                    mtrigslowt = mtrigslowt == 0 ? mtslowadd : 0;
                if (r.expand && expandapplies(n)) {
                    expandnote(n, false);  // counts an "ExpandT" move as a list edit
                    note = n->midinum;
                }
                if (SessionForm && SessionForm->Showing())
                    SessionForm->markmain(*n, clip->Checked());
                if (SessionForm && SessionForm->recordsinto(0))
                    n->midimoveud = false;
                if (tadd < 0) {
                    mainbackrelease(n);
                } else if (!chanHas(midiinchans, chan)) {
                    if (!useslicelnth && (r.stayAt || r.chop)) {
                        mainnotes.release(note, chan);
                        noderow(*n, 0, false);
                    }
                    mainnotes.strike(note, n->vol, chan);
                    backvel.heard(chan, note, n->vol);
                    if (voiceinfo->f1)
                        voiceinfo->markactive(0, chan, true);
                    if (stayslice && useslicelnth)
                        queueoff(sliceofs, 60, chan, note);
                }
                if (repeatbool && !repeatforsection)
                    queueoff(mainofs, 60, chan, note);
                if (PianoGraph->addnearest && chanHas(chanset, chan))
                    PianoGraph->addnearestm = n->miditime;
                if (r.fretTrig && note >= 16)
                    GuitarGraph->trigplayed2.add(note);
                if (chan != 10) {
                    if (timein)
                        queueoff(mainofs, 90, chan, note);
                    if (followmtvar && r.accnegharm && !chanHas(PianoGraph->mixbset, chan))
                        setstepflag(accnegar, ttmp2);
                }
            }
            if (chan >= 1 && chan <= 16 && note >= 10 && note <= 120 && tadd >= 0)
                chanon[chan].add(note);
        }
    }
    if (timein)
        queueoff(mainofs, 90, chan, note);
    griddraw(n);
    channellabel(n);
    marknote(n, r);
}

void Tmidiplayer::mainbackstrike(midifpointer n, const MainReads &r)
{
    const int chan = n->midichan, note = n->midinum;
    // The gates of the forward strike, asked about the note's own note-on (its step, its time),
    // so a note is silent backwards exactly when it is silent forwards; a note that sounds is
    // not struck again.
    if (!mainstrikes(noteonof(mainst, *n), r) || mainnotes.holds(note, chan))
        return;
    const int vel = backvel.strike(chan, note, n->vol);
    noderow(*n, vel, true);
    mainnotes.strike(note, vel, chan);
    if (voiceinfo->f1)
        voiceinfo->markactive(0, chan, true);
    chanon[chan].add(note);
}

void Tmidiplayer::mainbackrelease(midifpointer n)
{
    const int chan = n->midichan, note = n->midinum;
    backvel.heard(chan, note, n->vol);
    if (!mainnotes.holds(note, chan))
        return;
    noderow(*n, 0, false);
    mainnotes.release(note, chan);
    if (voiceinfo->f1)
        voiceinfo->markactive(0, chan, false);
    chanon[chan].remove(note);
}

void Tmidiplayer::noteoffevent(midifpointer n, const MainReads &)
{
    const int chan = n->midichan, note = n->midinum;
    // A note the Main sounds always ends here, whatever mutes or filters came since its strike.
    if (!mainnotes.holds(note, chan) && (mixmutes(chan, true) || note < 11))
        return;
    noderow(*n, n->vol, false);
    if (SessionForm && SessionForm->recordsinto(0))
        n->midimoveud = false;
    if (!useslicelnth)
        mainnotes.release(note, chan);
    if (voiceinfo->f1)
        voiceinfo->markactive(0, chan, false);
    if (chan >= 1 && chan <= 16)
        chanon[chan].remove(note);
}

