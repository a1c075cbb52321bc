// Whether this system lets a thread of ours run real-time at all, for the tests that check which
// threads do (tried on a thread that ends, so the caller stays as it is).
#pragma once

#include <sched.h>

#include <thread>

inline bool realtimeAllowedHere()
{
    bool ok = false;
    std::thread([&] {
        sched_param sp{};
        sp.sched_priority = 1;
        ok = sched_setscheduler(0, SCHED_FIFO, &sp) == 0;
    }).join();
    return ok;
}
