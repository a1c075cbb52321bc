// Player 1's loop edits: note-off pairing and Apply, time and note shifts, halving, stretch,
// reversal and the per-channel time sort; and the controls of these groups.
#include "player/PlayerUnit.h"
#include "editors/pianorollUnit.h"

#include "keyboard/KbBlue.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace {
// Builds the loop edit controls and carries out the edits they start, on linked note lists changed
// in place. A handler typically picks a list with targetlist, gathers the control settings into an
// options struct, holds the clock while it works and leaves the list change to a function of
// edits; several take an undo copy with Cop2chan first. The two shift spins act on the difference
// from their last value, so timesftlast and notesftlast have to follow them. The list walks here
// stop at the node without a link, so that last node is not handled as a note.
constexpr chanset32 allchannels = 0x1FFFE;  // 1..16

// The shifts' node filter: movable (with a section chosen), "Vc Only", Mix mute, selection.
bool shiftpass(const midiftype &n, bool section)
{
    // The midimove marks are taken once, at the first shift with a section chosen, and stay on the
    // nodes, so a note keeps its right to move after earlier shifts have changed its time. Without
    // a section they are ignored.
    if (section && !n.midimove)
        return false;
    // The range is tested before the set, so vconlyset is not asked about numbers outside 16..127:
    // 15 is refused at once, 16 is looked up.
    if (PianoGraph->playvconly->Checked() &&
        !(n.midinum >= 16 && n.midinum <= 127 && PianoGraph->vconlyset.has(n.midinum)))
        return false;
    if (chanHas(PianoGraph->mixbset, n.midichan))
        return false;
    return !selfilter || n.proll;
}
// "Repl Tm/Vc": after a harmony replace, the chosen list is sorted against the undo copy by
// channel (right button: by time, copying pitches; Shift or middle: written back reversed).
void sncrepMouseUp(Tmidiplayer &p, TMouseButton Button, TShiftState Shift)
{
    TPianoGraph &kb = *PianoGraph;
    kb.shiftsort = Shift.has(ssShift) || Button == mbMiddle;
    if (pianoroll)
        pianoroll->linkm = true;
    if (p.linkms.inRange(p.buttnon))
        p.linkms[p.buttnon] = true;
    // The middle button leaves syncnotes as it stands, for instance the true that Cop2chansort
    // puts there. All flags are settled before Cop2chan and AnalyseClick run.
    if (Button == mbLeft || Button == mbRight)
        kb.syncnotes = Button == mbRight;
    kb.Cop2chan();
    kbblue::AnalyseClick(kb);
    // Dropped again once the analysis is done, so that the time sort chosen by this press does not
    // carry over into a later one.
    kb.syncnotes = false;
    LayoutForm->midiOutReset();
}
}  // namespace

// ------------------------------------------------------------------ controls

void Tmidiplayer::editcontrols()
{
    // 0 is a real setting, not just the lower stop: with Length chosen it sends Apply to
    // zerodurspin instead of applylength.
    DurSpin->setMinValue(0);
    DurSpin->setMaxValue(127);
    DurSpin->setValue(3);

    // The edit strip: two rows under the store rows.
    const int y0 = 498;
    undoBut = place(new TButton(this, "undoBut"), "Undo", 8, y0, 60, 24);
    undoBut->OnClick = [this](TObject *s) { undoButClick(s); };
    undoBut->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { undoButMouseUp(s, b, sh, x, y); };
    redo = place(new TCheckBox(this, "redo"), "Redo", 72, y0 + 2, 60, 20);
    redo->setChecked(true);
    sncrep = place(new TButton(this, "sncrep"), "Repl Tm/Vc", 136, y0, 90, 24);
    sncrep->setEnabled(false);
    sncrep->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState sh, int, int) { sncrepMouseUp(*this, b, sh); };
    trigchange = place(new TCheckBox(this, "trigchange"), "Trig/Acc/Lp", 232, y0 + 2, 100, 20);
    Length = place(new TButton(GroupBox1, "Length"), "Length", 56, 22, 55, 22);
    Length->OnClick = [this](TObject *) { chnlength = true; };
    Volume = place(new TButton(GroupBox1, "Volume"), "Velocity", 112, 22, 60, 22);
    Volume->OnClick = [this](TObject *) { chnlength = false; };
    morethan = place(new TCheckBox(GroupBox1, "morethan"), "", 174, 24, 16, 18);
    // The right button flips onlylessthan only while the box is checked; a left click clears it
    // whether the box ends up checked or not. Apply reads it together with the check mark in
    // applyopts.
    morethan->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight && morethan->Checked())
            onlylessthan = !onlylessthan;
        else if (b == mbLeft)
            onlylessthan = false;
    };
    dovrlap = place(new TCheckBox(GroupBox1, "dovrlap"), "", 190, 24, 16, 18);
    fixoffs = place(new TButton(this, "fixoffs"), "Apply", 340, y0, 60, 24);
    fixoffs->OnClick = [this](TObject *s) { fixoffsClick(s); };
    fixoffs->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { fixoffsMouseUp(s, b, sh, x, y); };
    expand = place(new TCheckBox(this, "expand"), "Expand", 406, y0 + 2, 80, 20);

    // The two shift spins: -99..99 until their first change sets the range from the loop.
    auto shiftspin = [this](const char *name, int left, const char *hint, void (Tmidiplayer::*handler)(TObject *)) {
        auto *sp = new TSpinEdit(GroupBox9, name);
        sp->setBounds(left, 22, 50, 22);
        sp->setMinValue(-99);
        sp->setMaxValue(99);
        sp->setValue(0);
        sp->setHint(hint);
        // Attached after the range and the starting 0 are set, so building the spin does not run
        // the shift handler. A shift at this point would reach for lists and controls that may not
        // be ready.
        sp->OnChange = [this, handler](TObject *s) { (this->*handler)(s); };
        return sp;
    };
    timesftSpin = shiftspin("timesftSpin", 10, "Shifts stored note-times and may use option below.",
                            &Tmidiplayer::timesftSpinChange);
    notesftSpin = shiftspin("notesftSpin", 66, "Shifts stored note-voices against note-times.",
                            &Tmidiplayer::notesftSpinChange);
    Stretch = place(new TCheckBox(GroupBox9, "Stretch"), "Stretch", 122, 24, 90, 20);
    Stretch->OnClick = [this](TObject *s) { StretchClick(s); };
    Stretch->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { StretchMouseUp(s, b, sh, x, y); };

    sto = place(new TCheckBox(this, "sto"), "Tm only", 8, y0 + 32, 80, 20);
    bylp = place(new TCheckBox(this, "bylp"), "By Lp", 92, y0 + 32, 70, 20);
    swing = place(new TCheckBox(this, "swing"), "Swing", 166, y0 + 32, 70, 20);
    lengthx2 = place(new TButton(this, "lengthx2"), "LengthX2", 240, y0 + 30, 80, 24);
    lengthx2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { lengthx2MouseUp(s, b, sh, x, y); };
    reverse2 = place(new TButton(this, "reverse2"), "Reverse Note Vc", 326, y0 + 30, 120, 24);
    reverse2->OnClick = [this](TObject *s) { reverse2Click(s); };
    reverse2->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { reverse2MouseDown(s, b, sh, x, y); };
    reverse2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { reverse2MouseUp(s, b, sh, x, y); };
    reversetm = place(new TButton(this, "reversetm"), "Reverse Note Tm", 450, y0 + 30, 120, 24);
    reversetm->OnClick = [this](TObject *s) { reversetmClick(s); };
    reversetm->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { reversetmMouseDown(s, b, sh, x, y); };
    reversetm->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { reversetmMouseUp(s, b, sh, x, y); };

    mainsf = new TUpDown(GroupBox2, "mainsf");
    mainsf->setBounds(80, 48, 18, 28);
    mainsf->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { mainsfChangingEx(s, a, v, d); };
    mainsf->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { mainsfMouseUp(s, b, sh, x, y); };
    accsf = new TUpDown(GroupBox3, "accsf");
    accsf->setBounds(80, 48, 18, 28);
    accsf->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { accsfChangingEx(s, a, v, d); };
    accsf->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { accsfMouseUp(s, b, sh, x, y); };
    likemipyr = place(new TLabel(this, "likemipyr"), "Acc1/2=", 580, y0 + 34, 60, 16);
    likemipyr->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { likemipyrMouseUp(s, b, sh, x, y); };
    mitrig = place(new TLabel(this, "mitrig"), "MI Trig", 644, y0 + 34, 60, 16);
    mitrig->setVisible(false);
    accslice = place(new TButton(this, "accslice"), "Acc Slice", 708, y0 + 30, 80, 24);
    accslice->OnClick = [this](TObject *s) { accsliceClick(s); };
    Panel1 = place(new TLabel(GroupBox8, "Panel1"), "", 10, 170, 130, 4);
    Panel1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { Panel1MouseUp(s, b, sh, x, y); };

    AttenuateAt1 = counterPop->Items()->AddNew("Truncate at Paused", [this](TObject *s) { AttenuateAt1Click(s); });
    InsertChanNoteOffsatPaused1 = counterPop->Items()->AddNew(
        "Insert Chan Note Offs at Paused", [this](TObject *s) { InsertChanNoteOffsatPaused1Click(s); });
    Undo2 = counterPop->Items()->AddNew("Undo", [this](TObject *s) { Undo2Click(s); });
    Label1->setPopupMenu(counterPop);

    // The store buttons' menu.
    copyPopup = new TPopupMenu(this, "copyPopup");
    TMenuItem *root = copyPopup->Items();
    Copchan = root->AddNew("Copy Chan", [this](TObject *s) { CopchanClick(s); });
    copto = root->AddNew("Copy Chan at Section", [this](TObject *s) { coptoClick(s); });
    PasteChan = root->AddNew("Paste Chan", [this](TObject *s) { PasteChanClick(s); });
    PasteFrom = root->AddNew("Paste Chan at Section", [this](TObject *s) { PasteFromClick(s); });
    BlendIn = root->AddNew("Paste Chan Blend In", [this](TObject *) { BlendInClick(BlendIn); });
    BlendIn->setTag(2);
    BlendInatloop = root->AddNew("Paste Chan at Section  Blend In", [this](TObject *s) { BlendInatloopClick(s); });
    InsertBeforeLoop = root->AddNew("Insert Chan Before Section", [this](TObject *s) { InsertBeforeLoopClick(s); });
    DeleteChan1 = root->AddNew("Delete Chan", [this](TObject *s) { DeleteChan1Click(s); });
    DeleteChanatLoop1 = root->AddNew("Delete Chan at Section", [this](TObject *s) { DeleteChanatLoop1Click(s); });
    DeleteCutHole = root->AddNew("Delete All at Section Cut Hole", [this](TObject *s) { DeleteCutHoleClick(s); });
    Switch1 = root->AddNew("Switch Copied Section With", [this](TObject *s) { SwitchClick(s); });
    Undo1 = root->AddNew("Undo", [this](TObject *s) { undoButClick(s); });
    // Nothing to go back to yet; halving the loop in lengthx2MouseUp, for one, enables the item
    // after taking its copy.
    Undo1->setEnabled(false);
    // Every store button of both rows carries it (they exist already: buildControls makes them first).
    for (TButton *b : storebuts)
        b->setPopupMenu(copyPopup);
    for (TButton *b : bankstorebuts)
        b->setPopupMenu(copyPopup);

    targetchan = new TSpinEdit(GroupBox6, "targetchan");
    targetchan->setBounds(296, 46, 40, 22);
    targetchan->setMinValue(1);
    targetchan->setMaxValue(16);
    targetchan->setValue(1);
    // Attached after setValue(1), so the starting value does not pass through this handler; tspin
    // follows only later changes.
    targetchan->OnChange = [this](TObject *) { tspin = static_cast<int16_t>(targetchan->Value()); };
    swith = place(new TButton(GroupBox6, "swith"), "Switch", 336, 46, 52, 24);
    swith->OnClick = [this](TObject *s) { swithClick(s); };
    swith->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { swithMouseUp(s, b, sh, x, y); };
    copyto = place(new TButton(GroupBox6, "copyto"), "Copy", 390, 46, 46, 24);
    copyto->OnClick = [this](TObject *s) { copytoClick(s); };
    copyto->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { copytoMouseUp(s, b, sh, x, y); };
    lengthx2->OnClick = [this](TObject *s) { lengthx2Click(s); };
}

void Tmidiplayer::clearaccfilter()
{
    // Does nothing unless one of the two filters is on, and leaves accneg and accharm themselves
    // set. The walk runs five entries past the loop's end, and inRange guards it when the loop is
    // longer than accnegar.
    if (accneg || accharm)
        for (int i = 0; i <= mainloop + 5; ++i)
            if (accnegar.inRange(i))
                accnegar[i] = false;
}

// ------------------------------------------------------------------ Apply

namespace {
edits::ApplyOpts applyopts(const Tmidiplayer &p)
{
    // A snapshot of the controls at the moment of the call. Each caller builds its own, so a
    // changed check box or spin counts from the next edit on, not in the middle of one.
    edits::ApplyOpts o;
    o.s.loop = mainloop;
    p.sectionwindow(o.s.from, o.s.to);
    o.s.chans = p.targetchans();
    o.s.selfilter = selfilter;
    o.s.vconly = PianoGraph->playvconly->Checked();
    o.s.vcset = PianoGraph->vconlyset;
    o.s.muted = PianoGraph->mixbset;
    o.dur = p.DurSpin->Value();
    o.dovrlap = p.dovrlap->Checked();
    o.morethan = p.morethan->Checked();
    o.onlylessthan = p.onlylessthan;
    return o;
}
}  // namespace

void Tmidiplayer::fixoffsClick(TObject *)
{
    // The hold lives until the handler returns, so the whole of fixoffs2, its undo copy included,
    // runs under it.
    ClockHold hold(Timer1, dotimer, onmidiclock());
    fixoffs2();
}

void Tmidiplayer::fixoffs2()
{
    midifpointer head = targetlist();
    if (!head)
        return;
    const edits::ApplyOpts o = applyopts(*this);
    edits::applyprepare(head, o.s, buttnon);
    // Three cases: velocity, length 0 and any other length. With Expand checked the first and last
    // take no new undo copy, so Undo goes back to the one made before. zerodurspin makes its copy
    // whatever Expand says.
    if (!chnlength) {
        if (!expand->Checked())
            Cop2chan();
        edits::applyvelocity(head, o);
    } else if (o.dur == 0) {
        zerodurspin();
    } else {
        if (!expand->Checked())
            Cop2chan();
        repeatfadebool = false;
        edits::applylength(head, o);
    }
    // Notes may be sounding whose velocity or note-off has just changed; the reset ends them
    // instead of leaving them to wait for an event that has moved.
    resetoutput();
}

void Tmidiplayer::findofff(int16_t pitch, int32_t time, int32_t channel)
{
    fndapply = edits::findofff(targetlist(), pitch, time, channel, applyopts(*this));
}

void Tmidiplayer::makeofff(int16_t pitch, int16_t disp, int32_t time, int32_t channel)
{
    // The new note-off is made from the list's last node, so without one there is nothing to
    // attach it to and the call does nothing.
    if (midifpointer end = lastnode(targetlist()))
        edits::makeofff(end, pitch, disp, time, channel, DurSpin->Value(), mainloop);
}

void Tmidiplayer::zerodurspin()
{
    // Works only on a loop that is playing or paused. This also settles the end of the method: if
    // it is not paused there, it must have been playing here.
    if (!storeplay && !playpause)
        return;
    Cop2chan();
    // Playback is marked off while the work list is built and written back, so the loop is not
    // played half rewritten.
    storeplay = false;
    midifpointer head = targetlist();
    // The work list is a scratch list of its own: the slot undo copy stays as it was.
    midifpointer work = edits::zerolist(head, applyopts(*this));
    // writeback reads the work list, so it may be freed only afterwards. The callback lets it end
    // a note through loopnoteoff when the rewriting takes the note's own end away.
    edits::writeback(head, work, mainloop, [this](int n, int c) { loopnoteoff(n, c); });
    freelist(work);
    // Restores storeplay only for a loop that was not paused; a paused one comes out with
    // storeplay off.
    if (!playpause) {
        storeplay = true;
        playpause = false;
    }
    resetoutput();
}

void Tmidiplayer::fixoffsMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The left button is served by OnClick through fixoffs2. The other two work on mainst,
    // whatever list targetlist would choose.
    if (Button == mbLeft || !mainst)
        return;
    bool extend = false;
    if (Button == mbMiddle) {
        // zeromidused remembers that the last edit was a middle press. A second middle press then
        // only undoes it. A right press undoes it and goes on to pair the notes, without a new
        // copy, because the existing one already holds the list from before the middle press.
        if (zeromidused) {
            zeromidused = false;
            undoButClick(nullptr);
            return;
        }
        Cop2chan();
        extend = true;
    } else {
        if (zeromidused) {
            undoButClick(nullptr);
            zeromidused = false;
        } else {
            Cop2chan();
        }
    }
    ClockHold hold(Timer1, dotimer, onmidiclock());
    int32_t from = 0, to = 0;
    sectionwindow(from, to);
    edits::rewrites();
    // Marks from an earlier run are cleared over the whole list before the first search; clearing
    // them inside the next loop would wipe marks that this run has just made further on.
    for (midifpointer n = mainst; n->link; n = n->link)
        n->match = false;
    for (midifpointer n = mainst; n->link; n = n->link) {
        // Takes note-ons only, with both window ends included. Nodes later than mainloop are
        // parked and stay out, even if the window would reach them.
        if (!n->midion || n->miditime > mainloop || n->miditime < from || n->miditime > to ||
            !chanHas(chanset, n->midichan) || !chanHas(chansused, n->midichan))
            continue;
        bool found = false;
        profindoffmt(n->midinum, n->midichan, found, extend, n->miditime);
        // rmvtim is handed on by profindoffmt and has to be read straight after the call, before
        // the next note's search can change it.
        if (extend && rmvtim)
            edits::park(*n, mainloop);
    }
    if (Button == mbMiddle)
        zeromidused = true;
}

void Tmidiplayer::profindoffmt(int16_t pitch, int16_t channel, bool &found, bool extend, int32_t time)
{
    found = edits::profindoffmt(mainst, pitch, channel, time, extend, rmvtim, mainloop);
}

void Tmidiplayer::fixstoreaccmid()
{
    edits::pairacc(acc2storemid ? ntrlst : mfsustst, mainloop, DurSpin->Value());
}

void Tmidiplayer::profindoffmtSRT(int16_t pitch, int16_t channel, int32_t &endtime, int32_t time)
{
    // Reports through rmvtim whether a note-off was found, so it is cleared before any return.
    rmvtim = false;
    if (time < 0)
        return;
    // Needs the exact time, pitch and channel and retires the first match only. The time is
    // unsigned in the record, so the comparison is made in 64 bits. The match is not unlinked: it
    // gets pitch 0 and a time past the end, so with endtime 960 it lands at 1060.
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        if (!r->midion && r->midichan == channel && r->midinum == pitch && int64_t(r->miditime) == time) {
            rmvtim = true;
            r->miditime = static_cast<uint32_t>(endtime + 100);
            r->midinum = 0;
            return;
        }
}

// ------------------------------------------------------------------ shifts

namespace {
// The start both shift spins share: output reset and the spin's range.
void shiftstart(TSpinEdit *spin, bool lower)
{
    PianoGraph->frststrch = false;
    // The range is half a loop either way: a loop of 384 gives -192..192. While Stretch is on the
    // time spin keeps its lower limit, since lower is false then.
    const int half = mainloop / 2;
    spin->setMaxValue(half);
    if (lower)
        spin->setMinValue(-half);
}
}  // namespace

void Tmidiplayer::timesftSpinChange(TObject *)
{
    clearaccfilter();
    resetoutput();
    shiftstart(timesftSpin, !Stretch->Checked());
    // The handler works with steps, not positions: going from 3 to 5 gives 2. The last value is
    // stored before any return, or the next step would count this one again.
    int32_t change = timesftSpin->Value() - timesftlast;
    timesftlast = timesftSpin->Value();
    // By Lp keeps only the direction and moves by a whole section. With numinloop 96, a step of 1
    // or of 5 becomes 96, and a step down becomes -96.
    if (bylp->Checked() && change != 0)
        change = change > 0 ? numinloop : -int32_t(numinloop);
    timesftchange = change;
    // Code that sets the spin back to 0 clears timesftlast first, so it ends here and moves no
    // note.
    if (change == 0) {
        fltr->SetFocus();
        return;
    }
    if (Stretch->Checked()) {
        StretchExCom(change < 0);
        return;
    }
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const bool section = atloopSpin->Value() > 0;
    // The marks cover the whole loop, not just the section; parked nodes and negative times stay
    // unmarked. If there is no main list yet, firstmv stays set and the marking waits for a later
    // shift.
    if (section && firstmv && mainst) {
        for (midifpointer n = mainst; n->link; n = n->link)
            n->midimove = !chanHas(PianoGraph->mixbset, n->midichan) && (!selfilter || n->proll) &&
                          chanHas(chanset, n->midichan) && n->miditime >= 0 && n->miditime <= mainloop;
        firstmv = false;
    }
    if ((storeplay || playpause) && mainst) {
        edits::ShiftOpts o;
        o.loop = mainloop;
        o.change = change;
        o.swing = swing->Checked();
        o.swngmod = swngmod;
        o.sections = samSpin->Value();
        o.numinloop = numinloop;
        o.bylp = bylp->Checked();
        auto pass = [section](const midiftype &n) { return shiftpass(n, section); };
        for (int c = 1; c <= 16; ++c) {
            if (!chanHas(chanset, c))
                continue;
            if (sto->Checked()) {
                edits::rotatetimes(mainst, c, o, pass);
            } else {
                edits::timeshift(mainst, c, o, pass);
                // Under these two settings the channel is shifted twice by the same change, so a
                // change of 2 is applied as two passes of 2.
                if (playchanspin->Value() == 0 && jazzspin->Value() >= 3)
                    edits::timeshift(mainst, c, o, pass);
            }
        }
    }
    fltr->SetFocus();
}

void Tmidiplayer::notesftSpinChange(TObject *)
{
    resetoutput();
    shiftstart(notesftSpin, true);
    const int32_t change = notesftSpin->Value() - notesftlast;
    notesftlast = notesftSpin->Value();
    // The window is the whole loop unless a narrower one applies. A pause comes first and leaves
    // the single tick mtimercnt; a section counts only when not paused and with accsel off.
    int32_t from = 1, to = mainloop;
    if (playpause)
        from = to = mtimercnt;
    else if (!accsel && atloopSpin->Value() > 0)
        sectionwindow(from, to);
    midifpointer head = targetlist();
    if (!head)
        return;
    const chanset32 chans = targetchans();
    const bool section = atloopSpin->Value() > 0;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    // Unlike the time shift, this marks only notes inside the window. The same walk sets vol to 0
    // on nodes that are not note-ons, inside the window or not.
    if (section && nfirstmv) {
        for (midifpointer n = head; n->link; n = n->link) {
            if (!n->midion)
                n->vol = 0;
            n->midimove = !chanHas(PianoGraph->mixbset, n->midichan) && (!selfilter || n->proll) &&
                          chanHas(chans, n->midichan) && n->miditime >= from && n->miditime <= to;
        }
        nfirstmv = false;
    }
    // Tested after the marking, so a step of 0 or a stopped loop still uses up nfirstmv.
    if (change == 0 || (!storeplay && !playpause))
        return;
    // Parked nodes and nodes outside the window keep their content.
    auto pass = [=](const midiftype &n) { return n.miditime >= from && n.miditime <= to && shiftpass(n, section); };
    // Only the sign of the step counts: a jump from 0 to 5 makes one rotation per channel, just as
    // 0 to 1 does.
    for (int c = 1; c <= 16; ++c)
        if (chanHas(chans, c))
            edits::rotatecontent(head, c, change > 0, pass);
}

void Tmidiplayer::lengthx2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight)
        return;
    const bool main = targetmain(), acc = !main && PianoGraph->setacc->Checked();
    // Halving drops the odd tick: 385 gives 192, and 1 gives 0, which is refused. The refusal
    // comes before the output reset and the undo copy, so such a press changes nothing.
    const int32_t half = main ? mainloop / 2 : acc ? int32_t(uint32_t(loopnums[17]) >> 1) : acc2loop / 2;
    // A loop of one tick cannot be halved.
    if (!edits::lengthok(half))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    resetoutput();
    // The copy must come before the length changes and the notes beyond it are parked, so that
    // Undo has the full loop.
    Cop2chan();
    Undo1->setEnabled(true);
    if (main) {
        // setloop comes first because the lines after it read the new mainloop, both for the loop
        // window and as the limit for parking.
        setloop(half);
        loopfromvar = 0;
        looptovar = mainloop;
        edits::parkbeyond(mainst, mainloop, false);
        if (pianoroll->Showing())
            pianoroll->StringGridupdate();
    } else if (acc) {
        loopnums[17] = half;
        edits::parkbeyond(mfsustst, half, true);
    } else {
        acc2loop = half;
        edits::parkbeyond(ntrlst, half, true);
    }
}

// ------------------------------------------------------------------ stretch

void Tmidiplayer::StretchClick(TObject *)
{
    // Cleared before the spin is set to 0, so the spin's handler sees a change of 0 and neither
    // shifts nor stretches.
    timesftlast = 0;
    timesftSpin->setValue(0);
    if (Stretch->Checked()) {
        bylp->setChecked(false);
        sto->setChecked(false);
        swing->setChecked(false);
        // The one undo copy for a run of stretches: StretchExCom takes none, so Undo goes back to
        // the list as it was when Stretch was checked.
        Cop2chan();
    } else {
        timesftSpin->setMinValue(-99);
    }
    strchsel = false;
    Stretch->setCaption("Stretch");
    Stretch->Font().setStyle(TFontStyles{fsUnderline});
}

void Tmidiplayer::StretchMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight || !Stretch->Checked())
        return;
    // Stretch2 limits the work to the channels in chanset, plain Stretch takes all sixteen.
    // StretchClick falls back to the plain form each time.
    strchsel = !strchsel;
    Stretch->setCaption(strchsel ? "Stretch2" : "Stretch");
}

void Tmidiplayer::StretchExCom(bool compress)
{
    midifpointer head = targetlist();
    if (!head)
        return;
    // At least 1, because mainloop is divided by it further down.
    const int sam = std::max(1, samSpin->Value());
    edits::StretchOpts o;
    sectionwindow(o.from, o.to);
    bool setlen = true;
    // Paused, the edit opens a gap at the current tick instead of scaling the loop. It only
    // widens, whichever way the spin went, and the length grows by the window's width rather than
    // being taken from the notes.
    const bool pausedwin = playpause && !repeatbool;
    if (pausedwin) {
        o.from = mtimercnt;
        // The end is cut to 16 bits and can wrap: 65530 + 8 gives 2, which is not after the start,
        // so the window becomes the single step to 65531.
        const uint16_t end = static_cast<uint16_t>(mtimercnt + sam);
        o.to = end <= o.from ? o.from + 1 : end;
        compress = false;
        setlen = false;
    }
    // With only selected notes moving, their latest time says nothing about the loop's end, so its
    // length is kept.
    if (selfilter) {
        o.selonly = true;
        setlen = false;
    }
    o.chans = strchsel ? chanset : allchannels;
    o.sections = sam;
    o.compress = compress;
    const bool main = targetmain(), acc = !main && PianoGraph->setacc->Checked();
    // A reference, so writing target below changes the length of the chosen loop itself.
    int32_t &target = main ? mainloop : acc ? loopnums[17] : acc2loop;
    const int32_t width = o.to - o.from;

    // Refused before anything moves: a loop length outside 1..65535.
    int32_t m = 0;
    // Finds the latest time the window's notes will have, start excluded and end included. It
    // serves both as the check and as the new length. With no note in the window it stays 0, and
    // an edit that sets the length is refused.
    for (midifpointer n = head; n->link; n = n->link)
        if (chanHas(o.chans, n->midichan) && n->miditime > o.from && n->miditime <= o.to && (!o.selonly || n->proll))
            m = std::max(m, edits::stretchtime(n->miditime, sam, compress));
    if (m > edits::maxloop || (setlen && !pausedwin && !edits::lengthok(m)) ||
        (pausedwin && !edits::lengthok(int64_t(target) + width)))
        return;

    ClockHold hold(Timer1, dotimer, onmidiclock());
    edits::stretch(head, o);
    if (pausedwin) {
        // Makes room behind the widened window: with a width of 8 a node at 200 goes to 208, and
        // the loop gets 8 ticks longer.
        for (midifpointer n = head; n->link; n = n->link)
            if (chanHas(o.chans, n->midichan) && n->miditime >= o.to && (!selfilter || n->proll))
                n->miditime += width;
        target += width;
    } else if (setlen) {
        target = m;
    }
    if (main) {
        // The slot's stored length and the section length follow the new loop. A loop of 384 in 4
        // sections gives 96; one of 3 ticks would give 0 and is raised to 1.
        if (loopnums.inRange(buttnon))
            loopnums[buttnon] = mainloop;
        numinloop = static_cast<uint16_t>(std::max(1, mainloop / sam));
        if (!compress) {
            loopfromvar = 0;
            looptovar = mainloop;
        }
    }
    dotimer = true;
}

// ------------------------------------------------------------------ sort and reversal

void Tmidiplayer::Cop2chansort()
{
    midifpointer head = targetlist();
    if (!head)
        return;
    PianoGraph->shiftsort = false;
    PianoGraph->syncnotes = true;
    // With p2active the sort is given an empty channel set instead of the chosen channels.
    PianoGraph->mset = edits::sortchannels(head, mainloop, p2active ? 0 : targetchans(), PianoGraph->sortvar);
}

namespace {
edits::ReverseOpts reverseopts(const Tmidiplayer &p, bool mirror)
{
    edits::ReverseOpts o;
    o.loop = mainloop;
    o.chans = p.targetchans();
    o.selfilter = selfilter;
    o.from = 1;
    o.to = mainloop;
    if (!p.accsel) {
        if (playpause)
            o.from = o.to = p.mtimercnt;
        else if (p.atloopSpin->Value() > 0)
            p.sectionwindow(o.from, o.to);
    }
    // A plain reversal uses the window only when paused, so from and to of a chosen section are
    // filled in but not applied. The mirror on the right button always uses them.
    o.usewindow = mirror || playpause;
    return o;
}
}  // namespace

void Tmidiplayer::reverseby(bool times)
{
    midifpointer head = targetlist();
    if (!head)
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    // Kept because storeplay is switched off during the work; it is put back at the end unless the
    // loop is paused.
    const bool wasplaying = storeplay;
    // The copy comes before the sort, which already changes the list, so Undo also takes back the
    // sort. With dorvrs off the sort is all that happens.
    Cop2chan();
    Cop2chansort();
    edits::ReverseOpts o = reverseopts(*this, false);
    // An empty loop length is raised to 1 for the reversal; the window's end keeps the value from
    // mainloop.
    o.loop = std::max(mainloop, 1);
    storeplay = false;
    resetoutput();
    if (dorvrs && times)
        edits::reversetimes(head, mainst, o);
    else if (dorvrs)
        edits::reversepitches(head, o, [this](int n, int c) { loopnoteoff(n, c); });
    // A loop that was not playing does not start here.
    if (!playpause)
        storeplay = wasplaying;
}

void Tmidiplayer::reverse2Click(TObject *)
{
    clearaccfilter();
    reverseby(false);
    resetoutput();
}

void Tmidiplayer::reversetmClick(TObject *) { reverseby(true); }

void Tmidiplayer::reversetmMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The right button mirrors the times within the window. It takes its own copy and does not go
    // through reverseby, so there is no channel sort and storeplay is not touched.
    if (Button == mbRight) {
        if (midifpointer head = targetlist()) {
            ClockHold hold(Timer1, dotimer, onmidiclock());
            Cop2chan();
            const edits::ReverseOpts o = reverseopts(*this, true);
            resetoutput();
            edits::mirrortimes(head, mainst, o);
        }
    }
    buttonhold.reset();
}

void Tmidiplayer::reverse2MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // Holds the clock from press to release, across the click handler. A second button pressed
    // meanwhile keeps the hold already there, and the first release ends it.
    if (!buttonhold)
        buttonhold = std::make_unique<ClockHold>(Timer1, dotimer, onmidiclock());
}

void Tmidiplayer::reverse2MouseUp(TObject *, TMouseButton, TShiftState, int, int) { buttonhold.reset(); }

void Tmidiplayer::reversetmMouseDown(TObject *s, TMouseButton b, TShiftState sh, int x, int y)
{
    reverse2MouseDown(s, b, sh, x, y);
}
