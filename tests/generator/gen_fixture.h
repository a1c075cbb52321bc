#pragma once
// Shared set-up of the generator tests: fresh globals, the name tables, library 1 (or a small
// library written out here), and helpers to write sets as note names.
#include "generator/GenEngine.h"
#include "mainwindow/ChordLib.h"
#include <gtest/gtest.h>
#include <bit>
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
        static const int letter[7] = {8, 10, 11, 1, 3, 4, 6}; // A B C D E F G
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

struct LibRowDef {
    const char *name;
    std::vector<int> intervals; // semitones above the root
};

// Replaces the library by the given rows (1..n), every row in its twelve transpositions.
inline void setLibrary(const std::vector<LibRowDef> &rows)
{
    chordlib = {};
    int r = 0;
    for (const LibRowDef &d : rows) {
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

// The first rows of library 1 cut down: five scales and five chord types, so that whole
// lists can be worked out by hand.
inline void smallLibrary()
{
    setLibrary({{"Major ", {0, 2, 4, 5, 7, 9, 11}},
                {"HarmonicMinor ", {0, 2, 3, 5, 7, 8, 11}},
                {"MelodicMinor ", {0, 2, 3, 5, 7, 9, 11}},
                {"LydianMinor ", {0, 2, 4, 6, 7, 8, 10}},
                {"NeapolitanMin ", {0, 1, 3, 5, 7, 8, 11}},
                {"M ", {0, 4, 7}},
                {"m ", {0, 3, 7}},
                {"sus4 ", {0, 5, 7}},
                {"#5 ", {0, 4, 8}},
                {"7 ", {0, 4, 7, 10}}});
}

// Puts the given chords into the generated list as its rows 1..n (n = their count).
inline void listRows(std::initializer_list<const char *> sets)
{
    genlistnum = 0;
    for (const char *text : sets) {
        ++genlistnum;
        genlist[genlistnum] = listrowtype{};
        genlist[genlistnum].rowset = pcs(text);
        genlist[genlistnum].rownum = static_cast<int16_t>(std::popcount(static_cast<unsigned>(pcs(text))));
    }
}

class GenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedGlobals();
        fillNameTables();
        loaddefault();
        inscale = ALLCLASSES;
    }

    llmusetrec &addInput(pcset s)
    {
        ++inputnum;
        llmusetrec &in = inputrecs[inputnum];
        in = llmusetrec{};
        in.sixset = s;
        in.normalsix = true;
        return in;
    }

    // Names of the rows, trailing blanks dropped, in list order.
    static std::vector<std::string> rowNames()
    {
        std::vector<std::string> v;
        for (int r = 1; r <= genlistnum; ++r) {
            std::string n = genlist[r].rowname;
            while (!n.empty() && n.back() == ' ')
                n.pop_back();
            v.push_back(n);
        }
        return v;
    }

    static std::vector<pcset> rowSets()
    {
        std::vector<pcset> v;
        for (int r = 1; r <= genlistnum; ++r)
            v.push_back(genlist[r].rowset);
        return v;
    }

    GenEngine g;
    GenOptions o;
};
