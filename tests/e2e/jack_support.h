// What the JACK end-to-end tests share: outside programs (jack_midi_dump, jack_connect)
// started without a shell, an outside sender, a collecting input callback, waiting with a
// limit, and attempts that survive a loaded machine. Every name carries the process id, so
// parallel test processes never meet.
#pragma once

#include "mididevice/JackBackend.h"
#include "mididevice/MidiDevice.h"
#include "mididevice/RealtimeThreads.h"
#include "jack_registry.h"

#include <RtMidi.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern char **environ;

namespace e2e {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;


inline std::string unique(const std::string &stem)
{
    return stem + "-" + std::to_string(getpid());
}

// How `launch` starts a process: the files of its input and output (-1: this process's own), the
// signal it gets when the thread that started it ends, its environment, and whether it starts as
// an ordinary process whatever priority the starting thread has.
struct Launch {
    int in = -1, out = -1, err = -1;
    int deathSignal = SIGTERM;
    char *const *envp = environ;
    bool ordinary = false;
};

// Starts the program `path` with `args` (its name first) as `how` says; returns its pid or -1.
inline pid_t launch(const std::string &path, const std::vector<std::string> &args, const Launch &how)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {  // only calls that are safe after a fork until the exec
        prctl(PR_SET_PDEATHSIG, how.deathSignal);
        if (getppid() != parent)
            _exit(127);
        const int fds[] = {how.in, how.out, how.err};
        for (int i = 0; i < 3; ++i)
            if (fds[i] >= 0)
                dup2(fds[i], i);
        if (how.ordinary) {
            const sched_param normal{};
            sched_setscheduler(0, SCHED_OTHER, &normal);
        }
        execve(path.c_str(), argv.data(), how.envp);
        _exit(127);
    }
    return pid;
}

// Starts a program (found on PATH, or a path) with its output in `outFile` (its error output
// too, unless `errFile` names a file of its own); returns its pid or -1. It is sent SIGTERM when
// the thread that started it ends: a test killed by a timeout or a crash leaves no server,
// sender or program of its own playing on into the next tests.
inline pid_t start(const std::vector<std::string> &args, const std::string &outFile = "/dev/null",
                   const std::string &errFile = "")
{
    if (args.empty())
        return -1;
    std::string path;
    if (args[0].find('/') != std::string::npos) {
        path = args[0];
    } else {
        const char *dirs = std::getenv("PATH");
        std::istringstream in(dirs ? dirs : "/usr/bin:/bin");
        for (std::string dir; std::getline(in, dir, ':') && path.empty();)
            if (access((dir + "/" + args[0]).c_str(), X_OK) == 0)
                path = dir + "/" + args[0];
    }
    if (path.empty())
        return -1;
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = errFile.empty() ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto closeAll = [&] {
        for (int fd : {out, err == out ? -1 : err, none})
            if (fd >= 0)
                close(fd);
    };
    if (out < 0 || err < 0 || none < 0) {
        closeAll();
        return -1;
    }
    const pid_t pid = launch(path, args, {.in = none, .out = out, .err = err});
    closeAll();
    return pid;
}

inline int run(const std::vector<std::string> &args)
{
    const pid_t pid = start(args);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool connect(const std::string &from, const std::string &to)
{
    return run({"jack_connect", from, to}) == 0;
}

template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A JACK server of a test's own (dummy driver, as scripts/test starts one). JACK keeps running
// servers in a table of eight entries that all servers of the machine share; an entry goes when
// its server ends cleanly, or when a server of the same name starts after one that did not. So
// the name is the same at every run (see nameFor; two people's servers never meet), the server is asked to end (SIGTERM) and killed only
// when it does not end within a bound, and it is told to end when the thread that started it
// goes (a test killed for taking too long leaves no server running). A server started right
// after another of the same name stopped may fail to come up (the old one's shared memory still
// about, a machine too busy to answer in time): starting tries again, within a bound.
class PrivateServer {
public:
    explicit PrivateServer(const std::string &stem) : name_(nameFor(stem)) {}
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;
    const std::string &name() const { return name_; }
    bool running() const { return pid_ > 0; }
    // How often a server had to be killed (it did not end when asked).
    int killed() const { return killed_; }
    // For a test that ends the server its own way (stops it, kills it): its process, and
    // forgetting it once the test has reaped it.
    pid_t pid() const { return pid_; }
    void forget() { pid_ = -1; }

    // The name a server of `stem` gets: "qv-", the stem, and four letters standing for the
    // name of the server the tests run on without a process number at its end (scripts/test
    // names its server after its own process). The JACK library takes no server name longer
    // than 23 characters: a client of one crashes (jack_lsp aborts in malloc).
    static std::string nameFor(const std::string &stem)
    {
        const char *outer = std::getenv("JACK_DEFAULT_SERVER");
        std::string base = outer && *outer ? outer : "default";
        const size_t dash = base.find_last_of('-');
        if (dash != std::string::npos && dash + 1 < base.size() &&
            base.find_first_not_of("0123456789", dash + 1) == std::string::npos)
            base.erase(dash);
        uint32_t h = 2166136261u;  // FNV-1a
        for (unsigned char c : base)
            h = (h ^ c) * 16777619u;
        std::string tag;
        for (int i = 0; i < 4; ++i, h /= 26)
            tag += char('a' + h % 26);
        return "qv-" + stem + "-" + tag;
    }

    // Starts the server and waits until it answers; false when no attempt came up in `limit`.
    bool start(std::chrono::milliseconds limit = std::chrono::milliseconds(30000))
    {
        stop();
        if (name_.size() > 23)
            return false;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            freeGoneServerEntries();
            pid_ = e2e::start({"jackd", "-n", name_, "-r", "-d", "dummy", "-r", "48000", "-p", "256"});
            if (pid_ <= 0)
                return false;
            bool ended = false;
            const bool up = waitFor(
                [&] { return answers() || (ended = waitpid(pid_, nullptr, WNOHANG) == pid_); },
                std::min(std::chrono::milliseconds(10000),
                         std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())));
            if (up && !ended)
                return true;
            if (ended)
                pid_ = -1;
            stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // before the next attempt
        }
        return false;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        if (!waitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::milliseconds(10000))) {
            ++killed_;
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    // A client of a server just started has been seen to wait for good on it (once in some
    // hundred starts right after a server was killed in its shutdown): the look is bounded, and
    // such a server is taken as one that did not come up.
    bool answers() const { return run({"timeout", "5", "jack_lsp", "-s", name_}) == 0; }

    std::string name_;
    pid_t pid_ = -1;
    int killed_ = 0;
};

// The device number under which `backend` lists `name`, or -2.
inline int findOutput(MidiBackend &backend, const std::string &name)
{
    for (int d = 0; d < backend.outputCount(); ++d)
        if (backend.outputName(d) == name)
            return d;
    return -2;
}

inline int findInput(MidiBackend &backend, const std::string &name)
{
    for (int d = 0; d < backend.inputCount(); ++d)
        if (backend.inputName(d) == name)
            return d;
    return -2;
}

// A plain RtMidi JACK output standing for another program. RtMidi (5.0) may crash when a
// JACK output is destroyed while its process callback runs; closing the port first and
// waiting makes the callback return early.
// Its JACK client is opened, started and closed in turn with the backend's JACK calls (see
// jackClientTurn): the turn is taken before the client is made and let go once its port is.
struct OutsideSender {
    std::unique_lock<std::mutex> turn{jackClientTurn()};
    RtMidiOut out;
    explicit OutsideSender(const std::string &client) : out(RtMidi::UNIX_JACK, client)
    {
        out.openVirtualPort("out");
        turn.unlock();
    }
    ~OutsideSender()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        turn.lock();  // held while the client closes, after this body
        out.closePort();
    }
};

// The last message of the reset the program's port sends as it closes (sustain off and all
// notes off, channel by channel): all notes off on channel 16. A listener that heard it heard
// everything the port sent before.
inline const Bytes PortResetEnd{0xBF, 123, 0};

// jack_midi_dump as an outside listener; its port is `<name>:input`.
class Listener {
public:
    // With `timed` each message keeps its time: frames since the listener started.
    explicit Listener(const std::string &name, bool timed = false)
        // Under `timeout`, so a crashed test leaves no listener behind; it passes our
        // SIGTERM on to the listener.
        : name_(name), file_("/tmp/" + name + ".dump"), pid_(start(command(name, timed), file_))
    {
    }
    ~Listener()
    {
        stop();
        std::remove(file_.c_str());
    }
    bool running() const { return pid_ > 0; }
    std::string port() const { return name_ + ":input"; }

    // Waits until the listener takes connections: its port is listed before its client is
    // active, and JACK refuses a connection made in between. A listener starved of the
    // processor takes long to come up: the wait ends as soon as it does.
    bool waitUntilReady()
    {
        OutsideSender probe(name_ + "-probe");
        const bool ready =
            waitFor([&] { return connect(name_ + "-probe:out", port()); }, std::chrono::milliseconds(30000));
        if (ready)
            raisePriority();
        return ready;
    }

    struct Timed {
        double frames = 0;  // 0 unless the listener was started timed
        Bytes bytes;
    };
    // Stops the listener and returns the messages it printed, as bytes with their times.
    std::vector<Timed> stopAndReadTimed()
    {
        stop();
        return read();
    }
    // Waits until the listener has printed `message` (it prints each message as it hears it),
    // at most `limit`; messages on one port arrive in order, so all sent before it are in too.
    bool waitUntilHeard(const Bytes &message, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        return waitFor(
            [&] {
                const std::vector<Timed> got = read();
                return std::any_of(got.begin(), got.end(), [&](const Timed &t) { return t.bytes == message; });
            },
            limit);
    }
    // Waits until the listener has printed at least `count` messages, at most `limit`.
    bool waitUntilCount(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        return waitFor([&] { return read().size() >= count; }, limit);
    }
    // Stops the listener once it has printed `message` (or `limit` passed), and returns the
    // messages it printed, as bytes, or with their times.
    std::vector<Bytes> readThrough(const Bytes &message,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        waitUntilHeard(message, limit);
        return stopAndRead();
    }
    std::vector<Timed> readThroughTimed(const Bytes &message,
                                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        waitUntilHeard(message, limit);
        return stopAndReadTimed();
    }

    // What it heard so far, as bytes; whether `m` is among it; the note-ons (with a velocity).
    std::vector<Bytes> heard() const
    {
        std::vector<Bytes> messages;
        for (Timed &t : read())
            messages.push_back(std::move(t.bytes));
        return messages;
    }
    bool heardMessage(const Bytes &m) const
    {
        const std::vector<Bytes> h = heard();
        return std::find(h.begin(), h.end(), m) != h.end();
    }
    int noteOns() const
    {
        int n = 0;
        for (const Bytes &b : heard())
            n += b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0;
        return n;
    }

    // The complete lines the listener printed so far, as messages; it keeps listening.
    std::vector<Timed> read() const
    {
        std::vector<Timed> messages;
        std::ifstream in(file_);
        std::string line;
        while (std::getline(in, line) && !in.eof()) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            Timed t;
            t.frames = std::strtod(line.substr(0, colon).c_str(), nullptr);
            std::istringstream words(line.substr(colon + 1));
            std::string word;
            while (words >> word && word.size() == 2 && isxdigit(word[0]) && isxdigit(word[1]))
                t.bytes.push_back(uint8_t(std::stoi(word, nullptr, 16)));
            if (!t.bytes.empty())
                messages.push_back(t);
        }
        return messages;
    }

public:
    // Stops the listener and returns the messages it printed, as bytes.
    std::vector<Bytes> stopAndRead()
    {
        std::vector<Bytes> messages;
        for (Timed &t : stopAndReadTimed())
            messages.push_back(std::move(t.bytes));
        return messages;
    }

private:
    static std::vector<std::string> command(const std::string &name, bool timed)
    {
        std::vector<std::string> c{"timeout", "120", "jack_midi_dump"};
        if (timed)
            c.push_back("-a");
        c.push_back(name);
        return c;
    }

    // A synth runs its JACK thread at real-time priority; so does the listener once it runs,
    // where the system allows it (the JACK library makes its threads ordinary ones when the
    // server runs without real-time priority). JACK drops a period a client did not run in
    // time, and a listener starved by other work on a busy machine lost the period's messages
    // though the program had sent them.
    void raisePriority() const
    {
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
        for (std::string dump; children >> dump;)
            run({"chrt", "-a", "-f", "-p", "10", dump});
    }

    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    std::string name_;
    std::string file_;
    pid_t pid_;
};

// A loaded machine makes JACK drop whole periods (xruns), and with them every message of
// the period, or deliver a period twice; so each exchange gets a few attempts, of which one
// must deliver exactly what was sent. Disturbed attempts are reported.
constexpr int Attempts = 3;

// In an attempt loop: a setup step that a loaded machine can fail within its bound (a client not
// listed yet, a connection the server did not make in time) gives this attempt up, saying why,
// and the next one runs; the loop's verdict fails when no attempt got through. (An ASSERT there
// would end the test on the first such attempt.)
#define GIVE_UP_ATTEMPT_UNLESS(cond)                                                               \
    if (const ::testing::AssertionResult qvSetUp = ::testing::AssertionResult(cond); !qvSetUp) { \
        std::fprintf(stderr, "attempt given up: %s: %s\n", #cond, qvSetUp.message());              \
        continue;                                                                                  \
    } else                                                                                         \
        (void)0

// The end-to-end server runs at 48 kHz (scripts/test), which turns a listener's frames into ms.
constexpr double JackSampleRate = 48000;

// The note-ons with a velocity a timed listener heard, in order; `status` keeps only that
// status byte (one channel), else every channel.
struct HeardNotes {
    std::vector<int> notes, chans;
    std::vector<double> ms;
};
inline HeardNotes noteOnsOf(const std::vector<Listener::Timed> &got, int status = -1)
{
    HeardNotes h;
    for (const auto &m : got)
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0 &&
            (status < 0 || m.bytes[0] == status)) {
            h.notes.push_back(m.bytes[1]);
            h.chans.push_back((m.bytes[0] & 0x0F) + 1);
            h.ms.push_back(m.frames * 1000.0 / JackSampleRate);
        }
    return h;
}

// What one attempt of a timing test heard: the right notes on time, notes missing or out of
// place (always the program's fault), or the right notes at the wrong times.
enum class Heard { Right, WrongNotes, Late };

// Whether the first notes heard are `want`, each `gapMs` after the one before within
// `toleranceMs`; what differs goes to stderr, naming the attempt.
inline Heard heardInSteps(const HeardNotes &h, const std::vector<int> &want, double gapMs, double toleranceMs,
                          int attempt)
{
    if (h.notes.size() < want.size()) {
        std::fprintf(stderr, "attempt %d: %zu note-ons\n", attempt, h.notes.size());
        return Heard::WrongNotes;
    }
    if (!std::equal(want.begin(), want.end(), h.notes.begin())) {
        std::fprintf(stderr, "attempt %d: notes not in the expected order\n", attempt);
        return Heard::WrongNotes;
    }
    for (size_t i = 1; i < want.size(); ++i) {
        const double gap = h.ms[i] - h.ms[i - 1];
        if (std::fabs(gap - gapMs) > toleranceMs) {
            std::fprintf(stderr, "attempt %d: gap %zu is %.1f ms, want %.0f +- %.0f\n", attempt, i, gap, gapMs,
                         toleranceMs);
            return Heard::Late;
        }
    }
    return Heard::Right;
}

// Puts the calling thread at normal priority. A thread takes its starter's scheduling, and the
// Player's clock makes the main thread real-time once a test has played: a thread that only
// makes load would then starve every core it may run on, the program's threads and JACK's with it.
inline void atNormalPriority()
{
    sched_param sp{};
    sp.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &sp);
}

// How starved the machine leaves this process: a thread that asks to sleep 1 ms and notes how
// much later it wakes, for as long as the probe lives. With `realtime` it runs at the real-time
// priority the Player's clock asks for, so it stands for that clock's thread on the machine.
class LoadProbe {
public:
    explicit LoadProbe(bool realtime = false) : thread_([this, realtime] {
        if (realtime) {
            sched_param sp{};
            sp.sched_priority = realtime::Priority;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
        } else {
            atNormalPriority();  // an ordinary thread, whatever thread starts the probe
        }
        run();
    })
    {
    }
    ~LoadProbe()
    {
        stop_ = true;
        thread_.join();
    }
    LoadProbe(const LoadProbe &) = delete;
    LoadProbe &operator=(const LoadProbe &) = delete;
    double worstLateMs() const { return double(worstUs_.load()) / 1000.0; }
    // The worst since the last call, and starts anew.
    double takeWorstLateMs() { return double(worstUs_.exchange(0)) / 1000.0; }

private:
    void run()
    {
        using namespace std::chrono;
        while (!stop_) {
            const auto t = Clock::now();
            std::this_thread::sleep_for(milliseconds(1));
            const long late = long(duration_cast<microseconds>(Clock::now() - t - milliseconds(1)).count());
            long worst = worstUs_.load();
            while (late > worst && !worstUs_.compare_exchange_weak(worst, late)) {
            }
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<long> worstUs_{0};
    std::thread thread_;
};

// A machine busy with other work, for as long as it lives: one thread spinning on each
// processor this process may run on, each at normal priority (as other programs' work runs).
class MachineLoad {
public:
    MachineLoad()
    {
        cpu_set_t cpus;
        const int n = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                atNormalPriority();
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~MachineLoad()
    {
        stop_ = true;
        for (std::thread &t : threads_)
            t.join();
    }
    MachineLoad(const MachineLoad &) = delete;
    MachineLoad &operator=(const MachineLoad &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// What a timing attempt saw of the load, from the program's side.
struct LoadSeen {
    bool clockTicked = false;      // the Player's own clock ran (else an outside clock drove it)
    double clockLateMs = 0;        // its latest tick against the tick's deadline
    double deliverySpreadMs = 0;   // how unevenly JACK carried the note-ons it sent
};
// The program under test, watched through an attempt.
class ProgramWatch {
public:
    virtual ~ProgramWatch() = default;
    virtual void restart() = 0;  // an attempt begins
    virtual LoadSeen seen(const std::vector<Listener::Timed> &got) = 0;
    // What the program sent in the attempt, as a listener beside it would have heard it.
    virtual std::vector<Listener::Timed> sent() = 0;
};

// The attempts of a test that judges timing. Right notes on time pass at once. Otherwise the
// test's check runs again on what the program sent, at the times it sent them. Notes the program
// sent wrong or missing fail the test, whatever the load; so do notes it sent late while its
// clock kept time, and messages JACK lost while nothing was starved. The rest is the machine:
// the program's clock ran a tick more than StarvedMs late, JACK carried the messages more
// unevenly than two periods, or a sleeping thread here (where the outside keyboards and clocks
// of the tests send from) woke more than StarvedMs late. Such an attempt is tried again, and
// when every attempt ends so the test is skipped with the figures, counted apart from failures.
class TimedAttempts {
public:
    static constexpr double StarvedMs = 4;
    static constexpr double PeriodMs = 256 * 1000.0 / 48000;  // the server's period (scripts/test)

    explicit TimedAttempts(ProgramWatch *program = nullptr) : program_(program) {}

    // Starts the next attempt; false once one passed or none are left.
    bool next()
    {
        if (passed_ || attempt_ >= Attempts)
            return false;
        ++attempt_;
        probe_.emplace();
        if (program_)
            program_->restart();
        return true;
    }
    int attempt() const { return attempt_; }

    // Judges the current attempt: `check` tells what the listener heard (`got`). Heard wrong,
    // the same check runs on what the program itself sent, at the times it sent them: the
    // program's own record tells its faults from what a starved server or listener lost.
    template <class Check>
    void judge(const std::vector<Listener::Timed> &got, Check check)
    {
        const double probeLate = probe_ ? probe_->worstLateMs() : 0;
        probe_.reset();
        const Heard h = check(got);
        if (h == Heard::Right) {
            passed_ = true;
            return;
        }
        if (!program_) {
            judge(h, h, LoadSeen{}, probeLate);
            return;
        }
        std::fprintf(stderr, "attempt %d: the program's own sends:\n", attempt_);
        judge(h, check(program_->sent()), program_->seen(got), probeLate);
    }

private:
    void judge(Heard heard, Heard sent, const LoadSeen &l, double probeLate)
    {
        const bool starved = l.deliverySpreadMs > 2 * PeriodMs || l.clockLateMs > StarvedMs || probeLate > StarvedMs;
        std::fprintf(stderr,
                     "attempt %d: heard %s, sent %s (clock %s %.1f ms late, JACK delivery spread %.1f ms, "
                     "a 1 ms sleep here %.1f ms late)\n",
                     attempt_, name(heard), name(sent), l.clockTicked ? "ticks up to" : "idle,", l.clockLateMs,
                     l.deliverySpreadMs, probeLate);
        if (sent == Heard::WrongNotes) {
            wrong_ = true;  // the program's own fault, whatever the load
        } else if (sent == Heard::Late && !starved) {
            lateQuiet_ = true;
        } else if (heard == Heard::WrongNotes && sent == Heard::Right && !starved) {
            lost_ = true;  // JACK lost or doubled messages on a machine that kept time
        } else {
            starved_ = true;
            figures_ = "heard " + std::string(name(heard)) + ", sent " + name(sent) + "; clock up to " +
                       std::to_string(l.clockLateMs) + " ms late, JACK delivery spread " +
                       std::to_string(l.deliverySpreadMs) + " ms, a 1 ms sleep " + std::to_string(probeLate) +
                       " ms late";
        }
    }
    static const char *name(Heard h)
    {
        return h == Heard::Right ? "right" : h == Heard::Late ? "late" : "wrong or missing notes";
    }

public:
    // Passes, fails or skips the test by what its attempts heard.
    void conclude()
    {
        if (passed_)
            return;
        if (wrong_ || lateQuiet_ || lost_ || !starved_) {
            ADD_FAILURE() << "no attempt of " << attempt_ << " heard the right notes on time"
                          << (wrong_ ? " (the program sent notes missing or out of place)" : "")
                          << (lateQuiet_ ? " (sent late while the program's clock and JACK kept time)" : "")
                          << (lost_ ? " (JACK lost messages on a machine that kept time)" : "");
            return;
        }
        GTEST_SKIP() << "the machine was too loaded to judge the timing: the right notes came late in every "
                        "attempt, the last with "
                     << figures_;
    }

private:
    ProgramWatch *program_;
    std::optional<LoadProbe> probe_;
    int attempt_ = 0;
    bool passed_ = false, wrong_ = false, lateQuiet_ = false, lost_ = false, starved_ = false;
    std::string figures_;
};

// Sets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    bool had_ = false;
    std::string old_;
};

// A test that opens JACK clients of a server of its own runs in a process of its own once other
// tests have run in this one: the JACK client library does not bear clients of two servers in
// one process after one of them has gone (the process thread of a client the program left on the
// main server crashes as the test's own clients open). This same executable is started again
// with only this test selected and OwnProcessVar naming it, which makes it run in place there;
// its output goes straight through, and its verdict is this test's: a failure fails it, a skip
// skips it with the reason given there.
inline constexpr const char *OwnProcessVar = "QUORVANTIX_E2E_OWN_PROCESS";

// Whether a test other than the running one has run in this process (in any round of a repeat).
inline bool anotherTestRanHere()
{
    const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
    const ::testing::TestInfo *current = unit->current_test_info();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const ::testing::TestSuite *suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const ::testing::TestInfo *info = suite->GetTestInfo(t);
            if (info != current && info->result()->start_timestamp() != 0)
                return true;
        }
    }
    return false;
}

// How a process ended, from its wait status.
inline std::string howEnded(int status)
{
    return WIFSIGNALED(status) ? "died by signal " + std::to_string(WTERMSIG(status))
                               : "exited " + std::to_string(WEXITSTATUS(status));
}

// How a run of this executable apart ended: its wait status, and what its report (GoogleTest's
// XML) says of the test `test`: whether it ran, failed, or skipped, and the skip's message.
struct ApartRun {
    pid_t pid = -1;
    bool started = false;
    int status = 0;
    bool ran = false, failed = false, skipped = false;
    std::string reason;

    std::string ended() const { return howEnded(status); }
};

// This executable started again with `filter` (OwnProcessVar naming `test` when `marked`), its
// output passed through (or into `outFile`), and waited for; what it says of `test` (a name of
// the filter).
inline ApartRun runApart(const std::string &filter, const std::string &test, bool marked = true,
                         const std::string &outFile = "")
{
    const std::string report = "/tmp/" + unique("qv-apart") + ".xml";
    std::remove(report.c_str());
    // This environment with the marker, without a shard of a sharded run (which could leave
    // the selected test out).
    const std::string marker = std::string(OwnProcessVar) + "=" + test;
    std::vector<char *> envp;
    if (marked)
        envp.push_back(const_cast<char *>(marker.c_str()));
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, OwnProcessVar, std::strlen(OwnProcessVar)) != 0 &&
            std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const int out = outFile.empty() ? -1 : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // An earlier program test may have made this thread real-time: the child starts as an
    // ordinary process, as it would on its own.
    const pid_t pid = launch("/proc/self/exe",
                             {"/proc/self/exe", "--gtest_filter=" + filter, "--gtest_output=xml:" + report},
                             {.out = out, .err = out, .deathSignal = SIGKILL, .envp = envp.data(), .ordinary = true});
    if (out >= 0)
        close(out);
    ApartRun r;
    r.pid = pid;
    if (pid < 0)
        return r;
    while (waitpid(pid, &r.status, 0) < 0)
        if (errno != EINTR)
            return r;
    r.started = true;
    std::ifstream in(report);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(report.c_str());
    const size_t dot = test.find('.');
    const std::string name = "<testcase name=\"" + test.substr(dot + 1) + "\"",
                      suite = "classname=\"" + test.substr(0, dot) + "\"";
    size_t at = xml.find(name);
    while (at != std::string::npos && xml.substr(at, xml.find('>', at) - at).find(suite) == std::string::npos)
        at = xml.find(name, at + 1);
    if (at == std::string::npos)
        return r;
    const size_t close = xml.find("</testcase>", at);
    const std::string entry = xml.substr(at, close == std::string::npos ? std::string::npos : close - at);
    r.ran = entry.find("status=\"run\"") != std::string::npos;
    r.failed = entry.find("<failure") != std::string::npos;
    r.skipped = !r.failed && entry.find("<skipped") != std::string::npos;
    if (r.skipped) {
        const size_t from = entry.find("<![CDATA["), to = entry.find("]]>");
        if (from != std::string::npos && to != std::string::npos && from < to)
            r.reason = entry.substr(from + 9, to - from - 9);
    }
    return r;
}

// At the start of such a test: true when it ran apart (the caller returns at once, its verdict
// given), false when it is to run here (the first test of this process, or the one run apart).
inline bool ranInAProcessOfItsOwn()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    const char *marker = std::getenv(OwnProcessVar);
    if ((marker && marker == test) || !anotherTestRanHere())
        return false;
    std::fprintf(stderr, "%s runs in a process of its own: other tests ran in this one\n", test.c_str());
    const ApartRun r = runApart(test, test);
    if (!r.started)
        ADD_FAILURE() << test << ": its own process did not start";
    else if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
        ADD_FAILURE() << test << " in its own process: " << r.ended();
    else if (!r.ran)
        ADD_FAILURE() << test << ": its own process ran no such test";
    else if (r.skipped)
        [&] { GTEST_SKIP() << "in its own process: " << r.reason; }();
    return true;
}


// Collects what our input callback gets (it runs on JACK's thread).
struct Inbox {
    std::mutex mutex;
    std::vector<uint32_t> shorts;
    std::vector<std::pair<MidiInKind, Bytes>> sysex;

    static void callback(MidiHandle, MidiInKind kind, void *user, uintptr_t p1, uint32_t)
    {
        auto *self = static_cast<Inbox *>(user);
        std::lock_guard lock(self->mutex);
        if (kind == MidiInKind::Data) {
            self->shorts.push_back(uint32_t(p1));
        } else if (kind == MidiInKind::LongData || kind == MidiInKind::LongError) {
            const auto *hdr = reinterpret_cast<const MidiHdr *>(p1);
            self->sysex.emplace_back(kind, Bytes(hdr->data, hdr->data + hdr->bytesRecorded));
        }
    }
    size_t shortCount()
    {
        std::lock_guard lock(mutex);
        return shorts.size();
    }
    size_t sysexCount()
    {
        std::lock_guard lock(mutex);
        return sysex.size();
    }
};


template <class T>
inline void report(int attempt, const std::vector<T> &got, const std::vector<T> &expected)
{
    if (got != expected)
        std::fprintf(stderr, "attempt %d: %zu of %zu messages, not as sent\n", attempt, got.size(), expected.size());
}


} // namespace e2e
