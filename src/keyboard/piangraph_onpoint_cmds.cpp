// The keyboard view's list commands: "Mv Vc" (arming the chosen list for pitch moves), "Acc
// Repl Tm" and "KP" (Main against Acc, or the Grid's snapshot back into Main), and the
// computer keyboard over the view.
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "mainwindow/KeyModes.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace {

// Gives false when the main window or its menu item does not exist, which makes the callers
// restart the player's timer.
bool midiclock() { return Form1 && Form1->Defain && Form1->Defain->Checked(); }

// Accepts null and writes nothing to a box that is already clear.
void uncheck(TCheckBox *b)
{
    if (b && b->Checked())
        b->setChecked(false);
}

// Only the uncheck step accepts null; the box must exist for setEnabled.
void uncheckenable(TCheckBox *b, bool enabled)
{
    uncheck(b);
    b->setEnabled(enabled);
}

void enableunchecked(TMenuItem *it)
{
    it->setEnabled(true);
    it->setChecked(false);
}

}  // namespace

namespace kbonpoint {

// The pointers are filled by buildcmdcontrols. wireunder compares against MCCSpin from here, so
// building comes before wiring.
OnPointCmdControls &cmdcontrols()
{
    static OnPointCmdControls c;
    return c;
}

// Runs once the window's own spins exist, because the loop at the end hooks them, and before the
// mode handlers, because those dereference the hidden boxes made here.
void buildcmdcontrols(TPianoGraph &pg)
{
    OnPointCmdControls &c = cmdcontrols();
    c.ReplaceT = new TButton(&pg, "ReplaceT");
    c.ReplaceT->setCaption("Acc Repl Tm");
    c.ReplaceT->setHint("Like the Player's 'Chan Repl Tm/Vc' but uses Acc as source to apply groove. "
                        "Right-click to replace pitch with Acc. Selected channels. Only works for "
                        "common channels. Middle-click reverses.");
    c.ReplaceT->setBounds(0, 196, 86, 24);
    // The handlers hold the window by reference, so the window has to outlive its buttons.
    c.ReplaceT->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState sh, int, int) {
        ReplaceTMouseUp(pg, b, sh);
    };
    c.Kp2 = new TButton(&pg, "Kp2");
    c.Kp2->setCaption("KP");
    c.Kp2->setHint("Left-click combines the first played contents to the current changes. "
                   "Right-click uses Acc content to change rhythm (given same channels). Use Mix "
                   "Undo and KB Undo.");
    c.Kp2->setBounds(0, 196, 34, 24);
    c.Kp2->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { Kp2MouseUp(pg, b); };
    c.MCCLab = new TLabel(&pg, "MCCLab");
    c.MCCLab->setCaption("Chan Vc To Chn");
    c.MCCLab->setBounds(0, 172, 96, 16);
    c.MCCSpin = new TSpinEdit(&pg, "MCCSpin");
    c.MCCSpin->setMinValue(1);
    c.MCCSpin->setMaxValue(16);
    c.MCCSpin->setValue(1);
    c.MCCSpin->setBounds(0, 168, 44, 22);
    c.MCCSpin->OnChange = [&pg](TObject *) { MCCSpinChange(pg); };
    OnPointHiddenBoxes &h = hiddenboxes();
    // These boxes are never shown and start disabled. The mode handlers still check, clear and
    // enable them, so they serve as shared state.
    auto hidden = [&pg](const char *name, const char *caption) {
        auto *b = new TCheckBox(&pg, name);
        b->setCaption(caption);
        b->setVisible(false);
        b->setEnabled(false);
        return b;
    };
    h.addpnt = hidden("addpnt", "+Acc");
    h.mutet = hidden("mutet", "MuteT");
    h.voiceonly = hidden("voiceonly", "Vc");
    // The wheel over a spin edit turns the spin, not the notes.
    for (TSpinEdit *sp : {pg.intspin, pg.int2Spin, pg.CntrPtSpin, pg.CntrPt2Spin, c.MCCSpin, pg.KbdChanSpin}) {
        sp->OnMouseEnter = [&pg](TObject *) { pg.spinused = true; };
        sp->OnMouseLeave = [&pg](TObject *) { pg.spinused = false; };
    }
}

OnPointHiddenBoxes &hiddenboxes()
{
    static OnPointHiddenBoxes h;
    return h;
}

void MCCSpinChange(TPianoGraph &pg)
{
    // A change in the spin hands the focus to Button1, so later keys go there instead of into the
    // number. CanFocus is asked first because a hidden or disabled control cannot take the focus.
    if (pg.Button1->CanFocus())
        pg.Button1->SetFocus();
}

// Serves both directions of the box. The resets at the top run either way; switching off then puts
// the dependent boxes back and leaves, while switching on clears the rival modes before it
// captures the list.
void mvonpntClick(TPianoGraph &pg)
{
    if (pianoroll)
        pianoroll->linkm = true;
    pg.nochange = false;
    pg.resetcnt = 0;
    pg.gnnumset.clear();
    pg.falled = false;
    uncheck(pg.Store);
    Tmidiplayer *mp = midiplayer;
    if (!pg.mvonpnt->Checked()) {
        uncheck(pg.rec);
        // Tested before the two items are cleared below; afterwards the check would find nothing
        // and the output reset would be skipped.
        if (pg.AccFollowOnPoint->Checked() || pg.MainandAcc->Checked())
            pg.newmidioutreset();
        pg.All1->setChecked(true);
        pg.tmAll->setChecked(true);
        pg.contain->setEnabled(false);
        pg.FollowOnPoint->setChecked(false);
        // With holdacc set, the Acc follow item stays checked and enabled after the mode ends. The
        // switch-on path honours the same flag.
        if (!pg.holdacc) {
            pg.AccFollowOnPoint->setChecked(false);
            pg.AccFollowOnPoint->setEnabled(false);
        }
        pg.MainandAcc->setChecked(false);
        pg.MainandAcc->setEnabled(false);
        pg.UseReplace->setChecked(false);
        pg.mr2setcnt = 1;
        pg.accmv->setEnabled(false);
        uncheck(pg.accmv);
        pg.onpntck = false;
        uncheck(pg.contain);
        pg.contain->setEnabled(false);
        return;
    }
    pg.rec->setEnabled(true);
    uncheck(pg.rec);
    if (pg.holdlp->Checked()) {
        if (pg.onptchan->Checked() && pg.onptLp->Checked())
            pg.holdonptchan = pg.holdonptlp = true;
    } else {
        uncheck(pg.onptchan);
        uncheck(pg.onptLp);
    }
    uncheck(pg.Oct);
    // Cop2chan is skipped while plussoff is checked. That box is cleared only a few lines further
    // down, so its old state still counts here.
    if (!pg.plussoff->Checked())
        pg.Cop2chan();
    pg.mr2setcnt = 1;
    for (TCheckBox *b : {pg.plussoff, pg.Oct, pg.accmv})
        b->setEnabled(true);
    for (TCheckBox *b : {pg.tmonpnt, pg.Chnonpnt, pg.accmv, pg.vol, pg.selectpnt, pg.NoteLength})
        uncheck(b);
    pg.unison->setChecked(false);
    uncheck(hiddenboxes().mutet);
    uncheckenable(hiddenboxes().addpnt, true);
    enableunchecked(pg.FollowOnPoint);
    enableunchecked(pg.MainandAcc);
    enableunchecked(pg.UseReplace);
    pg.AccFollowOnPoint->setEnabled(true);
    if (!pg.holdacc)
        pg.AccFollowOnPoint->setChecked(false);
    pg.contain->setEnabled(true);
    uncheck(pg.contain);
    pg.mvset.clear();
    OnPointChanState &c = chan();
    c.fallset1 = 0;
    // The boxes are set up even when nothing plays. From here on the player's lists and loop
    // numbers are needed, so the click ends here without playback or pause, without a player, or
    // while the second player is active.
    if (p2active || !(storeplay || playpause) || !mp)
        return;
    // The channel set follows the source radio, with Main as the default and Acc tested before
    // Acc2.
    chanset32 chans = mp->chanset;
    if (pg.setacc->Checked())
        chans = mp->chans2used;
    else if (pg.setacc2->Checked())
        chans = mp->chanset3;
    // Bit 10 is taken out of the set whatever the source: 0x600 becomes 0x200.
    pg.chansetglob = chans & ~(chanset32{1} << 10);
    // With the loop spin at 0 or below, the range is worked out from the last pattern. With
    // numinloop 4 and lastl 3 it runs from 4*(3-1)=8 to 3*4=12, or to mainloop when toloopnum is
    // checked. Both ends are cut to 16 bits.
    if (pg.patloop->Checked() && mp->atloopSpin->Value() <= 0) {
        mp->loopfromvar = static_cast<uint16_t>(mp->numinloop * (mp->lastl - 1));
        mp->looptovar = pg.toloopnum && pg.toloopnum->Checked()
                            ? static_cast<uint16_t>(mainloop)
                            : static_cast<uint16_t>(mp->lastl * mp->numinloop);
    }
    // Filled in here and not through armin, because this capture also needs chansetglob.
    onpoint::ArmIn in;
    in.head = pg.chosenlist();
    in.mainloop = mainloop;
    in.chanplay = mp->chanplay;
    in.chansetglob = pg.chansetglob;
    in.selfilter = selfilter;
    in.keys = &keypos;
    in.plonums = LayoutForm ? &LayoutForm->plonums : nullptr;
    in.moct = pg.moct;
    onpoint::mvvcarm(pg, time().cintime, c.fallset1, in);
}

void mvonpntMouseUp(TPianoGraph &pg)
{
    if (pg.mvonpnt->Checked()) {
        // Releasing the mouse with the mode on leaves Rec enabled but clear, so entering a mode
        // does not start recording.
        pg.rec->setEnabled(true);
        uncheck(pg.rec);
    }
}

// A click cannot switch this choice off; it just checks it again. Other handlers use the same
// setting as their resting state.
void All1Click(TPianoGraph &pg) { pg.All1->setChecked(true); }

namespace {

// With "Hold" the trigger boxes stay and keep their hold; without it they go.
void holdrule(TPianoGraph &pg)
{
    // Hold with just one trigger box checked changes nothing: neither a hold flag nor a box.
    if (pg.holdlp->Checked()) {
        if (pg.onptchan->Checked() && pg.onptLp->Checked())
            pg.holdonptchan = pg.holdonptlp = true;
    } else {
        uncheck(pg.onptchan);
        uncheck(pg.onptLp);
    }
}

// Gathers what the captures need in one go. It carries pointers to the live key table and layout
// numbers, not copies, and plonums is null without a layout window. chansetglob keeps its default
// here.
onpoint::ArmIn armin(TPianoGraph &pg, const Tmidiplayer &mp)
{
    onpoint::ArmIn in;
    in.head = pg.chosenlist();
    in.mainloop = mainloop;
    in.chanplay = mp.chanplay;
    in.selfilter = selfilter;
    in.keys = &keypos;
    in.plonums = LayoutForm ? &LayoutForm->plonums : nullptr;
    in.moct = pg.moct;
    return in;
}

// The channels of the chosen list: Main's selected, Acc's and Acc2's used ones.
chanset32 sourcechans(const TPianoGraph &pg, const Tmidiplayer &mp, chanset32 main)
{
    // Acc is tested before Acc2, and the caller's set comes back when neither is chosen. The
    // caller decides which of Main's sets that is.
    if (pg.setacc->Checked())
        return mp.chans2used;
    if (pg.setacc2->Checked())
        return mp.chanset3;
    return main;
}

}  // namespace

void tmonpntClick(TPianoGraph &pg)
{
    // MIDI input is dropped on every click of the box, in both directions, and the caption goes
    // back to "Acc" to match.
    pg.midiinq = pg.strtmidiinq = false;
    pg.acctm->setCaption("Acc");
    if (pianoroll)
        pianoroll->linkm = true;
    pg.gnnumset.clear();
    pg.resetcnt = 0;
    pg.mutemain = false;
    uncheck(pg.Store);
    if (!pg.tmonpnt->Checked()) {
        uncheck(pg.rec);
        uncheck(pg.contain);
        pg.FollowOnPoint->setChecked(false);
        pg.All1->setChecked(true);
        pg.tmAll->setChecked(true);
        // These boxes have meaning only inside the time mode, so leaving it both clears and
        // disables them.
        for (TCheckBox *b : {pg.bylp, pg.snapto, pg.contain, pg.tmneg, pg.merget, pg.acctm})
            uncheckenable(b, false);
        return;
    }
    // The repeat data is copied to its temporary twin before the capture, while a repeat is
    // running.
    if (Tmidiplayer *m = midiplayer; m && m->repeatbool)
        m->repeatartmp = m->repeatar;
    pg.rec->setEnabled(true);
    uncheck(pg.rec);
    for (TCheckBox *b : {pg.selectpnt, pg.plussoff, pg.contain})
        uncheck(b);
    pg.contain->setEnabled(true);
    if (pianoroll)
        uncheck(pianoroll->accgroove);
    holdrule(pg);
    uncheck(pg.Oct);
    pg.Cop2chan();
    pg.tmAll->setChecked(true);
    uncheckenable(pg.plussoff, true);
    uncheckenable(pg.Oct, true);
    uncheck(pg.snapto);
    uncheck(pg.contain);
    pg.snapto->setEnabled(true);
    uncheckenable(pg.bylp, true);
    for (TCheckBox *b : {pg.tmneg, pg.merget, pg.acctm})
        b->setEnabled(true);
    for (TCheckBox *b : {pg.mvonpnt, pg.Chnonpnt, pg.acctm, pg.vol, pg.selectpnt, pg.NoteLength})
        uncheck(b);
    uncheckenable(hiddenboxes().addpnt, false);
    // With playtmonly checked the time sets of the previous use survive, and mvtmgroup gets the
    // same flag so that it knows they were kept.
    const bool keeptimes = pg.playtmonly && pg.playtmonly->Checked();
    if (!keeptimes) {
        pg.tmonlyset.reset();
        pg.tm5onlyset.reset();
    }
    const Tmidiplayer *mp = midiplayer;
    // A pause is not enough here: the list must be playing or repeating. p2active also stops it.
    if (!mp || p2active || !(storeplay || mp->repeatbool))
        return;
    const onpoint::ArmIn in = armin(pg, *mp);
    onpoint::mvtmcapture(pg, time().cintime, in);
    onpoint::mvtmgroup(pg, in, keeptimes, pg.tmonlyset, pg.tm5onlyset);
}

void tmonpntMouseUp(TPianoGraph &pg)
{
    if (pg.tmonpnt->Checked()) {
        pg.rec->setEnabled(true);
        uncheck(pg.rec);
    }
}

// Leaving the mode resets a few flags and returns. Entering it works out two channel sets first,
// then clears the other modes, and captures the list last.
void ChnonpntClick(TPianoGraph &pg)
{
    if (pianoroll)
        pianoroll->linkm = true;
    pg.nochange = false;
    pg.gnnumset.clear();
    pg.resetcnt = 0;
    uncheck(pg.Store);
    if (!pg.Chnonpnt->Checked()) {
        uncheck(pg.rec);
        pg.onpntck = false;
        uncheckenable(pg.contain, false);
        pg.distrchans = false;
        pg.FollowOnPoint->setChecked(false);
        return;
    }
    pg.rec->setEnabled(true);
    uncheck(pg.rec);
    uncheck(pg.selectpnt);
    pg.distrchans = false;
    pg.Chnonpnt->setCaption("Mv Chn");
    const Tmidiplayer *mp = midiplayer;
    chanset32 ctmp = 0;
    if (mp) {
        const bool playchan = mp->playchanspin && mp->playchanspin->Value() > 0;
        // Two sets are taken for Main: chns holds its used channels and ctmp its selected ones.
        // For Acc and Acc2 both are the same set. A play channel above 0 makes chns the player's
        // chanset, whatever the source.
        time().chns = playchan ? mp->chanset : sourcechans(pg, *mp, mp->chansused);
        ctmp = sourcechans(pg, *mp, mp->chanset);
    }
    holdrule(pg);
    uncheck(pg.plussoff);
    uncheck(pg.Oct);
    pg.Cop2chan();
    // The other modes and their helpers are cleared before the capture, so that one edit at a time
    // is armed.
    for (TCheckBox *b : {pg.mvonpnt, pg.tmonpnt, hiddenboxes().mutet, pg.vol, pg.selectpnt, pg.NoteLength,
                         hiddenboxes().addpnt, pg.contain})
        uncheck(b);
    pg.contain->setEnabled(true);
    if (!mp || p2active || !(storeplay || mp->repeatbool))
        return;
    onpoint::mvchncapture(pg, time().cintime, armin(pg, *mp), ctmp);
    // Done after the capture, and it leaves 4 as the sole member of the set.
    pg.tmonlyset.reset();
    pg.tmonlyset.set(4);
}

void ChnonpntMouseUp(TPianoGraph &pg, TMouseButton button)
{
    if (button == mbRight) {
        time().ts.fm = 0;
        // The right button switches between the two kinds of channel move only while the mode is
        // on. With the mode off the flag stays, and the caption is simply written again from it.
        if (pg.Chnonpnt->Checked())
            pg.distrchans = !pg.distrchans;
        pg.Chnonpnt->setCaption(pg.distrchans ? "Mv2Chn" : "Mv Chn");
    }
    if (pg.Chnonpnt->Checked()) {
        pg.rec->setEnabled(true);
        uncheck(pg.rec);
    }
}

void NoteLengthClick(TPianoGraph &pg)
{
    if (pianoroll)
        pianoroll->linkm = true;
    pg.gnnumset.clear();
    pg.nochange = false;
    if (!pg.NoteLength->Checked()) {
        uncheck(pg.rec);
        pg.FollowOnPoint->setChecked(false);
        pg.onpntck = false;
        return;
    }
    pg.rec->setEnabled(true);
    uncheck(pg.rec);
    uncheck(pg.selectpnt);
    // Each note is marked as already moved. The walk stops at the node whose link is null, so the
    // closing node is left unmarked and an empty or null list does nothing.
    for (midifpointer p = pg.chosenlist(); p && p->link; p = p->link)
        p->midimoveud = true;
    for (TCheckBox *b : {pg.mvonpnt, pg.tmonpnt, hiddenboxes().mutet, pg.Chnonpnt, pg.vol, pg.plussoff,
                         hiddenboxes().addpnt, pg.Oct, pg.contain})
        uncheck(b);
    pg.Cop2chan();
    // Comes after the other boxes are cleared, because muteoctalone reads them. With plussoff and
    // Oct off, NoteLength alone lets it through and FollowOnPoint is left as it is.
    muteoctalone(pg);
}

void NoteLengthMouseUp(TPianoGraph &pg)
{
    if (pg.NoteLength->Checked()) {
        pg.rec->setEnabled(true);
        uncheck(pg.rec);
    }
}

void containClick(TPianoGraph &pg)
{
    if (pg.tmonpnt->Checked())
        time().ts.tmtemp.reset();
    pg.gnnumset.clear();
    auto clearchaned = [](midifpointer head) {
        for (midifpointer p = head; p && p->link; p = p->link)
            p->chaned = false;
    };
    // Negative Acc time works with two lists, so the changed marks go from both. When Acc is
    // itself the chosen list it is walked twice, which just writes false again.
    if (pg.tmneg->Checked() && pg.acctm->Checked() && pg.contain->Checked()) {
        if (midiplayer)
            clearchaned(midiplayer->mfsustst);
        clearchaned(pg.chosenlist());
    }
    if (pg.Chnonpnt->Checked() && pg.contain->Checked())
        clearchaned(pg.chosenlist());
}

void bylpClick(TPianoGraph &pg)
{
    const bool on = pg.bylp->Checked();
    if (on)
        pg.gnnumset.clear();
    // By-loop excludes these four: switching it on clears and disables them, and switching it off
    // enables them again without bringing back their checks.
    for (TCheckBox *b : {pg.acctm, pg.tmneg, pg.merget, pg.snapto}) {
        if (on)
            uncheck(b);
        b->setEnabled(!on);
    }
}

void acctmClick(TPianoGraph &pg)
{
    const bool on = pg.acctm->Checked();
    onpoint::TimeState &ts = time().ts;
    // While MIDI input is on, the taken marks and the hidden +Acc box are left alone, so notes
    // held through it are not forgotten.
    if (!pg.midiinq && on) {
        // Both ends count, so 121 entries are cleared in each of the two tables.
        for (int n = 0; n <= 120; ++n)
            ts.oldn[static_cast<size_t>(n)].taken = ts.oldn2[static_cast<size_t>(n)].taken = false;
        ts.tmtempchan = 0;
        ts.tmtemp.reset();
        uncheckenable(hiddenboxes().addpnt, false);
    } else if (!pg.midiinq) {
        hiddenboxes().addpnt->setEnabled(true);
    }
    pg.gnnumset.clear();
    if (on && pg.tmneg->Checked()) {
        pg.contain->setEnabled(true);
        uncheck(pg.contain);
    }
    // Emptied on switching off as well, before the playback test, so no old times remain when the
    // capture is skipped.
    pg.tmonlyset.reset();
    pg.tm5onlyset.reset();
    const Tmidiplayer *mp = midiplayer;
    if (!on || p2active || !mp || !(storeplay || mp->repeatbool) ||
        (mp->keyplaying && mp->keyplaying->Checked()))
        return;
    // Reads the Acc list directly, whichever source radio is set.
    onpoint::acctimecapture(pg, time().cintime, mp->mfsustst, mainloop, pg.tmonlyset, pg.tm5onlyset);
}

void accmvClick(TPianoGraph &pg)
{
    if (!pg.accmv->Checked()) {
        pg.mutemain = false;
        return;
    }
    // Moving by Acc pitches needs contain, so it is switched on with this box.
    if (!pg.contain->Checked())
        pg.contain->setChecked(true);
    uncheckenable(hiddenboxes().addpnt, false);
    pg.gnnumset.clear();
    pg.mvset.clear();
    const Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    // With the second player active the notes come from its Acc list, but the loop and channels
    // still come from the first player. The last argument tells the capture which case it has.
    if (p2active) {
        if (zmidiplayer)
            onpoint::accpitchcapture(pg, zmidiplayer->mfsustst, mainloop, mp->chanset, false);
        return;
    }
    onpoint::accpitchcapture(pg, mp->mfsustst, mainloop, mp->chanset, true);
}

void acctmMouseUp(TPianoGraph &pg, TMouseButton button)
{
    // Both the time mode and its Acc box must be on; otherwise the extra mouse buttons have no
    // effect.
    if (!pg.tmonpnt->Checked() || !pg.acctm->Checked())
        return;
    if (button == mbRight) {
        pg.midiinq = !pg.midiinq;
        pg.acctm->setCaption(pg.midiinq ? "M.I." : "Acc");
    } else if (button == mbMiddle) {
        pg.mutemain = !pg.mutemain;
    }
}

void plussoffClick(TPianoGraph &pg)
{
    if (pg.plussoff->Checked()) {
        uncheckenable(pg.contain, false);
        pg.newmidioutreset();
        if (pianoroll)
            pianoroll->linkm = true;
        pg.gnnumset.clear();
        pg.resetcnt = 0;
        uncheckenable(pg.mutetime, true);
    } else {
        // contain was disabled when this box went on, and it returns only if a move mode is there
        // to use it.
        if (pg.mvonpnt->Checked() || pg.Chnonpnt->Checked() || pg.tmonpnt->Checked())
            pg.contain->setEnabled(true);
        pg.All1->setChecked(true);
        uncheckenable(pg.mutetime, false);
    }
    // The capture belongs to plussoff used alone. With a move mode or Oct on, that mode keeps its
    // own groups and this click ends here.
    if (pg.mvonpnt->Checked() || pg.Oct->Checked() || pg.tmonpnt->Checked() ||
        pg.Chnonpnt->Checked() || !pg.plussoff->Checked())
        return;
    pg.Cop2chan();
    if (!p2active && midiplayer)
        onpoint::mutecapture(pg, armin(pg, *midiplayer));
    uncheck(pg.vol);
    uncheck(pg.NoteLength);
    uncheck(hiddenboxes().addpnt);
    holdrule(pg);
    // plussoff is checked at this point, so muteoctalone passes its first test, clears
    // FollowOnPoint and rebuilds mvset.
    muteoctalone(pg);
}

void ReplaceTMouseUp(TPianoGraph &pg, TMouseButton Button, TShiftState Shift)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || !(storeplay || mp->repeatbool))
        return;
    // Shift or the middle button reverses the sort. Accchansort takes no arguments for this and
    // gets its options through these fields.
    pg.shiftsort = Shift.has(ssShift) || Button == mbMiddle;
    if (pianoroll) {
        pianoroll->linkm = true;
        uncheck(pianoroll->accgroove);
    }
    // buttnon may lie outside the table, so the range is tested before the flag is written.
    if (mp->linkms.inRange(mp->buttnon))
        mp->linkms[mp->buttnon] = true;
    // Left keeps the pitches and right takes them from Acc. The middle button leaves the flag as
    // it stands, which is false after an earlier call because it is cleared below.
    if (Button == mbLeft)
        pg.syncnotes = false;
    else if (Button == mbRight)
        pg.syncnotes = true;
    pg.Cop2chan();
    // The player's timer is stopped while the list is rearranged, so playback does not step
    // through notes that are being changed.
    mp->Timer1->setEnabled(false);
    Accchansort(pg);
    pg.syncnotes = false;
    // Under MIDI clock the timer stays off here, since the ticks come from outside.
    if (!midiclock())
        mp->Timer1->setEnabled(true);
    pg.newmidioutreset();
}

void Kp2MouseUp(TPianoGraph &pg, TMouseButton Button)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || !(storeplay || mp->repeatbool))
        return;
    pg.shiftsort = false;
    if (pianoroll) {
        pianoroll->linkm = true;
        uncheck(pianoroll->accgroove);
    }
    if (mp->linkms.inRange(mp->buttnon))
        mp->linkms[mp->buttnon] = true;
    pg.syncnotes = false;
    mp->Timer1->setEnabled(false);
    // Right and middle do the Acc sort, left does the merge further down. Both happen between the
    // stop and the restart of the timer.
    if (Button == mbRight || Button == mbMiddle)
        Accchansort(pg);
    pg.syncnotes = false;
    pg.newmidioutreset();
    if (Button == mbLeft && voiceinfo) {
        pg.Cop2chan();
        // The merge is handed a null snapshot when there is no piano roll. A true result turns the
        // selection filter on, while the player's channels become the mix's channels either way.
        if (onpoint::kpmerge(mainst, pianoroll ? pianoroll->undo.copy() : nullptr, mainloop,
                             voiceinfo->mixchns))
            selfilter = true;
        mp->chanset = voiceinfo->mixchns;
    }
    if (!midiclock())
        mp->Timer1->setEnabled(true);
}

// ------------------------------------------------------------------ the computer keyboard

void mvonpntKeyPress(TPianoGraph &, char Key)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || !Form1)
        return;
    // The first checked mode gets the key: storing, then playing, then channels. With none of the
    // three checked the key is dropped.
    if (Form1->S2->Checked())
        playerkeys::storekeypress(*mp, Key);
    else if (Form1->P1->Checked())
        playerkeys::playkeypress(*mp, Key, false);
    else if (Form1->S1->Checked())
        playerkeys::chankeypress(*mp, Key);
}

void mvonpntKeyUp(TPianoGraph &pg, uint16_t Key)
{
    Tmidiplayer *mp = midiplayer;
    // Shift and Backspace are handled before the player test, so both work with no player. The
    // numbers are virtual-key codes: 16 is Shift, 8 is Backspace.
    if (Key == 16)
        pg.shiftdn = false;
    if (Key == 8 && (pg.mvonpnt->Checked() || pg.Chnonpnt->Checked() || pg.tmonpnt->Checked()))
        pg.Undo1Click(nullptr);
    if (!mp || !Form1)
        return;
    // A "Play" note struck before the keys changed mode ends at this release.
    if (!Form1->P1->Checked() && mp->sentnm > 0)
        playerkeys::playkeyrelease(*mp);
    if (Form1->S1->Checked()) {
        playerkeys::chankeyrelease(*mp);
    } else if (Form1->S2->Checked()) {
        // Esc, Space or End stops the storing. Right and Up shift by 1, Left and Down by -1.
        if (Key == 27 || Key == 32 || Key == 35)
            mp->StopStoringClick(nullptr);
        else if (Key == 38 || Key == 39)
            playerkeys::accshiftkeys(*mp, 1, false);
        else if (Key == 37 || Key == 40)
            playerkeys::accshiftkeys(*mp, -1, false);
    } else {
        playerkeys::playkeyrelease(*mp);
    }
}

namespace {
// Walks the whole tree of child controls. A control that already has a key handler keeps it, so
// special handlers must be set before this runs, and controls made later get none.
void wireunder(TPianoGraph &pg, TControl *parent)
{
    for (TControl *c : parent->Controls()) {
        // The second "With-" spin and "Chan Vc To Chn" keep their keys to themselves.
        const bool keyed = (dynamic_cast<TButton *>(c) || dynamic_cast<TCheckBox *>(c) ||
                            dynamic_cast<TSpinEdit *>(c) || dynamic_cast<TRadioButton *>(c)) &&
                           c != pg.int2Spin && c != cmdcontrols().MCCSpin;
        if (keyed && !c->OnKeyPress)
            c->OnKeyPress = [&pg](TObject *, char &k) { mvonpntKeyPress(pg, k); };
        if (keyed && !c->OnKeyUp)
            c->OnKeyUp = [&pg](TObject *, uint16_t &k, TShiftState) { mvonpntKeyUp(pg, k); };
        wireunder(pg, c);
    }
}
}  // namespace

// The window and its buttons, boxes, spins and radios pass their keys on; the window itself
// does not preview them.
void wirekeys(TPianoGraph &pg)
{
    // The window's own handlers are replaced without a test, unlike those of its children.
    pg.OnKeyPress = [&pg](TObject *, char &k) { mvonpntKeyPress(pg, k); };
    pg.OnKeyUp = [&pg](TObject *, uint16_t &k, TShiftState) { mvonpntKeyUp(pg, k); };
    wireunder(pg, &pg);
}

}  // namespace kbonpoint
