/*
 * Drives LayoutForm's MIDI output against an in-memory backend and compares the exact bytes, the
 * device they went to and the number of resets. The OutputPort tests follow the port through its
 * life: closed at first, opened by a note-on or a menu choice, reset when another device is
 * chosen, and silent after a failed open. They also cover the device menus, which are filled from
 * the backend's lists. The VoicingTables tests need no port and check the note tables that
 * LayoutForm keeps for keyboard and fretboard.
 */
#include "common/ProgramFixture.h"

#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "midi/MidiIn.h"

#include <QMenu>

#include <functional>

using Bytes = std::vector<uint8_t>;

// Gives each test the same bend settings and puts them back afterwards, since they live in windows
// that other tests use too. Bit n of pbendchans stands for channel n counted from 1, so 1u << 4
// bends channel 4, status 0xE3. An mtspv of 0 matches no channel, so nothing is skipped.
class OutputPort : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        PianoGraph->pbendchans = 1u << 4;
        midiplayer->mtspv = 0;
        zmidiplayer->mtspv = 0;
        p2active = false;
    }
    void TearDown() override
    {
        PianoGraph->pbendchans = 1u << 4;
        midiplayer->mtspv = zmidiplayer->mtspv = 0;
        p2active = false;
        ProgramTest::TearDown();
    }
    std::vector<Bytes> sent() { return mem->sentBytes(); }
};

// The call is stored rather than made while the table is built, so each one runs alone between
// clearing and reading the sent bytes. An empty expect means that the message must be dropped.
struct SendCase {
    const char *what;
    std::function<void()> send;
    std::vector<Bytes> expect;
};

TEST_F(OutputPort, EverySendOperationHasItsExactBytes)
{
    // Data bytes 0x00 and 0x40 make the 14-bit value 0x40 * 128 = 8192, the centre of the bend
    // range, sent once on each of the 16 channels.
    std::vector<Bytes> undo;
    for (int c = 0; c < 16; ++c)
        undo.push_back({uint8_t(0xE0 + c), 0x00, 0x40});
    // The status byte is the message kind plus the channel less one, so a note-on for channel 16
    // starts with 0x9F. A program number is cut to its low byte before the range test: 0x105
    // becomes 5 and is sent, while 200 stays above 127 and is dropped. pitchbend(70, 11, 2) puts
    // 70 in the high data byte and takes its channel from pbendchans; the 11 and the 2 do not
    // appear in the output.
    const std::vector<SendCase> cases = {
        {"note-on ch1", [] { LayoutForm->NoteOnNorva(60, 100, 1); }, {{0x90, 60, 100}}},
        {"note-on ch16", [] { LayoutForm->NoteOn(61, 1, 16); }, {{0x9F, 61, 1}}},
        {"NoteOnMain", [] { LayoutForm->NoteOnMain(62, 127, 5); }, {{0x94, 62, 127}}},
        {"NoteOn10", [] { LayoutForm->NoteOn10(36, 90, 10); }, {{0x99, 36, 90}}},
        {"note-off carries velocity 0", [] { LayoutForm->NoteOff(60, 99, 2); }, {{0x81, 60, 0}}},
        {"NoteOffMain", [] { LayoutForm->NoteOffMain(64, 50, 16); }, {{0x8F, 64, 0}}},
        {"NoteOff10 on 10", [] { LayoutForm->NoteOff10(36, 50, 10); }, {{0x89, 36, 0}}},
        {"NoteOff10 ignores other channels", [] { LayoutForm->NoteOff10(36, 50, 9); }, {}},
        {"program change", [] { LayoutForm->cp(5, 3); }, {{0xC2, 5}}},
        {"program change takes the low byte", [] { LayoutForm->cp(0x105, 1); }, {{0xC0, 5}}},
        {"program above 127 is dropped", [] { LayoutForm->cp(200, 1); }, {}},
        {"pitch bend to the bend channels", [] { LayoutForm->pitchbend(70, 11, 2); }, {{0xE3, 0, 70}}},
        {"bend centred everywhere", [] { LayoutForm->undopitchbend(); }, undo},
        {"channel 0", [] { LayoutForm->NoteOn(60, 100, 0); }, {}},
        {"channel 17", [] { LayoutForm->NoteOff(60, 0, 17); }, {}},
        {"note above 127", [] { LayoutForm->NoteOn(128, 100, 1); }, {}},
        {"velocity above 127", [] { LayoutForm->NoteOn(60, 130, 1); }, {}},
        {"negative note", [] { LayoutForm->NoteOff(-1, 0, 1); }, {}},
        {"bend byte above 127", [] { LayoutForm->pitchbend(128, 0, 1); }, {}},
    };
    LayoutForm->NoteOn(60, 1, 1);  // opens the port
    for (const auto &c : cases) {
        // Keeps the opening note and the previous case's bytes out of this comparison.
        mem->clearSent();
        c.send();
        EXPECT_EQ(sent(), c.expect) << c.what;
    }
}

TEST_F(OutputPort, PitchBendSkipsTheActivePlayersChannel)
{
    // Channels 1, 4 and 9 are marked. While the first player is active its channel 4 is left out,
    // which leaves 0xE0 and 0xE8; with p2active set, the second player's channel 9 is left out
    // instead, which leaves 0xE0 and 0xE3.
    PianoGraph->pbendchans = (1u << 1) | (1u << 4) | (1u << 9);
    midiplayer->mtspv = 4;
    zmidiplayer->mtspv = 9;
    LayoutForm->pitchbend(64, 0, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xE0, 0, 64}, {0xE8, 0, 64}}));
    mem->clearSent();
    p2active = true;
    LayoutForm->pitchbend(64, 0, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xE0, 0, 64}, {0xE3, 0, 64}}));
}

TEST_F(OutputPort, FirstNoteOnOpensDeviceZeroNotTheMapper)
{
    EXPECT_EQ(LayoutForm->FMIDIPort, 0u);
    LayoutForm->NoteOn(60, 100, 1);
    ASSERT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_EQ(LayoutForm->FMIDIDevice, 0);
    ASSERT_EQ(mem->sent().size(), 1u);
    EXPECT_EQ(mem->sent()[0].device, 0);
}

TEST_F(OutputPort, DefaultItemOpensTheMapperAndTicksItself)
{
    Form1->midiOutItems[1]->Click();
    EXPECT_TRUE(Form1->midiOutItems[1]->Checked());
    EXPECT_FALSE(Form1->Default->Checked());
    EXPECT_EQ(LayoutForm->FMIDIDevice, 1);
    Form1->Default->Click();
    EXPECT_TRUE(Form1->Default->Checked());
    EXPECT_FALSE(Form1->midiOutItems[1]->Checked());
    // Device -1 is the mapper. Choosing it opens the port at once, without waiting for a note.
    EXPECT_EQ(LayoutForm->mididev, -1);
    EXPECT_TRUE(LayoutForm->FMIDIPortOk);
    LayoutForm->NoteOn(60, 100, 1);
    EXPECT_EQ(mem->sent().back().device, -1);
    // Choosing another device resets the old port first.
    Form1->midiOutItems[0]->Click();
    EXPECT_EQ(mem->resetCount(-1), 1);
}

TEST_F(OutputPort, InputChannelsDoNotOpenAClosedPortButStillSound)
{
    // Bit 3 marks channel 3 as an input channel. Its first note is lost, not held back: once
    // channel 1 has opened the port, only the two later notes are found.
    midiplayer->midiinchans = 1u << 3;
    LayoutForm->NoteOn(60, 100, 3);
    EXPECT_FALSE(LayoutForm->FMIDIPortOk);
    EXPECT_TRUE(sent().empty());
    LayoutForm->NoteOn(60, 100, 1);  // another channel opens it
    LayoutForm->NoteOn(62, 100, 3);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 60, 100}, {0x92, 62, 100}}));
}

TEST_F(OutputPort, NoteOffNeverOpensThePort)
{
    LayoutForm->NoteOff(60, 0, 1);
    EXPECT_FALSE(LayoutForm->FMIDIPortOk);
    EXPECT_TRUE(sent().empty());
}

TEST_F(OutputPort, AfterAnInputChoiceTheFirstNoteStillOpensTheOutput)
{
    Form1->MidiInItemClick(0);
    ASSERT_TRUE(LayoutForm->mdevin);
    LayoutForm->NoteOn(60, 100, 1);
    LayoutForm->cp(3, 1);
    EXPECT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_EQ(LayoutForm->FMIDIDevice, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 60, 100}, {0xC0, 3}}));
    // Choosing another input leaves the open output as it is: no reset, no reopening.
    Form1->MidiInItemClick(0);
    LayoutForm->NoteOn(62, 100, 1);
    // Counted before the output changes below, because choosing another output resets the port
    // being left.
    EXPECT_EQ(mem->resetCount(), 0);
    EXPECT_EQ(sent().back(), (Bytes{0x90, 62, 100}));
    Form1->midiOutItems[1]->Click();
    LayoutForm->NoteOn(60, 100, 1);
    EXPECT_EQ(LayoutForm->FMIDIDevice, 1);
}

TEST_F(OutputPort, AFailedOpenKeepsSendsDroppedUntilAnOpenSucceeds)
{
    // Device 0 refuses to open until clearFailures(), so the note, the reset and the menu click
    // that follow all meet a closed port.
    mem->setFailure(MidiOp::OutputOpen, 0, midierr::Allocated);
    LayoutForm->NoteOn(60, 100, 1);
    LayoutForm->midiOutReset();
    Form1->midiOutItems[0]->Click();  // reselecting never resets or closes a port that is not open
    EXPECT_FALSE(LayoutForm->FMIDIPortOk);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mem->resetCount(), 0);
    mem->clearFailures();
    // The next note-on tries the open again by itself. Only this note is found afterwards, so the
    // one dropped earlier was not kept.
    LayoutForm->NoteOn(60, 100, 1);
    EXPECT_TRUE(LayoutForm->FMIDIPortOk);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 60, 100}}));
}

TEST_F(OutputPort, AllNotesOffReleasesWhatSoundsOnlyOnAnOpenPort)
{
    LayoutForm->midiOutReset();
    EXPECT_EQ(mem->resetCount(), 0);
    LayoutForm->NoteOn(60, 100, 2);
    mem->clearSent();
    LayoutForm->midiOutReset();
    EXPECT_EQ(mem->resetCount(), 1);
    // Each channel gets controller 64 at 0 (sustain off) and controller 123 (all notes off).
    // Channel 2, where c is 1, first gets a note-off for the note 60 still sounding there.
    std::vector<Bytes> expect;
    for (uint8_t c = 0; c < 16; ++c) {
        if (c == 1)
            expect.push_back({0x81, 60, 0});
        expect.push_back({uint8_t(0xB0 + c), 64, 0});
        expect.push_back({uint8_t(0xB0 + c), 123, 0});
    }
    EXPECT_EQ(sent(), expect);
}

TEST_F(OutputPort, MenusListDevicesZeroToEighteenWithTheirNames)
{
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i)
        names.push_back("Synth " + std::to_string(i));
    mem->setOutputDevices(names);
    mem->setInputDevices(names);
    // Called by hand to fill the menus again, since the device lists changed after the program
    // started.
    LayoutForm->FormCreate();
    // Goes past the last listed device on purpose: items 19 and 20 exist but stay hidden, although
    // the backend reports 25 devices.
    for (int d = 0; d <= 20; ++d) {
        EXPECT_EQ(Form1->midiOutItems[d]->Visible(), d < 19) << d;
        EXPECT_EQ(Form1->midiInItems[d]->Visible(), d < 19) << d;
    }
    EXPECT_EQ(Form1->midiOutItems[18]->Caption(), "Synth 18");
    EXPECT_EQ(Form1->midiInItems[0]->Caption(), "Synth 0");
    EXPECT_EQ(Form1->Default->Caption(), mem->outputName(-1));
    EXPECT_EQ(Form1->MidiIn1->Items(0), Form1->Defain);
    // Leaves two outputs and one input, enough for the items that the other tests click.
    mem->setOutputDevices({"Memory Out 0", "Memory Out 1"});
    mem->setInputDevices({"Memory In 0"});
}

// A keyboard or synth plugged in after start-up appears when either menu opens (device
// numbers as the backend lists them); one unplugged leaves it.
TEST_F(OutputPort, PortMenusListTheDevicesAgainWhenTheyOpen)
{
    mem->setOutputDevices({"Memory Out 0"});
    mem->setInputDevices({"Memory In 0"});
    LayoutForm->FormCreate();
    ASSERT_FALSE(Form1->midiInItems[1]->Visible());
    ASSERT_FALSE(Form1->midiOutItems[1]->Visible());
    mem->setInputDevices({"Memory In 0", "Keys"});
    mem->setOutputDevices({"Memory Out 0", "Synth", "Clock box"});
    // Emitting the signal stands in for opening the menu. Opening the input menu refreshes the
    // output items too, and the output menu further down does the same for the inputs.
    emit Form1->MidiIn1->menu()->aboutToShow();
    EXPECT_TRUE(Form1->midiInItems[1]->Visible());
    EXPECT_EQ(Form1->midiInItems[1]->Caption(), "Keys");
    EXPECT_TRUE(Form1->midiOutItems[2]->Visible());
    EXPECT_EQ(Form1->midiOutItems[2]->Caption(), "Clock box");
    EXPECT_FALSE(Form1->midiInItems[2]->Visible());
    // Unplugged, then the other menu opens.
    mem->setInputDevices({"Memory In 0"});
    mem->setOutputDevices({"Memory Out 0", "Memory Out 1"});
    emit Form1->MidiDevice1->menu()->aboutToShow();
    EXPECT_FALSE(Form1->midiInItems[1]->Visible());
    EXPECT_FALSE(Form1->midiOutItems[2]->Visible());
    EXPECT_EQ(Form1->midiOutItems[1]->Caption(), "Memory Out 1");
    EXPECT_TRUE(Form1->Default->Visible());
    // Choosing the new device opens it under its number.
    mem->setInputDevices({"Memory In 0", "Keys"});
    emit Form1->MidiIn1->menu()->aboutToShow();
    Form1->midiInItems[1]->Click();
    EXPECT_EQ(Form1->MidiInput1->DeviceID(), 1);
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    // The input is stopped and closed before its device goes away, so no later test meets an open
    // input.
    Form1->MidiInput1->Stop();
    Form1->MidiInput1->Close();
    mem->setInputDevices({"Memory In 0"});
    emit Form1->MidiIn1->menu()->aboutToShow();
}

TEST_F(OutputPort, ACapabilityErrorIsShownAndTheTablesStillFilled)
{
    mem->setFailure(MidiOp::OutputCaps, 0, midierr::NoDriver);
    // Cleared so that finding 41 again proves that this FormCreate() filled the table after the
    // error, and not an earlier one.
    LayoutForm->plonums[4][6].note = 0;
    LayoutForm->FormCreate();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_FALSE(dlg->messages[0].empty());
    EXPECT_EQ(LayoutForm->plonums[4][6].note, 41);
}

TEST(VoicingTables, KeyboardNotes)
{
    startProgram();
    // Each slot listed runs from F up to E, so in slot 6 F is 41 while D is 50. A slot one lower
    // is an octave higher: F is 41, 53, 65 and 77 in slots 6 to 3. Slot 2 goes on with D to E at
    // 98 to 100, and its F and C# are 0, meaning no note.
    const voicetable &t = LayoutForm->plonums;
    // pitch class: 1 = D .. 4 = F .. 11 = C, 12 = C#
    struct Case { int pc, slot, note; } cases[] = {
        {4, 6, 41}, {3, 6, 52}, {1, 6, 50}, {11, 6, 48}, {12, 6, 49},
        {4, 5, 53}, {3, 5, 64}, {4, 4, 65}, {3, 4, 76}, {4, 3, 77}, {3, 3, 88},
        {1, 2, 98}, {2, 2, 99}, {3, 2, 100}, {4, 2, 0}, {12, 2, 0},
        {1, 1, 0}, {1, 0, 0}, {8, 1, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(t[c.pc][c.slot].note, c.note) << "pc " << c.pc << " slot " << c.slot;
    // Limited to slots 3 to 6, which have a note for every pitch class; the zeros in the lower
    // slots would not give back their class.
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            EXPECT_EQ(noteClass(t[pc][s].note), pc);
}

// Each string covers the twelve semitones above its open note, so string 1 runs from F at 65 to E
// at 76 and the open E, 64, is not listed. String 6 runs from 41 to 52 in the same way.
TEST(VoicingTables, FretboardNotesAndOctaveDigits)
{
    startProgram();
    // Rows D .. C#, strings 1..6.
    const int rows[12][6] = {
        {74, 62, 62, 62, 50, 50}, {75, 63, 63, 51, 51, 51}, {76, 64, 64, 52, 52, 52},
        {65, 65, 65, 53, 53, 41}, {66, 66, 66, 54, 54, 42}, {67, 67, 67, 55, 55, 43},
        {68, 68, 56, 56, 56, 44}, {69, 69, 57, 57, 57, 45}, {70, 70, 58, 58, 46, 46},
        {71, 71, 59, 59, 47, 47}, {72, 60, 60, 60, 48, 48}, {73, 61, 61, 61, 49, 49},
    };
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s) {
            const voicecell &c = LayoutForm->lonums[pc][s];
            int n = rows[pc - 1][s - 1];
            EXPECT_EQ(c.note, n) << pc << "/" << s;
            // The digit changes at each C: 47 gives 1, 48 gives 2, 60 gives 3 and 72 gives 4.
            char16_t digit = n < 48 ? u'1' : n < 60 ? u'2' : n < 72 ? u'3' : u'4';
            EXPECT_EQ(c.octave, digit) << n;
        }
    // Strings count from 1, so column 0 holds no note.
    for (int pc = 1; pc <= 12; ++pc)
        EXPECT_EQ(LayoutForm->lonums[pc][0].note, 0);
}
