#pragma once
// The chord list generator without its window: enumeration of candidate chords, the
// candidate filter, fitting to the inputs, naming, the list lines and their colours, and
// the two scale builders of the scale combo. TGenerate fills a GenOptions from its own and
// the main window's controls, calls process() or ComboBox1Change(), and shows what is left
// in the fields below (outlistitems, ComboBox1Items, colorar, genlistcolor, labelarr,
// elimstr ...).
//
// Reads and writes the shared globals of shared/Shared.h: inputrecs/inputnum, chordlib/libnum,
// the name tables, useflats/listflats/letmode/romanon, inscale, havenotes/nothavenotes,
// genlist/genlistnum/lastlistnum, exclast/inclast/numelimon.
#include "controls/Types.h"
#include "shared/Shared.h"
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The controls a Run reads. The window copies them in before each Run or scale pick.
struct GenOptions {
    // Main window, Display > "Sort Output List" and the list items.
    bool ByTypes = true;            // "By Types"; unchecked means "By Roots"
    bool ByNotes = false;           // "By Notes 1"
    bool ByNotes2 = false;          // "By Notes 2"
    bool LargeChordsFirst1 = false; // "Large Chords First"
    bool Include12 = false;         // "Include 1...2  Note Outputs"
    bool Catagorize = false;        // "Categorize Output Under Scales"
    bool Cal = true;                // "Calculated" spelling
    // Main window, "Multiple Scales" and its radio buttons.
    bool MultipleKeys = false;
    bool ANDv = true, ORv = false, XORv = false;
    bool AllMajorKeys = false;      // "All Major "
    bool allhm = false;             // "Non-Major"
    bool AllhmKeys = false;         // "Non-Major Only"
    std::vector<pcset> keyfield;    // the input scale list: the set of each item, in list order
    // Main window look.
    bool drkskn = false;            // dark skin
    TColor aquared = clTeal;
    // Generator controls.
    bool ExcludeLast = false;       // "Excl"
    bool Includelast = false;       // "AND"
    std::string KeyfieldLab;        // caption of the input-scale label ("" = no scale named)
};

// One candidate of an enumeration step.
struct acctype;
using accpointer = acctype *;
struct acctype {
    pcset accset = 0;
    uint16_t anum = 0;
    accpointer link = nullptr;
};

// Library row and transposition behind one item of the scale combo.
struct keysposrec {
    int16_t row = 0, trans = 0;
};

class GenEngine {
public:
    GenEngine();

    // ---- Options of the Run in progress (copied in by process / ComboBox1Change).
    GenOptions opt;

    // ---- Window state the Run shares with the rest of the generator.
    Array1<std::string, 16> labelarr;
    bool catabool = false, keysbool = false, keysmenu = false, catfirstrun = false;
    bool modbool = false;
    pcset modset = 0;
    bool ExtSubbool = false;
    pcset ExtSubset = 0;
    int ExtSubnum = 0;
    pcset genkeyset = 0, colorovrrdset = 0, allinset = 0, alloutset = 0, alset = 0;
    bool colorovrrdbool = false;    // the main window's copy: the window writes it back
    int numoutkeys = 0;
    bool variancebool = false;
    bool overideand = false;        // Generate Scales switches the last-run tests off
    bool filtermd = false;          // "Filter On 2": fit only within library rows 1..91
    int16_t romanindx = 0;          // Roman tonic: 0 Off, 1 C, 2 B, ... 12 C#
    bool ComboBox1Visible = false;  // the scale combo is shown

    // ---- What the window shows.
    std::string tempstring;
    std::vector<std::string> outlistitems;   // lines of the list box outlist
    std::vector<std::string> cstrings;       // note text of each list line
    std::vector<std::string> ComboBox1Items; // items of the scale combo ComboBox1
    Array1<keysposrec, 200> keysposar;
    Array1<Array1<TColor, 50>, 200> colorar;
    Array1<TColor, 200> genlistcolor;
    Array1<pcset, 200> lastrunsets;
    Array1<std::string, 16> elimstr;    // "(n)" rejections per input, "Show # Filtered"

    // ---- The Run and the scale pick.
    // The Run without its window steps. Afterwards the window shows or hides ComboBox1 by
    // ComboBox1Visible, unchecks "Excl"/"AND" and their main-window twins
    // (exclast/inclast are already false), and opens Extensions / Variance when
    // ExtSubbool / variancebool are set.
    void process(const GenOptions &o);
    // The input labels take the working page's chord names; an unnamed input shows "[---------]".
    void labelsfrompage();
    // Pick of combo item `itemindex` (0-based). Returns false, changing nothing, for an index
    // that names no item (typed text gives -1).
    bool ComboBox1Change(const GenOptions &o, int itemindex);

    // ---- Enumeration.
    void permute();
    void per1();
    void per2();
    void per3() { perlib(3); }
    void per4() { perlib(4); }
    void per5() { perlib(5); }
    void per6() { perlib(6); }
    void perm3() { permn(3); }
    void perm4() { permn(4); }
    void perm5() { permn(5); }
    void perm6() { permn(6); }
    void per7();
    // The chord steps in Run order (1-2 note outputs, then 3..6 or 6..3 notes).
    void chordsteps();

    // ---- Filters and fitting.
    bool checkmr1(pcset c);
    void outpt55(accpointer head, int count);
    void prodiag();

    // ---- Naming and lines.
    void prepromr2();
    void procmr2();
    void write_set(pcset s, int n);
    void getcatkeys();
    void filllistfornoinput();

    // ---- Spelling and root texts.
    // "Calculated": switches useflats when a set sounds two neighbours the current
    // spelling would write on one letter.
    static void calcspelling(pcset s);
    // Degree text of a degree code ("10" -> " 1", "15" -> "b2"/"#1" ...); "  " for no code.
    static std::string degtext(const std::string &code, bool flats);
    // Root of transposition k of a library row: 1 for k = 1, else 14 - k.
    static int transroot(int k) { return k == 1 ? 1 : 14 - k; }
    // 3-character root text of a root pitch class (letters, or a Roman numeral of the
    // root's degree in degree display).
    static std::string rootname(int root);
    // 2-character root text kept per input in a row (letters, or the degree text).
    static std::string rootname2(int root);

private:
    // A chain of accepted candidates: each one fills the last node, behind which a spare
    // node is linked. The nodes live as long as the chain.
    struct accchain {
        std::deque<acctype> nodes;
        int count = 0;
        accchain() { nodes.emplace_back(); }
        void add(pcset s, int n);
        accpointer head() { return &nodes.front(); }
    };

    void perlib(int n);
    void permn(int n);
    void subsets(accchain &ch, int n, bool descending);
    void resetrun();
    void addcomboitem(int row, int k, pcset s, const char *gap);
    bool scalerow(int row) const;

    // Fitting results keyed by the whole union set, valid for one outpt55 call.
    struct fitrec {
        uint32_t stamp = 0;
        int16_t row = 0;
        int16_t k = 0;
    };
    std::vector<fitrec> fitcache;
    uint32_t fitstamp = 0;
    void findfit(pcset u, int hi, int16_t &row, int16_t &k);
};

// Roman tonic choice ("Roman Numeral" window and the generator's tonic combo).
// The 13 items as relabelled on drop-down.
std::array<std::string, 13> tonicitems(bool flats);
// Box text after choosing item `index` (0 "OFF", 1 "C  ", 3 "Bb " or "A# " ...).
std::string tonictext(int index, bool flats);
// Text of the hidden tonic edit for spin value 0..12 (12 "OFF").
std::string wspintext(int value, bool flats);
// Pitch class named "I  " for tonic index t (1..12).
int tonicpc(int t);
// Roman root text of a root pitch class for tonic index `romanindx`.
std::string romanroot(int root, int romanindx);
