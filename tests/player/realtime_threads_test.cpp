// The threads that keep the music's time share the clock's real-time scheduling, and only they:
// the output's sender follows the clock whether it was made before or after the clock asked, a
// thread started by the clock's thread begins as an ordinary one, and QUORVANTIX_REALTIME=0 leaves
// every thread ordinary. Each case runs in a process of its own: the request holds for the
// process's life.
#include "common/RealtimeAllowed.h"
#include "mididevice/MidiMessage.h"
#include "mididevice/OutputSender.h"
#include "player/PlayerClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <sched.h>

namespace {

struct SchedOf {
    int policy = -1;
    int priority = -1;
    bool operator==(const SchedOf &) const = default;
};

SchedOf schedOfThisThread()
{
    sched_param sp{};
    sched_getparam(0, &sp);
    return {sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, sp.sched_priority};
}

// Notes the scheduling of the thread that hands it messages.
class SchedSink : public MidiSink {
public:
    std::atomic<bool> wrote{false};
    SchedOf seen;
    size_t write(const uint32_t *, size_t count) override
    {
        if (!wrote.load()) {
            seen = schedOfThisThread();
            wrote.store(true);
        }
        return count;
    }
};

struct ThreadCase {
    const char *name;
    bool senderFirst;  // the sender is made before the clock asks (an output opened at start)
    bool optOut;       // QUORVANTIX_REALTIME=0
};

const ThreadCase kThreadCases[] = {
    {"sender made before the clock asks", true, false},
    {"sender made after the clock asks", false, false},
    {"real-time turned off", true, true},
};

std::string showSched(SchedOf s) { return std::to_string(s.policy) + "/" + std::to_string(s.priority); }

// The process's exit code: 0 when every thread runs as it should.
int runThreadCase(const ThreadCase &c)
{
    if (c.optOut)
        setenv("QUORVANTIX_REALTIME", "0", 1);
    auto sink = std::make_shared<SchedSink>();
    std::unique_ptr<OutputSender> sender;
    if (c.senderFirst)
        sender = std::make_unique<OutputSender>(sink);
    const bool granted = requestRealtimeClock();
    const SchedOf clock = schedOfThisThread();
    if (granted != (clock.policy == SCHED_FIFO) || granted == c.optOut) {
        std::fprintf(stderr, "the clock's thread runs %s (granted %d)\n", showSched(clock).c_str(), int(granted));
        return 1;
    }
    if (!c.senderFirst)
        sender = std::make_unique<OutputSender>(sink);
    SchedOf started;
    std::thread([&] { started = schedOfThisThread(); }).join();
    const uint32_t note = packShortMessage(0x90, 60, 100);
    sender->push(&note, 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sink->wrote.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int failed = 0;
    if (!sink->wrote.load()) {
        std::fprintf(stderr, "the sender never wrote\n");
        return 2;
    }
    if (!(sink->seen == clock)) {
        std::fprintf(stderr, "the sender runs %s, the clock %s\n", showSched(sink->seen).c_str(), showSched(clock).c_str());
        failed |= 4;
    }
    if (started.policy != SCHED_OTHER) {
        std::fprintf(stderr, "a thread the clock's thread started runs %s\n", showSched(started).c_str());
        failed |= 8;
    }
    return failed;
}

TEST(RealtimeThreads, TheSenderAloneFollowsTheClock)
{
    if (!realtimeAllowedHere())
        GTEST_SKIP() << "this system gives no real-time scheduling";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ThreadCase &c : kThreadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(::_exit(runThreadCase(c)), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
