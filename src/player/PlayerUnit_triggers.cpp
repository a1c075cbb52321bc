// When the Main loop step fires the on-point triggers and pulses, the trigger steps it carries
// out itself, and its hand-offs to the Acc loop, the arpeggiators, the strum and the second
// sustain list.
#include "player/PlayerUnit.h"
#include "editors/pianorollUnit.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "editors/Slicers.h"
#include "keyboard/KbTrig.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "fretboard/Guitgraph.h"
#include "player/ChanPulse.h"
#include "player/PlayerMainReads.h"
#include "player/RecordUnit.h"
#include "player/StepIndex.h"

#include <algorithm>

// Decides, while the Main step runs, whether the on-point Trig, Acc and lp steps fire, and sounds
// or hands on what fires. Most methods take the same MainReads and turn back early on its flags.
// onpointflags() raises playd and playdacc for a matching note, and midiinrepeats() and
// onpointseries() turn them into counted repeats. The sounding methods strike through a PartNotes
// member that remembers who holds a note, skip the strike on channels in midiinchans, and often
// leave the release to a queue. When a queued release comes due, the queue's address tells which
// parts may hold the note, and the first one that does ends it.
void Tmidiplayer::queuedoff(const void *queue, int chan, int note)
{
    if (queue == &mainofs) {
        // The Main's notes and, while timein is set, the arpeggiators' (each queues what it
        // strikes here too): the one that holds the note ends it.
        const std::array<TArpBase *, 6> w = arpforms();
        // An arpeggiator entry that is null gives a null part, which releaseby() passes over.
        const auto arp = [&w](int i) { return w[i] ? &w[i]->notes : nullptr; };
        releaseby({&mainnotes, arp(0), arp(1), arp(2), arp(3), arp(4), arp(5)}, note, chan);
    } else if (queue == &repaccofs)
        releaseby({&accnotes, &acc2notes}, note, chan);
    else if (queue == &accofs)
        releaseby({&accnotes, &trignotes}, note, chan);
    else if (queue == &lpofs || queue == &trigofs || queue == &guitofs)
        releaseby({&trignotes}, note, chan);
    else
        releaseby({&mainnotes, &accnotes, &acc2notes, &trignotes}, note, chan);
}

// trignotes is left out on purpose of the order Main, Acc, second sustain list: a note held only
// there goes on sounding after this call.
void Tmidiplayer::loopnoteoff(int note, int chan) { releaseby({&mainnotes, &accnotes, &acc2notes}, note, chan); }

// The order of the list is the priority, and one call ends at most one part's note. If Main and
// Acc both hold note 60 on channel 1, {&mainnotes, &accnotes} releases the Main's only. If no part
// holds it, nothing is released.
void Tmidiplayer::releaseby(std::initializer_list<PartNotes *> by, int note, int chan)
{
    for (PartNotes *part : by)
        if (part && part->holds(note, chan)) {
            part->release(note, chan);
            return;
        }
}

// ---- trigger scheduling

void Tmidiplayer::trigorpulse(const MainReads &r)
{
    if (r.chanPulse)
        repeatchanrepeat();
    else
        trigforrepeat();
}

// A pulse normally replaces the Acc step. With both set and combn on, the Acc step runs after the
// pulse as well.
void Tmidiplayer::accorpulse(const MainReads &r, bool both)
{
    if (r.accPulse) {
        repeatchanrepeat2();
        if (both && combn)
            Acctrigforrepeat();
    } else {
        Acctrigforrepeat();
    }
}

// Fires a whole series of Trig repeats within one call, where onpointseries() spreads them over
// several. The condition contains the same test as midiintrigpending(), which holds the Trig back
// elsewhere.
void Tmidiplayer::midiinrepeats(const MainReads &r)
{
    if (midiintrig && !mitrignat && !mitrignat2 && r.kbTrig && r.trigtrig && (sltdelay || sltdelayeco) &&
        !trigformidiinplyd && playd) {
        // A spin value of 0 or less still fires once; a value of 3 fires with reptrigvar at 0, 1
        // and 2.
        const int n = std::max(1, reptrigspin->Value());
        for (reptrigvar = 0; reptrigvar < n; ++reptrigvar)
            trigorpulse(r);
        if (playdbool) {
            playd = false;
            trigformidiinplyd = true;
        }
    }
    // Both flags return to their resting values on each call, whether or not the repeats fired.
    // onpointflags() sets them to the opposite of these values.
    playd = playdbool;
    playdacc = playdaccbool;
}

bool Tmidiplayer::midiintrigpending() const
{
    return midiintrig && !mitrignat && !mitrignat2;
}

// While selfilter is up, only notes with proll set may raise the flags. accpunch leaves playdacc
// as it was.
void Tmidiplayer::onpointflags(midifpointer n, const MainReads &r)
{
    if (!(r.trigtrig || r.xtrigacc) || !chanHas(chanset, n->midichan) || (selfilter && !n->proll))
        return;
    playd = !playdbool;
    if (!accpunch)
        playdacc = !playdaccbool;
}

// Arms a repeat series and steps it in the same call. With reptrigspin at 3 and both delays off,
// the arming call counts 1 and fires, the next two fire at 2 and 3, and the fourth reaches 4 and
// ends the series. A call that still finds playd set starts the count again from 0, so the count
// only advances once playd has gone down.
void Tmidiplayer::onpointseries(const MainReads &r)
{
    if (playdacc && r.xtrigacc && !accpunch && r.kbAcc && !r.sectionacc) {
        repaccgo = repaccgodel = true;
        repaccvar = repaccvardel = 0;
    }
    if (playd && r.trigtrig && r.kbTrig && !midiintrigpending()) {
        reptrigvar = reptrigvardel = 0;
        reptriggo = reptriggodel = true;
    }
    if (repaccgo && !r.sectionacc && r.xtrigacc && !accpunch && !repeatbool && !repeatboolacc) {
        // With sltdelayacc alone set, neither branch applies: the series stays armed but is not
        // counted here. The Trig half below treats sltdelay the same way.
        const bool plain = !sltdelayacc && !sltdelayacceco;
        if (sltdelayacceco || plain) {
            if (sltdelayacceco || plain)
                ++repaccvar;
            if (repaccvar > repaccspin->Value()) {
                repaccgo = false;
                if (plain)
                    playdacc = false;
            } else {
                accorpulse(r, false);
            }
        }
    }
    if (reptriggo && !midiintrigpending() && r.trigtrig) {
        const bool plain = !sltdelay && !sltdelayeco;
        if (sltdelayeco || plain) {
            ++reptrigvar;
            if (reptrigvar > reptrigspin->Value()) {
                reptriggo = false;
                if (plain)
                    playd = false;
            } else {
                trigorpulse(r);
            }
        }
    }
}

// A note-on timed between mainloop + 6000 and mainloop + 8000, both ends excluded, lies beyond the
// loop and serves as a mark. With mainloop at 96 that is 6097 to 8095. Its midij, not its
// miditime, names the counter value at which it fires.
void Tmidiplayer::triggermark(midifpointer n, const MainReads &r)
{
    if (!n->midion || n->miditime <= mainloop + 6000 || n->miditime >= mainloop + 8000)
        return;
    if (mtimercnt != n->midij || mtimercnt == lastsftim || !r.selectFiltered)
        return;
    if (r.triggerAcc)
        accwithsustain();
    if (r.kbTrig)
        trigorpulse(r);
}

// Adding the period before the second modulo folds negative counters too: counter -1 with period 4
// gives 3, which opens if rem is 3 or bit 3 of set is on. The set covers positions 0 to 31; a
// later position opens through rem alone.
bool Tmidiplayer::syncopgate(int32_t counter, int period, int rem, uint32_t set)
{
    if (period < 1)
        return false;  // a period below 1 never opens
    const int32_t m = ((counter % period) + period) % period;
    return m == rem || (m >= 0 && m < 32 && ((set >> m) & 1u));
}

void Tmidiplayer::playersyncop(midifpointer n, const MainReads &r)
{
    // With none of the three rhythm settings on, allgoo and the note's proll stay as they were.
    if (!(trigslowplr > 1 || swgbplr || srpt2plr))
        return;
    // The rhythm can only shut a gate that is still open; a false allgoo is turned round by
    // selunfilt below, not here.
    if (allgoo) {
        int swgplr = 0;
        // Swing lengthens the period by one on certain steps. With remainplr at 0 these are 0, 3,
        // 4, 6, 8 and 9 among the first ten.
        if (swgbplr)
            swgplr = (arpseqtim % 3 == remainplr || arpseqtim % 4 == remainplr) ? 1 : 0;
        const int period = trigslowplr + mtrigslowt + swgplr;
        // A period below 1 divides nothing: the filter lets the note through.
        allgoo = period < 1;
        if (period >= 1) {
            // mos shifts the remainder test but not the set test, hence two positions. With a
            // period of 4, arpseqtim 6 and both shifts 0, each position is 2.
            const int32_t m1 = ((arpseqtim + mos + splr) % period + period) % period;
            const int32_t m2 = ((arpseqtim + splr) % period + period) % period;
            if (m1 == trigslowrem + mtrigslowt || (m2 < 32 && ((trigslowset >> m2) & 1u)))
                allgoo = true;
        }
        // The result is written into the list node itself, so later readers of proll in this step
        // see it, and it stays there after the step.
        if (r.selectFiltered && !pianoroll->mutesel->Checked()) {
            if (allgoo) {
                n->proll = false;
            } else {
                n->proll = true;
                selfilter = true;
            }
        }
    }
    if (selunfilt) {
        n->proll = !n->proll;
        allgoo = !allgoo;
    }
}

void Tmidiplayer::sectiontriggersets()
{
    // Guards the modulo below. With numinloop at 16 the sets are fetched at counter values 0, 16,
    // 32 and so on.
    if (numinloop == 0)
        return;
    if (PianoGraph->trigsectionset && mtimercnt3 % numinloop == 0)
        getsectionsets();
    if (PianoGraph->qtrigsectionset && (accpunch ? mtimercnt2 : mtimercnt3) % numinloop == 0)
        qgetsectionsets();
}

// Without xtrigacc each call fires. With it, only calls that find playdacc set are counted: a
// repaccspin of 2 fires twice, and the third such call resets the count and ends the series.
// onpointseries() shares repaccvar but leaves it alone while sectionacc is set, so the two do not
// both count from the same reads.
void Tmidiplayer::sectionacctrigger(const MainReads &r)
{
    if (!r.sectionacc || !r.kbAcc || secdancemid)
        return;
    if (!r.xtrigacc) {
        accorpulse(r, true);
    } else if (playdacc) {
        ++repaccvar;
        if (repaccvar > repaccspin->Value()) {
            repaccvar = 0;
            repaccgo = playdacc = false;
        } else {
            accorpulse(r, true);
        }
    }
}

// Derives a pitch set from the notes kbtrigplay() has gathered in replfortrig. It needs exactly
// one of Trig and Acc to be on.
void Tmidiplayer::trigchordfollow(const MainReads &r)
{
    TPianoGraph &kb = *PianoGraph;
    if (timein || r.kbTrig == r.kbAcc || kb.mr2setcnt <= 7 || kb.mvonpnt->Checked() || kb.MouseD2 ||
        kb.replfortrig.empty())
        return;
    pcset follow = 0;
    // A row joins the set as soon as one of its four notes in columns 3 to 6 was struck, so
    // octaves of a note count once.
    for (int row = 1; row <= 12; ++row)
        for (int c = 3; c <= 6; ++c)
            if (kb.replfortrig.has(LayoutForm->plonums[row][c].note))
                pcAdd(follow, row);
    fallowset = follow;
    kb.falled = true;
    const noteset &target = r.kbTrig ? kb.trigacc2 : kb.qtrigacc2;
    // fallchannel() runs only when the target chord differs from the one seen last. kb.fallowset
    // is filled before that call.
    if (!(trigacc2bu == target)) {
        kb.fallowset = fallowset;
        kbonpoint::fallchannel(kb);
        kb.fallset = fallowset;
        trigacc2bu = target;
    }
    // Emptied even when the chord was unchanged, so that the next call works from newly struck
    // notes only.
    kb.replfortrig.clear();
}

void Tmidiplayer::fillstage(const MainReads &r)
{
    if (filldown && !playdfill && r.kbTrig) {
        trigorpulse(r);
        // kbtrigplay() raises playdfill when it sounds a note with filldown on. Lowering it after
        // the fill keeps a note struck by the fill itself from counting as a played one.
        playdfill = false;
    }
}

// ---- trigger steps the Main step carries out itself

void Tmidiplayer::lppattern(const MainReads &r)
{
    if (!r.kbLp || !r.sectionacc || !keeplp)
        return;
    // The first two tests also protect the modulos from a divisor of 0.
    if (durv3 < 1 || mainsfv < 1 || ttmp2 % durv3 != 0 || mainsftim % mainsfv != 0)
        return;
    uint8_t chn = 0;
    int16_t num = 0;
    // The flush comes before the lookup, so it happens on a due step even if the pattern holds no
    // note there.
    flushqueue(lpofs, 60, chn, num);
    // The pattern holds steps 0..mainloop; a step outside it (after a loop end) is no note.
    if (ttmp2 < 0 || size_t(ttmp2) >= lptimes.size() || size_t(ttmp2) >= lpvalues.size())
        return;
    if (!lptimes[size_t(ttmp2)] || lpvalues[size_t(ttmp2)] == 0)
        return;
    const int note = lpvalues[size_t(ttmp2)];
    if (!chanHas(midiinchans, mainlpchn)) {
        trignotes.strike(note, volvarlp, mainlpchn);
        queueoff(lpofs, 60, mainlpchn, note);
        recordrow(volvarlp, 0, 0, note, true, mainlpchn);
    }
}

// Both arrays get mainloop + 5 cleared entries: a mainloop of 96 gives indices 0 to 100. Whatever
// pattern was stored is lost.
void Tmidiplayer::sizelppattern()
{
    const size_t n = size_t(std::max(0, mainloop)) + 5;
    lptimes.assign(n, false);
    lpvalues.assign(n, 0);
}

// Plays the lp slots either as one walking note or as a whole chord, and in the first case also
// writes the pattern that lppattern() plays back. Exactly one of kblpleft and kblpleft2 must be
// set.
void Tmidiplayer::kblptrigger(const MainReads &r, bool atstart)
{
    TPianoGraph &kb = *PianoGraph;
    const bool sliced = (Form4 && Form4->lp->Checked()) || (Form5 && Form5->lp->Checked());
    if (!r.kbLp || sliced || kb.mutelpf || kblpleft == kblpleft2 || !kb.onpointinglp)
        return;
    // 1. Output channel.
    kb.holdchnlp = kblpleft2 ? static_cast<uint8_t>(Lp2chan) : kb.pianochan;
    const int chan = kb.holdchnlp;
    const bool live = !chanHas(midiinchans, chan);
    // 2. Slot step; a section boundary leaves it to the keyboard while kplpf holds.
    if (kb.gotrigaccflp && (atstart || !kb.kplpf))
        kb.trigslotstep(kbtrig::Lp);
    if (kb.trigaccfilp < 1 || kb.trigaccfilp > 12)
        kb.trigaccfilp = 1;
    // lasttimerlp is set only at the end of single-note mode, which limits that mode to one note
    // per counter value. The slot step above has already been taken when this returns.
    if (lasttimerlp == mtimercnt)
        return;
    if (!kb.trigsyncop(kbtrig::Lp, ttmp2))
        return;
    if (!kb.trigaccflp || kb.trigacc2lp.empty()) {
        // 4. Chord mode: every held or pattern note struck again.
        const kbtrig::pattern &pat = kb.holdonptlp ? kb.onptloophold : kb.onptloop;
        // Each entry is released before it is struck, so a held note gets a fresh attack. Entries
        // up to 30 count as empty. The off-row is recorded even for a channel that is not struck.
        for (int k = 1; k <= 12; ++k) {
            const int e = pat[k];
            if (e <= 30)
                continue;
            trignotes.release(e, chan);
            recordrow(0, k, 0, e, false, chan);
            if (live) {
                trignotes.strike(e, volvarlp, chan);
                recordrow(volvarlp, k, 0, e, true, chan);
            }
        }
        return;
    }
    // 3. Single-note mode: walk, release the note sent last, store and sound the new one.
    if (atstart || !kb.kplpf)
        kb.trigwalk(kbtrig::Lp);
    // Read after the walk, which may have rewritten the slot's entry.
    const int e = kb.onptloop[kb.trigaccfilp];
    kb.nmsetlp.add(e);
    if (lastlpnum > 30) {
        // lastlpnum holds the note before the moctlp shift, so shift and clamp are repeated here
        // to reach the number that was struck.
        const int old = std::clamp(lastlpnum + kb.moctlp, 0, 127);
        trignotes.release(old, chan);
        // The off-row of a section boundary belongs to the step before it.
        const bool back = !atstart && miditextform && miditextform->timercnt > 0;
        if (back)
            --miditextform->timercnt;
        recordrow(0, kb.lasttrigaccfilp, 0, old, false, chan);
        if (back)
            ++miditextform->timercnt;
    }
    if (e >= 31 && e <= 119) {
        // An entry of 118 with moctlp at 12 gives 130, which the clamp turns into 127.
        const int note = std::clamp(e + kb.moctlp, 0, 127);
        if (!r.sectionacc && !keeplpright && ttmp2 >= 0 && ttmp2 <= mainloop) {
            // Sizing clears the whole pattern, so it is done only when the step does not fit in
            // the arrays.
            if (lptimes.size() <= size_t(ttmp2) || lpvalues.size() <= size_t(ttmp2))
                sizelppattern();
            lptimes[size_t(ttmp2)] = true;
            lpvalues[size_t(ttmp2)] = static_cast<uint8_t>(note);
        }
        if (atstart)
            kb.kplpf = false;
        if (!kbtrig::skipnow(xtskip3) && live) {
            trignotes.strike(note, volvarlp, chan);
            recordrow(volvarlp, kb.trigaccfilp, 0, note, true, chan);
        }
    }
    // Stored even when nothing was struck. A value of 30 or less makes the next call skip its
    // release.
    lastlpnum = static_cast<int16_t>(e);
    kb.lasttrigaccfilp = kb.trigaccfilp;
    lasttimerlp = mtimercnt;
}

void Tmidiplayer::afterwalkflushes(const MainReads &r)
{
    uint8_t chn = 0;
    int16_t num = 0;
    const bool phase = mainsfv >= 1 && mainsftim % mainsfv == 0;
    if (r.kbLp && PianoGraph->uselengthlp && durv3 >= 1 && mtimercnt % durv3 == 0 && phase)
        flushqueue(lpofs, 60, chn, num);
    if (r.kbTrig && PianoGraph->uselength && !r.trigtrig && !r.kbAcc && durv3 >= 1 && mtimercnt % durv3 == 0 &&
        phase)
        flushqueue(accofs, 60, chn, num);
    // The fretboard has its own counter and mainsfv. Remainders 0 and 1 both pass: with gdurv3 at
    // 8, counters 8 and 9 flush. repeatforguitar2() restarts this counter at 1, not 0.
    if ((GuitarGraph->main10 || GuitarGraph->acc10) && gdurv3 >= 1 && mtimercntguit % gdurv3 <= 1 &&
        GuitarGraph->mainsfv >= 1 && mainsftim % GuitarGraph->mainsfv == 0)
        flushqueue(guitofs, 90, guitoffchn, guitoffnum);
}

// One pulse on a note's channel: it may sound the Trig note, then the Main note, or step an
// arpeggiator when the filters shut the note.
void Tmidiplayer::chanpulse(midifpointer n, const MainReads &r)
{
    const int chan = n->midichan;
    if (!r.chanPulse || !pulsenode(*n))
        return;
    if (lasttm[chan] == mtimercnt || repeatvar[chan] <= 1 || (grdseltrig && !n->proll))
        return;
    // 1.-2.
    timesftV = static_cast<int16_t>(chanpulseshift(*this, chan));
    // repeatvnum holds bare note numbers, so a number already pulsed is turned away on other
    // channels too.
    if (!chanpulsedue(*this, chan) || repeatvnum.has(n->midinum))
        return;
    // 3.
    ply = !accmainfiltered();
    if (staglngth && !PianoGraph->trigstgate(kbtrig::Trig))
        ply = false;
    if (!ply) {
        // 5.
        trigarpspulsed(n, r);
        return;
    }
    // 4.
    if (PianoGraph->trigonly && !midiintrigpending() && !(r.chop && r.selectFiltered) && !r.trigtrig &&
        PianoGraph->onpointing)
        kbtrigplay(n, r, true);
    if (r.kbTrigOnly || !nosilence || !nomute)
        return;
    // Flips the offset of each channel in chanset between 0 and 1, so successive pulses alternate.
    if (srpt2)
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chanset, c))
                repeatoffset[c] = repeatoffset[c] ? 0 : 1;
    if (!chanHas(midiinchans, chan)) {
        if (chan == 10) {
            mainnotes.strike(n->midinum, n->vol, chan);
        } else {
            if (r.expand && !pianoroll->orig.empty())
                expandnote(n, true);
            mainnotes.strike(n->midinum, n->vol, chan);
        }
    }
    // The note-off is queued and the row recorded even when the channel is in midiinchans and
    // nothing was struck.
    queueoff(mainofs, 90, chan, n->midinum);
    recordrow(n->vol, n->midinote, n->midioct, n->midinum, true, chan);
    repeatvnum.add(n->midinum);
}

// The step's flag in revaccnegar counts only while at least one of the six switches is on. Callers
// silence the note on true.
bool Tmidiplayer::accmainfiltered() const
{
    return (revacc || revacc2 || Accex || accneg || accharm || accexr) && stepflag(revaccnegar, tcnttmp);
}

void Tmidiplayer::kbtrigonnote(midifpointer n, const MainReads &r)
{
    TPianoGraph &kb = *PianoGraph;
    if (!r.kbTrig || midiintrigpending() || (r.chop && r.selectFiltered) || (r.trigtrig && !combnt) ||
        (r.chanPulse && !combnt) || !kb.onpointing)
        return;
    // 1. The played note's own filters.
    ply = !accmainfiltered();
    if (r.selectFiltered && !n->proll)
        ply = false;
    // This assigns ply instead of only lowering it: for a proll note, invrtsolo replaces the
    // answer of the filters above.
    if (kb.SelectMute && !grdseltrig && n->proll)
        ply = r.invrtsolo;
    if (staglngth && kb.accconst > 2.7 && !kb.trigstgate(kbtrig::Trig))
        ply = false;
    if (ply)
        kbtrigplay(n, r, false);
}

// Serves both the played note and the channel pulse, which remember their last note separately in
// lasttrignum and pulsetrignum. Unlike kblptrigger() it has no chord mode and returns when
// trigacc2 is empty.
void Tmidiplayer::kbtrigplay(midifpointer n, const MainReads &, bool pulse)
{
    TPianoGraph &kb = *PianoGraph;
    const int chan = n->midichan;
    // 2.
    if (!chanHas(kb.trigchans, chan) || n->midinum < 31 || n->midinum > 111 || kb.stoptrig || !n->midion ||
        n->match)
        return;
    if (kb.gotrigaccf)
        kb.trigslotstep(kbtrig::Trig);
    if (kb.trigaccfi < 1 || kb.trigaccfi > 12)
        kb.trigaccfi = 1;
    // Computed before the gate, because the pulse's syncop() call takes swg as an argument.
    swg = static_cast<int16_t>(kb.trigeqterm(kbtrig::Trig, ttmp2));
    // 3. One Trig note per step for the played note (a chord's notes fire once); the pulse's
    // channel step stands in for it. The tick tells the step: Stay At plays the same step again
    // on the next pass, and a fire shut there would never release the note it struck.
    if (!pulse && lasttrigtick == tickcount)
        return;
    if (!kb.trigaccf || kb.trigacc2.empty())
        return;
    const bool open = pulse ? kbtrig::syncop(ttmp2, 0, kb.trigslow, 0, swg, kb.trigslowrem, kb.trigslowset)
                            : kb.trigsyncop(kbtrig::Trig, ttmp2);
    if (!kbtrig::gated(true, open, kb.inverttrig))
        return;
    // 4. Repeat count, exact mode or walk; output channel.
    trigwalkfire(kbtrig::Trig, n, chan, kbtrig::walkbound(kbtrig::Trig));
    // 5. The note this member sent last is released unless note lengths come from the queue.
    int16_t &last = pulse ? pulsetrignum : lasttrignum;
    // The release goes to lasttrigchan, since the output channel may have changed since the
    // strike. The copy on pianochan is released only if that is a different channel. With
    // uselength on, the accofs queue filled below ends the note instead.
    if (!kb.uselength && last > 30) {
        trignotes.release(last, kb.lasttrigchan);
        recordrow(0, kb.lasttrigaccfi, 0, last, false, kb.lasttrigchan);
        if (kb.chanonlyplus && kb.pianochan != kb.lasttrigchan)
            trignotes.release(last, kb.pianochan);
    }
    // 6. Sound.
    const int e = kb.onpt[kb.trigaccfi];
    const int hc = kb.holdchn;
    if (e >= 31 && e <= 119) {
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
        if (!kbtrig::skipnow(xtskip) && !chanHas(midiinchans, hc)) {
            auto sound = [&](int ch) {
                trignotes.strike(e, volvartrig, ch);
                recordrow(volvartrig, kb.trigaccfi, 0, e, true, ch);
                if (kb.uselength)
                    queueoff(accofs, 60, ch, e);
            };
            sound(hc);
            if (filldown)
                playdfill = true;
            // trigchordfollow() consumes this set and requires the same mr2setcnt above 7.
            if (kb.mr2setcnt > 7)
                kb.replfortrig.add(e);
            if (kb.chanonlyplus && kb.pianochan != hc)
                sound(kb.pianochan);
            // chanpulse() compares lasttm with the counter, so this channel gets no further pulse
            // at the same counter value.
            if (pulse && chan >= 1 && chan <= 16)
                lasttm[chan] = mtimercnt;
        }
    }
    if (pulse) {
        pulsetrignum = static_cast<int16_t>(e);
    } else {
        lasttrignum = static_cast<int16_t>(e);
        // Calls turned back earlier never get here, so a chord note that was refused leaves the
        // step open for the next one.
        lasttrigtick = tickcount;
    }
    kb.lasttrigaccfi = kb.trigaccfi;
    kb.lasttrigchan = static_cast<uint8_t>(hc);
}

// ---- hand-offs

void Tmidiplayer::accstep()
{
    // With accsfv at 4 the Acc plays at accsftim 0, 4, 8 and so on; below 2 it plays on every
    // call, which also keeps 0 out of the modulo.
    if (accsfv < 2 || accsftim % accsfv == 0)
        playaccpunch();
}

// Restores msustain to its earlier value, whereas accwithmain() leaves it false.
void Tmidiplayer::accwithsustain()
{
    const bool was = msustain;
    msustain = true;
    accstep();
    msustain = was;
}

void Tmidiplayer::accwithmain()
{
    if (!lastbright)
        return;
    msustain = true;
    accstep();
    msustain = false;
}

// Its test on selectFiltered and triggacc is the exact opposite of the one in triggeraccplayed(),
// so the same reads cannot fire the Acc through both.
void Tmidiplayer::triggeraccselected(midifpointer n, const MainReads &r)
{
    if (r.triggerAcc && !triggacc && r.selectFiltered && n->midion && n->proll)
        accwithsustain();
}

void Tmidiplayer::triggeraccplayed(const MainReads &r)
{
    if (r.triggerAcc && (!r.selectFiltered || triggacc))
        accwithsustain();
}

void Tmidiplayer::miacccount(midifpointer n)
{
    if (!mispin3->Visible())
        return;
    if (chanHas(chanset, n->midichan))
        acc2mitrignatvar = false;
    if (miacc2only)
        acc2mispinvar = static_cast<int16_t>(mispin3->Value());
}

void Tmidiplayer::arpchannels()
{
    // A hold puts the remembered channels back. Otherwise Distarp1 hands out distar3[1] to [3] and
    // remembers them for a later hold. With neither, the channels stay as they are. ArpF3 comes
    // second and ArpF2 third, as in the arps tables below.
    if (trigarphold) {
        ArpForm->arpgchn = ArpFormchn;
        ArpF3->arpgchn = ArpF3chn;
        ArpF2->arpgchn = ArpF2chn;
    } else if (PianoGraph->Distarp1->Checked()) {
        ArpForm->arpgchn = ArpFormchn = PianoGraph->distar3[1];
        ArpF3->arpgchn = ArpF3chn = PianoGraph->distar3[2];
        ArpF2->arpgchn = ArpF2chn = PianoGraph->distar3[3];
    }
}

bool Tmidiplayer::trigarpsallowed(midifpointer n, const MainReads &r) const
{
    return r.trigArps && !AccTrigArp1 && !Acc2TrigArp1 && !lpmidiinarps && n->midion && (!selfilter || n->proll);
}

void Tmidiplayer::trigarps(midifpointer n, const MainReads &r)
{
    if (!trigarpsallowed(n, r) || n->midinum < 31 || n->midinum > 111)
        return;
    arpchannels();
    const int chan = n->midichan;
    if (!r.lparps) {
        if (trig->Checked() && ArpForm->Visible() && chanHas(chanset, chan)) {
            // The played note's channel becomes the arpeggiator's, unless Distarp1 has just
            // assigned one in arpchannels().
            if (!PianoGraph->Distarp1->Checked())
                ArpForm->arpgchn = ArpFormchn = static_cast<uint8_t>(chan);
            ArpForm->ArpTimer1Timer(ArpForm);
        }
        return;
    }
    const std::pair<TArpBase *, TSpinEdit *> arps[] = {
        {ArpForm, syncarps->arp1chan}, {ArpF3, syncarps->arp2chan}, {ArpF2, syncarps->arp3chan}};
    // The first visible match wins: if arp1chan and arp2chan both name channel 3, only ArpForm
    // steps.
    for (const auto &[arp, spin] : arps)
        if (arp->Visible() && spin->Value() == chan) {
            arp->ArpTimer1Timer(arp);
            return;
        }
}

void Tmidiplayer::trigarpspulsed(midifpointer n, const MainReads &r)
{
    if (!trigarpsallowed(n, r))
        return;
    // Noted before an arpeggiator is looked for, so chanpulse() turns this number away afterwards
    // even if none steps.
    repeatvnum.add(n->midinum);
    if (range->Checked())
        glbnum = static_cast<int16_t>(n->midinum + PianoGraph->moct);
    arpchannels();
    if (r.lparps)
        return;
    const int chan = n->midichan;
    // With both boxes checked, the match uses the arpgchn values that arpchannels() has just set,
    // so that call must come first.
    const bool bychan = PianoGraph->Distarp1->Checked() && trig->Checked();
    const std::pair<TArpBase *, TSpinEdit *> arps[] = {
        {ArpForm, syncarps->arp1chan}, {ArpF3, syncarps->arp2chan}, {ArpF2, syncarps->arp3chan}};
    for (const auto &[arp, spin] : arps)
        if (arp->Visible() && (bychan ? arp->arpgchn == chan : spin->Value() == chan)) {
            arp->ArpTimer1Timer(arp);
            return;
        }
}

void Tmidiplayer::strumhandoff()
{
    if (Generate && Generate->updn2 && kblink::genPlay() && kblink::genStrum())
        dostrum3();
}

void Tmidiplayer::overlaphandoff()
{
    playsustClick();
    msustain = true;
    tmoffset = 0;
}

void Tmidiplayer::sustainlist2()
{
    if (!pushplaysust2 || !msustainkeep || mainloop < 1 || !mfsust2st)
        return;
    // Folds the shifted counter into 0 to mainloop - 1, negative sums included: counter 5 with
    // offset -10 and mainloop 96 gives 91.
    const int32_t t = ((int32_t(mtimercnt) + tmoffset2) % mainloop + mainloop) % mainloop;
    tcnttmp = t;
    // The walk stops at the node without a link, so the last node is an end marker and is never
    // played. The whole list is searched, so its order in time does not matter.
    for (mfsust2c = mfsust2st; mfsust2c && mfsust2c->link; mfsust2c = mfsust2c->link) {
        const midiftype &n = *mfsust2c;
        if (n.miditime != t)
            continue;
        const bool live = !chanHas(midiinchans, n.midichan);
        if (n.midion) {
            if (live)
                recordrow(n.vol, n.midinote, n.midioct, n.midinum, true, n.midichan);
            // Releasing first gives a note that is still held a new attack. The release is also
            // made on channels where the strike is withheld.
            acc2notes.release(n.midinum, n.midichan);
            if (live)
                acc2notes.strike(n.midinum, n.vol, n.midichan);
        } else {
            if (live)
                recordrow(0, n.midinote, n.midioct, n.midinum, false, n.midichan);
            acc2notes.release(n.midinum, n.midichan);
        }
    }
}
