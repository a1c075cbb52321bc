// The trigger settings: what "Trig" and "Trig Acc" copy and reset, the r table, syncopation and
// phase, time offset, swing, speed, walking speed and the copy's channel and time shifts; and
// the path from "Trig" to the notes the player's tick sends.
#include "FbFixture.h"


namespace {
// {time, note, on, channel} of the trigger list.
using Node = std::array<int, 4>;

// The list ends in an empty tail node, so the walk stops at the node whose link is null and does
// not report it. A fresh newlist() therefore reads as an empty vector.
std::vector<Node> triglist()
{
    std::vector<Node> v;
    for (midifpointer n = midiplayer->gmmf1st; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion ? 1 : 0, n->midichan});
    return v;
}

const TMouseButton L = mbLeft, R = mbRight, M = mbMiddle;
}  // namespace

// Drives the trigger controls through their handlers and reads the result from the window (gg),
// the player (mp) and the bytes sent. Much of the trigger state lives in the player, so SetUp puts
// the parts these tests compare to known values.
class TrigTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        gg->playonmouse->setChecked(true);
        mp->durv3 = 4;
        mp->gdurv3 = 4;
        mp->guitofs.fill(0);
        mp->mtimercntguit = 0;
        // Freed and replaced by an empty list, not left dangling: accList appends to this list and
        // needs its tail node.
        freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        resetfrettrig();
        gg->gmodsync->setCaption("==");
        gg->cntrptSpin->setValue(1);
    }
    void TearDown() override
    {
        // Undone before the base class tears down, so that neither the checked Trig Acc nor the
        // nodes of accList reach the next test.
        gg->acck->setChecked(false);
        freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        FretboardTest::TearDown();
    }
    // Assigning Checked runs the box's click handler when the state changes, so this acts as a
    // click on "Trig".
    void trig(bool on) { gg->onptchan->setChecked(on); }
    // The Acc list of (time, note, on, channel) nodes and its loop length.
    void accList(std::initializer_list<Node> nodes, int loop)
    {
        for (const Node &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = int16_t(n[1]);
            v.midion = n[2] != 0;
            v.midichan = uint8_t(n[3]);
            appendnode(mp->mfsustst, v);
        }
        // Entry 17 holds the length of the Acc loop; Trig Acc takes it over as the wrap length
        // lpnm.
        mp->loopnums[17] = loop;
    }
    // The whole all-notes-off sweep: notes 20..120 on every channel but 10.
    static bool isSweep(const std::vector<Bytes> &s)
    {
        // 101 notes on 15 channels make 1515 messages. The count and the two ends are compared,
        // not the messages between them.
        return s.size() == 101 * 15 && s.front() == off(1, 20) && s.back() == off(16, 120);
    }
};

TEST_F(TrigTest, TrigOnCopiesTheSelectedMainNotesAndSetsTheTrigger)
{
    // Each node tests one rule of the copy with a loop of 8: note 30 is too low, channels 2 and 10
    // are not selected, and time 9 is past the loop. The note-off at time 8 is still copied, so
    // the loop's end is included. The copy keeps the order of the list.
    playMain({{1, 60, 1, 1}, {2, 30, 1, 1}, {3, 64, 1, 2}, {4, 62, 1, 3}, {9, 67, 1, 1},
              {8, 60, 0, 1}, {5, 70, 1, 10}},
             8);
    // Bit n stands for channel n, so this selects channels 1 and 3 and leaves bit 0 unused.
    mp->chanset = 0;
    mp->chanset |= chanset32{1} << 1;
    mp->chanset |= chanset32{1} << 3;
    mp->mtimercnt = 5;
    // An entry holds channel * 1000 + note: 1060 is note 60 on channel 1. Entries 60 and 61 sit on
    // either side of the limit up to which Trig clears.
    mp->guitofs[1] = 1060;
    mp->guitofs[60] = 2060;
    mp->guitofs[61] = 3061;
    // Values away from their defaults, so that the expected 1 and 0 below can come only from the
    // click's reset.
    gg->cntrptSpin->setValue(7);
    gg->gtmoffset = 9;
    mem->clearSent();
    trig(true);
    EXPECT_TRUE(isSweep(sent()));
    EXPECT_EQ(triglist(), (std::vector<Node>{{1, 60, 1, 1}, {4, 62, 1, 3}, {8, 60, 0, 1}}))
        << "note 30, channels 2 and 10 and the time past the loop stay out";
    // The trigger's counter takes the main counter's position, so the copy runs in step with the
    // loop already playing.
    EXPECT_EQ(mp->mtimercntguit, 5);
    EXPECT_EQ(gg->cntrptSpin->Value(), 1);
    EXPECT_EQ(gg->lpnm, 8);
    EXPECT_EQ(mp->gdurv3, 24);
    EXPECT_EQ(gg->mainsfv, 4);
    EXPECT_EQ(gg->gtmoffset, 0);
    EXPECT_EQ(gg->trigupdlab->Caption(), "0");
    EXPECT_TRUE(gg->trigaccf);
    EXPECT_EQ(gg->accint, 1);
    EXPECT_DOUBLE_EQ(gg->accconst, 2.7);
    EXPECT_EQ(gg->acclab->Caption(), "2.7");
    EXPECT_TRUE(gg->acclab->Visible());
    EXPECT_TRUE(gg->acc10);
    EXPECT_TRUE(gg->acck->Enabled() && gg->reset59->Enabled() && gg->Tm->Enabled());
    EXPECT_TRUE(mp->trigchange->Enabled());
    EXPECT_EQ(mp->guitofs[1], 0);
    EXPECT_EQ(mp->guitofs[60], 0);
    EXPECT_EQ(mp->guitofs[61], 3061) << "entries 61..90 are left";

    // Off: the pattern empties, the list stays.
    gg->onpt[3] = 64;
    // Set by hand, like slot 3 of the pattern, so that switching off has something to clear.
    gg->gotrigaccf = true;
    gg->acck->setChecked(true);
    mem->clearSent();
    trig(false);
    const std::vector<Bytes> offs = sent();
    ASSERT_EQ(offs.size(), 2u * 1515) << "all notes off before and after";
    EXPECT_TRUE(isSweep(std::vector<Bytes>(offs.begin(), offs.begin() + 1515)));
    // The pattern's slots count from 1, and 30 marks an empty one. It is also the note the copy
    // leaves out, so an empty slot cannot be mistaken for a copied note.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(gg->onpt[i], 30) << i;
    EXPECT_FALSE(gg->trigaccf || gg->gotrigaccf || gg->acc10 || gg->acck->Checked());
    EXPECT_FALSE(gg->acck->Enabled() || gg->reset59->Enabled() || gg->Tm->Enabled());
    EXPECT_FALSE(gg->acclab->Visible());
    EXPECT_EQ(gg->accint, 0);
    EXPECT_EQ(gg->acclab->Caption(), "0");
    EXPECT_EQ(gg->lpnm, 0);
    EXPECT_EQ(triglist().size(), 3u);
}

TEST_F(TrigTest, EveryTrigClickResetsThePatternSettings)
{
    for (bool on : {true, false}) {
        // Puts the box in the opposite state first, so that the later call is a real change. It
        // must come before the values are planted, or this click would reset them itself.
        trig(!on);
        gg->trigslow = 5;
        gg->trigslowrem = 3;
        gg->trigslowset.set(2);
        gg->gt2 = 4;
        gg->trigaccfi = 7;
        gg->trigacc2.add(60);
        gg->nmset.add(61);
        gg->reset59->setCaption("Syncop.4");
        trig(on);
        EXPECT_EQ(gg->trigslow, 1) << on;
        EXPECT_EQ(gg->trigslowrem, 0) << on;
        EXPECT_TRUE(gg->trigslowset.none()) << on;
        EXPECT_EQ(gg->gt2, 0) << on;
        // Restarts at 1, unlike the counters around it, which go back to 0.
        EXPECT_EQ(gg->trigaccfi, 1) << on;
        EXPECT_TRUE(gg->trigacc2.empty() && gg->nmset.empty()) << on;
        EXPECT_EQ(gg->reset59->Caption(), "Syncop.0") << on;
    }
}

TEST_F(TrigTest, TrigWithNoLoopPlayingKeepsTheList)
{
    // The node goes straight into the trigger list, and no playMain call starts a loop. A loop
    // length in mainloop alone is not enough for a copy: the list, the counter 6 and the wrap
    // length 0 all stay.
    midiftype v;
    v.miditime = 3;
    v.midinum = 50;
    v.midion = true;
    v.midichan = 2;
    appendnode(mp->gmmf1st, v);
    mainloop = 8;
    mp->mtimercntguit = 6;
    trig(true);
    EXPECT_EQ(triglist(), (std::vector<Node>{{3, 50, 1, 2}}));
    EXPECT_EQ(mp->mtimercntguit, 6);
    EXPECT_EQ(gg->lpnm, 0);
}

TEST_F(TrigTest, TrigAccCopiesTheAccListAndUncheckingCopiesEveryMainChannel)
{
    playMain({{1, 60, 1, 1}, {2, 64, 1, 2}, {3, 70, 1, 10}, {4, 20, 1, 1}}, 8);
    mp->chanset = 0;
    mp->chanset |= chanset32{1} << 1;
    // Channels 5 and 6 are outside chanset and still copied, since the selection does not apply to
    // the Acc list. Time 9 fits the Acc loop of 12 but not the Main loop of 8, so the Main loop
    // sets the cut while lpnm becomes 12.
    accList({{1, 50, 1, 5}, {2, 51, 1, 10}, {3, 52, 0, 6}, {9, 53, 1, 5}, {4, 30, 1, 5}}, 12);
    trig(true);
    EXPECT_EQ(triglist(), (std::vector<Node>{{1, 60, 1, 1}}));
    gg->acck->setChecked(true);
    mem->clearSent();
    gg->acckMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_TRUE(sent().empty()) << "only the left button";
    gg->acckMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_TRUE(isSweep(sent()));
    EXPECT_EQ(triglist(), (std::vector<Node>{{1, 50, 1, 5}, {3, 52, 0, 6}}))
        << "channel 10, note 30 and the time past the Main loop stay out";
    EXPECT_EQ(gg->lpnm, 12) << "the Acc loop length";
    gg->acck->setChecked(false);
    gg->acckMouseUp(nullptr, L, TShiftState(), 0, 0);
    // Channel 10 now passes along with channel 2, while note 20 is still too low. The lower limit
    // holds without the channel filter.
    EXPECT_EQ(triglist(), (std::vector<Node>{{1, 60, 1, 1}, {2, 64, 1, 2}, {3, 70, 1, 10}}))
        << "no channel filter when Trig Acc is unchecked";
    EXPECT_EQ(gg->lpnm, 8);

    // Nothing playing: the list stays, the wrap length follows the Acc loop.
    storeplay = false;
    gg->acck->setChecked(true);
    gg->acckMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(triglist().size(), 3u);
    EXPECT_EQ(gg->lpnm, 12);
}

TEST_F(TrigTest, TheRTableStepsForwardAndBackward)
{
    // One click and the state after it. onLabel sends the click to the r label instead of the
    // "Trig" box; the same button can step the other way there.
    struct Step {
        const char *what;
        TMouseButton button;
        bool onLabel;
        const char *caption;
        bool trigaccf;
    };
    trig(true);  // "2.7", logistic on
    // The steps share one state, so their order matters: each starts where the last one ended. The
    // flag depends on the way taken, not just on the value: 2.9 reached from 2.8 stays off, while
    // 2.9 reached back from 3.0 stays on.
    const Step steps[] = {
        {"right on Trig: 2.8 switches it off", R, false, "2.8", false},
        {"2.9 leaves it off", R, false, "2.9", false},
        {"3.0 on", R, false, "3.0", true},
        {"back on the label to 2.9 leaves it on", R, true, "2.9", true},
        {"left on the label steps forward", L, true, "3.0", true},
        {"3.2", R, false, "3.2", true},
        {"3.3", R, false, "3.3", true},
        {"3.4", R, false, "3.4", true},
        {"3.5", R, false, "3.5", true},
        {"3.6", R, false, "3.6", true},
        {"3.7", R, false, "3.7", true},
        {"3.8 forward leaves it", R, false, "3.8", true},
        {"4.0 off", R, false, "4.0", false},
        {"3.8 backward sets it", R, true, "3.8", true},
        {"4.0", M, true, "4.0", false},
        {"wraps to 0", R, false, "0", false},
        {"and to 2.7", R, false, "2.7", true},
        {"back to 0", R, true, "0", false},
        {"back wraps to 4.0", R, true, "4.0", false},
    };
    // Indexed by accint: 0 is r = 0, 1 is 2.7, and 12 is 4.0. The captions must follow the same
    // order.
    const double rs[] = {0, 2.7, 2.8, 2.9, 3.0, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8, 4.0};
    for (const Step &s : steps) {
        // A value no step sets, to show which steps restart xt: they put it to 0.59, except the
        // one landing on entry 0, which leaves 0.1.
        gg->xt = 0.1;
        if (s.onLabel)
            gg->acclabMouseUp(nullptr, s.button, TShiftState(), 0, 0);
        else
            gg->onptchanMouseDown(nullptr, s.button, TShiftState(), 0, 0);
        EXPECT_EQ(gg->acclab->Caption(), s.caption) << s.what;
        EXPECT_EQ(gg->trigaccf, s.trigaccf) << s.what;
        EXPECT_DOUBLE_EQ(gg->accconst, rs[gg->accint]) << s.what;
        EXPECT_DOUBLE_EQ(gg->xt, gg->accint == 0 ? 0.1 : 0.59) << s.what;
    }
    // Only while Trig is on; a left press on Trig does not step.
    gg->onptchanMouseDown(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->acclab->Caption(), "4.0");
    gg->onptchan->setChecked(false);
    // Read after unchecking, which itself changes accint, so that the comparison covers the two
    // clicks alone.
    const int at = gg->accint;
    gg->onptchanMouseDown(nullptr, R, TShiftState(), 0, 0);
    gg->acclabMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->accint, at);
}

TEST_F(TrigTest, TwelveForwardStepsFromTwoSevenReachZeroAndOneMoreReturns)
{
    trig(true);
    // The table has 13 entries and Trig starts at entry 1, so 12 steps reach 13, which wraps to 0.
    // One more gives entry 1 again.
    for (int i = 0; i < 12; ++i)
        gg->onptchanMouseDown(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->acclab->Caption(), "0");
    EXPECT_FALSE(gg->trigaccf);
    gg->onptchanMouseDown(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->acclab->Caption(), "2.7");
    EXPECT_TRUE(gg->trigaccf);
}

TEST_F(TrigTest, SyncopationAndShiftPhases)
{
    trig(true);
    for (int i = 0; i < 3; ++i)
        gg->reset59MouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->reset59->Caption(), "Syncop.3");
    // The cycle is one longer than the number in the caption: Syncop.3 gives 4 phases, 0 to 3, and
    // the left clicks below run through 1, 2, 3 and back to 0.
    EXPECT_EQ(gg->trigslow, 4);
    std::vector<int> phases;
    for (int i = 0; i < 4; ++i) {
        gg->TmMouseUp(nullptr, L, TShiftState(), 0, 0);
        phases.push_back(gg->trigslowrem);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 0}));
    // From phase 0, left moves to 1 and right keeps it; two lefts move to 3 and right keeps that
    // too. Bits 1 and 3 are then set, and the right clicks do not move the phase.
    gg->TmMouseUp(nullptr, L, TShiftState(), 0, 0);
    gg->TmMouseUp(nullptr, R, TShiftState(), 0, 0);
    gg->TmMouseUp(nullptr, L, TShiftState(), 0, 0);
    gg->TmMouseUp(nullptr, L, TShiftState(), 0, 0);
    gg->TmMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->trigslowset.to_ulong(), (1ul << 1) | (1ul << 3));
    gg->trigslowrem = 21;
    gg->TmMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->trigslowset.to_ulong(), (1ul << 1) | (1ul << 3)) << "21 is beyond the kept phases";
    gg->TmMouseUp(nullptr, M, TShiftState(), 0, 0);
    EXPECT_TRUE(gg->trigslowset.none());
    // A phase out of the cycle steps back into it.
    gg->trigslowrem = 4;
    gg->TmMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->trigslowrem, 0);
    // Right-click resets the cycle.
    gg->xt = 0.2;
    gg->reset59MouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->reset59->Caption(), "Syncop.0");
    EXPECT_EQ(gg->trigslow, 1);
    EXPECT_DOUBLE_EQ(gg->xt, 0.2);
    // The middle button counts up from 0 and restarts xt at 0.59, where the right click before it
    // left 0.2 alone.
    gg->reset59MouseUp(nullptr, M, TShiftState(), 0, 0);
    EXPECT_EQ(gg->reset59->Caption(), "Syncop.1");
    EXPECT_DOUBLE_EQ(gg->xt, 0.59);
}

TEST_F(TrigTest, TimeOffsetStaysInsideFortyNineAndTheSecondPoint)
{
    // More presses than the range needs: 60 against 49 going up, then 120 against the 98 from 49
    // down to -49. The surplus must be dropped, so that one press back gives -48 at once.
    for (int i = 0; i < 60; ++i)
        gg->TrigUpD->press(btNext);
    EXPECT_EQ(gg->gtmoffset, 49);
    EXPECT_EQ(gg->trigupdlab->Caption(), "49");
    for (int i = 0; i < 120; ++i)
        gg->TrigUpD->press(btPrev);
    EXPECT_EQ(gg->gtmoffset, -49);
    EXPECT_EQ(gg->trigupdlab->Caption(), "-49");
    gg->TrigUpD->press(btNext);
    EXPECT_EQ(gg->trigupdlab->Caption(), "-48");
    // Right clicks count gt2 up by one each, and a left click sets it back to 0.
    gg->TrigUpDMouseUp(nullptr, R, TShiftState(), 0, 0);
    gg->TrigUpDMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gt2, 2);
    gg->TrigUpDMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gt2, 0);
}

TEST_F(TrigTest, SwingCaptionsAndPhase)
{
    Tmidiplayer &f = *midiplayer;
    gg->gmodsync->Click();
    EXPECT_FALSE(f.gswgb) << "only while Trig is on";
    EXPECT_EQ(gg->gmodsync->Caption(), "==");
    trig(true);
    // Set to the other phase, to show that switching swing on starts from phase 0, drawn as "//".
    gg->gremain = 1;
    gg->gmodsync->Click();
    EXPECT_TRUE(f.gswgb);
    EXPECT_EQ(gg->gmodsync->Caption(), "//");
    EXPECT_EQ(gg->gremain, 0);
    gg->gmodsyncMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gremain, 0);
    gg->gmodsyncMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gremain, 1);
    EXPECT_EQ(gg->gmodsync->Caption(), "\\\\");
    gg->gmodsyncMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gremain, 0);
    EXPECT_EQ(gg->gmodsync->Caption(), "//");
    // Planted so that switching swing off is seen to clear gswg as well as the flag.
    f.gswg = 1;
    gg->gmodsync->Click();
    EXPECT_FALSE(f.gswgb);
    EXPECT_EQ(f.gswg, 0);
    EXPECT_EQ(gg->gmodsync->Caption(), "==");
    gg->gmodsyncMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->gmodsync->Caption(), "==") << "the phase needs the swing on";
}

TEST_F(TrigTest, SlowFastStepsTheTriggerDivisor)
{
    gg->mainsfv = 2;
    // The Previous arrow raises the divisor, so 2 becomes 3. The left releases after Next lower it
    // 3, 2, 1, and the remaining ones stay at 1.
    gg->slowUpDown->press(btPrev);
    gg->slowUpDownMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->mainsfv, 3);
    gg->slowUpDownMouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(gg->mainsfv, 3) << "left button only";
    gg->slowUpDown->press(btNext);
    for (int i = 0; i < 4; ++i)
        gg->slowUpDownMouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(gg->mainsfv, 1);
}

TEST_F(TrigTest, DiceTimeKeepsTheNoteLengthFromDividingIt)
{
    struct Case {
        int v, durv3, expect;
    };
    // The length goes up by one when either number is a multiple of the other: 2 and 4 give 5, 8
    // and 4 give 5, 3 and 9 give 10. With 3 and 4 or 6 and 4 neither divides the other, so 4
    // stays. A dice value of 1 and a length of 0 are left alone.
    const Case cases[] = {{2, 4, 5}, {3, 4, 4}, {8, 4, 5}, {4, 4, 5}, {6, 4, 4},
                          {3, 9, 10}, {1, 4, 4}, {2, 0, 0}, {50, 25, 26}};
    for (const Case &c : cases) {
        // Back to 1 before the length is set, so that setting c.v is a change and the handler's
        // run for 1 cannot alter the length under test.
        gg->cntrptSpin->setValue(1);
        mp->durv3 = int16_t(c.durv3);
        gg->cntrptSpin->setValue(c.v);
        EXPECT_EQ(mp->durv3, c.expect) << c.v << " " << c.durv3;
    }
}

TEST_F(TrigTest, ChannelShiftSkipsTenAndWraps)
{
    for (int ch : {1, 9, 10, 11, 16})
        appendnode(mp->gmmf1st, [&] {
            midiftype v;
            v.midinum = 60;
            v.midion = true;
            v.midichan = uint8_t(ch);
            return v;
        }());
    auto chans = [] {
        std::vector<int> v;
        for (const Node &n : triglist())
            v.push_back(n[3]);
        return v;
    };
    // One step up: 9 passes over 10 to 11, 16 wraps to 1, and a node on channel 10 stays there.
    gg->chnUpDown1->press(btNext);
    gg->chnUpDown1MouseUp(nullptr, R, TShiftState(), 0, 0);
    EXPECT_EQ(chans(), (std::vector<int>{2, 11, 10, 12, 1}));
    // Two steps down from 2, 11, 10, 12, 1: 2 goes to 1 and wraps to 16, 11 goes to 9 and 8, 12
    // goes to 11 and 9, and 1 goes to 16 and 15.
    gg->chnUpDown1->press(btPrev);
    gg->chnUpDown1MouseUp(nullptr, L, TShiftState(), 0, 0);
    gg->chnUpDown1MouseUp(nullptr, L, TShiftState(), 0, 0);
    EXPECT_EQ(chans(), (std::vector<int>{16, 8, 10, 9, 15})) << "11 and 12 step over 10 going down";
}

TEST_F(TrigTest, TimeShiftWrapsAtTheCopiedLoop)
{
    for (int t : {0, 3, 8, 9}) {
        midiftype v;
        v.miditime = t;
        v.midinum = 60;
        v.midichan = 1;
        appendnode(mp->gmmf1st, v);
    }
    auto times = [] {
        std::vector<int> v;
        for (const Node &n : triglist())
            v.push_back(n[0]);
        return v;
    };
    gg->sUpDown1->press(btNext);
    EXPECT_EQ(times(), (std::vector<int>{0, 3, 8, 9})) << "nothing while no list was copied";
    // Set by hand in place of a copy. Times 0 to 8 are all valid, so the cycle has 9 positions: 8
    // moves up to 0, and 0 moves down to 8.
    gg->lpnm = 8;
    gg->sUpDown1->press(btNext);
    EXPECT_EQ(times(), (std::vector<int>{1, 4, 0, 9})) << "a time past the copied loop stays";
    // Two steps back from 1, 4, 0, 9: 1 goes to 0 and wraps to 8, 4 goes to 2, 0 goes to 8 and 7,
    // and 9 stays outside the loop.
    gg->sUpDown1->press(btPrev);
    gg->sUpDown1->press(btPrev);
    EXPECT_EQ(times(), (std::vector<int>{8, 2, 7, 9}));
}

// "On Point" and "Trig" checked, a stored loop playing under the Repeat Count: pointing at the
// board fills the pattern, and the tick sends the pointed notes at the copied notes' times, on
// their channels and with their velocities.
TEST_F(TrigTest, PointedNotesSoundAtTheCopiedLoopsNotes)
{
    show(classes({D, Fs, A}));
    ownedMain = newlist();
    for (const auto &n : std::vector<std::array<int, 5>>{{2, 50, 1, 3, 100}, {4, 50, 0, 3, 0}}) {
        midiftype v;
        v.miditime = n[0];
        v.midinum = int16_t(n[1]);
        v.midion = n[2] != 0;
        v.midichan = uint8_t(n[3]);
        v.vol = int16_t(n[4]);
        appendnode(ownedMain, v);
    }
    mainst = ownedMain;
    mainloop = 8;
    storeplay = true;
    mp->chanset = ALLBUT10;
    gg->onptchan->Click();  // the user's click: checks it and runs its handler
    ASSERT_TRUE(gg->onptchan->Checked());
    gg->onptchanMouseDown(nullptr, R, TShiftState(), 0, 0);  // "2.8": plain mode
    ASSERT_FALSE(gg->trigaccf);
    gg->gplayonclick->setChecked(false);
    gg->strs[6]->setChecked(false);
    gg->FormMouseMove(nullptr, TShiftState(), 480, 25);  // D on string 1 and A on string 2
    ASSERT_TRUE(gg->onpointing);
    gg->mainsfv = 1;
    mp->repeatbool = true;
    mp->mtimercntguit = 0;
    // Different from the copied note's velocity of 100, so the expected bytes show that the copied
    // velocity is the one sent.
    mp->vollast = 80;
    mem->clearSent();
    std::vector<Bytes> got;
    for (int i = 0; i < 4; ++i) {
        mp->repeatforguitar2();
    }
    for (const Bytes &b : sent())
        got.push_back(b);
    EXPECT_EQ(got, (std::vector<Bytes>{on(3, 86, 100), on(3, 81, 100)}))
        << "the copied note at time 2 plays the pattern on channel 3; its note-off is no trigger";
    // The record of what was struck: 3 * 1000 + 86 and 3 * 1000 + 81, with the channel taken from
    // the copied note and the pitch from the pattern.
    EXPECT_EQ(mp->guitofs[1], 3086);
    EXPECT_EQ(mp->guitofs[2], 3081);
    mp->repeatbool = false;
}
