// The song file's layout: golden bytes, round trips, the reader's edge cases and damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "songfile/SongFile.h"

using namespace songfile;

namespace {

const std::string CRLF = "\r\n";

// A song with every record of the format filled with distinct values.
SongFile fullSong()
{
    SongFile s;
    s.letters = true;
    s.sharps = false;
    s.fileroot = -5;
    for (int p = 0; p < kPages; ++p)
        for (int i = 0; i < kInputs; ++i) {
            // The number p * 16 + i makes each text unique and lets a test find its place in the
            // file: page 1, input 4 gives "C20 maj7 ", which is where the damaged-file test cuts
            // the song.
            s.chords[p][i] = "C" + std::to_string(p * 16 + i) + " maj7 ";  // trailing blank kept
            s.names[p][i] = i % 3 ? "name " + std::to_string(i) : "";
            for (int k = 0; k < kMarks; ++k)
                s.marks[p][i][k] = (k + i + p) % 5 == 0;
        }
    // One section in each bank, at both ends of each bank's identifiers.
    for (int id : {0, 9, 10, 15, 17, 32, 40, 55, 57, 72}) {
        // Just outside these ends lie numbers such as 16, 33, 56 and 73, which name no slot for
        // the reader. A range one too short would lose one of these sections and break the round
        // trip.
        SongSection sec;
        sec.id = id;
        sec.length = static_cast<uint16_t>(96 + id);
        sec.events.push_back({1, 1, 0, 3, 4, 62, -24, 1, true, 100});   // negative time
        sec.events.push_back({1, 2, 5, 3, 4, 62, 48, 1, false, 0});
        // Values at the edge of their types: 65535 for unsigned 16 bits, 2147483647 for signed 32
        // bits, channel 16. A narrower or differently signed field would bring back another
        // number.
        sec.events.push_back({65535, 65535, 65535, -2, 255, 127, 2147483647, 16, true, 127});
        s.sections.push_back(sec);
    }
    s.sections.push_back({5, 0, {}});  // a slot with no event
    s.settings = {25, 192, 4, 2005, 1, 3, -4, 55, 1, 0, 7};
    for (int c = 0; c < 16; ++c)
        s.arin[c] = c == 3 ? 0 : c * 8;
    s.arp1cktag = 123456;
    s.arp1swshift = -9000000000LL;
    s.arp1cycnum = 9000000000LL;
    s.arp1swnum = -1;
    s.arp2.head = {8, 1, 2, 1, 0, 1, 0, 1, 1, 0, 0};
    s.arp3.head = {12, 0, -3, 0, 1, 0, 1, 0, 0, 1, 1};
    for (int i = 0; i < 30; ++i) {
        s.arp2.rests[i] = i % 4 == 0;
        s.arp3.rests[i] = i % 7 == 2;
    }
    s.arp2.cktag = 7;
    s.arp2.swshift = 3;
    s.arp2.cycnum = 40;
    s.arp3.cktag = -7;
    s.arp3.swshift = -3;
    s.arp3.cycnum = 0;
    return s;
}

// Without the "XXXX" line the file is the older variant, whose header has three lines instead of
// four and whose events carry no velocity. The flags and the root are those of a default song.
std::string header(bool current = true)
{
    return (current ? "XXXX" + CRLF : "") + "FALSE" + CRLF + "FALSE" + CRLF + "0" + CRLF;
}

// Pages of empty inputs and unmarked voicings: 128 empty lines, the separator, 64 mark lines.
std::string emptyPages()
{
    std::string s;
    // 4 pages of 16 inputs make 64 inputs. Each has a chord line and then a name line, hence 128
    // lines here, and one line of 72 digits below for its 12 groups of 6 marks.
    for (int i = 0; i < 128; ++i)
        s += CRLF;
    s += CRLF;
    for (int i = 0; i < 64; ++i)
        s += std::string(72, '0') + CRLF;
    return s;
}

// Twenty-two lines: two markers, settings, instruments, four arp1 values, then seven lines each
// for arp2 and arp3. The blank before the line end stands only on the instruments line and on the
// third rest line of each block, and the byte comparison depends on it.
const std::string kTrailerOfDefaults =
    "2222\r\n3333\r\n0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n"
    "0\r\n0\r\n0\r\n0\r\n"
    "0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
    "0 0 0 0 0 0 0 0 0 0 \r\n0\r\n0\r\n0\r\n"
    "0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
    "0 0 0 0 0 0 0 0 0 0 \r\n0\r\n0\r\n0\r\n";

int countLines(const std::string &s)
{
    int n = 0;
    // Counts CRLF pairs, so a bare LF adds nothing. The bound i + 1 < size() keeps an empty string
    // out of the loop, where size() - 1 would wrap around to a huge number.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n')
            ++n;
    return n;
}

}  // namespace

TEST(SongFileWriter, FileWithNoSlotIsHeaderPagesMarksThenTrailer)
{
    SongFile s;
    const std::string bytes = write(s);
    EXPECT_EQ(bytes, header() + emptyPages() + kTrailerOfDefaults);
    // 4 header lines + 128 chord and name lines + 1 separator + 64 mark lines + 22 trailer lines =
    // 219.
    EXPECT_EQ(countLines(bytes), 219);
}

TEST(SongFileWriter, GoldenBytesOfASmallSong)
{
    SongFile s;
    s.letters = true;
    s.sharps = true;
    s.fileroot = 7;
    s.chords[0][0] = "Cmaj7 ";
    s.names[0][0] = "verse";
    s.chords[3][15] = "G7";
    s.marks[0][0][1] = true;   // group 1 mark 2
    s.marks[0][0][71] = true;  // group 12 mark 6
    s.sections.push_back({0, 96, {{1, 1, 0, 3, 4, 62, 0, 1, true, 100}, {1, 1, 12, 3, 4, 62, 12, 1, false, 0}}});
    s.sections.push_back({17, 48, {{1, 1, 0, 11, 3, 48, -4, 2, true, 90}}});
    s.settings = {25, 192, 4, 1, 2, 3, 4, 55, 1, 0, 6};
    for (int c = 0; c < 16; ++c)
        s.arin[c] = c + 1;
    s.arp1cktag = 2;
    s.arp1swshift = 3;
    s.arp1cycnum = 4;
    s.arp1swnum = 5;
    s.arp2.head = {8, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1};
    s.arp2.rests[0] = s.arp2.rests[29] = true;
    s.arp2.cktag = 9;
    s.arp2.swshift = -1;
    s.arp2.cycnum = 2;

    std::string expected = "XXXX\r\nTRUE\r\nTRUE\r\n7\r\nCmaj7 \r\nverse\r\n";
    for (int i = 2; i < 126; ++i)
        expected += CRLF;
    // The three line ends close the last chord, its empty name and the separator before the marks.
    expected += "G7\r\n\r\n\r\n";
    expected += std::string("01") + std::string(69, '0') + "1\r\n";
    for (int i = 1; i < 64; ++i)
        expected += std::string(72, '0') + CRLF;
    expected += "0\r\n96\r\n1 1 0 3 4 62 0 1 1 100\r\n1 1 12 3 4 62 12 1 0 0\r\n1111\r\n";
    expected += "17\r\n48\r\n1 1 0 11 3 48 -4 2 1 90\r\n1111\r\n";
    expected += "2222\r\n3333\r\n25 192 4 1 2 3 4 55 1 0 6\r\n"
                "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 \r\n2\r\n3\r\n4\r\n5\r\n"
                "8 1 0 1 0 0 0 1 0 1 1\r\n1 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
                "0 0 0 0 0 0 0 0 0 1 \r\n9\r\n-1\r\n2\r\n"
                "0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
                "0 0 0 0 0 0 0 0 0 0 \r\n0\r\n0\r\n0\r\n";
    EXPECT_EQ(write(s), expected);
}

TEST(SongFileWriter, Thresholds)
{
    struct Case {
        const char *what;
        SongFile song;
        std::string mustHold;
    };
    std::vector<Case> cases;
    {
        SongFile s;  // values above 32767 keep their low 16 bits
        // 40000 - 65536 = -25536 and 65535 - 65536 = -1, while 32767 is the largest value that
        // stays as it is.
        s.settings[0] = 40000;
        s.settings[1] = 65535;
        s.settings[2] = 32767;
        cases.push_back({"settings as 16-bit", s, "\r\n3333\r\n-25536 -1 32767 0"});
    }
    {
        SongFile s;  // a line end pasted into a chord text is not written
        // The pages are read by line position, so a line end written inside a text would push the
        // texts after it onto the wrong inputs.
        s.chords[0][0] = "C\r\nmaj";
        s.names[0][0] = "a\nb";
        cases.push_back({"line ends stripped", s, "XXXX\r\nFALSE\r\nFALSE\r\n0\r\nCmaj\r\nab\r\n\r\n"});
    }
    {
        SongFile s;  // 64-bit spin values written whole
        s.arp1swshift = -5000000000LL;
        cases.push_back({"64-bit", s, "\r\n0\r\n-5000000000\r\n0\r\n0\r\n"});
    }
    {
        SongFile s;
        s.sections.push_back({12, 65535, {}});
        cases.push_back({"slot 13 of no event, unsigned length", s, "\r\n12\r\n65535\r\n1111\r\n2222\r\n"});
    }
    for (const Case &c : cases)
        EXPECT_NE(write(c.song).find(c.mustHold), std::string::npos) << c.what;
}

TEST(SongFileReader, RoundTripOfEveryRecord)
{
    for (bool current : {true, false}) {
        SongFile s = fullSong();
        s.current = current;
        // Older events are written with nine values and read back with velocity 0, so the expected
        // song has to hold 0 as well before the two are compared.
        if (!current)
            for (SongSection &sec : s.sections)
                for (SongEvent &e : sec.events)
                    e.vol = 0;  // the older variant carries no velocity
        ParseResult r = parse(write(s));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.song, s) << (current ? "current" : "older variant");
        EXPECT_EQ(r.skippedSections, 0);
    }
}

TEST(SongFileReader, ReadsTheFileAsTheLayoutNamesIt)
{
    std::string tail = "0\r\n96\r\n1 1 0 3 4 62 0 1 1 100\r\n1111\r\n";
    struct Case {
        const char *what;
        std::string bytes;
        std::function<void(const ParseResult &)> check;
    };
    const std::string marks = emptyPages();
    std::vector<Case> cases = {
        {"older variant: nine values, the rest of the line ignored",
         header(false) + marks + "3\r\n10\r\n1 1 0 3 4 62 5 2 1 99 88\r\n1111\r\n",
         [](const ParseResult &r) {
             EXPECT_FALSE(r.song.current);
             ASSERT_EQ(r.song.sections.size(), 1u);
             EXPECT_EQ(r.song.sections[0].id, 3);
             // The eighth value is the channel. The 99 stands where a current file has the
             // velocity and is ignored together with the 88 after it.
             EXPECT_EQ(r.song.sections[0].events[0].midichan, 2);
             EXPECT_FALSE(r.song.hasTrailer);
         }},
        {"no trailer: instruments unset",
         header() + marks + tail,
         [](const ParseResult &r) {
             EXPECT_FALSE(r.song.hasTrailer);
             EXPECT_EQ(r.song.arin[0], -1);
             EXPECT_EQ(r.song.sections.size(), 1u);
         }},
        {"2222 not followed by 3333: no trailer, slots kept",
         header() + marks + tail + "2222\r\n4444\r\n" + tail,
         [](const ParseResult &r) {
             EXPECT_FALSE(r.song.hasTrailer);
             // One section stands before the broken marker and one after it, both with identifier
             // 0: reading goes on, and a repeated identifier does not replace the earlier section.
             EXPECT_EQ(r.song.sections.size(), 2u);
         }},
        {"identifiers naming no slot are read past",
         header() + marks + "16\r\n5\r\n1 1 0 3 4 62 0 1 1 100\r\n1111\r\n33\r\n5\r\n1111\r\n56\r\n5\r\n1111\r\n73\r\n5\r\n1111\r\n-1\r\n5\r\n1111\r\n" + tail,
         [](const ParseResult &r) {
             // The five are 16, 33, 56, 73 and -1. The first has an event, which must be passed
             // over up to its 1111 so that the next identifier is found.
             EXPECT_EQ(r.skippedSections, 5);
             ASSERT_EQ(r.song.sections.size(), 1u);
             EXPECT_EQ(r.song.sections[0].id, 0);
         }},
        {"an event whose bar is 1111 is an event, not the end",
         header() + marks + "0\r\n96\r\n1111 1 0 3 4 62 0 1 1 100\r\n1111\r\n",
         [](const ParseResult &r) {
             ASSERT_EQ(r.song.sections.size(), 1u);
             ASSERT_EQ(r.song.sections[0].events.size(), 1u);
             // The number ends a section when it is alone on its line; here nine more values
             // follow it, so it is a bar.
             EXPECT_EQ(r.song.sections[0].events[0].midii, 1111);
         }},
        {"a note-off line of a current file without its velocity",
         header() + marks + "0\r\n96\r\n1 1 0 3 4 62 0 1 1 100\r\n1 1 6 3 4 62 6 1 0\r\n1111\r\n",
         [](const ParseResult &r) {
             ASSERT_EQ(r.song.sections.at(0).events.size(), 2u);
             EXPECT_FALSE(r.song.sections[0].events[1].midion);
             EXPECT_EQ(r.song.sections[0].events[1].miditime, 6);
             // Nine values are enough for a note-off, and the missing velocity becomes 0. A
             // note-on with only nine is refused, as the damaged-file cases show.
             EXPECT_EQ(r.song.sections[0].events[1].vol, 0);
         }},
        {"loop length above 32767 stays unsigned",
         header() + marks + "0\r\n40000\r\n1111\r\n",
         [](const ParseResult &r) { EXPECT_EQ(r.song.sections.at(0).length, 40000); }},
        {"no trailing blanks, blank lines and tabs between values read the same",
         header() + marks + "0\r\n\r\n96\r\n1\t1 0  3 4 62 0 1 1 100\r\n\r\n1111\r\n2222\r\n3333\r\n"
             "1 2 3 4 5 6 7 8 9 10 11\r\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n"
             "0\r\n0\r\n0\r\n0\r\n0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
             "0 0 0 0 0 0 0 0 0 1\r\n0\r\n0\r\n0\r\n0 0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n"
             "0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0\r\n0\r\n0\r\n",
         [](const ParseResult &r) {
             EXPECT_TRUE(r.song.hasTrailer);
             // The last value of a list is the one to check, since it would be lost if the reader
             // needed a blank after it.
             EXPECT_EQ(r.song.arin[15], 16);
             EXPECT_EQ(r.song.settings[10], 11);
             EXPECT_TRUE(r.song.arp2.rests[29]);
             EXPECT_EQ(r.song.sections.at(0).events.size(), 1u);
         }},
        {"chord texts of a Western 8-bit file come in as the letters they are; UTF-8 stays",
         header() + "C\xB0" "7\r\nhalf\xF8\r\n\x80 \x96 end\r\nC\xC2\xB0" "7\r\n" + emptyPages().substr(4 * 2),
         [](const ParseResult &r) {
             EXPECT_EQ(r.song.chords[0][0], "C\xC2\xB0" "7");
             EXPECT_EQ(r.song.names[0][0], "half\xC3\xB8");
             // Bytes 0x80 and 0x96 become the euro sign and the en dash, as in Windows-1252; ISO
             // 8859-1 has control characters there.
             EXPECT_EQ(r.song.chords[0][1], "\xE2\x82\xAC \xE2\x80\x93 end");
             // The conversion is decided text by text, not once for the file: this one stays
             // although its neighbours were converted.
             EXPECT_EQ(r.song.names[0][1], "C\xC2\xB0" "7") << "already UTF-8";
         }},
        {"LF line ends and a short marks line",
         "XXXX\nTRUE\nFALSE\n2\n" + std::string(128, '\n') + "\n11\n" + std::string(63, '\n'),
         [](const ParseResult &r) {
             EXPECT_TRUE(r.song.letters);
             EXPECT_EQ(r.song.fileroot, 2);
             EXPECT_TRUE(r.song.marks[0][0][0]);
             EXPECT_TRUE(r.song.marks[0][0][1]);
             EXPECT_FALSE(r.song.marks[0][0][2]);
         }},
    };
    for (const Case &c : cases) {
        ParseResult r = parse(c.bytes);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        // An ASSERT that fails inside a check leaves only that lambda, so the loop goes on to the
        // next case.
        c.check(r);
    }
}

TEST(SongFileReader, DamagedFilesAreRefusedNamingTheLine)
{
    const std::string good = write(fullSong());
    const std::string pages = header() + emptyPages();  // 197 lines
    struct Case {
        const char *what;
        std::string bytes;
        // Counted from 1. For a file that ends too early it is the line expected next: after the
        // pages, an identifier, a length and one event there are 197 + 3 lines, so 201 is named.
        int line;
    };
    std::vector<Case> cases = {
        {"empty file", "", 1},
        {"not a song file", "hello\r\nworld\r\n", 1},
        {"format line without flags", "XXXX\r\nhello\r\n", 2},
        {"cut inside the chord pages", good.substr(0, good.find("C20 maj7")), 45},
        {"root is no number", "XXXX\r\nTRUE\r\nTRUE\r\nx\r\n", 4},
        {"cut inside a slot section", pages + "0\r\n96\r\n1 1 0 3 4 62 0 1 1 100\r\n", 201},
        {"cut before the loop length", pages + "0\r\n", 199},
        {"a token that is no integer", pages + "0\r\n96\r\n1 1 0 3 4 6x2 0 1 1 100\r\n1111\r\n", 200},
        {"a number beyond 64 bits", pages + "0\r\n96\r\n1 1 0 3 4 62 99999999999999999999 1 1 100\r\n1111\r\n", 200},
        {"an event with too few values", pages + "0\r\n96\r\n1 1 0 3 4 62 0 1 1\r\n1111\r\n", 200},
        {"an overlong line", pages.substr(0, pages.find("\r\n\r\n") + 2) + std::string(kMaxLine + 1, 'a') + "\r\n", 5},
        {"a trailer cut after the instruments",
         pages + "2222\r\n3333\r\n1 2 3 4 5 6 7 8 9 10 11\r\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 \r\n", 202},
        {"a settings line short of values", pages + "2222\r\n3333\r\n1 2 3\r\n", 200},
        {"section end hidden by a bar of 1111", pages + "0\r\n96\r\n1111 2 0 3 4 62 0 1 1 100\r\n", 201},
    };
    for (const Case &c : cases) {
        ParseResult r = parse(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find("line " + std::to_string(c.line)), std::string::npos) << c.what;
        // Some cases fail after a section has begun; a refused file hands back none of it.
        EXPECT_TRUE(r.song.sections.empty()) << c.what;
    }
}

TEST(SongFileReader, SectionPassesAreBounded)
{
    std::string bytes = header() + emptyPages();
    // Five sections more than the limit, all with identifier 0. Passing the limit is no error: the
    // file still parses and the surplus is left out.
    for (int i = 0; i < kMaxPasses + 5; ++i)
        bytes += "0\r\n1\r\n1111\r\n";
    ParseResult r = parse(bytes);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.song.sections.size(), static_cast<size_t>(kMaxPasses));
}
