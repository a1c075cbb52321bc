// The keyboard view's hand-off to one arpeggiator, its "Arp1", "Arp2", "Arp3" buttons,
// "Close Arps" and "Arp/On-Pnt".
#include "keyboard/piangraph.h"
#include "editors/pianorollUnit.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
// Hands the chord in the key window to w; at most 12 notes, filled up from other keys to the
// note count of w's pattern.
void handto(TPianoGraph &pg, TArpBase *w)
{
    // Unless pkeepposition is checked, the key window slides 30 units in the direction of pdir
    // before the hand-off; neckpos is its right edge, keydis beyond the left one. From lastneckpos
    // 100 with pdir 1 and keydis 150 it becomes 130 to 280.
    if (!pg.pkeepposition->Checked()) {
        pg.lastneckpos = static_cast<int16_t>(pg.lastneckpos + 30 * pg.pdir);
        pg.neckpos = static_cast<int16_t>(pg.lastneckpos + pg.keydis);
    }
    // Past 650 on the right the window restarts at 30, and below 0 on the left at 470. Both edges
    // are set together because the key test below compares x with both of them.
    if (pg.neckpos > 650) {
        pg.lastneckpos = 30;
        pg.neckpos = static_cast<int16_t>(30 + pg.keydis);
        pg.tlastneckpos = 30;
    }
    if (pg.lastneckpos < 0) {
        pg.lastneckpos = 470;
        pg.neckpos = static_cast<int16_t>(470 + pg.keydis);
        pg.tlastneckpos = 470;
    }
    w->arparcnt = 0;
    w->setloaded = 0;
    w->arprec.clear();
    w->arprectemp.clear();
    pg.voicecnt = 0;
    // The mark set here keeps the fill-up from taking a key that the window pass has already
    // given.
    auto append = [&](int pc, int s, int note) {
        ++pg.voicecnt;
        keypos[pc]->marked[s] = keypos[pc]->shown[s];
        ++w->arparcnt;
        arprectype r;
        r.arpnotes = static_cast<int16_t>(note);
        r.zz = static_cast<int16_t>(pc);
        r.qq = static_cast<int16_t>(s);
        w->arprec.push_back(r);
        w->arprectemp.resize(w->arprec.size());
    };
    auto noteof = [&](int pc, int s) { return LayoutForm->plonums[pc][s].note + pg.moct; };
    int lastslot = 0;
    // The window pass goes from slot 6 down to 3 and takes shown keys whose x lies between the
    // edges, both included, with notes 26 to 98. If it finds none, lastslot stays 0 and the
    // fill-up loop does not run.
    for (int s = 6; s >= 3; --s)
        for (int pc = 1; pc <= 12; ++pc) {
            const int x = keypos[pc]->pos[s].x;
            const int note = noteof(pc, s);
            if (x < pg.lastneckpos || x > pg.neckpos || !keypos[pc]->shown[s] || note < 26 ||
                note > 98 || w->arparcnt >= 12)
                continue;
            pcAdd(w->setloaded, pc);
            append(pc, s, note);
            lastslot = s;
        }
    // Fill-up from the last slot used down to 2, where 2 stands for slot 6.
    if (pg.voicecnt < w->lastarpcnt)
        for (int v = lastslot; v >= 2; --v) {
            // With lastslot 4 the slots tried are 4, 3 and then 6. Position is ignored here, so
            // keys outside the window can join.
            const int s = v == 2 ? 6 : v;
            for (int pc = 1; pc <= 12; ++pc) {
                const int note = noteof(pc, s);
                if (!keypos[pc]->shown[s] || keypos[pc]->marked[s] || pg.voicecnt >= w->lastarpcnt ||
                    note < 26 || note > 98 || w->arparcnt >= 12)
                    continue;
                append(pc, s, note);
            }
        }
    pg.loaddriv(0);
    w->sortloaded();
    w->arpplay();
    w->vcset.clear();
    // Example: note 60 adds 48, 36, 24 and 12 below and 72, 84 and 96 above; the fourth octave up
    // is left out because 60 is not under 60. The limits keep the upper copies at 111 or less, and
    // the lower ones stay at 1 or more.
    for (const arprectype &r : w->arprec) {
        const int d = r.arpnotes;
        w->vcset.add(d);
        for (int o = 1; o <= 4; ++o)
            if (d > 12 * o)
                w->vcset.add(d - 12 * o);
        const int upLimit[5] = {0, 100, 80, 70, 60};
        for (int o = 1; o <= 4; ++o)
            if (d < upLimit[o])
                w->vcset.add(d + 12 * o);
    }
}

struct ArpButton {
    TButton *TPianoGraph::*button;
    TArpBase *main, *alt;
    bool *run, *altrun;
    const char *mainCap, *altCap;
    bool TPianoGraph::*altflag;
};

// A click on a hidden arpeggiator just opens it; the next one, with the window showing, switches
// editing on or off and raises the run flags. The right button picks the alternate arpeggiator,
// the middle one clears the mutes of both.
void arpbutton(TPianoGraph &pg, const ArpButton &b, TMouseButton Button)
{
    Tmidiplayer *mp = midiplayer;
    mp->arpedit = false;
    TButton *me = pg.*b.button;
    if (Button == mbMiddle) {
        for (TArpBase *w : {b.main, b.alt}) {
            for (arprectype &r : w->arprec)
                r.mute = false;
            w->Show();
            if (w->WindowState() == wsMinimized)
                w->setWindowState(wsNormal);
        }
        return;
    }
    const bool alt = Button == mbRight;
    TArpBase *w = alt ? b.alt : b.main;
    if (w->Showing()) {
        pg.*b.altflag = alt;
        // A set built by a hand-off is kept; orig fills in only for an empty one.
        if (w->vcset.empty())
            w->vcset = pianoroll->orig;
        w->Show();
        // The bold font is how the button remembers that it is on. With keyplaying or fretplaying
        // checked, a button that is off stays off.
        if (me->Font().Style().has(fsBold)) {
            me->Font().setStyle(TFontStyles{});
            mp->arpedit = false;
        } else if (!mp->keyplaying->Checked() && !mp->fretplaying->Checked()) {
            me->setCaption(alt ? b.altCap : b.mainCap);
            for (TButton *o : {pg.arp1play, pg.arp2play, pg.playarp2})
                o->Font().setStyle(TFontStyles{});
            me->Font().setStyle(TFontStyles(fsBold));
            mp->arpedit = true;
            if (pg.playonmouse->Checked())
                pg.playonmouse->setChecked(false);
        }
        // Reached whether the button has just gone on or off, so the run flags are raised in both
        // cases.
        w->mutedown = false;
        (alt ? mp->dooarps2 : mp->dooarps) = true;
        *(alt ? b.altrun : b.run) = true;
    } else {
        w->Show();
    }
    if (w->WindowState() == wsMinimized)
        w->setWindowState(wsNormal);
}
}  // namespace

void TPianoGraph::arp1notplayeddn() { handto(*this, ArpForm); }
void TPianoGraph::arp3notplayeddn() { handto(*this, ArpF3); }
void TPianoGraph::arp2notplayeddn() { handto(*this, ArpF2); }
void TPianoGraph::arp12notplayeddn() { handto(*this, ArpForm2); }
void TPianoGraph::arp32notplayeddn() { handto(*this, ArpF32); }
void TPianoGraph::arp22notplayeddn() { handto(*this, ArpF22); }

void TPianoGraph::arp1playMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    arpbutton(*this, {&TPianoGraph::arp1play, ArpForm, ArpForm2, &arp1run, &arp1altrun, "Arp1", "Alt1", &TPianoGraph::alt1}, Button);
}

void TPianoGraph::arp2playMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The numbers cross: the button captioned Arp2 drives ArpF3 and ArpF32 with flag alt3, and the
    // one captioned Arp3 drives ArpF2 and ArpF22 with alt2. The run flags follow the captions.
    arpbutton(*this, {&TPianoGraph::arp2play, ArpF3, ArpF32, &arp2run, &arp2altrun, "Arp2", "Alt2", &TPianoGraph::alt3}, Button);
}

void TPianoGraph::playarp2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    arpbutton(*this, {&TPianoGraph::playarp2, ArpF2, ArpF22, &arp3run, &arp3altrun, "Arp3", "Alt3", &TPianoGraph::alt2}, Button);
}

void TPianoGraph::sButton2Click(TObject *)
{
    // Taking the bold font off has to go with clearing arpedit, since a button left bold would
    // treat the next click as a switch-off.
    for (TButton *b : {arp1play, arp2play, playarp2})
        b->Font().setStyle(TFontStyles{});
    midiplayer->arpedit = false;
    midiplayer->atplyr = false;
    ArpForm->Close();
}

void TPianoGraph::sButton2MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight)
        return;
    // ArpForm alone decides for the six windows: if it is hidden, not in the normal state or has
    // Cycleonce checked, they are restored; otherwise they are minimised, which makes the next
    // right click restore them.
    if (!ArpForm->Showing() || ArpForm->Cycleonce->Checked() || ArpForm->WindowState() != wsNormal) {
        for (int i = 1; i <= 6; ++i)
            arpwindow(i)->Cycleonce->setChecked(false);
        newmidioutreset();
        for (int i = 1; i <= 6; ++i) {
            arpwindow(i)->Show();
            arpwindow(i)->setWindowState(wsNormal);
        }
    } else {
        for (int i = 1; i <= 6; ++i)
            if (arpwindow(i)->Showing())
                arpwindow(i)->Cycleonce->setChecked(true);
        newmidioutreset();
        for (int i = 1; i <= 6; ++i)
            arpwindow(i)->setWindowState(wsMinimized);
        syncarps->Close();
    }
    LayoutForm->midiOutReset();
    endchord();
}

void TPianoGraph::Distarp1Click(TObject *)
{
    const bool on = Distarp1->Checked();
    Distarp2->setChecked(on);
    Distarp3->setChecked(on);
    // Checking the box sets Distarpok, and unchecking leaves it set; chanalt follows in both
    // directions as the opposite of the box.
    for (int i = 1; i <= 6; ++i) {
        if (on)
            arpwindow(i)->Distarpok = true;
        arpwindow(i)->chanalt = !on;
    }
    const bool acc = distacc();
    for (int i = 1; i <= 5; ++i)
        distar3[i] = acc ? ptaccdistar[i] : ptdistar[i];
}

void TPianoGraph::Distarp1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        return;
    for (int i = 1; i <= 6; ++i)
        if (arpwindow(i)->WindowState() == wsNormal)
            arpwindow(i)->chndx = 1;
    if (!ArpForm->Showing())
        ++chndx;
}


// Distarp1 must exist before this runs, because its hint and handlers are set without creating it.
// Distarp2 and Distarp3 are created here as hidden boxes that Distarp1Click keeps equal to
// Distarp1.
void TPianoGraph::buildArpControls()
{
    auto button = [this](TButton *&b, const char *name, const char *caption, int l, int w) {
        b = new TButton(this, name);
        b->setCaption(caption);
        b->setBounds(l, 228, w, 24);
    };
    button(arp1play, "arp1play", "Arp1", 4, 50);
    arp1play->setHint("Left click shows Arp1 and enables KB left-drag editing - Player 'Keybd' not "
                      "checked. (Right-click a note to toggle mute, or middle-click button to show "
                      "and  undo mutes). Right-click button to show Arp1(Alt) for edit.");
    button(arp2play, "arp2play", "Arp2", 58, 50);
    button(playarp2, "playarp2", "Arp3", 112, 50);
    button(sButton2, "sButton2", "Close Arps", 166, 80);
    sButton2->setHint("Left click turns off and close Arps. Right click toogle mutes and minimizes "
                      "Arp windows (restores play).");
    arp1play->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { arp1playMouseUp(s, b, sh, x, y); };
    arp2play->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { arp2playMouseUp(s, b, sh, x, y); };
    playarp2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { playarp2MouseUp(s, b, sh, x, y); };
    sButton2->OnClick = [this](TObject *s) { sButton2Click(s); };
    sButton2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { sButton2MouseUp(s, b, sh, x, y); };
    Distarp1->setHint("For Arp1,Arp2, and  Arp3. And for notes pointed to. Uses 'Distrib' chans "
                      "selected in Mix. Right-click rearranges selected channels.");
    Distarp1->OnClick = [this](TObject *s) { Distarp1Click(s); };
    Distarp1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { Distarp1MouseUp(s, b, sh, x, y); };
    Distarp2 = new TCheckBox(this, "Distarp2");
    Distarp2->setCaption("2");
    Distarp2->setVisible(false);
    Distarp3 = new TCheckBox(this, "Distarp3");
    Distarp3->setCaption("3");
    Distarp3->setVisible(false);
}
