// The on-point triggers and the per-channel pulses: "On-Point Trig" and "On-Point Acc" fire the
// keyboard's Trig and Acc patterns from the stored notes at their counters, "Chan Pulse" and
// "Acc Pulse" fire them on a pulse per channel. Each call sends at most one trigger note.
#include "player/PlayerUnit.h"

#include "editors/Session.h"
#include "keyboard/KbTrig.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/AccWalk.h"
#include "player/MainIndex.h"
#include "player/PlayerMainReads.h"
#include "player/RecordUnit.h"

namespace {
bool inrange(int v, int lo, int hi) { return v >= lo && v <= hi; }
// The time a trigger compares: the low 16 bits of miditime, signed.
int32_t time16(int32_t t) { return static_cast<int16_t>(static_cast<uint16_t>(t & 0xFFFF)); }

// Visits in list order the nodes of the list at `head` whose time lies in lo..hi (by its low 16
// bits with `low16`), until `visit` says it is done, taking them from the list's index when it
// can say; else, or once the list was edited under the visits, node by node. `visit` tests the
// time itself: the walk hands it every node.
template <class Visit>
void visitat(StepIndex &index, midifpointer head, int32_t key, int32_t lo, int32_t hi, bool low16, Visit &&visit)
{
    // The walks' references (tests, benchmarks) walk every node.
    const bool walk = &index == &mainindex ? mainwalkfull || mainindexoff : accwalk::everynode || accwalk::indexoff;
    std::vector<midifpointer> found;
    midifpointer from = head;
    if (!walk && index.nodesin(head, key, lo, hi, low16, found)) {
        const uint64_t gen = listgeneration;
        from = nullptr;
        for (midifpointer n : found) {
            if (visit(n))
                return;
            if (listgeneration != gen) {
                from = n->link;
                break;
            }
        }
    }
    for (midifpointer n = from; n && n->link; n = n->link)
        if (visit(n))
            return;
}

// Visits the Acc nodes that may fire at the Acc counter (Tmidiplayer::accfiresat), in list
// order, until `visit` is done.
template <class Visit>
void visitacc(Tmidiplayer &p, Visit &&visit)
{
    const bool exact = p.repeatbool || (p.repup == 0 && p.repdn == 0);
    const int64_t lo = exact ? p.mtimercntaccrep : int64_t(p.mtimercntaccrep) + p.repdn;
    const int64_t hi = exact ? p.mtimercntaccrep : int64_t(p.mtimercntaccrep) + p.repup;
    // A window beyond the time range is never answered by the index: the walk.
    const bool inside = lo >= INT32_MIN && hi <= INT32_MAX;
    visitat(accindex, p.mfsustst, 0, inside ? int32_t(lo) : 1, inside ? int32_t(hi) : INT32_MAX, false, visit);
}
}  // namespace

// The keyboard slot (pitch class) of an Acc trigger note: the row whose drawn note plus the Acc
// octave offset gives it; 0 when none does.
int Tmidiplayer::accslotof(int note) const
{
    for (int p = 1; p <= 12; ++p)
        for (int oc = 3; oc <= 6; ++oc)
            if (LayoutForm->plonums[p][oc].note != 0 && LayoutForm->plonums[p][oc].note + PianoGraph->moctac == note)
                return p;
    return 0;
}

// A trigger attempt that passed its gate but sent nothing: the output is swept, the port reset
// on every 50th attempt; the sweep goes out at most once per tick.
void Tmidiplayer::triggerreset()
{
    TPianoGraph &kb = *PianoGraph;
    ++kb.resetcnt;
    if (kb.resetcnt % 50 == 0)
        LayoutForm->midiOutReset();
    if (intick && resettickdone == tickcount)
        return;
    resettickdone = tickcount;
    kb.newmidioutreset();
}

// The Acc time filter of a Main note (Trig form): false drops the fire.
bool Tmidiplayer::trigaccfilter() const
{
    const bool rev = stepflag(revaccnegar, tcnttmp);
    if ((revacc || revacc2) && Accex && (accneg || accharm))
        return accexr ? rev : !rev;
    if (!revacc && !revacc2 && Accex && accexr && !rev)
        return false;
    return true;
}

// "On-Point Trig=/#": while its series runs the note counts instead of firing.
bool Tmidiplayer::trigseriescount()
{
    if (!(trigtrig->Checked() && repeatbool && playdbool && sltdelay && playdboolgo))
        return false;
    ++reptrigvar;
    if (reptrigvar >= reptrigspin->Value())
        playdboolgo = false;
    return true;
}

void Tmidiplayer::trigforrepeat()
{
    ++pulsecalls[1];
    TPianoGraph &kb = *PianoGraph;
    // 1.-2.
    if (!kb.onpointing || mainloop < 1)
        return;
    if (mtimercntrep >= mainloop)
        mtimercntrep = 1;
    ++mtimercntrep;
    if (lastsftimrep == mtimercntrep)
        return;
    // 3. The first node at the counter fires; later ones are not looked at.
    const bool bymidij = SelectFiltered->Checked() && SessionForm && SessionForm->add->Checked() &&
                         SessionForm->add->Caption() == "Delete";
    const int32_t at = mtimercntrep % mainloop;
    midifpointer n = nullptr;
    if (bymidij) {
        for (n = mainst; n && n->link && time16(n->midij) != at;)
            n = n->link;
    } else {
        visitat(mainindex, mainst, mainloop, at, at, true, [&](midifpointer p) {
            if (time16(p->miditime) != at)
                return false;
            n = p;
            return true;
        });
    }
    if (!n || !n->link)
        return;
    // 4.-5.
    ply = true;
    if (n->midion) {
        if (!trigaccfilter())
            ply = false;
        if (ply && trigseriescount())
            ply = false;
    }
    if (ply && staglngth && kb.accconst > 2.7 && !kb.trigstgate(kbtrig::Trig))
        ply = false;
    // 6.
    const int chan = n->midichan;
    if (!ply || !chanHas(kb.trigchans, chan) || !inrange(n->midinum, 31, 111) || kb.stoptrig || !n->midion ||
        n->match)
        return;
    // 7.-9.
    kb.trigslotstep(kbtrig::Trig);
    if (kb.trigaccfi < 1 || kb.trigaccfi > 12)
        kb.trigaccfi = 1;
    swg = static_cast<int16_t>(kb.trigeqterm(kbtrig::Trig, mtimercntrep));
    const bool evaluated = kb.trigaccf && !kb.trigacc2.empty();
    if (!kbtrig::gated(evaluated, evaluated && kb.trigsyncop(kbtrig::Trig, mtimercntrep), kb.inverttrig))
        return;
    // 10.
    trigwalkfire(kbtrig::Trig, n, chan, kbtrig::walkbound(kbtrig::Trig));
    // 11.-14.
    trigsend(n, mtimercntrep, lastsftimrep, false);
}

// The repeat count or the step of a trigger's slot (exact mode from the firing note, else the
// walk up to `bound`), then the trigger's output channel: the firing channel without Chan Only,
// the Distrib channel with Chan Only and Distrib. The note the slot now holds joins the notes
// sent (On-Point Trig, Chan Pulse, the Trig on played notes, Acc Pulse).
void Tmidiplayer::trigwalkfire(kbtrig::Kind k, midifpointer n, int chan, int bound)
{
    TPianoGraph &kb = *PianoGraph;
    kbtrig::TrigFields &t = kb.trigrec(k);
    if (kb.trigrepeat(k))
        return;
    t.num = t.pat[t.fi];
    if (t.exact && t.doexact) {
        kb.trigexactstep(k, n->midinum);
    } else {
        kbtrig::walkstate w = kb.trigwalker(k);
        w.bound = bound;
        kbtrig::walk(w);
    }
    if (!t.chano) {
        t.chn = static_cast<uint8_t>(chan);
    } else if (t.distron) {
        const int di = t.distonpt[t.fi];
        if (di >= 1 && di <= 5 && inrange(t.distar[di], 1, 16))
            t.chn = t.distar[di];
    }
    kb.nmset.add(t.pat[t.fi]);
    kb.trigrepeatnew(k);
}

// The send of the Trig slot's note (On-Point Trig and Chan Pulse). On-Point Trig first releases
// the note it sent last; Chan Pulse released its own before its gate. `pulse` flips the
// per-channel phases instead of the Syncop offset.
void Tmidiplayer::trigsend(midifpointer n, int32_t counter, int32_t &lastsent, bool pulse)
{
    TPianoGraph &kb = *PianoGraph;
    const int prev = xlasttrignum;
    if (!pulse && !kb.uselength && prev > 0) {
        trignotes.release(prev, kb.lasttrigchan);
        if (kb.chanonlyplus)
            trignotes.release(prev, kb.pianochan);
    }
    const int e = kb.onpt[kb.trigaccfi];
    const int hc = kb.holdchn;
    if (!chanHas(midiinchans, hc) && inrange(e, 31, 119)) {
        if (usevol)
            volvartrig = n->vol;
        if (srpt2) {
            if (pulse) {
                for (int c = 1; c <= 16; ++c)
                    if (chanHas(chanset, c))
                        repeatoffset[c] = repeatoffset[c] ? 0 : 1;
            } else {
                kb.trigslowt = kb.trigslowt == 0 ? kb.tslowadd : 0;
            }
        }
        if (!kbtrig::skipnow(xtskip)) {
            trignotes.strike(e, volvartrig, hc);
            if (kb.mr2setcnt > 7)
                kb.replfortrig.add(e);
            const bool plus = kb.chanonlyplus && !chanHas(midiinchans, kb.pianochan);
            if (plus)
                trignotes.strike(e, volvartrig, kb.pianochan);
            if (kb.uselength) {
                const int i = freeslot(trigofs, 90);
                if (i > 0) {
                    trigofs[i] = static_cast<int16_t>(hc * 1000 + e);
                    if (kb.chanonlyplus && i < 90)
                        trigofs[i + 1] = static_cast<int16_t>(kb.pianochan * 1000 + e);
                }
            }
            lastsent = counter;
            auto rows = [&](int ch, int offch) {
                if (!pulse && !kb.uselength && prev > 0)
                    recordrow(0, xlasttrigaccfi, 0, prev, false, offch);
                recordrow(volvartrig, kb.trigaccfi, 0, e, true, ch);
            };
            rows(hc, kb.lasttrigchan);
            if (plus)
                rows(kb.pianochan, kb.pianochan);
        }
    }
    if (pulse) {
        chanpulsenum = static_cast<int16_t>(e);
    } else {
        xlasttrignum = static_cast<int16_t>(e);
        xlasttrigaccfi = kb.trigaccfi;
    }
    kb.lasttrigaccfi = kb.trigaccfi;
    kb.lasttrigchan = static_cast<uint8_t>(hc);
}

template <int N>
int Tmidiplayer::freeslot(offqueue<N> &q, int last)
{
    for (int i = 1; i <= last && i <= N; ++i)
        if (q[i] == 0)
            return i;
    return 0;
}
template int Tmidiplayer::freeslot<90>(offqueue<90> &, int);

// The Acc counter of the On-Point Acc and Acc Pulse: the Acc step time while it follows the
// Acc, else one on per Acc tick.
void Tmidiplayer::accrepcounter(bool secondwrap)
{
    const int32_t len = loopnums[17];
    // On-Point Acc wraps on reaching its bound, Acc Pulse on passing it.
    const int32_t bound = accpunch ? len : mainloop;
    if (secondwrap ? mtimercntaccrep >= bound : mtimercntaccrep > bound)
        mtimercntaccrep = 1;
    if (repeatforacc)
        mtimercntaccrep = tcnttmp;
    else if (accsfv <= 1 || accsftim % accsfv == 0)
        ++mtimercntaccrep;
    if (secondwrap && mtimercntaccrep >= len)
        mtimercntaccrep = 1;
}

// Does the node fire at the Acc counter (exactly, or inside repdn..repup)?
bool Tmidiplayer::accfiresat(const midiftype &n) const
{
    if (repeatbool || (repup == 0 && repdn == 0))
        return n.miditime == mtimercntaccrep;
    return n.miditime >= mtimercntaccrep + repdn && n.miditime <= mtimercntaccrep + repup;
}


// "On-Point Acc=/#": while its series runs the note counts instead of firing.
bool Tmidiplayer::accseriescount()
{
    if (!(xtrigacc->Checked() && repeatbool && playdaccbool && sltdelayacc && playdaccboolgo))
        return false;
    ++repaccvar;
    if (repaccvar >= repaccspin->Value())
        playdaccboolgo = false;
    return true;
}

// The Acc filter of a firing Acc note against the Main note times.
bool Tmidiplayer::accnotefilter(const midiftype &n) const
{
    if (!Accex2 || !n.midion || repeatbool)
        return true;
    if (accharm)
        return stepflag(accnegar, ttmp2);
    if (accneg)
        return !stepflag(accnegar, ttmp2);
    return true;
}

// The Acc gate of a firing node: range, channel, its note, Syncop, invert, then the ST gate.
bool Tmidiplayer::accgate(const midiftype &n, int32_t counter)
{
    TPianoGraph &kb = *PianoGraph;
    const int c = n.midichan;
    const bool evaluated = inrange(n.midinum, 31, 111) && chanHas(kb.acctrigchans, c) && inrange(c, 1, 16) &&
                           kb.chnopt[c] > 30;
    swg2 = static_cast<int16_t>(kb.trigeqterm(kbtrig::Acc, counter));
    const bool syn = evaluated && kb.trigsyncop(kbtrig::Acc, counter);
    // Outside the range the gate is shut; invert opens it then too.
    bool open = syn != kb.invertacc;
    if (open && staglngth && !kb.trigstgate(kbtrig::Acc))
        open = false;
    return open;
}

void Tmidiplayer::Acctrigforrepeat()
{
    ++pulsecalls[3];
    TPianoGraph &kb = *PianoGraph;
    // 1.
    if (!kb.acctrig->Checked() || (chanrepeat2->Checked() && !combn) || !kb.qonpointing)
        return;
    // 2.
    accrepcounter(true);
    // 3.
    visitacc(*this, [&](midifpointer n) {
        if (kb.stoptrig || !n->midion || mtimercntaccrep == lastsftimaccrep || !accfiresat(*n))
            return false;
        if (accseriescount())
            return false;
        if (!accgate(*n, mtimercntaccrep))
            return false;
        accexgo = true;
        ply3 = accnotefilter(*n);
        if (ply3 && accfire(n, mtimercntaccrep, false))
            return true;
        if (accexgo && allgoo2)
            triggerreset();
        return false;
    });
}

// One fire of the Acc pattern from node n (walk or plain mode). `inl`: the Acc step's own fire
// (no release before sending, the queue of its own form). True when a note was sent.
bool Tmidiplayer::accfire(midifpointer n, int32_t counter, bool inl)
{
    TPianoGraph &kb = *PianoGraph;
    const int c = n->midichan;
    if (!inrange(c, 1, 16))
        return false;
    const bool chanonly = kb.accchano;
    auto queue = [&](int ch, int note) {
        const int i = freeslot(accofs, 60);
        if (i <= 0)
            return;
        accofs[i] = static_cast<int16_t>(ch * 1000 + note);
        if (kb.accchanonlyplus && i < 60)
            accofs[i + 1] = static_cast<int16_t>(kb.pianochan * 1000 + note);
    };
    if (!kb.qtrigaccf) {
        // 5. Plain mode: the channel's own Acc note; nothing released, nothing recorded.
        const int note = kb.chnopt[c];
        if (srpt3)
            kb.trigslowacct = kb.trigslowacct == 0 ? kb.tslowaccadd : 0;
        if (chanonly) {
            if (!chanHas(midiinchans, kb.accholdchn))
                trignotes.strike(note, volvar, kb.accholdchn);
        } else {
            if (!chanHas(midiinchans, c))
                trignotes.strike(note, volvar, c);
            if (kb.accchanonlyplus && !chanHas(midiinchans, kb.accholdchn))
                trignotes.strike(note, volvar, kb.accholdchn);
        }
        if (kb.mr2setcnt > 7)
            kb.replfortrig.add(note);
        kb.nmset.add(note);
        queue(chanonly ? kb.accholdchn : c, note);
        if (inl) {
            lastaccnum = static_cast<int16_t>(note);
            tcnttmplst = tcnttmp;
            qlasttrigaccnum2 = static_cast<int16_t>(note);
        }
        return true;
    }
    // 4. Walk mode.
    if (c == 10)
        return false;
    kb.trigslotstep(kbtrig::Acc);
    if (kb.qtrigaccfi < 1 || kb.qtrigaccfi > 12)
        kb.qtrigaccfi = 1;
    if (!kb.trigrepeat(kbtrig::Acc)) {
        kb.qtrigaccnum = kb.chnopt[c];
        if (kb.qtrigexact && kb.qdotrigexact)
            kb.trigexactstep(kbtrig::Acc, n->midinum, c);
        else
            kb.trigwalk(kbtrig::Acc, c);
        kb.trigrepeatnew(kbtrig::Acc);
    }
    lstsusbool = !chanonly || lstsustime != static_cast<uint16_t>(n->miditime);
    if (lstsusbool && kb.accoffs) {
        if (lastaccnum > 0) {
            trignotes.release(lastaccnum, chanonly ? kb.accholdchn : c);
            if (kb.accchanonlyplus && !chanonly)
                trignotes.release(lastaccnum, kb.pianochan);
        }
    } else if (!inl && !kb.uselengthacc && lastaccnum > 0) {
        trignotes.release(lastaccnum, kb.accholdchn);
        if (kb.accchanonlyplus)
            trignotes.release(lastaccnum, kb.pianochan);
    }
    if (usevolacc)
        volvar = n->vol;
    if (!lstsusbool) {
        if (chanonly) {
            lstsustime = static_cast<uint16_t>(n->miditime);
        }
        return false;
    }
    if (!chanonly) {
        kb.accholdchn = static_cast<uint8_t>(c);
    } else if (kb.accdistron) {
        const int di = kb.accdistonpt[kb.qtrigaccfi];
        if (di >= 1 && di <= 5 && inrange(kb.accdistar[di], 1, 16))
            kb.accholdchn = kb.accdistar[di];
    }
    const int note = kb.chnopt[c];
    const int outch = chanonly ? kb.accholdchn : c;
    if (!chanHas(midiinchans, kb.accholdchn)) {
        if (srpt3)
            kb.trigslowacct = kb.trigslowacct == 0 ? kb.tslowaccadd : 0;
        lastsftimaccrep = counter;
        if (!kbtrig::skipnow(xtskip2) && !accfltr) {
            trignotes.strike(note, volvar, outch);
            const bool plus = kb.accchanonlyplus && !chanonly;
            if (plus)
                trignotes.strike(note, volvar, kb.pianochan);
            const int slot = accslotof(note);
            recordrow(vollast, slot, 0, note, true, outch);
            if (plus)
                recordrow(vollast, slot, 0, note, true, kb.pianochan);
            if (!inl || kb.uselengthacc)
                queue(outch, note);
        }
    }
    lastaccnum = static_cast<int16_t>(note);
    qlasttrigaccnum2 = static_cast<int16_t>(note);
    if (kb.mr2setcnt > 7)
        kb.replfortrig.add(note);
    kb.nmset.add(kb.qtrigaccnum);
    if (inl)
        tcnttmplst = tcnttmp;
    return true;
}

void Tmidiplayer::repeatchanrepeat()
{
    ++pulsecalls[2];
    TPianoGraph &kb = *PianoGraph;
    // 1.-2.
    if (!kb.onpointing || mainloop < 1)
        return;
    if (repmtimercntrep >= mainloop)
        repmtimercntrep = 1;
    ++repmtimercntrep;
    if (replastsftimrep == repmtimercntrep)
        return;
    const int32_t at = repmtimercntrep % mainloop;
    // 3. Every node at the counter; the first that sends ends the call.
    visitat(mainindex, mainst, mainloop, at, at, true, [&](midifpointer n) {
        const int ch = n->midichan;
        if (time16(n->miditime) != at || !n->midion || n->midinum <= 20 || !inrange(ch, 1, 16) || repeatvar[ch] < 2)
            return false;
        timesftV = (timesftV2[ch] > 1 && mainsftim % timesftV2[ch] == 0) ? 1 : 0;
        const int swgplr = swgbplr && (mainsftim % 3 == remainplr || mainsftim % 4 == remainplr) ? 1 : 0;
        if ((mainsftim + trg + repeatoffset[ch]) % repeatvar[ch] != timesftV)
            return false;
        if (!syncopgate(mainsftim, trigslowplr + swgplr, trigslowrem, trigslowset))
            return false;
        ply = trigaccfilter();
        if (ply && trigseriescount())
            ply = false;
        if (ply && staglngth && !kb.trigstgate(kbtrig::Trig))
            ply = false;
        if (!ply || !kb.trigonly || !chanHas(kb.trigchans, ch) || !inrange(n->midinum, 31, 111) || kb.stoptrig)
            return false;
        // The previous pulse note is released before the gate.
        // The release names the note this pulse sent, not what its slot holds now.
        if (!kb.uselength && chanpulsenum > 0) {
            trignotes.release(chanpulsenum, kb.lasttrigchan);
            if (kb.chanonlyplus)
                trignotes.release(chanpulsenum, kb.pianochan);
            if (!chanHas(midiinchans, kb.holdchn))
                recordrow(0, kb.lasttrigaccfi, 0, chanpulsenum, false, kb.lasttrigchan);
            chanpulsenum = 0;
        }
        kb.trigslotstep(kbtrig::Trig);
        if (kb.trigaccfi < 1 || kb.trigaccfi > 12)
            kb.trigaccfi = 1;
        swg = static_cast<int16_t>(kb.trigeqterm(kbtrig::Trig, repmtimercntrep));
        const bool evaluated = kb.trigaccf && !kb.trigacc2.empty();
        if (!kbtrig::gated(evaluated,
                           evaluated && kbtrig::syncop(repmtimercntrep, 0, kb.trigslow, 0, swg, kb.trigslowrem,
                                                       kb.trigslowset),
                           kb.inverttrig))
            return false;
        trigwalkfire(kbtrig::Trig, n, ch, kbtrig::walkbound(kbtrig::Trig));
        if (chanHas(midiinchans, kb.holdchn) || !inrange(kb.onpt[kb.trigaccfi], 31, 119))
            return false;
        trigsend(n, repmtimercntrep, replastsftimrep, true);
        return true;
    });
}

// The Acc filter of Acc Pulse: under the Repeat Count it looks one step either side.
bool Tmidiplayer::accpulsefilter(const midiftype &n) const
{
    if (!Accex2 || !n.midion)
        return true;
    if (!repeatbool)
        return accnotefilter(n);
    const bool near = stepflag(accnegar, arpseqtim - 1) || stepflag(accnegar, arpseqtim) ||
                      stepflag(accnegar, arpseqtim + 1);
    if (accharm)
        return near;
    if (accneg)
        return !near;
    return true;
}

void Tmidiplayer::repeatchanrepeat2()
{
    ++pulsecalls[4];
    TPianoGraph &kb = *PianoGraph;
    if (!kb.qonpointing)
        return;
    repeatvnum2.clear();
    accrepcounter(false);
    visitacc(*this, [&](midifpointer n) {
        const int ch = n->midichan;
        if (!accfiresat(*n) || mtimercntaccrep == lastsftimaccrep || !inrange(ch, 1, 16) ||
            !chanHas(kb.acctrigchans, ch))
            return false;
        ply3 = accpulsefilter(*n);
        if (ply3 && n->midion && accseriescount())
            return false;
        if (!ply3 || !n->midion || n->midinum <= 20 || repeatv2 < 2 || qrepeatvar[ch] < 2)
            return false;
        qtimesftV = (qtimesftV2[ch] >= 2 && mainsftim % qtimesftV2[ch] == 0) ? 1 : 0;
        if ((qrepeatoffset[ch] + mainsftim) % qrepeatvar[ch] != qtimesftV || repeatvnum2.has(n->midinum))
            return false;
        if (!n->match)
            repeatvnum2.add(n->midinum);
        if (!kb.acctrig->Checked() || !inrange(n->midinum, 31, 111) || kb.stoptrig)
            return false;
        return accpulsefire(n, mtimercntaccrep);
    });
}

// The Acc slot of a pulse fire: slot step, "=" term and Syncop gate at counter c (with the
// Syncop offset or without), then the repeat count or the walk (up to `bound`) and the output
// channel. False when the gate stayed shut.
bool Tmidiplayer::accpulseslot(midifpointer n, int32_t c, bool withslowt, int bound, bool stgate)
{
    TPianoGraph &kb = *PianoGraph;
    const int ch = n->midichan;
    kb.trigslotstep(kbtrig::Acc);
    if (kb.qtrigaccfi < 1 || kb.qtrigaccfi > 12)
        kb.qtrigaccfi = 1;
    swg2 = static_cast<int16_t>(kb.trigeqterm(kbtrig::Acc, c));
    const bool evaluated = kb.qtrigaccf && !kb.qtrigacc2.empty();
    const bool open = evaluated && kbtrig::syncop(c, trg2, kb.trigslowacc, withslowt ? kb.trigslowacct : 0, swg2,
                                                  kb.trigslowremacc, kb.trigslowsetacc);
    if (!kbtrig::gated(evaluated, open, kb.invertacc))
        return false;
    if (stgate && staglngth && !kb.trigstgate(kbtrig::Acc))
        return false;
    trigwalkfire(kbtrig::Acc, n, ch, bound);
    return true;
}

// One Acc Pulse note from node n: release, slot, send.
bool Tmidiplayer::accpulsefire(midifpointer n, int32_t counter)
{
    TPianoGraph &kb = *PianoGraph;
    if (!kb.uselengthacc && lastaccnum > 0) {
        trignotes.release(lastaccnum, kb.qlasttrigchan);
        recordrow(0, kb.trA.lastfi, 0, lastaccnum, false, kb.qlasttrigchan);
    }
    if (!accpulseslot(n, counter, false, kbtrig::walkbound(kbtrig::Acc), true))
        return false;
    accpulsesend(n, counter, false);
    return true;
}

// The Acc pulse note of the slot on accholdchn. `inl`: the Acc step's own pulse, which records
// the release of the previous note beside the new one.
void Tmidiplayer::accpulsesend(midifpointer n, int32_t counter, bool inl)
{
    TPianoGraph &kb = *PianoGraph;
    const int ch = n->midichan;
    const int e = kb.onptacc[kb.qtrigaccfi];
    const int hc = kb.accholdchn;
    if (usevolacc)
        volvar = n->vol;
    if (srpt3) {
        const chanset32 flip = inl ? kb.acctrigchans : chans2used;
        for (int c = 1; c <= 16; ++c)
            if (chanHas(flip, c))
                qrepeatoffset[c] = qrepeatoffset[c] ? 0 : 1;
    }
    lastacctime = tcnttmp;
    if (inrange(ch, 1, 16))
        lasttmacc[ch] = tcnttmp;
    if (kb.mr2setcnt > 7)
        kb.replfortrig.add(e);
    if (inrange(e, 31, 119) && !kbtrig::skipnow(xtskip2)) {
        if (!inl)
            lastsftimaccrep = counter;
        if (!chanHas(midiinchans, hc))
            trignotes.strike(e, volvar, hc);
        const bool plus = kb.accchanonlyplus && !chanHas(midiinchans, kb.pianochan);
        if (plus)
            trignotes.strike(e, volvar, kb.pianochan);
        if (kb.uselengthacc) {
            const int i = freeslot(accofs, 60);
            if (i > 0) {
                accofs[i] = static_cast<int16_t>(hc * 1000 + e);
                if (kb.accchanonlyplus && i < 60)
                    accofs[i + 1] = static_cast<int16_t>(kb.pianochan * 1000 + e);
            }
        }
        auto rows = [&](int c) {
            if (inl && !kb.uselengthacc && lastaccnum > 0)
                recordrow(0, kb.trA.lastfi, 0, lastaccnum, false, c == hc ? kb.qlasttrigchan : c);
            recordrow(volvar, kb.qtrigaccfi, 0, e, true, c);
        };
        rows(hc);
        if (plus)
            rows(kb.pianochan);
    }
    lastaccnum = static_cast<int16_t>(e);
    kb.trA.lastfi = kb.qtrigaccfi;
    kb.qlasttrigchan = static_cast<uint8_t>(hc);
}

// ---- the pulses and keyboard triggers inside the Acc step

// Start of an Acc step with "Acc Pulse" checked.
void Tmidiplayer::accsteppulsestart()
{
    repeatvnum2.clear();
    if (!ChanRepeat->Checked()) {
        ++sects;
        if (sects > samSpin->Value())
            sects = 1;
    }
}

// The Acc filter reversal of a note-on (ply3 of the pulse and of the keyboard trigger).
bool Tmidiplayer::accreversal(bool pass) const
{
    if (!Accex2)
        return pass;
    if (accexr2)
        return (revacc || revacc2) ? ply4 : stepflag(accnegar, tcnttmp);
    return pass;
}

// The per-node pulse block of the Acc step. 1: the walk ends at a trigger fire whose note goes
// out after it.
int Tmidiplayer::accnodepulse(midifpointer n, const AccReads &r)
{
    TPianoGraph &kb = *PianoGraph;
    if (mutechan2->Checked() || !nomute2)
        return 0;
    const int ch = n->midichan;
    // 1.
    bool pass = true;
    if (Accex2 && (accneg || accharm)) {
        if (accharm)
            pass = false;
        if (n->midion && stepflag(accnegar, tcnttmp)) {
            if (accneg)
                pass = false;
        } else if (n->midion && accharm) {
            pass = true;
        }
    }
    // 2.
    ply3 = repeatforacc2 ? gorepeatforacc2 : true;
    if (n->midion && ply3 && staglngth && !kb.trigstgate(kbtrig::Acc))
        ply3 = false;
    if (n->midion && Accex2)
        ply3 = ply3 && accreversal(pass);
    // 3.
    if (!ply3 || !n->midion || !inrange(ch, 1, 16) || !chanHas(kb.acctrigchans, ch) || lastacctime == tcnttmp ||
        n->midinum <= 20 || repeatv2 < 2 || qrepeatvar[ch] < 2 || repeatvnum2.has(n->midinum))
        return 0;
    qtimesftV = (qtimesftV2[ch] >= 2 && arpseqtim % qtimesftV2[ch] == 0) ? 1 : 0;
    if ((qrepeatoffset[ch] + arpseqtim) % qrepeatvar[ch] != qtimesftV)
        return 0;
    // 4.
    const bool acctrig = kb.acctrig->Checked();
    if (acctrig || AccTrigArp1) {
        if (!(acctrig && !sectionacc->Checked() && !xtrigacc->Checked() &&
              (!repeatboolacc || !accpunch || accreptrigplyr) && kb.qonpointing && n->midinum > 30 &&
              n->midinum < 112 && lasttmacc[ch] != int32_t(tcnttmp) && !kb.stoptrig && !n->match))
            return 0;
        // 5. Pulse form of the trigger fire.
        repeatvnum2.add(n->midinum);
        if (!accpulseslot(n, tcnttmp, false, 100, false))
            return 0;
        if (!kb.uselengthacc && lastaccnum > 0) {
            trignotes.release(lastaccnum, kb.qlasttrigchan);
            if (kb.accchanonlyplus)
                trignotes.release(lastaccnum, kb.pianochan);
        }
        if (!inrange(kb.onptacc[kb.qtrigaccfi], 31, 119))
            return 0;
        accpulsenode = n;
        return 1;
    }
    if (r.kbTrigOnly)
        return 0;
    // 6. The node's own note.
    gotz = true;
    if (srpt3)
        for (int c = 1; c <= 16; ++c)
            if (chanHas(kb.acctrigchans, c))
                qrepeatoffset[c] = qrepeatoffset[c] ? 0 : 1;
    if (!chanHas(midiinchans, ch))
        accnotes.strike(n->midinum, n->vol, ch);
    lastacctime = tcnttmp;
    lasttmacc[ch] = tcnttmp;
    if (kb.mr2setcnt > 7)
        kb.replfortrig.add(n->midinum);
    queueoff(accofs, 60, ch, n->midinum);
    recordrow(n->vol, n->midinote, n->midioct, n->midinum, true, ch);
    repeatvnum2.add(n->midinum);
    return 0;
}

// C. The keyboard trigger of a matched Acc note-on. True: a note was sent and the walk ends.
bool Tmidiplayer::acckbtrigger(midifpointer n, const AccReads &r)
{
    TPianoGraph &kb = *PianoGraph;
    const int ch = n->midichan;
    const bool acctrig = kb.acctrig->Checked();
    // 1.
    if (swgb2)
        swg2 = static_cast<int16_t>(r.accPulse || !acctrig ? 0 : kbtrig::eqterm(true, tcnttmp, kb.remain2));
    // 2.
    const bool both = combn && playdacc;
    if (!(gotz && acctrig && (!r.accPulse || both) && !sectionacc->Checked() && (!xtrigacc->Checked() || both) &&
          !kb.stoptrig && tcnttmplst != int32_t(tcnttmp) && inrange(ch, 1, 16) && kb.chnopt[ch] != lastaccnum))
        return false;
    if (kb.qonpointing) {
        const bool inr = n->midinum > 30 && n->midinum < 112 && chanHas(kb.acctrigchans, ch) && kb.chnopt[ch] > 30;
        const bool syn = inr && kb.trigsyncop(kbtrig::Acc, tcnttmp);
        letdoo = syn != kb.invertacc;
    } else {
        letdoo = false;
    }
    // 3.
    if (letdoo && staglngth && kb.qaccconst > 2.7 && !kb.trigstgate(kbtrig::Acc))
        letdoo = false;
    if (!letdoo)
        return false;
    // 4.
    ply3 = accreversal(true);
    if (ply3 && accfire(n, tcnttmp, true))
        return true;
    // 5.
    if (accexgo)
        triggerreset();
    return false;
}
