// Player 1's channel and section copy, paste, delete, insert, blend and switch: the store
// buttons' menu and the "Switch" and "Copy" buttons of the channel group.
#include "editors/voiceinfoUnit.h"
#include "keyboard/KbBlue.h"
#include "keyboard/OnPointControls.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerUnit.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "player/ListEdits.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace {
// Channel c is bit c, not bit c - 1, so bit 0 stays clear.
constexpr chanset32 allchannels = 0x1FFFE;  // 1..16

// The keyboard view's "Vc Only" / "Vc(Tm)" filter of the copy commands.
bool voicepass(const midiftype &n)
{
    const TPianoGraph &k = *PianoGraph;
    const bool vc = k.playvconly->Checked(), tm = k.playtmonly->Checked();
    if (!vc && !tm)
        return true;
    bool r = false;
    // With playvconlyflg off, each voice passes. With it on, the number must lie in 16..127 and be
    // in the set.
    if (vc)
        r = !k.playvconlyflg || (n.midinum >= 16 && n.midinum <= 127 && PianoGraph->vconlyset.has(n.midinum));
    if ((!vc || r) && tm) {
        const int32_t t = n.miditime;
        bool in = false;
        // Two sets cover the time values: 0..250 index the first directly, 251..505 the second
        // less 250, so 300 tests bit 50 there. Other values count as not in the set.
        if (t >= 0 && t <= 250)
            in = k.tmonlyset.test(size_t(t));
        else if (t > 250 && t - 250 <= 255)
            in = k.tm5onlyset.test(size_t(t - 250));
        // With the flag off the set works as an exclusion list, so a value outside both ranges
        // passes.
        if (!k.playtmonlyflg)
            in = !in;
        r = r || in;
    }
    return r;
}

bool muted(int chan) { return chanHas(PianoGraph->mixbset, chan); }
}  // namespace

// While copedfrom is set the target is the window the copy came from, whatever slice is current
// now; otherwise it is the current window.
void Tmidiplayer::pastewindow(int32_t &from, int32_t &to) const
{
    if (copedfrom) {
        from = copfromvar;
        to = coptovar;
    } else {
        copywindow(from, to);
    }
}

// A set loop spin gives the stored loop bounds; otherwise it is slice lastl, counted from 1. With
// numinloop 96 and lastl 3 the window is 192 to 288. The callers test both ends inclusively.
void Tmidiplayer::copywindow(int32_t &from, int32_t &to) const
{
    if (atloopSpin->Value() > 0) {
        from = loopfromvar;
        to = looptovar;
    } else {
        from = int32_t(numinloop) * (lastl - 1);
        to = int32_t(numinloop) * lastl;
    }
}

// Common start of the section edits. On false neither the output nor from and to have been
// touched. Callers put their own refusals before this call, because it already resets the output
// and runs Cop2chan.
bool Tmidiplayer::beginsectionedit(int32_t &from, int32_t &to)
{
    if (!storeplay && !playpause)
        return false;
    resetoutput();
    Cop2chan();
    copywindow(from, to);
    return true;
}

// ------------------------------------------------------------------ copies

void Tmidiplayer::CopchanClick(TObject *)
{
    chanscopied = 0;
    // Clearing copedto marks this as a channel copy, so PasteChanClick replaces channels instead
    // of pasting a section.
    copedto = copedfrom = false;
    coploopnum = mainloop;
    freelist(mfcopst);
    mfcopst = newlist();
    // Under another speed setting nothing is copied; Player 2 still takes the emptied copy.
    if (taddspin->Value() == 1 && (storeplay || playpause)) {
        // With the channel spin at 0 and no Vmute, the channel set is ignored and notes of all
        // channels are candidates.
        const bool chantest = playchanspin->Value() != 0 || voiceinfo->Vmute;
        const bool paused = playpause;
        const int32_t pos = mtimercnt;
        const chanset32 chans = chanset;
        // While paused, just the notes within 2 counts of the position are taken: at position 100
        // those at 98 to 102. The channels found are kept for the channel mapping in BlendInClick.
        chanscopied = edits::copynodes(targetlist(), mfcopst, [=](const midiftype &n) {
            return (!chantest || chanHas(chans, n.midichan)) && (!paused || std::abs(n.miditime - pos) <= 2) &&
                   n.miditime <= mainloop && (!selfilter || n.proll) && voicepass(n);
        }, 0, true);
    }
    if (zmidiplayer)
        zmidiplayer->takep1copy(mfcopst, coploopnum, chanscopied);
}

// Copies the current window from the main list. The bounds are remembered so that PasteChanClick
// can paste back into the same place and SwitchClick knows where to move the notes it displaces.
void Tmidiplayer::coptoClick(TObject *)
{
    int32_t from = 0, to = 0;
    copywindow(from, to);
    copfromvar = static_cast<uint16_t>(from);
    coptovar = static_cast<uint16_t>(to);
    coploopnum = numinloop;
    copedto = true;
    copedfrom = false;
    freelist(mfcopst);
    mfcopst = newlist();
    const chanset32 chans = chanset;
    // Unlike CopchanClick, this filters by channel whatever the spin shows, and leaves out muted
    // channels.
    edits::copynodes(mainst, mfcopst, [=](const midiftype &n) {
        return chanHas(chans, n.midichan) && voicepass(n) && !muted(n.midichan) && (!selfilter || n.proll) &&
               n.miditime >= from && n.miditime <= to;
    }, from, false);
}

// ------------------------------------------------------------------ pastes

void Tmidiplayer::PasteChanClick(TObject *Sender)
{
    if (!PianoGraph->ReplaceTing)
        Cop2chan();
    if (copedto) {
        // The flag lasts for this one call: it makes PasteFromClick use the copied window and skip
        // Cop2chan, which has its turn above. It must be cleared again, or later section pastes
        // would go to the copied window too.
        copedfrom = true;
        PasteFromClick(Sender);
        copedfrom = false;
        return;
    }
    if (!storeplay && !playpause)
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    Undo1->setEnabled(true);
    resetoutput();
    const chanset32 chans = chanset;
    // Pasting replaces: the selected, unmuted notes are parked first, then the copy is blended in.
    // In the reverse order the pasted notes could be parked as well.
    edits::parkwhere(mainst, mainloop, [=](const midiftype &n) {
        return chanHas(chans, n.midichan) && !muted(n.midichan) && (!selfilter || n.proll);
    }, [this](int n, int c) { loopnoteoff(n, c); });
    // A null Sender keeps BlendInClick from running Cop2chan a second time, after the old notes
    // are already parked.
    BlendInClick(nullptr);
}

void Tmidiplayer::BlendInClick(TObject *Sender)
{
    midifpointer head = targetlist();
    if (!head)
        return;
    // copytoClick sends the copy to the target spin's channel; other callers use the channel spin.
    const int v = copytoused ? targetchan->Value() : playchanspin->Value();
    resetoutput();
    if (Sender == BlendIn && !PianoGraph->ReplaceTing)
        Cop2chan();
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const chanset32 sel = chanset, copied = chanscopied;
    const auto map = edits::channelmap(sel, copied);
    int selected = 0;
    for (int c = 1; c <= 16; ++c)
        selected += chanHas(sel, c);
    // Picks the channel for each pasted note. With only channel 5 selected and the spin at 5, a
    // copied note on 2 goes to 5. With several selected, the map pairs copied channels with
    // selected ones, and a note without a partner goes to 15.
    auto chan = [=](int c) {
        if (chanHas(sel, c) || v == 0 || sel == copied)
            return c;
        if (selected == 1)
            return v;
        // The range test guards the index into map; an entry of 0 means the channel has no
        // partner.
        if (c >= 1 && c <= 16 && map[c] != 0)
            return map[c];
        return 15;
    };
    edits::blendin(head, mfcopst, mainloop, chan, [this](int n, int c) { loopnoteoff(n, c); });
    const int row = PianoGraph->setmain->Checked() ? 0 : PianoGraph->setacc->Checked() ? 1 : 2;
    kblink::mixMark(row, targetchan->Value());
}

namespace {
// A pasted note's channel in the section pastes: the channel spin when set, else its own.
std::function<int(int)> pastedchan(int spin)
{
    return [spin](int c) { return spin != 0 ? spin : c; };
}
}  // namespace

// Replaces the selected channels' notes in the window by the copy. Notes of other or muted
// channels stay, as do unmarked ones while selfilter is on.
void Tmidiplayer::PasteFromClick(TObject *)
{
    if (!storeplay && !playpause)
        return;
    resetoutput();
    if (!copedfrom)
        Cop2chan();
    int32_t from = 0, to = 0;
    pastewindow(from, to);
    pastefromvar = static_cast<uint16_t>(from);
    pastetovar = static_cast<uint16_t>(to);
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const chanset32 chans = chanset;
    edits::parkwhere(mainst, mainloop, [=](const midiftype &n) {
        return n.miditime >= from && n.miditime <= to && chanHas(chans, n.midichan) && !muted(n.midichan) &&
               (!selfilter || n.proll);
    }, [this](int n, int c) { loopnoteoff(n, c); });
    edits::pasteat(mainst, mfcopst, from, pastedchan(playchanspin->Value()));
}

// Like PasteFromClick, but the notes already in the window stay and the copy is added to them.
void Tmidiplayer::BlendInatloopClick(TObject *)
{
    int32_t from = 0, to = 0;
    if (!beginsectionedit(from, to))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    edits::pasteat(mainst, mfcopst, from, pastedchan(playchanspin->Value()));
}

void Tmidiplayer::InsertBeforeLoopClick(TObject *)
{
    // The loop would outgrow its 16-bit length: refused.
    int32_t from = 0, to = 0;
    // The length test comes first because beginsectionedit already has effects; a refused insert
    // leaves everything as it was. The sum is made in 64 bits so that it cannot overflow before it
    // is tested.
    if (!edits::lengthok(int64_t(mainloop) + numinloop) || !beginsectionedit(from, to))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    const int32_t width = numinloop;
    edits::rewrites();
    // Later notes make room before the copy goes in, or the pasted notes would be shifted too.
    // With a loop of 384, a width of 96 and from at 192, a note at 200 moves to 296 and the loop
    // becomes 480. The last node, which has no link, is not treated as a note.
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime >= from)
            n->miditime += width;
    edits::pasteat(mainst, mfcopst, from, pastedchan(playchanspin->Value()));
    setloop(int64_t(mainloop) + width);
    storeplay = true;
}

void Tmidiplayer::SwitchClick(TObject *)
{
    if (!storeplay && !playpause)
        return;
    resetoutput();
    Cop2chan();
    int32_t from = 0, to = 0;
    pastewindow(from, to);
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const int spin = playchanspin->Value();
    // Window notes move to where the copy was taken: with the copy from 96 and the window at 288,
    // delta is -192 and a note at 300 lands on 108. The signed type allows the negative shift.
    const int32_t delta = int32_t(copfromvar) - from;
    edits::rewrites();
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime >= from && n->miditime <= to && chanHas(chanset, n->midichan) && !muted(n->midichan) &&
            (!selfilter || n->proll)) {
            n->miditime += delta;
            if (spin > 0)
                n->midichan = static_cast<uint8_t>(spin);
        }
    // The paste must follow the loop above, which would otherwise carry the pasted notes off as
    // well.
    edits::pasteat(mainst, mfcopst, from, pastedchan(spin));
}

// ------------------------------------------------------------------ deletes

void Tmidiplayer::DeleteChan1Click(TObject *)
{
    if (!storeplay && !playpause)
        return;
    resetoutput();
    Cop2chan();
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const chanset32 chans = chanset;
    const bool nospin = playchanspin->Value() == 0;
    auto off = [this](int n, int c) { loopnoteoff(n, c); };
    // Deletes from the main list or, with msustain on and another button than 17, from the list at
    // mfsustst.
    if (!msustain || buttnon == 17) {
        // With the channel spin at 0 play stops and the selection filter is ignored; with a
        // channel set, selfilter spares the unmarked notes.
        if (nospin) {
            storeplay = false;
            editstopped = stpv;  // Undo plays it again
        }
        edits::parkwhere(mainst, mainloop, [=](const midiftype &n) {
            return chanHas(chans, n.midichan) && (nospin || !selfilter || n.proll);
        }, off);
    } else {
        if (nospin && !msustinit)
            return;
        if (nospin) {
            storeplay = false;
            AddChnn->setHint("empty");
            editstopped = stpv;
        }
        edits::parkwhere(mfsustst, mainloop, [=](const midiftype &n) {
            return chanHas(chans, n.midichan) && (nospin || !selfilter || n.proll);
        }, off);
    }
    // Reached after either deletion, but not after the early return above, which deletes nothing.
    chansused &= ~chans;
}

void Tmidiplayer::DeleteChanatLoop1Click(TObject *)
{
    int32_t from = 0, to = 0;
    if (!beginsectionedit(from, to))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    const chanset32 chans = chanset;
    // Here the selection filter counts just when the channel spin is 0, the opposite of
    // DeleteChan1Click.
    const bool sel = playchanspin->Value() == 0 && selfilter;
    edits::parkwhere(mainst, mainloop, [=](const midiftype &n) {
        return n.miditime >= from && n.miditime <= to && chanHas(chans, n.midichan) && (!sel || n.proll);
    }, [this](int n, int c) { loopnoteoff(n, c); });
}

void Tmidiplayer::DeleteCutHoleClick(TObject *)
{
    // Cutting the whole loop away would leave a loop of length 0: refused.
    int32_t from = 0, to = 0;
    // The hole goes through all channels, so a set channel spin refuses it. As in
    // InsertBeforeLoopClick, the refusals precede beginsectionedit and its effects.
    if (playchanspin->Value() != 0 || !edits::lengthok(int64_t(mainloop) - numinloop) ||
        !beginsectionedit(from, to))
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    const int32_t width = numinloop;
    edits::parkwhere(mainst, mainloop, [=](const midiftype &n) {
        return n.miditime >= from && n.miditime <= to && (!selfilter || n.proll);
    }, [this](int n, int c) { loopnoteoff(n, c); });
    edits::rewrites();
    // Notes after the window close the gap. With a loop of 384 and the window 96 to 192, a note at
    // 200 moves to 104 and the loop becomes 288. With selfilter on, unmarked notes keep their
    // times.
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime > to && (!selfilter || n->proll))
            n->miditime -= width;
    setloop(int64_t(mainloop) - width);
    storeplay = true;
}

// ------------------------------------------------------------------ "Switch" and "Copy"

void Tmidiplayer::swithClick(TObject *)
{
    // The link marks are set even when the exchange below is refused.
    pianoroll->linkm = true;
    if (linkms.inRange(buttnon))
        linkms[buttnon] = true;
    const int a = playchanspin->Value(), b = targetchan->Value();
    // Both channels must be in use, and a paused loop does not qualify.
    if (!storeplay || !chanHas(chansused, a) || !chanHas(chansused, b))
        return;
    midifpointer head = targetlist();
    if (!head)
        return;
    Cop2chan();
    resetoutput();
    ClockHold hold(Timer1, dotimer, onmidiclock());
    storeplay = false;
    int32_t from = 0, to = mainloop;
    if (atloopSpin->Value() > 0)
        sectionwindow(from, to);
    // s steps through the list at mfcop2st in pace with n, and its channel decides which notes
    // count as being on b. This relies on both lists matching node for node. With a = 2 and b = 5,
    // notes on 2 go to 5 and those whose partner is on 5 go to 2.
    midifpointer s = mfcop2st;
    edits::rewrites();
    for (midifpointer n = head; n->link; n = n->link) {
        if (n->miditime >= from && n->miditime <= to && (!selfilter || n->proll)) {
            if (n->midichan == a)
                n->midichan = static_cast<uint8_t>(b);
            else if (s && s->link && s->midichan == b)
                n->midichan = static_cast<uint8_t>(a);
        }
        // s stops at its last note and never steps onto the closing node.
        if (s && s->link && s->link->link)
            s = s->link;
    }
    storeplay = true;
}

void Tmidiplayer::swithMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        swithClick(Sender);
}

void Tmidiplayer::copytoClick(TObject *)
{
    // With a selection active the keyboard view's voice copy does the work, after its channel spin
    // is set to the target.
    if (selfilter) {
        kbonpoint::cmdcontrols().MCCSpin->setValue(targetchan->Value());
        Cop2chan();
        kbblue::VccopyClick(*PianoGraph);
        return;
    }
    pianoroll->linkm = true;
    if (linkms.inRange(buttnon))
        linkms[buttnon] = true;
    copytoused = true;
    CopchanClick(nullptr);
    Cop2chan();
    const chanset32 saved = chanset;
    // The copy above needed the full channel set; for the blend it is narrowed to one channel, so
    // BlendInClick sends notes from other channels straight to the target. The clamp keeps the
    // shift within bits 1 to 16. The set and copytoused are put back afterwards, or later pastes
    // would still aim at the target spin.
    chanset = chanset32{1} << std::clamp(int(tspin), 1, 16);
    resetoutput();
    BlendInClick(nullptr);
    chanset = saved;
    copytoused = false;
}

void Tmidiplayer::copytoMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        copytoClick(Sender);
}

// ------------------------------------------------------------------ doubling

void Tmidiplayer::lengthx2Click(TObject *)
{
    // Works on the main list while it plays. With a loop section set and stayslice off, the
    // section is repeated in place; otherwise the whole loop is doubled.
    if (!targetmain() || !storeplay)
        return;
    const bool section = atloopSpin->Value() > 0 && !stayslice;
    // Tested before the filter, the channel set and the copy change, so a loop that would grow too
    // long leaves them untouched.
    if (!edits::lengthok(int64_t(mainloop) * (section ? 1 : 2)) ||
        (section && !edits::lengthok(int64_t(mainloop) + numinloop)))
        return;
    selfilter = false;
    chanset = allchannels;
    if (!section) {
        CopchanClick(nullptr);
        // Append the copy behind the loop end: the loop doubles.
        Cop2chan();
        resetoutput();
        ClockHold hold(Timer1, dotimer, onmidiclock());
        // coploopnum is the loop length at the time of the copy, so the second half begins right
        // at the old end: a loop of 384 gets its copy at 384 and becomes 768.
        edits::pasteat(mainst, mfcopst, coploopnum, [](int c) { return c; });
        setloop(int64_t(mainloop) + coploopnum);
    } else {
        coptoClick(nullptr);
        InsertBeforeLoopClick(nullptr);
    }
    // The loop bounds then span the whole new length.
    loopfromvar = 0;
    looptovar = mainloop;
    if (pianoroll->Showing())
        pianoroll->StringGridupdate();
    chanset = ALLBUT10;
}
