// Pressing and releasing on the keyboard view: the drag that selects a note group, the Player's
// note pick and replace, chord keys with their trigger steps, marks, right-click mute, moves of
// stored or arpeggiator notes, the trigger replacement and the "Add/Rmv" note-offs.
#include "keyboard/piangraph.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/FbLinks.h"
#include "keyboard/KbLinks.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/OnPointPress.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Spelling.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

namespace {

// Either flag alone counts as a running loop, here for the edit mode, the drag selection and the
// note-offs.
bool looprunning() { return storeplay || playpause; }

// The click box of a key: wider and taller than a pointer's.
bool keyhit(const TPointS &p, int X, int Y)
{
    // All four edges are inclusive: a key at (100, 50) takes X from 100 to 117 and Y from 40 to
    // 80. Boxes of neighbouring keys may overlap, and the callers' loops do not stop at the first
    // hit.
    return p.x <= X && X <= p.x + 17 && p.y - 10 <= Y && Y <= p.y + 30;
}

int tablenote(int pc, int s)
{
    // Indexes outside the table give 0 rather than a read past its end. chordkey relies on this,
    // because it passes a row from setcoord without checking it against 1 to 12. Callers that add
    // moct get moct itself for such a key.
    if (pc < 1 || pc > 12 || s < 0 || s > 6)
        return 0;
    return LayoutForm->plonums[pc][s].note;
}

PickFields &player1pick() { return midiplayer->replacegroup->pick; }

// The bold caption is itself the state that tells which arpeggiator is addressed. A missing button
// counts as not bold.
bool bold(const TButton *b) { return b && b->Font().Style().has(fsBold); }

// The arpeggiator the bold Arp button addresses: Arp1 first, else "Arp2", else "Arp3" (each its
// Alt. window when that one is chosen).
TArpBase *boldarp(const TPianoGraph &pg)
{
    if (bold(pg.arp1play))
        return pg.alt1 ? static_cast<TArpBase *>(ArpForm2) : static_cast<TArpBase *>(ArpForm);
    if (bold(pg.arp2play))
        return pg.alt3 ? static_cast<TArpBase *>(ArpF32) : static_cast<TArpBase *>(ArpF3);
    if (bold(pg.playarp2))
        return pg.alt2 ? static_cast<TArpBase *>(ArpF22) : static_cast<TArpBase *>(ArpF2);
    return nullptr;
}

// The record of arpeggiator note index t (1..12) through its sort order; null when none.
arprectype *arpnote(TArpBase *a, int t)
{
    // Both the index and the entry it maps to are checked: t = 3 with sortar[3] = 5 gives
    // arprec[5], and needs at least six records. The pointer leads into arprec itself, so use it
    // before anything can resize that list.
    if (!a || t < 1 || t > 12)
        return nullptr;
    const int i = a->sortar[t];
    if (i < 0 || i >= static_cast<int>(a->arprec.size()))
        return nullptr;
    return &a->arprec[static_cast<size_t>(i)];
}

void togglemute(TArpBase *a, int t)
{
    if (arprectype *r = arpnote(a, t))
        r->mute = !r->mute;
}

}  // namespace

// Decides whether a press picks and replaces notes or toggles chord keys. keyplayingchecked is the
// value stored by the last press, so the release judges by the same box state even if the box
// changed in between.
bool TPianoGraph::playeredit() const
{
    return (looprunning() && (keyplayingchecked || rightleftmove->Checked())) ||
           midiplayer->arpedit;
}

// Records where the press began, sounds the key when "On Clk" asks for it, then goes through the
// 48 keys of columns 3 to 6. A hit key is handled as a note pick in edit mode and as a chord key
// otherwise. Much of what is set here is read again by FormMouseUp.
void TPianoGraph::FormMouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    Tmidiplayer *m = midiplayer;
    setnamev = true;
    if (Button != mbMiddle && Y < 110) {
        // Both ends of the drag start at the same X, which is how selectrelease tells a plain
        // click from a drag.
        rightmbdn = rightmbup = X;
        numssetbool = false;
    }
    const bool trig = onptchan->Checked(), acc = acctrig->Checked();
    // Exactly one of the two trigger boxes must be on; with both or neither this step is skipped.
    // FormMouseUp repeats the same test.
    if (trig != acc && mr2setcnt > 7) {
        MouseD2 = true;
        trigacc2bu = trig ? trigacc2 : qtrigacc2;
    }
    // Taken from the second player when it is active and exists, else from the first, and kept for
    // playeredit.
    keyplayingchecked = p2active && zmidiplayer ? zmidiplayer->keyplaying->Checked()
                                                : m->keyplaying->Checked();
    poncnote = 0;
    MouseD = true;
    rmving = Button == mbRight;

    if (pplayonclick->Checked() && Button != mbMiddle)
        pplayonclikocmdown(X, Y);
    // A middle press switches "On Clk" off here, so the return just below does not stop it and it
    // can go on to mark a key.
    if (Button == mbMiddle && !m->keyplaying->Checked())
        pplayonclick->setChecked(false);
    if (pplayonclick->Checked() && !m->keyplaying->Checked())
        return;

    // moverelease compares this with the release position: an equal X means the key was clicked,
    // not moved.
    xtmp = X;
    graphplay = true;
    // A right press's pick waits for the left press that replaces it.
    if (!rtclk) {
        player1pick().toreplace = 0;
        player1pick().totime = 0;
    }

    const bool edit = playeredit();
    bool marked = false;
    for (int i = 1; i <= 12; ++i)
        for (int o = 3; o <= 6; ++o) {
            keyposrec &key = *keypos[i];
            const TPointS p = key.pos[o];
            if (!keyhit(p, X, Y))
                continue;
            const int n = tablenote(i, o) + moct;
            if (edit) {
                // A key at x 0 or less is no target, although the box of one at 0 would still take
                // X up to 17.
                if (p.x <= 0)
                    continue;
                PickFields &pick = player1pick();
                // While an arpeggiator is edited, this table field serves as the note index 1 to
                // 12 that arpnote looks up.
                const int tag = LayoutForm->plonums[i][o].chan;
                if (Button == mbRight) {
                    if (p2active) {
                        fblink::activePick().toreplace = static_cast<int16_t>(n);
                        fblink::activePick().totime = zmidiplayer->mtimercntbu;
                    } else {
                        pick.toreplace = static_cast<int16_t>(n);
                        // In arpeggiator editing totime carries the note index instead of a time,
                        // and rightrelease reads it back to choose the note to mute.
                        pick.totime = m->arpedit ? tag : m->mtimercntbu;
                    }
                    // Keeps the pick alive over the next press, which would otherwise clear
                    // toreplace and totime at its start.
                    rtclk = true;
                } else if (Button == mbLeft) {
                    numglob = static_cast<int16_t>(n);
                    zzglob = static_cast<uint8_t>(i);
                    // With Store checked the flag is not raised here, and without it moverelease
                    // does not move the note.
                    if (!Store->Checked())
                        lftclk = true;
                    // Second half of the two-step replace: a right press chose the old note and
                    // this left press gives the new one.
                    if (rtclk) {
                        if (!Store->Checked())
                            Cop2chan();
                        if (p2active) {
                            fblink::activePick().replacemidinotez = static_cast<int16_t>(i);
                            fblink::activePick().replacewith = static_cast<int16_t>(n);
                        } else {
                            pick.replacemidinotez = static_cast<int16_t>(i);
                            pick.replacewith = static_cast<int16_t>(n);
                            // Must come before toreplace is overwritten below. After a right press
                            // on 60 and a left press on 64, the call runs with toreplace 60 and
                            // replacewith 64; afterwards toreplace becomes 64.
                            m->replacegroup->changemmf1c();
                        }
                        rtclk = false;
                    }
                    // The pressed note also becomes the pick for a drag that may follow, for which
                    // moverelease fills in replacewith.
                    if (p2active) {
                        fblink::activePick().toreplace = static_cast<int16_t>(n);
                        fblink::activePick().totime = zmidiplayer->mtimercntbu;
                    } else if (m->arpedit) {
                        // The arpeggiator's note index, not a pitch: moverelease hands it to
                        // arpnote.
                        pick.toreplace = static_cast<int16_t>(tag);
                    } else {
                        pick.toreplace = static_cast<int16_t>(n);
                        pick.totime = m->mtimercntbu;
                    }
                } else {
                    // The pointer modes are switched off before a key is marked in edit mode.
                    for (TCheckBox *b : {plussoff, Oct, mvonpnt, tmonpnt, Chnonpnt})
                        if (b->Checked())
                            b->setChecked(false);
                    graphclick = true;
                    keepplay = true;
                    key.shown[o] = true;
                    // The colour depends on the old state, so the mark is drawn before the flag
                    // flips: a marked key is painted over in white, an unmarked one turns blue.
                    drawmark(p, key.marked[o] ? clWhite : clBlue);
                    key.marked[o] = !key.marked[o];
                    marked = true;
                }
                continue;
            }
            // Outside edit mode a right press changes no key; its work is done on release.
            if (Button == mbRight)
                continue;
            // Runs for a middle press too, where it can hide a shown key but leaves the chord set
            // and the triggers alone.
            chordkey(i, o, Button == mbLeft);
            if (Button == mbMiddle && p.x > 0) {
                graphclick = true;
                keepplay = true;
                drawmark(p, key.marked[o] ? clSilver : clBlue);
                key.marked[o] = !key.marked[o];
                marked = true;
            }
        }
    // The marks are copied once the whole loop is done, so pintptmp holds the state after this
    // press.
    if (marked) {
        firstmove = true;
        for (int i = 1; i <= 12; ++i)
            for (int o = 3; o <= 6; ++o)
                pintptmp[i][o] = keypos[i]->marked[o];
    }
}

// Draws a 13 pixel line across the key with a pen three units wider than the current one. The
// width is put back afterwards, but the colour is left black whatever it was before.
void TPianoGraph::drawmark(const TPointS &p, TColor colour)
{
    TCanvas &c = kbbox->Canvas();
    TPen &pen = c.Pen();
    const int width = pen.Width();
    pen.setColor(colour);
    pen.setWidth(width + 3);
    c.MoveTo(p.x + 2, p.y);
    c.LineTo(p.x + 15, p.y);
    pen.setColor(clBlack);
    pen.setWidth(width);
}

// Toggles one key of the chord. A left press on a hidden key shows it, adds its pitch and its
// trigger steps; on a shown key it takes them out again. Nothing happens while PitchBend is on or
// when the key has no place on the view.
void TPianoGraph::chordkey(int i, int o, bool left)
{
    keyposrec &key = *keypos[i];
    if (PitchBend->Checked() || key.pos[o].x <= 0)
        return;
    // The result serves twice, as the bit in the chord set and as the row of the note table. It
    // may differ from i, so key flags go by i while notes go by s.
    const int s = onpoint::setcoord(i, letmode, fileroot);
    if (!key.shown[o]) {
        if (!left)
            return;
        // A value above 15 is not entered in the chord set, though the key is still shown.
        if (s <= 15)
            pcAdd(pmr2set, s);
        key.shown[o] = true;
        graphset = pmr2set;
        midiplayer->setorig();
        const int mnote = tablenote(s, o);
        if (onptLp->Checked() && !holdonptlp && trigaccflp)
            onpoint::trigadd(trL, s, mnote);
        if (onptchan->Checked() && !holdonptchan && trigaccf)
            onpoint::trigadd(trT, s, mnote);
        if (acctrig->Checked() && !holdacc && qtrigaccf) {
            // In chnopt the value 30 gives way to a new note. Adding 48 turns a used channel from
            // 30 to 48, while a channel already at 50 keeps its 50. The removal branch below puts
            // 30 back.
            for (int ch = 1; ch <= 16; ++ch)
                if (chanHas(midiplayer->chans2used, ch) && chnopt[ch] == 30)
                    chnopt[ch] = static_cast<uint8_t>(mnote);
            onpoint::trigadd(trA, s, mnote);
        }
    } else {
        key.shown[o] = false;
        // A press other than left ends here, with the key hidden but its pitch still in the chord
        // set.
        if (!left)
            return;
        // The marks go in every column of this pitch, not just the one pressed.
        for (int c = 1; c <= 6; ++c)
            key.marked[c] = false;
        if (kbdrawn) {
            // Clears the single bit of s: with s = 4, a set of bits 0, 4 and 7 (0x91) becomes bits
            // 0 and 7 (0x81).
            if (s <= 15)
                pmr2set = static_cast<pcset>(pmr2set & ~(1u << s));
            for (int c = 3; c <= 6; ++c)
                key.shown[c] = false;
        }
        graphset = pmr2set;
        midiplayer->setorig();
        // The triggers are taken out in all four octaves of the pitch, whichever of them was
        // pressed.
        if (withcnt > 1)
            for (int c = 3; c <= 6; ++c) {
                const int mc = tablenote(s, c);
                if (onptLp->Checked() && !holdonptlp && trigaccflp)
                    onpoint::trigremove(trL, s, mc, true);
                if (onptchan->Checked() && !holdonptchan && trigaccf)
                    onpoint::trigremove(trT, s, mc, false);
                // The channels are reset only when the note really is in the trigger set, so a
                // channel holding a note that is not a trigger keeps it.
                if (acctrig->Checked() && !holdacc && qtrigaccf && qtrigacc2.has(mc)) {
                    for (int ch = 1; ch <= 16; ++ch)
                        if (chanHas(midiplayer->chans2used, ch) && chnopt[ch] == mc)
                            chnopt[ch] = 30;
                    onpoint::trigremove(trA, s, mc, false);
                }
            }
    }
    if (Form1->Cal->Checked())
        useflats = calculatedFlats(graphset, useflats);
    loaddriv(o);
}

// Ends what the press began. The steps depend on their order: selection and moves read the flags
// of the press, which are cleared after them, and the recorded note-off for a running loop comes
// last.
void TPianoGraph::FormMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    Tmidiplayer *m = midiplayer;
    // A middle click marks a key: the mark stays, what the pointers sounded ends here.
    if (Button == mbMiddle)
        pointersletgo(true, X, Y);
    const bool trig = onptchan->Checked(), acc = acctrig->Checked();
    if (trig != acc && mr2setcnt > 7) {
        MouseD2 = false;
        trigacc2bu = trig ? trigacc2 : qtrigacc2;
        if (Y > 110 && !m->timein && !mvonpnt->Checked() && !replfortrig.empty()) {
            fallowset = 0;
            // Collects the pitches that have at least one octave in replfortrig; the octave itself
            // is dropped.
            for (int i = 1; i <= 12; ++i)
                for (int c = 3; c <= 6; ++c)
                    if (replfortrig.has(tablenote(i, c)))
                        pcAdd(fallowset, i);
            falled = true;
            if (trig) {
                // fallchannel reads the view, so mbelow is set to false just before the call and
                // to true after it, whatever it was earlier.
                mbelow = false;
                kbonpoint::fallchannel(*this);
                mbelow = true;
                fallset = fallowset;
                trigacc2bu = trigacc2;
            } else {
                kbonpoint::fallchannel(*this);
                fallset = fallowset;
                trigacc2bu = qtrigacc2;
            }
            // Emptied once used, so the next release does not apply the same notes again.
            replfortrig.clear();
        }
    }
    if (Y >= 110)
        return;

    if (looprunning() && !m->arpedit && Button != mbMiddle)
        selectrelease(Button, X);
    else
        setformname(1);

    if (Button == mbRight)
        rightrelease();

    // "On Clk": the key last sounded ends, recorded once, sent once.
    const bool onclk = pplayonclick->Checked();
    // Worked out from the last sounded key and the present moct, so it can differ from the note
    // struck if moct changed while the button was down.
    const int clicked = tablenote(zglob, pglob) + moct;
    if (onclk && clicked > 25 && clicked < 99) {
        recordrow(0, zglob, pglob, clicked, false, pianochan);
        chordnotes.release(clicked, pianochan);
        // What the press struck under another octave or channel than the release reads now.
        endchord();
    }

    // Has to run before lftclk is cleared below, since moverelease acts only while that flag is
    // set.
    if (Button == mbLeft && playeredit())
        for (int i = 1; i <= 12; ++i)
            for (int o = 3; o <= 6; ++o)
                if (keyhit(keypos[i]->pos[o], X, Y))
                    moverelease(i, o, X);

    lftclk = false;
    MouseD = false;
    if (bending) {
        bending = false;
        // With keepbend on the bend stays in force, but the tracking values are reset either way.
        if (!keepbend->Checked())
            LayoutForm->undopitchbend();
        pch = 0;
        lastxx = 0;
    }
    // Calls the handlers by hand without changing the boxes, so whatever a checked box does on a
    // click is done again.
    if (Button == mbMiddle)
        for (TCheckBox *b : {playvconly, playtmonly})
            if (b->Checked() && b->OnClick)
                b->OnClick(b);

    // A left release with Store on during a running loop writes note-offs for notes 26 to 98. The
    // first Player must be neither editing an arpeggiator nor repeating; these two tests are
    // passed over for the second player.
    if (onclk && zglob >= 1 && zglob <= 12 && pglob >= 1 && pglob <= 6 && Button != mbMiddle &&
        clicked >= 26 && clicked <= 98 && Store->Checked() && !rmving && looprunning() &&
        Button == mbLeft && (p2active || (!m->arpedit && !m->repeatbool)))
        addrmvoffs(clicked);
}

// Turns the horizontal span between press and release into a set of notes. Equal ends are a click,
// which mutes on the right button and gathers the shown keys; a span of more than 10 pixels to the
// right selects the shown keys inside it.
void TPianoGraph::selectrelease(TMouseButton Button, int X)
{
    Tmidiplayer *m = midiplayer;
    numssetbool = kbselused = false;
    endselnum = 0;
    // With PitchBend on the release always counts as a click, since the pointer's travel belongs
    // to the bend.
    rightmbup = PitchBend->Checked() ? rightmbdn : X;
    const bool mixall = voiceinfo && voiceinfo->none->Checked();

    if (rightmbup == rightmbdn) {
        if (Button == mbRight) {
            int hit = 0, hitcol = 0;
            for (int i = 1; i <= 12; ++i)
                for (int o = 3; o <= 6; ++o) {
                    const int x = keypos[i]->pos[o].x;
                    // Only X is compared, within 6 pixels of the key's left edge. The break leaves
                    // the inner loop alone, so when several pitches match, the last one wins.
                    if (x >= rightmbdn - 6 && x <= rightmbup + 6) {
                        hit = i;
                        hitcol = o;
                        break;
                    }
                }
            if (hit) {
                const int n = tablenote(hit, hitcol) + moct;
                // The walk ends at the node without a link, so the last node of the list is not
                // touched.
                for (midifpointer p = chosenlist(); p && p->link; p = p->link) {
                    if (!p->midion || !chanHas(m->chanset, p->midichan) ||
                        p->miditime < m->loopfromvar || p->miditime > m->looptovar ||
                        (selfilter && !p->proll))
                        continue;
                    // The pitch is parked in tmpnum so that the same click can bring it back: 60
                    // becomes midinum 0 with tmpnum 60, and the next click on that key restores 60
                    // and clears tmpnum.
                    if (p->midinum == n) {
                        p->tmpnum = p->midinum;
                        p->match = onptchan->Checked() && mutetrig;
                        p->midinum = 0;
                    } else if (p->tmpnum == n) {
                        p->midinum = p->tmpnum;
                        p->tmpnum = 0;
                        p->match = false;
                    }
                }
            }
        }
        if (mixall && !m->clip->Checked())
            selfilter = false;
        for (int i = 1; i <= 12; ++i)
            for (int o = 3; o <= 6; ++o)
                if (keypos[i]->shown[o])
                    numsset.add(tablenote(i, o) + moct);
    }
    // Pressed at 100, a release at 110 is not yet a drag, but one at 111 is.
    const bool dragright = rightmbdn > 0 && rightmbdn + 10 < rightmbup;
    if (dragright) {
        numsset.clear();
        kbselused = numssetbool = true;
        for (int o = 3; o <= 6; ++o)
            for (int i = 1; i <= 12; ++i) {
                keyposrec &key = *keypos[i];
                const int x = key.pos[o].x;
                const int n = tablenote(i, o) + moct;
                // The left end is included and the right end is not. A key lying exactly at the
                // release point is left out of the set and noted in endselnum instead.
                if (rightmbdn <= x && x < rightmbup) {
                    if (key.shown[o])
                        numsset.add(n);
                } else {
                    key.marked[o] = false;
                    if (x == rightmbup && x > rightmbdn)
                        endselnum = static_cast<int16_t>(n);
                }
            }
        // A held trigger set stays as it is; otherwise the selected notes from 16 to 127 replace
        // it.
        if (!holdonptchan) {
            trigacc2.clear();
            for (int n = 16; n <= 127; ++n)
                if (numsset.has(n))
                    trigacc2.add(n);
        }
    }
    loaddriv(0);
    setformname(1);

    // Without notes the old lownset and highnset stay in place.
    if (numsset.empty()) {
        if (mixall)
            selfilter = false;
        return;
    }
    // The two searches give the outer notes: {40, 47, 52} sets lownset to 40 and highnset to 52.
    // Notes outside 20 to 97 are not considered.
    for (int n = 20; n <= 97; ++n)
        if (numsset.has(n)) {
            m->lownset = static_cast<int16_t>(n);
            break;
        }
    for (int n = 97; n >= 20; --n)
        if (numsset.has(n)) {
            m->highnset = static_cast<int16_t>(n);
            break;
        }
    // Comes after the two searches, so whatever it does to the set cannot move the limits just
    // found. It is skipped for a drag to the right.
    if (rightmbdn + 10 >= rightmbup)
        onpoint::octavefill(numsset);
    if (rightmbup == rightmbdn)
        allnumsset = numsset;
    if (SessionForm)
        onpoint::noterows(SessionForm->revrow, numsset);
    if (dragright) {
        selfilter = true;
        playeroptions::dropkblpfilter(*m);
        // proll flags the notes of the selection, and with selfilter on the right-click mute above
        // passes over notes without it.
        for (midifpointer p = chosenlist(); p && p->link; p = p->link)
            p->proll = numsset.has(p->midinum);
    }
}

void TPianoGraph::rightrelease()
{
    Tmidiplayer *m = midiplayer;
    if (m->arpedit) {
        // Holds the note index stored by the right press, not a time.
        const int t = player1pick().totime;
        if (t >= 1 && t <= 12) {
            // Arp1 is tested apart from the other two, so it can be toggled together with one of
            // them, whereas boldarp chooses a single one.
            if (bold(arp1play))
                togglemute(alt1 ? static_cast<TArpBase *>(ArpForm2) : ArpForm, t);
            if (bold(arp2play))
                togglemute(alt3 ? static_cast<TArpBase *>(ArpF32) : ArpF3, t);
            else if (bold(playarp2))
                togglemute(alt2 ? static_cast<TArpBase *>(ArpF22) : ArpF2, t);
        }
    }
    if (trigexact)
        inexactset.clear();
    if (qtrigexact)
        qinexactset.clear();
    const bool trig = onptchan->Checked(), acc = acctrig->Checked();
    if (trig || acc)
        stoptrig = false;
    // Either shiftstorerid or exactly one trigger box with at least 8 in mr2setcnt asks for the
    // snapshot, and mvonpnt blocks both.
    if ((shiftstorerid || (trig != acc && mr2setcnt >= 8)) && !mvonpnt->Checked())
        restoresnapshot();
}

void TPianoGraph::restoresnapshot()
{
    // The snapshot goes back only into the list it was taken from, and whole: a list of
    // another length or of another source would come back half edited.
    Tmidiplayer *m = midiplayer;
    midifpointer target = mfcopstfrom;
    // The remembered head must still be one of the three current lists; a head that has since been
    // replaced is refused.
    if (!target || !mfcopst || (target != mainst && target != m->mfsustst && target != m->ntrlst))
        return;
    edits::RestoreOpts o;
    o.fields = edits::Fields::Note;
    o.setmove = false;
    o.loop = mainloop;
    o.off = loopnotes::off();
    // Nodes the restore freed are reported to the Player at once, before the steps below run.
    Tmidiplayer::forgetfreed(edits::restore(target, mfcopst, o).freed);
    if (m->replacegroup->IncludeAcc->Checked())
        m->replacegroup->inclAcc();
    newmidioutreset();
}

// Finishes a left press in edit mode: the key under the pointer at release becomes the replacement
// for the picked note, in the song or in the arpeggiator that boldarp finds.
void TPianoGraph::moverelease(int i, int o, int X)
{
    Tmidiplayer *m = midiplayer;
    // The picked key's note, when the keyboard still sounds it.
    if (!Store->Checked() && numglob > 20 && numglob < 100)
        PartNotes::releaseby({&chordnotes, &pointernotes}, numglob, pianochan);
    // Only sideways travel counts; a release at the same X leaves the note alone even if Y
    // changed.
    if (!lftclk || X == xtmp)
        return;
    if (!Store->Checked())
        Cop2chan();
    const int n = tablenote(i, o) + moct;
    // For the second player the pick is just filled in; changemmf1c is not called from here.
    if (p2active) {
        fblink::activePick().replacemidinotez = static_cast<int16_t>(i);
        fblink::activePick().replacewith = static_cast<int16_t>(n);
        return;
    }
    PickFields &pick = player1pick();
    pick.replacemidinotez = static_cast<int16_t>(i);
    pick.replacewith = static_cast<int16_t>(n);
    if (!m->arpedit) {
        m->replacegroup->changemmf1c();
        return;
    }
    TArpBase *a = boldarp(*this);
    arprectype *r = arpnote(a, pick.toreplace);
    if (!r)
        return;
    // The old note must leave the set before arpnotes is overwritten: moving 60 to 64 removes 60,
    // stores 64, then adds 64.
    a->curset.remove(r->arpnotes);
    r->arpnotes = static_cast<int16_t>(n);
    r->zz = static_cast<int16_t>(i);
    a->curset.add(n);
    // While stores are playing, the changed set is also written to the current store, for the main
    // Arp1 window only.
    if (a == ArpForm && a->playstoresbool && a->storelist.inRange(a->istore))
        a->storelist[a->istore].nos = a->curset;
}

// Adds note-offs for one key to the chosen list, either one just after the current time or one for
// each section of the loop.
void TPianoGraph::addrmvoffs(int note)
{
    Tmidiplayer *m = midiplayer;
    Tzmidiplayer *z = zmidiplayer;
    const bool two = p2active && z;
    if (!two) {
        // Row 0 is Main, 1 is Acc and 2 is the remaining choice.
        const int row = setmain->Checked() ? 0 : setacc->Checked() ? 1 : 2;
        kblink::mixMark(row, pianochan);
        if (row == 2 && voiceinfo && voiceinfo->Showing())
            m->chanset3 |= 1u << pianochan;
        if (m->linkms.inRange(m->buttnon))
            m->linkms[m->buttnon] = true;
    }
    midiftype node;
    node.midinote = zglob;
    node.midioct = static_cast<uint8_t>(pglob);
    node.midinum = static_cast<int16_t>(note);
    node.midii = static_cast<uint16_t>(posbar);
    node.midij = static_cast<uint16_t>(posbeat);
    node.midik = static_cast<uint16_t>(postick);
    node.midion = false;
    node.midimoveud = true;
    node.midichan = pianochan;
    const bool time2 = (two ? z->time2 : m->time2)->Checked();
    const bool atlp = patloop->Checked();
    const bool rc = !two && m->repeatbool;
    bool added = false;
    // time2 blocks both this branch and the next. The single note-off goes 15 after the current
    // time, so 480 gives 495.
    if (!time2 && (two ? playpause : ((playpause && !rc) || atlp))) {
        node.miditime = (two ? z->ttmp2 : m->ttmp2) + 15;
        added |= appendchosen(node);
    }
    // For the first Player this is the exact opposite of the case above, so one release writes by
    // one branch only.
    if (!time2 && !atlp && (!playpause || rc)) {
        const int32_t cnt = two ? z->mtimercnt : m->mtimercnt;
        const int nil = two ? z->numinloop : m->numinloop;
        const int sections = (two ? z->samSpin : m->samSpin)->Value();
        for (int32_t t : onpoint::sectiontimes(cnt, nil, sections, mainloop)) {
            node.miditime = t;
            added |= appendchosen(node);
        }
    }
    // Closed once after the last append, and not at all when nothing was added.
    if (added)
        closechosen();
}
