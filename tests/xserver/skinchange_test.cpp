// A skin chosen from the Display menu while a loop plays reaches the windows on screen a few
// blocks of a window per step of the event loop, so the clock's ticks run between them; with
// nothing playing every window takes it at once. Runs on any display (offscreen too); the
// pictures only on an X display.
#include "player/PlayerFixture.h"

#include "OnDisplay.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "controls/Skins.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainCommands.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/Shared.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class SkinWhilePlaying : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
        Form1->skinItemClick(skinIndex("Fluent Night"));
        Form1->Show();
        Form1->Player1Button->Click();
        PianoGraph->Show();
        while (restyleStep()) {
        }
        processEvents();
    }
    void TearDown() override
    {
        mp->Timer1->setEnabled(false);
        storeplay = false;
        Form1->skinItemClick(skinIndex("Fluent Night"));
        while (restyleStep()) {
        }
        PlayerTest::TearDown();
    }
    static std::vector<QWidget *> onScreen()
    {
        std::vector<QWidget *> v;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                v.push_back(w);
        return v;
    }
    static int restyled(const std::vector<QWidget *> &ws)
    {
        return int(std::count_if(ws.begin(), ws.end(), [](QWidget *w) { return carriesSkinInForce(w); }));
    }
};

}  // namespace

TEST_F(SkinWhilePlaying, WindowsOnScreenTakeTheSkinOnePerStepWhileALoopPlays)
{
    const std::vector<QWidget *> shown = onScreen();
    ASSERT_GE(shown.size(), 4u);  // main window, Player 1, Mix, keyboard
    struct Case {
        const char *skin;
        bool playing;
    } cases[] = {{"Air", true}, {"Fluent Night", true}, {"iOS4", false}, {"Material Dark", false}};
    playMain({{0, 60, 1}, {6, 60, 0}}, 24);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        storeplay = c.playing;
        mp->Timer1->setEnabled(c.playing);
        Form1->skinItemClick(skinIndex(c.skin));
        ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded());
        if (!c.playing) {
            EXPECT_EQ(restyled(shown), int(shown.size())) << "nothing plays: every window at once";
            continue;
        }
        EXPECT_EQ(restyled(shown), 0);
        EXPECT_GE(windowsAwaitingRestyle(), int(shown.size()));
        // The clock ticks between the steps; each step restyles one window.
        int steps = 0;
        while (restyled(shown) < int(shown.size()) && steps < 200) {
            const int before = restyled(shown);
            tick();
            ASSERT_TRUE(restyleStep());
            ++steps;
            EXPECT_LE(restyled(shown) - before, 1) << "step " << steps;
        }
        EXPECT_EQ(restyled(shown), int(shown.size()));
        EXPECT_GE(steps, int(shown.size()));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        while (restyleStep()) {
        }
    }
}

namespace {
// What the screen shows of window `w`, read back from the root window.
QImage shownOnRoot(QWidget *w)
{
    QCoreApplication::processEvents();
    QApplication::sync();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    return screen.copy(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}
}  // namespace

// A skin chosen while a loop plays reaches Player 1 (hundreds of controls) in many steps, a few
// of its blocks each; when done, the screen shows the window as it shows it opened fresh in that
// skin (shown again after the skin came while it was closed). Between two skins and from No Skin.
TEST_F(SkinWhilePlaying, AWindowRestyledInStepsShowsAsOneOpenedFreshInTheSkin)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "no X display (QV_TEST_DISPLAY)";
    QWidget *p1 = mp->widget();
    for (QWidget *w : onScreen())
        if (w != p1)
            w->hide();
    const struct {
        const char *from, *to;
    } cases[] = {{"Fluent Night", "Air"}, {"No Skin", "Fluent Night"}};
    auto index = [](const char *skin) { return std::string(skin) == "No Skin" ? 0 : skinIndex(skin); };
    playMain({{0, 60, 1}, {6, 60, 0}}, 24);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        Form1->skinItemClick(index(c.from));
        while (restyleStep()) {
        }
        mp->Show();
        mp->setBounds(20, 20, mp->Width(), mp->Height());
        processEvents();
        storeplay = true;
        mp->Timer1->setEnabled(true);
        Form1->skinItemClick(index(c.to));
        // The steps that restyle some of Player 1's controls (its client area's blocks).
        QWidget *client = p1->findChild<QWidget *>("client", Qt::FindDirectChildrenOnly);
        ASSERT_NE(client, nullptr);
        auto sheets = [client] {
            std::vector<QString> v;
            for (QObject *o : client->children())
                if (o->isWidgetType())
                    v.push_back(static_cast<QWidget *>(o)->styleSheet());
            return v;
        };
        int steps = 0, p1Steps = 0;
        for (std::vector<QString> before = sheets(); windowsAwaitingRestyle() > 0 && steps < 10000; ++steps) {
            tick();
            ASSERT_TRUE(restyleStep());
            const std::vector<QString> after = sheets();
            p1Steps += after != before;
            before = after;
        }
        EXPECT_GT(p1Steps, 2) << "Player 1 took the skin in a few steps only";
        EXPECT_TRUE(carriesSkinInForce(p1));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        // The change showed the keyboard and the Mix again: out of the way.
        for (QWidget *w : onScreen())
            if (w != p1)
                w->hide();
        const QImage changed = shownOnRoot(p1);

        // Opened fresh: closed, the skin comes (at once, nothing plays), shown again.
        mp->Hide();
        Form1->skinItemClick(index(c.from));
        Form1->skinItemClick(index(c.to));
        mp->Show();
        for (QWidget *w : onScreen())
            if (w != p1)
                w->hide();
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        EXPECT_EQ(onceShown([&] { return shownOnRoot(p1) == changed ? std::string() : std::string("differs"); }), "")
            << "Player 1 after a change in steps differs from Player 1 opened in the skin";
        if (const char *dir = std::getenv("QV_SHOT_DIR"); dir && shownOnRoot(p1) != changed) {
            changed.save(QString::fromUtf8(dir) + "/p1-changed.png");
            shownOnRoot(p1).save(QString::fromUtf8(dir) + "/p1-fresh.png");
        }
    }
}

namespace {
// Which of the windows a skin change closes or shows are open, and where.
std::string windowsOpen()
{
    std::string s;
    for (TForm *w : std::initializer_list<TForm *>{midiplayer, zmidiplayer, PianoGraph, Generate, LayoutForm, GuitarGraph,
                                                   pianoroll, voiceinfo, ArpForm, ArpF2, ArpF3, syncarps})
        if (w->Showing())
            s += w->Name() + " at " + std::to_string(w->Left()) + "," + std::to_string(w->Top()) + " " +
                 std::to_string(w->Width()) + "x" + std::to_string(w->Height()) + "\n";
    return s;
}
}  // namespace

// While a loop plays, a change to or from No Skin closes and shows its windows a piece per step,
// after the clock's ticks; it ends with the same windows open, in the same places, as the change
// made at once with nothing playing. A window the user opens before the pieces are done comes
// after them, as it does after a change made at once: it stays open.
TEST_F(SkinWhilePlaying, ToAndFromNoSkinWhilePlayingEndsWithTheWindowsOfAChangeAtOnce)
{
    auto index = [](const char *skin) { return std::string(skin) == "No Skin" ? 0 : skinIndex(skin); };
    auto openMany = [] {
        int x = 10;
        for (TForm *w : std::initializer_list<TForm *>{zmidiplayer, Generate, LayoutForm, GuitarGraph, voiceinfo, ArpForm,
                                                       ArpF2, syncarps}) {
            w->Show();
            w->setBounds(x, 40 + x / 2, w->Width(), w->Height());
            x += 37;
        }
        processEvents();
    };
    auto finish = [this](bool playing) {
        for (int steps = 0; windowsAwaitingRestyle() > 0 && steps < 10000; ++steps) {
            if (playing)
                tick();
            restyleStep();
        }
    };
    playMain({{0, 60, 1}, {6, 60, 0}}, 24);
    const struct {
        const char *from, *to;
    } cases[] = {{"Fluent Night", "No Skin"}, {"No Skin", "Air"}, {"Air", "No Skin"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // At once, nothing playing.
        storeplay = false;
        mp->Timer1->setEnabled(false);
        Form1->skinItemClick(index(c.from));
        finish(false);
        openMany();
        Form1->skinItemClick(index(c.to));
        EXPECT_EQ(windowsAwaitingRestyle(), 0);
        const std::string atOnce = windowsOpen();

        // The same while the loop plays.
        Form1->skinItemClick(index(c.from));
        finish(false);
        openMany();
        ASSERT_NE(windowsOpen(), atOnce);
        storeplay = true;
        p2active = true;
        mp->Timer1->setEnabled(true);
        Form1->skinItemClick(index(c.to));
        EXPECT_GT(windowsAwaitingRestyle(), 0);
        finish(true);
        EXPECT_EQ(windowsOpen(), atOnce);

        // Generate opened again by the user right after the click.
        Form1->skinItemClick(index(c.from));
        finish(false);
        openMany();
        storeplay = true;
        mp->Timer1->setEnabled(true);
        Form1->skinItemClick(index(c.to));
        Generate->Show();
        finish(true);
        EXPECT_TRUE(Generate->Showing()) << "the change closed a window opened after it";
        p2active = false;
        storeplay = false;
        mp->Timer1->setEnabled(false);
        for (TForm *w : std::initializer_list<TForm *>{zmidiplayer, Generate, LayoutForm, GuitarGraph, ArpForm, ArpF2, syncarps})
            w->Hide();
    }
}

// A window the user closes while a change to or from No Skin still closes and shows windows piece
// by piece (a loop plays) stays closed: the change done at once would have shown it before the
// close, so what is left of the change must not open it again.
TEST_F(SkinWhilePlaying, AWindowClosedWhileAChangeGoesOnStaysClosed)
{
    auto index = [](const char *skin) { return std::string(skin) == "No Skin" ? 0 : skinIndex(skin); };
    playMain({{0, 60, 1}, {6, 60, 0}}, 24);
    const struct {
        const char *from, *to;
        TForm *closed;
        int stepsBefore;  // pieces of the change run before the close
    } cases[] = {{"Fluent Night", "No Skin", voiceinfo, 1},
                 {"Fluent Night", "No Skin", PianoGraph, 0},
                 {"No Skin", "Air", voiceinfo, 2},
                 {"No Skin", "Air", PianoGraph, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to + ", closing " + c.closed->Name());
        storeplay = false;
        mp->Timer1->setEnabled(false);
        Form1->skinItemClick(index(c.from));
        while (restyleStep()) {
        }
        for (TForm *w : std::initializer_list<TForm *>{mp, PianoGraph, voiceinfo})
            w->Show();
        processEvents();
        storeplay = true;
        p2active = true;
        mp->Timer1->setEnabled(true);
        Form1->skinItemClick(index(c.to));
        for (int i = 0; i < c.stepsBefore; ++i) {
            tick();
            restyleStep();
        }
        ASSERT_TRUE(c.closed->Showing()) << "the change closed the window before the user did";
        ASSERT_GT(windowsAwaitingRestyle(), 0) << "the change ended before the close";
        c.closed->Close();
        for (int steps = 0; windowsAwaitingRestyle() > 0 && steps < 10000; ++steps) {
            tick();
            restyleStep();
        }
        processEvents();
        EXPECT_FALSE(c.closed->Showing()) << "the change opened again a window closed during it";
        EXPECT_TRUE(mp->Showing());
        p2active = false;
        storeplay = false;
        mp->Timer1->setEnabled(false);
    }
}
