/*
 * Builds the main window and puts it into its starting state. The constructor creates the menus
 * first, then the controls and shell commands, and last the MIDI input and skin manager; events
 * are tied to the form's handler methods through small lambdas. FormCreate is a separate, later
 * step, because it writes to those menus and controls and fills the tables for names, key and fret
 * positions and note reflection. The same form also resets the pairing marks in the stored note
 * lists that the player uses.
 */
#include "mainwindow/MainInputs.h"
#include "mainwindow/KeyModes.h"

#include "mainwindow/ChordLib.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

FormSlot<TForm1> Form1;

// Only a minimized form has its state changed, so a maximized one stays maximized when it is shown
// again. The pointer is used without a check and must not be null.
void showRestored(TForm *f)
{
    if (f->WindowState() == wsMinimized)
        f->setWindowState(wsNormal);
    f->Show();
}

// The order matters: buildMenus runs while the members filled by buildControls are still unset, so
// nothing called from it may touch those controls.
TForm1::TForm1()
{
    setName("Form1");
    setCaption("Quorvantix Norva");
    setBounds(40, 40, 900, 590);
    buildMenus();
    buildControls();
    buildShellCommands();
    MidiInput1 = new TMidiInput();
    // The main window's component uses smaller system-exclusive buffers than the default.
    MidiInput1->setSysexBufferSize(4096);
    sSkinManager1 = new TsSkinManager();
}

// These two objects are created without an owner argument, unlike the menus and controls, so the
// form releases them itself.
TForm1::~TForm1()
{
    delete MidiInput1;
    delete sSkinManager1;
}

// Each entry receives its parent item in its constructor. Start ticks are set partly here
// (ByTypes, Spread2, Default) and partly in FormCreate (Cal, Keyboard1), so a change to the
// defaults may need both places.
void TForm1::buildMenus()
{
    MainMenu1 = new TMainMenu(this);
    setMenu(MainMenu1);

    Edit1Menu = new TMenuItem(MainMenu1->Items(), "Edit1Menu");
    Edit1Menu->setCaption("Edit");
    Copyall1 = new TMenuItem(Edit1Menu, "Copyall1");
    Copyall1->setCaption("Copy Page");
    Copyall1->OnClick = [this](TObject *s) { Copyall1Click(s); };
    Pasteall1 = new TMenuItem(Edit1Menu, "Pasteall1");
    Pasteall1->setCaption("Paste  Page");
    Pasteall1->OnClick = [this](TObject *s) { Pasteall1Click(s); };

    View1 = new TMenuItem(MainMenu1->Items(), "View1");
    View1->setCaption("View");
    Record1 = new TMenuItem(View1, "Record1");
    Record1->setCaption("Export Record");
    Record1->OnClick = [this](TObject *s) { Record1Click(s); };
    Mix1 = new TMenuItem(View1, "Mix1");
    Mix1->setCaption("Mix");
    Mix1->OnClick = [this](TObject *s) { Mix1Click(s); };
    PianoRoll1 = new TMenuItem(View1, "PianoRoll1");
    PianoRoll1->setCaption("Piano Roll");
    PianoRoll1->OnClick = [this](TObject *s) { PianoRoll1Click(s); };

    Display1 = new TMenuItem(MainMenu1->Items(), "Display1");
    Display1->setCaption("Display    ");
    Keyboard1 = new TMenuItem(Display1, "Keyboard1");
    Keyboard1->setCaption("Keyboard Voicings Played");
    Fretboard1 = new TMenuItem(Display1, "Fretboard1");
    Fretboard1->setCaption("Fretboard Voicings Played");
    RomanNumerals = new TMenuItem(Display1, "RomanNumerals");
    RomanNumerals->setCaption("Roman Numerals");
    RomanNumerals->setVisible(false);

    Letters1 = new TMenuItem(Display1, "Letters1");
    Letters1->setCaption("Letters");
    // Group index 3 ties the three spellings into one radio set. The sort items use 4, the input
    // devices 2 and the output devices 1, so a new radio set needs a number of its own.
    auto spelling = [this](const char *name, const char *caption) {
        auto *it = new TMenuItem(Letters1, name);
        it->setCaption(caption);
        it->setRadioItem(true);
        it->setGroupIndex(3);
        return it;
    };
    Sharps1 = spelling("Sharps1", "Sharps");
    Sharps1->OnClick = [this](TObject *s) { Sharps1Click(s); };
    Flats1 = spelling("Flats1", "Flats");
    Flats1->OnClick = [this](TObject *s) { Flats1Click(s); };
    Cal = spelling("Cal", "Calculated");
    Cal->OnClick = [this](TObject *s) { CalClick(s); };

    // Never shown: interval numbers are always counted from the page's root.
    IntervalRoots1 = new TMenuItem(Display1, "IntervalRoots1");
    IntervalRoots1->setCaption("---Interval Numbers Starting");
    IntervalRoots1->setVisible(false);
    IntervalRoots1->setEnabled(false);
    static const char *const roots[12] = {"A",  "A+", "B", "C", "C+", "D",
                                          "D+", "E",  "F", "F+", "G", "G+"};
    // Slots 1 to 12 are used and slot 0 is not, hence roots[i - 1]. These items count from A, so C
    // is item 4, whereas the pitch classes in posneck count from D.
    for (int i = 1; i <= 12; ++i) {
        intervalRootItems[i] = new TMenuItem(IntervalRoots1);
        intervalRootItems[i]->setCaption(roots[i - 1]);
    }

    SortOutput1 = new TMenuItem(Display1, "SortOutput1");
    SortOutput1->setCaption("Sort Output List");
    // The handler comes in as a member function pointer and is captured by value, so the click
    // lambda stays valid after buildMenus has returned.
    auto sortItem = [this](const char *name, const char *caption, void (TForm1::*h)(TObject *)) {
        auto *it = new TMenuItem(SortOutput1, name);
        it->setCaption(caption);
        it->setRadioItem(true);
        it->setGroupIndex(4);
        it->OnClick = [this, h](TObject *s) { (this->*h)(s); };
        return it;
    };
    ByTypes = sortItem("ByTypes", "By Types", &TForm1::ByTypesClick);
    ByRoots1 = sortItem("ByRoots1", "By Roots", &TForm1::ByRoots1Click);
    ByNotes = sortItem("ByNotes", "By Notes 1", &TForm1::ByNotesClick);
    ByNotes2 = sortItem("ByNotes2", "By Notes 2", &TForm1::ByNotes2Click);
    ByTypes->setChecked(true);

    // Unlike sortItem this sets no radio flag or group, so each of these items is ticked
    // independently of the others. None of them is ticked here.
    auto toggle = [this](const char *name, const char *caption, void (TForm1::*h)(TObject *)) {
        auto *it = new TMenuItem(Display1, name);
        it->setCaption(caption);
        it->OnClick = [this, h](TObject *s) { (this->*h)(s); };
        return it;
    };
    LargeChordsFirst1 = toggle("LargeChordsFirst1", "Large Chords First", &TForm1::LargeChordsFirst1Click);
    Include12 = toggle("Include12", "Include 1...2  Note Outputs", &TForm1::Include12Click);
    Catagorize = toggle("Catagorize", "Categorize Output Under Scales", &TForm1::CatagorizeClick);
    gmselect = toggle("gmselect", "Use General Midi [Int] Selectors", &TForm1::gmselectClick);

    FretAutoVoicing1 = new TMenuItem(Display1, "FretAutoVoicing1");
    FretAutoVoicing1->setCaption("Fretboard Auto Voicing");
    Spread2 = new TMenuItem(FretAutoVoicing1, "Spread2");
    Spread2->setCaption("Spread");
    // Fretboard spread starts ticked and keyboard spread does not. By the rule in spreadFor, an
    // unticked keyboard "Spread" goes with the narrowest span, 180.
    Spread2->setChecked(true);
    Spread2->OnClick = [this](TObject *s) { Spread2Click(s); };
    KeyAutoVoicing1 = new TMenuItem(Display1, "KeyAutoVoicing1");
    KeyAutoVoicing1->setCaption("Keyboard Auto Voicing");
    Spread1 = new TMenuItem(KeyAutoVoicing1, "Spread1");
    Spread1->setCaption("Spread");
    Spread1->OnClick = [this](TObject *s) { Spread1Click(s); };

    MidiIn1 = new TMenuItem(MainMenu1->Items(), "MidiIn1");
    MidiIn1->setCaption("Midi In    ");
    Defain = new TMenuItem(MidiIn1, "Defain");
    Defain->setCaption("Receive Midi Clock ");
    Defain->setEnabled(false);
    Defain->OnClick = [this](TObject *s) { DefainClick(s); };
    // One hidden item is made per device number 0 to 20, captioned with that number. Each lambda
    // captures its own copy of d, so item 7 still reports 7 after the loop has ended. The handlers
    // and array slots share this numbering, so a device above 20 has no item.
    for (int d = 0; d <= 20; ++d) {
        auto *it = new TMenuItem(MidiIn1);
        it->setCaption(std::to_string(d));
        it->setRadioItem(true);
        it->setGroupIndex(2);
        it->setVisible(false);
        it->OnClick = [this, d](TObject *) { MidiInItemClick(d); };
        midiInItems[d] = it;
    }

    MidiDevice1 = new TMenuItem(MainMenu1->Items(), "MidiDevice1");
    MidiDevice1->setCaption("Midi Out    ");
    // The default device is reported as -1 because 0 already belongs to the first numbered item.
    // It shares group 1 with the numbered outputs, so it and they form a single choice.
    Default = new TMenuItem(MidiDevice1, "Default");
    Default->setCaption("          Default");
    Default->setRadioItem(true);
    Default->setGroupIndex(1);
    Default->setChecked(true);
    Default->OnClick = [this](TObject *) { MidiOutItemClick(-1); };
    for (int d = 0; d <= 20; ++d) {
        auto *it = new TMenuItem(MidiDevice1);
        it->setCaption(std::to_string(d));
        it->setRadioItem(true);
        it->setGroupIndex(1);
        it->setVisible(false);
        it->OnClick = [this, d](TObject *) { MidiOutItemClick(d); };
        midiOutItems[d] = it;
    }
    // Called only after both device arrays are filled, so every slot from 0 to 20 already points
    // to an item.
    watchPortMenus();
    buildFileMenu();
    // This runs before buildControls, so the buttons and edit boxes are still unset here; handlers
    // bound now may use them only when an event arrives later.
    keymodes::wire(*this);
}

// Layout: the 16 inputs with their names down the left half, the key field above them; the
// page and input spins, the options of the selected input and the list options on the right.
void TForm1::buildControls()
{
    // The helper fixes the height at 25 and leaves the click handler to the caller, because each
    // button has a different one.
    auto button = [this](const char *name, const char *caption, int x, int y, int w) {
        auto *b = new TButton(this, name);
        b->setCaption(caption);
        b->setBounds(x, y, w, 25);
        return b;
    };
    run2 = button("run2", "Run List", 8, 8, 80);
    run2->OnClick = [this](TObject *s) { run2Click(s); };
    Key = button("Key", "Scales", 94, 8, 70);
    Key->OnClick = [this](TObject *s) { KeyClick(s); };
    // The component name "Keyboard" differs from the member name KeyboardButton, so a lookup by
    // name has to use the former. The fretboard button follows the same pattern.
    KeyboardButton = button("Keyboard", "Keyboard", 170, 8, 75);
    KeyboardButton->OnClick = [this](TObject *s) { keyButtonClick(s); };
    FretboardButton = button("Fretboard", "Fretboard", 251, 8, 75);
    FretboardButton->OnClick = [this](TObject *s) { fretButtonClick(s); };
    Clearall = button("Clearall", "&Clear Checks", 332, 8, 95);
    Clearall->OnClick = [this](TObject *s) { ClearallClick(s); };

    buildFields();
    buildInputs();
    buildOptions();
    buildNegHarmButton();
}

namespace {
// Shared by buildFields and keyfieldHome, so the box returns to exactly where it was built. The
// arguments are left, top, width and height: the right edge is 338, which leaves 6 pixels before
// the Delete button at 344.
constexpr TRect KEYFIELD_HOME = Bounds(8, 56, 330, 22);
}

// Brings the scale box back after it has been placed on another parent. The parent is set first
// because the bounds are relative to it, and the box is made visible last so that it appears in
// its final place.
void TForm1::keyfieldHome()
{
    keyfield->setParent(this);
    keyfield->setBounds(KEYFIELD_HOME.Left, KEYFIELD_HOME.Top, KEYFIELD_HOME.Width(), KEYFIELD_HOME.Height());
    keyfield->setVisible(true);
}

void TForm1::buildFields()
{
    keyfield = new TComboBox(this, "keyfield");
    keyfield->setBounds(KEYFIELD_HOME.Left, KEYFIELD_HOME.Top, KEYFIELD_HOME.Width(), KEYFIELD_HOME.Height());
    keyfield->setHint("Drop Down input scale list selected from the scale list. Will be moved to "
                      "the main list heading when generated. Right-click for menu.");
    keyfield->OnChange = [this](TObject *s) { KeyfieldChange(s); };
    keyfield->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        keyfieldMouseDown(s, b, sh, x, y);
    };
    Deletev = new TButton(this, "Deletev");
    Deletev->setCaption("Delete");
    Deletev->setBounds(344, 55, 60, 24);
    Deletev->OnClick = [this](TObject *s) { DeletevClick(s); };

    // Field and label are passed as references to pointers, so the helper fills the form's own
    // members. It attaches the handlers both note fields share; those that differ, change and
    // double click, are attached after the two calls, when the pointers are set.
    auto notefield = [this](TEdit *&field, TLabel *&label, const char *name, const char *caption,
                            const char *hint, int x) {
        label = new TLabel(this, std::string(name) + "Label");
        label->setCaption(caption);
        label->setBounds(x, 488, 200, 16);
        field = new TEdit(this, name);
        field->setBounds(x, 506, 200, 22);
        field->setHint(hint);
        field->Font().setName("Courier New");
        // The key is passed on by reference here and in OnKeyPress, so the handler can change or
        // cancel it before the edit box acts on it.
        field->OnKeyDown = [this](TObject *s, uint16_t &k, TShiftState sh) { notefieldKeyDown(s, k, sh); };
        field->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int yy) {
            notefieldMouseDown(s, b, sh, xx, yy);
        };
        field->OnKeyPress = [this](TObject *s, char &k) { notefieldKeyPress(s, k); };
    };
    notefield(restrictfield, restrictLabel, "restrictfield", "&Having Notes ",
              "Filters chord and scale lists to contain notes - paste to window from keybd or fretbd.", 8);
    notefield(notrestrictfield, notrestrictLabel, "notrestrictfield", "&Not Having Notes",
              "Filters chord and scale lists to not contain notes - paste to window from keybd or fretbd.",
              216);
    restrictfield->OnChange = [this](TObject *s) { restrictfieldChange(s); };
    notrestrictfield->OnChange = [this](TObject *s) { notrestrictfieldChange(s); };
    restrictfield->OnDblClick = [this](TObject *s) { restrictfieldDblClick(s); };
    notrestrictfield->OnDblClick = [this](TObject *s) { notrestrictfieldDblClick(s); };
}

void TForm1::buildInputs()
{
    // Row k starts at 88 + 24 * (k - 1), so row 1 is at 88 and row 16 at 448. With a height of 22
    // the last box ends at 470, just above the note field labels at 488; a larger step would run
    // into them.
    constexpr int top = 88, step = 24;
    for (int k = 1; k <= 16; ++k) {
        const int y = top + (k - 1) * step;
        auto *lab = new TLabel(this, "inputLabel" + std::to_string(k));
        lab->setCaption(std::to_string(k));
        lab->setBounds(8, y + 3, 20, 16);
        inputLabel[k] = lab;
        // Labels 10 to 16 also accept a double click. The caption is read when the click happens,
        // so a caption changed since the build is the one passed on.
        if (k >= 10)
            lab->OnDblClick = [this, lab](TObject *) { EditDblClick(lab->Caption()); };

        auto *box = new TEdit(this, "Edit" + std::to_string(k));
        // The tag equals the index in Edit, which lets the handlers shared by all rows tell from
        // the sender which input fired. EditExit gets the number directly through the captured k.
        box->setTag(k);
        box->setBounds(30, y, 210, 22);
        box->Font().setName("Courier New");
        box->OnChange = [this](TObject *s) { Edit1Change(s); };
        box->OnEnter = [this](TObject *s) { Edit1Enter(s); };
        box->OnExit = [this, k](TObject *) { EditExit(k); };
        box->OnKeyDown = [this](TObject *s, uint16_t &key, TShiftState sh) { Edit1KeyDown(s, key, sh); };
        box->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
            Edit1MouseDown(s, b, sh, x, yy);
        };
        box->OnDblClick = [this, box](TObject *) { EditDblClick(box->Text()); };
        Edit[k] = box;

        // The name box of input k sits 16 slots higher: input 3 has its chord text in Edit[3] and
        // its name in Edit[19]. A loop over the chord inputs must therefore stop at 16.
        auto *name = new TEdit(this, "Edit" + std::to_string(16 + k));
        name->setTag(16 + k);
        name->setBounds(246, y, 180, 22);
        Edit[16 + k] = name;
    }
}

void TForm1::buildOptions()
{
    // Left edge of the right-hand column; the name boxes end at 246 + 180 = 426, which leaves a
    // gap of 14.
    constexpr int x = 440;
    pageLabel = new TLabel(this, "pageLabel");
    pageLabel->setCaption("Page");
    pageLabel->setBounds(x, 12, 40, 16);
    page = new TSpinEdit(this, "page");
    page->setBounds(x + 40, 8, 50, 22);
    page->setMinValue(1);
    page->setMaxValue(4);
    page->setValue(1);
    // The handler is attached after the start value is set, so that assignment cannot reach
    // PageChange while later controls are still unset. The other spins and the radio groups in
    // this method keep the same order.
    page->OnChange = [this](TObject *s) { PageChange(s); };

    locationLabel = new TLabel(this, "locationLabel");
    locationLabel->setCaption("Input");
    locationLabel->setBounds(x + 100, 12, 40, 16);
    location = new TSpinEdit(this, "location");
    location->setBounds(x + 140, 8, 50, 22);
    location->setMinValue(1);
    location->setMaxValue(16);
    location->setValue(1);
    location->setHint("Input chord select to use with boxes - options are also shown on main list "
                      "right-click menus.");
    location->OnChange = [this](TObject *s) { locationChange(s); };
    locid = new TLabel(this, "locid");
    // With automatic sizing off, the label keeps its width of 240 whatever text it is given.
    locid->setAutoSize(false);
    locid->setBounds(x + 200, 12, 240, 16);

    Mode = new TRadioGroup(this, "Mode");
    Mode->setCaption("Filter Mode Off");
    Mode->setBounds(x, 38, 220, 50);
    Mode->setColumns(2);
    Mode->Items().Add("Normal");
    Mode->Items().Add("Negate");
    Mode->setItemIndex(0);
    Mode->OnClick = [this](TObject *s) { ModeClick(s); };
    Mode->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int y) {
        ModeMouseUp(s, b, sh, xx, y);
    };

    auto check = [this](const char *name, const char *caption, int cx, int y, int w) {
        auto *c = new TCheckBox(this, name);
        c->setCaption(caption);
        c->setBounds(cx, y, w, 20);
        return c;
    };
    // Every box made here shares modcheckClick. Capturing by reference is fine for the helper,
    // which is called only inside this method, but the stored click handler captures just the form
    // pointer because it outlives the locals.
    auto option = [&](const char *name, const char *caption, int cx, int y) {
        auto *c = check(name, caption, cx, y, 150);
        c->OnClick = [this](TObject *s) { modcheckClick(s); };
        return c;
    };
    Variancecheck = check("Variancecheck", "Variance", x, 92, 90);
    Variancecheck->OnClick = [this](TObject *s) { VariancecheckClick(s); };
    varSpin = new TSpinEdit(this, "varSpin");
    varSpin->setBounds(x + 95, 91, 45, 22);
    varSpin->setMinValue(1);
    varSpin->setMaxValue(5);
    varSpin->setValue(1);
    varSpin->OnChange = [this](TObject *s) { varSpinChange(s); };
    extsubcheck = option("extsubcheck", "Extensions", x, 116);
    genkeycheck = option("genkeycheck", "&Generate Scales", x, 140);
    nodefinecheck = option("nodefinecheck", "Name Colors OFF", x, 164);
    Overridenotescheck = option("Overridenotescheck", "Note Colors OFF", x, 188);
    colorovrrdcheck = option("colorovrrdcheck", "Highlight Notes", x, 212);
    modcheck = option("modcheck", "&Modulate", x + 160, 116);
    nearexcludecheck = option("nearexcludecheck", "&Near Exclude", x + 160, 140);
    integratecheck = option("integratecheck", "&Integrate", x + 160, 164);
    // These three are hidden and disabled but still created, so code that reads or sets their
    // ticks finds real objects.
    for (TCheckBox *c : {modcheck, nearexcludecheck, integratecheck}) {
        c->setVisible(false);
        c->setEnabled(false);
    }

    // The list options.
    FilterOff = check("FilterOff", "Filter OFF", x, 250, 110);
    FilterOff->OnClick = [this](TObject *s) { FilterOffClick(s); };
    FilterOff->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int y) {
        FilterOffMouseUp(s, b, sh, xx, y);
    };
    FilterOff->OnMouseEnter = [this](TObject *s) { FilterOffMouseEnter(s); };
    inclastcheck = check("inclastcheck", "AND Last Run", x, 274, 130);
    inclastcheck->OnClick = [this](TObject *s) { inclastcheckClick(s); };
    inclastcheck->OnMouseEnter = [this](TObject *s) { inclastcheckMouseEnter(s); };
    exclastcheck = check("exclastcheck", "&Exclude Last Run", x + 140, 274, 150);
    exclastcheck->OnClick = [this](TObject *s) { exclastcheckClick(s); };
    exclastcheck->OnMouseEnter = [this](TObject *s) { exclastcheckMouseEnter(s); };

    MultipleKeys = check("MultipleKeys", "Multiple Scales", x, 306, 130);
    MultipleKeys->OnClick = [this](TObject *s) { MultipleKeysClick(s); };
    // All six radios, including the three hidden below, get the same group name, so they act as
    // one set with at most one ticked.
    auto radio = [this](const char *name, const char *caption, int rx, int y, int w) {
        auto *r = new TRadioButton(this, name);
        r->setCaption(caption);
        r->setBounds(rx, y, w, 20);
        r->setGroupName("scalesMode");
        return r;
    };
    ANDv = radio("ANDv", "AND", x + 140, 306, 55);
    ANDv->OnClick = [this](TObject *s) { ANDvClick(s); };
    ORv = radio("ORv", "OR", x + 200, 306, 50);
    ORv->OnClick = [this](TObject *s) { ORvClick(s); };
    XORv = radio("XORv", "XOR", x + 255, 306, 55);
    XORv->OnClick = [this](TObject *s) { XORvClick(s); };
    // Kept hidden: the list filters read them, nothing shows them.
    AllMajor = radio("AllMajor", "All Major ", x, 330, 100);
    NonMajorOnly = radio("NonMajorOnly", "Non-Major Only", x + 100, 330, 120);
    NonMajor = radio("NonMajor", "Non-Major", x + 220, 330, 100);
    for (TRadioButton *r : {AllMajor, NonMajorOnly, NonMajor})
        r->setVisible(false);

    Librarys = new TRadioGroup(this, "Librarys");
    Librarys->setBounds(x, 360, 220, 50);
    Librarys->setColumns(2);
    Librarys->Items().Add("Library1");
    Librarys->Items().Add("Library2");
    Librarys->setItemIndex(0);
    Librarys->OnClick = [this](TObject *s) { LibrarysClick(s); };
}

// Needs a fully constructed form, since it writes to menus and controls from the start. Later
// steps rely on earlier ones: chordfield, for example, has to be set before the option boxes are
// loaded for it.
void TForm1::FormCreate()
{
    // 1. field start values
    CalChecked = true;
    fexists = allcomb = cap = dthugokrg = userlib = txtclrd = locchange = edchange = false;
    s = ns = 0;
    OpenButts2136 = OpenButts116 = true;
    contsetct = 0;
    scal = 461;
    romanon = false;
    nameStamps = {};
    clipStamps = {};
    Cal->setChecked(true);
    // 2. voicings are played on the keyboard
    Keyboard1->setChecked(true);
    Fretboard1->setChecked(false);
    FretboardButton->setEnabled(true);
    KeyboardButton->setEnabled(true);
    // 3. generator-option radios
    ANDv->setEnabled(false);
    ANDv->setChecked(true);
    for (TRadioButton *r : {ORv, XORv, AllMajor, NonMajorOnly, NonMajor})
        r->setEnabled(false);
    // 4.
    fcreate = true;
    locchange = edchange = false;
    lastlistnum = 0;
    inclastcheck->setEnabled(true);
    exclastcheck->setEnabled(true);
    // 5.
    posneck();
    // 6.
    curpagenum = 1;
    // The spin is limited to 1 to 16, so the cast loses nothing; after the build it holds 1.
    chordfield = static_cast<int16_t>(location->Value());
    // 7. name tables and degree codes
    fillNameTables();
    // 8. letters with sharps on every page
    useflats = false;
    Letterscheck();
    pageclip.lett = true;  // a paste before any copy keeps the letters shown
    letmode = true;
    curpage.lett = true;
    // 9.
    loaddefault();
    // 10. the option boxes show input chordfield
    Clearchecks();
    setoptionsfromsixar(chordfield);
    // 11.
    FilterOff->setChecked(true);
    // 12. reflection table of the negative-harmony lists
    static constexpr uint8_t reflect[12] = {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    // The table pairs notes so that i + negh[i] is 5 for 1 to 4 and 17 for 5 to 12: 1 maps to 4,
    // and 5 maps to 12. Applying it twice gives back the original number. Slot 0 is not filled.
    for (int i = 1; i <= 12; ++i)
        negh[i] = reflect[i - 1];
    // 13. skin
    sSkinManager1->setSkinDirectory(Application.ExeDir() + "Skins/");
    // This flag has to agree with the dark column of skinItems for the skin named below, where
    // "Fluent Night" is true. The directory is given before the name and the manager is switched
    // on last, once both are known.
    drkskn = true;
    sSkinManager1->setSkinName("Fluent Night");
    sSkinManager1->setActive(true);
}

// Fills the on-screen positions for each pitch class 1 to 12, on the keyboard by octave slot and
// on the fretboard by string. It can be run again: records are allocated only while their pointer
// is null, and their contents are rebuilt on each call.
void TForm1::posneck()
{
    for (int pc = 1; pc <= 12; ++pc) {
        if (!keypos[pc])
            keypos[pc] = new keyposrec{};
        // keypos2 is not reset in this loop because it is overwritten further down with a full
        // copy of keypos. It is a separate record, so later changes to one do not show in the
        // other.
        if (!keypos2[pc])
            keypos2[pc] = new keyposrec{};
        if (!fretpos[pc])
            fretpos[pc] = new keyposrec{};
        *keypos[pc] = keyposrec{};
        *fretpos[pc] = keyposrec{};
    }
    // Slot 6 (the lowest, leftmost octave) x of each class, D first; the others add 175 each.
    static constexpr int16_t slot6x[12] = {130, 143, 155, 5, 18, 30, 43, 55, 68, 80, 105, 118};
    static constexpr bool black[12] = {false, true, false, false, true, false,
                                       true,  false, true, false, false, true};
    // Slots run from 6 at the left to 3 at the right, one octave of 175 pixels apart. Class 1 (D)
    // gets x = 130, 305, 480 and 655 for slots 6, 5, 4 and 3. Slots below 3 are not written here.
    for (int pc = 1; pc <= 12; ++pc) {
        for (int slot = 3; slot <= 6; ++slot) {
            TPointS &p = keypos[pc]->pos[slot];
            p.x = static_cast<int16_t>(slot6x[pc - 1] + 175 * (6 - slot));
            // Black keys get a position higher up than white ones, 35 against 85, so the marks of
            // neighbouring keys sit on separate rows.
            p.y = black[pc - 1] ? 35 : 85;
        }
        *keypos2[pc] = *keypos[pc];
    }
    // Fretboard: string s (1 = high E .. 6 = low E), fret 1..12 of the class on that string.
    static constexpr int openClass[7] = {0, 3, 10, 6, 1, 8, 3};  // E B G D A E
    for (int pc = 1; pc <= 12; ++pc)
        for (int st = 1; st <= 6; ++st) {
            // Counts semitones up from the open string. The remainder of a negative number is
            // negative in C++, so 12 is added and the remainder taken again: D (1) on string 1,
            // open E (3), gives -2, then fret 10.
            int fret = ((pc - openClass[st]) % 12 + 12) % 12;
            // A class equal to the open string is placed an octave up at fret 12. With 0 the next
            // line would compute x = -50, off the left edge.
            if (fret == 0)
                fret = 12;
            // Frets are 50 apart and strings 20, so x runs from 0 to 550 and y from 0 to 100. D on
            // string 1, fret 10, lands at x = 450, y = 0.
            fretpos[pc]->pos[st].x = static_cast<int16_t>(50 * (fret - 1));
            fretpos[pc]->pos[st].y = static_cast<int16_t>(20 * (st - 1));
        }
}

namespace {
// Pairing reset of one stored list: every node's mmf1coff points at the head and the note-ons
// inside the loop lose their pairing mark.
void resetPairing(midifpointer head, int32_t looplen)
{
    // Without stored playback or with an empty list nothing is rewritten and the timer is left
    // alone, but resumeClock below still runs.
    if (storeplay && head) {
        // The timer is stopped before the walk, so none of its ticks can start while the list is
        // only partly reset.
        midiplayer->Timer1->setEnabled(false);
        // The condition looks at the link, not the node, so the walk stops on reaching the last
        // node without changing it. A list of one node is left as it is.
        for (midifpointer p = head; p->link; p = p->link) {
            p->mmf1coff = head;
            // Channel 10 is the General MIDI percussion channel, and its notes keep their mark. So
            // do note-offs and notes later than looplen; a note-on exactly at looplen is still
            // reset.
            if (p->midion && p->midichan != 10 && p->miditime <= looplen)
                p->match = false;
        }
    }
    midiplayer->resumeClock();
}
}  // namespace

// Applies the reset to the main list, with mainloop as the last time that counts as inside the
// loop. The player must exist even if the list is empty, because the clock is resumed through it.
void TForm1::linkmmf1coff() { resetPairing(mainst, mainloop); }

// The same reset for the list held by the player, limited by the accompaniment's loop length. The
// player is read while the arguments are evaluated, before any check on storeplay, so it must
// already exist.
void TForm1::linkmmf1coffsust() { resetPairing(midiplayer->mfsustst, midiplayer->accLoopLength()); }
