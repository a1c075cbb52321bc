#pragma once
// The "Sequencer" window: holds the one MIDI output port every window sounds through, and the
// voicing tables that turn a pitch class and a slot into a MIDI note.
#include "controls/Controls.h"
#include "mididevice/MidiDevice.h"
#include "shared/Shared.h"

#include <stdexcept>
#include <string>

class EmidioutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device's text for a multimedia output error, or the fall-back text.
std::string midioutErrorString(int error);

// One cell of a voicing table.
struct voicecell {
    uint8_t note = 0;     // MIDI note, 0 = none
    uint8_t chan = 0;     // the channel that lights the position (set by the players)
    char16_t octave = 0;  // octave digit of the note (fretboard table only)
};
using voicetable = ArrayR<ArrayR<voicecell, 0, 6>, 1, 12>;  // [pitch class][slot]

class TLayoutForm : public TForm {
public:
    TLayoutForm();
    ~TLayoutForm() override;
    void FormCreate();

    // ---- the port
    MidiHandle FMIDIPort = 0;  // 0 until an open succeeded
    bool FMIDIPortOk = false;
    int32_t FMIDIDevice = 0;
    int32_t mididev = 0;     // chosen output device; -1 = our own "Quorvantix" port
    std::string mididevName; // its name when chosen in the menu: the port reopens by it
    int32_t mididevNamed = -2;  // the `mididev` that name was taken for
    int32_t mididevAt = -2;     // where that name was found last (kept while the name there matches)
    int32_t mididevin = -1;  // chosen input device
    bool mdevin = false;     // the last device chosen in the menus was an input
    bool seqstarted = false; // while set, Player 1's Seq.Play cannot be switched on
    uint32_t noteOnsSent = 0;  // note-ons that went out (wraps); tells whether a sweep is due

    void SelectMIDIPort();
    void NoteOnNorva(int note, int velocity, int Chan);
    void NoteOn(int note, int velocity, int Chan) { NoteOnNorva(note, velocity, Chan); }
    void NoteOnMain(int note, int velocity, int Chan) { NoteOnNorva(note, velocity, Chan); }
    void NoteOn10(int note, int velocity, int Chan) { NoteOnNorva(note, velocity, Chan); }
    void NoteOff(int note, int velocity, int Chan);
    void NoteOffMain(int note, int velocity, int Chan) { NoteOff(note, velocity, Chan); }
    void NoteOff10(int note, int velocity, int Chan);
    void cp(int instrnum, int chan);
    void pitchbend(int pch1, int pch2, int Chan);
    void undopitchbend();
    // All notes off on the held port: every channel's sounding notes released, sustain and
    // notes off. Does nothing while no port is open, nor while a reset hold stands.
    void midiOutReset();
    int resetHolds = 0;  // PortResetHold objects alive
    // Resets and closes the port (program end).
    void closePort();

    // ---- voicing tables
    voicetable plonums;  // keyboard: slot 6 the lowest octave .. slot 3 the highest drawn
    voicetable lonums;   // fretboard: slot = string 1 (high E) .. 6 (low E)
    int16_t lgoct = 12;  // the fretboard's octave offset (its "H" "N" "L" radios set it)
    int16_t lpoct = 0;   // the keyboard's octave offset (its "H" "M" "L" radios set it)
    void fillVoicingTables();
    // The port menus' items from the devices present now (at creation and when a menu opens);
    // the tick stays on the chosen device's name, and on none when that device is gone.
    void listDevices();
    // The output device called `name` as listed now, or -2 when there is none: `at` while the
    // name there matches, else the first of that name.
    static int outputNamed(const std::string &name, int at = -2);

private:
    bool sendShort(int status, int data1, int data2);  // false: not sent
};
extern FormSlot<TLayoutForm> LayoutForm;

// While one stands, the port resets that handlers ask for are dropped: a command that ends with
// a reset of its own (Stop) silences the port once, not once per control it puts back.
class PortResetHold {
public:
    PortResetHold() { ++LayoutForm->resetHolds; }
    ~PortResetHold() { release(); }
    PortResetHold(const PortResetHold &) = delete;
    PortResetHold &operator=(const PortResetHold &) = delete;
    void release()
    {
        if (held_)
            --LayoutForm->resetHolds;
        held_ = false;
    }

private:
    bool held_ = true;
};
