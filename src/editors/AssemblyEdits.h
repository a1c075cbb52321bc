#pragma once
// The Assembly window's list edits without widgets: slot tags and grid membership, row notes,
// the cell insert (copy and harmonizing), removal, mute, the row-note operations, one drag
// step, the channel shift and the distribution; the time snap, rotation, stretch and channel
// add are in AssemblySnap.cpp. Each edit takes a list head, an options struct that the window's
// handler fills from its controls and a note-off callback, and changes only that list.
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "shared/Shared.h"

#include <bitset>
#include <functional>
#include <vector>

namespace assembly {

using NoteOff = edits::NoteOff;
using tickset = std::bitset<256>;

// A deleted note waits this far beyond the loop end, its loop time kept in midij.
constexpr int32_t deloffset = 6000;
// The end node a removal leaves: loop + 200.
constexpr int32_t removeend = 200;

// ---------------------------------------------------------------- slots, grids, rows

// First slot tag of grid 1..4 minus one: a grid row r is the slot r + tagoffset(grid).
int tagoffset(int grid);
// The grid and row that show a slot tag; false for numbers that are no slot.
bool slotcell(int tag, int &grid, int &row);

// Which nodes a grid's edits take: with Main selected the slot tag (but2 in Clip Mode) must
// be below 17 for grid 1, 18..34 for grid 2, anything for grids 3 and 4; Acc lists: every node.
struct Member {
    int grid = 1;
    bool mainsel = true;
    bool clip = false;
};
bool belongs(const midiftype &n, const Member &m);

// The note a row stands for: revrow[row] + sxty + moct.
using Revrow = Array1<int16_t, 16>;
Revrow startrevrow();
int rownote(const Revrow &revrow, int row, int sxty, int moct);
// n, or the nearest member of set within 33 (n + d before n - d); n when none.
int nearestin(int n, const noteset &set);
// Pitch class 1..12 of n in the voicing table's octave slots 2..6 (the last row holding n,
// else n - 12, else n + 12); 0 when none.
int noteclass(const voicetable &t, int n);

// ---------------------------------------------------------------- cell insert and remove

// Whether the slot list has a node of channel c.
bool slothas(midifpointer slot, int c);
// Mode "1": copies the slot's notes of channel c (time within loop) into the Main list, first
// into nodes parked beyond the loop, then appended; velocity 97, tag t. The note-off past the
// loop end of a copied note comes along wrapped into the loop. Returns notes copied.
int insertcopy(midifpointer main, midifpointer slot, int c, int t, int32_t loop);
// Mode "2": the slot channel's rhythm (from scratch, the slot's copy) with the pitches of the
// snapshot, cyclically, note-ons and note-offs apart. Appended; true when anything was added.
// A pass whose snapshot holds no qualifying node adds nothing (there is no pitch to take).
bool useoldinsert(midifpointer main, midifpointer scratch, midifpointer snap, int c, int t, int32_t loop);
// Takes every node of channel c with slot tag t out of the Main list. Kept nodes keep every
// field and their order; the list ends in an end node at loop + 200. Removed note-ons get
// their note-off. Returns the addresses freed (for cursors to forget).
std::vector<midifpointer> removeslotchan(midifpointer main, int c, int t, int32_t loop, const NoteOff &off);
// Playing-row mute of channel c: sounding note-ons get their note-off, pitches move to tmpnum.
// Nodes already muted are left alone. setmove: each changed node gets midimoveud.
int mutechan(midifpointer main, int c, bool setmove, const NoteOff &off);
// Unmute: note-ons and note-offs of channel c get their pitches back.
int unmutechan(midifpointer main, int c, bool setmove);

// ---------------------------------------------------------------- row-note operations

struct RowOp {
    Member m;
    int chan = 1;
    int note = 60;             // the row's note, snapped to the shown set
    int32_t from = 0, to = 0;  // section window
    int32_t loop = 1;
};
int deletechann(midifpointer list, const RowOp &o, const NoteOff &off);
int undeletechann(midifpointer list, const RowOp &o, const NoteOff &off);
int chnplussoff(midifpointer list, const RowOp &o);
int unchnplussoff(midifpointer list, const RowOp &o);
// Toggles proll; returns the notes toggled (any sets "Select Filtered").
int chnselect(midifpointer list, const RowOp &o);
// Delete / undelete toggle of every node of a grid but channel 10 (the middle click on "Add").
void toggledeleted(midifpointer list, const Member &m, int32_t loop, const NoteOff &off);

struct Rotate {
    Member m;
    int chan = 1;
    int dir = 1;               // > 0 forward, < 0 backward
    bool vconly = false;
    noteset vcset;
    bool midijon = false;
};
// Rotates the pitches (and on/off flags) of the channel's nodes one step; returns K.
int notesft(midifpointer list, const Rotate &o);

// ---------------------------------------------------------------- drag step

struct DragOpts {
    Member m;
    int chan = 1;
    int dir = 1;               // +1 up step, -1 down step
    int32_t from = 0, to = 0, loop = 1;
    bool midijon = false;
    // time: "Mv Tm Snap" or "Mv Tm2"
    bool mvtm = false, tm2 = false;
    const tickset *snap = nullptr, *snap5 = nullptr;  // sestmonlyset, sestm5onlyset
    // velocity: "Mv Vel" or "Mv Len"
    bool mvvel = false, len = false;
    // pitch: "Mv Vc" or "Mv Vc2" (rownote: the row's note before snapping)
    bool mvvc = false, vc2 = false;
    int rownote = 60;
    noteset numsset;
    const voicetable *table = nullptr;
    NoteOff off;
    // the note-off follow of a re-pitched note-on in the selected list
    std::function<void(int oldnum, int newnum, int ch, int32_t tim)> pair;
    std::function<void(int ch, int note)> expanded;  // Main with "Expand": chanxnum[ch] := note
};
// Whether a node passes the drag filter.
bool dragpass(const midiftype &n, const DragOpts &o);
// One step of the per-note edits; returns nodes changed.
int dragstep(midifpointer list, const DragOpts &o);

// Moves every qualifying node of the column to the next (updn 1) or previous (2) channel of s.
struct ChnDrag {
    Member m;
    int chan = 1;
    int32_t from = 0, to = 0;
    bool stayat = false;
    chanset32 set = 0;
    int updn = 1;
};
int chndrag(midifpointer list, const ChnDrag &o);

struct DistOpts {
    chanset32 mixbset = 0, chanset = 0;
    bool selfilter = false;
    bool vconly = false;
    noteset vcset;             // notes 16..127
    bool window = false;
    int32_t from = 0, to = 0, loop = 1;
    bool distrib45 = false;
    const voicetable *table = nullptr;
    NoteOff off;
};
// Hands the pitch classes D, D#, .. C# out in list order, each in the octave slot nearest the
// old note. Returns the notes changed.
int distribute(midifpointer main, const DistOpts &o);

// ---------------------------------------------------------------- time snap (AssemblySnap.cpp)

// The six snap sets: note times, after-marks, before-marks; each with its 250..499 half.
struct SnapSets {
    tickset tm, tm5, after, after5, before, before5;
};
// Tick t marked: t in 0..255 of the set, or (five) t - 250 in 0..255.
bool marked(const tickset &s, int32_t t, bool five);
// One snap search from t in steps of s (+1/-1) modulo loop; stops on a marked tick (true, out)
// or at tick 0 (true only if 0 is marked); never more than one pass.
bool snapsearch(int32_t t, int s, const tickset &set, bool five, int32_t loop, int32_t &out);
// A time in 0..499 snapped in the pair (set below 250, set5 from 250); false when not moved.
bool snaptime(int32_t t, int s, const tickset &set, const tickset &set5, int32_t loop, int32_t &out);
// Midpoint marks of the times (list order) into after/before.
void midmarks(const std::vector<int32_t> &times, SnapSets &s);
// Every tick 1..250 that is a multiple of a spacing d in spacings.
tickset spacingmarks(const std::bitset<256> &spacings);
// Note-on times of the list (0..499) into tm/tm5; every node made movable.
void notemarks(midifpointer list, SnapSets &s);
// Note-on times of the list for the midpoint marks.
std::vector<int32_t> marktimes(midifpointer list, const std::function<bool(const midiftype &)> &take);

struct RightSnap {
    Member m;
    int chan = 1;
    int step = 1;              // +1 down step (later), -1 up step (earlier)
    bool midijon = false;
    bool tm2 = false;          // caption "Mv Tm2": before-marks
    int32_t loop = 1;
};
int movetmright(midifpointer list, const RightSnap &o, const SnapSets &s);

struct TmOnly {
    Member m;
    int chan = 1;
    bool up = true;
    bool bylp = false, swing = false;
    int32_t loop = 1, numinloop = 1;
    int sections = 4, swngmod = 3;
};
// Rotates the times of the channel's note-ons, then of its note-offs; false when nothing ran.
bool tmonly(midifpointer list, const TmOnly &o);
// Scales the times of channel c (not in mixbset); the loop length stays. Nodes parked at
// loop + removeend or later (removed, deleted, closing nodes) stay: a compress would pull them
// back into the loop. Notes a stretch pushed that far carry a mark and scale with the rest.
int stretchcom(midifpointer list, int c, chanset32 mixbset, int sections, bool compress, int32_t loop);

// ---------------------------------------------------------------- channel add

enum class AddKind { rtck, rtck2, addchann };
struct AddOpts {
    AddKind kind = AddKind::addchann;
    int chan = 1, note = 60;
    int32_t loop = 1;
    uint16_t mtimercnt = 0, numinloop = 1;
    int sections = 4, atloop = 0;
    int durv2 = 4;
    int16_t slot = 0;          // buttnon
    uint16_t posbar = 0, posbeat = 0, postick = 0;
    bool time2 = false;
    bool mvtm = false, tm2 = false;  // "Mv Tm Snap" checked, its caption "Mv Tm2"
    std::function<void(int32_t)> sectionstart;  // gfromvar
};
// Appends the notes (one per section) and the two parked closing nodes; returns notes added.
int addnotes(midifpointer list, const AddOpts &o, const SnapSets &s);

}  // namespace assembly
