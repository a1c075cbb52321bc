#pragma once
// The notes a run of MIDI messages leaves sounding, to find hanging notes end to end.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// (channel 1..16, note) left sounding by `sent` when `s` sounded before it.
inline std::set<std::pair<int, int>> soundingafter(const std::vector<std::vector<uint8_t>> &sent,
                                                   std::set<std::pair<int, int>> s = {})
{
    for (const auto &b : sent) {
        if (b.size() < 3 || (b[0] & 0xE0) != 0x80)
            continue;
        const std::pair<int, int> k{(b[0] & 15) + 1, b[1]};
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
            s.insert(k);
        else
            s.erase(k);
    }
    return s;
}
