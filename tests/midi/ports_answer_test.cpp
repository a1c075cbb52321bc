// A device choice the MIDI system turns down after the menu made it (a JACK server answers on a
// thread of its own, later than the click): the "Midi Out" choice ends unticked and silent
// without a message, its notes dropped until the next choice; the "Midi In" choice is closed,
// unticked and its error shown; an answer for a choice the musician has since replaced changes
// nothing.
#include "common/ProgramFixture.h"

#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int Refused = midierr::DriverTextBase + 100;
const char *const RefusedText = "JACK could not connect Quorvantix:Quorvantix to synth:in.";

class TurnedDownChoices : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mem->setErrorText(Refused, RefusedText);
        mem->setOutputDevices({"synth:in", "drums:in"});
        mem->setInputDevices({"kb:out"});
        Form1->PortMenuPopup();  // lists the devices, and listens for the answers
    }
    void TearDown() override
    {
        mem->setErrorText(Refused, "");
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(TurnedDownChoices, AnOutputTurnedDownIsUntickedAndSilentUntilTheNextChoice)
{
    Form1->MidiOutItemClick(0);
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    ASSERT_TRUE(Form1->midiOutItems[0]->Checked());

    ASSERT_TRUE(mem->turnDownChoice(true, Refused));
    processEvents();
    EXPECT_FALSE(LayoutForm->FMIDIPortOk);
    EXPECT_FALSE(Form1->midiOutItems[0]->Checked());
    EXPECT_FALSE(Form1->Default->Checked());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages.front();
    mem->clearSent();
    LayoutForm->NoteOnNorva(60, 100, 1);
    EXPECT_EQ(mem->sentCount(), 0u) << "a note neither plays nor opens the port again";

    Form1->MidiOutItemClick(1);
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    LayoutForm->NoteOnNorva(62, 100, 1);
    EXPECT_EQ(mem->sentBytes(1), (std::vector<std::vector<uint8_t>>{{0x90, 62, 100}}));
}

TEST_F(TurnedDownChoices, AnInputTurnedDownIsClosedUntickedAndTold)
{
    Form1->MidiInItemClick(0);
    ASSERT_EQ(Form1->MidiInput1->State(), misOpen);
    ASSERT_TRUE(Form1->midiInItems[0]->Checked());

    ASSERT_TRUE(mem->turnDownChoice(false, Refused));
    processEvents();
    EXPECT_EQ(Form1->MidiInput1->State(), misClosed);
    EXPECT_FALSE(Form1->midiInItems[0]->Checked());
    EXPECT_EQ(dlg->messages, std::vector<std::string>{RefusedText});
    const std::vector<std::string> sources = mem->inputPortSources();
    EXPECT_EQ(std::find(sources.begin(), sources.end(), "kb:out"), sources.end());
}

// The answer comes after the musician chose again: the new choice stands.
TEST_F(TurnedDownChoices, AnAnswerForAReplacedChoiceChangesNothing)
{
    Form1->MidiOutItemClick(0);
    Form1->MidiInItemClick(0);
    ASSERT_TRUE(mem->turnDownChoice(true, Refused));
    ASSERT_TRUE(mem->turnDownChoice(false, Refused));
    Form1->MidiOutItemClick(1);
    Form1->MidiInItemClick(0);
    processEvents();
    EXPECT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_TRUE(Form1->midiOutItems[1]->Checked());
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    EXPECT_TRUE(Form1->midiInItems[0]->Checked());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages.front();
}
