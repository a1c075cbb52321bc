#pragma once
// "Chan Merge Up"/"Chan Merge Dn": chosen note-ons move half the way to the next different note
// time of the chosen notes, their note-offs with them.
#include "controls/Types.h"
#include "shared/Shared.h"

#include <bitset>
#include <functional>
#include <vector>

class Tmidiplayer;

namespace chanmerge {
// The gap of each position of the chosen times T[0..L]: the distance to the first later entry
// before L that differs from it, 2 when there is none.
std::vector<int32_t> gaps(const std::vector<int32_t> &times);
// Moves the chosen note-ons of a list up (towards the next time) or down by half their gap,
// in list order; a note can move again when its new time equals a later chosen time. The
// note-off of each moved note follows it within the loop; a moved time that was marked in
// tmonly (0..255) marks the new time too.
void merge(midifpointer head, const std::function<bool(const midiftype &)> &chosen, bool up, int32_t loop,
           std::bitset<256> *tmonly);
// The same step on a marked time selection (times 1..250): each marked time moves up by half
// its gap, kept when 250 or below. The down direction empties the selection.
std::bitset<256> mergemarks(const std::bitset<256> &marks, bool up);
}  // namespace chanmerge

namespace playerchans {
// The merge buttons on the list and channels the keyboard view's list radios choose; only
// while a stored loop plays.
void DTmClick(Tmidiplayer &m, bool up);
// Right click while the Assembly window shows with "Mv Tm Snap": its time selection instead.
void DTmMouseUp(Tmidiplayer &m, TMouseButton Button, bool up);
void build(Tmidiplayer &m);
// The channels from a to b and from b to a, 1..16; channel 10 only when with10.
chanset32 chanrange(int a, int b, bool with10);
// "Select / Mute / Move Channel": spin 1 chooses one channel (0: every channel but 10); the
// selection goes to the keyboard and fretboard triggers and to the players' pictures.
void playchanSpinChange(Tmidiplayer &m);
// "THRU" range mode and "and" two-channel mode over the spin's channel.
void thrubutClick(Tmidiplayer &m);
void andbutClick(Tmidiplayer &m);
// "THRU" shows the range mode; any other caption is the two-channel mode.
bool rangemode(const Tmidiplayer &m);
// Spin 2: the second channel, a range from spin 1 ("THRU") or a pair with it ("and").
void ChanSpin2Change(Tmidiplayer &m);
// "Move": the selected channels' notes of the chosen list go to the target channel.
void sendbutClick(Tmidiplayer &m);
// "Delete Chn": the selected channels' notes in the section window are parked beyond the loop.
void delClick(Tmidiplayer &m);
void mutechan2MouseUp(Tmidiplayer &m, TMouseButton Button);
// "Kp": the merge, then the notes as they were before it appended to the list.
void kpClick(Tmidiplayer &m, bool up);
void AppendCopiedClick(Tmidiplayer &m);
void ReplaceAllWithCopied1Click(Tmidiplayer &m);
// While a loop plays with "List/Transpose": the row of the first showing list window whose
// chord is the selected channels' pitch classes in the section window names the selector.
void chanmoveforlist(Tmidiplayer &m);
}  // namespace playerchans
