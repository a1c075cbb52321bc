#include "mididevice/RtMidiBackend.h"

#include "mididevice/JackBackend.h"
#include "mididevice/OutputSender.h"
#include "mididevice/PortBackend.h"

#include <RtMidi.h>

#if defined(__UNIX_JACK__)
#include <jack/jack.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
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
    // Its JACK server went away: the output object is never touched again, since the JACK
    // library frees what belonged to the old server once a client opens on the new one.
    bool dead = false;
};

// Our output as the sender's sink: a message RtMidi reported an error for was not sent.
class RtMidiSink final : public MidiSink {
public:
    explicit RtMidiSink(std::shared_ptr<OutputLink> link) : link_(std::move(link)) {}

    size_t write(const uint32_t *messages, size_t count) override
    {
        std::lock_guard lock(link_->mutex);
        if (link_->dead)
            return count; // nowhere to go: dropped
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

// What belongs to a JACK server that went away: its clients must never be closed (closing one
// talks to whatever server now has the name, and can crash in the library), so they are kept
// here, reachable, until the process ends.
void bury(std::shared_ptr<void> dead)
{
    static auto *graves = new std::vector<std::shared_ptr<void>>();
    if (dead)
        graves->push_back(std::move(dead));
}

#if defined(__UNIX_JACK__)
// Connections between other programs' JACK ports and ours, made and undone by name. RtMidi can
// connect a device to our input port but not disconnect it without removing the port (and with
// it every connection others made). The calls go through a client of ours that has no ports
// (so it is listed nowhere) and is never activated: connecting needs only the ports' owners to
// run. The client also tells when the server went away: then every client of ours belongs to
// a dead server.
class JackLinks {
public:
    explicit JackLinks(const std::string &clientName)
    {
        client_ = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
        if (client_)
            jack_on_info_shutdown(client_, &JackLinks::onShutdown, this);
    }
    ~JackLinks()
    {
        if (client_)
            jack_client_close(client_);
    }
    JackLinks(const JackLinks &) = delete;
    JackLinks &operator=(const JackLinks &) = delete;

    bool ready() const { return client_ && !gone_; }
    // The server this client was made on has ended (a restart, a crash).
    bool gone() const { return client_ && gone_; }

    // The MIDI ports of every program: inputs (`JackPortIsInput`) or outputs.
    std::vector<std::string> ports(unsigned long flags) const
    {
        std::vector<std::string> names;
        if (const char **list = ready() ? jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags) : nullptr) {
            for (const char **p = list; *p; ++p)
                names.emplace_back(*p);
            jack_free(list);
        }
        return names;
    }
    // The port's full name as JACK keeps it, "" when there is no such port.
    std::string fullName(const std::string &name) const
    {
        const jack_port_t *port = ready() ? jack_port_by_name(client_, name.c_str()) : nullptr;
        return port ? jack_port_name(port) : std::string();
    }
    bool exists(const std::string &name) const { return !fullName(name).empty(); }
    bool connected(const std::string &from, const std::string &to) const
    {
        const jack_port_t *port = ready() ? jack_port_by_name(client_, from.c_str()) : nullptr;
        return port && jack_port_connected_to(port, to.c_str());
    }
    // 0 when made, EEXIST when it was there already, else JACK's failure.
    int connect(const std::string &from, const std::string &to) const
    {
        return ready() ? jack_connect(client_, from.c_str(), to.c_str()) : -1;
    }
    void disconnect(const std::string &from, const std::string &to) const
    {
        if (ready())
            jack_disconnect(client_, from.c_str(), to.c_str());
    }

    // Gives the client up without closing it (its server is gone).
    static void bury(std::unique_ptr<JackLinks> links)
    {
        if (!links)
            return;
        links->client_ = nullptr; // its memory stays with the library: never closed
        ::bury(std::shared_ptr<JackLinks>(std::move(links)));
    }

private:
    static void onShutdown(jack_status_t, const char *, void *self) { static_cast<JackLinks *>(self)->gone_ = true; }

    jack_client_t *client_ = nullptr;
    std::atomic<bool> gone_{false};
};
#endif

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
        noticeServer(); // what a server that went away left is given up, never closed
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
        noticeServer();
        return int(listOutputs().size());
    }

    int deviceOutputCaps(int device, MidiCaps &caps) override
    {
        noticeServer();
        caps.productName = nameAt(listOutputs(), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    int deviceOpenOutput(int device) override
    {
        noticeServer();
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
        ensureLinks();
        ErrorLog &log = link_->log;
        log.clear();
        if (api_ == RtMidi::UNIX_JACK) {
            // Our port, connected by name to the device through JackLinks.
            if (int e = openJackOutput(*out, log, wanted)) {
                dropOutput();
                return e;
            }
        } else if (device < 0) {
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
        // JACK makes a new connection live only from its next period on: what is sent
        // before would be lost, so the first messages wait a little.
        const bool connectionPending = device >= 0 && api_ == RtMidi::UNIX_JACK;
        SenderTiming timing;
        timing.hold = std::chrono::milliseconds(connectionPending ? 50 : 0);
        sender_ = std::make_unique<OutputSender>(std::make_shared<RtMidiSink>(link_), timing);
        return midierr::Ok;
    }

    int deviceSend(const uint32_t *messages, size_t count, bool reset) override
    {
        return sender_ && sender_->push(messages, count, reset) ? midierr::Ok : midierr::NotReady;
    }

    void deviceCloseOutput() override
    {
        noticeServer();
        if (sender_) {
            // Let what is queued (usually a reset) reach the wire, but never hang on a sink
            // that does not take it; nothing is waited for on a server that went away.
            const auto deadline = Clock::now() + std::chrono::milliseconds(outStale() ? 0 : 500);
            while (!sender_->empty() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sender_->discard();
            if (!sender_->stopWithin(std::chrono::milliseconds(1000))) {
                // Stuck inside RtMidi (its JACK server is gone): leave the thread with its
                // sender and output object to the process exit, and start afresh.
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
        noticeServer();
        return int(listInputs().size());
    }

    int deviceInputCaps(int device, MidiCaps &caps) override
    {
        noticeServer();
        caps.productName = nameAt(listInputs(), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    // Our input port is registered once per server and kept; a device is connected to it by
    // name. On JACK the connection is made and undone through JackLinks; on ALSA RtMidi's own
    // connection is undone by closing, which keeps the port there, and reopening our port for
    // its input.
    int deviceOpenInput(int device) override
    {
        noticeServer();
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(listInputs(), device)).empty())
            return midierr::BadDeviceId;
        int err = midierr::Ok;
        RtMidiIn *in = inObject(err);
        if (!in)
            return err;
        ensureLinks();
        if (int e = registerInputPort(*in))
            return e;
        inLog_.clear();
        inMadeConnection_ = false;
        if (device >= 0) {
            if (api_ == RtMidi::UNIX_JACK) {
                if (int e = connectInput(wanted))
                    return e;
            } else if (!openByName(*in, inLog_, wanted)) {
                return goneError(wanted);
            } else {
                inMadeConnection_ = true;
            }
        }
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
        noticeServer();
        if (in_ && !inDevice_.empty())
            undoConnection(*in_);
        inDevice_.clear();
        inMadeConnection_ = false;
    }

private:
    static constexpr unsigned NoPort = ~0u;

    // The text for a device that was listed but is there no more.
    int goneError(const std::string &name) { return driverError("The MIDI device " + name + " is gone."); }

    // Once the JACK server our clients were made on has gone (a restart, a crash), everything
    // of ours on it is given up, and made again on the server there is at the next use.
    void noticeServer()
    {
#if defined(__UNIX_JACK__)
        if (jackLinks_ && jackLinks_->gone())
            forgetServer();
#endif
    }

    void forgetServer()
    {
        ++serverEpoch_;
#if defined(__UNIX_JACK__)
        JackLinks::bury(std::move(jackLinks_));
#endif
        if (in_)
            bury(std::shared_ptr<RtMidiIn>(std::move(in_)));
        inPortOpen_ = false;
        inPortName_.clear();
        inDevice_.clear();
        inMadeConnection_ = false;
        // An open output is given up when it closes; its sender writes nothing more meanwhile.
        std::unique_lock lock(link_->mutex, LockWait);
        if (!lock.owns_lock()) {
            // The sender is stuck inside RtMidi: left behind with its output object.
            if (sender_)
                (void)sender_.release();
            link_ = std::make_shared<OutputLink>();
            return;
        }
        if (link_->out)
            link_->dead = true;
        if (!sender_)
            dropOutput();
    }

    // The output object was made on a server that is gone.
    bool outStale() const { return outEpoch_ != serverEpoch_; }

    // The client that makes and undoes our connections on JACK, made again when there was no
    // server the last time.
    void ensureLinks()
    {
#if defined(__UNIX_JACK__)
        if (api_ != RtMidi::UNIX_JACK)
            return;
        if (!jackLinks_ || (!jackLinks_->ready() && !jackLinks_->gone()))
            jackLinks_ = std::make_unique<JackLinks>(inClientName_ + " Links");
#endif
    }

    // Connects the device called `wanted` to our input port through JackLinks.
    int connectInput(const std::string &wanted)
    {
#if defined(__UNIX_JACK__)
        if (!jackLinks_ || !jackLinks_->ready())
            return driverError("The JACK server is not running.");
        if (inPortName_.empty())
            return driverError("JACK does not list our input port.");
        const int r = jackLinks_->connect(wanted, inPortName_);
        if (r == 0 || r == EEXIST) {
            inMadeConnection_ = r == 0; // one made by someone else stays theirs
            return midierr::Ok;
        }
        if (!jackLinks_->exists(wanted))
            return goneError(wanted);
        return driverError("JACK could not connect " + wanted + " to " + inPortName_ + ".");
#else
        return driverError("JACK could not connect " + wanted + ".");
#endif
    }

    // Our port among the ports of `flags` that were not there `before`, by its full name.
    std::string newOwnPort(const std::vector<std::string> &before, unsigned long flags) const
    {
        std::string found;
#if defined(__UNIX_JACK__)
        const std::string suffix = ":" + portName();
        if (jackLinks_)
            for (const std::string &name : jackLinks_->ports(flags))
                if (std::find(before.begin(), before.end(), name) == before.end() && isOwnPort(name) &&
                    name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    found = jackLinks_->fullName(name);
#else
        (void)before;
        (void)flags;
#endif
        return found;
    }

    // Registers our output port on JACK and connects it to `wanted` ("" for none) by name.
    int openJackOutput(RtMidiOut &out, ErrorLog &log, const std::string &wanted)
    {
#if defined(__UNIX_JACK__)
        if (!jackLinks_ || !jackLinks_->ready())
            return driverError("The JACK server is not running.");
        const std::vector<std::string> before = jackLinks_->ports(JackPortIsOutput);
        out.openVirtualPort(portName());
        if (log.failed)
            return driverError(log.text);
        if (wanted.empty())
            return midierr::Ok;
        const std::string ours = newOwnPort(before, JackPortIsOutput);
        if (ours.empty())
            return driverError("JACK does not list our output port.");
        const int r = jackLinks_->connect(ours, wanted);
        if (r == 0 || r == EEXIST)
            return midierr::Ok;
        if (!jackLinks_->exists(wanted))
            return goneError(wanted);
        return driverError("JACK could not connect " + ours + " to " + wanted + ".");
#else
        (void)out;
        (void)log;
        return driverError("JACK could not connect " + wanted + ".");
#endif
    }

    // Registers our input port the first time on a server. On JACK its full name is looked up
    // (the server may have renamed our client when another program holds the name): the one
    // port of ours that the registration added.
    int registerInputPort(RtMidiIn &in)
    {
        if (inPortOpen_)
            return midierr::Ok;
        std::vector<std::string> before;
#if defined(__UNIX_JACK__)
        if (api_ == RtMidi::UNIX_JACK && jackLinks_)
            before = jackLinks_->ports(JackPortIsInput);
#endif
        inLog_.clear();
        in.openVirtualPort(portName());
        if (inLog_.failed) {
            const std::string text = inLog_.text;
            in_.reset();
            return driverError(text);
        }
        inPortOpen_ = true;
        inPortName_.clear();
#if defined(__UNIX_JACK__)
        if (api_ == RtMidi::UNIX_JACK)
            inPortName_ = newOwnPort(before, JackPortIsInput);
#endif
        return midierr::Ok;
    }

    // Takes the device's connection to our input port away, the port staying. On JACK only a
    // connection we made is undone: one that was there before stays its maker's.
    void undoConnection(RtMidiIn &in)
    {
        if (api_ == RtMidi::UNIX_JACK) {
#if defined(__UNIX_JACK__)
            if (inMadeConnection_ && jackLinks_)
                jackLinks_->disconnect(inDevice_, inPortName_);
#endif
            inMadeConnection_ = false;
            return;
        }
        in.closePort();
        in.openVirtualPort(portName());
    }

    // Opens our port connected to the port called `name`; false when there is no such port
    // (any other failure is in `log`). RtMidi connects by position, and other programs'
    // ports come and go, so: our port is registered first (RtMidi would otherwise do it
    // between looking the position up and connecting), the position is looked up right
    // before connecting and checked again after; if the list moved meanwhile, the
    // connection is dropped and made again. Right after registering a port, JACK may also
    // briefly list no ports at all; the next try then succeeds.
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

    // Our own clients, also when JACK renamed them ("Quorvantix-01").
    bool isOwnPort(const std::string &name) const
    {
        const std::string client = name.substr(0, name.find(':'));
        for (const std::string &own : {clientName_, inClientName_}) {
            if (client == own)
                return true;
            if (client.size() > own.size() + 1 && client.compare(0, own.size(), own) == 0 &&
                client[own.size()] == '-' &&
                client.find_first_not_of("0123456789", own.size() + 1) == std::string::npos)
                return true;
        }
        return false;
    }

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

    // The system's ports on JACK, ours left out: devices we send to are JACK's inputs.
    std::vector<std::string> jackDevices(bool inputs)
    {
        std::vector<std::string> ports;
#if defined(__UNIX_JACK__)
        ensureLinks();
        if (jackLinks_)
            for (std::string &name : jackLinks_->ports(inputs ? JackPortIsInput : JackPortIsOutput))
                if (!name.empty() && !isOwnPort(name))
                    ports.push_back(std::move(name));
#else
        (void)inputs;
#endif
        return ports;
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
        if (api_ == RtMidi::UNIX_JACK)
            return jackDevices(true);
        std::unique_lock lock(link_->mutex, LockWait);
        RtMidiOut *out = lock.owns_lock() ? outObject(err) : nullptr;
        return out ? listPorts(*out) : std::vector<std::string>{};
    }

    std::vector<std::string> listInputs()
    {
        int err = midierr::Ok;
        if (!settleApi(err))
            return {};
        if (api_ == RtMidi::UNIX_JACK)
            return jackDevices(false);
        RtMidiIn *in = inObject(err);
        return in ? listPorts(*in) : std::vector<std::string>{};
    }

    // Closes our output port and removes it from the system. RtMidi (5.0) frees a JACK
    // output's buffer before it closes the JACK client, and a process callback may still be
    // reading it; its callback returns at once once the port is closed, so close the port,
    // give a callback already under way time to finish, then destroy. One made on a server
    // that went away is given up instead. Holds the link lock.
    void dropOutput()
    {
        if (!link_->out)
            return;
        if (outStale()) {
            bury(std::shared_ptr<RtMidiOut>(std::move(link_->out)));
            return;
        }
        if (api_ == RtMidi::UNIX_JACK) {
            link_->out->closePort();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        link_->out.reset();
    }

    // The output object, made on first use. Holds the link lock.
    RtMidiOut *outObject(int &err)
    {
        std::unique_ptr<RtMidiOut> &out = link_->out;
        if (out && outStale())
            bury(std::shared_ptr<RtMidiOut>(std::move(out)));
        if (out)
            return out.get();
        std::string failure;
        if (api_ != RtMidi::UNSPECIFIED) {
            ensureLinks(); // first, so that it sees every client of ours go with the server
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
            ensureLinks();
        }
        if (!out) {
            err = failure.empty() ? midierr::NoDriver : driverError(failure);
            return nullptr;
        }
        outEpoch_ = serverEpoch_;
        link_->dead = false;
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
        ensureLinks();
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
    int serverEpoch_ = 0; // counts the JACK servers that went away under us
    int outEpoch_ = 0;    // the count when the output object was made

    std::shared_ptr<OutputLink> link_ = std::make_shared<OutputLink>();
    std::unique_ptr<OutputSender> sender_;

    ErrorLog inLog_;
    std::unique_ptr<RtMidiIn> in_;
    bool inPortOpen_ = false;       // our input port is registered (kept while its server lasts)
    std::string inPortName_;        // its full JACK name, "" when unknown
    std::string inDevice_;          // the device connected to it, "" for none
    bool inMadeConnection_ = false; // we made that connection (else it was there before)
#if defined(__UNIX_JACK__)
    std::unique_ptr<JackLinks> jackLinks_;
#endif
};

} // namespace

std::unique_ptr<MidiBackend> makeRtMidiBackend(MidiApiChoice api, const std::string &clientName)
{
    // JACK has a backend of its own: RtMidi's JACK output waits without end once its server is gone.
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
