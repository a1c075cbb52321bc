// What the pointer sounds over the keyboard view ends: at the release of a middle click that
// marks a key (the mark stays), and when the pointer leaves the keys. Real mouse events on the
// shown window, as a mouse delivers them; the port's log tells what is left sounding.
#include "KbFixture.h"

#include "common/WireModel.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

namespace {

class PointerReleaseTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        pg->Show();
        fresh();
    }
    void TearDown() override
    {
        fresh();
        pg->Hide();
        pg->loaddriv(0);
        KeyboardTest::TearDown();
    }
    // The pointers as the window starts them, and no pointer of the test's own.
    void fresh()
    {
        freshpointers(*pg);
        cx = cy = -1;
    }

    QWidget *keys() const { return pg->kbbox->widget(); }
    void send(QEvent::Type t, int x, int y, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(t, QPointF(x, y), QPointF(keys()->mapToGlobal(QPoint(x, y))), b, held,
                      Qt::NoModifier);
        QApplication::sendEvent(keys(), &e);
        processEvents();
        cx = x;
        cy = y;
    }
    // A mouse going to (x, y): a move every 3 pixels or fewer.
    void glide(int x, int y, Qt::MouseButtons held = Qt::NoButton)
    {
        if (cx < 0) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(keys(), &enter);
            send(QEvent::MouseMove, x, y, Qt::NoButton, held);
            return;
        }
        while (cx != x || cy != y) {
            const int nx = cx + std::clamp(x - cx, -3, 3), ny = cy + std::clamp(y - cy, -3, 3);
            send(QEvent::MouseMove, nx, ny, Qt::NoButton, held);
        }
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(keys(), &e);
        processEvents();
    }
    // Middle press and release where the pointer stands, with a twitch while held.
    void middleclick()
    {
        send(QEvent::MouseButtonPress, cx, cy, Qt::MiddleButton, Qt::MiddleButton);
        send(QEvent::MouseMove, cx + 1, cy, Qt::NoButton, Qt::MiddleButton);
        send(QEvent::MouseButtonRelease, cx, cy, Qt::MiddleButton, Qt::NoButton);
    }
    // What the port's log leaves sounding: an all-notes-off ends nothing, so every note the
    // pointers struck must have its own release.
    WireModel heard() { return WireModel(sent(), WireModel::EndsNothing); }
    // The keyboard channel's notes the port's log leaves sounding.
    std::vector<int> sounding()
    {
        std::vector<int> v;
        for (auto [ch, n] : heard().soundingkeys())
            if (ch == pg->pianochan)
                v.push_back(n);
        return v;
    }
    void loopplaying()
    {
        playMain({{1, 40, 1}, {3, 40, 0}}, 32);
    }
    void tick() { mp->Timer1Timer(mp->Timer1); }
    static int note(int pc, int s) { return LayoutForm->plonums[pc][s].note; }

    int cx = -1, cy = -1;
};

}  // namespace

TEST_F(PointerReleaseTest, AMiddleClickOnASoundingKeyEndsItsNoteAndKeepsTheMark)
{
    const TPointS e = keypos[E]->pos[5];
    struct Case {
        const char *what;
        std::function<void()> setup;
        bool ticks;
        std::vector<int> hovered;  // sounding under the pointers before the click
    };
    const std::vector<Case> cases = {
        {"a chord shown, On Point", [] {}, false, {note(E, 5)}},
        {"a chord shown, On Point and On Clk", [this] { pg->pplayonclick->setChecked(true); },
         false, {note(E, 5)}},
        {"a loop playing with Keybd, On Point",
         [this] {
             loopplaying();
             mp->keyplaying->setChecked(true);
         },
         true, {note(E, 5)}},
        {"a loop playing with R/L Clk, On Point",
         [this] {
             loopplaying();
             pg->rightleftmove->setChecked(true);
         },
         true, {note(E, 5)}},
        {"a chord shown, On Point with the With- pointer on C",
         [this] { pg->WithInt->setChecked(true); }, false, {note(C, 5), note(E, 5)}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        resetAll();
        fresh();
        show(classes({C, E, G}));
        k.setup();
        pg->playonmouse->setChecked(true);
        mem->clearSent();
        glide(e.x - 40, e.y + 10);
        glide(e.x + 5, e.y + 10);
        if (k.ticks)
            tick();
        std::vector<int> hovered = sounding();
        std::sort(hovered.begin(), hovered.end());
        ASSERT_EQ(hovered, k.hovered) << "the pointers sound their keys";
        middleclick();
        EXPECT_EQ(sounding(), std::vector<int>{}) << "the click's release ends them";
        // (While a loop plays with Keybd the Player's picture takes the marks at its next step.)
        EXPECT_TRUE(keypos[E]->marked[5]) << "the mark stays";
        glide(e.x + 7, e.y + 10);
        if (k.ticks)
            tick();
        EXPECT_EQ(sounding(), std::vector<int>{}) << "moving on over the key";
        glide(e.x + 7, 0);
    }
}

// A middle click may light the key it marks; the key under the pointer stays silent after it,
// also once the view has copied the lit flags the pointer reads.
TEST_F(PointerReleaseTest, AKeyLitByTheMarkingClickDoesNotSoundUnderThePointer)
{
    loopplaying();
    pg->rightleftmove->setChecked(true);
    show(classes({E, G}));
    pg->playonmouse->setChecked(true);
    const TPointS c = keypos[C]->pos[5];
    mem->clearSent();
    glide(c.x - 30, c.y + 10);
    glide(c.x + 5, c.y + 10);
    ASSERT_FALSE(keypos2[C]->shown[5]);
    middleclick();
    ASSERT_TRUE(keypos[C]->shown[5]) << "the click lights the key";
    pg->loaddriv(1);  // the view redrawn (uncovered)
    ASSERT_TRUE(keypos2[C]->shown[5]);
    glide(c.x + 7, c.y + 10);
    tick();
    EXPECT_EQ(sounding(), std::vector<int>{});
    // Another lit key sounds as ever, and ends when the pointer leaves upward.
    const TPointS g = keypos[G]->pos[5];
    glide(g.x + 5, c.y + 10);
    EXPECT_EQ(sounding(), std::vector<int>{note(G, 5)});
    glide(g.x + 5, 0);
    EXPECT_EQ(sounding(), std::vector<int>{});
}

TEST_F(PointerReleaseTest, APointedNoteEndsWhenThePointerLeavesTheKeys)
{
    const TPointS c = keypos[C]->pos[5];
    struct Case {
        const char *what;
        std::function<void()> away;
    };
    const Case cases[] = {
        {"up, above the keys", [this] { glide(cx, 0); }},
        {"right, past the keys' right end", [this] { glide(705, cy); }},
        {"down, below the keys", [this] { glide(cx, 140); }},
        {"out of the window in one jump",
         [this] {
             send(QEvent::MouseMove, cx + 2, 50, Qt::NoButton, Qt::NoButton);
             leave();
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        resetAll();
        fresh();
        show(classes({C, E, G}));
        pg->playonmouse->setChecked(true);
        mem->clearSent();
        glide(c.x - 20, c.y + 10);
        glide(c.x + 5, c.y + 10);
        ASSERT_EQ(sounding(), std::vector<int>{note(C, 5)});
        k.away();
        EXPECT_EQ(sounding(), std::vector<int>{});
    }
}

// "On Point" unticked, or the window closed, while the pointers sound: their notes end, on the
// keyboard channel and on the distribution channels of "Arp/On-Pnt".
TEST_F(PointerReleaseTest, PointedNotesEndWithOnPointAndWithTheWindow)
{
    const TPointS c = keypos[C]->pos[5];
    struct Case {
        const char *what;
        bool distrib;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"On Point unticked", false, [this] { pg->playonmouse->setChecked(false); }},
        {"On Point unticked, distribution channels", true,
         [this] { pg->playonmouse->setChecked(false); }},
        {"the window closed", false, [this] { pg->Close(); }},
        {"the window closed, distribution channels", true, [this] { pg->Close(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        resetAll();
        fresh();
        pg->Show();
        show(classes({C, E, G}));
        pg->Distarp1->setChecked(k.distrib);
        pg->WithInt->setChecked(true);
        pg->playonmouse->setChecked(true);
        mem->clearSent();
        glide(c.x - 20, c.y + 10);
        glide(c.x + 5, c.y + 10);
        ASSERT_FALSE(heard().sounding().empty()) << "the pointers sound";
        k.stop();
        EXPECT_EQ(heard().soundingkeys(), std::vector<WireModel::Key>{});
    }
}
