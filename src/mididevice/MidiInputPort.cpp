#include "mididevice/MidiInputPort.h"

#include "mididevice/MidiMessage.h"

void MidiInputPort::open(MidiHandle handle, MidiInCallback callback, void *user)
{
    std::lock_guard lock(mutex_);
    handle_ = handle;
    callback_ = callback;
    user_ = user;
    open_ = true;
    started_ = false;
    head_ = tail_ = nullptr;
    now_ = 0;
    clearParser();
    deliver(MidiInKind::Open, 0);
}

void MidiInputPort::close()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    started_ = false;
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
    if (!started_) {
        started_ = true;
        startTime_ = Clock::now();
        clearParser();
    }
    return midierr::Ok;
}

int MidiInputPort::stop()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return midierr::InvalidHandle;
    if (started_) {
        now_ = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime_)
                            .count());
        if (inSysex_)
            endSysex(false);
        started_ = false;
        clearParser();
    }
    return midierr::Ok;
}

int MidiInputPort::reset()
{
    std::lock_guard lock(mutex_);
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

bool MidiInputPort::receive(const uint8_t *bytes, size_t length)
{
    std::lock_guard lock(mutex_);
    return receiveAt(bytes, length,
                     uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime_)
                                  .count()));
}

bool MidiInputPort::receiveAt(const uint8_t *bytes, size_t length, uint32_t ms)
{
    std::lock_guard lock(mutex_);
    if (!open_ || !started_)
        return false;
    now_ = ms;
    for (size_t i = 0; i < length; ++i)
        takeByte(bytes[i]);
    return true;
}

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
    if (head_->bytesRecorded >= head_->bufferLength) {
        giveBackHead(sysexFollowUp_ ? MidiInKind::LongError : MidiInKind::LongData);
        sysexFollowUp_ = true;
    }
}

void MidiInputPort::endSysex(bool complete)
{
    if (!sysexLost_ && head_ && head_->bytesRecorded > 0)
        giveBackHead(complete && !sysexFollowUp_ ? MidiInKind::LongData : MidiInKind::LongError);
    inSysex_ = false;
    sysexFollowUp_ = false;
    sysexLost_ = false;
}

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

void MidiInputPort::deliver(MidiInKind kind, uintptr_t param1)
{
    if (callback_)
        callback_(handle_, kind, user_, param1, now_);
}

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
    std::lock_guard lock(mutex_);
    return started_;
}

size_t MidiInputPort::queuedBuffers() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const MidiHdr *hdr = head_; hdr; hdr = hdr->next)
        ++n;
    return n;
}
