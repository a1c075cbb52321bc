// Saving replaces the old file only once the new one is completely written.
#include <gtest/gtest.h>

#include "files.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "songfile/SongSave.h"

using namespace songfile;

namespace {
// Drives saveReplacing on real files in a temporary folder: a save and a second one over it, a
// write that breaks off partway, and a folder that does not exist. The broken write comes from
// failingWrite, passed as the last argument; this counter carries its progress from call to call,
// so it goes back to 0 before such a save.
size_t writtenSoFar = 0;
// A disk that fails after 100 bytes.
size_t failingWrite(const void *data, size_t size, size_t count, std::FILE *f)
{
    const size_t room = writtenSoFar >= 100 ? 0 : 100 - writtenSoFar;
    const size_t n = std::min(room, size * count);
    std::fwrite(data, 1, n, f);
    writtenSoFar += n;
    // Counts whole items as fwrite does: with size 1 and count 4096 the first call returns 100,
    // the next 0, and a short count signals the failure.
    return n / size;
}

size_t entries(const std::string &dir)
{
    size_t n = 0;
    // The iterator leaves out "." and "..", so a folder holding just the song gives 1 and a
    // leftover temporary file would make it 2.
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}
}  // namespace

TEST(SongSave, WritesAndReplaces)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("song.sng").toStdString();
    std::string error;
    ASSERT_TRUE(saveReplacing(path, "first\r\n", error)) << error;
    EXPECT_EQ(readAll(path), "first\r\n");
    ASSERT_TRUE(saveReplacing(path, "second\r\n", error)) << error;
    EXPECT_EQ(readAll(path), "second\r\n");
    EXPECT_EQ(entries(dir.path().toStdString()), 1u) << "no temporary file left beside it";
}

TEST(SongSave, FailedWriteLeavesTheOldFileByteForByte)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("song.sng").toStdString();
    const std::string old = "XXXX\r\nTRUE\r\nFALSE\r\n0\r\nthe old song\r\n";
    std::string error;
    ASSERT_TRUE(saveReplacing(path, old, error));
    writtenSoFar = 0;
    const std::string bigger(200000, 'n');  // several pieces; fails inside the first
    EXPECT_FALSE(saveReplacing(path, bigger, error, &failingWrite));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find("song.sng"), std::string::npos) << error;
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(entries(dir.path().toStdString()), 1u) << "the partial temporary file is removed";
}

TEST(SongSave, UnwritableFolderSaysWhy)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("missing/song.sng").toStdString();
    std::string error;
    EXPECT_FALSE(saveReplacing(path, "x", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}
