// End to end over JACK: with "On Clk" checked, a press on a key of the keyboard view sounds
// that key on KB Chan at the last velocity at an outside listener, and the release ends it.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "keyboard/KbFixture.h"

#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {
class OnClickOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        PianoGraph->pplayonclick->setChecked(false);
        PianoGraph->KbdChanSpin->setValue(saved);
    }
    int saved = 1;
};
}  // namespace

TEST_F(OnClickOnJack, AKeyPressSoundsOnKbChanAndItsReleaseEndsIt)
{
    TPianoGraph *pg = PianoGraph;
    saved = pg->KbdChanSpin->Value();
    pg->Show();
    pg->pplayonclick->setChecked(true);
    pg->KbdChanSpin->setValue(6);  // before the listener: the change releases the old channel
    std::vector<Bytes> got, expected;
    for (int attempt = 1; attempt <= Attempts && (got.empty() || got != expected); ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-onclick-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->vollast = 93;
        mp->midiinchans = 0;
        const auto p = onlyKey(4, 5);  // E in the fifth row
        ASSERT_TRUE(p && p->y < 110) << "the key has a point of its own among the keys";
        const int note = LayoutForm->plonums[4][5].note + pg->moct;
        expected = {{0x95, uint8_t(note), 93}, {0x85, uint8_t(note), 0}};
        pg->FormMouseDown(nullptr, mbLeft, {}, p->x, p->y);
        runFor(std::chrono::milliseconds(150));
        pg->FormMouseUp(nullptr, mbLeft, {}, p->x, p->y);
        runFor(std::chrono::milliseconds(150));
        got.clear();
        for (const Bytes &b : listener.stopAndRead())
            if (b.size() == 3 && ((b[0] & 0xF0) == 0x90 || (b[0] & 0xF0) == 0x80))
                got.push_back(b);
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}
