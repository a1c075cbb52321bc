// The platform-like side of one open input device, shared by every backend: it turns the
// bytes a backend receives into callback deliveries (short messages, and sysex spread over
// the owner's buffers) and keeps the owner's sysex buffer queue.
//
// `receive` may run on any one foreign thread while the owner's thread calls the other
// members; a lock keeps them apart. `receive` allocates nothing.
#pragma once

#include "mididevice/MidiDevice.h"

#include <chrono>
#include <mutex>

class MidiInputPort {
public:
    void open(MidiHandle handle, MidiInCallback callback, void *user);
    void close();
    int start();
    int stop();
    int reset();
    int prepare(MidiHdr *hdr);
    int unprepare(MidiHdr *hdr);
    int add(MidiHdr *hdr);

    // Feeds received bytes: any mix of complete or split messages, running status and
    // sysex. Returns false when nothing can be delivered (closed or not started).
    bool receive(const uint8_t *bytes, size_t length);
    // The same, stamped `ms` milliseconds after the start instead of now (a test's own clock).
    bool receiveAt(const uint8_t *bytes, size_t length, uint32_t ms);

    bool isStarted() const;
    size_t queuedBuffers() const;

private:
    using Clock = std::chrono::steady_clock;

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
    bool started_ = false;
    Clock::time_point startTime_{};
    uint32_t now_ = 0; // timestamp of the bytes being received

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
