// How late Player 1's clock ticks while a loop plays through skin changes from the Display menu,
// run by hand:
//   skinchange_bench [changes=8] [--at-once] [--many] [--trace]
// The main window, Player 1, the Mix and the keyboard are on screen; --many opens 16 windows.
// --at-once changes the skin in one go (every window restyled in the menu command) for the
// comparison. --trace prints, for each tick more than 40 ms late, the slower events (over 1.5 ms)
// the event loop handed out just before it. Prints, per change, the latest tick (how long after its deadline it ran) and the
// longest gap between two ticks, from the click until every window on screen carries the new
// skin and 200 ms beyond; the changes go between skins and, every fourth, from No Skin.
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

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {
TPlayerClock::clock::time_point lastTick{};
double longestGap = 0;  // ms, since reset
double latest = 0;      // ms after its deadline, since reset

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
        const bool r = QApplication::notify(o, e);
        --depth;
        if (const double ms = double(t.nsecsElapsed()) / 1e6; ms > 1.5) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "ev %d to %s (%s): %.1f ms", int(e->type()), o->metaObject()->className(),
                          qPrintable(o->objectName()), ms);
            timeline.push_back({steady_clock::now(), buf});
            if (timeline.size() > 400)
                timeline.erase(timeline.begin(), timeline.begin() + 200);
        }
        return r;
    }
};

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}
}  // namespace

int main(int argc, char **argv)
{
    int changes = 8;
    bool atOnce = false, many = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--at-once") == 0)
            atOnce = true;
        else if (std::strcmp(argv[i], "--many") == 0)
            many = true;
        else if (std::strcmp(argv[i], "--trace") == 0)
            tracing = true;
        else
            changes = std::max(1, std::atoi(argv[i]));
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TracingApp app(argc, argv);
    playerbench::startProgram();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    Form1->skinItemClick(skinIndex("Fluent Night"));
    Form1->Show();
    Form1->Player1Button->Click();
    PianoGraph->Show();
    if (many)
        for (TForm *f : std::initializer_list<TForm *>{voiceinfo, pianoroll, zmidiplayer, Generate, LayoutForm,
                                                       GuitarGraph, ArpForm, ArpF2, ArpF3, syncarps, KeyPickForm,
                                                       SessionForm, Form4})
            f->Show();
    else
        voiceinfo->Show();
    runFor(500);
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
    playerbench::playBigLoop(200, 96);
    clk->setInterval(22);
    clk->setEnabled(true);
    runFor(300);
    latest = longestGap = 0;  // the first tick starts the schedule
    runFor(1000);
    std::printf("%d windows on screen\n", onScreen);
    std::printf("before any change: latest tick %.1f ms, longest tick gap %.1f ms\n", latest, longestGap);

    const char *skins[] = {"Air", "Fluent Night", "No Skin", "iOS4", "Material Dark"};
    double worst = 0, worstLate = 0, worstFromNone = 0;
    bool fromNone = false;
    for (int i = 0; i < changes; ++i) {
        const char *skin = skins[i % 5];
        const int index = std::strcmp(skin, "No Skin") == 0 ? 0 : skinIndex(skin);
        // "No Skin" closes Player 1, which stops the loop: it plays again before the next change.
        if (!clk->Enabled() || !storeplay) {
            playerbench::playBigLoop(200, 96);
            clk->setEnabled(true);
        }
        runFor(300);
        longestGap = 0;
        latest = 0;
        QElapsedTimer whole;
        whole.start();
        Form1->skinItemClick(index);
        const double click = double(whole.nsecsElapsed()) / 1e6;
        if (atOnce)
            while (restyleStep()) {
            }
        // Until every window on screen carries the new skin, and a little beyond.
        while (windowsAwaitingRestyle() > 0 && whole.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double spread = double(whole.nsecsElapsed()) / 1e6;
        runFor(200);
        std::printf("change to %-14s%s: latest tick %6.1f ms, longest tick gap %6.1f ms (menu command %.1f ms, "
                    "restyle spread over %.1f ms)%s\n",
                    skin, fromNone ? " from No Skin" : "", latest, longestGap, click, spread,
                    clk->Enabled() && storeplay ? "" : " (the loop stopped)");
        (fromNone ? worstFromNone : worstLate) = std::max(fromNone ? worstFromNone : worstLate, latest);
        worst = std::max(worst, longestGap);
        fromNone = index == 0;
    }
    std::printf("%s: latest tick between skins %.1f ms, from No Skin %.1f ms; worst tick gap %.1f ms over %d changes "
                "(interval %u ms)\n",
                atOnce ? "at once" : "stepwise", worstLate, worstFromNone, worst, changes, clk->Interval());
    clk->setEnabled(false);
    storeplay = false;
    shutdownProgram();
    return 0;
}
