#include "mainwindow/MainInputs.h"

#include "mainwindow/ChordLib.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1()
{
    setName("Form1");
    setCaption("Quorvantix Norva");
    setBounds(40, 40, 900, 560);
    buildMenus();
    buildControls();
    MidiInput1 = new TMidiInput();
    // The main window's component uses smaller system-exclusive buffers than the default.
    MidiInput1->setSysexBufferSize(4096);
    sSkinManager1 = new TsSkinManager();
}

TForm1::~TForm1()
{
    delete MidiInput1;
    delete sSkinManager1;
}

void TForm1::buildMenus()
{
    MainMenu1 = new TMainMenu(this);
    setMenu(MainMenu1);

    View1 = new TMenuItem(MainMenu1->Items(), "View1");
    View1->setCaption("View");
    Keyboard1 = new TMenuItem(View1, "Keyboard1");
    Keyboard1->setCaption("Keyboard Voicings Played");
    Fretboard1 = new TMenuItem(View1, "Fretboard1");
    Fretboard1->setCaption("Fretboard Voicings Played");
    RomanNumerals = new TMenuItem(View1, "RomanNumerals");
    RomanNumerals->setCaption("Roman Numerals");
    RomanNumerals->setVisible(false);

    MidiIn1 = new TMenuItem(MainMenu1->Items(), "MidiIn1");
    MidiIn1->setCaption("Midi In    ");
    Defain = new TMenuItem(MidiIn1, "Defain");
    Defain->setCaption("Receive Midi Clock ");
    Defain->setEnabled(false);
    Defain->OnClick = [this](TObject *s) { DefainClick(s); };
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
}

void TForm1::buildControls()
{
    FretboardButton = new TButton(this, "Fretboard");
    FretboardButton->setCaption("Fretboard");
    FretboardButton->setBounds(8, 8, 75, 25);
    KeyboardButton = new TButton(this, "Keyboard");
    KeyboardButton->setCaption("Keyboard");
    KeyboardButton->setBounds(88, 8, 75, 25);

    auto radio = [this](const char *name, const char *caption, int x) {
        auto *r = new TRadioButton(this, name);
        r->setCaption(caption);
        r->setBounds(x, 40, 90, 20);
        return r;
    };
    ANDv = radio("ANDv", "AND", 8);
    ORv = radio("ORv", "OR", 70);
    XORv = radio("XORv", "XOR", 130);
    AllMajor = radio("AllMajor", "All Major ", 190);
    NonMajorOnly = radio("NonMajorOnly", "Non-Major Only", 290);
    NonMajor = radio("NonMajor", "Non-Major", 410);

    inclastcheck = new TCheckBox(this, "inclastcheck");
    inclastcheck->setCaption("AND Last Run");
    inclastcheck->setBounds(8, 66, 120, 20);
    exclastcheck = new TCheckBox(this, "exclastcheck");
    exclastcheck->setCaption("&Exclude Last Run");
    exclastcheck->setBounds(130, 66, 140, 20);
    FilterOff = new TCheckBox(this, "FilterOff");
    FilterOff->setCaption("Filter OFF");
    FilterOff->setBounds(280, 66, 100, 20);

    location = new TSpinEdit(this, "location");
    location->setBounds(400, 66, 50, 22);
    location->setMinValue(1);
    location->setMaxValue(16);
    location->setValue(1);
    location->setHint("Input chord select to use with boxes");
}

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
    chordfield = static_cast<int16_t>(location->Value());
    // 7. name tables and degree codes
    fillNameTables();
    // 8. letters with sharps on every page
    useflats = false;
    // PENDING(mainwindow): "Letters" check over all pages (respelling of the pages).
    letmode = true;
    curpage.lett = true;
    // 9.
    loaddefault();
    // 10. PENDING(mainwindow): Clearchecks and setoptionsfromsixar for input chordfield.
    // 11.
    FilterOff->setChecked(true);
    // 12. reflection table of the negative-harmony lists
    static constexpr uint8_t reflect[12] = {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    for (int i = 1; i <= 12; ++i)
        negh[i] = reflect[i - 1];
    // 13. skin
    sSkinManager1->setSkinDirectory(Application.ExeDir() + "Skins/");
    drkskn = true;
    sSkinManager1->setSkinName("Fluent Night");
    sSkinManager1->setActive(true);
}

void TForm1::posneck()
{
    for (int pc = 1; pc <= 12; ++pc) {
        if (!keypos[pc])
            keypos[pc] = new keyposrec{};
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
    for (int pc = 1; pc <= 12; ++pc) {
        for (int slot = 3; slot <= 6; ++slot) {
            TPointS &p = keypos[pc]->pos[slot];
            p.x = static_cast<int16_t>(slot6x[pc - 1] + 175 * (6 - slot));
            p.y = black[pc - 1] ? 35 : 85;
        }
        *keypos2[pc] = *keypos[pc];
    }
    // Fretboard: string s (1 = high E .. 6 = low E), fret 1..12 of the class on that string.
    static constexpr int openClass[7] = {0, 3, 10, 6, 1, 8, 3};  // E B G D A E
    for (int pc = 1; pc <= 12; ++pc)
        for (int st = 1; st <= 6; ++st) {
            int fret = ((pc - openClass[st]) % 12 + 12) % 12;
            if (fret == 0)
                fret = 12;
            fretpos[pc]->pos[st].x = static_cast<int16_t>(50 * (fret - 1));
            fretpos[pc]->pos[st].y = static_cast<int16_t>(20 * (st - 1));
        }
}

namespace {
// Pairing reset of one stored list: every node's mmf1coff points at the head and the note-ons
// inside the loop lose their pairing mark.
void resetPairing(midifpointer head, int32_t looplen)
{
    if (storeplay && head) {
        midiplayer->Timer1->setEnabled(false);
        for (midifpointer p = head; p->link; p = p->link) {
            p->mmf1coff = head;
            if (p->midion && p->midichan != 10 && p->miditime <= looplen)
                p->match = false;
        }
    }
    if (!Form1->Defain->Checked())
        midiplayer->Timer1->setEnabled(true);
}
}  // namespace

void TForm1::linkmmf1coff() { resetPairing(mainst, mainloop); }

void TForm1::linkmmf1coffsust() { resetPairing(midiplayer->mfsustst, midiplayer->accLoopLength()); }
