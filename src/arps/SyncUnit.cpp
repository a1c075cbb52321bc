/*
 * Builds the two Sync Arps windows from one base class and writes their settings straight into the
 * arpeggiator windows. The constructor creates three equal rows and binds their handlers to the
 * row number. Those handlers ask window() for the row's arpeggiator and leave its data alone when
 * there is none. Shift Time takes the other direction: it is not pushed anywhere, but read from
 * the spins through shift() and shiftOf(). The three track bars share lastx, so a movement is
 * measured from the position of whichever bar moved last.
 */
#include "arps/SyncUnit.h"

#include "arps/Arp.h"
#include "player/PlayerUnit.h"

FormSlot<Tsyncarpsalt> syncarpsalt;
FormSlot<Tsyncarps> syncarps;

namespace {
// The rows' "Rests" labels are meant to stand back; gray stays readable on light skins too.
constexpr TColor gray = 0x808080;
}

TSyncBase::TSyncBase(const char *name, const char *caption, bool isalt) : alt(isalt)
{
    setName(name);
    setCaption(caption);
    setClientWidth(540);
    setClientHeight(165);
    setLeft(705);
    setTop(380);
    setFormStyle(fsStayOnTop);
    Label4 = place(new TLabel(this, "Label4"), "Adjust:", 4, 6, 46, 18);
    // Keeps the address of the member pointer, so the loop below can create a button and fill its
    // member in one step.
    struct R {
        TRadioButton **r;
        const char *name, *caption;
        int x, w;
    };
    const R radios[6] = {{&ovly, "ovly", "Overlay ", 52, 76},  {&Delay, "Delay", "Delay", 128, 62},
                         {&Restsa, "Restsa", "Rests", 190, 60}, {&zr, "zr", "Z", 250, 34},
                         {&tempor, "tempor", "Tempo", 284, 68}, {&mute, "mute", "Mute", 352, 60}};
    for (const R &r : radios) {
        *r.r = place(new TRadioButton(this, r.name), r.caption, r.x, 4, r.w, 20);
        (*r.r)->setGroupName("adjust");
    }
    // One button of the group has to be on from the start, or TrackBarChange would find no counter
    // to shift.
    ovly->setChecked(true);
    resetbut = place(new TButton(this, "resetbut"), "Reset All", 450, 2, 84, 24);
    resetbut->OnClick = [this](TObject *s) { resetbutClick(s); };
    shiftlab = place(new TLabel(this, "Label8"), "Shift Time", 460, 30, 76, 18);
    TLabel **labs[3] = {&arp1lab, &arp2lab, &arp3lab};
    TSpinEdit **spins[3] = {&arp1chan, &arp2chan, &arp3chan};
    TCheckBox **rests[3] = {&arp1rest, &arp2rest, &arp3rest};
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // Rows stand 38 pixels apart, at 50, 88 and 126.
        const int y = 50 + (i - 1) * 38;
        auto *l = place(new TLabel(this, "Label" + n), "Arp" + n, 4, y + 4, 36, 18);
        l->Font().setStyle(TFontStyles(fsBold));
        // The row number is captured by value because the loop variable is gone by the time the
        // label is clicked.
        l->OnClick = [this, i](TObject *) { LabelClick(i); };
        *labs[i - 1] = l;
        auto *t = new TTrackBar(this, "TrackBar" + n);
        t->setBounds(42, y, 110, 30);
        t->setMin(0);
        t->setMax(10);
        t->setPageSize(1);
        // Set before OnChange is bound, so that placing the bar in the middle does not reach
        // TrackBarChange.
        t->setPosition(5);
        if (i == 1)
            t->setHint("Use to shift the action of the above item checked for Arp1.");
        t->OnChange = [this, i](TObject *) { TrackBarChange(i); };
        TrackBar[i] = t;
        // Label4 is "Adjust:", so these become Label5 to Label7, and "Shift Time" follows as
        // Label8.
        auto *rl = place(new TLabel(this, "Label" + std::to_string(i + 4)), "Rests", 156, y + 1, 36, 18);
        rl->Font().setColor(gray);
        for (int k = 1; k <= 3; ++k) {
            auto *b = place(new TCheckBox(this, "rest" + n + std::to_string(k)), "", 194 + (k - 1) * 20, y, 20, 18);
            auto *z = place(new TCheckBox(this, "z" + n + std::to_string(k)), "", 262 + (k - 1) * 20, y, 20, 18);
            if (k == 1) {
                b->setHint("Cycles on/off or more/less at a rate determined by the combination checked.");
                z->setHint("Cycles on/off or more/less at a rate determined by the combination checked.");
            }
            b->OnClick = [this, i, k](TObject *) { restClick(i, k); };
            z->OnClick = [this, i, k](TObject *) { zClick(i, k); };
            restbx[i][k] = b;
            zbx[i][k] = z;
        }
        // The first row's buttons carry no number: the names are cback, cback2, cback3 and zb,
        // zb2, zb3.
        cback[i] = place(new TButton(this, i == 1 ? std::string("cback") : "cback" + n), "<-->", 332, y - 2, 46, 22);
        zb[i] = place(new TButton(this, i == 1 ? std::string("zb") : "zb" + n), "Z", 380, y - 2, 30, 22);
        for (TButton *b : {cback[i], zb[i]})
            b->Font().setStyle(TFontStyles(fsBold));
        cback[i]->OnClick = [this, i](TObject *) { cbackClick(i); };
        zb[i]->OnClick = [this, i](TObject *) { zbClick(i); };
        auto *s = new TSpinEdit(this, "arp" + n + "chan");
        s->setMinValue(-100);
        s->setMaxValue(100);
        s->setValue(0);
        s->setBounds(470, y - 2, 60, 22);
        *spins[i - 1] = s;
        auto *r = place(new TCheckBox(this, "arp" + n + "rest"), "Rest before Ovly", 192, y + 18, 138, 18);
        *rests[i - 1] = r;
    }
    // In the main window this pointer stays null, so test it before use.
    if (alt) {
        use = place(new TCheckBox(this, "use"), "Use [=][Sycop][Shift]", 4, 160, 160, 18);
        use->setVisible(false);
        use->setEnabled(false);
    }
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
}

void TSyncBase::FormCreate()
{
    for (TSpinEdit *s : {arp1chan, arp2chan, arp3chan})
        s->setValue(0);
}

// Any n other than 1 or 2 reads the third spin.
int TSyncBase::shift(int n) const
{
    const TSpinEdit *s = n == 1 ? arp1chan : n == 2 ? arp2chan : arp3chan;
    return s->Value();
}

// 5 - n exchanges 2 and 3: in the Alt. window arpeggiator 2 takes the spin of row 3 and
// arpeggiator 3 that of row 2, while 1 keeps its own.
int TSyncBase::shiftOf(int n) const
{
    // In the Alt. window the spins of rows 2 and 3 move each other's arpeggiator.
    if (alt && (n == 2 || n == 3))
        n = 5 - n;
    return shift(n);
}

TCheckBox *TSyncBase::restbox(int n) const { return n == 1 ? arp1rest : n == 2 ? arp2rest : arp3rest; }

// The Alt. rows follow the main ones in arpwindow's numbering: row 2 asks for 2 in the main window
// and for 5 in the Alt. one. Callers must be ready for null.
TArpBase *TSyncBase::window(int n) const { return arpwindow(n + (alt ? 3 : 0)); }

// An n outside 1..3 matches no label and turns all three black.
void TSyncBase::showplaying(int n)
{
    TLabel *labs[3] = {arp1lab, arp2lab, arp3lab};
    for (int i = 0; i < 3; ++i)
        labs[i]->Font().setColor(i + 1 == n ? 0xFFFF00 : 0x000000);
}

void TSyncBase::TrackBarChange(int n)
{
    TArpBase *w = window(n);
    const auto pos = static_cast<uint16_t>(TrackBar[n]->Position());
    // The change is the old position less the new one, so moving right counts down: from 5 to 7
    // the 16-bit difference is 65534, read as -2. For an arpeggiator with unsigned counters
    // sync1chng keeps the 65534 form.
    const int16_t change = static_cast<int16_t>(uint16_t(lastx - pos));
    // Stored before the null test, so that a move made without an arpeggiator does not add to the
    // next change.
    lastx = pos;
    if (!w)
        return;
    const bool u = w->tr.policy.unsignedCounters;
    w->sync1chng = u ? int32_t(uint16_t(change)) : int32_t(change);
    // Tempo and swrstscnt are shifted as signed counters whatever the policy says; the others
    // follow the arpeggiator's own setting.
    auto add = [&](int32_t &c, bool unsig) { c = arpcore::shiftCounter(c, change, unsig); };
    if (mute->Checked())
        add(w->swmutecnt, u);
    else if (tempor->Checked())
        add(w->swtmpcnt, false);
    else if (zr->Checked())
        add(w->swzzcnt, u);
    else if (Restsa->Checked())
        add(w->swrrcnt, u);
    else if (ovly->Checked())
        add(w->swcnt, u);
    else if (Delay->Checked()) {
        // Delay is the one choice that moves two counters by the same change.
        add(w->swdelcnt, u);
        add(w->swrstscnt, false);
    }
    // Overlay, Delay and Mute count from 1 (an unsigned counter only from 0).
    for (int32_t *c : {&w->swcnt, &w->swdelcnt, &w->swmutecnt})
        if (u ? *c == 0 : *c < 1)
            *c = 1;
}

// Changes the digit of one box in the stored code and does not rebuild the code from the row, so
// the boxes and swrr must start out in agreement.
void TSyncBase::restClick(int n, int k)
{
    if (TArpBase *w = window(n))
        w->swrr = static_cast<int16_t>(arpcore::toggleDigit(w->swrr, arpcore::digitOfBox(k), restbx[n][k]->Checked()));
}

void TSyncBase::zClick(int n, int k)
{
    TArpBase *w = window(n);
    if (!w)
        return;
    w->swzz = static_cast<int16_t>(arpcore::toggleDigit(w->swzz, arpcore::digitOfBox(k), zbx[n][k]->Checked()));
    if (w->swzz == 2000) {
        w->z1->setChecked(false);
        w->cycleback->setChecked(false);
    }
}

void TSyncBase::zbClick(int n)
{
    if (TArpBase *w = window(n))
        w->z1onoff = true;
    // Italic marks the button chosen last and bold the other one; this happens even when the row
    // has no arpeggiator.
    zb[n]->Font().setStyle(TFontStyles(fsItalic));
    cback[n]->Font().setStyle(TFontStyles(fsBold));
}

void TSyncBase::cbackClick(int n)
{
    // The opposite of zbClick: besides clearing z1onoff it unchecks z1, which zbClick leaves
    // alone.
    if (TArpBase *w = window(n)) {
        w->z1onoff = false;
        if (w->z1->Checked())
            w->z1->setChecked(false);
    }
    cback[n]->Font().setStyle(TFontStyles(fsItalic));
    zb[n]->Font().setStyle(TFontStyles(fsBold));
}

void TSyncBase::resetbutClick(TObject *)
{
    // The bars go back first, because a change of position can run TrackBarChange and shift a
    // counter. Writing 1 afterwards gives the counters listed below their final value.
    for (int i = 1; i <= 3; ++i)
        TrackBar[i]->setPosition(5);
    for (int i = 1; i <= 3; ++i)
        if (TArpBase *w = window(i))
            for (int32_t *c : {&w->swcnt, &w->swtmpcnt, &w->swrcnt, &w->swrrcnt, &w->swzzcnt, &w->swdelcnt})
                *c = 1;
    for (TSpinEdit *s : {arp1chan, arp2chan, arp3chan})
        s->setValue(0);
}

void TSyncBase::LabelClick(int n)
{
    if (TArpBase *w = window(n))
        w->Show();
}

void TSyncBase::wheel(bool up, TShiftState Shift)
{
    if (!Shift.has(ssShift))
        return;
    Tmidiplayer *mp = midiplayer;
    // Scales at most once for a given arpseqtim, so a burst of wheel steps at the same count has
    // the effect of one. The two factors do not cancel: 105% followed by 95% leaves 99.75%.
    if (mp->arpseqtim != mp->lastarpseqtim)
        ScaleBy(up ? 105 : 95, 100);
    mp->lastarpseqtim = mp->arpseqtim;
}

void TSyncBase::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &Handled)
{
    wheel(false, Shift);
    // Set with or without Shift, so the wheel goes no further even when nothing is scaled.
    Handled = true;
}

void TSyncBase::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &Handled)
{
    wheel(true, Shift);
    Handled = true;
}

Tsyncarpsalt::Tsyncarpsalt() : TSyncBase("syncarpsalt", "Sync Arps Alt", true) {}
Tsyncarps::Tsyncarps() : TSyncBase("syncarps", "Sync Arps", false) {}
