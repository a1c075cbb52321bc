#pragma once
// The main window's computer-keyboard modes as tables: which store button a key presses, which
// note a key plays and which channel a key selects. Characters are the lower-case keys.
#include "shared/Shared.h"

#include <cstdint>
#include <string>

namespace keymodes {
// "Store to Button": the number of Player 1's store button (1..16, 21..36; "22" and "30" have
// no key), 0 for 'i' (the Grid's "Invert Select") and -1 for any other key.
int storeButton(char key);
// "Play": the note of a note key, else 0. The one key map of the "Play" and "Select Channel"
// modes: the Mix and Grid windows read these too.
int playNote(char key);
// "Select Channel": the channel of a key, else 0.
int selectChannel(char key);
// Gives the main window its "Step Transpose" button and binds its key and wheel handlers.
void wire(class TForm1 &f);
}  // namespace keymodes
