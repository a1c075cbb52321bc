#pragma once
// Reading a MIDI text file (as the converter and the recording window write it) into the
// player's imported notes. No windows here: the player's "Open Import" applies the result.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miditext {

// One imported note event; times are bar x 10000 + beat x 1000 + tick.
struct ImportNote {
    int32_t miditime = 0;
    bool midion = false;
    uint8_t midichan = 1;   // 1..16
    uint8_t midinote = 0;   // pitch class 1..12 counted from D
    int16_t midinum = 0;    // 0..127
    int16_t vol = 0;        // 0..127
    bool operator==(const ImportNote &) const = default;
};

struct ImportResult {
    bool read = false;             // line 1 held "MThd"
    int numtracks = -1;            // -1: no track count read
    uint16_t divsn = 192;
    uint16_t bpm = 4;
    bool multitrack = false;       // line 6 held "<Quorvanta>"
    std::array<int16_t, 16> programs{};  // per channel 1..16, -1 none
    std::vector<ImportNote> notes;
    uint32_t chanlabset = 0;       // bit n: channel n met in a note line
    int notelines = 0;
};

// The octave-2 note of each pitch class, D first.
constexpr std::array<uint8_t, 13> nar = {0, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 48, 49};

ImportResult importText(std::string_view text);

// "Channels: " followed by "n," for each channel 1..15 in the set.
std::string channelLabel(uint32_t chanlabset);

}  // namespace miditext
