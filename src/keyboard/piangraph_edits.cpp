// The keyboard view's note-off follow of edited notes and its sort table.
#include "keyboard/piangraph.h"

#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"

void TPianoGraph::findoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim)
{
    edits::findoff(chosenlist(), oldnum, newnum, ch, tim, mainloop,
                   [](int note, int chan) { LayoutForm->NoteOff(note, 0, chan); });
}

void TPianoGraph::findoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim)
{
    edits::findoffti(mainst, oldnum, ch, oldtim, newtim, mainloop);
}

void TPianoGraph::quicksort(int start, int finish)
{
    // The table holds 500 entries; a range beyond it is cut there.
    finish = std::min(finish, 500);
    if (start < 1 || start >= finish)
        return;
    edits::quicksort(sortvar, start, finish, syncnotes);
}
