// End to end through a running JACK server: an outside sender's MIDI clock drives Player 1
// while "Receive Midi Clock " is ticked, and the Main loop's notes reach an outside listener,
// one step per `mainsfv` clocks.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <memory>

using namespace e2e;

namespace {

class PlayerOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        midiplayer->dotimer = false;
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mainst = midiplayer->mf12st;
        freelist(list);
        list = nullptr;
    }

    // The Main loop of the test: steps 1..4 each release the note before and strike a new one;
    // the note of step 5 must not sound yet.
    void playLoop()
    {
        freelist(list);
        list = newlist();
        const int nodes[][3] = {{1, 60, 1}, {2, 60, 0}, {2, 62, 1}, {3, 62, 0}, {3, 64, 1},
                                {4, 64, 0}, {4, 65, 1}, {5, 67, 1}};
        for (const auto &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = static_cast<int16_t>(n[1]);
            v.midion = n[2] != 0;
            v.midichan = 1;
            v.vol = 90;
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 8;
        storeplay = true;
        midiplayer->mtimercnt = 0;
        midiplayer->lastsftim = 0;
        midiplayer->mainsftim = 0;
        midiplayer->dotimer = true;
    }
    midifpointer list = nullptr;
};

}  // namespace

TEST_F(PlayerOnJack, OutsideClockPlaysTheMainLoopOneStepPerDivisorOfClocks)
{
    // Following MIDI clock raises the Main divisor from 2 to 3: step k sounds on clock 3k + 1.
    constexpr int Clocks = 13;
    const std::vector<Bytes> expected{{0x90, 60, 90}, {0x80, 60, 0}, {0x90, 62, 90}, {0x80, 62, 0},
                                      {0x90, 64, 90}, {0x80, 64, 0}, {0x90, 65, 90}};
    std::vector<Bytes> got;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::string tag = "-" + std::to_string(++made);
        Listener listener(unique("qv-plyr-dump") + tag);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));

        const std::string senderClient = unique("qv-plyr-send") + tag;
        OutsideSender sender(senderClient);
        GIVE_UP_ATTEMPT_UNLESS(takeInputFrom(senderClient, true));
        ASSERT_EQ(midiplayer->mainsfv, 3);
        ASSERT_FALSE(midiplayer->Timer1->Enabled()) << "the clock comes from outside";

        playLoop();
        const uint8_t clock[] = {0xF8};
        for (int i = 0; i < Clocks; ++i)
            sender.out.sendMessage(clock, sizeof clock);
        waitFor(
            [&] {
                processEvents();
                return midiplayer->mainsftim >= Clocks;
            },
            std::chrono::milliseconds(3000));
        // The loop's last message ends the exchange: heard, every tick before it was made.
        listener.waitUntilHeard(expected.back(), std::chrono::milliseconds(3000));
        processEvents();
        const int ticked = midiplayer->mainsftim;
        got = listener.stopAndRead();
        report(attempt, got, expected);
        // Heard whole, every clock arrived: then each made one tick. (With clocks JACK lost the
        // loop is heard short and the attempt is tried again.)
        if (got == expected)
            EXPECT_EQ(ticked, Clocks) << "one tick per clock";
        storeplay = false;
        Form1->DefainClick(nullptr);
        midiplayer->Timer1->setEnabled(false);
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
    }
    EXPECT_EQ(got, expected);
}
