// MIDI text to MIDI events: every event form, times under time signatures, track options,
// map and filter files, the velocity rule, note pairing, unknown chunks and every failure.
#include "fromtext_support.h"

#include "converter/SmfLib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace scorvex;
using namespace fromtext;
using V = std::vector<std::string>;

namespace {

// A failed ASSERT_TRUE returns from this helper alone, so the calling test runs on without its
// file. The QFile destructor closes the file and flushes it, so the data is on disk before the
// converter opens it.
void writeFile(const QString &path, const std::string &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data.data(), qint64(data.size()));
}

} // namespace

// Defaults and carried values are checked beside the plain forms. A controller line without contr
// means controller 1 and a tempo line without fields means 500000 microseconds, while an (Off)
// Note without chan takes the channel of the line before, here 2, and gives status 91.
TEST(FromTextConvert, EveryEventTypeGivesItsEvent)
{
    // An expected event is its tick in decimal, then its status and data bytes in hex. With 96
    // ticks to the beat, beat 2 of measure 1 is tick 96. Pitch C 3 is note 60 (3C), so A#2 is 58
    // (3A). Numbers follow C notation: 0x7F is 127 and 0144 is octal for 100 (64 in hex). An On
    // Note with vol=0 comes out with velocity 1, because a note-on of velocity 0 would act as a
    // note-off.
    struct Case {
        V lines;
        V events;
    } cases[] = {
        {{"   1: 1:  0 |On Note     | chan= 1   | pitch=C 3         | vol=100"}, {"0 90 3C 64"}},
        {{"1:1:0 | on | chan=16 | pitch=c#3 | vol=0"}, {"0 9F 3D 01"}},
        {{"1:1:0 |On Note| chan=1 | pitch=C 3 | vol=100", "      2:  0 |Off Note    | chan= 1   | pitch=c 3         | vol=64"},
         {"0 90 3C 64", "96 80 3C 40"}},
        {{"1:1:0 |On Note| chan=2 | pitch=C 3 | vol=100", "2:0 |(Off) Note| pitch=c 3"}, {"0 91 3C 64", "96 91 3C 00"}},
        {{"1:1:0 |Aftertouch| chan=2 | pitch=D 3 | press=50"}, {"0 A1 3E 32"}},
        {{"1:1:0 |Controller  | chan= 3   | contr=  7 | value=100"}, {"0 B2 07 64"}},
        {{"1:1:0 |Controller| contr=Sustain | value=0x7F"}, {"0 B0 40 7F"}},
        {{"1:1:0 |Controller| value=5"}, {"0 B0 01 05"}},
        {{"1:1:0 |Program     | chan= 1   | pgm #=  1 Acoustic Grand Piano"}, {"0 C0 00"}},
        {{"1:1:0 |Program| pgm #=Violin"}, {"0 C0 28"}},
        {{"1:1:0 |Program| pgm #=*violin"}, {"0 C0 28"}},
        {{"1:1:0 |Program|"}, {"0 C0 00"}},
        {{"1:1:0 |Poly Press| chan=5 | press=5"}, {"0 D4 05"}},
        {{"1:1:0 |Pitch Wheel| bend=0", "|Pitch Wheel| bend=-8192", "|Pitch Wheel| bend=8191", "|Pitch Wheel|"},
         {"0 E0 00 40", "0 E0 00 00", "0 E0 7F 7F", "0 E0 00 40"}},
        {{"1:1:0 |Text        | len=2     |", "            0x48 0x69                       <Hi>"}, {"0 FF01 48 69"}},
        {{"1:1:0 |Track Name| len=5 |", "<Piano>"}, {"0 FF03 50 69 61 6E 6F"}},
        {{"1:1:0 |Specific| len=3 | type=0x01", "1 2", "3"}, {"0 FF7F 01 02 03"}},
        {{"1:1:0 |Unknown Meta| len=1 | type=0x60 |", "0x05"}, {"0 FF60 05"}},
        {{"1:1:0 |Unknown Meta| len=0 |"}, {"0 FF7F"}},
        {{"1:1:0 |Sysex       | len=4     | ", "            0xF0 0x43 0x10 0xF7"}, {"0 F0 43 10 F7"}},
        {{"1:1:0 |First Packet| len=3     | #1", "0xF0 0x43 0x10", "1:2:0 |Packet| len=1 | #2", "0x11",
          "1:3:0 |Last Packet| len=2 | #3", "0x12 0xF7"},
         {"0 F0 43 10", "96 F7 11", "192 F7 12 F7"}},
        {{"1:1:0 |Escape| len=3 |", "0xF8 0xF0 0xFA"}, {"0 F7 F8 F0 FA"}},
        {{"1:1:0 |Time Sig    |  3/8      | MIDI-clocks\\click=12 | 32nds\\quarter=8"}, {"0 FF58 03 03 0C 08"}},
        {{"1:1:0 |Time Sig|"}, {"0 FF58 04 02 18 08"}},
        {{"1:1:0 |Tempo       | BPM=120   | micros\\quarter=500000"}, {"0 FF51 07 A1 20"}},
        {{"1:1:0 |Tempo| BPM=100"}, {"0 FF51 09 27 C0"}},
        {{"1:1:0 |Tempo| micros=400000 | BPM=999"}, {"0 FF51 06 1A 80"}},
        {{"1:1:0 |SMPTE| hour=1 | min=2 | sec=3 | frame=4 | subs=5", "|SMPTE| sec=9"},
         {"0 FF54 01 02 03 04 05", "0 FF54 01 02 09 04 05"}},
        {{"1:1:0 |Key Sig     |  F Minor  |", "|Key Sig| D Major", "|Key Sig|Bb", "|Key Sig| cb minor"},
         {"0 FF59 FF 01", "0 FF59 02 00", "0 FF59 FE 00", "0 FF59 F9 01"}},
        {{"1:1:0 |Seq #       | 5         |"}, {"0 FF00 00 05"}},
        {{"1:1:0 |Seq #| Name=<My | Song>"}, {"0 FF00 00 00", "0 FF03 4D 79 20 7C 20 53 6F 6E 67"}},
        {{"1:1:0 |Port #| 3", "|Chan #| 0         |"}, {"0 FF21 03", "0 FF20 00"}},
        {{"\t1:1:0\t|On\t| chan=\t1\t|\tpitch=A#2\t|\tvol=0144"}, {"0 90 3A 64"}},
    };
    // Values convert before they are stored. Program numbers count from 1 in the text and from 0
    // in the event, so pgm #=1 gives 00. Bend is offset by 8192 and written low seven bits first,
    // so 0 becomes 00 40 and 8191 becomes 7F 7F. BPM=100 is 60000000/100 = 600000 microseconds, 09
    // 27 C0, and a micros field wins over BPM.
    ConvOptions opts;
    for (const Case &c : cases) {
        const Parsed p = parse(track(c.lines), opts);
        // ASSERT rather than EXPECT, so the loop ends at the first text that fails to convert
        // instead of comparing events of a broken parse.
        ASSERT_EQ(p.rc, 0) << c.lines[0] << ": " << ConversionErrorText(p.rc, p.line);
        EXPECT_EQ(p.events(), c.events) << c.lines[0];
    }
}

TEST(FromTextConvert, TimesFollowMeasuresBeatsAndSignatures)
{
    // Parts missing on the left of a time are taken from the line before, and a new signature
    // measures from its own position onward. 5:3:0 is therefore 1152 + 288 + 2*96 = 1632, and beat
    // 6 tick 47 under 6/8 is 1728 + 5*48 + 47 = 2015.
    const Parsed p = parse(track({
        "   1: 1:  0 |Controller| value=1",
        "      2: 48 |Controller| value=2",   // 1:2:48
        "   3: 2:  0 |Controller| value=3",
        "         95 |Controller| value=4",   // 3:2:95: the blanked parts stand for 3:2
        "   4: 1:  0 |Time Sig| 3/4",
        "   5: 3:  0 |Controller| value=5",
        "   6: 1:  0 |Time Sig| 6/8",
        "      6: 47 |Controller| value=6",
        "            |Controller| value=7",   // blank: the same time
    }));
    ASSERT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
    // 4/4: measure 384, beat 96. From 4:1:0 (1152) 3/4: measure 288. From 6:1:0 (1728) 6/8: beat 48.
    EXPECT_EQ(p.events(), (V{"0 B0 01 01", "144 B0 01 02", "864 B0 01 03", "959 B0 01 04", "1152 FF58 03 02 18 08",
                             "1632 B0 01 05", "1728 FF58 06 03 18 08", "2015 B0 01 06", "2015 B0 01 07"}));
}

TEST(FromTextConvert, TimeSignaturesOfEarlierTracksMeasureLaterTracksOfFormatOneOnly)
{
    // The same text is read under both formats, so the format number alone makes the difference in
    // the result.
    for (int format : {1, 2}) {
        // Track 1 has no signature of its own. Under format 1 it uses track 0's change at measure
        // 5, so 6:3:0 is 4*384 + 288 + 2*96 = 2016. Under format 2 it falls back to 4/4, giving
        // 5*384 + 2*96 = 2112.
        const std::string t = text({
            "MThd | Format=" + std::to_string(format) + " | # of Tracks=2 | Division=96",
            "Track #0 ***",
            "   1: 1:  0 |Time Sig| 4/4",
            "   5: 1:  0 |Time Sig| 3/4",
            "            |End of track|",
            "Track #1 ***",
            "   6: 3:  0 |Controller| value=1",
            "            |End of track|",
        });
        const Parsed p = parse(t);
        ASSERT_EQ(p.rc, 0) << format;
        // Format 1: 4 measures of 4/4, one of 3/4, two beats; format 2: 5 measures of 4/4, two beats.
        EXPECT_EQ(p.events(1), V{(format == 1 ? "2016" : "2112") + std::string(" B0 01 01")}) << format;
    }
}

TEST(FromTextConvert, SmpteDivisionReadsAbsoluteTicks)
{
    // With a negative division the time column is one plain tick count, without measures or beats.
    // The track's time=10 is added to it, so 0 and 1000 become 10 and 1010, and the End of track
    // with a blank time takes the tick of the last event.
    const Parsed p = parse(text({
        "MThd | Format=0 | # of Tracks=1 | Division=-25/40",
        "Track #0 | time=10",
        "          0 |On Note| pitch=C 3 | vol=90",
        "       1000 |Off Note| pitch=c 3 | vol=0",
        "            |End of track|",
    }));
    ASSERT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
    // The high byte is -25 in two's complement, E7, and the low byte is 40, 28 in hex.
    EXPECT_EQ(p.file.Division, 0xE728);
    // The second argument asks for the closing FF2F as well, which the event lists otherwise leave
    // out.
    EXPECT_EQ(p.events(0, true), (V{"10 90 3C 5A", "1010 80 3C 00", "1010 FF2F"}));
}

TEST(FromTextConvert, TrackOptions)
{
    // Two channels and two velocities, so that channel, exclusion and scaling options each show on
    // one note and not on the other. The note-offs give vol=0 outright and stay 0 under any
    // scaling.
    const V notes = {"1:1:0 |On Note| chan=1 | pitch=C 3 | vol=100", "|On Note| chan=10 | pitch=D 3 | vol=64",
                     "1:2:0 |Off Note| chan=1 | pitch=c 3 | vol=0", "|Off Note| chan=10 | pitch=d 3 | vol=0"};
    // The vol option is a percentage: 50 turns velocity 100 into 50 (32 in hex) and 64 into 32 (20
    // in hex). Exclude looks at the channel written on the event line, before chan replaces it, so
    // exclude=10 with chan=10 still lets the channel 1 notes through as channel 10. The time
    // option is a length and counts from 0, unlike event times: 1:0:0 is 384 ticks and 1:10 is 96
    // + 10 = 106.
    struct Case {
        const char *options;
        V events;
        std::vector<std::string> messages;
    } cases[] = {
        {"", {"0 90 3C 64", "0 99 3E 40", "96 80 3C 00", "96 89 3E 00"}, {}},
        {"| chan=2 | vol=50 | transpose=12", {"0 91 48 32", "0 91 4A 20", "96 81 48 00", "96 81 4A 00"}, {}},
        {"| exclude=10", {"0 90 3C 64", "96 80 3C 00"}, {}},
        {"| exclude=10 | chan=10", {"0 99 3C 64", "96 89 3C 00"}, {}},
        {"|exclude= 3, 10 ,16", {"0 90 3C 64", "96 80 3C 00"}, {}},
        {"| time=1:0:0", {"384 90 3C 64", "384 99 3E 40", "480 80 3C 00", "480 89 3E 00"}, {}},
        {"| time= 1:10", {"106 90 3C 64", "106 99 3E 40", "202 80 3C 00", "202 89 3E 00"}, {}},
        {"| vol=0x64 | TRANSPOSE=-12", {"0 90 30 64", "0 99 32 40", "96 80 30 00", "96 89 32 00"}, {}},
        {"| foo=1 | junk", {"0 90 3C 64", "0 99 3E 40", "96 80 3C 00", "96 89 3E 00"},
         {"Line 3: Unknown field for Track header line!", "Line 3: Unknown field for Track header line!"}},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(track(notes, std::string("Track #0 ") + c.options));
        ASSERT_EQ(p.rc, 0) << c.options << ": " << ConversionErrorText(p.rc, p.line);
        EXPECT_EQ(p.events(), c.events) << c.options;
        EXPECT_EQ(p.messages, c.messages) << c.options;
    }
}

TEST(FromTextConvert, MapAndFilterFilesBesideTheText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // CRLF endings, blank lines and lines without an equals sign must all be tolerated. F 3
    // therefore passes unchanged although the last line names it, while the entry with a blank
    // left side makes the E 3 notes vanish.
    writeFile(dir.filePath("notes.map"), "C 3=D 3\r\n  =E 3\r\n\r\nno pitch here\r\nF 3 G 3\r\n");
    // Names are matched without the blanks around them. Program is listed twice and its event
    // still comes through, whereas On and Off, listed once, are removed: a second mention cancels
    // the first.
    writeFile(dir.filePath("my filter.txt"), "On\r\n  Off  \r\n\r\nProgram\r\nProgram\r\n");
    // Handed to parse as the folder in which the relative names of map= and filter= are looked up.
    const std::string base = dir.path().toStdString();

    const V lines = {"1:1:0 |On Note| pitch=C 3 | vol=100", "|On Note| pitch=E 3", "|On Note| pitch=F 3",
                     "|Program| pgm #=5", "1:2:0 |Off Note| pitch=c 3", "|(Off) Note| pitch=e 3",
                     "|(Off) Note| pitch=f 3"};
    Parsed p = parse(track(lines, "Track #0 | map=notes.map"), {}, base);
    ASSERT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
    // C 3 comes out as D 3 (3E), for the note-off as well as the note-on, so the pair still
    // matches. The Off Note has no vol and takes the 100 of the line before, while an (Off) Note
    // is a note-on with velocity 0.
    EXPECT_EQ(p.events(), (V{"0 90 3E 64", "0 90 41 64", "0 C0 04", "96 80 3E 64", "96 90 41 00"}));

    // Note-ons and note-offs filtered out; the (Off) Notes are no type of the filter and stay.
    p = parse(track(lines, "Track #0 | filter=\"my filter.txt\" | vol=50"), {}, base);
    ASSERT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
    EXPECT_EQ(p.events(), (V{"0 C0 04", "96 90 40 00", "96 90 41 00"}));
    // The streamed p.messages[0] is evaluated only if the check fails, and then there is a first
    // message to index. An empty list also shows that the (Off) Notes left without their note-ons
    // are neither deleted nor reported.
    EXPECT_TRUE(p.messages.empty()) << p.messages[0];

    struct Bad {
        const char *file;
        const char *option;
        int msg;
        int line;
    } bads[] = {
        {"x", "map=missing.map", MSG_CANT_OPEN_MAP, 3},
        {"x", "map=.", MSG_CANT_OPEN_MAP, 3},
        {"x", "filter=missing.flt", MSG_CANT_OPEN_FILTER, 3},
        {"bad.map", "map=bad.map", MSG_MAP_NOTE_RANGE, 2},
        {"bad.flt", "filter=bad.flt", MSG_BAD_FILTER_TYPE, 3},
    };
    writeFile(dir.filePath("bad.map"), "C 3=D 3\r\nC 3=C 9\r\n");
    writeFile(dir.filePath("bad.flt"), "On\r\n\r\nSyx\r\n");
    for (const Bad &b : bads) {
        p = parse(track(lines, std::string("Track #0 | ") + b.option), {}, base);
        EXPECT_EQ(p.rc, b.msg) << b.option;
        EXPECT_EQ(p.line, b.line) << b.option;
    }
}

TEST(FromTextConvert, VelocityRuleAndClipping)
{
    // Lines with and without vol are mixed because a line without it takes over the velocity of
    // the line before. D 3 thus comes out at full velocity like C 3, and the note-offs after vol=0
    // also get 0.
    const V lines = {"1:1:0 |On Note| pitch=C 3 | vol=100", "|On Note| pitch=D 3", "|On Note| pitch=E 3 | vol=10",
                     "|On Note| pitch=F 3 | vol=90", "1:2:0 |Off Note| pitch=c 3", "|Off Note| pitch=d 3 | vol=0",
                     "|Off Note| pitch=e 3", "|Off Note| pitch=f 3"};
    Parsed p = parse(track(lines, "Track #0 | vol=200"));
    ASSERT_EQ(p.rc, 0);
    // At 200 percent, 100 and 90 exceed 127 and are cut to 7F, while 10 becomes 20 (14 in hex).
    EXPECT_EQ(p.events(), (V{"0 90 3C 7F", "0 90 3E 7F", "0 90 40 14", "0 90 41 7F", "96 80 3C 7F", "96 80 3E 00",
                             "96 80 40 00", "96 80 41 00"}));
    EXPECT_EQ(p.messages, (V{"Line 5: Volume clipped!", "Line 8: Volume clipped!"}));

    ConvOptions quiet;
    quiet.Options = OPT_NOWARNINGS;
    p = parse(track(lines, "Track #0 | vol=200"), quiet);
    EXPECT_EQ(p.messages, (V{"Line 5: Volume clipped!"})) << "only the track's first velocity warns";

    // A velocity above 127 on the line is taken modulo 128, with a word about it.
    p = parse(track({"1:1:0 |On Note| pitch=C 3 | vol=200", "|Off Note| pitch=c 3 | vol=64"}));
    // 200 - 128 = 72, which is 48 in hex. The reduction happens without a vol option on the track,
    // so nothing is clipped here.
    EXPECT_EQ(p.events(), (V{"0 90 3C 48", "0 80 3C 40"}));
    EXPECT_EQ(p.messages, (V{"Line 5: Value above 127 was taken modulo 128!"}));
}

TEST(FromTextConvert, NoteOffsArePairedAndStuckNotesReported)
{
    // The second note-off for C 3 has no sounding note left and is dropped. The two note-ons for D
    // 3 are never ended, which makes it the stuck note.
    const V lines = {"1:1:0 |On Note| chan=1 | pitch=C 3 | vol=100", "1:2:0 |Off Note| pitch=c 3",
                     "|Off Note| pitch=c 3", "|On Note| chan=3 | pitch=D 3", "|On Note| pitch=D 3"};
    Parsed p = parse(track(lines));
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.events(0, true), (V{"0 90 3C 64", "96 80 3C 64", "96 92 3E 64", "96 92 3E 64", "96 FF2F"}));
    EXPECT_EQ(p.messages, (V{"Line 7: Deleted an extraneous Note Off!",
                             "Line 10: The following notes haven't been turned off for Track 0!",
                             "\tMIDI Channel 2 ================================", "\t\tD 3"}));

    ConvOptions o;
    o.Options = OPT_MUTESTUCK;
    p = parse(track(lines), o);
    // The added note-off is a note-on with velocity 0, placed at the last tick just before the end
    // of track. One is added although D 3 was struck twice.
    EXPECT_EQ(p.events(0, true), (V{"0 90 3C 64", "96 80 3C 64", "96 92 3E 64", "96 92 3E 64", "96 92 3E 00", "96 FF2F"}));
    EXPECT_EQ(p.messages[1], "Line 10: The following notes were turned off for Track 0!");

    o.Options = OPT_NOWARNINGS;
    p = parse(track(lines), o);
    // Without warnings the headline about stuck notes remains, but the list of channels and
    // pitches and the message about the deleted note-off are gone.
    EXPECT_EQ(p.messages, (V{"Line 10: The following notes haven't been turned off for Track 0!"}));

    // Ten names on a channel's first line, eleven on each further one.
    V many = {"1:1:0 |Controller| value=0"};
    // Pitches may also be plain numbers. 40 to 64 are the 25 notes from E 1 to E 3, which fill
    // lines of 10, 11 and 4 names.
    for (int n = 0; n < 25; ++n)
        many.push_back("|On Note| pitch=" + std::to_string(40 + n) + " | vol=1");
    p = parse(track(many));
    // The headline, the channel line and three lines of names. It is an ASSERT because the checks
    // below index up to 4.
    ASSERT_EQ(p.messages.size(), 5u);
    EXPECT_EQ(p.messages[2], "\t\tE 1 F 1 F#1 G 1 G#1 A 1 A#1 B 1 C 2 C#2");
    EXPECT_EQ(p.messages[3], "\t\tD 2 D#2 E 2 F 2 F#2 G 2 G#2 A 2 A#2 B 2 C 3");
    EXPECT_EQ(p.messages[4], "\t\tC#3 D 3 D#3 E 3");
}

TEST(FromTextConvert, OptionsForOffNotesAndProgramNames)
{
    ConvOptions o;
    // The first option writes note-offs as note-ons with velocity 0, so the given velocity of 64
    // is lost. The second puts an FF08 event with the program's name before the program change, at
    // the same tick; it looks the name up even if the text gives just a number, as with program 3.
    o.Options = OPT_OFFTOON | OPT_PGMNAME;
    const Parsed p = parse(track({"1:1:0 |Program| pgm #=Violin", "|Program| chan=2 | pgm #=3",
                                  "|On Note| chan=1 | pitch=C 3 | vol=9", "1:1:5 |Off Note| pitch=c 3 | vol=64"}),
                           o);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.events(), (V{"0 FF08 56 69 6F 6C 69 6E", "0 C0 28", "0 FF08 45 6C 65 63 74 72 69 63 20 47 72 61 6E 64 20 50 69 61 6E 6F",
                             "0 C1 02", "0 90 3C 09", "5 90 3C 00"}));
}

TEST(FromTextConvert, UnknownChunksKeepTheirPlace)
{
    // Chunks stand before and after the track, with data, without data and with an ID that is too
    // short. The header announces one track, so the line for Track #1 goes beyond it and yields a
    // message but no chunk.
    const Parsed p = parse(text({
        "MThd | Format=1 | # of Tracks=1 | Division=96",
        "Unknown Chunk | ID=<Junk> | len=3 ************************",
        "            0x61 0x00 0x62                                         <a.b>",
        "Track #0 ***",
        "   1: 1:  0 |End of track| ",
        "Unknown Chunk | ID=<Nil > | len=0 | color=red",
        "Unknown Chunk | ID=XY | len=1",
        "<z>",
        "Track #1 ***",
    }));
    ASSERT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
    // ASSERT, since the checks below index all four chunks.
    ASSERT_EQ(p.file.Chunks.size(), 4u);
    EXPECT_FALSE(p.file.Chunks[0].Track);
    EXPECT_EQ(std::string(p.file.Chunks[0].ID.begin(), p.file.Chunks[0].ID.end()), "Junk");
    EXPECT_EQ(p.file.Chunks[0].Bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
    EXPECT_TRUE(p.file.Chunks[1].Track);
    EXPECT_EQ(std::string(p.file.Chunks[2].ID.begin(), p.file.Chunks[2].ID.end()), "Nil ");
    EXPECT_TRUE(p.file.Chunks[2].Bytes.empty());
    // IDs take four bytes in the file, so a shorter one is filled up with blanks.
    EXPECT_EQ(std::string(p.file.Chunks[3].ID.begin(), p.file.Chunks[3].ID.end()), "XY  ");
    EXPECT_EQ(p.messages, (V{"Line 6: Unknown field for Unknown Chunk!", "Line 6: Found an empty Unknown Chunk!",
                             "Line 9: Unwritten Track header!"}));

    std::vector<uint8_t> bytes;
    // Encoding the parsed result shows that the order of the chunks survives into the bytes and
    // that the track count in the header stays 1, leaving out the three other chunks.
    ASSERT_EQ(TextToMid::Encode(p.file, bytes), 0);
    const std::vector<uint8_t> want = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
        'J', 'u', 'n', 'k', 0, 0, 0, 3, 'a', 0, 'b',
        'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0,
        'N', 'i', 'l', ' ', 0, 0, 0, 0,
        'X', 'Y', ' ', ' ', 0, 0, 0, 1, 'z'};
    EXPECT_EQ(bytes, want);
}

TEST(FromTextConvert, FailuresEndTheConversionWithTheirLine)
{
    // Lines count from 1, so with this header the track line is 2 and the first event line is 3.
    // An expected line of 0 means that the error belongs to no line, as with an empty text.
    const std::string hdr = "MThd | Format=0 | # of Tracks=1 | Division=96";
    // Too little data is noticed at the next event line or at the end of the text, and a missing
    // End of track is blamed on the track's last event. Beats count from 1 and ticks from 0 to one
    // less than the beat, so 2:5:0 and 1:1:96 are refused in 4/4. A track time of minus 10 ticks
    // moves tick 5 to -5, which counts as out of order. Measure 800000 starts at 799999*384 =
    // 307199616, more than the 0x0FFFFFFF a MIDI delta time can hold.
    struct Case {
        V lines;
        int msg;
        int line;
    } cases[] = {
        {{}, MSG_NO_MTHD, 0},
        {{"hello", "world"}, MSG_NO_MTHD, 2},
        {{"Format=1 | # of Tracks=1"}, MSG_NO_MTHD, 1},
        {{"MThd | Format=0 | # of Tracks=2"}, MSG_FORMAT0_ONE_TRACK, 1},
        {{"MThd | Format=1 | # of Tracks=2", "Track #0", "|End of track|", "", "x"}, MSG_LESS_TRACKS, 5},
        {{hdr, "Track #0", "1:1:0 |Controller|", "", "comment"}, MSG_NO_END_OF_TRACK, 3},
        {{"MThd | Format=1 | # of Tracks=2", "Track #0", "1:1:0 |Controller|", "Track #1", "|End of track|"},
         MSG_NO_END_OF_TRACK, 3},
        {{hdr, "Track #0", "1:1:0 |On Note"}, MSG_MISSING_TYPE, 3},
        {{hdr, "Track #0", "1:1:0 |Bogus|"}, MSG_UNDEFINED_TYPE, 3},
        {{hdr, "Track #0", "1:1:0 |Text| len=3 |", "0x41 0x42", "|End of track|"}, MSG_LESS_TEXT_DATA, 5},
        {{hdr, "Track #0", "1:1:0 |Sysex| len=4 |", "0xF0 0x41", "|End of track|"}, MSG_LESS_SYSEX_DATA, 5},
        {{hdr, "Track #0", "1:1:0 |Marker| len=3 |", "<ab>"}, MSG_LESS_BYTES, 4},
        {{hdr, "Track #0", "1:1:0 |Sysex| len=4 |", "0xF0 0x80", "0x10 0xF7"}, MSG_SYSEX_OVER_127, 4},
        {{hdr, "Track #0", "1:1:0 |Time Sig| 0/4"}, MSG_BAD_TIMESIG, 3},
        {{hdr, "Track #0", "1:1:0 |Time Sig| 4/1"}, MSG_BAD_TIMESIG, 3},
        {{hdr, "Track #0", "1:1:0 |Time Sig| 4/3"}, MSG_BAD_TIMESIG, 3},
        {{hdr, "Track #0", "1:1:0 |Time Sig| 4/256"}, MSG_BAD_TIMESIG, 3},
        {{hdr, "Track #0", "1:1:0 |Time Sig| 4/4 | click=300"}, MSG_BAD_TIMESIG, 3},
        {{hdr, "Track #0", "1:1:0 |Key Sig| D# Major"}, MSG_BAD_KEYSIG, 3},
        {{hdr, "Track #0", "1:1:0 |Key Sig|"}, MSG_BAD_KEYSIG, 3},
        {{hdr, "Track #0", "1:1:0 |On Note| pitch=C 9"}, MSG_PITCH_RANGE, 3},
        {{hdr, "Track #0", "1:1:0 |On Note| pitch=xyz"}, MSG_PITCH_RANGE, 3},
        {{hdr, "Track #0", "1:1:0 |Program| pgm #=Nonesuch"}, MSG_PGM_NAME_UNKNOWN, 3},
        {{hdr, "Track #0", "1:1:0 |Controller| contr=Wobble"}, MSG_CTL_NAME_UNKNOWN, 3},
        {{hdr, "Track #0", "2:1:0 |Controller|", "1:4:0 |Controller|"}, MSG_TIME_ORDER, 4},
        {{hdr, "Track #0", "2:1:50 |Controller|", "      40 |Controller|"}, MSG_TIME_ORDER, 4},
        {{hdr, "Track #0", "0:1:0 |Controller|"}, MSG_TIME_ORDER, 3},
        {{hdr, "Track #0 | time=-0:0:10", "1:1:5 |Controller|"}, MSG_TIME_ORDER, 3},
        {{"MThd | Division=-25/40", "Track #0", "100 |Controller|", "50 |Controller|"}, MSG_TIME_ORDER, 4},
        {{hdr, "Track #0", "2:5:0 |Controller|"}, MSG_TIME_EXCEEDS_SIG, 3},
        {{hdr, "Track #0", "1:1:96 |Controller|"}, MSG_TIME_EXCEEDS_SIG, 3},
        {{hdr, "Track #0", "1:0:0 |Controller|"}, MSG_TIME_EXCEEDS_SIG, 3},
        {{hdr, "Track #0 | transpose=100", "1:1:0 |On Note| pitch=G 8"}, MSG_TRANSPOSED_RANGE, 3},
        {{hdr, "Track #0", "1:1:0 |On Note| chan=0"}, MSG_BAD_CHANNEL, 3},
        {{hdr, "Track #0", "1:1:0 |Controller| chan=17"}, MSG_BAD_CHANNEL, 3},
        {{hdr, "Track #0 | chan=17"}, MSG_BAD_CHANNEL, 2},
        {{hdr, "Track #0 | exclude=1,0"}, MSG_BAD_EXCLUDE, 2},
        {{hdr, "Track #0", "1:1:0 |Chan #| 16"}, MSG_BAD_CHANNEL, 3},
        {{hdr, "Track #0", "1:1:0 |Port #| 128"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Program| pgm #=0"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Program| pgm #=129"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Pitch Wheel| bend=8192"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Tempo| BPM=0"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Tempo| micros=0x1000000"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |SMPTE| hour=256"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Seq #| 65536"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Unknown Meta| len=0 | type=0x80"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Text| len=0x10000000 |"}, MSG_BAD_VALUE, 3},
        {{hdr, "Track #0", "1:1:0 |Text| len=2 |", "0x41", "300"}, MSG_BAD_VALUE, 5},
        {{hdr, "Track #0", "1:1:0 |Text| len=1 |", "0x41 0x42"}, MSG_EXTRA_DATA, 4},
        {{hdr, "Track #0", "1:1:0 |Sysex| len=2 |", "0xF0 0x41 0x42"}, MSG_EXTRA_DATA, 4},
        {{hdr, "Track #0", "800000:1:0 |Controller|"}, MSG_TIME_TOO_LARGE, 3},
        {{hdr, "Track #0 | time=99999999999", "1:1:0 |Controller|"}, MSG_TIME_TOO_LARGE, 2},
        {{hdr, "Unknown Chunk | len=1", "<a>"}, MSG_CHUNK_ID, 2},
        {{hdr, "Track #0", "|End of track|", "Unknown Chunk | ID=<MThd> | len=0"}, MSG_CHUNK_ID, 4},
    };
    for (const Case &c : cases) {
        // The lines go in through text() rather than track(), so that a case can leave out the
        // header or the End of track and knows its own line numbers.
        const Parsed p = parse(text(c.lines));
        // back() on an empty vector is undefined, so the case without lines needs a name of its
        // own.
        const std::string what = c.lines.empty() ? "(empty)" : c.lines.back();
        EXPECT_EQ(p.rc, c.msg) << what << " -> " << ConversionErrorText(p.rc, p.line);
        EXPECT_EQ(p.line, c.line) << what;
    }
    // The three forms of an error text: with a line prefix, without one when the line is 0, and
    // for MIDIERR_ codes the text of MidiGetErr, where the line is ignored.
    EXPECT_EQ(ConversionErrorText(MSG_TIME_ORDER, 12), "Line 12: Event time out of order!");
    EXPECT_EQ(ConversionErrorText(MSG_NO_MTHD, 0), "No MThd! Must not be a Text file of MIDI events.");
    EXPECT_EQ(ConversionErrorText(MIDIERR_CREATE, 3), MidiGetErr(MIDIERR_CREATE));
}

TEST(FromTextConvert, AtMost4096TimeSignatures)
{
    V lines;
    // Signatures alternate, so each one differs from the one before, and each sits at the start of
    // its measure.
    for (int m = 1; m <= 4097; ++m)
        lines.push_back(std::to_string(m) + ":1:0 |Time Sig| " + (m % 2 ? "3/4" : "4/4"));
    Parsed p = parse(track(lines));
    EXPECT_EQ(p.rc, MSG_TOO_MANY_TIMESIGS);
    EXPECT_EQ(p.line, 4 + 4097);
    // One signature fewer is exactly the limit and must convert, which pins the boundary from both
    // sides.
    lines.pop_back();
    p = parse(track(lines));
    EXPECT_EQ(p.rc, 0) << ConversionErrorText(p.rc, p.line);
}

TEST(FromTextConvert, EveryTimeSigLineCountsAgainstTheTable)
{
    // Repeats of the signature in force, absolute times and signatures spread over the
    // tracks of one file all take a place; format 2 gives each track its own table.
    auto sigs = [](int n, const std::string &line) { return V(size_t(n), line); };
    // Builds a text with one header line and, for each track, a title line, the given lines and an
    // End of track. Expected line numbers follow from this layout: in a single track, event n is
    // on line n + 2.
    auto file = [](const std::string &header, const std::vector<V> &tracks) {
        V l = {header};
        for (size_t t = 0; t < tracks.size(); ++t) {
            l.push_back("Track #" + std::to_string(t));
            l.insert(l.end(), tracks[t].begin(), tracks[t].end());
            l.push_back("            |End of track| ");
        }
        return text(l);
    };
    const std::string f0 = "MThd | Format=0 | # of Tracks=1 | Division=96";
    const std::string smpte = "MThd | Format=0 | # of Tracks=1 | Division=-25/40";
    const std::string f1 = "MThd | Format=1 | # of Tracks=2 | Division=96";
    const std::string f2 = "MThd | Format=2 | # of Tracks=2 | Division=96";
    struct Case {
        const char *what;
        std::string text;
        int rc, line;
    } cases[] = {
        {"4097 repeats at one time", file(f0, {sigs(4097, "1:1:0 |Time Sig| 4/4")}), MSG_TOO_MANY_TIMESIGS, 4099},
        {"4096 repeats at one time", file(f0, {sigs(4096, "1:1:0 |Time Sig| 4/4")}), 0, 0},
        {"4097 in absolute time", file(smpte, {sigs(4097, "0 |Time Sig| 3/4")}), MSG_TOO_MANY_TIMESIGS, 4099},
        {"2048 + 2049 in two tracks of format 1",
         file(f1, {sigs(2048, "1:1:0 |Time Sig| 4/4"), sigs(2049, "1:1:0 |Time Sig| 4/4")}), MSG_TOO_MANY_TIMESIGS,
         2048 + 4 + 2049},
        {"4096 in each track of format 2",
         file(f2, {sigs(4096, "1:1:0 |Time Sig| 4/4"), sigs(4096, "1:1:0 |Time Sig| 4/4")}), 0, 0},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_EQ(p.rc, c.rc) << c.what << ": " << ConversionErrorText(p.rc, p.line);
        EXPECT_EQ(p.line, c.line) << c.what;
        if (c.rc) {
            EXPECT_EQ(ConversionErrorText(p.rc, p.line),
                      "Line " + std::to_string(c.line) + ": Too many time signature events to process!");
        }
    }
}

TEST(FromTextConvert, UnknownEventFieldsWarnAndAreSkipped)
{
    // A field counts as unknown if its event type has no use for it: bend is valid for a pitch
    // wheel but not for an Off Note. The rest of the line still applies, and missing values are
    // filled in as usual, so the tempo gets its default and the note-off the velocity 5 of the
    // note-on.
    const Parsed p = parse(track({"1:1:0 |On Note| chan=2 | foo=3 | pitch=C 3 | vol=5", "|Tempo| speed=3",
                                  "|Off Note| chan=2 | pitch=c 3 | bend=4"}));
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.events(), (V{"0 91 3C 05", "0 FF51 07 A1 20", "0 81 3C 05"}));
    EXPECT_EQ(p.messages, (V{"Line 5: Unknown field for event!", "Line 6: Unknown field for event!",
                             "Line 7: Unknown field for event!"}));
}

// ---------------------------------------------------------------------------------------------
class FromTextFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder, which is deleted along with the object.
    QTemporaryDir dir;
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
    // A file that can't be opened reads as "(missing)", so a comparison shows the absence in its
    // output. The string is built from pointer and size because MIDI data contains zero bytes.
    static std::string read(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        if (!f.open(QIODevice::ReadOnly))
            return "(missing)";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), size_t(b.size()));
    }
};

TEST_F(FromTextFiles, WritesTheMidiFileBesideTheText)
{
    writeFile(dir.filePath("song.txt"), track({"1:1:0 |On Note| pitch=C 3 | vol=100", "1:2:0 |Off Note| pitch=c 3"}));
    ConvOptions o;
    std::vector<std::string> msgs;
    // Starts at -1 so that the check for 0 proves a successful conversion sets it.
    int line = -1;
    ASSERT_EQ(TextToMidi(path("song.txt"), o, [&](const std::string &m) { msgs.push_back(m); }, &line), 0);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(o.LastTextFile, path("song.txt"));
    const std::string mid = read(path("song.mid"));
    // The explicit length of 34 is needed because the literal contains zero bytes: 14 for the
    // header chunk, 8 for the track's ID and length, and 12 for its events. The 0x60 before the
    // note-off is the delta of 96 ticks.
    EXPECT_EQ(mid, std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\x64\0\xFF\x2F\0", 34));
}

TEST_F(FromTextFiles, NeverWritesOverTheTextItReads)
{
    // The output name is the text's name with .mid as its ending, so a text already named take.mid
    // would be its own output. The content is compared afterwards, since the error code alone
    // doesn't show that the text was left untouched.
    const std::string t = track({"1:1:0 |Controller| value=1"});
    writeFile(dir.filePath("take.mid"), t);
    ConvOptions o;
    EXPECT_EQ(TextToMidi(path("take.mid"), o, {}), MSG_SAME_FILE);
    EXPECT_EQ(read(path("take.mid")), t);
    // A link to the text under the output's name is the same file too.
    writeFile(dir.filePath("real.txt"), t);
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("alias.mid")));
    EXPECT_EQ(TextToMidi(path("alias.mid"), o, {}), MSG_SAME_FILE);
    EXPECT_EQ(read(path("real.txt")), t);
}

TEST_F(FromTextFiles, FailureKeepsTheOldMidiFile)
{
    writeFile(dir.filePath("bad.txt"), track({"1:1:0 |Bogus|"}));
    writeFile(dir.filePath("bad.mid"), "old");
    ConvOptions o;
    int line = 0;
    EXPECT_EQ(TextToMidi(path("bad.txt"), o, {}, &line), MSG_UNDEFINED_TYPE);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(read(path("bad.mid")), "old");
    // The name is remembered even though the conversion failed; reading the text is enough. A text
    // that can't be read leaves it empty, as the next test checks.
    EXPECT_EQ(o.LastTextFile, path("bad.txt"));
}

TEST_F(FromTextFiles, UnreadableTexts)
{
    ConvOptions o;
    EXPECT_EQ(TextToMidi(path("none.txt"), o, {}), MSG_CANT_READ_TEXT);
    EXPECT_TRUE(o.LastTextFile.empty());
    // A folder has to be refused like a missing file, although it exists and has a valid path.
    EXPECT_EQ(TextToMidi(dir.path().toStdString(), o, {}), MSG_CANT_READ_TEXT);
    // A pipe would block the window forever; it is not read.
    const std::string fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(TextToMidi(fifo, o, {}), MSG_CANT_READ_TEXT);
}
