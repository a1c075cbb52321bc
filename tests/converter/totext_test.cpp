// MIDI file to text: exact text for small files built byte by byte.
#include "converter/GmNames.h"
#include "converter/MidToText.h"
#include "converter/SmfLib.h"
#include "converter/TextWriter.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <sys/resource.h>
#include <csignal>

using namespace scorvex;
using namespace smftest;

namespace {

// The forty-two asterisks that close each "Track #n" heading in the expected texts.
const std::string Stars42(42, '*');
const std::string TrackHead = "    Time       Event";

// Converts the bytes in memory. Without rc a non-zero result fails the calling test and shows the
// error's message; with rc the caller judges the result, as the tests of bad input do. The text is
// returned in both cases.
std::string convert(const Bytes &b, const ConvOptions &o, int *rc = nullptr, OutputDeviceNameFn dev = {})
{
    std::string text;
    MidToText conv(o, std::move(dev));
    const int r = conv.ConvertBytes(b.data(), b.size(), text);
    if (rc)
        *rc = r;
    else
        EXPECT_EQ(r, 0) << ConvErrorText(r);
    return text;
}

// Width 0 turns tab compression off, so expected lines can be written with plain blanks. Default
// options compress with width 8.
ConvOptions noTabs()
{
    ConvOptions o;
    o.TabWidth = 0;
    return o;
}

// The lines of one event at time 0 in a one-track file (without the file's frame).
std::string eventLines(const Bytes &ev, const ConvOptions &o = noTabs(), OutputDeviceNameFn dev = {})
{
    Bytes evs(ev);
    // Delta time 0 and the End of track event, so callers pass just the events they want to see.
    // The End of track line this adds is cut off again below.
    evs.insert(evs.end(), {0x00, 0xFF, 0x2F, 0x00});
    const std::string all = convert(file({header(0, 1, 96), chunk("MTrk", evs)}), o, nullptr, std::move(dev));
    // The frame depends on the header built above: format 0, one track, division 96. Change one
    // and the other must follow.
    const std::string head = lines({"MThd | Format=0 | # of Tracks=1 | Division=96", "", "Track #0 " + Stars42, TrackHead});
    EXPECT_EQ(all.substr(0, head.size()), head);
    // The track's last line is its end.
    const size_t last = all.rfind("\r\n", all.size() - 3);
    // The search starts at size - 3 to pass over the CR LF that ends the text, so it finds the one
    // before the last line. If the events wrote no line, that is the CR LF ending the head, last +
    // 2 equals head.size(), and the result is empty. A text that stops inside the head is returned
    // whole, so that the caller's comparison shows it.
    if (last == std::string::npos || last + 2 < head.size())
        return all;
    // Searching from last limits the match to the final line. The blank after the bar is part of
    // the line.
    EXPECT_NE(all.find("|End of track| \r\n", last), std::string::npos) << all;
    // Keeps what lies between the head and the last line, including the CR LF of the last kept
    // line, which is why callers compare with lines().
    return all.substr(head.size(), last + 2 - head.size());
}

// One row of the table below: a name for the failure message, the track bytes with their delta
// times, and the lines expected for them.
struct EventCase {
    const char *what;
    Bytes bytes;
    std::string text;
};

} // namespace

// Checks the frame and the time column together. The first line of a track has measure, beat and
// tick; later lines leave out the leading parts that have not changed, and a line at the same time
// has a blank column. Track 1 has no signature of its own and is measured by the 3/4 of track 0:
// tick 96 + 288 = 384 is one measure of 288 plus one beat, so 2:2:0.
TEST(ToText, WholeFileLayout)
{
    const Bytes f = file({header(1, 2, 96),
                          track({0x00, 0xFF, 0x03, 0x04, 'T', 'e', 's', 't',
                                 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,
                                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                 0x00, 0xFF, 0x2F, 0x00}),
                          chunk("Junk", {'a', 0x00}),
                          track({0x00, 0xC0, 0x00,
                                 0x00, 0x90, 0x3C, 0x64,          // 1:1:0
                                 0x10, 0x3E, 0x64,                // 1:1:16 same beat
                                 0x50, 0x80, 0x3C, 0x40,          // 1:2:0 same measure
                                 0x00, 0x90, 0x3E, 0x00,          // same time
                                 0x82, 0x20, 0x90, 0x40, 0x50,    // 2:2:0 in 3/4 (delta 288)
                                 0x00, 0xFF, 0x2F, 0x00})});
    // The Junk chunk stands between the tracks but takes no track number, so the next track is
    // still #1. Note names are in capitals for a note going on and in small letters for one going
    // off, also when a note-on with velocity 0 ends it.
    EXPECT_EQ(convert(f, noTabs()),
              lines({"MThd | Format=1 | # of Tracks=2 | Division=96",
                     "",
                     "Track #0 " + Stars42,
                     TrackHead,
                     "   1: 1:  0 |Track Name  | len=4     |",
                     "            0x54 0x65 0x73 0x74                                    <Test>",
                     "            |Time Sig    |  3/4      | MIDI-clocks\\click=24 | 32nds\\quarter=8",
                     "            |Tempo       | BPM=120   | micros\\quarter=500000",
                     "            |End of track| ",
                     "",
                     "Unknown Chunk | ID=<Junk> | len=2 ************************",
                     "            0x61 0x00                                              <a.>",
                     "",
                     "Track #1 " + Stars42,
                     TrackHead,
                     "   1: 1:  0 |Program     | chan= 1   | pgm #=  1 Acoustic Grand Piano",
                     "            |On Note     | chan= 1   | pitch=C 3         | vol=100",
                     "         16 |On Note     | chan= 1   | pitch=D 3         | vol=100",
                     "      2:  0 |Off Note    | chan= 1   | pitch=c 3         | vol=64",
                     "            |(Off) Note  | chan= 1   | pitch=d 3         | ",
                     "   2: 2:  0 |On Note     | chan= 1   | pitch=E 3         | vol=80",
                     "            |End of track| "}));
}

// One row for each kind of line. Channels and programs are written from 1 although the bytes count
// from 0: status 0x93 gives chan= 4, program 0x7F gives 128.
TEST(ToText, EveryEventTypeLine)
{
    // Some rows hold a rule. Pitch bend is low 7 bits first, minus 8192: 0x7F 0x7F is 16383,
    // written as 8191. A sysex length counts the 0xF0, so two data bytes give len=3, while an
    // escape counts its data bytes alone. An F0 event with data but no closing 0xF7 opens a
    // numbered series of packets that runs until one ends in 0xF7; an F7 event outside such a
    // series is an escape. A key signature of eight sharps is out of range and is written as an
    // unknown meta event.
    const std::vector<EventCase> cases = {
        {"note-on", {0, 0x93, 0x45, 0x7F}, lines({"   1: 1:  0 |On Note     | chan= 4   | pitch=A 3         | vol=127"})},
        {"note-off", {0, 0x8F, 0x3D, 0x00}, lines({"   1: 1:  0 |Off Note    | chan=16   | pitch=c#3         | vol=0"})},
        {"note-on velocity 0", {0, 0x99, 0x24, 0x00}, lines({"   1: 1:  0 |(Off) Note  | chan=10   | pitch=c 1         | "})},
        {"key pressure", {0, 0xA0, 0x3C, 0x05}, lines({"   1: 1:  0 |Aftertouch  | chan= 1   | pitch=C 3         | press=  5"})},
        {"unnamed controller", {0, 0xB0, 0x07, 0x64}, lines({"   1: 1:  0 |Controller  | chan= 1   | contr=  7 | value=100"})},
        {"named controller", {0, 0xB1, 0x40, 0x7F}, lines({"   1: 1:  0 |Controller  | chan= 2   | contr=Sustain | value=127"})},
        {"program", {0, 0xC0, 0x7F}, lines({"   1: 1:  0 |Program     | chan= 1   | pgm #=128 Gunshot"})},
        {"channel pressure", {0, 0xD2, 0x40}, lines({"   1: 1:  0 |Poly Press  | chan= 3   | press= 64"})},
        {"bend lowest", {0, 0xE0, 0x00, 0x00}, lines({"   1: 1:  0 |Pitch Wheel | chan= 1   | bend=-8192"})},
        {"bend highest", {0, 0xE0, 0x7F, 0x7F}, lines({"   1: 1:  0 |Pitch Wheel | chan= 1   | bend=8191"})},
        {"specific", {0, 0xFF, 0x7F, 0x01, 0x00},
         lines({"   1: 1:  0 |Specific    | len=1     |",
                "            0x00                                                   <.>"})},
        {"copyright", {0, 0xFF, 0x02, 0x01, 'c'},
         lines({"   1: 1:  0 |Copyright   | len=1     |",
                "            0x63                                                   <c>"})},
        {"device name", {0, 0xFF, 0x09, 0x00}, lines({"   1: 1:  0 |Device Name | len=0     |"})},
        {"unknown meta", {0, 0xFF, 0x4A, 0x01, 0x7E},
         lines({"   1: 1:  0 |Unknown Meta| len=1     | type=0x4A |",
                "            0x7E                                                   <~>"})},
        {"complete sysex", {0, 0xF0, 0x02, 0x41, 0xF7},
         lines({"   1: 1:  0 |Sysex       | len=3     | ", "            0xF0 0x41 0xF7"})},
        {"escape", {0, 0xF7, 0x02, 0xF3, 0x01},
         lines({"   1: 1:  0 |Escape      | len=2     | ", "            0xF3 0x01"})},
        {"sysex packets", {0, 0xF0, 0x01, 0x43, 0, 0xF7, 0x01, 0x12, 0, 0xF7, 0x02, 0x13, 0xF7},
         lines({"   1: 1:  0 |First Packet| len=2     | #1", "            0xF0 0x43",
                "            |Packet      | len=1     | #2", "            0x12",
                "            |Last Packet | len=2     | #3", "            0x13 0xF7"})},
        {"empty sysex", {0, 0xF0, 0x00}, lines({"   1: 1:  0 |Sysex       | len=1     | ", "            0xF0"})},
        {"time signature", {0, 0xFF, 0x58, 0x04, 0x0C, 0x03, 0x24, 0x08},
         lines({"   1: 1:  0 |Time Sig    | 12/8      | MIDI-clocks\\click=36 | 32nds\\quarter=8"})},
        {"tempo", {0, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40},
         lines({"   1: 1:  0 |Tempo       | BPM=60    | micros\\quarter=1000000"})},
        {"smpte", {0, 0xFF, 0x54, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05},
         lines({"   1: 1:  0 |SMPTE       | hour=1 | min=2 | sec=3 | frame=4 | subs=5"})},
        {"key one flat minor", {0, 0xFF, 0x59, 0x02, 0xFF, 0x01}, lines({"   1: 1:  0 |Key Sig     |  F Minor  |"})},
        {"key two sharps", {0, 0xFF, 0x59, 0x02, 0x02, 0x00}, lines({"   1: 1:  0 |Key Sig     |  D Major  |"})},
        {"key seven flats", {0, 0xFF, 0x59, 0x02, 0xF9, 0x00}, lines({"   1: 1:  0 |Key Sig     | Cb Major  |"})},
        {"key seven sharps", {0, 0xFF, 0x59, 0x02, 0x07, 0x01}, lines({"   1: 1:  0 |Key Sig     | C# Minor  |"})},
        {"key eight sharps", {0, 0xFF, 0x59, 0x02, 0x08, 0x00},
         lines({"   1: 1:  0 |Unknown Meta| len=2     | type=0x59 |",
                "            0x08 0x00                                              <..>"})},
        {"sequence number", {0, 0xFF, 0x00, 0x02, 0x01, 0x00}, lines({"   1: 1:  0 |Seq #       | 256       |"})},
        {"channel prefix", {0, 0xFF, 0x20, 0x01, 0x00}, lines({"   1: 1:  0 |Chan #      | 0         |"})},
        {"port without such a device", {0, 0xFF, 0x21, 0x01, 0x05}, ""},
    };
    // No device name function is passed here, so the port event in the last row has no name to
    // show and must write no line at all.
    for (const auto &c : cases)
        EXPECT_EQ(eventLines(c.bytes), c.text) << c.what;
}

// A port event is written as if it were a Device Name event holding the name that the callback
// returns for that port number.
TEST(ToText, PortBecomesTheDeviceName)
{
    auto dev = [](unsigned port) -> std::optional<std::string> {
        if (port == 0)
            return std::string("Synth");
        // An empty optional means there is no such device; the event is then left out, not written
        // with its number.
        return std::nullopt;
    };
    // Port 0 and then port 1: the first gives the five bytes of the name, the second leaves no
    // trace.
    EXPECT_EQ(eventLines({0, 0xFF, 0x21, 0x01, 0x00, 0, 0xFF, 0x21, 0x01, 0x01}, noTabs(), dev),
              lines({"   1: 1:  0 |Device Name | len=5     |",
                     "            0x53 0x79 0x6E 0x74 0x68                               <Synth>"}));
    ConvOptions o = noTabs();
    // The line made from a port counts as a device name for the mask, so clearing that bit removes
    // it too.
    o.EventMask &= ~(1u << EV_DEVICENAME);
    EXPECT_EQ(eventLines({0, 0xFF, 0x21, 0x01, 0x00}, o, dev), "");
}

TEST(ToText, DataLinesWrap)
{
    // Text: 11 bytes a line. Sysex: 13 a line, the first beginning with 0xF0.
    EXPECT_EQ(eventLines({0, 0xFF, 0x01, 0x0C, 'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}),
              lines({"   1: 1:  0 |Text        | len=12    |",
                     "            0x48 0x65 0x6C 0x6C 0x6F 0x20 0x77 0x6F 0x72 0x6C 0x64 <Hello world>",
                     "            0x0A                                                   <.>"}));
    // The length byte 0x0E is 14 data bytes; with the leading 0xF0 that makes 15, so 13 go on the
    // first line and two on the next.
    EXPECT_EQ(eventLines({0, 0xF0, 0x0E, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7}),
              lines({"   1: 1:  0 |Sysex       | len=15    | ",
                     "            0xF0 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0A 0x0B 0x0C",
                     "            0x0D 0xF7"}));
}

// With an SMPTE division there are no beats to count, so the time column holds ticks since the
// start of the track and is repeated even when the time has not changed, as on the End of track
// line.
TEST(ToText, SmpteDivisionWritesAbsoluteTicksAndTheNextFileMeasures)
{
    const ConvOptions o = noTabs();
    // One converter serves both files on purpose: the tick mode chosen for the first must not last
    // into the second.
    MidToText conv(o);
    // 0xE728 is read as two bytes: 0xE7 is -25 as a signed byte and 0x28 is 40, hence
    // Division=-25/40. The delta 0x83 0x60 is 3 x 128 + 96 = 480 ticks.
    const Bytes smpte = file({header(0, 1, 0xE728), track({0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x40,
                                                           0x00, 0xFF, 0x2F, 0x00})});
    std::string text;
    ASSERT_EQ(conv.ConvertBytes(smpte.data(), smpte.size(), text), 0);
    EXPECT_EQ(text, lines({"MThd | Format=0 | # of Tracks=1 | Division=-25/40", "", "Track #0 " + Stars42, TrackHead,
                           "          0 |On Note     | chan= 1   | pitch=C 3         | vol=64",
                           "        480 |Off Note    | chan= 1   | pitch=c 3         | vol=64",
                           "        480 |End of track| "}));
    // The same 480 ticks at division 96 are five beats. In 4/4, which holds when a file gives no
    // signature, that is measure 2, beat 2.
    const Bytes ppq = file({header(0, 1, 96), track({0x83, 0x60, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})});
    ASSERT_EQ(conv.ConvertBytes(ppq.data(), ppq.size(), text), 0);
    EXPECT_NE(text.find("Division=96\r\n"), std::string::npos);
    EXPECT_NE(text.find("   2: 2:  0 |On Note"), std::string::npos);
}

TEST(ToText, TimeSignaturesOfTrackZeroMeasureLaterTracksOfFormatOneOnly)
{
    // 3/4 from measure 5 (tick 4 x 4 x 96 = 1536); track 1 has a note at 1536 + 3 x 96.
    auto build = [](uint16_t format) {
        // Both variants have the same bytes but for the format number, so a difference in the text
        // can come from that alone. 0x8C 0x00 is 1536 ticks, 0x8E 0x20 is 1824.
        return file({header(format, 2, 96),
                     track({0x8C, 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00}),
                     track({0x8E, 0x20, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})});
    };
    // Format 1 tracks share one time line: from tick 1536 a measure has 288 ticks, so 1824 is
    // exactly one measure after 5:1:0.
    const std::string f1 = convert(build(1), noTabs());
    EXPECT_NE(f1.find("   5: 1:  0 |Time Sig    |  3/4 "), std::string::npos);
    EXPECT_NE(f1.find("   6: 1:  0 |On Note"), std::string::npos) << f1;
    // In format 2 the second track does not take over the signature of the first. It stays in 4/4,
    // where 1824 is four measures of 384 plus 288 ticks, so 5:4:0.
    const std::string f2 = convert(build(2), noTabs());
    EXPECT_NE(f2.find("   5: 4:  0 |On Note"), std::string::npos) << f2;
}

TEST(ToText, SignatureWithinABarCarriesBeatsOver)
{
    // 4/4; at beat 3 of measure 1 a 3/4 signature; notes one, two and five beats after it.
    const Bytes f = file({header(0, 1, 96),
                          track({0x81, 0x40, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,   // time 192
                                 0x60, 0x90, 0x3C, 0x40,                                 // 288
                                 0x60, 0x90, 0x3E, 0x40,                                 // 384
                                 0x82, 0x20, 0x90, 0x40, 0x40,                           // 672
                                 0x00, 0xFF, 0x2F, 0x00})});
    // A signature inside a bar does not start a new measure. The two beats already played count
    // towards the 3/4 measure, so one more beat fills it and tick 288 is 2:1:0. From there 672 is
    // 384 ticks on, one measure of 288 and one beat, so 3:2:0.
    EXPECT_EQ(convert(f, noTabs()),
              lines({"MThd | Format=0 | # of Tracks=1 | Division=96", "", "Track #0 " + Stars42, TrackHead,
                     "   1: 3:  0 |Time Sig    |  3/4      | MIDI-clocks\\click=24 | 32nds\\quarter=8",
                     "   2: 1:  0 |On Note     | chan= 1   | pitch=C 3         | vol=64",
                     "      2:  0 |On Note     | chan= 1   | pitch=D 3         | vol=64",
                     "   3: 2:  0 |On Note     | chan= 1   | pitch=E 3         | vol=64",
                     "            |End of track| "}));
}

TEST(ToText, MeasureRange)
{
    // 4/4, a note at the start of each measure 1..6, tempo 100 BPM at measure 2.
    Bytes ev = {0x00, 0x90, 0x3C, 0x40};
    // The delta 0x83 0x00 is 384 ticks, one 4/4 measure. The pitch rises by a semitone with each
    // measure, so the note name in the output tells which measure it came from: D# from 3, E from
    // 4, F# from 6.
    for (int m = 2; m <= 6; ++m) {
        ev.insert(ev.end(), {0x83, 0x00, 0x90, uint8_t(0x3C + m), 0x40});
        // The tempo falls before the range used below, so it can appear in the output only if it
        // is carried forward to the start of the range.
        if (m == 2)
            ev.insert(ev.end(), {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0});
    }
    ev.insert(ev.end(), {0x00, 0xFF, 0x2F, 0x00});
    const Bytes f = file({header(1, 2, 96), chunk("MTrk", ev), track({0x00, 0xFF, 0x2F, 0x00})});
    ConvOptions o = noTabs();
    // BeginMeasure counts from 0. With the end set below, the notes of measures 3 and 4 are
    // written and the one at the start of measure 5 is not.
    o.BeginMeasure = 2;   // measure 3
    o.EndMeasure = 5;
    // Measures are numbered afresh from the start of the range, so measure 3 becomes 1. The
    // signature and tempo in force there are written first, even the 4/4 that no event in the file
    // sets. Both tracks end where the range ends, 3:1:0, also track 1, which has no event inside
    // it.
    EXPECT_EQ(convert(f, o), lines({"MThd | Format=1 | # of Tracks=2 | Division=96", "", "Track #0 " + Stars42, TrackHead,
                                    "   1: 1:  0 |Time Sig    |  4/4      | MIDI-clocks\\click=24 | 32nds\\quarter=8",
                                    "            |Tempo       | BPM=100   | micros\\quarter=600000",
                                    "            |On Note     | chan= 1   | pitch=D#3         | vol=64",
                                    "   2: 1:  0 |On Note     | chan= 1   | pitch=E 3         | vol=64",
                                    "   3: 1:  0 |End of track| ",
                                    "", "Track #1 " + Stars42, TrackHead,
                                    "   3: 1:  0 |End of track| "}));
    // Without an end, a track that lies wholly before the range keeps its end of track.
    o.EndMeasure = NO_END_MEASURE;
    const std::string open = convert(f, o);
    // Measure 6 of the file is measure 4 counted from the start of the range.
    EXPECT_NE(open.find("   4: 1:  0 |On Note     | chan= 1   | pitch=F#3"), std::string::npos) << open;
    // The heading is part of the searched text to prove that End of track is the first line of
    // track 1: the signature and tempo are not written again there.
    EXPECT_NE(open.find("Track #1 " + Stars42 + "\r\n" + TrackHead + "\r\n   1: 1:  0 |End of track| \r\n"),
              std::string::npos)
        << open;
}

TEST(ToText, EventMaskFiltersTypesButKeepsTimesRight)
{
    // Two 2/4 measures are 2 x 192 = 384 ticks, the delta 0x83 0x00 before the second note event,
    // which therefore falls on 3:1:0.
    const Bytes f = file({header(0, 1, 96),
                          track({0x00, 0xFF, 0x58, 0x04, 0x02, 0x02, 0x18, 0x08,   // 2/4
                                 0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0x90, 0x3C, 0x00, 0x00, 0xB0, 0x01, 0x02,
                                 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xF7, 0x01, 0x01, 0x00, 0xFF, 0x2F, 0x00})});
    ConvOptions o = noTabs();
    // A cleared bit hides the line, not the effect: the 2/4 signature still sets the measures. A
    // note-on with velocity 0 has a type of its own and stays when EV_ONNOTE is cleared, as an
    // escape does without EV_SYSEX. End of track is written even with its bit cleared.
    o.EventMask &= ~((1u << EV_ONNOTE) | (1u << EV_TIMESIG) | (1u << EV_SYSEX) | (1u << EV_ENDOFTRACK));
    EXPECT_EQ(convert(f, o), lines({"MThd | Format=0 | # of Tracks=1 | Division=96", "", "Track #0 " + Stars42, TrackHead,
                                    "   3: 1:  0 |(Off) Note  | chan= 1   | pitch=c 3         | ",
                                    "            |Controller  | chan= 1   | contr=  1 | value=  2",
                                    "            |Escape      | len=1     | ",
                                    "            0x01",
                                    "            |End of track| "}));
}

TEST(ToText, Summary)
{
    const Bytes f = file({header(1, 1, 96),
                          track({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40, 0x10, 0x90, 0x3C, 0x00,
                                 0x00, 0x80, 0x3E, 0x00, 0x00, 0xFF, 0x03, 0x00, 0x00, 0xF0, 0x01, 0xF7,
                                 0x00, 0xF0, 0x01, 0x01, 0x00, 0xF7, 0x01, 0xF7, 0x00, 0xFF, 0x20, 0x01, 0x00,
                                 0x00, 0xFF, 0x2F, 0x00}),
                          chunk("Junk", {1})});
    ConvOptions o = noTabs();
    // In a summary the events are counted by type and not listed; unknown chunks are reported by
    // their heading, without their bytes.
    o.Options = OPT_SUMMARY;
    // The three sysex events are one complete message and two packets of another, each counted by
    // itself. The channel prefix and the End of track get no count, and the first line lacks the
    // "MThd | " of the full listing.
    EXPECT_EQ(convert(f, o), lines({"Format=1 | # of Tracks=1 | Division=96", "", "Track #0 " + Stars42,
                                    "   Total      Event", "1 Track Name events.", "1 Off Note events.",
                                    "2 On Note events.", "1 (Off) Note events.", "3 Sysex events.", "",
                                    "Unknown Chunk | ID=<Junk> | len=1 ************************"}));
}

TEST(ToText, ProgramNamesFollowTheBankAndInstrument)
{
    // Writes only program and controller lines. eventLines can still be used with this mask
    // because End of track is written whatever the mask says.
    auto programLines = [](std::initializer_list<uint8_t> ev, uint8_t instrument) {
        ConvOptions o = noTabs();
        o.Instrument = instrument;
        o.EventMask = (1u << EV_PROGRAM) | (1u << EV_CONTROLLER);
        return eventLines(ev, o);
    };
    // Looked up by name, so the test does not depend on the place of an instrument in the table.
    const uint8_t gm = static_cast<uint8_t>(MidiGetInstrumentNum("General MIDI"));
    const uint8_t drums = static_cast<uint8_t>(MidiGetInstrumentNum("GS Drum Sets"));
    // Program byte 0x28 is 40, written as 41. With no bank select before it, the name comes from
    // the instrument's own list.
    EXPECT_EQ(programLines({0, 0xC0, 0x28}, gm), lines({"   1: 1:  0 |Program     | chan= 1   | pgm #= 41 Violin"}));
    // Bank 1 (controller 0 = 1) is not a bank of General MIDI; channel 2 keeps no bank.
    EXPECT_EQ(programLines({0, 0xB0, 0x00, 0x01, 0, 0xC0, 0x28, 0, 0xC1, 0x28}, gm),
              lines({"   1: 1:  0 |Controller  | chan= 1   | contr=Bank MSB | value=  1",
                     "            |Program     | chan= 1   | pgm #= 41",
                     "            |Program     | chan= 2   | pgm #= 41 Violin"}));
    // A bank select with both halves 0 is one that General MIDI knows, so the name stays.
    EXPECT_EQ(programLines({0, 0xB0, 0x00, 0x00, 0, 0xB0, 0x20, 0x00, 0, 0xC0, 0x28}, gm),
              lines({"   1: 1:  0 |Controller  | chan= 1   | contr=Bank MSB | value=  0",
                     "            |Controller  | chan= 1   | contr=Bank LSB | value=  0",
                     "            |Program     | chan= 1   | pgm #= 41 Violin"}));
    // A bank select whose line is not written does not choose the bank.
    ConvOptions o = noTabs();
    o.Instrument = gm;
    o.EventMask = 1u << EV_PROGRAM;
    // These bytes gave no name above, where the controller line was written. The event mask can
    // therefore change the text of program lines and not just their number.
    EXPECT_EQ(eventLines({0, 0xB0, 0x00, 0x01, 0, 0xC0, 0x28}, o),
              lines({"   1: 1:  0 |Program     | chan= 1   | pgm #= 41 Violin"}));
    // 0xC9 is channel 10. Program 1 has no entry among the drum sets, so its number stands alone,
    // with no blank after it.
    EXPECT_EQ(programLines({0, 0xC9, 0x00, 0, 0xC9, 0x01}, drums),
              lines({"   1: 1:  0 |Program     | chan=10   | pgm #=  1 Standard Set",
                     "            |Program     | chan=10   | pgm #=  2"}));
}

TEST(ToText, TabCompression)
{
    struct Case {
        const char *line;
        unsigned width;
        const char *out;
    };
    // The line is cut into cells of the given width, and two or more blanks at the end of a cell
    // become one tab. CR LF counts as part of the line: "abcd  " with it is exactly 8 characters,
    // no more than one cell, and is copied as it is. With width 1 no cell can hold two blanks, and
    // width 0 means no compression.
    const Case cases[] = {
        {"ab      cd\r\n", 0, "ab      cd\r\n"},
        {"ab      cd\r\n", 8, "ab\tcd\r\n"},
        {"abcdefg cd\r\n", 8, "abcdefg cd\r\n"},       // one blank before the stop stays
        {"        x\r\n", 8, "\tx\r\n"},               // a cell of blanks only
        {"a  b  \r\n", 3, "a\tb\t\r\n"},
        {"abcd  \r\n", 8, "abcd  \r\n"},               // not more than a cell: copied
        {"  x\r\n", 1, "  x\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TabCompress(c.line, c.width), c.out) << c.line << c.width;
    ConvOptions o;   // tab width 8
    // The cell at columns 16 to 23 is "Note" and four blanks, so a tab replaces them; the blank
    // before the bar opens the next cell and stays. The eight blanks after "pitch=C 3" fill a cell
    // and become the second tab.
    EXPECT_EQ(eventLines({0, 0x90, 0x3C, 0x40}, o), "   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3\t | vol=64\r\n");
}

TEST(ToText, TheWriterCompressesEveryLineAsTheRuleSays)
{
    // The writer compresses while it copies each line into its output; the rule itself is
    // TabCompress, cell by cell over the line with its CR LF.
    const std::vector<std::string> lines = {
        "", " ", "  ", "x", "   1: 1:  0 |On Note     | chan= 1   | pitch=C 3         | vol=100",
        "            0x54 0x65 0x73 0x74                                    <Test>",
        "ab              ", "a b c d e f g h i j k l m n o p", std::string(40, ' '), "abcdefghijklmnopq   ",
        "               x", "x               ", "  x  x  x  x  x  x  x  x  x  x",
        std::string(2000, 'a') + "     b",   // longer than any line the converter makes
    };
    // Going past 8 and through odd widths puts the ends of words, runs of blanks and the CR LF at
    // many different places in a cell.
    for (unsigned width = 0; width <= 16; ++width) {
        std::string written, expected;
        // One writer takes all the lines of a width, so the comparison also covers output that has
        // gathered from several lines. The sink appends because it may be called more than once.
        TextWriter w([&](std::string_view s) { written.append(s); return true; }, width);
        for (const std::string &l : lines) {
            ASSERT_TRUE(w.WriteLine(l));
            // WriteLine gets the line without its ending and adds CR LF itself, whereas
            // TabCompress must be given it, since the ending counts in the last cell.
            expected += TabCompress(l + "\r\n", width);
        }
        // Text may still wait in the writer's buffer, so the result is complete only after Flush.
        ASSERT_TRUE(w.Flush());
        EXPECT_EQ(written, expected) << "tab width " << width;
    }
    // A failed sink ends the writing.
    TextWriter broken([](std::string_view) { return false; }, 8);
    // The result is not checked here: so short a line may only be buffered, and the sink's failure
    // need not show before Flush. After that the writer refuses further lines.
    broken.WriteLine("x");
    EXPECT_FALSE(broken.Flush());
    EXPECT_FALSE(broken.WriteLine("y"));
}

TEST(ToText, WideNumbersPushTheColumnsRight)
{
    // Division 1920: a tick above 999 takes four columns; the line stays readable.
    const Bytes f = file({header(0, 1, 1920), track({0x87, 0x68, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})});
    // 0x87 0x68 is 7 x 128 + 104 = 1000 ticks, still inside the first beat of 1920. The tick is
    // not cut to three digits; the rest of the line moves right by one.
    const std::string t = convert(f, noTabs());
    EXPECT_NE(t.find("   1: 1:1000 |On Note     | chan= 1"), std::string::npos) << t;
}

TEST(ToText, TooManyTimeSignatures)
{
    Bytes ev;
    // All of these are the same 4/4 at tick 0, so repeats count towards the limit like real
    // changes.
    for (int i = 0; i < 4097; ++i)
        ev.insert(ev.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    ev.insert(ev.end(), {0x00, 0xFF, 0x2F, 0x00});
    int rc = 0;
    // Passing rc keeps convert from failing the test on the error that is wanted here.
    convert(file({header(0, 1, 96), chunk("MTrk", ev)}), noTabs(), &rc);
    EXPECT_EQ(rc, MSG_TOO_MANY_TIMESIGS);
    EXPECT_EQ(ConvErrorText(rc), "Too many time signature events to process!");
}

TEST(ToText, BadFileGivesTheLibrarysMessage)
{
    int rc = 0;
    // The track ends right after the note-on status, where its two data bytes should follow.
    convert(file({header(0, 1, 96), track({0x00, 0x90})}), noTabs(), &rc);
    EXPECT_EQ(rc, MIDIERR_EVENT_PAST_END);
    // Codes from the MIDI library and those of the converter come back through the same int, and
    // ConvErrorText answers for both.
    EXPECT_EQ(ConvErrorText(rc), MidiGetErr(MIDIERR_EVENT_PAST_END));
}

TEST(ToText, OutputNames)
{
    struct Case {
        const char *in, *out;
    };
    // Only a dot after the last separator, "/" or "\", starts an extension, so "/a/b.c/song" gets
    // one added. Only the last extension is replaced, and a dot with nothing after it counts as
    // one. A name already ending in .txt comes back unchanged, which is how source and target can
    // become the same file.
    const Case cases[] = {
        {"song.mid", "song.txt"},      {"/a/b.c/song", "/a/b.c/song.txt"}, {"C:\\x.y\\song", "C:\\x.y\\song.txt"},
        {"song.v2.mid", "song.v2.txt"}, {"song.", "song.txt"},              {"song.txt", "song.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChangeExtension(c.in, ".txt"), c.out) << c.in;
}

// GoogleTest makes a new object of this class for each test, so each has its own temporary folder,
// removed with the object, and tests can reuse names like song.mid.
class ToTextFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char *name) { return dir.filePath(name).toStdString(); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the test goes on to convert it.
    void put(const std::string &p, const Bytes &b)
    {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    }
    std::string get(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
    }
    // A small valid file, one note and the end of the track, for tests where the content does not
    // matter.
    const Bytes good = file({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})});
};

TEST_F(ToTextFiles, ConvertsBesideTheMidiFile)
{
    put(path("song.mid"), good);
    ConvOptions o;
    // MidiToText derives the target's name and stores it in the options' LastTextFile; the class
    // MidToText does the conversion and is given the target by its caller.
    ASSERT_EQ(MidiToText(path("song.mid"), o), 0);
    EXPECT_EQ(o.LastTextFile, path("song.txt"));
    std::string expect;
    // The in-memory result is the reference, so this test is about names and file contents, while
    // the tests above settle the text itself.
    MidToText(o).ConvertBytes(good.data(), good.size(), expect);
    EXPECT_EQ(get(path("song.txt")), expect);
}

TEST_F(ToTextFiles, NeverWritesOverTheFileItReads)
{
    put(path("song.txt"), good);   // a MIDI file with a text file's name
    ConvOptions o;
    // Changing the extension of song.txt to .txt gives song.txt again, so the target would be the
    // source.
    EXPECT_EQ(MidiToText(path("song.txt"), o), MSG_SAME_FILE);
    EXPECT_EQ(get(path("song.txt")), std::string(good.begin(), good.end()));
    // The same file spelled with "/./": comparing the two paths as strings would not find it.
    EXPECT_EQ(MidToText(o).ConvertFile(path("song.txt"), dir.path().toStdString() + "/./song.txt"), MSG_SAME_FILE);
    EXPECT_FALSE(ConvErrorText(MSG_SAME_FILE).empty());
}

TEST_F(ToTextFiles, FailureKeepsTheOldTextFile)
{
    // 0xF8 is a system real-time status, which a MIDI file may not hold as an event, so reading
    // fails after the file has been opened.
    put(path("bad.mid"), file({header(0, 1, 96), track({0x00, 0xF8})}));
    put(path("bad.txt"), {'o', 'l', 'd'});
    ConvOptions o;
    EXPECT_EQ(MidiToText(path("bad.mid"), o), MIDIERR_BAD_STATUS);
    EXPECT_EQ(get(path("bad.txt")), "old");
    // Just bad.mid and bad.txt: the failed conversion adds no file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // When the source cannot be opened, no empty text file is made for it either.
    EXPECT_EQ(MidiToText(path("missing.mid"), o), MIDIERR_OPEN);
    EXPECT_EQ(get(path("missing.txt")), "<none>");
}

// What the user reads when the text file cannot be made: the three outcomes of writing it.
TEST_F(ToTextFiles, CannotCreateWriteFailsMidwayAndSuccess)
{
    // A file whose text is some 40 KB: many short notes.
    Bytes evs;
    // Each round adds 8 bytes and two text lines; the pitch runs through 40 to 79. The MIDI file
    // comes to about 16,000 bytes, more than the 8192 set as a limit below, so it has to be
    // written before that limit applies.
    for (int i = 0; i < 2000; ++i)
        evs.insert(evs.end(), {0x00, 0x90, uint8_t(40 + i % 40), 0x40, 0x10, 0x80, uint8_t(40 + i % 40), 0x00});
    evs.insert(evs.end(), {0x00, 0xFF, 0x2F, 0x00});
    const Bytes big = file({header(0, 1, 96), chunk("MTrk", evs)});
    put(path("song.mid"), big);
    ConvOptions o;
    std::string whole;
    ASSERT_EQ(MidToText(o).ConvertBytes(big.data(), big.size(), whole), 0);
    // The text must be well above the 8192 bytes of the third case, or the write would succeed
    // there and test nothing.
    ASSERT_GT(whole.size(), 30000u);
    ASSERT_TRUE(QDir(dir.path()).mkpath("afolder"));
    put(path("old.txt"), {'o', 'l', 'd'});

    // One attempt to write the text: where to, under which file size limit, and the code and
    // message expected. RLIM_INFINITY here means leaving the process's own limit as it was.
    struct Case {
        const char *what;
        std::string target;
        rlim_t limit;  // largest file the process may write
        int rc;
        const char *message;
    } cases[] = {
        {"folder that does not exist", path("no/such/dir/song.txt"), RLIM_INFINITY, MSG_CANT_CREATE_TEXT,
         "Can't create the Text file!"},
        {"path that is a folder", path("afolder"), RLIM_INFINITY, MSG_CANT_CREATE_TEXT, "Can't create the Text file!"},
        {"write fails midway", path("old.txt"), 8192, MSG_TEXT_WRITE_ERROR, "Had an error while writing to Text file!"},
        {"success", path("new.txt"), RLIM_INFINITY, 0, ""},
    };
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // The default action of SIGXFSZ ends the process, and the test run with it. When it is
    // ignored, the write returns an error that the converter can report.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    for (const Case &c : cases) {
        struct rlimit lim = was;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards without special rights.
        lim.rlim_cur = c.limit == RLIM_INFINITY ? was.rlim_cur : c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const int rc = MidToText(o).ConvertFile(path("song.mid"), c.target);
        // Put back before the checks, since the limit holds for the whole process and would also
        // hit test output that goes to a file.
        setrlimit(RLIMIT_FSIZE, &was);
        EXPECT_EQ(rc, c.rc) << c.what;
        // A result of 0 is compared as an empty string, without asking ConvErrorText for a message
        // for success.
        EXPECT_EQ(rc ? ConvErrorText(rc) : std::string(), c.message) << c.what;
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(QFileInfo(dir.filePath("afolder")).isDir());
    EXPECT_EQ(get(path("old.txt")), "old") << "a failed write keeps the old file";
    // This case runs after the failed write, so it also shows that the limit was lifted again.
    EXPECT_EQ(get(path("new.txt")), whole);
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
}

// A file made by an outside writer converts to the lines its events stand for.
TEST_F(ToTextFiles, FileOfAnOutsideWriter)
{
    const QString csvmidi = QStandardPaths::findExecutable("csvmidi");
    // The tool is optional on the machine, so its absence skips the test and does not fail it.
    if (csvmidi.isEmpty())
        GTEST_SKIP() << "csvmidi is not installed; cross-check skipped";
    // The CSV counts channels from 0, so its channel 2 is chan= 3 in the text. The signature's 2
    // is a power of two, giving 3/4, and 400000 microseconds a quarter are 150 BPM.
    const std::string csv = "0, 0, Header, 1, 2, 480\n"
                            "1, 0, Start_track\n"
                            "1, 0, Title_t, \"Lead\"\n"
                            "1, 0, Time_signature, 3, 2, 24, 8\n"
                            "1, 0, Tempo, 400000\n"
                            "1, 0, End_track\n"
                            "2, 0, Start_track\n"
                            "2, 0, Note_on_c, 2, 72, 90\n"
                            "2, 240, Note_on_c, 2, 74, 90\n"
                            "2, 1440, Note_off_c, 2, 72, 0\n"
                            "2, 1440, Note_on_c, 2, 74, 0\n"
                            "2, 1500, Pitch_bend_c, 2, 0\n"
                            "2, 1500, System_exclusive, 3, 65, 16, 247\n"
                            "2, 1500, End_track\n"
                            "0, 0, End_of_file\n";
    {
        // The inner block and the temporary stream make sure the CSV is written and closed before
        // csvmidi reads it.
        std::ofstream(path("in.csv")) << csv;
    }
    QProcess p;
    p.start(csvmidi, {QString::fromStdString(path("in.csv")), QString::fromStdString(path("out.mid"))});
    // start() returns at once, so the test has to wait here, at most 10 seconds, before the exit
    // code means anything and out.mid can be read.
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ConvOptions o = noTabs();
    ASSERT_EQ(MidiToText(path("out.mid"), o), 0);
    // At division 480 a 3/4 measure has 1440 ticks, so the notes end at 2:1:0 and the events at
    // 1500 stand at tick 60 of that beat. The sysex has three bytes in the CSV and len=4 here,
    // because the 0xF0 is counted too.
    EXPECT_EQ(get(path("out.txt")),
              lines({"MThd | Format=1 | # of Tracks=2 | Division=480", "", "Track #0 " + Stars42, TrackHead,
                     "   1: 1:  0 |Track Name  | len=4     |",
                     "            0x4C 0x65 0x61 0x64                                    <Lead>",
                     "            |Time Sig    |  3/4      | MIDI-clocks\\click=24 | 32nds\\quarter=8",
                     "            |Tempo       | BPM=150   | micros\\quarter=400000",
                     "            |End of track| ", "", "Track #1 " + Stars42, TrackHead,
                     "   1: 1:  0 |On Note     | chan= 3   | pitch=C 4         | vol=90",
                     "        240 |On Note     | chan= 3   | pitch=D 4         | vol=90",
                     "   2: 1:  0 |Off Note    | chan= 3   | pitch=c 4         | vol=0",
                     "            |(Off) Note  | chan= 3   | pitch=d 4         | ",
                     "         60 |Pitch Wheel | chan= 3   | bend=-8192",
                     "            |Sysex       | len=4     | ", "            0xF0 0x41 0x10 0xF7",
                     "            |End of track| "}));
}
