// What a selected Acc or Acc2 note-on hands on besides sounding: an arpeggiator step, and the
// "Kb Lp" section dance that steps the section indicator and fires the triggers.
#include "player/PlayerUnit.h"
#include "player/PlayerLinkControls.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"

#include <algorithm>

void Tmidiplayer::accarpstep(midifpointer n, bool acc2, bool dance)
{
    TPianoGraph &kb = *PianoGraph;
    // The Acc filter of the arpeggiator step.
    ply3 = true;
    if (Accex2 && accexr2)
        ply3 = (revacc || revacc2) ? ply4 : stepflag(accnegar, tcnttmp);
    const bool on = acc2 ? Acc2TrigArp1 : AccTrigArp1;
    if (!n->midion || !ply3 || !on || (!dance && lparps->Checked()))
        return;
    // 1.
    if (range->Checked() && !arpnorange)
        glbnum = static_cast<int16_t>(n->midinum + (dance ? kb.moctac : kb.moct));
    // 2. The arpeggiators' trigger channels: kept, or the first three Distrib channels.
    uint8_t &c1 = acc2 ? ArpFormchn2 : ArpFormchn1, &c2 = acc2 ? ArpF3chn2 : ArpF3chn1,
            &c3 = acc2 ? ArpF2chn2 : ArpF2chn1;
    if (accarphold) {
        ArpForm->arpgchn = c1;
        ArpF3->arpgchn = c2;
        ArpF2->arpgchn = c3;
    } else if (kb.Distarp1->Checked()) {
        ArpForm->arpgchn = c1 = kb.distar3[1];
        ArpF3->arpgchn = c2 = kb.distar3[2];
        ArpF2->arpgchn = c3 = kb.distar3[3];
    }
    // 3. At most one arpeggiator steps: the first showing one on the note's channel.
    const int chan = n->midichan;
    const bool bychan = kb.Distarp1->Checked() && trig->Checked();
    const std::pair<TArpBase *, TSpinEdit *> arps[] = {
        {ArpForm, syncarps->arp1chan}, {ArpF3, syncarps->arp2chan}, {ArpF2, syncarps->arp3chan}};
    for (const auto &[arp, spin] : arps)
        if (arp->Showing() && (bychan ? arp->arpgchn == chan : spin->Value() == chan)) {
            arp->ArpTimer1Timer(arp);
            return;
        }
}

// The section indicator moves on by one label.
void Tmidiplayer::stepindicator()
{
    const int top = std::clamp(samSpin->Value(), 1, 32);
    if (lastl >= 1 && lastl <= 32)
        llabs[lastl]->setVisible(false);
    lastl = static_cast<uint16_t>(lastl + 1 > top || lastl < 1 ? 1 : lastl + 1);
    llabs[lastl]->setVisible(true);
}

// The Acc's pulse or trigger fired by the section dance (pulse first, with the trigger too when
// "include normal trigger" is on).
static void accdancefire(Tmidiplayer &p)
{
    if (p.chanrepeat2->Checked()) {
        p.repeatchanrepeat2();
        if (p.combn)
            p.Acctrigforrepeat();
    } else {
        p.Acctrigforrepeat();
    }
}

void Tmidiplayer::accsectiondance(midifpointer n, const AccReads &r)
{
    TPianoGraph &kb = *PianoGraph;
    if (!n->midion)
        return;
    const bool secacc = sectionacc->Checked();
    if (!repeatforsection && !sectionntrlon && secdancemid && (secacc || AccTrigArp1)) {
        // 1. A period below 1 never dances.
        const int t = int(tcnttmp);
        const bool dances = asecdance >= 1 && (alparpsinvrs ? t % asecdance != asect : t % asecdance == asect);
        if (dances) {
            const int ch = n->midichan;
            // 1.1
            if ((msustain || accreptrigplyr) && secacc &&
                !(voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns2, ch)) && n->midinum > 10) {
                if (accneg)
                    accnegoff.add(n->midinum);
                recordrow(n->vol, n->midinote, n->midioct, n->midinum, true, ch);
                if (!chanHas(midiinchans, ch))
                    accnotes.strike(n->midinum, n->vol, ch);
                if (taddspin2->Value() > 1 || timein)
                    queueoff(accofs, 60, ch, n->midinum);
            }
            // 1.2-1.3
            stepindicator();
            if (PianoGraph->snapto->Checked() || k1all)
                marksnapstep(t);
            // 1.4
            if (AccTrigArp1 && lparps->Checked() && !lpmidiinarps)
                accarpstep(n, false, true);
            // 1.5
            if (secacc) {
                if (!xtrigacc->Checked() && kb.acctrig->Checked()) {
                    accdancefire(*this);
                } else if (xtrigacc->Checked() && playdacc) {
                    ++repaccvar;
                    if (repaccvar > repaccspin->Value()) {
                        repaccvar = 0;
                        repaccgo = playdacc = false;
                    } else {
                        accdancefire(*this);
                    }
                }
            }
            // 1.6-1.7
            if (lparps->Checked() && !lpmidiinarps && !AccTrigArp1)
                arpforrepeat();
            if (!onpointlinks::lpnew(*this) && kb.onptLp->Checked())
                sectionlprepeat();
        }
        // 2.
        if (secfilter) {
            sect = static_cast<int16_t>(sect != 0 ? 0 : sect + sectadd);
            if (!kb.holdacc)
                asect = sect;
        }
    }
    // Kb Lp humanize: the lit indicator number picks the notes.
    if (r.setacc && (secdancemid || kblpleft) && !humanz && lastselset.any() && lastl < 40 &&
        lastselset.test(lastl)) {
        selfilter = true;
        if (n->miditime <= loopnums[17])
            n->proll = true;
    }
}

void Tmidiplayer::acc2sectiondance(midifpointer n)
{
    TPianoGraph &kb = *PianoGraph;
    if (!(sectionntrlon || Acc2TrigArp1) || !n->midion || repeatforsection || !secdancemid || secdance < 1)
        return;
    const int m = int(((mtimercntntrl % secdance) + secdance) % secdance);
    const bool dances = lparpsinvrs ? (m < sect - 2 || m > sect + 2) : m == sect;
    if (dances) {
        stepindicator();
        if (PianoGraph->snapto->Checked() || k1all)
            marksnapstep(mtimercntntrl);
        if (Acc2TrigArp1 && lparps->Checked() && !lpmidiinarps) {
            // "range" hands the note over only in the inverted dance.
            arpnorange = !lparpsinvrs;
            accarpstep(n, true, true);
            arpnorange = false;
        }
        if (!onpointlinks::lpnew(*this) && kb.onptLp->Checked()) {
            persectionntrlon();
            sectionlprepeat();
        }
    }
    if (secfilter) {
        sect = static_cast<int16_t>(sect != 0 ? 0 : sect + sectadd);
        if (!kb.holdacc)
            asect = sect;
    }
}
