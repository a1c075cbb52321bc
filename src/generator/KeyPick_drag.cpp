// The Scale List as a playing surface: row drawing, press, drag, release, double click and the
// store keys of its list.
#include "generator/KeyPick.h"
#include "editors/LoopNotes.h"

#include "arps/Arp.h"
#include "chordlists/RelLinks.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "generator/ScaleFit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Spelling.h"
#include "midi/layout.h"
#include "player/ClockHold.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <cstring>

namespace {

bool fretVoicings() { return Form1 && Form1->Fretboard1->Checked(); }
bool kbVoicings() { return Form1 && Form1->Keyboard1->Checked(); }
bool dark() { return Form1 && Form1->drkskn; }

}  // namespace

// ------------------------------------------------------------------ drawing

void TKeyPickForm::KeyPickListDrawItem(TControl *, int Index, TRect Rect, TCanvas &Canvas)
{
    // Index counts from 0 but extcolorar from 1, so Index + 1 must stay within the 200 colour
    // rows.
    if (Index < 0 || Index >= keypick::COLOURROWS || Index >= KeyPickList->Items().Count())
        return;
    const std::string text = KeyPickList->Items().Strings(Index);
    if (text.empty())
        return;
    Canvas.FillRect(Rect);
    const TColor plain = dark() ? clWhite : clBlack;
    bool colouring = !Form1->scalebut;
    int cell = 0;
    const int last = std::min<int>(90, int(text.size()));
    for (int i = 1; i <= last; ++i) {
        // The first dash ends the note colours. Seven notes of three letters fill 21 characters,
        // two blanks follow and the dash is character 24, so the scale name starts in cell 9 with
        // the plain colour.
        if (text[size_t(i - 1)] == '-')
            colouring = false;
        // Three characters share a cell and its colour: characters 1 to 3 are cell 1, 4 to 6 cell
        // 2. That matches rowColours() in letter display, where each note takes three characters.
        if (i % 3 == 1) {
            ++cell;
            Canvas.Font().setColor(colouring && cell <= keypick::CELLS ? extcolorar[Index + 1][cell] : plain);
        }
        Canvas.TextOut(Rect.Left + 10 * i, Rect.Top + 1, std::string(1, text[size_t(i - 1)]));
    }
}

// ------------------------------------------------------------------ press

bool TKeyPickForm::playOnRelease() const
{
    // The repeat box is read from whichever player is active; stored playback with repeat on
    // suppresses playing on release even when Play is checked.
    const bool rep = p2active ? zmidiplayer->RepClick->Checked() : midiplayer->RepClick->Checked();
    return play->Checked() && !(storeplay && rep);
}

void TKeyPickForm::KeyPickListMouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    klistplayed = false;
    // The press point is kept before any early return, since the move handler measures its dead
    // zone from it and the release handler compares X with it.
    downx = X;
    downy = Y;
    const int row = selectedRow();
    if (Button != mbLeft || !row)
        return;
    if (!playOnRelease() && !mp->Showloop->Checked())
        return;
    graphset = rowScale(row);
    if (kbVoicings()) {
        kb->loaddriv(0);
        if (mp->RepClick->Checked() && mp->Showloop->Checked() && mp->Showloop->Caption() == "Lp2" &&
            mp->samsp > 1 && mp->repshowloop >= 1 && mp->repshowloop <= 20) {
            // k names the history slot, checked to be 1..20 above. The scale, its shown positions
            // and the caption are stored there, and the handler returns without reaching
            // setorig(). A pitch class without a keypos entry is stored as not shown.
            const int k = mp->repshowloop;
            kb->hislist[k] = graphset;
            for (int pc = 1; pc <= 12; ++pc)
                for (int o = 1; o <= 6; ++o)
                    kb->hislistint[k][pc][o] = keypos[pc] ? keypos[pc]->shown[o] : false;
            kb->setformname(1);
            kb->hislistcap[k] = kb->Caption();
            genlink::ShowloopClick();
            return;
        }
    } else {
        GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
    }
    mp->setorig();
    kb->setformname(1);
}

// ------------------------------------------------------------------ drag

void TKeyPickForm::releaseSounding(bool fret)
{
    TPianoGraph *kb = PianoGraph;
    genlink::endDragChord(kb->distlist->Checked(), fret ? GuitarGraph->midnumset : kb->midnumset,
                          fret ? GuitarGraph->guitarchan : Generate->outputchan);
}

// Moves stored notes one step towards the scale in the direction of dragdir. First come the
// fretboard's trigger notes, then the list chosen by the keyboard's radios; the mouse button
// decides which notes of a filtered list take part.
void TKeyPickForm::dragStoredNotes(TMouseButton button)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    const bool midiclock = Form1 && Form1->Defain->Checked();
    // The whole walk runs with the clock held: no tick sees a half-moved list.
    ClockHold hold(mp->Timer1, mp->dotimer, midiclock);
    kb->setnamev = false;
    const int sec = mp->atloopSpin->Value();
    const int32_t looplen = kb->setmain->Checked() ? mainloop
                            : kb->setacc->Checked() ? mp->accLoopLength()
                                                    : acc2loop;
    // Sections count from 1: numinloop 400 and section 3 give the window 800..1200. Section 0
    // falls back to the last one played here; without loop repeat it means the whole loop, and any
    // other section leaves the window as it was.
    if (fblink::loopRep()) {
        const int s = sec != 0 ? sec : mp->lastl;
        mp->loopfromvar = mp->numinloop * (s - 1);
        mp->looptovar = mp->numinloop * s;
    } else if (sec == 0) {
        mp->loopfromvar = 0;
        mp->looptovar = looplen;
    }
    const noteset target = genlink::orig();
    const int step = dragdir;
    // c. the fretboard's trigger notes
    if (mp->trigchange->Checked() && GuitarGraph->onptchan->Checked()) {
        if (GuitarGraph->trigaccf) {
            // The walk stops at the node whose link is null, so the tail node is never moved.
            for (midifpointer n = mp->gmmf1st; n && n->link; n = n->link) {
                const int16_t before = n->midinum;
                if (button == mbLeft)
                    n->midinum = int16_t(genfit::stepInto(n->midinum, step, target, 20, 120));
                // A step that leaves 20..120 is undone, so a trigger note at the edge stays where
                // it was.
                if (n->midinum > 120 || n->midinum < 20)
                    n->midinum = before;
            }
        } else {
            for (int pc = 1; pc <= 12; ++pc) {
                if (GuitarGraph->onpt[pc] <= 30)
                    continue;
                const int v = genfit::stepInto(GuitarGraph->onpt[pc], step, target, 20, 120);
                // The range test comes before the narrowing to uint8_t, so a failed step leaves
                // the slot unchanged.
                if (v >= 20 && v <= 120)
                    GuitarGraph->onpt[pc] = uint8_t(v);
            }
        }
    }
    // d. the notes of the list the keyboard's radios choose
    const bool main = kb->setmain->Checked();
    // The list head and the channel mask below follow the same radio choice and must stay paired,
    // or notes would be tested against another list's channels.
    const midifpointer head = main ? mainst : kb->setacc->Checked() ? mp->mfsustst : mp->ntrlst;
    const chanset32 chans = main ? mp->chanset : kb->setacc->Checked() ? mp->chans2used : mp->chanset3;
    const bool filtered = genlink::useflt() && (mp->kblpleft || mp->secdancemid);
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (n->midichan == 10 || n->miditime > looplen || !(chans & (chanset32{1} << n->midichan)) || !n->midimoveud)
            continue;
        if (main && (n->miditime < mp->loopfromvar || n->miditime > mp->looptovar))
            continue;
        // With this option on, notes already in the scale stay put and only outside notes are
        // pulled in.
        if (main && genlink::repclickstay() && target.has(n->midinum))
            continue;
        // The release takes the old pitch and channel, so it has to run before midinum changes;
        // afterwards the old pitch would no longer be in the node.
        loopnotes::release(n->midinum, n->midichan);
        const int16_t numtmp = n->midinum;
        bool foun = false;
        if (filtered) {
            // The time within a 250 span is looked up in the pattern: 1130 gives 130. The left
            // button moves notes inside the pattern, the right button those outside it.
            const bool inpat = kb->tmonlyset.test(size_t(n->miditime % 250));
            if (n->midion && (button == mbLeft ? inpat : !inpat)) {
                const int to = genfit::stepInto(n->midinum, step, target, 20, 120);
                if (to >= 20 && to <= 120 && to != n->midinum) {
                    foun = true;
                    // findoff gets both the old and the new pitch, and runs while the node still
                    // holds the old one.
                    kb->findoff(numtmp, int16_t(to), n->midichan, n->miditime);
                    scalefit::shiftNode(*n, to - n->midinum);
                }
            }
        } else {
            // With selfilter off either button moves every note that got this far; with it on,
            // left moves the proll notes and right the others.
            const bool pick = !selfilter || (button == mbLeft ? n->proll : !n->proll);
            if (pick)
                n->midinum = int16_t(genfit::stepInto(n->midinum, step, target, 20, 120));
        }
        // A note that met no scale note keeps its pitch (and its class, when it had moved).
        if (n->midinum < 0 || n->midinum > 127 || !target.has(n->midinum)) {
            // Undoes the shift with the opposite step: a note taken from 60 to 62 is shifted by
            // -2. Only the filtered branch sets foun, since the other one changes midinum alone.
            if (foun)
                scalefit::shiftNode(*n, numtmp - n->midinum);
            n->midinum = numtmp;
        }
    }
}

void TKeyPickForm::KeyPickListMouseMove(TObject *, TShiftState Shift, int X, int Y)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // Exactly one mouse button must be down; an extra key or a second button makes both tests fail
    // and the drag is ignored.
    const bool left = Shift == TShiftState{ssLeft}, right = Shift == TShiftState{ssRight};
    if (!left && !right)
        return;
    // Dead zone around the press: more than 10 pixels sideways or 5 up or down starts the drag.
    if (!(X > downx + 10 || X < downx - 10 || Y > downy + 5 || Y < downy - 5))
        return;
    const int row = selectedRow();
    if (!row)
        return;
    const bool sameRow = row == lastindx;
    // On the same row a step needs 16 pixels. The early return leaves lastx alone, so small moves
    // add up: from 100, a move to 110 does nothing and one to 116 steps. Meanwhile the arpeggiator
    // trigger may replay stored notes when the last digit of X equals poffvar.
    if (std::abs(X - lastx) < 16 && sameRow) {
        if (mp->arptrigplyr && Generate && X % 10 == Generate->poffvar)
            for (int i = 0; i < ArpForm->trigplyrspin->Value(); ++i)
                mp->playstored();
        return;
    }
    const TMouseButton button = left ? mbLeft : mbRight;
    // 1.
    downx = downy = 0;
    // 2.
    if (sameRow) {
        // Staying on the row walks the voicing sideways, so position keeping is off and both
        // instruments get the direction. A new row turns it on and loads that row's scale instead.
        kb->pkeepposition->setChecked(false);
        GuitarGraph->KeepPosition->setChecked(false);
        dragdir = int16_t(X > lastx ? 1 : -1);
        GuitarGraph->dir = dragdir;
        kb->pdir = dragdir;
    } else {
        kb->pkeepposition->setChecked(true);
        GuitarGraph->KeepPosition->setChecked(true);
        graphset = rowScale(row);
        if (fretVoicings()) {
            GuitarGraph->gmr2set = graphset;
            GuitarGraph->loaddriv(0);
        } else {
            kb->loaddriv(0);
        }
        mp->setorig();
    }
    // Matters for a row change, where a sideways move of under 10 pixels keeps the previous
    // direction; on the same row it repeats the result above.
    if (X >= lastx + 10)
        dragdir = 1;
    else if (X <= lastx - 10)
        dragdir = -1;
    const bool onenote = kb1on || kbfbon;
    // 3. sounding
    if (play->Checked()) {
        const bool strum = Generate->Strum->Checked() && !Generate->playkp;
        if (fretVoicings()) {
            releaseSounding(true);
            GuitarGraph->notplayeddn(GuitarGraph->guitarchan);
            if (strum)
                GuitarGraph->tsetstrum = GuitarGraph->midnumset;
        } else {
            if (!onenote)
                releaseSounding(false);
            kb->listmove = true;
            // Tells the release handler that the keyboard sounded during this drag, so it resets
            // the MIDI output.
            klistplayed = true;
            kb->notplayeddn(Generate->outputchan);
            kb->listmove = false;
            if (strum)
                kb->tsetstrum = kb->midnumset;
        }
    }
    // 4.
    if (!onenote) {
        const noteset target = genlink::orig();
        // 5. trigger patterns, walked only on the same row and never put back
        if (sameRow && kb->trigchange) {
            // Slots at or below the threshold are skipped and stay as they are; the clamp keeps
            // the stepped value within MIDI's 0..127 before it is narrowed.
            const auto walkPattern = [&](Array1<uint8_t, 12> &pat, int above) {
                for (int pc = 1; pc <= 12; ++pc)
                    if (pat[pc] > above)
                        pat[pc] = uint8_t(std::clamp(genfit::stepInto(pat[pc], dragdir, target, 30, 120), 0, 127));
            };
            if (kb->onptLp->Checked() && !kb->holdonptlp) {
                if (genlink::lpnew())
                    walkPattern(kb->onptloop2, 20);
                walkPattern(kb->onptloop, 20);
            }
            if (kb->onptchan->Checked() && !kb->holdonptchan)
                walkPattern(kb->onpt, 20);
            if (kb->acctrig->Checked() && !kb->holdacc) {
                walkPattern(kb->onptacc, 4);
                for (int pc = 1; pc <= 12; ++pc)
                    kb->chnopt[pc] = kb->onptacc[pc];
                // Slots 13..16 repeat the first four: 13 takes onptacc[1] and 16 takes onptacc[4].
                for (int c = 13; c <= 16; ++c)
                    kb->chnopt[c] = kb->onptacc[c - 12];
            }
        }
        // 6. stored notes
        if ((storeplay || mp->repeatbool) && mp->RepClick->Checked() && sameRow)
            dragStoredNotes(button);
        // 7. arpeggiators, left drags on the same row
        if (sameRow && left) {
            static const int order[6] = {1, 3, 2, 4, 6, 5};
            for (int i : order) {
                // An arpeggiator takes part only when its window is open and not minimised or
                // maximised, its list option is on, and it isn't playing stores, unless recstore
                // is set.
                TArpBase *a = arpwindow(i);
                if (!a || !a->Showing() || a->WindowState() != wsNormal || !a->listclk->Checked() ||
                    (a->playstoresbool && !a->recstore))
                    continue;
                noteset taken;
                a->curset.clear();
                // The stored count is held to the array's size, so a stale count can't index past
                // its end.
                const int cnt = std::clamp<int>(a->arparcnt, 0, int(a->arprec.size()));
                for (int r = 0; r < cnt; ++r) {
                    int16_t &note = a->arprec[size_t(r)].arpnotes;
                    if (note <= 30)
                        continue;
                    const int16_t before = note;
                    int v = note;
                    // Steps at least once, then on to the next scale note that no earlier entry of
                    // this arpeggiator has taken. With 60, 64 and 67 in the scale, 60 and 62 going
                    // up become 64 and 67. Leaving 19..121 ends the search, and the old note is
                    // kept.
                    do
                        v += dragdir;
                    while (v >= 19 && v <= 121 && !(target.has(v) && !taken.has(v)));
                    note = int16_t(v < 20 || v > 120 ? before : v);
                    if (r > 0) {
                        // A leap of more than an octave from the previous entry is folded by one
                        // octave: after 60, a 74 becomes 62.
                        const int prev = a->arprec[size_t(r - 1)].arpnotes;
                        if (note - prev > 12)
                            note = int16_t(note - 12);
                        else if (prev - note > 12)
                            note = int16_t(note + 12);
                    }
                    // curset gets only notes within the arpeggiator's own range, while taken
                    // records every valid note so later entries avoid it.
                    if (note >= a->tr.setLo && note <= a->tr.setHi)
                        a->curset.add(note);
                    if (note >= 0 && note <= 127)
                        taken.add(note);
                }
            }
        }
    }
    // 8.
    lastindx = int16_t(row);
    lastx = X;
}

// ------------------------------------------------------------------ release

void TKeyPickForm::KeyPickListMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int)
{
    TPianoGraph *kb = PianoGraph;
    const int row = selectedRow();
    // Recomputes the spelling from the released row, passing the present useflats in as well.
    if (Form1->Cal->Checked() && row)
        useflats = calculatedFlats(rowScale(row), useflats);
    const bool por = playOnRelease();
    if (klistplayed) {
        LayoutForm->midiOutReset();
        kb->newmidioutreset();
        klistplayed = false;
    }
    // After a drag downx is 0, so the menu opens for a right click released at the X it was
    // pressed at.
    if (Button == mbRight && X == downx)
        KeyPickPopup->Popup(Left() + 400, Top() + 160);
    if (Button == mbLeft && !Generate->PlayonClick->Checked()) {
        GuitarGraph->tsetstrum.clear();
        kb->tsetstrum.clear();
    }
    // Sounds the scale here only while the loop display is off; the right button still sets
    // graphset but plays nothing.
    if (por && !midiplayer->Showloop->Checked() && row) {
        graphset = rowScale(row);
        if (Button == mbLeft && play->Checked()) {
            if (kbVoicings())
                kb->notplayedup(kb->pianochan);
            else
                GuitarGraph->notplayedup(GuitarGraph->guitarchan);
        }
    }
}

void TKeyPickForm::KeyPickListDblClick(TObject *)
{
    const int row = selectedRow();
    // With Play on, a double click is left to the press and release handlers, and the marks stay.
    if (play->Checked() || !row)
        return;
    for (int pc = 1; pc <= 12; ++pc)
        for (int o = 1; o <= 6; ++o) {
            // The two position tables are tested separately, as either may lack an entry for a
            // pitch class.
            if (fretpos[pc])
                fretpos[pc]->marked[o] = false;
            if (keypos[pc])
                keypos[pc]->marked[o] = false;
        }
    graphset = rowScale(row);
}

// ------------------------------------------------------------------ keys

void TKeyPickForm::KeyPickListKeyPress(TObject *Sender, char &Key)
{
    // The same store keys as the chord list's, whatever key mode the main window has.
    Generate->outlistKeyPress(Sender, Key);
}

void TKeyPickForm::KeyPickListKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift)
{
    // Key is passed on by reference, so a change made by the chord list's handler reaches the
    // caller.
    Generate->outlistKeyUp(Sender, Key, Shift);
}
