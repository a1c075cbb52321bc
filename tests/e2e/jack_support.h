// What the JACK end-to-end tests share: outside programs (jack_midi_dump, jack_connect)
// started without a shell, an outside sender, a collecting input callback, waiting with a
// limit, and attempts that survive a loaded machine. Every name carries the process id, so
// parallel test processes never meet.
#pragma once

#include "mididevice/MidiDevice.h"

#include <RtMidi.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace e2e {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;


inline std::string unique(const std::string &stem)
{
    return stem + "-" + std::to_string(getpid());
}

// Starts a program (found on PATH) with its output in `outFile`; returns its pid or -1.
inline pid_t start(const std::vector<std::string> &args, const std::string &outFile = "/dev/null")
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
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
struct OutsideSender {
    RtMidiOut out;
    explicit OutsideSender(const std::string &client) : out(RtMidi::UNIX_JACK, client) { out.openVirtualPort("out"); }
    ~OutsideSender()
    {
        out.closePort();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

// jack_midi_dump as an outside listener; its port is `<name>:input`.
class Listener {
public:
    // With `timed` each message keeps its time: frames since the listener started.
    explicit Listener(const std::string &name, bool timed = false)
        // Under `timeout`, so a crashed test leaves no listener behind; it passes our
        // SIGTERM on to the listener.
        : name_(name), file_("/tmp/" + name + ".dump"),
          pid_(start(timed ? std::vector<std::string>{"timeout", "120", "jack_midi_dump", "-a", name}
                           : std::vector<std::string>{"timeout", "120", "jack_midi_dump", name},
                     file_))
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
    // active, and JACK refuses a connection made in between.
    bool waitUntilReady()
    {
        OutsideSender probe(name_ + "-probe");
        return waitFor([&] { return connect(name_ + "-probe:out", port()); });
    }

    struct Timed {
        double frames = 0;  // 0 unless the listener was started timed
        Bytes bytes;
    };
    // Stops the listener and returns the messages it printed, as bytes with their times.
    std::vector<Timed> stopAndReadTimed()
    {
        stop();
        std::vector<Timed> messages;
        std::ifstream in(file_);
        std::string line;
        while (std::getline(in, line)) {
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
    // Stops the listener and returns the messages it printed, as bytes.
    std::vector<Bytes> stopAndRead()
    {
        std::vector<Bytes> messages;
        for (Timed &t : stopAndReadTimed())
            messages.push_back(std::move(t.bytes));
        return messages;
    }

private:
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

// Whether the first notes heard are `want`, each `gapMs` after the one before within
// `toleranceMs`; what differs goes to stderr, naming the attempt.
inline bool heardInSteps(const HeardNotes &h, const std::vector<int> &want, double gapMs, double toleranceMs,
                         int attempt)
{
    if (h.notes.size() < want.size()) {
        std::fprintf(stderr, "attempt %d: %zu note-ons\n", attempt, h.notes.size());
        return false;
    }
    if (!std::equal(want.begin(), want.end(), h.notes.begin())) {
        std::fprintf(stderr, "attempt %d: notes not in the expected order\n", attempt);
        return false;
    }
    for (size_t i = 1; i < want.size(); ++i) {
        const double gap = h.ms[i] - h.ms[i - 1];
        if (std::fabs(gap - gapMs) > toleranceMs) {
            std::fprintf(stderr, "attempt %d: gap %zu is %.1f ms, want %.0f +- %.0f\n", attempt, i, gap, gapMs,
                         toleranceMs);
            return false;
        }
    }
    return true;
}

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

// A loaded machine makes JACK drop whole periods (xruns), and with them every message of
// the period, or deliver a period twice; so each exchange gets a few attempts, of which one
// must deliver exactly what was sent. Disturbed attempts are reported.
constexpr int Attempts = 3;

template <class T>
inline void report(int attempt, const std::vector<T> &got, const std::vector<T> &expected)
{
    if (got != expected)
        std::fprintf(stderr, "attempt %d: %zu of %zu messages, not as sent\n", attempt, got.size(), expected.size());
}


} // namespace e2e
