// End to end over JACK: while Player 1's Main loop plays, a click on a channel's Mix label turns
// it blue and the outside listener stops hearing that channel; a second click (yellow) brings it
// back. A marker note on channel 16 splits what the listener got into the three phases.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/voiceinfoUnit.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

using namespace e2e;

namespace {
class MixOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        voiceinfo->Hide();
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};
}  // namespace

TEST_F(MixOnJack, BlueClickSilencesAChannelAndYellowBringsItBack)
{
    constexpr int TickMs = 22;
    constexpr int LoopMs = 16 * TickMs;
    constexpr int Marker = 100;
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-mix-dump") + "-" + std::to_string(attempt), false);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(TickMs);
        freelist(list);
        list = newlist();
        // Channel 1 at step 2, channel 2 at step 8, in a loop of 16 steps.
        for (auto [t, n, on, ch] : {std::tuple{2, 60, true, 1}, {4, 60, false, 1}, {8, 67, true, 2}, {10, 67, false, 2}}) {
            midiftype v;
            v.miditime = t;
            v.midinum = static_cast<int16_t>(n);
            v.midion = on;
            v.midichan = static_cast<uint8_t>(ch);
            v.vol = 90;
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        mp->buttnon = 1;
        mp->mtimercnt = 0;
        voiceinfo->Show();
        voiceinfo->mutev->setChecked(true);
        voiceinfo->voiceinfookClick(nullptr);  // both channels yellow
        storeplay = true;
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(2 * LoopMs));
        LayoutForm->NoteOn(Marker, 1, 16);
        voiceinfo->mainClick(2);  // blue
        playTicksOf(std::chrono::milliseconds(3 * LoopMs));
        LayoutForm->NoteOn(Marker, 1, 16);
        voiceinfo->mainClick(2);  // yellow again
        playTicksOf(std::chrono::milliseconds(2 * LoopMs));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        // Note-ons per phase and channel.
        int phase = 0;
        int ons[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        for (const Bytes &b : listener.readThrough(PortResetEnd)) {
            if (b.size() != 3 || (b[0] & 0xF0) != 0x90 || b[2] == 0)
                continue;
            if (b[0] == 0x9F && b[1] == Marker) {
                ++phase;
                continue;
            }
            if (phase <= 2 && (b[0] == 0x90 || b[0] == 0x91))
                ++ons[phase][b[0] - 0x90];
        }
        std::fprintf(stderr, "attempt %d: phases %d, ch1/ch2 note-ons %d/%d, %d/%d, %d/%d\n", attempt, phase,
                     ons[0][0], ons[0][1], ons[1][0], ons[1][1], ons[2][0], ons[2][1]);
        ok = phase == 2 && ons[0][0] > 0 && ons[0][1] > 0 && ons[1][0] > 0 && ons[1][1] == 0 && ons[2][0] > 0 &&
             ons[2][1] > 0;
    }
    EXPECT_TRUE(ok);
}
