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
inline std::string onceShown(const std::function<std::string()> &faults)
{
    std::string f;
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        f = faults();
    } while (!f.empty() && t.elapsed() < 4000);
    return f;
}
