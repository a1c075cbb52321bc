// The three relation-list windows on the running program: opening from the generator and the
// main window, list events, keys, axis box and N.H. buttons, negative-harmony placement, and
// screenshots of coloured rows.
#include "common/ProgramFixture.h"
#include "editors/pianorollUnit.h"
#include "shared/NoteList.h"
#include "rel_fixture.h"

#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "controls/Skins.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player/PlayerReplace.h"
#include "player2/ZPlayerUnit.h"

#include <QDir>
#include <QImage>

namespace {

// Puts one relation window back to a fresh state by replacing its whole RelList, so rows, pairs,
// history and colours left by an earlier test are gone. The list is filled in first and push()
// then carries it to the controls. The axis box is set by hand afterwards, to no item and the text
// "--".
void resetWindow(TRelForm &w, const std::string &caption)
{
    w.rl = RelList(w.kind());
    w.rl.create(Form1->drkskn);
    w.rl.historyVisible = w.kind() == RelKind::Variance;
    w.rl.caption = caption;
    w.push();
    w.neglist->setItemIndex(-1);
    w.neglist->setText("--");
    // The Extensions window's label reads "Select Key" and does not switch between sources, so it
    // keeps its text. The other two go back to "Left List" because a click on the label can leave
    // them on "Main List".
    if (w.kind() != RelKind::Extensions)
        w.neglab->setCaption("Left List");
    w.Hide();
}

// Fixture for tests on the program's own windows. Those windows and the globals behind them are
// shared by all tests here, so SetUp brings flags, lists and visibility to a known state and
// TearDown hides what a test opened. A test that changes other state, such as the players' boxes
// or the library choice, puts that back itself.
class RelWindows : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        resetSharedGlobals();
        fillNameTables();
        // Reloads the standard chord library, so the row numbers in modindx pairs mean the same
        // chords in each test. For example, the pair {8, 6} is A C E.
        loaddefault();
        letmode = true;
        useflats = false;
        // Several tests prove that no scale list opened by checking that this window is still
        // hidden, which works only if it starts out hidden.
        KeyPickForm->Hide();
        Form1->FilterOff->setChecked(true);
        Form1->LargeChordsFirst1->setChecked(false);
        Form1->Keyboard1->setChecked(true);
        Form1->allcomb = false;
        resetWindow(*Varianceform, "Variance of ");
        resetWindow(*var2form, "");
        resetWindow(*extsubchords, "Extensions/Subchords");
        Generate->Hide();
        // Player 1 is the active player by default. Tests that hand the tick to Player 2 set this
        // flag and clear it again before they end.
        p2active = false;
        storeplay = false;
        midiplayer->repeatbool = false;
    }
    void TearDown() override
    {
        Varianceform->Hide();
        var2form->Hide();
        extsubchords->Hide();
        Generate->Hide();
        // Some tests switch to the light colours. The flag goes back to dark here even if such a
        // test stops early at a failed ASSERT.
        Form1->drkskn = true;
        ProgramTest::TearDown();
    }
    // Reads the rows from the list control and not from rl.items, so a comparison covers what the
    // user would see after push().
    static std::vector<std::string> rows(TRelForm &w)
    {
        std::vector<std::string> r;
        for (int i = 0; i < w.list->Count(); ++i)
            r.push_back(w.list->Items().Strings(i));
        return r;
    }
    // Main list of four rows in the generator window.
    static void fourRowMainList()
    {
        // Four rows are enough for a negative-harmony build, while three are not. Row 4, C E G, is
        // the one the axis tests follow through nhlist1[4].
        setMainList({{"D F# A", "D"}, {"G B D", "G"}, {"A C# E", "A"}, {"C E G", "C"}});
    }
};

// Checks the fixed differences between the three windows. A null nh entry means the window has
// neither an N.H. button nor a large-chords box. That is var2form, the last in the chain: the
// Extensions button builds into the Variance window, and the Variance button builds into var2form.
TEST_F(RelWindows, FamilyTableAtCreation)
{
    struct Case {
        TRelForm *w;
        const char *list, *label, *nh, *lcf;
        bool onTop;
    } cases[] = {
        {Varianceform, "varsublist", "Left List", "negh3", "LCF", false},
        {var2form, "varsublist2", "Left List", nullptr, nullptr, false},
        {extsubchords, "extsublist", "Select Key", "negh2", "Large Chords First", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.w->list->Name(), c.list);
        EXPECT_EQ(c.w->neglab->Caption(), c.label);
        EXPECT_EQ(c.w->list->ItemHeight(), 17);
        EXPECT_EQ(c.w->neglist->Items().Count(), 12);
        EXPECT_EQ(c.w->FormStyle() == fsStayOnTop, c.onTop);
        if (c.nh) {
            EXPECT_EQ(c.w->nhButton->Name(), c.nh);
            EXPECT_EQ(c.w->nhButton->Caption(), "N.H.");
            EXPECT_EQ(c.w->LargeCF->Caption(), c.lcf);
            EXPECT_FALSE(c.w->LargeCF->Visible());
        } else {
            EXPECT_EQ(c.w->nhButton, nullptr);
            EXPECT_EQ(c.w->LargeCF, nullptr);
        }
    }
    EXPECT_FALSE(extsubchords->LargeCF->Enabled());
    EXPECT_EQ(extsubchords->rl.m, 1);
}

// No two visible controls of a window overlap, whatever the builders showed or hid.
TEST_F(RelWindows, ControlsNeverCoverEachOther)
{
    // Collects the visible controls and compares each pair once, since j starts after i. Hidden
    // controls may share a place with visible ones, because the builders swap them in and out.
    auto check = [](TRelForm &w, const char *state) {
        std::vector<TControl *> shown;
        for (TControl *c : w.Controls())
            if (c->Visible())
                shown.push_back(c);
        // Guards against an empty pass: with fewer than two visible controls the pair loop would
        // compare nothing and still succeed.
        EXPECT_GE(shown.size(), 2u) << state;
        for (size_t i = 0; i < shown.size(); ++i) {
            const TControl *a = shown[i];
            EXPECT_LE(a->Left() + a->Width(), w.ClientWidth()) << state << " " << a->Name();
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const TControl *b = shown[j];
                // Two rectangles are apart if one ends at or before the start of the other on
                // either axis. Touching edges count as apart: a control at left 10 with width 20
                // ends at 30, and a neighbour starting at 30 is accepted.
                const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left() ||
                                   a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
                EXPECT_TRUE(apart) << state << ": " << a->Name() << " and " << b->Name();
            }
        }
    };
    Textsubchords &x = *extsubchords;
    for (TRelForm *w : {static_cast<TRelForm *>(Varianceform), static_cast<TRelForm *>(var2form),
                        static_cast<TRelForm *>(extsubchords)})
        check(*w, "created");
    inscale = pcs("C D E F G A B");
    // The row count matters further down: the negative-harmony build needs four main-list rows, a
    // chosen key and a visible generator window. Without any one of them the list would come out
    // empty and the layout would be checked without rows.
    setMainList({{"C E G", "C"}, {"A C E", "Am"}, {"D F A", "Dm"}, {"G B D", "G"}});
    x.findext();
    check(x, "Extensions list");
    extscale = ALLCLASSES;
    graphset = pcs("C E G");
    x.findlabext();
    x.exhistUpDownClick(true);
    check(x, "history view");
    x.neglist->setItemIndex(0);
    Generate->Show();
    Form1->updatenhClick(nullptr);
    check(x, "negative harmony");
    Varianceform->findext(1, true);
    check(*Varianceform, "Variance list");
    // Builds the second list from the first, so it has to follow updatenhClick, which filled the
    // Extensions window.
    Form1->updatenh2();
    check(*Varianceform, "negative harmony 2");
}

TEST_F(RelWindows, WindowColourRoutinesFollowTheSkinFlag)
{
    inscale = pcs("C D E F G A B");
    Form1->drkskn = false;
    // Cells follow the row's spelling, which starts at A: D F# A is written A, D, F#, so cell 1 is
    // A and cell 3 is F#. The first index is the row number counted from 1. F# is outside the C
    // major scale set above, so it takes a marked colour while A takes the plain one.
    var2form->defextcolormod(pcs("F#"), pcs("D F# A"), 4);
    EXPECT_EQ(var2form->rl.extcolorar[4][1], clBlack);    // A
    EXPECT_EQ(var2form->rl.extcolorar[4][3], clFuchsia);  // F#
    Form1->drkskn = true;
    var2form->defextcolorar(pcs("D F# A"), 4);
    EXPECT_EQ(var2form->rl.extcolorar[4][1], clWhite);
    EXPECT_EQ(var2form->rl.extcolorar[4][3], clAqua);
}

TEST_F(RelWindows, ResizeFollowsTheWindowHeightOutsideTheNegativeHarmonyModes)
{
    Varianceform->setHeight(600);
    Varianceform->FormResize(nullptr);
    // The list takes the window height less a fixed margin: 600 - 64 = 536 here, and 600 - 71 =
    // 529 for the Extensions window.
    EXPECT_EQ(Varianceform->list->Height(), 536);
    Textsubchords &x = *extsubchords;
    x.setHeight(600);
    x.FormResize(nullptr);
    EXPECT_EQ(x.list->Height(), 529);
    // In this mode the height is set by the negative-harmony placement, so the resize handler
    // leaves the list alone. At 650 the usual margin would give 579, but 529 stays.
    x.setCaption("Negative Harmony");
    x.setHeight(650);
    x.FormResize(nullptr);
    EXPECT_EQ(x.list->Height(), 529);
    x.setCaption("");
    // The caption is clear again, yet a window height of 506 also leaves the list as it was: 506 -
    // 71 would give 435, and 529 is expected.
    x.setHeight(506);
    x.FormResize(nullptr);
    EXPECT_EQ(x.list->Height(), 529);
}

TEST_F(RelWindows, RowCellsTakeNoteColoursUntilTheDash)
{
    TVarianceform &v = *Varianceform;
    // With the light colours the text after the dash is plain black, which sets it apart from the
    // red and blue given to the cells.
    Form1->drkskn = false;
    v.rl.items = {"A# C   - C  7"};
    v.rl.extcolorar[1][1] = clRed;
    v.rl.extcolorar[1][2] = clBlue;
    for (int c = 3; c <= 5; ++c)
        v.rl.extcolorar[1][c] = clRed;  // cells past the dash: never used
    // No row is selected, so a selection colour cannot mix with the cell colours being counted.
    v.rl.itemIndex = -1;
    v.push();
    v.Show();
    const QImage img = grabForm(v);
    const TRect r = v.list->ItemRect(0);
    // Count the pixels of one colour between two character positions of the row.
    auto count = [&](int c1, int c2, QColor colour) {
        // Counts exact colour matches only. Smoothed edge pixels blend with the background and are
        // not counted, which is why the checks ask for more than 5 pixels and not for an exact
        // number. Characters are 10 pixels wide.
        int n = 0;
        for (int y = v.list->Top() + r.Top; y < v.list->Top() + r.Bottom; ++y)
            for (int xx = v.list->Left() + r.Left + 10 * c1; xx < v.list->Left() + r.Left + 10 * c2; ++xx)
                n += img.pixelColor(xx, y) == colour;
        return n;
    };
    // The text is taken to start one character in from the row's edge. "A#" at string positions 0
    // and 1 is therefore looked for in columns 1 to 3, and "C" at string position 3 in columns 4
    // to 6.
    EXPECT_GT(count(1, 3, QColor(255, 0, 0)), 5) << "A# in the first cell's colour";
    EXPECT_GT(count(4, 6, QColor(0, 0, 255)), 5) << "C in the second cell's colour";
    // The dash is at string position 7, so this range starts just before it. Cells 3 to 5 were
    // given red on purpose: any red found here would mean that cell colours ran on into the chord
    // name.
    EXPECT_EQ(count(7, 15, QColor(255, 0, 0)), 0) << "from the dash on the text is black";
    EXPECT_GT(count(7, 15, QColor(0, 0, 0)), 5);
    Form1->drkskn = true;
}

TEST_F(RelWindows, GeneratorRunOpensTheVarOfList)
{
    inputnum = 1;
    inputrecs[1] = llmusetrec{};
    inputrecs[1].sixset = pcs("C E G");
    inputrecs[1].normalsix = true;
    // The varibool flag on the input is what makes the run open this list. The similar test
    // further down sets ExtSubsix instead and gets the Extensions window.
    inputrecs[1].varibool = true;
    curpage.chnms[1] = "C";
    inscale = pcs("C D E F G A B");
    Generate->runList();
    EXPECT_TRUE(Varianceform->Visible());
    EXPECT_EQ(Varianceform->Caption(), "Var. of: ");
    ASSERT_GT(Varianceform->list->Count(), 1);
    for (int i = 0; i < Varianceform->list->Count(); ++i) {
        // List items count from 0 but modindx counts from 1, so item i belongs to pair i + 1.
        const RelPair p = Varianceform->rl.modindx[i + 1];
        EXPECT_EQ(popcount12(static_cast<pcset>(libChord(p.row, p.trans) & ~pcs("C E G"))), 1);
    }
}

// A build points the active player's own selector: Player 2's hidden TransSpin while it owns
// the tick (not while its "Comb Chans" is checked), and never the other player's.
TEST_F(RelWindows, VarianceBuildPointsTheActivePlayersSelector)
{
    inscale = pcs("C D E F G A B");
    Tzmidiplayer *z = zmidiplayer;
    z->listspin->setChecked(true);
    for (bool comb : {true, false}) {
        // The loop first runs with "Comb Chans" checked, where the selector must stay at 12 and 0,
        // and then without it, where a build must move it.
        SCOPED_TRACE(comb ? "Comb Chans" : "List/Transpose");
        z->combchans->setChecked(comb);
        z->TransSpin->setMaxValue(12);
        z->TransSpin->setValue(0);
        // The spin changes with its change guard chglb clear; it is set again after.
        int changes = 0;
        bool guarded = true;
        // Records the state of chglb at the moment the value changes. Checking it after the build
        // would not be enough, because by then it is set again.
        z->TransSpin->OnChange = [&](TObject *) {
            ++changes;
            guarded = guarded && !z->chglb;
        };
        graphset = pcs("C E G");
        // Player 2 is active only around the build itself, so the checks that follow run with the
        // default state back in place.
        p2active = true;
        Varianceform->findext(1, true);
        p2active = false;
        // The handler holds references to variables of this loop pass. It has to be removed before
        // they go out of scope, or the next change of the spin would call into dead variables.
        z->TransSpin->OnChange = nullptr;
        const int rows = Varianceform->list->Count();
        ASSERT_GT(rows, 1);
        // A build points the selector one past the last row, so nine rows would give a maximum and
        // a value of 10. Under "Comb Chans" both keep the 12 and 0 set above.
        EXPECT_EQ(z->TransSpin->MaxValue(), comb ? 12 : rows + 1);
        EXPECT_EQ(z->TransSpin->Value(), comb ? 0 : rows + 1);
        EXPECT_EQ(changes > 0, !comb);
        EXPECT_TRUE(guarded);
        EXPECT_TRUE(z->chglb);
    }
    // Player 1 active: its own selector moves, Player 2's stays where it was.
    midiplayer->listspin->setChecked(true);
    // Known starting values for Player 2, so that a wrong move during Player 1's build would show
    // as something other than 12 and 0.
    z->TransSpin->setMaxValue(12);
    z->TransSpin->setValue(0);
    graphset = pcs("C E G");
    Varianceform->findext(1, true);
    EXPECT_EQ(midiplayer->replacegroup->TransSpin->MaxValue(), Varianceform->list->Count() + 1);
    EXPECT_TRUE(midiplayer->chglb);
    EXPECT_EQ(z->TransSpin->MaxValue(), 12);
    EXPECT_EQ(z->TransSpin->Value(), 0);
    z->listspin->setChecked(false);
    z->combchans->setChecked(false);
}

TEST_F(RelWindows, GeneratorRunWithExtSubInputsOpensTheExtensionsList)
{
    inputnum = 1;
    inputrecs[1] = llmusetrec{};
    inputrecs[1].sixset = pcs("C E G");
    inputrecs[1].normalsix = true;
    inputrecs[1].ExtSubsix = true;
    curpage.chnms[1] = "C";
    inscale = pcs("C D E F G A B");
    Generate->runList();
    Textsubchords &x = *extsubchords;
    EXPECT_TRUE(x.Visible());
    EXPECT_EQ(x.rl.procdr, 4);
    ASSERT_GT(x.list->Count(), 0);
    // Generator mode: chords of three or more notes hold C E G, smaller ones lie inside it.
    for (int i = 0; i < x.list->Count(); ++i) {
        const RelPair p = x.rl.modindx[i + 1];
        const pcset t = libChord(p.row, p.trans);
        // The first argument of inside() must lie within the second, so the direction depends on
        // the chord's size. C E has two notes and must fit inside C E G, while C E G B has four
        // and must contain it.
        EXPECT_TRUE(chordlib[p.row].setnum < 3 ? inside(t, pcs("C E G")) : inside(pcs("C E G"), t))
            << x.list->Items().Strings(i);
    }
    // The generator's request flag is used up by the run, so a later list build does not start out
    // in generator mode.
    EXPECT_FALSE(Generate->engine.ExtSubbool);
}

TEST_F(RelWindows, LargeChordsFirstBoxRebuildsByTheLastBuilder)
{
    Textsubchords &x = *extsubchords;
    extscale = ALLCLASSES;
    graphset = pcs("C E G");
    x.findlabext();
    ASSERT_GT(x.list->Count(), 2);
    // Kept so that the rebuilt order can be compared with it. Unchecking the box must bring this
    // same pair back to the top.
    const RelPair first = x.rl.modindx[1];
    x.LargeCF->setChecked(true);
    EXPECT_EQ(x.rl.lrgint, 93);
    EXPECT_GT(x.rl.modindx[1].row, first.row) << "larger chord types first";
    // procdr remembers which builder filled the list. The box calls that builder again, and the
    // rebuild leaves the number as it was, so the box can be used repeatedly.
    EXPECT_EQ(x.rl.procdr, 1);
    x.LargeCF->setChecked(false);
    EXPECT_EQ(x.rl.modindx[1], first);
    // For this builder number the click must leave the rows as they are.
    x.rl.procdr = 3;
    const std::vector<std::string> before = rows(x);
    x.LargeCFClick(nullptr);
    EXPECT_EQ(rows(x), before);
}

TEST_F(RelWindows, ExtensionsClickWithPlayer2ActiveReplacesChannelsOrSounds)
{
    Textsubchords &x = *extsubchords;
    extscale = ALLCLASSES;
    graphset = pcs("C E G");
    x.findlabext();
    // Item 1 is the second row, whose chord is modindx[2].
    x.list->setItemIndex(1);
    p2active = true;
    zmidiplayer->RepClick->setChecked(true);
    Generate->docopchan = true;
    // D alone is a marker: if the click put the row's chord into graphset, the check after it
    // would see the change. The same trick is used in other click tests.
    graphset = pcs("D");
    x.listClick(nullptr);
    // The channel replacement runs; with Player 2 owning the tick it changes no note of Player 1.
    EXPECT_FALSE(KeyPickForm->Visible()) << "no scale list";
    // The click uses up the pending flag even though no note of Player 1 changes.
    EXPECT_FALSE(Generate->docopchan);
    EXPECT_EQ(graphset, pcs("D"));
    // Without "Chan Replace on Click" the row becomes the shown chord; the Variance window
    // takes nothing while Player 2 is active.
    zmidiplayer->RepClick->setChecked(false);
    x.listClick(nullptr);
    EXPECT_EQ(graphset, libChord(x.rl.modindx[2].row, x.rl.modindx[2].trans));
    Varianceform->rl.items = {"r"};
    Varianceform->rl.modindx[1] = {8, 6};
    Varianceform->rl.itemIndex = 0;
    Varianceform->push();
    graphset = pcs("D");
    Varianceform->listClick(nullptr);
    EXPECT_EQ(graphset, pcs("D"));
    p2active = false;
    PianoGraph->UseReplace->setChecked(true);
    Varianceform->listClick(nullptr);
    EXPECT_EQ(graphset, pcs("A C E"));
    EXPECT_FALSE(PianoGraph->UseReplace->Checked()) << "a row taken ends the keyboard view's \"Use Replace\"";
}

TEST_F(RelWindows, LibraryChangeClearsTheExtensionsHistory)
{
    Textsubchords &x = *extsubchords;
    extscale = ALLCLASSES;
    graphset = pcs("C E G");
    x.findlabext();
    ASSERT_EQ(x.rl.histUpDowncnt, 1);
    const std::vector<std::string> shown = rows(x);
    // Choosing the item and calling the click handler are separate steps here. The handler does
    // the work: it empties the history and clears the caption, but leaves the rows on show.
    Form1->Librarys->setItemIndex(1);
    Form1->LibrarysClick(nullptr);
    EXPECT_EQ(x.rl.histUpDowncnt, 0);
    EXPECT_EQ(x.Caption(), "");
    EXPECT_EQ(rows(x), shown);
    // The chord library is shared by the whole program, so the first one is chosen and loaded
    // again for the tests that follow.
    Form1->Librarys->setItemIndex(0);
    Form1->LibrarysClick(nullptr);
}

TEST_F(RelWindows, SpellingCommandsRenameTheAxisItems)
{
    Form1->Flats1Click(nullptr);
    for (TRelForm *w : {static_cast<TRelForm *>(extsubchords), static_cast<TRelForm *>(Varianceform)}) {
        // Items run in semitones from C at 0, so 1, 3, 6 and 10 are names that change with the
        // spelling. Item 2 is D, which reads the same in both.
        EXPECT_EQ(w->neglist->Items().Strings(1), "Db");
        EXPECT_EQ(w->neglist->Items().Strings(10), "Bb");
        EXPECT_EQ(w->neglist->Items().Strings(2), "D");
    }
    Form1->Sharps1Click(nullptr);
    EXPECT_EQ(extsubchords->neglist->Items().Strings(3), "D#");
    // Sets the flag directly, without the menu command that renames the boxes, so the new name can
    // only come from opening the drop-down.
    useflats = true;
    var2form->neglistDropDown(nullptr);
    EXPECT_EQ(var2form->neglist->Items().Strings(6), "Gb");
    useflats = false;
}

// A key over a list ticks Player 1's "Store Real Time" and clicks the store button of its
// caption, which starts storing in real time into that slot; Escape, Space and End stop it.
TEST_F(RelWindows, ListKeysClickStoreButtonsAndEndStoring)
{
    Tmidiplayer &mp = *midiplayer;
    struct Case {
        TRelForm *w;
        char key;
        TButton *button;  // the store button clicked (nullptr: none)
    } cases[] = {
        {Varianceform, '1', mp.storebuts[1]},         {Varianceform, '0', mp.storebuts[10]},
        {Varianceform, 'y', mp.storebuts[16]},        {Varianceform, 'u', mp.bankstorebuts[18]},
        {Varianceform, 'i', mp.bankstorebuts[19]},    {Varianceform, 'h', mp.bankstorebuts[27]},
        {Varianceform, 'c', mp.bankstorebuts[33]},    {Varianceform, 'Q', nullptr},
        {Varianceform, 'v', nullptr},                 {extsubchords, 'h', nullptr},
        {extsubchords, 'i', nullptr},                 {extsubchords, 'a', mp.bankstorebuts[22]},
        {extsubchords, 'I', nullptr},
    };
    // The keys find their button by its caption, and the caption differs from the array position:
    // bankstorebuts[18] shows 21. The table above lists array positions.
    EXPECT_EQ(mp.bankstorebuts[18]->Caption(), "21");
    // "i" on the list of related chords inverts the Grid's selection of the Main list.
    midifpointer saved = mainst, one = newnode();
    one->midion = true;
    one->link = newnode();
    mainst = one;
    pianoroll->RadioGroup1->setItemIndex(0);
    for (const Case &c : cases) {
        // Starts unselected in each case, so an inversion shows up as true.
        one->proll = false;
        mp.LinearStore->setChecked(false);  // ends a store still running
        ASSERT_FALSE(mp.realing);
        // Cleared so that a button left over from the previous case cannot satisfy the comparison
        // below.
        mp.linearstorebut = nullptr;
        c.w->listKeyPress(c.key);
        EXPECT_TRUE(mp.LinearStore->Checked()) << "every key ticks Store Real Time first: " << c.key;
        EXPECT_EQ(mp.realing, c.button != nullptr) << c.key;
        EXPECT_EQ(mp.linearstorebut, c.button) << c.key;
        EXPECT_FALSE(KeyPickForm->Visible()) << "no scale list: " << c.key;
        // The same key means different things in the two windows: "i" inverts the selection from
        // the Extensions list but clicks a store button from the Variance list. A capital "I" does
        // neither.
        EXPECT_EQ(one->proll, c.w == extsubchords && c.key == 'i') << c.key;
    }
    // The global goes back to the program's list before the private nodes are freed, so it does
    // not point at freed memory in between.
    mainst = saved;
    freelist(one);
    for (uint16_t k : {uint16_t(VK_ESCAPE), uint16_t(VK_SPACE), uint16_t(VK_END), uint16_t('A'), uint16_t(VK_HOME)}) {
        for (TRelForm *w : {static_cast<TRelForm *>(extsubchords), static_cast<TRelForm *>(Varianceform)}) {
            // "A" and Home leave storing on, so the previous pass may still be running. Unchecking
            // the box ends it before a new store is started.
            mp.LinearStore->setChecked(false);
            Varianceform->listKeyPress('1');
            ASSERT_TRUE(mp.realing);
            w->listKeyUp(k);
            const bool ends = k == VK_ESCAPE || k == VK_SPACE || k == VK_END;
            EXPECT_EQ(mp.realing, !ends) << k;
        }
    }
    mp.LinearStore->setChecked(false);
    EXPECT_FALSE(mp.realing);
}

TEST_F(RelWindows, ListClickTakesTheRowChordAndNothingWithoutARow)
{
    TVarianceform &v = *Varianceform;
    inscale = pcs("C D E F G A B");
    graphset = pcs("C E G");
    v.findext(1, true);
    ASSERT_GT(v.list->Count(), 3);
    graphset = pcs("D");
    // Item 3 is the fourth row, so the expected chord comes from modindx[4].
    v.list->setItemIndex(3);
    v.listClick(nullptr);
    EXPECT_EQ(graphset, libChord(v.rl.modindx[4].row, v.rl.modindx[4].trans));
    // Right click below the last row: no row selected; click, double-click change nothing.
    graphset = pcs("D");
    // Rows are 17 pixels high, so this y of 3400 lies below even a full list of 90 rows, which
    // ends at 1530.
    v.listContextPopup(5, 17 * 200);
    EXPECT_EQ(v.list->ItemIndex(), -1);
    v.listClick(nullptr);
    v.listDblClick(nullptr);
    EXPECT_EQ(graphset, pcs("D"));
    // "Replace Chan Selected" only while a loop plays or Repeat Count runs.
    EXPECT_FALSE(v.StoretoChannel1->Enabled());
    midiplayer->repeatbool = true;
    // A y of 2 falls in the first row. The right click selects that row as well as updating the
    // menu, and the double-click below relies on the selection.
    v.listContextPopup(5, 2);
    EXPECT_TRUE(v.StoretoChannel1->Enabled());
    EXPECT_EQ(v.list->ItemIndex(), 0);
    v.listDblClick(nullptr);
    // The first row of a variance list of C E G is the triad itself.
    EXPECT_EQ(graphset, pcs("C E G"));
}

TEST_F(RelWindows, ClosingTheVarianceWindowLeavesTheModeAndGivesTheSelectorBack)
{
    TVarianceform &v = *Varianceform;
    // The window now has two possible chords for its first row: F A C here and A C E in
    // modindx[1]. Which one selectedChord() returns shows whether the caption still counts as the
    // mode.
    nhlist2[1].rowset = pcs("F A C");
    v.rl.caption = "Negative Harmony";
    v.rl.items = {"row"};
    v.rl.itemIndex = 0;
    v.rl.modindx[1] = {8, 6};
    v.rl.modvarused = true;
    v.push();
    pcset c;
    ASSERT_TRUE(v.selectedChord(c));
    EXPECT_EQ(c, pcs("F A C"));
    // Closing gives the selector back to the main list, with a maximum one past its length: 7 + 1
    // = 8.
    genlistnum = 7;
    midiplayer->listspin->setChecked(true);
    v.Show();
    v.Close();
    EXPECT_EQ(v.Caption(), "");
    EXPECT_EQ(rows(v), std::vector<std::string>{"row"});
    ASSERT_TRUE(v.selectedChord(c));
    EXPECT_EQ(c, pcs("A C E"));
    EXPECT_EQ(midiplayer->replacegroup->TransSpin->MaxValue(), 8);
    // The Extensions window keeps its caption and leaves Player 2's selector alone.
    p2active = true;
    zmidiplayer->listspin->setChecked(true);
    const int p2max = zmidiplayer->TransSpin->MaxValue();
    extsubchords->setCaption("Negative Harmony");
    extsubchords->Show();
    extsubchords->Close();
    EXPECT_EQ(extsubchords->Caption(), "Negative Harmony");
    EXPECT_EQ(zmidiplayer->TransSpin->MaxValue(), p2max);
    // The Variance window closing while Player 2 owns the tick points Player 2's own selector.
    zmidiplayer->TransSpin->setValue(3);
    v.Show();
    v.Close();
    EXPECT_EQ(zmidiplayer->TransSpin->MaxValue(), 8);
    EXPECT_EQ(zmidiplayer->TransSpin->Value(), 3) << "closing sets the maximum only";
    EXPECT_TRUE(zmidiplayer->chglb);
    zmidiplayer->listspin->setChecked(false);
    zmidiplayer->TransSpin->setMaxValue(12);
    zmidiplayer->TransSpin->setValue(0);
    p2active = false;
}

TEST_F(RelWindows, AxisBoxSetsTheMapAndRebuildsOnlyWhenTheFeedingWindowShows)
{
    Textsubchords &x = *extsubchords;
    fourRowMainList();
    x.neglist->setItemIndex(2);  // D
    x.neglistChange(nullptr);
    // Key indexes count semitones from C at 0: D is 2 and G is 7. The map stored in Form1 is
    // shared by the windows.
    EXPECT_EQ(Form1->negh, neghFor(2));
    EXPECT_EQ(x.rl.idd, 2);
    // Typed text naming no key keeps the map and the index.
    x.neglist->setItemIndex(-1);
    x.neglist->setText("H");
    x.neglistChange(nullptr);
    EXPECT_EQ(Form1->negh, neghFor(2));
    EXPECT_EQ(x.rl.idd, 2);
    // Typed names match whatever their case, and a match also selects the item, as the index check
    // below shows.
    x.neglist->setText("g");
    x.neglistChange(nullptr);
    EXPECT_EQ(Form1->negh, neghFor(7));
    EXPECT_EQ(x.neglist->ItemIndex(), 7);
    // Generator hidden: nothing is rebuilt.
    x.setCaption("Invert List");
    x.pull();
    // A marker chord: it survives as long as list 1 is not built again.
    nhlist1[4].rowset = pcs("C");
    x.neglistChange(nullptr);
    EXPECT_EQ(nhlist1[4].rowset, pcs("C"));
    // Shown: the inverted list around the G key's axis (A, 69): C E G becomes D F# B.
    Generate->Show();
    x.neglistChange(nullptr);
    EXPECT_EQ(x.Caption(), "Invert List");
    EXPECT_EQ(x.list->Count(), 4);
    // Inverting around note 69 sends p to 138 - p: C 60 becomes 78, F#; E 64 becomes 74, D; G 67
    // becomes 71, B. The row text spells the result from A upward, so B comes first.
    EXPECT_EQ(nhlist1[4].rowset, pcs("D F# B"));
    EXPECT_EQ(nhlist1[4].rownum, 3);
    EXPECT_EQ(x.list->Items().Strings(3).substr(0, 12), "B  D  F#  - ");
    EXPECT_EQ(x.Left(), Generate->Left() + 276);
    // Under "Negative Harmony" list 1 is built with the new axis.
    x.setCaption("Negative Harmony");
    x.neglistChange(nullptr);
    EXPECT_EQ(x.list->Count(), 4);
    // The expected chord is worked out through the same map the window uses. In this numbering C
    // is 11, E is 3 and G is 6.
    EXPECT_EQ(nhlist1[4].rowset, static_cast<pcset>(0) | [] {
        pcset s = 0;
        for (int p : {11, 3, 6})  // C E G through the G axis
            pcAdd(s, neghFor(7)[p]);
        return s;
    }());
    // The Variance box rebuilds only while the Extensions window shows.
    Varianceform->setCaption("Invert List");
    // The Variance window takes its rows from the Extensions window, so with that one hidden a
    // change of key has nothing to build from.
    x.Hide();
    Varianceform->neglistChange(nullptr);
    EXPECT_FALSE(KeyPickForm->Visible()) << "no scale list";
}

TEST_F(RelWindows, LabelTogglesTheSourceAndNhButtonsBuildTheNextList)
{
    TVarianceform &v = *Varianceform;
    v.neglabMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(v.neglab->Caption(), "Main List");
    v.neglabMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(v.neglab->Caption(), "Left List");
    fourRowMainList();
    Generate->Show();
    var2form->neglist->setItemIndex(0);
    // Switches var2form from "Left List" to "Main List", so the build below reads the generator's
    // four rows and does not depend on the Variance window, which is empty here.
    var2form->neglabMouseUp(nullptr, mbLeft, {}, 0, 0);  // list 3 from the main list
    v.nhButtonClick(nullptr);
    EXPECT_EQ(var2form->Caption(), "Negative Harmony");
    EXPECT_TRUE(var2form->Visible());
    EXPECT_EQ(var2form->list->Count(), 4);
    EXPECT_EQ(var2form->Left(), v.Left() + 433);
    // A right click builds the next window's inverted list; a left click nothing.
    v.setCaption("Variance");
    v.nhButtonMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(var2form->Caption(), "Invert List");
    EXPECT_EQ(var2form->list->Count(), 4);
    EXPECT_EQ(var2form->Left(), v.Left() + 433);
    // On mouse-up the left button does nothing, since its work is done by the click handler.
    // Acting on both would build twice for one press.
    v.nhButtonMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(v.Caption(), "Variance");
    extsubchords->nhButtonMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(v.Caption(), "Invert List");
    EXPECT_TRUE(extsubchords->rl.fromscale);
}

TEST_F(RelWindows, ScaleButtonOnlyInTheTwoModes)
{
    TVarianceform &v = *Varianceform;
    // The window's scale and the shown chord are given different notes, so the checks can tell
    // which of the two a click used or changed.
    v.rl.alset = pcs("C D E");
    graphset = pcs("G B D");
    v.setCaption("Var. 1 of C");
    v.scale1Click(nullptr);
    EXPECT_FALSE(KeyPickForm->Visible());
    v.setCaption("Negative Harmony");
    // Cleared so that C D E can only have come from the click that follows.
    KeyPickForm->shownset = 0;
    v.scale1Click(nullptr);
    EXPECT_TRUE(KeyPickForm->Visible()) << "the scale list of the window's scale";
    EXPECT_EQ(KeyPickForm->shownset, pcs("C D E"));
    EXPECT_EQ(graphset, pcs("G B D"));
    // The middle click leaves the scale as the shown chord.
    v.FormMouseDown(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(graphset, pcs("C D E"));
}

TEST_F(RelWindows, ShiftWheelScalesOncePerCountOfPlayerOnesClockSharedWithItsOtherWindows)
{
    TVarianceform &v = *Varianceform;
    Textsubchords &x = *extsubchords;
    v.setBounds(10, 10, 400, 500);
    x.setBounds(10, 10, 300, 500);
    // Player 1's own stamp: another window's wheel already took count 5.
    midiplayer->arpseqtim = 5;
    midiplayer->lastarpseqtim = 5;
    v.FormMouseWheel(true, {ssShift});
    EXPECT_EQ(v.Width(), 400);
    midiplayer->arpseqtim = 6;
    // Without Shift the turn neither zooms nor uses up the count, which is why the next turn with
    // Shift still works at 6.
    v.FormMouseWheel(true, {});
    EXPECT_EQ(v.Width(), 400);
    EXPECT_EQ(midiplayer->lastarpseqtim, 5);
    v.FormMouseWheel(true, {ssShift});
    // One step is five percent of the current width: 400 + 20 = 420 here, and 300 - 15 = 285 for
    // the downward step further on.
    EXPECT_EQ(v.Width(), 420);
    EXPECT_EQ(midiplayer->lastarpseqtim, 6);
    // The same count zooms no second window, and no second step of the first.
    x.FormMouseWheel(false, {ssShift});
    EXPECT_EQ(x.Width(), 300);
    v.FormMouseWheel(false, {ssShift});
    EXPECT_EQ(v.Width(), 420);
    // Player 1's other counters moving on do not count.
    ++midiplayer->tickcount;
    x.FormMouseWheel(false, {ssShift});
    EXPECT_EQ(x.Width(), 300);
    midiplayer->arpseqtim = 7;
    x.FormMouseWheel(false, {ssShift});
    EXPECT_EQ(x.Width(), 285);
    EXPECT_EQ(midiplayer->lastarpseqtim, 7);
}

TEST_F(RelWindows, RunNegativeHarmonyPlacesTheWindowAndNeedsAnAxisAGeneratorAndFourRows)
{
    Textsubchords &x = *extsubchords;
    struct Case {
        const char *what;
        int axis;
        bool generator;
        int rows;
        int want;
    } cases[] = {
        {"built", 0, true, 4, 4}, {"no axis", -1, true, 4, 0}, {"generator hidden", 0, false, 4, 0},
        {"three rows", 0, true, 3, 0},
    };
    // Each case after the first breaks a single condition. The window still opens with its mode
    // caption each time, and only the row count tells whether a list was built.
    for (const Case &c : cases) {
        fourRowMainList();
        // Overrides the length that the four-row helper set, so the three-row case differs in
        // nothing but the count.
        genlistnum = static_cast<int16_t>(c.rows);
        x.neglist->setItemIndex(c.axis);
        c.generator ? Generate->Show() : Generate->Hide();
        // Starts from a map other than the first key's, so the check at the end of the loop proves
        // that the run replaced it. Both index 0 and no selection (-1) lead to the first key's
        // map.
        Form1->negh = neghFor(5);
        Form1->updatenh->Click();  // the main window's "Run Negative H."
        EXPECT_EQ(x.Caption(), "Negative Harmony") << c.what;
        EXPECT_TRUE(x.Visible());
        EXPECT_EQ(x.list->Count(), c.want) << c.what;
        if (c.axis <= 0) {
            EXPECT_EQ(Form1->negh, neghFor(0)) << "the first key resets the axis";
        }
    }
    Generate->Show();
    EXPECT_EQ(x.Left(), Generate->Left() + 276);
    EXPECT_EQ(x.Top(), Generate->Top() + 77);
    EXPECT_EQ(x.Height(), Generate->outlist->Height() + 90);
    EXPECT_TRUE(x.neglist->Visible());
    EXPECT_FALSE(x.clearh->Visible());
    // List 2 from list 1 beside it.
    fourRowMainList();
    x.neglist->setItemIndex(0);
    Form1->updatenhClick(nullptr);
    // Both windows use the same key, and reflecting twice through one axis returns the starting
    // notes. Row 1 of list 2 must therefore equal row 1 of the main list.
    Varianceform->neglist->setItemIndex(0);
    Form1->updatenh2();
    EXPECT_EQ(Varianceform->Left(), x.Left() + 455);
    EXPECT_EQ(Varianceform->Height(), x.Height());
    EXPECT_FALSE(Varianceform->histUpDown->Visible());
    // Reflecting list 1 again gives the main list back: D F# A.
    EXPECT_EQ(nhlist2[1].rowset, pcs("D F# A"));
}

// Renders both windows with coloured rows in every skin, dark and light.
TEST_F(RelWindows, ScreenshotsOfColouredRowsInBothSkins)
{
    const char *dirEnv = std::getenv("QV_SCREENSHOTS");
    // Without the variable the folder name stays empty and no image is written, but the colour
    // checks still run.
    const QString dir = dirEnv ? QString(dirEnv) : QString();
    struct Skin {
        const char *name;
        bool dark;
    } skins[] = {{"Fluent Night", true}, {"Air", false}, {"DeepPurple", false}, {"Emerald", true},
                 {"Material Dark", true}};
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    Form1->sSkinManager1->setSkinDirectory(std::string(QV_SOURCE_DIR) + "/Skins/");
    for (const Skin &s : skins) {
        Form1->sSkinManager1->setSkinName(s.name);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << s.name;
        Form1->drkskn = s.dark;
        inscale = pcs("C D E F G A B");
        graphset = pcs("C E G");
        extscale = ALLCLASSES;
        resetWindow(*Varianceform, "");
        resetWindow(*extsubchords, "");
        Generate->Hide();
        // This build changes the shared scale to C E G, so the next line sets C major again before
        // the Extensions list is built.
        Varianceform->modfindlabext(1);  // the scale becomes C E G: other notes leave it
        inscale = pcs("C D E F G A B");
        extsubchords->rl.fromscale = true;
        extsubchords->findlabext();
        for (TRelForm *w : {static_cast<TRelForm *>(Varianceform), static_cast<TRelForm *>(extsubchords)}) {
            w->Show();
            const QImage img = grabForm(*w);
            const QColor outOfScale = s.dark ? QColor(0, 255, 255) : QColor(255, 0, 0);
            const QColor inScale = s.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
            // Despite its name, red counts the out-of-scale colour of the current skin, which is
            // aqua in the dark ones.
            int red = 0, plain = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int xx = 0; xx < img.width(); ++xx) {
                    const QColor c = img.pixelColor(xx, y);
                    red += c == outOfScale;
                    plain += c == inScale;
                }
            EXPECT_GT(plain, 50) << s.name << " " << w->Name();
            // Only exact matches are counted, so the limits are kept low and just prove that both
            // kinds of note were drawn.
            EXPECT_GT(red, 20) << s.name << " " << w->Name() << ": rows hold notes outside the scale";
            if (!dir.isEmpty()) {
                // Saving an image does not create its folder, so the folder is made first. Spaces
                // in skin names become underscores, as in variance-Fluent_Night.png.
                QDir().mkpath(dir);
                img.save(dir + "/" + QString::fromStdString(w == extsubchords ? "extensions" : "variance") + "-" +
                         QString(s.name).replace(' ', '_') + ".png");
            }
        }
        // The Extensions list with its own box, history arrows and "Clear H." shown.
        setMainList({{"C E G", "C"}, {"A C E", "Am"}, {"D F A", "Dm"}, {"G B D", "G"}});
        extsubchords->findext();
        if (!dir.isEmpty())
            grabForm(*extsubchords).save(dir + "/extensions-list-" + QString(s.name).replace(' ', '_') + ".png");
    }
    // The folder is restored before the name, because the skin is looked up in the current folder.
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName("Fluent Night");
    Form1->drkskn = true;
}

}  // namespace
