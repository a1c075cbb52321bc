/*
 * Builds the Assembly window, resets its state, and keeps its four cell grids in step with what
 * Player 1 plays. Player 1's state reaches the grids through initbut and setplayingcell
 * ("ON"/"OFF" cells) and through markmain and markacc ("@" marks for single notes). The list
 * radios and octave boxes set what the edit methods work on: selectedlist picks the note list,
 * while sxty and the keyboard's moct fix the pitch of a row. The constructor must run before
 * FormCreate, which resets the undo lists and writes the grid headers. Mouse releases on the
 * radios also take undo copies or mute a whole Mix row.
 */
#include "editors/Session.h"
#include "editors/pianorollUnit.h"

#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <string>

FormSlot<TSessionForm> SessionForm;

namespace {
const char *gridhint =
    "Grid cells are formated to the Keyboard display. Click column numbers to solo. Left- click channel cells "
    "on/off. Right-drag to reassign channels. Middle-click to distribute notes. Play button at left may be "
    "dragged on/off to other play buttons.";
// Where each grid sits: SG1 top left, SG2 bottom left, SG3 top right, SG4 bottom right.
constexpr int gridleft[5] = {0, 6, 6, 380, 380};
// Grids are numbered from 1, so entry 0 is only a filler that lets g index the array directly.
constexpr int gridtop[5] = {0, 48, 264, 48, 264};
// The cells need 24 + 16 * 20 = 344 across and 17 * 11 = 187 down; the rest is room for grid lines
// and border. Scroll bars are off, so larger cells need larger values here.
constexpr int gridw = 368, gridh = 212;

// True for an empty cell as well, so a caller that wants only filled cells has to test for empty
// itself.
bool datacell(const std::string &s) { return s != "ON" && s != "OFF"; }
}  // namespace

// The controls come first, then the two lists that hold the undo and redo copies. FormCreate
// passes both lists to edits::retake, so they have to exist by then.
TSessionForm::TSessionForm()
{
    setCaption("Assembly");
    buildControls();
    mfcop2st = newlist();
    mfcopst = newlist();
}

// Frees only the two copies this window made. undosource merely points at the list an undo copy
// came from and is not owned here.
TSessionForm::~TSessionForm()
{
    freelist(mfcop2st);
    freelist(mfcopst);
}

// Makes grid g with row 0 and column 0 as fixed headers, so cell (c, r) is channel c and row r
// without any offset. The mouse handlers capture g by value, which lets one set of methods serve
// the four grids and keeps the number valid after this call returns.
void TSessionForm::buildGrid(int g)
{
    auto *s = new TStringGrid(this, "SG" + std::to_string(g));
    s->setColCount(17);
    s->setRowCount(17);
    s->setFixedCols(1);
    s->setFixedRows(1);
    s->setDefaultColWidth(20);
    s->setColWidths(0, 24);
    s->setDefaultRowHeight(11);
    s->setScrollBars(gsNone);
    s->setOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    s->setBounds(gridleft[g], gridtop[g], gridw, gridh);
    s->setColor(clBlack);
    s->setFixedColor(clDkGray);
    s->Font().setColor(clWhite);
    s->Font().setHeight(-8);
    s->Font().setStyle(TFontStyles{fsBold});
    s->setHint(gridhint);
    s->setShowHint(true);
    // A soloed header reads "Solo": drawn on yellow in a smaller font so the word fits its column.
    s->OnDrawCell = [s](TObject *, int c, int r, TRect rect, TGridDrawState) {
        // Column 0 is not excluded, but its top cell is never given the text "Solo" here. The text
        // in the cell is itself the switch for the yellow header, so putting the channel number
        // back also removes the highlight.
        if (r != 0 || s->Cells(c, r) != "Solo")
            return;
        TCanvas &cv = s->Canvas();
        cv.Brush().setColor(clYellow);
        cv.FillRect(rect);
        cv.Font().setColor(clBlack);
        cv.Font().setHeight(-7);
        cv.Font().setStyle(TFontStyles{});
        cv.TextRect(rect, rect.Left, rect.Top, "Solo");
    };
    s->OnMouseDown = [this, g](TObject *, TMouseButton b, TShiftState sh, int x, int y) { SGMouseDown(g, b, sh, x, y); };
    s->OnMouseMove = [this, g](TObject *, TShiftState sh, int x, int y) { SGMouseMove(g, sh, x, y); };
    s->OnMouseUp = [this, g](TObject *, TMouseButton b, TShiftState sh, int x, int y) { SGMouseUp(g, b, sh, x, y); };
    SG[g] = s;
}

// Creates the controls, then connects their handlers, then sets the starting checks. The handlers
// reach into other controls of the window, so none may run before the last control exists.
void TSessionForm::buildControls()
{
    setClientWidth(752);
    setClientHeight(482);
    setBorderStyle(bsSingle);  // system menu and minimise only
    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseWheelDown = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(true, s); h = true; };
    OnMouseWheelUp = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(false, s); h = true; };
    for (int g = 1; g <= 4; ++g)
        buildGrid(g);

    auto box = [this](const char *name, const char *cap, int l, int t, int w) {
        auto *b = new TCheckBox(this, name);
        place(b, cap, l, t, w, 20);
        return b;
    };
    sLabel2 = place(new TLabel(this, "sLabel2"), "Oct:", 8, 6, 28, 16);
    low = box("low", "L", 38, 4, 34);
    med = box("med", "M", 74, 4, 36);
    high = box("high", "H", 112, 4, 38);
    high2 = box("high2", "H2", 152, 4, 44);
    // The shared group name makes the three radios exclude each other. selectedlist and
    // recordsinto depend on this, as they test the radios one by one.
    auto radio = [this](const char *name, const char *cap, int l, int w) {
        auto *r = new TRadioButton(this, name);
        place(r, cap, l, 4, w, 20);
        r->setGroupName("list");
        return r;
    };
    main = radio("main", "Main", 200, 58);
    acc1 = radio("acc1", "Acc1", 260, 58);
    acc2 = radio("acc2", "Acc2", 320, 58);
    shownotes = box("shownotes", "Show Notes", 384, 4, 100);
    undo = place(new TButton(this, "undo"), "Undo", 490, 2, 64, 24);
    undo->setHint("Main, Acc1, or Acc2 undo for checkboxes (undo point set when checked) - remains checked (no "
                  "Redo). Right-click to undo channel selected only. ");
    undo->setShowHint(true);
    sLabel1 = place(new TLabel(this, "sLabel1"), "Channels  --->", 600, 6, 110, 16);

    mvvc = box("mvvc", "Mv Vc", 6, 26, 72);
    mvvel = box("mvvel", "Mv Vel", 80, 26, 68);
    mvtm = box("mvtm", "Mv Tm Snap", 150, 26, 104);
    mvkb = box("mvkb", "KB", 258, 26, 74);
    strch = box("strch", "Stretch", 336, 26, 72);
    add = box("add", "Add", 410, 26, 72);
    rec = box("rec", "Rec", 486, 26, 50);
    one = box("one", "1", 538, 26, 34);
    two = box("two", "2", 574, 26, 34);
    const std::pair<TCheckBox *, const char *> hints[] = {
        {mvvc, "Vary pitch of Main, Acc, or Acc2 (Keyboard display used). Right-drag shifts notes among stored "
               "note-times. Right-click label to play channel notes in unison. Rec and Undo may be used."},
        {mvvel, "Lets you vary velocity (right-click for note length) of a channel by draging pointer up/down "
                "under channel columns. Undo may be used."},
        {mvtm, "May be used with 'Add'. Right-drag offsets. Left-drag snaps notes to other Player note times "
               "stored in initial channels selected - middle-click uses Midi In. 'Mv Tm2' (right-click) moves "
               "times sequencially, or uses box checked in Player's 'Time Shift Channel'. "},
        {mvkb, "Will vary keyboard features checked for the channels the pointer is dragged under. Keyboard's "
               "'Rec' may be checked and Undo used. Right-click uses Keyboard's Arrange (see hint). For Mute, "
               "right-drag unmutes."},
        {strch, "Drag pointer down under channel to stretch, up to compress. Use the Loops Stored selector for "
                "amount of change for each cell.  Or drag across channels. May use Undo. Does not affect total "
                "length."},
        {add, "Check box Mv-Tm to snap to stored time. Left-drag or right-drag(offsets) cells to add notes - "
              "repeats per section. Uses keyboard 'Oct' setting and display. Right click 'Add' for 'Delete' - "
              "right-drag brings back notes deleted by left-drag, Middle clicking 'Delete' toggles "
              "deleted/undeleted. (also see Players 'Select Filtered')."},
        {two, "Harmonizes added channels from other locations - can also be done with Mv Vc and the keyboard "
              "display."}};
    for (auto [b, h] : hints) {
        b->setHint(h);
        b->setShowHint(true);
    }
    for (TCheckBox *b : {mvvc, mvvel, mvtm, mvkb, strch, add})
        b->Font().setStyle(TFontStyles{fsUnderline});

    // Hidden controls: fixed settings and displays.
    midioff = place(new TButton(this, "midioff"), "Midi Off", 600, 26, 64, 20);
    chn = place(new TLabel(this, "chn"), "0", 670, 28, 20, 16);
    but = place(new TLabel(this, "but"), "1", 694, 28, 20, 16);
    Solo = box("Solo", "Solo Chan", 600, 26, 80);
    stop1 = place(new TButton(this, "stop1"), "Stop", 600, 26, 50, 20);
    shade = box("shade", "Shade", 600, 26, 60);
    for (TControl *c : std::initializer_list<TControl *>{midioff, chn, but, Solo, stop1, shade})
        c->setVisible(false);
    for (TControl *c : std::initializer_list<TControl *>{chn, Solo, shade})
        c->setEnabled(false);

    low->OnClick = [this](TObject *s) { lowClick(s); };
    med->OnClick = [this](TObject *s) { medClick(s); };
    high->OnClick = [this](TObject *s) { highClick(s); };
    high2->OnClick = [this](TObject *s) { high2Click(s); };
    main->OnClick = [this](TObject *s) { mainClick(s); };
    acc1->OnClick = [this](TObject *s) { acc1Click(s); };
    acc2->OnClick = [this](TObject *s) { acc2Click(s); };
    main->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { mainMouseUp(s, b, sh, x, y); };
    acc1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { acc1MouseUp(s, b, sh, x, y); };
    acc2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { acc2MouseUp(s, b, sh, x, y); };
    midioff->OnClick = [this](TObject *s) { midioffClick(s); };
    undo->OnClick = [this](TObject *s) { undoClick(s); };
    undo->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { undoMouseUp(b); };
    shownotes->OnClick = [this](TObject *s) { shownotesClick(s); };
    mvvc->OnClick = [this](TObject *s) { mvvcClick(s); };
    mvvel->OnClick = [this](TObject *s) { mvvelClick(s); };
    mvtm->OnClick = [this](TObject *s) { mvtmClick(s); };
    mvkb->OnClick = [this](TObject *s) { mvkbClick(s); };
    strch->OnClick = [this](TObject *s) { strchClick(s); };
    add->OnClick = [this](TObject *s) { addClick(s); };
    rec->OnClick = [this](TObject *s) { recClick(s); };
    one->OnClick = [this](TObject *s) { oneClick(s); };
    two->OnClick = [this](TObject *s) { twoClick(s); };
    // Pairs each edit box with its release method, so that one lambda can forward the button to
    // all of them. A further box with a right-click action needs only a new entry here.
    const std::pair<TCheckBox *, void (TSessionForm::*)(TMouseButton)> ups[] = {
        {mvvc, &TSessionForm::mvvcMouseUp}, {mvvel, &TSessionForm::mvvelMouseUp},
        {mvtm, &TSessionForm::mvtmMouseUp}, {mvkb, &TSessionForm::mvkbMouseUp},
        {strch, &TSessionForm::strchMouseUp}, {add, &TSessionForm::addMouseUp},
        {rec, &TSessionForm::recMouseUp}};
    for (auto [b, fn] : ups)
        b->OnMouseUp = [this, fn](TObject *, TMouseButton bt, TShiftState, int, int) { (this->*fn)(bt); };

    // Design states, set quietly (no handler runs at creation).
    auto quiet = [](TCheckBox *b, bool v) {
        // The handler is taken off around setChecked and put back afterwards, because a change of
        // the check could otherwise run it during construction.
        auto h = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(v);
        b->OnClick = h;
    };
    // "M" goes with the starting sxty of 60; see checkoctave.
    quiet(med, true);
    quiet(two, true);
    // The same steps as in quiet, written out because main is a radio button and quiet takes a
    // TCheckBox.
    auto h = main->OnClick;
    main->OnClick = nullptr;
    main->setChecked(true);
    main->OnClick = h;
    rec->setEnabled(false);
}

// Puts the window into its starting state; the lists and grids from the constructor must already
// exist.
void TSessionForm::FormCreate()
{
    mdown = usemidiin = midijon = Distrib45 = usebuttag = false;
    sxty = 60;
    chnotesel = 0;
    // With a null source, a null undosource and a loop length of 0, the window starts with no list
    // named as the origin of an undo copy.
    edits::retake(mfcop2st, nullptr, edits::Fields::Chan);
    edits::retake(mfcopst, nullptr, edits::Fields::Chan);
    undosource = nullptr;
    aloopnumbu = 0;
    revrow = assembly::startrevrow();
    for (int g = 1; g <= 4; ++g) {
        TStringGrid *s = SG[g];
        // Must come before the headers are written, since it would wipe them too.
        s->clearAll();
        for (int i = 1; i <= 16; ++i) {
            s->setCells(i, 0, std::to_string(i));
            // Row labels step by 20 per grid although a grid has 16 rows, so numbers are skipped
            // between grids: grid 1 ends at 16 and grid 2 starts at 21, while grid 4 runs from 61
            // to 76.
            s->setCells(0, i, std::to_string(i + 20 * (g - 1)));  // 1.., 21.., 41.., 61..
        }
    }
}

// ---------------------------------------------------------------- refresh

void TSessionForm::initbut()
{
    // Player 1 must exist when this runs; Player 2 may still be missing and is tested below.
    Tmidiplayer *mp = midiplayer;
    const bool clip = mp->clip->Checked();
    // A tag outside the array counts as a slot without channels, so callers can pass any tag.
    auto clipset = [&](int tag) { return mp->clipchnsper.inRange(tag) ? mp->clipchnsper[tag] : chanset32{0}; };
    // The channels to show as "ON": in Clip Mode those of the playing slot's own clip set,
    // otherwise the channels Player 1 uses.
    const chanset32 set = clip ? clipset(mp->buttnon) : mp->chansused;
    // Player 2's snapshot is the pitch source of the harmonizing insert.
    if (zmidiplayer)
        zmidiplayer->Cop2chan();
    for (int g = 1; g <= 4; ++g)
        for (int r = 1; r <= 16; ++r) {
            // In Clip Mode the rows of grids 1 and 2 whose slot has clip channels keep their
            // cells. Grids 3 and 4 are cleared in both modes.
            if (g <= 2 && clip && clipset(r + assembly::tagoffset(g)) != 0)
                continue;
            for (int c = 1; c <= 16; ++c)
                if (SG[g]->Cells(c, r) != "X")
                    SG[g]->setCells(c, r, "");
        }
    int g = 0, r = 0;
    // slotcell turns the playing tag into a grid and row and reports whether the tag has one, so g
    // and r are used only after it succeeds. No row is marked while Player 2 is active, or when
    // neither store play nor repeat is on.
    if ((storeplay || mp->repeatbool) && !p2active && assembly::slotcell(mp->buttnon, g, r)) {
        for (int c = 1; c <= 16; ++c)
            if (chanHas(set, c))
                SG[g]->setCells(c, r, "ON");
        but->setCaption(std::to_string(mp->buttnon));
    }
}

void TSessionForm::setplayingcell(int c, const char *text)
{
    // An empty cell is left empty: a channel that the playing slot does not show cannot be
    // switched on from here. Channels outside 1..16 and slots without a cell are ignored.
    int g = 0, r = 0;
    if (c >= 1 && c <= 16 && assembly::slotcell(midiplayer->buttnon, g, r) && !SG[g]->Cells(c, r).empty())
        SG[g]->setCells(c, r, text);
}

bool TSessionForm::mainchecked() const { return main->Checked(); }

void TSessionForm::uncheckrec() { rec->setChecked(false); }

bool TSessionForm::recordsinto(int list) const
{
    if (!midiplayer->recing)
        return false;
    // A list number other than 0 or 1 is taken as Acc2.
    return list == 0 ? main->Checked() : list == 1 ? acc1->Checked() : acc2->Checked();
}

// ---------------------------------------------------------------- note display

namespace {
// Column c of a grid: "@" in the rows whose note is `note`, other marks but "ON"/"OFF" cleared.
void markcolumn(TStringGrid *s, const assembly::Revrow &revrow, int c, int note)
{
    // The range test also protects column 0, which holds the row labels.
    if (c < 1 || c > 16)
        return;
    for (int r = 1; r <= 16; ++r) {
        // Works through the whole column, so a new note of the channel removes the "@" of the one
        // before. A matching row gets "@" even over "ON" or "OFF", but a row that does not match
        // keeps those two. Cells are written only when their text changes.
        const std::string &want = revrow[r] == note ? std::string("@") : std::string();
        const std::string now = s->Cells(c, r);
        if (want == "@") {
            if (now != "@")
                s->setCells(c, r, want);
        } else if (!now.empty() && datacell(now)) {
            s->setCells(c, r, want);
        }
    }
}
}  // namespace

void TSessionForm::markmain(const midiftype &n, bool clip)
{
    if (!main->Checked())
        return;
    // In Clip Mode grids 1 and 2 go by the note's second tag, but2, while grids 3 and 4 go by but
    // in both modes.
    const int tg = clip ? n.but2 : n.but;
    // The reverse of rownote, which adds sxty and moct to the row's value. With sxty 60 and moct
    // 0, pitch 64 gives 4, and the rows whose revrow is 4 are marked.
    const int note = n.midinum - sxty - PianoGraph->moct;
    // Each grid takes its own band of tags: below 17, 18..36, 38..56 and 58..76. The tags 17, 37
    // and 57 between the bands mark nothing. A band counts only while its dashes flag is set.
    if (dashes && tg < 17)
        markcolumn(SG[1], revrow, n.midichan, note);
    if (dashes2 && tg > 17 && tg < 37)
        markcolumn(SG[2], revrow, n.midichan, note);
    if (dashes3 && n.but > 37 && n.but < 57)
        markcolumn(SG[3], revrow, n.midichan, note);
    if (dashes4 && n.but > 57 && n.but < 77)
        markcolumn(SG[4], revrow, n.midichan, note);
}

void TSessionForm::markacc(const midiftype &n, bool isacc2)
{
    // Unlike Main notes, these are shown only for soloed channels.
    if (!(isacc2 ? acc2 : acc1)->Checked() || !chanHas(soloset, n.midichan))
        return;
    // Accompaniment notes are not sorted by slot tag, so they go to a single grid, the first one
    // whose dashes flag is set.
    const int g = dashes ? 1 : dashes2 ? 2 : dashes3 ? 3 : dashes4 ? 4 : 0;
    if (g != 0)
        markcolumn(SG[g], revrow, n.midichan, n.midinum - sxty - PianoGraph->moct);
}

void TSessionForm::takemidiintimes(const std::bitset<256> &times, const std::bitset<256> &times5)
{
    // Replaces these two sets whole; the other sets in snaps stay as they were.
    snaps.tm = times;
    snaps.tm5 = times5;
}

// ---------------------------------------------------------------- octave boxes

void TSessionForm::checkoctave(TCheckBox *self, int sxtyv, int radio)
{
    // Unchecking a box leaves the octave alone. The test also ends the nested calls that can arise
    // when the loop below unchecks the other boxes and their handlers come back here.
    if (!self->Checked())
        return;
    for (TCheckBox *b : {low, med, high, high2})
        if (b != self)
            b->setChecked(false);
    // The radio value 1, 2 or 3 picks the keyboard's octave radio of that number, so the keyboard
    // display moves along with this window.
    TRadioButton *r = radio == 1 ? PianoGraph->octRadio1 : radio == 2 ? PianoGraph->octRadio2 : PianoGraph->octRadio3;
    if (r->Checked() && r->OnClick)
        r->OnClick(r);  // already checked: its handler still sets the octave
    r->setChecked(true);
    sxty = static_cast<int8_t>(sxtyv);
}

// L, M and H share sxty 60 and differ only in the keyboard radio they choose. H2 uses the radio of
// H with sxty 72, which places the rows 12 semitones higher.
void TSessionForm::lowClick(TObject *) { checkoctave(low, 60, 3); }
void TSessionForm::medClick(TObject *) { checkoctave(med, 60, 2); }
void TSessionForm::highClick(TObject *) { checkoctave(high, 60, 1); }
void TSessionForm::high2Click(TObject *) { checkoctave(high2, 72, 1); }

// ---------------------------------------------------------------- list selectors

midifpointer TSessionForm::selectedlist() const
{
    if (acc1->Checked())
        return midiplayer->mfsustst;
    if (acc2->Checked())
        return midiplayer->ntrlst;
    return mainst;
}

assembly::Member TSessionForm::member() const
{
    return {gridnum, main->Checked(), midiplayer->clip->Checked()};
}

int TSessionForm::rownote(int row) const { return assembly::rownote(revrow, row, sxty, PianoGraph->moct); }

// The row's own pitch is worked out first, so the snap follows the octave boxes as well as the
// notes shown on the keyboard.
int TSessionForm::snappedrow(int row) const { return assembly::nearestin(rownote(row), PianoGraph->numsset); }

void TSessionForm::allnotesoff() { PianoGraph->newmidioutreset(); }

void TSessionForm::mainClick(TObject *)
{
    // Sounding notes are stopped because the edits now turn to another list. Main drops the
    // selection filter in every case; the two Acc radios keep it while the piano roll's mutesel is
    // checked.
    allnotesoff();
    selfilter = false;
}

void TSessionForm::acc1Click(TObject *)
{
    allnotesoff();
    if (!pianoroll->mutesel->Checked())
        selfilter = false;
    // Choosing Acc1 while Player 1 repeats also sets its accpunch flag, and the label tells the
    // user so.
    if (midiplayer->repeatbool) {
        midiplayer->accpunch = true;
        midiplayer->sLabel1->setCaption("Counter On");
    }
}

void TSessionForm::acc2Click(TObject *)
{
    // With "Mv Tm" checked, the keyboard view is pointed at Player 1's own Acc2 list.
    if (mvtm->Checked())
        PianoGraph->xmmf1c = midiplayer->ntrlst;
    if (!pianoroll->mutesel->Checked())
        selfilter = false;
    midiplayer->ntrlplay->setCaption("On");
}

namespace {
// The yellow labels of a Mix row turn blue (only those in `only` when given).
void blueall(mix::RowId row, chanset32 only, bool useonly)
{
    // Gray labels stay gray, so the row still tells an unused channel from a muted one. useonly is
    // separate from the set because an empty set with useonly true must turn nothing blue, while
    // without it the whole row is meant.
    mix::Row &r = voiceinfo->m.row(row);
    for (int c = 1; c <= 16; ++c)
        if (r.colour[c] == mix::Colour::yellow && (!useonly || chanHas(only, c)))
            r.colour[c] = mix::Colour::blue;
    voiceinfo->paint();
}
}  // namespace

void TSessionForm::mainMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // A right release mutes the whole Main row whichever radio is checked: the sounding set is
    // emptied, the yellow labels turn blue, and notes still ringing are stopped. A left release
    // takes the undo copy first and then makes the keyboard and piano roll follow the choice.
    if (Button == mbRight) {
        voiceinfo->mixchns = 0;
        voiceinfo->mutev->setChecked(true);
        blueall(mix::mainrow, 0, false);
        allnotesoff();
    } else if (Button == mbLeft) {
        Cop2chan();
        PianoGraph->setmain->setChecked(true);
        pianoroll->RadioGroup1->setItemIndex(0);
    }
}

void TSessionForm::acc1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        voiceinfo->mixchns2 = 0;
        // The temporary set is emptied with the Mix set, so the two agree that nothing in this row
        // sounds.
        mixchnstmp = 0;
        voiceinfo->mutev->setChecked(true);
        blueall(mix::accrow, 0, false);
        // The Checked test skips a release that did not end with this radio chosen; no undo copy
        // is taken then.
        allnotesoff();
    } else if (Button == mbLeft && acc1->Checked()) {
        midiplayer->playsust->setCaption("On");
        if (mvkb->Checked())
            mvkb->setChecked(false);
        Cop2chan();
        PianoGraph->setacc->setCaption("Acc");
        PianoGraph->setacc->setChecked(true);
        pianoroll->RadioGroup1->setItemIndex(1);
    }
}

void TSessionForm::acc2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        allnotesoff();
        // Kept before chanset3 is emptied, because blueall needs to know which channels were on.
        // With chanset3 holding 2 and 5, only those two labels can turn blue; the Main and Acc1
        // rows have no such limit.
        const chanset32 was = midiplayer->chanset3;
        midiplayer->chanset3 = 0;
        voiceinfo->mixchns3 = 0;
        chanset3tmp = 0;
        voiceinfo->mutev->setChecked(true);
        blueall(mix::acc2row, was, true);
        allnotesoff();
    } else if (Button == mbLeft && acc2->Checked()) {
        // "KB" does not stay on when an accompaniment list is chosen; a left release on Main
        // leaves it as it is.
        if (mvkb->Checked())
            mvkb->setChecked(false);
        Cop2chan();
        PianoGraph->setacc2->setChecked(true);
        pianoroll->RadioGroup1->setItemIndex(2);
    }
}

void TSessionForm::midioffClick(TObject *) { midiplayer->midioffbutClick(nullptr); }

// ---------------------------------------------------------------- open, close, scale

void TSessionForm::FormClose(TObject *)
{
    // Returns the window to Main and ends what should not outlast it: MIDI-in times, "Mv Tm",
    // solos and note marks. Undo copies and data cells are kept.
    main->setChecked(true);
    usemidiin = false;
    mvtm->setChecked(false);
    // Writes the channel numbers back over any "Solo" headers, in step with soloset being emptied
    // below.
    for (int g = 1; g <= 4; ++g)
        for (int c = 1; c <= 16; ++c)
            SG[g]->setCells(c, 0, std::to_string(c));
    dashes = dashes2 = dashes3 = dashes4 = false;
    soloset = 0;
}

void TSessionForm::FormMouseWheel(bool down, TShiftState Shift)
{
    // Without Shift nothing is scaled, yet the callers still report the wheel as handled.
    if (!Shift.has(ssShift))
        return;
    Tmidiplayer *mp = midiplayer;
    // Allows one scaling step for each value of arpseqtim, so a burst of wheel events within the
    // same value changes the size only once.
    if (mp->lastarpseqtim != mp->arpseqtim) {
        mp->lastarpseqtim = mp->arpseqtim;
        // The factors are percentages of the current size and they multiply: one step down and one
        // up give 0.95 * 1.05 = 0.9975, slightly under the starting size.
        ScaleBy(down ? 95 : 105, 100);
    }
}
