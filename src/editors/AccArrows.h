#pragma once
// The arrow keys that nudge Player 1's Acc loop, shared by the Mix and Grid windows in the
// "Store to Button" keyboard mode.
#include <cstdint>

namespace accarrows {

// An arrow key released: Up and Right move every note of the Acc loop one tick later, Left and
// Down one tick earlier, wrapping within the loop. Only notes inside the loop move (parked and
// deleted nodes stay); nothing moves without an Acc loop. True when `key` is an arrow key.
bool keyup(uint16_t key);

}  // namespace accarrows
