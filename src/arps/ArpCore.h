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

// ---------------------------------------------------------------- note order
namespace arpcore {

// The order in which n notes (0..n-1, rising pitch) are played in order mode m (1..5), rotated
// so that the note at place v comes first when 0 < v < n. out[0..n-1] receives the indices.
void arrangement(int n, int mode, int v, int out[12]);

// The look (pitch-order entry 1..12) that label i (1..12) shows in the picture of mode m.
int sortnoneEntry(int mode, int i);

// ---------------------------------------------------------------- cycling effects
// The eight rate codes: 2000 (off), 2001, 2010, 2011, 2100, 2101, 2110, 2111.
bool isRateCode(int code);
// A code hits on cycle counter c (the remainder keeps the sign of c).
bool hits(int code, int64_t c);
// What the on/off rule does on cycle c: +1 switch on, -1 switch off, 0 leave as it is.
int onoff(int code, int64_t c);
// One digit box of a row (digit 100, 10 or 1) checked or unchecked: the code after it. Codes
// outside the eight, and a digit that already has that value, stay.
int toggleDigit(int code, int digit, bool on);
// The digit of a row's box 1, 2, 3 (left to right).
inline int digitOfBox(int box) { return box == 1 ? 100 : box == 2 ? 10 : 1; }

// A cycle counter raised by one: above 20000 it becomes 1. Unsigned counters hold 16 bits, so a
// value moved below 0 reads above 20000 and becomes 1 at its raise; signed counters hold a
// signed 16-bit value.
int32_t raiseCounter(int32_t c, bool unsigned16);
// A counter moved by a track bar (by `by`), in its width.
int32_t shiftCounter(int32_t c, int32_t by, bool unsigned16);

// The Tempo effect: the step length on a hit or a non-hit; a result of 0 keeps tempotmp.
int32_t tempoValue(bool hit, int32_t tempotmp, int32_t tempadd, int32_t chby);

// The rhythm-interrupt spin's value v on a pattern of P positions: lastsel and ngp after it.
void rhythmInterrupt(int v, int P, int16_t &lastsel, int16_t &ngp);

// The Overlay widths for shuffle value v, overlay width z and the spin's maximum.
void overlayWidths(int v, int z, int max, int32_t &swlo, int32_t &swhi);

// ---------------------------------------------------------------- Expand walk and octaves
struct ExpandState {
    double xxo = 0.59, xxt = 0.59, exc = 2.7;
    int16_t onegg = 1, lasteq = 0;
};
// Membership test of the allowed notes, for pitches 0..127 only.
using NoteTest = bool (*)(const void *set, int note);
// One walk of the note `pitch`. With `numsset` the bounds are lo..hi and a walk past them ends
// on the bound; otherwise the bounds are 36..hi, and a walk that finds no allowed note keeps the
// pitch it had. The walk never leaves 0..127 and advances the map once.
int expandWalk(ExpandState &s, int pitch, const void *set, NoteTest member, bool numsset, int lo,
               int hi);

// The octave of an offset: -1, 0, 1 for -12, 0, 12.
inline int32_t octaveOf(int v) { return v == -12 ? -1 : v == 12 ? 1 : 0; }
// The octave cycle at a cycle start: the next entry of octs[1..6] (-1 ends the list).
void octaveCycle(const Array1<int8_t, 6> &octs, int32_t &octnum, int32_t &oct, int32_t &octq);

}  // namespace arpcore
