/*
 * Turns pitch-class sets, numbered 1 to 12 with 0 as the empty set, into the captions, row texts
 * and note colours of the relation lists. A row is remembered as a pair that points either into
 * chordlib (row and transposition) or into genlist (row alone), and modvarused tells rowchord
 * which one to read. Stepping through history moves the page position, empties the view, then
 * rebuilds modindx, texts and colours from the page's pairs. Texts and colour cells both follow
 * the global letmode, so a row's two halves match only when built under the same setting.
 */
#include "chordlists/RelList.h"

#include "chordlists/NoteColours.h"

#include "mainwindow/Spelling.h"

#include <algorithm>
#include <cctype>

namespace {
// Indexed by the numeric value of RelKind, so the rows must stay in the enum's order.
const RelTraits traitsTable[3] = {
    // kind               limit src  draw cells nh  nomatch named
    {RelKind::Variance,   90,   91,  80,  50,   2,  26,     21},
    {RelKind::Var2,       90,   91,  90,  50,   3,  28,     21},
    {RelKind::Extensions, 61,   61,  80,  61,   1,  26,     29},
};
}  // namespace

const RelTraits &relTraits(RelKind k) { return traitsTable[static_cast<int>(k)]; }

// Does nothing while channels are combined or the list spin is off. Otherwise chglb ends up true
// whatever it was before, and commit receives that value to restore in the player.
void ListSelector::point(int max, int value, bool setValue)
{
    if (combchans || !listspin)
        return;
    chglb = false;
    TransMax = max;
    if (setValue)
        TransValue = value;
    chglb = true;
    if (commit)
        commit(*this, setValue);
}

RelList::RelList(RelKind k) : kind(k) {}

// The mode hangs on the exact caption text: changing either string also changes which table
// rowchord reads.
bool RelList::nhMode() const { return caption == "Negative Harmony" || caption == "Invert List"; }

void RelList::create(bool dark)
{
    const TColor c = dark ? clWhite : clBlack;
    for (int r = 1; r <= 200; ++r)
        for (int i = 1; i <= tr().createdCells; ++i)
            extcolorar[r][i] = c;
    // Var2 stops here with only its colours set; the pages, pairs and history below are left
    // untouched.
    if (kind == RelKind::Var2)
        return;
    m = 1;
    for (RelPage &p : hispages) {
        p.pairs.fill(RelPair{});
        p.mainList = false;
    }
    modindx.fill(RelPair{});
    histUpDowncnt = histPosition = 0;
    chainvar = lcfed = extfromvari = extchainvar = false;
}

// ---------------------------------------------------------------- texts

std::string noteName(int pc)
{
    // Three blanks stand in for a class outside 1 to 12.
    if (pc < 1 || pc > 12)
        return "   ";
    return useflats ? flatnames[pc] : sharpnames[pc];
}

std::string letterCells(pcset s)
{
    std::string t;
    // Starts at class 8 and wraps round after 12, giving 8 to 12 and then 1 to 7; cellClass
    // repeats this order for the colours.
    for (int m = 8; m <= 19; ++m) {
        const int p = m > 12 ? m - 12 : m;
        if (pcHas(s, p))
            t += noteName(p);
    }
    return t;
}

std::string displayCells(pcset s)
{
    if (letmode)
        return letterCells(s);
    std::string t;
    for (int p = 1; p <= 12; ++p)
        if (pcHas(s, p))
            t += " " + degnames[p];
    return t;
}

std::string rootAndName(int r, int k)
{
    // Transposition k counts down from the root: k = 1 gives class 1, k = 2 gives 12, and k = 12
    // gives 2.
    return noteName(k == 1 ? 1 : 14 - k) + chordlib[r].majorid;
}

std::string romanRootText(int k, int tonic2Index)
{
    int root = k == 1 ? 1 : 14 - k;
    if (!romanon)
        return noteName(root);
    // The sum wraps into 1 to 12, with 0 standing for 12: k = 3 gives root 11, and a tonic2Index
    // of 2 makes 14, so numeral 2.
    root = (tonic2Index + 1 + root) % 12;
    if (root == 0)
        root = 12;
    return " " + romannames[root];
}

// A negative count is clamped first, since converting it to size_t would ask for a huge string.
std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// ---------------------------------------------------------------- chords

int popcount12(pcset s)
{
    int c = 0;
    for (int p = 1; p <= 12; ++p)
        c += pcHas(s, p);
    return c;
}

// Returns 0 for an index out of range, so a cleared pair with row 0 reads as no chord instead of
// reading outside the library.
pcset libChord(int r, int k)
{
    if (r < 1 || r > 128 || k < 1 || k > 12)
        return 0;
    return chordlib[r].majorset[k];
}

pcset mainChord(int j)
{
    if (j < 1 || j > std::min<int>(genlistnum, 200))
        return 0;
    return genlist[j].rowset;
}

// The loop runs on after a match, so with duplicate chords the last row wins; 0 means the chord is
// not in the main list.
int nameRow(pcset s)
{
    int found = 0;
    const int n = std::min<int>(genlistnum, 200);
    for (int j = 1; j <= n; ++j)
        if (genlist[j].rowset == s)
            found = j;
    return found;
}

bool mainFilter(const RelEnv &e, pcset s) { return e.FilterOff || nameRow(s) > 0; }

// ---------------------------------------------------------------- colours

namespace {
// Pitch classes in the order of the note cells.
int cellClass(int i) { return letmode ? (i + 6) % 12 + 1 : i; }

// Colours are packed by the notes present, not by pitch class: with letmode on, a set of 3 and 8
// puts 8 in cell 1 and 3 in cell 2. Cells past the last note keep their old colour.
void colourRow(RelList &w, const RelEnv &e, const pcset *accent, pcset set, int row)
{
    if (row < 1 || row > 200)
        return;
    int c = 0;
    for (int i = 1; i <= 12; ++i) {
        const int p = cellClass(i);
        if (!pcHas(set, p))
            continue;
        if (++c > 61)
            break;
        TColor col;
        // The first match decides: override set, then accent, then whether the note is in the
        // scale.
        if (e.colorovrrdbool && pcHas(e.colorovrrdset, p))
            col = clBlue;
        else if (accent && pcHas(*accent, p))
            col = clFuchsia;
        else if (pcHas(inscale, p))
            col = e.drkskn ? clWhite : clBlack;
        else
            col = e.drkskn ? clAqua : clRed;
        w.extcolorar[row][c] = col;
    }
}
}  // namespace

void defextcolorar(RelList &w, const RelEnv &e, pcset set, int row) { colourRow(w, e, nullptr, set, row); }

void defextcolormod(RelList &w, const RelEnv &e, pcset accent, pcset set, int row)
{
    colourRow(w, e, &accent, set, row);
}

// Stored colours depend on the skin in use when the row was built; this swaps the white/black and
// aqua/red pairs to suit the current skin and passes other colours through.
TColor noteColourOn(TColor c, bool dark)
{
    if (c == clWhite || c == clBlack)
        return dark ? clWhite : clBlack;
    if (c == clAqua || c == clRed)
        return dark ? clAqua : clRed;
    return c;
}

// The set and its note count go into nhlist1 even when no colours follow: a seven-note set is
// stored, but its cells keep their colours.
void write_set(RelList &w, const RelEnv &e, pcset set, int row)
{
    const int c = popcount12(set);
    if (row >= 1 && row <= 200) {
        nhlist1[row].rowset = set;
        nhlist1[row].rownum = static_cast<int16_t>(c);
    }
    if (c == 7 || row < 1 || row > 200)
        return;
    int i = 0;
    for (int k = 1; k <= 12; ++k) {
        const int p = cellClass(k);
        if (!pcHas(set, p))
            continue;
        TColor col;
        if (pcHas(e.allinset, p))
            col = e.drkskn ? e.aquared : clMaroon;
        else if (e.drkskn)
            col = clWhite;
        else
            col = e.allinset ? clGray : clBlack;
        w.extcolorar[row][++i] = col;
    }
}

// ---------------------------------------------------------------- row chord

Array1<listrowtype, 200> &nhlistOf(RelKind k)
{
    switch (k) {
    case RelKind::Variance: return nhlist2;
    case RelKind::Var2: return nhlist3;
    default: return nhlist1;
    }
}

// False means only that no row is selected. A selected row beyond the table limits returns true
// with an empty chord, so callers must also check for 0.
bool rowchord(const RelList &w, pcset &chord)
{
    chord = 0;
    const int i = w.itemIndex;
    if (i < 0 || i >= static_cast<int>(w.items.size()))
        return false;
    // itemIndex counts from 0, while the pair and chord tables count from 1.
    const int n = i + 1;
    if (w.nhMode()) {
        if (n <= 200)
            chord = nhlistOf(w.kind)[n].rowset;
        return true;
    }
    if (n > 160)
        return true;
    const RelPair p = w.modindx[n];
    chord = w.modvarused ? libChord(p.row, p.trans) : mainChord(p.row);
    return true;
}

// ---------------------------------------------------------------- history

namespace {
// The chord of a page pair by the page's kind; 0 for a pair that names nothing.
pcset pageChord(const RelPage &pg, const RelPair &p)
{
    return pg.mainList ? mainChord(p.row) : libChord(p.row, p.trans);
}

// The row text of a page pair: library rows by root and name, main-list rows by their name.
std::string pageText(const RelPage &pg, const RelPair &p)
{
    const pcset s = pageChord(pg, p);
    if (pg.mainList)
        return letterCells(s) + " - " + genlist[p.row].rowname;
    return letterCells(s) + " - " + rootAndName(p.row, p.trans);
}

// Each pair of a page that names a chord, in order; the rows' pairs become the window's pairs.
template <typename F>
void eachPagePair(RelList &w, const RelPage &pg, F f)
{
    const int last = w.tr().sourcePair;
    for (int j = 1; j <= last; ++j) {
        const RelPair p = pg.pairs[j];
        const pcset s = pageChord(pg, p);
        if (p.row == 0 || s == 0)
            continue;
        // The last pair is the page's source chord; it is handed to f but kept out of modindx.
        if (j != last)
            w.modindx[j] = p;
        f(j, p, s);
    }
}

// Stays within pages 1 to 10; from the cleared position 0, either direction lands on page 1.
void movePosition(int &pos, bool next) { pos = next ? std::min(pos + 1, 10) : std::max(pos - 1, 1); }

void startView(RelList &w)
{
    w.items.clear();
    w.itemIndex = -1;
    w.extsubnums = 0;
}
}  // namespace

void histUpDownClick(RelList &w, const RelEnv &e, bool next)
{
    movePosition(w.histPosition, next);
    startView(w);
    const RelPage &pg = w.hispages[w.histPosition];
    w.modvarused = !pg.mainList;
    w.mr2sel = pageChord(pg, pg.pairs[91]);
    eachPagePair(w, pg, [&](int j, RelPair p, pcset s) {
        const std::string text = pageText(pg, p);
        // Pair 91 is the source and is visited last, so it sets the caption and adds no row.
        if (j == 91) {
            w.caption = "Var. of " + text;
            return;
        }
        w.items.push_back(text + blanks(19));
        ++w.extsubnums;
        defextcolorar(w, e, s, w.extsubnums);
    });
    if (!w.items.empty())
        w.itemIndex = 0;
}

void exhistUpDownClick(RelList &w, const RelEnv &e, bool next)
{
    if (w.histUpDowncnt == 0)
        return;
    w.historyVisible = w.clearhVisible = true;
    w.nhButtonVisible = true;
    w.negVisible = false;
    w.alset = 0;
    movePosition(w.histPosition, next);
    startView(w);
    const RelPage &pg = w.hispages[w.histPosition];
    w.modvarused = !pg.mainList;
    RelPair src = pg.pairs[1];
    // Library pages whose first pair has a row from 6 to 11 take their source from pair 61
    // instead.
    if (!pg.mainList && src.row >= 6 && src.row <= 11)
        src = pg.pairs[61];
    const pcset x = pageChord(pg, src);
    w.mr2sel = x;
    // Must come before the rows are built, because noteName reads useflats for every text.
    if (e.Cal && x)
        useflats = calculatedFlats(x, useflats);
    eachPagePair(w, pg, [&](int, RelPair p, pcset s) {
        w.fromscale = true;
        const std::string text = pageText(pg, p);
        ++w.extsubnums;
        // The row equal to the source also becomes the caption and is stored through write_set; on
        // library pages the other rows add their roots to alset.
        if (s == w.mr2sel) {
            w.caption = text;
            w.items.push_back(text);
            write_set(w, e, s, w.extsubnums);
        } else {
            if (!pg.mainList)
                pcAdd(w.alset, p.trans == 1 ? 1 : 14 - p.trans);
            w.items.push_back(text + blanks(25));
            defextcolorar(w, e, s, w.extsubnums);
        }
    });
    if (!w.items.empty())
        w.itemIndex = 0;
}

void clearhClick(RelList &w)
{
    // A zero count makes exhistUpDownClick return at once, so the emptied pages are not shown by
    // it.
    w.histUpDowncnt = 0;
    w.histPosition = 0;
    for (RelPage &pg : w.hispages) {
        for (int j = 1; j <= 61; ++j)
            pg.pairs[j] = RelPair{};
        pg.mainList = false;
    }
    for (int j = 1; j <= 61; ++j)
        w.modindx[j] = RelPair{};
    w.caption.clear();
}

// ---------------------------------------------------------------- axis map

Array1<uint8_t, 12> neghFor(int idd)
{
    // A mirror in which each class and its image add up to 5 or 17, so applying it twice gives the
    // class back.
    static constexpr uint8_t base[12] = {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5};
    Array1<uint8_t, 12> m;
    for (int p = 1; p <= 12; ++p) {
        int v = base[p - 1];
        if (idd > 0 && idd <= 11) {
            // Moving the axis one step moves the image two: with idd = 1, class 1 goes to 4 + 2 =
            // 6, and class 6 goes to 11 + 2 = 13, which wraps to 1. An idd outside 1 to 11 leaves
            // the base mirror.
            v = (v + 2 * idd) % 12;
            if (v == 0)
                v = 12;
        }
        m[p] = static_cast<uint8_t>(v);
    }
    return m;
}

const char *axisName(int idd, bool flats)
{
    static const char *const sharp[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const char *const flat[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    if (idd < 0 || idd > 11)
        return "";
    return flats ? flat[idd] : sharp[idd];
}

// Ignores spaces and case and accepts sharp or flat spelling, so "D b" and "c#" both give 1;
// unknown or empty text gives -1.
int axisIndexOf(const std::string &text)
{
    std::string t;
    // The cast to unsigned char matters because tolower is undefined for negative character
    // values.
    for (char c : text)
        if (c != ' ')
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 12; ++i)
        for (bool fl : {false, true}) {
            std::string n = axisName(i, fl);
            for (char &c : n)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (n == t)
                return i;
        }
    return -1;
}
