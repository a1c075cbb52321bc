// The built program run without a display: command line parsing, conversions both ways,
// messages on standard error, exit codes, and the settings environment "1" read at start.
#include "converter/ScorvexFrame.h"
#include "converter/ScorvexSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace scorvex;

// Expected results show the order of the steps: arguments are joined with one blank, quotes come
// off, and only then is a leading colon read as text to MIDI. So "\":my song.txt\"" gives ToMidi
// with the path my song.txt. An opening quote without its partner is dropped too, and an argument
// with nothing left after these steps gives None with an empty path.
TEST(CliParse, OneArgumentOptionallyQuotedWithAColonForTextToMidi)
{
    struct Case {
        std::vector<std::string> args;
        CommandLine::Kind what;
        std::string path;
    } cases[] = {
        {{}, CommandLine::None, ""},
        {{"  "}, CommandLine::None, ""},
        {{"song.mid"}, CommandLine::ToText, "song.mid"},
        {{":song.txt"}, CommandLine::ToMidi, "song.txt"},
        {{"\"my song.mid\""}, CommandLine::ToText, "my song.mid"},
        {{"\":my song.txt\""}, CommandLine::ToMidi, "my song.txt"},
        {{"my", "song.mid"}, CommandLine::ToText, "my song.mid"},
        {{":my", "song.txt"}, CommandLine::ToMidi, "my song.txt"},
        {{"\"/a b/c.mid"}, CommandLine::ToText, "/a b/c.mid"},
        {{":"}, CommandLine::None, ""},
        {{"\"\""}, CommandLine::None, ""},
    };
    for (const Case &c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        // The message falls back to "(none)" because indexing an empty argument vector is
        // undefined.
        EXPECT_EQ(cl.What, c.what) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(cl.Path, c.path) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(CliParse, NoDisplayComesFromTheEnvironment)
{
    // A null pointer means the variable is unset, an empty string means it is set but empty; both
    // count as no display. The platform can overrule the others: ":0" with "offscreen" is still no
    // display.
    struct Env {
        const char *display, *wayland, *platform;
        bool none;
    } cases[] = {
        {nullptr, nullptr, nullptr, true}, {":0", nullptr, nullptr, false}, {nullptr, "wayland-0", nullptr, false},
        {":0", nullptr, "offscreen", true}, {"", "", "xcb", true},
    };
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The old values must be taken before the loop overwrites them, because later tests
    // share this process.
    const QByteArray keep[3] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
    const char *names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const Env &e : cases) {
        const char *vals[3] = {e.display, e.wayland, e.platform};
        for (int i = 0; i < 3; ++i) {
            if (vals[i])
                qputenv(names[i], vals[i]);
            else
                qunsetenv(names[i]);
        }
        EXPECT_EQ(NoDisplay(), e.none) << (e.display ? e.display : "-") << " " << (e.platform ? e.platform : "-");
    }
    for (int i = 0; i < 3; ++i) {
        // isNull, not isEmpty, decides here, so a variable that was set to an empty string comes
        // back set instead of vanishing.
        if (keep[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], keep[i]);
    }
}

// ---------------------------------------------------------------------------------------------
class CliRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files and settings from one test
    // never reach the next.
    QTemporaryDir dir;
    QString program = QStringLiteral(QV_BINARY_DIR "/src/scorvex");
    // Filled by run() once the program has finished. After a timeout they still hold the text of
    // the run before.
    std::string err, out;
    QString midiApi = QStringLiteral("memory"); // two output devices: "Memory Out 0" and "1"

    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a missing program shows as
        // skipped tests and not as failures.
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "the scorvex program is not built (build the target scorvex first)";
    }

    // Runs the program in the temporary directory and returns its exit code. -100 means it did not
    // start or did not finish in 30 seconds, -200 that it crashed; neither can be mistaken for the
    // codes 0, 1 and 2 the tests expect.
    int run(const QStringList &args, const QStringList &extraEnv = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QUORVANTIX_MIDI_API", midiApi);
        // These entries come last so that they override the defaults above. "NAME=value" sets a
        // variable, a bare "NAME" removes it. The split is at the first equals sign:
        // "DISPLAY=:424242" has it at index 7, giving DISPLAY and :424242.
        for (const QString &kv : extraEnv) {
            const qsizetype eq = kv.indexOf('=');
            if (eq < 0)
                env.remove(kv);
            else
                env.insert(kv.left(eq), kv.mid(eq + 1));
        }
        p.setProcessEnvironment(env);
        // Lets the tests pass bare names such as song.mid, and makes the output land where read()
        // looks for it.
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return -100;
        err = p.readAllStandardError().toStdString();
        out = p.readAllStandardOutput().toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
    }

    // Opened without the Text flag, so CR LF and zero bytes reach the disk unchanged. A failed
    // ASSERT leaves only this helper; the test goes on.
    void write(const QString &name, const std::string &data)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.data(), qint64(data.size()));
    }

    // Returns "(missing)" for a file that can't be opened. A fatal assertion is no choice here, as
    // it can't be used in a function that returns a value, and the marker also lets tests check
    // that a file was not written.
    std::string read(const QString &name)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return "(missing)";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), size_t(b.size()));
    }
};

namespace {

// A format 0 file: note-on, note-off 96 ticks later, end of track.
const std::string Midi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\x40\0\xFF\x2F\0", 34);

} // namespace

// Converts the 34 bytes of Midi (14 of header, 8 of track head, 12 of events) to text and back,
// and expects the same bytes again.
TEST_F(CliRun, MidiToTextAndBack)
{
    write("song.mid", Midi);
    ASSERT_EQ(run({"song.mid"}), 0) << err;
    EXPECT_EQ(err, "Making the Text file...\nSuccessfully created Text from MIDI.\n");
    const std::string text = read("song.txt");
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // check. Division=96 is the \x60 in the header.
    EXPECT_EQ(text.rfind("MThd | Format=0 | # of Tracks=1 | Division=96\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("|On Note"), std::string::npos) << text;

    // With the original moved away, the song.mid compared below can only come from the second run.
    ASSERT_TRUE(QFile::rename(dir.filePath("song.mid"), dir.filePath("orig.mid")));
    ASSERT_EQ(run({":song.txt"}), 0) << err;
    EXPECT_EQ(err, "Making the MIDI file...\nSuccessfully created MIDI from Text.\n");
    EXPECT_EQ(read("song.mid"), Midi);
}

TEST_F(CliRun, NamesWithBlanksAndQuotes)
{
    write("my song.mid", Midi);
    ASSERT_EQ(run({"my", "song.mid"}), 0) << err;
    EXPECT_NE(read("my song.txt"), "(missing)");
    ASSERT_TRUE(QFile::remove(dir.filePath("my song.mid")));
    // QProcess hands over arguments without a shell, so the program itself receives these quotes
    // and has to remove them.
    ASSERT_EQ(run({"\":my song.txt\""}), 0) << err;
    EXPECT_EQ(read("my song.mid"), Midi);
}

TEST_F(CliRun, ErrorsEndNonZeroWithTheirMessage)
{
    struct Case {
        const char *file;
        std::string content;
        QStringList args;
        std::string lastLine;
        // Null when there is nothing to compare after the run.
        const char *untouched;   // a file that must keep its content
    } cases[] = {
        {"bad.txt", "MThd | Format=0\r\nTrack #0\r\n1:1:0 |Bogus|\r\n", {":bad.txt"}, "Line 3: Undefined Event Type!", nullptr},
        {"none.txt", "", {":missing.txt"}, "Can't read the Text file!", nullptr},
        {"x.txt", Midi, {"x.txt"}, "The output file would be the file being read! Nothing was written.", "x.txt"},
        {"y.mid", "MThd | Format=0\r\n", {":y.mid"}, "The output file would be the file being read! Nothing was written.", "y.mid"},
        {"z.mid", "not midi", {"z.mid"}, "", nullptr},
    };
    for (const Case &c : cases) {
        write(c.file, c.content);
        EXPECT_EQ(run(c.args), 1) << c.file << ": " << err;
        const std::string expectLast = c.lastLine.empty() ? "" : c.lastLine + "\n";
        // An empty lastLine, as for z.mid, leaves only the exit code checked. Otherwise just the
        // end of the error output is compared, since progress lines may come before it.
        if (!expectLast.empty()) {
            // Must stop the test when the output is too short: the unsigned subtraction in the
            // next line would wrap and substr would throw.
            ASSERT_GE(err.size(), expectLast.size()) << err;
            EXPECT_EQ(err.substr(err.size() - expectLast.size()), expectLast) << c.file;
        }
        if (c.untouched) {
            EXPECT_EQ(read(c.untouched), c.content) << c.file;
        }
    }
    EXPECT_EQ(read("bad.mid"), "(missing)") << "a failed conversion writes no MIDI file";
}

TEST_F(CliRun, NoFileAndNoDisplayTellsHowToUseIt)
{
    // Exit code 2 keeps wrong use apart from a failed conversion, which ends with 1. run() sets
    // the offscreen platform, so no window opens instead.
    EXPECT_EQ(run({}), 2);
    EXPECT_NE(err.find("Usage"), std::string::npos) << err;
}

TEST_F(CliRun, EnvironmentOneSteersTheConversion)
{
    // The user's store, as the program finds it under XDG_CONFIG_HOME.
    {
        // The path has to match the XDG_CONFIG_HOME that run() sets, or the program would start
        // with its defaults. The block ends the life of the settings object before the program
        // reads the file.
        ScorvexSettings s(dir.filePath("config/Scorvex/Scorvex.ini").toStdString());
        ConvOptions o;
        o.Options = OPT_SUMMARY;
        ASSERT_TRUE(s.Save("1", o));
    }
    write("song.mid", Midi);
    ASSERT_EQ(run({"song.mid"}), 0) << err;
    const std::string text = read("song.txt");
    // The full form would start with "MThd | Format=0", so finding Format=0 at position 0 proves
    // that the stored option was used.
    EXPECT_EQ(text.rfind("Format=0", 0), 0u) << "the Summary form: " << text;
    EXPECT_NE(text.find("1 On Note events."), std::string::npos) << text;
}

TEST(CliSingleInstance, ALaterStartBringsTheFirstToTheFront)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstance first(dir.path().toStdString(), "Scorvexdesk-test");
    int activated = 0;
    first.OnActivate = [&] { ++activated; };
    ASSERT_TRUE(first.Acquire());

    {
        // Lives only in this block: its message to the first instance has to arrive although the
        // sender is already gone.
        SingleInstance second(dir.path().toStdString(), "Scorvexdesk-test");
        EXPECT_FALSE(second.Acquire());
    }
    QElapsedTimer t;
    t.start();
    // The callback runs from the event loop, so events must be processed here for it to happen.
    // The loop gives up after 5 seconds, and the check below then fails instead of hanging.
    while (activated == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activated, 1);

    // Another user's (or another name's) instance is no obstacle.
    SingleInstance other(dir.path().toStdString(), "Scorvexdesk-other");
    EXPECT_TRUE(other.Acquire());
}

TEST_F(CliRun, PortEventsNameTheComputersOutputDevice)
{
    // Port 1 exists, port 9 does not: its event is left out.
    const std::string track("\0\xFF\x21\x01\x01\0\xFF\x21\x01\x09\0\xFF\x2F\0", 14);
    // 22 bytes are the file header and the track head; the last of them, \x0E, is the track length
    // 14: two port events of 5 bytes and the end of track with 4. The explicit lengths are needed
    // because the data contains zero bytes.
    write("ports.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0E", 22) + track);
    ASSERT_EQ(run({"ports.mid"}), 0) << err;
    const std::string text = read("ports.txt");
    const size_t at = text.find("|Device Name | len=12");
    ASSERT_NE(at, std::string::npos) << text;
    // The name's twelve characters, eleven to a data line.
    EXPECT_NE(text.find("0x74 0x20 <Memory Out >", at), std::string::npos) << text;
    // 0x31 is the digit 1, the twelfth character of "Memory Out 1", alone on the second data line.
    EXPECT_NE(text.find("0x31", at), std::string::npos) << text;
    // Searching from one past the first hit finds only a second event, which port 9 would have
    // caused.
    EXPECT_EQ(text.find("|Device Name", at + 1), std::string::npos) << "port 9 has no device:\n" << text;
}

// Without an ALSA sequencer or a JACK server the name lookup finds no device: the event is left
// out, and the terminal shows Scorvex's own lines only, none of the MIDI libraries'.
TEST_F(CliRun, PortEventsWithoutAMidiServiceAreLeftOutQuietly)
{
    const std::string track("\0\xFF\x21\x01\x00\0\xFF\x2F\0", 9);
    write("ports.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x09", 22) + track);
    const bool alsa = QFileInfo::exists("/dev/snd/seq");
    // Where a sequencer device exists, ALSA could find real ports, so JACK is forced and pointed
    // at a server name made unique by the process id. Elsewhere the variable is removed below, and
    // this empty value never reaches the program.
    midiApi = alsa ? QStringLiteral("jack") : QString();
    QStringList env{"JACK_DEFAULT_SERVER=scorvex-test-no-such-server-" + QString::number(QCoreApplication::applicationPid())};
    if (!alsa)
        env << "QUORVANTIX_MIDI_API";  // RtMidi's own choice: ALSA, then JACK
    ASSERT_EQ(run({"ports.mid"}, env), 0) << err;
    // Compares the whole output, so a single extra line from a MIDI library fails the test.
    EXPECT_EQ(err, "Making the Text file...\nSuccessfully created Text from MIDI.\n");
    EXPECT_EQ(out, "");
    const std::string text = read("ports.txt");
    EXPECT_EQ(text.find("|Device Name"), std::string::npos) << text;
    EXPECT_NE(text.find("|End of track|"), std::string::npos) << text;
}

TEST_F(CliRun, AConversionLoadsOnlyWhatItNeeds)
{
    // The libraries the dynamic loader maps, as it reports them: no window library ever, and
    // the device layer only for the name of a "Port #" event.
    auto loaded = [&](const char *name) { return err.find(name) != std::string::npos; };
    struct Case {
        const char *file;
        std::string content;
        bool deviceLayer;
    } cases[] = {
        {"plain.mid", Midi, false},
        {"ports.mid",
         std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x09\0\xFF\x21\x01\x00\0\xFF\x2F\0", 31), true},
    };
    for (const Case &c : cases) {
        write(c.file, c.content);
        // LD_DEBUG=libs makes the loader write its trace to standard error, which is where
        // loaded() searches. For the same reason the messages can't be compared exactly here.
        ASSERT_EQ(run({c.file}, {"LD_DEBUG=libs"}), 0) << c.file << err;
        EXPECT_FALSE(loaded("libQt6")) << c.file;
        EXPECT_EQ(loaded("scorvex-devices.so"), c.deviceLayer) << c.file;
        EXPECT_EQ(loaded("librtmidi"), c.deviceLayer) << c.file;
    }
    EXPECT_NE(read("ports.txt").find("|Device Name | len=12"), std::string::npos) << read("ports.txt");
    // plain.txt was written by the first case above, so this run depends on the loop.
    ASSERT_EQ(run({":plain.txt"}, {"LD_DEBUG=libs"}), 0) << err;
    EXPECT_FALSE(loaded("libQt6"));
    EXPECT_FALSE(loaded("librtmidi"));
}

TEST_F(CliRun, WithADisplayTheWindowProgramConverts)
{
    // A display (here Qt's platform without a screen) hands the start to the window
    // program: its messages go to the window's list, not to standard error.
    write("song.mid", Midi);
    // The minimal platform needs no server, so the display number only has to be present. It
    // replaces the offscreen setting of run(), which would count as no display.
    ASSERT_EQ(run({"song.mid"}, {"DISPLAY=:424242", "QT_QPA_PLATFORM=minimal", "LD_DEBUG=libs"}), 0) << err;
    EXPECT_NE(err.find("libQt6Widgets"), std::string::npos) << "the window program ran";
    EXPECT_EQ(err.find("Making the Text file"), std::string::npos) << err;
    EXPECT_EQ(read("song.txt").rfind("MThd | Format=0 | # of Tracks=1 | Division=96\r\n", 0), 0u);
}
