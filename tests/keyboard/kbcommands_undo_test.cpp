// The keyboard view's snapshot and "Undo" button, and the channel replace by chord as the
// chord lists and the "Replace" button reach it, on the running program.
#include "KbFixture.h"

#include "generator/GenLinks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <functional>
#include <string>

namespace {

struct Nt {
    int t, num;
    bool on;
    int ch = 1;
    bool operator==(const Nt &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Nt &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

class KbUndo : public KeyboardTest {
public:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        mp->redo->setChecked(true);
        mp->expand->setChecked(false);
        pg->loopnumbu = 0;
        pg->snaplist = nullptr;
        pg->undonum = 0;
    }
    std::vector<Nt> list(midifpointer head = nullptr) const
    {
        std::vector<Nt> v;
        for (midifpointer p = head ? head : mainst; p && p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
    void TearDown() override
    {
        freelist(ownedOther);
        ownedOther = nullptr;
        KeyboardTest::TearDown();
    }
    midifpointer ownedOther = nullptr;
    void undo(TMouseButton b = mbLeft)
    {
        pg->undo2MouseDown(pg->undo2, b, {}, 0, 0);
        if (b == mbLeft)
            pg->undo2Click(pg->undo2);
        pg->undo2MouseUp(pg->undo2, b, {}, 0, 0);
    }
};

TEST_F(KbUndo, UndoAndRedoAlternateTheListAndItsLoopLength)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    pg->Cop2chan();
    mainst->midinum = 62;
    mainst->link->midinum = 62;
    appendnode(mainst, midiftype{});  // the edit grew the list
    mainloop = 48;
    undo();
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 60, true}, {10, 60, false}}));  // cut to the snapshot
    EXPECT_EQ(mainloop, 96);
    EXPECT_TRUE(storeplay);
    undo();  // "Redo": the edit comes back
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 62, true}, {10, 62, false}, {0, 0, false, 0}}));
    EXPECT_EQ(mainloop, 48);
    undo();
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 60, true}, {10, 60, false}}));
}

// "Mv Tm" keeps the Main Repeat Count's counts as it found them; Undo puts them back while the
// count runs, and leaves them alone when it does not.
TEST_F(KbUndo, MvTmUndoRestoresTheRepeatCounts)
{
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting);
        playMain({{0, 60, 1}, {10, 60, 0}}, 96);
        mp->repeatbool = counting;
        mp->repeatar.fill(2);
        mp->repeatar[5] = 7;
        mp->repeatar[250] = 4;
        pg->tmonpnt->setChecked(true);
        mp->repeatar[5] = 9;
        mp->repeatar[250] = 3;
        pg->undo2Click(pg->undo2);
        EXPECT_EQ(mp->repeatar[5], counting ? 7 : 9);
        EXPECT_EQ(mp->repeatar[250], counting ? 4 : 3);
        EXPECT_FALSE(pg->tmonpnt->Checked());
        mp->repeatbool = false;
        mp->repeatar.fill(2);
        mp->repeatartmp.fill(0);
    }
}

TEST_F(KbUndo, WithoutRedoTheSnapshotStaysAndTheLengthsStillSwap)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    mp->redo->setChecked(false);
    pg->Cop2chan();
    mainst->midinum = 62;
    mainloop = 48;
    undo();
    EXPECT_EQ(mainst->midinum, 60);
    EXPECT_EQ(mainloop, 96);
    mainst->midinum = 64;
    undo();
    EXPECT_EQ(mainst->midinum, 60);  // the same snapshot again
    EXPECT_EQ(mainloop, 48);         // the lengths swap on every undo
}

TEST_F(KbUndo, GatesAndTheListTheSnapshotCameFrom)
{
    struct Case {
        std::string what;
        std::function<void(KbUndo &)> between;  // after the snapshot and the edit
        bool restored;
    };
    const std::vector<Case> cases = {
        {"plain", [](KbUndo &) {}, true},
        {"paused: restored, and play resumes", [](KbUndo &) { storeplay = false, playpause = true; }, true},
        {"nothing plays: nothing written", [](KbUndo &) { storeplay = false; }, false},
        {"the radios changed to Acc", [](KbUndo &) { PianoGraph->setacc->setChecked(true); }, false},
        {"another list plays", [](KbUndo &t) {
             t.ownedOther = newlist();
             appendnode(t.ownedOther, midiftype{});
             mainst = t.ownedOther;
         }, false},
    };
    for (const Case &c : cases) {
        freelist(ownedMain);
        playMain({{0, 60, 1}, {10, 60, 0}}, 96);
        midifpointer own = mainst;
        pg->Cop2chan();
        own->midinum = 62;
        c.between(*this);
        undo();
        EXPECT_EQ(own->midinum, c.restored ? 60 : 62) << c.what;
        if (c.restored) {
            EXPECT_TRUE(storeplay) << c.what;
        }
        storeplay = playpause = false;
        pg->setmain->setChecked(true);
        mainst = ownedMain;
        freelist(ownedOther);
        ownedOther = nullptr;
    }
    // A snapshot asked for while nothing plays is not taken: the older one stays.
    freelist(ownedMain);
    playMain({{0, 60, 1}}, 96);
    pg->Cop2chan();
    storeplay = false;
    mainst->midinum = 64;
    pg->Cop2chan();
    storeplay = true;
    undo();
    EXPECT_EQ(mainst->midinum, 60);
}

TEST_F(KbUndo, LoopLengthGoesToThePlayingSlotOnly)
{
    playMain({{0, 60, 1}}, 96);
    mp->samSpin->setValue(4);
    mp->buttnon = 0;
    mp->loopnums.fill(7);
    pg->Cop2chan();
    mainloop = 48;
    undo();
    EXPECT_EQ(mainloop, 96);
    EXPECT_EQ(mp->numinloop, 24);  // no + 1
    for (int i = mp->loopnums.low(); i <= mp->loopnums.high(); ++i)
        ASSERT_EQ(mp->loopnums[i], 7) << i;  // no slot plays: none written
    mp->buttnon = 3;
    undo();
    EXPECT_EQ(mp->loopnums[3], 48);
}

TEST_F(KbUndo, RightClickRestoresTheSelectedChannelsAndSwapsBack)
{
    playMain({{0, 60, 1}, {5, 62, 1}, {20, 64, 1}}, 96);
    mainst->link->midichan = 2;
    mp->chanset = chanset32{1} << 1;
    mp->atloopSpin->setValue(0);
    pg->Cop2chan();
    for (midifpointer n = mainst; n->link; n = n->link)
        n->midinum += 1;
    undo(mbRight);
    // channel 1 within 1..mainloop: the note at tick 0 is outside, channel 2 not selected
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 61, true}, {5, 63, true, 2}, {20, 64, true}}));
    EXPECT_EQ(pg->fromvar, 1);
    EXPECT_EQ(pg->tovar, 96);
    undo(mbRight);
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 61, true}, {5, 63, true, 2}, {20, 65, true}}));
}

TEST_F(KbUndo, MiddleClickOnlyTakesASnapshot)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    pg->Cop2chan();
    mainst->midinum = 62;
    mem->clearSent();
    undo(mbMiddle);
    EXPECT_EQ(mainst->midinum, 62);
    EXPECT_TRUE(sent().empty());
    mainst->midinum = 64;
    undo();
    EXPECT_EQ(mainst->midinum, 62);  // the middle click's snapshot
}

TEST_F(KbUndo, AddRemoveNoteTogglesInTheMainRepeatSet)
{
    playMain({{0, 60, 1}}, 96);
    mp->repeatbool = true;
    pg->Store->setCaption("Add/R.C.");
    pg->undonum = 62;
    mp->repeatkps.reset();
    undo(mbRight);
    EXPECT_TRUE(mp->repeatkps.test(62));
    undo(mbRight);
    EXPECT_FALSE(mp->repeatkps.test(62));
    pg->Store->setCaption("Add/Rmv");
}

// ---------------------------------------------------------------- the replace on the program

class KbReplace : public KbUndo {
public:
    void SetUp() override
    {
        KbUndo::SetUp();
        mp->loopfromvar = 0;
        mp->looptovar = 96;
        mp->chanset = ALLBUT10;
    }
    void triad()
    {
        // C E G on channel 1, each ended 10 ticks later
        playMain({{0, 60, 1}, {0, 64, 1}, {0, 67, 1}, {10, 60, 0}, {10, 64, 0}, {10, 67, 0}}, 96);
        for (midifpointer n = mainst; n->link; n = n->link) {
            n->midimoveud = true;
            n->midinote = int16_t(noteClass(n->midinum));  // labelled as the storing code does
        }
    }
};

TEST_F(KbReplace, ChordTakesThePlaceOfTheClassesPlayed)
{
    triad();
    pg->AllChannel(true, classes({C, F, A}));
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 60, true}, {0, 65, true}, {0, 69, true}, {10, 60, false}, {10, 65, false},
                                       {10, 69, false}}));
}

TEST_F(KbReplace, NothingWhileThePlayerIsOffOrPlayerTwoIsActive)
{
    for (int k = 0; k < 2; ++k) {
        freelist(ownedMain);
        triad();
        if (k == 0)
            storeplay = false;
        else
            p2active = true;
        pg->AllChannel(true, classes({C, F, A}));
        EXPECT_EQ(mainst->link->midinum, 64) << k;
        p2active = false;
    }
}

TEST_F(KbReplace, ReplaceButtonWithMarkedKeysDealsThemOutAndUndoBringsTheOldNotesBack)
{
    triad();
    keypos[F]->marked[5] = true;   // the F of row 5
    keypos[A]->marked[5] = true;
    const int f = TPianoGraph::rownote(F, 5), a = TPianoGraph::rownote(A, 5);
    pg->AllChannelsClick(pg->replacebut);
    EXPECT_EQ(list(), (std::vector<Nt>{{0, f, true}, {0, a, true}, {0, f, true}, {10, f, false}, {10, a, false},
                                       {10, f, false}}));
    pg->undo2Click(pg->undo2);
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 60, true}, {0, 64, true}, {0, 67, true}, {10, 60, false}, {10, 64, false},
                                       {10, 67, false}}));
}

TEST_F(KbReplace, AtLoopReplacesTheSectionAndEndsTheOldNotes)
{
    triad();
    show(classes({C, F, A}));
    pg->patloop->setChecked(true);
    mp->atloopSpin->setValue(0);
    mp->lastl = 1;
    mp->numinloop = 24;
    for (int n : {60, 64, 67})
        mp->mainnotes.strike(n, 90, 1);  // the loop sounds the triad
    mem->clearSent();
    pg->AllChannelsClick(pg->StoretoChannelPlaying1);
    EXPECT_EQ(list(), (std::vector<Nt>{{0, 60, true}, {0, 65, true}, {0, 69, true}, {10, 60, false}, {10, 65, false},
                                       {10, 69, false}}));
    // the old E and G ended on channel 1, once each through the loop's record (the pairing
    // after the replace finds them ended)
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x80, 64, 0}, {0x80, 67, 0}}));
    mp->mainnotes.endall();
    EXPECT_TRUE(storeplay);
    pg->patloop->setChecked(false);
}

TEST_F(KbUndo, ScreenshotsWithUndoAndReplaceInADarkAndALightSkin)
{
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    QDir().mkpath(QV_SOURCE_DIR "/screenshots");
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        pg->Show();
        processEvents();
        // Both buttons inside the window, beside the row's others and over none of them.
        for (TControl *c : std::initializer_list<TControl *>{pg->undo2, pg->replacebut}) {
            EXPECT_LE(c->Left() + c->Width(), pg->ClientWidth()) << c->Name();
            EXPECT_GE(c->Left(), pg->frtbd->Left() + pg->frtbd->Width()) << c->Name();
            EXPECT_EQ(c->Top(), pg->frtbd->Top()) << c->Name();
        }
        EXPECT_GE(pg->replacebut->Left(), pg->undo2->Left() + pg->undo2->Width());
        const QImage img = grabForm(*pg);
        EXPECT_TRUE(img.save(QString(QV_SOURCE_DIR "/screenshots/keyboard_undo_replace_") +
                             QString(skin).replace(' ', '_') + ".png"));
        pg->Hide();
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

}  // namespace

// After an undo the on-point edit boxes go off: every one of "Mute", "Oct", "Velo", "Note Len",
// but of the move boxes only the first checked, so a second undo can take the next. The press
// on "Undo" also unchecks the player's Acc "Expand".
TEST_F(KbUndo, UndoUnchecksTheEditBoxesAndTheFirstMoveBox)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    pg->Cop2chan();
    // All at once, which their own clicks would not leave.
    for (TCheckBox *b : {pg->plussoff, pg->Oct, pg->vol, pg->NoteLength, pg->mvonpnt, pg->tmonpnt, pg->Chnonpnt}) {
        b->setEnabled(true);
        setQuietly(b, true);
    }
    mp->accexpand->setChecked(true);
    undo();
    for (TCheckBox *b : {pg->plussoff, pg->Oct, pg->vol, pg->NoteLength})
        EXPECT_FALSE(b->Checked()) << b->Caption();
    EXPECT_FALSE(pg->mvonpnt->Checked());
    EXPECT_TRUE(pg->tmonpnt->Checked());
    EXPECT_TRUE(pg->Chnonpnt->Checked());
    EXPECT_FALSE(mp->accexpand->Checked());
    undo();
    EXPECT_FALSE(pg->tmonpnt->Checked());
    EXPECT_TRUE(pg->Chnonpnt->Checked());
}
