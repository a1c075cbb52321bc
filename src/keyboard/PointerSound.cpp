/*
 * Sounds one note per pointer through the sink and keeps it in Held, where channel 0 marks
 * silence, so a second letgo in a row sends nothing.
 */
#include "keyboard/PointerSound.h"

namespace onpoint {

void strike(Held &h, int note, int vel, int ch, int pc, int rec, Sink &out)
{
    out.noteOn(note, vel, ch);
    h.note = static_cast<int16_t>(note);
    h.ch = static_cast<uint8_t>(ch);
    h.pc = static_cast<int16_t>(pc);
    h.rec = static_cast<int16_t>(rec);
}

void forget(Held &h, int note, int ch)
{
    // A note-off for another note or channel leaves the record standing.
    if (h.ch == ch && h.note == note)
        h.ch = 0;
}

void letgo(Held &h, bool recording, Sink &out)
{
    if (h.ch == 0)
        return;
    out.noteOff(h.note, h.ch);
    if (h.rec != 0 && recording)
        out.record(h.pc, h.rec, h.ch, false, 0);
    h.ch = 0;
}

}  // namespace onpoint
