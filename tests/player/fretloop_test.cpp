// The fretboard's on-point trigger answering the playing Main loop (no Repeat Count): its Trig
// note on each played Main note, and its copy list at its own counter.
#include "PlayerFixture.h"

#include "fretboard/Guitgraph.h"
#include "player/FretTrig.h"

namespace {

class FretLoop : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        reset();
    }
    void TearDown() override
    {
        reset();
        PlayerTest::TearDown();
    }
    static void reset()
    {
        TGuitarGraph &g = *GuitarGraph;
        g.onptchan->setChecked(false);
        g.acck->setChecked(false);
        g.onpt.fill(0);
        g.trigacc2.clear();
        g.nmset.clear();
        g.trigaccf = g.gotrigaccf = g.main10 = g.acc10 = g.onpointing = false;
        g.trigslow = 1;
        g.trigslowrem = 0;
        g.trigslowset.reset();
        g.gtmoffset = g.gt2 = g.gremain = 0;
        g.guitarchan = 4;
        g.mainsfv = 1;
        // A walk that never moves: the map stays at 0.
        g.xt = g.xo = 0.0;
        g.accconst = 0.0;
        g.trigaccfi = 1;
        g.cntrptSpin->setValue(1);
        resetfrettrig();
        midiplayer->gmmf1st = nullptr;
        midiplayer->mtimercntguit = 0;
        midiplayer->guitofs.fill(0);
    }
    // "Trig" on as a musician switches it, then the trigger's own settings.
    static void trigon()
    {
        TGuitarGraph &g = *GuitarGraph;
        g.onptchan->setEnabled(true);
        g.onptchan->setChecked(true);
        g.onpointing = true;
        g.mainsfv = 1;
        g.xt = g.xo = 0.0;
        g.accconst = 0.0;
        g.trigslow = 1;
        g.trigslowrem = 0;
        g.trigslowset.reset();
    }
    // The messages on one channel over n ticks.
    std::vector<Bytes> onchannel(int n, int ch)
    {
        std::vector<Bytes> v;
        for (const auto &t : perTick(n))
            for (const Bytes &b : t)
                if (b.size() == 3 && (b[0] & 0x0F) == ch - 1)
                    v.push_back(b);
        return v;
    }
};

TEST_F(FretLoop, TrigSoundsItsSlotOnEachPlayedNoteAndEndsTheNoteItSent)
{
    playMain({{1, 60, 1}, {2, 60, 0}, {3, 62, 1}, {5, 62, 0}}, 8, 1, 100);
    trigon();
    TGuitarGraph &g = *GuitarGraph;
    g.trigaccf = true;
    g.trigacc2.add(64);
    g.onpt[1] = 64;
    mp->vollast = 77;
    const std::vector<Bytes> got = onchannel(16, 4);
    // Each Main note-on sounds the slot at vollast on the fretboard's channel, each note-off ends
    // it; nothing is left sounding.
    EXPECT_EQ(got, (std::vector<Bytes>{on(4, 64, 77), off(4, 64), on(4, 64, 77), off(4, 64)}));
    EXPECT_TRUE(GuitarGraph->trigplayed.has(60));
    EXPECT_TRUE(GuitarGraph->trigplayed.has(62));
    EXPECT_TRUE(g.nmset.has(64));
}

// The walk rewrites the slot before the note sent last is ended: the note that sounds must be the
// one released, or it hangs.
TEST_F(FretLoop, AWalkedSlotStillEndsTheNoteThatSounded)
{
    playMain({{1, 60, 1}, {3, 62, 1}, {6, 62, 0}}, 8, 1, 100);
    trigon();
    TGuitarGraph &g = *GuitarGraph;
    g.trigaccf = true;
    g.trigacc2.add(55);
    g.trigacc2.add(64);
    g.onpt[1] = 64;
    mp->vollast = 70;
    mp->trigonegg = 1;
    // The logistic map moves on every fire (r 3.2 from 0.4), so the slot walks to another
    // allowed note each time.
    g.accconst = 3.2;
    g.xt = 0.4;
    const std::vector<Bytes> got = onchannel(16, 4);
    std::map<int, int> open;
    for (const Bytes &b : got) {
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
            ++open[b[1]];
        else
            --open[b[1]];
    }
    for (const auto &[note, n] : open)
        EXPECT_EQ(n, 0) << "note " << note << " left sounding";
    EXPECT_GE(got.size(), 4u) << "two note-ons and their ends";
}

TEST_F(FretLoop, TrigAccOrAnUnpointedBoardLeavesThePlayedNotesAlone)
{
    struct Case {
        const char *what;
        bool acck, pointed;
    } cases[] = {{"Trig Acc on", true, true}, {"never pointed", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        playMain({{1, 60, 1}, {2, 60, 0}}, 4, 1, 100);
        trigon();
        GuitarGraph->acck->setEnabled(true);
        GuitarGraph->acck->setChecked(c.acck);
        GuitarGraph->onpointing = c.pointed;
        GuitarGraph->trigaccf = true;
        GuitarGraph->trigacc2.add(64);
        GuitarGraph->onpt[1] = 64;
        EXPECT_EQ(onchannel(8, 4), std::vector<Bytes>{});
        reset();
    }
}

TEST_F(FretLoop, CopyListSoundsTheBoardsChordAtItsOwnCounterWhileTheLoopPlays)
{
    playMain({{1, 60, 1}, {2, 60, 0}}, 8, 1, 100);
    trigon();
    TGuitarGraph &g = *GuitarGraph;
    g.main10 = true;
    g.onpt[1] = 64;
    g.onpt[2] = 67;
    g.cntrptSpin->setValue(1);
    // The fretboard's copy: one note at time 3 on channel 2.
    midifpointer copy = newlist();
    add(copy, 3, 50, true, 2, 90);
    mp->gmmf1st = copy;
    mp->vollast = 80;
    mp->gdurv3 = 100;  // no flush inside the window looked at
    std::vector<Bytes> got;
    for (const auto &t : perTick(8))
        for (const Bytes &m : t)
            if (m.size() == 3 && ((m[0] & 0x0F) == 1 || (m[0] & 0x0F) == 3))
                got.push_back(m);
    // Chord mode with main10: each slot first on the fretboard's channel at vollast, then on the
    // copy note's channel at its velocity; the Trig on played notes stays out of chord mode.
    EXPECT_EQ(got, (std::vector<Bytes>{on(4, 64, 80), on(2, 64, 90), on(4, 67, 80), on(2, 67, 90)}));
    EXPECT_GT(mp->guitofs[1], 0) << "queued for the fretboard flush";
    mp->gmmf1st = nullptr;
    freelist(copy);
}

}  // namespace
