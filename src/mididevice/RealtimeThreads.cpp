/*
 * Asks the system for SCHED_FIFO on the calling thread, unless the environment variable is exactly
 * "0", and notes in one process-wide flag that some thread got it.
 */
#include "mididevice/RealtimeThreads.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {
std::atomic<bool> grantedOnce{false};
}

namespace realtime {

bool request(int priority)
{
    const char *env = std::getenv("QUORVANTIX_REALTIME");
    if (env && std::strcmp(env, "0") == 0)
        return false;
#if defined(__linux__)
    sched_param sp{};
    sp.sched_priority = priority;
    // Pid 0: the calling thread alone.
    if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &sp) == 0) {
        // Set on success and not cleared here, so a later refusal leaves granted() true.
        grantedOnce.store(true, std::memory_order_release);
        return true;
    }
#endif
    return false;
}

bool granted() { return grantedOnce.load(std::memory_order_acquire); }

}  // namespace realtime
