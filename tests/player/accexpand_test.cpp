// The Acc "Expand" (walks of Acc notes towards the Grid's notes, its box and snapshot), the
// "Offset" buttons and slow/fast arrows of the two pulses, and the step-flag arrays' length.
#include "editors/pianorollUnit.h"
#include "PlayerFixture.h"

#include <algorithm>

namespace {

constexpr chanset32 ch(int c) { return chanset32{1} << c; }

class AccExpand : public PlayerTest {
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
        mp->accexpand->setChecked(false);
        mp->accexpand->setCaption("Expand");
        mp->accexc = 2.7;
        mp->accxxt = 0.59;
        mp->acctrigonegg = 1;
        mp->accchanxnum.fill(0);
        mp->lownset = 0;
        mp->highnset = 127;
        pianoroll->orig.clear();
        PianoGraph->numssetbool = false;
        PianoGraph->acctrigchans = 0;
        mp->chanrepeat2->setChecked(false);
        mp->ChanRepeat->setChecked(false);
        mp->srpt2 = mp->srpt3 = mp->combn = false;
        mp->trg = mp->trg2 = 0;
        mp->qrepeatvar.fill(1);
        mp->qrepeatvartmp.fill(1);
        mp->qrepeatoffset.fill(0);
        mp->repeatvar.fill(1);
        mp->repeatvartmp.fill(1);
        mp->repeatoffset.fill(0);
        mp->qrepeatuptoar.fill(0);
        mp->qfastcnt = 0;
        mp->chansetrep = 0;
        mp->chans2used = 0;
        PianoGraph->tslowaccadd = PianoGraph->tslowadd = 1;
        PianoGraph->trigslowacct = PianoGraph->trigslowt = 0;
        mp->msustain = false;
        mp->playsust->setCaption("Off");
        mp->accpunch = true;
        mp->accsfv = 1;
        mp->tadd2 = 1;
        mp->pos3 = -100;
        mp->revaccnegar.fill(false);
    }
    static void origof(std::initializer_list<int> notes)
    {
        pianoroll->orig.clear();
        for (int n : notes)
            pianoroll->orig.add(n);
    }
    // One Acc note-on of the given channel and pitch through the walk.
    midiftype walked(int note, int chan = 2)
    {
        midiftype n;
        n.midinum = int16_t(note);
        n.midichan = uint8_t(chan);
        n.midion = true;
        mp->accexpandnote(&n);
        return n;
    }
};

// The direction comes from the logistic map, the stop from the pitch set, the bounds and the
// channel's last note.
TEST_F(AccExpand, WalkTable)
{
    struct Case {
        const char *name;
        std::vector<int> orig;
        double xxt, exc;
        int chanmemory;   // accchanxnum of the channel before
        bool bounded;
        int lo, hi, step;
        int note, expect;
    };
    const std::vector<Case> cases{
        // 0.59 -> 0.653: up
        {"up to the next chord note", {60, 64, 67}, 0.59, 2.7, 0, false, 0, 127, 1, 62, 64},
        // 0.9 -> 0.243: down
        {"down to the next chord note", {60, 64, 67}, 0.9, 2.7, 0, false, 0, 127, 1, 62, 60},
        // 0.5 with the factor 2 is a fixed point: the map stands, the note stays
        {"settled map leaves the note", {60, 64, 67}, 0.5, 2.0, 0, false, 0, 127, 1, 62, 62},
        {"the channel goes on from its last note", {48, 52}, 0.59, 2.7, 50, false, 0, 127, 1, 70, 52},
        {"a memory outside 21..99 is not used", {48, 52, 72}, 0.59, 2.7, 100, false, 0, 127, 1, 70, 72},
        {"above 87 turns back down", {60}, 0.59, 2.7, 0, false, 0, 127, 1, 86, 60},
        {"nothing between 35 and 87: the note stays", {100}, 0.59, 2.7, 0, false, 0, 127, 1, 80, 80},
        {"a step of 0 still moves", {60, 64}, 0.59, 2.7, 0, false, 0, 127, 0, 62, 64},
        {"bounded: past the top turns back", {52}, 0.59, 2.7, 0, true, 50, 70, 1, 65, 52},
        {"bounded: nothing inside keeps the note", {72}, 0.59, 2.7, 0, true, 50, 70, 1, 65, 65},
        {"bounded: the bounds stay inside 0..127", {120}, 0.59, 2.7, 0, true, -20, 300, 3, 114, 120},
    };
    for (const Case &c : cases) {
        clean();
        pianoroll->orig.clear();
        for (int n : c.orig)
            pianoroll->orig.add(n);
        mp->accxxt = c.xxt;
        mp->accexc = c.exc;
        mp->accchanxnum[2] = uint8_t(c.chanmemory);
        PianoGraph->numssetbool = c.bounded;
        mp->lownset = int16_t(c.lo);
        mp->highnset = int16_t(c.hi);
        mp->acctrigonegg = int16_t(c.step);
        const midiftype n = walked(c.note);
        EXPECT_EQ(n.midinum, c.expect) << c.name;
        EXPECT_EQ(mp->accchanxnum[2], c.expect) << c.name;
        EXPECT_NE(mp->acctrigonegg, 0) << c.name;
    }
    // Near 4.0 the direction changes from note to note.
    clean();
    origof({50, 52, 55, 57, 60, 62, 64, 67});
    mp->accexc = 4.0;
    mp->accxxt = 0.3;
    std::vector<int> dirs;
    int note = 60;
    for (int i = 0; i < 8; ++i) {
        const int next = walked(note).midinum;
        dirs.push_back(next > note ? 1 : next < note ? -1 : 0);
        note = next;
        mp->accchanxnum.fill(0);
    }
    EXPECT_NE(std::count(dirs.begin(), dirs.end(), 1), 0);
    EXPECT_NE(std::count(dirs.begin(), dirs.end(), -1), 0);
}

// Through the Acc step: the sounding note is the walked one, its note-off follows, the stored
// list keeps the change; channels outside the Acc trigger channels and channel 10 do not walk.
TEST_F(AccExpand, AccStepSoundsTheWalkedNoteAndReleasesIt)
{
    struct Case {
        const char *name;
        int chan;
        chanset32 trigchans;
        bool checked;
        int sounded;
    };
    const std::vector<Case> cases{
        {"walks", 2, ch(2), true, 64},
        {"box unchecked", 2, ch(2), false, 62},
        {"not an Acc trigger channel", 2, ch(3), true, 62},
    };
    for (const Case &c : cases) {
        reset();
        clean();
        mp->taddspin2->setValue(1);
        mp->addmodspin2->setValue(1);
        mp->ww1tmp = mp->taddcnt2 = 0;
        mp->tcnttmp = 0;
        Form4->snaplab->setCaption("Snap Off");
        origof({60, 64, 67});
        PianoGraph->acctrigchans = c.trigchans;
        midifpointer l = mp->mfsustst;
        add(l, 2, 62, true, c.chan);
        add(l, 4, 62, false, c.chan);
        voiceinfo->mixchns2 |= ch(c.chan);
        mp->loopnums[17] = 6;
        mp->msustinit = true;
        mainst = mp->mf12st;
        mainloop = 200;
        storeplay = true;
        mp->mtimercnt = 0;
        mp->playsustClick();
        mp->accexpand->setChecked(c.checked);
        mem->clearSent();
        const auto ticks = perTick(5);
        std::vector<Bytes> all;
        for (const auto &t : ticks)
            all.insert(all.end(), t.begin(), t.end());
        const int s = c.sounded;
        EXPECT_EQ(all, (std::vector<Bytes>{on(c.chan, s, 90), off(c.chan, s)})) << c.name;
        EXPECT_EQ(mp->mfsustst->midinum, s) << c.name;
        EXPECT_EQ(mp->mfsustst->link->midinum, s) << c.name;
    }
    voiceinfo->mixchns2 = 0;
    // Channel 10 never walks.
    mp->accexpand->setChecked(true);
    midiftype drum;
    drum.midion = true;
    drum.midichan = 10;
    PianoGraph->acctrigchans = ch(10);
    EXPECT_FALSE(mp->accexpandapplies(&drum));
    drum.midichan = 2;
    PianoGraph->acctrigchans = ch(2);
    EXPECT_TRUE(mp->accexpandapplies(&drum));
}

// The box: a check takes the snapshot, a right press puts the Acc back (releasing what it
// sounds), a right release steps the caption and the map factor.
TEST_F(AccExpand, BoxSnapshotRestoreAndCaptionCycle)
{
    midifpointer l = mp->mfsustst;
    add(l, 2, 62, true, 2);
    add(l, 4, 62, false, 2);
    mp->accchanxnum[2] = 77;
    mp->chanxnum[2] = 66;
    mp->accexpand->setChecked(true);
    mp->accexpandClick(nullptr);
    EXPECT_EQ(mp->chanxnum[2], 0);
    EXPECT_EQ(mp->accchanxnum[2], 77) << "the Acc walk's memory goes with the restore";
    // The snapshot holds the Acc list as it was: the walk below changes the list only.
    ASSERT_NE(mp->accmfcop2st, mp->mfsustst);
    EXPECT_EQ(mp->accmfcop2st->midinum, 62);
    mp->mfsustst->midinum = 64;
    mp->mfsustst->link->midinum = 64;
    mp->accchanxnum[2] = 64;
    mp->accnotes.mark(64, 2);  // the Acc sounds the moved note
    mem->clearSent();
    mp->accexpandMouseDown(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(2, 64)}));
    EXPECT_EQ(mp->mfsustst->midinum, 62);
    EXPECT_EQ(mp->mfsustst->link->midinum, 62);
    EXPECT_TRUE(mp->mfsustst->midimoveud);
    EXPECT_EQ(mp->accchanxnum[2], 0);
    // A left press restores nothing.
    mp->mfsustst->midinum = 65;
    mp->accexpandMouseDown(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->mfsustst->midinum, 65);

    const std::vector<std::pair<std::string, double>> cycle{
        {"Expand2", 3.0}, {"Expand3", 3.2}, {"Expand4", 3.5}, {"Expand5", 3.8}, {"Expand6", 4.0}, {"Expand", 2.7}};
    for (const auto &[caption, factor] : cycle) {
        mp->accexpandMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
        EXPECT_EQ(mp->accexpand->Caption(), caption);
        EXPECT_DOUBLE_EQ(mp->accexc, factor) << caption;
    }
    // Unchecked, the right release changes nothing.
    mp->accexpand->setChecked(false);
    mp->accexpandMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->accexpand->Caption(), "Expand");
    // The Acc play switch unchecks it.
    mp->accexpand->setChecked(true);
    mp->playsustClick();
    EXPECT_FALSE(mp->accexpand->Checked());
}

// ---- "Offset" of both pulses and the Acc Pulse's slow/fast arrows

TEST_F(AccExpand, AccOffsetButtonModes)
{
    TPianoGraph &kb = *PianoGraph;
    kb.acctrigchans = ch(2) | ch(5);
    mp->chanrepeat2->setChecked(true);
    // Left with "Offset2" off: each Acc trigger channel's offset, once per click.
    mp->qoffsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    mp->qoffsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->qrepeatoffset[2], 2);
    EXPECT_EQ(mp->qrepeatoffset[5], 2);
    EXPECT_EQ(mp->qrepeatoffset[3], 0);
    // Middle shifts the Acc Play position of the pulse.
    mp->qoffsetMouseUp(nullptr, mbMiddle, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->trg2, 1);
    // Right: "Offset2", the saved periods back, the offsets cleared.
    mp->qrepeatvartmp[2] = 6;
    mp->qoffsetMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->srpt3);
    EXPECT_EQ(mp->qoffset->Caption(), "Offset2");
    EXPECT_EQ(mp->trg2, 0);
    EXPECT_EQ(mp->qrepeatvar[2], 6);
    EXPECT_EQ(mp->qrepeatoffset[2], 0);
    // Left in "Offset2": longer periods.
    mp->qoffsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->qrepeatvar[2], 7);
    EXPECT_EQ(mp->qrepeatvar[5], 2);
    EXPECT_EQ(kb.tslowaccadd, 3);
    EXPECT_EQ(mp->qrepeatoffset[2], 0);
    // Right again: "Offset".
    mp->qoffsetMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->srpt3);
    EXPECT_EQ(mp->qoffset->Caption(), "Offset");
    EXPECT_EQ(mp->srpt3num, 1);
    // Without "Acc Pulse", "Offset2" flips the keyboard's Acc slow state.
    mp->chanrepeat2->setChecked(false);
    mp->qoffsetMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    const std::vector<int> slowt{1, 0, 1};
    for (int v : slowt) {
        mp->qoffsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
        EXPECT_EQ(kb.trigslowacct, v);
    }
    EXPECT_EQ(kb.tslowaccadd, 4);
}

TEST_F(AccExpand, ChanOffsetButtonModes)
{
    mp->chanset = ch(1) | ch(3);
    mp->ChanRepeat->setChecked(true);
    mp->offsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->repeatoffset[1], 1);
    EXPECT_EQ(mp->repeatoffset[3], 1);
    EXPECT_EQ(mp->repeatoffset[2], 0);
    mp->offsetMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->offset->Caption(), "Offset2");
    EXPECT_TRUE(mp->fast->Enabled());
    EXPECT_EQ(mp->repeatoffset[1], 0);
    mp->offsetMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->repeatvar[1], 2);
    EXPECT_EQ(mp->srpt2num, 3);  // once per channel
    mp->offsetMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->offset->Caption(), "Offset");
    EXPECT_TRUE(mp->offset->Font().Style().has(fsUnderline));
    EXPECT_EQ(mp->srpt2num, 1);
    // A left release on "Chan Pulse" turns "Offset2" on; unchecking it turns it off.
    mp->ChanRepeatMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->offset->Caption(), "Offset2");
    mp->ChanRepeat->setChecked(false);
    mp->ChanRepeatMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->offset->Caption(), "Offset");
    mp->chanset = ALLBUT10;
}

// The arrows walk the period ladder between 1 and 20; at either end the periods stay.
TEST_F(AccExpand, AccSlowFastLadderAndOffset2Steps)
{
    mp->chans2used = ch(2);
    for (int i = 1; i <= 20; ++i)
        mp->qrepeatuptoar[i] = uint8_t(i + 1);
    bool allow = true;
    auto down = [&] { mp->qslowfastChangingEx(nullptr, allow, 0, updDown); };
    auto up = [&] { mp->qslowfastChangingEx(nullptr, allow, 0, updUp); };
    struct Step {
        bool down;
        int cnt, period;
        bool slow, fast;
    };
    const std::vector<Step> steps{
        {true, 1, 2, true, true}, {true, 2, 3, true, true}, {false, 1, 2, true, true},
        // at the bottom: 1 stays, "Fast" off, the period stays
        {false, 1, 2, true, false},
    };
    mp->qslow->setEnabled(true);
    for (const Step &s : steps) {
        s.down ? down() : up();
        EXPECT_EQ(mp->qfastcnt, s.cnt);
        EXPECT_EQ(mp->qrepeatvar[2], s.period);
        EXPECT_EQ(mp->qfast->Enabled(), s.fast);
        EXPECT_TRUE(chanHas(mp->chansetrep, 2));
    }
    for (int i = 0; i < 25; ++i)
        down();
    EXPECT_EQ(mp->qfastcnt, 20);
    EXPECT_EQ(mp->qrepeatvar[2], 21);
    EXPECT_FALSE(mp->qslow->Enabled());
    mp->qrepeatvar[2] = 9;
    down();
    EXPECT_EQ(mp->qrepeatvar[2], 9) << "the top leaves the period";
    // "Offset2": the arrows lengthen and shorten the periods, never below 2.
    mp->srpt3 = true;
    mp->qrepeatvar[2] = 3;
    const std::vector<std::pair<bool, int>> off2{{true, 4}, {false, 3}, {false, 2}, {false, 2}};
    for (auto [d, v] : off2) {
        d ? down() : up();
        EXPECT_EQ(mp->qrepeatvar[2], v);
    }
    // Mouse-up: right takes the channels off the ladder, middle flips the pulse filter.
    mp->qslowfastMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
    EXPECT_FALSE(chanHas(mp->chansetrep, 2));
    EXPECT_EQ(mp->qrepeatvar[2], 1);
    const bool pf = mp->pulsefilter;
    mp->qslowfastMouseUp(nullptr, mbMiddle, TShiftState{}, 0, 0);
    EXPECT_NE(mp->pulsefilter, pf);
    mp->pulsefilter = false;
}

// The step flags follow the longer loop: a mark beyond 520 holds in a long loop; outside the
// array a read is false and a write is dropped.
TEST_F(AccExpand, StepFlagsTakeTheLongerLoop)
{
    using F = Tmidiplayer;
    mainloop = 1500;
    playMain({{0, 60, 1}, {1400, 60, 0}}, 1500);
    mp->chansused = ch(1);
    mp->samechansClick(nullptr);
    for (auto *f : {&mp->accnegar, &mp->revaccnegar}) {
        EXPECT_GE(f->size(), 1510);
        F::setstepflag(*f, 1400);
        EXPECT_TRUE(F::stepflag(*f, 1400));
        F::setstepflag(*f, 5000);
        EXPECT_FALSE(F::stepflag(*f, 5000));
        EXPECT_FALSE(F::stepflag(*f, -1));
    }
    // The keyboard's refill sizes the same way and keeps the marks.
    mainloop = 3000;
    kblink::refillAccNeg();
    EXPECT_GE(mp->accnegar.size(), 3010);
    EXPECT_TRUE(F::stepflag(mp->accnegar, 1400));
    mp->chansused = 126;
}

// The Pulse group's buttons and arrows cover nothing and show their captions.
TEST_F(AccExpand, PulseControlsCoverNothing)
{
    for (TControl *c : std::initializer_list<TControl *>{mp->offset, mp->qoffset, mp->qslow, mp->qfast, mp->accexpand})
        if (!c->Caption().empty()) {
            EXPECT_GE(c->Width(), c->CaptionFitWidth()) << c->Name();
        }
}

}  // namespace
