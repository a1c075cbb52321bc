// Two copies playing on one JACK server whose shutdown hangs: the server is asked to end
// (SIGTERM), stopped in the middle of its shutdown (SIGSTOP) for a while, then killed, and a new
// server started, round after round. Each copy runs in a child process of its own with the
// client name both were given (so one has it and the other is numbered), chooses a synth of its
// own (a jack_midi_dump) and plays a note every 20 ms throughout. Every round both copies live
// on, come back under the client names they had, and are connected to their own synths again.
// CI runs a few rounds; QUORVANTIX_E2E_HANG_ROUNDS asks for more, and QUORVANTIX_E2E_HANG_LOAD
// keeps every processor of the test busy meanwhile.
#include "e2e/ports_jack.h"
#include "e2e/program_child.h"
#include "mididevice/JackBackend.h"
#include "mididevice/MidiMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>

using namespace e2e;

namespace {

constexpr const char *HangChildFlag = "QUORVANTIX_E2E_HANG_CHILD"; // the starting test's pid
constexpr const char *HangClientVar = "QUORVANTIX_E2E_HANG_CLIENT";
constexpr const char *HangSynthVar = "QUORVANTIX_E2E_HANG_SYNTH";
constexpr const char *HangEndVar = "QUORVANTIX_E2E_HANG_END"; // a file: end playing

}  // namespace

TEST(PortsHangChild, Plays)
{
    if (!startedAsChild(HangChildFlag))
        GTEST_SKIP() << "runs only as a child of PortsHang";
    const std::string synth = std::getenv(HangSynthVar), end = std::getenv(HangEndVar);
    auto backend = makeJackBackend(std::getenv(HangClientVar));
    MidiHandle h = 0;
    for (int n = 0; !std::ifstream(end).good(); ++n) {
        if (h == 0) {
            const int device = findOutput(*backend, synth);
            if (device >= 0 && backend->openOutput(device, h) != midierr::Ok)
                h = 0;
        } else {
            const uint8_t note = uint8_t(60 + n % 12);
            backend->sendShort(h, packShortMessage(0x90, note, 100));
            backend->sendShort(h, packShortMessage(0x80, note, 0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (h != 0)
        backend->closeOutput(h);
    backend.reset();
    say("ended");
}

TEST(PortsHang, TwoCopiesPlayOnThroughServersThatHangInTheirShutdown)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    if (ranInAProcessOfItsOwn())
        return;
    HangRounds hang("ports-hang");
    PrivateServer &jackd = hang.jackd;
    const int rounds = hang.rounds;
    ASSERT_TRUE(jackd.start());
    const std::string ours = unique("qv-hang"), end = "/tmp/" + unique("qv-hang") + ".end";
    std::remove(end.c_str());
    AtEnd ending{[&] {
        if (jackd.running())
            kill(jackd.pid(), SIGCONT);
        std::remove(end.c_str());
    }};
    std::vector<std::string> synthNames;
    std::vector<std::unique_ptr<Listener>> synths;
    std::array<std::unique_ptr<ProgramChild>, 2> copies;
    for (int i = 0; i < 2; ++i) {
        synthNames.push_back(unique("qv-hang-synth") + "-" + std::to_string(i));
        synths.push_back(std::make_unique<Listener>(synthNames.back()));
        ASSERT_TRUE(synths.back()->waitUntilReady());
        copies[size_t(i)] = std::make_unique<ProgramChild>(
            "PortsHangChild.Plays", HangChildFlag,
            ProgramChild::Env{{HangClientVar, ours}, {HangSynthVar, synths.back()->port()}, {HangEndVar, end}},
            "qv-hang-copy" + std::to_string(i));
        ASSERT_TRUE(copies[size_t(i)]->started());
    }
    const auto connected = [&] { return feeding({synths[0]->port(), synths[1]->port()}, {ours, ours + "-01"}); };
    const std::vector<std::string> had = connected();
    ASSERT_TRUE(!had[0].empty() && !had[1].empty()) << "the copies did not connect to their synths";
    ASSERT_NE(had[0], had[1]);

    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (auto &s : synths)
            s.reset();
        killInItsShutdown(jackd, round);
        ASSERT_TRUE(copies[0]->alive());
        ASSERT_TRUE(copies[1]->alive());
        ASSERT_TRUE(jackd.start());
        for (int i = 0; i < 2; ++i)
            synths[size_t(i)] = std::make_unique<Listener>(synthNames[size_t(i)]);
        const std::vector<std::string> now = connected();
        EXPECT_EQ(now, had) << "each copy is back with its synth under the name it had";
        ASSERT_TRUE(copies[0]->alive());
        ASSERT_TRUE(copies[1]->alive());
        std::fprintf(stderr, "round %d: both copies back as %s and %s\n", round, now[0].c_str(), now[1].c_str());
    }
    hang.tell(rounds);

    std::ofstream(end) << "end\n";
    for (auto &copy : copies)
        EXPECT_TRUE(copy->endsWithZero());
}
