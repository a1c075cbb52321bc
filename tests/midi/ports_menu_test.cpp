// The "Midi In" and "Midi Out" menus: a click chooses the device whose caption was clicked, even
// when the list moved since the menu opened; of two devices with one name the chosen place is
// kept; "Reset Midi In" while the chosen keyboard is gone keeps our port open and read; and
// without a JACK server the menus and messages say so instead of blaming a device.
#include "common/ProgramFixture.h"

#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/JackBackend.h"
#include "player/PlayerUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class PortMenus : public ProgramTest {
protected:
    TMidiInput &in() { return *Form1->MidiInput1; }
    void TearDown() override
    {
        playpause = false;
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        ProgramTest::TearDown();
    }
    // "Reset Midi In" as a musician presses it: following the clock, with a loop paused.
    void resetMidiIn()
    {
        playpause = true;
        midiplayer->resetmiMouseDown(midiplayer->resetmi, mbLeft, TShiftState{}, 5, 5);
        playpause = false;
    }
    // The visible status line of a port menu, "" when none shows.
    static std::string statusLine(TMenuItem *menu)
    {
        for (int i = 0; i < menu->Count(); ++i) {
            TMenuItem *it = menu->Items(i);
            if (it->Visible() && !it->Enabled() && it != Form1->Defain)
                return it->Caption();
        }
        return "";
    }
    static int ticked(const ArrayR<TMenuItem *, 0, 20> &items)
    {
        int n = 0;
        for (TMenuItem *it : items)
            n += it->Visible() && it->Checked();
        return n;
    }
};

}  // namespace

// The list moves between the menu's listing and the click: the clicked caption is chosen, not
// what now sits at the item's place; a clicked device that went away is said to be gone.
TEST_F(PortMenus, AClickChoosesTheCaptionThatWasClicked)
{
    mem->setInputDevices({"kb:out", "clk:out", "pads:out"});
    mem->setOutputDevices({"synth:in", "drums:in", "bass:in"});
    Form1->PortMenuPopup();
    mem->setInputDevices({"clk:out", "kb:out", "pads:out"});  // a neighbour went and came back
    mem->setOutputDevices({"drums:in", "synth:in", "bass:in"});

    Form1->MidiInItemClick(0);  // "kb:out"
    EXPECT_EQ(in().ProductName(), "kb:out");
    const std::vector<std::string> sources = mem->inputPortSources();
    EXPECT_NE(std::find(sources.begin(), sources.end(), "kb:out"), sources.end());
    EXPECT_EQ(std::find(sources.begin(), sources.end(), "clk:out"), sources.end());
    EXPECT_TRUE(dlg->messages.empty());
    Form1->MidiOutItemClick(0);  // "synth:in"
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_EQ(mem->openOutputDevice(), 1) << "synth:in, where it is listed now";
    EXPECT_TRUE(Form1->midiOutItems[0]->Checked());

    // Gone since the menu opened: said so, nothing else chosen.
    mem->setOutputDevices({"drums:in", "bass:in"});
    Form1->MidiOutItemClick(0);
    EXPECT_FALSE(LayoutForm->FMIDIPortOk);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], "MIDI Output Device synth:in not installed ");
}

// Two devices of one name: the one chosen is kept at every reopen while its place still holds
// that name; once it does not, the name is looked for.
TEST_F(PortMenus, OfTwoDevicesWithOneNameTheChosenOneIsKept)
{
    mem->setInputDevices({"Twin", "Twin"});
    mem->setOutputDevices({"Twin", "Twin"});
    Form1->PortMenuPopup();
    Form1->MidiInItemClick(1);
    EXPECT_EQ(mem->openInputDevice(), 1);
    Form1->DefainClick(nullptr);
    resetMidiIn();
    EXPECT_EQ(mem->openInputDevice(), 1) << "the reset reopens the second";
    Form1->MidiOutItemClick(1);
    EXPECT_EQ(mem->openOutputDevice(), 1);
    LayoutForm->closePort();
    LayoutForm->NoteOnNorva(60, 100, 1);  // opens again, lazily
    EXPECT_EQ(mem->openOutputDevice(), 1) << "the next note reopens the second";

    mem->setInputDevices({"Other", "Twin"});
    mem->setOutputDevices({"Other", "Twin"});
    resetMidiIn();
    EXPECT_EQ(mem->openInputDevice(), 1);
    mem->setOutputDevices({"Twin", "Other"});
    LayoutForm->closePort();
    LayoutForm->NoteOnNorva(60, 100, 1);
    EXPECT_EQ(mem->openOutputDevice(), 0) << "the name, where it is now";
    EXPECT_TRUE(dlg->messages.empty());
}

// The chosen keyboard unplugged: "Reset Midi In" leaves our port open, so a clock patched to it
// keeps ticking the player; the message says only the keyboard's connection is missing, and
// the keyboard is connected again once it is back.
TEST_F(PortMenus, ResetMidiInWithoutTheKeyboardKeepsOurPortRead)
{
    mem->setInputDevices({"kb:out"});
    Form1->PortMenuPopup();
    Form1->MidiInItemClick(0);
    ASSERT_TRUE(mem->connectInputPort("clk:out"));
    Form1->DefainClick(nullptr);
    midiplayer->dotimer = true;
    mem->setInputDevices({});

    resetMidiIn();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], "MIDI Input Device kb:out not installed : the input port stays open, and the "
                                "device is connected to it when it is back.");
    EXPECT_EQ(in().State(), misOpen);
    const int32_t ticks = midiplayer->mainsftim;
    EXPECT_TRUE(mem->injectInputFrom("clk:out", {0xF8}));
    processEvents();
    EXPECT_EQ(midiplayer->mainsftim, ticks + 1) << "the patched clock still ticks the player";
    Form1->PortMenuPopup();
    EXPECT_EQ(ticked(Form1->midiInItems), 0);

    mem->setInputDevices({"kb:out"});
    EXPECT_TRUE(mem->injectInputFrom("kb:out", {0xFE})) << "connected again when it is back";
    Form1->PortMenuPopup();
    EXPECT_TRUE(Form1->midiInItems[0]->Checked());
    midiplayer->dotimer = false;
}

// No JACK server, with the real JACK library: the menus tick nothing and say so, and so do the
// messages of "Midi Out" and "Reset Midi In"; our input port stays open for when it comes.
TEST_F(PortMenus, WithoutAJackServerTheMenusAndMessagesSaySo)
{
    const std::string absent = "qv-absent-" + std::to_string(getpid());
    const char *was = std::getenv("JACK_DEFAULT_SERVER");
    const std::string before = was ? was : "";
    setenv("JACK_DEFAULT_SERVER", absent.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    in().Stop();
    in().Close();
    mem = nullptr;
    setMidiBackend(makeJackBackend(absent));
    // Until the backend's first look for the server comes back, the menus say it is asked.
    Form1->PortMenuPopup();
    const std::string first = statusLine(Form1->MidiIn1);
    EXPECT_TRUE(first == JackAsking || first == JackNotRunning) << first;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (midiBackend().systemProblem() == JackAsking && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Form1->PortMenuPopup();
    EXPECT_EQ(statusLine(Form1->MidiIn1), "The JACK server is not running.");
    EXPECT_EQ(statusLine(Form1->MidiDevice1), "The JACK server is not running.");
    EXPECT_FALSE(Form1->Default->Checked());
    EXPECT_EQ(ticked(Form1->midiInItems) + ticked(Form1->midiOutItems), 0);

    Form1->MidiOutItemClick(-1);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], "The JACK server is not running.");
    EXPECT_FALSE(Form1->Default->Checked());

    in().choose(0, "kb:out");
    Form1->DefainClick(nullptr);  // opens the input
    ASSERT_EQ(dlg->messages.size(), 2u);
    EXPECT_EQ(dlg->messages[1], "The JACK server is not running.") << "not the keyboard's fault";
    resetMidiIn();
    ASSERT_EQ(dlg->messages.size(), 3u);
    EXPECT_EQ(dlg->messages[2], "The JACK server is not running.");
    EXPECT_EQ(in().State(), misOpen) << "our port stays open for the server's return";

    playpause = false;
    Form1->DefainClick(nullptr);
    Form1->shutdownPorts();
    if (was)
        setenv("JACK_DEFAULT_SERVER", before.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    setMidiBackend(std::make_unique<MemoryBackend>());
    mem = &memory();
    Form1->PortMenuPopup();
    EXPECT_EQ(statusLine(Form1->MidiIn1), "");
    EXPECT_TRUE(Form1->Default->Checked()) << "our own port is ticked again once the system is there";
}
