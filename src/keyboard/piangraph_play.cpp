// Sounding the shown chord, the Play button, releasing the chord and all notes off.
#include "keyboard/piangraph.h"

#include "arps/Arp.h"
#include "keyboard/KbLinks.h"
#include "midi/PartNotes.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

namespace {
int keynote(int pc, int s) { return LayoutForm->plonums[pc][s].note + PianoGraph->moct; }

int keyx(int pc, int s) { return keypos[pc]->pos[s].x; }

// The list window or the keyboard that asked for sound is the one whose play box is on.
bool sourceActive()
{
    const bool scales = kblink::scalesPlayed();
    return (kblink::genPlay() && !scales) || (scales && kblink::scalesPlay());
}

bool midiIn(int chan) { return chanHas(midiplayer->midiinchans, chan); }

// The Player's velocity as a data byte: the port takes nothing above 127.
int velocity() { return std::clamp<int>(midiplayer->vollast, 0, 127); }

// Row of the chosen list in the Mix window: 0 Main, 1 Acc, 2 Acc2.
int mixRow()
{
    if (PianoGraph->setmain->Checked())
        return 0;
    return PianoGraph->setacc->Checked() ? 1 : 2;
}

// ---- arpeggiator hand-over, the same for the six windows

void arpClear(TArpBase *w)
{
    w->arparcnt = 0;
    w->setloaded = 0;
    w->arprec.clear();
    w->arprectemp.clear();
}

void arpAppend(TArpBase *w, int pc, int slot, int note)
{
    // An arpeggiator holds at most 12 notes.
    if (w->arparcnt >= 12 || w->arparcnt < 0)
        return;
    pcAdd(w->setloaded, pc);
    ++w->arparcnt;
    arprectype r;
    r.arpnotes = static_cast<int16_t>(note);
    r.zz = static_cast<int16_t>(pc);
    r.qq = static_cast<int16_t>(slot);
    w->arprec.resize(static_cast<size_t>(w->arparcnt));
    w->arprec.back() = r;
    w->arprectemp.resize(static_cast<size_t>(w->arparcnt));
}

void arpHandOver(TArpBase *w, bool sortNotes)
{
    if (!w->ArpOn->Checked())
        return;
    const size_t n = std::min(w->arprec.size(), static_cast<size_t>(std::max(0, int(w->arparcnt))));
    if (sortNotes)
        for (size_t i = 0; i < n; ++i) {
            size_t m = i;
            for (size_t j = i + 1; j < n; ++j)
                if (w->arprec[j].arpnotes < w->arprec[m].arpnotes)
                    m = j;
            w->arptemp = w->arprec[m];
            w->arprec[m] = w->arprec[i];
            w->arprec[i] = w->arptemp;
        }
    for (size_t i = 0; i < n; ++i)
        w->arprec[i].ord = static_cast<int16_t>(i + 1);
    w->arprectemp = w->arprec;
    w->arpplay();
}
}  // namespace

// ------------------------------------------------------------------ shared steps

int TPianoGraph::nextdistchan()
{
    ++chndx;
    if (chndx > 5 || chndx < 1)
        chndx = 1;
    return distar3[chndx];
}

void TPianoGraph::resetarps()
{
    if (!(arp1run || arp2run || arp3run))
        return;
    auto clear = [](TArpBase *w) {
        if (w->ArpOn->Checked())
            arpClear(w);
    };
    clear(ArpForm);
    clear(ArpF3);
    clear(ArpF2);
    clear(ArpForm2);
    clear(ArpF32);
    clear(ArpF22);
}

void TPianoGraph::appendtoarps(int pc, int s, int note, bool spreadmode)
{
    // Arp1, Arp2, Arp3 and their Alt windows; in Spread the first three take notes while hidden.
    auto add = [&](TArpBase *w, bool mustShow) {
        if (w->ArpOn->Checked() && (!mustShow || w->Showing()))
            arpAppend(w, pc, s, note);
    };
    add(ArpForm, !spreadmode);
    add(ArpF3, !spreadmode);
    add(ArpF2, !spreadmode);
    add(ArpForm2, true);
    add(ArpF32, true);
    add(ArpF22, true);
}

void TPianoGraph::handtoarps()
{
    arpHandOver(ArpForm, true);
    arpHandOver(ArpF3, true);
    arpHandOver(ArpF2, true);
    arpHandOver(ArpF32, false);
    arpHandOver(ArpF22, false);
    arpHandOver(ArpForm2, false);
}

void TPianoGraph::soundkey(int pc, int s, int note, int chan)
{
    if (!sourceActive() || kblink::genStrum() != kblink::genPlayKp() ||
        midiplayer->RepClick->Checked())
        return;
    if (midiIn(chan))
        return;
    chordnotes.strike(note, velocity(), chan);
    recordrow(velocity(), pc, s, note, true, chan);
}

// A key about to be recorded on chan: the Mix window marks the channel in the chosen list's
// row and the Grid re-reads the playing slot. False when the chosen list does not exist.
bool TPianoGraph::markchosen(int chan)
{
    if (!chosenlist())
        return false;
    kblink::mixMark(mixRow(), chan);
    Tmidiplayer *mp = midiplayer;
    if (mp->linkms.inRange(mp->buttnon))
        mp->linkms[mp->buttnon] = true;
    return true;
}

// The generator's chord recording of one key into the chosen list, at the current step of
// every section (or of the chosen one).
void TPianoGraph::recordkey(int pc, int note, int chan)
{
    Tmidiplayer *mp = midiplayer;
    if (p2active || !kblink::genRec() || !(kblink::genPlay() || kblink::genStrum()) ||
        !storeplay || mp->repeatbool)
        return;
    if (!markchosen(chan))
        return;
    midiftype node;
    node.vol = mp->vollast;
    node.midinum = static_cast<int16_t>(note);
    node.midichan = static_cast<uint8_t>(chan);
    node.midii = static_cast<uint16_t>(posbar);
    node.midij = static_cast<uint16_t>(posbeat);
    node.midik = static_cast<uint16_t>(postick);
    const int loop = mainloop > 0 ? mainloop : 1;
    if (kblink::genSnapTo()) {
        const int cnt = mp->mtimercnt;
        mp->labcnt = static_cast<uint16_t>(cnt == 250 ? 250 : cnt % 250);
        for (int t = mp->labcnt; t >= 1; --t) {
            if (!tmonlyset.test(static_cast<size_t>(t)))
                continue;
            // Past the second 250 steps the pattern repeats at every further 250.
            int time;
            if (cnt <= 250)
                time = t % loop;
            else if (cnt <= 500)
                time = (t + 250) % loop;
            else
                time = (t + 250 * ((cnt - 1) / 250)) % loop;
            node.miditime = time;
            node.midion = false;
            appendchosen(node);
            node.midion = true;
            appendchosen(node);
            break;
        }
    } else if (!playpause || mp->repeatbool) {
        const int n = mp->numinloop > 0 ? mp->numinloop : 1;
        const int off = mp->mtimercnt % n;
        const int sel = mp->atloopSpin->Value();
        const int style = sel != 0 ? 0 : kblink::genRecStyle();
        node.midinote = static_cast<int16_t>(pc);
        node.midioct = static_cast<uint8_t>(pc);
        node.midion = true;
        node.midimoveud = true;
        const int sections = mp->samSpin->Value();
        for (int k = 0; k < sections; ++k) {
            if (sel != 0 && sel != k + 1)
                continue;
            const bool longsection = (style == 1 && k % 2 == 0) || (style == 2 && k % 3 == 0) ||
                                     (style == 3 && k % 3 != 2);
            node.miditime = (longsection ? n + n / 4 : n) * k + off;
            appendchosen(node);
        }
    }
    closechosen();
}

// The Play button's recording of one key: a note at the current step of every section.
void TPianoGraph::recordsections(int pc, int note, int chan, bool on)
{
    Tmidiplayer *mp = midiplayer;
    if (!markchosen(chan))
        return;
    const int n = mp->numinloop > 0 ? mp->numinloop : 1;
    int off = mp->mtimercnt % n;
    if (off == 0 && mp->mtimercnt >= n)
        off = n;
    if (!patloop->Checked() && !(playpause && !mp->repeatbool)) {
        midiftype node;
        node.vol = 97;
        node.midinote = static_cast<int16_t>(pc);
        node.midioct = static_cast<uint8_t>(pc);
        node.midinum = static_cast<int16_t>(note);
        node.midii = static_cast<uint16_t>(posbar);
        node.midij = static_cast<uint16_t>(posbeat);
        node.midik = static_cast<uint16_t>(postick);
        node.midion = on;
        node.midimoveud = true;
        node.midichan = static_cast<uint8_t>(chan);
        for (int k = 0; k < mp->samSpin->Value(); ++k) {
            node.miditime = n * k + off;
            appendchosen(node);
        }
    }
    closechosen();
}

// Note-offs for what notplayeddn left sounding on chan, recorded where the generator records.
void TPianoGraph::releasekeptnotes(int chan)
{
    if (chan < 1 || chan > 16 || distoff[chan].empty())
        return;
    const bool recording = (kblink::genPlay() || kblink::genStrum()) && kblink::genRec() && storeplay;
    for (int note = 20; note <= 120; ++note) {
        if (!distoff[chan].has(note))
            continue;
        // The distribution's notes: the chord's, and the strum's, which struck through its own record.
        PartNotes::releaseby({&chordnotes, midiplayer ? &midiplayer->strumnotes : nullptr}, note, chan);
        recordrow(0, 1, 1, note, false, chan);
        if (recording) {
            midiftype node;
            node.midinum = static_cast<int16_t>(note);
            node.miditime = midiplayer->mtimercnt - 1;
            node.midii = static_cast<uint16_t>(posbar);
            node.midij = static_cast<uint16_t>(posbeat);
            node.midik = static_cast<uint16_t>(postick);
            node.midichan = static_cast<uint8_t>(chan);
            // The release goes in front of the list's end node, so the players reach it.
            if (appendchosen(node))
                closechosen();
        }
        distoff[chan].remove(note);
    }
}

// ------------------------------------------------------------------ notplayeddn

void TPianoGraph::notplayeddn(int chn)
{
    Tmidiplayer *mp = midiplayer;
    // 1. display and sets
    if (!mp->Showloop->Checked())
        mp->keyplaying->setChecked(false);
    loaddriv(0);
    mp->setorig();
    midnumset.clear();
    if (!kblink::genPlayKp())
        tsetstrum.clear();
    // 2.
    if (distlist->Checked())
        chndx = 0;
    // 3.
    clearMarks(keypos, 3, 6);
    graphplay = false;
    // 4. key window walk; at either end the display octave hands over
    if (pdir != 1 && pdir != -1)
        pdir = 1;
    const int right = pdir == 1 ? 750 : 850;
    auto restart = [this](int steps) {
        lastneckpos = 0;
        pdir = 1;
        lastneckpos = static_cast<int16_t>(30 * steps);
        neckpos = static_cast<int16_t>(lastneckpos + keydis);
    };
    if (!pkeepposition->Checked()) {
        lastneckpos = static_cast<int16_t>(lastneckpos + 30 * pdir);
        neckpos = static_cast<int16_t>(lastneckpos + keydis);
    }
    if (neckpos > right) {
        if (moct == 0 || moct == -12) {
            (moct == 0 ? octRadio1 : octRadio2)->setChecked(true);
            restart(12);
        } else if (moct == 12) {
            lastneckpos = 0;
            neckpos = static_cast<int16_t>(keydis);
            tlastneckpos = 0;
        }
    } else if (neckpos <= keydis - 30) {
        if (moct == 0 || moct == 12) {
            (moct == 0 ? octRadio3 : octRadio2)->setChecked(true);
            restart(7);
        }
    }
    if (lastneckpos < -30) {
        lastneckpos = 470;
        neckpos = static_cast<int16_t>(470 + keydis);
        tlastneckpos = 470;
    }
    // 5.
    resetarps();
    // 6.
    zused = 0;
    // 7. Play Kp: the previous chord of this channel ends first
    if (kblink::genPlayKp() && !kblink::genStrum() && !mp->RepClick->Checked() && sourceActive())
        releasekeptnotes(chn);
    // 8. key choice
    const bool rotate = distlist->Checked();
    auto keep = [this](int note, int chan) {
        if (note >= 20 && note <= 120) {
            midnumset.add(note);
            if (chan >= 1 && chan <= 16)
                distoff[chan].add(note);
        }
    };
    if (!kblink::spread()) {
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s) {
                const int x = keyx(pc, s);
                if (x < lastneckpos || x > neckpos || !keypos[pc]->shown[s])
                    continue;
                if (!rotate || kblink::genPlayKp()) {
                    if (kblink::genPlayBend())
                        pbendchans = chanset32{1} << pianochan;
                } else {
                    chn = nextdistchan();
                    if (kblink::genPlayBend() && chn >= 1 && chn <= 16)
                        pbendchans |= chanset32{1} << chn;
                }
                keypos[pc]->marked[s] = true;
                const int note = keynote(pc, s);
                keep(note, chn);
                if (!kbfbon) {
                    appendtoarps(pc, s, note, false);
                    recordkey(pc, note, chn);
                    soundkey(pc, s, note, chn);
                    globnum = static_cast<int16_t>(note);
                    globchn = static_cast<int16_t>(chn);
                }
            }
        loaddriv(0);
    } else {
        // One key per pitch class, spread across the window, until every class has sounded.
        const pcset classes = shownclasses();
        int last = -20;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s) {
                const int x = keyx(pc, s);
                if (x < lastneckpos || x > neckpos || !keypos[pc]->shown[s])
                    continue;
                if ((zused >> pc) & 1u)
                    continue;
                if (!(x < last - 30 || x > last + 30))
                    continue;
                if (rotate) {
                    chn = nextdistchan();
                    if (kblink::genPlayBend() && chn >= 1 && chn <= 16)
                        pbendchans |= chanset32{1} << chn;
                } else if (kblink::genPlayBend()) {
                    pbendchans = chanset32{1} << pianochan;
                }
                last = x;
                zused |= 1u << pc;
                if (zused == classes)
                    zused = 0;
                keypos[pc]->marked[s] = true;
                const int note = keynote(pc, s);
                keep(note, chn);
                appendtoarps(pc, s, note, true);
                if (onptchan->Checked() || kbfbon)
                    continue;
                recordkey(pc, note, chn);
                soundkey(pc, s, note, chn);
            }
    }
    // 9. strum set
    if (kblink::genStrum() && !kblink::genPlayKp()) {
        tsetstrum = midnumset;
        mp->strmvar = 0;
    }
    // 10.
    if (fillbut->Caption() == "Fill")
        filltrig();
    // 11.
    handtoarps();
    // 12.
    if ((storeplay || mp->repeatbool) && kbfbon)
        AllChannel(false, 0);
}

// ------------------------------------------------------------------ release

void TPianoGraph::notplayedup(int chan)
{
    Tmidiplayer *mp = midiplayer;
    const bool rotate = distlist->Checked();
    if (mp->RepClick->Checked()) {
        if (rotate)
            chndx = 0;
        return;
    }
    // 1. the notes still sounding; a release logged here is not logged again in step 3
    noteset logged;
    if (!rotate && chan >= 1 && chan <= 16)
        logged = distoff[chan];
    if (rotate)
        for (int c = 1; c <= 16; ++c)
            releasekeptnotes(c);
    else
        releasekeptnotes(chan);
    // 2.
    if (rotate)
        chndx = 0;
    // 3. the marked keys of the window: recorded, and silenced on every channel under "Mute"
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            const int x = keyx(pc, s);
            if (x < lastneckpos || x > neckpos || !keypos[pc]->marked[s])
                continue;
            if (rotate)
                chan = nextdistchan();
            const int note = keynote(pc, s);
            if (note <= 20 || note >= 120)
                continue;
            if (!p2active && kblink::mixRec() && !mp->repeatbool && (storeplay || playpause))
                recordsections(pc, note, chan, false);
            if (!rotate) {
                if (miditextform->recording() && !midiIn(chan)) {
                    if (!logged.has(note))
                        recordrow(0, pc, s, note, false, chan);
                    chordnotes.release(note, chan);
                }
            } else if (ArpForm->Cycleonce->Checked()) {
                // "Mute" silences the key on every channel, as a sweep does: through the records
                // that hold it, by hand where none does.
                for (int c = 1; c <= 16; ++c)
                    if (!PartNotes::releaseany(note, c))
                        LayoutForm->NoteOff(note, 0, c);
            }
        }
    // What the chord still holds there (struck outside the kept range, or on a channel the
    // release no longer visits) ends too.
    endchord(rotate ? 0 : chan);
    // 4.
    if (keepshow->Checked())
        graphset = static_cast<pcset>(graphset | addshow);
}

// ------------------------------------------------------------------ Play button

void TPianoGraph::pplayButtMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *mp = midiplayer;
    if (storeplay && kbfbon)
        Cop2chan();
    if (!graphclick && !keepplay)
        clearMarks(keypos);
    if (Button != mbLeft)
        return;
    const bool running = !playpause || mp->repeatbool;
    if (running) {
        graphset = pmr2set;
        loaddriv(1);
        mp->setorig();
    }
    if (ArpForm->ArpOn->Checked())
        arpClear(ArpForm);
    if (ArpF3->ArpOn->Checked())
        arpClear(ArpF3);
    bool anymarked = false;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            if (!keypos[pc]->marked[s])
                continue;
            anymarked = true;
            const int note = keynote(pc, s);
            if (note <= 25 || note >= 99)
                continue;
            const int chan = distlist->Checked() ? nextdistchan() : pianochan;
            if ((rec->Checked() || kblink::mixRec()) && !mp->repeatbool && (storeplay || playpause))
                recordsections(pc, note, chan, true);
            recordrow(velocity(), pc, s, note, true, chan);
            if (!midiIn(chan))
                chordnotes.strike(note, velocity(), chan);
        }
    if (!anymarked && running)
        notplayeddn(pianochan);
    graphplay = anymarked;
    if (anymarked && (storeplay || playpause) && kbfbon)
        AllChannel(false, 0);
}

void TPianoGraph::pplayButtMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    Tmidiplayer *mp = midiplayer;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            if (!keypos[pc]->marked[s])
                continue;
            const int chan = distlist->Checked() ? nextdistchan() : pianochan;
            const int note = keynote(pc, s);
            if (note <= 25 || note >= 99)
                continue;
            if (kblink::mixRec() && !mp->repeatbool && (storeplay || playpause))
                recordsections(pc, note, chan, false);
            recordrow(97, pc, s, note, false, chan);
            chordnotes.release(note, chan);
        }
    if (!(playpause && !mp->repeatbool) && !graphplay)
        notplayedup(pianochan);
    // The button sounds only while it is held: what the press struck ends here, also where
    // the "R.C./List" rotation took the release to other channels than the press.
    endchord();
}

void TPianoGraph::endchord(int chan)
{
    chordnotes.endwhere([chan](int c, int) { return chan == 0 || c == chan; },
                        [this](int c, int note) {
                            recordrow(0, 1, 1, note, false, c);
                            distoff[c].remove(note);
                        });
}

// ------------------------------------------------------------------ all notes off and buttons

void TPianoGraph::newmidioutreset()
{
    // Many routines of one clock tick may ask for it; within a tick it goes out again only
    // when a note was started since the last sweep.
    if (midiplayer && midiplayer->intick) {
        if (resettick == midiplayer->tickcount && resetnoteons == LayoutForm->noteOnsSent)
            return;
        resettick = midiplayer->tickcount;
        resetnoteons = LayoutForm->noteOnsSent;
    }
    // Every key of the window ends through the records that hold it, so none of them goes on
    // claiming a note the sweep ended; a key no record holds gets its note-off by hand.
    for (int note = SweepWindow::low; note <= SweepWindow::high; ++note)
        for (int chan = 1; chan <= 16; ++chan)
            if (SweepWindow::covers(chan, note) && !PartNotes::releaseany(note, chan))
                LayoutForm->NoteOff(note, 0, chan);
    for (int i = 1; i <= 6; ++i)
        if (TArpBase *w = arpwindow(i))
            w->forgetsilenced(SweepWindow::low, SweepWindow::high, SweepWindow::drums);
    // The chord players end what the sweep left out (channel 10, notes outside it).
    endchord();
}

void TPianoGraph::Button1Click(TObject *)
{
    LayoutForm->midiOutReset();
    newmidioutreset();
}

void TPianoGraph::Button2Click(TObject *) { kblink::showKeyboardInstrument(pianochan); }

void TPianoGraph::keepbendClick(TObject *)
{
    if (!keepbend->Checked())
        LayoutForm->undopitchbend();
}
