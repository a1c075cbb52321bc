// Rows of the negative-harmony and inverted lists: each source chord reflected (through the axis
// map, or mirrored around an axis note) and named by the first library chord of its size it holds.
#include "chordlists/RelList.h"

#include "mainwindow/Spelling.h"

#include <algorithm>

// Has to run before the rows are built: reflectRows compares extsubnums with the source row
// number, so a count left from an earlier list would keep new lines out. It also fixes lrgint,
// which sets the order of the library search.
void nhPrepare(RelList &w, const RelEnv &e)
{
    w.negVisible = true;
    w.caption = "Negative Harmony";
    w.items.clear();
    w.itemIndex = -1;
    w.extsubnums = 0;
    w.alset = 0;
    w.lrgint = (w.lcfed || e.LargeChordsFirst) ? 93 : 0;
}

void nhRows(RelList &w, const RelEnv &e, const Array1<listrowtype, 200> &src,
            Array1<listrowtype, 200> &dst, const Array1<uint8_t, 12> &negh)
{
    const RelTraits &t = w.tr();
    // Sends each class of the chord through the axis map: with negh[1] at 8, class 1 becomes 8.
    // Classes mapped to the same target merge.
    reflectRows(w, e, src, dst, [&negh](pcset s) {
        pcset r = 0;
        for (int p = 1; p <= 12; ++p)
            if (pcHas(s, p))
                pcAdd(r, negh[p]);
        return r;
    }, t.nameBlanks, t.noMatchBlanks);
}

void reflectRows(RelList &w, const RelEnv &e, const Array1<listrowtype, 200> &src, Array1<listrowtype, 200> &dst,
                 const std::function<pcset(pcset)> &reflect, int nameBlanks, int noMatchBlanks)
{
    int added = 0;
    const int rows = std::min<int>(genlistnum, 199);
    for (int j = 1; j <= rows; ++j) {
        const listrowtype &s = src[j];
        listrowtype &d = dst[j];
        // Every processed row starts empty, so rows of an earlier build never survive.
        d.rowset = 0;
        d.rownum = 0;
        d.rowname.clear();
        const pcset negset = reflect(s.rowset);
        // Nothing to reflect: the target row stays cleared and the list gets no line.
        if (negset == 0)
            continue;
        d.rowset = negset;
        d.rownum = s.rownum;
        bool matched = false;
        for (int kk = 6; kk <= 87; ++kk) {
            const int f = libOrderRow(w.lrgint, kk);
            const llmajorrec &lib = chordlib[f];
            for (int l = 1; l <= 12; ++l) {
                const pcset m = lib.majorset[l];
                // A library chord fits when its setnum equals the source's rownum and all its
                // notes lie in the reflected set.
                if (static_cast<int>(lib.setnum) != s.rownum || !inside(m, negset))
                    continue;
                matched = true;
                w.temps.clear();
                // Spells the notes from class 8 up to 12 and then 1 to 7. The classes also enter
                // alset for matches that add no line.
                for (int q = 8; q <= 19; ++q) {
                    const int n = q > 12 ? q - 12 : q;
                    if (pcHas(m, n)) {
                        w.temps += noteName(n);
                        pcAdd(w.alset, n);
                    }
                }
                w.temps += " - ";
                // Turns the transposition into a root: 1 stays 1, 2 gives 12, 12 gives 2. In Roman
                // mode the root is moved on by romanindx + 1, so 11 with romanindx 0 comes to 0,
                // which stands for 12.
                int r = l == 1 ? 1 : 14 - l;
                r = romanon ? (r + e.romanindx + 1) % 12 : r % 12;
                if (r == 0)
                    r = 12;
                w.temps += romanon ? romannames[r] : noteName(r);
                w.temps += lib.majorid + blanks(nameBlanks);
                // Lets the first match add the line: for row 3 with two lines present the count
                // becomes 3, and further matches fail the test.
                if (w.extsubnums < j) {
                    // The count may pass 160, but modindx is written no further than that.
                    ++w.extsubnums;
                    if (w.extsubnums <= 160)
                        w.modindx[w.extsubnums] = RelPair{static_cast<uint8_t>(f), static_cast<uint8_t>(r)};
                    if (!romanon)
                        pcAdd(w.alset, r);
                    w.items.push_back(w.temps);
                    ++added;
                    defextcolorar(w, e, m, w.extsubnums);
                }
            }
            // "Calculated": a name set that would write one letter twice turns the spelling.
            if (added < 6 && e.Cal)
                useflats = calculatedFlats(w.alset, useflats);
        }
        // Without a library chord the line is just the notes in order from class 1, with an empty
        // pair in modindx.
        if (!matched) {
            w.temps.clear();
            for (int p = 1; p <= 12; ++p)
                if (pcHas(negset, p))
                    w.temps += noteName(p);
            w.temps += blanks(noMatchBlanks);
            if (w.extsubnums < j) {
                ++w.extsubnums;
                if (w.extsubnums <= 160)
                    w.modindx[w.extsubnums] = RelPair{};
                w.items.push_back(w.temps);
                defextcolorar(w, e, negset, w.extsubnums);
            }
        }
    }
}
