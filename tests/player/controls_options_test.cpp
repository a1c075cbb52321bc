// Player 1's list option controls: section divider, "Section-", snap arrows, walk direction,
// Syncop "=" and "Offset", "Delete Count at Paused", Seq.Play "Clear" and the delay labels.
#include "EditsFixture.h"

#include "arps/Arp.h"
#include "player/PlayerOptions.h"

namespace {

// Drives the option controls of Player 1 by raising their clicks, mouse releases and spin changes,
// then checks the player fields, captions and event lists they leave. The forms behind mp,
// midiplayer and ArpForm are globals shared by the tests, so TearDown puts back captions and flags
// before the base fixture's own clean-up. Most tests plant a telling start value, act on a control
// and read the result. DeleteCount builds on the same fixture and runs one body over a table of
// channel choices.
class PlayerOptions : public Edits {
protected:
    // Captions and flags go back together: the tests expect "=" with swgbplr off and "[Delay off]"
    // with both delay flags off, so resetting one alone would start the next cycle in a mixed
    // state.
    void TearDown() override
    {
        mp->swgbplr = mp->srpt2plr = false;
        midiplayer->ploptions.modsyncplr->setCaption("=");
        midiplayer->ploptions.moffset->setCaption("Offset");
        mp->trigtrig->setChecked(false);
        mp->xtrigacc->setChecked(false);
        mp->sltdelay = mp->sltdelayeco = mp->sltdelayacc = mp->sltdelayacceco = false;
        for (TLabel *l : {midiplayer->ploptions.delaytrig, midiplayer->ploptions.delayacc})
            l->setCaption("[Delay off]");
        mp->repeatbool = false;
        Edits::TearDown();
    }
    // Calls the release handler directly, without a press or click before it. ASSERT_TRUE leaves
    // only this helper, so after a missing handler the calling test still runs on.
    static void up(TControl *c, TMouseButton b)
    {
        ASSERT_TRUE(c->OnMouseUp);
        c->OnMouseUp(c, b, {}, 0, 0);
    }
};

TEST_F(PlayerOptions, SectionDividerSetsSectionLengthAndChooserRange)
{
    struct Case {
        int loop, sections, k;
        int numinloop, from, to;
    };
    // With chooser k the span runs from (k - 1) * length to k * length: 132 div 8 is 16 with 4
    // ticks left over, so k = 2 gives 16 to 32.
    const Case cases[] = {
        {132, 8, 2, 16, 16, 32},  // 132 div 8
        {96, 4, 1, 24, 0, 24},
        {96, 5, 0, 19, -1, -1},  // no section chosen: the span stays
        {5, 8, 3, 1, 1, 2},      // short loop: sections of 0 ticks count as 1 for the dice walk only
    };
    for (const Case &c : cases) {
        mainloop = c.loop;
        mp->atloopSpin->setMaxValue(32);
        mp->atloopSpin->setValue(c.k);
        // -1 cannot come out of the span formula, so it shows whether the divider wrote the span.
        // With k = 0 both must still be -1.
        mp->loopfromvar = mp->looptovar = -1;
        // The check relies on a real change of value, so neighbouring rows need different dividers
        // (8, 4, 5, 8) and the fixture must not start at 8.
        ASSERT_NE(mp->samSpin->Value(), c.sections) << "each case changes the divider";
        mp->samSpin->setValue(c.sections);
        // With a section length of 0, chooser 3 gives 2 * 0 to 3 * 0, an empty span at 0. Only
        // numin2 is raised to 1.
        if (c.loop == 5) {
            EXPECT_EQ(mp->numinloop, 0) << "5 div 8";
            EXPECT_EQ(midiplayer->ploptions.numin2, 1) << "the dice walk never divides by 0";
            EXPECT_EQ(mp->loopfromvar, 0);
            EXPECT_EQ(mp->looptovar, 0);
        } else {
            EXPECT_EQ(mp->numinloop, c.numinloop) << c.loop << "/" << c.sections;
            EXPECT_EQ(mp->numinloopsr, c.numinloop);
            EXPECT_EQ(midiplayer->ploptions.numin2, c.numinloop);
            EXPECT_EQ(mp->loopfromvar, c.from);
            EXPECT_EQ(mp->looptovar, c.to);
        }
        EXPECT_EQ(mp->atloopSpin->MaxValue(), c.sections);
    }
}

TEST_F(PlayerOptions, SectionLabelShiftsSlicesWithinTheSections)
{
    // Fills slots from 1, as slot 0 is not used, and zeroes the rest so that no section of an
    // earlier order is counted.
    auto setorder = [&](std::initializer_list<int> order) {
        int i = 1;
        for (int v : order)
            mp->stayar[i++] = static_cast<uint8_t>(v);
        for (; i <= 16; ++i)
            mp->stayar[i] = 0;
        // Codes run 1, 2, 3, 4, 5, 0 and repeat. Neighbours differ, and so do the ends (1 and 4),
        // so a rotation by one place shows in either direction.
        for (int k = 1; k <= 16; ++k)
            mp->stayln[k] = static_cast<uint8_t>(k % 6);
    };
    auto order = [&](int n) {
        std::vector<int> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(mp->stayar[i]);
        return v;
    };
    setorder({1, 3, 0, 32});
    up(mp->loopLabe, mbRight);
    EXPECT_EQ(order(4), (std::vector<int>{2, 4, 0, 32})) << "32 is the last section";
    // Equals the number of slots in use: 2, 4 and 32 count, the empty third slot does not.
    EXPECT_EQ(mp->lpindex, 3);
    EXPECT_EQ(mp->stayset, (1u << 2) | (1u << 4)) << "the set holds sections up to 31";
    EXPECT_EQ(mp->stayln[1], 16 % 6) << "the length codes rotate right";
    EXPECT_EQ(mp->stayln[2], 1);
    EXPECT_EQ(mp->stayln[16], 15 % 6);
    setorder({1, 3, 0});
    // Section 1 drops to 0 and so leaves the order. Its slot stays empty in place, section 3
    // becomes 2, and one used slot remains.
    up(mp->loopLabe, mbLeft);
    EXPECT_EQ(order(3), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(mp->lpindex, 1);
    EXPECT_EQ(mp->stayset, 1u << 2);
    EXPECT_EQ(mp->stayln[1], 2);
    EXPECT_EQ(mp->stayln[16], 1) << "the first code goes round to the end";
}

TEST_F(PlayerOptions, SnapArrowsAndTheirRightClick)
{
    mp->snapupdnv = -10;
    mp->splrsp = 0;
    mp->numinloopsr = 3;
    mp->snaptovaronly = false;
    mp->snapofset = 0;
    mp->snapupdn->setVisible(true);
    mp->snapupdn->press(btNext);
    EXPECT_EQ(mp->snapupdnv, -9);
    EXPECT_EQ(mp->splrsp, -2);
    EXPECT_EQ(mp->numinloopsr, 1);
    mp->snapupdn->press(btNext);
    EXPECT_EQ(mp->numinloopsr, 1) << "never below 1";
    mp->snapupdn->press(btPrev);
    // Next and Prev cancel out for these two values. numinloopsr was held at 1 by the second Next,
    // so Prev takes it from 1 up to 3.
    EXPECT_EQ(mp->snapupdnv, -9);
    EXPECT_EQ(mp->splrsp, -2);
    EXPECT_EQ(mp->numinloopsr, 3);
    // A cycle of three values; the fourth click proves the wrap. Each right click also toggles
    // snaptovaronly, so an even number leaves it off.
    const int offsets[] = {1, -1, 0, 1};
    for (int want : offsets) {
        up(mp->snapupdn, mbRight);
        EXPECT_EQ(mp->snapofset, want);
    }
    EXPECT_FALSE(mp->snaptovaronly) << "four toggles from off";
    up(mp->snapupdn, mbLeft);
    EXPECT_EQ(mp->snapofset, 1) << "the left button leaves them";
}

TEST_F(PlayerOptions, WalkDirectionLabelStepsThePatternOnlyWhileCounting)
{
    mp->repeatpat = 1;
    mp->upv = false;
    // All three start on, so the check below sees the click clear them.
    mp->swv = mp->swv2 = mp->swv2bool = true;
    mp->upp->OnClick(mp->upp);
    EXPECT_EQ(mp->repeatpat, 1) << "no Repeat Count runs";
    EXPECT_TRUE(mp->upv);
    EXPECT_FALSE(mp->swv || mp->swv2 || mp->swv2bool);
    EXPECT_EQ(mp->upp->Font().Color(), clLime);
    EXPECT_EQ(mp->zz->Font().Color(), mp->labcolor);
    mp->repeatbool = true;
    const int16_t steps[] = {2, 3, 4, 1};
    for (int16_t want : steps) {
        mp->upp->OnClick(mp->upp);
        EXPECT_EQ(mp->repeatpat, want);
    }
}

TEST_F(PlayerOptions, SyncopEqualsAndOffsetCaptions)
{
    TButton *eq = midiplayer->ploptions.modsyncplr;
    struct Step {
        bool click;  // else a right-button release
        const char *caption;
        bool on;
        int remain;
    };
    // A click switches on or off; a right release swaps the slash and remainplr between 0 and 1.
    // Switching off leaves remainplr at its last value, hence 1 in the last row.
    const Step steps[] = {
        {false, "=", false, 0},  // right release while off: nothing
        {true, "/", true, 0},    {false, "\\", true, 1}, {false, "/", true, 0},
        {false, "\\", true, 1},  {true, "=", false, 1},
    };
    mp->swgplr = 3;
    for (const Step &s : steps) {
        if (s.click)
            eq->Click();
        else
            up(eq, mbRight);
        EXPECT_EQ(eq->Caption(), s.caption);
        EXPECT_EQ(mp->swgbplr, s.on);
        EXPECT_EQ(mp->remainplr, s.remain);
    }
    EXPECT_EQ(mp->swgplr, 0) << "switching off clears the extra divisor";

    TButton *off = midiplayer->ploptions.moffset;
    mp->stayslice = false;
    mp->trigslowplr = 1;
    mp->splr = 5;
    up(off, mbLeft);
    EXPECT_EQ(mp->splr, 5) << "no Syncop filter active";
    // The right button switches between two modes of the same button. Entering "Offset2" clears
    // splr from 5 and starts mtslowadd at 1, so three left releases reach 4.
    up(off, mbRight);
    EXPECT_EQ(off->Caption(), "Offset2");
    EXPECT_EQ(mp->splr, 0);
    EXPECT_EQ(mp->mtslowadd, 1);
    up(off, mbLeft);
    up(off, mbLeft);
    up(off, mbLeft);
    EXPECT_EQ(mp->mtslowadd, 4);
    EXPECT_EQ(mp->mtrigslowt, 1);
    EXPECT_EQ(ArpForm->mtrigslowta, 1);
    up(off, mbMiddle);
    up(off, mbMiddle);
    EXPECT_EQ(mp->mos, 2);
    up(off, mbRight);
    EXPECT_EQ(off->Caption(), "Offset");
    EXPECT_EQ(mp->mos, 0);
    EXPECT_EQ(ArpForm->mtrigslowta, 0);
    // splr was cleared on entering "Offset2", so the first shift gives 1.
    mp->trigslowplr = 3;
    up(off, mbLeft);
    EXPECT_EQ(mp->splr, 1) << "with Syncop 3 the left button shifts the phase";
    mp->trigslowplr = 1;
}

// The position at 50 in a 96-tick loop; a channel in playchanspin moves only that channel.
struct DeleteCase {
    const char *what;
    int chan;  // playchanspin; 0 = every channel
    std::vector<E> want;
    int loop;
};
// The deleted tick pulls later events back by one: 51 to 50 and 90 to 89, while 10 stays. With
// channel 2 chosen, note 60 keeps its release at 51 and the loop its 96 ticks.
const DeleteCase deletecases[] = {
    {"every channel", 0, {{10, 60, true}, {50, 60, false}, {50, 62, true, 2}, {89, 62, false, 2}}, 95},
    {"channel 2 only", 2, {{10, 60, true}, {51, 60, false}, {50, 62, true, 2}, {89, 62, false, 2}}, 96},
};

class DeleteCount : public PlayerOptions, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCount, ShortensTheLoopAfterThePosition)
{
    const DeleteCase &c = GetParam();
    const std::vector<E> before = {{10, 60, true}, {51, 60, false}, {51, 62, true, 2}, {90, 62, false, 2}};
    play({before[0], before[1], before[2], before[3]}, 96);
    mp->mtimercnt = 50;
    mp->playchanspin->setValue(c.chan);
    // Only channel 2 is in the set, yet the first case also moves note 60: playchanspin decides
    // what is deleted, not chanset.
    mp->chanset = chanset32{1} << 2;
    mp->Undo1->setEnabled(false);
    midiplayer->ploptions.DeleteCountAt->Click();
    EXPECT_EQ(list(mainst), c.want);
    EXPECT_EQ(mainloop, c.loop);
    EXPECT_EQ(mp->loopnums[1], c.loop);
    // Four sections: 95 / 4 is 23, 96 / 4 is 24.
    EXPECT_EQ(mp->numinloop, c.loop / 4);
    EXPECT_TRUE(mp->Undo1->Enabled());
    mp->Undo1Click();
    EXPECT_EQ(list(mainst), before) << "the undo copy was taken first";
    mp->playchanspin->setValue(0);
}

INSTANTIATE_TEST_SUITE_P(PlayerOptions, DeleteCount, ::testing::ValuesIn(deletecases));

// Taking the only tick would leave a loop of 0, so the click must change neither the loop nor the
// list.
TEST_F(PlayerOptions, DeleteCountAtPausedRefusesALoopOfOneTick)
{
    play({{0, 60, true}}, 1);
    mp->mtimercnt = 0;
    mem->clearSent();
    midiplayer->ploptions.DeleteCountAt->Click();
    EXPECT_EQ(mainloop, 1);
    EXPECT_EQ(list(mainst), (std::vector<E>{{0, 60, true}}));
    EXPECT_TRUE(sent().empty()) << "a refusal sends nothing either";
    // Nothing plays: nothing to delete.
    storeplay = playpause = false;
    mainloop = 96;
    midiplayer->ploptions.DeleteCountAt->Click();
    EXPECT_EQ(mainloop, 96);
}

TEST_F(PlayerOptions, ClearRestoresTheFontsOfTheChosenPlayButtons)
{
    for (int i = 1; i <= 16; ++i)
        mp->playbuts[i]->Font().setName("Arial Black");
    midiplayer->ploptions.clearsel->Click();
    EXPECT_EQ(mp->playbuts[2]->Font().Name(), "Arial Black") << "an empty choice changes no fonts";
    // Buttons 2 and 5 are chosen; 3 is the control that must keep its font.
    mp->seqset.set(2);
    mp->seqset.set(5);
    midiplayer->ploptions.clearsel->Click();
    EXPECT_EQ(mp->playbuts[2]->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(mp->playbuts[5]->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(mp->playbuts[3]->Font().Name(), "Arial Black");
    EXPECT_TRUE(mp->seqset.none());
    for (int i = 1; i <= 16; ++i)
        mp->playbuts[i]->Font().setName("MS Sans Serif");
}

TEST_F(PlayerOptions, DelayLabelsCycleWhileTheirOnPointItemIsChecked)
{
    struct Step {
        const char *caption;
        bool delay, echo;
    };
    const Step steps[] = {
        {"[Delay on]", true, false}, {"[Delay echo]", true, true}, {"[Delay off]", false, false},
        {"[Delay on]", true, false},
    };
    TLabel *t = midiplayer->ploptions.delaytrig, *a = midiplayer->ploptions.delayacc;
    t->OnClick(t);
    EXPECT_EQ(t->Caption(), "[Delay off]") << "On-Point Trig=/# unchecked";
    mp->trigtrig->setChecked(true);
    mp->xtrigacc->setChecked(true);
    // Both labels are clicked before either is checked, so each must keep its own state. The
    // fourth row proves the wrap from off to on.
    for (const Step &s : steps) {
        t->OnClick(t);
        a->OnClick(a);
        EXPECT_EQ(t->Caption(), s.caption);
        EXPECT_EQ(mp->sltdelay, s.delay);
        EXPECT_EQ(mp->sltdelayeco, s.echo);
        EXPECT_EQ(a->Caption(), s.caption);
        EXPECT_EQ(mp->sltdelayacc, s.delay);
        EXPECT_EQ(mp->sltdelayacceco, s.echo);
    }
}

}  // namespace
