// Short-message rules shared by the backends: lengths, validation, and the notes a port left
// sounding (what its all-notes-off must release).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of the message that starts with `status`: 1..3, or 0 when the byte is not the
// status of a short message (a data byte, 0xF0 or 0xF7).
int shortMessageLength(uint8_t status);

inline uint32_t packShortMessage(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0)
{
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// Unpacks a packed short message into `bytes` and returns its length, or 0 when it must not
// go on the wire (bad status, or one of its data bytes > 127).
int unpackShortMessage(uint32_t message, uint8_t bytes[3]);

// Controller 120 (all sound off) or 123 (all notes off): the channel's notes end.
bool endsChannelNotes(const uint8_t *bytes, int length);

// Notes left sounding by one output, per channel. Fixed size: updating never allocates.
class SoundingNotes {
public:
    // Follows one valid message: note-on with velocity > 0 starts a note, note-off or
    // note-on with velocity 0 ends it, controller 120 or 123 ends every note of its channel.
    void apply(const uint8_t *bytes, int length);
    bool sounding(int channel0, int note) const { return notes_[channel0 & 15][note & 127]; }
    void clear();
    // The all-notes-off messages (packed) in wire order, appended to `out`.
    void appendReset(std::vector<uint32_t> &out) const;

    // Most messages a reset can produce.
    static constexpr size_t MaxResetMessages = 16 * 128 + 16 * 2;

private:
    std::array<std::bitset<128>, 16> notes_{};
};
