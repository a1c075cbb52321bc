// End to end through a running JACK server (scripts/test starts one with the dummy driver
// and sets QUORVANTIX_E2E), at the device layer: our output heard by an outside listener
// (jack_midi_dump), and an outside sender heard by our input.
#include "common/RealtimeAllowed.h"
#include "e2e/jack_support.h"
#include "e2e/ports_jack.h"
#include "mididevice/RtMidiBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace e2e;

namespace {

class JackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUORVANTIX_E2E"))
            GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
        client = unique("qv-e2e");
        backend = makeRtMidiBackend(MidiApiChoice::Jack, client);
    }

    // Our port as the user wires it (device -1), or connected by us to the chosen device.
    // Returns what the listener heard once it heard `expected` messages (or gave up waiting).
    std::vector<Bytes> exchangeWithListener(bool chooseDevice, const std::vector<uint32_t> &messages, bool reset,
                                            int attempt, size_t expected)
    {
        Listener listener(unique("qv-dump") + "-" + std::to_string(attempt));
        EXPECT_TRUE(listener.waitUntilReady());
        int device = -2;
        EXPECT_TRUE(waitFor([&] { return (device = findOutput(*backend, listener.port())) >= 0; }));
        MidiHandle h = 0;
        const int err = backend->openOutput(chooseDevice ? device : -1, h);
        EXPECT_EQ(err, midierr::Ok) << backend->errorText(err);
        if (err)
            return {};
        if (!chooseDevice) {
            EXPECT_TRUE(waitFor([&] { return connect(client + ":Quorvantix", listener.port()); }));
        }
        for (uint32_t m : messages)
            EXPECT_EQ(backend->sendShort(h, m), midierr::Ok);
        if (reset) {
            EXPECT_EQ(backend->resetOutput(h), midierr::Ok);
        }
        EXPECT_EQ(backend->closeOutput(h), midierr::Ok); // what was queued before close still goes out
        waitFor([&] { return listener.heard().size() >= expected; }, std::chrono::milliseconds(3000));
        return listener.heard();
    }

    std::string client;
    std::unique_ptr<MidiBackend> backend;
};

} // namespace

// The note-off for a note never played (3D) does not go on the wire.
TEST_F(JackEndToEnd, OurPortReachesAnOutsideListener)
{
    const std::vector<Bytes> expected{{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}, {0xC3, 0x05}};
    std::vector<Bytes> got;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        got = exchangeWithListener(false, {0x00643C90, 0x00003C80, 0x00003D80, 0x000005C3}, false, attempt, expected.size());
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(JackEndToEnd, ChosenDeviceGetsNotesAndTheReset)
{
    std::vector<Bytes> expected{{0x91, 0x3C, 0x50}};
    for (uint8_t ch = 0; ch < 16; ++ch) {
        if (ch == 1)
            expected.push_back({0x81, 0x3C, 0x00});
        expected.push_back({uint8_t(0xB0 | ch), 64, 0});
        expected.push_back({uint8_t(0xB0 | ch), 123, 0});
    }
    std::vector<Bytes> got;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        got = exchangeWithListener(true, {0x00503C91}, true, attempt, expected.size());
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(JackEndToEnd, OutsideSenderReachesOurPort)
{
    Bytes sysex(2500);
    for (size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = uint8_t(i % 128);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const std::vector<MidiInKind> kinds{MidiInKind::LongData, MidiInKind::LongError, MidiInKind::LongError};

    bool whole = false;
    for (int attempt = 1; attempt <= Attempts && !whole; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Inbox inbox;
        MidiHandle h = 0;
        // Our port is made on the backend's own thread: the sender connects once it is there.
        ASSERT_EQ(backend->openInput(-1, &Inbox::callback, &inbox, h), midierr::Ok);
        std::vector<Bytes> storage(3, Bytes(1024));
        MidiHdr hdrs[3];
        for (int i = 0; i < 3; ++i) {
            hdrs[i].data = storage[size_t(i)].data();
            hdrs[i].bufferLength = 1024;
            ASSERT_EQ(backend->prepareSysexBuffer(h, &hdrs[i]), midierr::Ok);
            ASSERT_EQ(backend->addSysexBuffer(h, &hdrs[i]), midierr::Ok);
        }
        ASSERT_EQ(backend->startInput(h), midierr::Ok);

        const std::string senderClient = unique("qv-send") + "-" + std::to_string(attempt);
        OutsideSender sender(senderClient);
        ASSERT_TRUE(waitFor([&] { return connect(senderClient + ":out", client + " In:Quorvantix"); }));
        const uint8_t note[] = {0x90, 0x40, 0x50};
        sender.out.sendMessage(note, sizeof note);
        sender.out.sendMessage(&sysex);
        waitFor([&] { return inbox.shortCount() >= 1 && inbox.sysexCount() >= 3; }, std::chrono::milliseconds(2000));
        ASSERT_EQ(backend->closeInput(h), midierr::Ok); // no callback after this

        Bytes joined;
        std::vector<MidiInKind> gotKinds;
        for (const auto &[kind, bytes] : inbox.sysex) {
            gotKinds.push_back(kind);
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        whole = inbox.shorts == std::vector<uint32_t>{0x504090} && gotKinds == kinds && joined == sysex;
        if (!whole)
            std::fprintf(stderr, "attempt %d: %zu short messages, %zu sysex buffers, %zu sysex bytes\n", attempt,
                         inbox.shorts.size(), inbox.sysex.size(), joined.size());
    }
    EXPECT_TRUE(whole) << "every attempt lost messages";
}

TEST_F(JackEndToEnd, ChosenInputDeviceIsConnectedForUs)
{
    const std::vector<uint32_t> expected{0xF8, 0x7F249A};
    std::vector<uint32_t> got;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::string senderClient = unique("qv-send") + "-" + std::to_string(attempt);
        OutsideSender sender(senderClient);
        int device = -2;
        ASSERT_TRUE(waitFor([&] { return (device = findInput(*backend, senderClient + ":out")) >= 0; }));

        Inbox inbox;
        MidiHandle h = 0;
        ASSERT_EQ(backend->openInput(device, &Inbox::callback, &inbox, h), midierr::Ok);
        ASSERT_EQ(backend->startInput(h), midierr::Ok);
        // The backend connects the device on its own thread: the device plays once it is.
        if (!connectedSoon(senderClient + ":out")) {
            backend->closeInput(h);
            std::fprintf(stderr, "attempt given up: the device was not connected\n");
            continue;
        }
        const uint8_t clock[] = {0xF8};
        const uint8_t note[] = {0x9A, 0x24, 0x7F};
        sender.out.sendMessage(clock, 1);
        sender.out.sendMessage(note, 3);
        waitFor([&] { return inbox.shortCount() >= 2; }, std::chrono::milliseconds(2000));
        ASSERT_EQ(backend->closeInput(h), midierr::Ok);
        got = inbox.shorts;
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}

// A burst far larger than JACK takes in one period arrives whole and in order, while
// sending it costs the caller next to nothing (not asserted; see bench/).
TEST_F(JackEndToEnd, FloodArrivesWholeAndInOrder)
{
    constexpr int Notes = 12000;
    struct Received {
        std::vector<uint32_t> messages = std::vector<uint32_t>(Notes + 100);
        std::atomic<size_t> count{0};
    };
    const auto receive = [](double, std::vector<unsigned char> *m, void *user) {
        auto *r = static_cast<Received *>(user);
        const size_t i = r->count.load(std::memory_order_relaxed);
        if (i < r->messages.size() && m->size() == 3) {
            r->messages[i] = uint32_t((*m)[0]) | uint32_t((*m)[1]) << 8 | uint32_t((*m)[2]) << 16;
            r->count.store(i + 1, std::memory_order_release);
        }
    };
    std::vector<uint32_t> expected;
    for (int i = 0; i < Notes; ++i)
        expected.push_back(uint32_t(0x90 | (i % 16)) | uint32_t(i % 128) << 8 | uint32_t(1 + i % 127) << 16);

    bool whole = false;
    for (int attempt = 1; attempt <= 3 && !whole; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::string receiverClient = unique("qv-recv") + "-" + std::to_string(attempt);
        Received received;
        RtMidiIn receiver(RtMidi::UNIX_JACK, receiverClient);
        receiver.setCallback(receive, &received);
        receiver.openVirtualPort("in");

        MidiHandle h = 0;
        ASSERT_EQ(backend->openOutput(-1, h), midierr::Ok);
        ASSERT_TRUE(waitFor([&] { return connect(client + ":Quorvantix", receiverClient + ":in"); }));
        for (uint32_t message : expected)
            ASSERT_EQ(backend->sendShort(h, message), midierr::Ok);
        waitFor([&] { return received.count.load() >= size_t(Notes); }, std::chrono::milliseconds(5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(backend->closeOutput(h), midierr::Ok);
        receiver.closePort();

        const size_t count = received.count.load(std::memory_order_acquire);
        received.messages.resize(count);
        whole = received.messages == expected;
        report(attempt, received.messages, expected);
    }
    EXPECT_TRUE(whole) << "every attempt lost messages";
}

// A device change on a busy machine: the note-off handed to the old synth right before it is
// let go reaches it (closing delivers what was handed to it first), and the new synth hears
// only what follows. The new synth is played once JACK shows it connected, as a musician hears
// it answer: the server itself may take a second to connect it on a machine this busy, and what
// waited that long is dropped, not played late.
TEST_F(JackEndToEnd, ADeviceChangeOnABusyMachineEndsTheOldSynthsNote)
{
    Listener first(unique("qv-change-first")), second(unique("qv-change-second"));
    ASSERT_TRUE(first.waitUntilReady() && second.waitUntilReady());
    int a = -2, b = -2;
    ASSERT_TRUE(waitFor([&] {
        return (a = findOutput(*backend, first.port())) >= 0 && (b = findOutput(*backend, second.port())) >= 0;
    }));
    JackClient look(unique("qv-change-look"));
    ASSERT_TRUE(look.client);
    MidiHandle h = 0;
    ASSERT_EQ(backend->openOutput(a, h), midierr::Ok);
    ASSERT_TRUE(look.sees(client + ":Quorvantix", first.port(), true));
    ASSERT_EQ(backend->sendShort(h, 0x00643C90), midierr::Ok);
    ASSERT_TRUE(first.waitUntilHeard({0x90, 0x3C, 0x64}));
    {
        MachineLoad busy;
        ASSERT_EQ(backend->sendShort(h, 0x00003C80), midierr::Ok);
        ASSERT_EQ(backend->closeOutput(h), midierr::Ok);
        ASSERT_EQ(backend->openOutput(b = findOutput(*backend, second.port()), h), midierr::Ok);
        EXPECT_TRUE(look.sees(client + ":Quorvantix", second.port(), true));
        ASSERT_EQ(backend->sendShort(h, 0x00643E90), midierr::Ok);
    }
    EXPECT_TRUE(first.waitUntilHeard({0x80, 0x3C, 0x00})) << "the old synth's note ends";
    EXPECT_TRUE(second.waitUntilHeard({0x90, 0x3E, 0x64}));
    ASSERT_EQ(backend->closeOutput(h), midierr::Ok);
    const std::vector<Bytes> old = first.readThrough(PortResetEnd, std::chrono::milliseconds(3000));
    EXPECT_EQ(std::count(old.begin(), old.end(), Bytes{0x90, 0x3E, 0x64}), 0) << "the old synth hears nothing after";
}

// Device choices one after another while ports come and go (each wakes the backend's own
// thread, which then asks the server about it): every choice connects, and the server keeps our
// clients. JACK takes a client's requests over one socket, so two threads asking at once garble
// both and the server drops the client.
TEST_F(JackEndToEnd, DeviceChoicesWhilePortsComeAndGoKeepOurClients)
{
    // Thousands of choices in a row: made at normal priority, as the musician's clicks are. A
    // thread an earlier test of this process made real-time would keep the backend's own thread
    // from carrying them out, which is not what this test judges.
    atNormalPriority();
    Listener synth(unique("qv-choices"));
    ASSERT_TRUE(synth.waitUntilReady());
    int device = -2;
    ASSERT_TRUE(waitFor([&] { return (device = findOutput(*backend, synth.port())) >= 0; }));
    JackClient look(unique("qv-choices-look"));
    ASSERT_TRUE(look.client);
    const std::string ours = client + ":Quorvantix";
    ASSERT_TRUE(jack_port_by_name(look.client, ours.c_str()));
    std::atomic<bool> done{false};
    std::thread comings([&] {  // another program's port, made and dropped again and again
        atNormalPriority();  // load only
        JackClient other(unique("qv-choices-other"));
        if (other.client)
            other.activate();
        while (!done && other.client) {
            if (jack_port_t *p = jack_port_register(other.client, "p", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0))
                jack_port_unregister(other.client, p);
        }
    });
    int failed = 0, rounds = 0;
    std::string why;
    for (const auto end = Clock::now() + std::chrono::seconds(4); Clock::now() < end; ++rounds) {
        MidiHandle h = 0;
        const int err = backend->openOutput(device, h);
        if (err) {
            ++failed;
            why = backend->errorText(err);
            continue;
        }
        backend->closeOutput(h);
    }
    done = true;
    comings.join();
    EXPECT_EQ(failed, 0) << "of " << rounds << " choices; the last said: " << why;
    EXPECT_TRUE(jack_port_by_name(look.client, ours.c_str())) << "our output port is gone";
    MidiHandle h = 0;
    ASSERT_EQ(backend->openOutput(device, h), midierr::Ok);
    ASSERT_EQ(backend->sendShort(h, 0x00647F90), midierr::Ok);
    EXPECT_TRUE(synth.waitUntilHeard({0x90, 0x7F, 0x64}));
    backend->closeOutput(h);
}

// A JACK server that goes away while we play never hangs the program: RtMidi then waits
// without end for room in its buffer, but sends still return at once and closing gives
// up on the stuck output.
//
// It runs in a process of its own (a fresh run of this executable, as a death test does): the
// JACK library keeps state about the server it lost, and the output left stuck inside RtMidi
// stays behind, so the process that saw the server go never runs another test. The whole
// executable then runs in any order.
namespace {

// The scenario; its result is the child's exit code (0 = passed), its reason on stderr.
int serverGoingAway()
{
    auto fail = [](const std::string &why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    };
    PrivateServer server("going");
    EnvVar serverName("JACK_DEFAULT_SERVER", server.name());
    EnvVar noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    if (!server.start())
        return fail("the private JACK server did not start");
    const auto stopServer = [&] { server.stop(); };
    std::shared_ptr<MidiBackend> going = makeRtMidiBackend(MidiApiChoice::Jack, unique("qv-going-client"));
    MidiHandle h = 0;
    const int err = going->openOutput(-1, h);
    if (err) {
        stopServer();
        return fail(going->errorText(err));
    }
    stopServer();

    // The player owns what it uses, so that it can be left behind if it hangs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread player([going = std::move(going), h, done]() mutable {
        for (int i = 0; i < 20000; ++i) // more than every buffer on the way holds
            going->sendShort(h, uint32_t(0x90 | (i % 16)) | uint32_t(i % 128) << 8 | 0x400000u);
        going->closeOutput(h);
        going.reset();
        *done = true;
    });
    if (!waitFor([&] { return done->load(); }, std::chrono::milliseconds(20000))) {
        player.detach();
        return fail("sending or closing hung after the JACK server went away");
    }
    player.join();
    return 0;
}

} // namespace

TEST_F(JackEndToEnd, ServerGoingAwayNeverHangsUs)
{
    // The child runs only this test, from the start; it ends without running the exit-time
    // clean-up of what the lost server left behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(::_exit(serverGoingAway()), ::testing::ExitedWithCode(0), "");
}

// JACK refuses to connect a port whose client is not running yet: the choice is turned down when
// JACK answers and says so, naming the device, instead of calling the listed device's number out
// of range. Once the client runs, the same choice connects.
TEST_F(JackEndToEnd, AConnectionJackRefusesIsToldAsSuch)
{
    const std::string name = unique("qv-idle");
    JackClient idle(name, true);
    ASSERT_TRUE(idle.client);
    int device = -2;
    ASSERT_TRUE(waitFor([&] { return (device = findInput(*backend, name + ":out")) >= 0; }));
    Inbox inbox;
    MidiHandle h = 0;
    const int err = backend->openInput(device, &Inbox::callback, &inbox, h);
    EXPECT_EQ(err, midierr::Ok) << "the answer comes later: " << backend->errorText(err);
    std::vector<MidiChoiceFailure> turned;
    ASSERT_TRUE(waitFor([&] { return !(turned = backend->takeChoiceFailures()).empty(); }));
    EXPECT_EQ(turned[0].handle, h);
    EXPECT_NE(turned[0].error, midierr::BadDeviceId) << backend->errorText(turned[0].error);
    EXPECT_NE(backend->errorText(turned[0].error).find(name + ":out"), std::string::npos)
        << backend->errorText(turned[0].error);
    if (h)
        backend->closeInput(h);

    ASSERT_TRUE(idle.activate());
    ASSERT_TRUE(waitFor([&] { return (device = findInput(*backend, name + ":out")) >= 0; }));
    const int again = backend->openInput(device, &Inbox::callback, &inbox, h);
    EXPECT_EQ(again, midierr::Ok) << backend->errorText(again);
    JackClient look(name + "-look");
    EXPECT_TRUE(look.sees(name + ":out", client + " In:Quorvantix", true));
    EXPECT_TRUE(backend->takeChoiceFailures().empty());
    if (h)
        backend->closeInput(h);
    EXPECT_TRUE(look.sees(name + ":out", client + " In:Quorvantix", false));
}

// A connection a patchbay made to our input port stays when the same device is chosen and then
// given up: only a connection we made is undone.
TEST_F(JackEndToEnd, ChoosingADeviceThePatchbayConnectedLeavesItsConnection)
{
    const std::string keys = unique("qv-patched");
    JackClient sender(keys, true);
    ASSERT_TRUE(sender.client);
    ASSERT_TRUE(sender.activate());
    Inbox inbox;
    MidiHandle h = 0;
    ASSERT_EQ(backend->openInput(-1, &Inbox::callback, &inbox, h), midierr::Ok); // our port is made
    ASSERT_EQ(backend->closeInput(h), midierr::Ok);
    const std::string ours = client + " In:Quorvantix";
    // The backend makes its port on a thread of its own: the patchbay connects once it is there.
    ASSERT_TRUE(waitFor([&] { return connect(keys + ":out", ours); }));
    int device = -2;
    ASSERT_TRUE(waitFor([&] { return (device = findInput(*backend, keys + ":out")) >= 0; }));
    ASSERT_EQ(backend->openInput(device, &Inbox::callback, &inbox, h), midierr::Ok);
    ASSERT_EQ(backend->closeInput(h), midierr::Ok);
    ASSERT_TRUE(settle(sender, keys, ours));
    EXPECT_TRUE(sender.connected(keys + ":out", ours));
}

// A JACK server restarted under us (a patchbay changing the buffer size, a sound server
// restart): the next choices work again in both directions on the new server, and the backend
// ends cleanly. In a process of its own, as above.
namespace {

int serverRestart()
{
    auto fail = [](const std::string &why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    };
    PrivateServer server("restart");
    EnvVar serverName("JACK_DEFAULT_SERVER", server.name());
    EnvVar noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    const auto startServer = [&] { return server.start(); };
    const auto stopServer = [&] { server.stop(); };
    if (!startServer())
        return fail("the private JACK server did not start");
    const std::string ours = unique("qv-restart-client");
    auto backend = makeRtMidiBackend(MidiApiChoice::Jack, ours);
    Inbox inbox;
    MidiHandle in = 0, out = 0;
    if (backend->openInput(-1, &Inbox::callback, &inbox, in) || backend->startInput(in) ||
        backend->openOutput(-1, out) || backend->sendShort(out, 0x00643C90))
        return fail("nothing opened on the first server");
    stopServer();
    if (!startServer())
        return fail("the private JACK server did not start again");

    backend->resetOutput(out);
    backend->closeInput(in);
    backend->closeOutput(out);
    // Our ports come back by themselves. Only then does this process open clients of its own:
    // the JACK library holds every open in the process while it closes the clients of the
    // server that went away, which the backend does meanwhile.
    if (!waitFor([&] { return backend->systemProblem().empty(); }, std::chrono::milliseconds(10000)))
        return fail("our ports did not come back on the new server");
    int result = 0;
    {
        const std::string keys = unique("qv-restart-keys");
        OutsideSender sender(keys);
        int device = -2;
        if (!waitFor([&] { return (device = findInput(*backend, keys + ":out")) >= 0; }))
            return fail("the keyboard on the new server is not listed");
        const int err = backend->openInput(device, &Inbox::callback, &inbox, in);
        if (err)
            return fail("choosing the keyboard again: " + backend->errorText(err));
        backend->startInput(in);
        // The musician plays until a note arrives: a connection is live from the server's
        // next period on, and a note sent in the period it was made in is not carried.
        const uint8_t note[] = {0x90, 0x40, 0x50};
        if (!waitFor(
                [&] {
                    if (inbox.shortCount() >= 1)
                        return true;
                    sender.out.sendMessage(note, 3);
                    std::this_thread::sleep_for(std::chrono::milliseconds(90));
                    return inbox.shortCount() >= 1;
                },
                std::chrono::milliseconds(3000)))
            result = fail("no note arrived from the keyboard on the new server");
        backend->closeInput(in);
    }
    Listener listener(unique("qv-restart-dump"));
    if (!listener.waitUntilReady())
        return fail("the listener never took a connection");
    int device = -2;
    if (!waitFor([&] { return (device = findOutput(*backend, listener.port())) >= 0; }))
        return fail("the listener is not listed");
    const int err = backend->openOutput(device, out);
    if (err)
        return fail("choosing the listener: " + backend->errorText(err));
    // Played once JACK shows the listener connected (a busy server may take a second to
    // connect it, and what waited that long is dropped, not played late); closing right after
    // the send: what was handed over still reaches the listener.
    if (!JackClient(unique("qv-restart-look")).sees(ours + ":Quorvantix", listener.port(), true))
        return fail("the listener was never connected");
    backend->sendShort(out, 0x00643C90);
    backend->closeOutput(out);
    if (!waitFor([&] { return listener.heardMessage({0x90, 0x3C, 0x64}); }, std::chrono::milliseconds(3000)))
        result = fail("the listener on the new server heard nothing");
    backend.reset(); // ends cleanly, the first server's clients never closed
    return result;
}

} // namespace

TEST_F(JackEndToEnd, AServerRestartLeavesBothDirectionsWorking)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(::_exit(serverRestart()), ::testing::ExitedWithCode(0), "");
}

// The backend's own thread connects a chosen device, and the first notes after a choice wait
// for it: once the clock runs real-time, so does that thread, below the clock, whether it began
// before or after the clock asked; with QUORVANTIX_REALTIME=0 it stays ordinary. Seen on that
// thread itself, which tells the change listener of a device that came. Each case in a process
// of its own, as the clock's request holds for the process's life.
namespace {

struct BackendThreadCase {
    const char *name;
    bool startedFirst;  // the backend's thread began before the clock asked
    bool optOut;        // QUORVANTIX_REALTIME=0
};

const BackendThreadCase kBackendThreadCases[] = {
    {"begun before the clock asks", true, false},
    {"begun after the clock asks", false, false},
    {"real-time turned off", true, true},
};

// The scheduling of the thread that last told the listener, and how often it told.
struct SchedTold {
    std::atomic<int> calls{0}, policy{-1}, priority{-1};
    void note()
    {
        sched_param sp{};
        sched_getparam(0, &sp);
        priority = sp.sched_priority;
        policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
        ++calls;
    }
};

int backendThreadCase(const BackendThreadCase &c)
{
    const auto fail = [](const std::string &why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    };
    if (c.optOut)
        setenv("QUORVANTIX_REALTIME", "0", 1);
    auto told = std::make_shared<SchedTold>();
    auto backend = makeRtMidiBackend(MidiApiChoice::Jack, unique("qv-rt-backend"));
    backend->setChangeListener([told] { told->note(); });
    if (c.startedFirst && !waitFor([&] { return backend->outputCount() >= 0 && told->calls > 0; }))
        return fail("the backend never told its first listing");
    if (realtime::request() == c.optOut)
        return fail("the clock's request was not answered as the case wants");
    const int before = told->calls;
    const std::string device = unique("qv-rt-device");
    JackClient keys(device, true);
    if (!keys.activate())
        return fail("the device's client did not start");
    if (!waitFor([&] { return findInput(*backend, device + ":out") >= 0 && told->calls > before; }))
        return fail("the backend never told of the device");
    const int policy = told->policy, priority = told->priority;
    const bool right = c.optOut ? policy == SCHED_OTHER
                                : policy == SCHED_FIFO && priority > 0 && priority < realtime::Priority;
    if (!right)
        return fail("the backend's thread runs policy " + std::to_string(policy) + " at " + std::to_string(priority) +
                    ", the clock SCHED_FIFO at " + std::to_string(realtime::Priority));
    return 0;
}

} // namespace

TEST_F(JackEndToEnd, TheBackendsThreadFollowsTheClockBelowIt)
{
    if (!realtimeAllowedHere())
        GTEST_SKIP() << "this system gives no real-time scheduling";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const BackendThreadCase &c : kBackendThreadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(::_exit(backendThreadCase(c)), ::testing::ExitedWithCode(0), "");
    }
}
