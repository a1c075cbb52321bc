// End to end over JACK: Player 1's computer keyboard in "Play" mode, as a musician plays it. A
// key sounds the note fitted to the Grid's chord on the player's key channel and its release ends
// that very note, even when a channel key changed the channel while it was held; the outside
// listener gets one note-on and one note-off per key and nothing of the release's sweep (a port
// sends no note-off for a note it is not sounding).
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/pianorollUnit.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {
class PlayerKeysOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        Form1->S2->setChecked(true);
        pianoroll->orig.clear();
        mp->ch = 4;
    }
    void press(char c)
    {
        ASSERT_TRUE(mp->OnKeyPress);
        mp->OnKeyPress(mp, c);
        runFor(std::chrono::milliseconds(30));
    }
    void release(uint16_t k)
    {
        ASSERT_TRUE(mp->OnKeyUp);
        mp->OnKeyUp(mp, k, {});
        runFor(std::chrono::milliseconds(30));
    }
};
}  // namespace

TEST_F(PlayerKeysOnJack, PlayKeysSendOneNoteOnAndItsNoteOff)
{
    const std::vector<Bytes> expected = {
        {0x93, 64, 124}, {0x83, 64, 0},  // "a" (60) fitted up to 64 on channel 4; "7" while held
        {0x96, 64, 124}, {0x86, 64, 0},  // "a" again, now on channel 7
        {0x96, 72, 124}, {0x86, 72, 0},  // "k" (72) is a chord tone
    };
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-keys-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        Form1->P1->setChecked(true);
        pianoroll->orig.clear();
        for (int n : {64, 67, 72})
            pianoroll->orig.add(n);
        mp->ch = 4;
        mp->vo = 124;
        press('a');
        press('a');  // the key repeating while held plays nothing more
        press('7');
        release('A');
        press('a');
        release('A');
        press('k');
        release('K');
        // The reset that closing the port sends comes after the keys' notes (it adds no note-off:
        // nothing sounds).
        LayoutForm->closePort();
        std::vector<Bytes> notes;
        for (Bytes &b : listener.readThrough(PortResetEnd))
            if (b.size() == 3 && ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90))
                notes.push_back(std::move(b));
        ok = notes == expected;
        if (!ok)
            report(attempt, notes, expected);
    }
    EXPECT_TRUE(ok);
}
