#pragma once
// The converter's file access through the C library and the system alone, so that a
// conversion started from the command line loads nothing else: a whole file's bytes without
// clearing room for them first, and a file written beside its target and put in its place
// only when complete.
#include <cstddef>
#include <cstdint>
#include <string>

namespace scorvex {

// True when `path` names a regular file (not a folder, pipe or device); *size gets its size.
bool IsRegularFile(const std::string &path, uint64_t *size = nullptr);

// Names of files, worked out with the C library alone (a program that links the C++ library's
// file system part also starts its locales and streams).
// `path` against the working folder when it is relative, as it is written otherwise.
std::string AbsolutePath(const std::string &path);
// `name` in `folder` when it is relative (and `folder` is given), else `name` itself.
std::string PathIn(const std::string &folder, const std::string &name);
// The folder part of a path: all before the last "/" ("/" for a name at the root).
std::string ParentFolder(const std::string &path);
// The two names lead to one file: the same file when both exist, else the same place once
// links, "." and ".." are resolved as far as the names exist.
bool SameFile(const std::string &a, const std::string &b);

// The bytes of a whole file, mapped where the system can, else read into memory.
class FileBytes {
public:
    enum Result { Ok = 0, CantOpen, TooLarge, ReadFailed };

    FileBytes() = default;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes() { release(); }

    // Loads the file; only a regular file of at most `maxSize` bytes.
    Result Load(const std::string &path, uint64_t maxSize);
    const uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release();
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

// Reads a file from its start in blocks the caller asks for.
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;
    ~FileReader() { Close(); }

    bool Open(const std::string &path);
    // Up to n bytes; 0 at the end of the file or on an error (then Failed() is true).
    size_t Read(char *buffer, size_t n);
    bool Failed() const { return failed_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

private:
    int fd_ = -1;
    bool failed_ = false;
};

// A new file written under a temporary name beside `target` and moved over it by Commit, so
// the old file stays whole until the new one is complete. Dropped unless committed.
class SaveFile {
public:
    SaveFile() = default;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;
    ~SaveFile() { Cancel(); }

    bool Open(const std::string &target);
    bool Write(const void *bytes, size_t n);
    bool Commit();
    void Cancel();
    bool IsOpen() const { return fd_ >= 0; }

private:
    std::string target_, temp_;
    int fd_ = -1;
    bool failed_ = false;
};

// The folder of the running program (no trailing separator); empty when unknown.
std::string ProgramFolder();

} // namespace scorvex
