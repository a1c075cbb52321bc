// A "Midi Out" choice made while the JACK server does not answer (stopped by SIGSTOP, as a
// server wedged in its shutdown or starved by the machine is), and made once more at once, holds
// no tick of the program's clock so long that the clock starts its schedule anew, by the clock's
// own count; once the server goes on, the chosen synth is connected and hears the next chord,
// its item ticked.
//
// The program runs in a child process: this test executable started again with one test
// selected (ProgramChoiceChild), which runs the program's own start-up and main loop.
#include "e2e/jack_support.h"
#include "e2e/program_child.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "mididevice/JackBackend.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;

// Named, not anonymous: the unity build puts this file with others whose helpers have these names.
namespace programchoice {

constexpr const char *ChoiceChildFlag = "QUORVANTIX_E2E_CHOICE_CHILD";  // the starting test's pid
constexpr const char *ChoiceListenerVar = "QUORVANTIX_E2E_CHOICE_LISTENER";
constexpr const char *ChoiceStoppedVar = "QUORVANTIX_E2E_CHOICE_STOPPED";  // a file: the server is stopped
constexpr const char *ChoiceGoVar = "QUORVANTIX_E2E_CHOICE_GO";            // a file: the server goes on
constexpr const char *ChoiceEndVar = "QUORVANTIX_E2E_CHOICE_END";          // a file: close the window
// Ticks of the program's clock after a choice in which a held tick would show.
constexpr int TicksAfterChoice = 20;
// Choices tried while the server is stopped: a machine busy elsewhere may hold one tick too.
constexpr int ChoiceAttempts = 3;

// The musician in the child, step by step on a poll of the event loop: waits until the listener
// is listed under "Midi Out" and starts the clock (counting its ticks); once the server is
// stopped, opens "Midi Out" until it says the server does not answer and chooses the listener
// there, counting whether a tick after the choice came so late that the clock started its
// schedule anew; once the server goes on, plays a chord; closes the main window when told.
void chooseThroughTheStall()
{
    const std::string listenerPort = std::getenv(ChoiceListenerVar), stopped = std::getenv(ChoiceStoppedVar),
                      go = std::getenv(ChoiceGoVar), end = std::getenv(ChoiceEndVar);
    auto *poll = new QTimer();
    poll->setInterval(20);
    auto step = std::make_shared<int>(0);
    auto device = std::make_shared<int>(-2);
    auto ticks = std::make_shared<int>(0);
    auto attempt = std::make_shared<int>(0);
    auto choiceTick = std::make_shared<int>(-1);
    auto restartsAtChoice = std::make_shared<uint32_t>(0);
    auto choiceMs = std::make_shared<double>(0);  // recorded, not judged
    QObject::connect(poll, &QTimer::timeout, [=] {
        TPlayerClock *clock = midiplayer ? midiplayer->Timer1 : nullptr;
        if (*step == 0) {
            if (!Form1 || !Form1->widget()->isVisible() || !openedMenuSays(Form1->MidiDevice1).empty() ||
                (*device = findOutput(midiBackend(), listenerPort)) < 0)
                return;
            TNotifyEvent tick = clock->OnTimer;
            clock->OnTimer = [tick, ticks](TObject *sender) {
                ++*ticks;
                if (tick)
                    tick(sender);
            };
            clock->setEnabled(true);
            say("listed " + std::to_string(*device));
            *step = 1;
            return;
        }
        if (*step == 1) {
            if (*ticks < 5 || !std::ifstream(stopped).good() || openedMenuSays(Form1->MidiDevice1) != JackNotAnswering)
                return;
            say("does not answer");
            *step = 2;
        }
        if (*step == 2) {
            if (*choiceTick < 0) {
                // The musician chooses the listener, and at once once more, as one does when
                // nothing seems to happen (each choice closes the port and opens it anew).
                ++*attempt;
                *choiceTick = *ticks;
                *restartsAtChoice = clock->restarts();
                const auto t = Clock::now();
                Form1->MidiOutItemClick(*device);
                Form1->MidiOutItemClick(*device);
                *choiceMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
                return;
            }
            if (*ticks < *choiceTick + TicksAfterChoice)
                return;
            const uint32_t held = clock->restarts() - *restartsAtChoice;
            say("choice " + std::to_string(*attempt) + " held " + std::to_string(held) + " in " +
                std::to_string(int(*choiceMs)) + " ms");
            *choiceTick = -1;
            if (held == 0 || *attempt >= ChoiceAttempts)
                *step = 3;
            return;
        }
        if (*step == 3) {
            say(std::string("chosen ") + (LayoutForm->FMIDIPortOk ? "open" : "closed") + " " +
                (Form1->midiOutItems[*device]->Checked() ? "ticked" : "unticked"));
            *step = 4;
            return;
        }
        if (*step == 4) {
            if (!std::ifstream(go).good() || !midiBackend().systemProblem().empty())
                return;
            for (int note : {60, 64, 67})
                LayoutForm->NoteOnNorva(note, 100, 1);
            say(std::string("played ") + (Form1->midiOutItems[*device]->Checked() ? "ticked" : "unticked"));
            *step = 5;
            return;
        }
        if (*step == 5 && std::ifstream(end).good()) {
            *step = 6;
            poll->stop();
            closeMainWindowAnsweringYes();
        }
    });
    poll->start();
}

}  // namespace programchoice

using programchoice::ChoiceAttempts;

TEST(ProgramChoiceChild, RunsTheProgram)
{
    if (!startedAsChild(programchoice::ChoiceChildFlag))
        GTEST_SKIP() << "runs only as the child of ProgramChoice";
    programchoice::chooseThroughTheStall();
    runProgramToItsEnd();
}

TEST(ProgramChoice, AMidiOutChoiceOnAStoppedServerHoldsNoTickAndPlaysOnceItGoesOn)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    if (ranInAProcessOfItsOwn())
        return;
    PrivateServer jackd("ports-stall");  // the name of the device-layer stall tests: JACK registers few servers
    ASSERT_TRUE(jackd.start());
    EnvVar serverName("JACK_DEFAULT_SERVER", jackd.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    auto listener = std::make_unique<Listener>(unique("qv-choice-dump"));
    ASSERT_TRUE(listener->running() && listener->waitUntilReady()) << "the listener did not start";

    const std::string stem = "/tmp/" + unique("qv-choice");
    const std::string stoppedFile = stem + ".stopped", go = stem + ".go", end = stem + ".end";
    bool stopped = false;
    AtEnd ending{[&] {
        if (stopped)
            kill(jackd.pid(), SIGCONT);
        listener.reset();
        jackd.stop();
        for (const std::string &f : {stoppedFile, go, end})
            std::remove(f.c_str());
    }};
    using namespace programchoice;
    ProgramChild child("ProgramChoiceChild.RunsTheProgram", ChoiceChildFlag,
                       {{ChoiceListenerVar, listener->port()}, {ChoiceStoppedVar, stoppedFile}, {ChoiceGoVar, go},
                        {ChoiceEndVar, end}, {"QUORVANTIX_MIDI_API", "jack"}, {"QT_QPA_PLATFORM", "offscreen"}},
                       "qv-choice");
    ASSERT_TRUE(child.started());
    const ChildLines &lines = child.lines();
    ASSERT_TRUE(waitFor([&] { return !lines.last("listed ").empty(); }, std::chrono::milliseconds(20000)))
        << "the listener was never listed under \"Midi Out\"\n";

    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    stopped = true;
    std::ofstream(stoppedFile) << "stopped\n";
    ASSERT_TRUE(waitFor([&] {
        const std::string c = lines.last("choice ");
        return c.find(" held 0 ") != std::string::npos || c.rfind("choice " + std::to_string(ChoiceAttempts), 0) == 0;
    }, std::chrono::milliseconds(20000))) << "the program's clock did not count its ticks after the choice\n";
    // No tick after the choice came so late that the program's clock gave up its schedule.
    EXPECT_NE(lines.last("choice ").find(" held 0 "), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return !lines.last("chosen ").empty(); }));
    EXPECT_EQ(lines.last("chosen "), "chosen open ticked") << "the choice is taken while the server does not answer";

    kill(jackd.pid(), SIGCONT);
    stopped = false;
    std::ofstream(go) << "go\n";
    ASSERT_TRUE(waitFor([&] { return !lines.last("played ").empty(); }, std::chrono::milliseconds(20000)))
        << "the server did not answer the program again\n";
    EXPECT_EQ(lines.last("played "), "played ticked");
    for (uint8_t note : {60, 64, 67})
        EXPECT_TRUE(listener->waitUntilHeard({0x90, note, 100})) << "the listener did not hear " << int(note);

    std::ofstream(end) << "end\n";
    EXPECT_TRUE(child.endsWithZero());
    // The child's account, for the record whether the test passes or not.
    lines.print();
}
