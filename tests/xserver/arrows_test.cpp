// The small arrows of the spin edits and up-downs as the X server shows them: read back from the
// root window, each up arrow must be drawn as a triangle with its point at the top and each down
// arrow as one with its point at the bottom, in a dark and a light skin and without a skin.
// Needs an X display named by QV_TEST_DISPLAY (scripts/test starts a private Xvfb); skipped
// without one.
#include "OnDisplay.h"

#include "controls/Spin.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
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
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A triangle's extents across its axis: at least three lines, its widest three pixels wider
// than its narrowest.
bool triangle(const std::vector<int> &extents)
{
    if (extents.size() < 3)
        return false;
    const auto [lo, hi] = std::minmax_element(extents.begin(), extents.end());
    return *hi - *lo >= 3;
}

// What an arrow button shows inside its frame: the pixels that differ from the button's face,
// row by row and column by column. Blank when the face is all one colour.
struct Ink {
    std::vector<int> widths;   // ink pixels of each row that has any, top to bottom
    std::vector<int> heights;  // ink pixels of each column that has any, left to right
    std::string picture;       // the ink as text, for the failure message

    bool pointsUp() const { return triangle(widths) && widths.front() < widths.back(); }
    bool pointsDown() const { return triangle(widths) && widths.front() > widths.back(); }
    bool pointsLeft() const { return triangle(heights) && heights.front() < heights.back(); }
    bool pointsRight() const { return triangle(heights) && heights.front() > heights.back(); }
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
    std::vector<int> columns(size_t(std::max(0, r.width())), 0);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int n = 0;
        std::string line;
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            const bool on = std::max({std::abs(qRed(p) - qRed(face)), std::abs(qGreen(p) - qGreen(face)),
                                      std::abs(qBlue(p) - qBlue(face))}) > 48;
            n += on;
            columns[size_t(x - r.left())] += on;
            line += on ? '#' : '.';
        }
        if (n)
            ink.widths.push_back(n);
        ink.picture += line + '\n';
    }
    for (int n : columns)
        if (n)
            ink.heights.push_back(n);
    return ink;
}

// The two arrow buttons of a spin edit or an up-down: up and down (top first) or, lying side by
// side, left and right (left first).
std::vector<QToolButton *> arrowsOf(TControl *c)
{
    std::vector<QToolButton *> v;
    for (QToolButton *b : c->widget()->findChildren<QToolButton *>())
        if (b->isVisible() && b->arrowType() != Qt::NoArrow)
            v.push_back(b);
    std::sort(v.begin(), v.end(), [](QToolButton *a, QToolButton *b) { return a->y() + a->x() < b->y() + b->x(); });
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
// With QV_SHOT_DIR set, the part of the screen `shot` names is kept there as <name>.png.
std::string arrowFaults(const std::vector<TControl *> &controls, const QRect &shot = {}, const std::string &name = {})
{
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.isNull())
        return "no picture of the screen";
    if (std::getenv("QV_ARROW_SHOT"))
        screen.save(QString::fromUtf8(std::getenv("QV_ARROW_SHOT")));
    if (const char *dir = std::getenv("QV_SHOT_DIR"); dir && !shot.isEmpty())
        screen.copy(shot).save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
    std::string faults;
    for (TControl *c : controls) {
        const std::vector<QToolButton *> ab = arrowsOf(c);
        const QRect up(ab[0]->mapToGlobal(QPoint(0, 0)), ab[0]->size());
        const QRect down(ab[1]->mapToGlobal(QPoint(0, 0)), ab[1]->size());
        const Ink u = inkOf(screen, up), d = inkOf(screen, down);
        const bool apart = ab[0]->arrowType() == Qt::UpArrow ? u.pointsUp() && d.pointsDown()
                                                              : u.pointsLeft() && d.pointsRight();
        if (!apart)
            faults += c->Name() + ": first arrow\n" + u.picture + "second arrow\n" + d.picture;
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

// The generator's three strum arrows (speed, merge offset, extra delay), shown by ticking "Strum":
// under every skin of the skin menu each arrow is drawn as a triangle pointing away from its
// twin, has room for a pointer (at least 12 pixels each way) and covers no other control of the
// window at its start size.
TEST_F(Arrows, StrumArrowsPointApartAndLeaveTheOtherControlsFree)
{
    for (int i = 0; i < skinItemCount; ++i) {
        const std::string skin = skinItems()[size_t(i)].caption;
        SCOPED_TRACE(skin);
        backToStartState();
        Form1->skinItemClick(i);
        TGenerate &g = *Generate;
        g.Show();
        if (!g.Strum->Checked())
            g.Strum->setChecked(true);
        const std::vector<TControl *> strum{g.strumspd, g.Poffset, g.spd};
        for (TControl *c : strum) {
            ASSERT_TRUE(c->Showing()) << c->Name();
            ASSERT_EQ(arrowsOf(c).size(), 2u) << c->Name();
            for (QToolButton *b : arrowsOf(c))
                EXPECT_TRUE(b->width() >= 12 && b->height() >= 12) << c->Name() << " arrow " << b->width() << " x " << b->height();
            const QRect r(c->Left(), c->Top(), c->Width(), c->Height());
            for (TControl *o : g.Controls()) {
                if (o != c && o->Showing()) {
                    EXPECT_FALSE(r.intersects(QRect(o->Left(), o->Top(), o->Width(), o->Height())))
                        << c->Name() << " covers " << o->Name();
                }
            }
        }
        // The option row and the top of the list around the arrows, for a look.
        const QRect shot(g.strumspd->widget()->mapToGlobal(QPoint(-140, -30)), QSize(340, 70));
        std::string file = "strum-";
        for (char ch : skin)
            file += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
        EXPECT_EQ(onceShown([&] { return arrowFaults(strum, shot, file); }), "");
        g.Strum->setChecked(false);
        g.Hide();
    }
}
