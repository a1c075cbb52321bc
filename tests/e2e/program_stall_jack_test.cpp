// The program started as a musician starts it while its JACK server does not answer (stopped by
// SIGSTOP, as a server wedged in its shutdown or starved by the machine is): the main window
// shows, the "Midi Out" and "Midi In" menus, opened, say the server does not answer, our own port
// ("Default") can be chosen, and a chord played on it meanwhile holds no tick of the program's
// clock so long that the clock starts its schedule anew; once the server goes on, the musician
// chooses a listener in "Midi Out" and the listener hears the next chord. The program ends with
// exit status 0 when its main window closes.
//
// The program runs in a child process: this test executable started again with one test
// selected (ProgramStallChild), which runs the program's own start-up and main loop.
#include "e2e/program_child.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "mididevice/JackBackend.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

using namespace e2e;

namespace {

constexpr const char *StallChildFlag = "QUORVANTIX_E2E_STALL_CHILD";  // the starting test's pid
constexpr const char *StallListenerVar = "QUORVANTIX_E2E_STALL_LISTENER";
constexpr const char *StallGoVar = "QUORVANTIX_E2E_STALL_GO";    // a file: the server goes on
constexpr const char *StallEndVar = "QUORVANTIX_E2E_STALL_END";  // a file: close the window
// Ticks of the program's clock after a chord in which a held tick would show.
constexpr int TicksAfterChord = 20;
// Chords tried while the server is stopped: a machine busy elsewhere may hold one tick too.
constexpr int ChordAttempts = 3;

std::string modalText()
{
    QWidget *w = QApplication::activeModalWidget();
    return w ? w->windowTitle().toStdString() + " (" + w->metaObject()->className() + ")" : std::string();
}

// The musician in the child, step by step on a poll of the event loop: waits for the main window,
// opens both port menus until they say the server does not answer, starts the clock, chooses
// "Default" and plays a chord (counting the clock's ticks after it and whether one came so late that the clock started
// its schedule anew), then, once the server answers, chooses the listener in "Midi Out" and plays
// another chord; closes the main window when told.
void playThroughTheStall()
{
    const std::string listenerPort = std::getenv(StallListenerVar), go = std::getenv(StallGoVar),
                      end = std::getenv(StallEndVar);
    auto *poll = new QTimer();
    poll->setInterval(20);
    auto step = std::make_shared<int>(0);
    auto shownMenus = std::make_shared<std::string>("-");
    auto shownModal = std::make_shared<std::string>();
    auto ticks = std::make_shared<int>(0);
    auto attempt = std::make_shared<int>(0);
    auto chordTick = std::make_shared<int>(-1);
    auto restartsAtChord = std::make_shared<uint32_t>(0);
    auto choiceTick = std::make_shared<int>(-1);  // 0 once its ticks are counted
    auto choiceMs = std::make_shared<double>(0);
    auto chordMs = std::make_shared<double>(0);  // recorded, not judged
    QObject::connect(poll, &QTimer::timeout, [=] {
        const std::string modal = modalText();
        if (modal != *shownModal) {
            *shownModal = modal;
            say("modal " + modal);
        }
        if (*step == 0) {
            if (!Form1 || !Form1->widget()->isVisible())
                return;
            say("shown");
            *step = 1;
        }
        if (*step == 1) {
            const std::string menus = "menus " + openedMenuSays(Form1->MidiDevice1) + "|" + openedMenuSays(Form1->MidiIn1);
            if (menus != *shownMenus) {
                *shownMenus = menus;
                say(menus);
            }
            if (menus != std::string("menus ") + JackNotAnswering + "|" + JackNotAnswering)
                return;
            // The clock runs, and counts its own ticks here.
            TPlayerClock *clock = midiplayer->Timer1;
            TNotifyEvent tick = clock->OnTimer;
            clock->OnTimer = [tick, ticks](TObject *sender) {
                ++*ticks;
                if (tick)
                    tick(sender);
            };
            clock->setEnabled(true);
            *step = 2;
            return;
        }
        if (*step == 2) {
            TPlayerClock *clock = midiplayer->Timer1;
            if (*chordTick < 0) {
                if (*ticks < 5)  // the clock runs on its schedule before the chord
                    return;
                if (*choiceTick < 0) {
                    // The musician chooses our own port ("Default") in "Midi Out" to play on. The
                    // choice may wait a moment for the backend: recorded, not judged here.
                    *choiceTick = *ticks;
                    *restartsAtChord = clock->restarts();
                    const auto t = Clock::now();
                    Form1->MidiOutItemClick(-1);
                    *choiceMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
                    return;
                }
                if (*choiceTick > 0) {
                    if (*ticks < *choiceTick + TicksAfterChord)
                        return;
                    say("choice held " + std::to_string(clock->restarts() - *restartsAtChord) + " in " +
                        std::to_string(int(*choiceMs)) + " ms, " + (LayoutForm->FMIDIPortOk ? "open" : "closed") +
                        (Form1->Default->Checked() ? " ticked" : " unticked"));
                    *choiceTick = 0;
                }
                ++*attempt;
                *chordTick = *ticks;
                *restartsAtChord = clock->restarts();
                const int root = 36 + 12 * *attempt;
                const auto t = Clock::now();
                for (int note : {root, root + 4, root + 7})
                    LayoutForm->NoteOnNorva(note, 100, 1);
                *chordMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
                return;
            }
            if (*ticks < *chordTick + TicksAfterChord)
                return;
            const uint32_t held = clock->restarts() - *restartsAtChord;
            const int root = 36 + 12 * *attempt;
            for (int note : {root, root + 4, root + 7})
                LayoutForm->NoteOff(note, 0, 1);
            say("chord " + std::to_string(*attempt) + " held " + std::to_string(held) + " ticks " +
                std::to_string(*ticks - *chordTick) + " of " + std::to_string(clock->Interval()) + " ms, played in " + std::to_string(int(*chordMs)) + " ms");
            *chordTick = -1;
            if (held == 0 || *attempt >= ChordAttempts)
                *step = 3;
            return;
        }
        if (*step == 3) {
            if (!std::ifstream(go).good())
                return;
            // The musician opens "Midi Out" until the listener is listed there, and chooses it.
            const std::string says = openedMenuSays(Form1->MidiDevice1);
            const int device = findOutput(midiBackend(), listenerPort);
            if (device < 0 || !says.empty())
                return;
            Form1->MidiOutItemClick(device);
            const bool ticked = Form1->midiOutItems[device]->Checked();
            for (int note : {60, 64, 67})
                LayoutForm->NoteOnNorva(note, 100, 1);
            say("played " + std::string(ticked ? "ticked" : "not ticked") + " " + Form1->midiOutItems[device]->Caption());
            *step = 4;
            return;
        }
        if (*step == 4 && std::ifstream(end).good()) {
            *step = 5;
            poll->stop();
            closeMainWindowAnsweringYes();
        }
    });
    poll->start();
}

}  // namespace

TEST(ProgramStallChild, RunsTheProgram)
{
    if (!startedAsChild(StallChildFlag))
        GTEST_SKIP() << "runs only as the child of ProgramStall";
    playThroughTheStall();
    runProgramToItsEnd();
}

TEST(ProgramStall, AServerThatDoesNotAnswerAtStartHoldsNeitherTheWindowNorTheClock)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    if (ranInAProcessOfItsOwn())
        return;
    PrivateServer jackd("prog-stall");
    ASSERT_TRUE(jackd.start());
    EnvVar serverName("JACK_DEFAULT_SERVER", jackd.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    auto listener = std::make_unique<Listener>(unique("qv-stall-dump"));
    ASSERT_TRUE(listener->running() && listener->waitUntilReady()) << "the listener did not start";

    const std::string go = "/tmp/" + unique("qv-stall") + ".go", end = "/tmp/" + unique("qv-stall") + ".end";
    std::remove(go.c_str());
    std::remove(end.c_str());
    std::unique_ptr<ProgramChild> child;
    bool stopped = false;
    AtEnd ending{[&] {  // before the child is killed
        if (stopped)
            kill(jackd.pid(), SIGCONT);
        std::remove(go.c_str());
        std::remove(end.c_str());
    }};

    // The server stops answering before the program starts.
    ASSERT_EQ(kill(jackd.pid(), SIGSTOP), 0);
    stopped = true;
    child = std::make_unique<ProgramChild>(
        "ProgramStallChild.RunsTheProgram", StallChildFlag,
        ProgramChild::Env{{StallListenerVar, listener->port()},
                          {StallGoVar, go},
                          {StallEndVar, end},
                          {"QUORVANTIX_MIDI_API", "jack"},
                          {"QT_QPA_PLATFORM", "offscreen"}},
        "qv-stall");
    ASSERT_TRUE(child->started());
    const ChildLines &lines = child->lines();

    ASSERT_TRUE(waitFor([&] { return !lines.last("shown").empty(); }, std::chrono::milliseconds(20000)))
        << "the main window did not show";
    const std::string bothSay = std::string("menus ") + JackNotAnswering + "|" + JackNotAnswering;
    ASSERT_TRUE(waitFor([&] { return lines.last("menus ") == bothSay; }, std::chrono::milliseconds(10000)))
        << "the opened menus say: " << lines.last("menus ");
    ASSERT_TRUE(waitFor([&] {
        const std::string c = lines.last("chord ");
        return c.find(" held 0 ") != std::string::npos || c.rfind("chord " + std::to_string(ChordAttempts), 0) == 0;
    }, std::chrono::milliseconds(20000))) << "the program's clock did not count its ticks after the chord";
    const std::string choice = lines.last("choice ");
    EXPECT_EQ(choice.substr(std::min(choice.size(), choice.find(", ") + 2)), "open ticked")
        << "our own port is chosen while the server does not answer: " << choice;
    // No tick after the chord came so late that the program's clock gave up its schedule.
    EXPECT_NE(lines.last("chord ").find(" held 0 "), std::string::npos) << lines.last("chord ");

    // The server goes on: the musician chooses the listener and plays.
    kill(jackd.pid(), SIGCONT);
    stopped = false;
    std::ofstream(go) << "go\n";
    ASSERT_TRUE(waitFor([&] { return !lines.last("played ").empty(); }, std::chrono::milliseconds(20000)))
        << "the listener was never listed under \"Midi Out\"";
    EXPECT_EQ(lines.last("played "), "played ticked " + listener->port());
    for (uint8_t note : {60, 64, 67})
        EXPECT_TRUE(listener->waitUntilHeard({0x90, note, 100})) << "the listener did not hear " << int(note);
    EXPECT_EQ(lines.last("modal "), "") << "a dialog is left open";

    std::ofstream(end) << "end\n";
    EXPECT_TRUE(child->endsWithZero());
    // The child's account, for the record (printed on a failure anyway).
    if (!::testing::Test::HasFailure())
        lines.print();
}
