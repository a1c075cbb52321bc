#pragma once
// Pure rules of the main window's commands: the auto-voicing spans and the skin table.
#include "controls/Types.h"

#include <array>
#include <cstdint>
#include <string>

// "Frets" item with tag 1 ("2 Frets") .. 11 ("12 Frets"): span of the fretboard auto voicing.
int16_t fretSpan(int tag);

// "Keyboard Auto Voicing" items, in menu order.
struct KeySpanItem {
    const char *caption;
    uint16_t keydis;  // span of the keyboard auto voicing
};
const std::array<KeySpanItem, 4> &keySpanItems();
// "Spread" is ticked for every span but the narrowest.
inline bool spreadFor(uint16_t keydis) { return keydis != 180; }

// Display > "Skins": item 0 is "No Skin" (no sheet), items 1..27 name a sheet in Skins/.
struct SkinItem {
    const char *caption;  // the menu item
    const char *skin;     // the sheet's name ("" for "No Skin")
    bool dark;            // lists and the keyboard draw light text
    TColor label;         // Player 1's label colour
};
constexpr int skinItemCount = 28;
const std::array<SkinItem, skinItemCount> &skinItems();
// The index of the item with this caption, -1 when none.
int skinIndex(const std::string &caption);
