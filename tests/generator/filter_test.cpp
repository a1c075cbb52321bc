// The candidate filter: each of its seven tests alone, and whole Runs through it, including
// AND / Exclude Last Run over two Runs and Multiple Scales AND / OR / XOR.
#include "gen_fixture.h"
#include <functional>

namespace {

// The two scales differ in one note, F against F#, and share C D E G A B. That gives the cases a
// chord for each situation: C E G lies in both, F A C only in C major, D F# A only in G major, and
// C# E G# in neither.
const pcset CMAJOR = pcs("C D E F G A B");
const pcset GMAJOR = pcs("G A B C D E F#");

// One row of the filter table. setup changes a new engine and the global inputs, candidate is a
// chord as note names, and pass is the answer expected from checkmr1 for it.
struct FilterCase {
    const char *name;
    std::function<void(GenEngine &)> setup;
    const char *candidate;
    bool pass;
};

// Calls the filter directly, without a Run, so each case can switch on a single condition. The
// settings live in two places: flags such as exclast, inclast, havegiven and inscale are globals,
// while lastrunsets, modset and opt belong to the engine. A setup often has to write both, and
// both have to be reset between cases.
TEST_F(GenTest, CandidateFilterTests)
{
    // The AND radio is on by default, which is why the OR, XOR and Major cases first set ANDv to
    // false. Last-run sets count from 1 up to lastlistnum: with lastlistnum 1, the D F A in entry
    // 2 is not looked at. With two scales, XOR passes a chord that lies in one of them but not in
    // their common notes. With a single scale the common notes are the scale itself, so nothing
    // can pass.
    const std::vector<FilterCase> cases = {
        {"exclude last drops a listed set",
         [](GenEngine &e) { exclast = true; lastlistnum = 2; e.lastrunsets[1] = pcs("C E G"); e.lastrunsets[2] = pcs("D F A"); },
         "D F A", false},
        {"exclude last keeps the others",
         [](GenEngine &e) { exclast = true; lastlistnum = 2; e.lastrunsets[1] = pcs("C E G"); e.lastrunsets[2] = pcs("D F A"); },
         "G B D", true},
        {"exclude last reads only the last run's rows",
         [](GenEngine &e) { exclast = true; lastlistnum = 1; e.lastrunsets[1] = pcs("C E G"); e.lastrunsets[2] = pcs("D F A"); },
         "D F A", true},
        {"exclude last is off after Generate Scales",
         [](GenEngine &e) { exclast = true; e.overideand = true; lastlistnum = 1; e.lastrunsets[1] = pcs("C E G"); },
         "C E G", true},
        {"modulation needs a note outside the modulating notes",
         [](GenEngine &e) { e.modbool = true; e.modset = pcs("C E G A"); },
         "A C E", false},
        {"modulation passes a chord that leaves them",
         [](GenEngine &e) { e.modbool = true; e.modset = pcs("C E G"); },
         "A C E", true},
        {"a Run showing the scale combo ignores having notes",
         [](GenEngine &e) { e.ComboBox1Visible = true; e.catfirstrun = true; havegiven = true; havenotes = pcs("C#"); },
         "C E G", true},
        {"after a scale pick chords must lie in the scale",
         [](GenEngine &e) { e.ComboBox1Visible = true; inscale = CMAJOR; e.opt.MultipleKeys = true; e.opt.keyfield = {}; },
         "D F# A", false},
        {"after a scale pick having notes apply again",
         [](GenEngine &e) { e.ComboBox1Visible = true; inscale = CMAJOR; havegiven = true; havenotes = pcs("C#"); },
         "C E G", false},
        {"named input scale drops chords outside it",
         [](GenEngine &e) { inscale = CMAJOR; e.opt.KeyfieldLab = "C Major"; },
         "D F# A", false},
        {"named input scale keeps chords inside it",
         [](GenEngine &e) { inscale = CMAJOR; e.opt.KeyfieldLab = "C Major"; },
         "C E G", true},
        {"unnamed input scale lets everything through",
         [](GenEngine &) { inscale = CMAJOR; },
         "D F# A", true},
        {"Multiple Scales replaces the input scale",
         [](GenEngine &e) { inscale = CMAJOR; e.opt.KeyfieldLab = "C Major"; e.opt.MultipleKeys = true; },
         "D F# A", true},
        {"AND last run keeps a listed set",
         [](GenEngine &e) { inclast = true; lastlistnum = 1; e.lastrunsets[1] = pcs("C E G"); },
         "C E G", true},
        {"AND last run drops the others",
         [](GenEngine &e) { inclast = true; lastlistnum = 1; e.lastrunsets[1] = pcs("C E G"); },
         "D F A", false},
        {"AND last run after an empty run filters nothing",
         [](GenEngine &e) { inclast = true; lastlistnum = 0; e.lastrunsets[1] = pcs("C E G"); },
         "D F A", true},
        {"AND last run is off after Generate Scales",
         [](GenEngine &e) { inclast = true; e.overideand = true; lastlistnum = 1; e.lastrunsets[1] = pcs("C E G"); },
         "D F A", true},
        {"AND: inside every scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "C E G", true},
        {"AND: outside one scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "F A C", false},
        {"OR: inside one scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.ORv = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "F A C", true},
        {"OR: inside none",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.ORv = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "C# E G#", false},
        {"OR without scales drops everything",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.ORv = true; },
         "C E G", false},
        {"XOR: inside both is inside the common part",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.XORv = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "C E G", false},
        {"XOR: inside one only",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.XORv = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "D F# A", true},
        {"XOR: inside none",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.XORv = true; e.opt.keyfield = {CMAJOR, GMAJOR}; },
         "C# E G#", false},
        {"XOR with one scale passes nothing",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.XORv = true; e.opt.keyfield = {CMAJOR}; },
         "C E G", false},
        {"XOR without scales drops everything",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.XORv = true; },
         "C E G", false},
        {"All Major: in some major scale and in the input scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllMajorKeys = true; inscale = CMAJOR; },
         "C E G", true},
        {"All Major: a major scale chord outside the input scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllMajorKeys = true; inscale = CMAJOR; },
         "D F# A", false},
        {"All Major: in no major scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllMajorKeys = true; },
         "C E G#", false},
        {"Non-Major: a major scale is in no other scale row",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.allhm = true; },
         "C D E F G A B", false},
        {"Non-Major: a harmonic minor scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.allhm = true; },
         "A B C D E F G#", true},
        {"Non-Major does not read the input scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.allhm = true; inscale = CMAJOR; },
         "C E G#", true},
        {"Non-Major Only: inside a major scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllhmKeys = true; },
         "C E G", false},
        {"Non-Major Only: in no major scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllhmKeys = true; },
         "C E G#", true},
        {"Non-Major Only: outside the input scale",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.AllhmKeys = true; inscale = CMAJOR; },
         "C E G#", false},
        {"Multiple Scales without a radio checked changes nothing",
         [](GenEngine &e) { e.opt.MultipleKeys = true; e.opt.ANDv = false; e.opt.keyfield = {CMAJOR}; },
         "C# E G#", true},
        {"having notes: all of them",
         [](GenEngine &) { havegiven = true; havenotes = pcs("C E"); },
         "A C E", true},
        {"having notes: one missing",
         [](GenEngine &) { havegiven = true; havenotes = pcs("C E"); },
         "G B D", false},
        {"not having notes: one present",
         [](GenEngine &) { nothavegiven = true; nothavenotes = pcs("G"); },
         "C E G", false},
        {"not having notes: none present",
         [](GenEngine &) { nothavegiven = true; nothavenotes = pcs("G"); },
         "A C E", true},
    };
    // The cases run in one test, one after the other. The trace puts the case name into a failure
    // message, which would otherwise show just the same line for each of them.
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's reset is called by hand for every case, because the setups write globals.
        // Without it an inscale or havegiven from one case would still filter the candidate of the
        // next.
        SetUp();
        // A new engine per case, so that modset, lastrunsets, overideand and the options begin at
        // their defaults. It has to exist before setup, which writes into it.
        GenEngine e;
        c.setup(e);
        // The answer covers the whole filter, not just the condition named by the case. An
        // expected true therefore also says that no other test rejects the candidate.
        EXPECT_EQ(e.checkmr1(pcs(c.candidate)), c.pass);
    }
}

// One whole Run: setup adjusts the options and the global inputs, names are the expected rows in
// list order. Order and repeats count, since the test compares the complete vector.
struct RunCase {
    const char *name;
    std::function<void(GenOptions &)> setup;
    std::vector<std::string> names;
};

// Joins the shared fixture with the parameter, so each case gets its own test and its own SetUp;
// no reset by hand is needed here.
class FilteredRun : public GenTest, public ::testing::WithParamInterface<RunCase> {};

// Whole Runs without inputs over the small library (types M, m, sus4, #5 then 7, each on
// D, C#, C, B ... D#): every candidate the filter keeps becomes a row at once.
TEST_P(FilteredRun, RowsAreTheKeptCandidates)
{
    // The library is loaded before the case's setup. It offers 5 types on 12 roots, 60 candidates,
    // which is below the 200-row limit, so a missing row is due to the filter.
    smallLibrary();
    GetParam().setup(o);
    g.process(o);
    EXPECT_EQ(rowNames(), GetParam().names);
    // Three counts have to agree: the text rows shown, the rows of the list, and the number kept
    // for the next Run's Exclude and AND options.
    EXPECT_EQ(static_cast<int>(g.outlistitems.size()), genlistnum);
    EXPECT_EQ(lastlistnum, genlistnum);
}

// The library chords made of white keys only: 3 major, 3 minor, 5 sus4 and G 7. Three cases below
// expect this same list by different ways, because forbidding the five black keys and staying
// inside C major come to the same limit. No #5 chord is in it, as each augmented triad contains a
// black key.
const std::vector<std::string> WHITE = {"C  M",    "G  M",    "F  M",    "D  m",    "A  m",    "E  m",
                                        "D  sus4", "C  sus4", "A  sus4", "G  sus4", "E  sus4", "G  7"};

// A #5 chord divides the octave evenly, so the same three notes come up on three roots and get the
// same name each time. That is why C  #5 stands three times in the having notes case.
INSTANTIATE_TEST_SUITE_P(
    Generator, FilteredRun,
    ::testing::Values(
        RunCase{"HavingNotes", [](GenOptions &) { havegiven = true; havenotes = pcs("C E"); },
                {"C  M", "A  m", "C  #5", "C  #5", "C  #5", "C  7"}},
        RunCase{"NotHavingNotes", [](GenOptions &) { nothavegiven = true; nothavenotes = pcs("C# D# F# G# A#"); },
                WHITE},
        RunCase{"NamedInputScale", [](GenOptions &o) { inscale = CMAJOR; o.KeyfieldLab = "C Major"; }, WHITE},
        RunCase{"MultipleAND",
                [](GenOptions &o) {
                    // The input scale would pass nothing: Multiple Scales takes its place.
                    inscale = pcs("C# D#");
                    // Any name makes the input scale count. No chord fits into C# D#, so the eight
                    // rows expected here show that the input scale is really left out. They are
                    // the chords with neither F nor F#.
                    o.KeyfieldLab = "x";
                    o.MultipleKeys = true;
                    o.keyfield = {CMAJOR, GMAJOR};
                },
                {"C  M", "G  M", "A  m", "E  m", "D  sus4", "A  sus4", "G  sus4", "E  sus4"}},
        RunCase{"MultipleOR",
                [](GenOptions &o) {
                    o.MultipleKeys = true;
                    // AND has to be switched off by hand; checking another radio in the options
                    // does not clear it here.
                    o.ANDv = false;
                    o.ORv = true;
                    // Sixteen rows are expected: the eight that fit both scales and eight more
                    // that need F or F#. B  m, for example, comes in through G major and F  M
                    // through C major.
                    o.keyfield = {CMAJOR, GMAJOR};
                },
                {"D  M", "C  M", "G  M", "F  M", "D  m", "B  m", "A  m", "E  m", "D  sus4", "C  sus4", "B  sus4",
                 "A  sus4", "G  sus4", "E  sus4", "D  7", "G  7"}},
        RunCase{"MultipleXOR",
                [](GenOptions &o) {
                    o.MultipleKeys = true;
                    o.ANDv = false;
                    o.XORv = true;
                    // The result is the OR list without the AND list: 16 - 8 = 8 rows. Each of
                    // them contains F or F#, the note that separates the scales.
                    o.keyfield = {CMAJOR, GMAJOR};
                },
                {"D  M", "F  M", "D  m", "B  m", "C  sus4", "B  sus4", "D  7", "G  7"}},
        RunCase{"MultipleXORSingleScale",
                [](GenOptions &o) {
                    o.MultipleKeys = true;
                    o.ANDv = false;
                    o.XORv = true;
                    // The same rule as in the filter table, seen over a whole Run: none of the 60
                    // candidates is kept and the list ends empty.
                    o.keyfield = {CMAJOR};
                },
                {}},
        RunCase{"AllMajorInsideInputScale",
                [](GenOptions &o) {
                    // The input scale stays in force with this choice, unlike with AND, OR and
                    // XOR. A chord inside C major is inside a major scale anyway, so the input
                    // scale alone decides the rows.
                    inscale = CMAJOR;
                    o.MultipleKeys = true;
                    o.ANDv = false;
                    o.AllMajorKeys = true;
                },
                WHITE}),
    [](const ::testing::TestParamInfo<RunCase> &i) { return std::string(i.param.name); });

// The Runs share one engine, and each leaves its rows as the last run for the next. The order of
// the calls therefore matters: an extra Run in between would change what Exclude and AND compare
// with.
TEST_F(GenTest, ExcludeAndAndLastRunAcrossTwoRuns)
{
    smallLibrary();
    havegiven = true;
    havenotes = pcs("C E");
    g.process(o);
    // The six chords with C and E: C  M, A  m, three times C  #5 and C  7. An ASSERT, since the
    // later steps make no sense without this list.
    ASSERT_EQ(lastlistnum, 6);

    // The full list for having C alone, 16 rows. It is used further down to show that a Run
    // without either box is not filtered by the one before.
    const std::vector<std::string> allWithC = {"C  M",    "G# M",    "F  M",    "C  m",  "A  m",  "F  m",
                                               "C  sus4", "G  sus4", "F  sus4", "C  #5", "C  #5", "C  #5",
                                               "D  7",    "C  7",    "G# 7",    "F  7"};
    havenotes = pcs("C");
    o.ExcludeLast = true;
    g.process(o);
    // 16 - 6 = 10 rows. Sets are compared, not rows, so all three C  #5 rows go.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"G# M", "F  M", "C  m", "F  m", "C  sus4", "G  sus4",
                                                     "F  sus4", "D  7", "G# 7", "F  7"}));
    // The Run takes the box over into the global flag and has cleared it by the end. The option in
    // o stays set, so the test has to switch it off itself.
    EXPECT_FALSE(exclast);
    EXPECT_EQ(lastlistnum, 10);

    // AND against that list: the same ten again.
    o.ExcludeLast = false;
    o.Includelast = true;
    g.process(o);
    // The candidates are again the 16 chords with C, and the ten in the last list are kept. The
    // count does not shrink when the same AND is repeated.
    EXPECT_EQ(lastlistnum, 10);
    EXPECT_EQ(rowNames()[0], "G# M");
    EXPECT_FALSE(inclast);

    // Each box applies to one Run only.
    o.Includelast = false;
    g.process(o);
    EXPECT_EQ(rowNames(), allWithC);

    // AND against the full list of the first Run's notes.
    havenotes = pcs("C E");
    // This Run is needed to put the six-row list back in place. The last run at this point is the
    // one with 16 rows, and an AND against that would keep everything.
    g.process(o);
    havenotes = pcs("C");
    o.Includelast = true;
    g.process(o);
    // Of the 16 chords with C, the six that also contain E remain, in the same order as in the
    // first Run.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"C  M", "A  m", "C  #5", "C  #5", "C  #5", "C  7"}));
}

TEST_F(GenTest, RunShowingScaleComboLeavesHavingNotesToTheScales)
{
    smallLibrary();
    havegiven = true;
    havenotes = pcs("C E");
    // With this option the Run shows the scale combo. The same having notes gave six rows in the
    // HavingNotes case; here they do not touch the chords, so 5 * 12 = 60 remain.
    o.Catagorize = true;
    g.process(o);
    // No inputs: every chord of the library is listed, the having notes filter the scales.
    EXPECT_EQ(genlistnum, 60);
    EXPECT_TRUE(g.ComboBox1Visible);
    // The chords are counted in genlistnum but have no text rows after this Run, so the two
    // numbers differ here, unlike in the filtered Runs above.
    EXPECT_TRUE(g.outlistitems.empty());
}

} // namespace
