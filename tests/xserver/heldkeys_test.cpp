// A note key held down in the computer keyboard's "Play" mode, on a real X server with its own
// auto-repeat on, while a loop plays: the key goes down and comes up through the server's test
// extension, as a keyboard's would. The windows that play the keys must strike the note once
// however often the server repeats the key, and end it when the key comes up. Judged from what
// the program sends. Both ways a server may repeat a held key are tried: as presses alone (what
// the program asks for), and as release and press pairs (a server that cannot do otherwise).
#include "OnDisplay.h"
#include "XKeyboard.h"

#include "player/PlayerFixture.h"

#include "controls/HeldKeys.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace {

// Counts the key presses and releases of one key that come from the window system.
class KeyCount : public QObject {
public:
    explicit KeyCount(int key) : key_(key) { qApp->installEventFilter(this); }
    ~KeyCount() override { qApp->removeEventFilter(this); }
    int presses = 0, releases = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Each key event comes to the window first, then travels from the focused widget up
        // through its parents: counted once, at the window.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && o->isWindowType() &&
            static_cast<QKeyEvent *>(e)->key() == key_)
            ++(e->type() == QEvent::KeyPress ? presses : releases);
        return false;
    }

private:
    int key_;
};

class HeldKey : public PlayerTest {
protected:
    void SetUp() override
    {
        if (!onDisplay || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "no X display (QV_TEST_DISPLAY)";
        x = std::make_unique<XKeyboard>(std::getenv("QV_TEST_DISPLAY"));
        if (!x->open())
            GTEST_SKIP() << x->why();
        PlayerTest::SetUp();
        x->setAutoRepeat(true);
    }
    void TearDown() override
    {
        if (!dlg)
            return;
        setRepeatHeldKeysAsPresses(true);
        mp->Timer1->setEnabled(false);
        storeplay = false;
        Form1->S2->setChecked(true);
        Form1->P1->setChecked(false);
        Form1->S1->setChecked(false);
        PlayerTest::TearDown();
        x.reset();
    }
    // Runs the program until `done` or `ms` have passed; whether it came.
    static bool runUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    std::vector<MemoryBackend::Sent> sentSince(std::chrono::steady_clock::time_point from) const
    {
        std::vector<MemoryBackend::Sent> v;
        for (const MemoryBackend::Sent &s : mem->sent())
            if (s.time >= from)
                v.push_back(s);
        return v;
    }
    std::unique_ptr<XKeyboard> x;
};

bool is(const MemoryBackend::Sent &s, const Bytes &b)
{
    return s.data() == b;
}

}  // namespace

TEST_F(HeldKey, PlayModeStrikesOnceWhileTheServerRepeatsAndReleasesAtKeyUp)
{
    struct Case {
        const char *window;
        std::function<TForm *()> form;
        std::function<QWidget *()> focus;  // the control that has the keyboard focus
    } windows[] = {
        {"main window", [] { return static_cast<TForm *>(Form1); }, [] { return Form1->widget(); }},
        {"Mix", [] { return static_cast<TForm *>(voiceinfo); }, [] { return voiceinfo->widget(); }},
        {"keyboard view", [] { return static_cast<TForm *>(PianoGraph); }, [] { return PianoGraph->widget(); }},
        {"Grid", [] { return static_cast<TForm *>(pianoroll); }, [] { return pianoroll->widget(); }},
        {"Player 1, a store button focused", [] { return static_cast<TForm *>(midiplayer); },
         [] { return midiplayer->storebuts[1]->widget(); }},
    };
    // A loop on channel 1 keeps the clock busy; the key plays on channel 2.
    playMain({{0, 64, 1}, {6, 64, 0}, {12, 67, 1}, {18, 67, 0}}, 24);
    mp->Timer1->setEnabled(true);
    for (const bool asPresses : {true, false}) {
        for (const Case &c : windows) {
            SCOPED_TRACE(std::string(c.window) + (asPresses ? ", repeats as presses" : ", repeats as release and press"));
            ASSERT_EQ(setRepeatHeldKeysAsPresses(asPresses), true) << "the server cannot be asked for it";
            Form1->P1->setChecked(true);
            Form1->S2->setChecked(false);
            Form1->S1->setChecked(false);
            mp->ch = 2;
            mp->vo = 100;
            mp->oc = 0;
            mp->lastnm = mp->sentnm = 0;
            TForm *f = c.form();
            f->Show();
            QWidget *w = f->widget();
            w->activateWindow();
            c.focus()->setFocus();
            ASSERT_TRUE(runUntil([&] {
                return x->focus() == w->winId() && QApplication::activeWindow() == w &&
                       QApplication::focusWidget() == c.focus();
            }, 4000)) << "the window never got the keyboard focus";
            ASSERT_TRUE(runUntil([this] { return mem->sentCount() > 0; }, 2000)) << "the loop does not play";

            KeyCount count(Qt::Key_A);
            const auto down = std::chrono::steady_clock::now();
            x->key('a', true);
            const Bytes strike = on(2, 60, 100), end = off(2, 60);
            EXPECT_TRUE(runUntil([&] { return count.presses > 0; }, 2000)) << "the key never came";
            // Held for 2 s: the server repeats it many times meanwhile.
            runUntil([] { return false; }, 2000);
            const int repeats = count.presses - 1;
            const auto up = std::chrono::steady_clock::now();
            x->key('a', false);
            EXPECT_TRUE(runUntil([&] {
                const auto s = sentSince(up);
                return std::any_of(s.begin(), s.end(), [&](const auto &m) { return is(m, end); });
            }, 2000)) << "the note did not end when the key came up";
            const auto held = sentSince(down);
            const auto upAt = std::find_if(held.begin(), held.end(), [&](const auto &m) { return m.time >= up; });
            EXPECT_GE(repeats, 10) << "the server did not repeat the held key";
            EXPECT_EQ(std::count_if(held.begin(), upAt, [&](const auto &m) { return is(m, strike); }), 1)
                << "strikes while held (" << repeats << " repeats, " << count.releases << " releases)";
            EXPECT_EQ(std::count_if(held.begin(), upAt, [&](const auto &m) { return is(m, end); }), 0)
                << "released while held";
            EXPECT_EQ(std::count_if(upAt, held.end(), [&](const auto &m) { return is(m, strike); }), 0);
            f->Hide();
        }
    }
}
