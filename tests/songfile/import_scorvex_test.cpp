// A MIDI file turned into text by the converter, then imported: notes, channels, velocities,
// times of both tracks together as in the MIDI file, programs.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "files.h"
#include "import_support.h"

using namespace miditext;

namespace {
// Format 1, two tracks, 96 ticks a beat. Track 1: C3 (60) on channel 1 at tick 0, velocity 100,
// off at 48. Track 2: program 24 on channel 2, E3 (64) at tick 0 velocity 80, off at 96.
const std::string kMidi(
    "MThd\0\0\0\6\0\1\0\2\0\x60"
    "MTrk\0\0\0\x0C\0\x90\x3C\x64\x30\x80\x3C\x40\0\xFF\x2F\0"
    "MTrk\0\0\0\x0F\0\xC1\x18\0\x91\x40\x50\x60\x81\x40\0\0\xFF\x2F\0",
    14 + 8 + 12 + 8 + 15);
}  // namespace

TEST(ImportFromConverter, TwoTracksTogether)
{
    const QString program = QStringLiteral(QV_BINARY_DIR "/src/scorvex");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the scorvex program is not built";
    QTemporaryDir dir;
    writeAll(dir.filePath("two.mid").toStdString(), kMidi);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QUORVANTIX_MIDI_API", "memory");
    p.setProcessEnvironment(env);
    p.start(program, {"two.mid"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string text = readAll(dir.filePath("two.txt").toStdString());
    ASSERT_FALSE(text.empty()) << p.readAllStandardError().toStdString();

    const ImportResult r = importText(text);
    ASSERT_TRUE(r.read) << text;
    EXPECT_EQ(r.numtracks, 2);
    EXPECT_EQ(r.divsn, 96);
    EXPECT_EQ(r.bpm, 4);
    EXPECT_FALSE(r.multitrack);
    EXPECT_EQ(r.programs[1], 25) << "the text numbers programs from 1";
    const std::vector<ImportNote> want = {
        note(11000, true, 1, 11, 60, 100), note(11048, false, 1, 11, 60, 64),
        // the second track opens with a time-only line at 1:1:0: it sounds with the first
        note(11000, true, 2, 3, 64, 80), note(12000, false, 2, 3, 64, 0)};
    EXPECT_EQ(r.notes, want) << text;
    EXPECT_EQ(channelLabel(r.chanlabset), "Channels: 1,2,");
}
