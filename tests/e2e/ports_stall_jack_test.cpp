// The JACK backend when its server stops answering, dies or restarts, end to end on a JACK
// server of each test's own with outside listeners (jack_midi_dump) standing for synths:
// - a server stopped by SIGSTOP holds no device call of the caller's thread (close, open, the
//   lists, a new backend's first listing), the menus' text says it does not answer, and after
//   SIGCONT the chosen output plays again;
// - notes that sounded when the server died get their note-offs when the synth is back, and
//   what waited through a stall is not played late all at once: the late note-on is dropped and
//   the note its late note-off would have ended is released;
// - a connection to the chosen synth that a patchbay cut stays cut until the synth's port
//   appears again;
// - two copies keep their client names over ten server restarts.
#include "e2e/ports_jack.h"
#include "mididevice/JackBackend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sys/wait.h>

using namespace e2e;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// How many entries a folder of /proc/self has (the process's threads, its open files).
size_t entriesOf(const char *folder)
{
    const std::filesystem::directory_iterator entries(folder);
    return size_t(std::distance(begin(entries), end(entries)));
}

class PortsOnOwnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUORVANTIX_E2E"))
            GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
        ASSERT_TRUE(jackd.start());
    }
    void TearDown() override
    {
        if (jackd.running())
            kill(jackd.pid(), SIGCONT);
    }
    // Kills the server at once, as a crash would.
    void killServer()
    {
        kill(jackd.pid(), SIGKILL);
        waitpid(jackd.pid(), nullptr, 0);
        jackd.forget();
    }
    // Waits until `backend` lists `port` as an output and chooses it.
    static MidiHandle openListedOutput(MidiBackend &backend, const std::string &port)
    {
        int device = -2;
        if (!waitFor([&] { return (device = findOutput(backend, port)) >= 0; }, std::chrono::milliseconds(10000)))
            return 0;
        MidiHandle h = 0;
        return backend.openOutput(device, h) == midierr::Ok ? h : 0;
    }

    PrivateServer jackd{"ports-stall"};
    EnvVar server{"JACK_DEFAULT_SERVER", jackd.name()};
    EnvVar noReservation{"JACK_NO_AUDIO_RESERVATION", "1"};
};

uint32_t on(int note) { return 0x640090u | uint32_t(note) << 8; }
uint32_t off(int note) { return 0x80u | uint32_t(note) << 8; }
Bytes onBytes(int note) { return {0x90, uint8_t(note), 100}; }
Bytes offBytes(int note) { return {0x80, uint8_t(note), 0}; }

// The device calls the caller's thread makes, each timed.
struct CallTimes {
    std::string longest;
    double longestMs = 0;
    template <class F>
    auto operator()(const char *name, F f)
    {
        const auto t = Clock::now();
        auto r = f();
        const double ms = msSince(t);
        if (ms > longestMs) {
            longestMs = ms;
            longest = name;
        }
        return r;
    }
};

}  // namespace

TEST_F(PortsOnOwnServer, AStoppedServerHoldsNoDeviceCallAndTheOutputPlaysAfterItGoesOn)
{
    Listener synth(unique("qv-stall-synth"));
    ASSERT_TRUE(synth.waitUntilReady());
    auto backend = makeJackBackend(unique("qv-stall"));
    MidiHandle h = openListedOutput(*backend, synth.port());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
    ASSERT_TRUE(synth.waitUntilHeard(onBytes(60)));

    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    // The calls run on a thread standing for the program's clock; this one waits for it with a
    // bound, so a call that never returns fails the test instead of holding it.
    CallTimes times;
    std::string problem, secondProblem;
    std::unique_ptr<MidiBackend> second;
    MidiHandle reopened = 0;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        times("sendShort", [&] { return backend->sendShort(h, off(60)); });
        times("outputCount", [&] { return backend->outputCount(); });
        times("outputName", [&] { return backend->outputName(0).size(); });
        times("inputCount", [&] { return backend->inputCount(); });
        // Asked until our thread has waited on the server long enough to tell.
        const auto end = Clock::now() + std::chrono::seconds(5);
        while ((problem = times("systemProblem", [&] { return backend->systemProblem(); })) != JackNotAnswering &&
               Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        times("closeOutput", [&] { return backend->closeOutput(h); });
        const int device = times("outputCount", [&] { return findOutput(*backend, synth.port()); });
        times("openOutput", [&] { return backend->openOutput(device >= 0 ? device : -1, reopened); });
        second = makeJackBackend(unique("qv-stall-2"));
        times("a new backend's first listing", [&] { return second->outputCount(); });
        secondProblem = times("a new backend's systemProblem", [&] { return second->systemProblem(); });
        done = true;
    });
    const bool returned = waitFor([&] { return done.load(); }, std::chrono::milliseconds(20000));
    kill(jackd.pid(), SIGCONT);
    caller.join();
    ASSERT_TRUE(returned) << "a device call did not return while the server was stopped";
    EXPECT_LE(times.longestMs, 100) << "the longest device call: " << times.longest;
    EXPECT_EQ(problem, JackNotAnswering);
    EXPECT_TRUE(secondProblem.empty() || secondProblem == JackNotAnswering) << secondProblem;

    // Going on, the server serves the chosen output again, and the new backend lists it.
    ASSERT_TRUE(waitFor([&] { return backend->systemProblem().empty(); }, std::chrono::milliseconds(15000)))
        << backend->systemProblem();
    if (reopened == 0 || findOutput(*backend, synth.port()) < 0) {
        backend->closeOutput(reopened);
        reopened = openListedOutput(*backend, synth.port());
    }
    ASSERT_NE(reopened, 0u);
    EXPECT_TRUE(waitFor([&] {
        backend->sendShort(reopened, on(62));
        backend->sendShort(reopened, off(62));
        return synth.waitUntilHeard(onBytes(62), std::chrono::milliseconds(500));
    }, std::chrono::milliseconds(15000))) << "the chosen output plays again";
    EXPECT_TRUE(waitFor([&] { return findOutput(*second, synth.port()) >= 0; }, std::chrono::milliseconds(15000)));
}

// A synth that outlives the server (or comes back with it): the note it sounded when the
// server died gets its note-off once the server and the synth are back, before anything else.
TEST_F(PortsOnOwnServer, TheNoteSoundingWhenTheServerDiesIsReleasedWhenTheSynthIsBack)
{
    const std::string name = unique("qv-owed-synth");
    auto synth = std::make_unique<Listener>(name);
    ASSERT_TRUE(synth->waitUntilReady());
    auto backend = makeJackBackend(unique("qv-owed"));
    const MidiHandle h = openListedOutput(*backend, synth->port());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
    ASSERT_TRUE(synth->waitUntilHeard(onBytes(60)));

    killServer();
    synth.reset();
    ASSERT_TRUE(waitFor([&] { return backend->systemProblem() == JackNotRunning; }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(backend->sendShort(h, off(60)), midierr::Ok);  // the musician lets go meanwhile

    ASSERT_TRUE(jackd.start());
    synth = std::make_unique<Listener>(name);
    ASSERT_TRUE(synth->running());
    EXPECT_TRUE(synth->waitUntilHeard(offBytes(60), std::chrono::milliseconds(15000)))
        << "heard " << testing::PrintToString(synth->heard());
    backend->sendShort(h, on(64));
    ASSERT_TRUE(synth->waitUntilHeard(onBytes(64)));
    const std::vector<Bytes> heard = synth->heard();
    EXPECT_EQ(heard.front(), offBytes(60)) << "the owed note-off goes first: " << testing::PrintToString(heard);
    backend->closeOutput(h);
}

// Through a stall longer than a message may wait, what waited is not written late into one
// period: the note-on is dropped, and the note its note-off would have ended is released.
TEST_F(PortsOnOwnServer, WhatWaitedThroughAStallIsNotPlayedLate)
{
    Listener synth(unique("qv-late-synth"));
    ASSERT_TRUE(synth.waitUntilReady());
    auto backend = makeJackBackend(unique("qv-late"));
    const MidiHandle h = openListedOutput(*backend, synth.port());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
    ASSERT_TRUE(synth.waitUntilHeard(onBytes(60)));

    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    const auto sentAt = Clock::now();
    backend->sendShort(h, off(60));
    backend->sendShort(h, on(64));
    // Stopped until what was sent is older than a message may wait (a second), short of the
    // stall that would take the server as gone.
    while (msSince(sentAt) < 1600)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(jackd.pid(), SIGCONT);
    EXPECT_TRUE(synth.waitUntilHeard(offBytes(60), std::chrono::milliseconds(10000)));
    ASSERT_TRUE(waitFor([&] {
        backend->sendShort(h, on(70));
        backend->sendShort(h, off(70));
        return synth.waitUntilHeard(onBytes(70), std::chrono::milliseconds(300));
    }, std::chrono::milliseconds(10000)));
    const std::vector<Bytes> heard = synth.heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), onBytes(64)), 0) << "played late: " << testing::PrintToString(heard);
    backend->closeOutput(h);
}

// A patchbay (or the musician in one) cuts our connection to the chosen synth: it stays cut
// while other ports come and go, and is made again when the synth's port appears again.
TEST_F(PortsOnOwnServer, APatchbaysCutStandsUntilTheSynthsPortAppearsAgain)
{
    const std::string name = unique("qv-cut-synth"), ours = unique("qv-cut");
    auto synth = std::make_unique<Listener>(name);
    ASSERT_TRUE(synth->waitUntilReady());
    auto backend = makeJackBackend(ours);
    const MidiHandle h = openListedOutput(*backend, synth->port());
    ASSERT_NE(h, 0u);
    JackClient look(unique("qv-cut-look"));
    ASSERT_TRUE(look.client);
    const std::string ourOut = ours + ":Quorvantix";
    ASSERT_TRUE(look.sees(ourOut, synth->port(), true));

    ASSERT_EQ(run({"jack_disconnect", ourOut, synth->port()}), 0);
    ASSERT_TRUE(look.sees(ourOut, synth->port(), false));
    // Other ports come and go; the backend lists each, so it has looked at its ports since.
    for (int i = 1; i <= 2; ++i) {
        Listener other(unique("qv-cut-other") + "-" + std::to_string(i));
        ASSERT_TRUE(waitFor([&] { return findOutput(*backend, other.port()) >= 0; }, std::chrono::milliseconds(10000)));
        ASSERT_TRUE(settle(look, "qv-cut", synth->port()));
        EXPECT_FALSE(look.connected(ourOut, synth->port())) << "the cut was undone after port " << i;
    }

    synth.reset();
    ASSERT_TRUE(look.sees(ourOut, name + ":input", false));
    ASSERT_TRUE(waitFor([&] { return findOutput(*backend, name + ":input") < 0; }));
    synth = std::make_unique<Listener>(name);
    EXPECT_TRUE(look.sees(ourOut, synth->port(), true)) << "the synth that came back is connected again";
    backend->closeOutput(h);
}

// Two copies of the program on one server, each playing to a synth of its own: over ten
// restarts each comes back under the client name it had, so connections made by name (a
// patchbay's, and each copy's own to its synth) keep each copy with its synth. A client of the
// test's own is opened on each new server while the copies may still hold clients of the old
// one, as another program's client in the same process would be; the process crashed when a
// copy then closed an old client. The clients of the servers that went away keep no threads
// and no open files.
TEST_F(PortsOnOwnServer, TwoCopiesKeepTheirNamesOverTenRestarts)
{
    const std::string ours = unique("qv-twin");
    std::vector<std::unique_ptr<Listener>> synths;
    std::vector<std::unique_ptr<MidiBackend>> copies;
    std::vector<MidiHandle> handles;
    for (int i = 0; i < 2; ++i) {
        synths.push_back(std::make_unique<Listener>(unique("qv-twin-synth") + "-" + std::to_string(i)));
        ASSERT_TRUE(synths.back()->waitUntilReady());
        copies.push_back(makeJackBackend(ours));
        handles.push_back(openListedOutput(*copies.back(), synths.back()->port()));
        ASSERT_NE(handles.back(), 0u);
    }
    // Which client each copy got, told by the synth its port is connected to.
    const auto clientOf = [&](JackClient &look, int copy) -> std::string {
        for (const std::string &client : {ours, ours + "-01"})
            if (look.connected(client + ":Quorvantix", synths[size_t(copy)]->port()))
                return client;
        return "";
    };
    std::string had[2];
    {
        JackClient look(unique("qv-twin-look"));
        ASSERT_TRUE(look.client);
        ASSERT_TRUE(waitFor([&] { return !(had[0] = clientOf(look, 0)).empty() && !(had[1] = clientOf(look, 1)).empty(); }));
        ASSERT_NE(had[0], had[1]);
    }
    const size_t threadsBefore = entriesOf("/proc/self/task"), filesBefore = entriesOf("/proc/self/fd");
    for (int restart = 1; restart <= 10; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        for (auto &s : synths)
            s.reset();
        jackd.stop();
        ASSERT_TRUE(waitFor([&] { return copies[0]->systemProblem() == JackNotRunning && copies[1]->systemProblem() == JackNotRunning; }));
        ASSERT_TRUE(jackd.start());
        for (int i = 0; i < 2; ++i)
            synths[size_t(i)] = std::make_unique<Listener>(unique("qv-twin-synth") + "-" + std::to_string(i));
        JackClient look(unique("qv-twin-look"));
        ASSERT_TRUE(look.client);
        std::string now[2];
        EXPECT_TRUE(waitFor([&] { return !(now[0] = clientOf(look, 0)).empty() && !(now[1] = clientOf(look, 1)).empty(); },
                            std::chrono::milliseconds(15000)));
        EXPECT_EQ(now[0], had[0]);
        EXPECT_EQ(now[1], had[1]);
    }
    // Four clients went with each server: what each kept would be 40 at least.
    size_t threads = 0, files = 0;
    EXPECT_TRUE(waitFor([&] {
        return (threads = entriesOf("/proc/self/task")) <= threadsBefore + 4 &&
               (files = entriesOf("/proc/self/fd")) <= filesBefore + 8;
    }, std::chrono::milliseconds(10000))) << "threads " << threadsBefore << " -> " << threads << ", open files "
                                           << filesBefore << " -> " << files;
    for (int i = 0; i < 2; ++i)
        copies[size_t(i)]->closeOutput(handles[size_t(i)]);
}
