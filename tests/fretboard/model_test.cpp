// The fretboard's rules without the window: layouts, retuning, names, hit tests, the walking
// fret window, the voicing choice and the recording times.
#include "fretboard/FretModel.h"
#include "mainwindow/ChordLib.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// The values are the 1-based class numbers, D 1 up to C# 12, and also serve as indexes into the
// position table. That is why normalTable is read with pc - 1 while fretTable is read with pc.
enum : int { D = 1, Ds, E, F, Fs, G, Gs, A, As, B, C, Cs };

pcset classes(std::initializer_list<int> l)
{
    // The sum starts from 0, which is the empty set; the cases below pass a plain 0 for a chord
    // without notes.
    pcset s = 0;
    for (int pc : l)
        pcAdd(s, pc);
    return s;
}

// x of each class on strings 1..6 in the normal layout, D first.
constexpr int normalTable[12][6] = {
    {450, 100, 300, 550, 200, 450}, {500, 150, 350, 0, 250, 500}, {550, 200, 400, 50, 300, 550},
    {0, 250, 450, 100, 350, 0},     {50, 300, 500, 150, 400, 50}, {100, 350, 550, 200, 450, 100},
    {150, 400, 0, 250, 500, 150},   {200, 450, 50, 300, 550, 200}, {250, 500, 100, 350, 0, 250},
    {300, 550, 150, 400, 50, 300},  {350, 0, 200, 450, 100, 350}, {400, 50, 250, 500, 150, 400},
};

// A position table of its own, so tests never touch the program's.
struct Board {
    // The board owns the twelve records and t only points into them, so a copied Board would still
    // refer to the first one's records.
    std::array<keyposrec, 12> recs{};
    fretTable t;
    Board()
    {
        // The pointers must be in place before normalposneck, since the layout is stored in the
        // records reached through them. Entry 0 is not set here; loops over the table start at 1.
        for (int pc = 1; pc <= 12; ++pc)
            t[pc] = &recs[static_cast<size_t>(pc - 1)];
        fret::normalposneck(t);
    }
    // Writes all 72 flags, false as well as true, so a second call replaces the earlier chord
    // instead of adding to it.
    void showAll(pcset chord)
    {
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                t[pc]->shown[s] = pcHas(chord, pc);
    }
};
}  // namespace

TEST(FretLayout, NormalAndMirroredTables)
{
    struct Case {
        const char *what;
        bool neck, strings;
    };
    // The two inversions act on separate axes: the neck one turns x into 550 - x, the string one
    // turns y into 100 - y. D on string 1 goes from (450, 0) to (100, 0), (450, 100) or, with
    // both, (100, 100).
    for (const Case c : {Case{"normal", false, false}, Case{"neck", true, false},
                         Case{"strings", false, true}, Case{"both", true, true}}) {
        Board b;
        if (c.neck)
            fret::invertneckposneck(b.t);
        if (c.strings)
            fret::invertstringsposneck(b.t);
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s) {
                const int x = normalTable[pc - 1][s - 1];
                EXPECT_EQ(b.t[pc]->pos[s].x, c.neck ? 550 - x : x) << c.what << " " << pc << "/" << s;
                EXPECT_EQ(b.t[pc]->pos[s].y, c.strings ? 100 - 20 * (s - 1) : 20 * (s - 1))
                    << c.what << " " << pc << "/" << s;
            }
    }
}

// The fret is x / 50 + 1 in the normal layout. D on string 1 lies at x 450, fret 10, and the open
// string is 64, giving 74; on string 4 it lies at x 550, fret 12, and 50 + 12 gives 62.
TEST(FretLayout, StandardNotesAreOpenNotePlusFret)
{
    const int rowD[6] = {74, 62, 62, 62, 50, 50};
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(fret::standardNote(D, s), rowD[s - 1]) << s;
    // The open string's class sits at fret 12; fret 1 is one above the open note.
    EXPECT_EQ(fret::standardNote(E, 1), 76);
    EXPECT_EQ(fret::standardNote(F, 1), 65);
    EXPECT_EQ(fret::standardNote(F, 6), 41);
}

// A retuning step pushes one class over the end of the string, and retuneStep reports that class
// with the octave its note jumps. Tuning E up to F moves F from fret 1 to fret 12, hence +12;
// tuning down to D# moves E from fret 12 to fret 1, hence -12. Steps run 0 to 11 in a circle, so 0
// and 11 are neighbours and not eleven steps apart.
TEST(FretTuning, StepsAcrossTheWrapInBothOrientations)
{
    struct Case {
        const char *what;
        bool invertNeck;
        int from, to;
        int pc, delta;
        const char *name;
    };
    // String 1 (E). Normal: x 0 is fret 1 (F), x 550 fret 12 (E); inverted the other way.
    const std::vector<Case> cases = {
        {"up from 0", false, 0, 1, F, 12, "F"},
        {"11 after 0 is a step down", false, 0, 11, E, -12, "D#"},
        {"0 after 11 is a step up", false, 11, 0, E, 12, "E"},
        {"down from 2", false, 2, 1, Fs, -12, "F"},
        {"inverted up lowers", true, 0, 1, E, -12, "D#"},
        {"inverted 11 after 0 raises", true, 0, 11, F, 12, "F"},
        {"inverted 0 after 11", true, 11, 0, F, -12, "E"},
    };
    for (const Case &c : cases) {
        Board b;
        if (c.invertNeck)
            fret::invertneckposneck(b.t);
        // Bring the string to its `from` step as the handler leaves it.
        fret::resetString(b.t, 1, c.invertNeck, false);
        // rotateString counts from the home layout, so the reset has to come first; the inverted
        // neck must already be in the table and be passed to the reset as well.
        fret::rotateString(b.t, 1, c.from);
        int16_t last = static_cast<int16_t>(c.from);
        // last is taken by reference and must hold the previous step on entry, because the
        // direction is found by comparing it with the new one. The call leaves the new step in it,
        // ready for the next change.
        const fret::RetuneChange ch = fret::retuneStep(b.t, 1, last, c.to, c.invertNeck);
        EXPECT_EQ(ch.pc, c.pc) << c.what;
        EXPECT_EQ(ch.delta, c.delta) << c.what;
        EXPECT_EQ(last, c.to) << c.what;
        EXPECT_EQ(fret::stringName(1, c.to, c.invertNeck), c.name) << c.what;
    }
    // Six steps are half the circle, so E reaches A# whether the steps raise or lower the string.
    EXPECT_EQ(fret::stringName(1, 6, false), "A#");
    EXPECT_EQ(fret::stringName(1, 6, true), "A#");
    EXPECT_EQ(fret::stringName(5, 2, false), "B");
    EXPECT_EQ(fret::stringName(6, 1, true), "D#");
}

TEST(FretTuning, RotationMovesEveryCellOfTheString)
{
    Board b;
    // Each rotation step takes 50 from x, and what falls below 0 comes back at the far end, 600
    // higher. With one step F goes 0, -50, 550, and D goes 450 to 400.
    fret::resetString(b.t, 1, false, false);
    fret::rotateString(b.t, 1, 1);
    // Tuned to F: F wraps to fret 12, E steps to fret 11, the other strings stay.
    EXPECT_EQ(b.t[F]->pos[1].x, 550);
    EXPECT_EQ(b.t[E]->pos[1].x, 500);
    EXPECT_EQ(b.t[D]->pos[1].x, 400);
    EXPECT_EQ(b.t[F]->pos[2].x, 250);
    // Inverted strings: string 1 is the bottom row.
    fret::resetString(b.t, 1, true, true);
    EXPECT_EQ(b.t[F]->pos[1].x, 550);
    EXPECT_EQ(b.t[F]->pos[1].y, 100);
    // Eleven steps take off 550, which on a circle of 600 equals adding 50: F at 550 lands on 0
    // and E at 0 lands on 50. The row is untouched.
    fret::rotateString(b.t, 1, 11);
    EXPECT_EQ(b.t[F]->pos[1].x, 0);
    EXPECT_EQ(b.t[E]->pos[1].x, 50);
}

TEST(FretNames, CellNamesFromLettersOrDegreeCodes)
{
    // The names come from global tables, so they are filled and keyed here before the first
    // lookup. Code 10 puts the first degree on D, class 1.
    fillNameTables();
    proconvch(10);
    EXPECT_EQ(fret::cellName(Ds, true, false, false), "D#");
    EXPECT_EQ(fret::cellName(Ds, true, true, false), "Eb");
    // Letter names are padded to two characters, so a natural carries a trailing blank; the degree
    // names below carry theirs in front.
    EXPECT_EQ(fret::cellName(D, true, false, false), "D ");
    const char *plain[12] = {" 1", "b2", " 2", "b3", " 3", " 4", "b5", " 5", "b6", " 6", "b7", " 7"};
    const char *sharp[12] = {" 1", "#1", " 2", "#2", " 3", " 4", "#4", " 5", "#5", " 6", "#6", " 7"};
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(fret::cellName(i, false, false, false), plain[i - 1]) << i;
        EXPECT_EQ(fret::cellName(i, false, false, true), sharp[i - 1]) << i;
    }
    // drawnClass adds the key offset and setClass takes it off again, both wrapping within 1 to
    // 12: 3 + 10 = 13 becomes 1, and 11 - 10 = 1. Their flags have opposite senses: true applies
    // the offset in drawnClass but suppresses it in setClass.
    EXPECT_EQ(fret::drawnClass(1, 10, true), 11);
    EXPECT_EQ(fret::drawnClass(3, 10, true), 1);
    EXPECT_EQ(fret::drawnClass(3, 10, false), 3);
    EXPECT_EQ(fret::setClass(11, false, 10), 1);
    EXPECT_EQ(fret::setClass(11, true, 10), 11);
}

// Puts three known rows at the head of the global chord library for each test. The library and its
// row count are saved first and put back afterwards, so other tests in the same program see their
// own chords.
class FretNaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLib = chordlib;
        savedNum = libnum;
        fillNameTables();
        proconvch(10);
        // Rows 1 and 3 hold the same major triad under two names.
        auto row = [](int r, pcset first, const char *name) {
            // The row is cleared first so nothing of its former chord remains. Only the form on D
            // is written; rotateLibRow derives the other roots from it, which is how E G# B is
            // later found in a row given as D F# A.
            chordlib[r] = llmajorrec{};
            chordlib[r].majorset[1] = first;
            chordlib[r].majorid = name;
            rotateLibRow(chordlib[r]);
        };
        row(1, classes({D, Fs, A}), "M ");
        row(2, classes({D, F, A}), "m ");
        row(3, classes({D, Fs, A}), "maj ");
        // This is the count handed to nameChord, so the search covers the three rows above and no
        // other library chord can win.
        libnum = 3;
    }
    void TearDown() override
    {
        chordlib = savedLib;
        libnum = savedNum;
        fillNameTables();
    }
    Array1<llmajorrec, 128> savedLib;
    int16_t savedNum = 0;
};

// In degree display the root is counted from the key with wrapping: E is class 3, so offset 2
// gives degree entry 1 (I, code 10), and offset 9 gives 3 - 9 + 12 = 6 (IV, code 50). Captions pad
// the root to four characters before the row's name. A set in no row leaves the caption empty and
// the code 0.
TEST_F(FretNaming, LastMatchingRowNamesTheChord)
{
    struct Case {
        const char *what;
        pcset set;
        bool letters, flats;
        int root;
        bool found;
        std::string caption;
        int rootCode;
    };
    const std::vector<Case> cases = {
        {"rows 1 and 3: row 3 names it", classes({E, Gs, B}), true, false, 0, true, "E   maj ", 65},
        {"flat root name", classes({Ds, G, As}), true, true, 0, true, "Eb  maj ", 70},
        {"minor row", classes({A, C, E}), true, false, 0, true, "A   m ", 40},
        {"degree display: the root counted from the key", classes({E, Gs, B}), false, false, 2,
         true, "I   maj ", 10},
        {"degree display: fourth degree", classes({E, Gs, B}), false, false, 9, true, "IV  maj ",
         50},
        {"in no row", classes({D, Ds, E}), true, false, 0, false, "", 0},
        {"empty", 0, true, false, 0, false, "", 0},
    };
    for (const Case &c : cases) {
        const fret::ChordName n = fret::nameChord(c.set, libnum, c.letters, c.flats, c.root);
        EXPECT_EQ(n.found, c.found) << c.what;
        EXPECT_EQ(n.caption, c.caption) << c.what;
        EXPECT_EQ(n.rootCode, c.rootCode) << c.what;
    }
}

TEST_F(FretNaming, RootCodeRekeysTheDegreeTable)
{
    // Each entry is the degree code that D, class 1, has when the root is the key: for A, D is the
    // fourth degree, 40. There is no 35, because the third and fourth degrees are neighbours.
    // Entry 0 only fills the unused index.
    const int codes[13] = {0, 10, 70, 65, 60, 55, 50, 45, 40, 30, 25, 20, 15};
    for (int root = 1; root <= 12; ++root) {
        EXPECT_EQ(fret::rootCode(root), codes[root]) << root;
        // Keying the table with the root's own code must bring the first degree back to that root,
        // which ties rootCode and proconvch together.
        proconvch(fret::rootCode(root));
        EXPECT_EQ(degnames[root], "10") << "root " << root << " carries the first degree";
    }
}

// Sharps are chosen when a flatted degree, a code ending in 5, sounds with the class above it but
// without the class below. In the first case G is 25, G# is present and F# is absent, so G is
// spelled as a raised second. A present lower neighbour blocks that, as its letter is already
// taken.
TEST_F(FretNaming, SharpsChosenByAFlattedCodeWithItsUpperNeighbour)
{
    proconvch(fret::rootCode(E));  // E 10, F 15, F# 20, G 25, G# 30, ...
    struct Case {
        const char *what;
        pcset chord;
        bool sharps;
    };
    const std::vector<Case> cases = {
        {"G (25) with G#, without F#", classes({E, G, Gs, B}), true},
        {"G with F# below", classes({E, Fs, G, Gs}), false},
        {"F (15) with F#", classes({E, F, Fs}), false},
        {"F (15) with F#, without E", classes({F, Fs, A}), true},
        {"no flatted code", classes({E, Gs, B}), false},
        // No wrap: D (65) has no lower neighbour, so C# below it does not count.
        {"D with D#, C# not below", classes({Cs, D, Ds}), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fret::chooseSharps(c.chord), c.sharps) << c.what;
}

// Neighbouring classes should not share a letter. D with D# therefore turns to flats (D, Eb) and
// D# with E to sharps (D#, E), whatever the setting was. C# goes either way: sharps beside D,
// flats beside C. A chord without such a pair keeps the setting it came with.
TEST(FretNames, CalculatedSpellingAndCloseText)
{
    struct Case {
        pcset chord;
        bool flats, after;
    };
    const std::vector<Case> cases = {
        {classes({Ds, E}), true, false},   {classes({D, Cs}), true, false},
        {classes({D, Ds}), true, true},    {classes({D, Ds}), false, true},
        {classes({C, Cs}), false, true},   {classes({Ds, E}), false, false},
        {classes({D, Fs, A}), false, false}, {classes({D, Fs, A}), true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fret::calculatedFlats(c.chord, c.flats), c.after) << c.chord << " " << c.flats;

    fillNameTables();
    proconvch(10);
    // Each class takes three characters, in class order and without a separator, so D, D# and A
    // give nine characters including the trailing blank.
    EXPECT_EQ(fret::closeText(classes({D, Ds, A}), true, false, 0), "D  D# A  ");
    EXPECT_EQ(fret::closeText(classes({D, Ds, A}), true, true, 0), "D  Eb A  ");
    // Degree display: class 3 with the key offset 2 reads entry 1.
    EXPECT_EQ(fret::closeText(classes({E}), false, false, 2), "10 ");
    EXPECT_EQ(fret::closeText(0, true, false, 0), "");
}

TEST(FretHits, PointerWindowsOfTheSevenPointers)
{
    struct Case {
        int pointer, lo, hi;  // X range for the cell at x 100
    };
    // The string pointers' windows are 50 wide and shift left by 3 per pointer: 118, 115, down to
    // 103. Being as wide as the cell spacing, they join without a gap. The real pointer's window
    // is 49 wide, so X 171 lies between the cells at 100 and 150.
    const std::vector<Case> cases = {{0, 122, 170}, {1, 118, 167}, {2, 115, 164}, {3, 112, 161},
                                     {4, 109, 158}, {5, 106, 155}, {6, 103, 152}};
    for (const Case &c : cases) {
        // String pointer k reads the row drawn k-th from the top; the real pointer its own Y.
        const int y = c.pointer == 0 ? 40 : 20 * (c.pointer - 1);
        // String pointers take their row from their number, so Y is passed as 0 for them. The real
        // pointer gets 56, the first Y that hits the row at 40.
        const int Y = c.pointer == 0 ? 56 : 0;
        EXPECT_TRUE(fret::pointerHits(c.pointer, 100, y, c.lo, Y)) << c.pointer;
        EXPECT_TRUE(fret::pointerHits(c.pointer, 100, y, c.hi, Y)) << c.pointer;
        EXPECT_FALSE(fret::pointerHits(c.pointer, 100, y, c.lo - 1, Y)) << c.pointer;
        EXPECT_FALSE(fret::pointerHits(c.pointer, 100, y, c.hi + 1, Y)) << c.pointer;
        // A string pointer must miss the rows directly above and below its own; the real pointer
        // has its vertical limits checked separately after the loop.
        if (c.pointer > 0) {
            EXPECT_FALSE(fret::pointerHits(c.pointer, 100, y + 20, c.lo, Y)) << c.pointer;
            EXPECT_FALSE(fret::pointerHits(c.pointer, 100, y - 20, c.lo, Y)) << c.pointer;
        }
    }
    // The real pointer's rows: y + 16 .. y + 34.
    EXPECT_TRUE(fret::pointerHits(0, 0, 20, 30, 36));
    EXPECT_TRUE(fret::pointerHits(0, 0, 20, 30, 54));
    EXPECT_FALSE(fret::pointerHits(0, 0, 20, 30, 35));
    EXPECT_FALSE(fret::pointerHits(0, 0, 20, 30, 55));
    // Both ends of the band, 15 and 135, belong to it.
    EXPECT_TRUE(fret::inBand(15));
    EXPECT_TRUE(fret::inBand(135));
    EXPECT_FALSE(fret::inBand(14));
    EXPECT_FALSE(fret::inBand(136));
}

TEST(FretHits, ClickBoxesAndTheOpenStrip)
{
    // The edit box spans x + 34 to x + 65 and y + 17 to y + 33, so clicks between cells edit
    // nothing. The sound box is larger, x + 21 to x + 71 and y + 15 to y + 35.
    EXPECT_TRUE(fret::editHits(50, 20, 84, 37));
    EXPECT_TRUE(fret::editHits(50, 20, 115, 53));
    EXPECT_FALSE(fret::editHits(50, 20, 83, 40));
    EXPECT_FALSE(fret::editHits(50, 20, 116, 40));
    EXPECT_FALSE(fret::editHits(50, 20, 100, 54));
    EXPECT_TRUE(fret::clickSoundHits(50, 20, 71, 35));
    EXPECT_TRUE(fret::clickSoundHits(50, 20, 121, 55));
    // Neighbouring sound boxes meet at the border.
    EXPECT_TRUE(fret::clickSoundHits(0, 20, 71, 40) && fret::clickSoundHits(50, 20, 71, 40));
    EXPECT_FALSE(fret::clickSoundHits(50, 20, 70, 40));
    // A press on the name box, X up to 20, is moved to 600. That is 50 past the cell at x 550 and
    // so inside its edit box, which lets the name stand for the cell at the far end.
    EXPECT_EQ(fret::pressX(20), 600);
    EXPECT_EQ(fret::pressX(21), 21);

    struct Case {
        int X, Y, note;
    };
    // The rows probe both sides of the borders between strings: 94 still gives 50 and 95 gives 45,
    // while 114 already belongs to the lowest string. Outside Y 14 to 134, or from X 26 on, there
    // is no open note and the result is 0.
    const std::vector<Case> strip = {{21, 114, 40}, {21, 134, 40}, {21, 115, 40}, {21, 95, 45},
                                     {21, 94, 50},  {21, 74, 50},  {21, 73, 55},  {21, 54, 55},
                                     {21, 53, 59},  {21, 34, 59},  {21, 33, 64},  {21, 14, 64},
                                     {21, 13, 0},   {21, 135, 0},  {26, 60, 0},   {25, 60, 55}};
    for (const Case &c : strip)
        EXPECT_EQ(fret::openStripNote(c.X, c.Y), c.note) << c.X << "," << c.Y;
}

// A step moves the window by 50 in the direction dir, and leaving the neck also changes the
// octave. From 500..720 upward the end would be 770, past 750, so the walk restarts at 60 one
// octave higher, or at 0 when already at 24. In each result hi is lo + 220, the width passed in.
TEST(FretWindowWalk, TheCasesOfTheWalk)
{
    struct Case {
        const char *what;
        bool keep;
        int lo, hi, dir, moct;
        int lo2, hi2, dir2, moct2;
        bool first;
    };
    const std::vector<Case> cases = {
        {"first chord: 0..0 is past the low end", true, 0, 0, 1, 12, 300, 520, 1, 0, false},
        {"kept position stays", true, 300, 520, 1, 0, 300, 520, 1, 0, false},
        {"past 750 with N: H, 60..280", false, 500, 720, 1, 12, 60, 280, 1, 24, false},
        {"past 750 with L: N", false, 500, 720, 1, 0, 60, 280, 1, 12, false},
        {"past 750 with H: 0..220", false, 500, 720, 1, 24, 0, 220, 1, 24, true},
        {"a step up the neck", false, 100, 320, 1, 12, 150, 370, 1, 12, false},
        {"a step down the neck", false, 100, 320, -1, 12, 50, 270, -1, 12, false},
        {"down past the low end with H: N, 300", false, 0, 220, -1, 24, 300, 520, 1, 12, false},
        {"down past the low end with L wraps to 480", false, 0, 220, -1, 0, 480, 700, -1, 0, false},
        {"down to 0 starts the neck", false, 50, 270, -1, 12, 0, 220, -1, 12, true},
        {"down past 650 runs past the top", false, 700, 920, -1, 12, 60, 280, 1, 24, false},
    };
    for (const Case &c : cases) {
        // firstpos starts false, so a true afterwards was set by the call; it is expected in the
        // two cases where the window arrives at 0.
        fret::FretWindow w{c.lo, c.hi, c.dir, false};
        // The window is changed in place, while the new octave comes back as the return value and
        // must be stored by the caller.
        const int m = fret::walkFretWindow(w, c.keep, 220, c.moct);
        EXPECT_EQ(w.lo, c.lo2) << c.what;
        EXPECT_EQ(w.hi, c.hi2) << c.what;
        EXPECT_EQ(w.dir, c.dir2) << c.what;
        EXPECT_EQ(m, c.moct2) << c.what;
        EXPECT_EQ(w.firstpos, c.first) << c.what;
    }
}

TEST(FretVoicing, OneCellPerStringInsideTheWindow)
{
    Board b;
    b.showAll(classes({D, Fs, A}));
    using V = std::vector<fret::Cell>;
    // Strings count from 1, so element 0 is only a filler.
    const bool all[7] = {false, true, true, true, true, true, true};
    // 300..520 holds D on 1, 3, 6; F# on 2, 3, 5; A on 2, 4.
    EXPECT_EQ(fret::chooseVoicing(b.t, all, 300, 520, false),
              (V{{D, 1}, {D, 3}, {D, 6}, {Fs, 2}, {Fs, 5}, {A, 4}}));
    // Spread: each class once before any doubles; the pass ends with strings 3, 5, 6 silent.
    EXPECT_EQ(fret::chooseVoicing(b.t, all, 300, 520, true), (V{{D, 1}, {Fs, 2}, {A, 4}}));
    // With string 1 switched off D loses that cell, and no other class takes it over; the
    // remaining choices stay the same.
    const bool no1[7] = {false, false, true, true, true, true, true};
    EXPECT_EQ(fret::chooseVoicing(b.t, no1, 300, 520, false),
              (V{{D, 3}, {D, 6}, {Fs, 2}, {Fs, 5}, {A, 4}}));
    // A doubled class after every class has a string.
    b.showAll(classes({D, A}));
    // A doubles just once: its cells on strings 4 to 6 also lie inside 0..550, yet they stay
    // silent, since A counts as used again after string 3.
    EXPECT_EQ(fret::chooseVoicing(b.t, all, 0, 550, true),
              (V{{D, 1}, {A, 2}, {A, 3}}))
        << "D takes string 1, A string 2 (all classes used), then A may double on 3";
    // Cells outside the window or not shown are never chosen.
    EXPECT_TRUE(fret::chooseVoicing(b.t, all, 600, 700, false).empty());
}

TEST(FretRecording, SectionStartsAndSnapTimes)
{
    struct Case {
        int style, j, start;
    };
    // Sections of 32 steps; the longer step is 40.
    const std::vector<Case> cases = {{0, 0, 0},  {0, 1, 32}, {0, 2, 64},  {1, 1, 32}, {1, 2, 80},
                                     {2, 1, 32}, {2, 2, 64}, {2, 3, 120}, {3, 2, 64}, {3, 1, 40},
                                     {3, 3, 120}};
    for (const Case &c : cases)
        EXPECT_EQ(fret::sectionStart(c.style, c.j, 32), c.start) << c.style << "/" << c.j;

    // A position of 250 is kept as it is, while larger ones are reduced to their remainder by 250,
    // so 500 gives 0 and 251 gives 1.
    EXPECT_EQ(fret::snapPosition(250), 250);
    EXPECT_EQ(fret::snapPosition(500), 0);
    EXPECT_EQ(fret::snapPosition(251), 1);
    EXPECT_EQ(fret::snapPosition(100), 100);
    // Times fall back to the last point of a grid that starts at the first argument and repeats
    // every 250: from 50 the points are 300, 550 and so on, so 500 gives 300. The result is
    // wrapped by the loop length, which brings 1100 to 50.
    EXPECT_EQ(fret::snapTime(50, 100, 1000), 50);
    EXPECT_EQ(fret::snapTime(50, 300, 1000), 300);
    EXPECT_EQ(fret::snapTime(50, 500, 1000), 300);
    EXPECT_EQ(fret::snapTime(50, 600, 1000), 550);
    EXPECT_EQ(fret::snapTime(50, 1100, 1000), 50);
    EXPECT_EQ(fret::snapTime(50, 300, 0), 0) << "a loop of 0 reads as 1";
}
