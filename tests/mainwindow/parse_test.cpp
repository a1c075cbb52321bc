// Reading chord and filter texts into sets, and naming the inputs.
#include "mainwindow/ChordLib.h"
#include "mainwindow/vocab_fixture.h"
#include "mainwindow/ChordParse.h"
#include <gtest/gtest.h>

namespace {

// Checks how chord and filter texts become pitch-class sets and how sets get names. A text goes
// through readField for a single field or valueofchord for a whole page, which fills the global
// inputrecs and inputnum, the page's chordsets and the filter globals. getnarfromsixar then names
// what the last parse left behind, so valueofchord has to run before it. cvttoset is the stricter
// fixed-column reader, and updatenm writes one name and its set to the places that hold them. In
// the expected sets D is 1, counting up by semitones to C# as 12.
class ChordParseTest : public VocabTest {
protected:

    // Both start at -1, a value no test expects, so a 0 or 1 found later was written by the parse.
    int16_t err = -1, indx = -1;
    ParseSide side;
};

// One row of the readField table. For intervals the bits count semitones from the root starting at
// 1, so b3 is 4 and 5 is 8. The sharps member defaults to false, so only rows that read a # in
// interval mode have to set it.
struct FieldCase {
    const char *what;
    std::string text;
    bool letters;
    pcset bits;
    int count;
    int err;
    bool sharps = false;
};

TEST_F(ChordParseTest, ReadFieldCases)
{
    // Padding that puts the next character in column 26 or 27, the edge of what the reader looks
    // at. A letter may start no later than column 26, while a plain interval digit still counts in
    // column 27.
    const std::string blanks25(25, ' '), blanks26(26, ' ');
    // The count includes repeated notes and the set does not: D# Eb E# Fb gives count 4 but only
    // the classes 2, 4 and 3. In the 27-column row nine D's start in columns 1 to 25, and the A in
    // column 28 is never reached, so the result is one class with count 9. A bad letter text gives
    // error 1, a bad interval text error 3.
    const FieldCase cases[] = {
        {"letters", "C  E  G", true, pcs({11, 3, 6}), 3, 0},
        {"sharps and flats", "D# Eb E# Fb", true, pcs({2, 4, 3}), 4, 0},
        {"every accidental", "Db Gb Ab Bb Cb B# C#", true, pcs({12, 5, 7, 9, 10, 11}), 7, 0},
        {"single blanks", "C E G", true, pcs({11, 3, 6}), 3, 0},
        {"dash ends the field", "C E - A", true, pcs({11, 3}), 2, 0},
        {"note right before a dash", "C- A", true, pcs({11}), 1, 0},
        {"leading dash", "- C", true, 0, 0, 0},
        {"blanks only", "   ", true, 0, 0, 0},
        {"chord symbol", "Cm", true, 0, 0, 1},
        {"lower case", "c e g", true, 0, 0, 1},
        {"two letters", "CE", true, 0, 0, 1},
        {"bad start in column 26", blanks25 + "x", true, 0, 0, 1},
        {"column 27 is not checked", blanks26 + "x", true, 0, 0, 0},
        {"no note starts in column 27", blanks26 + "A", true, 0, 0, 0},
        {"note in column 26 with anything after", blanks25 + "Am", true, pcs({8}), 1, 0},
        {"only 27 columns", "D  D  D  D  D  D  D  D  D  A  C", true, pcs({1}), 9, 0},
        {"intervals", " 1 b3 5", false, pcs({1, 4, 8}), 3, 0},
        {"all plain intervals", " 1 2 3 4 5 6 7", false, pcs({1, 3, 5, 6, 8, 10, 12}), 7, 0},
        {"flat intervals", "b2 b3 b5 b6 b7", false, pcs({2, 4, 7, 9, 11}), 5, 0},
        {"sharp intervals", " 1 #4 #5", false, pcs({1, 7, 9}), 3, 0, true},
        {"accidental then blank", " 1 b 5", false, pcs({1}), 1, 3, false},
        {"letters in interval mode", "C  E", false, 0, 0, 3},
        {"intervals not in the table are skipped", " 1 b4 #3 b1 5", false, pcs({1, 8}), 2, 0, true},
        {"digit 0 names nothing", " 0 3", false, pcs({5}), 1, 0},
        {"digit in column 1", "1 3 5", false, pcs({1, 5, 8}), 3, 0},
        {"dash ends intervals", " 1 3- 5", false, pcs({1, 5}), 2, 0},
        {"interval digit in column 27", blanks25 + " 5", false, pcs({8}), 1, 0},
        {"accidental in column 27 is not read", blanks26 + "b5", false, 0, 0, 0},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.what);
        const FieldRead r = readField(c.text, c.letters);
        EXPECT_EQ(r.err, c.err);
        // Set and count are compared only for rows without an error; what a failed read leaves in
        // them is not part of the contract tested here.
        if (c.err == 0) {
            EXPECT_EQ(r.bits, c.bits);
            EXPECT_EQ(r.count, c.count);
        }
        // Compared for failed rows as well. The flag follows the # sign itself, not a resulting
        // note: #3 is skipped as an interval yet still sets it.
        EXPECT_EQ(r.sharps, c.sharps);
        // Classes run from 1 to 12, so bit 0 must stay clear in any set.
        EXPECT_EQ(r.bits & 1u, 0u);
    }
}

// Two numberings meet here. Records are packed in the order of the non-empty boxes, so boxes 2, 5
// and 9 fill records 1, 2 and 3, while chordsets keeps the box number.
TEST_F(ChordParseTest, InputsArePackedAndSetsWrittenByPosition)
{
    llTchord page;
    page.chords[2] = "C  E  G  ";
    page.chords[5] = "D  F# A  ";
    // Three blanks are a non-empty text, so this box counts as an input with an empty set. That is
    // why inputnum is 3 and chordsets[9] is written, unlike chordsets[1].
    page.chords[9] = "   ";
    page.chordsets[1] = 77;   // empty inputs keep their old sets
    inputrecs[4].sixset = 99; // records past the packed ones are not touched
    valueofchord(page, true, true, err, indx, side);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(indx, 3);
    EXPECT_EQ(inputnum, 3);
    EXPECT_EQ(inputrecs[1].sixset, pcs({11, 3, 6}));
    EXPECT_EQ(inputrecs[2].sixset, pcs({1, 5, 8}));
    EXPECT_EQ(inputrecs[3].sixset, 0);
    EXPECT_EQ(inputrecs[3].sixnum, 0);
    EXPECT_EQ(inputrecs[1].sixnum, 3);
    EXPECT_TRUE(inputrecs[1].sixflat && inputrecs[2].sixflat && inputrecs[3].sixflat);
    EXPECT_EQ(inputrecs[4].sixset, 99);
    EXPECT_EQ(page.chordsets[2], pcs({11, 3, 6}));
    EXPECT_EQ(page.chordsets[5], pcs({1, 5, 8}));
    EXPECT_EQ(page.chordsets[9], 0);
    EXPECT_EQ(page.chordsets[1], 77);
    EXPECT_EQ(inscale, ALLCLASSES);
    EXPECT_FALSE(havegiven);
    EXPECT_FALSE(nothavegiven);
}

// The bad text sits in box 3 but is the second non-empty one, so indx reports 2, the packed
// position, and inputnum stays at the one input read before it.
TEST_F(ChordParseTest, ErrorInAnInputStopsTheParse)
{
    llTchord page;
    page.chords[1] = "C  E  G  ";
    page.chords[3] = "Cm";
    page.chords[4] = "D  ";
    page.chordsets[4] = 55;
    page.range = "D  E  ";
    page.restrict = "D  ";
    // Marker values for the side results, and old filter values below, show which outputs an
    // aborted parse resets and which it leaves as they were.
    side.colorov = true;
    side.allinform1 = 123;
    havegiven = true;
    inscale = 5;
    valueofchord(page, true, false, err, indx, side);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(indx, 2);
    EXPECT_EQ(inputnum, 1);
    EXPECT_EQ(inputrecs[1].sixset, pcs({11, 3, 6}));
    EXPECT_EQ(page.chordsets[4], 55);
    EXPECT_EQ(inscale, ALLCLASSES);  // reset, then never read
    EXPECT_FALSE(havegiven);
    EXPECT_EQ(havenotes, 0);
    EXPECT_TRUE(side.colorov);       // not recomputed
    EXPECT_EQ(side.allinform1, 123);
}

// Unlike a bad chord, a bad filter field does not end the parse. The field falls back to its
// neutral value, ALLCLASSES for the range and an empty set with a false flag for the other two,
// and the fields after it are still read.
TEST_F(ChordParseTest, FilterFieldErrorsLetTheParseGoOn)
{
    struct Case {
        const char *what;
        std::string range, restrict, notrestrict;
        int err, indx;
        pcset inscale, have, nothave;
        bool havegiven, nothavegiven;
    };
    // indx is 17, 18 or 19 for the last non-empty filter field, not for the one that failed: with
    // the bad key in field 17 it still ends at 19.
    const Case cases[] = {
        {"all good", "D  E  F# G  A  B  C# ", "D  ", "C  ", 0, 19, pcs({1, 3, 5, 6, 8, 10, 12}), pcs({1}), pcs({11}), true, true},
        {"bad key", "x", "D  E  ", "F  ", 1, 19, ALLCLASSES, pcs({1, 3}), pcs({4}), true, true},
        {"bad having", "D  ", "Dm", "F  ", 1, 19, pcs({1}), 0, pcs({4}), false, true},
        {"bad not-having, last", "", "E  ", "q", 1, 19, ALLCLASSES, pcs({3}), 0, true, false},
        {"only having", "", "E  ", "", 0, 18, ALLCLASSES, pcs({3}), 0, true, false},
        {"only key", "C  ", "", "", 0, 17, pcs({11}), 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        llTchord page;
        page.chords[1] = "D  ";
        page.range = c.range;
        page.restrict = c.restrict;
        page.notrestrict = c.notrestrict;
        valueofchord(page, true, false, err, indx, side);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(indx, c.indx);
        EXPECT_EQ(inputnum, 1);
        EXPECT_EQ(inscale, c.inscale);
        EXPECT_EQ(havenotes, c.have);
        EXPECT_EQ(nothavenotes, c.nothave);
        EXPECT_EQ(havegiven, c.havegiven);
        EXPECT_EQ(nothavegiven, c.nothavegiven);
    }
}

TEST_F(ChordParseTest, IntervalParseAndSharpsFlag)
{
    curpage.chords[1] = " 1 3 #5";
    // The short form of valueofchord takes no page or mode; it works on curpage and reads letmode
    // and useflats, so they have to be set before the call.
    letmode = false;
    useflats = false;
    valueofchord(err, indx, side);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(side.sharps);
    EXPECT_EQ(curpage.chordsets[1], pcs({1, 5, 9}));
    EXPECT_FALSE(inputrecs[1].sixflat);
    // The second parse has no #, which shows that side.sharps is worked out afresh and does not
    // stick from the call before.
    curpage.chords[1] = " 1 b3 5";
    valueofchord(err, indx, side);
    EXPECT_FALSE(side.sharps);
    EXPECT_EQ(curpage.chordsets[1], pcs({1, 4, 8}));
}

// Options are taken from the packed records and survive the parse. allhlform1 joins the sets of
// inputs with colorovrrdsix, here E alone; allinform1 joins those without overridenotessix, so F
// drops out and D and E remain.
TEST_F(ChordParseTest, HighlightAndNoteUnions)
{
    llTchord page;
    page.chords[1] = "D  ";
    page.chords[2] = "E  ";
    page.chords[3] = "F  ";
    inputrecs[2].colorovrrdsix = true;
    inputrecs[3].overridenotessix = true;
    valueofchord(page, true, false, err, indx, side);
    EXPECT_TRUE(side.colorov);
    EXPECT_EQ(side.allhlform1, pcs({3}));
    EXPECT_EQ(side.allinform1, pcs({1, 3}));
    inputrecs[2].colorovrrdsix = false;
    valueofchord(page, true, false, err, indx, side);
    EXPECT_FALSE(side.colorov);
    EXPECT_EQ(side.allhlform1, 0);
}

// cvttoset takes a name only when it fills three columns, blanks included. "C  E  G" therefore
// loses its G, and "C E G" gives nothing, although readField accepts both.
TEST_F(ChordParseTest, CvttosetNeedsPaddedColumns)
{
    EXPECT_EQ(cvttoset("C  E  G  ", true), pcs({11, 3, 6}));
    EXPECT_EQ(cvttoset("C E G", true), 0);
    EXPECT_EQ(cvttoset("C  E  G", true), pcs({11, 3}));
    EXPECT_EQ(cvttoset("Db C# ", true), pcs({12}));
    EXPECT_EQ(cvttoset("Bb F# ", true), pcs({9, 5}));
    // Every spelling the chord reader knows, the ones outside the two name tables too.
    EXPECT_EQ(cvttoset("Cb Fb E# B# ", true), pcs({10, 3, 4, 11}));
    EXPECT_EQ(cvttoset("G# B# D# F# ", true), pcs({7, 11, 2, 5}));
    EXPECT_EQ(cvttoset("Cb", true), 0);  // unpadded at the end, as every name
    proconvch(10);
    EXPECT_EQ(cvttoset("10 30 50 ", false), pcs({1, 5, 8}));
    EXPECT_EQ(cvttoset("C  E  G  ", false), 0);
    // Without a mode argument cvttoset follows letmode.
    letmode = true;
    EXPECT_EQ(cvttoset("A  "), pcs({8}));
}

TEST_F(ChordParseTest, InputNamesByPosition)
{
    // An alias for curpage, because the short valueofchord used here parses that page and
    // getnarfromsixar must be given the same one.
    llTchord &page = curpage;
    page.chords[2] = "F# A  C# E  ";   // m7 on F#
    page.chords[4] = "D  E  G  ";      // no library row
    page.chords[5] = "D  F# A  ";
    valueofchord(err, indx, side);
    ASSERT_EQ(inputnum, 3);
    // The result is indexed by box, not by packed record: the three inputs come back at 2, 4 and
    // 5, with empty names between them. A set the library does not know is named by its own text.
    const auto sharpNames = getnarfromsixar(page, true, false);
    EXPECT_EQ(sharpNames[1], "");
    EXPECT_EQ(sharpNames[2], "F#  m7 ");
    EXPECT_EQ(sharpNames[3], "");
    EXPECT_EQ(sharpNames[4], "D  E  G  ");
    EXPECT_EQ(sharpNames[5], "D   M ");
    for (int k = 6; k <= 16; ++k)
        EXPECT_EQ(sharpNames[k], "");
    EXPECT_EQ(getnarfromsixar(page, true, true)[2], "Gb  m7 ");
    // Inputs after a failed one are not named.
    page.chords[4] = "Dx";
    // The failure in box 4 cuts inputnum to 1, so only box 2 gets a name; box 5 is empty although
    // its text is good.
    valueofchord(err, indx, side);
    ASSERT_EQ(err, 1);
    const auto cut = getnarfromsixar(page, true, false);
    EXPECT_EQ(cut[2], "F#  m7 ");
    EXPECT_EQ(cut[4], "");
    EXPECT_EQ(cut[5], "");
}

// The numeral comes from the chord's root within the interval scheme. For " 4 6 1" the classes are
// 6, 10 and 1, a major triad built on 6, hence IV.
TEST_F(ChordParseTest, IntervalNamesUseRomanNumeralsOfTheRoot)
{
    llTchord page;
    page.chords[1] = " 1 b3 5";  // minor triad on the root
    page.chords[2] = " 3 5 b7";  // diminished triad on the third
    page.chords[3] = " 4 6 1";   // major triad on the fourth
    valueofchord(page, false, false, err, indx, side);
    ASSERT_EQ(err, 0);
    const auto names = getnarfromsixar(page, false, false);
    EXPECT_EQ(names[1], "I   m ");
    EXPECT_EQ(names[2], "III dim ");
    EXPECT_EQ(names[3], "IV  M ");
}

// The second argument is the number of a name box, 17 to 32, and the input is that number minus
// 16, so 19 writes input 3. panum is passed by reference and used up by the call.
TEST_F(ChordParseTest, UpdatenmStoresTheNameEverywhere)
{
    curpagenum = 2;
    int16_t panum = 2;
    const pcset ceg = pcs({11, 3, 6});
    EXPECT_EQ(updatenm(ceg, 19, "C  E  G  ", 2, true, false, panum), "C   M (2)");
    EXPECT_EQ(panum, 0);
    EXPECT_EQ(chordpages[2].chnms[3], "C   M (2)");
    EXPECT_EQ(curpage.chnms[3], "C   M (2)");
    EXPECT_EQ(inputrecs[3].nm, "C   M (2)");
    EXPECT_EQ(curpage.chords[3], "C  E  G  ");
    EXPECT_EQ(curpage.chordsets[3], ceg);
    // In flats the flat names are used.
    EXPECT_EQ(updatenm(pcs({12, 4, 7}), 17, "C# F  G# ", 2, true, true, panum), "Db  M ");
    // Not in the library: the text; an empty set: nothing, and the text is dropped.
    EXPECT_EQ(updatenm(pcs({1, 2}), 18, "D  D# ", 2, true, false, panum), "D  D# ");
    // An empty set wins over the text: the passed "junk" is not stored.
    EXPECT_EQ(updatenm(0, 20, "junk", 2, true, false, panum), "");
    EXPECT_EQ(curpage.chords[4], "");
    EXPECT_EQ(curpage.chordsets[4], 0);
    panum = 7;  // not a list number: no suffix
    EXPECT_EQ(updatenm(ceg, 32, "C  E  G  ", 2, true, false, panum), "C   M ");
    // Even a number that yields no suffix is set back to 0, so it cannot reach the next name.
    EXPECT_EQ(panum, 0);
    // Name boxes outside 17..32 change nothing.
    EXPECT_EQ(updatenm(ceg, 16, "C  E  G  ", 2, true, false, panum), "");
    EXPECT_EQ(updatenm(ceg, 33, "C  E  G  ", 2, true, false, panum), "");
    EXPECT_EQ(curpage.chords[16], "C  E  G  ");
}

} // namespace
