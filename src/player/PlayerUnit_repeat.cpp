// The Repeat Count block of the clock tick: the walkers of the Main, Acc and Acc2 patterns, the
// steps they play, the releases of their notes and the hand-over between them.
#include "player/PlayerUnit.h"
#include "player/AccWalk.h"
#include "player/MainIndex.h"
#include "player/StepIndex.h"

#include "arps/Arp.h"
#include "editors/GridChop.h"
#include "editors/GridModel.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"
#include "player/RepeatCount.h"
#include "player/RepeatCountUnit.h"

#include <algorithm>

namespace {
bool at(int32_t a, int d) { return d >= 1 && a % d == 0; }

// "Mute Blue Channels" of the Mix window, shown or not: a channel switched off there stays
// silent in the Repeat Count as in the Acc loops (closing the window unchecks the box).
bool mixmute() { return voiceinfo->mutev->Checked(); }

// The count of a position; outside the row it counts as 2.
int rowcount(const RcRow &row, int32_t i) { return i >= 0 && i <= 250 ? row[int(i)] : 2; }

// The Grid's rhythm row at the step (the base reading and the layers that are on): under "Chop"
// the step plays where a reading is marked, under "Mute Marked" not where one is.
bool rcgridgate(int64_t t, const grid::Chop &c)
{
    if (!grid::shiftspositive(t, c))
        return true;
    if (pianoroll->StayAt1->Checked())
        return grid::chopplays(t, c);
    if (pianoroll->Mute1->Checked())
        return !grid::markmuted(t, c);
    return true;
}

// The "Offset2" alternation of a Syncop filter, once per step.
void rcalternate(int16_t &slowt, bool on, int16_t add) { slowt = on ? (slowt == 0 ? add : int16_t(0)) : int16_t(0); }

bool captionin(const TLabel *l, std::initializer_list<const char *> caps)
{
    const std::string c = l->Caption();
    return std::any_of(caps.begin(), caps.end(), [&](const char *s) { return c == s; });
}

// A count label back to the label colour, without italics.
void unlight(Tmidiplayer &p, int lab)
{
    TLabel *l = p.llabs[lab];
    l->Font().setColor(p.labcolor);
    TFontStyles s = l->Font().Style();
    s.remove(fsItalic);
    l->Font().setStyle(s);
}

// A count label lit: lime, italic, shown.
void light(Tmidiplayer &p, int lab)
{
    TLabel *l = p.llabs[lab];
    TFontStyles s = l->Font().Style();
    s.add(fsItalic);
    l->Font().setStyle(s);
    l->Font().setColor(clLime);
    l->setVisible(true);
}
}  // namespace

// The count label of a played note lit in place of the one lit before; true when the musician
// chose it (bold; label 32 also underlined). Within a step the restyling waits for the step's end
// (restyling a label costs a repaint): then the labels lit on the way give their light back and
// the last one lights, as lighting them one by one would leave them.
bool RcUnit::rclightlabel(int lab)
{
    const TFontStyles s = p.llabs[lab]->Font().Style();
    const bool chosen = s.has(fsBold) && (lab != 32 || s.has(fsUnderline));
    if (litlabels.depth > 0) {
        litlabels.seen.set(size_t(lab));
        litlabels.lit = lab;
    } else {
        if (p.lastl >= 1 && p.lastl <= 32 && p.lastl != lab)
            unlight(p, p.lastl);
        light(p, lab);
    }
    p.lastl = static_cast<uint16_t>(lab);
    return chosen;
}

void RcUnit::labelsbegin()
{
    if (litlabels.depth++ == 0) {
        litlabels.first = p.lastl;
        litlabels.lit = 0;
        litlabels.seen.reset();
    }
}

void RcUnit::labelsend()
{
    if (litlabels.depth == 0 || --litlabels.depth > 0 || litlabels.lit == 0)
        return;
    const int lit = litlabels.lit;
    if (litlabels.first >= 1 && litlabels.first <= 32 && litlabels.first != lit)
        unlight(p, litlabels.first);
    for (int k = 1; k <= 32; ++k)
        if (litlabels.seen.test(size_t(k)) && k != lit) {
            unlight(p, k);
            p.llabs[k]->setVisible(true);
        }
    light(p, lit);
}

RcUnit &rcunit(Tmidiplayer &p)
{
    if (!p.rcunitof)
        p.rcunitof = std::make_shared<RcUnit>(p);
    return *p.rcunitof;
}

void RcUnit::resetoutput() { p.resetoutput(); }

RcWalker RcUnit::rcwalker(RcList which)
{
    switch (which) {
    case RcList::AccMain:
        return RcWalker({p.repeatkps, p.repeatar, p.repeatpat, repeat1, repeatcnt, p.repeatkpscnt, repeatcntlast,
                         repupsi, tcnttmpv, sliceitv, incr2, p.accsftim, p.repeatv, p.dubcnst, p.dubcnsttmp, reperr});
    case RcList::Dub:
        return RcWalker({p.repeatkpsdub, p.repeatardub, p.repeatpatdub, repeat1dub, repeatcntdub,
                         p.repeatkpscntdub, repeatcntlastdub, repupsidub, p.mtimercntdub, sliceitvdub, incr2,
                         p.accsftim, p.repeatvdub, p.dubcnst, p.dubcnsttmp, reperr});
    case RcList::Acc2:
        return RcWalker({p.repeatkpsdub2, p.repeatardub2, p.repeatpatdub2, p.repeat1dub2, repeatcntdub2,
                         repeatkpscntdub2, repeatcntlastdub2, repupsidub2, mtimercntdub2, sliceitvdub2, incr3,
                         p.arpseqtim2, repeatvdub2, dub2cnst, dub2cnsttmp, reperr});
    case RcList::Follow:
        return RcWalker({p.repeatkps, p.repeatar, p.repeatpat, repeat1, repeatcnt, p.repeatkpscnt, repeatcntlast, repupsi,
                         p.mtimercntrs, sliceitv, incr1, p.arpseqtimrs, p.repeatv, p.repcnst, p.repcnsttmp, reperr});
    case RcList::Main:
    default:
        return RcWalker({p.repeatkps, p.repeatar, p.repeatpat, repeat1, repeatcnt, p.repeatkpscnt, repeatcntlast, repupsi,
                         rmtimercnt, sliceitv, incr1, p.arpseqtim, p.repeatv, p.repcnst, p.repcnsttmp, reperr});
    }
}

// The swing gate of a walker: with a rest spin below 3 every tick may step.
bool RcUnit::rcswing(int16_t &w, bool &up, int v)
{
    if (v < 3)
        return true;
    return p.jazzstep(w, up, p.mainsftim, v);
}

void RcUnit::repeatcountstage()
{
    // 1. The per-tick duties of a running Main Repeat Count.
    if (p.repeatbool)
        rctickduties();
    // 2. The Acc walkers, each behind the Acc swing.
    if (p.repeatboolacc2 && p.repeatboolacc) {
        repeatbooldubgo = rcswing(p.ww1, p.ww1bool, p.jazzspin2->Value());
        accmainrcstep();
    }
    if (p.repeatbooldub2)
        acc2rcstep();
    if (p.repeatbool && p.repeatbooldub) {
        repeatbooldubgo = rcswing(p.ww1, p.ww1bool, p.jazzspin2->Value());
        dubrcstep();
    }
    // 3. The on-point releases.
    rconpointreleases();
    if (!p.repeatbool) {
        // 8. With Main off, the follow walker.
        if (!sliceit && (p.repeatforsection || p.repeatforacc || p.repeatforacc2))
            followstep();
        return;
    }
    // 4. Pulse flags of the tick (a step may turn them round).
    p.playd = p.playdbool;
    p.playdacc = p.playdaccbool;
    // 5. The Main swing gate.
    repeatboolgo = rcswing(p.ww, p.wwbool, p.jazzspin->Value());
    // 6. Run mode.
    if (sliceit && !p.mainpause && repeatboolgo) {
        if (rcwalker(RcList::Main).due())
            mainrcstep(true);
        else
            rcbetweensteps();
    }
    // 7. The cycle hand-over.
    cyclehandover();
    // 8. Plain mode.
    if (!sliceit && !p.mainpause && repeatboolgo) {
        if (rcwalker(RcList::Main).due())
            mainrcstep(false);
        else
            rcbetweensteps();
    }
}

// ---- the Main walker's step

void RcUnit::mainrcstep(bool run)
{
    RcWalker w = rcwalker(RcList::Main);
    w.phasefrom(p.taddspin->Value());
    if (run)
        w.runstep();
    else
        w.plainstep();
    // After the walk.
    p.repeatv = static_cast<uint8_t>(rowcount(p.repeatar, rmtimercnt));
    rcslice(RcList::Main, sliceitv, mainloop);
    if (p.repeatv < 2)
        p.repeatv = 2;
    if (p.repeatfadebool && p.velocityfade > 20)
        p.velocityfade = static_cast<uint8_t>(p.velocityfade - 10);
    rcalternate(p.mtrigslowt, p.srpt2plr, p.mtslowadd);
    if (!p.reptrigplyr && (!p.repeatbooldub || (!p.dub2 && p.rtrn->Checked())))
        p.playcnt2->setCaption(std::to_string(sliceitv));
    // Gates.
    p.allgoo = rcgridgate(p.mainsftim, p.gridchop());
    if (p.allgoo && (p.trigslowplr > 1 || p.swgbplr || p.srpt2plr)) {
        const int32_t at = rmtimercnt;
        p.swgplr = p.swgbplr && (at % 3 == p.remainplr || at % 4 == p.remainplr) ? 1 : 0;
        const int d = p.trigslowplr + p.mtrigslowt + p.swgplr;
        p.allgoo = d >= 1 && ((at + p.mos + p.splr) % d == p.trigslowrem + p.mtrigslowt ||
                            (((at + p.splr) % d) < 32 && ((p.trigslowset >> ((at + p.splr) % d)) & 1u)));
        if (!p.allgoo && p.SelectFiltered->Checked()) {
            if (p.ChanRepeat->Checked())
                p.repeatchanrepeat();
            else
                p.trigforrepeat();
        }
    }
    if (p.allgoo)
        mainrcplay(run);
    rcafterstep(run);
    repeatcntlast = rmtimercnt;
}

namespace {
// One step of the Stay At slicing over a slicer's fields (the player's own for the Main walker,
// a section slicer's for the Acc walkers: the same names in both). `label(k)` is the slicer's
// section label k or nullptr. Moves the played position into the slice playing; true when the
// step entered a new slice.
template <class S, class Label>
bool slicestep(S &s, Label label, int top, int32_t &repslice, int32_t &played, int32_t loop, TColor normal)
{
    if (!s.stayslice || s.stayset == 0)
        return false;
    auto colour = [&](int k, TColor c) {
        if (TLabel *l = label(k))
            l->Font().setColor(c);
    };
    const int whole = int(s.lpindex) * int(s.numinloopsr);
    if (++repslice > whole) {
        repslice = 1;
        colour(int(s.repslicenum), normal);
    }
    bool entered = false;
    if (whole != 0 && s.numinloopsr != 0 && repslice % whole > 0 && repslice % s.numinloopsr == 0) {
        if (s.repslicenum > 0 && s.repslicenum <= top)
            colour(int(s.repslicenum), normal);
        auto chosen = [&](int k) {
            const int a = s.stayar[std::clamp(k, 1, 16)];
            return a < 32 && ((s.stayset >> a) & 1u);
        };
        do
            ++s.repslicecnt;
        while (s.repslicecnt <= s.lpindex && !chosen(s.repslicecnt));
        if (s.repslicecnt > s.lpindex) {
            s.repslicecnt = 0;
        } else {
            s.curlp = static_cast<decltype(s.curlp)>(s.repslicecnt);
            s.repslicenum = s.stayar[std::clamp<int>(s.repslicecnt, 1, 16)];
            if (s.repslicenum > 0 && s.repslicenum <= top && s.repslicenum <= 16) {
                const int x = s.numinloopsrtmp;
                switch (s.stayln[int(s.repslicenum)]) {
                case 1: s.numinloopsr = static_cast<uint16_t>(x / 2); break;
                case 2: s.numinloopsr = static_cast<uint16_t>(x / 3); break;
                case 3: s.numinloopsr = static_cast<uint16_t>(x / 4); break;
                case 4: s.numinloopsr = static_cast<uint16_t>(x / 3 + x / 3); break;
                case 5: s.numinloopsr = static_cast<uint16_t>(x / 4 + x / 4 + x / 4); break;
                default: s.numinloopsr = static_cast<uint16_t>(x); break;
                }
                colour(int(s.repslicenum), clLime);
            }
            entered = true;
        }
        s.repslicego = true;
    }
    if (s.repslicego && loop >= 1)
        played = int32_t((int64_t(s.repslicenum) * s.numinloop + played) % loop);
    return entered;
}
}  // namespace

// Slicing of the played position (Stay At slices while the Repeat Count runs): the Main walker
// reads the player's slicing, the Acc walkers the Acc section slicer's, the Acc2 walker the Acc2
// slicer's. An Acc walker entering a slice runs the section Lp pulse under both "Lp" boxes.
void RcUnit::rcslice(RcList which, int32_t &played, int32_t loop)
{
    if (which == RcList::Main || which == RcList::Follow) {
        auto label = [&](int k) { return k >= 1 && k <= 32 ? p.llabs[k] : nullptr; };
        slicestep(p, label, p.samSpin->Value(), repslice, played, loop, p.labcolor);
        return;
    }
    TSliceForm &f = which == RcList::Acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4);
    auto label = [&](int k) { return k >= 1 && k <= 16 ? f.llabs[k] : nullptr; };
    int32_t &counter = which == RcList::Acc2 ? repsliceacc2 : repsliceacc;
    if (slicestep(f.st, label, f.samSpin->Value(), counter, played, loop, p.labcolor) && f.lp->Checked() &&
        PianoGraph->onptLp->Checked())
        p.sectionlprepeat();
}

// The playing part of a Main step.
void RcUnit::mainrcplay(bool run)
{
    ++rcsteps;
    // 1. The section indicator.
    if (p.repeatsecdancemid && !p.repeatforsection && (!p.repeatbooldub || (!p.dub2 && p.rtrn->Checked()))) {
        p.playcnt2->setCaption(std::to_string(run ? rmtimercnt : sliceitv));
        if (!p.stayslice)
            p.stepindicator();
        if (PianoGraph->snapto->Checked())
            rctagtime(rmtimercnt);
        if (p.lparps->Checked() && !p.lpmidiinarps)
            p.arpforrepeat();
        if (PianoGraph->onptLp->Checked())
            p.sectionlprepeat();
        if (!p.repeatbooldub && p.sectionacc->Checked() && PianoGraph->acctrig->Checked() && !midiintrigacc) {
            if (!p.xtrigacc->Checked()) {
                pulsecall(true, true);
            } else if (p.playdacc) {
                if (++p.repaccvar > p.repaccspin->Value()) {
                    p.repaccvar = 0;
                    p.repaccgo = p.playdacc = false;
                } else {
                    pulsecall(true, true);
                }
            }
        }
    }
    // 2. Pulse flags.
    if (p.xtrigacc->Checked() || p.trigtrig->Checked()) {
        p.playd = !p.playdbool;
        p.playdacc = !p.playdaccbool;
    }
    // 3. A new pass over the pattern.
    if (p.arpseqtim == p.repeatv)
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->pld = false;
    // 4. The notes of the window.
    const int32_t lo = sliceitv + p.repdn - (run ? 0 : 1), hi = sliceitv + p.repup + (run ? 0 : 1);
    labelsbegin();
    for (midifpointer n = mainst; n && n->link; n = n->link)
        mainrcnote(n, lo, hi, run);
    labelsend();
    // 5. The keyboard shows the keys the step lit.
    if (rckeysshown())
        rckeyredraw();
}

bool RcUnit::rckeysshown() const
{
    return p.keyplaying->Checked() && !p.Showloop->Checked() && PianoGraph->setmain->Checked();
}

void RcUnit::rckeyredraw()
{
    bool lit = false;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            lit = lit || keypos[pc]->shown[s];
    if (!lit)
        return;
    p.piangraphrep();
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
}

void RcUnit::rcgridname(midifpointer n, int list, int64_t col)
{
    if (!pianoroll->Showing() || pianoroll->RadioGroup1->ItemIndex() != list || col < 1 || n->midinote < 1 ||
        n->midinote > 12)
        return;
    TStringGrid *g = pianoroll->StringGrid1;
    const int row = grid::rownote(n->midinum);
    if (row < 1 || row >= grid::rowcount || col >= g->ColCount() || !g->Cells(int(col), row).empty())
        return;
    const std::string name = useflats ? flatnames[n->midinote] : sharpnames[n->midinote];
    pianoroll->cells.write(int(col), row, name);
    g->setCells(int(col), row, name);
}

void RcUnit::rcaccpunch(bool accsfvtest)
{
    if (accsfvtest && p.accsfv > 1 && !at(p.accsftim, p.accsfv))
        return;
    p.msustain = true;
    p.playaccpunch();
    p.msustain = false;
}

// The "R.C./List" channel of a note: one of the five distribution channels, never channel 10's.
int RcUnit::rcchannel(int chan) const
{
    if (PianoGraph->distlist->Checked() && chan != 10 && chan >= 0) {
        const int c = PianoGraph->distar3[chan % 5 + 1];
        if (c >= 1 && c <= 16)
            return c;
    }
    return chan;
}

void RcUnit::mainrcnote(midifpointer n, int32_t lo, int32_t hi, bool run)
{
    const int chan = n->midichan;
    const bool inwin = n->miditime >= lo && n->miditime <= hi;
    // 1. The Acc punch on Main notes, also for notes already played in this pass.
    if (p.lastbright && n->midion && inwin)
        rcaccpunch(true);
    // 2. Skips.
    if (n->pld || !inwin || n->midinum < 21)
        return;
    if (p.Silence->Checked() && chanHas(p.chanset, chan))
        return;
    if (p.mutechan2->Checked() && !chanHas(p.chanset, chan))
        return;
    if (mixmute() && !chanHas(voiceinfo->mixchns, chan))
        return;
    // 3. Played in this pass.
    if (p.repeatkps.any())
        n->pld = true;
    // 4. Note-offs end here: the queue releases the note.
    if (!n->midion)
        return;
    if (p.mispin3->Visible()) {
        if (chanHas(p.chanset, chan))
            p.acc2mitrignatvar = false;
        if (p.miacc2only)
            p.acc2mispinvar = static_cast<int16_t>(p.mispin3->Value());
    }
    int sent = chan;
    if (!chanHas(p.midiinchans, chan) && (!pianoroll->mutesel->Checked() || n->proll)) {
        const int lab = n->miditime % 32 == 0 ? 32 : int(n->miditime % 32);
        const int labno = int(n->miditime % 32);
        // c. Count labels.
        if (p.mainrep) {
            if (captionin(p.Label11, {"Incl", "Incl2", "M.Incl", "M.Incl2"}))
                repeatkpslab.set(size_t(labno));
            const bool chosen = rclightlabel(lab);
            if (p.repeatcnt2 != 0 && chosen) {
                p.repeatcnt2 = static_cast<int16_t>(n->miditime);
                n->proll = true;
                selfilter = true;
            }
        }
        // d. Acc at the chosen labels.
        if (rctrigacc && p.lastsel != 0 && labno < 40 && p.lastselset.test(size_t(labno))) {
            p.msustain = true;
            p.playaccpunch();
            p.msustain = false;
        }
        // e. The delay count.
        if (seldelay && p.lastsel != 0) {
            if (labno < 40 && p.lastselset.test(size_t(labno))) {
                if (p.repcnst == p.repcnsttmp) {
                    p.repcnst = 1;
                    p.arpseqtim += p.ngp;
                } else {
                    p.repcnst = 2;
                    p.arpseqtim -= p.ngp;
                }
            } else {
                p.repcnst = p.repcnsttmp;
            }
        }
        // f. The rhythm interrupt: the next step plays this position again.
        if (labno < 40 && lset1.test(size_t(labno)))
            incr1 = false;
        // g. Expand.
        if (p.expand->Checked() && !pianoroll->orig.empty() && chanHas(p.chanset, chan) && (!selfilter || n->proll))
            p.expandnote(n, false);
        // h. Keys (plain mode; run mode lights them after the note's play).
        if (!run && rckeysshown())
            p.markcells(n->midinum, chan, false, true);
        // i. Strum (not in run mode).
        if (!run && kblink::genStrum() && !p.secdancemid && !p.kblpleft && Generate->updn2 &&
            (!p.repeatbooldub || Generate->poffvar <= 1 || Generate->poffvar % 2 == 1))
            p.dostrum2();
        // j. Trigger Acc per note.
        if (p.triggeracc->Checked() && !p.SelectFiltered->Checked() && !p.triggacc)
            rcaccpunch(true);
        // k. Sound.
        bool send = true;
        if (p.reptrigplyr) {
            send = p.reptrigplyrboth;
            if (send)
                sent = rcchannel(chan);
            p.playstored();
        } else {
            sent = rcchannel(chan);
            if (voiceinfo->f1 && chan >= 1 && chan <= 16)
                voiceinfo->markactive(0, chan, true);
        }
        const int vol = std::clamp<int>(n->vol * (p.repeatfadebool ? p.velocityfade : 100) / 100, 0, 127);
        if (send) {
            p.mainnotes.strike(n->midinum, vol, sent);
            // l. Recording.
            if (miditextform->recording())
                recordrow(vol, n->midinote, n->midioct, n->midinum, true, sent);
        }
    }
    // m. The Acc filters' note times.
    if ((p.accneg || p.accharm) && n->midinum != 0 && chan != 10 && p.accnegar.inRange(p.arpseqtim))
        p.accnegar[p.arpseqtim] = !chanHas(PianoGraph->mixbset, chan);
    // o. The release: a full queue leaves the note without one.
    p.queueoff(p.mainofs, 60, sent, n->midinum);
    // p. The Grid names the note while it shows the Main list.
    rcgridname(n, 0, int64_t(n->miditime) - pianoroll->gfromvar);
    // Run mode lights each note's keys at once, MIDI-input channels too.
    if (run && rckeysshown()) {
        p.markcells(n->midinum, chan, false, true);
        rckeyredraw();
    }
}

RcUnit::RcPulse RcUnit::rcpulse(bool acc)
{
    if (acc)
        return {p.repaccgo, p.repaccgodel, p.playdacc, p.playdaccboolgo, p.repaccvar, p.repaccvardel,
                p.playdaccbool, p.sltdelayacc, p.sltdelayacceco, p.repaccspin->Value()};
    return {p.reptriggo, p.reptriggodel, p.playd, p.playdboolgo, p.reptrigvar, p.reptrigvardel,
            p.playdbool, p.sltdelay, p.sltdelayeco, p.reptrigspin->Value()};
}

// A step arms the pulse: in plain form it fires now, in delay form on the ticks that follow,
// unless the between-steps mode holds it for those ticks.
void RcUnit::rcarm(bool acc)
{
    const RcPulse f = rcpulse(acc);
    f.go = f.godel = f.boolgo = true;
    f.var = f.vardel = -1;
    const int delspin = p.repaccspin->Value();  // the delay form of both counts against it
    if (f.deleco) {
        if (!f.dbool) {
            f.vardel = 0;
            if (delspin < 1)
                f.godel = false;
            else
                pulsecall(acc, false);
        }
    } else if (!f.del && !f.dbool) {
        f.var = 0;
        if (f.spin < 1)
            f.go = f.pd = false;
        else
            pulsecall(acc, true);
    }
}

// One tick between steps: the armed pulse repeats until its count runs out.
void RcUnit::rcrepeat(bool acc)
{
    const RcPulse f = rcpulse(acc);
    if (f.deleco) {
        if (f.dbool && f.godel) {
            if (++f.vardel > p.repaccspin->Value() - 1)
                f.godel = false;
            else
                pulsecall(acc, false);
        }
    } else if (!f.del && f.dbool && f.go) {
        if (++f.var > f.spin - 1)
            f.go = f.pd = false;
        else
            pulsecall(acc, false);
    }
}

// After every Main step, whether it played or not.
void RcUnit::rcafterstep(bool)
{
    if (!midiintrigacc && !p.sectionacc->Checked() && p.xtrigacc->Checked() &&
        (!p.accpunch || !(p.repeatboolacc || p.repeatbooldub)) && PianoGraph->acctrig->Checked())
        rcarm(true);
    if (!p.SelectFiltered->Checked() && p.trigtrig->Checked() && !p.midiintrig && PianoGraph->onptchan->Checked())
        rcarm(false);
}

// The ticks of a running Main walker between two steps.
void RcUnit::rcbetweensteps()
{
    if (p.triggeracc->Checked() && (p.SelectFiltered->Checked() || p.triggacc))
        rcaccpunch(true);
    if (!midiintrigacc && !p.sectionacc->Checked() && p.xtrigacc->Checked() && PianoGraph->acctrig->Checked())
        rcrepeat(true);
    if (p.trigtrig->Checked() && PianoGraph->onptchan->Checked() && !p.midiintrig)
        rcrepeat(false);
}

// ---- the follow walker

void RcUnit::followstep()
{
    if (p.repeatv < 1 || p.arpseqtimrs % p.repeatv != 0) {
        if (p.repeatforacc2)
            p.gorepeatforacc2 = false;
        return;
    }
    RcWalker w = rcwalker(RcList::Follow);
    w.walkfrom(p.mtimercntrs, p.arpseqtimrs);
    repeatcntlast = p.mtimercntrs;
    p.repeatv = static_cast<uint8_t>(std::max(2, rowcount(p.repeatar, p.mtimercntrs)));
    if (!p.repeatforsection) {
        if (p.repeatforacc) {
            p.tcnttmp = p.mtimercntrs;
            if (!midiintrigacc && !p.sectionacc->Checked() && PianoGraph->acctrig->Checked()) {
                if (p.chanrepeat2->Checked()) {
                    if (PianoGraph->qonpointing)
                        p.repeatchanrepeat2();
                } else {
                    p.Acctrigforrepeat();
                }
            }
        } else if (p.repeatforacc2) {
            p.tcnttmp = p.mtimercntrs;
            p.gorepeatforacc2 = true;
        }
        return;
    }
    if (p.secdance <= 0)
        return;
    if (p.secdancemid && p.mtimercnt % p.secdance != p.sect)
        return;
    p.stepindicator();
    if (PianoGraph->onptLp->Checked())
        p.sectionlprepeat();
    if (p.secdancemid && p.lparps->Checked() && !p.lpmidiinarps)
        p.arpforrepeat();
}

// ---- the Acc walkers

// The Acc filter gate every Acc walker needs.
bool RcUnit::rcaccfilter() const
{
    return !p.mispin3->Visible() || ((p.miacc2only || p.miacc2only2) && p.acc2mitrignatvar);
}

void RcUnit::accmainrcstep()
{
    RcWalker w = rcwalker(RcList::AccMain);
    if (p.accpause || !repeatbooldubgo || !rcaccfilter() || !w.due())
        return;
    w.phasefrom(p.taddspin2->Value());
    w.runstep();
    rcslice(RcList::AccMain, sliceitv, p.accLoopLength());
    p.repeatv = static_cast<uint8_t>(std::max(2, rowcount(p.repeatar, sliceitv)));
    slice::Syncop &sync = Form4->st.sync;
    rcalternate(sync.mtrigslowt, sync.srpt2plr, sync.mtslowadd);
    if (!p.dub2)
        p.playcnt2->setCaption(std::to_string(sliceitv));
    if (p.repeatsecdancemid && !p.repeatforsection) {
        p.stepindicator();
        if (PianoGraph->snapto->Checked())
            rctagtime(tcnttmpv);
        if (PianoGraph->onptLp->Checked())
            p.sectionlprepeat();
    }
    if (PianoGraph->acctrig->Checked() && !p.chanrepeat2->Checked() && !p.sectionacc->Checked() &&
        !p.xtrigacc->Checked() && !midiintrigacc)
        p.Acctrigforrepeat();
    if (accgridshows())
        pianoroll->clearcells();
    if (slice::passes(sync, tcnttmpv)) {
        if (p.accsftim == p.repeatv)
            for (midifpointer n = p.mfsustst; n && n->link; n = n->link)
                n->pld2 = false;
        sliceitvtmp = sliceitv;
        const int32_t lo = sliceitvtmp + p.repdn - 1, hi = sliceitvtmp + p.repup + 1;
        labelsbegin();
        for (midifpointer n = p.mfsustst; n && n->link; n = n->link) {
            if (n->pld2 || n->miditime < lo || n->miditime > hi || n->midinum < 21 ||
                chanHas(p.midiinchans, n->midichan) || !n->midion)
                continue;
            // The label lights before the Mix mute is asked: a muted channel still shows its step.
            rcacclabel(n, false);
            rcaccdelay(n, false);
            // Without placed points the count position repeats at every count.
            if (p.repeatkps.any()) {
                n->pld2 = true;
                accplayed.unknown();
            }
            if (mixmute() && !chanHas(voiceinfo->mixchns2, n->midichan))
                continue;
            rcaccnote(n, RcList::AccMain);
        }
        labelsend();
    }
    // After every step, played or held by the Syncop filter.
    if (rcacckeysshown(false))
        rckeyredraw();
    if (p.xtrigacc->Checked() && PianoGraph->acctrig->Checked() && !midiintrigacc && !p.sectionacc->Checked())
        rcarm(true);
    repeatcntlast = tcnttmpv;
}

void RcUnit::dubrcstep()
{
    RcWalker w = rcwalker(RcList::Dub);
    if (p.accpause || !repeatbooldubgo || !rcaccfilter() || !w.due())
        return;
    w.phasefrom(p.taddspin2->Value());
    w.runstep();
    rcslice(RcList::Dub, sliceitvdub, p.accLoopLength());
    const int c = rowcount(p.repeatardub, p.mtimercntdub);
    p.repeatvdub = static_cast<uint8_t>(c < 2 || c > p.accsftim ? 3 : c);
    slice::Syncop &sync = Form4->st.sync;
    rcalternate(sync.mtrigslowt, sync.srpt2plr, sync.mtslowadd);
    const bool indicator = !p.rtrn->Checked() && !p.dub2;
    if (indicator)
        p.playcnt2->setCaption(std::to_string(p.mtimercntdub));
    if (indicator && accgridshows())
        pianoroll->clearcells();
    const int d = sync.mtrigslowt + 1;
    if (d >= 1 && (p.accsftim + p.mos) % d == 0 && slice::passes(sync, p.mtimercntdub)) {
        rcaccplay(p.mfsustst, p.accsftim == p.repeatvdub, sliceitvdub, repdndub, repupdub, voiceinfo->mixchns2,
                  RcList::Dub);
    }
    if (!midiintrigacc && !p.sectionacc->Checked() && !p.mispin3->Visible() && p.xtrigacc->Checked() &&
        p.repeatbooldub && p.accpunch && PianoGraph->acctrig->Checked())
        rcarm(true);
    repeatcntlastdub = p.mtimercntdub;
}

void RcUnit::acc2rcstep()
{
    RcWalker w = rcwalker(RcList::Acc2);
    if (p.acc2pause || p.lastbrightacc || !rcaccfilter() || !w.due())
        return;
    acc2rcwalkplay();
}

// The Acc2 step driven by the Acc's notes while the Acc2 list follows the Acc, on its own clock.
void RcUnit::rcacc2fromacc()
{
    if (!p.repeatbooldub2)
        return;
    ++p.acc2sftim;
    if (at(p.acc2sftim, p.acc2sfv))
        acc2rcwalkplay();
}

void RcUnit::acc2rcwalkplay()
{
    RcWalker w = rcwalker(RcList::Acc2);
    w.runstep();
    rcslice(RcList::Acc2, sliceitvdub2, acc2loop);
    const int c = rowcount(p.repeatardub2, mtimercntdub2);
    repeatvdub2 = static_cast<uint8_t>(c < 2 || c > p.arpseqtim2 ? 3 : c);
    slice::Syncop &sync = Form5->st.sync;
    rcalternate(sync.mtrigslowt, sync.srpt2plr, sync.mtslowadd);
    if (p.dub2 && !p.rtrn->Checked())
        p.playcnt2->setCaption(std::to_string(mtimercntdub2));
    // The Grid's rhythm row at the Acc2 readings, then the Acc2 slicer's Syncop filter.
    grid::Chop gc = p.gridchop();
    gc.st = p.a2st;
    gc.st2 = p.a2st2;
    gc.st3 = p.a2st3;
    gc.st2go = p.a2st2go;
    gc.st3go = p.a2st3go;
    p.allgoo = rcgridgate(p.mainsftim, gc) && slice::passes(sync, mtimercntdub2);
    const int d = sync.mtrigslowt + 1;
    if (p.allgoo && d >= 1 && (p.arpseqtim2 + p.mos) % d == 0) {
        rcaccplay(p.ntrlst, p.arpseqtim2 == repeatvdub2, sliceitvdub2, repdndub2, repupdub2, voiceinfo->mixchns3,
                  RcList::Acc2);
    }
    repeatcntlastdub2 = mtimercntdub2;
}

// The playing part of the dub and Acc2 steps: a new pass clears the played flags, then each note
// of the window plays once per pass (a note-off is flagged only; the queue releases the note).
void RcUnit::rcaccplay(midifpointer head, bool newpass, int32_t centre, int16_t dn, int16_t up, chanset32 mix,
                       RcList which)
{
    if (newpass)
        for (midifpointer n = head; n && n->link; n = n->link)
            n->pld2 = false;
    const int32_t lo = centre + dn - 1, hi = centre + up + 1;
    // Without placed points the count position repeats at every count.
    const bool placed = (which == RcList::Acc2 ? p.repeatkpsdub2 : p.repeatkpsdub).any();
    labelsbegin();
    auto visit = [&](midifpointer n) {
        if (n->pld2 || (mixmute() && !chanHas(mix, n->midichan)) || n->miditime < lo || n->miditime > hi ||
            n->midinum < 21 || chanHas(p.midiinchans, n->midichan))
            return;
        if (placed) {
            n->pld2 = true;
            accplayed.unknown();
        }
        if (n->midion) {
            rcacclabel(n, which == RcList::Acc2);
            rcaccdelay(n, which == RcList::Acc2);
            rcaccnote(n, which);
        }
    };
    // Only the nodes of the count's time window act: the index of the list names them.
    StepIndex *index = head == p.mfsustst ? &accindex : head == p.ntrlst ? &acc2index : nullptr;
    midifpointer n = head;
    if (index && !accwalk::everynode && !accwalk::indexoff && lo >= 0 && hi - lo <= 64 && index->ready(head, 0)) {
        index->begin();
        bool ok = true;
        for (int32_t t = lo; ok && t <= hi; ++t)
            ok = index->addstep(t);
        if (ok) {
            const uint64_t gen = listgeneration;
            n = index->end();
            for (const StepIndex::Entry &e : index->finish()) {
                visit(e.node);
                if (listgeneration != gen) {
                    n = e.node->link;
                    break;
                }
            }
        }
    }
    for (; n && n->link; n = n->link)
        visit(n);
    if (index)
        index->settle(head, 0);
    labelsend();
    if (rcacckeysshown(which == RcList::Acc2))
        rckeyredraw();
}

// The count label of an Acc or Acc2 walker's note: lit and recorded only while the mode label
// names that walker; a chosen label takes the note's time, and the 32nd also selects the note.
void RcUnit::rcacclabel(midifpointer n, bool acc2)
{
    if (!(acc2 ? captionin(p.Label11, {"A2.Incl", "A2.Incl2"}) : captionin(p.Label11, {"A.Incl", "A.Incl2"})))
        return;
    const int no = labno(n);
    const int lab = no == 0 ? 32 : no;
    repeatkpslab.set(size_t(no));
    if (rclightlabel(lab) && p.repeatcnt2 != 0) {
        p.repeatcnt2 = static_cast<int16_t>(n->miditime);
        if (lab == 32) {
            n->proll = true;
            selfilter = true;
        }
    }
}

// The delay count of an Acc or Acc2 walker's note, as the Main's: a note at a selected label
// alternates the walker's phase between 1 and 2 and pulls its clock by the step sign; a note at
// another label gives the phase back.
void RcUnit::rcaccdelay(midifpointer n, bool acc2)
{
    const int16_t last = acc2 ? lastselacc2 : lastselacc;
    if (!seldelayacc || last == 0)
        return;
    int16_t &cnst = acc2 ? dub2cnst : p.dubcnst;
    const int16_t copy = acc2 ? dub2cnsttmp : p.dubcnsttmp;
    int32_t &clock = acc2 ? p.arpseqtim2 : p.accsftim;
    const int no = labno(n);
    if ((acc2 ? lastselaccset2 : lastselaccset).test(size_t(no))) {
        if (cnst == copy) {
            cnst = 1;
            clock += p.ngp2;
        } else {
            cnst = 2;
            clock -= p.ngp2;
        }
    } else {
        cnst = copy;
    }
}

// The keyboard shows the Acc walkers' keys on its "Acc" source (the Acc2 walker's on "Acc2").
bool RcUnit::rcacckeysshown(bool acc2) const
{
    if (!p.keyplaying->Checked() || p.Showloop->Checked())
        return false;
    return acc2 ? PianoGraph->setacc2->Checked()
                : PianoGraph->setacc->Checked() && PianoGraph->setacc->Caption() == "Acc";
}

int RcUnit::labno(midifpointer n) { return int(((n->miditime % 32) + 32) % 32); }

bool RcUnit::accgridshows() const { return pianoroll->Showing() && pianoroll->RadioGroup1->ItemIndex() == 1; }

// One note-on of an Acc or Acc2 walker: the rhythm interrupt, the count label, then the note on
// its channel (or Arp3's step under "Trig Arps") with a queued release, and its Grid name.
void RcUnit::rcaccnote(midifpointer n, RcList which)
{
    const bool acc = which != RcList::Acc2;
    const int lab = labno(n);
    if ((acc ? lset2 : lset3).test(size_t(lab)))
        (acc ? incr2 : incr3) = false;
    if (acc && rcaccexpandapplies(n))
        rcaccexpand(n);
    if (rcacckeysshown(!acc))
        p.markcells(n->midinum, n->midichan, false, true);
    if (!acc && p.trigArp1->Checked()) {
        // The note steps Arp3 instead of sounding.
        if (!p.sectionacc->Checked() && ArpF2->Showing()) {
            ArpF2->arpgchn = PianoGraph->Distarp1->Checked() ? PianoGraph->distar3[3] : n->midichan;
            ArpF2->ArpTimer1Timer(ArpF2);
        }
        return;
    }
    int sent = n->midichan;
    if (p.accreptrigplyr) {
        if (acc ? p.trigplyrdub : false)
            p.playstored();
        else if (acc)
            rcaccpunch(false);
        else
            p.midi_in_ntrlon();
        if (!p.accreptrigplyrboth)
            return;
        if (acc)
            sent = rcchannel(n->midichan);
        else if (PianoGraph->Distarp1->Checked())
            sent = rcchannel(n->midichan);
    }
    if (sent < 1 || sent > 16 || n->midinum > 127)
        return;
    (acc ? p.accnotes : p.acc2notes).strike(n->midinum, std::clamp<int>(n->vol, 0, 127), sent);
    if (miditextform->recording())
        recordrow(n->vol, n->midinote, n->midioct, n->midinum, true, sent);
    p.queueoff(p.repaccofs, 60, sent, n->midinum);
    // The Grid names it while it shows the Acc list: the Acc walker on the Main pattern writes
    // within the Grid's 64 columns and clears it on column 0.
    if (which == RcList::AccMain) {
        const int64_t col = ((int64_t(n->miditime) - pianoroll->gfromvar) % 64 + 64) % 64;
        if (col == 0 && accgridshows())
            pianoroll->clearcells();
        else
            rcgridname(n, 1, col);
    } else if (which == RcList::Dub) {
        rcgridname(n, 1, int64_t(n->miditime) - pianoroll->gfromvar);
    }
}

bool RcUnit::rcaccexpandapplies(midifpointer n) const
{
    return p.accexpand->Checked() && !pianoroll->orig.empty() && chanHas(PianoGraph->acctrigchans, n->midichan) &&
           (!selfilter || n->proll);
}

// The Acc form of Expand under the Repeat Count: the logistic map picks the direction, the note
// walks to the keyboard's note set (with "numsset" in force) or the Grid's pitch set, and its
// note-off follows. A walk that finds nothing inside its range keeps the old note; every walk
// stays inside 0..127.
void RcUnit::rcaccexpand(midifpointer n)
{
    const int old = n->midinum;
    p.accmidnumtp = static_cast<int16_t>(old);
    const double o = p.accxxt;
    p.accxxt = p.accexc * o * (1 - o);
    if (o == p.accxxt)
        return;
    if (p.acctrigonegg == 0)
        p.acctrigonegg = 1;
    const int dir = o >= p.accxxt ? -1 : 1;
    const noteset &orig = pianoroll->orig;
    int note = old;
    auto miss = [&](int v) {  // the outside walk passed the end of the set
        if (v == p.acclasteq)
            p.acctrigonegg = static_cast<int16_t>(-p.acctrigonegg);
        p.acclasteq = static_cast<int16_t>(v);
    };
    if (PianoGraph->numssetbool) {
        const noteset &nums = PianoGraph->numsset;
        do
            note += dir * p.acctrigonegg;
        while (!nums.has(note) && note >= 30 && note <= 87);
        if (note < 30 || note > 87) {
            p.acctrigonegg = static_cast<int16_t>(-p.acctrigonegg);
            const int step = dir * p.acctrigonegg;  // back the other way from where it left
            do
                note += step;
            while (note >= 0 && note <= 127 && !nums.has(note));
            if (note < 0 || note > 127 || note < p.lownset || note > p.highnset) {
                miss(std::clamp(note, 0, 127));
                note = old;
            }
        }
    } else {
        do
            note += dir * p.acctrigonegg;
        while (!orig.has(note) && note > 35 && note <= 87);
        if (note <= 35 || note > 87) {
            miss(note);
            if (!orig.has(note))
                note = old;
        }
    }
    note = std::clamp(note, 0, 127);
    if (note == old)
        return;
    movepitch(n, note);
    PianoGraph->accfindoff(static_cast<int16_t>(old), static_cast<int16_t>(note), static_cast<int16_t>(n->midichan),
                           n->miditime);
}

// ---- the cycle hand-over between Main, Acc and Acc2

void RcUnit::cyclehandover()
{
    if (!p.cycleslice)
        return;
    if (p.repeatbool && p.repeatbooldub) {
        if (p.acc2sliceon && p.cyclesliceacc2 >= 0) {
            if (p.cyclesliceacc2 == p.arpseqtim2)
                p.acc2sliceon = false;
        } else if (p.accsliceon) {
            if (p.cyclesliceacc == p.accsftim) {
                p.accsliceon = false;
                if (p.repeatbooldub2 && p.cyclesliceacc2 >= 0)
                    p.acc2sliceon = true;
            }
        } else if (p.cycleslicecnt == p.arpseqtim) {
            p.accsliceon = true;
        }
        if (p.acc2sliceon) {
            p.mainpause = p.accpause = true;
            p.acc2pause = false;
        } else {
            p.mainpause = p.accsliceon;
            p.accpause = !p.accsliceon;
            if (p.repeatbooldub2 && p.cyclesliceacc2 >= 0)
                p.acc2pause = true;
        }
    } else if (p.repeatboolacc && p.repeatbooldub2 && !p.repeatbool) {
        if (p.acc2sliceon && p.cyclesliceacc2 == p.arpseqtim2) {
            p.acc2sliceon = false;
            p.accsliceon = true;
        } else if (p.accsliceon && p.cyclesliceacc == p.accsftim) {
            p.accsliceon = false;
            p.acc2sliceon = true;
        }
        if (p.acc2sliceon) {
            p.accpause = true;
            p.acc2pause = false;
        } else if (p.accsliceon) {
            p.accpause = false;
            p.acc2pause = true;
        }
    }
}

// ---- tick duties

void RcUnit::rctagtime(int32_t v)
{
    if (v >= 0 && v <= 250)
        PianoGraph->tmonlyset.set(size_t(v));
    else if (v > 250 && v <= 500)
        PianoGraph->tm5onlyset.set(size_t(v - 250));
}

void RcUnit::rctickduties()
{
    // 1. Show Loop.
    if (p.Showloop->Checked() && (p.keyplaying->Checked() || p.fretplaying->Checked()) &&
        p.keyplaying->Caption() != "Keybd3" && at(p.mainsftim, p.numinloop)) {
        const int top = std::clamp(p.samSpin->Value(), 1, 32);
        p.repshowloop = static_cast<uint16_t>(p.repshowloop + 1 > top || p.repshowloop < 1 ? 1 : p.repshowloop + 1);
        showsection(true);
    }
    // 2. Release of the notes the steps switched on.
    if (at(p.mainsftim, p.durv2) && (!p.reptrigplyr || p.reptrigplyrboth)) {
        for (int i = 1; i <= 60 && p.mainofs[i] > 0; ++i)
            if (voiceinfo->f1) {
                const int c = p.mainofs[i] / 1000;
                if (c >= 1 && c <= 16)
                    voiceinfo->markactive(0, c, false);
            }
        rcflush(p.mainofs, p.mainoffchn, p.mainoffnum);
    }
    // 3. Lp replay.
    if (PianoGraph->onptLp->Checked() && p.sectionacc->Checked() && p.keeplp) {
        if (at(p.accsftim, p.durv3) && at(p.mainsftim, p.mainsfv)) {
            uint8_t c = 0;
            int16_t num = 0;
            rcflush(p.lpofs, c, num);
        }
        const int32_t a = p.accsftim;
        if (a >= 0 && size_t(a) < p.lptimes.size() && size_t(a) < p.lpvalues.size() && p.lptimes[size_t(a)] &&
            p.lpvalues[size_t(a)] != 0 && p.mainlpchn >= 1 && p.mainlpchn <= 16) {
            const int note = std::min<int>(p.lpvalues[size_t(a)], 127);
            if (!chanHas(p.midiinchans, p.mainlpchn))
                p.trignotes.strike(note, std::clamp<int>(p.volvarlp, 0, 127), p.mainlpchn);
            p.queueoff(p.lpofs, 60, p.mainlpchn, note);
            if (miditextform->recording())
                recordrow(p.volvarlp, 0, 0, note, true, p.mainlpchn);
        }
    }
    // 4. The first "Kb Lp" section trigger.
    if (p.secdance > 0 && !p.secdancemid && p.numinloop >= 1) {
        const int64_t m = (int64_t(p.arpseqtim2) * p.samSpin->Value()) % p.numinloop;
        bool fires = false;
        if (p.lparpsinvrs) {
            if (m == p.secdance + 1) {
                fires = true;
                p.secdancebool = true;
                if (p.tadd > 0) {
                    ++p.time2cnt;
                    if (!p.stayslice)
                        p.stepindicator();
                }
            }
        } else if (m < p.secdance + 1) {
            fires = true;
            p.secdancebool = true;
            if (p.tadd > 0) {
                ++p.time2cnt;
                p.stepindicator();
            } else if (p.lastl >= 1 && p.lastl <= 32) {
                p.llabs[p.lastl]->setVisible(false);
            }
        }
        if (fires) {
            if (PianoGraph->snapto->Checked())
                rctagtime(p.mtimercnt);
            if (p.lparps->Checked() && !p.lpmidiinarps)
                p.arpforrepeat();
            if (PianoGraph->onptLp->Checked())
                p.sectionlprepeat();
            if (p.sectionacc->Checked() && !midiintrigacc && PianoGraph->acctrig->Checked())
                pulsecall(true, false);
        } else if (PianoGraph->onptLp->Checked() && !p.secdancebool) {
            ++p.secdance;
        }
    }
}

// The releases of the on-point pulse notes, whether or not the Main runs.
void RcUnit::rconpointreleases()
{
    if (PianoGraph->onptchan->Checked() && PianoGraph->uselength &&
        (p.repeatbool || p.trigtrig->Checked() || p.midiintrig) &&
        (at(p.arpseqtim, p.durv3) || (p.durv3 >= 1 && p.mtimercntrep % p.durv3 == 1)) && at(p.mainsftim, p.mainsfv))
        rcflush(p.trigofs, p.mainoffchn, p.mainoffnum, 90);
    if (PianoGraph->acctrig->Checked() &&
        (p.repeatbool || p.xtrigacc->Checked() || p.repeatboolacc2 || p.triggeracc->Checked()) && at(p.arpseqtim, p.durv3) &&
        at(p.mainsftim, p.mainsfv)) {
        uint8_t c = 0;
        int16_t num = 0;
        rcflush(p.accofs, c, num);
    }
}

// A queue flush whose note-off is recorded only for channels that are not MIDI-input channels.
template <int N>
void RcUnit::rcflush(offqueue<N> &q, uint8_t &chn, int16_t &num, int last)
{
    for (int i = 1; i <= last && i <= N; ++i) {
        if (q[i] <= 0)
            break;
        chn = static_cast<uint8_t>(q[i] / 1000);
        num = static_cast<int16_t>(q[i] % 1000);
        if (!chanHas(p.midiinchans, chn))
            p.recordqueueoff(chn, num);
        p.queuedoff(&q, chn, num);
        q[i] = 0;
    }
}
template void RcUnit::rcflush<90>(offqueue<90> &, uint8_t &, int16_t &, int);
template void RcUnit::rcflush<60>(offqueue<60> &, uint8_t &, int16_t &, int);
