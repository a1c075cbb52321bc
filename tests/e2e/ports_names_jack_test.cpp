// The chosen MIDI devices are kept by their names, end to end on JACK: a port listed before the
// chosen keyboard goes away, and "Reset Midi In" connects the same keyboard again (not what
// took its place in the list), while a clock a patchbay connected to our port stays connected;
// the keyboard gone, the reset says only its connection is missing and our port stays open and
// read (the clock goes on); back again, the program connects it by itself. The output the same:
// a listener chosen under "Midi Out" reopens by name, and a choice leaves the patchbay's
// connections to our output standing.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/ports_jack.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace e2e;

namespace {

class PortsByName : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        playpause = false;
        mp->dotimer = false;
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
    }
    // What a musician does: presses "Reset Midi In" while following the clock with a loop paused.
    void resetMidiIn()
    {
        playpause = true;
        mp->resetmiMouseDown(mp->resetmi, mbLeft, TShiftState{}, 5, 5);
        playpause = false;
    }
    // The "Midi In" items ticked after the menu opened (it lists the devices anew).
    std::vector<std::string> tickedInputs()
    {
        Form1->PortMenuPopup();
        std::vector<std::string> ticked;
        for (TMenuItem *it : Form1->midiInItems)
            if (it->Visible() && it->Checked())
                ticked.push_back(it->Caption());
        return ticked;
    }
    bool listed(const std::string &port) { return findInput(midiBackend(), port) >= 0; }
};

}  // namespace

TEST_F(PortsByName, ResetMidiInReconnectsTheSameKeyboardWhenAPortBeforeItGoes)
{
    std::string before = unique("qv-names-one"), keys = unique("qv-names-two");
    const std::string clock = unique("qv-names-clock");
    const std::string ours = client + " In:Quorvantix";
    auto neighbour = std::make_unique<OutsideSender>(before);
    ASSERT_TRUE(waitFor([&] { return listed(before + ":out"); }));
    auto keyboard = std::make_unique<OutsideSender>(keys);
    OutsideSender clockSource(clock);
    ASSERT_TRUE(waitFor([&] { return listed(keys + ":out") && listed(clock + ":out"); }));
    // The keyboard is the one listed later (JACK lists ports by the number it gave them, the
    // lowest free one, so the program started second may come first).
    if (findInput(midiBackend(), keys + ":out") < findInput(midiBackend(), before + ":out")) {
        std::swap(before, keys);
        std::swap(neighbour, keyboard);
    }
    ASSERT_LT(findInput(midiBackend(), before + ":out"), findInput(midiBackend(), keys + ":out"));
    ASSERT_TRUE(takeInputFrom(keys, true));
    ASSERT_TRUE(connect(clock + ":out", ours));  // the patchbay's
    JackClient look(unique("qv-names-look"));
    ASSERT_TRUE(look.client);
    ASSERT_TRUE(look.sees(keys + ":out", ours, true));

    neighbour.reset();
    ASSERT_TRUE(waitFor([&] { return !listed(before + ":out"); }));
    EXPECT_EQ(tickedInputs(), std::vector<std::string>{keys + ":out"}) << "the tick follows the name";
    resetMidiIn();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages.front();
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    EXPECT_EQ(Form1->MidiInput1->ProductName(), keys + ":out");
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(keys + ":out", ours)) << "the keyboard is connected again";
    EXPECT_TRUE(look.connected(clock + ":out", ours)) << "the clock the patchbay connected stays";

    // The keyboard unplugged: the reset says only its connection is missing, and our port
    // stays open and read: the clock the patchbay connected still ticks the player.
    keyboard.reset();
    ASSERT_TRUE(waitFor([&] { return !listed(keys + ":out"); }));
    resetMidiIn();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], "MIDI Input Device " + keys +
                                    ":out not installed : the input port stays open, and the device is connected to "
                                    "it when it is back.");
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    EXPECT_TRUE(tickedInputs().empty());
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));
    mp->dotimer = true;
    const int32_t ticks = mp->mainsftim;
    const uint8_t tick[] = {0xF8};
    for (int i = 0; i < 3; ++i)
        clockSource.out.sendMessage(tick, sizeof tick);
    EXPECT_TRUE(waitFor([&] {
        processEvents();
        return mp->mainsftim >= ticks + 3;
    })) << "the clock drives the player through the reset";

    // Plugged in again: connected by itself, without a menu or a reset.
    keyboard = std::make_unique<OutsideSender>(keys);
    EXPECT_TRUE(look.sees(keys + ":out", ours, true)) << "the keyboard is connected again by itself";
    EXPECT_EQ(tickedInputs(), std::vector<std::string>{keys + ":out"});
    resetMidiIn();
    EXPECT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(keys + ":out", ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));

    // Choosing another device undoes only our own connection: the clock stays.
    ASSERT_TRUE(waitFor([&] { return clickMidiIn(clock + ":out"); }));
    ASSERT_TRUE(waitFor([&] { return clickMidiIn(keys + ":out"); }));
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));
    EXPECT_TRUE(look.connected(keys + ":out", ours));
}

// The listener chosen under "Midi Out" is reopened by its name after the port closed, though a
// port listed before it went away meanwhile. The note that reopens the port waits until the
// listener is connected; on a machine so busy that the server takes over a second to connect it,
// that note is dropped rather than played late, and the musician plays again.
TEST_F(PortsByName, TheOutputReopensTheChosenListenerByName)
{
    Listener one(unique("qv-names-one"));
    ASSERT_TRUE(one.waitUntilReady());
    Listener two(unique("qv-names-two"));
    ASSERT_TRUE(two.waitUntilReady());
    // JACK lists ports by the number it gave them, and it gives a new port the lowest one free:
    // the listener started second may come first when ports of earlier programs were freed
    // meanwhile. The one listed later is chosen.
    int at1 = -2, at2 = -2;
    ASSERT_TRUE(waitFor([&] {
        return (at1 = findOutput(midiBackend(), one.port())) >= 0 && (at2 = findOutput(midiBackend(), two.port())) >= 0;
    }));
    Listener &first = at1 < at2 ? one : two, &second = at1 < at2 ? two : one;
    ASSERT_TRUE(waitFor([&] { return clickMidiOut(second.port()); }));
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    ASSERT_LT(findOutput(midiBackend(), first.port()), findOutput(midiBackend(), second.port()));
    LayoutForm->closePort();
    first.stopAndRead();
    ASSERT_TRUE(waitFor([&] { return findOutput(midiBackend(), first.port()) < 0; }));
    JackClient look(unique("qv-names-look"));
    ASSERT_TRUE(look.client);
    bool heard = false;
    for (int attempt = 1; attempt <= Attempts && !heard; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        LayoutForm->NoteOnNorva(60, 100, 1);  // opens the port again, lazily
        const bool reopened = LayoutForm->FMIDIPortOk;
        const bool connected = look.sees(client + ":Quorvantix", second.port(), true);
        LayoutForm->closePort();
        heard = waitFor([&] { return second.heardMessage({0x90, 60, 100}); }, std::chrono::milliseconds(3000));
        if (!heard)
            std::fprintf(stderr, "attempt %d: the port %s, the listener %s; it heard %s\n", attempt,
                         reopened ? "reopened" : "did not reopen", connected ? "was connected" : "was not connected",
                         testing::PrintToString(second.heard()).c_str());
    }
    EXPECT_TRUE(heard) << "no attempt reached the listener chosen by name";
}

// A "Midi Out" choice moves only the chosen device's connection: a synth a patchbay connected
// to our output keeps hearing it, and the synth chosen before gets the note-offs of what it
// sounded before it is let go. The chosen synth restarting is connected again by itself.
TEST_F(PortsByName, AMidiOutChoiceMovesOnlyTheChosenDevicesConnection)
{
    Listener patched(unique("qv-names-patched")), first(unique("qv-names-synth1"));
    auto second = std::make_unique<Listener>(unique("qv-names-synth2"));
    ASSERT_TRUE(patched.waitUntilReady() && first.waitUntilReady() && second->waitUntilReady());
    const std::string ourOut = client + ":Quorvantix";
    const size_t messagesBefore = dlg->messages.size();
    JackClient look(unique("qv-names-look"));
    ASSERT_TRUE(look.client);
    // The patchbay's layered synth, connected once the backend has made our port (on its own
    // thread, as the program starts).
    ASSERT_TRUE(waitFor([&] { return connect(ourOut, patched.port()); }));
    // Each chosen synth is played once JACK shows it connected, as a musician hears it answer
    // (what waits over a second for the connection is dropped, not played late).
    ASSERT_TRUE(waitFor([&] { return clickMidiOut(first.port()); }));
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    ASSERT_TRUE(look.sees(ourOut, first.port(), true));
    LayoutForm->NoteOnNorva(64, 100, 1);
    ASSERT_TRUE(waitFor([&] { return clickMidiOut(second->port()); }));
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_EQ(dlg->messages.size(), messagesBefore) << (dlg->messages.empty() ? "" : dlg->messages.back());
    EXPECT_TRUE(look.sees(ourOut, second->port(), true));
    LayoutForm->NoteOnNorva(67, 100, 1);
    EXPECT_TRUE(waitFor([&] { return first.heardMessage({0x80, 64, 0}); })) << "the old synth's note ends; it heard "
                                                                            << testing::PrintToString(first.heard());
    EXPECT_TRUE(waitFor([&] { return second->heardMessage({0x90, 67, 100}); }));
    EXPECT_TRUE(waitFor([&] { return patched.heardMessage({0x90, 67, 100}); })) << "the patchbay's synth still hears";
    EXPECT_TRUE(look.sees(ourOut, patched.port(), true));
    EXPECT_TRUE(look.sees(ourOut, first.port(), false));
    EXPECT_FALSE(first.heardMessage({0x90, 67, 100}));

    // The chosen synth's program restarts: connected again without a menu.
    const std::string name = unique("qv-names-synth2");
    second.reset();
    // The server drops the ended program's port (and our connection to it) a little later:
    // until then the old connection would pass for the new one.
    ASSERT_TRUE(look.sees(ourOut, name + ":input", false));
    second = std::make_unique<Listener>(name);
    EXPECT_TRUE(look.sees(ourOut, name + ":input", true)) << "the synth is connected again by itself";
    LayoutForm->NoteOff(67, 0, 1);
    LayoutForm->NoteOnNorva(69, 100, 1);
    EXPECT_TRUE(waitFor([&] { return second->heardMessage({0x90, 69, 100}); }));
    LayoutForm->NoteOff(69, 0, 1);
}
