// The generator's play options: "Play" and its modes, "Strum" and its speed and merge controls,
// "Rec" and its styles, the filter label, "Run", "MIDI OFF", the voicing direction buttons and
// the wheel.
#include "generator/Unit2.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/PartNotes.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <algorithm>

namespace {
bool styled(const TControl *c, TFontStyle st) { return c->Font().Style().has(st); }
}  // namespace

// The handlers are wired to controls that must exist already: FilterLabel, outputrun, ExcludeLast,
// Includelast and Edit2 are used here but not made here. playDefaults and placePlayControls use
// the buttons and boxes made here, so this has to run before them.
void TGenerate::buildPlayControls()
{
    Strum = place(new TCheckBox(this, "Strum"), "Strum", 436, 64, 64, 17);
    Strum->Font().setStyle({fsUnderline});
    Strum->OnClick = [this](TObject *s) { StrumClick(s); };
    Strum->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        StrumMouseUp(s, b, sh, x, y);
    };
    PlayonClick = place(new TCheckBox(this, "PlayonClick"), "Play", 505, 64, 68, 17);
    PlayonClick->Font().setStyle({fsUnderline});
    PlayonClick->OnClick = [this](TObject *s) { PlayonClickClick(s); };
    PlayonClick->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        PlayonClickMouseUp(s, b, sh, x, y);
    };

    RecPopup = new TPopupMenu(this, "RecPopup");
    // The items share radio group 1, so checking one clears the others, K1 included. The click
    // handler captures the item's own pointer, because recStyleClick decides by the item whether
    // it may be checked.
    auto recItem = [this](const char *cap, const char *name) {
        TMenuItem *m = RecPopup->Items()->AddNew(cap);
        m->setName(name);
        m->setRadioItem(true);
        m->setGroupIndex(1);
        m->OnClick = [this, m](TObject *) { recStyleClick(m); };
        return m;
    };
    SR = recItem("Straight Repeat", "SR");
    S1 = recItem("Style 1", "S1");
    S2 = recItem("Style 2", "S2");
    S3 = recItem("Style 3", "S3");
    K1 = RecPopup->Items()->AddNew("Kb Lp Snap to");
    K1->setName("K1");
    K1->setRadioItem(true);
    K1->setGroupIndex(1);
    rec = place(new TCheckBox(this, "rec"), "Rec", 690, 6, 48, 17);
    rec->setPopupMenu(RecPopup);

    contstrumcb = place(new TCheckBox(this, "contstrumcb"), "", 742, 6, 16, 17);
    contstrumcb->OnClick = [this](TObject *s) { contstrumcbClick(s); };
    // The three strum arrows share the thin band between the option row and the list: lying
    // side by side (the right arrow steps up) each arrow gets the band's full height, room to
    // draw its point and to be hit, where stacked halves of the band came out as two dashes.
    auto updown = [this](const char *name, int l, int lo, int hi, int pos) {
        // The arrows start hidden and StrumClick shows or hides the three together. The limits are
        // set before the position, so the start value is set against the arrow's own range.
        TUpDown *u = new TUpDown(this, name);
        u->setOrientation(udHorizontal);
        u->setBounds(l, 81, 36, 12);
        u->setMin(lo);
        u->setMax(hi);
        u->setPosition(pos);
        u->setVisible(false);
        return u;
    };
    // strumspdChangingEx reads the direction of the press and not this position, so the range of
    // -100 to 100 is no range of speeds; the speed itself is kept in sition.
    strumspd = updown("strumspd", 436, -100, 100, 2);
    strumspd->setHint("Strum speed.");
    strumspd->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { strumspdChangingEx(s, a, v, d); };
    strumspd->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { strumspdMouseUp(s, b, sh, x, y); };
    Poffset = updown("Poffset", 478, 0, 30, 0);
    Poffset->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { PoffsetChangingEx(s, a, v, d); };
    Poffset->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { PoffsetMouseUp(s, b, sh, x, y); };
    spd = updown("spd", 520, 1, 100, 1);
    spd->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { spdMouseUp(s, b, sh, x, y); };

    midioff = place(new TButton(this, "midioff"), "MIDI OFF", 822, 62, 72, 25);
    midioff->OnClick = [this](TObject *s) { midioffClick(s); };
    KeepVc = place(new TButton(this, "KeepVc"), "KeepVc", 758, 62, 62, 25);
    voiced = place(new TButton(this, "voiced"), "<", 858, 2, 26, 21);
    voiceup = place(new TButton(this, "voiceup"), ">", 884, 2, 26, 21);

    FilterLabel->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FilterLabelMouseUp(s, b, sh, x, y); };
    outputrun->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { outputrunMouseUp(s, b, sh, x, y); };
    for (TControl *c : std::initializer_list<TControl *>{ExcludeLast, Includelast, midioff, outputrun})
        c->OnMouseEnter = [this](TObject *s) { helpEnter(s); };
    Edit2->OnKeyDown = [this](TObject *s, uint16_t &k, TShiftState sh) { Edit2KeyDown(s, k, sh); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
}

// Brings captions, fonts and play flags to one known start. The fonts matter as much as the flags,
// since keepUnderlined and keepBold read the mode of "KeepVc" back from its style.
void TGenerate::playDefaults()
{
    KeepVc->setCaption("KeepVc");
    KeepVc->Font().setStyle({fsUnderline});
    voiced->Font().setStyle({fsBold});
    voiceup->Font().setStyle({fsBold});
    // Both boxes depend on another choice: "Rec" opens when "Play" or "Strum" is checked,
    // contstrumcb when "Strum" is checked.
    rec->setEnabled(false);
    contstrumcb->setEnabled(false);
    SR->setChecked(true);
    playkp = playbnd = false;
    lastindx = lastlastindx = 0;
    crdmoved = false;
    fit = {};
    labtag = switchtag = 0;
    switching = keepplay = false;
    edaction = 0;
    lastlab.clear();
    endlabelnotes();
}

// Ties the four buttons to the right edge, so it has to be called again when the width changes. At
// a width of 920 the results are 858, 884, 758 and 822, the same left edges buildPlayControls
// gives them.
void TGenerate::placePlayControls()
{
    const int W = Width();
    // "<" and ">" right of "Run"; "Keep<>" and "MIDI OFF" share the option row, right of the
    // filter label.
    voiced->setLeft(W - 62);
    voiceup->setLeft(W - 36);
    KeepVc->setLeft(W - 162);
    midioff->setLeft(W - 98);
}

// Without a main form the answer is false, so callers fall back to the keyboard.
bool TGenerate::fretboardMode() const { return Form1 && Form1->Fretboard1->Checked(); }

// The font style is the stored mode: there is no separate flag, so a purely cosmetic change to
// this button's font would change what these two tests report.
bool TGenerate::keepUnderlined() const { return styled(KeepVc, fsUnderline); }
bool TGenerate::keepBold() const { return styled(KeepVc, fsBold); }

// Sets the voicing direction of fretboard and keyboard together, and underlines the button that
// stands for it. Shift gives -1 and "<"; no Shift gives 1 and ">", but just while vclick is false.
// With vclick set and no Shift, direction and marks stay as they are.
void TGenerate::directionMarks(TShiftState Shift)
{
    if (Shift.has(ssShift)) {
        GuitarGraph->dir = -1;
        PianoGraph->pdir = -1;
        KeepVc->Font().setStyle({fsBold});
        voiced->Font().setStyle({fsUnderline});
        voiceup->Font().setStyle({fsBold});
        // Clearing vclick lets the next call without Shift turn the direction back to 1.
        vclick = false;
    } else if (!vclick) {
        GuitarGraph->dir = 1;
        PianoGraph->pdir = 1;
        KeepVc->Font().setStyle({fsBold});
        voiced->Font().setStyle({fsBold});
        voiceup->Font().setStyle({fsUnderline});
    }
}

// ------------------------------------------------------------------ "Play"

void TGenerate::PlayonClickClick(TObject *)
{
    // Checking the box returns to plain "Play", dropping the "Play Kp" and "Play Bend" modes.
    // Unchecking it takes "Rec" away unless "Strum" still needs it; StrumClick applies the same
    // rule the other way round.
    if (PlayonClick->Checked()) {
        playkp = false;
        playbnd = false;
        PlayonClick->setCaption("Play");
        rec->setEnabled(true);
    } else if (!Strum->Checked()) {
        rec->setChecked(false);
        rec->setEnabled(false);
    }
}

// The right button toggles "Play Kp" and the middle one "Play Bend". Each branch clears the
// other's flag first, so the two modes are never on together after a click. The left button does
// nothing here and is left to the click handler.
void TGenerate::PlayonClickMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        playbnd = false;
        playkp = !playkp;
        if (playkp) {
            // The notes are taken over at the moment the mode goes on, from the fretboard when it
            // is the chosen view and from the keyboard otherwise.
            PianoGraph->tmm = Form1 && Form1->Fretboard1->Checked() ? GuitarGraph->midnumset : PianoGraph->midnumset;
            PlayonClick->setCaption("Play Kp");
        } else {
            PlayonClick->setCaption("Play");
        }
    } else if (Button == mbMiddle) {
        playkp = false;
        playbnd = !playbnd;
        PlayonClick->setCaption(playbnd ? "Play Bend" : "Play");
        // The bend state restarts from zero when the mode goes on and also when it goes off, so no
        // old pointer position carries into the next bend.
        PianoGraph->pch = 0;
        PianoGraph->lastxx = 0;
    }
}

// ------------------------------------------------------------------ "Strum"

void TGenerate::StrumClick(TObject *)
{
    // Checking starts strumming from fresh counters and shows the three arrows; unchecking hides
    // them, resets the MIDI output and releases "Rec" if "Play" does not hold it. The clock source
    // is chosen by Defain: when checked, the player's dotimer flag is set, otherwise Timer1 is
    // enabled.
    Tmidiplayer *mp = midiplayer;
    const bool midiclock = Form1 && Form1->Defain->Checked();
    if (Strum->Checked()) {
        contstrumcb->setEnabled(true);
        contstrumcb->setChecked(false);
        if (!midiclock)
            mp->Timer1->setEnabled(true);
        if (PianoGraph->distlist->Checked())
            PianoGraph->holdtrigarp = false;
        strumupdn = true;
        // The starting step is 1 while secdancemid or kblpleft is set and 3 otherwise. sition2 and
        // itiontmp get the same value, so the strum counters begin in agreement.
        sition = (mp->secdancemid || mp->kblpleft) ? 1 : 3;
        sition2 = sition;
        genlink::strm1() = 0;
        genlink::strm2() = 0;
        Poffset->setPosition(0);
        Poffset->setVisible(true);
        spd->setVisible(true);
        updn22 = updn2 = updn = false;
        Strum->Font().setStyle({fsUnderline});
        spd->setPosition(1);
        Poffset->setPosition(0);
        // poffvar is set beside the arrow's position, so the two agree without relying on the
        // arrow's own event.
        poffvar = 0;
        genlink::itiontmp() = sition;
        genlink::strumseq() = 0;
        strumspd->setVisible(true);
        if (midiclock)
            mp->dotimer = true;
        else
            mp->Timer1->setEnabled(true);
        rec->setEnabled(true);
    } else {
        contstrumcb->setEnabled(false);
        contstrumcb->setChecked(false);
        strumspd->setVisible(false);
        Poffset->setVisible(false);
        spd->setVisible(false);
        updn2 = updn = false;
        Strum->Font().setStyle({fsUnderline});
        Strum->setCaption("Strum");
        // Strings still sounding from the last strum would otherwise have nothing left to end
        // them, so the output is reset once the flags are cleared.
        LayoutForm->midiOutReset();
        PianoGraph->newmidioutreset();
        if (!PlayonClick->Checked()) {
            rec->setChecked(false);
            rec->setEnabled(false);
        }
    }
}

// The right button switches between "Strum" and "Strum2" and needs no playback. The middle button
// switches a second mode, shown by a bold caption, and which flag it changes depends on what is
// running.
void TGenerate::StrumMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *mp = midiplayer;
    if (Button == mbRight) {
        updn3 = true;
        updn = !updn;
        Strum->setCaption(updn ? "Strum2" : "Strum");
    } else if (Button == mbMiddle) {
        // The middle button has an effect just while a stored list plays, the player repeats or
        // the arpeggiator window shows.
        if (!(storeplay || mp->repeatbool || ArpForm->Showing()))
            return;
        poffvar = 1;
        Poffset->setPosition(1);
        // The order of the tests sets the priority: a repeating player forces updn2 off, a playing
        // store toggles it, and with the arpeggiator window alone updn22 is toggled instead.
        if (mp->repeatbool)
            updn2 = false;
        else if (storeplay)
            updn2 = !updn2;
        else
            updn22 = !updn22;
        if (updn2 || updn22) {
            Strum->Font().setStyle({fsBold, fsUnderline});
            Poffset->setVisible(true);
            // The offset was set to 1 above for the other cases; with updn22 on it goes back to 0.
            if (updn22) {
                Poffset->setPosition(0);
                poffvar = 0;
            }
        } else {
            Strum->Font().setStyle({fsUnderline});
            Poffset->setVisible(true);
        }
    }
}

// Up lowers sition and down raises it, within 1 to 10: from 3, one step up gives 2, and at 1 a
// further step up changes nothing. sition2 is kept equal to it.
void TGenerate::strumspdChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    if (Direction == updUp)
        sition = int16_t(std::max(1, sition - 1));
    else if (Direction == updDown)
        sition = int16_t(std::min(10, sition + 1));
    sition2 = sition;
}

// Right adds one to strm1 and middle zeroes it. The copy at the end runs for whichever button was
// released, so strm2 leaves here equal to strm1.
void TGenerate::strumspdMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        genlink::strm1() = int8_t(genlink::strm1() + 1);
    else if (Button == mbMiddle) {
        genlink::strm1() = 0;
        genlink::strm2() = 0;
    }
    genlink::strm2() = genlink::strm1();
}

// Both arrows work on the same two counters, so a right click on either one raises the same count.
void TGenerate::spdMouseUp(TObject *s, TMouseButton b, TShiftState sh, int x, int y) { strumspdMouseUp(s, b, sh, x, y); }

void TGenerate::PoffsetChangingEx(TObject *, bool &, int, TUpDownDirection)
{
    poffvar = int16_t(Poffset->Position());
}

// Reverses the strum direction flag, which StrumClick sets to true whenever "Strum" is checked.
void TGenerate::PoffsetMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        strumupdn = !strumupdn;
}

void TGenerate::contstrumcbClick(TObject *) { genlink::contstrum() = false; }

// ------------------------------------------------------------------ filter, Run, MIDI OFF

void TGenerate::FilterLabelMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (!Form1)
        return;
    if (Button == mbLeft) {
        // The caption is the state tested here, so its wording must match exactly. Any other text,
        // "Filter On 2" included, counts as on and a left click turns the filter off.
        if (FilterLabel->Caption() == "Filter Off") {
            Form1->FilterOff->setChecked(false);
            FilterLabel->setCaption("Filter On");
            Form1->Mode->setCaption("Filter Mode On");
            KeyfieldLab->setCaption("");
        } else {
            Form1->FilterOff->setChecked(true);
            FilterLabel->setCaption("Filter Off");
            Form1->Mode->setCaption("Filter Mode Off");
        }
    } else if (!Form1->FilterOff->Checked()) {
        // Buttons other than the left one switch between the two filter modes, and just while the
        // filter is on.
        filtermd = !filtermd;
        FilterLabel->setCaption(filtermd ? "Filter On 2" : "Filter On");
    }
}

void TGenerate::Run1Click(TObject *s) { outputrunClick(s); }

void TGenerate::outputrunMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight)
        return;
    // A window showing under one of these two captions is closed first, so that the Show below
    // opens it again for this use.
    if (extsubchords->Showing() &&
        (extsubchords->Caption() == "Negative Harmony" || extsubchords->Caption() == "Invert List"))
        extsubchords->Close();
    engine.ExtSubbool = false;
    extsubchords->Show();
    extsubchords->pull();
    extsubchords->rl.historyVisible = true;
    extsubchords->histUpDown->setEnabled(true);
    extsubchords->push();
    if (extsubchords->WindowState() == wsMinimized)
        extsubchords->setWindowState(wsNormal);
    // The place is 77 down and 296 right of this window, and is meaningful just while this window
    // is showing.
    if (Showing()) {
        extsubchords->setTop(Top() + 77);
        extsubchords->setLeft(Left() + 296);
    }
    // The scale is the generator's own when its scale box is visible or there is no main form,
    // otherwise the main form's edset. It is stored in extscale and graphset before findlabext
    // runs; graphset is also a chord source for N13Cl and AllChanns.
    extscale = ComboBox1->Visible() ? inscale : (Form1 ? Form1->edset : inscale);
    graphset = extscale;
    extsubchords->findlabext();
}

void TGenerate::midioffClick(TObject *)
{
    // onarpall is cleared before the notes are ended, so the flag is already down when the output
    // goes quiet.
    midiplayer->onarpall = false;
    PianoGraph->newmidioutreset();
    // The sweep leaves channel 10 alone; what the list players struck there ends too.
    PartNotes::endlistplayers();
}

// A sender that is not a control gives null, so globhelpobj can be null after this call.
void TGenerate::helpEnter(TObject *Sender) { midiplayer->globhelpobj = dynamic_cast<TControl *>(Sender); }

void TGenerate::recStyleClick(TMenuItem *item)
{
    // "Straight Repeat" may always be chosen, a style only while "Rec" is checked.
    if (item == SR || rec->Checked())
        item->setChecked(true);
}

void TGenerate::Edit2KeyDown(TObject *, uint16_t &Key, TShiftState)
{
    // Up moves the loop's notes one chord tone higher and Down one lower; other keys leave the box
    // to its normal editing.
    constexpr uint16_t VK_UP = 0x26, VK_DOWN = 0x28;
    if (Key != VK_UP && Key != VK_DOWN)
        return;
    Edit2->SetFocus();
    chordarrow(Key == VK_UP ? 1 : -1);
}

// With Shift the window scales, at most once per step of the arpeggiator clock; without, the
// wheel moves the player's arpeggiator step offset.
void TGenerate::wheel(bool up, TShiftState Shift)
{
    Tmidiplayer *mp = midiplayer;
    if (Shift.has(ssShift)) {
        // A fast wheel sends several notches within one clock step; the first one scales and
        // stores the step, the next finds both values equal and is skipped. One notch up and one
        // down do not cancel: 1.05 times 0.95 is 0.9975.
        if (mp->arpseqtim != mp->lastarpseqtim)
            ScaleBy(up ? 105 : 95, 100);
        mp->lastarpseqtim = mp->arpseqtim;
    } else {
        mp->arpseqtim2 += up ? -1 : 1;
    }
}

void TGenerate::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &) { wheel(false, Shift); }
void TGenerate::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &) { wheel(true, Shift); }

void TGenerate::Button1Click(TObject *) { showRestored(ArpForm); }
void TGenerate::Arp3ButtClick(TObject *) { showRestored(ArpF3); }
void TGenerate::But3arpClick(TObject *) { showRestored(ArpF2); }
