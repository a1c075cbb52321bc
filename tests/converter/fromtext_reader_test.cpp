// The tolerant building blocks of the MIDI text reader: lines, numbers, times, type names, fields,
// header lines, key pairs and data lines.
#include "converter/TextReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace scorvex;

// Feeds hand-written strings to the reader functions and compares what comes back: the value, the
// position where reading stopped, and whether the input was refused. Most tests walk a table of
// cases and print the input text on failure, so a new rule usually means a new row. Refusal takes
// two forms: the low-level readers return false or -1, while header and data lines throw ReadError
// with a message number and the line number passed in. The last test compares LineSource on a file
// with LineSource on a string.
TEST(FromTextReader, LinesEndInAnyWayAndLongLinesAreSplit)
{
    const std::string long300(300, 'x');
    const std::string exact259(259, 'y');
    // A tab comes back as one space. The 300 x's exceed the limit of 259 characters and come back
    // as 259 + 41, while the 259 y's fit exactly and must not leave an empty line behind. The last
    // line has no line end and still counts.
    LineSource src("a\r\nb\nc\rd\t|\te\r\n\r\n" + long300 + "\r\n" + exact259 + "\r\nlast");
    std::vector<std::string> got;
    std::string l;
    while (src.next(l))
        got.push_back(l);
    const std::vector<std::string> want = {"a", "b", "c", "d | e", "", std::string(259, 'x'), std::string(41, 'x'),
                                           exact259, "last"};
    EXPECT_EQ(got, want);
    // Both pieces of the split line are counted, so the number runs ahead of the line ends in the
    // text.
    EXPECT_EQ(src.lineNumber(), 9);
    EXPECT_FALSE(src.next(l));
}

// A leading 0x means hexadecimal and a leading 0 octal, so "017" is 15. Reading stops at the first
// character that does not fit the notation: "08" gives 0 and stops at 1, and "0x" without a hex
// digit gives the 0 and leaves the x. Too large a number is capped at NUMBER_LIMIT, but its digits
// are still consumed.
TEST(FromTextReader, UnsignedNumbersInThreeNotations)
{
    struct Case {
        const char *text;
        bool ok;
        uint64_t value;
        size_t end;
    } cases[] = {
        {"12", true, 12, 2},          {"  7|", true, 7, 3},      {"0x1F ", true, 31, 4},
        {"0X7f", true, 127, 4},       {"017", true, 15, 3},      {"0", true, 0, 1},
        {"08", true, 0, 1},           {"0x", true, 0, 1},        {"0xg", true, 0, 1},
        {"abc", false, 0, 0},         {"-5", false, 0, 0},       {"", false, 0, 0},
        {"99999999999999999999999", true, NUMBER_LIMIT, 23},
    };
    for (const Case &c : cases) {
        size_t pos = 0;
        uint64_t v = 0;
        EXPECT_EQ(readUnsigned(c.text, pos, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(pos, c.end) << c.text;
        } else {
            // A failed read leaves the position alone, so the caller can try another reading at
            // the same place.
            EXPECT_EQ(pos, 0u) << c.text;
        }
    }
    size_t pos = 0;
    int64_t s = 0;
    ASSERT_TRUE(readSignedDecimal(" -8192", pos, s));
    EXPECT_EQ(s, -8192);
    // The position was moved by the read above and has to go back to the start for the new text.
    pos = 0;
    ASSERT_TRUE(readSignedDecimal("010", pos, s));
    EXPECT_EQ(s, 10) << "decimal fields do not read octal";
}

// Case and outer blanks do not matter, and a shortened name is enough. Where several names share a
// start, one fixed choice wins: "T" is Text although Tempo begins the same way, and "P" is the
// program name, so Program needs "Pr". Text longer than the name fails, as "On Notes" shows.
TEST(FromTextReader, TypeNamesAreMatchedByTheirStart)
{
    struct Case {
        const char *name;
        int type;
    } cases[] = {
        {"On Note", EV_ONNOTE},   {"on", EV_ONNOTE},        {"ON nOtE", EV_ONNOTE},  {"Off", EV_OFFNOTE},
        {"(Off)", EV_OFFNOTE0},   {"(off) note", EV_OFFNOTE0}, {"T", EV_TEXT},        {"P", EV_PGMNAME},
        {"Pr", EV_PROGRAM},       {"Pi", EV_PITCHWHEEL},    {"Po", EV_POLYPRESS},    {"E", EV_ESCAPE},
        {"End", EV_ENDOFTRACK},   {"  Tempo  ", EV_TEMPO},  {"Seq", EV_SEQNUM},      {"Last", EV_LASTPACKET},
        {"First Packet", EV_FIRSTPACKET}, {"Unknown", EV_UNKNOWNMETA}, {"Key", EV_KEYSIG},
        {"Note", -1},             {"On Notes", -1},         {"x", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findEventType(c.name), c.type) << c.name;
    // Filter files look among the first 28 types only.
    EXPECT_EQ(findEventType("End", COUNTED_TYPES), -1);
    // The limit cuts off the End of track type but must still leave this one within reach.
    EXPECT_EQ(findEventType("Unknown Meta", COUNTED_TYPES), EV_UNKNOWNMETA);
}

TEST(FromTextReader, TimeColumnsGiveOneTwoOrThreeNumbers)
{
    struct Case {
        const char *text;
        int count;
        uint64_t n[3];
    } cases[] = {
        {"   1: 1:  0 ", 3, {1, 1, 0}}, {"  12: 3: 96 ", 3, {12, 3, 96}}, {"      2: 96 ", 2, {2, 96, 0}},
        {"         96 ", 1, {96, 0, 0}}, {"            ", 0, {0, 0, 0}},  {"1.2.3.4", 3, {1, 2, 3}},
        {"m3 b2 t0", 3, {3, 2, 0}},
    };
    for (const Case &c : cases) {
        uint64_t n[3] = {0, 0, 0};
        ASSERT_EQ(readTimeNumbers(c.text, n), c.count) << c.text;
        // Only the numbers that were reported as read are compared; the count tells the caller
        // what they mean.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(n[i], c.n[i]) << c.text << " #" << i;
    }
}

TEST(FromTextReader, EventLinesAndFields)
{
    EventLineParts p;
    EXPECT_FALSE(splitEventLine("            0x48 0x69 <Hi>", p)) << "a line without a bar is skipped";
    ASSERT_TRUE(splitEventLine("   1: 1:  0 |On Note     | chan= 1   | pitch=C 3         | vol=100", p));
    EXPECT_TRUE(p.HasType);
    // The time part keeps its blanks, whereas the type is trimmed.
    EXPECT_EQ(p.Time, "   1: 1:  0 ");
    EXPECT_EQ(p.Type, "On Note");
    ASSERT_TRUE(splitEventLine("   1: 1:  0 |On Note", p));
    // The type counts as present only when a second bar closes it.
    EXPECT_FALSE(p.HasType);

    const auto f = splitFields(" chan= 1   | pitch=C 3   |vol=100| #2 |");
    // The bar at the end opens one more, empty field, hence five and not four.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].Name, "chan");
    // Names come back trimmed but values do not, so the test trims them itself.
    EXPECT_EQ(trim(f[0].Value), "1");
    EXPECT_EQ(f[1].Name, "pitch");
    EXPECT_EQ(trim(f[1].Value), "C 3");
    EXPECT_EQ(f[2].Name, "vol");
    EXPECT_FALSE(f[3].HasEquals);
    EXPECT_EQ(trim(f[3].Value), "#2");
    // The written name may be longer than the key but not shorter: "Channel" begins with "chan",
    // while "ch" is too little to match.
    EXPECT_TRUE(fieldIs("Channel", "chan"));
    EXPECT_FALSE(fieldIs("ch", "chan"));
    EXPECT_TRUE(fieldIs("PGM #", "pgm #"));
}

// Fields left out take defaults: format 0, one track, division 192. Numbers follow the C
// notations, so "010" tracks are 8. An SMPTE division packs the negative frame rate into the high
// byte and the ticks per frame into the low one: -25/40 gives 0xE7 and 0x28, thus 0xE728. A plain
// division has to stay below 0x8000, the bit that marks SMPTE, so 40000 is refused. Unknown fields
// only warn, once per field.
TEST(FromTextReader, HeaderLines)
{
    struct Case {
        const char *line;
        int error;   // 0: read
        uint16_t format, tracks, division;
        bool smpte;
        std::vector<int> warnings;
    } cases[] = {
        {"MThd | Format=1 | # of Tracks=3 | Division=96", 0, 1, 3, 96, false, {}},
        {"  mthd|format=0x1|# OF TRACKS=010|division=480", 0, 1, 8, 480, false, {}},
        {"MThd | Division=-25/40", 0, 0, 1, 0xE728, true, {}},
        {"MThd | Division=-30 / 80 | # of Tracks=1", 0, 0, 1, 0xE250, true, {}},
        {"MThd |", 0, 0, 1, 192, false, {}},
        {"MThd | Tempo=5 | Format=2 | junk", 0, 2, 1, 192, false, {MSG_UNKNOWN_MTHD_FIELD, MSG_UNKNOWN_MTHD_FIELD}},
        {"Format=1 | # of Tracks=2 | Division=96", MSG_NO_MTHD, 0, 0, 0, false, {}},
        {"MThd | Format=0 | # of Tracks=2", MSG_FORMAT0_ONE_TRACK, 0, 0, 0, false, {}},
        {"MThd | Format=3", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Format=1 | # of Tracks=65536", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Division=0", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Format=one", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | # of Tracks= ", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Division=40000", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Division=-25", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Division=-25/0", MSG_BAD_VALUE, 0, 0, 0, false, {}},
        {"MThd | Division=-200/40", MSG_BAD_VALUE, 0, 0, 0, false, {}},
    };
    for (const Case &c : cases) {
        TextHeader h;
        std::vector<int> w;
        try {
            readHeaderLine(c.line, 7, h, w);
            // Reached only when nothing was thrown, so a line that should have been refused fails
            // here.
            EXPECT_EQ(c.error, 0) << c.line;
        } catch (const ReadError &e) {
            EXPECT_EQ(e.Msg, c.error) << c.line;
            EXPECT_EQ(e.Line, 7);
            // After an error the header has no expected content, so the comparisons below are
            // skipped.
            continue;
        }
        EXPECT_EQ(h.Format, c.format) << c.line;
        EXPECT_EQ(h.NumTracks, c.tracks) << c.line;
        EXPECT_EQ(h.Division, c.division) << c.line;
        EXPECT_EQ(h.Smpte, c.smpte) << c.line;
        EXPECT_EQ(w, c.warnings) << c.line;
    }
}

// The result counts sharps as positive and flats as negative. The mode word does not change it: "
// F Minor" gives -1, the count for F major. The letter may be in either case, but the flat sign
// must be a small b, so "cb" is -7 and "CB" fails. D# is refused because it would need more than
// seven sharps.
TEST(FromTextReader, KeyPairs)
{
    struct Case {
        const char *text;
        bool ok;
        int sharps;
    } cases[] = {
        {" C Major  ", true, 0}, {"C", true, 0},     {" F Minor", true, -1}, {"F#", true, 6},  {"c#", true, 7},
        {"Bb Major", true, -2},  {"cb", true, -7},   {" B", true, 5},       {" D", true, 2},  {"D#", false, 0},
        {"CB", false, 0},        {"H", false, 0},    {"", false, 0},        {"Cx", false, 0},
    };
    for (const Case &c : cases) {
        size_t p = 0;
        // 99 is no possible count, so a reader that reports success without setting the result is
        // noticed.
        int s = 99;
        EXPECT_EQ(readKeyPair(c.text, p, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s, c.sharps) << c.text;
        }
    }
}

// Numbers come first; a <text> part counts only when no numbers precede it, so "0x48 0x69 <Hi>"
// gives two bytes and not four. A bar inside the brackets belongs to the text, and a missing
// closing bracket lets the text run to the end. Negative numbers wrap to a byte: -1 becomes 0xFF.
TEST(FromTextReader, TextDataLines)
{
    using B = std::vector<uint8_t>;
    struct Case {
        const char *line;
        DataLine kind;
        B bytes;
    } cases[] = {
        {"            0x48 0x69                                              <Hi>", DataLine::Bytes, {0x48, 0x69}},
        {"<Hi>", DataLine::Bytes, {'H', 'i'}},
        {"   <a|b>  ", DataLine::Bytes, {'a', '|', 'b'}},
        {"   <open", DataLine::Bytes, {'o', 'p', 'e', 'n'}},
        {"  -1 255 017 0x7f", DataLine::Bytes, {0xFF, 0xFF, 0x0F, 0x7F}},
        {"", DataLine::Nothing, {}},
        {"   just words", DataLine::Nothing, {}},
        {"   2: 1:  0 |Text        | len=4     |", DataLine::Bar, {}},
    };
    for (const Case &c : cases) {
        B out;
        EXPECT_EQ(readTextDataLine(c.line, 3, out), c.kind) << c.line;
        EXPECT_EQ(out, c.bytes) << c.line;
    }
    // These lie just outside what a byte can hold, signed or unsigned.
    for (const char *bad : {"256", "-129", "0x100"}) {
        B out;
        try {
            readTextDataLine(bad, 3, out);
            // Without this a value that is wrongly accepted would pass unnoticed, since the checks
            // sit in the catch block.
            ADD_FAILURE() << bad << " was taken";
        } catch (const ReadError &e) {
            EXPECT_EQ(e.Msg, MSG_BAD_VALUE);
            EXPECT_EQ(e.Line, 3);
        }
    }
}

// With the flag set, a leading 0xF0 is dropped; without it the byte stays in the data. The closing
// 0xF7 is kept. Values are limited to a byte although the vector holds wider numbers.
TEST(FromTextReader, SysexDataLines)
{
    std::vector<uint32_t> v;
    EXPECT_EQ(readSysexDataLine("            0xF0 0x43 0x10 0xF7", 1, true, v), DataLine::Bytes);
    EXPECT_EQ(v, (std::vector<uint32_t>{0x43, 0x10, 0xF7}));
    v.clear();
    EXPECT_EQ(readSysexDataLine("0xF0 0x43", 1, false, v), DataLine::Bytes);
    EXPECT_EQ(v, (std::vector<uint32_t>{0xF0, 0x43}));
    v.clear();
    EXPECT_EQ(readSysexDataLine("   nothing", 1, true, v), DataLine::Nothing);
    EXPECT_EQ(readSysexDataLine("  1: 1: 0 |Sysex | len=3", 1, true, v), DataLine::Bar);
    EXPECT_THROW(readSysexDataLine("0x100", 1, true, v), ReadError);
}

TEST(FromTextReader, AFileReadInBlocksGivesTheLinesOfTheWholeText)
{
    // Lines of every length around the block size of the file reader, with tabs and all
    // three line ends, so that lines and line ends straddle the blocks.
    std::string text;
    const char *ends[] = {"\r\n", "\n", "\r"};
    // About 2.5 MiB of text. As 37 and 300 have no common factor, 300 lines in a row run through
    // each length from 0 to 299 once, including those over the split limit.
    for (int i = 0; text.size() < (size_t{5} << 20) / 2; ++i) {
        const size_t len = size_t(i * 37) % 300;
        std::string l(len, char('a' + i % 26));
        for (size_t k = 3; k < len; k += 11)
            l[k] = '\t';
        text += l + ends[i % 3];
    }
    // mkstemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/scorvex-lines-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);

    LineSource whole(text), file;
    ASSERT_TRUE(file.open(name));
    std::string_view a, b;
    int lines = 0;
    while (whole.next(a)) {
        ASSERT_TRUE(file.next(b)) << "line " << whole.lineNumber();
        // The views are compared before either source moves on to its next line.
        ASSERT_EQ(a, b) << "line " << whole.lineNumber();
        ASSERT_EQ(a.find('\t'), std::string_view::npos);
        ++lines;
    }
    // The loop ends with the string source, so this shows that the file has no extra lines.
    EXPECT_FALSE(file.next(b));
    EXPECT_FALSE(file.readError());
    EXPECT_GT(lines, 10000);
    unlink(name);
    EXPECT_FALSE(LineSource().open(name)) << "a file that is not there";
}
