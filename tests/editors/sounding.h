#pragma once
// The notes a run of MIDI messages leaves sounding, to find hanging notes end to end.
#include "midi/PartNotes.h"
#include "mididevice/MemoryBackend.h"

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using Sounding = std::set<std::pair<int, int>>;  // (channel 1..16, note)

// The notes left sounding by `sent` when `s` sounded before it.
inline Sounding soundingafter(const std::vector<std::vector<uint8_t>> &sent, Sounding s = {})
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

// The note-offs in `sent` of keys that did not sound then (`s` sounded before it), outside the
// output sweep's window: the sweep sends its window's note-offs by hand, but a release of a
// drum or of a note below or above the window that nothing sounds comes from a part whose record
// kept a mark for a note the wire had ended.
inline std::vector<std::pair<int, int>> staleoffs(const std::vector<std::vector<uint8_t>> &sent, Sounding s = {})
{
    std::vector<std::pair<int, int>> v;
    for (const auto &b : sent) {
        if (b.size() < 3 || (b[0] & 0xE0) != 0x80)
            continue;
        const std::pair<int, int> k{(b[0] & 15) + 1, b[1]};
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
            s.insert(k);
        else if (!s.erase(k) && !SweepWindow::covers(k.first, k.second))
            v.push_back(k);
    }
    return v;
}

// The running loop as an edit test sees it: the clock tick, the port's log and the position.
struct LoopUnderTest {
    std::function<void()> tick;
    MemoryBackend *port;
    const uint16_t *position;
    void clear() const { port->clearSent(); }
    std::vector<std::vector<uint8_t>> sent() const { return port->sentBytes(); }
    int pos() const { return *position; }
};

// An edit made while the loop plays: what sounded before it, what it sent, and what sounds a
// pass later at a position between the notes (`reached` false when the clock never got there).
struct PlayedEdit {
    Sounding before;
    std::vector<std::vector<uint8_t>> sent;
    Sounding later;
    bool reached = false;
};

// Ticks until the position reads `at`, after passing the loop end first when `wrap`.
inline bool playuntil(const LoopUnderTest &l, int at, bool wrap, int bound = 1000)
{
    bool wrapped = !wrap;
    for (int i = 0; i < bound; ++i) {
        if (wrapped && l.pos() == at)
            return true;
        const int was = l.pos();
        l.tick();
        wrapped = wrapped || l.pos() < was;
    }
    return wrapped && l.pos() == at;
}

// Plays to position `from`, makes the edit, plays on past the loop end to position `quiet`.
inline PlayedEdit playedit(const LoopUnderTest &l, int from, int quiet, const std::function<void()> &edit)
{
    PlayedEdit r;
    l.clear();
    if (!playuntil(l, from, false))
        return r;
    r.before = soundingafter(l.sent());
    l.clear();
    edit();
    r.sent = l.sent();
    l.clear();
    r.reached = playuntil(l, quiet, true);
    r.later = soundingafter(l.sent());
    return r;
}
