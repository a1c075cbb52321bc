// Clicks on the board (chord editing, voicing marks, player-list pick and replace, "On Clk")
// and the wheel.
#include "fretboard/Guitgraph.h"

#include "fretboard/FbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
// Turns presses, releases and wheel steps on the board into sound, edits of the playing list, or
// edits of the chord. FormMouseDown chooses the route: click-to-play first, then picking notes
// while a loop is active, then chord editing with a redraw and a new name. FormMouseUp finishes
// what the press began, using the state it left in lftclk, keyplayingchecked and clicknotes. The
// wheel resizes the window with Shift held, and otherwise moves trigger and list notes to allowed
// pitches.
bool loopActive() { return storeplay || playpause; }

bool midiIn(int chan) { return chanHas(midiplayer->midiinchans, chan); }

// The cell whose editing box holds (X, Y); false when none does.
bool editCell(int X, int Y, int &pc, int &s)
{
    // When nothing is hit, pc ends at 13 and s at 7, so callers must not use them as indexes after
    // a false result.
    for (pc = 1; pc <= 12; ++pc)
        for (s = 1; s <= 6; ++s)
            if (fret::editHits(fretpos[pc]->pos[s].x, fretpos[pc]->pos[s].y, X, Y))
                return true;
    return false;
}
}  // namespace

void TGuitarGraph::FormMouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    keyplayingchecked = fblink::activeFretbd();
    X = fret::pressX(X);
    poncnote = 0;
    FbPlayerPick &pick = fblink::activePick();
    pick.cuthole = false;
    // The middle button is let through, so voicing marks can still be toggled while click-to-play
    // is on.
    if (gplayonclick->Checked() && Button != mbMiddle) {
        gplayonclikocmdown(X, Y, Button == mbRight);
        return;
    }
    graphplay = true;
    int pc = 0, s = 0;
    if (!editCell(X, Y, pc, s))
        return;
    keyposrec &cells = *fretpos[pc];

    // Picking and replacing notes of the playing list.
    if (loopActive() && keyplayingchecked) {
        const int note = cellnote(pc, s);
        if (Button == mbRight) {
            // A right press only arms the replacement: it stores the old note and its time, and
            // the next left press supplies the new note.
            pick.toreplace = static_cast<int16_t>(note);
            pick.totime = fblink::activeTimerBu();
            rtclk = true;
        } else if (Button == mbLeft) {
            numglob = static_cast<int16_t>(note);
            lftclk = true;
            // The replacement has to run while toreplace still holds the note from the right
            // press; the lines after this block overwrite it with the new one.
            if (rtclk) {
                fblink::activeCop2chan();
                pick.replacemidinotez = static_cast<int16_t>(pc);
                pick.replacewith = static_cast<int16_t>(note);
                if (!p2active)
                    fblink::changemmf1c();
                rtclk = false;
            }
            pick.toreplace = static_cast<int16_t>(note);
            pick.totime = fblink::activeTimerBu();
        }
        return;
    }

    // Chord editing: gmr2set holds degrees in degree display.
    const int member = fret::setClass(pc, letmode, fileroot);
    if (cells.shown[s] && Button == mbMiddle) {
        graphclick = true;
        keepplay = true;
        TCanvas &c = board->Canvas();
        TPen &pen = c.Pen();
        const int x = cells.pos[s].x, y = cells.pos[s].y;
        const int width = pen.Width();
        // The bar is repainted in place because a full redraw through loaddriv would reset
        // graphclick. The colour is chosen from the old state, before the flag flips.
        pen.setColor(cells.marked[s] ? clSilver : clBlue);
        pen.setWidth(width + 5);
        c.MoveTo(x + 40, y + 19);
        c.LineTo(x + 40, y + 31);
        pen.setWidth(width);
        pen.setColor(clSilver);
        cells.marked[s] = !cells.marked[s];
        return;
    }
    if (Button == mbMiddle)
        return;
    if (cells.shown[s]) {
        // Clears the member's bit: a set of 1, 5 and 8 is 290, and removing 5 (bit value 32)
        // leaves 258.
        gmr2set = static_cast<pcset>(gmr2set & ~(1u << member));
        // The class leaves all six strings, not just the clicked one. The marks go too, since
        // "Play" looks only at marks and would still sound a hidden cell.
        for (int k = 1; k <= 6; ++k)
            cells.shown[k] = cells.marked[k] = false;
    } else {
        pcAdd(gmr2set, member);
        cells.marked[s] = false;
        cells.shown[s] = true;
    }
    fblink::setGlobmr2set(gmr2set);
    if (Form1->Cal->Checked())
        useflats = fret::calculatedFlats(gmr2set, useflats);
    loaddriv(s);
    setformname(1);
    fretorigtmp = true;
    midiplayer->setorig();
    fretorigtmp = false;
}

void TGuitarGraph::gplayonclikocmdown(int x, int y, int)
{
    graphplay = true;
    Pointer &p = ptr[0];
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s) {
            if (!fret::clickSoundHits(fretpos[pc]->pos[s].x, fretpos[pc]->pos[s].y, x, y))
                continue;
            // Stored before the range test, so the last cell hit is remembered even if it is too
            // low or high to sound. The open string below is recorded under this cell.
            p.zglob = static_cast<int16_t>(pc);
            p.pglob = static_cast<int16_t>(s);
            const int note = cellnote(pc, s);
            if (note <= 25 || note >= 99)
                continue;
            appendRecEvent(fbVelocity(), pc, s, note, true, guitarchan);
            if (!midiIn(guitarchan))
                PianoGraph->chordnotes.strike(note, fbVelocity(), guitarchan);
            // Listed even when the strike was skipped for an input channel, so the release still
            // records a matching note-off.
            clicknotes.push_back({static_cast<int16_t>(note), static_cast<int16_t>(pc), static_cast<int16_t>(s)});
        }
    // The open strings left of the board.
    const int open = fret::openStripNote(x, y);
    if (open >= 40 && open < 85) {
        appendRecEvent(fbVelocity(), p.zglob, p.pglob, open, true, guitarchan);
        if (!midiIn(guitarchan))
            PianoGraph->chordnotes.strike(open, fbVelocity(), guitarchan);
        clicknotes.push_back({static_cast<int16_t>(open), p.zglob, p.pglob});
    }
}

void TGuitarGraph::FormMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    int pc = 0, s = 0;
    // editCell runs only after the cheaper tests pass, and it looks at the release position. A
    // drag therefore replaces the note picked at the press with the one under the pointer at the
    // release.
    if (!gplayonclick->Checked() && lftclk && Button == mbLeft &&
        editCell(fret::pressX(X), Y, pc, s) && loopActive() && keyplayingchecked) {
        // The picked cell's note, when the fretboard still sounds it.
        if (numglob > 20 && numglob < 100)
            PartNotes::releaseby({&PianoGraph->chordnotes, &pointernotes}, numglob, guitarchan);
        fblink::activeCop2chan();
        FbPlayerPick &pick = fblink::activePick();
        pick.replacemidinotez = static_cast<int16_t>(pc);
        pick.replacewith = static_cast<int16_t>(cellnote(pc, s));
        if (!p2active)
            fblink::changemmf1c();
    }
    // Dropped wherever the button comes up, so a release off the board cannot leave a pick
    // pending.
    lftclk = false;
    // The release ends every note the press sounded (a press on a border sounds two cells, one
    // on the open-string strip a cell and the open string), in the order they sounded.
    if (Button != mbMiddle) {
        for (const ClickNote &n : clicknotes) {
            appendRecEvent(0, n.pc, n.s, n.note, false, guitarchan);
            PianoGraph->chordnotes.release(n.note, guitarchan);
        }
        // Emptied after the note-offs, so the next release does not send them again.
        clicknotes.clear();
    }
}

// ------------------------------------------------------------------ wheel

void TGuitarGraph::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &)
{
    wheel(-1, Shift);
}

void TGuitarGraph::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &)
{
    wheel(1, Shift);
}

void TGuitarGraph::wheel(int step, TShiftState Shift)
{
    // One wheel step per count of Player 1's clock, the stamp shared with every window's wheel.
    if (midiplayer->arpseqtim == midiplayer->lastarpseqtim)
        return;
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
    if (Shift.has(ssShift)) {
        // Scales by 95/100 or 105/100 of the current size, so a width of 200 becomes 190 or 210.
        ScaleBy(step < 0 ? 95 : 105, 100);
        return;
    }
    const noteset &allowed = PianoGraph->allnumsset;
    if (allowed.empty())
        return;
    // Down until an allowed note or below 20, up until an allowed note or 121.
    auto move = [&](int n) {
        // Moves at least one semitone, even from an allowed note. With only 60 and 64 allowed, 60
        // goes up to 64, 64 goes up to 121, and 60 goes down to 19.
        do
            n += step;
        while (!allowed.has(n) && (step < 0 ? n >= 20 : n < 121));
        return n;
    };
    if (!trigaccf)
        for (int pc = 1; pc <= 12; ++pc)
            if (onpt[pc] > 30)
                onpt[pc] = static_cast<uint8_t>(move(onpt[pc]));
    // As in the other list walks, the final node without a link is not touched.
    for (midifpointer p = fblink::gmmf1st(); p && p->link; p = p->link)
        p->midinum = static_cast<int16_t>(move(p->midinum));
}
