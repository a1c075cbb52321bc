// The spelling commands, the key field and the two note filter fields.
#include "mainwindow/form_fixture.h"

#include "generator/GenLinks.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace {

// Tests here compare two places at once: the boxes on screen and the stored records in chordpages.
// Page 1 is read back through the form and page 2 through its record, so a spelling command that
// handles just the visible page fails in expectTexts.
class Spelling : public MainWindowTest {
protected:
    // Page 1 on screen with mixed spellings, page 2 stored.
    void SetUp() override
    {
        // The base SetUp has to run first, because resetMainWindow blanks the boxes and replaces
        // chordpages, which would wipe everything filled in below.
        MainWindowTest::SetUp();
        put(1, "C# E  G# ");
        put(2, "Eb G  Bb ");
        put(3, "Db F  Ab ");
        // The longest text of the four: ten names in cells of three characters, so 30 characters,
        // with naturals padded by two blanks and sharps by one.
        put(4, "D  D# E  F  F# G  G# A  A# B  ");  // ten notes
        f().restrictfield->setText("Bb ");
        f().notrestrictfield->setText("F# ");
        // Page 2 is written straight into its record since it is not on screen. Its chord is in
        // flats and its filter in sharps, so either spelling command has one of the two to change.
        chordpages[2].chords[1] = "Gb Bb Db ";
        chordpages[2].restrict = "C# ";
        f().location->setValue(5);
    }
    // Taking the table as a reference to an array of four makes a table of another length fail to
    // compile. It counts from 0 while the boxes count from 1, hence the k - 1 below.
    void expectTexts(const char *const (&boxes)[4], const char *restrict, const char *notrestrict,
                     const char *page2, const char *page2restrict)
    {
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(f().Edit[k]->Text(), boxes[k - 1]) << k;
        EXPECT_EQ(f().restrictfield->Text(), restrict);
        EXPECT_EQ(f().notrestrictfield->Text(), notrestrict);
        EXPECT_EQ(chordpages[2].chords[1], page2);
        EXPECT_EQ(chordpages[2].restrict, page2restrict);
        // Respelling reaches other pages, yet the user has to stay on page 1 with input 5
        // selected. Input 5 differs from the reset value 1, so a jump back to the start would
        // show.
        EXPECT_EQ(curpagenum, 1);
        EXPECT_EQ(f().location->Value(), 5);
    }
};

// Notes come out in class order, where D is 1 and C# is 12, whatever order they were typed in. "C#
// E  G# " is 12, 3, 7, which sorts to 3, 7, 12 and reads "E  Ab Db " in flats.
TEST_F(Spelling, FlatsThenSharpsRespellEveryPageAscendingFromD)
{
    f().Flats1->Click();
    EXPECT_TRUE(useflats);
    EXPECT_TRUE(listflats);
    EXPECT_TRUE(f().Flats1->Checked());
    EXPECT_FALSE(f().Sharps1->Checked() || f().Cal->Checked());
    EXPECT_FALSE(f().CalChecked);
    EXPECT_FALSE(f().lastflatbool);  // the calculated spelling (sharps) is kept
    const char *const flat[4] = {"E  Ab Db ", "Eb G  Bb ", "F  Ab Db ",
                                 "D  Eb E  F  Gb G  Ab A  Bb "};
    // "Bb " is already flat and stays. "F# " becomes "Gb ", and on the stored page the chord stays
    // while its filter turns from "C# " to "Db ".
    expectTexts(flat, "Bb ", "Gb ", "Gb Bb Db ", "Db ");
    // Inputs named again in the new spelling.
    EXPECT_EQ(f().Edit[17]->Text(), "Db  m ");
    EXPECT_EQ(f().Edit[18]->Text(), "Eb  M ");
    EXPECT_EQ(f().Edit[19]->Text(), "Db  M ");
    // A new spelling must not change the notes themselves: E, G# and C# are still classes 3, 7 and
    // 12.
    EXPECT_EQ(inputrecs[1].sixset, pcs({3, 7, 12}));

    // This click starts from the flat texts left by the first one, so it also proves that flats
    // are read back correctly before being written as sharps.
    f().Sharps1->Click();
    EXPECT_FALSE(useflats);
    EXPECT_FALSE(listflats);
    EXPECT_TRUE(f().Sharps1->Checked());
    EXPECT_FALSE(f().Flats1->Checked());
    const char *const sharp[4] = {"E  G# C# ", "D# G  A# ", "F  G# C# ",
                                  "D  D# E  F  F# G  G# A  A# "};
    expectTexts(sharp, "A# ", "F# ", "F# A# C# ", "C# ");
    EXPECT_EQ(f().Edit[17]->Text(), "C#  m ");
    EXPECT_TRUE(letmode);
    for (const llTchord &p : chordpages)
        EXPECT_TRUE(p.lett);
}

// Leaving "Calculated" keeps the current useflats in lastflatbool, and returning to it restores
// that value. The three clicks cover leaving, switching between the two fixed spellings, and
// coming back.
TEST_F(Spelling, CalculatedTakesBackTheSpellingItKept)
{
    useflats = true;  // the calculated spelling is flats
    f().Sharps1->Click();
    EXPECT_TRUE(f().lastflatbool);
    EXPECT_FALSE(useflats);
    // At this moment useflats is false, so a second save would turn lastflatbool to false and lose
    // the calculated spelling.
    f().Flats1->Click();  // "Calculated" no longer rules: nothing more is kept
    EXPECT_TRUE(f().lastflatbool);
    // The Flats click has just set useflats. Clearing it by hand makes it the opposite of the kept
    // value, so the true expected after the Cal click can come only from lastflatbool.
    useflats = false;
    f().Cal->Click();
    EXPECT_TRUE(f().Cal->Checked());
    EXPECT_FALSE(f().Sharps1->Checked() || f().Flats1->Checked());
    EXPECT_TRUE(f().CalChecked);
    EXPECT_TRUE(useflats);
}

// With the root on D#, code 10 gives Eb, 30 gives G four semitones higher, and 50 gives Bb seven
// semitones above the root. The command must also switch letmode and the pages' lett flags, or the
// new letters would stand under an interval setting.
TEST_F(Spelling, IntervalNumbersBecomeLettersFromTheFileRoot)
{
    // Degree codes with the root on D# (start-up's table); the page was shown in intervals.
    letmode = false;
    curpage.lett = false;
    // The flag is up just while the text is set, as in resetMainWindow, and is down again before
    // the command is clicked.
    f().openedorpasted = true;
    f().Edit[1]->setText("10 30 50 ");
    f().openedorpasted = false;
    fileroot = 0;
    f().Flats1->Click();
    EXPECT_EQ(f().Edit[1]->Text(), "Eb G  Bb ");
    EXPECT_TRUE(letmode);
    EXPECT_TRUE(curpage.lett && chordpages[2].lett);
}

class KeyField : public MainWindowTest {
protected:
    // The user picks item i of the key field's list.
    void choose(int i)
    {
        // Items count from 0. The selection is set before the choice is signalled, so the handler
        // finds the chosen row in place.
        f().keyfield->setItemIndex(i);
        f().keyfield->userChose(i);
    }
};

// The reset leaves the list empty and the filter off, so each control is first switched the other
// way. Otherwise the checks would pass even if the handler did nothing.
TEST_F(KeyField, AnEmptyListSwitchesTheFilterOff)
{
    f().FilterOff->setChecked(false);
    f().Mode->setCaption("Filter Mode On");
    Generate->FilterLabel->setCaption("Filter On");
    f().inclastcheck->setChecked(true);
    // Called directly because an empty list has no item that choose() could pick.
    f().KeyfieldChange(f().keyfield);
    EXPECT_TRUE(f().FilterOff->Checked());
    EXPECT_EQ(Generate->FilterLabel->Caption(), "Filter Off");
    EXPECT_FALSE(Generate->Includelast->Checked());
    EXPECT_EQ(f().Mode->Caption(), "Filter Mode Off");
    EXPECT_FALSE(f().inclastcheck->Checked());
    EXPECT_FALSE(inclast);
    for (int k = 1; k <= 16; ++k)
        EXPECT_TRUE(inputrecs[k].leaveoutsix);
}

// Exclude-last is ticked beforehand because choosing a key has to drop it. The key ends up as the
// page's range and as inscale, and it is not counted as an input: inputnum stays 1 for the single
// chord.
TEST_F(KeyField, WithTheGeneratorHiddenTheKeyIsParsed)
{
    put(1, "C  E  G  ");
    f().exclastcheck->setChecked(true);
    f().keyfield->Items().Add("C  D  E  F  G  A  B  ");
    choose(0);
    EXPECT_EQ(curpage.range, "C  D  E  F  G  A  B  ");
    EXPECT_EQ(inscale, pcs({11, 1, 3, 4, 6, 8, 10}));
    EXPECT_EQ(inputnum, 1);
    EXPECT_FALSE(f().exclastcheck->Checked());
    EXPECT_FALSE(exclast);
    EXPECT_TRUE(f().Librarys->Enabled());  // no list was run
}

// A key whose current spelling puts two notes on one letter makes "Calculated" switch to the other
// spelling; without a clash it stays. For "C  C# D  " the flats C Db D repeat a letter too, and
// the switch is still expected, so a clash in the current spelling is enough.
TEST_F(KeyField, WithTheGeneratorShownCalculatedChoosesTheSpellingAndRunsTheList)
{
    struct Case {
        bool flatsBefore;
        std::string key;
        pcset set;
        bool flatsAfter;
    } const cases[] = {
        {true, "F# G  A  ", pcs({5, 6, 8}), false},    // Gb G would share a letter
        {true, "Eb F  Ab ", pcs({2, 4, 7}), true},     // no clash in flats
        {false, "C  C# D  ", pcs({11, 12, 1}), true},  // C C# would share a letter
        {false, "D  E  F# ", pcs({1, 3, 5}), false},   // no clash in sharps
    };
    // Visibility of the generator decides the path: hidden, a choice only parses the page, as in
    // the test above; shown, it also runs the list.
    Generate->Show();
    for (const Case &c : cases) {
        useflats = c.flatsBefore;
        f().keyfield->Items().Clear();
        f().keyfield->Items().Add(c.key);
        f().MultipleKeys->setChecked(true);
        // 99 is a marker set anew for every case; finding it afterwards would mean the old union
        // had survived the run.
        Generate->alset = 99;
        choose(0);
        EXPECT_EQ(useflats, c.flatsAfter) << c.key;
        EXPECT_EQ(listflats, c.flatsAfter);
        EXPECT_EQ(f().edset, c.set);
        EXPECT_FALSE(f().MultipleKeys->Checked());
        // The run cleared the old union before the generator filled it anew.
        EXPECT_NE(Generate->alset, 99);
        EXPECT_FALSE(f().Librarys->Enabled());  // "Run List" ran
    }
    // Without "Calculated" the spelling stays.
    f().Sharps1->Click();
    // The same key flipped sharps to flats in the third case. With Sharps chosen explicitly it has
    // to leave useflats alone.
    f().keyfield->Items().Clear();
    f().keyfield->Items().Add("C  C# D  ");
    choose(0);
    EXPECT_FALSE(useflats);
}

// A chosen key names itself on the active player's list label (characters 24..33 of the item)
// while that player's "List/Transpose" is ticked and its selector points at no row.
TEST_F(KeyField, TheKeyNamesItselfOnTheActivePlayersListLabel)
{
    // Seven notes in cells of three take columns 0 to 20 and two blanks fill 21 and 22, with one
    // more at 23. The ten characters from 24 are "C  Major  ", trailing blanks included, and
    // "rest" must not reach the label.
    const std::string item = "C  D  E  F  G  A  B    C  Major   rest";  // the name from column 24
    struct Case {
        bool player2, listspin;
        int trans;
        bool named;
    } const cases[] = {
        {false, true, 0, true},
        {false, false, 0, false},  // "Transpose" mode
        {false, true, 3, false},   // a row chosen
        {true, true, 0, true},
        {true, false, 0, false},
    };
    TReplaceGroup &g = *midiplayer->replacegroup;
    // Sets a spin without running its change handler, which could alter the labels under test. The
    // handler is copied first and put back afterwards, so later tests still find it connected.
    const auto quiet = [](TSpinEdit *spin, int v) {
        const TNotifyEvent h = spin->OnChange;
        spin->OnChange = nullptr;
        spin->setValue(v);
        spin->OnChange = h;
    };
    for (const Case &c : cases) {
        p2active = c.player2;
        TCheckBox *box = c.player2 ? zmidiplayer->listspin : midiplayer->listspin;
        const TNotifyEvent h = box->OnClick;
        box->OnClick = nullptr;
        box->setChecked(c.listspin);
        box->OnClick = h;
        quiet(c.player2 ? zmidiplayer->TransSpin : g.TransSpin, c.trans);
        // Both players' labels get the same marker, so a label that was left alone can be told
        // from one that was written, and a write to the wrong player shows up.
        g.Label22->setCaption("before");
        genlink::setLabel7(true, "before");
        f().keyfield->Items().Clear();
        f().keyfield->Items().Add(item);
        choose(0);
        const std::string label = c.player2 ? genlink::replaceCtl(true).Label7 : g.Label22->Caption();
        EXPECT_EQ(label, c.named ? "C  Major  " : "before") << c.player2 << c.listspin << c.trans;
        if (c.player2)
            EXPECT_EQ(g.Label22->Caption(), "before") << "Player 1's label stays";
        box->OnClick = nullptr;
        box->setChecked(false);
        box->OnClick = h;
        quiet(c.player2 ? zmidiplayer->TransSpin : g.TransSpin, 0);
    }
    // The shared reset does not touch p2active or these two captions, and the program lives on
    // through the whole process, so the test has to restore them itself.
    p2active = false;
    g.Label22->setCaption("Transpose");
    genlink::setLabel7(true, "Transpose");
}

// Box 1 is empty, so the chord in box 2 becomes parsed input 1: A, C and E are classes 8, 11 and
// 3. Zeroing inscale first shows that the button itself opens it to all classes.
TEST_F(KeyField, ScalesButtonShowsTheScaleList)
{
    put(2, "A  C  E  ");
    f().getscreen();
    inscale = 0;
    f().Key->Click();
    EXPECT_TRUE(KeyPickForm->Visible());
    EXPECT_EQ(KeyPickForm->Caption(), "Scales");
    EXPECT_TRUE(f().scalebut);
    EXPECT_EQ(inscale, ALLCLASSES);
    EXPECT_EQ(inputrecs[1].sixset, pcs({8, 11, 3}));
}

class NoteFields : public MainWindowTest {};

// Each edit is followed straight through to the field's own set, the parsed set and the page
// record, without any run. C and E give 11 and 3; F# and Bb give 5 and 9.
TEST_F(NoteFields, TheirSetsAndTheParseFollowEveryChange)
{
    put(1, "D  F# A  ");
    f().restrictfield->setText("C  E  ");
    EXPECT_EQ(f().s, pcs({11, 3}));
    EXPECT_TRUE(havegiven);
    EXPECT_EQ(havenotes, pcs({11, 3}));
    f().notrestrictfield->setText("F# Bb ");
    EXPECT_EQ(f().ns, pcs({5, 9}));
    EXPECT_TRUE(nothavegiven);
    EXPECT_EQ(nothavenotes, pcs({5, 9}));
    EXPECT_EQ(curpage.restrict, "C  E  ");
    EXPECT_EQ(inputnum, 1);
    // A filter field that does not parse keeps its reset value; the rest is read.
    f().restrictfield->setText("X");
    EXPECT_FALSE(havegiven);
    EXPECT_EQ(havenotes, 0);
    EXPECT_EQ(nothavenotes, pcs({5, 9}));
    EXPECT_EQ(parseerr, 1);
}

// One round follows the handlers in the order of real input: key down locks the field, the
// character empties it and may open the info window, and a mouse press unlocks it. Letters such as
// x and Q and the digit 7 bring up Inputinfo; h and # do not.
TEST_F(NoteFields, TypedCharactersEmptyTheFieldAndAskForHelpOrInfo)
{
    struct Case {
        char key;
        bool info;
    } const cases[] = {{'x', true}, {'Q', true}, {'7', true}, {'h', false}, {'#', false}};
    for (TEdit *field : {f().restrictfield, f().notrestrictfield}) {
        for (const Case &c : cases) {
            // The previous case leaves the field empty and perhaps the window open, so both are
            // set again or the next checks would prove nothing.
            Inputinfo->Hide();
            field->setText("C  ");
            uint16_t vk = 'X';
            f().notefieldKeyDown(field, vk, {});
            EXPECT_TRUE(field->ReadOnly());
            char key = c.key;
            f().notefieldKeyPress(field, key);
            EXPECT_EQ(field->Text(), "") << c.key;
            EXPECT_EQ(Inputinfo->Visible(), c.info) << c.key;
            f().notefieldMouseDown(field, mbLeft, {}, 1, 1);
            EXPECT_FALSE(field->ReadOnly());
        }
    }
}

TEST_F(NoteFields, DoubleClickShowsTheirNotes)
{
    f().restrictfield->setText("C  E  ");
    f().notrestrictfield->setText("G# ");
    f().restrictfield->DblClick();
    EXPECT_EQ(graphset, pcs({11, 3}));
    EXPECT_TRUE(PianoGraph->Visible());
    // The second double click must replace the set, not add to it: only G#, class 7, remains.
    f().notrestrictfield->DblClick();
    EXPECT_EQ(graphset, pcs({7}));
}

}  // namespace
