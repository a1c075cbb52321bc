// The converter's files: whole files read, files replaced only when complete.
#include "converter/FileIo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace scorvex;

namespace {

std::string contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(missing)";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

void put(const QString &path, const std::string &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data.data(), qint64(data.size()));
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(path.toLocal8Bit().constData(), &st);
    return st.st_mode & 07777;
}

// The mode a file made in `folder` by any program gets (open with 0666, as editors and shells do).
mode_t newFileMode(const QString &folder)
{
    const std::string path = (folder + "/plain-new-file").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return mode_t(-1);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    ::unlink(path.c_str());
    return st.st_mode & 07777;
}

// Gives `folder` a default ACL (owner rw, group rw, others nothing) that new files in it take
// instead of the umask. False where the file system keeps no ACLs.
bool setDefaultAcl(const QString &folder)
{
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    const uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, ~0u}, {0x04, 6, ~0u}, {0x20, 0, ~0u}};   // owner, group, others
    char value[sizeof version + sizeof entries];
    std::memcpy(value, &version, sizeof version);
    std::memcpy(value + sizeof version, entries, sizeof entries);
    return ::setxattr(folder.toLocal8Bit().constData(), "system.posix_acl_default", value, sizeof value, 0) == 0;
}

// Sets the umask for one scope.
struct UmaskScope {
    explicit UmaskScope(mode_t m) : old(::umask(m)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

} // namespace

// A new file comes out as any new file in its folder would: the umask, or the folder's
// default ACL where it has one, decides, not a mode worked out beforehand.
TEST(FileIo, SaveFileGivesANewFileThePermissionsOfItsFolder)
{
    struct Case {
        const char *name;
        mode_t umask;
        bool acl;
    } cases[] = {
        {"umask 022", 022, false},
        {"umask 077", 077, false},
        {"umask 002", 002, false},
        {"default ACL, umask 077", 077, true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (c.acl && !setDefaultAcl(dir.path())) {
            std::printf("%s: no ACLs on this file system, case left out\n", c.name);
            continue;
        }
        UmaskScope scope(c.umask);
        const mode_t expected = newFileMode(dir.path());
        SaveFile f;
        ASSERT_TRUE(f.Open(dir.filePath("new.txt").toStdString())) << c.name;
        ASSERT_TRUE(f.Write("x", 1));
        ASSERT_TRUE(f.Commit());
        EXPECT_EQ(modeOf(dir.filePath("new.txt")), expected) << c.name;
    }
}

// Saving leaves the process's umask alone at every moment: files another thread makes
// meanwhile keep their permissions.
TEST(FileIo, SaveFileLeavesOtherThreadsFilesAlone)
{
    // Two folders: files made in one folder wait for each other, which would keep the other
    // thread in step with the saves.
    QTemporaryDir dir, otherDir;
    ASSERT_TRUE(dir.isValid() && otherDir.isValid());
    UmaskScope scope(022);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, made{0};
    std::thread other([&] {
        const std::string path = otherDir.filePath("other.txt").toStdString();
        while (!done.load()) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0)
                continue;
            struct stat st {};
            ::fstat(fd, &st);
            if ((st.st_mode & 0777) != 0644)
                ++wrong;
            ++made;
            ::close(fd);
            ::unlink(path.c_str());
        }
    });
    const std::string target = dir.filePath("new.txt").toStdString();
    // Until the other thread has made files through many saves (bounded, for a stalled machine).
    for (int i = 0; i < 200000 && (i < 20000 || made.load() < 20000); ++i) {
        SaveFile f;
        f.Open(target);
    }
    done = true;
    other.join();
    EXPECT_GT(made.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << made.load() << " files made beside the saves";
}

TEST(FileIo, SaveFileReplacesTheTargetOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    const auto save = [&](const std::string &data, bool commit) {
        SaveFile f;
        EXPECT_TRUE(f.Open(target.toStdString()));
        EXPECT_TRUE(f.Write(data.data(), data.size()));
        return commit ? f.Commit() : true;   // not committed: dropped with the object
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);

    EXPECT_TRUE(save("first", true));
    EXPECT_EQ(contents(target), "first");
    EXPECT_EQ(modeOf(target), 0666 & ~mask) << "a new file gets the usual permissions";

    ASSERT_EQ(::chmod(target.toLocal8Bit().constData(), 0640), 0);
    save("half", false);
    EXPECT_EQ(contents(target), "first") << "an uncommitted file leaves the old one whole";
    EXPECT_TRUE(save("second", true));
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(modeOf(target), mode_t(0640)) << "a replaced file keeps its permissions";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"}) << "no temporary file is left";

    // A link stays a link; the file it leads to is replaced.
    const QString real = dir.filePath("real.txt"), link = dir.filePath("link.txt");
    put(real, "old");
    ASSERT_EQ(::chmod(real.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, link));
    {
        SaveFile f;
        ASSERT_TRUE(f.Open(link.toStdString()));
        ASSERT_TRUE(f.Write("new", 3));
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(modeOf(real), mode_t(0600)) << "the file behind a link keeps its permissions, not the link's";

    // No file can be made in a folder that is not there.
    SaveFile none;
    EXPECT_FALSE(none.Open(dir.filePath("no/such/out.txt").toStdString()));
    EXPECT_FALSE(none.Write("x", 1));
    EXPECT_FALSE(none.Commit());
}

TEST(FileIo, WholeFilesAreReadOnlyWhenTheyAreRegularAndNotTooLarge)
{
    QTemporaryDir dir;
    put(dir.filePath("a.bin"), std::string("ab\0c", 4));
    put(dir.filePath("empty.bin"), "");
    ASSERT_EQ(::mkfifo(dir.filePath("fifo").toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char *name;
        uint64_t max;
        FileBytes::Result result;
        std::string bytes;
    } cases[] = {
        {"a.bin", 100, FileBytes::Ok, std::string("ab\0c", 4)},
        {"empty.bin", 100, FileBytes::Ok, ""},
        {"a.bin", 3, FileBytes::TooLarge, ""},
        {"missing.bin", 100, FileBytes::CantOpen, ""},
        {"fifo", 100, FileBytes::CantOpen, ""},   // would block for ever
        {".", 100, FileBytes::CantOpen, ""},
    };
    for (const Case &c : cases) {
        FileBytes f;
        EXPECT_EQ(f.Load(dir.filePath(c.name).toStdString(), c.max), c.result) << c.name;
        const std::string got = f.size() ? std::string(reinterpret_cast<const char *>(f.data()), f.size()) : "";
        EXPECT_EQ(got, c.bytes) << c.name;
    }
    FileReader r;
    EXPECT_FALSE(r.Open(dir.filePath("fifo").toStdString()));
    ASSERT_TRUE(r.Open(dir.filePath("a.bin").toStdString()));
    char buf[8];
    EXPECT_EQ(r.Read(buf, sizeof buf), 4u);
    EXPECT_EQ(r.Read(buf, sizeof buf), 0u);
    EXPECT_FALSE(r.Failed());
}

// Names of the file being read and of the one to be written compared: the same file when both
// exist, else the same place once links, "." and ".." are resolved as far as the names go.
TEST(FileIo, SameFileResolvesNamesNotYetThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = QFileInfo(dir.path()).canonicalFilePath().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    put(dir.path() + "/song.txt", "x");
    ASSERT_EQ(::symlink((d + "/sub").c_str(), (d + "/link").c_str()), 0);
    const QString back = QDir::currentPath();
    ASSERT_EQ(::chdir(d.c_str()), 0);
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {d + "/song.txt", "song.txt", true},                // relative against the working folder
        {d + "/song.txt", d + "/sub/../song.txt", true},
        {d + "/new.mid", d + "/./new.mid", true},           // neither there yet
        {d + "/new.mid", d + "/sub/../new.mid", true},
        {d + "/sub/new.mid", d + "/link/new.mid", true},    // through a link to the folder
        {d + "/sub/a/b.mid", d + "/link/a/./b.mid", true},  // folders not there either
        {d + "/new.mid", d + "/new.txt", false},
        {d + "/sub/new.mid", d + "/new.mid", false},
        {d + "/song.txt", d + "/sub/song.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    QDir::setCurrent(back);
}

TEST(FileIo, FolderAndNamePartsOfPaths)
{
    EXPECT_EQ(PathIn("/a/b", "c.map"), "/a/b/c.map");
    EXPECT_EQ(PathIn("/a/b/", "c.map"), "/a/b/c.map");
    EXPECT_EQ(PathIn("/a/b", "/x/c.map"), "/x/c.map");
    EXPECT_EQ(PathIn("", "c.map"), "c.map");
    EXPECT_EQ(ParentFolder("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(ParentFolder("/c.txt"), "/");
    EXPECT_EQ(ParentFolder("c.txt"), "");
    EXPECT_EQ(AbsolutePath("/a/c.txt"), "/a/c.txt");
    char *cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    EXPECT_EQ(AbsolutePath("c.txt"), std::string(cwd) + "/c.txt");
    std::free(cwd);
}
