// What JACK process callbacks in this test program do that a real-time thread must not:
// allocate or free memory, or take a lock. The test program's own definitions of the C
// library's allocation and locking functions and of `jack_set_process_callback` stand in
// front of the real ones (rt_watch.cpp); they count only while a JACK client's process
// callback runs on its thread, and otherwise just pass the call on.
#pragma once

#include <cstdint>
#include <string>

namespace rtwatch {

struct Counts {
    uint64_t cycles = 0;  // process callbacks run
    uint64_t events = 0;  // MIDI events they read from a port (jack_midi_event_get)
    uint64_t allocs = 0;  // malloc, calloc, realloc, aligned allocations
    uint64_t frees = 0;
    uint64_t locks = 0;   // mutex and read-write lock acquisitions (try-locks too), semaphore waits

    Counts operator-(const Counts &o) const
    {
        return {cycles - o.cycles, events - o.events, allocs - o.allocs, frees - o.frees, locks - o.locks};
    }
};

// Summed over every client named `client` whose process callback this program set so far.
Counts of(const std::string &client);

// Whether the stand-ins are the ones the program calls (false: a count of 0 means nothing).
bool active();

}  // namespace rtwatch
