#pragma once
// Shared by the tests of the chord vocabulary: set literals, and a fixture that starts each test
// from clean globals with the start-up tables and leaves those tables behind, since window tests
// may run later in the same process.
#include "mainwindow/ChordLib.h"

#include <gtest/gtest.h>
#include <initializer_list>

// The pitch-class set of the classes given (1 = D .. 12 = C#).
inline pcset pcs(std::initializer_list<int> classes)
{
    pcset s = 0;
    for (int c : classes)
        pcAdd(s, c);
    return s;
}

inline void loadStartTables()
{
    fillNameTables();
    loaddefault();
}

class VocabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedGlobals();
        loadStartTables();
    }
    void TearDown() override
    {
        resetSharedGlobals();
        loadStartTables();
    }
};
