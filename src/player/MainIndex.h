#pragma once
// The Main list by step time, for the Main step's walk while no mode needs the nodes of other
// steps: a tick then visits the nodes of its step, the trigger marks and the last node, in list
// order, instead of the whole list.
//
// Never trusted blindly: the index belongs to one list head, one loop length and one value of
// the program-wide list-edit count (listgeneration); any difference makes it unusable until it
// is rebuilt. The rebuild waits until the list has stayed unedited for one step and comes after
// that step's sends, so a list edited on every tick is simply walked node by node, as without
// the index. Before a step uses the
// index, every node it names is checked against its step (time, on/off, still the last node);
// one that is not makes the step walk the whole list and the index rebuild.
//
// Also the record of the nodes the walk marked played (`pld`), so the step end clears those
// instead of the whole list while no one else can have marked any.
#include "shared/NoteList.h"

#include <cstdint>
#include <vector>

// The Main step walks the list node by node (passing over idle nodes) instead of using the
// index: the reference the index is checked against (tests and benchmarks set it).
inline bool mainindexoff = false;

class MainIndex {
public:
    struct Entry {
        midifpointer node;
        int32_t order;  // position in the list
    };

    // The nodes to visit at `step` (its own nodes, the trigger marks, the last node), in list
    // order; null when the index cannot be used for this list now: the caller walks the list.
    // Checks every node it gives; rebuilds when due. Valid until the next call.
    const std::vector<Entry> *visits(midifpointer head, int32_t mainloop, int32_t step);
    // After the step's sends: builds the index when an earlier step asked for it and the list
    // has not been edited since, so the build costs one step once per edit and no step waits
    // for it.
    void settle(midifpointer head, int32_t mainloop);
    // The list's end node (where a walk that visited every node leaves its cursor).
    midifpointer end() const;

    // The index as it stands is current for this list (nothing edited since it was built).
    bool current(midifpointer head, int32_t mainloop) const
    {
        return built_ && head == head_ && mainloop == loop_ && listgeneration == gen_;
    }

    // Forget the index (tests; a list freed under it is caught by the count anyway).
    void drop();

    // Number of builds so far (tests: an edit costs one build, a steady loop none).
    long builds() const { return builds_; }
    // Number of times a node was found away from where the index put it.
    long stales() const { return stales_; }

    // ---- nodes marked played

    // The walk over the list at `head` marked `n` played.
    void pldmarked(midifpointer n, midifpointer head)
    {
        if (head == pldhead_ && pldcount_ < pldnodes_.size())
            pldnodes_[pldcount_++] = n;
        else
            pldexact_ = false;
    }
    // Someone else may have marked nodes played (another walker over the list).
    void pldunknown() { pldexact_ = false; }
    // Clears `pld` on every node of the list that can carry it: the recorded nodes while the
    // record is known complete for this list, else (or when `whole`) the whole list.
    void clearpld(midifpointer head, bool whole = false);

private:
    void build(midifpointer head, int32_t mainloop);
    const std::vector<Entry> *stale();

    bool built_ = false;
    midifpointer head_ = nullptr;
    int32_t loop_ = 0;
    uint64_t gen_ = 0;
    // A stale index waits for one unedited step before it is rebuilt.
    bool waiting_ = false;
    uint64_t waitgen_ = 0;
    midifpointer waithead_ = nullptr;
    int32_t waitloop_ = 0;
    long calls_ = 0, waitcall_ = 0;
    // Nodes by step time 0..65535 (the step counter's range): first_[t]..first_[t + 1] in byt_.
    std::vector<int32_t> first_;
    std::vector<Entry> byt_;
    std::vector<Entry> marks_;  // trigger marks (note-ons between loop end + 6000 and + 8000)
    Entry last_{nullptr, -1};
    std::vector<Entry> visits_;
    long builds_ = 0, stales_ = 0;

    std::vector<midifpointer> pldnodes_ = std::vector<midifpointer>(4096);
    size_t pldcount_ = 0;
    bool pldexact_ = false;
    midifpointer pldhead_ = nullptr;
    uint64_t pldgen_ = 0;
};

extern MainIndex mainindex;

// A trigger mark: a note-on beyond the loop end the walk must visit on every step.
inline bool triggermarknode(const midiftype &n, int32_t mainloop)
{
    return n.midion && n.miditime > mainloop + 6000 && n.miditime < mainloop + 8000;
}
