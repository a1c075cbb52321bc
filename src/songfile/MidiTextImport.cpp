#include "songfile/MidiTextImport.h"

#include "songfile/TextLines.h"

#include <cctype>

namespace miditext {

namespace {

constexpr size_t kScan = 70;  // every search looks at the first 70 characters of a line

std::string_view scanned(std::string_view l)
{
    return l.substr(0, std::min(l.size(), kScan));
}

bool contains(std::string_view l, std::string_view what)
{
    return scanned(l).find(what) != std::string_view::npos;
}

size_t findFrom(std::string_view l, char c, size_t from)
{
    return scanned(l).find(c, from);
}

char at(std::string_view l, size_t i)
{
    return i < l.size() ? l[i] : '\0';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Up to `most` digits starting at i; -1 when there is none.
int digitsAt(std::string_view l, size_t i, int most)
{
    int v = -1;
    for (int k = 0; k < most && digit(at(l, i + k)); ++k)
        v = (v < 0 ? 0 : v * 10) + (at(l, i + k) - '0');
    return v;
}

// A "chan=" field: one optional blank after the '=', then one or two digits.
int channelAfter(std::string_view l, size_t eq)
{
    size_t i = eq + 1;
    if (at(l, i) == ' ')
        ++i;
    return digitsAt(l, i, 2);
}

struct TimeState {
    std::array<int32_t, 3> slot{};
    int32_t bar = 0, beat = 0, tick = 0;
};

// The time at the start of a line, or -1 when it has none.
int32_t lineTime(std::string_view l, TimeState &t)
{
    const std::string_view s = scanned(l);
    const size_t bar = s.find('|');
    if (bar == std::string_view::npos)
        return -1;
    int taken = 0, colons = 0;
    int32_t value = 0;
    int ndigits = 0;
    for (size_t i = 0; i <= bar; ++i) {
        const char c = s[i];
        if (digit(c)) {
            if (ndigits < 5)
                value = value * 10 + (c - '0');
            ++ndigits;
        } else if (c == ':' || c == '|') {
            if (c == ':')
                ++colons;
            if (ndigits > 0 && ndigits < 5) {
                if (taken < 3)
                    t.slot[taken] = value;
                ++taken;
            }
            value = 0;
            ndigits = 0;
        }
    }
    if (taken == 0)
        return -1;
    if (colons == 2) {
        t.bar = t.slot[0];
        t.beat = t.slot[1];
        t.tick = t.slot[2];
    } else if (colons == 1) {
        t.beat = t.slot[0];
        t.tick = t.slot[1];
    } else if (colons == 0) {
        t.tick = t.slot[0];
    }
    if (t.bar == 0)
        t.bar = 1;
    if (t.beat == 0)
        t.beat = 1;
    return t.bar * 10000 + t.beat * 1000 + t.tick;
}

const char *const kNames[12] = {"=D ", "=D#", "=E ", "=F ", "=F#", "=G ",
                                "=G#", "=A ", "=A#", "=B ", "=C ", "=C#"};

}  // namespace

ImportResult importText(std::string_view text)
{
    ImportResult r;
    r.programs.fill(-1);
    const std::vector<std::string_view> lines = songfile::splitLines(text);
    if (lines.empty() || !contains(lines[0], "MThd"))
        return r;
    r.read = true;

    // Header: "# of Tracks=n" and "Division=d".
    const std::string_view head = lines[0];
    const size_t k = findFrom(head, 'k', 0);
    if (k != std::string_view::npos) {
        r.numtracks = digitsAt(head, k + 3, 2);
        const size_t n = findFrom(head, 'n', k);
        if (n != std::string_view::npos) {
            const int d = digitsAt(head, n + 2, 4);
            if (d > 0)
                r.divsn = static_cast<uint16_t>(d);
        }
    }
    r.multitrack = lines.size() >= 6 && contains(lines[5], "<Quorvanta>");

    // Programs, the first line of each channel counts.
    for (size_t li = 6; li < lines.size(); ++li) {
        const std::string_view l = lines[li];
        if (!contains(l, "pgm"))
            continue;
        const size_t eq = findFrom(l, '=', 0);
        if (eq == std::string_view::npos || eq == 0 || at(l, eq - 1) != 'n')
            continue;
        const int chan = channelAfter(l, eq);
        const size_t eq2 = findFrom(l, '=', eq + 1);
        if (eq2 == std::string_view::npos || at(l, eq2 - 1) != '#')
            continue;
        size_t i = eq2 + 1;
        while (at(l, i) == ' ')
            ++i;
        const int pgm = digitsAt(l, i, 3);
        if (chan < 1 || chan > 16 || pgm < 0 || pgm > 127)
            continue;
        if (r.programs[chan - 1] < 0)
            r.programs[chan - 1] = static_cast<int16_t>(pgm);
    }

    // Time signature: the first "|Time Sig" line from line 2, else the last line.
    {
        std::string_view sig = lines.back();
        for (size_t li = 1; li < lines.size(); ++li)
            if (contains(lines[li], "|Time Sig")) {
                sig = lines[li];
                break;
            }
        const size_t slash = findFrom(sig, '/', 0);
        if (slash != std::string_view::npos && slash > 0 && at(sig, slash - 1) >= '1' &&
            at(sig, slash - 1) <= '9')
            r.bpm = static_cast<uint16_t>(at(sig, slash - 1) - '0');
    }

    // Notes, from line 3.
    TimeState ts;
    int32_t tim = 11000;
    bool seenNote = false;
    // A note earlier than the running time goes to the bar after it, beat 1, its own tick; the
    // bar and beat it lands on carry on to the lines that give only a beat or a tick. Lines
    // without a note only set the running time, so each track of a file starts at its own
    // times and the tracks sound together.
    auto place = [&](int32_t t) {
        if (t >= tim)
            return t;
        ts.bar = tim / 10000 + 1;
        ts.beat = 1;
        return ts.bar * 10000 + 1000 + ts.tick;
    };
    for (size_t li = 2; li < lines.size(); ++li) {
        const std::string_view l = lines[li];
        if (!contains(l, "pitch=")) {
            if (seenNote && !l.empty()) {
                const size_t bar = findFrom(l, '|', 0);
                const size_t colon = findFrom(l, ':', 0);
                if (bar != std::string_view::npos && colon != std::string_view::npos && colon < bar) {
                    const int32_t t = lineTime(l, ts);
                    if (t >= 0)
                        tim = t;
                }
            }
            continue;
        }
        seenNote = true;
        ImportNote n;
        int32_t t = lineTime(l, ts);
        t = t < 0 ? tim : place(t);
        n.miditime = t;
        n.midion = contains(l, "On");

        int chan = 1;
        const size_t eq = findFrom(l, '=', 0);
        if (eq != std::string_view::npos && eq > 0 && at(l, eq - 1) == 'n') {
            chan = channelAfter(l, eq);
            if (chan > 16)
                chan = 1;
        }
        std::string up(scanned(l));
        for (char &c : up)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        int pc = 0;
        for (int i = 0; i < 12; ++i)
            if (up.find(kNames[i]) != std::string::npos)
                pc = i + 1;
        // A line without a channel or a pitch name carries no playable note.
        if (chan < 1 || pc == 0) {
            tim = t;
            continue;
        }
        const size_t p = up.find('P');
        const char oct = p == std::string::npos ? '\0' : at(up, p + 8);
        int num = nar[pc];
        if (digit(oct))
            num = nar[pc] + 12 * ((oct - '0') - 2);
        else if (oct == '-')
            num = nar[pc] - 36;
        if (num < 0 || num > 127) {
            tim = t;
            continue;
        }
        int vol = 0;
        if (p != std::string::npos) {
            const size_t veq = up.find('=', p + 9);
            if (veq != std::string::npos) {
                if (veq >= 3 && up[veq - 3] == 'V') {
                    size_t i = veq + 1;
                    if (at(up, i) == ' ')
                        ++i;
                    if (at(up, i) == '0') {
                        vol = 0;
                    } else {
                        const int v = digitsAt(up, i, 3);
                        vol = v < 40 || v > 127 ? 67 : v;
                    }
                } else {
                    vol = n.midion ? 67 : 0;
                }
            }
        }
        n.midichan = static_cast<uint8_t>(chan);
        n.midinote = static_cast<uint8_t>(pc);
        n.midinum = static_cast<int16_t>(num);
        n.vol = static_cast<int16_t>(vol);
        r.chanlabset |= 1u << chan;
        ++r.notelines;
        r.notes.push_back(n);
        tim = t;
    }
    return r;
}

std::string channelLabel(uint32_t chanlabset)
{
    std::string s = "Channels: ";
    for (int c = 1; c <= 15; ++c)
        if (chanlabset & (1u << c))
            s += std::to_string(c) + ",";
    return s;
}

}  // namespace miditext
