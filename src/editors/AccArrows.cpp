/*
 * Shifts the notes of Player 1's Acc loop by one tick per arrow key, with a ClockHold in place
 * while the times change.
 */
#include "editors/AccArrows.h"

#include "controls/Controls.h"
#include "player/ClockHold.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"

namespace accarrows {

bool keyup(uint16_t key)
{
    int step = 0;
    if (key == VK_LEFT || key == VK_DOWN)
        step = -1;
    else if (key == VK_UP || key == VK_RIGHT)
        step = 1;
    if (step == 0)
        return false;
    Tmidiplayer *p = midiplayer;
    const int32_t len = p->accLoopLength();
    if (len < 1)
        return true;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    edits::rewrites();
    for (midifpointer n = p->mfsustst; n && n->link; n = n->link) {
        if (n->miditime < 0 || n->miditime > len)
            continue;
        // A remainder can be negative, hence the added len: with len 96, time 0 stepped back gives
        // -1, then 95.
        n->miditime = ((n->miditime + step) % len + len) % len;
    }
    if (midiplayer->revacc || midiplayer->Accex)
        p->revaccnegar.fill(false);
    return true;
}

}  // namespace accarrows
