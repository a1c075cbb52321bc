// Stored notes that drive other windows instead of sounding themselves: the fretboard's
// on-point notes at the fretboard's own counter, and one arpeggiator step per stored note.
#include "player/PlayerUnit.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/KbTrig.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/FretTrig.h"
#include "player/RecordUnit.h"
#include "player/StepIndex.h"

namespace {
// Notes 0..127 only: a slot or node note outside the MIDI range is neither sent nor recorded.
bool midinote(int n) { return n >= 0 && n <= 127; }
}  // namespace

namespace fretboardtrig {
namespace {
// The copy list by step time.
StepIndex copyindex(false, false);

bool onbeat(int32_t tim, int v) { return v >= 1 && tim % v == 0; }

// The next slot holding a note (one cycle at most), then the "=" term and the Syncop gate of
// the fretboard's rhythm on the Main step.
bool slotandgate(Tmidiplayer &p, TGuitarGraph &g)
{
    if (g.gotrigaccf)
        kbtrig::slotstep(g.onpt, g.trigaccfi);
    if (g.trigaccfi < 1 || g.trigaccfi > 12)
        g.trigaccfi = 1;
    p.gswg = (p.gswgb && (p.ttmp2 % 3 == g.gremain || p.ttmp2 % 4 == g.gremain)) ? 1 : 0;
    const int d = g.trigslow + p.gswg;
    if (d < 1)
        return false;
    const int t = p.ttmp2 % d;
    return t == g.trigslowrem || (t >= 0 && t < 32 && g.trigslowset.test(size_t(t)));
}

// Single-note mode: the slot walks to the next allowed note, as the keyboard's walk does.
void walkslot(Tmidiplayer &p, TGuitarGraph &g)
{
    kbtrig::walk(kbtrig::walkstate{g.onpt[g.trigaccfi], g.trigaccnum, g.lasttrigaccnum, p.trigonegg, g.xt, g.xo,
                                   g.accconst, g.accint, g.trigacc2, 87,
                                   kbtrig::skipstate{p.xtskipsw, p.xtskipgo, p.xtskip, p.xtgrtr}});
    g.nmset.add(g.trigaccnum);
}

bool singlenote(const TGuitarGraph &g) { return g.trigaccf && !g.trigacc2.empty(); }

// The fretboard note the played-note Trig sent last is ended on the fretboard's channel.
void releaselast(TGuitarGraph &g)
{
    if (g.lastsent > 0)
        midiplayer->trignotes.release(g.lastsent, g.lastsentchan);
    g.lastsent = 0;
}
}  // namespace

bool copylistruns(const Tmidiplayer &p)
{
    const TGuitarGraph &g = *GuitarGraph;
    return (g.onptchan->Checked() || g.acck->Checked()) && (g.main10 || g.acc10) && g.onpointing &&
           onbeat(p.mainsftim, g.mainsfv);
}

void copylist(Tmidiplayer &p)
{
    TGuitarGraph &g = *GuitarGraph;
    if (mainloop < 1)
        return;
    const int32_t c = p.mtimercntguit + g.gtmoffset;
    const auto atcounter = [&](int32_t t) {
        return ((c % mainloop) + mainloop) % mainloop == t || (((c + g.gt2) % mainloop) + mainloop) % mainloop == t;
    };
    // One call is one instant: every note-on node at the counter strikes the same on-point
    // chord, on its own channel and, with "main10", on the fretboard's. A key already struck in
    // this call at the same velocity is not struck again: a second attack at the same instant
    // is nothing a listener hears but it cost a release and a strike on the wire, and a slot in
    // the queue. At another velocity it is struck again, so the last velocity sounds.
    noteset struck[17];
    uint8_t struckvel[17][128];
    auto sendon = [&](int note, int vol, int chan) -> bool {
        if (!midinote(note) || chan < 1 || chan > 16)
            return false;
        if (struck[chan].has(note) && struckvel[chan][note] == vol)
            return false;
        struck[chan].add(note);
        struckvel[chan][note] = static_cast<uint8_t>(vol);
        if (!chanHas(p.midiinchans, chan))
            p.trignotes.strike(note, vol, chan);
        Tmidiplayer::queueoff(p.guitofs, 90, chan, note);
        return true;
    };
    auto visit = [&](midifpointer n) {
        if (!atcounter(n->miditime) || n->midinum <= 20)
            return;
        if (!n->midion) {
            if (!g.trigacc2.empty() && g.trigacc2.has(n->midinum)) {
                p.trignotes.release(n->midinum, n->midichan);
                if (n->midichan >= 1 && n->midichan <= 16)
                    struck[n->midichan].remove(n->midinum);
                recordrow(0, n->midinote, 0, n->midinum, false, n->midichan);
            }
            return;
        }
        if (!slotandgate(p, g))
            return;
        if (singlenote(g)) {
            walkslot(p, g);
            const int slot = g.onpt[g.trigaccfi];
            if (slot > 30 && slot < 120) {
                p.ply2 = true;
                if (p.xtskip) {
                    p.xtskip = false;
                } else if (!g.main10 && g.trigacc2.has(n->midinum)) {
                    if (sendon(n->midinum, p.vollast, n->midichan))
                        recordrow(n->vol, n->midinote, 0, n->midinum, true, n->midichan);
                    g.trigplayed.add(n->midinum);
                }
                g.lasttrigaccfi = g.trigaccfi;
            }
            return;
        }
        // Chord mode: every on-point note, also on the fretboard's channel with "main10".
        for (int i = 1; i <= 12; ++i) {
            const int note = g.onpt[i];
            if (note <= 30 || !midinote(note))
                continue;
            if (g.main10) {
                if (sendon(note, p.vollast, g.guitarchan))
                    recordrow(n->vol, i, 0, note, true, g.guitarchan);
                g.trigplayed.add(n->midinum);
            }
            if (sendon(note, n->vol, n->midichan))
                recordrow(n->vol, i, 0, note, true, n->midichan);
            g.trigplayed.add(n->midinum);
        }
    };
    // Only the nodes at the two counter times act: the index of the copy list names them.
    midifpointer n = p.gmmf1st;
    if (copyindex.ready(p.gmmf1st, 0)) {
        copyindex.begin();
        const int32_t a = ((c % mainloop) + mainloop) % mainloop;
        const int32_t b = (((c + g.gt2) % mainloop) + mainloop) % mainloop;
        if (copyindex.addstep(a) && copyindex.addstep(b)) {
            const midifpointer head = p.gmmf1st;
            const uint64_t gen = listgeneration;
            n = copyindex.end();
            for (const StepIndex::Entry &e : copyindex.finish()) {
                visit(e.node);
                if (listgeneration != gen || p.gmmf1st != head) {
                    n = e.node->link;
                    break;
                }
            }
        }
    }
    for (; n && n->link; n = n->link)
        visit(n);
    copyindex.settle(p.gmmf1st, 0);
}

void playednote(Tmidiplayer &p, midifpointer n)
{
    TGuitarGraph &g = *GuitarGraph;
    if (!g.onptchan->Checked() || g.acck->Checked() || !g.onpointing || !onbeat(p.mainsftim, g.mainsfv) ||
        n->midinum <= 20)
        return;
    if (!n->midion) {
        releaselast(g);
        return;
    }
    if (n->match || !slotandgate(p, g) || !singlenote(g))
        return;
    walkslot(p, g);
    // The note sent last is ended, not the slot's entry: the walk may have rewritten it.
    releaselast(g);
    const int e = g.onpt[g.trigaccfi];
    if (e >= 31 && e <= 119) {
        if (p.xtskip) {
            p.xtskip = false;
        } else {
            if (!chanHas(p.midiinchans, g.guitarchan))
                p.trignotes.strike(e, p.vollast, g.guitarchan);
            g.lastsent = static_cast<int16_t>(e);
            g.lastsentchan = g.guitarchan;
            g.trigplayed.add(n->midinum);
        }
    }
    g.lasttrigaccfi = g.trigaccfi;
}
}  // namespace fretboardtrig

void Tmidiplayer::repeatforguitar2()
{
    if (mainloop < 1)
        return;
    mtimercntguit += std::max(1, GuitarGraph->cntrptSpin->Value());
    if (mtimercntguit >= mainloop)
        mtimercntguit = 1;
    fretboardtrig::copylist(*this);
}

void Tmidiplayer::arpforrepeat()
{
    if (arpcntrep >= mainloop)
        arpcntrep = 1;
    afr1 = afr2 = afr3 = false;
    ++arpcntrep;
    enum class Src { Main, Acc, Acc2 } src = Acc2TrigArp1 ? Src::Acc2 : AccTrigArp1 ? Src::Acc : Src::Main;
    midifpointer head = src == Src::Acc2 ? ntrlst : src == Src::Acc ? mfsustst : mainst;
    TPianoGraph &kb = *PianoGraph;
    const std::pair<TArpBase *, TSpinEdit *> arps[] = {
        {ArpForm, syncarps->arp1chan}, {ArpF3, syncarps->arp2chan}, {ArpF2, syncarps->arp3chan}};
    bool *const stepped[] = {&afr1, &afr2, &afr3};
    auto step = [&](int i) {
        if (*stepped[i])
            return;
        *stepped[i] = true;
        arps[i].first->ArpTimer1Timer(arps[i].first);
    };
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!n->midion || n->miditime < arpcntrep + repdn || n->miditime > arpcntrep + repup)
            continue;
        if (src == Src::Main && (n->midinum < 31 || n->midinum > 111))
            continue;
        if (src == Src::Acc) {
            if (n->midichan == 10)
                continue;
            ply3 = true;
            if (Accex2 && accexr2)
                ply3 = (revacc || revacc2) ? ply4 : stepflag(accnegar, ttmp2);
            if (!ply3)
                continue;
        }
        if (src == Src::Acc2 && (n->midinum <= 20 || !chanHas(voiceinfo->mixchns3, n->midichan)))
            continue;
        if (range->Checked())
            glbnum = static_cast<int16_t>(n->midinum + kb.moct);
        arpchannels();
        const int chan = n->midichan;
        if (src == Src::Main && trig->Checked()) {
            // The note that reached the counter names Arp1's channel.
            if (ArpForm->Showing() && chanHas(chanset, chan)) {
                if (!kb.Distarp1->Checked())
                    ArpForm->arpgchn = ArpFormchn = static_cast<uint8_t>(chan);
                step(0);
            }
        } else {
            const bool bychan = src != Src::Main && kb.Distarp1->Checked() && trig->Checked();
            for (int i = 0; i < 3; ++i)
                if (arps[i].first->Showing() &&
                    (bychan ? arps[i].first->arpgchn == chan : arps[i].second->Value() == chan)) {
                    step(i);
                    break;
                }
        }
        if (afr1 || afr2 || afr3)
            return;
    }
}
