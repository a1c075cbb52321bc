// Two copies playing on one JACK server whose shutdown hangs: the server is asked to end
// (SIGTERM), stopped in the middle of its shutdown (SIGSTOP) for a while, then killed, and a new
// server started, round after round. Each copy runs in a child process of its own with the
// client name both were given (so one has it and the other is numbered), chooses a synth of its
// own (a jack_midi_dump) and plays a note every 20 ms throughout. Every round both copies live
// on, come back under the client names they had, and are connected to their own synths again.
// CI runs a few rounds; QUORVANTIX_E2E_HANG_ROUNDS asks for more, and QUORVANTIX_E2E_HANG_LOAD
// keeps every processor of the test busy meanwhile.
#include "e2e/ports_jack.h"
#include "mididevice/JackBackend.h"
#include "mididevice/MidiMessage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace e2e;

namespace {

constexpr const char *HangChildFlag = "QUORVANTIX_E2E_HANG_CHILD"; // the starting test's pid
constexpr const char *HangClientVar = "QUORVANTIX_E2E_HANG_CLIENT";
constexpr const char *HangSynthVar = "QUORVANTIX_E2E_HANG_SYNTH";
constexpr const char *HangEndVar = "QUORVANTIX_E2E_HANG_END"; // a file: end playing

int roundsAsked()
{
    const char *n = std::getenv("QUORVANTIX_E2E_HANG_ROUNDS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 3;
}

}  // namespace

TEST(PortsHangChild, Plays)
{
    const char *parent = std::getenv(HangChildFlag);
    if (!parent)
        GTEST_SKIP() << "runs only as a child of PortsHang";
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != pid_t(std::atol(parent)))
        std::exit(1);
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
    std::printf("ended\n");
}

TEST(PortsHang, TwoCopiesPlayOnThroughServersThatHangInTheirShutdown)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    const int rounds = roundsAsked();
    std::optional<MachineLoad> load;
    if (std::getenv("QUORVANTIX_E2E_HANG_LOAD"))
        load.emplace();
    PrivateServer jackd("ports-hang");
    EnvVar serverName("JACK_DEFAULT_SERVER", jackd.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    ASSERT_TRUE(jackd.start());
    const std::string ours = unique("qv-hang"), end = "/tmp/" + unique("qv-hang") + ".end";
    std::remove(end.c_str());
    std::vector<std::string> synthNames, outFiles;
    std::vector<std::unique_ptr<Listener>> synths;
    pid_t copies[2] = {-1, -1};
    struct Ending {
        std::function<void()> f;
        ~Ending() { f(); }
    } ending{[&] {
        for (pid_t &c : copies)
            if (c > 0) {
                kill(c, SIGKILL);
                waitpid(c, nullptr, 0);
            }
        if (jackd.running())
            kill(jackd.pid(), SIGCONT);
        if (::testing::Test::HasFailure())
            for (const std::string &f : outFiles) {
                std::ifstream in(f);
                for (std::string line; std::getline(in, line);)
                    std::fprintf(stderr, "%s: %s\n", f.c_str(), line.c_str());
            }
        for (const std::string &f : outFiles)
            std::remove(f.c_str());
        std::remove(end.c_str());
    }};
    for (int i = 0; i < 2; ++i) {
        synthNames.push_back(unique("qv-hang-synth") + "-" + std::to_string(i));
        synths.push_back(std::make_unique<Listener>(synthNames.back()));
        ASSERT_TRUE(synths.back()->waitUntilReady());
        outFiles.push_back("/tmp/" + unique("qv-hang-copy") + "-" + std::to_string(i) + ".out");
        EnvVar flag(HangChildFlag, std::to_string(getpid())), c(HangClientVar, ours),
            s(HangSynthVar, synths.back()->port()), e(HangEndVar, end);
        copies[i] = start({"/proc/self/exe", "--gtest_filter=PortsHangChild.Plays"}, outFiles.back());
        ASSERT_GT(copies[i], 0);
    }
    const auto clientOf = [&](JackClient &look, int copy) -> std::string {
        for (const std::string &client : {ours, ours + "-01"})
            if (look.connected(client + ":Quorvantix", synths[size_t(copy)]->port()))
                return client;
        return "";
    };
    const auto bothConnected = [&](std::string (&names)[2]) {
        JackClient look(unique("qv-hang-look"));
        return look.client && waitFor([&] {
                   return !(names[0] = clientOf(look, 0)).empty() && !(names[1] = clientOf(look, 1)).empty();
               }, std::chrono::milliseconds(20000));
    };
    const auto alive = [&](int copy) {
        int status = 0;
        if (waitpid(copies[copy], &status, WNOHANG) != copies[copy])
            return ::testing::AssertionSuccess();
        copies[copy] = -1;
        return ::testing::AssertionFailure()
               << "copy " << copy << (WIFSIGNALED(status) ? " died by signal " + std::to_string(WTERMSIG(status))
                                                          : " exited " + std::to_string(WEXITSTATUS(status)));
    };
    std::string had[2];
    ASSERT_TRUE(bothConnected(had)) << "the copies did not connect to their synths";
    ASSERT_NE(had[0], had[1]);

    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (auto &s : synths)
            s.reset();
        // Asked to end, the server is stopped at a different point of its shutdown each round,
        // left hanging for a while (every third round longer than a close was once given before
        // the next open went ahead), and killed.
        kill(jackd.pid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 7 % 40));
        kill(jackd.pid(), SIGSTOP);
        const int hangMs = round % 3 == 1 ? 3500 + round * 211 % 1500 : 500 + round * 373 % 2500;
        std::this_thread::sleep_for(std::chrono::milliseconds(hangMs));
        kill(jackd.pid(), SIGKILL);
        waitpid(jackd.pid(), nullptr, 0);
        jackd.forget();
        ASSERT_TRUE(alive(0));
        ASSERT_TRUE(alive(1));
        ASSERT_TRUE(jackd.start());
        for (int i = 0; i < 2; ++i)
            synths[size_t(i)] = std::make_unique<Listener>(synthNames[size_t(i)]);
        std::string now[2];
        EXPECT_TRUE(bothConnected(now)) << "the copies are not back with their synths: " << now[0] << ", " << now[1];
        EXPECT_EQ(now[0], had[0]);
        EXPECT_EQ(now[1], had[1]);
        ASSERT_TRUE(alive(0));
        ASSERT_TRUE(alive(1));
        std::fprintf(stderr, "round %d: both copies back as %s and %s\n", round, now[0].c_str(), now[1].c_str());
    }
    std::fprintf(stderr, "%d rounds%s\n", rounds, load ? " under load" : "");

    std::ofstream(end) << "end\n";
    for (pid_t &c : copies) {
        int status = -1;
        const bool ended = waitFor([&] { return waitpid(c, &status, WNOHANG) == c; }, std::chrono::milliseconds(20000));
        ASSERT_TRUE(ended) << "a copy did not end";
        c = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}
