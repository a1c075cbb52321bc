// A JACK server restarted while the program runs (a patchbay changing the buffer size, a sound
// server restart), end to end: the program runs in a child process on a JACK server of this
// test's own, with an outside keyboard (jack_midiseq, playing a loop) chosen under "Midi In"
// and a listener (jack_midi_dump) under "Midi Out". The server is stopped and started again with
// a new keyboard and listener under the same names; the musician chooses the keyboard and the
// listener again: the keyboard's notes arrive, the program's notes reach the listener, and the
// program ends with exit status 0 when its main window closes.
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "mainwindow/Startup.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

using namespace e2e;

namespace {

constexpr const char *RestartChildFlag = "QUORVANTIX_E2E_RESTART_CHILD";
constexpr const char *RestartKeysVar = "QUORVANTIX_E2E_RESTART_KEYS";
constexpr const char *RestartListenerVar = "QUORVANTIX_E2E_RESTART_LISTENER";
constexpr const char *RestartGoVar = "QUORVANTIX_E2E_RESTART_GO";  // a file: the new server is up

long long restartNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The program's JACK backend with the note-ons that reach its input counted.
class CountingInput : public PassingBackend {
public:
    using PassingBackend::PassingBackend;
    std::atomic<int> noteOns{0};

    int openInput(int d, MidiInCallback cb, void *u, MidiHandle &h) override
    {
        callback = cb;
        user = u;
        return in->openInput(d, &CountingInput::counted, this, h);
    }

private:
    static void counted(MidiHandle h, MidiInKind kind, void *self, uintptr_t p1, uint32_t p2)
    {
        auto *me = static_cast<CountingInput *>(self);
        if (kind == MidiInKind::Data && (p1 & 0xF0) == 0x90 && ((p1 >> 16) & 0x7F) > 0)
            ++me->noteOns;
        me->callback(h, kind, me->user, p1, p2);
    }
    MidiInCallback callback = nullptr;
    void *user = nullptr;
};

void restartSay(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The musician in the child: chooses the keyboard and the listener, plays, and after the
// restart (told by the go file) chooses them again from the menus, plays, and closes the
// main window.
void scriptTheRestart(CountingInput *counting, ScriptedDialogs *dlg)
{
    const std::string keys = std::getenv(RestartKeysVar), listener = std::getenv(RestartListenerVar), go = std::getenv(RestartGoVar);
    auto *poll = new QTimer();
    poll->setInterval(20);
    auto step = std::make_shared<int>(0);
    auto since = std::make_shared<long long>(restartNowMs());
    auto counted = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        const auto giveUp = [&](const std::string &why) {
            restartSay("gave up: " + why);
            std::_Exit(3);
        };
        if (restartNowMs() - *since > 20000)
            giveUp("step " + std::to_string(*step));
        switch (*step) {
        case 0:
        case 2: {  // the devices listed: choose them from the menus
            if (*step == 2 && !std::ifstream(go).good()) {
                *since = restartNowMs();  // the server is being restarted
                return;
            }
            Form1->PortMenuPopup();
            const int in = findInput(midiBackend(), keys), out = findOutput(midiBackend(), listener);
            if (in < 0 || out < 0)
                return;
            Form1->MidiInItemClick(in);
            Form1->MidiOutItemClick(out);
            *counted = counting->noteOns;
            ++*step;
            *since = restartNowMs();
            return;
        }
        case 1:
        case 3: {  // the keyboard's notes arrive: play one of ours
            if (counting->noteOns <= *counted)
                return;
            LayoutForm->NoteOnNorva(*step == 1 ? 60 : 62, 100, 1);
            LayoutForm->NoteOff(*step == 1 ? 60 : 62, 0, 1);
            const std::string line = (*step == 1 ? "before " : "after ") + std::string("open ") +
                                     (Form1->MidiInput1->State() == misOpen ? "1" : "0") + " port " +
                                     (LayoutForm->FMIDIPortOk ? "1" : "0") + " messages " +
                                     std::to_string(dlg->messages.size());
            for (const std::string &m : dlg->messages)
                restartSay("message: " + m);
            // Once the note had time to reach the listener, which the test stops on this line: on
            // a busy two-core machine 300 ms were too short.
            QTimer::singleShot(1000, [line] { restartSay(line); });
            if (*step == 3) {
                poll->stop();
                QTimer::singleShot(1300, [] {  // after the line above
                    QTimer::singleShot(50, [] {
                        if (SaveForm->Showing())
                            SaveForm->yes->Click();
                    });
                    Form1->widget()->close();
                });
            }
            ++*step;
            *since = restartNowMs();
            return;
        }
        default:
            return;
        }
    });
    poll->start();
}

}  // namespace

TEST(PortsRestartChild, RunsTheProgram)
{
    if (!std::getenv(RestartChildFlag))
        GTEST_SKIP() << "runs only as the child of PortsRestart";
    auto counting = std::make_unique<CountingInput>(makeRtMidiBackend(MidiApiChoice::Jack));
    CountingInput *c = counting.get();
    setMidiBackend(std::move(counting));
    auto *dlg = new ScriptedDialogs();
    setDialogs(dlg);
    scriptTheRestart(c, dlg);
    const int rc = runProgram();
    restartSay("ended");
    std::exit(rc);  // as returning from main does
}

TEST(PortsRestart, AfterAServerRestartTheDevicesChosenAgainWorkAndTheProgramEndsCleanly)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    const std::string server = unique("qv-ports-restart");
    EnvVar serverName("JACK_DEFAULT_SERVER", server), noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    pid_t jackd = -1, keysPid = -1;
    const std::string keys = unique("qv-restart-keys");
    // SIGTERM first: a server ended so takes itself out of JACK's table of running servers,
    // which has room for a few only (one killed keeps its place until a server of its name
    // starts). SIGKILL only for one that does not end (a keyboard left with clients of a gone
    // server may not).
    const auto stop = [](pid_t &pid) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (!waitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; })) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            pid = -1;
        }
    };
    // The server, and a keyboard playing a note every 100 ms.
    const auto startServer = [&] {
        jackd = start({"jackd", "-n", server, "-r", "-d", "dummy", "-r", "48000", "-p", "256"});
        if (jackd <= 0 || !waitFor([] { return run({"jack_lsp"}) == 0; }))
            return false;
        keysPid = start({"jack_midiseq", keys, "4800", "0", "60", "2400"});
        return keysPid > 0;
    };
    struct Ending {
        std::function<void()> f;
        ~Ending() { f(); }
    } ending{[&] {
        stop(keysPid);
        stop(jackd);
    }};
    ASSERT_TRUE(startServer());
    const std::string dumpName = unique("qv-restart-dump");
    auto listener = std::make_unique<Listener>(dumpName);
    ASSERT_TRUE(listener->waitUntilReady());

    const std::string out = "/tmp/" + unique("qv-restart") + ".out", go = "/tmp/" + unique("qv-restart") + ".go";
    std::remove(go.c_str());
    pid_t child = -1;
    {
        EnvVar flag(RestartChildFlag, "1"), k(RestartKeysVar, keys + ":out"), l(RestartListenerVar, listener->port()), g(RestartGoVar, go),
            api("QUORVANTIX_MIDI_API", "jack"), qpa("QT_QPA_PLATFORM", "offscreen");
        child = start({"/proc/self/exe", "--gtest_filter=PortsRestartChild.RunsTheProgram"}, out);
    }
    ASSERT_GT(child, 0);
    const auto lines = [&] {
        std::vector<std::string> v;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            v.push_back(line);
        return v;
    };
    const auto sawLine = [&](const std::string &start) {
        for (const std::string &l : lines())
            if (l.rfind(start, 0) == 0)
                return l;
        return std::string();
    };
    const bool before = waitFor([&] { return !sawLine("before ").empty() || !sawLine("gave up").empty(); },
                                std::chrono::milliseconds(30000));
    EXPECT_EQ(sawLine("before "), "before open 1 port 1 messages 0");
    const std::vector<Bytes> heardBefore = listener->stopAndRead();
    EXPECT_NE(std::find(heardBefore.begin(), heardBefore.end(), Bytes{0x90, 60, 100}), heardBefore.end());

    // The restart, the keyboard and a listener coming back under the same names.
    stop(keysPid);
    stop(jackd);
    ASSERT_TRUE(startServer());
    // The old listener first: it removes its dump file, which has the same name as the new one's.
    listener.reset();
    listener = std::make_unique<Listener>(dumpName);
    ASSERT_TRUE(listener->waitUntilReady());
    std::ofstream(go) << "go\n";

    int status = -1;
    const bool ended = before && waitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                                         std::chrono::milliseconds(40000));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    for (const std::string &l : lines())
        std::fprintf(stderr, "child: %s\n", l.c_str());
    EXPECT_EQ(sawLine("after "), "after open 1 port 1 messages 0") << "the keyboard's notes arrived again";
    ASSERT_TRUE(ended) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<Bytes> heardAfter = listener->stopAndRead();
    EXPECT_NE(std::find(heardAfter.begin(), heardAfter.end(), Bytes{0x90, 62, 100}), heardAfter.end())
        << "the program's notes reach the listener on the new server";
    std::remove(out.c_str());
    std::remove(go.c_str());
}
