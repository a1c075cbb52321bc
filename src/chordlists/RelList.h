#pragma once
// What a relation-list window holds, without its widgets: the rows on view, the row pairs, the
// note colours, the history pages, the chain flags and the captions and control visibility the
// builders leave. The three windows (Variance, Var2, Extensions) are one design; RelTraits says
// where they differ. The builders, the colour rules and the axis map are plain functions over
// this content and a RelEnv snapshot of the other windows' controls, so tests reach them
// without windows.
#include "controls/Types.h"
#include "shared/Shared.h"

#include <functional>
#include <string>
#include <vector>

enum class RelKind { Variance, Var2, Extensions };

struct RelTraits {
    RelKind kind;
    int rowLimit;     // rows a builder may add (90 / 61)
    int sourcePair;   // the page pair holding the source chord (91 / 61)
    int drawChars;    // characters drawn per row
    int createdCells; // colour cells set when the window is created
    int nhNumber;     // which negative-harmony list the window shows
    int noMatchBlanks;  // blanks after an unnamed negative-harmony line
    int nameBlanks;     // blanks after a named negative-harmony line
};
const RelTraits &relTraits(RelKind k);

// (row, transposition) pair of a list row; main-list rows give (main-list row, 1).
struct RelPair {
    uint8_t row = 0, trans = 1;
    bool operator==(const RelPair &) const = default;
};

// One history page: the pairs of the list built on it and what kind of rows they are.
struct RelPage {
    Array1<RelPair, 160> pairs;
    bool mainList = false;  // pairs are main-list row numbers, not library chords
};

// A player's list selector as the builders and FormClose set it.
struct ListSelector {
    bool combchans = false;  // "combchans" box
    bool listspin = false;   // "List/Transpose" box
    bool chglb = true;
    int TransMax = 550, TransValue = 0;
    // Points the selector at a list of `max` entries (value `value`) unless it is bound elsewhere.
    void point(int max, int value, bool setValue = true);
    // Set when the selector mirrors a player's controls: writes a pointed selector back to them.
    std::function<void(const ListSelector &, bool setValue)> commit;
};

// The state of the other windows a build reads, taken when it starts.
struct RelEnv {
    bool FilterOff = true;          // main window "Filter OFF"
    bool LargeChordsFirst = false;  // "Large Chords First"
    bool allcomb = false;           // candidates from the main list
    bool Keyboard1 = true;          // "Keyboard Voicings Played"
    bool Cal = true;                // "Calculated"
    bool drkskn = false;            // dark skin
    TColor aquared = clTeal;        // in-input notes on the dark skin
    bool colorovrrdbool = false;    // colour override active
    pcset colorovrrdset = 0;        // override inputs
    pcset allinset = 0;             // union of the generator inputs
    pcset modarpset = 0;            // generator's Modulate set
    bool ExtSubbool = false;        // generator ExtSub mode
    pcset ExtSubset = 0;
    int ExtSubnum = 0;
    int tonic2Index = 0;            // item index of the generator's Roman tonic selector
    int romanindx = 0;              // the generator's Roman key offset
    int outlistSel = -1;            // selected item of the generator's list
    pcset gmr2set = 0;              // fretboard's shown chord
    bool generatorShowing = false;
    bool p2active = false;
    ListSelector *p1 = nullptr, *p2 = nullptr;
};

struct RelList {
    explicit RelList(RelKind k);
    RelKind kind;
    const RelTraits &tr() const { return relTraits(kind); }

    // ---- what the window shows
    std::vector<std::string> items;  // row n is item n-1
    int itemIndex = -1;              // selected item, -1 none
    std::string caption;
    bool negVisible = true;          // neglist, neglab, scale1
    bool nhButtonVisible = true;     // negh2 (Extensions) / negh3 (Variance)
    bool historyVisible = false;     // "History" label and arrows
    bool clearhVisible = false;      // "Clear H." (Extensions)
    bool lcfVisible = false, lcfEnabled = false;  // "Large Chords First" box

    // ---- list content
    int extsubnums = 0;
    Array1<RelPair, 160> modindx;    // exmodindx in the Extensions window
    bool modvarused = true;
    Array1<Array1<TColor, 61>, 200> extcolorar{};
    Array1<RelPage, 10> hispages;
    int histUpDowncnt = 0;           // exhistUpDowncnt
    int histPosition = 0;            // exhistPosition
    pcset mr2sel = 0;
    bool modvarbool = false;
    bool chainvar = false;           // chainext in the Extensions window
    uint8_t lrgint = 0;
    std::string temps;
    pcset alset = 0;
    int idd = 0;
    int lastindx = 0;
    int16_t m = 1;  // direction sign of the channel replacement

    // ---- Extensions window only
    bool fromext = false, fromscale = false, extfromvari = false;
    bool extchainvar = false, chainextmod = false;
    int16_t ndx = 1;
    int16_t procdr = 0;
    bool lcfed = false;

    // Caption "Negative Harmony" or "Invert List", compared whole.
    bool nhMode() const;
    // Window creation defaults (colours for the window's cells, empty pages and pairs).
    void create(bool dark);
};

// ---- texts
// Letter cells: 3-character names of the set's classes from A to G#.
std::string letterCells(pcset s);
// Display cells: letter cells with letters shown, else " " + degree code for D .. C#.
std::string displayCells(pcset s);
// 3-character name of a pitch class in the spelling in force.
std::string noteName(int pc);
// Root name of transposition k plus the row's library name.
std::string rootAndName(int r, int k);
// Roman root (blank + numeral by the tonic selector) when Roman roots are on, else the note name.
std::string romanRootText(int k, int tonic2Index);
std::string blanks(int n);

// ---- chords and filters
int popcount12(pcset s);
inline bool inside(pcset t, pcset s) { return (t & ~s & ALLCLASSES) == 0; }
// Library chord (r, k); 0 for a pair outside 1..128 / 1..12.
pcset libChord(int r, int k);
// Set of main-list row j; 0 outside 1..genlistnum.
pcset mainChord(int j);
// The last main-list row whose set is s, 0 when none.
int nameRow(pcset s);
// Whether the candidate passes the main-list filter.
bool mainFilter(const RelEnv &e, pcset s);
// Row r of library order i (6..87): |lrgint - i|.
inline int libOrderRow(uint8_t lrgint, int i) { return lrgint ? lrgint - i : i; }

// ---- colours
void defextcolorar(RelList &w, const RelEnv &e, pcset set, int row);
void defextcolormod(RelList &w, const RelEnv &e, pcset accent, pcset set, int row);
// Extensions: stores a row in nhlist1 and colours it by the generator inputs.
void write_set(RelList &w, const RelEnv &e, pcset set, int row);

// ---- the chord of the selected row; false when no row is selected
bool rowchord(const RelList &w, pcset &chord);
Array1<listrowtype, 200> &nhlistOf(RelKind k);

// ---- history
void histUpDownClick(RelList &w, const RelEnv &e, bool next);     // Variance
void exhistUpDownClick(RelList &w, const RelEnv &e, bool next);   // Extensions
void clearhClick(RelList &w);

// ---- axis map
// The reflection map for key index idd (0 = C .. 11 = B).
Array1<uint8_t, 12> neghFor(int idd);
// Key index named by typed text (sharps, flats, any case), -1 when none.
int axisIndexOf(const std::string &text);
// Axis key names for the drop-down.
const char *axisName(int idd, bool flats);

// ---- Variance builders
void varFindext(RelList &v, RelList &ext, const RelEnv &e, int vnum, bool inpt);
void varModfindext(RelList &v, RelList &ext, const RelEnv &e, int vnum);
void varFindvarrun(RelList &v, const RelEnv &e);
void varFindlabext(RelList &v, const RelEnv &e, int vnum);
void varModfindlabext(RelList &v, const RelEnv &e, int vnum);

// ---- Extensions builders
void extFindext(RelList &x, const RelEnv &e);
void extModfindext(RelList &x, const RelEnv &e);
void extFindlabext(RelList &x, const RelEnv &e);
void extModfindlabext(RelList &x, const RelEnv &e);

// ---- negative harmony
// Caption "Negative Harmony", axis controls shown, list, count and alset emptied, lrgint set.
void nhPrepare(RelList &w, const RelEnv &e);
// Reflects src rows 1..genlistnum (below 200) through the axis map into dst and names them.
void nhRows(RelList &w, const RelEnv &e, const Array1<listrowtype, 200> &src,
            Array1<listrowtype, 200> &dst, const Array1<uint8_t, 12> &negh);
// The row builder behind both: each source row's set through reflect, named by the library
// chords of its size within it; nameBlanks and noMatchBlanks pad named and unnamed lines.
void reflectRows(RelList &w, const RelEnv &e, const Array1<listrowtype, 200> &src, Array1<listrowtype, 200> &dst,
                 const std::function<pcset(pcset)> &reflect, int nameBlanks, int noMatchBlanks);
