// What a bench's JACK listener heard: each three-byte message with the time, in milliseconds on
// the steady clock, at which the period that carried it was handled (a dummy server on a loaded
// machine drops periods, and its frame clock and the times JACK derives from it then run behind
// the wall). Kept from the process callback without allocating.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

struct Heard {
    double ms;
    int status, note, vel;
};

#if __has_include(<jack/midiport.h>)
#include <jack/jack.h>
#include <jack/midiport.h>

class HeardRing {
public:
    explicit HeardRing(size_t capacity) : heard_(capacity) {}
    // In the process callback: the messages of this period in `port`'s buffer.
    void take(jack_port_t *port, jack_nframes_t n)
    {
        void *buf = jack_port_get_buffer(port, n);
        const jack_nframes_t events = jack_midi_get_event_count(buf);
        const double now =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        size_t at = count_.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < events && at < heard_.size(); ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buf, i) != 0 || ev.size != 3)
                continue;
            heard_[at++] = {now, ev.buffer[0], ev.buffer[1], ev.buffer[2]};
        }
        count_.store(at, std::memory_order_release);
    }
    size_t count() const { return count_.load(std::memory_order_acquire); }
    std::vector<Heard> heard() const { return std::vector<Heard>(heard_.begin(), heard_.begin() + long(count())); }

private:
    std::vector<Heard> heard_;
    std::atomic<size_t> count_{0};
};
#endif
