#pragma once
// The fretboard's geometry and rules without any window: cell layouts and mirrors, per-string
// retuning, string names, cell names, hit tests of the pointers and clicks, the moving fret
// window, the voicing choice, chord naming and the node times of chord recording.
#include "shared/Shared.h"

#include <string>
#include <vector>

using fretTable = Array1<keyposrec *, 12>;

namespace fret {

// Board geometry in cell units: x = 50 x (fret - 1), y = 20 x (row - 1).
constexpr int CellStep = 50;
constexpr int LastX = 550;
constexpr int LastY = 100;

// Open pitch class (1 = D) and open note of strings 1 (high E) .. 6 (low E).
constexpr int openClass[7] = {0, 3, 10, 6, 1, 8, 3};
constexpr int openNote[7] = {0, 64, 59, 55, 50, 45, 40};

// 1..12 for any integer (0 reads as 12).
inline int wrap12(int v)
{
    v = ((v % 12) + 12) % 12;
    return v == 0 ? 12 : v;
}

// x of pitch class pc on string s in the normal layout.
int normalX(int pc, int s);
// Standard-tuning note of pitch class pc on string s (open note + fret 1..12).
int standardNote(int pc, int s);

// ---- layouts
void normalposneck(fretTable &t);
void invertneckposneck(fretTable &t);     // x := 550 - x
void invertstringsposneck(fretTable &t);  // y := 100 - y
// One string's twelve cells back to the normal x (mirrored as the two boxes say), not rotated.
void resetString(fretTable &t, int s, bool invertNeck, bool invertStrings);
// The rotation of a retuned string by p steps.
void rotateString(fretTable &t, int s, int p);

// ---- retuning
// The note-table change one tuning step makes on string s: pitch class pc gets delta (+12 or
// -12); pc 0 when the step moves nothing.
struct RetuneChange {
    int pc = 0;
    int delta = 0;
};
// Works out the step from the string's last step `last` to the position p (0 and 11 wrap into
// each other), and the class whose cell wraps round the neck, from the cells as they stand
// before the step. `last` becomes p.
RetuneChange retuneStep(const fretTable &t, int s, int16_t &last, int p, bool invertNeck);
// Sharp name of string s's open note raised (lowered on an inverted neck) by p semitones.
std::string stringName(int s, int p, bool invertNeck);

// ---- names
// Two-character name drawn in the cells of pitch class i: the letter name, or the degree of
// degnames[i] (" 1", "b2", .. " 7"; "#1", "#2", "#4", "#5", "#6" when sharps are chosen).
std::string cellName(int i, bool letters, bool flats, bool sharps);
// The drawn pitch class of chord member i: in degree display the key offset is added.
int drawnClass(int i, int root, bool withOffset);
// The class as the chord set holds it: in degree display counted from the key offset.
int setClass(int pc, bool letters, int root);

// What naming a set finds: caption text, whether a row matched, the root used (1..12, after
// the degree-display shift) and the degree code that re-keys the degree table.
struct ChordName {
    bool found = false;
    std::string caption;
    int root = 0;
    int rootCode = 0;
};
// Every library row 1..rows and rotation is tried; the LAST matching row names the chord.
ChordName nameChord(pcset set, int rows, bool letters, bool flats, int root);
// Degree code that makes pitch class `root` carry "10".
int rootCode(int root);
// Sharps choice from a chord and the (re-keyed) degree table: a member whose code is one of
// 15, 25, 45, 55, 65 with the next class present and the previous one absent.
bool chooseSharps(pcset chord);
// "Calculated" spelling after a chord edit: the new useflats value.
bool calculatedFlats(pcset chord, bool flats);
// FormClose's clipboard text: names of `shown` at most two characters, each + " ".
std::string closeText(pcset shown, bool letters, bool flats, int root);

// ---- hit tests (window coordinates)
// Pointers of the on-point play: 0 the real pointer, 1..6 the string pointers.
constexpr int Pointers = 7;
// The fixed height string pointer k tests instead of the pointer's Y.
constexpr int pointerRowY[7] = {0, 23, 46, 65, 80, 104, 126};
// The board band the pointers play in.
inline bool inBand(int Y) { return Y >= 15 && Y <= 135; }
// Whether the pointer's window round the cell at (x, y) holds the pointer.
bool pointerHits(int pointer, int x, int y, int X, int Y);
// The cell a press edits: x + 34 .. x + 65, y + 17 .. y + 33.
bool editHits(int x, int y, int X, int Y);
// The sound box of "On Clk": x + 21 .. x + 71, y + 15 .. y + 35 (neighbours meet).
bool clickSoundHits(int x, int y, int X, int Y);
// The open-string strip left of the board: the note of the row under Y, 0 outside the rows.
int openStripNote(int X, int Y);
// A press on a name box (X <= 20) acts at X 600.
inline int pressX(int X) { return X <= 20 ? 600 : X; }

// ---- the moving fret window
struct FretWindow {
    int lo = 0, hi = 0;  // fretwinlo, fretwinhi
    int dir = 1;
    bool firstpos = false;
};
// One chord's walk of the window. `moct` is the octave offset (0, 12, 24); the result is the
// offset the octave radios must select (the same value when none changes).
int walkFretWindow(FretWindow &w, bool keepPos, int fretdis, int moct);

// The cells a chord is voiced on, in order pc 1..12 outer, string 1..6 inner: one per string,
// inside lo..hi, shown, and on a string that may sound. With spread, each shown class gets a
// string before any class is doubled.
struct Cell {
    int pc = 0, s = 0;
    bool operator==(const Cell &) const = default;
};
std::vector<Cell> chooseVoicing(const fretTable &t, const bool (&stringOk)[7], int lo, int hi,
                                bool spread);

// ---- chord recording into a stored list
// Record styles of the generator: 0 "Straight Repeat", 1..3 "Style 1".."Style 3".
// Start of section j (0-based) of length n.
int sectionStart(int style, int j, int n);
// "Kb Lp Snap to": the clock position looked up in the Lp pattern (0..250).
int snapPosition(int clock);
// Node time of pattern step k at the clock, in a loop of the given length (>= 1).
int snapTime(int k, int clock, int loop);

}  // namespace fret
