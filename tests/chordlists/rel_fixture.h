#pragma once
// Shared set-up of the relation-list tests: fresh globals and name tables, a small library
// whose rows 6.. are chord types written out here (or the built-in library 1) and a main list;
// note names and libraries are written as in the generator tests.
#include "chordlists/RelList.h"
#include "generator/gen_fixture.h"
#include "mainwindow/ChordLib.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// Library rows 6, 7, ... := the given chord types in all twelve transpositions; rows 1..5 are
// empty.
inline void chordRowsFrom6(const std::vector<LibRowDef> &rows)
{
    std::vector<LibRowDef> all(5, LibRowDef{"", {}});
    all.insert(all.end(), rows.begin(), rows.end());
    setLibrary(all);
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
