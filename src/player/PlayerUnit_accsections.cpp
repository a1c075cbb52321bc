// The triggers following the sections: the section's pitch set becomes the Trig or Acc pattern,
// the Lp pattern is pulled onto the Acc2 section's notes, and the Lp trigger fires when the
// section indicator moves on.
#include "player/PlayerUnit.h"

#include "keyboard/KbLinks.h"
#include "keyboard/KbTrig.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"

#include <algorithm>

namespace {
bool inrange(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

// The window [from, to) of the section holding position p; false when p lies before the loop or
// at or beyond the last section (no section holds it then).
bool Tmidiplayer::sectionwindow(int32_t p, int32_t &from, int32_t &to) const
{
    const int32_t n = numinloop;
    // Guards the division, and keeps out negative positions, which integer division would round
    // toward 0 and so place in the first section.
    if (n < 1 || p < 0)
        return false;
    // With 48 per section and 4 sections, position 100 gives a = 2 and the window [96, 144), while
    // 192 gives a = 4 and is refused. On refusal from and to are left untouched.
    const int32_t a = p / n;
    if (a >= samSpin->Value())
        return false;
    from = a * n;
    to = (a + 1) * n;
    return true;
}

// Fills the 12 slots with the notes in order, repeating them from the start when fewer than 12;
// with none the pattern stays.
void Tmidiplayer::fillpattern(Array1<uint8_t, 12> &pat, const std::vector<int> &notes)
{
    // Notes beyond the twelfth are dropped.
    const int count = static_cast<int>(std::min<size_t>(notes.size(), 12));
    if (count == 0)
        return;
    for (int i = 1; i <= count; ++i)
        pat[i] = static_cast<uint8_t>(notes[size_t(i - 1)]);
    // Copies from slots already filled, so the repeats chain on. With five notes, slots 6 to 10
    // repeat 1 to 5, and slots 11 and 12 take the first two notes again.
    for (int i = count + 1; i <= 12; ++i)
        pat[i] = pat[i - count];
}

// Collects the transposed Main notes of the section at mtimercnt3, then derives the Trig set and
// pattern from them. Outside the sections it returns early and the previous set stays.
void Tmidiplayer::getsectionsets()
{
    TPianoGraph &kb = *PianoGraph;
    // While the Trig is held the transposition stays as it was, so a change of octave does not
    // move the held pattern.
    if (!kb.holdonptchan)
        mocttmp = kb.moct;
    int32_t from = 0, to = 0;
    if (!sectionwindow(mtimercnt3, from, to))
        return;
    kb.sectionset.clear();
    // Channel 10, the General MIDI drum channel, is left out because its note numbers name drums,
    // not pitches. The range is tested both before and after transposing.
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->midion && n->midichan != 10 && inrange(n->midinum, 31, 111) && n->miditime >= from &&
            n->miditime < to && inrange(n->midinum + mocttmp, 16, 127))
            kb.sectionset.add(n->midinum + mocttmp);
    // The section set is refreshed even with Trig off; only the trigger set and the pattern wait
    // for the box.
    if (kb.sectionset.empty() || !kb.onptchan->Checked())
        return;
    if (shifttriginsect) {
        // Takes the section's notes out of a copy of the keyboard's set. Should nothing remain,
        // the whole keyboard set is used, so the trigger set is not emptied by the subtraction.
        noteset other = kb.trigacc;
        other.w[0] &= ~kb.sectionset.w[0];
        other.w[1] &= ~kb.sectionset.w[1];
        kb.trigacc2 = other.empty() ? kb.trigacc : other;
    } else {
        kb.trigacc2 = kb.sectionset;
    }
    std::vector<int> notes;
    for (int note = 31; note <= 112; ++note)
        if (kb.sectionset.has(note))
            notes.push_back(note);
    fillpattern(kb.onpt, notes);
}

// The Acc counterpart of getsectionsets, reading the Acc list. accpunch decides which of two
// positions selects the section.
void Tmidiplayer::qgetsectionsets()
{
    TPianoGraph &kb = *PianoGraph;
    if (!kb.holdacc)
        mocttmp2 = kb.moctac;
    int32_t from = 0, to = 0;
    if (!sectionwindow(accpunch ? mtimercnt2 : mtimercnt3, from, to))
        return;
    kb.qsectionset.clear();
    for (midifpointer n = mfsustst; n && n->link; n = n->link)
        if (n->midion && n->midichan != 10 && inrange(n->midinum, 31, 111) && n->miditime >= from &&
            n->miditime < to && inrange(n->midinum + mocttmp2, 16, 127)) {
            kb.qsectionset.add(n->midinum + mocttmp2);
            // Each channel remembers one note; when it has several in the section, the last one in
            // list order wins.
            if (inrange(n->midichan, 1, 16))
                kb.chnopt[n->midichan] = static_cast<uint8_t>(n->midinum + mocttmp2);
        }
    if (kb.qsectionset.empty() || !kb.acctrig->Checked())
        return;
    if (shiftaccinsect) {
        noteset other = kb.qtrigacc;
        other.w[0] &= ~kb.qsectionset.w[0];
        other.w[1] &= ~kb.qsectionset.w[1];
        kb.qtrigacc2 = other.empty() ? kb.qtrigacc : other;
    } else {
        kb.qtrigacc2 = kb.qsectionset;
    }
    std::vector<int> notes;
    // Walks downward, so slot 1 gets the highest note, where the Trig pattern starts with the
    // lowest.
    for (int note = 112; note >= 31; --note)
        if (kb.qtrigacc2.has(note))
            notes.push_back(note);
    fillpattern(kb.onptacc, notes);
}

// Chooses the allowed notes first, then moves the Lp pattern onto them and keeps trigacc2lp in
// step with the slots.
void Tmidiplayer::persectionntrlon()
{
    TPianoGraph &kb = *PianoGraph;
    const int32_t n = numinloop;
    noteset work;
    // The section's notes are cached in sectnotes, so the list is walked only when the position
    // leaves the section held in currentsect. A value below 1 forces a rebuild.
    if (!repeatbool) {
        // 1. A new section: the Acc2 notes of the section the Main position is in.
        if (n >= 1 && (currentsect < 1 || mtimercnt < (currentsect - 1) * n || mtimercnt > currentsect * n)) {
            for (int a = 1; a <= samSpin->Value(); ++a)
                if ((a - 1) * n <= int32_t(mtimercnt) && int32_t(mtimercnt) < a * n) {
                    currentsect = static_cast<int16_t>(a);
                    sectnotes.clear();
                    for (midifpointer p = ntrlst; p && p->link; p = p->link)
                        if (p->midion && p->midichan != 10 && p->midinum >= 30 && p->miditime >= (a - 1) * n &&
                            p->miditime < a * n)
                            sectnotes.add(p->midinum);
                    break;
                }
        }
        work = sectnotes;
    }
    // 2.
    if (repeatbool) {
        work = kb.trigacclp;
    } else if (!sectionntrlonunison) {
        // Without unison the pattern avoids the section: what is left is the keyboard's Lp set
        // minus the section's notes.
        noteset other = kb.trigacclp;
        other.w[0] &= ~work.w[0];
        other.w[1] &= ~work.w[1];
        work = other;
    }
    // 3. Each slot not on the set moves to its nearest member, upward first.
    for (int i = 1; i <= 12; ++i) {
        int note = kb.onptloop[i];
        if (work.has(note))
            continue;
        kb.trigacc2lp.remove(note);
        // Searches up to 11 semitones each way. Slot 61 goes to 62 when both 60 and 62 are
        // allowed, and to 60 when only 60 and 64 are. With nothing in reach, or an empty set, the
        // note stays.
        if (!work.empty())
            for (int d = 1; d <= 11; ++d) {
                if (work.has(note + d)) {
                    note += d;
                    break;
                }
                if (work.has(note - d)) {
                    note -= d;
                    break;
                }
            }
        kb.onptloop[i] = static_cast<uint8_t>(note);
        kb.trigacc2lp.add(note);
    }
}

// One Lp fire of voice 1 (`second` false) or voice 2 at time value t.
void Tmidiplayer::lpsectionfire(bool second)
{
    TPianoGraph &kb = *PianoGraph;
    const int32_t t = repeatbool ? accsftim : int32_t(uint16_t(mtimercnt));
    if (second) {
        // Voice 2 also marks its time for the snap. Times to 250 go into the first set and 251 to
        // 500 into the second, less 250, so 300 becomes 50 there.
        if (PianoGraph->snapto->Checked() || k1all) {
            if (ttmp2 >= 0 && ttmp2 <= 250)
                kb.tmonlyset.set(size_t(ttmp2));
            else if (ttmp2 > 250 && ttmp2 <= 500)
                kb.tm5onlyset.set(size_t(ttmp2 - 250));
        }
        secrepv2 = t;
        kb.holdchnlp2 = static_cast<uint8_t>(Lp2chan);
    } else {
        secrepv = t;
    }
    // 2.
    if (!kb.onptLp->Checked() || kb.mutelpf || kb.stoptrig || !kb.onpointinglp)
        return;
    const kbtrig::Kind k = second ? kbtrig::Lp2 : kbtrig::Lp;
    kbtrig::TrigFields &v = kb.trigrec(k);
    int32_t &lasttime = second ? lasttimerlp2 : lasttimerlp;
    int16_t &lastnum = second ? lastlpnum2 : lastlpnum;
    const uint8_t chan = second ? kb.holdchnlp2 : kb.holdchnlp;
    // 3.
    kb.trigslotstep(k);
    if (v.fi < 1 || v.fi > 12)
        v.fi = 1;
    // 4.
    bool fire = (second ? secdanceall2 : secdanceall) || t != lasttime;
    if (fire) {
        if ((v.lastfi != v.fi || v.rept) && kb.trigaccflp && !kb.trigacc2lp.empty()) {
            // The divisor is at least 1, and the double remainder keeps m from 0 to d - 1 for a
            // negative t as well. With a step of 4, t = 10 gives 2 and fires if trigslowremlp is 2
            // or trigslowsetlp holds 2; invertlp turns that answer round.
            const int d = std::max<int>(1, kb.trigslowlp);
            const int m = int(((t % d) + d) % d);
            fire = (m == kb.trigslowremlp || kb.trigslowsetlp.has(m)) != kb.invertlp;
        } else {
            fire = false;
        }
    }
    if (!fire)
        return;
    // 5.
    if (!kb.trigrepeat(k)) {
        v.num = v.pat[v.fi];
        kb.trigwalk(k);
        kb.nmsetlp.add(v.num);
        kb.trigrepeatnew(k);
    }
    // 6.
    const int old = std::clamp(lastnum + kb.moctlp, 0, 127);
    // The release has to come before the strike: in the other order, a repeated pitch would be cut
    // off by the release of its predecessor.
    if (lastnum > 0) {
        trignotes.release(old, chan);
        recordrow(0, v.lastfi, 0, old, false, chan);
        if (second && !kb.uselengthlp)
            recordrow(0, v.lastfi, 0, old, false, chan);
    }
    // 7.
    const int e = v.pat[v.fi];
    // An entry outside 31 to 119 strikes nothing and leaves the last note, slot and time as they
    // were.
    if (inrange(e, 31, 119)) {
        const int note = std::clamp(e + kb.moctlp, 0, 127);
        // Only voice 1 writes the Lp pattern, indexed by time, and the two arrays are sized before
        // the first write beyond their end. This happens even when the strike below is skipped.
        if (!second && !sectionacc->Checked() && !keeplpright && t >= 0 && t <= mainloop) {
            if (lptimes.size() <= size_t(t) || lpvalues.size() <= size_t(t))
                sizelppattern();
            lptimes[size_t(t)] = true;
            lpvalues[size_t(t)] = static_cast<uint8_t>(note);
        }
        if (!kbtrig::skipnow(xtskip3) && !chanHas(midiinchans, chan)) {
            trignotes.strike(note, volvarlp, chan);
            if (kb.uselengthlp)
                queueoff(lpofs, 60, chan, note);
            recordrow(volvarlp, v.fi, 0, note, true, chan);
        }
        // Stored without the octave shift, which the next fire adds before releasing.
        lastnum = static_cast<int16_t>(e);
        v.lastfi = v.fi;
        lasttime = t;
    }
}

void Tmidiplayer::sectionlprepeat() { lpsectionfire(false); }

void Tmidiplayer::sectionlprepeat2() { lpsectionfire(true); }

// ---- the section "Acc" box

void Tmidiplayer::sectionaccClick(TObject *)
{
    if (PianoGraph->snapto->Checked()) {
        PianoGraph->tmonlyset.reset();
        PianoGraph->tm5onlyset.reset();
    }
    secfilter = false;
    sectionntrlon = false;
    sectionntrlonunison = true;
    sectionacc->setCaption("Acc");
    asecdance = secdance;
    asect = sect;
    alparpsinvrs = lparpsinvrs;
}

void Tmidiplayer::sectionaccMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        Mousedn = true;
}

// Acts only on the left button and while neither repeat runs. Label11 and rcnumb change together:
// "Incl" goes with 1 and "End" with 0.
void Tmidiplayer::sectionaccMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft || repeatbool || repeatboolacc)
        return;
    if (sectionacc->Checked()) {
        // The label keeps its place in this window's layout: further left it would cover "Section-".
        Label11->setCaption("Incl");
        rcnumb = 1;
        mainrep = true;
        repup = repdn = 0;
        startSpin->setValue(0);
    } else {
        // With lparps checked, unchecking the box leaves the start, the label and rcnumb as they
        // are.
        if (!lparps->Checked()) {
            startSpin->setValue(0);
            repup = repdn = 0;
            Label11->setCaption("End");
            rcnumb = 0;
        }
    }
    keeplp = false;
    sectionntrlon = false;
    sectionacc->setCaption("Acc");
}
