// The main window's commands: the windows it opens, the voicing views and auto-voicing spans,
// hints, File > "&New" and "Open Scorvex", and the close question.
#include "mainwindow/MainInputs.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/ShellLinks.h"
#include "mainwindow/SmallForms.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QFileInfo>
#include <QProcess>

namespace {
// What a View item or window button opens, and its extra step.
enum class Extra { None, Dotimer, Assembly };
// One row of the window table. `window` is a plain function pointer, so the captureless lambdas in
// the rows read their form variable when called, at the click, and not when the table is built.
struct ViewItem {
    const char *name;
    const char *caption;
    TForm *(*window)();
    // Step that openWindowItem() runs before it shows the window; None means just show it.
    Extra extra;
};

// The row order is an interface: a row's position is the index openWindowItem() takes, the
// position of its item in viewItems and the value of viewPlayer and viewAssembly. The table is
// built on the first call and then shared.
const std::array<ViewItem, 11> &viewTable()
{
    static const std::array<ViewItem, 11> items{{
        {"Player1", "Player", [] { return static_cast<TForm *>(midiplayer); }, Extra::Dotimer},
        {"Player21", "Player2", [] { return static_cast<TForm *>(zmidiplayer); }, Extra::Dotimer},
        {"Keyboard2", "Keyboard", [] { return static_cast<TForm *>(PianoGraph); }, Extra::None},
        {"Fretboard2", "Fretboard", [] { return static_cast<TForm *>(GuitarGraph); }, Extra::None},
        {"Assembly1", "Assembly", [] { return static_cast<TForm *>(SessionForm); }, Extra::Assembly},
        {"AccSlice1", "Acc Slice", [] { return static_cast<TForm *>(Form4); }, Extra::None},
        {"Arp11", "Arp1", [] { return static_cast<TForm *>(ArpForm); }, Extra::None},
        {"Arp21", "Arp2", [] { return static_cast<TForm *>(ArpF3); }, Extra::None},
        {"Arp31", "Arp3", [] { return static_cast<TForm *>(ArpF2); }, Extra::None},
        {"Arp1Alt1", "Arp1 Alt", [] { return static_cast<TForm *>(ArpForm2); }, Extra::None},
        {"GeneralMidi1", "General Midi", [] { return static_cast<TForm *>(Instrumentform); }, Extra::None},
    }};
    return items;
}
// Positions in viewTable() for the two window buttons: row 0 is "Player1", row 4 is "Assembly1".
// Moving or inserting rows above them means changing these numbers too.
constexpr int viewPlayer = 0, viewAssembly = 4;

TMenuItem *item(TMenuItem *parent, const std::string &name, const std::string &caption,
                TNotifyEvent onClick)
{
    auto *it = new TMenuItem(parent, name);
    it->setCaption(caption);
    it->OnClick = std::move(onClick);
    return it;
}

// The converter's program file as this platform names it.
const char *converterFileName()
{
#ifdef _WIN32
    // The extension is spelled out because OpenScorvex1Click() tests the path as a literal file
    // name, with nothing appended to it.
    return "scorvex.exe";
#else
    return "scorvex";
#endif
}

// Sets the control itself and then descends through its children, so one call on a form reaches
// every nested control.
void setHintsOf(TControl *c, bool on)
{
    c->setShowHint(on);
    for (TControl *child : c->Controls())
        setHintsOf(child, on);
}
}  // namespace

// Runs once, after the menus exist: View1, Keyboard1, Fretboard1, FretAutoVoicing1,
// KeyAutoVoicing1, Display1 and MainMenu1 are used here as parents or dereferenced. A second call
// would append to viewItems and skinMenu again and double the items.
void TForm1::buildShellCommands()
{
    // The two parts are joined with no separator between them, so ExeDir() has to end in one.
    converterPath = Application.ExeDir() + converterFileName();

    // The File menu with "&New" and "Open Scorvex" is built with the song file items
    // (buildFileMenu), so it stays one menu in one order.

    for (size_t i = 0; i < viewTable().size(); ++i) {
        const ViewItem &v = viewTable()[i];
        // The index is captured by value, since the loop variable is gone by the time the item is
        // clicked.
        viewItems.push_back(item(View1, v.name, v.caption, [this, i](TObject *) { openWindowItem(static_cast<int>(i)); }));
    }

    Keyboard1->setRadioItem(true);
    Keyboard1->setGroupIndex(5);
    Keyboard1->OnClick = [this](TObject *s) { Keyboard1Click(s); };
    Fretboard1->setRadioItem(true);
    Fretboard1->setGroupIndex(5);
    Fretboard1->OnClick = [this](TObject *s) { Fretboard1Click(s); };

    Frets1 = new TMenuItem(FretAutoVoicing1, "Frets1");
    Frets1->setCaption("Frets");
    // The tag is one less than the number of frets: tag 1 is "2 Frets", tag 4 is "5 Frets", tag 11
    // is "12 Frets". It is also the index into the 1-based fretItems and the value handed to
    // fretItemClick().
    for (int tag = 1; tag <= 11; ++tag) {
        TMenuItem *it = item(Frets1, "Frets" + std::to_string(tag + 1), std::to_string(tag + 1) + " Frets",
                             [this, tag](TObject *) { fretItemClick(tag); });
        it->setTag(tag);
        it->setRadioItem(true);
        it->setGroupIndex(6);
        fretItems[tag] = it;
    }
    fretItems[4]->setChecked(true);  // "5 Frets"
    Strings1 = new TMenuItem(FretAutoVoicing1, "Strings1");
    Strings1->setCaption("Strings");
    for (int tag = 1; tag <= 6; ++tag) {
        TMenuItem *it = item(Strings1, "String" + std::to_string(tag), std::to_string(tag),
                             [this, tag](TObject *) { stringItemClick(tag); });
        it->setTag(tag);
        // Unlike the fret and key spans, the strings get no radio group: each is a switch of its
        // own, and all six start on.
        it->setChecked(true);
        stringItems[tag] = it;
    }
    for (int i = 0; i < 4; ++i) {
        TMenuItem *it = item(KeyAutoVoicing1, "Keys" + std::to_string(i + 1), keySpanItems()[static_cast<size_t>(i)].caption,
                             [this, i](TObject *) { keySpanClick(i); });
        it->setRadioItem(true);
        it->setGroupIndex(7);
        // keySpanMenu counts from 1 while keySpanItems() and keySpanClick() count from 0, so i = 3
        // is stored at keySpanMenu[4].
        keySpanMenu[i + 1] = it;
    }
    keySpanMenu[1]->setChecked(true);

    Skins1 = new TMenuItem(Display1, "Skins1");
    Skins1->setCaption("Skins");
    for (int i = 0; i < skinItemCount; ++i)
        skinMenu.push_back(item(Skins1, "Skin" + std::to_string(i), skinItems()[static_cast<size_t>(i)].caption,
                                [this, i](TObject *) { skinItemClick(i); }));

    Text1 = new TMenuItem(MainMenu1->Items(), "Text1");
    Text1->setCaption("Text");
    ViewTextWin1 = item(Text1, "ViewTextWin1", "View Text Win", [](TObject *) { showRestored(TextForm); });
    PastetoTextWin1 = new TMenuItem(Text1, "PastetoTextWin1");
    PastetoTextWin1->setCaption("Paste to Text Win");
    RunList1 = item(PastetoTextWin1, "RunList1", "Run List", [this](TObject *s) { RunListClick(s); });
    extlist = item(PastetoTextWin1, "extlist", "Ext. List", [this](TObject *s) { extlistClick(s); });
    VarList = item(PastetoTextWin1, "VarList", "Var. List", [this](TObject *s) { VarListClick(s); });
    Inputslist = item(PastetoTextWin1, "Inputslist", "Inputs List", [this](TObject *s) { InputslistClick(s); });
    Fretlist = item(PastetoTextWin1, "Fretlist", "Keyboard", [this](TObject *s) { FretlistClick(s); });
    Fretboard001 = item(PastetoTextWin1, "Fretboard001", "Fretboard", [this](TObject *s) { Fretboard001Click(s); });

    Help1 = new TMenuItem(MainMenu1->Items(), "Help1");
    Help1->setCaption("Help");
    Contents1 = item(Help1, "Contents1", "Contents", [](TObject *) { showRestored(HelpForm); });
    About1 = item(Help1, "About1", "About", [](TObject *) { AboutBox->Show(); });
    onHints = item(Help1, "onHints", "Hints Off", [this](TObject *s) { onHintsClick(s); });

    Player1Button = new TButton(this, "Player1Button");
    Player1Button->setCaption("Player 1");
    Player1Button->setBounds(440, 420, 90, 25);
    Player1Button->OnClick = [this](TObject *s) { Player1ButtonClick(s); };
    AssemblyButton = new TButton(this, "AssemblyButton");
    AssemblyButton->setCaption("Assembly");
    AssemblyButton->setBounds(540, 420, 90, 25);
    AssemblyButton->OnClick = [this](TObject *s) { AssemblyButtonClick(s); };

    OnCloseQuery = [this](TObject *s, bool &can) { FormCloseQuery(s, can); };
    OnClose = [this](TObject *s) { FormClose(s); };
    // The other windows exist once the main window first shows: their hints follow the switch.
    OnShow = [this](TObject *) {
        // Static, so it outlives the call: hints are applied on the first show alone, and later
        // changes go through onHintsClick().
        static bool first = true;
        if (first)
            applyHints();
        first = false;
    };
}

// ---------------------------------------------------------------- opening windows

void TForm1::openWindowItem(int index)
{
    // The index is checked here because it selects a table row directly; one outside the table is
    // ignored.
    if (index < 0 || index >= static_cast<int>(viewTable().size()))
        return;
    const ViewItem &v = viewTable()[static_cast<size_t>(index)];
    if (v.extra == Extra::Dotimer)
        shelllink::setDotimer(true);
    if (v.extra == Extra::Assembly)
        shelllink::initbut();
    // The form is looked up only now, after the extra step has run.
    showRestored(v.window());
}

// The button also opens the Mix window.
void TForm1::Player1ButtonClick(TObject *)
{
    openWindowItem(viewPlayer);
    showRestored(voiceinfo);
}

void TForm1::AssemblyButtonClick(TObject *) { openWindowItem(viewAssembly); }

// ---------------------------------------------------------------- voicing views and spans

namespace {
// Shared by both "Voicings Played" commands. Both ticks are written outright, so the pair ends up
// the same whichever one was set before.
void voicingsPlayed(TMenuItem *tick, TMenuItem *untick)
{
    shelllink::untickStrum();
    tick->setChecked(true);
    untick->setChecked(false);
}
}  // namespace

void TForm1::Keyboard1Click(TObject *)
{
    voicingsPlayed(Keyboard1, Fretboard1);
    // Undoes the stay-on-top style that Fretboard1Click() sets. The fretboard window is not
    // hidden, it just no longer floats above the others.
    GuitarGraph->setFormStyle(fsNormal);
    shelllink::resetArp1Order();
}

void TForm1::Fretboard1Click(TObject *)
{
    voicingsPlayed(Fretboard1, Keyboard1);
    showRestored(GuitarGraph);
    GuitarGraph->setFormStyle(fsStayOnTop);
    shelllink::resetArp1Order();
}

void TForm1::fretItemClick(int tag)
{
    if (tag < 1 || tag > 11)
        return;
    // No other item is unticked here: the fret items share radio group 6, which keeps a single one
    // ticked.
    fretItems[tag]->setChecked(true);
    shelllink::setFretdis(fretSpan(tag));
}

void TForm1::stringItemClick(int tag)
{
    if (tag < 1 || tag > 6)
        return;
    // The new state is worked out once and used for both the tick and setStplay(), so menu and
    // playing cannot disagree. Nothing here stops the user from unticking all six strings.
    const bool on = !stringItems[tag]->Checked();
    stringItems[tag]->setChecked(on);
    shelllink::setStplay(tag, on);
}

void TForm1::keySpanClick(int index)
{
    if (index < 0 || index > 3)
        return;
    keySpanMenu[index + 1]->setChecked(true);
    // keydis has to be set first, because the "Spread" tick and neckpos below are both derived
    // from it.
    PianoGraph->keydis = keySpanItems()[static_cast<size_t>(index)].keydis;
    Spread1->setChecked(spreadFor(PianoGraph->keydis));
    // The position is the last one moved up by the new span: with lastneckpos 24 and keydis 12 it
    // becomes 36. The sum is an int, hence the cast back to 16 bits.
    PianoGraph->neckpos = static_cast<int16_t>(PianoGraph->lastneckpos + PianoGraph->keydis);
}

// ---------------------------------------------------------------- hints

void TForm1::onHintsClick(TObject *)
{
    onHints->setChecked(!onHints->Checked());
    // The caption names the state now in force, not what the next click will do. The keyboard
    // window's hintskbd carries the same text and must change along with it.
    const std::string caption = onHints->Checked() ? "Hints On" : "Hints Off";
    onHints->setCaption(caption);
    PianoGraph->hintskbd->setCaption(caption);
    applyHints();
}

void TForm1::applyHints()
{
    // The tick on the Help item is the one source of the hint state. A window takes part only if
    // it is in the list below, so a new window has to be added there; entries that are still null
    // are skipped.
    const bool on = onHints->Checked();
    // Windows not yet made take the hints when start-up has made them all.
    const std::initializer_list<TForm *> windows{
        midiplayer.made(), Generate.made(),       KeyPickForm.made(), Varianceform.made(),
        this,              PianoGraph.made(),     pianoroll.made(),   GuitarGraph.made(),
        extsubchords.made(), LayoutForm.made(),   Instrumentform.made(), voiceinfo.made(),
        Form4.made(),      Form5.made(),          syncarps.made(),    SessionForm.made(),
        ArpForm.made(),    ArpF3.made(),          ArpF2.made(),       HelpForm.made()};
    for (TForm *w : windows)
        if (w)
            setHintsOf(w, on);
}

// ---------------------------------------------------------------- File

void TForm1::New1Click(TObject *)
{
    // Empties the 16 chord texts and their names in curpage, then the key range and both note
    // filters. The per-input options are not reset in this method.
    for (int k = 1; k <= 16; ++k) {
        curpage.chords[k].clear();
        curpage.chnms[k].clear();
    }
    curpage.range.clear();
    curpage.restrict.clear();
    curpage.notrestrict.clear();
    // Cleared before setscreen(), so that anything this call sets off already finds the flag
    // false.
    userlib = false;
    setscreen();
}

void TForm1::OpenScorvex1Click(TObject *)
{
    // Only the converter installed beside this program: no search of PATH or the current folder,
    // no shell, no arguments.
    const QString program = QString::fromStdString(converterPath);
    const QFileInfo info(program);
    // isFile() matters beside isExecutable(): on Unix a folder called "scorvex" usually has its
    // execute bit set and would pass the other tests. The message shows the full path that was
    // tried.
    if (!info.isAbsolute() || !info.exists() || !info.isFile() || !info.isExecutable()) {
        ShowMessage("Scorvex was not found: " + converterPath);
        return;
    }
    // Started detached, the converter keeps running when this program closes. A false result tells
    // only that it could not be launched; how it ends later is not seen here.
    if (!QProcess::startDetached(program, QStringList()))
        ShowMessage("Scorvex could not be started: " + converterPath);
}

// ---------------------------------------------------------------- closing

// Also the end of File > Exit, which has stopped the arpeggiators and the clock before.
void TForm1::FormCloseQuery(TObject *, bool &CanClose)
{
    // ShowModal() holds the close until the dialog is answered, and the dialog is hidden if still
    // visible before the answer is judged.
    const int answer = SaveForm->ShowModal();
    if (SaveForm->Visible())
        SaveForm->Hide();
    // Only "No" keeps the window; a dialog closed any other way lets it close.
    CanClose = !SaveForm->answeredNo(answer);
}

void TForm1::FormClose(TObject *)
{
    // Playback is stopped first, and only if one of the two flags says something is running; the
    // timer is then switched off in either case.
    if (storeplay || midiplayer->repeatbool)
        shelllink::stopstoreplayClick();
    midiplayer->Timer1->setEnabled(false);
}
