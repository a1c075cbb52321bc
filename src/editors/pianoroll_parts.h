#pragma once
// The Grid's key and small-control handlers that only the window's own files wire up.
#include "controls/Controls.h"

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
