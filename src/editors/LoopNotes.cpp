/*
 * Passes a note's release to the note records of both players' loops; a player that does not exist
 * is represented by null entries, and releaseby's answer is returned.
 */
#include "editors/LoopNotes.h"

#include "midi/PartNotes.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace loopnotes {

bool release(int note, int chan)
{
    Tmidiplayer *p = midiplayer;
    Tzmidiplayer *z = zmidiplayer;
    return PartNotes::releaseby({p ? &p->mainnotes : nullptr, p ? &p->accnotes : nullptr,
                                 p ? &p->acc2notes : nullptr, z ? &z->notes : nullptr},
                                note, chan);
}

edits::NoteOff off()
{
    return [](int note, int chan) { release(note, chan); };
}

}  // namespace loopnotes
