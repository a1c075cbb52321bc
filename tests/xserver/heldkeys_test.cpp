// Computer keys held down on a real X server with its own auto-repeat on: the keys go down and
// come up through the server's test extension, as a keyboard's would. In "Play" a held key strikes
// its note once however often the server repeats it, its release ends it, a chord lifted finger by
// finger strikes nothing again, and a note whose key is held as the focus leaves the window ends
// there; in "Store to Button" a held store key starts one take. Judged from what the program sends
// and what it counted. Both ways a server may repeat a held key are tried: as presses alone (what
// the program asks for), and as release and press pairs (a server that cannot do otherwise).
#include "OnDisplay.h"
#include "XKeyboard.h"

#include "player/PlayerFixture.h"

#include "arps/Arp.h"
#include "chordlists/RelWindow.h"
#include "chordlists/VarUnit.h"
#include "controls/HeldKeys.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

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

// A window that takes computer keys, and the control of it that has the keyboard focus.
struct KeyWindow {
    const char *name;
    std::function<TForm *()> form;
    std::function<QWidget *()> focus;
    bool player2 = false;  // its keys work on Player 2
};

TForm *formOf(TForm *f) { return f; }

// The windows whose keys play in "Play".
const std::vector<KeyWindow> &playWindows()
{
    static const std::vector<KeyWindow> v = {
        {"main window", [] { return formOf(Form1); }, [] { return Form1->widget(); }},
        {"Mix", [] { return formOf(voiceinfo); }, [] { return voiceinfo->widget(); }},
        {"keyboard view", [] { return formOf(PianoGraph); }, [] { return PianoGraph->widget(); }},
        {"Grid", [] { return formOf(pianoroll); }, [] { return pianoroll->widget(); }},
        {"Player 1, a store button focused", [] { return formOf(midiplayer); },
         [] { return midiplayer->storebuts[1]->widget(); }},
    };
    return v;
}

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
        // A test that stopped half way leaves no key down on the server.
        for (const char k : {'a', 's', 'd', '2'})
            x->key(k, false);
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
    // Runs the program until the server has repeated the key `count` counts `n` times more.
    static bool repeatsOf(const KeyCount &count, int n)
    {
        const int from = count.presses;
        return runUntil([&] { return count.presses >= from + n; }, 4000);
    }
    std::vector<MemoryBackend::Sent> sentSince(std::chrono::steady_clock::time_point from) const
    {
        std::vector<MemoryBackend::Sent> v;
        for (const MemoryBackend::Sent &s : mem->sent())
            if (s.time >= from)
                v.push_back(s);
        return v;
    }
    // Whether `b` went out since `from`, waited for up to `ms`.
    bool sentWithin(std::chrono::steady_clock::time_point from, const Bytes &b, int ms) const
    {
        return runUntil([&] {
            const auto s = sentSince(from);
            return std::any_of(s.begin(), s.end(), [&](const auto &m) { return m.data() == b; });
        }, ms);
    }
    // The computer keys in "Play" on channel 2, velocity 100, no octave offset.
    void playMode()
    {
        Form1->P1->setChecked(true);
        Form1->S2->setChecked(false);
        Form1->S1->setChecked(false);
        mp->ch = 2;
        mp->vo = 100;
        mp->oc = 0;
        mp->lastnm = mp->sentnm = 0;
    }
    void storeMode()
    {
        Form1->S2->setChecked(true);
        Form1->P1->setChecked(false);
        Form1->S1->setChecked(false);
    }
    // Shows the window and gives `w` the keyboard focus, as the server sees it.
    bool focusOn(TForm *f, QWidget *w)
    {
        f->Show();
        QWidget *top = f->widget();
        top->activateWindow();
        // Qt asks with the time of the last event it had, which the server refuses when another
        // program took the focus since: asked again with the server's own time.
        x->focusOn(top->winId());
        w->setFocus();
        return runUntil([&] {
            return x->focus() == top->winId() && QApplication::activeWindow() == top &&
                   QApplication::focusWidget() == w;
        }, 4000);
    }
    enum class Keys { Play, Store };
    // Runs `body` in each window, once for each way the server may repeat a held key, with the
    // keys in the mode `keys` and the window focused; hides the window after.
    void inEachWindow(const std::vector<KeyWindow> &windows, Keys keys,
                      const std::function<void(const KeyWindow &)> &body)
    {
        for (const bool asPresses : {true, false}) {
            for (const KeyWindow &c : windows) {
                SCOPED_TRACE(c.name + std::string(asPresses ? ", repeats as presses" : ", repeats as release and press"));
                ASSERT_EQ(setRepeatHeldKeysAsPresses(asPresses), true) << "the server cannot be asked for it";
                keys == Keys::Play ? playMode() : storeMode();
                TForm *f = c.form();
                ASSERT_TRUE(focusOn(f, c.focus())) << "the window never got the keyboard focus";
                body(c);
                f->Hide();
                if (HasFatalFailure())
                    return;
            }
        }
    }
    std::unique_ptr<XKeyboard> x;
};

bool is(const MemoryBackend::Sent &s, const Bytes &b)
{
    return s.data() == b;
}

// Note-ons on a channel among `s`.
long strikesOn(const std::vector<MemoryBackend::Sent> &s, int ch)
{
    return std::count_if(s.begin(), s.end(), [ch](const MemoryBackend::Sent &m) {
        const Bytes &b = m.data();
        return b.size() == 3 && b[0] == 0x90 + ch - 1 && b[2] > 0;
    });
}

}  // namespace

TEST_F(HeldKey, PlayModeStrikesOnceWhileTheServerRepeatsAndReleasesAtKeyUp)
{
    // A loop on channel 1 keeps the clock busy; the key plays on channel 2.
    playMain({{0, 64, 1}, {6, 64, 0}, {12, 67, 1}, {18, 67, 0}}, 24);
    mp->Timer1->setEnabled(true);
    inEachWindow(playWindows(), Keys::Play, [&](const KeyWindow &) {
        ASSERT_TRUE(runUntil([this] { return mem->sentCount() > 0; }, 2000)) << "the loop does not play";

        KeyCount count(Qt::Key_A);
        const auto down = std::chrono::steady_clock::now();
        x->key('a', true);
        const Bytes strike = on(2, 60, 100), end = off(2, 60);
        EXPECT_TRUE(runUntil([&] { return count.presses > 0; }, 2000)) << "the key never came";
        // Held until the server has repeated it ten times (a busy machine repeats it less often
        // than its rate, as its events come late).
        runUntil([&] { return count.presses - 1 >= 10; }, 10000);
        const int repeats = count.presses - 1;
        const auto up = std::chrono::steady_clock::now();
        x->key('a', false);
        EXPECT_TRUE(sentWithin(up, end, 2000)) << "the note did not end when the key came up";
        const auto held = sentSince(down);
        const auto upAt = std::find_if(held.begin(), held.end(), [&](const auto &m) { return m.time >= up; });
        EXPECT_GE(repeats, 10) << "the server did not repeat the held key";
        EXPECT_EQ(std::count_if(held.begin(), upAt, [&](const auto &m) { return is(m, strike); }), 1)
            << "strikes while held (" << repeats << " repeats, " << count.releases << " releases)";
        EXPECT_EQ(std::count_if(held.begin(), upAt, [&](const auto &m) { return is(m, end); }), 0)
            << "released while held";
        EXPECT_EQ(std::count_if(upAt, held.end(), [&](const auto &m) { return is(m, strike); }), 0);
    });
}

// Three keys down, then lifted one by one, the last-pressed (the one the server repeats) last:
// the first release ends the chord, and the repeats of the key still held strike nothing again.
TEST_F(HeldKey, ChordLiftedFingerByFingerStrikesNothingAgain)
{
    x->setRepeatRate(150, 25);
    inEachWindow(playWindows(), Keys::Play, [&](const KeyWindow &) {
        KeyCount last(Qt::Key_D);
        const auto down = std::chrono::steady_clock::now();
        for (const char k : {'a', 's', 'd'}) {
            const long before = strikesOn(sentSince(down), 2);
            x->key(k, true);
            EXPECT_TRUE(runUntil([&] { return strikesOn(sentSince(down), 2) > before; }, 2000))
                << "the key " << k << " struck nothing";
        }
        EXPECT_TRUE(repeatsOf(last, 5)) << "the server did not repeat the last key";
        for (const char k : {'a', 's'}) {
            x->key(k, false);
            EXPECT_TRUE(repeatsOf(last, 5)) << "the server stopped repeating after " << k << " came up";
        }
        const auto up = std::chrono::steady_clock::now();
        x->key('d', false);
        EXPECT_TRUE(runUntil([&] { return last.releases > 0; }, 2000)) << "the release never came";
        EXPECT_EQ(strikesOn(sentSince(down), 2), 3)
            << "strikes of three keys (" << last.presses - 1 << " repeats of the last)";
        EXPECT_EQ(strikesOn(sentSince(up), 2), 0);
        EXPECT_TRUE(playerkeys::playkeynotes.empty()) << "a key note still sounds";
    });
}

// A note key held as the keyboard focus goes to another program, or to a window of the program
// that takes no keys: the key's release goes there, so the note ends as the focus leaves. The
// focus then comes back while the key is still held: its repeats strike nothing. A recording
// that runs meanwhile holds the note's end. (Each move has
// a key of its own: a key pressed again the moment its release went out would look to the
// program, rightly, like one of the server's repeats.)
TEST_F(HeldKey, PlayNoteEndsWhenTheFocusLeavesWhileItsKeyIsHeld)
{
    x->setRepeatRate(150, 25);
    const uint64_t other = x->otherWindow();
    ASSERT_NE(other, 0u) << "the other program's window was not shown";
    struct Away {
        const char *name;
        char key;
        int note;
        Qt::Key qtkey;
        std::function<bool()> go;  // moves the focus there; whether it came
    } aways[] = {
        {"another program's window", 'a', 60, Qt::Key_A, [&] {
             x->focusOn(other);
             return runUntil([&] { return x->focus() == other && !QGuiApplication::focusWindow(); }, 4000);
         }},
        {"the Assembly window", 's', 62, Qt::Key_S, [&] { return focusOn(SessionForm, SessionForm->widget()); }},
    };
    const std::vector<KeyWindow> windows = {playWindows()[0], playWindows()[2], playWindows()[4]};
    inEachWindow(windows, Keys::Play, [&](const KeyWindow &c) {
        for (const Away &a : aways) {
            SCOPED_TRACE(std::string("to ") + a.name);
            TForm *f = c.form();
            KeyCount count(a.qtkey);
            startRecording();
            const auto down = std::chrono::steady_clock::now();
            x->key(a.key, true);
            ASSERT_TRUE(sentWithin(down, on(2, a.note, 100), 2000)) << "the key struck nothing";
            const auto left = std::chrono::steady_clock::now();
            ASSERT_TRUE(a.go()) << "the focus did not move";
            EXPECT_TRUE(sentWithin(left, off(2, a.note), 2000)) << "the note rang on after the focus left";
            const auto recorded = rows();
            EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(),
                                    [&](const Row &r) { return r.note == a.note && r.chan == 2 && !r.on; }),
                      1)
                << "the recording does not hold the note's end";
            miditextform->FormClose(nullptr);
            // Back while the key is still held and repeating.
            ASSERT_TRUE(focusOn(f, c.focus())) << "the window never got the keyboard focus back";
            EXPECT_TRUE(repeatsOf(count, 5)) << "no repeats came back to the window";
            x->key(a.key, false);
            EXPECT_TRUE(runUntil([&] { return count.releases > 0; }, 2000)) << "the release never came";
            EXPECT_EQ(strikesOn(sentSince(down), 2), 1) << "strikes of one key held";
            EXPECT_TRUE(playerkeys::playkeynotes.empty()) << "a key note still sounds";
            SessionForm->Hide();
        }
    });
}

// A store key held past the server's repeat delay in "Store to Button": the take it starts runs
// on from its press; the take's clock never starts again while the key is held. Player 2's keys
// store into its own slots whatever the mode.
TEST_F(HeldKey, HeldStoreKeyStartsOneTake)
{
    x->setRepeatRate(150, 25);
    std::vector<KeyWindow> windows = playWindows();
    windows.push_back({"Arp1", [] { return formOf(ArpForm); }, [] { return ArpForm->KBPnt->widget(); }});
    windows.push_back({"Variance", [] { return formOf(Varianceform); }, [] { return Varianceform->list->widget(); }});
    windows.push_back({"generator", [] { return formOf(Generate); }, [] { return Generate->outlist->widget(); }});
    windows.push_back({"Player 2", [] { return formOf(zmidiplayer); }, [] { return zmidiplayer->undostore->widget(); }, true});
    inEachWindow(windows, Keys::Store, [&](const KeyWindow &c) {
        // The player's take runs.
        const auto taking = [&] { return c.player2 ? zmidiplayer->realing : midiplayer->realing; };
        KeyCount count(Qt::Key_2);
        x->key('2', true);
        ASSERT_TRUE(runUntil(taking, 2000)) << "the store key started no take";
        // The take's clock, read while the key is held: it goes back when a take starts anew.
        uint32_t was = miditextform->timercnt;
        int restarts = 0;
        const int from = count.presses;
        runUntil([&] {
            const uint32_t now = miditextform->timercnt;
            restarts += now < was;
            was = now;
            return count.presses >= from + 10;
        }, 4000);
        x->key('2', false);
        EXPECT_TRUE(runUntil([&] { return count.releases > 0; }, 2000)) << "the release never came";
        EXPECT_GE(count.presses - from, 10) << "the server did not repeat the held key";
        EXPECT_GT(miditextform->timercnt, 1u) << "the take's clock does not run";
        EXPECT_EQ(restarts, 0) << "takes started anew while the key was held";
        EXPECT_TRUE(taking()) << "the take does not run on after the key came up";
        if (c.player2) {
            zmidiplayer->StopStoringClick(nullptr);
            zmidiplayer->LinearStore->setChecked(false);
        } else {
            mp->StopStoringClick(nullptr);
            mp->LinearStore->setChecked(false);
        }
        mp->Timer1->setEnabled(false);
    });
}
