// The Acc and Acc2 loops: their steps over runs of ticks (exact bytes), their stores and switches,
// and what they sound as their controls change.
#include "editors/voiceinfoUnit.h"
#include "PlayerFixture.h"

#include "player/RepeatCountUnit.h"
#include "editors/pianorollUnit.h"
#include "PartBesideMain.h"
#include "common/WireModel.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using TickBytes = std::map<int, std::vector<Bytes>>;  // tick number (from 1) -> bytes of that tick
struct Node {
    int time, note;
    bool on;
    int chan = 2;
};

class Acc : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        accreset();
    }
    void TearDown() override
    {
        accreset();
        mp->chanset = ALLBUT10;
        mp->tadd2 = 1;
        mp->msustain = false;
        mp->chansused = 126;
        PlayerTest::TearDown();
    }
    // The player back at its start state between the cases of one test.
    void fresh()
    {
        reset();
        accreset();
        mem->clearSent();
    }
    void accreset()
    {
        PianoGraph->acctrig->setChecked(false);
        PianoGraph->setacc->setChecked(false);
        PianoGraph->setacc2->setChecked(false);
        mp->triggeracc->setChecked(false);
        mp->taddspin2->setValue(1);
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        mp->AddChan1->setChecked(true);
        mp->lastbright = mp->lastbrightacc = mp->accpause = mp->acc2pause = false;
        mp->ntrlon = mp->storesavedntrl = false;
        mp->accnegoff.clear();
        mp->revaccnegar.fill(false);
        mp->accsfv = 2;
        mp->acc2sfv = 2;
        mp->ww1tmp = 0;
        mp->taddcnt2 = 0;
        mp->tcnttmp = 0;
        mp->ntrloffset = 0;
        mp->pos3 = -100;
        mp->addmodspin2->setValue(1);
        Form4->snaplab->setCaption("Snap Off");
        acc2loop = 0;
    }
    // An Acc list of nodes, length `len`, its channels on in the Mix window, the Acc switched on
    // while a (silent) Main loop plays.
    void playAcc(std::initializer_list<Node> nodes, int len)
    {
        midifpointer l = mp->mfsustst;
        for (const Node &n : nodes) {
            add(l, n.time, n.note, n.on, n.chan);
            voiceinfo->mixchns2 |= chanset32{1} << n.chan;
        }
        mp->loopnums[17] = len;
        mp->msustinit = true;
        mainst = mp->mf12st;
        mainloop = 200;
        storeplay = true;
        mp->mtimercnt = 0;
        mp->playsustClick();
        ASSERT_TRUE(mp->msustain);
        mem->clearSent();
    }
    // An Acc2 list of nodes, length `len`, the channels `mixrow` on in the Mix window's Acc2 row,
    // the Acc2 switched on while a (silent) Main loop plays, one step a tick.
    void playAcc2(std::initializer_list<Node> nodes, int len, chanset32 mixrow)
    {
        mainst = mp->mf12st;
        mainloop = 200;
        storeplay = true;
        for (const Node &n : nodes)
            add(mp->ntrlst, n.time, n.note, n.on, n.chan);
        acc2loop = len;
        mp->storesavedntrl = true;
        voiceinfo->mixchns3 = mixrow;
        mp->acc2sfv = 1;
        mp->ntrlplayClick(nullptr);
        ASSERT_TRUE(mp->ntrlon);
    }
    TickBytes run(int n)
    {
        TickBytes m;
        auto all = perTick(n);
        for (int i = 0; i < n; ++i)
            if (!all[i].empty())
                m[i + 1] = all[i];
        return m;
    }
};

// The Acc on its own clock: a step every accsfv-th tick, tadd2 ticks per step; the step past the
// length is the next pass's first (ww10 - 1 + tadd2), so a pass is length + 1 steps as Main's.
TEST_F(Acc, OwnClockStepsWrapsAndPlaysEveryPass)
{
    struct Case {
        const char *name;
        int accsfv, tadd2;
        TickBytes expect;
    };
    const std::vector<Case> cases{
        {"every tick", 1, 1,
         {{2, {on(2, 60, 90)}}, {4, {off(2, 60), on(2, 62, 90)}}, {6, {off(2, 62)}},
          // 7: position 7 > 6 wraps to time 0, 9: time 2 again
          {9, {on(2, 60, 90)}}, {11, {off(2, 60), on(2, 62, 90)}}, {13, {off(2, 62)}}}},
        {"every second tick", 2, 1, {{4, {on(2, 60, 90)}}, {8, {off(2, 60), on(2, 62, 90)}}, {12, {off(2, 62)}}}},
        {"two ticks a step", 1, 2,
         {{1, {on(2, 60, 90)}}, {2, {off(2, 60), on(2, 62, 90)}}, {3, {off(2, 62)}},
          // 4: 8 > 6 wraps to 1, 5: 3, 6: 5, 7: 7 wraps to 1 ... time 2 never again
          }},
    };
    for (const Case &c : cases) {
        fresh();
        playAcc({{2, 60, true}, {4, 60, false}, {4, 62, true}, {6, 62, false}}, 6);
        mp->accsfv = static_cast<int16_t>(c.accsfv);
        mp->tadd2 = static_cast<int16_t>(c.tadd2);
        EXPECT_EQ(run(14), c.expect) << c.name;
    }
}

// Played backwards (the count arrows' down button), the Acc runs from its end down to its start
// and is taken again from its end, pass after pass, as forwards it is taken again from its start:
// the whole loop, or the Acc slicer's Stay At window (whose notes strike again each pass). As a
// recording played in reverse, a note is struck at its note-off and released at its note-on.
TEST_F(Acc, BackwardsTakesTheLoopAgainFromItsEnd)
{
    struct Case {
        const char *name;
        bool stayat;
        TickBytes expect;
    };
    const std::vector<Case> cases{
        // Positions 6 5 4 3 2 1 0, then 6 again: a pass is length + 1 steps.
        {"whole loop", false,
         {{1, {on(2, 62, 90)}}, {3, {on(2, 60, 90), off(2, 62)}}, {5, {off(2, 60)}},
          {8, {on(2, 62, 90)}}, {10, {on(2, 60, 90), off(2, 62)}}, {12, {off(2, 60)}}}},
        // Window 2..4: positions 4 3 2, then 4 again; 62's note-off lies beyond the window.
        {"Stay At window", true,
         {{1, {on(2, 60, 90)}}, {3, {off(2, 60)}}, {4, {on(2, 60, 90)}}, {6, {off(2, 60)}},
          {7, {on(2, 60, 90)}}, {9, {off(2, 60)}}, {10, {on(2, 60, 90)}}, {12, {off(2, 60)}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        playAcc({{2, 60, true}, {4, 60, false}, {4, 62, true}, {6, 62, false}}, 6);
        mp->accsfv = 1;
        if (c.stayat) {
            Form4->StayAtLp->Click();
            ASSERT_TRUE(Form4->stayat());
            mp->accloopfromvar = 2;
            mp->acclooptovar = 5;
        }
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        ASSERT_EQ(mp->tadd2, -1);
        mem->clearSent();
        EXPECT_EQ(run(12), c.expect);
        if (c.stayat)
            Form4->StayAtLp->Click();
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
    }
}

// Played backwards the Acc and Acc2 slicers take their slices in their order, each run from its
// end down to its start and the next one taken from its end, as forwards from start to end.
TEST_F(Acc, BackwardsSlicesRunEachFromItsEnd)
{
    for (const bool acc2 : {false, true}) {
        SCOPED_TRACE(acc2 ? "Acc2" : "Acc");
        fresh();
        // Sections of 10 steps, slices 2 then 3; section k holds 50 + k early and 60 + k late,
        // each a step long.
        const std::initializer_list<Node> nodes{{12, 52, true}, {13, 52, false}, {17, 62, true}, {18, 62, false},
                                                {22, 53, true}, {23, 53, false}, {27, 63, true}, {28, 63, false}};
        TSliceForm &f = acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4);
        if (!acc2) {
            playAcc(nodes, 40);
            mp->accsfv = 1;
        } else {
            playAcc2(nodes, 40, chanset32{1} << 2);
        }
        // Slicing runs with the slicer's Stay At checked (a right click on it starts the slices).
        f.StayAtLp->setChecked(true);
        slice::State &s = f.st;
        s.stayslice = true;
        s.stayar.fill(0);
        s.stayar[1] = 2;
        s.stayar[2] = 3;
        s.lpindex = 2;
        s.stayset = (1u << 2) | (1u << 3);
        s.numinloop = 10;
        s.snapupdnv = s.lftv = s.splr2 = 0;
        s.curlp = 1;
        s.upv = true;
        s.swv = s.swv2 = s.swv2bool = false;
        (acc2 ? mp->acc2loopfromvar : mp->accloopfromvar) = 10;
        (acc2 ? mp->acc2looptovar : mp->acclooptovar) = 20;
        (acc2 ? mp->mtimercntntrl : mp->mtimercnt2) = 20;
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        ASSERT_EQ(mp->tadd2, -1);
        mem->clearSent();
        std::vector<int> ons;
        for (const auto &t : perTick(60))
            for (const Bytes &b : t)
                if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                    ons.push_back(b[1]);
        ons.resize(std::min<size_t>(ons.size(), 6));
        EXPECT_EQ(ons, (std::vector<int>{62, 52, 63, 53, 62, 52}));
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
        s.stayslice = false;
        f.StayAtLp->setChecked(false);
        if (acc2)
            mp->ntrlplayClick(nullptr);
    }
}

// The count arrows turn the Main and the Acc each by its own step (`tadd`, `tadd2`), and a slot's
// play button sets the Main's alone forwards again. Backwards a note is struck at its note-off, so
// once turned forwards its release lies behind it: a turn of the Acc ends what the Acc struck,
// and the Main, which kept its direction, keeps its note.
TEST_F(Acc, ATurnOfTheAccAloneEndsWhatItStruckBackwards)
{
    // A long pass and a short Acc note: forwards its note-off comes round only after most of a
    // pass, and the note-on before it strikes it again.
    playAcc({{2, 60, true}, {4, 60, false}}, 40);
    mp->accsfv = 1;
    add(mainst, 1, 48, true, 1);
    add(mainst, 150, 48, false, 1);
    RcUnit &rc = rcunit(*mp);
    rc.UpDnplaycnt->OnClick(nullptr, btPrev);
    ASSERT_EQ(mp->tadd2, -1);
    mp->tadd = 1;  // as a slot's play button leaves it: the Main forwards, the Acc still backwards
    WireModel w;
    long t = 0;
    for (int i = 0; i < 60 && !w.sounds(2, 60); ++i)
        listen(w, t, 1, 200);
    ASSERT_TRUE(w.sounds(2, 60)) << "the Acc struck nothing backwards";
    ASSERT_TRUE(w.sounds(1, 48)) << "the Main struck nothing";
    rc.UpDnplaycnt->OnClick(nullptr, btNext);
    ASSERT_EQ(mp->tadd2, 1);
    hear(w, t);
    EXPECT_FALSE(w.sounds(2, 60)) << w.summary();
    EXPECT_TRUE(w.sounds(1, 48)) << "the Main kept its direction and its note";
    // Two passes forwards: the Acc note sounds its length each pass, never longer.
    listen(w, t, 82, 3);
    int accstrikes = 0;
    for (const WireModel::Fault &f : w.faults)
        EXPECT_NE(f.chan, 2) << f.what;
    for (const WireModel::Strike &s : w.strikelog)
        accstrikes += s.chan == 2;
    EXPECT_GE(accstrikes, 3);
}

// Switched off and on again where its next step is the step time it last walked, the Acc plays
// that step's notes: the no-advance guard only stands between two walks of one start.
TEST_F(Acc, RestartAtTheLastStepTimePlaysItsNotes)
{
    playAcc({{2, 60, true}, {3, 60, false}}, 6);
    mp->accsfv = 1;
    mp->tadd2 = 1;
    EXPECT_EQ(run(2), (TickBytes{{2, {on(2, 60, 90)}}}));
    mp->playsustClick();
    ASSERT_FALSE(mp->msustain);
    mp->mtimercnt = 1;  // the Acc takes the Main position: its next step is time 2 again
    mp->playsustClick();
    ASSERT_TRUE(mp->msustain);
    mem->clearSent();
    EXPECT_EQ(run(2), (TickBytes{{1, {on(2, 60, 90)}}, {2, {off(2, 60)}}}));
}

TEST_F(Acc, HoldStillRestNoteRangeAndMixRow)
{
    // Every third step holds still while the Acc dice count is 2 or more: positions 1, 2, 2, 3 ...
    playAcc({{2, 60, true}, {3, 61, true}}, 20);
    mp->accsfv = 1;
    mp->addmodspin2->setValue(3);
    mp->taddspin2->setValue(2);
    mp->tadd2 = 1;  // the spin also makes the step 2 (as at start with the hidden "time2" box): one tick a step here
    auto r = run(4);
    EXPECT_EQ(r, (TickBytes{{2, {on(2, 60, 90)}}, {4, {on(2, 61, 90)}}})) << "step 3 held at 2, 2 not played twice";
    fresh();
    // Notes 20 and 120 sound, 19 and 121 never; a channel off in the Mix Acc row is silent while
    // "Mute Blue Channels" is on.
    playAcc({{1, 19, true}, {1, 20, true}, {1, 120, true}, {1, 121, true}, {2, 64, true, 5}}, 20);
    voiceinfo->mixchns2 &= ~(chanset32{1} << 5);
    mp->accsfv = 1;
    EXPECT_EQ(run(2), (TickBytes{{1, {on(2, 20, 90), on(2, 120, 90)}}}));
    voiceinfo->mutev->setChecked(false);
    mp->mtimercnt2 = 0;
    for (midifpointer p = mp->mfsustst; p && p->link; p = p->link)
        p->pld2 = false;
    // The pass started again by hand: the notes the Acc still holds are released before their
    // new strike.
    EXPECT_EQ(run(2), (TickBytes{{1, {off(2, 20), on(2, 20, 90), off(2, 120), on(2, 120, 90)}}, {2, {on(5, 64, 90)}}}));
}

TEST_F(Acc, JazzRestSnapAndSecondPosition)
{
    // Rests: jazzspin2 4; from the wrap ww1 alternates 1, 0, 1, 0 and a step is silent when
    // acc1fltr (counted up by every tick after the step) mod 4 equals it: ticks 1 and 4.
    playAcc({{1, 60, true}, {2, 61, true}, {3, 62, true}, {4, 63, true}}, 20);
    mp->accsfv = 1;
    mp->jazzspin2->setValue(4);
    mp->ww1 = 0;
    mp->ww1bool = true;
    mp->acc1fltr = 1;
    EXPECT_EQ(run(4), (TickBytes{{2, {on(2, 61, 90)}}, {3, {on(2, 62, 90)}}}));
    fresh();
    // Snap On: the whole window [from - updn, to + updn] sounds at the one step from - ofset;
    // the notes are not marked played, so they sound again at the next pass of that step.
    playAcc({{5, 60, true}, {6, 62, true}, {9, 64, true}}, 20);
    mp->accsfv = 1;
    Form4->snaplab->setCaption("Snap On");
    mp->accloopfromvar = 5;
    mp->acclooptovar = 6;
    Form4->st.snapofset = 2;
    Form4->st.snapupdnv = 0;
    EXPECT_EQ(run(4), (TickBytes{{3, {on(2, 60, 90), on(2, 62, 90)}}}));
    Form4->snaplab->setCaption("Snap Off");
    Form4->st.snapofset = 0;
    Form4->st.snapupdnv = -10;
    fresh();
    // pos3: a node also matches where miditime + pos3 - miditimevarpos2 is the step, once a pass.
    playAcc({{5, 60, true}}, 20);
    mp->accsfv = 1;
    mp->pos3 = -3;
    mp->miditimevarpos2 = 1;
    EXPECT_EQ(run(6), (TickBytes{{1, {on(2, 60, 90)}}}));
    mp->pos3 = -100;
}

// The Acc following the Main notes: one Acc step per Main note-on that plays, msustain set only
// around it; with Acc2 following the Acc notes, every acc2sfv-th Acc note steps Acc2.
TEST_F(Acc, FollowsMainNotesAndStepsAcc2)
{
    playAcc({{1, 60, true}, {2, 62, true}}, 20);
    mp->playsustClick();  // the switch off: the Acc sounds only around the Main notes
    ASSERT_FALSE(mp->msustain);
    mem->clearSent();
    mp->lastbright = true;
    mp->accsfv = 1;
    midifpointer l = mp->mf12st;
    add(l, 3, 50, true, 1);
    add(l, 5, 52, true, 1);
    // Main steps 3 and 5 play on ticks 6 and 10 (step k on tick 2k); each runs one Acc step.
    const TickBytes expect{{6, {on(2, 60, 90), on(1, 50, 90)}}, {10, {on(2, 62, 90), on(1, 52, 90)}}};
    EXPECT_EQ(run(11), expect);
    EXPECT_FALSE(mp->msustain);
    fresh();
    // Acc2 from the Acc notes: each Acc note steps Acc2 once (one tick of its list), before the
    // Acc note sounds.
    playAcc({{1, 60, true}, {2, 62, true}, {3, 64, true}, {4, 65, true}}, 20);
    mp->accsfv = 1;
    mp->lastbrightacc = true;
    mp->acc2sfv = 1;
    for (int t : {0, 1})
        add(mp->ntrlst, t, 70 + t, true, 3);
    acc2loop = 10;
    voiceinfo->mixchns3 = chanset32{1} << 3;
    mp->mtimercntntrl = -1;
    const TickBytes e2{{1, {on(3, 70, 90), on(2, 60, 90)}},
                       {2, {on(3, 71, 90), on(2, 62, 90)}},
                       {3, {on(2, 64, 90)}},
                       {4, {on(2, 65, 90)}}};
    EXPECT_EQ(run(4), e2);
    // With acc2sfv 2 every second Acc note steps it (Acc steps called directly, no tick between).
    fresh();
    playAcc({{1, 60, true}, {2, 62, true}, {3, 64, true}, {4, 65, true}}, 20);
    mp->lastbrightacc = true;
    mp->acc2sfv = 2;
    mp->acc2sftim = 0;
    for (int t : {0, 1})
        add(mp->ntrlst, t, 70 + t, true, 3);
    acc2loop = 10;
    voiceinfo->mixchns3 = chanset32{1} << 3;
    mp->mtimercntntrl = -1;
    for (int i = 0; i < 4; ++i)
        mp->playaccpunch();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 60, 90), on(3, 70, 90), on(2, 62, 90), on(2, 64, 90),
                                          on(3, 71, 90), on(2, 65, 90)}));
}

// Acc2 on its own clock: one tick a step (backwards with a negative Acc step), the wrap past
// either end, only the channels of the Mix Acc2 row. Backwards, as a recording played in
// reverse, each note is struck at its note-off and released at its note-on.
TEST_F(Acc, Acc2StepsWrapsAndPlaysOnlyItsMixRow)
{
    playAcc2({{0, 60, true, 3}, {1, 60, false, 3}, {1, 61, true, 3}, {1, 66, true, 4}, {2, 61, false, 3},
              {2, 62, true, 3}, {3, 62, false, 3}},
             3, chanset32{1} << 3);
    EXPECT_EQ(mp->ntrlplay->Caption(), "On");
    mem->clearSent();
    // Position 0 -> 1 (61; 60, never struck, needs no note-off), 2 (62), 3 (the note-off at the
    // length plays), past the length the next pass starts: 0 (60), 1 (61).
    const TickBytes expect{{1, {on(3, 61, 90)}},
                           {2, {off(3, 61), on(3, 62, 90)}},
                           {3, {off(3, 62)}},
                           {4, {on(3, 60, 90)}},
                           {5, {off(3, 60), on(3, 61, 90)}}};
    EXPECT_EQ(run(5), expect);
    // Backwards: from 1 down to 0 (60 already ended), then from the end again, where the wrap ends
    // 61, still sounding: 3 strikes 62, 2 strikes 61 and ends 62, 1 strikes 60 and ends 61, 0
    // ends 60; 3 again (the list's order within a step).
    mp->tadd2 = -1;
    EXPECT_EQ(run(1), (TickBytes{}));
    EXPECT_EQ(mp->mtimercntntrl, 0);
    EXPECT_EQ(run(5), (TickBytes{{1, {off(3, 61), on(3, 62, 90)}},
                                 {2, {on(3, 61, 90), off(3, 62)}},
                                 {3, {on(3, 60, 90), off(3, 61)}},
                                 {4, {off(3, 60)}},
                                 {5, {on(3, 62, 90)}}}));
    // Off: the switch releases everything on the port.
    mp->ntrlplayClick(nullptr);
    EXPECT_FALSE(mp->ntrlon);
    EXPECT_EQ(mp->ntrlplay->Caption(), "Off");
}

// The musician's path: Main plays on channels 1 and 2; "Diff. Chans" stores it onto channels 3
// and 4; the Mix row turns channel 3 on; the Acc switch plays it on channel 3 beside the Main;
// Stop silences and switches the Acc off.
TEST_F(Acc, DiffChansStoreThenPlayOnTheMovedChannel)
{
    playMain({{2, 60, 1}, {4, 60, 0}}, 8, 1);
    add(mp->mf12st, 3, 40, true, 2);
    add(mp->mf12st, 3, 20, true, 1);  // 20 and below never go to the Acc
    mp->chansused = (1u << 1) | (1u << 2);
    mp->contplayClick(nullptr);
    mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "Diff. Chans runs the clock again";
    mp->Timer1->setEnabled(false);
    std::vector<std::tuple<int, int, int, bool>> stored;
    for (midifpointer p = mp->mfsustst; p && p->link; p = p->link)
        stored.emplace_back(p->miditime, p->midinum, p->midichan, p->midion);
    EXPECT_EQ(stored, (std::vector<std::tuple<int, int, int, bool>>{
                          {2, 60, 3, true}, {4, 60, 3, false}, {3, 40, 4, true}}));
    EXPECT_EQ(mp->chans2used, (1u << 3) | (1u << 4));
    EXPECT_EQ(PianoGraph->acctrigchans, (1u << 3) | (1u << 4));
    EXPECT_EQ(voiceinfo->mixchns2, 0u) << "no Acc channel sounds after a store";
    EXPECT_EQ(mp->loopnums[17], 8);
    voiceinfo->mixchns2 = 1u << 3;
    mp->playsust->Click();
    mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->msustain);
    EXPECT_EQ(mp->playsust->Caption(), "On");
    mem->clearSent();
    // Main step k on tick 2k; the Acc steps on even ticks from position 0: position p on tick 2p.
    // Main's own notes of step 3 (channel 2, and 20, which the Acc did not take) sound too.
    const TickBytes expect{{4, {on(3, 60, 90), on(1, 60, 90)}},
                           {6, {on(2, 40, 90), on(1, 20, 90)}},
                           {8, {off(3, 60), off(1, 60)}}};
    EXPECT_EQ(run(9), expect);
    mp->stopstoreplayClick(nullptr);
    EXPECT_FALSE(mp->msustain);
    EXPECT_EQ(mp->playsust->Caption(), "Off");
}

TEST_F(Acc, DiffChansChannelMap)
{
    struct Case {
        chanset32 used;
        std::vector<std::pair<int, int>> moves;  // Main channel -> Acc channel
    };
    const std::vector<Case> cases{
        {(1u << 1) | (1u << 2) | (1u << 10), {{1, 3}, {2, 4}, {10, 10}}},
        {(1u << 1) | (1u << 2), {{1, 3}, {2, 4}}},
        {0x1FFFE & ~(1u << 10), {{1, 1}, {9, 9}, {16, 16}}},
        {(1u << 2) | (1u << 5), {{2, 1}, {5, 3}}},
    };
    for (const Case &c : cases) {
        fresh();
        mainst = mp->mf12st;
        mainloop = 20;
        storeplay = true;
        for (auto [from, to] : c.moves)
            add(mp->mf12st, 1, 40 + from, true, from);
        mp->chansused = c.used;
        mp->contplayClick(nullptr);
        mp->Timer1->setEnabled(false);
        std::vector<std::pair<int, int>> got;
        for (midifpointer p = mp->mfsustst; p && p->link; p = p->link)
            got.emplace_back(p->midinum - 40, p->midichan);
        EXPECT_EQ(got, c.moves);
    }
}

// The keyboard's "Acc Melodic On-Point" items: the Acc notes of the on-point editor's captured
// groups (their store button among the captured Acc groups, or marked by the marking walk) sound
// and are released whether or not the Acc itself sounds; the others stay silent.
TEST_F(Acc, MelodicOnPointSoundsOnlyTheCapturedGroups)
{
    enum Item { none, acc, mainandacc };
    struct Case {
        const char *name;
        Item item;
        bool hold, midiin, sounding = false;
        TickBytes expect;
    };
    const std::vector<Case> cases{
        {"Acc Melodic On-Point", acc, false, false, false,
         {{1, {on(2, 60, 90), on(2, 64, 90)}}, {2, {off(2, 60), off(2, 64)}}}},
        {"Main and Acc Melodic On-Point", mainandacc, false, false, false,
         {{1, {on(2, 60, 90), on(2, 64, 90)}}, {2, {off(2, 60), off(2, 64)}}}},
        // The trigger's Hold alone keeps the Acc stepping; the captured notes never sounded, so
        // their releases send nothing.
        {"Hold only", none, true, false, false, {}},
        // An input channel's notes are neither sent nor released.
        {"input channel", acc, false, true, false, {}},
        {"neither", none, false, false, false, {}},
        // With the Acc sounding every note sounds once and ends once, captured or not.
        {"Acc sounding", acc, false, false, true,
         {{1, {on(2, 60, 90), on(2, 62, 90), on(2, 64, 90), on(2, 30, 90)}},
          {2, {off(2, 60), off(2, 62), off(2, 64), off(2, 30)}}}},
        {"Acc sounding, input channel", acc, false, true, true, {}},
    };
    for (const Case &c : cases) {
        fresh();
        // but 3 is a captured Acc group, but 4 is not; 64 is marked; 30 is below the range.
        playAcc({{1, 60, true}, {1, 62, true}, {1, 64, true}, {1, 30, true},
                 {2, 60, false}, {2, 62, false}, {2, 64, false}, {2, 30, false}},
                20);
        if (!c.sounding) {
            mp->playsustClick();
            ASSERT_FALSE(mp->msustain);
        }
        for (midifpointer p = mp->mfsustst; p && p->link; p = p->link) {
            p->onptgroup = int16_t(p->midinum == 62 ? 4 : 3);
            p->midimove = p->midinum == 64;
            if (p->midinum == 64)
                p->onptgroup = 0;
        }
        onpoint::butAdd(PianoGraph->Accbuts, 3);
        PianoGraph->AccFollowOnPoint->setChecked(c.item == acc);
        PianoGraph->MainandAcc->setChecked(c.item == mainandacc);
        PianoGraph->holdacc = c.hold;
        if (c.midiin)
            mp->midiinchans = chanset32{1} << 2;
        mp->accsfv = 1;
        mem->clearSent();
        const TickBytes got = run(3);
        PianoGraph->All1->setChecked(true);
        PianoGraph->AccFollowOnPoint->setChecked(false);
        PianoGraph->MainandAcc->setChecked(false);
        PianoGraph->holdacc = false;
        PianoGraph->Accbuts = 0;
        mp->midiinchans = 0;
        EXPECT_EQ(got, c.expect) << c.name;
    }
}

// The off row written before an Acc re-strike, under the Acc slicer's "Stay At" (one recording
// tick before the note's on row) and under "Trigger Acc", carries the note's velocity.
TEST_F(Acc, RestrikeOffRowsTakeTheNotesVelocity)
{
    struct Case {
        const char *name;
        bool stayat, trigger;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"Stay At", true, false, {{60, 2, 90, false, 4, 5}, {60, 2, 90, true, 5, 5}}},
        {"Trigger Acc", false, true, {{60, 2, 90, false, 5, 5}, {60, 2, 90, true, 5, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        playAcc({{2, 60, true}}, 20);
        Form4->StayAtLp->setChecked(c.stayat);
        Form4->slicenl->setValue(0);
        mp->accloopfromvar = 0;
        mp->acclooptovar = 20;
        mp->triggeracc->setChecked(c.trigger);
        startRecording();
        miditextform->timercnt = 5;
        mp->accnotes.mark(60, 2);  // still sounding from the pass before
        mem->clearSent();
        mp->mtimercnt2 = 1;
        mp->tadd2 = 1;
        mp->playaccpunch();
        EXPECT_EQ(sent(), (std::vector<Bytes>{off(2, 60), on(2, 60, 90)}));
        EXPECT_EQ(rows(), c.rows);
        Form4->StayAtLp->setChecked(false);
        mp->triggeracc->setChecked(false);
    }
}

// The captured notes wait in the Acc release queue whatever the Acc step count.
TEST_F(Acc, MelodicOnPointQueuesItsNotesForTheStepRelease)
{
    playAcc({{1, 60, true, 3}}, 20);
    mp->playsustClick();
    mp->mfsustst->midimove = true;
    PianoGraph->AccFollowOnPoint->setChecked(true);
    mem->clearSent();
    mp->accsfv = 1;
    mp->playaccpunch();
    const bool queuedat1 = std::count(mp->accofs.begin(), mp->accofs.end(), 3060) > 0;
    // The next step on the Acc note length ends it.
    mem->clearSent();
    mp->durv3 = 4;
    mp->tcnttmp = 4;
    mp->mainsftim = 0;
    mp->accpulseflush();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 60)})) << "released at the step";
    fresh();
    playAcc({{1, 60, true, 3}}, 20);
    mp->playsustClick();
    mp->mfsustst->midimove = true;
    mp->taddspin2->setValue(2);
    mp->tadd2 = 1;
    mp->accsfv = 1;
    mem->clearSent();
    mp->playaccpunch();
    const bool queuedat2 = std::count(mp->accofs.begin(), mp->accofs.end(), 3060) > 0;
    PianoGraph->All1->setChecked(true);
    PianoGraph->AccFollowOnPoint->setChecked(false);
    EXPECT_TRUE(queuedat1);
    EXPECT_TRUE(queuedat2);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(3, 60, 90)}));
}

// "Show Chan Vc" while the player's "Lp" shows the loop unchecks both Expand boxes.
TEST_F(Acc, ShowChanVcUnderShowLoopEndsBothExpands)
{
    for (bool showloop : {false, true}) {
        mp->Showloop->setChecked(showloop);
        mp->expand->setChecked(true);
        mp->accexpand->setChecked(true);
        PianoGraph->ShowchanClick(nullptr);
        EXPECT_EQ(mp->expand->Checked(), !showloop);
        EXPECT_EQ(mp->accexpand->Checked(), !showloop);
    }
    mp->Showloop->setChecked(false);
    mp->expand->setChecked(false);
    mp->accexpand->setChecked(false);
}

TEST_F(Acc, StoresRefuseWhileIdleAndAddAppends)
{
    // Nothing plays: "Store Chans" leaves the Acc list as it was.
    add(mp->mfsustst, 1, 50, true, 6);
    mp->loopnums[17] = 30;
    add(mp->mf12st, 2, 60, true, 1);
    mainst = mp->mf12st;
    mainloop = 20;
    mp->samechansClick(nullptr);
    mp->samechansMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    ASSERT_EQ(listcount(mp->mfsustst), 1);
    EXPECT_EQ(mp->mfsustst->midinum, 50);
    EXPECT_EQ(mp->loopnums[17], 30);
    // "Add" while playing: the chosen channels' notes join the end of the list (notes 20 and
    // below too); with "Add/Replace Chan" the old notes of those channels move past the loop.
    storeplay = true;
    add(mp->mf12st, 3, 15, true, 6);
    mp->chanset = (1u << 1) | (1u << 6);
    mp->ReplaceChan1->setChecked(true);
    const std::string hint = mp->AddChnn->Hint();
    rcunit(*mp).PauseRepeatAcc->setEnabled(false);
    mp->AddChnnClick(nullptr);
    EXPECT_TRUE(rcunit(*mp).PauseRepeatAcc->Enabled()) << "the Acc Repeat Count can start on the stored Acc";
    std::vector<std::pair<int, int>> got;
    for (midifpointer p = mp->mfsustst; p && p->link; p = p->link)
        got.emplace_back(p->miditime, p->midinum);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{20 + 5000, 50}, {2, 60}, {3, 15}}));
    EXPECT_EQ(mp->loopnums[17], 20);
    EXPECT_EQ(mp->AddChnn->Hint(), hint + "1,6,");
    EXPECT_EQ(voiceinfo->mixchns2, (1u << 1) | (1u << 6)) << "a left click on Add leaves every Acc channel on";
    mp->AddChnnMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->AddChnn->Hint(), hint + "1,6,1,6,");
}

TEST_F(Acc, PlaySwitchTakesTheMainPositionOnlyWhilePlaying)
{
    mp->mtimercnt = 7;
    mp->mtimercnt2 = 3;
    mp->playsustClick();
    EXPECT_EQ(mp->playsust->Caption(), "On");
    EXPECT_EQ(mp->mtimercnt2, 3) << "idle: the Acc keeps its position";
    mp->playsustClick();
    EXPECT_EQ(mp->playsust->Caption(), "Off");
    storeplay = true;
    mp->playsustClick();
    EXPECT_EQ(mp->mtimercnt2, 7);
    mp->tadd2 = -2;
    mp->playsustMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->tadd2, 2);
    EXPECT_TRUE(mp->msustain);
}

TEST_F(Acc, Acc2OffsetWrapsLabelClampsAndSpeedStaysAtOne)
{
    acc2loop = 96;
    add(mp->ntrlst, 96, 60, true, 3);
    add(mp->ntrlst, 0, 62, true, 3);
    add(mp->ntrlst, 200, 64, true, 3);  // beyond the loop: never moved
    bool allow = true;
    mp->ntrlUpDnChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(mp->ntrlst->miditime, 0);
    EXPECT_EQ(mp->ntrlst->link->miditime, 1);
    mp->ntrlUpDnChangingEx(nullptr, allow, 0, updDown);
    mp->ntrlUpDnChangingEx(nullptr, allow, 0, updDown);
    EXPECT_EQ(mp->ntrlst->miditime, 95);
    EXPECT_EQ(mp->ntrlst->link->miditime, 96) << "0 moved down lands at the length";
    EXPECT_EQ(mp->ntrloffset, -1);
    for (int i = 0; i < 60; ++i)
        mp->ntrlUpDnChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(mp->ntrloffset, 49);
    EXPECT_EQ(mp->ntrlOffsetlb->Caption(), "49");
    EXPECT_EQ(mp->ntrlst->link->miditime, 59) << "the notes move on every press: 96 -> 0 -> 59";
    EXPECT_EQ(mp->ntrlst->link->link->miditime, 200);
    mp->acc2sfv = 2;
    mp->acc2sfChangingEx(nullptr, allow, 0, updUp);
    mp->acc2sfChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(mp->acc2sfv, 1);
    EXPECT_FALSE(mp->sLabel6->Enabled());
    mp->acc2sfChangingEx(nullptr, allow, 0, updDown);
    EXPECT_EQ(mp->acc2sfv, 2);
    EXPECT_TRUE(mp->sLabel6->Enabled());
    EXPECT_EQ(mp->lastsftimacc2, -1);
}

// "S" stores the playing Main (not channel 10) into Acc2; while idle it refuses. With the Acc2
// list playing as the Main list, a new store reads the old list and frees nothing still playing.
TEST_F(Acc, Acc2StoreAndStoreWhileAcc2IsTheMainList)
{
    add(mp->mf12st, 1, 60, true, 1);
    add(mp->mf12st, 1, 36, true, 10);
    add(mp->mf12st, 2, 60, false, 1);
    mainst = mp->mf12st;
    mainloop = 16;
    mp->ntrlstoreClick(nullptr);
    EXPECT_FALSE(mp->storesavedntrl) << "idle: nothing stored";
    storeplay = true;
    mp->ntrlstoreClick(nullptr);
    mp->ntrlstoreMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    ASSERT_EQ(listcount(mp->ntrlst), 2);
    EXPECT_EQ(acc2loop, 16);
    EXPECT_EQ(voiceinfo->mixchns3, 0u);
    // Idle: the switch makes the Acc2 list the Main list.
    storeplay = false;
    mp->ntrlplayClick(nullptr);
    mp->Timer1->setEnabled(false);
    ASSERT_EQ(mainst, mp->ntrlst);
    ASSERT_TRUE(storeplay);
    const midifpointer old = mp->ntrlst;
    mp->ntrlstoreClick(nullptr);
    EXPECT_NE(mp->ntrlst, old);
    EXPECT_EQ(mainst, old) << "the playing list stays";
    EXPECT_EQ(listcount(mainst), 2);
    EXPECT_EQ(listcount(mp->ntrlst), 2);
}

}  // namespace

// ---- What the Acc and Acc2 sound, judged from the bytes Player 1 hands to the port: the
// slicers' "Note Length", their "Stay At / Slice" switched off, a counter restart, backwards
// play under the Grid's mute, and "Add".

namespace {

class AccNotes : public AccBesideMain {
protected:
    // Notes of the part's list on channel 2: {time on, time off, note}.
    void notes(bool acc2, std::initializer_list<std::array<int, 3>> v)
    {
        midifpointer l = acc2 ? mp->ntrlst : mp->mfsustst;
        for (const auto &n : v) {
            add(l, n[0], n[2], true, 2);
            add(l, n[1], n[2], false, 2);
        }
    }
    // The part's bytes of a tick, heard by the wire at the tick's number. The bytes a handler
    // sent since the last tick count with the next tick's.
    void hear(WireModel &w, int &t)
    {
        w.feed(sent(), ++t);
        mem->clearSent();
    }
    bool playto(bool acc2, int at, WireModel &w, int &t)
    {
        return AccBesideMain::playto(acc2, at, [&] { hear(w, t); });
    }
    // The notes struck from tick `from` to tick `to`.
    static std::set<int> struckbetween(const WireModel &w, int from, int to)
    {
        std::set<int> s;
        for (const auto &[tick, chan, note] : w.strikelog)
            if (tick >= from && tick <= to)
                s.insert(note);
        return s;
    }
    void play(int n, WireModel &w, int &t)
    {
        for (int i = 0; i < n; ++i) {
            tick();
            hear(w, t);
        }
    }
    // The part started over a loop of `loop` steps, its slicer's "Stay At" checked over
    // `sections` sections.
    TSliceForm &stayingAt(bool acc2, int loop, int sections)
    {
        startpart(acc2, loop);
        TSliceForm &f = slicer(acc2);
        f.samSpin->setValue(sections);
        f.StayAtLp->Click();
        return f;
    }
};

// With a Note Length the part's notes pile up in its slice queue, past their own note-offs, and
// are all released together whenever the part's counter comes to a multiple of the length:
// single notes struck one a step sound together, a chord's notes are all kept until then, and
// no note sounds longer than the length.
TEST_F(AccNotes, NoteLengthPilesTheNotesUpAndReleasesThemTogether)
{
    for (bool acc2 : {false, true})
        for (int nl : {1, 3, 4}) {
            SCOPED_TRACE(std::string(acc2 ? "Acc2" : "Acc") + ", note length " + std::to_string(nl));
            reset();
            // Single notes one a step, each a step long, then a chord.
            notes(acc2, {{2, 3, 60}, {3, 4, 62}, {4, 5, 64}, {5, 6, 65}, {6, 7, 67}, {7, 8, 69},
                         {12, 13, 72}, {12, 13, 76}, {12, 13, 79}});
            // A pass of 24 steps: the counter starts each pass at the same phase of 1, 3 and 4.
            TSliceForm &f = stayingAt(acc2, 24, 1);
            ASSERT_TRUE(f.stayat());
            f.slicenl->setValue(nl);
            WireModel w{WireModel::EndsNothing};
            int t = 0;
            play(4 * 24, w, t);
            w.checklength(t, nl);
            EXPECT_EQ(w.told(), "");
            ASSERT_GE(w.strikelog.size(), 18u) << "the part plays pass after pass";
            // Released together: every release falls on ticks a whole length apart, and none
            // later than the length after its strike.
            std::set<int> phases;
            size_t most = 0;
            std::map<int, int> sounding;  // tick -> notes sounding at its end
            for (const auto &[rt, c, n, st] : w.releaselog) {
                if (rt > 26)  // from the first wrap of the window on
                    phases.insert(rt % nl);
                EXPECT_GE(rt - st, 1) << "note " << n << " released on its strike's tick " << rt;
                EXPECT_LE(rt - st, nl) << "note " << n << " struck at tick " << st;
                for (int k = st; k < rt; ++k)
                    most = std::max(most, size_t(++sounding[k]));
            }
            EXPECT_EQ(phases.size(), 1u) << "releases at one phase of the length";
            EXPECT_GE(most, size_t(std::min(nl, 3))) << "the notes pile up";
            // A chord's notes are struck together and released together.
            std::map<int, std::set<int>> chordoff;  // tick struck -> ticks released
            for (const auto &[rt, c, n, st] : w.releaselog)
                if (n == 72 || n == 76 || n == 79)
                    chordoff[st].insert(rt);
            ASSERT_FALSE(chordoff.empty());
            for (const auto &[st, rts] : chordoff)
                EXPECT_EQ(rts.size(), 1u) << "the chord struck at tick " << st;
        }
}

// Slicing with a Note Length: the part's notes end every length of its steps, also when the
// slice that struck them is followed by one that plays nothing of them. The order is sections 1
// and 2; only section 1 holds notes.
TEST_F(AccNotes, NoteLengthWhileSlicingEndsTheNotesEveryLength)
{
    for (bool acc2 : {false, true})
        for (int nl : {1, 3}) {
            SCOPED_TRACE(std::string(acc2 ? "Acc2" : "Acc") + ", note length " + std::to_string(nl));
            reset();
            notes(acc2, {{0, 6, 60}, {0, 6, 64}, {0, 6, 67}, {4, 5, 72}});
            TSliceForm &f = stayingAt(acc2, 16, 2);
            ASSERT_TRUE(f.stayat());
            f.slicenl->setValue(nl);
            f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
            ASSERT_TRUE(f.st.stayslice);
            f.lMouseUp(f.llabs[2], mbLeft, {}, 0, 0);
            ASSERT_EQ(f.st.lpindex, 2);
            WireModel w{WireModel::EndsNothing};
            int t = 0;
            play(6 * 16, w, t);
            w.checklength(t, nl);
            EXPECT_EQ(w.told(), "");
            EXPECT_GE(w.strikelog.size(), 8u) << "section 1 plays slice after slice";
            for (const auto &[rt, c, n, st] : w.releaselog)
                EXPECT_LE(rt - st, nl) << "note " << n << " struck at tick " << st << ", released at " << rt;
        }
}

// A Note Length set while a note sounds whose note-off lies beyond the held window: the note is
// released before it is struck again, and nothing rings on.
TEST_F(AccNotes, NoteLengthSetWhileANoteHeldPastTheWindowSounds)
{
    for (bool acc2 : {false, true})
        for (int nl : {1, 3}) {
            SCOPED_TRACE(std::string(acc2 ? "Acc2" : "Acc") + ", note length " + std::to_string(nl));
            reset();
            notes(acc2, {{2, 14, 60}, {4, 5, 64}});  // 60's note-off lies in section 2
            TSliceForm &f = stayingAt(acc2, 16, 2);
            ASSERT_TRUE(f.stayat());
            WireModel w{WireModel::EndsNothing};
            int t = 0;
            ASSERT_TRUE(playto(acc2, 4, w, t));
            ASSERT_TRUE(w.sounds(2, 60)) << "60 sounds when the length is set";
            f.slicenl->setValue(nl);
            play(40, w, t);
            w.checklength(t, 9);
            EXPECT_EQ(w.told(), "");
            EXPECT_GE(w.strikelog.size(), 6u);
        }
}

// "Stay At / Slice" switched off (unticked, slicing stopped by its right click, the window
// closed) while the part holds notes it struck in the window: the part plays the rest of its
// pass, and every note it holds is released before it strikes it again.
TEST_F(AccNotes, StayAtOffPlaysTheRestOfThePassAndLeavesNothingOn)
{
    struct Case {
        const char *name;
        bool slicing;
        void (*off)(TSliceForm &);
        int rest;                // steps played after the switch
        std::set<int> struck;    // what they strike
    };
    const Case cases[] = {
        {"unticked", false, [](TSliceForm &f) { f.StayAtLp->Click(); }, 9, {67, 71}},
        // Stay At holds the window still: the pass is the window.
        {"slicing stopped", true, [](TSliceForm &f) { f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0); }, 4, {67}},
        {"window closed", false, [](TSliceForm &f) { f.FormClose(nullptr); }, 9, {67, 71}},
    };
    for (bool acc2 : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(acc2 ? "Acc2: " : "Acc: ") + c.name);
            reset();
            // Section 1 is 0..8: 62 sounds over the switch, 67 comes after it in the same pass.
            notes(acc2, {{3, 6, 62}, {7, 8, 67}, {11, 12, 71}});
            TSliceForm &f = stayingAt(acc2, 16, 2);
            ASSERT_TRUE(f.stayat());
            if (c.slicing)
                f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
            WireModel w{WireModel::EndsNothing};
            int t = 0;
            // Twice through the window, then into it up to step 4 (62 sounding).
            play(20, w, t);
            ASSERT_TRUE(playto(acc2, 4, w, t));
            ASSERT_TRUE(w.sounds(2, 62));
            c.off(f);
            const int from = t + 1;
            play(c.rest, w, t);
            EXPECT_EQ(struckbetween(w, from, t), c.struck) << "the rest of the pass plays";
            play(2 * 17, w, t);
            w.checklength(t, 17);
            EXPECT_EQ(w.told(), "");
        }
}

// Slicing started on Player 1 or by the Acc slicer, and the Grid's counter restart: the Acc's
// new pass begins with its first step, so a chord at step 0 is struck.
TEST_F(AccNotes, ACounterRestartPlaysStepZero)
{
    struct Case {
        const char *name;
        void (*restart)(Tmidiplayer &);
    };
    const Case cases[] = {
        {"Player 1's slicing",
         [](Tmidiplayer &p) {
             p.StayAtLp->Click();
             p.StayAtLpMouseUp(p.StayAtLp, mbRight, {}, 0, 0);
         }},
        {"the Acc slicer's slicing",
         [](Tmidiplayer &p) {
             p.accpunch = false;
             Form4->StayAtLp->Click();
             Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
         }},
        {"the Grid's Mute", [](Tmidiplayer &) { pianoroll->Mute1Click(nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        notes(false, {{0, 3, 60}, {0, 3, 64}, {8, 10, 67}});
        startpart(false, 16);
        WireModel w{WireModel::EndsNothing};
        int t = 0;
        ASSERT_TRUE(playto(false, 9, w, t));
        c.restart(*mp);
        const int from = t + 1;
        play(4, w, t);
        EXPECT_EQ(struckbetween(w, from, t), (std::set<int>{60, 64})) << "the chord at step 0";
        play(40, w, t);
        w.checklength(t, 17);
        EXPECT_EQ(w.told(), "");
    }
}

// The Grid's "Mute" on the Acc chop row silences the Acc forwards and backwards alike: played
// backwards, a note is struck at its note-off's step, and that strike asks the row about the
// note's own start, as forwards. Note 60 starts at step 2 and ends at step 5.
TEST_F(AccNotes, BackwardsStrikesPassTheGridMute)
{
    struct Case {
        const char *name;
        std::vector<int> cols;  // marked cells
        bool struck;            // is note 60 heard?
    };
    std::vector<int> every(16);
    for (int col = 0; col < 16; ++col)
        every[size_t(col)] = col;
    const Case cases[] = {
        {"every cell", every, false},
        {"its start only", {2}, false},
        {"its end only", {5}, true},
    };
    for (const Case &c : cases)
        for (int dir : {1, -1}) {
            SCOPED_TRACE(std::string(c.name) + (dir > 0 ? ", forwards" : ", backwards"));
            reset();
            notes(false, {{2, 5, 60}, {7, 9, 64}});
            mp->numinloop = 16;
            pianoroll->marks2.clear();
            pianoroll->marks2.resize(16);
            for (int col : c.cols)
                pianoroll->marks2.set(size_t(col), true);
            pianoroll->Mute2->setChecked(true);
            startpart(false, 16);
            mp->tadd2 = static_cast<int16_t>(dir);
            WireModel w{WireModel::EndsNothing};
            int t = 0;
            play(40, w, t);
            int sixty = 0;
            for (const auto &[tt, ch, n] : w.strikelog)
                sixty += n == 60;
            EXPECT_EQ(sixty > 0, c.struck);
            pianoroll->Mute2->setChecked(false);
            pianoroll->marks2.clear();
            play(20, w, t);
            EXPECT_GE(w.strikelog.size(), 2u) << "the part plays once the mute is off";
        }
}

// One left click on "Add" (its click and its mouse-up) appends the chosen Main channels once:
// the Acc then strikes each added note once a pass. The right button appends once more.
TEST_F(AccNotes, OneLeftClickOnAddAppendsOnce)
{
    struct Case {
        const char *name;
        void (*click)(TButton &);
        int copies;
    };
    const Case cases[] = {
        {"left click",
         [](TButton &b) {
             b.Click();
             b.doMouseUp(mbLeft, {}, 2, 2);
         },
         1},
        {"left, then right click",
         [](TButton &b) {
             b.Click();
             b.doMouseUp(mbLeft, {}, 2, 2);
             b.doMouseUp(mbRight, {}, 2, 2);
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        playMain({{2, 60, 1}, {4, 60, 0}, {6, 64, 1}, {8, 64, 0}}, 11, 3);
        voiceinfo->mixchns = chanset32{1} << 3;
        mp->chanset = chanset32{1} << 3;
        mp->AddChan1->setChecked(true);
        c.click(*mp->AddChnn);
        // The Main loop's own notes move to channel 4: channel 3 is the Acc's.
        for (midifpointer p = mp->mf12st; p && p->link; p = p->link)
            p->midichan = 4;
        playbesidemain(mp, false, 11, chanset32{1} << 3);
        mem->clearSent();
        WireModel w{WireModel::EndsNothing};
        int t = 0;
        play(3 * 12, w, t);
        int sixty = 0;
        for (const auto &[tt, ch, n] : w.strikelog)
            sixty += ch == 3 && n == 60;
        EXPECT_EQ(sixty, 3 * c.copies) << "note 60 struck once a pass for each copy";
        w.checklength(t, 12);
        if (c.copies == 1)
            EXPECT_EQ(w.told(), "");
    }
}

// "Add" and then a right-drag in the Assembly's slot grid, which gives the Mix Acc row the
// channels it keeps switched on: a chord the Acc holds on a channel that row then mutes still
// ends at its note-offs, also while the Acc's slicer stays at its first section.
TEST_F(AccNotes, AddThenAssemblyRightDragLeavesNothingOn)
{
    for (bool stayat : {false, true}) {
        SCOPED_TRACE(stayat ? "the slicer's Stay At" : "the whole Acc");
        reset();
        notes(false, {{2, 6, 60}, {2, 6, 64}, {2, 6, 67}});
        add(mp->mf12st, 3, 50, true, 3);
        add(mp->mf12st, 5, 50, false, 3);
        startpart(false, 16);
        if (stayat) {
            TSliceForm &f = slicer(false);
            f.samSpin->setValue(2);
            f.StayAtLp->Click();
            ASSERT_TRUE(f.stayat());
        }
        WireModel w{WireModel::EndsNothing};
        int t = 0;
        ASSERT_TRUE(playto(false, 4, w, t));
        ASSERT_EQ(w.sounding().size(), 3u) << "the chord sounds";
        mp->chanset = chanset32{1} << 3;
        mp->AddChnn->Click();
        mp->AddChnn->doMouseUp(mbLeft, {}, 2, 2);
        const TRect rc = SessionForm->SG[1]->CellRect(2, 1);
        SessionForm->SGMouseDown(1, mbRight, {}, rc.Left + 3, rc.Top + 3);
        SessionForm->SGMouseUp(1, mbRight, {}, rc.Left + 3, rc.Top + 3);
        play(3 * 17, w, t);
        w.checklength(t, 17);
        EXPECT_EQ(w.told(), "");
    }
}

}  // namespace
