// Respelling stored pages, the calculated spelling, and the option copies between pages and
// parsed inputs.
#include "mainwindow/ChordLib.h"
#include "mainwindow/vocab_fixture.h"
#include "mainwindow/ChordParse.h"
#include "mainwindow/Spelling.h"
#include <gtest/gtest.h>

namespace {

// Adds nothing to VocabTest beyond a suite name of its own. The expected values below all rest on
// one numbering of the notes: classes run in semitones from D = 1 through E = 3, G = 6 and C = 11
// to C# = 12, and wrap from 12 back to 1.
class SpellingPagesTest : public VocabTest {
protected:
};

// The spelling flips only when the current one would write two neighbouring semitones with the
// same letter. With flats, classes 5 and 6 would read Gb G, so the answer is sharps; with sharps,
// 11 and 12 would read C C#, so the answer is flats. Without such a clash the current choice
// stands, also for the empty set.
TEST_F(SpellingPagesTest, CalculatedSpelling)
{
    struct Case { const char *what; pcset s; bool flatsNow, flatsAfter; };
    const Case cases[] = {
        {"flats, F# and G", pcs({5, 6}), true, false},
        {"flats, C# and D (wrapping pair)", pcs({12, 1}), true, false},
        {"flats, Eb and E", pcs({2, 3}), true, false},
        {"flats, F major scale", pcs({1, 3, 4, 6, 8, 9, 11}), true, true},
        {"flats, empty set", 0, true, true},
        {"sharps, C and C#", pcs({11, 12}), false, true},
        {"sharps, D and D#", pcs({1, 2}), false, true},
        {"sharps, D major scale", pcs({1, 3, 5, 6, 8, 10, 12}), false, false},
        {"sharps, E and F are not a pair", pcs({3, 4}), false, false},
        {"sharps, C# and D are not a pair", pcs({12, 1}), false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(calculatedFlats(c.s, c.flatsNow), c.flatsAfter) << c.what;
}

// The text lists notes by ascending class, three characters each, whatever order the set was built
// in. Output stops after nine notes, so the full set loses its last three classes, B, C and C#.
TEST_F(SpellingPagesTest, SpellSetKeepsNineNotes)
{
    EXPECT_EQ(spellSet(pcs({12, 3, 7}), true), "E  Ab Db ");
    EXPECT_EQ(spellSet(pcs({12, 3, 7}), false), "E  G# C# ");
    EXPECT_EQ(spellSet(ALLCLASSES, false), "D  D# E  F  F# G  G# A  A# ");
    EXPECT_EQ(spellSet(0, false), "");
    // Classes counted from a root offset: class 1 written as class 11 (C).
    EXPECT_EQ(spellSet(pcs({1, 5, 8}), false, 10), "C  E  G  ");
    // A shift below class 1 wraps to the top: 1 - 1 = 0 is written as class 12, C#.
    EXPECT_EQ(spellSet(pcs({1}), false, -1), "C# ");
}

// Respelling reads the notes into a set and writes them out again, so the order changes along with
// the accidentals: C#, E, G# are classes 12, 3, 7 and come back as E, Ab, Db.
TEST_F(SpellingPagesTest, RespellPagesWithMixedSpelling)
{
    Array1<llTchord, 4> pages;
    pages[1].chords[1] = "C#  E  G#";          // last note without its trailing blanks
    pages[1].chords[2] = "Db F  Ab ";
    pages[1].chords[5] = "D# Bb C  ";
    pages[1].range = "Db Eb ";                 // the key field is not respelled
    pages[1].restrict = "F# ";
    pages[1].notrestrict = "Gb Bb ";
    // Eleven notes go in, but the rewrite keeps nine, so B and C are lost from the stored text.
    pages[3].chords[16] = "D  D# E  F  F# G  G# A  A# B  C  ";
    // Text that does not parse as notes has to survive unchanged instead of being blanked.
    pages[4].chords[2] = "not notes";

    // The conversion works in place, so each direction gets its own copy of the mixed source
    // pages.
    Array1<llTchord, 4> flat = pages;
    convertPages(flat, ConvMode::Respell, true, 0);
    EXPECT_EQ(flat[1].chords[1], "E  Ab Db ");
    EXPECT_EQ(flat[1].chords[2], "F  Ab Db ");
    EXPECT_EQ(flat[1].chords[5], "Eb Bb C  ");
    EXPECT_EQ(flat[1].chords[3], "");
    EXPECT_EQ(flat[1].range, "Db Eb ");
    EXPECT_EQ(flat[1].restrict, "Gb ");
    EXPECT_EQ(flat[1].notrestrict, "Gb Bb ");
    EXPECT_EQ(flat[3].chords[16], "D  Eb E  F  Gb G  Ab A  Bb ");
    EXPECT_EQ(flat[4].chords[2], "not notes");

    Array1<llTchord, 4> sharp = pages;
    convertPages(sharp, ConvMode::Respell, false, 0);
    EXPECT_EQ(sharp[1].chords[1], "E  G# C# ");
    EXPECT_EQ(sharp[1].chords[2], "F  G# C# ");
    EXPECT_EQ(sharp[1].chords[5], "D# A# C  ");
    EXPECT_EQ(sharp[1].notrestrict, "F# A# ");
    EXPECT_FALSE(sharp[1].lett);
}

// Interval codes become classes counted from the root, then move by the offset in the last
// argument. Here 10, 30 and 50 give classes 1, 5 and 8: D F# A at offset 0. At offset 10 they
// become 11, 15 and 18, which wrap to 11, 3 and 6: C E G.
TEST_F(SpellingPagesTest, IntervalsToLettersUseTheFileRoot)
{
    proconvch(10);  // D carries the root code
    Array1<llTchord, 4> pages;
    pages[2].chords[3] = "10 30 50 ";
    pages[2].restrict = "65 ";
    Array1<llTchord, 4> atD = pages;
    convertPages(atD, ConvMode::IntervalsToLetters, false, 0);
    EXPECT_EQ(atD[2].chords[3], "D  F# A  ");
    EXPECT_EQ(atD[2].restrict, "C  ");
    // The letter flag is set on every page, including those with no chords.
    for (const llTchord &p : atD)
        EXPECT_TRUE(p.lett);
    Array1<llTchord, 4> atC = pages;
    convertPages(atC, ConvMode::IntervalsToLetters, true, 10);
    EXPECT_EQ(atC[2].chords[3], "C  E  G  ");
    EXPECT_EQ(atC[2].restrict, "Bb ");
}

// The working page is changed without being stored first, yet slot 3 ends up with its respelled
// text, because curpagenum ties the two together. The other stored pages are converted in the same
// call.
TEST_F(SpellingPagesTest, ConvfieldsWorksOnTheStoredPages)
{
    curpagenum = 3;
    curpage.chords[1] = "A# D  F  ";
    chordpages[1].chords[1] = "C# ";
    proconvch(10);
    convfields(ConvMode::Respell, true);
    EXPECT_EQ(curpage.chords[1], "D  F  Bb ");
    EXPECT_EQ(chordpages[3].chords[1], "D  F  Bb ");
    EXPECT_EQ(chordpages[1].chords[1], "Db ");
    letmode = false;
    curpage.chords[1] = "10 40 ";
    // Codes 10 and 40 are classes 1 and 6, so adding 5 gives 6 and 11, written G and C. The order
    // follows the classes before the shift.
    fileroot = 5;  // the root interval lands on class 6 (G)
    convfields(ConvMode::IntervalsToLetters, false);
    EXPECT_TRUE(letmode);
    EXPECT_EQ(curpage.chords[1], "G  C  ");
    EXPECT_TRUE(chordpages[2].lett);
}

// Sends one record to a page and back. A flag copied in one direction is not necessarily copied in
// the other, so each direction is checked by itself.
TEST_F(SpellingPagesTest, ScreenCopiesAreAsymmetric)
{
    Array1<llmusetrec, 16> recs;
    llmusetrec &r = recs[7];
    r.varibool = true;
    r.variancenum = 4;
    r.leaveoutsix = true;
    r.negatesix = true;
    r.modsix = r.ExtSubsix = r.genkeysix = r.nearexcludesix = true;
    r.integratesix = r.majoronlysix = true;
    r.nodefinesix = r.overridenotessix = r.colorovrrdsix = true;
    ScreenTexts scr;
    scr.chords[7] = "C  E  G  ";
    scr.chnms[7] = "C   M ";
    scr.range = "key";
    scr.restrict = "D  ";
    scr.notrestrict = "E  ";

    llTchord page;
    getscreenData(page, scr, false, recs);
    EXPECT_EQ(page.chords[7], "C  E  G  ");
    EXPECT_EQ(page.chnms[7], "C   M ");
    EXPECT_EQ(page.range, "key");
    EXPECT_EQ(page.restrict, "D  ");
    EXPECT_EQ(page.notrestrict, "E  ");
    EXPECT_FALSE(page.lett);
    EXPECT_TRUE(page.varianceord[7]);
    EXPECT_EQ(page.variancenumord[7], 4);
    EXPECT_EQ(page.normalord[7], 0);
    EXPECT_EQ(page.leaveoutord[7], 1);
    EXPECT_EQ(page.negateord[7], 1);
    EXPECT_TRUE(page.modord[7] && page.ExtSubord[7] && page.genkeyord[7] && page.nearexcludeord[7]);
    EXPECT_TRUE(page.nodefineord[7] && page.overridenotesord[7] && page.colorovrrdord[7]);
    EXPECT_FALSE(page.integrateord[7]);  // never written from the records
    EXPECT_FALSE(page.majoronlyord[7]);
    EXPECT_FALSE(page.modord[6]);

    // Back into fresh records: variancenum and leaveoutsix do not travel back.
    page.integrateord[7] = true;
    Array1<llmusetrec, 16> back;
    // A marker value in a field that is not an option, to show that the copy leaves the rest of
    // the record alone.
    back[7].sixset = 33;
    setscreenData(page, back);
    EXPECT_TRUE(back[7].varibool);
    EXPECT_EQ(back[7].variancenum, 0);
    EXPECT_FALSE(back[7].leaveoutsix);
    EXPECT_TRUE(back[7].negatesix);
    EXPECT_FALSE(back[7].normalsix);
    EXPECT_TRUE(back[7].integratesix);
    EXPECT_FALSE(back[7].majoronlysix);
    EXPECT_TRUE(back[7].modsix && back[7].nearexcludesix && back[7].colorovrrdsix);
    EXPECT_EQ(back[7].sixset, 33);
}

// Every flag starts opposite to its cleared state, so a field that is skipped shows up. The record
// and the page are cleared differently: nodefinesix and negatesix are reset in the records, while
// nodefineord and negateord keep their values on the page.
TEST_F(SpellingPagesTest, ClearOptionsKeepsLeaveOutAndSpelling)
{
    Array1<llmusetrec, 16> recs;
    llTchord page;
    for (int k = 1; k <= 16; ++k) {
        llmusetrec &r = recs[k];
        r.normalsix = false;
        r.leaveoutsix = r.sixflat = r.varibool = r.negatesix = r.modsix = r.ExtSubsix = true;
        r.genkeysix = r.nearexcludesix = r.integratesix = r.majoronlysix = true;
        r.nodefinesix = r.overridenotessix = r.colorovrrdsix = true;
        page.modord[k] = page.ExtSubord[k] = page.genkeyord[k] = page.nearexcludeord[k] = true;
        page.integrateord[k] = page.varianceord[k] = page.nodefineord[k] = true;
        page.negateord[k] = 1;
    }
    clearoptionsData(recs, page);
    for (int k = 1; k <= 16; ++k) {
        const llmusetrec &r = recs[k];
        EXPECT_TRUE(r.normalsix);
        EXPECT_TRUE(r.leaveoutsix && r.sixflat);
        EXPECT_FALSE(r.varibool || r.negatesix || r.modsix || r.ExtSubsix || r.genkeysix);
        EXPECT_FALSE(r.nearexcludesix || r.integratesix || r.majoronlysix || r.nodefinesix);
        EXPECT_FALSE(r.overridenotessix || r.colorovrrdsix);
        EXPECT_FALSE(page.modord[k] || page.ExtSubord[k] || page.genkeyord[k]);
        EXPECT_FALSE(page.nearexcludeord[k] || page.integrateord[k] || page.varianceord[k]);
        EXPECT_TRUE(page.nodefineord[k]);
        EXPECT_EQ(page.negateord[k], 1);
    }
}

// Reading the boxes also writes: it settles normalsix in the record and normalord on the page.
// Variance and genkey do not count as modes, so input 5 still becomes normal, whereas negatesix on
// input 6 prevents it.
TEST_F(SpellingPagesTest, OptionBoxesOfAnInput)
{
    Array1<llmusetrec, 16> recs;
    llTchord page;
    recs[5].varibool = true;
    recs[5].variancenum = 3;
    recs[5].genkeysix = true;
    OptionBoxes b = setoptionsfromsixarData(5, recs, page);
    EXPECT_TRUE(b.normal);            // no mode flag: becomes "Normal"
    EXPECT_TRUE(recs[5].normalsix);
    EXPECT_EQ(page.normalord[5], 1);
    EXPECT_TRUE(b.variance);
    EXPECT_EQ(b.varnum, 3);
    EXPECT_TRUE(b.genkey);
    EXPECT_FALSE(b.mod || b.extsub || b.nodefine || b.overridenotes || b.colorovrrd);

    recs[6].negatesix = true;
    b = setoptionsfromsixarData(6, recs, page);
    EXPECT_FALSE(b.normal);
    EXPECT_FALSE(recs[6].normalsix);
    EXPECT_EQ(page.normalord[6], 0);

    // The arrays end at 16, so 17 must give boxes that are all off without touching a record.
    b = setoptionsfromsixarData(17, recs, page);
    EXPECT_FALSE(b.normal || b.variance);

    page.colorovrrdord[5] = true;
    page.nearexcludeord[5] = true;
    page.majoronlyord[5] = true;
    // Copies page flags over the record, false ones included, which is why genkeysix is switched
    // off. nearexcludeord is set on the page but is not carried over.
    optionsToRecord(page, 5, recs[5]);
    EXPECT_TRUE(recs[5].colorovrrdsix);
    EXPECT_TRUE(recs[5].majoronlysix);
    EXPECT_FALSE(recs[5].nearexcludesix);
    EXPECT_FALSE(recs[5].genkeysix);  // follows the page, which does not have it
}

// Copying stores the working page in its slot and in the clip; pasting writes the clip to both the
// working page and the target slot. Both must change together, and slots not named stay as they
// were.
TEST_F(SpellingPagesTest, CopyAndPastePage)
{
    Array1<llTchord, 4> pages;
    llTchord work, clip;
    // Pasting a clip never copied gives an empty page.
    work.chords[1] = "D  ";
    pastePage(clip, work, pages, 2);
    EXPECT_EQ(work.chords[1], "");
    EXPECT_EQ(pages[2].chords[1], "");

    work.chords[3] = "E  G  ";
    work.modord[3] = true;
    copyPage(work, pages, 1, clip);
    EXPECT_EQ(pages[1].chords[3], "E  G  ");
    EXPECT_EQ(clip.chords[3], "E  G  ");
    // A separate working page proves that the pasted chords and option flags come from the clip
    // and not from what was left in work.
    llTchord other;
    pastePage(clip, other, pages, 4);
    EXPECT_EQ(other.chords[3], "E  G  ");
    EXPECT_TRUE(other.modord[3]);
    EXPECT_EQ(pages[4].chords[3], "E  G  ");
    EXPECT_EQ(pages[3].chords[3], "");
}

} // namespace
