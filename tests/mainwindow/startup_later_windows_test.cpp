// The program as main() starts it: the main window alone before it shows, the other windows made
// afterwards in their order. Each test needs a process whose windows are not made yet, so it runs
// in a child of this executable.
#include "common/ProgramFixture.h"
#include "mainwindow/window_order.h"

#include "arps/Arp.h"
#include "fretboard/Guitgraph.h"
#include "mainwindow/Help.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *ChildVar = "QV_LATER_WINDOWS_CHILD";  // the file the child writes "ran" to

const std::vector<std::string> &allWindows = startWindowOrder();

// In the parent: runs this test again in a child with nothing made yet; its verdict is the
// child's. In the child: false (the test runs here).
bool ranInChild()
{
    if (std::getenv(ChildVar))
        return false;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string ranFile = "/tmp/qv-later-windows-" + std::to_string(getpid());
    std::remove(ranFile.c_str());
    const std::string var = std::string(ChildVar) + "=" + ranFile;
    std::vector<char *> envp{const_cast<char *>(var.c_str())};
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>("/proc/self/exe"), const_cast<char *>(filter.c_str()), nullptr};
    pid_t pid = 0;
    std::fflush(nullptr);
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "the child did not start";
        return true;
    }
    int status = 0;
    QElapsedTimer bound;
    bound.start();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (bound.elapsed() > 120000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child did not end within two minutes";
            return true;
        }
        usleep(20000);
    }
    std::string ran;
    std::ifstream(ranFile) >> ran;
    std::remove(ranFile.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed (its output above)";
    EXPECT_EQ(ran, "ran") << "the child ran no such test";
    return true;
}

void childRan() { std::ofstream(std::getenv(ChildVar)) << "ran"; }

// The services the program runs with in tests, without making any window.
void services()
{
    memory();
    setDialogs(new ScriptedDialogs());
    setClipboard(new MemoryClipboard());
}

// Runs the event loop until `done` says so, or a bound passes.
template <typename F>
bool runUntil(F done)
{
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

bool everyHintOff(TControl *c)
{
    if (c->ShowHint())
        return false;
    for (TControl *child : c->Controls())
        if (!everyHintOff(child))
            return false;
    return true;
}

}  // namespace

// The clock runs from start-up, and starts once the last window is made: no window is made
// while it runs, so no tick waits for one. The deferred start-up work follows the makings.
TEST(LaterWindows, ComeInTheirOrderAfterTheMainWindowAndBeforeTheClock)
{
    if (ranInChild())
        return;
    services();
    struct Made {
        std::string window;
        bool clockOn;  // once it was made
        int ticks;
    };
    std::vector<Made> made;
    int ticks = 0;
    bool deferredBeforeLastWindow = false;
    watchWindowMaking([&](const char *name) {
        TPlayerClock *clock = midiplayer.made() ? midiplayer.made()->Timer1 : nullptr;
        made.push_back({name, clock && clock->Enabled(), ticks});
        if (std::string(name) == "Tmidiplayer")
            clock->OnTimer = [&ticks, tick = clock->OnTimer](TObject *s) {
                ++ticks;
                tick(s);
            };
    });
    watchDeferredSteps([&](const char *, const QWidget *, long long) {
        if (windowsLeftToMake())
            deferredBeforeLastWindow = true;
    });
    startProgramWindows();
    EXPECT_EQ(creationOrder(), std::vector<std::string>{"TForm1"});
    EXPECT_TRUE(Form1->widget()->isVisible());
    EXPECT_TRUE(windowsLeftToMake());
    EXPECT_EQ(midiplayer.made(), nullptr);

    ASSERT_TRUE(runUntil([&] { return ticks >= 3; })) << made.size() << " windows made, " << ticks << " ticks";
    EXPECT_EQ(creationOrder(), allWindows);
    ASSERT_EQ(made.size(), allWindows.size());
    // The clock as each window was made: off until the last one's creation handler starts it.
    for (size_t i = 0; i + 1 < made.size(); ++i)
        EXPECT_FALSE(made[i].clockOn) << "the clock ran from " << made[i].window << " on";
    EXPECT_TRUE(made.back().clockOn);
    for (const Made &m : made)
        EXPECT_EQ(m.ticks, 0) << m.window << " was made after a tick";
    EXPECT_FALSE(deferredBeforeLastWindow);
    // The main window showed first; the windows made later follow its hint switch as those made
    // before it did.
    EXPECT_FALSE(Form1->onHints->Checked());
    for (TForm *w : {static_cast<TForm *>(midiplayer), static_cast<TForm *>(HelpForm),
                     static_cast<TForm *>(GuitarGraph)})
        EXPECT_TRUE(everyHintOff(w)) << w->Name();
    childRan();
}

// A window used before its turn is made with every window before it, in their order, and no
// other; the program's end makes the rest (whose creation handlers start the clock) and stops
// the clock.
TEST(LaterWindows, AWindowUsedEarlyComesWithThoseBeforeItAndTheEndMakesTheRest)
{
    if (ranInChild())
        return;
    services();
    startProgramWindows();
    const std::string caption = LayoutForm->Caption();
    EXPECT_EQ(caption, "Sequencer");
    EXPECT_EQ(creationOrder(), std::vector<std::string>(allWindows.begin(), allWindows.begin() + 15));
    EXPECT_EQ(GuitarGraph.made(), nullptr);
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    shutdownProgram();
    EXPECT_EQ(creationOrder(), allWindows);
    EXPECT_FALSE(windowsLeftToMake());
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    childRan();
}

// What a musician does, and what reaches the program from outside, comes to it only once every
// window is made: a key pressed on the main window right after it shows, or a call queued to the
// program as the MIDI input and the MIDI system's news are, finds them all. Each act returns how
// many windows were made when it reached the program.
namespace {
struct FirstAct {
    const char *name;
    size_t (*act)();
};

struct KeySeen : QObject {
    size_t madeThen = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            madeThen = creationOrder().size();
        return false;
    }
};

const FirstAct firstActs[] = {
    {"KeyOnTheMainWindow",
     [] {
         KeySeen seen;
         Form1->widget()->installEventFilter(&seen);
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
         QCoreApplication::sendEvent(Form1->widget(), &press);
         Form1->widget()->removeEventFilter(&seen);
         return seen.madeThen;
     }},
    {"CallQueuedFromOutside",
     [] {
         size_t madeThen = 0;
         QMetaObject::invokeMethod(qApp, [&] { madeThen = creationOrder().size(); }, Qt::QueuedConnection);
         QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
         return madeThen;
     }},
};

class LaterWindowsFirstAct : public ::testing::TestWithParam<size_t> {};
}  // namespace

TEST_P(LaterWindowsFirstAct, FindsEveryWindowMade)
{
    if (ranInChild())
        return;
    services();
    startProgramWindows();
    ASSERT_TRUE(windowsLeftToMake());
    EXPECT_EQ(firstActs[GetParam()].act(), allWindows.size());
    EXPECT_FALSE(windowsLeftToMake());
    childRan();
}

INSTANTIATE_TEST_SUITE_P(Acts, LaterWindowsFirstAct, ::testing::Range<size_t>(0, std::size(firstActs)),
                         [](const ::testing::TestParamInfo<size_t> &i) { return std::string(firstActs[i.param].name); });

// A new skin reaches every window at once: the windows left are made before it is put in force,
// and come out in it.
TEST(LaterWindows, ASkinChangeMakesTheWindowsLeftFirst)
{
    if (ranInChild())
        return;
    services();
    startProgramWindows();
    ASSERT_TRUE(windowsLeftToMake());
    // (The skin folder beside the test program is missing: finding the real one changes the skin.)
    const QString before = skinSheetInForce();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    ASSERT_NE(skinSheetInForce(), before);
    EXPECT_FALSE(windowsLeftToMake());
    GuitarGraph->Show();
    EXPECT_TRUE(carriesSkinInForce(GuitarGraph->widget()));
    GuitarGraph->Hide();
    childRan();
}
