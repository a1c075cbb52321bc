// A key that closes a menu is the menu's, not a command to the window behind it: Escape pressed
// on the X server to close the main window's "Midi In" menu while a "Store to Button" take runs
// leaves the take running; the next Escape, pressed on the window itself, ends it. The keys are
// pressed through the X server's test extension, the release coming after the menu closed, as a
// musician's hand lets the key go.
#include "xserver/OnDisplay.h"

#include "controls/Menus.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QWindow>

#include "xserver/XKeyboard.h"

#include <cstdlib>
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
    XKeyboard keys(std::getenv("DISPLAY"));
    if (!keys.open())
        GTEST_SKIP() << keys.why();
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

    // The "Midi In" menu opened under its title, closed by Escape.
    QMenuBar *bar = w->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QAction *title = Form1->MidiIn1->action();
    ASSERT_NE(title, nullptr);
    const QRect r = bar->actionGeometry(title);
    ASSERT_FALSE(r.isEmpty());
    Form1->MidiIn1->menu()->popup(bar->mapToGlobal(r.bottomLeft()));
    ASSERT_TRUE(waitfor([] { return QApplication::activePopupWidget() != nullptr; })) << "the menu opened";
    // Every Escape release that reaches the window, seen before the window's own handler.
    int ups = 0;
    const auto handler = Form1->OnKeyUp;
    Form1->OnKeyUp = [&](TObject *s, uint16_t &k, TShiftState sh) {
        if (k == 27)
            ++ups;
        handler(s, k, sh);
    };
    // The key goes down, the menu closes, and the key comes up after, as a hand lets it go.
    keys.keysym(XKeyboard::Escape, true);
    const bool closed = waitfor([] { return QApplication::activePopupWidget() == nullptr; });
    keys.keysym(XKeyboard::Escape, false);
    const bool released = waitfor([&] { return ups == 1; });
    const bool kept = m.realing;
    // Escape on the window itself is the command: its release ends the take.
    if (closed && released) {
        Form1->StepTranspose->SetFocus();
        waitfor([] { return QApplication::focusWidget() == Form1->StepTranspose->widget(); });
        keys.keysym(XKeyboard::Escape, true);
        keys.keysym(XKeyboard::Escape, false);
        waitfor([&] { return ups == 2; });
    }
    const bool ended = !m.realing;
    Form1->OnKeyUp = handler;
    ASSERT_TRUE(closed) << "Escape closed the menu";
    ASSERT_TRUE(released) << "the release of that Escape reached the window";
    EXPECT_TRUE(kept) << "the Escape that closed the menu ended the take";
    EXPECT_TRUE(ended) << "Escape pressed on the window ends the take";
}
