#pragma once
// Where a test clicks to press one key of the keyboard view.
#include "keyboard/piangraph.h"

#include <optional>

// A point inside the click box of key (pc, slot) that no other key's box contains.
inline std::optional<TPointS> onlyKey(int pc, int slot)
{
    const TPointS p = keypos[pc]->pos[slot];
    auto inside = [](TPointS k, int x, int y) { return x >= k.x && x <= k.x + 17 && y >= k.y - 10 && y <= k.y + 30; };
    for (int y = p.y - 10; y <= p.y + 30; ++y)
        for (int x = p.x; x <= p.x + 17; ++x) {
            bool alone = true;
            for (int q = 1; q <= 12 && alone; ++q)
                for (int s = 3; s <= 6 && alone; ++s)
                    if ((q != pc || s != slot) && inside(keypos[q]->pos[s], x, y))
                        alone = false;
            if (alone)
                return TPointS{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
    return std::nullopt;
}

// The view's pointers as the window starts them: on no key, nothing sounding, no pointer box
// checked.
inline void freshpointers(TPianoGraph &pg)
{
    for (TCheckBox *b : {pg.playonmouse, pg.rightleftmove, pg.WithInt})
        b->setChecked(false);
    for (int k = 1; k <= onpoint::Pointers; ++k)
        pg.ptr[k] = onpoint::Pointer{};
    pg.lastxx = pg.lastyy = 0;
    pg.MouseD = false;
    pg.mbelow = true;
}
