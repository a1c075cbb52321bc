// The program's life end to end: the program runs on the JACK server with the keyboard view and
// the generator open and notes sounding; closing the main window ends the whole process at
// once, with exit status 0, and the listener hears the sounding notes released. So does a
// request to end from outside (SIGTERM, SIGINT, SIGHUP) while a note sounds.
//
// The program runs in a child process: this test executable started again with one test
// selected (ProgramLifeChild), which runs the program's own start-up and main loop.
#include "e2e/program_child.h"
#include "e2e/program_output.h"
#include "common/GenSwitches.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SignalExit.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "common/WireModel.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>

using namespace e2e;

namespace {

constexpr const char *ChildFlag = "QUORVANTIX_E2E_LIFE_CHILD";
constexpr const char *ListenerVar = "QUORVANTIX_E2E_LIFE_LISTENER";
constexpr const char *ScriptVar = "QUORVANTIX_E2E_LIFE_SCRIPT";  // "close", "chords", "sound", "asking"

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// What the musician does in the child: choose the listener in "Midi Out", type a chord, run the
// list (the generator opens), open the keyboard view, start the clock, sound a chord, then
// close the main window by its close box; or ("sound") sound a note and leave it sounding, and
// ("asking") then choose File > Exit and leave its question about unsaved changes open.
void scriptTheMusician(const std::string &listenerPort)
{
    auto *poll = new QTimer();
    poll->setInterval(20);
    const long long started = nowMs();
    // The backend connects a chosen device on a thread of its own: the musician plays once the
    // listener is connected, as one who hears the synth answer does.
    auto look = std::make_shared<JackClient>(unique("qv-life-look"));
    auto chosen = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [poll, listenerPort, started, look, chosen] {
        const int device = findOutput(midiBackend(), listenerPort);
        const jack_port_t *port = look->client ? jack_port_by_name(look->client, listenerPort.c_str()) : nullptr;
        if (device < 0 || (*chosen && !(port && jack_port_connected(port) > 0))) {
            if (nowMs() - started > 10000) {
                std::printf(*chosen ? "not connected\n" : "no listener\n");
                std::fflush(stdout);
                std::_Exit(3);
            }
            return;
        }
        if (!*chosen) {
            *chosen = true;
            Form1->PortMenuPopup();  // the menu opens: its items are the devices listed now
            Form1->MidiOutItemClick(findOutput(midiBackend(), listenerPort));
            return;
        }
        poll->stop();
        poll->deleteLater();
        Form1->Edit[1]->setText("C  E  G  ");
        Form1->run2->Click();
        Form1->KeyboardButton->Click();
        midiplayer->Timer1->setEnabled(true);
        const char *script = std::getenv(ScriptVar);
        if (script && std::string(script) == "chords") {
            // Chords from the keyboard view with the generator's "Play" ticked: the Play
            // button pressed and let go, two chords that stay sounding and "Midi Off", a chord
            // and the all-notes-off, a chord left sounding at the end.
            genswitch::play(true);
            PianoGraph->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
            PianoGraph->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
            PianoGraph->notplayeddn(4);
            PianoGraph->notplayeddn(5);
            PianoGraph->Button1Click(nullptr);
            PianoGraph->notplayeddn(4);
            PianoGraph->newmidioutreset();
            PianoGraph->newmidioutreset();  // nothing sounds: nothing to put on the wire
            PianoGraph->notplayeddn(6);
        } else if (script && (std::string(script) == "sound" || std::string(script) == "asking")) {
            LayoutForm->NoteOnNorva(60, 100, 1);
            const bool asking = std::string(script) == "asking";
            // Told once the question is up (its own event loop runs the timer).
            QTimer::singleShot(asking ? 300 : 0, [asking] {
                std::printf("sounding %lld %d\n", nowMs(), asking && SaveForm->Showing() ? 1 : 0);
                std::fflush(stdout);
            });
            if (asking)
                Form1->Exit1Click(nullptr);
            return;  // until something from outside ends the program
        } else {
            for (int note : {60, 64, 67})
                LayoutForm->NoteOnNorva(note, 100, 1);
        }
        QTimer::singleShot(300, [] {
            std::printf("views %d %d\n", PianoGraph->Visible() ? 1 : 0, Generate->Visible() ? 1 : 0);
            std::printf("closing %lld\n", nowMs());
            std::fflush(stdout);
            closeMainWindowAnsweringYes();
        });
    });
    poll->start();
}

}  // namespace

TEST(ProgramLifeChild, RunsTheProgram)
{
    if (!startedAsChild(ChildFlag))
        GTEST_SKIP() << "runs only as the child of ProgramLife";
    scriptTheMusician(std::getenv(ListenerVar) ? std::getenv(ListenerVar) : "");
    exitOnQuitSignals();  // as main() does
    runProgramToItsEnd();
}

namespace {

struct ChildRun {
    long long closedAt = -1, endedAt = -1;
    bool asked = false;  // the question about unsaved changes was open
    int status = 0;
    std::string views;
    std::vector<Bytes> heard;
};

// Starts the program with the script, waits for it to close its main window and end, and
// returns what the listener heard. With `signal`, the program is sent it once its note sounds
// (closedAt is then when it was sent).
ChildRun runChild(const std::string &script, const std::string &tag, int signal = 0)
{
    ChildRun run;
    Listener listener(unique("qv-life-dump-" + tag));
    if (!listener.running() || !listener.waitUntilReady())
        return run;
    ProgramChild child("ProgramLifeChild.RunsTheProgram", ChildFlag,
                       {{ListenerVar, listener.port()},
                        {"QUORVANTIX_MIDI_API", "jack"},
                        {"QT_QPA_PLATFORM", "offscreen"},
                        {ScriptVar, script}},
                       "qv-life-" + tag);
    if (!child.started())
        return run;
    const ChildLines &lines = child.lines();

    // Wait for the close (or for the note, which is then heard, and send the signal), then for
    // the process to end.
    std::string sounding;
    waitFor(
        [&] {
            const std::string closing = lines.last("closing ");
            if (!closing.empty())
                run.closedAt = std::stoll(closing.substr(8));
            sounding = lines.last("sounding ");
            return signal ? !sounding.empty() : run.closedAt >= 0;
        },
        std::chrono::milliseconds(20000));
    if (const std::string views = lines.last("views "); !views.empty())
        run.views = views.substr(6);
    run.asked = sounding.size() > 2 && sounding.substr(sounding.size() - 2) == " 1";
    if (signal && !sounding.empty() && listener.waitUntilHeard({0x90, 60, 100})) {
        run.closedAt = nowMs();
        kill(child.pid(), signal);
    }
    if (run.closedAt >= 0)
        if (const std::optional<int> status = child.waitEnd(std::chrono::milliseconds(5000))) {
            run.endedAt = nowMs();
            run.status = *status;
        }
    // The program's port, closed as it ends, resets: its last message ends what it sent.
    run.heard = listener.readThrough(PortResetEnd, std::chrono::milliseconds(5000));
    return run;
}

}  // namespace

TEST(ProgramLife, ClosingTheMainWindowEndsTheProgram)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    const ChildRun run = runChild("close", "close");
    const long long closedAt = run.closedAt, endedAt = run.endedAt;
    const int status = run.status;
    const std::string &views = run.views;
    const std::vector<Bytes> &heard = run.heard;

    ASSERT_GE(closedAt, 0) << "the program never got to close its main window";
    EXPECT_EQ(views, "1 1") << "the keyboard view and the generator were open";
    ASSERT_GE(endedAt, 0) << "the process kept running after its main window closed";
    EXPECT_LT(endedAt - closedAt, 1000) << "ms from the close to the end of the process";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The three notes sounded and were released on the way out.
    for (uint8_t note : {60, 64, 67}) {
        EXPECT_NE(std::find(heard.begin(), heard.end(), Bytes{0x90, note, 100}), heard.end()) << int(note);
        EXPECT_NE(std::find(heard.begin(), heard.end(), Bytes{0x80, note, 0}), heard.end()) << int(note);
    }
}

TEST(ProgramLife, NothingIsLeftSoundingAfterChordsAndResets)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    const ChildRun run = runChild("chords", "chords");
    ASSERT_GE(run.endedAt, 0) << "the program did not end";
    // Every note ends with its own release: an all-notes-off ends none.
    const WireModel s(run.heard, WireModel::EndsNothing);
    EXPECT_GE(s.strikes(), 6) << "the chords were heard";
    EXPECT_TRUE(s.sounding().empty()) << s.sounding().size() << " notes left sounding";
    // The port sends no note-off for a note it is not sounding, so the sweeps of "Midi Off"
    // and of the all-notes-off cost only what silences something.
    EXPECT_EQ(s.needless, 0);
    int resets = 0;
    for (const Bytes &m : run.heard)
        if (m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 123 && m[2] == 0)
            ++resets;
    EXPECT_GE(resets, 16) << "the controller resets of the all-notes-off";
}


// Asked from outside to end (a terminal's Ctrl+C, a session manager, a logout) while a note
// sounds, the program ends as File > Exit ends it: the note is released and every channel reset
// on the way out, and the process ends by itself, with status 0; also while File > Exit's question
// about unsaved changes is open, which nobody is there to answer. A loaded machine makes JACK
// drop periods, and the messages in them: an attempt whose listener missed some is tried again.
TEST(ProgramLife, ARequestToEndReleasesTheSoundingNoteAndEndsTheProgram)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    std::vector<Bytes> reset;
    appendPortReset(reset);
    const std::pair<int, const char *> cases[] = {
        {SIGTERM, "sound"}, {SIGINT, "sound"}, {SIGHUP, "sound"}, {SIGTERM, "asking"}};
    for (const auto &[sig, script] : cases) {
        SCOPED_TRACE(std::string(strsignal(sig)) + " " + script);
        bool heardAll = false;
        for (int attempt = 1; attempt <= Attempts && !heardAll; ++attempt) {
            const ChildRun run = runChild(script, "sig" + std::to_string(sig) + script, sig);
            if (run.closedAt < 0) {
                std::fprintf(stderr, "attempt %d: the note was not heard: no signal sent\n", attempt);
                continue;
            }
            EXPECT_EQ(run.asked, std::string(script) == "asking");
            ASSERT_GE(run.endedAt, 0) << "the process did not end by itself";
            ASSERT_TRUE(WIFEXITED(run.status)) << "killed by signal " << WTERMSIG(run.status);
            EXPECT_EQ(WEXITSTATUS(run.status), 0);
            // After the note: its release, then the reset of all 16 channels, in order.
            auto at = std::find(run.heard.begin(), run.heard.end(), Bytes{0x90, 60, 100});
            at = std::find(at, run.heard.end(), Bytes{0x80, 60, 0});
            size_t found = 0;
            for (; at != run.heard.end() && found < reset.size(); ++at)
                found += *at == reset[found];
            heardAll = found == reset.size();
            if (!heardAll)
                std::fprintf(stderr, "attempt %d: the release and %zu of the reset's %zu messages heard\n", attempt,
                             found, reset.size());
        }
        EXPECT_TRUE(heardAll) << "no attempt heard the note released and every channel reset";
    }
}
