// The name tables, degree codes and both built-in libraries against their published tables.
#include "mainwindow/ChordLib.h"
#include "mainwindow/vocab_fixture.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// One row of the reference table the loaded library is compared with. checkLibrary takes the
// number of notes from the size of intervals, so the root's 0 must be listed and no interval may
// appear twice.
struct LibRowExpect {
    // Counts from 1 and starts again at 1 for library 2. It doubles as the index into chordlib, so
    // it has to agree with the row's position in the table.
    int row;
    // Compared character for character, trailing blanks included: "MelodicMinor " in library 1
    // ends in one blank, "MelodicMinor  " in library 2 in two. Trimming a name here makes its row
    // fail.
    const char *name;
    std::vector<int> intervals;  // semitones above the root
};

// Transcribed from the library tables: library 1 first, then library 2 ("same" rows resolved).
const std::vector<LibRowExpect> &expectedRows()
{
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid. Both libraries share this one vector: positions 0 to 121 are library 1 and 122 to 243
    // library 2. Adding or dropping a row in the first half shifts the second, and the offset 122
    // passed for library 2 would no longer fit.
    static const std::vector<LibRowExpect> rows = {
    // Library 1
        {1, "Major ", {0, 2, 4, 5, 7, 9, 11}},
        {2, "HarmonicMinor ", {0, 2, 3, 5, 7, 8, 11}},
        {3, "MelodicMinor ", {0, 2, 3, 5, 7, 9, 11}},
        {4, "LydianMinor ", {0, 2, 4, 6, 7, 8, 10}},
        {5, "NeapolitanMin ", {0, 1, 3, 5, 7, 8, 11}},
        {6, "M ", {0, 4, 7}},
        {7, "sus4 ", {0, 5, 7}},
        {8, "m ", {0, 3, 7}},
        {9, "dim ", {0, 3, 6}},
        {10, "b5 ", {0, 4, 6}},
        {11, "#5 ", {0, 4, 8}},
        {12, "M7 ", {0, 4, 7, 11}},
        {13, "m7#5 ", {0, 3, 8, 10}},
        {14, "m7b5 ", {0, 3, 6, 10}},
        {15, "m7 ", {0, 3, 7, 10}},
        {16, "7 ", {0, 4, 7, 10}},
        {17, "Madd4 ", {0, 4, 5, 7}},
        {18, "7sus4 ", {0, 5, 7, 10}},
        {19, "M7sus4 ", {0, 5, 7, 11}},
        {20, "M7b5 ", {0, 4, 6, 11}},
        {21, "madd4 ", {0, 3, 5, 7}},
        {22, "madd9 ", {0, 2, 3, 7}},
        {23, "dim7 ", {0, 3, 6, 9}},
        {24, "M7#5 ", {0, 4, 8, 11}},
        {25, "M7b3b5 ", {0, 3, 6, 11}},
        {26, "M7b3#5 ", {0, 3, 8, 11}},
        {27, "M7b3 ", {0, 3, 7, 11}},
        {28, "7b5 ", {0, 4, 6, 10}},
        {29, "7#5 ", {0, 4, 8, 10}},
        {30, "M7#11 ", {0, 4, 6, 7, 11}},
        {31, "m69 ", {0, 2, 3, 7, 9}},
        {32, "9 ", {0, 2, 4, 7, 10}},
        {33, "7add4 ", {0, 4, 5, 7, 10}},
        {34, "69 ", {0, 2, 4, 7, 9}},
        {35, "M9 ", {0, 2, 4, 7, 11}},
        {36, "M9b5 ", {0, 2, 4, 6, 11}},
        {37, "m7#5b9 ", {0, 1, 3, 8, 10}},
        {38, "m7b5b9 ", {0, 1, 3, 6, 10}},
        {39, "m7b9 ", {0, 1, 3, 7, 10}},
        {40, "m9 ", {0, 2, 3, 7, 10}},
        {41, "m9#5 ", {0, 2, 3, 8, 10}},
        {42, "7b9 ", {0, 1, 4, 7, 10}},
        {43, "7#9 ", {0, 3, 4, 7, 10}},
        {44, "9b5 ", {0, 2, 4, 6, 10}},
        {45, "9#5 ", {0, 2, 4, 8, 10}},
        {46, "m9b5 ", {0, 2, 3, 6, 10}},
        {47, "7b5b9 ", {0, 1, 4, 6, 10}},
        {48, "7#5#9 ", {0, 3, 4, 8, 10}},
        {49, "7b5#9 ", {0, 3, 4, 6, 10}},
        {50, "M7b9 ", {0, 1, 4, 7, 11}},
        {51, "M7b3b9 ", {0, 1, 3, 7, 11}},
        {52, "M7#9 ", {0, 3, 4, 7, 11}},
        {53, "M9b3 ", {0, 2, 3, 7, 11}},
        {54, "M9#5 ", {0, 2, 4, 8, 11}},
        {55, "M9b3b5 ", {0, 2, 3, 6, 11}},
        {56, "M9b3#5 ", {0, 2, 3, 8, 11}},
        {57, "11 ", {0, 2, 4, 5, 7, 10}},
        {58, "M11 ", {0, 2, 4, 5, 7, 11}},
        {59, "M9#11 ", {0, 2, 4, 6, 7, 11}},
        {60, "m9#11 ", {0, 2, 3, 6, 7, 10}},
        {61, "11b5 ", {0, 2, 4, 5, 6, 10}},
        {62, "11b9 ", {0, 1, 4, 5, 7, 10}},
        {63, "11#9 ", {0, 3, 4, 5, 7, 10}},
        {64, "m11b5 ", {0, 2, 3, 5, 6, 10}},
        {65, "11b5#9 ", {0, 3, 4, 5, 6, 10}},
        {66, "11#5#9 ", {0, 3, 4, 5, 8, 10}},
        {67, "M7b9add6 ", {0, 1, 4, 7, 9, 11}},
        {68, "11b5b9 ", {0, 1, 4, 5, 6, 10}},
        {69, "m11b9 ", {0, 1, 3, 5, 7, 10}},
        {70, "m11b5b9 ", {0, 1, 3, 5, 6, 10}},
        {71, "M11b3 ", {0, 2, 3, 5, 7, 11}},
        {72, "M11b3b5 ", {0, 2, 3, 5, 6, 11}},
        {73, "M11b3#5 ", {0, 2, 3, 5, 8, 11}},
        {74, "M11#5 ", {0, 2, 4, 5, 8, 11}},
        {75, "M11b5 ", {0, 2, 4, 5, 6, 11}},
        {76, "M11#5b9 ", {0, 1, 4, 5, 8, 11}},
        {77, "M11b5b9 ", {0, 1, 4, 5, 6, 11}},
        {78, "9#11 ", {0, 2, 4, 6, 7, 10}},
        {79, "Dominant7sus ", {0, 2, 5, 7, 9, 10}},
        {80, "Pelog ", {0, 1, 3, 4, 7, 8}},
        {81, "Wholetone ", {0, 2, 4, 6, 8, 10}},
        {82, "6ToneSym. ", {0, 1, 4, 5, 8, 9}},
        {83, "Prometheus ", {0, 2, 4, 6, 9, 10}},
        {84, "Blues ", {0, 3, 5, 6, 7, 10}},
        {85, "Augmented ", {0, 3, 4, 6, 8, 11}},
        {86, "Prom.Neo. ", {0, 1, 4, 6, 9, 10}},
        {87, "Tritone ", {0, 1, 4, 6, 7, 10}},
        {88, "HarmonicMajor ", {0, 2, 4, 5, 7, 8, 11}},
        {89, "DoubleHarmonic ", {0, 1, 4, 5, 7, 8, 11}},
        {90, "Enigmatic ", {0, 1, 4, 6, 8, 10, 11}},
        {91, "Exotic ", {0, 1, 3, 4, 6, 7, 11}},
        {92, "13#9 ", {0, 3, 4, 5, 7, 9, 10}},
        {93, "Apathetic ", {0, 1, 2, 5, 6, 8, 11}},
        {94, "Persian ", {0, 1, 4, 5, 6, 8, 11}},
        {95, "13#5b9 ", {0, 1, 4, 5, 8, 9, 10}},
        {96, "RomanianMajor ", {0, 1, 4, 6, 7, 9, 10}},
        {97, "HungarianMajor ", {0, 3, 4, 6, 7, 9, 10}},
        {98, "Bluesb9 ", {0, 1, 3, 5, 6, 7, 10}},
        {99, "Mela_dhatuvar ", {0, 3, 4, 6, 7, 8, 11}},
        {100, "Blues7 ", {0, 3, 5, 6, 7, 10, 11}},
        {101, "mela_gana ", {0, 1, 2, 5, 7, 8, 11}},
        {102, "mela_tana ", {0, 1, 2, 5, 7, 10, 11}},
        {103, "mela_sala ", {0, 1, 2, 6, 7, 8, 9}},
        {104, "mela_jala ", {0, 1, 2, 6, 7, 8, 10}},
        {105, "Supine  ", {0, 2, 3, 5, 6, 7, 11}},
        {106, "mela_jhala ", {0, 1, 2, 6, 7, 8, 11}},
        {107, "mela_rava ", {0, 1, 2, 6, 7, 9, 11}},
        {108, "mela_raghu ", {0, 1, 2, 6, 7, 10, 11}},
        {109, "mela_rupa ", {0, 1, 3, 5, 7, 10, 11}},
        {110, "mela_suva ", {0, 1, 3, 6, 7, 9, 11}},
        {111, "mela_divya ", {0, 1, 3, 6, 7, 10, 11}},
        {112, "verdi_enig. ", {0, 1, 4, 5, 8, 10, 11}},
        {113, "mela_nana ", {0, 1, 4, 6, 7, 8, 10}},
        {114, "blues9 ", {0, 2, 3, 5, 6, 7, 10}},
        {115, "blues6 ", {0, 3, 5, 6, 7, 9, 10}},
        {116, "bluesb6 ", {0, 3, 5, 6, 7, 8, 10}},
        {117, "mela_varu ", {0, 2, 3, 5, 7, 10, 11}},
        {118, "raga_rages ", {0, 2, 4, 5, 9, 10, 11}},
        {119, "raga_sora ", {0, 2, 5, 7, 9, 10, 11}},
        {120, "mela_yaga ", {0, 3, 4, 5, 7, 8, 9}},
        {121, "mela_suca ", {0, 3, 4, 6, 7, 8, 9}},
        {122, "mela_jyoti ", {0, 3, 4, 6, 7, 8, 10}},
    // Library 2
        {1, "Minor ", {0, 2, 3, 5, 7, 8, 10}},
        {2, "HarmonicMinor ", {0, 2, 3, 5, 7, 8, 11}},
        {3, "MelodicMinor  ", {0, 2, 3, 5, 7, 9, 11}},
        {4, "NeapoltnMajor ", {0, 1, 3, 5, 7, 9, 11}},
        {5, "NeapoltnMinor ", {0, 1, 3, 5, 7, 8, 11}},
        {6, "M ", {0, 4, 7}},
        {7, "sus4 ", {0, 5, 7}},
        {8, "m ", {0, 3, 7}},
        {9, "dim ", {0, 3, 6}},
        {10, "b5 ", {0, 4, 6}},
        {11, "#5 ", {0, 4, 8}},
        {12, "M7 ", {0, 4, 7, 11}},
        {13, "Madd9 ", {0, 2, 4, 7}},
        {14, "m6 ", {0, 3, 7, 9}},
        {15, "6 ", {0, 4, 7, 9}},
        {16, "7 ", {0, 4, 7, 10}},
        {17, "Madd4 ", {0, 4, 5, 7}},
        {18, "7sus4 ", {0, 5, 7, 10}},
        {19, "M7sus4 ", {0, 5, 7, 11}},
        {20, "M7b5 ", {0, 4, 6, 11}},
        {21, "M7#11 ", {0, 4, 6, 7, 11}},
        {22, "madd4 ", {0, 3, 5, 7}},
        {23, "madd9 ", {0, 2, 3, 7}},
        {24, "m69 ", {0, 2, 3, 7, 9}},
        {25, "9 ", {0, 2, 4, 7, 10}},
        {26, "7add4 ", {0, 4, 5, 7, 10}},
        {27, "69 ", {0, 2, 4, 7, 9}},
        {28, "M9 ", {0, 2, 4, 7, 11}},
        {29, "M9b5 ", {0, 2, 4, 6, 11}},
        {30, "m7#5b9 ", {0, 1, 3, 8, 10}},
        {31, "m7b5b9 ", {0, 1, 3, 6, 10}},
        {32, "m7b9 ", {0, 1, 3, 7, 10}},
        {33, "m9 ", {0, 2, 3, 7, 10}},
        {34, "m9#5 ", {0, 2, 3, 8, 10}},
        {35, "11 ", {0, 2, 4, 5, 7, 10}},
        {36, "M11 ", {0, 2, 4, 5, 7, 11}},
        {37, "M9#11 ", {0, 2, 4, 6, 7, 11}},
        {38, "M7b3 ", {0, 3, 7, 11}},
        {39, "7b5 ", {0, 4, 6, 10}},
        {40, "7#5 ", {0, 4, 8, 10}},
        {41, "7b9 ", {0, 1, 4, 7, 10}},
        {42, "7#9 ", {0, 3, 4, 7, 10}},
        {43, "9b5 ", {0, 2, 4, 6, 10}},
        {44, "9#5 ", {0, 2, 4, 8, 10}},
        {45, "m9#11 ", {0, 2, 3, 6, 7, 10}},
        {46, "dim7 ", {0, 3, 6, 9}},
        {47, "M7#5 ", {0, 4, 8, 11}},
        {48, "M7b3b5 ", {0, 3, 6, 11}},
        {49, "M7b3#5 ", {0, 3, 8, 11}},
        {50, "m9b5 ", {0, 2, 3, 6, 10}},
        {51, "7b5b9 ", {0, 1, 4, 6, 10}},
        {52, "7#5#9 ", {0, 3, 4, 8, 10}},
        {53, "7b5#9 ", {0, 3, 4, 6, 10}},
        {54, "M7b9 ", {0, 1, 4, 7, 11}},
        {55, "M7b3b9 ", {0, 1, 3, 7, 11}},
        {56, "M7#9 ", {0, 3, 4, 7, 11}},
        {57, "M9b3 ", {0, 2, 3, 7, 11}},
        {58, "M9#5 ", {0, 2, 4, 8, 11}},
        {59, "M9b3b5 ", {0, 2, 3, 6, 11}},
        {60, "M9b3#5 ", {0, 2, 3, 8, 11}},
        {61, "M9b3#11 ", {0, 2, 3, 6, 7, 11}},
        {62, "11b5 ", {0, 2, 4, 5, 6, 10}},
        {63, "11b9 ", {0, 1, 4, 5, 7, 10}},
        {64, "11#9 ", {0, 3, 4, 5, 7, 10}},
        {65, "m11b5 ", {0, 2, 3, 5, 6, 10}},
        {66, "11b5#9 ", {0, 3, 4, 5, 6, 10}},
        {67, "11#5#9 ", {0, 3, 4, 5, 8, 10}},
        {68, "M7b9add6 ", {0, 1, 4, 7, 9, 11}},
        {69, "11b5b9 ", {0, 1, 4, 5, 6, 10}},
        {70, "m11b9 ", {0, 1, 3, 5, 7, 10}},
        {71, "m11b5b9 ", {0, 1, 3, 5, 6, 10}},
        {72, "M11b3 ", {0, 2, 3, 5, 7, 11}},
        {73, "M11b3b5 ", {0, 2, 3, 5, 6, 11}},
        {74, "M11b3#5 ", {0, 2, 3, 5, 8, 11}},
        {75, "M11#5 ", {0, 2, 4, 5, 8, 11}},
        {76, "M11b5 ", {0, 2, 4, 5, 6, 11}},
        {77, "M11#5b9 ", {0, 1, 4, 5, 8, 11}},
        {78, "M11b5b9 ", {0, 1, 4, 5, 6, 11}},
        {79, "9#11 ", {0, 2, 4, 6, 7, 10}},
        {80, "Dominant7sus ", {0, 2, 5, 7, 9, 10}},
        {81, "Wholetone ", {0, 2, 4, 6, 8, 10}},
        {82, "6ToneSym. ", {0, 1, 4, 5, 8, 9}},
        {83, "Prometheus ", {0, 2, 4, 6, 9, 10}},
        {84, "Blues ", {0, 3, 5, 6, 7, 10}},
        {85, "Augmented ", {0, 3, 4, 6, 8, 11}},
        {86, "Pelog ", {0, 1, 3, 6, 10, 11}},
        {87, "Prom.Neo. ", {0, 1, 4, 6, 9, 10}},
        {88, "HarmonicMajor ", {0, 2, 4, 5, 7, 8, 11}},
        {89, "HungarianMin ", {0, 2, 3, 6, 7, 8, 11}},
        {90, "Enigmatic ", {0, 1, 4, 6, 8, 10, 11}},
        {91, "13b5 ", {0, 2, 4, 5, 6, 9, 10}},
        {92, "Locrian7 ", {0, 1, 3, 5, 6, 8, 11}},
        {93, "13b5#9 ", {0, 3, 4, 5, 6, 9, 10}},
        {94, "Persian ", {0, 1, 4, 5, 6, 8, 11}},
        {95, "13#5b9 ", {0, 1, 4, 5, 8, 9, 10}},
        {96, "RomanianMajor ", {0, 1, 4, 6, 7, 9, 10}},
        {97, "HungarianMajor ", {0, 3, 4, 6, 7, 9, 10}},
        {98, "Ionianb5 ", {0, 2, 4, 5, 6, 9, 11}},
        {99, "M13#5b9 ", {0, 1, 4, 5, 8, 9, 11}},
        {100, "CompositII ", {0, 1, 4, 6, 7, 8, 11}},
        {101, "mela_gana ", {0, 1, 2, 5, 7, 8, 11}},
        {102, "Blues3 ", {0, 3, 4, 5, 6, 7, 10}},
        {103, "mela_sala ", {0, 1, 2, 6, 7, 8, 9}},
        {104, "mela_jala ", {0, 1, 2, 6, 7, 8, 10}},
        {105, "Supine  ", {0, 2, 3, 5, 6, 7, 11}},
        {106, "mela_jhala ", {0, 1, 2, 6, 7, 8, 11}},
        {107, "mela_rava ", {0, 1, 2, 6, 7, 9, 11}},
        {108, "melaraghu ", {0, 1, 2, 6, 7, 10, 11}},
        {109, "mela_rupa ", {0, 1, 3, 5, 7, 10, 11}},
        {110, "mela_suva ", {0, 1, 3, 6, 7, 9, 11}},
        {111, "Enig.Minor ", {0, 1, 3, 6, 7, 10, 11}},
        {112, "verdi_enig. ", {0, 1, 4, 5, 8, 10, 11}},
        {113, "mela_nana ", {0, 1, 4, 6, 7, 8, 10}},
        {114, "blues9 ", {0, 2, 3, 5, 6, 7, 10}},
        {115, "blues6 ", {0, 3, 5, 6, 7, 9, 10}},
        {116, "bluesb6 ", {0, 3, 5, 6, 7, 8, 10}},
        {117, "mela_varu ", {0, 2, 3, 5, 7, 10, 11}},
        {118, "raga_rages ", {0, 2, 4, 5, 9, 10, 11}},
        {119, "raga_sora ", {0, 2, 5, 7, 9, 10, 11}},
        {120, "mela_yaga ", {0, 3, 4, 5, 7, 8, 9}},
        {121, "mela_suca ", {0, 3, 4, 6, 7, 8, 9}},
        {122, "mela_jyoti ", {0, 3, 4, 6, 7, 8, 10}},
    };
    return rows;
}

// Interval i is bit i + 1; entry k moves every member k - 1 classes down (wrapping 1 to 12).
pcset expectedEntry(const std::vector<int> &intervals, int k)
{
    // Bit 0 stays clear because classes count from 1, which makes bits 1 to 12 the only ones in
    // use.
    pcset s = 0;
    // The remainder of a negative number is negative in C++, hence the added 12 and the second
    // remainder. For "M " {0, 4, 7} and k = 1 the bits are 1, 5 and 8, so 2 + 32 + 256 = 290. For
    // k = 2 the root gives -1, then 11, then bit 12, while 4 and 7 give bits 4 and 7: 4096 + 16 +
    // 128 = 4240.
    for (int iv : intervals)
        s = static_cast<pcset>(s | (1u << (((iv - (k - 1)) % 12 + 12) % 12 + 1)));
    return s;
}

// The libraries, their row counts and the name tables are globals that outlive a test. The fixture
// therefore resets them on both sides of each test, and a test loads what it needs itself.
class ChordLibTest : public ::testing::Test {
protected:
    void SetUp() override { resetSharedGlobals(); }
    void TearDown() override
    {
        // The reset comes first, so that the start tables are loaded over cleared state and not
        // over the rows or counts a test has altered, such as a libnum of 500.
        resetSharedGlobals();
        loadStartTables();
    }

    // Checks rows 1..122 of the loaded library against rows [from, from + 122) of the table.
    static void checkLibrary(std::size_t from)
    {
        // The argument is a position in the shared table, 0 for library 1 and 122 for library 2. A
        // failing ASSERT below leaves only this helper; the calling test carries on after it.
        const auto &rows = expectedRows();
        // Stops before the loop can index past the end of the table: library 2 needs 122 + 122 =
        // 244 rows.
        ASSERT_GE(rows.size(), from + 122);
        // Both counts have to come out as 122 whatever they were before loading; one test sets
        // them to 128 first.
        EXPECT_EQ(libnum, 122);
        EXPECT_EQ(libnum2, 122);
        for (std::size_t n = 0; n < 122; ++n) {
            const LibRowExpect &e = rows[from + n];
            // Adds the row and its name to each failure message below, since the checks themselves
            // report only the differing values.
            SCOPED_TRACE(::testing::Message() << "row " << e.row << " " << e.name);
            // Fatal because e.row is the index used next. A row out of sequence in the table would
            // otherwise be compared with the wrong chordlib row, or read outside the array.
            ASSERT_EQ(e.row, static_cast<int>(n) + 1);
            const llmajorrec &r = chordlib[e.row];
            EXPECT_EQ(r.majorid, e.name);
            // setnum is the number of notes in the chord, root included: 3 for "M ", 7 for "Major
            // ".
            EXPECT_EQ(r.setnum, e.intervals.size());
            // Entries count from 1 like the classes; entry 1 is the chord as written and the other
            // eleven are its rotations.
            for (int k = 1; k <= 12; ++k)
                EXPECT_EQ(r.majorset[k], expectedEntry(e.intervals, k)) << "entry " << k;
            // A freshly loaded built-in row has all three flags off.
            EXPECT_FALSE(r.common || r.grim || r.bay);
        }
    }
};

// The tables are read from index 1, where class 1 is D, while the expected arrays start at 0,
// hence k - 1 throughout. The blanks matter: shorter names are filled up to three characters, and
// only "bIII" and "bVII" take four.
TEST_F(ChordLibTest, NameTablesAtStartUp)
{
    fillNameTables();
    const char *sharp[] = {"D  ", "D# ", "E  ", "F  ", "F# ", "G  ", "G# ", "A  ", "A# ", "B  ", "C  ", "C# "};
    const char *flat[] = {"D  ", "Eb ", "E  ", "F  ", "Gb ", "G  ", "Ab ", "A  ", "Bb ", "B  ", "C  ", "Db "};
    const char *roman[] = {"I  ", "bII", "II ", "bIII", "III", "IV ", "bV ", "V  ", "bVI", "VI ", "bVII", "VII"};
    // At start-up class 1 carries 70 and class 2 carries 10, the same arrangement that proconvch
    // gives for root 70.
    const char *deg0[] = {"70", "10", "15", "20", "25", "30", "40", "45", "50", "55", "60", "65"};
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(sharpnames[k], sharp[k - 1]) << k;
        EXPECT_EQ(flatnames[k], flat[k - 1]) << k;
        EXPECT_EQ(romannames[k], roman[k - 1]) << k;
        EXPECT_EQ(degnames[k], deg0[k - 1]) << k;
    }
}

// The root's code lands on class 1 and the others follow in the fixed cycle 10, 15, 20, 25, 30,
// 40, 45, 50, 55, 60, 65, 70, then 10 again. There is no 35, so root 30 puts 40 on class 2. Root 0
// is not one of the codes and gives the same table as 70.
TEST_F(ChordLibTest, ProconvchCyclesTheDegreeCodes)
{
    struct Case { int root; const char *names[12]; };
    const Case cases[] = {
        {10, {"10", "15", "20", "25", "30", "40", "45", "50", "55", "60", "65", "70"}},
        {70, {"70", "10", "15", "20", "25", "30", "40", "45", "50", "55", "60", "65"}},
        {0, {"70", "10", "15", "20", "25", "30", "40", "45", "50", "55", "60", "65"}},
        {30, {"30", "40", "45", "50", "55", "60", "65", "70", "10", "15", "20", "25"}},
        {65, {"65", "70", "10", "15", "20", "25", "30", "40", "45", "50", "55", "60"}},
    };
    for (const Case &c : cases)
        for (int k = 1; k <= 12; ++k) {
            // Called again before each class, so twelve times per root. The names hold only if the
            // table is set from the root alone; a version that turned the existing table further
            // on each call would fail at class 2.
            proconvch(c.root);
            EXPECT_EQ(degnames[k], c.names[k - 1]) << "root " << c.root << " class " << k;
        }
}

// Each of the twelve codes stands for one bit in cycle order, 10 for bit 1 up to 70 for bit 12.
// Other numbers are dropped without spoiling the rest: {70, 35} still yields bit 12 alone, 4096.
// All twelve together give bits 1 to 12, which is 8190.
TEST_F(ChordLibTest, SetconvReadsOnlyTableCodes)
{
    struct Case { std::initializer_list<int> codes; pcset expected; };
    const Case cases[] = {
        {{10, 30, 50}, 290},               // bits 1, 5, 8: "M "
        {{}, 0},
        {{35, 8, 71, 11, 69}, 0},          // not degree codes
        {{10, 15, 20, 25, 30, 40, 45, 50, 55, 60, 65, 70}, ALLCLASSES},
        {{70, 35}, 1u << 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(setconv(codeset(c.codes)), c.expected);
}

TEST_F(ChordLibTest, LibraryOneRowByRow)
{
    loaddefault();
    checkLibrary(0);
}

// Rows the two libraries have in common are written out in full in both halves of the table, so
// this check does not lean on library 1 having been loaded.
TEST_F(ChordLibTest, LibraryTwoRowByRow)
{
    Loadlib2();
    checkLibrary(122);
}

// Rows 123 to 128 stand for entries added behind the built-in ones. Loading brings the counts back
// to 122, which leaves these rows uncounted, but their contents must survive both loads.
TEST_F(ChordLibTest, LoadingOverwritesEarlierLibraryButNotTheTail)
{
    for (int r = 123; r <= 128; ++r) {
        chordlib[r].majorid = "user ";
        chordlib[r].majorset[1] = 6;
    }
    libnum = libnum2 = 128;
    // Library 2 goes in first so that a row loaddefault failed to replace would show: row 1 would
    // still read "Minor " instead of "Major ".
    Loadlib2();
    loaddefault();
    checkLibrary(0);
    for (int r = 123; r <= 128; ++r) {
        EXPECT_EQ(chordlib[r].majorid, "user ");
        EXPECT_EQ(chordlib[r].majorset[1], 6);
    }
}

// Checks the twelve entries against each other without the expected table, for both libraries. It
// ties rotateDown to the stored data: turning entry 1 down by k - 1 classes must give entry k,
// with class 1 wrapping to 12.
TEST_F(ChordLibTest, RotationLawAndNoStrayBits)
{
    for (bool second : {false, true}) {
        second ? Loadlib2() : loaddefault();
        for (int r = 1; r <= 122; ++r) {
            const llmajorrec &row = chordlib[r];
            for (int k = 1; k <= 12; ++k) {
                // A bit outside 1 to 12, such as a bit 0 or 13 left by a wrap gone wrong, would
                // make the set unequal to every properly formed one, and a search by equality
                // would miss it.
                EXPECT_EQ(row.majorset[k] & ~ALLCLASSES, 0) << "row " << r << " entry " << k;
                EXPECT_EQ(rotateDown(row.majorset[1], k - 1), row.majorset[k]);
            }
            // Twelve single steps come back to entry 1.
            EXPECT_EQ(rotateDown(row.majorset[12], 1), row.majorset[1]) << "row " << r;
        }
    }
}

// Fixed numbers that do not pass through expectedEntry, so a mistake in that helper cannot hide a
// mistake in the library.
TEST_F(ChordLibTest, PublishedExamples)
{
    loaddefault();
    // "Major " has intervals 0, 2, 4, 5, 7, 9, 11, so bits 1, 3, 5, 6, 8, 10, 12: 2 + 8 + 32 + 64
    // + 256 + 1024 + 4096 = 5482.
    EXPECT_EQ(chordlib[1].majorset[1], 5482);
    // One class down, the root wraps to bit 12 and the rest fall to bits 2, 4, 5, 7, 9 and 11:
    // 4096 + 4 + 16 + 32 + 128 + 512 + 2048 = 6836.
    EXPECT_EQ(chordlib[1].majorset[2], 6836);
    EXPECT_EQ(chordlib[122].setnum, 7);
    EXPECT_EQ(chordlib[6].setnum, 3);
    EXPECT_EQ(chordlib[6].majorset[1], 290);
    EXPECT_EQ(chordlib[105].majorid, "Supine  ");
    Loadlib2();
    EXPECT_EQ(chordlib[3].majorid, "MelodicMinor  ");
    EXPECT_EQ(chordlib[105].majorid, "Supine  ");
    EXPECT_EQ(chordlib[1].majorid, "Minor ");
}

// The search has to go row by row and through the entries within a row. Symmetric chords and sets
// shared by several rows match more than once, so the order decides which name and root are
// reported.
TEST_F(ChordLibTest, FindTakesFirstRowThenFirstEntry)
{
    loaddefault();
    // Neither starting value is a valid position, since rows and entries count from 1, so the
    // numbers checked below must come from the search.
    int row = 0, entry = 0;
    // dim7 on D: entries 1, 4, 7 and 10 are equal; the first one counts.
    ASSERT_TRUE(findInLibrary(chordlib[23].majorset[1], row, entry));
    EXPECT_EQ(row, 23);
    EXPECT_EQ(entry, 1);
    // C E G: the "M " row with its root on C (class 11).
    ASSERT_TRUE(findInLibrary(static_cast<pcset>((1u << 11) | (1u << 3) | (1u << 6)), row, entry));
    EXPECT_EQ(row, 6);
    // Entry 3 moves the classes 1, 5, 8 of "M " down by two, to 11, 3 and 6, which are C, E and G.
    // The root began on class 1 and so sits on 11. In general entry k above 1 has its root on
    // class 14 - k, which gives 12 for entry 2 and 2 for entry 12.
    EXPECT_EQ(rootOfEntry(entry), 11);
    EXPECT_EQ(rootOfEntry(1), 1);
    EXPECT_EQ(rootOfEntry(2), 12);
    EXPECT_EQ(rootOfEntry(12), 2);
    // Two rows holding the same set: the earlier row names it.
    chordlib[2].majorset[5] = chordlib[6].majorset[1];
    // Row 2 now holds the set at entry 5 and row 6 at entry 1. Trying entry 1 of every row before
    // entry 2 would report row 6, so this pins the row as the outer loop. Row 2 still has a setnum
    // of 7, so the match rests on the set and not on the note count.
    ASSERT_TRUE(findInLibrary(chordlib[6].majorset[1], row, entry));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(entry, 5);
    // A set no row holds, and a row count past the table.
    EXPECT_FALSE(findInLibrary(1u << 1, row, entry));
    // A single note matches nothing, as the smallest chords have three. With the count raised far
    // beyond the loaded rows the answer must still be a plain false, so libnum alone cannot serve
    // as the limit of the search.
    libnum = 500;
    EXPECT_FALSE(findInLibrary(1u << 1, row, entry));
}

} // namespace
