// The strum generator: a chord played one note per step on the player's clock, each step
// releasing the note before it, over the tick's timing, the Repeat Count's and the Main loop's.
#include "PlayerFixture.h"

#include "arps/ArpWindow.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"

#include <utility>

namespace {

noteset notes(std::initializer_list<int> l)
{
    noteset s;
    for (int n : l)
        s.add(n);
    return s;
}

class Strum : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        strumReset();
    }
    void TearDown() override
    {
        strumReset();
        PlayerTest::TearDown();
    }
    void strumReset()
    {
        TGenerate *g = Generate;
        genswitch::strum(true);
        genswitch::quiet(g->contstrumcb, false);
        genswitch::quiet(PianoGraph->distlist, false);
        g->spd->setPosition(1);
        g->Poffset->setPosition(0);
        g->Strum->setCaption("Strum");
        g->poffvar = 0;
        g->sition = 1;
        g->mr2anum = 3;
        g->updn = g->updn2 = g->updn22 = g->updn3 = g->strumupdn = false;
        mp->strmvar = mp->laststrmvar = mp->jjj = mp->aaa = mp->chndx = mp->itiontmp = 0;
        mp->bbb = -1;
        mp->strm1 = mp->strm2 = 0;
        mp->contstrum = mp->newstrum = false;
        mp->strumheld.clear();
        mp->strumnotes = PartNotes{};
        mp->ch = 4;
        mp->vollast = 80;
        mp->jazzstrum = true;
        mp->repeatbool = false;
        mp->arpseqtim2 = 1;
        arp1run = false;
        kb1on = false;
        PianoGraph->tsetstrum.clear();
        PianoGraph->midnumset.clear();
        PianoGraph->tmm.clear();
        PianoGraph->accm = 0;
        PianoGraph->distoff.fill(noteset{});
        PianoGraph->distar3 = {};
        PianoGraph->pdir = 1;
        GuitarGraph->tsetstrum.clear();
        GuitarGraph->midnumset.clear();
        GuitarGraph->guitarchan = 6;
        GuitarGraph->dir = 1;
        Form1->Keyboard1->setChecked(true);
        Form1->Fretboard1->setChecked(false);
    }
    void keyboardMode() { Form1->Keyboard1->setChecked(true), Form1->Fretboard1->setChecked(false); }
    void fretboardMode() { Form1->Fretboard1->setChecked(true), Form1->Keyboard1->setChecked(false); }
    void neitherMode() { Form1->Fretboard1->setChecked(false), Form1->Keyboard1->setChecked(false); }
    // Note-ons in a run of messages.
    static int strikes(const std::vector<Bytes> &v)
    {
        int n = 0;
        for (const Bytes &b : v)
            n += (b[0] & 0xF0) == 0x90;
        return n;
    }
};

using Ticks = std::vector<std::vector<Bytes>>;

TEST_F(Strum, KeyboardChordSweepsUpOneNotePerTickReleasingEachBeforeTheNext)
{
    PianoGraph->tsetstrum = notes({60, 64, 67});
    // The pointer starts at 0; after the top note the sweep wraps to 20 and finds 60 again.
    EXPECT_EQ(perTick(5), (Ticks{{on(4, 60, 80)},
                                 {off(4, 60), on(4, 64, 80)},
                                 {off(4, 64), on(4, 67, 80)},
                                 {off(4, 67), on(4, 60, 80)},
                                 {off(4, 60), on(4, 64, 80)}}));
    EXPECT_EQ(mp->bbb, 64);
    EXPECT_EQ(mp->jjj, 4);
    EXPECT_EQ(mp->laststrmvar, 64);
    EXPECT_EQ(mp->strumv, 5);
}

// Closing the generator ends its strum: "Strum" unchecked, the struck note released, and the
// ticks that follow strike nothing.
TEST_F(Strum, ClosingTheGeneratorStopsTheStrum)
{
    PianoGraph->tsetstrum = notes({60, 64, 67});
    Generate->Show();
    EXPECT_EQ(perTick(2), (Ticks{{on(4, 60, 80)}, {off(4, 60), on(4, 64, 80)}}));
    mem->clearSent();
    Generate->Close();
    EXPECT_FALSE(Generate->Strum->Checked());
    EXPECT_FALSE(Generate->spd->Visible());
    const auto closing = sent();
    EXPECT_NE(std::find(closing.begin(), closing.end(), off(4, 64)), closing.end()) << "the struck note ends";
    EXPECT_EQ(perTick(3), (Ticks{{}, {}, {}}));
}

// Switched on mid-play, at any phase of the tick counters, the strum strikes within its first
// step and then once every step of three ticks: the first gap is a whole step.
TEST_F(Strum, SwitchedOnAtAnyPhaseTheFirstGapIsAWholeStep)
{
    for (int32_t phase : {1, 2, 3}) {
        for (int32_t strumv : {0, 7}) {
            SCOPED_TRACE("arpseqtim2 " + std::to_string(phase) + " strumv " + std::to_string(strumv));
            strumReset();
            genswitch::strum(false);
            mp->arpseqtim2 = phase;
            mp->strumv = strumv;
            Generate->Strum->setChecked(true);  // as clicked: the step becomes three ticks
            mp->Timer1->setEnabled(false);      // the test gives the ticks
            ASSERT_EQ(Generate->sition, 3);
            PianoGraph->tsetstrum = notes({60, 64, 67});
            std::vector<int> at;
            const auto ticks = perTick(12);
            for (size_t i = 0; i < ticks.size(); ++i)
                if (strikes(ticks[i]) > 0)
                    at.push_back(int(i) + 1);
            ASSERT_EQ(at.size(), 4u);
            EXPECT_LE(at[0], 3);
            for (size_t i = 1; i < at.size(); ++i)
                EXPECT_EQ(at[i] - at[i - 1], 3) << "gap " << i;
        }
    }
}

TEST_F(Strum, TickTimingStrumsOnThePhasesOfSpeedAndOffset)
{
    struct Case {
        int spd, poffset;
        std::vector<int> strikes;  // note-ons per tick
    };
    const Case cases[] = {
        {1, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // on at 4, off at 8, on at 12
        {4, 0, {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}},
        // a paused phase turns on again where strumv mod 4 = 2
        {4, 2, {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0}},
    };
    for (const Case &c : cases) {
        strumReset();
        mp->strumv = 0;
        PianoGraph->tsetstrum = notes({40, 50, 60, 70});
        Generate->spd->setPosition(c.spd);
        Generate->Poffset->setPosition(c.poffset);
        std::vector<int> got;
        for (const auto &t : perTick(12))
            got.push_back(strikes(t));
        EXPECT_EQ(got, c.strikes) << "spd " << c.spd << " Poffset " << c.poffset;
    }
}

TEST_F(Strum, DoubleStrikeTimingWithAndWithoutStrumUpDown)
{
    // poffvar 2 and sition 1: P = 3; counts where strumv mod 3 = 1 strike twice.
    struct Case {
        bool strumupdn, updn2;
        std::vector<int> strikes;
    };
    const Case cases[] = {
        // strumv 1..6: double; (v+2),(v+3) rule
        {false, false, {2, 1, 2, 2, 1, 2}},
        // (v+1),(v+2) rule
        {true, false, {2, 1, 1, 2, 1, 1}},
        // updn2 only matters without poffvar
        {false, true, {2, 1, 2, 2, 1, 2}},
    };
    for (const Case &c : cases) {
        strumReset();
        mp->strumv = 0;
        PianoGraph->tsetstrum = notes({40, 50, 60, 70, 80, 90});
        Generate->poffvar = 2;
        Generate->strumupdn = c.strumupdn;
        Generate->updn2 = c.updn2;
        std::vector<int> got;
        for (const auto &t : perTick(6))
            got.push_back(strikes(t));
        EXPECT_EQ(got, c.strikes) << "strumupdn " << c.strumupdn;
    }
    // Without poffvar, updn2 keeps the tick from strumming (the arpeggiators strum instead).
    strumReset();
    mem->clearSent();
    PianoGraph->tsetstrum = notes({40});
    Generate->updn2 = true;
    tick(3);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Strum, DoubleStrikeSoundsTwoNotesTogetherAndReleasesBothAtTheNextStrike)
{
    PianoGraph->tsetstrum = notes({40, 50, 60, 70});
    Generate->poffvar = 2;
    EXPECT_EQ(perTick(2), (Ticks{{on(4, 40, 80), on(4, 50, 80)},
                                 {off(4, 40), off(4, 50), on(4, 60, 80)}}));
}

TEST_F(Strum, Strum2TurnsFlipTheDirectionEveryFiveTimesMr2anumCounts)
{
    PianoGraph->tsetstrum = notes({40});
    Generate->mr2anum = 1;
    std::vector<bool> got;
    for (int i = 0; i < 10; ++i) {  // stage 1 sees arpseqtim2 1..10
        tick();
        got.push_back(Generate->updn);
    }
    // The caption is "Strum": no turns.
    EXPECT_EQ(got, std::vector<bool>(10, false));
    strumReset();
    PianoGraph->tsetstrum = notes({40});
    Generate->mr2anum = 1;
    Generate->Strum->setCaption("Strum2");
    got.clear();
    for (int i = 0; i < 10; ++i) {
        tick();
        got.push_back(Generate->updn);
    }
    EXPECT_EQ(got, (std::vector<bool>{false, false, false, false, true, true, true, true, true, false}));
}

TEST_F(Strum, DirectionFollowsUpdnAndUpdn3)
{
    PianoGraph->tsetstrum = notes({60, 64, 67});
    mp->strmvar = 65;
    Generate->updn = true;  // downward while updn3 is clear
    EXPECT_EQ(perTick(3), (Ticks{{on(4, 64, 80)}, {off(4, 64), on(4, 60, 80)}, {off(4, 60), on(4, 67, 80)}}));
    EXPECT_FALSE(Generate->updn3);  // downward steps do not flip it
    // With updn3 set the step goes up and flips it: the next goes down again.
    strumReset();
    PianoGraph->tsetstrum = notes({60, 64, 67});
    mp->strmvar = 61;
    Generate->updn = Generate->updn3 = true;
    EXPECT_EQ(perTick(2), (Ticks{{on(4, 64, 80)}, {off(4, 64), on(4, 64, 80)}}));
    EXPECT_FALSE(Generate->updn3);
}

TEST_F(Strum, SilentStepsFollowEachSweepFromTheSecondOn)
{
    PianoGraph->tsetstrum = notes({60, 64});
    mp->strm1 = 2;
    EXPECT_EQ(perTick(8), (Ticks{{on(4, 60, 80)},
                                 {off(4, 60), on(4, 64, 80)},
                                 {off(4, 64), on(4, 60, 80)},  // strm2 := 2, strikes at once
                                 {off(4, 60), on(4, 64, 80)},
                                 {},
                                 {},
                                 {off(4, 64), on(4, 60, 80)},
                                 {off(4, 60), on(4, 64, 80)}}));
    EXPECT_EQ(mp->strm2, 2);
}

TEST_F(Strum, ContinuousStrumPlaysTheRestOfTheSweepInOneTick)
{
    genswitch::quiet(Generate->contstrumcb, true);
    PianoGraph->tsetstrum = notes({40, 50, 60});
    mp->strmvar = 45;
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 50, 80), off(4, 50), on(4, 60, 80), off(4, 60), on(4, 40, 80)}));
    EXPECT_FALSE(mp->contstrum);
    EXPECT_EQ(mp->bbb, 40);
    // With no voicing view chosen a step neither strikes nor wraps: the call ends.
    neitherMode();
    mem->clearSent();
    tick();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(mp->contstrum);
}

TEST_F(Strum, DistributionRotatesOverFiveChannelsAndReleasesOnTheStruckChannel)
{
    for (const bool onePerChannel : {false, true}) {
        strumReset();
        if (onePerChannel)
            kb1on = true;  // "R.C./List" unchecked: the keyboard's channel is overruled
        else
            genswitch::quiet(PianoGraph->distlist, true);
        PianoGraph->distar3 = {2, 3, 4, 5, 6};
        PianoGraph->tsetstrum = notes({60, 62, 64, 65, 67, 69});
        EXPECT_EQ(perTick(6), (Ticks{{on(2, 60, 80)},
                                     {off(2, 60), on(3, 62, 80)},
                                     {off(3, 62), on(4, 64, 80)},
                                     {off(4, 64), on(5, 65, 80)},
                                     {off(5, 65), on(6, 67, 80)},
                                     {off(6, 67), on(2, 69, 80)}}))
            << "kb1on " << onePerChannel;
        EXPECT_EQ(PianoGraph->accm, 0b1111100u);
        EXPECT_EQ(PianoGraph->distoff[2], notes({60, 69}));
        EXPECT_EQ(PianoGraph->distoff[6], notes({67}));
    }
}

TEST_F(Strum, MidiInChannelMovesThePointerButSendsAndRecordsNothing)
{
    startRecording();
    mp->midiinchans = 1u << 4;
    PianoGraph->tsetstrum = notes({60, 64});
    tick(3);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(mp->bbb, 60);
    EXPECT_EQ(mp->jjj, 4);
    EXPECT_EQ(mp->laststrmvar, 60);
    EXPECT_EQ(mp->strmvar, 61);
}

TEST_F(Strum, EmptySetIsRefilledOnlyWithPlay)
{
    struct Case {
        int mode;  // 0 keyboard, 1 fretboard, 2 neither
        bool play, playkp;
        noteset kbset, fretset;  // the sets afterwards
    };
    const noteset kbchord = notes({48, 52}), fretchord = notes({43, 47}), kp = notes({55});
    const Case cases[] = {
        {0, false, false, {}, {}},
        {0, true, false, kbchord, {}},
        {0, true, true, kp, {}},
        {1, false, false, {}, {}},
        {1, true, false, {}, fretchord},
        {1, true, true, {}, kp},
        {2, true, false, {}, {}},
    };
    for (const Case &c : cases) {
        strumReset();
        mem->clearSent();
        if (c.mode == 1)
            fretboardMode();
        else if (c.mode == 2)
            neitherMode();
        genswitch::play(c.play);
        Generate->playkp = c.playkp;
        mp->contstrum = true;
        PianoGraph->midnumset = kbchord;
        GuitarGraph->midnumset = fretchord;
        PianoGraph->tmm = kp;
        mp->dostrum();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(PianoGraph->tsetstrum, c.kbset) << c.mode << c.play << c.playkp;
        EXPECT_EQ(GuitarGraph->tsetstrum, c.fretset) << c.mode << c.play << c.playkp;
        EXPECT_EQ(mp->contstrum, c.mode == 2) << c.mode;
    }
    genswitch::play(false);
    Generate->playkp = false;
}

TEST_F(Strum, FretboardModeStrumsTheFretboardChordOnItsChannel)
{
    fretboardMode();
    GuitarGraph->tsetstrum = notes({45, 52});
    PianoGraph->tsetstrum = notes({60});
    EXPECT_EQ(perTick(3), (Ticks{{on(6, 45, 80)}, {off(6, 45), on(6, 52, 80)}, {off(6, 52), on(6, 45, 80)}}));
    // Neither view chosen: nothing moves.
    neitherMode();
    const int16_t at = mp->strmvar;
    mem->clearSent();
    tick(2);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mp->strmvar, at);
}

TEST_F(Strum, RecordingAppendsEachReleaseBeforeItsStrike)
{
    startRecording();
    PianoGraph->tsetstrum = notes({60, 64});
    tick(3);
    std::vector<std::pair<int, bool>> got;
    for (const Row &r : rows()) {
        EXPECT_EQ(r.chan, 4);
        EXPECT_EQ(r.vol, r.on ? 80 : 0);
        EXPECT_EQ(r.letter, 1);
        got.emplace_back(r.note, r.on);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}, {64, true}, {64, false}, {60, true}}));
    EXPECT_EQ(mp->lasttimercnt, miditextform->timercnt);
}

TEST_F(Strum, BadSetsAndZeroDivisorsEndCleanly)
{
    // Notes only outside 20..120 beyond the pointer: no note is reachable, the set counts as
    // empty (kept without "Play").
    PianoGraph->tsetstrum = notes({5, 125});
    mp->strmvar = 10;
    tick(3);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mp->strmvar, 10);
    // From the start the first sweep may strike a note below 20.
    mp->strmvar = 0;
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 5, 80)}));

    struct Case {
        const char *what;
        int sition, poffvar, mr2anum;
    };
    const Case cases[] = {{"sition 0", 0, 0, 3}, {"poffvar + sition 0", -1, 1, 3}, {"mr2anum 0", 1, 0, 0}};
    for (const Case &c : cases) {
        strumReset();
        mem->clearSent();
        PianoGraph->tsetstrum = notes({60});
        Generate->Strum->setCaption("Strum2");
        Generate->sition = int16_t(c.sition);
        Generate->poffvar = int16_t(c.poffvar);
        Generate->mr2anum = c.mr2anum;
        tick(5);
        EXPECT_EQ(strikes(sent()), c.mr2anum == 0 ? 5 : 0) << c.what;
        EXPECT_FALSE(Generate->updn) << c.what;
    }
}

TEST_F(Strum, RepeatCountTimingStrikesWithoutPhaseOrJazzGate)
{
    struct Case {
        int poffvar;
        bool strumupdn;
        std::vector<int> strikes;  // per call, strumv 1..6
    };
    const Case cases[] = {
        {0, false, {1, 1, 1, 1, 1, 1}},
        {1, false, {1, 1, 1, 1, 1, 1}},
        {2, false, {2, 1, 2, 2, 1, 2}},
        {2, true, {2, 1, 1, 2, 1, 1}},
    };
    for (const Case &c : cases) {
        strumReset();
        mp->strumv = 0;
        mp->jazzstrum = false;
        Generate->spd->setPosition(4);
        Generate->poffvar = int16_t(c.poffvar);
        Generate->strumupdn = c.strumupdn;
        Generate->Strum->setCaption("Strum2");
        Generate->mr2anum = 1;
        mp->arpseqtim2 = 5;
        PianoGraph->tsetstrum = notes({40, 50, 60, 70, 80, 90});
        std::vector<int> got;
        for (int i = 0; i < 6; ++i) {
            mem->clearSent();
            mp->dostrum2();
            got.push_back(strikes(sent()));
        }
        EXPECT_EQ(got, c.strikes) << c.poffvar << c.strumupdn;
        EXPECT_FALSE(Generate->updn);  // no Strum2 turns
    }
}

TEST_F(Strum, MainLoopStrumHasNoGateNoSilentStepsAndFollowsTheViewDirection)
{
    struct Case {
        int mode;  // 0 keyboard, 1 fretboard
        int viewdir;
        bool updn, play;
        std::vector<std::vector<Bytes>> calls;
        bool updn3after;
    };
    const int f = 6, k = 4;
    const Case cases[] = {
        // upward, wrapping at once although strm1 asks for silent steps
        {0, 1, false, true, {{on(k, 64, 80)}, {off(k, 64), on(k, 60, 80)}, {off(k, 60), on(k, 64, 80)}}, false},
        // keyboard without "Play": the strum releases nothing, but a note struck again while it
        // sounds is ended first
        {0, 1, false, false, {{on(k, 64, 80)}, {on(k, 60, 80)}, {off(k, 64), on(k, 64, 80)}}, false},
        // the view walks down
        {0, -1, false, true, {{on(k, 60, 80)}, {off(k, 60), on(k, 64, 80)}, {off(k, 64), on(k, 60, 80)}}, false},
        // updn with updn3 clear: downward; keyboard steps down do not flip updn3
        {0, 1, true, true, {{on(k, 60, 80)}, {off(k, 60), on(k, 64, 80)}, {off(k, 64), on(k, 60, 80)}}, false},
        // fretboard: released always; down steps flip updn3 too, so the direction alternates
        // (down to 60, up to 60 again, down to 60) and updn3 ends set
        {1, 1, true, false, {{on(f, 60, 80)}, {off(f, 60), on(f, 60, 80)}, {off(f, 60), on(f, 60, 80)}}, true},
    };
    for (const Case &c : cases) {
        strumReset();
        if (c.mode == 1)
            fretboardMode();
        genswitch::play(c.play);
        mp->strm1 = 2;
        mp->strmvar = 62;
        mp->arpseqtim2 = 7;
        Generate->sition = 3;  // the tick's gate would be shut
        Generate->updn = c.updn;
        PianoGraph->pdir = int16_t(c.viewdir);
        GuitarGraph->dir = int16_t(c.viewdir);
        (c.mode == 1 ? GuitarGraph->tsetstrum : PianoGraph->tsetstrum) = notes({60, 64});
        std::vector<std::vector<Bytes>> got;
        for (int i = 0; i < 3; ++i) {
            mem->clearSent();
            mp->dostrum3();
            got.push_back(sent());
        }
        EXPECT_EQ(got, c.calls) << c.mode << c.viewdir << c.updn << c.play;
        EXPECT_EQ(Generate->updn3, c.updn3after) << c.mode << c.viewdir << c.updn;
    }
    genswitch::play(false);
}

TEST_F(Strum, MainLoopHandOffStrumsWithPlayAndStrum2Mode)
{
    PianoGraph->tsetstrum = notes({60});
    genswitch::play(true);
    Generate->updn2 = true;
    mp->strumhandoff();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 60, 80)}));
    genswitch::play(false);
}

TEST_F(Strum, ArpeggiatorDrivenStrumPassesTheGateWhenForced)
{
    // Arp1 runs, updn2 set, no stored loop and no Repeat Count: force opens the gate that
    // arpseqtim2 mod sition would keep shut.
    PianoGraph->tsetstrum = notes({60});
    Generate->sition = 3;
    mp->arpseqtim2 = 7;
    Generate->updn2 = true;
    mp->dostrum();
    EXPECT_TRUE(sent().empty());
    arp1run = true;
    mp->dostrum();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 60, 80)}));
    arp1run = false;
}

TEST_F(Strum, ArpeggiatorStepThroughItsTimerReachesTheStrum)
{
    // Arp1 steps on its own timer handler; with the generator's "Strum" checked and updn22 set
    // each step that sounds its note also takes one strum step.
    struct Case {
        const char *what;
        bool updn22;
        int poffvar;
        bool strums;
    };
    const Case cases[] = {
        {"updn22 and no offset", true, 0, true},
        {"updn22 with an offset whose phase matches (spd 1 mod 2 = 3 mod 2)", true, 2, true},
        {"updn22 with an offset out of phase (1 against 3 mod 3)", true, 3, false},
        {"updn22 off", false, 0, false},
    };
    for (const Case &c : cases) {
        strumReset();
        PianoGraph->tsetstrum = notes({60, 64});
        Generate->updn22 = c.updn22;
        Generate->poffvar = c.poffvar;
        mp->arpseqtim = 3;
        mp->strumv = 5;  // the tick's count, past any double strike (itiontmp 0)
        arpwin::resetWindow(ArpForm);
        arpwin::load(ArpForm, {50});
        ASSERT_TRUE(arp1run) << c.what;
        const int ch = ArpForm->arpgchn;
        mem->clearSent();
        ArpForm->ArpTimer1Timer(nullptr);
        std::vector<Bytes> want{on(ch, 50, ArpForm->vcity)};
        if (c.strums)
            want.push_back(on(4, 60, 80));
        EXPECT_EQ(sent(), want) << c.what;
        if (!c.strums)
            continue;
        // The next step releases the strummed note before striking the next one.
        mem->clearSent();
        ArpForm->ArpTimer1Timer(nullptr);
        const std::vector<Bytes> got = sent();
        ASSERT_GE(got.size(), 2u) << c.what;
        EXPECT_EQ(std::vector<Bytes>(got.end() - 2, got.end()), (std::vector<Bytes>{off(4, 60), on(4, 64, 80)}))
            << c.what;
    }
    arpwin::resetWindow(ArpForm);
    arp1run = false;
}

}  // namespace
