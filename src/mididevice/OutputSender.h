// The output's sender: takes short messages from the GUI thread without waiting and hands them
// to a sink (the MIDI system's output) on a thread of its own, which runs real-time once the
// player's clock does (see RealtimeThreads.h).
//
// A sink says how many of the messages it was offered it took; a message it did not take was
// not sent and is offered again, one it took never is. While a sink refuses, the messages wait;
// a sink that refuses for `retryFor` is taken as gone: what waits is dropped (played that late it
// would be wrong), and the note-offs of every note still sounding on the wire are kept and sent
// first when the sink takes messages again. When the queue is full, the note-offs that do not
// fit are not lost either: the sender releases those notes once it has sent what was queued
// before them. A sink may give back what it took but could not deliver (see MidiSink::takeBack):
// the note-offs among it are owed and go first. On the wire a note-off for a note this port has
// not left sounding is skipped.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MidiSink {
public:
    virtual ~MidiSink() = default;
    // Puts packed short messages on the wire in order; returns how many, from the first, it
    // took (0..count).
    virtual size_t write(const uint32_t *messages, size_t count) = 0;
    // Messages it took but could not put on the wire after all (the MIDI system went away with
    // them, or they waited too long to go out), oldest first, at most `max`; 0 when none.
    virtual size_t takeBack(uint32_t *messages, size_t max)
    {
        (void)messages;
        (void)max;
        return 0;
    }
};

// One bit per channel and note (channel 0..15 x 128 + note).
using NoteBits = std::array<uint64_t, 16 * 128 / 64>;

// Per note, how many note-ons went out without a note-off.
class WireNotes {
public:
    // False when the message is a note-off for a note that is not sounding. Counts the others.
    bool wanted(const uint8_t *bytes, int length);
    // Note-offs (packed) for the sounding notes whose bit is set in `which` (every sounding
    // note when null), one per note-on that went out; `reset`: each channel's followed by
    // sustain off and all notes off, as a port's reset sends them.
    void appendRelease(std::vector<uint32_t> &out, const NoteBits *which, bool reset = false) const;
    // Undoes a message counted by `wanted` that never reached the wire: a lost note-on sounds
    // nothing; a lost note-off leaves its note sounding (true: its release may be owed).
    bool lost(const uint8_t *bytes, int length);

private:
    std::array<std::array<uint8_t, 128>, 16> counts_{};
};

struct SenderTiming {
    std::chrono::milliseconds hold{0};         // nothing goes out before this has passed
    std::chrono::milliseconds retryFor{1000};  // a sink refusing this long is taken as gone
    std::chrono::milliseconds burstWindow{4};  // pacing of large bursts:
    int burstMessages = 256;                   //   at most this many per window
    uint32_t capacity = 1u << 14;              // queue size, a power of two
};

class OutputSender {
public:
    OutputSender(std::shared_ptr<MidiSink> sink, SenderTiming timing = {});
    ~OutputSender();

    // All or nothing, so a reset is never cut in half. `reset`: the messages are an
    // all-notes-off. False when there is no room; the notes they would have released (every
    // note, for a reset) are then released after what is queued now.
    bool push(const uint32_t *messages, size_t count, bool reset = false);

    // Nothing queued and no release owed.
    bool empty() const;

    // Drops what is still queued (a sink that does not take it).
    void discard() { discard_.store(true); }

    // Wakes a sender that sleeps with nothing queued, to ask its sink for what it gives back.
    void nudge()
    {
        if (sleeping_.exchange(false))
            wake();
    }

    // Asks the thread to stop, without waiting (stopWithin then finds it finished sooner).
    void stopSoon()
    {
        stop_.store(true);
        wake();
    }

    // Stops the thread. False when it did not finish in time: a sink may wait without end
    // (RtMidi, once its JACK server is gone). The thread is then left running on its own
    // (this object must then be left alive as well).
    bool stopWithin(std::chrono::milliseconds limit);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int IdleRounds = 200;

    void wake();
    void run();
    void takeReleases(uint32_t tail);
    void takeBack();
    // Offers up to `room` messages from the queue, or from the owed releases first; returns
    // how many the sink took (skipped note-offs of silent notes count as taken).
    size_t sendBatch(uint32_t tail, uint32_t head, size_t room, bool &refused);

    const std::shared_ptr<MidiSink> sink_;
    const SenderTiming timing_;
    const uint32_t mask_;
    std::unique_ptr<uint32_t[]> ring_;
    alignas(64) std::atomic<uint32_t> head_{0}; // written by the caller
    uint32_t knownTail_ = 0;                    // the caller's last look at tail_
    alignas(64) std::atomic<uint32_t> tail_{0}; // written by the sender
    alignas(64) std::atomic<uint32_t> signal_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> discard_{false};
    std::atomic<bool> sleeping_{false}; // the sender waits on signal_
    std::atomic<bool> finished_{false};
    std::atomic<bool> owing_{false};    // releases are due or being sent

    // Releases the caller could not queue: made once the sender has passed `releaseMark_`.
    std::mutex releaseMutex_;
    std::atomic<bool> releasePending_{false};
    NoteBits releaseBits_{};
    bool releaseAll_ = false;
    uint32_t releaseMark_ = 0;

    const Clock::time_point holdUntil_;
    // Sender thread only.
    WireNotes wire_;
    std::vector<uint32_t> owed_;   // note-offs sent before the queue goes on
    std::vector<uint32_t> batch_;
    std::vector<uint32_t> from_;   // queue position (or owed_ index) of each batch entry
    std::vector<uint32_t> back_;   // what the sink gave back
    std::thread thread_; // last: starts when everything above is ready
};
