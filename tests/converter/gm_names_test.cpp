// General MIDI names: every name reads back to its number, and the reader's tolerance.
#include "converter/GmNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using namespace scorvex;

// Checks the name tables in both directions: a number is turned into a name, the name is read
// back, and the number must be the same. Loops cover notes, controllers, instruments, banks and
// programs, so table entries are checked without being listed here. Small case tables then pin
// down the spellings, the tolerance for hand-typed names and the values returned when nothing
// matches. Instruments and banks are walked with a state variable that the caller owns and starts
// at 0.
TEST(GmNames, EveryNoteNameReadsBackInEitherCase)
{
    std::set<std::string> seen;
    for (unsigned n = 0; n < 128; ++n) {
        std::string name = MidiNumToPitch(n);
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        // insert reports false for a name already present, so two notes sharing a name fail here.
        EXPECT_TRUE(seen.insert(name).second) << name;
        size_t end = 0;
        EXPECT_EQ(MidiPitchToNum(name, &end), n) << name;
        EXPECT_EQ(end, name.size());
        // The cast to unsigned char is needed because tolower is undefined for negative values.
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        EXPECT_EQ(MidiPitchToNum(name), n) << name;
    }
    EXPECT_TRUE(MidiNumToPitch(128).empty());
}

// The octave is the note divided by 12, minus 2: 60 / 12 - 2 = 3, and 57 is 4 * 12 + 9, hence "A
// 2". A blank fills the place of a missing sharp sign.
TEST(GmNames, NoteNamesOfTheSharedConvention)
{
    // The main program's own export and import use these forms: C 3 is note 60.
    EXPECT_EQ(MidiNumToPitch(60), "C 3");
    EXPECT_EQ(MidiNumToPitch(61), "C#3");
    EXPECT_EQ(MidiNumToPitch(57), "A 2");
    EXPECT_EQ(MidiNumToPitch(12), "C -1");
    EXPECT_EQ(MidiNumToPitch(0), "C -2");
    EXPECT_EQ(MidiNumToPitch(127), "G 8");
}

// Accidentals may cross an octave, so Cb3 is 59, the same note as "B 2". A well-formed name beyond
// the range is told apart from text that is no name: G#8 would be 128 and still reports where it
// ended, while "C" without an octave reports 0.
TEST(GmNames, PitchReaderTolerance)
{
    struct Case {
        const char *text;
        unsigned note;
        size_t end;
    };
    const Case cases[] = {
        {"C 3", 60, 3},      {"c3", 60, 2},        {"C   3  | vol", 60, 5}, {"  D#4", 75, 5},
        {"Db3", 61, 3},      {"bb2", 58, 3},       {"B 2", 59, 3},          {"Cb3", 59, 3},
        {"E#3", 65, 3},      {"C -1", 12, 4},      {"G#8", PITCH_OUT_OF_RANGE, 3},
        {"C -3", PITCH_OUT_OF_RANGE, 4},           {"A 99", PITCH_OUT_OF_RANGE, 4},
        {"C 99999999999", PITCH_OUT_OF_RANGE, 13}, {"H3", PITCH_NOT_A_NAME, 0}, {"", PITCH_NOT_A_NAME, 0},
        {"C", PITCH_NOT_A_NAME, 0}, {"C#", PITCH_NOT_A_NAME, 0}, {"C -", PITCH_NOT_A_NAME, 0},
        {"60", PITCH_NOT_A_NAME, 0},
    };
    for (const auto &c : cases) {
        size_t end = 0;
        EXPECT_EQ(MidiPitchToNum(c.text, &end), c.note) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST(GmNames, ControllerNamesReadBack)
{
    int named = 0;
    for (unsigned c = 0; c < 128; ++c) {
        const std::string name = MidiGetCtlStr(c);
        // Controllers without a name are shown as numbers, so there is nothing to read back.
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(MidiGetCtlNum(name), c) << name;
        std::string upper = name;
        for (auto &ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(MidiGetCtlNum("  " + upper + " "), c) << name;
    }
    // Since unnamed controllers are skipped, an empty table would otherwise pass.
    EXPECT_GT(named, 2);
    // Bank select carries the bank of program names; continuous controllers are numbers.
    EXPECT_FALSE(MidiGetCtlStr(0).empty());
    EXPECT_FALSE(MidiGetCtlStr(32).empty());
    EXPECT_TRUE(MidiGetCtlStr(7).empty());
    EXPECT_EQ(MidiGetCtlNum("Volume knob"), CTL_UNKNOWN);
    EXPECT_EQ(MidiGetCtlNum(""), CTL_UNKNOWN);
}

TEST(GmNames, InstrumentsBanksAndProgramsReadBack)
{
    unsigned state = 0, count = 0;
    std::string name;
    // The name is filled in by the same call that returns the number; INSTRUMENT_NONE ends the
    // walk.
    for (unsigned ins; (ins = MidiNextInstrument(state, &name)) != INSTRUMENT_NONE; ++count) {
        EXPECT_EQ(MidiGetInstrumentNum(name), ins);
        EXPECT_EQ(MidiGetInstrumentName(ins), name);
        unsigned bs = 0;
        int bank, banks = 0;
        while ((bank = MidiNextBank(bs, ins)) >= 0) {
            ++banks;
            for (unsigned p = 0; p < 128; ++p) {
                const std::string pn = MidiGetPgmName(p, static_cast<uint16_t>(bank), ins);
                if (!pn.empty()) {
                    // This also requires names to be unique within a bank, or the lookup would
                    // find another program.
                    EXPECT_EQ(MidiGetPgmNum(pn, static_cast<uint16_t>(bank), ins), p) << pn;
                }
            }
        }
        EXPECT_GT(banks, 0) << name;
        // The walk above has used up its state, so the first bank is fetched again with a fresh
        // one.
        EXPECT_EQ(MidiFirstBank(ins), static_cast<int>([&] { unsigned s = 0; return MidiNextBank(s, ins); }()));
    }
    EXPECT_GE(count, 2u);
    EXPECT_EQ(MidiGetInstrumentNum("No such synth"), INSTRUMENT_NONE);
    EXPECT_TRUE(MidiGetInstrumentName(200).empty());
}

// The bank holds the MSB in its high byte and the LSB in its low byte, and 0x80 in either means
// that it was not sent. So 0x0080 and 0x8000 both lead to bank 0, whereas 0x0100 asks for MSB 1
// and finds no names.
TEST(GmNames, ProgramLookupByBank)
{
    const unsigned gm = MidiGetInstrumentNum("General MIDI");
    ASSERT_NE(gm, INSTRUMENT_NONE);
    struct Case {
        uint16_t bank;
        unsigned program;
        const char *name;
    };
    const Case cases[] = {
        {BANK_NONE, 0, "Acoustic Grand Piano"},   // no bank chosen: the first bank
        {0x0000, 127, "Gunshot"},
        {0x0080, 40, "Violin"},                    // bank MSB 0 sent, no LSB
        {0x8000, 40, "Violin"},                    // bank LSB 0 sent, no MSB
        {0x0100, 0, ""},                           // a bank the instrument lacks
        {0x0001, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MidiGetPgmName(c.program, c.bank, gm), c.name) << c.bank;
    // A leading star, extra blanks and case are ignored.
    EXPECT_EQ(MidiGetPgmNum("*  violin ", BANK_NONE, gm), 40u);
    EXPECT_EQ(MidiGetPgmNum("Violin", 0x0100, gm), PGM_UNKNOWN);
    EXPECT_EQ(MidiGetPgmNum("Kazoo", 0x0000, gm), PGM_UNKNOWN);
    EXPECT_TRUE(MidiGetPgmName(128, 0, gm).empty());

    const unsigned drums = MidiGetInstrumentNum("GS Drum Sets");
    ASSERT_NE(drums, INSTRUMENT_NONE);
    EXPECT_EQ(MidiGetPgmName(0, BANK_NONE, drums), "Standard Set");
    // A program without a name of its own gives an empty string, not the name of a neighbour.
    EXPECT_TRUE(MidiGetPgmName(1, BANK_NONE, drums).empty());
}

// The first argument is the low seven bits and the second the high seven: 0x40 * 128 = 8192, the
// centre of the pitch wheel.
TEST(GmNames, DataBytesToFourteenBits)
{
    EXPECT_EQ(MidiDataToNum(0x00, 0x40), 8192u);
    EXPECT_EQ(MidiDataToNum(0x7F, 0x7F), 16383u);
    EXPECT_EQ(MidiDataToNum(0x01, 0x00), 1u);
    EXPECT_EQ(MidiLock(0, -1), 0);
    MidiUnlock();
}
