// The stand-ins rt_watch.h describes. Allocation goes to the C library's own entry points
// (__libc_*); locking and JACK's functions to the next definition in the search order.
#include "e2e/rt_watch.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

extern "C" {
void *__libc_malloc(size_t) noexcept;
void *__libc_calloc(size_t, size_t) noexcept;
void *__libc_realloc(void *, size_t) noexcept;
void *__libc_memalign(size_t, size_t) noexcept;
void __libc_free(void *) noexcept;
}

namespace {

// One registered callback with its tallies. The counters are atomic because the callback's thread
// adds to them while a test thread reads them through of().
struct WatchSlot {
    char name[128] = {};
    JackProcessCallback callback = nullptr;
    void *arg = nullptr;
    std::atomic<uint64_t> cycles{0}, events{0}, allocs{0}, frees{0}, locks{0};
};

// Enough for every client a test program opens in one run; later ones are not watched.
constexpr int MaxWatchSlots = 512;
WatchSlot watchSlots[MaxWatchSlots];
// Counts registrations, not filled slots, so it can pass MaxWatchSlots; readers must clamp it.
std::atomic<int> watchSlotsUsed{0};
std::atomic<bool> watchCallbacksSet{false};

// The client whose process callback runs on this thread, if any.
thread_local WatchSlot *watchedNow = nullptr;

// Runs inside malloc and the lock functions, so it must neither allocate nor lock. Outside a
// watched callback the thread's pointer is null and nothing is counted.
void countWatched(std::atomic<uint64_t> WatchSlot::*what)
{
    if (WatchSlot *s = watchedNow)
        (s->*what).fetch_add(1, std::memory_order_relaxed);
}

// The definition after ours; looked up once (dlsym neither allocates through us in a way that
// recurses nor takes a lock through the public functions).
template <class Fn>
Fn nextDefinition(std::atomic<Fn> &cache, const char *name)
{
    Fn f = cache.load(std::memory_order_acquire);
    // Threads that arrive together may each do the lookup; they store the same pointer, so no lock
    // is needed.
    if (!f) {
        f = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_release);
    }
    return f;
}

// JACK gets this in place of the client's callback, with the slot as its argument. Work the
// callback hands to another thread is not counted, since the marker is per thread.
int watchedProcessCallback(jack_nframes_t frames, void *arg)
{
    auto *s = static_cast<WatchSlot *>(arg);
    WatchSlot *outer = watchedNow;
    watchedNow = s;
    const int rc = s->callback(frames, s->arg);
    // Puts back the earlier value, normally null, so what the thread does between periods is not
    // charged to the client.
    watchedNow = outer;
    s->cycles.fetch_add(1, std::memory_order_relaxed);
    return rc;
}

}  // namespace

namespace rtwatch {

// A client that set its callback twice holds two slots: 20 and 5 cycles add up to 25. An unknown
// name gives zeros.
Counts of(const std::string &client)
{
    Counts c;
    const int used = std::min(watchSlotsUsed.load(), MaxWatchSlots);
    for (int i = 0; i < used; ++i) {
        const WatchSlot &s = watchSlots[i];
        if (client != s.name)
            continue;
        c.cycles += s.cycles.load();
        c.events += s.events.load();
        c.allocs += s.allocs.load();
        c.frees += s.frees.load();
        c.locks += s.locks.load();
    }
    return c;
}

bool active()
{
    return watchCallbacksSet.load();
}

}  // namespace rtwatch

extern "C" {

int jack_set_process_callback(jack_client_t *client, JackProcessCallback callback, void *arg)
{
    using Fn = int (*)(jack_client_t *, JackProcessCallback, void *);
    // The constant initializer means this static needs no run-time guard, which could take a lock
    // of its own.
    static std::atomic<Fn> real{nullptr};
    watchCallbacksSet.store(true);
    const int index = watchSlotsUsed.fetch_add(1);
    if (index >= MaxWatchSlots || !callback)
        return nextDefinition(real, "jack_set_process_callback")(client, callback, arg);
    // The slot is filled before JACK learns of it, because the callback may run as soon as it is
    // registered. Slots are never reused, so the pointer stays valid.
    WatchSlot &s = watchSlots[index];
    // Copies at most 127 characters; the zeroed last byte ends a longer name.
    std::strncpy(s.name, jack_get_client_name(client), sizeof s.name - 1);
    s.callback = callback;
    s.arg = arg;
    return nextDefinition(real, "jack_set_process_callback")(client, &watchedProcessCallback, &s);
}

int jack_midi_event_get(jack_midi_event_t *event, void *buffer, uint32_t index)
{
    using Fn = int (*)(jack_midi_event_t *, void *, uint32_t);
    static std::atomic<Fn> real{nullptr};
    const int rc = nextDefinition(real, "jack_midi_event_get")(event, buffer, index);
    // Only a successful read counts as an event.
    if (rc == 0)
        countWatched(&WatchSlot::events);
    return rc;
}

void *malloc(size_t n) noexcept
{
    countWatched(&WatchSlot::allocs);
    return __libc_malloc(n);
}

void *calloc(size_t n, size_t size) noexcept
{
    countWatched(&WatchSlot::allocs);
    return __libc_calloc(n, size);
}

void *realloc(void *p, size_t n) noexcept
{
    // Counts as one allocation and no free, even when the block moves.
    countWatched(&WatchSlot::allocs);
    return __libc_realloc(p, n);
}

void *memalign(size_t alignment, size_t n) noexcept
{
    countWatched(&WatchSlot::allocs);
    return __libc_memalign(alignment, n);
}

void *aligned_alloc(size_t alignment, size_t n) noexcept
{
    countWatched(&WatchSlot::allocs);
    return __libc_memalign(alignment, n);
}

int posix_memalign(void **out, size_t alignment, size_t n) noexcept
{
    countWatched(&WatchSlot::allocs);
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. On either error *out is left as it was.
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = __libc_memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void *p) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (p)
        countWatched(&WatchSlot::frees);
    __libc_free(p);
}

// Each lock function counts, then calls the C library's own.
#define QV_WATCHED_LOCK(name, type)                                   \
    int name(type *lock) noexcept                                     \
    {                                                                 \
        static std::atomic<int (*)(type *)> real{nullptr};            \
        countWatched(&WatchSlot::locks);                                          \
        return nextDefinition(real, #name)(lock);                               \
    }
// The count comes before the call, so a try-lock that fails is counted too.
QV_WATCHED_LOCK(pthread_mutex_lock, pthread_mutex_t)
QV_WATCHED_LOCK(pthread_mutex_trylock, pthread_mutex_t)
QV_WATCHED_LOCK(pthread_rwlock_rdlock, pthread_rwlock_t)
QV_WATCHED_LOCK(pthread_rwlock_wrlock, pthread_rwlock_t)
QV_WATCHED_LOCK(pthread_rwlock_tryrdlock, pthread_rwlock_t)
QV_WATCHED_LOCK(pthread_rwlock_trywrlock, pthread_rwlock_t)
QV_WATCHED_LOCK(pthread_spin_lock, pthread_spinlock_t)
#undef QV_WATCHED_LOCK

int sem_wait(sem_t *semaphore)  // a cancellation point: not declared noexcept
{
    static std::atomic<int (*)(sem_t *)> real{nullptr};
    countWatched(&WatchSlot::locks);
    return nextDefinition(real, "sem_wait")(semaphore);
}

int pthread_mutex_timedlock(pthread_mutex_t *lock, const struct timespec *until) noexcept
{
    static std::atomic<int (*)(pthread_mutex_t *, const struct timespec *)> real{nullptr};
    countWatched(&WatchSlot::locks);
    return nextDefinition(real, "pthread_mutex_timedlock")(lock, until);
}

}  // extern "C"
