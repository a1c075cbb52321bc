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

TArpForm *ArpForm = nullptr;
TArpF3 *ArpF3 = nullptr;
TArpF2 *ArpF2 = nullptr;
TArpForm2 *ArpForm2 = nullptr;
TArpF32 *ArpF32 = nullptr;
TArpF22 *ArpF22 = nullptr;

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

namespace {
const ArpTraits arp1traits{"ArpForm", "Arp1 ", "Arp1     ", 1, false, 1, 0, 127, false, &arp1run,
                           &Tmidiplayer::arptrigplyr, &Tmidiplayer::storebox1, &Tmidiplayer::f1md,
                           "Trig Plyr", true, true, false, "10 . .1", "11 . .1", "12 . .1"};
const ArpTraits arp2traits{"ArpF3", "Arp2 ", "Arp2     ", 2, false, 2, 16, 127, true, &arp2run,
                           &Tmidiplayer::arptrigplyr3, &Tmidiplayer::storebox2, &Tmidiplayer::f3mod,
                           "Trig Player", true, false, true, "10 . . 1", "11 . . 1", "12 . . 1"};
const ArpTraits arp3traits{"ArpF2", "Arp3", "Arp3     ", 3, false, 3, 24, 103, true, &arp3run,
                           &Tmidiplayer::arptrigplyr2, &Tmidiplayer::storebox3, &Tmidiplayer::f2md,
                           "Trig Player", false, false, true, "10 . . 1", "11 . . 1", "12 . . 1"};
// PENDING(arps): the Alt. windows' own differences (their trigger flags, stored sequences and
// note ranges); until then they follow the main window of their number.
const ArpTraits alt1traits{"ArpForm2", "Arp1 Alt.", "Arp1     ", 1, true, 1, 0, 127, false,
                           &arp1altrun, nullptr, &Tmidiplayer::storebox1, &Tmidiplayer::tf1md,
                           "Trig Plyr", true, false, false, "10 . .1", "11 . .1", "12 . .1"};
const ArpTraits alt2traits{"ArpF32", "Arp2 Alt.", "Arp2     ", 2, true, 2, 16, 127, true,
                           &arp2altrun, nullptr, &Tmidiplayer::storebox2, &Tmidiplayer::tf3mod,
                           "Trig Player", true, false, true, "10 . . 1", "11 . . 1", "12 . . 1"};
const ArpTraits alt3traits{"ArpF22", "Arp3 Alt.", "Arp3     ", 3, true, 3, 24, 103, true,
                           &arp3altrun, nullptr, &Tmidiplayer::storebox3, &Tmidiplayer::tf2md,
                           "Trig Player", false, false, true, "10 . . 1", "11 . . 1", "12 . . 1"};

TSpinEdit *spin(TControl *parent, const char *name, int lo, int hi, int value, int l, int t, int w = 44)
{
    auto *s = new TSpinEdit(parent, name);
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(value);
    s->setBounds(l, t, w, 22);
    return s;
}

const int fontSizes[13] = {0, 16, 16, 16, 16, 16, 18, 20, 22, 24, 26, 28, 36};
const int labelTops[13] = {0, 28, 26, 24, 22, 20, 16, 15, 11, 8, 5, 2, -3};
}  // namespace

TArpForm::TArpForm() : TArpBase(arp1traits) {}
TArpF3::TArpF3() : TArpBase(arp2traits) {}
TArpF2::TArpF2() : TArpBase(arp3traits) {}
TArpForm2::TArpForm2() : TArpBase(alt1traits) {}
TArpF32::TArpF32() : TArpBase(alt2traits) {}
TArpF22::TArpF22() : TArpBase(alt3traits) {}

TArpBase::TArpBase(const ArpTraits &traits) : tr(traits)
{
    setName(tr.name);
    setCaption(tr.caption);
    buildControls();
}

void TArpBase::buildControls()
{
    setClientWidth(742);
    setClientHeight(300);
    // The pattern buttons, in two rows: up patterns above, down patterns below.
    struct Pat {
        const char *name, *caption;
        int code;
    };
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
        auto *r = place(new TRadioButton(this, pats[i].name), pats[i].caption, 4 + (i / 2) * 67,
                        4 + (i % 2) * 22, 67, 20);
        r->setTag(pats[i].code);
        r->setGroupName("pattern");
        if (pats[i].code == 123)
            r->setChecked(true);
        r->OnClick = [this](TObject *s) { ArpUpClick(s); };
        patterns.push_back(r);
    }
    arpone = patterns[0];
    Arpone2 = patterns[1];
    ArpUp = patterns[2];
    ArpDown = patterns[3];

    // The "I" labels stand on a panel of their own colour: they draw in their own colours.
    auto *labpanel = new TPanel(this, "labpanel");
    labpanel->setBounds(4, 50, 132, 76);
    labpanel->setColor(0x808080);
    for (int i = 1; i <= 12; ++i) {
        auto *l = new TLabel(labpanel, "i" + std::to_string(i));
        l->setCaption("I");
        l->setTag(i);
        l->setVisible(false);
        l->setTransparent(true);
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
    expand = place(new TCheckBox(this, "expand"), "Expand", 274, 52, 80, 20);
    expand->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { expandMouseUp(s, b, sh, x, y); };
    PlayerFilters = place(new TCheckBox(this, "PlayerFilters"), "Apply Player Time", 358, 52, 140, 20);
    PlayerFilters->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { PlayerFiltersMouseUp(s, b, sh, x, y); };
    KBPnt = place(new TCheckBox(this, "KBPnt"), "KB Pnt", 502, 52, 80, 20);
    KBPnt->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { KBPntMouseUp(s, b, sh, x, y); };
    KBPnt->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    applypr = place(new TCheckBox(this, "applypr"), "Apply Player Rhythm", 144, 78, 156, 20);
    applypr->OnClick = [this](TObject *s) { applyprClick(s); };
    applypr->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { applyprMouseUp(s, b, sh, x, y); };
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

    arptempo = place(new TLabel(this, "arptempo"), "Tempo1", 144, 108, 52, 18);
    arpspin = spin(this, "arpspin", 0, 49, 42, 198, 104);
    nlLabel = place(new TLabel(this, "nlLabel"), "Note L.", 250, 108, 50, 18);
    nlSpin1 = spin(this, "nlSpin1", 1, 20, 2, 302, 104);
    nlSpin1->OnChange = [this](TObject *s) { nlSpin1Change(s); };
    cycleback = place(new TCheckBox(this, "cycleback"), "<-->", 352, 106, 56, 20);
    cycleback->setChecked(true);
    cyclab = place(new TLabel(this, "cyclab"), "Cycle X", 412, 108, 50, 18);
    cycnum = spin(this, "cycnum", 1, 16, 1, 464, 104);
    Octave = place(new TCheckBox(this, "Octave"), "Oct", 516, 106, 60, 20);
    Octave->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };

    sortUpDown = new TUpDown(this, "sortUpDown");
    sortUpDown->setBounds(4, 132, 18, 24);
    sortUpDown->setMin(1);
    sortUpDown->setMax(5);
    sortUpDown->setPosition(1);
    sftspin = spin(this, "sftspin", 0, 2, 0, 26, 132);
    sftspin->setHint("Shifts pitch");
    sftspin->setVisible(tr.sftspinShown);
    sftspin->setEnabled(tr.sftspinShown);
    reverse = place(new TCheckBox(this, "reverse"), "Reverse", 76, 134, 76, 20);
    rstchSpin = spin(this, "rstchSpin", 0, 20, 0, 156, 132);
    muteButt = place(new TButton(this, "muteButt"), "Prev", 206, 132, 50, 24);
    muteButt->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    echo = place(new TCheckBox(this, "echo"), "Delay", 262, 134, 64, 20);
    Cycleonce = place(new TCheckBox(this, "Cycleonce"), "Mute", 328, 134, 60, 20);
    Cycleonce->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
    rst2Spin = spin(this, "rst2Spin", 1, 20, 1, 390, 132);
    overlay1 = place(new TLabel(this, "overlay1"), "Overlay1", 440, 136, 60, 18);
    z1 = place(new TCheckBox(this, "z1"), "Z", 504, 134, 36, 20);
    listclk = place(new TCheckBox(this, "listclk"), "List Clk", 4, 162, 76, 20);
    Chanspinalt = spin(this, "Chanspinalt", 1, 16, tr.chan, 84, 160);
    swshift = spin(this, "swshift", 0, 2, 0, 134, 160);
    swshift->setHint("Used for arp shuffle selected below");

    Feel = place(new TLabel(this, "Feel"), "/Rests/", 4, 192, 46, 18);
    for (int k = 1; k <= 30; ++k) {
        const int row = (k - 1) / 15, col = (k - 1) % 15;
        auto *b = new TCheckBox(this, "rest" + std::to_string(k));
        b->setCaption("");
        b->setTag(k);
        b->setBounds(64 + col * 34, 190 + row * 22, 20, 20);
        b->OnClick = [this, k](TObject *) { restsbool[k] = rests[k]->Checked(); };
        rests[k] = b;
    }

    // Window buttons and Arp1's switching controls.
    const int by = 244;
    if (tr.number == 1 && !tr.alt) {
        sync = place(new TButton(this, "sync"), "Sync/Chan", 4, by, 80, 24);
        sync->OnKeyPress = [this](TObject *s, char &k) { KBPntKeyPress(s, k); };
        arp2go = place(new TButton(this, "arp2go"), "Arp2", 88, by, 50, 24);
        arp3go = place(new TButton(this, "arp3go"), "Arp3", 142, by, 50, 24);
    } else if (tr.number == 2 && !tr.alt) {
        Button1 = place(new TButton(this, "Button1"), "Sync/Chan...", 4, by, 104, 24);
        Button1->OnClick = [](TObject *) { syncarps->Show(); };
        Button2 = place(new TButton(this, "Button2"), "Arp1", 112, by, 50, 24);
        Button2->OnClick = [](TObject *) { ArpForm->Show(); ArpForm->setWindowState(wsNormal); };
        Button3 = place(new TButton(this, "Button3"), "Arp3", 166, by, 50, 24);
        Button3->OnClick = [](TObject *) { ArpF2->Show(); ArpF2->setWindowState(wsNormal); };
    } else if (tr.number == 3 && !tr.alt) {
        sync = place(new TButton(this, "Sync3"), "Sync/Chan", 4, by, 80, 24);
        Button1 = place(new TButton(this, "Button1"), "Arp1", 88, by, 50, 24);
        Button1->OnClick = [](TObject *) { ArpForm->Show(); ArpForm->setWindowState(wsNormal); };
        Button2 = place(new TButton(this, "Button2"), "Arp2", 142, by, 50, 24);
        Button2->OnClick = [](TObject *) { ArpF3->Show(); ArpF3->setWindowState(wsNormal); };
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
    alttog->OnMouseEnter = [this](TObject *) { spinused = true; };
    alttog->OnMouseLeave = [this](TObject *) { spinused = false; };
    const bool arp1 = tr.number == 1 && !tr.alt;
    alttoglab->setVisible(arp1);
    alttog->setVisible(arp1);
    if (tr.hasKeys) {
        kb->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = kb; };
        fb->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = fb; };
    }

    ArpOn = new TCheckBox(this, "ArpOn");
    ArpOn->setCaption("List");
    ArpOn->setVisible(false);

    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
}

TRadioButton *TArpBase::pattern(int code) const
{
    for (TRadioButton *r : patterns)
        if (r->Tag() == code)
            return r;
    return nullptr;
}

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
    swtm = swtmp = swmte = swdtm = swrstsv = swrr = swzz = 2000;
    swhi = 1;
    ovrly = true;
    ovrlyz = 1;
    tempadd = 1;
    chngrsts = skipbool = Distarpok = true;
    ngp = 1;
    // The "I" labels: higher notes stand higher and larger.
    int left = 0;
    for (int i = 1; i <= 12; ++i) {
        TLabel *l = sortlabs[i];
        l->Font().setSize(fontSizes[i]);
        l->Font().setColor(clBlack);
        l->setBounds(left + 6, labelTops[i] + 12, 10, fontSizes[i] + 16);
        left += 8;
        sorttemps[i] = {static_cast<int16_t>(fontSizes[i]), static_cast<int16_t>(labelTops[i])};
    }
    arparcnt = 0;
    ArpUpClick(this);
    f1r2 = 1;
    arparcnt = 1;
    arprec.assign(1, arprectype{});
    arprec[0].arpnotes = 60;
    arprec[0].zz = 1;
    arprec[0].qq = 1;
    arprectemp.assign(1, arprectype{});
    if (tr.movesRests)
        for (int k = 1; k <= 30; ++k) {
            const int col = (k - 1) % 15 + 1;
            rests[k]->setLeft(rests[k]->Left() + 3 * col - 15);
        }
}

void TArpBase::sortloaded()
{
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

void TArpBase::setrun()
{
    Tmidiplayer *mp = midiplayer;
    if (tr.alt) {
        *tr.run = true;
        return;
    }
    const bool none = !(arp1run || arp2run || arp3run);
    switch (tr.number) {
    case 1:
        arp1run = true;
        if (mp->swarp3)
            arp2run = true;
        break;
    case 2:
        mp->arpplayed = true;
        if (!mp->swarpflag || none)
            arp2run = true;
        break;
    default:
        if (none || !mp->swarpflag || !(mp->swarp2 || mp->swarp3 || mp->swarp4 || mp->swarp5))
            arp3run = true;
        break;
    }
}

void TArpBase::arpplay()
{
    Tmidiplayer *mp = midiplayer;
    TCheckBox *dist = tr.number == 1 ? PianoGraph->Distarp1
                      : tr.number == 2 ? PianoGraph->Distarp2 : PianoGraph->Distarp3;
    if (dist && dist->Checked() && Distarpok)
        chndx = 0;
    const int n = std::clamp<int>(arparcnt, 0, 12);
    // PENDING(arps): arrange by the order mode and the rotation spin; until then the loaded order.
    arprec = arprectemp;
    arprec.resize(size_t(n));
    endcnt = 0;
    if (!previn) {
        prevset = curset;
        curset = chordset();
        Arp1notestrbu = Arp1notestr;
    }
    previn = false;
    if (tr.captionAlways || !playstoresbool)
        setCaption(std::string(tr.capPrefix) + Arp1str);
    if (n > 0)
        sftspin->setMaxValue(n - 1);
    lastsftspin = sftspin->Value();
    mutedown = false;
    skip = false;
    const bool held = PianoGraph->lstdn;
    if (!held) {
        firstgo = true;
        firstgoonce = true;
        cktag = cktagtemp;
        if (!playstoresbool) {
            mp->*tr.storebox = 0;
            timnum = 0;
            timnum3 = 0;
        }
        timnum2 = 0;
        arpcore::Position pos{begg, enn, cktag};
        arpcore::buildTable(numb, n, f1r2, table, pos);
        arpcore::firstPosition(table, f1r2, arpone->Checked(), ArpDown->Checked(), pos);
        begg = pos.begg;
        enn = pos.enn;
        cktag = pos.cktag;
    }
    for (int i = 1; i <= 12; ++i) {
        TLabel *l = sortlabs[i];
        if (i > n) {
            l->setVisible(false);
            continue;
        }
        const int ord = std::clamp<int>(arprec[size_t(sortar[i] - 1)].ord, 1, 12);
        l->Font().setSize(sorttemps[ord].size);
        l->setTop(sorttemps[ord].top + 12);
        l->setVisible(true);
    }
    if (begg == 0) {
        begg = 1;
        enn = 1;
    }
    firstbeg = begg;
    firsten = enn;
    shutoff = false;
    octnum = 1;
    oct = octs[1];
    octq = 0;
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
    if (!Form1->Defain->Checked() && ((tr.number == 1 && !tr.alt) || p2play))
        mp->Timer1->setEnabled(true);
}

void TArpBase::ArpUpClick(TObject *Sender)
{
    auto *c = dynamic_cast<TComponent *>(Sender);
    // A radio button that is being unchecked runs nothing; the window itself has Tag 0.
    if (auto *r = dynamic_cast<TRadioButton *>(Sender); r && !r->Checked())
        return;
    int code = c && dynamic_cast<TRadioButton *>(Sender) ? c->Tag() : 0;
    if (code == 0)
        code = 123;
    cktag = cktagtemp = code;
    f1r2 = arpcore::directionOf(code);
    numb = static_cast<int16_t>(arpcore::patternSize(code));
    lastarpcnt = numb;
    beatcnttmp = cycleback->Checked() ? 2 * numb - 1 : numb;
    beatcnt = beatcnttmp * cycnum->Value();
    begg = 1;
    enn = 1;
    swshift->setMaxValue(std::max(0, int(beatcnt) - 1));
    if (swshift->Value() > swshift->MaxValue())
        swshift->setValue(swshift->MaxValue());
    if (arparcnt <= 0)
        return;
    arparcnt = numb;
    arprec.resize(size_t(numb));
    arprectemp.resize(size_t(numb));
    for (int r = 0; r < numb; ++r) {
        arprec[size_t(r)].ord = static_cast<int16_t>(r + 1);
        arprec[size_t(r)].mute = false;
        arprectemp[size_t(r)] = arprec[size_t(r)];
    }
    previn = true;
    getname = false;
    arpplay();
}
