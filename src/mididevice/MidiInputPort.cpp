/*
 * Moves raw MIDI bytes to the owner's callback, either on the calling thread or through a ring
 * emptied by a worker thread. `receive` queues a header and its bytes and wakes `runThread`;
 * `drainLocked` takes them out and feeds `takeByte`, which `receiveAt` also calls directly.
 * Complete short messages then go to `deliver`, while sysex bytes fill the buffer at the head of
 * the owner's queue until `giveBackHead` returns it. Delivery needs `open` and then `start`, and
 * sysex also needs buffers that were prepared and added.
 */
#include "mididevice/MidiInputPort.h"

#include "mididevice/MidiMessage.h"

#include <cstring>

namespace {

constexpr uint32_t RingMask = MidiInputPort::RingBytes - 1;
static_assert((MidiInputPort::RingBytes & RingMask) == 0, "the ring's size is a power of two");

// A block that reaches the ring's end is split: at position 65530, 16 bytes put 6 at the end and
// 10 at the start. When it fits, the second copy has length 0. The caller must have checked that
// there is room.
void copyIn(uint8_t *ring, uint32_t at, const void *from, uint32_t length)
{
    const uint32_t start = at & RingMask;
    const uint32_t first = std::min(length, MidiInputPort::RingBytes - start);
    std::memcpy(ring + start, from, first);
    std::memcpy(ring, static_cast<const uint8_t *>(from) + first, length - first);
}

void copyOut(const uint8_t *ring, uint32_t at, void *to, uint32_t length)
{
    const uint32_t start = at & RingMask;
    const uint32_t first = std::min(length, MidiInputPort::RingBytes - start);
    std::memcpy(to, ring + start, first);
    std::memcpy(static_cast<uint8_t *>(to) + first, ring, length - first);
}

} // namespace

MidiInputPort::MidiInputPort() : ring_(new uint8_t[RingBytes]) {}

// `quit_` is set before the wake, so the thread sees it when it comes out of `acquire`. A port
// that was never opened has no thread to join.
MidiInputPort::~MidiInputPort()
{
    if (thread_.joinable()) {
        quit_.store(true);
        wake_.release();
        thread_.join();
    }
}

void MidiInputPort::runThread()
{
    for (;;) {
        wake_.acquire();
        if (quit_.load())
            return;
        // Cleared before draining: bytes queued from here on wake the thread again.
        wakeAsked_.exchange(false);
        std::lock_guard lock(mutex_);
        drainLocked();
    }
}

// The result is 32 bits wide, so it wraps to 0 after about 49.7 days of one start.
uint32_t MidiInputPort::msSinceStart() const
{
    const Clock::duration since = Clock::now().time_since_epoch() - Clock::duration(startTime_.load());
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool MidiInputPort::receive(const uint8_t *bytes, size_t length)
{
    // The start the bytes belong to is read before whether it runs: bytes taken across a
    // stop and a new start carry the old one and are dropped.
    const uint32_t epoch = epoch_.load(std::memory_order_acquire);
    if (!started_.load(std::memory_order_acquire) || length == 0)
        return false;
    const uint32_t write = write_.load(std::memory_order_relaxed);
    // Acquire pairs with the release in `drainLocked`: the consumer has finished reading the space
    // it freed before this thread overwrites it.
    const uint32_t read = read_.load(std::memory_order_acquire);
    // The header takes 16 bytes, so a 3-byte message needs 19. The sum is 64 bits wide so that a
    // huge length cannot wrap to a small one, and `write - read` stays right when the counters
    // themselves wrap.
    const uint64_t need = sizeof(Record) + uint64_t(length);
    if (need > RingBytes - (write - read)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
        // Stays set until a reception fits, so the loss is reported with the first record queued
        // after the gap.
        cutPending_ = true;
        return false;
    }
    const Record record{msSinceStart(), epoch, uint32_t(length), cutPending_ ? 1u : 0u};
    copyIn(ring_.get(), write, &record, sizeof record);
    copyIn(ring_.get(), write + uint32_t(sizeof record), bytes, uint32_t(length));
    // Published last, with release: a consumer that sees the new position also sees the header and
    // bytes copied above.
    write_.store(write + uint32_t(need), std::memory_order_release);
    cutPending_ = false;
    if (!wakeAsked_.exchange(true))
        wake_.release();
    return true;
}

void MidiInputPort::drainLocked()
{
    // A callback that stops or feeds the port drains nothing more: this drain owns the ring.
    if (draining_)
        return;
    draining_ = true;
    uint32_t read = read_.load(std::memory_order_relaxed);
    // Read once, so bytes queued during this drain wait for the next one; their producer asks for
    // a wake of its own.
    const uint32_t write = write_.load(std::memory_order_acquire);
    while (read != write) {
        Record record;
        copyOut(ring_.get(), read, &record, sizeof record);
        const uint32_t at = read + uint32_t(sizeof record);
        // Moved on before the check below, so a dropped record is stepped over whole. The check is
        // made for each record because a callback may stop the port partway.
        read = at + record.length;
        if (!started_.load(std::memory_order_relaxed) || record.epoch != epoch_.load(std::memory_order_relaxed))
            continue;
        now_ = record.ms;
        if (record.cut) {
            // Bytes before these were lost: whatever they belonged to is not finished.
            if (inSysex_)
                endSysex(false);
            clearParser();
        }
        for (uint32_t i = 0; i < record.length; ++i)
            takeByte(ring_[(at + i) & RingMask]);
        // Room for the producer as soon as possible, record by record.
        read_.store(read, std::memory_order_release);
    }
    // Also frees records dropped at the end of the queue, since `continue` passes over the store
    // inside the loop.
    read_.store(read, std::memory_order_release);
    draining_ = false;
}

void MidiInputPort::open(MidiHandle handle, MidiInCallback callback, void *user)
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { runThread(); });
    std::lock_guard lock(mutex_);
    drainLocked(); // not started: whatever is queued is dropped
    handle_ = handle;
    callback_ = callback;
    user_ = user;
    open_ = true;
    head_ = tail_ = nullptr;
    now_ = 0;
    clearParser();
    // Comes last, when the state is complete, because the callback may call back into the port
    // under the recursive lock.
    deliver(MidiInKind::Open, 0);
}

void MidiInputPort::close()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    // Cleared before the drain, so queued bytes are dropped; `stop` does it the other way round to
    // deliver them.
    started_.store(false);
    drainLocked();
    // The owner is about to free its buffers: hand them back without callbacks.
    while (MidiHdr *hdr = head_) {
        head_ = hdr->next;
        hdr->next = nullptr;
        hdr->flags = (hdr->flags | MHDR_DONE) & ~MHDR_INQUEUE;
    }
    tail_ = nullptr;
    clearParser();
    deliver(MidiInKind::Close, 0);
    open_ = false;
    callback_ = nullptr;
    user_ = nullptr;
    handle_ = 0;
}

int MidiInputPort::start()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return midierr::InvalidHandle;
    if (!started_.load()) {
        drainLocked(); // bytes of an earlier start are dropped
        startTime_.store(Clock::now().time_since_epoch().count());
        epoch_.fetch_add(1);
        clearParser();
        // Set last: a `receive` that sees the port started also sees the new start time.
        started_.store(true);
    }
    return midierr::Ok;
}

int MidiInputPort::stop()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return midierr::InvalidHandle;
    if (started_.load()) {
        drainLocked(); // what came before the stop is delivered
        started_.store(false);
        // An unfinished sysex is given back with the time of the stop, not that of its last byte.
        now_ = msSinceStart();
        if (inSysex_)
            endSysex(false);
        clearParser();
    }
    return midierr::Ok;
}

int MidiInputPort::reset()
{
    std::lock_guard lock(mutex_);
    // Stopping first returns a partly filled buffer as LongError; the buffers still queued then
    // follow as LongData, oldest first.
    if (int err = stop())
        return err;
    while (head_)
        giveBackHead(MidiInKind::LongData);
    return midierr::Ok;
}

int MidiInputPort::prepare(MidiHdr *hdr)
{
    if (!hdr || !hdr->data || hdr->bufferLength == 0)
        return midierr::InvalidParam;
    std::lock_guard lock(mutex_);
    hdr->flags |= MHDR_PREPARED;
    return midierr::Ok;
}

// Needs no open port, so the owner can still unprepare buffers after `close` has taken them out of
// the queue.
int MidiInputPort::unprepare(MidiHdr *hdr)
{
    if (!hdr)
        return midierr::InvalidParam;
    std::lock_guard lock(mutex_);
    if (hdr->flags & MHDR_INQUEUE)
        return midierr::StillPlaying;
    hdr->flags &= ~MHDR_PREPARED;
    return midierr::Ok;
}

int MidiInputPort::add(MidiHdr *hdr)
{
    if (!hdr || !hdr->data || hdr->bufferLength == 0)
        return midierr::InvalidParam;
    std::lock_guard lock(mutex_);
    if (!open_)
        return midierr::InvalidHandle;
    if (!(hdr->flags & MHDR_PREPARED))
        return midierr::Unprepared;
    // Linking a queued buffer a second time would overwrite its `next` and break the list.
    if (hdr->flags & MHDR_INQUEUE)
        return midierr::StillPlaying;
    hdr->flags = (hdr->flags | MHDR_INQUEUE) & ~MHDR_DONE;
    hdr->bytesRecorded = 0;
    hdr->next = nullptr;
    if (tail_)
        tail_->next = hdr;
    else
        head_ = hdr;
    tail_ = hdr;
    return midierr::Ok;
}

bool MidiInputPort::receiveAt(const uint8_t *bytes, size_t length, uint32_t ms)
{
    std::lock_guard lock(mutex_);
    if (!open_ || !started_.load())
        return false;
    drainLocked();
    now_ = ms;
    for (size_t i = 0; i < length; ++i)
        takeByte(bytes[i]);
    return true;
}

bool MidiInputPort::receiveHere(const uint8_t *bytes, size_t length)
{
    // Locked before the clock is read, so the stamp includes any wait for the lock. `receiveAt`
    // locks again, which the recursive mutex allows.
    std::lock_guard lock(mutex_);
    return receiveAt(bytes, length, msSinceStart());
}

// Parses one byte, keeping its state between calls, so messages may be split anywhere. With
// running status, 90 3C 40 3E 40 gives two messages, 0x403C90 and 0x403E90: the fourth byte finds
// `have_` at 0 and starts again from `running_`.
void MidiInputPort::takeByte(uint8_t byte)
{
    if (byte >= 0xF8) { // real-time: may appear anywhere, even inside other messages
        deliver(MidiInKind::Data, byte);
        return;
    }
    if (inSysex_) {
        if (byte < 0x80) {
            sysexByte(byte);
            return;
        }
        if (byte == 0xF7) {
            sysexByte(byte);
            endSysex(true);
            return;
        }
        // There is no return here: the status that cut the sysex is then parsed as the start of
        // its own message.
        endSysex(false); // any other status cuts the message short
    }
    if (byte == 0xF0) {
        have_ = 0;
        running_ = 0;
        inSysex_ = true;
        sysexFollowUp_ = false;
        sysexLost_ = false;
        sysexByte(byte);
        return;
    }
    if (byte >= 0x80) {
        const int length = shortMessageLength(byte);
        if (length == 0) { // a lone end-of-exclusive: still a system common status
            deliver(MidiInKind::Error, byte);
            have_ = 0;
            running_ = 0;
            return;
        }
        running_ = byte < 0xF0 ? byte : 0; // system common cancels running status
        if (length == 1) {
            have_ = 0;
            deliver(MidiInKind::Data, byte);
            return;
        }
        // Overwrites a short message still waiting for data bytes; the unfinished one is dropped
        // without a report.
        message_[0] = byte;
        have_ = 1;
        need_ = length;
        return;
    }
    // A data byte.
    if (have_ == 0) {
        if (!running_) {
            deliver(MidiInKind::Error, byte);
            return;
        }
        message_[0] = running_;
        have_ = 1;
        need_ = shortMessageLength(running_);
    }
    message_[have_++] = byte;
    if (have_ == need_) {
        deliver(MidiInKind::Data,
                packShortMessage(message_[0], message_[1], need_ == 3 ? message_[2] : 0));
        // Only the count is cleared; `running_` stays, so further data bytes can form the next
        // channel message.
        have_ = 0;
    }
}

void MidiInputPort::sysexByte(uint8_t byte)
{
    if (sysexLost_)
        return;
    if (!head_) {
        // No buffer: the rest of this message is lost, so the owner never sees a message
        // with a hole in it.
        sysexLost_ = true;
        return;
    }
    head_->data[head_->bytesRecorded++] = byte;
    // With 4-byte buffers, F0 01 02 03 04 F7 returns F0 01 02 03 as LongData at once, and 04 F7 as
    // LongError when the message ends.
    if (head_->bytesRecorded >= head_->bufferLength) {
        giveBackHead(sysexFollowUp_ ? MidiInKind::LongError : MidiInKind::LongData);
        sysexFollowUp_ = true;
    }
}

void MidiInputPort::endSysex(bool complete)
{
    // A message that exactly filled its last buffer has already given it back, so the next buffer
    // holds 0 bytes and stays queued for the next message.
    if (!sysexLost_ && head_ && head_->bytesRecorded > 0)
        giveBackHead(complete && !sysexFollowUp_ ? MidiInKind::LongData : MidiInKind::LongError);
    inSysex_ = false;
    sysexFollowUp_ = false;
    sysexLost_ = false;
}

// The queue must not be empty. The buffer is unlinked and its flags are updated before the
// callback runs, so the callback can add the same buffer again.
void MidiInputPort::giveBackHead(MidiInKind kind)
{
    MidiHdr *hdr = head_;
    head_ = hdr->next;
    if (!head_)
        tail_ = nullptr;
    hdr->next = nullptr;
    hdr->flags = (hdr->flags | MHDR_DONE) & ~MHDR_INQUEUE;
    deliver(kind, reinterpret_cast<uintptr_t>(hdr));
}

// Runs the callback with the lock held, so an owner's call from another thread that needs the lock
// waits until the callback returns.
void MidiInputPort::deliver(MidiInKind kind, uintptr_t param1)
{
    if (callback_)
        callback_(handle_, kind, user_, param1, now_);
}

// Forgets an unfinished message without reporting it. A partly filled sysex buffer has to be given
// back through `endSysex` first, or its bytes would stay at the head of the queue.
void MidiInputPort::clearParser()
{
    running_ = 0;
    have_ = 0;
    need_ = 0;
    inSysex_ = false;
    sysexFollowUp_ = false;
    sysexLost_ = false;
}

bool MidiInputPort::isStarted() const
{
    return started_.load();
}

// Counts the buffer now being filled too, as it leaves the queue only when given back.
size_t MidiInputPort::queuedBuffers() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const MidiHdr *hdr = head_; hdr; hdr = hdr->next)
        ++n;
    return n;
}
