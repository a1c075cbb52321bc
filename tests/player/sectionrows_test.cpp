// The Main step's section rows over runs of ticks: the "Lp2" row, the section dance with
// humanize and its marks, the Overlap hand-off at section 2 and the second sustain list.
#include "PlayerFixture.h"


#include "shared/NoteList.h"

#include <algorithm>
#include <tuple>

namespace {

class SectionRows : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        mp->StayAtLp->setChecked(false);
        mp->samSpin->setValue(4);
        for (int i = 1; i <= 32; ++i) {
            mp->llabs[i]->setVisible(false);
            mp->llabs[i]->Font().setStyle(TFontStyles{});
        }
        PianoGraph->setmain->setChecked(true);
    }
    void TearDown() override
    {
        playerlinks(*mp).lpnew->setChecked(false);
        mp->Overlap->setChecked(false);
        mp->secdancemid = mp->secdancemid2 = mp->kblpleft = mp->kblpleft2 = false;
        mp->secdance = 0;
        mp->secdance2 = 0;
        mp->sect = mp->sect2 = 0;
        mp->lastsel = 0;
        mp->lastselset.reset();
        mp->mainsfv = mp->mainsfvtmp = 2;
        mp->maincnst = 0;
        mp->pushplaysust2 = mp->msustainkeep = false;
        mp->tmoffset2 = 0;
        freelist(mp->mfsust2st);
        mp->mfsust2st = newlist();
        selfilter = false;
        PlayerTest::TearDown();
    }
    // The label shown on the second row, 0 when none, -1 when more than one.
    int secondrow() const
    {
        int shown = 0;
        for (int i = 17; i <= 32; ++i)
            if (mp->llabs[i]->Visible())
                shown = shown ? -1 : i - 16;
        return shown;
    }
};

// The second row steps at the Main row's boundaries (not at the loop start), one label shown,
// wrapping after "Sections Div"; the Main row runs as ever.
TEST_F(SectionRows, Lp2RowStepsAtTheSectionBoundaries)
{
    playMain({{1, 60, 1}}, 40);
    playerlinks(*mp).lpnew->setChecked(true);
    mp->secdance2 = 0;  // a boundary is the first step of a section only
    mp->kblpleft2 = true;
    mp->numinloop = 10;
    mp->lastl7 = 1;
    std::vector<int> main, second;
    for (int t = 0; t < 190; ++t) {
        tick();
        if (main.empty() || main.back() != mp->lastl)
            main.push_back(mp->lastl);
        const int s = secondrow();
        ASSERT_GE(s, 0) << "tick " << t << ": more than one label of the second row";
        if (s && (second.empty() || second.back() != s))
            second.push_back(s);
        EXPECT_EQ(s ? s : mp->lastl7, mp->lastl7);
    }
    // A pass is 82 ticks; steps 10, 20, 30 and 40 are boundaries, step 0 is the loop start.
    EXPECT_EQ(main, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(second, (std::vector<int>{2, 3, 4, 1, 2, 3, 4, 1, 2}));
    // A running Repeat Count holds the row.
    const int held = mp->lastl7;
    mp->repeatbool = true;
    tick(40);
    mp->repeatbool = false;
    EXPECT_EQ(mp->lastl7, held);
}

// In the dance the indicator moves on the played notes whose step meets the phase; with
// "Select Kb Lp number to Humanize" and the chosen number among the slowed ones, each dance step
// slows the Main step by one tick (3 ticks a step instead of 2) until a note-on outside the
// dance puts the speed back.
TEST_F(SectionRows, SectionDanceMovesTheIndicatorAndHumanizeSlowsTheStep)
{
    struct Case {
        bool humanz;
        int lastsel;
        std::vector<int> onticks;  // ticks (from 1) of the note-ons
    };
    const Case cases[] = {
        {false, 0, {5, 9, 13, 17, 19}},
        {true, 3, {5, 11, 17, 23, 26}},
        {true, 5, {5, 9, 13, 17, 19}},  // 5 is not a slowed number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "humanize " << c.humanz << " number " << c.lastsel);
        // Note-ons on the even steps 2..8 dance (period 2, phase 0); the one on step 9 does not.
        midifpointer list = newlist();
        for (auto [t, n, on] : {std::tuple{2, 60, 1}, {3, 60, 0}, {4, 62, 1}, {5, 62, 0}, {6, 64, 1}, {7, 64, 0},
                                {8, 65, 1}, {9, 65, 0}, {9, 67, 1}, {10, 67, 0}})
            add(list, t, n, on != 0, 1);
        mainst = list;
        mainloop = 40;
        storeplay = true;
        mp->numinloop = 10;
        mp->lastl = 1;
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        mp->mainsftim = 0;
        mp->secdancemid = true;
        mp->secdance = 2;
        mp->sect = 0;
        mp->humanz = c.humanz;
        mp->lastsel = static_cast<int16_t>(c.lastsel);
        mp->lastselset.reset();
        mp->lastselset.set(3);
        std::vector<int> ticks, labels;
        std::vector<int> speeds;
        for (int t = 1; t <= 30; ++t) {
            mem->clearSent();
            tick();
            for (const Bytes &b : sent())
                if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                    ticks.push_back(t);
                    labels.push_back(mp->lastl);
                    speeds.push_back(mp->mainsfv * 10 + mp->maincnst);
                }
        }
        EXPECT_EQ(ticks, c.onticks);
        EXPECT_EQ(labels, (std::vector<int>{2, 3, 4, 1, 1}));
        const int slowed = c.humanz && c.lastsel == 3 ? 31 : 20;
        EXPECT_EQ(speeds, (std::vector<int>{slowed, slowed, slowed, slowed, 20}));
        mainst = mp->mf12st;
        freelist(list);
    }
}

// Without humanize, while the dance runs and numbers are chosen, the note-ons played while the
// shown section is one of them are selected.
TEST_F(SectionRows, HumanizeMarksSelectTheNotesOfChosenSections)
{
    playMain({{2, 60, 1}, {3, 60, 0}, {4, 62, 1}, {5, 62, 0}, {6, 64, 1}, {7, 64, 0}}, 40);
    mp->numinloop = 10;
    mp->secdancemid = true;
    mp->secdance = 2;
    mp->lastselset.set(3);
    mp->humanz = false;
    tick(16);
    std::vector<std::pair<int, bool>> marks;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        marks.push_back({n->midinum * (n->midion ? 1 : -1), n->proll});
    // 60 moves the indicator to 2, 62 to 3 (selected), 64 to 4; offs are never selected.
    EXPECT_EQ(marks, (std::vector<std::pair<int, bool>>{
                         {60, false}, {-60, false}, {62, true}, {-62, false}, {64, false}, {-64, false}}));
    EXPECT_TRUE(selfilter);
}

// "Overlap" with the Acc following the Main notes: reaching section 2 restarts the Acc switch
// (its notes end, captions "Off", offset 0) and the Acc keeps following.
TEST_F(SectionRows, OverlapRestartsTheAccSwitchAtSectionTwo)
{
    playMain({{1, 60, 1}}, 40);
    mp->numinloop = 10;
    mp->Overlap->setChecked(true);
    mp->msustain = true;
    mp->tmoffset = 7;
    mp->playsust->setCaption("On");
    tick(18);  // up to step 9: section 1
    EXPECT_EQ(mp->playsust->Caption(), "On");
    EXPECT_EQ(mp->tmoffset, 7);
    tick(4);  // step 10: section 2
    EXPECT_EQ(mp->lastl, 2);
    EXPECT_EQ(mp->playsust->Caption(), "Off");
    EXPECT_EQ(mp->tmoffset, 0);
    EXPECT_TRUE(mp->msustain);
    // Unchecked: section 2 of the next pass leaves the switch alone.
    mp->Overlap->setChecked(false);
    mp->tmoffset = 7;
    mp->playsust->setCaption("On");
    tick(82);
    EXPECT_EQ(mp->lastl, 2);
    EXPECT_EQ(mp->tmoffset, 7);
}

// The second sustain list plays against the Main position plus its offset: a note-on is struck
// (a note still sounding ends first), a note-off ends its note; once per step, however many
// ticks the step takes; only with both switches on.
TEST_F(SectionRows, SecondSustainListStrikesItsNotesOncePerStep)
{
    playMain({{30, 40, 1}}, 40);
    midifpointer l = mp->mfsust2st;
    add(l, 5, 70, true, 5, 100);
    add(l, 7, 70, false, 5, 100);
    add(l, 7, 72, true, 3, 90);
    mp->numinloop = 10;
    mp->tmoffset2 = 2;  // the list runs two steps ahead
    mp->pushplaysust2 = true;
    mp->msustainkeep = true;
    const auto got = tickbytes(12);
    // Step k takes ticks 2k and 2k + 1 and plays list time k + 2.
    EXPECT_EQ(got, (std::map<int, std::vector<Bytes>>{{6, {on(5, 70, 100)}}, {10, {off(5, 70), on(3, 72, 90)}}}));
    EXPECT_EQ(mp->tcnttmp, 8) << "step 6 was the last";
    // A channel taking MIDI input is not struck again, only released.
    mp->midiinchans = chanset32{1} << 5;
    mp->acc2notes.mark(70, 5);  // still sounding from a strike before the channel took input
    mp->mtimercnt = 3;
    mp->lastsftim = 2;
    mem->clearSent();
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(5, 70)}));
    mp->midiinchans = 0;
    // One switch off: nothing.
    mp->msustainkeep = false;
    mp->mtimercnt = 3;
    mp->lastsftim = 2;
    mem->clearSent();
    tick();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
