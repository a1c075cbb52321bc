/*
 * Filters the chord library's scale rows around a note set and turns the matches into list text,
 * cell colours and window sizes. build() walks scaleRows() and the twelve transpositions, and
 * pushes an entry and its text together for each match, so one index names the same row in both
 * vectors. convToString() and rowColours() must visit notes in the same order, which LETTERORDER
 * fixes for letter display, or colours land on the wrong notes.
 */
#include "generator/KeyPickModel.h"

#include "generator/GenEngine.h"
#include "mainwindow/Spelling.h"

#include <algorithm>
#include <bit>

namespace keypick {
namespace {

int members(pcset s) { return std::popcount(static_cast<unsigned>(s & ALLCLASSES)); }
bool inside(pcset a, pcset b) { return (a & ~b & ALLCLASSES) == 0; }

// Letter display visits A upwards: classes 8..12, then 1..7.
constexpr int LETTERORDER[12] = {8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7};

// Trailing blanks of a row by builder, for rows 1..5 / rows 79.. with Library1 / with Library2.
int trailing(Builder b, int row, bool library2)
{
    static const int T[3][3] = {{22, 19, 21}, {23, 22, 20}, {24, 23, 21}};
    const int i = b == Builder::NKeys ? 0 : b == Builder::Neighboring ? 1 : 2;
    return T[i][row <= 5 ? 0 : library2 ? 2 : 1];
}

}  // namespace

const std::vector<int> &scaleRows()
{
    static const std::vector<int> rows = [] {
        std::vector<int> v{1, 2, 3, 4, 5};
        for (int r = 79; r <= 122; ++r)
            v.push_back(r);
        return v;
    }();
    return rows;
}

pcset entrySet(Entry e)
{
    if (e.row < 1 || e.row > 128 || e.trans < 1 || e.trans > 12)
        return 0;
    return chordlib[e.row].majorset[e.trans];
}

bool qualifies(Builder b, int row, pcset S, pcset V, pcset H)
{
    // Counts only notes of S missing from V; notes of V that S lacks don't matter. S = {1, 3, 5}
    // with V = {1, 3} gives one.
    const bool oneOut = members(pcset(S & ~V)) == 1;
    switch (b) {
    case Builder::NKeys: {
        const bool rel = inside(V, S) || inside(S, V) || (row >= 79 && oneOut);
        // An empty H passes here, because the empty set lies inside every S.
        return rel && (inside(H, S) || inside(S, H));
    }
    case Builder::Neighboring:
        return oneOut || inside(S, V) || inside(V, S);
    case Builder::Modify:
        // With eight or more notes V is narrowed to scales inside it; with seven or fewer, S must
        // contain V.
        return members(V) >= 8 ? inside(S, V) : inside(V, S);
    }
    return false;
}

std::string convToString(pcset S, bool cal)
{
    std::string t;
    if (letmode) {
        if (cal)
            GenEngine::calcspelling(S);
        for (int pc : LETTERORDER)
            if (pcHas(S, pc))
                t += useflats ? flatnames[pc] : sharpnames[pc];
    } else {
        for (int pc = 1; pc <= 12; ++pc)
            if (pcHas(S, pc))
                t += GenEngine::degtext(degnames[pc], true) + " ";
    }
    return t;
}

std::string rowText(Builder b, int row, int k, const KeyPickEnv &env)
{
    const pcset S = entrySet({uint8_t(row), uint8_t(k)});
    std::string t = convToString(S, env.cal);
    t += "  ";
    t += b == Builder::Modify ? "- " : "-";
    t += GenEngine::rootname(GenEngine::transroot(k));
    t += chordlib[row].majorid;
    t += std::string(size_t(trailing(b, row, env.library2)), ' ');
    return t;
}

void rowColours(pcset S, pcset shown, const KeyPickEnv &env, Array1<TColor, CELLS> &cells)
{
    int c = 0;
    for (int i = 0; i < 12; ++i) {
        const int pc = letmode ? LETTERORDER[i] : i + 1;
        if (!pcHas(S, pc))
            continue;
        // The cell number advances only for notes in S: in letter display, S = {1, 8} puts class 8
        // in cell 1 and class 1 in cell 2.
        if (++c > CELLS)
            break;
        TColor col = pcHas(shown, pc) ? (env.dark ? clWhite : clBlack) : (env.dark ? clAqua : clRed);
        if (env.override && pcHas(env.overrideSet, pc))
            col = clBlue;
        cells[c] = col;
    }
}

Size sizeFor(int rows)
{
    if (rows > 17)
        return {462, 590};
    return {27 * rows, 27 * rows + 140};
}

Built build(Builder b, pcset V, pcset H, const KeyPickEnv &env)
{
    Built out;
    for (int row : scaleRows()) {
        // Rows ascend, so the first one past libnum ends the walk.
        if (row > libnum)
            break;
        for (int k = 1; k <= 12; ++k) {
            const pcset S = chordlib[row].majorset[k];
            // 49 scale rows times 12 give at most 588 entries, below the cap of 602.
            if (!qualifies(b, row, S, V, H) || int(out.entries.size()) >= MAXROWS)
                continue;
            out.entries.push_back({uint8_t(row), uint8_t(k)});
            out.texts.push_back(rowText(b, row, k, env));
        }
    }
    return out;
}

}  // namespace keypick
