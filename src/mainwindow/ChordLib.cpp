/*
 * Builds the chord table that names are looked up in, along with the note and degree name tables.
 * Each row starts as interval text, becomes degree codes, then a pitch-class set in entry 1, and
 * is then rotated into entries 2 to 12. A search can therefore compare a set directly with stored
 * entries and read the root from the entry number. The loaders, the search and the name tables
 * work on shared globals, so a library has to be loaded before a search can find its rows, and
 * loading another replaces what later searches see.
 */
#include "mainwindow/ChordLib.h"
#include <bit>
#include <cstdlib>

namespace {

// One library row as written: its name and the semitones above the root. A null second
// name marks a row of library 2 equal to that of library 1.
struct LibRowText {
    // name2 and iv2 go together: the loader tests only name2, so a row with a second name needs
    // its second intervals too.
    const char *name1, *iv1, *name2, *iv2;
};

// Row order decides names, because the search stops at the first match. "9#5" (0 2 4 8 10) is also
// "9b5" (0 2 4 6 10) moved down two semitones, so it is found as the earlier "9b5" row, entry 3.
// Every one of the builtinLibRows rows must be written: a shorter list still compiles but leaves
// null text for the parser.
const LibRowText librows[builtinLibRows] = {
    {"Major ", "0 2 4 5 7 9 11", "Minor ", "0 2 3 5 7 8 10"},
    {"HarmonicMinor ", "0 2 3 5 7 8 11", nullptr, nullptr},
    {"MelodicMinor ", "0 2 3 5 7 9 11", "MelodicMinor  ", "0 2 3 5 7 9 11"},
    {"LydianMinor ", "0 2 4 6 7 8 10", "NeapoltnMajor ", "0 1 3 5 7 9 11"},
    {"NeapolitanMin ", "0 1 3 5 7 8 11", "NeapoltnMinor ", "0 1 3 5 7 8 11"},
    {"M ", "0 4 7", nullptr, nullptr},
    {"sus4 ", "0 5 7", nullptr, nullptr},
    {"m ", "0 3 7", nullptr, nullptr},
    {"dim ", "0 3 6", nullptr, nullptr},
    {"b5 ", "0 4 6", nullptr, nullptr},
    {"#5 ", "0 4 8", nullptr, nullptr},
    {"M7 ", "0 4 7 11", nullptr, nullptr},
    {"m7#5 ", "0 3 8 10", "Madd9 ", "0 2 4 7"},
    {"m7b5 ", "0 3 6 10", "m6 ", "0 3 7 9"},
    {"m7 ", "0 3 7 10", "6 ", "0 4 7 9"},
    {"7 ", "0 4 7 10", nullptr, nullptr},
    {"Madd4 ", "0 4 5 7", nullptr, nullptr},
    {"7sus4 ", "0 5 7 10", nullptr, nullptr},
    {"M7sus4 ", "0 5 7 11", nullptr, nullptr},
    {"M7b5 ", "0 4 6 11", nullptr, nullptr},
    {"madd4 ", "0 3 5 7", "M7#11 ", "0 4 6 7 11"},
    {"madd9 ", "0 2 3 7", "madd4 ", "0 3 5 7"},
    {"dim7 ", "0 3 6 9", "madd9 ", "0 2 3 7"},
    {"M7#5 ", "0 4 8 11", "m69 ", "0 2 3 7 9"},
    {"M7b3b5 ", "0 3 6 11", "9 ", "0 2 4 7 10"},
    {"M7b3#5 ", "0 3 8 11", "7add4 ", "0 4 5 7 10"},
    {"M7b3 ", "0 3 7 11", "69 ", "0 2 4 7 9"},
    {"7b5 ", "0 4 6 10", "M9 ", "0 2 4 7 11"},
    {"7#5 ", "0 4 8 10", "M9b5 ", "0 2 4 6 11"},
    {"M7#11 ", "0 4 6 7 11", "m7#5b9 ", "0 1 3 8 10"},
    {"m69 ", "0 2 3 7 9", "m7b5b9 ", "0 1 3 6 10"},
    {"9 ", "0 2 4 7 10", "m7b9 ", "0 1 3 7 10"},
    {"7add4 ", "0 4 5 7 10", "m9 ", "0 2 3 7 10"},
    {"69 ", "0 2 4 7 9", "m9#5 ", "0 2 3 8 10"},
    {"M9 ", "0 2 4 7 11", "11 ", "0 2 4 5 7 10"},
    {"M9b5 ", "0 2 4 6 11", "M11 ", "0 2 4 5 7 11"},
    {"m7#5b9 ", "0 1 3 8 10", "M9#11 ", "0 2 4 6 7 11"},
    {"m7b5b9 ", "0 1 3 6 10", "M7b3 ", "0 3 7 11"},
    {"m7b9 ", "0 1 3 7 10", "7b5 ", "0 4 6 10"},
    {"m9 ", "0 2 3 7 10", "7#5 ", "0 4 8 10"},
    {"m9#5 ", "0 2 3 8 10", "7b9 ", "0 1 4 7 10"},
    {"7b9 ", "0 1 4 7 10", "7#9 ", "0 3 4 7 10"},
    {"7#9 ", "0 3 4 7 10", "9b5 ", "0 2 4 6 10"},
    {"9b5 ", "0 2 4 6 10", "9#5 ", "0 2 4 8 10"},
    {"9#5 ", "0 2 4 8 10", "m9#11 ", "0 2 3 6 7 10"},
    {"m9b5 ", "0 2 3 6 10", "dim7 ", "0 3 6 9"},
    {"7b5b9 ", "0 1 4 6 10", "M7#5 ", "0 4 8 11"},
    {"7#5#9 ", "0 3 4 8 10", "M7b3b5 ", "0 3 6 11"},
    {"7b5#9 ", "0 3 4 6 10", "M7b3#5 ", "0 3 8 11"},
    {"M7b9 ", "0 1 4 7 11", "m9b5 ", "0 2 3 6 10"},
    {"M7b3b9 ", "0 1 3 7 11", "7b5b9 ", "0 1 4 6 10"},
    {"M7#9 ", "0 3 4 7 11", "7#5#9 ", "0 3 4 8 10"},
    {"M9b3 ", "0 2 3 7 11", "7b5#9 ", "0 3 4 6 10"},
    {"M9#5 ", "0 2 4 8 11", "M7b9 ", "0 1 4 7 11"},
    {"M9b3b5 ", "0 2 3 6 11", "M7b3b9 ", "0 1 3 7 11"},
    {"M9b3#5 ", "0 2 3 8 11", "M7#9 ", "0 3 4 7 11"},
    {"11 ", "0 2 4 5 7 10", "M9b3 ", "0 2 3 7 11"},
    {"M11 ", "0 2 4 5 7 11", "M9#5 ", "0 2 4 8 11"},
    {"M9#11 ", "0 2 4 6 7 11", "M9b3b5 ", "0 2 3 6 11"},
    {"m9#11 ", "0 2 3 6 7 10", "M9b3#5 ", "0 2 3 8 11"},
    {"11b5 ", "0 2 4 5 6 10", "M9b3#11 ", "0 2 3 6 7 11"},
    {"11b9 ", "0 1 4 5 7 10", "11b5 ", "0 2 4 5 6 10"},
    {"11#9 ", "0 3 4 5 7 10", "11b9 ", "0 1 4 5 7 10"},
    {"m11b5 ", "0 2 3 5 6 10", "11#9 ", "0 3 4 5 7 10"},
    {"11b5#9 ", "0 3 4 5 6 10", "m11b5 ", "0 2 3 5 6 10"},
    {"11#5#9 ", "0 3 4 5 8 10", "11b5#9 ", "0 3 4 5 6 10"},
    {"M7b9add6 ", "0 1 4 7 9 11", "11#5#9 ", "0 3 4 5 8 10"},
    {"11b5b9 ", "0 1 4 5 6 10", "M7b9add6 ", "0 1 4 7 9 11"},
    {"m11b9 ", "0 1 3 5 7 10", "11b5b9 ", "0 1 4 5 6 10"},
    {"m11b5b9 ", "0 1 3 5 6 10", "m11b9 ", "0 1 3 5 7 10"},
    {"M11b3 ", "0 2 3 5 7 11", "m11b5b9 ", "0 1 3 5 6 10"},
    {"M11b3b5 ", "0 2 3 5 6 11", "M11b3 ", "0 2 3 5 7 11"},
    {"M11b3#5 ", "0 2 3 5 8 11", "M11b3b5 ", "0 2 3 5 6 11"},
    {"M11#5 ", "0 2 4 5 8 11", "M11b3#5 ", "0 2 3 5 8 11"},
    {"M11b5 ", "0 2 4 5 6 11", "M11#5 ", "0 2 4 5 8 11"},
    {"M11#5b9 ", "0 1 4 5 8 11", "M11b5 ", "0 2 4 5 6 11"},
    {"M11b5b9 ", "0 1 4 5 6 11", "M11#5b9 ", "0 1 4 5 8 11"},
    {"9#11 ", "0 2 4 6 7 10", "M11b5b9 ", "0 1 4 5 6 11"},
    {"Dominant7sus ", "0 2 5 7 9 10", "9#11 ", "0 2 4 6 7 10"},
    {"Pelog ", "0 1 3 4 7 8", "Dominant7sus ", "0 2 5 7 9 10"},
    {"Wholetone ", "0 2 4 6 8 10", nullptr, nullptr},
    {"6ToneSym. ", "0 1 4 5 8 9", nullptr, nullptr},
    {"Prometheus ", "0 2 4 6 9 10", nullptr, nullptr},
    {"Blues ", "0 3 5 6 7 10", nullptr, nullptr},
    {"Augmented ", "0 3 4 6 8 11", nullptr, nullptr},
    {"Prom.Neo. ", "0 1 4 6 9 10", "Pelog ", "0 1 3 6 10 11"},
    {"Tritone ", "0 1 4 6 7 10", "Prom.Neo. ", "0 1 4 6 9 10"},
    {"HarmonicMajor ", "0 2 4 5 7 8 11", nullptr, nullptr},
    {"DoubleHarmonic ", "0 1 4 5 7 8 11", "HungarianMin ", "0 2 3 6 7 8 11"},
    {"Enigmatic ", "0 1 4 6 8 10 11", nullptr, nullptr},
    {"Exotic ", "0 1 3 4 6 7 11", "13b5 ", "0 2 4 5 6 9 10"},
    {"13#9 ", "0 3 4 5 7 9 10", "Locrian7 ", "0 1 3 5 6 8 11"},
    {"Apathetic ", "0 1 2 5 6 8 11", "13b5#9 ", "0 3 4 5 6 9 10"},
    {"Persian ", "0 1 4 5 6 8 11", nullptr, nullptr},
    {"13#5b9 ", "0 1 4 5 8 9 10", nullptr, nullptr},
    {"RomanianMajor ", "0 1 4 6 7 9 10", nullptr, nullptr},
    {"HungarianMajor ", "0 3 4 6 7 9 10", nullptr, nullptr},
    {"Bluesb9 ", "0 1 3 5 6 7 10", "Ionianb5 ", "0 2 4 5 6 9 11"},
    {"Mela_dhatuvar ", "0 3 4 6 7 8 11", "M13#5b9 ", "0 1 4 5 8 9 11"},
    {"Blues7 ", "0 3 5 6 7 10 11", "CompositII ", "0 1 4 6 7 8 11"},
    {"mela_gana ", "0 1 2 5 7 8 11", nullptr, nullptr},
    {"mela_tana ", "0 1 2 5 7 10 11", "Blues3 ", "0 3 4 5 6 7 10"},
    {"mela_sala ", "0 1 2 6 7 8 9", nullptr, nullptr},
    {"mela_jala ", "0 1 2 6 7 8 10", nullptr, nullptr},
    {"Supine  ", "0 2 3 5 6 7 11", nullptr, nullptr},
    {"mela_jhala ", "0 1 2 6 7 8 11", nullptr, nullptr},
    {"mela_rava ", "0 1 2 6 7 9 11", nullptr, nullptr},
    {"mela_raghu ", "0 1 2 6 7 10 11", "melaraghu ", "0 1 2 6 7 10 11"},
    {"mela_rupa ", "0 1 3 5 7 10 11", nullptr, nullptr},
    {"mela_suva ", "0 1 3 6 7 9 11", nullptr, nullptr},
    {"mela_divya ", "0 1 3 6 7 10 11", "Enig.Minor ", "0 1 3 6 7 10 11"},
    {"verdi_enig. ", "0 1 4 5 8 10 11", nullptr, nullptr},
    {"mela_nana ", "0 1 4 6 7 8 10", nullptr, nullptr},
    {"blues9 ", "0 2 3 5 6 7 10", nullptr, nullptr},
    {"blues6 ", "0 3 5 6 7 9 10", nullptr, nullptr},
    {"bluesb6 ", "0 3 5 6 7 8 10", nullptr, nullptr},
    {"mela_varu ", "0 2 3 5 7 10 11", nullptr, nullptr},
    {"raga_rages ", "0 2 4 5 9 10 11", nullptr, nullptr},
    {"raga_sora ", "0 2 5 7 9 10 11", nullptr, nullptr},
    {"mela_yaga ", "0 3 4 5 7 8 9", nullptr, nullptr},
    {"mela_suca ", "0 3 4 6 7 8 9", nullptr, nullptr},
    {"mela_jyoti ", "0 3 4 6 7 8 10", nullptr, nullptr},
};

// The row's intervals turned into degree codes, then into a set, as the program writes them.
pcset rowSet(const char *intervals)
{
    degcodeset codes;
    const char *p = intervals;
    char *end = nullptr;
    // strtol skips the blanks between numbers and leaves end equal to p once no number remains,
    // which ends the loop. "0 4 7" gives codes 10, 30 and 50, so the set has members 1, 5 and 8.
    for (long iv = std::strtol(p, &end, 10); end != p; iv = std::strtol(p, &end, 10)) {
        // The range check keeps the 1-based index into degcodes within 1..12.
        if (iv >= 0 && iv <= 11)
            codes.set(static_cast<std::size_t>(degcodes[static_cast<int>(iv) + 1]));
        p = end;
    }
    return setconv(codes);
}

// Overwrites the same rows whichever library is asked for, so only one built-in library is present
// at a time. Rows above builtinLibRows are not cleared; setting libnum is what keeps the search
// out of them.
void loadBuiltin(bool second)
{
    for (int r = 1; r <= builtinLibRows; ++r) {
        const LibRowText &t = librows[r - 1];
        // One flag picks both the name and the intervals, so a row never mixes the two libraries.
        const bool own = second && t.name2 != nullptr;
        llmajorrec &row = chordlib[r];
        row.majorid = own ? t.name2 : t.name1;
        row.majorset[1] = rowSet(own ? t.iv2 : t.iv1);
    }
    libnum = builtinLibRows;
    libnum2 = builtinLibRows;
    // Rotation reads entry 1, so it has to come after the loop that writes it.
    for (int r = 1; r <= builtinLibRows; ++r)
        rotateLibRow(chordlib[r]);
}

} // namespace

// Codes outside 8..71 are dropped silently; without the upper limit, bitset::set would throw for
// 72 and above. Repeated codes have no further effect.
degcodeset codeset(std::initializer_list<int> codes)
{
    degcodeset s;
    for (int c : codes)
        if (c >= 8 && c <= 71)
            s.set(static_cast<std::size_t>(c));
    return s;
}

// Walks the twelve known codes rather than the members, so a member that is no degree code, such
// as 35, simply disappears.
pcset setconv(const degcodeset &codes)
{
    pcset s = 0;
    for (int k = 1; k <= 12; ++k)
        if (codes.test(static_cast<std::size_t>(degcodes[k])))
            pcAdd(s, k);
    return s;
}

// With c = 0 the positions read "70", "10", "15", "20", "25", "30", "40" and so on up to "65" at
// 12. The cycle has twelve codes, so any start within it gives twelve different names.
void proconvch(int c)
{
    int code = c;
    for (int k = 1; k <= 12; ++k) {
        std::string t = std::to_string(code);
        if (t.size() > 2)
            t.resize(2);
        // cvttoset looks for these names as substrings, and a bare "0" would also be found inside
        // "10" or "20".
        degnames[k] = (t == "0") ? "70" : t;
        // Steps of 5 except where the cycle bends: 30 jumps over 35, and 65 wraps to 0. Both 0 and
        // 70 lead on to 10, so either may be the starting code.
        switch (code) {
        case 0: code = 10; break;
        case 30: code = 40; break;
        case 65: code = 0; break;
        case 70: code = 10; break;
        default: code += 5; break;
        }
    }
}

// Index 1 is D in the letter tables. Sharp and flat names are padded to three columns because
// cvttoset accepts a letter note only when its third column is blank.
void fillNameTables()
{
    static const char *const sharp[12] = {"D  ", "D# ", "E  ", "F  ", "F# ", "G  ",
                                          "G# ", "A  ", "A# ", "B  ", "C  ", "C# "};
    static const char *const flat[12] = {"D  ", "Eb ", "E  ", "F  ", "Gb ", "G  ",
                                         "Ab ", "A  ", "Bb ", "B  ", "C  ", "Db "};
    static const char *const roman[12] = {"I  ", "bII", "II ", "bIII", "III", "IV ",
                                          "bV ", "V  ", "bVI", "VI ", "bVII", "VII"};
    for (int k = 1; k <= 12; ++k) {
        sharpnames[k] = sharp[k - 1];
        flatnames[k] = flat[k - 1];
        romannames[k] = roman[k - 1];
    }
    proconvch(0);
}

// Members are 1-based, so each is shifted to 0..11 for the modulo and back again. {1, 5, 8} down 4
// gives {9, 1, 4}.
pcset rotateDown(pcset s, int steps)
{
    // The remainder of a negative number is negative in C++, hence the added 12: -1 step becomes
    // 11.
    steps = ((steps % 12) + 12) % 12;
    pcset r = 0;
    for (int j = 1; j <= 12; ++j)
        if (pcHas(s, j))
            pcAdd(r, ((j - 1 - steps) % 12 + 12) % 12 + 1);
    return r;
}

// Entry k holds the chord k-1 semitones lower, which puts its root at 14-k for k above 1. For {1,
// 5, 8}, entry 12 is {2, 6, 9} with root 2, the relation rootOfEntry relies on.
void rotateLibRow(llmajorrec &row)
{
    for (int k = 2; k <= 12; ++k)
        row.majorset[k] = rotateDown(row.majorset[1], k - 1);
    // Rotation keeps the number of members, so the count of entry 1 holds for all twelve entries.
    row.setnum = static_cast<uint16_t>(setCount(row.majorset[1]));
}

void loaddefault() { loadBuiltin(false); }
void Loadlib2() { loadBuiltin(true); }

// Leaves row and entry untouched when nothing matches, so read them only after true. Symmetric
// sets match several entries and the lowest wins: {2, 6, 10} fits "#5 " at entries 4, 8 and 12, so
// entry 4 is returned and the root is 10.
bool findInLibrary(pcset s, int &row, int &entry)
{
    // libnum may come from a user library file: never walk past the table.
    const int last = libnum < chordlib.high() ? libnum : chordlib.high();
    for (int r = 1; r <= last; ++r)
        for (int i = 1; i <= 12; ++i)
            if (chordlib[r].majorset[i] == s) {
                row = r;
                entry = i;
                return true;
            }
    return false;
}

// The mask keeps bits outside the twelve classes from being counted, and the cast is needed
// because std::popcount accepts only unsigned types.
int setCount(pcset s) { return std::popcount(static_cast<unsigned>(s & ALLCLASSES)); }
