#include "mididevice/JackBackend.h"

#if defined(__UNIX_JACK__)

#include "mididevice/MidiMessage.h"
#include "mididevice/OutputSender.h"
#include "mididevice/PortBackend.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/thread.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How often our thread looks for a server that went away.
constexpr auto PollEvery = std::chrono::milliseconds(250);
// How long a server may run none of our periods before it is taken as gone.
constexpr auto StallLimit = std::chrono::milliseconds(2500);
// How long after our clients are made a server that answers may leave one of them without a
// single period before the clients are made anew (a server runs about 190 periods a second).
constexpr auto FirstPeriodWithin = std::chrono::milliseconds(1000);
// How long closing an output waits for what was handed to it to reach the wire.
constexpr auto DeliverWithin = std::chrono::milliseconds(250);
// How long giving up a session waits for JACK to close its clients.
constexpr auto CloseWithin = std::chrono::milliseconds(1000);
// How long the backend's end waits for our thread, which may be inside a JACK call that does
// not return (a server that stopped answering).
constexpr auto StopWithin = std::chrono::milliseconds(1000);
// How long a request to the server waits for another thread's request on the same session.
constexpr auto AskWithin = std::chrono::milliseconds(1000);

// The JACK library deadlocks when one thread closes a client while another opens one (each
// waits for a lock the other holds), so no client is opened while a close runs anywhere in the
// process: the number of closes under way.
std::atomic<int> closesUnderWay{0};
std::atomic<int64_t> lastCloseBegan{0}; // Clock ticks
// A close that has not ended in this time is taken as stuck for good (it waits on a server
// that went away): opening is tried again, as nothing else brings our ports back.
constexpr auto CloseStuckAfter = std::chrono::milliseconds(3000);
// Closing the clients of a server that went away waits this long after JACK told us: the JACK
// library is still busy with the news on a thread of its own, and a close meanwhile can wait
// for it without end.
constexpr auto CloseAfterShutdown = std::chrono::milliseconds(500);

// Our thread, given up by a backend that ended while the thread was inside a JACK call: once
// the call returns, the thread leaves without touching the backend. The flag outlives the
// backend (the thread holds it).
thread_local std::shared_ptr<std::atomic<bool>> givenUp;
struct GivenUp {};
// Called on our thread right after each JACK call that can wait on the server.
void leaveIfGivenUp()
{
    if (givenUp && givenUp->load(std::memory_order_acquire))
        throw GivenUp{};
}

// Packed short messages from one producer (the sender thread) to one consumer (our process
// callback), neither ever waiting.
class MessageRing {
public:
    explicit MessageRing(uint32_t capacity) : mask_(capacity - 1), items_(new uint32_t[capacity]) {}

    // Takes as many as fit, from the first; returns how many.
    size_t push(const uint32_t *messages, size_t count)
    {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        const uint32_t tail = tail_.load(std::memory_order_acquire);
        const size_t room = size_t(mask_ + 1) - size_t(head - tail);
        const size_t n = count < room ? count : room;
        for (size_t i = 0; i < n; ++i)
            items_[(head + uint32_t(i)) & mask_] = messages[i];
        head_.store(head + uint32_t(n), std::memory_order_release);
        return n;
    }
    bool peek(uint32_t &message) const
    {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return false;
        message = items_[tail & mask_];
        return true;
    }
    void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool empty() const { return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire); }
    // The consumer's side only: forgets what waits.
    void clear() { tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release); }

private:
    const uint32_t mask_;
    std::unique_ptr<uint32_t[]> items_;
    alignas(64) std::atomic<uint32_t> head_{0};
    alignas(64) std::atomic<uint32_t> tail_{0};
};

class JackBackend;
struct JackSession;

// A session being made on our thread when the backend gives the thread up (see
// leaveIfGivenUp): its clients touch nothing of ours from then on and are left to the process end.
struct KeepIfGivenUp {
    std::unique_ptr<JackSession> &s;
    ~KeepIfGivenUp();
};

// Our clients and ports on one server.
struct JackSession {
    JackBackend *owner = nullptr;
    jack_client_t *out = nullptr;
    jack_client_t *in = nullptr;
    jack_port_t *outPort = nullptr;
    jack_port_t *inPort = nullptr;
    std::string outName; // full port names, as JACK keeps them
    std::string inName;
    std::string outClient; // client names (JACK may have numbered them)
    std::string inClient;
    std::atomic<bool> gone{false};
    std::atomic<int64_t> goneAt{0}; // Clock ticks
    std::atomic<uint64_t> inCycles{0}; // periods our input client has run
    std::atomic<uint64_t> outCycles{0};
    uint64_t number = 0;               // sessions made before this one, by this backend
    Clock::time_point madeAt{};
    // Given up: JACK's callbacks touch nothing of the owner any more (it may be gone).
    std::atomic<bool> retired{false};
    // The JACK library sends a client's requests to the server (connect, disconnect, close...)
    // over one socket and does not take them one at a time: two threads asking at once garble
    // both, and the server drops the client ("Unknown request"), which ends our ports on that
    // server. The caller's thread and ours both ask, so every request is made holding this.
    std::timed_mutex asking;
};

// Makes one server request on `s` once no other thread is making one; false when the other's
// did not end within `within` (this one is then not made).
template <class Request>
bool ask(JackSession &s, Request request, std::chrono::milliseconds within = AskWithin)
{
    std::unique_lock lock(s.asking, std::defer_lock);
    if (!lock.try_lock_for(within))
        return false;
    request();
    return true;
}

KeepIfGivenUp::~KeepIfGivenUp()
{
    if (s && std::uncaught_exceptions() > 0) {
        s->retired.store(true);
        (void)s.release();
    }
}

class JackBackend final : public PortBackend {
public:
    explicit JackBackend(std::string clientName)
        : clientName_(std::move(clientName)), inClientName_(clientName_ + " In"), ring_(1u << 14)
    {
    }

    ~JackBackend() override
    {
        closeAll();
        {
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) {
            // Our thread ends at its next round, unless a JACK call holds it: then it is let go,
            // and leaves when the call returns (the process end may come first).
            std::unique_lock lock(wakeMutex_);
            if (wake_.wait_for(lock, StopWithin, [this] { return workerDone_; })) {
                lock.unlock();
                worker_.join();
            } else {
                abandoned_->store(true, std::memory_order_release);
                lock.unlock();
                worker_.detach();
            }
        }
        std::unique_ptr<JackSession> session;
        {
            std::lock_guard lock(mutex_);
            session = std::move(session_);
        }
        retire(std::move(session));
    }

    std::string apiName() const override { return "jack"; }

    std::string systemProblem() override
    {
        ensureStarted();
        std::lock_guard lock(mutex_);
        return live() ? std::string() : std::string(JackNotRunning);
    }

    void setChangeListener(std::function<void()> changed) override
    {
        std::lock_guard lock(listenerMutex_);
        listener_ = std::move(changed);
    }

    void awaitInput(const std::string &name) override
    {
        ensureStarted();
        {
            std::lock_guard lock(mutex_);
            wantIn_ = name;
            madeIn_ = false;
        }
        portsAppeared_.store(true); // our thread connects it if it is there
        portsChanged_.store(true);
        wakeWorker();
    }

    // For the sender: what it hands over while there is no server is dropped.
    size_t take(const uint32_t *messages, size_t count)
    {
        if (!running_.load(std::memory_order_acquire))
            return count;
        return ring_.push(messages, count);
    }

protected:
    int deviceOutputCount() override { return int(devices(JackPortIsInput).size()); }

    int deviceOutputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(devices(JackPortIsInput), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    int deviceOpenOutput(int device) override
    {
        ensureStarted();
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(devices(JackPortIsInput), device)).empty())
            return midierr::BadDeviceId;
        {
            std::lock_guard lock(mutex_);
            if (!live())
                return driverError(JackNotRunning);
            wantOut_ = wanted;
            madeOut_ = false;
            if (!wanted.empty()) {
                int r = 0;
                if (!ask(*session_, [&] { r = jack_connect(session_->out, session_->outName.c_str(), wanted.c_str()); })) {
                    wantOut_.clear();
                    return driverError(JackNotAnswering);
                }
                if (r == 0)
                    madeOut_ = true;
                else if (r != EEXIST) {
                    wantOut_.clear();
                    if (!jack_port_by_name(session_->out, wanted.c_str()))
                        return goneError(wanted);
                    return driverError("JACK could not connect " + session_->outName + " to " + wanted + ".");
                }
                holdNewConnection();
            }
        }
        sender_ = std::make_unique<OutputSender>(std::make_shared<Sink>(*this));
        return midierr::Ok;
    }

    int deviceSend(const uint32_t *messages, size_t count, bool reset) override
    {
        return sender_ && sender_->push(messages, count, reset) ? midierr::Ok : midierr::NotReady;
    }

    void deviceCloseOutput() override
    {
        // What was handed over reaches the device before it is disconnected: a device change
        // ends the old synth's notes. Bounded, and nothing is waited for without a server.
        const auto deadline = Clock::now() + DeliverWithin;
        if (sender_) {
            while (!sender_->empty() && running_.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sender_->discard();
            sender_->stopWithin(std::chrono::milliseconds(1000)); // its sink never waits
            sender_.reset();
        }
        if (running_.load()) {
            while (!ring_.empty() && running_.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The period that carried the last message is over once the next one began.
            const uint64_t carried = cycles_.load() + 1;
            while (cycles_.load() <= carried && running_.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(mutex_);
        if (madeOut_ && live())
            ask(*session_, [&] { jack_disconnect(session_->out, session_->outName.c_str(), wantOut_.c_str()); });
        wantOut_.clear();
        madeOut_ = false;
    }

    int deviceInputCount() override { return int(devices(JackPortIsOutput).size()); }

    int deviceInputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(devices(JackPortIsOutput), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    // Our port alone (-1) opens also while there is no server: it is made again with the
    // server, and what is connected to it then is read.
    int deviceOpenInput(int device) override
    {
        ensureStarted();
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(devices(JackPortIsOutput), device)).empty())
            return midierr::BadDeviceId;
        std::lock_guard lock(mutex_);
        wantIn_.clear();
        madeIn_ = false;
        if (wanted.empty())
            return midierr::Ok;
        if (!live())
            return driverError(JackNotRunning);
        int r = 0;
        if (!ask(*session_, [&] { r = jack_connect(session_->in, wanted.c_str(), session_->inName.c_str()); }))
            return driverError(JackNotAnswering);
        if (r != 0 && r != EEXIST) {
            if (!jack_port_by_name(session_->in, wanted.c_str()))
                return goneError(wanted);
            return driverError("JACK could not connect " + wanted + " to " + session_->inName + ".");
        }
        wantIn_ = wanted;
        madeIn_ = r == 0; // one made by someone else stays theirs
        return midierr::Ok;
    }

    void deviceCloseInput() override
    {
        std::lock_guard lock(mutex_);
        if (madeIn_ && live())
            ask(*session_, [&] { jack_disconnect(session_->in, wantIn_.c_str(), session_->inName.c_str()); });
        wantIn_.clear();
        madeIn_ = false;
    }

private:
    class Sink final : public MidiSink {
    public:
        explicit Sink(JackBackend &owner) : owner_(owner) {}
        size_t write(const uint32_t *messages, size_t count) override { return owner_.take(messages, count); }

    private:
        JackBackend &owner_;
    };

    int goneError(const std::string &name) { return driverError("The MIDI device " + name + " is gone."); }

    // A session on a server that still runs. Holds mutex_.
    bool live() const { return session_ && !session_->gone.load(); }

    // The first use opens our ports (so the menus list the devices at once) and starts the
    // thread that keeps them.
    void ensureStarted()
    {
        if (started_)
            return;
        started_ = true;
        // A close under way elsewhere in the process (a backend before this one) ends first.
        const auto until = Clock::now() + CloseWithin;
        while (closesUnderWay.load() > 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::unique_ptr<JackSession> session = openSession()) {
            listDevices(*session); // the menus list the devices at once
            std::lock_guard lock(mutex_);
            install(std::move(session));
        }
        worker_ = std::thread(&JackBackend::run, this);
        portsChanged_.store(true);
        portsAppeared_.store(true);
        wakeWorker();
    }

    // The other programs' MIDI ports, as our thread listed them last: JACK's inputs are the
    // devices we send to. Listing asks JACK, which can take long while the server changes its
    // graph (a port coming, a restart): never on the caller's thread after the first listing.
    std::vector<std::string> devices(unsigned long flags)
    {
        ensureStarted();
        std::lock_guard lock(mutex_);
        if (!live())
            return {};
        return flags == JackPortIsInput ? sendTo_ : receiveFrom_;
    }

    // Lists the other programs' MIDI ports anew; true when a list changed.
    bool listDevices(JackSession &s)
    {
        const auto list = [&](unsigned long flags) {
            std::vector<std::string> names;
            if (const char **ports = jack_get_ports(s.out, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
                for (const char **p = ports; *p; ++p)
                    if (**p && !isOwnPort(s, *p))
                        names.emplace_back(*p);
                jack_free(ports);
            }
            return names;
        };
        std::vector<std::string> sendTo = list(JackPortIsInput), receiveFrom = list(JackPortIsOutput);
        leaveIfGivenUp();
        std::lock_guard lock(mutex_);
        const bool changed = sendTo != sendTo_ || receiveFrom != receiveFrom_;
        sendTo_ = std::move(sendTo);
        receiveFrom_ = std::move(receiveFrom);
        return changed;
    }

    static std::string nameAt(std::vector<std::string> ports, int device)
    {
        return size_t(device) < ports.size() ? std::move(ports[size_t(device)]) : std::string();
    }

    // Our own clients, also when JACK numbered them ("Quorvantix-01").
    bool isOwnPort(const JackSession &s, const std::string &name) const
    {
        const std::string client = name.substr(0, name.find(':'));
        return client == s.outClient || client == s.inClient || isOwnClient(name, {clientName_, inClientName_});
    }

    // Nothing goes out in the period a new connection is made in: it would be lost.
    void holdNewConnection() { holdUntil_.store(cycles_.load() + 2, std::memory_order_release); }

    // Connects the chosen devices that are there and not connected; true when one was. On our
    // thread, without mutex_ (JACK answers a connection only after the server has made it, and
    // on a loaded machine that takes long): the session is ours to retire, so it stays. Never
    // waits for mutex_ while asking the server: the caller's thread asks holding it.
    bool connectWanted(JackSession &s)
    {
        std::string out, in;
        {
            std::lock_guard lock(mutex_);
            out = wantOut_;
            in = wantIn_;
        }
        bool made = false;
        const auto connect = [&](jack_client_t *client, const std::string &from, const std::string &to) {
            int r = -1;
            ask(s, [&] { r = jack_connect(client, from.c_str(), to.c_str()); });
            leaveIfGivenUp();
            return r == 0;
        };
        const auto disconnect = [&](jack_client_t *client, const std::string &from, const std::string &to) {
            ask(s, [&] { jack_disconnect(client, from.c_str(), to.c_str()); });
            leaveIfGivenUp();
        };
        if (!out.empty() && jack_port_by_name(s.out, out.c_str()) && !jack_port_connected_to(s.outPort, out.c_str()) &&
            connect(s.out, s.outName, out)) {
            holdNewConnection();
            bool stays = false;
            {
                std::lock_guard lock(mutex_);
                if (wantOut_ == out)
                    stays = madeOut_ = made = true;
            }
            if (!stays) // chosen otherwise meanwhile
                disconnect(s.out, s.outName, out);
        }
        if (!in.empty() && jack_port_by_name(s.in, in.c_str()) && !jack_port_connected_to(s.inPort, in.c_str()) &&
            connect(s.in, in, s.inName)) {
            bool stays = false;
            {
                std::lock_guard lock(mutex_);
                if (wantIn_ == in)
                    stays = madeIn_ = made = true;
            }
            if (!stays)
                disconnect(s.in, in, s.inName);
        }
        return made;
    }

    // Our two clients with their ports, running; nullptr when there is no server (or, for
    // now, while a close runs).
    std::unique_ptr<JackSession> openSession()
    {
        if (closesUnderWay.load() > 0 &&
            Clock::now().time_since_epoch().count() - lastCloseBegan.load() <
                std::chrono::duration_cast<Clock::duration>(CloseStuckAfter).count())
            return nullptr;
        auto s = std::make_unique<JackSession>();
        s->owner = this;
        s->number = ++sessionsMade_;
        KeepIfGivenUp keep{s};
        s->out = jack_client_open(clientName_.c_str(), JackNoStartServer, nullptr);
        leaveIfGivenUp();
        if (s->out) {
            s->in = jack_client_open(inClientName_.c_str(), JackNoStartServer, nullptr);
            leaveIfGivenUp();
        }
        if (!s->out || !s->in) {
            retire(std::move(s));
            return nullptr;
        }
        s->outPort = jack_port_register(s->out, portName().c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        s->inPort = jack_port_register(s->in, portName().c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!s->outPort || !s->inPort) {
            retire(std::move(s));
            return nullptr;
        }
        s->outName = jack_port_name(s->outPort);
        s->inName = jack_port_name(s->inPort);
        s->outClient = jack_get_client_name(s->out);
        s->inClient = jack_get_client_name(s->in);
        jack_set_process_callback(s->out, &JackBackend::processOut, s.get());
        jack_set_process_callback(s->in, &JackBackend::processIn, s.get());
        jack_on_info_shutdown(s->out, &JackBackend::onShutdown, s.get());
        jack_on_info_shutdown(s->in, &JackBackend::onShutdown, s.get());
        jack_set_port_registration_callback(s->out, &JackBackend::onPortRegistration, s.get());
        const bool active = jack_activate(s->out) == 0 && jack_activate(s->in) == 0;
        leaveIfGivenUp();
        s->madeAt = Clock::now();
        if (!active) {
            retire(std::move(s));
            return nullptr;
        }
        return s;
    }

    // Holds mutex_; our thread then connects the chosen devices.
    void install(std::unique_ptr<JackSession> session)
    {
        ring_.clear(); // what waited was meant for the old server's period; no consumer runs now
        session_ = std::move(session);
        madeOut_ = madeIn_ = false;
        running_.store(!session_->gone.load(), std::memory_order_release);
    }

    // Closes the clients of a session that is no longer used (its server may be gone). Closing
    // can wait without end inside the JACK library (a server that no longer answers, a loaded
    // machine): it runs on a thread of its own, waited for within a bound, and one that does
    // not end keeps the session (never freed) to itself; the process end takes it.
    static void retire(std::unique_ptr<JackSession> s)
    {
        if (!s)
            return;
        s->retired.store(true, std::memory_order_release);
        struct Closing {
            std::mutex mutex;
            std::condition_variable closed;
            bool done = false;
        };
        auto closing = std::make_shared<Closing>();
        ++closesUnderWay;
        lastCloseBegan.store(Clock::now().time_since_epoch().count());
        std::thread([s = std::move(s), closing]() mutable {
            {
                // A request another thread still makes on these clients ends first.
                std::lock_guard asking(s->asking);
                if (s->out)
                    jack_client_close(s->out);
                if (s->in)
                    jack_client_close(s->in);
            }
            s.reset();
            --closesUnderWay;
            {
                std::lock_guard lock(closing->mutex);
                closing->done = true;
            }
            closing->closed.notify_all();
        }).detach();
        std::unique_lock lock(closing->mutex);
        closing->closed.wait_for(lock, CloseWithin, [&] { return closing->done; });
    }

    void wakeWorker()
    {
        {
            std::lock_guard lock(wakeMutex_);
            wakeFlag_ = true;
        }
        wake_.notify_all();
    }

    void tell()
    {
        std::function<void()> listener;
        {
            std::lock_guard lock(listenerMutex_);
            listener = listener_;
        }
        if (listener)
            listener();
    }

    // Our thread: gives up a session whose server went away, looks for the server until it is
    // back, and connects the chosen devices when their ports appear.
    void run()
    {
        givenUp = abandoned_;
        std::unique_lock wakeLock(wakeMutex_);
        try {
            for (;;) {
                wake_.wait_for(wakeLock, PollEvery, [this] { return stopping_ || wakeFlag_; });
                if (stopping_)
                    break;
                wakeFlag_ = false;
                wakeLock.unlock();
                if (service())
                    tell();
                wakeLock.lock();
            }
        } catch (const GivenUp &) {
            return; // the backend is gone: nothing of it is touched
        }
        workerDone_ = true; // wakeLock is held
        wakeLock.unlock();
        wake_.notify_all();
    }

    bool service()
    {
        bool changed = false;
        std::unique_ptr<JackSession> dead;
        bool have = false;
        {
            std::lock_guard lock(mutex_);
            if (session_ && session_->gone.load() &&
                Clock::now().time_since_epoch().count() - session_->goneAt.load() >=
                    std::chrono::duration_cast<Clock::duration>(CloseAfterShutdown).count())
                dead = std::move(session_);
            have = session_ != nullptr;
        }
        if (dead) {
            retire(std::move(dead));
            changed = true;
        }
        JackSession *session = nullptr;
        if (!have) {
            if (std::unique_ptr<JackSession> made = openSession()) {
                session = made.get();
                KeepIfGivenUp keep{made};
                listDevices(*session);
                std::lock_guard lock(mutex_);
                install(std::move(made));
                changed = true;
            }
            portsChanged_.store(false);
            portsAppeared_.store(false);
            if (session) {
                connectWanted(*session);
                restoreConnections(*session);
            }
        } else {
            {
                std::lock_guard lock(mutex_);
                if (live())
                    session = session_.get();
            }
            if (session && stalled(*session))
                return changed; // given up at the next round
            if (session && portsChanged_.exchange(false) && listDevices(*session))
                changed = true;
            // Also at every round: a port is listed before its program runs, and JACK refuses
            // a connection to it until then.
            portsAppeared_.store(false);
            if (session && connectWanted(*session))
                changed = true;
        }
        return changed;
    }

    // A session whose server stopped running our output client for a while, or stopped
    // answering, is taken as gone: JACK does not always tell a client that its server ended.
    // Only the output client is watched: it has no input port, so nothing runs before it, while
    // JACK skips our input client in every period in which a client connected to it does not
    // run (a keyboard program that hangs, or one that never started its thread). Our thread only.
    bool stalled(JackSession &s)
    {
        const uint64_t out = cycles_.load();
        const auto now = Clock::now();
        if (seenSession_ != s.number) {
            seenSession_ = s.number;
            seenAt_ = now;
        }
        if (out != seenCycles_)
            seenAt_ = now;
        seenCycles_ = out;
        // A request the server itself must answer, failing a few rounds in a row: our own
        // client's id, which the server looks up alone. (Not a latency recomputation: for that
        // the server asks every client in turn and waits for each, which holds every other
        // program's requests as long as the slowest client takes.) Waiting longer than a round
        // for the caller's request counts as no answer.
        bool answered = false;
        ask(s, [&] {
            if (char *id = jack_get_uuid_for_client_name(s.out, s.outClient.c_str())) {
                answered = true;
                jack_free(id);
            }
        }, PollEvery);
        leaveIfGivenUp();
        unanswered_ = answered ? 0 : unanswered_ + 1;
        // A server that answers but has not run one of our clients once since it was made: the
        // client's thread waits for a wake-up that does not come (seen after server restarts,
        // on a busy machine). Such a session is made anew, a few times in a row at most (a
        // program connected to our input that never runs holds our input client too), and
        // what others connected to our ports is made again on the new one.
        const bool ran = s.inCycles.load() > 0 && s.outCycles.load() > 0;
        if (ran)
            remadeUnrun_ = 0;
        if (!ran && answered && now - s.madeAt > FirstPeriodWithin && remadeUnrun_ < 3) {
            ++remadeUnrun_;
            keepConnections(s);
        } else if (unanswered_ < 3 && now - seenAt_ < StallLimit) {
            return false;
        } else if (unanswered_ < 3) {
            keepConnections(s); // the server answers: it runs on
        }
        unanswered_ = 0;
        s.goneAt.store(0); // the server answers, or has gone long since: closed at once
        s.gone.store(true);
        running_.store(false, std::memory_order_release);
        wakeWorker();
        return true;
    }

    // Notes the connections of our ports other than the chosen devices', to be made again on
    // the session that follows. Our thread.
    void keepConnections(JackSession &s)
    {
        std::string out, in;
        {
            std::lock_guard lock(mutex_);
            out = wantOut_;
            in = wantIn_;
        }
        restore_.clear();
        const auto note = [&](jack_client_t *client, jack_port_t *port, bool ours_first, const std::string &chosen) {
            if (const char **others = jack_port_get_all_connections(client, port)) {
                for (const char **o = others; *o; ++o)
                    if (*o != chosen)
                        restore_.emplace_back(ours_first, *o);
                jack_free(others);
            }
        };
        note(s.out, s.outPort, true, out);
        note(s.in, s.inPort, false, in);
        leaveIfGivenUp();
    }

    void restoreConnections(JackSession &s)
    {
        for (const auto &[fromUs, other] : restore_) {
            if (fromUs)
                ask(s, [&] { jack_connect(s.out, s.outName.c_str(), other.c_str()); });
            else
                ask(s, [&] { jack_connect(s.in, other.c_str(), s.inName.c_str()); });
            leaveIfGivenUp();
        }
        restore_.clear();
    }

    // ---- JACK's threads ----

    // A server that runs without real-time priority runs our periods on ordinary threads too,
    // and a busy machine then delays them past the period's end: JACK drops what such a late
    // period carried (notes after a device choice, the releases at a close). Each of our JACK
    // threads asks for the priority the Player's clock asks for, once, where the system allows it.
    static void raisePriority(jack_client_t *client)
    {
        thread_local bool asked = false;
        if (asked)
            return;
        asked = true;
        if (!jack_is_realtime(client))
            jack_acquire_real_time_scheduling(pthread_self(), 10);
    }

    static int processOut(jack_nframes_t frames, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        raisePriority(s->out);
        void *buffer = jack_port_get_buffer(s->outPort, frames);
        jack_midi_clear_buffer(buffer);
        if (s->retired.load(std::memory_order_acquire))
            return 0;
        JackBackend &b = *s->owner;
        const uint64_t cycle = b.cycles_.load(std::memory_order_relaxed);
        if (cycle >= b.holdUntil_.load(std::memory_order_acquire)) {
            uint32_t message = 0;
            while (b.ring_.peek(message)) {
                uint8_t bytes[3];
                const int length = unpackShortMessage(message, bytes);
                if (length > 0 && jack_midi_event_write(buffer, 0, bytes, size_t(length)) != 0)
                    break; // the period's buffer is full: the rest goes in the next one
                b.ring_.pop();
            }
        }
        b.cycles_.store(cycle + 1, std::memory_order_release);
        s->outCycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    static int processIn(jack_nframes_t frames, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        raisePriority(s->in);
        if (s->retired.load(std::memory_order_acquire))
            return 0;
        s->inCycles.fetch_add(1, std::memory_order_relaxed);
        void *buffer = jack_port_get_buffer(s->inPort, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
                s->owner->inputPort().receive(event.buffer, event.size);
        }
        return 0;
    }

    static void onShutdown(jack_status_t, const char *, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        s->goneAt.store(Clock::now().time_since_epoch().count());
        s->gone.store(true);
        if (s->retired.load(std::memory_order_acquire))
            return;
        s->owner->running_.store(false, std::memory_order_release); // the sender drops from now on
        s->owner->wakeWorker();
    }

    // JACK's notification thread: no JACK call may be made here, so our thread is woken.
    static void onPortRegistration(jack_port_id_t, int registered, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        if (s->retired.load(std::memory_order_acquire))
            return;
        if (registered)
            s->owner->portsAppeared_.store(true);
        s->owner->portsChanged_.store(true);
        s->owner->wakeWorker();
    }

    const std::string clientName_;
    const std::string inClientName_;
    bool started_ = false; // the caller's thread only

    std::mutex mutex_; // the session and the chosen devices, between the caller and our thread
    std::unique_ptr<JackSession> session_;
    std::string wantOut_;   // the device connected from our output ("" none)
    bool madeOut_ = false;  // we made that connection
    std::string wantIn_;    // the device connected to our input ("" none)
    bool madeIn_ = false;

    MessageRing ring_;
    std::unique_ptr<OutputSender> sender_;
    std::atomic<bool> running_{false}; // a session runs on a live server
    std::atomic<uint64_t> cycles_{0};  // periods our output has run
    std::atomic<uint64_t> holdUntil_{0};
    std::atomic<bool> portsAppeared_{false}; // a port came: connect the chosen devices
    std::atomic<bool> portsChanged_{false};  // a port came or went: list them anew
    std::vector<std::string> sendTo_;        // the devices, as listed last (mutex_)
    std::vector<std::string> receiveFrom_;

    uint64_t seenCycles_ = 0; // stalled(): what our thread saw last
    int unanswered_ = 0;
    uint64_t seenSession_ = 0;  // its number
    uint64_t sessionsMade_ = 0; // our thread, and the caller's before our thread starts
    int remadeUnrun_ = 0;
    // Connections others made to our ports, kept across a session made anew on the same
    // server: true for ours -> theirs. Our thread.
    std::vector<std::pair<bool, std::string>> restore_;
    Clock::time_point seenAt_{};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool wakeFlag_ = false;
    bool stopping_ = false;
    bool workerDone_ = false;
    std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
    std::thread worker_;

    std::mutex listenerMutex_;
    std::function<void()> listener_;
};

} // namespace

std::unique_ptr<MidiBackend> makeJackBackend(const std::string &clientName)
{
    return std::make_unique<JackBackend>(clientName);
}

#else

std::unique_ptr<MidiBackend> makeJackBackend(const std::string &)
{
    return nullptr;
}

#endif
