// The JACK backend when its server stops answering, dies or restarts, end to end on a JACK
// server of each test's own with outside listeners (jack_midi_dump) standing for synths:
// - a server stopped by SIGSTOP holds no device call of the caller's thread (choices and closes
//   of both directions, the lists, a new backend's first listing), the menus' text says it does
//   not answer, and after SIGCONT the chosen output plays again and a choice JACK turns down is
//   told then;
// - on a server that answers, what is sent right after a choice reaches the chosen device, and
//   a choice JACK turns down is told through the change listener;
// - notes that sounded when the server died get their note-offs when the synth is back (also
//   one the output took and that server never played: it waits on the next server until the
//   synth is connected there), and what waited through a stall is not played late all at once:
//   the late note-on is dropped and the note its late note-off would have ended is released;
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
        if ((ranApart = ranInAProcessOfItsOwn()))
            return;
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

    bool ranApart = false;  // the test ran in a process of its own: nothing is left to do here
    PrivateServer jackd{"ports-stall"};
    EnvVar server{"JACK_DEFAULT_SERVER", jackd.name()};
    EnvVar noReservation{"JACK_NO_AUDIO_RESERVATION", "1"};
};

// Counts the change listener's calls (made on the backend's thread).
struct Told {
    std::atomic<int> count{0};
    std::function<void()> listener()
    {
        return [this] { ++count; };
    }
};

// Waits until the backend tells of a choice it turned down and returns it (handle 0: none).
MidiChoiceFailure awaitTurnedDown(MidiBackend &backend)
{
    std::vector<MidiChoiceFailure> got;
    waitFor([&] { return !(got = backend.takeChoiceFailures()).empty(); }, std::chrono::milliseconds(10000));
    return got.empty() ? MidiChoiceFailure{} : got.front();
}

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
    if (ranApart)
        return;
    Listener synth(unique("qv-stall-synth"));
    ASSERT_TRUE(synth.waitUntilReady());
    // A keyboard, and a program whose port is listed but which does not run yet: JACK refuses
    // to connect it.
    const std::string keysName = unique("qv-stall-keys"), idleName = unique("qv-stall-idle");
    JackClient keys(keysName, true), idle(idleName, true);
    ASSERT_TRUE(keys.client && idle.client);
    ASSERT_TRUE(keys.activate());
    auto backend = makeJackBackend(unique("qv-stall"));
    MidiHandle h = openListedOutput(*backend, synth.port());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
    ASSERT_TRUE(synth.waitUntilHeard(onBytes(60)));
    int keysDevice = -2, idleDevice = -2;
    ASSERT_TRUE(waitFor([&] {
        return (keysDevice = findInput(*backend, keysName + ":out")) >= 0 &&
               (idleDevice = findInput(*backend, idleName + ":out")) >= 0;
    }));

    Told told;
    backend->setChangeListener(told.listener());
    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    // The calls run on a thread standing for the program's clock; this one waits for it with a
    // bound, so a call that never returns fails the test instead of holding it.
    CallTimes times;
    std::string problem, secondProblem;
    std::unique_ptr<MidiBackend> second;
    MidiHandle reopened = 0, in = 0;
    int openedIn = -1, reopenedIn = -1;
    Inbox inbox;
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
        openedIn = times("openInput", [&] { return backend->openInput(keysDevice, &Inbox::callback, &inbox, in); });
        times("closeInput", [&] { return backend->closeInput(in); });
        reopenedIn = times("openInput", [&] { return backend->openInput(idleDevice, &Inbox::callback, &inbox, in); });
        second = makeJackBackend(unique("qv-stall-2"));
        times("a new backend's first listing", [&] { return second->outputCount(); });
        secondProblem = times("a new backend's systemProblem", [&] { return second->systemProblem(); });
        done = true;
    });
    const bool returned = waitFor([&] { return done.load(); }, std::chrono::milliseconds(20000));
    kill(jackd.pid(), SIGCONT);
    caller.join();
    ASSERT_TRUE(returned) << "a device call did not return while the server was stopped";
    // Far below a tick of the program's clock (22 ms), whatever the server does.
    EXPECT_LE(times.longestMs, 20) << "the longest device call: " << times.longest;
    EXPECT_EQ(problem, JackNotAnswering);
    // A menu opened before the new backend's first look came back says something true.
    EXPECT_TRUE(secondProblem == JackAsking || secondProblem == JackNotAnswering) << '"' << secondProblem << '"';
    EXPECT_EQ(openedIn, midierr::Ok) << backend->errorText(openedIn);
    EXPECT_EQ(reopenedIn, midierr::Ok) << "the answer comes later: " << backend->errorText(reopenedIn);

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
    // The input chosen while the server was stopped is turned down once it answers, and told.
    const int toldBefore = told.count.load();
    const MidiChoiceFailure turned = awaitTurnedDown(*backend);
    EXPECT_EQ(turned.handle, in);
    EXPECT_FALSE(turned.output);
    EXPECT_NE(backend->errorText(turned.error).find(idleName + ":out"), std::string::npos)
        << backend->errorText(turned.error);
    EXPECT_GT(toldBefore, 0) << "the change listener was not told";
    backend->setChangeListener({});
    backend->closeInput(in);
}

// On a server that answers, a choice returns before the device is connected: what is sent right
// after it still reaches the chosen synth (and not the one chosen before), and a choice JACK turns
// down (a program whose port is listed but which does not run yet) is told when the answer comes,
// for the handle it was made with, naming the device; the output is then connected to nobody.
TEST_F(PortsOnOwnServer, AChoiceIsAnsweredLaterAndWhatFollowsItReachesTheDevice)
{
    if (ranApart)
        return;
    Listener first(unique("qv-choice-first")), second(unique("qv-choice-second"));
    ASSERT_TRUE(first.waitUntilReady() && second.waitUntilReady());
    const std::string idleName = unique("qv-choice-idle");
    JackClient idle(idleName);
    ASSERT_TRUE(idle.client);
    ASSERT_TRUE(jack_port_register(idle.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
    const std::string ours = unique("qv-choice");
    auto backend = makeJackBackend(ours);
    Told told;
    backend->setChangeListener(told.listener());
    int a = -2, b = -2, refused = -2;
    ASSERT_TRUE(waitFor([&] {
        return (a = findOutput(*backend, first.port())) >= 0 && (b = findOutput(*backend, second.port())) >= 0 &&
               (refused = findOutput(*backend, idleName + ":in")) >= 0;
    }));

    struct Case {
        const char *what;
        int device;
        Listener *hears;
        Listener *hearsNot;
    };
    const Case cases[] = {
        {"the first choice", a, &first, nullptr},
        {"a change to another synth", b, &second, &first},
        {"back again", a, &first, &second},
    };
    MidiHandle h = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        if (h)
            ASSERT_EQ(backend->closeOutput(h), midierr::Ok);
        ASSERT_EQ(backend->openOutput(c.device, h), midierr::Ok);
        const int note = 60 + int(i);
        ASSERT_EQ(backend->sendShort(h, on(note)), midierr::Ok);
        ASSERT_EQ(backend->sendShort(h, off(note)), midierr::Ok);
        EXPECT_TRUE(c.hears->waitUntilHeard(onBytes(note)) && c.hears->waitUntilHeard(offBytes(note)))
            << "heard " << testing::PrintToString(c.hears->heard());
        if (c.hearsNot) {
            const std::vector<Bytes> old = c.hearsNot->heard();
            EXPECT_EQ(std::count(old.begin(), old.end(), onBytes(note)), 0) << testing::PrintToString(old);
        }
    }
    EXPECT_TRUE(backend->takeChoiceFailures().empty());

    ASSERT_EQ(backend->closeOutput(h), midierr::Ok);
    const int toldBefore = told.count.load();
    ASSERT_EQ(backend->openOutput(refused, h), midierr::Ok) << "the answer comes later";
    const MidiChoiceFailure turned = awaitTurnedDown(*backend);
    EXPECT_EQ(turned.handle, h);
    EXPECT_TRUE(turned.output);
    EXPECT_NE(backend->errorText(turned.error).find(idleName + ":in"), std::string::npos) << backend->errorText(turned.error);
    EXPECT_GT(told.count.load(), toldBefore) << "the change listener was not told";
    JackClient look(unique("qv-choice-look"));
    EXPECT_FALSE(look.connected(ours + ":Quorvantix", idleName + ":in"));
    backend->setChangeListener({});
    backend->closeOutput(h);
}

// A synth that outlives the server (or comes back with it): the note it sounded when the
// server died gets its note-off once the server and the synth are back, before anything else.
// The musician lets go once the server is gone, or while it is stopped just before it dies: the
// output then took the note-off, which that server never played and the next one must not play
// before the synth is connected there.
TEST_F(PortsOnOwnServer, TheNoteSoundingWhenTheServerDiesIsReleasedWhenTheSynthIsBack)
{
    if (ranApart)
        return;
    struct Case {
        const char *what;
        const char *stem;
        bool whileStopped;
    };
    const Case cases[] = {
        {"let go once the server is gone", "qv-owed", false},
        {"let go while it is stopped, just before it dies", "qv-carry", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = unique(std::string(c.stem) + "-synth");
        auto synth = std::make_unique<Listener>(name);
        ASSERT_TRUE(synth->waitUntilReady());
        auto backend = makeJackBackend(unique(c.stem));
        const MidiHandle h = openListedOutput(*backend, synth->port());
        ASSERT_NE(h, 0u);
        ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
        ASSERT_TRUE(synth->waitUntilHeard(onBytes(60)));
        if (c.whileStopped) {
            ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
            ASSERT_EQ(backend->sendShort(h, off(60)), midierr::Ok);
            // The output's thread takes it at once, the server still counting as running. Our
            // output is mostly back on the next server before it is too late to play (a
            // second); when not, it is given back as late and owed, as in the first case.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        killServer();
        synth.reset();
        if (!c.whileStopped) {
            ASSERT_TRUE(waitFor([&] { return backend->systemProblem() == JackNotRunning; },
                                std::chrono::milliseconds(10000)));
            EXPECT_EQ(backend->sendShort(h, off(60)), midierr::Ok);
        }

        ASSERT_TRUE(jackd.start());
        synth = std::make_unique<Listener>(name);
        ASSERT_TRUE(synth->waitUntilReady());
        EXPECT_TRUE(synth->waitUntilHeard(offBytes(60), std::chrono::milliseconds(15000)))
            << "heard " << testing::PrintToString(synth->heard());
        backend->sendShort(h, on(64));
        ASSERT_TRUE(synth->waitUntilHeard(onBytes(64)));
        const std::vector<Bytes> heard = synth->heard();
        EXPECT_EQ(heard.front(), offBytes(60)) << "the owed note-off goes first: " << testing::PrintToString(heard);
        backend->closeOutput(h);
    }
}

// Through a stall longer than a message may wait, what waited is not written late into one
// period: the note-on is dropped, and the note its note-off would have ended is released.
TEST_F(PortsOnOwnServer, WhatWaitedThroughAStallIsNotPlayedLate)
{
    if (ranApart)
        return;
    Listener synth(unique("qv-late-synth"));
    ASSERT_TRUE(synth.waitUntilReady());
    auto backend = makeJackBackend(unique("qv-late"));
    const MidiHandle h = openListedOutput(*backend, synth.port());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(backend->sendShort(h, on(60)), midierr::Ok);
    ASSERT_TRUE(synth.waitUntilHeard(onBytes(60)));

    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    // A period the server began before it stopped still runs in our client and the synth (JACK
    // wakes one client from another): what is sent once our thread has waited on the server
    // long enough to tell has missed it.
    ASSERT_TRUE(waitFor([&] { return backend->systemProblem() == JackNotAnswering; }, std::chrono::milliseconds(5000)));
    const auto sentAt = Clock::now();
    backend->sendShort(h, off(60));
    backend->sendShort(h, on(64));
    // Stopped until what was sent is older than a message may wait (a second), short of the
    // stall that would take the server as gone.
    while (msSince(sentAt) < 1300)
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
    if (ranApart)
        return;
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
    if (ranApart)
        return;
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
