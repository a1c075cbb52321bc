// Naming the shown chord from the library, the chord history and the one-chord clipboard.
#include "KbFixture.h"

#include "keyboard/KbNaming.h"

// Naming has two outputs, the window caption and the clipboard, and each row checks both. One does
// not depend on the other: D D# E matches no library row and is captioned Not Named, yet its notes
// are still copied. The notes are listed with C last, so the D-rooted row that contains a C ends
// in C.
TEST_F(KeyboardTest, NamesTheShownChordFromTheLibrary)
{
    struct Case {
        const char *what;
        bool flats;
        pcset chord;
        std::string caption;
        std::string clip;
    };
    const std::vector<Case> cases = {
        {"major triad", false, classes({D, Fs, A}), "D   M ", "D   F#  A   "},
        {"flat spelling", true, classes({Ds, G, As}), "Eb  M ", "Eb  G   Bb  "},
        // C9b5 is D9#5 as well: the later library row names it.
        {"last matching row wins", false, classes({C, D, E, Fs, As}), "D   9#5 ",
         "D   E   F#  A#  C   "},
        {"in no row", false, classes({D, Ds, E}), "Not Named", "D   D#  E   "},
        {"nothing shown", false, 0, "Not Named", ""},
    };
    for (const auto &c : cases) {
        useflats = c.flats;
        show(c.chord);
        pg->setformname(1);
        EXPECT_EQ(pg->Caption(), c.caption) << c.what;
        EXPECT_EQ(clipboard().AsText(), c.clip) << c.what;
    }
}

TEST_F(KeyboardTest, IntervalModeNamesByDegreeFromTheKeyRoot)
{
    letmode = false;
    // A fileroot of 10 moves each class up ten semitones, the same as two down: D lights the C
    // keys, F# the E keys and A the G keys.
    fileroot = 10;
    // Degrees 1, 3, 5 of a major triad: with the key root at B the keys are C, E, G.
    show(classes({D, Fs, A}));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{E, 3}, {E, 4}, {E, 5}, {E, 6}, {G, 3}, {G, 4},
                                                {G, 5}, {G, 6}, {C, 3}, {C, 4}, {C, 5}, {C, 6}}),
              flags(false));
    pg->setformname(1);
    EXPECT_EQ(pg->Caption(), degnames[1] + " M ") << "rooted on C: the first degree code";
    // The notes follow key order with C last, so degree code 1 comes after 5 and 8 although it is
    // the root in the caption.
    EXPECT_EQ(clipboard().AsText(), degnames[5] + " " + degnames[8] + " " + degnames[1] + " ");
    // Rooted on B: degree 12 is the key B, so the twelfth degree code.
    show(classes({Cs, F, Gs}));
    pg->setformname(1);
    EXPECT_EQ(pg->Caption(), degnames[12] + " M ");
}

TEST_F(KeyboardTest, NamingSkipsWhileAUserLibraryIsEdited)
{
    // Both outputs get known text first, so that a write to either one shows.
    pg->setCaption("before");
    clipboard().setAsText("kept");
    Form1->userlib = true;
    show(classes({D, Fs, A}));
    pg->setformname(1);
    Form1->userlib = false;
    EXPECT_EQ(pg->Caption(), "before");
    EXPECT_EQ(clipboard().AsText(), "kept");
}

TEST(KeyboardNaming, LibraryNameReadsNoRowPastTheTable)
{
    // A plain TEST runs no fixture SetUp, so the program has to be started here before the library
    // is read.
    startProgram();
    // A library file may claim more rows than the table holds.
    EXPECT_EQ(chordlibname(classes({D, Fs, A}), true, false, 0, 1000), "D   M ");
    // With no rows to search the result is an empty string, not the Not Named text that the
    // caption shows.
    EXPECT_EQ(chordlibname(classes({D, Fs, A}), true, false, 0, 0), "");
}

TEST_F(KeyboardTest, StoreWritesTheHistoryAndCutsItOnAnEmptyDisplay)
{
    show(classes({D, Fs, A}));
    pg->setformname(1);
    // Browse position 7 lies past the stored end at 4, so this store fills entry 7 and also moves
    // the end up to it.
    pg->hisi = 7;
    pg->sthisi = 4;
    pg->StoreButt->Click();
    EXPECT_EQ(pg->sthisi, 7);
    EXPECT_EQ(mp->samsp, 7);
    EXPECT_EQ(pg->hislist[7], classes({D, Fs, A}));
    EXPECT_EQ(pg->hislistcap[7], "D   M ");
    EXPECT_TRUE(pg->hislistint[7][D][5]);
    EXPECT_FALSE(pg->hislistint[7][E][5]);
    EXPECT_EQ(pg->hislist[5], 0) << "positions between keep what they held";

    // The cut puts the end one before the browse position: 5 - 1 = 4. Only the end moves, and
    // entry 7 keeps its chord beyond it.
    pg->hisi = 5;
    show(0);
    pg->StoreButt->Click();
    EXPECT_EQ(pg->sthisi, 4) << "an empty display cuts the history";
    EXPECT_EQ(mp->samsp, 4);
    EXPECT_EQ(pg->hislist[7], classes({D, Fs, A}));

    // While the loop is paused the chord of the last redraw is stored.
    show(classes({E}));
    // Clearing graphset separates it from what was last drawn, so finding E in entry 2 shows which
    // of the two was stored. Position 2 is below the end, which therefore stays at 4.
    graphset = 0;
    playpause = true;
    pg->hisi = 2;
    pg->StoreButt->Click();
    EXPECT_EQ(pg->hislist[2], classes({E}));
    EXPECT_EQ(pg->sthisi, 4);
}

TEST_F(KeyboardTest, HistoryBrowseStaysWithin1To20OneStepPerPress)
{
    struct Case {
        const char *what;
        int start;
        TUDBtnType button;
        int expect;
    };
    const std::vector<Case> cases = {
        {"down at 1", 1, btPrev, 1}, {"up at 20", 20, btNext, 20},
        {"up", 3, btNext, 4},        {"down", 3, btPrev, 2},
    };
    // Two presses come before each release, so 3 goes to 4 and not to 5. The release sets hisready
    // again, which lets the next row step.
    for (const auto &c : cases) {
        pg->hisi = static_cast<uint16_t>(c.start);
        pg->UpDownkeyboard->press(c.button);
        pg->UpDownkeyboard->press(c.button);  // auto-repeat before the release does nothing
        EXPECT_EQ(pg->hisi, c.expect) << c.what;
        EXPECT_EQ(mp->repshowloop, c.expect) << c.what;
        pg->UpDownkeyboard->doMouseUp(mbLeft, {}, 2, 2);
        EXPECT_TRUE(hisready);
    }
}

TEST_F(KeyboardTest, HistoryBrowseShowsTheStoredChordAndVoicing)
{
    // An entry has two parts: hislist holds the classes to show, hislistint the single keys to
    // mark. D is in the chord but has no marked key, so the checks can tell the two apart.
    pg->hislist[3] = classes({G, B, D});
    pg->hislistint[3][G][4] = true;
    pg->hislistint[3][B][5] = true;
    pg->hisi = 2;
    pg->UpDownkeyboard->press(btNext);
    EXPECT_EQ(graphset, classes({G, B, D}));
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{G, 4}, {B, 5}}));
    EXPECT_EQ(flags(false).size(), 12u) << "the chord in all four octaves";
    EXPECT_TRUE(pg->keepplay);
    pg->UpDownkeyboard->doMouseUp(mbLeft, {}, 2, 2);
    EXPECT_EQ(pg->Caption(), "G   M ") << "named on release";
}

TEST_F(KeyboardTest, CopyAndPasteKeepOneChord)
{
    show(classes({D, Fs, A}));
    pg->posCopy->Click();
    // E is outside the copied chord, so an E key still lit after the paste would mean the old
    // display was merged in and not replaced.
    show(classes({E}));
    pg->pospaste->Click();
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    EXPECT_EQ(flags(false).size(), 12u) << "redrawn without the old chord";
    EXPECT_FALSE(keypos[E]->shown[5]);
}
