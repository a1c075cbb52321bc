#pragma once
// What a press and a release on the keyboard view work out without touching a control: the
// set coordinate of a key, the trigger steps a chord key writes, the octave copies of a
// selection, the Assembly's note rows and the places "Add/Rmv" puts its note-offs.
#include "keyboard/KbTrig.h"
#include "shared/Array1.h"
#include "shared/Shared.h"

#include <cstdint>
#include <vector>

namespace onpoint {

// The chord-set coordinate of pitch class pc: pc itself in letter mode, else counted from the
// song's root (0 read as 12).
int setcoord(int pc, bool letters, int root);

// A chord key joins a trigger: slot s plays m, and m is allowed.
void trigadd(kbtrig::TrigFields &t, int s, int m);
// A chord key leaves a trigger when m is allowed (in the backup set when bybackup): slot s
// rests (30) and m is no longer allowed, unless that would leave no note allowed, in which
// case nothing changes. True when m was taken out.
bool trigremove(kbtrig::TrigFields &t, int s, int m, bool bybackup);

// A clicked selection spreads to every octave: j = 30..87 upward, each member adds j +- 12
// and j +- 24 (copies above j are met again).
void octavefill(noteset &s);

// The Assembly's note rows 16 down to 1 from the selection: notes 31..75 first, then 76..90
// while more than one row is left; each row holds note - 60. Rows not reached keep their value.
void noterows(Array1<int16_t, 16> &rows, const noteset &s);

// Where one "Add/Rmv" note-off goes in each of the loop's sections: the counter's place in its
// section (a counter on a section's end keeps the full length), section k adding k sections;
// a place of 0 moves to 1, one past the loop's end to 0. Empty when the section length is 0.
std::vector<int32_t> sectiontimes(int32_t counter, int numinloop, int sections, int32_t loop);

}  // namespace onpoint
