// MIDI file -> text -> MIDI file keeps every event: the bytes come back the same, and an
// outside reader (midicsv) sees the same events in both files.
#include "fromtext_support.h"

#include "converter/MidToText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <initializer_list>

using namespace scorvex;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds small MIDI files byte by byte, converts them to text and back, and compares the result
// with the start. The helpers stack up: number writers fill a track, tracks become chunks, and
// chunks become a file. One test compares raw bytes, so the samples must already have the form the
// encoder writes, with a repeated status byte left out. The other goes through files on disk and
// compares what midicsv prints for each.
void putVlq(Bytes &b, uint32_t v)
{
    // Five groups of seven bits are enough for 32 bits.
    uint8_t tmp[5];
    int n = 0;
    // The groups are collected lowest first and written out in reverse, with the top bit set on
    // all but the last byte written. For 300 the groups are 0x2C and 0x82, so the output is 82 2C.
    tmp[n++] = uint8_t(v & 0x7F);
    while (v >>= 7)
        tmp[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n)
        b.push_back(tmp[--n]);
}

// MIDI chunk lengths are big-endian, so the highest byte goes first.
void put32(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// A track's bytes: delta time, then the event's bytes exactly as given (running status is
// the caller's choice).
struct Trk {
    Bytes b;
    // Returns the track itself so that calls can be chained. Times are deltas from the previous
    // event, not positions.
    Trk &ev(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        putVlq(b, delta);
        b.insert(b.end(), bytes);
        return *this;
    }
    // The length is taken from the string, so data containing zero bytes must be passed with an
    // explicit size, as a plain literal would end at the first zero.
    Trk &meta(uint32_t delta, uint8_t type, const std::string &data)
    {
        putVlq(b, delta);
        b.push_back(0xFF);
        b.push_back(type);
        putVlq(b, uint32_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        return *this;
    }
    Trk &end(uint32_t delta) { return ev(delta, {0xFF, 0x2F, 0x00}); }
};

// The id must have four characters. The length counts the data alone, without the eight bytes of
// id and length.
Bytes chunk(const char *id, const Bytes &data)
{
    Bytes b(id, id + 4);
    put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The track count defaults to the number of chunks; pass it when one of them is not a track.
// Format and count are written as a zero and a low byte, so both must stay below 256.
Bytes midiFile(uint16_t format, uint16_t division, std::initializer_list<Bytes> chunks, int tracks = -1)
{
    Bytes b = chunk("MThd", {0, uint8_t(format), 0, uint8_t(tracks < 0 ? chunks.size() : size_t(tracks)),
                             uint8_t(division >> 8), uint8_t(division)});
    for (const Bytes &c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

// Events with no status byte rely on running status: {0x20, 0x00} continues 0xB0. The note on with
// velocity 0 must come back as such and not as a note off. The system exclusive starting with 43
// 10 4C is spread over three packets and ends with the F7 after 33; the F7 event after it stands
// alone. The three pitch wheel events are the centre, the minimum and the maximum.
Bytes sampleFormat0()
{
    Trk t;
    t.ev(0, {0xFF, 0x00, 0x02, 0x00, 0x07})
        .meta(0, 0x03, "Song!")
        .meta(0, 0x02, "(c) 2024")
        .ev(0, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08})
        .ev(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
        .ev(0, {0xFF, 0x59, 0x02, 0xFD, 0x01})
        .ev(0, {0xFF, 0x54, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05})
        .ev(0, {0xFF, 0x20, 0x01, 0x09})
        .ev(0, {0xB0, 0x00, 0x00})
        .ev(0, {0x20, 0x00})
        .ev(0, {0xC0, 0x05})
        .ev(0, {0x90, 0x3C, 0x64})
        .ev(0, {0x40, 0x50})
        .ev(96, {0x3C, 0x00})
        .ev(0, {0x80, 0x40, 0x20})
        .ev(10, {0xA0, 0x41, 0x22})
        .ev(10, {0xD0, 0x30})
        .ev(10, {0xE0, 0x00, 0x40})
        .ev(10, {0x00, 0x00})
        .ev(10, {0x7F, 0x7F})
        .ev(0, {0xB9, 0x07, 0x64})
        .ev(0, {0x0A, 0x00})
        .ev(1, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .ev(20, {0xF0, 0x03, 0x43, 0x10, 0x4C})
        .ev(20, {0xF7, 0x02, 0x11, 0x22})
        .ev(20, {0xF7, 0x02, 0x33, 0xF7})
        .ev(5, {0xF7, 0x02, 0xF8, 0xFA})
        .meta(0, 0x7F, std::string("\0\0A", 3))
        .meta(0, 0x60, "\x01\x02")
        .meta(0, 0x05, "a long lyric line")
        .meta(0, 0x06, "a|b<c>d\t")
        .meta(0, 0x01, "")
        .meta(0, 0x04, "Piano")
        .meta(0, 0x07, "cue")
        .meta(0, 0x08, "Grand")
        .meta(0, 0x09, "Synth")
        .end(300);
    return midiFile(0, 96, {chunk("MTrk", t.b)});
}

Bytes sampleFormat1(bool junk = true)
{
    Trk t0, t1, t2;
    // A 4/4 measure has 4 * 480 = 1920 ticks, so 3840 is two measures; a 7/8 measure has 7 * 240 =
    // 1680, so 3360 is two more. The denominator is stored as a power of two, 3 meaning 8.
    t0.ev(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})
        .ev(0, {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80})
        .ev(3840, {0xFF, 0x58, 0x04, 0x07, 0x03, 0x0C, 0x08})     // measure 3: 7/8
        .ev(3360, {0xFF, 0x58, 0x04, 0x02, 0x01, 0x30, 0x08})     // measure 5: 2/2
        .ev(1000, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
        .end(0);
    t1.meta(0, 0x03, "Drums");
    // The second and third notes fall on ticks 479 and 480, the last tick of a beat and the first
    // of the next.
    uint32_t d[] = {0, 479, 1, 2000, 1500, 239, 3000, 1};
    for (uint32_t delta : d)
        t1.ev(delta, {0x99, 0x24, 0x70}).ev(0, {0x89, 0x24, 0x00});
    t1.end(10);
    t2.ev(7, {0xB1, 0x01, 0x00});
    for (uint8_t v = 1; v < 40; ++v)
        t2.ev(113, {0x01, v});
    t2.end(0);
    if (!junk)
        return midiFile(1, 480, {chunk("MTrk", t0.b), chunk("MTrk", t1.b), chunk("MTrk", t2.b)});
    // Four chunks but three tracks, so the count is given. The unknown chunk sits between tracks
    // and must return at the same place.
    return midiFile(1, 480, {chunk("MTrk", t0.b), chunk("MTrk", t1.b), chunk("Junk", {'x', 0, 'y'}), chunk("MTrk", t2.b)},
                    3);
}

// Both tracks have an event at tick 1000, but only the first sets 5/4. Its measure has 5 * 192 =
// 960 ticks, against 768 in 4/4, so the same tick is 40 or 232 ticks into measure 2. A signature
// carried over to the second track would shift its times.
Bytes sampleFormat2()
{
    Trk t0, t1;
    t0.ev(0, {0xFF, 0x58, 0x04, 0x05, 0x02, 0x18, 0x08}).ev(1000, {0x90, 0x3C, 0x40}).ev(10, {0x3C, 0x00}).end(0);
    t1.ev(1000, {0x91, 0x3C, 0x40}).ev(959, {0x81, 0x3C, 0x40}).end(2);
    return midiFile(2, 192, {chunk("MTrk", t0.b), chunk("MTrk", t1.b)});
}

Bytes sampleSmpte()
{
    Trk t;
    t.ev(0, {0x90, 0x3C, 0x40}).ev(100000, {0x3C, 0x00}).ev(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).end(5);
    // The high byte 0xE7 is -25 frames per second and 0x28 is 40 ticks per frame, so 100000 ticks
    // are 100 seconds.
    return midiFile(0, 0xE728, {chunk("MTrk", t.b)});
}

Bytes sampleWideTicks()
{
    Trk t;
    // With 1920 ticks to a beat the tick number can need four digits. 7680 is one 4/4 measure, so
    // the third event lies beyond measure 10.
    t.ev(1500, {0x90, 0x3C, 0x40}).ev(1919, {0x3C, 0x00}).ev(7680 * 11 + 3, {0x3E, 0x01}).ev(0, {0x3E, 0x00}).end(0);
    return midiFile(0, 1920, {chunk("MTrk", t.b)});
}

std::string toText(const Bytes &mid, const ConvOptions &o)
{
    std::string text;
    MidToText conv(o);
    const int rc = conv.ConvertBytes(mid.data(), mid.size(), text);
    // ASSERT cannot be used here, as it returns without a value and this function has to return
    // the text.
    EXPECT_EQ(rc, 0) << ConvErrorText(rc);
    return text;
}

std::string midicsv(const QString &path)
{
    QProcess p;
    p.start("midicsv", {path});
    // Waits up to 20 seconds. If the program does not run, the output is empty, which the caller
    // has to check.
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

} // namespace

TEST(FromTextRoundTrip, EveryEventComesBackByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *what;
        Bytes mid;
    } cases[] = {
        {"format 0, every event type", sampleFormat0()},
        {"format 1, signature changes, unknown chunk", sampleFormat1()},
        {"format 2, signatures per track", sampleFormat2()},
        {"SMPTE division", sampleSmpte()},
        {"division 1920", sampleWideTicks()},
    };
    for (const Case &c : cases) {
        // The tab width shapes the text, so the same options go into both directions.
        for (uint8_t tab : {uint8_t(0), uint8_t(3), uint8_t(8), uint8_t(16)}) {
            ConvOptions o;
            o.TabWidth = tab;
            const std::string text = toText(c.mid, o);
            const fromtext::Parsed p = fromtext::parse(text, o);
            ASSERT_EQ(p.rc, 0) << c.what << " tab " << int(tab) << ": " << ConversionErrorText(p.rc, p.line) << "\n"
                               << text;
            // The message after << is evaluated only on failure, so front() is not called on an
            // empty list.
            EXPECT_TRUE(p.messages.empty()) << c.what << ": " << p.messages.front();
            Bytes back;
            ASSERT_EQ(TextToMid::Encode(p.file, back), 0) << c.what;
            EXPECT_EQ(back, c.mid) << c.what << " tab " << int(tab) << "\n" << text;

            // Reading the file as the library writes gives the same bytes.
            QFile f(dir.filePath("t.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.data(), qint64(text.size()));
            // Closing flushes the text to disk before the converter opens the file by name.
            f.close();
            TextToMid conv(o, {});
            Bytes streamed;
            ASSERT_EQ(conv.ConvertFile(dir.filePath("t.txt").toStdString(), streamed), 0) << c.what;
            EXPECT_EQ(streamed, c.mid) << c.what;
        }
    }
}

TEST(FromTextRoundTrip, OutsideReaderSeesTheSameEvents)
{
    if (QStandardPaths::findExecutable("midicsv").isEmpty())
        GTEST_SKIP() << "midicsv is not installed; the outside check is skipped";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    // midicsv stops at chunks it does not know, so the format 1 sample goes without its own.
    for (const Bytes &mid : {sampleFormat0(), sampleFormat1(false), sampleFormat2(), sampleSmpte(), sampleWideTicks()}) {
        const QString name = dir.filePath(QString("f%1").arg(++n));
        {
            // The inner scope closes the file, so midicsv finds all of it on disk.
            QFile f(name + ".mid");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char *>(mid.data()), qint64(mid.size()));
        }
        const std::string before = midicsv(name + ".mid");
        // Two failed runs would print the same nothing and compare equal, so the first output must
        // be shown to be complete.
        ASSERT_NE(before.find("End_of_file"), std::string::npos) << before;

        // Through the files, as the two buttons do it.
        ConvOptions o;
        ASSERT_EQ(MidiToText((name + ".mid").toStdString(), o), 0);
        // Moves the original away so that the file read below can only be the one made from the
        // text.
        QFile::rename(name + ".mid", name + ".orig");
        ASSERT_EQ(TextToMidi((name + ".txt").toStdString(), o, {}), 0);
        EXPECT_EQ(midicsv(name + ".mid"), before) << "file " << n;
    }
}
