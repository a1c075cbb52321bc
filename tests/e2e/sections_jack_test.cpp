// End to end over JACK: Player 1 slices its Main loop over two of its four sections, chosen
// with "Stay At/Slice" and the section labels as a musician does; the outside listener gets only
// the notes of those sections, in slice order, spaced by the slices' length in clock ticks.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {
class SectionsOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        mp->StayAtLp->setChecked(false);
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};
}  // namespace

TEST_F(SectionsOnJack, SlicedLoopSendsOnlyItsSectionsInSliceOrder)
{
    constexpr double TickMs = 22;
    // A loaded machine can move one tick by a tick's length; a slice one step (two ticks) too long
    // or too short is still outside.
    constexpr double ToleranceMs = 30;
    // Sections of 10 steps; the note of section k sounds at step 10 (k - 1) + 5 for two steps.
    // Each slice runs from its section's start to the step after its end: 11 steps of 2 ticks.
    constexpr double GapMs = 22 * TickMs;
    const std::vector<int> expected = {53, 51, 53, 51};
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-slice-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(int(TickMs));
        freelist(list);
        list = newlist();
        for (int k = 1; k <= 4; ++k)
            for (bool on : {true, false}) {
                midiftype v;
                v.miditime = 10 * (k - 1) + (on ? 5 : 7);
                v.midinum = static_cast<int16_t>(50 + k);
                v.midion = on;
                v.midichan = 1;
                v.vol = 90;
                appendnode(list, v);
            }
        mainst = list;
        mainloop = 40;
        mp->samSpin->setValue(4);
        mp->atloopSpin->setMaxValue(4);
        mp->numinloop = 10;
        PianoGraph->setmain->setChecked(true);
        // A retry starts as the first attempt did: the box's own click clears the slice order
        // the last attempt left (and the section chooser), and checking it again starts from no
        // slices.
        if (mp->StayAtLp->Checked())
            mp->StayAtLp->Click();
        // Section 3 chosen, Stay At, then a right release starts slicing; label 1 joins.
        mp->atloopSpin->setValue(3);
        mp->StayAtLp->Click();
        mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
        mp->L1MouseDown(mp->llabs[1], mbLeft, {}, 0, 0);
        mp->L1MouseUp(mp->llabs[1], mbLeft, {}, 0, 0);
        ASSERT_EQ(mp->lpindex, 2);
        mp->curlp = 1;
        mp->mtimercnt = 21;
        mp->lastsftim = 20;
        mp->mainsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(int(GapMs * 4.5)));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            const HeardNotes heard = noteOnsOf(got);
            Heard h = heardInSteps(heard, expected, GapMs, ToleranceMs, attempt);
            for (int n : heard.notes)
                if (n != 51 && n != 53)
                    h = Heard::WrongNotes;
            return h;
        });
    }
    tries.conclude();
}
