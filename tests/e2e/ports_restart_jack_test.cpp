// A JACK server restarted while the program plays (a patchbay changing the buffer size, a sound
// server restart), end to end: the program runs in a child process on a JACK server of this
// test's own, with an outside keyboard (jack_midiseq, a note every 100 ms) chosen under
// "Midi In", "Receive Midi Clock " ticked, and our own port ("Default") under "Midi Out", which
// a patchbay connects to a listener (jack_midi_dump). The program plays a note every 100 ms
// throughout. The server is stopped and started ten times, and nobody touches a menu: while the
// server is gone both menus tick nothing and say "The JACK server is not running."; once it is
// back our ports are there again within seconds, under the same names, so the patchbay's
// jack_connect loop finds them and the listener hears the program again; the program connects
// the keyboard again by itself and its notes arrive. Over the ten restarts the program's thread
// count and CPU time stay flat (nothing left spinning on a server that went away), neither a
// device call nor the program holds a tick of its clock longer than 100 ms, and the program
// ends with exit status 0 when its main window closes. In the first gap, "Reset Midi In" says the server is
// not running and leaves the input port open, so the keyboard comes back after it too.
#include "e2e/ports_jack.h"
#include "e2e/program_child.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/JackBackend.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <csignal>
#include <cstdlib>

using namespace e2e;

namespace {

constexpr const char *RestartChildFlag = "QUORVANTIX_E2E_RESTART_CHILD";  // the starting test's pid
constexpr const char *RestartClientVar = "QUORVANTIX_E2E_RESTART_CLIENT";
constexpr const char *RestartKeysVar = "QUORVANTIX_E2E_RESTART_KEYS";
constexpr const char *RestartEndVar = "QUORVANTIX_E2E_RESTART_END";  // a file: close the window
constexpr int Restarts = 10;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The program's JACK backend with the note-ons that reach its input counted, and the longest
// time any call on the GUI thread was held inside it.
class WatchedBackend : public PassingBackend {
public:
    using PassingBackend::PassingBackend;
    std::atomic<int> noteOns{0};
    double longestCallMs = 0;  // GUI thread only

    int outputCount() override { return timed("outputCount", [&] { return in->outputCount(); }); }
    int outputCaps(int d, MidiCaps &c) override { return timed("outputCaps", [&] { return in->outputCaps(d, c); }); }
    int openOutput(int d, MidiHandle &h) override { return timed("openOutput", [&] { return in->openOutput(d, h); }); }
    int sendShort(MidiHandle h, uint32_t m) override { return timed("sendShort", [&] { return in->sendShort(h, m); }); }
    int resetOutput(MidiHandle h) override { return timed("resetOutput", [&] { return in->resetOutput(h); }); }
    int closeOutput(MidiHandle h) override { return timed("closeOutput", [&] { return in->closeOutput(h); }); }
    int inputCount() override { return timed("inputCount", [&] { return in->inputCount(); }); }
    int inputCaps(int d, MidiCaps &c) override { return timed("inputCaps", [&] { return in->inputCaps(d, c); }); }
    int closeInput(MidiHandle h) override { return timed("closeInput", [&] { return in->closeInput(h); }); }
    std::string systemProblem() override
    {
        const auto t = Clock::now();
        std::string s = in->systemProblem();
        held("systemProblem", msSince(t));
        return s;
    }
    void held(const char *name, double ms)
    {
        if (ms > longestCallMs) {
            longestCallMs = ms;
            longestCall = name;
        }
    }
    std::string longestCall;
    int openInput(int d, MidiInCallback cb, void *u, MidiHandle &h) override
    {
        callback = cb;
        user = u;
        return timed("openInput", [&] { return in->openInput(d, &WatchedBackend::counted, this, h); });
    }

private:
    template <class F>
    int timed(const char *name, F f)
    {
        const auto t = Clock::now();
        const int r = f();
        held(name, msSince(t));
        return r;
    }
    static void counted(MidiHandle h, MidiInKind kind, void *self, uintptr_t p1, uint32_t p2)
    {
        auto *me = static_cast<WatchedBackend *>(self);
        if (kind == MidiInKind::Data && (p1 & 0xF0) == 0x90 && ((p1 >> 16) & 0x7F) > 0)
            ++me->noteOns;
        me->callback(h, kind, me->user, p1, p2);
    }
    MidiInCallback callback = nullptr;
    void *user = nullptr;
};

// What the menus show, as the musician sees them: the status line (or "ok") and the ticked items.
std::string menuState()
{
    std::string line = "ok";
    for (int i = 0; i < Form1->MidiIn1->Count(); ++i) {
        TMenuItem *it = Form1->MidiIn1->Items(i);
        if (it->Visible() && !it->Enabled() && it->Caption() != "Receive Midi Clock ")
            line = it->Caption();
    }
    std::string ticks;
    for (TMenuItem *it : Form1->midiInItems)
        if (it->Visible() && it->Checked())
            ticks += " in:" + it->Caption();
    if (Form1->Default->Checked())
        ticks += " out:Default";
    for (TMenuItem *it : Form1->midiOutItems)
        if (it->Visible() && it->Checked())
            ticks += " out:" + it->Caption();
    return "menus " + line + " |" + ticks;
}

// The musician in the child: chooses the keyboard and our own port, ticks "Receive Midi
// Clock ", and plays a note every 100 ms; reports what the menus show and how many of the
// keyboard's notes arrived; presses "Reset Midi In" in the first gap; closes the main window
// when told.
void playThroughTheRestarts(WatchedBackend *watched, ScriptedDialogs *dlg)
{
    const std::string keys = std::getenv(RestartKeysVar), end = std::getenv(RestartEndVar);
    // The backend lists the devices on a thread of its own: the keyboard is listed a moment
    // after the start, as the musician finds it in the menu.
    static const auto began = Clock::now();
    Form1->PortMenuPopup();
    const int in = findInput(midiBackend(), keys);
    if (in < 0 && Clock::now() - began < std::chrono::seconds(10)) {
        QTimer::singleShot(20, [=] { playThroughTheRestarts(watched, dlg); });
        return;
    }
    if (in < 0) {
        say("gave up: the keyboard is not listed");
        std::_Exit(3);
    }
    Form1->MidiInItemClick(in);
    Form1->MidiOutItemClick(-1);
    Form1->DefainClick(nullptr);
    say("chosen " + menuState());
    watched->longestCallMs = 0;  // from here on the program plays
    // The loop stands in for the Player's clock, which asks for real-time scheduling as it starts.
    requestRealtimeClock();
    auto *timer = new QTimer();
    timer->setInterval(25);
    auto last = std::make_shared<Clock::time_point>(Clock::now());
    auto longestGap = std::make_shared<double>(0);
    // The machine's part of a late tick: how late a thread of the clock's priority that does
    // nothing but sleep woke meanwhile. What is left of the tick is the program's.
    auto machine = std::make_shared<LoadProbe>(true);
    auto longestOwn = std::make_shared<double>(0);
    auto quietGap = std::make_shared<double>(-1);  // the longest before the first restart
    auto round = std::make_shared<int>(0);
    auto shown = std::make_shared<std::string>();
    auto counted = std::make_shared<int>(-1);
    auto pressed = std::make_shared<bool>(false);
    auto ending = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [=] {
        const double gap = msSince(*last) - 25, starved = machine->takeWorstLateMs();
        *longestGap = std::max(*longestGap, gap);
        const int r = ++*round;
        if (gap > 60)
            say("late " + std::to_string(int(gap)) + " at " + std::to_string(r) + ", a sleeping thread " +
                std::to_string(int(starved)));
        if (r % 4 == 0)
            LayoutForm->NoteOnNorva(60 + (r / 4) % 12, 100, 1);
        else if (r % 4 == 2)
            LayoutForm->NoteOff(60 + (r / 4) % 12, 0, 1);
        const std::string state = menuState();
        if (*quietGap < 0 && state.rfind("menus ok", 0) != 0)
            *quietGap = *longestGap;
        // The program's part is judged from the first restart on: the ticks before it hold the
        // start of play on a machine still busy with the child's own start, not a restart.
        if (*quietGap >= 0)
            *longestOwn = std::max(*longestOwn, gap - starved);
        if (state != *shown) {
            *shown = state;
            say(state);
        }
        // The musician presses "Reset Midi In" while the server is away, once.
        if (!*pressed && state.rfind("menus ok", 0) != 0) {
            *pressed = true;
            const size_t before = dlg->messages.size();
            playpause = true;
            midiplayer->resetmiMouseDown(midiplayer->resetmi, mbLeft, TShiftState{}, 5, 5);
            playpause = false;
            say("reset " + std::string(Form1->MidiInput1->State() == misOpen ? "open" : "closed") + " message " +
                (dlg->messages.size() > before ? dlg->messages.back() : std::string("none")));
        }
        if (watched->noteOns != *counted) {
            *counted = watched->noteOns;
            say("keys " + std::to_string(*counted));
        }
        if (!*ending && std::ifstream(end).good()) {
            *ending = true;
            say("held call " + std::to_string(int(watched->longestCallMs)) + " tick " + std::to_string(int(*longestGap)) +
                " own " + std::to_string(int(*longestOwn)) + " quiet " + std::to_string(int(*quietGap)) + " " +
                watched->longestCall);
            timer->stop();
            closeMainWindowAnsweringYes();
        }
        *last = Clock::now();
    });
    timer->start();
}

// How many of the keyboard's notes reached the program, as the child last said; -1 before.
int keysHeard(const ChildLines &lines)
{
    const std::string l = lines.last("keys ");
    return l.empty() ? -1 : std::stoi(l.substr(5));
}

}  // namespace

TEST(PortsRestartChild, RunsTheProgram)
{
    if (!startedAsChild(RestartChildFlag))
        GTEST_SKIP() << "runs only as the child of PortsRestart";
    auto watched = std::make_unique<WatchedBackend>(makeJackBackend(std::getenv(RestartClientVar)));
    WatchedBackend *w = watched.get();
    setMidiBackend(std::move(watched));
    auto *dlg = new ScriptedDialogs();
    setDialogs(dlg);
    QTimer::singleShot(0, [=] { playThroughTheRestarts(w, dlg); });
    runProgramToItsEnd();
}

TEST(PortsRestart, TenServerRestartsWhileTheProgramPlaysNeedNoMenu)
{
    if (!std::getenv("QUORVANTIX_E2E"))
        GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
    if (ranInAProcessOfItsOwn())
        return;
    PrivateServer jackd("ports-restart");
    EnvVar serverName("JACK_DEFAULT_SERVER", jackd.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    pid_t keysPid = -1;
    const std::string keys = unique("qv-restart-keys"), ours = unique("qv-restart-prog");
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
    const auto startServer = [&] {
        if (!jackd.start())
            return false;
        keysPid = start({"jack_midiseq", keys, "4800", "0", "60", "2400"});
        return keysPid > 0;
    };
    const std::string end = "/tmp/" + unique("qv-restart") + ".end";
    std::remove(end.c_str());
    AtEnd ending{[&] {  // once the child is killed
        stop(keysPid);
        jackd.stop();
        std::remove(end.c_str());
    }};
    ASSERT_TRUE(startServer());
    const std::string dumpName = unique("qv-restart-dump");
    auto listener = std::make_unique<Listener>(dumpName);
    ProgramChild child("PortsRestartChild.RunsTheProgram", RestartChildFlag,
                       {{RestartKeysVar, keys + ":out"},
                        {RestartClientVar, ours},
                        {RestartEndVar, end},
                        {"QT_QPA_PLATFORM", "offscreen"}},
                       "qv-restart");
    ASSERT_TRUE(child.started());
    const ChildLines &lines = child.lines();
    const std::string ourOut = ours + ":Quorvantix";
    const std::string chosen = "menus ok | in:" + keys + ":out out:Default";
    // The patchbay: connects our output to the listener, again and again until it takes.
    const auto patchbay = [&] { return waitFor([&] { return connect(ourOut, listener->port()); }, std::chrono::milliseconds(5000)); };
    ASSERT_TRUE(waitFor([&] { return lines.last("menus ") == chosen; }, std::chrono::milliseconds(30000)))
        << "the keyboard and our own port were not chosen";
    ASSERT_TRUE(patchbay());
    ASSERT_TRUE(waitFor([&] { return listener->noteOns() >= 2 && keysHeard(lines) >= 2; }))
        << "the listener heard " << listener->noteOns() << ", the program " << keysHeard(lines);

    ProcessLoad first;
    Clock::time_point firstAt;
    for (int restart = 1; restart <= Restarts; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        stop(keysPid);
        jackd.stop();
        listener.reset();
        EXPECT_TRUE(waitFor([&] { return lines.last("menus ") == "menus The JACK server is not running. |"; }))
            << "while the server is gone the menus tick nothing and say so: " << lines.last("menus ");
        ASSERT_TRUE(startServer());
        const auto up = Clock::now();
        listener = std::make_unique<Listener>(dumpName);
        JackClient look(unique("qv-restart-look"));  // closed before the server stops
        ASSERT_TRUE(look.client);
        EXPECT_TRUE(waitFor([&] {
            return jack_port_by_name(look.client, ourOut.c_str()) &&
                   jack_port_by_name(look.client, (ours + " In:Quorvantix").c_str());
        })) << "our ports are not back";
        const double backMs = msSince(up);
        EXPECT_LT(backMs, 3000) << "our ports came back after " << backMs << " ms";
        ASSERT_TRUE(patchbay()) << "the patchbay cannot connect our output port";
        const int keysBefore = keysHeard(lines);
        EXPECT_TRUE(waitFor([&] { return listener->noteOns() >= 2; })) << "the listener hears the program again";
        EXPECT_TRUE(waitFor([&] { return keysHeard(lines) >= keysBefore + 2; }))
            << "the keyboard's notes arrive again without a menu; the keyboard plays: "
            << (connect(keys + ":out", listener->port()) &&
                waitFor([&] { return listener->heardMessage({0x90, 60, 64}); }, std::chrono::milliseconds(2000)))
            << ", connected: "
            << look.connected(keys + ":out", ours + " In:Quorvantix") << ", keyboard listed: "
            << (jack_port_by_name(look.client, (keys + ":out").c_str()) != nullptr);
        EXPECT_TRUE(waitFor([&] { return lines.last("menus ") == chosen; })) << lines.last("menus ");
        if (restart == 1) {
            first = child.load();
            firstAt = Clock::now();
        }
    }
    const ProcessLoad last = child.load();
    const double wall = std::chrono::duration<double>(Clock::now() - firstAt).count();
    EXPECT_LE(last.threads, first.threads + 1) << "threads after the first restart " << first.threads << ", after the last "
                                              << last.threads;
    EXPECT_LT((last.cpuSeconds - first.cpuSeconds) / wall, 0.5)
        << "the program used " << (last.cpuSeconds - first.cpuSeconds) << " s of processor in " << wall << " s";
    EXPECT_EQ(lines.last("reset "), "reset open message The JACK server is not running.")
        << "\"Reset Midi In\" while the server is gone";

    std::ofstream(end) << "end\n";
    ASSERT_TRUE(child.endsWithZero());
    const std::string held = lines.last("held ");
    // The figures, for the record whether the test passes or not.
    std::fprintf(stderr, "threads %d -> %d, processor %.2f s in %.1f s; %s\n", first.threads, last.threads,
                 last.cpuSeconds - first.cpuSeconds, wall, held.c_str());
    for (const std::string &l : lines.all())
        if (l.rfind("late ", 0) == 0)
            std::fprintf(stderr, "tick %s\n", l.c_str());
    int callMs = 1000, tickMs = 1000, ownMs = 1000;
    ASSERT_EQ(std::sscanf(held.c_str(), "held call %d tick %d own %d", &callMs, &tickMs, &ownMs), 3) << held;
    EXPECT_LE(callMs, 100) << "the longest device call";
    // A tick is held by the program (a device call, a lock, work on the clock's thread) or by
    // a machine busy with other work, which delays a sleeping thread of the clock's priority
    // as much: the program's part is bounded.
    EXPECT_LE(ownMs, 100) << "the longest tick beyond its 25 ms and beyond what the machine held a sleeping thread ("
                          << tickMs << " ms in all)";
}
