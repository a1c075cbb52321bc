#pragma once
// The keyboard view's list commands as functions of the list: arming a list for pitch moves
// ("Mv Vc": capture and grouping) and the "KP" merge of the Grid's snapshot.
#include "keyboard/OnPointWheel.h"

namespace onpoint {

struct ArmIn {
    midifpointer head = nullptr;
    int32_t mainloop = 0;
    int chanplay = 0;            // the Player's channel-10 rule
    chanset32 chansetglob = 0;   // the list's channels without 10
    bool selfilter = false;
    const Array1<keyposrec *, 12> *keys = nullptr;
    const voicetable *plonums = nullptr;
    int moct = 0;
};
// Arms every node, captures the counted note-ons' pitches (only when two or more are counted:
// otherwise the previous capture stays) and groups the nodes of the marked keys.
void mvvcarm(OnPointState &s, std::vector<midicint> &cintime, pcset &fallset1, const ArmIn &in);

// "KP" left: Main notes outside the mix channels are parked beyond the loop, the others are
// selected; the snapshot's notes are appended (their channels join mixchns). Returns whether
// any Main node was selected (the selection filter goes on).
bool kpmerge(midifpointer main, midifpointer snapshot, int32_t mainloop, chanset32 &mixchns);

}  // namespace onpoint
