// Two copies of the whole program playing on one JACK server whose shutdown hangs, round after
// round: the server is asked to end (SIGTERM), stopped in the middle of its shutdown (SIGSTOP)
// for a while, then killed, and a new server started under the same name. Each copy is the
// program as a musician starts it (its own start-up, main loop and signal handling, the client
// name every copy is given, so one has it and the other is numbered), in a child process of
// its own; each chose a synth of its own (a jack_midi_dump) under "Midi Out", runs its clock and
// plays a chord every 100 ms throughout. Every round: neither copy crashed, each is back under
// the name it had and connected to its own synth by itself, the synth hears it again, and over
// the outage its error output carries at most one line of the JACK library's (which, left to
// itself, prints line after line while the server is away). Over the rounds neither copy's threads
// nor open files grow, and each ends with exit status 0 when its main window closes.
// CI runs a few rounds; QUORVANTIX_E2E_HANG_ROUNDS asks for more, and QUORVANTIX_E2E_HANG_LOAD
// keeps every processor of the test busy meanwhile.
#include "e2e/ports_jack.h"
#include "e2e/program_child.h"
#include "mainwindow/SignalExit.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>

using namespace e2e;

namespace {

constexpr const char *ProgHangChildFlag = "QUORVANTIX_E2E_PROG_HANG_CHILD";  // the starting test's pid
constexpr const char *ProgHangSynthVar = "QUORVANTIX_E2E_PROG_HANG_SYNTH";
constexpr const char *ProgHangEndVar = "QUORVANTIX_E2E_PROG_HANG_END";  // a file: close the window
// The name the program gives its JACK client; a second copy on the server gets it numbered.
const std::vector<std::string> Names{"Quorvantix", "Quorvantix-01"};

// The musician in the child: once the synth is listed, chooses it under "Midi Out", starts the
// clock and plays a chord every 100 ms, each let go 50 ms later; closes the main window when told.
void playChordsThroughTheRestarts()
{
    const std::string synth = std::getenv(ProgHangSynthVar), end = std::getenv(ProgHangEndVar);
    auto *poll = new QTimer();
    poll->setInterval(25);
    auto round = std::make_shared<int>(-1);  // -1 until the synth is chosen
    QObject::connect(poll, &QTimer::timeout, [=] {
        if (*round < 0) {
            if (!Form1 || !Form1->widget()->isVisible())
                return;
            Form1->PortMenuPopup();  // the menu opens: its items are the devices listed now
            const int device = findOutput(midiBackend(), synth);
            if (device < 0)
                return;
            Form1->MidiOutItemClick(device);
            midiplayer->Timer1->setEnabled(true);
            say(std::string("chosen ") + (Form1->midiOutItems[size_t(device)]->Checked() ? "ticked" : "unticked"));
            *round = 0;
            return;
        }
        const int r = ++*round, root = 48 + (r / 4) % 24;
        if (r % 4 == 0)
            for (int note : {root, root + 4, root + 7})
                LayoutForm->NoteOnNorva(note, 100, 1);
        else if (r % 4 == 2)
            for (int note : {root, root + 4, root + 7})
                LayoutForm->NoteOff(note, 0, 1);
        if (std::ifstream(end).good()) {
            poll->stop();
            closeMainWindowAnsweringYes();
        }
    });
    poll->start();
}

}  // namespace

TEST(ProgramHangChild, RunsTheProgram)
{
    if (!startedAsChild(ProgHangChildFlag))
        GTEST_SKIP() << "runs only as a child of ProgramHang";
    playChordsThroughTheRestarts();
    exitOnQuitSignals();  // as main() does
    runProgramToItsEnd();
}

TEST(ProgramHang, TwoCopiesOfTheProgramPlayOnThroughServersThatHangInTheirShutdown)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    if (ranInAProcessOfItsOwn())
        return;
    HangRounds hang("prog-hang");
    PrivateServer &jackd = hang.jackd;
    const int rounds = hang.rounds;
    ASSERT_TRUE(jackd.start());
    const std::string end = "/tmp/" + unique("qv-phang") + ".end";
    std::remove(end.c_str());
    AtEnd ending{[&] {
        if (jackd.running())
            kill(jackd.pid(), SIGCONT);
        std::remove(end.c_str());
    }};
    std::array<std::string, 2> synthNames;
    std::array<std::unique_ptr<Listener>, 2> synths;
    std::array<std::unique_ptr<ProgramChild>, 2> copies;
    for (size_t i = 0; i < 2; ++i) {
        synthNames[i] = unique("qv-phang-synth") + "-" + std::to_string(i);
        synths[i] = std::make_unique<Listener>(synthNames[i]);
        ASSERT_TRUE(synths[i]->waitUntilReady()) << "synth " << i << " did not start";
        copies[i] = std::make_unique<ProgramChild>(
            "ProgramHangChild.RunsTheProgram", ProgHangChildFlag,
            ProgramChild::Env{{ProgHangSynthVar, synths[i]->port()},
                              {ProgHangEndVar, end},
                              {"QUORVANTIX_MIDI_API", "jack"},
                              {"QT_QPA_PLATFORM", "offscreen"}},
            "qv-phang-copy" + std::to_string(i));
        ASSERT_TRUE(copies[i]->started());
    }
    for (size_t i = 0; i < 2; ++i)
        ASSERT_TRUE(waitFor([&] { return !copies[i]->lines().last("chosen ").empty() || !copies[i]->alive(); },
                            std::chrono::milliseconds(60000)))
            << "copy " << i << " did not choose its synth";
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(copies[i]->lines().last("chosen "), "chosen ticked") << "copy " << i;

    // Both copies back with their synths, and heard there; each copy as the server shows it is
    // the client connected to its synth.
    const auto bothBack = [&](std::vector<std::string> &names) {
        names = feeding({synths[0]->port(), synths[1]->port()}, Names);
        if (names[0].empty() || names[1].empty()) {
            // Whose port is missing tells a copy that did not come back from a synth that did not.
            JackClient look(unique("qv-phang-look"));
            std::string listed;
            for (const std::string &port : {Names[0] + ":Quorvantix", Names[1] + ":Quorvantix", synths[0]->port(),
                                            synths[1]->port()})
                listed += " " + port + (look.client && jack_port_by_name(look.client, port.c_str()) ? "" : " (missing)");
            return ::testing::AssertionFailure() << "not back with their synths: '" << names[0] << "', '" << names[1]
                                                 << "'; ports:" << listed;
        }
        for (size_t i = 0; i < 2; ++i)
            if (!waitFor([&] { return synths[i]->noteOns() >= 2; }, std::chrono::milliseconds(10000)))
                return ::testing::AssertionFailure() << "synth " << i << " does not hear copy " << i;
        return ::testing::AssertionSuccess();
    };
    std::vector<std::string> had;
    ASSERT_TRUE(bothBack(had));
    ASSERT_NE(had[0], had[1]);

    std::array<ProcessLoad, 2> first;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::array<size_t, 2> linesBefore;
        for (size_t i = 0; i < 2; ++i) {
            linesBefore[i] = copies[i]->errors().all().size();
            synths[i].reset();
        }
        const int hungMs = killInItsShutdown(jackd, round);
        ASSERT_TRUE(copies[0]->alive());
        ASSERT_TRUE(copies[1]->alive());
        ASSERT_TRUE(jackd.start());
        for (size_t i = 0; i < 2; ++i)
            synths[i] = std::make_unique<Listener>(synthNames[i]);
        std::vector<std::string> now;
        EXPECT_TRUE(bothBack(now));
        EXPECT_EQ(now, had) << "each copy keeps its name";
        ASSERT_TRUE(copies[0]->alive());
        ASSERT_TRUE(copies[1]->alive());
        // What the outage put on each copy's error output: the JACK library's first line only.
        std::array<std::string, 2> told;
        for (size_t i = 0; i < 2; ++i) {
            const std::vector<std::string> lines = copies[i]->errors().all();
            for (size_t l = linesBefore[i]; l < lines.size(); ++l)
                told[i] += "\n  " + lines[l];
            EXPECT_LE(lines.size() - linesBefore[i], 1u) << "copy " << i << " printed over the outage:" << told[i];
        }
        if (round == 1)
            first = {copies[0]->load(), copies[1]->load()};
        std::fprintf(stderr, "round %d: the server hung %d ms; both copies back as %s and %s; they printed:%s%s\n",
                     round, hungMs, now[0].c_str(), now[1].c_str(), told[0].c_str(), told[1].c_str());
    }
    for (size_t i = 0; i < 2; ++i) {
        const ProcessLoad last = copies[i]->load();
        std::fprintf(stderr, "copy %zu: threads %d -> %d, open files %d -> %d after round 1 and round %d\n", i,
                     first[i].threads, last.threads, first[i].files, last.files, rounds);
        EXPECT_LE(last.threads, first[i].threads + 1) << "copy " << i << "'s threads grow";
        EXPECT_LE(last.files, first[i].files + 2) << "copy " << i << "'s open files grow";
    }
    hang.tell(rounds);

    std::ofstream(end) << "end\n";
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(copies[i]->endsWithZero());
}
