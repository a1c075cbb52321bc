// The file player's transport ("Play", "Pause", "Resume", dragging over a paused file), "Mute ",
// "Length", "Seq.Play", "Show Seq", "Instr", "<--->" and the window's close and resize.
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"

#include <string>

namespace {
// Drives playback of an imported file, with the caption of Playfile as the state: Play leads to
// Pause, and from there Pause and Resume alternate. The clock is dotimer when onmidiclock says so
// and Timer1 otherwise. While paused, dragging over the button moves posbar, posbeat and postick,
// which are packed into timerinc before stepplaybool plays the step. The remaining handlers mute
// channels by way of the voice window's colours and mixchns, switch the channel controls to note
// length, toggle the sequencer and stop playback when the window closes.
void showrestored(TForm *f)
{
    if (!f)
        return;
    f->Show();
    if (f->WindowState() == wsMinimized)
        f->setWindowState(wsNormal);
}

constexpr chanset32 allchannels = 0x1FFFE;  // channels 1..16
}  // namespace

void Tmidiplayer::buildTransportControls()
{
    Playfile->setEnabled(false);  // until a file is imported
    Playfile->setHint("When paused, drag the pointer left/right to step time back/forward - Keybd or Fretbd may "
                      "be checked. While playing, click a [store] button below to store to work area. Click other "
                      "store buttons to store in parts.");
    Playfile->OnClick = [this](TObject *s) { PlayfileClick(s); };
    Playfile->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { PlayfileMouseMove(s, sh, x, y); };
    Playfile->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        PlayfileMouseUp(s, b, sh, x, y);
    };
    Openfile = place(new TButton(this, "Openfile"), "Open Import", 796, 438, 97, 22);
    Openfile->OnClick = [this](TObject *s) { OpenfileClick(s); };
    chanLab = place(new TLabel(this, "chanLab"), "Channels: ", 500, 502, 393, 16);

    Silence->setHint("Mutes channels selected, but will still trigger or filter. To mute Range, use [Delete Chn] "
                     "with [Undo].");
    Silence->OnClick = [this](TObject *s) { SilenceClick(s); };
    Silence->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        SilenceMouseUp(s, b, sh, x, y);
    };
    // "Length" switches the channel-note controls to note length (set up with the edit strip).
    Length->setHint("Converts controls below to note length. Setting may be used for Pulse, Dice, or Keybd "
                    "Tiggers.");
    // Takes the place of the short handler given in editcontrols, which is why LengthClick has to
    // set chnlength itself.
    Length->OnClick = [this](TObject *s) { LengthClick(s); };
    Length->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        LengthMouseDown(s, b, sh, x, y);
    };

    ChanAr = place(new TButton(GroupBox10, "ChanAr"), "Seq.Play", 40, 18, 70, 24);
    ChanAr->setHint("Middle-click button numbers to sequence given begin/end points (use Step Pause store/menu "
                    "to set).");
    ChanAr->OnClick = [this](TObject *s) { ChanArClick(s); };
    seqlab = place(new TLabel(GroupBox10, "seqlab"), "off", 116, 22, 26, 16);
    ShowSeq = place(new TButton(GroupBox10, "ShowSeq"), "Show Seq", 144, 18, 62, 24);
    ShowSeq->setHint("Click to show sequencer after loading it with buttons played.");
    ShowSeq->setVisible(false);
    ShowSeq->setEnabled(false);
    ShowSeq->OnClick = [this](TObject *s) { ShowSeqClick(s); };

    Button1 = place(new TButton(this, "Button1"), "Instr", 760, 354, 60, 24);
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    swch->OnClick = [this](TObject *s) { swchClick(s); };

    // The section trim; the section group places it and gives it its handler.
    startSpin = new TSpinEdit(GroupBox8, "startSpin");
    startSpin->setBounds(340, 146, 46, 22);
    startSpin->setMinValue(-99);
    startSpin->setMaxValue(99);
    startSpin->setValue(0);
    startSpin->setVisible(false);
}

void Tmidiplayer::setchanlab(int last)
{
    std::string s = "Channels: ";
    // Lists the channels up to last whose bit is set in chanlabset: with 1, 3 and 14 set and last
    // 12 the text is "Channels: 1,3,".
    for (int c = 1; c <= last; ++c)
        if (chanlabset & (1u << c))
            s += std::to_string(c) + ",";
    chanLabText = s;
    chanLab->setCaption(s);
}

void Tmidiplayer::showposition()
{
    Playing->setCaption(std::to_string(posbar) + " " + std::to_string(posbeat) + " " + std::to_string(postick));
}

void Tmidiplayer::fileplayresets(bool notesft)
{
    transposereset();
    Stretch->setChecked(false);
    // The remembered shifts first, so that the spins going back to 0 move no note.
    timesftlast = 0;
    if (notesft)
        notesftlast = 0;
    timesftSpin->setValue(0);
    notesftSpin->setValue(0);
}

// Starts a stored slot from code as its button would. Numbers 1..16 index playbuts, 1732 and 61
// pick the two handlers named with them, and any other number does nothing.
void Tmidiplayer::pressplay(int handler, TObject *Sender)
{
    // One handler serves the first row: the button itself names its slot.
    if (handler >= 1 && handler <= 16)
        playstored1Click(playbuts[handler]);
    else if (handler == 1732)
        playstored1732Click(Sender);
    else if (handler == 61)
        playstored61(Sender);
}

// ------------------------------------------------------------------ Play, Pause, Resume

void Tmidiplayer::PlayfileClick(TObject *Sender)
{
    // A copy of the caption from before the click. The branches change the caption, and comparing
    // with the copy keeps one click to one change of state.
    const std::string cap = Playfile->Caption();
    if (cap == "Play") {
        Playfile->setCaption("Pause");
        Playing->setCaption("");
        lstx = 0;
        posbar = 1;
        posbeat = 1;
        postick = -48;
        if (miplyr->Checked() && (miplyronly || miplyronly2)) {
            miplyronly = miplyronly2 = false;
            miplyr->setCaption("MI Plyr");
        }
        miditextform->timercnt = 0;
        if (onmidiclock())
            dotimer = true;
        else
            Timer1->setEnabled(true);
        timerinc = 1000;
        Stop->setEnabled(true);
        Openfile->setEnabled(false);
        if (fretplaying->Checked())
            showrestored(GuitarGraph);
        else if (keyplaying->Checked())
            showrestored(PianoGraph);
        fileplayresets(true);
        playbool = true;
        p2active = false;
        if (!onmidiclock())
            Timer1->setEnabled(true);
        // Channels 13..16 are left out here; Stop and the import list up to 15.
        setchanlab(12);
    } else if (cap == "Pause") {
        Playfile->setCaption("Resume");
        showposition();
        // Both clocks are stopped before midioffClick, so no further note starts after the
        // sounding ones have been ended.
        playbool = false;
        Timer1->setEnabled(false);
        dotimer = false;
        Generate->midioffClick(Sender);
        // A capture still running is closed by the pause. The loop length is taken from the file
        // position first, since finishcapture works on the loop that has just been given its
        // length.
        if (storeflag) {
            storeflag = false;
            mainloop = miditextform->timercnt;
            finishcapture(storepat);
        }
    } else if (cap == "Resume") {
        Playfile->setCaption("Pause");
        Playing->setCaption("");
        fileplayresets(false);
        playbool = true;
        if (onmidiclock())
            dotimer = true;
        else
            Timer1->setEnabled(true);
    }
}

void Tmidiplayer::PlayfileMouseMove(TObject *, TShiftState Shift, int X, int)
{
    // Every move counts on the master counter, so half of them step.
    ++mainsftim;
    if (mainsftim % 2 != 0)
        return;
    // Requires the left button alone, so a drag with Shift or Ctrl held does nothing. Moves are
    // counted before this test, in any state.
    if (Playfile->Caption() != "Resume" || !(Shift == TShiftState(ssLeft)))
        return;
    // Only the direction of the move counts, not its distance. With divsn 96, fvar 24 and bpm 4,
    // bar 2 beat 4 tick 72 reaches 96 and becomes bar 3 beat 1 tick 0.
    if (X > lstx) {
        postick += fvar;
        if (postick >= divsn) {
            postick = 0;
            ++posbeat;
            if (posbeat > bpm) {
                posbeat = 1;
                ++posbar;
            }
        }
    } else if (X < lstx) {
        // Going back, tick 0 is written as the full tick count of the beat before: with the same
        // numbers, beat 3 tick 24 becomes beat 2 tick 96.
        postick -= fvar;
        if (postick <= 0) {
            postick = divsn;
            --posbeat;
            if (posbeat < 1) {
                posbeat = bpm;
                if (posbar > 1)
                    --posbar;
            }
        }
    }
    showposition();
    // Bar, beat and tick go into one number: bar 3 beat 2 tick 48 gives 32048. It has to be set
    // before stepplaybool is called.
    timerinc = posbar * 10000 + posbeat * 1000 + postick;
    lstx = X;
    stepplaybool();
}

void Tmidiplayer::PlayfileMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    seclpovrd = true;
    tseclpovrd = true;
    Playfilemm = false;
}

// ------------------------------------------------------------------ Mute

void Tmidiplayer::SilenceClick(TObject *)
{
    if (!stopping)
        resetoutput();
    // Unchecking ends here after the output reset; SilenceMouseUp does the rest of the unmuting.
    if (!Silence->Checked())
        return;
    if (storeplay || playpause)
        finishoffs();
    const bool allchans = playchanspin->Value() == 0;
    // Channel spin 0 means all channels, but this set leaves out channel 10, so the colour loop
    // below tests for 10 separately.
    if (allchans)
        chanset = ALLBUT10;
    if (voiceinfo->Showing()) {
        voiceinfo->mixchns = 0;
        mix::Row &row = voiceinfo->m.row(mix::mainrow);
        // Rebuilds mixchns from the yellow channels that stay audible. With 1, 2 and 10 yellow and
        // only 2 chosen, 2 turns blue and mixchns holds 1 and 10.
        for (int c = 1; c <= 16; ++c) {
            if (row.colour[c] != mix::Colour::yellow)
                continue;
            if (chanHas(chanset, c) || (c == 10 && allchans))
                row.colour[c] = mix::Colour::blue;
            else
                voiceinfo->mixchns |= mix::bit(c);
        }
        voiceinfo->paint();
        voiceinfo->mutev->setChecked(true);
    }
    // Also runs with the voice window closed. Muting single channels changes mixchns only while
    // that window is showing.
    if (allchans) {
        voiceinfo->mixchns = 0;
        voiceinfo->mutev->setChecked(true);
    }
}

void Tmidiplayer::SilenceMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    if (Silence->Checked())
        return;
    if (voiceinfo->Showing()) {
        mix::Row &row = voiceinfo->m.row(mix::mainrow);
        // Brings back blue channels that are in use; channel 10 is brought back even when
        // chansused does not have it.
        for (int c = 1; c <= 16; ++c)
            if ((c == 10 || chanHas(chansused, c)) && row.colour[c] == mix::Colour::blue)
                row.colour[c] = mix::Colour::yellow;
        voiceinfo->paint();
        voiceinfo->mixchns = chansused;
    } else {
        if (playchanspin->Value() == 0)
            chanset = ALLBUT10;
        voiceinfo->mixchns = allchannels;
    }
}

// ------------------------------------------------------------------ Length, Seq.Play and the shortcuts

void Tmidiplayer::LengthClick(TObject *)
{
    fixoffs->setCaption("Apply");
    Volume->Font().setStyle(TFontStyles{fsItalic});
    Length->Font().setStyle(TFontStyles{fsBold});
    // Length mode is on before the spin gets its value, so whatever reacts to that change already
    // finds the new mode.
    chnlength = true;
    DurSpin->setValue(durlast);
    // Showing the kept length is over; a spin already at that value sent no change to end it.
    lvclick = false;
}

// Set on the press, ahead of the click that puts the kept length into the spin; LengthClick clears
// it when done.
void Tmidiplayer::LengthMouseDown(TObject *, TMouseButton, TShiftState, int, int) { lvclick = true; }

void Tmidiplayer::ChanArClick(TObject *Sender)
{
    resetplay->setChecked(true);
    if (clip->Checked())
        return;
    rtclked = false;
    accneg = accharm = false;
    // A click toggles, but a sequence already started in LayoutForm forces the result to off.
    seqplay = !seqplay;
    if (LayoutForm->seqstarted)
        seqplay = false;
    seqlab->setCaption(seqplay ? "on" : "off");
    // Starts the first slot only when the sequencer was just turned on, no stored loop is playing
    // and no buttons have been picked for the sequence.
    if (seqplay && !storeplay && seqset.none())
        pressplay(1, Sender);
}

void Tmidiplayer::ShowSeqClick(TObject *) { showrestored(LayoutForm); }

void Tmidiplayer::Button1Click(TObject *)
{
    Instrumentform->setCaption("Player Instruments");
    Instrumentform->okins = false;
    showrestored(Instrumentform);
}

void Tmidiplayer::swchClick(TObject *)
{
    if (repeatbool) {
        // While repeating, each click moves on through 1 to 4 and then back to 1; otherwise the
        // pattern number stays.
        ++repeatpat;
        if (repeatpat > 4)
            repeatpat = 1;
    }
    swv = true;
    upv = true;
    curlp = 1;
    swv2 = false;
    swv2bool = false;
    swch->Font().setColor(clLime);
    for (TLabel *l : {dnn, zz, upp})
        l->Font().setColor(labcolor);
}

void Tmidiplayer::FormClose(TObject *Sender)
{
    if (Timer1->Enabled())
        StopClick(Sender);
    // Separate from the file player's stop above, so closing can stop both. A stored loop playing
    // with p2active set is left running.
    if (storeplay && !p2active)
        stopstoreplayClick(Sender);
}

void Tmidiplayer::FormCanResize(TObject *, int &, int &, bool &Resize) { Resize = true; }
