// The Grid window: its controls, opening, refresh, list choice, closing and the small
// controls of the whole window; what Player 1 reads of it.
#include "editors/pianorollUnit.h"
#include "editors/LoopNotes.h"
#include "editors/Session.h"

#include "editors/pianoroll_parts.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <string>

// Builds the Grid window's controls, wires their events, fits the roll to Player 1's loop and
// draws played notes into it. The constructor makes the widgets and then the menus; open()
// refreshes through StringGridupdate before it shows the window, and FormClose switches the modes
// off again. During play, Player 1 reads the small const queries and hands over notes through
// drawnote and drawaccnote, while edits take their target from where(). Part of the state lives in
// the widgets: the caption of hideshow and the index of RadioGroup1 are read back as settings.
FormSlot<Tpianoroll> pianoroll;

namespace {
// The lowest control row starts at 66 and its buttons are 24 high, so it ends at 90 and leaves a
// gap of 10 above the roll.
constexpr int gridtop = 100;
constexpr int minwidth = 820;  // the control rows need this much
}  // namespace

// The menus are built second. Handlers wired in buildControls, such as the right click on Add,
// reach the menu members through this when they fire, so those may still be null while the
// controls are being made.
Tpianoroll::Tpianoroll()
{
    setCaption("Grid");
    buildControls();
    buildMenus();
}

void Tpianoroll::buildControls()
{
    setClientWidth(minwidth);
    setClientHeight(640);
    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { FormMouseUp(b); };
    // Setting h marks the wheel turn as handled, so the default wheel scrolling does not act on
    // the same turn.
    OnMouseWheelDown = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(true, s); h = true; };
    OnMouseWheelUp = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(false, s); h = true; };
    // The keys reach the window first and then the focused control, which still gets them.
    setKeyPreview(true);
    OnKeyPress = [this](TObject *, char &k) { gridkeys::keypress(*this, k); };
    OnKeyUp = [this](TObject *, uint16_t &k, TShiftState) { gridkeys::keyup(*this, k); };

    RadioGroup1 = new TRadioGroup(this, "RadioGroup1");
    RadioGroup1->setColumns(3);
    RadioGroup1->Items().Add("Main");
    RadioGroup1->Items().Add("Acc");
    RadioGroup1->Items().Add("Acc2");
    // The index is set before OnClick is attached, so RadioGroup1Click, which writes to other
    // windows, does not run while this one is half built.
    RadioGroup1->setItemIndex(0);
    RadioGroup1->setBounds(8, 2, 200, 32);
    RadioGroup1->OnClick = [this](TObject *s) { RadioGroup1Click(s); };
    auto *chl = new TLabel(this, "chnlabel");
    chl->setCaption("Chan");
    chl->setBounds(214, 10, 34, 16);
    addchn = new TSpinEdit(this, "addchn");
    addchn->setMinValue(0);
    addchn->setMaxValue(16);
    addchn->setBounds(250, 6, 46, 22);
    addchn->OnChange = [this](TObject *s) { addchnChange(s); };
    // With the pointer over the spin box FormMouseWheel returns at once, so a turn meant for the
    // channel does not also move a chop layer or scale the window.
    addchn->OnMouseEnter = [this](TObject *) { spinused = true; };
    addchn->OnMouseLeave = [this](TObject *) { spinused = false; };
    StayAtLp = new TCheckBox(this, "StayAtLp");
    StayAtLp->setCaption("Stay At");
    StayAtLp->setBounds(304, 8, 70, 20);
    StayAtLp->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { StayAtLpMouseUp(); };
    Label2 = new TLabel(this, "Label2");
    Label2->setCaption("1");
    Label2->setBounds(378, 10, 24, 16);
    Label2->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { Label2MouseUp(); };
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("0");
    Label1->setBounds(404, 10, 40, 16);
    hideshow = new TButton(this, "hideshow");
    hideshow->setCaption("Show");
    hideshow->setBounds(448, 6, 52, 24);
    hideshow->OnClick = [this](TObject *s) { hideshowClick(s); };
    Button1 = new TButton(this, "Button1");
    Button1->setCaption(">");
    Button1->setBounds(504, 6, 26, 24);
    Button1->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { Button1MouseDown(); };
    Button1->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState s, int x, int y) { Button1MouseUp(b, s, x, y); };
    UpDnplaycnt = new TUpDown(this, "UpDnplaycnt");
    UpDnplaycnt->setHint("Step-pause");
    UpDnplaycnt->setBounds(534, 6, 34, 24);
    UpDnplaycnt->OnClick = [this](TObject *, TUDBtnType b) { gridkeys::updnClick(*this, b); };
    UpDnplaycnt->OnMouseDown = [](TObject *, TMouseButton b, TShiftState, int, int) { gridkeys::updnMouseDown(b); };
    UpDnplaycnt->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { gridkeys::updnMouseUp(*this, b); };
    undoBut = new TButton(this, "undoBut");
    undoBut->setCaption("Undo");
    undoBut->setBounds(574, 6, 56, 24);
    undoBut->OnClick = [this](TObject *) { undoButClick(); };
    undoBut->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { undoButMouseUp(b); };
    arrange = new TButton(this, "arrange");
    arrange->setCaption("Arrange");
    arrange->setBounds(634, 6, 70, 24);
    arrange->OnClick = [this](TObject *s) { arrangeClick(s); };
    invrt = new TButton(this, "invrt");
    invrt->setCaption("Invert Select");
    invrt->setBounds(708, 6, 104, 24);
    invrt->OnClick = [this](TObject *) { invrtClick(); };

    // The box pointer is taken by reference so that the member itself is filled in. With a plain
    // pointer Add, Cut and the others would stay null and the wiring below would dereference them.
    auto box = [this](TCheckBox *&b, const char *name, const char *cap, int x, int y, int w) {
        b = new TCheckBox(this, name);
        b->setCaption(cap);
        b->setBounds(x, y, w, 20);
    };
    box(Add, "Add", "Add", 8, 40, 50);
    box(Cut, "Cut", "Cut", 62, 40, 48);
    box(dup, "dup", "Dup", 114, 40, 50);
    box(vol, "vol", "Vol", 168, 40, 46);
    vol->setHint("Drag with left button down to lower or increase the volumn at note area.");
    box(shape, "shape", "Shape", 218, 40, 104);
    box(keep, "keep", "Rec", 326, 40, 50);
    box(harmv, "harmv", "Harmonize Add/Move", 380, 40, 170);
    harmv->setChecked(true);
    box(usekeybd, "usekeybd", "Use Keybd", 554, 40, 130);
    usekeybd->setChecked(true);
    box(accgroove, "accgroove", "Acc Groove", 8, 68, 190);
    box(mutesel, "mutesel", "Solo Select", 202, 68, 104);
    box(loopselect, "loopselect", "Loop Select", 310, 68, 110);
    // Loop Select depends on a solo: muteselClick enables it once a selection is soloed, and
    // muteselMouseUp then sets it to follow Solo Select.
    loopselect->setEnabled(false);
    hm = new TButton(this, "hm");
    hm->setCaption("H.Mark");
    hm->setBounds(424, 66, 64, 24);
    hm->OnClick = [this](TObject *s) { hmClick(s); };
    hm->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { hmMouseUp(b); };
    hm2 = new TButton(this, "hm2");
    hm2->setCaption("H.Mark");
    hm2->setBounds(492, 66, 64, 24);
    hm2->setVisible(false);
    hm2->OnClick = [this](TObject *s) { hm2Click(s); };
    hm2->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { hm2MouseUp(b); };

    Add->OnClick = [this](TObject *s) { AddClick(s); };
    // The pointer position is relative to the box, so the offsets of the box and the window are
    // added before Popup. With the window at 200, the box at 8 and x at 5, the menu opens at 213.
    Add->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int x, int y) {
        if (b == mbRight)
            PopupMenu1->Popup(Left() + Add->Left() + x, Top() + Add->Top() + y);
    };
    Cut->OnClick = [this](TObject *s) { CutClick(s); };
    Cut->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { CutMouseUp(b); };
    dup->OnClick = [this](TObject *s) { dupClick(s); };
    vol->OnClick = [this](TObject *s) { volClick(s); };
    shape->OnClick = [this](TObject *s) { shapeClick(s); };
    shape->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { shapeMouseUp(b); };
    keep->OnClick = [this](TObject *s) { keepClick(s); };
    harmv->OnClick = [this](TObject *s) { harmvClick(s); };
    harmv->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { harmvMouseUp(b); };
    accgroove->OnClick = [this](TObject *s) { accgrooveClick(s); };
    accgroove->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { gridkeys::accgrooveMouseUp(*this, b); };
    mutesel->OnClick = [this](TObject *s) { muteselClick(s); };
    usekeybd->OnClick = [this](TObject *) { gridkeys::usekeybdClick(*this); };
    usekeybd->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { gridkeys::usekeybdMouseUp(*this, b); };
    mutesel->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { muteselMouseUp(b); };
    loopselect->OnClick = [this](TObject *s) { loopselectClick(s); };
    loopselect->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { loopselectMouseUp(b); };

    StringGrid1 = new TStringGrid(this, "StringGrid1");
    StringGrid1->setRowCount(grid::rowcount);
    // A starting width of 16 steps; StringGridupdate replaces it with the count for the player's
    // real loop length.
    StringGrid1->setColCount(grid::columncount(16));
    // Fixed row 0 carries the 'X' marks and fixed column 0 the pitch names, which is why the
    // painting loops start at 1.
    StringGrid1->setFixedRows(1);
    StringGrid1->setFixedCols(1);
    StringGrid1->setDefaultColWidth(15);
    StringGrid1->setDefaultRowHeight(15);
    StringGrid1->setColWidths(0, 30);
    StringGrid1->setFixedColor(cl3DDkShadow);
    StringGrid1->setBounds(8, gridtop, minwidth - 16, 480);
    StringGrid1->Font().setColor(clWhite);
    StringGrid1->Font().setStyle(TFontStyles{fsBold});
    StringGrid1->Font().setHeight(-12);
    StringGrid1->setColor(clBackground);
    setoptions(true);
    StringGrid1->OnMouseDown = [this](TObject *, TMouseButton b, TShiftState s, int x, int y) {
        StringGrid1MouseDown(b, s, x, y);
    };
    StringGrid1->OnMouseMove = [this](TObject *, TShiftState s, int x, int y) { StringGrid1MouseMove(s, x, y); };
    StringGrid1->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState s, int x, int y) {
        StringGrid1MouseUp(b, s, x, y);
    };

    StringGrid2 = new TStringGrid(this, "StringGrid2");
    StringGrid2->setRowCount(2);
    StringGrid2->setColCount(grid::columncount(16));
    StringGrid2->setFixedRows(1);
    StringGrid2->setFixedCols(1);
    StringGrid2->setDefaultColWidth(15);
    StringGrid2->setDefaultRowHeight(15);
    StringGrid2->setColWidths(0, 30);
    StringGrid2->setFixedColor(cl3DDkShadow);
    StringGrid2->setScrollBars(gsNone);
    StringGrid2->Font().setColor(clWhite);
    StringGrid2->Font().setStyle(TFontStyles{fsBold});
    StringGrid2->setColor(clBackground);
    // The roll is 480 high, so this row starts 4 below it. Its two rows of 15 fit in the height of
    // 34.
    StringGrid2->setBounds(8, gridtop + 484, minwidth - 16, 34);
    StringGrid2->setVisible(false);
    StringGrid2->OnMouseDown = [this](TObject *, TMouseButton b, TShiftState, int x, int y) {
        StringGrid2MouseDown(b, x, y);
    };
    StringGrid2->OnMouseMove = [this](TObject *, TShiftState s, int x, int y) { StringGrid2MouseMove(s, x, y); };

    // These three are indexed by grid column. Code that changes a ColCount must resize them as
    // well, as StringGridupdate and AccChopClick do.
    marks.resize(StringGrid1->ColCount());
    marks2.resize(StringGrid2->ColCount());
    cells.resize(StringGrid1->ColCount());
}

// Replaces the whole option set instead of switching one flag, so an option added to the grid
// elsewhere is lost at the next call. Range selection is the part that varies; loopselectClick
// reads the selection it gives.
void Tpianoroll::setoptions(bool rangeselect)
{
    TGridOptions o{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goDrawFocusSelected, goThumbTracking};
    if (rangeselect)
        o.add(goRangeSelect);
    StringGrid1->setOptions(o);
}

// The spelling is read at this moment. After useflats changes, the pitch column keeps its old
// names until this runs again.
void Tpianoroll::FormCreate()
{
    // The pitch column follows the spelling.
    for (int r = 1; r < grid::rowcount; ++r)
        StringGrid1->setCells(0, r, grid::rowname(r, useflats));
}

// ------------------------------------------------------------------ what Player 1 reads

bool Tpianoroll::chopruns() const { return StayAt1->Checked() && gostat; }
bool Tpianoroll::markmute() const { return Mute1->Checked(); }
bool Tpianoroll::markskip() const { return Remove->Checked(); }
bool Tpianoroll::subloop() const { return SubLoop->Checked(); }
bool Tpianoroll::solo() const { return mutesel->Checked(); }
bool Tpianoroll::loopselecting() const { return loopselect->Checked(); }
// The caption doubles as the drawing flag: "Hide" on the button means notes are being drawn now.
// Rewording the button without changing this test would stop the drawing.
bool Tpianoroll::drawing() const { return Showing() && hideshow->Caption() == "Hide"; }

// While the window is hidden the player keeps the channel set it already has.
void Tpianoroll::gridchannels()
{
    if (Showing())
        choosechannels();
}

// grid::notecell turns time and pitch into a cell, relative to gfromvar and the loop length. A
// note it finds no cell for is dropped without a trace.
void Tpianoroll::drawnote(int32_t time, int note, int chan, bool bychannel)
{
    int col = 0, row = 0;
    if (!grid::notecell(time, note, gfromvar, midiplayer->numinloop, StringGrid1->ColCount(), col, row))
        return;
    // Column 0 holds the pitch names, and a note written there would overwrite one.
    if (col < 1)
        return;
    const int cls = noteClass(note);
    const std::string text = bychannel ? std::to_string(chan) : (useflats ? flatnames[cls] : sharpnames[cls]);
    // Both writes are needed. The grid shows the text, and cells remembers where it went; text put
    // in the grid alone would survive clearcells.
    cells.write(col, row, text);
    StringGrid1->setCells(col, row, text);
}

void Tpianoroll::drawaccnote(const midiftype &n, int list, bool bychannel)
{
    Tmidiplayer *p = midiplayer;
    // The loop length is tested here because the next step divides by it. The note's channel must
    // also be in the player's current set.
    if (!drawing() || RadioGroup1->ItemIndex() != list || !chanHas(p->chansetpr, n.midichan) || p->numinloop < 1)
        return;
    // Position within one pass of the loop. The subtraction is done in 64 bits so it cannot
    // overflow, and since % keeps the sign of its left side, a time before gfromvar is lifted back
    // into range: 5 - 16 = -11, plus a loop of 16, gives 5.
    int64_t c = (int64_t(n.miditime) - gfromvar) % p->numinloop;
    if (c < 0)
        c += p->numinloop;
    // For a note at position 7 the cells from column 8 on are blanked. What an earlier pass drew
    // to the right goes, and what this pass drew up to here stays.
    cells.clearfrom(int(c) + 1, [this](int col, int row) { StringGrid1->setCells(col, row, ""); });
    if (c > 0 && n.midinote >= 1 && n.midinote <= 12)
        drawnote(n.miditime, n.midinum, n.midichan, bychannel);
}

void Tpianoroll::clearcells()
{
    // Only what was written since the last clear: a loop of thousands of columns stays cheap.
    cells.eachwritten([this](int col, int row) { StringGrid1->setCells(col, row, ""); });
    // The record is emptied after the walk. Emptied first, it would leave nothing to blank and the
    // old text would stay on screen.
    cells.clear();
}

// ------------------------------------------------------------------ lists

midifpointer Tpianoroll::chosenlist() const
{
    // An index of -1, no button chosen, falls to the Main list just as 0 does.
    switch (RadioGroup1->ItemIndex()) {
    case 1: return midiplayer->mfsustst;
    case 2: return midiplayer->ntrlst;
    default: return mainst;
    }
}

// A snapshot of the moment of the call. A later change of list, loop, section or channels does not
// reach a Where already taken, so take a fresh one for each edit.
grid::Where Tpianoroll::where() const
{
    grid::Where w;
    w.head = chosenlist();
    w.loop = mainloop;
    w.from = midiplayer->loopfromvar;
    w.to = midiplayer->looptovar;
    w.numinloop = midiplayer->numinloop;
    w.sections = midiplayer->samSpin->Value();
    w.chans = midiplayer->chansetpr;
    w.selfilter = selfilter;
    // An edit reaches all sections when AllRad is on and nothing holds the player to one section,
    // neither its "Stay At" box nor a section number above 0 in atloopSpin.
    w.allsections = AllRad && !midiplayer->StayAtLp->Checked() && midiplayer->atloopSpin->Value() == 0;
    w.table = &LayoutForm->plonums;
    w.off = loopnotes::off();
    return w;
}

bool Tpianoroll::editable() const { return Showing(); }

// Keeps LpRad and AllRad opposite to each other. While TmRad is on the request is ignored and not
// remembered, so it has to be made again afterwards.
void Tpianoroll::chooseslice(bool section)
{
    if (TmRad)
        return;
    LpRad = section;
    AllRad = !section;
}

// ------------------------------------------------------------------ opening and refresh

void Tpianoroll::open()
{
    // Done ahead of the Player 2 exit, so opening the window returns the Main shift to 0 in both
    // cases.
    midiplayer->st = 0;
    if (p2active) {
        showRestored(this);
        return;
    }
    // Refreshed before it is shown, so the window appears with the right width and without the
    // notes of the previous loop.
    StringGridupdate();
    showRestored(this);
    // FormClose ends the Acc chop but leaves its row visible, so the row and its mark button are
    // hidden on the next opening.
    StringGrid2->setVisible(false);
    hm2->setVisible(false);
    const int b = midiplayer->buttnon;
    // A one-time request for this button: it is cleared as it is used, so the scroll to row 100
    // happens on one opening and later ones keep the row the user left. The range test must come
    // before the index is used.
    if (midiplayer->linkms.inRange(b) && midiplayer->linkms[b]) {
        midiplayer->linkms[b] = false;
        StringGrid1->setTopRow(100);
    }
}

void Tpianoroll::StringGridupdate()
{
    // The selection flag drops even while Player 2 is active; the rest of the refresh is skipped
    // then.
    selects = false;
    if (p2active)
        return;
    const int old = StringGrid1->ColCount();
    const int cols = grid::columncount(midiplayer->numinloop);
    StringGrid1->setColCount(cols);
    // The window is refitted when the column count changed or when it is at least 880 wide. A
    // narrower window with the same columns keeps its width.
    if (cols != old || Width() >= 880) {
        const grid::Sizes s = grid::sizes(cols);
        StringGrid1->setWidth(s.gridwidth);
        // A short loop would ask for a window too narrow for the control rows, so 820 is the
        // floor.
        setClientWidth(std::max(s.windowwidth, minwidth));
    }
    StringGrid1->setRowCount(grid::rowcount);
    // Runs while the record still lists the old cells; cells gets its new size further down.
    clearcells();
    // The mark row is model state: it survives a refresh, column by column.
    marks.resize(cols);
    // marks has to be resized before this loop, which reads its cells up to cols - 1.
    for (int c = 1; c < cols; ++c)
        StringGrid1->setCells(c, 0, marks.cell(c) ? "X" : "");
    cells.resize(cols);
    StringGrid2->setColCount(cols);
    StringGrid2->setWidth(StringGrid1->Width());
    marks2.resize(cols);
}

// ------------------------------------------------------------------ list choice, channels

void Tpianoroll::RadioGroup1Click(TObject *)
{
    switch (RadioGroup1->ItemIndex()) {
    case 1:
        PianoGraph->setacc->setChecked(true);
        PianoGraph->setacc->setCaption("Acc");
        // linkmsust is spent here. The link call runs once, while the Acc plays, and not again
        // until something sets the flag.
        if (midiplayer->msustain && linkmsust) {
            Form1->linkmmf1coffsust();
            linkmsust = false;
        }
        break;
    case 2: PianoGraph->setacc2->setChecked(true); break;
    default: PianoGraph->setmain->setChecked(true); break;
    }
    TRadioButton *follows[] = {SessionForm->main, SessionForm->acc1, SessionForm->acc2};
    // The clamp keeps an index of -1 from reading in front of the array; it picks Main.
    follows[std::clamp(RadioGroup1->ItemIndex(), 0, 2)]->setChecked(true);
    if (Showing())
        Cop2chan();
}

void Tpianoroll::addchnChange(TObject *)
{
    if (addchn->Value() < 0)
        addchn->setValue(0);
    addv = int16_t(addchn->Value());
    midiplayer->chansetpr = chanset32{1} << addv;
    // Channel 0 gives the list ALLBUT10, any other value a single bit: 5 gives 1 << 5 = 32. The
    // set goes to the list chosen now, and the other two lists keep theirs.
    const chanset32 one = addv == 0 ? ALLBUT10 : chanset32{1} << addv;
    switch (RadioGroup1->ItemIndex()) {
    case 1: midiplayer->chans2used = one; break;
    case 2: midiplayer->chanset3 = one; break;
    default:
        // While Add is checked the spin picks a channel for this window, and the player's own
        // channel spin is left as it is.
        if (!Add->Checked())
            midiplayer->playchanspin->setValue(addv);
        midiplayer->chanset = one;
        break;
    }
}

// Three sources in order of rank: a channel above 0 in the spin, then ALLBUT10 if Usechans is
// checked, then the chosen list's own set. Only chansetpr is written, so the lists' sets stay as
// they were.
void Tpianoroll::choosechannels()
{
    if (addchn->Value() > 0) {
        addv = int16_t(addchn->Value());
        midiplayer->chansetpr = chanset32{1} << addv;
        return;
    }
    if (midiplayer->replacegroup->Usechans->Checked()) {
        midiplayer->chansetpr = ALLBUT10;
        return;
    }
    switch (RadioGroup1->ItemIndex()) {
    case 1: midiplayer->chansetpr = midiplayer->chans2used; break;
    case 2: midiplayer->chansetpr = midiplayer->chanset3; break;
    default: midiplayer->chansetpr = midiplayer->chanset; break;
    }
}

void Tpianoroll::hideshowClick(TObject *)
{
    hideshow->setCaption(hideshow->Caption() == "Show" ? "Hide" : "Show");
}

// storeplay is off just while the button is held; the release turns it on again before it plays
// anything.
void Tpianoroll::Button1MouseDown() { storeplay = false; }

void Tpianoroll::Button1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    storeplay = true;
    playpause = false;
    Tmidiplayer *p = midiplayer;
    // With no button set, button 1 is taken and stored back, so later readers of buttnon see the
    // same choice.
    if (p->buttnon == 0)
        p->buttnon = 1;
    const int b = p->buttnon;
    // Two blocks of numbers 40 apart share one row of buttons: 5 and 45 both press playbuts[5].
    // The bank buttons below work alike, 20 and 60 both giving bankplaybuts[20]. Numbers outside
    // the four ranges do nothing.
    if ((b >= 1 && b <= 16) || (b >= 41 && b <= 56)) {
        TButton *btn = p->playbuts[b > 40 ? b - 40 : b];
        p->playstored1Click(btn);
        if (b == 1 || b == 41)
            p->playstored1MouseUp(btn, Button, Shift, X, Y);
    } else if ((b >= 18 && b <= 33) || (b >= 58 && b <= 73)) {
        p->playstored1732Click(p->bankplaybuts[b > 40 ? b - 40 : b]);
    }
}

void Tpianoroll::Label2MouseUp()
{
    if (!StayAtLp->Checked() || midiplayer->stayslice)
        return;
    const int v = midiplayer->atloopSpin->Value();
    // Steps through the sections and wraps: with four sections the value goes 1, 2, 3, 4 and back
    // to 1.
    midiplayer->atloopSpin->setValue(v < midiplayer->samSpin->Value() ? v + 1 : 1);
}

void Tpianoroll::StayAtLpMouseUp()
{
    if (StayAtLp->Checked()) {
        // The range of the section in view. With lastl at 3 and 16 steps in the loop it runs from
        // 32 to 48.
        gfromvar = int32_t(midiplayer->lastl - 1) * midiplayer->numinloop;
        gtovar = int32_t(midiplayer->lastl) * midiplayer->numinloop;
    } else {
        // Freeing the section comes before the exits below, so it also happens in slice and repeat
        // mode.
        midiplayer->atloopSpin->setValue(0);
    }
    if (midiplayer->stayslice || midiplayer->repeatbool)
        return;
    if (p2active) {
        // The box is passed to a player while Main is chosen; for the Acc lists the player's own
        // box is not touched.
        if (RadioGroup1->ItemIndex() == 0)
            zmidiplayer->StayAtLp->setChecked(StayAtLp->Checked());
    } else {
        if (RadioGroup1->ItemIndex() == 0)
            midiplayer->StayAtLp->setChecked(StayAtLp->Checked());
        if (StayAtLp->Checked())
            midiplayer->atloopSpin->setValue(midiplayer->lastl);
    }
    LpRad = StayAtLp->Checked();
    AllRad = !LpRad;
}

void Tpianoroll::FormMouseWheel(bool down, TShiftState Shift)
{
    if (spinused)
        return;
    // One wheel turn gets through for each value of arpseqtim. Further turns, with Shift or
    // without, are ignored until the player's count has moved on.
    if (midiplayer->arpseqtim == midiplayer->lastarpseqtim)
        return;
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
    if (Shift.has(ssShift)) {
        // The steps are not exact opposites: one down and one up leave 0.95 x 1.05 = 0.9975 of the
        // size.
        ScaleBy(down ? 95 : 105, 100);
        return;
    }
    // Without Shift the wheel moves the chop layer the Mix flags name.
    const bool acc = RadioGroup1->ItemIndex() == 1;
    const bool on = acc ? (StayAt2->Checked() || Mute2->Checked() || Remove2->Checked())
                        : (StayAt1->Checked() || Mute1->Checked() || Remove->Checked());
    // Without a chop mode the wheel has no layer to move. Turning up is also refused while
    // voiceinfo's Label1 is yellow; turning down still works.
    if (!on || (!down && voiceinfo->Label1->Font().Color() == clYellow))
        return;
    choptriple(acc, down ? -1 : 1);
}

void Tpianoroll::FormClose(TObject *)
{
    // The Acc row goes first. O1Click keeps gostat and popused as long as StayAt2 is checked, so
    // with the Acc chop already off it clears both.
    if (StringGrid2->Visible())
        O2Click(nullptr);
    O1Click(nullptr);
    // Goes through the menu's own handler, so the Add menu returns to its default the same way a
    // click would set it.
    addpopupClick(Dall);
    setWindowState(wsNormal);
    selfilter = false;
    marks.hmv = 0;
    loopselect->setChecked(false);
    loopselect2 = false;
    loopselect->setCaption("Loop Select");
    midiplayer->grdseltrig = false;
    for (TMenuItem *m : {StayAt1, Mute1, Remove, CountbetweenX1, SkipbetweenX1, atnotesmi, BetweenNotesmi})
        m->setChecked(false);
    for (TCheckBox *b : {accgroove, Add, vol, StayAtLp})
        b->setChecked(false);
    // drawing() looks for "Hide", so this also stops notes being drawn into the closed window.
    hideshow->setCaption("Show");
}
