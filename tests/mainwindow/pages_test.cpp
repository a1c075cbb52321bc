// The four chord pages, the selected input and its option boxes, the input names.
#include "mainwindow/form_fixture.h"

#include "mainwindow/ChordParse.h"

namespace {

class Pages : public MainWindowTest {};

TEST_F(Pages, TypingAChordNamesItsInputAtOnce)
{
    // Names take the spelling in force: sharps at start ("Calculated" with sharps).
    struct Case {
        int box;
        std::string text, name;
        pcset set;
    } const cases[] = {
        {1, "C  E  G  ", "C   M ", pcs({11, 3, 6})},
        {2, "D  F  A  C  ", "D   m7 ", pcs({1, 4, 8, 11})},
        {5, "D# G  A# ", "D#  M ", pcs({2, 6, 9})},
        {7, "Cm", "", 0},  // no 3-column note name in it: no set, no name
    };
    for (const Case &c : cases) {
        put(c.box, c.text);
        EXPECT_EQ(f().Edit[16 + c.box]->Text(), c.name) << c.text;
        EXPECT_EQ(curpage.chnms[c.box], c.name);
        EXPECT_EQ(chordpages[1].chnms[c.box], c.name);
        EXPECT_EQ(curpage.chordsets[c.box], c.set);
        EXPECT_EQ(inputrecs[c.box].nm, c.name);
    }
    f().Flats1->Click();
    put(5, "D# G  A# ");
    EXPECT_EQ(f().Edit[21]->Text(), "Eb  M ");
    // Leaving a box names it again from its text.
    f().Edit[6]->setText("");
    f().openedorpasted = true;
    f().Edit[6]->setText("E  G# B  ");
    f().openedorpasted = false;
    EXPECT_EQ(f().Edit[22]->Text(), "");
    f().EditExit(6);
    EXPECT_EQ(f().Edit[22]->Text(), "E   M ");
    // While a user library is edited nothing is named.
    f().userlib = true;
    put(3, "C  E  G  ");
    f().EditExit(3);
    EXPECT_EQ(f().Edit[19]->Text(), "");
    EXPECT_EQ(curpage.chordsets[3], 0);
}

TEST_F(Pages, NameSuffixFromTheGeneratorIsUsedOnce)
{
    Generate->panum = 2;
    put(4, "A  C# E  ");
    EXPECT_EQ(f().Edit[20]->Text(), "A   M (2)");
    EXPECT_EQ(Generate->panum, 0);
    put(4, "A  C  E  ");
    EXPECT_EQ(f().Edit[20]->Text(), "A   m ");
}

TEST_F(Pages, SwitchingAwayAndBackKeepsThePage)
{
    put(1, "C  E  G  ");
    put(3, "D  F# A  ");
    f().restrictfield->setText("C  ");
    f().notrestrictfield->setText("F  ");
    // Options of input 3 written by the boxes.
    enter(3);
    f().nodefinecheck->setChecked(true);
    f().colorovrrdcheck->setChecked(true);
    f().Overridenotescheck->setChecked(true);
    curpage.voicemrkd[3][5][2] = true;

    f().page->setValue(2);
    EXPECT_EQ(curpagenum, 2);
    for (int k = 1; k <= 32; ++k)
        EXPECT_EQ(f().Edit[k]->Text(), "") << k;
    EXPECT_EQ(f().restrictfield->Text(), "");
    // The new page starts "Normal" without options.
    for (int k = 1; k <= 16; ++k) {
        EXPECT_TRUE(inputrecs[k].normalsix);
        EXPECT_FALSE(inputrecs[k].nodefinesix || inputrecs[k].colorovrrdsix);
    }
    put(2, "E  G  B  ");

    f().page->setValue(1);
    EXPECT_EQ(curpagenum, 1);
    EXPECT_EQ(f().Edit[1]->Text(), "C  E  G  ");
    EXPECT_EQ(f().Edit[3]->Text(), "D  F# A  ");
    EXPECT_EQ(f().Edit[2]->Text(), "");
    EXPECT_EQ(f().Edit[17]->Text(), "C   M ");
    EXPECT_EQ(f().Edit[19]->Text(), "D   M ");
    EXPECT_EQ(f().restrictfield->Text(), "C  ");
    EXPECT_EQ(f().notrestrictfield->Text(), "F  ");
    EXPECT_TRUE(curpage.nodefineord[3]);
    EXPECT_TRUE(curpage.colorovrrdord[3]);
    EXPECT_TRUE(curpage.overridenotesord[3]);
    EXPECT_TRUE(curpage.voicemrkd[3][5][2]);
    // The page is parsed again: inputs packed, filter fields read.
    EXPECT_EQ(inputnum, 2);
    EXPECT_EQ(inputrecs[2].sixset, pcs({1, 5, 8}));
    EXPECT_TRUE(havegiven);
    EXPECT_EQ(havenotes, pcs({11}));
    // Page 2 kept its own text.
    EXPECT_EQ(chordpages[2].chords[2], "E  G  B  ");
    // A page number typed beyond 4 reads as page 4, the page the spin shows once the focus leaves.
    f().page->setText("7");
    EXPECT_EQ(curpagenum, 4);
    EXPECT_EQ(f().Edit[1]->Text(), "");
    f().page->setValue(1);
    EXPECT_EQ(f().Edit[1]->Text(), "C  E  G  ");
}

TEST_F(Pages, OptionsOfTheInputSelectedAfterASwitchSurviveIt)
{
    // After a switch input 1 is the selected one, so clearing the boxes for the new page must
    // not write the unticked boxes into input 1's arrays, there or on the way back.
    put(1, "C  E  G  ");
    enter(1);
    f().nodefinecheck->setChecked(true);
    f().Overridenotescheck->setChecked(true);
    f().colorovrrdcheck->setChecked(true);
    f().page->setValue(2);
    enter(1);
    f().colorovrrdcheck->setChecked(true);  // page 2's own input 1
    f().page->setValue(1);
    for (const llTchord *pg : {&curpage, &chordpages[1]}) {
        EXPECT_TRUE(pg->nodefineord[1]);
        EXPECT_TRUE(pg->overridenotesord[1]);
        EXPECT_TRUE(pg->colorovrrdord[1]);
    }
    EXPECT_TRUE(chordpages[2].colorovrrdord[1]);
    EXPECT_FALSE(chordpages[2].nodefineord[1]);
    // A second round trip still finds them.
    f().page->setValue(3);
    f().page->setValue(1);
    EXPECT_TRUE(chordpages[1].nodefineord[1] && chordpages[1].overridenotesord[1]);
    EXPECT_TRUE(chordpages[2].colorovrrdord[1]);
}

TEST_F(Pages, CopyAndPastePage)
{
    // "Paste  Page" before any copy pastes an empty page.
    put(1, "C  E  G  ");
    f().Pasteall1->Click();
    EXPECT_EQ(f().Edit[1]->Text(), "");
    EXPECT_EQ(f().Edit[17]->Text(), "");
    EXPECT_EQ(chordpages[1].chords[1], "");
    EXPECT_TRUE(letmode);  // still shown in letters

    put(1, "C  E  G  ");
    put(6, "A  C  E  ");
    f().restrictfield->setText("E  ");
    f().Copyall1->Click();
    EXPECT_EQ(pageclip.chords[6], "A  C  E  ");
    EXPECT_EQ(pageclip.chnms[6], "A   m ");
    EXPECT_EQ(chordpages[1].chords[1], "C  E  G  ");

    f().page->setValue(3);
    f().Pasteall1->Click();
    EXPECT_EQ(curpagenum, 3);
    EXPECT_EQ(f().Edit[1]->Text(), "C  E  G  ");
    EXPECT_EQ(f().Edit[22]->Text(), "A   m ");
    EXPECT_EQ(f().restrictfield->Text(), "E  ");
    EXPECT_EQ(chordpages[3].chords[6], "A  C  E  ");
    EXPECT_EQ(f().location->Value(), 1);
    EXPECT_FALSE(f().openedorpasted);
}

// A page copied under one spelling item and pasted under another shows the names of the
// spelling in force (a list suffix kept) and keeps them through visits; pasted under the item
// it was copied under, it keeps its names as they were.
TEST_F(Pages, PastedNamesFollowAChangedSpellingItem)
{
    f().Flats1->Click();
    put(1, "A# D  F  ");
    Generate->panum = 1;
    put(3, "C# F  G# ");
    ASSERT_EQ(f().Edit[17]->Text(), "Bb  M ");
    ASSERT_EQ(f().Edit[19]->Text(), "Db  M (1)");
    f().Copyall1->Click();
    f().page->setValue(4);
    f().Pasteall1->Click();
    EXPECT_EQ(f().Edit[17]->Text(), "Bb  M ");
    EXPECT_EQ(f().Edit[19]->Text(), "Db  M (1)");

    f().Sharps1->Click();
    f().page->setValue(2);
    f().Pasteall1->Click();
    EXPECT_EQ(f().Edit[17]->Text(), "A#  M ");
    EXPECT_EQ(f().Edit[19]->Text(), "C#  M (1)");
    EXPECT_EQ(chordpages[2].chnms[1], "A#  M ");
    f().page->setValue(1);
    f().page->setValue(2);
    EXPECT_EQ(f().Edit[17]->Text(), "A#  M ");
    EXPECT_EQ(f().Edit[19]->Text(), "C#  M (1)");
}

TEST_F(Pages, OptionBoxesWriteThePageAndTheRecordOfTheSelectedInput)
{
    struct Case {
        TCheckBox *TForm1::*box;
        Array1<bool, 16> llTchord::*page;
        bool llmusetrec::*rec;
    };
    const Case cases[] = {
        {&TForm1::extsubcheck, &llTchord::ExtSubord, &llmusetrec::ExtSubsix},
        {&TForm1::genkeycheck, &llTchord::genkeyord, &llmusetrec::genkeysix},
        {&TForm1::nodefinecheck, &llTchord::nodefineord, &llmusetrec::nodefinesix},
        {&TForm1::Overridenotescheck, &llTchord::overridenotesord, &llmusetrec::overridenotessix},
        {&TForm1::colorovrrdcheck, &llTchord::colorovrrdord, &llmusetrec::colorovrrdsix},
    };
    enter(6);
    EXPECT_EQ(f().location->Value(), 6);
    EXPECT_EQ(f().chordfield, 6);
    for (const Case &c : cases) {
        TCheckBox *box = f().*c.box;
        box->setChecked(true);
        EXPECT_TRUE((curpage.*c.page)[6]) << box->Caption();
        EXPECT_TRUE(inputrecs[6].*c.rec) << box->Caption();
        EXPECT_TRUE((chordpages[1].*c.page)[6]);
        EXPECT_FALSE((curpage.*c.page)[5]);
        box->setChecked(false);
        EXPECT_FALSE((curpage.*c.page)[6]);
        EXPECT_FALSE(inputrecs[6].*c.rec);
    }
    // "&Generate Scales" also locks "Multiple Scales" while ticked.
    f().genkeycheck->setChecked(true);
    EXPECT_FALSE(f().MultipleKeys->Enabled());
    f().genkeycheck->setChecked(false);
    EXPECT_TRUE(f().MultipleKeys->Enabled());
    EXPECT_TRUE(f().Catagorize->Enabled());
}

TEST_F(Pages, SelectingAnInputShowsItsOptionsAndNeverWritesThem)
{
    // Options as a page switch leaves them: the page arrays and the records agree.
    inputrecs[5].normalsix = true;
    inputrecs[5].ExtSubsix = curpage.ExtSubord[5] = true;
    inputrecs[5].colorovrrdsix = curpage.colorovrrdord[5] = true;
    inputrecs[5].varibool = curpage.varianceord[5] = true;
    inputrecs[5].variancenum = 4;
    curpage.variancenumord[5] = 4;
    inputrecs[2].nodefinesix = curpage.nodefineord[2] = true;
    put(5, "C  E  G  ");

    f().location->setValue(5);  // the spin
    EXPECT_EQ(f().chordfield, 5);
    EXPECT_TRUE(f().extsubcheck->Checked());
    EXPECT_TRUE(f().colorovrrdcheck->Checked());
    EXPECT_TRUE(f().Variancecheck->Checked());
    EXPECT_EQ(f().varSpin->Value(), 4);
    EXPECT_FALSE(f().nodefinecheck->Checked());
    EXPECT_EQ(f().locid->Caption(), "C   M ");
    EXPECT_EQ(inputrecs[5].variancenum, 4);
    EXPECT_FALSE(f().locchange || f().edchange);

    enter(2);  // the mouse
    EXPECT_EQ(f().location->Value(), 2);
    EXPECT_TRUE(f().nodefinecheck->Checked());
    EXPECT_FALSE(f().extsubcheck->Checked());
    EXPECT_FALSE(f().Variancecheck->Checked());
    EXPECT_EQ(f().varSpin->Value(), 1);
    // Unticking the boxes for input 2 left input 5 alone.
    EXPECT_TRUE(inputrecs[5].ExtSubsix && curpage.ExtSubord[5]);
    EXPECT_TRUE(inputrecs[5].varibool && curpage.varianceord[5]);
    EXPECT_EQ(curpage.variancenumord[5], 4);
    EXPECT_FALSE(f().locchange || f().edchange);

    // Re-entering the selected box keeps the option boxes writing.
    enter(2);
    f().extsubcheck->setChecked(true);
    EXPECT_TRUE(curpage.ExtSubord[2]);
    EXPECT_TRUE(inputrecs[2].ExtSubsix);
}

TEST_F(Pages, AnInputWithoutModeBecomesNormal)
{
    inputrecs[9] = llmusetrec{};
    f().location->setValue(9);
    EXPECT_TRUE(inputrecs[9].normalsix);
    EXPECT_EQ(curpage.normalord[9], 1);
    EXPECT_EQ(f().Mode->ItemIndex(), 0);
    EXPECT_EQ(f().Mode->Items().Strings(0), "Normal");
}

TEST_F(Pages, ModeNegateAndFilterOff)
{
    f().FilterOff->setChecked(false);
    enter(4);
    f().Mode->setItemIndex(1);
    EXPECT_TRUE(inputrecs[4].negatesix);
    EXPECT_FALSE(inputrecs[4].normalsix);
    EXPECT_FALSE(inputrecs[3].negatesix);
    f().Mode->setItemIndex(0);
    EXPECT_TRUE(inputrecs[4].normalsix);
    EXPECT_FALSE(inputrecs[4].negatesix);
    // "Filter OFF" reaches every input, whatever input is selected.
    f().FilterOff->setChecked(true);
    f().Mode->setItemIndex(1);
    for (int k = 1; k <= 16; ++k)
        EXPECT_TRUE(inputrecs[k].leaveoutsix) << k;
}

TEST_F(Pages, ClearChecksPutsEveryInputBackToNormal)
{
    for (int k = 1; k <= 16; ++k) {
        inputrecs[k].negatesix = true;
        inputrecs[k].normalsix = false;
        inputrecs[k].varibool = true;
        curpage.modord[k] = curpage.varianceord[k] = curpage.ExtSubord[k] = true;
    }
    f().MultipleKeys->setChecked(true);
    f().genkeycheck->setEnabled(false);
    f().Mode->setItemIndex(1);
    f().Clearall->Click();
    EXPECT_FALSE(f().MultipleKeys->Checked());
    EXPECT_TRUE(f().MultipleKeys->Enabled());
    EXPECT_TRUE(f().genkeycheck->Enabled());
    EXPECT_FALSE(f().genkeycheck->Checked());
    EXPECT_EQ(f().Mode->ItemIndex(), 0);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_TRUE(inputrecs[k].normalsix);
        EXPECT_FALSE(inputrecs[k].negatesix || inputrecs[k].varibool);
        EXPECT_FALSE(chordpages[1].modord[k] || chordpages[1].varianceord[k] ||
                     chordpages[1].ExtSubord[k]);
    }
}

TEST_F(Pages, ChordBoxesAreReadOnlyForTypedKeys)
{
    uint16_t key = 'C';
    f().Edit1KeyDown(f().Edit[3], key, {});
    EXPECT_TRUE(f().Edit[3]->ReadOnly());
    f().Edit1MouseDown(f().Edit[3], mbLeft, {}, 1, 1);
    EXPECT_FALSE(f().Edit[3]->ReadOnly());
}

TEST_F(Pages, DoubleClickShowsTheInputOnTheChosenView)
{
    keypos[3]->marked[4] = true;
    fretpos[8]->marked[2] = true;
    put(2, "A  C  E  ");
    f().Edit[2]->DblClick();
    EXPECT_EQ(graphset, pcs({8, 11, 3}));
    EXPECT_FALSE(keypos[3]->marked[4]);
    EXPECT_FALSE(fretpos[8]->marked[2]);
    EXPECT_TRUE(PianoGraph->Visible());
    EXPECT_FALSE(GuitarGraph->Visible());
}

}  // namespace
