/*
 * Stands in for real MIDI hardware in memory: device lists are plain name lists, outgoing messages
 * are recorded instead of played, and input is injected by the caller. Opening a device sets the
 * state that later sends and injections are checked or labelled against. The input port follows
 * the JACK model, being registered at the first open and then kept, with a list of connected
 * sources that outlives the chosen device. The record of sent messages and resets is shared
 * between threads under mutex_.
 */
#include "mididevice/MemoryBackend.h"

#include <algorithm>
#include <utility>

MemoryBackend::MemoryBackend()
{
    sent_.reserve(1 << 14); // a few floods without reallocating
}

MemoryBackend::~MemoryBackend()
{
    // Has to happen here: once a base destructor runs, virtual calls no longer reach this class
    // and its members are gone.
    closeAll();
}

void MemoryBackend::setOutputDevices(std::vector<std::string> names)
{
    outputs_ = std::move(names);
}

void MemoryBackend::setInputDevices(std::vector<std::string> names)
{
    inputs_ = std::move(names);
    // An awaited device that appears is connected to the open input, as JACK's backend does.
    if (!awaited_.empty() && openInputDevice() != -2 &&
        std::find(inputs_.begin(), inputs_.end(), awaited_) != inputs_.end()) {
        inPortDevice_ = awaited_;
        // Forgotten once connected, so a later device list does not connect it a second time.
        awaited_.clear();
        if (std::find(inPortSources_.begin(), inPortSources_.end(), inPortDevice_) == inPortSources_.end())
            inPortSources_.push_back(inPortDevice_);
    }
}

void MemoryBackend::awaitInput(const std::string &name)
{
    // Only noted here; the connection is made by the next setInputDevices whose list holds the
    // name. Opening or closing the input clears it, so call this after the open.
    awaited_ = name;
}

bool MemoryBackend::turnDownChoice(bool output, int error)
{
    // The handle stays open after a refusal; only the device behind it goes. With nothing open
    // there is no choice to refuse.
    const MidiHandle handle = output ? outputHandle() : inputHandle();
    if (!handle)
        return false;
    if (output) {
        std::lock_guard lock(mutex_);
        openOutputDevice_ = -2;
    } else {
        disconnectChosenInput();
    }
    // Stored before the listener runs, so a listener that calls takeChoiceFailures finds it. The
    // lock is already released here, so the listener may also read sent().
    turnedDown_.push_back({handle, output, error});
    if (listener_)
        listener_();
    return true;
}

std::vector<MidiChoiceFailure> MemoryBackend::takeChoiceFailures()
{
    std::vector<MidiChoiceFailure> open;
    // The exchange empties the list, so a failure is told at most once. One whose handle has since
    // been closed or replaced is dropped.
    for (const MidiChoiceFailure &f : std::exchange(turnedDown_, {}))
        if (f.handle == (f.output ? outputHandle() : inputHandle()))
            open.push_back(f);
    return open;
}

void MemoryBackend::setFailure(MidiOp op, int device, int error)
{
    failures_.push_back({op, device, error});
}

void MemoryBackend::clearFailures()
{
    failures_.clear();
}

int MemoryBackend::simulatedFault(MidiOp op, int device)
{
    // The first match wins: after setFailure(op, AnyDevice, 1) and setFailure(op, 2, 5), device 2
    // still gets 1.
    for (const Failure &f : failures_)
        if (f.op == op && (f.device == AnyDevice || f.device == device))
            return f.error;
    return midierr::Ok;
}

std::vector<MemoryBackend::Sent> MemoryBackend::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<std::vector<uint8_t>> MemoryBackend::sentBytes(int device) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    for (const Sent &s : sent_)
        if (device == AnyDevice || s.device == device)
            out.push_back(s.data());
    return out;
}

size_t MemoryBackend::sentCount() const
{
    std::lock_guard lock(mutex_);
    return sent_.size();
}

int MemoryBackend::resetCount(int device) const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(resets_.begin(), resets_.end(),
                             [device](int d) { return device == AnyDevice || d == device; }));
}

void MemoryBackend::clearSent()
{
    std::lock_guard lock(mutex_);
    sent_.clear();
    resets_.clear();
}

bool MemoryBackend::injectInput(const uint8_t *bytes, size_t length)
{
    return inputPort().receiveHere(bytes, length);
}

bool MemoryBackend::injectInputAt(uint32_t ms, std::initializer_list<uint8_t> bytes)
{
    return inputPort().receiveAt(bytes.begin(), bytes.size(), ms);
}

int MemoryBackend::deviceOutputCount()
{
    return int(outputs_.size());
}

int MemoryBackend::deviceOutputCaps(int device, MidiCaps &caps)
{
    // The index is not range-checked, so it must lie between 0 and deviceOutputCount() - 1.
    caps.productName = outputs_[size_t(device)];
    return midierr::Ok;
}

int MemoryBackend::deviceOpenOutput(int device)
{
    openOutputDevice_ = device;
    return midierr::Ok;
}

int MemoryBackend::deviceSend(const uint32_t *messages, size_t count, bool reset)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
        Sent s;
        // After turnDownChoice this is -2, so messages are still recorded but no longer count for
        // the refused device.
        s.device = openOutputDevice_;
        s.reset = reset;
        s.length = uint8_t(unpackShortMessage(messages[i], s.bytes.data()));
        s.time = now;
        sent_.push_back(s);
    }
    // One entry per call, not per message: a reset sent as 32 messages raises resetCount by 1.
    if (reset)
        resets_.push_back(openOutputDevice_);
    return midierr::Ok;
}

void MemoryBackend::deviceCloseOutput()
{
    openOutputDevice_ = -2;
}

int MemoryBackend::deviceInputCount()
{
    return int(inputs_.size());
}

int MemoryBackend::deviceInputCaps(int device, MidiCaps &caps)
{
    caps.productName = inputs_[size_t(device)];
    return midierr::Ok;
}

int MemoryBackend::deviceOpenInput(int device)
{
    if (!inPortRegistered_) {
        inPortRegistered_ = true;
        ++inPortRegistrations_;
    }
    awaited_.clear();
    // A negative index opens the port with no device chosen; it can still receive from sources
    // others connect.
    inPortDevice_ = device >= 0 ? inputs_[size_t(device)] : std::string();
    if (!inPortDevice_.empty() &&
        std::find(inPortSources_.begin(), inPortSources_.end(), inPortDevice_) == inPortSources_.end())
        inPortSources_.push_back(inPortDevice_);
    return midierr::Ok;
}

void MemoryBackend::deviceCloseInput()
{
    disconnectChosenInput();
    awaited_.clear();
}

void MemoryBackend::disconnectChosenInput()
{
    // Only the chosen device's connection goes; the port and what others connected stay.
    inPortSources_.erase(std::remove(inPortSources_.begin(), inPortSources_.end(), inPortDevice_),
                         inPortSources_.end());
    // Cleared only after the erase, which compares against this name.
    inPortDevice_.clear();
}

bool MemoryBackend::inputPortRegistered() const
{
    return inPortRegistered_;
}

int MemoryBackend::inputPortRegistrations() const
{
    return inPortRegistrations_;
}

bool MemoryBackend::connectInputPort(const std::string &source)
{
    // The port exists from the first deviceOpenInput on and survives closing, so this fails only
    // before that open.
    if (!inPortRegistered_)
        return false;
    if (std::find(inPortSources_.begin(), inPortSources_.end(), source) == inPortSources_.end())
        inPortSources_.push_back(source);
    return true;
}

std::vector<std::string> MemoryBackend::inputPortSources() const
{
    return inPortSources_;
}

bool MemoryBackend::injectInputFrom(const std::string &source, std::initializer_list<uint8_t> bytes)
{
    if (std::find(inPortSources_.begin(), inPortSources_.end(), source) == inPortSources_.end())
        return false;
    return inputPort().receiveHere(bytes.begin(), bytes.size());
}

MemoryBackend *memoryBackend()
{
    // Gives nullptr when the active backend is of another kind.
    return dynamic_cast<MemoryBackend *>(&midiBackend());
}
