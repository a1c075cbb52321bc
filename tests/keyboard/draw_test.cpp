// The key grid: which boxes a redraw shows, what it paints, and the display octave radios.
#include "KbFixture.h"
#include "common/GenSwitches.h"

#include <QDir>
#include <QImage>

using Keys = std::vector<std::pair<int, int>>;

namespace {
// Lists slots 3 to 6 for each class, in the order given. The tests compare the result with flags()
// as vectors, so the order counts: D goes before C in the calls below, and a swapped argument list
// would fail with the same boxes on screen.
Keys allSlots(std::initializer_list<int> pcs)
{
    Keys k;
    for (int pc : pcs)
        for (int s = 3; s <= 6; ++s)
            k.emplace_back(pc, s);
    return k;
}
}  // namespace

// Each case draws one chord, then redraws with another and checks which boxes remain. Nothing is
// reset between cases; the first draw with argument 0 drops the flags of the case before, even
// when its chord is empty.
TEST_F(KeyboardTest, RedrawArgumentDecidesWhichShownFlagsStay)
{
    struct Case {
        const char *what;
        bool letters;
        int root;
        pcset before;  // drawn with argument 0 first
        pcset now;
        int argument;
        Keys expect;
    };
    // In interval mode the root is added to each degree: with root 3, D moves up three semitones
    // to F. Argument 3 skips that step, so D stays D although letters are off.
    const std::vector<Case> cases = {
        {"0 clears the old chord", true, 0, classes({C, E}), classes({D, A}), 0, allSlots({D, A})},
        {"1 keeps the old chord", true, 0, classes({C}), classes({D}), 1, allSlots({D, C})},
        {"empty chord keeps the flags", true, 0, classes({E}), 0, 1, allSlots({E})},
        {"interval mode turns degrees into keys", false, 3, 0, classes({D}), 1, allSlots({F})},
        {"interval mode, argument 0", false, 3, classes({A}), classes({D}), 0, allSlots({F})},
        {"3 takes the classes as keys", false, 3, 0, classes({D}), 3, allSlots({D})},
    };
    for (const auto &c : cases) {
        letmode = c.letters;
        fileroot = static_cast<int16_t>(c.root);
        show(c.before);
        graphset = c.now;
        pg->loaddriv(c.argument);
        EXPECT_EQ(flags(false), c.expect) << c.what;
        // Both key tables must carry the same shown flags, since other code reads either one.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                EXPECT_EQ(keypos2[pc]->shown[s], keypos[pc]->shown[s]) << c.what;
        // The stored chord is the one passed in, before any root is added: in the interval cases
        // it stays D while the boxes are on F.
        EXPECT_EQ(pg->pmr2set, c.now) << c.what;
    }
}

// With offplay false throughout, the repeat flag and the playing loop are tried one at a time, so
// each is shown to be enough by itself.
TEST_F(KeyboardTest, BoxesOnlyWhileTheLoopPlaysRepeatCountRunsOrThePlayerIsOff)
{
    pg->offplay = false;
    show(classes({D}));
    EXPECT_TRUE(flags(false).empty()) << "a slot started but not playing draws no boxes";
    mp->repeatbool = true;
    show(classes({D}));
    EXPECT_EQ(flags(false), allSlots({D}));
    // Switched off again so that the last check rests on storeplay alone.
    mp->repeatbool = false;
    ownedMain = newlist();
    mainst = ownedMain;
    storeplay = true;
    show(classes({E}));
    EXPECT_EQ(flags(false), allSlots({E}));
}

TEST_F(KeyboardTest, RedrawClearsTheClickMarkAndSetsDrawn)
{
    // Both flags start at the opposite of what the redraw must leave, so values left by an earlier
    // test cannot satisfy the checks.
    graphclick = true;
    kbdrawn = false;
    show(classes({G}));
    EXPECT_FALSE(graphclick);
    EXPECT_TRUE(kbdrawn);
}

namespace {
// Keeps only the 24 colour bits, so that the result can be compared directly with the cl
// constants.
TColor pixel(const QImage &img, int x, int y) { return fromQColor(img.pixelColor(x, y)) & 0xFFFFFF; }
}  // namespace

// The sample points follow from white keys 25 pixels wide, which makes an octave 175. Slot numbers
// rise towards the low notes, so D of slot 6 has its box at 305 - 175 = 130.
TEST_F(KeyboardTest, PaintsRangeKeysBoxesAndMarks)
{
    pg->rightmbdn = 100;
    pg->rightmbup = 300;
    graphset = classes({D});
    keypos[D]->marked[5] = true;  // D of slot 5: box at (305, 85)
    // What the window's repaint draws, not the picture an earlier drawing left.
    pg->kbbox->Invalidate();
    QImage img = grabForm(*pg);
    EXPECT_EQ(pixel(img, 210, 100), clAqua) << "inside the dragged range";
    EXPECT_EQ(pixel(img, 60, 100), clGray);
    EXPECT_EQ(pixel(img, 410, 100), clGray);
    EXPECT_EQ(pixel(img, 25, 100), clBlack) << "white-key divider";
    EXPECT_EQ(pixel(img, 25, 30), clBlack) << "black key F#";
    // The border between B and C is at x = 100; a black key centred there would cover x = 95.
    EXPECT_EQ(pixel(img, 95, 30), clGray) << "no black key between B and C";
    EXPECT_EQ(pixel(img, 305 + 14, 85 + 17), clSilver) << "key box";
    EXPECT_EQ(pixel(img, 305 + 8, 85), clBlue) << "mark bar of the box";
    EXPECT_EQ(pixel(img, 130 + 8, 85), clSilver) << "unmarked box has no visible bar";

    // The same x = 210 still lies between the two ends, so gray here means that the ends are not
    // swapped into order.
    pg->rightmbdn = 300;
    pg->rightmbup = 100;
    pg->kbbox->Invalidate();
    img = grabForm(*pg);
    EXPECT_EQ(pixel(img, 210, 100), clGray) << "an inverted range is not drawn";
}

TEST_F(KeyboardTest, ChannelLabelsNameTheChannelsOfTheKeysNotes)
{
    playMain({}, 192);
    // Appends a node straight to the playing list, which allows a channel for each note.
    auto add = [](int note, int chan, bool on, int time) {
        midiftype v;
        v.midinum = static_cast<int16_t>(note);
        v.midichan = static_cast<uint8_t>(chan);
        v.midion = on;
        v.miditime = time;
        appendnode(mainst, v);
    };
    // Note 62 is D of slot 5 and note 50 is D of slot 6, so the two labels must not mix their
    // channels.
    add(62, 3, true, 0);
    add(62, 5, true, 10);
    add(62, 3, true, 20);   // channel 3 again: named once
    add(62, 12, true, 30);
    add(62, 7, false, 40);  // note-off: not counted
    add(62, 8, true, 500);  // beyond the loop
    add(50, 9, true, 0);    // another key
    graphset = classes({D});
    pg->showchans->setChecked(true);
    pg->loaddriv(1);
    EXPECT_EQ(pg->tst, "9") << "the last box drawn, D of slot 6";
    // The label is the channel numbers run together without a separator: 3 and 5 give "35".
    // Channel 12 is left out here and appears only under the other box.
    EXPECT_EQ(pg->channelLabel(D, 5), "35");
    EXPECT_EQ(pg->channelLabel(D, 6), "9");
    pg->showchans10->setChecked(true);
    EXPECT_FALSE(pg->showchans->Checked()) << "the two boxes exclude each other";
    EXPECT_EQ(pg->channelLabel(D, 5), "12");
}

// A mark should follow its sounding note. From M to H the display rises by 12, so note 62, D of
// slot 5 before, is now D of slot 6. The two-octave jump from L to H differs: the slot 3 mark goes
// and the slot 5 mark stays where it is.
TEST_F(KeyboardTest, OctaveRadiosMoveMarksOntoTheSameNotes)
{
    struct Case {
        const char *what;
        TRadioButton *TPianoGraph::*from;
        TRadioButton *TPianoGraph::*to;
        Keys marks;
        Keys expect;
        int moct;
    };
    const std::vector<Case> cases = {
        {"H from M", &TPianoGraph::octRadio2, &TPianoGraph::octRadio1, {{D, 5}, {E, 3}}, {{D, 6}, {E, 4}}, 12},
        {"L from M", &TPianoGraph::octRadio2, &TPianoGraph::octRadio3, {{D, 6}, {E, 4}}, {{D, 5}, {E, 3}}, -12},
        {"M from L", &TPianoGraph::octRadio3, &TPianoGraph::octRadio2, {{D, 3}, {E, 5}}, {{D, 4}, {E, 6}}, 0},
        {"M from H", &TPianoGraph::octRadio1, &TPianoGraph::octRadio2, {{D, 6}, {E, 4}}, {{D, 5}, {E, 3}}, 0},
        {"H from L clears slot 3 only", &TPianoGraph::octRadio3, &TPianoGraph::octRadio1, {{D, 3}, {E, 5}}, {{E, 5}}, 12},
    };
    for (const auto &c : cases) {
        // The starting radio is chosen while nothing plays, and the marks are set only afterwards,
        // so just the second radio change can move them.
        storeplay = false;
        (pg->*c.from)->setChecked(true);
        ownedMain = newlist();
        mainst = ownedMain;
        storeplay = true;
        for (auto [pc, s] : c.marks)
            keypos[pc]->marked[s] = true;
        (pg->*c.to)->setChecked(true);
        EXPECT_EQ(flags(true), c.expect) << c.what;
        EXPECT_EQ(pg->moct, c.moct) << c.what;
        resetAll();
    }
}

// The three blocks differ in one condition each, and resetAll separates them so that marks and
// player state do not carry over.
TEST_F(KeyboardTest, OctaveRadiosLeaveOrClearMarksByPlayerState)
{
    keypos[D]->marked[5] = true;
    pg->octRadio1->setChecked(true);
    EXPECT_EQ(flags(true), (Keys{{D, 5}})) << "nothing plays: marks stay";

    resetAll();
    playMain({}, 96);
    pg->MoveVoiced->setEnabled(false);
    keypos[D]->marked[5] = true;
    pg->octRadio1->setChecked(true);
    EXPECT_EQ(flags(true), (Keys{{D, 5}})) << "Move Vc disabled: marks stay";

    resetAll();
    playMain({}, 96);
    mp->keyplaying->setChecked(true);
    keypos[D]->marked[5] = true;
    pg->octRadio3->setChecked(true);
    EXPECT_TRUE(flags(true).empty()) << "the Player draws the keys: marks go";
}

// Holding Acc must freeze its own octave only, while the others, the player's two copies included,
// follow the radio.
TEST_F(KeyboardTest, OctaveRadiosSetEveryOctaveThatIsNotOnHold)
{
    pg->holdacc = true;
    pg->trigaccf = true;
    // Filled wider than the range expected afterwards, so the checks on both sides of an edge, 52
    // and 53 or 113 and 114, show exactly where the set is cut.
    for (int n = 20; n <= 120; ++n)
        pg->trigacc2.add(n);
    pg->octRadio1->setChecked(true);
    EXPECT_EQ(pg->moct, 12);
    EXPECT_EQ(pg->mocttr, 12);
    EXPECT_EQ(pg->moctlp, 12);
    EXPECT_EQ(pg->moctac, 0) << "Acc on Hold";
    EXPECT_EQ(mp->mocttmp, 12);
    EXPECT_EQ(mp->mocttmp2, 12);
    EXPECT_FALSE(pg->trigacc2.has(52));
    EXPECT_TRUE(pg->trigacc2.has(53));
    EXPECT_TRUE(pg->trigacc2.has(113));
    EXPECT_FALSE(pg->trigacc2.has(114));
    pg->octRadio3->setChecked(true);
    EXPECT_EQ(pg->moct, -12);
    EXPECT_TRUE(pg->trigacc2.has(87));
    EXPECT_FALSE(pg->trigacc2.has(88));
    // The handler gets a null sender, so the help object has to come from the window's own radio.
    pg->octRadio1MouseEnter(nullptr);
    EXPECT_EQ(mp->globhelpobj, pg->octRadio1);
}

// The window as the program's start leaves it: the fixture puts back whatever the other tests
// changed, so this holds in any order.
class KeyboardStart : public KeyboardTest {};

TEST_F(KeyboardStart, StartState)
{
    EXPECT_EQ(pg->Caption(), "-") << "until a chord is named";
    EXPECT_TRUE(pg->offplay);
    EXPECT_TRUE(pg->pkeepposition->Checked());
    EXPECT_EQ(pg->pianochan, 4);
    // Channel n is bit n, with bit 0 unused, so this is the bit of the start channel 4.
    EXPECT_EQ(pg->pbendchans, 1u << 4);
    EXPECT_EQ(pg->keydis, 180);
    EXPECT_EQ(pg->lastneckpos, 180);
    EXPECT_EQ(pg->neckpos, 360);
    EXPECT_EQ(pg->hisi, 1);
    EXPECT_EQ(pg->sthisi, 1);
    EXPECT_TRUE(hisready);
    EXPECT_TRUE(pg->allnumsset.has(30) && pg->allnumsset.has(100));
    EXPECT_FALSE(pg->allnumsset.has(29) || pg->allnumsset.has(101));
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(pg->onpt[i], 30);
        EXPECT_EQ(pg->onptloop2[i], 30);
        EXPECT_EQ(pg->distonpt[i], 1);
    }
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(pg->distar3[i], i);
        EXPECT_EQ(pg->ptaccdistar[i], i);
        EXPECT_EQ(pg->distar2[i], i);
        // The second half repeats the first: entries 6 to 10 hold 1 to 5 again.
        EXPECT_EQ(pg->distar2[i + 5], i);
    }
    EXPECT_EQ(pg->chnopt[16], 20);
    // Bits 1 to 16 without bit 10: 131070 - 1024 = 130046, that is, every channel but 10.
    EXPECT_EQ(pg->trigchans, 130046u);
    EXPECT_EQ(pg->holdchnlp, 4);
    EXPECT_DOUBLE_EQ(pg->xt, 0.59);
    EXPECT_DOUBLE_EQ(pg->accconst, 4.0);
    EXPECT_EQ(pg->repttrigconst, -1);
    EXPECT_EQ(pg->ct, -1);
    EXPECT_TRUE(pg->p1 && pg->p5 && pg->trigchano && pg->mbelow && pg->playvconlyflg);
    EXPECT_FALSE(pg->holdacc || pg->trigaccf || pg->MouseD2);
    // Stops the test on a null list, because the next line counts its nodes. The list must exist
    // from the start, though empty.
    ASSERT_NE(pg->mfcopst, nullptr);
    EXPECT_EQ(listcount(pg->mfcopst), 0);
    EXPECT_EQ(pg->fillbut->Caption(), "ST");
    EXPECT_TRUE(pg->octRadio2->Checked());
    EXPECT_TRUE(pg->setmain->Checked());
}

// Besides checking the caption, this rewrites keyboard.png in the source tree on each run.
TEST_F(KeyboardTest, ScreenshotWithAChordShown)
{
    genswitch::play(true);
    show(classes({D, Fs, A}));
    pg->notplayeddn(4);  // marks the keys it sounds
    pg->setformname(1);
    pg->notplayedup(4);
    pg->Show();
    // Lets the pending show and paint events run before the picture is taken.
    processEvents();
    QImage img = grabForm(*pg);
    ASSERT_FALSE(img.isNull());
    // QImage::save does not create missing folders, so the folder has to exist first.
    QDir().mkpath(QV_SOURCE_DIR "/screenshots");
    EXPECT_TRUE(img.save(QV_SOURCE_DIR "/screenshots/keyboard.png"));
    // The spaces are part of the caption and are compared exactly.
    EXPECT_EQ(pg->Caption(), "D   M ");
    pg->Hide();
}
