#pragma once
// Note-name tables, degree codes and the two built-in chord and scale libraries.
#include "shared/Shared.h"
#include <bitset>
#include <initializer_list>
#include <string>

// Code of the interval k-1 semitones above a root (10 = root .. 70 = seventh; there is no 35).
inline constexpr Array1<int16_t, 12> degcodes{{10, 15, 20, 25, 30, 40, 45, 50, 55, 60, 65, 70}};

// A set of degree codes (members 8..71), the form the library rows are written in.
using degcodeset = std::bitset<72>;
degcodeset codeset(std::initializer_list<int> codes);

// Pitch-class set of the degree codes in `codes`: bit k for every k whose code is a member.
pcset setconv(const degcodeset &codes);

// Fills `degnames` starting with code c at D and cycling 10, 15, .. 65, 0 ("0" is written "70").
void proconvch(int c);

// Start-up: sharp, flat and Roman names, and the degree names with root offset 0.
void fillNameTables();

// The set rotated down by `steps` semitones (member j goes to j-1, member 1 to 12).
pcset rotateDown(pcset s, int steps);

// Fills entries 2..12 of a row from entry 1 and counts its members.
void rotateLibRow(llmajorrec &row);

// Loads library 1 / library 2 into chordlib rows 1..122; libnum = libnum2 = 122.
void loaddefault();
void Loadlib2();

// Number of rows of a built-in library.
inline constexpr int builtinLibRows = 122;

// First library row (1..libnum) and first entry (1..12) equal to s; false when none.
bool findInLibrary(pcset s, int &row, int &entry);
// The root pitch class of library entry i: 1 for entry 1, else 14 - i.
inline int rootOfEntry(int i) { return i == 1 ? 1 : 14 - i; }
// Number of members (bits 1..12) of a set.
int setCount(pcset s);
