// Player 1's replace group: the "Transpose" selector, "Replace" and its boxes, the mode step
// and the chromatic spread; and the two services every chord-showing window calls, fitting the
// loop into a chord (arange) and the chord-tone note set (setorig). The list work itself is in
// Transforms; these handlers gather the controls' state and hold the clock around it.
#include "editors/voiceinfoUnit.h"
#include "player/PlayerReplace.h"
#include "player/ChanMerge.h"
#include "player/PlayerUnit.h"

#include "chordlists/Extensions.h"
#include "chordlists/RelList.h"
#include "chordlists/RelReplace.h"
#include "chordlists/RelWindow.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/Transforms.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// All notes off at the port, then the keyboard view's sweep (the player's output reset).
void resetout() { midiplayer->resetoutput(); }

// Follows the links to the last node and returns null for an empty list. arange() and stepmode()
// use the result to set mainc again after a transform has worked on the list.
midifpointer terminal(midifpointer head)
{
    midifpointer n = head;
    while (n && n->link)
        n = n->link;
    return n;
}

// A list window counts as in front while it shows and is not minimised.
bool infront(TForm *f) { return f && f->Showing() && f->WindowState() != wsMinimized; }

// The list window whose replace step "Replace" runs, in the order of preference.
enum class Front { none, scales, extensions, variance, generator };
// The order of the tests is the preference: with several list windows showing, the first one
// tested wins. modego(), replace() and rowlabel() all ask here, so the label and the replace step
// refer to the same list. Label22MouseDown() repeats the same order in its own tests and has to be
// kept in step.
Front front()
{
    if (infront(KeyPickForm))
        return Front::scales;
    if (infront(extsubchords))
        return Front::extensions;
    if (infront(Varianceform))
        return Front::variance;
    if (infront(Generate))
        return Front::generator;
    return Front::none;
}
}  // namespace

// Handed to the Transforms calls as a plain callback, with no group object attached, which is why
// it reaches the player through the global pointer.
void TReplaceGroup::transformoff(int note, int chan) { midiplayer->loopnoteoff(note, chan); }

// ------------------------------------------------------------------ controls

TReplaceGroup::TReplaceGroup(Tmidiplayer *player) : p(player)
{
    // The replace group's selector row and buttons: one row under the song buttons, left of
    // "List/Transpose"'s group (which keeps only that box).
    p->setClientHeight(646);
    // Top of the first row. The label sits 4 pixels lower and the check boxes 1 lower, to line up
    // with the 22-pixel controls. The second row starts at 620 and its controls end at 642, just
    // inside the client height of 646.
    const int y = 594;
    // The caption is also state: "List" and "Transpose" mean that no row is named, and
    // Label22MouseDown() ignores clicks while one of them stands.
    Label22 = place(new TLabel(p, "Label22"), "Transpose", 8, y + 4, 60, 16);
    Label22->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        Label22MouseDown(s, b, sh, x, yy);
    };
    TransSpin = new TSpinEdit(p, "TransSpin");
    TransSpin->setBounds(70, y, 50, 22);
    // The starting range suits transposing, up to twelve steps either way. listspinClick()
    // exchanges it for a row range while "List/Transpose" is ticked.
    TransSpin->setMinValue(-12);
    TransSpin->setMaxValue(12);
    TransSpin->setValue(0);
    TransSpin->setHint("Select from a list showing to replace with, or transpose if not checked - cycle "
                       "checked if moving more than an octave.");
    TransSpin->OnChange = [this](TObject *s) { TransSpinChange(s); };
    modeSpin = new TSpinEdit(p, "modeSpin");
    modeSpin->setBounds(124, y, 38, 22);
    modeSpin->setMinValue(0);
    modeSpin->setMaxValue(11);
    modeSpin->setValue(0);
    modeSpin->setVisible(false);
    modeSpin->setHint("Use by itself before replacing a subset with a larger chord or scale set. Can be used "
                      "also with Distribute or an arrow selected.");
    modeSpin->OnChange = [this](TObject *s) { modeSpinChange(s); };

    // Disabled until listspinClick() turns list mode on, because excuteClick() replaces only while
    // that box is ticked.
    excute = place(new TButton(p, "excute"), "Replace", 166, y, 60, 22);
    excute->setEnabled(false);
    excute->OnClick = [this](TObject *s) { excuteClick(s); };
    excute->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseDown(s, b, sh, x, yy);
    };
    excute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseUp(s, b, sh, x, yy);
    };
    // Click and mouse-up share the work: the click moves the notes and records in pressmoved
    // whether something moved, and the mouse-up reads that to decide on the output reset. The
    // click therefore has to be handled first.
    distribute = place(new TButton(p, "distribute"), "Chromatic Up", 230, y, 93, 22);
    distribute->OnClick = [this](TObject *s) { distributeClick(s); };
    distribute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        distributeMouseUp(s, b, sh, x, yy);
    };
    Distribut2 = place(new TButton(p, "Distribut2"), "Down", 324, y, 50, 22);
    Distribut2->OnClick = [this](TObject *s) { Distribut2Click(s); };
    Distribut2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        Distribut2MouseUp(s, b, sh, x, yy);
    };

    arrange = place(new TCheckBox(p, "arrange"), "Distribute/Mode", 380, y + 1, 120, 20);
    arrange->setEnabled(false);
    arrange->setHint("Uses selector. Unchecked for Mode, change selector with arrow before 'Replace'.");
    arrange->OnClick = [this](TObject *s) { arrangeClick(s); };
    downrepl = place(new TCheckBox(p, "downrepl"), "Lp Up/Down", 504, y + 1, 100, 20);
    downrepl->setEnabled(false);
    KeepVc = place(new TCheckBox(p, "KeepVc"), "Auto Undo", 608, y + 1, 94, 20);
    KeepVc->setHint("Undoes first so that original is replaced each time - removes check from 'Redo' so that "
                    "the original can be retrieved..");
    KeepVc->OnClick = [this](TObject *s) { KeepVcClick(s); };
    Usechans = place(new TCheckBox(p, "Usechans"), "Select All", 706, y + 1, 90, 20);
    Usechans->setHint("Overrides selected notes for Harmony Replace menu items.");
    Usechans->OnClick = [this](TObject *s) { UsechansClick(s); };
    IncludeAcc = place(new TCheckBox(p, "IncludeAcc"), "Include Acc", 800, y + 1, 94, 20);
    IncludeAcc->setVisible(false);
    IncludeAcc->setEnabled(false);

    // The flips: a second row.
    const int y2 = 620;
    neglab2 = place(new TLabel(p, "neglab2"), "N.Harmony    Invert", 8, y2 + 4, 116, 16);
    neglist2 = new TComboBox(p, "neglist2");
    // The item index, 0 for C to 11 for B, is the key number passed to the harmony table and to
    // the mirror axis, so the order of the names matters.
    for (const char *k : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"})
        neglist2->Items().Add(k);
    neglist2->setStyle(csDropDownList);
    neglist2->setItemIndex(0);
    neglist2->setBounds(126, y2, 50, 22);
    neglist2->OnChange = [this](TObject *s) { neglist2Change(s); };
    negharm = place(new TButton(p, "negharm"), "Flip 1", 180, y2, 50, 22);
    negharm->setHint("Uses the Key selected to apply Negative Harmony. Right-click uses partial change,.");
    negharm->OnClick = [this](TObject *s) { negharmClick(s); };
    negharm->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        negharmMouseUp(s, b, sh, x, yy);
    };
    invert = place(new TButton(p, "invert"), "Flip 2", 234, y2, 50, 22);
    invert->setHint("Right click invert - low note range becomes high...Left click inverse - octave range kept.");
    invert->OnClick = [this](TObject *s) { InvertClick(s); };
    invert->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        invertMouseUp(s, b, sh, x, yy);
    };
    // This control and Expand belong to the player, not to the group. One that is still null here
    // simply gets no handlers, so both have to exist before the group is constructed.
    if (p->dnn)
        p->dnn->OnClick = [this](TObject *s) { dnnClick(s); };
    if (TCheckBox *x = p->expand) {
        x->OnClick = [this](TObject *s) { expandClick(s); };
        x->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int yy) {
            expandMouseDown(s, b, sh, xx, yy);
        };
        x->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int yy) {
            expandMouseUp(s, b, sh, xx, yy);
        };
    }
}

// Switches the selector between its two meanings, a row of a list or a transposition, and
// exchanges its range, its label and the controls that go with it.
void Tmidiplayer::listspinClick(TObject *)
{
    TReplaceGroup &g = *replacegroup;
    // Changing the spin's range or value can run TransSpinChange(). With chglb down, that handler
    // neither transposes notes nor renames the label; it goes up again once the controls are
    // consistent.
    chglb = false;
    if (listspin->Checked()) {
        g.TransSpin->setMinValue(0);
        // A provisional maximum: replace() narrows it to the length of the list in front once
        // "Replace" is pressed.
        g.TransSpin->setMaxValue(550);
        g.downrepl->setEnabled(true);
        g.arrange->setEnabled(true);
        translast = g.lastlist;
        g.Label22->setCaption("List");
        g.modeSpin->setVisible(true);
        atloopSpin->setVisible(true);
        g.excute->setEnabled(true);
        g.transpused = false;
    } else {
        g.downrepl->setEnabled(false);
        g.arrange->setEnabled(false);
        g.transpused = false;
        // The row has to be read before the maximum drops to 12, since the spin reads clamped to
        // its maximum: row 40 is remembered as 40 here but would come back as 12 after the change.
        g.lastlist = static_cast<int16_t>(g.TransSpin->Value());
        // Zero goes with the zero set in the spin below, so the first transposition is measured
        // from the notes as they stand.
        translast = 0;
        g.TransSpin->setMinValue(-12);
        g.TransSpin->setMaxValue(12);
        g.TransSpin->setValue(0);
        g.Label22->setCaption("Transpose");
        g.modeSpin->setVisible(false);
        g.excute->setEnabled(false);
    }
    chglb = true;
    if (listspin->Checked())
        playerchans::chanmoveforlist(*this);
}

void TReplaceGroup::arrangeClick(TObject *) { PianoGraph->Arra = arrange->Checked(); }

// Raising docopchan makes the next Replace skip its undo. excuteClick() lowers the flag again, so
// with the box ticked the undo begins with the second Replace and each one starts from the same
// original.
void TReplaceGroup::KeepVcClick(TObject *)
{
    Generate->docopchan = true;
    if (KeepVc->Checked())
        p->redo->setChecked(false);
}

// "Select All" only has a state; the replace commands read it.
void TReplaceGroup::UsechansClick(TObject *) {}

// ------------------------------------------------------------------ fitting into a chord

void TReplaceGroup::arange(pcset val)
{
    // The hold lasts until the function returns, so the list has been refitted and mainc set again
    // before the clock goes on.
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->finishoffs();
    transforms::ArangeOpts o;
    // The wider channel set needs both falled and a count of 8 or more; otherwise the player's own
    // channel set limits the fitting.
    o.chans = (PianoGraph->falled && PianoGraph->mr2setcnt > 7) ? ALLBUT10 : p->chanset;
    o.mode = modeSpin->Value();
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.loop = mainloop;
    o.selfilter = selfilter;
    // Down while the list is being rewritten; spread() and TransSpinChange() both test it. It is
    // set to true afterwards, whatever it was on entry.
    storeplay = false;
    transforms::arange(mainst, val, LayoutForm->plonums, o, transformoff);
    // mainc is left on the last node, as in stepmode(). expandClick() does the opposite and puts
    // it on the head to play from the top.
    mainc = terminal(mainst);
    storeplay = true;
}

// Works on copies: the note sets are gathered into one struct, Transforms changes that struct, and
// the results are written back to the windows. A set added to the struct needs both the copy in
// and the copy out. The keyboard, piano roll, layout and session windows are used without a null
// test, so they have to exist before the first call.
void Tmidiplayer::setorig()
{
    TReplaceGroup &g = *replacegroup;
    transforms::ChordTones s;
    s.orig = pianoroll->orig;
    s.numsset = PianoGraph->numsset;
    s.allnumsset = PianoGraph->allnumsset;
    s.origtmp = g.origtmp;
    s.origtmp2 = g.origtmp2;
    s.revrow = SessionForm->revrow;
    transforms::ChordSource src;
    // The fretboard is the source when the main window's Fretboard1 is checked or the guitar view
    // has fretorigtmp set; otherwise the keyboard positions are. These windows may still be null,
    // which counts as no.
    src.fretpath = (Form1 && Form1->Fretboard1 && Form1->Fretboard1->Checked()) || (GuitarGraph && GuitarGraph->fretorigtmp);
    src.fretpos = &fretpos;
    src.lonums = &LayoutForm->lonums;
    src.keypos = &keypos;
    src.plonums = &LayoutForm->plonums;
    src.showloop = Showloop && Showloop->Checked();
    transforms::setorig(s, src);
    pianoroll->orig = s.orig;
    PianoGraph->numsset = s.numsset;
    PianoGraph->allnumsset = s.allnumsset;
    g.origtmp = s.origtmp;
    g.origtmp2 = s.origtmp2;
    SessionForm->revrow = s.revrow;
    g.globrepset = s.globrepset;  // the lit keys' classes; empty on the fretboard path
}

// ------------------------------------------------------------------ mode step

void TReplaceGroup::stepmode(bool withreplace)
{
    // Restarts the alternation that spread() keeps in Distrib45, so the first chromatic spread
    // after a mode step runs with inner off.
    Distrib45 = false;
    transforms::ModeStepOpts o;
    // Only the parity of the selector gives the direction: 3 steps by +1, 4 by -1, and 0 also by
    // -1.
    o.d = (modeSpin->Value() % 2) ? 1 : -1;
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.atloop = p->atloopSpin->Value();
    o.playchan = p->playchanspin->Value() != 0;
    o.chans = p->chanset;
    o.selfilter = selfilter;
    o.withreplace = withreplace;
    // The restriction to the vconlyset notes applies only to the step that goes with a replace;
    // the bare step from modego2() ignores that box.
    o.vconly = withreplace && PianoGraph->playvconly->Checked();
    o.vcset = &PianoGraph->vconlyset;
    transforms::modestep(mainst, o, lpsets, transformoff);
    mainc = terminal(mainst);
    // Counts as used only when a section is selected, that is with the section spin above 0.
    // modeSpinChange() clears it again.
    modeused = p->atloopSpin->Value() > 0;
    // TransSpinChange() raises this when another row is chosen; a finished mode step lowers it.
    listchanged = false;
}

// The mode step alone, without the refresh of the front window that modego() adds. It does nothing
// outside list mode, while the controls are being switched, or when the keyboard's arrow and "Lp
// Up/Down" are both on.
void TReplaceGroup::modego2()
{
    if ((PianoGraph->arrow && downrepl->Checked()) || !p->chglb || !p->listspin->Checked())
        return;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    // Has to come before the step alters the list, the same order as in modego(), spread(),
    // replace() and the flips.
    p->Cop2chan();
    stepmode(false);
}

// The mode step followed by a replace: the list is stepped first, and then the front window's
// N13Cl works on the stepped notes. excuteClick() comes here when the mode selector was moved
// beforehand.
void TReplaceGroup::modego(TObject *Sender)
{
    if (!p->chglb || !p->listspin->Checked())
        return;
    // One hold over the whole step: the front window's refresh (the keyboard's clear and
    // channel reset) rewrites the lists too.
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->finishoffs();
    p->Cop2chan();
    stepmode(true);
    switch (front()) {
    case Front::scales: KeyPickForm->N13Cl(Sender); break;
    case Front::extensions: extsubchords->N13Cl(Sender); break;
    case Front::variance: Varianceform->N13Cl(Sender); break;
    case Front::generator: Generate->N13Cl(Sender); break;
    // With no list window in front, the keyboard view does the refresh itself, provided it shows.
    case Front::none:
        if (PianoGraph->Showing()) {
            PianoGraph->keyclearClick(Sender);
            PianoGraph->AllChannelsClick(Sender);
        }
        break;
    }
    // Comes last because both the step and the window's refresh may have changed pitches, and the
    // classes are to be taken from the final notes.
    transforms::classesfromtable(mainst, LayoutForm->plonums);
}

// modeSp counts the changes of the selector, not its value. Going 0, 1, 2, 3 gives 3, and stepping
// back to 2 gives 4; it wraps from 11 to 0. Returning the selector to 0 clears both the count and
// modeSpined, so the next Replace is an ordinary one.
void TReplaceGroup::modeSpinChange(TObject *)
{
    if (modeSpin->Value() < 0)
        modeSpin->setValue(0);
    // The move is recorded as a mode step only with "Distribute/Mode" unticked and without the
    // arrow together with "Lp Up/Down"; in the other cases excuteClick() goes to replace().
    if (!(PianoGraph->arrow && downrepl->Checked()) && !arrange->Checked() && p->atloopSpin->Value() >= 0) {
        modeSpined = true;
        modeSp = static_cast<int16_t>((modeSp + 1) % 12);
        if (modeSpin->Value() == 0) {
            modeSp = 0;
            modeSpined = false;
        }
    }
    modeused = false;
    // Takes the keyboard focus off the spin, so that the next keys are not typed into it.
    p->fltr->SetFocus();
}

// ------------------------------------------------------------------ chromatic spread

int TReplaceGroup::spread(bool up)
{
    // Returning 0 also keeps pressmoved false in the click handlers, so the mouse-up that follows
    // resets nothing.
    if (!storeplay)
        return 0;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    // With "Auto Undo" ticked, lowering the flag makes the next Replace undo first, so it does not
    // build on the spread notes.
    if (KeepVc->Checked())
        Generate->docopchan = false;
    p->Cop2chan();
    storeplay = false;
    transforms::SpreadOpts o;
    o.up = up;
    // Distrib45 is turned over at the end of each completed call, so presses alternate between
    // inner off and inner on, even when a press moved nothing.
    o.inner = Distrib45;
    midifpointer head = mainst;
    o.chans = p->chanset;
    // Each list goes with its own channel set: main with chanset, Acc with chans2used, the third
    // with chanset3. targetof() makes the same choice for the flips, and the two must agree.
    if (!PianoGraph->setmain->Checked()) {
        if (PianoGraph->setacc->Checked()) {
            head = p->mfsustst;
            o.chans = p->chans2used;
        } else {
            head = p->ntrlst;
            o.chans = p->chanset3;
        }
    }
    o.selfilter = selfilter;
    o.vconly = PianoGraph->playvconly->Checked();
    o.vcset = &PianoGraph->vconlyset;
    // The time limits are always filled in, but section tells Transforms whether a section is
    // selected at all.
    o.section = p->atloopSpin->Value() > 0;
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.loop = mainloop;
    // The count of moved notes decides whether sounding notes are ended here and whether the
    // mouse-up resets the output.
    const int moved = transforms::chromaticspread(head, LayoutForm->plonums, o, transformoff);
    // The moved notes' old pitches end now: their note-offs carry the new ones.
    if (moved > 0)
        p->endnotes(head == mainst ? p->mainnotes : head == p->mfsustst ? p->accnotes : p->acc2notes);
    storeplay = true;
    Distrib45 = !Distrib45;
    return moved;
}

void TReplaceGroup::distributeClick(TObject *) { pressmoved = spread(true) > 0; }
void TReplaceGroup::Distribut2Click(TObject *) { pressmoved = spread(false) > 0; }
// A press that moved nothing resets nothing: the reset would cut what Player 2 or the
// arpeggiators sound and change nothing here.
void TReplaceGroup::distributeMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // Reads the flag and clears it in one step, so a later mouse-up without a new move does not
    // reset again.
    if (std::exchange(pressmoved, false))
        resetout();
}
void TReplaceGroup::Distribut2MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    if (std::exchange(pressmoved, false))
        resetout();
}

// While a Repeat Count runs, each click also advances the pattern number through 1, 2, 3, 4 and
// back to 1. The flags of the other choices are cleared and their labels recoloured, so that this
// one alone is lit.
void TReplaceGroup::dnnClick(TObject *)
{
    if (p->repeatbool)
        p->repeatpat = static_cast<int16_t>(p->repeatpat + 1 > 4 ? 1 : p->repeatpat + 1);
    p->upv = p->swv = p->swv2 = p->swv2bool = false;
    p->dnn->Font().setColor(clLime);
    for (TLabel *l : {p->zz, p->upp, p->swch})
        if (l)
            l->Font().setColor(p->labcolor);
}

// ------------------------------------------------------------------ selector and replace

void TReplaceGroup::Label22MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The two mode captions name no row, so there is nothing to select or open for them.
    const std::string cap = Label22->Caption();
    if (cap == "List" || cap == "Transpose")
        return;
    const int n = TransSpin->Value();
    // Row 0 stands for no list row, so only a right click does something: it opens the generator's
    // combo menu when its engine is in keys or cata mode, and the key menu otherwise.
    if (n == 0) {
        if (Button == mbRight && Generate) {
            TPopupMenu *menu = Generate->engine.keysbool || Generate->engine.catabool ? Generate->comboPopup
                                                                                        : Generate->inkeyPop;
            if (menu)
                menu->Popup(8, 63);
        }
        return;
    }
    if (n < 0 || !p->listspin->Checked())
        return;
    const auto usable = [](const TForm *f) { return f && f->Showing() && f->WindowState() != wsMinimized; };
    // The row the label names, selected in the first list window in front; its menu at that row.
    const auto pick = [n](TListBox *list) {
        // Rows count from 1 and list items from 0, so value 5 selects item 4. A value past the end
        // selects nothing, and the handler stops before it opens a menu.
        if (!list || n - 1 >= list->Count())
            return false;
        list->setItemIndex(n - 1);
        return true;
    };
    const auto menuat = [n](TListBox *list, TPopupMenu *menu) {
        if (!menu)
            return;
        // The menu opens at the lower left corner of the row. The rectangle is relative to the
        // list, hence the conversion to screen coordinates.
        const TRect r = list->ItemRect(n - 1);
        const TPoint at = list->ClientToScreen(TPoint{r.Left, r.Bottom});
        menu->Popup(at.x, at.y);
    };
    TListBox *list = nullptr;
    TPopupMenu *menu = nullptr;
    bool generator = false;
    // The same order of preference as front(), so a click acts on the list from which rowlabel()
    // took the name.
    if (usable(KeyPickForm)) {
        list = KeyPickForm->KeyPickList;
        menu = KeyPickForm->KeyPickPopup;
    } else if (usable(extsubchords)) {
        list = extsubchords->extsublist();
        menu = extsubchords->listPopup;
    } else if (usable(Varianceform)) {
        list = Varianceform->varsublist();
        menu = Varianceform->listPopup;
    } else if (usable(Generate)) {
        list = Generate->outlist;
        menu = Generate->GenPopupMenu;
        generator = true;
    } else {
        return;
    }
    if (!pick(list))
        return;
    // A right click opens the chosen window's menu at the row. A left click on a generator row
    // also runs that list's click handler, while in the other windows it only selects the row.
    if (Button == mbRight)
        menuat(list, menu);
    else if (Button == mbLeft && generator)
        Generate->outlistClick(list);
}

// In list mode a change only selects and names a row; the notes wait for "Replace". In transpose
// mode the change is applied to the notes at once.
void TReplaceGroup::TransSpinChange(TObject *)
{
    if (!storeplay && !playpause)
        return;
    modeSp = 0;
    p->undoBut->setVisible(true);
    const int value = TransSpin->Value();
    // Only the difference is applied, because the notes already carry the earlier transposition:
    // going from 3 to 5 moves them by 2, and going back to 0 then moves them by -5.
    transchange = static_cast<int16_t>(value - p->translast);
    if (p->listspin->Checked()) {
        // The maximum itself is not treated as a row. For the extension list, replace() sets it
        // one above the row count: with 12 rows it is 13, so row 12 is named and 13 is not.
        // excutecliked lets an unchanged value through once, so that a Replace can renew the
        // label.
        if (value < TransSpin->MaxValue() && (transchange != 0 || excutecliked)) {
            excutecliked = false;
            if (p->chglb) {
                p->translast = static_cast<int16_t>(value);
                Distrib45 = false;
                listchanged = true;
                // Starts from the present caption, since rowlabel() leaves the text alone when the
                // value names no row.
                std::string text = Label22->Caption();
                rowlabel(value, text);
                // A row whose name is blank would leave nothing to see on the label, so with
                // allcomb on it gets underscores.
                if (Form1 && Form1->allcomb && text.empty())
                    text = "_________";
                Label22->setCaption(text);
            }
        }
    } else if (p->chglb && transchange != 0) {
        p->translast = static_cast<int16_t>(value);
        // Ends what is sounding before the pitches move, and a second reset follows once both
        // lists are done.
        resetout();
        ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
        const int change = transchange;
        if (storeplay) {
            transpused = true;
            const bool section = p->atloopSpin->Value() > 0;
            const bool onechan = p->playchanspin->Value() != 0;
            const int32_t from = p->loopfromvar, to = p->looptovar;
            const chanset32 chans = p->chanset;
            const bool allchn = p->allchn;
            // The tests run in order: inside the section's inclusive time limits if one is
            // selected, then selected in the piano roll if that filter is on, then the channel. In
            // single-channel mode the channel set alone decides, so channel 10 can move if it is
            // in the set; otherwise channel 10 stays put even when allchn is on.
            transforms::transpose(mainst, change, [&](const midiftype &n) {
                if (section && (n.miditime < from || n.miditime > to))
                    return false;
                if (selfilter && !n.proll)
                    return false;
                if (onechan)
                    return chanHas(chans, n.midichan);
                return (allchn || chanHas(chans, n.midichan)) && n.midichan != 10;
            }, transformoff);
        }
        // The list at mf1st is transposed over its whole length, without regard to the section or
        // the selection filter. In single-channel mode it follows chanplay instead of the channel
        // set.
        if (p->playbool) {
            const bool onechan = p->playchanspin->Value() != 0;
            const int ch = p->chanplay;
            transforms::transpose(p->mf1st, change,
                                  [&](const midiftype &n) { return onechan ? n.midichan == ch : n.midichan != 10; },
                                  transformoff);
        }
        resetout();
    }
    p->fltr->SetFocus();
}

void TReplaceGroup::excuteMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    if (PianoGraph->UseReplace)
        PianoGraph->UseReplace->setChecked(false);
}

// The left button's replacing is done by the click handler, so its release only refreshes the
// section display. The right button runs the whole replace from here, and the middle one takes the
// chord from the received MIDI notes.
void TReplaceGroup::excuteMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        excuteClick(Sender);
        return;
    }
    // Cleared for each press, and up only while the middle button's chord is built and applied.
    midinrep = false;
    if (Button == mbMiddle) {
        if (p->midinset.empty())
            return;
        // The received notes that are keyboard notes name the chord the channels take.
        graphset = 0;
        midinrep = true;
        for (int n = 20; n <= 100; ++n) {
            if (!p->midinset.has(n))
                continue;
            // A received note adds the class of each table row that holds it in columns 3 to 6.
            // One that matches no entry adds nothing, so graphset can stay 0.
            for (int q = 1; q <= 12; ++q)
                for (int c = 3; c <= 6; ++c)
                    if (LayoutForm->plonums[q][c].note == n)
                        pcAdd(graphset, q);
        }
        PianoGraph->AllChannelsClick(Sender);
        midinrep = false;
    } else if (Button == mbLeft) {
        sectionrefresh(p->samsp);
    }
}

// The order matters: widen the channels, undo the previous replace, replace, place the triggers
// again, then narrow the channels. Which replace runs depends on the boxes: a pending mode step
// goes to modego(), the other cases to replace().
void TReplaceGroup::excuteClick(TObject *Sender)
{
    pianoroll->linkm = true;
    // The range test guards the index into linkms, since buttnon can lie outside 0 to 80.
    if (p->buttnon >= 0 && p->buttnon <= 80)
        p->linkms[p->buttnon] = true;
    const bool all = Usechans->Checked();
    // "Select All" widens the channel set for this one command. The old set is kept in chansetbu
    // and put back near the end, so a return added in between would leave the wide set in force.
    if (all) {
        chansetbu = p->chanset;
        p->chanset = ALLBUT10;
    }
    // With "Auto Undo" the last result is taken back first, unless docopchan asks for one pass
    // without it. The flag is lowered straight after, so the exception lasts for one Replace.
    if (!Generate->docopchan && KeepVc->Checked())
        p->undoButClick(Sender);
    Generate->docopchan = false;
    excutecliked = false;
    // Turns over on each press, whether or not something is replaced. replace() passes it to the
    // semitone shift, so repeated presses alternate its direction.
    p->downrepdn = !p->downrepdn;
    if ((storeplay || p->repeatbool) && p->listspin->Checked()) {
        if (arrange->Checked()) {
            excutecliked = true;
            replace(Sender);
        } else {
            if (PianoGraph->playvconly->Checked() || (PianoGraph->arrow && downrepl->Checked())) {
                replace(Sender);
            } else if (modeSpined) {
                p->sncrep->setEnabled(true);
                excutecliked = true;
                modego(Sender);
                excutecliked = false;
            } else {
                replace(Sender);
            }
            modeSpined = false;
        }
    }
    excutecliked = false;
    // The box holds for a single Replace and has to be ticked again for the next one.
    PianoGraph->playvconly->setChecked(false);
    if (pianoroll->Showing()) {
        TStringGrid *g = pianoroll->StringGrid1;
        // Counting starts at 1 in both directions, so the first row and column of the grid keep
        // their text.
        for (int c = 1; c < g->ColCount(); ++c)
            for (int r = 1; r < g->RowCount(); ++r)
                g->setCells(c, r, "");
    }
    // Uses globrepset, which replace() has just taken from the front window, so it cannot run
    // earlier.
    reseedtriggers();
    if (all)
        p->chanset = chansetbu;
    // Tested after the channel set has been put back, and skipped while a Repeat Count runs.
    if (IncludeAcc->Checked() && !p->repeatbool)
        inclAcc();
}

void TReplaceGroup::replace(TObject *Sender)
{
    midifpointer head = mainst;
    chanset32 m = 0;
    {
        // This hold ends with the block, so the front window's N13Cl runs outside it, and a second
        // hold covers the closing reclass. modego() differs in that it keeps one hold over
        // everything.
        ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
        p->Cop2chan();
        p->sncrep->setEnabled(true);
        p->finishoffs();
        // The list the keyboard's radios choose, with the Mix window's active channels of its row.
        if (PianoGraph->setmain->Checked()) {
            m = voiceinfo->mixchns;
        } else if (PianoGraph->setacc->Checked()) {
            head = p->mfsustst;
            m = voiceinfo->mixchns2;
        } else {
            head = p->ntrlst;
            m = voiceinfo->mixchns3;
        }
        // The first of a pair: this call with true comes before the window's replace step, and the
        // one with false at the end comes after it, on the same list.
        transforms::reclass(head, mainloop, true);
        // The shift needs both "Distribute/Mode" and "Lp Up/Down", and is left out when only the
        // vconlyset notes are to be replaced. Both time limits are inclusive.
        if (!PianoGraph->playvconly->Checked() && arrange->Checked() && downrepl->Checked()) {
            const int32_t from = p->loopfromvar, to = p->looptovar;
            transforms::semitoneshift(head, p->downrepdn, [&](const midiftype &n) {
                return chanHas(m, n.midichan) && (!selfilter || n.proll) && n.miditime >= from && n.miditime <= to;
            });
        }
    }
    // The list window in front sets the selector's maximum; a value beyond it is pulled back
    // (its change handler runs) and nothing is replaced this time. The value is read before the
    // new maximum is set: the spin reads clamped to its maximum.
    auto pull = [this](int max) {
        // For example, with the spin at 30 and a list of 12 extension rows the maximum becomes 13:
        // the spin is set to 13, false is returned, and the user has to press again to replace.
        const int value = TransSpin->Value();
        TransSpin->setMaxValue(max);
        if (value > max) {
            TransSpin->setValue(max);
            return false;
        }
        return true;
    };
    switch (front()) {
    case Front::scales:
        if (pull(KeyPickForm->numscales))
            KeyPickForm->N13Cl(Sender);
        // Taken over even when the value was pulled back and N13Cl did not run; reseedtriggers()
        // then works from the set the window already holds.
        globrepset = KeyPickForm->mmmset;
        break;
    case Front::extensions:
        if (pull(extsubchords->rl.extsubnums + 1))
            extsubchords->N13Cl(Sender);
        globrepset = extsubchords->rs.mmmset;
        break;
    case Front::variance:
        if (pull(Varianceform->rl.extsubnums + 1))
            Varianceform->N13Cl(Sender);
        globrepset = Varianceform->rs.mmmset;
        break;
    case Front::generator:
        if (pull(genlistnum + 1))
            Generate->N13Cl(Sender);
        globrepset = Generate->mmmset;
        break;
    case Front::none:
        if (PianoGraph->Showing()) {
            PianoGraph->keyclearClick(Sender);
            PianoGraph->AllChannelsClick(Sender);
        }
        break;
    }
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    transforms::reclass(head, mainloop, false);
}

// ------------------------------------------------------------------ negative harmony and mirror

namespace {
// The list the keyboard view's radios choose, with its channel set.
midifpointer targetof(Tmidiplayer *p, chanset32 &chans, bool &main)
{
    // Passed back separately because mirror() sets a lower pitch limit for the main list only.
    main = PianoGraph->setmain->Checked();
    if (main) {
        chans = p->chanset;
        return mainst;
    }
    if (PianoGraph->setacc->Checked()) {
        chans = p->chans2used;
        return p->mfsustst;
    }
    chans = p->chanset3;
    return p->ntrlst;
}
}  // namespace

void TReplaceGroup::neglist2Change(TObject *)
{
    // An empty selection has index -1 and is treated as the first key.
    idd = std::max(0, neglist2->ItemIndex());
    const transforms::neghtable t = transforms::negh(idd);
    // negflip() reads the table from here, so a new key takes effect with the next flip. mirror()
    // does not use the table and reads the key from the box itself.
    for (int k = 1; k <= 12; ++k)
        Form1->negh[k] = static_cast<uint8_t>(t[k]);
}

// Flips the notes of the list chosen on the keyboard view, within the section's time limits, and
// returns how many moved. negharmClick() uses the count to decide on a whole reset; the partial
// flip on a right click ignores it and relies on the ending of single notes below.
int TReplaceGroup::negflip(bool partial)
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->Cop2chan();
    chanset32 chans = 0;
    bool main = false;
    midifpointer head = targetof(p, chans, main);
    const int32_t from = p->loopfromvar, to = p->looptovar;
    auto pass = [&](const midiftype &n) {
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to && (!selfilter || n.proll);
    };
    transforms::neghtable map{};
    for (int k = 1; k <= 12; ++k)
        map[k] = Form1->negh[k];
    // The note-offs the flip re-pitches, by their old pitch: the notes they were to end.
    std::vector<std::pair<midifpointer, int>> offs;
    // Has to run before the flip, while the old pitches can still be read. The pairs keep pointers
    // to the nodes, so the flip must change the notes in place and not free them. The walk stops
    // short of the last node.
    for (midifpointer n = head; n && n->link; n = n->link)
        if (!n->midion && pass(*n))
            offs.emplace_back(n, n->midinum);
    // Sets the classes for the same notes first, ahead of the flip that maps them.
    transforms::flipclasses(head, LayoutForm->plonums, pass);
    const int moved = transforms::negflip(head, LayoutForm->plonums, map, partial, pass);
    // Without the whole reset (the partial flip has none), the notes sounding at an old pitch
    // would keep sounding: their part ends exactly those, as their moved note-offs would have.
    noteset lost[17];
    bool any = false;
    // Suppose a note-off on channel 3 goes from 64 to 63: 64 is added to lost[3], and a 64 still
    // sounding there in this list's part is ended. Note-offs that kept their pitch are left out,
    // because they will still end their notes. Slot 0 is unused, as channels count from 1 to 16.
    for (const auto &[n, was] : offs)
        if (n->midinum != was && n->midichan >= 1 && n->midichan <= 16) {
            lost[n->midichan].add(was);
            any = true;
        }
    if (any) {
        PartNotes &part = head == mainst ? p->mainnotes : head == p->mfsustst ? p->accnotes : p->acc2notes;
        p->endnotes(part, [&](int c, int note) { return lost[c].has(note); });
    }
    return moved;
}

void TReplaceGroup::negharmClick(TObject *)
{
    if (negflip(false) > 0)
        resetout();
}

void TReplaceGroup::negharmMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Only the right button flips here, since the left button's flip has been done by the click
    // handler. The refresh below follows either button.
    if (Button == mbRight)
        negflip(true);
    sectionrefresh(p->samSpin->Value());
}

// Mirrors the chosen list's notes around one axis note and returns how many moved. The click
// passes keep as true and the right button passes false, which is the difference the button's hint
// describes.
int TReplaceGroup::mirror(bool keep)
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->Cop2chan();
    invertused = true;
    chanset32 chans = 0;
    bool main = false;
    midifpointer head = targetof(p, chans, main);
    // The axis comes from the selected key and the keyboard view's moct, with no selection taken
    // as the first key.
    const int axis = transforms::axisnote(LayoutForm->plonums, std::max(0, neglist2->ItemIndex()), PianoGraph->moct);
    const int32_t from = p->loopfromvar, to = p->looptovar;
    return transforms::mirror(head, axis, keep, [&](const midiftype &n) {
        // In the main list, notes numbered 20 or lower are left where they are; the other two
        // lists have no such limit.
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to && (!selfilter || n.proll) &&
               (!main || n.midinum > 20);
    });
}

void TReplaceGroup::InvertClick(TObject *)
{
    pressmoved = mirror(true) > 0;
    if (pressmoved)
        PianoGraph->newmidioutreset();
}

void TReplaceGroup::invertMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        pressmoved = mirror(false) > 0;
    // After a left click the flag is still up from InvertClick(), so the output is reset on the
    // press and once more on the release. For a right click this is the only reset.
    if (std::exchange(pressmoved, false))
        PianoGraph->newmidioutreset();
    sectionrefresh(p->samSpin->Value());
}

// ------------------------------------------------------------------ the "Transpose" label

namespace {
// Cuts blanks at the end only. A name made of nothing but blanks becomes empty, which
// TransSpinChange() tests for.
std::string trimmed(std::string t)
{
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Characters from..from+count-1 (counted from 1) of the selected item of a combo box, as many
// as it has.
std::string itemchars(TComboBox *box, int from, int count)
{
    // Nothing selected, or an item shorter than the starting place, gives an empty string. An item
    // of 25 characters asked for ten from 23 gives the last three.
    if (!box || box->ItemIndex() < 0)
        return {};
    const std::string item = box->Items().Strings(box->ItemIndex());
    if (int(item.size()) < from)
        return {};
    return item.substr(size_t(from - 1), size_t(count));
}
}  // namespace

// Finds the name for a selector value in the list in front. When it returns false the text is
// untouched, and TransSpinChange() depends on that to keep the old caption. Each source has its
// own bounds, tested before the row is read.
bool TReplaceGroup::rowlabel(int value, std::string &text) const
{
    auto lib = [&text](int row) {
        if (row < 1 || row > 128)
            return false;
        text = trimmed(chordlib[row].majorid);
        return true;
    };
    // Two upper limits: the rows in use, and the 200 entries the table holds.
    auto gen = [&text](int row) {
        if (row < 1 || row > genlistnum || row > 200)
            return false;
        text = trimmed(genlist[row].rowname);
        return true;
    };
    auto rel = [&](const RelList &rl) {
        if (value < 1 || value > rl.extsubnums || value > 160)
            return false;
        const RelPair pr = rl.modindx[value];
        // The pair's row points into the chord library or into the generator's list, depending on
        // modvarused, so the same number can name different chords.
        return rl.modvarused ? lib(pr.row) : gen(pr.row);
    };
    switch (front()) {
    case Front::scales:
        if (value < 1 || value > KeyPickForm->numscales || value > keypick::MAXROWS)
            return false;
        return lib(KeyPickForm->keysar[value].row);
    case Front::extensions: return rel(extsubchords->rl);
    case Front::variance: return rel(Varianceform->rl);
    case Front::generator:
        if (value != 0)
            return gen(value);
        // Eleven blanks are enough for the ten characters that itemchars() returns at most. When
        // inscale is 8190 no key is put in, and the text trims down to empty.
        text = std::string(11, ' ');
        if (inscale != 8190) {
            const GenEngine &g = Generate->engine;
            const std::string key = (g.keysbool || g.catabool) ? itemchars(Generate->ComboBox1, 23, 10)
                                                                : itemchars(Form1 ? Form1->keyfield : nullptr, 25, 10);
            text.replace(0, key.size(), key);
        }
        text = trimmed(text);
        return true;
    case Front::none:
        // With no list in front, the values 1 to 16 take their names from the current page's
        // chnms.
        if (value < 1 || value > 16)
            return false;
        text = trimmed(curpage.chnms[value]);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ after a replace

void TReplaceGroup::reseedtriggers()
{
    TPianoGraph &kb = *PianoGraph;
    const bool even = p->mtimercnt % 2 == 0;
    const auto base = [](int pc, int k) { return int(LayoutForm->plonums[pc][k].note); };
    const noteset &accrange = genlink::accAllowed();
    // Triggers are placed again only while they are in use, not held, marked as changing and no
    // Repeat Count runs. An empty allowed range leaves the old placement standing, because there
    // would be nowhere to put a note.
    if (kb.acctrig->Checked() && !kb.holdacc && kb.qtrigaccf && kb.trigchange && !p->repeatbool && !accrange.empty()) {
        const genfit::TrigPlace place = genfit::placeTrig(globrepset, accrange, base, even);
        kb.onpt = place.onpt;
        // Every channel may take a placed note, whichever the Acc list uses.
        kb.chnopt = genfit::trigChannels(place, ALLBUT10 | (1u << 10), &kb.midnumset);
        kb.qtrigacc2 = genfit::trigNotes(kb.chnopt, kb.qtrigacc);
    }
    const noteset &trigrange = genlink::trigAllowed();
    if (kb.onptchan->Checked() && !kb.holdonptchan && kb.trigaccf && kb.trigchange && !p->repeatbool &&
        !trigrange.empty()) {
        // Both blocks write onpt, so when both run the Trig's value remains. The Acc's notes were
        // already worked out from chnopt by then, so the Acc block has to stay first.
        kb.onpt = genfit::placeTrig(globrepset, trigrange, base, even).onpt;
        kb.trigacc2 = genfit::trigNotes(kb.onpt, kb.trigacc);
    }
}

// Renews the section display after a change to the main list, and does nothing while another list
// is chosen or "Showloop" is off. n is the section whose notes go into the keyboard's allnumsset.
void TReplaceGroup::sectionrefresh(int n)
{
    if (!p->Showloop || !p->Showloop->Checked() || !PianoGraph->setmain->Checked())
        return;
    p->ShowloopClick(nullptr);
    PianoGraph->allnumsset = relreplace::lpNotes(p->lporig, n);
    if (p->expand->Checked())
        p->chanxnum.fill(0);
}

// ------------------------------------------------------------------ click replace

void TReplaceGroup::changemmf1c()
{
    // Keeps the next Replace from undoing this picked change when "Auto Undo" is ticked.
    Generate->docopchan = true;
    TPianoGraph &kb = *PianoGraph;
    const bool atloop = (kb.patloop && kb.patloop->Checked());
    const bool single = kb.Analyse && kb.Analyse->Checked();
    chanset32 chans = 0;
    bool main = false;
    midifpointer head = targetof(p, chans, main);
    // While playing or in a Repeat Count, a single replacement needs the time of the picked note
    // as its position, so it is stored before the options below read it.
    if ((!playpause || p->repeatbool) && single)
        p->mtimercntbu = uint16_t(pick.totime);
    transforms::PickReplace r;
    r.toreplace = pick.toreplace;
    r.replacewith = pick.replacewith;
    r.replacemidinotez = pick.replacemidinotez;
    r.totime = pick.totime;
    r.mtimercntbu = p->mtimercntbu;
    transforms::PickOpts o;
    o.chans = chans;
    o.selfilter = selfilter;
    o.loop = mainloop;
    // Paused without a Repeat Count, or with Analyse ticked, the pick is found by its time.
    // Otherwise patloop limits it to a section, and with neither the default path of the options
    // stays.
    if ((playpause && !p->repeatbool) || single) {
        o.path = transforms::PickPath::timed;
    } else if (atloop) {
        o.path = transforms::PickPath::section;
        // Fills in the limits lo and hi. A failure returns before the clock is held and before a
        // note is changed.
        if (!transforms::picksection(p->atloopSpin->Value(), p->numinloop, p->samSpin->Value(), pick.totime, o.lo,
                                     o.hi))
            return;  // a pick beyond every section names none
    }
    transforms::PickSound snd;
    snd.noteoff = [](int note, int, int chan) {
        Tmidiplayer &m = *midiplayer;
        // The old note may be sounding in the preview or in one of the three lists' parts, so all
        // four are searched for it.
        m.releaseby({&m.previewnotes, &m.mainnotes, &m.accnotes, &m.acc2notes}, note, chan);
    };
    snd.noteon = [](int note, int vol, int chan) { midiplayer->previewnotes.strike(note, vol, chan); };
    snd.findoff = [](int from, int to, int chan, int32_t tim) {
        PianoGraph->findoff(int16_t(from), int16_t(to), int16_t(chan), tim);
    };
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    const transforms::PickResult res = transforms::pickreplace(head, r, o, snd);
    // The follow-up picks are taken over only when the result carries some; otherwise the earlier
    // ones stay.
    if (res.next) {
        toreplace2 = int16_t(res.toreplace2);
        toreplace3 = int16_t(res.toreplace3);
    }
}

// ------------------------------------------------------------------ Expand and the Acc copy

namespace {
// One step of the right-click cycle: the caption that identifies it and the two values it gives
// the player. There is no separate mode number, so a caption must be unique in the table.
struct ExpandMode {
    const char *caption;
    double exc;
    int16_t highnset;
};
// The order here is the order of the cycle. The count is computed from the table, so a new row
// joins the cycle by itself.
constexpr ExpandMode expandmodes[] = {{"Expand", 2.7, 87},  {"Expand2", 3.0, 100}, {"Expand3", 3.2, 87},
                                      {"Expand4", 3.5, 100}, {"Expand5", 3.8, 87},  {"Expand6", 4.0, 100}};
constexpr int expandcount = int(sizeof expandmodes / sizeof expandmodes[0]);
}  // namespace

void TReplaceGroup::expandClick(TObject *)
{
    if (!p->expand->Checked())
        return;
    p->Cop2chan();
    p->chanxnum.fill(0);
    // Taken from the caption at the moment the box is ticked.
    extused = p->expand->Caption() == "ExpandT";
    if (extused) {
        // The time mode plays from the top.
        PianoGraph->newmidioutreset();
        mainc = mainst;
        p->mtimercnt = 0;
        p->repshowloop = 0;
    }
}

void TReplaceGroup::expandMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // A right press while ticked first puts the main list back from mfcop2st; the release then
    // selects the next mode, so the new mode does not work on notes the last one changed.
    if (Button != mbRight || !p->expand->Checked())
        return;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    transforms::restoreinplace(mainst, p->mfcop2st, transformoff);
    p->chanxnum.fill(0);
}

void TReplaceGroup::expandMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    const std::string cap = p->expand->Caption();
    auto setmode = [this](int i) {
        p->expand->setCaption(expandmodes[i].caption);
        p->exc = expandmodes[i].exc;
        // A range drag-selected on the keyboard view keeps its upper limit.
        if (!PianoGraph->numssetbool)
            p->highnset = expandmodes[i].highnset;
    };
    if (Button == mbMiddle) {
        // The middle button goes to the time mode and back. Entering it changes only the caption,
        // so exc and highnset keep their values; leaving it starts again at the first mode.
        if (cap == "ExpandT")
            setmode(0);
        else
            p->expand->setCaption("ExpandT");
    } else if (Button == mbRight) {
        int next = 0;
        // From "Expand2" the next index is 2, "Expand3"; from "Expand6" it is 6 % 6 = 0, the first
        // again. "ExpandT" matches no row, so next stays 0.
        for (int i = 0; i < expandcount; ++i)
            if (cap == expandmodes[i].caption)
                next = (i + 1) % expandcount;
        setmode(next);
    }
}

void TReplaceGroup::inclAcc()
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    transforms::inclacc(mainst, p->mfsustst);
}

// ------------------------------------------------------------------ inverted lists

void TReplaceGroup::Invertlist(int which)
{
    // 1 is the extension list, 2 the variance list, and other values the third window. Each can
    // take its rows from the one before it, so they form a chain.
    TRelForm *w = which == 1 ? static_cast<TRelForm *>(extsubchords)
                  : which == 2 ? static_cast<TRelForm *>(Varianceform)
                               : static_cast<TRelForm *>(var2form);
    if (!w)
        return;
    const int key = w->neglist->ItemIndex();
    const int moct = PianoGraph ? PianoGraph->moct : 0;
    const int axis = transforms::axisnote(LayoutForm->plonums, std::max(0, key), moct);
    // Changes to rl have to sit between pull() and push(): the first brings the window's state
    // into rl, and the second puts it back on the window.
    w->pull();
    if (which == 1)
        w->rl.lcfVisible = w->rl.clearhVisible = false;
    else if (which == 2)
        w->rl.historyVisible = false;
    const RelEnv e = TRelForm::env();
    nhPrepare(w->rl, e);
    w->rl.caption = "Invert List";
    w->push();
    if (which == 2 && w->LargeCF)
        w->LargeCF->setVisible(false);
    showRestored(w);
    // Places each window beside its neighbour in the chain: the first by the generator, the second
    // by the first, the third by the second. Without that neighbour the window stays where it is.
    if (which == 1 && Generate) {
        const int h = Generate->outlist->Height();
        w->list->setHeight(h);
        w->setBounds(Generate->Left() + 276, Generate->Top() + 77, w->Width(), h + 90);
    } else if (which == 2 && extsubchords) {
        w->list->setHeight(extsubchords->list->Height());
        w->setBounds(extsubchords->Left() + 455, extsubchords->Top(), w->Width(), extsubchords->Height());
    } else if (which == 3 && Varianceform) {
        w->setBounds(Varianceform->Left() + 433, Varianceform->Top(), w->Width(), w->Height());
    }
    // By now the window is showing, so leaving here gives a prepared window with no reflected
    // rows. That happens without a key, with the generator hidden, or with three rows or fewer in
    // its list.
    if (key < 0 || !Generate || !Generate->Visible() || genlistnum <= 3)
        return;
    // The second and third lists read the list on their left while their label says so.
    const bool left = which != 1 && w->neglab->Caption() == "Left List";
    // The first list always reflects the generator's rows. The second reads nhlist1 and the third
    // nhlist2 while their label says "Left List", and the generator's rows otherwise. Source and
    // target are different arrays in each case, so rows are not overwritten while being read.
    const Array1<listrowtype, 200> &src = !left ? genlist : which == 2 ? nhlist1 : nhlist2;
    Array1<listrowtype, 200> &dst = which == 1 ? nhlist1 : which == 2 ? nhlist2 : nhlist3;
    const voicetable &plonums = LayoutForm->plonums;
    reflectRows(w->rl, e, src, dst, [&](pcset set) { return transforms::invertset(set, axis, moct, plonums); }, 45,
                28);
    // The earlier push() ran before the rows existed, so a second one is needed to bring them to
    // the window.
    w->push();
}
