// Real-time scheduling for the threads that keep the music's time: the player's clock (the GUI
// thread) and the output's sender, which hands the clock's messages on. One rule for both:
// SCHED_FIFO where the system allows it, never when QUORVANTIX_REALTIME=0, at a priority below
// the threads a JACK server gives its clients (its default 10 gives them 5): a synth's process
// thread must not wait for our window work, which runs on the clock's thread too. Threads and
// programs started from such a thread begin as ordinary ones (a worker pool, a help viewer).
// A thread the clock's messages wait for only now and then (the MIDI system's own thread, which
// connects a chosen device) runs just below them: above the machine's other work, and never in
// the clock's way.
#pragma once

namespace realtime {

constexpr int Priority = 4;
constexpr int BelowClock = Priority - 1;

// Asks for the calling thread; true when it now runs real-time. The first thread that gets it
// makes `granted()` true.
bool request(int priority = Priority);

// Some thread (the clock's) runs real-time by `request()`.
bool granted();

}  // namespace realtime
