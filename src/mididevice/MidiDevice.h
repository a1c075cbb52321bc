// The MIDI device layer: a small stand-in for the platform's multimedia MIDI services.
//
// The program talks to MIDI hardware only through `MidiBackend`. Results are platform-like
// numbers: 0 = done, anything else an error number that `errorText` turns into a readable
// sentence ("" when the backend has no text for that number; callers then show their own
// fall-back text).
//
// Devices: for output and input, device -1 is our own port named "Quorvantix" that users
// connect to any synth or keyboard (the "mapper"); 0..count-1 are the ports that already
// exist in the MIDI system, our own ports left out. One output and one input may be open at
// a time; a second open answers `midierr::Allocated`. Our input port lives from the first
// input open to the end of the backend: opening device n connects n to it and closing
// disconnects n again, so what other programs connected to the port stays connected.
//
// Threads: every call is made from one thread (the GUI thread). The input callback runs on
// a foreign thread; it must only copy what it needs and return. A backend whose MIDI system
// answers on a thread of its own (JACK) never waits for that answer: a device choice returns
// once it is noted, and one the system turns down is told later (takeChoiceFailures).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Handle of an open device; 0 is never a valid handle, so 0 can mean "not open".
using MidiHandle = uint32_t;

namespace midierr {
constexpr int Ok = 0;
constexpr int Unspecified = 1;   // a failure with no closer description
constexpr int BadDeviceId = 2;   // device number outside -1..count-1
constexpr int Allocated = 4;     // the device (or the one output/input slot) is already open
constexpr int InvalidHandle = 5; // not the handle of an open device
constexpr int NoDriver = 6;      // the MIDI system is not available
constexpr int NoMemory = 7;
constexpr int InvalidParam = 11; // e.g. a short message with a bad status or a data byte > 127
constexpr int Unprepared = 64;   // a sysex buffer was added without being prepared
constexpr int StillPlaying = 65; // a sysex buffer is still queued on the device
constexpr int NotReady = 67;     // the output queue is full; the message was not sent
// Numbers from here up name texts that the MIDI system itself reported (see errorText).
constexpr int DriverTextBase = 512;
} // namespace midierr

// What a device says about itself.
struct MidiCaps {
    std::string productName;
    uint16_t manufacturerId = 0;
    uint16_t productId = 0;
    uint32_t driverVersion = 0;
};

// Flags of a system-exclusive buffer header.
enum : uint32_t {
    MHDR_DONE = 1,     // the device has given the buffer back
    MHDR_PREPARED = 2, // prepared for use with the device
    MHDR_INQUEUE = 4,  // waiting in the device's queue (owned by the device)
};

// A buffer the owner lends to an input device for system-exclusive data. While MHDR_INQUEUE
// is set the device owns it: the owner must neither touch nor free it.
struct MidiHdr {
    uint8_t *data = nullptr;    // the owner's memory
    uint32_t bufferLength = 0;  // bytes at `data`
    uint32_t bytesRecorded = 0; // bytes the device wrote
    uintptr_t user = 0;         // free for the owner
    uint32_t flags = 0;         // MHDR_*
    MidiHdr *next = nullptr;    // the device's queue link; do not use
};

// What an input callback is told.
//  Open/Close: the device was opened/closed (param1 = param2 = 0).
//  Data: a short message, packed low byte first (status, data 1, data 2) in param1.
//  LongData: param1 is the MidiHdr* of a filled sysex buffer, given back to the owner.
//  LongError: the same for a follow-up buffer of one sysex message, or an unfinished message.
//  Error: bytes that form no valid message (a stray data byte or end-of-exclusive), packed.
// param2 is the time in milliseconds since startInput.
enum class MidiInKind : uint32_t { Open, Close, Data, LongData, Error, LongError };

using MidiInCallback = void (*)(MidiHandle handle, MidiInKind kind, void *user, uintptr_t param1,
                                uint32_t param2);

// A device choice the MIDI system turned down after the call that made it had returned: the
// device went before it was connected, or the system refused the connection. The choice is
// undone; the handle stays open, connected to no device, until it is closed.
struct MidiChoiceFailure {
    MidiHandle handle = 0;
    bool output = false;
    int error = 0; // errorText tells why
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    // "memory", "alsa" or "jack".
    virtual std::string apiName() const = 0;

    // --- output ---
    virtual int outputCount() = 0;
    virtual int outputCaps(int device, MidiCaps &caps) = 0;
    // The product name, or "" when the device cannot be read.
    std::string outputName(int device);
    virtual int openOutput(int device, MidiHandle &handle) = 0;
    // Sends one packed short message (status, data 1, data 2, low byte first). Its length
    // follows the status: 2 bytes for 0xC0-0xDF, 0xF1 and 0xF3, 1 for 0xF6 and 0xF8-0xFF,
    // 3 otherwise. A message with a data byte > 127, a status below 0x80, or the sysex
    // bytes 0xF0/0xF7 is not sent and answers midierr::InvalidParam. Never waits for the
    // wire: a full output queue answers midierr::NotReady.
    virtual int sendShort(MidiHandle handle, uint32_t message) = 0;
    // All notes off: on every channel 1..16, a note-off (velocity 0) for each note this
    // handle left sounding, then controller 64 = 0 and controller 123 = 0.
    virtual int resetOutput(MidiHandle handle) = 0;
    virtual int closeOutput(MidiHandle handle) = 0;

    // --- input ---
    virtual int inputCount() = 0;
    virtual int inputCaps(int device, MidiCaps &caps) = 0;
    std::string inputName(int device);
    // Opens without receiving; startInput begins delivery to `callback`.
    virtual int openInput(int device, MidiInCallback callback, void *user, MidiHandle &handle) = 0;
    virtual int startInput(MidiHandle handle) = 0;
    // Stops delivery; a sysex buffer that holds part of a message is given back.
    virtual int stopInput(MidiHandle handle) = 0;
    // Stops delivery and gives every queued sysex buffer back through the callback (LongData,
    // marked MHDR_DONE).
    virtual int resetInput(MidiHandle handle) = 0;
    // Never fails for an open handle: queued buffers are marked done and dropped from the
    // queue (no callback for them), then Close is reported. After it returns the callback
    // is not called again.
    virtual int closeInput(MidiHandle handle) = 0;
    virtual int prepareSysexBuffer(MidiHandle handle, MidiHdr *hdr) = 0;
    virtual int unprepareSysexBuffer(MidiHandle handle, MidiHdr *hdr) = 0;
    // Queues a prepared buffer. A sysex message is written into the queued buffers in order;
    // each buffer leaves the queue when it is full or the message ends.
    virtual int addSysexBuffer(MidiHandle handle, MidiHdr *hdr) = 0;

    virtual std::string errorText(int error) const = 0;

    // --- the MIDI system ---
    // Why no device can be used now ("The JACK server is not running."), "" when nothing stops
    // them.
    virtual std::string systemProblem() { return {}; }
    // `changed` is called, on a thread of the backend's own, when something changed by itself:
    // the MIDI system went away or came back (our ports made again, the chosen devices connected
    // again), or a chosen device that had gone was connected again. It must only hand the news
    // on to its own thread. An empty function: nobody listens.
    virtual void setChangeListener(std::function<void()> changed) { (void)changed; }
    // The input device called `name` is chosen but not there: while an input is open it is
    // connected to our input port as soon as it appears. Opening or closing the input ends the
    // wait; "" waits for nothing.
    virtual void awaitInput(const std::string &name) { (void)name; }
    // The choices turned down since the last call whose handles are still open, oldest first.
    // The change listener is told when one comes.
    virtual std::vector<MidiChoiceFailure> takeChoiceFailures() { return {}; }
    // For a program about to end: waits, at most `limit`, until what was handed to the outputs
    // closed so far has reached their devices; not while the MIDI system does not answer.
    virtual void awaitDelivery(std::chrono::milliseconds limit) { (void)limit; }
};

// The backend of this process, made on first use from QUORVANTIX_MIDI_API
// (`alsa`, `jack`, `memory`; anything else or unset: RtMidi's own default).
MidiBackend &midiBackend();
// Replaces the process's backend (tests). nullptr: the next midiBackend() makes a new one
// from the environment.
void setMidiBackend(std::unique_ptr<MidiBackend> backend);
// A new backend by name as in QUORVANTIX_MIDI_API.
std::unique_ptr<MidiBackend> createMidiBackend(std::string_view api);
// From now on the backends print none of the MIDI libraries' own diagnostics (a program whose
// user reads only its own lines, such as the converter's device-name lookup).
void quietMidiLibraries();
bool midiLibrariesQuiet();
