// The trigger steps the Main loop step carries out itself: the keyboard "Lp" trigger at section
// changes and its stored pattern, and the keyboard Trig on played and pulsed Main notes, heard as
// MIDI bytes over runs of ticks.
#include "PlayerFixture.h"

#include "keyboard/KbTrig.h"

#include <algorithm>

namespace {

class TrigSteps : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        clean();
    }
    void TearDown() override
    {
        clean();
        PlayerTest::TearDown();
    }
    void clean()
    {
        TPianoGraph &kb = *PianoGraph;
        kb.trT = kbtrig::TrigFields{};
        kb.trL = kbtrig::TrigFields{};
        kb.onptLp->setChecked(false);
        kb.trigonly = kb.stoptrig = kb.mutelpf = kb.kplpf = kb.SelectMute = false;
        mp->kblpleft = mp->kblpleft2 = false;
        mp->lastlpnum = mp->lasttrignum = mp->pulsetrignum = 0;
        mp->lasttimerlp = -1;
        mp->lasttrigtick = 0;
        mp->keeplp = mp->keeplpright = false;
        mp->sectionacc->setChecked(false);
        mp->ChanRepeat->setChecked(false);
        mp->trigtrig->setChecked(false);
        mp->repeatvar.fill(1);
        mp->repeatoffset.fill(0);
        mp->lasttm.fill(0);
        mp->staglngth = mp->srpt2 = mp->usevol = false;
        mp->xtskip = mp->xtskip3 = false;
    }
    // A single-note pattern whose walk stands still (r 0, map at 0): each fire plays its slot.
    static void pattern(kbtrig::TrigFields &t, std::initializer_list<std::pair<int, int>> pats)
    {
        t.pat.fill(kbtrig::EMPTY);
        for (auto [i, n] : pats) {
            t.pat[i] = static_cast<uint8_t>(n);
            t.allowed.add(n);
        }
        t.walk = t.gotnotes = t.onpointing = true;
        t.r = 0;
        t.x = t.xo = 0;
        t.fi = 1;
    }
    // The keyboard Trig on the Main's channel 1 with pattern `pats`, its notes on channel 3 at
    // velocity 80.
    void trigon(std::initializer_list<std::pair<int, int>> pats)
    {
        TPianoGraph &kb = *PianoGraph;
        kb.onptchan->setChecked(true);
        pattern(kb.trT, pats);
        kb.trigchans = chanset32{1} << 1;
        kb.trigchano = true;  // keep the output channel
        kb.holdchn = 3;
        mp->volvartrig = 80;
    }
    static std::vector<Bytes> onchan(const std::vector<Bytes> &all, int ch)
    {
        std::vector<Bytes> v;
        for (const Bytes &b : all)
            if ((b[0] & 0x0F) == ch - 1 && ((b[0] & 0xF0) == 0x90 || (b[0] & 0xF0) == 0x80))
                v.push_back(b);
        return v;
    }
    std::vector<Bytes> run(int ticks)
    {
        std::vector<Bytes> all;
        for (auto &t : perTick(ticks))
            all.insert(all.end(), t.begin(), t.end());
        return all;
    }
};

// ---- the keyboard "Lp" trigger

TEST_F(TrigSteps, LpTriggerReleasesTheNoteItSentAndStoresThePattern)
{
    playMain({{1, 40, 1}}, 40);
    mp->numinloop = 10;
    TPianoGraph &kb = *PianoGraph;
    kb.onptLp->setChecked(true);
    pattern(kb.trL, {{1, 60}, {5, 64}, {8, 67}});
    kb.moctlp = 12;
    kb.pianochan = 6;
    mp->kblpleft = true;
    mp->volvarlp = 70;
    mp->sizelppattern();
    // One pass and the next loop start: the loop start and each section boundary move to the
    // next slot; every fire releases the note sent before it (slot note plus the Lp octave).
    const auto lp = onchan(run(82), 6);
    EXPECT_EQ(lp, (std::vector<Bytes>{on(6, 76, 70), off(6, 76), on(6, 79, 70), off(6, 79), on(6, 72, 70),
                                      off(6, 72), on(6, 76, 70), off(6, 76), on(6, 79, 70)}));
    // The section boundaries hold the notes sent there, in the order they were sent.
    for (auto [step, note] : {std::pair{10, 76}, std::pair{20, 79}, std::pair{30, 72}}) {
        EXPECT_TRUE(mp->lptimes[size_t(step)]) << step;
        EXPECT_EQ(mp->lpvalues[size_t(step)], note) << step;
    }
    EXPECT_FALSE(mp->lptimes[15]);

    // With the section "Acc" box the stored pattern plays back on its own channel, each note
    // released at the next step, and the trigger no longer stores.
    mp->sectionacc->setChecked(true);
    mp->keeplp = true;
    mp->mainlpchn = 7;
    mp->durv3 = 1;
    const auto before = mp->lptimes;
    const auto played = onchan(run(82), 7);
    std::vector<int> ons;
    for (size_t i = 0; i < played.size(); ++i) {
        if ((played[i][0] & 0xF0) == 0x90) {
            ons.push_back(played[i][1]);
            if (i + 1 < played.size()) {
                EXPECT_EQ(played[i + 1], off(7, played[i][1]));
            }
        }
    }
    const std::vector<int> sections{76, 79, 72};
    EXPECT_NE(std::search(ons.begin(), ons.end(), sections.begin(), sections.end()), ons.end());
    EXPECT_TRUE(mp->lptimes == before);
}

TEST_F(TrigSteps, LpTriggerStaysSilentUnlessExactlyOneRowIsLeft)
{
    playMain({{1, 40, 1}}, 40);
    mp->numinloop = 10;
    TPianoGraph &kb = *PianoGraph;
    kb.onptLp->setChecked(true);
    pattern(kb.trL, {{1, 60}});
    kb.pianochan = 6;
    struct Case {
        bool left, left2, muted, armed;
        bool sounds;
    };
    const Case cases[] = {{true, false, false, true, true},
                          {false, false, false, true, false},
                          {true, true, false, true, false},
                          {true, false, true, true, false},
                          {true, false, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.left2 << c.muted << c.armed);
        mp->kblpleft = c.left;
        mp->kblpleft2 = c.left2;
        kb.mutelpf = c.muted;
        kb.onpointinglp = c.armed;
        mp->lastlpnum = 0;
        mp->lasttimerlp = -1;
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        mp->Lp2chan = 6;
        EXPECT_EQ(onchan(run(30), 6).empty(), !c.sounds);
    }
}

TEST_F(TrigSteps, LpChordModeStrikesEveryPatternNote)
{
    playMain({{1, 40, 1}}, 40);
    mp->numinloop = 10;
    TPianoGraph &kb = *PianoGraph;
    kb.onptLp->setChecked(true);
    pattern(kb.trL, {{1, 60}, {5, 64}});
    kb.trigacc2lp.clear();  // chord mode
    kb.pianochan = 6;
    mp->kblpleft = true;
    mp->volvarlp = 70;
    // Both notes sound, with no note-off ahead of them: neither sounded before.
    auto lp = onchan(run(30), 6);
    ASSERT_GE(lp.size(), 2u);
    lp.resize(2);
    EXPECT_EQ(lp, (std::vector<Bytes>{on(6, 60, 70), on(6, 64, 70)}));
}

// ---- the keyboard Trig on played and pulsed Main notes

TEST_F(TrigSteps, TrigOnPlayedNotesSendsOneNotePerStepAndReleasesTheLast)
{
    // Two notes in step 2, one in step 6.
    playMain({{2, 50, 1}, {2, 52, 1}, {6, 55, 1}}, 12);
    trigon({{1, 60}, {5, 64}, {8, 67}});
    TPianoGraph &kb = *PianoGraph;
    // The second note of step 2 moves the slot on but sounds nothing; step 6 releases the
    // note step 2 sent.
    const auto trig = onchan(run(14), 3);
    EXPECT_EQ(trig, (std::vector<Bytes>{on(3, 64, 80), off(3, 64), on(3, 60, 80)}));
    EXPECT_EQ(mp->lasttrignum, 60);
    EXPECT_EQ(kb.lasttrigchan, 3);
    EXPECT_EQ(kb.lasttrigaccfi, 1);

    // Note lengths from the queue: the next note releases nothing, the queue holds the note.
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    mp->lasttrigtick = 0;
    mp->lasttrignum = 0;
    mp->accofs.fill(0);
    for (midifpointer p = mainst; p && p->link; p = p->link)
        p->pld = false;
    kb.uselength = true;
    mp->durv3 = 1000;  // no flush within the run
    const auto queued = onchan(run(6), 3);
    EXPECT_EQ(queued, (std::vector<Bytes>{on(3, 64, 80)}));
    EXPECT_EQ(mp->accofs[1], 3 * 1000 + 64);
}

// A loop whose only played notes lie on one step comes back to that step each pass: the Trig
// fires there again, once for the chord, and releases the note it sent the pass before.
TEST_F(TrigSteps, TrigFiresAgainWhenTheLoopComesBackToItsStep)
{
    playMain({{2, 50, 1}, {2, 52, 1}, {2, 55, 1}}, 12);
    trigon({{1, 60}});
    // Three passes of the 12 steps.
    const auto trig = onchan(run(3 * 2 * 12 + 4), 3);
    EXPECT_EQ(trig, (std::vector<Bytes>{on(3, 60, 80), off(3, 60), on(3, 60, 80), off(3, 60), on(3, 60, 80)}));
}

// Stay At holds the first section and takes it again each pass from its third step: the loop's
// only played notes, on its second step, fire the Trig once on the way in and never again. The
// held section's end releases that note as it does the loop's own, or nothing would.
TEST_F(TrigSteps, StayAtsSectionEndReleasesATrigNoteNoFireComesBackTo)
{
    playMain({{1, 50, 1}, {1, 52, 1}, {1, 55, 1}, {3, 50, 0}, {3, 52, 0}, {3, 55, 0}}, 24);
    trigon({{1, 60}});
    mp->numinloop = 8;
    mp->StayAtLp->setChecked(true);
    mp->atloopSpin->setValue(1);
    const auto trig = onchan(run(3 * 2 * 8), 3);
    EXPECT_EQ(trig, (std::vector<Bytes>{on(3, 60, 80), off(3, 60)}));
    mp->StayAtLp->setChecked(false);
}

TEST_F(TrigSteps, TrigInsideChanPulseReleasesTheNoteItSent)
{
    playMain({{2, 50, 1}, {5, 52, 1}}, 12);
    TPianoGraph &kb = *PianoGraph;
    mp->ChanRepeat->setChecked(true);  // first: its click takes the keyboard's Trig off
    trigon({{3, 62}, {7, 65}});
    kb.trigonly = true;
    mp->trigonly2->setChecked(true);  // "Kb Trig Only": the pulse sounds the Trig notes only
    mp->chanset = chanset32{1} << 1;
    mp->repeatvar[1] = 4;
    const auto all = run(24);
    const auto trig = onchan(all, 3);
    ASSERT_GE(trig.size(), 3u);
    EXPECT_EQ(trig[0], on(3, 62, 80));
    EXPECT_EQ(trig[1], off(3, 62)) << "the note sent, never the slot index";
    EXPECT_EQ(trig[2], on(3, 65, 80));
    // "Kb Trig Only": the pulse sends no copy of the Main notes; they sound at their own times.
    int mainons = 0;
    for (const Bytes &b : onchan(all, 1))
        mainons += (b[0] & 0xF0) == 0x90;
    EXPECT_EQ(mainons, 2);
    EXPECT_EQ(mp->lasttrignum, 0) << "the pulse member leaves the played member's note alone";
    EXPECT_NE(mp->lasttm[1], 0);
    mp->trigonly2->setChecked(false);
}

}  // namespace
