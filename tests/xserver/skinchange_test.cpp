// A skin chosen from the Display menu while a loop plays reaches the windows on screen one window
// per step of the event loop, so the clock's ticks run between them; with nothing playing every
// window takes it at once. Runs on any display (offscreen too).
#include "player/PlayerFixture.h"

#include "controls/Skins.h"
#include "mainwindow/MainCommands.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <map>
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
// Counts the paint events of the widgets of each window.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    std::map<QWidget *, int> paints;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            ++paints[static_cast<QWidget *>(o)->window()];
        return false;
    }
};

// Draws what waits to be drawn, and nothing else (no timer runs, so no restyle step either).
void drawPending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}
}  // namespace

// Restyling a window and drawing it anew are each as long as a tick's gap for the larger
// windows: the step that restyles a window on screen draws nothing, the next step draws it, and
// a window shown again before its turn is drawn at once.
TEST_F(SkinWhilePlaying, AWindowRestyledInOneStepIsDrawnInTheNext)
{
    const std::vector<QWidget *> shown = onScreen();
    playMain({{0, 60, 1}, {6, 60, 0}}, 24);
    storeplay = true;
    mp->Timer1->setEnabled(true);
    Form1->skinItemClick(skinIndex("Air"));
    drawPending();
    PaintCount count;
    int restyledAlone = 0;
    for (int steps = 0; restyled(shown) < int(shown.size()) && steps < 200; ++steps) {
        const std::vector<QWidget *> waiting = [&] {
            std::vector<QWidget *> v;
            for (QWidget *w : shown)
                if (!carriesSkinInForce(w))
                    v.push_back(w);
            return v;
        }();
        count.paints.clear();
        ASSERT_TRUE(restyleStep());
        drawPending();
        for (QWidget *w : waiting) {
            if (!carriesSkinInForce(w))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            ++restyledAlone;
            EXPECT_EQ(count.paints[w], 0) << "drawn in the step that restyled it";
            count.paints.clear();
            ASSERT_TRUE(restyleStep());
            drawPending();
            EXPECT_GT(count.paints[w], 0) << "not drawn in the step after";
        }
    }
    EXPECT_EQ(restyledAlone, int(shown.size()));

    // Shown anew between its two steps, a window draws at once.
    Form1->skinItemClick(skinIndex("Fluent Night"));
    processEvents();
    while (restyled(shown) == 0 && restyleStep()) {
    }
    QWidget *w = *std::find_if(shown.begin(), shown.end(), [](QWidget *x) { return carriesSkinInForce(x); });
    w->hide();
    count.paints.clear();
    w->show();
    processEvents();
    EXPECT_GT(count.paints[w], 0) << w->objectName().toStdString() << " shown again undrawn";
}
