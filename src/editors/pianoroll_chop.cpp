// The Grid's header menus: chop modes, the Acc chop row, shift layers, the marks and the
// selection commands, Arrange and "Delete Chan Hole".
#include "editors/pianorollUnit.h"
#include "editors/pianoroll_parts.h"

#include "arps/Arp.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "player/ClockHold.h"
#include "player/PlayerUnit.h"
#include "mainwindow/MainInputs.h"
#include "player2/ZPlayerUnit.h"

namespace {
// One shift triple and the Mix window's flags that say which layer the wheel moves.
struct Triple {
    // References into the player's own shift values. A Triple can be passed and copied freely, and
    // a write through any copy still changes the live player. The base is the first layer, s2 and
    // s3 the added ones.
    int16_t &base, &s2, &s3;
    // go2 and go3 say which added layers are on; flag2 and flag3 live in the Mix window and say
    // which layer the wheel moves. With both flags off it moves the base.
    bool &go2, &go3, &flag2, &flag3;
};

// The order must match the members of Triple. The fields are filled by position and several share
// a type, so swapped entries would compile and move the wrong layer.
Triple maintriple()
{
    Tmidiplayer *p = midiplayer;
    return {p->st, p->st2, p->st3, p->st2go, p->st3go, voiceinfo->st2bool, voiceinfo->st3bool};
}
Triple acctriple()
{
    Tmidiplayer *p = midiplayer;
    return {p->stacc, p->st2acc, p->st3acc, p->st2goacc, p->st3goacc, voiceinfo->st2boolacc, voiceinfo->st3boolacc};
}
// The triple Player 1's Label11 names, else the list's own.
Triple chosentriple(bool acc)
{
    // The player's label decides first. An "A2." or "A." caption wins over the acc argument, so a
    // caller asking for the Acc triple may get an included one. A new caption has to be added here
    // as well as where the label is set.
    Tmidiplayer *p = midiplayer;
    const std::string c = p->Label11->Caption();
    if (c == "A2.Incl2" || c == "A2.Incl")
        return {p->a2st, p->a2st2, p->a2st3, p->a2st2go, p->a2st3go, voiceinfo->a2st2bool, voiceinfo->a2st3bool};
    if (c == "A.Incl2" || c == "A.Incl")
        return {p->a1st, p->a1st2, p->a1st3, p->a1st2go, p->a1st3go, voiceinfo->a1st2bool, voiceinfo->a1st3bool};
    return acc ? acctriple() : maintriple();
}

// A middle click: the next layer comes on; with both on the flags clear (or flip).
void layerstep(Triple t, bool flip)
{
    // Traced from a base of 3: the first step sets s2 to 4 and gives it the wheel, the second sets
    // s3 to 5 and moves the wheel there. With layer 3 on and layer 2 off nothing happens.
    if (!t.go2 && !t.go3) {
        t.s2 = int16_t(t.base + 1);
        t.go2 = true;
        t.flag2 = true;
        t.flag3 = false;
    } else if (t.go2 && !t.go3) {
        // Built on s2 as it stands now, not on the base. If the wheel has taken s2 from 4 to 7,
        // layer 3 starts at 8.
        t.s3 = int16_t(t.s2 + 1);
        t.go3 = true;
        t.flag3 = true;
        t.flag2 = false;
    } else if (t.go2 && t.go3) {
        // Flipping exchanges the wheel between layers 2 and 3 when exactly one flag is set. If
        // both are clear, flipping sets both, and choptriple then picks layer 3.
        if (flip) {
            t.flag2 = !t.flag2;
            t.flag3 = !t.flag3;
        } else {
            // Both layers stay on; the wheel goes back to the base.
            t.flag2 = t.flag3 = false;
        }
    }
}

void resetarpshifts()
{
    // The casts give the three arp windows one common type so that they fit in a single list. An
    // entry that is null is skipped.
    for (TArpBase *a : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpF2)})
        if (a)
            a->starp = 0;
}

// The new item is added to the given parent, so passing another item instead of the menu's root
// makes a submenu: the Count and Skip entries sit under Chop that way.
TMenuItem *item(TMenuItem *parent, const char *name, const char *caption, bool radio)
{
    auto *m = new TMenuItem(parent, name);
    m->setCaption(caption);
    m->setRadioItem(radio);
    parent->Add(m);
    return m;
}
}  // namespace

void Tpianoroll::buildMenus()
{
    gridpop = new TPopupMenu(this, "gridpop");
    TMenuItem *r = gridpop->Items();
    // "Off" starts checked to match a window where no chop mode has been chosen yet.
    O1 = item(r, "O1", "Off", true);
    O1->setChecked(true);
    StayAt1 = item(r, "StayAt1", "Chop", true);
    CountbetweenX1 = item(StayAt1, "CountbetweenX1", "Count '  ' between 'X'", true);
    SkipbetweenX1 = item(StayAt1, "SkipbetweenX1", "Skip '  ' between 'X'", true);
    Off1 = item(StayAt1, "Off1", "Off", true);
    SubLoop = item(r, "SubLoop", "Sub Loop Chan", false);
    Mute1 = item(r, "Mute1", "Mute Marked", true);
    Remove = item(r, "Remove", "Skip Marked", true);
    AccChop = item(r, "AccChop", "Acc Chop", false);
    DeleteCH = item(r, "DeleteCH", "Delete Chan Hole", false);
    s1 = item(r, "s1", "Select Marked", false);
    ClearX1 = item(r, "ClearX1", "Clear 'X'", false);
    O1->OnClick = [this](TObject *s) { O1Click(s); };
    StayAt1->OnClick = [this](TObject *s) { StayAt1Click(s); };
    CountbetweenX1->OnClick = [this](TObject *) { countskipClick(true); };
    SkipbetweenX1->OnClick = [this](TObject *) { countskipClick(false); };
    Off1->OnClick = [this](TObject *s) { Off1Click(s); };
    SubLoop->OnClick = [this](TObject *s) { SubLoopClick(s); };
    Mute1->OnClick = [this](TObject *s) { Mute1Click(s); };
    Remove->OnClick = [this](TObject *s) { RemoveClick(s); };
    AccChop->OnClick = [this](TObject *s) { AccChopClick(s); };
    DeleteCH->OnClick = [this](TObject *s) { DeleteCHClick(s); };
    s1->OnClick = [this](TObject *s) { s1Click(s); };
    ClearX1->OnClick = [this](TObject *s) { ClearX1Click(s); };

    grid2pop = new TPopupMenu(this, "grid2pop");
    TMenuItem *a = grid2pop->Items();
    O2 = item(a, "O2", "Off", true);
    StayAt2 = item(a, "StayAt2", "Chop", true);
    CountbetweenX3 = item(StayAt2, "CountbetweenX3", "Count between X", true);
    SkipbetweenX3 = item(StayAt2, "SkipbetweenX3", "Skip between X", true);
    Mute2 = item(a, "Mute2", "Mute Marked", true);
    Remove2 = item(a, "Remove2", "Skip Marked", true);
    s2 = item(a, "s2", "Select Marked", false);
    CloseAccchop = item(a, "CloseAccchop", "Close", false);
    O2->OnClick = [this](TObject *s) { O2Click(s); };
    CountbetweenX3->OnClick = [this](TObject *) { acccountskipClick(true); };
    SkipbetweenX3->OnClick = [this](TObject *) { acccountskipClick(false); };
    Mute2->OnClick = [this](TObject *s) { Mute2Click(s); };
    Remove2->OnClick = [this](TObject *s) { Remove2Click(s); };
    s2->OnClick = [this](TObject *s) { s1Click(s); };
    CloseAccchop->OnClick = [this](TObject *s) { CloseAccchopClick(s); };

    PopupMenu1 = new TPopupMenu(this, "AddPopup");
    TMenuItem *p = PopupMenu1->Items();
    OnCell1 = item(p, "OnCell1", "On Cell", false);
    // "On Cell" is a plain check item and "Click/Drag All" one of the radio items, so both can be
    // checked at the start.
    OnCell1->setChecked(true);
    OnClick1 = item(p, "OnClick1", "On Click", false);
    Dall = item(p, "Dall", "Click/Drag All", true);
    Dall->setChecked(true);
    Atnotes = item(p, "Atnotes", "At Notes Only", true);
    BetweenNotes = item(p, "BetweenNotes", "Between Notes Only", true);
    K1 = item(p, "K1", " Kb Lp Snap to", true);
    atnotesmi = item(p, "atnotesmi", "Drag At Notes Only (MI)", true);
    // This and the other (MI) item start disabled and have to be enabled elsewhere before they can
    // be chosen.
    atnotesmi->setEnabled(false);
    BetweenNotesmi = item(p, "BetweenNotesmi", "Drag Between Notes Only (MI)", true);
    BetweenNotesmi->setEnabled(false);
    crd = item(p, "crd", "Chord (KB 'With' pointers)", false);
    // One handler serves all nine items. m is captured by value, so each item passes itself;
    // captured by reference it would refer to a loop variable that is gone when the click comes.
    for (TMenuItem *m : {OnCell1, OnClick1, Dall, Atnotes, BetweenNotes, K1, atnotesmi, BetweenNotesmi, crd})
        m->OnClick = [this, m](TObject *) { addpopupClick(m); };
}

// ------------------------------------------------------------------ common steps

void Tpianoroll::graylabels()
{
    for (TLabel *l : {voiceinfo->Label1, voiceinfo->Label2, voiceinfo->acc2lab})
        l->Font().setColor(clGray);
}

// The Acc counter back at step 0 plays a fresh pass: what the old pass played and holds does
// not carry over (a chord ringing on, the rest of the pass silent).
void Tpianoroll::counteron() { midiplayer->accpunchrestart(midiplayer->accpunchvar); }

// The caption and msustain belong together: the button shows what the flag does. CloseAccchopClick
// sets both back.
void Tpianoroll::accplayon()
{
    midiplayer->playsust->setCaption("On");
    midiplayer->msustain = true;
}

// Keeps the zero-based number of the section a chop starts from. With the spin at 4 it is 3. With
// the spin at 0, or in slice mode, it comes from lastl instead, so lastl 2 gives 1.
void Tpianoroll::setlastltmp()
{
    const int at = midiplayer->atloopSpin->Value();
    lastltmp = int16_t(at == 0 || midiplayer->stayslice ? midiplayer->lastl - 1 : at - 1);
}

void Tpianoroll::rebuildmarks()
{
    marks.rebuild();
    // These modes act on the marks, so when the last 'X' goes they are switched off with it.
    if (marks.colx.none()) {
        StayAt1->setChecked(false);
        Mute1->setChecked(false);
        SubLoop->setChecked(false);
    }
}

// ------------------------------------------------------------------ Main row

void Tpianoroll::countskipClick(bool count)
{
    // Set before the exit below, so choosing Skip in repeat mode changes gostat and nothing else.
    // chopruns() also needs StayAt1 checked.
    gostat = true;
    if (!count && midiplayer->repeatbool)
        return;
    graylabels();
    voiceinfo->st2bool = voiceinfo->st3bool = false;
    // All three shifts and both layer switches return to the start, so the new mode begins with no
    // offset left by the wheel or a middle click.
    midiplayer->st = midiplayer->st2 = midiplayer->st3 = 0;
    resetarpshifts();
    midiplayer->st2go = midiplayer->st3go = false;
    // Skip, Mute and Count/Skip each bring their own handling of marked steps, so choosing this
    // one clears the other two.
    Remove->setChecked(false);
    Mute1->setChecked(false);
    CountbetweenX1->setChecked(count);
    SkipbetweenX1->setChecked(!count);
    Countblank = count;
    // Without an 'X' there is nothing to count between: Chop stays unchecked and chopruns() is
    // false, although the menu shows the choice and gostat is set.
    StayAt1->setChecked(marks.colx.any());
    setlastltmp();
    if (StayAt1->Checked())
        popused = true;
    counteron();
    // While the chop runs no stored note-off is sent: every note the loop sounds ends here,
    // drums and the lowest notes too, which the output sweep misses.
    midiplayer->finishoffs();
    // Comes after finishoffs, so the notes the player knows of are ended one by one before the
    // output is reset.
    PianoGraph->newmidioutreset();
    if (midiplayer->stayslice)
        midiplayer->atloopSpin->setValue(midiplayer->atloopSpin->Value() - 1);
}

// Toggles Mute. Chop is left as it is, so both can be on together, while Skip is cleared.
void Tpianoroll::Mute1Click(TObject *)
{
    graylabels();
    voiceinfo->st2bool = voiceinfo->st3bool = false;
    midiplayer->st = midiplayer->st2 = midiplayer->st3 = 0;
    midiplayer->st2go = midiplayer->st3go = false;
    Remove->setChecked(false);
    Mute1->setChecked(!Mute1->Checked());
    counteron();
}

void Tpianoroll::RemoveClick(TObject *)
{
    graylabels();
    voiceinfo->st2bool = voiceinfo->st3bool = false;
    midiplayer->st = midiplayer->st2 = midiplayer->st3 = 0;
    midiplayer->st2go = midiplayer->st3go = false;
    // Skip does not combine with the others: Chop and Mute go off here, even when this click turns
    // Skip off.
    StayAt1->setChecked(false);
    Mute1->setChecked(false);
    Remove->setChecked(!Remove->Checked());
    counteron();
}

void Tpianoroll::StayAt1Click(TObject *)
{
    // In slice mode the section is managed by the player, and this click must not move it.
    if (midiplayer->stayslice)
        return;
    // The box in this window is set first and then that of whichever player is active, so the two
    // show the same state.
    StayAtLp->setChecked(StayAt1->Checked());
    if (p2active) {
        zmidiplayer->StayAtLp->setChecked(StayAt1->Checked());
        return;
    }
    midiplayer->StayAtLp->setChecked(StayAt1->Checked());
    // Pins the section now playing. Unchecking does not set the spin back to 0 here.
    if (StayAt1->Checked())
        midiplayer->atloopSpin->setValue(midiplayer->lastl);
}

void Tpianoroll::SubLoopClick(TObject *)
{
    // "Sub Loop Chan" counts like the chop it sits beside: its own position starts at 0.
    SubLoop->setChecked(!SubLoop->Checked() && marks.colx.any());
    // The starting section is recorded on switching off as well as on.
    setlastltmp();
    midiplayer->mtimercntsublp = 0;
}

// Resets the Main triple and the two included ones; the Acc triple is left to O2Click. The old
// values of layers 2 and 3 stay in place but have no switch on, and layerstep computes them anew
// from the base when a layer comes on again.
void Tpianoroll::offall()
{
    for (TMenuItem *m : {StayAt1, Mute1, Remove, CountbetweenX1, SkipbetweenX1, SubLoop})
        m->setChecked(false);
    Tmidiplayer *p = midiplayer;
    p->st = 0;
    p->st2go = p->st3go = false;
    p->a1st = 0;
    p->a1st2go = p->a1st3go = false;
    p->a2st = 0;
    p->a2st2go = p->a2st3go = false;
    voiceinfo->st2bool = voiceinfo->st3bool = voiceinfo->a1st2bool = voiceinfo->a1st3bool = voiceinfo->a2st2bool =
        voiceinfo->a2st3bool = false;
}

void Tpianoroll::O1Click(TObject *)
{
    // gostat and popused are shared by both rows. Switching Main off must not stop an Acc chop
    // that still runs, so they are cleared only with StayAt2 unchecked.
    if (!StayAt2->Checked())
        gostat = false;
    offall();
    // Set after offall, which clears the other modes but does not touch "Off" itself.
    O1->setChecked(true);
    if (!StayAt2->Checked())
        popused = false;
    // The modes are already off at this point, so the notes ended here are not followed by another
    // chopped step.
    endchop();
    PianoGraph->newmidioutreset();
}

void Tpianoroll::Off1Click(TObject *)
{
    // Unlike O1Click this clears gostat and popused without asking whether the Acc row still
    // chops.
    gostat = false;
    offall();
    popused = false;
    endchop();
    PianoGraph->newmidioutreset();
}

void Tpianoroll::endchop()
{
    // The chop's note-offs wait in its queue, flushed only while it runs: they go now, and every
    // note the Main sounds ends (drums and low notes too, which the output sweep misses).
    Tmidiplayer *p = midiplayer;
    // The queue goes first and the sounding notes after it. A note-off left waiting would
    // otherwise stay there until the next chop and could cut a note of that one.
    p->flushqueue(p->mainofs, 90, p->mainoffchn, p->mainoffnum);
    p->endnotes(p->mainnotes);
    // The chop does not mark its step as taken: a step it already struck and stands on would be
    // struck again by the plain walk at the next tick, a second attack of the chord just ended.
    if (chopstruck) {
        p->lastsftim = p->mtimercnt;
        // Cleared so that a second call, such as "Off" pressed twice, leaves lastsftim alone and
        // does not make the plain walk skip a step.
        chopstruck = false;
    }
}

// ------------------------------------------------------------------ Acc row

void Tpianoroll::AccChopClick(TObject *)
{
    // The Acc row sits under the roll and shares its columns, so count and width are copied from
    // it. marks2 must follow the new count before a mark is set or read.
    StringGrid2->setColCount(StringGrid1->ColCount());
    StringGrid2->setWidth(StringGrid1->Width());
    marks2.resize(StringGrid2->ColCount());
    StringGrid2->setVisible(true);
    hm2->setVisible(true);
}

// The Acc counterpart of countskipClick, working on the Acc triple and marks2. It also switches
// Acc playing on, since a chop on a silent list would not be heard.
void Tpianoroll::acccountskipClick(bool count)
{
    Tmidiplayer *p = midiplayer;
    if (!count) {
        gostat = true;
        // Repeat mode refuses Skip, and the shifts and menu checks stay as they were.
        if (p->repeatbool)
            return;
    }
    p->stacc = p->st2acc = p->st3acc = 0;
    p->st2goacc = p->st3goacc = false;
    voiceinfo->st2boolacc = voiceinfo->st3boolacc = false;
    resetarpshifts();
    Countblank2 = count;
    CountbetweenX3->setChecked(count);
    SkipbetweenX3->setChecked(!count);
    // As in the Main row, Chop comes on if the row has at least one mark.
    StayAt2->setChecked(marks2.colx.any());
    setlastltmp();
    if (StayAt2->Checked())
        popused = true;
    counteron();
    accplayon();
    PianoGraph->newmidioutreset();
}

void Tpianoroll::Mute2Click(TObject *)
{
    Tmidiplayer *p = midiplayer;
    graylabels();
    voiceinfo->st2boolacc = voiceinfo->st3boolacc = false;
    p->stacc = p->st2acc = p->st3acc = 0;
    p->st2goacc = p->st3goacc = false;
    Remove2->setChecked(false);
    // The Count and Skip entries go off, but StayAt2 keeps its state, as Chop does when Mute is
    // chosen in the Main row.
    CountbetweenX3->setChecked(false);
    SkipbetweenX3->setChecked(false);
    Mute2->setChecked(!Mute2->Checked());
    counteron();
    // Runs whichever way the toggle went, so switching Mute off also leaves the Acc playing.
    accplayon();
}

void Tpianoroll::Remove2Click(TObject *)
{
    Tmidiplayer *p = midiplayer;
    graylabels();
    voiceinfo->st2boolacc = voiceinfo->st3boolacc = false;
    p->stacc = p->st2acc = p->st3acc = 0;
    p->st2goacc = p->st3goacc = false;
    // Skip replaces Chop and Mute on this row, just as in RemoveClick.
    StayAt2->setChecked(false);
    Mute2->setChecked(false);
    CountbetweenX3->setChecked(false);
    SkipbetweenX3->setChecked(false);
    Remove2->setChecked(!Remove2->Checked());
    counteron();
    accplayon();
}

void Tpianoroll::O2Click(TObject *)
{
    Tmidiplayer *p = midiplayer;
    // The mirror of O1Click: the shared flags stay while the Main row still has Chop checked.
    if (!StayAt1->Checked())
        gostat = false;
    for (TMenuItem *m : {StayAt2, Mute2, Remove2, CountbetweenX3, SkipbetweenX3})
        m->setChecked(false);
    // Only the base goes to 0. Layers 2 and 3 are switched off, and their numbers are set afresh
    // when layerstep brings them back.
    p->stacc = 0;
    p->st2goacc = p->st3goacc = false;
    // The included triples' Acc switches live with their Mix flags.
    voiceinfo->st2boolacc = voiceinfo->st3boolacc = voiceinfo->a1st2boolacc = voiceinfo->a1st3boolacc =
        voiceinfo->a2st2boolacc = voiceinfo->a2st3boolacc = false;
    if (!StayAt1->Checked())
        popused = false;
    PianoGraph->newmidioutreset();
}

void Tpianoroll::CloseAccchopClick(TObject *)
{
    StringGrid2->setVisible(false);
    hm2->setVisible(false);
    // O2Click ends the modes but leaves the Acc list playing; the lines after it silence the list
    // as well. The sender is not used, so null will do.
    O2Click(nullptr);
    // O2Click keeps popused while the Main row chops; closing the row clears it in that case too.
    popused = false;
    midiplayer->playsust->setCaption("Off");
    midiplayer->msustain = false;
    PianoGraph->newmidioutreset();
}

// ------------------------------------------------------------------ layers

void Tpianoroll::FormMouseUp(TMouseButton Button)
{
    if (Button == mbLeft) {
        // A left release on the window moves the keyboard focus to the mark button and so away
        // from the channel spin.
        hm->SetFocus();
        return;
    }
    if (Button != mbMiddle)
        return;
    // The layers belong to Main and Acc. With Acc2 chosen a middle click does nothing.
    const int list = RadioGroup1->ItemIndex();
    if (list == 0) {
        if (StayAt1->Checked() || Mute1->Checked() || Remove->Checked())
            layerstep(chosentriple(false), false);
        if (CountbetweenX1->Checked() || SkipbetweenX1->Checked() || Mute1->Checked() || Remove->Checked())
            layerstep(maintriple(), true);
    } else if (list == 1) {
        if (StayAt2->Checked() || Mute2->Checked() || Remove2->Checked())
            layerstep(chosentriple(true), false);
        if (CountbetweenX3->Checked() || SkipbetweenX3->Checked() || Mute2->Checked() || Remove2->Checked())
            layerstep(acctriple(), true);
    }
}

void Tpianoroll::choptriple(bool acc, int step)
{
    Triple t = chosentriple(acc);
    // The reference picks the layer the wheel moves, and layer 3 wins if both flags are set. With
    // flag2 alone set, s2 at 4 and a step of -1, s2 becomes 3 and the base and s3 stay.
    int16_t &s = t.flag3 ? t.s3 : t.flag2 ? t.s2 : t.base;
    s = int16_t(s + step);
}

// ------------------------------------------------------------------ marks and selection

void Tpianoroll::hmClick(TObject *)
{
    // A new mark pattern drops the selection filter, so the next edit is no longer limited to
    // notes selected through the old marks.
    selfilter = false;
    // hmark fills the model row, so the row must have the grid's width first. The loop then
    // repaints all of row 0 from the model.
    marks.resize(StringGrid1->ColCount());
    marks.hmark();
    for (int c = 1; c < StringGrid1->ColCount(); ++c)
        StringGrid1->setCells(c, 0, marks.cell(c) ? "X" : "");
}

void Tpianoroll::hmMouseUp(TMouseButton Button)
{
    // A left release is already handled by hmClick. The other buttons shift the pattern, right one
    // way and middle the other.
    if (Button == mbLeft)
        return;
    marks.rotate(Button == mbRight);
    for (int c = 1; c < StringGrid1->ColCount(); ++c)
        StringGrid1->setCells(c, 0, marks.cell(c) ? "X" : "");
}

void Tpianoroll::hm2Click(TObject *)
{
    // The Acc row has its own marks and its own column count. Using marks here would change the
    // Main chop instead.
    marks2.resize(StringGrid2->ColCount());
    marks2.hmark();
    for (int c = 1; c < StringGrid2->ColCount(); ++c)
        StringGrid2->setCells(c, 0, marks2.cell(c) ? "X" : "");
}

void Tpianoroll::hm2MouseUp(TMouseButton Button)
{
    if (Button == mbLeft)
        return;
    marks2.rotate(Button == mbRight);
    for (int c = 1; c < StringGrid2->ColCount(); ++c)
        StringGrid2->setCells(c, 0, marks2.cell(c) ? "X" : "");
}

void Tpianoroll::ClearX1Click(TObject *)
{
    // The model is cleared along with the painted row; cleared on screen alone, the marks would
    // come back at the next StringGridupdate.
    marks.clear();
    for (int c = 1; c < StringGrid1->ColCount(); ++c)
        StringGrid1->setCells(c, 0, "");
    // Chop and Mute work on the marks, so with the row empty they are switched off.
    StayAt1->setChecked(false);
    Mute1->setChecked(false);
}

void Tpianoroll::s1Click(TObject *)
{
    bool sel = false;
    // where() carries the filter as it was before this click, and selectmarked reports the new
    // state through sel. That is why selfilter is assigned after the call and not passed in.
    grid::selectmarked(where(), marks, false, sel);
    selfilter = sel;
}

void Tpianoroll::invrtClick() { grid::invert(chosenlist()); }

void Tpianoroll::muteselClick(TObject *)
{
    // Each click on Solo Select starts from the plain solo: the inversion and both forms of Loop
    // Select are dropped before anything is decided.
    invrtsolo = false;
    loopselect->setChecked(false);
    loopselect2 = false;
    // Goes on when a selection exists, the box is now checked and the Piano Graph is not using its
    // own SelectMute. Otherwise no note is touched.
    if (!selfilter || !mutesel->Checked() || PianoGraph->SelectMute)
        return;
    loopselect->setEnabled(true);
    grid::Where w = where();
    // The Piano Graph's Acc button counts as well as this window's list choice, so the list put in
    // the snapshot by where() may be replaced.
    if (RadioGroup1->ItemIndex() == 1 || PianoGraph->setacc->Checked())
        w.head = midiplayer->mfsustst;
    grid::solooffs(w);
}

void Tpianoroll::muteselMouseUp(TMouseButton Button)
{
    if (Button == mbRight)
        invrtsolo = !invrtsolo;
    // This is where Loop Select gets disabled again; muteselClick only ever enables it.
    loopselect->setEnabled(mutesel->Checked());
}

void Tpianoroll::loopselectClick(TObject *)
{
    if (!loopselect->Checked())
        return;
    Tmidiplayer *p = midiplayer;
    // Holds the player to the section in view, since the columns of the selection are counted from
    // the start of that section.
    p->StayAtLp->setChecked(true);
    p->atloopSpin->setValue(p->lastl);
    const TGridRect r = StringGrid1->Selection();
    gfromvarls = r.Left + int32_t(p->lastl - 1) * p->numinloop;
    gtovarls = r.Right + int32_t(p->lastl) * p->numinloop;
    // Moves the player's step to the left edge of the selection, so playing goes on from there and
    // not from the old position. With column 3, section 2 and 16 steps that is 3 + 16 = 19.
    p->mtimercnt = uint16_t(gfromvarls);
    gfromvar = gfromvarls;
    gtovar = gtovarls;
}

void Tpianoroll::loopselectMouseUp(TMouseButton Button)
{
    if (loopselect->Checked()) {
        if (Button == mbRight) {
            // A right release switches between the two forms, and the caption tells which one is
            // active. It works only while the box is checked.
            loopselect2 = !loopselect2;
            loopselect->setCaption(loopselect2 ? "Loop Select2" : "Loop Select");
        }
    } else {
        // With the box off the second form is forgotten, so checking it again starts with the
        // plain one.
        loopselect2 = false;
        loopselect->setCaption("Loop Select");
    }
}

// ------------------------------------------------------------------ Arrange and the hole

void Tpianoroll::arrangeClick(TObject *)
{
    Tmidiplayer *p = midiplayer;
    // Picks the Grid's own range: the player's loop if a section is pinned outside slice mode,
    // else the section in view or the whole loop by AllRad. With lastl at 3 and 16 steps the
    // section in view is 32 to 48. where() takes its range from the player and not from these two.
    if (!p->stayslice && p->atloopSpin->Value() > 0) {
        gfromvar = p->loopfromvar;
        gtovar = p->looptovar;
    } else if (!AllRad) {
        gfromvar = int32_t(p->lastl - 1) * p->numinloop;
        gtovar = int32_t(p->lastl) * p->numinloop;
    } else {
        gfromvar = p->loopfromvar;
        gtovar = p->looptovar;
    }
    // Must come before the notes are changed. It runs with Player 2 active as well, though nothing
    // is rearranged then.
    Cop2chan();
    if (!p2active) {
        // Each press steps 1, 2, 3, 4, 1, ... through the channel's pitches.
        arrangestep = arrangestep >= 4 ? 1 : arrangestep + 1;
        // hold lives to the end of this block, so it covers both the memory lookup and the
        // rearranging, and it is gone before the output is reset below.
        ClockHold hold(p->Timer1, p->dotimer, Form1->Defain->Checked());
        const gridparts::Expand x = gridparts::expandmemory(*this);
        grid::arrange(where(), p->chansused, arrangestep, x.on, x.mem);
    }
    PianoGraph->newmidioutreset();
}

void Tpianoroll::DeleteCHClick(TObject *)
{
    Tmidiplayer *p = midiplayer;
    // Without marks the hole runs between the two columns the pointer handling left in AColtmp and
    // lastcol.
    int first = AColtmp, last = lastcol;
    if (marks.colx.any()) {
        // -1 stands for no mark found yet. Column 0 is part of the walk, so 0 could not serve for
        // that.
        first = -1;
        // Both limits matter: the loop length keeps marks beyond the present loop out, and cols()
        // keeps the read inside the row.
        for (int c = 0; c <= p->numinloop && c < marks.cols(); ++c)
            if (marks.cell(c)) {
                // The first hit is kept and every hit moves the end. Marks at 4, 7 and 12 give a
                // hole from 4 to 12, with 7 making no difference; a single mark gives the same
                // column twice.
                if (first < 0)
                    first = c;
                last = c;
            }
    }
    Cop2chan();
    // 0 means that no single section is pinned. A spin value of 3 passes 3, except in slice mode,
    // where 0 is passed whatever the spin shows.
    const int section = p->atloopSpin->Value() > 0 && !p->stayslice ? p->atloopSpin->Value() : 0;
    // Created before the edit and kept to the end of the method, so the hold lasts until
    // deletehole has returned.
    ClockHold hold(p->Timer1, p->dotimer, Form1->Defain->Checked());
    grid::deletehole(where(), first, last, section);
}
