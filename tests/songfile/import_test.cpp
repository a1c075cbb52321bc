// Reading MIDI text files into the player's imported notes.
#include <gtest/gtest.h>

#include "import_support.h"

using namespace miditext;

namespace {
const std::string kHead = "MThd | Format=1 | # of Tracks=3 | Division=480\r\n";
// Lines 2..6 as the converter writes them before the first track's events.
const std::string kIntro = "\r\nTrack #0 ******************************************\r\n"
                           "    Time       Event\r\n"
                           "   1: 1:  0 |Time Sig\t |  3/4      | MIDI-clocks\\click=24 | 32nds\\quarter=8\r\n"
                           "\t    |End of track| \r\n";
}  // namespace

TEST(MidiTextImport, ConverterFileNotesTimesAndATrackOpeningEarlierMoves)
{
    const std::string text = kHead + kIntro +
        "\r\nTrack #1 ******************************************\r\n"
        "    Time       Event\r\n"
        "\t    |Program\t | chan= 2   | pgm #= 25 Acoustic Guitar\r\n"
        "   1: 1:  0 |On Note\t | chan=10   | pitch=C 1   | vol=112\r\n"
        "\t479 |Off Note\t | chan=10   | pitch=c 1   | vol=0\r\n"
        "   2: 2: 79 |On Note\t | chan= 2   | pitch=E 1   | vol=1\r\n"
        "\t 89 |Off Note\t | chan= 2   | pitch=e 1   | vol=0\r\n"
        "\t    |End of track| \r\n"
        "\r\nTrack #2 ******************************************\r\n"
        "    Time       Event\r\n"
        "\t    |Program\t | chan=11   | pgm #=  9\r\n"
        "\t    |Program\t | chan= 2   | pgm #= 40\r\n"
        "   1: 1:  0 |On Note\t | chan=11   | pitch=D#4   | vol=100\r\n"
        "\t 10 |Off Note\t | chan=11   | pitch=d#4   | vol=0\r\n";
    ImportResult r = importText(text);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.numtracks, 3);
    EXPECT_EQ(r.divsn, 480);
    // The beats come from the upper number of the 3/4 time signature in kIntro.
    EXPECT_EQ(r.bpm, 3);
    EXPECT_FALSE(r.multitrack);
    // A time is packed as bar * 10000 + beat * 1000 + tick, so 2:2:79 is 22079. A line with only a
    // tick keeps the running bar and beat: 479 after 1:1:0 gives 11479.
    std::vector<ImportNote> want = {
        note(11000, true, 10, 11, 36, 112), note(11479, false, 10, 11, 36, 0),
        note(22079, true, 2, 3, 40, 67),    note(22089, false, 2, 3, 40, 0),
        // the next track opens with lines of no time, then a note line at 1:1:0, earlier than the
        // running time: that note line goes to the bar after the last note
        note(31000, true, 11, 2, 75, 100),  note(31010, false, 11, 2, 75, 0)};
    // The last note of the first track ends at 22089, in bar 2, so the note line at 1:1:0 lands on
    // 31000, and the tick-only line after it follows at 31010.
    EXPECT_EQ(r.notes, want);
    // On and off lines count alike; program, time signature and end-of-track lines do not.
    EXPECT_EQ(r.notelines, 6);
    // Index 1 is channel 2. It has 25 from the first track, and the 40 in the second track does
    // not replace it.
    EXPECT_EQ(r.programs[1], 25) << "the first program line of a channel counts";
    EXPECT_EQ(r.programs[10], 9) << "a two-digit channel is read whole";
    // No program line names channel 1, and -1 marks that.
    EXPECT_EQ(r.programs[0], -1);
    EXPECT_EQ(channelLabel(r.chanlabset), "Channels: 2,10,11,");
}

TEST(MidiTextImport, NoteLinesToNodes)
{
    // The note number is (octave + 2) * 12 plus the semitones above C, so D#4 is 72 + 3 = 75 and C
    // -1 is 12. The note class counts from C# as 0, which makes D# 2 and C 11. A lower-case name
    // gives the same result.
    struct Case {
        const char *line;
        bool kept;
        // Velocities of 20 and 129 come in as 67, while 0, 64, 90 and 127 stay as written. Channel
        // 17 becomes 1, 16 stays, and 0 drops the line. A time of 0:0:0 is taken as 1:1:0.
        ImportNote want;
    } cases[] = {
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=D#4   | vol=100", true, note(11000, true, 1, 2, 75, 100)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=C -1  | vol=64", true, note(11000, true, 1, 11, 12, 64)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=C 8   | vol=64", true, note(11000, true, 1, 11, 120, 64)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=B 7   | vol=64", true, note(11000, true, 1, 10, 119, 64)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=G 3   | vol=20", true, note(11000, true, 1, 6, 67, 67)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=G 3   | vol=0", true, note(11000, true, 1, 6, 67, 0)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=G 3   | vol=129", true, note(11000, true, 1, 6, 67, 67)},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=G 3   | vol=127", true, note(11000, true, 1, 6, 67, 127)},
        {"   1: 1:  0 |On Note\t | chan=17   | pitch=G 3   | vol=90", true, note(11000, true, 1, 6, 67, 90)},
        {"   1: 3:  5 |On Note\t | chan=16   | pitch=A#2   | vol=90", true, note(13005, true, 16, 9, 58, 90)},
        {"   0: 0:  0 |On Note\t | chan= 4   | pitch=F 3   | vol=90", true, note(11000, true, 4, 4, 65, 90)},
        {"   1: 1:  0 |Off Note\t | chan= 4   | pitch=f#3   | vol=0", true, note(11000, false, 4, 5, 66, 0)},
        {"   1: 1:  0 |On Note\t | chan= 0   | pitch=G 3   | vol=90", false, {}},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=H 3   | vol=90", false, {}},
        {"   1: 1:  0 |On Note\t | chan= 1   | pitch=", false, {}},
    };
    for (const Case &c : cases) {
        // The time signature line in kIntro leaves the running time at 1:1:0, so a note line at
        // that same time is not earlier and stays where it is.
        ImportResult r = importText(kHead + kIntro + c.line + "\r\n");
        // This check has to be fatal, because notes[0] is read next and would not exist if the
        // line had been dropped by mistake.
        ASSERT_EQ(r.notes.size(), c.kept ? 1u : 0u) << c.line;
        if (c.kept) {
            EXPECT_EQ(r.notes[0], c.want) << c.line;
        }
    }
}

TEST(MidiTextImport, HeaderMarkerAndDefaults)
{
    // Not a MIDI text file: nothing read.
    ImportResult none = importText("hello\r\n   1: 1:  0 |On Note | chan= 1 | pitch=G 3 | vol=90\r\n");
    // The second line looks like a note line, yet nothing is read from it because the text does
    // not open with an MThd line.
    EXPECT_FALSE(none.read);
    EXPECT_TRUE(none.notes.empty());
    // The recording window's own export carries the marker on line 6.
    ImportResult own = importText("MThd | Format=1 | # of Tracks=1 | Division=192\r\n\r\n\r\n\r\n\r\n"
                                  "Quorvantix export <Quorvanta>\r\n");
    EXPECT_TRUE(own.multitrack);
    EXPECT_EQ(own.numtracks, 1);
    EXPECT_EQ(own.divsn, 192);
    EXPECT_EQ(own.bpm, 4) << "no time signature: 4";
    // No division digits: 192 stays.
    EXPECT_EQ(importText("MThd | # of Tracks=1 | Division=x\r\n").divsn, 192);
    // Program lines outside the channels, or with no number, are ignored.
    ImportResult pg = importText(kHead + kIntro + "\t    |Program\t | chan=17   | pgm #= 25\r\n"
                                 "\t    |Program\t | chan= 3   | pgm #=  x\r\n"
                                 "\t    |Program\t | chan= 4   | pgm #=128\r\n");
    // Channel 17 is ignored here, not wrapped to 1 as on note lines, and program 128 is not
    // accepted. Each channel therefore keeps the -1 that means no program was given.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(pg.programs[c], -1) << c + 1;
}

TEST(MidiTextImport, ChannelLabelListsOneToFifteen)
{
    // Bit n stands for channel n. Bit 16 is set here, but the label stops at 15.
    EXPECT_EQ(channelLabel((1u << 1) | (1u << 15) | (1u << 16)), "Channels: 1,15,");
    EXPECT_EQ(channelLabel(0), "Channels: ");
}

// Time-only lines set the running time and move nothing; only a note line earlier than the
// running time goes to the bar after it.
TEST(MidiTextImport, TracksKeepTheirOwnTimes)
{
    const std::string trackhead = "    Time       Event\r\n";
    // In the first two cases a time-only line at 1:1:0 puts the running time back to 11000 at each
    // track start, so the notes keep their written times. In the third, the second track opens
    // with a note line while the running time is 24000, so 1:1:12 becomes 31012: the next bar,
    // with the tick kept.
    struct Case {
        const char *what;
        std::string body;
        // Notes stay in the order of the file, track after track, and are not sorted by time: in
        // the first case 21000 comes before the 11000 of the next track.
        std::vector<ImportNote> want;
    } cases[] = {
        {"a converter file: each track starts with a time-only line and plays with the others",
         "\r\nTrack #1 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Track Name  | len=5     |\r\n"
             "   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
             "   2: 1:  0 |Off Note\t | chan= 1   | pitch=c 3   | vol=0\r\n"
             "\r\nTrack #2 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Program\t | chan= 2   | pgm #= 33\r\n"
             "   1: 1:  0 |On Note\t | chan= 2   | pitch=E 2   | vol=90\r\n"
             "\t240 |Off Note\t | chan= 2   | pitch=e 2   | vol=0\r\n"
             "\r\nTrack #3 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Track Name  | len=4     |\r\n"
             "   1: 2:  0 |On Note\t | chan= 3   | pitch=G 3   | vol=80\r\n"
             "   1: 3:  0 |Off Note\t | chan= 3   | pitch=g 3   | vol=0\r\n",
         {note(11000, true, 1, 11, 60, 100), note(21000, false, 1, 11, 60, 0), note(11000, true, 2, 3, 52, 90),
          note(11240, false, 2, 3, 52, 0), note(12000, true, 3, 6, 67, 80), note(13000, false, 3, 6, 67, 0)}},
        {"the program's own export: every track opens with its name line at 1:1:0",
         "\r\nTrack #1 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Track Name  | len=8     |\r\n"
             "\t    |Program\t | chan= 3   | pgm #=  2\r\n"
             "   1: 2: 48 |On Note\t | chan= 3   | pitch=D 3   | vol=100\r\n"
             "   3: 1:  0 |(Off) Note  | chan= 3   | pitch=D 3   | vol=0\r\n"
             "\t    |End of track|\r\n"
             "\r\nTrack #2 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Track Name  | len=8     |\r\n"
             "\t    |Program\t | chan= 1   | pgm #=  2\r\n"
             "   1: 1: 24 |On Note\t | chan= 1   | pitch=A 2   | vol=64\r\n"
             "   1: 4:  0 |(Off) Note  | chan= 1   | pitch=A 2   | vol=0\r\n",
         {note(12048, true, 3, 1, 62, 100), note(31000, false, 3, 1, 62, 0), note(11024, true, 1, 8, 57, 64),
          note(14000, false, 1, 8, 57, 0)}},
        {"a track whose first note line is earlier than the running time still moves",
         "\r\nTrack #1 ******************************************\r\n" + trackhead +
             "   1: 1:  0 |Track Name  | len=5     |\r\n"
             "   2: 3:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
             "   2: 4:  0 |Off Note\t | chan= 1   | pitch=c 3   | vol=0\r\n"
             "\r\nTrack #2 ******************************************\r\n" + trackhead +
             "   1: 1: 12 |On Note\t | chan= 2   | pitch=E 2   | vol=90\r\n"
             "\t 60 |Off Note\t | chan= 2   | pitch=e 2   | vol=0\r\n",
         {note(23000, true, 1, 11, 60, 100), note(24000, false, 1, 11, 60, 0), note(31012, true, 2, 3, 52, 90),
          note(31060, false, 2, 3, 52, 0)}},
    };
    for (const Case &c : cases) {
        const ImportResult r = importText(kHead + kIntro + c.body);
        ASSERT_TRUE(r.read) << c.what;
        EXPECT_EQ(r.notes, c.want) << c.what;
    }
}
