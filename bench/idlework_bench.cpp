// The work start-up leaves for later, done while the program is idle: how many slices it takes,
// the longest (what a clock tick may wait behind) and the whole, and then what the first opening
// of the Scale List holds the GUI thread. Run with --no-idle for the first opening without it.
#include "controls/Controls.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "mididevice/MemoryBackend.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool idle = !(argc > 1 && std::strcmp(argv[1], "--no-idle") == 0);
    setMidiBackend(std::make_unique<MemoryBackend>());
    setDialogs(new ScriptedDialogs());
    createAllWindows();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    Form1->Show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    std::vector<double> slices;
    QElapsedTimer whole;
    whole.start();
    if (idle) {
        finishDeferredWhenIdle();
        while (deferredWorkLeft()) {
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents();
            slices.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(slices.begin(), slices.end());
        const auto at = [&](double q) { return slices[size_t(q * double(slices.size() - 1))]; };
        std::printf("idle work: %zu slices, %.1f ms in all (%.1f ms wall), median %.2f ms, p99 %.2f ms, longest %.2f ms\n",
                    slices.size(), [&] { double s = 0; for (double v : slices) s += v; return s; }(),
                    double(whole.nsecsElapsed()) / 1e6, at(0.5), at(0.99), slices.back());
    }
    QElapsedTimer open;
    open.start();
    Form1->Key->Click();
    QCoreApplication::processEvents();
    std::printf("first opening of the Scale List%s: %.1f ms\n", idle ? " after the idle work" : " (no idle work)",
                double(open.nsecsElapsed()) / 1e6);
    shutdownProgram();
    return 0;
}
