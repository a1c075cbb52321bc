// Fitting candidates to the inputs, the filter counts, and the finished rows of a Run with
// inputs: lines, colours and the contains / inside / union marks.
#include "gen_fixture.h"

namespace {

const pcset CMAJOR = pcs("C D E F G A B");

TEST_F(GenTest, CandidateFitsAnInputThroughTheMajorScale)
{
    // {C, E, G} with {D, F, A}: the union C D E F G A lies in C major (row 1).
    addInput(pcs("C E G"));
    acctype spare;
    acctype node{pcs("D F A"), 3, &spare};
    g.outpt55(&node, 1);
    ASSERT_EQ(genlistnum, 1);
    EXPECT_EQ(genlist[1].rowset, pcs("D F A"));
    EXPECT_EQ(genlist[1].rownum, 3);
    EXPECT_EQ(genlist[1].inrow[1], 1);
    EXPECT_EQ(genlist[1].inroot[1], "C ");
    EXPECT_EQ(g.alloutset, pcs("D F A"));
}

TEST_F(GenTest, FittingKeepsTheListLimits)
{
    addInput(pcs("C E G"));
    std::vector<acctype> chain(6);
    for (int i = 0; i < 5; ++i)
        chain[static_cast<std::size_t>(i)] = {pcs("C E G"), 3, &chain[static_cast<std::size_t>(i) + 1]};
    // A step that starts with 199 rows appends nothing.
    genlistnum = 199;
    g.outpt55(chain.data(), 5);
    EXPECT_EQ(genlistnum, 199);
    // From 198 rows, rows are appended up to 200 and the rest dropped.
    genlistnum = 198;
    g.outpt55(chain.data(), 5);
    EXPECT_EQ(genlistnum, 200);
    EXPECT_EQ(genlist[200].rowset, pcs("C E G"));
    // The count, not the chain's end, says how many nodes are read.
    genlistnum = 0;
    g.outpt55(chain.data(), 2);
    EXPECT_EQ(genlistnum, 2);
}

struct FitCase {
    const char *name;
    std::vector<std::pair<const char *, char>> inputs; // set, 'n'ormal / 'x' negated / 'o' left out
    std::vector<std::string> names;
};

class FitRun : public GenTest, public ::testing::WithParamInterface<FitCase> {};

// Library of two types only, M and 7: a union fits when it is a major triad or a dominant
// seventh (or lies in one), so the lists can be counted by hand.
TEST_P(FitRun, KeptRowsFitEveryInput)
{
    setLibrary({{"M ", {0, 4, 7}}, {"7 ", {0, 4, 7, 10}}});
    for (auto [set, kind] : GetParam().inputs) {
        llmusetrec &in = addInput(pcs(set));
        in.negatesix = kind == 'x';
        in.leaveoutsix = kind == 'o';
    }
    g.process(o);
    EXPECT_EQ(rowNames(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, FitRun,
    ::testing::Values(
        // With C: chords holding C, and D M (its union with C is D7).
        FitCase{"OneInput", {{"C", 'n'}}, {"D  M", "C  M", "G# M", "F  M", "D  7", "C  7", "G# 7", "F  7"}},
        // Negated, the other sixteen: their union with C is in no row (five notes fit nowhere).
        FitCase{"NegatedInput",
                {{"C", 'x'}},
                {"C# M", "B  M", "A# M", "A  M", "G  M", "F# M", "E  M", "D# M", "C# 7", "B  7", "A# 7", "A  7",
                 "G  7", "F# 7", "E  7", "D# 7"}},
        FitCase{"TwoInputsMustBothFit", {{"C", 'n'}, {"E", 'n'}}, {"C  M", "C  7"}},
        FitCase{"LeftOutInputTakesNoPart",
                {{"C", 'n'}, {"C# D# F#", 'o'}},
                {"D  M", "C  M", "G# M", "F  M", "D  7", "C  7", "G# 7", "F  7"}},
        FitCase{"InputFittingNothingEmptiesTheList", {{"C C# D", 'n'}}, {}}),
    [](const ::testing::TestParamInfo<FitCase> &i) { return std::string(i.param.name); });

TEST_F(GenTest, FilterOn2SearchesOnlyTheFirst91Rows)
{
    // M in row 1, the dominant seventh only in row 92 (rows between hold one note and fit nothing).
    std::vector<LibRowDef> rows{{"M ", {0, 4, 7}}};
    for (int r = 2; r <= 91; ++r)
        rows.push_back({"x ", {0}});
    rows.push_back({"7 ", {0, 4, 7, 10}});
    setLibrary(rows);
    addInput(pcs("C"));
    g.process(o);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"D  M", "C  M", "G# M", "F  M", "D  7", "C  7", "G# 7", "F  7"}));
    EXPECT_EQ(genlist[1].inrow[1], 92);
    EXPECT_EQ(genlist[1].inroot[1], "D ");

    g.filtermd = true;
    g.process(o);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"C  M", "G# M", "F  M"}));
}

TEST_F(GenTest, FittingNeverSearchesPastTheLoadedLibrary)
{
    // Rows 11..128 hold leftovers of a bigger library; only the ten loaded rows count.
    smallLibrary();
    chordlib[11].majorid = "All ";
    chordlib[11].majorset[1] = ALLCLASSES;
    rotateLibRow(chordlib[11]);
    // Four chromatic notes lie in no scale of the small library.
    addInput(pcs("C C# D D#"));
    g.process(o);
    EXPECT_EQ(genlistnum, 0);
}

TEST_F(GenTest, ShowFilteredCountsEveryFailingInput)
{
    smallLibrary();
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    // Input 1 has eight notes: no library row holds a union with it.
    addInput(pcs("C C# D D# E F F# G"));
    addInput(pcs("A"));
    addInput(pcs("C# D# F# G# A# B C D"));
    numelimon = true;
    g.process(o);
    EXPECT_EQ(genlistnum, 0);
    EXPECT_EQ(inputrecs[1].rejectnum, 12);
    EXPECT_EQ(inputrecs[2].rejectnum, 0);
    EXPECT_EQ(inputrecs[3].rejectnum, 12);
    EXPECT_EQ(g.elimstr[1], "(12)");
    EXPECT_EQ(g.elimstr[2], "(0)");
    ASSERT_EQ(g.outlistitems.size(), 1u);
    EXPECT_EQ(g.outlistitems[0], "No output." + std::string(43, ' '));

    // Without the counts the visit stops at the first failing input.
    numelimon = false;
    g.elimstr[1].clear();
    g.process(o);
    EXPECT_EQ(inputrecs[1].rejectnum, 0);
    EXPECT_EQ(g.elimstr[1], "");
}

TEST_F(GenTest, RunWithInputsBuildsLinesColoursAndMarks)
{
    smallLibrary();
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    addInput(pcs("C E G"));
    addInput(pcs("C E G B")).overridenotessix = true; // "Note Colors OFF"
    addInput(pcs("G D")).overridenotessix = true;
    llmusetrec &quiet = addInput(pcs("G")); // neither colours nor marks, only the union mark
    quiet.overridenotessix = quiet.nodefinesix = true;
    g.process(o);

    const TColor M = clMaroon, R = clRed;
    struct Line {
        const char *text;
        TColor rest;
        std::vector<TColor> cells;
    };
    const std::vector<Line> want = {
        {"C  E  G  - C  M __", clFuchsia, {M, M, M}},
        {"B  D  G  - G  M __", clSkyBlue, {R, R, M}},
        {"A  C  F  - F  M __", clBlack, {R, M, R}},
        {"A  D  F  - D  m __", clBlack, {R, R, R}},
        {"A  C  E  - A  m __", clBlack, {R, M, M}},
        {"B  E  G  - E  m __", clSkyBlue, {R, M, M}},
        {"A  D  G  - D  sus4 __", clSkyBlue, {R, R, M}},
        {"C  F  G  - C  sus4 __", clBlack, {M, R, M}},
        {"A  D  E  - A  sus4 __", clBlack, {R, R, M}},
        {"C  D  G  - G  sus4 __", clSkyBlue, {M, R, M}},
        {"A  B  E  - E  sus4 __", clBlack, {R, R, M}},
        {"B  D  F  G  - G  7 __", clSkyBlue, {R, R, R, M}},
    };
    ASSERT_EQ(g.outlistitems.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        int r = static_cast<int>(i) + 1;
        EXPECT_EQ(g.outlistitems[i], want[i].text);
        EXPECT_EQ(g.genlistcolor[r], want[i].rest);
        for (std::size_t c = 0; c < want[i].cells.size(); ++c)
            EXPECT_EQ(g.colorar[r][static_cast<int>(c) + 1], want[i].cells[c]) << "cell " << c + 1;
        EXPECT_EQ(g.lastrunsets[r], genlist[r].rowset);
    }
    EXPECT_EQ(g.cstrings[0], "C  E  G  ");
    EXPECT_EQ(g.allinset, pcs("C E G"));
    EXPECT_EQ(lastlistnum, 12);

    // Union marks: C M with input 1 is itself; later inputs are not visited once marked.
    EXPECT_TRUE(genlist[1].unionin[1]);
    EXPECT_FALSE(genlist[1].unionin[3]);
    // {G, D} added to G M, D sus4, G sus4 and G7 gives the row itself.
    for (int r : {2, 7, 10, 12})
        EXPECT_TRUE(genlist[r].unionin[3]) << r;
    EXPECT_FALSE(genlist[2].unionin[1]);
    EXPECT_FALSE(genlist[6].unionin[2]);
    // C sus4 has no mark, so input 4 is visited; C M was marked by input 1, so it is not.
    EXPECT_TRUE(genlist[8].unionin[4]);
    EXPECT_FALSE(genlist[1].unionin[4]);
    // The fitting row per input: {G, D} with G M lies first in D major.
    EXPECT_EQ(genlist[2].inrow[3], 1);
    EXPECT_EQ(genlist[2].inroot[3], "D ");
    EXPECT_EQ(genlist[2].inroot[1], "C ");
}

TEST_F(GenTest, NameColorsOffInputMarksNothing)
{
    smallLibrary();
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    addInput(pcs("C E G")).nodefinesix = true;
    g.process(o);
    ASSERT_GE(genlistnum, 1);
    EXPECT_EQ(g.genlistcolor[1], clBlack);
    EXPECT_TRUE(genlist[1].unionin[1]);
    o.drkskn = true;
    g.process(o);
    EXPECT_EQ(g.genlistcolor[1], clWhite);
    EXPECT_EQ(g.colorar[1][1], clTeal);
}

TEST_F(GenTest, LeftOutInputStillMarksButTakesNoUnion)
{
    smallLibrary();
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    addInput(pcs("C E G")).leaveoutsix = true;
    g.process(o);
    ASSERT_EQ(genlistnum, 12);
    EXPECT_EQ(g.genlistcolor[1], clFuchsia);
    EXPECT_FALSE(genlist[1].unionin[1]);
    EXPECT_EQ(genlist[1].inrow[1], 0);
    EXPECT_EQ(genlist[1].inroot[1], "  ");
}

TEST_F(GenTest, ModulateInputNeedsANoteOutsideAndOpensTheScale)
{
    smallLibrary();
    inscale = CMAJOR;
    o.KeyfieldLab = "C Major";
    havegiven = true;
    havenotes = pcs("C E");
    addInput(pcs("C E G")).modsix = true;
    g.process(o);
    EXPECT_EQ(inscale, ALLCLASSES);
    EXPECT_TRUE(g.modbool);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"A  m", "C  #5", "C  #5", "C  #5", "C  7"}));
    // C E G G# first fits the harmonic minor on F.
    EXPECT_EQ(genlist[2].inrow[1], 2);
    EXPECT_EQ(genlist[2].inroot[1], "F ");
}

TEST_F(GenTest, EmptyPageAndLabels)
{
    smallLibrary();
    nothavegiven = true;
    nothavenotes = pcs("C# D# F# G# A#");
    curpage.chnms[3] = "Cmaj";
    g.process(o);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(g.labelarr[i], i == 3 ? "Cmaj" : "[---------]") << i;
    // No inputs: every kept chord is a line, and alset collects them.
    ASSERT_EQ(g.outlistitems.size(), 12u);
    EXPECT_EQ(g.outlistitems[0], "C  E  G  - C  M __");
    EXPECT_EQ(g.colorar[1][1], clBlack);
    EXPECT_EQ(g.alset, pcs("C D E F G A B"));
    EXPECT_EQ(lastlistnum, 12);

    curpage.chnms[3].clear();
    nothavenotes = ALLCLASSES;
    g.process(o);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(g.labelarr[i], "[---------]");
    EXPECT_EQ(genlistnum, 0);
    EXPECT_TRUE(g.outlistitems.empty());
    EXPECT_EQ(lastlistnum, 0);
}

} // namespace

namespace {

// C# (class 12, the top bit of a set) in every role: in the input, in a candidate, in both,
// and a candidate without it looked at before or after one with it. A union that holds C#
// must be judged on its own, never by the answer for the same union without C#.
struct SharpCase {
    const char *what;
    const char *input;
    std::vector<const char *> candidates;
    std::vector<const char *> kept;
};

void PrintTo(const SharpCase &c, std::ostream *o) { *o << c.what; }

class SharpFit : public GenTest, public ::testing::WithParamInterface<SharpCase> {};

TEST_P(SharpFit, AUnionWithCSharpIsFittedOnItsOwn)
{
    setLibrary({{"Major ", {0, 2, 4, 5, 7, 9, 11}}});
    addInput(pcs(GetParam().input));
    std::vector<acctype> chain(GetParam().candidates.size() + 1);
    for (std::size_t i = 0; i < GetParam().candidates.size(); ++i)
        chain[i] = {pcs(GetParam().candidates[i]), 3, &chain[i + 1]};
    g.outpt55(chain.data(), static_cast<int>(GetParam().candidates.size()));
    std::vector<pcset> want;
    for (const char *k : GetParam().kept)
        want.push_back(pcs(k));
    EXPECT_EQ(rowSets(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, SharpFit,
    ::testing::Values(
        // C major with C#: eight classes, no major scale holds them.
        SharpCase{"C# in the later candidate", "C D E F G A B", {"C E G", "C# E G"}, {"C E G"}},
        SharpCase{"C# in the earlier candidate", "C D E F G A B", {"C# E G", "C E G"}, {"C E G"}},
        // With {A C# E}: B D F# lies in D and A major, B D# F# in E major, C E G in none.
        SharpCase{"C# in the input", "A C# E", {"B D F#", "B D# F#", "C E G"}, {"B D F#", "B D# F#"}},
        SharpCase{"C# in both", "A C# E", {"C# E G#", "C# F A"}, {"C# E G#"}},
        // D major (with C#) fits, D with C natural does not fit the same key: both judged apart.
        SharpCase{"C# or C beside D major's notes", "D E F# G A B", {"A C# E", "A C E"}, {"A C# E", "A C E"}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST_F(GenTest, UnionMarksTellCSharpApart)
{
    // The list holds C M only; an input {C#} with it makes {C C# E G}, which is not listed.
    listRows({"C E G", "A C# E"});
    addInput(pcs("C#"));
    g.prepromr2();
    EXPECT_FALSE(genlist[1].unionin[1]) << "{C C# E G} is not in the list";
    EXPECT_TRUE(genlist[2].unionin[1]) << "{A C# E} with C# is the row itself";
}

}  // namespace
