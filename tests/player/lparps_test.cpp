// "Lp" (`lparps`): each move of the section indicator steps the arpeggiators from the stored
// note at the trigger counter; exact bytes over runs of ticks.
#include "PlayerFixture.h"
#include "arps/ArpWindow.h"

#include "arps/SyncUnit.h"

#include <algorithm>
#include <utility>

namespace {

class LpArps : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        oldchan = ArpForm->arpgchn;
        oldsync = syncarps->arp1chan->Value();
    }
    void TearDown() override
    {
        for (TArpBase *a : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)}) {
            a->offmidi();
            arpwin::resetWindow(a);  // where its walk stands too: the next test's first step releases nothing
        }
        arp1run = false;
        ArpForm->arpgchn = oldchan;
        syncarps->arp1chan->setValue(oldsync);
        mp->lparps->setChecked(false);
        mp->trig->setChecked(true);
        PlayerTest::TearDown();
    }
    // Arp1 shown and holding a chord, its own clock stopped: only the player steps it, and each
    // step sounds the chord's lowest note.
    static void arp1holds(std::initializer_list<int> notes)
    {
        TArpBase *w = ArpForm;
        w->Show();
        w->ArpUp->setChecked(true);
        w->ArpUpClick(w->ArpUp);
        w->nlSpin1->setValue(1);
        arpwin::load(w, notes);
        arp1run = false;
        w->arpgchn = 1;
    }
    // A loop of 40 steps in four sections (11 steps each, as a play button divides it) whose
    // rolled chord at the start puts a note at each of the counts 2..5: note 40 + k on channel
    // 2 + k at step 2 + k, all released at step 8. "Lp" checked, the counter as the player starts.
    void rolledchordloop()
    {
        midifpointer l = mp->mf12st;
        for (int k = 0; k < 4; ++k) {
            add(l, 2 + k, 40 + k, true, 2 + k);
            add(l, 8, 40 + k, false, 2 + k);
        }
        mainst = l;
        mainloop = 40;
        mp->numinloop = 11;
        storeplay = true;
        arp1holds({55, 60, 64});
        mp->lparps->setChecked(true);
        mp->arpcntrep = 1;
    }
    int oldchan = 1, oldsync = 1;
};

TEST_F(LpArps, SectionMovesStepArp1OnTheChannelOfTheNoteAtTheCounter)
{
    rolledchordloop();
    const int v = ArpForm->vcity, g = 55 + ArpForm->oct;
    const std::vector<Bytes> mainoff = {off(2, 40), off(3, 41), off(4, 42), off(5, 43)};
    // Steps take two ticks; the boundaries are steps 11, 22 and 33, the loop start step 0 after
    // the wrap at step 40. Each Arp1 step first releases the note it sent last.
    const std::map<int, std::vector<Bytes>> want = {
        {4, {on(2, 40, 90)}},
        {6, {on(3, 41, 90)}},
        {8, {on(4, 42, 90)}},
        {10, {on(5, 43, 90)}},
        {16, mainoff},
        {22, {on(2, g, v)}},
        {44, {off(2, g), on(3, g, v)}},
        {66, {off(3, g), on(4, g, v)}},
        {82, {off(4, g), on(5, g, v)}},
        {86, {on(2, 40, 90)}},
        {88, {on(3, 41, 90)}},
        {90, {on(4, 42, 90)}},
        {92, {on(5, 43, 90)}},
        {98, mainoff},
    };
    EXPECT_EQ(tickbytes(110), want) << "the counter stands at 6 now: no note there, the next boundary is silent";
    EXPECT_EQ(mp->arpcntrep, 6);
}

TEST_F(LpArps, WhatStepsArp1AtTheSectionMoves)
{
    struct Case {
        const char *what;
        bool lparps, midiin, shown, trig;
        chanset32 chans;
        int syncchan;
        std::vector<std::pair<int, int>> want;  // tick, channel of each Arp1 note-on
    };
    const Case cases[] = {
        {"Lp and Trig: Arp1 takes each note's channel", true, false, true, true, ALLBUT10, 1,
         {{22, 2}, {44, 3}, {66, 4}, {82, 5}}},
        {"Lp unchecked", false, false, true, true, ALLBUT10, 1, {}},
        {"MIDI input drives the arpeggiators", true, true, true, true, ALLBUT10, 1, {}},
        {"Arp1 not showing", true, false, false, true, ALLBUT10, 1, {}},
        {"a note outside the Player's channels steps nothing", true, false, true, true,
         ALLBUT10 & ~(chanset32{1} << 3), 1, {{22, 2}, {66, 4}, {82, 5}}},
        {"Trig unchecked: the Sync Arps channel picks the note, Arp1 keeps its own channel", true, false, true,
         false, ALLBUT10, 3, {{44, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        rolledchordloop();
        mp->lparps->setChecked(c.lparps);
        mp->lpmidiinarps = c.midiin;
        if (!c.shown)
            ArpForm->Hide();
        mp->trig->setChecked(c.trig);
        mp->chanset = c.chans;
        syncarps->arp1chan->setValue(c.syncchan);
        const int g = 55 + ArpForm->oct;
        std::vector<std::pair<int, int>> got;
        for (const auto &[t, bytes] : tickbytes(110))
            for (const Bytes &b : bytes)
                if ((b[0] & 0xF0) == 0x90 && b[1] == g && b[2] > 0)
                    got.emplace_back(t, (b[0] & 0x0F) + 1);
        EXPECT_EQ(got, c.want);
        mp->lpmidiinarps = false;
        ArpForm->offmidi();
    }
}

}  // namespace
