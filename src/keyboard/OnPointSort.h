#pragma once
// The keyboard view's channel sort and pairing (a channel's note-ons dealt out again in pitch
// or time order, then paired in order with a second list's) and the repeat division of a
// repeat count. Pure over the lists and the fields given.
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "shared/Shared.h"

#include <bitset>
#include <vector>

namespace onpoint {

struct SortIn {
    midifpointer main = nullptr;    // the Main list (rewritten)
    midifpointer second = nullptr;  // the Acc list or the undo snapshot (rewritten too)
    int32_t mainloop = 0;
    chanset32 chanset = 0, chansused = 0;  // a channel takes part when in both
    bool selfilter = false, p2active = false;
    bool mixtest = false;           // the Acc pairing leaves out the mixbset channels
    chanset32 mixbset = 0;
    bool syncnotes = false;         // sort by time and copy pitches (else by pitch, copy times)
    bool shiftsort = false;         // the second list is written back in reverse order
    const voicetable *plonums = nullptr;
    edits::NoteOff off;             // note-offs sent while a pitch follows
};

// Runs the sort and pairing of every taking-part channel; mset and copset get the channels
// collected from each list. sortvar holds entries 1..500.
void channelsort(std::vector<edits::sortentry> &sortvar, const SortIn &in, chanset32 &mset,
                 chanset32 &copset);

// One list's repeat-count fields.
struct RepeatFields {
    const std::bitset<256> *kps = nullptr;   // positions with a placed count
    const std::bitset<256> *kps2 = nullptr;  // the second position set
    int cnt = 0;                             // current position
    ArrayR<uint8_t, 0, 250> *ar = nullptr;   // count per position
    const std::bitset<256> *nlyset = nullptr;  // the list's note-on times 0..250
    uint8_t *repeatv = nullptr, *repeatvv = nullptr;
};
// The repeat division: each placed position's count (at least 2) rises to the candidate up
// to 50 that divides the most note-on times (only while paused or repeatbool2).
void repeatdivide(const RepeatFields &f, uint8_t &repeatv2, bool playpause, bool repeatbool2);

}  // namespace onpoint
