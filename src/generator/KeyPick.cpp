// The Scale List window: its controls, the three builders and the commands that hand the
// selected scale on; the Having Notes box and its buttons.
#include "generator/KeyPick.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/NoteColours.h"
#include "controls/Dialogs.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenEngine.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "mainwindow/Spelling.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <functional>

FormSlot<TKeyPickForm> KeyPickForm;

namespace {
// The controls above end at 94 (70 + 24), and the list's 462 pixels from here reach 562 within a
// client height of 590.
constexpr int LISTTOP = 100;

// These three answer false while Form1 does not exist, so the window can be built and coloured
// without the main form.
bool fretVoicings() { return Form1 && Form1->Fretboard1->Checked(); }
bool kbVoicings() { return Form1 && Form1->Keyboard1->Checked(); }
bool dark() { return Form1 && Form1->drkskn; }
}  // namespace

TKeyPickForm::TKeyPickForm() : TForm(nullptr, "KeyPickForm")
{
    setCaption("Scale List");
    setHint("Sounds/replaces with drag only. Uses Strum if checked.");
    setClientWidth(560);
    setClientHeight(590);
    buildControls();
}

// Controls are created with the form as owner, and their events reach the form's methods through
// lambdas that capture it. The handlers therefore depend on the form living as long as its
// controls.
void TKeyPickForm::buildControls()
{
    havingLab = new TLabel(this, "havingLab");
    havingLab->setCaption("Having Notes");
    havingLab->setBounds(8, 10, 86, 17);
    cbkeypick = new TComboBox(this, "cbkeypick");
    cbkeypick->setBounds(96, 6, 200, 24);
    cbkeypick->setHint("Notes every listed scale must have (or lie inside).");
    cbkeypick->OnChange = [this](TObject *s) { cbkeypickChange(s); };
    cbkeypick->OnDblClick = [this](TObject *s) { cbkeypickDblClick(s); };
    // Key down and key up bracket typing: cbkeypickChange looks at the flag they set to tell typed
    // text from a picked entry.
    cbkeypick->OnKeyDown = [this](TObject *s, uint16_t &, TShiftState) { cbkeypickKeyDown(s); };
    cbkeypick->OnKeyUp = [this](TObject *s, uint16_t &, TShiftState) { cbkeypickKeyUp(s); };
    AddItem = new TButton(this, "AddItem");
    AddItem->setCaption("Add ");
    AddItem->setBounds(302, 6, 54, 24);
    AddItem->OnClick = [this](TObject *s) { AddItemClick(s); };
    DeleteItem = new TButton(this, "DeleteItem");
    DeleteItem->setCaption("Delete");
    DeleteItem->setBounds(360, 6, 60, 24);
    DeleteItem->OnClick = [this](TObject *s) { DeleteItemClick(s); };
    CombineItems = new TCheckBox(this, "CombineItems");
    CombineItems->setCaption("Combine  Added");
    CombineItems->setBounds(428, 9, 128, 20);
    CombineItems->OnClick = [this](TObject *s) { CombineItemsClick(s); };

    runscales = new TButton(this, "runscales");
    runscales->setCaption("Run ");
    runscales->setBounds(8, 38, 60, 24);
    runscales->setHint("Lists the scales with the Having Notes.");
    runscales->OnClick = [this](TObject *s) { runscalesClick(s); };
    AddtoDropdownlist = new TButton(this, "AddtoDropdownlist");
    AddtoDropdownlist->setCaption("Add to Input List");
    AddtoDropdownlist->setBounds(74, 38, 130, 24);
    AddtoDropdownlist->OnClick = [this](TObject *s) { AddtoDropdownlistClick(s); };
    runsc = new TButton(this, "runsc");
    runsc->setCaption("Run");
    runsc->setBounds(210, 38, 54, 24);
    runsc->setHint("Runs the chord list in the scale last added to the input list.");
    runsc->OnClick = [this](TObject *s) { runscClick(s); };
    clearinputkey = new TButton(this, "clearinputkey");
    clearinputkey->setCaption("Clear Input Scale");
    clearinputkey->setBounds(270, 38, 130, 24);
    clearinputkey->OnClick = [this](TObject *s) { clearinputkeyClick(s); };
    play = new TCheckBox(this, "play");
    play->setCaption("Play");
    play->setBounds(410, 41, 60, 20);

    cataLab = new TLabel(this, "cataLab");
    cataLab->setCaption("Stop generating scales:");
    cataLab->setBounds(8, 74, 160, 17);
    Catafromkeywin = new TButton(this, "Catafromkeywin");
    Catafromkeywin->setCaption("&Yes");
    Catafromkeywin->setBounds(172, 70, 54, 24);
    Catafromkeywin->setEnabled(false);
    Catafromkeywin->OnClick = [this](TObject *s) { CatafromkeywinClick(s); };

    KeyPickList = new TListBox(this, "KeyPickList");
    // Owner drawing lets the notes within one row have different colours, which extcolorar holds
    // per row and cell.
    KeyPickList->setStyle(lbOwnerDrawFixed);
    KeyPickList->setItemHeight(17);
    KeyPickList->Font().setHeight(12);
    KeyPickList->Font().setStyle({fsBold});
    KeyPickList->setBounds(4, LISTTOP, 552, 462);
    KeyPickList->setHint("Right-Click for Menu. Can use 'On List Drag(only) Replace, and Player's 'Kb Lp' "
                         "pattern to select changes for left, or right-drag to inverse select. Arps, if "
                         "not minimized, can also be replaced on drag over scales.");
    KeyPickList->OnDrawItem = [this](TControl *c, int i, TRect r, TCanvas &cv) { KeyPickListDrawItem(c, i, r, cv); };
    KeyPickList->OnClick = [this](TObject *s) { KeyPickListClick(s); };
    KeyPickList->OnDblClick = [this](TObject *s) { KeyPickListDblClick(s); };
    KeyPickList->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        KeyPickListMouseDown(s, b, sh, x, y);
    };
    KeyPickList->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { KeyPickListMouseMove(s, sh, x, y); };
    KeyPickList->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        KeyPickListMouseUp(s, b, sh, x, y);
    };
    KeyPickList->OnKeyPress = [this](TObject *s, char &k) { KeyPickListKeyPress(s, k); };
    KeyPickList->OnKeyUp = [this](TObject *s, uint16_t &k, TShiftState sh) { KeyPickListKeyUp(s, k, sh); };
    KeyPickList->OnContextPopup = [this](TObject *, TPoint p, bool &h) {
        KeyPickListContextPopup(p.x, p.y);
        h = true;
    };

    KeyPickPopup = new TPopupMenu(this, "KeyPickPopup");
    TMenuItem *root = KeyPickPopup->Items();
    // Menu commands run without a sender: the handlers bound below are called with nullptr and
    // must not use that argument.
    const auto item = [](TMenuItem *parent, const char *, const char *caption, std::function<void()> f) {
        return parent->AddNew(caption, [f](TObject *) { f(); });
    };
    Copy1 = item(root, "Copy1", "Copy", [this] { Copy1Click(nullptr); });
    Keyboard1 = item(root, "Keyboard1", "Keyboard", [this] { Keyboard1Click(nullptr); });
    Fretboard1 = item(root, "Fretboard1", "Fretboard", [this] { Fretboard1Click(nullptr); });
    ShowNeighboringKeys1 = item(root, "ShowNeighboringKeys1", "Show Neighboring Scales",
                                [this] { ShowNeighboringKeys1Click(nullptr); });
    AddtoInput = item(root, "AddtoInput", "Add to Input Scale List", [this] { AddtoInputClick(nullptr); });
    Chordlist = item(root, "Chordlist", "Chord List", [this] { ChordlistClick(nullptr); });
    ChordList2 = item(root, "ChordList2", "Chord List 2", [this] { ChordList2Click(nullptr); });
    // A parent entry without a command of its own; its three children choose where the scale is
    // stored.
    Storein = root->AddNew("Store in Graphics list");
    Fretboardstore = item(Storein, "Fretboardstore", "Fretboard", [this] { FretboardstoreClick(nullptr); });
    Keyboardstore = item(Storein, "Keyboardstore", "Keyboard", [this] { KeyboardstoreClick(nullptr); });
    Both1 = item(Storein, "Both1", "___ Both", [this] { Both1Click(nullptr); });
    Arp1 = item(root, "Arp1", "Arp1", [this] { Arp1Click(nullptr); });
    Arp2 = item(root, "Arp2", "Arp2", [this] { Arp2Click(nullptr); });
    Arp3 = item(root, "Arp3", "Arp3", [this] { Arp3Click(nullptr); });
    modnhlist = item(root, "modnhlist", "Modify N.H. List", [this] { modnhlistClick(nullptr); });
    modnhlist->setHint("Modify each list chord to fit the selected scale.");
    ModNHList2 = item(root, "ModNHList2", "Modify N.H. List 2", [this] { ModNHList2Click(nullptr); });
    M1 = item(root, "M1", "Modify N.H. List 3", [this] { M1Click(nullptr); });
    StoreToChan1 = item(root, "StoreToChan1", "Replace Chan Selected", [this] { StoreToChan1Click(nullptr); });

    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int, int, bool &h) {
        FormMouseWheelUp(s, sh);
        h = true;
    };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int, int, bool &h) {
        FormMouseWheelDown(s, sh);
        h = true;
    };
}

void TKeyPickForm::FormCreate()
{
    Fretboard1->setEnabled(true);
    Keyboard1->setEnabled(true);
    setCaption("Scales");
    // With no reference set yet, shownset starts empty until a builder run supplies one.
    shownset = shoset = 0;
    m = 1;
    keydowned = false;
    // modifykeypick lists rows without colouring them, so the cells need a colour that shows on
    // the ground before the first list is built.
    const TColor plain = dark() ? clWhite : clBlack;
    for (int r = 1; r <= keypick::COLOURROWS; ++r)
        for (int c = 1; c <= keypick::CELLS; ++c)
            extcolorar[r][c] = plain;
    KeyPickList->setColor(dark() ? TColor(0x202020) : clWhite);
}

void TKeyPickForm::skinChanged()
{
    const bool d = dark();
    KeyPickList->setColor(d ? TColor(0x202020) : clWhite);
    // The rows keep what they mark (in the scale shown or not, overridden); only the scheme the
    // marks are drawn in changes with the ground.
    for (int r = 1; r <= keypick::COLOURROWS; ++r)
        for (int c = 1; c <= keypick::CELLS; ++c)
            extcolorar[r][c] = noteColourOn(extcolorar[r][c], d);
    KeyPickList->Invalidate();
}

// ------------------------------------------------------------------ rows

int TKeyPickForm::selectedRow() const
{
    // Rows count from 1, the list box from 0, so no selection (-1) becomes 0, the answer for "no
    // row". Both limits matter: FormClose empties the list without resetting numscales.
    const int r = KeyPickList->ItemIndex() + 1;
    return r >= 1 && r <= numscales && r <= KeyPickList->Items().Count() ? r : 0;
}

pcset TKeyPickForm::rowScale(int row) const
{
    // A row outside the table yields the empty set. The test is against the table's size, not
    // numscales, so callers get their row from selectedRow or from the loop that fills the table.
    return row >= 1 && row <= keypick::MAXROWS ? keypick::entrySet(keysar[row]) : 0;
}

std::string TKeyPickForm::selectedText() const
{
    const int r = selectedRow();
    return r ? KeyPickList->Items().Strings(r - 1) : std::string();
}

keypick::KeyPickEnv TKeyPickForm::env() const
{
    // Collects the main window's settings afresh for each build or colouring, so a changed box
    // takes effect at the next call. While Form1 or Generate is absent, the fields it would supply
    // keep their defaults.
    keypick::KeyPickEnv e;
    if (Form1) {
        e.library2 = Form1->Librarys->ItemIndex() == 1;
        e.cal = Form1->Cal->Checked();
        e.dark = Form1->drkskn;
        e.override = Form1 && Form1->colorovrrdbool;
    }
    if (Generate)
        e.overrideSet = Generate->engine.colorovrrdset;
    return e;
}

void TKeyPickForm::defextcolorar(pcset S, int n)
{
    // The colour table can be shorter than the list; rows beyond it are left uncoloured here.
    if (n < 1 || n > keypick::COLOURROWS)
        return;
    // Compares S with shownset, so shownset has to hold the new reference before rows are
    // coloured.
    keypick::rowColours(S, shownset, env(), extcolorar[n]);
}

void TKeyPickForm::applySize()
{
    // Both heights follow from numscales, so this has to run after showRows has counted the rows.
    const keypick::Size z = keypick::sizeFor(numscales);
    KeyPickList->setHeight(z.list);
    setHeight(z.window);
}

void TKeyPickForm::showRows(const keypick::Built &b, bool colours)
{
    // Rebuilds the text list, the entry table and the counts together, because a row number is
    // used to index them in parallel. Entry i of the build becomes row i + 1 in keysar and item i
    // in the list box.
    KeyPickList->Items().Clear();
    numscales = 0;
    extsubnums = 0;
    for (size_t i = 0; i < b.entries.size(); ++i) {
        const int n = int(i) + 1;
        // The entry must be stored before defextcolorar is called, because rowScale reads it back
        // from keysar.
        keysar[n] = b.entries[i];
        extsubnums = n;
        KeyPickList->Items().Add(b.texts[i]);
        ++numscales;
        if (colours)
            defextcolorar(rowScale(n), n);
    }
}

void TKeyPickForm::NKeys(pcset V)
{
    Show();
    setCaption("Scales");
    // H collects the Having Notes. Combining unites the sets of the box's entries: entries of
    // classes {1, 5} and {5, 8} give {1, 5, 8}. With an empty text H stays 0, even when Combine is
    // checked.
    pcset H = 0;
    if (!cbkeypick->Text().empty()) {
        if (CombineItems->Checked()) {
            for (int i = 0; i < cbkeypick->Items().Count(); ++i)
                H |= Form1->cvttoset(cbkeypick->Items().Strings(i));
        } else {
            H = Form1->cvttoset(cbkeypick->Text());
        }
    }
    // ALLCLASSES sets no limit and makes no useful reference, so the rows are then coloured
    // against the previous shownset.
    if (V != ALLCLASSES)
        shownset = V;
    showRows(keypick::build(keypick::Builder::NKeys, V, H, env()), true);
    applySize();
}

void TKeyPickForm::NeighboringKeys(pcset V)
{
    // This build passes no Having Notes, so the box is emptied to match the list that appears.
    cbkeypick->setText("");
    Show();
    if (V != ALLCLASSES)
        shownset = V;  // the rows are coloured against the set they were built around
    showRows(keypick::build(keypick::Builder::Neighboring, V, 0, env()), true);
    applySize();
}

void TKeyPickForm::modifykeypick(pcset V)
{
    // No new colours, caption and size stay: what a row shows of its notes is the last
    // colouring that row number had.
    showRows(keypick::build(keypick::Builder::Modify, V, 0, env()), false);
    // Selecting the first row lets the commands that start from selectedRow work at once.
    if (numscales > 0)
        KeyPickList->setItemIndex(0);
}

void TKeyPickForm::FillKeyPickList()
{
    KeyPickList->Items().Clear();
    // A restriction in the main window becomes the Having Notes. The text must be in the box
    // before NKeys runs, because NKeys reads it from there; without a restriction the list is
    // built by modifykeypick from an empty set.
    if (!Form1->restrictfield->Text().empty()) {
        Form1->scalebut = false;
        cbkeypick->setText(Form1->restrictfield->Text());
        NKeys(Form1->s);
    } else {
        cbkeypick->setText("");
        modifykeypick(0);
    }
}

// ------------------------------------------------------------------ commands

void TKeyPickForm::runscalesClick(TObject *)
{
    setCaption("Scales");
    // While Combine is checked, s keeps the union that CombineItemsClick built; otherwise it is
    // read from the text now.
    if (!CombineItems->Checked())
        s = Form1->cvttoset(cbkeypick->Text());
    // The text decides the builder: with Having Notes NKeys lists the scales for s, without them
    // modifykeypick does. scalebut records which way was taken and is set before the build.
    if (!cbkeypick->Text().empty()) {
        Form1->scalebut = false;
        NKeys(s);
    } else {
        Form1->scalebut = true;
        modifykeypick(s);
    }
}

void TKeyPickForm::runscClick(TObject *)
{
    // strforrun is the scale last added by AddtoDropdownlistClick. It goes into the input field
    // first, so that getscreen and the run after it work from that text.
    Form1->keyfield->setText(strforrun);
    Form1->getscreen();
    Form1->run2Click(nullptr);
}

void TKeyPickForm::ShowNeighboringKeys1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    // Returns to the full size the window was built with; applySize then fits it to the new number
    // of rows at the end of NeighboringKeys.
    KeyPickList->setHeight(462);
    setHeight(590);
    cbkeypick->setText("");
    Form1->scalebut = false;
    // The set and the caption's text are taken before NeighboringKeys, which empties the list and
    // overwrites the row table they come from.
    const pcset S = rowScale(row);
    shownset = shoset = S;
    setCaption("Neighboring for  " + selectedText());
    NeighboringKeys(S);
}

void TKeyPickForm::showScale(pcset S)
{
    graphset = S;
    // Both voicing boxes may be checked. The fretboard then does the loading and also receives the
    // set in gmr2set; with the fretboard box off, the keyboard loads it.
    if (kbVoicings())
        GuitarGraph->gmr2set = S;
    if (fretVoicings())
        GuitarGraph->loaddriv(0);
    else
        PianoGraph->loaddriv(0);
}

void TKeyPickForm::KeyPickListClick(TObject *)
{
    const int row = selectedRow();
    // A plain click shows the scale when one of these two boxes is checked; otherwise it merely
    // selects the row.
    if (!row || !(midiplayer->RepClick->Checked() || PianoGraph->mvonpnt->Checked()))
        return;
    showScale(rowScale(row));
}

void TKeyPickForm::KeyPickListContextPopup(int x, int y)
{
    // The row under the pointer is selected first, so that the menu commands act on it. Below the
    // last row ItemAtPos gives -1 and the earlier selection stands.
    const int i = KeyPickList->ItemAtPos(x, y, true);
    if (i >= 0)
        KeyPickList->setItemIndex(i);
    if (const int row = selectedRow())
        graphset = rowScale(row);
}

void TKeyPickForm::Copy1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    // Showing the scale is optional, so graphset is set again at the end for the case where
    // showScale was not called.
    if (kbfbon || PianoGraph->mvonpnt->Checked())
        showScale(rowScale(row));
    PianoGraph->UseReplace->setChecked(false);
    clipboard().setAsText(selectedText());
    graphset = rowScale(row);
}

void TKeyPickForm::Fretboard1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    const pcset S = rowScale(row);
    // The spelling is worked out before the fretboard is loaded, so that the drawing can use it.
    if (Form1->Cal->Checked())
        GenEngine::calcspelling(S);
    GuitarGraph->gmr2set = S;
    showRestored(GuitarGraph);
    GuitarGraph->loaddriv(0);
    midiplayer->setorig();
    GuitarGraph->setformname(1);
}

void TKeyPickForm::storeGraphics(bool fret, bool kb)
{
    const int row = selectedRow();
    if (!row)
        return;
    graphset = rowScale(row);
    // One routine serves both graphics lists. The slot is passed by reference, so each view
    // advances its own.
    const auto store = [](uint16_t &hisi, Array1<pcset, 20> &list,
                          Array1<Array1<Array1<bool, 6>, 12>, 20> &marks, Array1<keyposrec *, 12> &pos) {
        // The history is a ring of slots 1..20: after 19 comes 20, then 1 again, where the oldest
        // entry is overwritten.
        hisi = uint16_t(hisi >= 20 ? 1 : hisi + 1);
        list[hisi] = graphset;
        // The marks are copied for all 12 classes and 6 positions. A class without a position
        // record writes false, which also wipes what a reused slot held before.
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                marks[hisi][pc][o] = pos[pc] ? pos[pc]->marked[o] : false;
    };
    if (fret) {
        // The set goes to gmr2set when the fretboard alone is stored while keyboard voicings are
        // on; storing both leaves gmr2set as it is.
        if (!kb && kbVoicings())
            GuitarGraph->gmr2set = graphset;
        store(GuitarGraph->hisi, GuitarGraph->hislist, GuitarGraph->hislistint, fretpos);
    }
    if (kb)
        store(PianoGraph->hisi, PianoGraph->hislist, PianoGraph->hislistint, keypos);
}

void TKeyPickForm::AddtoInputClick(TObject *)
{
    if (!selectedRow())
        return;
    Form1->keyfield->Items().Add(selectedText());
    // Widens the drop-down so that the entry just added shows without scrolling.
    Form1->keyfield->setDropDownCount(Form1->keyfield->Items().Count());
}

void TKeyPickForm::arpClick(int n)
{
    const int row = selectedRow();
    if (!row)
        return;
    Tmidiplayer *mp = midiplayer;
    TArpBase *w = arpwindow(n);
    // a. the player's MIDI-in-only mode ends
    if (mp->miplyr->Checked() && mp->miplyronly) {
        // Flag and caption change together, so that the box does not go on naming a mode that has
        // ended.
        mp->miplyronly = false;
        mp->miplyr->setCaption("MI Plyr");
    }
    // b.
    if (*w->tr.run || mp->swarpflag) {
        *w->tr.run = false;
        // The run flag is already down here, before the window's sounding notes are ended.
        w->offmidi();
    }
    // c.
    w->keepVoicing();
    // d. the switching partners start again
    const auto holds = [](TArpBase *a) { return a->arparcnt > 1; };
    // The rules below match genfit::listPartners, so a change to one belongs in both. The note
    // counts are read now because the load further down replaces the notes of the chosen window.
    const bool sw1 = genlink::swarp1(), sw2 = mp->swarp2, sw3 = mp->swarp3;
    if (n == 1) {
        if ((sw1 && holds(ArpForm)) || (sw2 && sw3 && holds(ArpF2)))
            arp1run = true;
    } else if (n == 2) {
        // Mind the crossed numbers: ArpF2's count decides arp3run and ArpF3's decides arp2run. In
        // the same way n = 2 ends in the arp3 load and n = 3 in the arp2 load.
        if (sw1 && holds(ArpForm))
            arp1run = true;
        if (sw2 && sw3 && holds(ArpF2))
            arp3run = true;
    } else {
        if (sw2 && holds(ArpForm))
            arp1run = true;
        if (sw2 && sw3 && holds(ArpF3))
            arp2run = true;
    }
    // e.
    graphset = rowScale(row);
    // The old chord name is saved before the next line replaces it.
    w->Arp1strbu = w->Arp1str;
    w->Arp1str = chordlib[keysar[row].row].majorid;
    w->Show();
    // f.
    const bool checkedHere = n == 1 && !w->ArpOn->Checked();
    // The first window's box is checked just for the load and unchecked at the end. checkedHere
    // remembers that the box was off, so one the user had checked stays checked.
    if (checkedHere)
        w->ArpOn->setChecked(true);
    if (fretVoicings()) {
        if (kbVoicings())
            GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
        // The three loads differ in what they need: the first takes the generator's output
        // channel, the arp2 load the fretboard's own channel, and the arp3 load no argument.
        n == 1 ? GuitarGraph->notplayeddn(Generate->outputchan) : n == 2 ? GuitarGraph->arp3notplayeddn() : GuitarGraph->arp2notplayeddn(unsigned(GuitarGraph->guitarchan));
    } else {
        // On the keyboard path setorig runs between the drawing and the hand-over, so the player's
        // chord-tone set belongs to the new scale when the arpeggiator takes its notes.
        PianoGraph->loaddriv(0);
        mp->setorig();
        if (n == 1)
            PianoGraph->arp1notplayeddn();
        else if (n == 2)
            PianoGraph->arp3notplayeddn();
        else
            PianoGraph->arp2notplayeddn();
    }
    if (checkedHere)
        w->ArpOn->setChecked(false);
}

void TKeyPickForm::CatafromkeywinClick(TObject *) { Generate->UseInScaleClick(nullptr); }

void TKeyPickForm::clearinputkeyClick(TObject *)
{
    Form1->txtclrd = true;
    // The style is set before the text because a list-only combo box would not accept free text.
    Form1->keyfield->setStyle(csDropDown);
    Form1->keyfield->setText("");
    Generate->KeyfieldLab->setCaption("");
    // With the twelve classes allowed, the input scale no longer restricts anything.
    inscale = ALLCLASSES;
}

void TKeyPickForm::FormClose(TObject *)
{
    // With the list empty, selectedRow answers 0, so the row commands do nothing until a new list
    // is built.
    KeyPickList->Items().Clear();
    // The active player's list selector ranges over the chord list again.
    ListSelector &sel = rellink::selector(p2active);
    // A selector without listspin keeps its limit. For the others the new limit is set before
    // commit is called, so that commit works with it.
    if (sel.listspin) {
        sel.TransMax = genlistnum + 1;
        if (sel.commit)
            sel.commit(sel, false);  // the player's chglb is clear while its spin changes
    }
}

void TKeyPickForm::FormMouseWheelUp(TObject *, TShiftState Shift)
{
    if (!Shift.has(ssShift) || midiplayer->arpseqtim == midiplayer->lastarpseqtim)
        return;
    // Remembering arpseqtim allows one resize per value of that counter, so a fast wheel does not
    // scale the window several times over.
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
    ScaleBy(105, 100);
}

void TKeyPickForm::FormMouseWheelDown(TObject *, TShiftState Shift)
{
    if (!Shift.has(ssShift) || midiplayer->arpseqtim == midiplayer->lastarpseqtim)
        return;
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
    // Not the exact reverse of a step up: 100 grows to 105 and then shrinks to 99.75.
    ScaleBy(95, 100);
}

// ------------------------------------------------------------------ Having Notes (8.111)

void TKeyPickForm::cbkeypickKeyDown(TObject *) { keydowned = true; }

void TKeyPickForm::cbkeypickKeyUp(TObject *)
{
    // The input window opens when a key pressed in this box is released. The flag is cleared
    // afterwards, so a later pick from the list counts as a pick again.
    if (keydowned && Inputinfo)
        Inputinfo->Show();
    keydowned = false;
}

void TKeyPickForm::cbkeypickChange(TObject *)
{
    // A change outside typing adds the text as an entry. Without the test, typing would add one
    // entry per keystroke.
    if (!keydowned)
        cbkeypick->Items().Add(cbkeypick->Text());
}

void TKeyPickForm::cbkeypickDblClick(TObject *)
{
    // Only the first 21 characters are read as notes. With neither voicing box checked, graphset
    // changes and no view is opened.
    graphset = Form1->cvttoset(cbkeypick->Text().substr(0, 21));
    if (fretVoicings()) {
        showRestored(GuitarGraph);
        GuitarGraph->loaddriv(0);
    } else if (kbVoicings()) {
        showRestored(PianoGraph);
        PianoGraph->loaddriv(0);
        midiplayer->setorig();
    }
}

void TKeyPickForm::AddItemClick(TObject *)
{
    cbkeypick->Items().Add(cbkeypick->Text());
    // s must take in the new entry, because runscalesClick uses it as it stands while Combine is
    // checked.
    CombineItemsClick(nullptr);
}

void TKeyPickForm::CombineItemsClick(TObject *)
{
    if (CombineItems->Checked()) {
        // The union has to start from nothing, or notes of an earlier combination would stay in s.
        // An empty list therefore gives the empty set.
        s = 0;
        for (int i = 0; i < cbkeypick->Items().Count(); ++i)
            s |= Form1->cvttoset(cbkeypick->Items().Strings(i));
    } else {
        s = Form1->cvttoset(cbkeypick->Text());
    }
}

void TKeyPickForm::DeleteItemClick(TObject *)
{
    TStrings &items = cbkeypick->Items();
    const std::string t = cbkeypick->Text();
    for (int i = 0; i < items.Count(); ++i)
        if (items.Strings(i) == t) {
            items.Delete(i);
            // Deleting moves the later entries up, so the loop stops at the first match; a
            // duplicate further down stays in the list.
            break;
        }
    cbkeypick->setText("");
}

void TKeyPickForm::AddtoDropdownlistClick(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    Form1->keyfield->Font().setColor(dark() ? clWhite : clBlack);
    // Kept for runscClick, which may be pressed long after the selection in this list has changed.
    strforrun = selectedText();
    Form1->keyfield->Items().Add(strforrun);
    Form1->keyfield->setDropDownCount(Form1->keyfield->Items().Count());
    Generate->KeyfieldLab->setCaption(strforrun);
    // Reading and parsing the input happens just while the main window is active. parseerr is
    // cleared first, so that an error from an earlier parse is not taken for a new one.
    if (Form1->Active()) {
        Form1->getscreen();
        parseerr = 0;
        Form1->valueofchord(parseerr, parseindx);
        Form1->Key->SetFocus();
    }
    inscale = rowScale(row);
    // The record of input scales fills slots 1..20, counting up before it writes. Once 20 are in,
    // later scales still become inscale but are not recorded.
    if (Form1->contsetct < 20) {
        ++Form1->contsetct;
        Form1->contsetar[Form1->contsetct] = inscale;
    }
}

void TKeyPickForm::ChordlistClick(TObject *)
{
    if (!selectedRow())
        return;
    AddtoDropdownlistClick(nullptr);
    // The scale just added is the last entry, so it is the one selected before KeyfieldChange
    // takes it over.
    Form1->keyfield->setItemIndex(Form1->keyfield->Items().Count() - 1);
    Form1->KeyfieldChange(nullptr);
    // A generator window already on screen is left as it is; otherwise the scale restriction is
    // switched on first and the list is then run.
    if (!Generate->Visible()) {
        Generate->UseInScaleClick(nullptr);
        Form1->run2Click(nullptr);
    }
    listflats = useflats;
}

void TKeyPickForm::ChordList2Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    Textsubchords *x = extsubchords;
    // The same window also serves Negative Harmony. In that role it is closed first, and shown
    // again below with the settings for a scale.
    if (x->Showing() && x->Caption() == "Negative Harmony")
        x->Close();
    Generate->engine.ExtSubbool = false;
    showRestored(x);
    x->rl.historyVisible = true;
    x->rl.clearhVisible = true;
    x->rl.lcfVisible = false;
    x->rl.nhButtonVisible = true;
    x->rl.caption = "   " + selectedText();
    x->histUpDown->setEnabled(true);
    x->push();
    graphset = extscale = rowScale(row);
    if (kbVoicings())
        GuitarGraph->gmr2set = graphset;
    // Set before findlabext, together with extscale, so that the labels are worked out from the
    // scale.
    x->rl.fromscale = true;
    x->findlabext();
    // Keeps the page within 1..10 whatever the counter holds: 0 gives page 1 and 14 gives page 10.
    // The row's entry is then kept in that page's pair 61.
    const int page = std::clamp(x->rl.histUpDowncnt, 1, 10);
    x->rl.hispages[page].pairs[61] = {keysar[row].row, keysar[row].trans};
}

void TKeyPickForm::Keyboard1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    TPianoGraph *kb = PianoGraph;
    // With keepshow checked, the new scale is added to what the keyboard shows: {1, 5, 8} on
    // screen and {3, 5} chosen give {1, 3, 5, 8}.
    const bool combn = kb->keepshow->Checked();
    if (combn)
        aset = kb->pmr2set;
    graphset = rowScale(row);
    if (combn)
        graphset = pcset(graphset | aset);
    // Runs after the sets are united, so that flats or sharps are chosen for the notes actually
    // drawn.
    if (Form1->Cal->Checked())
        useflats = calculatedFlats(graphset, useflats);
    showRestored(kb);
    kb->loaddriv(0);
    midiplayer->setorig();
    kb->setformname(1);
}
