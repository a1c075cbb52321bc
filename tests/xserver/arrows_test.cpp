// The small arrows of the spin edits and up-downs as the X server shows them: read back from the
// root window, each up arrow must be drawn as a triangle with its point at the top and each down
// arrow as one with its point at the bottom, in a dark and a light skin and without a skin.
// Needs an X display named by QV_TEST_DISPLAY (scripts/test starts a private Xvfb); skipped
// without one.
#include "OnDisplay.h"

#include "controls/Spin.h"
#include "editors/voiceinfoUnit.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What an arrow button shows inside its frame: the pixels that differ from the button's face,
// row by row. Blank when the face is all one colour.
struct Ink {
    std::vector<int> widths;  // ink pixels of each row that has any, top to bottom
    std::string picture;      // the ink as text, for the failure message

    // A triangle: at least three rows, its widest row three pixels wider than its narrowest.
    bool triangle() const
    {
        if (widths.size() < 3)
            return false;
        const auto [lo, hi] = std::minmax_element(widths.begin(), widths.end());
        return *hi - *lo >= 3;
    }
    bool pointsUp() const { return triangle() && widths.front() < widths.back(); }
    bool pointsDown() const { return triangle() && widths.front() > widths.back(); }
};

Ink inkOf(const QImage &screen, QRect r)
{
    // Inside the frame: the skins draw a one-pixel border with rounded corners.
    r = r.adjusted(2, 2, -2, -2).intersected(screen.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[screen.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    Ink ink;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int n = 0;
        std::string line;
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            const bool on = std::max({std::abs(qRed(p) - qRed(face)), std::abs(qGreen(p) - qGreen(face)),
                                      std::abs(qBlue(p) - qBlue(face))}) > 48;
            n += on;
            line += on ? '#' : '.';
        }
        if (n)
            ink.widths.push_back(n);
        ink.picture += line + '\n';
    }
    return ink;
}

// The up and down arrow buttons of a spin edit or a vertical up-down, top first.
std::vector<QToolButton *> arrowsOf(TControl *c)
{
    std::vector<QToolButton *> v;
    for (QToolButton *b : c->widget()->findChildren<QToolButton *>())
        if (b->isVisible() && (b->arrowType() == Qt::UpArrow || b->arrowType() == Qt::DownArrow))
            v.push_back(b);
    std::sort(v.begin(), v.end(), [](QToolButton *a, QToolButton *b) { return a->y() < b->y(); });
    return v;
}

// The spin edits and vertical up-downs a window shows enabled (a disabled arrow is drawn faint).
std::vector<TControl *> spinsOf(TControl *parent)
{
    std::vector<TControl *> v;
    for (TControl *c : parent->Controls()) {
        if ((dynamic_cast<TSpinEdit *>(c) || dynamic_cast<TUpDown *>(c)) && c->Showing() && c->widget()->isEnabled() &&
            arrowsOf(c).size() == 2)
            v.push_back(c);
        const std::vector<TControl *> inner = spinsOf(c);
        v.insert(v.end(), inner.begin(), inner.end());
    }
    return v;
}

// What is wrong with the arrows of the controls as the screen shows them; empty when nothing.
std::string arrowFaults(const std::vector<TControl *> &controls)
{
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.isNull())
        return "no picture of the screen";
    if (std::getenv("QV_ARROW_SHOT"))
        screen.save(QString::fromUtf8(std::getenv("QV_ARROW_SHOT")));
    std::string faults;
    for (TControl *c : controls) {
        const std::vector<QToolButton *> ab = arrowsOf(c);
        const QRect up(ab[0]->mapToGlobal(QPoint(0, 0)), ab[0]->size());
        const QRect down(ab[1]->mapToGlobal(QPoint(0, 0)), ab[1]->size());
        const Ink u = inkOf(screen, up), d = inkOf(screen, down);
        if (!u.pointsUp() || !d.pointsDown())
            faults += c->Name() + ": up arrow\n" + u.picture + "down arrow\n" + d.picture;
    }
    return faults;
}

class Arrows : public OnDisplayTest {
protected:
    void TearDown() override
    {
        if (dlg)
            Form1->skinItemClick(skinIndex("Fluent Night"));
        OnDisplayTest::TearDown();
    }
};

}  // namespace

TEST_F(Arrows, SpinAndUpDownArrowsPointApartInEverySkinTried)
{
    for (const char *skin : {"Fluent Night", "Air", "No Skin"}) {
        SCOPED_TRACE(skin);
        backToStartState();
        Form1->skinItemClick(skinIndex(skin));
        Form1->Player1Button->Click();
        voiceinfo->Hide();  // the Mix opens with Player 1, over part of it
        ASSERT_TRUE(midiplayer->Showing());
        const std::vector<TControl *> spins = spinsOf(midiplayer);
        ASSERT_GE(spins.size(), 4u);
        bool upDown = false, spinEdit = false;
        for (TControl *c : spins) {
            upDown |= dynamic_cast<TUpDown *>(c) != nullptr;
            spinEdit |= dynamic_cast<TSpinEdit *>(c) != nullptr;
        }
        EXPECT_TRUE(upDown && spinEdit);
        EXPECT_EQ(onceShown([&] { return arrowFaults(spins); }), "");
    }
}

// The file dialogs (Open, Save As) take the skin of the window they open over: their tool buttons
// (back, forward, parent folder, new folder, list and detail views) show their icons whole, not
// squeezed to a dot by the skin's caption padding.
TEST_F(Arrows, FileDialogToolButtonsShowTheirIcons)
{
    for (const char *skin : {"Fluent Night", "Air"}) {
        SCOPED_TRACE(skin);
        backToStartState();
        Form1->skinItemClick(skinIndex(skin));
        Form1->Show();
        QFileDialog dialog(Form1->widget(), "Open");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.move(Form1->widget()->mapToGlobal(QPoint(20, 20)));
        dialog.show();
        std::vector<QToolButton *> buttons;
        for (QToolButton *b : dialog.findChildren<QToolButton *>())
            if (b->isVisible() && !b->icon().isNull())
                buttons.push_back(b);
        ASSERT_GE(buttons.size(), 4u);
        // The ink of a button: the box around every pixel that differs from its face.
        auto faults = [&] {
            const QImage screen =
                QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            std::string f;
            for (QToolButton *b : buttons) {
                const Ink ink = inkOf(screen, QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
                int widest = 0;
                for (int w : ink.widths)
                    widest = std::max(widest, w);
                if (ink.widths.size() < 6 || widest < 6)
                    f += b->objectName().toStdString() + "\n" + ink.picture;
            }
            return f;
        };
        EXPECT_EQ(onceShown(faults), "");
        dialog.hide();
    }
}
