// "Chan Pulse" and "Acc Pulse": the two boxes, the period each picks from its list's note times
// and the per-channel rows (period, phase, accent) the pulse steps read.
#include "player/PlayerUnit.h"

#include "arps/Arp.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"

#include <bitset>

// The "Pulse" group's two boxes (created with the window's groups) get their handlers.
void Tmidiplayer::buildPulseControls()
{
    ChanRepeat->setHint("Main channels pulse the keyboard's Trig at a period of their own. Middle-click to "
                        "include the normal trigger, right-click to shift the accent.");
    ChanRepeat->OnClick = [this](TObject *s) { ChanRepeatClick(s); };
    ChanRepeat->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ChanRepeatMouseUp(s, b, sh, x, y);
    };
    chanrepeat2->setHint("Acc channels pulse the keyboard's Acc at a period of their own. Middle-click to "
                         "include the normal trigger, right-click to shift the accent.");
    chanrepeat2->OnClick = [this](TObject *s) { chanrepeat2Click(s); };
    chanrepeat2->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        chanrepeat2MouseDown(s, b, sh, x, y);
    };
    chanrepeat2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        chanrepeat2MouseUp(s, b, sh, x, y);
    };
}

uint8_t Tmidiplayer::pulseperiod(const std::bitset<256> &times, int first, int fallback, bool firstbest)
{
    int best = 0, bestcount = 0;
    for (int j = std::max(first, 1); j <= 50; ++j) {
        int count = 0;
        for (int t = j; t <= 250; ++t)
            if (times.test(size_t(t)) && t % j == 0)
                ++count;
        // Ties keep the smaller period.
        if (count > bestcount) {
            bestcount = count;
            best = j;
        }
    }
    (void)firstbest;
    return static_cast<uint8_t>(bestcount > 0 ? best : fallback);
}

void Tmidiplayer::pulserowsreset(bool acc)
{
    for (int c = 1; c <= 16; ++c) {
        (acc ? qrepeatvar[c] : repeatvar[c]) = 1;
        (acc ? qrepeatoffset[c] : repeatoffset[c]) = 0;
    }
    if (acc) {
        qrepeatupto = 0;
        for (int i = 0; i <= 20; ++i)
            qrepeatuptoar[i] = 0;
    } else {
        repeatupto = 0;
        for (int i = 0; i <= 20; ++i)
            repeatuptoar[i] = 0;
    }
}

// ---- Chan Pulse

void Tmidiplayer::chanPauseRepeat()
{
    if (!ChanRepeat->Checked() || !ChanRepeatbool) {
        if (!trigonly2->Checked())
            taddspin->setValue(1);
        if (ChanRepeat->Checked())
            ChanRepeatbool = true;
        if (mtimercnt >= 250)
            mtimercnt = 1;
        durv2 = 3;
        if (!repeatbool) {
            nlyset.reset();
            for (midifpointer n = mainst; n && n->link; n = n->link)
                if (n->midion && n->miditime >= 0 && n->miditime <= 250 && chanHas(chanset, n->midichan) &&
                    (!selfilter || n->proll))
                    nlyset.set(size_t(n->miditime));
        }
        grdseltrig = selfilter;
        repeatvcr = pulseperiod(nlyset, 5, 2, true);
        LayoutForm->midiOutReset();
        PianoGraph->newmidioutreset();
    } else if (repeatvcr > 1) {
        repeatvcr = pulseperiod(nlyset, repeatvcr + 1, repeatvcr, false);
    }
    if (repeatupto < 50)
        ++repeatupto;
    repeatuptoar[repeatupto] = repeatvcr;
}

void Tmidiplayer::ChanRepeatClick(TObject *)
{
    kbplayer.offsetCaption = "Offset";
    srpt2num = 1;
    srpt2 = false;
    PianoGraph->trigslowt = 0;
    combnt = false;
    if (ChanRepeat->Checked())
        PianoGraph->onptchan->setChecked(false);
    else
        ChanRepeatbool = false;
    timesftV = 0;
    sects = 0;
}

void Tmidiplayer::ChanRepeatMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    TPianoGraph &kb = *PianoGraph;
    if (ChanRepeat->Checked()) {
        const chanset32 keep = chanset;
        if (trigonly2->Checked()) {
            kb.onptchan->setChecked(true);
            if (voiceinfo->selchans2->Checked())
                chanset = kb.trigchans;
        }
        if (Button == mbMiddle) {
            kb.uselength = false;
            combnt = !combnt;
            if (!combnt)
                LayoutForm->midiOutReset();
            kb.newmidioutreset();
            for (int c = 1; c <= 16; ++c)
                if (chanHas(chanset, c))
                    timesftV2[c] = 1;
        } else if (Button == mbLeft) {
            pulserowsreset(false);
            fast->setEnabled(false);
            timesftV2.fill(1);
            fastcnt = 0;
            repeatvcr = 2;
            sects = 0;
            slowfast->setPosition(0);
            ChanRepeatbool = false;
            if (storeplay || ArpForm->Showing())
                chanPauseRepeat();
            for (int c = 1; c <= 16; ++c)
                if (chanHas(chanset, c))
                    repeatvar[c] = repeatuptoar[1];
        } else if (Button == mbRight) {
            for (int c = 1; c <= 16; ++c)
                if (chanHas(chanset, c) && timesftV2[c] < 255)
                    ++timesftV2[c];
        }
        chanset = keep;
    }
    if (Button == mbLeft)
        for (int c = 1; c <= 16; ++c)
            repeatvartmp[c] = repeatvar[c];
    if (!ChanRepeat->Checked()) {
        srpt2 = false;
        trg = 0;
        kb.tslowadd = 1;
        kbplayer.offsetCaption = "Offset";
        kbplayer.offsetUnderline = true;
        srpt2num = 1;
        kb.trigslowt = 0;
        pulserowsreset(false);
    } else if (Button == mbLeft) {
        srpt2 = true;
        trg = 0;
        kb.tslowadd = 1;
        for (int c = 1; c <= 16; ++c)
            repeatvar[c] = repeatvartmp[c];
        fast->setEnabled(true);
        kbplayer.offsetCaption = "Offset2";
    }
}

// ---- Acc Pulse

void Tmidiplayer::PauseRep2Click(TObject *)
{
    if (!chanrepeat2->Checked() || !ChanRepeatbool2) {
        if (chanrepeat2->Checked())
            ChanRepeatbool2 = true;
        for (midifpointer n = mfsustst; n && n->link; n = n->link)
            if (n->midion && n->miditime >= 0 && n->miditime <= 250 && chanHas(PianoGraph->acctrigchans, n->midichan))
                nlyset2.set(size_t(n->miditime));
        repeatv2 = pulseperiod(nlyset2, 2, 2, true);
    } else if (repeatv2 > 1) {
        repeatv2 = pulseperiod(nlyset2, repeatv2 + 1, repeatv2, false);
    }
    if (qrepeatupto < 50)
        ++qrepeatupto;
    qrepeatuptoar[qrepeatupto] = repeatv2;
}

void Tmidiplayer::chanrepeat2Click(TObject *)
{
    TPianoGraph &kb = *PianoGraph;
    kbplayer.qoffsetCaption = "Offset";
    srpt3num = 1;
    srpt3 = false;
    kb.trigslowacct = 0;
    combn = false;
    kb.tslowaccadd = 1;
    lastsftimaccrep = -1;
    // Nothing more until the Acc is stored, nor while its own Repeat Count runs.
    if (!msustinit || repeatboolacc)
        return;
    nlyset2.reset();
    if (storeplay || repeatbool) {
        if (chanrepeat2->Checked()) {
            kb.acctrig->setChecked(false);
        } else {
            combn = ChanRepeatbool2 = false;
            LayoutForm->midiOutReset();
            kb.newmidioutreset();
        }
    }
    qtimesftV = 0;
    if (!ChanRepeat->Checked())
        sects = 0;
}

void Tmidiplayer::chanrepeat2MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    if (msustinit)
        PianoGraph->acctrig->setChecked(true);
}

void Tmidiplayer::chanrepeat2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    TPianoGraph &kb = *PianoGraph;
    if (!msustinit)
        return;
    if (chanrepeat2->Checked()) {
        if (kb.acctrig->Checked()) {
            if (!kb.holdacc)
                kb.trigslowacct = 0;
            srpt3 = false;
        }
        const chanset32 keep = voiceinfo->mixchns2;
        if (trigonly2->Checked()) {
            kb.acctrig->setChecked(true);
            if (voiceinfo->kbacc->Checked())
                voiceinfo->mixchns2 = kb.acctrigchans;
        }
        if (Button == mbMiddle) {
            combn = !combn;
            if (!combn)
                LayoutForm->midiOutReset();
            kb.newmidioutreset();
            for (int c = 1; c <= 16; ++c)
                if (chanHas(voiceinfo->mixchns2, c))
                    qtimesftV2[c] = 1;
        } else if (Button == mbLeft) {
            pulserowsreset(true);
            chansetrep = 0;
            qtimesftV2.fill(1);
            qfastcnt = 0;
            repeatv2 = 2;
            ChanRepeatbool2 = false;
            if (storeplay || repeatbool)
                for (int i = 0; i < 20; ++i)
                    PauseRep2Click(nullptr);
            for (int c = 1; c <= 16; ++c)
                if (chanHas(kb.acctrigchans, c)) {
                    chansetrep |= chanset32{1} << c;
                    qrepeatvar[c] = qrepeatuptoar[1];
                }
        } else if (Button == mbRight) {
            for (int c = 1; c <= 16; ++c)
                if (chanHas(voiceinfo->mixchns2, c) && qtimesftV2[c] < 255)
                    ++qtimesftV2[c];
        }
        voiceinfo->mixchns2 = keep;
    }
    if (Button == mbLeft)
        for (int c = 1; c <= 16; ++c)
            qrepeatvartmp[c] = qrepeatvar[c];
    if (!chanrepeat2->Checked()) {
        trg2 = 0;
        for (int c = 1; c <= 16; ++c) {
            qrepeatvar[c] = 1;
            qrepeatoffset[c] = 0;
        }
        qrepeatupto = 0;
    } else if (!storeplay && !repeatbool && ArpForm->Showing()) {
        srpt3 = true;
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chans2used, c)) {
                ++kb.tslowaccadd;
                if (qrepeatvar[c] < 255)
                    ++qrepeatvar[c];
            }
    }
}
