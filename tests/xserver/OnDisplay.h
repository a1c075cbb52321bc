#pragma once
// The running program on a real X server: the display the test runner names in QV_TEST_DISPLAY
// (scripts/test starts a private Xvfb), through Qt's X platform. Without one the tests skip.
#include "common/ProgramFixture.h"

#include "controls/Skins.h"
#include "mainwindow/MainInputs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

// Before the application is made: the display, if the runner named one.
inline const bool onDisplay = [] {
    const char *d = std::getenv("QV_TEST_DISPLAY");
    if (!d || !*d)
        return false;
    setenv("DISPLAY", d, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

// The program with its skins at hand, on the X display.
class OnDisplayTest : public ProgramTest {
protected:
    void SetUp() override
    {
        if (!onDisplay || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "no X display (QV_TEST_DISPLAY)";
        ProgramTest::SetUp();
        Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    }
    void TearDown() override
    {
        if (dlg)  // skipped before the program started
            ProgramTest::TearDown();
    }
};

// What `faults` finds once the screen shows what was drawn: it is asked again, the events of the
// program handled between, until it finds nothing or 4 s have passed (a bound, not a measure).
// A skin still spreading over the windows in steps is let finish first (up to 20 s more): a window
// whose blocks wait for their restyle shows nothing yet, and on a busy machine reading the screen
// back between two asks leaves the steps little of the time.
inline std::string onceShown(const std::function<std::string()> &faults)
{
    std::string f;
    QElapsedTimer t;
    t.start();
    qint64 restyling = 0;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer w;
        w.start();
        while (windowsAwaitingRestyle() > 0 && restyling + w.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        restyling += w.elapsed();
        f = faults();
    } while (!f.empty() && t.elapsed() - restyling < 4000);
    return f;
}
