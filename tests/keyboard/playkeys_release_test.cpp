// The computer keyboard's "Play" keys through the keyboard view's key handlers: whatever keys
// overlap and whatever the keys' mode turns to, the releases end every note the keys struck.
// Judged from the bytes handed to the port.
#include "KbFixture.h"

#include "common/WireModel.h"
#include "keyboard/OnPointControls.h"
#include "mainwindow/MainInputs.h"

#include <functional>

class PlayKeysTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        was = Form1->S1->Checked() ? Form1->S1 : Form1->P1->Checked() ? Form1->P1 : Form1->S2;
        fresh();
    }
    void TearDown() override
    {
        was->setChecked(true);
        fresh();
        KeyboardTest::TearDown();
    }
    void fresh()
    {
        mp->nm = mp->nm2 = mp->lastnm = mp->mnote = mp->oc = mp->sentnm = 0;
        mp->vplayed = false;
        mp->vo = 100;
        mp->ch = 4;
    }
    void press(char k) { kbonpoint::mvonpntKeyPress(*pg, k); }
    void release(char k) { kbonpoint::mvonpntKeyUp(*pg, static_cast<uint16_t>(k)); }

    TMenuItem *was = nullptr;
};

TEST_F(PlayKeysTest, EveryNoteTheKeysStruckEndsWithTheirReleases)
{
    struct Case {
        const char *what;
        std::function<void()> play;  // from the first note key's press to the last release
    };
    const std::vector<Case> cases = {
        {"a second note key on another channel before the first is let go",
         [this] {
             press('a');
             press('2');
             press('s');
             release('2');
             release('S');
             release('A');
         }},
        {"a second note key an octave up before the first is let go",
         [this] {
             press('a');
             press('x');
             press('s');
             release('X');
             release('S');
             release('A');
         }},
        {"the keys switched to Select Channel while a note sounds",
         [this] {
             press('a');
             Form1->S1->setChecked(true);
             release('A');
         }},
        {"the keys switched to Store to Button while a note sounds",
         [this] {
             press('a');
             Form1->S2->setChecked(true);
             release('A');
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Form1->P1->setChecked(true);
        mem->clearSent();
        c.play();
        // An all-notes-off ends nothing here: every note the keys struck has its own release.
        const WireModel wire(sent(), WireModel::EndsNothing);
        EXPECT_GT(wire.strikes(), 0) << "the keys play";
        EXPECT_EQ(wire.soundingkeys(), std::vector<WireModel::Key>{});
        EXPECT_EQ(wire.told(), "") << "nothing is struck twice without a release between";
    }
}
