/*
 * Computes where each pitch class lies on the six strings and answers questions about those cells:
 * names, chord captions, hits and voicings. Positions live in the caller's fretTable.
 * normalposneck fills it, the mirrors and rotateString then change the stored values, and the hit
 * tests and chooseVoicing work on the results. walkFretWindow moves the lo..hi range that a
 * voicing can be limited to. Naming also reads the shared degree, letter and chord tables, so its
 * answers follow their current content.
 */
#include "fretboard/FretModel.h"

#include "mainwindow/ChordLib.h"

namespace fret {

namespace {
const char *const sharpName[13] = {"", "D", "D#", "E", "F", "F#", "G",
                                   "G#", "A", "A#", "B", "C", "C#"};

std::string cut(std::string s, size_t n)
{
    if (s.size() > n)
        s.resize(n);
    return s;
}

std::string letterName(int pc, bool flats) { return flats ? flatnames[pc] : sharpnames[pc]; }

// Visits pitch classes in the outer loop and strings in the inner one, skipping null table
// entries. chooseVoicing depends on this order, since the first suitable cell claims a string.
template <typename F>
void forEachCell(const fretTable &t, F f)
{
    for (int pc = 1; pc <= 12; ++pc)
        if (t[pc])
            for (int s = 1; s <= 6; ++s)
                f(pc, s, t[pc]->pos[s]);
}
}  // namespace

// The open class itself lands at fret 12, not fret 0. For class 1 on string 1, 1 - 3 - 1 is -3,
// which wraps to 9 and gives x 450, fret 10. Adding 12 before the second remainder keeps negative
// values in range.
int normalX(int pc, int s) { return CellStep * (((pc - openClass[s] - 1) % 12 + 12) % 12); }

int standardNote(int pc, int s) { return openNote[s] + normalX(pc, s) / CellStep + 1; }

// ------------------------------------------------------------------ layouts

void normalposneck(fretTable &t)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s) {
            t[pc]->pos[s].x = static_cast<int16_t>(normalX(pc, s));
            t[pc]->pos[s].y = static_cast<int16_t>(20 * (s - 1));
        }
}

// Mirrors the x values as they stand, so a second call restores them.
void invertneckposneck(fretTable &t)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            t[pc]->pos[s].x = static_cast<int16_t>(LastX - t[pc]->pos[s].x);
}

void invertstringsposneck(fretTable &t)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            t[pc]->pos[s].y = static_cast<int16_t>(LastY - t[pc]->pos[s].y);
}

void resetString(fretTable &t, int s, bool invertNeck, bool invertStrings)
{
    for (int pc = 1; pc <= 12; ++pc) {
        TPointS &p = t[pc]->pos[s];
        p.x = static_cast<int16_t>(normalX(pc, s));
        p.y = static_cast<int16_t>(invertStrings ? LastY - 20 * (s - 1) : 20 * (s - 1));
        if (invertNeck)
            p.x = static_cast<int16_t>(LastX - p.x);
    }
}

// Expects p in 0..12, which keeps x within 0..550. With p 2 the shift is 100: a cell at 150 moves
// to 50, and one at 50 wraps to 550.
void rotateString(fretTable &t, int s, int p)
{
    const int shift = CellStep * p;
    for (int pc = 1; pc <= 12; ++pc) {
        int16_t &x = t[pc]->pos[s].x;
        x = static_cast<int16_t>(x >= shift ? x - shift : x + 600 - shift);
    }
}

// ------------------------------------------------------------------ retuning

RetuneChange retuneStep(const fretTable &t, int s, int16_t &last, int p, bool invertNeck)
{
    // Moving L outside 0..11 makes the wrap look like a single step. From 0 to 11 compares 11 with
    // 12 and counts as down; from 11 to 0 compares 0 with -1 and counts as up.
    int L = last;
    if (L == 0 && p == 11)
        L = 12;
    else if (L == 11 && p == 0)
        L = -1;
    RetuneChange c;
    if (p != L) {
        // Up: the cell at x 0 wraps to the other end; down: the cell at x 550.
        const bool up = p > L;
        const int edge = up ? 0 : LastX;
        for (int pc = 1; pc <= 12; ++pc)
            if (t[pc]->pos[s].x == edge) {
                c.pc = pc;
                break;
            }
        // On a normal neck x 0 is fret 1 (rises), on an inverted one fret 12 (falls).
        c.delta = (up != invertNeck) ? 12 : -12;
        // No cell stands at the edge, so there is no class to change and delta must not suggest
        // one.
        if (c.pc == 0)
            c.delta = 0;
    }
    last = static_cast<int16_t>(p);
    return c;
}

// String 6 has open class 3, so p 2 gives class 5, "F#", and on an inverted neck class 1, "D".
std::string stringName(int s, int p, bool invertNeck)
{
    return sharpName[wrap12(openClass[s] + (invertNeck ? -p : p))];
}

// ------------------------------------------------------------------ names

std::string cellName(int i, bool letters, bool flats, bool sharps)
{
    if (i < 1 || i > 12)
        return {};
    if (letters)
        return cut(letterName(i, flats), 2);
    struct Code {
        const char *code, *name, *sharp;
    };
    static const Code codes[] = {{"10", " 1", " 1"}, {"15", "b2", "#1"}, {"20", " 2", " 2"},
                                 {"25", "b3", "#2"}, {"30", " 3", " 3"}, {"40", " 4", " 4"},
                                 {"45", "b5", "#4"}, {"50", " 5", " 5"}, {"55", "b6", "#5"},
                                 {"60", " 6", " 6"}, {"65", "b7", "#6"}, {"70", " 7", " 7"}};
    // Degree text is matched by code, so one code can show as a flat or a sharp: "45" gives "b5"
    // or "#4". A text outside the table falls through and is cut to two characters.
    for (const Code &c : codes)
        if (degnames[i] == c.code)
            return sharps ? c.sharp : c.name;
    return cut(degnames[i], 2);
}

int drawnClass(int i, int root, bool withOffset) { return withOffset ? wrap12(i + root) : i; }

// Undoes drawnClass when that adds the offset: with root 3, member 11 is drawn as 2, and 2 - 3
// wraps back to 11.
int setClass(int pc, bool letters, int root) { return letters ? pc : wrap12(pc - root); }

int rootCode(int root)
{
    // The entry is the degree class 1 takes when class root is "10". For root 9, class 1 lies four
    // semitones higher, so the code is 30.
    static constexpr int code[13] = {0, 10, 70, 65, 60, 55, 50, 45, 40, 30, 25, 20, 15};
    return root >= 1 && root <= 12 ? code[root] : 10;
}

ChordName nameChord(pcset set, int rows, bool letters, bool flats, int root)
{
    ChordName n;
    if (rows > chordlib.high())
        rows = chordlib.high();
    for (int r = 1; r <= rows; ++r)
        for (int i = 1; i <= 12; ++i) {
            if (chordlib[r].majorset[i] != set)
                continue;
            n.found = true;
            int rt = rootOfEntry(i);
            // Moves the root into degree numbering, where the key offset counts as 0: class 5 with
            // root 3 becomes 2.
            if (!letters)
                rt = wrap12(rt + 12 - root);
            n.root = rt;
            n.rootCode = rootCode(rt);
            if (letters) {
                n.caption = letterName(rt, flats) + " " + chordlib[r].majorid;
            } else {
                std::string numeral;
                // The numeral is found by comparing degree codes as text. If none matches, it
                // stays empty and the caption starts with the space.
                for (int k = 1; k <= 12; ++k)
                    if (degnames[rt] == std::to_string(degcodes[k]))
                        numeral = romannames[k];
                n.caption = numeral + " " + chordlib[r].majorid;
            }
            break;  // this row is done; a later row may still overwrite
        }
    return n;
}

bool chooseSharps(pcset chord)
{
    for (int pc = 1; pc <= 12; ++pc) {
        if (!pcHas(chord, pc))
            continue;
        const std::string &c = degnames[pc];
        const bool flatted = c == "15" || c == "25" || c == "45" || c == "55" || c == "65";
        // No wrap: 13 and 0 are never members.
        if (flatted && pcHas(chord, pc + 1) && !pcHas(chord, pc - 1))
            return true;
    }
    return false;
}

bool calculatedFlats(pcset chord, bool flats)
{
    // Each pair below is two neighbouring classes that would share a letter in the current
    // spelling, such as 2 and 3 as Eb and E in flats, or 1 and 2 as D and D# in sharps. One such
    // pair switches the spelling.
    auto both = [chord](int a, int b) { return pcHas(chord, a) && pcHas(chord, b); };
    if (flats)
        return !(both(2, 3) || both(5, 6) || both(7, 8) || both(9, 10) || both(1, 12));
    return both(1, 2) || both(4, 5) || both(6, 7) || both(8, 9) || both(11, 12);
}

std::string closeText(pcset shown, bool letters, bool flats, int root)
{
    std::string text;
    for (int pc = 1; pc <= 12; ++pc)
        if (pcHas(shown, pc))
            text += cut(letters ? letterName(pc, flats) : degnames[wrap12(pc - root)], 2) + " ";
    return text;
}

// ------------------------------------------------------------------ hit tests

bool pointerHits(int pointer, int x, int y, int X, int Y)
{
    if (pointer < 0 || pointer >= Pointers)
        return false;
    // Each string pointer's window lies 3 px further left than the one above it.
    const int lo = pointer == 0 ? 22 : 21 - 3 * pointer;
    const int hi = 70 - 3 * pointer;
    // String pointers ignore Y and use a fixed height, so pointer k can only hit cells in the k-th
    // row from the top.
    const int py = pointer == 0 ? Y : pointerRowY[pointer];
    return x + lo <= X && X <= x + hi && y + 16 <= py && py <= y + 34;
}

bool editHits(int x, int y, int X, int Y)
{
    return x + 34 <= X && X <= x + 65 && y + 17 <= Y && Y <= y + 33;
}

bool clickSoundHits(int x, int y, int X, int Y)
{
    return x + 21 <= X && X <= x + 71 && y + 15 <= Y && Y <= y + 35;
}

int openStripNote(int X, int Y)
{
    if (X < 0 || X > 25)
        return 0;
    struct Row {
        int lo, hi, note;
    };
    // Some rows share edge values, and the first match wins. Y 114 therefore gives 40, not 45, and
    // Y 34 gives 59, not 64.
    static constexpr Row rows[] = {{114, 134, 40}, {95, 115, 45}, {74, 94, 50},
                                   {54, 74, 55},   {34, 54, 59},  {14, 34, 64}};
    for (const Row &r : rows)
        if (Y >= r.lo && Y <= r.hi)
            return r.note;
    return 0;
}

// ------------------------------------------------------------------ fret window

int walkFretWindow(FretWindow &w, bool keepPos, int fretdis, int moct)
{
    const int topEdge = w.dir == 1 ? 750 : 650;
    const int bottomEdge = w.dir == 1 ? 0 : -30;
    if (!keepPos) {
        w.lo += CellStep * w.dir;
        w.hi = w.lo + fretdis;
    }
    w.firstpos = false;
    // Puts the window at 30 * steps and turns it upward: 2 steps start at 60, 10 steps at 300.
    auto restart = [&](int steps) {
        w.lo = 0;
        w.dir = 1;
        w.lo += 30 * steps;
        w.hi = w.lo + fretdis;
    };
    // Running off the top raises the octave until it is 24, then starts again at 0 in the same
    // octave. With fretdis 150 and moct 0, lo 560 steps to 610, hi 760 passes 750, and the window
    // restarts at 60..210 with moct 12.
    if (w.hi > topEdge) {
        if (moct == 12 || moct == 0) {
            moct += 12;
            restart(2);
        } else if (moct == 24) {
            w.lo = 0;
            w.hi = fretdis;
        }
    } else if (w.hi <= 170) {
        if (moct == 12 || moct == 24) {
            moct -= 12;
            restart(10);
        }
        // Reached without a restart only when no octave is left to drop; the window then jumps to
        // the high end.
        if (w.lo < bottomEdge) {
            w.lo = 480;
            w.hi = 480 + fretdis;
        }
    }
    if (w.lo == 0) {
        w.firstpos = true;
        w.hi = fretdis;
    }
    return moct;
}

std::vector<Cell> chooseVoicing(const fretTable &t, const bool (&stringOk)[7], int lo, int hi,
                                bool spread)
{
    // Counts shown classes over the whole table, including cells outside lo..hi or on strings that
    // may not sound. While such a class has no string, spread doubles nothing.
    pcset shownClasses = 0;
    forEachCell(t, [&](int pc, int s, const TPointS &) {
        if (t[pc]->shown[s])
            pcAdd(shownClasses, pc);
    });
    std::vector<Cell> cells;
    bool usedString[7] = {};
    pcset usedClasses = 0;
    forEachCell(t, [&](int pc, int s, const TPointS &p) {
        if (!stringOk[s] || p.x < lo || p.x > hi || !t[pc]->shown[s] || usedString[s])
            return;
        if (spread) {
            if (pcHas(usedClasses, pc))
                return;
            pcAdd(usedClasses, pc);
            // Every shown class has a string: the next ones may double.
            if (usedClasses == shownClasses)
                usedClasses = 0;
        }
        // Claimed only after the spread test, so a cell refused as a double leaves its string free
        // for a later class.
        usedString[s] = true;
        cells.push_back({pc, s});
    });
    return cells;
}

// ------------------------------------------------------------------ recording

int sectionStart(int style, int j, int n)
{
    // Whole-number division: n 100 gives 125, while n 3 stays 3.
    const int longer = n + n / 4;
    bool isLong = false;
    switch (style) {
    case 1: isLong = j % 2 == 0; break;
    case 2: isLong = j % 3 == 0; break;
    case 3: isLong = j % 3 != 2; break;
    default: break;
    }
    // The start is the section number times one length, not a sum of earlier sections. In style 1
    // with n 100, sections 1, 2 and 3 start at 100, 250 and 300.
    return j * (isLong ? longer : n);
}

// Only 250 itself keeps its value; other multiples of 250 give 0, and -10 gives 240.
int snapPosition(int clock) { return clock == 250 ? 250 : ((clock % 250) + 250) % 250; }

int snapTime(int k, int clock, int loop)
{
    if (loop < 1)
        loop = 1;
    // Past the second 250 steps the pattern repeats at every further 250.
    const int lap = clock >= 1 ? (clock - 1) / 250 : 0;
    // For k 10, clock 600 and loop 400, lap is 2 and 510 wraps to 110. Clock 250 still belongs to
    // lap 0.
    return (k + 250 * lap) % loop;
}

}  // namespace fret
