#pragma once
// Rewriting the stored notes of the player's channels to the fretboard's chord: by pitch class
// onto the chord (no cell marked), or with the marked cells' own notes. Pure list work; the
// window gathers the chord, marks and channel sets and holds the clock.
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "shared/Shared.h"

#include <array>

namespace fretreplace {

// The marked cells' notes (16..103) and the class of the cell each belongs to.
struct Marked {
    noteset notes;
    std::array<uint8_t, 128> cls{};
    bool any = false;  // some cell is marked, whether or not its note is in range
};

// The note x moved onto class j: the nearest voicing entry (strings 3..6) within 6 semitones,
// else an octave above entry 3 (x > 88), below entry 6 (x < 41) or entry 5.
int entrynote(int x, int j, const voicetable &lonums);

// Each channel of chans but muted: its classes outside chord take, in rising order, the
// chord's tones not playing (all of them when all play), cycling; every node of a class goes
// to the same tone. Returns the nodes moved.
int classmap(midifpointer list, pcset chord, chanset32 chans, int muted, const voicetable &lonums,
             const edits::NoteOff &off);

// Player 1 with marks: per channel of chans, its note-ons that pass take the marked notes
// from the lowest up, cycling, and its note-offs the same notes in the same order.
int dealout(midifpointer list, const Marked &m, chanset32 chans, const edits::Pass &pass, const edits::NoteOff &off);

// Player 2 with marks: the playing notes not on a marked cell move, per channel of chans but
// muted, to the marked notes not playing in rising order, cycling.
int notemap(midifpointer list, const Marked &m, chanset32 chans, int muted, const edits::NoteOff &off);

}  // namespace fretreplace
