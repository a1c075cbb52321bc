#pragma once
// The keyboard view's list commands as functions of the list: arming a list for pitch moves
// ("Mv Vc": capture and grouping) and the "KP" merge of the Grid's snapshot.
#include "keyboard/OnPointWheel.h"

#include <bitset>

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

// The wheel's captures taken when a move box is checked, one entry per counted note-on in list
// order (maxcint + 1 entries): counted are the note-ons within the loop on channel 10 when the
// Player plays channel 10, else on any other channel. Each first arms the nodes (tmpnum := the
// pitch); fewer than two counted notes leave the previous capture as it was.
// "Mv Tm": channel and time into cintime.
void mvtmcapture(OnPointState &s, std::vector<midicint> &cintime, const ArmIn &in);
// "Mv Tm": numbers the marked keys' nodes as groups; unless keeptimes, the groups' note-on
// times (with proll under the selection filter) join tmonly (0..250) or tm5only (251..500, less 250).
void mvtmgroup(OnPointState &s, const ArmIn &in, bool keeptimes, std::bitset<256> &tmonly,
               std::bitset<256> &tm5only);
// "Mv Chn": every node keeps its channel in midioct; the channels go into cintar; the marked
// keys' nodes on the channels ctmp (passing the selection filter) are grouped.
void mvchncapture(OnPointState &s, std::vector<midicint> &cintime, const ArmIn &in, chanset32 ctmp);
// "Mute" alone: the pitches go into cintar; under the selection filter the selected notes are
// muted (pitch kept in tmpnum).
void mutecapture(OnPointState &s, const ArmIn &in);

// The time box "Acc" of "Mv Tm": the Acc note-ons within the loop give their times to tmonly
// (0..250) and tm5only (251..500, less 250) and, leaving out channel 10, their channel and time
// to the maxcint + 1 entries of cintime in list order, repeated from the start when fewer.
void acctimecapture(OnPointState &s, std::vector<midicint> &cintime, midifpointer acc,
                    int32_t mainloop, std::bitset<256> &tmonly, std::bitset<256> &tm5only);

// The pitch box "Acc" of "Mv Vc": the Acc note-ons within the loop (not channel 10) give their
// pitches to the maxcint + 1 entries of cintar, repeated from the start when fewer (only when
// fill), and those on the channels chans to mvset.
void accpitchcapture(OnPointState &s, midifpointer acc, int32_t mainloop, chanset32 chans, bool fill);

// "KP" left: Main notes outside the mix channels are parked beyond the loop, the others are
// selected; the snapshot's notes are appended (their channels join mixchns). Returns whether
// any Main node was selected (the selection filter goes on).
bool kpmerge(midifpointer main, midifpointer snapshot, int32_t mainloop, chanset32 &mixchns);

}  // namespace onpoint
