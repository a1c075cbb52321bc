// Clicks on the board and the wheel: chord edits, voicing marks, the player-list pick and
// replace, "On Clk" with its open-string strip, the wheel's trigger steps and throttle.
#include "generator/Unit2.h"
#include "FbFixture.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <map>

using Sent = std::vector<Bytes>;
using Cells = std::vector<std::pair<int, int>>;

class ClickTest : public FretboardTest {
protected:
    void press(TMouseButton b, int X, int Y) { gg->FormMouseDown(nullptr, b, TShiftState(), X, Y); }
    void release(TMouseButton b, int X, int Y) { gg->FormMouseUp(nullptr, b, TShiftState(), X, Y); }
    void click(TMouseButton b, int pc, int s)
    {
        auto [X, Y] = cellPoint(pc, s);
        press(b, X, Y);
        release(b, X, Y);
    }
};

TEST_F(ClickTest, LeftAndRightClicksToggleAClassOnAllStrings)
{
    show(classes({D, Fs, A}));
    fretpos[Fs]->marked[2] = true;
    click(mbLeft, Fs, 3);
    EXPECT_EQ(gg->gmr2set, classes({D, A}));
    EXPECT_EQ(flags(false), allStrings({D, A}));
    EXPECT_FALSE(fretpos[Fs]->marked[2]);
    EXPECT_EQ(clipboard().AsText(), "D   A   ") << "renamed";
    EXPECT_TRUE(graphplay);

    click(mbRight, E, 2);
    EXPECT_EQ(gg->gmr2set, classes({D, E, A}));
    EXPECT_EQ(Generate->globmr2set, classes({D, E, A}));
    EXPECT_EQ(flags(false), allStrings({D, E, A})) << "the redraw shows it on all six strings";

    // A name box (X <= 20) acts on the string's cell at x 550: E on string 1.
    press(mbLeft, 10, 25);
    EXPECT_EQ(gg->gmr2set, classes({D, A}));
    press(mbLeft, 10, 65);  // string 3's x 550 cell is G
    EXPECT_EQ(gg->gmr2set, classes({D, G, A}));
    // Between cells nothing changes.
    press(mbLeft, 300, 10);
    EXPECT_EQ(gg->gmr2set, classes({D, G, A}));
}

TEST_F(ClickTest, DegreeDisplayEditsDegrees)
{
    letmode = false;
    fileroot = 10;
    show(classes({D}));  // degree 1, drawn on C
    click(mbLeft, C, 4);
    EXPECT_EQ(gg->gmr2set, 0);
    click(mbLeft, Cs, 5);  // C# is degree 2 above the key offset
    EXPECT_EQ(gg->gmr2set, classes({Ds}));
}

TEST_F(ClickTest, MiddleClickMarksOneCell)
{
    show(classes({D, A}));
    click(mbMiddle, A, 2);
    EXPECT_EQ(flags(true), (Cells{{A, 2}}));
    EXPECT_TRUE(gg->keepplay);
    EXPECT_TRUE(graphclick);
    EXPECT_EQ(gg->board->Canvas().Pixels(fretpos[A]->pos[2].x + 40, fretpos[A]->pos[2].y + 25), clBlue);
    click(mbMiddle, A, 2);
    EXPECT_TRUE(flags(true).empty());
    EXPECT_EQ(gg->board->Canvas().Pixels(fretpos[A]->pos[2].x + 40, fretpos[A]->pos[2].y + 25), clSilver);
    // Not shown: nothing.
    click(mbMiddle, E, 2);
    EXPECT_TRUE(flags(true).empty());
    EXPECT_EQ(gg->gmr2set, classes({D, A}));
}

TEST_F(ClickTest, CalculatedSpellingFollowsTheEditedChord)
{
    Form1->Cal->setChecked(true);
    useflats = false;
    show(classes({D}));
    click(mbLeft, Ds, 1);
    EXPECT_TRUE(useflats) << "D and D# with sharp names: flats";
    click(mbLeft, E, 1);
    EXPECT_FALSE(useflats) << "D# and E with flat names: sharps";
}

TEST_F(ClickTest, PlayerListPickAndReplace)
{
    const int eNote = LayoutForm->lonums[E][1].note + 12;
    const int aNote = LayoutForm->lonums[A][2].note + 12;
    const int gNote = LayoutForm->lonums[G][3].note + 12;
    playMain({{0, eNote, 1, 1}, {50, eNote, 0, 1}}, 100);
    mainst->midimoveud = true;  // a note the player has moved: the whole-list replace takes it
    mp->fretplaying->setChecked(true);
    PianoGraph->setmain->setChecked(true);
    mp->chanset = ALLBUT10;
    mp->mtimercntbu = 77;
    PickFields &pick = midiplayer->replacegroup->pick;
    show(classes({D}));

    click(mbRight, E, 1);
    EXPECT_EQ(pick.toreplace, eNote);
    EXPECT_EQ(pick.totime, 77);
    EXPECT_TRUE(gg->rtclk);
    EXPECT_EQ(gg->gmr2set, classes({D})) << "no chord edit while picking";

    auto [X, Y] = cellPoint(A, 2);
    press(mbLeft, X, Y);
    EXPECT_EQ(gg->numglob, aNote);
    EXPECT_TRUE(gg->lftclk);
    EXPECT_FALSE(gg->rtclk);
    EXPECT_EQ(snapshot(), (std::vector<int>{eNote, eNote})) << "Player 1's undo snapshot of its Main list";
    EXPECT_EQ(pick.replacemidinotez, A);
    EXPECT_EQ(pick.replacewith, aNote);
    EXPECT_EQ(pick.toreplace, aNote);
    // The picked note of the list now plays the clicked cell's note, its note-off with it.
    EXPECT_EQ(mainst->midinum, aNote);
    EXPECT_EQ(mainst->midinote, A);
    EXPECT_EQ(mainst->link->midinum, aNote);

    // Released over another cell: that cell's note replaces the picked one. The fretboard's
    // channel does not sound the picked note (the press struck nothing), so no release goes
    // out for it there.
    auto [X2, Y2] = cellPoint(G, 3);
    mem->clearSent();
    release(mbLeft, X2, Y2);
    const Sent heard = sent();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), off(4, aNote)), 0);
    EXPECT_EQ(mp->loopnumbu, 100);
    EXPECT_EQ(pick.replacemidinotez, G);
    EXPECT_EQ(pick.replacewith, gNote);
    EXPECT_EQ(mainst->midinum, gNote);
    EXPECT_EQ(mainst->link->midinum, gNote);
    EXPECT_FALSE(gg->lftclk);

    // Player 2 active: its own fields, no Player 1 replace.
    p2active = true;
    zmidiplayer->fretplaying->setChecked(true);
    click(mbRight, E, 1);
    click(mbLeft, A, 2);
    EXPECT_EQ(zmidiplayer->pick.replacewith, aNote);
    EXPECT_EQ(mainst->midinum, gNote);
    EXPECT_FALSE(zmidiplayer->pick.cuthole);
    zmidiplayer->fretplaying->setChecked(false);
    p2active = false;
}

TEST_F(ClickTest, OnClickSoundsCellsAndReleasesEveryNoteThePressSounded)
{
    gg->gplayonclick->setChecked(true);
    struct Case {
        const char *what;
        int X, Y;
        Sent down, up;
    };
    const std::vector<Case> cases = {
        // D on string 1 (x 450) at "N": 74 + 12.
        {"one cell", 498, 25, {on(4, 86)}, {off(4, 86)}},
        // X 471 is the border of C# (x 400) and D (x 450): both sound, both are released.
        {"border of two cells", 471, 25, {on(4, 86), on(4, 85)}, {off(4, 86), off(4, 85)}},
        // X 22: F at fret 1 and the open string strip's E (64); the release ends both.
        {"open string strip", 22, 25, {on(4, 77), on(4, 64)}, {off(4, 77), off(4, 64)}},
        {"strip of string 4", 23, 80, {on(4, 63), on(4, 50)}, {off(4, 63), off(4, 50)}},
        {"strip of string 6", 25, 120, {on(4, 53), on(4, 40)}, {off(4, 53), off(4, 40)}},
    };
    for (const Case &c : cases) {
        mem->clearSent();
        press(mbLeft, c.X, c.Y);
        EXPECT_EQ(sent(), c.down) << c.what;
        mem->clearSent();
        release(mbLeft, 300, 130);  // released elsewhere
        EXPECT_EQ(sent(), c.up) << c.what;
    }
    EXPECT_TRUE(gg->gmr2set == 0) << "no chord edit with On Clk";
    // The middle button still edits marks, and its release sounds nothing.
    mem->clearSent();
    press(mbMiddle, 498, 25);
    release(mbMiddle, 498, 25);
    EXPECT_TRUE(sent().empty());
    // MIDI input owns the channel: nothing sounds, and the release sends nothing either, so it
    // cuts off no note the input plays there.
    mp->midiinchans = 1u << 4;
    mem->clearSent();
    press(mbLeft, 498, 25);
    EXPECT_TRUE(sent().empty());
    release(mbLeft, 498, 25);
    EXPECT_TRUE(sent().empty());
    mp->midiinchans = 0;
    // One pass over the six open strings leaves nothing sounding.
    mem->clearSent();
    for (int Y : {24, 44, 64, 84, 105, 124}) {
        press(mbLeft, 24, Y);
        release(mbLeft, 24, Y);
    }
    std::map<int, int> held;
    for (const Bytes &b : sent())
        held[b[1]] += (b[0] & 0xF0) == 0x90 ? 1 : -1;
    for (auto [note, n] : held)
        EXPECT_EQ(n, 0) << "note " << note << " left sounding";
    EXPECT_EQ(held.count(40) + held.count(45) + held.count(50) + held.count(55) + held.count(59) + held.count(64), 6u);
}

TEST_F(ClickTest, OnClickRecordsItsNotes)
{
    gg->gplayonclick->setChecked(true);
    startRecording();
    press(mbLeft, 498, 25);
    release(mbLeft, 498, 25);
    const std::vector<rectype> rows = recorded();
    ASSERT_EQ(rows.size(), 2u);
    expectRow(rows[0], {true, D, 1, 86, 80, 4}, "press");
    expectRow(rows[1], {false, D, 1, 86, 0, 4}, "release");
}

TEST_F(ClickTest, WheelStepsTriggerNotesOncePerClockStep)
{
    bool handled = false;
    auto down = [&] { gg->FormMouseWheelDown(nullptr, TShiftState(), 0, 0, handled); };
    auto up = [&] { gg->FormMouseWheelUp(nullptr, TShiftState(), 0, 0, handled); };
    auto tick = [&] { mp->Timer1Timer(nullptr); };
    noteset &allowed = PianoGraph->allnumsset;
    allowed.clear();
    for (int n : {40, 45, 50, 60})
        allowed.add(n);
    gg->onpt[D] = 47;
    gg->onpt[F] = 52;
    gg->onpt[E] = 30;  // empty
    midifpointer list = mp->gmmf1st;
    midiftype node;
    node.midinum = 58;
    appendnode(list, node);

    // The stamp is Player 1's, shared with every window's wheel: a count another window took
    // moves nothing here.
    mp->lastarpseqtim = mp->arpseqtim;
    down();
    EXPECT_EQ(gg->onpt[D], 47);
    tick();
    down();
    EXPECT_EQ(gg->onpt[D], 45);
    EXPECT_EQ(mp->lastarpseqtim, mp->arpseqtim);
    EXPECT_EQ(gg->onpt[F], 50);
    EXPECT_EQ(gg->onpt[E], 30) << "30 and below are not moved";
    EXPECT_EQ(list->midinum, 50);
    down();
    EXPECT_EQ(gg->onpt[D], 45) << "a second step within one clock step does nothing";
    tick();
    down();
    EXPECT_EQ(gg->onpt[D], 40);
    tick();
    down();
    EXPECT_EQ(gg->onpt[D], 19) << "down stops below 20";
    tick();
    up();
    EXPECT_EQ(gg->onpt[F], 45);
    EXPECT_EQ(gg->onpt[D], 19) << "now empty: not moved";
    EXPECT_EQ(list->midinum, 45);
    gg->onpt[F] = 61;
    tick();
    up();
    EXPECT_EQ(gg->onpt[F], 121) << "up stops at 121";

    // The logistic trigger keeps its pattern; the list still moves.
    gg->trigaccf = true;
    gg->onpt[D] = 45;
    tick();
    up();
    EXPECT_EQ(gg->onpt[D], 45);
    EXPECT_EQ(list->midinum, 60);
    gg->trigaccf = false;

    // Nothing allowed: nothing moves.
    allowed.clear();
    tick();
    up();
    EXPECT_EQ(gg->onpt[D], 45);
    EXPECT_EQ(list->midinum, 60);

    // Shift scales the window instead.
    for (int n = 30; n <= 100; ++n)
        allowed.add(n);
    const int width = gg->ClientWidth();
    const TShiftState shift(ssShift);
    tick();
    gg->FormMouseWheelDown(nullptr, shift, 0, 0, handled);
    EXPECT_NEAR(gg->ClientWidth(), width * 95 / 100, 1);
    EXPECT_EQ(gg->onpt[D], 45);
    gg->ScaleBy(100, 95);
    tick();
    gg->FormMouseWheelUp(nullptr, shift, 0, 0, handled);
    EXPECT_NEAR(gg->ClientWidth(), width * 105 / 100, 1);
    gg->ScaleBy(100, 105);
}
