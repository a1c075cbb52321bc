// The MIDI file reader: what it reports for each kind of chunk and event, and how it
// refuses bad files.
#include "converter/SmfLib.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

using namespace scorvex;
using namespace smftest;

namespace {

// Formats bytes as two-digit capital hex with single spaces between them. No bytes give an empty
// string, which is why an event without data is logged as "[]".
std::string hex(const uint8_t *p, size_t n)
{
    std::string s;
    // Room for the longest piece: a space, two digits and the terminating zero.
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
        s += b;
    }
    return s;
}

// Logs every callback as one short line.
struct Recorder {
    // Filled in callback order. The tests compare it as a whole, so a missing, extra or misplaced
    // callback fails them.
    std::vector<std::string> log;
    MidiCallbacks cb;
    // Must be cleared before read(), which is where the callback is taken out.
    bool withSeqNum = true;

    // Reads what is left of the current event or chunk. EventSize falls as bytes are read, so the
    // buffer is sized first and the text is built from the returned count, not from EventSize
    // afterwards.
    std::string rest(MidiFile &mf)
    {
        std::vector<uint8_t> d(mf.EventSize);
        const uint32_t n = MidiReadBytes(mf, d.data(), mf.EventSize);
        return "[" + hex(d.data(), n) + "]";
    }

    // Sets a callback for each kind of item the reader reports. The lambdas hold this, so a copied
    // Recorder would still log into the one it was copied from; keep it in place while it is in
    // use.
    Recorder()
    {
        // Returns 0 because any other result from a callback ends the read.
        auto add = [this](const std::string &s) {
            log.push_back(s);
            return 0;
        };
        cb.Header = [=](MidiFile &mf) {
            return add("H f=" + std::to_string(mf.Format) + " n=" + std::to_string(mf.NumTracks) +
                       " d=" + std::to_string(mf.Division));
        };
        cb.TrackStart = [=](MidiFile &mf) { return add("T" + std::to_string(mf.TrackNum)); };
        cb.UnknownChunk = [=, this](MidiFile &mf) {
            return add("U " + std::string(mf.ID, 4) + " " + std::to_string(mf.ChunkSize) + " " + rest(mf));
        };
        // Data[0] holds the meta type. The payload is not in Data here and has to be fetched with
        // MidiReadBytes.
        cb.MetaText = [=, this](MidiFile &mf) {
            return add("M@" + std::to_string(mf.Time) + " " + hex(mf.Data, 1) + " " + rest(mf));
        };
        // An F7 packet can continue a message or be an escape. The status byte is the same for
        // both, so the flag is what tells them apart.
        cb.SysEx = [=, this](MidiFile &mf) {
            return add("X@" + std::to_string(mf.Time) + " " + hex(&mf.Status, 1) +
                       ((mf.Flags & MIDI_FLAG_SYSEX) ? " sys " : " esc ") + rest(mf));
        };
        // Both data bytes are logged for each channel event, so program change and channel
        // pressure show 00 as the second.
        cb.Standard = [=](MidiFile &mf) {
            return add("C@" + std::to_string(mf.Time) + " " + hex(&mf.Status, 1) + " " + hex(mf.Data, 2));
        };
        cb.SeqNum = [=](MidiFile &mf) { return add("Q " + std::to_string(mf.SeqNumber)); };
        // In decoded meta events Data[0] is the type, so the values start at Data[1]. The
        // denominator arrives as the number itself: the file's exponent 3 is logged as 8.
        cb.TimeSig = [=](MidiFile &mf) {
            return add("TS " + std::to_string(mf.Data[1]) + "/" + std::to_string(mf.Data[2]) + " " +
                       std::to_string(mf.Data[3]) + " " + std::to_string(mf.Data[4]));
        };
        cb.KeySig = [=](MidiFile &mf) {
            // The count of sharps or flats is signed: 0xFD becomes -3, three flats.
            return add("K " + std::to_string(int8_t(mf.Data[1])) + " " + std::to_string(mf.Data[2]));
        };
        cb.Tempo = [=](MidiFile &mf) {
            // For a tempo event EventSize carries beats per minute instead of a byte count:
            // 60000000 / 500000 gives 120.
            return add("P " + std::to_string(mf.Tempo) + " " + std::to_string(mf.EventSize));
        };
        cb.Smpte = [=](MidiFile &mf) { return add("S " + hex(mf.Data + 1, 5)); };
        cb.EndOfTrack = [=](MidiFile &mf) { return add("E@" + std::to_string(mf.Time)); };
        cb.Port = [=](MidiFile &mf) { return add("PO " + std::to_string(mf.Data[1])); };
        cb.ChanPrefix = [=](MidiFile &mf) { return add("CP " + std::to_string(mf.Data[1])); };
    }

    // Runs the reader over bytes in memory with a fresh MidiFile and returns its result code. The
    // log is not cleared, so a second call on the same Recorder would append to it.
    int read(const Bytes &b)
    {
        if (!withSeqNum)
            cb.SeqNum = nullptr;
        MidiFile mf;
        mf.Callbacks = &cb;
        mf.Flags = MIDI_FLAG_INIT;
        return MidiReadMemory(mf, b.data(), b.size());
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(SmfReader, ChannelEventsWithRunningStatusAndDeltaTimes)
{
    Recorder r;
    // A byte below 0x80 where a status is expected reuses the last status. Delta times add up to
    // the absolute times in the log: 0x60 is 96, and 0x81 0x00 is 1 * 128 + 0 = 128, so the third
    // note comes at 224.
    ASSERT_EQ(r.read(file({header(0, 1, 96),
                           track({0x00, 0x90, 0x3C, 0x64,          // note-on
                                  0x60, 0x3C, 0x00,                // running status, 96 ticks later
                                  0x81, 0x00, 0x40, 0x50,          // delta 128, running status
                                  0x00, 0xC1, 0x05,                // one data byte
                                  0x00, 0x07,                      // running status on a one-byte event
                                  0x00, 0xE2, 0x00, 0x40,
                                  0x00, 0xFF, 0x2F, 0x00})})),
              0);
    EXPECT_EQ(r.log, (Log{"H f=0 n=1 d=96", "T0", "C@0 90 3C 64", "C@96 90 3C 00", "C@224 90 40 50",
                          "C@224 C1 05 00", "C@224 C1 07 00", "C@224 E2 00 40", "E@224"}));
}

TEST(SmfReader, MetaEventsGoToTheirCallbacksAndOddFormsStayRaw)
{
    Recorder r;
    // The first ten events are well formed and reach their own callback, or MetaText for types
    // that have none. The odd forms that follow carry values the decoded callbacks cannot express,
    // so they go to MetaText with their bytes untouched and nothing in the file is lost. An
    // exponent of 8, for example, means 256, which does not fit the single byte that holds the
    // denominator.
    ASSERT_EQ(r.read(file({header(1, 1, 480),
                           track({0x00, 0xFF, 0x00, 0x02, 0x00, 0x07,             // sequence number 7
                                  0x00, 0xFF, 0x03, 0x02, 'H', 'i',               // track name
                                  0x00, 0xFF, 0x7F, 0x01, 0x42,                   // sequencer-specific
                                  0x00, 0xFF, 0x20, 0x01, 0x09,                   // channel prefix
                                  0x00, 0xFF, 0x21, 0x01, 0x02,                   // port
                                  0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 500000 us
                                  0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,       // 600000 us = 100 BPM
                                  0x00, 0xFF, 0x54, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05,
                                  0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08, // 6/8
                                  0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01,             // 3 flats minor
                                  // odd forms keep their bytes:
                                  0x00, 0xFF, 0x51, 0x02, 0x01, 0x02,             // short tempo
                                  0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,       // zero tempo
                                  0x00, 0xFF, 0x58, 0x04, 0x04, 0x08, 0x18, 0x08, // 1/256
                                  0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08, // numerator 0
                                  0x00, 0xFF, 0x20, 0x01, 0x10,                   // channel 16 of 0..15
                                  0x00, 0xFF, 0x00, 0x00,                         // sequence number, no data
                                  0x00, 0xFF, 0x2F, 0x00})})),
              0);
    // Tempo bytes 07 A1 20 read as 0x07A120 = 500000 microseconds, and 09 27 C0 as 600000. The
    // last six events before the end repeat types 51, 58, 20 and 00, now in raw form.
    EXPECT_EQ(r.log, (Log{"H f=1 n=1 d=480", "T0", "Q 7", "M@0 03 [48 69]", "M@0 7F [42]", "CP 9", "PO 2",
                          "P 500000 120", "P 600000 100", "S 01 02 03 04 05", "TS 6/8 36 8", "K -3 1",
                          "M@0 51 [01 02]", "M@0 51 [00 00 00]", "M@0 58 [04 08 18 08]",
                          "M@0 58 [00 02 18 08]", "M@0 20 [10]", "M@0 00 []", "E@0"}));
}

TEST(SmfReader, SequenceNumberWithoutItsCallbackComesAsItStands)
{
    Recorder r;
    r.withSeqNum = false;
    ASSERT_EQ(r.read(file({header(0, 1, 96), track({0x00, 0xFF, 0x00, 0x02, 0x00, 0x07, 0x00, 0xFF, 0x2F, 0x00})})), 0);
    // With no SeqNum callback set, the event falls back to MetaText as type 00 with both bytes,
    // instead of vanishing.
    EXPECT_EQ(r.log, (Log{"H f=0 n=1 d=96", "T0", "M@0 00 [00 07]", "E@0"}));
}

TEST(SmfReader, SysexInPartsIsMarkedAndEscapesAreNot)
{
    Recorder r;
    // An F0 packet that does not end in F7 leaves the message open, and F7 packets then count as
    // its continuation until one ends in F7. The same F7 status outside an open message is an
    // escape. The note-on between packets must not close the message.
    ASSERT_EQ(r.read(file({header(0, 1, 96),
                           track({0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7,   // complete
                                  0x00, 0xF7, 0x02, 0x90, 0x40,         // escape: no message open
                                  0x00, 0xF0, 0x02, 0x43, 0x12,         // first packet
                                  0x10, 0xF7, 0x02, 0x00, 0x01,         // middle packet
                                  0x00, 0x90, 0x3C, 0x40,               // other events may stand between
                                  0x10, 0xF7, 0x02, 0x02, 0xF7,         // last packet
                                  0x00, 0xF7, 0x01, 0xF8,               // escape again
                                  0x00, 0xFF, 0x2F, 0x00})})),
              0);
    // The first packet comes at 0, and the two deltas of 0x10 put the later ones at 16 and 32. The
    // "sys" and "esc" marks follow the open message, not the status byte.
    EXPECT_EQ(r.log, (Log{"H f=0 n=1 d=96", "T0", "X@0 F0 sys [41 10 F7]", "X@0 F7 esc [90 40]",
                          "X@0 F0 sys [43 12]", "X@16 F7 sys [00 01]", "C@16 90 3C 40", "X@32 F7 sys [02 F7]",
                          "X@32 F7 esc [F8]", "E@32"}));
}

TEST(SmfReader, UnknownChunksTracksWithoutEndAndSmpteDivision)
{
    Recorder r;
    // Division 0xE728: 25 frames per second, 40 ticks per frame.
    ASSERT_EQ(r.read(file({header(1, 2, 0xE728), chunk("XYZW", {1, 2, 3}),
                           track({0x05, 0x90, 0x3C, 0x40}),                              // no end of track
                           track({0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3C, 0x40}),      // events after the end
                           chunk("MThd", {})})),
              0);
    // The track without an end still reports one, at the time of its last event. In the next track
    // reading stops at the end event, so the note-on after it is not logged. A second MThd is
    // passed on as an unknown chunk.
    EXPECT_EQ(r.log, (Log{"H f=1 n=2 d=59176", "U XYZW 3 [01 02 03]", "T0", "C@5 90 3C 40", "E@5", "T1", "E@0",
                          "U MThd 0 []"}));
}

TEST(SmfReader, TrackCountIsTheNumberOfTrackChunks)
{
    Recorder r;
    // The header claims five tracks but one follows. The Header callback already sees the
    // corrected count, so the reader must have counted the track chunks before making that call.
    ASSERT_EQ(r.read(file({header(1, 5, 96), track({0x00, 0xFF, 0x2F, 0x00})})), 0);
    EXPECT_EQ(r.log.front(), "H f=1 n=1 d=96");
}

TEST(SmfReader, RiffWrappedFile)
{
    const Bytes smf = file({header(0, 1, 96), track({0x00, 0xFF, 0x2F, 0x00})});
    // The RIFF length is left at 0 and the file is still accepted, so the reader does not depend
    // on it. The length after "data" does matter and is appended below.
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    const uint32_t n = static_cast<uint32_t>(smf.size());
    // RIFF lengths are little-endian, unlike those in the MIDI chunks, so the low byte goes first:
    // 14 + 12 = 26 bytes give 1A 00 00 00.
    for (int k = 0; k < 4; ++k)
        riff.push_back(uint8_t(n >> (8 * k)));
    riff.insert(riff.end(), smf.begin(), smf.end());
    Recorder r;
    ASSERT_EQ(r.read(riff), 0);
    EXPECT_EQ(r.log, (Log{"H f=0 n=1 d=96", "T0", "E@0"}));
}

TEST(SmfReader, ReadAndSeekStayInsideTheEventData)
{
    MidiCallbacks cb;
    std::vector<std::string> seen;
    // Walks through the four bytes 41 42 43 F7. EventSize is the count still unread: 3 after the
    // first read, 1 after seeking by 2, 0 after the last byte. A seek past either end fails and
    // leaves the position as it was, so the seek by -4 still lands on the start.
    cb.SysEx = [&](MidiFile &mf) {
        uint8_t b[8] = {};
        EXPECT_EQ(MidiReadBytes(mf, b, 1), 1u);
        EXPECT_EQ(mf.EventSize, 3u);
        EXPECT_EQ(MidiSeek(mf, 2), 0);            // to the last byte
        // Asking for five bytes returns the one that remains, which fills b[1] with F7.
        EXPECT_EQ(MidiReadBytes(mf, b + 1, 5), 1u); // only one is left
        EXPECT_EQ(mf.EventSize, 0u);
        // A read at the end returns 0 and must leave the buffer alone; b[0] has to stay 41 for the
        // text compared below.
        EXPECT_EQ(MidiReadBytes(mf, b, 1), 0u);
        EXPECT_EQ(MidiSeek(mf, 1), MIDIERR_SEEK);
        EXPECT_EQ(MidiSeek(mf, -5), MIDIERR_SEEK);
        EXPECT_EQ(MidiSeek(mf, -4), 0);           // back to the start
        EXPECT_EQ(mf.EventSize, 4u);
        seen.push_back(hex(b, 2));
        // The callback returns with all four bytes unread again. The reader must still find the
        // next event, so it cannot rely on callbacks to use up the data.
        return 0;
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    const Bytes b = file({header(0, 1, 96), track({0x00, 0xF0, 0x04, 0x41, 0x42, 0x43, 0xF7, 0x00, 0xFF, 0x2F, 0x00})});
    ASSERT_EQ(MidiReadMemory(mf, b.data(), b.size()), 0);
    EXPECT_EQ(seen, (Log{"41 F7"}));
}

TEST(SmfReader, CallbackResultEndsTheRead)
{
    MidiCallbacks cb;
    int calls = 0;
    // The second note returns 113, which must come back unchanged as the result of the read. The
    // third note is then not reported, so the count stays at 2.
    cb.Standard = [&](MidiFile &) { return ++calls == 2 ? 113 : 0; };
    MidiFile mf;
    mf.Callbacks = &cb;
    const Bytes b = file({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x40, 0x00, 0x40, 0x40,
                                                   0x00, 0xFF, 0x2F, 0x00})});
    EXPECT_EQ(MidiReadMemory(mf, b.data(), b.size()), 113);
    EXPECT_EQ(calls, 2);
}

// One malformed input with the code the reader must return for it; what names the case in the
// failure message.
struct BadFile {
    const char *what;
    Bytes bytes;
    int error;
};

TEST(SmfReader, BadFilesGiveAnErrorWithText)
{
    const Bytes hdr = header(0, 1, 96);
    // track() writes a correct chunk length, so the errors in these cases come from the events
    // themselves and not from the chunk around them.
    auto withTrack = [&](std::initializer_list<uint8_t> ev) { return file({hdr, track(ev)}); };
    Bytes cutTrack = withTrack({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    // Drops the last three bytes while the chunk still claims eight, so the file ends before the
    // chunk does.
    cutTrack.resize(cutTrack.size() - 3);
    Bytes cutHeader = hdr;
    // Keeps the 8 bytes of chunk id and length and 3 of the 6 data bytes.
    cutHeader.resize(11);
    Bytes hugeTrack = hdr;
    // Claims 0xFFFFFFFF bytes but supplies one. The reader has to compare the length with what is
    // there, without overflowing when it adds it to the position.
    hugeTrack.insert(hugeTrack.end(), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    // Neighbouring cases fix which code applies where. A variable-length number may take four
    // bytes, so a fifth gives MIDIERR_BAD_VLQ for a delta and for a sysex length. A number cut off
    // by the end of the chunk gives MIDIERR_BAD_VLQ in a delta but MIDIERR_EVENT_PAST_END in a
    // meta length, because by then an event has begun. The odd RIFF chunk has one data byte and a
    // pad byte that would lie beyond the file.
    const std::vector<BadFile> cases = {
        {"empty file", {}, MIDIERR_NOT_MIDI},
        {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, MIDIERR_NOT_MIDI},
        {"RIFF without data", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, MIDIERR_NOT_MIDI},
        {"RIFF odd chunk padded past the end",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'a', 'b', 'c', 'd', 1, 0, 0, 0, 'x'}, MIDIERR_NOT_MIDI},
        {"header shorter than 6", chunk("MThd", {0, 0, 0, 1}), MIDIERR_BAD_HEADER},
        {"header cut off", cutHeader, MIDIERR_TRUNCATED},
        {"track cut off", cutTrack, MIDIERR_TRUNCATED},
        {"track length 4 GB", hugeTrack, MIDIERR_TRUNCATED},
        {"delta of five bytes", withTrack({0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40}), MIDIERR_BAD_VLQ},
        {"delta cut at chunk end", withTrack({0x00, 0x90, 0x3C, 0x40, 0x81}), MIDIERR_BAD_VLQ},
        {"delta with no event", withTrack({0x00, 0x90, 0x3C, 0x40, 0x00}), MIDIERR_EVENT_PAST_END},
        {"data byte without status", withTrack({0x00, 0x3C, 0x40}), MIDIERR_NO_STATUS},
        {"note-on missing a byte", withTrack({0x00, 0x90, 0x3C}), MIDIERR_EVENT_PAST_END},
        {"status byte as data", withTrack({0x00, 0x90, 0x3C, 0x90}), MIDIERR_BAD_DATA},
        {"meta type missing", withTrack({0x00, 0xFF}), MIDIERR_EVENT_PAST_END},
        {"meta longer than track", withTrack({0x00, 0xFF, 0x03, 0x10, 'a'}), MIDIERR_EVENT_PAST_END},
        {"meta length cut", withTrack({0x00, 0xFF, 0x03, 0x81}), MIDIERR_EVENT_PAST_END},
        {"sysex longer than track", withTrack({0x00, 0xF0, 0x7F, 0x01}), MIDIERR_EVENT_PAST_END},
        {"sysex length of five bytes", withTrack({0x00, 0xF0, 0x81, 0x81, 0x81, 0x81, 0x01}), MIDIERR_BAD_VLQ},
        {"real-time status", withTrack({0x00, 0xF8}), MIDIERR_BAD_STATUS},
        {"system common status", withTrack({0x00, 0xF2, 0x00, 0x00}), MIDIERR_BAD_STATUS},
    };
    for (const auto &c : cases) {
        Recorder r;
        EXPECT_EQ(r.read(c.bytes), c.error) << c.what;
        // Each code the reader returns here must also have a message to show the user.
        EXPECT_FALSE(MidiGetErr(c.error).empty()) << c.what;
    }
    EXPECT_TRUE(MidiGetErr(105).empty());   // converter numbers are not the library's
}

TEST(SmfReader, MissingFileCannotBeOpened)
{
    QTemporaryDir dir;
    Recorder r;
    MidiFile mf;
    mf.Callbacks = &r.cb;
    mf.FileName = dir.filePath("none.mid").toStdString();
    EXPECT_EQ(MidiReadFile(mf), MIDIERR_OPEN);
    // Opening fails before anything is reported, so a caller sees no callbacks for a file that is
    // not there.
    EXPECT_TRUE(r.log.empty());
}

TEST(SmfReader, ReadsFromDisk)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.mid").toStdString();
    const Bytes b = file({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})});
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before MidiReadFile opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    Recorder r;
    MidiFile mf;
    mf.Callbacks = &r.cb;
    mf.FileName = path;
    ASSERT_EQ(MidiReadFile(mf), 0);
    EXPECT_EQ(r.log, (Log{"H f=0 n=1 d=96", "T0", "C@0 90 3C 40", "E@0"}));
}
