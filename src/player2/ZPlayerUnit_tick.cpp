// Player 2's clock tick, its stop routine and the stored-loop step.
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "player2/ZPlayerUnit.h"

#include "arps/Arp.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "fretboard/Guitgraph.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player/TakeTempo.h"
#include "player/StepIndex.h"
#include "shared/NoteList.h"
#include "player/RecordUnit.h"

namespace {
// An arpeggiator window with the phase Player 2 keeps for it.
struct Phase {
    TArpBase *w;
    int32_t *phase;
};

// Player 1's Main speed divisor, kept at 1 or more.
int mainsfv() { return midiplayer->mainsfv >= 1 ? midiplayer->mainsfv : 1; }

void clearpld()
{
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->pld = false;
}
}  // namespace

void Tzmidiplayer::Timer2Timer(TObject *Sender)
{
    // 1. Note-off sweeps of "Arp3", "Arp1", "Arp2" while they have notes sounding.
    for (TArpBase *w : {static_cast<TArpBase *>(ArpF2), static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        const int nl = w->nlSpin1->Value();
        if (w->arp1oned && nl > 0 && arpseqtim % (4 * nl) == 0)
            w->nloff();
    }
    // 2. Counters.
    ++arpseqtim;
    ++mainsftim;
    // 3. Phases of "Arp1", "Arp3", "Arp2"; an empty merge spin (0) keeps the phase, as 1 does.
    const Phase phases[3] = {{ArpForm, &f1md}, {ArpF2, &f2md}, {ArpF3, &f3mod}};
    for (const Phase &p : phases) {
        const int r = p.w->rst2Spin->Value();
        if (r > 1 && p.w->arptempoval > 1)
            *p.phase = arpseqtim % r == 0 ? 0 : 1;
    }
    const int sfv = mainsfv();
    const bool onstep = sfv <= 1 || mainsftim % sfv == 0;
    // 4. Record counter of a take.
    if (realing && onstep)
        ++miditextform->timercnt;
    // 5. A take ends at 6000 counts.
    if (miditextform->recording() && LinearStore->Checked() && miditextform->timercnt >= 6000)
        StopStoringClick(this);
    const bool miplyr = midiplayer->miplyr->Checked();
    // 6. Repeat-pause: back to the repeat position, its notes released, one step.
    if (repeatbool && p2active && playpause && repeatv >= 1 && arpseqtim % repeatv == 0) {
        mtimercnt = repeatcnt;
        for (midifpointer n = mainst; n && n->link; n = n->link) {
            if (n->miditime < repeatcnt - 1 || n->miditime > repeatcnt + 1)
                continue;
            if (miditextform->recording()) {
                rectype r;
                r.vol = static_cast<uint8_t>(n->vol);
                r.midinote = static_cast<uint8_t>(n->midinote);
                r.midioct = n->midioct;
                r.midinum = static_cast<uint8_t>(n->midinum);
                r.midichan = n->midichan;
                miditextform->appendrow(r);
            }
            loopoff(n->midinum, n->midichan);
        }
        if (!miplyr)
            playstored();
    }
    // 7. The stored-loop step, once per tick.
    if (p2active && storeplay && !miplyr)
        playstored();
    // 8. Wrap.
    if (arpseqtim > 40000)
        arpseqtim = 1;
    // 9. Arpeggiator steps "Arp2", "Arp3", "Arp1"; a step length below 1 never steps.
    const Phase steps[3] = {{ArpF3, &f3mod}, {ArpF2, &f2md}, {ArpForm, &f1md}};
    for (const Phase &p : steps) {
        const int32_t a = p.w->arptempoval;
        if (a < 1 || arpseqtim % a != *p.phase)
            continue;
        const int32_t was = p.w->arp1tim;
        if (*p.w->tr.run)
            p.w->ArpTimer1Timer(Sender);
        // Under a switching mode a window waits for its turn unstepped: its notes still end at
        // their Note L., as under Player 1.
        if (midiplayer->*(p.w->tr.fam.flag) && p.w->arp1tim == was)
            p.w->idlestep();
    }
    // 10. Song position.
    if (mainsftim % sfv == 0) {
        postick += fvar;
        if (postick >= divsn) {
            postick = 0;
            if (++posbeat == bpm + 1) {
                posbeat = 1;
                ++posbar;
            }
        }
        if (miditextform->recording())
            taketempo.step(songposition(posbar, posbeat, postick, bpm, divsn));
    }
}

void Tzmidiplayer::StopClick(TObject *)
{
    arp1run = arp3run = arp2run = false;
    storeplay = false;
    Playing->setCaption("");
    Playfile->setCaption("Play");
    midiplayer->Timer1->setEnabled(false);
    PianoGraph->newmidioutreset();
    PianoGraph->onptLp->setChecked(false);
}

void Tzmidiplayer::playstored()
{
    ++stepsrun;
    ttmp2 = mtimercnt;
    const bool stay = StayAtLp->Checked();
    const bool newpos = mtimercnt != lastsftim;
    const int nil = numinloop >= 1 ? numinloop : 1;
    // 2. Loop start.
    if (newpos && !stay && mtimercnt <= 0) {
        clearpld();
        if (pianoroll->Showing()) {
            midiplayer->chansetpr = midiplayer->replacegroup->Usechans->Checked() ? ALLBUT10 : pianoroll->RadioGroup1->ItemIndex() == 0 ? midiplayer->chanset : midiplayer->chans2used;
            if (pianoroll->RadioGroup1->ItemIndex() == 0 && midiplayer->samSpin->Value() == 1)
                pianoroll->clearcells();
            if (pianoroll->RadioGroup1->ItemIndex() == 0 && !pianoroll->StayAtLp->Checked())
                pianoroll->clearcells();
            pianoroll->gfromvar = numinloop * (lastl - 1);
            pianoroll->gtovar = lastl * numinloop;
        }
    }
    // 3. Capture blink.
    if (realing && mtimercnt % 20 == 0)
        Tmidiplayer::srtblink(StopStoring, Label3, Label14, clBlack);
    // 4. The walk.
    const bool mixmute = voiceinfo->mutev->Checked() && voiceinfo->Showing();
    const bool solo = pianoroll->mutesel->Checked() && PianoGraph->setmain->Checked();
    const bool vconly = PianoGraph->playvconly->Checked() && PianoGraph->playvconlyflg;
    const bool chop = pianoroll->StayAt1->Checked();
    const bool marked = pianoroll->marks.cell(mtimercnt % nil);  // the Grid's "X" row
    // The walk also gathers which releases the list holds now, to find the held notes an edit
    // left without one.
    ArrayR<noteset, 1, 16> offs{}, struck{};
    for (mainc = mainst; mainc && mainc->link; mainc = mainc->link) {
        midiftype &n = *mainc;
        const int ch = n.midichan;
        const bool onwire = ch >= 1 && ch <= 16;
        if (onwire && !n.midion && n.miditime >= 0 && n.miditime <= mainloop)
            offs[ch].add(n.midinum);
        bool nomute = true;
        if (mixmute)
            nomute = chanHas(voiceinfo->mixchns, ch) || (chanHas(ALLBUT10, ch) && !chanHas(chansused2, ch));
        if (solo)
            nomute = n.proll != pianoroll->invrtsolo;
        // Only the events sent are recorded (below), never rows for every listed node.
        bool goz = false;
        if ((!n.pld || playpause) && n.miditime <= mainloop) {
            if (n.miditime == mtimercnt && newpos) {
                goz = true;
                n.pld = false;
            }
            if (chop && chanHas(chanset, ch)) {
                goz = false;
                if (n.miditime == pianoroll->lastltmp * numinloop + mtimercnt) {
                    goz = true;
                    n.pld = true;
                }
            }
            if (goz && n.midion) {
                if (chop)
                    goz = marked;
                else if (pianoroll->Mute1->Checked() && marked)
                    goz = false;
            }
        }
        if (n.miditime > mainloop)
            continue;
        if (goz && n.midion) {
            if (pianoroll->popused) {
                loopoff(n.midinum, ch);
                recordrow(0, n.midinote, n.midioct, n.midinum, false, ch);
            }
            if (ch >= 1 && ch <= 16 && (ch != 10 || playchanSpin->Value() == 10))
                chansused |= chanset32{1} << ch;
            mtimercntbu = static_cast<int16_t>(mtimercnt);
            bool may = nomute;
            if (may && vconly)
                may = n.midinum >= 16 && PianoGraph->vconlyset.has(n.midinum);
            if (may && n.midinum > 10 && n.midinum < 120) {
                // A note the loop still holds (its note-off lies past the loop end or the Stay
                // At range) ends before it is struck again: `strike` sends the release, the
                // recording gets its row here.
                if (notes.holds(n.midinum, ch))
                    recordrow(0, n.midinote, n.midioct, n.midinum, false, ch);
                recordrow(n.vol, n.midinote, n.midioct, n.midinum, true, ch);
                if (!chanHas(midiplayer->midiinchans, ch)) {
                    notes.strike(n.midinum, n.vol, ch);
                    if (onwire)
                        struck[ch].add(n.midinum);
                }
                if (onwire)
                    chanon[ch].add(n.midinum);
                if (PianoGraph->addnearest && chanHas(chanset, ch))
                    PianoGraph->addnearestm = n.miditime;
                if (GuitarGraph->onptchan->Checked() && n.midinum >= 16)
                    GuitarGraph->trigplayed2.add(n.midinum);
            }
        } else if (!n.midion && newpos && n.miditime == mtimercnt) {
            recordrow(n.vol, n.midinote, n.midioct, n.midinum, false, ch);
            loopoff(n.midinum, ch);
        }
    }
    endunreleased(offs, struck);
    // 5. Wrap at the loop end.
    if (!stay && mtimercnt >= mainloop)
        mtimercnt = -1;
    // 6. The Stay-At range.
    if (stay) {
        if (mtimercnt > looptovar) {
            clearpld();
            endnotes();
            mtimercnt = loopfromvar - 1;
            arpseqtim = 0;
            if (pianoroll->Showing()) {
                pianoroll->gfromvar = numinloop * (lastl - 1);
                pianoroll->gtovar = lastl * numinloop;
            }
        } else if (mtimercnt < loopfromvar) {
            clearpld();
            mtimercnt = loopfromvar;
            arpseqtim = 0;
        }
    }
    // 7. Advance every mainsfv ticks.
    lastsftim = mtimercnt;
    const int sfv = mainsfv();
    if (sfv <= 1 || mainsftim % sfv == 0)
        ++mtimercnt;
}

void Tzmidiplayer::endunreleased(const ArrayR<noteset, 1, 16> &offs, const ArrayR<noteset, 1, 16> &struck)
{
    // Any window may rewrite the Main list under the loop (the Grid, transforms, replaces, Player
    // 1's list edits): a held note whose release the list no longer has ends now. A note the list
    // never released (it is struck again each pass) ends only once the list was edited, so an
    // unedited list plays as it always did; a note struck on this step came from the new list.
    const bool edited = listgeneration != heard.gen || pitchgeneration != heard.pitchgen ||
                        mainst != heard.head || mainloop != heard.loop;
    endnotes([&](int c, int n) {
        return !offs[c].has(n) && !struck[c].has(n) && (edited || heard.offs[c].has(n));
    });
    heard = {offs, listgeneration, pitchgeneration, mainst, mainloop};
}

void Tzmidiplayer::loopoff(int note, int chan)
{
    if (chan < 1 || chan > 16) {
        notes.release(note, chan);
        return;
    }
    // On a channel MIDI input plays, the loop marks its notes sounding without striking them:
    // the stored note-off ends such a note on the wire as it always did.
    if (!notes.holds(note, chan) && chanon[chan].has(note) && chanHas(midiplayer->midiinchans, chan))
        LayoutForm->NoteOff(note, 0, chan);
    notes.release(note, chan);
    chanon[chan].remove(note);
}
