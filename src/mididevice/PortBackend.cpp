/*
 * Puts the common checks in front of the device hooks. A call is first matched against the open
 * handle or the device range, may then be failed by simulatedFault, and only after that reaches a
 * hook or the input port. Opening and sending record their result once the hook has succeeded, so
 * a failure leaves the earlier state in place. Output and input are independent, each with one
 * handle that is 0 while closed. The error texts have a lock of their own.
 */
#include "mididevice/PortBackend.h"

namespace {

// Limits the numbers driverError hands out to DriverTextBase up to DriverTextBase + 255.
constexpr int MaxDriverTexts = 256;

const char *builtInText(int error)
{
    switch (error) {
    case midierr::Unspecified: return "An unspecified MIDI error occurred.";
    case midierr::BadDeviceId: return "The MIDI device number is out of range.";
    case midierr::Allocated: return "The MIDI device is already in use.";
    case midierr::InvalidHandle: return "The MIDI device handle is not valid.";
    case midierr::NoDriver: return "No MIDI system is available.";
    case midierr::NoMemory: return "There is not enough memory for the MIDI device.";
    case midierr::InvalidParam: return "A MIDI message or parameter is not valid.";
    case midierr::Unprepared: return "The system-exclusive buffer has not been prepared.";
    case midierr::StillPlaying: return "The system-exclusive buffer is still in use by the device.";
    case midierr::NotReady: return "The MIDI output is busy; the message was not sent.";
    default: return "";
    }
}

} // namespace

PortBackend::PortBackend()
{
    // Room for the worst case, 16 * 128 note-offs plus 32 controllers, or 2080 messages; clear()
    // keeps this capacity between resets.
    resetMessages_.reserve(SoundingNotes::MaxResetMessages);
}

// Nothing is closed here: the derived part is already destroyed, so its hooks can no longer be
// reached. That is why closeAll has to run earlier.
PortBackend::~PortBackend() = default;

// The count hook is passed as a member pointer and still dispatches to the derived class. With a
// count of 2, devices -1, 0 and 1 are accepted.
bool PortBackend::knownDevice(int device, int (PortBackend::*count)())
{
    // Our own port always exists; the system's list (slow to read on some) is not needed then.
    return device == -1 || (device >= 0 && device < (this->*count)());
}

MidiHandle PortBackend::newHandle()
{
    MidiHandle handle = nextHandle_++;
    // 0 means no handle, so the counter skips it if it wraps. Counting on instead of reusing a
    // number makes a handle kept from before a close fail the check after the next open.
    if (nextHandle_ == 0)
        nextHandle_ = 1;
    return handle;
}

// ---- output ----

int PortBackend::outputCount()
{
    return deviceOutputCount();
}

int PortBackend::outputCaps(int device, MidiCaps &caps)
{
    // Cleared before any check, so a failed call does not leave an earlier device's values behind.
    caps = MidiCaps{};
    if (!knownDevice(device, &PortBackend::deviceOutputCount))
        return midierr::BadDeviceId;
    if (int fault = simulatedFault(MidiOp::OutputCaps, device))
        return fault;
    if (device == -1) {
        caps.productName = portName_;
        return midierr::Ok;
    }
    return deviceOutputCaps(device, caps);
}

int PortBackend::openOutput(int device, MidiHandle &handle)
{
    // A failed open leaves the caller with 0, which isOutput refuses. An output that is already
    // open is reported first, even when the device number is bad too.
    handle = 0;
    if (outHandle_)
        return midierr::Allocated;
    if (!knownDevice(device, &PortBackend::deviceOutputCount))
        return midierr::BadDeviceId;
    if (int fault = simulatedFault(MidiOp::OutputOpen, device))
        return fault;
    if (int err = deviceOpenOutput(device))
        return err;
    outHandle_ = newHandle();
    outDevice_ = device;
    sounding_.clear();
    handle = outHandle_;
    return midierr::Ok;
}

int PortBackend::sendShort(MidiHandle handle, uint32_t message)
{
    if (!isOutput(handle))
        return midierr::InvalidHandle;
    uint8_t bytes[3];
    // For 0x7F05C0 the length is 2, so 0x05C0 is sent and the 0x7F is neither checked nor passed
    // on.
    const int length = unpackShortMessage(message, bytes);
    if (length == 0)
        return midierr::InvalidParam;
    // Only the message's own bytes go on; the unused high bytes are cleared.
    const uint32_t clean = packShortMessage(bytes[0], length > 1 ? bytes[1] : 0, length > 2 ? bytes[2] : 0);
    if (int err = deviceSend(&clean, 1, false))
        return err;
    // Recorded only after the device took the message; a refused note-on must not count as
    // sounding, nor a refused note-off as a release.
    sounding_.apply(bytes, length);
    return midierr::Ok;
}

int PortBackend::resetOutput(MidiHandle handle)
{
    if (!isOutput(handle))
        return midierr::InvalidHandle;
    resetMessages_.clear();
    sounding_.appendReset(resetMessages_);
    // On failure sounding_ keeps its notes, so calling reset again builds the same note-offs.
    if (int err = deviceSend(resetMessages_.data(), resetMessages_.size(), true))
        return err;
    sounding_.clear();
    return midierr::Ok;
}

int PortBackend::closeOutput(MidiHandle handle)
{
    if (!isOutput(handle))
        return midierr::InvalidHandle;
    // No note-offs are built here and sounding_ is forgotten afterwards, so a caller who wants
    // them sent through resetOutput must call it before closing.
    deviceCloseOutput();
    outHandle_ = 0;
    sounding_.clear();
    return midierr::Ok;
}

// ---- input ----

int PortBackend::inputCount()
{
    return deviceInputCount();
}

int PortBackend::inputCaps(int device, MidiCaps &caps)
{
    caps = MidiCaps{};
    if (!knownDevice(device, &PortBackend::deviceInputCount))
        return midierr::BadDeviceId;
    if (int fault = simulatedFault(MidiOp::InputCaps, device))
        return fault;
    if (device == -1) {
        caps.productName = portName_;
        return midierr::Ok;
    }
    return deviceInputCaps(device, caps);
}

int PortBackend::openInput(int device, MidiInCallback callback, void *user, MidiHandle &handle)
{
    handle = 0;
    if (inHandle_)
        return midierr::Allocated;
    if (!knownDevice(device, &PortBackend::deviceInputCount))
        return midierr::BadDeviceId;
    if (int fault = simulatedFault(MidiOp::InputOpen, device))
        return fault;
    // The device may deliver at once; the port drops bytes until it is open and started.
    if (int err = deviceOpenInput(device))
        return err;
    inHandle_ = newHandle();
    inDevice_ = device;
    handle = inHandle_; // before the Open report, so the callback can match it
    input_.open(inHandle_, callback, user);
    return midierr::Ok;
}

int PortBackend::startInput(MidiHandle handle)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    // inDevice_ is meaningful here because the handle check has shown that an input is open.
    if (int fault = simulatedFault(MidiOp::InputStart, inDevice_))
        return fault;
    return input_.start();
}

int PortBackend::stopInput(MidiHandle handle)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    if (int fault = simulatedFault(MidiOp::InputStop, inDevice_))
        return fault;
    return input_.stop();
}

int PortBackend::resetInput(MidiHandle handle)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    return input_.reset();
}

int PortBackend::closeInput(MidiHandle handle)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    // The port closes before the device, so bytes arriving between the two steps find no open
    // input and are dropped. The handle is cleared last and passes isInput until then.
    input_.close();
    deviceCloseInput();
    inHandle_ = 0;
    return midierr::Ok;
}

int PortBackend::prepareSysexBuffer(MidiHandle handle, MidiHdr *hdr)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    return input_.prepare(hdr);
}

int PortBackend::unprepareSysexBuffer(MidiHandle handle, MidiHdr *hdr)
{
    // A closed handle is refused, so buffers have to be unprepared before closeInput.
    if (!isInput(handle))
        return midierr::InvalidHandle;
    return input_.unprepare(hdr);
}

int PortBackend::addSysexBuffer(MidiHandle handle, MidiHdr *hdr)
{
    if (!isInput(handle))
        return midierr::InvalidHandle;
    return input_.add(hdr);
}

void PortBackend::closeAll()
{
    // The handles are tested first, so a second call does nothing.
    if (inHandle_)
        closeInput(inHandle_);
    if (outHandle_)
        closeOutput(outHandle_);
}

// ---- error texts ----

std::string PortBackend::errorText(int error) const
{
    std::lock_guard lock(textMutex_);
    // An entry in the table hides the built-in text of the same number. The text is copied out
    // under the lock because another thread may be changing the table.
    if (auto it = texts_.find(error); it != texts_.end())
        return it->second;
    return builtInText(error);
}

void PortBackend::setErrorText(int error, std::string text)
{
    std::lock_guard lock(textMutex_);
    texts_[error] = std::move(text);
}

int PortBackend::driverError(const std::string &text)
{
    std::lock_guard lock(textMutex_);
    // Numbers below DriverTextBase are passed over, so a text set for a built-in error is not
    // returned as a driver error. Known texts are still found once the table is full; only new
    // ones then become Unspecified.
    for (const auto &[number, known] : texts_)
        if (number >= midierr::DriverTextBase && known == text)
            return number;
    // A misbehaving system could report endless different texts; keep the table bounded.
    if (nextDriverError_ >= midierr::DriverTextBase + MaxDriverTexts)
        return midierr::Unspecified;
    texts_[nextDriverError_] = text;
    return nextDriverError_++;
}

bool PortBackend::isOwnClient(const std::string &portName, std::initializer_list<std::string> own)
{
    // Without a colon the whole name counts as the client, as find returns npos.
    const std::string client = portName.substr(0, portName.find(':'));
    for (const std::string &name : own) {
        if (client == name)
            return true;
        // With the own name "Synth", "Synth-01:out" matches: its client has 8 characters, a dash
        // at index 5 and digits from 6 on. "Synth-" is too short and "Synth-a" has no number. The
        // size test also keeps the index below in range.
        if (client.size() > name.size() + 1 && client.compare(0, name.size(), name) == 0 &&
            client[name.size()] == '-' &&
            client.find_first_not_of("0123456789", name.size() + 1) == std::string::npos)
            return true;
    }
    return false;
}
