#pragma once
// Naming of the chord shown on the keyboard: the note text the naming puts on the clipboard and
// the library name that becomes the window's caption.
#include "shared/Shared.h"

#include <string>

// Name of one pitch class, at most 3 characters: the flat or sharp name in letter mode, else
// the degree code of the class counted from the key root (`root` = fileroot).
std::string keyclassname(int pc, bool letters, bool flats, int root);

// The members of `shown` in order D..C#, each name followed by one blank.
std::string chordnotestext(pcset shown, bool letters, bool flats, int root);

// Root name, one blank and the library row's name. Every row of chordlib[1..rows] is searched
// and the last row holding the set wins; within a row the first rotation that matches gives
// the root. Empty when no row holds the set.
std::string chordlibname(pcset shown, bool letters, bool flats, int root, int rows);
