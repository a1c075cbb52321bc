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
    offset = place(new TButton(sGroupBox2, "offset"), "Offset", 6, 38, 56, 20);
    offset->setHint("Filters Main and KB trigger. Right-click on/off. Left-click modifies. Middle-click shifts. "
                    "May be used without 'Chan Pulse'.");
    offset->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        offsetMouseUp(s, b, sh, x, y);
    };
    qoffset = place(new TButton(sGroupBox2, "qoffset"), "Offset", 112, 38, 56, 20);
    qoffset->setHint("Filters  Acc and KB trigger. Right-click on/off. Left-click modifies. Middle-click shifts for "
                     "Acc Play button. May be used without 'Acc Pulse'.");
    qoffset->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        qoffsetMouseUp(s, b, sh, x, y);
    };
    qslow = place(new TLabel(sGroupBox2, "qslow"), "Slow", 168, 40, 30, 16);
    qslowfast = new TUpDown(sGroupBox2, "qslowfast");
    qslowfast->setBounds(200, 36, 14, 24);
    // Only the direction of a press counts in qslowfastChangingEx, not the position; a left click
    // on Acc Pulse puts the position back to 0.
    qslowfast->setMin(-100);
    qslowfast->setMax(100);
    qslowfast->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { qslowfastChangingEx(s, a, v, d); };
    qslowfast->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        qslowfastMouseUp(s, b, sh, x, y);
    };
    qfast = place(new TLabel(sGroupBox2, "qfast"), "Fast", 196, 18, 30, 16);
    qfast->setEnabled(false);
}

// Scores each candidate period from first to 50 by how many set times are multiples of it and
// returns the best. With times 12, 24 and 36 and first 5, period 6 scores 3 and wins; 12 also
// scores 3 but comes later. Starting again from 7 gives 12. When no candidate hits a note, or
// first is above 50, the result is fallback.
uint8_t Tmidiplayer::pulseperiod(const std::bitset<256> &times, int first, int fallback, bool firstbest)
{
    int best = 0, bestcount = 0;
    for (int j = std::max(first, 1); j <= 50; ++j) {
        int count = 0;
        // Starting at j leaves out time 0, which is a multiple of every period and would tell
        // nothing about which one fits.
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

// Puts the rows of one pulse at period 1 and phase 0 and empties its ladder of periods. The
// counter must go back to 0 together with the slots, because the next period found is stored at
// counter + 1 and the rows take their period from slot 1.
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
    // The first call after ChanRepeatbool was cleared, and each call with the box unchecked,
    // starts the search afresh. Later calls go on from the current period to a longer one, so
    // repeated calls build a climbing ladder. Notes at 12, 24 and 36 give 6, 12, 18, 24, 36 and
    // then 36 again.
    if (!ChanRepeat->Checked() || !ChanRepeatbool) {
        if (!trigonly2->Checked())
            taddspin->setValue(1);
        // Marks the first pass as done, so the next call takes the branch that looks for a longer
        // period.
        if (ChanRepeat->Checked())
            ChanRepeatbool = true;
        if (mtimercnt >= 250)
            mtimercnt = 1;
        durv2 = 3;
        // While repeatbool is set the note times gathered earlier stay in use. Otherwise they are
        // rebuilt from the Main list, limited to chanset and, with selfilter on, to the notes
        // marked proll.
        if (!repeatbool) {
            nlyset.reset();
            for (midifpointer n = mainst; n && n->link; n = n->link)
                if (n->midion && n->miditime >= 0 && n->miditime <= 250 && chanHas(chanset, n->midichan) &&
                    (!selfilter || n->proll))
                    nlyset.set(size_t(n->miditime));
        }
        grdseltrig = selfilter;
        // Periods below 5 are not tried for the Main channels; 2 is the answer when no period from
        // 5 to 50 meets a note.
        repeatvcr = pulseperiod(nlyset, 5, 2, true);
        resetoutput();
    } else if (repeatvcr > 1) {
        // The search begins one above the current period, and the current period is also the
        // fallback, so the ladder never steps down and stays level once nothing longer fits.
        repeatvcr = pulseperiod(nlyset, repeatvcr + 1, repeatvcr, false);
    }
    if (repeatupto < 50)
        ++repeatupto;
    repeatuptoar[repeatupto] = repeatvcr;
}

// Takes the "Offset" button out of its second mode and clears the slow trigger state. Caption and
// srpt2 have to change together, since offsetrelease decides by the flag while the user sees only
// the caption. The underline is read back from the button so that it survives the caption change.
void Tmidiplayer::ChanRepeatClick(TObject *)
{
    setoffsetcaption(offset, false, offset->Font().Style().has(fsUnderline));
    srpt2num = 1;
    srpt2 = false;
    PianoGraph->trigslowt = 0;
    combnt = false;
    // Checking the box turns the keyboard's Trig off, and ChanRepeatMouseUp turns it on again when
    // trigonly2 is checked. Unchecking clears ChanRepeatbool, so the next search starts from the
    // first period.
    if (ChanRepeat->Checked())
        PianoGraph->onptchan->setChecked(false);
    else
        ChanRepeatbool = false;
    timesftV = 0;
    sects = 0;
}

// With the box checked, the left button restarts the pulse, the middle one toggles combnt and the
// right one moves the accent. With the box unchecked, any button ends in the reset further down.
void Tmidiplayer::ChanRepeatMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    TPianoGraph &kb = *PianoGraph;
    if (ChanRepeat->Checked()) {
        // chanset may be swapped for the keyboard's trigger channels while the rows are edited.
        // chanPauseRepeat reads chanset too, so its note search follows the same channels. The old
        // value must be put back before leaving this block, as other code shares the field.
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
            // The order matters: the ladder is emptied and ChanRepeatbool cleared before
            // chanPauseRepeat runs, so that the call takes its first-pass branch and stores the
            // new period in slot 1, from which the rows are then filled.
            pulserowsreset(false);
            offset->setEnabled(true);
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
            // The accent counts up from 1 for each channel in the set and stops at 255, so three
            // right-clicks after a restart give 4.
            for (int c = 1; c <= 16; ++c)
                if (chanHas(chanset, c) && timesftV2[c] < 255)
                    ++timesftV2[c];
        }
        chanset = keep;
    }
    // Saves the periods before the unchecked branch resets them. A right-click on "Offset" copies
    // this snapshot back over the rows, which undoes the lengthening done in "Offset2" mode.
    if (Button == mbLeft)
        for (int c = 1; c <= 16; ++c)
            repeatvartmp[c] = repeatvar[c];
    if (!ChanRepeat->Checked()) {
        srpt2 = false;
        trg = 0;
        kb.tslowadd = 1;
        setoffsetcaption(offset, false, true);
        srpt2num = 1;
        kb.trigslowt = 0;
        pulserowsreset(false);
    } else if (Button == mbLeft) {
        // A left click that leaves the box checked goes straight into "Offset2" mode, where
        // left-clicks on the button lengthen the periods instead of moving the phase.
        srpt2 = true;
        trg = 0;
        kb.tslowadd = 1;
        for (int c = 1; c <= 16; ++c)
            repeatvar[c] = repeatvartmp[c];
        fast->setEnabled(true);
        setoffsetcaption(offset, true, offset->Font().Style().has(fsUnderline));
    }
}

// ---- Acc Pulse

void Tmidiplayer::PauseRep2Click(TObject *)
{
    // Works like chanPauseRepeat, but on the Acc list and the Acc trigger channels, and with
    // periods from 2 upward. Times are added to nlyset2 without emptying it first; the emptying is
    // done in chanrepeat2Click.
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

// Resets the mode and the slow trigger state in every case, but touches the note times and the
// keyboard's Acc only once an Acc is stored and repeatboolacc is off.
void Tmidiplayer::chanrepeat2Click(TObject *)
{
    TPianoGraph &kb = *PianoGraph;
    setoffsetcaption(qoffset, false, false);
    srpt3num = 1;
    srpt3 = false;
    kb.trigslowacct = 0;
    combn = false;
    kb.tslowaccadd = 1;
    lastsftimaccrep = -1;
    // Nothing more until the Acc is stored, nor while its own Repeat Count runs.
    if (!msustinit || repeatboolacc)
        return;
    // Must happen before the next PauseRep2Click, which only adds times; old notes would otherwise
    // keep weighing on the choice of period.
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
    // Chan Pulse uses sects as well, so it is left alone while that box is checked.
    if (!ChanRepeat->Checked())
        sects = 0;
}

void Tmidiplayer::chanrepeat2MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    if (msustinit)
        PianoGraph->acctrig->setChecked(true);
}

// Follows the same pattern as ChanRepeatMouseUp for the Acc side, and does nothing until an Acc is
// stored.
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
        // The mixer's channel set stands in for the Acc trigger channels during the edits, when
        // both boxes ask for it, and is restored at the end of the block.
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
            qoffset->setEnabled(true);
            qfast->setEnabled(false);
            qtimesftV2.fill(1);
            qfastcnt = 0;
            repeatv2 = 2;
            qslowfast->setPosition(0);
            ChanRepeatbool2 = false;
            // The reset above put the counter at 0, so twenty calls fill slots 1 to 20 exactly.
            // This is the ladder the slow/fast arrows walk. The first call picks the best period
            // and the others climb from it, repeating the last one when no longer period fits.
            if (storeplay || repeatbool)
                for (int i = 0; i < 20; ++i)
                    PauseRep2Click(nullptr);
            for (int c = 1; c <= 16; ++c)
                if (chanHas(kb.acctrigchans, c)) {
                    // Channel c is kept in bit c, so channel 16 needs bit 16 and the shift has to
                    // be made in the 32-bit type.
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
    // The snapshot comes before the unchecked branch sets the periods to 1, so a right-click on
    // the Acc "Offset" can bring them back.
    if (Button == mbLeft)
        for (int c = 1; c <= 16; ++c)
            qrepeatvartmp[c] = qrepeatvar[c];
    // Only the rows and the counter go back here; the ladder slots keep their periods until the
    // next left click with the box checked.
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

// ---- "Offset" of both pulses and the Acc Pulse's slow/fast arrows

void Tmidiplayer::setoffsetcaption(TButton *b, bool second, bool underline)
{
    // The style set is replaced as a whole, so any style other than the underline is dropped.
    b->setCaption(second ? "Offset2" : "Offset");
    b->Font().setStyle(underline ? TFontStyles{fsUnderline} : TFontStyles{});
}

namespace {
// One side of the pulses' "Offset" buttons: Chan Pulse (Main channels, the keyboard's Trig) or
// Acc Pulse (the Acc trigger channels, the keyboard's Acc).
struct OffsetSide {
    // The references let offsetrelease write straight into the player's and the keyboard's fields,
    // so the struct must not outlive the call. It is filled by position, and the four int16_t
    // references share one type: swapping two of them in a caller would still compile.
    bool pulse;                       // its pulse box is checked
    bool &second;                     // "Offset2"
    int16_t &shift, &num, &slowadd, &slowt;
    Array1<uint8_t, 16> &var, &vartmp, &ofs;
    chanset32 chans;
    bool acc;
};

// Handles both "Offset" buttons. Middle moves the shift, right switches between "Offset" and
// "Offset2", and left changes the rows. From period 6 and phase 0, two left-clicks give phase 2 in
// "Offset" mode but period 8 in "Offset2" mode.
void offsetrelease(Tmidiplayer &m, OffsetSide s, TMouseButton Button)
{
    if (Button == mbMiddle) {
        ++s.shift;
    } else if (Button == mbRight) {
        s.second = !s.second;
        s.shift = 0;
        if (s.acc)
            m.accmos = 0;
        s.slowadd = 1;
        if (!s.second)
            s.num = 1;
        // With the pulse on, all sixteen periods return to the snapshot of the last left click on
        // the box. Without it the rows are not in play here, and the slow trigger is cleared
        // instead.
        if (s.pulse)
            s.var = s.vartmp;
        else
            s.slowt = 0;
        if (s.acc) {
            m.setoffsetcaption(m.qoffset, s.second, false);
        } else {
            if (s.second && s.pulse)
                m.fast->setEnabled(true);
            m.setoffsetcaption(m.offset, s.second, !s.second);
        }
        if (s.pulse)
            for (int c = 1; c <= 16; ++c)
                if (chanHas(s.chans, c))
                    s.ofs[c] = 0;
    } else if (Button == mbLeft) {
        // Each row stops at 255, the most its byte can hold; one more step would wrap it to 0.
        if (s.pulse) {
            for (int c = 1; c <= 16; ++c) {
                if (!chanHas(s.chans, c))
                    continue;
                if (s.second) {
                    ++s.slowadd;
                    if (!s.acc)
                        ++s.num;
                    if (s.var[c] < 255)
                        ++s.var[c];
                } else if (s.ofs[c] < 255) {
                    ++s.ofs[c];
                }
            }
        } else if (s.second) {
            // Without the pulse, a left-click works only in "Offset2" mode: the slow step grows by
            // one and slowt flips between 0 and 1.
            ++s.slowadd;
            s.slowt = s.slowt == 1 ? 0 : 1;
        }
    }
}
}  // namespace

void Tmidiplayer::offsetMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    TPianoGraph &kb = *PianoGraph;
    offsetrelease(*this,
                  {ChanRepeat->Checked(), srpt2, trg, srpt2num, kb.tslowadd, kb.trigslowt, repeatvar, repeatvartmp,
                   repeatoffset, chanset, false},
                  Button);
}

void Tmidiplayer::qoffsetMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    TPianoGraph &kb = *PianoGraph;
    offsetrelease(*this,
                  {chanrepeat2->Checked(), srpt3, trg2, srpt3num, kb.tslowaccadd, kb.trigslowacct, qrepeatvar,
                   qrepeatvartmp, qrepeatoffset, kb.acctrigchans, true},
                  Button);
}

// Neither the allow flag nor the new position is used, so a press is never refused here. In
// "Offset2" mode the periods move by single steps; otherwise they come from the ladder filled by
// chanrepeat2MouseUp.
void Tmidiplayer::qslowfastChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    TPianoGraph &kb = *PianoGraph;
    const bool up = Direction == updUp;
    if (srpt3) {
        if (!chanrepeat2->Checked() || combn) {
            if (up)
                kb.tslowaccadd = static_cast<int16_t>(std::max(1, kb.tslowaccadd - 1));
            else
                ++kb.tslowaccadd;
        }
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chans2used, c)) {
                // Up shortens a period but not below 2, and a row at 1 stays at 1. Down lengthens
                // it up to 255.
                if (!up && qrepeatvar[c] < 255)
                    ++qrepeatvar[c];
                else if (up && qrepeatvar[c] > 2)
                    --qrepeatvar[c];
            }
        return;
    }
    // The ladder: 1..20, and at either end the periods stay.
    if (up) {
        // Slots further up hold longer periods, so Up lowers the index to go faster and Down
        // raises it. A left click on the box leaves qfastcnt at 0, and the first Down then lands
        // on slot 1. The label greys out on the press that finds the end already reached: from 2,
        // one Up gives slot 1 and the next one disables "Fast".
        qslow->setEnabled(true);
        if (qfastcnt <= 1) {
            qfast->setEnabled(false);
            qfastcnt = 1;
            return;
        }
        --qfastcnt;
    } else {
        qfast->setEnabled(true);
        if (qfastcnt >= 20) {
            qslow->setEnabled(false);
            qfastcnt = 20;
            return;
        }
        ++qfastcnt;
    }
    for (int c = 1; c <= 16; ++c)
        if (chanHas(chans2used, c)) {
            chansetrep |= chanset32{1} << c;
            qrepeatvar[c] = qrepeatuptoar[qfastcnt];
        }
}

// The right button undoes the arrows' work for the used channels: they leave chansetrep and go
// back to period 1. The middle button only toggles pulsefilter.
void Tmidiplayer::qslowfastMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle) {
        pulsefilter = !pulsefilter;
    } else if (Button == mbRight) {
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chans2used, c)) {
                chansetrep &= ~(chanset32{1} << c);
                qrepeatvar[c] = 1;
            }
    }
}
