#include "mididevice/RtMidiBackend.h"

#include "mididevice/PortBackend.h"

#include <RtMidi.h>

#include <array>
#include <atomic>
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
};

// Per note, how many note-ons this port has sent without a note-off.
class WireNotes {
public:
    // False when the message is a note-off for a note that is not sounding.
    bool wanted(const uint8_t *bytes, int length)
    {
        if (length < 3)
            return true;
        const int kind = bytes[0] & 0xF0;
        uint8_t &count = counts_[bytes[0] & 15][bytes[1] & 127];
        if (kind == 0x90 && bytes[2] > 0) {
            if (count < 255)
                ++count;
            return true;
        }
        if (kind == 0x80 || kind == 0x90) {
            if (count == 0)
                return false;
            --count;
            return true;
        }
        if (kind == 0xB0 && (bytes[1] == 120 || bytes[1] == 123))
            counts_[bytes[0] & 15].fill(0);
        return true;
    }

private:
    std::array<std::array<uint8_t, 128>, 16> counts_{};
};

// Takes messages from the GUI thread without waiting and hands them to RtMidi on its own
// thread. Single producer, single consumer.
class OutputSender {
public:
    static constexpr uint32_t Capacity = 1 << 14;
    static constexpr int BurstMessages = 256;
    static constexpr auto BurstWindow = std::chrono::milliseconds(4);
    static constexpr auto RetryFor = std::chrono::seconds(1);
    static constexpr int IdleRounds = 200;

    // `hold`: keep what is sent for this long before the first message goes out.
    OutputSender(std::shared_ptr<OutputLink> link, std::chrono::milliseconds hold)
        : link_(std::move(link)), ring_(new uint32_t[Capacity]), holdUntil_(Clock::now() + hold),
          thread_([this] { run(); })
    {
    }

    ~OutputSender()
    {
        if (thread_.joinable()) {
            stop_.store(true);
            wake();
            thread_.join();
        }
    }

    // All or nothing, so a reset is never cut in half.
    bool push(const uint32_t *messages, size_t count)
    {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        if (Capacity - (head - knownTail_) < count) { // look at the sender's side only when needed
            knownTail_ = tail_.load(std::memory_order_acquire);
            if (Capacity - (head - knownTail_) < count)
                return false;
        }
        for (size_t i = 0; i < count; ++i)
            ring_[(head + i) & (Capacity - 1)] = messages[i];
        head_.store(head + uint32_t(count)); // seq_cst: pairs with the sender's sleeping_ check
        if (sleeping_.exchange(false))      // one wake-up per sleep, not one per message
            wake();
        return true;
    }

    bool empty() const
    {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

    // Drops what is still queued (a sink that does not take it).
    void discard() { discard_.store(true); }

    // Stops the thread. False when it did not finish in time: RtMidi waits without end for
    // room in its buffer once a JACK server is gone. The thread is then left running on its
    // own (this object must then be left alive as well).
    bool stopWithin(std::chrono::milliseconds limit)
    {
        stop_.store(true);
        wake();
        const auto end = Clock::now() + limit;
        while (!finished_.load() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!finished_.load()) {
            thread_.detach();
            return false;
        }
        thread_.join();
        return true;
    }

private:
    void wake()
    {
        signal_.fetch_add(1, std::memory_order_release);
        signal_.notify_one();
    }

    void run()
    {
        while (Clock::now() < holdUntil_ && !stop_.load() && !discard_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto windowStart = Clock::now();
        int inWindow = 0;
        int idleRounds = 0;
        for (;;) {
            const uint32_t signal = signal_.load(std::memory_order_acquire);
            const uint32_t tail = tail_.load(std::memory_order_relaxed);
            const uint32_t head = head_.load(std::memory_order_acquire);
            if (tail == head) {
                if (stop_.load())
                    break;
                // A flood arrives one message at a time: look again for a while before
                // sleeping, so the sender does not pay a wake-up for every message.
                if (++idleRounds < IdleRounds) {
                    std::this_thread::yield();
                    continue;
                }
                sleeping_.store(true);
                if (head_.load() == tail && !stop_.load())
                    signal_.wait(signal, std::memory_order_acquire);
                sleeping_.store(false);
                idleRounds = 0;
                continue;
            }
            idleRounds = 0;
            if (discard_.load()) {
                tail_.store(head, std::memory_order_release);
                continue;
            }
            const uint32_t message = ring_[tail & (Capacity - 1)];
            uint8_t bytes[3];
            const int length = unpackShortMessage(message, bytes);
            if (wire_.wanted(bytes, length)) {
                const auto now = Clock::now();
                if (now - windowStart >= BurstWindow) {
                    windowStart = now;
                    inWindow = 0;
                }
                if (inWindow >= BurstMessages) {
                    std::this_thread::sleep_until(windowStart + BurstWindow);
                    windowStart = Clock::now();
                    inWindow = 0;
                }
                if (!sendOne(bytes, length)) {
                    // The sink has refused for a long time: give up on what is queued.
                    tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
                    continue;
                }
                ++inWindow;
            }
            tail_.store(tail + 1, std::memory_order_release);
        }
        finished_.store(true);
    }

    bool sendOne(const uint8_t *bytes, int length)
    {
        const auto firstTry = Clock::now();
        for (;;) {
            {
                std::lock_guard lock(link_->mutex);
                link_->log.clear();
                link_->out->sendMessage(bytes, size_t(length));
                if (!link_->log.failed)
                    return true;
            }
            if (discard_.load() || Clock::now() - firstTry > RetryFor)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::shared_ptr<OutputLink> link_;
    std::unique_ptr<uint32_t[]> ring_;
    alignas(64) std::atomic<uint32_t> head_{0}; // written by the caller
    uint32_t knownTail_ = 0;                    // the caller's last look at tail_
    alignas(64) std::atomic<uint32_t> tail_{0}; // written by the sender
    alignas(64) std::atomic<uint32_t> signal_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> discard_{false};
    std::atomic<bool> sleeping_{false}; // the sender waits on signal_
    std::atomic<bool> finished_{false};
    const Clock::time_point holdUntil_;
    WireNotes wire_; // sender thread only
    std::thread thread_; // last: starts when everything above is ready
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
    int deviceOutputCount() override { return int(listOutputs().size()); }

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
            return midierr::BadDeviceId;
        }
        if (log.failed) {
            const std::string text = log.text;
            dropOutput(); // start clean next time
            return driverError(text);
        }
        // JACK makes a new connection live only from its next period on: what is sent
        // before would be lost, so the first messages wait a little.
        const bool connectionPending = device >= 0 && api_ == RtMidi::UNIX_JACK;
        sender_ = std::make_unique<OutputSender>(link_, std::chrono::milliseconds(connectionPending ? 50 : 0));
        return midierr::Ok;
    }

    int deviceSend(const uint32_t *messages, size_t count, bool) override
    {
        return sender_ && sender_->push(messages, count) ? midierr::Ok : midierr::NotReady;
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

    int deviceInputCount() override { return int(listInputs().size()); }

    int deviceInputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(listInputs(), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    int deviceOpenInput(int device) override
    {
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(listInputs(), device)).empty())
            return midierr::BadDeviceId;
        int err = midierr::Ok;
        RtMidiIn *in = inObject(err);
        if (!in)
            return err;
        inLog_.clear();
        if (device < 0) {
            in->openVirtualPort(portName());
        } else if (!openByName(*in, inLog_, wanted)) {
            in_.reset();
            return midierr::BadDeviceId;
        }
        if (inLog_.failed) {
            const std::string text = inLog_.text;
            in_.reset();
            return driverError(text);
        }
        return midierr::Ok;
    }

    void deviceCloseInput() override
    {
        in_.reset(); // stops RtMidi's input thread; no callback after this
    }

private:
    static constexpr unsigned NoPort = ~0u;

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

    std::vector<std::string> listOutputs()
    {
        std::unique_lock lock(link_->mutex, LockWait);
        int err = midierr::Ok;
        RtMidiOut *out = lock.owns_lock() ? outObject(err) : nullptr;
        return out ? listPorts(*out) : std::vector<std::string>{};
    }

    std::vector<std::string> listInputs()
    {
        int err = midierr::Ok;
        RtMidiIn *in = inObject(err);
        return in ? listPorts(*in) : std::vector<std::string>{};
    }

    // Closes our output port and removes it from the system. RtMidi (5.0) frees a JACK
    // output's buffer before it closes the JACK client, and a process callback may still be
    // reading it; its callback returns at once once the port is closed, so close the port,
    // give a callback already under way time to finish, then destroy. Holds the link lock.
    void dropOutput()
    {
        if (!link_->out)
            return;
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
        if (api_ == RtMidi::UNSPECIFIED) {
            std::unique_lock lock(link_->mutex, LockWait);
            if (!lock.owns_lock()) {
                err = midierr::NotReady;
                return nullptr;
            }
            if (!outObject(err)) // settles which API to use
                return nullptr;
        }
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
};

} // namespace

std::unique_ptr<MidiBackend> makeRtMidiBackend(MidiApiChoice api, const std::string &clientName)
{
    return std::make_unique<RtMidiBackend>(api, clientName);
}
