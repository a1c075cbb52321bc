#pragma once
// Shared set-up of the relation-list tests: fresh globals and name tables, a small library
// whose rows 6.. are chord types written out here (or the built-in library 1), a main list,
// and note-name helpers.
#include "chordlists/RelList.h"
#include "mainwindow/ChordLib.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// Set of note names written like "C E G" or "Bb C#".
inline pcset pcs(const std::string &text)
{
    std::istringstream in(text);
    std::string tok;
    pcset s = 0;
    while (in >> tok) {
        static const int letter[7] = {8, 10, 11, 1, 3, 4, 6};  // A B C D E F G
        int p = letter[tok[0] - 'A'];
        if (tok.size() > 1 && tok[1] == '#')
            ++p;
        if (tok.size() > 1 && tok[1] == 'b')
            --p;
        p = (p + 11) % 12 + 1;
        pcAdd(s, p);
    }
    return s;
}

struct ChordDef {
    const char *name;
    std::vector<int> intervals;  // semitones above the root
};

// Library rows 6, 7, ... := the given chord types in all twelve transpositions; every other
// row is empty.
inline void chordRowsFrom6(const std::vector<ChordDef> &rows)
{
    chordlib = {};
    int r = 5;
    for (const ChordDef &d : rows) {
        ++r;
        chordlib[r].majorid = d.name;
        pcset s = 0;
        for (int iv : d.intervals)
            pcAdd(s, iv + 1);
        chordlib[r].majorset[1] = s;
        rotateLibRow(chordlib[r]);
    }
    libnum = libnum2 = static_cast<int16_t>(r);
}

// Five chord types: rows 6 "M ", 7 "sus4 ", 8 "m ", 9 "7 ", 10 "5 ".
inline void smallChordLibrary()
{
    chordRowsFrom6({{"M ", {0, 4, 7}}, {"sus4 ", {0, 5, 7}}, {"m ", {0, 3, 7}}, {"7 ", {0, 4, 7, 10}},
                    {"5 ", {0, 7}}});
}

struct MainRow {
    const char *notes;
    const char *name;
};

// Main list rows 1..n with their note counts.
inline void setMainList(const std::vector<MainRow> &rows)
{
    genlist = {};
    int j = 0;
    for (const MainRow &m : rows) {
        ++j;
        genlist[j].rowset = pcs(m.notes);
        genlist[j].rownum = static_cast<int16_t>(setCount(genlist[j].rowset));
        genlist[j].rowname = m.name;
    }
    genlistnum = static_cast<int16_t>(j);
}

class RelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedGlobals();
        fillNameTables();
        useflats = false;
        letmode = true;
        romanon = false;
        smallChordLibrary();
        genlist = {};
        genlistnum = 0;
        nhlist1 = nhlist2 = nhlist3 = {};
        e.p1 = &sel1;
        e.p2 = &sel2;
        v.create(false);
        x.create(false);
    }
    void TearDown() override
    {
        resetSharedGlobals();
        loaddefault();
    }
    RelEnv e;
    ListSelector sel1, sel2;
    RelList v{RelKind::Variance};
    RelList x{RelKind::Extensions};
    RelList v2{RelKind::Var2};
};

inline std::string row(const std::string &cellsAndName, int nblanks)
{
    return cellsAndName + std::string(static_cast<size_t>(nblanks), ' ');
}
