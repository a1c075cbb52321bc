// End to end through a running JACK server: a Player 2 slot plays on Player 1's timer and on
// an outside sender's MIDI clock, and its notes reach an outside listener.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class Player2OnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        p2active = false;
        midiplayer->dotimer = false;
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
    }

    // Slot 5 of Player 2 holds two notes; its play button starts it.
    static void playSlot()
    {
        Tzmidiplayer &z = *zmidiplayer;
        midifpointer l = newlist();
        const int nodes[][3] = {{0, 60, 1}, {1, 60, 0}, {2, 62, 1}, {3, 62, 0}};
        for (const auto &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = static_cast<int16_t>(n[1]);
            v.midion = n[2] != 0;
            v.midichan = 1;
            v.vol = 90;
            appendnode(l, v);
        }
        if (z.slotrecs[5].st && z.slotrecs[5].st != mainst)
            freelist(z.slotrecs[5].st);
        z.slotrecs[5].st = l;
        z.slotrecs[5].saved = true;
        z.loopnums[5] = 16;
        z.playbut[5]->Click();
        z.playstored1MouseUp(z.playbut[5], mbLeft, TShiftState{}, 0, 0);
    }
    const std::vector<Bytes> expected{{0x90, 60, 90}, {0x80, 60, 0}, {0x90, 62, 90}, {0x80, 62, 0}};
};

}  // namespace

TEST_F(Player2OnJack, SlotPlaysOnPlayer1sTimer)
{
    std::vector<Bytes> got;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-p2t-dump") + "-" + std::to_string(++made));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        playSlot();
        ASSERT_TRUE(midiplayer->Timer1->Enabled()) << "the play button starts Player 1's timer";
        // Positions 0..3 at two ticks each: 8 ticks of 22 ms; stop before the loop comes round.
        waitFor(
            [&] {
                processEvents();
                return zmidiplayer->mtimercnt >= 5;
            },
            std::chrono::milliseconds(3000));
        midiplayer->Timer1->setEnabled(false);
        storeplay = false;
        got = listener.readThrough(expected.back());
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(Player2OnJack, SlotPlaysOnAnOutsideMidiClock)
{
    // Following MIDI clock the divisor is 3: positions 0..3 sound on clocks 1, 4, 7, 10.
    constexpr int Clocks = 12;
    std::vector<Bytes> got;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::string tag = "-" + std::to_string(++made);
        Listener listener(unique("qv-p2c-dump") + tag);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        const std::string senderClient = unique("qv-p2c-send") + tag;
        OutsideSender sender(senderClient);
        GIVE_UP_ATTEMPT_UNLESS(takeInputFrom(senderClient, true));
        ASSERT_EQ(midiplayer->mainsfv, 3);
        playSlot();
        ASSERT_FALSE(midiplayer->Timer1->Enabled()) << "the clock comes from outside";
        const uint8_t clock[] = {0xF8};
        for (int i = 0; i < Clocks; ++i)
            sender.out.sendMessage(clock, sizeof clock);
        waitFor(
            [&] {
                processEvents();
                return zmidiplayer->mainsftim >= Clocks;
            },
            std::chrono::milliseconds(3000));
        // The loop's last message ends the exchange: heard, every tick before it was made.
        listener.waitUntilHeard(expected.back(), std::chrono::milliseconds(3000));
        processEvents();
        const int ticked = zmidiplayer->mainsftim;
        got = listener.stopAndRead();
        report(attempt, got, expected);
        // Heard whole, every clock arrived: then each made one tick. (With clocks JACK lost the
        // loop is heard short and the attempt is tried again.)
        if (got == expected)
            EXPECT_EQ(ticked, Clocks) << "one Player 2 tick per clock";
        storeplay = false;
        Form1->DefainClick(nullptr);
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
    }
    EXPECT_EQ(got, expected);
}
