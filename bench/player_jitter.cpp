// Lateness of Player 1's 22 ms clock with a 10,000-note Main loop playing, run by hand:
//   player_jitter [seconds=30] [busy processes=cores+2]
// QUORVANTIX_REALTIME=0 turns the real-time request off. Prints the lateness of each tick
// against its deadline (p50/p99/max) and the drift of the last tick from start + n x interval.
#include "player_common.h"

#include "player/PlayerClock.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int busy = argc > 2 ? std::atoi(argv[2]) : int(std::thread::hardware_concurrency()) + 2;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    playerbench::startProgram();
    playerbench::playBigLoop(10000);

    std::vector<pid_t> children;
    for (int i = 0; i < busy; ++i) {
        const pid_t p = fork();
        if (p == 0) {
            volatile unsigned long x = 0;
            for (;;)
                x = x + 1;
        }
        if (p > 0)
            children.push_back(p);
    }

    TPlayerClock *clk = midiplayer->Timer1;
    std::vector<double> late;
    late.reserve(size_t(seconds) * 50);
    TPlayerClock::clock::time_point first{}, last{};
    long ticks = 0;
    clk->OnTimer = [&](TObject *s) {
        const auto now = TPlayerClock::clock::now();
        late.push_back(duration<double, std::milli>(now - clk->deadline()).count());
        if (ticks == 0)
            first = now;
        last = now;
        ++ticks;
        midiplayer->Timer1Timer(s);
        if (ticks % 256 == 0)
            playerbench::memory().clearSent();
    };
    clk->setInterval(22);
    // The clock runs from start-up; stopped here, the start below is a real start, as after a
    // Stop (otherwise the first tick would be measured against a deadline set during start-up).
    clk->setEnabled(false);
    // The clock starts from a running event loop once start-up's own work is done, as a play
    // button starts it.
    bool rt = false;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QTimer::singleShot(0, &app, [&] {
        clk->setEnabled(true);
        rt = requestRealtimeClock();
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [&] { app.quit(); });
    });
    app.exec();
    clk->setEnabled(false);

    for (pid_t p : children)
        kill(p, SIGKILL);
    for (pid_t p : children)
        waitpid(p, nullptr, 0);

    const size_t worst = size_t(std::max_element(late.begin(), late.end()) - late.begin());
    const long over1 = long(std::count_if(late.begin(), late.end(), [](double l) { return l > 1.0; }));
    std::vector<double> s = late;
    std::sort(s.begin(), s.end());
    auto pct = [&](double q) { return s.empty() ? 0.0 : s[size_t(q * double(s.size() - 1))]; };
    const double drift = duration<double, std::milli>(last - first).count() - double(ticks - 1) * 22.0;
    std::printf("real-time scheduling: %s, busy processes: %d, cores: %u\n", rt ? "on" : "off", busy,
                std::thread::hardware_concurrency());
    const double elapsed = duration<double, std::milli>(last - first).count();
    std::printf("ticks: %ld over %.1f ms from the first (%.1f intervals), schedule restarts: %u\n", ticks,
                elapsed, elapsed / 22.0 + 1, clk->restarts());
    std::printf("worst tick: number %zu of %ld; ticks later than 1 ms: %ld\n", worst + 1, ticks, over1);
    std::printf("lateness ms: p50 %.3f  p99 %.3f  max %.3f  min %.3f\n", pct(0.5), pct(0.99),
                s.empty() ? 0.0 : s.back(), s.empty() ? 0.0 : s.front());
    std::printf("drift of the last tick from first + n x 22 ms: %.3f ms\n", drift);
    // The first tick against the rest: one-time work must not make it the latest of all.
    const size_t settled = std::min(late.size(), size_t(1000 / 22 + 1));
    const double after = settled < late.size() ? *std::max_element(late.begin() + long(settled), late.end()) : 0.0;
    std::printf("first tick late by %.3f ms; worst tick after the first second %.3f ms\n",
                late.empty() ? 0.0 : late.front(), after);
    return 0;
}
