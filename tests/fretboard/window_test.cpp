// The window: start values, the main window's hand-over, octave radios, tuning controls,
// mirrors, drawing and naming, stored positions.
#include "generator/Unit2.h"
#include "FbFixture.h"

#include "mainwindow/Instrument.h"

using Cells = std::vector<std::pair<int, int>>;

TEST_F(FretboardTest, CreationSetsTheStartValuesAndStartsTheClock)
{
    // These five fields are spoiled first. Each holds something other than its start value, so the
    // checks below pass only if FormCreate writes them itself and does not just find them right.
    gg->guitarchan = 9;
    gg->moct = 0;
    gg->hisi = 7;
    gg->KeepPosition->setChecked(false);
    gg->stplay[3] = false;
    gg->FormCreate();
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(gg->guitarchan, 4);
    EXPECT_EQ(gg->moct, 12);
    // The octave offset is kept twice, in the window and in the layout form, and both copies have
    // to start at the same 12.
    EXPECT_EQ(LayoutForm->lgoct, 12);
    EXPECT_EQ(gg->fretdis, 220);
    EXPECT_EQ(gg->dir, 1);
    EXPECT_TRUE(gg->KeepPosition->Checked());
    EXPECT_EQ(gg->hisi, 1);
    EXPECT_EQ(gg->sthisi, 1);
    EXPECT_TRUE(fretready);
    // String arrays are used from index 1, string 1 to string 6; index 0 is not checked here.
    for (int s = 1; s <= 6; ++s) {
        EXPECT_TRUE(gg->stplay[s]) << s;
        EXPECT_TRUE(gg->withstr[s]) << s;
        EXPECT_FALSE(gg->cntrstr[s]) << s;
        EXPECT_EQ(gg->lastupdn[s], 0) << s;
        EXPECT_TRUE(gg->strs[s]->Checked()) << s;
        // Each string's check box carries its own string number in Tag, so a wrong order of the
        // controls in strs would show up here.
        EXPECT_EQ(gg->strs[s]->Tag(), s);
    }
    EXPECT_EQ(gg->mainsfv, 2);
    EXPECT_EQ(gg->trigslow, 1);
    EXPECT_EQ(gg->trigslowrem, 0);
    EXPECT_DOUBLE_EQ(gg->xt, 0.59);
    EXPECT_EQ(gg->accint, 12);
    EXPECT_EQ(gg->withvar, 100);
    EXPECT_EQ(gg->cntrptvar, 316);
    EXPECT_EQ(gg->trigchans, 130046u);
    EXPECT_TRUE(gg->usefretnotes);
    EXPECT_FALSE(gg->trigaccf || gg->gotrigaccf || gg->keepplay || gg->rtclk || gg->lftclk);
    EXPECT_FALSE(gg->Button1->Enabled());
    EXPECT_EQ(gg->playButt->Caption(), "Store");
    EXPECT_EQ(gg->fretclear->Caption(), "ClearV");
    EXPECT_EQ(gg->fretclear->Hint(), "Clear Voicing");
    EXPECT_EQ(gg->UpDownfret->Hint(), "Stored position from play button/menu");
    EXPECT_EQ(gg->playonmouse->Caption(), "On Point");
    EXPECT_EQ(gg->gplayonclick->Caption(), "On Clk");
    EXPECT_EQ(gg->KeepPosition->Caption(), "Keep Pos");
    // Joining the three captions checks text and order in one comparison: H for radio 1, N for
    // radio 2, L for radio 3.
    EXPECT_EQ(gg->octRadio1->Caption() + gg->octRadio2->Caption() + gg->octRadio3->Caption(), "HNL");
}

TEST_F(FretboardTest, OctaveRadiosSetTheOffsetAndTheLayoutCopy)
{
    struct Case {
        TRadioButton *TGuitarGraph::*radio;
        int moct;
    };
    // The middle radio comes last on purpose. FormCreate already sets 12, so the offset has to go
    // to 24 and 0 first for the last step to prove that the radio itself brings 12 back.
    for (const Case c : {Case{&TGuitarGraph::octRadio1, 24}, Case{&TGuitarGraph::octRadio3, 0},
                         Case{&TGuitarGraph::octRadio2, 12}}) {
        (gg->*c.radio)->setChecked(true);
        EXPECT_EQ(gg->moct, c.moct);
        EXPECT_EQ(LayoutForm->lgoct, c.moct);
    }
}

TEST_F(FretboardTest, MainWindowDrawsItsChordHereAndEnablesInstr)
{
    TEdit *input = Form1->Edit[Form1->selectedInput()];
    // The user's text in the selected input is kept and put back straight after the click. The
    // checks then rest on the chord the window has taken over, not on what the input shows.
    const std::string before = input->Text();
    input->setText("D  F# A  ");  // three columns per note
    Form1->fretButtonClick(nullptr);
    input->setText(before);
    EXPECT_EQ(gg->gmr2set, classes({D, Fs, A}));
    EXPECT_EQ(flags(false), allStrings({D, Fs, A}));

    // The same handler works as a toggle: the first call enables Button1, the second disables it
    // again.
    Form1->gmselectClick(nullptr);
    EXPECT_TRUE(gg->Button1->Enabled());
    Form1->gmselectClick(nullptr);
    EXPECT_FALSE(gg->Button1->Enabled());
    Instrumentform->Close();
}

TEST_F(FretboardTest, TuningStepsMoveOneCellAnOctaveAndRenameTheString)
{
    // Reads the note number stored for a pitch class on a string. It goes with the cell's x, which
    // is 50 * (fret - 1) on a normal neck: fret 1 is at 0 and fret 12 at 550.
    auto note = [](int pc, int s) { return int(LayoutForm->lonums[pc][s].note); };
    show(classes({E, F}));
    gg->UpDowns[1]->press(btNext);  // E -> F: F leaves fret 1 for fret 12
    EXPECT_EQ(gg->Edits[1]->Text(), "F");
    // F was 65 on fret 1. With the open string raised to F it is next found at fret 12, an octave
    // higher: 65 + 12 = 77.
    EXPECT_EQ(note(F, 1), 77);
    EXPECT_EQ(note(E, 1), 76);
    // E keeps its sound, 76, but moves one fret down from 12 to 11, so its x goes from 550 to 500.
    EXPECT_EQ(fretpos[F]->pos[1].x, 550);
    EXPECT_EQ(fretpos[E]->pos[1].x, 500);
    EXPECT_EQ(fretpos[F]->pos[2].x, 250) << "other strings stay";
    EXPECT_EQ(flags(false), allStrings({E, F})) << "redrawn on the moved cells";
    gg->UpDowns[1]->press(btPrev);  // back to E: F falls again
    EXPECT_EQ(gg->Edits[1]->Text(), "E");
    EXPECT_EQ(note(F, 1), 65);
    gg->UpDowns[1]->press(btPrev);  // 11 after 0: down to D#, E falls to fret 1
    // The position runs round from 0 to 11, so the size of the number does not give the direction.
    // 11 straight after 0 has to count as one step down, not as eleven steps up.
    EXPECT_EQ(gg->UpDowns[1]->Position(), 11);
    EXPECT_EQ(gg->Edits[1]->Text(), "D#");
    // On a D# string E would need fret 13. It drops an octave to fret 1 instead: 76 - 12 = 64, at
    // x 0.
    EXPECT_EQ(note(E, 1), 64);
    EXPECT_EQ(fretpos[E]->pos[1].x, 0);
    gg->UpDowns[1]->press(btNext);  // 0 after 11: up again
    EXPECT_EQ(note(E, 1), 76);
    EXPECT_EQ(gg->Edits[1]->Text(), "E");

    // On an inverted neck a step up lowers the string.
    gg->InvertNeck->setChecked(true);
    gg->UpDowns[6]->press(btNext);
    EXPECT_EQ(gg->Edits[6]->Text(), "D#");
    // E on string 6 is 52 on fret 12 in standard tuning. Lowering the string to D# brings it to
    // fret 1, so it becomes 52 - 12 = 40.
    EXPECT_EQ(note(E, 6), 40);
    EXPECT_EQ(fretpos[E]->pos[6].x, 550) << "fret 1 of the inverted neck";
    // Five more steps go D, C#, C, B, A#. The direction has to stay reversed for the whole series,
    // not just for the first press.
    for (int k = 0; k < 5; ++k)
        gg->UpDowns[6]->press(btNext);
    EXPECT_EQ(gg->Edits[6]->Text(), "A#");
}

TEST_F(FretboardTest, InvertNeckTwiceRestoresLayoutNamesAndTuning)
{
    // Two strings are retuned in opposite directions before any mirroring, so the final check
    // covers steps up as well as down.
    gg->UpDowns[2]->press(btNext);
    gg->UpDowns[5]->press(btPrev);
    gg->InvertStrings->setChecked(true);
    EXPECT_EQ(gg->Edits[6]->Top(), 14);
    EXPECT_EQ(gg->Edits[1]->Top(), 114);
    // Rows are 20 apart, so string 1 moves from y 0 to 20 * 5 = 100. The edits follow with their
    // own offset of 14: string 1 goes to 114 and string 6 to 14.
    EXPECT_EQ(fretpos[D]->pos[1].y, 100);
    gg->InvertNeck->setChecked(true);
    // D on string 1 is on fret 10, normally at x 450. Mirrored within 0 to 550 it lands at 550 -
    // 450 = 100.
    EXPECT_EQ(fretpos[D]->pos[1].x, 100);
    // String 3 is retuned while both mirrors are on, so switching them off has to drop this step
    // as well as the two earlier ones.
    gg->UpDowns[3]->press(btNext);
    gg->InvertNeck->setChecked(false);
    gg->InvertStrings->setChecked(false);
    const char *names[6] = {"E", "B", "G", "D", "A", "E"};
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(gg->Edits[s]->Text(), names[s - 1]) << s;
        EXPECT_EQ(gg->Edits[s]->Top(), 14 + 20 * (s - 1)) << s;
        EXPECT_EQ(gg->UpDowns[s]->Position(), 0) << s;
        EXPECT_EQ(gg->lastupdn[s], 0) << s;
        // All 72 cells are compared with the reference functions, since a mirror or tuning step
        // that is only partly undone could leave single cells wrong while names and controls look
        // right.
        for (int pc = 1; pc <= 12; ++pc) {
            EXPECT_EQ(fretpos[pc]->pos[s].x, fret::normalX(pc, s)) << pc << "/" << s;
            EXPECT_EQ(fretpos[pc]->pos[s].y, 20 * (s - 1)) << pc << "/" << s;
            EXPECT_EQ(LayoutForm->lonums[pc][s].note, fret::standardNote(pc, s)) << pc << "/" << s;
        }
    }
}

TEST_F(FretboardTest, DrawingShowsTheChordOnEveryString)
{
    show(classes({D, Fs, A}));
    EXPECT_EQ(flags(false), allStrings({D, Fs, A}));
    show(0);
    EXPECT_TRUE(flags(false).empty()) << "octave 0 with an empty chord leaves nothing shown";

    // Degree display: members are degrees above the key offset.
    letmode = false;
    // An offset of 10 half steps moves D up to C, so the flags are expected on C although the
    // chord holds D.
    fileroot = 10;
    show(classes({D}));
    EXPECT_EQ(flags(false), allStrings({C}));
    gg->loaddriv(0);
    // The C flags are cleared by hand. What is found after loaddriv(3) is then its own drawing: D,
    // unshifted.
    for (int s = 1; s <= 6; ++s)
        fretpos[C]->shown[s] = false;
    gg->loaddriv(3);
    EXPECT_EQ(flags(false), allStrings({D})) << "3 draws without the key offset";
    // This call applies the offset again and adds C, while the D flags of the call before stay.
    gg->loaddriv(1);
    EXPECT_EQ(flags(false), allStrings({D, C})) << "1 keeps the flags it finds";

    // The picture: black neck, silver cells, the blue bar of a marked cell.
    letmode = true;
    // The mark is set before the chord is shown, so drawing has to keep it and turn it into a bar.
    fretpos[D]->marked[1] = true;
    show(classes({D}));
    TCanvas &c = gg->board->Canvas();
    EXPECT_EQ(c.Pixels(60, 35), clBlack);
    EXPECT_EQ(c.Pixels(76, 30), clSilver) << "fret bar";
    // Probe points follow from the cell tables: D on string 1 is at 450/0 and probed at 490/25, D
    // on string 2 at 100/20 and probed at 140/45.
    EXPECT_EQ(c.Pixels(450 + 40, 25), clBlue) << "D on string 1 is marked";
    EXPECT_EQ(c.Pixels(100 + 40, 45), clSilver) << "D on string 2 is not";
    EXPECT_EQ(c.Pixels(100 + 60, 45), clSilver) << "its cell";
}

TEST_F(FretboardTest, NamingCaptionClipboardDegreeTableAndSharps)
{
    proconvch(10);
    show(classes({D, Fs, A}));
    gg->setformname(1);
    EXPECT_TRUE(gg->fnd);
    EXPECT_EQ(gg->Caption(), "D   M ");
    // Each name is padded to four columns here, while closing the window writes three columns per
    // name.
    EXPECT_EQ(clipboard().AsText(), "D   F#  A   ");
    EXPECT_EQ(degnames[D], "10");

    // Named from E: the degree table is re-keyed to E.
    show(classes({E, Gs, B}));
    gg->setformname(1);
    EXPECT_EQ(gg->Caption(), "E   M ");
    EXPECT_EQ(degnames[E], "10");
    EXPECT_EQ(degnames[D], "65");

    // Strings 1 and 2 are not read.
    show(0);
    // G is flagged by hand on the two upper strings alone. The caption and clipboard therefore
    // show that naming reads the flags of the strings, not the chord variable.
    for (int s : {1, 2})
        fretpos[G]->shown[s] = true;
    gg->setformname(1);
    EXPECT_EQ(gg->Caption(), "Not Named");
    EXPECT_EQ(clipboard().AsText(), "");

    // Unnamed: the degree table stays; the sharps choice still runs on the shown chord.
    proconvch(10);
    // Set to false first, so the true expected below can only come from setformname, although that
    // call finds no name.
    Generate->sharps = false;
    show(classes({F, Fs, A, As}));  // F has code 25, F# is in, E is not
    libnum = 0;
    gg->setformname(1);
    EXPECT_EQ(gg->Caption(), "Not Named");
    EXPECT_FALSE(gg->fnd);
    EXPECT_EQ(degnames[D], "10");
    EXPECT_TRUE(Generate->sharps);
    // An empty chord leaves the choice as it is.
    show(0);
    gg->setformname(1);
    EXPECT_TRUE(Generate->sharps);

    // Degree display: the numeral of the root counted from the key.
    loaddefault();
    // From here the chord members are degrees, so caption and clipboard are expected to show a
    // numeral and degree numbers in place of letters.
    letmode = false;
    fileroot = 2;
    proconvch(10);
    show(classes({D, Fs, A}));  // degrees 1, 3, 5 drawn on E, G#, B
    gg->setformname(1);
    EXPECT_EQ(gg->Caption(), "I   M ");
    EXPECT_EQ(clipboard().AsText(), "10 30 50 ");
}

TEST_F(FretboardTest, ClosingPutsTheShownNamesOnTheClipboard)
{
    show(classes({D, Ds, A}));
    gg->FormClose(nullptr);
    EXPECT_EQ(clipboard().AsText(), "D  D# A  ");
}

TEST_F(FretboardTest, StoreKeepsChordAndStrings3To6)
{
    show(classes({D, Fs, A}));
    gg->playButtClick(nullptr);
    EXPECT_EQ(gg->hislist[1], classes({D, Fs, A}));
    EXPECT_EQ(gg->sthisi, 1);
    EXPECT_EQ(mp->samsp, 1);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(gg->hislistint[1][D][s], s >= 3) << s;
    EXPECT_FALSE(gg->hislistint[1][E][3]);

    gg->hisi = 3;
    show(classes({E, Gs, B}));
    gg->playButtClick(nullptr);
    // The count is the highest slot in use, not the number of stores: slots 1 and 3 are filled and
    // it reads 3.
    EXPECT_EQ(gg->sthisi, 3);
    gg->hisi = 2;
    gg->playButtClick(nullptr);
    EXPECT_EQ(gg->sthisi, 3) << "a lower slot keeps the count";

    // An empty chord writes nothing and lowers the count to the slot below.
    gg->hisi = 5;
    show(0);
    gg->playButtClick(nullptr);
    EXPECT_EQ(gg->hislist[5], 0);
    // The count becomes 5 - 1 = 4 here, up from 3, and samsp in the main window follows it.
    EXPECT_EQ(gg->sthisi, 4);
    EXPECT_EQ(mp->samsp, 4);

    // Paused: the shared chord takes the board's.
    playpause = true;
    // Emptied first, so that the copy made by the click can be seen.
    graphset = 0;
    show(classes({G}));
    gg->playButtClick(nullptr);
    EXPECT_EQ(graphset, classes({G}));
}

TEST_F(FretboardTest, RecallStepsOncePerPressWithoutWrapAndMarksStrings3To6)
{
    show(classes({D, Fs, A}));
    gg->playButtClick(nullptr);  // slot 1
    gg->hisi = 2;
    show(classes({E, Gs, B}));
    gg->playButtClick(nullptr);  // slot 2
    // Back to slot 1, so that the next arrow has a stored slot to go to.
    gg->hisi = 1;

    gg->UpDownfret->press(btNext);
    EXPECT_EQ(gg->hisi, 2);
    EXPECT_TRUE(gg->keepplay);
    EXPECT_EQ(gg->gmr2set, classes({E, Gs, B}));
    EXPECT_EQ(Generate->globmr2set, classes({E, Gs, B}));
    // A held arrow can send more than one click. Only the mouse release lets the next one step
    // again, so each later press in this test is followed by UpDownfretMouseUp.
    gg->UpDownfret->press(btNext);
    EXPECT_EQ(gg->hisi, 2) << "no second step before the mouse is released";
    gg->UpDownfretMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(gg->Caption(), "E   M ");
    gg->UpDownfret->press(btPrev);
    gg->UpDownfretMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(gg->hisi, 1);
    // Expected marks in the order flags() lists them, by pitch class and then by string: 3 notes
    // on 4 strings make 12 cells.
    Cells marks;
    for (int pc : {D, Fs, A})
        for (int s = 3; s <= 6; ++s)
            marks.emplace_back(pc, s);
    EXPECT_EQ(flags(true), marks) << "strings 1 and 2 come back unmarked";
    EXPECT_EQ(flags(false), allStrings({D, Fs, A}));

    gg->UpDownfret->press(btPrev);
    gg->UpDownfretMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(gg->hisi, 1) << "slot 1 and the previous arrow stay";
    gg->hisi = 20;
    gg->UpDownfret->press(btNext);
    gg->UpDownfretMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(gg->hisi, 20);
    // The press at the upper end still loads the slot it stays on. Nothing was stored in slot 20,
    // so the chord becomes empty.
    EXPECT_EQ(gg->gmr2set, 0);
}

TEST_F(FretboardTest, ClearVRemovesTheBarsAndKeepsTheChord)
{
    show(classes({D, Fs, A}));
    // One bar is on a string that Store keeps and one on a string it leaves out, so clearing has
    // to reach both kinds.
    fretpos[D]->marked[3] = fretpos[A]->marked[1] = true;
    gg->keepplay = true;
    gg->fretclear->Click();
    EXPECT_FALSE(gg->keepplay);
    EXPECT_TRUE(flags(true).empty());
    EXPECT_EQ(flags(false), allStrings({D, Fs, A}));
}

TEST_F(FretboardTest, HoverMakesTheControlTheHelpTarget)
{
    gg->fretclearMouseEnter(nullptr);
    EXPECT_EQ(mp->globhelpobj, gg->fretclear);
    gg->StoreMouseEnter(nullptr);
    EXPECT_EQ(mp->globhelpobj, gg->Store);
}
