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
// Hands a recording list to the player's store function for the slot (storepat = slot).
void storeTake(Player p, int slot, recpointer list, int32_t fallbackLength);

// Arpeggiator settings a song file carries that have no control yet.
struct ArpFileFields {
    int32_t swnum = 0;                                // Arp1
    std::array<bool, 4> altsort{};                    // Arp2: altsort .. alt4sort
    std::array<bool, 4> altsort3{};                   // Arp3
    int64_t swshift2 = 0, swshift3 = 0;
};
ArpFileFields &arpFields();

// Forgets the slots held here (test start).
void clearHeld();

}  // namespace songslots
