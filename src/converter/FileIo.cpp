#include "converter/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scorvex {

namespace {

int openRead(const std::string &path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

} // namespace

bool IsRegularFile(const std::string &path, uint64_t *size)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = uint64_t(st.st_size);
    return true;
}

// ---------------------------------------------------------------------------------------------
void FileBytes::release()
{
    if (mapped_)
        ::munmap(const_cast<uint8_t *>(data_), size_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

FileBytes::Result FileBytes::Load(const std::string &path, uint64_t maxSize)
{
    release();
    const int fd = openRead(path);
    if (fd < 0)
        return CantOpen;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CantOpen;
    }
    if (uint64_t(st.st_size) > maxSize) {
        ::close(fd);
        return TooLarge;
    }
    const size_t size = size_t(st.st_size);
    Result r = Ok;
    if (size > 0) {
        void *m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (m != MAP_FAILED) {
            data_ = static_cast<const uint8_t *>(m);
            size_ = size;
            mapped_ = true;
        } else {
            // Not mappable: read it, into room that is not cleared first.
            uint8_t *buf = new (std::nothrow) uint8_t[size];
            if (!buf) {
                r = ReadFailed;
            } else {
                size_t got = 0;
                while (got < size) {
                    const ssize_t k = ::read(fd, buf + got, size - got);
                    if (k < 0 && errno == EINTR)
                        continue;
                    if (k <= 0)
                        break;
                    got += size_t(k);
                }
                data_ = buf;
                size_ = got;
                if (got != size) {
                    release();
                    r = ReadFailed;
                }
            }
        }
    }
    ::close(fd);
    return r;
}

// ---------------------------------------------------------------------------------------------
bool FileReader::Open(const std::string &path)
{
    Close();
    failed_ = false;
    fd_ = openRead(path);
    if (fd_ < 0)
        return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

size_t FileReader::Read(char *buffer, size_t n)
{
    if (fd_ < 0)
        return 0;
    size_t got = 0;
    while (got < n) {
        const ssize_t k = ::read(fd_, buffer + got, n - got);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0) {
            failed_ = true;
            break;
        }
        if (k == 0)
            break;
        got += size_t(k);
    }
    return got;
}

void FileReader::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// ---------------------------------------------------------------------------------------------
bool SaveFile::Open(const std::string &target)
{
    Cancel();
    target_ = target;
    // A link keeps pointing where it did: the file it leads to is the one replaced.
    struct stat lst;
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char *real = ::realpath(target.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    // Only a file can be replaced: a folder (or a device) of that name cannot be created as one.
    struct stat tst;
    if (::stat(target_.c_str(), &tst) == 0 && !S_ISREG(tst.st_mode)) {
        errno = S_ISDIR(tst.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    temp_ = target_ + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // The new file gets the old one's permissions, or those of any new file.
    struct stat st;
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    failed_ = false;
    written_ = 0;
    return true;
}

bool SaveFile::Write(const void *bytes, size_t n)
{
    if (fd_ < 0 || failed_)
        return false;
    if (!writeAll(fd_, static_cast<const char *>(bytes), n)) {
        failed_ = true;
        return false;
    }
#ifdef __linux__
    // Start writing what is there to the disk while the rest is made: a file renamed over
    // another is written out by the file system before the rename ends.
    ::sync_file_range(fd_, off_t(written_), off_t(n), SYNC_FILE_RANGE_WRITE);
#endif
    written_ += n;
    return true;
}

bool SaveFile::Commit()
{
    if (fd_ < 0)
        return false;
    // All of it is written before it takes the old file's name, so a failure at any point
    // leaves the old file whole. Like the other tools of its kind it leaves the moment the
    // bytes reach the disk to the file system (which writes a file renamed over another
    // before the rename counts).
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (failed_ || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void SaveFile::Cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// ---------------------------------------------------------------------------------------------
std::string ProgramFolder()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string p(buf, size_t(n));
    const size_t sep = p.find_last_of('/');
    if (sep == std::string::npos)
        return {};
    p.erase(sep == 0 ? 1 : sep);
    return p;
}

} // namespace scorvex
