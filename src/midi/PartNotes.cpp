#include "midi/PartNotes.h"

#include "midi/layout.h"

bool PartNotes::empty() const
{
    for (int c = 1; c <= 16; ++c)
        if (!on_[c].empty())
            return false;
    return true;
}

void PartNotes::strike(int note, int vel, int chan)
{
    if (!valid(chan, note))
        return;
    if (vel <= 0) {
        release(note, chan);
        return;
    }
    if (on_[chan].has(note))
        LayoutForm->NoteOff(note, 0, chan);
    LayoutForm->NoteOnNorva(note, vel, chan);
    on_[chan].add(note);
}

void PartNotes::release(int note, int chan)
{
    if (!valid(chan, note))
        return;
    LayoutForm->NoteOff(note, 0, chan);
    on_[chan].remove(note);
}
