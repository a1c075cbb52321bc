#pragma once
// The notes one sounding part (a loop, an arpeggiator, a pointer, a list player) holds on the
// wire, by channel and note. Every strike and every release of the part goes through here, and
// nothing but ending a note takes its mark away, so whatever a mute, filter, section or edit
// decides about the next strikes, the part can always end what it left sounding.
//
// Rules the parts keep:
// - A gate (mute, filter, section, slice, channel or range choice) decides which notes are
//   struck. It never holds back the release of a note the part holds: `release` is sent
//   whenever `holds` is true, unless a queue that will certainly release it has taken it over.
// - A change of what the part plays ends, through `endall` or `endwhere`, every note whose
//   release the new state will not play. Ending a note early is fine; leaving it on is not.
// - A part never strikes a note it already holds: `strike` ends the held one first.
#include "shared/Shared.h"

#include <initializer_list>

// The notes an output sweep covers: 20..120 on every channel but the drums' 10. Every sweep
// and every part that leaves its notes to one reads it here.
struct SweepWindow {
    static constexpr int low = 20, high = 120, drums = 10;
    static constexpr bool covers(int chan, int note) { return chan != drums && note >= low && note <= high; }
};

class PartNotes {
public:
    // Every record is known, so that a port reset, which silences every note on the wire, can
    // make every part forget what it held (`forgetall`).
    PartNotes();
    PartNotes(const PartNotes &other);
    PartNotes &operator=(const PartNotes &other);
    ~PartNotes();

    static bool valid(int chan, int note) { return chan >= 1 && chan <= 16 && note >= 0 && note <= 127; }

    bool holds(int note, int chan) const { return valid(chan, note) && on_[chan].has(note); }
    bool empty() const;
    bool empty(int chan) const { return chan < 1 || chan > 16 || on_[chan].empty(); }
    const noteset &held(int chan) const { return on_[chan >= 1 && chan <= 16 ? chan : 0]; }

    // A note-on (velocity 0 is a release). A note the part holds is released first.
    void strike(int note, int vel, int chan);
    // A note-off for a note the part holds, and its mark goes. Nothing goes out for a note it
    // does not hold: every strike of the part goes through its record, so any other note sounds
    // for another part, which ends it itself, or for none.
    void release(int note, int chan);
    // Marks a note struck by a path that sent it itself (a queue, a repeat). Prefer `strike`.
    void mark(int note, int chan)
    {
        if (valid(chan, note))
            on_[chan].add(note);
    }

    // The port was reset: nothing sounds any more, so the marks go without a release.
    void forget();
    static void forgetall();
    // Ends every note of every list player's record (`ListNotes`).
    static void endlistplayers();
    // The output sweep's release of one key: one note-off when some record holds it, and every
    // record's mark of it goes; false (nothing sent) when none holds it.
    static bool releaseany(int note, int chan);
    // The same among the records `by` only: the release of a note one of these parts struck,
    // through the first that holds it (one note-off; every mark of it among them goes). Nothing
    // goes out when none of them holds it: no part of theirs sounds it.
    static bool releaseby(std::initializer_list<PartNotes *> by, int note, int chan);

    // Ends every held note; `each(chan, note)` runs after each release (recording rows,
    // displays).
    void endall() { endwhere([](int, int) { return true; }); }
    template <class Each>
    void endall(Each each)
    {
        endwhere([](int, int) { return true; }, each);
    }
    // Ends the held notes for which `due(chan, note)` is true.
    template <class Due>
    void endwhere(Due due)
    {
        endwhere(due, [](int, int) {});
    }
    template <class Due, class Each>
    void endwhere(Due due, Each each)
    {
        for (int c = 1; c <= 16; ++c) {
            if (on_[c].empty())
                continue;
            const noteset was = on_[c];
            was.each([&](int n) {
                if (!due(c, n))
                    return;
                release(n, c);
                each(c, n);
            });
        }
    }

protected:
    bool listplayer_ = false;  // a list player's record: the "Midi Off" commands end it

private:
    // Index 0 stays empty: `held` of a bad channel reads it.
    noteset on_[17];
};
