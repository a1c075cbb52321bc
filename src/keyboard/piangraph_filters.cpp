// The keyboard view's player filter and edit boxes: "Vc Only" and "Vc(Tm)" turn the blue notes
// into the players' pitch and time filters, "Mute"'s middle click inverts the muting, "o" and
// "Snap to" set the time targets, "Velo" the velocity edit, the "With-" boxes the extra
// pointers and "Add/Rmv" the key clicks' edit.
#include "keyboard/KbBlue.h"

#include "editors/pianorollUnit.h"
#include "keyboard/KbCommands.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <cstdlib>

namespace kbblue {

namespace {
// Accepts a null box, and leaves one that is already clear untouched.
void uncheck(TCheckBox *b)
{
    if (b && b->Checked())
        b->setChecked(false);
}
// Here the box must not be null, as it is enabled before uncheck tests it.
void enableunchecked(TCheckBox *b)
{
    b->setEnabled(true);
    uncheck(b);
}
// The "Chan" box shows while either filter box is checked.
void chanonlyshow(TPianoGraph &pg, bool checked)
{
    TCheckBox *c = controls().ChanOnly;
    if (checked) {
        c->setVisible(true);
        return;
    }
    // The box goes only when both filters are off, and is cleared as it goes, so the channel limit
    // cannot stay on behind a hidden box.
    if (!pg.playvconly->Checked() && !pg.playtmonly->Checked()) {
        c->setVisible(false);
        uncheck(c);
    }
}
}  // namespace

void wirefilters(TPianoGraph &pg)
{
    // The handler below keeps a reference to this object, and the others keep one to pg, so both
    // have to live as long as the controls.
    KbBlueControls &c = controls();
    c.ChanOnly = new TCheckBox(&pg, "ChanOnly");
    c.ChanOnly->setCaption("Chan");
    c.ChanOnly->setBounds(0, pg.playtmonly->Top(), 56, pg.playtmonly->Height());
    c.ChanOnly->setHint("Limits features on the left to the channel selected");
    c.ChanOnly->setVisible(false);
    // Copies the box into the view's own ChanOnly flag, which carries the same name as the
    // control.
    c.ChanOnly->OnClick = [&c](TObject *) { PianoGraph->ChanOnly = c.ChanOnly->Checked(); };

    pg.playvconly->setHint("Plays only the note-voices marked in blue - use 'Show Chan Vc' and middle button on "
                           "notes. Can select notes for Player features - right-click to override muted notes");
    pg.playvconly->OnClick = [&pg](TObject *) { playvconlyClick(pg); };
    // Left clicks work through OnClick, and the mouse-up handlers add what the right or middle
    // button does, so one box carries two commands.
    pg.playvconly->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { playvconlyMouseUp(pg, b); };
    pg.playtmonly->setHint("Plays only the note-times marked in blue - use 'Show Chan Vc' and middle button on notes. "
                           "Right click inverses. Try using with the 'Move Time' control.");
    pg.playtmonly->OnClick = [&pg](TObject *) { playtmonlyClick(pg); };
    pg.playtmonly->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { playtmonlyMouseUp(pg, b); };
    pg.plussoff->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { plussoffMouseUp(pg, b); };
    pg.tmneg->OnClick = [&pg](TObject *) { tmnegClick(pg); };
    pg.snapto->OnClick = [&pg](TObject *) { snaptoClick(pg); };
    pg.vol->OnClick = [&pg](TObject *) { volClick(pg); };
    pg.vol->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { volMouseUp(pg, b); };
    pg.WithInt->OnClick = [&pg](TObject *) { WithIntClick(pg, 1); };
    pg.WithInt2->OnClick = [&pg](TObject *) { WithIntClick(pg, 2); };
    pg.WithInt->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { WithIntMouseUp(pg, b); };
    pg.Store->OnClick = [&pg](TObject *) { StoreClick(pg); };
    pg.Store->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { StoreMouseUp(pg, b); };
}

void playvconlyClick(TPianoGraph &pg)
{
    const bool on = pg.playvconly->Checked();
    chanonlyshow(pg, on);
    // Checking the box starts with the flag true; a right click then flips it. Unchecking leaves
    // the flag alone.
    if (on)
        pg.playvconlyflg = true;
    // The set is emptied before the box is tested, so switching off leaves no filter notes behind,
    // and switching on builds it only from the marks present at that moment. Marks made later need
    // a new click.
    noteset &s = PianoGraph->vconlyset;
    s.clear();
    if (!on)
        return;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->marked[r]) {
                // Marks belong to key positions, so the display octave is added to get the real
                // note: a row note of 60 with moct 12 is stored as 72.
                const int n = TPianoGraph::rownote(p, r) + pg.moct;
                // Lets notes 16..127 through: 127 - 16 is 111 and passes, 128 gives 112 and is
                // dropped.
                if (n >= 16 && n - 16 <= 111)
                    s.add(n);
            }
}

void playvconlyMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (Button == mbRight)
        pg.playvconlyflg = !pg.playvconlyflg;
}

void playtmonlyClick(TPianoGraph &pg)
{
    const bool on = pg.playtmonly->Checked();
    chanonlyshow(pg, on);
    if (on)
        pg.playtmonlyflg = true;
    // The piano roll may not exist yet. When it does, its groove box is cleared on both ways of
    // the click.
    if (pianoroll)
        uncheck(pianoroll->accgroove);
    // Both time sets are emptied ahead of the early return, so with the box off or player 2 active
    // they stay empty.
    pg.tmonlyset.reset();
    pg.tm5onlyset.reset();
    mainc = mainst;
    const Tmidiplayer *mp = midiplayer;
    if (p2active || !on || !mp)
        return;
    noteset marks;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->marked[r])
                marks.add(TPianoGraph::rownote(p, r) + pg.moct);
    // The blue marks become times through the main list: the notes gathered above are looked up
    // there, within the Player's channels, and the two time sets are handed over for the result.
    kbcmd::vctimes(mainst, marks, mp->chanset, pg.mixbset, selfilter, pg.plussoff->Checked(), pg.tmonlyset,
                   pg.tm5onlyset);
}

void playtmonlyMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (Button == mbRight)
        pg.playtmonlyflg = !pg.playtmonlyflg;
}

void plussoffMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    Tmidiplayer *mp = midiplayer;
    if (Button != mbMiddle || !mp)
        return;
    // The muting is inverted in the list first; then the output is reset, so that playing goes on
    // from the changed notes.
    kbcmd::muteinvert(pg.chosenlist(), pg.cintar, pg.maxcint);
    pg.cint = 0;
    pg.newmidioutreset();
    const int n = mainloop + 10;
    auto clearflags = [n](Tmidiplayer::stepflags &f) {
        // The flags only grow, never shrink, so longer ones keep their tail. With mainloop 480, n
        // is 490, the size becomes at least 490 and entries 0..485 are cleared.
        f.resize(std::max(f.size(), n));
        for (int i = 0; i <= n - 5; ++i)
            f[i] = false;
    };
    // Only the flags of the accompaniment modes that are switched on are cleared.
    if (midiplayer->revacc || midiplayer->Accex)
        clearflags(mp->revaccnegar);
    if (midiplayer->accneg || midiplayer->accharm)
        clearflags(mp->accnegar);
}

void tmnegClick(TPianoGraph &pg)
{
    // The box has two uses. Together with acctm it just frees "contain" for use and inverts
    // nothing.
    if (pg.acctm->Checked() && pg.tmneg->Checked())
        enableunchecked(pg.contain);
    // Without acctm, checking the box inverts the two time sets once. Unchecking returns here, so
    // it does not turn them back.
    if (pg.acctm->Checked() || !pg.tmneg->Checked())
        return;
    kbcmd::tminvert(pg.tmonlyset, pg.tm5onlyset, mainloop);
}

void snaptoClick(TPianoGraph &pg)
{
    if (!pg.snapto->Checked()) {
        // The four boxes come back only while tmonpnt is checked; otherwise they stay disabled.
        if (pg.tmonpnt->Checked())
            for (TCheckBox *b : {pg.acctm, pg.tmneg, pg.merget, pg.bylp})
                b->setEnabled(true);
        return;
    }
    pg.gnnumset.clear();
    // These boxes cannot be used together with "Snap to", so they are cleared and locked. They are
    // not checked again when it is switched off.
    for (TCheckBox *b : {pg.acctm, pg.tmneg, pg.merget, pg.bylp}) {
        uncheck(b);
        b->setEnabled(false);
    }
    const Tmidiplayer *mp = midiplayer;
    // Snapping by sections is for player 1 alone, with taddspin at 1 and secdancemid off. Without
    // a Player the two counts passed below are 0.
    const bool sections = !p2active && mp && mp->taddspin->Value() == 1 && !mp->secdancemid;
    kbcmd::snaptimes(pg.tmonlyset, pg.tm5onlyset, sections, mp ? mp->samSpin->Value() : 0, mp ? mp->numinloop : 0);
}

void volClick(TPianoGraph &pg)
{
    pg.gnnumset.clear();
    if (pg.vol->Checked()) {
        enableunchecked(pg.rec);
        // Sets the midimoveud flag on the notes of the chosen list, before the random sequence is
        // restarted.
        for (midifpointer n : edits::ListRange{pg.chosenlist()})
            n->midimoveud = true;
        // The random velocity changes repeat the same way each time the box is checked.
        std::srand(97);
        return;
    }
    uncheck(pg.rec);
    pg.FollowOnPoint->setChecked(false);
    pg.usevolsetting = false;
}

void volMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (!pg.vol->Checked())
        return;
    if (Button == mbRight) {
        pg.usevolsetting = !pg.usevolsetting;
        pg.vol->setCaption(pg.usevolsetting ? "Vol2" : "Vol");
        pg.newmidioutreset();
    }
    // Reached after the release of any button while the box is checked, so "rec" is enabled and
    // cleared again here, also after the plain left click that volClick has handled.
    enableunchecked(pg.rec);
}

void WithIntClick(TPianoGraph &pg, int which)
{
    // The slots are not numbered like the boxes: the first box uses lastnnum2 and fallowson[2],
    // the second lastnnum4 and fallowson[3]. The old pointer is forgotten before the pointers are
    // counted again.
    if (which == 1) {
        pg.lastnnum2 = 0;
        pg.fallowson[2] = false;
    } else {
        pg.lastnnum4 = 0;
        pg.fallowson[3] = false;
    }
    pg.countpointers();
    pg.gnnumset.clear();
}

void WithIntMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (Button == mbLeft)
        return;
    pg.keepvp1 = !pg.keepvp1;
    pg.WithInt->setCaption(pg.keepvp1 ? "KP" : "With-");
}

void StoreClick(TPianoGraph &pg)
{
    if (!pg.Store->Checked()) {
        pg.addnearest = false;
        return;
    }
    pg.Cop2chan();
    const Tmidiplayer *mp = midiplayer;
    // The keyboard channel follows the Player's channel spin only when that is above 0; otherwise
    // the keyboard keeps its own channel.
    if (mp && mp->playchanspin->Value() > 0)
        pg.KbdChanSpin->setValue(mp->playchanspin->Value());
}

void StoreMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    // The caption is the mode itself: clickadd and clickremove compare it with "Add/R.C." to
    // decide whether the Repeat Count set is edited. Changing the text here means changing it
    // there.
    if (Button == mbRight)
        pg.Store->setCaption(pg.Store->Caption() == "Add/R.C." ? "Add/Rmv" : "Add/R.C.");
}

}  // namespace kbblue
