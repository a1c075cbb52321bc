// The work start-up leaves for later is done while the program is idle, in slices between which the
// event loop (and so the clock's tick) runs; a window opened afterwards, the Scale List first of
// all, has no polish or restyle left to do, also after a new skin.
#include "ui/ui_support.h"

#include "controls/Skins.h"
#include "mainwindow/MainCommands.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the events of one kind that reach the controls of one window (those it holds now: a
// control it borrows when shown was restyled where it came from), or of each window.
class EventCount : public QObject {
public:
    EventCount(QEvent::Type type, const QWidget *window = nullptr) : type_(type), window_(window)
    {
        if (window) {
            held_.insert(window);
            for (const QWidget *c : window->findChildren<QWidget *>())
                held_.insert(c);
        }
        qApp->installEventFilter(this);
    }
    ~EventCount() override { qApp->removeEventFilter(this); }
    int count = 0;
    QHash<const QWidget *, int> perWindow;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != type_ || !o->isWidgetType())
            return false;
        const QWidget *top = static_cast<QWidget *>(o)->window();
        ++perWindow[top];
        if (!window_ || held_.contains(static_cast<QWidget *>(o)))
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
    const QWidget *window_;
    QSet<const QWidget *> held_;
};

// Runs the event loop until the idle work is done; the number of loop passes it took.
int runIdleWork()
{
    int passes = 0;
    while (deferredWorkLeft() && passes < 200000) {
        QCoreApplication::processEvents();
        ++passes;
    }
    return passes;
}

struct Opened {
    int polishes = 0, restyles = 0;
};

// What showing a window for the first time costs in polishes and restyles of its controls.
Opened open(TForm &form, const std::function<void()> &how)
{
    EventCount polish(QEvent::Polish, form.widget()), restyle(QEvent::StyleChange, form.widget());
    how();
    processEvents();
    return {polish.count, restyle.count};
}

class IdleWork : public ProgramTest {};

TEST_F(IdleWork, LeavesNoPolishForAWindowOpenedLater)
{
    ASSERT_TRUE(ui::useSkin("Fluent Night"));
    Form1->Show();
    processEvents();
    finishDeferredWhenIdle();
    // One pass of the event loop does one slice, and leaves the rest for the next passes.
    QCoreApplication::processEvents();
    EXPECT_TRUE(deferredWorkLeft());
    EXPECT_GT(runIdleWork(), 10);
    ASSERT_FALSE(deferredWorkLeft());

    const Opened scales = open(*KeyPickForm, [] { Form1->Key->Click(); });
    ASSERT_TRUE(KeyPickForm->Showing());
    EXPECT_EQ(scales.polishes, 0);
    EXPECT_EQ(scales.restyles, 0);
    for (const ui::Window &win : ui::windows()) {
        if (win.form->Showing())
            continue;
        const Opened o = open(*win.form, [&] { win.form->Show(); });
        EXPECT_EQ(o.polishes, 0) << win.name;
        EXPECT_EQ(o.restyles, 0) << win.name;
        win.form->Hide();
    }
}

// A new skin restyles the windows on screen at once and leaves those never opened to the idle
// work, which gives them the new skin before they are opened.
TEST_F(IdleWork, TakesANewSkinToTheWindowsNotOnScreen)
{
    ASSERT_TRUE(ui::useSkin("Fluent Night"));
    Form1->Show();
    processEvents();
    finishDeferredWhenIdle();
    runIdleWork();
    ASSERT_FALSE(KeyPickForm->Showing());

    const int air = skinIndex("Air");
    ASSERT_GE(air, 0);
    {
        EventCount restyles(QEvent::StyleChange);
        Form1->skinMenu[size_t(air)]->Click();
        // A window shown before and hidden again is restyled at once, as before the idle work.
        for (const ui::Window &win : ui::windows()) {
            if (!win.form->widget()->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                EXPECT_EQ(restyles.perWindow.value(win.form->widget()), 0) << win.name;
            }
        }
    }
    ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded());
    EXPECT_TRUE(deferredWorkLeft());
    runIdleWork();
    EXPECT_TRUE(carriesSkinInForce(KeyPickForm->widget()));
    const Opened scales = open(*KeyPickForm, [] { Form1->Key->Click(); });
    EXPECT_EQ(scales.polishes, 0);
    EXPECT_EQ(scales.restyles, 0);
    // The skin sits on the controls right inside the window (its blocks), each with the skin's
    // rules for what it holds.
    QWidget *client = KeyPickForm->widget()->findChild<QWidget *>("client", Qt::FindDirectChildrenOnly);
    ASSERT_NE(client, nullptr);
    QWidget *block = client->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->styleSheet().isEmpty());
    EXPECT_EQ(block->palette().color(QPalette::Window), QColor("#f4f7fa"));
}

}  // namespace
