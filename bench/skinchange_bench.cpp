// The longest gap between two of Player 1's clock ticks while a loop plays through skin changes
// from the Display menu, the main window, Player 1, the Mix and the keyboard on screen, run by
// hand:
//   skinchange_bench [changes=8] [--at-once]
// --at-once changes the skin in one go (every window restyled in the menu command) for the
// comparison. Prints, per change, the longest tick gap from the click until every window carries
// the new skin, and the longest gap of the ticks before the first change.
#include "player_common.h"

#include "controls/Skins.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerClock.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace std::chrono;

namespace {
TPlayerClock::clock::time_point lastTick{};
double longestGap = 0;  // ms, since reset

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
    bool atOnce = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--at-once") == 0)
            atOnce = true;
        else
            changes = std::max(1, std::atoi(argv[i]));
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    playerbench::startProgram();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    Form1->skinItemClick(skinIndex("Fluent Night"));
    Form1->Show();
    Form1->Player1Button->Click();
    PianoGraph->Show();
    runFor(500);

    TPlayerClock *clk = midiplayer->Timer1;
    clk->OnTimer = [clk](TObject *s) {
        const auto now = TPlayerClock::clock::now();
        if (lastTick != TPlayerClock::clock::time_point{})
            longestGap = std::max(longestGap, duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
        midiplayer->Timer1Timer(s);
        (void)clk;
    };
    playerbench::playBigLoop(200, 96);
    clk->setInterval(22);
    clk->setEnabled(true);
    runFor(1000);
    std::printf("before any change: longest tick gap %.1f ms\n", longestGap);

    const char *skins[] = {"Air", "Fluent Night", "iOS4", "Material Dark"};
    double worst = 0;
    for (int i = 0; i < changes; ++i) {
        const char *skin = skins[i % 4];
        runFor(300);
        longestGap = 0;
        QElapsedTimer whole;
        whole.start();
        Form1->skinItemClick(skinIndex(skin));
        const double click = double(whole.nsecsElapsed()) / 1e6;
        if (atOnce)
            while (restyleStep()) {
            }
        // Until every window on screen carries the new skin, and a little beyond.
        while (windowsAwaitingRestyle() > 0 && whole.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double spread = double(whole.nsecsElapsed()) / 1e6;
        runFor(200);
        std::printf("change to %-14s: longest tick gap %6.1f ms (menu command %.1f ms, restyle spread over %.1f ms)%s\n",
                    skin, longestGap, click, spread, clk->Enabled() && storeplay ? "" : " (the loop stopped)");
        worst = std::max(worst, longestGap);
    }
    std::printf("%s: worst tick gap over %d changes %.1f ms (interval %u ms)\n",
                atOnce ? "at once" : "one window per step", changes, worst, clk->Interval());
    clk->setEnabled(false);
    storeplay = false;
    shutdownProgram();
    return 0;
}
