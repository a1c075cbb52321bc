// The Acc and Acc2 loop steps: advance, loop end, the walk with its gates and the note output.
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/AccWalk.h"
#include "player/MainIndex.h"
#include "player/RecordUnit.h"

#include <algorithm>
#include <cstdlib>

namespace accwalk {
bool everynode = false;
bool indexoff = false;
}

namespace {
// a mod d = 0 for a divisor of 1 or more; a divisor below 1 never divides.
bool divides(int32_t a, int d) { return d >= 1 && a % d == 0; }

void noderow(const midiftype &n, int vol, bool on)
{
    recordrow(vol, n.midinote, n.midioct, n.midinum, on, n.midichan);
}

// The off row written just before a re-strike: one recording tick earlier.
void earlierrow(const midiftype &n, int vol)
{
    auto &t = miditextform->timercnt;
    const bool back = t > 0;
    if (back)
        --t;
    noderow(n, vol, false);
    if (back)
        ++t;
}

// "Acc Melodic On-Point" or "Main and Acc Melodic On-Point" of the keyboard view is checked.
bool accmelodic()
{
    return PianoGraph && PianoGraph->AccFollowOnPoint &&
           (PianoGraph->AccFollowOnPoint->Checked() || PianoGraph->MainandAcc->Checked());
}

// A node of a group the on-point editor captured or marked: its store button is one of the
// captured Acc groups, or the marking walk flagged it.
bool accmelodicnode(const midiftype &n)
{
    return onpoint::butHas(PianoGraph->Accbuts, n.onptgroup) || n.midimove;
}

// The plain time match of an Acc node at the step (no Snap window).
bool acctimematch(const Tmidiplayer &p, const midiftype &n)
{
    if (p.repeatforacc2)
        return p.gorepeatforacc2 && n.miditime == p.tcnttmp;
    return n.miditime == p.tcnttmp ||
           (p.pos3 != -100 && n.miditime + p.pos3 - p.miditimevarpos2 == p.tcnttmp);
}

// A node the step would hold back from the step's sound (Acc Pulse's own channels, the Grid's
// solo selection).
bool accnodemuted(const Tmidiplayer &p, const midiftype &n, const Tmidiplayer::AccReads &r)
{
    if (r.accPulse && !r.kbTrigOnly && chanHas(p.chansetrep, n.midichan))
        return true;
    return selfilter && r.setacc && !(pianoroll->invrtsolo ? !n.proll : n.proll) && pianoroll->mutesel->Checked() &&
           !pianoroll->loopselecting();
}
// What the walk reads of the windows, taken once a step: no window changes during one walk.
struct AccWalkReads {
    bool chanonly;    // "Ch/Range Only"
    bool stayat;      // the Acc slicer's "Stay At / Slice"
    chanset32 trigchans;
};

// The channel's Acc Pulse is due at this step (on each pitch it has not yet sent in it).
bool accpulsedue(const Tmidiplayer &p, int ch, const AccWalkReads &w)
{
    if (w.chanonly || !chanHas(w.trigchans, ch) || p.lastacctime == p.tcnttmp || p.repeatv2 < 2 ||
        p.qrepeatvar[ch] < 2)
        return false;
    const int shift = (p.qtimesftV2[ch] >= 2 && p.arpseqtim % p.qtimesftV2[ch] == 0) ? 1 : 0;
    return (p.qrepeatoffset[ch] + p.arpseqtim) % p.qrepeatvar[ch] == shift;
}

chanset32 accpulsedue(const Tmidiplayer &p, const AccWalkReads &w)
{
    chanset32 s = 0;
    for (int c = 1; c <= 16; ++c)
        if (accpulsedue(p, c, w))
            s |= chanset32{1} << c;
    return s;
}

// The node may sound at this step or fire the Acc Pulse: the time match and the pulse's node
// tests, read as the walk reads them.
bool accnodeacts(const Tmidiplayer &p, const midiftype &n, const Tmidiplayer::AccReads &r, const AccWalkReads &w)
{
    if (r.accPulse && pulsenode(n) && !p.repeatvnum2.has(n.midinum) && accpulsedue(p, n.midichan, w))
        return true;
    if (n.miditime > p.loopnums[17] || (n.pld2 && !p.stepping && !w.stayat))
        return false;
    return acctimematch(p, n);
}

// What the walk leaves of a node that neither sounds nor pulses: the per-node flags it writes
// and the "On-Point Acc=/#" latch's series start. True when the node reached the time test (its
// mute flag is then worked out only if it turns out to be the walk's last node).
bool accpassnode(Tmidiplayer &p, const midiftype &n, const AccWalkReads &w)
{
    p.nomute2 = true;
    if (n.miditime > p.loopnums[17] || (n.pld2 && !p.stepping && !w.stayat))
        return false;
    p.allgoo2 = true;
    p.gotz = false;
    if (p.playdacc && PianoGraph->acctrig->Checked() && !p.sectionacc->Checked()) {
        p.repaccgo = p.repaccgodel = true;
        p.repaccvar = p.repaccvardel = 0;
    }
    return true;
}

// The walk served from the index of the Acc list: the nodes at the step time (and at the second
// position's), the first note-on of each pitch on the channels due to pulse, and the list from
// the last node that reaches the time test to its end, so the walk leaves the flags a walk over
// every node would. A node passed over otherwise only sets flags that node sets again. Leaves
// mfsustc where the walk goes on node by node: the list's end when the index served the step.
template <class Visit>
void accindexwalk(Tmidiplayer &p, const Tmidiplayer::AccReads &r, const AccWalkReads &w, Visit &&visit,
                  const int &ended)
{
    // The "On-Point Acc=/#" latch arms its series at every node that reaches the time test.
    auto indexable = [&] { return !(p.playdacc && PianoGraph->acctrig->Checked() && !p.sectionacc->Checked()); };
    if (accwalk::indexoff || !indexable() || !accindex.ready(p.mfsustst, 0))
        return;
    const int32_t len = p.loopnums[17];
    const bool stepping = p.stepping;
    accindex.begin();
    bool ok = accindex.addstep(p.tcnttmp);
    if (ok && p.pos3 != -100 && !p.repeatforacc2)
        ok = accindex.addstep(p.tcnttmp - p.pos3 + p.miditimevarpos2);
    chanset32 pulsing = r.accPulse ? accpulsedue(p, w) : 0;
    if (ok && pulsing)
        ok = accindex.addpulses(pulsing);
    int32_t from = accindex.size() - 1;
    for (int32_t i = from; ok && i >= 0; --i) {
        const midiftype &n = *accindex.at(i);
        if (n.miditime <= len && !(n.pld2 && !stepping && !w.stayat)) {
            from = i;
            break;
        }
    }
    if (!ok || !accindex.addtail(from))
        return;
    const std::vector<StepIndex::Entry> &due = accindex.finish();
    const midifpointer head = p.mfsustst;
    const uint64_t gen = listgeneration;
    const int32_t step = p.tcnttmp;
    const chanset32 named = pulsing;
    bool whole = true;
    for (const StepIndex::Entry &e : due) {
        p.mfsustc = e.node;
        const int ch = e.node->midichan, note = e.node->midinum;
        const bool pulsenote = pulsenode(*e.node) && chanHas(pulsing, ch) && !p.repeatvnum2.has(note);
        visit(e.node);
        if (r.accPulse)
            pulsing = accpulsedue(p, w);
        // A pulse that began during the walk, or one that let its note pass without sending the
        // pitch, needs nodes the index did not name.
        const bool pulseleft = (pulsing & ~named) || (pulsenote && chanHas(pulsing, ch) && !p.repeatvnum2.has(note));
        if (ended != 0 || pulseleft || !indexable() || p.mfsustst != head || listgeneration != gen ||
            p.tcnttmp != step || p.loopnums[17] != len || p.stepping != stepping) {
            whole = false;
            break;
        }
    }
    if (!due.empty())
        p.mfsustc = whole ? accindex.end() : p.mfsustc->link;
}

}  // namespace

chanset32 Tmidiplayer::noteonchans(midifpointer list, int32_t upto)
{
    chanset32 s = 0;
    for (midifpointer p = list; p && p->link; p = p->link)
        if (p->midion && p->miditime <= upto && p->midichan >= 1 && p->midichan <= 16)
            s |= chanset32{1} << p->midichan;
    return s;
}

bool Tmidiplayer::accuserson() const
{
    if (repeatboolacc && !(chanrepeat2->Checked() && trigonly2->Checked() && PianoGraph->acctrig->Checked() &&
                           xtrigacc->Checked()))
        return false;
    return chanrepeat2->Checked() || msustain || PianoGraph->acctrig->Checked() || accmelodic() ||
           sectionacc->Checked() || PianoGraph->holdacc || AccTrigArp1 ||
           Accex || revacc;
}

// Stage 3 of the tick: the Acc2 step on its own clock, then the Acc step on its own clock.
void Tmidiplayer::accloopstage()
{
    const bool plays = storeplay || repeatbool;
    if (!lastbrightacc && (ntrlon || sectionntrlon || Acc2TrigArp1) && (!repeatboolacc2 || repeatboolacc) && plays &&
        !acc2pause && divides(acc2sftim, acc2sfv))
        midi_in_ntrlon();
    if (!accpunch || lastbright || buttnon == 17 || !divides(accsftim, accsfv) || repeatbooldub || repeatforacc)
        return;
    if (!accuserson() || !plays || accpause || triggeracc->Checked())
        return;
    if (mispin3->Visible() && !((miacc2only || miacc2only2) && !midacc2only && acc2mitrignatvar))
        return;
    playaccpunch();
}

// ---- the Acc step

namespace {
// A new pass of the Acc loop: no node is marked played.
void accplayedclear(Tmidiplayer &p) { accplayed.clear(p.mfsustst, accwalk::everynode); }

// A loop switched on while Main plays starts at Main's position, and its first step moves on
// from there, unless Main has moved onto that step and has still to play it (a loop's step runs
// before Main's on the tick): the loop's first step then plays it with Main instead of running a
// step ahead of it.
bool joinsmain(const Tmidiplayer &p, bool &join, bool follows)
{
    const bool j = join;
    join = false;
    return j && !follows && storeplay && !p.repeatbool && int32_t(p.mtimercnt) != p.lastsftim;
}
}  // namespace

void Tmidiplayer::accadvance()
{
    if (joinsmain(*this, accjoin, lastbright)) {
        mtimercnt2 = mtimercnt;
        return;
    }
    if (pianoroll->StayAt2->Checked() && pianoroll->gostat) {
        const int32_t len = loopnums[17];
        const int n = std::max<int>(1, numinloop);
        const int16_t markers[3] = {stacc, st2acc, st3acc};
        const int used = st3goacc ? 3 : 2;
        auto inrange = [&](int m) {
            const int32_t c = mtimercnt2 + markers[m];
            return c >= pianoroll->marks2.frst && c <= pianoroll->marks2.lst;
        };
        auto marked = [&](int m) {
            const int32_t c = mtimercnt2 + markers[m];
            return c >= 0 && c <= 71 && pianoroll->marks2.colx.test(size_t(c));
        };
        // A step of 0 or less would search forever: it moves once.
        if (tadd2 <= 0) {
            mtimercnt2 += tadd2;
            return;
        }
        if (pianoroll->Countblank2) {
            mtimercnt2 += tadd2;
            const int32_t c = ((mtimercnt2 + stacc) % n + n) % n;
            if (c >= pianoroll->marks2.frst && mtimercnt2 + stacc <= pianoroll->marks2.lst)
                return;
            auto outside = [&] {
                for (int m = 0; m < used; ++m)
                    if (inrange(m))
                        return false;
                return true;
            };
            while (outside() && mtimercnt2 <= len)
                mtimercnt2 += tadd2;
        } else {
            auto anymarked = [&] {
                for (int m = 0; m < used; ++m)
                    if (marked(m))
                        return true;
                return false;
            };
            do
                mtimercnt2 += tadd2;
            while (!anymarked() && mtimercnt2 <= len);
        }
        return;
    }
    mtimercnt2 += tadd2;
    ++taddcnt2;
    const int hold = addmodspin2->Value();
    if (hold > 1 && taddspin2->Value() > 1 && taddcnt2 % hold == 0)
        mtimercnt2 -= tadd2;
}

void Tmidiplayer::accloopend()
{
    // Played backwards (a negative step) each window is left at its start and taken again from
    // its end, as forwards it is left at its end and taken again from its start.
    const bool back = tadd2 < 0;
    if (pianoroll->Showing() && pianoroll->RadioGroup1->ItemIndex() == 1 && pianoroll->StayAtLp->Checked()) {
        if (!back && mtimercnt2 > pianoroll->gtovar) {
            mtimercnt2 = pianoroll->gfromvar;
        } else if (back && mtimercnt2 < pianoroll->gfromvar) {
            endheldnotes(accheld, true);  // nothing rings across a backward wrap
            mtimercnt2 = pianoroll->gtovar;
        }
        return;
    }
    auto restart = [&] {
        acc1fltr = ww1 = ww1tmp;
        ww1bool = true;
    };
    if (Form4->stayat() && !Form4->st.stayslice) {
        if (!back && mtimercnt2 >= acclooptovar) {
            restart();
            mtimercnt2 = accloopfromvar;
        } else if (back && mtimercnt2 < accloopfromvar) {
            restart();
            endheldnotes(accheld, true);
            mtimercnt2 = acclooptovar - 1;
        }
        return;
    }
    if (Form4->st.stayslice) {
        accslicewalk();
        return;
    }
    if (!back && mtimercnt2 > loopnums[17]) {
        // The step past the end is the first step of the next pass, as the Main loop's is: a
        // pass is length + 1 steps, so a loop of Main's length keeps in step with it. The Grid's
        // Chop searches on from before the restart.
        const bool chop = pianoroll->StayAt2->Checked() && pianoroll->gostat;
        mtimercnt2 = ww10 - 1 + (chop || tadd2 < 1 ? 0 : tadd2);
    } else if (back && mtimercnt2 < ww10) {
        // The step before the start is the first step of the next pass backwards: the pass runs
        // the same steps, length down to the start.
        mtimercnt2 = loopnums[17] + 1 + tadd2;
        endheldnotes(accheld, true);
    } else {
        return;
    }
    restart();
    accplayedclear(*this);
}

void Tmidiplayer::accpulseflush()
{
    const bool acctrig = PianoGraph->acctrig->Checked();
    if (acctrig) {
        const bool due = PianoGraph->uselengthacc ? divides(arpseqtim, durv3 + 2) && divides(accsftim, accsfv)
                                                    : divides(arpseqtim, durv3) && divides(mainsftim, mainsfv);
        if (due)
            flushqueue(accofs, 60, mainoffchn, mainoffnum, true);
    }
    const int m = durv3 >= 1 ? int(tcnttmp % durv3) : -1;
    if ((m == 0 || m == 1) && divides(mainsftim, mainsfv) &&
        (accmelodic() ||
         taddspin2->Value() >= 2 || (acctrig && !xtrigacc->Checked() && !repeatbool && !repeatboolacc)))
        flushqueue(accofs, 60, mainoffchn, mainoffnum, true);
}

void Tmidiplayer::playaccpunch()
{
    ++accpunchcalls;
    // Never entered again from inside itself (an arpeggiator or the Acc2 step it runs).
    if (inplayacc)
        return;
    inplayacc = true;
    const AccReads r{PianoGraph->setacc->Checked(), keyplaying->Checked() && keyplaying->Caption() != "Keybd3",
                     fretplaying->Checked(), chanrepeat2->Checked(), trigonly2->Checked(),
                     triggeracc->Checked(), ploptions.useflt->Checked() && PianoGraph->setacc->Checked(),
                     Form4->snapOn()};
    // 1. Key marks of the Acc slots.
    if (r.keybd && r.setacc)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
    // 2.-4.
    accadvance();
    accloopend();
    slicelengthstep(true);
    // 5. The step time: the low 16 bits of the position.
    lastsftimacc = tcnttmp;
    tcnttmp = mtimercnt2 & 0xFFFF;
    // 6. Jazz rest.
    const int js = jazzspin2->Value();
    if (js < 3 || jazzstep(ww1, ww1bool, acc1fltr, js)) {
        // 7.
        accpulseflush();
        // 8.
        if (r.accPulse)
            accsteppulsestart();
        if (r.setacc)
            noteson = false;
        // 9.
        int ended = 0;
        accpulsenode = nullptr;
        // Nodes that can neither sound at this step nor fire the pulse are passed over cheaply.
        // The selection marks, the Snap window and the pulse's random gate (which moves on at
        // every note-on it is asked about) need every node.
        const bool everynode = accwalk::everynode || r.marksel || r.snap ||
                               (r.accPulse && !mutechan2->Checked() && staglngth);
        const AccWalkReads w{mutechan2->Checked(), Form4->stayat(), PianoGraph->acctrigchans};
        midifpointer passed = nullptr;  // the last node passed over, when no node was walked after it
        auto visit = [&](midifpointer n) {
            if (everynode || accnodeacts(*this, *n, r, w)) {
                passed = nullptr;
                ended = accwalknode(n, r);
            } else {
                passed = accpassnode(*this, *n, w) ? n : nullptr;
            }
        };
        mfsustc = mfsustst;
        if (!everynode)
            accindexwalk(*this, r, w, visit, ended);
        for (; mfsustc && mfsustc->link && ended == 0; mfsustc = mfsustc->link)
            visit(mfsustc);
        if (passed && accnodemuted(*this, *passed, r))
            nomute2 = false;
        // The first walk after the Acc was switched on has played; from now on a step time that
        // did not move plays nothing twice.
        uselesacc = true;
        // 10. The pulse note of a walk ended by a pulse trigger.
        if (ended == 1 && accpulsenode)
            accpulsesend(accpulsenode, mtimercntaccrep, true);
        // 11.
        if (r.setacc && !Showloop->Checked() && noteson) {
            if (r.fretbd)
                gitgraph();
            else if (r.keybd)
                piangraph();
        }
        accrepeatseries(r);
        accindex.settle(mfsustst, 0);
    }
    // 12. The second Acc list against the Main position.
    if (pushplaysust2 && msustainkeep && mainloop > 0) {
        tcnttmp = ((int32_t(mtimercnt) + tmoffset2) % mainloop + mainloop) % mainloop;
        sustainlist2();
    }
    inplayacc = false;
}

int Tmidiplayer::accwalknode(midifpointer n, const AccReads &r)
{
    const int32_t len = loopnums[17];
    const int chan = n->midichan;
    // 9.1 Selection marks.
    if (r.marksel) {
        selfilter = true;
        if (n->miditime <= len) {
            if (n->midion && n->miditime >= 0 && PianoGraph->tmonlyset.test(size_t(n->miditime % 250))) {
                n->proll = true;
                mun = n->midinum;
            } else if (!n->midion && n->midinum == mun) {
                n->proll = true;
            }
        }
    }
    // 9.2
    nomute2 = true;
    if (r.accPulse && accnodepulse(n, r) == 1)
        return 1;
    // 9.3
    if (n->miditime > len)
        return 0;
    if (n->pld2 && !stepping && !Form4->stayat())
        return 0;
    // 9.4 Time match.
    allgoo2 = true;
    gotz = false;
    if (!repeatforacc2) {
        if (r.snap) {
            gotz = tcnttmp == accloopfromvar - Form4->st.snapofset &&
                   accloopfromvar - Form4->st.snapupdnv <= n->miditime &&
                   n->miditime <= acclooptovar + Form4->st.snapupdnv;
        } else if (acctimematch(*this, *n)) {
            gotz = true;
            n->pld2 = true;
            accplayed.marked(n, mfsustst);
        }
    } else if (acctimematch(*this, *n)) {
        gotz = true;
        n->pld2 = true;
        accplayed.marked(n, mfsustst);
    }
    // Forwards a note-on strikes and its note-off releases; backwards the other way round. The
    // gates below decide strikes only: a release due at this step is sent for a note the Acc
    // holds whatever they say.
    const bool strikes = (tadd2 < 0) != n->midion;
    // Backwards a note is struck at its note-off's step, but whether it plays is asked about its
    // note-on's, as forwards: the positions the gates read move back by the note's length.
    const int32_t back = strikes && !n->midion ? noteonof(mfsustst, *n).miditime - n->miditime : 0;
    const int32_t at = tcnttmp + back, at2 = mtimercnt2 + back;
    // 9.6 No-advance guard: a step time that did not move plays nothing twice.
    if (gotz && uselesacc && lastsftimacc == tcnttmp && tadd2 > 0)
        gotz = false;
    const bool matched = gotz;
    // 9.5 The Acc slicer's Syncop gate at the part's position, for Mix-set channels.
    if (gotz && n->midinum > 10 && chanHas(voiceinfo->mixchns2, chan) && !slice::passes(Form4->st.sync, at))
        gotz = false;
    // 9.7 Grid cells of the Acc chop row. The layers decide only for a note at this step: a
    // layer's mark never lets a note of another time sound.
    if (gotz && strikes && at2 + stacc > 0 && at2 + st2acc > 0 && at2 + st3acc > 0) {
        const int nl = std::max<int>(1, numinloop);
        auto isx = [&](int16_t m) { return pianoroll->marks2.cell(int((at2 + m) % nl)); };
        const bool chopping = pianoroll->StayAt2->Checked() && pianoroll->gostat;
        const bool base = isx(stacc);
        if (chopping && !base)
            gotz = false;
        else if (!chopping && pianoroll->Mute2->Checked() && base)
            gotz = false;
        for (auto [go, m] : {std::pair{st2goacc, st2acc}, std::pair{st3goacc, st3acc}}) {
            if (!go || !isx(m))
                continue;
            if (chopping)
                gotz = true;
            else if (pianoroll->Mute2->Checked())
                gotz = false;
        }
    }
    // 9.8 "On-Point Acc=/#": a matching note-on of its channels flips the latch, which arms the
    // repeat series.
    if (xtrigacc->Checked() && accpunch && gotz && n->midion && chanHas(chans2used, chan))
        playdacc = !playdaccbool;
    if (playdacc && PianoGraph->acctrig->Checked() && !sectionacc->Checked()) {
        repaccgo = repaccgodel = true;
        repaccvar = repaccvardel = 0;
    }
    // 9.9 Acc time marks.
    if ((revacc || Accex) && gotz && n->midion && nomute2 && n->midinum != 0 && chan != 10)
        setstepflag(revaccnegar, tcnttmp);
    // 9.10 Main/Acc filter.
    if (gotz && (accneg || accharm) && strikes && nomute2) {
        if (accharm)
            gotz = false;
        if (stepflag(accnegar, at)) {
            if (accneg)
                gotz = false;
            else if (accharm)
                gotz = true;
        }
    }
    // 9.11 Mutes.
    if (accnodemuted(*this, *n, r))
        nomute2 = false;
    // 9.12 Range.
    const bool open = n->midinum > 19 && n->midinum <= 120 && nomute2 && gotz;
    if (!open) {
        if (matched && !strikes && accnotes.holds(n->midinum, chan)) {
            if (tadd2 < 0)
                accbackrelease(n, false);
            else
                accnoteoff(n);
        }
        return 0;
    }
    if (n->midion) {
        // The hand-offs of a selected note-on: arpeggiator step, then the note output with its
        // keyboard trigger, then the section dance.
        if (!selfilter || n->proll)
            accarpstep(n, false);
        if (accexpandapplies(n))
            accexpandnote(n);
        const bool fired = tadd2 < 0 ? (accbackrelease(n, false), false) : accnoteon(n, r);
        accsectiondance(n, r);
        return fired ? 2 : 0;
    }
    if (tadd2 < 0)
        accbackstrike(n, false);
    else
        accnoteoff(n);
    return 0;
}

// D. The "On-Point Acc=/#" series after the walk.
void Tmidiplayer::accrepeatseries(const AccReads &r)
{
    if (sectionacc->Checked() || !xtrigacc->Checked() || !accpunch || !repaccgo)
        return;
    auto pulse = [&] {
        if (r.accPulse)
            repeatchanrepeat2();
        else
            Acctrigforrepeat();
    };
    if (sltdelayacceco) {
        ++repaccvar;
        if (repaccvar > repaccspin->Value())
            repaccgo = false;
        else
            pulse();
    }
    if (!sltdelayacc && !sltdelayacceco && repaccgo) {
        ++repaccvar;
        if (repaccvar > repaccspin->Value()) {
            repaccgo = false;
            playdacc = false;
        } else {
            pulse();
        }
    }
}

void Tmidiplayer::markcells(int note, int chan, bool fret, bool chanflag)
{
    Array1<keyposrec *, 12> &table = fret ? fretpos : keypos;
    const voicetable &notes = fret ? LayoutForm->lonums : LayoutForm->plonums;
    const int moct = fret ? GuitarGraph->moct : PianoGraph->moct;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = fret ? 1 : 3; s <= 6; ++s) {
            if (notes[pc][s].note == 0 || notes[pc][s].note + moct != note)
                continue;
            LayoutForm->plonums[pc][s].chan = static_cast<uint8_t>(chan);
            table[pc]->shown[s] = true;
            if (chanflag)
                table[pc]->marked[s] = true;
            noteson = true;
            accumset = static_cast<pcset>(accumset | (1u << pc));
        }
}

// Key or fret marks of an Acc or Acc2 note; `shown`: the channels the view shows.
void Tmidiplayer::accmarks(midifpointer n, chanset32 shown, chanset32 chanvc, bool fretbd, bool keybd)
{
    if (!chanHas(shown, n->midichan) || (selfilter && !n->proll))
        return;
    if (!fretbd && !keybd)
        return;
    markcells(n->midinum, n->midichan, fretbd, !allvcchan->Checked() || chanHas(chanvc, n->midichan));
}

bool Tmidiplayer::accnoteon(midifpointer n, const AccReads &r)
{
    const int chan = n->midichan, note = n->midinum;
    // What the output sent and queued for the note: the on-point groups add nothing twice.
    bool sounded = false, queued = false;
    bool held = false;  // its release is the stored note-off
    // A note the Acc still holds when its note-on comes round (under "Stay At" its note-off
    // may lie outside the window) ends here when the gates below hold back the strike that
    // would have ended it first: no gate holds back the release of a held note.
    const bool strikes = (msustain || accreptrigplyr) && !sectionacc->Checked() && note > 10 &&
                         !(voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns2, chan)) &&
                         !chanHas(midiinchans, chan);
    if (!strikes && accnotes.holds(note, chan))
        endgatednote(n, false);
    // 1. The output gate.
    if ((msustain || accreptrigplyr) && !sectionacc->Checked()) {
        // 2. Acc2 from the Acc notes.
        if (lastbrightacc)
            acc2fromacc(n);
        // 3.1 The Mix mute passes the rest over.
        if (note > 10 && !(voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns2, chan))) {
            // 3.2 "Offset2" of the Acc slicer alternates its divisor per played note.
            slice::played(Form4->st.sync);
            if (accneg)
                accnegoff.add(note);
            // 3.4-3.5 The Assembly's "Acc1" marks and its recording flag.
            if (SessionForm && SessionForm->Showing())
                SessionForm->markacc(*n, false);
            if (SessionForm && SessionForm->recordsinto(1))
                n->midimoveud = false;
            if (!chanHas(midiinchans, chan)) {
                const int slicenl = Form4->slicenl->Value();
                if ((Form4->stayat() || pianoroll->StayAt2->Checked()) && slicenl == 0) {
                    accnotes.release(note, chan);
                    earlierrow(*n, n->vol);
                }
                if (r.setacc) {
                    accmarks(n, playchanspin->Value() > 0 ? chanset : voiceinfo->mixchns2, chanset, r.fretbd,
                             !r.fretbd && r.keybd);
                    mtimercntbu = static_cast<uint16_t>(mtimercnt2);
                }
                if (r.triggerAcc) {
                    accnotes.release(note, chan);
                    noderow(*n, n->vol, false);
                }
                accnotes.strike(note, n->vol, chan);
                backvel.heard(chan, note, n->vol);
                sounded = true;
                if (voiceinfo->f2)
                    voiceinfo->markactive(1, chan, true);
                // With a note length the slice queue ends the note at the counter's next multiple.
                const bool sliced = slicenl > 0 && slicequeue(false, chan, note);
                held = !timein && !sliced;
                noderow(*n, n->vol, true);
            }
            // 3.7 The Grid shows the note while it shows the Acc.
            pianoroll->drawaccnote(*n, 1, stayin);
            if (taddspin2->Value() > 1 || timein)
                queued = queueoff(accofs, 60, chan, note);
            if (sounded)
                accheld.struck(chan, note, held && !queued);
        }
    }
    // The on-point editor's captured Acc groups sound whatever the output gate says; a note the
    // gate has sent is not struck again.
    if (note > 30 && accmelodic() && accmelodicnode(*n)) {
        if (!sounded) {
            if (!chanHas(midiinchans, chan)) {
                accheld.struck(chan, note, false);
                accnotes.strike(note, n->vol, chan);
                if (voiceinfo->f2)
                    voiceinfo->markactive(1, chan, true);
            }
            noderow(*n, n->vol, true);
        }
        if (!queued)
            queueoff(accofs, 60, chan, note);
    }
    // 6. The keyboard trigger from a matched Acc note.
    return acckbtrigger(n, r);
}

void Tmidiplayer::accnoteoff(midifpointer n)
{
    const int chan = n->midichan, note = n->midinum;
    // A slice jump's mark is used up here. It holds back only the release of a note the jump
    // ended: a note the Acc holds now was struck again since and ends at this note-off.
    const bool cut = accheld.wascut(chan, note);
    // A queue that will certainly end the note has taken it over: the "accofs" queue while the
    // notes are timed, the slice queue under a note length.
    if (timein ? queueholds(accofs, chan, note) : slicequeueholds(false, chan, note))
        return;
    const bool holds = accnotes.holds(note, chan);
    // The gates of the release as the Acc sends it; a note the Acc holds ends whatever they say.
    const bool passes = !(accneg && !accnegoff.has(note)) && note > 10 &&
                        !(voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns2, chan)) &&
                        !chanHas(midiinchans, chan);
    const bool gate = (msustain || accreptrigplyr) && !timein;
    const bool melodic = note >= 31 && (accmelodic() || PianoGraph->holdacc) && accmelodicnode(*n);
    if (!holds && (cut || !(passes && (gate || melodic))))
        return;
    accheld.released(chan, note);
    accnotes.release(note, chan);
    if (voiceinfo->f2 && chan != 10)
        voiceinfo->markactive(1, chan, false);
    noderow(*n, n->vol, false);
}

// The output gate of an Acc strike, forwards (the note-on) and backwards (the note-off):
// the Acc sounds, its section box is off, the note is above 10 and the Mix does not mute its
// channel. The walk's own gates have been passed before.
bool Tmidiplayer::accoutputopen(int chan, int note) const
{
    return (msustain || accreptrigplyr) && !sectionacc->Checked() && note > 10 &&
           !(voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns2, chan));
}

void Tmidiplayer::accbackstrike(midifpointer n, bool acc2)
{
    const int chan = n->midichan, note = n->midinum;
    HeldNotes &held = acc2 ? acc2held : accheld;
    PartNotes &part = acc2 ? acc2notes : accnotes;
    // A note that sounds is not struck again.
    if (!HeldNotes::valid(chan) || chanHas(midiinchans, chan) || part.holds(note, chan))
        return;
    if (!acc2 && !accoutputopen(chan, note))
        return;
    const int vel = backvel.strike(chan, note, n->vol);
    noderow(*n, vel, true);
    part.strike(note, vel, chan);
    if (acc2 ? voiceinfo->f3 : voiceinfo->f2)
        voiceinfo->markactive(acc2 ? 2 : 1, chan, true);
    held.struck(chan, note, true);
}

void Tmidiplayer::accbackrelease(midifpointer n, bool acc2)
{
    const int chan = n->midichan, note = n->midinum;
    HeldNotes &held = acc2 ? acc2held : accheld;
    PartNotes &part = acc2 ? acc2notes : accnotes;
    backvel.heard(chan, note, n->vol);
    if (!part.holds(note, chan))
        return;
    held.released(chan, note);
    noderow(*n, 0, false);
    part.release(note, chan);
    if (!(!acc2 && chan == 10) && (acc2 ? voiceinfo->f3 : voiceinfo->f2))
        voiceinfo->markactive(acc2 ? 2 : 1, chan, false);
}

void Tmidiplayer::acc2fromacc(midifpointer n)
{
    if (repeatbooldub2) {
        Acc2rctrig();
        return;
    }
    if (chanHas(midiinchans, n->midichan))
        return;
    ++acc2sftim;
    if (divides(acc2sftim, acc2sfv)) {
        ntrlon = true;
        midi_in_ntrlon();
        ntrlon = false;
    }
}

// The Acc2 Repeat Count step driven by an Acc note.
void Tmidiplayer::Acc2rctrig() { rcunit(*this).rcacc2fromacc(); }

// ---- the Acc2 step

void Tmidiplayer::midi_in_ntrlon()
{
    if (inplayacc2)
        return;
    inplayacc2 = true;
    // 1. One step, backwards while the Acc step is negative. The pass counter counts the
    // steps since the pass began.
    const bool back = tadd2 < 0;
    if (joinsmain(*this, acc2join, lastbrightacc))
        mtimercntntrl = mtimercnt;
    else
        mtimercntntrl += back ? -1 : 1;
    if (++acc2fltr > 600000)
        acc2fltr = 1;
    auto clearplayed = [&] {
        for (midifpointer p = ntrlst; p && p->link; p = p->link)
            p->pld3 = false;
    };
    // 2.-3. Backwards each window is left at its start and taken again from its end.
    if (pianoroll->Showing() && pianoroll->RadioGroup1->ItemIndex() == 2 && pianoroll->StayAtLp->Checked()) {
        if (!back ? mtimercntntrl > pianoroll->gtovar : mtimercntntrl < pianoroll->gfromvar) {
            mtimercntntrl = !back ? pianoroll->gfromvar : pianoroll->gtovar;
            clearplayed();
            if (back)
                endheldnotes(acc2held, false);  // nothing rings across a backward wrap
        }
    } else if (Form5->stayat() && !Form5->st.stayslice) {
        if (!back ? mtimercntntrl >= acc2looptovar : mtimercntntrl < acc2loopfromvar) {
            mtimercntntrl = !back ? acc2loopfromvar : acc2looptovar - 1;
            acc2fltr = 1;
            if (back)
                endheldnotes(acc2held, false);
        }
    } else if (Form5->st.stayslice) {
        acc2slicewalk();
    } else if (!back ? mtimercntntrl > acc2loop : mtimercntntrl < ww10) {
        // Steps 0..length as the Acc and Main loops: a note at time = length plays, and the
        // step past the end is the first step of the next pass (length + 1 steps a pass).
        mtimercntntrl = !back ? ww10 : acc2loop;
        acc2fltr = ww10 - 1;
        clearplayed();
        if (back)
            endheldnotes(acc2held, false);
    }
    slicelengthstep(false);
    // 4.
    const bool setacc2 = PianoGraph->setacc2->Checked();
    const bool keybd = keyplaying->Checked() && keyplaying->Caption() != "Keybd3";
    const bool fretbd = fretplaying->Checked();
    if (setacc2)
        noteson = false;
    // A node of another time does nothing unless the selection marks, the Snap window or the
    // section dance ask for every node.
    const bool marksel = ploptions.useflt->Checked() && setacc2, snap = Form5->snapOn();
    const bool everynode = accwalk::everynode || marksel || snap;
    auto dance = [&] { return (sectionntrlon || Acc2TrigArp1) && !repeatforsection && secdancemid && secdance >= 1; };
    ntrlc = ntrlst;
    // The nodes of the step from the index of the list, while no node of another time is asked for.
    if (!everynode && !accwalk::indexoff && !dance() && acc2index.ready(ntrlst, 0)) {
        acc2index.begin();
        if (acc2index.addstep(mtimercntntrl)) {
            const std::vector<StepIndex::Entry> &due = acc2index.finish();
            const midifpointer head = ntrlst;
            const uint64_t gen = listgeneration;
            const int32_t step = mtimercntntrl;
            bool whole = true;
            for (const StepIndex::Entry &e : due) {
                ntrlc = e.node;
                acc2walknode(ntrlc, setacc2, fretbd, keybd, marksel, snap);
                if (dance() || ntrlst != head || listgeneration != gen || mtimercntntrl != step) {
                    whole = false;
                    break;
                }
            }
            ntrlc = whole ? acc2index.end() : ntrlc->link;
        }
    }
    for (; ntrlc && ntrlc->link; ntrlc = ntrlc->link)
        if (everynode || ntrlc->miditime == mtimercntntrl || dance())
            acc2walknode(ntrlc, setacc2, fretbd, keybd, marksel, snap);
    acc2index.settle(ntrlst, 0);
    // 6.
    if (setacc2 && !Showloop->Checked() && noteson) {
        if (fretbd)
            gitgraph();
        else if (keybd)
            piangraph();
    }
    // 7.
    lastsftimacc2 = mtimercntntrl;
    inplayacc2 = false;
}

// An Acc2 note ended by its own note-off.
void Tmidiplayer::endgatednote(midifpointer n, bool acc2)
{
    const int chan = n->midichan, note = n->midinum;
    (acc2 ? acc2held : accheld).released(chan, note);
    (acc2 ? acc2notes : accnotes).release(note, chan);
    if (acc2 ? voiceinfo->f3 : voiceinfo->f2)
        voiceinfo->markactive(acc2 ? 2 : 1, chan, false);
    earlierrow(*n, 0);
}

void Tmidiplayer::acc2release(midifpointer n)
{
    const int chan = n->midichan, note = n->midinum;
    acc2held.released(chan, note);
    acc2notes.release(note, chan);
    if (voiceinfo->f3)
        voiceinfo->markactive(2, chan, false);
    noderow(*n, 0, false);
}

void Tmidiplayer::acc2walknode(midifpointer n, bool setacc2, bool fretbd, bool keybd, bool marksel, bool snap)
{
    const int chan = n->midichan, note = n->midinum;
    // 5.1
    if (marksel) {
        selfilter = true;
        if (n->miditime <= acc2loop) {
            if (n->midion && n->miditime >= 0 && PianoGraph->tmonlyset.test(size_t(n->miditime % 250))) {
                n->proll = true;
                mun = n->midinum;
            } else if (!n->midion && n->midinum == mun) {
                n->proll = true;
            }
        }
    }
    // Forwards a note-on strikes and its note-off releases; backwards the other way round. A
    // release at its step is sent for a note the Acc2 holds whatever the gates below say.
    const bool strikes = (tadd2 < 0) != n->midion;
    // Backwards a note is struck at its note-off's step, but whether it plays is asked about its
    // note-on's, as forwards: the positions the gates read move back by the note's length.
    const int32_t back = strikes && !n->midion ? noteonof(mfsustst, *n).miditime - n->miditime : 0;
    const int32_t at = tcnttmp + back, at2 = mtimercnt2 + back;
    auto releaseheld = [&] {
        if (!strikes && !Acc2TrigArp1 && !snap && n->miditime == mtimercntntrl && acc2notes.holds(note, chan) &&
            !slicequeueholds(true, chan, note))
            acc2release(n);
    };
    // A note the Acc2 still holds when its note-on comes round at its step (under "Stay At"
    // its note-off may lie outside the window) ends when a gate holds back the strike that
    // would have ended it first.
    auto endgated = [&] {
        if (n->midion && tadd2 >= 0 && !snap && n->miditime == mtimercntntrl && acc2notes.holds(note, chan))
            endgatednote(n, true);
    };
    // 5.2
    if ((n->pld3 && !stepping && !Form5->stayat()) || note < 11 || n->miditime > acc2loop ||
        !chanHas(voiceinfo->mixchns3, chan)) {
        releaseheld();
        endgated();
        return;
    }
    // 5.3
    gotzacc2 = false;
    if (!snap) {
        if (n->miditime == mtimercntntrl) {
            gotzacc2 = true;
            n->pld3 = true;
        }
    } else {
        gotzacc2 = mtimercntntrl == acc2loopfromvar - Form5->st.snapofset &&
                   acc2loopfromvar - Form5->st.snapupdnv <= n->miditime &&
                   n->miditime <= acc2looptovar + Form5->st.snapupdnv;
    }
    // 5.4 The Acc2 slicer's Syncop gate; a played note-on steps its "Offset2".
    if (gotzacc2 && (strikes || !acc2notes.holds(note, chan)) && !slice::passes(Form5->st.sync, mtimercntntrl))
        gotzacc2 = false;
    if (gotzacc2 && n->midion)
        slice::played(Form5->st.sync);
    if (!gotzacc2) {
        endgated();
        acc2sectiondance(n);
        return;
    }
    if (Acc2TrigArp1 || chanHas(midiinchans, chan))
        endgated();
    const int slicenl = Form5->slicenl->Value();
    if (n->midion) {
        // 5.5 The Grid shows the note while it shows the Acc2.
        pianoroll->drawaccnote(*n, 2, stayin);
        if (SessionForm && SessionForm->Showing())
            SessionForm->markacc(*n, true);
        if (SessionForm && SessionForm->recordsinto(2))
            n->midimoveud = false;
        if (tadd2 < 0 && !Acc2TrigArp1) {
            accbackrelease(n, true);
            acc2sectiondance(n);
            return;
        }
        if (Form5->stayat() && slicenl == 0) {
            acc2notes.release(note, chan);
            if (voiceinfo->f3)
                voiceinfo->markactive(2, chan, false);
            earlierrow(*n, 0);
        }
        if (!Showloop->Checked() && setacc2)
            accmarks(n, playchanspin->Value() > 0 ? chanset : voiceinfo->mixchns3, chanset3, fretbd,
                     !fretbd && keybd);
        if (Acc2TrigArp1) {
            // The note steps the arpeggiators instead of sounding.
            accarpstep(n, true);
        } else if (!chanHas(midiinchans, chan)) {
            if (setacc2)
                mtimercntbu = static_cast<uint16_t>(mtimercntntrl);
            noderow(*n, n->vol, true);
            acc2notes.strike(note, n->vol, chan);
            backvel.heard(chan, note, n->vol);
            if (voiceinfo->f3)
                voiceinfo->markactive(2, chan, true);
            // With a note length the slice queue ends the note at the counter's next multiple.
            const bool queued = slicenl > 0 && slicequeue(true, chan, note);
            acc2held.struck(chan, note, !queued);
        }
    } else if (!Acc2TrigArp1 && tadd2 < 0) {
        accbackstrike(n, true);
    } else if (!Acc2TrigArp1) {
        // 5.6 A note the slice queue will end is left to it. A slice jump's mark is used up
        // and holds back only the release of a note the jump ended: one the Acc2 holds now was
        // struck again since.
        const bool cut = acc2held.wascut(chan, note);
        if (!slicequeueholds(true, chan, note) && (!cut || acc2notes.holds(note, chan)))
            acc2release(n);
    }
    // 7.
    acc2sectiondance(n);
}
