#pragma once
// The tempo a recording was played at, timed by the clock that ran the player while Export
// Record recorded: the timer's interval per tick, or the gaps between an outside clock's
// messages as the input stamped them. A take exported with it plays back at the tempo it was
// played, whatever the clock.
#include <cstdint>

class TakeTempo {
public:
    void start();  // a new recording: nothing timed yet
    // The clock moved on by one tick of `us` microseconds (the player's own timer).
    void advance(uint64_t us);
    // An outside clock message that ticks the player, stamped `ms` by the input; it moves the
    // clock on by its gap from the message before (the last known gap after a break).
    void clockmessage(uint32_t ms);
    // The outside clock stopped or started again: no gap is measured across it.
    void clockbreak() { stamped_ = false; }
    // The song position reached `position` (ticks of its division from the song's start).
    void step(int64_t position);

    // Microseconds per quarter (`division` ticks) over the timed steps; 0 when fewer than two
    // steps, or no time between them, were timed.
    uint32_t microsperquarter(uint16_t division) const;
    // The last gap between two outside clock messages, in microseconds; 0 before one is known.
    uint64_t clockgap() const { return gap_; }

private:
    uint64_t now_ = 0;  // the clock's time, microseconds
    bool stamped_ = false;
    uint32_t laststamp_ = 0;
    uint64_t gap_ = 0;
    bool timed_ = false;
    uint64_t firstat_ = 0, lastat_ = 0;
    int64_t firstpos_ = 0, lastpos_ = 0;
};
extern TakeTempo taketempo;

// A song position in ticks from the song's start: bar and beat from 1, `beats` per bar,
// `division` ticks per beat.
inline int64_t songposition(int64_t bar, int64_t beat, int64_t tick, int64_t beats, int64_t division)
{
    return ((bar - 1) * beats + (beat - 1)) * division + tick;
}

// Microseconds per quarter of a player that moves its song position by `stepticks` every
// `ticksperstep` ticks of `tickus` microseconds, with `division` ticks to the quarter: a
// position that does not fill the beat exactly goes to the next beat on the step that passes
// it, so a beat takes the whole steps that reach it.
uint32_t steptempo(uint64_t tickus, int ticksperstep, int stepticks, int division);
