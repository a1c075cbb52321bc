// The Variance and Extensions list builders over the list content.
#include "chordlists/RelList.h"

#include <algorithm>

namespace {
constexpr pcset MASK = ALLCLASSES;

// ~x also sets the bits above the twelve classes; the mask removes them, so the result can be
// compared with 0 or counted.
pcset without(pcset t, pcset x) { return static_cast<pcset>(t & ~x & MASK); }
bool nested(pcset t, pcset x) { return inside(t, x) || inside(x, t); }

// One build in progress: the shared steps of every builder.
struct Build {
    // Both are references, so the list and the environment must outlive the build.
    RelList &w;
    const RelEnv &e;
    RelPage *page = nullptr;  // the history page taken, if any
    // Rows added so far, counted from 1 and mirrored in extsubnums; also the index of the last
    // pair written.
    int n = 0;

    Build(RelList &list, const RelEnv &env) : w(list), e(env) {}

    // Hide the axis box, its label and the Scale button.
    void hideMode()
    {
        w.negVisible = false;
        // A list build brings the history arrows back after a negative-harmony list hid them.
        if (w.kind == RelKind::Variance)
            w.historyVisible = true;
    }

    // The pages form a ring of ten: after page 10 comes page 1. A row of 0 marks a pair as unused,
    // so the pairs up to sourcePair are reset before the build writes its own.
    void takePage()
    {
        int &cnt = w.histUpDowncnt;
        cnt = cnt > 9 ? 1 : cnt + 1;
        page = &w.hispages[cnt];
        for (int j = 1; j <= w.tr().sourcePair; ++j)
            page->pairs[j].row = 0;
        page->mainList = false;
    }

    // Must come before libraryOrder, which reads lrgint, and after the selected row has been read,
    // because itemIndex is lost here. With ownBox the list's own lcfed can also ask for large
    // chords first.
    void emptyList(bool ownBox = false)
    {
        w.items.clear();
        w.itemIndex = -1;
        w.extsubnums = 0;
        n = 0;
        w.lrgint = (e.LargeChordsFirst || (ownBox && w.lcfed)) ? 93 : 0;
    }

    // Calls f for each library chord in all twelve transpositions, in the row order that lrgint
    // selects. It has no early stop, so callers test room() themselves.
    template <typename F>
    void libraryOrder(F f) const
    {
        for (int i = 6; i <= 87; ++i) {
            const int r = libOrderRow(w.lrgint, i);
            // An empty library row (a short user library) names no chord.
            for (int k = 1; k <= 12; ++k)
                if (chordlib[r].majorset[k] & MASK)
                    f(r, k, chordlib[r].majorset[k]);
        }
    }

    bool room() const { return n < w.tr().rowLimit; }

    // Writes the pair under the same index in modindx and in the history page, which keeps a
    // page's pairs in step with the lines. The caller must have checked the limit. The text also
    // stays in temps, from which several builders take their caption.
    void add(RelPair p, const std::string &text, pcset t, bool colour = true)
    {
        ++n;
        w.extsubnums = n;
        w.modindx[n] = p;
        if (page)
            page->pairs[n] = p;
        w.temps = text;
        w.items.push_back(text);
        if (colour)
            defextcolorar(w, e, t, n);
    }

    // Notes in the page's extra slot which chord the list was built from, whether or not that
    // chord got a line.
    void source(pcset t, pcset x, RelPair p)
    {
        if (page && t == x)
            page->pairs[w.tr().sourcePair] = p;
    }

    // Selected item 0; a build of at most one row gives its page back. False: stop here.
    bool finish()
    {
        w.itemIndex = w.items.empty() ? -1 : 0;
        // Stepping the count back makes takePage hand out the same page next time: 4 drops to 3
        // and then returns to 4, and 1 drops to 0 and returns to 1.
        if (n <= 1 && page) {
            --w.histUpDowncnt;
            return false;
        }
        return n > 1;
    }

    ListSelector *activeSelector() const { return e.p2active ? e.p2 : e.p1; }
};

RelPair mainPair(int j) { return RelPair{static_cast<uint8_t>(j), 1}; }

// Library chord of a row pair of a list, or the main-list row it names.
pcset pairChord(const RelList &w, int n, bool mainRows)
{
    // A row number outside the pair table gives an empty chord, which is also what a chained build
    // gets when nothing is selected.
    if (n < 1 || n > 160)
        return 0;
    const RelPair p = w.modindx[n];
    return mainRows ? mainChord(p.row) : libChord(p.row, p.trans);
}

int selectedRow(const RelList &w) { return w.itemIndex + 1; }
}  // namespace

// ---------------------------------------------------------------- Variance

void varFindext(RelList &v, RelList &ext, const RelEnv &e, int vnum, bool inpt)
{
    Build b(v, e);
    b.hideMode();
    pcset s = ext.fromext ? extscale : inscale;
    // An empty scale would let no chord through, so all twelve classes are allowed, and the source
    // becomes graphset unless the list is in nhMode.
    if ((s & MASK) == 0) {
        s = ALLCLASSES;
        inpt = true;
    }
    b.takePage();
    v.modvarbool = false;
    pcset x;
    // The source is settled in this order: the selected reflected row, the shown chord, a row of
    // this very list when chained, and last the generator's selection.
    if (v.nhMode())
        x = v.itemIndex >= 0 ? nhlist2[std::min(selectedRow(v), 200)].rowset : 0;
    else if (inpt)
        x = graphset;
    else if (v.chainvar)
        x = pairChord(v, selectedRow(v), e.allcomb);
    else
        x = mainChord(e.outlistSel + 1);
    v.mr2sel = x;
    v.chainvar = false;
    // Comes after the choice of x, since the first and third sources depend on the selection that
    // is cleared here.
    b.emptyList();
    if (!e.allcomb) {
        b.libraryOrder([&](int r, int k, pcset t) {
            v.modvarused = true;
            if (!inside(t, s) || !b.room())
                return;
            // Counts the notes of t that x lacks. For x {1, 5, 8} the chord {1, 5, 9} has one,
            // class 9, and fits vnum 1. The source itself is listed too.
            if (popcount12(without(t, x)) == vnum || t == x) {
                const int nr = nameRow(t);
                if (mainFilter(e, t)) {
                    // Prefers the name from the main list when the chord has a row there and the
                    // build did not start from the Extensions window.
                    const std::string name = (!ext.fromext && nr) ? genlist[nr].rowname : rootAndName(r, k);
                    b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                          letterCells(t) + " - " + name + blanks(22), t);
                }
            }
            b.source(t, x, {static_cast<uint8_t>(r), static_cast<uint8_t>(k)});
        });
    } else {
        // Tells readers of the page that its pairs are main-list rows and not library rows with a
        // transposition.
        if (b.page)
            b.page->mainList = true;
        const int rows = std::min<int>(genlistnum, 200);
        for (int j = 1; j <= rows && b.room(); ++j) {
            v.modvarused = false;
            const pcset t = genlist[j].rowset;
            if (popcount12(without(t, x)) == vnum || t == x)
                b.add(mainPair(j), displayCells(t) + " - " + genlist[j].rowname + blanks(25), t);
            b.source(t, x, mainPair(j));
        }
    }
    // The selector is placed one past the last row, and only when the list has more than one.
    if (b.finish())
        if (ListSelector *sel = b.activeSelector())
            sel->point(b.n + 1, b.n + 1);
}

void varModfindext(RelList &v, RelList &ext, const RelEnv &e, int vnum)
{
    Build b(v, e);
    b.hideMode();
    pcset s = ext.fromext ? (ext.nhMode() ? ext.alset : extscale) : inscale;
    v.modvarused = true;
    // Caps the classes that a chord and modarpset may have together. When the scale is modarpset
    // itself, one more is allowed.
    const int limit = s == e.modarpset ? 8 : 7;
    v.modvarbool = true;
    b.takePage();
    const int idx = (ext.fromext ? ext.itemIndex : e.outlistSel) + 1;
    pcset x = 0;
    int y = 0;
    auto fromMain = [&](int j) {
        x = mainChord(j);
        y = x ? genlist[j].rownum : 0;
    };
    auto fromLib = [&](RelPair p) {
        x = libChord(p.row, p.trans);
        y = x ? chordlib[p.row].setnum : 0;
    };
    // A chained build reads its row from the Extensions list if that list started the chain,
    // otherwise from the Variance list.
    const bool chainExt = v.chainvar && ext.extchainvar;
    const RelList &held = chainExt ? ext : v;
    const int heldRow = selectedRow(held);
    // Unchained, the source is the main-list row idx. A chained row outside 1..160 leaves both x
    // and y at 0.
    if (!v.chainvar)
        fromMain(idx);
    else if (heldRow >= 1 && heldRow <= 160)
        e.allcomb ? fromMain(held.modindx[heldRow].row) : fromLib(held.modindx[heldRow]);
    // Overrides the choice above: in nhMode the chained row is looked up in nhlist1, which
    // supplies both chord and size.
    if (ext.extchainvar && ext.nhMode()) {
        const int r = selectedRow(ext);
        x = (r >= 1 && r <= 200) ? nhlist1[r].rowset : 0;
        y = (r >= 1 && r <= 200) ? nhlist1[r].rownum : 0;
    }
    v.mr2sel = x;
    b.emptyList();
    // Goes through the library twice so that chords with the source's setnum come first; the
    // second pass adds the others.
    for (int pass = 1; pass <= 2; ++pass)
        b.libraryOrder([&](int r, int k, pcset t) {
            if ((chordlib[r].setnum == y) != (pass == 1))
                return;
            const RelPair p{static_cast<uint8_t>(r), static_cast<uint8_t>(k)};
            b.source(t, x, p);
            // The notes outside the scale must number exactly vnum, and the rest must belong to
            // the source. With scale {1, 3, 5, 6, 8, 10, 12} and source {1, 5, 8}, the chord {1,
            // 4, 8} has just 4 outside, and 1 and 8 are in the source, so it fits vnum 1.
            const pcset o = without(t, s);
            if (o == 0)
                return;
            if (popcount12(o) == vnum && inside(static_cast<pcset>(t & s), x) &&
                popcount12(static_cast<pcset>(t | e.modarpset)) <= limit && b.room())
                b.add(p, letterCells(t) + " - " + rootAndName(r, k) + blanks(pass == 1 ? 24 : 20), t);
        });
    // The chain flags hold for one build. Left set, they would make the next build take its source
    // from a list row again.
    ext.extchainvar = false;
    ext.chainextmod = false;
    v.chainvar = false;
    if (b.finish())
        if (ListSelector *sel = b.activeSelector())
            sel->point(b.n + 1, b.n + 1);
}

void varFindvarrun(RelList &v, const RelEnv &e)
{
    Build b(v, e);
    v.modvarused = true;
    b.takePage();
    v.caption = "Var. of: ";
    v.modvarbool = false;
    b.emptyList();
    // A chord passes if it has exactly one note foreign to each marked input chord, among the
    // first sixteen. With no chord marked, all pass.
    auto taken = [](pcset t) {
        for (int q = 1; q <= std::min<int>(inputnum, 16); ++q)
            if (inputrecs[q].varibool && popcount12(without(t, inputrecs[q].sixset)) != 1)
                return false;
        return true;
    };
    if (e.allcomb) {
        if (b.page)
            b.page->mainList = true;
        const int rows = std::min<int>(genlistnum, 200);
        for (int j = 1; j <= rows; ++j) {
            const pcset t = genlist[j].rowset;
            if (!inside(t, inscale) || !b.room() || !taken(t))
                continue;
            v.modvarused = false;
            b.add(mainPair(j), displayCells(t) + " - " + genlist[j].rowname + blanks(22), t);
        }
    } else {
        b.libraryOrder([&](int r, int k, pcset t) {
            if (!inside(t, inscale) || !b.room() || !taken(t) || !mainFilter(e, t))
                return;
            b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                  displayCells(t) + " - " + romanRootText(k, e.tonic2Index) + chordlib[r].majorid + blanks(24), t);
        });
    }
    // Gives the page back as finish() does, but leaves the list without a selection.
    if (b.n <= 1)
        --v.histUpDowncnt;
}

namespace {
// The shown chord by "Keyboard Voicings Played".
pcset shownChord(const RelEnv &e) { return e.Keyboard1 ? graphset : e.gmr2set; }
}  // namespace

void varFindlabext(RelList &v, const RelEnv &e, int vnum)
{
    Build b(v, e);
    b.hideMode();
    v.modvarused = true;
    b.takePage();
    const pcset x = shownChord(e);
    v.mr2sel = x;
    b.emptyList();
    b.libraryOrder([&](int r, int k, pcset t) {
        if (!inside(t, inscale))
            return;
        if ((popcount12(without(t, x)) == vnum || t == x) && b.room() && mainFilter(e, t))
            b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                  displayCells(t) + " - " + romanRootText(k, e.tonic2Index) + chordlib[r].majorid + blanks(26), t);
        // add() has just put the line into temps if the source chord was accepted, which is how
        // its name gets into the caption.
        if (t == x) {
            b.source(t, x, {static_cast<uint8_t>(r), static_cast<uint8_t>(k)});
            v.caption = "Var." + std::to_string(vnum) + " of " + v.temps;
        }
    });
    b.finish();
}

void varModfindlabext(RelList &v, const RelEnv &e, int vnum)
{
    Build b(v, e);
    b.hideMode();
    // Replaces the shared scale itself, not a local copy, so the change lasts beyond this build.
    // It must precede the limit below, which compares the new scale with modarpset.
    if (inscale == 0 || inscale == ALLCLASSES || !e.generatorShowing)
        inscale = graphset;
    v.modvarused = true;
    const int limit = inscale == e.modarpset ? 8 : 7;
    b.takePage();
    v.modvarbool = true;
    const pcset x = shownChord(e);
    v.mr2sel = x;
    b.emptyList();
    b.libraryOrder([&](int r, int k, pcset t) {
        // A chord that lies wholly inside the scale is passed over unless it is the source.
        if (!((without(t, inscale) != 0 || t == x) && b.room()))
            return;
        if (popcount12(without(t, x)) == vnum || t == x) {
            if (popcount12(static_cast<pcset>(t | e.modarpset)) <= limit && b.room())
                b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                      displayCells(t) + " - " + romanRootText(k, e.tonic2Index) + chordlib[r].majorid + blanks(21), t);
            if (t == x) {
                b.source(t, x, {static_cast<uint8_t>(r), static_cast<uint8_t>(k)});
                v.caption = "Var.Mod." + std::to_string(vnum) + " of " + v.temps;
            }
        }
    });
    b.finish();
}

// ---------------------------------------------------------------- Extensions

namespace {
void extControlsForListBuild(RelList &x)
{
    x.ndx = 1;
    x.nhButtonVisible = false;
    x.negVisible = false;
    x.lcfVisible = true;
    x.historyVisible = true;
}

// The source of the chord-mode and Modulate builds: a chained row of this list or the
// generator's selected main-list row.
pcset extListSource(const RelList &x, const RelEnv &e)
{
    if (x.chainvar)
        return pairChord(x, selectedRow(x), e.allcomb);
    return mainChord(e.outlistSel + 1);
}

std::string selectedText(const RelList &x)
{
    // Gives an empty text when the selection is missing or beyond the list, so captions can be
    // built without a check.
    return (x.itemIndex >= 0 && x.itemIndex < static_cast<int>(x.items.size())) ? x.items[x.itemIndex] : "";
}

// Extensions/Subchords: the selector points past the list.
void extSelector(const Build &b, int max, int value)
{
    // Moves the first selector alone, and not while the second is active; a list of one row or
    // none leaves it where it was.
    if (b.n > 1 && !b.e.p2active && b.e.p1)
        b.e.p1->point(max, value);
}
}  // namespace

void extFindext(RelList &x, const RelEnv &e)
{
    Build b(x, e);
    const pcset s = x.fromext ? extscale : inscale;
    extControlsForListBuild(x);
    x.clearhVisible = true;
    x.procdr = 4;
    pcset src;
    // In this mode the source comes ready-made from the environment, and caption and chainvar stay
    // as they are.
    if (e.ExtSubbool) {
        src = e.ExtSubset;
    } else {
        if (x.nhMode())
            src = x.itemIndex >= 0 ? nhlist1[std::min(selectedRow(x), 200)].rowset : 0;
        else
            src = extListSource(x, e);
        // Has to be composed before the list is emptied, because the text is read from the
        // selected line.
        if (x.fromext)
            x.caption = "Ext. of " + selectedText(x);
        x.chainvar = false;
    }
    x.mr2sel = src;
    b.emptyList(true);
    if (e.allcomb) {
        const int rows = std::min<int>(genlistnum, 200);
        for (int j = 1; j <= rows; ++j) {
            x.modvarused = false;
            const pcset t = genlist[j].rowset;
            // nested() accepts both directions: for source {1, 5, 8} it takes the smaller {1, 5}
            // as well as the larger {1, 5, 8, 11}.
            if (inside(t, inscale) && nested(t, src) && b.room())
                b.add(mainPair(j), displayCells(t) + " - " + genlist[j].rowname + blanks(31), t);
        }
    } else if (e.ExtSubbool) {
        b.libraryOrder([&](int r, int k, pcset t) {
            if (!inside(t, s))
                return;
            bool take;
            // Chords with a setnum below ExtSubnum must fit inside all the marked input chords;
            // the others must contain the whole of ExtSubset.
            if (chordlib[r].setnum < e.ExtSubnum) {
                take = true;
                for (int q = 1; q <= std::min<int>(inputnum, 16); ++q)
                    if (inputrecs[q].ExtSubsix && !inside(t, inputrecs[q].sixset))
                        take = false;
            } else {
                take = inside(e.ExtSubset, t);
            }
            if (take && mainFilter(e, t) && b.room())
                b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                      letterCells(t) + " - " + rootAndName(r, k) + blanks(30), t);
        });
        x.modvarused = true;
    } else {
        b.libraryOrder([&](int r, int k, pcset t) {
            if (!(inside(t, s) && nested(t, src) && b.room()))
                return;
            const int nr = nameRow(t);
            if (!mainFilter(e, t))
                return;
            const std::string name = (x.fromext || nr == 0) ? rootAndName(r, k) : genlist[nr].rowname;
            b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)}, letterCells(t) + " - " + name + blanks(29), t);
        });
        x.modvarused = true;
    }
    // This build takes no history page, so a short result needs nothing given back.
    x.itemIndex = x.items.empty() ? -1 : 0;
    extSelector(b, b.n + 1, b.n + 1);
}

void extModfindext(RelList &x, const RelEnv &e)
{
    Build b(x, e);
    pcset s = inscale;
    extControlsForListBuild(x);
    x.lcfEnabled = true;
    x.modvarused = true;
    x.procdr = 5;
    const int limit = inscale == e.modarpset ? 8 : 7;
    pcset src;
    if (x.extfromvari) {
        src = graphset;
    } else {
        src = extListSource(x, e);
        if (!x.nhMode() && x.fromext)
            x.caption = "Ext. Mod. of " + selectedText(x);
        // In nhMode the source found above is dropped for the selected nhlist1 row, and the scale
        // becomes the classes collected in alset. A row outside 1..200 gives an empty source.
        if (x.nhMode()) {
            const int r = selectedRow(x);
            const bool ok = r >= 1 && r <= 200;
            src = ok ? nhlist1[r].rowset : 0;
            s = x.alset;
            if (x.fromext)
                x.caption = "Ext. of " + (ok ? nhlist1[r].rowname.substr(0, 28) : std::string());
        }
    }
    x.mr2sel = src;
    b.emptyList(true);
    // A chained call without chainextmod skips the search, so the list stays empty; the flags are
    // still cleared below.
    if (!(x.chainvar && !x.chainextmod)) {
        b.libraryOrder([&](int r, int k, pcset t) {
            if (!((without(t, s) != 0 || t == src) && nested(t, src)))
                return;
            // The count is tested before the line is added, so the list can reach 61 rows. This
            // bound replaces room() here.
            if (popcount12(static_cast<pcset>(t | e.modarpset)) <= limit && b.n <= 60)
                b.add({static_cast<uint8_t>(r), static_cast<uint8_t>(k)},
                      letterCells(t) + " - " + rootAndName(r, k) + blanks(32), t);
            if (t == src)
                x.caption = "Ext.Mod of: " + x.temps;
        });
    }
    x.itemIndex = x.items.empty() ? -1 : 0;
    x.chainvar = x.extchainvar = x.chainextmod = false;
    // Points at the last row itself, where extFindext points one past it.
    extSelector(b, b.n, b.n);
}

void extFindlabext(RelList &x, const RelEnv &e)
{
    Build b(x, e);
    x.ndx = 1;
    x.procdr = 1;
    x.alset = 0;
    x.negVisible = false;
    bool libraryOnly = false;
    // An empty scale is replaced in the shared variable, and the build then uses the library even
    // if allcomb is set.
    if ((extscale & MASK) == 0) {
        extscale = ALLCLASSES;
        libraryOnly = true;
    }
    b.takePage();
    const pcset src = graphset;
    x.mr2sel = src;
    x.chainvar = false;
    b.emptyList(true);
    // Used by both branches after their add(), so that temps already holds the source's line when
    // the caption is made from it.
    auto sourceMet = [&](pcset t, RelPair p) {
        if (t != src)
            return;
        b.source(t, src, p);
        if (!x.fromscale)
            x.caption = "Ext. of: " + x.temps;
    };
    if (e.allcomb && !libraryOnly) {
        b.page->mainList = true;
        const int rows = std::min<int>(genlistnum, 200);
        for (int j = 1; j <= rows; ++j) {
            x.modvarused = false;
            const pcset t = genlist[j].rowset;
            if (!inside(t, extscale))
                continue;
            if (nested(t, src) && b.room()) {
                b.add(mainPair(j), displayCells(t) + " - " + genlist[j].rowname + blanks(32), t);
                nhlist1[j].rowset = t;
                nhlist1[j].rownum = genlist[j].rownum;
            }
            sourceMet(t, mainPair(j));
        }
    } else {
        b.libraryOrder([&](int r, int k, pcset t) {
            x.modvarused = true;
            if (!inside(t, extscale))
                return;
            const RelPair p{static_cast<uint8_t>(r), static_cast<uint8_t>(k)};
            if (nested(t, src) && b.room() && mainFilter(e, t)) {
                // Transposition 3 gives root 11. In Roman mode with romanindx 0 that becomes 12 %
                // 12 = 0, which is corrected to 12.
                int root = k == 1 ? 1 : 14 - k;
                std::string rootText;
                if (romanon) {
                    root = (e.romanindx + 1 + root) % 12;
                    if (root == 0)
                        root = 12;
                    rootText = romannames[root];
                } else {
                    rootText = noteName(root);
                }
                // Colouring is switched off in add() because it is chosen just below:
                // defextcolorar for a list made from the scale, write_set otherwise.
                b.add(p, letterCells(t) + " - " + rootText + chordlib[r].majorid + blanks(32), t, false);
                pcAdd(x.alset, root);
                if (x.fromscale)
                    defextcolorar(x, e, t, b.n);
                else
                    write_set(x, e, t, b.n);
                // Saved under the list row, so in this branch the selected line's number finds its
                // chord and size in nhlist1.
                nhlist1[b.n].rowset = t;
                nhlist1[b.n].rownum = static_cast<int16_t>(chordlib[r].setnum);
            }
            sourceMet(t, p);
        });
    }
    b.finish();
}

void extModfindlabext(RelList &x, const RelEnv &e)
{
    Build b(x, e);
    x.ndx = 1;
    x.negVisible = false;
    x.modvarused = true;
    x.procdr = 2;
    const int limit = inscale == e.modarpset ? 8 : 7;
    b.takePage();
    const pcset src = shownChord(e);
    x.mr2sel = src;
    x.chainvar = false;
    b.emptyList(true);
    b.libraryOrder([&](int r, int k, pcset t) {
        // Takes chords that leave the scale, plus the source itself, as long as one of the two
        // contains the other.
        if (!((without(t, inscale) != 0 || t == src) && nested(t, src)))
            return;
        const RelPair p{static_cast<uint8_t>(r), static_cast<uint8_t>(k)};
        if (popcount12(static_cast<pcset>(t | e.modarpset)) <= limit && b.n <= 60)
            b.add(p, displayCells(t) + " - " + romanRootText(k, e.tonic2Index) + chordlib[r].majorid + blanks(32), t);
        // Tested outside the limit above, so the source is recorded in the page even when it gets
        // no line.
        if (t == src) {
            b.source(t, src, p);
            x.caption = "Ext.Mod of: " + x.temps;
        }
    });
    b.finish();
}
