// Row names (letters, Roman numerals, degree display), note cells and their colours, the
// "Calculated" spelling, degree texts and the Roman tonic choice.
#include "gen_fixture.h"

namespace {

// Refills the generator list from row 1; entry 0 is left alone. Each row starts from a cleared
// record, so no name or flag survives from an earlier case, and rownum gets the set's note count,
// 3 for C E G.
void setRows(std::initializer_list<const char *> sets)
{
    genlistnum = 0;
    for (const char *s : sets) {
        ++genlistnum;
        genlist[genlistnum] = listrowtype{};
        genlist[genlistnum].rowset = pcs(s);
        genlist[genlistnum].rownum = static_cast<int16_t>(setCount(pcs(s)));
    }
}

// tonic is an index into the Roman tonic list, not a pitch class: 0 is off, 1 is C, 12 is C#.
// letters set to false selects degree display, and an empty rowname expects the row to stay
// unnamed.
struct NameCase {
    const char *name;
    bool roman;
    int tonic;
    bool letters;
    const char *set;
    const char *rowname;
};

TEST_F(GenTest, RowNames)
{
    const std::vector<NameCase> cases = {
        {"letter root", false, 0, true, "C E G", "C  M "},
        {"first matching row of the same size", false, 0, true, "D F A", "D  m "},
        {"Roman I on the tonic C", true, 1, true, "C E G", "I  M "},
        {"Roman II for D minor in C", true, 1, true, "D F A", "II m "},
        {"four-character numeral", true, 1, true, "D# G A#", "bIIIM "},
        {"tonic C# makes C# the I", true, 12, true, "C# F G#", "I  M "},
        {"degree display: Roman numeral of the root's degree", false, 0, false, "C E G", "bVIIM "},
        {"degree display: the key's root", false, 0, false, "D F A", "I  m "},
        {"no library chord of that size", false, 0, true, "C D E", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        romanon = c.roman;
        g.romanindx = static_cast<int16_t>(c.tonic);
        letmode = c.letters;
        // With D as degree 1, C is the flat seventh, so in degree display C E G becomes bVIIM
        // although romanon is false.
        proconvch(10); // degree codes from D
        setRows({c.set});
        g.prepromr2();
        EXPECT_EQ(genlist[1].rowname, c.rowname);
        EXPECT_EQ(genlist[1].named, *c.rowname != '\0');
    }
}

TEST_F(GenTest, LongNamesAreCutTo20Characters)
{
    setLibrary({{"ABCDEFGHIJKLMNOPQRS ", {0, 4, 7}}});
    setRows({"C E G"});
    g.prepromr2();
    // The root takes three of the 20 characters, which leaves 17 for the letters A to Q; R, S and
    // the closing blank are dropped.
    EXPECT_EQ(genlist[1].rowname, "C  ABCDEFGHIJKLMNOPQ");
    g.procmr2();
    EXPECT_EQ(g.outlistitems[0], "C  E  G  - C  ABCDEFGHIJKLMNOPQ __");
}

TEST_F(GenTest, UnnamedRowLine)
{
    setRows({"C D E"});
    g.prepromr2();
    g.procmr2();
    // The empty name still keeps its separators, so the blank after the dash and the one before
    // the underscores meet.
    EXPECT_EQ(g.outlistitems[0], "C  D  E  -  __");
}

// ext and over count only when extOn and overOn are set; allin has no switch, and an empty allin
// gives plain black or white cells.
struct CellCase {
    const char *name;
    pcset allin, ext, over;
    bool extOn, overOn, dark;
    std::vector<TColor> cells; // for C, E, G
};

TEST_F(GenTest, NoteCellColours)
{
    const TColor aqua = 0x123456;
    const std::vector<CellCase> cases = {
        {"no input notes", 0, 0, 0, false, false, false, {clBlack, clBlack, clBlack}},
        {"no input notes, dark skin", 0, 0, 0, false, false, true, {clWhite, clWhite, clWhite}},
        {"input notes maroon, others red", pcs("C"), 0, 0, false, false, false, {clMaroon, clRed, clRed}},
        {"dark skin: input notes in the skin colour", pcs("C"), 0, 0, false, false, true, {aqua, clWhite, clWhite}},
        {"extension notes green", pcs("C"), pcs("E"), 0, true, false, false, {clMaroon, clGreen, clRed}},
        {"extension set without the option", pcs("C"), pcs("E"), 0, false, false, false, {clMaroon, clRed, clRed}},
        {"highlight wins over extension", pcs("C"), pcs("E"), pcs("E G"), true, true, false, {clMaroon, clBlue, clBlue}},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case keeps colours and text of the previous case out of the
        // result.
        GenEngine e;
        e.opt.drkskn = c.dark;
        e.opt.aquared = aqua;
        e.allinset = c.allin;
        e.ExtSubset = c.ext;
        e.ExtSubbool = c.extOn;
        e.colorovrrdset = c.over;
        e.colorovrrdbool = c.overOn;
        e.write_set(pcs("C E G"), 7);
        EXPECT_EQ(e.tempstring, "C  E  G  ");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(e.colorar[7][i + 1], c.cells[static_cast<std::size_t>(i)]) << "cell " << i + 1;
    }
}

TEST_F(GenTest, NoteTextEdges)
{
    // Seven-note sets keep the cell colours their line had.
    g.colorar[5][1] = 4242;
    g.allinset = pcs("C");
    // C is an input note and would colour a cell in a smaller set; the marker 4242 shows that only
    // the text was written.
    g.write_set(pcs("C D E F G A B"), 5);
    EXPECT_EQ(g.tempstring, "A  B  C  D  E  F  G  ");
    EXPECT_EQ(g.colorar[5][1], 4242u);
    // Lines past 200 are not written at all.
    g.tempstring.clear();
    g.write_set(pcs("C E G"), 201);
    g.write_set(pcs("C E G"), 0);
    EXPECT_EQ(g.tempstring, "");
    // Flat names.
    useflats = true;
    // Notes are written alphabetically from A, not in the order given, so Bb precedes Eb.
    g.write_set(pcs("D# A#"), 1);
    EXPECT_EQ(g.tempstring, "Bb Eb ");
    // Degree display: degree texts from pitch class 1 (the key) upwards, one blank after each.
    letmode = false;
    proconvch(10);
    g.tempstring.clear();
    g.write_set(pcs("D F# A"), 1);
    EXPECT_EQ(g.tempstring, " 1  3  5 ");
    g.tempstring.clear();
    // useflats is still true here, so the semitone above D reads b2; once it is cleared below, the
    // same note reads #1.
    g.write_set(pcs("D D#"), 1);
    EXPECT_EQ(g.tempstring, " 1 b2 ");
    useflats = false;
    g.tempstring.clear();
    g.write_set(pcs("D D#"), 1);
    EXPECT_EQ(g.tempstring, " 1 #1 ");
}

TEST_F(GenTest, CalculatedSpelling)
{
    struct Case {
        bool flats;
        const char *set;
        bool after;
    };
    const Case cases[] = {
        {true, "D# E", false},  // Eb and E: sharps
        {false, "F F#", true},  // F and F#: flats
        {true, "E F", true},    // neither pair
        {false, "E F", false},
        {true, "C# D", false},  // Db and D
        {false, "C C#", true},
        {false, "D# E", false}, // sharps already fit D# E
    };
    // The spelling flips only when the current one puts two notes on one letter. With flats, D# E
    // would read Eb E, so sharps are chosen; E F has no such clash and keeps either setting.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        useflats = c.flats;
        GenEngine::calcspelling(pcs(c.set));
        EXPECT_EQ(useflats, c.after);
    }
}

TEST(GenNames, DegreeTexts)
{
    // The first digit is the scale degree and a closing 5 means a semitone higher: 25 is b3 from
    // above or #2 from below.
    const char *codes[] = {"10", "15", "20", "25", "30", "40", "45", "50", "55", "60", "65", "70"};
    const char *flat[] = {" 1", "b2", " 2", "b3", " 3", " 4", "b5", " 5", "b6", " 6", "b7", " 7"};
    const char *sharp[] = {" 1", "#1", " 2", "#2", " 3", " 4", "#4", " 5", "#5", " 6", "#6", " 7"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(GenEngine::degtext(codes[i], true), flat[i]);
        EXPECT_EQ(GenEngine::degtext(codes[i], false), sharp[i]);
    }
    // Degrees 3 and 4 are a semitone apart, so 35 names no note; it gives two blanks, as an empty
    // code does, and the column width holds.
    EXPECT_EQ(GenEngine::degtext("35", true), "  ");
    EXPECT_EQ(GenEngine::degtext("", true), "  ");
}

TEST(GenNames, RomanTonic)
{
    // After Off the tonics descend by semitones from C, so index 3 is Bb and index 12 is Db.
    const std::array<std::string, 13> flatItems = {"Off", "C", "B", "Bb", "A", "Ab", "G",
                                                    "Gb", "F", "E", "Eb", "D", "Db"};
    EXPECT_EQ(tonicitems(true), flatItems);
    EXPECT_EQ(tonicitems(false)[3], "A#");
    EXPECT_EQ(tonicitems(false)[12], "C#");

    struct Text {
        int index;
        const char *flat, *sharp;
    };
    for (const Text &t : {Text{0, "OFF", "OFF"}, Text{1, "C  ", "C  "}, Text{3, "Bb ", "A# "},
                          Text{10, "Eb ", "D# "}, Text{12, "Db ", "C# "}}) {
        EXPECT_EQ(tonictext(t.index, true), t.flat) << t.index;
        EXPECT_EQ(tonictext(t.index, false), t.sharp) << t.index;
    }
    // This numbering also descends, but from D at index 0, and has its off entry at 12 instead of
    // 0.
    for (const Text &t : {Text{0, "D  ", "D  "}, Text{1, "Db ", "C# "}, Text{2, "C  ", "C  "},
                          Text{11, "Eb ", "D# "}, Text{12, "OFF", "OFF"}}) {
        EXPECT_EQ(wspintext(t.index, true), t.flat) << t.index;
        EXPECT_EQ(wspintext(t.index, false), t.sharp) << t.index;
    }
    // The tonic's pitch class gets "I  " whatever the index.
    resetSharedGlobals();
    // There is no fixture here, so the name tables are filled before romanroot is called.
    fillNameTables();
    for (int t = 1; t <= 12; ++t)
        EXPECT_EQ(romanroot(tonicpc(t), t), "I  ") << t;
    // Pitch classes count up from D as 1 while the tonic index counts down from C: index 1 gives
    // 11 and index 11 gives 1. Index 12 stays 12, as C# closes both orders.
    EXPECT_EQ(tonicpc(1), 11);  // C
    EXPECT_EQ(tonicpc(11), 1);  // D
    EXPECT_EQ(tonicpc(12), 12); // C#
}

} // namespace
