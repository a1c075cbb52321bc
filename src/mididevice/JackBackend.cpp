#include "mididevice/JackBackend.h"

std::mutex &jackClientTurn()
{
    static auto *turn = new std::mutex; // never destroyed: a thread may hold it at exit
    return *turn;
}

#if defined(__UNIX_JACK__)

#include "mididevice/MidiMessage.h"
#include "mididevice/OutputSender.h"
#include "mididevice/PortBackend.h"
#include "mididevice/RealtimeThreads.h"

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
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often our thread looks for a server that went away.
constexpr auto PollEvery = milliseconds(250);
// How long a server may run none of our periods before it is taken as gone.
constexpr auto StallLimit = milliseconds(2500);
// How long after our clients are made a server that answers may leave one of them without a
// single period before the clients are made anew (a server runs about 190 periods a second).
constexpr auto FirstPeriodWithin = milliseconds(1000);
// How long a closed output's messages may take to reach the device before it is disconnected.
constexpr auto DeliverWithin = milliseconds(250);
// How long the backend's end waits for our thread, which may be inside a JACK call that does
// not return (a server that stopped answering).
constexpr auto StopWithin = milliseconds(2000);
// Closing the clients of a server that went away waits this long after JACK told us: the JACK
// library is still busy with the news on a thread of its own, and a close meanwhile can wait
// for it without end.
constexpr auto CloseAfterShutdown = milliseconds(500);
// A request of our thread that has not returned in this time: the server does not answer.
constexpr auto AnswerWithin = milliseconds(500);
// A JACK call of our thread that has taken this long waits on the server: waiting for delivery
// at the program's end then stops.
constexpr auto ServerSlowAfter = milliseconds(50);
// After a restart, or a choice, the output waits this long at most for the chosen device to be
// connected, so that what is owed to it (the releases of the notes it sounded) reaches it; then
// what waits goes on to whoever else is connected to our port.
constexpr auto ChosenBackWithin = milliseconds(10000);

int64_t ticksOf(Clock::time_point t) { return t.time_since_epoch().count(); }
int64_t ticksOf(Clock::duration d) { return d.count(); }

uint32_t nowMs()
{
    return uint32_t(std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

// Every JACK call of ours that may talk to the server is made holding this, on a backend's own
// thread, never on the caller's: the JACK library crashes or deadlocks when one thread closes a
// client while another opens one, and it sends a client's requests over one socket without
// taking them in turn. So the process's JACK calls run one after the other, in order; a call
// that waits on a server that does not answer holds the others until it returns.
std::mutex &jackCalls() { return jackClientTurn(); }

// Sessions of this process whose server went away and which are not given up yet. The JACK
// library keeps what it knows of a server (its shared memory) for the whole process and
// points it at the new server when any client of the process (ours or not) is opened there:
// closing a client of the old server after that works on the new server's memory and
// crashes. So no client of ours is opened while this is above zero, and a client whose
// connection the library told us has ended is never closed at all (see `retire`): another
// client of the process may have been opened on a new server meanwhile.
std::atomic<int> goneUnclosed{0};

// The JACK library's own messages. While the server is away the library prints a few lines
// at every attempt to reach it, some twenty a second: one line per outage is enough.
struct JackNoise {
    std::atomic<bool> away{false}; // no server known: the library's lines are left out
    std::atomic<bool> told{false}; // this outage's line was printed
    std::mutex lastMutex;
    std::string last; // the last line printed while a server runs

    void serverBack()
    {
        {
            std::lock_guard lock(lastMutex);
            last.clear();
        }
        told.store(false);
        away.store(false);
    }
};

JackNoise &noise()
{
    static auto *n = new JackNoise;
    return *n;
}

void onJackError(const char *text)
{
    if (midiLibrariesQuiet())
        return;
    JackNoise &n = noise();
    // A client's socket to the server failing is the server going away: the outage starts
    // with this line, before JACK tells our shutdown callback.
    if (!n.away.load() && std::strstr(text, "socket"))
        n.away.store(true);
    if (!n.away.load()) {
        // The same complaint again and again (a connection JACK keeps refusing) is told once.
        std::unique_lock lock(n.lastMutex, std::try_to_lock);
        if (!lock.owns_lock() || n.last == text)
            return;
        n.last = text;
        std::fprintf(stderr, "%s\n", text);
    } else if (!n.told.exchange(true)) {
        std::fprintf(stderr, "%s (JACK: %s Its further messages are left out until it is back.)\n", text,
                     JackNotRunning);
    }
}

void onJackInfo(const char *text)
{
    if (!midiLibrariesQuiet() && !noise().away.load())
        std::fprintf(stderr, "%s\n", text);
}

void quietenJack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(&onJackError);
        jack_set_info_function(&onJackInfo);
    });
}

// Items from one producer to one consumer, neither ever waiting.
template <class T>
class SpscRing {
public:
    explicit SpscRing(uint32_t capacity) : mask_(capacity - 1), items_(new T[capacity]) {}

    // Takes as many as fit, from the first; returns how many.
    size_t push(const T *items, size_t count)
    {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        const uint32_t tail = tail_.load(std::memory_order_acquire);
        const size_t room = size_t(mask_ + 1) - size_t(head - tail);
        const size_t n = count < room ? count : room;
        for (size_t i = 0; i < n; ++i)
            items_[(head + uint32_t(i)) & mask_] = items[i];
        head_.store(head + uint32_t(n), std::memory_order_release);
        return n;
    }
    bool peek(T &item) const
    {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return false;
        item = items_[tail & mask_];
        return true;
    }
    void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // The consumer's side: takes up to `max`, oldest first.
    size_t take(T *out, size_t max)
    {
        size_t n = 0;
        while (n < max && peek(out[n])) {
            pop();
            ++n;
        }
        return n;
    }
    bool empty() const { return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire); }

private:
    const uint32_t mask_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<uint32_t> head_{0};
    alignas(64) std::atomic<uint32_t> tail_{0};
};

// A message the sink took, with when it took it.
struct Stamped {
    uint32_t message = 0;
    uint32_t ms = 0;
};

// What the caller's thread, our thread, the senders and JACK's threads share. It outlives the
// backend as long as any of them holds it (our thread given up inside a JACK call, a session
// whose clients could not be closed).
struct Link {
    explicit Link(uint32_t late) : lateMs(late) {}

    SpscRing<Stamped> ring{1u << 14};    // the sink -> our process callback
    SpscRing<uint32_t> lost{1u << 12};   // our process callback -> the sender (given back)
    std::mutex lostTaking;               // the senders' side of `lost`
    SpscRing<jack_port_id_t> appeared{256}; // ports JACK registered, for our thread
    std::atomic<bool> appearedOverflow{false};
    const uint32_t lateMs; // a message that waited longer is too late to be played

    std::atomic<bool> running{false};     // a session runs on a live server
    std::atomic<uint64_t> acceptGen{0};   // the sender whose messages our output takes (0: none)
    std::atomic<uint64_t> cycles{0};      // periods our output has run
    std::atomic<uint64_t> holdUntil{0};   // nothing goes out before this period
    // A new session holds what the sink took until the chosen device is connected to it.
    static constexpr uint64_t HoldForDevice = UINT64_MAX;
    std::atomic<bool> portsChanged{false};
    std::atomic<int64_t> callBegan{0};    // when our thread's current JACK call began (0: none)
    std::atomic<bool> givenUp{false};     // the backend ended while our thread was in a JACK call
    // The latest output choice (or close) our thread has carried out, what was closed before
    // it having reached its device (bounded); woken through `wake`.
    std::atomic<uint64_t> outDone{0};

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool wakeFlag = false;
    bool stopping = false;
    bool done = false;

    void wakeUp()
    {
        {
            std::lock_guard lock(wakeMutex);
            wakeFlag = true;
        }
        wake.notify_all();
    }
};

// Our thread's link, and what leaves our thread once the backend gave it up.
thread_local std::shared_ptr<Link> ownLink;
struct GivenUp {};

void leaveIfGivenUp()
{
    if (ownLink && ownLink->givenUp.load(std::memory_order_acquire))
        throw GivenUp{};
}

// Makes one JACK call on our thread, in turn with every other of the process.
template <class Call>
auto jackCall(Call call)
{
    Link &link = *ownLink;
    std::lock_guard lock(jackCalls());
    struct Timed {
        Link &link;
        explicit Timed(Link &l) : link(l) { link.callBegan.store(ticksOf(Clock::now()) | 1); }
        ~Timed() { link.callBegan.store(0); }
    } timed(link);
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        leaveIfGivenUp();
    } else {
        auto result = call();
        leaveIfGivenUp();
        return result;
    }
}

class JackBackend;

// Our clients and ports on one server.
struct JackSession {
    std::shared_ptr<Link> link;
    MidiInputPort *input = nullptr;
    jack_client_t *out = nullptr;
    jack_client_t *in = nullptr;
    jack_port_t *outPort = nullptr;
    jack_port_t *inPort = nullptr;
    std::string outName; // full port names, as JACK keeps them
    std::string inName;
    std::string outClient; // client names (JACK may have numbered them)
    std::string inClient;
    bool serverRealtime = false;
    std::atomic<bool> gone{false};
    std::atomic<int64_t> goneAt{0}; // Clock ticks
    // One of our clients, for JACK's shutdown callback: the library told us its connection to
    // the server ended (the server died or dropped the client).
    struct Client {
        JackSession *session = nullptr;
        std::atomic<bool> ended{false};
    };
    Client outEnd{this}, inEnd{this};
    std::atomic<uint64_t> inCycles{0}; // periods our input client has run
    std::atomic<uint64_t> outCycles{0};
    uint64_t number = 0;               // sessions made before this one, by this backend
    Clock::time_point madeAt{};
    // Given up: JACK's callbacks touch nothing of the owner any more (it may be gone).
    std::atomic<bool> retired{false};

    // The server went away (or is taken as gone): counted until the clients are closed.
    void markGone()
    {
        if (!gone.exchange(true))
            ++goneUnclosed;
    }
};

// A session being made on our thread when the backend gives the thread up: its clients touch
// nothing of ours from then on and are left to the process end.
struct KeepIfGivenUp {
    std::unique_ptr<JackSession> &s;
    ~KeepIfGivenUp()
    {
        if (s && std::uncaught_exceptions() > 0) {
            s->retired.store(true);
            (void)s.release();
        }
    }
};

// The sender's sink: takes messages while our output plays for that sender, and gives back
// what our process callback found too late to play.
class Sink final : public MidiSink {
public:
    Sink(std::shared_ptr<Link> link, uint64_t gen) : link_(std::move(link)), gen_(gen) {}

    size_t write(const uint32_t *messages, size_t count) override
    {
        // Without a server, or while the chosen device is not connected yet, nothing is taken:
        // the sender keeps it, and owes its releases if it waits too long.
        if (!link_->running.load(std::memory_order_acquire) || link_->acceptGen.load(std::memory_order_acquire) != gen_)
            return 0;
        const uint32_t ms = nowMs();
        size_t took = 0;
        while (took < count) {
            Stamped chunk[64];
            const size_t n = std::min(count - took, std::size(chunk));
            for (size_t i = 0; i < n; ++i)
                chunk[i] = {messages[took + i], ms};
            const size_t pushed = link_->ring.push(chunk, n);
            took += pushed;
            if (pushed < n)
                break;
        }
        return took;
    }

    size_t takeBack(uint32_t *messages, size_t max) override
    {
        std::lock_guard lock(link_->lostTaking);
        return link_->lost.take(messages, max);
    }

private:
    std::shared_ptr<Link> link_;
    const uint64_t gen_;
};

class JackBackend final : public PortBackend {
public:
    explicit JackBackend(std::string clientName)
        : clientName_(std::move(clientName)), inClientName_(clientName_ + " In"),
          link_(std::make_shared<Link>(uint32_t(SenderTiming{}.retryFor.count())))
    {
    }

    ~JackBackend() override
    {
        closeAll();
        if (!worker_.joinable())
            return;
        {
            std::lock_guard lock(link_->wakeMutex);
            link_->stopping = true;
        }
        link_->wake.notify_all();
        // Our thread finishes what was closed and closes our clients, unless a JACK call holds
        // it: then it is let go, and leaves when the call returns (the process end may come first).
        std::unique_lock lock(link_->wakeMutex);
        if (link_->wake.wait_for(lock, StopWithin, [this] { return link_->done; })) {
            lock.unlock();
            worker_.join();
            return;
        }
        link_->givenUp.store(true, std::memory_order_release);
        lock.unlock();
        worker_.detach();
        std::lock_guard state(mutex_);
        if (session_) {
            session_->retired.store(true);
            (void)session_.release(); // its clients may still call back; the process end takes it
        }
    }

    std::string apiName() const override { return "jack"; }

    std::string systemProblem() override
    {
        ensureStarted();
        if (notAnswering())
            return JackNotAnswering;
        std::lock_guard lock(mutex_);
        if (live())
            return {};
        // Neither a server nor its absence known yet: our thread is asking (the first look).
        return absent_ || session_ ? JackNotRunning : JackAsking;
    }

    void setChangeListener(std::function<void()> changed) override
    {
        bool missed = false;
        {
            std::lock_guard lock(listenerMutex_);
            listener_ = std::move(changed);
            missed = listener_ && std::exchange(missedTell_, false);
        }
        // News that came before anyone listened (the first listing) is told now.
        if (missed)
            tell();
    }

    // A wait for a device that is not there, not a choice: its port missing is no failure.
    void awaitInput(const std::string &name) override
    {
        ensureStarted();
        {
            std::lock_guard lock(mutex_);
            wantIn_ = name;
            inAwaiting_ = !name.empty();
            ++inGen_;
        }
        link_->wakeUp();
    }

    std::vector<MidiChoiceFailure> takeChoiceFailures() override
    {
        std::vector<TurnedDown> turned;
        {
            std::lock_guard lock(mutex_);
            turned.swap(turnedDown_);
        }
        std::vector<MidiChoiceFailure> failures;
        for (const TurnedDown &t : turned) {
            // Only a choice still open is told: one closed since was the caller's to give up.
            const MidiHandle handle = t.output ? (sender_ && t.gen == senderGen_ ? outputHandle() : 0)
                                               : (t.gen == inChoice_ ? inputHandle() : 0);
            if (handle)
                failures.push_back({handle, t.output, driverError(t.text)});
        }
        return failures;
    }

    // The close handed what the output held to our thread, which lets it reach the device
    // before disconnecting it; a program that ends right after waits for that here, as long as
    // our thread makes headway (no JACK call of it waits on the server).
    void awaitDelivery(milliseconds limit) override
    {
        if (!started_)
            return;
        Link &l = *link_;
        const auto end = Clock::now() + limit;
        std::unique_lock lock(l.wakeMutex);
        while (l.outDone.load() < closedGen_ && Clock::now() < end) {
            const int64_t began = l.callBegan.load();
            if (began != 0 && ticksOf(Clock::now()) - began > ticksOf(Clock::duration(ServerSlowAfter)))
                break;
            l.wake.wait_for(lock, milliseconds(5));
        }
    }

protected:
    int deviceOutputCount() override { return int(devices(JackPortIsInput).size()); }

    int deviceOutputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(devices(JackPortIsInput), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    // The choice is noted and our thread connects the device; nothing here waits on the
    // server. What is sent meanwhile waits in the sender until the device is connected; a device
    // our thread cannot connect is told later (takeChoiceFailures).
    int deviceOpenOutput(int device) override
    {
        ensureStarted();
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(devices(JackPortIsInput), device)).empty())
            return midierr::BadDeviceId;
        {
            std::lock_guard lock(mutex_);
            if (!live() && absent_)
                return driverError(JackNotRunning);
            wantOut_ = wanted;
            senderGen_ = ++outGen_;
            sender_ = std::make_shared<OutputSender>(std::make_shared<Sink>(link_, senderGen_));
            current_ = sender_;
        }
        link_->wakeUp();
        return midierr::Ok;
    }

    int deviceSend(const uint32_t *messages, size_t count, bool reset) override
    {
        return sender_ && sender_->push(messages, count, reset) ? midierr::Ok : midierr::NotReady;
    }

    // What was handed over reaches the device before our thread disconnects it (bounded), and
    // before it connects the next choice: a device change ends the old synth's notes. Nothing
    // here waits for that (see awaitDelivery).
    void deviceCloseOutput() override
    {
        {
            std::lock_guard lock(mutex_);
            if (sender_)
                retiring_.push_back({std::move(sender_), senderGen_, wantOut_});
            current_.reset();
            wantOut_.clear();
            closedGen_ = ++outGen_;
        }
        sender_.reset();
        link_->wakeUp();
    }

    int deviceInputCount() override { return int(devices(JackPortIsOutput).size()); }

    int deviceInputCaps(int device, MidiCaps &caps) override
    {
        caps.productName = nameAt(devices(JackPortIsOutput), device);
        return caps.productName.empty() ? midierr::BadDeviceId : midierr::Ok;
    }

    // Our port alone (-1) opens also while there is no server: it is made again with the
    // server, and what is connected to it then is read. A device is connected by our thread.
    int deviceOpenInput(int device) override
    {
        ensureStarted();
        std::string wanted;
        if (device >= 0 && (wanted = nameAt(devices(JackPortIsOutput), device)).empty())
            return midierr::BadDeviceId;
        uint64_t gen = 0;
        {
            std::lock_guard lock(mutex_);
            if (!wanted.empty() && !live() && absent_)
                return driverError(JackNotRunning);
            wantIn_ = wanted;
            inAwaiting_ = false;
            gen = ++inGen_;
        }
        inChoice_ = gen;
        link_->wakeUp();
        return midierr::Ok;
    }

    void deviceCloseInput() override
    {
        {
            std::lock_guard lock(mutex_);
            wantIn_.clear();
            inAwaiting_ = false;
            ++inGen_;
        }
        inChoice_ = 0;
        link_->wakeUp();
    }

private:
    struct Retiring {
        std::shared_ptr<OutputSender> sender;
        uint64_t gen = 0;
        std::string device; // the device it was opened for
    };

    // A choice our thread could not carry out, for the caller to take.
    struct TurnedDown {
        bool output = false;
        uint64_t gen = 0;
        std::string text;
    };

    // Why our thread could not connect a chosen device: its port went, or JACK refused the
    // connection (a client that does not run yet).
    static std::string choiceError(int result, const std::string &from, const std::string &to, const std::string &device)
    {
        if (result < 0)
            return "The MIDI device " + device + " is gone.";
        return "JACK could not connect " + from + " to " + to + ".";
    }

    // Undoes the choice `gen` our thread could not connect, unless another choice followed it
    // (or the input only waits for its device), and keeps why for the caller. True when undone.
    bool turnDown(bool output, uint64_t gen, std::string text)
    {
        std::lock_guard lock(mutex_);
        if (output) {
            if (outGen_ != gen)
                return false;
            current_.reset();
            wantOut_.clear();
            ++outGen_;
        } else {
            if (inGen_ != gen || inAwaiting_)
                return false;
            wantIn_.clear();
            ++inGen_;
        }
        turnedDown_.push_back({output, gen, std::move(text)});
        link_->wakeUp(); // the undone choice is carried out next
        return true;
    }

    // A session on a server that still runs. Holds mutex_.
    bool live() const { return session_ && !session_->gone.load(); }

    // Our thread has waited on the server longer than a server that runs takes to answer.
    bool notAnswering() const
    {
        const int64_t began = link_->callBegan.load();
        return began != 0 && ticksOf(Clock::now()) - began > ticksOf(Clock::duration(AnswerWithin));
    }

    // The first use starts the thread that makes and keeps our ports; the first listing is told
    // through the change listener when it comes, so a server that does not answer holds only
    // our thread.
    void ensureStarted()
    {
        if (started_)
            return;
        started_ = true;
        quietenJack();
        worker_ = std::thread(&JackBackend::run, this, link_);
    }

    // The other programs' MIDI ports, as our thread listed them last: JACK's inputs are the
    // devices we send to.
    std::vector<std::string> devices(unsigned long flags)
    {
        ensureStarted();
        std::lock_guard lock(mutex_);
        if (!live())
            return {};
        return flags == JackPortIsInput ? sendTo_ : receiveFrom_;
    }

    static std::string nameAt(std::vector<std::string> ports, int device)
    {
        return size_t(device) < ports.size() ? std::move(ports[size_t(device)]) : std::string();
    }

    void tell()
    {
        std::function<void()> listener;
        {
            std::lock_guard lock(listenerMutex_);
            listener = listener_;
            missedTell_ = !listener;
        }
        if (listener)
            listener();
    }

    // ---- our thread ----

    void run(std::shared_ptr<Link> link)
    {
        ownLink = link;
        bool realtimeAsked = false;
        try {
            std::unique_lock wakeLock(link->wakeMutex);
            while (!link->stopping) {
                link->wakeFlag = false;
                wakeLock.unlock();
                // A choice's first notes wait for this thread to connect the device: once the
                // clock runs real-time, so does this thread, below the clock (see
                // RealtimeThreads.h). Every wait of it sleeps, on the server or a timer.
                if (!realtimeAsked && realtime::granted()) {
                    realtimeAsked = true;
                    realtime::request(realtime::BelowClock);
                }
                const bool changed = service();
                wakeLock.lock();
                if (changed) {
                    wakeLock.unlock();
                    tell();
                    wakeLock.lock();
                }
                link->wake.wait_for(wakeLock, PollEvery, [&] { return link->stopping || link->wakeFlag; });
            }
            wakeLock.unlock();
            finish();
        } catch (const GivenUp &) {
            return; // the backend is gone: nothing of it is touched
        }
        {
            std::lock_guard lock(link->wakeMutex);
            link->done = true;
        }
        link->wake.notify_all();
    }

    // The backend ends: what was closed reaches its device and is disconnected, then our
    // clients are closed.
    void finish()
    {
        JackSession *s = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (live())
                s = session_.get();
        }
        serviceOutput(s);
        serviceInput(s);
        std::unique_ptr<JackSession> session;
        {
            std::lock_guard lock(mutex_);
            session = std::move(session_);
        }
        retire(std::move(session));
    }

    bool service()
    {
        bool changed = false;
        std::unique_ptr<JackSession> dead;
        bool have = false;
        {
            std::lock_guard lock(mutex_);
            if (session_ && session_->gone.load() &&
                ticksOf(Clock::now()) - session_->goneAt.load() >= ticksOf(Clock::duration(CloseAfterShutdown)))
                dead = std::move(session_);
            have = session_ != nullptr;
        }
        if (dead) {
            retire(std::move(dead));
            changed = true;
        }
        JackSession *session = nullptr;
        if (!have) {
            std::unique_ptr<JackSession> made = openSession();
            KeepIfGivenUp keep{made};
            if (made) {
                session = made.get();
                listDevices(*session);
                {
                    std::lock_guard lock(mutex_);
                    session_ = std::move(made);
                    absent_ = false;
                }
                noise().serverBack();
                // The chosen devices are connected again before anything goes out: what is
                // owed to the output's device goes to it first.
                madeOut_.clear();
                madeIn_.clear();
                outPending_ = inPending_ = true;
                outWaitSince_ = Clock::now();
                link_->acceptGen.store(0);
                restoreConnections(*session);
                link_->running.store(true, std::memory_order_release);
                changed = true;
            } else {
                std::lock_guard lock(mutex_);
                changed = !absent_;
                absent_ = true;
            }
            link_->portsChanged.store(false);
            dropAppeared();
        } else {
            {
                std::lock_guard lock(mutex_);
                if (live())
                    session = session_.get();
            }
            if (session && stalled(*session))
                return changed; // given up at the next round
            if (session && link_->portsChanged.exchange(false) && listDevices(*session))
                changed = true;
            if (session)
                noticeAppeared(*session);
        }
        if (serviceOutput(session))
            changed = true;
        if (serviceInput(session))
            changed = true;
        if (!link_->lost.empty()) {
            std::lock_guard lock(mutex_);
            if (current_)
                current_->nudge(); // it owes the releases of what JACK could not play in time
        }
        return changed;
    }

    // Senders closed since the last round reach their devices (bounded), in order; then the
    // chosen device is connected or disconnected. True when a connection was made or a choice
    // turned down.
    bool serviceOutput(JackSession *s)
    {
        std::vector<Retiring> retiring;
        std::string want;
        uint64_t gen = 0;
        {
            std::lock_guard lock(mutex_);
            retiring.swap(retiring_);
            want = wantOut_;
            gen = outGen_;
        }
        bool made = false;
        // Senders that hold nothing and were never let through end at once, all together: a
        // musician (or a test) may have chosen and closed many since the last round.
        for (Retiring &r : retiring)
            if (r.sender->empty() && link_->acceptGen.load() != r.gen) {
                r.sender->discard();
                r.sender->stopSoon();
            }
        for (Retiring &r : retiring) {
            // A sender closed before our thread connected its device: connected first, so what
            // it was handed reaches the device it was meant for (one that holds nothing is not).
            if (r.gen >= outDoneGen_ && !r.sender->empty())
                made = settleOutput(s, r.device, r.gen, false) || made;
            finishSender(r);
        }
        retiring.clear();
        return settleOutput(s, want, gen, true) || made;
    }

    // Moves our output's connection to `want`, the choice `gen`; the sink then takes that
    // sender's messages once the device is connected (or has been missing for long). A choice
    // whose device cannot be connected at the first try on a server is turned down (`told`),
    // not one waiting for its device after a restart.
    bool settleOutput(JackSession *s, const std::string &want, uint64_t gen, bool told)
    {
        const bool firstTry = s && outTriedGen_ != gen;
        if (s)
            outTriedGen_ = gen;
        if (gen > outDoneGen_) {
            outDoneGen_ = gen;
            if (s && !madeOut_.empty() && madeOut_ != want)
                jackCall([&] { jack_disconnect(s->out, s->outName.c_str(), madeOut_.c_str()); });
            if (madeOut_ != want)
                madeOut_.clear();
            outPending_ = madeOut_ != want;
            outWaitSince_ = Clock::now();
        }
        if (want.empty())
            outPending_ = false;
        bool made = false;
        int result = 0;
        if (s && outPending_) {
            const int r = connectChosen(*s, true, want, firstTry);
            result = r == EEXIST ? 0 : r;
            if (r == 0 || r == EEXIST) {
                outPending_ = false;
                made = true;
                if (keptOrMade(madeOut_, want, r))
                    holdNewConnection(firstTry ? ChoiceHoldPeriods : ReturnHoldPeriods);
            }
        }
        if (told && firstTry && result != 0 && turnDown(true, gen, choiceError(result, s->outName, want, want))) {
            outPending_ = false;
            made = true;
        }
        const bool ready = s && (!outPending_ || Clock::now() - outWaitSince_ >= ChosenBackWithin);
        if (ready)
            endHoldForDevice(); // a connection made just now holds its first periods still
        link_->acceptGen.store(ready ? gen : 0, std::memory_order_release);
        tellDone(&Link::outDone, gen);
        return made;
    }

    void tellDone(std::atomic<uint64_t> Link::*done, uint64_t gen)
    {
        Link &l = *link_;
        if ((l.*done).load() >= gen)
            return;
        {
            std::lock_guard lock(l.wakeMutex);
            (l.*done).store(gen);
        }
        l.wake.notify_all();
    }

    // Lets what a closed sender holds reach the wire before its device is disconnected.
    void finishSender(Retiring &r)
    {
        Link &l = *ownLink; // the backend may be given up meanwhile
        const auto deadline = Clock::now() + DeliverWithin;
        const auto waitWhile = [&](auto busy) {
            while (busy() && l.running.load() && Clock::now() < deadline) {
                std::this_thread::sleep_for(milliseconds(1));
                leaveIfGivenUp();
            }
        };
        const bool taken = l.acceptGen.load() == r.gen; // else nothing of it is on the way
        waitWhile([&] { return !r.sender->empty() && taken; });
        r.sender->discard();
        r.sender->stopWithin(milliseconds(1000)); // its sink never waits
        if (!taken)
            return;
        waitWhile([&] { return !l.ring.empty(); });
        // The period that carried the last message is over once the next one began.
        const uint64_t carried = l.cycles.load() + 1;
        waitWhile([&] { return l.cycles.load() <= carried; });
    }

    bool serviceInput(JackSession *s)
    {
        std::string want;
        uint64_t gen = 0;
        {
            std::lock_guard lock(mutex_);
            want = wantIn_;
            gen = inGen_;
        }
        if (gen != inDoneGen_) {
            inDoneGen_ = gen;
            if (s && !madeIn_.empty() && madeIn_ != want)
                jackCall([&] { jack_disconnect(s->in, madeIn_.c_str(), s->inName.c_str()); });
            if (madeIn_ != want)
                madeIn_.clear();
            inPending_ = madeIn_ != want;
        }
        if (want.empty())
            inPending_ = false;
        const bool firstTry = s && inTriedGen_ != gen;
        if (s)
            inTriedGen_ = gen;
        bool made = false;
        int result = 0;
        if (s && inPending_) {
            const int r = connectChosen(*s, false, want, firstTry);
            result = r == EEXIST ? 0 : r;
            if (r == 0 || r == EEXIST) {
                inPending_ = false;
                made = true;
                keptOrMade(madeIn_, want, r);
            }
        }
        if (firstTry && result != 0 && turnDown(false, gen, choiceError(result, want, s->inName, want))) {
            inPending_ = false;
            made = true;
        }
        return made;
    }

    // Notes who owns the connection to `want` (`made`: ours, or "") after connecting it answered
    // `result` (0 or EEXIST). One we made now is ours. One that was there already stays its
    // maker's: someone else's, or ours when we made it before and it stands (its port was told
    // anew, not made anew). A close undoes only ours. True when we made it now.
    static bool keptOrMade(std::string &made, const std::string &want, int result)
    {
        if (result == 0)
            made = want;
        return result == 0;
    }

    // Connects the chosen device to our output or input. A first try that fails is made again
    // once the server has run two more periods: other clients see a port just made (or a
    // program just started) only from the server's next period on.
    int connectChosen(JackSession &s, bool output, const std::string &want, bool firstTry)
    {
        const auto attempt = [&] {
            return output ? connectPorts(s.out, s.outName, want, want) : connectPorts(s.in, want, s.inName, want);
        };
        int r = attempt();
        if (firstTry && r != 0 && r != EEXIST && awaitPeriods(2))
            r = attempt();
        return r;
    }

    // Waits, on our thread, until the server has run `n` more of our periods (false: it did not
    // within a moment).
    bool awaitPeriods(uint64_t n)
    {
        Link &l = *link_;
        const uint64_t until = l.cycles.load() + n;
        const auto deadline = Clock::now() + milliseconds(100);
        while (l.cycles.load() < until && l.running.load() && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(1));
            leaveIfGivenUp();
        }
        return l.cycles.load() >= until;
    }

    // Connects `from` to `to` when the device's port is there; JACK's answer, or -1 when the
    // port is missing.
    int connectPorts(jack_client_t *client, const std::string &from, const std::string &to, const std::string &device)
    {
        if (!jackCall([&] { return jack_port_by_name(client, device.c_str()) != nullptr; }))
            return -1;
        return jackCall([&] { return jack_connect(client, from.c_str(), to.c_str()); });
    }

    // A chosen device whose port appeared again (its program restarted, a cable plugged in
    // again) is connected again. A connection someone cut while the port stayed is left cut.
    void noticeAppeared(JackSession &s)
    {
        bool all = link_->appearedOverflow.exchange(false);
        std::vector<std::string> names;
        jack_port_id_t ids[64];
        for (size_t n; (n = link_->appeared.take(ids, std::size(ids))) > 0;)
            for (size_t i = 0; i < n; ++i)
                jackCall([&] {
                    if (jack_port_t *p = jack_port_by_id(s.out, ids[i]))
                        if (const char *name = jack_port_name(p))
                            names.emplace_back(name);
                });
        std::string out, in;
        {
            std::lock_guard lock(mutex_);
            out = wantOut_;
            in = wantIn_;
        }
        const auto came = [&](const std::string &want) {
            return !want.empty() && (all || std::find(names.begin(), names.end(), want) != names.end());
        };
        // Connected again, or found connected still: JACK tells a client's ports anew when the
        // client starts running, and that news may come after we connected the port. Who made a
        // connection that still stands is kept (see keptOrMade).
        if (came(out) && !outPending_) {
            outPending_ = true;
            outWaitSince_ = Clock::now();
        }
        if (came(in) && !inPending_)
            inPending_ = true;
    }

    void dropAppeared()
    {
        jack_port_id_t ids[64];
        while (link_->appeared.take(ids, std::size(ids)) > 0) {
        }
        link_->appearedOverflow.store(false);
    }

    // Lists the other programs' MIDI ports anew; true when a list changed.
    bool listDevices(JackSession &s)
    {
        const auto list = [&](unsigned long flags) {
            std::vector<std::string> names;
            jackCall([&] {
                if (const char **ports = jack_get_ports(s.out, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
                    for (const char **p = ports; *p; ++p)
                        if (**p && !isOwnPort(s, *p))
                            names.emplace_back(*p);
                    jack_free(ports);
                }
            });
            return names;
        };
        std::vector<std::string> sendTo = list(JackPortIsInput), receiveFrom = list(JackPortIsOutput);
        std::lock_guard lock(mutex_);
        const bool changed = sendTo != sendTo_ || receiveFrom != receiveFrom_;
        sendTo_ = std::move(sendTo);
        receiveFrom_ = std::move(receiveFrom);
        return changed;
    }

    // Our own clients, also when JACK numbered them ("Quorvantix-01").
    bool isOwnPort(const JackSession &s, const std::string &name) const
    {
        const std::string client = name.substr(0, name.find(':'));
        return client == s.outClient || client == s.inClient || isOwnClient(name, {clientName_, inClientName_});
    }

    // Nothing goes out in the period a new connection is made in: it would be lost. A device
    // that came back (its program started again, or a new server) has only just begun to run:
    // on a busy machine its first periods may not run in time, and what is owed to it (the
    // releases of the notes it sounded) went first into those and was lost; it is given a few
    // more periods (some 50 ms) than a device the musician just chose.
    static constexpr uint64_t ChoiceHoldPeriods = 2, ReturnHoldPeriods = 10;
    void holdNewConnection(uint64_t periods)
    {
        link_->holdUntil.store(link_->cycles.load() + periods, std::memory_order_release);
    }

    // A new session's output is held from its first period until the chosen device is
    // connected (or given up for): what the sink took before the last session was given up
    // and that session never played would else go out through a port connected to nobody,
    // with the sender counting it sent (a note-off lost so leaves its note ringing on).
    void holdForDevice() { link_->holdUntil.store(Link::HoldForDevice, std::memory_order_release); }
    void endHoldForDevice()
    {
        uint64_t held = Link::HoldForDevice;
        link_->holdUntil.compare_exchange_strong(held, 0, std::memory_order_acq_rel);
    }

    // Opens a client under the name it had on the server before (a patchbay that connects by
    // name finds each copy of the program where it was), else as JACK names it.
    static jack_client_t *openClient(const std::string &had, const std::string &name)
    {
        jack_status_t status{};
        if (!had.empty()) {
            if (jack_client_t *c = jackCall([&] {
                    return jack_client_open(had.c_str(), JackOptions(JackNoStartServer | JackUseExactName), &status);
                }))
                return c;
            if (!(status & JackNameNotUnique))
                return nullptr; // no server
        }
        return jackCall([&] { return jack_client_open(name.c_str(), JackNoStartServer, &status); });
    }

    // Our two clients with their ports, running; nullptr when there is no server (or, for now,
    // while a client of a server that went away is still open in the process).
    std::unique_ptr<JackSession> openSession()
    {
        if (goneUnclosed.load() > 0)
            return nullptr;
        noise().away.store(true); // until a server answers, the library's complaints are one line
        holdForDevice();
        auto s = std::make_unique<JackSession>();
        s->link = link_;
        s->input = &inputPort();
        s->number = ++sessionsMade_;
        KeepIfGivenUp keep{s};
        s->out = openClient(lastOutClient_, clientName_);
        if (s->out)
            s->in = openClient(lastInClient_, inClientName_);
        if (!s->out || !s->in) {
            retire(std::move(s));
            return nullptr;
        }
        const bool ready = jackCall([&] {
            s->outPort = jack_port_register(s->out, portName().c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            s->inPort = jack_port_register(s->in, portName().c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            if (!s->outPort || !s->inPort)
                return false;
            s->outName = jack_port_name(s->outPort);
            s->inName = jack_port_name(s->inPort);
            s->outClient = jack_get_client_name(s->out);
            s->inClient = jack_get_client_name(s->in);
            s->serverRealtime = jack_is_realtime(s->out) != 0;
            jack_set_process_callback(s->out, &JackBackend::processOut, s.get());
            jack_set_process_callback(s->in, &JackBackend::processIn, s.get());
            jack_on_info_shutdown(s->out, &JackBackend::onShutdown, &s->outEnd);
            jack_on_info_shutdown(s->in, &JackBackend::onShutdown, &s->inEnd);
            jack_set_port_registration_callback(s->out, &JackBackend::onPortRegistration, s.get());
            return true;
        });
        const bool active = ready && jackCall([&] { return jack_activate(s->out) == 0 && jack_activate(s->in) == 0; });
        if (active && !s->serverRealtime)
            jackCall([&] {
                raisePriority(s->out);
                raisePriority(s->in);
            });
        s->madeAt = Clock::now();
        if (!active) {
            retire(std::move(s));
            return nullptr;
        }
        lastOutClient_ = s->outClient;
        lastInClient_ = s->inClient;
        return s;
    }

    // Gives up a session that is no longer used (its server may be gone), on our thread, in
    // turn with every other JACK call of ours. A client whose connection the library told us
    // has ended is left, not closed: its close would work on what the library knows of the
    // process's current server, which is a new one as soon as any client of the process (a
    // copy of ours, or a client that is not ours) was opened there, and crash. What such a
    // client keeps (its memory and the old server's, a socket) is small and its threads have
    // ended. Any other client is closed; a close that waits on a server that stopped answering
    // holds our thread until the server answers or ends; the caller's thread never waits for it.
    static void retire(std::unique_ptr<JackSession> s)
    {
        if (!s)
            return;
        s->retired.store(true, std::memory_order_release);
        JackSession *raw = s.release(); // kept, should our thread be given up inside a close
        bool left = false;
        for (auto [client, end] : {std::pair{raw->out, &raw->outEnd}, std::pair{raw->in, &raw->inEnd}}) {
            if (!client)
                continue;
            if (end->ended.load(std::memory_order_acquire))
                left = true;
            else
                jackCall([&] { jack_client_close(client); });
        }
        if (raw->gone.load())
            --goneUnclosed;
        if (!left)
            delete raw; // else JACK's threads of the clients left may still hold it
    }

    // A session whose server stopped running our output client for a while, or stopped
    // answering, is taken as gone: JACK does not always tell a client that its server ended.
    // Only the output client is watched: it has no input port, so nothing runs before it, while
    // JACK skips our input client in every period in which a client connected to it does not
    // run (a keyboard program that hangs, or one that never started its thread).
    bool stalled(JackSession &s)
    {
        const uint64_t out = link_->cycles.load();
        const auto now = Clock::now();
        if (seenSession_ != s.number) {
            seenSession_ = s.number;
            seenAt_ = now;
        }
        if (out != seenCycles_)
            seenAt_ = now;
        seenCycles_ = out;
        // A request the server itself must answer: our own client's id, which the server looks
        // up alone. (Not a latency recomputation: for that the server asks every client in turn
        // and waits for each.)
        const bool answered = jackCall([&] {
            char *id = jack_get_uuid_for_client_name(s.out, s.outClient.c_str());
            if (id)
                jack_free(id);
            return id != nullptr;
        });
        unanswered_ = answered ? 0 : unanswered_ + 1;
        // A server that answers but has not run one of our clients once since it was made: the
        // client's thread waits for a wake-up that does not come (seen after server restarts,
        // on a busy machine). Such a session is made anew, a few times in a row at most (a
        // program connected to our input that never runs holds our input client too), and
        // what others connected to our ports is made again on the new one.
        const bool ran = s.inCycles.load() > 0 && s.outCycles.load() > 0;
        if (ran)
            remadeUnrun_ = 0;
        if (!ran && answered && Clock::now() - s.madeAt > FirstPeriodWithin && remadeUnrun_ < 3) {
            ++remadeUnrun_;
            keepConnections(s);
        } else if (unanswered_ < 3 && Clock::now() - seenAt_ < StallLimit) {
            return false;
        } else if (unanswered_ < 3) {
            keepConnections(s); // the server answers: it runs on
        }
        unanswered_ = 0;
        s.goneAt.store(0); // the server answers, or has gone long since: closed at once
        s.markGone();
        link_->running.store(false, std::memory_order_release);
        link_->wakeUp();
        return true;
    }

    // Notes the connections of our ports other than the chosen devices', to be made again on
    // the session that follows.
    void keepConnections(JackSession &s)
    {
        restore_.clear();
        const auto note = [&](jack_client_t *client, jack_port_t *port, bool oursFirst, const std::string &chosen) {
            jackCall([&] {
                if (const char **others = jack_port_get_all_connections(client, port)) {
                    for (const char **o = others; *o; ++o)
                        if (*o != chosen)
                            restore_.emplace_back(oursFirst, *o);
                    jack_free(others);
                }
            });
        };
        note(s.out, s.outPort, true, madeOut_);
        note(s.in, s.inPort, false, madeIn_);
    }

    void restoreConnections(JackSession &s)
    {
        for (const auto &[fromUs, other] : restore_) {
            if (fromUs)
                jackCall([&] { jack_connect(s.out, s.outName.c_str(), other.c_str()); });
            else
                jackCall([&] { jack_connect(s.in, other.c_str(), s.inName.c_str()); });
        }
        restore_.clear();
    }

    // ---- JACK's threads ----

    // A server that runs without real-time priority runs our periods on ordinary threads too,
    // and a busy machine then delays them past the period's end: JACK drops what such a late
    // period carried. Once a client runs, our thread asks for its process thread the priority
    // the Player's clock asks for, where the system allows it (never from the thread itself,
    // inside a period).
    static void raisePriority(jack_client_t *client)
    {
        jack_acquire_real_time_scheduling(jack_client_thread_id(client), 10);
    }

    // Moves what the sender handed over into the period's buffer. A message that waited too
    // long (the server stalled) is not played late all at once: it is given back to the sender,
    // which owes the releases of what it held.
    static int processOut(jack_nframes_t frames, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        void *buffer = jack_port_get_buffer(s->outPort, frames);
        jack_midi_clear_buffer(buffer);
        if (s->retired.load(std::memory_order_acquire))
            return 0;
        Link &l = *s->link;
        const uint64_t cycle = l.cycles.load(std::memory_order_relaxed);
        if (cycle >= l.holdUntil.load(std::memory_order_acquire)) {
            const uint32_t now = nowMs();
            Stamped item;
            while (l.ring.peek(item)) {
                if (now - item.ms > l.lateMs) {
                    l.lost.push(&item.message, 1);
                } else {
                    uint8_t bytes[3];
                    const int length = unpackShortMessage(item.message, bytes);
                    if (length > 0 && jack_midi_event_write(buffer, 0, bytes, size_t(length)) != 0)
                        break; // the period's buffer is full: the rest goes in the next one
                }
                l.ring.pop();
            }
        }
        l.cycles.store(cycle + 1, std::memory_order_release);
        s->outCycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    static int processIn(jack_nframes_t frames, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        if (s->retired.load(std::memory_order_acquire))
            return 0;
        s->inCycles.fetch_add(1, std::memory_order_relaxed);
        void *buffer = jack_port_get_buffer(s->inPort, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
                s->input->receive(event.buffer, event.size);
        }
        return 0;
    }

    static void onShutdown(jack_status_t, const char *, void *arg)
    {
        auto *client = static_cast<JackSession::Client *>(arg);
        client->ended.store(true, std::memory_order_release);
        JackSession *s = client->session;
        s->goneAt.store(ticksOf(Clock::now()));
        s->markGone();
        noise().away.store(true);
        if (s->retired.load(std::memory_order_acquire))
            return;
        s->link->running.store(false, std::memory_order_release); // the sink takes nothing from now on
        s->link->wakeUp();
    }

    // JACK's notification thread: no request to the server may be made here, so our thread
    // is told and woken.
    static void onPortRegistration(jack_port_id_t id, int registered, void *arg)
    {
        auto *s = static_cast<JackSession *>(arg);
        if (s->retired.load(std::memory_order_acquire))
            return;
        Link &l = *s->link;
        if (registered && l.appeared.push(&id, 1) == 0)
            l.appearedOverflow.store(true);
        l.portsChanged.store(true);
        l.wakeUp();
    }

    const std::string clientName_;
    const std::string inClientName_;
    const std::shared_ptr<Link> link_;
    bool started_ = false; // the caller's thread only

    // Caller's thread only: the open output's sender and its number, the open input's choice,
    // the last close of an output.
    std::shared_ptr<OutputSender> sender_;
    uint64_t senderGen_ = 0;
    uint64_t inChoice_ = 0;
    uint64_t closedGen_ = 0;

    std::mutex mutex_; // what the caller and our thread share; never held over a JACK call
    std::unique_ptr<JackSession> session_;
    bool absent_ = false;                  // the last look found no server
    std::string wantOut_;                  // the device chosen for our output ("" none)
    uint64_t outGen_ = 0;                  // output opens and closes so far
    std::shared_ptr<OutputSender> current_; // the open output's sender
    std::vector<Retiring> retiring_;       // closed senders, for our thread to finish
    std::string wantIn_;                   // the device chosen for our input ("" none)
    bool inAwaiting_ = false;              // wantIn_ is awaited (awaitInput), not chosen
    uint64_t inGen_ = 0;
    std::vector<TurnedDown> turnedDown_;   // for the caller to take
    std::vector<std::string> sendTo_;      // the devices, as listed last
    std::vector<std::string> receiveFrom_;

    // Our thread only.
    std::string madeOut_; // the device we connected our output to ("" none)
    bool outPending_ = false;
    uint64_t outDoneGen_ = 0;
    uint64_t outTriedGen_ = 0; // the last choice tried on a server
    uint64_t inTriedGen_ = 0;
    Clock::time_point outWaitSince_{};
    std::string madeIn_;
    bool inPending_ = false;
    uint64_t inDoneGen_ = 0;
    std::string lastOutClient_; // the names our clients had on the last server
    std::string lastInClient_;
    uint64_t seenCycles_ = 0; // stalled(): what our thread saw last
    int unanswered_ = 0;
    uint64_t seenSession_ = 0;
    uint64_t sessionsMade_ = 0;
    int remadeUnrun_ = 0;
    Clock::time_point seenAt_{};
    // Connections others made to our ports, kept across a session made anew on the same
    // server: true for ours -> theirs.
    std::vector<std::pair<bool, std::string>> restore_;

    std::thread worker_;

    std::mutex listenerMutex_;
    std::function<void()> listener_;
    bool missedTell_ = false; // told while nobody listened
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
