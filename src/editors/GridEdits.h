#pragma once
// Every edit the Grid makes to a stored list, as functions of the list and the few player
// values it reads. No widgets: the window fills `Where` from its controls and Player 1.
#include "editors/GridModel.h"
#include "player/ListEdits.h"

namespace grid {

using NoteOff = std::function<void(int note, int chan)>;

// What an edit sees of the player and the window.
struct Where {
    midifpointer head = nullptr;
    int32_t loop = 1;          // mainloop
    int32_t from = 0, to = 0;  // loopfromvar, looptovar
    int numinloop = 1;
    int sections = 1;          // samSpin
    chanset32 chans = 0;       // chansetpr
    bool selfilter = false;
    bool allsections = true;   // "All", no "Stay At/Slice", no chosen section
    const voicetable *table = nullptr;
    NoteOff off;
    void silence(int note, int chan) const
    {
        if (off)
            off(note, chan);
    }
};

// Calls f(offset) for every section offset in scope: all sections or the one in view.
template <class F>
void forscope(const Where &w, bool all, F f)
{
    if (!all) {
        f(int32_t{0});
        return;
    }
    if (w.numinloop < 1)
        return;
    for (int k = 0; k < w.sections; ++k)
        f(int32_t(k) * w.numinloop);
}

// ---------------------------------------------------------------- note-off searches

// How findoff changes the note-off it finds.
struct OffChange {
    int newnum = 0;
    int chan = 0;           // > 0: the note-off takes this channel (Shape from the Acc)
    bool move = false;      // the time follows the note-on
    int32_t shift = 0;      // added to the time
    bool wrap = false;      // and taken mod the loop, as the note-on's time is
};
// The note-off that ends the note-on (ch, oldnum) at tim: first within 10 ticks after it, else
// the first later one up to the loop end. Note-ons of the old pitch met on the first pass are
// silenced. Returns the node changed, or null.
midifpointer findoff(const Where &w, int oldnum, int ch, int32_t tim, const OffChange &c);
// Parks the note-off of a deleted note (within 10 ticks) at loop + 6000.
midifpointer findoffdlt(const Where &w, int oldnum, int ch, int32_t tim);
// Selects the next note-off of (ch, oldnum) after tim up to the loop end.
midifpointer mutefindoff(const Where &w, int oldnum, int ch, int32_t tim);

// ---------------------------------------------------------------- pointer edits

// "Cut" right-drag: mutes the notes of the row's pitch at the column in every section.
// Returns the nodes muted; newnum keeps its value when the row has no note.
int movemute(const Where &w, int col, int row, int &newnum);
// "Add" right-drag: removes the note-ons of the row's (harmonized) pitch at the column.
int movecut(const Where &w, int col, int row, const noteset *harmony);
// Inverse cut: every node up to the loop end (selected ones with a selection) swaps its cut
// state.
int inversecut(const Where &w);
// "Vol" drag: one call; step grows by 4 in the direction of up. Without a selection the scope
// is w.allsections (floor 5 in one section, 20 in all); with one it is selall (floor 20).
int movevol(const Where &w, int col, int row, int16_t &step, bool up, bool selall);

// Shape edits. The harmony is applied when set is not null.
struct Shape {
    const noteset *orig = nullptr, *origall = nullptr;
    bool wide = false;           // origonly2
    bool stayat = false;         // "Stay At/Slice": only (from, to]
    bool expand = false;         // the list's "Expand" box
    Array1<uint8_t, 16> *chanxnum = nullptr;  // its last pitch per channel
};
// moveshape: the note-ons at the column move to the row's pitch. target keeps its value when
// the row has no note. Returns the note-ons retuned.
int moveshape(const Where &w, int col, int row, int &target, const Shape &s);
// moveshapeAll: every node of the channels takes the row's pitch.
int moveshapeall(const Where &w, int row, int &target, const Shape &s);
// moveshaperel: the note-ons at the column shift by a growing step.
int moveshaperel(const Where &w, int col, int row, int lastrow, int &var, chanset32 mask, const Shape &s);
// moveshaperelAll: marked note-ons step to the next harmony tone.
int moveshaperelall(const Where &w, int row, int lastrow, int &var, chanset32 mask, const Shape &s);

// Placed add of a note and its chord voices (no keyboard-loop snap).
struct Add {
    int chan = 1;                 // channel rule result (addchn, or 1)
    bool capture = false;         // addchn 0: a note found by At/Between gives the channel
    int vol = 100;                // vollast
    bool atnotes = false, betweennotes = false;
    const noteset *orig = nullptr, *origall = nullptr;  // add-harmonize when set
    bool groove = false;
    const std::bitset<256> *tm = nullptr, *tm5 = nullptr;
    uint16_t bar = 0, beat = 0, tick = 0;
    // "Chord (KB 'With' pointers)": voice i (1..4) adds voices[i-1] to the row's pitch; with
    // "Distrib Chan" voice i takes voicechans[i] (voice 0 included) when it is 1..16.
    bool chord = false;
    std::vector<int> voices;
    std::array<uint8_t, 5> voicechans{};
    // "Drag At Notes Only (MI)" / "Drag Between Notes Only (MI)": the keyboard loop's times
    // (tm) decide where adding is allowed.
    bool atmi = false, betweenmi = false;
    // With Player 1's dice count above 1 the note goes to this column of the section instead of
    // the pointer's (-1: the pointer's).
    int32_t ii = -1;
    // The list's "Expand" memory: the last pitch added per channel.
    bool expand = false;
    Array1<uint8_t, 16> *chanxnum = nullptr;
    // "H. To Acc/Section": each section in scope takes its harmony from the Acc note at the
    // add's time there.
    struct Acc {
        midifpointer head = nullptr;  // the Acc list
        chanset32 chans = 0;          // its channels (chans2used)
        const noteset *all = nullptr; // origall
        bool unison = true;           // harmvaccunison: off takes the chord tones the Acc does not play
        bool octaves = true;          // origonly off
        bool wide = false;            // origonly2
        bool timesonly = false;       // "Acc Times Only"
        bool rc = false, addrc = false;  // "Acc Repeat Count", "____Add Acc R. C."
        const std::bitset<256> *repeatkps = nullptr;
        noteset *built = nullptr;     // receives the last set built (the window's orig)
    };
    const Acc *acc = nullptr;
};
// Appends, per voice, a note-on and its note-off per section in scope after the terminal node;
// returns the pairs added (0 when the row has no class or the at/between rule says no). Once
// the row's own note may be added, the other voices follow it even where their rule says no.
int moveadd(const Where &w, int col, int row, const Add &a, int &target);
// The groove rule: a time moves forward to the next time of the Acc groove.
int32_t groove(int32_t t, const std::bitset<256> &tm, const std::bitset<256> &tm5);
// Add-harmonize: +-1..36 in orig, octave fold towards the row pitch, then the snap steps.
int addharmonize(int newnum, const noteset &orig, const noteset &all, bool wide);

// ---------------------------------------------------------------- selection

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Left release in the body: selects the note-ons inside the rectangle in every section (all
// pitches when stretched). Returns the note-ons selected; sets selfilter when any.
int selectrect(const Where &w, const Rect &r, bool keep, bool allpitches, bool &selfilter);
// Release on the header row / "Select Marked": the note-ons on marked columns.
int selectmarked(const Where &w, const Marks &m, bool keep, bool &selfilter);
// "Invert Select": every note-on flips its mark.
void invert(midifpointer head);
// "Solo Select": the note-off after each selected note-off of the channels.
void solooffs(const Where &w);

// ---------------------------------------------------------------- release edits

// Cut: selected note-ons of the channels leave the loop.
int cutselected(const Where &w);
// "Cut" click with nothing selected: every node of the pitch (in scope) goes to pitch 20,
// class cls and loop + 5000 after its note-off was sent. rec gets each node before the change.
int rowcut(const Where &w, int pitch, int cls, bool inrange, const std::function<void(const midiftype &)> &rec);
struct Move {
    int accumrow = 0, accumcol = 0;
    bool movetime = true;   // "Use Keybd" unchecked and the selection moved sideways
    bool usekeybd = false;  // note-offs keep their time
    const noteset *orig = nullptr, *origall = nullptr;
    bool wide = false;
    bool groove = false;
    const std::bitset<256> *tm = nullptr, *tm5 = nullptr;
};
// The right-drag move of the selected, marked note-ons.
int moveselected(const Where &w, const Move &m);
// Duplicates the selected note-ons at the offset; the duplicates become the selection.
int duplicate(const Where &w, const Move &m);
// Arrange with step m: each channel's note-ons step through its own sorted pitches.
int arrange(const Where &w, chanset32 chansused, int m, bool expand, Array1<uint8_t, 16> *chanxnum);
// "Delete Chan Hole": F..L cut out, later events of the channels move back by L - F.
// section > 0: one-section mode in that (1-based) section.
int deletehole(const Where &w, int first, int last, int section);
// The pitch-class fix after an add: columns 3..6 lookup of every node.
void fixclasses(midifpointer head, const voicetable &t);

// ---------------------------------------------------------------- undo

// The Grid's one level of undo: a copy of the list it was taken from, and the redo copy.
class Undo {
public:
    Undo() = default;
    ~Undo();
    Undo(const Undo &) = delete;
    Undo &operator=(const Undo &) = delete;

    // Cop2chan: a full copy of the list and the loop length.
    void take(midifpointer head, int32_t loop);
    bool valid() const { return copy_ != nullptr; }
    midifpointer source() const { return source_; }
    midifpointer copy() const { return copy_; }
    uint16_t loopnumbu = 0;
    // Copies taken: a caller that keeps its own state beside a copy tells by it whether the copy
    // is still its own.
    unsigned taken = 0;

    // The result of one undo step; refused when the copy is missing or of another list.
    struct Step {
        bool done = false;
        bool loopswapped = false;
        edits::RestoreResult r;
    };
    // Full restore (the loop length swaps with the saved one) or the channel-and-range one.
    // redo: the state replaced becomes the copy.
    Step full(midifpointer head, int32_t &loop, const NoteOff &off, bool redo);
    Step chans(const Where &w, bool add, const NoteOff &off, bool redo);
    void forget();

private:
    midifpointer copy_ = nullptr, redo_ = nullptr;
    midifpointer source_ = nullptr;
};

}  // namespace grid
