#pragma once
// The keyboard view's list commands without widgets: the channel replace by chord (each note of
// a changed pitch class to the nearest octave of its new class), its marked-key and section
// forms, and the on-point pattern rebuild. The window gathers its controls and the player's
// fields into the small structs below and calls these.
#include "player/ListEdits.h"
#include "shared/Shared.h"

#include <array>
#include <bitset>
#include <functional>
#include <utility>
#include <vector>

namespace kbcmd {

// The voicing table's note (low byte) of pitch class pc in row 1..6; rows 3..6 hold every note
// from 41 to 88 once, row 3 the highest.
using Rows = std::function<int(int pc, int row)>;

// How far a note lies from the rows: +24 above 100, +12 for 89..100, 0 for 41..88, -12 for
// 28..40, -24 below 28.
int octshift(int m);
// Pitch class 1..12 of a note by the rows and its octave shift; 0 for notes below 17, above
// 112 and the note 28.
int label(int m, const Rows &rows);

// Which nodes a replace touches.
struct Select {
    bool vconly = false;  // "Vc Only": only notes 16..127 of vcset
    noteset vcset;
    bool selfilter = false;   // Select Filtered: only marked (proll) nodes
    bool selectall = false;   // "Select All": marks and section window do not count
    chanset32 chans = 0;
    int32_t from = 0, to = 0;  // section window, both ends included
};
// markedpath leaves out the "Vc Only" test.
bool selected(const midiftype &n, const Select &s, bool markedpath = false);

// Every node of the list takes the label of its note (when it has one); note-0 nodes at or
// before loop get loop added to their time. Returns the labels met.
pcset labelpass(midifpointer head, int32_t loop, const Rows &rows);

// Seven slots of a source class and its target class (index 1..7; 0 = empty).
struct Pairs {
    std::array<int, 8> source{}, target{};
};
// Sources in ascending class order (descending when down), each to the lowest class of d not
// yet used and not above it, else the lowest above it.
Pairs pairclasses(pcset r, pcset d, bool down);

// The new note of m moved to class t: the first of rows 3..6 + s(m), row 3 + 12, row 6 - 12
// within m +- 6; m itself when none is.
int nearestnote(int m, int t, const Rows &rows);

struct ChordOpts {
    Select sel;
    chanset32 mixbset = 0;  // channels that keep their pitches
    bool down = false;      // sources from 12 down to 1
};
// The chord path after its gates: C = labels of the selected note-ons, D = L - C (or L),
// R = C - L (or C), the pairing, and the rewrite of every selected, movable node of a source
// class, note-ons and note-offs alike. Returns the pairing used.
Pairs chordreplace(midifpointer head, pcset l, const ChordOpts &o, const Rows &rows);

// The marked path: per channel of the selection, the note-ons in list order take the notes of
// marks (ascending) lowest first, over and over; then the note-offs alike. Returns the
// {channel, note} a note-off ended before it took another note, each once: a note that sounds
// with that pitch now waits for a release that will not come.
std::vector<std::pair<int, int>> markedreplace(midifpointer head, const std::vector<int> &marks, const Select &sel);

// The section form (Main list only): notes of the changed classes inside the window take the
// nearest row note of their channel's target class; each note-on's note-off follows through
// the bucketed pairing, and the old note is silenced first.
struct TimeOpts {
    int32_t from = 0, to = 0;  // window W
    int32_t loop = 1;
    chanset32 chans = 0;    // the player's channel set
    chanset32 mixbset = 0;
    bool selfilter = false;
    bool down = false;      // "Lp Up/Down"
};
void chordtime(midifpointer head, pcset chord, const TimeOpts &o, const Rows &rows, const edits::NoteOff &off);
// The marked form: notes of the list not among the marks (16..103) take the marks not in the
// list, per channel, from 20 up. classof gives the new label.
void markedtime(midifpointer head, const noteset &marks, const TimeOpts &o, const edits::ClassOf &classof,
                const edits::NoteOff &off);

// The pattern rebuild's fit: the first shift of g, +12, -12, +24, -24, +36, -36 with note +
// shift in allowed (g is 12 on an even clock count, 0 on an odd one); false when none.
bool fitshift(int note, const noteset &allowed, int g, int &shift);
// The rebuild's relabel: the first class p whose rows 3..6 (or those +-12) give the note.
int rebuildclass(int note, const Rows &rows);

}  // namespace kbcmd

namespace kbcmd {

// "Move": every node inside from..to with a pitch of marks goes to channel chan; the note-off
// of each moved note-on follows wherever it lies (else the note would never end on its new
// channel). Returns the nodes moved.
int movemarked(midifpointer head, const noteset &marks, int32_t from, int32_t to, int chan, int32_t loop,
               const edits::NoteOff &off);

// "Copy": the nodes with a pitch of marks (inside from..to when window; with the mark when
// selfilter) go into copy, each copied note-on with its own note-off; the copies are then
// appended after the list's last note on channel chan, the new end node lying 5000 ticks beyond
// the loop. Returns the channels of the copied note-ons.
struct CopyOpts {
    bool window = false;
    int32_t from = 0, to = 0;
    bool selfilter = false;
    int chan = 1;
    int32_t loop = 1;
};
chanset32 copymarked(midifpointer head, midifpointer copy, const noteset &marks, const CopyOpts &o);

}  // namespace kbcmd

namespace kbcmd {

// The blue-note commands' node filter: note-ons inside from..to (with the mark when selfilter).
struct Window {
    int32_t from = 0, to = 0;
    bool selfilter = false;
    int32_t loop = 1;
};

// The label of a rotated note: the last class whose rows 3..6 give the note or lie an octave
// off it; notes the rows do not reach that way take it two octaves off; 0 when none does.
int rotatedclass(int note, const Rows &rows);

// "Chan Arrange" left: on each channel of chans, the note-ons in the window whose pitch is
// rot[i] take rot[(i + step) mod n], their note-offs following; the label goes with the pitch.
// rot ascending, at least two entries (else nothing changes). Returns the notes changed.
int arrangepitches(midifpointer head, const std::vector<int> &rot, int step, chanset32 chans, const Window &w,
                   const Rows &rows, const edits::NoteOff &off);

// The channel ring of "Chan Arrange" right: 1..9, 11..16 (10 is never moved).
int ringpos(int chan);   // 0..14, -1 for 10 and others
int ringchan(int pos);   // pos taken mod 15
// "Chan Arrange" right: every note-on in the window on a ring channel moves step places along
// the ring, its note-off following. onchan hears every new channel. With cintar, the counted
// nodes (at or before the loop, not on 10; counting from 0) that moved write their new channel
// at their count while it is below maxcint. Returns the notes moved.
int arrangechans(midifpointer head, int step, const Window &w, const edits::NoteOff &off,
                 const std::function<void(int chan)> &onchan, std::vector<uint8_t> *cintar, int maxcint);

// "Chan Arrange" middle: on each channel of chans, every note-on in the window takes an entry
// of pool: in turn from ct + 1 when the pool has fewer than three entries, else at random(n)
// (0..n-1); ct keeps the entry last taken. An empty pool changes nothing. Returns the notes
// changed.
int distribute(midifpointer head, const std::vector<int> &pool, chanset32 chans, const Window &w, int16_t &ct,
               const std::function<int(int n)> &random, const edits::NoteOff &off);

// The time arrows. Marking (a new move sequence): with inwindow, nodes inside from..to get
// midimove := (channel in chans and pitch in notes) and the others lose it; without, every node.
void timemark(midifpointer head, const noteset &notes, chanset32 chans, bool inwindow, int32_t from, int32_t to);
// One tick up or down of the marked nodes with a pitch of notes on a channel of chans (not in
// mixbset; with the mark when selfilter); a time beyond the loop wraps to its start and a time
// at or before 0 to its end. Nothing while the loop is below 1. Returns the nodes moved.
int timestep(midifpointer head, const noteset &notes, chanset32 chans, chanset32 mixbset, bool selfilter, bool up,
             int32_t loop);
// The note-offs ending from t to t + 10 (not in mixbset; with the mark when selfilter) are sent,
// so nothing hangs while notes slide past the play position.
void offsnear(midifpointer head, int32_t t, chanset32 mixbset, bool selfilter, const edits::NoteOff &off);

}  // namespace kbcmd

namespace kbcmd {

// The "Move Vc" arrows' step over a list.
struct VcStep {
    noteset marked;           // pitches that move (with a key range, targets must be one of them)
    pcset shown = 0;          // pitch classes a note may step to
    chanset32 chans = 0;      // channels that move
    bool up = true;
    int moct = 0;
    bool keyrange = false;    // a drag-selected key range exists
    bool wrap = false;        // "Move Vc2": leaving the range wraps to its other end
    int srt = 0, end = 0;     // lowest and highest note of the range
    bool window = false;      // only note-ons from..to (note-offs from < t <= to + numinloop)
    int32_t from = 0, to = 0, numinloop = 0;
    bool selfilter = false;
    bool rec = false;         // "Rec": a move at or after pos starts the player's recording
    int32_t pos = 0;
    int32_t loop = 1;
};
struct VcStepResult {
    bool refused = false;      // a note found no row beyond it, or left the keyboard: marks go back
    int moved = 0;
    std::vector<int> targets;  // notes whose keys take the blue mark
    bool recing = false;
    int lastold = -1;          // the last note moved from
};
// Each selected (match), movable note-on of a marked pitch on a moving channel steps to the
// next shown class in the direction, in the nearest row beyond it, its note-off following. A
// note with no row beyond it stops the step there.
VcStepResult vcstep(midifpointer head, const VcStep &o, const Rows &rows, const edits::NoteOff &off);
// The note-offs of the marked pitches that the step may leave hanging are sent first.
void vcsilence(midifpointer head, const VcStep &o, const edits::NoteOff &off);
// The notes of the new move sequence: match := channel in chans and pitch marked (within the
// loop, 10 < note < 120).
void vcmatch(midifpointer head, const noteset &marked, chanset32 chans, int32_t loop);

}  // namespace kbcmd

namespace kbcmd {

// A note time as the time filters keep it: ticks 0..250 in tm, 251..500 in tm5 as tick - 250;
// later ticks are not kept.
void addtime(int32_t t, std::bitset<256> &tm, std::bitset<256> &tm5);

// "Vc(Tm)": the times of the note-ons of marks on the channels chans (not mixbset; with the
// mark when selfilter). With mute, a muted note-on (pitch 0) gets its pitch back instead and
// every other note-on gives its time.
void vctimes(midifpointer head, const noteset &marks, chanset32 chans, chanset32 mixbset, bool selfilter, bool mute,
             std::bitset<256> &tm, std::bitset<256> &tm5);

// "Mute" middle click: every note-on off channel 10 is muted when it sounds (its pitch kept in
// tmpnum) and sounds again when muted; their sounding pitches go into cintar in list order
// while below maxcint. Returns the notes changed.
int muteinvert(midifpointer head, std::vector<uint8_t> &cintar, int maxcint);

// "o": the ticks of the loop that the filters did not keep (1..min(250, loop); 251..loop as
// tick - 250), tick 0 and all others leaving.
void tminvert(std::bitset<256> &tm, std::bitset<256> &tm5, int32_t loop);

// "Snap to": tick 1 and, when sections, every section boundary a x numinloop (a = 1..count).
void snaptimes(std::bitset<256> &tm, std::bitset<256> &tm5, bool sections, int count, int32_t numinloop);

}  // namespace kbcmd
