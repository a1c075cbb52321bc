// The arpeggiator window: creation, note loading, the pattern buttons and the general
// controls. The step and the release are in Arp_step.cpp.
#include "arps/Arp.h"

#include "arps/SyncUnit.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <algorithm>

// The slot names do not follow the arpeggiator numbers: ArpF3 holds Arp2 and ArpF2 holds Arp3, and
// likewise ArpF32 is "Arp2 Alt." and ArpF22 "Arp3 Alt.". Go by the number in the traits when
// choosing a window, not by the digit in the name.
FormSlot<TArpForm> ArpForm;
FormSlot<TArpF3> ArpF3;
FormSlot<TArpF2> ArpF2;
FormSlot<TArpForm2> ArpForm2;
FormSlot<TArpF32> ArpF32;
FormSlot<TArpF22> ArpF22;

// Numbers 1..3 are the main windows and 4..6 their Alt. partners, in arpeggiator order, so Arp2
// gives ArpF3. Any other number gives a null pointer, which the caller has to expect.
TArpBase *arpwindow(int i)
{
    switch (i) {
    case 1: return ArpForm;
    case 2: return ArpF3;
    case 3: return ArpF2;
    case 4: return ArpForm2;
    case 5: return ArpF32;
    case 6: return ArpF22;
    default: return nullptr;
    }
}

// The order differs from arpwindow: the numbers run 1, 3, 2, 4, 6, 5. An index into this array is
// therefore no arpeggiator number; use it to visit all six, not to pick one.
std::array<TArpBase *, 6> arpforms() { return {ArpForm, ArpF2, ArpF3, ArpForm2, ArpF22, ArpF32}; }

namespace {
using TM = Tmidiplayer;
// Arp2 and Arp3 step with the differences of their own.
constexpr StepPolicy arp1policy{};
// The values are positional and must follow the member order of StepPolicy: a member put in the
// middle there would shift every value after it in these tables without an error where the types
// still fit. Members left out at the end keep their defaults, as all of arp1policy does.
constexpr StepPolicy arp2policy{true, false, false, true, true, true, true, 1, true, false, false, false, false, true};
constexpr StepPolicy arp3policy{false, true, false, true, true, true, true, 2, true, false, false, true, false, true};
// The Alt. windows: the sweep always waits for the rhythm, the Grid gate, the Expand start with
// the octave, the rhythm interrupt after the channel, strum and slot for a silenced note too, the
// keyboard triggers also under the repeater; only "Arp1 Alt." takes the player's first-note
// flags and queue, "Arp2 Alt." triggers the player before it records and sends.
constexpr StepPolicy alt1policy{true, true, false, false, false, true, true, -1, true, true, true, false, false, false, false, false, true};
constexpr StepPolicy alt2policy{true, false, false, false, true, true, true, -1, true, false, false, false, false, true, true, true, true};
constexpr StepPolicy alt3policy{true, true, false, false, true, true, true, -1, true, false, false, false, false, true, false, false, true};
}  // namespace

// The family tables hold these functions rather than window pointers. The tables are built with
// the program's constants, before the windows are, so each use has to ask the slot for the window
// it holds at that moment.
static TSyncBase *mainsync() { return syncarps; }
static TSyncBase *altsync() { return syncarpsalt; }
static TArpBase *mainwindow(int n) { return arpwindow(n); }
// An Alt. window sits three numbers above its main partner: altwindow(2) is arpwindow(5), the
// "Arp2 Alt." window.
static TArpBase *altwindow(int n) { return arpwindow(n + 3); }

// What the three main windows share. Places in the run and afr arrays are arpeggiator numbers,
// hence the null at 0. The switch flags are members of the player, read as mp->*F.sw[i], and their
// order here must match the values of swmode, or setrun would test the wrong switching mode.
const ArpFamily mainfamily{false, mainsync, mainwindow, {nullptr, &arp1run, &arp2run, &arp3run},
                           &TM::swarpflag, &TM::secondloopovrd,
                           {&TM::swarp1, &TM::swarp2, &TM::swarp3, &TM::swarp4, &TM::swarp5,
                            &TM::swarp6, &TM::swarp7, &TM::swarp77, &TM::swarp8, &TM::swarp88,
                            &TM::swarp888, &TM::swarp8888, &TM::swarp88888},
                           {nullptr, &TM::afr1, &TM::afr2, &TM::afr3},
                           arpcore::TableLayout::main, false, false, true, true, true, true, true,
                           false, false, false, false, 35, false};
// The same places filled for the Alt. windows. They have run flags and switch flags of their own,
// so the two families switch independently, but afr1 to afr3 are the same player members as in
// mainfamily: a change made through one family shows in the other.
const ArpFamily altfamily{true, altsync, altwindow, {nullptr, &arp1altrun, &arp2altrun, &arp3altrun},
                          &TM::tswarpflag, &TM::tsecondloopovrd,
                          {&TM::tswarp1, &TM::tswarp2, &TM::tswarp3, &TM::tswarp4, &TM::tswarp5,
                           &TM::tswarp6, &TM::tswarp7, &TM::tswarp77, &TM::tswarp8, &TM::tswarp88,
                           &TM::tswarp888, &TM::tswarp8888, &TM::tswarp88888},
                          {nullptr, &TM::afr1, &TM::afr2, &TM::afr3},
                          arpcore::TableLayout::alt, true, true, false, false, false, false, false,
                          true, true, true, true, 30, true};

namespace {
const ArpTraits arp1traits{"ArpForm", "Arp1 ", "Arp1     ", 1, false, 1, 0, 127, false, &arp1run,
                           &TM::arptrigplyr, &TM::storebox1, &TM::f1md, "Trig Plyr", true, true,
                           false, "10 . .1", "11 . .1", "12 . .1", &TM::f1md1, &TM::storebox2,
                           &TM::storebox3, 11, true, 1, "z1", "swshift", "nlSpin1", 0, 1, arp1policy,
                           mainfamily, nullptr, false};
// Arp2 mixes the two numberings: arp2run and storebox2 go by the arpeggiator number, arptrigplyr3
// and f3mod by the window name ArpF3. Arp3 below mirrors it with arp3run and storebox3 beside
// arptrigplyr2 and f2md. Evening out the digits would connect each window to the other's state.
const ArpTraits arp2traits{"ArpF3", "Arp2 ", "Arp2     ", 2, false, 2, 16, 127, true, &arp2run,
                           &TM::arptrigplyr3, &TM::storebox2, &TM::f3mod, "Trig Player", true,
                           false, true, "10 . . 1", "11 . . 1", "12 . . 1", &TM::f3mod1,
                           &TM::storebox1, &TM::storebox3, 10, false, 2, "z3", "swshift2",
                           "nlSpin2", 1, 0, arp2policy, mainfamily, &TM::arptrigplyr3, false};
const ArpTraits arp3traits{"ArpF2", "Arp3", "Arp3     ", 3, false, 3, 24, 103, true, &arp3run,
                           &TM::arptrigplyr2, &TM::storebox3, &TM::f2md, "Trig Player", false,
                           false, true, "10 . . 1", "11 . . 1", "12 . . 1", &TM::f2md1,
                           &TM::storebox2, &TM::storebox1, 0, false, 3, "z2", "swshift3",
                           "nlSpin3", 1, 0, arp3policy, mainfamily, &TM::arptrigplyr2, false};
// The Alt. windows play on channels 4, 5, 6 and have stored sequences of their own; their "Trig
// Plyr" sets the player's atplyr2 rather than a flag of their own.
const ArpTraits alt1traits{"ArpForm2", "Arp1 Alt.", "Arp1 Alt   ", 1, true, 4, 16, 127, true,
                           &arp1altrun, nullptr, &TM::storebox12, &TM::tf1md, "Trig Plyr", true,
                           false, false, "10 . .1", "11 . .1", "12 . .1", &TM::tf1md1,
                           &TM::storebox22, &TM::storebox32, 11, false, 1, "z1", "swshift",
                           "nlSpin1", 1, 1, alt1policy, altfamily, nullptr, true};
// The stored sequences of the Alt. windows end in 2: storebox12, storebox22 and storebox32 belong
// to Arp1, Arp2 and Arp3 Alt. Where these tables hold a null member pointer the window has no such
// flag, and it must be tested before use, since applying ->* to null is undefined.
const ArpTraits alt2traits{"ArpF32", "Arp2 Alt.", "Arp2 Alt   ", 2, true, 5, 16, 127, true,
                           &arp2altrun, nullptr, &TM::storebox22, &TM::tf3mod, "Trig Player",
                           true, false, true, "10 . . 1", "11 . . 1", "12 . . 1", &TM::tf3mod1,
                           &TM::storebox12, &TM::storebox32, 10, false, 2, "z3", "swshift2",
                           "nlSpin2", 1, 0, alt2policy, altfamily, &TM::arptrigplyr3, false};
const ArpTraits alt3traits{"ArpF22", "Arp3 Alt.", "Arp3 Alt   ", 3, true, 6, 16, 127, true,
                           &arp3altrun, nullptr, &TM::storebox32, &TM::tf2md, "Trig Player",
                           false, false, true, "10 . . 1", "11 . . 1", "12 . . 1", &TM::tf2md1,
                           &TM::storebox22, &TM::storebox12, 0, false, 3, "z2", "swshift3",
                           "nlSpin3", 1, 0, alt3policy, altfamily, nullptr, false};

// The range is set before the value. Callers attach OnChange to the returned spin, so the starting
// value calls no handler while the window is still half built.
TSpinEdit *spin(TControl *parent, const char *name, int lo, int hi, int value, int l, int t, int w = 44)
{
    auto *s = new TSpinEdit(parent, name);
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(value);
    s->setBounds(l, t, w, 22);
    return s;
}

// Both tables are indexed by a note's place in the chord, 1..12; entry 0 is unused. A higher place
// has a larger font and a smaller top: place 1 is size 16 at 28, place 12 size 36 at -3. The code
// that places a label adds 12, so the smallest top becomes 9.
const int fontSizes[13] = {0, 16, 16, 16, 16, 16, 18, 20, 22, 24, 26, 28, 36};
const int labelTops[13] = {0, 28, 26, 24, 22, 20, 16, 15, 11, 8, 5, 2, -3};
}  // namespace

TArpForm::TArpForm() : TArpBase(arp1traits) {}
TArpF3::TArpF3() : TArpBase(arp2traits) {}
TArpF2::TArpF2() : TArpBase(arp3traits) {}
TArpForm2::TArpForm2() : TArpBase(alt1traits) {}
TArpF32::TArpF32() : TArpBase(alt2traits) {}
TArpF22::TArpF22() : TArpBase(alt3traits) {}

// Builds the controls and nothing more. The playing state gets its starting values in FormCreate,
// which uses these controls and so has to run after the constructor.
TArpBase::TArpBase(const ArpTraits &traits) : tr(traits)
{
    setName(tr.name);
    setCaption(tr.caption);
    buildControls();
}

void TArpBase::buildControls()
{
    const bool arp1 = tr.number == 1 && !tr.alt;
    const bool first = tr.number == 1;  // "Arp1 " and "Arp1 Alt." carry their family's switching
    setClientWidth(760);
    // The taller window leaves room for the switching group, which starts at 256 and ends at 256 +
    // 92 = 348.
    setClientHeight(first ? 352 : 262);
    // The pattern buttons, in two rows: up patterns above, down patterns below.
    struct Pat {
        const char *name, *caption;
        int code;
    };
    // The codes become the buttons' Tags, from which ArpUpClick gets direction and size, so each
    // must be unique. Up to seven notes they spell the pattern; from eight on they are short
    // forms: 18 runs up over eight notes and 81 down. Eleven notes down is 1101, because 111 is
    // already eleven up.
    const Pat pats[22] = {
        {"arpone", "1", 1},            {"Arpone2", "1 2", 12},        {"ArpUp", "1 2 3", 123},
        {"ArpDown", "3 2 1", 321},     {"arp1234", "1234", 1234},     {"arp4321", "4321", 4321},
        {"arp12345", "1 . . 5", 12345}, {"arp54321", "5 . . 1", 54321},
        {"arp123456", "1 . . 6", 123456}, {"arp654321", "6 . . 1", 654321},
        {"arp1234567", "1 . . 7", 1234567}, {"arp7654321", "7 . . 1", 7654321},
        {"arp18", "1 . . 8", 18},      {"arp81", "8 . . 1", 81},      {"arp19", "1 . . 9", 19},
        {"arp91", "9 . . 1", 91},      {"arp110", "1 . . 10", 110},   {"arp101", tr.down10, 101},
        {"arp111", "1 . . 11", 111},   {"arp11t1", tr.down11, 1101},  {"arp112", "1 . . 12", 112},
        {"arp121", tr.down12, 121},
    };
    for (int i = 0; i < 22; ++i) {
        auto *r = place(new TRadioButton(this, pats[i].name), pats[i].caption, 4 + (i / 2) * 68,
                        4 + (i % 2) * 22, 68, 20);
        r->setTag(pats[i].code);
        r->setGroupName("pattern");
        // The starting pattern is checked before OnClick is attached. Otherwise ArpUpClick would
        // run here and reach for spins and labels that do not exist yet.
        if (pats[i].code == 123)
            r->setChecked(true);
        r->OnClick = [this](TObject *s) { ArpUpClick(s); };
        patterns.push_back(r);
    }
    // These members rely on the first four entries of pats. arpplay asks arpone and ArpDown for
    // its first position, so a new pattern belongs after them.
    arpone = patterns[0];
    Arpone2 = patterns[1];
    ArpUp = patterns[2];
    ArpDown = patterns[3];

    // The "I" labels stand on a panel of their own colour: they draw in their own colours.
    auto *labpanel = new TPanel(this, "labpanel");
    labpanel->setBounds(4, 50, 132, 76);
    labpanel->setColor(0x808080);
    for (int i = 1; i <= 12; ++i) {
        auto *l = new TLabel(labpanel, i == 9 ? std::string("I9") : "i" + std::to_string(i));
        l->setCaption("I");
        l->setTag(i);
        l->setVisible(false);
        l->setTransparent(true);
        if (tr.hasKeys)
            l->setHint("Left, right, middle click note to insert rhythm interupt at different speeds ");
        l->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { i1MouseUp(s, b, sh, x, y); };
        l->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { i1MouseDown(s, b, sh, x, y); };
        sortlabs[i] = l;
    }
    vclab = place(new TLabel(this, "vclab"), "Vc", 144, 54, 18, 18);
    VcUpDown = new TUpDown(this, "VcUpDown");
    VcUpDown->setBounds(164, 50, 18, 26);
    VcUpDown->setMin(-200);
    VcUpDown->setMax(200);
    VcUpDown->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { VcUpDownChangingEx(s, a, v, d); };
    vel = place(new TCheckBox(this, "vel"), "Velocity", 190, 52, 80, 20);
    vel->setHint("Use mouse wheel");
    // Some component names differ between windows, here by a capital in Arp2, while the member is
    // the same for all. Code should use the member; a search by name needs the exact spelling of
    // that window.
    expand = place(new TCheckBox(this, tr.number == 2 && !tr.alt ? "Expand" : "expand"), "Expand", 274, 52, 80, 20);
    expand->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { expandMouseUp(s, b, sh, x, y); };
    PlayerFilters = place(new TCheckBox(this, "PlayerFilters"), "Apply Player Time", 358, 52, 140, 20);
    PlayerFilters->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { PlayerFiltersMouseUp(s, b, sh, x, y); };
    KBPnt = place(new TCheckBox(this, "KBPnt"), "KB Pnt", 502, 52, 80, 20);
    if (tr.hasKeys)
        KBPnt->setHint("Load Arp with notes pointed to on the Keyboard. Right/middle click sets for all Arps.");
    KBPnt->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { KBPntMouseUp(s, b, sh, x, y); };
    KBPnt->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    applypr = place(new TCheckBox(this, "applypr"), "Apply Player Rhythm", 144, 78, 156, 20);
    applypr->OnClick = [this](TObject *s) { applyprClick(s); };
    applypr->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { applyprMouseUp(s, b, sh, x, y); };
    if (tr.alt)
        applypr->setHint("Right-click to apply the 'Kb Lp' pattern rhythm.");
    aprupdn = new TUpDown(this, "aprupdn");
    aprupdn->setBounds(302, 76, 18, 24);
    aprupdn->setMin(0);
    aprupdn->setMax(30);
    aprupdn->setVisible(false);
    trigplyr = place(new TCheckBox(this, "trigplyr"), tr.trigCaption, 330, 78, 100, 20);
    trigplyr->OnClick = [this](TObject *s) { trigplyrClick(s); };
    trigplyrspin = spin(this, "trigplyrspin", 0, 20, 1, 432, 76);
    trigplyrspin->OnChange = [this](TObject *s) { trigplyrspinChange(s); };
    kb = place(new TButton(this, "kb"), "KB", 500, 76, 40, 24);
    kb->OnClick = [this](TObject *s) { kbClick(s); };
    fb = place(new TButton(this, "fb"), "FB", 544, 76, 40, 24);
    fb->OnClick = [this](TObject *s) { fbClick(s); };

    nlLabel = place(new TLabel(this, "nlLabel"), "Note L.", 144, 108, 50, 18);
    nlSpin1 = spin(this, tr.nlName, 1, 20, 2, 196, 104);
    nlSpin1->OnChange = [this](TObject *s) { nlSpin1Change(s); };
    cycleback = place(new TCheckBox(this, "cycleback"), "<-->", 248, 106, 56, 20);
    cycleback->setChecked(true);
    cycleback->OnClick = [this](TObject *s) { cyclebackClick(s); };
    cyclab = place(new TLabel(this, "Label2"), arp1 ? "CycleX" : "Cycle X", 308, 108, 50, 18);
    cycnum = spin(this, "cycnum", 1, 16, 1, 360, 104);
    cycnum->OnChange = [this](TObject *s) { cycnumChange(s); };
    if (tr.hasKeys || tr.alt)
        cycnum->setHint("Number of cycles played before next arp");
    Octave = place(new TCheckBox(this, "Octave"), "Oct", 410, 106, 56, 20);
    Octave->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    Octave->OnClick = [this](TObject *s) { OctaveClick(s); };
    if (tr.hasKeys)
        Octave->OnMouseEnter = [this](TObject *s) { OctaveMouseEnter(s); };
    reverse = place(new TCheckBox(this, tr.number == 1 ? "reverse" : "Reverse"), "Reverse", 470, 106, 76, 20);
    reverse->OnClick = [this](TObject *s) { reverseClick(s); };
    z1 = place(new TCheckBox(this, tr.zName), "Z", 550, 106, 36, 20);
    z1->OnClick = [this](TObject *s) { z1Click(s); };

    sortUpDown = new TUpDown(this, "sortUpDown");
    sortUpDown->setBounds(4, 132, 18, 24);
    // The position is the order mode, 1..5, that arrange passes to arpcore::arrangement.
    sortUpDown->setMin(1);
    sortUpDown->setMax(5);
    sortUpDown->setPosition(1);
    sortUpDown->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { sortUpDownMouseUp(s, b, sh, x, y); };
    // The range 0..2 fits the starting pattern of three notes; arpplay sets the maximum anew to
    // one less than the number of notes loaded.
    sftspin = spin(this, "sftspin", 0, 2, 0, 26, 132);
    sftspin->setHint("Shifts pitch");
    sftspin->setVisible(tr.sftspinShown);
    sftspin->setEnabled(tr.sftspinShown);
    sftspin->OnChange = [this](TObject *s) { sftspinChange(s); };
    sftspin->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { sftspinMouseUp(s, b, sh, x, y); };
    rstchSpin = spin(this, "rstchSpin", 0, 20, 0, 76, 132);
    rstchSpin->setHint("Inserts rhythm interupts to the note given the setting over zero.  Max value = 3 X length selected.");
    rstchSpin->OnChange = [this](TObject *s) { rstchSpinChange(s); };
    muteButt = place(new TButton(this, "muteButt"), "Prev", 128, 132, 50, 24);
    muteButt->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    muteButt->OnClick = [this](TObject *s) { muteButtClick(s); };
    listclk = place(new TCheckBox(this, tr.number == 3 && !tr.alt ? "Listclk" : "listclk"), "List Clk", 186, 134, 76, 20);
    if (!tr.alt)
        listclk->setHint(" Right/middle click sets for all Arps. Loads list chords on click and move to other chords - box check not needed for left/right move on a chord. Disables changes for other Arps with box not checked. Not used for scales..");
    listclk->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { listclkMouseUp(s, b, sh, x, y); };
    auto *sftlab = place(new TLabel(this, "sftlab"), "Chan", 268, 136, 36, 18);
    Chanspinalt = spin(this, tr.number == 1 && !tr.alt ? "Chanspinalt" : "chanspinalt", 1, 16, tr.chan, 306, 132);
    Chanspinalt->setHint("Overrides the output channel when using 'Distrib Chan' or 'Trig Arp'.");
    Chanspinalt->OnChange = [this](TObject *s) { ChanspinaltChange(s); };
    // sftlab is a local variable, so the handler captures the pointer itself; a reference to it
    // would dangle once this method returns.
    if (tr.hasKeys)
        sftlab->OnMouseEnter = [this, sftlab](TObject *) { midiplayer->globhelpobj = sftlab; };

    // This has to come before the wheel loop further down, which puts handlers on arpspin,
    // rst2Spin and swshift: they are created in here.
    buildEffectControls();

    Feel = place(new TLabel(this, "Feel"), "/Rests/", 4, 178, 62, 18);
    Feel->OnClick = [this](TObject *s) { FeelClick(s); };
    Feel->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FeelMouseUp(s, b, sh, x, y); };
    if (tr.hasKeys) {
        Feel->setHint(" Click /Rests/ to convert to /Store/. Check boxes to the right to store the current loaded chord. Click /Store/ for /Play/, right-click.");
        Feel->OnMouseEnter = [this](TObject *s) { FeelMouseEnter(s); };
    }
    // Two rows of fifteen: box 1 stands at left 80, box 16 right below it, and box 30 at 80 + 14 *
    // 34 = 556 in the second row. Box k and box k + 15 thus share a column, which buildMenus uses
    // when it attaches the popup.
    for (int k = 1; k <= 30; ++k) {
        const int row = (k - 1) / 15, col = (k - 1) % 15;
        auto *b = new TCheckBox(this, "rest" + std::to_string(k));
        b->setCaption("");
        b->setTag(k);
        b->setBounds(80 + col * 34, 176 + row * 22, 20, 20);
        if (k <= 15)
            b->setHint("Rest boxes or place-holders for stored chords - click /Rests/ to convert to /Store/. For /Play/ right-click box to pause sequence. Middle click to return sequence to that point.");
        else if (tr.hasKeys)
            b->setHint("Rests or place holders for stored chords - click 'Rest', and sequence - click again.");
        b->OnClick = [this](TObject *s) { rest1Click(s); };
        // "Arp1 Alt." takes the box's button on its release, the others on the press.
        auto down = [this](TObject *s, TMouseButton bt, TShiftState sh, int x, int y) { rest1MouseDown(s, bt, sh, x, y); };
        if (tr.alt && tr.number == 1)
            b->OnMouseUp = down;
        else
            b->OnMouseDown = down;
        rests[k] = b;
    }

    // Window buttons.
    const int by = 226;
    // The buttons that open the family's other windows: " Alt" after the number in the Alt.
    // windows.
    const std::string sfx = tr.alt ? " Alt" : "";
    // The click handler takes n by value because it outlives this method, while sfx may be a
    // reference since opener is called in here alone. The target window is looked up at the click,
    // so it need not exist while this one is being built.
    auto opener = [this, &sfx](const char *name, int n, int left) {
        auto *b = place(new TButton(this, name), "Arp" + std::to_string(n) + sfx, left, 226,
                        tr.alt ? 72 : 50, 24);
        b->OnClick = [this, n](TObject *) {
            TArpBase *w = tr.fam.window(n);
            w->Show();
            // Show alone may leave a minimised window minimised; the normal state brings it back
            // on screen.
            w->setWindowState(wsNormal);
        };
        return b;
    };
    const int step = tr.alt ? 76 : 54;
    // Each window gets buttons for the other two of its family. Button1 and Button2 change their
    // meaning with the window: in Arp2 Button1 opens the sync window and Button2 Arp1, in Arp3
    // they open Arp1 and Arp2.
    if (first) {
        sync = place(new TButton(this, "sync"), "Sync/Chan", 4, by, 80, 24);
        sync->setHint("Opens window to change Arp channels and shift control effects.");
        sync->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
        sync->OnClick = [this](TObject *s) { syncClick(s); };
        sync->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = sync; };
        arp2go = opener("arp2go", 2, 88);
        arp3go = opener("arp3go", 3, 88 + step);
    } else if (tr.number == 2) {
        Button1 = place(new TButton(this, "Button1"), tr.alt ? "Sync/Chan...." : "Sync/Chan...", 4, by, 104, 24);
        Button1->OnClick = [this](TObject *) { tr.fam.sync()->Show(); };
        Button2 = opener("Button2", 1, 112);
        Button3 = opener("Button3", 3, 112 + step);
    } else {
        sync = place(new TButton(this, "Sync3"), "Sync/Chan", 4, by, 80, 24);
        sync->OnClick = [this](TObject *s) { Sync3Click(s); };
        Button1 = opener("Button1", 1, 88);
        Button2 = opener("Button2", 2, 88 + step);
    }
    uvar = spin(this, "uvar", 1, 9, 0, 250, by);
    uvar2 = spin(this, "uvar2", 1, 9, 0, 298, by);
    uvar3 = spin(this, "uvar3", 1, 9, 0, 346, by);
    uvar->setValue(0);
    uvar2->setValue(0);
    uvar3->setValue(0);
    for (TSpinEdit *u : {uvar, uvar2, uvar3})
        u->setVisible(false);
    alttoglab = place(new TLabel(this, "alttoglab"), "Arp Alt", 400, by + 4, 50, 18);
    alttog = spin(this, "alttog", -40, 40, 0, 452, by, 50);
    alttog->setHint("Lets you alternate play with Alt Arps. Higher values allow more time between "
                    "switching. Positive values play Alt Arps at 1/3rd frequency, negative values "
                    "at 1/4th frequency.");
    // Each window has the control, so shared code can read alttog without a null test, but it is
    // shown in the main Arp1 alone.
    alttoglab->setVisible(arp1);
    alttog->setVisible(arp1);
    if (tr.hasKeys) {
        kb->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = kb; };
        fb->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = fb; };
    }
    if (first)
        buildSwitching();

    // The wheel acts on the spin under the pointer, not on the window.
    for (TSpinEdit *sp : {uvar, uvar2, uvar3, swshift, cycnum, trigplyrspin, arpspin, rstchSpin,
                          rst2Spin, nlSpin1, sftspin, Chanspinalt, alttog}) {
        sp->OnMouseEnter = [this](TObject *) { spinused = true; };
        sp->OnMouseLeave = [this](TObject *) { spinused = false; };
    }

    // Built for families with sortSwaps alone; elsewhere the sortswap entries get no box here.
    // arrange tests the same flag before it reads them, and the two tests must stay alike.
    if (tr.fam.sortSwaps)
        for (int k = 1; k <= 4; ++k) {
            // Held for the song files; the window offers them to no one.
            auto *b = new TCheckBox(this, k == 1 ? std::string("altsort") : "alt" + std::to_string(k) + "sort");
            b->setCaption("Sort" + std::to_string(k));
            b->setVisible(false);
            b->setEnabled(false);
            sortswap[k] = b;
        }
    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);
    ArpOn->setHint("Load Arp with chords clicked from a list.");
    ArpOn->OnClick = [this](TObject *s) { ArpOnClick(s); };
    if (tr.hasKeys)
        ArpOn->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = ArpOn; };

    // The menus attach themselves to Octave and to the rest boxes, so those must already exist.
    buildMenus();

    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
    OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    // A click on the bare "Arp3 Alt." window is a click on its second Tempo box.
    if (tr.alt && tr.number == 3)
        OnClick = [this](TObject *) {
            TCheckBox *b = effbox[rowTempo][2];
            b->setChecked(!b->Checked());
        };
}

void TArpBase::buildEffectControls()
{
    // Each effect: its main control, then three boxes whose states are its code's digits.
    const int x = 590, bx = 692;
    // The component names use the window's digit, not the arpeggiator's: Arp2 gets "3" and Arp3
    // gets "2", as in ArpF3 and ArpF2.
    const std::string n = tr.number == 1 ? "1" : tr.number == 2 ? "3" : "2";
    arptempo = place(new TLabel(this, "arptempo"), "Tempo1", x - 2, 56, 50, 18);
    arptempo->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int y) { arptempoMouseUp(s, b, sh, xx, y); };
    arpspin = spin(this, "arpspin", 0, 49, 42, 640, 52);
    if (tr.hasKeys)
        arpspin->setHint("Tempo for Arp1. Use Player Tempo for overall tempo.. If checkbox alternates Tempo, use middle mouse button to increase range. Right click resets.");
    arpspin->OnChange = [this](TObject *s) { arpspinChange(s); };
    arpspin->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int y) { arpspinMouseUp(s, b, sh, xx, y); };
    place(new TLabel(this, "mergelab"), "Merge", x, 80, 46, 18);
    rst2Spin = spin(this, "rst2Spin", 1, 20, 1, 640, 76);
    rst2Spin->setHint("Merges notes given setting. Use boxes at right to cycle change +-1.");
    rst2Spin->OnChange = [this](TObject *s) { rst2SpinChange(s); };
    Cycleonce = place(new TCheckBox(this, "Cycleonce"), "Mute", x, 102, 60, 20);
    Cycleonce->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    Cycleonce->OnClick = [this](TObject *s) { CycleonceClick(s); };
    Label1 = place(new TLabel(this, "Label1"), "Overlay1", x - 2, 128, 56, 18);
    Label1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int xx, int y) { Label1MouseUp(s, b, sh, xx, y); };
    swshift = spin(this, tr.swshiftName, 0, 2, 0, 646, 124, 42);
    if (tr.hasKeys)
        swshift->setHint("Used for arp shuffle selected below");
    swshift->OnChange = [this](TObject *s) { swshiftChange(s); };
    if (tr.number == 2 && !tr.alt)
        shiftlab = place(new TLabel(this, "shiftlab"), "Shift", 554, 128, 34, 18);
    echo = place(new TCheckBox(this, "echo"), "Delay", x, 150, 60, 20);
    echo->OnClick = [this](TObject *s) { echoClick(s); };
    if (tr.hasKeys) {
        Cycleonce->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = Cycleonce; };
        echo->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = echo; };
        Label1->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = Label1; };
    }
    // Row 0 is empty so that the row constants index the table directly. The digit after "sw" is
    // one more than the box number: "sw3mute" is the second Mute box and "sw4mute" the third,
    // while the first has no digit there.
    const std::string names[6][3] = {
        {},
        {"swtmpo", "swtmpo2", "swtmpo3"},
        {"swrsts", "swrsts2", "swrsts3"},
        {"swmute", "sw3mute", "sw4mute"},
        {"swBox" + n, "sw3Box" + n, "sw4Box" + n},
        {tr.number == 1 ? "swdelay" : "swdelay" + n, tr.number == 1 ? "sw3delay" : "sw3delay" + n,
         tr.number == 1 ? "sw4delay" : "sw4delay" + n},
    };
    // The tops line the boxes up with the controls at their left: Tempo, Merge, Mute, Overlay and
    // Delay from row 1 to row 5. Moving one of those controls means changing its entry here as
    // well.
    const int tops[6] = {0, 54, 78, 102, 126, 150};
    for (int row = 1; row <= 5; ++row)
        for (int b = 1; b <= 3; ++b) {
            auto *c = new TCheckBox(this, names[row][b - 1]);
            c->setCaption("");
            c->setBounds(bx + (b - 1) * 20, tops[row], 20, 20);
            if (b == 1 && tr.hasKeys)
                c->setHint("Cycles on/off or more/less at a rate determined by the combination checked.");
            c->OnClick = [this, row, b](TObject *) { effboxClick(row, b); };
            if (row == rowTempo)
                c->OnMouseUp = [this](TObject *s, TMouseButton bt, TShiftState sh, int xx, int y) { swtmpoMouseUp(s, bt, sh, xx, y); };
            effbox[row][b] = c;
        }
}

// Builds two popups: one choosing an octave for each of four cycles, and one for the boxes of the
// stored chords. Both belong to this window, so their handlers work on its state alone.
void TArpBase::buildMenus()
{
    OctavePopup = new TPopupMenu(this, "OctavePopup");
    static const char *const cycles[5] = {"", "1st Cycle", "2nd Cycle", "3rd Cycle", "4th Cycle"};
    static const char *const choices[5] = {"", "Low Octave", "Middle Octave", "High Octave", "Not Used"};
    static const char *const stems[5] = {"", "LowOctave", "MiddleOctave", "HighOctave", "NotUsed"};
    for (int c = 1; c <= 4; ++c) {
        auto *sub = new TMenuItem(OctavePopup->Items(), "N" + std::string(cycles[c]).substr(0, 3) + "Cycle4");
        sub->setCaption(cycles[c]);
        octcycle[c] = sub;
        for (int k = 1; k <= 4; ++k) {
            if (c == 1 && k == 4)
                continue;  // the first cycle is always used
            // "Not Used" is numbered from the second cycle and the octaves from 2: the second
            // cycle has "NotUsed1" and "HighOctave3", the first "HighOctave2".
            const std::string name = k == 4 ? "NotUsed" + std::to_string(c - 1) : stems[k] + std::to_string(c + 1);
            auto *it = new TMenuItem(sub, name);
            it->setCaption(choices[k]);
            it->setRadioItem(true);
            // The cycle number as group index makes the choices exclusive within one cycle and
            // independent of the other cycles.
            it->setGroupIndex(c);
            it->OnClick = [this, c, k](TObject *) { octaveItemClick(c, k); };
            octitem[c][k] = it;
        }
    }
    // The start is the middle octave in the first cycle and no further cycle. FormCreate sets octs
    // to match, 0 for the first cycle and -1 for the following ones, so the two must be changed
    // together.
    octitem[1][2]->setChecked(true);
    for (int c = 2; c <= 4; ++c)
        octitem[c][4]->setChecked(true);
    // With the second cycle unused, the third and fourth cannot be chosen at the start.
    octcycle[3]->setEnabled(false);
    octcycle[4]->setEnabled(false);
    Octave->setPopupMenu(OctavePopup);

    StoresPop = new TPopupMenu(this, tr.number == 1 ? "StoresPop" : "storespop");
    auto item = [this](const std::string &name, const char *caption, TNotifyEvent ev) {
        auto *it = new TMenuItem(StoresPop->Items(), name);
        it->setCaption(caption);
        it->OnClick = std::move(ev);
        return it;
    };
    setend = item("setend", "Set Loop End", [this](TObject *s) { setendClick(s); });
    Fretboard1 = item("Fretboard1", "Fretboard", [this](TObject *s) { Fretboard1Click(s); });
    Keyboard1 = item("Keyboard1", "Keyboard", [this](TObject *s) { Keyboard1Click(s); });
    Fretboard1->setEnabled(false);
    Keyboard1->setEnabled(false);
    CopyMove1 = item(tr.number == 1 ? "CopyMove1" : "Copy1", "Copy for Move", [this](TObject *s) { CopyMove1Click(s); });
    Startat1 = item(tr.number == 1 ? "Startat1" : "SetStartat1", "Set Start at", [this](TObject *s) { Startat1Click(s); });
    SetStartallat1 = item("SetStartallat1", "Set Start all at", [this](TObject *s) { SetStartallat1Click(s); });
    Play1 = item(tr.number == 1 ? "Play1" : "Playbox", "Play", [this](TObject *s) { Play1Click(s); });
    // menuFirst is the first column with the popup, and 0 means no box gets it. With 11, boxes 11
    // to 15 and, below them, 26 to 30 are given the menu.
    if (tr.menuFirst > 0)
        for (int k = tr.menuFirst; k <= 15; ++k) {
            rests[k]->setPopupMenu(StoresPop);
            rests[k + 15]->setPopupMenu(StoresPop);
        }
}

void TArpBase::buildSwitching()
{
    // Two columns of four rows; the captionless boxes stand right of the captioned one.
    struct Sw {
        int num;
        const char *caption;
        int col, row, sub;  // sub: place right of the row's captioned box
    };
    // num names the box ("sw88"), is handed to swClick and is the key for swbox, so it must be
    // unique. The repeated digits mark further boxes on the same row: 88 to 88888 continue the row
    // of 2, and 77 that of 7.
    static const Sw rows[13] = {
        {1, "Arp1->Arp2->Arp3", 0, 0, 0},  {8, "Arp1<->Arp2<->Arp3", 0, 1, 0},
        {2, "Arp1->Arp2", 0, 2, 0},        {88, "", 0, 2, 1},
        {888, "", 0, 2, 2},                {8888, "", 0, 2, 3},
        {88888, "", 0, 2, 4},              {3, "Arp1,Arp2<->Arp3", 0, 3, 0},
        {4, "Arp1<->(Arp2Arp3)", 1, 0, 0}, {5, "Arp1<->(Arp2UArp3)", 1, 1, 0},
        {7, "Arp1UArp2UArp3", 1, 2, 0},    {77, "", 1, 2, 1},
        {6, "Arp1UArp2", 1, 3, 0},
    };
    auto *group = new TGroupBox(this, "swgroup");
    group->setCaption("");
    group->setBounds(4, 256, 560, 92);
    for (const Sw &r : rows) {
        auto *b = new TCheckBox(group, "sw" + std::to_string(r.num));
        b->setCaption(r.caption);
        // A captionless box starts 176 right of its row's captioned box and the next ones follow
        // 22 apart: number 8888, with sub 3 in column 0, lands at 8 + 176 + 44 = 228.
        const int x = 8 + r.col * 280 + (r.sub ? 176 + (r.sub - 1) * 22 : 0);
        b->setBounds(x, 6 + r.row * 21, r.sub ? 20 : 172, 20);
        const int num = r.num;
        b->OnClick = [this, num](TObject *) { swClick(num); };
        swboxes.push_back({r.num, b});
    }
    swbox(1)->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = swbox(1); };
    allonoff = place(new TButton(this, "allonoff"), "Off/On", 510, 226, 60, 24);
    allonoff->setHint("Left toggles Mute for all Arps. Right toggles Mute for Alt Arps only. Middle toggle Mute for main Arps only.");
    allonoff->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { allonoffMouseUp(s, b, sh, x, y); };
}

// Gives null for a number that has no box, and for all numbers in the Arp2 and Arp3 windows, where
// buildSwitching does not run.
TCheckBox *TArpBase::swbox(int num) const
{
    for (const swentry &e : swboxes)
        if (e.num == num)
            return e.box;
    return nullptr;
}

// Returns a reference, so a caller can change the effect's code in place. The default stands for
// the Delay row, which means that a wrong row number also ends up at swdtm instead of failing.
int16_t &TArpBase::effcode(int row)
{
    switch (row) {
    case rowTempo: return swtmp;
    case rowMerge: return swrstsv;
    case rowMute: return swmte;
    case rowOverlay: return swtm;
    default: return swdtm;
    }
}

// Finds the button by the code kept in its Tag; a code without a button gives null.
TRadioButton *TArpBase::pattern(int code) const
{
    for (TRadioButton *r : patterns)
        if (r->Tag() == code)
            return r;
    return nullptr;
}

// Gives the window its starting state: effect codes, octaves and labels, then the pattern 123, and
// at last a chord of one note. The controls must be there already. The order near the end matters,
// because ArpUpClick acts differently once a chord is loaded.
void TArpBase::FormCreate()
{
    arpgchn = tr.chan;
    vcity = 60;
    arptempoval = tempotmp = 8;
    for (int i = 1; i <= 12; ++i)
        sortar[i] = static_cast<uint8_t>(i);
    octs = {};
    octs[1] = 0;
    for (int i = 2; i <= 5; ++i)
        octs[i] = -1;
    octs[6] = 0;
    storelistcnt = 1;
    xxt = 0.59;
    exc = 2.7;
    highnset = 87;
    onegg = 1;
    // Five of these are the codes that effcode hands out; all start at 2000 while the effect boxes
    // are unchecked.
    swtm = swtmp = swmte = swdtm = swrstsv = swrr = swzz = 2000;
    swhi = 1;
    ovrly = true;
    ovrlyz = 1;
    tempadd = 1;
    chngrsts = skipbool = Distarpok = true;
    ngp = tr.ngpStart;
    rststmp = tr.rststmpStart;
    // The "I" labels: higher notes stand higher and larger.
    int left = 0;
    for (int i = 1; i <= 12; ++i) {
        TLabel *l = sortlabs[i];
        l->Font().setSize(fontSizes[i]);
        l->Font().setColor(clBlack);
        // The label keeps the size of its glyph: a fixed box would clip the larger "I"s.
        l->setLeft(left + 6);
        l->setTop(labelTops[i] + 12);
        left += 8;
        // Size and top are kept by place in the chord, so showlabels can give a label the look of
        // whichever note it shows after a reordering.
        sorttemps[i] = {static_cast<int16_t>(fontSizes[i]), static_cast<int16_t>(labelTops[i])};
        l->setVisible(tr.labelsAtStart);
    }
    // With no notes counted, ArpUpClick sets the pattern's values and returns before it reaches
    // arpplay. So creating the window neither marks the arpeggiator as running nor starts the
    // clock. The window itself as sender carries no code, which selects 123.
    arparcnt = 0;
    ArpUpClick(this);
    f1r2 = 1;
    // The window now counts one loaded note, pitch 60, while the pattern size numb stays 3. This
    // has to follow the click above, which would otherwise treat the note as a chord and resize it
    // to three.
    arparcnt = 1;
    arprec.assign(1, arprectype{});
    arprec[0].arpnotes = 60;
    arprec[0].zz = 1;
    arprec[0].qq = 1;
    arprectemp.assign(1, arprectype{});
    if (tr.movesRests)
        for (int k = 1; k <= 30; ++k) {
            // Widens the spacing of the boxes from 34 to 37: column 1 moves by 3 - 15 = -12,
            // column 5 stays, and column 15 moves by +30. Both rows use the same column number and
            // stay aligned.
            const int col = (k - 1) % 15 + 1;
            rests[k]->setLeft(rests[k]->Left() + 3 * col - 15);
        }
}

// Sorts the loaded notes by rising pitch, in place: 67, 60, 64 become 60, 64, 67 with ord 1, 2, 3.
// The copy to arprectemp at the end is needed because arrange builds the playing order from there;
// without it the next arpplay would bring back the old order.
void TArpBase::sortloaded()
{
    // The smaller of count and vector size, so a count that runs ahead of the notes reads nothing
    // outside; a negative count sorts nothing.
    const size_t n = std::min(arprec.size(), static_cast<size_t>(std::max(0, int(arparcnt))));
    for (size_t i = 0; i < n; ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < n; ++j)
            if (arprec[j].arpnotes < arprec[m].arpnotes)
                m = j;
        arptemp = arprec[m];
        arprec[m] = arprec[i];
        arprec[i] = arptemp;
    }
    for (size_t i = 0; i < n; ++i)
        arprec[i].ord = static_cast<int16_t>(i + 1);
    arprectemp = arprec;
}

// The loaded pitches as a set, so order and repeats vanish. Pitches outside the limits of the
// traits are left out, among them the notes of pitch 0 that pad a larger pattern wherever setLo is
// above 0.
noteset TArpBase::chordset() const
{
    noteset s;
    for (int r = 0; r < arparcnt && r < int(arprec.size()); ++r) {
        const int n = arprec[size_t(r)].arpnotes;
        if (n >= tr.setLo && n <= tr.setHi)
            s.add(n);
    }
    return s;
}

// Decides whether loading this window also sets it running, given the family's switching. It sets
// flags and clears none, so an arpeggiator already running stays so. arpplay calls it before it
// enables the clock, so that the first tick finds the flags in place.
void TArpBase::setrun()
{
    Tmidiplayer *mp = midiplayer;
    const ArpFamily &F = tr.fam;
    bool &r1 = *F.run[1], &r2 = *F.run[2], &r3 = *F.run[3];
    auto sw = [&](swmode i) { return mp->*F.sw[i]; };
    // Taken before any flag is set below, so it tells whether the family was silent when this
    // chord arrived.
    const bool none = !(r1 || r2 || r3);
    switch (tr.number) {
    // Arp1 runs whenever it is loaded; in the swf3 mode it brings Arp2 along.
    case 1:
        r1 = true;
        if (sw(swf3))
            r2 = true;
        break;
    case 2:
        if (!F.alt)
            mp->arpplayed = true;
        // With switching on and another arpeggiator running, Arp2's flag is left as it is and
        // loading does not force it in. With switching off, or in silence, it starts at once.
        if (!(mp->*F.flag) || none)
            r2 = true;
        break;
    default:
        // Arp3 has one more way to start: switching is on, but in none of the modes swf2 to swf5.
        // In one of those, with Arp1 running, its flag stays untouched.
        if (none || !(mp->*F.flag) || !(sw(swf2) || sw(swf3) || sw(swf4) || sw(swf5)))
            r3 = true;
        break;
    }
}

// Puts a loaded chord into play: orders the notes, remembers the chord before, finds the first
// position, redraws the labels and sets the run flags. The notes must be in arprectemp with their
// number in arparcnt, because arrange replaces arprec from there. previn, getname and
// patternreload tell it what a mere pattern change must leave alone.
void TArpBase::arpplay()
{
    Tmidiplayer *mp = midiplayer;
    TCheckBox *dist = tr.number == 1 ? PianoGraph->Distarp1
                      : tr.number == 2 ? PianoGraph->Distarp2 : PianoGraph->Distarp3;
    if (dist && dist->Checked() && Distarpok)
        chndx = 0;
    const int n = std::clamp<int>(arparcnt, 0, 12);
    // A newly loaded chord has nothing to do with notes cut from the last one, so they are
    // dropped; ArpUpClick sets patternreload around its call to keep them.
    if (!patternreload)
        cutrecs.clear();
    arrange(true);
    endcnt = 0;
    // previn skips this once. After a pattern change the chord is still the same, and shifting it
    // into prevset would lose the chord that really came before.
    if (!previn) {
        prevset = curset;
        curset = chordset();
        Arp1notestrbu = Arp1notestr;
    }
    previn = false;
    if (tr.captionAlways || !playstoresbool)
        setCaption(std::string(tr.capPrefix) + Arp1str);
    // A chord of four allows shifts 0 to 3. With no notes the limit stays, as n - 1 would be
    // negative.
    if (n > 0)
        sftspin->setMaxValue(n - 1);
    lastsftspin = sftspin->Value();
    mutedown = false;
    skip = false;
    // While PianoGraph->lstdn is set, the position, the counters and the table are kept, so the
    // new notes carry on where the arpeggio stands. Otherwise it starts over from the pattern's
    // beginning.
    const bool held = PianoGraph->lstdn;
    if (!held) {
        firstgo = true;
        firstgoonce = true;
        // Restores the chosen pattern code, in case cktag has moved away from it, before the
        // position is worked out.
        cktag = cktagtemp;
        if (!playstoresbool) {
            mp->*tr.storebox = 0;
            timnum = 0;
            timnum3 = 0;
        }
        timnum2 = 0;
        // buildTable lays out the pattern of numb places for the n notes loaded, and firstPosition
        // then picks the start from that table, so this order is fixed. Both work on pos, whose
        // values go back to the members afterwards.
        arpcore::Position pos{begg, enn, cktag};
        arpcore::buildTable(numb, n, f1r2, table, pos, tr.fam.layout);
        arpcore::firstPosition(table, f1r2, arpone->Checked(), ArpDown->Checked(), pos,
                               tr.fam.reducedKeepsStart);
        begg = pos.begg;
        enn = pos.enn;
        cktag = pos.cktag;
    }
    showlabels();
    // Positions count from 1, so a start of 0 is replaced by the first place before firstbeg and
    // firsten remember it.
    if (begg == 0) {
        begg = 1;
        enn = 1;
    }
    firstbeg = begg;
    firsten = enn;
    shutoff = false;
    changed = false;
    octnum = 1;
    oct = octs[1];
    octq = 0;
    // Notes which string or keyboard row each voice was marked on when the chord was loaded. The
    // keyboard has rows 3 to 6, so its rows 1 and 2 are stored as unmarked, and so are missing
    // positions. ArpUpClick clears getname to keep the marks of the loaded chord; the flag turns
    // itself on again below.
    if (getname) {
        const bool fret = Form1->Fretboard1->Checked();
        for (int c = 1; c <= 12; ++c)
            for (int o = 1; o <= 6; ++o) {
                bool m = false;
                if (fret)
                    m = fretpos[c] && fretpos[c]->marked[o];
                else if (o >= 3)
                    m = keypos[c] && keypos[c]->marked[o];
                arp1voicemrkd[c][o] = m;
            }
    }
    getname = true;
    setrun();
    // The clock is also the one a playing Player 2 loop runs on: an arpeggiator only starts it.
    if (!Form1->Defain->Checked() && (tr.number == 1 || p2play))
        mp->Timer1->setEnabled(true);
}

// Takes over a pattern: the direction and size from the button's code, then the loaded notes cut
// or extended to that size, then arpplay. It serves all the pattern buttons and FormCreate, and
// without a loaded chord it stops after setting the pattern's values.
void TArpBase::ArpUpClick(TObject *Sender)
{
    auto *c = dynamic_cast<TComponent *>(Sender);
    // A radio button that is being unchecked runs nothing; the window itself has Tag 0.
    if (auto *r = dynamic_cast<TRadioButton *>(Sender); r && !r->Checked())
        return;
    moved = false;
    changed = true;
    // The Tag counts for radio buttons alone; any other sender, or a Tag of 0, means the pattern
    // 123.
    int code = c && dynamic_cast<TRadioButton *>(Sender) ? c->Tag() : 0;
    if (code == 0)
        code = 123;
    // cktagtemp keeps the chosen code, from which arpplay resets cktag at each fresh start.
    cktag = cktagtemp = code;
    f1r2 = arpcore::directionOf(code);
    numb = static_cast<int16_t>(arpcore::patternSize(code));
    lastarpcnt = numb;
    // Up and back plays the turning note once: three notes give 1 2 3 2 1, which is 2 * 3 - 1 = 5
    // beats, against 3 without the way back.
    beatcnttmp = cycleback->Checked() ? 2 * numb - 1 : numb;
    begg = 1;
    enn = 1;
    cycnumChange(this);  // the cycle length of the new pattern, the shift limited to it
    if (arparcnt <= 0)
        return;
    // A smaller pattern keeps the notes it cuts, so that a larger one gets them back; beyond
    // the loaded chord the added notes have pitch 0.
    const int old = std::min<int>(arparcnt, int(arprec.size()));
    // With 60 64 67 71 74 loaded, a pattern of three puts 71 and 74 into cutrecs; a pattern of
    // four then takes 71 back. Going down to three again inserts 71 in front of 74, so the store
    // keeps the chord's order and returns the nearest note first.
    if (!tr.fam.cutNotesKept)
        cutrecs.clear();
    else if (numb < old)
        cutrecs.insert(cutrecs.begin(), arprec.begin() + numb, arprec.begin() + old);
    arparcnt = numb;
    arprec.resize(size_t(numb));
    for (int r = old; r < numb; ++r) {
        arprec[size_t(r)] = {};
        if (!cutrecs.empty()) {
            arprec[size_t(r)] = cutrecs.front();
            cutrecs.erase(cutrecs.begin());
        }
    }
    // arprectemp must match the resized notes, since arpplay is about to rebuild arprec from it.
    // Renumbering ord also makes the present order the new base for the labels, and mutes are
    // lifted.
    arprectemp.resize(size_t(numb));
    for (int r = 0; r < numb; ++r) {
        arprec[size_t(r)].ord = static_cast<int16_t>(r + 1);
        arprec[size_t(r)].mute = false;
        arprectemp[size_t(r)] = arprec[size_t(r)];
    }
    // These three flags mark a change of pattern, not of chord: the previous chord, the stored
    // marks and the cut notes survive the call. arpplay resets the first two itself, but
    // patternreload has to be cleared here, or the next chord would inherit old notes.
    previn = true;
    getname = false;
    patternreload = true;
    arpplay();
    patternreload = false;
}

// Rebuilds arprec from arprectemp: order[k] is the index of the note that goes to place k. The
// source keeps its order unless a shift is applied, so changing the order mode starts from the
// loaded chord and not from the last arrangement. Without rotate the shift counts as 0.
void TArpBase::arrange(bool rotate)
{
    // At most 12, the size of order; a negative count becomes 0 and leaves arprec empty.
    const int n = std::clamp<int>(arparcnt, 0, 12);
    // A source shorter than the count is padded with default notes, so each index in order has a
    // note behind it.
    if (int(arprectemp.size()) < n)
        arprectemp.resize(size_t(n));
    const int v = rotate ? sftspin->Value() : 0;
    int order[12];
    if (tr.fam.sortSwaps) {
        // The order mode, then the swaps of the checked "Sort" boxes, then the rotation.
        arpcore::arrangement(n, sortUpDown->Position(), 0, order);
        arpcore::sortSwaps(n, sortswap[4]->Checked(), sortswap[3]->Checked(),
                           sortswap[1]->Checked(), sortswap[2]->Checked(), order);
        arpcore::rotate(n, v, order);
    } else {
        arpcore::arrangement(n, sortUpDown->Position(), v, order);
    }
    std::vector<arprectype> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        out[size_t(k)] = arprectemp[size_t(order[k])];
    arprec = std::move(out);
    // A shift that took effect becomes the new base, so the next call starts from the shifted
    // order. A shift of n or more is not stored.
    if (v > 0 && v < n)
        arprectemp = arprec;
}

// Draws one label for each position of the pattern, shaped by the pitch place of the note there,
// so the row shows the melody's contour. If position 1 holds the note with ord 3, the first label
// gets size 16 and top 24 + 12 = 36. Positions beyond the chord, or without a note, are hidden.
void TArpBase::showlabels()
{
    const int n = std::clamp<int>(arparcnt, 0, 12);
    for (int i = 1; i <= 12; ++i) {
        TLabel *l = sortlabs[i];
        // The order table can still name a position of a longer chord: such a label stays hidden.
        const arprectype *r = i <= n ? atposition(i) : nullptr;
        if (!r) {
            l->setVisible(false);
            continue;
        }
        // Keeps the index within the twelve filled entries of sorttemps, even for a note whose ord
        // was never set.
        const int ord = std::clamp<int>(r->ord, 1, 12);
        l->Font().setSize(sorttemps[ord].size);
        l->setTop(sorttemps[ord].top + 12);
        l->setVisible(true);
    }
}
