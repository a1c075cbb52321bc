// The keyboard view's handlers on the running program: the time and channel edit of a pointer
// step, the wheel, "Mv Vc", "Acc Repl Tm", "KP" and the computer keyboard.
#include "KbFixture.h"
#include "common/GridReset.h"

#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/OnPointControls.h"
#include "player2/ZPlayerUnit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class OnPointCommands : public KeyboardTest {
protected:
    midifpointer acc = nullptr;
    void SetUp() override
    {
        KeyboardTest::SetUp();
        // The played keys fit to the Grid's chord, which keyboard edits of earlier tests set.
        resetgrid();
        kbonpoint::time() = OnPointTimeState{};
        pg->tmonlyset.reset();
        pg->tm5onlyset.reset();
        pg->gnnumset.clear();
        pg->mvinc = 0;
    }
    void TearDown() override
    {
        if (mp->mfsustst == acc)
            mp->mfsustst = nullptr;
        freelist(acc);
        for (TCheckBox *b : {pg->tmonpnt, pg->Chnonpnt, pg->vol, pg->mvonpnt, pg->contain})
            b->setChecked(false);
        kbonpoint::time() = OnPointTimeState{};
        pg->tmonlyset.reset();
        Form1->S2->setChecked(true);
        KeyboardTest::TearDown();
    }
    // Every node of the Main list marked for the edits, captured at its pitch.
    void arm()
    {
        for (midifpointer n = mainst; n->link; n = n->link) {
            n->midimove = n->midimoveud = true;
            n->tmpnum = n->midinum;
            n->onptgroup = 1;
        }
    }
};

TEST_F(OnPointCommands, PointerStepMovesTheNoteToTheNextChannelWithItsNoteOff)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    arm();
    mp->chanset = (1u << 1) | (1u << 5);
    setQuietly(pg->Chnonpnt, true);  // the step alone, over the hand-made marks
    pg->tmonlyset.set(4);
    kbonpoint::time().chns = 1u << 5;
    pg->gnnumset.add(60);
    pg->pchgreater = false;
    mp->mainnotes.strike(60, 90, 1);  // the loop sounds the note
    mem->clearSent();
    int Y = 80;
    pg->mvtmonpnt(1, 0, Y, 0);
    EXPECT_EQ(mainst->midichan, 5);
    EXPECT_EQ(mainst->link->midichan, 5);
    // The old pitch goes silent on the old channel, through the loop's record; the new channel
    // does not sound it, so no release goes out there.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x80, 60, 0}}));
}

TEST_F(OnPointCommands, PointerStepMovesTheNoteToTheNextCapturedTime)
{
    playMain({{20, 60, 1}, {30, 60, 0}}, 96);
    arm();
    mp->chanset = 1u << 1;
    setQuietly(pg->tmonpnt, true);  // the step alone, over the hand-made marks
    pg->tmonlyset.set(50);
    pg->gnnumset.add(60);
    int Y = 80;
    pg->mvtmonpnt(1, 0, Y, 0);
    EXPECT_EQ(mainst->miditime, 50);
    EXPECT_EQ(mainst->link->miditime, 60);
}

TEST_F(OnPointCommands, WheelNotchEditsOncePerTickAndRestartsTheClock)
{
    playMain({{0, 60, 1}, {10, 62, 1}, {20, 64, 1}}, 96);
    arm();
    mp->chanset = 1u << 1;
    const noteset keeporig = pianoroll->orig;
    pianoroll->orig = notes({60});
    pg->maxcint = 2;
    pg->mbelow = true;
    pg->vol->setChecked(true);
    mp->Timer1->setEnabled(false);
    mp->arpseqtim = mp->lastarpseqtim + 1;
    kbonpoint::FormMouseWheelUp(*pg, TShiftState{});
    EXPECT_EQ(mainst->vol, 5);
    kbonpoint::FormMouseWheelUp(*pg, TShiftState{});  // the same tick: nothing
    EXPECT_EQ(mainst->vol, 5);
    // The notch starts the clock, also when it was stopped before.
    EXPECT_TRUE(mp->Timer1->Enabled());
    mp->Timer1->setEnabled(false);
    // Over a spin edit the wheel turns the spin only.
    pg->intspin->OnMouseEnter(pg->intspin);
    ++mp->arpseqtim;
    kbonpoint::FormMouseWheelUp(*pg, TShiftState{});
    EXPECT_EQ(mainst->vol, 5);
    pg->intspin->OnMouseLeave(pg->intspin);
    EXPECT_FALSE(pg->spinused);
    // Shift zooms instead, once per tick.
    const int w = pg->Width();
    ++mp->arpseqtim;
    kbonpoint::FormMouseWheelDown(*pg, TShiftState(ssShift));
    EXPECT_EQ(pg->Width(), w * 95 / 100);
    EXPECT_EQ(mainst->vol, 5);
    pg->setWidth(w);
    pianoroll->orig = keeporig;
}

TEST_F(OnPointCommands, MvVcArmsCapturesAndGroupsTheChosenList)
{
    playMain({{0, 60, 1}, {5, 60, 0}, {10, 62, 1}}, 96);
    mp->chanset = 1u << 1;
    int pc = 0, col = 0;
    for (int c = 1; c <= 12 && !pc; ++c)
        for (int o = 3; o <= 6 && !pc; ++o)
            if (LayoutForm->plonums[c][o].note == 60)
                pc = c, col = o;
    ASSERT_NE(pc, 0);
    keypos[pc]->marked[col] = true;
    pg->FollowOnPoint->setChecked(true);
    pg->rec->setEnabled(false);
    pg->mvonpnt->setChecked(true);
    EXPECT_TRUE(pg->rec->Enabled());
    EXPECT_FALSE(pg->FollowOnPoint->Checked());
    EXPECT_EQ(pg->maxcint, 1);
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{60, 62}));
    EXPECT_EQ(pg->butmvcnt, 1);
    EXPECT_TRUE(mainst->midimove);
    EXPECT_TRUE(mainst->link->midimove);
    EXPECT_FALSE(mainst->link->link->midimove);
    EXPECT_EQ(pg->snaplist, mainst);  // the undo snapshot
    pg->tmAll->setChecked(false);
    pg->mvonpnt->setChecked(false);
    EXPECT_TRUE(pg->All1->Checked());
    EXPECT_TRUE(pg->tmAll->Checked());
    EXPECT_FALSE(pg->contain->Enabled());
}

// The marked key whose table note is n: {pitch class, row}.
std::pair<int, int> keyof(int n)
{
    for (int c = 1; c <= 12; ++c)
        for (int o = 3; o <= 6; ++o)
            if (LayoutForm->plonums[c][o].note == n)
                return {c, o};
    return {0, 0};
}

class OnPointCaptures : public OnPointCommands {
protected:
    noteset keeporig;
    void SetUp() override
    {
        OnPointCommands::SetUp();
        keeporig = pianoroll->orig;
        pianoroll->orig = notes({60});
        mp->chanplay = 0;
    }
    void TearDown() override
    {
        pg->plussoff->setChecked(false);
        pg->mbelow = false;
        pianoroll->orig = keeporig;
        OnPointCommands::TearDown();
    }
    // Notes 60, 62, 64 (channels 1, 2, 3) at 0, 10, 20 with their note-offs, a drum note at 5
    // and a note after the loop, which no capture counts.
    void play()
    {
        playMain({{0, 60, 1}, {4, 60, 0}, {5, 36, 1}, {10, 62, 1}, {14, 62, 0},
                  {20, 64, 1}, {24, 64, 0}, {120, 65, 1}},
                 96);
        int chan[] = {1, 1, 10, 2, 2, 3, 3, 1};
        int i = 0;
        for (midifpointer n = mainst; n->link; n = n->link)
            n->midichan = static_cast<uint8_t>(chan[i++]);
        mp->chanset = mp->chansused = 0b1110;
    }
    midifpointer node(int i)
    {
        midifpointer n = mainst;
        while (i-- > 0)
            n = n->link;
        return n;
    }
    void notch()
    {
        pg->mbelow = true;
        mp->arpseqtim = mp->lastarpseqtim + 1;
        kbonpoint::FormMouseWheelUp(*pg, TShiftState{});
    }
};

TEST_F(OnPointCaptures, MvTmTakesChannelAndTimeAndTheWheelTurnsTheTimes)
{
    play();
    auto [pc, row] = keyof(62);
    ASSERT_NE(pc, 0);
    keypos[pc]->marked[row] = true;
    pg->Oct->setEnabled(true);
    pg->Oct->setChecked(true);
    pg->tmonpnt->setChecked(true);
    EXPECT_FALSE(pg->Oct->Checked());
    EXPECT_TRUE(pg->snapto->Enabled());
    EXPECT_EQ(pg->maxcint, 2);
    EXPECT_EQ(pg->cint, 0);
    const auto &ct = kbonpoint::time().cintime;
    ASSERT_EQ(ct.size(), 3u);
    EXPECT_EQ((std::vector<int>{ct[0].chn, ct[0].tm, ct[1].chn, ct[1].tm, ct[2].chn, ct[2].tm}),
              (std::vector<int>{1, 0, 2, 10, 3, 20}));
    // The marked key's nodes are one group, and its note-on's time is the snap target.
    EXPECT_EQ(pg->butmvcnt, 1);
    EXPECT_TRUE(node(3)->midimove && node(4)->midimove);
    EXPECT_FALSE(node(0)->midimove);
    EXPECT_EQ(node(3)->onptgroup, 1);
    EXPECT_EQ(pg->tmonlyset.count(), 1u);
    EXPECT_TRUE(pg->tmonlyset[10]);
    EXPECT_TRUE(pg->tm5onlyset.none());
    // A notch up: each counted note takes the next captured time, its note-off along.
    notch();
    EXPECT_EQ(pg->cint, 1);
    EXPECT_EQ(node(0)->miditime, 10);
    EXPECT_EQ(node(3)->miditime, 20);
    EXPECT_EQ(node(5)->miditime, 0);
    EXPECT_EQ(node(2)->miditime, 5);    // drum
    EXPECT_EQ(node(7)->miditime, 120);  // beyond the loop
    // Unchecked, its companions go off and a later check with one counted note keeps the capture.
    pg->tmonpnt->setChecked(false);
    EXPECT_FALSE(pg->snapto->Enabled());
    EXPECT_FALSE(pg->acctm->Enabled());
}

TEST_F(OnPointCaptures, MvTmWithoutStoredPlayTakesNothing)
{
    play();
    storeplay = false;
    pg->tmonpnt->setChecked(true);
    EXPECT_TRUE(kbonpoint::time().cintime.empty());
    EXPECT_FALSE(mainst->midimoveud);
}

TEST_F(OnPointCaptures, MvChnTakesChannelsAndTheWheelMovesNotesToThem)
{
    play();
    pg->tmonlyset.set(50);
    auto [pc, row] = keyof(64);
    ASSERT_NE(pc, 0);
    keypos[pc]->marked[row] = true;
    pg->Chnonpnt->setChecked(true);
    EXPECT_EQ(pg->maxcint, 2);
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(kbonpoint::time().cintime.empty());
    EXPECT_EQ(node(5)->midioct, 3);  // the channel before any move
    EXPECT_EQ(node(2)->midioct, 10);
    EXPECT_TRUE(node(5)->midimove && node(6)->midimove);
    EXPECT_FALSE(node(3)->midimove);
    EXPECT_EQ(pg->tmonlyset.count(), 1u);
    EXPECT_TRUE(pg->tmonlyset[4]);
    // A right click turns it into the spreading form and back.
    kbonpoint::ChnonpntMouseUp(*pg, mbRight);
    EXPECT_TRUE(pg->distrchans);
    EXPECT_EQ(pg->Chnonpnt->Caption(), "Mv2Chn");
    kbonpoint::ChnonpntMouseUp(*pg, mbRight);
    EXPECT_FALSE(pg->distrchans);
    EXPECT_EQ(pg->Chnonpnt->Caption(), "Mv Chn");
    // A notch up: each counted note moves to the next captured channel with its note-off.
    mem->clearSent();
    notch();
    EXPECT_EQ((std::vector<int>{node(0)->midichan, node(1)->midichan, node(3)->midichan,
                                node(4)->midichan, node(5)->midichan, node(6)->midichan}),
              (std::vector<int>{2, 2, 3, 3, 1, 1}));
    EXPECT_EQ(node(2)->midichan, 10);
    const std::vector<Bytes> s = sent();
    for (const Bytes &off : {Bytes{0x80, 60, 0}, Bytes{0x81, 62, 0}, Bytes{0x82, 64, 0}})
        EXPECT_NE(std::find(s.begin(), s.end(), off), s.end());
}

TEST_F(OnPointCaptures, MuteAloneTakesPitchesAndTheWheelMovesTheSilence)
{
    play();
    node(3)->tmpnum = 62;
    node(3)->midinum = 0;  // muted before
    pg->plussoff->setChecked(true);
    EXPECT_EQ(pg->maxcint, 2);
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{60, 0, 64}));
    EXPECT_TRUE(pg->mutetime->Enabled());
    EXPECT_FALSE(pg->contain->Enabled());
    notch();
    // The silence moves one note on: 60 goes quiet, 62 sounds again, 64 stays.
    EXPECT_EQ(node(0)->midinum, 0);
    EXPECT_EQ(node(0)->tmpnum, 60);
    EXPECT_EQ(node(3)->midinum, 62);
    EXPECT_EQ(node(5)->midinum, 64);
    // With "Mv Vc" checked the box takes no capture of its own.
    pg->plussoff->setChecked(false);
    EXPECT_FALSE(pg->mutetime->Enabled());
    pg->cintar.clear();
    setQuietly(pg->mvonpnt, true);
    pg->plussoff->setChecked(true);
    EXPECT_TRUE(pg->cintar.empty());
    setQuietly(pg->mvonpnt, false);
}

TEST_F(OnPointCaptures, MuteUnderTheSelectionFilterMutesTheSelectedNotes)
{
    play();
    selfilter = true;
    node(0)->proll = node(5)->proll = true;
    pg->plussoff->setChecked(true);
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{60, 62, 64}));
    EXPECT_EQ(node(0)->midinum, 0);
    EXPECT_EQ(node(0)->tmpnum, 60);
    EXPECT_EQ(node(3)->midinum, 62);
    EXPECT_EQ(node(5)->midinum, 0);
}

TEST_F(OnPointCaptures, SelectiveItemsCaptureHarmonyOrRhythmPerChannel)
{
    play();
    node(0)->proll = node(7)->proll = true;
    node(3)->miditime = 251;  // 62 beyond the rhythm's reach
    auto &c = kbonpoint::chan();
    c.sustaroff[2].set(7);
    // Harmony from Main: pitches per channel, drums left out; every note-on's mark cleared.
    pg->Selective[0]->Click();
    EXPECT_TRUE(pg->tmSelective[0]->Checked());
    EXPECT_FALSE(pg->All1->Checked());
    EXPECT_TRUE(c.sustar[1][60] && c.sustar[1][65]);
    EXPECT_TRUE(c.sustar[2][62]);
    EXPECT_TRUE(c.sustar[3][64]);
    EXPECT_TRUE(c.sustar[10].none());
    EXPECT_EQ(c.sustar[1].count(), 2u);
    EXPECT_FALSE(node(0)->proll || node(7)->proll);
    EXPECT_TRUE(c.sustaroff[2][7]);  // harmony keeps the note-off times
    // Rhythm: the times 1..250 only; time 0 and 251 stay out; sustaroff emptied.
    node(0)->proll = node(7)->proll = true;
    pg->tmSelective[2]->Click();
    EXPECT_TRUE(pg->Selective[2]->Checked());
    EXPECT_TRUE(c.sustar[1].count() == 1 && c.sustar[1][120]);
    EXPECT_TRUE(c.sustar[2].none());
    EXPECT_TRUE(c.sustar[3][20]);
    EXPECT_TRUE(c.sustaroff[2].none());
    EXPECT_TRUE(node(0)->proll);   // time 0 not read
    EXPECT_FALSE(node(7)->proll);  // read, mark cleared
    // With "Use Acc for Selective" the Acc list is read and Main's marks stay.
    acc = newlist();
    midiftype a{};
    a.midion = true;
    a.midinum = 50;
    a.midichan = 4;
    a.miditime = 30;
    appendnode(acc, a);
    mp->mfsustst = acc;
    node(7)->proll = true;
    pg->UseAcc->setChecked(true);
    pg->Selective[1]->Click();
    EXPECT_TRUE(c.sustar[4][50]);
    EXPECT_TRUE(c.sustar[1].none());
    EXPECT_TRUE(node(7)->proll);
    pg->UseAcc->setChecked(false);
    pg->All1->setChecked(true);
    pg->tmAll->setChecked(true);
}

TEST_F(OnPointCaptures, MvTmAccTakesTheAccTimesAndTheWheelUsesThem)
{
    play();
    acc = newlist();
    for (auto [t, ch] : {std::pair{30, 2}, {40, 10}, {90, 3}, {200, 2}}) {
        midiftype a{};
        a.midion = true;
        a.midinum = 50;
        a.midichan = static_cast<uint8_t>(ch);
        a.miditime = t;
        appendnode(acc, a)->chaned = true;
    }
    mp->mfsustst = acc;
    pg->tmonpnt->setChecked(true);
    ASSERT_EQ(pg->maxcint, 2);
    pg->acctm->setChecked(true);
    // Every Acc time within the loop is a target; the drum note gives no entry; two entries
    // fill the three places from the start.
    EXPECT_EQ(pg->tmonlyset.count(), 3u);
    EXPECT_TRUE(pg->tmonlyset[30] && pg->tmonlyset[40] && pg->tmonlyset[90]);
    const auto &ct = kbonpoint::time().cintime;
    ASSERT_EQ(ct.size(), 3u);
    EXPECT_EQ((std::vector<int>{ct[0].chn, ct[0].tm, ct[1].chn, ct[1].tm, ct[2].chn, ct[2].tm}),
              (std::vector<int>{2, 30, 3, 90, 2, 30}));
    EXPECT_FALSE(acc->chaned);
    notch();
    EXPECT_EQ(node(0)->miditime, 90);
    EXPECT_EQ(node(3)->miditime, 30);
    EXPECT_EQ(node(5)->miditime, 30);
    // Right click: MIDI-in times; middle click: mutemain.
    kbonpoint::acctmMouseUp(*pg, mbRight);
    EXPECT_TRUE(pg->midiinq);
    EXPECT_EQ(pg->acctm->Caption(), "M.I.");
    kbonpoint::acctmMouseUp(*pg, mbMiddle);
    EXPECT_TRUE(pg->mutemain);
    // Unchecking "Mv Tm" resets both.
    pg->tmonpnt->setChecked(false);
    EXPECT_FALSE(pg->midiinq || pg->mutemain);
    EXPECT_EQ(pg->acctm->Caption(), "Acc");
}

TEST_F(OnPointCaptures, MvVcAccTakesTheAccPitches)
{
    play();
    acc = newlist();
    for (auto [n, ch, t] : {std::array{50, 2, 30}, {36, 10, 40}, {55, 3, 90}, {57, 2, 200}}) {
        midiftype a{};
        a.midion = true;
        a.midinum = static_cast<int16_t>(n);
        a.midichan = static_cast<uint8_t>(ch);
        a.miditime = t;
        appendnode(acc, a);
    }
    mp->mfsustst = acc;
    pg->mvonpnt->setChecked(true);
    ASSERT_EQ(pg->maxcint, 2);
    mp->chanset = 1u << 2;
    pg->accmv->setChecked(true);
    EXPECT_TRUE(pg->contain->Checked());
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{50, 55, 50}));
    EXPECT_EQ(members(pg->mvset), (std::vector<int>{50}));
    // Player 2 owns the tick: its Acc list gives mvset only.
    midifpointer keep = zmidiplayer->mfsustst;
    zmidiplayer->mfsustst = acc;
    p2active = true;
    mp->chanset = 1u << 3;
    pg->cintar = {1, 2, 3};
    pg->accmv->setChecked(false);
    pg->accmv->setChecked(true);
    EXPECT_EQ(pg->cintar, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(members(pg->mvset), (std::vector<int>{55}));
    zmidiplayer->mfsustst = keep;
    p2active = false;
    pg->accmv->setChecked(false);
}

TEST_F(OnPointCaptures, NoteLenByLpAndKpBoxRules)
{
    play();
    pg->tmonpnt->setChecked(true);
    pg->rec->setEnabled(false);
    for (midifpointer n = mainst; n->link; n = n->link)
        n->midimoveud = false;
    pg->NoteLength->setEnabled(true);
    pg->NoteLength->setChecked(true);
    EXPECT_FALSE(pg->tmonpnt->Checked());
    EXPECT_TRUE(pg->rec->Enabled());
    for (midifpointer n = mainst; n->link; n = n->link)
        EXPECT_TRUE(n->midimoveud);
    pg->NoteLength->setChecked(false);
    // "By Lp" takes the time box's companions away and gives them back.
    pg->tmonpnt->setChecked(true);
    pg->acctm->setChecked(true);
    pg->bylp->setChecked(true);
    for (TCheckBox *b : {pg->acctm, pg->tmneg, pg->merget, pg->snapto}) {
        EXPECT_FALSE(b->Checked()) << b->Caption();
        EXPECT_FALSE(b->Enabled()) << b->Caption();
    }
    pg->bylp->setChecked(false);
    EXPECT_TRUE(pg->acctm->Enabled() && pg->snapto->Enabled());
    pg->tmonpnt->setChecked(false);
    // "Kp" with "Mv Chn": the moved marks of the list go.
    pg->Chnonpnt->setChecked(true);
    for (midifpointer n = mainst; n->link; n = n->link)
        n->chaned = true;
    pg->contain->setChecked(true);
    for (midifpointer n = mainst; n->link; n = n->link)
        EXPECT_FALSE(n->chaned);
    pg->contain->setChecked(false);
    kbonpoint::time().ts.fm = 3;
    kbonpoint::ChnonpntMouseUp(*pg, mbRight);
    EXPECT_EQ(kbonpoint::time().ts.fm, 0);
    kbonpoint::ChnonpntMouseUp(*pg, mbRight);
}

TEST_F(OnPointCommands, RecStylesAreChosenOnlyWhileRecIsChecked)
{
    ASSERT_TRUE(pg->SR->Checked());
    pg->Style1->Click();
    EXPECT_TRUE(pg->SR->Checked());
    EXPECT_FALSE(pg->Style1->Checked());
    mp->k1all = true;
    pg->KbLpSnapto->Click();
    EXPECT_FALSE(mp->k1all);
    EXPECT_FALSE(pg->KbLpSnapto->Checked());
    setQuietly(pg->rec, true);
    pg->Style2->Click();
    EXPECT_TRUE(pg->Style2->Checked());
    EXPECT_FALSE(pg->SR->Checked());
    pg->tmonlyset.set(9);
    pg->KbLpSnapto->Click();
    EXPECT_TRUE(pg->KbLpSnapto->Checked());
    EXPECT_TRUE(mp->k1all);
    EXPECT_TRUE(pg->tmonlyset.none());
    setQuietly(pg->rec, false);
    pg->SR->Click();
    mp->k1all = false;
}

TEST_F(OnPointCommands, CounterPointerModeSwitchPlacesBothPointers)
{
    auto rightup = [&] { pg->CntrPt->OnMouseUp(pg->CntrPt, mbRight, {}, 0, 0); };
    ASSERT_EQ(pg->CntrPt->Caption(), "With-");
    pg->CntrPt->OnMouseUp(pg->CntrPt, mbLeft, {}, 0, 0);
    EXPECT_EQ(pg->CntrPt->Caption(), "With-");
    rightup();
    EXPECT_EQ(pg->CntrPt->Caption(), "CntrPt");
    EXPECT_EQ(pg->CntrPtSpin->Value(), 0);
    EXPECT_EQ(pg->CntrPt2Spin->Value(), 3);
    EXPECT_EQ(pg->cntrptvar, 316);  // the spin's own rule, as it changed from 2
    EXPECT_EQ(pg->cntrpt2var, 391);
    pg->CntrPtSpin->setValue(-9);
    EXPECT_EQ(pg->cntrptvar, 91);
    rightup();
    EXPECT_EQ(pg->CntrPt->Caption(), "With-");
    EXPECT_EQ(pg->cntrptvar, 25);
    EXPECT_EQ(pg->cntrpt2var, 125);
    // Checking the box clears its pointer's last note and counts it.
    pg->lastnnum3 = 40;
    pg->fallowson[4] = true;
    pg->gnnumset.add(60);
    const int before = pg->withcnt;
    pg->CntrPt->setEnabled(true);
    pg->CntrPt->setChecked(true);
    EXPECT_EQ(pg->lastnnum3, 0);
    EXPECT_FALSE(pg->fallowson[4]);
    EXPECT_EQ(pg->withcnt, before + 1);
    EXPECT_FALSE(pg->gnnumset.has(60));
    pg->CntrPt->setChecked(false);
    EXPECT_EQ(pg->withcnt, before);
}

TEST_F(OnPointCommands, AccReplTmGivesTheMainNotesTheAccRhythm)
{
    playMain({{0, 64, 1}, {10, 60, 1}}, 96);
    acc = newlist();
    for (auto [t, n] : {std::pair{5, 62}, std::pair{20, 67}}) {
        midiftype v;
        v.miditime = t;
        v.midinum = static_cast<int16_t>(n);
        v.midion = true;
        v.midichan = 1;
        appendnode(acc, v);
    }
    mp->mfsustst = acc;
    mp->chanset = mp->chansused = 1u << 1;
    mp->Timer1->setEnabled(true);
    kbonpoint::ReplaceTMouseUp(*pg, mbLeft, TShiftState{});
    EXPECT_EQ(mainst->midinum, 60);
    EXPECT_EQ(mainst->miditime, 5);
    EXPECT_EQ(mainst->link->midinum, 64);
    EXPECT_EQ(mainst->link->miditime, 20);
    EXPECT_FALSE(pg->syncnotes);
    EXPECT_TRUE(mp->Timer1->Enabled());
    // Nothing plays: the button does nothing.
    storeplay = false;
    kbonpoint::ReplaceTMouseUp(*pg, mbRight, TShiftState{});
    EXPECT_EQ(mainst->midinum, 60);
}

TEST_F(OnPointCommands, KpLeftMergesTheGridSnapshotBack)
{
    playMain({{0, 60, 1}, {10, 62, 1}}, 96);
    mainst->link->midichan = 2;
    pianoroll->undo.take(mainst, mainloop);  // the Grid's snapshot: both notes
    voiceinfo->mixchns = 1u << 2;
    kbonpoint::Kp2MouseUp(*pg, mbLeft);
    std::vector<int> times;
    for (midifpointer n = mainst; n->link; n = n->link)
        times.push_back(n->miditime);
    EXPECT_EQ(times, (std::vector<int>{596, 10, 0, 10}));
    EXPECT_EQ(mp->chanset, (1u << 1) | (1u << 2));
    EXPECT_TRUE(selfilter);
    pianoroll->undo.forget();
    voiceinfo->mixchns = 0;
}

TEST_F(OnPointCommands, MixMarksOfMovedNotes)
{
    const mix::Model keep = voiceinfo->m;
    const chanset32 keep3 = mp->chanset3;
    voiceinfo->m.row(mix::mainrow).colour[3] = mix::Colour::gray;
    kblink::mixEdited(0, 3, true);
    EXPECT_EQ(voiceinfo->m.row(mix::mainrow).colour[3], mix::Colour::yellow);
    EXPECT_TRUE(chanHas(voiceinfo->mixchns, 3));
    // Acc2 with the blue test: a gray label takes nothing, a blue one is taken into Acc2's sets.
    mp->ntrlon = false;
    voiceinfo->m.row(mix::acc2row).colour[5] = mix::Colour::gray;
    kblink::mixEdited(2, 5, true);
    EXPECT_TRUE(mp->ntrlon);
    EXPECT_FALSE(chanHas(mp->chanset3, 5));
    voiceinfo->m.row(mix::acc2row).colour[5] = mix::Colour::blue;
    kblink::mixEdited(2, 5, true);
    EXPECT_TRUE(chanHas(mp->chanset3, 5));
    EXPECT_TRUE(chanHas(voiceinfo->mixchns3, 5));
    EXPECT_EQ(voiceinfo->m.row(mix::acc2row).colour[5], mix::Colour::yellow);
    voiceinfo->m = keep;
    mp->chanset3 = keep3;
}

TEST_F(OnPointCommands, PlayKeysStrikeOnceAndReleaseTheRange)
{
    Form1->P1->setChecked(true);
    mp->oc = 0;
    mp->ch = 3;
    mp->vo = 100;
    mp->lastnm = 0;
    mem->clearSent();
    kbonpoint::mvonpntKeyPress(*pg, 'a');
    kbonpoint::mvonpntKeyPress(*pg, 'a');  // the held key repeats: struck once
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x92, 60, 100}}));
    mem->clearSent();
    kbonpoint::mvonpntKeyUp(*pg, 'A');
    // Of the key range only the note the key struck is released.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x82, 60, 0}}));
}

TEST_F(OnPointCommands, SelectChannelAndBackspaceUndo)
{
    Form1->S1->setChecked(true);
    kbonpoint::mvonpntKeyPress(*pg, 'b');
    EXPECT_EQ(mp->chanset, 0u);
    kbonpoint::mvonpntKeyUp(*pg, 'B');
    EXPECT_EQ(mp->chanset, ALLBUT10);
    kbonpoint::mvonpntKeyPress(*pg, 'q');
    EXPECT_EQ(mp->chanset, 1u << 10);
    // Backspace undoes an on-point move while a move box is checked.
    playMain({{0, 60, 1}}, 96);
    pg->Cop2chan();
    mainst->midinum = 72;
    kbonpoint::mvonpntKeyUp(*pg, 8);
    EXPECT_EQ(mainst->midinum, 72);
    setQuietly(pg->tmonpnt, true);  // its click would take a new snapshot
    kbonpoint::mvonpntKeyUp(*pg, 8);
    EXPECT_EQ(mainst->midinum, 60);
}

}  // namespace
