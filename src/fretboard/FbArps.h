#pragma once
// The fretboard's chord loads into the arpeggiator windows whose "List" box is checked.
namespace fbarps {
// Every "List" window starts an empty chord.
void resetListArps();
// One voiced note for the "List" windows, in the order Arp1, Arp2, Arp3 and their Alt.
// windows, each while it holds fewer than 12 notes and shows (with spread only the Alt.
// windows must show).
void appendToListArps(int pc, int s, int note, bool spread);
// The loaded chords start playing: Arp1 sorted by note first, every window numbered in order.
void handToListArps();
}  // namespace fbarps
