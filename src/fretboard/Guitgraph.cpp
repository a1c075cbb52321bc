/*
 * Builds the fretboard window, sets its starting state and answers its small controls. The
 * constructor creates the controls and ties their events to member handlers; FormCreate fills in
 * the play, trigger and history state, and relies on those controls as well as on LayoutForm and
 * midiplayer. The octave offset moct links several parts: the H, N and L buttons set it,
 * LayoutForm->lgoct is kept equal to it, and cellnote adds it to a cell's table note. Closing the
 * window and clicking "On Point" both end the pointers' notes before anything else.
 */
#include "fretboard/Guitgraph.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

FormSlot<TGuitarGraph> GuitarGraph;
int32_t fretwinlo = 0, fretwinhi = 0;
bool fretready = true;

TGuitarGraph::TGuitarGraph()
{
    setName("GuitarGraph");
    setCaption("GuitarGraph");
    onpt.fill(30);  // every trigger entry empty
    buildControls();
}

void TGuitarGraph::buildControls()
{
    setClientWidth(694);
    setClientHeight(258);
    board = new TPaintBox(this, "board");
    // The board has to stay at 0, 0: window and board share the handlers below and each passes its
    // own coordinates, so the two agree only while their origins coincide. Its right edge at 634
    // leaves room for the tuning names at 636.
    board->setBounds(0, 0, 634, 141);
    board->OnPaint = [this](TObject *s) { FormPaint(s); };
    // The board covers the drawn neck: its pointer events are the window's.
    for (TControl *c : {static_cast<TControl *>(this), static_cast<TControl *>(board)}) {
        c->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            FormMouseDown(s, b, sh, x, y);
        };
        c->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            FormMouseUp(s, b, sh, x, y);
        };
        c->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) {
            FormMouseMove(s, sh, x, y);
        };
        // Off the board or out of the window, however fast the pointer went: its notes end.
        c->OnMouseLeave = [this](TObject *) { pointersletgo(); };
    }
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) {
        FormMouseWheelDown(s, sh, x, y, h);
    };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) {
        FormMouseWheelUp(s, sh, x, y, h);
    };
    OnClose = [this](TObject *s) { FormClose(s); };

    // Tuning: one name and one up-down per string, right of the board.
    for (int s = 1; s <= 6; ++s) {
        const std::string n = std::to_string(s);
        Edits[s] = new TEdit(this, "Edit" + n);
        Edits[s]->setBounds(636, 14 + 20 * (s - 1), 32, 20);
        Edits[s]->setReadOnly(true);
        UpDowns[s] = new TUpDown(this, "UpDown" + n);
        UpDowns[s]->setBounds(670, 14 + 20 * (s - 1), 18, 20);
        UpDowns[s]->setMin(0);
        UpDowns[s]->setMax(11);
        // Positions 0 to 11 with wrap give twelve steps, so one step up from 11 comes back to 0.
        UpDowns[s]->setWrap(true);
        // The string number is captured by value, so each of the six handlers keeps its own s
        // after the loop has moved on.
        UpDowns[s]->OnChangingEx = [this, s](TObject *, bool &, int p, TUpDownDirection) {
            UpDownChanging(s, p);
        };
    }
    // At this call InvertNeck and InvertStrings are still null, since they are created further
    // down.
    normaltuning();

    // Row 1: play switches, neck and octave.
    playonmouse = place(new TCheckBox(this, "playonmouse"), "On Point", 4, 146, 80, 20);
    playonmouse->OnClick = [this](TObject *s) { playonmouseClick(s); };
    onptchan = place(new TCheckBox(this, "onptchan"), "Trig", 86, 146, 52, 20);
    // Disabled until "On Point" is ticked; playonmouseClick switches it.
    onptchan->setEnabled(false);
    gplayonclick = place(new TCheckBox(this, "gplayonclick"), "On Clk", 140, 146, 66, 20);
    Store = place(new TCheckBox(this, "Store"), "Add/Rmv", 208, 146, 80, 20);
    Store->setEnabled(false);
    Store->OnMouseEnter = [this](TObject *s) { StoreMouseEnter(s); };
    KeepPosition = place(new TCheckBox(this, "KeepPosition"), "Keep Pos", 290, 146, 82, 20);
    InvertNeck = place(new TCheckBox(this, "InvertNeck"), "Invert Neck", 374, 146, 98, 20);
    InvertNeck->OnClick = [this](TObject *s) { InvertNeckClick(s); };
    InvertStrings = place(new TCheckBox(this, "InvertStrings"), "Inv.Strings", 474, 146, 96, 20);
    InvertStrings->OnClick = [this](TObject *s) { InvertNeckClick(s); };
    octRadio1 = place(new TRadioButton(this, "octRadio1"), "H", 574, 146, 38, 20);
    octRadio2 = place(new TRadioButton(this, "octRadio2"), "N", 614, 146, 38, 20);
    octRadio3 = place(new TRadioButton(this, "octRadio3"), "L", 654, 146, 38, 20);
    for (TRadioButton *r : {octRadio1, octRadio2, octRadio3})
        r->setGroupName("fretoctave");
    // Checked before the click handlers are attached, so setOctave cannot run from here. The field
    // moct already starts at 12, the offset of "N", and FormCreate brings LayoutForm->lgoct to the
    // same value.
    octRadio2->setChecked(true);
    octRadio1->OnClick = [this](TObject *s) { octRadio1Click(s); };
    octRadio2->OnClick = [this](TObject *s) { octRadio2Click(s); };
    octRadio3->OnClick = [this](TObject *s) { octRadio3Click(s); };

    // Row 2: string boxes, stored positions, instrument.
    for (int s = 1; s <= 6; ++s) {
        strs[s] = place(new TCheckBox(this, "str" + std::to_string(s)), "", 4 + 22 * (s - 1), 174,
                        20, 20);
        strs[s]->setTag(s);
        // Ticked before OnClick is set, so building the window cannot set off the MIDI output
        // reset in str1Click.
        strs[s]->setChecked(true);
        strs[s]->OnClick = [this](TObject *sender) { str1Click(sender); };
    }
    playButt = place(new TButton(this, "playButt"), "Store", 140, 172, 56, 24);
    playButt->OnClick = [this](TObject *s) { playButtClick(s); };
    UpDownfret = new TUpDown(this, "UpDownfret");
    UpDownfret->setBounds(198, 172, 36, 24);
    UpDownfret->setOrientation(udHorizontal);
    // The range 1 to 20 equals the one-based size of hislist and hislistint, so all three must
    // change together.
    UpDownfret->setMin(1);
    UpDownfret->setMax(20);
    UpDownfret->setWrap(true);
    UpDownfret->setPosition(1);
    UpDownfret->setHint("Stored position from play button/menu");
    UpDownfret->OnClick = [this](TObject *s, TUDBtnType b) { UpDownfretClick(s, b); };
    UpDownfret->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        UpDownfretMouseUp(s, b, sh, x, y);
    };
    fretclear = place(new TButton(this, "fretclear"), "ClearV", 238, 172, 60, 24);
    fretclear->setHint("Clear Voicing");
    fretclear->OnClick = [this](TObject *s) { fretclearClick(s); };
    fretclear->OnMouseEnter = [this](TObject *s) { fretclearMouseEnter(s); };
    Button1 = place(new TButton(this, "Button1"), "Instr", 302, 172, 56, 24);
    Button1->setEnabled(false);
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    buildTrigControls();
    buildPlayControls();
}

void TGuitarGraph::FormCreate()
{
    for (int s = 1; s <= 6; ++s) {
        withstr[s] = true;
        cntrstr[s] = false;
        stplay[s] = true;
        lastupdn[s] = 0;
    }
    nmset.clear();
    onpnt2 = fretorigtmp = filterfrets = main10 = main11 = acc10 = markedpattern = uselength =
        trigaccf = gotrigaccf = filled = keepplay = rtclk = lftclk = false;
    usefretnotes = true;
    mainsfv = 2;
    trigslow = 1;
    trigslowrem = 0;
    xt = 0.59;
    accconst = 0.0;
    accint = 12;
    withvar = 100;
    woct = gtmoffset = 0;
    trigaccfi = 1;
    trigaccnum = lasttrigaccnum = 0;
    xo = 0.0;
    gt2 = gremain = 0;
    trigslowset.reset();
    lpnm = 0;
    dupp = false;
    cntrptvar = 316;
    trigchans = ALLBUT10;
    guitarchan = 4;
    hislist.fill(0);
    hisi = sthisi = 1;
    dir = 1;
    fretready = true;
    // The same pair that setOctave(12) writes, matching the "N" button checked in buildControls.
    moct = 12;
    LayoutForm->lgoct = 12;
    // Width of the fret window: movefretwindow puts the high end this far above the low end, so a
    // window starting at 50 reaches 270.
    fretdis = 220;
    // While this is ticked, movefretwindow does not step the window along the neck.
    KeepPosition->setChecked(true);
    // The one clock of the program runs from start-up.
    midiplayer->Timer1->setEnabled(true);
}

void TGuitarGraph::FormClose(TObject *)
{
    pointersletgo();
    PianoGraph->endchord();
    pcset shown = 0;
    // Collects the pitch classes from the cells instead of from gmr2set: a class counts once at
    // least one of its six cells is shown, and more cells of that class change nothing.
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            if (fretpos[pc]->shown[s])
                pcAdd(shown, pc);
    clipboard().setAsText(fret::closeText(shown, letmode, useflats, fileroot));
}

// With a table note of 40 this gives 64 for "H", 52 for "N" and 40 for "L".
int TGuitarGraph::cellnote(int pc, int s) const { return LayoutForm->lonums[pc][s].note + moct; }

// ------------------------------------------------------------------ small controls

void TGuitarGraph::octRadio1Click(TObject *) { setOctave(24); }
void TGuitarGraph::octRadio2Click(TObject *) { setOctave(12); }
void TGuitarGraph::octRadio3Click(TObject *) { setOctave(0); }

// Writes both copies of the offset together, so cellnote and LayoutForm cannot drift apart. Notes
// already sounding are not touched here.
void TGuitarGraph::setOctave(int offset)
{
    moct = static_cast<int16_t>(offset);
    LayoutForm->lgoct = moct;
}

void TGuitarGraph::playonmouseClick(TObject *)
{
    // Whatever the pointers sound ends with the box.
    pointersletgo();
    // Ticking only makes Trig available. Unticking also clears and disables Trig and Trig Acc, so
    // neither stays on without "On Point".
    if (playonmouse->Checked()) {
        onptchan->setEnabled(true);
        return;
    }
    onptchan->setChecked(false);  // runs Trig's click when it was on
    onptchan->setEnabled(false);
    acck->setChecked(false);
    acck->setEnabled(false);
}

// Shared by all six string boxes; it resets the output whichever box changed and ignores the
// sender.
void TGuitarGraph::str1Click(TObject *) { PianoGraph->newmidioutreset(); }

void TGuitarGraph::Button1Click(TObject *)
{
    Instrumentform->setCaption("GuitarGraph Instrument");
    // Cleared before the form appears, so a value left from an earlier use does not carry over.
    Instrumentform->okins = false;
    Instrumentform->chanSpin->setValue(guitarchan);
    showRestored(Instrumentform);
}

void TGuitarGraph::fretclearMouseEnter(TObject *) { midiplayer->globhelpobj = fretclear; }
void TGuitarGraph::StoreMouseEnter(TObject *) { midiplayer->globhelpobj = Store; }
