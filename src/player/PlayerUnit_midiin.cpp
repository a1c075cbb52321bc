// MIDI input to the player: clock messages tick it, incoming notes drive it, trigger the
// keyboard view's pattern, are recorded while storing and light the keyboard.
#include "player/PlayerUnit.h"

#include "editors/Session.h"
#include "editors/Slicers.h"

#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/MidiInTake.h"
#include "player/OutsideClock.h"
#include "player/RecordUnit.h"
#include "player/TakeTempo.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

namespace {
bool isNote(uint8_t status) { return status >= 0x80 && status <= 0x9F; }
int channelOf(uint8_t status) { return (status & 15) + 1; }
}  // namespace

void Tmidiplayer::Timer1midiinput()
{
    TMidiInput *in = Form1->MidiInput1;
    // Only what was queued when this call began: a flood cannot hold the GUI thread here, and
    // what comes meanwhile has its own call on the way.
    const uint16_t count = in->MessageCount();
    const bool onclock = Form1->Defain->Checked();
    const bool enter = onclock || startmidiin || midiintrig || lpmidiinarps;
    for (uint16_t i = 0; i < count; ++i) {
        TMyMidiEvent *ev = in->GetMidiEvent();
        if (!ev)
            continue;
        const uint8_t status = ev->MidiMessage, d1 = ev->Data1, d2 = ev->Data2;
        const uint32_t stamp = ev->Time;
        delete ev;
        if (!enter)
            continue;  // nothing follows the input: the event is dropped
        if (status == 0xF8) {
            if (onclock && !outsideclock.stopped) {
                taketempo.clockmessage(stamp);
                clockmessage();
            }
        } else if (status == 0xFA || status == 0xFB || status == 0xFC) {
            if (onclock)
                clocktransport(status);
        } else if (status != 0xF0) {
            notemessage(status, d1, d2);
        }
    }
}

OutsideClock outsideclock;

// What the clock drove stops sounding: the playing loop's notes, then the port's.
void clockrelease(Tmidiplayer &p)
{
    if (p2active)
        zmidiplayer->endnotes();
    else
        p.finishoffs();
    LayoutForm->midiOutReset();
}

namespace {

// Player 1's Acc and Acc2 loops back to their starts, so that their next steps, on the next
// clock, play their first steps together with the Main loop's: the positions one step before,
// the step clocks where the next clock steps, and a new pass (nothing marked played).
void restartaccloops(Tmidiplayer &p)
{
    const int32_t accstart = Form4->stayat() ? p.accloopfromvar : p.ww10;
    p.mtimercnt2 = p.tadd2 >= 1 ? accstart - p.tadd2 : int32_t(p.loopnums[17]) - p.tadd2;
    p.tcnttmp = p.mtimercnt2 & 0xFFFF;
    p.accsftim = 0;
    p.taddcnt2 = 0;
    p.acc1fltr = p.ww1 = p.ww1tmp;
    p.ww1bool = true;
    for (midifpointer n = p.mfsustst; n && n->link; n = n->link)
        n->pld2 = false;
    const int32_t acc2start = Form5->stayat() ? p.acc2loopfromvar : p.ww10;
    p.mtimercntntrl = p.tadd2 < 0 ? acc2loop + 1 : acc2start - 1;
    p.acc2sftim = -1;  // counted before its test
    p.acc2fltr = p.ww10 - 1;
    for (midifpointer n = p.ntrlst; n && n->link; n = n->link)
        n->pld3 = false;
}

// The watch's interval: far longer than the gap between two clocks at any tempo a musician
// plays (at 10 BPM a clock comes every 250 ms).
constexpr unsigned watchinterval = 400;

void armwatch()
{
    ++outsideclock.seen;
    TTimer *&w = outsideclock.watch;
    if (!w) {
        w = new TTimer(nullptr, "clockwatch");
        w->setEnabled(false);
        w->setInterval(watchinterval);
        w->OnTimer = [](TObject *) { outsideclockwatch(); };
    }
    if (!w->Enabled())
        w->setEnabled(true);
}
}  // namespace

// The outside clock's transport, as a sequencer's Stop, Continue and Start are heard. Stop
// releases what the program sounds (the loop's notes, logged while Export Record records, then
// everything the port still holds: arpeggiators, chords, triggers), and the clock messages that
// some sources go on sending while stopped move nothing until Continue or Start: the loops keep
// their positions. Continue goes on from there; Start goes on from the start of every playing
// loop (Player 1's Main, Acc and Acc2, or Player 2's), on the next clock, after releasing what
// sounds as Stop does: the start strikes its notes again, and a note struck twice without its
// note-off would need two note-offs after it.
void Tmidiplayer::clocktransport(uint8_t status)
{
    taketempo.clockbreak();
    if (status == 0xFC) {
        clockrelease(*this);
        outsideclock.stopped = true;
        if (outsideclock.watch)
            outsideclock.watch->setEnabled(false);
        return;
    }
    outsideclock.stopped = false;
    if (status != 0xFA || !storeplay)
        return;
    clockrelease(*this);
    restartaccloops(*this);
    if (p2active) {
        Tzmidiplayer &z = *zmidiplayer;
        z.mtimercnt = z.tadd == 1 ? z.ww10 : mainloop;
        z.lastsftim = z.mtimercnt - 1;
        z.mainsftim = 0;
    } else {
        mtimercnt = static_cast<uint16_t>(tadd == 1 ? ww10 : mainloop);
        lastsftim = -1;
        mainsftim = 0;
    }
}

// The watch over a clock that ends without a Stop (a sequencer stopped without sending one, a
// cable pulled): when no clock message came during a whole interval, what sounds is released
// once.
void outsideclockwatch()
{
    if (outsideclock.seen > 0) {
        outsideclock.seen = 0;
        return;
    }
    if (outsideclock.watch)
        outsideclock.watch->setEnabled(false);
    if (Form1->Defain->Checked() && !outsideclock.stopped && midiplayer)
        clockrelease(*midiplayer);
}

void outsideclockanew()
{
    outsideclock.stopped = false;
    outsideclock.seen = 0;
    if (outsideclock.watch)
        outsideclock.watch->setEnabled(false);
}

namespace {
// A take on the outside clock counts nothing until its first clock message: what is played
// before it lands on step 0. The take says so until the clock comes.
void showwait(Tmidiplayer &p, bool on)
{
    if (p.takewait && p.takewait->Visible() != on)
        p.takewait->setVisible(on);
}

// The take's count so far in whole steps: on the timer ctime counts them, on the clock its
// messages, takeper to a step (the last partial step counts whole, as playback reaches it).
int takesteps(const Tmidiplayer &p)
{
    if (!p.takeonclock)
        return p.ctime;
    const int per = std::max<int>(1, p.takeper);
    return (p.ctime + per - 1) / per;
}
}  // namespace

// The start of a take stored from MIDI input: the input clock from 0, counting on the clock the
// player follows now.
void midiintakestart(Tmidiplayer &p)
{
    p.ctime = 0;
    p.takeonclock = Form1->Defain->Checked();
    p.takeper = static_cast<int16_t>(std::max<int>(1, p.mainsfv));
    showwait(p, p.takeonclock);
}

// The first clock message of a take on the outside clock, or the next one.
void midiintakeclock(Tmidiplayer &p)
{
    p.takeper = static_cast<int16_t>(std::max<int>(1, p.mainsfv));
    showwait(p, false);
}

// "Receive Midi Clock " switched during a take: what was played so far keeps the timing it was
// played with. Its rows and the count are carried into the unit of the clock that counts from
// now on (clock messages, takeper to a step, or steps), so the stretch at the take's end treats
// every row alike.
void midiintakeswitch(Tmidiplayer &p)
{
    const bool onclock = Form1->Defain->Checked();
    if (!p.startmidiin || onclock == p.takeonclock)
        return;
    const int from = p.takeonclock ? std::max<int>(1, p.takeper) : 1;
    const int to = onclock ? std::max<int>(1, p.mainsfv) : 1;
    const int steps = takesteps(p);
    auto carry = [from, to](uint32_t t) {
        const uint64_t v = (uint64_t(t) * 2 * to + from) / (uint64_t(from) * 2);  // rounded
        return static_cast<uint32_t>(std::min<uint64_t>(v, 65535));
    };
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        if (r->match)
            r->miditime = carry(r->miditime);
    p.ctime = static_cast<uint16_t>(std::min(steps * to, 65535));
    miditextform->timercnt = static_cast<uint16_t>(steps);
    p.takeonclock = onclock;
    p.takeper = static_cast<int16_t>(to);
    showwait(p, onclock);
}

// The end of a take stored from MIDI input on MIDI clock: the input clock is carried to the
// next whole step, so the stretch from clocks onto steps (timercnt / ctime) is exactly one
// step per mainsfv clocks, as playback advances.
void midiintakeend(Tmidiplayer &p)
{
    showwait(p, false);
    if (!p.takeonclock)
        return;  // on the timer both clocks count steps
    const int per = std::max<int>(1, p.takeper);
    const int steps = takesteps(p);
    miditextform->timercnt = static_cast<uint16_t>(steps);
    p.ctime = static_cast<uint16_t>(std::min(steps * per, 65535));
}

// The keyboard's Trig fired by MIDI input: the pattern for the last note, or with
// "On-Point Trig=/#" the armed repeats.
void Tmidiplayer::mitrigstep()
{
    if (!trigtrig->Checked()) {
        trigformidiin(midiinon, chnmidiin, nummidiin);
    } else if (playd) {
        trigformidiinplyd = true;
        if (!(sltdelay && !sltdelayeco))
            delayedrepeats();
    }
}

void Tmidiplayer::delayedrepeats()
{
    for (int k = 0; k < reptrigspin->Value(); ++k) {
        if (ChanRepeat->Checked())
            repeatchanrepeat();
        else
            trigforrepeat();
    }
}

// One counter of the "MI Plyr" or "MI Trig" modes: mode 2 waits `spin` clocks after a note-on,
// then lets every clock through; mode 3 lets one clock in spin + 1 through.
void Tmidiplayer::micounter(bool mode2, bool mode3, int16_t &var, bool &gate, int spin)
{
    if (mode2) {
        if (!gate && --var <= 0)
            gate = true;
    } else if (mode3) {
        if (!gate)
            --var;
        if (var > 0) {
            gate = false;
        } else {
            gate = true;
            var = static_cast<int16_t>(spin);
        }
    }
}

void Tmidiplayer::clockmessage()
{
    armwatch();  // the watch looks while the clock comes
    // 1. Acc2 step.
    if (!lastbrightacc && (ntrlon || sectionntrlon || Acc2TrigArp1) && (!repeatboolacc2 || repeatboolacc) &&
        (storeplay || repeatbool)) {
        ++acc2sftim;
        if (acc2sfv >= 1 && acc2sftim % acc2sfv == 0)
            midi_in_ntrlon();
    }
    // 2. Acc step.
    if ((storeplay || repeatbool) && accpunch && !accpause && !lastbright && !repeatbooldub && !repeatforacc &&
        buttnon != 17 && accsfv >= 1 && accsftim % accsfv == 0) {
        if (accuserson() && !midacc2only &&
            (!mispin3->Visible() || ((miacc2only || miacc2only2) && acc2mitrignatvar)))
            playaccpunch();
    }
    // 3. "Acc1/2" counter.
    const int m3 = mispin3->Value();
    if (!repeatbool || (miacc2only2 && !miacc2only)) {
        micounter(miacc2only, miacc2only2, acc2mispinvar, acc2mitrignatvar, m3);
    } else if (miacc2only) {
        if (!acc2mitrignatvar)
            ++acc2mispinvar;
        if (acc2mispinvar > m3) {
            acc2mitrignatvar = true;
            acc2mispinvar = 0;
        } else {
            acc2mitrignatvar = false;
        }
    }
    // 4. Recording clocks while storing: ctime counts the input's clocks, the recording clock
    // the player's steps (one per mainsfv clocks), whether or not a loop plays and whether or
    // not the tick runs; "Stop SRT" stretches the take from the one onto the other.
    if (startmidiin) {
        ::midiintakeclock(*this);
        ++ctime;
        miditextform->timercnt = static_cast<uint16_t>(ctime / std::max<int>(1, takeper));
    }
    // 5. Player tick.
    if (miplyr->Checked()) {
        if ((miplyronly || miplyronly2) && mitrignatvar)
            runtick();
    } else if (dotimer) {
        runtick();
    }
    // 6. Clock-paced Trig.
    if ((mitrignat || mitrignat2) && mitrignatvar2 && midiintrig && PianoGraph->onptchan->Checked()) {
        mitrigstep();
    }
    // 7., 8. Mode counters.
    micounter(miplyronly, miplyronly2, mispinvar, mitrignatvar, mispin->Value());
    micounter(mitrignat, mitrignat2, mispinvar2, mitrignatvar2, miSpin2->Value());
    // 9. Delayed repeats on the beat.
    if (repeatbool && midiintrig && !mitrignat && !mitrignat2 && PianoGraph->onptchan->Checked() &&
        trigtrig->Checked() && (sltdelay || sltdelayeco) && !trigformidiinplyd && playd) {
        delayedrepeats();
        if (playdbool) {
            playd = false;
            trigformidiinplyd = true;
        }
    }
}

void Tmidiplayer::notemessage(uint8_t status, uint8_t note, uint8_t vel)
{
    const int chan = channelOf(status);
    // A note-on of velocity 0 is how many keyboards send a release: it is heard as one
    // everywhere below, recorded as a release, and letting a key go triggers or ticks nothing.
    const bool on = status >= 0x90 && vel > 0;
    // 1. Recording while storing with "Midi In".
    if (storemidiin->Checked() && startmidiin && isNote(status)) {
        midiinon = on;
        if (note >= 21 && note <= 99) {
            if (status >= 0x90 && chan != 10)
                midinset.add(note);
            // Every strike is kept, a chord's notes and a repeated note included.
            rectype row;
            row.midinote = 13;
            row.midinum = note;
            row.vol = on ? (vel >= 21 && vel <= 139 ? vel : 96) : 0;
            row.midichan = static_cast<uint8_t>(chan);
            row.midion = on;
            recpointer filled = miditextform->mr1c;
            miditextform->appendrow(row);
            if (filled) {
                filled->miditime = ctime;
                filled->match = true;
            }
        }
    }
    // 2. Does anything take incoming notes?
    if (!(keyplayingmi || midacc2only || miplyr->Checked() || midiintrig || lpmidiinarps || PianoGraph->midiinq))
        return;
    // 3., 4. Chosen channels, notes 21..99.
    if (!chanHas(miset, chan) || !isNote(status) || note < 21 || note > 99)
        return;
    midiinon = false;
    if (!on) {
        // 5. Note-off, or a note-on of velocity 0.
        if (storemidiin->Enabled())
            storemidiin->Font().setStyle(TFontStyles{});
        return;
    }
    // 6. Note-on.
    trigformidiinplyd = false;
    accformidiinplyd = false;
    midiinon = true;
    if (storemidiin->Enabled())
        storemidiin->Font().setStyle(TFontStyles{fsItalic});
    mitrignatvar = mitrignatvar2 = false;
    if (!miplyronly2)
        mispinvar = static_cast<int16_t>(mispin->Value());
    if (!(mitrignat2 && !miaccmid))
        mispinvar2 = static_cast<int16_t>(miSpin2->Value());
    // 7. Note-time capture for the keyboard view and the Assembly window.
    const bool asmin = SessionForm && SessionForm->usemidiin;
    if (PianoGraph->midiinq || asmin) {
        midiinqtime = mtimercnt;
        if (PianoGraph->tmonlyset.none())
            midicntstart = static_cast<uint16_t>(mtimercnt - 1);
        if (mtimercnt == midicntstart)
            midstop = true;
        if (!midstop) {
            if (mtimercnt <= 249)
                PianoGraph->tmonlyset.set(mtimercnt);
            else if (mtimercnt <= 499)
                PianoGraph->tm5onlyset.set(mtimercnt - 250);
        }
        if (PianoGraph->tmonlyset.any() && asmin && midstop) {
            SessionForm->takemidiintimes(PianoGraph->tmonlyset, PianoGraph->tm5onlyset);
            PianoGraph->midiinq = false;
            SessionForm->usemidiin = false;
        }
    }
    // 8.
    chnmidiin = static_cast<int16_t>(chan);
    nummidiin = note;
    // 9.
    if (lpmidiinarps)
        arpforrepeat();
    // 10. Trig.
    if (midiintrig && !mitrignat && !mitrignat2 && PianoGraph->onptchan->Checked()) {
        mitrigstep();
    }
    // 11. "Keybd3" lighting.
    if (keyplaying->Checked() && keyplaying->Caption() == "Keybd3") {
        kb2go = false;
        for (int i = 1; i <= 12; ++i)
            for (int s = 3; s <= 6; ++s) {
                if (LayoutForm->plonums[i][s].note + PianoGraph->moct == note) {
                    keypos[i]->shown[s] = keypos[i]->marked[s] = true;
                    pcAdd(accumset, i);
                    kb2go = true;
                } else {
                    keypos[i]->shown[s] = false;
                }
            }
        if (kb2go)
            piangraphrep();
    }
    // 12. One tick per note.
    if (miplyr->Checked() && (!(miplyronly || miplyronly2) || miplyrmid) && dotimer)
        runtick();
    // 13. Acc per note.
    if (!accpause && mispin3->Visible() && accsfv > 1 && accsftim % accsfv == 0)
        playaccpunch();
}

void Tmidiplayer::trigformidiin(bool midon, int16_t midchn, int midnum)
{
    TPianoGraph *pg = PianoGraph;
    // 1.
    if (!pg->onpointing)
        return;
    // Before the first take or play there is no Main loop (its length is -1): the counter runs
    // on, wrapping as the clock's counters do, so the pattern's slow and syncopation steps
    // still fall on the notes that are played.
    const int32_t wrapat = mainloop >= 1 ? mainloop : 600000;
    if (++mtimercntrep > wrapat)
        mtimercntrep = 1;
    // 2. Accex filter.
    bool playing = !midon || trigaccfilter();
    // 3. Delayed-repeat gate.
    if (trigtrig->Checked() && playing && repeatbool && playdbool && sltdelay && playdboolgo) {
        playing = false;
        if (++reptrigvar >= reptrigspin->Value())
            playdboolgo = false;
    }
    // 4.
    if (!midon || !playing || midnum < 31 || midnum > 111 || pg->stoptrig)
        return;
    // 5. Next entry, one full cycle at most.
    pg->trigslotstep(kbtrig::Trig);
    if (pg->trigaccfi < 1 || pg->trigaccfi > 12)
        pg->trigaccfi = 1;
    // 6. Swing.
    swg = pg->trigeqterm(kbtrig::Trig, mtimercntrep);
    const int vol = volsetting;
    auto sendtrig = [&](int n, int ch) {
        if (!chanHas(midiinchans, ch))
            trignotes.strike(n, volvartrig, ch);
        if (pg->uselength)
            queueoff(trigofs, 90, ch, n);
    };
    if (pg->trigaccf && !pg->trigacc2.empty()) {
        // 7. Pattern mode.
        if (!pg->trigsyncop(kbtrig::Trig, mtimercntrep))
            return;
        if (!pg->trigrepeat(kbtrig::Trig)) {
            pg->trigaccnum = pg->onpt[pg->trigaccfi];
            if (pg->trigexact && pg->dotrigexact) {
                pg->trigexactstep(kbtrig::Trig, midnum);
            } else {
                pg->trigwalk(kbtrig::Trig);
            }
            if (!pg->trigchano)
                pg->holdchn = static_cast<uint8_t>(midchn);
            else if (pg->distron) {
                const int di = pg->distonpt[pg->trigaccfi];
                if (di >= 1 && di <= 5)
                    pg->holdchn = pg->distar[di];
            }
            pg->nmset.add(pg->trigaccnum);
            pg->trigrepeatnew(kbtrig::Trig);
        }
        // 8. Sound; a note never re-triggers its own channel.
        if (pg->holdchn == midchn)
            return;
        if (!pg->uselength)
            trignotes.release(xlasttrignum, lasttrigchan);
        const int n = pg->onpt[pg->trigaccfi];
        if (n > 30 && n < 120) {
            volvartrig = static_cast<int16_t>(vol);
            if (srpt2)
                pg->trigslowt = pg->trigslowt == 0 ? pg->tslowadd : 0;
            if (xtskip) {
                xtskip = false;
            } else {
                sendtrig(n, pg->holdchn);
                if (pg->mr2setcnt > 7)
                    pg->replfortrig.add(n);
                if (pg->chanonlyplus)
                    sendtrig(n, pg->pianochan);
                lastsftimrep = mtimercntrep;
                if (!chanHas(midiinchans, pg->holdchn)) {
                    if (!pg->uselength)
                        recordrow(0, xlasttrigaccfi, 0, xlasttrignum, false, lasttrigchan);
                    recordrow(volvartrig, pg->trigaccfi, 0, n, true, pg->holdchn);
                }
            }
        }
        xlasttrignum = static_cast<int16_t>(n);
        xlasttrigaccfi = pg->trigaccfi;
        lasttrigchan = pg->holdchn;
        return;
    }
    // 9. Chord mode: each note releases the note sounded before it.
    if (pg->holdchn == midchn)
        return;
    const int d = pg->trigslow + swg;
    if (d < 1)
        return;
    const int t = mtimercntrep % d;
    if (!(t == pg->trigslowrem || (t >= 0 && t < 64 && pg->trigslowset.has(t))))
        return;
    for (int i = 1; i <= 12; ++i) {
        const int n = pg->onpt[i];
        if (n <= 30)
            continue;
        trignotes.release(lastchordnote, lasttrigchan);
        sendtrig(n, pg->holdchn);
        if (!chanHas(midiinchans, pg->holdchn)) {
            recordrow(0, i, 0, lastchordnote, false, lasttrigchan);
            recordrow(volvartrig, i, 0, n, true, pg->holdchn);
        }
        lastchordnote = static_cast<int16_t>(n);
        xlasttrigaccfi = static_cast<int16_t>(n);
        lasttrigchan = pg->holdchn;
    }
}
