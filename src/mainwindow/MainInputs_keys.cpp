// The main window's computer-keyboard modes ("Store to Button", "Play", "Select Channel"), its
// Shift-wheel zoom, Step Transpose and the Main-list replace from the chord inputs.
#include "mainwindow/MainInputs.h"

#include "mainwindow/MainReplace.h"

#include "chordlists/RelLinks.h"
#include "editors/LoopNotes.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordParse.h"
#include "mainwindow/KeyModes.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace {
// The keys whose press reached this window and that are still down. A release whose press went
// elsewhere (the Escape that closed a menu, a key pressed in another window) is no command here.
std::bitset<256> downhere;
}  // namespace

void TForm1::P1Click(TObject *)
{
    P1->setChecked(true);
    midiplayer->vplayed = false;
}

// The three modes run on Player 1's key routines; only the "Play" fitting and the Acc wrap
// differ from the player's own keys.
void TForm1::FormKeyPress(TObject *, char &Key)
{
    Tmidiplayer *m = midiplayer;
    // The order of the tests decides when more than one mode is ticked: storing comes before
    // channel selection, and that before playing. A key reaches at most one routine.
    if (S2->Checked())
        playerkeys::storekeypress(*m, Key);
    else if (S1->Checked())
        playerkeys::chankeypress(*m, Key);
    else if (P1->Checked())
        playerkeys::playkeypress(*m, Key, false);
}

void TForm1::FormKeyUp(TObject *, uint16_t &Key, TShiftState)
{
    Tmidiplayer *m = midiplayer;
    // Key codes are 16 bits wide but the set holds 256, and bitset::test throws beyond that. A
    // code of 256 or more therefore counts as not pressed here. The test must precede the reset
    // below, which ends the press.
    const bool pressedhere = Key < downhere.size() && downhere.test(Key);
    if (Key < downhere.size())
        downhere.reset(Key);
    // A "Play" note struck before the keys changed mode ends at this release.
    if (!P1->Checked() && m->sentnm > 0)
        playerkeys::playkeyrelease(*m);
    // Only channel selection and storing demand a press seen by this window. A release in "Play"
    // goes on to the player even without one.
    if ((S1->Checked() || S2->Checked()) && !pressedhere)
        return;
    if (S1->Checked()) {
        playerkeys::chankeyrelease(*m);
        return;
    }
    if (S2->Checked()) {
        // Three keys end storing, two shift by +1 and two by -1. Any other release does nothing in
        // this mode, and none of them reaches the play release below.
        if (Key == 27 || Key == 32 || Key == 35)
            m->StopStoringClick(nullptr);
        else if (Key == 38 || Key == 39)
            playerkeys::accshiftkeys(*m, 1, false);
        else if (Key == 37 || Key == 40)
            playerkeys::accshiftkeys(*m, -1, false);
        return;
    }
    playerkeys::playkeyrelease(*m);
}

void TForm1::zoom(int pct)
{
    Tmidiplayer *m = midiplayer;
    // At most one zoom step is taken for each value of arpseqtim, so a burst of wheel events
    // between two of its changes counts once.
    if (m->arpseqtim == m->lastarpseqtim)
        return;
    m->lastarpseqtim = m->arpseqtim;
    // Whole-number arithmetic: a width of 800 becomes 760 at 95 percent, and 105 percent of that
    // is 798, so a step down and a step up do not cancel exactly.
    setWidth(Width() * pct / 100);
    setHeight(Height() * pct / 100);
}

void TForm1::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &)
{
    if (Shift.has(ssShift))
        zoom(95);
}

void TForm1::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &)
{
    if (Shift.has(ssShift))
        zoom(105);
}

// ------------------------------------------------------------------ Step Transpose

void TForm1::StepTransposeClick(TObject *)
{
    // Keeps Edit1Change from reparsing and renaming each box while setscreen fills in the moved
    // chords. Both ways out of this method must clear it, or typed and pasted chords would no
    // longer be named.
    openedorpasted = true;
    getscreen();
    // The voice marks are moved within curpage, so they are read from this untouched copy. Reading
    // them in place would pick up marks already shifted by the previous step.
    pageclip = curpage;
    int16_t err = 0, sindx = 0;
    ParseSide side;
    ::valueofchord(curpage, letmode, useflats, err, sindx, side);
    // Classes run from 1 to 12 and wrap: 11 becomes 12, and 12 becomes 1.
    auto up = [](int pc) { return pc == 12 ? 1 : pc + 1; };
    // Walk the inputs by position; the s-th filled input owns the s-th parsed record.
    int s = 0;
    // With chords only at positions 1 and 4, position 1 uses record 1 and position 4 uses record
    // 2. The walk ends once inputnum records are used.
    for (int pos = 1; pos <= 16 && s < inputnum; ++pos) {
        if (curpage.chords[pos].empty())
            continue;
        ++s;
        const pcset old = inputrecs[s].sixset;
        pcset moved = 0;
        std::string text;
        // The text follows the order of the old classes, not the new ones: the set 1, 5, 12 is
        // written as the names of 2, 6, 1.
        for (int i = 1; i <= 12; ++i) {
            if (!pcHas(old, i))
                continue;
            pcAdd(moved, up(i));
            // The text is held to 27 characters, while the moved set keeps receiving the remaining
            // notes.
            text += (letmode ? sharpnames[up(i)] : degnames[up(i)]) + " ";
            if (text.size() > 27)
                text.resize(27);
        }
        curpage.chords[pos] = text;
        inputrecs[s].sixset = moved;
        // Each mark moves with its note: one at class 12 lands at class 1 with the same third
        // index.
        for (int o = 1; o <= 6; ++o)
            for (int j = 1; j <= 12; ++j)
                curpage.voicemrkd[pos][up(j)][o] = pageclip.voicemrkd[pos][j][o];
    }
    chordpages[curpagenum] = curpage;
    setscreen();
    getnarfromsixar();
    // setscreen has just selected input 1, whose name is in box 17.
    locid->setCaption(Edit[17]->Text());
    if (!GuitarGraph->Visible() && !PianoGraph->Visible()) {
        openedorpasted = false;
        return;
    }
    // The set on the views moves by the same step as the inputs, so 1, 8, 12 becomes 2, 9, 1. It
    // is rebuilt in a fresh set because changing graphset during the walk would move some notes
    // twice.
    pcset moved = 0;
    for (int i = 1; i <= 12; ++i)
        if (pcHas(graphset, i))
            pcAdd(moved, up(i));
    graphset = moved;
    if (GuitarGraph->Visible())
        GuitarGraph->loaddriv(0);
    if (PianoGraph->Visible())
        PianoGraph->loaddriv(0);
    openedorpasted = false;
}

void keymodes::wire(TForm1 &f)
{
    f.StepTranspose = new TButton(&f, "StepTranspose");
    f.StepTranspose->setCaption("Step Transpose");
    f.StepTranspose->setHint("Tansposes input chords.");
    f.StepTranspose->setBounds(640, 420, 112, 25);  // beside "Player 1" and "Assembly"
    // The handlers wired here hold the form by reference, so the form must outlive them.
    f.StepTranspose->OnClick = [&f](TObject *s) { f.StepTransposeClick(s); };
    f.P1->OnClick = [&f](TObject *s) { f.P1Click(s); };
    // With key preview the form sees keys before the focused control does; otherwise a chord box
    // with the focus would keep them from the keyboard modes.
    f.setKeyPreview(true);
    f.OnKeyPress = [&f](TObject *s, char &k) { f.FormKeyPress(s, k); };
    f.OnKeyDown = [](TObject *, uint16_t &k, TShiftState) {
        // The press is only noted here, and FormKeyUp checks it. Codes past 255 are left out
        // because bitset::set throws on them.
        if (k < downhere.size())
            downhere.set(k);
    };
    f.OnKeyUp = [&f](TObject *s, uint16_t &k, TShiftState sh) { f.FormKeyUp(s, k, sh); };
    f.OnMouseWheelDown = [&f](TObject *s, TShiftState sh, int x, int y, bool &h) {
        f.FormMouseWheelDown(s, sh, x, y, h);
    };
    f.OnMouseWheelUp = [&f](TObject *s, TShiftState sh, int x, int y, bool &h) {
        f.FormMouseWheelUp(s, sh, x, y, h);
    };
}

// ------------------------------------------------------------------ Main-list replace


void TForm1::N13Cl()
{
    // Runs only with p2active at zero and storeplay set. The settings are gathered into one value,
    // mainrepl::replace works on the main list with them, and the mode it returns picks the
    // follow-up.
    if (p2active || !storeplay)
        return;
    Tmidiplayer *m = midiplayer;
    TReplaceGroup &r = *m->replacegroup;
    mainrepl::Settings s;
    const bool list = m->listspin->Checked();
    // The clamp keeps P usable as an index into the 16 inputs: 20 becomes 16 and -3 becomes 0.
    // Zero means that no input is chosen, as it does when the list is unticked.
    s.P = list ? std::clamp(r.TransSpin->Value(), 0, 16) : 0;
    s.C = list ? m->playchanspin->Value() : 1;
    if (list && s.P >= 1)
        r.Label22->setCaption(curpage.chnms[s.P]);
    s.W = s.P > 0 ? inputrecs[s.P].sixset : 0;
    const int sect = m->atloopSpin->Value();
    // A section from 1 to 8 with modeused set replaces the input's notes with that section's own
    // set, even when P is 0.
    if (r.modeused && sect > 0 && sect <= 8)
        s.W = r.lpsets[size_t(sect)];
    s.downrepl = r.downrepl->Checked();
    s.mcrepup = m->mcrepup;
    s.mcrepupdn = m->mcrepupdn;
    s.chanset = m->chanset;
    s.mixbset = PianoGraph->mixbset;
    s.allchn = m->allchn;
    s.listchanged = r.listchanged;
    s.arrange = r.arrange->Checked();
    s.modeSp = r.modeSp;
    s.modeSpin = r.modeSpin->Value();
    s.samSpin = m->samSpin->Value();
    s.atloopSpin = sect;
    s.loopfrom = m->loopfromvar;
    s.loopto = m->looptovar;
    s.mainloop = mainloop;
    s.numinloop = m->numinloop;
    // The callback gets the old row. It goes to the recorder only while the pause button is
    // enabled and still reads "Pause", but loopnotes::release is called for it either way.
    const int mode = mainrepl::replace(mainst, s, LayoutForm->plonums, [](const midiftype &old) {
        if (miditextform && miditextform->Pauserecord->Enabled() &&
            miditextform->Pauserecord->Caption() == "Pause")
            recordrow(0, old.midinote, old.midioct, old.midinum, false, old.midichan);
        loopnotes::release(old.midinum, old.midichan);
    });
    if (mode >= 1 && mode <= 3) {
        PianoGraph->AllChannel(true, s.W);
        // A samSpin of 1 skips the fix-offs step. Mode 1 switches dotimer off around its call and
        // on again afterwards, whatever it was before; modes 2 and 3 go through the button's
        // handler.
        if (s.samSpin != 1) {
            if (mode == 1) {
                m->dotimer = false;
                m->fixoffs2();
                m->dotimer = true;
            } else {
                m->fixoffsClick(nullptr);
            }
        }
    } else if (mode == 5) {
        r.arange(s.W);
    } else if (mode == 4) {
        midiplayer->vcn = 0;
    }
}
