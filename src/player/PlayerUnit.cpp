#include "player/PlayerUnit.h"

#include "midi/MidiIn.h"
#include "mainwindow/MainInputs.h"

Tmidiplayer *midiplayer = nullptr;

Tmidiplayer::Tmidiplayer()
{
    setName("midiplayer");
    setCaption("Player");
    Timer1 = new TTimer(this);
    Timer1->setInterval(22);
    Timer1->setEnabled(false);
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
    mlabfast = new TLabel(this, "mlabfast");
    mlabfast->setCaption("Fast");
    mlabfast->setEnabled(false);
    labfast = new TLabel(this, "labfast");
    labfast->setCaption("Fast");
    labfast->setEnabled(false);
    sLabel6 = new TLabel(this, "sLabel6");
    sLabel6->setCaption("S      F");
    sLabel6->setEnabled(false);
    Showloop = new TCheckBox(this, "Showloop");
    Showloop->setCaption("Lp");
    keyplaying = new TCheckBox(this, "keyplaying");
    keyplaying->setCaption("Keybd");
    fretplaying = new TCheckBox(this, "fretplaying");
    fretplaying->setCaption("Fretbd");
    RepClick = new TCheckBox(this, "RepClick");
    RepClick->setCaption("On List click/drag");
    samSpin = new TSpinEdit(this, "samSpin");
    samSpin->setMinValue(1);
    samSpin->setMaxValue(32);
    samSpin->setValue(4);
    atloopSpin = new TSpinEdit(this, "atloopSpin");
    atloopSpin->setMinValue(0);
    atloopSpin->setMaxValue(4);
    atloopSpin->setValue(0);
    arpcontrols();
}

void Tmidiplayer::FormCreate()
{
    mainsfv = 2;
    mtspv = 0;
    // PENDING(player): the rest of the window's creation defaults.
}

void Tmidiplayer::Timer1Timer(TObject *)
{
    TickScope tick(*this);
    // PENDING(player): one clock tick (strum, loops, arpeggiator steps, imported file).
    if (++mainsftim > 600000)
        mainsftim = 1;
}

void Tmidiplayer::resumeClock()
{
    if (!Form1->Defain->Checked())
        Timer1->setEnabled(true);
}

// PENDING(player): chord-tone note set Tpianoroll.orig and the keyboard's numsset/allnumsset.
void Tmidiplayer::setorig() {}

void Tmidiplayer::Timer1midiinput()
{
    // PENDING(player): per event: clock ticks, note triggers and recording of the input.
    // Until then the queue is drained so that following MIDI clock never stalls it.
    while (TMyMidiEvent *ev = Form1->MidiInput1->GetMidiEvent()) {
        if (ev->MidiMessage == 0xF8)
            Timer1Timer(this);
        delete ev;
    }
}
