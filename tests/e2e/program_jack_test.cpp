// End to end through a running JACK server, with the program's own port objects: notes sent
// through the output port window reach an outside listener, and an outside sender fills the
// input component's queue and drives the player while "Receive Midi Clock " is ticked. The
// devices are chosen through the main window's menu handlers, as a musician would.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace e2e;

namespace {

class ProgramOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
    }

    TMidiInput &in() { return *Form1->MidiInput1; }

    // An outside sender, chosen in the "Midi In" menu; null when that failed.
    std::unique_ptr<OutsideSender> chooseSender()
    {
        static int made = 0;  // a new name each time: JACK may not have let the last one go
        const std::string senderClient = unique("qv-prog-send") + "-" + std::to_string(++made);
        auto sender = std::make_unique<OutsideSender>(senderClient);
        int device = -2;
        if (!waitFor([&] { return (device = findInput(midiBackend(), senderClient + ":out")) >= 0; }))
            return nullptr;
        Form1->PortMenuPopup();  // the menu opens: its items are the devices listed now
        device = findInput(midiBackend(), senderClient + ":out");
        Form1->MidiInItemClick(device);
        if (in().State() != misOpen || in().DeviceID() != device || !connectedSoon(senderClient + ":out"))
            return nullptr;
        return sender;
    }

    // Plays through the port chosen in the "Midi Out" menu: the listener's device, or our own
    // port wired to the listener by hand.
    std::vector<Bytes> playToListener(bool chooseDevice, int attempt)
    {
        Listener listener(unique("qv-prog-dump") + "-" + std::to_string(attempt));
        EXPECT_TRUE(listener.running());
        EXPECT_TRUE(listener.waitUntilReady());
        int device = -2;
        EXPECT_TRUE(waitFor([&] { return (device = findOutput(midiBackend(), listener.port())) >= 0; }));
        Form1->PortMenuPopup();
        Form1->MidiOutItemClick(chooseDevice ? findOutput(midiBackend(), listener.port()) : -1);
        EXPECT_TRUE(LayoutForm->FMIDIPortOk);
        if (!chooseDevice) {
            EXPECT_TRUE(connect(client + ":Quorvantix", listener.port()));
        }
        LayoutForm->NoteOnNorva(200, 100, 1);  // not a note: nothing may leave
        LayoutForm->NoteOnNorva(60, 100, 1);
        LayoutForm->NoteOnNorva(64, 90, 17);   // no such channel
        LayoutForm->NoteOff(60, 0, 1);
        LayoutForm->cp(5, 4);
        LayoutForm->NoteOnNorva(67, 80, 10);   // left sounding: the close releases it
        LayoutForm->closePort();
        return listener.readThrough(PortResetEnd);
    }
};

std::vector<Bytes> expectedPlay()
{
    std::vector<Bytes> expected{{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}, {0xC3, 0x05}, {0x99, 0x43, 0x50}};
    for (uint8_t ch = 0; ch < 16; ++ch) {
        if (ch == 9)
            expected.push_back({0x89, 0x43, 0x00});
        expected.push_back({uint8_t(0xB0 | ch), 64, 0});
        expected.push_back({uint8_t(0xB0 | ch), 123, 0});
    }
    return expected;
}

}  // namespace

TEST_F(ProgramOnJack, NotesThroughTheOutputPortReachAnOutsideListener)
{
    const std::vector<Bytes> expected = expectedPlay();
    for (bool chooseDevice : {true, false}) {
        SCOPED_TRACE(chooseDevice ? "the listener chosen in the menu" : "our own port wired by hand");
        std::vector<Bytes> got;
        for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
            got = playToListener(chooseDevice, attempt + (chooseDevice ? 0 : Attempts));
            if (got != expected)
                std::fprintf(stderr, "%s: ", chooseDevice ? "chosen device" : "own port");
            report(attempt, got, expected);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ProgramOnJack, AnOutsideSenderFillsTheInputQueue)
{
    const Bytes sysex{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    bool whole = false;
    for (int attempt = 1; attempt <= Attempts && !whole; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::unique_ptr<OutsideSender> sender = chooseSender();
        GIVE_UP_ATTEMPT_UNLESS(sender != nullptr);

        const uint8_t note[] = {0x92, 0x40, 0x50};
        const uint8_t clock[] = {0xF8};
        sender->out.sendMessage(note, sizeof note);
        sender->out.sendMessage(clock, sizeof clock);
        sender->out.sendMessage(sysex.data(), sysex.size());
        waitFor([&] { return in().MessageCount() >= 3; }, std::chrono::milliseconds(2000));

        std::vector<std::unique_ptr<TMyMidiEvent>> events;
        while (TMyMidiEvent *e = in().GetMidiEvent())
            events.emplace_back(e);
        whole = events.size() == 3 && events[0]->MidiMessage == 0x92 && events[0]->Data1 == 0x40 &&
                events[0]->Data2 == 0x50 && events[1]->MidiMessage == 0xF8 && events[2]->MidiMessage == 0xF0 &&
                Bytes(events[2]->Sysex, events[2]->Sysex + events[2]->SysexLength) == sysex;
        if (!whole)
            std::fprintf(stderr, "attempt %d: %zu events, not as sent\n", attempt, events.size());
        in().Stop();
        in().Close();
    }
    EXPECT_TRUE(whole) << "every attempt lost messages";
}

// The device thread hands the queue to the GUI thread, which runs one player tick per clock.
TEST_F(ProgramOnJack, OutsideClockDrivesThePlayerWhileFollowing)
{
    constexpr int Clocks = 6;
    bool whole = false;
    for (int attempt = 1; attempt <= Attempts && !whole; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::unique_ptr<OutsideSender> sender = chooseSender();
        GIVE_UP_ATTEMPT_UNLESS(sender != nullptr);
        if (!Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());

        midiplayer->dotimer = true;  // a play has started: the clock may tick the player
        const int32_t ticks0 = midiplayer->mainsftim;
        const uint8_t clock[] = {0xF8};
        for (int i = 0; i < Clocks; ++i)
            sender->out.sendMessage(clock, sizeof clock);
        waitFor(
            [&] {
                processEvents();
                return midiplayer->mainsftim - ticks0 >= Clocks;
            },
            std::chrono::milliseconds(2000));
        // Every clock taken from the input queue (or the bound passed).
        waitFor(
            [&] {
                processEvents();
                return in().MessageCount() == 0;
            },
            std::chrono::milliseconds(2000));
        const int32_t ticks = midiplayer->mainsftim - ticks0;
        whole = ticks == Clocks && in().MessageCount() == 0;
        if (!whole)
            std::fprintf(stderr, "attempt %d: %d ticks for %d clocks\n", attempt, int(ticks), Clocks);
    }
    EXPECT_TRUE(whole) << "every attempt lost clocks";
}
