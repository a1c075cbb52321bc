#pragma once
// The song file's one way into the two players' store slots and the arpeggiator settings it
// carries. Slots are numbered as the players number them: 1..16, 18..33, 41..56, 58..73.
#include "shared/Shared.h"

#include <array>
#include <cstdint>

namespace songslots {

enum Player { P1 = 0, P2 = 1 };

// The slot numbers a song file holds, in the order they are written.
const std::array<int, 64> &slotOrder();

bool stored(Player p, int slot);
uint16_t length(Player p, int slot);
midifpointer head(Player p, int slot);
// The slot's own cursor field.
midifpointer &cursor(Player p, int slot);

// Stored flags back to the start: Player 1 keeps slot 1 stored, Player 2 keeps none.
void resetFlags(Player p);
// The loop length the next store takes (-1: none), for both players.
void setLoopnumarp(int32_t v);
int32_t loopnumarp(Player p);
// Before a section is stored: the player's loop length for the store, its overwrite flag
// cleared and the slot the store goes to (storepat = identifier + 1).
void beginSection(Player p, int id, int32_t loopLength);
// Hands a recording list (ended by an empty entry; taken over) to the player's store function
// for slot storepat, as the end of a real-time recording does. A number that names no slot
// stores nothing.
void storeTake(Player p, recpointer list);

// Arpeggiator settings a song file carries that have no control yet.
struct ArpFileFields {
    int32_t swnum = 0;                                // Arp1
    std::array<bool, 4> altsort{};                    // Arp2: altsort .. alt4sort
    std::array<bool, 4> altsort3{};                   // Arp3
    int64_t swshift2 = 0, swshift3 = 0;
};
ArpFileFields &arpFields();

}  // namespace songslots
