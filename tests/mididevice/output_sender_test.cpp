// The output's sender over sinks that refuse, take part of what they are offered, go away for
// a while or stall: every message goes out at most once and in order, and no note that sounds
// on the wire is left without its note-off.
#include "mididevice/MidiMessage.h"
#include "mididevice/OutputSender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Msgs = std::vector<uint32_t>;

uint32_t on(int chan, int note) { return packShortMessage(uint8_t(0x90 + chan - 1), uint8_t(note), 100); }
uint32_t off(int chan, int note) { return packShortMessage(uint8_t(0x80 + chan - 1), uint8_t(note), 0); }

// Records what it takes; `policy` (offered count, call number) says how many it takes, and may
// block to stand for a stalled system.
class ScriptedSink : public MidiSink {
public:
    std::function<size_t(size_t, int)> policy;
    std::atomic<int> calls{0};

    size_t write(const uint32_t *messages, size_t count) override
    {
        const int call = calls++;
        const size_t take = std::min(count, policy ? policy(count, call) : count);
        std::lock_guard lock(mutex_);
        wire_.insert(wire_.end(), messages, messages + take);
        return take;
    }
    size_t takeBack(uint32_t *messages, size_t max) override
    {
        std::lock_guard lock(mutex_);
        const size_t n = std::min(max, back_.size());
        std::copy(back_.begin(), back_.begin() + std::ptrdiff_t(n), messages);
        back_.erase(back_.begin(), back_.begin() + std::ptrdiff_t(n));
        return n;
    }
    // The last `n` messages it took did not reach the wire after all.
    void loseLast(size_t n)
    {
        std::lock_guard lock(mutex_);
        back_.insert(back_.end(), wire_.end() - std::ptrdiff_t(n), wire_.end());
    }
    Msgs wire()
    {
        std::lock_guard lock(mutex_);
        return wire_;
    }

private:
    std::mutex mutex_;
    Msgs wire_;
    Msgs back_;
};

bool push(OutputSender &s, std::initializer_list<uint32_t> msgs, bool reset = false)
{
    const Msgs v(msgs);
    return s.push(v.data(), v.size(), reset);
}

// Waits until the sender has nothing queued or owed (at most two seconds).
void settle(OutputSender &s)
{
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!s.empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(5ms);
}

SenderTiming fast()
{
    SenderTiming t;
    t.retryFor = 100ms;
    return t;
}

} // namespace

// A sink that refuses its first sends, or takes only the first half of what it is offered:
// the chord and its release reach the wire once each, in order.
TEST(OutputSender, RefusedOrHalfTakenSendsGoOutOnceInOrder)
{
    struct Case {
        const char *name;
        std::function<size_t(size_t, int)> policy;
    };
    const Case cases[] = {
        {"refuses its first five sends", [](size_t n, int call) { return call < 5 ? 0 : n; }},
        {"takes half of its first five", [](size_t n, int call) { return call < 5 ? n / 2 : n; }},
        {"takes one at a time", [](size_t, int) { return size_t(1); }},
    };
    const Msgs chord = {on(4, 64), on(4, 55), on(4, 60), off(4, 64), off(4, 55), off(4, 60)};
    for (const Case &c : cases) {
        auto sink = std::make_shared<ScriptedSink>();
        sink->policy = c.policy;
        // The sink refuses briefly: however slowly this machine runs the retries, the sender
        // must not take it as gone.
        SenderTiming t;
        t.retryFor = 60s;
        OutputSender s(sink, t);
        ASSERT_TRUE(s.push(chord.data(), chord.size())) << c.name;
        settle(s);
        EXPECT_EQ(sink->wire(), chord) << c.name;
    }
}

// A sink gone for longer than the sender waits: what was queued meanwhile is dropped (a late
// note-on would now be wrong), but the note that sounded gets its note-off, once, when the
// sink is back; a note-off for a note that never reached the wire does not go out.
TEST(OutputSender, SinkBackAfterALongRefusalReleasesWhatStillSounds)
{
    auto sink = std::make_shared<ScriptedSink>();
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> away{false};
    // The times of the second refused offer and of the latest one.
    std::atomic<int> refusals{0};
    std::atomic<Clock::time_point> second{}, latest{};
    sink->policy = [&](size_t n, int) -> size_t {
        if (!away.load())
            return n;
        const auto now = Clock::now();
        if (++refusals == 2)
            second = now;
        latest = now;
        return 0;
    };
    const SenderTiming t = fast();
    OutputSender s(sink, t);
    push(s, {on(1, 60), on(1, 67)});
    settle(s);
    away = true;
    push(s, {on(1, 64)});
    push(s, {off(1, 60)});
    push(s, {off(1, 64)});
    // Away until the sender has been refused for longer than it waits, as it sees it: its wait
    // starts no later than the second refused offer.
    const auto limit = Clock::now() + 10s;
    while (!(refusals.load() > 2 && latest.load() - second.load() >= t.retryFor) && Clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    away = false;
    settle(s);
    EXPECT_EQ(sink->wire(), (Msgs{on(1, 60), on(1, 67), off(1, 60), off(1, 67)}));
    // The port goes on as before.
    push(s, {on(2, 50), off(2, 50), off(2, 51)});
    settle(s);
    const Msgs wire = sink->wire();
    EXPECT_EQ(Msgs(wire.end() - 2, wire.end()), (Msgs{on(2, 50), off(2, 50)}));
}

// A sink that stalls for a while: the queue fills and later sends are refused at the port.
// The note-offs among them are not lost: the notes that sound are released after what was
// queued before them, a note whose note-on found no room is not; a refused reset is owed whole.
TEST(OutputSender, StalledSinkWithAFullQueueStillReleases)
{
    Msgs reset; // what sounds when the reset is refused, then every channel's controllers
    for (int c = 1; c <= 16; ++c) {
        if (c == 1)
            reset.push_back(off(1, 60));
        for (int n = 40; c == 2 && n < 47; ++n)
            reset.push_back(off(2, n));
        reset.push_back(packShortMessage(uint8_t(0xB0 + c - 1), 64, 0));
        reset.push_back(packShortMessage(uint8_t(0xB0 + c - 1), 123, 0));
    }
    struct Case {
        const char *name;
        Msgs late;  // refused at the port while the sink stalls
        bool reset;
        Msgs released;
    };
    const Case cases[] = {
        {"note-offs", {on(3, 70), off(3, 70), off(2, 41), off(1, 60)}, false, {off(1, 60), off(2, 41)}},
        {"a reset", {off(1, 60)}, true, reset},
    };
    for (const Case &c : cases) {
        auto sink = std::make_shared<ScriptedSink>();
        std::atomic<bool> stalled{false}, release{false};
        sink->policy = [&](size_t n, int call) {
            if (call == 0) {
                stalled = true;
                while (!release.load())
                    std::this_thread::sleep_for(1ms);
            }
            return n;
        };
        SenderTiming t = fast();
        t.capacity = 8;
        OutputSender s(sink, t);
        push(s, {on(1, 60)});
        while (!stalled.load())
            std::this_thread::sleep_for(1ms);
        Msgs want = {on(1, 60)};
        for (int n = 40; n < 47; ++n) { // the queue holds the stalled note-on and seven more
            ASSERT_TRUE(push(s, {on(2, n)})) << c.name << " " << n;
            want.push_back(on(2, n));
        }
        EXPECT_FALSE(s.push(c.late.data(), c.late.size(), c.reset)) << c.name;
        std::this_thread::sleep_for(200ms); // longer than the sender waits on a refusing sink
        release = true;
        settle(s);
        want.insert(want.end(), c.released.begin(), c.released.end());
        EXPECT_EQ(sink->wire(), want) << c.name;
    }
}

// What the sink took but could not play after all (its MIDI system went away with it, or it
// waited too long to go out) is given back: a note-off among it is owed and goes before what
// is sent next; a note-on among it sounded nothing, so its later note-off is not sent.
TEST(OutputSender, WhatTheSinkGivesBackIsOwed)
{
    struct Case {
        const char *name;
        Msgs lost;  // taken, then given back
        Msgs after; // sent once the sink is back
        Msgs wire;  // what the sink is offered after the loss
    };
    const Case cases[] = {
        {"a note-off", {off(1, 60)}, {on(2, 50)}, {off(1, 60), on(2, 50)}},
        {"a note-on and its note-off", {on(1, 64), off(1, 64)}, {on(2, 50)}, {on(2, 50)}},
        {"a note-on", {on(1, 64)}, {off(1, 64), on(2, 50)}, {on(2, 50)}},
        {"a note-off and a note-on", {off(1, 60), on(1, 64)}, {off(1, 64), on(2, 50)}, {off(1, 60), on(2, 50)}},
    };
    for (const Case &c : cases) {
        auto sink = std::make_shared<ScriptedSink>();
        OutputSender s(sink, fast());
        push(s, {on(1, 60), on(1, 62)});
        settle(s);
        ASSERT_TRUE(s.push(c.lost.data(), c.lost.size())) << c.name;
        settle(s);
        sink->loseLast(c.lost.size());
        const size_t before = sink->wire().size();
        ASSERT_TRUE(s.push(c.after.data(), c.after.size())) << c.name;
        settle(s);
        const Msgs wire = sink->wire();
        EXPECT_EQ(Msgs(wire.begin() + std::ptrdiff_t(before), wire.end()), c.wire) << c.name;
    }
}
