// A key that closes a menu is the menu's, not a command to the window behind it: Escape pressed
// on the X server to close the main window's "Midi In" menu while a "Store to Button" take runs
// leaves the take running; the next Escape, pressed on the window itself, ends it. The menu is
// opened by a click on the menu bar and the keys are pressed through the X server's test
// extension, as a musician's hands would.
#include "xserver/OnDisplay.h"

#include "controls/Menus.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QWindow>

#include "xserver/XTestInput.h"

#include <functional>

namespace {

// Runs the program's events until `done` holds or 4 s have passed (a bound, not a measure).
bool waitfor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class MenuEscape : public OnDisplayTest {
protected:
    void TearDown() override
    {
        if (dlg) {
            midiplayer->realing = false;
            midiplayer->LinearStore->setChecked(false);
        }
        OnDisplayTest::TearDown();
    }
};

}  // namespace

TEST_F(MenuEscape, EscapeThatClosesAMenuLeavesTheTakeRunning)
{
    if (!xtest::available())
        GTEST_SKIP() << "no X test extension (on the server or in the build)";
    Tmidiplayer &m = *midiplayer;
    ASSERT_TRUE(Form1->S2->Checked()) << "\"Store to Button\" is the keys' mode at start";
    Form1->Show();
    QWidget *w = Form1->widget();
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(waitfor([&] { return QApplication::activeWindow() == w; })) << "the main window has the keys";
    // A button of the window holds the focus, as after a click on it.
    Form1->StepTranspose->SetFocus();
    ASSERT_TRUE(waitfor([] { return QApplication::focusWidget() == Form1->StepTranspose->widget(); }));

    // A take: "Store Real Time" and a store button, as the "Store to Button" keys start one.
    m.LinearStore->setChecked(true);
    m.storebuts[2]->Click();
    ASSERT_TRUE(m.realing) << "the take runs";

    // The "Midi In" menu opened by a click on its title, closed by Escape.
    QMenuBar *bar = w->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QAction *title = Form1->MidiIn1->action();
    ASSERT_NE(title, nullptr);
    const QRect r = bar->actionGeometry(title);
    ASSERT_FALSE(r.isEmpty());
    const QPoint at = bar->mapToGlobal(r.center());
    xtest::click(at.x(), at.y());
    ASSERT_TRUE(waitfor([] { return QApplication::activePopupWidget() != nullptr; })) << "the menu opened";
    xtest::key(xtest::Escape);
    ASSERT_TRUE(waitfor([] { return QApplication::activePopupWidget() == nullptr; })) << "Escape closed the menu";
    ASSERT_TRUE(waitfor([&] { return QApplication::activeWindow() == w; }));
    // The menu bar keeps the keys after its menu closed (Qt's menu-bar navigation): the window's
    // button takes them back, as a click on it would.
    Form1->StepTranspose->SetFocus();
    ASSERT_TRUE(waitfor([] { return QApplication::focusWidget() == Form1->StepTranspose->widget(); }));

    // Escape on the window itself is the command: its release ends the take. The first
    // Escape's release came before it, so the take must still run until this one.
    bool endedbefore = false, sawdown = false;
    std::function<void(TObject *, uint16_t &, TShiftState)> was = Form1->OnKeyDown;
    Form1->OnKeyDown = [&](TObject *s, uint16_t &k, TShiftState sh) {
        if (k == 27) {
            endedbefore = !m.realing;
            sawdown = true;
        }
        if (was)
            was(s, k, sh);
    };
    xtest::key(xtest::Escape);
    const bool ended = waitfor([&] { return !m.realing; });
    Form1->OnKeyDown = was;
    EXPECT_FALSE(endedbefore) << "the Escape that closed the menu ended the take";
    EXPECT_TRUE(ended) << "Escape pressed on the window ends the take; its press reached the window: " << sawdown
                       << ", focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}
