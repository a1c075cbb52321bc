// Input through the memory backend: short messages, sysex spread over the owner's buffers,
// the buffer rules, stop/reset/close, and input from a foreign thread. Then the real-time way
// in: bytes queued without a lock and delivered on the port's own thread.
#include "MemoryFixture.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

using Bytes = std::vector<uint8_t>;

namespace {

// One delivery as a test sees it. The sysex bytes and flags are copied because the buffer behind
// `hdr` can be queued again and refilled before the test looks at it.
struct Event {
    MidiInKind kind = MidiInKind::Data;
    uint32_t data = 0;   // packed short message
    MidiHdr *hdr = nullptr;
    Bytes sysex;         // copied at delivery
    uint32_t flags = 0;  // of the buffer, at delivery
    uint32_t time = 0;

    // Leaves out `hdr`, `flags` and `time`, so expected events can be written from kind and bytes
    // alone. Tests that care about the other three check them separately.
    bool operator==(const Event &o) const
    {
        return kind == o.kind && data == o.data && sysex == o.sysex;
    }
};

// GoogleTest uses this to print events when a comparison fails. The casts to int make the kind and
// the bytes print as numbers, not as characters.
std::ostream &operator<<(std::ostream &os, const Event &e)
{
    os << "{kind " << int(e.kind) << " data " << std::hex << e.data << " sysex";
    for (uint8_t b : e.sysex)
        os << ' ' << int(b);
    // Hex mode sticks to the stream, so it is switched back, or later numbers in the same message
    // would print in hex.
    return os << std::dec << '}';
}

Event makeEvent(MidiInKind kind, uint32_t data, Bytes sysex = {})
{
    Event e;
    e.kind = kind;
    e.data = data;
    e.sysex = std::move(sysex);
    return e;
}
Event shortEvent(uint32_t data) { return makeEvent(MidiInKind::Data, data); }
Event errorEvent(uint32_t data) { return makeEvent(MidiInKind::Error, data); }
Event longData(Bytes b) { return makeEvent(MidiInKind::LongData, 0, std::move(b)); }
Event longError(Bytes b) { return makeEvent(MidiInKind::LongError, 0, std::move(b)); }

} // namespace

// Opens an input whose callback records everything it is given, and owns the sysex buffers lent to
// the backend. Input events and open/close notices go to separate lists, so a test can compare
// input without the notices.
class MemoryInput : public MemoryFixture {
protected:
    // Runs on whichever thread delivers, with the fixture as `user`. The handle check covers the
    // Open notice too, so openInput must have written `handle` before it reports Open.
    static void callback(MidiHandle handle, MidiInKind kind, void *user, uintptr_t p1, uint32_t p2)
    {
        auto *self = static_cast<MemoryInput *>(user);
        EXPECT_EQ(handle, self->handle);
        Event e = makeEvent(kind, 0);
        e.time = p2;
        if (kind == MidiInKind::LongData || kind == MidiInKind::LongError) {
            e.hdr = reinterpret_cast<MidiHdr *>(p1);
            // Bytes and flags are read before the buffer is handed back below; once queued again,
            // it belongs to the backend and both may change.
            e.sysex.assign(e.hdr->data, e.hdr->data + e.hdr->bytesRecorded);
            e.flags = e.hdr->flags;
            if (self->readdInCallback)
                midiBackend().addSysexBuffer(handle, e.hdr);
        } else {
            e.data = uint32_t(p1);
        }
        // Taken only after the call into the backend, so the callback never calls the backend
        // while holding this lock.
        std::lock_guard lock(self->mutex);
        if (kind != MidiInKind::Open && kind != MidiInKind::Close)
            self->events.push_back(std::move(e));
        else
            self->lifecycle.push_back(kind);
    }

    // Device -1 is our own port with no device connected to it. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    void openAndStart(int device = -1)
    {
        ASSERT_EQ(midiBackend().openInput(device, &callback, this, handle), midierr::Ok);
        ASSERT_EQ(midiBackend().startInput(handle), midierr::Ok);
    }

    // `count` buffers of `size` bytes, prepared and queued.
    void addBuffers(size_t count, uint32_t size)
    {
        for (size_t i = 0; i < count; ++i) {
            // The 0xEE fill is a status byte, so a byte counted as recorded but never written
            // shows up in a comparison.
            storage.emplace_back(size, 0xEE);
            hdrs.emplace_back();
            MidiHdr &h = hdrs.back();
            h.data = storage.back().data();
            h.bufferLength = size;
            h.user = i;
            ASSERT_EQ(midiBackend().prepareSysexBuffer(handle, &h), midierr::Ok);
            // From here the backend holds a pointer to the header, and the header one to the
            // bytes. Neither may be moved or destroyed until the buffer is delivered or the input
            // is closed.
            ASSERT_EQ(midiBackend().addSysexBuffer(handle, &h), midierr::Ok);
        }
    }

    // Returns a copy made under the lock, so a test can walk through it while another thread still
    // delivers.
    std::vector<Event> received()
    {
        std::lock_guard lock(mutex);
        return events;
    }

    MidiHandle handle = 0;
    std::mutex mutex;
    std::vector<Event> events;
    std::vector<MidiInKind> lifecycle;
    // When set, the callback queues each sysex buffer again from inside its own delivery.
    bool readdInCallback = false;
    std::deque<Bytes> storage; // stable addresses
    // A deque like `storage`, because adding at the end leaves existing elements where they are; a
    // vector could move headers that are already queued.
    std::deque<MidiHdr> hdrs;
};

// A message is packed with the status in the lowest byte, then the data bytes: 0x90 0x3C 0x64
// becomes 0x643C90. A byte that belongs to no message comes as an Error event carrying that byte.
TEST_F(MemoryInput, ShortMessagesArrivePacked)
{
    struct Case {
        const char *what;
        Bytes in;
        std::vector<Event> out;
    };
    // In the running status row 0x3E 0x50 has no status of its own and takes the earlier 0x90,
    // giving 0x503E90. A real-time byte is delivered at once, ahead of the message it interrupts,
    // and leaves that message intact.
    const Case cases[] = {
        {"note-on", {0x90, 0x3C, 0x64}, {shortEvent(0x643C90)}},
        {"program change", {0xC2, 0x05}, {shortEvent(0x05C2)}},
        {"clock", {0xF8}, {shortEvent(0xF8)}},
        {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x50}, {shortEvent(0x643C90), shortEvent(0x503E90)}},
        {"real-time inside a message", {0x90, 0x3C, 0xF8, 0x64}, {shortEvent(0xF8), shortEvent(0x643C90)}},
        {"quarter frame", {0xF1, 0x20}, {shortEvent(0x20F1)}},
        {"system common ends running status",
         {0x90, 0x3C, 0x64, 0xF6, 0x3E},
         {shortEvent(0x643C90), shortEvent(0xF6), errorEvent(0x3E)}},
        {"stray data byte", {0x3C}, {errorEvent(0x3C)}},
        {"lone end of exclusive", {0xF7}, {errorEvent(0xF7)}},
        {"lone end of exclusive ends running status",
         {0x90, 0x3C, 0x64, 0xF7, 0x3E, 0x50},
         {shortEvent(0x643C90), errorEvent(0xF7), errorEvent(0x3E), errorEvent(0x50)}},
        {"active sensing passes (the owner filters)", {0xFE}, {shortEvent(0xFE)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case opens the input anew and closes it again, so a status remembered from one
        // case cannot complete the bytes of the next.
        openAndStart();
        ASSERT_TRUE(mem->injectInput(c.in));
        // Checked without waiting: injectInput must have made its deliveries by the time it
        // returns.
        EXPECT_EQ(received(), c.out);
        ASSERT_EQ(midiBackend().closeInput(handle), midierr::Ok);
        events.clear();
    }
}

// Walks one input through closed, opened, started, stopped, started again and closed. injectInput
// returns false whenever the bytes are not taken. The notes tried after the stop and after the
// close differ (0x3D, 0x3E), so one that slips through can be told apart.
TEST_F(MemoryInput, NothingArrivesUnlessOpenAndStarted)
{
    MidiBackend &b = midiBackend();
    EXPECT_FALSE(mem->injectInput({0x90, 0x3C, 0x64}));
    ASSERT_EQ(b.openInput(0, &callback, this, handle), midierr::Ok);
    EXPECT_EQ(mem->openInputDevice(), 0);
    EXPECT_FALSE(mem->injectInput({0x90, 0x3C, 0x64}));
    ASSERT_EQ(b.startInput(handle), midierr::Ok);
    EXPECT_TRUE(mem->injectInput({0x90, 0x3C, 0x64}));
    ASSERT_EQ(b.stopInput(handle), midierr::Ok);
    EXPECT_FALSE(mem->injectInput({0x90, 0x3D, 0x64}));
    ASSERT_EQ(b.startInput(handle), midierr::Ok);
    ASSERT_EQ(b.closeInput(handle), midierr::Ok);
    EXPECT_FALSE(mem->injectInput({0x90, 0x3E, 0x64}));

    // Bytes refused earlier must not turn up later: of all the notes tried, just the one injected
    // while started is here.
    EXPECT_EQ(received(), std::vector<Event>{shortEvent(0x643C90)});
    EXPECT_EQ(lifecycle, (std::vector<MidiInKind>{MidiInKind::Open, MidiInKind::Close}));
    EXPECT_EQ(b.startInput(handle), midierr::InvalidHandle);
}

TEST_F(MemoryInput, OpenRulesAndFailures)
{
    MidiBackend &b = midiBackend();
    mem->setInputDevices({"Keys", "Pads"});
    EXPECT_EQ(b.inputCount(), 2);
    EXPECT_EQ(b.inputName(1), "Pads");
    // Starts at a non-zero value, so the zero expected below proves that the failed open wrote it.
    MidiHandle h = 9;
    EXPECT_EQ(b.openInput(2, &callback, this, h), midierr::BadDeviceId);
    EXPECT_EQ(h, 0u);

    // AnyDevice makes the failure apply to our own port (-1) too. A failed open must not send an
    // Open notice either.
    mem->setFailure(MidiOp::InputOpen, MemoryBackend::AnyDevice, midierr::NoDriver);
    EXPECT_EQ(b.openInput(-1, &callback, this, h), midierr::NoDriver);
    EXPECT_TRUE(lifecycle.empty());
    mem->clearFailures();

    // The failure is tied to starting device 1, so opening that device still works.
    mem->setFailure(MidiOp::InputStart, 1, midierr::Unspecified);
    ASSERT_EQ(b.openInput(1, &callback, this, handle), midierr::Ok);
    // One input at a time: a second open is refused even for a different device.
    EXPECT_EQ(b.openInput(0, &callback, this, h), midierr::Allocated);
    // A failed start leaves the input open but not started, so the clock byte below is refused.
    EXPECT_EQ(b.startInput(handle), midierr::Unspecified);
    EXPECT_FALSE(mem->inputStarted());
    EXPECT_FALSE(mem->injectInput({0xF8}));
}

// Our input port stays from its first opening: closing the input and opening another device
// (or our port alone) moves only the chosen device's connection, so a source another program
// connected to the port (a clock from a patchbay) still reaches the input that opens next.
TEST_F(MemoryInput, OurPortKeepsTheConnectionsOthersMadeAcrossDevices)
{
    MidiBackend &b = midiBackend();
    mem->setInputDevices({"Keys", "Pads"});
    EXPECT_FALSE(mem->connectInputPort("Sequencer:clock")) << "no port before the first opening";
    openAndStart(0);
    ASSERT_TRUE(mem->connectInputPort("Sequencer:clock"));
    struct Step {
        int device;
        std::vector<std::string> sources;  // connected to our port once the device is open
        const char *silent;                // a source whose bytes no longer arrive
    };
    // Each step closes the device before it and opens another. The clock comes first in the list
    // because its connection has stayed, while the device's own is made anew at each opening. The
    // silent source is the device that was just closed or, in the last step, one closed earlier.
    const Step steps[] = {
        {1, {"Sequencer:clock", "Pads"}, "Keys"},
        {-1, {"Sequencer:clock"}, "Pads"},
        {0, {"Sequencer:clock", "Keys"}, "Pads"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.device);
        ASSERT_EQ(b.closeInput(handle), midierr::Ok);
        events.clear();
        openAndStart(st.device);
        EXPECT_EQ(mem->inputPortSources(), st.sources);
        // Still one registration after several openings: the port was kept, not removed and made
        // again, which would have lost the clock's connection.
        EXPECT_EQ(mem->inputPortRegistrations(), 1);
        EXPECT_TRUE(mem->injectInputFrom("Sequencer:clock", {0xF8}));
        EXPECT_FALSE(mem->injectInputFrom(st.silent, {0x90, 60, 100}));
        if (st.device >= 0)
            EXPECT_TRUE(mem->injectInputFrom(b.inputName(st.device), {0x90, 62, 100}));
        // The clock byte is injected first, then note 62 with velocity 100 if a device is open: 62
        // is 0x3E and 100 is 0x64, so it arrives packed as 0x643E90.
        std::vector<Event> want{shortEvent(0xF8)};
        if (st.device >= 0)
            want.push_back(shortEvent(0x643E90));
        EXPECT_EQ(received(), want);
    }
    ASSERT_EQ(b.closeInput(handle), midierr::Ok);
    EXPECT_TRUE(mem->inputPortRegistered()) << "closed, the port stays for the next opening";
}

// The first piece of a message comes as LongData and every further piece as LongError, even when
// the message is complete. With 4-byte buffers a 10-byte message comes as 4, 4 and 2 bytes.
TEST_F(MemoryInput, SysexIsSpreadOverTheBuffersInOrder)
{
    struct Case {
        const char *what;
        size_t buffers;
        uint32_t size;
        std::vector<Bytes> in; // injected one after the other
        std::vector<Event> out;
    };
    // A message cut by a status byte comes as LongError even in its first buffer. In the last row
    // 8 of the 12 bytes fill both buffers; the other four, and the second message, find no buffer
    // and give no event.
    const Case cases[] = {
        {"three buffers: first long data, follow-ups long error",
         3, 4, {{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}},
         {longData({0xF0, 1, 2, 3}), longError({4, 5, 6, 7}), longError({8, 0xF7})}},
        {"a message that exactly fills a buffer", 2, 4, {{0xF0, 1, 2, 0xF7}}, {longData({0xF0, 1, 2, 0xF7})}},
        {"each message starts a fresh buffer",
         3, 8, {{0xF0, 1, 0xF7, 0xF0, 2, 0xF7}},
         {longData({0xF0, 1, 0xF7}), longData({0xF0, 2, 0xF7})}},
        {"message split over two receptions", 2, 8, {{0xF0, 1}, {2, 0xF7}}, {longData({0xF0, 1, 2, 0xF7})}},
        {"real-time byte inside sysex", 1, 8, {{0xF0, 1, 0xF8, 2, 0xF7}},
         {shortEvent(0xF8), longData({0xF0, 1, 2, 0xF7})}},
        {"a status byte cuts the message short",
         2, 8, {{0xF0, 1, 2, 0x90, 0x3C, 0x64}},
         {longError({0xF0, 1, 2}), shortEvent(0x643C90)}},
        {"too few buffers: the rest of the message is lost, the next one is whole",
         2, 4, {{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7}, {0xF0, 7, 0xF7}},
         {longData({0xF0, 1, 2, 3}), longError({4, 5, 6, 7})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openAndStart();
        addBuffers(c.buffers, c.size);
        for (const Bytes &in : c.in)
            ASSERT_TRUE(mem->injectInput(in));
        const auto got = received();
        EXPECT_EQ(got, c.out);
        for (const Event &e : got)
            if (e.hdr) {
                // A delivered buffer has left the queue and is marked done but stays prepared, so
                // it can be added again without a new prepare. Its link to the next buffer is
                // cleared.
                EXPECT_EQ(e.flags & (MHDR_DONE | MHDR_INQUEUE | MHDR_PREPARED), MHDR_DONE | MHDR_PREPARED);
                EXPECT_EQ(e.hdr->next, nullptr);
            }
        // What was not delivered must still be queued. The exact-fill case adds two buffers and
        // uses one, so one remains.
        EXPECT_EQ(mem->queuedSysexBuffers(),
                  c.buffers - size_t(std::count_if(got.begin(), got.end(), [](const Event &e) { return e.hdr; })));
        // Closing has to come before the headers are cleared, because buffers that were not used
        // are still queued and the backend points to them.
        ASSERT_EQ(midiBackend().closeInput(handle), midierr::Ok);
        events.clear();
        hdrs.clear();
        storage.clear();
    }
}

// One 4-byte buffer carries a 10-byte message, since it is queued again during each delivery and
// is there for the next piece. The backend must therefore accept addSysexBuffer from inside the
// callback, in the middle of a message.
TEST_F(MemoryInput, BufferHandedBackFromTheCallbackIsUsedAgain)
{
    openAndStart();
    readdInCallback = true;
    addBuffers(1, 4);
    ASSERT_TRUE(mem->injectInput({0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}));
    EXPECT_EQ(received(),
              (std::vector<Event>{longData({0xF0, 1, 2, 3}), longError({4, 5, 6, 7}), longError({8, 0xF7})}));
    // The callback also handed the buffer back after the last piece, so it is waiting again.
    EXPECT_EQ(mem->queuedSysexBuffers(), 1u);
}

TEST_F(MemoryInput, BufferRules)
{
    openAndStart();
    MidiBackend &b = midiBackend();
    uint8_t bytes[8];
    MidiHdr hdr;
    hdr.data = bytes;
    hdr.bufferLength = sizeof bytes;
    EXPECT_EQ(b.addSysexBuffer(handle, &hdr), midierr::Unprepared);
    // `handle + 1` stands for a handle that is not open.
    EXPECT_EQ(b.prepareSysexBuffer(handle + 1, &hdr), midierr::InvalidHandle);
    ASSERT_EQ(b.prepareSysexBuffer(handle, &hdr), midierr::Ok);
    EXPECT_EQ(hdr.flags, MHDR_PREPARED);
    ASSERT_EQ(b.addSysexBuffer(handle, &hdr), midierr::Ok);
    EXPECT_EQ(hdr.flags, MHDR_PREPARED | MHDR_INQUEUE);
    // A queued buffer can be neither added again nor unprepared. The count below shows that the
    // refused add did not queue it twice.
    EXPECT_EQ(b.addSysexBuffer(handle, &hdr), midierr::StillPlaying);
    EXPECT_EQ(b.unprepareSysexBuffer(handle, &hdr), midierr::StillPlaying);
    EXPECT_EQ(mem->queuedSysexBuffers(), 1u);

    // Preparing needs a header, a data pointer and a length above zero; each is missing in turn.
    MidiHdr empty;
    EXPECT_EQ(b.prepareSysexBuffer(handle, &empty), midierr::InvalidParam);
    empty.data = bytes;
    EXPECT_EQ(b.prepareSysexBuffer(handle, &empty), midierr::InvalidParam); // length 0
    EXPECT_EQ(b.prepareSysexBuffer(handle, nullptr), midierr::InvalidParam);
    ASSERT_EQ(b.closeInput(handle), midierr::Ok); // the device lets go of `hdr` before it dies
    EXPECT_EQ(hdr.flags, MHDR_PREPARED | MHDR_DONE);
}

TEST_F(MemoryInput, StopGivesBackThePartlyFilledBufferOnly)
{
    openAndStart();
    // The message of three bytes has no end byte and sits in the first 8-byte buffer, so that
    // buffer is neither full nor finished when the stop comes.
    addBuffers(3, 8);
    ASSERT_TRUE(mem->injectInput({0xF0, 1, 2}));
    ASSERT_EQ(midiBackend().stopInput(handle), midierr::Ok);
    // The unfinished message comes back as LongError with just the bytes received. The two
    // untouched buffers stay queued for the next start, unlike after a reset.
    EXPECT_EQ(received(), std::vector<Event>{longError({0xF0, 1, 2})});
    EXPECT_EQ(mem->queuedSysexBuffers(), 2u);

    // Restarting begins clean: the old message is not continued.
    ASSERT_EQ(midiBackend().startInput(handle), midierr::Ok);
    // 3 and 0xF7 would have ended the old message. They must take no buffer now, so the count
    // stays at two, and the note after them still arrives.
    ASSERT_TRUE(mem->injectInput({3, 0xF7, 0x90, 0x3C, 0x64}));
    EXPECT_EQ(received().back(), shortEvent(0x643C90));
    EXPECT_EQ(mem->queuedSysexBuffers(), 2u);
}

// The partly filled buffer comes back first, as LongError with its bytes. The untouched ones
// follow as LongData with nothing recorded, which is how an owner tells them from a cut message.
TEST_F(MemoryInput, ResetGivesEveryBufferBackMarkedDone)
{
    openAndStart();
    addBuffers(3, 8);
    ASSERT_TRUE(mem->injectInput({0xF0, 1}));
    ASSERT_EQ(midiBackend().resetInput(handle), midierr::Ok);
    const auto got = received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], longError({0xF0, 1}));
    EXPECT_EQ(got[1], longData({}));
    EXPECT_EQ(got[2], longData({}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].hdr, &hdrs[i]); // in the order they were added
        EXPECT_EQ(hdrs[i].flags, MHDR_DONE | MHDR_PREPARED);
    }
    EXPECT_EQ(mem->queuedSysexBuffers(), 0u);
    EXPECT_FALSE(mem->injectInput({0xF8})); // reset also stops
}

// Unlike a reset, closing reports no buffer through the callback. The owner learns that they are
// free from the done flag in the headers, and the last thing it hears is Close.
TEST_F(MemoryInput, CloseReleasesQueuedBuffersWithoutCallbacks)
{
    openAndStart();
    addBuffers(2, 8);
    ASSERT_EQ(midiBackend().closeInput(handle), midierr::Ok);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(lifecycle.back(), MidiInKind::Close);
    for (MidiHdr &h : hdrs) {
        EXPECT_EQ(h.flags, MHDR_DONE | MHDR_PREPARED);
        EXPECT_EQ(h.next, nullptr);
    }
    // The device is free again, and the buffers can be reused on it.
    ASSERT_EQ(midiBackend().openInput(-1, &callback, this, handle), midierr::Ok);
    // Added on a new handle without another prepare: the prepared flag lives in the header and
    // outlasts the close.
    EXPECT_EQ(midiBackend().addSysexBuffer(handle, &hdrs[0]), midierr::Ok);
    EXPECT_EQ(midiBackend().closeInput(handle), midierr::Ok);
    EXPECT_EQ(midiBackend().unprepareSysexBuffer(handle, &hdrs[0]), midierr::InvalidHandle);
}

TEST_F(MemoryInput, TimestampsCountFromStart)
{
    openAndStart();
    ASSERT_TRUE(mem->injectInput({0xF8}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(mem->injectInput({0xF8}));
    const auto got = received();
    ASSERT_EQ(got.size(), 2u);
    // The first byte comes right after the start, so its stamp in milliseconds is near zero. A
    // clock counting from any much earlier moment would fail here.
    EXPECT_LT(got[0].time, 20u);
    // Allows 5 ms less than the sleep of 20, for rounding. There is no upper limit, as a busy
    // machine can sleep longer.
    EXPECT_GE(got[1].time, got[0].time + 15);
}

// Input arrives on a foreign thread while the owner hands sysex buffers back: nothing is
// lost or reordered (run under the sanitizers too).
TEST_F(MemoryInput, ForeignThreadInputWhileBuffersAreHandedBack)
{
    openAndStart();
    addBuffers(4, 16);
    constexpr int Messages = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < Messages; ++i) {
            // Note and velocity encode the running number, so the order can be checked afterwards:
            // 300 gives note 44 and velocity 3. The velocity runs from 1 to 127 and is never 0.
            const uint8_t note[3] = {0x90, uint8_t(i & 127), uint8_t(1 + (i >> 7) % 127)};
            mem->injectInput(note, 3);
            if (i % 100 == 0) {
                // These 18 bytes do not fit one 16-byte buffer, so a message needs two and the
                // queue is worked hard.
                const uint8_t sysex[] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xF7};
                mem->injectInput(sysex, sizeof sysex);
            }
        }
        done = true;
    });
    size_t seen = 0;
    // `done` is read before the size: once it is true every event has been recorded, so the size
    // is final. Read the other way round, the loop could end with events still unseen.
    while (!done || seen < received().size()) {
        std::vector<MidiHdr *> back;
        {
            // The lock covers only the collecting. The buffers are handed back after it is
            // released, because the callback takes the same lock on the producer's thread.
            std::lock_guard lock(mutex);
            for (; seen < events.size(); ++seen)
                if (events[seen].hdr)
                    back.push_back(events[seen].hdr);
        }
        for (MidiHdr *h : back)
            ASSERT_EQ(midiBackend().addSysexBuffer(handle, h), midierr::Ok);
        std::this_thread::yield();
    }
    producer.join();
    // Counts the notes and rebuilds each expected message from its number, so a lost, doubled or
    // swapped note fails at its place. Sysex events are skipped.
    int next = 0;
    for (const Event &e : received())
        if (e.kind == MidiInKind::Data) {
            EXPECT_EQ(e.data, packShortMessage(0x90, uint8_t(next & 127), uint8_t(1 + (next >> 7) % 127)));
            ++next;
        }
    EXPECT_EQ(next, Messages);
}

// ---- bytes queued by a real-time thread

namespace {

// A port fed through `receive`, as JACK's process callback feeds it. Its callback notes each
// delivery and the thread it came on, and can be held inside a delivery, which holds the
// port's own thread, so that what is received meanwhile stays queued.
class QueuedInput : public ::testing::Test {
protected:
    // The thread is kept beside the event so a test can prove where the callback ran.
    struct Delivery {
        Event event;
        std::thread::id thread;
    };

    // Works on a MidiInputPort directly, with no backend in between; 7 is just the handle it
    // reports. One buffer is queued and never handed back, so a test has room for a single sysex
    // message.
    void SetUp() override
    {
        port.open(7, &callback, this);
        // 131072 bytes, so that all a full ring can hold fits in one buffer and a long message
        // comes back in one piece. That leaves room for 32 chunks of 4000 bytes plus the three
        // bytes before them.
        storage.assign(1u << 17, 0xEE);
        hdr.data = storage.data();
        hdr.bufferLength = uint32_t(storage.size());
        ASSERT_EQ(port.prepare(&hdr), midierr::Ok);
        ASSERT_EQ(port.add(&hdr), midierr::Ok);
        ASSERT_EQ(port.start(), midierr::Ok);
    }
    void TearDown() override
    {
        // First let the port's thread out of the callback, where a test that failed early may have
        // left it; it would otherwise loop there for good while the port is closed.
        release();
        port.close();
    }

    static void callback(MidiHandle, MidiInKind kind, void *user, uintptr_t p1, uint32_t p2)
    {
        auto *self = static_cast<QueuedInput *>(user);
        if (kind == MidiInKind::Open || kind == MidiInKind::Close)
            return;
        Delivery d{makeEvent(kind, 0), std::this_thread::get_id()};
        d.event.time = p2;
        if (kind == MidiInKind::LongData || kind == MidiInKind::LongError) {
            const auto *h = reinterpret_cast<const MidiHdr *>(p1);
            d.event.sysex.assign(h->data, h->data + h->bytesRecorded);
        } else {
            d.event.data = uint32_t(p1);
        }
        {
            std::lock_guard lock(self->mutex);
            self->deliveries.push_back(std::move(d));
        }
        // Set after the event is recorded and the lock is released, so a test can read the
        // deliveries while the thread is held. It is not cleared again, so hold() has to come
        // before any other delivery in a test.
        self->inside = true;
        while (self->holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // False means the port did not take the bytes: it is stopped, or its ring has no room.
    bool receive(const Bytes &b) { return port.receive(b.data(), b.size()); }
    // Holds the port's thread inside the delivery of a clock message.
    void hold()
    {
        // Set before the clock is sent, or the callback could run through before it is asked to
        // wait. The clock is therefore the first event in every test that holds.
        holding = true;
        ASSERT_TRUE(receive({0xF8}));
        ASSERT_TRUE(waitUntil([&] { return inside.load(); }));
    }
    void release() { holding = false; }
    // Polls every millisecond and gives up after ten seconds, so a delivery that never comes fails
    // the test and does not hang it.
    template <class Pred>
    static bool waitUntil(Pred pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred())
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    // Waits for at least `n`, so surplus events do not end in a time-out but show up when the test
    // compares the list.
    bool delivered(size_t n)
    {
        return waitUntil([&] {
            std::lock_guard lock(mutex);
            return deliveries.size() >= n;
        });
    }
    // Copies the list and leaves it in place.
    std::vector<Delivery> taken()
    {
        std::lock_guard lock(mutex);
        return deliveries;
    }
    static std::vector<Event> eventsOf(const std::vector<Delivery> &d)
    {
        std::vector<Event> e;
        for (const Delivery &x : d)
            e.push_back(x.event);
        return e;
    }

    MidiInputPort port;
    Bytes storage;
    MidiHdr hdr;
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    // Atomic because the test's thread and the port's thread share them without the mutex.
    std::atomic<bool> holding{false}, inside{false};
};

} // namespace

TEST_F(QueuedInput, ArrivesInOrderOnThePortsOwnThread)
{
    // Messages split over receptions, running status across them, sysex between.
    const std::vector<Bytes> receptions = {
        {0x90, 0x3C}, {0x64, 0x3E, 0x50}, {0xF0, 1, 2}, {3, 0xF7, 0xB1, 64}, {127, 0xF8}, {0x80, 0x3C, 0},
    };
    // 0x3E 0x50 follows a finished note-on and reuses its 0x90. The controller split after 64 is
    // completed by 127: 0x40 and 0x7F give 0x7F40B1.
    const std::vector<Event> want = {
        shortEvent(0x643C90), shortEvent(0x503E90), longData({0xF0, 1, 2, 3, 0xF7}),
        shortEvent(0x7F40B1), shortEvent(0xF8), shortEvent(0x003C80),
    };
    std::thread producer([&] {
        for (const Bytes &r : receptions)
            EXPECT_TRUE(receive(r));
    });
    // Read before the join, since a joined thread no longer reports its id.
    const std::thread::id producerId = producer.get_id();
    producer.join();
    // receive only queues the bytes, so the test has to wait for the port's thread to deliver
    // them.
    ASSERT_TRUE(delivered(want.size()));
    const std::vector<Delivery> got = taken();
    EXPECT_EQ(eventsOf(got), want);
    for (const Delivery &d : got) {
        EXPECT_NE(d.thread, producerId) << "delivered on the receiving thread";
        EXPECT_NE(d.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(port.lostReceptions(), 0u);
}

// Bytes are stamped when they are received, not when the port's thread gets to them; a stop
// delivers what was received before it, and nothing after it.
TEST_F(QueuedInput, StampedAtReceptionAndDeliveredBeforeTheStopReturns)
{
    // With the port's thread held, both notes wait in the ring and are delivered close together.
    // Stamps taken at delivery would hardly differ; stamps taken at reception keep the 30 ms
    // between them.
    hold();
    ASSERT_TRUE(receive({0x90, 0x3C, 0x64}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(receive({0x90, 0x3E, 0x64}));
    // Stopped from a second thread, because the stop has to wait for the held delivery while this
    // thread releases it. Whichever of the two comes first, the result must be the same.
    std::thread stopper([&] { EXPECT_EQ(port.stop(), midierr::Ok); });
    release();
    stopper.join();
    // Read without waiting, as everything received before the stop must be delivered once it has
    // returned.
    const std::vector<Delivery> got = taken();
    ASSERT_EQ(eventsOf(got), (std::vector<Event>{shortEvent(0xF8), shortEvent(0x643C90), shortEvent(0x643E90)}));
    EXPECT_GE(got[2].event.time, got[1].event.time + 25);
    EXPECT_FALSE(receive({0x90, 0x40, 0x64})) << "stopped";
}

// While the port's thread is held the ring fills: receptions that find no room are lost and
// counted, and the sysex message they cut is handed back as unfinished, never continued.
TEST_F(QueuedInput, AFullRingLosesReceptionsAndCutsTheMessage)
{
    hold();
    ASSERT_TRUE(receive({0xF0, 1, 2}));
    // 0x05 is a data byte, so every chunk continues the open sysex message.
    const Bytes chunk(4000, 0x05);
    size_t chunks = 0;
    // Ends with the first chunk refused, which is why exactly one loss is counted below. The
    // number of chunks depends on the ring's size and is not assumed.
    while (receive(chunk))
        ++chunks;
    ASSERT_GT(chunks, 0u);
    EXPECT_EQ(port.lostReceptions(), 1u);
    EXPECT_FALSE(receive(chunk)) << "still full";
    EXPECT_EQ(port.lostReceptions(), 2u);
    release();
    // The rest of the message, and a note: the rest is not glued to what came before the loss.
    ASSERT_TRUE(waitUntil([&] { return receive({0x06, 0xF7, 0x90, 0x3C, 0x64}); }));
    // Five events: the clock that held the thread, the cut message, the two stray bytes 0x06 and
    // 0xF7, and the note.
    ASSERT_TRUE(delivered(5));
    Bytes sysex{0xF0, 1, 2};
    sysex.insert(sysex.end(), chunks * chunk.size(), 0x05);
    const std::vector<Event> got = eventsOf(taken());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], shortEvent(0xF8));
    EXPECT_EQ(got[1].kind, MidiInKind::LongError);
    // Compared as a plain truth value so that a failure prints two sizes and not many thousands of
    // bytes.
    EXPECT_TRUE(got[1].sysex == sysex) << got[1].sysex.size() << " bytes handed back of " << sysex.size();
    EXPECT_EQ(got[2], errorEvent(0x06));
    EXPECT_EQ(got[3], errorEvent(0xF7));
    EXPECT_EQ(got[4], shortEvent(0x643C90));
}
