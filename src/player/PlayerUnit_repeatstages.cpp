// The tick's stages around the pulses and sections: the MIDI-input bursts, the on-point pulse
// blocks, the Acc filter's count-down, the fretboard's slow factor, the Acc section stepping and
// the section display.
#include "player/RepeatCountUnit.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"

#include <algorithm>

// Stage 4: the Trig and Acc repeats released by MIDI input, as a burst within this tick.
void RcUnit::midiinrepeatstage()
{
    if (p.midiintrig && !p.mitrignat && !p.mitrignat2 && PianoGraph->onptchan->Checked() && !p.trigtrig->Checked() &&
        (p.sltdelay || p.sltdelayeco) && !p.trigformidiinplyd && p.playd) {
        for (p.reptrigvar = 0; p.reptrigvar < p.reptrigspin->Value(); ++p.reptrigvar)
            pulsecall(false, false);
        if (p.playdbool) {
            p.playd = false;
            p.trigformidiinplyd = true;
        }
    }
    if (midiintrigacc && PianoGraph->acctrig->Checked() && p.xtrigacc->Checked() && p.playdacc &&
        (p.sltdelayacc || p.sltdelayacceco) && !p.accformidiinplyd) {
        for (p.repaccvar = 0; p.repaccvar < p.repaccspin->Value(); ++p.repaccvar)
            pulsecall(true, false);
        if (p.playdaccbool) {
            p.playdacc = false;
            p.accformidiinplyd = true;
        }
    }
}

// A pulse call: pair form (the pulse, then the on-point trigger when combined) or single form.
void RcUnit::pulsecall(bool acc, bool pair)
{
    if (acc) {
        if (p.chanrepeat2->Checked()) {
            p.repeatchanrepeat2();
            if (pair && p.combn)
                p.Acctrigforrepeat();
        } else {
            p.Acctrigforrepeat();
        }
    } else if (p.ChanRepeat->Checked()) {
        p.repeatchanrepeat();
        if (pair && p.combnt)
            p.trigforrepeat();
    } else {
        p.trigforrepeat();
    }
}

// One on-point pulse block of stage 11 (Acc or Trig) over its own fields.
void RcUnit::pulseblock(bool acc)
{
    const bool point = acc ? p.xtrigacc->Checked() : p.trigtrig->Checked();
    const bool dbool = acc ? p.playdaccbool : p.playdbool;
    const bool del = acc ? p.sltdelayacc : p.sltdelay, deleco = acc ? p.sltdelayacceco : p.sltdelayeco;
    const bool onpointing = acc ? bool(PianoGraph->qonpointing) : bool(PianoGraph->onpointing);
    bool &go = acc ? p.repaccgo : p.reptriggo, &godel = acc ? p.repaccgodel : p.reptriggodel;
    bool &pd = acc ? p.playdacc : p.playd;
    int16_t &var = acc ? p.repaccvar : p.reptrigvar, &vardel = acc ? p.repaccvardel : p.reptrigvardel;
    const int spin = (acc ? p.repaccspin : p.reptrigspin)->Value();
    if (p.repeatbool && dbool && point) {
        if (del && !(acc && !p.chanrepeat2->Checked() && p.repeatboolacc))
            pulsecall(acc, true);
    } else if (p.repeatbool && onpointing) {
        if (!point) {
            if (!acc || (!p.mispin3->Visible() && !p.triggeracc->Checked()))
                if (!(acc && !p.chanrepeat2->Checked() && p.repeatboolacc))
                    pulsecall(acc, true);
        } else if (go && (del || deleco)) {
            if (++var > 0) {
                if (var > spin) {
                    go = false;
                    pd = false;
                } else {
                    pulsecall(acc, true);
                }
            }
        }
    }
    if (deleco && del && point && godel && !p.repeatbool && !p.repeatboolacc) {
        if (++vardel > spin)
            godel = false;
        else
            pulsecall(acc, false);
    }
    if (del && !deleco && point && go && !p.repeatbool && !p.repeatboolacc) {
        if (++var > spin) {
            go = false;
            pd = false;
        } else {
            pulsecall(acc, false);
        }
    }
}

// Stage 11: the Acc pulse block, then the Trig pulse block.
void RcUnit::pulsestages()
{
    if (!midiintrigacc && !p.sectionacc->Checked() && !p.mispin3->Visible() && PianoGraph->acctrig->Checked() &&
        !p.msustain)
        pulseblock(true);
    if (!p.SelectFiltered->Checked() && PianoGraph->onptchan->Checked() && !p.midiintrig && PianoGraph->onpointing)
        pulseblock(false);
}

// Stage 3's count-down of the Acc filter while its spin shows.
void RcUnit::accmicountdown()
{
    if (!p.accpunch || p.lastbright || p.buttnon == 17 || !p.mispin3->Visible())
        return;
    if (p.miacc2only) {
        if (!p.acc2mitrignatvar)
            --p.acc2mispinvar;
        if (p.acc2mispinvar <= 0)
            p.acc2mitrignatvar = true;
    } else if (p.miacc2only2) {
        if (!p.acc2mitrignatvar)
            --p.acc2mispinvar;
        if (p.acc2mispinvar > 0) {
            p.acc2mitrignatvar = false;
        } else {
            p.acc2mitrignatvar = true;
            p.acc2mispinvar = static_cast<int16_t>(p.mispin3->Value());
        }
    }
}

// Stage 13: the fretboard's slow factor while paused.
void RcUnit::fretslowstage()
{
    if (p.repeatbool && !p2active && playpause && (GuitarGraph->onptchan->Checked() || GuitarGraph->acck->Checked()) &&
        (GuitarGraph->main10 || GuitarGraph->acc10) && GuitarGraph->onpointing && p.spslowtmp > 1 &&
        p.atloopSpin->Value() > 0)
        p.spslow = p.atloopSpin->Value() == p.lastl ? p.spslowtmp : 1;
}

// Stage 15: the Acc's section stepping.
void RcUnit::accsectionstage()
{
    if (p.repeatforacc || !p.sectionacc->Checked() || !p.secdancemid || !p.repeatboolacc)
        return;
    if (p.secdance > 0 && p.arpseqtim % p.secdance == p.sect) {
        p.stepindicator();
        if (PianoGraph->snapto->Checked())
            rctagtime(p.tcnttmp);
        if (PianoGraph->onptLp->Checked())
            p.sectionlprepeat();
    }
    if (p.secfilter) {
        p.sect = static_cast<int16_t>(p.sect != 0 ? 0 : p.sect + p.sectadd);
        if (!PianoGraph->holdacc)
            p.asect = p.sect;
    }
}

// Stage 19: the section display while no Repeat Count runs.
void RcUnit::sectiondisplaystage()
{
    if (!p.Showloop->Checked() || storeplay || p.repeatbool || !(p.keyplaying->Checked() || p.fretplaying->Checked()) ||
        p.keyplaying->Caption() == "Keybd3" || p.numinlooplp < 1 || p.mainsftim % p.numinlooplp != 0)
        return;
    const int top = std::clamp<int>(p.samsp, 1, 32);
    p.repshowloop = static_cast<uint16_t>(p.repshowloop + 1 > top || p.repshowloop < 1 ? 1 : p.repshowloop + 1);
    showsection(false);
}

// The chord of section repshowloop goes to the Grid, the arpeggiators' Expand and the views; a
// section without a chord or with the one shown changes nothing.
void RcUnit::showsection(bool rc)
{
    const pcset set = p.lpsetsall[p.repshowloop];
    if (set == 0 || set == graphset)
        return;
    graphset = set;
    pianoroll->orig = p.lporig[p.repshowloop];
    if (rc && p.repshowloop <= std::min<int>(PianoGraph->sthisi, 20))
        PianoGraph->setCaption(PianoGraph->hislistcap[p.repshowloop]);
    for (int i = 1; i <= 6; ++i)
        if (TArpBase *a = arpwindow(i); a && a->expand->Checked() && !a->playstoresbool)
            a->vcset = rc ? p.lporig[p.repshowloop] : p.lporig2[p.repshowloop];
    if (p.keyplaying->Checked()) {
        PianoGraph->loaddriv(0);
    } else {
        GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
    }
    if (rc)
        return;
    p.goshow = false;
    if (SessionForm && SessionForm->Showing()) {
        PianoGraph->numsset = pianoroll->orig;
        if (!PianoGraph->numsset.empty()) {
            PianoGraph->numsset = rcoctavefill(PianoGraph->numsset);
            PianoGraph->allnumsset = PianoGraph->numsset;
            int k = 16;
            for (int n = 41; n <= 75; ++n)
                if (PianoGraph->numsset.has(n) && k >= 1)
                    SessionForm->revrow[k--] = static_cast<int16_t>(n - 60);
            if (k > 1)
                for (int n = 76; n <= 90; ++n)
                    if (PianoGraph->numsset.has(n) && k >= 1)
                        SessionForm->revrow[k--] = static_cast<int16_t>(n - 60);
            PianoGraph->allnumsset = PianoGraph->numsset;
        }
    }
}
