/*
 * Sizes and checks packed short messages and tracks which notes they leave sounding. The status
 * byte alone decides the length, and unpacking uses that length to know which data bytes to check.
 * SoundingNotes then keeps one bit per channel and note, which appendReset turns back into
 * messages.
 */
#include "mididevice/MidiMessage.h"

int shortMessageLength(uint8_t status)
{
    // Without this test a data byte such as 0x40 would reach the default case and count as 3
    // bytes.
    if (status < 0x80)
        return 0;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF0: // sysex start and end are not short messages
    case 0xF7:
        return 0;
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    default: // tune request, undefined system common, real-time
        return 1;
    }
}

int unpackShortMessage(uint32_t message, uint8_t bytes[3])
{
    // The status sits in the lowest byte: 0x403C90 gives 0x90, 0x3C, 0x40. Only bytes within the
    // length are checked, so 0xFF05C0 still passes with length 2.
    bytes[0] = uint8_t(message);
    bytes[1] = uint8_t(message >> 8);
    bytes[2] = uint8_t(message >> 16);
    const int length = shortMessageLength(bytes[0]);
    for (int i = 1; i < length; ++i)
        if (bytes[i] > 127)
            return 0; // would read as a status byte on the wire
    return length;
}

bool endsChannelNotes(const uint8_t *bytes, int length)
{
    return length == 3 && (bytes[0] & 0xF0) == 0xB0 && (bytes[1] == 120 || bytes[1] == 123);
}

void SoundingNotes::apply(const uint8_t *bytes, int length)
{
    // Data bytes must be below 128 here, since set and reset of a bitset throw beyond its size.
    if (length < 3)
        return;
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (kind == 0x90 && bytes[2] > 0)
        notes_[channel].set(bytes[1]);
    else if (kind == 0x80 || kind == 0x90)
        notes_[channel].reset(bytes[1]);
    else if (endsChannelNotes(bytes, length))
        notes_[channel].reset();
}

void SoundingNotes::clear()
{
    for (auto &channel : notes_)
        channel.reset();
}

void SoundingNotes::appendReset(std::vector<uint32_t> &out) const
{
    // Each channel gets its two controllers even when silent: with just note 60 sounding on
    // channel 2, this appends 0x82 60 0 and 32 controller messages.
    for (int channel = 0; channel < 16; ++channel) {
        const auto &notes = notes_[channel];
        if (notes.any())
            for (int note = 0; note < 128; ++note)
                if (notes[note])
                    out.push_back(packShortMessage(uint8_t(0x80 | channel), uint8_t(note), 0));
        out.push_back(packShortMessage(uint8_t(0xB0 | channel), 64, 0));  // sustain off
        out.push_back(packShortMessage(uint8_t(0xB0 | channel), 123, 0)); // all notes off
    }
}
