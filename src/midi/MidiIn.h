#pragma once
// The MIDI input component: opens one input device, filters what arrives on the device's own
// thread into a fixed circular queue, and hands the queue to Player 1 on the GUI thread.
#include "mididevice/MidiDevice.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QObject;
class TMidiInput;

class EMidiInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device's text for a multimedia error, or the fall-back text.
std::string MidiInErrorString(int error);

enum MidiInputState { misOpen, misClosed, misCreating, misDestroying };
enum TMidiMsg : uint8_t { msgActiveSensing = 1, msgMidiTimeCode = 2 };
using TMidiMsgFilter = uint8_t;  // set of TMidiMsg

struct TMidiBufferItem {
    uint32_t timestamp = 0;  // ms since the device was started
    uint32_t data = 0;       // packed short message: status lowest, then data 1, data 2
    MidiHdr *sysex = nullptr;
};

// Single producer (the device thread) and single consumer (the GUI thread). The producer alone
// moves pNextPut, the consumer alone pNextGet; EventCount is shared and atomic.
class TCircularBuffer {
public:
    explicit TCircularBuffer(uint16_t capacity);
    bool Put(const TMidiBufferItem &item);  // false when full: the item is lost
    bool Peek(TMidiBufferItem &item) const;
    void Remove();
    uint16_t Capacity() const { return static_cast<uint16_t>(items.size()); }
    uint16_t EventCount() const { return count.load(std::memory_order_acquire); }

private:
    std::vector<TMidiBufferItem> items;  // allocated once, zeroed
    std::size_t pNextPut = 0, pNextGet = 0;
    std::atomic<uint16_t> count{0};
};

// What the device callback reads.
struct TMidiCtlInfo {
    TCircularBuffer *PBuffer = nullptr;
    TMidiInput *hWindow = nullptr;
    std::atomic<bool> SysexOnly{false}, FilterMTC{false}, FilterAS{false};
};

// One event taken from the queue; the receiver deletes it.
struct TMyMidiEvent {
    uint8_t MidiMessage = 0;  // status; 0xF0 for system-exclusive data
    uint8_t Data1 = 0, Data2 = 0;
    uint32_t Time = 0;
    uint16_t SysexLength = 0;
    uint8_t *Sysex = nullptr;  // owned copy of the bytes
    TMyMidiEvent() = default;
    TMyMidiEvent(const TMyMidiEvent &) = delete;
    TMyMidiEvent &operator=(const TMyMidiEvent &) = delete;
    ~TMyMidiEvent() { delete[] Sysex; }
};

// One system-exclusive buffer lent to the device.
struct TMyMidiHdr {
    explicit TMyMidiHdr(uint16_t size);
    MidiHdr hdr;
    std::vector<uint8_t> data;
};

class TMidiIO {
public:
    virtual ~TMidiIO() = default;
    virtual uint32_t DeviceCount() = 0;
};

class TMidiInput : public TMidiIO {
public:
    TMidiInput();
    ~TMidiInput() override;

    uint32_t DeviceCount() override;

    int32_t DeviceID() const { return FDeviceID; }
    void setDeviceID(int32_t id);
    std::string ProductName() const { return FProductName; }
    void setProductName(const std::string &name);
    uint16_t Capacity() const { return FCapacity; }
    void setCapacity(uint16_t c) { FCapacity = c; }
    uint16_t Error() const { return FError; }
    uint16_t SysexBufferSize() const { return FSysexBufferSize; }
    void setSysexBufferSize(uint16_t size);
    uint16_t SysexBufferCount() const { return FSysexBufferCount; }
    void setSysexBufferCount(uint16_t count);
    bool SysexOnly() const { return FSysexOnly; }
    void setSysexOnly(bool b);
    TMidiMsgFilter FilteredMessages() const { return FMsgFilter; }
    void setFilteredMessages(TMidiMsgFilter f);
    MidiInputState State() const { return FState; }
    MidiHandle Handle() const { return FMIDIHandle; }
    uint16_t MID() const { return FMID; }
    uint16_t PID() const { return FPID; }
    uint32_t DriverVersion() const { return FDriverVersion; }

    // Opens the device by its name: the one called ProductName, at DeviceID while the name
    // there matches, else wherever the system lists it now (-1, our own port, by number). When
    // it is not there, our port is opened alone and the device is awaited: Start then raises
    // "... not installed ..." (or the MIDI system's problem, "The JACK server is not running.").
    void Open();
    // Takes device `device` called `name` (a menu's item as it was clicked), without looking.
    void choose(int32_t device, const std::string &name);
    // The chosen device was not there at the last Open: "" when it was.
    const std::string &Missing() const { return FMissing; }
    void OpenAndStart() { Open(); Start(); }
    void Start();
    void Stop();
    void Close();
    void StopAndClose() { Stop(); Close(); }
    void ChangeDevice(int32_t NewDeviceID, bool OpenAndStartAfterChange);
    // The oldest queued event, or null when closed or empty.
    TMyMidiEvent *GetMidiEvent();
    uint16_t MessageCount() const;
    void FlushQueue();

    // Handlers; the program assigns none.
    std::function<void(TMidiInput *)> OnMidiInput, OnOverflow, OnDeviceChanged;

    // The posted messages of the hidden window (GUI thread).
    static constexpr unsigned MsgEventQueued = 0x3C3;
    static constexpr unsigned MsgOverflow = 0x400;
    void MidiInput(unsigned msg);

    // Device thread entry.
    static void callback(MidiHandle handle, MidiInKind kind, void *user, uintptr_t param1,
                         uint32_t param2);

private:
    void post(unsigned msg);
    // Keeps the result of a device call in Error, a success included; returns it.
    int result(int err);
    void raise(int err);
    void freeBuffers();
    // Points FDeviceID at the device named ProductName as listed now; false when it is gone.
    bool findByName();
    std::string missingText() const;

    QObject *Handle_ = nullptr;  // the hidden window: queued calls land on the GUI thread
    int32_t FDeviceID = 0;
    MidiHandle FMIDIHandle = 0;
    MidiInputState FState = misCreating;
    uint16_t FError = 0;
    bool FSysexOnly = false;
    TMidiMsgFilter FMsgFilter = 0;
    uint32_t FDriverVersion = 0;
    std::string FProductName;
    std::string FMissing;
    uint16_t FMID = 0, FPID = 0;
    uint16_t FCapacity = 2048;
    std::unique_ptr<TCircularBuffer> PBuffer;
    uint32_t FNumDevs = 0;
    uint16_t FSysexBufferSize = 8192;
    uint16_t FSysexBufferCount = 16;
    std::vector<std::unique_ptr<TMyMidiHdr>> MidiHdrs;
    std::unique_ptr<TMidiCtlInfo> PCtlInfo;
    // One queued call is enough to drain everything that is waiting.
    std::atomic<bool> queuedPending{false}, overflowPending{false};
};
