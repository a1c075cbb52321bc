#pragma once
// Harmony transforms of a stored list: fitting notes into a chord, the chord-tone note set,
// transposition, mode steps, the chromatic spread and the class passes around a replace. Pure
// list work; the player window gathers control state into the structs below, holds the clock
// and calls these. Note-offs follow re-pitched note-ons through edits::findoff.
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "shared/Shared.h"

#include <array>
#include <cstdint>

namespace transforms {

// The pitch class (1 = D .. 12 = C#) of a stored note number; values outside 0..136 keep old.
int pitchclass(int midinum, int old);
// A pitch class moved by d semitones, modulo 12 with 0 read as 12.
int classstep(int pc, int d);
// A note number that stays a playable note (1..127) after a move.
inline bool playable(int n) { return n >= 1 && n <= 127; }

// ---------------------------------------------------------------- fitting into a chord

struct ArangeOpts {
    chanset32 chans = 0;      // channel set C
    int mode = 0;             // modeSpin 0..11: walk order and distance table
    int32_t from = 0, to = 0; // edit window, bounds included
    int32_t loop = 1;         // mainloop
    bool selfilter = false;
};
struct ArangeResult {
    int nodes = 0;   // N, the terminal not counted
    int moved = 0;   // note-ons re-pitched
    int muted = 0;   // muted nodes pushed a loop later
};
// The targets of a pitch-class set: per class its four keyboard octaves and one beyond each
// end, notes 16..103 only.
noteset arangetargets(pcset val, const voicetable &plonums);
// Moves every eligible note-on not already on a target to the nearest free target and its
// note-off with it; a stuck walk ends after N + 1 visits.
ArangeResult arange(midifpointer head, pcset val, const voicetable &plonums, const ArangeOpts &o,
                    const edits::NoteOff &off);

// ---------------------------------------------------------------- chord-tone note set

using postable = Array1<keyposrec *, 12>;
struct ChordTones {
    noteset orig;                   // the Grid's chord-tone set
    noteset numsset, allnumsset;    // the keyboard view's copies
    noteset origtmp, origtmp2;      // notes the last chord added; a plain copy
    pcset globrepset = 0;           // classes lit on the keyboard
    Array1<int16_t, 16> revrow{};   // Assembly row: chord notes as offsets from 60
};
struct ChordSource {
    bool fretpath = false;          // "Fretboard Voicings Played" or the fretboard's own call
    const postable *fretpos = nullptr;
    const voicetable *lonums = nullptr;
    const postable *keypos = nullptr;
    const voicetable *plonums = nullptr;
    bool showloop = false;          // "Lp": allnumsset keeps the loop's notes
};
// Rebuilds the chord-tone sets from the lit fret positions (strings 3..6) or keys (3..6).
void setorig(ChordTones &s, const ChordSource &src);

// ---------------------------------------------------------------- class passes and shifts

// Every node up to the loop end gets the class of its note; with pushmuted, muted nodes (note
// 0) move one loop later. Returns the muted nodes pushed.
int reclass(midifpointer head, int32_t loop, bool pushmuted);
// Every node whose note is in the voicing table's columns 3..6 takes that row's class (the
// last match wins).
void classesfromtable(midifpointer head, const voicetable &plonums);
// Moves the nodes that pass (note-ons and note-offs alike) one semitone.
int semitoneshift(midifpointer head, bool down, const edits::Pass &pass);
// Transposes the nodes that pass by change semitones; a sounding note-on is silenced first.
// A note whose result would leave 1..127 keeps its pitch. Returns the nodes moved.
int transpose(midifpointer head, int change, const edits::Pass &pass, const edits::NoteOff &off);

// ---------------------------------------------------------------- mode step

struct ModeStepOpts {
    int d = 1;                     // +1 up, -1 down
    int32_t from = 0, to = 0;      // window
    int atloop = 0;                // section, 0 = all
    bool playchan = false;         // playchanspin != 0
    chanset32 chans = 0;
    bool selfilter = false;
    bool withreplace = false;      // the "Replace" form: records only selected notes, honours vconly
    bool vconly = false;
    noteset *vcset = nullptr;      // "Vc Only" notes; stepped notes join it
};
using lpsettable = std::array<pcset, 17>;
// Steps the selected notes one semitone and records per section the classes it held before.
// A note that would leave 1..127 stays. Returns the nodes stepped.
int modestep(midifpointer head, const ModeStepOpts &o, lpsettable &lpsets, const edits::NoteOff &off);

// ---------------------------------------------------------------- chromatic spread

struct SpreadOpts {
    bool up = true;
    bool inner = false;            // Distrib45: outer columns one octave further in
    chanset32 chans = 0;
    bool selfilter = false;
    bool vconly = false;
    const noteset *vcset = nullptr;
    bool section = false;          // atloopSpin > 0
    int32_t from = 0, to = 0, loop = 1;
};
// Hands the taking note-ons the classes D, D#, E ... (or C#, C, B ...) in list order, each in
// the voicing octave nearest to it. Returns the note-ons moved.
int chromaticspread(midifpointer head, const voicetable &plonums, const SpreadOpts &o, const edits::NoteOff &off);

// ---------------------------------------------------------------- negative harmony and mirror

using neghtable = std::array<int, 13>;  // [1..12]: the class each class flips to
// The negative-harmony map for key index idd (0 = C): the key-C map moved by 2 * idd.
neghtable negh(int idd);
// Class pass of "Flip 1": a note that is a voicing note of a row (octaves +-12, +-24 allowed)
// takes that row's class; empty table entries match nothing.
void flipclasses(midifpointer head, const voicetable &plonums, const edits::Pass &pass);
// "Flip 1": each note to its class's mirror. Whole form: an exact keyboard note keeps its
// column, any other goes to column 4; partial form: the first matched row, column and octave
// offset carry over, a note matching nothing stays. A target column without a note is column 4.
int negflip(midifpointer head, const voicetable &plonums, const neghtable &map, bool partial,
            const edits::Pass &pass);
// The axis of "Flip 2" for key index i (0 = C): the column-4 note of row i + 1 plus moct.
int axisnote(const voicetable &plonums, int i, int moct);
// "Flip 2": each note mirrored around axis; kept within an octave of where it was (keep) or
// folded below 89. A mirror that would leave 1..127 leaves the note. Returns the nodes moved.
int mirror(midifpointer head, int axis, bool keep, const edits::Pass &pass);

}  // namespace transforms
