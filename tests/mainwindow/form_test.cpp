// The main window after start-up, "Run List" and the list options around it.
#include "mainwindow/form_fixture.h"

#include "player/PlayerUnit.h"

#include <QImage>
#include <cstdlib>

namespace {

class MainForm : public MainWindowTest {};

// Checks what resetMainWindow and its closing FormCreate leave behind, which every other
// main-window test takes as its starting point.
TEST_F(MainForm, StartState)
{
    EXPECT_EQ(curpagenum, 1);
    EXPECT_EQ(f().page->Value(), 1);
    EXPECT_EQ(f().location->Value(), 1);
    EXPECT_EQ(f().chordfield, 1);
    EXPECT_TRUE(letmode);
    EXPECT_FALSE(useflats);
    EXPECT_TRUE(f().Letters1->Checked());
    for (const llTchord &p : chordpages)
        EXPECT_TRUE(p.lett);
    EXPECT_TRUE(curpage.lett);
    EXPECT_TRUE(f().Cal->Checked());
    EXPECT_FALSE(f().Sharps1->Checked() || f().Flats1->Checked());
    EXPECT_TRUE(f().FilterOff->Checked());
    // The tick in "Filter OFF" and the leaveoutsix flags of the 16 inputs must agree from the
    // start, as later tests change them together.
    for (int k = 1; k <= 16; ++k)
        EXPECT_TRUE(inputrecs[k].leaveoutsix) << k;
    EXPECT_EQ(libnum, 122);
    EXPECT_EQ(chordlib[1].majorid, "Major ");
    EXPECT_EQ(f().Librarys->ItemIndex(), 0);
    EXPECT_TRUE(f().Librarys->Enabled());
    // Input 1 is "Normal" without options.
    EXPECT_TRUE(inputrecs[1].normalsix);
    EXPECT_EQ(curpage.normalord[1], 1);
    EXPECT_EQ(f().Mode->ItemIndex(), 0);
    EXPECT_EQ(f().Mode->Caption(), "Filter Mode Off");
    for (TCheckBox *c : {f().Variancecheck, f().extsubcheck, f().genkeycheck, f().nodefinecheck,
                         f().Overridenotescheck, f().colorovrrdcheck})
        EXPECT_FALSE(c->Checked()) << c->Caption();
    EXPECT_EQ(f().varSpin->Value(), 1);
    for (TCheckBox *c : {f().modcheck, f().nearexcludecheck, f().integratecheck})
        EXPECT_FALSE(c->Visible());
    EXPECT_TRUE(f().ByTypes->Checked());
    EXPECT_FALSE(f().allcomb);
    EXPECT_FALSE(f().IntervalRoots1->Visible());
    EXPECT_EQ(f().location->Hint(),
              "Input chord select to use with boxes - options are also shown on main list "
              "right-click menus.");
}

// Two rounds show that the list can be run again while the library is already locked. The chord
// put in box 5 at the end of round 1 raises the count from 2 inputs to 3, which is what run + 1
// expects.
TEST_F(MainForm, RunListStoresAndParsesThePageAndLocksTheLibrary)
{
    put(1, "C  E  G  ");
    put(3, "D  F  A  ");
    f().restrictfield->setText("E  ");
    for (int run = 1; run <= 2; ++run) {
        Generate->alset = 77;
        f().run2->Click();
        EXPECT_FALSE(f().Librarys->Enabled());
        // Box k holds the chord and box 16 + k its name. All 16 pairs are compared, so empty boxes
        // have to be stored as empty too.
        for (int k = 1; k <= 16; ++k) {
            EXPECT_EQ(chordpages[1].chords[k], f().Edit[k]->Text()) << k;
            EXPECT_EQ(chordpages[1].chnms[k], f().Edit[16 + k]->Text()) << k;
        }
        EXPECT_EQ(chordpages[1].restrict, "E  ");
        EXPECT_EQ(inputnum, run + 1);
        // Box 2 is blank and takes no input number, so D F A from box 3 becomes input 2, with
        // classes 1, 4 and 8.
        EXPECT_EQ(inputrecs[2].sixset, pcs({1, 4, 8}));
        // The run cleared the old union before the generator filled it anew.
        EXPECT_NE(Generate->alset, 77);
        EXPECT_TRUE(Generate->Visible());
        put(5, "B  D  F  ");
        EXPECT_EQ(parseerr, 0);
    }
    // A text that does not parse still runs the list and reports the error.
    put(2, "H");
    // The bad text is in box 2, which is also the second filled box, so parseindx is 2 by either
    // count.
    f().run2->Click();
    EXPECT_EQ(parseerr, 1);
    EXPECT_EQ(parseindx, 2);
}

// Each option exists three times: as a box here, as a box on the generator and as a global flag. A
// change on the main window has to carry through to the others, or the two windows would show
// different settings.
TEST_F(MainForm, AndLastRunAndExcludeLastRunExcludeEachOther)
{
    f().exclastcheck->setChecked(true);
    EXPECT_TRUE(exclast);
    EXPECT_TRUE(Generate->ExcludeLast->Checked());
    // Ticked only so that the next step can show that "And Last Run" switches multiple scales off
    // as well.
    f().MultipleKeys->setChecked(true);
    f().inclastcheck->setChecked(true);
    EXPECT_TRUE(Generate->Includelast->Checked());
    EXPECT_TRUE(f().inclastcheck->Checked());
    EXPECT_FALSE(f().exclastcheck->Checked());
    EXPECT_TRUE(inclast);
    EXPECT_FALSE(exclast);
    EXPECT_FALSE(f().MultipleKeys->Checked());
    f().exclastcheck->setChecked(true);
    EXPECT_FALSE(f().inclastcheck->Checked());
    EXPECT_FALSE(inclast);
    EXPECT_TRUE(exclast);
    // Unticking one option leaves both off; exclusion works only when one is ticked.
    f().exclastcheck->setChecked(false);
    EXPECT_FALSE(exclast);
    EXPECT_FALSE(inclast);
}

// Before each step the controls are put in the state opposite to the expected one, so every
// enable, disable or tick checked afterwards must come from the handler.
TEST_F(MainForm, MultipleScalesUnlocksTheCombinations)
{
    f().keyfield->setEnabled(false);
    f().XORv->setEnabled(true);
    // XOR is chosen beforehand to show that ticking multiple scales always starts again from AND
    // instead of keeping the earlier combination.
    f().XORv->setChecked(true);
    f().MultipleKeys->setChecked(true);
    EXPECT_TRUE(f().ANDv->Checked());
    EXPECT_FALSE(f().XORv->Checked());
    for (TRadioButton *r : {f().ANDv, f().ORv, f().XORv})
        EXPECT_TRUE(r->Enabled());
    EXPECT_FALSE(f().genkeycheck->Enabled());
    EXPECT_TRUE(f().keyfield->Enabled());
    f().Catagorize->setEnabled(false);
    f().MultipleKeys->setChecked(false);
    for (TRadioButton *r : {f().ANDv, f().ORv, f().XORv})
        EXPECT_FALSE(r->Enabled());
    EXPECT_TRUE(f().genkeycheck->Enabled());
    EXPECT_TRUE(f().Catagorize->Enabled());
    // "Categorize Output Under Scales" unticked gives both back too.
    f().MultipleKeys->setEnabled(false);
    f().genkeycheck->setEnabled(false);
    // Click toggles the box. The first click ticks it and MultipleKeys stays disabled; the second
    // unticks it, and only then are both boxes enabled again.
    f().Catagorize->Click();
    EXPECT_TRUE(f().Catagorize->Checked());
    EXPECT_FALSE(f().MultipleKeys->Enabled());
    f().Catagorize->Click();
    EXPECT_FALSE(f().Catagorize->Checked());
    EXPECT_TRUE(f().MultipleKeys->Enabled() && f().genkeycheck->Enabled());
}

// Only unticking resets the mode. Ticking the box leaves item 1 selected, while unticking goes
// back to item 0, shows the hidden key field and clears leaveoutsix for all 16 inputs.
TEST_F(MainForm, UntickingFilterOffSelectsNormal)
{
    f().FilterOff->setChecked(false);
    f().Mode->setItemIndex(1);
    f().FilterOff->setChecked(true);
    EXPECT_EQ(f().Mode->ItemIndex(), 1);
    f().keyfield->setVisible(false);
    f().FilterOff->setChecked(false);
    EXPECT_EQ(f().Mode->ItemIndex(), 0);
    EXPECT_EQ(f().Mode->Items().Strings(0), "Normal");
    EXPECT_TRUE(f().Mode->Enabled());
    EXPECT_TRUE(f().keyfield->Visible());
    for (int k = 1; k <= 16; ++k)
        EXPECT_FALSE(inputrecs[k].leaveoutsix) << k;
    EXPECT_FALSE(Generate->ComboBox1->Visible());
    Generate->filtermd = true;
    // Changing the tick in code sends no mouse event, so the generator's label is updated here by
    // calling the mouse handler, which reads the tick as it now stands.
    f().FilterOffMouseUp(f().FilterOff, mbLeft, {}, 1, 1);
    EXPECT_FALSE(Generate->filtermd);
    EXPECT_EQ(Generate->FilterLabel->Caption(), "Filter On");
    f().FilterOff->setChecked(true);
    f().FilterOffMouseUp(f().FilterOff, mbLeft, {}, 1, 1);
    EXPECT_EQ(Generate->FilterLabel->Caption(), "Filter Off");
    f().FilterOffMouseEnter(f().FilterOff);
    EXPECT_EQ(midiplayer->globhelpobj, f().FilterOff);
}

// Control runs the other way here: the text of the generator's label decides the tick, the caption
// and the leaveoutsix flags. The label is set against the current tick each time, so the handler
// has something to change.
TEST_F(MainForm, ModeFollowsTheGeneratorsFilterLabel)
{
    Generate->FilterLabel->setCaption("Filter On");
    Generate->KeyfieldLab->setCaption("C Major");
    f().ModeMouseUp(f().Mode, mbLeft, {}, 5, 5);
    EXPECT_FALSE(f().FilterOff->Checked());
    EXPECT_EQ(f().Mode->Caption(), "Filter Mode On");
    EXPECT_EQ(Generate->KeyfieldLab->Caption(), "");
    for (int k = 1; k <= 16; ++k)
        EXPECT_FALSE(inputrecs[k].leaveoutsix);
    Generate->FilterLabel->setCaption("Filter Off");
    f().ModeMouseUp(f().Mode, mbLeft, {}, 5, 5);
    EXPECT_TRUE(f().FilterOff->Checked());
    EXPECT_EQ(f().Mode->Caption(), "Filter Mode Off");
    for (int k = 1; k <= 16; ++k)
        EXPECT_TRUE(inputrecs[k].leaveoutsix);
}

// The text in the field picks the scale to delete, not a list position. For A, B, A, C with text A
// the first A goes and B, A, C remain. Comparison is case-sensitive, so "a" survives when "A" is
// deleted.
TEST_F(MainForm, DeleteRemovesTheFirstEqualScale)
{
    struct Case {
        std::vector<std::string> items;
        std::string text;
        std::vector<std::string> after;
    } const cases[] = {
        {{"A", "B"}, "A", {"A", "B"}},                    // two items or fewer: kept
        {{"A", "B", "A", "C"}, "A", {"B", "A", "C"}},     // the first equal one goes
        {{"A", "B", "C"}, "D", {"A", "B", "C"}},          // nothing equal: nothing goes
        {{"a", "A", "C"}, "A", {"a", "C"}},               // equal means equal
    };
    for (const Case &c : cases) {
        Generate->KeyfieldLab->setCaption("C Major");
        f().keyfield->Items().Clear();
        for (const std::string &i : c.items)
            f().keyfield->Items().Add(i);
        f().keyfield->setText(c.text);
        f().Deletev->Click();
        // The key label is emptied on every click, even when the list is too short or holds no
        // equal item and nothing is removed.
        EXPECT_EQ(Generate->KeyfieldLab->Caption(), "");
        EXPECT_EQ(f().keyfield->Items().lines(), c.after) << c.text;
        // The drop-down length has to follow the list after a delete: 3 rows remain in the second
        // case and 2 in the last. Lists of two items or fewer are left out of this check.
        if (c.items.size() > 2) {
            EXPECT_EQ(f().keyfield->DropDownCount(), int(c.after.size()));
        }
    }
}

TEST_F(MainForm, LibraryChoiceAndSortItems)
{
    f().Librarys->setItemIndex(1);
    EXPECT_EQ(chordlib[1].majorid, "Minor ");
    EXPECT_EQ(chordlib[13].majorid, "Madd9 ");
    f().Librarys->setItemIndex(0);
    EXPECT_EQ(chordlib[1].majorid, "Major ");
    EXPECT_EQ(libnum, 122);

    // Pointers to members let the table name menu items without a form object. The expected
    // allcomb values alternate, starting from false, so each click has to change the flag, and
    // ByTypes comes last to end on the starting sort.
    struct Case {
        TMenuItem *TForm1::*item;
        bool allcomb;
    } const sorts[] = {{&TForm1::ByNotes, true}, {&TForm1::ByRoots1, false},
                       {&TForm1::ByNotes2, true}, {&TForm1::ByTypes, false}};
    for (const Case &c : sorts) {
        (f().*c.item)->Click();
        EXPECT_TRUE((f().*c.item)->Checked());
        EXPECT_EQ(f().allcomb, c.allcomb) << (f().*c.item)->Caption();
        // The four sort items act as one choice, so counting the ticks catches an old item that
        // stayed ticked next to the new one.
        int ticked = 0;
        for (TMenuItem *it : {f().ByTypes, f().ByRoots1, f().ByNotes, f().ByNotes2})
            ticked += it->Checked();
        EXPECT_EQ(ticked, 1);
    }
    // These are independent toggles. The state before the click is read instead of assumed, since
    // the shared reset sets the first two but not Spread1.
    for (TMenuItem *it : {f().LargeChordsFirst1, f().Include12, f().Spread1}) {
        const bool before = it->Checked();
        it->Click();
        EXPECT_NE(it->Checked(), before) << it->Caption();
    }
}

// The settings live both in the page record and in the parsed input, and each step checks that
// they move together. The number counts only once the box is ticked: the 4 chosen earlier is taken
// over at that moment.
TEST_F(MainForm, VarianceOfTheSelectedInput)
{
    enter(3);
    f().varSpin->setValue(4);
    EXPECT_EQ(inputrecs[3].variancenum, 0);  // no variance yet: the spin writes nothing
    f().Variancecheck->setChecked(true);
    EXPECT_TRUE(curpage.varianceord[3]);
    EXPECT_EQ(curpage.variancenumord[3], 4);
    EXPECT_EQ(inputrecs[3].variancenum, 4);
    EXPECT_TRUE(inputrecs[3].varibool);
    f().varSpin->setValue(2);
    EXPECT_EQ(curpage.variancenumord[3], 2);
    EXPECT_EQ(inputrecs[3].variancenum, 2);
    // Typing skips the spin's arrows, so the value has to be limited when it is read: 9 is stored
    // as 5.
    f().varSpin->setText("9");  // typed past the range
    EXPECT_EQ(inputrecs[3].variancenum, 5);
    // Unticking clears the flags but keeps the number, so 5 is still there if variance is ticked
    // again.
    f().Variancecheck->setChecked(false);
    EXPECT_FALSE(curpage.varianceord[3]);
    EXPECT_FALSE(inputrecs[3].varibool);
    EXPECT_EQ(curpage.variancenumord[3], 5);
    EXPECT_FALSE(curpage.varianceord[1]);
    // Another input selected: the boxes show it, input 3 keeps its number.
    enter(7);
    EXPECT_FALSE(f().Variancecheck->Checked());
    EXPECT_EQ(f().varSpin->Value(), 1);
    EXPECT_EQ(inputrecs[3].variancenum, 5);
}

TEST_F(MainForm, ScreenshotLooksLikeAMainWindow)
{
    put(1, "C  E  G  ");
    put(2, "A  C  E  ");
    put(3, "D  F# A  C  ");
    f().restrictfield->setText("E  ");
    const QImage img = grabForm(f());
    EXPECT_GE(img.width(), 880);
    EXPECT_GE(img.height(), 520);
    // Every control lies inside the client area and the inputs do not overlap the options.
    for (TControl *c : f().Controls()) {
        // Hidden controls are passed over, as their position does not affect the picture.
        if (!c->Visible())
            continue;
        // Left plus Width is the first column past the control, so a value equal to the client
        // width still fits.
        EXPECT_LE(c->Left() + c->Width(), f().ClientWidth()) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), f().ClientHeight()) << c->Name();
    }
    EXPECT_LT(f().Edit[32]->Left() + f().Edit[32]->Width(), f().Mode->Left());
    // Without the variable getenv returns null and no file is written; the layout checks above run
    // either way.
    if (const char *dir = std::getenv("QV_SCREENSHOTS"))
        img.save(QString::fromStdString(std::string(dir) + "/mainwindow.png"));
}

}  // namespace
