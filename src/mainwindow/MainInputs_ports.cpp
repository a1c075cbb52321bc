// The "Midi Out" and "Midi In" menus and following MIDI clock.
#include "mainwindow/MainInputs.h"

#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/MidiInTake.h"
#include "player/OutsideClock.h"
#include "player/PlayerUnit.h"

#include <QMenu>

namespace {
int16_t lowered(int16_t v) { return v - 1 < 1 ? 1 : static_cast<int16_t>(v - 1); }

// Device errors end the handler where they happen and are shown to the user.
template <typename F>
void reportingDeviceErrors(F &&f)
{
    try {
        f();
    } catch (const std::runtime_error &e) {
        dialogs().ShowMessage(e.what());
    }
}
}  // namespace

// A keyboard, synth or clock source plugged in after start-up is listed when either menu
// opens; one that went away leaves it.
void TForm1::PortMenuPopup() { reportingDeviceErrors([] { LayoutForm->listDevices(); }); }

void TForm1::watchPortMenus()
{
    for (TMenuItem *m : {MidiIn1, MidiDevice1})
        QObject::connect(m->menu(), &QMenu::aboutToShow, m->menu(), [this] { PortMenuPopup(); });
}

void TForm1::MidiOutItemClick(int device)
{
    // The device is remembered by its name as listed now: the port reopens by it.
    const std::string name = device >= 0 ? midiBackend().outputName(device) : std::string();
    (device < 0 ? Default : midiOutItems[device])->setChecked(true);
    LayoutForm->mididev = device;
    LayoutForm->mididevName = name;
    LayoutForm->mididevNamed = device;
    LayoutForm->mdevin = false;
    LayoutForm->SelectMIDIPort();
    if (device >= 0 && (name.empty() || LayoutForm->FMIDIDevice == -2)) {
        // Gone between the listing and the choice: nothing is ticked, and the user is told.
        midiOutItems[device]->setChecked(false);
        dialogs().ShowMessage("MIDI Output Device " + (name.empty() ? midiOutItems[device]->Caption() : name) +
                              " not installed ");
    }
}

void TForm1::MidiInItemClick(int device)
{
    if (device < 0 || device > 20)
        return;
    reportingDeviceErrors([&] {
        // Every device item does the same: close what is open, take the new device, open and
        // start it, and make following MIDI clock available. Whether the program follows the
        // clock is left as it was. Closing and opening move only the device's connection to
        // our input port: what other programs connected to the port stays.
        // The device is taken by its name as listed now; Open finds it by that name, now and
        // at every reopen ("Reset Midi In"), wherever the list has moved it.
        MidiInput1->Stop();
        MidiInput1->Close();
        LayoutForm->mididevin = device;
        LayoutForm->mdevin = true;
        const std::string name = midiBackend().inputName(device);
        if (name.empty())
            throw EMidiInputError("MIDI Input Device " + midiInItems[device]->Caption() + " not installed ");
        MidiInput1->setProductName(name);
        MidiInput1->Open();
        MidiInput1->Start();
        midiInItems[device]->setChecked(true);
        Defain->setEnabled(true);
        // A Stop heard from the device before holds nothing of the new one.
        outsideclockanew();
    });
}

void TForm1::DefainClick(TObject *)
{
    Defain->setChecked(!Defain->Checked());
    outsideclockanew();
    if (Defain->Checked()) {
        pianoroll->atnotesmi->setEnabled(true);
        pianoroll->BetweenNotesmi->setEnabled(true);
        midiplayer->mainsfv++;
        GuitarGraph->mainsfv++;
        midiplayer->accsfv++;
        midiplayer->acc2sfv++;
        midiplayer->sLabel6->setEnabled(true);
        midiplayer->mlabfast->setEnabled(true);
        midiplayer->labfast->setEnabled(true);
        // The timer stops until the first clock: what a loop or an arpeggiator was sounding on
        // it is released, as a clock's Stop does, instead of ringing on until a Start or an
        // untick.
        const bool sounding = midiplayer->Timer1->Enabled() &&
                              (storeplay || arp1run || arp2run || arp3run || arp1altrun || arp2altrun || arp3altrun);
        midiplayer->Timer1->setEnabled(false);
        if (sounding)
            clockrelease(*midiplayer);
        // What arrived while nobody read it is dropped. The port stays as it is: closing it
        // would cut what other programs connected to it (a clock from a patchbay); an input
        // that is closed is opened.
        reportingDeviceErrors([&] {
            if (MidiInput1->State() == misOpen) {
                MidiInput1->FlushQueue();
            } else {
                MidiInput1->Open();
                MidiInput1->Start();
            }
        });
    } else {
        pianoroll->atnotesmi->setEnabled(false);
        pianoroll->BetweenNotesmi->setEnabled(false);
        midiplayer->accsfv = lowered(midiplayer->accsfv);
        midiplayer->midiinchans = 0;
        for (int c = 1; c <= 16; ++c)
            voiceinfo->mi[c]->Font().setColor(midiplayer->labcolor);
        midiplayer->mainsfv = lowered(midiplayer->mainsfv);
        GuitarGraph->mainsfv = lowered(GuitarGraph->mainsfv);
        midiplayer->acc2sfv = lowered(midiplayer->acc2sfv);
        midiplayer->Timer1->setEnabled(true);
    }
    midiintakeswitch(*midiplayer);  // a take in progress keeps what was played before the switch
}

void TForm1::shutdownPorts()
{
    if (LayoutForm)
        LayoutForm->closePort();
    try {
        MidiInput1->Stop();
        MidiInput1->Close();
    } catch (const std::runtime_error &) {
        // The handle is dropped all the same; nothing more to do at exit.
    }
}
