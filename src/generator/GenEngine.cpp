/*
 * Turns the inputs, the chord library and the options into a list of chords, each a pitch-class
 * set held in bits. With inputs, enumeration offers sets to checkmr1, gathers the accepted ones in
 * a chain and passes it to outpt55, which keeps in genlist those that fit; prepromr2 then names
 * the rows and procmr2 writes their lines and colours. process does a full Run, and
 * ComboBox1Change repeats the chord steps inside one picked scale, using state that process left.
 * genlist, tempstring and the last-run list are shared by these steps, so their order matters.
 */
#include "generator/GenEngine.h"
#include "mainwindow/Spelling.h"
#include <algorithm>
#include <bit>

namespace {

constexpr int LISTMAX = 200;
// Tables keyed by a whole pitch-class set: its classes sit in bits 1..12 (C# is bit 12), so no
// narrower key may stand for a set.
constexpr std::size_t SETKEYS = std::size_t{1} << 16;

int members(pcset s) { return std::popcount(static_cast<unsigned>(s & ALLCLASSES)); }
// Subset test: true when a has no class that b lacks. An empty a is inside every set, so a caller
// that passes 0 gets true.
bool inside(pcset a, pcset b) { return (a & ~b & ALLCLASSES) == 0; }
pcset single(int p) { return static_cast<pcset>(1u << p); }

// Names end in blanks (and a loaded library may carry control characters): neither is shown.
std::string trimright(const std::string &s)
{
    std::size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return s.substr(0, n);
}

std::string cut(const std::string &s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Clamped so that loops from 1 to the count run zero times on an empty or negative count and stay
// bounded on a large one.
int libtop() { return std::clamp<int>(libnum, 0, 128); }
int inputtop() { return std::clamp<int>(inputnum, 0, 16); }

// True when some transposition of library row r holds c.
bool inlibrow(int r, pcset c)
{
    if (r < 1 || r > libtop())
        return false;
    for (int k = 1; k <= 12; ++k)
        if (inside(c, chordlib[r].majorset[k]))
            return true;
    return false;
}

// The "Having Notes" and "Not Having Notes" fields, when given, pass s.
bool havingok(pcset s)
{
    // Every wanted note must be in s, while a single unwanted note in s is enough to fail it.
    if (havegiven && !inside(havenotes, s))
        return false;
    return !(nothavegiven && (s & nothavenotes & ALLCLASSES) != 0);
}

const std::string &notename(int p) { return useflats ? flatnames[p] : sharpnames[p]; }

constexpr int DEGCODES[12] = {10, 15, 20, 25, 30, 40, 45, 50, 55, 60, 65, 70};

// Position 1..12 of a degree code text in the degree cycle; 0 when it is none.
int degposition(const std::string &code)
{
    // At most two digits get past this check, so stoi can neither throw nor overflow. Zero stands
    // for 70, the last place. Example: "25" matches DEGCODES[3] and gives 4, which degtext shows
    // as "b3" or "#2".
    std::string t = trimright(code);
    if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return 0;
    int v = std::stoi(t);
    if (v == 0)
        v = 70;
    for (int i = 0; i < 12; ++i)
        if (DEGCODES[i] == v)
            return i + 1;
    return 0;
}

} // namespace

// ---------------------------------------------------------------- spelling and root texts

void GenEngine::calcspelling(pcset s) { useflats = calculatedFlats(s, useflats); }

std::string GenEngine::degtext(const std::string &code, bool flats)
{
    static const char *const FLAT[12] = {" 1", "b2", " 2", "b3", " 3", " 4", "b5", " 5", "b6", " 6", "b7", " 7"};
    static const char *const SHARP[12] = {" 1", "#1", " 2", "#2", " 3", " 4", "#4", " 5", "#5", " 6", "#6", " 7"};
    int pos = degposition(code);
    if (pos == 0)
        return "  ";
    return flats ? FLAT[pos - 1] : SHARP[pos - 1];
}

std::string GenEngine::rootname(int root)
{
    if (root < 1 || root > 12)
        return "   ";
    if (letmode)
        return notename(root);
    // Degree display: the Roman numeral of the root's degree (the table has only 12 entries,
    // so the code is taken by its place in the cycle, never as an index).
    int pos = degposition(degnames[root]);
    return pos == 0 ? std::string("   ") : romannames[pos];
}

std::string GenEngine::rootname2(int root)
{
    if (root < 1 || root > 12)
        return "  ";
    if (letmode)
        return cut(notename(root), 2);
    return degtext(degnames[root], useflats);
}

// ---------------------------------------------------------------- Roman tonic

std::array<std::string, 13> tonicitems(bool flats)
{
    if (flats)
        return {"Off", "C", "B", "Bb", "A", "Ab", "G", "Gb", "F", "E", "Eb", "D", "Db"};
    return {"Off", "C", "B", "A#", "A", "G#", "G", "F#", "F", "E", "D#", "D", "C#"};
}

// Pads to three characters so that the box text has a fixed width: index 3 with flats gives "Bb"
// plus one blank. An index outside 1..12 reads "OFF".
std::string tonictext(int index, bool flats)
{
    if (index < 1 || index > 12)
        return "OFF";
    std::string t = tonicitems(flats)[static_cast<std::size_t>(index)];
    t.resize(3, ' ');
    return t;
}

// Spin values run one ahead of the tonic item index, modulo 12: C is item 1 but value 2, and D is
// item 11 but value 0.
std::string wspintext(int value, bool flats)
{
    static const char *const FLAT[12] = {"D  ", "Db ", "C  ", "B  ", "Bb ", "A  ", "Ab ", "G  ", "Gb ", "F  ", "E  ", "Eb "};
    static const char *const SHARP[12] = {"D  ", "C# ", "C  ", "B  ", "A# ", "A  ", "G# ", "G  ", "F# ", "F  ", "E  ", "D# "};
    if (value < 0 || value > 11)
        return "OFF";
    return flats ? FLAT[value] : SHARP[value];
}

// Items go down in semitones while pitch classes go up, hence 12 - t: item 1 gives 11 and item 11
// gives 1. Item 12 would give 0, which is no class, so it becomes 12.
int tonicpc(int t) { return t >= 1 && t <= 11 ? 12 - t : 12; }

// Shifts the root so that the tonic lands on numeral 1. With tonic item 3, whose class is 9, root
// 9 gives 3 + 1 + 9 = 13, which is 1 modulo 12. The second modulo keeps negative sums in range,
// and 0 wraps to 12 because the names are indexed from 1.
std::string romanroot(int root, int romanindx)
{
    int i = ((romanindx + 1 + root) % 12 + 12) % 12;
    if (i == 0)
        i = 12;
    return romannames[i];
}

// ---------------------------------------------------------------- engine

GenEngine::GenEngine() : fitcache(SETKEYS) {}

// A deque is needed here: emplace_back leaves existing nodes in place, so the links and the
// reference `last` stay valid. The final node is an unfilled spare with a null link, so a walker
// must stop by count and not at the null link.
void GenEngine::accchain::add(pcset s, int n)
{
    acctype &last = nodes.back();
    last.accset = s;
    last.anum = static_cast<uint16_t>(n);
    nodes.emplace_back();
    last.link = &nodes.back();
    ++count;
}

// Rows from 80 up count as scales whatever their size; below that only seven-note rows do.
bool GenEngine::scalerow(int row) const { return chordlib[row].setnum == 7 || row >= 80; }

// Empties the current list and its lines only. lastlistnum and lastrunsets stay, since checkmr1
// still needs them for the "Excl" and "AND" tests.
void GenEngine::resetrun()
{
    genlistnum = 0;
    outlistitems.clear();
    cstrings.clear();
}

void GenEngine::labelsfrompage()
{
    for (int i = 1; i <= 16; ++i)
        labelarr[i] = curpage.chnms[i].empty() ? std::string("[---------]") : curpage.chnms[i];
}

void GenEngine::process(const GenOptions &o)
{
    opt = o;
    labelsfrompage();
    exclast = opt.ExcludeLast;
    inclast = opt.Includelast;
    genlistnum = 0;
    tempstring.clear();
    variancebool = modbool = ExtSubbool = keysbool = keysmenu = colorovrrdbool = false;
    ExtSubnum = 0;
    numoutkeys = 0;
    // Must start at zero, as the input loop and outpt55 only add bits to these sets.
    alloutset = allinset = modset = ExtSubset = colorovrrdset = genkeyset = 0;
    catabool = opt.Catagorize;
    for (int i = 1; i <= inputtop(); ++i) {
        llmusetrec &in = inputrecs[i];
        in.rejectnum = 0;
        // allinset decides only which notes write_set colours as input notes; an input left out
        // here is still fitted by outpt55.
        if (!in.overridenotessix)
            allinset |= in.sixset;
        if (in.varibool)
            variancebool = true;
        if (in.modsix) {
            modset |= in.sixset;
            modbool = true;
            // Every set is inside ALLCLASSES, so a modulating input lifts the input-scale tests of
            // checkmr1.
            inscale = ALLCLASSES;
        }
        if (in.ExtSubsix) {
            ExtSubset |= in.sixset;
            ExtSubbool = true;
        }
        if (in.genkeysix) {
            genkeyset |= in.sixset;
            keysbool = keysmenu = true;
            inscale = ALLCLASSES;
        }
        if (in.colorovrrdsix) {
            colorovrrdset |= in.sixset;
            colorovrrdbool = true;
        }
    }
    if (ExtSubbool)
        ExtSubnum = members(ExtSubset);
    // Set before permute, because checkmr1 reads it together with catfirstrun to decide which
    // filters to put off.
    ComboBox1Visible = keysbool || catabool;
    resetrun();

    catfirstrun = true;
    permute();
    if (!keysbool)
        prepromr2();
    // With categorizing on, only the scale combo is filled here; the chord lines are written when
    // ComboBox1Change handles a pick.
    if (inputnum > 0) {
        if (catabool)
            getcatkeys();
        else if (!keysbool)
            procmr2();
    }
    if (inputnum < 1)
        filllistfornoinput();

    // The window unchecks "Excl" and "AND" and their twins; each applies to one Run.
    exclast = inclast = false;
    // Recorded after enumeration, since until then checkmr1 compares candidates with the list of
    // the previous Run. Rows are copied by set only, which is all those tests look at.
    lastlistnum = genlistnum;
    for (int k = 1; k <= std::clamp<int>(genlistnum, 0, LISTMAX); ++k)
        lastrunsets[k] = genlist[k].rowset;
}

bool GenEngine::ComboBox1Change(const GenOptions &o, int itemindex)
{
    // The index and the library position behind it are checked before any field is written, so a
    // false return leaves the engine as it was. Typed text gives -1, so n is 0 and is refused.
    int n = itemindex + 1;
    int items = std::min<int>(static_cast<int>(ComboBox1Items.size()), LISTMAX);
    if (n < 1 || n > items)
        return false;
    int r = keysposar[n].row, t = keysposar[n].trans;
    if (r < 1 || r > libtop() || t < 1 || t > 12)
        return false;

    opt = o;
    overideand = ExtSubbool = variancebool = false;
    for (int i = 1; i <= inputtop(); ++i) {
        if (inputrecs[i].ExtSubsix)
            ExtSubbool = true;
        if (inputrecs[i].varibool)
            variancebool = true;
    }
    // Tells checkmr1 that a scale is now picked, which turns on the scale test and the having-note
    // test that the first Run put off.
    catfirstrun = false;
    exclast = opt.ExcludeLast;
    inclast = opt.Includelast;
    catabool = false;
    resetrun();
    // The picked transposition becomes the filter for every candidate, so it has to be in place
    // before chordsteps. The spelling is settled next because prepromr2 and procmr2 build their
    // texts from useflats.
    inscale = chordlib[r].majorset[t];
    if (opt.Cal) {
        calcspelling(inscale);
        listflats = useflats;
    }
    // Calls chordsteps and not permute, so a pick lists chords even when the Run before it only
    // generated scales.
    chordsteps();
    prepromr2();
    procmr2();
    exclast = inclast = false;
    return true;
}

// ---------------------------------------------------------------- enumeration

void GenEngine::chordsteps()
{
    if (opt.Include12) {
        per1();
        per2();
    }
    // Either "By Notes" box switches from library chords to all note combinations of each size.
    bool allcomb = opt.ByNotes || opt.ByNotes2;
    for (int i = 0; i < 4; ++i) {
        // i = 0..3 gives sizes 6, 5, 4, 3 with large chords first, otherwise 3, 4, 5, 6. The order
        // counts, because rows are taken first come, first served until the list is full.
        int n = opt.LargeChordsFirst1 ? 6 - i : 3 + i;
        if (allcomb)
            permn(n);
        else
            perlib(n);
    }
}

void GenEngine::permute()
{
    // Here only scales are wanted: per7 fills the combo and genlist stays empty.
    if (keysbool && !catabool) {
        per7();
        return;
    }
    chordsteps();
    if (numelimon)
        prodiag();
}

void GenEngine::per1()
{
    accchain ch;
    for (int p = 1; p <= 12; ++p)
        if (checkmr1(single(p)))
            ch.add(single(p), 1);
    outpt55(ch.head(), ch.count);
}

// Starting q above p yields each pair once, 66 in all, before filtering.
void GenEngine::per2()
{
    accchain ch;
    for (int p = 1; p <= 11; ++p)
        for (int q = p + 1; q <= 12; ++q) {
            pcset c = single(p) | single(q);
            if (checkmr1(c))
                ch.add(c, 2);
        }
    outpt55(ch.head(), ch.count);
}

// Offers the library rows that have exactly n notes, in all 12 transpositions. Equal sets reached
// by different rows or transpositions are each offered, as nothing here removes duplicates.
void GenEngine::perlib(int n)
{
    accchain ch;
    bool fit = inputnum > 0;
    auto offer = [&](int row, int k) {
        if (chordlib[row].setnum != n)
            return;
        pcset c = chordlib[row].majorset[k];
        if (!checkmr1(c))
            return;
        if (fit) {
            ch.add(c, n);
        } else if (genlistnum < LISTMAX) {
            // Without inputs nothing to fit: the chord is a row at once, named later.
            ++genlistnum;
            genlist[genlistnum] = listrowtype{};
            genlist[genlistnum].rowset = c;
            genlist[genlistnum].rownum = static_cast<int16_t>(n);
        }
    };
    int top = libtop();
    // The outer loop sets the list order: by types keeps the 12 transpositions of a row together,
    // by roots keeps all rows of one transposition together.
    if (opt.ByTypes) {
        for (int row = 1; row <= top; ++row)
            for (int k = 1; k <= 12; ++k)
                offer(row, k);
    } else {
        for (int k = 1; k <= 12; ++k)
            for (int row = 1; row <= top; ++row)
                offer(row, k);
    }
    if (fit)
        outpt55(ch.head(), ch.count);
}

void GenEngine::subsets(accchain &ch, int n, bool descending)
{
    // Tuples in lexicographic order, first element outermost.
    auto rec = [&](auto &self, int depth, int from, pcset acc) -> void {
        // The filter runs on complete tuples only, so checkmr1 never sees a partial chord.
        if (depth == n) {
            if (checkmr1(acc))
                ch.add(acc, n);
            return;
        }
        int left = n - depth; // elements still to choose, this one included
        // The bounds leave room for the elements still to come. For n = 3 the first ascending
        // element stops at 10, leaving 11 and 12; the first descending one stops at 3, leaving 2
        // and 1.
        if (!descending) {
            for (int v = from; v <= 12 - left + 1; ++v)
                self(self, depth + 1, v + 1, static_cast<pcset>(acc | single(v)));
        } else {
            for (int v = from; v >= left; --v)
                self(self, depth + 1, v - 1, static_cast<pcset>(acc | single(v)));
        }
    };
    rec(rec, 0, descending ? 12 : 1, 0);
}

// With both boxes set, the chain holds the ascending tuples followed by the descending ones, so a
// set is offered in both passes.
void GenEngine::permn(int n)
{
    accchain ch;
    if (opt.ByNotes)
        subsets(ch, n, false);
    if (opt.ByNotes2)
        subsets(ch, n, true);
    outpt55(ch.head(), ch.count);
}

void GenEngine::addcomboitem(int row, int k, pcset s, const char *gap)
{
    int m = static_cast<int>(ComboBox1Items.size()) + 1;
    // The spelling has to be chosen before write_set, which takes its note names from useflats.
    if (opt.Cal) {
        calcspelling(s);
        listflats = useflats;
    }
    tempstring.clear();
    write_set(s, m);
    // Stored under the item's 1-based position, which is how ComboBox1Change gets from a picked
    // item back to its library row and transposition.
    keysposar[m] = {static_cast<int16_t>(row), static_cast<int16_t>(k)};
    std::string item = tempstring;
    // Three blanks are the width of one note, so the dash of a six-note scale lines up with that
    // of a seven-note scale.
    if (chordlib[row].setnum == 6)
        item += "   ";
    item += "-" + rootname(transroot(k)) + gap + trimright(chordlib[row].majorid);
    ComboBox1Items.push_back(item);
    tempstring.clear();
}

// Fills the combo with scales related to the chosen notes in genkeyset. Setting overideand makes
// checkmr1 skip both last-run tests.
void GenEngine::per7()
{
    overideand = true;
    ComboBox1Items.clear();
    pcset g = genkeyset;
    // Eight or more notes cannot lie inside a seven-note scale, so the question is reversed: up to
    // seven notes look for scales that hold them, more look for scales made only of them. In the
    // second case checkmr1 tests the chosen notes, not the scale.
    bool large = members(g) >= 8;
    for (int j = 1; j <= libtop(); ++j) {
        if (!scalerow(j))
            continue;
        for (int k = 1; k <= 12; ++k) {
            pcset s = chordlib[j].majorset[k];
            if (large ? !inside(s, g) : !inside(g, s))
                continue;
            if (ComboBox1Items.size() >= 199)
                continue;
            if (!checkmr1(large ? g : s))
                continue;
            addcomboitem(j, k, s, " ");
        }
    }
    numoutkeys = static_cast<int>(ComboBox1Items.size());
}

void GenEngine::getcatkeys()
{
    ComboBox1Items.clear();
    int rows = std::clamp<int>(genlistnum, 0, LISTMAX);
    for (int j = 1; j <= libtop(); ++j) {
        if (!scalerow(j))
            continue;
        for (int k = 1; k <= 12; ++k) {
            pcset s = chordlib[j].majorset[k];
            if (!havingok(s))
                continue;
            // u gathers the listed chords that lie inside s. A scale is kept when it holds every
            // output note and those chords together supply every note of the scale. If an output
            // note falls outside s, u stays 0 and the test below drops the scale.
            pcset u = 0;
            if (inside(alloutset, s))
                for (int r = 1; r <= rows; ++r)
                    if (inside(genlist[r].rowset, s))
                        u |= genlist[r].rowset;
            if (!inside(s, u))
                continue;
            if (ComboBox1Items.size() >= LISTMAX)
                continue;
            if (keysbool && !inside(genkeyset, s))
                continue;
            addcomboitem(j, k, s, "  ");
        }
    }
    numoutkeys = static_cast<int>(ComboBox1Items.size());
}

// ---------------------------------------------------------------- filter and fitting

bool GenEngine::checkmr1(pcset c)
{
    // The result is the AND of all the tests. Each runs only while ok is still true, so the first
    // failure settles it.
    bool ok = true;
    int last = std::clamp<int>(lastlistnum, 0, LISTMAX);
    // 1. Exclude Last Run.
    if (exclast && !overideand)
        for (int i = 1; i <= last; ++i)
            if (lastrunsets[i] == c) {
                ok = false;
                break;
            }
    // 2. Modulation: something must move outside the modulating notes.
    if (ok && modbool && (c & ~modset & ALLCLASSES) == 0)
        ok = false;
    // 3. A Run that shows the scale combo filters chords later, when a scale is picked.
    int m = 1;
    // m = 0 puts off the scale test and the having-note test at the end; the other tests apply on
    // the first Run too.
    if (ok && ComboBox1Visible && catfirstrun)
        m = 0;
    if (ok && ComboBox1Visible && m == 1 && !inside(c, inscale))
        ok = false;
    // 4. Input scale.
    if (ok && !opt.MultipleKeys && !inside(c, inscale) && !opt.KeyfieldLab.empty())
        ok = false;
    // 5. AND Last Run.
    if (ok && inclast && !overideand && lastlistnum > 0 && lastlistnum <= LISTMAX) {
        // Reached only when the last list has rows; after an empty Run the "AND" test is skipped
        // and does not reject everything.
        bool found = false;
        for (int i = 1; i <= lastlistnum && !found; ++i)
            found = lastrunsets[i] == c;
        ok = found;
    }
    // 6. Multiple Scales.
    if (ok && opt.MultipleKeys) {
        // Collects three facts over the listed scales: whether c is in some, whether it is in all,
        // and the notes common to all. The walking order does not affect them.
        const std::vector<pcset> &ks = opt.keyfield;
        bool any = false, all = true;
        pcset inter = ALLCLASSES;
        for (auto it = ks.rbegin(); it != ks.rend(); ++it) {
            bool in = inside(c, *it);
            any = any || in;
            all = all && in;
            inter &= *it;
        }
        // With no scales listed, AND accepts every chord while OR and XOR accept none. XOR means
        // in at least one scale but not in all: out of three scales, a chord found in one or two
        // passes and one found in all three fails.
        if (opt.ANDv)
            ok = all;
        else if (opt.ORv)
            ok = any;
        else if (opt.XORv)
            ok = !ks.empty() && any && !inside(c, inter);
        else if (opt.AllMajorKeys)
            ok = inlibrow(1, c) && inside(c, inscale);
        else if (opt.allhm)
            ok = inlibrow(2, c) || inlibrow(3, c) || inlibrow(4, c) || inlibrow(5, c);
        else if (opt.AllhmKeys)
            ok = !inlibrow(1, c) && inside(c, inscale);
    }
    // 7. Having / Not Having notes.
    if (ok && m == 1)
        ok = havingok(c);
    return ok;
}

// Finds the first library row, and its first transposition, that holds u; row 0 means none.
// Failures are cached as well. hi is not part of the key, so a cached answer holds only while hi
// is unchanged, which is why each outpt55 call takes a new stamp.
void GenEngine::findfit(pcset u, int hi, int16_t &row, int16_t &k)
{
    fitrec &f = fitcache[u];
    if (f.stamp == fitstamp) {
        row = f.row;
        k = f.k;
        return;
    }
    row = 0;
    k = 0;
    int l = members(u);
    for (int r = 1; r <= hi && row == 0; ++r) {
        // A row with fewer notes than u cannot contain it, so its 12 transpositions are skipped.
        if (chordlib[r].setnum < l)
            continue;
        for (int t = 1; t <= 12; ++t)
            if (inside(u, chordlib[r].majorset[t])) {
                row = static_cast<int16_t>(r);
                k = static_cast<int16_t>(t);
                break;
            }
    }
    f = {fitstamp, row, k};
}

// Tries each candidate in the chain against the inputs and appends the accepted ones to genlist,
// with the row and root that fit each input. Without inputs the inner loop does not run and every
// candidate is accepted.
void GenEngine::outpt55(accpointer head, int count)
{
    int n = genlistnum;
    if (n >= LISTMAX - 1 || count <= 0)
        return;
    // The library has 122 rows; never search past the loaded ones.
    int hi = std::min(filtermd ? 91 : 123, libtop());
    // Raising the stamp makes all 65536 cache entries stale at once without clearing them. When
    // the counter wraps to 0, the mark of an unused entry, the cache is cleared and counting
    // restarts at 1.
    if (++fitstamp == 0) {
        std::fill(fitcache.begin(), fitcache.end(), fitrec{});
        fitstamp = 1;
    }
    int top = inputtop();
    Array1<int16_t, 16> mrow;
    Array1<std::string, 16> mroot;
    accpointer node = head;
    for (int i = 0; i < count && node != nullptr; ++i, node = node->link) {
        pcset c = node->accset;
        bool accepted = true;
        for (int j = 1; j <= top; ++j) {
            llmusetrec &in = inputrecs[j];
            mrow[j] = 0;
            mroot[j] = "  ";
            // An input left out sets no condition; its row number stays 0 and its root text blank.
            if (in.leaveoutsix)
                continue;
            int16_t row, k;
            // The test is on input and candidate sounding together. An input of classes 1, 5, 8
            // and a candidate of 1, 5, 10 need one library transposition that holds 1, 5, 8 and
            // 10.
            findfit(static_cast<pcset>(in.sixset | c), hi, row, k);
            if (row != 0) {
                mrow[j] = row;
                mroot[j] = rootname2(transroot(k));
            }
            // A normal input rejects the candidate when no row fits the union; a negated input
            // does the opposite and rejects when one does.
            if (!in.negatesix) {
                if (row != 0)
                    continue;
                accepted = false;
                // While rejections are counted the loop goes on after a failure, so every normal
                // input that refuses the candidate gets its count. Otherwise the first refusal
                // ends the loop.
                if (numelimon) {
                    ++in.rejectnum;
                    continue;
                }
                break;
            }
            if (row != 0) {
                accepted = false;
                break;
            }
        }
        // Once the list is full the walk still continues, so the rejection counts cover the whole
        // chain.
        if (accepted && n < LISTMAX) {
            ++n;
            listrowtype &row = genlist[n];
            row = listrowtype{};
            row.rowset = c;
            row.rownum = static_cast<int16_t>(node->anum);
            alloutset |= c;
            for (int j = 1; j <= top; ++j) {
                row.inrow[j] = mrow[j];
                row.inroot[j] = mroot[j];
            }
        }
    }
    genlistnum = static_cast<int16_t>(std::min(n, LISTMAX));
}

// The text is cut to six characters: 1234 shows as "(1234)", while 12345 loses its closing
// bracket.
void GenEngine::prodiag()
{
    for (int i = 1; i <= inputtop(); ++i)
        elimstr[i] = cut("(" + std::to_string(inputrecs[i].rejectnum) + ")", 6);
}

// ---------------------------------------------------------------- naming and lines

void GenEngine::write_set(pcset s, int n)
{
    // n picks the row of colorar, so an index outside 1..200 writes neither text nor colours. The
    // text is appended to tempstring, which the caller must clear first.
    if (n < 1 || n > LISTMAX)
        return;
    // Letter display starts at class 8, the A, and wraps after 12; degree display runs from 1 to
    // 12.
    static constexpr int LETTERORDER[12] = {8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7};
    // Seven-note sets are written without colours, and their old cells in colorar are left alone.
    bool colours = members(s) != 7;
    int cell = 0;
    for (int i = 0; i < 12; ++i) {
        int p = letmode ? LETTERORDER[i] : i + 1;
        if (!pcHas(s, p))
            continue;
        if (letmode)
            tempstring += notename(p);
        else
            tempstring += degtext(degnames[p], useflats) + " ";
        if (!colours || cell >= 50)
            continue;
        ++cell;
        TColor col;
        // Later tests win: an override note is blue even if it is also an extension note, and
        // green beats the input colour. On the light skin, red marks a note no input supplies, and
        // black is used when there are no input notes at all.
        if (pcHas(allinset, p))
            col = opt.drkskn ? opt.aquared : clMaroon;
        else if (opt.drkskn)
            col = clWhite;
        else
            col = allinset != 0 ? clRed : clBlack;
        if (ExtSubbool && pcHas(ExtSubset, p))
            col = clGreen;
        if (colorovrrdbool && pcHas(colorovrrdset, p))
            col = clBlue;
        colorar[n][cell] = col;
    }
}

void GenEngine::prepromr2()
{
    int rows = std::clamp<int>(genlistnum, 0, LISTMAX);
    TColor plain = opt.drkskn ? clWhite : clBlack;
    // Which sets the list holds, for the union marks.
    std::vector<bool> listed(SETKEYS, false);
    // One pass marks every listed set, so the union check below is a single lookup and not a
    // search of the list for each row and input.
    for (int r = 1; r <= rows; ++r)
        listed[genlist[r].rowset] = true;
    int top = inputtop();
    for (int r = 1; r <= rows; ++r) {
        listrowtype &row = genlist[r];
        genlistcolor[r] = plain;
        row.rowname.clear();
        row.holdsin = row.insidein = row.named = false;
        // The name comes from the first library row with the same note count whose transposition
        // equals the set exactly. A set with no such row keeps an empty name.
        for (int c = 1; c <= libtop() && !row.named; ++c) {
            if (chordlib[c].setnum != row.rownum)
                continue;
            for (int k = 1; k <= 12; ++k)
                if (chordlib[c].majorset[k] == row.rowset) {
                    int root = transroot(k);
                    std::string rt = romanon ? romanroot(root, romanindx) : rootname(root);
                    // The root is cut before joining and the whole again after, so the name never
                    // exceeds 20 characters.
                    row.rowname = cut(cut(rt, 20) + chordlib[c].majorid, 20);
                    row.named = true;
                    break;
                }
        }
        for (int j = 1; j <= top && !row.holdsin && !row.insidein; ++j) {
            const llmusetrec &in = inputrecs[j];
            if (!in.nodefinesix) {
                // Equal sets get both marks. Otherwise insidein means the chord lies within the
                // input, and holdsin means it contains the input.
                if (in.sixset == row.rowset) {
                    row.holdsin = row.insidein = true;
                } else {
                    if (inside(row.rowset, in.sixset))
                        row.insidein = true;
                    if (inside(in.sixset, row.rowset))
                        row.holdsin = true;
                }
            }
            if (!in.leaveoutsix && listed[static_cast<pcset>(in.sixset | row.rowset)])
                row.unionin[j] = true;
        }
    }
}

void GenEngine::procmr2()
{
    // Makes this list the one that the next "Excl" or "AND" test compares with, so it must come
    // after enumeration.
    lastlistnum = genlistnum;
    int rows = std::clamp<int>(genlistnum, 0, LISTMAX);
    if (rows == 0)
        outlistitems.push_back("No output." + std::string(43, ' '));
    for (int a = 1; a <= rows; ++a) {
        const listrowtype &row = genlist[a];
        lastrunsets[a] = row.rowset;
        tempstring.clear();
        write_set(row.rowset, a);
        cstrings.push_back(tempstring);
        // Both marks together mean the chord equals an input, shown in fuchsia; one mark alone
        // means it contains or is contained in one, shown in sky blue.
        if (row.holdsin && row.insidein)
            genlistcolor[a] = clFuchsia;
        else if (row.holdsin || row.insidein)
            genlistcolor[a] = clSkyBlue;
        else
            genlistcolor[a] = opt.drkskn ? clWhite : clBlack;
        outlistitems.push_back(tempstring + "- " + trimright(row.rowname) + " __");
    }
}

// Fills the output when there are no inputs. With categorizing on and Multiple Scales off, it
// offers every library scale that passes the having-note test, up to 200, and writes no chord
// lines. Otherwise it writes the rows that enumeration left in genlist.
void GenEngine::filllistfornoinput()
{
    alset = 0;
    if (catabool && !opt.MultipleKeys) {
        ComboBox1Items.clear();
        for (int r = 1; r <= libtop(); ++r) {
            if (!scalerow(r))
                continue;
            for (int t = 1; t <= 12 && ComboBox1Items.size() < LISTMAX; ++t) {
                pcset s = chordlib[r].majorset[t];
                if (!havingok(s))
                    continue;
                int n = static_cast<int>(ComboBox1Items.size()) + 1;
                tempstring.clear();
                write_set(s, n);
                // The position is stored here as in addcomboitem, so a pick works the same way
                // with or without inputs.
                keysposar[n] = {static_cast<int16_t>(r), static_cast<int16_t>(t)};
                if (chordlib[r].setnum == 6)
                    tempstring += "   ";
                tempstring += "-";
                if (opt.Cal) {
                    calcspelling(s);
                    listflats = useflats;
                }
                tempstring += rootname(transroot(t)) + "  " + trimright(chordlib[r].majorid);
                ComboBox1Items.push_back(tempstring);
                tempstring.clear();
            }
        }
        return;
    }
    // The row names were set earlier by prepromr2; alset gathers every note used in the list.
    for (int k = 1; k <= std::clamp<int>(genlistnum, 0, LISTMAX); ++k) {
        tempstring.clear();
        write_set(genlist[k].rowset, k);
        cstrings.push_back(tempstring);
        tempstring += "- " + trimright(genlist[k].rowname) + " __";
        alset |= genlist[k].rowset;
        outlistitems.push_back(tempstring);
    }
}
