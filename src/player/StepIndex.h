#pragma once
// A note list by step time, for a loop step that only needs the nodes of its step (and a few
// others: the trigger marks, the first note-on of each pitch per channel for the pulses, the
// list's tail) instead of the whole list.
//
// Never trusted blindly: the index belongs to one list head, one key (the loop length the marks
// depend on) and one value of the program-wide list-edit count (listgeneration); any difference
// makes it unusable until it is rebuilt. The rebuild waits until the list has stayed unedited for
// one step and comes after that step's sends, so a list edited on every tick is simply walked
// node by node, as without the index. Every node it hands out is checked against what it was
// indexed for (time, on/off, channel, pitch, still linked where it was); one that is not makes
// the step walk the whole list and the index rebuild.
#include "shared/NoteList.h"
#include "shared/Shared.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace edits {
class PitchBuckets;
struct PitchFollow;
}  // namespace edits

// Pitches moved in place while a loop plays (Expand walks each played note on to the next scale
// note) leave the nodes at their times but change which note-on is the first of its pitch: the
// pulse entries wait for a rebuild after such a move, which is not counted as a list edit.
inline uint64_t pitchgeneration = 0;
inline void pitchmoved() { ++pitchgeneration; }
// Moves a note to `pitch` in place: the index holding its list files it under the new pitch and
// keeps its pulse entries right; without one the move is pitchmoved().
void movepitch(midifpointer n, int pitch);

class StepIndex {
public:
    struct Entry {
        midifpointer node;
        int32_t order;       // position in the list
        int16_t pitch = 0;   // the note of a pulse entry
    };

    // `marks`: keeps the trigger marks (note-ons between key + 6000 and + 8000); `pulses`: keeps
    // the first note-on of each pitch per channel.
    StepIndex(bool marks, bool pulses);
    virtual ~StepIndex();
    StepIndex(const StepIndex &) = delete;
    StepIndex &operator=(const StepIndex &) = delete;

    // The index is usable for this list now. When it is not, a build is asked for, which
    // settle() makes once the list has stayed unedited for a step.
    bool ready(midifpointer head, int32_t key);
    // After the step's sends: builds the index when an earlier step asked for it and the list
    // has not been edited since, so the build costs one step once per edit and no step waits.
    void settle(midifpointer head, int32_t key);
    bool current(midifpointer head, int32_t key) const
    {
        return built_ && head == head_ && key == key_ && listgeneration == gen_;
    }
    // Forget the index (tests; a list freed under it is caught by the count anyway).
    void drop();

    // ---- the visits of one step, gathered after ready(); each add returns false when a node
    // is no longer where the index put it (the index is then dropped: walk the whole list).
    void begin() { visits_.clear(); }
    // The nodes at step time t; false also for a time the index does not cover (nodes there may
    // exist): walk the whole list.
    bool addstep(int32_t t);
    bool addmarks();
    // The first note-on of each pitch (above 20) on the channels of `chans`; false also after a
    // pitch moved since the build (walk the whole list; the entries are built again once the
    // pitches have stayed for a step).
    bool addpulses(chanset32 chans);
    // Every node from list position `from` to the end.
    bool addtail(int32_t from);

    // ---- nodes by time for a caller of its own (leaves the visits of a step alone)
    // The nodes whose time lies in lo..hi, in list order, into `out`; with `low16` a time
    // counts by its low 16 bits read as a signed number. False when the index of `head` cannot
    // say now (the caller walks the list; a later call finds it built).
    bool nodesin(midifpointer head, int32_t key, int32_t lo, int32_t hi, bool low16, std::vector<midifpointer> &out);
    // The gathered nodes in list order, each once. Valid until the next begin().
    const std::vector<Entry> &finish();

    int32_t size() const { return int32_t(inorder_.size()); }
    // The node at a list position (while current).
    midifpointer at(int32_t order) const { return inorder_[size_t(order)]; }
    // The list's end node (where a walk that visited every node leaves its cursor).
    midifpointer end() const { return inorder_.empty() ? head_ : inorder_.back()->link; }

    // ---- pitches moved in place while the index is current: it follows them itself.
    // Sets the pitch of `n` and files it under it; false (nothing done) when `n` is not a node
    // of the indexed list as it stands.
    bool setpitch(midifpointer n, int pitch);
    // The note-off follow of a pitch move (see edits::followpitch) through the nodes of the old
    // pitch and channel instead of the whole list; counted as a list edit, which the index then
    // takes in, as it knows what changed. False (nothing done) when the index cannot answer for
    // `head` now: the caller walks the list.
    bool followpitch(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop,
                     const edits::PitchFollow &f);
    // The index of `head` that is current, if any.
    static StepIndex *holding(midifpointer head);

    // Number of builds so far (tests: an edit costs one build, a steady loop none).
    long builds() const { return builds_; }
    // Number of times a node was found away from where the index put it.
    long stales() const { return stales_; }
    // Number of nodesin() calls the index answered.
    long answers() const { return answers_; }

protected:
    // A counted edit the index followed: `before` is the count before it.
    virtual void tookin(uint64_t before) { (void)before; }

private:
    void build(midifpointer head, int32_t key);
    bool stale();
    // The buckets match the list: current and no pitch moved past the index (made when first
    // asked for).
    bool bucketsok();
    // The pulse entry of (pitch, channel) taken again from its bucket.
    void refirst(int pitch, int chan);

    const bool withmarks_, withpulses_;
    bool built_ = false;
    midifpointer head_ = nullptr;
    int32_t key_ = 0;
    uint64_t gen_ = 0;
    uint64_t pitchgen_ = 0;
    bool pitchwaiting_ = false;
    uint64_t pitchwait_ = 0;
    // A stale index waits for one unedited step before it is rebuilt.
    bool waiting_ = false;
    uint64_t waitgen_ = 0;
    midifpointer waithead_ = nullptr;
    int32_t waitkey_ = 0;
    long calls_ = 0, waitcall_ = 0;
    // Nodes by step time 0..65535 (the step counter's range): first_[t]..first_[t + 1] in byt_.
    std::vector<int32_t> first_;
    std::vector<Entry> byt_;
    std::vector<Entry> marks_;
    std::array<std::vector<Entry>, 17> pulses_;  // per channel 1..16, in list order
    bool pulsewhole_ = false;  // a note-on beyond pitch 127: the pulses visit every node
    std::vector<midifpointer> inorder_;
    // Every node by pitch and channel, positions as in inorder_.
    std::unique_ptr<edits::PitchBuckets> buckets_;
    std::vector<Entry> visits_;
    std::vector<Entry> found_;
    bool wide_ = false;  // a node time beyond 0..65535
    long builds_ = 0, stales_ = 0, answers_ = 0;
};

// The nodes of one list a walk marked played (one flag of each node), so that a new pass clears
// those marks instead of walking the whole list, while no one else can have marked any.
class PlayedMarks {
public:
    explicit PlayedMarks(bool midiftype::*mark) : mark_(mark) {}
    // The walk over the list at `head` marked `n`.
    void marked(midifpointer n, midifpointer head)
    {
        if (head == head_ && count_ < nodes_.size())
            nodes_[count_++] = n;
        else
            exact_ = false;
    }
    // Someone else may have marked nodes of the list.
    void unknown() { exact_ = false; }
    // Clears the mark on every node of the list that can carry it: the recorded nodes while the
    // record is known complete for this list, else (or when `whole`) the whole list.
    void clear(midifpointer head, bool whole = false);
    // A counted edit that left the marks as they were (`before`: the count before it).
    void tookin(uint64_t before)
    {
        if (gen_ == before)
            gen_ = listgeneration;
    }

private:
    bool midiftype::*mark_;
    std::vector<midifpointer> nodes_ = std::vector<midifpointer>(4096);
    size_t count_ = 0;
    bool exact_ = false;
    midifpointer head_ = nullptr;
    uint64_t gen_ = 0;
};

// A trigger mark: a note-on beyond the loop end the Main walk must visit on every step.
inline bool triggermarknode(const midiftype &n, int32_t mainloop)
{
    return n.midion && n.miditime > mainloop + 6000 && n.miditime < mainloop + 8000;
}

// A note-on a channel's pulse may fire on.
inline bool pulsenode(const midiftype &n)
{
    return n.midion && n.midinum > 20 && n.midichan >= 1 && n.midichan <= 16;
}
