#pragma once
// The fretboard's on-point trigger as the player drives it: its copy of the Main notes at the
// fretboard's own counter, and its Trig note on each played Main note.
#include "shared/Shared.h"

class Tmidiplayer;

namespace fretboardtrig {
// Whether the copy-list trigger runs on this tick: "Trig" or "Trig Acc" on, the fretboard
// pointed, on the fretboard's beat.
bool copylistruns(const Tmidiplayer &p);
// The copy list's notes at the fretboard's counter (the caller advances the counter).
void copylist(Tmidiplayer &p);
// A played Main note under the fretboard's "Trig" (without "Trig Acc"): a note-on walks the
// slot and sounds it on the fretboard's channel, ending the note sent before; a note-off ends it.
void playednote(Tmidiplayer &p, midifpointer n);
}  // namespace fretboardtrig
