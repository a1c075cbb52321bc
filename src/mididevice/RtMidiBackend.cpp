#include "mididevice/RtMidiBackend.h"

#include "mididevice/JackBackend.h"
#include "mididevice/OutputSender.h"
#include "mididevice/PortBackend.h"

#include <RtMidi.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the GUI side waits for the output object while the sender is using it.
constexpr auto LockWait = std::chrono::seconds(1);

// "MidiOutJack::openPort: JACK error creating port" -> "JACK error creating port".
std::string withoutSource(const std::string &text)
{
    const size_t colon = text.find(": ");
    if (colon != std::string::npos && text.substr(0, colon).find("::") != std::string::npos)
        return text.substr(colon + 2);
    return text;
}

// What RtMidi reported during one call. RtMidi reports through a callback, so the caller
// clears the log, makes the call, and looks.
struct ErrorLog {
    bool failed = false;
    std::string text;

    void clear()
    {
        failed = false;
        text.clear();
    }
};

void onRtMidiError(RtMidiError::Type type, const std::string &text, void *user)
{
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    auto *log = static_cast<ErrorLog *>(user);
    log->failed = true;
    if (!log->text.empty())
        log->text += "; ";
    log->text += withoutSource(text);
}

void onRtMidiInput(double, std::vector<unsigned char> *message, void *user)
{
    if (message && !message->empty())
        static_cast<MidiInputPort *>(user)->receive(message->data(), message->size());
}

// The output object and what guards it, shared by the backend and its sender thread. Held
// by a shared pointer, so that a sender stuck inside RtMidi can be left behind with it.
struct OutputLink {
    std::timed_mutex mutex;
    ErrorLog log;
    std::unique_ptr<RtMidiOut> out;
};

// Our output as the sender's sink: a message RtMidi reported an error for was not sent.
class RtMidiSink final : public MidiSink {
public:
    explicit RtMidiSink(std::shared_ptr<OutputLink> link) : link_(std::move(link)) {}

    size_t write(const uint32_t *messages, size_t count) override
    {
        std::lock_guard lock(link_->mutex);
        size_t taken = 0;
        for (; taken < count; ++taken) {
            uint8_t bytes[3];
            const int length = unpackShortMessage(messages[taken], bytes);
            link_->log.clear();
            link_->out->sendMessage(bytes, size_t(length));
            if (link_->log.failed)
                break;
        }
        return taken;
    }

private:
    std::shared_ptr<OutputLink> link_;
};

class RtMidiBackend final : public PortBackend {
public:
    RtMidiBackend(MidiApiChoice choice, std::string clientName)
        : clientName_(std::move(clientName)), inClientName_(clientName_ + " In")
    {
        if (choice == MidiApiChoice::Alsa)
            api_ = RtMidi::LINUX_ALSA;
        else if (choice == MidiApiChoice::Jack)
            api_ = RtMidi::UNIX_JACK;
    }

    ~RtMidiBackend() override
    {
        closeAll();
        std::unique_lock lock(link_->mutex, LockWait);
        if (lock.owns_lock())
            dropOutput();
    }

    std::string apiName() const override
    {
        return api_ == RtMidi::UNSPECIFIED ? std::string("default") : RtMidi::getApiName(api_);
    }

protected:
    int deviceOutputCount() override
    {
        return int(listOutputs().size());
    }

    int deviceOutputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(listOutputs(), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    int deviceOpenOutput(int device) override
    {
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(listOutputs(), device)).empty())
            return midierr::BadDeviceId;
        std::unique_lock lock(link_->mutex, LockWait);
        if (!lock.owns_lock())
            return midierr::NotReady;
        int err = midierr::Ok;
        RtMidiOut *out = outObject(err);
        if (!out)
            return err;
        ErrorLog &log = link_->log;
        log.clear();
        if (device < 0) {
            out->openVirtualPort(portName());
        } else if (!openByName(*out, log, wanted)) {
            dropOutput();
            return goneError(wanted);
        }
        if (log.failed) {
            const std::string text = log.text;
            dropOutput(); // start clean next time
            return driverError(text);
        }
        sender_ = std::make_unique<OutputSender>(std::make_shared<RtMidiSink>(link_));
        return midierr::Ok;
    }

    int deviceSend(const uint32_t *messages, size_t count, bool reset) override
    {
        return sender_ && sender_->push(messages, count, reset) ? midierr::Ok : midierr::NotReady;
    }

    void deviceCloseOutput() override
    {
        if (sender_) {
            // Let what is queued (usually a reset) reach the wire, but never hang on a sink
            // that does not take it.
            const auto deadline = Clock::now() + std::chrono::milliseconds(500);
            while (!sender_->empty() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sender_->discard();
            if (!sender_->stopWithin(std::chrono::milliseconds(1000))) {
                // Stuck inside RtMidi: leave the thread with its sender and output object to
                // the process exit, and start afresh.
                (void)sender_.release();
                link_ = std::make_shared<OutputLink>();
                return;
            }
            sender_.reset();
        }
        std::unique_lock lock(link_->mutex, LockWait);
        if (lock.owns_lock())
            dropOutput();
    }

    int deviceInputCount() override
    {
        return int(listInputs().size());
    }

    int deviceInputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(listInputs(), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    // Our input port is registered once and kept; a device is connected to it by name. RtMidi's
    // own connection is undone by closing, which keeps the port there, and reopening our port
    // for its input.
    int deviceOpenInput(int device) override
    {
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(listInputs(), device)).empty())
            return midierr::BadDeviceId;
        int err = midierr::Ok;
        RtMidiIn *in = inObject(err);
        if (!in)
            return err;
        if (int e = registerInputPort(*in))
            return e;
        inLog_.clear();
        if (device >= 0 && !openByName(*in, inLog_, wanted))
            return goneError(wanted);
        if (inLog_.failed) {
            const std::string text = inLog_.text;
            inDevice_ = wanted;
            undoConnection(*in);
            inDevice_.clear();
            return driverError(text);
        }
        inDevice_ = wanted;
        return midierr::Ok;
    }

    void deviceCloseInput() override
    {
        if (in_ && !inDevice_.empty())
            undoConnection(*in_);
        inDevice_.clear();
    }

private:
    static constexpr unsigned NoPort = ~0u;

    // The text for a device that was listed but is there no more.
    int goneError(const std::string &name) { return driverError("The MIDI device " + name + " is gone."); }

    // Registers our input port the first time.
    int registerInputPort(RtMidiIn &in)
    {
        if (inPortOpen_)
            return midierr::Ok;
        inLog_.clear();
        in.openVirtualPort(portName());
        if (inLog_.failed) {
            const std::string text = inLog_.text;
            in_.reset();
            return driverError(text);
        }
        inPortOpen_ = true;
        return midierr::Ok;
    }

    // Takes the device's connection to our input port away, the port staying.
    void undoConnection(RtMidiIn &in)
    {
        in.closePort();
        in.openVirtualPort(portName());
    }

    // Opens our port connected to the port called `name`; false when there is no such port
    // (any other failure is in `log`). RtMidi connects by position, and other programs'
    // ports come and go, so: our port is registered first (RtMidi would otherwise do it
    // between looking the position up and connecting), the position is looked up right
    // before connecting and checked again after; if the list moved meanwhile, the
    // connection is dropped and made again.
    template <class Midi>
    bool openByName(Midi &midi, ErrorLog &log, const std::string &name)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log.clear();
            midi.openVirtualPort(portName()); // registers our port, connects nothing
            if (log.failed)
                return true; // the caller reports it
            const auto indexOf = [&] {
                unsigned index = 0;
                const unsigned count = midi.getPortCount();
                while (index < count && midi.getPortName(index) != name)
                    ++index;
                return index < count ? index : NoPort;
            };
            const unsigned index = indexOf();
            if (index == NoPort)
                return false;
            log.clear();
            midi.openPort(index, portName());
            if (!log.failed && indexOf() == index)
                return true;
            midi.closePort(); // connected elsewhere, or not at all
        }
        if (!log.failed)
            log.text = "the MIDI port list kept changing";
        log.failed = true;
        return true;
    }

    // Our own clients, also when the system numbered them ("Quorvantix-01").
    bool isOwnPort(const std::string &name) const { return isOwnClient(name, {clientName_, inClientName_}); }

    // The names of the system's ports, ours left out (never empty names).
    template <class Midi>
    std::vector<std::string> listPorts(Midi &midi) const
    {
        std::vector<std::string> ports;
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = midi.getPortName(i);
            if (!name.empty() && !isOwnPort(name))
                ports.push_back(std::move(name));
        }
        return ports;
    }

    // Device `device`'s name, or "" when the list changed since it was counted.
    static std::string nameAt(std::vector<std::string> ports, int device)
    {
        return size_t(device) < ports.size() ? std::move(ports[size_t(device)]) : std::string();
    }

    // Settles which API to use when RtMidi chooses (GUI thread, no lock held).
    bool settleApi(int &err)
    {
        if (api_ != RtMidi::UNSPECIFIED)
            return true;
        std::unique_lock lock(link_->mutex, LockWait);
        if (!lock.owns_lock()) {
            err = midierr::NotReady;
            return false;
        }
        return outObject(err) != nullptr;
    }

    std::vector<std::string> listOutputs()
    {
        int err = midierr::Ok;
        if (!settleApi(err))
            return {};
        std::unique_lock lock(link_->mutex, LockWait);
        RtMidiOut *out = lock.owns_lock() ? outObject(err) : nullptr;
        return out ? listPorts(*out) : std::vector<std::string>{};
    }

    std::vector<std::string> listInputs()
    {
        int err = midierr::Ok;
        if (!settleApi(err))
            return {};
        RtMidiIn *in = inObject(err);
        return in ? listPorts(*in) : std::vector<std::string>{};
    }

    // Closes our output port and removes it from the system. Holds the link lock.
    void dropOutput() { link_->out.reset(); }

    // The output object, made on first use. Holds the link lock.
    RtMidiOut *outObject(int &err)
    {
        std::unique_ptr<RtMidiOut> &out = link_->out;
        if (out)
            return out.get();
        std::string failure;
        if (api_ != RtMidi::UNSPECIFIED) {
            out = makeOut(api_, failure);
        } else {
            // RtMidi's own choice; when that fails (e.g. no ALSA sequencer), the first
            // compiled API that works.
            out = makeOut(RtMidi::UNSPECIFIED, failure);
            std::vector<RtMidi::Api> apis;
            RtMidi::getCompiledApi(apis);
            for (size_t i = 0; !out && i < apis.size(); ++i)
                out = makeOut(apis[i], failure);
            if (out)
                api_ = out->getCurrentApi();
        }
        if (!out) {
            err = failure.empty() ? midierr::NoDriver : driverError(failure);
            return nullptr;
        }
        out->setErrorCallback(onRtMidiError, &link_->log);
        return out.get();
    }

    std::unique_ptr<RtMidiOut> makeOut(RtMidi::Api api, std::string &failure)
    {
        try {
            return std::make_unique<RtMidiOut>(api, clientName_);
        } catch (const RtMidiError &e) {
            if (failure.empty())
                failure = withoutSource(e.getMessage());
            return nullptr;
        }
    }

    RtMidiIn *inObject(int &err)
    {
        if (in_)
            return in_.get();
        if (!settleApi(err))
            return nullptr;
        try {
            in_ = std::make_unique<RtMidiIn>(api_, inClientName_);
        } catch (const RtMidiError &e) {
            err = driverError(withoutSource(e.getMessage()));
            return nullptr;
        }
        in_->setErrorCallback(onRtMidiError, &inLog_);
        in_->ignoreTypes(false, false, false); // sysex, timing and sensing: the owner filters
        in_->setCallback(onRtMidiInput, &inputPort());
        return in_.get();
    }

    const std::string clientName_;
    const std::string inClientName_;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;

    std::shared_ptr<OutputLink> link_ = std::make_shared<OutputLink>();
    std::unique_ptr<OutputSender> sender_;

    ErrorLog inLog_;
    std::unique_ptr<RtMidiIn> in_;
    bool inPortOpen_ = false; // our input port is registered (kept)
    std::string inDevice_;    // the device connected to it, "" for none
};

} // namespace

std::unique_ptr<MidiBackend> makeRtMidiBackend(MidiApiChoice api, const std::string &clientName)
{
    // JACK has a backend of its own (JackBackend.h); RtMidi serves the ALSA sequencer.
    if (api == MidiApiChoice::Jack)
        if (std::unique_ptr<MidiBackend> jack = makeJackBackend(clientName))
            return jack;
    if (api == MidiApiChoice::Default) {
        // The ALSA sequencer when there is one, else JACK.
        try {
            RtMidiOut probe(RtMidi::LINUX_ALSA, clientName);
            return std::make_unique<RtMidiBackend>(MidiApiChoice::Alsa, clientName);
        } catch (const RtMidiError &) {
        }
        if (std::unique_ptr<MidiBackend> jack = makeJackBackend(clientName))
            return jack;
    }
    return std::make_unique<RtMidiBackend>(api, clientName);
}
