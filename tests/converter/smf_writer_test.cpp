// The MIDI file writer: exact bytes for every kind of event, running status, chunks, and
// the refusals that keep a written file valid. Cross-checked with an outside reader.
#include "converter/SmfLib.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <deque>

using namespace scorvex;
using namespace smftest;

namespace {

// One scripted event: fills the block when the writer asks for the next event.
struct Ev {
    // Absolute time in ticks from the start of the track. The writer turns it into a delta, so
    // times within a track must not go down.
    uint64_t time;
    uint8_t status;
    std::vector<uint8_t> data = {};   // channel data, or meta: type then payload
    uint32_t size = 0;           // EventSize
    // Microseconds per quarter note. With MIDI_FLAG_BPM set this stays 0 and size carries the
    // beats per minute.
    uint32_t tempo = 0;
    uint16_t flags = 0;
    std::string bytes = {};      // data supplied through the data callback
    // Number for a sequence-number event, which takes its value from here and not from data. A
    // seqName beside it makes the writer add a track-name event.
    uint16_t seq = 0;
    std::string seqName = {};
};

// Ends a scripted track. Without it the writer keeps asking for events until the queue is empty
// and the script reports failure.
Ev eot(uint64_t t) { return {t, 0xFF, {0x2F}}; }

// Drives the writer from prepared lists. The writer asks Header for the file's shape, then calls
// Standard again and again for each track until it gets an end-of-track event, and calls MetaText
// or SysEx when an event needs its payload. The callbacks hold this, so a Script must not be
// copied or moved once built.
struct Script {
    uint16_t format = 1, division = 96, flags = 0;
    // Events are taken off as they are written, so a Script can be written once; a second run
    // would find the queues empty.
    std::vector<std::deque<Ev>> tracks;
    // Optional hooks for writing further chunks, before a track and after the last one. Left
    // empty, they count as success.
    std::function<int(MidiFile &)> trackStart, unknownChunk;
    // Set by fill() and read when the writer asks for the payload of that same event.
    std::string current;   // data for the data callbacks

    MidiCallbacks cb;
    Script()
    {
        cb.Header = [this](MidiFile &mf) {
            mf.Format = format;
            mf.NumTracks = static_cast<uint16_t>(tracks.size());
            mf.Division = division;
            // Added to the flags already set, so a script can turn on running status without
            // losing MIDI_FLAG_INIT.
            mf.Flags |= flags;
            return 0;
        };
        cb.TrackStart = [this](MidiFile &mf) { return trackStart ? trackStart(mf) : 0; };
        cb.UnknownChunk = [this](MidiFile &mf) { return unknownChunk ? unknownChunk(mf) : 0; };
        cb.Standard = [this](MidiFile &mf) {
            auto &q = tracks[mf.TrackNum];
            // An empty queue returns 99, a number chosen here to tell a script that ran dry from
            // the library's own errors; the writer passes it back to the caller.
            if (q.empty())
                return 99;
            // Copied, not referenced, because pop_front destroys the element before fill() uses
            // it.
            const Ev e = q.front();
            q.pop_front();
            fill(mf, e);
            return 0;
        };
        // Hands over all of the event's bytes whatever EventSize says. That lets the refusal test
        // announce 5 bytes and supply 3.
        auto supply = [this](MidiFile &mf) {
            return MidiWriteBytes(mf, reinterpret_cast<const uint8_t *>(current.data()),
                                  static_cast<uint32_t>(current.size()));
        };
        cb.MetaText = supply;
        cb.SysEx = supply;
    }

    // Copies one scripted event into the block the writer shares with its callbacks. Data bytes
    // the script does not give are left as they were.
    void fill(MidiFile &mf, const Ev &e)
    {
        mf.Time = e.time;
        mf.Status = e.status;
        for (size_t i = 0; i < e.data.size() && i < 8; ++i)
            mf.Data[i] = e.data[i];
        // A size given in the script wins, either to state a false length or to pass beats per
        // minute. Otherwise the length follows from the payload.
        mf.EventSize = e.size ? e.size : static_cast<uint32_t>(e.bytes.size());
        mf.Tempo = e.tempo;
        mf.Flags |= e.flags;
        mf.SeqNumber = e.seq;
        mf.SeqName = e.seqName;
        current = e.bytes;
    }

    // Writes the script to memory and returns the writer's result: 0, a library error, or the
    // value a callback returned.
    int write(Bytes &out)
    {
        MidiFile mf;
        mf.Callbacks = &cb;
        mf.Flags = MIDI_FLAG_INIT;
        return MidiWriteMemory(mf, out);
    }
};

} // namespace

TEST(SmfWriter, EveryEventKindGivesItsBytes)
{
    Script s;
    // Times are absolute, so the deltas in the expected bytes are differences: 96 is 0x60, 128 -
    // 96 is 0x20 and 200 - 128 is 0x48. The raw-meta event has two bytes where a time signature
    // takes four, and goes out unchecked because of its flag.
    s.tracks.push_back({
        {0, 0x90, {0x3C, 0x64}},
        {96, 0x80, {0x3C, 0x40}},
        {96, 0xA1, {0x3C, 0x10}},
        {96, 0xB2, {0x07, 0x64}},
        {96, 0xC3, {0x05}},
        {96, 0xD4, {0x22}},
        {96, 0xE5, {0x00, 0x40}},
        {96, 0xFF, {0x03}, 0, 0, 0, "Hi"},
        {96, 0xFF, {0x7F}, 0, 0, 0, "\x01\x02"},
        {96, 0xFF, {0x00}, 0, 0, 0, "", 7},
        {96, 0xFF, {0x20, 0x09}},
        {96, 0xFF, {0x21, 0x01}},
        {96, 0xFF, {0x51}, 0, 500000},
        {96, 0xFF, {0x51}, 100, 0, MIDI_FLAG_BPM},           // 100 BPM = 600000 us
        {96, 0xFF, {0x54, 1, 2, 3, 4, 5}},
        {96, 0xFF, {0x58, 6, 8, 36, 8}},                     // 6/8: denominator as exponent 3
        {96, 0xFF, {0x59, 0xFD, 1}},
        {96, 0xFF, {0x58}, 0, 0, MIDI_FLAG_RAWMETA, "\x04\x08"},   // any bytes, as given
        {96, 0xF0, {}, 0, 0, 0, "\x41\xF7"},
        {128, 0xF7, {}, 0, 0, 0, "\x90"},
        eot(200),
    });
    Bytes out;
    ASSERT_EQ(s.write(out), 0);
    // The writer adds the lengths and converts values: 100 BPM becomes 600000 = 09 27 C0,
    // denominator 8 becomes exponent 3, and sequence number 7 becomes the two bytes 00 07.
    const Bytes expect = file({header(1, 1, 96),
                               track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xA1, 0x3C, 0x10,
                                      0x00, 0xB2, 0x07, 0x64, 0x00, 0xC3, 0x05, 0x00, 0xD4, 0x22, 0x00, 0xE5,
                                      0x00, 0x40, 0x00, 0xFF, 0x03, 0x02, 'H', 'i', 0x00, 0xFF, 0x7F, 0x02,
                                      0x01, 0x02, 0x00, 0xFF, 0x00, 0x02, 0x00, 0x07, 0x00, 0xFF, 0x20, 0x01,
                                      0x09, 0x00, 0xFF, 0x21, 0x01, 0x01, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                      0x20, 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x54, 0x05,
                                      1, 2, 3, 4, 5, 0x00, 0xFF, 0x58, 0x04, 6, 3, 36, 8, 0x00, 0xFF, 0x59,
                                      0x02, 0xFD, 0x01, 0x00, 0xFF, 0x58, 0x02, 0x04, 0x08, 0x00, 0xF0, 0x02,
                                      0x41, 0xF7, 0x20, 0xF7, 0x01, 0x90, 0x48, 0xFF, 0x2F, 0x00})});
    EXPECT_EQ(out, expect);
}

TEST(SmfWriter, RunningStatusIsTheCallersChoiceAndMetaEventsEndIt)
{
    // Kept apart from the scripts because writing uses up a queue; each script gets its own copy
    // of the same events.
    auto events = std::deque<Ev>{{0, 0x90, {0x3C, 0x64}}, {0, 0x90, {0x40, 0x64}}, {0, 0xFF, {0x03}, 0, 0, 0, "a"},
                                 {0, 0x90, {0x43, 0x64}}, {0, 0x90, {0x43, 0x00}}, {0, 0x80, {0x3C, 0}}, eot(0)};
    Script plain, running;
    plain.tracks.push_back(events);
    running.tracks.push_back(events);
    running.flags = MIDI_FLAG_RUNSTATUS;
    Bytes a, b;
    ASSERT_EQ(plain.write(a), 0);
    ASSERT_EQ(running.write(b), 0);
    EXPECT_EQ(a, file({header(1, 1, 96),
                       track({0, 0x90, 0x3C, 0x64, 0, 0x90, 0x40, 0x64, 0, 0xFF, 0x03, 1, 'a', 0, 0x90, 0x43, 0x64,
                              0, 0x90, 0x43, 0, 0, 0x80, 0x3C, 0, 0, 0xFF, 0x2F, 0})}));
    // Two status bytes are saved. The second note follows a note-on and drops its 0x90. The third
    // must repeat it because the text event ended running status, the fourth drops it again, and
    // 0x80 is a new status.
    EXPECT_EQ(b, file({header(1, 1, 96),
                       track({0, 0x90, 0x3C, 0x64, 0, 0x40, 0x64, 0, 0xFF, 0x03, 1, 'a', 0, 0x90, 0x43, 0x64, 0,
                              0x43, 0, 0, 0x80, 0x3C, 0, 0, 0xFF, 0x2F, 0})}));
}

TEST(SmfWriter, UnknownChunksExtraEventsAndSequenceNames)
{
    Script s;
    s.format = 2;
    s.tracks.push_back({{0, 0xFF, {0x00}, 0, 0, 0, "", 3, "Verse"}, eot(0)});
    s.tracks.push_back({{10, 0xC0, {0x00}}, eot(10)});
    // A chunk is written in a fixed order: id, header, data, close. The first failing step ends it
    // and its code is returned, so it also ends the whole write. The id is four bytes without a
    // terminator.
    auto writeChunk = [](MidiFile &mf, const char *id, const char *data) {
        std::memcpy(mf.ID, id, 4);
        if (int rc = MidiWriteHeader(mf))
            return rc;
        if (int rc = MidiWriteBytes(mf, reinterpret_cast<const uint8_t *>(data), uint32_t(std::strlen(data))))
            return rc;
        return MidiCloseChunk(mf);
    };
    // The hook for track 1 runs before that track's own chunk is opened, so ABCD lands between the
    // two tracks.
    s.trackStart = [&](MidiFile &mf) { return mf.TrackNum == 1 ? writeChunk(mf, "ABCD", "xy") : 0; };
    s.unknownChunk = [&](MidiFile &mf) { return writeChunk(mf, "Zzzz", "") ; };
    // Before the program change of track 1, a program-name event written at once.
    auto standard = s.cb.Standard;
    s.cb.Standard = [&, standard](MidiFile &mf) {
        // Two events are left just before the first one is taken, so the extra event is written
        // once and not again on the call for the end of track.
        if (mf.TrackNum == 1 && s.tracks[1].size() == 2) {
            mf.Time = 10;
            mf.Status = 0xFF;
            mf.Data[0] = 0x08;
            mf.EventSize = 5;
            // With DataPtr set the writer takes the payload from there and not from the MetaText
            // callback. EventSize must match the text, five bytes for "Piano".
            mf.DataPtr = reinterpret_cast<const uint8_t *>("Piano");
            if (int rc = MidiWriteEvt(mf))
                return rc;
            // Reset so that the event the script fills in next is not written with this payload.
            mf.DataPtr = nullptr;
        }
        return standard(mf);
    };
    Bytes out;
    ASSERT_EQ(s.write(out), 0);
    // Sequence number 3 is followed by its name as an FF 03 event. The program name takes the
    // delta of 10, so the program change after it, also at time 10, gets delta 0.
    EXPECT_EQ(out, file({header(2, 2, 96),
                         track({0, 0xFF, 0x00, 2, 0, 3, 0, 0xFF, 0x03, 5, 'V', 'e', 'r', 's', 'e', 0, 0xFF, 0x2F, 0}),
                         chunk("ABCD", {'x', 'y'}),
                         track({10, 0xFF, 0x08, 5, 'P', 'i', 'a', 'n', 'o', 0, 0xC0, 0, 0, 0xFF, 0x2F, 0}),
                         chunk("Zzzz", {})}));
}

// One event the writer must refuse, with the code it must return and a name for the failure
// message.
struct BadWrite {
    const char *what;
    Ev event;
    int error;
};

TEST(SmfWriter, InvalidEventsAreRefused)
{
    const std::vector<BadWrite> cases = {
        {"no status", {0, 0x00, {}}, MIDIERR_BAD_EVENT},
        {"data byte above 127", {0, 0x90, {0x3C, 0x80}}, MIDIERR_BAD_EVENT},
        {"system common status", {0, 0xF2, {0, 0}}, MIDIERR_BAD_EVENT},
        {"zero tempo", {0, 0xFF, {0x51}, 0, 0}, MIDIERR_BAD_TEMPO},
        {"zero BPM", {0, 0xFF, {0x51}, 0, 0, MIDI_FLAG_BPM}, MIDIERR_BAD_TEMPO},
        {"tempo above 24 bits", {0, 0xFF, {0x51}, 0, 0x1000000}, MIDIERR_BAD_TEMPO},
        {"denominator 3", {0, 0xFF, {0x58, 4, 3, 24, 8}}, MIDIERR_BAD_TIMESIG},
        {"numerator 0", {0, 0xFF, {0x58, 0, 4, 24, 8}}, MIDIERR_BAD_TIMESIG},
        {"channel prefix above 127", {0, 0xFF, {0x20, 0x80}}, MIDIERR_BAD_EVENT},
        {"fewer bytes than the length", {0, 0xFF, {0x01}, 5, 0, 0, "abc"}, MIDIERR_DATA_COUNT},
        {"more bytes than the length", {0, 0xF0, {}, 2, 0, 0, "abc"}, MIDIERR_DATA_COUNT},
        {"delta above 28 bits", {0x10000000, 0x90, {0x3C, 0x40}}, MIDIERR_DELTA_RANGE},
    };
    for (const auto &c : cases) {
        Script s;
        // The end of track is as late as the latest case, so it cannot cause a time-order error.
        // It also exposes a case at time 0 that was wrongly accepted: the end would then be
        // 0x10000000 ticks later, one more than four 7-bit groups can hold, and would give
        // MIDIERR_DELTA_RANGE instead of the expected code.
        s.tracks.push_back({c.event, eot(0x10000000)});
        Bytes out;
        EXPECT_EQ(s.write(out), c.error) << c.what;
        EXPECT_FALSE(MidiGetErr(c.error).empty()) << c.what;
    }
    Script order;
    // The second event would need a delta of -1, which the format cannot express.
    order.tracks.push_back({{10, 0x90, {0x3C, 0x40}}, {9, 0x80, {0x3C, 0x40}}, eot(10)});
    Bytes out;
    EXPECT_EQ(order.write(out), MIDIERR_TIME_ORDER);

    Script chunkInTrack;   // raw bytes and chunks belong between tracks only
    // The queue is not read here because Standard is replaced below. It still matters, since
    // Header takes the track count from tracks.size().
    chunkInTrack.tracks.push_back({eot(0)});
    chunkInTrack.cb.Standard = [](MidiFile &mf) {
        const uint8_t b = 0;
        EXPECT_EQ(MidiWriteBytes(mf, &b, 1), MIDIERR_NO_CHUNK);
        EXPECT_EQ(MidiWriteHeader(mf), MIDIERR_NO_CHUNK);
        EXPECT_EQ(MidiCloseChunk(mf), MIDIERR_NO_CHUNK);
        mf.Status = 0xFF;
        mf.Data[0] = 0x2F;
        EXPECT_EQ(MidiWriteEvt(mf), MIDIERR_BAD_EVENT);   // the track's end comes back from the callback
        return 0;
    };
    // The refused calls inside the callback must leave the writer's state intact, so the track
    // still ends normally and the write succeeds.
    EXPECT_EQ(chunkInTrack.write(out), 0);
}

TEST(SmfWriter, WrittenFileReadsBackToTheSameEvents)
{
    Script s;
    s.flags = MIDI_FLAG_RUNSTATUS;
    s.tracks.push_back({{0, 0xFF, {0x58, 3, 4, 24, 8}}, {0, 0xFF, {0x51}, 0, 400000}, eot(0)});
    // Channel 2 notes followed by a controller and a sysex, written with running status, so the
    // reader has to restore the status byte the writer left out.
    s.tracks.push_back({{0, 0x91, {60, 100}}, {48, 0x91, {64, 90}}, {96, 0x91, {60, 0}}, {200, 0xB1, {64, 127}},
                        {300, 0xF0, {}, 0, 0, 0, "\x7E\x7F\x09\x01\xF7"}, eot(400)});
    Bytes out;
    ASSERT_EQ(s.write(out), 0);
    std::vector<std::string> log;
    MidiCallbacks cb;
    cb.Standard = [&](MidiFile &mf) {
        log.push_back(std::to_string(mf.Time) + ":" + std::to_string(mf.Status) + "," + std::to_string(mf.Data[0]) +
                      "," + std::to_string(mf.Data[1]));
        return 0;
    };
    cb.TimeSig = [&](MidiFile &mf) {
        log.push_back("ts" + std::to_string(mf.Data[1]) + "/" + std::to_string(mf.Data[2]));
        return 0;
    };
    // The reader gives the tempo in both forms: 400000 microseconds and, in EventSize, 60000000 /
    // 400000 = 150 beats per minute.
    cb.Tempo = [&](MidiFile &mf) {
        log.push_back("tempo" + std::to_string(mf.Tempo) + "=" + std::to_string(mf.EventSize));
        return 0;
    };
    cb.SysEx = [&](MidiFile &mf) {
        log.push_back("sysex" + std::to_string(mf.Time) + "#" + std::to_string(mf.EventSize));
        return 0;
    };
    cb.EndOfTrack = [&](MidiFile &mf) {
        log.push_back("end" + std::to_string(mf.Time));
        return 0;
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    ASSERT_EQ(MidiReadMemory(mf, out.data(), out.size()), 0);
    // The status is logged in decimal: 145 is 0x91 and 177 is 0xB1. Each track closes with its own
    // end line, which shows that time starts again at 0 in the second.
    EXPECT_EQ(log, (std::vector<std::string>{"ts3/4", "tempo400000=150", "end0", "0:145,60,100", "48:145,64,90",
                                             "96:145,60,0", "200:177,64,127", "sysex300#5", "end400"}));
}

TEST(SmfWriter, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mid");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Script s;
    s.tracks.push_back({{0, 0x90, {0x3C, 0x40}}});   // the script runs dry: the callback fails
    MidiFile mf;
    mf.Callbacks = &s.cb;
    mf.FileName = path.toStdString();
    // The first event is accepted and the next request fails, so the error comes when output has
    // already begun. The existing file must come through untouched even then.
    EXPECT_EQ(MidiWriteFile(mf), 99);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"song.mid"});   // no temporary left

    Script ok;
    ok.tracks.push_back({eot(0)});
    // The same MidiFile is used again after the failed write, so a failure must not leave it in a
    // state that spoils the next one.
    mf.Callbacks = &ok.cb;
    EXPECT_EQ(MidiWriteFile(mf), 0);
    // Closed and opened again by name, because the handle from the first check may still refer to
    // the replaced file.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header chunk is 8 + 6 bytes, and the track is 8 plus the four bytes of the end event.
    EXPECT_EQ(f.readAll().size(), 14 + 12);

    // A new script is needed because the last write used up the events of the one before.
    Script again;
    again.tracks.push_back({eot(0)});
    mf.Callbacks = &again.cb;
    // Missing folders are not created; the write reports that it cannot create the file.
    mf.FileName = dir.filePath("no/such/folder/x.mid").toStdString();
    EXPECT_EQ(MidiWriteFile(mf), MIDIERR_CREATE);
}

// An outside reader sees the same events in the file the library writes.
TEST(SmfWriter, OutsideReaderAgrees)
{
    const QString midicsv = QStandardPaths::findExecutable("midicsv");
    // The tool is optional, so a machine without it skips the check instead of failing.
    if (midicsv.isEmpty())
        GTEST_SKIP() << "midicsv is not installed; cross-check skipped";
    Script s;
    s.flags = MIDI_FLAG_RUNSTATUS;
    s.tracks.push_back({{0, 0xFF, {0x03}, 0, 0, 0, "Tk"}, {0, 0xFF, {0x58, 6, 8, 24, 8}},
                        {0, 0xFF, {0x51}, 120, 0, MIDI_FLAG_BPM}, {0, 0xFF, {0x59, 0xFE, 0}}, eot(0)});
    // The long gap before the sysex, 2097152 - 110 = 2097042 ticks, needs a three-byte delta,
    // which tests the variable-length numbers against an independent decoder.
    s.tracks.push_back({{0, 0x90, {60, 100}}, {96, 0x90, {60, 0}}, {96, 0x80, {62, 64}}, {100, 0xB0, {7, 90}},
                        {100, 0xC0, {5}}, {110, 0xE0, {0, 0x40}}, {0x200000, 0xF0, {}, 0, 0, 0, "\x43\x12\xF7"},
                        eot(0x200000)});
    QTemporaryDir dir;
    MidiFile mf;
    mf.Callbacks = &s.cb;
    mf.FileName = dir.filePath("x.mid").toStdString();
    ASSERT_EQ(MidiWriteFile(mf), 0);
    QProcess p;
    p.start(midicsv, {QString::fromStdString(mf.FileName)});
    // Waits at most ten seconds, so a hanging tool fails the test instead of blocking the run.
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Carriage returns are removed so the comparison does not depend on the platform's line ends.
    const QString csv = QString::fromUtf8(p.readAllStandardOutput()).remove(QChar('\r'));
    // midicsv counts tracks from 1 and prints absolute times. It shows the denominator as its
    // exponent, 3 for 8, key byte 0xFE as -2, and the pitch bend bytes 00 40 joined as 0x40 * 128
    // = 8192.
    EXPECT_EQ(csv.toStdString(), "0, 0, Header, 1, 2, 96\n"
                                 "1, 0, Start_track\n"
                                 "1, 0, Title_t, \"Tk\"\n"
                                 "1, 0, Time_signature, 6, 3, 24, 8\n"
                                 "1, 0, Tempo, 500000\n"
                                 "1, 0, Key_signature, -2, \"major\"\n"
                                 "1, 0, End_track\n"
                                 "2, 0, Start_track\n"
                                 "2, 0, Note_on_c, 0, 60, 100\n"
                                 "2, 96, Note_on_c, 0, 60, 0\n"
                                 "2, 96, Note_off_c, 0, 62, 64\n"
                                 "2, 100, Control_c, 0, 7, 90\n"
                                 "2, 100, Program_c, 0, 5\n"
                                 "2, 110, Pitch_bend_c, 0, 8192\n"
                                 "2, 2097152, System_exclusive, 3, 67, 18, 247\n"
                                 "2, 2097152, End_track\n"
                                 "0, 0, End_of_file\n");
}
