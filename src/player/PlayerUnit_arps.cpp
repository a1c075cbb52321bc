// The arpeggiator block of Player 1's clock tick: which arpeggiator windows step on this tick
// (their Shift Time, step length and phase), Main Dice Time, the alternation with the Alt.
// windows and the union rotations; and the player's small services to the arpeggiators.
#include "player/PlayerUnit.h"
#include "editors/pianorollUnit.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "keyboard/piangraph.h"

using arpcore::safemod;

namespace {
// One group of three arpeggiators: the main windows or the Alt. windows.
struct ArpGroup {
    // The group is built anew for each call, so the state that must last between ticks (rot,
    // arpfreq, dn) is held by reference to the player's own fields.
    Tmidiplayer &mp;
    bool alt;
    Array1<TArpBase *, 3> w;        // Arp1, Arp2, Arp3
    Array1<int32_t *, 3> counter;   // their phase counters
    TSyncBase *sync;
    Tmidiplayer::arprotation &rot;
    int32_t &arpfreq;               // the step length the rotation waits for
    bool f77, f7, f6, f5;
    bool &dn;                       // arp1dn / arp12dn

    bool running(int i) const { return *w[i]->tr.run; }
    bool onphase(int i) const
    {
        // With a counter of 25 and a step length of 12 the remainder is 1, so the window steps
        // only if its phase is 1.
        return safemod(*counter[i], w[i]->arptempoval) == mp.*(w[i]->tr.phase);
    }
    void step(int i) { w[i]->ArpTimer1Timer(&mp); }
    int turnlength(int i) const
    {
        // The lengths of all three turns are kept in the group's Arp1 window: i picks a field
        // there, not another window.
        const TArpBase *a1 = w[1];
        return (i == 1 ? a1->uvar : i == 2 ? a1->uvar2 : a1->uvar3)->Value();
    }
    // Under "Arp Alt" -2..2 the group gives the clock away after its Arp1 has passed its switch
    // point.
    void afterArp1Step()
    {
        if (dn) {
            mp.swtoalt = !alt;
            dn = false;
        }
    }
    void switchpoint()
    {
        // Setting 1 arms the hand-over only when begg has come to firstbeg, -1 when it is one past
        // firsten or numb is 1; with other settings any off-phase tick that gets here arms it. The
        // next Arp1 step then carries it out.
        const int a = ArpForm->alttog->Value();
        const TArpBase *a1 = w[1];
        if (a == 1) {
            if (a1->begg == a1->firstbeg)
                dn = true;
        } else if (a == -1) {
            if (a1->begg == a1->firsten + 1 || a1->numb == 1)
                dn = true;
        } else {
            dn = true;
        }
    }
    void counters()
    {
        // The counters are rebuilt from a base time on each run, not advanced, so a value left in
        // them does not outlast the next one. PlayerFilters ties a window to mtimercnt during
        // storeplay and to arpseqtim during a repeat; otherwise mainsftim is the base.
        for (int i = 1; i <= 3; ++i) {
            int32_t base = mp.mainsftim;
            const bool ptime = w[i]->PlayerFilters->Checked();
            if (storeplay) {
                if (ptime)
                    base = mp.mtimercnt;
            } else if (mp.repeatbool && ptime) {
                base = mp.arpseqtim;
            }
            *counter[i] = sync->shiftOf(i) + base;
        }
    }
    void offphase(bool withSwitchPoint)
    {
        if (mp.repeatbool)
            return;
        if (withSwitchPoint)
            switchpoint();
        mp.arppulsepoll();
    }
    void arp1tail()
    {
        if (!running(1))
            return;
        if (onphase(1)) {
            step(1);
            afterArp1Step();
        } else {
            offphase(true);
        }
    }
    void plain()
    {
        for (int i : {2, 3})
            if (running(i)) {
                if (onphase(i))
                    step(i);
                else
                    offphase(false);
            }
        arp1tail();
    }
    void rotation()
    {
        static const int t77[] = {1, 2, 3}, t7[] = {1, 2, 3, 2}, t6[] = {1, 2}, t5[] = {2, 3};
        // The flags are tested in the order f77, f7, f6, f5 and the first one set decides. The f7
        // cycle goes there and back, so Arp2 gets two of its four turns.
        const int *turns = f77 ? t77 : f7 ? t7 : f6 ? t6 : t5;
        const int len = f77 ? 3 : f7 ? 4 : 2;
        const bool need = f6 ? running(1) || running(2)
                          : f5 ? running(2) || running(3)
                               : running(1) || running(2) || running(3);
        // f5 reloads its wait length from Arp2 on every tick, which overrides what the last step
        // left at the end of its turn.
        if (f5)
            arpfreq = w[2]->arptempoval;
        if (need) {
            const int32_t c = f5 ? *counter[3] : *counter[1];
            if (safemod(c, arpfreq) == rot.fumd) {
                // The index advances first and is taken back while X still has steps left. With
                // f6, arptim3 at 1 and a turn length of 2 for Arp1: it goes to 2, X is 1, ucnt is
                // 1, back to 1; the next beat picks Arp1 again, ucnt reaches 2 and is cleared, and
                // the beat after that goes to Arp2.
                ++rot.arptim3;
                const int64_t k = safemod(rot.arptim3, len);
                const int X = turns[k], Y = turns[(k + 1) % len];
                rot.fumd = mp.*(w[X]->tr.phase);
                ++rot.ucnt[X];
                if (rot.ucnt[X] < turnlength(X))
                    --rot.arptim3;
                else
                    rot.ucnt[X] = 0;
                arpfreq = w[X]->arptempoval;
                step(X);
                if ((f7 || f6) && X == 1)
                    afterArp1Step();
                const int S = w[X]->swshift->Value(), U = turnlength(Y);
                // swshift makes turns overlap. Above 0, Y already steps on X's last step; above 1,
                // also on the step before. With S 2 and both turns 3 long, Y steps along with X's
                // second and third steps and has one left for itself. If Y's turn is a single
                // step, it is used up here and the index skips it.
                if (rot.ucnt[X] == 0) {
                    if (S > 0) {
                        ++rot.ucnt[Y];
                        if (U == 1)
                            ++rot.arptim3;
                        step(Y);
                    }
                } else if (S > 1 && U > 1 && rot.ucnt[X] + 1 == turnlength(X)) {
                    ++rot.ucnt[Y];
                    step(Y);
                }
            } else if (f77) {
                offphase(false);
            } else if (f7 || f6) {
                offphase(true);
            } else if (alt) {
                offphase(false);
            }
        }
        // f6 rotates only Arp1 and Arp2, so Arp3 keeps its own phase beside them.
        if (f6 && running(3)) {
            if (onphase(3))
                step(3);
            else if (alt)
                offphase(false);
        }
        // f5 rotates only Arp2 and Arp3; Arp1 steps by its own phase and is the one that arms and
        // makes the hand-over.
        if (f5)
            arp1tail();
    }
    void run()
    {
        // An unchanged arp1tim after the run marks a window that did not step; index 0 is only
        // filler so that i can run from 1.
        const int32_t was[4] = {0, w[1]->arp1tim, w[2]->arp1tim, w[3]->arp1tim};
        counters();
        if (f77 || f7 || f6 || f5)
            rotation();
        else
            plain();
        // Under a switching mode a window waits for its turn unstepped: its notes still end.
        if (mp.*(w[1]->tr.fam.flag))
            for (int i = 1; i <= 3; ++i)
                if (w[i]->arp1tim == was[i] && onphase(i))
                    w[i]->idlestep();
    }
};
}  // namespace

// Slot 2 holds ArpF3 and slot 3 holds ArpF2, and the counters are crossed the same way. Window and
// counter must stay paired, or a window would be timed by another's shift.
void Tmidiplayer::swcharps()
{
    ArpGroup g{*this, false, {}, {}, syncarps, arprot[0], arpfreq, swarp77, swarp7, swarp6, swarp5, arp1dn};
    g.w[1] = ArpForm;
    g.w[2] = ArpF3;
    g.w[3] = ArpF2;
    g.counter[1] = &arpftim;
    g.counter[2] = &arpftim3;
    g.counter[3] = &arpftim2;
    g.run();
}

// The Alt. group has its own rotation, step length and flags, so both groups can run on one tick
// without disturbing each other.
void Tmidiplayer::swcharps2()
{
    ArpGroup g{*this, true, {}, {}, syncarpsalt, arprot[1], tarpfreq, tswarp77, tswarp7, tswarp6, tswarp5, arp12dn};
    g.w[1] = ArpForm2;
    g.w[2] = ArpF32;
    g.w[3] = ArpF22;
    g.counter[1] = &altarpftim;
    g.counter[2] = &altarpftim3;
    g.counter[3] = &altarpftim2;
    g.run();
}

void Tmidiplayer::arpclockstage()
{
    dooarps = true;
    if (ArpForm->Showing() && !storeplay && !repeatbool && ArpForm->PlayerFilters->Checked() &&
        taddspin->Value() > 1 && tadd > 0) {
        // With addmodspin above 1 the clock is corrected by 1 - tadd only on every addmodspin-th
        // count; otherwise tadd is added on each tick. The cast lets mtimercnt wrap at 16 bits.
        if (addmodspin->Value() > 1) {
            ++taddcnt;
            if (safemod(int64_t(taddcnt) + splrarp, addmodspin->Value()) == 0)
                mtimercnt = static_cast<uint16_t>(mtimercnt + 1 - tadd);
        } else {
            mtimercnt = static_cast<uint16_t>(mtimercnt + tadd);
        }
        // With splrarp at 2, ticks whose mtimercnt divides by 3 are left out. A value of 0 or less
        // is set to 2 here and takes effect from the next tick.
        if (splrarp > 0) {
            if (mtimercnt % (splrarp + 1) == 0)
                dooarps = false;
        } else {
            splrarp = 2;
        }
    }
    // While "Arp1 " is not showing no arpeggiator steps from the clock.
    if (!ArpForm->Showing() || !dooarps)
        return;
    const int a = ArpForm->alttog->Value();
    const bool altRunning = arp1altrun || arp2altrun || arp3altrun;
    if (a == 0) {
        swcharps();
        if (altRunning)
            swcharps2();
    } else if (a >= -2 && a <= 2) {
        if (swtoalt)
            swcharps2();
        else
            swcharps();
    } else {
        // Larger settings split a cycle of m ticks: 12 gives the Alt. windows remainders 0 to 3,
        // -12 gives them 0 to 2, and the main windows get the rest. If no Alt. window runs, its
        // share passes without a step.
        const int m = a > 0 ? a : -a;
        const int64_t r = safemod(mainsftim, m);
        const int q = a > 0 ? m / 3 : m / 4;
        if (r < q) {
            if (altRunning)
                swcharps2();
        } else {
            swcharps();
        }
    }
}

void Tmidiplayer::arppulsepoll()
{
    // The two halves are independent, so one call may trigger both; each needs storeplay off.
    if (reptrigspin->Visible() && PianoGraph->onptchan->Checked() && !storeplay &&
        PianoGraph->onpointing) {
        if (ChanRepeat->Checked())
            repeatchanrepeat();
        else
            trigforrepeat();
    }
    if (repaccspin->Visible() && PianoGraph->acctrig->Checked() && !storeplay &&
        PianoGraph->qonpointing) {
        if (chanrepeat2->Checked())
            repeatchanrepeat2();
        else
            Acctrigforrepeat();
    }
}

void Tmidiplayer::closearps()
{
    // The run flags drop before the windows close. ArpForm is not in the list and stays open.
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
    onarpall = false;
    for (TForm *f : std::initializer_list<TForm *>{ArpF2, ArpF3, ArpForm2, ArpF32, ArpF22, syncarps,
                                                   syncarpsalt})
        f->Close();
}

namespace {
void fanout(TCheckBox *TArpBase::*box, bool b)
{
    for (int i = 1; i <= 6; ++i)
        (arpwindow(i)->*box)->setChecked(b);
}
}  // namespace

void Tmidiplayer::arpplyfltrchecks(bool b) { fanout(&TArpBase::PlayerFilters, b); }
void Tmidiplayer::arpkbpntchecks(bool b) { fanout(&TArpBase::KBPnt, b); }
void Tmidiplayer::arpexpandchecks(bool b) { fanout(&TArpBase::expand, b); }
void Tmidiplayer::arpapplyprchecks(bool b) { fanout(&TArpBase::applypr, b); }
void Tmidiplayer::arplistchecks(bool b) { fanout(&TArpBase::listclk, b); }

bool Tmidiplayer::keyboardharmonize() const { return pianoroll->harmv->Checked(); }
