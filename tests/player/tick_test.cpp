// One clock tick: the order of its stages, the counters and their wraps, the trim, the
// note-off queues and the rows they record.
#include "fretboard/Guitgraph.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "PlayerFixture.h"

namespace {

class Tick : public PlayerTest {};

TEST_F(Tick, FlushNoteOffsGoOutBeforeTheMainLoopNoteOns)
{
    // "Chop" flush on this tick (arpseqtim 4 after stage 7, mainsftim 2 after stage 8), and a
    // Main note due at step 5.
    pianoroll->StayAt1->setChecked(true);
    mp->mainofs[1] = 1060;
    mp->arpseqtim = 3;
    mp->mainsftim = 1;
    playMain({{5, 62, 1}}, 20);
    // The Main holds both notes: the queued one and the one it strikes again.
    mp->mainnotes.mark(60, 1);
    mp->mainnotes.mark(62, 1);
    mp->mtimercnt = 5;
    mp->lastsftim = 4;
    tick();
    // The flush, then the note cut before it sounds again under "Chop", then the note-on.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(1, 62), on(1, 62, 90)}));
    EXPECT_EQ(mp->mainofs[1], 0);
}

TEST_F(Tick, TrimAndArpClockReadTheCountBeforeItAdvances)
{
    // Trim 5 on interval 40: the waits after the ticks at count 0 and 3 of each seven are shorter.
    mp->interv = 40;
    mp->Timer1->setInterval(40);
    mp->tmpospin->setValue(5);
    std::vector<unsigned> got;
    mp->mainsftim = 7;  // 7 mod 7 = 0
    for (int i = 0; i < 7; ++i) {
        tick();
        got.push_back(mp->Timer1->Interval());
    }
    EXPECT_EQ(got, (std::vector<unsigned>{35, 40, 40, 35, 40, 40, 40}));

    // Under the Main Repeat Count with modifier 3, arpseqtim steps on one tick in three.
    mp->repeatbool = true;
    mainloop = 1000;
    mp->addmodspin->setValue(3);
    mp->mainsftim = 3;
    mp->arpseqtim = 10;
    mp->arpseqtim2 = 10;
    std::vector<int> arp, arp2;
    for (int i = 0; i < 6; ++i) {
        tick();
        arp.push_back(mp->arpseqtim);
        arp2.push_back(mp->arpseqtim2);
    }
    EXPECT_EQ(arp, (std::vector<int>{11, 11, 11, 12, 12, 12}));
    EXPECT_EQ(arp2, (std::vector<int>{11, 12, 13, 14, 15, 16}));
}

TEST_F(Tick, TrimNeverTakesTheIntervalBelowOneMillisecond)
{
    mp->interv = 3;
    mp->Timer1->setInterval(3);
    mp->tmpospin->setValue(20);
    mp->mainsftim = 0;
    tick();
    EXPECT_EQ(mp->Timer1->Interval(), 1u);
    mp->tmpospin->setValue(0);  // back to the untrimmed interval at once
    EXPECT_EQ(mp->Timer1->Interval(), 3u);
}

TEST_F(Tick, PhaseFlagsFollowTheAdvancedArpCounter)
{
    struct Case {
        int R, A;
        bool invert;
        int32_t before;  // arpseqtim before the tick
        int32_t flag0, expect;
    };
    const Case cases[] = {
        {2, 3, false, 1, 7, 0},   // 2 after the tick: on the merge beat
        {2, 3, false, 2, 7, 1},   // 3: off it
        {2, 3, true, 1, 7, 1},    // inverted (3 mod 2 <> 0)
        {3, 6, true, 2, 7, 0},    // inverted only when A mod R <> 0
        {1, 9, false, 1, 7, 7},   // R 1 leaves the flag
        {4, 1, false, 3, 7, 7},   // A 1 leaves the flag
        {0, 9, false, 3, 7, 7},   // an empty merge spin leaves the flag
    };
    for (const Case &c : cases) {
        ArpF3->rst2Spin->setValue(c.R);  // "Arp2 ": its flag is f3mod
        ArpF3->arptempoval = c.A;
        mp->f3mod1 = c.invert;
        mp->f3mod = c.flag0;
        mp->arpseqtim = c.before;
        tick();
        EXPECT_EQ(mp->f3mod, c.expect) << "R " << c.R << " A " << c.A << " t " << c.before;
        EXPECT_EQ(mp->f1md, 0) << "other windows keep theirs";
    }
    ArpF3->rst2Spin->setValue(1);
    ArpF3->arptempoval = 8;
}

TEST_F(Tick, PlayerTwoTakesTheWholeTick)
{
    p2active = true;
    playMain({{5, 62, 1}}, 20);
    mp->mtimercnt = 5;
    mp->lastsftim = 4;
    const int32_t t0 = mp->mainsftim, a0 = mp->arpseqtim;
    tick();
    EXPECT_EQ(mp->player2ticks, 1u);
    EXPECT_EQ(mp->mainsftim, t0);
    EXPECT_EQ(mp->arpseqtim, a0);
    EXPECT_TRUE(sent().empty());
    // On MIDI clock the input path runs Player 2's tick itself: not a second time here.
    Form1->Defain->setChecked(true);
    tick();
    Form1->Defain->setChecked(false);
    EXPECT_EQ(mp->player2ticks, 1u);
    EXPECT_EQ(mp->mainsftim, t0);
}

TEST_F(Tick, CountersWrapStrictlyAboveSixHundredThousand)
{
    struct Case {
        int32_t Tmidiplayer::*counter;
        const char *name;
    };
    const Case cases[] = {{&Tmidiplayer::mainsftim, "mainsftim"}, {&Tmidiplayer::arpseqtim, "arpseqtim"},
                          {&Tmidiplayer::arpseqtim2, "arpseqtim2"}, {&Tmidiplayer::accsftim, "accsftim"},
                          {&Tmidiplayer::acc2sftim, "acc2sftim"}, {&Tmidiplayer::acc1fltr, "acc1fltr"},
                          {&Tmidiplayer::arpseqtimrs, "arpseqtimrs"}};
    mp->repeatforsection = true;  // arpseqtimrs counts
    for (const Case &c : cases) {
        mp->*c.counter = 599999;
        tick();
        EXPECT_EQ(mp->*c.counter, 600000) << c.name;
        tick();
        EXPECT_EQ(mp->*c.counter, 1) << c.name;
    }
}

TEST_F(Tick, FollowerCountersAndTheirConditions)
{
    // acc2sftim only while acc2sfv > 1 and not on MIDI clock; acc1fltr stops while the Acc
    // slicer holds; repaddtim runs under the Repeat Count and restarts above the loop length.
    mp->acc2sfv = 1;
    int32_t a2 = mp->acc2sftim;
    tick();
    EXPECT_EQ(mp->acc2sftim, a2);
    mp->acc2sfv = 2;
    Form1->Defain->setChecked(true);
    tick();
    Form1->Defain->setChecked(false);
    EXPECT_EQ(mp->acc2sftim, a2);
    tick();
    EXPECT_EQ(mp->acc2sftim, a2 + 1);

    Form4->StayAtLp->setChecked(true);
    int32_t f = mp->acc1fltr;
    tick();
    EXPECT_EQ(mp->acc1fltr, f + 1) << "Stay At alone counts on";
    Form4->st.stayslice = true;
    f = mp->acc1fltr;
    tick();
    EXPECT_EQ(mp->acc1fltr, f) << "slicing holds the count";
    Form4->st.stayslice = false;

    mp->repeatbool = true;
    mainloop = 3;
    std::vector<int> rep;
    for (int i = 0; i < 5; ++i) {
        tick();
        rep.push_back(mp->repaddtim);
    }
    EXPECT_EQ(rep, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(Tick, QueueFlushStopsAtTheFirstFreeSlot)
{
    pianoroll->StayAt1->setChecked(true);  // stage 12 flushes mainofs on ticks where both tests hold
    mp->mainofs[1] = 1060;
    mp->mainofs[2] = 16127;
    mp->mainofs[3] = 10036;
    mp->mainofs[5] = 2050;  // behind a free slot: stays
    for (int v : {1060, 16127, 10036, 2050, 1061})
        mp->mainnotes.mark(v % 1000, v / 1000);  // the Main struck what its queue ends
    mp->arpseqtim = 3;
    mp->mainsftim = 1;
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(16, 127), off(10, 36)}));
    EXPECT_EQ(mp->mainofs[1], 0);
    EXPECT_EQ(mp->mainofs[3], 0);
    EXPECT_EQ(mp->mainofs[5], 2050);
    EXPECT_EQ(mp->mainoffchn, 10);
    EXPECT_EQ(mp->mainoffnum, 36);

    // Not on a tick where arpseqtim mod durv2 <> 0.
    mem->clearSent();
    mp->mainofs[1] = 1061;
    mp->arpseqtim = 4;
    mp->mainsftim = 1;
    tick();
    EXPECT_TRUE(sent().empty());
}

TEST_F(Tick, FlushedNoteOffsAreRecordedExceptMidiInChannels)
{
    startRecording();
    miditextform->timercnt = 7;
    posbar = 2;
    posbeat = 3;
    postick = 48;
    pianoroll->StayAt1->setChecked(true);
    mp->midiinchans = 1u << 3;
    mp->mainofs[1] = 1060;
    mp->mainofs[2] = 3064;  // a MIDI-in channel: sent, not recorded
    mp->mainofs[3] = 2050;
    for (int v : {1060, 3064, 2050})
        mp->mainnotes.mark(v % 1000, v / 1000);
    mp->arpseqtim = 3;
    mp->mainsftim = 3;  // 4 after stage 8
    mp->mainsfv = 4;
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(3, 64), off(2, 50)}));
    EXPECT_EQ(rows(), (std::vector<Row>{{60, 1, 0, false, 7, 1}, {50, 2, 0, false, 7, 1}}));
    for (recpointer p = miditextform->mr1st; p && p->link; p = p->link) {
        EXPECT_EQ(p->midii, 2);
        EXPECT_EQ(p->midij, 3);
        EXPECT_EQ(p->midik, 48);
        EXPECT_EQ(p->midioct, 1);
        EXPECT_FALSE(p->match);
    }
}

TEST_F(Tick, AccRepeatCountQueueFlushesSixtySlotsOnItsBeat)
{
    mp->repeatbooldub = true;
    for (int i = 1; i <= 60; ++i) {
        mp->repaccofs[i] = static_cast<int16_t>(1000 + 30 + i);
        mp->accnotes.mark(30 + i, 1);  // the Acc struck what its repeat queue ends
    }
    mp->accsftim = 3;  // 4 after stage 7 (addmodspin2 1)
    mp->mainsftim = 1;
    tick();
    EXPECT_EQ(sent().size(), 60u);
    EXPECT_EQ(sent().back(), off(1, 90));
    // With "Trig Plyr" of the Acc Repeat Count alone, the queue waits.
    mp->repaccofs[1] = 1040;
    mp->accnotes.mark(40, 1);
    mp->accreptrigplyr = true;
    mp->accsftim = 3;
    mp->mainsftim = 1;
    mem->clearSent();
    tick();
    EXPECT_TRUE(sent().empty());
}

TEST_F(Tick, FretboardFlushDividesByAStartValueOfOneOrMore)
{
    EXPECT_GE(mp->gdurv3, 1);
    mp->repeatbool = true;
    mainloop = 100;
    TGuitarGraph &g = *GuitarGraph;
    g.acck->setChecked(true);  // only "Trig Acc": nothing set gdurv3
    g.acc10 = true;
    g.onpointing = true;
    g.mainsfv = 2;  // the fretboard's step divisor at creation
    mp->guitofs[1] = 5070;
    mp->trignotes.mark(70, 5);  // the fretboard's trigger struck what its queue ends
    mp->mtimercntguit = mp->gdurv3;
    mp->mainsftim = 1;
    tick();
    g.acck->setChecked(false);
    g.acc10 = g.onpointing = false;
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(5, 70)}));
    EXPECT_EQ(mp->guitoffchn, 5);
    EXPECT_EQ(mp->guitoffnum, 70);
}

TEST_F(Tick, RecordingClockCountsStepsOfTheMainDivisor)
{
    mp->realing = true;
    miditextform->timercnt = 0;
    mp->mainsftim = 1;
    tick(6);  // counts 2..7 after stage 8: 2, 4, 6 hold
    EXPECT_EQ(miditextform->timercnt, 3);
    // While storing MIDI in, stage 5 copies ctime instead and stage 10 stays out.
    mp->startmidiin = true;
    mp->ctime = 40;
    tick(2);
    EXPECT_EQ(mp->ctime, 41);
    EXPECT_EQ(miditextform->timercnt, 41);
    // On MIDI clock each clock message counts the input clock: a tick adds nothing to it, so a
    // take counts the same whether or not the tick runs.
    Form1->Defain->setChecked(true);
    tick(4);
    EXPECT_EQ(mp->ctime, 41);
    EXPECT_EQ(miditextform->timercnt, 41);
    Form1->Defain->setChecked(false);
}

TEST_F(Tick, JazzRestFlagsAlternateTheirOffset)
{
    ArpForm->Show();
    mp->jazzspin->setValue(4);
    mp->mainsftim = 0;
    std::vector<int> offs;
    std::vector<bool> plays;
    for (int i = 0; i < 6; ++i) {
        tick();
        offs.push_back(mp->ww);
        plays.push_back(mp->jazzarp);
    }
    ArpForm->Hide();
    // Counts 1..6 after stage 8; offsets 1, 0, 1, 0, ...; a rest where count mod 4 = offset.
    EXPECT_EQ(offs, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(plays, (std::vector<bool>{false, true, true, false, false, true}));
    // While a stored loop plays, or the window is hidden, the flag is held true.
    tick();
    EXPECT_TRUE(mp->jazzarp);
    EXPECT_EQ(mp->ww, 0) << "hidden window: the pair does not move";
}

TEST_F(Tick, MainRestsCountUpToThirtyThree)
{
    playMain({}, 20);
    mp->jazzspin->setValue(2);  // below 3: the step runs on every tick
    const uint16_t c0 = mp->mtimercnt;
    tick(4);
    EXPECT_EQ(mp->restarindx, 0);
    EXPECT_EQ(mp->mtimercnt, c0 + 2);

    mp->jazzspin->setValue(3);
    for (int i = 0; i < 300; ++i)
        tick();
    EXPECT_EQ(mp->restarindx, 33);
}

TEST_F(Tick, SongPositionStepsWhileRecording)
{
    startRecording();  // bar 1, beat 1, tick 0
    mp->mainsftim = 1;
    tick(16);  // 8 steps: one beat
    EXPECT_EQ(posbar, 1);
    EXPECT_EQ(posbeat, 2);
    EXPECT_EQ(postick, 0);
    EXPECT_EQ(mp->timerinc, 12000);
    tick(2 * 8 * 3);
    EXPECT_EQ(posbar, 2);
    EXPECT_EQ(posbeat, 1);
    EXPECT_EQ(mp->timerinc, 21000);
    tick(2);
    EXPECT_EQ(mp->timerinc, 21024);
}

}  // namespace
