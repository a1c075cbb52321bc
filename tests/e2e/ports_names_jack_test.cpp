// The chosen MIDI devices are kept by their names, end to end on JACK: a port listed before the
// chosen keyboard goes away, and "Reset Midi In" connects the same keyboard again (not what
// took its place in the list), while a clock a patchbay connected to our port stays connected;
// the keyboard gone, the reset says so and the "Midi In" menu ticks nothing; back again, the
// reset connects it. The output the same: a listener chosen under "Midi Out" reopens by name.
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

using namespace e2e;

namespace {

class PortsByName : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        playpause = false;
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
    const std::string before = unique("qv-names-before"), keys = unique("qv-names-keys"),
                      clock = unique("qv-names-clock");
    const std::string ours = client + " In:Quorvantix";
    auto neighbour = std::make_unique<OutsideSender>(before);  // listed before the keyboard
    ASSERT_TRUE(waitFor([&] { return listed(before + ":out"); }));
    auto keyboard = std::make_unique<OutsideSender>(keys);
    OutsideSender clockSource(clock);
    ASSERT_TRUE(waitFor([&] { return listed(keys + ":out") && listed(clock + ":out"); }));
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

    // The keyboard unplugged: the reset says it is gone, and nothing is ticked.
    keyboard.reset();
    ASSERT_TRUE(waitFor([&] { return !listed(keys + ":out"); }));
    resetMidiIn();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], "MIDI Input Device " + keys + ":out not installed ");
    EXPECT_NE(Form1->MidiInput1->State(), misOpen);
    EXPECT_TRUE(tickedInputs().empty());
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));

    // Plugged in again: the reset connects that same keyboard.
    keyboard = std::make_unique<OutsideSender>(keys);
    ASSERT_TRUE(waitFor([&] { return listed(keys + ":out"); }));
    resetMidiIn();
    EXPECT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(keys + ":out", ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));
    EXPECT_EQ(tickedInputs(), std::vector<std::string>{keys + ":out"});

    // Choosing another device undoes only our own connection: the clock stays.
    Form1->MidiInItemClick(findInput(midiBackend(), clock + ":out"));
    Form1->MidiInItemClick(findInput(midiBackend(), keys + ":out"));
    ASSERT_TRUE(settle(look, clock, ours));
    EXPECT_TRUE(look.connected(clock + ":out", ours));
    EXPECT_TRUE(look.connected(keys + ":out", ours));
}

// The listener chosen under "Midi Out" is reopened by its name after the port closed, though a
// port listed before it went away meanwhile.
TEST_F(PortsByName, TheOutputReopensTheChosenListenerByName)
{
    Listener first(unique("qv-names-first"));
    ASSERT_TRUE(first.waitUntilReady());
    Listener second(unique("qv-names-second"));
    ASSERT_TRUE(routeOutputTo(second));
    ASSERT_LT(findOutput(midiBackend(), first.port()), findOutput(midiBackend(), second.port()));
    LayoutForm->closePort();
    first.stopAndRead();
    ASSERT_TRUE(waitFor([&] { return findOutput(midiBackend(), first.port()) < 0; }));
    LayoutForm->NoteOnNorva(60, 100, 1);  // opens the port again, lazily
    LayoutForm->closePort();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<Bytes> heard = second.stopAndRead();
    EXPECT_NE(std::find(heard.begin(), heard.end(), Bytes{0x90, 60, 100}), heard.end());
}
