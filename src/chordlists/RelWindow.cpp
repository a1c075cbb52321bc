/*
 * Builds the controls of the three relation-list windows and carries list content between them and
 * the RelList in rl. pull takes what the user can change into rl, push shows rl again, and build
 * runs a builder function between the two with an env snapshot of the other windows. A selected
 * row becomes a chord through rowchord and travels on in the global graphset, because the rellink
 * loaders take no chord argument. The row index must therefore be pulled, and graphset set, before
 * such a call. The axis handlers rebuild the negative-harmony and inverted lists along the chain
 * Extensions, Variance, Var2.
 */
#include "chordlists/RelWindow.h"

#include "chordlists/Extensions.h"
#include "chordlists/NoteColours.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "controls/HeldKeys.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int WINDOW_W = 450, WINDOW_H = 506;
}

// push and listDrawItem both take the ground colour from here, so the rows and the empty space
// below them match.
TColor relListBackground(bool dark) { return dark ? TColor{0x1A1515} : clWhite; }

TRelForm::TRelForm(RelKind k) : rl(k)
{
    // The size is set before buildControls wires OnResize, so this call cannot reach FormResize
    // while list is still null.
    setBounds(0, 0, WINDOW_W, WINDOW_H);
    buildControls();
}

void TRelForm::buildControls()
{
    neglab = new TLabel(this, "neglab");
    neglab->setCaption(isExt() ? "Select Key" : "Left List");
    neglab->setBounds(2, 8, 65, 15);
    neglab->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        neglabMouseUp(s, b, sh, x, y);
    };

    neglist = new TComboBox(this, "neglist");
    // An item's index is the axis number that neglistChange passes to neghFor. The names may
    // change between sharps and flats, but the order must not.
    for (int i = 0; i < 12; ++i)
        neglist->Items().Add(axisName(i, false));
    neglist->setText("--");
    neglist->setBounds(68, 4, 56, 21);
    neglist->OnChange = [this](TObject *s) { neglistChange(s); };
    neglist->OnDropDown = [this](TObject *s) { neglistDropDown(s); };

    scale1 = new TButton(this, "scale1");
    scale1->setCaption("Scale");
    scale1->setBounds(128, 4, 49, 22);
    if (isExt())
        scale1->setHint("Shows overall scale(s) of list results.");
    scale1->OnClick = [this](TObject *s) { scale1Click(s); };

    // In Var2 the pointers made in this block stay null, which is why push tests Label1 and
    // LargeCF before using them.
    if (!isVar2()) {
        nhButton = new TButton(this, isExt() ? "negh2" : "negh3");
        nhButton->setCaption("N.H.");
        nhButton->setBounds(178, 4, 43, 22);
        if (isExt()) {
            nhButton->Font().setStyle({fsUnderline});
            nhButton->setHint("Left click shows the Negative Harmony list from this list for the selected axis "
                              "(key) - click the Scale button to show key for N.H. . Right click for the "
                              "Inverted List . ");
        }
        nhButton->OnClick = [this](TObject *s) { nhButtonClick(s); };
        nhButton->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            nhButtonMouseUp(s, b, sh, x, y);
        };

        LargeCF = new TCheckBox(this, "LargeCF");
        LargeCF->setCaption(isExt() ? "Large Chords First" : "LCF");
        // The Extensions box shares the place of the axis controls: the two are never shown together.
        if (isExt())
            LargeCF->setBounds(8, 6, 150, 17);
        else
            LargeCF->setBounds(222, 6, 44, 17);
        LargeCF->setVisible(false);
        if (isExt()) {
            LargeCF->setEnabled(false);
            // LargeCFClick is not a member of TRelForm, so it is reached through the extsubchords
            // slot. The comparison makes sure the slot holds this very window.
            LargeCF->OnClick = [this](TObject *) {
                if (extsubchords == this)
                    extsubchords->LargeCFClick(nullptr);
            };
        }

        Label1 = new TLabel(this, "Label1");
        Label1->setCaption("History");
        Label1->setBounds(isExt() ? 226 : 300, 8, 44, 15);
        histUpDown = new TUpDown(this, isExt() ? "exhistUpDown" : "histUpDown");
        histUpDown->setMin(1);
        histUpDown->setMax(10);
        histUpDown->setBounds(isExt() ? 272 : 346, 3, 17, 24);
        // Only the direction of the click is passed on. The arrows' own position is overwritten by
        // push from rl.histPosition.
        histUpDown->OnClick = [this](TObject *, TUDBtnType b) { histClick(b == btNext); };
        if (isExt())
            histUpDown->setHint("Only chords from scales are added to History - menu item 'Chord List 2'.");
    }
    if (isExt()) {
        clearh = new TButton(this, "clearh");
        clearh->setCaption("Clear H.");
        clearh->setBounds(296, 4, 62, 22);
        clearh->OnClick = [this](TObject *) {
            if (extsubchords == this)
                extsubchords->clearhClick(nullptr);
        };
    }

    list = new TListBox(this, isExt() ? "extsublist" : isVar2() ? "varsublist2" : "varsublist");
    list->setStyle(lbOwnerDrawVariable);
    list->setItemHeight(17);
    list->Font().setHeight(12);
    list->Font().setStyle({fsBold});
    // The list starts 442 high (506 - 64), the same margin that FormResize keeps for the Variance
    // window.
    list->setBounds(0, 32, WINDOW_W - 4, WINDOW_H - 64);
    list->OnDrawItem = [this](TControl *c, int i, TRect r, TCanvas &cv) { listDrawItem(c, i, r, cv); };
    list->OnClick = [this](TObject *s) { listClick(s); };
    list->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { listMouseDown(s, b, sh, x, y); };
    list->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { listMouseUp(s, b, sh, x, y); };
    list->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { listMouseMove(s, sh, x, y); };
    buildPopup();
    // The right release opens the menu at its own place; the context event only picks the row.
    list->OnContextPopup = [this](TObject *, TPoint p, bool &handled) {
        if (!isVar2())
            listContextPopup(p.x, p.y);
        // Set for all three kinds, so the control opens no context menu of its own beside the one
        // from the right release.
        handled = true;
    };
    // A row still held down when the window goes away would sound on: hiding releases it.
    OnHide = [this](TObject *) {
        if (rowheld)
            listMouseUp(list, mbLeft, {}, downx, downy);
    };
    // Var2 gets no double click, key, resize, close or wheel handling; its list only plays, draws
    // and opens its menu.
    if (!isVar2()) {
        list->OnDblClick = [this](TObject *s) { listDblClick(s); };
        list->OnKeyPress = [this](TObject *, char &k) { listKeyPress(k); };
        list->OnKeyUp = [this](TObject *, uint16_t &k, TShiftState) { listKeyUp(k); };
        OnResize = [this](TObject *s) { FormResize(s); };
        OnClose = [this](TObject *s) { FormClose(s); };
        OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
        // The turn is reported as handled even when FormMouseWheel ignores it for want of Shift.
        OnMouseWheelUp = [this](TObject *, TShiftState sh, int, int, bool &h) { FormMouseWheel(true, sh); h = true; };
        OnMouseWheelDown = [this](TObject *, TShiftState sh, int, int, bool &h) { FormMouseWheel(false, sh); h = true; };
    }
    if (isExt())
        setFormStyle(fsStayOnTop);
    else if (!isVar2())
        setHint("Middle click shows the scale(s) for a negative harmony or invert list,");
}

void TRelForm::FormCreate()
{
    // The derived constructor has already set the window's caption. It is copied in first because
    // the closing push writes rl.caption back to the window.
    rl.caption = Caption();
    rl.create(Form1 && Form1->drkskn);
    rl.historyVisible = !isExt();
    rl.clearhVisible = false;
    rl.negVisible = true;
    rl.nhButtonVisible = true;
    // extscale is shared between the windows, so creating Var2 must leave it as it is.
    if (!isVar2())
        extscale = ALLCLASSES;
    push();
}

// Covers just the values a user or another window can change in the controls. Call it before
// rowchord or a builder, which work from rl and would otherwise see an old row.
void TRelForm::pull()
{
    rl.caption = Caption();
    rl.itemIndex = list->ItemIndex();
    if (LargeCF && isExt())
        rl.lcfed = LargeCF->Checked();
}

// Shows rl in the controls. Anything changed in the controls since the last pull, such as the
// selected row, is overwritten here.
void TRelForm::push()
{
    setCaption(rl.caption);
    TStrings &items = list->Items();
    // The rows are refilled only when the count or a text differs, so an unchanged list is not
    // cleared and rebuilt. With unequal counts the loop does not run at all.
    bool same = items.Count() == static_cast<int>(rl.items.size());
    for (int i = 0; same && i < items.Count(); ++i)
        same = items.Strings(i) == rl.items[static_cast<size_t>(i)];
    if (!same) {
        items.Clear();
        for (const std::string &t : rl.items)
            items.Add(t);
    }
    // This follows the refill because the index refers to the new rows.
    list->setItemIndex(rl.itemIndex);
    list->setColor(relListBackground(Form1 && Form1->drkskn));
    neglist->setVisible(rl.negVisible);
    neglab->setVisible(rl.negVisible);
    scale1->setVisible(rl.negVisible);
    if (isExt())
        nhButton->setVisible(rl.nhButtonVisible);
    // The label and the arrows are created together, so one test covers both.
    if (Label1) {
        Label1->setVisible(rl.historyVisible);
        histUpDown->setVisible(rl.historyVisible);
        // The arrows' minimum is 1, so a history position of 0 is shown as 1.
        histUpDown->setPosition(std::max(rl.histPosition, 1));
    }
    if (clearh)
        clearh->setVisible(rl.clearhVisible);
    // The Variance window's box is left out here and stays hidden, as buildControls made it.
    if (LargeCF && isExt()) {
        LargeCF->setVisible(rl.lcfVisible);
        LargeCF->setEnabled(rl.lcfEnabled);
    }
    // Needed even when the texts were the same, because the note colours in rl may have changed
    // without them.
    list->Invalidate();
}

// Gathers a fresh snapshot for one build. A window that does not exist leaves its fields at the
// RelEnv defaults. p1 and p2 are pointers to the live selectors, so a builder can act on them,
// while the flags beside them are copies.
RelEnv TRelForm::env()
{
    RelEnv e;
    if (Form1) {
        e.FilterOff = Form1->FilterOff->Checked();
        e.LargeChordsFirst = Form1->LargeChordsFirst1->Checked();
        e.allcomb = Form1->allcomb;
        e.Keyboard1 = Form1->Keyboard1->Checked();
        e.Cal = Form1->Cal->Checked();
        e.drkskn = Form1->drkskn;
    }
    if (Generate) {
        const GenEngine &g = Generate->engine;
        e.aquared = g.opt.aquared;
        e.colorovrrdbool = g.colorovrrdbool;
        e.colorovrrdset = g.colorovrrdset;
        e.allinset = g.allinset;
        e.ExtSubbool = g.ExtSubbool;
        e.ExtSubset = g.ExtSubset;
        e.ExtSubnum = g.ExtSubnum;
        e.romanindx = g.romanindx;
        // With no tonic selected the index -1 becomes 0, whereas outlistSel below keeps its -1.
        e.tonic2Index = std::max(Generate->tonic2->ItemIndex(), 0);
        e.outlistSel = Generate->outlist->ItemIndex();
        e.generatorShowing = Generate->Visible();
    }
    e.modarpset = rellink::modarpset();
    e.gmr2set = rellink::gmr2set();
    e.p2active = p2active;
    e.p1 = &rellink::selector(false);
    e.p2 = &rellink::selector(true);
    return e;
}

// Both lists are pulled before f runs and pushed after it, since a builder may write to either.
// When this is the Extensions window, f receives the same object twice, so writes through one
// parameter show in the other.
void TRelForm::build(const std::function<void(RelList &, RelList &, const RelEnv &)> &f)
{
    TRelForm *ext = extsubchords;
    pull();
    if (ext && ext != this)
        ext->pull();
    // Stands in when there is no Extensions window: f always gets a valid second list, and
    // whatever it writes there is dropped.
    RelList none(RelKind::Extensions);
    f(rl, ext ? ext->rl : none, env());
    push();
    if (ext && ext != this)
        ext->push();
}

void TRelForm::defextcolorar(pcset set, int row)
{
    ::defextcolorar(rl, env(), set, row);
    // A repaint is enough, without push, because listDrawItem reads the colours from rl each time
    // it draws.
    list->Invalidate();
}

void TRelForm::defextcolormod(pcset accent, pcset set, int row)
{
    ::defextcolormod(rl, env(), accent, set, row);
    list->Invalidate();
}

bool TRelForm::selectedChord(pcset &chord)
{
    pull();
    return rowchord(rl, chord);
}

// ---------------------------------------------------------------- window events

void TRelForm::FormClose(TObject *)
{
    if (isVar2())
        return;
    // The selector of the active player is pointed at row genlistnum + 1. The caption is cleared
    // in the window and in rl alike, or a later push would bring the old one back.
    if (!isExt()) {
        rellink::selector(p2active).point(genlistnum + 1, 0, false);
        setCaption("");
        rl.caption.clear();
    } else if (!p2active) {
        rellink::selector(false).point(genlistnum + 1, 0, false);
    }
}

void TRelForm::FormResize(TObject *)
{
    if (isVar2())
        return;
    // For the Variance window a height of 600 gives a list of 536. The Extensions window uses a
    // margin of 71, giving 529, and leaves the list height alone while it shows a negative-harmony
    // or inverted list.
    if (!isExt())
        list->setHeight(Height() - 64);
    else if (!(Caption() == "Negative Harmony" || Caption() == "Invert List") && Height() != WINDOW_H)
        list->setHeight(Height() - 71);
}

void TRelForm::FormMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    pull();
    if (Button != mbMiddle || !rl.nhMode())
        return;
    graphset = rl.alset;
    rellink::scaleList();
}

// Zooms only with Shift held and Player 1 present. The steps are not exact inverses: a size of 200
// goes up to 210 and comes back down to 199.5 before rounding.
void TRelForm::FormMouseWheel(bool up, TShiftState Shift)
{
    if (!Shift.has(ssShift) || !midiplayer)
        return;
    // One zoom step per count of Player 1's clock, shared with every other window's wheel.
    if (midiplayer->lastarpseqtim != midiplayer->arpseqtim)
        ScaleBy(up ? 105 : 95, 100);
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
}

// ---------------------------------------------------------------- list events

void TRelForm::listClick(TObject *)
{
    pull();
    pcset chord;
    if (!rowchord(rl, chord))
        return;  // no row selected: nothing to take
    if (PianoGraph)
        PianoGraph->UseReplace->setChecked(false);
    const bool fret = Form1 && Form1->Fretboard1->Checked();
    if (kb1on || kbfbon || (PianoGraph && PianoGraph->mvonpnt->Checked())) {
        graphset = chord;
        // lastindx counts rows from 1, so item 0 is stored as 1.
        rl.lastindx = rl.itemIndex + 1;
        if (fret) {
            rellink::fretLoaddriv();
        } else {
            // The chord is widened with the classes in accumset before the keyboard is loaded. A
            // chord 0x091 with an accumset of 0x004 loads as 0x095.
            if (PianoGraph && PianoGraph->keepshow->Checked())
                graphset = static_cast<pcset>(graphset | (midiplayer ? midiplayer->accumset : pcset(0)));
            rellink::keyboardLoaddriv();
            if (midiplayer)
                midiplayer->setorig();
        }
    }
    // graphset returns to the bare chord here, dropping any accumset classes added above; the
    // keyboard has already been loaded with them.
    if (!p2active) {
        graphset = chord;
        return;
    }
    // From here on Player 2 is active, and only the Extensions list acts on it.
    if (!isExt())
        return;
    // With RepClick on, the click replaces notes: through notplayeddn when a keyboard or fretboard
    // is on, otherwise through AllChannels1Click. Without it the chord is only placed in graphset.
    if (zmidiplayer && zmidiplayer->RepClick->Checked()) {
        if (kb1on || kbfbon) {
            rellink::notplayeddn(fret, Generate ? Generate->outputchan : 1);
        } else {
            AllChannels1Click(nullptr);
            if (PianoGraph)
                PianoGraph->playvconly->setChecked(false);
        }
        if (Generate)
            Generate->docopchan = false;
    } else {
        graphset = chord;
    }
}

void TRelForm::listDblClick(TObject *)
{
    pull();
    pcset chord;
    // The double click is ignored while the generator plays, so graphset does not change under it.
    if (!rowchord(rl, chord) || kblink::genPlay())
        return;
    graphset = chord;
}

void TRelForm::listContextPopup(int X, int Y)
{
    // The existing-rows-only flag makes a point below the last row give -1, which clears the
    // selection.
    const int at = list->ItemAtPos(X, Y, true);
    list->setItemIndex(at);
    rl.itemIndex = at;
    // Replacing a channel is offered only while a store is running or Player 1 repeats.
    if (!isVar2())
        StoretoChannel1->setEnabled(storeplay || (midiplayer && midiplayer->repeatbool));
}

void TRelForm::listKeyPress(char Key)
{
    // A store key held a moment too long would stop the take it started and start another.
    if (keyPressRepeats())
        return;
    rellink::tickStoreRealTime();  // every key press stores in real time
    // The keys follow the keyboard rows onto the store buttons' captions: 1 to 0 give 1 to 10, q
    // to y give 11 to 16, and u to c give 21 to 36. Captions 17 to 20 have no key. Capitals match
    // nothing.
    static const struct { char key; const char *caption; } table[] = {
        {'1', "1"},  {'2', "2"},  {'3', "3"},  {'4', "4"},  {'5', "5"},  {'6', "6"},  {'7', "7"},
        {'8', "8"},  {'9', "9"},  {'0', "10"}, {'q', "11"}, {'w', "12"}, {'e', "13"}, {'r', "14"},
        {'t', "15"}, {'y', "16"}, {'u', "21"}, {'i', "22"}, {'o', "23"}, {'p', "24"}, {'a', "25"},
        {'s', "26"}, {'d', "27"}, {'f', "28"}, {'g', "29"}, {'h', "30"}, {'j', "31"}, {'k', "32"},
        {'l', "33"}, {'z', "34"}, {'x', "35"}, {'c', "36"},
    };
    // The Extensions window keeps h and i from storing. Both tests must come before the table,
    // which would send them to buttons 30 and 22.
    if (isExt() && Key == 'h')
        return;
    if (isExt() && Key == 'i') {
        rellink::gridInvertSelect();
        return;
    }
    for (const auto &t : table)
        if (t.key == Key) {
            rellink::storeButton(t.caption);
            return;
        }
}

void TRelForm::listKeyUp(uint16_t Key)
{
    if (Key == VK_ESCAPE || Key == VK_SPACE || Key == VK_END)
        rellink::stopStoring();
}

void TRelForm::listDrawItem(TControl *, int Index, TRect Rect, TCanvas &Canvas)
{
    if (Index < 0 || Index >= list->Count())
        return;
    const std::string text = list->Items().Strings(Index);
    if (text.empty())
        return;
    const bool dark = Form1 && Form1->drkskn;
    // A skin changed since the list was filled: the rest of the list's ground follows the rows',
    // once this paint is over.
    if (list->Color() != relListBackground(dark))
        QTimer::singleShot(0, list->widget(), [this] { list->setColor(relListBackground(Form1 && Form1->drkskn)); });
    // The row's own background keeps the note colours readable whatever the skin.
    if (!(list->ItemIndex() == Index))
        Canvas.Brush().setColor(relListBackground(dark));
    // A selected row is filled with the brush the canvas arrived with, so its highlight survives.
    Canvas.FillRect(Rect);
    // Later rows get their background only, which keeps the row index into extcolorar between 1
    // and 200.
    if (Index >= 200)
        return;
    const int row = Index + 1;
    const int last = std::min<int>(rl.tr().drawChars, static_cast<int>(text.size()));
    bool names = false;
    int cell = 0;
    // Columns count from 1 and each note cell is three wide, so columns 1, 4 and 7 start cells 1,
    // 2 and 3 and the characters after them keep the cell's colour. The first dash ends the notes.
    // It is tested before the cell start, so a dash in column 10 is drawn in the plain colour.
    for (int c = 1; c <= last; ++c) {
        const char ch = text[static_cast<size_t>(c - 1)];
        if (!names && ch == '-') {
            names = true;
            Canvas.Font().setColor(dark ? clWhite : clBlack);
        } else if (!names && c % 3 == 1) {
            ++cell;
            // A row built under another skin shows its notes in this one's pair of colours.
            Canvas.Font().setColor(cell <= 61 ? noteColourOn(rl.extcolorar[row][cell], dark) : (dark ? clWhite : clBlack));
        }
        // Each character gets its own 10 pixel step, so the columns line up whatever the font's
        // letter widths; column 4 starts at Rect.Left + 40.
        if (ch != ' ')
            Canvas.TextOut(Rect.Left + 10 * c, Rect.Top + 1, std::string(1, ch));
    }
}

// ---------------------------------------------------------------- history

void TRelForm::histClick(bool next)
{
    if (isVar2())
        return;
    // The history functions work on this window's list alone, so pull and push suffice and build
    // is not needed.
    pull();
    const RelEnv e = env();
    if (isExt())
        exhistUpDownClick(rl, e, next);
    else
        histUpDownClick(rl, e, next);
    push();
}

// ---------------------------------------------------------------- axis key and chain

void TRelForm::neglistChange(TObject *)
{
    // Typed text has no item index, so it is looked up by name and the matching item is then
    // selected.
    int idx = neglist->ItemIndex();
    if (idx < 0) {
        idx = axisIndexOf(neglist->Text());
        if (idx < 0)
            return;  // text naming no key keeps the axis as it was
        neglist->setItemIndex(idx);
    }
    // The new axis is stored before any rebuild, and also when nothing is rebuilt, so a later
    // build finds it.
    if (Form1)
        Form1->negh = neghFor(idx);
    rl.idd = idx;
    pull();
    // A list is rebuilt only while its source is on screen: the generator for the Extensions
    // window, the Extensions window for the other two.
    const bool feeding = isExt() ? (Generate && Generate->Visible()) : (extsubchords && extsubchords->Visible());
    if (!feeding || !Form1)
        return;
    // The number names the list to be rebuilt: 1 for Extensions, 2 for Variance, 3 for Var2.
    const int which = isExt() ? 1 : isVar2() ? 3 : 2;
    if (rl.caption == "Negative Harmony") {
        if (which == 1)
            Form1->updatenhClick(nullptr);
        else if (which == 2)
            Form1->updatenh2();
        else
            Form1->updatenh3();
    } else if (rl.caption == "Invert List") {
        rellink::invertList(which);
    }
}

// The names follow useflats as it stands when the box opens. The selected index, or the typed text
// when there is none, is put back after the renaming.
void TRelForm::neglistDropDown(TObject *)
{
    const int keep = neglist->ItemIndex();
    const std::string text = neglist->Text();
    for (int i = 0; i < 12; ++i)
        neglist->Items().setStrings(i, axisName(i, useflats));
    neglist->setItemIndex(keep);
    if (keep < 0)
        neglist->setText(text);
}

void TRelForm::renameAxisItems(bool flats)
{
    const int keep = neglist->ItemIndex();
    // These are the black keys counted from C; the other seven names are not touched.
    for (int i : {1, 3, 6, 8, 10})
        neglist->Items().setStrings(i, axisName(i, flats));
    neglist->setItemIndex(keep);
}

void TRelForm::neglabMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // The caption is itself the state of this switch; no separate flag is kept here.
    neglab->setCaption(neglab->Caption() == "Left List" ? "Main List" : "Left List");
}

void TRelForm::nhButtonClick(TObject *)
{
    if (!Form1)
        return;
    // The button fills the next list in the chain, not its own: list 2 from the Extensions window,
    // list 3 from the Variance window.
    if (isExt()) {
        rl.fromscale = true;
        Form1->updatenh2();
    } else {
        Form1->updatenh3();
    }
}

void TRelForm::nhButtonMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The left button is served by OnClick, so this test keeps one left click from building both
    // lists.
    if (Button != mbRight)
        return;
    if (isExt()) {
        rl.fromscale = true;
        rellink::invertList(2);
    } else {
        rellink::invertList(3);
    }
}

void TRelForm::scale1Click(TObject *)
{
    pull();
    if (!rl.nhMode())
        return;
    // scaleList takes its chord from graphset, so the current one is set aside, replaced by the
    // list's overall set for the call, and put back.
    const pcset pmr2set = graphset;
    graphset = rl.alset;
    rellink::scaleList();
    graphset = pmr2set;
}
