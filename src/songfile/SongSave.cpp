/*
 * Saves by writing a complete temporary file first and renaming it over the target last, so each
 * earlier failure leaves the target untouched.
 */
#include "songfile/SongSave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace songfile {

namespace {
std::atomic<unsigned> tempCounter{0};

std::string tempBeside(const std::string &path)
{
    // Staying in the target's directory keeps the rename on one file system, and the counter keeps
    // names apart within one run.
    return path + ".saving" + std::to_string(++tempCounter);
}
}  // namespace

bool saveReplacing(const std::string &path, std::string_view bytes, std::string &error,
                   WriteFn writeFn)
{
    namespace fs = std::filesystem;
    error.clear();
    const std::string temp = tempBeside(path);
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "Cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    // Written in pieces, so a failing disk is found where it fails.
    constexpr size_t kChunk = 64 * 1024;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const size_t n = std::min(kChunk, bytes.size() - done);
        // A short write need not set errno, so a stale value must not be reported as its cause.
        errno = 0;
        if (writeFn(bytes.data() + done, 1, n, f) != n) {
            error = std::string("Writing ") + path + " failed: " +
                    (errno ? std::strerror(errno) : "the disk took only part of it");
            ok = false;
        }
        done += n;
    }
    // Buffered bytes may fail only now, which has to be known before the rename.
    if (ok && std::fflush(f) != 0) {
        error = "Writing " + path + " failed: " + std::strerror(errno);
        ok = false;
    }
    // The file is closed even after a failure, but the first error message is kept.
    if (std::fclose(f) != 0 && ok) {
        error = "Writing " + path + " failed: " + std::strerror(errno);
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, path, ec);
        if (ec) {
            error = "Cannot replace " + path + ": " + ec.message();
            ok = false;
        }
    }
    // The outcome of this removal is ignored; `error` already holds the real cause.
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

}  // namespace songfile
