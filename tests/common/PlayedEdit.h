#pragma once
// An edit made while a loop plays, heard through the wire model: what sounded before it, what it
// sent, and what sounds a pass later. Each part is held to ending its own notes, so an
// all-notes-off ends nothing here (a blanket reset cannot hide a note a part forgot).
#include "common/WireModel.h"
#include "midi/PartNotes.h"
#include "mididevice/MemoryBackend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The note-offs in `sent` of keys that did not sound then (`before` sounded before it), outside
// the output sweep's window: the sweep sends its window's note-offs by hand, but a release of a
// drum or of a note below or above the window that nothing sounds comes from a part whose record
// kept a mark for a note the wire had ended.
inline std::vector<WireModel::Key> staleoffs(const WireModel::Msgs &sent, const WireModel::Keys &before = {})
{
    WireModel w(before, WireModel::EndsNothing);
    w.feed(sent, 1);
    std::vector<WireModel::Key> v;
    for (const WireModel::Key &k : w.needlesslog)
        if (!SweepWindow::covers(k.first, k.second))
            v.push_back(k);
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

// What a played edit was heard as: the keys sounding when the edit came, what it sent, the keys
// sounding a pass later at a position between the notes (`reached` false when the clock never
// got there), and the faults the wire heard on the way (a key struck again while it sounds).
struct PlayedEdit {
    WireModel::Keys before;
    std::vector<std::vector<uint8_t>> sent;
    WireModel::Keys later;
    bool reached = false;
    std::string faults;
};

// Ticks until the position reads `at`, after passing the loop end first when `wrap`; `ticked`
// runs after each tick.
inline bool playuntil(const LoopUnderTest &l, int at, bool wrap, const std::function<void()> &ticked, int bound = 1000)
{
    bool wrapped = !wrap;
    for (int i = 0; i < bound; ++i) {
        if (wrapped && l.pos() == at)
            return true;
        const int was = l.pos();
        l.tick();
        ticked();
        wrapped = wrapped || l.pos() < was;
    }
    return wrapped && l.pos() == at;
}

// Plays to position `from`, makes the edit, plays on past the loop end to position `quiet`: all
// of it heard by one listener from silence, each tick's messages as one moment.
inline PlayedEdit playedit(const LoopUnderTest &l, int from, int quiet, const std::function<void()> &edit)
{
    PlayedEdit r;
    WireModel wire(WireModel::EndsNothing);
    long moment = 0;
    const auto hear = [&] {
        wire.feed(l.sent(), ++moment);
        l.clear();
    };
    l.clear();
    if (!playuntil(l, from, false, hear))
        return r;
    r.before = wire.keys();
    edit();
    r.sent = l.sent();
    hear();
    r.reached = playuntil(l, quiet, true, hear);
    r.later = wire.keys();
    r.faults = wire.told();
    return r;
}
