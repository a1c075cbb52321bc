// Player 1's replace group on the running program: the "List/Transpose" switch, the selector
// transposing a playing loop, the mode selector and "Replace", the chromatic spread, and the
// clock held off the list while any of them rewrites it.
#include "EditsFixture.h"

#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player/Transforms.h"
#include "player/ListEdits.h"

#include <functional>

namespace {

class Replace : public Edits {
protected:
    void SetUp() override
    {
        Edits::SetUp();
        unlist();
        for (TCheckBox *b : {replacegroup->arrange, replacegroup->downrepl, replacegroup->KeepVc, replacegroup->Usechans})
            b->setChecked(false);
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->arrow = false;
        replacegroup->modeSpin->setValue(0);
        replacegroup->modeSpined = false;
        replacegroup->modeSp = 0;
        replacegroup->Distrib45 = false;
        mp->playchanspin->setValue(0);
        Generate->docopchan = true;
        play({{10, 60, true}, {20, 60, false}, {30, 64, true, 2}, {40, 64, false, 2}, {50, 67, true, 10},
              {60, 67, false, 10}},
             96);
        mp->loopfromvar = 0;
        mp->looptovar = 96;
    }
    void TearDown() override
    {
        edits::rewriting = nullptr;
        unlist();
        Edits::TearDown();
    }
    // The box runs its handler when its state changes.
    void listmode()
    {
        if (mp->listspin->Checked())
            mp->listspinClick(nullptr);
        else
            mp->listspin->setChecked(true);
    }
    void unlist()
    {
        if (mp->listspin->Checked())
            mp->listspin->setChecked(false);
        else
            mp->listspinClick(nullptr);
    }
};

TEST_F(Replace, ListTransposeSwitchesTheSelectorAndTheGroup)
{
    listmode();
    EXPECT_EQ(replacegroup->TransSpin->MinValue(), 0);
    EXPECT_EQ(replacegroup->TransSpin->MaxValue(), 550);
    EXPECT_EQ(replacegroup->Label22->Caption(), "List");
    EXPECT_TRUE(replacegroup->excute->Enabled());
    EXPECT_TRUE(replacegroup->arrange->Enabled());
    EXPECT_TRUE(replacegroup->downrepl->Enabled());
    EXPECT_TRUE(replacegroup->modeSpin->Visible());
    EXPECT_TRUE(mp->chglb);

    replacegroup->TransSpin->setValue(7);
    unlist();
    EXPECT_EQ(replacegroup->TransSpin->MinValue(), -12);
    EXPECT_EQ(replacegroup->TransSpin->MaxValue(), 12);
    EXPECT_EQ(replacegroup->TransSpin->Value(), 0);
    EXPECT_EQ(replacegroup->lastlist, 7);
    EXPECT_EQ(mp->translast, 0);
    EXPECT_EQ(replacegroup->Label22->Caption(), "Transpose");
    EXPECT_FALSE(replacegroup->excute->Enabled());
    EXPECT_FALSE(replacegroup->arrange->Enabled());
    EXPECT_FALSE(replacegroup->modeSpin->Visible());
    // The list mode came back to its row, and the selection of rows moves no note.
    listmode();
    EXPECT_EQ(mp->translast, 7);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}, {30, 64, true, 2}, {40, 64, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
}

TEST_F(Replace, SelectorTransposesTheSelectedChannelsAtOnce)
{
    const std::vector<Bytes> reset = resetBlock();
    replacegroup->TransSpin->setValue(1);
    std::vector<Bytes> want = reset;
    want.push_back(off(1, 60));
    want.push_back(off(2, 64));
    want.insert(want.end(), reset.begin(), reset.end());
    EXPECT_EQ(sent(), want);
    for (int v = 2; v <= 12; ++v)
        replacegroup->TransSpin->setValue(v);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 72, true}, {20, 72, false}, {30, 76, true, 2}, {40, 76, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_TRUE(replacegroup->transpused);
    EXPECT_EQ(mp->translast, 12);
    // Back down in one step of 12.
    replacegroup->TransSpin->setValue(0);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
}

TEST_F(Replace, SelectorRefusals)
{
    const std::vector<E> before = list(mainst);
    struct Case {
        const char *name;
        std::function<void()> prep;
    };
    const std::vector<Case> cases = {
        {"nothing plays", [] { storeplay = false; }},
        {"a change from another window", [this] { mp->chglb = false; }},
    };
    for (const Case &c : cases) {
        c.prep();
        replacegroup->TransSpin->setValue(5);
        EXPECT_EQ(list(mainst), before) << c.name;
        storeplay = true;
        mp->chglb = true;
        replacegroup->TransSpin->setValue(0);  // no difference to the last handled value: nothing moves
    }
}

TEST_F(Replace, ModeSelectorArmsTheStepForReplace)
{
    listmode();
    replacegroup->modeSpin->setValue(3);
    EXPECT_TRUE(replacegroup->modeSpined);
    EXPECT_EQ(replacegroup->modeSp, 1);
    replacegroup->modeSpin->setValue(0);
    EXPECT_FALSE(replacegroup->modeSpined);
    EXPECT_EQ(replacegroup->modeSp, 0);
    replacegroup->arrange->setChecked(true);
    replacegroup->modeSpin->setValue(2);
    EXPECT_FALSE(replacegroup->modeSpined);  // "Distribute/Mode" replaces by nearest moves instead
}

TEST_F(Replace, ReplaceRunsThePendingModeStepOverAllChannelsWithSelectAll)
{
    listmode();
    mp->chanset = chanset32{1} << 1;
    replacegroup->Usechans->setChecked(true);
    replacegroup->modeSpin->setValue(3);  // odd: up
    replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 61, true}, {20, 61, false}, {30, 65, true, 2}, {40, 65, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_FALSE(replacegroup->modeSpined);
    EXPECT_TRUE(mp->sncrep->Enabled());
    EXPECT_EQ(mp->chanset, chanset32{1} << 1);  // the user's selection again
    // Without a pending step and with no list window in front nothing moves.
    replacegroup->Usechans->setChecked(false);
    replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));
}

TEST_F(Replace, ReplaceDoesNothingInTransposeModeOrWhileNothingPlays)
{
    replacegroup->modeSpined = true;
    replacegroup->excuteClick(nullptr);  // transpose mode
    listmode();
    storeplay = false;
    replacegroup->modeSpined = true;
    replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
}

TEST_F(Replace, ChromaticSpreadAlternatesItsOuterColumns)
{
    mp->chanset = (chanset32{1} << 1) | (chanset32{1} << 2);
    transforms::reclass(mainst, mainloop, false);  // each note's own class picks its voicing row
    replacegroup->distributeClick(nullptr);
    // 60 (C) and 64 (E) sit in the voicing's column 5: D and D# of that octave.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 62, true}, {20, 62, false}, {30, 63, true, 2}, {40, 63, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_TRUE(replacegroup->Distrib45);
    replacegroup->Distribut2Click(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));  // C# below D
    EXPECT_FALSE(replacegroup->Distrib45);
    storeplay = false;
    replacegroup->distributeClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));
}

TEST_F(Replace, FitIntoAChordMovesTheNearestNotesAndLeavesThePlayFlagSet)
{
    pcset d = 0;
    pcAdd(d, 1);
    storeplay = false;
    replacegroup->arange(d);
    EXPECT_TRUE(storeplay);
    // 60 and 64 lie 2 from D (62); channel 10 is not selected.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 62, true}, {20, 62, false}, {30, 62, true, 2}, {40, 62, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
}

TEST_F(Replace, FlipsMirrorTheSelectedChannelsForTheChosenKey)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int first, second;  // the new pitches of the channel 1 and channel 2 notes
    };
    const std::vector<Case> cases = {
        {"Flip 1", [] { replacegroup->negharmClick(nullptr); }, 55, 63},
        {"Flip 1 right: partial", [] { replacegroup->negharmMouseUp(nullptr, mbRight, {}, 0, 0); }, 55, 63},
        {"Flip 2", [] { replacegroup->InvertClick(nullptr); }, 64, 72},
        {"Flip 2 right", [] { replacegroup->invertMouseUp(nullptr, mbRight, {}, 0, 0); }, 88, 84},
    };
    replacegroup->neglist2->setItemIndex(0);
    replacegroup->neglist2Change(nullptr);
    for (const Case &c : cases) {
        mainst->midinum = mainst->link->midinum = 60;
        mainst->link->link->midinum = mainst->link->link->link->midinum = 64;
        c.act();
        EXPECT_EQ(list(mainst), (std::vector<E>{{10, c.first, true}, {20, c.first, false}, {30, c.second, true, 2},
                                                {40, c.second, false, 2}, {50, 67, true, 10}, {60, 67, false, 10}}))
            << c.name;
    }
    replacegroup->neglist2->setItemIndex(1);
    replacegroup->neglist2Change(nullptr);
    EXPECT_EQ(Form1->negh[1], 6);  // key C#: D flips to F#
    EXPECT_EQ(replacegroup->idd, 1);
    replacegroup->neglist2->setItemIndex(0);
    replacegroup->neglist2Change(nullptr);
    EXPECT_EQ(Form1->negh[1], 4);
}

// Every transform holds the clock while it rewrites the list, and lets it run again after.
struct Action {
    const char *name;
    std::function<void(Tmidiplayer *)> act;
};
class ReplaceClock : public Replace, public ::testing::WithParamInterface<Action> {};

TEST_P(ReplaceClock, TickCannotRunWhileTheListIsRewritten)
{
    mp->Timer1->setEnabled(true);
    int rewrites = 0, open = 0;
    edits::rewriting = [&] {
        ++rewrites;
        open += mp->Timer1->Enabled();
    };
    GetParam().act(mp);
    edits::rewriting = nullptr;
    EXPECT_GT(rewrites, 0);
    EXPECT_EQ(open, 0);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(ClockHold::depth(), 0);
}

const Action actions[] = {
    {"Transpose", [](Tmidiplayer *) { replacegroup->TransSpin->setValue(2); }},
    {"ModeStep",
     [](Tmidiplayer *m) {
         if (!m->listspin->Checked())
             m->listspin->setChecked(true);
         replacegroup->modeSpin->setValue(1);
         replacegroup->modego2();
     }},
    {"ReplaceWithModeStep",
     [](Tmidiplayer *m) {
         if (!m->listspin->Checked())
             m->listspin->setChecked(true);
         replacegroup->modeSpin->setValue(1);
         replacegroup->excuteClick(nullptr);
     }},
    {"FitIntoAChord", [](Tmidiplayer *) { replacegroup->arange(pcset(1u << 1)); }},
    {"ChromaticUp", [](Tmidiplayer *) { replacegroup->distributeClick(nullptr); }},
    {"FlipOne", [](Tmidiplayer *) { replacegroup->negharmClick(nullptr); }},
    {"FlipTwo", [](Tmidiplayer *) { replacegroup->InvertClick(nullptr); }},
};
INSTANTIATE_TEST_SUITE_P(Transforms, ReplaceClock, ::testing::ValuesIn(actions),
                         [](const ::testing::TestParamInfo<Action> &i) { return std::string(i.param.name); });

}  // namespace
