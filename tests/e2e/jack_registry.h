// JACK keeps its servers in a registry of eight entries in shared memory (/dev/shm), and takes
// an entry back only from a server that ends cleanly, or when a server of the same name starts.
// Servers that were killed (the restart tests kill theirs on purpose, and so does anything else
// on the machine that ever killed a jackd) leave their entries behind, and once eight are taken
// no server of another name starts ("Too many servers already active"). Before a private server
// starts, the entries of servers whose process is gone are given back, under the registry's own
// lock, so that a machine's history does not decide whether a test can run.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

// How many entries of gone servers were given back (0 when there is no registry yet, or its lock
// could not be had within a second).
inline int freeGoneServerEntries(const char *path = "/dev/shm/jack-shm-registry")
{
    constexpr uint32_t Magic = 0x4a41434b;  // "JACK", as the library writes it
    constexpr size_t HeaderBytes = 24, EntryBytes = 264, Entries = 8;
    constexpr key_t LockKey = 0x282929;     // the registry's lock, a one-semaphore set
    const int fd = open(path, O_RDWR);
    if (fd < 0)
        return 0;
    struct stat st {};
    if (fstat(fd, &st) != 0 || size_t(st.st_size) < HeaderBytes + Entries * EntryBytes) {
        close(fd);
        return 0;
    }
    void *map = mmap(nullptr, HeaderBytes + Entries * EntryBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return 0;
    auto *bytes = static_cast<unsigned char *>(map);
    uint32_t magic = 0, headerLength = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&headerLength, bytes + 16, 4);
    int freed = 0;
    const int lock = semget(LockKey, 1, 0);
    sembuf take{0, -1, SEM_UNDO}, give{0, 1, SEM_UNDO};
    timespec within{1, 0};
    // Another layout (a JACK of another make) is left alone.
    if (magic == Magic && headerLength == HeaderBytes + Entries * EntryBytes && lock >= 0 &&
        semtimedop(lock, &take, 1, &within) == 0) {
        for (size_t i = 0; i < Entries; ++i) {
            unsigned char *entry = bytes + HeaderBytes + i * EntryBytes;
            int32_t pid = 0;
            std::memcpy(&pid, entry, 4);
            if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH)
                continue;
            std::memset(entry, 0, EntryBytes);
            ++freed;
        }
        semop(lock, &give, 1);
    }
    munmap(map, HeaderBytes + Entries * EntryBytes);
    return freed;
}

}  // namespace e2e
