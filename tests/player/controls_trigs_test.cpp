// Stored notes driving the fretboard's on-point notes and the arpeggiators, exact bytes per call.
#include "PlayerFixture.h"
#include "arps/ArpWindow.h"

#include "arps/SyncUnit.h"
#include "fretboard/Guitgraph.h"

namespace {

class StoredTrigs : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        fretreset();
    }
    void TearDown() override
    {
        fretreset();
        for (TArpBase *a : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)}) {
            a->offmidi();
            a->Hide();
            // A stepped arp keeps its last note for its next step to release, on any later test.
            arpwin::resetWindow(a);
        }
        mp->AccTrigArp1 = mp->Acc2TrigArp1 = false;
        mp->trig->setChecked(true);  // as the window starts: later tests step Arp1 from Main notes
        mp->range->setChecked(false);
        mp->repup = mp->repdn = 0;
        mp->jazzarp = true;  // its start value; the tick sets it again
        PlayerTest::TearDown();
    }
    static void fretreset()
    {
        TGuitarGraph &g = *GuitarGraph;
        g.onpt.fill(0);
        g.trigacc2.clear();
        g.nmset.clear();
        g.trigaccf = g.gotrigaccf = g.main10 = false;
        midiplayer->trignotes = PartNotes{};  // nothing of an earlier case sounds
        g.trigslow = 1;
        g.trigslowrem = 0;
        g.gtmoffset = 0;
        g.guitarchan = 4;
        g.xt = 0.59;
        g.accconst = 0.0;
        g.trigaccfi = 1;
        g.trigaccnum = g.lasttrigaccnum = 0;
        g.xo = 0.0;
        g.gt2 = g.gremain = 0;
        g.trigslowset.reset();
        g.cntrptSpin->setValue(1);
        midiplayer->trigonegg = 1;
    }
    // The fretboard's source list: {time, note, on, channel, velocity}.
    void source(std::initializer_list<std::array<int, 5>> nodes, int loop)
    {
        midifpointer l = newlist();
        for (const auto &n : nodes)
            add(l, n[0], n[1], n[2] != 0, n[3], n[4]);
        mp->gmmf1st = l;
        mainloop = loop;
    }
    std::vector<Bytes> guitarcall()
    {
        mem->clearSent();
        mp->repeatforguitar2();
        return sent();
    }
};

TEST_F(StoredTrigs, FretboardChordModeSoundsEveryOnPointNoteAtTheCounter)
{
    struct Case {
        const char *what;
        bool main10;
        int gtmoffset;
        std::vector<Bytes> expect;
    };
    const Case cases[] = {
        {"own channel only", false, 0, {on(2, 64, 100), on(2, 67, 100)}},
        {"main10: twice, fretboard channel at vollast first", true, 0,
         {on(4, 64, 80), on(2, 64, 100), on(4, 67, 80), on(2, 67, 100)}},
        {"an offset moves the counter past the note", false, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fretreset();
        source({{1, 60, 1, 2, 100}, {3, 62, 1, 2, 100}}, 8);
        GuitarGraph->onpt[1] = 64;
        GuitarGraph->onpt[2] = 67;
        GuitarGraph->onpt[3] = 130;  // outside MIDI: never sent
        GuitarGraph->main10 = c.main10;
        GuitarGraph->gtmoffset = static_cast<int16_t>(c.gtmoffset);
        mp->vollast = 80;
        mp->mtimercntguit = 0;
        mp->guitofs.fill(0);
        EXPECT_EQ(guitarcall(), c.expect);
        EXPECT_EQ(mp->mtimercntguit, 1);
        // Every sounded note waits in the fretboard queue as channel x 1000 + note.
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(mp->guitofs[int(i) + 1], ((c.expect[i][0] & 15) + 1) * 1000 + c.expect[i][1]);
    }
}

// Several note-ons at the counter strike the board's chord once: one attack per key at one
// instant, heard once, with one release waiting in the queue. A second strike of a key at
// another velocity still goes out (off, then on), so the last velocity sounds, as it did.
TEST_F(StoredTrigs, FretboardChordModeStrikesEachKeyOnceAtOneInstant)
{
    struct Case {
        const char *what;
        bool main10;
        int secondvol;  // the velocity of the second and third note-ons at the counter (channel 2)
        std::vector<Bytes> expect;
        std::vector<int> queued;  // the fretboard queue, channel x 1000 + note
    };
    const Case cases[] = {
        {"two note-ons, one velocity", false, 100, {on(2, 64, 100), on(2, 67, 100)}, {2064, 2067}},
        {"main10: the board's channel struck once too", true, 100,
         {on(4, 64, 80), on(2, 64, 100), on(4, 67, 80), on(2, 67, 100)},
         {4064, 2064, 4067, 2067}},
        {"another velocity strikes again", false, 70,
         {on(2, 64, 100), on(2, 67, 100), off(2, 64), on(2, 64, 70), off(2, 67), on(2, 67, 70)},
         {2064, 2067, 2064, 2067}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fretreset();
        source({{1, 60, 1, 2, 100}, {1, 62, 1, 2, c.secondvol}, {1, 65, 1, 2, c.secondvol}, {3, 62, 1, 2, 100}}, 8);
        GuitarGraph->onpt[1] = 64;
        GuitarGraph->onpt[2] = 67;
        GuitarGraph->main10 = c.main10;
        mp->vollast = 80;
        mp->mtimercntguit = 0;
        mp->guitofs.fill(0);
        EXPECT_EQ(guitarcall(), c.expect);
        std::vector<int> queued;
        for (int i = 1; i <= 90 && mp->guitofs[i] > 0; ++i)
            queued.push_back(mp->guitofs[i]);
        EXPECT_EQ(queued, c.queued);
    }
}

TEST_F(StoredTrigs, FretboardCounterStepsAndWrapsAtTheLoop)
{
    source({{2, 60, 1, 2, 90}}, 4);
    GuitarGraph->onpt[1] = 64;
    GuitarGraph->cntrptSpin->setValue(2);
    mp->mtimercntguit = 0;
    EXPECT_EQ(guitarcall(), (std::vector<Bytes>{on(2, 64, 90)})) << "counter 2";
    EXPECT_EQ(guitarcall(), std::vector<Bytes>{}) << "counter 4 is the loop length: back to 1";
    EXPECT_EQ(mp->mtimercntguit, 1);
}

TEST_F(StoredTrigs, FretboardPatternModeAndNoteOffsPassOnlyTheTriggerSet)
{
    // Pattern mode: the source note sounds itself at vollast when it is in the trigger set.
    source({{1, 60, 1, 3, 100}, {1, 61, 1, 3, 100}, {1, 60, 0, 3, 0}, {1, 61, 0, 3, 0}}, 8);
    GuitarGraph->trigaccf = true;
    GuitarGraph->trigacc2.add(60);
    GuitarGraph->trigacc2.add(62);
    GuitarGraph->onpt[1] = 60;
    mp->vollast = 70;
    mp->mtimercntguit = 0;
    EXPECT_EQ(guitarcall(), (std::vector<Bytes>{on(3, 60, 70), off(3, 60)}))
        << "61 is outside the trigger set: neither its note-on nor its note-off is sent";
    EXPECT_TRUE(GuitarGraph->trigplayed.has(60));
    EXPECT_FALSE(GuitarGraph->trigplayed.has(61));
}

TEST_F(StoredTrigs, FretboardRhythmAndAnEmptyPatternStopAfterOneCycle)
{
    source({{1, 60, 1, 2, 90}}, 8);
    GuitarGraph->onpt[1] = 64;
    GuitarGraph->trigslow = 2;
    GuitarGraph->trigslowrem = 1;
    mp->ttmp2 = 4;  // 4 mod 2 = 0, not the phase 1
    mp->mtimercntguit = 0;
    EXPECT_EQ(guitarcall(), std::vector<Bytes>{});
    mp->ttmp2 = 5;
    mp->mtimercntguit = 0;
    EXPECT_EQ(guitarcall(), (std::vector<Bytes>{on(2, 64, 90)}));
    // No slot above 30: the search gives up after twelve slots and nothing sounds.
    GuitarGraph->onpt.fill(20);
    GuitarGraph->gotrigaccf = true;
    mp->mtimercntguit = 0;
    EXPECT_EQ(guitarcall(), std::vector<Bytes>{});
}

class ArpTrig : public StoredTrigs {
protected:
    // The forms are made by the fixture's set-up, after this object is constructed.
    static std::array<TArpBase *, 3> arpforms() { return {ArpForm, ArpF3, ArpF2}; }
    std::array<int32_t, 3> counts() const
    {
        const auto a = arpforms();
        return {a[0]->arp1tim, a[1]->arp1tim, a[2]->arp1tim};
    }
    void showarps()
    {
        const auto arps = arpforms();
        TSpinEdit *spins[3] = {syncarps->arp1chan, syncarps->arp2chan, syncarps->arp3chan};
        for (int i = 0; i < 3; ++i) {
            arps[i]->Show();
            spins[i]->setValue(i + 1);
        }
        mp->jazzarp = true;  // the player's time gate stands aside
    }
};

TEST_F(ArpTrig, OneArpeggiatorStepPerCallFromTheChosenList)
{
    struct Case {
        const char *what;
        bool acc, acc2;
        std::array<int32_t, 3> steps;
    };
    // Both lists hold notes at time 2 on channels 2 and 3; only the first note that steps counts.
    const Case cases[] = {
        {"Main list: channel 2's window", false, false, {0, 1, 0}},
        {"Acc list", true, false, {0, 1, 0}},
        {"Acc2 list: channel 2 is not in the Mix Acc2 row, so channel 3", false, true, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        playMain({{2, 62, 1}}, 8, 2);
        add(mainst, 2, 64, true, 3);
        // The Acc and Acc2 lists alike, each its own (the player frees both).
        for (midifpointer *l : {&mp->mfsustst, &mp->ntrlst}) {
            freelist(*l);
            *l = newlist();
            add(*l, 2, 62, true, 2);
            add(*l, 2, 64, true, 3);
        }
        voiceinfo->mixchns3 = chanset32{1} << 3;
        mp->AccTrigArp1 = c.acc;
        mp->Acc2TrigArp1 = c.acc2;
        mp->trig->setChecked(false);  // "Trig" starts checked; checked, a Main note steps Arp1 only
        showarps();
        mp->arpcntrep = 1;
        const auto before = counts();
        mp->arpforrepeat();
        EXPECT_EQ(mp->arpcntrep, 2);
        const auto after = counts();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after[size_t(i)] - before[size_t(i)], c.steps[size_t(i)]) << "arp " << i;
        // The next call is at count 3: no note there, nothing steps.
        mp->arpforrepeat();
        EXPECT_EQ(counts(), after);
    }
}

TEST_F(ArpTrig, MainTrigStepsArp1OnTheNotesChannelAndRangeSetsItsNote)
{
    playMain({{2, 20, 1}, {2, 62, 1}}, 8, 5);
    showarps();
    mp->trig->setChecked(true);
    mp->range->setChecked(true);
    PianoGraph->moct = 12;
    mp->arpcntrep = 1;
    const auto before = counts();
    mp->arpforrepeat();
    EXPECT_EQ(counts()[0], before[0] + 1) << "note 20 is below the Main range; 62 steps Arp1";
    EXPECT_EQ(ArpForm->arpgchn, 5);
    EXPECT_EQ(mp->glbnum, 74);
    PianoGraph->moct = 0;
    // Outside the Player's channel set Arp1 stays.
    mp->chanset = chanset32{1} << 1;
    mp->arpcntrep = 1;
    mp->arpforrepeat();
    EXPECT_EQ(counts()[0], before[0] + 1);
    mp->chanset = ALLBUT10;
}

}  // namespace
