// Tempo, clock and step controls, and the MIDI-input controls of Player 1.
#include "PlayerFixture.h"

#include "mainwindow/SmallForms.h"

namespace {

// Checks the tempo, clock, stepping and MIDI-input controls of Player 1, partly by setting values
// on the controls and partly by calling their handlers directly. Each test plants start values,
// acts, and reads back timer intervals, counters, flags and captions. Order matters within a test,
// because many handlers step on from the state the last call left. The final test follows the
// piano keyboard's channel spin, whose effect depends on the MIDI-input state of the player.
class PlayerControls : public PlayerTest {};

TEST_F(PlayerControls, CoarseTempoSteps)
{
    struct Case {
        int from, to;
        unsigned interval;
    };
    // The start is 22 ms at 55. Values up to 11 set the interval outright, so 5 gives 192 - 50 =
    // 142; above that only the direction of the change counts.
    const Case cases[] = {
        {55, 56, 21},  // one step up from the start
        {55, 54, 23},  // one step down
        {55, 5, 142},  // 0..11: 192 - 10 v
        {55, 0, 192},
        {11, 12, 81},  // from 82 at 11, one millisecond per change
        {12, 90, 80},  // one change of any size moves it by 1 ms only
    };
    for (const Case &c : cases) {
        // Going straight from 55 to 12 would move the interval by just 1 ms from 22. Passing
        // through 11 sets 82 first, so that 12 gives 81.
        if (c.from == 12)
            mp->timeintspin->setValue(11);  // stepped up from 11
        mp->timeintspin->setValue(c.from);
        if (c.from == 11) {
            ASSERT_EQ(mp->Timer1->Interval(), 82u);
        }
        if (c.from == 12) {
            ASSERT_EQ(mp->Timer1->Interval(), 81u);
        }
        mp->timeintspin->setValue(c.to);
        EXPECT_EQ(mp->Timer1->Interval(), c.interval) << c.from << " -> " << c.to;
        EXPECT_EQ(mp->interv, int(c.interval));
        EXPECT_EQ(mp->lasttSpin, c.to);
        // Rows count from 55 at 22 ms, so the tempo has to be put back before the next one.
        reset();
    }
}

TEST_F(PlayerControls, TempoNeverGoesBelowOneMillisecond)
{
    // These are 37 changes of 1 ms each from 22, so the floor of 1 is reached at 76 and the other
    // 16 must not go lower.
    for (int v = 56; v <= 92; ++v)
        mp->timeintspin->setValue(v);
    EXPECT_EQ(mp->Timer1->Interval(), 1u);
    EXPECT_EQ(mp->interv, 1);
    // One step down gives 2 at once: the changes swallowed at the floor are not saved up.
    mp->timeintspin->setValue(91);
    EXPECT_EQ(mp->Timer1->Interval(), 2u);
}

TEST_F(PlayerControls, TrimChangeAndSync)
{
    mp->Timer1->setInterval(17);  // as a tick's trim left it
    mp->tmpospin->setValue(4);
    EXPECT_EQ(mp->Timer1->Interval(), 17u) << "only 0 acts at once";
    mp->tmpospin->setValue(0);
    EXPECT_EQ(mp->Timer1->Interval(), 22u);

    mp->mtimercnt = 37;
    mp->mtimercnt2 = 5;
    mp->SyncClick(nullptr);
    EXPECT_EQ(mp->mtimercnt2, 37);
}

TEST_F(PlayerControls, UpButtonStates)
{
    auto up = [&](TMouseButton b) { mp->pressoffMouseUp(nullptr, b, {}, 0, 0); };
    // Dice off, paused without stepping: resumes, stepping stays off.
    playpause = true;
    up(mbLeft);
    EXPECT_FALSE(playpause);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(mp->repeatbool);

    // Playing with dice on: off, then back with count, modifier and shift; no stepping.
    mp->taddspin->setValue(4);
    mp->addmodspin->setValue(3);
    mp->miditimevarpos = 6;
    mp->timein = true;
    up(mbLeft);
    EXPECT_EQ(mp->taddspin->Value(), 1);
    EXPECT_FALSE(mp->timein);
    EXPECT_FALSE(mp->repeatbool);
    // Zeroed by hand so that the 6 read below can only come from the values kept when dice went
    // off.
    mp->miditimevarpos = 0;
    up(mbLeft);
    EXPECT_EQ(mp->taddspin->Value(), 4);
    EXPECT_EQ(mp->addmodspin->Value(), 3);
    EXPECT_EQ(mp->miditimevarpos, 6);
    EXPECT_EQ(mp->tvlab->Caption(), "6");
    EXPECT_TRUE(mp->timein);
    EXPECT_FALSE(mp->repeatbool);

    // After a right click (togdice off) the left click switches stepping on, then off.
    mp->taddspin->setValue(1);
    up(mbRight);
    EXPECT_FALSE(mp->togdice);
    // Not zero, so that the reset of the counter on entering step mode can be seen.
    mp->mtimercnt = 9;
    up(mbLeft);
    EXPECT_TRUE(mp->repeatbool);
    EXPECT_EQ(mp->mtimercnt, 0);
    EXPECT_TRUE(mp->PauseRepeat1->Checked());
    EXPECT_EQ(mp->Label1->Caption(), "Slow | Fast");
    EXPECT_TRUE(mp->kpandacc->Enabled());
    EXPECT_TRUE(playpause);
    EXPECT_FALSE(storeplay);
    // Middle clicks cycle which Repeat Count triggers the player.
    up(mbMiddle);
    EXPECT_TRUE(mp->reptrigplyr);
    EXPECT_FALSE(mp->reptrigplyrboth);
    up(mbMiddle);
    EXPECT_TRUE(mp->reptrigplyrboth);
    up(mbMiddle);
    EXPECT_FALSE(mp->reptrigplyr);
    // Turns the trigger on again, as the cycle of three had just ended at off; otherwise the
    // clearing below would prove nothing.
    up(mbMiddle);
    up(mbLeft);  // stepping off again clears the triggers
    EXPECT_FALSE(mp->repeatbool);
    EXPECT_FALSE(mp->reptrigplyr);
    EXPECT_EQ(mp->Label1->Caption(), "Step Pause");
    EXPECT_FALSE(mp->kpandacc->Enabled());
    EXPECT_FALSE(playpause);
    EXPECT_TRUE(storeplay);
}

TEST_F(PlayerControls, PulseSpeedSteps)
{
    bool allow = true;
    // Each entry tells its own index: 50 comes from entry 20 and 31 from entry 1.
    for (int i = 1; i <= 20; ++i)
        mp->repeatuptoar[i] = static_cast<uint8_t>(30 + i);
    mp->chanset = (1u << 2) | (1u << 5);
    // More calls than the 20 entries, to run into the upper stop; the 30 calls back do the same at
    // 1.
    for (int i = 0; i < 25; ++i)
        mp->slowfastChangingEx(nullptr, allow, 0, updDown);
    EXPECT_EQ(mp->fastcnt, 20);
    EXPECT_FALSE(mp->slow->Enabled());
    EXPECT_TRUE(mp->fast->Enabled());
    EXPECT_EQ(mp->repeatvar[2], 50);
    EXPECT_EQ(mp->repeatvar[5], 50);
    EXPECT_EQ(mp->repeatvar[3], 1) << "channel not chosen";
    for (int i = 0; i < 30; ++i)
        mp->slowfastChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(mp->fastcnt, 1);
    EXPECT_FALSE(mp->fast->Enabled());
    EXPECT_TRUE(mp->slow->Enabled());
    EXPECT_EQ(mp->repeatvar[2], 31);
    mp->slowfastMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->repeatvar[2], 1);
    mp->slowfastMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_TRUE(mp->pulsefilter);

    // Second pulse mode: the divisor itself moves, not below 2 going up.
    mp->srpt2 = true;
    // The first updUp takes the divisor from 3 to 2 and tslowadd from 2 to 1. The second is
    // refused for both, so they stay in step and one updDown restores 3 and 2.
    mp->repeatvar[2] = 3;
    PianoGraph->tslowadd = 2;
    mp->slowfastChangingEx(nullptr, allow, 0, updUp);
    mp->slowfastChangingEx(nullptr, allow, 0, updUp);
    EXPECT_EQ(mp->repeatvar[2], 2);
    EXPECT_EQ(PianoGraph->tslowadd, 1);
    mp->slowfastChangingEx(nullptr, allow, 0, updDown);
    EXPECT_EQ(mp->repeatvar[2], 3);
    EXPECT_EQ(PianoGraph->tslowadd, 2);
}

TEST_F(PlayerControls, MidiInTrigCaptionCycleAndRepeatCap)
{
    // Above the cap that MI Trig brings, so checking the box must pull the value down to 2 as well
    // as lower the maximum to 3. Unchecking gives back a maximum of 10.
    mp->reptrigspin->setValue(7);
    mp->miacc->setChecked(true);
    EXPECT_TRUE(mp->midiintrig);
    EXPECT_EQ(mp->reptrigspin->Value(), 2);
    EXPECT_EQ(mp->reptrigspin->MaxValue(), 3);
    EXPECT_EQ(mp->miacc->Caption(), "MI Trig");
    EXPECT_EQ(mp->chnmidiin, 20);
    mp->miSpin2->setValue(6);
    const struct {
        const char *caption;
        bool nat, nat2, spin;
    } cycle[] = {{"MI Trig2", true, false, true}, {"MI Trig3", false, true, true}, {"MI Trig", false, false, false}};
    // Right releases step through three modes and end at the first. The two flags are never on
    // together, and the spin shows only while one of them is on.
    for (const auto &c : cycle) {
        mp->miaccMouseUp(nullptr, mbRight, {}, 0, 0);
        EXPECT_EQ(mp->miacc->Caption(), c.caption);
        EXPECT_EQ(mp->mitrignat, c.nat) << c.caption;
        EXPECT_EQ(mp->mitrignat2, c.nat2) << c.caption;
        EXPECT_EQ(mp->miSpin2->Visible(), c.spin) << c.caption;
    }
    EXPECT_EQ(mp->mispinvar2, 6);
    mp->miaccMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_TRUE(mp->miaccmid);
    mp->miacc->setChecked(false);
    EXPECT_FALSE(mp->midiintrig);
    EXPECT_FALSE(mp->miaccmid);
    EXPECT_EQ(mp->reptrigspin->MaxValue(), 10);
}

TEST_F(PlayerControls, MidiInPlyrCaptionCycleAndItsWarning)
{
    // The form is shared, so it is hidden first; only then does its being visible prove that this
    // click raised the warning.
    MidiinfoForm4->Hide();
    mp->miplyr->setChecked(true);
    EXPECT_TRUE(MidiinfoForm4->Visible()) << "no MIDI-in channel chosen";
    EXPECT_EQ(MidiinfoForm4->Label1->Caption(), "Select Midi In Channels (Mix)");
    EXPECT_TRUE(mp->miplyr->Checked()) << "the box stays checked";
    EXPECT_TRUE(mp->miplyr->Font().Style().has(fsUnderline));
    MidiinfoForm4->Hide();
    mp->mispin->setValue(3);
    const struct {
        const char *caption;
        bool only, only2;
    } cycle[] = {{"MI Plyr2", true, false}, {"MI Plyr3", false, true}, {"MI Plyr", false, false}};
    for (const auto &c : cycle) {
        mp->miplyrMouseUp(nullptr, mbRight, {}, 0, 0);
        EXPECT_EQ(mp->miplyr->Caption(), c.caption);
        EXPECT_EQ(mp->miplyronly, c.only);
        EXPECT_EQ(mp->miplyronly2, c.only2);
        EXPECT_EQ(mp->mispin->Visible(), c.only || c.only2);
    }
    // Moves to "MI Plyr2" so that unchecking has a mode to fall back from.
    mp->miplyrMouseUp(nullptr, mbRight, {}, 0, 0);
    mp->miplyrMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_TRUE(mp->miplyrmid);
    EXPECT_TRUE(mp->miplyr->Font().Style().has(fsBold));
    mp->miplyrMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_FALSE(mp->miplyr->Font().Style().has(fsBold));
    mp->midiinchans = 1u << 2;
    // The caption and mode are checked only after both events, in the order a real click sends
    // them.
    mp->miplyr->setChecked(false);  // a user's click: the click, then the button's release
    mp->miplyrMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(mp->miplyr->Caption(), "MI Plyr");
    EXPECT_FALSE(mp->miplyronly);
    mp->miplyr->setChecked(true);
    EXPECT_FALSE(MidiinfoForm4->Visible()) << "a channel is chosen";
}

TEST_F(PlayerControls, MidiInStoreNeedsAnInputDevice)
{
    mp->storemidiin->setEnabled(true);
    p2active = true;
    // Planted together with p2active, to show that the refused check also clears input state left
    // from before.
    mp->midinset.add(40);
    LayoutForm->mididevin = -1;
    mp->storemidiin->setChecked(true);
    EXPECT_FALSE(mp->storemidiin->Checked());
    EXPECT_TRUE(MidiinfoForm4->Visible());
    EXPECT_EQ(MidiinfoForm4->Label1->Caption(), "Select Device (Main Menu)");
    EXPECT_FALSE(p2active);
    EXPECT_TRUE(mp->midinset.empty());
    MidiinfoForm4->Hide();
    LayoutForm->mididevin = 0;
    mp->storemidiin->setChecked(true);
    EXPECT_TRUE(mp->storemidiin->Checked());
    EXPECT_FALSE(MidiinfoForm4->Visible());
    mp->storemidiin->setChecked(false);
    mp->storemidiin->setEnabled(false);
}

TEST_F(PlayerControls, SpinsCopyIntoTheirCounters)
{
    // Three different values, so that a spin copying into the wrong counter would show.
    mp->mispin->setValue(12);
    mp->miSpin2->setValue(13);
    mp->mispin3->setValue(14);
    EXPECT_EQ(mp->mispinvar, 12);
    EXPECT_EQ(mp->mispinvar2, 13);
    EXPECT_EQ(mp->acc2mispinvar, 14);
}

}  // namespace

namespace {

TEST_F(PlayerControls, KeyboardChannelKeepsTheLpChannelWhileMidiInPlyrDrivesIt)
{
    TPianoGraph *pg = PianoGraph;
    pg->onptLp->setChecked(true);
    pg->holdonptlp = false;
    pg->KbdChanSpin->setValue(5);
    ASSERT_EQ(pg->holdchnlp, 5);
    // Bit 3 stands for channel 3. It is set before the box is checked, so a MIDI-in channel is
    // already chosen then.
    mp->midiinchans = 1u << 3;
    mp->miplyr->setChecked(true);
    MidiinfoForm4->Hide();
    pg->KbdChanSpin->setValue(3);  // a MIDI-in channel: the Lp channel stays
    EXPECT_EQ(pg->pianochan, 3);
    EXPECT_EQ(pg->holdchnlp, 5);
    EXPECT_EQ(pg->holdchnlp2, 5);
    // Channel 6 is not a MIDI-in channel, so the Lp channel follows again even with the box
    // checked.
    pg->KbdChanSpin->setValue(6);
    EXPECT_EQ(pg->holdchnlp, 6);
    mp->miplyr->setChecked(false);
    // The same channel 3 as before, now with MI Plyr off: the Lp channel follows, so it takes both
    // the box and the channel bit to hold it.
    pg->KbdChanSpin->setValue(3);
    EXPECT_EQ(pg->holdchnlp, 3);
    pg->onptLp->setChecked(false);
    pg->KbdChanSpin->setValue(4);
}

}  // namespace
