/*
 * Places notes in the rows and columns of a roll, keeps a row of column marks and the texts of the
 * body cells, and builds and searches octave-filled pitch sets. rownote is the base of the
 * geometry: noteatrow inverts it and notecell adds the column. In Marks the cells in x are the
 * source and colx, frst and lst are derived, so a change made through set reaches them only with
 * rebuild.
 */
#include "editors/GridModel.h"

#include <algorithm>

namespace grid {

// Higher notes get lower rows: 148 is row 11, 60 row 99, 31 row 128. Notes 1..30 land on rows
// 188..159, past rowcount, so notecell refuses them.
int rownote(int n)
{
    if (n >= 31 && n <= 148)
        return 159 - n;
    if (n >= 1 && n <= 30)
        return 189 - n;
    return 0;
}

int noteatrow(int r)
{
    int found = 0;
    for (int n = 29; n <= 112; ++n)
        if (rownote(n) == r)
            found = n;
    return r > 10 ? found : 0;
}

std::string rowname(int r, bool flats)
{
    if (r < 1 || r > 100)
        return {};
    int m = r % 12;
    if (m == 0)
        m = 12;
    // One row further down lowers the index by one and wraps: row 96 gives 2, row 97 gives 1, row
    // 98 gives 12.
    const int idx = m == 1 ? 1 : 14 - m;
    return flats ? flatnames[idx] : sharpnames[idx];
}

Sizes sizes(int cols)
{
    Sizes s;
    // 40 columns end as 716 and 800; from 98 columns on the widths stay at 1780 and 1860.
    if (cols * 18 > 1760) {
        s.gridwidth = 1760;
        s.windowwidth = 1840;
    } else {
        s.gridwidth = cols * 18 - 24;
        s.windowwidth = cols * 18 + 60;
    }
    s.gridwidth += 20;
    s.windowwidth += 20;
    return s;
}

int classwide(const voicetable &t, int v)
{
    for (int shift : {0, 12, -12}) {
        int pc = 0;
        for (int i = 1; i <= 12; ++i)
            for (int j = 2; j <= 6; ++j) {
                const int e = t[i][j].note;
                // No break: within one shift the highest i wins, but an exact match beats one an
                // octave off because its shift runs first.
                if (e != 0 && e + shift == v)
                    pc = i;
            }
        if (pc != 0)
            return pc;
    }
    return 0;
}

// ---------------------------------------------------------------- marks

bool Marks::markedat(int64_t pos, int numinloop) const
{
    if (numinloop < 1 || pos < 0)
        return false;
    return cell(int(pos % numinloop));
}

void Marks::set(int c, bool on)
{
    if (c < 0)
        return;
    if (c >= cols())
        x.resize(size_t(c + 1), 0);
    x[size_t(c)] = on ? 1 : 0;
}

void Marks::rebuild()
{
    colx.reset();
    for (int c = 1; c < cols() && c <= maxmarkcol; ++c)
        if (x[size_t(c)])
            colx.set(size_t(c));
    if (colx.none())
        return;
    for (int c = maxmarkcol; c >= 1; --c)
        if (colx.test(size_t(c))) {
            lst = c;
            break;
        }
    // Marks 4, 5 and 6 give lst 6 and frst 4; with 5 and 6 alone nothing lies 2 below, so frst
    // equals lst.
    frst = lst;
    for (int c = 1; c <= maxmarkcol; ++c)
        if (colx.test(size_t(c)) && lst - c >= 2) {
            frst = c;
            break;
        }
}

void Marks::clear()
{
    std::fill(x.begin(), x.end(), 0);
    colx.reset();
}

void Marks::hmark()
{
    const int n = cols();
    std::fill(x.begin(), x.end(), 0);
    ++hmv;
    if (hmv >= n / 3) {
        hmv = 1;
        return;
    }
    if (hmv <= 2) {
        for (int c = 1; c < n; ++c)
            x[size_t(c)] = c % hmv == 0;
    } else {
        // Blank and marked runs of hmv columns alternate: 24 columns with hmv 4 mark 4..7, 12..15
        // and 20, since columns past n - hmv stay blank.
        for (int c = 1; c <= n - hmv && c < n; ++c)
            x[size_t(c)] = (c / hmv) % 2 == 1;
    }
    rebuild();
}

void Marks::rotate(bool right)
{
    const int n = cols();
    if (n < 2)
        return;
    // Columns 1..n-1 rotate; column 0 is the pitch column.
    if (right)
        std::rotate(x.begin() + 1, x.end() - 1, x.end());
    else
        std::rotate(x.begin() + 1, x.begin() + 2, x.end());
    rebuild();
}

// ---------------------------------------------------------------- cells

void Cells::resize(int cols)
{
    // Must come first: written_ holds indices into the old text_, which a smaller grid may no
    // longer contain.
    clear();
    cols_ = std::max(cols, 0);
    text_.assign(size_t(cols_) * rowcount, std::string());
}

void Cells::write(int col, int row, const std::string &text)
{
    if (col < 1 || col >= cols_ || row < 1 || row >= rowcount)
        return;
    const int i = col * rowcount + row;
    if (text_[size_t(i)].empty())
        written_.push_back(i);
    // Empty means unwritten, so an empty text is stored as a space; otherwise the next write would
    // list the cell in written_ twice.
    text_[size_t(i)] = text.empty() ? " " : text;
}

const std::string &Cells::at(int col, int row) const
{
    static const std::string none;
    if (col < 0 || col >= cols_ || row < 0 || row >= rowcount)
        return none;
    return text_[size_t(col * rowcount + row)];
}

void Cells::clear()
{
    for (int i : written_)
        text_[size_t(i)].clear();
    written_.clear();
}

bool notecell(int32_t time, int note, int32_t from, int numinloop, int cols, int &col, int &row)
{
    if (numinloop < 1 || note <= 10)
        return false;
    row = rownote(note);
    if (row < 1 || row >= rowcount)
        return false;
    int64_t c = (int64_t(time) - from) % numinloop;
    // The remainder keeps its sign: time 5 from 20 in a section of 16 gives -15, which becomes
    // column 1.
    if (c < 0)
        c += numinloop;
    col = int(c);
    return col < cols;
}

// ---------------------------------------------------------------- harmony

void expand(noteset &s, bool wide)
{
    // The scan also meets the notes it has just added above n and expands them, so 60 alone grows
    // to the octaves 36..120, but not below 36.
    for (int n = 20; n <= 120; ++n) {
        if (!s.has(n))
            continue;
        for (int d : {12, 24})
            if (n + d <= 127)
                s.add(n + d);
        if (wide && n + 48 <= 127)
            s.add(n + 48);
        for (int d : {12, 24})
            if (n - d >= 0)
                s.add(n - d);
        if (wide && n - 48 >= 0)
            s.add(n - 48);
    }
}

noteset origfrom(midifpointer head, int32_t loop, int skipchan)
{
    noteset s;
    for (midifpointer p = head; p && p->link; p = p->link)
        if (p->midion && p->miditime <= loop && p->midichan != 10 && p->midichan != skipchan &&
            p->midinum >= 30 && p->midinum <= 127)
            s.add(p->midinum);
    expand(s);
    return s;
}

AccSets accsets(midifpointer acc, int32_t numinloop, int32_t loop)
{
    AccSets a;
    for (midifpointer p = acc; p && p->link; p = p->link) {
        if (!p->midion || p->midichan == 10 || p->midinum < 30 || p->midinum > 127)
            continue;
        if (p->miditime <= numinloop)
            a.orig.add(p->midinum);
        if (p->miditime <= loop)
            a.origall.add(p->midinum);
    }
    expand(a.orig);
    expand(a.origall);
    return a;
}

namespace {
bool in(const noteset &s, int p) { return p >= 0 && p <= 127 && s.has(p); }

bool search(int &f, const noteset &s, int lo, int hi)
{
    // The nearest distance wins and up goes before down: 60 with 58 and 62 in the set becomes 62.
    // On failure f is untouched, so searches can be chained.
    for (int d = lo; d <= hi; ++d) {
        if (in(s, f + d)) {
            f += d;
            return true;
        }
        if (in(s, f - d)) {
            f -= d;
            return true;
        }
    }
    return false;
}
}  // namespace

int snap(int f, const noteset &orig, const noteset &all, bool wide)
{
    if (!in(orig, f))
        search(f, orig, 1, 11);
    // Tried before the fallback to all: for f 60 with 75 in orig and 61 in all, wide gives 75,
    // otherwise the result is 61.
    if (wide && !in(orig, f) && !search(f, orig, 12, 22))
        search(f, orig, 23, 33);
    if (!in(orig, f))
        search(f, all, 1, 11);
    return f;
}

int snapnear(int f, const noteset &orig)
{
    if (!in(orig, f))
        search(f, orig, 1, 11);
    return f;
}

}  // namespace grid
