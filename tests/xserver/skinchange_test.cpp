// A skin chosen from the Display menu while a loop plays reaches the windows on screen one window
// per step of the event loop, so the clock's ticks run between them; with nothing playing every
// window takes it at once. Runs on any display (offscreen too).
#include "player/PlayerFixture.h"

#include "controls/Skins.h"
#include "mainwindow/MainCommands.h"

#include <QApplication>

#include <algorithm>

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
