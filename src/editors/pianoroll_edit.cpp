// The Grid's pointer: mouse-down, the drag dispatch, the mouse-up with its release edits, the
// edit modes and the undo.
#include "editors/pianorollUnit.h"
#include "editors/LoopNotes.h"
#include "editors/Session.h"
#include "editors/pianoroll_parts.h"

#include "editors/GridHarmony.h"
#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/ListParts.h"
#include "midi/layout.h"
#include "player/ClockHold.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player/RepeatCountUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <vector>

namespace {
// The mark row covers Y 0 to 14. Some handlers below test Y <= 14 or Y > 14 with the number
// written out, so a change of this height has to reach them too.
constexpr int headerh = 15;  // the mark row's height
// The pitch column ends here: a pointer left of it is over the names (its width is the only
// one that differs from the 15 px cells, so that the names stay readable).
int namew() { return pianoroll->StringGrid1->ColWidths(0) - 1; }

// " Kb Lp Snap to": the add lands on the latest keyboard-loop time at or before the player's
// position in its 250-tick half (the halves go on past 500 the same way). False when the
// keyboard loop has no time there.
bool snappedadd(midifpointer head, int pitch, int cls, int chan, int vol)
{
    Tmidiplayer *p = midiplayer;
    // A loop length below 1 has to be refused here because the time computed further down is a
    // remainder by mainloop.
    if (!head || mainloop < 1)
        return false;
    const int pos = p->mtimercnt;
    // 250 is kept as it is, since 250 % 250 would be 0 and the downward search would have nothing
    // to look at. The result is also stored in the player's labcnt, so calling this changes player
    // state even when no note is added.
    p->labcnt = uint16_t(pos == 250 ? 250 : pos % 250);
    int n = p->labcnt;
    while (n >= 1 && !PianoGraph->tmonlyset.test(size_t(n)))
        --n;
    if (n < 1)
        return false;
    const int half = pos <= 250 ? 0 : (pos - 1) / 250 * 250;
    // Example: at position 600 labcnt is 100. If tmonlyset holds 80 and nothing from 81 to 100, n
    // stops at 80, half is 599 / 250 * 250 = 500, and the note starts at 580 % mainloop. The
    // remainder keeps the start inside the loop.
    const int32_t t = (n + half) % mainloop;
    midifpointer end = head;
    while (end->link)
        end = end->link;
    // The first pass links the note-on, the second its note-off with volume 0, four ticks later.
    // Both carry the same pitch, class and channel.
    for (bool on : {true, false}) {
        midifpointer x = newnode();
        x->vol = int16_t(on ? vol : 0);
        x->midinum = int16_t(pitch);
        x->midinote = int16_t(cls);
        x->miditime = on ? t : t + 4;
        x->midii = uint16_t(posbar);
        x->midij = uint16_t(posbeat);
        x->midik = uint16_t(postick);
        x->midion = on;
        x->midichan = uint8_t(chan);
        end->link = x;
        end = x;
    }
    // The list loops here run while p->link is set, so they stop before the last node. Without
    // this blank node at the end the note-off just linked would be skipped by them.
    end->link = newnode();
    return true;
}

// Shape and ShapeRel under "H. To Acc/Section": each section in scope snaps to the Acc notes
// at the pointer's time in it.
void accshape(Tpianoroll &g, const grid::Where &w, grid::Shape s, chanset32 mask)
{
    const int num = midiplayer->numinloop;
    // ShapeRel goes section by section even when the scope is not all sections; plain Shape then
    // handles just the section at w.from.
    const bool one = !w.allsections && !g.shprel;
    const int sections = one ? 1 : std::max(0, w.sections);
    if (num < 1)
        return;
    s.origall = &g.origall;
    s.wide = g.origonly2;
    // The grid call gets a copy of the scope narrowed to one section, so that each section can use
    // its own note set. Example: with num 250, w.from 0 and ACol 40, the passes look at times 40,
    // 290, 540 and so on.
    for (int k = 0; k < sections; ++k) {
        grid::Where ws = w;
        ws.allsections = false;
        ws.sections = 1;
        ws.from = w.from + (one ? 0 : k * num);
        const int32_t t = ws.from + g.ACol;
        // The first variant (one section, no selection) may take the chord tones the Acc
        // does not play.
        const bool first = one && !selfilter && !g.shprel;
        // The same time is given as both ends of the range, so the set is built for that one
        // instant and not for the whole section.
        const grid::AccSet a =
            grid::accset(midiplayer->mfsustst, midiplayer->chans2used, t, t, first ? 20 : 30, !g.origonly, true);
        if (!a.found && g.usekeybd->Checked())
            continue;  // "Acc Times Only": no Acc note here, nothing moves
        // g.orig is the member itself and s.orig points at it. It is refilled in each pass that
        // gets this far, and after the loop it keeps the set of the last section handled.
        g.orig = first && !g.harmvaccunison ? grid::without(g.origall, a.orig) : a.orig;
        s.orig = &g.orig;
        if (g.shprel)
            grid::moveshaperel(ws, g.ACol, g.ARow, g.lastrow, g.newnumvar, mask, s);
        else
            grid::moveshape(ws, g.ACol, g.ARow, g.newnum, s);
    }
}

// The right-drag move under "H. To Acc/Section": the notes of each section snap to the Acc
// notes of that section (the sections a note belongs to are taken before anything moves).
void accmove(Tpianoroll &g, grid::Move m)
{
    const int num = midiplayer->numinloop;
    if (num < 1)
        return;
    const grid::Where w = g.where();
    // Pairs each selected note-on with the section it starts in: with num 250, time 620 belongs to
    // section 2. Worked out during the loop instead, a note moved into a later section could be
    // picked up and moved a second time. A negative time gets -1, which matches no section, so
    // that note stays where it is.
    std::vector<std::pair<midifpointer, int>> picked;
    for (midifpointer p = w.head; p && p->link; p = p->link)
        if (p->proll && p->midion)
            picked.emplace_back(p, p->miditime >= 0 ? p->miditime / num : -1);
    m.origall = &g.origall;
    m.wide = g.origonly2;
    // "Acc Times Only": a note moves only onto a time where the Acc plays in its section.
    const bool timesonly = g.usekeybd->Checked();
    std::bitset<256> acctimes;
    for (int k = 0; k < std::max(1, w.sections); ++k) {
        // The set is emptied and refilled for each section, so a time at which the Acc plays in
        // one section does not open that time for another. Channel 10 and pitches below 30 do not
        // count.
        if (timesonly) {
            acctimes.reset();
            for (midifpointer a = midiplayer->mfsustst; a && a->link; a = a->link)
                if (a->midion && a->midichan != 10 && chanHas(midiplayer->chans2used, a->midichan) &&
                    a->midinum >= 30 && a->miditime >= int32_t(k) * num && a->miditime < int32_t(k + 1) * num &&
                    a->miditime >= 0 && a->miditime < 251)
                    acctimes.set(size_t(a->miditime));
        }
        auto ontime = [&](midifpointer p) {
            if (!timesonly)
                return true;
            // The target time is found by subtracting accumcol, because the drag counts columns to
            // the right as negative. Three columns to the right make accumcol -3, so a note at 100
            // is tested at 103.
            const int32_t t = mainloop >= 1 ? (p->miditime - m.accumcol) % mainloop : p->miditime - m.accumcol;
            return t >= 0 && t <= 255 && acctimes.test(size_t(t));
        };
        bool any = false;
        for (auto &[p, sec] : picked) {
            // The selection flag doubles as the filter for this pass: moveselected sees just the
            // notes of section k whose target time is allowed. The real selection is therefore
            // broken until the loop after the passes restores it, and an early return in between
            // would lose it.
            p->proll = sec == k && ontime(p);
            any = any || p->proll;
        }
        if (!any)
            continue;
        const grid::AccSet a = grid::accset(midiplayer->mfsustst, midiplayer->chans2used, int32_t(k) * num,
                                            int32_t(k + 1) * num - 1, 30, !g.origonly, false);
        // With harmvaccunison on, the notes snap to what the Acc plays in this section; with it
        // off, to the chord tones left over once those are taken out. The set has to be rebuilt
        // before each moveselected call because m.orig points at the member.
        g.orig = g.harmvaccunison ? a.orig : grid::without(g.origall, a.orig);
        m.orig = &g.orig;
        grid::moveselected(w, m);
    }
    // Every note picked at the start is selected again, including those that no pass moved.
    for (auto &pk : picked)
        pk.first->proll = true;
}

int auditionchan()
{
    // Channel 0 in the spin means none was chosen, and the keyboard's own channel is used instead.
    return pianoroll->addchn->Value() > 0 ? pianoroll->addchn->Value() : PianoGraph->pianochan;
}

// The notes the pitch column's presses sound; the mouse-up ends them wherever the pointer was
// let go and whatever the channel spin says by then.
ListNotes auditionnotes;
}  // namespace

gridparts::Expand gridparts::expandmemory(const Tpianoroll &g)
{
    // Picks the expand switch and channel table that belong to the list shown: index 0 of the
    // radio group takes the first pair, other values the Acc pair. The table is handed out by
    // address, so callers work on the player's own data. A missing checkbox counts as off.
    Tmidiplayer *p = midiplayer;
    if (g.RadioGroup1->ItemIndex() == 0)
        return {p->expand && p->expand->Checked(), &p->chanxnum};
    return {p->accexpand && p->accexpand->Checked(), &p->accchanxnum};
}

// ------------------------------------------------------------------ mouse-down

void Tpianoroll::StringGrid1MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        Slctall = false;
        if (shape->Checked() && keep->Checked())
            for (midifpointer p = chosenlist(); p && p->link; p = p->link)
                if (p->midichan == ACol && p->vol > 0 && p->midinum >= 20)
                    p->midimoveud = true;
        newnumvar = 0;
        StringGrid1->MouseToCell(X, Y, ACol, ARow);
        // The pressed cell is remembered apart from ACol and ARow, which follow the pointer. The
        // drag compares against it to tell left from right, and a release over the names puts it
        // back.
        AColtmp = ACol;
        ARowtmp = ARow;
        if (vol->Checked())
            volstep = 0;
    }
    if (!Add->Checked() && !shape->Checked() && !vol->Checked())
        setoptions(!Shift.has(ssShift));
    addmoved = shapemoved = false;
    // A press on the mark row drops the selection before the test below. Otherwise the early
    // return would keep the marks from being toggled while a selection is up.
    if (Y <= 14)
        selfilter = false;
    if (Button == mbRight)
        duplicate = false;
    // With a selection up, the press just starts a possible drag. No mark is toggled, no note
    // sounds, and for buttons other than the left the cell is not read again.
    if (selfilter)
        return;
    if (Button != mbLeft)
        StringGrid1->MouseToCell(X, Y, ACol, ARow);
    if (ACol != -1 && X >= namew()) {
        draged = false;
        if (Y < headerh) {
            StringGrid1->MouseToCell(X, Y, ACol, ARow);
            if (Button == mbRight) {
                gridpop->Popup(Left() + StringGrid1->Left() + X, Top() + 95);
            } else if (Button == mbLeft && ACol >= 1) {
                // The marks are sized to the grid's present column count before ACol is used as an
                // index into them. The toggled state is then shown in row 0, and rebuildmarks runs
                // last so that it works from the new state.
                marks.resize(StringGrid1->ColCount());
                marks.toggle(ACol);
                StringGrid1->setCells(ACol, 0, marks.cell(ACol) ? "X" : "");
                rebuildmarks();
            }
        }
    }
    AColtmp = ACol;
    ARowtmp = ARow;
    if (ACol == 0) {
        // noteatrow gives 0 for a row without a note. playnum then keeps its earlier value, so
        // such a press sounds the previous note again, if there was one.
        if (int n = grid::noteatrow(ARow))
            playnum = n;
        const int ch = auditionchan();
        // Nothing is struck when the channel is among midiinchans, so the release code has to cope
        // with a press that made no sound.
        if (playnum > 0 && !chanHas(midiplayer->midiinchans, ch))
            auditionnotes.strike(playnum, 97, ch);
    }
    if (X >= namew() && ARow > 10 && ACol > 0 && (Add->Checked() || shape->Checked() || vol->Checked())) {
        // Flags the current button's links as out of date. A later selecting release on list 0
        // uses the flag up: it relinks, takes an undo copy and clears it. The index is checked
        // first because buttnon may lie outside linkms.
        const int b = midiplayer->buttnon;
        if (midiplayer->linkms.inRange(b))
            midiplayer->linkms[b] = true;
    }
}

// ------------------------------------------------------------------ drag dispatch

void Tpianoroll::StringGrid1MouseMove(TShiftState Shift, int X, int Y)
{
    StringGrid1->MouseToCell(X, Y, ACol, ARow);
    const bool body = Y >= headerh;
    // The shift state is compared as a whole, so a drag with an extra key or a second button held
    // matches none of these and does nothing, except for right plus Shift, which has its own test.
    const bool right = Shift == TShiftState{ssRight};
    const bool rightshift = Shift == TShiftState{ssRight, ssShift};
    const bool left = Shift == TShiftState{ssLeft};
    // Thins out edits along one row. A row change edits at once and sets the count to 1; on the
    // same row the edit runs when the count is even. After a row change the next moves count 2, 3,
    // 4: edit, skip, edit.
    auto rate = [this](auto edit) {
        ++rowmod2;
        if (ARow != lastrow) {
            edit();
            rowmod2 = 1;
        } else if (rowmod2 % 2 == 0) {
            edit();
        }
    };
    if (right && Cut->Checked()) {
        // movemute records the position itself. When the rate rule skips it, lastcol stays behind,
        // so the next pointer message in this column is tried again and not ignored.
        if (ACol != lastcol && body)
            rate([this] { movemute(); });
        return;
    }
    if (right && Add->Checked()) {
        if (ACol != -1 && ACol != lastcol && body) {
            rate([this] { movecut(); });
            // movecut does not record the position, so it is done here whether or not the edit
            // ran. A column skipped by the rate rule is passed over.
            lastcol = ACol;
            lastrow = ARow;
        }
        return;
    }
    if (right || rightshift) {
        // A right drag just moves the selection frame and counts the steps; the notes stay put
        // until the mouse-up reads accumrow and accumcol.
        if (!selfilter)
            return;
        if (ACol != -1 && (ACol != lastcol || ARow != lastrow)) {
            // The steps are signs, not distances: a jump from column 10 to 14 in one message moves
            // the frame by one. Frame and counters change together, so they agree however fast the
            // pointer goes. Note the sign: a step to the right lowers accumcol.
            const int dc = (ACol > lastcol) - (ACol < lastcol), dr = (ARow > lastrow) - (ARow < lastrow);
            accumrow += dr;
            accumcol -= dc;
            TGridRect r = StringGrid1->Selection();
            r.Left += dc;
            r.Right += dc;
            r.Top += dr;
            r.Bottom += dr;
            StringGrid1->setSelection(r);
        }
        lastcol = ACol;
        lastrow = ARow;
        return;
    }
    if (left && ACol != -1 && body) {
        ++rowmod2;
        if (vol->Checked()) {
            // Volume and shape answer to row changes alone, so a drag straight along a row changes
            // nothing in these modes.
            if (ARow != lastrow)
                movevol();
        } else if (Add->Checked()) {
            --rowmod2;  // the rate rule counts this move itself
            rate([this] { moveadd(); });
        } else if (shape->Checked()) {
            if (ARow != lastrow) {
                moveshape();
                rowmod2 = 1;
            }
        }
        // Both tests are against the pressed column, not the last one. Once the pointer has been
        // left of it, Slctall stays set until the next left press, even if the drag comes back,
        // and the release widens the selection to full height.
        if (AColtmp < ACol) {
            upvol = true;
        } else if (AColtmp > ACol) {
            Slctall = true;
            upvol = false;
        }
        // These must follow the edits: moveadd refuses a column equal to lastcol, and the relative
        // shapes need lastrow to be the row before this move.
        lastcol = ACol;
        lastrow = ARow;
        draged = true;
        return;
    }
    // Dragging along the mark row flips a column's mark as the pointer enters it, so going back
    // over a column flips it again. lastcol stops further moves inside the same column from doing
    // so.
    if (left && ACol != -1 && !body && ACol != lastcol && ACol >= 1) {
        marks.resize(StringGrid1->ColCount());
        marks.toggle(ACol);
        StringGrid1->setCells(ACol, 0, marks.cell(ACol) ? "X" : "");
        rebuildmarks();
        lastcol = ACol;
    }
}

// ------------------------------------------------------------------ pointer edits

void Tpianoroll::movemute()
{
    // The position is recorded before the p2active test, so a refused move also counts as handled
    // and is not tried again in this column.
    lastcol = ACol;
    lastrow = ARow;
    if (p2active)
        return;
    grid::movemute(where(), ACol, ARow, newnum);
}

void Tpianoroll::movecut()
{
    if (p2active)
        return;
    // The note set is handed over just while Harmonize is on; a null pointer stands for no
    // harmonizing.
    grid::movecut(where(), ACol, ARow, harmv->Checked() ? &orig : nullptr);
}

void Tpianoroll::movevol()
{
    if (!vol->Checked() || p2active)
        return;
    const bool selall = AllRad && !midiplayer->StayAtLp->Checked();
    grid::movevol(where(), ACol, ARow, volstep, upvol, selall);
}

void Tpianoroll::moveshape()
{
    if (!shape->Checked() || p2active)
        return;
    // Tells the mouse-up that the drag has already shaped, so that it does not apply the click
    // edit on top.
    shapemoved = true;
    grid::Where w = where();
    // Replaces the scope's own setting: all sections are taken when AllRad is on, StayAtLp is off,
    // and there is either a selection or an atloopSpin of 0.
    w.allsections = AllRad && !midiplayer->StayAtLp->Checked() && (selfilter || midiplayer->atloopSpin->Value() == 0);
    grid::Shape s;
    if (harmv->Checked() && !harmvacc) {
        s.orig = &orig;
        s.origall = &origall;
        s.wide = origonly2;
    }
    s.stayat = midiplayer->StayAtLp->Checked();
    const gridparts::Expand x = gridparts::expandmemory(*this);
    s.expand = x.on;
    s.chanxnum = x.mem;
    const chanset32 mask = RadioGroup1->ItemIndex() == 0 ? midiplayer->chanset : ALLBUT10;
    // The two exclusions together come down to shpall being off. Shape and ShapeRel are harmonized
    // section by section; the two All variants fall through to one set for every time.
    if (harmv->Checked() && harmvacc && !(shpall && !shprel) && !(shpall && shprel)) {
        accshape(*this, w, s, mask);
        return;
    }
    if (harmv->Checked() && harmvacc) {
        // ShapeAll and ShapeAllRel take the Acc notes of every time.
        const grid::AccSet a = grid::accset(midiplayer->mfsustst, midiplayer->chans2used, grid::anytime_lo,
                                            grid::anytime_hi, 30, !origonly, true);
        if (!a.found && usekeybd->Checked())
            return;
        orig = a.orig;
        s.orig = &orig;
        s.origall = &origall;
        s.wide = origonly2;
    }
    // The absolute variants send the pointer's row, the relative ones also lastrow, since they
    // work from the change between two rows. Calling this after lastrow has been updated would
    // leave them no distance to move.
    if (!shpall && !shprel)
        grid::moveshape(w, ACol, ARow, newnum, s);
    else if (shpall && !shprel)
        grid::moveshapeall(w, ARow, newnum, s);
    else if (!shpall && shprel)
        grid::moveshaperel(w, ACol, ARow, lastrow, newnumvar, mask, s);
    else
        grid::moveshaperelall(w, ARow, lastrow, newnumvar, mask, s);
}

// The voices "Chord (KB 'With' pointers)" adds beside the row's note: one per checked "With"
// pointer, voice i taking the i-th interval spin whichever boxes are checked; with "Distrib
// Chan" voice i (the row's note is voice 0) plays on the i-th channel of the keyboard's list.
static void chordvoices(grid::Add &a)
{
    const TPianoGraph *k = PianoGraph;
    const TCheckBox *boxes[4] = {k->WithInt, k->WithInt2, k->CntrPt, k->cntrpt2};
    const TSpinEdit *spins[4] = {k->intspin, k->int2Spin, k->CntrPtSpin, k->CntrPt2Spin};
    int e = 0;
    for (const TCheckBox *b : boxes)
        e += b && b->Checked() ? 1 : 0;
    // Just the number of checked boxes matters. With WithInt2 and CntrPt checked, intspin at 4 and
    // int2Spin at 7, e is 2 and the voices are 4 and 7, not the values of the third spin.
    a.voices.clear();
    for (int i = 0; i < e; ++i)
        a.voices.push_back(spins[i] ? spins[i]->Value() : 0);
    // 0 stands for no channel of its own, and moveadd then falls back to the common channel. The
    // keyboard's list is read from entry 1, so voice 0 takes entry 1 and voice 4 takes entry 5.
    a.voicechans.fill(0);
    if (k->Dist && k->Dist->Checked())
        for (int i = 0; i <= 4; ++i)
            a.voicechans[size_t(i)] = k->distar2[i + 1];
}

void Tpianoroll::moveadd()
{
    // Rows below 11 and column 0 hold nothing to add to. The lastcol test allows one add per
    // column during a drag; a plain click has to reset lastcol first to get past it.
    if (ARow < 11 || ACol < 1 || ACol == lastcol || midiplayer->repeatbool || !Add->Checked() || p2active)
        return;
    addmoved = true;
    grid::Add a;
    // A spin value of 0 is not a channel: the add then carries channel 1 together with the capture
    // flag.
    a.chan = addchn->Value() > 0 ? addchn->Value() : 1;
    a.capture = addchn->Value() == 0;
    a.vol = midiplayer->vollast;
    a.atnotes = Atnotes->Checked();
    a.betweennotes = BetweenNotes->Checked();
    a.atmi = atnotesmi->Checked();
    const gridparts::Expand x = gridparts::expandmemory(*this);
    a.expand = x.on;
    a.chanxnum = x.mem;
    a.betweenmi = BetweenNotesmi->Checked();
    if (harmv->Checked() && !harmvacc) {
        a.orig = &orig;
        a.origall = &origall;
    }
    // Declared outside the block below because a.acc keeps its address until grid::moveadd has
    // run. The plain chord sets and this one exclude each other, as harmvacc decides between them.
    grid::Add::Acc acc;
    if (harmv->Checked() && harmvacc) {
        acc.head = midiplayer->mfsustst;
        acc.chans = midiplayer->chans2used;
        acc.all = &origall;
        acc.unison = harmvaccunison;
        acc.octaves = !origonly;
        acc.wide = origonly2;
        acc.timesonly = usekeybd->Checked();
        acc.rc = rcunit(*midiplayer).PauseRepeatAcc->Checked();
        acc.addrc = midiplayer->kpandacc->Checked();
        acc.repeatkps = &midiplayer->repeatkps;
        acc.built = &orig;
        a.acc = &acc;
    }
    a.groove = accgroove->Checked();
    a.tm = &PianoGraph->tmonlyset;
    a.tm5 = &PianoGraph->tm5onlyset;
    a.bar = uint16_t(posbar);
    a.beat = uint16_t(posbeat);
    a.tick = uint16_t(postick);
    a.chord = crd->Checked();
    if (a.chord)
        chordvoices(a);
    if (K1->Checked()) {
        // Every voice lands on the keyboard loop's time.
        const int voices = a.chord ? int(std::min<size_t>(a.voices.size(), 4)) : 0;
        for (int i = 0; i <= voices; ++i) {
            // newnum goes back to the row's note for each voice, so the intervals count from that
            // note and do not pile up. A row note of 60 with voices 4 and 7 gives 60, 64 and 67.
            if (int n = grid::noteatrow(ARow))
                newnum = n;
            // The clamp keeps a wide interval within the MIDI note range of 0 to 127.
            if (i >= 1)
                newnum = std::clamp(newnum + a.voices[size_t(i - 1)], 0, 127);
            if (a.orig)
                newnum = grid::addharmonize(newnum, orig, origall, false);
            const int v = a.voicechans[size_t(i)];
            // The voice's own channel counts just with chords on and a value from 1 to 16;
            // otherwise it shares the add's channel.
            const int chan = a.chord && v >= 1 && v <= 16 ? v : a.chan;
            // A pitch whose class comes out as 0 is left out, and the remaining voices still get
            // their turn.
            if (const int cls = grid::classwide(LayoutForm->plonums, newnum))
                snappedadd(chosenlist(), newnum, cls, chan, a.vol);
        }
        return;
    }
    const grid::Where w = where();
    if (midiplayer->taddspin->Value() > 1 && mainloop >= 1 && midiplayer->numinloop >= 1) {
        // The dice count plays the loop out of order: the note goes where the recording clock is.
        const int64_t t = int64_t(miditextform->timercnt) + (w.allsections ? 0 : midiplayer->miditimevarpos);
        // The double remainder brings a negative sum into the loop before it is cut down to a
        // section. With t -20, mainloop 1000 and numinloop 250 it gives 980, then 230. The sum is
        // made in 64 bits so that it cannot overflow.
        a.ii = int32_t(((t % mainloop + mainloop) % mainloop) % midiplayer->numinloop);
    }
    grid::moveadd(w, ACol, ARow, a, newnum);
}

// ------------------------------------------------------------------ mouse-up

void Tpianoroll::StringGrid1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Tmidiplayer *p = midiplayer;
    // 1.
    if (Button == mbRight && !Cut->Checked() && !vol->Checked() && !dup->Checked() && !shape->Checked() &&
        !Add->Checked() && !keep->Checked() && !pianorollcoped)
        Cop2chan();
    // 2.-14. No tick of Player 1 walks a half-edited list.
    const bool wasplaying = storeplay;
    bool restart = false;
    {
        // The hold belongs to the inner block. Steps that change the note lists have to stay
        // inside its braces, or they would run without it.
        ClockHold hold(p->Timer1, p->dotimer, Form1->Defain->Checked());
        // Cleared after step 1 has tested it, so that a true value further down means Cop2chan
        // saved a state during the steps below. Step 8 relies on this to avoid a second undo copy
        // for one release.
        pianorollcoped = false;
        bool gridcopied = false;
        // 3.
        if (selfilter && shape->Checked() && X >= namew() && Button == mbLeft && ARow >= 11 && ACol >= 1)
            PianoGraph->newmidioutreset();
        // 4.
        if (!shape->Checked() && keep->Checked())
            for (midifpointer n = chosenlist(); n && n->link; n = n->link)
                if (n->midichan == ACol && n->vol >= 1 && n->midinum >= 20)
                    n->midimoveud = true;
        // 5.
        if (ACol == 0) {
            if (int n = grid::noteatrow(ARow))
                playnum = n;
            auditionnotes.release(playnum, auditionchan());
        }
        // 6.
        if (Button == mbLeft) {
            if (Add->Checked()) {
                if (PianoGraph->setmain->Checked())
                    voiceinfo->voiceinfookClick(nullptr);
                else if (PianoGraph->setacc->Checked())
                    voiceinfo->reset2Click(nullptr);
                else
                    voiceinfo->reset3Click(nullptr);
            }
            if (Slctall) {
                // Row 0 holds the marks and stays out. The frame has to be widened before step 7,
                // which reads it back from the grid to choose the notes.
                TGridRect r = StringGrid1->Selection();
                r.Top = 1;
                r.Bottom = grid::rowcount - 1;
                StringGrid1->setSelection(r);
            }
            StringGrid1->MouseToCell(X, Y, ACol, ARow);
        }
        // 7. Selection.
        if (Button == mbLeft && !Add->Checked() && !shape->Checked()) {
            // A left release outside Add and Shape builds the selection afresh: the filter starts
            // off and comes back when a note was really chosen.
            selfilter = false;
            if (!PianoGraph->holdonptchan)
                p->grdseltrig = false;
            const int list = RadioGroup1->ItemIndex();
            const int b = p->buttnon;
            // Relinking comes before the new selection is read. gridcopied records that this
            // release has had its undo copy, so the cuts further down do not take another.
            if (list == 0 && p->linkms.inRange(b) && p->linkms[b]) {
                Form1->linkmmf1coff();
                Cop2chan();
                gridcopied = true;
                p->linkms[b] = false;
                linkm = false;
            } else if (list == 1 && linkmsust) {
                Form1->linkmmf1coffsust();
                linkmsust = false;
                Cop2chan();
                gridcopied = true;
            }
            // The drag offset belongs to one selection. Left over from an earlier one, it would be
            // added to the next right drag.
            accumrow = accumcol = 0;
            bool sel = false;
            const grid::Where w = where();
            // Three cases: a release in the body selects by rectangle; on the mark row the marked
            // columns decide; with no marks there, a release without Shift clears the selection.
            // In this last case sel stays false, so the filter is off.
            if (Y >= headerh) {
                const TGridRect r = StringGrid1->Selection();
                grid::selectrect(w, grid::Rect{r.Left, r.Top, r.Right, r.Bottom}, Shift.has(ssShift), Slctall, sel);
            } else if (marks.colx.any()) {
                grid::selectmarked(w, marks, Shift.has(ssShift), sel);
            } else if (!Shift.has(ssShift)) {
                for (midifpointer n = w.head; n && n->link; n = n->link)
                    n->proll = false;
            }
            selfilter = sel;
            if (sel)
                playeroptions::dropkblpfilter(*p);
            if (list == 0 && PianoGraph->onptchan->Checked() && !PianoGraph->holdonptchan)
                p->grdseltrig = false;
            if (sel) {
                // The left edge is kept so that a later right drag can tell whether the frame has
                // shifted in time.
                const TGridRect r = StringGrid1->Selection();
                SelectionLeft = r.Left;
                SelectionTopLeft = TGridCoord{r.Left, r.Top};
                if (mutesel->Checked())
                    grid::solooffs(w);
            }
        }
        // 8. Edits on the selection.
        if (!Add->Checked() && !shape->Checked() && selfilter) {
            const grid::Where w = where();
            if (Button == mbLeft && Cut->Checked()) {
                // One undo state per release is enough; a second one saved here would make the
                // user undo twice for one cut.
                if (!gridcopied && !pianorollcoped)
                    Cop2chan();
                grid::cutselected(w);
                PianoGraph->newmidioutreset();
                if (StayAtLp->Checked() || p->samSpin->Value() == 1)
                    clearcells();
            } else if (Button == mbRight && dup->Checked()) {
                duplicate = true;
                if (StayAtLp->Checked())
                    clearcells();
                grid::Move m;
                m.accumrow = accumrow;
                m.accumcol = accumcol;
                if (harmv->Checked())
                    m.orig = &orig;
                grid::duplicate(w, m);
                // Duplicating works once: the box clears itself, so the next right drag moves the
                // notes.
                dup->setChecked(false);
            } else if (Button == mbRight) {
                if (StayAtLp->Checked())
                    clearcells();
                choosechannels();
                const TGridRect r = StringGrid1->Selection();
                if (keep->Checked())
                    midiplayer->recing = true;
                // With loopselect no note moves. The frame's columns become the range in gfromvar
                // and gtovar, the player's position jumps to its start, and the selection is made
                // again from the same rectangle.
                if (loopselect->Checked() && loopselect2) {
                    p->startSpin->setValue(0);
                    p->looptovar = p->loopfromvar + p->numinloop;
                    gfromvarls = r.Left + int32_t(p->lastl - 1) * p->numinloop;
                    gtovarls = r.Right + int32_t(p->lastl) * p->numinloop;
                    p->mtimercnt = uint16_t(gfromvarls);
                    gfromvar = gfromvarls;
                    gtovar = gtovarls;
                    bool sel = false;
                    grid::selectrect(where(), grid::Rect{r.Left, r.Top, r.Right, r.Bottom}, false, false, sel);
                    selfilter = sel;
                } else {
                    grid::Move m;
                    m.accumrow = accumrow;
                    m.accumcol = accumcol;
                    // A drag straight up or down leaves the left edge and accumcol unchanged, so
                    // movetime stays false and just the pitch is meant to change.
                    m.movetime = r.Left != SelectionLeft || accumcol != 0;
                    m.usekeybd = usekeybd->Checked();
                    // Under the Acc mode the sets stay unset here, because accmove fills them in
                    // for each section.
                    if (harmv->Checked() && !harmvacc) {
                        m.orig = &orig;
                        m.origall = &origall;
                        m.wide = origonly2;
                    }
                    m.groove = accgroove->Checked();
                    m.tm = &PianoGraph->tmonlyset;
                    m.tm5 = &PianoGraph->tm5onlyset;
                    if (harmv->Checked() && harmvacc)
                        accmove(*this, m);
                    else
                        grid::moveselected(where(), m);
                }
                // The new place becomes the starting point for the next drag. Without the reset a
                // second right drag would apply the first one's offset again.
                SelectionLeft = r.Left;
                SelectionTopLeft = TGridCoord{r.Left, r.Top};
                accumrow = accumcol = 0;
                PianoGraph->newmidioutreset();
            }
        }
        // 9. Click edit.
        if (!selfilter && X >= namew() && Button == mbLeft && ARow >= 11 && ACol >= 1) {
            if (shape->Checked()) {
                PianoGraph->newmidioutreset();
                // Just a click without a drag gets here with shapemoved false; after a drag the
                // notes already have their shape.
                if (!shapemoved)
                    moveshape();
            } else if (Add->Checked() && !addmoved) {
                lastcol = -1;  // a click adds in its own column
                moveadd();
            }
        }
        // 10.
        if (!selfilter && X < namew()) {
            auditionnotes.release(playnum, PianoGraph->pianochan);
            ACol = AColtmp;
            ARow = ARowtmp;
        }
        // 11.
        selects = false;
        // 12. Row cut.
        if (!selfilter && X >= namew()) {
            if (Button == mbRight) {
                StringGrid1->MouseToCell(X, Y, ACol, ARow);
            } else if (ARow >= 11 && ACol >= 1) {
                // The class stays 0 in Add and Shape modes, and the row cut below needs a class
                // other than 0, so neither mode can cut a row.
                int cls = 0;
                if (!Add->Checked() && !shape->Checked()) {
                    // After a drag the row under the pointer counts, after a plain click the
                    // grid's current row.
                    const int r = draged ? ARow : StringGrid1->Row();
                    if (int n = grid::noteatrow(r))
                        newnum = n;
                    cls = grid::classwide(LayoutForm->plonums, newnum);
                }
                if (!p2active && cls != 0 && Button == mbLeft && Cut->Checked()) {
                    if (!gridcopied)
                        p->Cop2chan();
                    const bool inrange = !(AllRad || p->stayslice) &&
                                         (LpRad || TmRad || p->StayAtLp->Checked());
                    grid::rowcut(where(), newnum, cls, inrange, [](const midiftype &n) {
                        recordrow(0, n.midinote, n.midioct, n.midinum, false, n.midichan);
                    });
                }
                if (Y > 14 && Button == mbLeft && Showing())
                    clearcells();
                // With no cell current, lastcol also becomes -1 at the end, so a new press in the
                // same column is taken as a new edit and not as a repeat.
                ACol = ARow = -1;
            }
        }
        // 13. Add finish.
        if (X >= namew() && Button == mbLeft && Add->Checked())
            grid::fixclasses(chosenlist(), LayoutForm->plonums);
        // The clock goes on if the player was running before the edits or repeatbool is set;
        // otherwise the hold is told to leave it stopped.
        restart = wasplaying || p->repeatbool;
        if (!restart)
            hold.keepstopped();
    }
    // 15.
    lastcol = ACol;
    // Catches what step 5 misses, for example a note pressed in one row of the names and let go
    // over another or over the cells.
    auditionnotes.endall();
}

// ------------------------------------------------------------------ Acc chop row

void Tpianoroll::StringGrid2MouseDown(TMouseButton Button, int X, int Y)
{
    // The Acc row shares ACol, ARow and, while dragging, lastcol with the main grid, so using one
    // changes where the other believes the pointer was.
    StringGrid2->MouseToCell(X, Y, ACol, ARow);
    if (Button == mbRight) {
        grid2pop->Popup(Left() + StringGrid2->Left() + X, Top() + StringGrid2->Top() + 60);
        return;
    }
    // The last 60 pixels at the right do not toggle marks.
    if (Button == mbLeft && X < StringGrid2->Width() - 60 && ACol >= 1) {
        marks2.resize(StringGrid2->ColCount());
        marks2.toggle(ACol);
        StringGrid2->setCells(ACol, 0, marks2.cell(ACol) ? "X" : "");
        marks2.rebuild();
    }
}

void Tpianoroll::StringGrid2MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift != TShiftState{ssLeft})
        return;
    StringGrid2->MouseToCell(X, Y, ACol, ARow);
    if (ACol == -1 || ACol == lastcol || ACol < 1)
        return;
    marks2.resize(StringGrid2->ColCount());
    marks2.toggle(ACol);
    StringGrid2->setCells(ACol, 0, marks2.cell(ACol) ? "X" : "");
    marks2.rebuild();
    // Moves inside the column flipped last are ignored, so one pass over a column flips it once.
    lastcol = ACol;
}

// ------------------------------------------------------------------ modes

void Tpianoroll::AddClick(TObject *)
{
    if (Add->Checked()) {
        // The undo copy comes before the mode switches, and moveadd takes none of its own.
        Cop2chan();
        linkm = true;
        vol->setChecked(false);
        harmv->setChecked(true);
        if (!storeplay && !midiplayer->repeatbool)
            usekeybd->setChecked(true);
        setoptions(false);
        Cut->setChecked(false);
        shape->setChecked(false);
        choosechannels();
    } else {
        PianoGraph->midiinq = false;
        // Shape has switched the options off for itself, so they come back just when it is not on
        // either.
        if (!shape->Checked())
            setoptions(true);
    }
    // K1 goes back to Dall whichever way Add is switched, since the menu accepts K1 just while Add
    // is on.
    if (K1->Checked()) {
        Dall->setChecked(true);
        K1->setChecked(false);
        midiplayer->k1all = false;
    }
}

void Tpianoroll::CutClick(TObject *)
{
    // Switching Cut off changes nothing here. Switching it on clears the other pointer modes,
    // because the handlers test these boxes one after another and two at once would mix.
    if (!Cut->Checked())
        return;
    for (TCheckBox *b : {dup, Add, shape, vol})
        b->setChecked(false);
    Cop2chan();
    choosechannels();
}

void Tpianoroll::CutMouseUp(TMouseButton Button)
{
    if (Button != mbRight || p2active)
        return;
    Tmidiplayer *p = midiplayer;
    ClockHold hold(p->Timer1, p->dotimer, Form1->Defain->Checked());
    grid::Where w = where();
    // Sets every bit of the mask, so the channel choice made by where() does not limit the inverse
    // cut.
    w.chans = ~chanset32{0};
    grid::inversecut(w);
}

namespace {
const char *shapecaption(bool all, bool rel)
{
    return all ? (rel ? "ShapeAllRel" : "ShapeAll") : (rel ? "ShapeRel" : "Shape");
}
}  // namespace

void Tpianoroll::shapeClick(TObject *)
{
    if (shape->Checked()) {
        Cop2chan();
        // Shape starts in its plain variant each time it is switched on; the button's right and
        // middle clicks choose the others afterwards.
        shpacc = shpall = shprel = false;
        shape->setCaption("Shape");
        linkm = true;
        setoptions(false);
        for (TCheckBox *b : {Cut, Add, vol})
            b->setChecked(false);
    } else if (!Add->Checked()) {
        // Skipped while Add is checked, so the options Add has set for itself are left alone.
        keep->setChecked(false);
        shpacc = shpall = shprel = false;
        shape->setCaption("Shape");
        setoptions(true);
        selfilter = false;
        midiplayer->grdseltrig = false;
    }
}

void Tpianoroll::shapeMouseUp(TMouseButton Button)
{
    if (Button == mbLeft) {
        // Marks the sounding notes of the whole list, leaving out those with volume 0 or a pitch
        // below 20.
        for (midifpointer p = chosenlist(); p && p->link; p = p->link)
            if (p->vol > 0 && p->midinum >= 20)
                p->midimoveud = true;
        return;
    }
    if (Button == mbRight) {
        keep->setChecked(false);
        // A right click sets both flags alike, other buttons flip shprel alone. From Shape, right
        // gives ShapeAllRel, middle then ShapeAll, and right again Shape. ShapeRel is reached from
        // Shape with the middle button.
        shpall = !shpall;
        shprel = shpall;
        if (shpall)
            keep->setEnabled(true);
    } else {
        shprel = !shprel;
        if (shprel && shpall)
            keep->setEnabled(true);
    }
    shape->setCaption(shapecaption(shpall, shprel));
}

void Tpianoroll::keepClick(TObject *)
{
    midiplayer->recing = false;
    if (!keep->Checked())
        return;
    // With Shape on no copy is made here, as switching Shape on has already asked for one.
    if (!shape->Checked())
        Cop2chan();
    for (midifpointer p = chosenlist(); p && p->link; p = p->link)
        if (p->vol > 0 && p->midinum >= 20)
            p->midimoveud = true;
    SessionForm->rec->setChecked(false);
    SessionForm->main->setChecked(true);
    PianoGraph->rec->setChecked(false);
    voiceinfo->rec->setChecked(false);
}

void Tpianoroll::volClick(TObject *)
{
    if (vol->Checked()) {
        for (TCheckBox *b : {Cut, Add, shape, dup})
            b->setChecked(false);
        // movevol saves no undo state itself, so the copy made on entering this mode keeps the
        // volumes from before the first drag. The step count starts from 0 as well.
        volstep = 0;
        setoptions(false);
        Cop2chan();
    } else {
        setoptions(true);
    }
}

void Tpianoroll::dupClick(TObject *)
{
    if (!dup->Checked())
        return;
    for (TCheckBox *b : {Cut, Add, shape, vol})
        b->setChecked(false);
    Cop2chan();
}

void Tpianoroll::harmvClick(TObject *)
{
    // Each click returns to plain harmonizing, dropping the Acc variant and its options. That one
    // has to be chosen again with a right click.
    harmvacc = false;
    harmvaccunison = true;
    origonly = origonly2 = false;
    if (!harmv->Checked()) {
        harmv->setCaption("Harmonize Add/Move");
        usekeybd->setCaption("Use Keybd");
        usekeybd->Font().setStyle(TFontStyles{});
        usekeybd->setChecked(false);
        usekeybd->setEnabled(false);
        return;
    }
    usekeybd->setEnabled(true);
    orig.clear();
    // With Use Keybd on, orig is left empty here and not filled from the main list.
    if (!usekeybd->Checked())
        orig = grid::origfrom(mainst, mainloop, addchn->Value());
}

void Tpianoroll::harmvMouseUp(TMouseButton Button)
{
    if (!harmv->Checked())
        return;
    if (Button == mbRight) {
        harmvaccunison = true;
        harmvacc = !harmvacc;
        if (harmvacc) {
            harmv->setCaption("H. To Acc/Section");
            // The same checkbox serves two purposes, Use Keybd and Acc Times Only. Its tick is
            // cleared on entering the Acc mode so that it is not carried over into the other
            // meaning.
            usekeybd->setChecked(false);
            usekeybd->setCaption("Acc Times Only");
            usekeybd->Font().setStyle(TFontStyles{fsUnderline});
            origonly = origonly2 = false;
            const grid::AccSets a = grid::accsets(midiplayer->mfsustst, midiplayer->numinloop, mainloop);
            orig = a.orig;
            origall = a.origall;
        } else {
            harmv->setCaption("Harmonize Add/Move");
            usekeybd->setCaption("Use Keybd");
            usekeybd->Font().setStyle(TFontStyles{});
            // Going back drops the Acc's set and clears the selection flags of the shown list. The
            // new set comes from that list, whereas harmvClick reads mainst.
            orig.clear();
            midifpointer head = chosenlist();
            for (midifpointer p = head; p && p->link; p = p->link)
                p->proll = false;
            if (!usekeybd->Checked())
                orig = grid::origfrom(head, mainloop, addchn->Value());
        }
    } else if (Button == mbMiddle && harmvacc) {
        // In the Acc mode the middle button switches between the notes the Acc plays and, shown by
        // the 2 in the caption, the chord tones it leaves free.
        harmvaccunison = !harmvaccunison;
        harmv->setCaption(harmvaccunison ? "H. To Acc/Section" : "H. To Acc/Section2");
    }
}

void Tpianoroll::accgrooveClick(TObject *)
{
    if (!accgroove->Checked()) {
        accgroove->setCaption("Acc Groove");
        groovebool = false;
        return;
    }
    if (p2active || !(storeplay || playpause))
        return;
    // tmonlyset is also the set snappedadd searches, so the Acc's times take the place of whatever
    // keyboard-loop times it held.
    PianoGraph->tmonlyset.reset();
    PianoGraph->tm5onlyset.reset();
    for (midifpointer p = midiplayer->mfsustst; p && p->link; p = p->link) {
        if (!p->midion || p->midinum <= 20 || p->miditime > mainloop || !chanHas(midiplayer->chans2used, p->midichan))
            continue;
        // The loop is folded into two sets of 250 ticks: time 130 becomes 130 in tmonlyset, 400
        // becomes 150 in tm5onlyset, and times past 500 go into neither. Keeping the low 16 bits
        // turns a small negative time into a large one, -1 into 65535, which drops out the same
        // way.
        const int t = p->miditime & 0xFFFF;
        if (t <= 250)
            PianoGraph->tmonlyset.set(size_t(t));
        else if (t <= 500)
            PianoGraph->tm5onlyset.set(size_t(t - 250));
    }
}

void Tpianoroll::addpopupClick(TMenuItem *m)
{
    const std::initializer_list<TMenuItem *> radios = {Dall, Atnotes, BetweenNotes, K1, atnotesmi, BetweenNotesmi};
    // Checks one item and unchecks the other five, so a new placement mode has to be added to the
    // list above to take part.
    auto only = [&](TMenuItem *on) {
        for (TMenuItem *r : radios)
            r->setChecked(r == on);
    };
    if (m == OnCell1 || m == OnClick1) {
        OnCell1->setChecked(m == OnCell1);
        OnClick1->setChecked(m == OnClick1);
    } else if (m == Dall || m == Atnotes || m == BetweenNotes) {
        only(m);
        PianoGraph->midiinq = false;
    } else if (m == K1) {
        if (Add->Checked()) {
            only(K1);
            midiplayer->k1all = true;
            // Starts with no times, so adds through snappedadd find nothing until the set has been
            // filled.
            PianoGraph->tmonlyset.reset();
        } else {
            midiplayer->k1all = false;
        }
    } else if (m == atnotesmi) {
        only(atnotesmi);
        PianoGraph->midiinq = true;
        PianoGraph->mbelow = true;
        PianoGraph->tmonlyset.reset();
        midiplayer->midstop = false;
    } else if (m == BetweenNotesmi) {
        PianoGraph->midiinq = true;
        PianoGraph->mbelow = true;
        // This has to be read before only() unchecks atnotesmi. Coming from that mode the
        // collected times are kept; coming from another they are cleared.
        if (atnotesmi->Checked()) {
            midiplayer->midstop = true;
        } else {
            PianoGraph->tmonlyset.reset();
            midiplayer->midstop = false;
        }
        only(BetweenNotesmi);
    } else if (m == crd) {
        // The chord option is a switch of its own and combines with whichever placement mode is
        // checked.
        crd->setChecked(!crd->Checked());
    }
}

// ------------------------------------------------------------------ undo

void Tpianoroll::Cop2chan()
{
    // With neither storeplay nor playpause set nothing is saved, and pianorollcoped stays as it
    // was, so callers can tell that no copy exists. Otherwise the shown list is saved along with
    // its loop length.
    if (!storeplay && !playpause)
        return;
    pianorollcoped = true;
    undo.take(chosenlist(), mainloop);
}

void Tpianoroll::undoB(bool chansonly)
{
    if (!storeplay && !playpause)
        return;
    Tmidiplayer *p = midiplayer;
    PianoGraph->newmidioutreset();
    Generate->docopchan = true;
    // storeplay is down while the lists are being replaced and goes up again once the links are
    // rebuilt. An early return in between would leave it down.
    storeplay = false;
    const bool redo = p->redo->Checked();
    const edits::NoteOff off = loopnotes::off();
    bool whole = false;
    if (chansonly) {
        grid::Where w = where();
        // The channel undo is limited to the range in gfromvar and gtovar, which the caller has to
        // set beforehand.
        w.from = gfromvar;
        w.to = gtovar;
        undo.chans(w, Add->Checked(), off, redo);
    } else {
        // A local copy goes in, so that a loop length restored with the notes can be passed on
        // through setloop, and just when the step says it was swapped.
        int32_t loop = mainloop;
        const grid::Undo::Step s = undo.full(chosenlist(), loop, off, redo);
        if (s.loopswapped)
            p->setloop(loop);
        whole = s.done;
    }
    // Links are rebuilt, never copied.
    if (RadioGroup1->ItemIndex() == 0)
        Form1->linkmmf1coff();
    else if (RadioGroup1->ItemIndex() == 1)
        Form1->linkmmf1coffsust();
    storeplay = true;
    // The Mix labels of a channel move follow its notes back, whichever Undo restored them.
    if (whole)
        voiceinfo->copyrestored();
}

void Tpianoroll::undoButClick()
{
    for (TCheckBox *b : {Add, Cut, dup, vol})
        b->setChecked(false);
    // With StayAt1 checked the button flips gostat and undoes nothing, though the edit modes above
    // have been switched off by then.
    if (StayAt1->Checked()) {
        gostat = !gostat;
        return;
    }
    // prundo is up for both the undo and the clearing of the cells, and has to come down again
    // afterwards.
    prundo = true;
    undoB(false);
    clearcells();
    prundo = false;
}

void Tpianoroll::undoButMouseUp(TMouseButton Button)
{
    // The middle button saves a state by hand, so the user can set a point to come back to.
    if (Button == mbMiddle) {
        Cop2chan();
        return;
    }
    if (StayAt1->Checked())
        return;
    if (Button == mbRight) {
        // Without p2active the channel undo covers the player's loop; with it, the range already
        // in gfromvar and gtovar is kept.
        if (!p2active) {
            gfromvar = midiplayer->loopfromvar;
            gtovar = midiplayer->looptovar;
        }
        prundo = true;
        undoB(true);
        clearcells();
        prundo = false;
    }
    PianoGraph->newmidioutreset();
}
