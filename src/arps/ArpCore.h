#pragma once
// The arpeggiator's pattern arithmetic without any window: pattern codes, the position table
// that lays n chord notes over P pattern positions, the first position after a load and the
// advance from one position to the next.
#include "shared/Array1.h"

#include <cstdint>

namespace arpcore {

// Pattern size P of a pattern code (1, 12, 21, 123, 321 ... 112, 121); 0 for an unknown code.
int patternSize(int code);
// Direction of a pattern code: 1 up, 2 down (the rule of the pattern buttons).
int directionOf(int code);
// The code of the pattern with n positions in direction dir (1 up, 2 down); n outside 1..12
// gives 0.
int nNoteCode(int n, int dir);
// The code of the same size walking the other way (123 <-> 321 ... 112 <-> 121); other codes
// (1, 12, 21) have no partner and give 0.
int reverseCode(int code);
// True for the codes that walk forward with a partner (123 ... 112).
bool isForward(int code);
// True for the codes that walk backward with a partner (321 ... 121).
bool isReverse(int code);

// Pattern position k sounds note positions beg[k]..en[k].
struct PositionTable {
    Array1<uint8_t, 12> beg{}, en{};
};

// The note window of the position now sounding and the code that drives the advance.
struct Position {
    int32_t begg = 1, enn = 1, cktag = 123;
};

// Lays n notes over a pattern of P positions in direction f1r2. Entries that the rule does not
// set keep their values. With P = 1 only pos.begg/enn change (all notes at once); with P >= 4
// and fewer notes than positions, pos.cktag becomes the n-note code.
void buildTable(int P, int n, int f1r2, PositionTable &t, Position &pos);

// The first position after a load. `onePattern` is the "1" button, `threeTwoOne` "3 2 1".
void firstPosition(const PositionTable &t, int f1r2, bool onePattern, bool threeTwoOne,
                   Position &pos);

// Moves to the next position of the pattern `pos.cktag`; `cycleback` is "<-->" and
// `oneTwo` the "1 2" button. A position not found in the table stays.
void advance(const PositionTable &t, bool cycleback, bool oneTwo, Position &pos);

// Remainder that never divides by zero: a divisor of 0 counts as 1 (remainder 0). Negative
// values keep the sign rule of truncated division.
inline int64_t safemod(int64_t a, int64_t d) { return d == 0 ? 0 : a % d; }

}  // namespace arpcore
