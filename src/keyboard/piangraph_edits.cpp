// The keyboard view's note-off follow of edited notes and its sort table.
#include "keyboard/piangraph.h"

#include "editors/LoopNotes.h"

#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"

namespace {
edits::NoteOff portoff() { return loopnotes::off(); }
}  // namespace

// Gives the edits code a way to find a note's class from the layout table. The table is read when
// the function is called, not here, so LayoutForm must exist by then and later layout changes are
// seen.
edits::ClassOf TPianoGraph::classof()
{
    return [](int num) {
        return edits::relabelclass(num, [](int pc, int row) { return int(LayoutForm->plonums[pc][row].note); });
    };
}

void TPianoGraph::findoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim)
{
    edits::findoff(chosenlist(), oldnum, newnum, ch, tim, mainloop, portoff());
}

// Follows the edit in the mfsustst list instead of the chosen one; ntrlfindoff does the same for
// ntrlst. Without a Player a null list is passed.
void TPianoGraph::accfindoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim)
{
    edits::accfindoff(midiplayer ? midiplayer->mfsustst : nullptr, oldnum, newnum, ch, tim, mainloop, classof());
}

void TPianoGraph::ntrlfindoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim)
{
    edits::accfindoff(midiplayer ? midiplayer->ntrlst : nullptr, oldnum, newnum, ch, tim, mainloop, classof());
}

void TPianoGraph::findoffch(int16_t oldnum, int16_t oldch, int16_t newch, int32_t tim)
{
    edits::findoffch(chosenlist(), oldnum, oldch, newch, tim, mainloop, portoff());
}

// Follows a time change in the main list whatever list is chosen, while xfindoffti works on the
// chosen one.
void TPianoGraph::findoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim)
{
    edits::findoffti(mainst, oldnum, ch, oldtim, newtim, mainloop);
}

void TPianoGraph::xfindoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim)
{
    edits::xfindoffti(chosenlist(), oldnum, ch, oldtim, newtim, mainloop);
}

void TPianoGraph::quicksort(int start, int finish)
{
    // The table holds 500 entries; a range beyond it is cut there.
    finish = std::min(finish, 500);
    // Positions count from 1 and finish is included. A range of one entry or none needs no
    // sorting; 498 to 510 is cut to 498..500 and sorted.
    if (start < 1 || start >= finish)
        return;
    edits::quicksort(sortvar, start, finish, syncnotes);
}
