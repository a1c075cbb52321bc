// The keyboard view's pitch bend settings and its commands: the Menu popup's list items, the
// keyboard channel, FB, Hints, the Shift flag and closing the window.
#include "keyboard/piangraph.h"
#include "editors/voiceinfoUnit.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/RelPlay.h"
#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "mainwindow/ChordLib.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

// ------------------------------------------------------------------ pitch bend

void TPianoGraph::PitchBendClick(TObject *)
{
    // Both ways of the click start from the narrow mode: the range box is cleared and the caption
    // goes back to "Pitch Bend", so a "Pitch Bend2" range picked by an earlier right click does
    // not outlive the click.
    xtpb->setChecked(false);
    pbrange = false;
    PitchBend->setCaption("Pitch Bend");
    if (PitchBend->Checked()) {
        // Channel sets keep channel n in bit n, with no offset: pianochan 3 gives 1 << 3 = 8. The
        // same form is used wherever a set is built from midichan.
        pbendchans = chanset32{1} << pianochan;
        rightleftmove->setChecked(false);
        xtpb->setEnabled(true);
    } else {
        // Bending stops before the bend is undone. With keepbend checked the last bend is left
        // standing on the channels.
        bending = false;
        if (!keepbend->Checked())
            LayoutForm->undopitchbend();
        xtpb->setEnabled(false);
    }
    pch = 0;
    lastxx = 0;
}

// The right button switches between bending the keyboard's own channel and bending the channels of
// the chosen notes. The other buttons leave here at once, since the left one is served by
// PitchBendClick, which also puts pbrange back to false.
void TPianoGraph::PitchBendMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight)
        return;
    pbrange = !pbrange;
    if (!pbrange) {
        PitchBend->setCaption("Pitch Bend");
        pbendchans = chanset32{1} << pianochan;
        return;
    }
    PitchBend->setCaption("Pitch Bend2");
    Tmidiplayer *m = midiplayer;
    // With the selection filter on, the set is built from the sounding notes marked proll,
    // whatever radio is checked. If there are none, it stays 0 and no channel is bent.
    if (selfilter) {
        pbendchans = 0;
        // The last node of a list has a null link and only closes it, so the loop stops there
        // without reading it as a note. The other walks over chosenlist() keep the same rule.
        for (midifpointer n = chosenlist(); n && n->link; n = n->link)
            if (n->proll && n->midion)
                pbendchans |= chanset32{1} << n->midichan;
    } else if (setmain->Checked()) {
        // The channels in use are taken when they all lie inside chanset, otherwise chanset
        // itself. With chanset 1110, chansused 0110 is taken as it is, while 10010 has a bit
        // outside it and gives 1110.
        pbendchans = (m->chansused & ~m->chanset) == 0 ? m->chansused : m->chanset;
    } else if (setacc->Checked()) {
        pbendchans = voiceinfo->mixchns2;
    } else {
        pbendchans = voiceinfo->mixchns3;
    }
}

namespace kbbend {
// Moves one stored note by d semitones with its class; a note that would leave 0..127 stays.
static void shift(midiftype &n, int d, int classto)
{
    // Number and class change together or not at all: 126 moved by 3 would be 129, so the note
    // keeps both old values and they still agree.
    const int num = n.midinum + d;
    if (num < 0 || num > 127)
        return;
    n.midinum = static_cast<int16_t>(num);
    n.midinote = static_cast<int16_t>(classto);
}
}  // namespace kbbend

// Writes a bend into the stored notes themselves: the notes of the active player's channels in the
// chosen list are transposed, except on channels in mixbset. The old pitches are not kept here, so
// a second call moves the notes again.
void TPianoGraph::pitchbendclk()
{
    const chanset32 chans = p2active ? zmidiplayer->chanset : midiplayer->chanset;
    for (midifpointer n = chosenlist(); n && n->link; n = n->link) {
        if (!chanHas(chans, n->midichan) || chanHas(mixbset, n->midichan))
            continue;
        if (p2active) {
            // Player 2 moves one semitone up whichever way the drag goes.
            int c = n->midinote + 1;
            // Classes run 1..12, so 12 + 1 wraps to 1.
            if (c == 13)
                c = 1;
            if (c <= 0)
                c = 12;
            kbbend::shift(*n, 1, c);
        } else if (pchgreater) {
            // Adding 9 modulo 12 is the same as going three classes down without a negative
            // remainder: 5 gives 2, while 3 gives 0, which stands for class 12.
            int c = (n->midinote + 9) % 12;
            kbbend::shift(*n, -3, c == 0 ? 12 : c);
        } else {
            // Three classes up, with the same rule for 0: 10 gives 1 and 9 gives 12.
            int c = (n->midinote + 3) % 12;
            kbbend::shift(*n, 3, c == 0 ? 12 : c);
        }
    }
    // The bend value is put at one end of its range by pchgreater alone, also for player 2, where
    // the direction did not count for the notes.
    pch = static_cast<int16_t>(pchgreater ? 63 : -64);
}

// ------------------------------------------------------------------ the Menu popup

namespace {
// Takes off spaces at both ends, not tabs or line ends. A text of spaces alone gives an empty
// string; without that test substr would throw on npos.
std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

void TPianoGraph::ScaleList1Click(TObject *)
{
    std::string text;
    if (letmode) {
        for (int k = 0; k < 12; ++k) {
            // k = 0 gives 8, k = 4 gives 12 and k = 5 wraps to 1, so the letters come out in the
            // order A to G sharp. They are joined without a separator, while the degrees below get
            // a space before each name.
            const int pc = (7 + k) % 12 + 1;  // from A (8), wrapping
            if (pcHas(graphset, pc))
                text += trimmed(useflats ? flatnames[pc] : sharpnames[pc]);
        }
    } else {
        for (int pc = 1; pc <= 12; ++pc)
            if (pcHas(graphset, pc))
                text += " " + trimmed(degnames[pc]);
    }
    Form1->scalebut = false;
    KeyPickForm->shownset = graphset;
    KeyPickForm->cbkeypick->setText(text);
    showRestored(KeyPickForm);
    KeyPickForm->NKeys(graphset);
}

// Stores the set that is running now as the one to modulate from. Both modulating commands call it
// before their search, so a new one must do so too.
void TPianoGraph::modulationcontext()
{
    Generate->modarpset = relplay::runningSet();
}

// Clears inscale while the generator window is hidden; with the window visible the value stays.
// The commands call it before they start a search.
void TPianoGraph::wholelibraryunlessgenerator()
{
    if (!Generate->Visible())
        inscale = 0;
}

void TPianoGraph::Extensions1Click(TObject *)
{
    Generate->engine.ExtSubbool = false;
    extsubchords->setCaption("Ext");
    showRestored(extsubchords);
    wholelibraryunlessgenerator();
    extsubchords->findlabext();
    // The caption is completed after the search and carries this view's own caption, which is the
    // chord name set by setformname.
    extsubchords->setCaption("Ext. of " + Caption());
}

void TPianoGraph::ExtensionsModulate1Click(TObject *)
{
    modulationcontext();
    extsubchords->setCaption("Mod Ext");
    showRestored(extsubchords);
    wholelibraryunlessgenerator();
    extsubchords->modfindlabext();
}

// The flags on the two forms choose the plain, unchained kind of search, so they have to be set
// before findext runs. n comes from the menu items and is 1, 2 or 3.
void TPianoGraph::variance(int n)
{
    extsubchords->rl.fromext = true;
    showRestored(Varianceform);
    Varianceform->rl.chainvar = Varianceform->rl.modvarbool = false;
    wholelibraryunlessgenerator();
    Varianceform->findext(n, true);
}

void TPianoGraph::variancemodulate(int n)
{
    modulationcontext();
    showRestored(Varianceform);
    Varianceform->rl.chainvar = false;
    wholelibraryunlessgenerator();
    Varianceform->modfindlabext(n);
}

// The first digit of the item's name is the number passed on; the second tells the plain search
// (1) from the modulating one (2).
void TPianoGraph::N11Click(TObject *) { variance(1); }
void TPianoGraph::N21Click(TObject *) { variance(2); }
void TPianoGraph::N31Click(TObject *) { variance(3); }
void TPianoGraph::N12Click(TObject *) { variancemodulate(1); }
void TPianoGraph::N22Click(TObject *) { variancemodulate(2); }
void TPianoGraph::N32Click(TObject *) { variancemodulate(3); }

// ------------------------------------------------------------------ small commands

void TPianoGraph::frtbdClick(TObject *) { Form1->fretButtonClick(nullptr); }
void TPianoGraph::hintskbdClick(TObject *) { Form1->onHintsClick(nullptr); }
void TPianoGraph::allButClick(TObject *) {}

void TPianoGraph::FormKeyDown(TObject *, uint16_t &Key, TShiftState)
{
    // 16 is the virtual key code of Shift. Other keys leave the flag as it is, so pressing one
    // while Shift is held does not lower it.
    if (Key == 16)
        shiftdn = true;
}

// Lets go of what the view may still hold when it closes: the pointers, the Acc trigger's note,
// the sounding chord, the pitch bend and the Player's keyboard display.
void TPianoGraph::FormClose(TObject *)
{
    pointersletgo(false);
    // The Acc trigger's note is released only by its next fire, which a closed view may never
    // see.
    trigend(kbtrig::Acc);
    endchord();
    // Closing undoes the bend even with keepbend checked, unlike unchecking the box.
    if (PitchBend->Checked()) {
        bending = false;
        LayoutForm->undopitchbend();
        xtpb->setEnabled(false);
    }
    if (midiplayer->keyplaying->Checked())
        midiplayer->keyplaying->setChecked(false);
    midiplayer->Showloop->setChecked(false);
}

// Creates rightleftmove and connects the command handlers. The other controls must exist before
// this call, and rightleftmove must exist before PitchBend or "On Clk" is clicked, because both
// handlers uncheck it.
void TPianoGraph::buildCommandControls()
{
    rightleftmove = new TCheckBox(this, "rightleftmove");
    rightleftmove->setCaption("R/L Clk");
    rightleftmove->setVisible(false);
    rightleftmove->setEnabled(false);
    PitchBend->OnClick = [this](TObject *s) { PitchBendClick(s); };
    PitchBend->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        PitchBendMouseUp(s, b, sh, x, y);
    };
    ScaleList1->OnClick = [this](TObject *s) { ScaleList1Click(s); };
    Extensions1->OnClick = [this](TObject *s) { Extensions1Click(s); };
    ExtensionsModulate1->OnClick = [this](TObject *s) { ExtensionsModulate1Click(s); };
    N11->OnClick = [this](TObject *s) { N11Click(s); };
    N21->OnClick = [this](TObject *s) { N21Click(s); };
    N31->OnClick = [this](TObject *s) { N31Click(s); };
    N12->OnClick = [this](TObject *s) { N12Click(s); };
    N22->OnClick = [this](TObject *s) { N22Click(s); };
    N32->OnClick = [this](TObject *s) { N32Click(s); };
    frtbd->OnClick = [this](TObject *s) { frtbdClick(s); };
    hintskbd->OnClick = [this](TObject *s) { hintskbdClick(s); };
    allBut->OnClick = [this](TObject *s) { allButClick(s); };
    // spinused is true just while the mouse is over the channel spin.
    KbdChanSpin->OnMouseEnter = [this](TObject *) { spinused = true; };
    KbdChanSpin->OnMouseLeave = [this](TObject *) { spinused = false; };
    Showchan->OnClick = [this](TObject *s) { ShowchanClick(s); };
    Showchan->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ShowchanMouseDown(s, b, sh, x, y);
    };
    Showchan->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ShowchanMouseUp(s, b, sh, x, y);
    };
    keyclear->OnClick = [this](TObject *s) { keyclearClick(s); };
    // The left button already arrives through OnClick, so only the right one is passed on here;
    // passing both would clear twice for one left click.
    keyclear->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight)
            keyclearClick(s);
    };
    keepshow->OnClick = [this](TObject *s) { keepshowClick(s); };
    show1->OnClick = [this](TObject *s) { show1Click(s); };
    Show2->OnClick = [this](TObject *s) { Show2Click(s); };
    show3->OnClick = [this](TObject *s) { show3Click(s); };
    Refresh->OnClick = [this](TObject *s) { RefreshClick(s); };
    pplayonclick->OnClick = [this](TObject *s) { pplayonclickClick(s); };
    OnKeyDown = [this](TObject *s, uint16_t &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject *s) { FormClose(s); };
}
