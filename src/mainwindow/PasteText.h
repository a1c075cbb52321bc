#pragma once
// Plain-text renderings of the lists, the inputs, the keyboard and the fretboard that
// "Paste to Text Win" appends to the Text window. Each returns the lines to append, in order.
#include "shared/Shared.h"

#include <functional>
#include <string>
#include <vector>

// The generated list: ten blanks, the scale heading, then each row cut before its marker
// (the last "_" in its first 50 characters, less 2; a row without one keeps the previous
// row's cut) and filled with blanks to 54 characters.
std::vector<std::string> runListText(const std::string &heading, const std::vector<std::string> &rows);

// A list window's lines under its caption.
std::vector<std::string> listWindowText(const std::string &caption, const std::vector<std::string> &lines);

// The working page's inputs: chord text "--" name, for the first `count` filled boxes.
std::vector<std::string> inputsText(const llTchord &page, int count);

// Two octaves of the keyboard (slots 6 and 5) with the shown keys filled in.
// shown(pc, slot): the key of class pc (1 = D) in that slot is drawn; black(pc): a black key.
std::vector<std::string> keyboardText(const std::string &caption, const std::string &noteNames,
                                      const std::function<bool(int pc, int slot)> &shown,
                                      const std::function<bool(int pc)> &black);

// Six strings of 13 frets with the classes of `chord` filled in; with letters off the open
// classes count from `root` (degree display).
std::vector<std::string> fretboardText(const std::string &caption, const std::string &noteNames,
                                       pcset chord, bool letters, int root);
