// What the pointers sound over the fretboard ends: a sweep leaving the band, a jump into a cell
// and out of the window, "On Point" unticked, the window closed. Real mouse events on the shown
// window, as a mouse delivers them; judged from the bytes handed to the port.
#include "FbFixture.h"

#include "common/WireModel.h"

#include <QApplication>
#include <QMouseEvent>

#include <functional>

namespace {

// The wire as the test reads it: an all-notes-off ends nothing, so every note the pointers
// struck must have its own release.
WireModel heard(const std::vector<Bytes> &sent) { return WireModel(sent, WireModel::EndsNothing); }

}  // namespace

class FretPointerTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        gg->Show();
        processEvents();
        show(classes({D, Fs, A}));
        gg->playonmouse->setChecked(true);
        mem->clearSent();
    }
    void TearDown() override
    {
        gg->Hide();
        FretboardTest::TearDown();
    }
    QWidget *boardw() const { return gg->board->widget(); }
    void send(QEvent::Type t, int x, int y)
    {
        QMouseEvent e(t, QPointF(x, y), QPointF(boardw()->mapToGlobal(QPoint(x, y))),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(boardw(), &e);
        processEvents();
    }
    void moveto(int x, int y) { send(QEvent::MouseMove, x, y); }
    void enter(int x, int y)
    {
        QEvent e(QEvent::Enter);
        QApplication::sendEvent(boardw(), &e);
        moveto(x, y);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(boardw(), &e);
        processEvents();
    }
    // A fast hand across the board at height y: one event every 60 pixels.
    void sweep(int y)
    {
        enter(40, y);
        for (int x = 100; x <= 580; x += 60)
            moveto(x, y);
    }
};

TEST_F(FretPointerTest, WhatThePointersSoundEndsWhenWhatTheyPlayChanges)
{
    struct Case {
        const char *what;
        bool distrib;                 // "Arp/On-Pnt": string pointers on channels 11..15
        std::function<void()> point;  // what the hand does while the notes sound
        std::function<void()> stop;   // what ends the playing
    };
    const std::vector<Case> cases = {
        {"a quick sweep leaving the band below", false, [this] { sweep(25); },
         [this] { moveto(560, 137); }},
        {"a quick sweep leaving the band above", false, [this] { sweep(60); },
         [this] { moveto(560, 10); }},
        {"a quick sweep, distribution channels, out of the band", true, [this] { sweep(25); },
         [this] { moveto(560, 137); }},
        {"a jump into a cell, then out of the window", false, [this] { enter(250, 25); },
         [this] { leave(); }},
        {"a jump into a cell with distribution channels, out of the window", true,
         [this] { enter(480, 25); }, [this] { leave(); }},
        {"a sweep, then On Point unticked", false, [this] { sweep(25); },
         [this] { gg->playonmouse->setChecked(false); }},
        {"a sweep, then the window closed", true, [this] { sweep(25); }, [this] { gg->Close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        gg->Show();
        processEvents();
        show(classes({D, Fs, A}));
        PianoGraph->Distarp1->setChecked(c.distrib);
        gg->playonmouse->setChecked(true);
        mem->clearSent();
        c.point();
        const WireModel playing = heard(sent());
        EXPECT_GT(playing.sounding().size(), 0u) << "the pointers sound the cells they pass";
        EXPECT_EQ(playing.told(), "") << "a note the pointers sound is released before it is struck again";
        c.stop();
        EXPECT_EQ(heard(sent()).soundingkeys(), std::vector<WireModel::Key>{}) << "nothing is left on";
    }
}

// Moving on to a cell it does not sound (its string box unticked while the note sounds) ends
// the note the pointer sounds, as moving on to a sounding cell does.
TEST_F(FretPointerTest, ACellThePointerDoesNotSoundEndsItsNote)
{
    PianoGraph->Distarp1->setChecked(true);  // string pointer 1 alone on channel 11
    enter(480, 25);
    ASSERT_TRUE(heard(sent()).sounds(11, 86));
    // str2 (string pointer 1's box) off, without its click's all-notes-off.
    const auto click = gg->strs[2]->OnClick;
    gg->strs[2]->OnClick = nullptr;
    gg->strs[2]->setChecked(false);
    gg->strs[2]->OnClick = click;
    moveto(250, 25);
    EXPECT_FALSE(heard(sent()).sounds(11, 86));
}
