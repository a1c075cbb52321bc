// The converter's files: whole files read, files replaced only when complete.
#include "converter/FileIo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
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

} // namespace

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
    ASSERT_TRUE(QFile::link(real, link));
    {
        SaveFile f;
        ASSERT_TRUE(f.Open(link.toStdString()));
        ASSERT_TRUE(f.Write("new", 3));
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");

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
