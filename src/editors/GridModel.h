#pragma once
// The Grid's model without widgets: row and column geometry, the "X" mark row, the body cells
// the players write, the harmony note sets, and (GridEdits.cpp) every edit of a stored list the
// Grid makes, its note-off searches and its undo. The window gathers control state into the
// small structs below and calls these; the tests call them directly.
#include "midi/layout.h"
#include "shared/Shared.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace grid {

constexpr int rowcount = 148;       // row 0 is the mark row
constexpr int firstnoterow = 11;    // rows 0..10 are never notes
constexpr int maxmarkcol = 71;      // marks beyond this column never count
constexpr int32_t parkadd = 5000;   // a removed note-on waits here beyond the loop end
constexpr int32_t parkhole = 6000;  // the note-off of a note cut out with its hole
constexpr chanset32 allbut10 = 130046;

// Row of note n (1..148); 0 for a note outside the table.
int rownote(int n);
// The note among 29..112 shown in row r (the last match), 0 when none.
int noteatrow(int r);
// Name shown in the pitch column of row r (rows 1..100), empty below.
std::string rowname(int r, bool flats);
// Columns of the roll for a section length.
inline int columncount(int numinloop) { return std::max(0, numinloop) + 8; }
struct Sizes {
    int gridwidth = 0, windowwidth = 0;
};
// Widths after a refresh (the final 20 px included).
Sizes sizes(int cols);

// Pitch class of v by columns 2..6 of the voicing table, then v - 12, then v + 12 (the
// entry + 12 and entry - 12 scans of the shape edits); 0 when none.
int classwide(const voicetable &t, int v);

// ---------------------------------------------------------------- the mark row

struct Marks {
    std::vector<uint8_t> x;  // by column: 1 = "X"
    std::bitset<72> colx;
    int frst = 0, lst = 0;
    int hmv = 0;

    int cols() const { return int(x.size()); }
    void resize(int cols) { x.resize(size_t(std::max(cols, 1)), 0); }
    bool cell(int c) const { return c >= 0 && c < cols() && x[size_t(c)]; }
    // The mark row read at a step: column c mod the section length (no mark below 1).
    bool markedat(int64_t pos, int numinloop) const;
    void set(int c, bool on);
    void toggle(int c) { set(c, !cell(c)); }
    // colx from the cells (1..71), lst the highest, frst the lowest at least 2 below lst.
    void rebuild();
    void clear();  // "Clear 'X'": cells and colx; frst, lst, hmv kept
    // H.Mark: the next pattern of the cycle.
    void hmark();
    void rotate(bool right);
};

// ---------------------------------------------------------------- body cells

// What the players write while they sound notes: stored densely by (column, row), cleared by
// the cells written since the last clear.
class Cells {
public:
    void resize(int cols);
    int cols() const { return cols_; }
    void write(int col, int row, const std::string &text);
    const std::string &at(int col, int row) const;
    void clear();
    // Clears the written cells of column col and after, telling f each one; costs the cells
    // written, not the grid.
    template <class F>
    void clearfrom(int col, F f)
    {
        size_t keep = 0;
        for (int i : written_) {
            if (i / rowcount >= col) {
                text_[size_t(i)].clear();
                f(i / rowcount, i % rowcount);
            } else {
                written_[keep++] = i;
            }
        }
        written_.resize(keep);
    }
    size_t written() const { return written_.size(); }
    template <class F>
    void eachwritten(F f) const
    {
        for (int i : written_)
            f(i / rowcount, i % rowcount);
    }

private:
    int cols_ = 0;
    std::vector<std::string> text_;
    std::vector<int> written_;
};

// The cell a played note lands in: column (time - from) mod section, row of its pitch;
// false for a muted note, a note without row, or a section length below 1.
bool notecell(int32_t time, int note, int32_t from, int numinloop, int cols, int &col, int &row);

// ---------------------------------------------------------------- harmony sets

// Octave expansion upward scan from 20 to 120 (+12, +24, -12, -24; and +-48 when wide).
void expand(noteset &s, bool wide = false);
// The Main list's note-ons up to the loop end, channel not 10 nor skipchan, pitch 30..127.
noteset origfrom(midifpointer head, int32_t loop, int skipchan);
struct AccSets {
    noteset orig, origall;
};
// "H. To Acc/Section": first section into orig, whole loop into origall; both expanded.
AccSets accsets(midifpointer acc, int32_t numinloop, int32_t loop);
// Snaps f to the set: +-1..11 in orig (up first), then +-12..33 with wide, then +-1..11 in all.
int snap(int f, const noteset &orig, const noteset &all, bool wide);
// Snap of movecut: +-1..11 in orig only, f unchanged when none.
int snapnear(int f, const noteset &orig);

}  // namespace grid
