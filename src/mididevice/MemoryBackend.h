// A MIDI backend without hardware, for tests and headless runs: it records every message
// sent, with the time and the device, offers a fixed list of fake devices that tests can
// set, lets tests feed input into the open input device, and can be told to fail.
#pragma once

#include "mididevice/PortBackend.h"

#include <array>
#include <chrono>
#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

class MemoryBackend final : public PortBackend {
public:
    static constexpr int AnyDevice = INT_MIN;

    struct Sent {
        int device = 0;            // the output device that was open
        bool reset = false;        // part of an all-notes-off
        uint8_t length = 0;
        std::array<uint8_t, 3> bytes{};
        std::chrono::steady_clock::time_point time{};
        std::vector<uint8_t> data() const { return {bytes.begin(), bytes.begin() + length}; }
    };

    MemoryBackend();
    ~MemoryBackend() override;

    std::string apiName() const override { return "memory"; }

    // The fake devices 0..n-1 (device -1 is always our own port). An awaited input device
    // (awaitInput) that is among the new ones is connected to the open input.
    void setOutputDevices(std::vector<std::string> names);
    void setInputDevices(std::vector<std::string> names);
    void awaitInput(const std::string &name) override;

    // The MIDI system turns the open output's (or input's) choice down after the call that made
    // it returned, as a JACK server's answer comes later: the device is no longer connected, the
    // failure is kept for takeChoiceFailures and the change listener is told (on this thread).
    // False when nothing of that direction is open.
    bool turnDownChoice(bool output, int error);
    std::vector<MidiChoiceFailure> takeChoiceFailures() override;
    void setChangeListener(std::function<void()> changed) override { listener_ = std::move(changed); }

    // Makes `op` on `device` (or on any device) answer `error` until cleared.
    void setFailure(MidiOp op, int device, int error);
    void clearFailures();

    // What was sent, oldest first.
    std::vector<Sent> sent() const;
    std::vector<std::vector<uint8_t>> sentBytes(int device = AnyDevice) const;
    size_t sentCount() const;
    int resetCount(int device = AnyDevice) const;
    void clearSent();

    // Feeds bytes into the open input device, as if received on the calling thread (any
    // mix of messages, running status and sysex). False: no input is open and started.
    bool injectInput(const uint8_t *bytes, size_t length);
    bool injectInput(std::initializer_list<uint8_t> bytes) { return injectInput(bytes.begin(), bytes.size()); }
    bool injectInput(const std::vector<uint8_t> &bytes) { return injectInput(bytes.data(), bytes.size()); }
    // The same, stamped `ms` milliseconds after the input started, as a device's clock would.
    bool injectInputAt(uint32_t ms, std::initializer_list<uint8_t> bytes);

    // Our input port as the MIDI system shows it to other programs. Sources are the names of
    // other programs' ports, as the MIDI system lists them (the fake input devices among them).
    bool inputPortRegistered() const;
    int inputPortRegistrations() const;  // how often the port came into existence
    // An outside program connects `source` to our input port (a patchbay, jack_connect,
    // aconnect); false while the port does not exist. Such a connection lasts while the port
    // does.
    bool connectInputPort(const std::string &source);
    // The sources connected to our input port, in the order they were connected.
    std::vector<std::string> inputPortSources() const;
    // Bytes sent by `source`: they reach the open input only through a connection of `source`
    // to our input port.
    bool injectInputFrom(const std::string &source, std::initializer_list<uint8_t> bytes);

protected:
    int deviceOutputCount() override;
    int deviceOutputCaps(int device, MidiCaps &caps) override;
    int deviceOpenOutput(int device) override;
    int deviceSend(const uint32_t *messages, size_t count, bool reset) override;
    void deviceCloseOutput() override;
    int deviceInputCount() override;
    int deviceInputCaps(int device, MidiCaps &caps) override;
    int deviceOpenInput(int device) override;
    void deviceCloseInput() override;
    int simulatedFault(MidiOp op, int device) override;

private:
    void disconnectChosenInput();

    struct Failure {
        MidiOp op;
        int device;
        int error;
    };

    mutable std::mutex mutex_; // the log may be read from another thread than the sender's
    std::vector<std::string> outputs_{"Memory Out 0", "Memory Out 1"};
    std::vector<std::string> inputs_{"Memory In 0"};
    std::vector<Failure> failures_;
    std::vector<Sent> sent_;
    std::vector<int> resets_; // device of each reset
    int openOutputDevice_ = -2;

    bool inPortRegistered_ = false;
    int inPortRegistrations_ = 0;
    std::vector<std::string> inPortSources_;
    std::string inPortDevice_; // the source connected by the open input device, "" for none
    std::string awaited_;      // the device connected once it appears
    std::vector<MidiChoiceFailure> turnedDown_;
    std::function<void()> listener_;
};

// The process's backend when it is the memory backend, else nullptr.
MemoryBackend *memoryBackend();
