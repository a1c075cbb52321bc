// What every backend shares: device numbering with our own port as device -1, handles, the
// one-output/one-input rule, short-message checks, the notes each output left sounding
// (for its reset), the input side (MidiInputPort) and the error texts. A backend adds only
// the device work through the device* hooks.
#pragma once

#include "mididevice/MidiDevice.h"
#include "mididevice/MidiInputPort.h"
#include "mididevice/MidiMessage.h"

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Operations a test can make fail (see MemoryBackend::setFailure).
enum class MidiOp { OutputCaps, OutputOpen, InputCaps, InputOpen, InputStart, InputStop };

class PortBackend : public MidiBackend {
public:
    // Name of our own ports (device -1, and the port we connect from).
    static constexpr const char *DefaultPortName = "Quorvantix";

    PortBackend();
    ~PortBackend() override;

    int outputCount() final;
    int outputCaps(int device, MidiCaps &caps) final;
    int openOutput(int device, MidiHandle &handle) final;
    int sendShort(MidiHandle handle, uint32_t message) final;
    int resetOutput(MidiHandle handle) final;
    int closeOutput(MidiHandle handle) final;

    int inputCount() final;
    int inputCaps(int device, MidiCaps &caps) final;
    int openInput(int device, MidiInCallback callback, void *user, MidiHandle &handle) final;
    int startInput(MidiHandle handle) final;
    int stopInput(MidiHandle handle) final;
    int resetInput(MidiHandle handle) final;
    int closeInput(MidiHandle handle) final;
    int prepareSysexBuffer(MidiHandle handle, MidiHdr *hdr) final;
    int unprepareSysexBuffer(MidiHandle handle, MidiHdr *hdr) final;
    int addSysexBuffer(MidiHandle handle, MidiHdr *hdr) final;

    std::string errorText(int error) const final;
    // Gives `error` a text of its own (overrides the built-in one; "" removes any text).
    void setErrorText(int error, std::string text);

    // State, for tests and diagnostics. Devices read -2 when nothing is open.
    int openOutputDevice() const { return outHandle_ ? outDevice_ : -2; }
    int openInputDevice() const { return inHandle_ ? inDevice_ : -2; }
    bool inputStarted() const { return input_.isStarted(); }
    size_t queuedSysexBuffers() const { return input_.queuedBuffers(); }

protected:
    // Whether `portName` ("client:port") belongs to one of our clients `own`, also when the
    // system numbered the client ("Quorvantix-01").
    static bool isOwnClient(const std::string &portName, std::initializer_list<std::string> own);

    // Device hooks. Devices are 0..count-1 of the backend's own list, or -1 for our port.
    virtual int deviceOutputCount() = 0;
    virtual int deviceOutputCaps(int device, MidiCaps &caps) = 0; // device >= 0
    virtual int deviceOpenOutput(int device) = 0;
    // Sends checked, packed messages in order. `reset`: they are an all-notes-off. Either
    // all are taken or none (then an error number).
    virtual int deviceSend(const uint32_t *messages, size_t count, bool reset) = 0;
    virtual void deviceCloseOutput() = 0;
    virtual int deviceInputCount() = 0;
    virtual int deviceInputCaps(int device, MidiCaps &caps) = 0; // device >= 0
    // Our input port is made by the first open and kept until the backend ends, so that
    // connections other programs made to it (a patchbay, jack_connect, aconnect) last; the
    // open connects `device` (>= 0) to it. Received bytes go to inputPort().receive(), from any
    // one thread; the input port drops them while no input is open.
    virtual int deviceOpenInput(int device) = 0;
    // Disconnects the device the open connected; the port and others' connections stay.
    virtual void deviceCloseInput() = 0;
    virtual int simulatedFault(MidiOp, int /*device*/) { return midierr::Ok; }

    // Error number for a text the MIDI system reported (same text, same number).
    int driverError(const std::string &text);
    // Closes whatever is open. Derived destructors call it while their hooks still work.
    void closeAll();
    MidiInputPort &inputPort() { return input_; }
    // The open handles (0: none); the caller's thread only.
    MidiHandle outputHandle() const { return outHandle_; }
    MidiHandle inputHandle() const { return inHandle_; }
    const std::string &portName() const { return portName_; }

private:
    MidiHandle newHandle();
    // -1 or one of 0..count-1, `count` being deviceOutputCount or deviceInputCount.
    bool knownDevice(int device, int (PortBackend::*count)());
    bool isOutput(MidiHandle handle) const { return handle != 0 && handle == outHandle_; }
    bool isInput(MidiHandle handle) const { return handle != 0 && handle == inHandle_; }

    std::string portName_ = DefaultPortName;
    MidiHandle nextHandle_ = 1;

    MidiHandle outHandle_ = 0;
    int outDevice_ = 0;
    SoundingNotes sounding_;
    std::vector<uint32_t> resetMessages_; // reused, so a reset does not allocate

    MidiHandle inHandle_ = 0;
    int inDevice_ = 0;
    MidiInputPort input_;

    mutable std::mutex textMutex_;
    std::map<int, std::string> texts_; // set by tests or reported by the MIDI system
    int nextDriverError_ = midierr::DriverTextBase;
};
