#include "midi/layout.h"

#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/PartNotes.h"
#include "mididevice/MidiMessage.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

FormSlot<TLayoutForm> LayoutForm;

std::string midioutErrorString(int error)
{
    return MidiInErrorString(error);  // the device layer keeps one text table for both directions
}

TLayoutForm::TLayoutForm()
{
    setName("LayoutForm");
    setCaption("Sequencer");
}

TLayoutForm::~TLayoutForm() = default;

void TLayoutForm::FormCreate()
{
    FMIDIPortOk = false;
    FMIDIPort = 0;
    mididevin = -1;
    mididev = 0;
    // The tables come first: a device that cannot be read must not leave the keyboard and the
    // fretboard without notes.
    fillVoicingTables();
    try {
        listDevices();
    } catch (const std::runtime_error &e) {
        dialogs().ShowMessage(e.what());
    }
}

void TLayoutForm::listDevices()
{
    MidiBackend &be = midiBackend();
    // While the MIDI system is away (no JACK server) the menus say so and tick nothing.
    const std::string problem = be.systemProblem();
    Form1->showPortProblem(problem);
    int nin = be.inputCount();
    // A device that went away since the last listing leaves the menu.
    for (int d = std::max(nin, 0); d <= 20; ++d)
        Form1->midiInItems[d]->setVisible(false);
    int nout = be.outputCount();
    for (int d = std::max(nout, 0); d <= 20; ++d)
        Form1->midiOutItems[d]->setVisible(false);
    for (int d = 0; d < nin && d < 19; ++d) {
        MidiCaps caps;
        if (int err = be.inputCaps(d, caps))
            throw EMidiInputError(MidiInErrorString(err));
        TMenuItem *it = Form1->midiInItems[d];
        it->setVisible(true);
        it->setCaption(caps.productName);
    }
    for (int d = -1; d < nout && d < 19; ++d) {
        MidiCaps caps;
        if (int err = be.outputCaps(d, caps))
            throw EmidioutputError(midioutErrorString(err));
        TMenuItem *it = d < 0 ? Form1->Default : Form1->midiOutItems[d];
        it->setVisible(true);
        it->setCaption(caps.productName);
    }
    // The captions moved with the list; the ticks follow the chosen devices' names.
    if (mididevin >= 0 && Form1->MidiInput1) {
        const bool open = Form1->MidiInput1->State() == misOpen;
        const std::string &chosen = Form1->MidiInput1->ProductName();
        for (int d = 0; d <= 20; ++d) {
            TMenuItem *it = Form1->midiInItems[d];
            it->setChecked(open && d < nin && d < 19 && it->Caption() == chosen);
        }
    }
    const bool named = mididev >= 0 && mididev == mididevNamed && !mididevName.empty();
    if (!named)
        Form1->Default->setChecked(problem.empty());
    if (named) {
        Form1->Default->setChecked(false);
        for (int d = 0; d <= 20; ++d) {
            TMenuItem *it = Form1->midiOutItems[d];
            it->setChecked(d < nout && d < 19 && it->Caption() == mididevName);
        }
    }
}

int TLayoutForm::outputNamed(const std::string &name, int at)
{
    MidiBackend &be = midiBackend();
    const int n = be.outputCount();
    // Two devices may share a name: the chosen place is kept while the name there matches.
    if (at >= 0 && at < n && be.outputName(at) == name)
        return at;
    for (int d = 0; d < n; ++d)
        if (be.outputName(d) == name)
            return d;
    return -2;
}

void TLayoutForm::fillVoicingTables()
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 0; s <= 6; ++s)
            plonums[pc][s] = lonums[pc][s] = voicecell{};
    // Keyboard: slot 2 holds only D, D# and E above the drawn octaves.
    plonums[1][2].note = 98;
    plonums[2][2].note = 99;
    plonums[3][2].note = 100;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            plonums[pc][s].note = static_cast<uint8_t>(41 + (pc + 8) % 12 + 12 * (6 - s));
    // Fretboard: strings E B G D A E, the class at its fret 1..12 on each string.
    static constexpr int open[7] = {0, 64, 59, 55, 50, 45, 40};
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s) {
            int openClass = noteClass(open[s]);
            int fret = ((pc - openClass) % 12 + 12) % 12;
            if (fret == 0)
                fret = 12;
            int note = open[s] + fret;
            lonums[pc][s].note = static_cast<uint8_t>(note);
            // Octave digit counting middle C (60) as "3".
            lonums[pc][s].octave = static_cast<char16_t>(u'0' + (note - 24) / 12);
        }
}

void TLayoutForm::SelectMIDIPort()
{
    MidiBackend &be = midiBackend();
    if (!mdevin && FMIDIPort != 0)
        closePort();
    // An input choice never touches an open output; a closed one still opens lazily for the
    // first note, as before any input was chosen, so choosing a keyboard never silences play.
    if (mdevin && FMIDIPort != 0)
        return;
    FMIDIPortOk = false;
    // A device chosen in the menu is found by its name: the numbers move when other programs'
    // ports come and go. One that is gone stays closed.
    int device = mididev;
    if (mididev >= 0 && mididev == mididevNamed && !mididevName.empty())
        device = outputNamed(mididevName, mididevAt);
    FMIDIDevice = device;
    if (device >= 0)
        mididevAt = device;
    FMIDIPort = 0;
    if (device >= -1 && device < be.outputCount()) {
        MidiHandle h = 0;
        if (be.openOutput(device, h) == midierr::Ok && h != 0) {
            FMIDIPort = h;
            FMIDIPortOk = true;
        }
    }
}

void TLayoutForm::closePort()
{
    if (FMIDIPort != 0) {
        MidiBackend &be = midiBackend();
        if (be.resetOutput(FMIDIPort) == midierr::Ok)
            PartNotes::forgetall();
        be.closeOutput(FMIDIPort);
    }
    FMIDIPort = 0;
    FMIDIPortOk = false;
}

bool TLayoutForm::sendShort(int status, int data1, int data2)
{
    // A data byte above 127 would read as a status byte on the wire.
    if (data1 < 0 || data1 > 127 || data2 < 0 || data2 > 127)
        return false;
    return midiBackend().sendShort(FMIDIPort, packShortMessage(static_cast<uint8_t>(status),
                                                               static_cast<uint8_t>(data1),
                                                               static_cast<uint8_t>(data2))) == midierr::Ok;
}

void TLayoutForm::NoteOnNorva(int note, int velocity, int Chan)
{
    if (Chan < 1 || Chan > 16)
        return;
    if (!chanHas(midiplayer->midiinchans, Chan) && FMIDIPort == 0)
        SelectMIDIPort();
    if (FMIDIPortOk && sendShort(0x90 + Chan - 1, note, velocity) && velocity > 0)
        ++noteOnsSent;
}

void TLayoutForm::NoteOff(int note, int, int Chan)
{
    if (Chan >= 1 && Chan <= 16 && FMIDIPortOk)
        sendShort(0x80 + Chan - 1, note, 0);
}

void TLayoutForm::NoteOff10(int note, int, int Chan)
{
    if (Chan == 10 && FMIDIPortOk)
        sendShort(0x89, note, 0);
}

void TLayoutForm::cp(int instrnum, int chan)
{
    if (FMIDIPort == 0)
        SelectMIDIPort();
    // The low byte of the number is the program; a program change has one data byte.
    if (FMIDIPortOk && chan >= 1 && chan <= 16)
        sendShort(0xC0 + chan - 1, instrnum & 0xFF, 0);
}

void TLayoutForm::pitchbend(int pch1, int, int)
{
    if (FMIDIPort == 0)
        SelectMIDIPort();
    if (!FMIDIPortOk)
        return;
    int skip = p2active ? zmidiplayer->mtspv : midiplayer->mtspv;
    for (int c = 1; c <= 16; ++c)
        if (chanHas(PianoGraph->pbendchans, c) && c != skip)
            sendShort(0xE0 + c - 1, 0, pch1);
}

void TLayoutForm::undopitchbend()
{
    if (FMIDIPort == 0)
        SelectMIDIPort();
    if (!FMIDIPortOk)
        return;
    for (int c = 1; c <= 16; ++c)
        sendShort(0xE0 + c - 1, 0, 64);
}

void TLayoutForm::midiOutReset()
{
    // The reset ends every note on the wire: no part holds one after it.
    if (FMIDIPortOk && FMIDIPort != 0 && resetHolds == 0 && midiBackend().resetOutput(FMIDIPort) == midierr::Ok)
        PartNotes::forgetall();
}
