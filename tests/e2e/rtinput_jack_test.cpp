// The program's MIDI input on JACK's real-time thread: while an outside keyboard sends notes,
// clock and sysex, the process callback of the program's input client neither allocates nor
// frees memory nor takes a lock, and everything it read reaches the program's input queue whole
// and in order.
#include "e2e/program_output.h"
#include "e2e/rt_watch.h"
#include "mididevice/MidiMessage.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace std::chrono;

namespace {

class RealTimeInput : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (Form1->MidiInput1)
            Form1->MidiInput1->FlushQueue();
    }

    // What the keyboard plays: notes struck and released with a clock between, and a sysex
    // message now and then, long enough to fill several of JACK's events' worth of bytes.
    static std::vector<Bytes> performance()
    {
        std::vector<Bytes> m;
        for (int i = 0; i < 48; ++i) {
            m.push_back({0x90, uint8_t(36 + i), uint8_t(1 + i)});
            m.push_back({0xF8});
            m.push_back({0x80, uint8_t(36 + i), 0});
            if (i % 8 == 0) {
                Bytes sysex{0xF0, 0x7D};
                for (int k = 0; k < 300; ++k)
                    sysex.push_back(uint8_t((i + k) & 0x7F));
                sysex.push_back(0xF7);
                m.push_back(sysex);
            }
        }
        return m;
    }

    // Everything in the program's input queue, as the bytes of each message.
    static std::vector<Bytes> takeQueue(TMidiInput &input)
    {
        std::vector<Bytes> got;
        while (TMyMidiEvent *e = input.GetMidiEvent()) {
            if (e->MidiMessage == 0xF0) {
                got.emplace_back(e->Sysex, e->Sysex + e->SysexLength);
            } else {
                const Bytes all{e->MidiMessage, e->Data1, e->Data2};
                got.emplace_back(all.begin(), all.begin() + std::max(1, shortMessageLength(e->MidiMessage)));
            }
            delete e;
        }
        return got;
    }
};

}  // namespace

TEST_F(RealTimeInput, TheProcessCallbackNeitherAllocatesNorLocks)
{
    ASSERT_TRUE(rtwatch::active()) << "the program's JACK clients were not watched";
    const std::string keysName = unique("qv-rt-keys");
    OutsideSender keys(keysName);
    ASSERT_TRUE(takeInputFrom(keysName, false));
    const std::string inClient = client + " In";
    ASSERT_TRUE(waitFor([&] { return rtwatch::of(inClient).cycles > 20; }))
        << inClient << ": its process callback never ran under the watch";
    TMidiInput &input = *Form1->MidiInput1;

    const std::vector<Bytes> sent = performance();
    bool whole = false;
    for (int attempt = 1; attempt <= Attempts && !whole; ++attempt) {
        input.FlushQueue();
        const rtwatch::Counts before = rtwatch::of(inClient);
        for (const Bytes &m : sent) {
            keys.out.sendMessage(m.data(), m.size());
            std::this_thread::sleep_for(microseconds(500));  // spread over many periods
        }
        // No event loop runs meanwhile: what arrives stays in the input's queue.
        waitFor([&] { return (rtwatch::of(inClient) - before).events >= sent.size(); });
        waitFor([&] { return input.MessageCount() >= sent.size(); }, milliseconds(2000));
        const rtwatch::Counts during = rtwatch::of(inClient) - before;
        const std::vector<Bytes> got = takeQueue(input);

        SCOPED_TRACE("attempt " + std::to_string(attempt));
        EXPECT_GT(during.events, 0u) << "nothing arrived at the input client";
        EXPECT_EQ(during.allocs, 0u) << "allocations in " << during.cycles << " periods that read " << during.events
                                     << " events";
        EXPECT_EQ(during.frees, 0u);
        EXPECT_EQ(during.locks, 0u) << "locks taken in " << during.cycles << " periods that read " << during.events
                                    << " events";
        if (during.events < sent.size()) {
            std::fprintf(stderr, "attempt %d: JACK carried %llu of %zu messages\n", attempt,
                         (unsigned long long)during.events, sent.size());
            continue;  // JACK lost a period on a loaded machine: try again
        }
        EXPECT_EQ(got, sent) << "the queue holds what the input read, in order";
        whole = true;
    }
    EXPECT_TRUE(whole) << "no attempt carried every message to the input client";
}
