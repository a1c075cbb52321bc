// Tempo, clock and step controls, and the MIDI-input controls of the Player 1 window.
#include "player/PlayerUnit.h"

#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"

#include <cstdlib>
#include <stdexcept>

// The interval never goes below 1 ms, whatever the spin or the trim ask for.
static unsigned clampInterval(int ms) { return unsigned(ms < 1 ? 1 : ms); }

// Handlers here call this when a change could leave a note sounding whose note-off no longer
// comes. Both the output and the keyboard view are reset.
void Tmidiplayer::resetoutput()
{
    LayoutForm->midiOutReset();
    PianoGraph->newmidioutreset();
}

// Spin values 0 to 11 set the interval directly: 0 gives 192 ms and 11 gives 82 ms. Above 11 just
// the direction since the last change counts, so each change moves the interval by 1 ms, and a
// jump from 12 to 20 also takes off 1 ms.
void Tmidiplayer::timeintSpinChange(TObject *)
{
    const int v = timeintspin->Value();
    // Going back to the stored interval first drops a tempo trim still on the timer, so the 1 ms
    // steps below start from the base tempo. A negative spin value leaves it at that.
    Timer1->setInterval(clampInterval(interv));
    if (v >= 0 && v <= 11)
        Timer1->setInterval(clampInterval(192 - 10 * v));
    else if (v > 11) {
        if (lasttSpin < v)
            Timer1->setInterval(clampInterval(int(Timer1->Interval()) - 1));
        else if (lasttSpin > v)
            Timer1->setInterval(clampInterval(int(Timer1->Interval()) + 1));
    }
    lasttSpin = static_cast<int16_t>(v);
    // The result becomes the new base, which TmpoSpinChange restores when the trim returns to 0.
    interv = static_cast<int16_t>(Timer1->Interval());
    fltr->SetFocus();
}

void Tmidiplayer::TmpoSpinChange(TObject *)
{
    if (tmpospin->Value() == 0)
        Timer1->setInterval(clampInterval(interv));
    fltr->SetFocus();
}

void Tmidiplayer::SyncClick(TObject *) { mtimercnt2 = mtimercnt; }

// Up means faster, so it lowers the repeat values. With srpt2 on, each selected channel moves by 1
// from its own value; otherwise the selected channels all take the same entry of repeatuptoar,
// picked by fastcnt.
void Tmidiplayer::slowfastChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    const bool up = Direction == updUp;
    if (srpt2) {
        if (!ChanRepeat->Checked()) {
            if (up)
                PianoGraph->tslowadd = static_cast<int16_t>(std::max(1, PianoGraph->tslowadd - 1));
            else
                ++PianoGraph->tslowadd;
        }
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chanset, c)) {
                // Stepping down stops at 2 and stepping up at 255. A channel set to 1 by a right
                // click in slowfastMouseUp stays at 1 when going faster.
                if (up && repeatvar[c] > 2)
                    --repeatvar[c];
                else if (!up && repeatvar[c] < 255)
                    ++repeatvar[c];
            }
        // Leaving here keeps fastcnt and the enabled state of the two labels as they were, so the
        // table position survives the fine steps.
        return;
    }
    if (!up) {
        fast->setEnabled(true);
        // The table index is held within 1..20. A step down at 20 gives 21, is put back to 20 and
        // disables "slow"; the other end does the same at 1 with "fast". A step the other way
        // enables the label again.
        if (++fastcnt > 20) {
            fastcnt = 20;
            slow->setEnabled(false);
        }
    } else {
        slow->setEnabled(true);
        if (fastcnt > 0)
            --fastcnt;
        if (fastcnt == 0) {
            fastcnt = 1;
            fast->setEnabled(false);
        }
    }
    if (fastcnt >= 1 && fastcnt <= 20)
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chanset, c))
                repeatvar[c] = repeatuptoar[fastcnt];
}

void Tmidiplayer::slowfastMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The right button changes the selected channels' repeat values but not fastcnt, so the next
    // table step goes on from the old position.
    if (Button == mbMiddle)
        pulsefilter = !pulsefilter;
    else if (Button == mbRight)
        for (int c = 1; c <= 16; ++c)
            if (chanHas(chanset, c))
                repeatvar[c] = 1;
}

// The left button toggles the repeat, parks or restores the dice step, or resumes from a pause.
// The right button flips which of the first two applies, or trigplyrdub while accreptrigplyr is
// on. Any other button cycles the trigger flags.
void Tmidiplayer::pressoffMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        tadd2 = static_cast<int16_t>(std::abs(tadd2));
        tadd = static_cast<int16_t>(std::abs(tadd));
        bool resumed = false;
        // The order decides: a running repeat is ended first, since it also has playpause set and
        // would otherwise be taken for a plain pause. If none of the three cases fits, togdice
        // keeps its value, and that is how a second click finds its way to the restore branch.
        if (repeatbool)
            togdice = false;
        else if (taddspin->Value() > 1)
            togdice = true;
        else if (playpause) {
            playpause = false;
            storeplay = true;
            resumed = true;
        }
        if (!resumed) {
            if (!togdice) {
                mtimercnt = 0;
                repeatbool = !repeatbool;
                PauseRepeat1->setChecked(repeatbool);
                Label1->setCaption(repeatbool ? "Slow | Fast" : "Step Pause");
                kpandacc->setEnabled(repeatbool);
                if (!repeatbool)
                    reptrigplyr = reptrigplyrboth = accreptrigplyr = accreptrigplyrboth = false;
                // Repeat and normal play exclude each other: starting the repeat pauses play, and
                // ending it starts play again.
                playpause = repeatbool;
                storeplay = !repeatbool;
            } else if (taddspin->Value() > 1) {
                // The settings are saved before the spin drops to 1. With the spin at 4, one click
                // stores 4 and shows 1; at the next click the spin is 1 and togdice is still true,
                // so the last branch puts 4 back.
                midvar = static_cast<int16_t>(miditimevarpos);
                tvar = static_cast<int16_t>(taddspin->Value());
                addvar = static_cast<int16_t>(addmodspin->Value());
                taddspin->setValue(1);
                timein = false;
            } else {
                miditimevarpos = midvar;
                taddspin->setValue(tvar);
                addmodspin->setValue(addvar);
                tvlab->setCaption(std::to_string(miditimevarpos));
                timein = taddspin->Value() > 1;
            }
        }
    } else if (Button == mbRight) {
        if (accreptrigplyr)
            trigplyrdub = !trigplyrdub;
        else
            togdice = !togdice;
    } else {
        // Three states in turn: both off, first on, both on, then off again.
        auto cycle = [](bool &a, bool &b) {
            if (!a) {
                a = true;
                b = false;
            } else if (!b) {
                b = true;
            } else {
                a = b = false;
            }
        };
        // The pair to cycle depends on which repeat is running; with repeatbooldub on, rtrn
        // chooses between the player's pair and the acc pair.
        if (repeatbool && (!repeatbooldub || rtrn->Checked()))
            cycle(reptrigplyr, reptrigplyrboth);
        else if ((repeatboolacc && repeatboolacc2) || (repeatbool && repeatbooldub && !rtrn->Checked()))
            cycle(accreptrigplyr, accreptrigplyrboth);
        else if (repeatbooldub2)
            accreptrigplyr = !accreptrigplyr;
    }
    resetoutput();
}

// ------------------------------------------------------------------ MIDI input controls

void Tmidiplayer::miaccClick(TObject *)
{
    // While stopping is set, the reset is left out here.
    if (!stopping)
        resetoutput();
    chnmidiin = 20;
    mitrignat = mitrignat2 = miaccmid = false;
    miSpin2->setVisible(false);
    // cyclemode reads its state from the caption, so restoring the plain caption also restarts its
    // cycle.
    miacc->setCaption("MI Trig");
    if (miacc->Checked()) {
        keyplayingmi = false;
        midiintrig = true;
        trigformidiinplyd = true;
        // The value is lowered before the maximum shrinks to 3, so the spin is never left above
        // its limit. A value of 3 also becomes 2.
        if (reptrigspin->Value() > 2)
            reptrigspin->setValue(2);
        reptrigspin->setMaxValue(3);
    } else {
        midiintrig = false;
        reptrigspin->setMaxValue(10);
    }
}

void Tmidiplayer::miaccMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (!miacc->Checked())
        return;
    if (Button == mbMiddle) {
        miaccmid = !miaccmid;
    } else if (Button == mbRight) {
        cyclemode(miacc, "MI Trig", miSpin2, mispinvar2, mitrignat, mitrignat2);
    }
}

// The caption is the state: "MI Trig" goes to "MI Trig2", then "MI Trig3", then back. The spin
// shows in the two numbered modes, where exactly one of mode2 and mode3 is true. A caption other
// than base or base + "2" falls back to the plain mode, so code that changes the caption must keep
// this form.
void Tmidiplayer::cyclemode(TCheckBox *box, const std::string &base, TSpinEdit *spin, int16_t &var,
                            bool &mode2, bool &mode3)
{
    const std::string c = box->Caption();
    if (c == base || c == base + "2") {
        const bool two = c == base;
        box->setCaption(base + (two ? "2" : "3"));
        spin->setVisible(true);
        var = static_cast<int16_t>(spin->Value());
        mode2 = two;
        mode3 = !two;
    } else {
        box->setCaption(base);
        spin->setVisible(false);
        mode2 = mode3 = false;
    }
}

void Tmidiplayer::miplyrClick(TObject *)
{
    if (!stopping)
        resetoutput();
    miplyrmid = false;
    miplyr->Font().setStyle(TFontStyles{fsUnderline});
    keyplayingmi = false;
    mispin->setVisible(false);
    miplyr->setCaption("MI Plyr");
    if (miplyr->Checked()) {
        // With no input channel chosen the window asks for one, but the box stays checked.
        if (midiinchans == 0) {
            MidiinfoForm4->Label1->setCaption("Select Midi In Channels (Mix)");
            MidiinfoForm4->Show();
        }
        miplyronly = miplyronly2 = false;
    }
}

void Tmidiplayer::miplyrMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (miplyr->Checked()) {
        if (Button == mbMiddle) {
            miplyrmid = !miplyrmid;
            // The bold mark appears just in the two numbered modes; in the plain mode the flag
            // flips without a change of font.
            if (miplyronly || miplyronly2)
                miplyr->Font().setStyle(miplyrmid ? TFontStyles{fsBold, fsUnderline} : TFontStyles{fsUnderline});
        } else if (Button == mbRight) {
            cyclemode(miplyr, "MI Plyr", mispin, mispinvar, miplyronly, miplyronly2);
        }
    }
    if (!miplyr->Checked())
        miplyronly = miplyronly2 = false;
}

void Tmidiplayer::mispinChange(TObject *) { mispinvar = static_cast<int16_t>(mispin->Value()); }
void Tmidiplayer::miSpin2Change(TObject *) { mispinvar2 = static_cast<int16_t>(miSpin2->Value()); }
void Tmidiplayer::mispin3Change(TObject *) { acc2mispinvar = static_cast<int16_t>(mispin3->Value()); }

void Tmidiplayer::storemidiinClick(TObject *)
{
    // Checking "Midi In" readies a Player 1 take, which needs the clock; unchecking it (the end
    // of a take, Player 2's too) leaves a playing Player 2 loop on its clock.
    if (storemidiin->Checked() || !(p2active && storeplay))
        p2active = false;
    // Notes collected so far are dropped on checking and on unchecking alike.
    midinset.clear();
    // A negative device index means no input device is selected; the take cannot start, so the box
    // is unchecked again.
    if (storemidiin->Checked() && LayoutForm->mididevin < 0) {
        MidiinfoForm4->Label1->setCaption("Select Device (Main Menu)");
        MidiinfoForm4->Show();
        storemidiin->setChecked(false);
    }
}

// Reopens the MIDI input while an outside clock drives a playing or paused loop; otherwise the
// click does nothing.
void Tmidiplayer::resetmiMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    if (!Form1->Defain->Checked() || !(storeplay || playpause))
        return;
    TMidiInput *in = Form1->MidiInput1;
    try {
        // The device is stopped before closing and opened before starting. If one step throws, the
        // remaining ones are skipped and the message is shown, so a failed Open leaves the input
        // unstarted.
        in->Stop();
        in->Close();
        in->Open();
        in->Start();
    } catch (const std::runtime_error &e) {
        dialogs().ShowMessage(e.what());
    }
}

void Tmidiplayer::midioffbutClick(TObject *) { resetoutput(); }
