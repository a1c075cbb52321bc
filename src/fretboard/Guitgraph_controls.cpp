// The strip below the board: "Chan", "Play", "Show Chan Vc", "MIDI Off", "On Clk", "Menu" with
// its list items, and the buttons that hand the voicing to the arpeggiators.
#include "fretboard/Guitgraph.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelPlay.h"
#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

// Builds the strip's controls and handles most of their events, using state shared with the
// drawing and mouse code: gmr2set holds the displayed chord, and fretpos holds a shown and a
// marked flag per cell. "Show Chan Vc" collects notes from the Main list into both, then redraws
// and renames the chord. "Play" sounds the marked cells while the button is held, and the menu
// items hand gmr2set on to other windows. gplayonclick is wired here but not created, so it has to
// exist before this method runs.
void TGuitarGraph::buildPlayControls()
{
    gplayonclick->OnClick = [this](TObject *s) { gplayonclickClick(s); };
    gplayonclick->OnMouseEnter = [this](TObject *s) { gplayonclickMouseEnter(s); };

    // Row 2, right of "Instr".
    gchanlab = place(new TLabel(this, "gchanlab"), "Chan", 364, 176, 32, 16);
    gchanSpin = new TSpinEdit(this, "gchanSpin");
    gchanSpin->setBounds(398, 172, 50, 24);
    gchanSpin->setMinValue(1);
    gchanSpin->setMaxValue(16);
    // The value is set before OnChange is attached, so the initial 4 does not run gchanSpinChange.
    gchanSpin->setValue(4);
    gchanSpin->setEditorEnabled(false);
    gchanSpin->OnChange = [this](TObject *s) { gchanSpinChange(s); };
    gplayBut = place(new TButton(this, "gplayBut"), "Play", 452, 172, 50, 24);
    gplayBut->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        gplayButMouseDown(s, b, sh, x, y);
    };
    gplayBut->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        gplayButMouseUp(s, b, sh, x, y);
    };
    ShowChan = place(new TButton(this, "ShowChan"), "Show Chan Vc", 506, 172, 104, 24);
    ShowChan->setHint("If Player is off, left click shows keyboard chord. If Player is on, shows Main, Acc, or "
                      "Acc2 selected (display is used by On-Point Trig features).");
    ShowChan->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ShowChanMouseDown(s, b, sh, x, y);
    };
    ShowChan->OnClick = [this](TObject *s) { ShowChanClick(s); };
    ShowChan->OnMouseEnter = [this](TObject *s) { ShowChanMouseEnter(s); };
    fretmidioff = place(new TButton(this, "fretmidioff"), "MIDI Off", 614, 172, 76, 24);
    fretmidioff->OnClick = [this](TObject *s) { fretmidioffClick(s); };

    // Row 4, right of the trigger list shifts.
    menubut = place(new TButton(this, "menubut"), "Menu", 352, 228, 56, 24);
    menubut->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        menubutMouseDown(s, b, sh, x, y);
    };
    Arp1play = place(new TButton(this, "Arp1play"), "Arp1", 414, 228, 52, 24);
    arp2play = place(new TButton(this, "arp2play"), "2", 470, 228, 32, 24);
    playarp2 = place(new TButton(this, "playarp2"), "3", 506, 228, 32, 24);
    Arp1play->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        Arp1playMouseDown(s, b, sh, x, y);
    };
    Arp1play->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        Arp1playMouseUp(s, b, sh, x, y);
    };
    arp2play->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        arp2playMouseDown(s, b, sh, x, y);
    };
    arp2play->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        arp2playMouseUp(s, b, sh, x, y);
    };
    playarp2->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        playarp2MouseDown(s, b, sh, x, y);
    };
    playarp2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        playarp2MouseUp(s, b, sh, x, y);
    };

    posPopup = new TPopupMenu(this, "posPopup");
    TMenuItem *root = posPopup->Items();
    ScaleList1 = root->AddNew("Scale List", [this](TObject *s) { ScaleList1Click(s); });
    guitExtensions = root->AddNew("Extensions", [this](TObject *s) { guitExtensionsClick(s); });
    ExtMod = root->AddNew("Extensions Modulate", [this](TObject *s) { ExtModClick(s); });
    TMenuItem *var = root->AddNew("Variance");
    TMenuItem *varMod = root->AddNew("Variance Modulate");
    // Each lambda captures n by value, so an item keeps its own number after the loop ends. Slot 0
    // of both arrays is not filled.
    for (int n = 1; n <= 3; ++n) {
        varItems[n] = var->AddNew(std::to_string(n), [this, n](TObject *) { variance(n); });
        varModItems[n] = varMod->AddNew(std::to_string(n), [this, n](TObject *) { variancemodulate(n); });
    }
    R1 = root->AddNew("Replace", [this](TObject *s) { R1Click(s); });
}

void TGuitarGraph::gplayonclickClick(TObject *)
{
    // Unchecking clears Store as well as disabling it. Checking enables it only while the loop
    // plays or is paused; otherwise Store stays as it was.
    if (!gplayonclick->Checked()) {
        Store->setChecked(false);
        Store->setEnabled(false);
    } else if (storeplay || playpause) {
        Store->setEnabled(true);
    }
}

void TGuitarGraph::gplayonclickMouseEnter(TObject *) { midiplayer->globhelpobj = gplayonclick; }
void TGuitarGraph::ShowChanMouseEnter(TObject *) { midiplayer->globhelpobj = ShowChan; }

void TGuitarGraph::gchanSpinChange(TObject *)
{
    // What the fretboard sounds on its old channel ends through the records that struck it: the
    // pointers' notes there and every chord note.
    pointernotes.endwhere([old = int(guitarchan)](int c, int) { return c == old; });
    PianoGraph->endchord();
    // guitarchan changes only after the notes have ended, because the test above picks them by the
    // old channel.
    guitarchan = int16_t(gchanSpin->Value());
    if (Form1->Fretboard1->Checked())
        Generate->outputchan = guitarchan;
}

void TGuitarGraph::gplayButMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Any button drops stale marks unless a middle click on the board (graphclick) or "Show Chan
    // Vc" (keepplay) set them on purpose. This comes before loaddriv, which resets graphclick.
    if (!graphclick && !keepplay)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->marked[s] = false;
    if (Button != mbLeft)
        return;
    // A non-zero argument redraws the board without first clearing the shown flags.
    loaddriv(1);
    if (ArpForm->ArpOn->Checked())
        ArpForm->arparcnt = 0;
    const int vel = fbVelocity();
    bool any = false;
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 6; ++j) {
            if (!fretpos[i]->marked[j])
                continue;
            // Set before the range test, so a marked cell whose note is out of range still counts
            // and notplayeddn is not called.
            any = true;
            // moct shifts the stored note in semitones, and only results from 26 to 98 sound. A
            // stored 52 with moct 12 plays 64, while 90 with moct 12 gives 102 and is skipped.
            const int note = (LayoutForm->lonums[i][j].note & 0xFF) + moct;
            if (note <= 25 || note >= 99)
                continue;
            // The event is recorded in any case, but the note is struck only when guitarchan is
            // not one of the player's input channels.
            appendRecEvent(vel, i, j, note, true, guitarchan);
            if (!chanHas(midiplayer->midiinchans, guitarchan))
                PianoGraph->chordnotes.strike(note, vel, guitarchan);
        }
    if (!any)
        notplayeddn(guitarchan);
    // Remembers whether marked cells were found, so that the release knows whether to call
    // notplayedup for a press that went to notplayeddn.
    graphplay = any;
}

void TGuitarGraph::gplayButMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 6; ++j) {
            if (!fretpos[i]->marked[j])
                continue;
            // The note is worked out again from the current marks and moct, with the same 26 to 98
            // limits as the press. The two methods have to change together, or the recorded
            // note-offs no longer match the note-ons.
            const int note = (LayoutForm->lonums[i][j].note & 0xFF) + moct;
            if (note < 26 || note > 98)
                continue;
            appendRecEvent(0, i, j, note, false, guitarchan);
            PianoGraph->chordnotes.release(note, guitarchan);
        }
    if (!graphplay)
        notplayedup(guitarchan);
    // The button sounds only while it is held.
    PianoGraph->endchord();
}

void TGuitarGraph::ShowChanMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // A mouse press arrives before its click, so useflats is settled by the time ShowChanClick
    // draws the names.
    if (Form1->Cal->Checked())
        useflats = fret::calculatedFlats(midiplayer->repmain, useflats);
}

namespace {
// Which notes of the loop "Show Chan Vc" puts on the board: the player's channel choice.
struct ShowChanFilter {
    int32_t from = 0, to = 0;  // note-on times taken
    int mtspv = 0;             // the player's muted channel (0 none)
    bool chanonly = false;     // only the selected channels
    chanset32 chanset = 0;     // selected channels: their cells are also marked
    int playchan = 0;          // channel 10 only counts with the channel spin at 10
};

// Shows every cell of every counted note-on of the Main list and returns their pitch classes.
pcset showchanwalk(int moct, const ShowChanFilter &f)
{
    pcset accum = 0;
    // The walk stops at the node without a link, so that last node is not read as a note.
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        // Both time limits are inclusive.
        if (!n->midion || n->miditime < f.from || n->miditime > f.to || n->midichan == f.mtspv)
            continue;
        if (f.chanonly && !chanHas(f.chanset, n->midichan))
            continue;
        if (n->midichan == 10 && f.playchan != 10)
            continue;
        // The match is on exact pitch, not pitch class: midinum 64 with moct 12 lights the cells
        // that store 52. One pitch can light cells on several strings, and a note that no cell
        // holds adds nothing to the result.
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 6; ++j)
                if (LayoutForm->lonums[i][j].note + moct == n->midinum) {
                    fretpos[i]->shown[j] = true;
                    // Notes on other channels can be shown, but only those on selected channels
                    // are marked, and marks are what "Play" sounds.
                    if (chanHas(f.chanset, n->midichan))
                        fretpos[i]->marked[j] = true;
                    pcAdd(accum, i);
                }
    }
    return accum;
}
}  // namespace

void TGuitarGraph::ShowChanClick(TObject *)
{
    Tmidiplayer &p = *midiplayer;
    // Lets the marks set below survive the next press of "Play", which would otherwise clear them.
    keepplay = true;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            fretpos[pc]->shown[s] = fretpos[pc]->marked[s] = false;
    if (p2active && zmidiplayer) {
        Tzmidiplayer &z = *zmidiplayer;
        z.accumset = 0;
        if (!playpause && z.fretplaying->Checked())
            z.fretplaying->setChecked(false);
        ShowChanFilter f;
        // Paused: the notes just before Player 2's position; else the whole loop.
        f.from = playpause ? z.mtimercnt - 2 : 0;
        f.to = playpause ? z.mtimercnt : mainloop;
        f.mtspv = z.mtspv;
        // chanonly stays false for Player 2, so its selected channels decide the marks but do not
        // limit which notes are shown.
        f.chanset = z.chanset;
        f.playchan = z.playchanSpin->Value();
        z.accumset = showchanwalk(moct, f);
        gmr2set = z.accumset;
        z.accumset = 0;
        if (playpause) {
            z.stpmove = true;
            z.piangraph();
        } else {
            // loaddriv(0) replaces the exact cells found by the walk with the cells of each
            // gmr2set member on all six strings. The marks are left alone, so the sounding voicing
            // still stands out in blue.
            loaddriv(0);
        }
        // Has to follow the drawing, because the name is read back from the shown flags.
        setformname(1);
        // fretorigtmp is up only for the duration of setorig, so an early return added between
        // these lines would leave it set.
        fretorigtmp = true;
        p.setorig();
        fretorigtmp = false;
        return;
    }
    const bool idle = !storeplay && !p.repeatbool;
    // With Player 1 idle the keyboard's chord is taken over, but an empty one leaves the board's
    // chord as it is.
    if (idle && PianoGraph->pmr2set != 0)
        gmr2set = PianoGraph->pmr2set;
    p.accumset = 0;
    if (p.fretplaying->Checked())
        p.fretplaying->setChecked(false);
    // Strum replaces the chord just chosen, even with an empty set when tsetstrum has no matching
    // note.
    if (Generate->Strum->Checked() && !ArpForm->Showing() && idle) {
        pcset s = 0;
        for (int n = 30; n <= 120; ++n) {
            if (!tsetstrum.has(n))
                continue;
            for (int k = 1; k <= 12; ++k)
                for (int slot = 3; slot <= 6; ++slot) {
                    const int v = LayoutForm->plonums[k][slot].note;
                    // A cell counts for its own pitch and for the octave on either side, so a cell
                    // storing 60 matches strummed notes 48, 60 and 72.
                    if (v == n || v == n - 12 || v == n + 12)
                        pcAdd(s, k);
                }
        }
        gmr2set = s;
    }
    if (ArpForm->Showing() && idle) {
        // With the arpeggiator window open, a non-empty inscale takes precedence over the chord
        // chosen so far.
        if (inscale != 0)
            gmr2set = inscale;
        p.accumset = gmr2set;
    } else if (idle) {
        p.accumset = gmr2set;
    }
    ShowChanFilter f;
    f.to = mainloop;
    f.mtspv = p.mtspv;
    f.chanonly = p.mutechan2->Checked();
    f.chanset = p.chanset;
    f.playchan = p.playchanspin->Value();
    // When idle, accumset already holds the current chord and the loop's notes are added to it:
    // classes 1, 5, 8 plus a loop note of class 11 give 1, 5, 8, 11. Otherwise it is still 0 and
    // only the loop's notes count.
    p.accumset |= showchanwalk(moct, f);
    gmr2set = p.accumset;
    p.accumset = 0;
    loaddriv(0);
    setformname(1);
    fretorigtmp = true;
    p.setorig();
    fretorigtmp = false;
}

void TGuitarGraph::fretmidioffClick(TObject *)
{
    // The run flags drop before the output is reset. In handToKbPnt, arp3run goes with ArpF2 and
    // arp2run with ArpF3, so the numbers do not line up with the window names.
    arp1run = arp3run = arp2run = false;
    PianoGraph->newmidioutreset();
}

void TGuitarGraph::menubutMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // Any mouse button opens the menu, at the window's own Left and Top and not at the pointer.
    posPopup->Popup(Left(), Top());
}

void TGuitarGraph::ScaleList1Click(TObject *)
{
    const int start = letmode ? 8 : 1;
    std::string text;
    for (int k = 0; k < 12; ++k) {
        // Walks the twelve classes in a circle from start. In letter display start is 8, so k = 0
        // gives 8, k = 4 gives 12 and k = 5 wraps to 1.
        const int pc = (start - 1 + k) % 12 + 1;
        if (!pcHas(gmr2set, pc))
            continue;
        if (letmode)
            text += useflats ? flatnames[pc] : sharpnames[pc];
        else
            text += " " + degnames[pc];
    }
    Form1->scalebut = false;
    KeyPickForm->shownset = gmr2set;
    KeyPickForm->cbkeypick->setText(text);
    showRestored(KeyPickForm);
    KeyPickForm->NKeys(gmr2set);
}

void TGuitarGraph::guitExtensionsClick(TObject *)
{
    Generate->engine.ExtSubbool = false;
    showRestored(extsubchords);
    graphset = gmr2set;
    extsubchords->findlabext();
}

void TGuitarGraph::ExtModClick(TObject *)
{
    // The running set is stored before the window is shown and modfindlabext is called.
    Generate->modarpset = relplay::runningSet();
    showRestored(extsubchords);
    graphset = gmr2set;
    extsubchords->modfindlabext();
}

void TGuitarGraph::R1Click(TObject *)
{
    graphset = gmr2set;
    AllChannel();
}
