#include "mididevice/OutputSender.h"

#include "mididevice/MidiMessage.h"
#include "mididevice/RealtimeThreads.h"

namespace {

bool isNoteOff(const uint8_t *bytes, int length)
{
    return length == 3 && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0));
}

void setBit(NoteBits &bits, int channel0, int note)
{
    const int i = (channel0 & 15) * 128 + (note & 127);
    bits[size_t(i / 64)] |= uint64_t(1) << (i % 64);
}

bool hasBit(const NoteBits &bits, int channel0, int note)
{
    const int i = (channel0 & 15) * 128 + (note & 127);
    return (bits[size_t(i / 64)] >> (i % 64)) & 1u;
}

} // namespace

// ---- WireNotes ----

bool WireNotes::wanted(const uint8_t *bytes, int length)
{
    if (length < 3)
        return true;
    const int kind = bytes[0] & 0xF0;
    uint8_t &count = counts_[bytes[0] & 15][bytes[1] & 127];
    if (kind == 0x90 && bytes[2] > 0) {
        if (count < 255)
            ++count;
        return true;
    }
    if (kind == 0x80 || kind == 0x90) {
        if (count == 0)
            return false;
        --count;
        return true;
    }
    if (endsChannelNotes(bytes, length))
        counts_[bytes[0] & 15].fill(0);
    return true;
}

bool WireNotes::lost(const uint8_t *bytes, int length)
{
    if (length < 3)
        return false;
    const int kind = bytes[0] & 0xF0;
    uint8_t &count = counts_[bytes[0] & 15][bytes[1] & 127];
    if (kind == 0x90 && bytes[2] > 0) {
        if (count > 0)
            --count;
        return false;
    }
    if (kind != 0x80 && kind != 0x90)
        return false;
    if (count < 255)
        ++count;
    return true;
}

void WireNotes::appendRelease(std::vector<uint32_t> &out, const NoteBits *which, bool reset) const
{
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const int count = counts_[size_t(channel)][size_t(note)];
            if (count == 0 || (which && !hasBit(*which, channel, note)))
                continue;
            for (int k = 0; k < count; ++k)
                out.push_back(packShortMessage(uint8_t(0x80 | channel), uint8_t(note), 0));
        }
        if (reset) {
            out.push_back(packShortMessage(uint8_t(0xB0 | channel), 64, 0));
            out.push_back(packShortMessage(uint8_t(0xB0 | channel), 123, 0));
        }
    }
}

// ---- OutputSender ----

OutputSender::OutputSender(std::shared_ptr<MidiSink> sink, SenderTiming timing)
    : sink_(std::move(sink)), timing_(timing), mask_(timing.capacity - 1),
      ring_(new uint32_t[timing.capacity]), holdUntil_(Clock::now() + timing.hold)
{
    owed_.reserve(16 * 128);
    batch_.reserve(size_t(timing_.burstMessages));
    back_.resize(1024);
    from_.reserve(size_t(timing_.burstMessages));
    thread_ = std::thread([this] { run(); });
}

OutputSender::~OutputSender()
{
    if (thread_.joinable()) {
        stop_.store(true);
        wake();
        thread_.join();
    }
}

bool OutputSender::push(const uint32_t *messages, size_t count, bool reset)
{
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (timing_.capacity - (head - knownTail_) < count) { // look at the sender's side only when needed
        knownTail_ = tail_.load(std::memory_order_acquire);
        if (timing_.capacity - (head - knownTail_) < count) {
            // No room: what these messages would have released is still owed.
            std::lock_guard lock(releaseMutex_);
            for (size_t i = 0; i < count; ++i) {
                uint8_t bytes[3];
                const int length = unpackShortMessage(messages[i], bytes);
                if (isNoteOff(bytes, length))
                    setBit(releaseBits_, bytes[0], bytes[1]);
                else if (endsChannelNotes(bytes, length))
                    for (int note = 0; note < 128; ++note)
                        setBit(releaseBits_, bytes[0], note);
            }
            releaseAll_ = releaseAll_ || reset;
            releaseMark_ = head;
            releasePending_.store(true, std::memory_order_release);
            if (sleeping_.exchange(false))
                wake();
            return false;
        }
    }
    for (size_t i = 0; i < count; ++i)
        ring_[(head + i) & mask_] = messages[i];
    head_.store(head + uint32_t(count)); // seq_cst: pairs with the sender's sleeping_ check
    if (sleeping_.exchange(false))      // one wake-up per sleep, not one per message
        wake();
    return true;
}

bool OutputSender::empty() const
{
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire) &&
           !releasePending_.load() && !owing_.load();
}

bool OutputSender::stopWithin(std::chrono::milliseconds limit)
{
    stop_.store(true);
    wake();
    const auto end = Clock::now() + limit;
    while (!finished_.load() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!finished_.load()) {
        thread_.detach();
        return false;
    }
    thread_.join();
    return true;
}

void OutputSender::wake()
{
    signal_.fetch_add(1, std::memory_order_release);
    signal_.notify_one();
}

void OutputSender::takeReleases(uint32_t tail)
{
    if (!releasePending_.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(releaseMutex_);
    // Not before the messages queued ahead of the refused ones are out: a note-on among them
    // must not come after its release.
    if (int32_t(tail - releaseMark_) < 0)
        return;
    if (releaseAll_)
        wire_.appendRelease(owed_, nullptr, true);
    else
        wire_.appendRelease(owed_, &releaseBits_);
    releaseBits_ = {};
    releaseAll_ = false;
    releasePending_.store(false);
    owing_.store(!owed_.empty());
}

void OutputSender::takeBack()
{
    size_t n = 0;
    while (n < back_.size()) {
        const size_t got = sink_->takeBack(back_.data() + n, back_.size() - n);
        if (got == 0)
            break;
        n += got;
    }
    if (n == 0)
        return;
    // Undone newest first, so a note-on lost with its own note-off leaves nothing sounding;
    // a note left sounding by a lost note-off is released.
    NoteBits released{};
    bool any = false;
    for (size_t i = n; i-- > 0;) {
        uint8_t bytes[3];
        const int length = unpackShortMessage(back_[i], bytes);
        if (wire_.lost(bytes, length)) {
            setBit(released, bytes[0], bytes[1]);
            any = true;
        }
    }
    if (any)
        wire_.appendRelease(owed_, &released);
    owing_.store(!owed_.empty());
}

size_t OutputSender::sendBatch(uint32_t tail, uint32_t head, size_t room, bool &refused)
{
    // Owed releases go before the queue. The batch is chosen on a copy of the wire's notes, so
    // that what the sink does not take leaves them as they were.
    const bool owed = !owed_.empty();
    const size_t available = owed ? owed_.size() : size_t(head - tail);
    WireNotes trial = wire_;
    batch_.clear();
    from_.clear();
    size_t looked = 0;
    for (; looked < available && batch_.size() < room; ++looked) {
        const uint32_t message = owed ? owed_[looked] : ring_[(tail + looked) & mask_];
        uint8_t bytes[3];
        const int length = unpackShortMessage(message, bytes);
        if (length == 0 || !trial.wanted(bytes, length))
            continue;
        batch_.push_back(message);
        from_.push_back(uint32_t(looked));
    }
    const size_t took = batch_.empty() ? 0 : sink_->write(batch_.data(), batch_.size());
    refused = !batch_.empty() && took == 0;
    for (size_t i = 0; i < took; ++i) {
        uint8_t bytes[3];
        wire_.wanted(bytes, unpackShortMessage(batch_[i], bytes));
    }
    // Everything before the first message not taken is done with, skipped ones included.
    const size_t done = took < batch_.size() ? from_[took] : looked;
    if (owed) {
        owed_.erase(owed_.begin(), owed_.begin() + std::ptrdiff_t(done));
        owing_.store(!owed_.empty());
    } else {
        tail_.store(tail + uint32_t(done), std::memory_order_release);
    }
    return took;
}

void OutputSender::run()
{
    while (Clock::now() < holdUntil_ && !stop_.load() && !discard_.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto windowStart = Clock::now();
    int inWindow = 0;
    int idleRounds = 0;
    bool refusing = false;
    Clock::time_point refusedSince;
    bool realtimeAsked = false;
    for (;;) {
        // The clock's messages wait for this thread: once the clock runs real-time, so does it
        // (from its next wake-up; it may have been made before the clock started).
        if (!realtimeAsked && realtime::granted()) {
            realtimeAsked = true;
            realtime::request();
        }
        const uint32_t signal = signal_.load(std::memory_order_acquire);
        uint32_t tail = tail_.load(std::memory_order_relaxed);
        const uint32_t head = head_.load(std::memory_order_acquire);
        if (discard_.load()) {
            tail_.store(head, std::memory_order_release);
            tail = head;
            owed_.clear();
            owing_.store(false);
            std::lock_guard lock(releaseMutex_);
            releaseBits_ = {};
            releaseAll_ = false;
            releasePending_.store(false);
        }
        takeReleases(tail);
        if (!discard_.load())
            takeBack();
        if (tail == head && owed_.empty()) {
            if (stop_.load())
                break;
            // A flood arrives one message at a time: look again for a while before
            // sleeping, so the sender does not pay a wake-up for every message.
            if (++idleRounds < IdleRounds) {
                std::this_thread::yield();
                continue;
            }
            sleeping_.store(true);
            if (head_.load() == tail && !stop_.load() && !releasePending_.load())
                signal_.wait(signal, std::memory_order_acquire);
            sleeping_.store(false);
            idleRounds = 0;
            continue;
        }
        idleRounds = 0;
        auto now = Clock::now();
        if (now - windowStart >= timing_.burstWindow) {
            windowStart = now;
            inWindow = 0;
        }
        if (inWindow >= timing_.burstMessages) {
            std::this_thread::sleep_until(windowStart + timing_.burstWindow);
            windowStart = Clock::now();
            inWindow = 0;
        }
        bool refused = false;
        inWindow += int(sendBatch(tail, head, size_t(timing_.burstMessages - inWindow), refused));
        if (!refused) {
            refusing = false;
            continue;
        }
        if (stop_.load())
            break; // a stopping sender does not wait on a sink that refuses
        now = Clock::now();
        if (!refusing) {
            refusing = true;
            refusedSince = now;
        } else if (now - refusedSince >= timing_.retryFor) {
            // Gone for a while: what waits would now come late. Drop it, and owe instead the
            // release of everything still sounding, which goes first when the sink is back.
            tail_.store(head, std::memory_order_release);
            owed_.clear();
            wire_.appendRelease(owed_, nullptr);
            owing_.store(!owed_.empty());
            refusedSince = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    finished_.store(true);
}
