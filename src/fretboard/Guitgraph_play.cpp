// Voicing, sounding and releasing the shown chord, and the hand-off to the arpeggiators.
#include "fretboard/Guitgraph.h"

#include "arps/Arp.h"
#include "editors/LoopNotes.h"
#include "fretboard/FbArps.h"
#include "fretboard/FbLinks.h"
#include "fretboard/FretReplace.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>

namespace {
bool midiIn(int chan) { return chanHas(midiplayer->midiinchans, chan); }

// The list window that asked for sound is the one whose play box is on.
bool sourceActive()
{
    const bool scales = kblink::scalesPlayed();
    return (kblink::genPlay() && !scales) || (scales && kblink::scalesPlay());
}

// Row of the keyboard's chosen list in the Mix window: 0 Main, 1 Acc, 2 Acc2.
int mixRow()
{
    if (PianoGraph->setmain->Checked())
        return 0;
    return PianoGraph->setacc->Checked() ? 1 : 2;
}

int nextDistChan(int16_t &chndx)
{
    // The step comes before the read, so a chndx of 0 yields slot 1 first. After slot 5 the index
    // becomes 6 and falls back to 1; callers set chndx to 0 to restart the cycle.
    ++chndx;
    if (chndx > 5 || chndx < 1)
        chndx = 1;
    return PianoGraph->distar3[chndx];
}

midiftype listNode(int note, int chn)
{
    midiftype node;
    node.vol = midiplayer->vollast;
    node.midinum = static_cast<int16_t>(note);
    node.midichan = static_cast<uint8_t>(chn);
    node.midii = static_cast<uint16_t>(posbar);
    node.midij = static_cast<uint16_t>(posbeat);
    node.midik = static_cast<uint16_t>(postick);
    return node;
}

// Marks the recorded channel in the Mix window and the playing slot as changed.
bool markChosen(int chn)
{
    // Without a chosen list nothing is marked, and false tells the caller to skip its append.
    // Success has side effects, so both callers test it after their other conditions.
    if (!PianoGraph->chosenlist())
        return false;
    kblink::mixMark(mixRow(), chn);
    Tmidiplayer *mp = midiplayer;
    if (mp->linkms.inRange(mp->buttnon))
        mp->linkms[mp->buttnon] = true;
    return true;
}
}  // namespace

int fbVelocity() { return std::clamp<int>(midiplayer->vollast, 0, 127); }

void TGuitarGraph::appendRecEvent(int vol, int midinote, int midioct, int midinum, bool on,
                                  int chan)
{
    if (!miditextform->recording())
        return;
    rectype row;
    row.vol = static_cast<uint8_t>(vol);
    row.midinote = static_cast<uint8_t>(midinote);
    row.midioct = static_cast<uint8_t>(midioct);
    row.midinum = static_cast<uint8_t>(midinum);
    row.midion = on;
    row.midichan = static_cast<uint8_t>(chan);
    miditextform->appendrow(row);
}

// The generator's "Rec": the voiced note written into the keyboard's chosen list.
void TGuitarGraph::recordRec(int pc, int note, int chn)
{
    // The note is placed in one of two ways: with snap on, as an off and on pair at one enabled
    // snap position; otherwise as one on note in each selected section of the loop, provided
    // playpause is off.
    Tmidiplayer *mp = midiplayer;
    if (!kblink::genRec() || !(kblink::genPlay() || kblink::genStrum()) || !storeplay ||
        mp->repeatbool)
        return;
    if (!markChosen(chn))
        return;
    midiftype node = listNode(note, chn);
    if (kblink::genSnapTo()) {
        const int clock = mp->mtimercnt;
        mp->labcnt = static_cast<uint16_t>(fret::snapPosition(clock));
        // Searches downward from the snapped position for the nearest one enabled in tmonlyset.
        // With labcnt 6 and only 2 and 5 enabled, k stops at 5; with none enabled, no node is
        // appended.
        for (int k = mp->labcnt; k >= 1; --k) {
            if (!PianoGraph->tmonlyset.test(static_cast<size_t>(k)))
                continue;
            node.miditime = fret::snapTime(k, clock, mainloop);
            // One node is appended twice at the same miditime, as an off and then as an on, so
            // keep this order.
            node.midion = false;
            PianoGraph->appendchosen(node);
            node.midion = true;
            PianoGraph->appendchosen(node);
            break;
        }
    } else if (!playpause) {
        // Held to at least 1 because n is a divisor. With n 96 and a clock of 250, pos is 250 -
        // 192 = 58.
        const int n = std::max<int>(1, mp->numinloop);
        const int pos = mp->mtimercnt % n;
        // A value of 0 writes to every section and lets genRecStyle choose the style; any other
        // value keeps just that section, counted from 1, and forces style 0. With 3, only j = 2
        // passes.
        const int sel = mp->atloopSpin->Value();
        const int style = sel != 0 ? 0 : kblink::genRecStyle();
        node.midinote = static_cast<int16_t>(pc);
        node.midioct = static_cast<uint8_t>(pc);
        node.midion = true;
        node.midimoveud = true;
        for (int j = 0; j < mp->samSpin->Value(); ++j) {
            if (sel != 0 && sel != j + 1)
                continue;
            node.miditime = fret::sectionStart(style, j, n) + pos;
            PianoGraph->appendchosen(node);
        }
    }
    PianoGraph->closechosen();
}

// ------------------------------------------------------------------ notplayeddn

void TGuitarGraph::notplayeddn(int chn)
{
    // Chooses and marks a new voicing, then strikes and records it as the settings allow. The
    // marks in fretpos and the notes in distoff stay behind for notplayedup, which ends the chord
    // from them.
    Tmidiplayer *mp = midiplayer;
    // 1. draw and publish the chord tones
    loaddriv(0);
    fretorigtmp = true;
    mp->setorig();
    fretorigtmp = false;
    // 2.
    midnumset.clear();
    // With genPlayKp on, tsetstrum keeps its former notes through this step, and step 9 does not
    // replace them either.
    if (!kblink::genPlayKp())
        tsetstrum.clear();
    const bool rotate = PianoGraph->distlist->Checked();
    if (rotate)
        chndx = 0;
    // 3. one note per channel / replace from the views
    const bool kb1 = kb1on;
    chanset32 target = 0;
    if (kb1 || kbfbon) {
        // The mask keeps bits 1 to 16 and drops bit 0. If the result is 0, the channel search
        // below accepts the next channel at once, but noteperchn is not called.
        target = fblink::playerChanset() & fblink::playerChansUsed() & 0x1FFFEu;
        // Discards the caller's channel so that the first step below gives 0 % 16 + 1 = 1. With
        // kbfbon alone, chn stays 0 unless the rotation sets it, and the 1 to 16 checks then block
        // both distoff and strike.
        chn = 0;
        if (!mp->RepClick->Checked() && Generate->docopchan && !p2active && !fblink::modeSpined())
            fblink::activeCop2chan();
    }
    // 4.
    clearMarks(fretpos);
    graphplay = false;
    // 5. the fret window walks; at either end the octave hands over
    fret::FretWindow w{fretwinlo, fretwinhi, dir, firstpos};
    const int octave = fret::walkFretWindow(w, KeepPosition->Checked(), fretdis, moct);
    fretwinlo = w.lo;
    fretwinhi = w.hi;
    dir = static_cast<int16_t>(w.dir);
    firstpos = w.firstpos;
    if (octave != moct)
        (octave == 24 ? octRadio1 : octave == 12 ? octRadio2 : octRadio3)->setChecked(true);
    // 6. arpeggiators taking list chords start empty
    if (arp1run || arp2run || arp3run)
        fbarps::resetListArps();
    // 7. + 8. the voicing
    voicecnt = 0;
    const bool spread = Form1->Spread2->Checked();
    bool stringOk[7] = {};
    for (int s = 1; s <= 6; ++s)
        stringOk[s] = strs[s]->Checked() && stplay[s];
    // The voicing is struck at once when neither strum nor genPlayKp is on, or when both are on
    // together with spread. With strum alone it stays silent here, and step 9 keeps its notes in
    // tsetstrum.
    const bool sounding = sourceActive() &&
                          ((!kblink::genStrum() && !kblink::genPlayKp()) ||
                           (spread && kblink::genStrum() && kblink::genPlayKp()));
    for (const fret::Cell &cell : fret::chooseVoicing(fretpos, stringOk, fretwinlo, fretwinhi, spread)) {
        const int pc = cell.pc, s = cell.s;
        ++voicecnt;
        fretpos[pc]->marked[s] = true;
        if (kb1) {
            // The next channel, and the next one in the target set when there is one.
            for (int tries = 0; tries < 16; ++tries) {
                // Sixteen tries visit each channel once, so the loop ends even if nothing matches.
                // From 3 with targets 2 and 7 it steps 4, 5, 6, 7 and stops; after 16 comes 1.
                chn = chn % 16 + 1;
                if (target == 0 || chanHas(target, chn))
                    break;
            }
        }
        if ((rotate || kb1) && (!spread || !kblink::genPlayKp()))
            chn = nextDistChan(chndx);
        const int note = cellnote(pc, s);
        // These bounds match the 20 to 120 loop in notplayedup and must change with it, or notes
        // kept in distoff would be missed there. A struck note outside them is left for endchord.
        if (note >= 20 && note <= 120) {
            midnumset.add(note);
            if (chn >= 1 && chn <= 16)
                PianoGraph->distoff[chn].add(note);
        }
        // Pitches 26 to 98 pass. With kb1 the pitch is written over mainst's notes on that
        // channel; with kbfbon alone nothing happens here, as AllChannel may rewrite the lists
        // after the loop; otherwise the list arpeggiators get it.
        if (note > 25 && note < 99) {
            if (kb1) {
                if (target != 0)
                    noteperchn(static_cast<int16_t>(pc), static_cast<uint16_t>(note),
                               static_cast<int16_t>(chn));
            } else if (!kbfbon) {
                fbarps::appendToListArps(pc, s, note, spread);
            }
        }
        if (!p2active)
            recordRec(pc, note, chn);
        if (sounding && chn >= 1 && chn <= 16 && !midiIn(chn)) {
            PianoGraph->chordnotes.strike(note, fbVelocity(), chn);
            appendRecEvent(fbVelocity(), pc, s, note, true, chn);
        }
        globnum = static_cast<int16_t>(note);
        globchn = static_cast<int16_t>(chn);
    }
    // 9. strum set
    if (kblink::genStrum() && !kblink::genPlayKp())
        tsetstrum = midnumset;
    // 10.
    fbarps::handToListArps();
    // 11.
    if ((storeplay || mp->repeatbool) && kbfbon)
        AllChannel();
    // The voicing bars show at the next paint.
    board->Invalidate();
}

void TGuitarGraph::AllChannel()
{
    // Rewrites a note list from the cells notplayeddn marked, or from the chord set gmr2set when
    // no cell is marked. Player 1 needs storeplay or repeatbool; player 2 needs p2play and an
    // existing zmidiplayer, and works on mainst.
    Tmidiplayer *mp = midiplayer;
    const voicetable &lonums = LayoutForm->lonums;
    fretreplace::Marked marks;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            if (fretpos[pc] && fretpos[pc]->marked[s]) {
                marks.any = true;
                const int note = lonums[pc][s].note + moct;
                if (note >= 16 && note <= 103) {
                    marks.notes.add(note);
                    marks.cls[size_t(note)] = uint8_t(pc);
                }
            }
    const edits::NoteOff off = loopnotes::off();
    if (!p2active && (storeplay || mp->repeatbool)) {
        // The target list and its channels as the keyboard view's source radios choose them.
        midifpointer head = mainst;
        chanset32 chans = mp->chanset;
        if (!PianoGraph->setmain->Checked()) {
            const bool acc = PianoGraph->setacc->Checked();
            head = acc ? mp->mfsustst : mp->ntrlst;
            chans = acc ? mp->chans2used : mp->chanset3;
        }
        if (PianoGraph->falled && PianoGraph->mr2setcnt > 7)
            chans = ALLBUT10;
        if (!mp->RepClick->Checked())
            mp->Cop2chan();
        if (!marks.any && midiplayer->replacegroup->arrange->Checked()) {
            midiplayer->replacegroup->arange(gmr2set);
            return;
        }
        // Lives to the end of this branch, so it spans both rewrites. The arrange path returns
        // before it is made.
        ClockHold hold(mp->Timer1, mp->dotimer, mp->onmidiclock());
        if (!marks.any) {
            fretreplace::classmap(head, gmr2set, mp->chanset, mp->mtspv, lonums, off);
        } else {
            const int32_t from = mp->loopfromvar, to = mp->looptovar;
            fretreplace::dealout(head, marks, chans, [from, to](const midiftype &n) {
                return (!selfilter || n.proll) && n.miditime >= from && n.miditime <= to;
            }, off);
        }
    } else if (p2active && p2play && zmidiplayer) {
        Tzmidiplayer *z = zmidiplayer;
        z->Cop2chan();
        if (!marks.any)
            fretreplace::classmap(mainst, gmr2set, z->chanset, z->mtspv, lonums, off);
        else
            fretreplace::notemap(mainst, marks, z->chanset, z->mtspv, off);
    }
}

// ------------------------------------------------------------------ release

void TGuitarGraph::notplayedup(int chn)
{
    // Works in two passes: first the notes kept in distoff, then the marked cells, which either
    // refill the trigger pattern or write releases to the chosen list. RepClick skips the first
    // pass but not the second.
    Tmidiplayer *mp = midiplayer;
    const bool rotate = PianoGraph->distlist->Checked();
    // 1. what the voicing left sounding
    if (!mp->RepClick->Checked()) {
        const bool toList = (kblink::genPlay() || kblink::genStrum()) && kblink::genRec() && storeplay;
        auto release = [&](int c) {
            noteset &kept = PianoGraph->distoff[c];
            if (kept.empty())
                return;
            for (int note = 20; note <= 120; ++note) {
                if (!kept.has(note))
                    continue;
                PianoGraph->chordnotes.release(note, c);
                appendRecEvent(0, 1, 1, note, false, c);
                if (rotate && toList) {
                    midiftype node = listNode(note, c);
                    node.vol = 0;
                    node.miditime = mp->mtimercnt - 1;
                    if (PianoGraph->appendchosen(node))
                        PianoGraph->closechosen();
                }
                kept.remove(note);
            }
        };
        if (rotate) {
            for (int c = 1; c <= 16; ++c)
                release(c);
        } else if (chn >= 1 && chn <= 16) {
            release(chn);
        }
    }
    // 2.
    if (rotate)
        chndx = 0;
    // 3. the voiced cells: into the trigger pattern, or released and written to the list
    if (!ArpForm->ArpOn->Checked() || storeplay) {
        const bool trig = onptchan->Checked();
        if (trig)
            trigacc2.clear();
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s) {
                const int x = fretpos[pc]->pos[s].x;
                if (!fretpos[pc]->marked[s] || !stplay[s] || x < fretwinlo || x > fretwinhi)
                    continue;
                if (rotate)
                    chn = nextDistChan(chndx);
                const int note = cellnote(pc, s);
                if (trig) {
                    // Each pitch class holds one pitch, so a higher string number overwrites a
                    // lower one. The clamp makes the value fit uint8_t, while trigacc2 gets the
                    // note unclamped.
                    onpt[pc] = static_cast<uint8_t>(std::clamp(note, 0, 255));
                    trigacc2.add(note);
                    for (int n = 31; n <= 120; ++n) {
                        if (!nmset.has(n))
                            continue;
                        PianoGraph->chordnotes.release(n, chn);
                        int k = 0;
                        for (int q = 1; q <= 12; ++q)
                            for (int col = 1; col <= 6; ++col)
                                if (LayoutForm->plonums[q][col].note + moct == n)
                                    k = q;
                        appendRecEvent(0, k, 0, n, false, chn);
                    }
                    // Emptied by the first cell, so later cells in this pass do not release the
                    // same notes again.
                    nmset.clear();
                    continue;
                }
                if (note <= 25 || note >= 99)
                    continue;
                // markChosen stands last because it marks the slot as changed; the && keeps it
                // from running when an earlier test fails.
                if (kblink::mixRec() && !mp->repeatbool && (storeplay || playpause) &&
                    markChosen(chn)) {
                    const int n = std::max<int>(1, mp->numinloop);
                    int pos = mp->mtimercnt % n;
                    // At an exact multiple the remainder is 0, which would put the release at the
                    // section's start. With n 96 and a clock of 192, pos becomes 96; a clock of 0
                    // stays 0.
                    if (pos == 0 && mp->mtimercnt >= n)
                        pos = n;
                    // repeatbool is already false in this block, so the second half simply means
                    // that playpause is off.
                    if (!fblink::time2() && !(playpause && !mp->repeatbool)) {
                        midiftype node = listNode(note, chn);
                        node.vol = 97;
                        node.midinote = static_cast<int16_t>(pc);
                        node.midioct = static_cast<uint8_t>(pc);
                        node.midion = false;
                        node.midimoveud = true;
                        for (int c = 0; c < mp->samSpin->Value(); ++c) {
                            node.miditime = pos + c * n;
                            PianoGraph->appendchosen(node);
                        }
                    }
                    PianoGraph->closechosen();
                }
                // Released above already; while recording the cell's own release is written.
                if (miditextform->recording()) {
                    appendRecEvent(0, pc, s, note, false, chn);
                    PianoGraph->chordnotes.release(note, chn);
                }
            }
    }
    // What the board's players still hold there ends too: notes played at once by "3", notes
    // outside the kept range, a release the rotation took to other channels.
    if (!mp->RepClick->Checked())
        PianoGraph->endchord(rotate ? 0 : chn);
    // 4.
    loaddriv(0);
}

void TGuitarGraph::noteperchn(int16_t vz, uint16_t vnum, int16_t vchn)
{
    if (!fblink::loopRep()) {
        fblink::loopfromvar() = 0;
        fblink::looptovar() = mainloop;
    }
    const chanset32 chans = fblink::playerChanset();
    for (midifpointer p = mainst; p && p->link; p = p->link) {
        // Bit 7 is masked off before comparing, so 0x83 counts as channel 3.
        const int c = p->midichan & 0x7F;
        if (c != vchn || !chanHas(chans, c))
            continue;
        if (p->miditime < fblink::loopfromvar() || p->miditime > fblink::looptovar())
            continue;
        // Only the two pitch fields change, so the notes' times and the list order stay as they
        // were.
        p->midinum = static_cast<int16_t>(vnum);
        p->midinote = vz;
    }
}
