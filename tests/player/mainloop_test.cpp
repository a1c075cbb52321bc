// The Main loop step over runs of ticks: exact bytes, per tick, for small lists.
#include "fretboard/Guitgraph.h"
#include "editors/Session.h"
#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "PlayerFixture.h"

#include "player/PlayerLinkControls.h"
#include "player/RepeatCountUnit.h"

#include <map>

namespace {

using TickBytes = std::map<int, std::vector<Bytes>>;  // tick number (from 1) -> bytes of that tick

class MainLoop : public PlayerTest {
protected:
    // Runs n ticks and keeps the ticks that sent something.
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

// With the start divisors (mainsfv 2, tadd 1) step k of the first pass begins on tick 2k; the
// loop plays steps 0..mainloop, so one pass of a loop of length L takes 2(L + 1) ticks.
TEST_F(MainLoop, OneSoundingPerStepOverTwoPasses)
{
    playMain({{1, 60, 1}, {3, 60, 0}, {3, 64, 1}, {5, 64, 0}, {6 + 7000, 70, 1}}, 6);
    const TickBytes expect{{2, {on(1, 60, 90)}},  {6, {off(1, 60), on(1, 64, 90)}}, {10, {off(1, 64)}},
                           {16, {on(1, 60, 90)}}, {20, {off(1, 60), on(1, 64, 90)}}, {24, {off(1, 64)}}};
    EXPECT_EQ(run(28), expect);
    EXPECT_FALSE(chanon[1].has(60));
    EXPECT_FALSE(chanon[1].has(64));
}

TEST_F(MainLoop, NoteSoundsOnceInTheFirstCallOfItsStep)
{
    playMain({{5, 60, 1}}, 20);
    mp->mtimercnt = 5;
    mp->lastsftim = 4;
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
    EXPECT_TRUE(chanon[1].has(60));
    mem->clearSent();
    tick();
    EXPECT_TRUE(sent().empty()) << "second call of step 5";
    EXPECT_EQ(mp->mtimercnt, 6);
}

TEST_F(MainLoop, StepOfTwoSkipsStepsAndStillSendsNoteOffsPastTheEnd)
{
    // Steps 2, 4, 6, 8: notes at 3 never sound; 8 passes the loop end (7) but its note-off goes
    // out before the loop restarts; the note-on at 8 never sounds.
    playMain({{3, 50, 1}, {4, 60, 1}, {8, 60, 0}, {8, 62, 1}, {7, 64, 1}}, 7);
    mp->tadd = 2;
    const TickBytes expect{{4, {on(1, 60, 90)}}, {8, {off(1, 60)}}};
    EXPECT_EQ(run(8), expect);
    EXPECT_EQ(mp->mtimercnt, 65535) << "loop end: ww10 - 1 in 16 bits";
}

TEST_F(MainLoop, NoteAtTheLoopLengthSoundsAndTheLoopRestartsAtWw10)
{
    playMain({{1, 50, 1}, {3, 52, 1}, {6, 54, 1}}, 6);
    mp->ww10 = 3;
    // First pass: steps 1, 3, 6 at ticks 2, 6, 12; the loop end sets step 2 and the next step is
    // 3 (tick 14): step 1 is not played again. The list has no note-offs: a note struck again
    // while it sounds is released first.
    const TickBytes expect{{2, {on(1, 50, 90)}},
                           {6, {on(1, 52, 90)}},
                           {12, {on(1, 54, 90)}},
                           {14, {off(1, 52), on(1, 52, 90)}},
                           {20, {off(1, 54), on(1, 54, 90)}},
                           {22, {off(1, 52), on(1, 52, 90)}}};
    EXPECT_EQ(run(23), expect);
}

// Played backwards (the count arrows' down button) the loop runs from its end down to its start
// and is taken again from its end, pass after pass, as forwards it is taken again from its start:
// the same steps a pass, down to the restart point ww10. As a recording played in reverse, a
// note is struck at its note-off and released at its note-on.
TEST_F(MainLoop, BackwardsTakesTheLoopAgainFromItsEnd)
{
    struct Case {
        const char *name;
        int ww10;
        TickBytes expect;
    };
    const std::vector<Case> cases{
        // Steps 0, then 6 5 4 3 2 1 0, 6 ...: seven steps (14 ticks) a pass.
        {"from step 0", 0,
         {{4, {on(1, 64, 90)}}, {8, {on(1, 60, 90), off(1, 64)}}, {12, {off(1, 60)}},
          {18, {on(1, 64, 90)}}, {22, {on(1, 60, 90), off(1, 64)}}, {26, {off(1, 60)}},
          {32, {on(1, 64, 90)}}, {36, {on(1, 60, 90), off(1, 64)}}, {40, {off(1, 60)}}}},
        // Steps 2, then 6 5 4 3 2, 6 ...: step 1 is below the restart point, never played, so
        // the next pass's first step releases the note its note-on would have.
        {"from the restart point 2", 2,
         {{4, {on(1, 64, 90)}}, {8, {on(1, 60, 90), off(1, 64)}}, {12, {off(1, 60)}},
          {14, {on(1, 64, 90)}}, {18, {on(1, 60, 90), off(1, 64)}}, {22, {off(1, 60)}},
          {24, {on(1, 64, 90)}}, {28, {on(1, 60, 90), off(1, 64)}}, {32, {off(1, 60)}},
          {34, {on(1, 64, 90)}}, {38, {on(1, 60, 90), off(1, 64)}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        playMain({{1, 60, 1}, {3, 60, 0}, {3, 64, 1}, {5, 64, 0}}, 6);
        mp->ww10 = static_cast<int16_t>(c.ww10);
        mp->mtimercnt = static_cast<uint16_t>(c.ww10);
        mp->lastsftim = c.ww10 + 1;
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        ASSERT_EQ(mp->tadd, -1);
        EXPECT_EQ(run(40), c.expect);
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
        mp->ww10 = 0;
    }
}

// Backwards a note-off strikes its note with its own velocity, or, stored without one (as MIDI
// input stores note-offs), with the velocity its note-on last sounded with.
TEST_F(MainLoop, BackwardsStrikeTakesTheNoteOnsVelocityForANoteOffWithoutOne)
{
    playMain({{1, 60, 1}, {3, 60, 0}}, 4);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->vol = static_cast<int16_t>(n->midion ? 100 : 0);
    EXPECT_EQ(run(10), (TickBytes{{2, {on(1, 60, 100)}}, {6, {off(1, 60)}}}));
    rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
    // Steps 4 3 2 1 0 4 ...: struck at 3, released at 1, pass after pass.
    EXPECT_EQ(run(20), (TickBytes{{6, {on(1, 60, 100)}}, {10, {off(1, 60)}}, {16, {on(1, 60, 100)}}, {20, {off(1, 60)}}}));
    rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
}

TEST_F(MainLoop, ChannelTenNotesOutsideElevenToOneNineteenAndMuteChn)
{
    midifpointer l = mp->mf12st;
    add(l, 1, 36, true, 10);
    add(l, 1, 10, true, 1);   // below the range
    add(l, 1, 120, true, 1);  // above it
    add(l, 1, 61, true, 3);   // the "Mute Chn" channel
    add(l, 2, 36, false, 10);
    add(l, 2, 10, false, 1);  // a stored note-off below 11 is not sent
    add(l, 2, 120, false, 1);  // nor those of notes the Main never struck
    add(l, 2, 61, false, 3);
    mainst = l;
    mainloop = 10;
    storeplay = true;
    mp->mtspv = 3;
    const TickBytes expect{{2, {on(10, 36, 90)}}, {4, {off(10, 36)}}};
    EXPECT_EQ(run(5), expect);
    EXPECT_TRUE(chanon[10].has(36) == false);
    EXPECT_FALSE(chanon[1].has(120));
}

TEST_F(MainLoop, TimedLengthsQueueEachNoteTwiceAndFlushBothTogether)
{
    playMain({{1, 60, 1}, {1, 36, 1}}, 10);
    mainst->link->midichan = 10;  // the second node plays on channel 10
    mp->timein = true;
    auto ticks = perTick(2);
    EXPECT_EQ(ticks[1], (std::vector<Bytes>{on(1, 60, 90), on(10, 36, 90)}));
    EXPECT_EQ(mp->mainofs[1], 1060);
    EXPECT_EQ(mp->mainofs[2], 1060);
    EXPECT_EQ(mp->mainofs[3], 10036) << "channel 10 is queued once, by the rule for every node";
    EXPECT_EQ(mp->mainofs[4], 0);
    // Tick 3: step 1, 1 mod durv2 4 is below 3 on a tick of the divisor: all three go, the
    // second 60 with nothing to send (the first ended the note).
    ticks = perTick(1);
    EXPECT_EQ(ticks[0], (std::vector<Bytes>{off(1, 60), off(10, 36)}));
    EXPECT_EQ(mp->mainofs[1], 0);
}

TEST_F(MainLoop, FullQueueDropsTheNewEntry)
{
    for (int i = 1; i <= 90; ++i)
        mp->mainofs[i] = 2040;
    EXPECT_FALSE(Tmidiplayer::queueoff(mp->mainofs, 90, 1, 60));
    mp->mainofs[90] = 0;
    EXPECT_FALSE(Tmidiplayer::queueoff(mp->mainofs, 60, 1, 60)) << "slots 1..60 only";
    EXPECT_TRUE(Tmidiplayer::queueoff(mp->mainofs, 90, 1, 60));
    EXPECT_EQ(mp->mainofs[90], 1060);
}

TEST_F(MainLoop, MuteAndChannelRangeFilters)
{
    struct Case {
        bool silence, range;
        chanset32 chanset;
        bool sounds;
    };
    const Case cases[] = {
        {false, false, ALLBUT10, true},
        {true, false, ALLBUT10, false},       // "Mute " mutes the chosen channels
        {true, false, 1u << 2, true},         // channel 1 not chosen
        {false, true, 1u << 2, false},        // "Ch/Range Only": only chosen channels
        {false, true, ALLBUT10, true},
        {true, true, ALLBUT10, false},        // both: nothing
    };
    for (const Case &c : cases) {
        reset();
        playMain({{1, 60, 1}}, 10);
        mp->Silence->setChecked(c.silence);
        mp->mutechan2->setChecked(c.range);
        mp->chanset = c.chanset;
        mem->clearSent();  // the box's own all-notes-off
        tick(2);
        EXPECT_EQ(!sent().empty(), c.sounds) << c.silence << c.range << " " << c.chanset;
    }
}

TEST_F(MainLoop, MixWindowMutesBlueChannels)
{
    voiceinfo->Show();
    voiceinfo->mixchns = 1u << 2;  // channel 2 marked: plays
    mp->chansused2 = 1u << 3;     // channel 3 played before: muted unless marked
    midifpointer l = mp->mf12st;
    add(l, 1, 60, true, 2);
    add(l, 1, 61, true, 3);
    add(l, 1, 62, true, 4);       // not used before: plays
    add(l, 2, 61, false, 3);      // muted channel: its note-off is skipped too
    mainst = l;
    mainloop = 10;
    storeplay = true;
    const TickBytes expect{{2, {on(2, 60, 90), on(4, 62, 90)}}};
    EXPECT_EQ(run(4), expect);
}

TEST_F(MainLoop, RecordingRowsOfPlayedNotesAndNoneWhilePaused)
{
    playMain({{1, 60, 1}, {2, 60, 0}, {3, 62, 1}}, 10, 1, 77);
    startRecording();
    mp->midiinchans = 1u << 5;  // another channel: rows are written
    tick(2);
    miditextform->timercnt = 5;
    tick(2);
    EXPECT_EQ(rows(), (std::vector<Row>{{60, 1, 77, true, 1, 5}, {60, 1, 77, false, 5, 5}}));
    miditextform->PauserecordClick(nullptr);  // "Resume": paused
    mp->Timer1->setEnabled(false);
    tick(2);
    EXPECT_EQ(sent().back(), on(1, 62, 77));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(MainLoop, CutOffOfAFilteredNoteUnderDiceAndFlushRows)
{
    // With the dice count above 1 a filtered note is cut on its new step.
    playMain({{1, 60, 1}}, 10);
    mp->taddspin->setValue(2);
    mp->tadd = 1;  // the spin also makes the step 2 (as at start with the hidden "time2" box): time 1 is walked
    mp->mtspv = 1;
    mp->mainnotes.mark(60, 1);  // struck on an earlier pass
    startRecording();
    tick(2);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)}));
    EXPECT_EQ(rows(), (std::vector<Row>{{60, 1, 0, false, 1, 5}}));
}

TEST_F(MainLoop, ZeroLoopLengthNeverCrashes)
{
    playMain({{0, 60, 1}, {1, 60, 0}}, 0);
    mainloop = 0;
    tick(10);
    mp->durv2 = 0;
    mp->timein = true;
    tick(10);
    // Every new step is past the end: the step only moves between 65535 and 0.
    EXPECT_TRUE(mp->mtimercnt == 0 || mp->mtimercnt == 65535) << mp->mtimercnt;
}

}  // namespace

namespace {

TEST_F(MainLoop, StepFlagsOutOfRangeReadFalseAndDropWrites)
{
    // After the loop end the step is 65535 for one call: a step flag reads false there and a
    // mark out of range is not written anywhere.
    mp->accneg = true;
    mp->revaccnegar.fill(true);
    playMain({{1, 60, 1}}, 10);
    EXPECT_FALSE(Tmidiplayer::stepflag(mp->revaccnegar, 65535));
    Tmidiplayer::setstepflag(mp->accnegar, 70000);
    Tmidiplayer::setstepflag(mp->accnegar, -1);
    EXPECT_TRUE([&] { for (int i = 0; i < mp->accnegar.size(); ++i) if (mp->accnegar.test(i)) return false; return true; }());
    // The note marks its step for the Acc filters.
    mp->mtimercnt = 1;
    mp->lastsftim = 0;
    mem->clearSent();
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
    EXPECT_TRUE(mp->accnegar[1]);
}

TEST_F(MainLoop, ARunningStepIsNotEnteredAgain)
{
    playMain({{5, 60, 1}}, 20);
    mp->mtimercnt = 5;
    mp->lastsftim = 4;
    mp->inplaystored = true;  // a step already running further up the call chain
    mp->playstored();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mp->mtimercnt, 5);
    mp->inplaystored = false;
    mp->playstored();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
}

}  // namespace

namespace {

TEST_F(MainLoop, PlayedNotesStepTheSectionAndSyncopationPhases)
{
    playMain({{1, 60, 1}, {2, 62, 1}, {3, 64, 1}}, 10);
    mp->secfilter = true;
    mp->sectadd = 3;
    mp->srpt2plr = true;
    mp->mtslowadd = 2;
    // Every phase of the syncopation lets its note through, so each step plays its note
    // whatever the clock count it falls on.
    mp->trigslowset = ~0u;
    mp->secfilter2 = true;
    playerlinks(*mp).lpnew->setChecked(true);  // "Lp2": the second section phase steps too
    mp->sectadd2 = 5;
    GuitarGraph->onptchan->setEnabled(true);
    GuitarGraph->onptchan->setChecked(true);
    midiplayer->recing = true;  // the Assembly records into its "Main" list
    SessionForm->main->setChecked(true);
    mainst->midimoveud = true;
    PianoGraph->addnearest = true;
    std::vector<int> sect, sect2, slow;
    for (int i = 0; i < 3; ++i) {
        tick(2);
        sect.push_back(mp->sect);
        sect2.push_back(mp->sect2);
        slow.push_back(mp->mtrigslowt);
    }
    PianoGraph->addnearest = false;
    EXPECT_EQ(sect, (std::vector<int>{3, 0, 3}));
    EXPECT_EQ(sect2, (std::vector<int>{5, 0, 5}));
    EXPECT_EQ(slow, (std::vector<int>{2, 0, 2}));
    EXPECT_TRUE(GuitarGraph->trigplayed2.has(62));
    EXPECT_FALSE(mainst->midimoveud);
    midiplayer->recing = false;
    EXPECT_EQ(PianoGraph->addnearestm, 3);
    // With the section "Acc" box the Main notes leave the section phase alone.
    mp->sectionacc->setChecked(true);
    tick(2 * 9);
    EXPECT_EQ(mp->sect, 0) << "the loop end set it to 0";
    mp->trigslowset = 0;
    GuitarGraph->onptchan->setChecked(false);
    GuitarGraph->mainsfv = 2;  // Trig on set 4
    mp->gdurv3 = 4;
    // The phases this test set stay on the player: later tests start from none.
    mp->srpt2plr = mp->secfilter = mp->secfilter2 = false;
    mp->sectadd = mp->sectadd2 = mp->mtslowadd = 0;
    mp->sect = mp->sect2 = mp->mtrigslowt = 0;
    playerlinks(*mp).lpnew->setChecked(false);
}

}  // namespace
