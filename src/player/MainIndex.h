#pragma once
// The Main list by step time, for the Main step's walk while no mode needs the nodes of other
// steps: a tick then visits the nodes of its step, the trigger marks, the pulse notes of the
// channels pulsing now and the last node, in list order, instead of the whole list.
//
// Also the record of the nodes the walk marked played (`pld`), so the step end clears those
// instead of the whole list while no one else can have marked any.
#include "player/StepIndex.h"

#include <cstdint>
#include <vector>

// The Main step walks the list node by node (passing over idle nodes) instead of using the
// index: the reference the index is checked against (tests and benchmarks set it).
inline bool mainindexoff = false;

class MainIndex : public StepIndex {
public:
    MainIndex() : StepIndex(true, true) {}

    // The nodes to visit at `step` (its own nodes, the trigger marks, the first note-on of each
    // pitch on the channels of `pulsing`, the last node), in list order; null when the index
    // cannot be used for this list now: the caller walks the list. Checks every node it gives;
    // rebuilds when due. Valid until the next call.
    const std::vector<Entry> *visits(midifpointer head, int32_t mainloop, int32_t step, chanset32 pulsing = 0);

    // ---- nodes marked played

    // The walk over the list at `head` marked `n` played.
    void pldmarked(midifpointer n, midifpointer head) { pld_.marked(n, head); }
    // Someone else may have marked nodes played (another walker over the list).
    void pldunknown() { pld_.unknown(); }
    // Clears `pld` on every node of the list that can carry it: the recorded nodes while the
    // record is known complete for this list, else (or when `whole`) the whole list.
    void clearpld(midifpointer head, bool whole = false) { pld_.clear(head, whole); }

protected:
    // A follow that changed a note-off's pitch leaves the played marks as they were.
    void tookin(uint64_t before) override { pld_.tookin(before); }

private:
    PlayedMarks pld_{&midiftype::pld};
};

extern MainIndex mainindex;
// The Acc and Acc2 lists by step time (keyed by nothing but the list).
extern StepIndex accindex, acc2index;
// The Acc nodes marked played in the Acc list's pass (`pld2`).
extern PlayedMarks accplayed;
