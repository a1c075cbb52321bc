// The Repeat Count on Player 1: the menu's set-up, the steps the clock plays (exact MIDI bytes
// over runs of ticks), the releases, the controls that move the count and the points, and the
// tick stages around the pulses and sections.
#include "editors/GridModel.h"
#include "editors/pianorollUnit.h"
#include "player2/ZPlayerUnit.h"
#include "PlayerFixture.h"

#include "player/PlayerPictures.h"
#include "player/RepeatCountUnit.h"

#include <functional>

namespace {

constexpr chanset32 allchans = 0x1FFFE;  // channels 1..16

class Repeat : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        rc = &rcunit(*mp);
        clearpatterns();
        // The Mix rows a played slot and the stores leave: every channel sounds.
        voiceinfo->mixchns = voiceinfo->mixchns2 = voiceinfo->mixchns3 = allchans;
    }
    void TearDown() override
    {
        rc->offrcClick(nullptr);
        clearpatterns();
        mainst = nullptr;
        freelist(list);
        list = nullptr;
        PianoGraph->distlist->setChecked(false);
        PlayerTest::TearDown();
    }
    void clearpatterns()
    {
        mp->repeatkps.reset();
        mp->repeatkps2.reset();
        mp->repeatkpscnt = mp->repeatkpscntdub = 0;
        midiplayer->repeatkpsdub.reset();
        midiplayer->repeatkpsdub2.reset();
        midiplayer->repeatkpsdubtmp.reset();
        mp->playcnt2->setCaption("");
        mp->Label11->setCaption("End");
        mp->startSpin->setValue(0);
        mp->repeatcnt2 = 0;
        for (TLabel *l : mp->llabs)
            l->Font().setStyle(TFontStyles{});
    }
    // A Main list of its own, made afresh for each case.
    void playlist(std::initializer_list<std::array<int, 3>> nodes, int loop, int chan = 1)
    {
        freelist(list);
        list = newlist();
        for (const auto &n : nodes)
            add(list, n[0], n[1], n[2] != 0, chan);
        mainst = list;
        mainloop = loop;
        storeplay = true;
    }
    midifpointer list = nullptr;
    RcUnit *rc = nullptr;
    // Three chords of one note at 10, 20 and 30 of a 40-step loop; the Main Repeat Count started
    // at step 10 with those three points, walking up, counters at 0.
    void startthree(int chan = 1)
    {
        playlist({{10, 60, 1}, {12, 60, 0}, {20, 64, 1}, {22, 64, 0}, {30, 67, 1}, {32, 67, 0}}, 40, chan);
        mp->mtimercnt = 10;
        mp->playcnt2->setCaption("10");
        rc->PauseRepeat1Click(nullptr);
        for (uint16_t p : {10, 20, 30})
            rc->rcplace(mp->repeatkps, mp->repeatkpscnt, mp->repeatar, p, mp->repeatv);
        mp->repeatpat = 3;
        rc->incr1 = false;  // as in a window just made: the first step plays the start
        mp->mainsftim = 0;
        mp->arpseqtim = 0;
        mem->clearSent();
    }
};

TEST_F(Repeat, MainStartChoosesTheCountAndHoldsNormalPlay)
{
    playlist({{0, 60, 1}, {12, 62, 1}, {24, 64, 1}, {36, 65, 1}, {48, 67, 1}, {49, 67, 0}}, 64);
    mp->mtimercnt = 30;
    mp->playcnt2->setCaption("17");
    rc->PauseRepeat1Click(nullptr);
    EXPECT_TRUE(mp->repeatbool);
    EXPECT_FALSE(storeplay);
    EXPECT_TRUE(playpause);
    EXPECT_EQ(mp->repeatv, 6) << "6 and 12 divide four times; the smaller wins";
    EXPECT_EQ(rc->repeatcnt, 17) << "the indicator's number";
    EXPECT_EQ(rc->rmtimercnt, 30);
    EXPECT_EQ(rc->sliceitv, 30);
    EXPECT_EQ(mp->durv2, 3);
    EXPECT_EQ(mp->Label11->Caption(), "Incl");
    EXPECT_EQ(mp->Label1->Caption(), "[Slow | Fast]");
    EXPECT_EQ(midiplayer->rcnumb, 1);
    EXPECT_TRUE(zmidiplayer->repeatbool);
    for (int i : {0, 100, 250})
        EXPECT_EQ(mp->repeatar[i], 6);
    // Again while it runs: a re-fit above the value in force, points kept.
    rc->rcplace(mp->repeatkps, mp->repeatkpscnt, mp->repeatar, 24, mp->repeatv);
    rc->PauseRepeat1Click(nullptr);
    EXPECT_EQ(mp->repeatv, 12);
    EXPECT_TRUE(mp->repeatkps.test(24));
    EXPECT_EQ(mp->repeatar[24], 12);
    // "Off" gives normal play back.
    rc->offrcClick(nullptr);
    EXPECT_FALSE(mp->repeatbool);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(playpause);
    EXPECT_EQ(mp->Label11->Caption(), "End");
    EXPECT_EQ(mp->Label1->Caption(), "Step Pause");
    EXPECT_EQ(midiplayer->rcnumb, 0);
    EXPECT_TRUE(rc->offrc->Checked());
    EXPECT_FALSE(mp->PauseRepeat1->Checked());
}

TEST_F(Repeat, AStartPastTheLastCountBeginsAtOne)
{
    playlist({{5, 60, 1}}, 400);
    mp->mtimercnt = 260;
    mp->playcnt2->setCaption("260");
    rc->PauseRepeat1Click(nullptr);
    EXPECT_EQ(mp->mtimercnt, 1);
    EXPECT_EQ(rc->repeatcnt, 1);
    EXPECT_EQ(rc->rmtimercnt, 1);
    EXPECT_EQ(mp->repeatv, 5) << "nothing divides: 5";
}

TEST_F(Repeat, StepsPlayEachPointInWalkOrderAndReleaseOnTheNoteLength)
{
    startthree();
    const auto got = tickbytes(25);
    const std::map<int, std::vector<Bytes>> expect{
        {5, {on(1, 60, 90)}},  {6, {off(1, 60)}},  {10, {on(1, 64, 90)}}, {12, {off(1, 64)}},
        {15, {on(1, 67, 90)}}, {18, {off(1, 67)}}, {20, {on(1, 60, 90)}}, {21, {off(1, 60)}},
        {25, {on(1, 64, 90)}},
    };
    EXPECT_EQ(got, expect);
    EXPECT_EQ(mp->playcnt2->Caption(), "20");
    // "Off" ends the note still sounding.
    mem->clearSent();
    rc->offrcClick(nullptr);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 64)}));
}

TEST_F(Repeat, EachPointsCountSetsTheDistanceToTheNextStep)
{
    startthree();
    mp->repeatar[20] = 8;  // after the step on 20 the clock counts 8
    const auto got = tickbytes(30);
    std::vector<int> ontimes;
    for (const auto &[t, msgs] : got)
        for (const Bytes &b : msgs)
            if ((b[0] & 0xF0) == 0x90)
                ontimes.push_back(t);
    // 10 at 5, 20 at 10, then 8 counts to 16 (clock 16 is the first multiple of 8), 30 at 16,
    // 10 at 20 (the wrap restarts the clock at 5), 20 at 25; then 8 counts again.
    EXPECT_EQ(ontimes, (std::vector<int>{5, 10, 16, 20, 25}));
}

TEST_F(Repeat, NoPointsReplayTheCountPositionEveryStep)
{
    playlist({{10, 60, 1}, {12, 60, 0}, {20, 64, 1}}, 40);
    mp->mtimercnt = 10;
    mp->playcnt2->setCaption("10");
    rc->PauseRepeat1Click(nullptr);
    mp->mainsftim = mp->arpseqtim = 0;
    mem->clearSent();
    const auto got = tickbytes(15);
    const std::map<int, std::vector<Bytes>> expect{
        {5, {on(1, 60, 90)}}, {6, {off(1, 60)}}, {10, {on(1, 60, 90)}}, {12, {off(1, 60)}}, {15, {on(1, 60, 90)}}};
    EXPECT_EQ(got, expect);
    EXPECT_FALSE(mainst->pld) << "no played flags without points";
}

TEST_F(Repeat, MuteBoxesAndChannelsDecideWhatSounds)
{
    struct Case {
        bool silence, chanonly;
        chanset32 chans;
        bool sounds;
    };
    const Case cases[] = {
        {false, false, ALLBUT10, true},
        {true, false, ALLBUT10, false},        // "Mute " mutes the chosen channels
        {true, false, 1u << 2, true},          // ... only them
        {false, true, 1u << 2, false},         // "Ch/Range Only" plays only the chosen
        {false, true, ALLBUT10, true},
        {true, true, ALLBUT10, false},         // both together: nothing
        {true, true, 1u << 2, false},
    };
    for (const Case &c : cases) {
        clearpatterns();
        startthree();
        mp->Silence->setChecked(c.silence);
        mp->mutechan2->setChecked(c.chanonly);
        mp->chanset = c.chans;
        // The boxes' own rules: the Mix row as the musician left it (checking "Mute " over all
        // channels also empties it, which mutes everything).
        voiceinfo->mixchns = allchans;
        const auto got = tickbytes(5);
        EXPECT_EQ(got.count(5) == 1, c.sounds) << c.silence << c.chanonly << " " << c.chans;
        mp->Silence->setChecked(false);
        mp->mutechan2->setChecked(false);
        mp->chanset = ALLBUT10;
        rc->offrcClick(nullptr);
    }
}

// The Mix window's Main row mutes the Repeat Count's notes with "Mute Blue Channels" checked,
// whether the window shows or not.
TEST_F(Repeat, TheMixRowMutesShownOrNot)
{
    for (bool shown : {false, true}) {
        for (chanset32 row : {chanset32{1u << 2}, chanset32{1u << 1}}) {
            SCOPED_TRACE(std::string(shown ? "shown" : "hidden") + (row == 2 ? ", channel 1 on" : ", channel 1 off"));
            clearpatterns();
            startthree();
            if (shown)
                voiceinfo->Show();
            voiceinfo->mutev->setChecked(true);
            voiceinfo->mixchns = row;
            const auto got = tickbytes(5);
            EXPECT_EQ(got.count(5) == 1, row == 2);
            voiceinfo->Hide();
            voiceinfo->mixchns = allchans;
            rc->offrcClick(nullptr);
        }
    }
}

TEST_F(Repeat, DistributionChannelsOfRcList)
{
    const auto saved = PianoGraph->distar3;
    struct Case {
        int chan;
        bool dist;
        int out;
    };
    const Case cases[] = {
        {1, true, 5},  {5, true, 3},  {4, true, 15}, {9, true, 15}, {15, true, 3},
        {10, true, 10}, {1, false, 1}, {14, false, 14},
    };
    for (const Case &c : cases) {
        clearpatterns();
        PianoGraph->distlist->setChecked(c.dist);  // the box fills the five channels: set them after
        PianoGraph->distar3[1] = 3;
        PianoGraph->distar3[2] = 5;
        PianoGraph->distar3[3] = 7;
        PianoGraph->distar3[4] = 9;
        PianoGraph->distar3[5] = 15;
        mp->chanset = ALLBUT10 | (1u << 10);
        startthree(c.chan);
        const auto got = tickbytes(6);
        ASSERT_EQ(got.count(5), 1u) << c.chan;
        EXPECT_EQ(got.at(5), (std::vector<Bytes>{on(c.out, 60, 90)})) << "channel " << c.chan;
        EXPECT_EQ(got.at(6), (std::vector<Bytes>{off(c.out, 60)})) << "released where it sounded";
        rc->offrcClick(nullptr);
    }
    mp->chanset = ALLBUT10;
    PianoGraph->distar3 = saved;
}

TEST_F(Repeat, ARhythmInterruptLabelReplaysThePositionOnce)
{
    startthree();
    rc->lset1.set(20);  // label of step 20
    const auto got = tickbytes(25);
    std::vector<int> notes;
    for (const auto &[t, msgs] : got)
        for (const Bytes &b : msgs)
            if ((b[0] & 0xF0) == 0x90)
                notes.push_back(b[1]);
    // 20 plays, is held once (its pass flag set, it stays silent), then the walk goes on.
    EXPECT_EQ(notes, (std::vector<int>{60, 64, 67, 60}));
    EXPECT_EQ(rc->rmtimercnt, 10);
}

TEST_F(Repeat, TheStepPlayerOptionSkipsTheRelease)
{
    startthree();
    mp->reptrigplyr = true;  // the step runs the Main player instead of sounding
    mp->mainofs[1] = 1000 + 70;
    mp->mainnotes.mark(70, 1);  // the Main struck what its queue ends
    tick(6);
    EXPECT_EQ(mp->mainofs[1], 1070) << "no release while the player is stepped alone";
    mp->reptrigplyrboth = true;
    mem->clearSent();
    tick(3);
    const std::vector<Bytes> s = sent();
    EXPECT_NE(std::find(s.begin(), s.end(), off(1, 70)), s.end());
    EXPECT_EQ(mp->mainofs[1], 0);
}

TEST_F(Repeat, RecordingTakesTheStepsNotes)
{
    startthree();
    startRecording();
    tick(10);
    const std::vector<Row> r = rows();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_TRUE(r[0].on);
    EXPECT_EQ(r[0].chan, 1);
    EXPECT_EQ(r[1].note, 60);
    EXPECT_FALSE(r[1].on);
    EXPECT_EQ(r[2].note, 64);
    EXPECT_TRUE(r[2].on);
}

TEST_F(Repeat, OffReturnsToTheMainLoopPlayer)
{
    startthree();
    tick(6);
    rc->offrcClick(nullptr);
    mp->mtimercnt = 19;
    mp->lastsftim = 18;
    mem->clearSent();
    tick(4);
    const std::vector<Bytes> s = sent();
    EXPECT_NE(std::find(s.begin(), s.end(), on(1, 64, 90)), s.end()) << "the loop plays on from 20";
}


TEST_F(Repeat, EveryBindingWalksItsOwnFields)
{
    using L = RcUnit::RcList;
    struct B {
        L which;
        std::bitset<256> *kps;
        int16_t *order;
        uint16_t *manual;
        int32_t *pos, *played, *clock;
        uint8_t *mod;
    };
    const B bs[] = {
        {L::Main, &mp->repeatkps, &mp->repeatpat, &rc->repeatcnt, &rc->rmtimercnt, &rc->sliceitv, &mp->arpseqtim,
         &mp->repeatv},
        {L::AccMain, &mp->repeatkps, &mp->repeatpat, &rc->repeatcnt, &rc->tcnttmpv, &rc->sliceitv, &mp->accsftim,
         &mp->repeatv},
        {L::Dub, &midiplayer->repeatkpsdub, &mp->repeatpatdub, &rc->repeatcntdub, &mp->mtimercntdub, &rc->sliceitvdub,
         &mp->accsftim, &mp->repeatvdub},
        {L::Acc2, &midiplayer->repeatkpsdub2, &mp->repeatpatdub2, &rc->repeatcntdub2, &rc->mtimercntdub2,
         &rc->sliceitvdub2, &mp->arpseqtim2, &rc->repeatvdub2},
        {L::Follow, &mp->repeatkps, &mp->repeatpat, &rc->repeatcnt, &mp->mtimercntrs, &rc->sliceitv,
         &mp->arpseqtimrs, &mp->repeatv},
    };
    for (const B &b : bs) {
        clearpatterns();
        for (const B &o : bs) {
            *o.pos = *o.played = 100;
            *o.clock = 77;
        }
        b.kps->set(10);
        b.kps->set(20);
        *b.order = 3;
        *b.manual = 10;
        *b.pos = *b.played = 10;
        *b.mod = 6;
        rc->incr1 = rc->incr2 = rc->incr3 = true;
        rc->repupsi = rc->repupsidub = rc->repupsidub2 = 0;
        RcWalker w = rc->rcwalker(b.which);
        w.runstep();
        EXPECT_EQ(*b.pos, 20) << int(b.which);
        EXPECT_EQ(*b.clock, 77) << "no wrap yet";
        rc->rcwalker(b.which).runstep();
        EXPECT_EQ(*b.pos, 10) << int(b.which);
        EXPECT_EQ(*b.clock, 6) << "the wrap restarts its own clock at its own count";
        for (const B &o : bs) {
            if (o.pos != b.pos) {
                EXPECT_EQ(*o.pos, 100) << "binding " << int(b.which) << " moved another walker";
            }
        }
        b.kps->reset();
    }
}

TEST_F(Repeat, FollowWalkerLeadsTheAccAfterTheHandOver)
{
    mp->repeatbool = false;
    mp->repeatforacc = true;
    mp->repeatkps.set(10);
    mp->repeatkps.set(20);
    mp->repeatpat = 3;
    rc->repeatcnt = 10;
    mp->repeatar[20] = 1;  // counts below 2 read as 2
    mp->mtimercntrs = 10;
    mp->repeatv = 4;
    struct Case {
        int32_t clock;
        int32_t pos;
        uint8_t v;
    };
    for (const Case c : {Case{5, 10, 4}, Case{4, 20, 2}, Case{3, 20, 2}, Case{6, 10, 2}}) {
        mp->arpseqtimrs = c.clock;
        rc->followstep();
        EXPECT_EQ(mp->mtimercntrs, c.pos) << c.clock;
        EXPECT_EQ(mp->repeatv, c.v) << c.clock;
    }
    EXPECT_EQ(mp->tcnttmp, 10) << "the Acc player jumps to the walker";
    mp->repeatforacc = false;
    mp->repeatforacc2 = true;
    mp->arpseqtimrs = 3;
    mp->gorepeatforacc2 = true;
    rc->followstep();
    EXPECT_FALSE(mp->gorepeatforacc2) << "off the step";
    mp->arpseqtimrs = 4;
    rc->followstep();
    EXPECT_TRUE(mp->gorepeatforacc2);
    mp->repeatforacc2 = false;
}

TEST_F(Repeat, CycleHandOverTakesTurns)
{
    mp->cycleslice = true;
    mp->repeatbool = mp->repeatbooldub = true;
    mp->cycleslicecnt = 8;
    mp->cyclesliceacc = 5;
    mp->cyclesliceacc2 = -1;
    mp->accsliceon = mp->acc2sliceon = false;
    mp->acc2pause = true;
    struct Case {
        int32_t arp, acc;
        bool mainpause, accpause;
    };
    // Main plays until the Main clock reaches 8, then Acc until the Acc clock reaches 5.
    const Case cases[] = {{7, 0, false, true}, {8, 0, true, false}, {9, 4, true, false}, {9, 5, false, true}};
    for (const Case &c : cases) {
        mp->arpseqtim = c.arp;
        mp->accsftim = c.acc;
        rc->cyclehandover();
        EXPECT_EQ(mp->mainpause, c.mainpause) << c.arp << "/" << c.acc;
        EXPECT_EQ(mp->accpause, c.accpause) << c.arp << "/" << c.acc;
        EXPECT_TRUE(mp->acc2pause) << "untouched without an Acc2 turn";
    }
    mp->cycleslice = false;
    mp->repeatbool = mp->repeatbooldub = false;
    mp->mainpause = mp->accpause = mp->acc2pause = false;
}

// ---- controls

TEST_F(Repeat, CountArrowsStepAndPlacePoints)
{
    playlist({{10, 60, 1}}, 192);
    mp->mtimercnt = 1;
    mp->playcnt2->setCaption("1");
    rc->PauseRepeat1Click(nullptr);
    struct Case {
        TUDBtnType dir;
        int tadd;
        uint16_t from, expect;
    };
    const Case cases[] = {{btPrev, 1, 1, 192}, {btNext, 1, 192, 1}, {btPrev, 2, 1, 191}, {btNext, 3, 5, 8}};
    for (const Case &c : cases) {
        mp->tadd = static_cast<int16_t>(c.tadd);
        rc->repeatcnt = c.from;
        rc->UpDnplaycntClick(nullptr, c.dir);
        rc->UpDnplaycntMouseUp(nullptr, mbLeft, {}, 5, 5);
        EXPECT_EQ(rc->repeatcnt, c.expect) << c.from;
        EXPECT_EQ(mp->playcnt2->Caption(), std::to_string(c.expect));
    }
    // Right: a point at the count, once.
    rc->repeatcnt = 40;
    rc->UpDnplaycntMouseUp(nullptr, mbRight, {}, 5, 5);
    rc->UpDnplaycntMouseUp(nullptr, mbRight, {}, 5, 5);
    EXPECT_TRUE(mp->repeatkps.test(40));
    EXPECT_EQ(mp->repeatkpscnt, 1);
    EXPECT_EQ(midiplayer->repeatkpslow, 40);
    EXPECT_EQ(midiplayer->repeatkpshi, 40);
    // No loop: the count stays.
    mainloop = 0;
    rc->repeatcnt = 7;
    rc->UpDnplaycntMouseUp(nullptr, mbLeft, {}, 5, 5);
    EXPECT_EQ(rc->repeatcnt, 7);
}

// Points set with the arrows (R: right release, L: left release stepping the count by 10) walk as
// the ones placed directly. The count position stops a walk as a point does: left past the last
// point, it makes a step of its own that plays the empty position 40, and the walk sounds late.
TEST_F(Repeat, PointsSetWithTheArrowsWalkAsPlacedOnes)
{
    using Heard = std::vector<std::pair<int, int>>;  // tick, note of each note-on
    struct Case {
        const char *clicks;
        uint16_t count;
        Heard heard;
    };
    const Heard walk{{5, 60}, {10, 64}, {15, 67}, {20, 60}, {25, 64}, {30, 67}, {35, 60}};
    const Case cases[] = {
        {"RLRLR", 30, walk},
        {"RRLRLRR", 30, walk},  // a second right release on a point changes nothing
        {"RLRLRL", 40, {{5, 60}, {10, 64}, {15, 67}, {25, 60}, {30, 64}, {35, 67}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicks);
        clearpatterns();
        rc->offrcClick(nullptr);
        playlist({{10, 60, 1}, {12, 60, 0}, {20, 64, 1}, {22, 64, 0}, {30, 67, 1}, {32, 67, 0}}, 40);
        mp->mtimercnt = 10;
        mp->playcnt2->setCaption("10");
        rc->PauseRepeat1Click(nullptr);
        rc->nxt = true;
        mp->tadd = 10;
        for (const char *k = c.clicks; *k; ++k)
            rc->UpDnplaycntMouseUp(rc->UpDnplaycnt, *k == 'R' ? mbRight : mbLeft, {}, 5, 5);
        EXPECT_EQ(rc->repeatcnt, c.count);
        mp->repeatpat = 3;
        rc->incr1 = false;
        mp->mainsftim = mp->arpseqtim = 0;
        mem->clearSent();
        Heard heard;
        for (const auto &[t, msgs] : tickbytes(35))
            for (const Bytes &b : msgs)
                if ((b[0] & 0xF0) == 0x90)
                    heard.emplace_back(t, b[1]);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(Repeat, ArrowsWithoutARepeatCountSetTheDiceStepAndPause)
{
    mp->taddspin->setValue(3);
    mp->taddspin2->setValue(2);
    rc->UpDnplaycntClick(nullptr, btPrev);
    EXPECT_EQ(mp->tadd, -3);
    EXPECT_EQ(mp->tadd2, -2);
    rc->UpDnplaycntMouseDown(nullptr, mbLeft, {}, 5, 5);
    EXPECT_TRUE(mp->stepping);
    EXPECT_TRUE(playpause);
    // A right release starts the Main Repeat Count.
    playlist({{10, 60, 1}}, 40);
    rc->UpDnplaycntMouseUp(nullptr, mbRight, {}, 5, 5);
    EXPECT_TRUE(mp->repeatbool);
}

TEST_F(Repeat, SlowAndFastHalvesOfTheLabel)
{
    startthree();
    mp->repeatar[10] = 1;
    mp->repeatar[20] = 255;
    rc->repeatcnt = 30;
    struct Case {
        const char *caption;
        int x;
        int at10, at20, at30;
    };
    // Left half slower (max 255), right half faster (min 1); both captions of the label count.
    const Case cases[] = {{"[Slow | Fast]", 10, 2, 255, 6}, {"Slow | Fast", 40, 1, 254, 5}, {"Step Pause", 10, 1, 254, 5}};
    for (const Case &c : cases) {
        mp->Label1->setCaption(c.caption);
        rc->Label1MouseUp(nullptr, mbLeft, {}, c.x, 4);
        EXPECT_EQ(mp->repeatar[10], c.at10) << c.caption;
        EXPECT_EQ(mp->repeatar[20], c.at20) << c.caption;
        EXPECT_EQ(mp->repeatar[30], c.at30) << c.caption;
    }
}

TEST_F(Repeat, CountIndicatorClicks)
{
    startthree();
    // Left: the walk order 3 -> 4 -> 1 -> 2 -> 3.
    std::vector<int> orders;
    for (int i = 0; i < 4; ++i) {
        rc->playcnt2MouseUp(nullptr, mbLeft, {}, 3, 3);
        orders.push_back(mp->repeatpat);
    }
    EXPECT_EQ(orders, (std::vector<int>{4, 1, 2, 3}));
    // Middle: the shown count leaves the points, never the last one.
    for (const char *c : {"20", "30", "10"}) {
        mp->playcnt2->setCaption(c);
        rc->playcnt2MouseUp(nullptr, mbMiddle, {}, 3, 3);
    }
    EXPECT_EQ(mp->repeatkps.count(), 1u);
    EXPECT_TRUE(mp->repeatkps.test(10));
    // Right: store, add a point, right again: the union, the store emptied.
    mp->repeatkps.reset();
    mp->repeatkps.set(10);
    mp->repeatkps.set(20);
    rc->playcnt2MouseUp(nullptr, mbRight, {}, 3, 3);
    mp->repeatkps.reset(20);
    mp->repeatkps.set(33);
    rc->playcnt2MouseUp(nullptr, mbRight, {}, 3, 3);
    EXPECT_EQ(mp->repeatkps.count(), 3u);
    EXPECT_TRUE(mp->repeatkps.test(20));
    EXPECT_TRUE(mp->repeatkps2.none());
}

TEST_F(Repeat, AddedAccPatternBeforeItsListChangesNothing)
{
    mp->msustinit = false;
    mp->kpandacc->setChecked(false);
    playlist({{10, 60, 1}}, 40);
    rc->PauseRepeat1Click(nullptr);
    rc->kpandaccClick(nullptr);
    EXPECT_TRUE(mp->repeatbooldub);
    EXPECT_EQ(mp->repeatvdub, 5) << "empty Acc list";
    // The Acc count action waits for a stored Acc list.
    rc->repeatcntdub = 4;
    rc->UpDnplaycntMouseUp(nullptr, mbRight, {}, 3, 3);
    EXPECT_FALSE(midiplayer->repeatkpsdub.test(4));
    EXPECT_TRUE(mp->repeatbooldub);
    rc->kpandaccClick(nullptr);  // unchecked again
    EXPECT_FALSE(mp->repeatbooldub);
    EXPECT_EQ(mp->Label11->Caption(), "M.Incl");
}

// ---- the tick's stages

TEST_F(Repeat, MidiInTrigBurstRunsTheSpinsCountInOneTick)
{
    PianoGraph->onptchan->setChecked(true);
    mp->midiintrig = true;
    mp->sltdelay = true;
    mp->playd = true;
    mp->reptrigspin->setValue(3);
    struct Case {
        bool playdbool;
        uint32_t first, second;
    };
    for (const Case &c : {Case{true, 3, 3}, Case{false, 3, 6}}) {
        mp->pulsecalls.fill(0);
        mp->playd = true;
        mp->trigformidiinplyd = false;
        mp->playdbool = c.playdbool;
        rc->midiinrepeatstage();
        EXPECT_EQ(mp->pulsecalls[1], c.first);
        rc->midiinrepeatstage();
        EXPECT_EQ(mp->pulsecalls[1], c.second) << "with playdbool the burst waits for the next raise";
    }
    mp->reptrigspin->setValue(1);
    mp->sltdelay = mp->playdbool = false;
    PianoGraph->onptchan->setChecked(false);
}

TEST_F(Repeat, AccSectionStageWrapsTheLabel)
{
    mp->sectionacc->setChecked(true);
    mp->secdancemid = true;
    mp->repeatboolacc = true;
    mp->secdance = 4;
    mp->sect = 0;
    mp->samSpin->setValue(4);
    mp->lastl = 4;
    mp->llabs[4]->setVisible(true);
    mp->arpseqtim = 8;
    rc->accsectionstage();
    EXPECT_EQ(mp->lastl, 1);
    EXPECT_TRUE(mp->llabs[1]->Visible());
    EXPECT_FALSE(mp->llabs[4]->Visible());
    mp->arpseqtim = 9;  // off the section beat
    rc->accsectionstage();
    EXPECT_EQ(mp->lastl, 1);
    mp->sectionacc->setChecked(false);
    mp->secdancemid = false;
    mp->secdance = 0;
    mp->llabs[1]->setVisible(false);
}

TEST_F(Repeat, SectionDisplayLeavesEmptyAndEqualChords)
{
    const auto savedsets = mp->lpsetsall;
    const int16_t savedsamsp = mp->samsp;
    mp->Showloop->setChecked(true);
    mp->keyplaying->setChecked(true);
    mp->numinlooplp = 1;
    mp->samsp = 3;
    mp->lpsetsall[1] = 0;
    mp->lpsetsall[2] = 0x15;
    mp->lpsetsall[3] = 0x15;
    graphset = 0x3;
    mp->repshowloop = 0;
    mp->goshow = true;
    rc->sectiondisplaystage();  // section 1: empty
    EXPECT_EQ(graphset, 0x3);
    EXPECT_TRUE(mp->goshow);
    rc->sectiondisplaystage();  // section 2: shown
    EXPECT_EQ(graphset, 0x15);
    EXPECT_FALSE(mp->goshow);
    mp->goshow = true;
    rc->sectiondisplaystage();  // section 3: the same chord
    EXPECT_TRUE(mp->goshow);
    rc->sectiondisplaystage();
    EXPECT_EQ(mp->repshowloop, 1) << "wraps past the stored sections";
    mp->Showloop->setChecked(false);
    mp->keyplaying->setChecked(false);
    graphset = 0;
    mp->lpsetsall = savedsets;
    mp->samsp = savedsamsp;
    mp->repshowloop = 0;
}

TEST_F(Repeat, ButtonSeventeenKeepsTheAccSilentWhileItsFilterCounts)
{
    mp->mispin3->setVisible(true);
    mp->miacc2only = true;
    mp->acc2mispinvar = 2;
    mp->accpunch = true;
    struct Case {
        int16_t button;
        int16_t after;
    };
    for (const Case c : {Case{1, 1}, Case{17, 2}}) {
        mp->acc2mispinvar = 2;
        mp->acc2mitrignatvar = false;
        mp->buttnon = c.button;
        rc->accmicountdown();
        EXPECT_EQ(mp->acc2mispinvar, c.after) << c.button;
    }
    mp->buttnon = 0;
    mp->mispin3->setVisible(false);
}


// ---- what the steps show and what gates the Acc2 steps

// The Acc2 walker's step reads the Grid's rhythm row at the Acc2 readings and the Acc2 slicer's
// Syncop filter; under "Trig Arps" its note steps Arp3 instead of sounding.
TEST_F(Repeat, Acc2StepsPassTheGridRowTheAcc2SyncopAndTrigArps)
{
    midifpointer saved = mp->ntrlst;
    mp->ntrlst = newlist();
    add(mp->ntrlst, 10, 64, true, 2);
    add(mp->ntrlst, 12, 64, false, 2);
    mp->chanset3 = chanset32{1} << 2;
    acc2loop = 40;
    struct Case {
        const char *name;
        std::function<void()> set;
        bool sounds;
    };
    const auto marks = [](std::initializer_list<int> cols) {
        pianoroll->marks.resize(64);
        for (int c : cols)
            pianoroll->marks.set(c, true);
        pianoroll->marks.rebuild();
    };
    const Case cases[] = {
        {"plain", [] {}, true},
        {"mute marked, Acc2 column marked", [&] { marks({3}); pianoroll->Mute1->setChecked(true); }, false},
        {"mute marked, only the Main reading's column marked",
         [&] {
             marks({5});
             mp->st = 2;
             pianoroll->Mute1->setChecked(true);
         },
         true},
        {"mute marked, Acc2 shifted onto the mark", [&] { marks({5}); mp->a2st = 2; pianoroll->Mute1->setChecked(true); }, false},
        {"chop, Acc2 column marked", [&] { marks({3}); pianoroll->StayAt1->setChecked(true); }, true},
        {"chop, column unmarked", [&] { marks({6}); pianoroll->StayAt1->setChecked(true); }, false},
        {"chop, second Acc2 reading marked",
         [&] {
             marks({6});
             mp->a2st2 = 3;
             mp->a2st2go = true;
             pianoroll->StayAt1->setChecked(true);
         },
         true},
        {"Acc2 Syncop lets position 10 pass", [] { Form5->st.sync.trigslowplr = 5; }, true},
        {"Acc2 Syncop holds position 10", [] { Form5->st.sync.trigslowplr = 3; }, false},
        {"the Player's own Syncop does not gate Acc2", [&] { mp->trigslowplr = 3; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rc->offrcClick(nullptr);
        mp->mtimercnt = 10;
        rc->PauseRepeatAcc2->setChecked(false);
        rc->PauseRepeatAcc2Click(nullptr);
        ASSERT_TRUE(mp->repeatbooldub2);
        mp->numinloop = 8;
        mp->mainsftim = 3;
        for (midifpointer n = mp->ntrlst; n && n->link; n = n->link)
            n->pld2 = false;
        c.set();
        mem->clearSent();
        rc->acc2rcwalkplay();
        const bool heard = !sent().empty() && sent()[0] == on(2, 64, 90);
        EXPECT_EQ(heard, c.sounds);
        // Back to the start state of the next case.
        rc->offrcClick(nullptr);
        pianoroll->marks.clear();
        pianoroll->Mute1->setChecked(false);
        pianoroll->StayAt1->setChecked(false);
        mp->st = mp->a2st = mp->a2st2 = 0;
        mp->a2st2go = false;
        Form5->st.sync = slice::Syncop{};
        mp->trigslowplr = 1;
    }
    // "Trig Arps": the note steps Arp3 on the third distribution channel and does not sound.
    mp->mtimercnt = 10;
    rc->PauseRepeatAcc2->setChecked(false);
    rc->PauseRepeatAcc2Click(nullptr);
    for (midifpointer n = mp->ntrlst; n && n->link; n = n->link)
        n->pld2 = false;
    mp->trigArp1->setChecked(true);
    PianoGraph->Distarp1->setChecked(true);
    const uint8_t d3 = PianoGraph->distar3[3];
    PianoGraph->distar3[3] = 9;
    ArpF2->Show();
    ArpF2->arpgchn = 1;
    // Arp3's own step rotates its channel over the distribution channels; held, the channel it
    // was handed stays to be seen.
    ArpF2->Distarpok = false;
    mem->clearSent();
    const int32_t steps = ArpF2->arp1tim;
    rc->acc2rcwalkplay();
    EXPECT_EQ(ArpF2->arp1tim, steps + 1) << "Arp3 stepped once";
    EXPECT_EQ(ArpF2->arpgchn, 9);
    ArpF2->Distarpok = true;
    for (const Bytes &b : sent())
        EXPECT_NE(b, on(2, 64, 90));
    ArpF2->Hide();
    rc->offrcClick(nullptr);
    PianoGraph->distar3[3] = d3;
    PianoGraph->Distarp1->setChecked(false);
    mp->trigArp1->setChecked(false);
    freelist(mp->ntrlst);
    mp->ntrlst = saved;
}

// A step lights the keys of its notes while the keyboard shows the Main list, redraws the
// keyboard once and clears the lit flags; the Grid names the note in its empty cell.
TEST_F(Repeat, StepsLightTheKeysAndNameTheGridCells)
{
    const auto saved = LayoutForm->plonums;
    const int moct = PianoGraph->moct;
    PianoGraph->moct = 0;
    for (int pc = 1; pc <= 12; ++pc)
        for (int v = 1; v <= 6; ++v)
            LayoutForm->plonums[pc][v].note = 0;
    LayoutForm->plonums[1][4].note = 60;  // C 60 on the fourth voice, no other key
    struct Case {
        const char *name;
        bool keybd, mainsource;
        int boxes;
    };
    const Case cases[] = {
        {"Keybd, Main source", true, true, 1},
        {"the keyboard on the Acc source", true, false, 0},
        {"Keybd off", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Unchecking "Keybd" shows what played before; this test looks at what the step lights.
        mp->accumset = 0;
        mp->keyplaying->setChecked(c.keybd);
        mp->Showloop->setChecked(false);
        PianoGraph->setmain->setChecked(c.mainsource);
        PianoGraph->setacc->setChecked(!c.mainsource);
        PianoGraph->playerpic = KeyboardPicture{};
        startthree();
        tickbytes(5);  // the step on 10 plays C 60
        EXPECT_EQ(PianoGraph->playerpic.count, c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(PianoGraph->playerpic.boxes[0].pc, 1);
            EXPECT_EQ(PianoGraph->playerpic.boxes[0].slot, 4);
        }
        for (int pc = 1; pc <= 12; ++pc)
            for (int v = 3; v <= 6; ++v)
                EXPECT_FALSE(keypos[pc]->shown[v] || keypos[pc]->marked[v]) << pc << " " << v;
        rc->offrcClick(nullptr);
    }
    mp->keyplaying->setChecked(false);
    PianoGraph->setmain->setChecked(true);
    PianoGraph->moct = moct;
    LayoutForm->plonums = saved;

    // The Grid on the Main list: the step's note fills its empty cell, a written cell stays.
    pianoroll->Show();
    pianoroll->RadioGroup1->setItemIndex(0);
    pianoroll->gfromvar = 0;
    TStringGrid *g = pianoroll->StringGrid1;
    const int r60 = grid::rownote(60), r64 = grid::rownote(64);
    g->setCells(10, r60, "");
    g->setCells(20, r64, "x");
    startthree();
    tickbytes(10);  // steps on 10 and 20
    const int cls = mainst->midinote;  // the node's pitch class names the cell
    EXPECT_EQ(g->Cells(10, r60), useflats ? flatnames[cls] : sharpnames[cls]);
    EXPECT_EQ(g->Cells(20, r64), "x");
    // Not while it shows another list.
    rc->offrcClick(nullptr);
    g->setCells(10, r60, "");
    pianoroll->RadioGroup1->setItemIndex(2);
    startthree();
    tickbytes(5);
    EXPECT_EQ(g->Cells(10, r60), "");
    pianoroll->RadioGroup1->setItemIndex(0);
    g->setCells(20, r64, "");
    pianoroll->Hide();
}


// The Acc form of Expand under the Repeat Count: the map's direction, a walk to the Grid's pitch
// set (or the keyboard's note set), the note-off following, and a walk that finds nothing keeps
// the old note inside 0..127.
TEST_F(Repeat, AccExpandWalksTheAccNoteAndItsNoteOff)
{
    midifpointer saved = mp->mfsustst;
    const noteset orig = pianoroll->orig, nums = PianoGraph->numsset;
    const bool numsbool = PianoGraph->numssetbool;
    struct Case {
        const char *name;
        double exc, xxt;  // the map: 2.7 from 0.2 rises, 4 from 0.9 falls
        bool usenums;
        std::initializer_list<int> set;
        int16_t low;
        int expect;
    };
    const Case cases[] = {
        {"up to the Grid's set", 2.7, 0.2, false, {64, 70}, 30, 64},
        {"down to the Grid's set", 4.0, 0.9, false, {50, 64}, 30, 50},
        {"nothing before 88: the old note", 2.7, 0.2, false, {40}, 30, 60},
        {"up to the keyboard's set", 2.7, 0.2, true, {62}, 30, 62},
        {"back down to a set note inside the bounds", 2.7, 0.2, true, {40}, 30, 40},
        {"back down to a set note below the bounds: the old note", 2.7, 0.2, true, {40}, 45, 60},
        {"an empty keyboard set: the old note", 2.7, 0.2, true, {}, 30, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mp->mfsustst = newlist();
        add(mp->mfsustst, 4, 60, true, 2);
        add(mp->mfsustst, 6, 60, false, 2);
        pianoroll->orig.clear();
        PianoGraph->numsset.clear();
        for (int n : c.set)
            (c.usenums ? PianoGraph->numsset : pianoroll->orig).add(n);
        if (c.usenums)
            pianoroll->orig.add(100);  // Expand needs a Grid set to act at all
        PianoGraph->numssetbool = c.usenums;
        mp->lownset = c.low;
        mp->highnset = 87;
        mp->accexc = c.exc;
        mp->accxxt = c.xxt;
        mp->acctrigonegg = 1;
        mp->acclasteq = 0;
        rc->rcaccexpand(mp->mfsustst);
        EXPECT_EQ(mp->mfsustst->midinum, c.expect);
        EXPECT_EQ(mp->mfsustst->link->midinum, c.expect) << "the note-off follows";
        freelist(mp->mfsustst);
    }
    mp->mfsustst = saved;
    pianoroll->orig = orig;
    PianoGraph->numsset = nums;
    PianoGraph->numssetbool = numsbool;
    mp->lownset = 0;
}

}  // namespace

namespace {
// The keyboard view's wheel re-fits a running Main Repeat Count through the player's own
// command: only the count's own entry takes the new divisor; a re-fit from the menu refills all.
TEST_F(Repeat, KeyboardWheelReFitWritesOnlyTheCountsOwnEntry)
{
    startthree();
    ASSERT_TRUE(mp->repeatbool);
    mp->repeatar[100] = 99;
    const uint8_t before = mp->repeatv;
    kblink::repeatCommand(1);
    EXPECT_GT(mp->repeatv, before) << "a re-fit looks above the divisor in force";
    EXPECT_EQ(mp->repeatar[100], 99) << "other entries are left as they were";
    EXPECT_EQ(mp->repeatar[rc->repeatcnt], mp->repeatv);
    EXPECT_FALSE(rc->shiftrepeat) << "the flag is back after the command";
    rc->PauseRepeat1Click(nullptr);
    EXPECT_EQ(mp->repeatar[100], mp->repeatv) << "the menu's re-fit fills every entry";
}
}  // namespace
