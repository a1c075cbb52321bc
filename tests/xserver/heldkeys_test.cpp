// A note key held down in the computer keyboard's "Play" mode. An X server repeats a held key as
// release and press pairs marked as repeats; the windows that play the keys must hear one strike
// when the key goes down and one release when it comes up. The events are the ones Qt makes of
// the server's repeats, sent to the window's focused control; no display is needed.
#include "player/PlayerFixture.h"

#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <string>

namespace {

class HeldKey : public PlayerTest {
protected:
    void TearDown() override
    {
        Form1->S2->setChecked(true);
        Form1->P1->setChecked(false);
        Form1->S1->setChecked(false);
        PlayerTest::TearDown();
    }
};

void send(QWidget *to, QEvent::Type t, bool repeat)
{
    QKeyEvent k(t, Qt::Key_A, Qt::NoModifier, "a", repeat);
    QApplication::sendEvent(to, &k);
}

}  // namespace

TEST_F(HeldKey, PlayModeStrikesOnceAndReleasesOnceWhileTheServerRepeats)
{
    struct Case {
        const char *window;
        std::function<QWidget *()> target;
    } cases[] = {
        {"Player 1, a store button focused", [] { return midiplayer->storebuts[1]->widget(); }},
        {"Mix", [] { return voiceinfo->widget(); }},
        {"Grid", [] { return pianoroll->widget(); }},
        {"main window", [] { return Form1->widget(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        Form1->P1->setChecked(true);
        Form1->S2->setChecked(false);
        Form1->S1->setChecked(false);
        mp->ch = 2;
        mp->vo = 100;
        mp->oc = 0;
        mp->lastnm = mp->sentnm = 0;
        QWidget *to = c.target();
        mem->clearSent();
        send(to, QEvent::KeyPress, false);
        for (int i = 0; i < 5; ++i) {
            send(to, QEvent::KeyRelease, true);
            send(to, QEvent::KeyPress, true);
        }
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 60, 100)})) << "while the key is held";
        mem->clearSent();
        send(to, QEvent::KeyRelease, false);
        // The release ends the note (the windows differ in what else they end with it).
        const std::vector<Bytes> up = sent();
        EXPECT_NE(std::find(up.begin(), up.end(), off(2, 60)), up.end()) << "when it comes up";
        EXPECT_EQ(std::count_if(up.begin(), up.end(), [](const Bytes &b) { return (b[0] & 0xF0) == 0x90; }), 0);
    }
}
