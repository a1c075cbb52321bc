// Player 1's undo: the snapshot and redo copies, the restores, the slot undo, the counter
// menu's edits at the paused position and the step-rate, Acc trigger and audition controls.
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player2/ZPlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <string>
#include <unordered_set>

// ------------------------------------------------------------------ shared steps

midifpointer Tmidiplayer::targetlist() const { return PianoGraph->chosenlist(); }

bool Tmidiplayer::targetmain() const { return PianoGraph->setmain->Checked(); }

chanset32 Tmidiplayer::targetchans() const
{
    if (PianoGraph->setmain->Checked())
        return chanset;
    if (PianoGraph->setacc->Checked())
        return chans2used;
    return chanset3;
}

void Tmidiplayer::sectionwindow(int32_t &from, int32_t &to) const
{
    if (atloopSpin->Value() > 0) {
        from = loopfromvar;
        to = looptovar;
    } else {
        from = 0;
        to = mainloop;
    }
}

bool Tmidiplayer::setloop(int64_t len)
{
    if (!edits::lengthok(len))
        return false;
    mainloop = static_cast<int32_t>(len);
    if (loopnums.inRange(buttnon))
        loopnums[buttnon] = mainloop;
    numinloop = static_cast<uint16_t>(mainloop / std::max(1, samSpin->Value()) + 1);
    return true;
}

void Tmidiplayer::swaploop(uint16_t &saved)
{
    if (saved == 0)
        return;
    const uint16_t old = static_cast<uint16_t>(mainloop);
    if (setloop(saved))
        saved = old;
}

bool Tmidiplayer::onmidiclock() const { return Form1 && Form1->Defain->Checked(); }

// After nodes were cut off a list: nothing may keep pointing at them.
void Tmidiplayer::forgetfreed(const std::vector<midifpointer> &freed)
{
    if (freed.empty())
        return;
    const std::unordered_set<midifpointer> gone(freed.begin(), freed.end());
    if (gone.count(PianoGraph->xmmf1c) || gone.count(PianoGraph->xmmf1n))
        PianoGraph->xmmf1c = PianoGraph->xmmf1n = nullptr;
    if (gone.count(mainc))
        mainc = nullptr;
    if (gone.count(mainn))
        mainn = nullptr;
    if (gone.count(midiplayer->mfsustc))
        midiplayer->mfsustc = midiplayer->mfsustst;
}

// ------------------------------------------------------------------ copies

void Tmidiplayer::Cop2chan()
{
    if (!storeplay && !playpause)
        return;
    loopnumbu = static_cast<uint16_t>(mainloop);
    edits::retake(mfcop2st, targetlist(), edits::Fields::Full);
    mfcop2c = nullptr;  // it walked the copy just freed; ExpandT starts again at the new copy's head
    cop2taken = true;
    undoslot = buttnon;
    undolist = targetlist();
    editstopped = -1;
    if (sncrep)
        sncrep->setEnabled(true);
    undohint();
}

// The snapshot goes back only over the list it was taken of, in the slot that played it then:
// another slot started since plays a list of its own, which an undo would overwrite with this
// one's notes.
bool Tmidiplayer::undobelongs() const
{
    return cop2taken && undolist && undolist == targetlist() && undoslot == buttnon;
}

void Tmidiplayer::undohint()
{
    if (!undoBut)
        return;
    if (!cop2taken) {
        undoBut->setHint("Nothing to undo yet.");
        return;
    }
    const std::string slot = undoslot > 0 ? "slot " + std::to_string(undoslot) : "the loop";
    undoBut->setHint(undobelongs() ? "Undoes the last edit of " + slot + "."
                                   : "The last edit was of " + slot + ": play it again to undo it.");
}

namespace {
// Two lists with the same notes in the same order.
bool samenotes(midifpointer a, midifpointer b)
{
    for (; a && b && a->link && b->link; a = a->link, b = b->link)
        if (a->midinum != b->midinum || a->midichan != b->midichan || a->miditime != b->miditime ||
            a->midion != b->midion || a->vol != b->vol || a->midinote != b->midinote)
            return false;
    return (!a || !a->link) && (!b || !b->link);
}
}  // namespace

bool Tmidiplayer::undochanges() const
{
    return undobelongs() && ((loopnumbu != 0 && loopnumbu != uint16_t(mainloop)) || !samenotes(targetlist(), mfcop2st));
}

void Tmidiplayer::copymf()
{
    if (!storeplay && !repeatbool)
        return;
    edits::retake(mfcopst, targetlist(), edits::Fields::Full);
    if (zmidiplayer)
        zmidiplayer->takep1copy(mfcopst, coploopnum, chanscopied);
}

void Tmidiplayer::Cop2chanstore()
{
    if (!storeplay && !playpause)
        return;
    edits::retake(smfcop2st, stmfcop2st, edits::Fields::Slot);
}

void Tmidiplayer::scopymf()
{
    if (!storeplay)
        return;
    edits::retake(smfcopst, mainst, edits::Fields::Slot);
}

// ------------------------------------------------------------------ restores

void Tmidiplayer::Undo1Click()
{
    // Before any snapshot there is nothing to go back to. A snapshot is restored whether or not
    // the loop plays: an edit may have stopped it ("Delete Chan").
    // Nothing is reset unless the snapshot is this list's and differs from it: the port's reset
    // would cut what other players sound (Player 2) and change nothing here.
    if (!undochanges()) {
        undohint();
        return;
    }
    // The loop plays afterwards when it played before, or when the edit undone here stopped it
    // and no Stop came since; a loop stopped or paused by the user stays so.
    const bool plays = storeplay || repeatbool || (editstopped == stpv && !playpause);
    editstopped = -1;
    resetoutput();
    // Clearing storeplay keeps only the Main player off: the Acc players and the Repeat Count
    // walk their lists without it.
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    edits::RestoreOpts o;
    o.off = [this](int n, int c) { loopnoteoff(n, c); };
    forgetfreed(edits::restore(targetlist(), mfcop2st, o).freed);
    swaploop(loopnumbu);
    storeplay = plays;
}

void Tmidiplayer::undoButClick(TObject *)
{
    if (repeatbool && targetmain() && repcnt >= 1 && repcnt <= 250)
        repeatkps.flip(repcnt);
    if (Stretch && Stretch->Checked()) {
        timesftlast = 0;
        Stretch->setChecked(false);
        timesftSpin->setValue(0);
    }
    Generate->docopchan = true;
    // The redo copy is the state about to be replaced, taken whenever there is an undo to make
    // (also on a stopped loop) and never without one, since it is also the copy list of "Paste".
    const bool undoing = undochanges();
    if (undoing)
        edits::retake(mfcopst, targetlist(), edits::Fields::Full);
    Undo1Click();
    if (undoing && redo->Checked() && !pianoroll->prundo) {
        edits::retake(mfcop2st, mfcopst, edits::Fields::Full);
        mfcop2c = nullptr;
    }
    PianoGraph->frststrch = true;
    if (trigchange->Checked()) {
        TPianoGraph &k = *PianoGraph;
        if (k.trigaccf) {
            if (k.trigchange)
                k.trigacc2 = k.trigacc;
            if (k.onptchan->Checked())
                for (int i = 1; i <= 12; ++i)
                    k.onpt[i] = k.onpthold[i];
        }
        if (k.qtrigaccf) {
            if (k.trigchange)
                k.qtrigacc2 = k.qtrigacc;
            if (k.acctrig->Checked())
                for (int i = 1; i <= 16; ++i)
                    k.chnopt[i] = k.chnopthold[i];
        }
    }
}

namespace {
bool chanundopass(const midiftype &n, chanset32 chans, int32_t from, int32_t to)
{
    return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to && (!selfilter || n.proll);
}
}  // namespace

void Tmidiplayer::undoButMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle) {
        Cop2chan();
        return;
    }
    if (Button != mbRight)
        return;
    if (!cop2taken || undolist != mainst || undoslot != buttnon || (!storeplay && !playpause)) {
        undohint();  // another slot's snapshot is neither restored nor written into
        return;
    }
    copymf();
    Undo1forchansClick();
    // Write the replaced nodes back into the snapshot, so a second right click returns them.
    int32_t from = 0, to = 0;
    sectionwindow(from, to);
    for (midifpointer s = mfcop2st, r = mfcopst; s && r && s->link && r->link; s = s->link, r = r->link)
        if (chanundopass(*r, chanset, from, to))
            edits::copyfields(*s, *r, edits::Fields::Full);
}

void Tmidiplayer::Undo1forchansClick()
{
    if (!storeplay && !playpause)
        return;
    // The snapshot is another slot's (or none was taken): this slot's list stays as it is.
    if (!cop2taken || undolist != mainst || undoslot != buttnon) {
        undohint();
        return;
    }
    resetoutput();
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    int32_t from = 0, to = 0;
    sectionwindow(from, to);
    edits::RestoreOpts o;
    o.fields = edits::Fields::Chan;
    o.loop = mainloop;
    o.off = [this](int n, int c) { loopnoteoff(n, c); };
    const chanset32 chans = chanset;
    o.pass = [=](const midiftype &n) { return chanundopass(n, chans, from, to); };
    edits::restore(mainst, mfcop2st, o);
    swaploop(loopnumbu);
    storeplay = true;
}

void Tmidiplayer::Undo2Click(TObject *Sender)
{
    if (!repeatbool) {
        undoButClick(Sender);
        return;
    }
    repeatbool = repeatbool2 = false;
    repeatkps.reset();
    repeatkps2.reset();
    repeatkpscnt = 0;
    Label1->setCaption("Step Pause");
    repeatar.fill(2);
    repeatfadebool = ChanRepeatbool = ChanRepeatbool2 = false;
    playpause = false;
    storeplay = true;
    resetoutput();
}

void Tmidiplayer::sUndo1Click()
{
    if (!storeplay && !playpause)
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    edits::RestoreOpts o;
    o.fields = edits::Fields::Slot;
    o.setmove = false;
    o.off = [this](int n, int c) { loopnoteoff(n, c); };
    forgetfreed(edits::restore(mainst, smfcop2st, o).freed);
    swaploop(sloopnumbu);
    storeplay = true;
}

// ------------------------------------------------------------------ edits at the paused position

void Tmidiplayer::AttenuateAt1Click(TObject *)
{
    // A loop of length 0 cannot play: truncating at tick 0 is refused.
    if (!playpause || !edits::lengthok(mtimercnt))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    resetoutput();
    Cop2chan();
    Undo1->setEnabled(true);
    setloop(mtimercnt);
    edits::rewrites();
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime > mainloop) {
            edits::park(*n, mainloop);
            n->midinum = 0;
            n->midion = false;
        }
}

void Tmidiplayer::InsertChanNoteOffsatPaused1Click(TObject *)
{
    if (!mainst)
        return;
    Cop2chan();
    ClockHold hold(Timer1, dotimer, onmidiclock());
    auto table = [](int pc, int col) { return int(LayoutForm->plonums[pc][col].note); };
    midifpointer terminal = lastnode(mainst);
    edits::rewrites();
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chanset, c))
            continue;
        noteset used;
        for (midifpointer n = mainst; n->link; n = n->link)
            if (n->midichan == c && n->midinum >= 16 && n->midinum <= 103)
                used.add(n->midinum);
        for (int p = 20; p <= 100; ++p) {
            if (!used.has(p))
                continue;
            midiftype &t = *terminal;
            t = midiftype{};
            t.midinote = static_cast<int16_t>(edits::offclass(p, table));
            t.midinum = static_cast<int16_t>(p);
            t.miditime = mtimercnt;
            t.midichan = static_cast<uint8_t>(c);
            t.midion = false;
            t.link = newnode();
            terminal = t.link;
        }
    }
}

void Tmidiplayer::Panel1MouseUp(TObject *, TMouseButton, TShiftState, int, int) { fltr->SetFocus(); }

// ------------------------------------------------------------------ step rate, Acc trigger, audition

void Tmidiplayer::mainsfChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    dupp = Direction == updUp;
    lastsftim = -1;
}

void Tmidiplayer::accsfChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    dupp = Direction == updUp;
    lastsftimacc = lastsftimaccrep = -1;
}

namespace {
// One left press of a step-rate up-down: up is faster (fewer ticks per step), held at 1.
void steprate(int16_t &v, bool up, TLabel *fast)
{
    if (up)
        --v;
    else {
        ++v;
        fast->setEnabled(true);
    }
    if (v <= 1) {
        v = 1;
        fast->setEnabled(false);
    }
}
}  // namespace

void Tmidiplayer::mainsfMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        steprate(mainsfv, dupp, mlabfast);
        mainsfvtmp = mainsfv;
    } else if (Button == mbRight) {
        if (repeatkpscnt > 1)
            repcnst = repcnst == 0 ? 1 : 0;
        repcnsttmp = repcnst;
    } else if (Button == mbMiddle && repeatbool) {
        mtimercnt = 1;
        mtimercntdub = 1;
    }
}

void Tmidiplayer::accsfMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        steprate(accsfv, dupp, labfast);
    } else if (Button == mbRight) {
        if (repeatbooldub) {
            if (repeatkpscntdub > 1)
                dubcnst = dubcnst == 0 ? 1 : 0;
        } else if (repeatboolacc2 && repeatkpscnt > 1) {
            dubcnst = dubcnst == 0 ? 1 : 0;
        }
        dubcnsttmp = dubcnst;
    } else if (Button == mbMiddle && repeatbooldub) {
        mtimercnt = 1;
        mtimercntdub = 1;
    }
    if (msustain)
        resetoutput();
}

void Tmidiplayer::accsliceClick(TObject *)
{
    if (!Form4->stayat()) {
        if (!accpunch) {
            accstim = 20;
            if (msustinit && (storeplay || repeatbool))
                accpunchrestart(stayslice ? 0 : int32_t(mtimercnt));
        }
        Form4->init();
    }
    Form4->Show();
    if (Form4->WindowState() == wsMinimized)
        Form4->setWindowState(wsNormal);
}

void Tmidiplayer::likemipyrMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (playsust->Caption() == "On")
        msustain = true;
    if (Button == mbLeft) {
        midacc2only = false;
        mitrig->setVisible(false);
        acctrigtrig = !acctrigtrig;
        if ((storeplay || repeatbool) && msustinit) {
            if (acctrigtrig) {
                mispin3->setVisible(true);
                acc2mispinvar = static_cast<int16_t>(mispin3->Value());
                accpunchrestart(int32_t(mtimercnt));
                miacc2only = likemipyr->Caption() == "Acc1/2=";
                miacc2only2 = !miacc2only;
            } else {
                mispin3->setVisible(false);
            }
        }
    } else if (Button == mbRight) {
        if (!mispin3->Visible())
            return;
        midacc2only = false;
        mitrig->setVisible(false);
        const bool toHash = likemipyr->Caption() == "Acc1/2=";
        likemipyr->setCaption(toHash ? "Acc1/2#" : "Acc1/2=");
        miacc2only2 = toHash;
        miacc2only = !toHash;
        acc2mispinvar = static_cast<int16_t>(mispin3->Value());
    } else if (Button == mbMiddle) {
        midacc2only = !midacc2only;
        if (!midacc2only) {
            mitrig->setVisible(false);
        } else {
            mispin3->setVisible(false);
            mitrig->setVisible(true);
            miacc2only = miacc2only2 = false;
        }
    }
}

void Tmidiplayer::playmiddle(bool on)
{
    if (atloopSpin->Value() <= 0 || !mainst)
        return;
    voiceinfo->mixchns = 0;
    for (midifpointer n = mainst; n->link; n = n->link) {
        if (!chanHas(chanset, n->midichan) || n->miditime < loopfromvar || n->miditime > looptovar)
            continue;
        if (on)
            previewnotes.strike(n->midinum, n->vol, n->midichan);
        else
            previewnotes.release(n->midinum, n->midichan);
        recordrow(n->vol, n->midinote, n->midioct, n->midinum, on, n->midichan);
    }
}
