#include "converter/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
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

// A new file named `base` + "." + six random letters, made with `mode` (less the umask);
// its name goes to `name`.
int createTemp(const std::string &base, mode_t mode, std::string &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char r[6];
        if (::getrandom(r, sizeof r, GRND_NONBLOCK) != ssize_t(sizeof r)) {
            // No entropy yet (early boot): the clock, the process and the attempt still tell
            // names apart.
            struct timespec ts {};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            uint64_t x = (uint64_t(ts.tv_nsec) ^ uint64_t(ts.tv_sec) << 30 ^ uint64_t(::getpid()) << 40) + uint64_t(attempt);
            for (unsigned char &c : r) {
                c = (unsigned char)(x & 0xff);
                x = x >> 8 | x << 56;
            }
        }
        name = base + ".";
        for (unsigned char c : r)
            name += letters[c % (sizeof letters - 1)];
        int fd;
        do
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return -1;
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

std::string AbsolutePath(const std::string &path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::string cwd;
    if (char *c = ::getcwd(nullptr, 0)) {
        cwd = c;
        std::free(c);
    }
    if (cwd.empty() || path.empty())
        return cwd.empty() ? path : cwd;
    return cwd.back() == '/' ? cwd + path : cwd + "/" + path;
}

std::string PathIn(const std::string &folder, const std::string &name)
{
    if (folder.empty() || (!name.empty() && name.front() == '/'))
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string ParentFolder(const std::string &path)
{
    const size_t sep = path.find_last_of('/');
    if (sep == std::string::npos)
        return {};
    return sep == 0 ? "/" : path.substr(0, sep);
}

namespace {

// The longest leading part of an absolute path that exists, with its links resolved; the
// names after it follow, "." dropped and ".." taking one name off.
std::string resolvedPath(const std::string &abs)
{
    std::string head = abs, tail;
    for (;;) {
        if (char *r = ::realpath(head.empty() ? "/" : head.c_str(), nullptr)) {
            std::string out = r;
            std::free(r);
            size_t s = 0;
            while (s < tail.size()) {
                size_t e = tail.find('/', s);
                if (e == std::string::npos)
                    e = tail.size();
                const std::string name = tail.substr(s, e - s);
                s = e + 1;
                if (name.empty() || name == ".")
                    continue;
                if (name == "..") {
                    const size_t cut = out.find_last_of('/');
                    out.erase(cut == 0 || cut == std::string::npos ? 1 : cut);
                    continue;
                }
                if (out.back() != '/')
                    out += '/';
                out += name;
            }
            return out;
        }
        const size_t sep = head.find_last_of('/');
        if (sep == std::string::npos)
            return abs;
        tail = head.substr(sep + 1) + (tail.empty() ? "" : "/" + tail);
        head.erase(sep);
    }
}

} // namespace

bool SameFile(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolvedPath(AbsolutePath(a)) == resolvedPath(AbsolutePath(b));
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
    struct stat st;
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        if (char *real = ::realpath(target.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        exists = ::stat(target_.c_str(), &st) == 0;
    }
    // Only a file can be replaced: a folder (or a device) of that name cannot be created as one.
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    // Created with the mode the file is to have, so the system applies the umask (or the
    // folder's default ACL) as it does to any new file: reading the umask means setting it,
    // which would give a file made meanwhile by another thread the wrong permissions.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    fd_ = createTemp(target_, mode & 0777, temp_);
    if (fd_ < 0)
        return false;
    // A replaced file keeps all of its permissions, also those the umask would take away.
    if (exists)
        ::fchmod(fd_, mode);
    failed_ = false;
    return true;
}

bool SaveFile::Write(const void *bytes, size_t n)
{
    if (fd_ < 0 || failed_)
        return false;
    // The blocks are not pushed to the disk one by one as they come (sync_file_range): that
    // made each save wait on the device, most of a small song's conversion time, and the
    // file system writes out a file renamed over another before the rename counts all the
    // same.
    if (!writeAll(fd_, static_cast<const char *>(bytes), n)) {
        failed_ = true;
        return false;
    }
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
