// The arpeggiator window's controls of note order, the octave and rhythm-interrupt menus, the
// cycling effects, the tempo and channel spins and the switching among the arpeggiators.
#include "arps/Arp.h"

#include "arps/SyncUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <algorithm>

namespace {
// Adds back the 12 that wheel takes off when it saves a label's top.
void setlook(TLabel *l, int16_t size, int16_t top)
{
    l->Font().setSize(size);
    l->setTop(top + 12);
}
}  // namespace

// ---------------------------------------------------------------- note order

void TArpBase::sortUpDownMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft) {
        // Back to the first position, without arranging again.
        begg = firstbeg;
        enn = firsten;
        timnum = 0;
        timnum3 = 0;
        return;
    }
    for (int i = 1; i <= 12; ++i)
        sortar[i] = static_cast<uint8_t>(i);
    moved = false;
    // The spin goes to 0 before the sort, because its change handler can rotate arprec by one
    // place. The sort below then sets the order whatever that did.
    sftspin->setValue(0);
    const int n = std::clamp<int>(arparcnt, 0, int(arprec.size()));
    // Two notes or fewer are not arranged. Only the labels change, to the plain picture of the
    // order mode.
    if (n <= 2) {
        sortnone();
        return;
    }
    // A selection sort by rising pitch. The ord numbers 1..n are given afterwards, so they count
    // in pitch order and not in the order the notes came in.
    for (int i = 0; i < n; ++i) {
        int m = i;
        for (int j = i + 1; j < n; ++j)
            if (arprec[size_t(j)].arpnotes < arprec[size_t(m)].arpnotes)
                m = j;
        std::swap(arprec[size_t(i)], arprec[size_t(m)]);
    }
    for (int i = 0; i < n; ++i)
        arprec[size_t(i)].ord = static_cast<int16_t>(i + 1);
    // The copy is taken after ord is set and before arrange runs, so at that moment it holds the
    // notes in pitch order.
    arprectemp = arprec;
    arrange(false);
    showlabels();
}

// Redraws all twelve labels from the saved looks and not from the labels themselves, so shifts
// made by movelooks leave no trace. The notes are not touched.
void TArpBase::sortnone()
{
    const int mode = sortUpDown->Position();
    for (int i = 1; i <= 12; ++i) {
        const labellook &l = sorttemps[arpcore::sortnoneEntry(mode, i)];
        setlook(sortlabs[i], l.size, l.top);
    }
}

namespace {
// The label looks move one place: towards label 1 (label i takes label i+1's) or away from it.
void movelooks(Array1<TLabel *, 12> &labs, int n, bool towardFirst)
{
    struct Look {
        int size, top;
    };
    // All looks are read before one is written, since each label takes its look from a neighbour
    // that may already have changed. Index 0 is unused, so n may be at most 12.
    Look looks[13];
    for (int i = 1; i <= n; ++i)
        looks[i] = {labs[i]->Font().Size(), labs[i]->Top()};
    for (int i = 1; i <= n; ++i) {
        // With n = 4, moving towards label 1 makes labels 1 to 4 take the looks of 2, 3, 4, 1.
        // Moving away they take those of 4, 1, 2, 3.
        const int from = towardFirst ? (i == n ? 1 : i + 1) : (i == 1 ? n : i - 1);
        labs[i]->Font().setSize(looks[from].size);
        labs[i]->setTop(looks[from].top);
    }
}
}  // namespace

void TArpBase::sftspinChange(TObject *)
{
    // "Arp3 Alt." binds no handler to its "Shift" spin: the value acts at the next load only.
    if (tr.alt && tr.number == 3)
        return;
    const int v = sftspin->Value();
    if (v < 0) {
        sftspin->setValue(0);
        return;
    }
    const int n = std::clamp<int>(arparcnt, 0, std::min<int>(12, int(arprec.size())));
    // Notes and labels move only while the window runs or its family is switching. Otherwise just
    // the spin value is noted.
    if (runs() || midiplayer->*tr.fam.flag) {
        if (n > 2) {
            if (v != lastsftspin)
                movelooks(sortlabs, n, v > lastsftspin);
        } else {
            sortnone();
        }
        // Raising the spin from 0 to 1 turns 60, 64, 67 into 64, 67, 60, and lowering it back to 0
        // restores them. arprectemp takes each rotated order too.
        if (v < n && n > 0 && v != lastsftspin) {
            // One place per change, whatever the size of the change.
            if (v > lastsftspin)
                std::rotate(arprec.begin(), arprec.begin() + 1, arprec.begin() + n);
            else
                std::rotate(arprec.begin(), arprec.begin() + n - 1, arprec.begin() + n);
            arprectemp = arprec;
        }
    }
    // Noted even when nothing moved, so that the direction of the next change is measured from the
    // value now shown.
    lastsftspin = v;
}

void TArpBase::sftspinMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    if (!tr.sftspinShown)
        return;
    const int n = std::clamp<int>(arparcnt, 0, 12);
    if (n <= 2) {
        sortnone();
        return;
    }
    // The looks move one place per unit of the spin, and n moves bring them back to where they
    // began.
    for (int k = 0; k < sftspin->Value(); ++k)
        movelooks(sortlabs, n, true);
}

void TArpBase::reverseClick(TObject *)
{
    moved = false;
    changed = true;
    // Codes 1, 12 and 21 have no partner: reverseCode gives 0 and the code stays. 123 becomes 321,
    // and the direction taken from it below is then 2.
    if (const int r = arpcore::reverseCode(cktagtemp))
        cktagtemp = r;
    cktag = cktagtemp;
    // The Alt. windows turn the direction over only when the box is checked, so clearing it
    // gives the code back and keeps the direction.
    if (!tr.fam.reverseFlips)
        f1r2 = arpcore::directionOf(cktag);
    else if (reverse->Checked())
        f1r2 = f1r2 == 2 ? 1 : 2;
}

// ---------------------------------------------------------------- octave and interrupt menus

void TArpBase::OctaveClick(TObject *)
{
    if (Octave->Checked()) {
        // Checking the box loads a default cycle of no shift, then an octave down, then the end of
        // the list. Cycle 3 is not used at first, so box 4 is disabled until cycle 3 gets a shift.
        for (int c = 1; c <= 3; ++c)
            octcycle[c]->setEnabled(true);
        octcycle[1]->setChecked(true);
        octcycle[2]->setChecked(true);
        octcycle[3]->setChecked(false);
        octcycle[4]->setChecked(false);
        octcycle[4]->setEnabled(false);
        octitem[3][4]->setChecked(true);
        octitem[4][4]->setChecked(true);
        octitem[1][2]->setChecked(true);
        octitem[2][1]->setChecked(true);
        octs[1] = 0;
        octs[2] = -12;
        // -1 ends the list and cannot be mistaken for a shift, as those are -12, 0 and 12. Entry 5
        // keeps the end mark even when all four cycles are in use.
        octs[3] = octs[4] = octs[5] = -1;
        return;
    }
    for (int c = 1; c <= 4; ++c)
        octcycle[c]->setEnabled(false);
    oct = 0;
    octs[1] = 0;
}

void TArpBase::octaveItemClick(int cycle, int choice)
{
    static const int8_t shifts[4] = {0, -12, 0, 12};
    octitem[cycle][choice]->setChecked(true);
    // Choices count from 1: 1 to 3 are the shifts -12, 0 and 12, and 4 is "Not Used". Choice 3 on
    // cycle 2 sets octs[2] to 12 and opens box 3.
    if (choice <= 3) {
        octs[cycle] = shifts[choice];
        octcycle[cycle]->setChecked(true);
        // A used cycle opens the box after it. Box 2 is already enabled by OctaveClick and cycle 4
        // is the last, so only 2 and 3 need this.
        if (cycle == 2 || cycle == 3)
            octcycle[cycle + 1]->setEnabled(true);
        return;
    }
    // "Not Used": this cycle and every later one end the list.
    for (int e = cycle; e <= 5; ++e)
        octs[e] = -1;
    octcycle[cycle]->setChecked(false);
    if (cycle == 2 || cycle == 3)
        octcycle[cycle + 1]->setEnabled(false);
}

// Pointing at the menu makes it the help subject, which the 'h' key in KBPntKeyPress hands to
// contxthelp.
void TArpBase::OctaveMouseEnter(TObject *) { midiplayer->globhelpobj = Octave; }

void TArpBase::i1MouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    auto *l = dynamic_cast<TLabel *>(Sender);
    if (!l)
        return;
    // The button picks ngp: left 2, right 3, middle 1.
    const int16_t speed = Button == mbLeft ? 2 : Button == mbRight ? 3 : 1;
    // A click with the speed already in use switches the interrupt off, whichever label is
    // clicked. Another speed takes the clicked label's tag and keeps it on.
    if (lastsel != 0 && speed == ngp) {
        lastsel = 0;
        return;
    }
    lastsel = static_cast<int16_t>(l->Tag());
    ngp = speed;
}

// ---------------------------------------------------------------- cycling-effect controls

void TArpBase::effboxClick(int row, int box)
{
    const bool on = effbox[row][box]->Checked();
    int16_t &code = effcode(row);
    const int d = arpcore::digitOfBox(box);
    // A spin value of 49 and an active tempo effect exclude each other. Here the spin gives way
    // and goes to 48; arpspinChange keeps the rule from its side by refusing 49 while swtmp is not
    // 2000.
    if (row == rowTempo && on && arpspin->Value() == 49)
        arpspin->setValue(48);
    code = static_cast<int16_t>(arpcore::toggleDigit(code, d, on));
    // When the last tempo digit goes off, the step length returns to the one the spin shows, so a
    // spin of 40 gives 10 again.
    if (row == rowTempo && !on && code == 2000)
        arptempoval = tempotmp = 50 - arpspin->Value();
    if (row == rowOverlay) {
        const Tmidiplayer &m = *midiplayer;
        const ArpFamily &F = tr.fam;
        const bool f5 = m.*F.sw[swf5], f6 = m.*F.sw[swf6], f7 = m.*F.sw[swf7], f77 = m.*F.sw[swf77];
        // The union modes this window takes turns in.
        const bool inunion = f7 || f77 || (tr.number != 3 && f6) || (tr.number != 1 && f5);
        if (inunion)
            swshift->setValue(0);
    }
}

void TArpBase::swtmpoMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle)
        tempadd = static_cast<int16_t>(tempadd + 1);
}

void TArpBase::arptempoMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // The caption holds the state: "Tempo1" goes with chby 0 and "Tempo2" with 1.
    const bool one = arptempo->Caption() == "Tempo1";
    arptempo->setCaption(one ? "Tempo2" : "Tempo1");
    chby = one ? 1 : 0;
}

void TArpBase::rst2SpinChange(TObject *)
{
    midiplayer->*tr.phase = 0;
    // rststmp follows the spin only while chngrsts is set. The phase above is reset on every
    // change.
    if (chngrsts)
        rststmp = static_cast<int16_t>(rst2Spin->Value());
}

void TArpBase::rstchSpinChange(TObject *)
{
    const int P = numb;
    const int v = rstchSpin->Value();
    // Values past three times the pattern size wrap to 0: with P = 4, 12 is kept and 13 becomes 0.
    // Setting the spin to 0 runs this handler again, which does the rest, so the outer call just
    // returns. The same holds for negative values below.
    if (v > 3 * P) {
        rstchSpin->setValue(0);
        return;
    }
    rstchSpin->setMaxValue(3 * P);
    if (v < 0) {
        rstchSpin->setValue(0);
        return;
    }
    arpcore::rhythmInterrupt(v, P, lastsel, ngp);
    if (chngrsts)
        rststmp2 = static_cast<int16_t>(v);
}

void TArpBase::CycleonceClick(TObject *)
{
    if (!Cycleonce->Checked())
        shutoff = false;
}

void TArpBase::Label1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    ovrly = !ovrly;
    Label1->setCaption(ovrly ? "Overlay1" : "Overlay2");
    ovrlyz = ovrly ? 1 : 2;
    int32_t lo = 0, hi = 0;
    // The widths depend on ovrlyz as well as on the shift. The shift does not change here, so
    // swshiftChange would not renew them.
    arpcore::overlayWidths(swshift->Value(), ovrlyz, swshift->MaxValue(), lo, hi);
    swlo = static_cast<int16_t>(lo);
    swhi = static_cast<int16_t>(hi);
}

void TArpBase::swshiftChange(TObject *)
{
    const int v = swshift->Value();
    if (v < 0) {
        swshift->setValue(0);
        return;
    }
    // While swchanging is set, the spin can move without changing the widths in use.
    if (swchanging)
        return;
    int32_t lo = 0, hi = 0;
    arpcore::overlayWidths(v, ovrlyz, swshift->MaxValue(), lo, hi);
    swlo = static_cast<int16_t>(lo);
    swhi = static_cast<int16_t>(hi);
}

void TArpBase::echoClick(TObject *)
{
    // At spin value 49 the echo stays off even with its box checked. Phase and invert are set
    // together, so unchecking clears both.
    const bool on = echo->Checked() && arpspin->Value() != 49;
    midiplayer->*tr.phase = on ? 1 : 0;
    midiplayer->*tr.invert = on;
}

namespace {
// The shift stays below the cycle length. The value is read before the new maximum is set: the
// spin reads clamped to its maximum, and the pulled-back value must show and reach its handler.
void limitshift(TSpinEdit *swshift, int32_t beatcnt)
{
    const int value = swshift->Value();
    swshift->setMaxValue(std::max(0, int(beatcnt) - 1));
    if (value > swshift->MaxValue())
        swshift->setValue(swshift->MaxValue());
}
}  // namespace

void TArpBase::cyclebackClick(TObject *)
{
    if (cycleback->Checked()) {
        // Going to and fro takes 2n - 1 beats: 4 positions give 7. With cycnum at 3 beatcnt
        // becomes 21, and the shift may then be at most 20.
        beatcnt = 2 * lastarpcnt - 1;
    } else {
        beatcnt = lastarpcnt;
        if (!z1->Checked())
            cktag = cktagtemp;
        begg = firstbeg;
        enn = firsten;
    }
    // The length of a single cycle is kept before multiplying, so cycnumChange can work from it
    // and repeated changes do not build up.
    beatcnttmp = beatcnt;
    beatcnt *= cycnum->Value();
    // With z1 checked and cycleback off the shift limit is not applied here. z1Click applies it
    // when z1 is cleared.
    if (!(z1->Checked() && !cycleback->Checked()))
        limitshift(swshift, beatcnt);
}

void TArpBase::cycnumChange(TObject *)
{
    beatcnt = cycnum->Value() * beatcnttmp;
    limitshift(swshift, beatcnt);
}

void TArpBase::z1Click(TObject *)
{
    // Only clearing the box acts: the pattern goes back to its base code and its first position,
    // without the return walk.
    if (z1->Checked())
        return;
    cycleback->setChecked(false);
    cktag = cktagtemp;
    begg = firstbeg;
    enn = firsten;
    limitshift(swshift, beatcnt);
}

// ---------------------------------------------------------------- tempo, channel, list

void TArpBase::arpspinChange(TObject *)
{
    const int v = arpspin->Value();
    // Setting 48 runs this handler again, and that inner call sets the step length. The outer one
    // must not go on with 49.
    if (v == 49 && swtmp != 2000) {
        arpspin->setValue(48);
        tempadd = 1;
        return;
    }
    // The step length falls as the spin rises: 40 gives 10, 48 gives 2 and 49 gives 1. A step the
    // tempo effect had changed in tempotmp is lost, and tempadd starts again at 1.
    arptempoval = tempotmp = 50 - v;
    if (echo->Checked())
        midiplayer->*tr.phase = v == 49 ? 0 : 1;
    tempadd = 1;
}

void TArpBase::arpspinMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle)
        tempadd = static_cast<int16_t>(tempadd + 1);
    else if (Button == mbRight)
        tempadd = 1;
}

void TArpBase::ChanspinaltChange(TObject *)
{
    // With Distarp1 checked, a channel change also withdraws Distarpok. chanalt is set in either
    // case, and FormClose clears it.
    if (PianoGraph->Distarp1->Checked())
        Distarpok = false;
    chanalt = true;
}

void TArpBase::listclkMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        midiplayer->arplistchecks(listclk->Checked());
}

void TArpBase::ArpOnClick(TObject *)
{
    if (ArpOn->Checked() && Form1->Defain->Checked())
        midiplayer->dotimer = true;
}

void TArpBase::FormMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The middle button sets starp to the player's st, which drops the single steps made by the
    // wheel while PlayerFilters is checked.
    if (Button == mbMiddle)
        starp = midiplayer->st;
}

// ---------------------------------------------------------------- switching

namespace {
// One switching box: its number, the mode flags it sets and which windows it starts.
struct SwRow {
    int num;
    bool f1, f2, f3, f4, f5, f6, f7, f77, f8, f88, f888, f8888, f88888;
    int runs;  // 3: all three run; 2: Arp1 and Arp2 (Arp3 stops); 1: Arp1 (the others stay)
};
// Rows are found by num, so their order is free. Several modes include the flags of simpler ones:
// 8888 also sets f1, f2, f8, f88 and f888, so a test of f8 alone holds for all five modes of the 8
// group.
constexpr SwRow swrows[13] = {
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
    {8, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3},
    {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    {88, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1},
    {888, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1},
    {8888, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1},
    {88888, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
    {3, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
    {4, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
    {5, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3},
    {7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 3},
    {77, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 3},
    {6, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2},
};

void setflags(Tmidiplayer &m, const ArpFamily &F, const SwRow &r)
{
    // The order here must match the indices of F.sw. All flags are written on each call, so none
    // is left over from the mode before, and an empty row clears them all.
    const bool v[swmodes] = {r.f1, r.f2, r.f3, r.f4, r.f5, r.f6, r.f7, r.f77, r.f8, r.f88, r.f888, r.f8888, r.f88888};
    for (int i = 0; i < swmodes; ++i)
        m.*F.sw[i] = v[i];
}
}  // namespace

// The switching boxes of "Arp1 " and "Arp1 Alt.": each sets its family's mode flags and run
// flags.
void TArpBase::stopped(int n)
{
    // A window the clock no longer steps never sweeps what it struck last.
    if (TArpBase *w = tr.fam.window(n))
        w->endnotes();
}

void TArpBase::swClick(int num)
{
    Tmidiplayer &m = *midiplayer;
    const ArpFamily &F = tr.fam;
    TCheckBox *b = swbox(num);
    if (!b)
        return;
    // The Alt. family's small box beside "Arp1UArp2UArp3" has no handler.
    if (num == 77 && !F.sw77Acts)
        return;
    // Each number that swbox answers to needs a row in swrows, because the row is used below
    // without a further test.
    const SwRow *row = nullptr;
    for (const SwRow &r : swrows)
        if (r.num == num)
            row = &r;
    bool &r1 = *F.run[1], &r2 = *F.run[2], &r3 = *F.run[3];
    if (b->Checked()) {
        uvar->setVisible(num == 6 || num == 7 || num == 77);
        uvar2->setVisible(num == 5 || num == 6 || num == 7 || num == 77);
        uvar3->setVisible(num == 5 || num == 7 || num == 77);
        swnum = num;
        m.*F.loopovrd = num == 6 || num == 7 || (num == 77 && F.loopovrdOn77);
        setflags(m, F, *row);
        // If clearing another box comes back here as a click of its own, that call finds this box
        // still checked and returns before it resets anything.
        for (const swentry &e : swboxes)
            if (e.box != b)
                e.box->setChecked(false);
        // Arp1 runs in every mode. With runs 1 the other two flags are not touched, so a window
        // that was running goes on.
        r1 = true;
        if (row->runs >= 2)
            r2 = true;
        if (row->runs == 3)
            r3 = true;
        else if (row->runs == 2) {
            r3 = false;
            stopped(3);
        }
        m.*F.flag = true;
        return;
    }
    // Unchecking a box counts only when no other box is left checked. Otherwise the mode set by
    // that other box stands.
    for (const swentry &e : swboxes)
        if (e.box->Checked())
            return;
    swnum = 0;
    setflags(m, F, SwRow{});
    // If at least one window of the family was running, Arp1 alone carries on. If none was, none
    // is started.
    if (r1 || r2 || r3) {
        r1 = true;
        r2 = r3 = false;
    }
    m.*F.flag = false;
    // A window a hand-over stopped kept its last notes for its next turn; now none comes.
    for (int n = 1; n <= 3; ++n)
        if (!*F.run[n])
            stopped(n);
    if (num == 3 && F.clearOfThreeResets)
        PianoGraph->newmidioutreset();
}

void TArpBase::arp2goClick(TObject *)
{
    TArpBase *w = tr.fam.window(2);
    w->Show();
    // Show alone leaves a minimized window minimized, so the state is set to normal as well.
    w->setWindowState(wsNormal);
}

void TArpBase::arp3goClick(TObject *)
{
    TArpBase *w = tr.fam.window(3);
    w->Show();
    w->setWindowState(wsNormal);
}

void TArpBase::syncClick(TObject *)
{
    TSyncBase *s = tr.fam.sync();
    s->Show();
    s->setWindowState(wsNormal);
}

void TArpBase::Sync3Click(TObject *) { tr.fam.sync()->Show(); }

void TArpBase::allonoffMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    midiplayer->togglearps(Button == mbLeft ? 1 : Button == mbRight ? 2 : 3);
}
