// The clock tick: its stages in order, the counters, the note-off queues and the song position.
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

#include "arps/Arp.h"
#include "player/RepeatCountUnit.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "fretboard/Guitgraph.h"
#include "player/FretTrig.h"
#include "player/MainIndex.h"
#include "player/RecordUnit.h"
#include "player/TakeTempo.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {
// a mod d = 0 for a divisor of 1 or more; a divisor below 1 never holds.
bool at(int32_t a, int d) { return d >= 1 && a % d == 0; }

void wrap(int32_t &c)
{
    if (c > 600000)
        c = 1;
}

bool onMidiClock() { return Form1 && Form1->Defain->Checked(); }

// The Acc clock: one count a tick, but while the Acc dub or Acc Repeat Count runs only on the
// ticks the Acc's hold spin lets through.
void countaccclock(Tmidiplayer &p)
{
    if (!(p.repeatbooldub || p.repeatboolacc) || at(p.mainsftim, p.addmodspin2->Value()))
        ++p.accsftim;
}

// While Player 2 owns the tick Player 1's own stages do not run, but its Acc and Acc2 loops go
// on: their clocks count as the tick would count them.
void p2accclocks(Tmidiplayer &p, bool onclock)
{
    countaccclock(p);
    if (p.acc2sfv > 1 && !onclock)
        ++p.acc2sftim;
    if (!Form4->st.stayslice)
        ++p.acc1fltr;
    for (int32_t *c : {&p.accsftim, &p.acc2sftim, &p.acc1fltr})
        wrap(*c);
}
}  // namespace

// One tick on an outside clock: Player 2's while it plays, else the player's own.
void Tmidiplayer::runtick()
{
    if (p2active) {
        player2tick(this);
        // Player 1's Acc steps on the clock messages meanwhile (its own tick does not run).
        p2accclocks(*this, true);
    } else {
        Timer1Timer(this);
    }
}

void Tmidiplayer::Timer1Timer(TObject *Sender)
{
    // A tick that is already running (a nested handler, a modal box) is not entered again.
    if (tickrunning) {
        ++refusedticks;
        return;
    }
    tickrunning = true;
    try {
        TickScope tick(*this);
        tickstages(Sender);
    } catch (const std::runtime_error &e) {
        if (tickerror.empty())
            tickerror = e.what();
    }
    tickrunning = false;
    if (!tickerror.empty() && tickerror != reportederror) {
        // Shown after the tick, once for the same fault.
        reportederror = tickerror;
        dialogs().queueMessage(tickerror);
    }
    if (tickerror.empty())
        reportederror.clear();
    tickerror.clear();
}

void Tmidiplayer::tickstages(TObject *Sender)
{
    const bool onclock = onMidiClock();
    if (!onclock)
        taketempo.advance(uint64_t(Timer1->Interval()) * 1000);  // the schedule's time
    // 1. Strum stage.
    if (kblink::genStrum() && ((!secdancemid && !kblpleft) || !Generate->updn2))
        strumtiming();
    // The Main Repeat Count marks Main nodes played on its own walk: the Main step's end then
    // clears the whole list.
    if (repeatbool)
        mainindex.pldunknown();
    // 2. Player 2 owns the tick; Player 1's Acc and Acc2 loops step on beside it, as they
    // do on the outside clock.
    if (p2active) {
        if (!onclock) {
            player2tick(Sender);
            accloopstage();
            p2accclocks(*this, false);
        }
        return;
    }
    // 3. Acc2 and Acc loop players (per clock message on MIDI clock).
    if (!onclock) {
        accloopstage();
        rcunit(*this).accmicountdown();
    }
    // 4. Trig and Acc repeats released by MIDI input.
    midiinrepeatstage();
    // 5. MIDI-in recording clock on the player's timer (on MIDI clock each clock message
    // counts it, whether or not this tick runs).
    if (!onclock && !miplyr->Checked() && startmidiin) {
        if (mainsfv < 2 || at(mainsftim, mainsfv))
            ++ctime;
        miditextform->timercnt = ctime;
    }
    // 6. Tempo trim, on the count before it advances.
    if (!onclock && tmpospin->Value() != 0) {
        const int m = mainsftim % 7;
        const int next = (m == 0 || m == 3) ? int(Timer1->Interval()) - tmpospin->Value() : interv;
        Timer1->setInterval(unsigned(next < 1 ? 1 : next));
    }
    // 7. Clocks of the arpeggiators, the strum and the Acc loops.
    if (!repeatbool || at(mainsftim, addmodspin->Value()))
        ++arpseqtim;
    countaccclock(*this);
    ++arpseqtim2;
    if (acc2sfv > 1 && !onclock)
        ++acc2sftim;
    // 8. Master and follower counters.
    ++mainsftim;
    if (!Form4->st.stayslice)
        ++acc1fltr;
    if (repeatbool && ++repaddtim > mainloop)
        repaddtim = 0;
    if (repeatforsection || repeatforacc || repeatforacc2)
        ++arpseqtimrs;
    // 9. Arpeggiator phase flags on the advanced arpseqtim.
    {
        int32_t *flags[6] = {&f1md, &f2md, &f3mod, &tf1md, &tf2md, &tf3mod};
        const bool inv[6] = {f1md1, f2md1, f3mod1, tf1md1, tf2md1, tf3mod1};
        const std::array<TArpBase *, 6> wins = arpforms();
        for (int i = 0; i < 6; ++i)
            *flags[i] = phaseflag(*flags[i], wins[i]->rst2Spin->Value(), wins[i]->arptempoval,
                                  inv[i], arpseqtim);
    }
    // 10. Recording clock.
    if ((realing || storeplayb || srtplayer2) && !startmidiin && (mainsfv < 2 || at(mainsftim, mainsfv)))
        ++miditextform->timercnt;
    // 11. On-point pulses.
    pulsestages();
    // 12. Grid "Chop" flush, on the arpeggiators' phase. A wrap of the loop starts that phase
    // again, and a phase out of step with the Main steps never meets one: a note the chop struck
    // waits for its note-off at most that many Main steps.
    if (pianoroll->StayAt1->Checked() && !repeatbool) {
        const bool late = durv2 >= 1 && ++chopwait >= durv2 * std::max<int32_t>(mainsfv, 1);
        if ((at(arpseqtim, durv2) || late) && at(mainsftim, mainsfv)) {
            flushqueue(mainofs, 90, mainoffchn, mainoffnum);
            chopwait = 0;
        }
    } else {
        chopwait = 0;
    }
    // 13. Fretboard slow factor while paused.
    fretslowstage();
    // 14. Acc Repeat Count note-offs.
    if ((repeatboolacc || dub2 || repeatbooldub) && (!accreptrigplyr || accreptrigplyrboth) &&
        at(accsftim, durv3) && at(mainsftim, mainsfv))
        flushqueue(repaccofs, 60, mainoffchn, mainoffnum, true);
    // 15. Acc section stepping.
    accsectionstage();
    // 16. Repeat Count block.
    repeatcountstage();
    if (repeatbool)
        mainindex.pldunknown();
    // 17. Fretboard pulse repeats.
    if (repeatbool && fretboardtrig::copylistruns(*this)) {
        repeatforguitar2();
        const int g = gdurv3 >= 1 ? mtimercntguit % gdurv3 : -1;
        if ((GuitarGraph->main10 || GuitarGraph->acc10) && (g == 0 || g == 1))
            flushqueue(guitofs, 90, guitoffchn, guitoffnum);
    }
    // 18. Jazz rest flags.
    if (storeplay || !ArpForm->Visible() || jazzspin->Value() < 3)
        jazzarp = true;
    else
        jazzarp = jazzstep(ww, wwbool, mainsftim, jazzspin->Value());
    if (storeplay || !kblink::genStrum() || jazzspin2->Value() < 3)
        jazzstrum = true;
    else
        jazzstrum = jazzstep(ww1, ww1bool, mainsftim, jazzspin2->Value());
    // 19. Section display without Repeat Count.
    sectiondisplaystage();
    // 20. Main loop player.
    if (!repeatbool && !reptrigplyr && !atplyr && !atplyr2 && !p2active && storeplay)
        mainloopcall(Sender);
    // 21. Counter wraps.
    for (int32_t *c : {&arpseqtim, &arpseqtim2, &accsftim, &acc2sftim, &mainsftim, &arpseqtimrs, &acc1fltr})
        wrap(*c);
    // 22. Arpeggiator clocking.
    arpclockstage();
    // 23. Song position and the imported file's events.
    if (at(mainsftim, mainsfv) && (miditextform->recmidi->Visible() || playbool))
        songstep();
    fileevents();
}

void Tmidiplayer::mainloopcall(TObject *Sender)
{
    const int atl = atloopSpin->Value();
    if (spslowtmp > 1 && atl > 0)
        spslow = atl == lastl ? spslowtmp : 1;
    if (!mainpause) {
        const int js = jazzspin->Value();
        if (js < 3) {
            playstored();
        } else if (!jazzstep(ww, wwbool, mainsftim, js)) {
            if (restarindx <= 32)
                ++restarindx;
        } else {
            playstored();
        }
    }
    if (seqplay) {
        if (!seqovrride && !StayAtLp->Checked() && tadd > 0 && mtimercnt >= mainloop)
            seqchain(Sender);
        seqovrride = false;
    }
}

int32_t Tmidiplayer::phaseflag(int32_t flag, int R, int A, bool invert, int32_t arpseqtim)
{
    // An empty merge spin reads 0: such a window keeps its flag, as with 1.
    if (R <= 1 || A <= 1)
        return flag;
    const int32_t fmd = (invert && A % R != 0) ? 1 : 0;
    return arpseqtim % R == 0 ? fmd : 1 - fmd;
}

bool Tmidiplayer::jazzstep(int16_t &offset, bool &up, int32_t mainsftim, int spin)
{
    offset = static_cast<int16_t>(std::abs(up ? offset + 1 : offset - 1));
    up = !up;
    return spin < 1 || mainsftim % spin != offset;
}

template <int N>
void Tmidiplayer::flushqueue(offqueue<N> &q, int last, uint8_t &chn, int16_t &num, bool underlineacc)
{
    for (int i = 1; i <= last && i <= N; ++i) {
        if (q[i] <= 0)
            break;
        chn = static_cast<uint8_t>(q[i] / 1000);
        num = static_cast<int16_t>(q[i] % 1000);
        recordqueueoff(chn, num);
        queuedoff(&q, chn, num);
        if (underlineacc && voiceinfo->f2)
            voiceinfo->markactive(1, chn, false);
        q[i] = 0;
    }
}
template void Tmidiplayer::flushqueue<90>(offqueue<90> &, int, uint8_t &, int16_t &, bool);
template void Tmidiplayer::flushqueue<60>(offqueue<60> &, int, uint8_t &, int16_t &, bool);

template <int N>
bool Tmidiplayer::queueoff(offqueue<N> &q, int last, int chan, int note)
{
    if (chan < 1 || chan > 16 || note < 0 || note > 127)
        return false;
    for (int i = 1; i <= last && i <= N; ++i)
        if (q[i] == 0) {
            q[i] = static_cast<int16_t>(chan * 1000 + note);
            return true;
        }
    return false;
}
template bool Tmidiplayer::queueoff<90>(offqueue<90> &, int, int, int);
template bool Tmidiplayer::queueoff<60>(offqueue<60> &, int, int, int);

void Tmidiplayer::recordqueueoff(int chan, int note) { recordrow(0, 1, 1, note, false, chan); }

void Tmidiplayer::songstep()
{
    postick += fvar;
    if (postick >= divsn) {
        postick = 0;
        if (++posbeat > bpm) {
            posbeat = 1;
            ++posbar;
        }
    }
    timerinc = posbar * 10000 + posbeat * 1000 + postick;
    if (miditextform->recording())
        taketempo.step(songposition(posbar, posbeat, postick, bpm, divsn));
}

void Tmidiplayer::player2tick(TObject *Sender)
{
    ++player2ticks;
    mainindex.pldunknown();  // Player 2 marks Main nodes played on its own walk
    zmidiplayer->Timer2Timer(Sender);
}

// The stages the Repeat Count unit holds.
void Tmidiplayer::midiinrepeatstage() { rcunit(*this).midiinrepeatstage(); }
void Tmidiplayer::pulsestages() { rcunit(*this).pulsestages(); }
void Tmidiplayer::fretslowstage() { rcunit(*this).fretslowstage(); }
void Tmidiplayer::accsectionstage() { rcunit(*this).accsectionstage(); }
void Tmidiplayer::repeatcountstage() { rcunit(*this).repeatcountstage(); }
void Tmidiplayer::sectiondisplaystage() { rcunit(*this).sectiondisplaystage(); }
