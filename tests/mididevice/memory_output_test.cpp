// Output through the memory backend: devices, opening rules, exact bytes, resets, errors.
#include "MemoryFixture.h"

using Bytes = std::vector<uint8_t>;
using ByteList = std::vector<Bytes>;

// Adds a helper for tests that need an output open and are not about the opening itself.
class MemoryOutput : public MemoryFixture {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // failure the test goes on with whatever handle it got.
    MidiHandle open(int device = -1)
    {
        MidiHandle h = 0;
        EXPECT_EQ(midiBackend().openOutput(device, h), midierr::Ok);
        EXPECT_NE(h, 0u);
        return h;
    }
};

// Valid devices run from -1, our own port, to the count less one. Beyond the end a name is empty,
// while the capabilities report an error.
TEST_F(MemoryOutput, ListsOurPortAsDeviceMinusOneAndTheSetDevices)
{
    mem->setOutputDevices({"Synth A", "Synth B", "Synth C"});
    MidiBackend &b = midiBackend();
    EXPECT_EQ(b.outputCount(), 3);
    EXPECT_EQ(b.outputName(-1), "Quorvantix");
    EXPECT_EQ(b.outputName(0), "Synth A");
    EXPECT_EQ(b.outputName(2), "Synth C");
    EXPECT_EQ(b.outputName(3), "");
    EXPECT_EQ(b.inputName(-1), "Quorvantix");
    MidiCaps caps;
    EXPECT_EQ(b.outputCaps(3, caps), midierr::BadDeviceId);
    EXPECT_EQ(b.outputCaps(-2, caps), midierr::BadDeviceId);

    // A simulated failure is tied to one operation and one device: device 1 fails and device 0
    // still answers.
    mem->setFailure(MidiOp::OutputCaps, 1, midierr::NoDriver);
    EXPECT_EQ(b.outputCaps(1, caps), midierr::NoDriver);
    EXPECT_EQ(b.outputCaps(0, caps), midierr::Ok);
}

TEST_F(MemoryOutput, OpenRules)
{
    MidiBackend &b = midiBackend();
    // Non-zero at first, so the zero below shows that a failed open clears the caller's handle.
    MidiHandle h = 123;
    EXPECT_EQ(b.openOutput(2, h), midierr::BadDeviceId); // two devices by default
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(b.openOutput(-2, h), midierr::BadDeviceId);

    const MidiHandle first = open(1);
    EXPECT_EQ(mem->openOutputDevice(), 1);
    // One output at a time: another device is refused until the first is closed.
    EXPECT_EQ(b.openOutput(0, h), midierr::Allocated);
    EXPECT_EQ(b.closeOutput(first), midierr::Ok);
    // -2 stands for nothing open, since -1 is already our own port.
    EXPECT_EQ(mem->openOutputDevice(), -2);

    // A closed handle is dead, also after another open.
    const MidiHandle second = open(-1);
    // Handles are not reused at once. Otherwise a caller holding the old one would send to the
    // newly opened device.
    EXPECT_NE(second, first);
    EXPECT_EQ(b.sendShort(first, 0x643C90), midierr::InvalidHandle);
    EXPECT_EQ(b.resetOutput(first), midierr::InvalidHandle);
    EXPECT_EQ(b.closeOutput(first), midierr::InvalidHandle);
    EXPECT_EQ(b.sendShort(0, 0x643C90), midierr::InvalidHandle);
    EXPECT_EQ(mem->sentCount(), 0u);
}

// The failure concerns device 0 alone. It must leave no handle and no open device behind, so that
// device 1 can be opened straight after.
TEST_F(MemoryOutput, SimulatedOpenFailureLeavesNothingOpen)
{
    mem->setFailure(MidiOp::OutputOpen, 0, midierr::NoDriver);
    mem->setErrorText(midierr::NoDriver, "Synth unplugged");
    MidiBackend &b = midiBackend();
    MidiHandle h = 7;
    EXPECT_EQ(b.openOutput(0, h), midierr::NoDriver);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(b.errorText(midierr::NoDriver), "Synth unplugged");
    EXPECT_EQ(mem->openOutputDevice(), -2);
    open(1); // other devices still open
    mem->clearFailures();
}

TEST_F(MemoryOutput, ErrorTexts)
{
    MidiBackend &b = midiBackend();
    for (int err : {midierr::Unspecified, midierr::BadDeviceId, midierr::Allocated, midierr::InvalidHandle,
                    midierr::NoDriver, midierr::InvalidParam, midierr::Unprepared, midierr::StillPlaying,
                    midierr::NotReady})
        EXPECT_FALSE(b.errorText(err).empty()) << err;
    EXPECT_EQ(b.errorText(9999), ""); // the caller shows its own fall-back
    mem->setErrorText(600, "Cable pulled");
    EXPECT_EQ(b.errorText(600), "Cable pulled");
    // A text set to empty still replaces the built-in one; it does not bring the built-in text
    // back.
    mem->setErrorText(midierr::Allocated, "");
    EXPECT_EQ(b.errorText(midierr::Allocated), "");
}

TEST_F(MemoryOutput, SendsExactlyTheMessageLength)
{
    const MidiHandle h = open(0);
    MidiBackend &b = midiBackend();
    struct Case {
        uint32_t message;
        Bytes sent;
    };
    // Bytes leave from the low end, and the status decides how many: 0x00643C90 goes out as 0x90
    // 0x3C 0x64. A zero in the last place is still sent when the status calls for it, as in
    // 0x00007BB0.
    const Case cases[] = {
        {0x00643C90, {0x90, 0x3C, 0x64}},
        {0x00003C80, {0x80, 0x3C, 0x00}},
        {0x00FF05C3, {0xC3, 0x05}},       // program change: 2 bytes, junk byte ignored
        {0x000040D1, {0xD1, 0x40}},
        {0x004000E2, {0xE2, 0x00, 0x40}},
        {0x00007BB0, {0xB0, 0x7B, 0x00}},
        {0xABCDEFF8, {0xF8}},             // clock: one byte, whatever else is packed
        {0x000020F1, {0xF1, 0x20}},       // time code quarter frame
        {0x00017FF2, {0xF2, 0x7F, 0x01}}, // song position
    };
    ByteList expected;
    for (const Case &c : cases) {
        ASSERT_EQ(b.sendShort(h, c.message), midierr::Ok) << std::hex << c.message;
        expected.push_back(c.sent);
    }
    EXPECT_EQ(mem->sentBytes(), expected);
    // The record also tells which device got the message and whether a reset produced it; here
    // none did.
    for (const auto &s : mem->sent()) {
        EXPECT_EQ(s.device, 0);
        EXPECT_FALSE(s.reset);
    }
}

TEST_F(MemoryOutput, DropsMessagesThatWouldCorruptTheStream)
{
    const MidiHandle h = open(-1);
    MidiBackend &b = midiBackend();
    // The first four carry a data byte of 0x80 or more, which a receiver would read as a status.
    // 0x3C has no status at all, and 0xF0 and 0xF7 belong to sysex, not to short messages.
    for (uint32_t message : {0x00823C90u, 0x00648090u, 0x00C000E0u, 0x000085C0u, 0x0000003Cu, 0x000001F0u,
                             0x000000F7u})
        EXPECT_EQ(b.sendShort(h, message), midierr::InvalidParam) << std::hex << message;
    EXPECT_EQ(mem->sentCount(), 0u);

    // A dropped note-on leaves nothing sounding, so the reset has no note-off for it.
    ASSERT_EQ(b.resetOutput(h), midierr::Ok);
    // The first message tried was a note-on with a bad velocity. Had it been remembered as
    // sounding, a note-off would be among these.
    for (const Bytes &m : mem->sentBytes())
        EXPECT_EQ(m[0] & 0xF0, 0xB0);
}

TEST_F(MemoryOutput, ResetReleasesWhatThisPortLeftSoundingThenSustainAndAllNotesOff)
{
    const MidiHandle h = open(1);
    MidiBackend &b = midiBackend();
    // Note 0x40 is ended by its note-off, and 0x43 has velocity 0, which counts as a note-off too.
    // Left sounding are 0x3C on channel index 0, 0x24 on 9 and 0x7F on 15.
    for (uint32_t message : {0x00643C90u, 0x00644090u, 0x00502499u, 0x00004080u, 0x00004390u, 0x00017F9Fu,
                             0x007F07B3u})
        ASSERT_EQ(b.sendShort(h, message), midierr::Ok);
    mem->clearSent();

    ASSERT_EQ(b.resetOutput(h), midierr::Ok);
    ByteList expected;
    // Channel by channel: first the note-offs for what still sounds there, then sustain off
    // (controller 64), then all notes off (123).
    for (uint8_t ch = 0; ch < 16; ++ch) {
        if (ch == 0)
            expected.push_back({0x80, 0x3C, 0x00});
        if (ch == 9)
            expected.push_back({0x89, 0x24, 0x00});
        if (ch == 15)
            expected.push_back({0x8F, 0x7F, 0x00});
        expected.push_back({uint8_t(0xB0 | ch), 64, 0});
        expected.push_back({uint8_t(0xB0 | ch), 123, 0});
    }
    EXPECT_EQ(mem->sentBytes(), expected);
    EXPECT_EQ(mem->resetCount(), 1);
    EXPECT_EQ(mem->resetCount(1), 1);
    EXPECT_EQ(mem->resetCount(0), 0);
    for (const auto &s : mem->sent())
        EXPECT_TRUE(s.reset);

    // Everything was released: the next reset sends controllers only.
    mem->clearSent();
    ASSERT_EQ(b.resetOutput(h), midierr::Ok);
    // Two controllers on each of 16 channels make 32 messages, so a single leftover note-off would
    // show in the count.
    EXPECT_EQ(mem->sentCount(), 32u);
}

// A controller 123 (all notes off) or 120 (all sound off) the port sends ends every note of its
// channel: the reset that follows has no note-off for them, and neither has the wire (its sender
// follows the same rule), so a stored note-off of such a note is not sent for a silent note.
TEST_F(MemoryOutput, AnAllNotesOffControllerEndsItsChannelsNotes)
{
    struct Case {
        const char *what;
        uint32_t controller;
        ByteList released;  // the reset's note-offs afterwards
    };
    // Channels are counted from 1 in the names, so 0xB0 is channel 1. Notes 60 and 64 sound there
    // and 62 on channel 2. Only the controllers 120 (0x78) and 123 (0x7B) end notes, and only on
    // their own channel.
    const Case cases[] = {
        {"all notes off on channel 1", 0x00007BB0u, {{0x81, 62, 0}}},
        {"all sound off on channel 1", 0x000078B0u, {{0x81, 62, 0}}},
        {"all notes off on channel 2", 0x00007BB1u, {{0x80, 60, 0}, {0x80, 64, 0}}},
        {"another controller", 0x007F07B0u, {{0x80, 60, 0}, {0x80, 64, 0}, {0x81, 62, 0}}},
    };
    const MidiHandle h = open(0);
    MidiBackend &b = midiBackend();
    // All cases share one handle. This works because the reset at the end of each releases
    // everything, so the next begins with no note sounding.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t message : {0x00643C90u, 0x00644090u, 0x00643E91u, c.controller})
            ASSERT_EQ(b.sendShort(h, message), midierr::Ok);
        mem->clearSent();
        ASSERT_EQ(b.resetOutput(h), midierr::Ok);
        ByteList offs;
        // Picks the note-offs out of the reset's messages and leaves its 32 controllers aside.
        for (const Bytes &m : mem->sentBytes())
            if ((m[0] & 0xF0) == 0x80)
                offs.push_back(m);
        EXPECT_EQ(offs, c.released);
    }
}

// The list of sounding notes goes with the handle. Reopening the same device starts with an empty
// one, so the reset sends its 32 controllers and no note-off for the note sent before.
TEST_F(MemoryOutput, SoundingNotesBelongToTheHandle)
{
    MidiBackend &b = midiBackend();
    MidiHandle h = open(0);
    ASSERT_EQ(b.sendShort(h, 0x00643C90), midierr::Ok);
    ASSERT_EQ(b.closeOutput(h), midierr::Ok);
    h = open(0);
    mem->clearSent();
    ASSERT_EQ(b.resetOutput(h), midierr::Ok);
    EXPECT_EQ(mem->sentCount(), 32u);
}
