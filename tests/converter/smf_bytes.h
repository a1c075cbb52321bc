#pragma once
// Builds small MIDI files byte by byte for the converter tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smftest {

using Bytes = std::vector<uint8_t>;

inline void be32(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

inline Bytes chunk(const char *id, const Bytes &data)
{
    Bytes b(id, id + 4);
    be32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return chunk("MThd", {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                          uint8_t(division >> 8), uint8_t(division)});
}

inline Bytes track(std::initializer_list<uint8_t> events) { return chunk("MTrk", Bytes(events)); }

inline Bytes file(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Lines joined with CR LF, each line ended by one.
inline std::string lines(std::initializer_list<std::string> ls)
{
    std::string s;
    for (const auto &l : ls) {
        s += l;
        s += "\r\n";
    }
    return s;
}

} // namespace smftest
