#pragma once
// How the pointers of a view sound while they sweep it, shared by the keyboard view's on-point
// pointers and the fretboard's: each pointer remembers the note it struck, its view keeps one
// record of every note its pointers hold on the wire (behind the sink), and one routine ends
// what the pointers left on whenever what they play changes.
#include <cstdint>

namespace onpoint {

// The note one pointer sounds (with the octave shift) and where, so that it ends exactly,
// whatever the octave or channel boxes say by then. ch 0: nothing sounds. rec: the note the
// recording took its note-on as, 0 when it took none.
struct Held {
    int16_t note = 0, pc = 0, rec = 0;
    uint8_t ch = 0;
};

// What a move does outside the pointers' records. The keyboard view's pointer engine uses all
// of it; the fretboard's pointers the notes, the recording and `endall`.
struct Sink {
    virtual ~Sink() = default;
    virtual void noteOff(int /*note*/, int /*ch*/) {}
    // The release of a stored loop's note that an edit of its list silences: it ends through
    // the record of the loop that struck it, not the pointers'.
    virtual void loopOff(int note, int ch) { noteOff(note, ch); }
    virtual void noteOn(int /*note*/, int /*vol*/, int /*ch*/) {}
    // One row of the recording list.
    virtual void record(int /*pc*/, int /*note*/, int /*ch*/, bool /*on*/, int /*vol*/) {}
    virtual void alloff() {}  // all notes off
    virtual void pitchbend(int /*value*/, int /*ch*/) {}
    virtual void bendlist() {}  // the chosen list a semitone along the bend
    virtual void pitchedit(int /*k*/, int /*prev*/, int & /*Y*/, int /*note*/) {}
    virtual void timeedit(int /*k*/, int /*prev*/, int & /*Y*/, int /*note*/) {}
    virtual void fallchannelsec() {}
    virtual void storerid(int /*n*/) {}
    virtual void addchannop(int /*note*/, int /*ch*/, bool /*on*/) {}
    // The arpeggiators that listen to the keyboard; first the ones fed before the sound.
    virtual void arpfeed(int /*k*/, int /*note*/, int /*pc*/, bool /*beforesound*/) {}
    virtual void mixedited(int /*ch*/) {}
    // Player 1's graphplay flag.
    virtual void graphplay() {}
    // Every note the view's pointers still hold on the wire ends (their part's record).
    virtual void endall() {}
};

// A pointer strikes its note; a note-off that ended it forgets it; a pointer moving on, leaving
// or switched off ends its own note once, recording the note-off when the recording took the
// note-on.
void strike(Held &h, int note, int vel, int ch, int pc, int rec, Sink &out);
void forget(Held &h, int note, int ch);
void letgo(Held &h, bool recording, Sink &out);

// The one routine that ends what a view's pointers sound (leaving the view, "On Point"
// unticked, the window closed): each of the `count` pointers `held(k)` (k from 0) ends its
// note, then whatever else the pointers left on.
template <class HeldOf>
void endpointers(int count, HeldOf held, bool recording, Sink &out)
{
    for (int k = 0; k < count; ++k)
        letgo(held(k), recording, out);
    out.endall();
}

}  // namespace onpoint
