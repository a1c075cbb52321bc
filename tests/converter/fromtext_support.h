#pragma once
// Helpers of the text-to-MIDI tests: texts from lines, a parse that keeps its messages, and
// events shown as short strings ("96 90 3C 64", "0 FF51 07 A1 20").
#include "converter/TextToMid.h"

#include <cstdio>
#include <string>
#include <vector>

namespace fromtext {

inline std::string text(const std::vector<std::string> &lines)
{
    std::string s;
    for (const auto &l : lines)
        s += l + "\r\n";
    return s;
}

inline std::string show(const scorvex::MidiOutEvent &e)
{
    char buf[8];
    std::string s = std::to_string(e.Time) + " ";
    if (e.Status == 0xFF)
        std::snprintf(buf, sizeof buf, "FF%02X", e.Meta);
    else
        std::snprintf(buf, sizeof buf, "%02X", e.Status);
    s += buf;
    for (uint8_t b : e.Data) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        s += buf;
    }
    return s;
}

struct Parsed {
    int rc = 0;
    int line = 0;
    std::vector<std::string> messages;
    scorvex::MidiOutFile file;

    // The events of the n-th track (unknown chunks not counted), without its End of track.
    std::vector<std::string> events(size_t n = 0, bool withEnd = false) const
    {
        std::vector<std::string> out;
        size_t k = 0;
        for (const auto &c : file.Chunks) {
            if (!c.Track)
                continue;
            if (k++ != n)
                continue;
            for (const auto &e : c.Events)
                if (withEnd || !(e.Status == 0xFF && e.Meta == 0x2F))
                    out.push_back(show(e));
        }
        return out;
    }
};

inline Parsed parse(const std::string &t, const scorvex::ConvOptions &opts = {}, const std::string &dir = {})
{
    Parsed p;
    scorvex::TextToMid conv(opts, [&](const std::string &m) { p.messages.push_back(m); }, dir);
    p.rc = conv.Parse(t, p.file);
    p.line = conv.ErrorLine();
    return p;
}

// A one-track format 0 file (division 96) around the given event lines, ended by an
// "End of track" line at the time of the last event.
inline std::string track(const std::vector<std::string> &events, const std::string &trackLine = "Track #0 ****")
{
    std::vector<std::string> l = {"MThd | Format=0 | # of Tracks=1 | Division=96", "", trackLine, "    Time       Event"};
    l.insert(l.end(), events.begin(), events.end());
    l.push_back("            |End of track| ");
    return text(l);
}

} // namespace fromtext
