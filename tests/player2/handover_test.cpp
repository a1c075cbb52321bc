// The hand-over between the two players: a play of one stops the other, Player 1's Stop ends
// Player 2's take and Repeat Count, the two "Store Real Time" boxes follow each other, and
// Export Record's Start / Reset takes Player 2's song values while Player 2 owns the clock.
#include "P2Fixture.h"

#include <algorithm>

namespace {
// The output reset that closes a Stop: every note 20..120 off on every channel but 10.
std::vector<Bytes> outputReset()
{
    std::vector<Bytes> v;
    for (int note = 20; note <= 120; ++note)
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10)
                v.push_back(off(ch, note));
    return v;
}

// The port's reset with nothing left sounding: sustain off and all notes off on every channel.
std::vector<Bytes> portReset()
{
    std::vector<Bytes> v;
    for (int ch = 1; ch <= 16; ++ch) {
        v.push_back({uint8_t(0xB0 + ch - 1), 64, 0});
        v.push_back({uint8_t(0xB0 + ch - 1), 123, 0});
    }
    return v;
}

}  // namespace

class Handover : public P2Test {
protected:
    void TearDown() override
    {
        mp->LinearStore->setChecked(false);
        mp->miplyr->setChecked(false);
        mp->realing = false;
        mp->clkover17 = false;
        zp->divsn = zp->sngdivsn = 192;
        zp->bpm = zp->sngbpm = 4;
        zp->fvar = zp->sngfvar = 24;
        miditextform->multit->setChecked(false);
        P2Test::TearDown();
    }
    // Player 1's slot n holds the events, loop length `loop`.
    void fill1(int n, std::initializer_list<Ev> evs, int loop)
    {
        midifpointer &h = mp->slothead(n);
        if (h && h != mainst)
            freelist(h);
        h = newlist();
        for (const Ev &e : evs)
            add(h, e.time, e.note, e.on, e.chan, e.vol);
        mp->slotcursor(n) = lastnode(h);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = static_cast<uint16_t>(loop);
    }
    void play1(int n) { mp->playbuts[n]->Click(); }
    // Player 2 sounding note 60 on channel 1 from its slot 2.
    void player2sounding()
    {
        fill(2, {{0, 60, true}, {6, 60, false}}, 8);
        play(2);
        mem->clearSent();
        tick();
        ASSERT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
        ASSERT_TRUE(chanon[1].has(60));
    }
    // Player 2 active with a take running into its slot 5 ("Store Real Time" checked through
    // `box`), note 62 recorded at `at`.
    void player2take(TCheckBox *box, int at)
    {
        fill(2, {{0, 60, true}}, 8);
        play(2);
        p2active = false;
        box->setChecked(true);
        store(5);
        p2active = true;
        ASSERT_TRUE(zp->realing);
        miditextform->timercnt = static_cast<uint16_t>(at);
        recordrow(90, 5, 3, 62, true, 1);
    }
    // Player 1 sounding note 64 on channel 2 from its slot 3.
    void player1sounding()
    {
        fill1(3, {{1, 64, true, 2}, {90, 64, false, 2}}, 96);
        play1(3);
        ASSERT_TRUE(storeplay);
        ASSERT_FALSE(p2active);
        mem->clearSent();
        tick(8);
        ASSERT_EQ(sent(), (std::vector<Bytes>{on(2, 64, 90)}));
        ASSERT_TRUE(chanon[2].has(64));
    }
};

TEST_F(Handover, Player1PlayStopsPlayer2)
{
    player2sounding();
    zp->repeatbool = true;
    fill1(3, {{1, 64, true, 2}}, 96);
    mem->clearSent();
    play1(3);
    // Player 2's Stop ran: its slot, its Repeat Count and its sounding notes are gone.
    EXPECT_FALSE(p2active);
    EXPECT_FALSE(p2play);
    EXPECT_EQ(zp->buttnon, 0);
    EXPECT_FALSE(zp->repeatbool);
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(chanon[c].empty()) << c;
    // Player 2's own note first, then the output sweep.
    std::vector<Bytes> want{off(1, 60)};
    for (const Bytes &b : outputReset())
        want.push_back(b);
    const std::vector<Bytes> got = sent();
    EXPECT_EQ(got, want);
    // Player 1 plays its slot from now on, Player 2 no more.
    EXPECT_TRUE(storeplay);
    EXPECT_EQ(mp->buttnon, 3);
    EXPECT_EQ(mp->Label4->Caption(), "Play3");
    mem->clearSent();
    tick(8);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 64, 90)}));
}

TEST_F(Handover, Player1PlayWhileRecordingRecordsPlayer2sReleaseFirst)
{
    player2sounding();
    fill1(3, {{1, 64, true, 2}}, 96);
    startRecording();
    mem->clearSent();
    play1(3);
    const std::vector<Bytes> got = sent();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), off(1, 60));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_EQ(r[0].chan, 1);
    EXPECT_FALSE(r[0].on);
    EXPECT_FALSE(p2active);
}

TEST_F(Handover, BankPlayOfPlayer1StopsPlayer2)
{
    player2sounding();
    fill1(18, {{1, 64, true, 2}}, 96);
    mp->clkover17 = true;
    mem->clearSent();
    mp->bankplaybuts[18]->Click();
    EXPECT_FALSE(p2active);
    EXPECT_FALSE(p2play);
    EXPECT_EQ(zp->buttnon, 0);
    std::vector<Bytes> want{off(1, 60)};
    for (const Bytes &b : outputReset())
        want.push_back(b);
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(mp->buttnon, 18);
    mem->clearSent();
    tick(8);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 64, 90)}));
}

TEST_F(Handover, Player2PlayStopsPlayer1)
{
    player1sounding();
    mp->tmpospin->setValue(5);
    fill(2, {{0, 60, true}}, 8);
    mem->clearSent();
    play(2);
    // Player 1's Stop ended its sounding note before channel 2's all-notes-off, and reset its
    // controls and the output.
    std::vector<Bytes> got = sent();
    const auto note = std::find(got.begin(), got.end(), off(2, 64));
    ASSERT_NE(note, got.end());
    EXPECT_LT(note - got.begin(), std::find(got.begin(), got.end(), Bytes{0xB1, 123, 0}) - got.begin());
    got.erase(note);
    std::vector<Bytes> want;
    for (const auto &part : {portReset(), outputReset()})
        want.insert(want.end(), part.begin(), part.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(mp->tmpospin->Value(), 0);
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(chanon[c].empty()) << c;
    EXPECT_TRUE(p2active);
    EXPECT_TRUE(p2play);
    EXPECT_TRUE(storeplay);
    EXPECT_EQ(zp->buttnon, 2);
    mem->clearSent();
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
}

TEST_F(Handover, Player2PlayWhileActiveLeavesPlayer1Alone)
{
    fill(2, {{0, 60, true}}, 8);
    play(2);
    ASSERT_TRUE(p2active);
    mp->miplyr->setChecked(true);
    play(2);
    EXPECT_TRUE(mp->miplyr->Checked());
    EXPECT_TRUE(p2active);
}

TEST_F(Handover, Player1StopEndsPlayer2sTakeAndRepeatCountButKeepsItActive)
{
    player2take(zp->LinearStore, 3);
    ASSERT_FALSE(mp->realing);
    zp->repeatbool = true;
    mp->stopstoreplay->Click();
    EXPECT_FALSE(zp->realing);
    EXPECT_TRUE(zp->slotrecs[5].saved);
    EXPECT_EQ(nodes(zp->slotrecs[5].st).front(), (Node{3, 62, true, 1}));
    EXPECT_FALSE(zp->repeatbool);
    EXPECT_TRUE(p2active);
    EXPECT_FALSE(storeplay);
}

TEST_F(Handover, StoreRealTimeBoxesFollowEachOther)
{
    struct Case {
        const char *name;
        bool player1;  // which box is clicked
        bool checked;  // to what
    };
    for (const Case c : {Case{"check Player 1's", true, true}, Case{"uncheck Player 1's", true, false},
                         Case{"check Player 2's", false, true}, Case{"uncheck Player 2's", false, false}}) {
        SCOPED_TRACE(c.name);
        // Start from the opposite state of both boxes.
        mp->LinearStore->setChecked(!c.checked);
        ASSERT_EQ(zp->LinearStore->Checked(), !c.checked);
        (c.player1 ? mp->LinearStore : zp->LinearStore)->setChecked(c.checked);
        EXPECT_EQ(mp->LinearStore->Checked(), c.checked);
        EXPECT_EQ(zp->LinearStore->Checked(), c.checked);
        // Each window's own handler ran: its "Stop SRT" follows, and Player 1's "Midi In".
        EXPECT_EQ(mp->StopStoring->Enabled(), c.checked);
        EXPECT_EQ(zp->StopStoring->Enabled(), c.checked);
        EXPECT_EQ(mp->storemidiin->Enabled(), c.checked);
    }
}

TEST_F(Handover, UncheckingPlayer1sStoreRealTimeEndsPlayer2sTake)
{
    player2take(mp->LinearStore, 2);
    mp->LinearStore->setChecked(false);
    EXPECT_FALSE(zp->LinearStore->Checked());
    EXPECT_FALSE(zp->realing);
    EXPECT_TRUE(zp->slotrecs[5].saved);
}

TEST_F(Handover, StartResetTakesTheSongValuesOfTheActivePlayer)
{
    struct Case {
        const char *name;
        bool player2, multitrack;
    };
    for (const Case c : {Case{"Player 2", true, false}, Case{"Player 2, multitrack", true, true},
                         Case{"Player 1", false, false}}) {
        SCOPED_TRACE(c.name);
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        miditextform->Startreset->setEnabled(true);
        for (auto *p : {&zp->divsn, &mp->divsn})
            *p = 96;
        for (auto *p : {&zp->bpm, &mp->bpm})
            *p = 3;
        for (auto *p : {&zp->fvar, &mp->fvar})
            *p = 12;
        miditextform->multit->setChecked(c.multitrack);
        p2active = c.player2;
        miditextform->StartresetClick(nullptr);
        const bool p2new = c.player2 && !c.multitrack, p1new = !c.player2 && !c.multitrack;
        EXPECT_EQ(zp->divsn, p2new ? zp->sngdivsn : 96);
        EXPECT_EQ(zp->bpm, p2new ? zp->sngbpm : 3);
        EXPECT_EQ(zp->fvar, p2new ? zp->sngfvar : 12);
        EXPECT_EQ(mp->divsn, p1new ? mp->sngdivsn : 96);
        EXPECT_EQ(mp->bpm, p1new ? mp->sngbpm : 3);
        EXPECT_EQ(mp->fvar, p1new ? mp->sngfvar : 12);
        p2active = false;
        miditextform->multit->setChecked(false);
    }
    mp->divsn = mp->sngdivsn;
    mp->bpm = mp->sngbpm;
    mp->fvar = mp->sngfvar;
}
