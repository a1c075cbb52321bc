// The triggers and hand-offs the Main loop step fires, Expand of played notes and the marks the
// step writes into the views, over runs of ticks.
#include "PlayerFixture.h"
#include "editors/pianorollUnit.h"

#include "arps/SyncUnit.h"
#include "fretboard/Guitgraph.h"

#include <algorithm>

namespace {

// Every test starts from the state prep() leaves. Tests that loop over cases call reset() and
// prep() again inside the loop, since switches and counters changed by one case would otherwise
// carry into the next.
class Triggers : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        prep();
    }
    // Expand on channel 1, with the one key 64 to move the played notes toward.
    void expandOntoE()
    {
        mp->expand->setChecked(true);
        // Bit n of chanset selects channel n, so this chooses channel 1 alone.
        mp->chanset = 1u << 1;
        PianoGraph->numssetbool = true;
        pianoroll->orig.add(64);
        // These two drive the map x * r * (1 - x): 2.7 * 0.59 * 0.41 gives 0.653. The value has to
        // change for a note to move at all; with x at 0 it would stand still.
        mp->xxt = 0.59;
        mp->exc = 2.7;
        mp->trigonegg = 1;
    }
    void prep()
    {
        // Setting a box can run its click handler, which may change other state, so the boxes come
        // first and the plain fields are set after them.
        for (TCheckBox *b : {mp->SelectFiltered, mp->triggeracc, mp->trigArp1, mp->lparps, mp->Overlap,
                             mp->expand, PianoGraph->acctrig})
            b->setChecked(false);
        mp->xtrigacc->setChecked(false);
        mp->pulsecalls.fill(0);
        mp->accpunchcalls = 0;
        mp->lastbright = false;
        mp->reptriggo = mp->repaccgo = false;
        mp->sltdelay = mp->sltdelayeco = false;
        // A period of 1 divides every tick, so the period filter holds no note back until a test
        // raises it.
        mp->trigslowplr = 1;
        mp->swgbplr = mp->srpt2plr = mp->selunfilt = false;
        mp->trigslowset = 0;
        mp->mos = mp->trigslowrem = 0;
        mp->repeatvar.fill(1);
        mp->repeatoffset.fill(0);
        mp->lasttm.fill(0);
        pianoroll->orig.clear();
        mp->chanxnum.fill(0);
        mp->expand->setCaption("Expand");
    }
    // Follows link i times from the head of the Main list; node(0) is the head itself. Gives null
    // when the list ends sooner, and the callers use the result unchecked, so i must lie within
    // the notes the test has added.
    static midifpointer node(int i)
    {
        midifpointer p = mainst;
        for (int k = 0; k < i && p; ++k)
            p = p->link;
        return p;
    }
};

TEST_F(Triggers, OnPointTrigRunsRepTrigSpinTimesPerMainNote)
{
    // Notes at steps 2 and 10 (ticks 4 and 20) on a chosen channel, one on another channel.
    playMain({{2, 60, 1}, {10, 62, 1}}, 30);
    add(mainst, 6, 64, true, 5);
    mp->chanset = 1u << 1;
    mp->trigtrig->setChecked(true);
    PianoGraph->onptchan->setChecked(true);
    mp->sltdelayeco = true;
    for (int reps : {3, 1}) {
        SCOPED_TRACE(reps);
        mp->reptrigspin->setValue(reps);
        // Puts the loop position back to the start, so the second series length meets the same
        // notes at the same ticks.
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        mp->pulsecalls.fill(0);
        std::vector<uint32_t> calls;
        for (int t = 0; t < 30; ++t) {
            tick();
            calls.push_back(mp->pulsecalls[1]);
        }
        EXPECT_EQ(calls.back(), 2u * reps) << "two notes on the chosen channel";
        // One call per tick while the series runs, nothing before the note.
        EXPECT_EQ(calls[2], 0u);
        // calls[t] is the count after t + 1 ticks, so step 2 (tick 4) first shows at index 3. With
        // 3 repeats the count reaches 3 at index 5 and still is 3 at index 8, well before the note
        // of step 10 starts its own series at tick 20.
        EXPECT_EQ(calls[3 + reps - 1], uint32_t(reps));
        EXPECT_EQ(calls[3 + reps + 2], uint32_t(reps));
    }
    // "Chan Pulse" takes the pulse instead (its click takes the keyboard's Trig off).
    mp->ChanRepeat->setChecked(true);
    // The Trig has to be on again here, or the zero count for pulsecalls[1] below would only show
    // that it was off.
    PianoGraph->onptchan->setChecked(true);
    mp->reptrigspin->setValue(2);
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    mp->pulsecalls.fill(0);
    // Ten ticks pass step 2 but not step 10, so one note alone accounts for the 2 calls expected.
    tick(10);
    EXPECT_EQ(mp->pulsecalls[1], 0u);
    EXPECT_EQ(mp->pulsecalls[2], 2u);
}

TEST_F(Triggers, TriggerMarkFiresOnlyWithSelectFiltered)
{
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        reset();
        prep();
        playMain({{30 + 7000, 70, 1}}, 30);
        node(0)->midij = 17;
        mp->accsfv = 1;
        PianoGraph->onptchan->setChecked(true);
        mp->triggeracc->setChecked(true);
        // The one setting that differs between the two passes; both the pulse and the Acc call
        // depend on it.
        mp->SelectFiltered->setChecked(filtered);
        const auto ticks = perTick(40);
        EXPECT_EQ(mp->pulsecalls[1], filtered ? 1u : 0u);
        EXPECT_EQ(mp->accpunchcalls, filtered ? 1u : 0u);
        for (const auto &t : ticks)
            EXPECT_TRUE(t.empty()) << "a mark never sounds";
    }
}

TEST_F(Triggers, PlayerSyncopLetsOnlyMultiplesOfItsPeriodSound)
{
    std::initializer_list<std::array<int, 3>> nodes = {{1, 50, 1},  {2, 51, 1},  {3, 52, 1}, {4, 53, 1},
                                                       {5, 54, 1},  {6, 55, 1},  {7, 56, 1}, {8, 57, 1},
                                                       {9, 58, 1}, {10, 59, 1}, {11, 60, 1}, {12, 61, 1}};
    playMain(nodes, 14);
    mp->trigslowplr = 3;
    mp->splr = 0;
    int sounded = 0;
    // A step lasts two ticks, so 28 ticks are one pass of the 14 steps and each of the 12 notes
    // comes up once.
    for (int t = 0; t < 28; ++t) {
        // Cleared before every tick, so the bytes read below belong to the tick whose arpseqtim is
        // checked.
        mem->clearSent();
        tick();
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90) {
                ++sounded;
                EXPECT_EQ(mp->arpseqtim % 3, 0) << "note " << int(b[1]);
            }
    }
    EXPECT_GT(sounded, 0);
    EXPECT_LT(sounded, 12);
    // A period below 1 divides nothing: the notes play unfiltered.
    mp->trigslowplr = 0;
    mp->srpt2plr = true;
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    // Clears the played flags the first run may have left, so all 12 notes are free to sound in
    // the second. The walk stops at the node without a link and leaves that one alone.
    for (midifpointer p = mainst; p && p->link; p = p->link)
        p->pld = false;
    sounded = 0;
    for (const auto &t : perTick(28))
        for (const Bytes &b : t)
            sounded += (b[0] & 0xF0) == 0x90;
    EXPECT_EQ(sounded, 12);
}

TEST_F(Triggers, ChanPulseSoundsAChannelsNotesTogether)
{
    // Pitch 67 is there twice on the same step, yet the pulse is expected to strike it once.
    playMain({{2, 60, 1}, {5, 64, 1}, {9, 67, 1}, {9, 67, 1}}, 20);
    add(mainst, 3, 72, true, 2);
    mp->ChanRepeat->setChecked(true);
    mp->repeatvar[1] = 3;
    mp->chanset = (1u << 1) | (1u << 2);
    mp->mtimercnt = 1;
    mp->lastsftim = 0;
    for (int t = 0; t < 12; ++t) {
        mem->clearSent();
        tick();
        std::vector<Bytes> ons;
        // Status 0x90 is a note-on for channel 1. Channel 2's note would arrive as 0x91 and is
        // left out, as it pulses with its own period.
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && b[0] == 0x90)
                ons.push_back(b);
        // On a multiple of 3 the whole chord sounds, whatever steps its notes lie on. On the other
        // ticks channel 1 must be silent, so the notes do not sound at their own times as well.
        if (mp->mainsftim % 3 == 0)
            EXPECT_EQ(ons, (std::vector<Bytes>{on(1, 60, 90), on(1, 64, 90), on(1, 67, 90)})) << t;
        else
            EXPECT_TRUE(ons.empty()) << t;
    }
}

TEST_F(Triggers, AccStepsWithMainNotesUnderItsDivisor)
{
    std::initializer_list<std::array<int, 3>> nodes = {{1, 50, 1}, {2, 51, 1}, {3, 52, 1}, {4, 53, 1},
                                                       {5, 54, 1}, {6, 55, 1}, {7, 56, 1}, {8, 57, 1}};
    playMain(nodes, 10);
    mp->lastbright = true;
    mp->accsfv = 3;
    uint32_t expect = 0;
    for (int t = 0; t < 18; ++t) {
        mem->clearSent();
        tick();
        // The expected count is built from the notes heard: each note-on in a tick where accsftim
        // is a multiple of 3 stands for one Acc step.
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && mp->accsftim % 3 == 0)
                ++expect;
    }
    // Without this, a run in which nothing sounded would pass as 0 equal to 0.
    EXPECT_GT(expect, 0u);
    EXPECT_EQ(mp->accpunchcalls, expect);
    EXPECT_FALSE(mp->msustain);
}

TEST_F(Triggers, TriggerAccWithSelectFilteredStepsOnlySelectedNotes)
{
    struct Case {
        bool triggacc;
        uint32_t calls;
    };
    // With a divisor of 1 no note is held back by it. Only the marked middle note counts in the
    // first case, while triggacc lets all three count in the second.
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.triggacc);
        reset();
        prep();
        playMain({{1, 50, 1}, {2, 51, 1}, {3, 52, 1}}, 6);
        mp->triggeracc->setChecked(true);
        mp->SelectFiltered->setChecked(true);  // a new selection: every mark cleared
        node(1)->proll = true;
        mp->triggacc = c.triggacc;
        mp->accsfv = 1;
        tick(8);
        EXPECT_EQ(mp->accpunchcalls, c.calls);
    }
}

TEST_F(Triggers, TrigArpsWithLpStepsOnlyTheWindowOfTheNotesChannel)
{
    playMain({{2, 60, 1}}, 6);
    add(mainst, 3, 62, true, 2);
    add(mainst, 4, 64, true, 5);
    mp->trigArp1->setChecked(true);
    mp->lparps->setChecked(true);
    // The order matters: each window shares its index with the channel spin that governs it, so
    // ArpF3 goes with arp2chan and ArpF2 with arp3chan.
    TArpBase *arps[3] = {ArpForm, ArpF3, ArpF2};
    TSpinEdit *spins[3] = {syncarps->arp1chan, syncarps->arp2chan, syncarps->arp3chan};
    for (int i = 0; i < 3; ++i) {
        arps[i]->Show();
        spins[i]->setValue(i + 1);
    }
    mp->jazzarp = true;
    int32_t before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = arps[i]->arp1tim;
    // Channel 2's note: only "Arp2" (ArpF3) steps; channel 5 steps none.
    mp->mtimercnt = 3;
    // Sets the position to step 3 with step 2 as the last one done, then calls the step directly,
    // so exactly one note is handled between the readings.
    mp->lastsftim = 2;
    mp->playstored();
    EXPECT_EQ(arps[0]->arp1tim, before[0]);
    EXPECT_EQ(arps[1]->arp1tim, before[1] + 1);
    EXPECT_EQ(arps[2]->arp1tim, before[2]);
    mp->mtimercnt = 4;
    mp->lastsftim = 3;
    mp->playstored();
    EXPECT_EQ(arps[1]->arp1tim, before[1] + 1);
    for (TArpBase *a : arps)
        a->Hide();
}

// ---- Expand

TEST_F(Triggers, ExpandWalks)
{
    struct Case {
        const char *name;
        bool bounded;
        std::vector<int> orig;
        int note;
        double x, r;
        // The starting direction and size of the walk, copied to trigonegg.
        int16_t step;
        int expect;
    };
    // x 0.59, r 2.7: the map falls (0.59 -> 0.653), so the first step goes up.
    const Case cases[] = {
        {"bounded up to the set", true, {64, 67}, 60, 0.59, 2.7, 1, 64},
        {"in the set still moves", true, {60, 64}, 60, 0.59, 2.7, 1, 64},
        {"bounded turns at the top", true, {50}, 85, 0.59, 2.7, 1, 50},
        {"bounded, nothing reachable: the old note stays", true, {100}, 80, 0.59, 2.7, 1, 80},
        {"bounded, the set only above the bound", true, {120}, 40, 0.59, 2.7, 1, 40},
        {"open walk to the set", false, {62}, 60, 0.59, 2.7, 1, 62},
        {"open walk above the bound returns", false, {120}, 80, 0.59, 2.7, 1, 80},
        {"map still: no move", true, {64}, 60, 0.0, 2.7, 1, 60},
        {"a step of 0 still moves", true, {61}, 60, 0.59, 2.7, 0, 61},
    };
    // Every input is set anew for each case, because a walk may change the map value and the step
    // it started with.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pianoroll->orig.clear();
        for (int n : c.orig)
            pianoroll->orig.add(n);
        mp->xxt = c.x;
        mp->exc = c.r;
        mp->trigonegg = c.step;
        // The bounded walk keeps within 0 to 87. From 85 with only 50 in the set, it starts
        // upward, has to turn at the top and comes down to 50; from 80 with only 100 in the set,
        // it finds nothing and keeps 80.
        mp->highnset = 87;
        mp->lownset = 0;
        mp->midnumtp = static_cast<int16_t>(c.note);
        EXPECT_EQ(mp->expandwalk(c.note, c.bounded), c.expect);
        // A step of 0 would never leave the starting note, so the walk must leave a usable step
        // behind, even in the case that begins with 0.
        EXPECT_NE(mp->trigonegg, 0);
    }
    // The bounds never let a note leave the MIDI range.
    pianoroll->orig.clear();
    pianoroll->orig.add(3);
    // A bound far above 127 with the only target at 3: starting upward from 126, the walk has to
    // be stopped by the MIDI limit and not by highnset.
    mp->highnset = 300;
    mp->xxt = 0.59;
    mp->trigonegg = 1;
    EXPECT_LE(mp->expandwalk(126, true), 127);
    mp->highnset = 87;
}

// The Expand's follow of the note-off passes over a later note-on of the old pitch: a key no
// loop holds gets no release (it does not sound); one the Main holds is ended before the moved
// note sounds.
TEST_F(Triggers, ExpandEndsOnlyAHeldNoteOfTheOldPitch)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the old pitch sounds" : "the old pitch is silent");
        reset();
        playMain({{2, 60, 1}, {3, 60, 1}, {4, 60, 0}, {5, 60, 0}}, 8);
        expandOntoE();
        if (held)
            mp->mainnotes.strike(60, 90, 1);
        // Cleared once, after the strike and before the loop, so only bytes from the ticks are
        // counted and a release sent in an earlier tick than the moved note is still seen.
        mem->clearSent();
        std::vector<Bytes> got;
        for (int i = 0; i < 10 && std::count(got.begin(), got.end(), on(1, 64, 90)) == 0; ++i) {
            tick();
            got = sent();  // up to the tick that strikes the moved note
        }
        EXPECT_EQ(std::count(got.begin(), got.end(), off(1, 60)), held ? 1 : 0);
        EXPECT_EQ(std::count(got.begin(), got.end(), on(1, 64, 90)), 1);
        mp->expand->setChecked(false);
        pianoroll->orig.clear();
    }
}

TEST_F(Triggers, ExpandMovesThePlayedNoteAndItsNoteOff)
{
    playMain({{2, 60, 1}, {4, 60, 0}}, 8);
    expandOntoE();
    // Ten ticks cover the note at tick 4 and its note-off at tick 8, and end before the 8-step
    // loop comes round at tick 16.
    const auto ticks = perTick(10);
    std::vector<Bytes> all;
    for (auto &t : ticks)
        all.insert(all.end(), t.begin(), t.end());
    EXPECT_EQ(all, (std::vector<Bytes>{on(1, 64, 90), off(1, 64)}));
    EXPECT_EQ(mp->chanxnum[1], 64);
    // An empty set leaves every note as it is.
    pianoroll->orig.clear();
    // Both pitches are written back to 60, so the second run does not depend on what the moved
    // note left in the list.
    node(0)->midinum = 60;
    node(1)->midinum = 60;
    mp->chanxnum.fill(0);
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        p->pld = false;
    all.clear();
    for (auto &t : perTick(10))
        all.insert(all.end(), t.begin(), t.end());
    EXPECT_EQ(all, (std::vector<Bytes>{on(1, 60, 90), off(1, 60)}));
}

// ---- displays

TEST_F(Triggers, KeyMarksSkipKeybd3AndChannelTen)
{
    // The pitch is read from the layout, so that the mark to watch is the one at row 3, key 4,
    // whatever note that key has.
    const int note = LayoutForm->plonums[3][4].note;
    ASSERT_GT(note, 0);
    struct Case {
        const char *caption;
        int chan;
        bool marked;
    };
    for (const Case c : {Case{"Keybd", 1, true}, Case{"Keybd3", 1, false}, Case{"Keybd", 10, false}}) {
        SCOPED_TRACE(std::string(c.caption) + " ch" + std::to_string(c.chan));
        reset();
        prep();
        playMain({{2, note, 1}}, 6, c.chan);
        mp->keyplaying->setChecked(true);
        mp->keyplaying->setCaption(c.caption);
        PianoGraph->setmain->setChecked(true);
        // Bits 1 to 15 are set, channel 10 among them, so its missing mark cannot come from the
        // channel choice.
        mp->chanset = 0xFFFE;
        // Only the Keybd3 case starts with the mark on. The others start with it off, so a mark
        // found there was set by the step.
        keypos[3]->shown[4] = c.caption == std::string("Keybd3");  // MIDI input's own mark
        mp->mtimercnt = 2;
        mp->lastsftim = 1;
        mp->playstored();
        if (c.caption == std::string("Keybd3"))
            EXPECT_TRUE(keypos[3]->shown[4]) << "the step neither clears nor sets";
        else
            EXPECT_EQ(keypos[3]->shown[4], c.marked);
        mp->keyplaying->setCaption("Keybd");
        mp->keyplaying->setChecked(false);
    }
}

TEST_F(Triggers, StepLabelShowsThePlayedStep)
{
    playMain({{3, 60, 1}, {5, 62, 1}}, 8);
    // Tick 7 is still in step 3, which began at tick 6; four more ticks reach tick 11, inside step
    // 5.
    tick(7);
    EXPECT_EQ(mp->playcnt2->Caption(), "3");
    tick(4);
    EXPECT_EQ(mp->playcnt2->Caption(), "5");
}

}  // namespace
