// How late Player 1's clock ticks while a loop plays through skin changes from the Display menu,
// run by hand:
//   skinchange_bench [changes=8] [--windows=N] [--with-none] [--at-once] [--trace] [--jack] [--no-change]
// The program starts as the musician's does: every window made, the main window shown and the work
// start-up leaves for later begun, and the event loop runs. Then N windows are on screen (1: the
// main window alone; 6 by default; up to 14), and the loop plays. The changes go through the
// Display menu between light and dark skins (Air, Fluent Night, iOS4, Material Dark); --with-none
// makes every fifth go to and then from No Skin.
// --at-once changes the skin in one go (every window restyled in the menu command) for the
// comparison. --no-change watches as long as a change takes without choosing a skin: the floor
// the machine's load sets under the same conditions. --trace prints, for each tick more than 40 ms
// late, the slower events (over 1.5 ms) the event loop handed out just before it, and every step
// of the start-up's leftover work longer than 3 ms. Prints, per change, the latest tick (how long
// after its deadline it ran) and the longest gap between two ticks, from the click until every
// window on screen shows the new skin and 200 ms beyond; and the same for the first moments of
// play (the first 300 ms after the loop starts, while the start-up's leftover work runs).
// --jack plays the loop through the program's JACK port (server from JACK_DEFAULT_SERVER) into a
// listening JACK client and reports, per change, how late the loop's notes came there and the
// largest gap between two ticks heard: each note is timed by the wall clock as the listener's
// period handles it (a loaded dummy server drops periods, and its own frame clock then runs
// behind the wall), its step is known from its note number and channel, so the gaps between the
// notes heard give how far each tick ran behind its place on the clock's grid. The loop steps on
// every tick and runs as handed over by Player 2, so it plays on through a change from No Skin
// (which closes Player 1) and with Player 1 closed. QV_SKIN_DUMP=1 prints every note heard.
// QV_SKIN_BUDGET_MS sets how long a restyle step may run (at least one block).
// Run with QV_SKIN_TREE=1 it prints instead Player 1's and Arp 1's widget trees and what
// restyling Player 1 block by block (each control or group under its client area) would cost.
#include "player_common.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "controls/Skins.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "shared/Shared.h"
#include "heard_ring.h"

#ifdef QV_BENCH_JACK
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {
TPlayerClock::clock::time_point lastTick{};
double longestGap = 0;  // ms, since reset
double latest = 0;      // ms after its deadline, since reset

// The processor time this thread has had, ms: a step that took long on the wall but little here
// waited for the processor.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
}

// With --trace, every event the loop hands out that takes longer than 8 ms is printed.
bool tracing = false;
struct Mark {
    steady_clock::time_point at;
    std::string what;
};
std::vector<Mark> timeline;  // the slower events lately, with when they ended
int depth = 0;
struct TracingApp : QApplication {
    using QApplication::QApplication;
    bool notify(QObject *o, QEvent *e) override
    {
        if (!tracing || depth > 0)
            return QApplication::notify(o, e);
        ++depth;
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        const bool r = QApplication::notify(o, e);
        --depth;
        if (const double ms = double(t.nsecsElapsed()) / 1e6; ms > 1.5) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "ev %d to %s (%s): %.1f ms (%.1f ms on the processor)", int(e->type()),
                          o->metaObject()->className(), qPrintable(o->objectName()), ms, threadCpuMs() - cpu0);
            timeline.push_back({steady_clock::now(), buf});
            if (timeline.size() > 400)
                timeline.erase(timeline.begin(), timeline.begin() + 200);
        }
        return r;
    }
};

// --jack: the listening client and what it heard.
const char *const kBenchClient = "qv-skinbench";
constexpr int kLoopSteps = 96, kLoopPairs = 100, kLowest = 30, kInterval = 22;
// The loop plays its steps 0..kLoopSteps, both ends included (the last note's release is at
// its last step), so a round takes one tick more than its step count.
constexpr int kLoopTicks = kLoopSteps + 1;
constexpr int kTicksPerStep = 1;  // the loop steps on every tick, so every tick is heard
constexpr int kMarkOn = 120, kMarkOff = 121;  // channel 16: a change starts, its watch ends
#ifdef QV_BENCH_JACK
// A JACK client that keeps what it hears with its time, without allocating in its callback.
class JackEar {
public:
    explicit JackEar(const std::string &name)
    {
        client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!client_)
            return;
        port_ = jack_port_register(client_, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackEar::process, this);
        if (!port_ || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~JackEar()
    {
        if (client_)
            jack_client_close(client_);
    }
    bool ok() const { return client_ != nullptr; }
    // The messages heard so far, in ms on the steady clock.
    std::vector<Heard> heard() const { return ring_.heard(); }

private:
    static int process(jack_nframes_t n, void *arg)
    {
        auto *self = static_cast<JackEar *>(arg);
        self->ring_.take(self->port_, n);
        return 0;
    }
    jack_client_t *client_ = nullptr;
    jack_port_t *port_ = nullptr;
    HeardRing ring_{1 << 16};
};
#endif

// The loop's step of a note-on heard, from its note number and channel; -1 when none fits.
int stepOf(const Heard &h)
{
    for (int i = 0; i < kLoopPairs; ++i)
        if (kLowest + i % 60 == h.note && i % 9 == (h.status & 0x0F))
            return int((int64_t(i) * kLoopSteps) / kLoopPairs);
    return -1;
}

struct ChangeDelay {
    double largest = 0;  // ms behind the grid
    double gap = 0;      // the largest gap between two ticks heard, ms
    int notes = 0;
};

// Per change (between its two markers), the latest note heard behind the grid of the notes
// before it. A tick more than two intervals late starts the clock's grid anew.
// The last entry is the quiet second before the first change: the floor the machine's load sets.
std::vector<ChangeDelay> delaysOverJack(const std::vector<Heard> &heard, int changes)
{
    std::vector<ChangeDelay> out(changes + 1);
    int change = -1;  // the change being watched
    int marks = 0;
    bool have = false;
    double lastMs = 0, late = 0;
    int lastStep = 0;
    for (const Heard &h : heard) {
        if ((h.status & 0xF0) != 0x90 || h.vel == 0)
            continue;
        if ((h.status & 0x0F) == 15 && (h.note == kMarkOn || h.note == kMarkOff)) {
            change = h.note == kMarkOn ? marks++ : -1;
            continue;
        }
        const int step = stepOf(h);
        if (step < 0)
            continue;
        double gapMs = 0;  // between this tick and the last heard, less the ticks unheard between
        if (have && h.ms - lastMs < 500) {
            const int d = ((step - lastStep) % kLoopTicks + kLoopTicks) % kLoopTicks;
            if (d >= 1)
                gapMs = (h.ms - lastMs) - (d - 1) * kInterval * kTicksPerStep;
            late = std::max(0.0, (late > 2 * kInterval ? 0 : late) + (h.ms - lastMs) - d * kInterval * kTicksPerStep);
        } else {
            late = 0;  // the loop (re)starts: its first note sets the grid
        }
        if (std::getenv("QV_SKIN_DUMP"))
            std::printf("note %.1f ms step %d late %.1f change %d\n", h.ms, step, late, change);
        have = true;
        lastMs = h.ms;
        lastStep = step;
        const int at = change < 0 && marks == 0 ? changes : change;
        if (at >= 0 && at <= changes) {
            out[at].largest = std::max(out[at].largest, late);
            if (gapMs > 0)
                out[at].gap = std::max(out[at].gap, gapMs);
            ++out[at].notes;
        }
    }
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Waits in the event loop, asleep between events. Polling for events without sleeping (as
// processEvents with a time limit does) keeps the thread busy, and the player's clock runs on it
// at real-time priority when the system allows: the kernel then throttles the thread for the
// rest of each second once it has run 95% of it, a 40-55 ms stall every second that the ticks
// (and the notes over JACK) showed as lateness the program does not have.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

int main(int argc, char **argv)
{
    int changes = 8;
    bool atOnce = false, jack = false, noChange = false, withNone = false;
    int windows = 6;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--at-once") == 0)
            atOnce = true;
        else if (std::strncmp(argv[i], "--windows=", 10) == 0)
            windows = std::clamp(std::atoi(argv[i] + 10), 1, 14);
        else if (std::strcmp(argv[i], "--with-none") == 0)
            withNone = true;
        else if (std::strcmp(argv[i], "--trace") == 0)
            tracing = true;
        else if (std::strcmp(argv[i], "--jack") == 0)
            jack = true;
        else if (std::strcmp(argv[i], "--no-change") == 0)
            noChange = true;
        else
            changes = std::max(1, std::atoi(argv[i]));
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TracingApp app(argc, argv);
#ifdef QV_BENCH_JACK
    std::unique_ptr<JackEar> ear;
#endif
    if (jack) {
#ifdef QV_BENCH_JACK
        setMidiBackend(makeRtMidiBackend(MidiApiChoice::Jack, kBenchClient));
        setDialogs(new ScriptedDialogs());
        setClipboard(new MemoryClipboard());
        createAllWindows();
        const std::string name = std::string(kBenchClient) + "-ear";
        ear = std::make_unique<JackEar>(name);
        // The listener chosen under "Midi Out", as a user would.
        int out = -2;
        for (int i = 0; ear->ok() && i < 200 && out < 0; ++i) {
            runFor(50);
            MidiBackend &b = midiBackend();
            for (int d = 0; d < b.outputCount(); ++d)
                if (b.outputName(d) == name + ":input")
                    out = d;
        }
        if (out >= 0)
            Form1->MidiOutItemClick(out);
        if (out < 0 || !LayoutForm->FMIDIPortOk) {
            std::fprintf(stderr, "the listener's port did not open (is a JACK server running?)\n");
            return 1;
        }
#else
        std::fprintf(stderr, "built without JACK\n");
        return 1;
#endif
    } else {
        setMidiBackend(std::make_unique<MemoryBackend>());
        setDialogs(new ScriptedDialogs());
        setClipboard(new MemoryClipboard());
        createAllWindows();
        LayoutForm->NoteOn(60, 0, 1);  // opens the port
    }
    // Longer steps of the work start-up leaves for later, with what they did.
    long long longestIdleStep = 0;
    std::string longestIdleWhat;
    // What the skin pieces of each window cost together: what one step took when a window took
    // the skin whole.
    std::map<const QWidget *, long long> skinPerWindow;  // at start-up, before the first change
    bool startUpPass = true;
    watchDeferredSteps([&](const char *what, const QWidget *w, long long ns) {
        static double cpuBefore = threadCpuMs();
        const double cpu = threadCpuMs() - cpuBefore;
        cpuBefore = threadCpuMs();
        if (startUpPass && std::strcmp(what, "skin") == 0)
            skinPerWindow[w] += ns;
        if (ns > longestIdleStep) {
            longestIdleStep = ns;
            longestIdleWhat = std::string(what) + " in " + (w ? qPrintable(nameOf(w)) : "?");
        }
        if (tracing && ns > 3'000'000)
            std::printf("  idle step %s in %s: %.1f ms (processor since the last step %.1f ms)\n", what,
                        w ? qPrintable(nameOf(w)) : "?", ns / 1e6, cpu);
    });
    // Player 2 hands the loop over: it plays on when Player 1 closes.
    auto play = [jack] {
        playerbench::playBigLoop(2 * kLoopPairs, kLoopSteps);
        midiplayer->mainsfv = midiplayer->mainsfvtmp = kTicksPerStep;
        p2active = jack;
    };
    // The skins beside the program, as it starts (the folder copied beside the bench may be missing).
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    // As the program starts: the main window, then the work left for later.
    Form1->Show();
    finishDeferredWhenIdle();
    runFor(50);
    // The windows the musician opens: Player 1 through its button, the others as shown.
    const std::vector<TForm *> more = {nullptr,     PianoGraph, voiceinfo,  zmidiplayer, Generate,
                                       pianoroll,   LayoutForm, GuitarGraph, ArpForm,    ArpF2,
                                       syncarps,    KeyPickForm, SessionForm};
    for (int i = 1; i < windows; ++i) {
        if (i == 1)
            Form1->Player1Button->Click();
        else
            more[size_t(i - 1)]->Show();
    }
    runFor(100);
    if (std::getenv("QV_SKIN_TREE")) {
        std::function<int(QWidget *)> count = [&](QWidget *w) {
            int n = 1;
            for (QObject *o : w->children())
                if (o->isWidgetType())
                    n += count(static_cast<QWidget *>(o));
            return n;
        };
        std::function<void(QWidget *, int)> show = [&](QWidget *w, int depth) {
            const int n = count(w);
            if (n < 8 && depth > 0)
                return;
            std::fprintf(stderr, "%*s%s %s: %d\n", depth * 2, "", w->metaObject()->className(), qPrintable(w->objectName()), n);
            for (QObject *o : w->children())
                if (o->isWidgetType())
                    show(static_cast<QWidget *>(o), depth + 1);
        };
        show(midiplayer->widget(), 0);
        show(ArpForm->widget(), 0);
        // What restyling Player 1 block by block would cost: each control or group straight
        // under the client area takes the other skin as its own sheet.
        QFile f(QV_SOURCE_DIR "/Skins/Air.qss");
        f.open(QIODevice::ReadOnly);
        const QString air = QString::fromUtf8(f.readAll());
        QWidget *client = midiplayer->widget()->findChild<QWidget *>("client", Qt::FindDirectChildrenOnly);
        std::vector<double> costs;
        QElapsedTimer all;
        all.start();
        for (QObject *o : client->children())
            if (o->isWidgetType()) {
                QElapsedTimer t;
                t.start();
                static_cast<QWidget *>(o)->setStyleSheet(air);
                costs.push_back(t.nsecsElapsed() / 1e6);
            }
        const double total = all.nsecsElapsed() / 1e6;
        std::sort(costs.begin(), costs.end());
        double acc = 0;
        for (double c : costs)
            acc += c;
        std::fprintf(stderr, "blocks %zu: total %.1f ms (sum %.1f), largest %.1f %.1f %.1f, median %.2f\n", costs.size(), total,
                     acc, costs.back(), costs[costs.size() - 2], costs[costs.size() - 3], costs[costs.size() / 2]);
        QElapsedTimer t;
        t.start();
        midiplayer->widget()->setStyleSheet(air);
        std::fprintf(stderr, "whole window: %.1f ms\n", t.nsecsElapsed() / 1e6);
        return 0;
    }
    int onScreen = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        onScreen += w->isVisible();

    TPlayerClock *clk = midiplayer->Timer1;
    clk->OnTimer = [clk](TObject *s) {
        const auto now = TPlayerClock::clock::now();
        if (lastTick != TPlayerClock::clock::time_point{})
            longestGap = std::max(longestGap, duration<double, std::milli>(now - lastTick).count());
        const double late = duration<double, std::milli>(now - clk->deadline()).count();
        if (tracing && late > 40) {
            std::printf("  tick %.1f ms late; before it:\n", late);
            for (const Mark &m : timeline)
                if (duration<double, std::milli>(steady_clock::now() - m.at).count() < late + 30)
                    std::printf("    -%.1f ms %s\n", duration<double, std::milli>(steady_clock::now() - m.at).count(),
                                m.what.c_str());
        }
        latest = std::max(latest, late);
        lastTick = now;
        midiplayer->Timer1Timer(s);
        (void)clk;
    };
    play();
    clk->setInterval(kInterval);
    clk->setEnabled(true);
    runFor(300);
    std::printf("%d windows on screen\n", onScreen);
    std::printf("first moments of play (300 ms, start-up work %s): latest tick %.1f ms, longest tick gap %.1f ms\n",
                deferredWorkLeft() ? "still going" : "done", latest, longestGap);
    latest = longestGap = 0;
    runFor(1000);
    std::printf("before any change: latest tick %.1f ms, longest tick gap %.1f ms\n", latest, longestGap);

    // Light and dark in turn; with --with-none every fifth goes to No Skin (and the next from it).
    const std::vector<const char *> skins = withNone ? std::vector<const char *>{"Air", "Fluent Night", "No Skin", "iOS4", "Material Dark"}
                                                     : std::vector<const char *>{"Air", "Fluent Night", "iOS4", "Material Dark"};
    double worst = 0, worstLate = 0, worstFromNone = 0, worstSlice = 0;
    if (const char *b = std::getenv("QV_SKIN_BUDGET_MS"))
        setRestyleBudget(static_cast<long long>(std::atof(b) * 1e6));
    bool fromNone = false;
    for (int i = 0; i < changes; ++i) {
        const char *skin = noChange ? "(no change)" : skins[size_t(i) % skins.size()];
        const int index = noChange ? -1 : std::strcmp(skin, "No Skin") == 0 ? 0 : skinIndex(skin);
        // "No Skin" closes Player 1, which stops the loop: it plays again before the next change.
        if (!clk->Enabled() || !storeplay) {
            play();
            clk->setEnabled(true);
        }
        runFor(300);
        if (jack)
            LayoutForm->NoteOn(kMarkOn, 1, 16);
        longestGap = 0;
        latest = 0;
        longestRestyleSliceNs();
        QElapsedTimer whole;
        whole.start();
        startUpPass = false;
        if (noChange)
            runFor(700);  // about as long as a change spreads
        else
            Form1->skinMenu[size_t(index)]->Click();
        const double click = double(whole.nsecsElapsed()) / 1e6;
        if (atOnce)
            while (restyleStep()) {
            }
        // Until every window on screen carries the new skin, and a little beyond.
        while (windowsAwaitingRestyle() > 0 && whole.elapsed() < 5000)
            runFor(1);
        const double spread = double(whole.nsecsElapsed()) / 1e6;
        runFor(200);
        if (jack) {
            LayoutForm->NoteOn(kMarkOn, 0, 16);
            LayoutForm->NoteOn(kMarkOff, 1, 16);
            LayoutForm->NoteOn(kMarkOff, 0, 16);
        }
        const double slice = double(longestRestyleSliceNs()) / 1e6;
        worstSlice = std::max(worstSlice, slice);
        std::printf("change to %-14s%s: latest tick %6.1f ms, longest tick gap %6.1f ms (menu command %.1f ms, "
                    "longest restyle step %.1f ms, restyle spread over %.1f ms)%s\n",
                    skin, fromNone ? " from No Skin" : "", latest, longestGap, click, slice, spread,
                    clk->Enabled() && storeplay ? "" : " (the loop stopped)");
        (fromNone ? worstFromNone : worstLate) = std::max(fromNone ? worstFromNone : worstLate, latest);
        worst = std::max(worst, longestGap);
        fromNone = index == 0 && !noChange;
    }
    std::printf("%s: latest tick between skins %.1f ms, from No Skin %.1f ms; worst tick gap %.1f ms over %d changes "
                "(interval %u ms); longest restyle step %.1f ms\n",
                atOnce ? "at once" : "stepwise", worstLate, worstFromNone, worst, changes, clk->Interval(), worstSlice);
    std::printf("longest step of the start-up's leftover work %.1f ms (%s); %s\n", longestIdleStep / 1e6,
                longestIdleWhat.c_str(), deferredWorkLeft() ? "some of it still left" : "all of it done");
    {
        std::vector<std::pair<long long, const QWidget *>> whole;
        for (const auto &[w, ns] : skinPerWindow)
            whole.emplace_back(ns, w);
        std::sort(whole.rbegin(), whole.rend());
        std::printf("a window's skin pieces at start-up together (the step a whole window took before), largest:");
        for (size_t i = 0; i < whole.size() && i < 5; ++i)
            std::printf(" %s %.1f ms", qPrintable(nameOf(whole[i].second)), whole[i].first / 1e6);
        std::printf("\n");
    }
    clk->setEnabled(false);
    storeplay = false;
#ifdef QV_BENCH_JACK
    if (jack) {
        runFor(300);
        const std::vector<ChangeDelay> d = delaysOverJack(ear->heard(), changes);
        std::printf("over JACK, from the start of play to the first change: latest note %.1f ms behind the grid, "
                    "largest tick gap %.1f ms (%d notes heard)\n",
                    d[changes].largest, d[changes].gap, d[changes].notes);
        std::vector<double> between, toNone, fromNone2;
        double gapAll = 0;
        bool none = false;
        for (int i = 0; i < changes; ++i) {
            const char *skin = noChange ? "(no change)" : skins[size_t(i) % skins.size()];
            const bool toNoSkin = std::strcmp(skin, "No Skin") == 0;
            std::printf("over JACK: change to %-14s%s: latest note %6.1f ms behind the grid, largest tick gap %6.1f ms "
                        "(%d notes heard)\n",
                        skin, none ? " from No Skin" : "", d[i].largest, d[i].gap, d[i].notes);
            gapAll = std::max(gapAll, d[i].gap);
            if (d[i].notes > 0)
                (none ? fromNone2 : toNoSkin ? toNone : between).push_back(d[i].largest);
            none = toNoSkin;
        }
        auto mx = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
        std::printf("over JACK: largest tick delay between skins %.1f ms (median %.1f over %zu changes), from No Skin "
                    "%.1f ms (median %.1f over %zu), to No Skin %.1f ms (median %.1f over %zu)\n",
                    mx(between), median(between), between.size(), mx(fromNone2), median(fromNone2), fromNone2.size(),
                    mx(toNone), median(toNone), toNone.size());
        std::printf("over JACK: largest tick gap heard over the %d %s %.1f ms (interval %d ms)\n", changes,
                    noChange ? "watches without a change" : "changes", gapAll, kInterval);
    }
#endif
    shutdownProgram();
    return 0;
}
