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

#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {
constexpr const char *ProblemItemName = "portProblem";

// The menu's status line (see watchPortMenus).
TMenuItem *problemItem(TMenuItem *menu)
{
    for (int i = 0; i < menu->Count(); ++i)
        if (menu->Items(i)->Name() == ProblemItemName)
            return menu->Items(i);
    return nullptr;
}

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

// A device choice returns before the MIDI system has connected the device (the clock never waits
// on it); one it turned down is taken here when the answer comes, and ends as a choice whose open
// failed at once: an output stays unusable and unticked without a message, sends dropped until
// the next choice; an input is closed, unticked, and its error shown.
void takeTurnedDownChoices()
{
    for (const MidiChoiceFailure &f : midiBackend().takeChoiceFailures()) {
        if (f.output && f.handle == LayoutForm->FMIDIPort) {
            LayoutForm->FMIDIPortOk = false;
            Form1->Default->setChecked(false);
            for (int d = 0; d <= 20; ++d)
                Form1->midiOutItems[d]->setChecked(false);
        } else if (!f.output && f.handle == Form1->MidiInput1->Handle()) {
            reportingDeviceErrors([&] {
                for (int d = 0; d <= 20; ++d)
                    Form1->midiInItems[d]->setChecked(false);
                Form1->MidiInput1->Stop();
                Form1->MidiInput1->Close();
                throw EMidiInputError(MidiInErrorString(f.error));
            });
        }
    }
}
}  // namespace

// A keyboard, synth or clock source plugged in after start-up is listed when either menu
// opens; one that went away leaves it.
void TForm1::PortMenuPopup() { reportingDeviceErrors([] { LayoutForm->listDevices(); }); }

void TForm1::watchPortMenus()
{
    for (TMenuItem *m : {MidiIn1, MidiDevice1}) {
        QObject::connect(m->menu(), &QMenu::aboutToShow, m->menu(), [this] { PortMenuPopup(); });
        // A line that tells why no device is listed (no JACK server), shown only then.
        TMenuItem *line = m->AddNew("The MIDI system is not available.");
        line->setName(ProblemItemName);
        line->setEnabled(false);
        line->setVisible(false);
    }
}

void TForm1::showPortProblem(const std::string &problem)
{
    MidiBackend &be = midiBackend(); // tests may have put another in since the last listing
    // The MIDI system tells of what changed by itself (the server went away or came back, a
    // chosen device was connected again or turned down) on a thread of its own: the menus are
    // listed again on this one, and a choice turned down is undone.
    be.setChangeListener([] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [] {
                    if (Form1 && LayoutForm) {
                        try {
                            LayoutForm->listDevices();
                        } catch (const std::runtime_error &) {
                            // Nobody asked: the next menu that opens tells.
                        }
                        takeTurnedDownChoices();
                    }
                },
                Qt::QueuedConnection);
    });

    for (TMenuItem *m : {MidiIn1, MidiDevice1}) {
        if (TMenuItem *line = problemItem(m)) {
            if (!problem.empty())
                line->setCaption(problem);
            line->setVisible(!problem.empty());
        }
    }
}

void TForm1::MidiOutItemClick(int device)
{
    // The device is the one whose caption was clicked, wherever the list has moved it since the
    // menu was listed. It is remembered by that name and place: the port reopens by them.
    TMenuItem *item = device < 0 ? Default : midiOutItems[device];
    const std::string name = device >= 0 ? item->Caption() : std::string();
    item->setChecked(true);
    LayoutForm->mididev = device;
    LayoutForm->mididevName = name;
    LayoutForm->mididevNamed = device;
    LayoutForm->mididevAt = device;
    LayoutForm->mdevin = false;
    LayoutForm->SelectMIDIPort();
    if (!LayoutForm->FMIDIPortOk) {
        // Not opened: nothing is ticked, and the user is told why.
        item->setChecked(false);
        const std::string problem = midiBackend().systemProblem();
        if (!problem.empty())
            dialogs().ShowMessage(problem);
        else if (device >= 0 && LayoutForm->FMIDIDevice == -2)
            dialogs().ShowMessage("MIDI Output Device " + name + " not installed ");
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
        // The device is the one whose caption was clicked; Open finds it by that name, now and
        // at every reopen ("Reset Midi In"), at its place while the name there matches.
        MidiInput1->Stop();
        MidiInput1->Close();
        LayoutForm->mididevin = device;
        LayoutForm->mdevin = true;
        MidiInput1->choose(device, midiInItems[device]->Caption());
        MidiInput1->Open();
        // A device that is gone leaves our port open alone: said after the rest is done.
        std::string missing;
        try {
            MidiInput1->Start();
        } catch (const EMidiInputError &e) {
            if (MidiInput1->Missing().empty())
                throw;
            missing = e.what();
        }
        if (missing.empty()) {
            midiInItems[device]->setChecked(true);
        } else {
            for (int d = 0; d <= 20; ++d)
                midiInItems[d]->setChecked(false);
        }
        Defain->setEnabled(true);
        // A Stop heard from the device before holds nothing of the new one.
        outsideclockanew();
        if (!missing.empty())
            throw EMidiInputError(missing);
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
        // The Mix window's MIDI-in chips keep the text colour of their states: the label colour
        // would put white on a yellow chip under a dark skin.
        midiplayer->midiinchans = 0;
        midiplayer->mainsfv = lowered(midiplayer->mainsfv);
        GuitarGraph->mainsfv = lowered(GuitarGraph->mainsfv);
        midiplayer->acc2sfv = lowered(midiplayer->acc2sfv);
        midiplayer->Timer1->setEnabled(true);
    }
    midiintakeswitch(*midiplayer);  // a take in progress keeps what was played before the switch
}

void TForm1::shutdownPorts()
{
    midiBackend().setChangeListener({});
    if (LayoutForm)
        LayoutForm->closePort();
    // The program ends next: what the close handed over (the reset) reaches the synth first.
    midiBackend().awaitDelivery(std::chrono::milliseconds(250));
    try {
        MidiInput1->Stop();
        MidiInput1->Close();
    } catch (const std::runtime_error &) {
        // The handle is dropped all the same; nothing more to do at exit.
    }
}
