// The platform-like side of one open input device, shared by every backend: it turns the
// bytes a backend receives into callback deliveries (short messages, and sysex spread over
// the owner's buffers) and keeps the owner's sysex buffer queue.
//
// Two ways in. `receive` is for a backend's real-time thread (JACK's process callback): it
// takes no lock, allocates nothing and never waits; it copies the raw bytes and their time
// into a fixed ring and wakes the port's own thread, which parses them and calls the owner's
// callback. `receiveAt` and `receiveHere` are for callers that may wait (the memory backend,
// tests): they parse on the calling thread and deliver before they return. The owner's calls
// (open, start, stop, add, ...) come from its own thread; a lock keeps them apart from the
// parsing, whichever thread does it.
#pragma once

#include "mididevice/MidiDevice.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

class MidiInputPort {
public:
    MidiInputPort();
    ~MidiInputPort();
    MidiInputPort(const MidiInputPort &) = delete;
    MidiInputPort &operator=(const MidiInputPort &) = delete;

    void open(MidiHandle handle, MidiInCallback callback, void *user);
    void close();
    int start();
    int stop();
    int reset();
    int prepare(MidiHdr *hdr);
    int unprepare(MidiHdr *hdr);
    int add(MidiHdr *hdr);

    // Received bytes, from one real-time thread at a time: any mix of complete or split
    // messages, running status and sysex, stamped now. They are delivered on the port's own
    // thread, in order. Returns false when they are not taken: closed or not started, or the
    // ring is full (then they are counted as lost, and a message they cut is ended short).
    bool receive(const uint8_t *bytes, size_t length);
    // The same from a thread that may wait, delivered before it returns: stamped `ms`
    // milliseconds after the start (a test's own clock), or now. Bytes queued by `receive`
    // before them are delivered first.
    bool receiveAt(const uint8_t *bytes, size_t length, uint32_t ms);
    bool receiveHere(const uint8_t *bytes, size_t length);

    bool isStarted() const;
    size_t queuedBuffers() const;
    // Receptions `receive` could not queue (the ring was full), since the port was made.
    uint64_t lostReceptions() const { return lost_.load(std::memory_order_relaxed); }

    // The ring's size in bytes; a reception takes its length plus a small header.
    static constexpr uint32_t RingBytes = 1u << 16;

private:
    using Clock = std::chrono::steady_clock;

    // What `receive` queues: its bytes follow the header in the ring.
    struct Record {
        uint32_t ms;
        uint32_t epoch;  // the start it belongs to
        uint32_t length;
        uint32_t cut;    // receptions before it were lost
    };

    uint32_t msSinceStart() const;
    void runThread();
    // Delivers (started) or drops (stopped, or from an earlier start) what `receive` queued.
    // The caller holds the lock.
    void drainLocked();
    void deliver(MidiInKind kind, uintptr_t param1);
    void giveBackHead(MidiInKind kind);
    void sysexByte(uint8_t byte);
    void endSysex(bool complete);
    void clearParser();
    void takeByte(uint8_t byte);

    mutable std::recursive_mutex mutex_; // recursive: a callback may add a buffer back
    MidiHandle handle_ = 0;
    MidiInCallback callback_ = nullptr;
    void *user_ = nullptr;
    bool open_ = false;
    std::atomic<bool> started_{false};          // written under the lock
    std::atomic<uint32_t> epoch_{0};            // one more at each start (under the lock)
    std::atomic<Clock::rep> startTime_{0};      // of the current start
    uint32_t now_ = 0; // timestamp of the bytes being parsed

    // The ring: one producer (`receive`) moves `write_`, one consumer (whoever holds the lock)
    // moves `read_`. Positions count bytes and wrap only through the mask.
    std::unique_ptr<uint8_t[]> ring_;
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
    bool cutPending_ = false;       // the producer's own: the next record carries `cut`
    bool draining_ = false;         // under the lock
    std::atomic<uint64_t> lost_{0};
    // Wakes the port's thread: set by a producer that found it clear, cleared by the thread
    // before it drains, so at most one wake is outstanding.
    std::atomic<bool> wakeAsked_{false};
    std::counting_semaphore<2> wake_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_; // made at the first open

    // Owner's sysex buffers, oldest first, linked through MidiHdr::next.
    MidiHdr *head_ = nullptr;
    MidiHdr *tail_ = nullptr;

    // Parser state.
    uint8_t running_ = 0; // running status (channel messages only)
    uint8_t message_[3] = {};
    int have_ = 0;
    int need_ = 0;
    bool inSysex_ = false;
    bool sysexFollowUp_ = false; // the current message already filled a buffer
    bool sysexLost_ = false;     // bytes of the current message found no buffer
};
