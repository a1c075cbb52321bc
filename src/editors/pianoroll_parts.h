#pragma once
// The Grid's key and small-control handlers that only the window's own files wire up.
#include "controls/Controls.h"
#include "shared/Array1.h"

#include <cstdint>

class Tpianoroll;

namespace gridkeys {
void keypress(Tpianoroll &g, char key);
void keyup(Tpianoroll &g, uint16_t key);
void usekeybdClick(Tpianoroll &g);
void usekeybdMouseUp(Tpianoroll &g, TMouseButton b);
void updnClick(Tpianoroll &g, TUDBtnType b);
void updnMouseDown(TMouseButton b);
void updnMouseUp(Tpianoroll &g, TMouseButton b);
void accgrooveMouseUp(Tpianoroll &g, TMouseButton b);
}  // namespace gridkeys

namespace gridparts {
// The "Expand" memory of the list the Grid shows: Player 1's box for it and the last pitch it
// keeps per channel.
struct Expand {
    bool on = false;
    Array1<uint8_t, 16> *mem = nullptr;
};
Expand expandmemory(const Tpianoroll &g);
}  // namespace gridparts
