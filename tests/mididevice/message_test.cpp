// Short-message lengths and checks, and what a reset must release.
#include "mididevice/MidiMessage.h"

#include <gtest/gtest.h>

TEST(ShortMessageLength, FollowsTheStatusByte)
{
    struct Case {
        uint8_t status;
        int length;
    };
    const Case cases[] = {
        {0x00, 0}, {0x7F, 0},             // data bytes
        {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xE0, 3},
        {0xC0, 2}, {0xCF, 2}, {0xD7, 2},  // program change, channel pressure
        {0xF0, 0}, {0xF7, 0},             // sysex is not a short message
        {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1},
        {0xF8, 1}, {0xFA, 1}, {0xFE, 1}, {0xFF, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortMessageLength(c.status), c.length) << std::hex << int(c.status);
}

TEST(UnpackShortMessage, ChecksOnlyTheBytesTheMessageUses)
{
    struct Case {
        uint32_t message;
        int length; // 0: must not be sent
    };
    const Case cases[] = {
        {0x00643C90, 3},
        {0x00803C90, 0}, // velocity 128
        {0x00648090, 0}, // note 128
        {0x00C000E0, 0}, // bend high byte 192
        {0x00FF05C3, 2}, // program change: the unused third byte is not looked at
        {0x000080C0, 0}, // program 128
        {0xFFFFFFF8, 1}, // clock: nothing else counts
        {0x0000003C, 0}, // no status
        {0x000001F0, 0},
    };
    for (const Case &c : cases) {
        uint8_t bytes[3];
        EXPECT_EQ(unpackShortMessage(c.message, bytes), c.length) << std::hex << c.message;
    }
}

TEST(SoundingNotes, ResetReleasesOnlyWhatIsStillSounding)
{
    SoundingNotes notes;
    const uint8_t messages[][3] = {
        {0x90, 60, 100}, {0x90, 64, 100}, {0x80, 64, 0}, // 64 ended by note-off
        {0x95, 70, 90},  {0x95, 70, 0},                  // ended by velocity-0 note-on
        {0x9F, 127, 1},  {0xB0, 7, 100},                 // controllers change nothing
    };
    for (const auto &m : messages)
        notes.apply(m, 3);
    EXPECT_TRUE(notes.sounding(0, 60));
    EXPECT_FALSE(notes.sounding(0, 64));
    EXPECT_FALSE(notes.sounding(5, 70));

    std::vector<uint32_t> reset;
    notes.appendReset(reset);
    std::vector<uint32_t> expected;
    for (int ch = 0; ch < 16; ++ch) {
        if (ch == 0)
            expected.push_back(packShortMessage(0x80, 60, 0));
        if (ch == 15)
            expected.push_back(packShortMessage(0x8F, 127, 0));
        expected.push_back(packShortMessage(uint8_t(0xB0 | ch), 64, 0));
        expected.push_back(packShortMessage(uint8_t(0xB0 | ch), 123, 0));
    }
    EXPECT_EQ(reset, expected);
}
