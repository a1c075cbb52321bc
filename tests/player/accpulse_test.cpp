// The on-point triggers and the pulses of the stored loops (On-Point Trig and Acc, Chan Pulse
// and Acc Pulse), the section pitch sets and the Lp trigger, the Acc slice walk and the pulse
// boxes, heard as exact MIDI bytes.
#include "PlayerFixture.h"

#include "keyboard/KbTrig.h"
#include "common/WireModel.h"

#include <functional>

#include <QFontMetrics>
#include <QWidget>

namespace {

class AccPulse : public PlayerTest {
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
        kb.acctrig->setChecked(false);
        kb.onptLp->setChecked(false);
        kb.onptchan->setChecked(false);
        kb.trT = kbtrig::TrigFields{};
        kb.trA = kbtrig::TrigFields{};
        kb.trL = kbtrig::TrigFields{};
        kb.trL2 = kbtrig::TrigFields{};
        kb.chnopt.fill(0);
        kb.stoptrig = kb.accoffs = false;
        kb.resetcnt = 0;
        mp->sectionacc->setChecked(false);
        mp->xtrigacc->setChecked(false);
        mp->mtimercntrep = mp->mtimercntaccrep = mp->repmtimercntrep = 1;
        mp->lastsftimrep = mp->lastsftimaccrep = mp->replastsftimrep = 0;
        mp->xlasttrignum = mp->lastaccnum = mp->chanpulsenum = 0;
        mp->tcnttmplst = -1;  // the Acc step's own trigger fire has not fired at any step
        mp->repup = mp->repdn = 0;
        mp->qrepeatvar.fill(1);
        mp->qrepeatoffset.fill(0);
        mp->qtimesftV2.fill(0);
        mp->repeatv2 = 2;
        mp->lastacctime = -1;
        mp->lasttmacc.fill(0);
        mp->srpt3 = mp->combn = mp->staglngth = mp->usevolacc = false;
        mp->xtskip = mp->xtskip2 = mp->xtskip3 = false;
        mp->secdanceall = mp->secdanceall2 = false;
        mp->lastlpnum = mp->lastlpnum2 = 0;
        mp->lasttimerlp = mp->lasttimerlp2 = -1;
        mp->currentsect = -1;
        mp->sectionntrlonunison = true;
        mp->shifttriginsect = mp->shiftaccinsect = false;
        mp->msustinit = false;
        mp->chansetrep = 0;
        mp->accpunch = true;
        mp->accsfv = 1;
        mp->loopnums[17] = 0;
        Form4->st = slice::State{};
        Form4->snaplab->setCaption("Snap Off");
    }
    // A single-note pattern whose walk stands still (r 0, map at 0): each fire plays its slot.
    static void pattern(kbtrig::TrigFields &t, std::initializer_list<std::pair<int, int>> cells)
    {
        t.pat.fill(kbtrig::EMPTY);
        for (auto [i, n] : cells) {
            t.pat[i] = static_cast<uint8_t>(n);
            t.allowed.add(n);
        }
        t.walk = t.gotnotes = t.onpointing = true;
        t.r = 0;
        t.x = t.xo = 0;
        t.fi = 1;
    }
    // The Acc list of {time, note, chan} note-ons, length len.
    void accList(std::initializer_list<std::array<int, 3>> nodes, int len)
    {
        midifpointer l = mp->mfsustst;
        for (const auto &n : nodes)
            add(l, n[0], n[1], true, n[2]);
        mp->loopnums[17] = len;
    }
    // Bytes of each of n calls of a routine.
    template <typename F>
    std::vector<std::vector<Bytes>> calls(int n, F f)
    {
        std::vector<std::vector<Bytes>> v;
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            f(i);
            v.push_back(sent());
        }
        return v;
    }
};

using Calls = std::vector<std::vector<Bytes>>;

// ---- On-Point Trig and On-Point Acc

TEST_F(AccPulse, OnPointTrigCounterRunsTwoToMainloopAndFiresTheFirstNodeOnly)
{
    TPianoGraph &kb = *PianoGraph;
    pattern(kb.trT, {{1, 60}});
    // Two notes at time 2: only the first in list order can fire; the note at 1 never fires
    // (the counter runs 2..4 and compares counter mod 4).
    playMain({{0, 50, 1}, {1, 52, 1}, {2, 55, 1}, {2, 57, 1}}, 4, 2);
    const Calls got = calls(6, [&](int) { mp->trigforrepeat(); });
    const Calls expect{{on(2, 60, 80)}, {}, {off(2, 60), on(2, 60, 80)},
                       {off(2, 60), on(2, 60, 80)}, {}, {off(2, 60), on(2, 60, 80)}};
    EXPECT_EQ(got, expect);
    EXPECT_EQ(mp->pulsecalls[1], 6u);

    // Two calls at one counter value cannot send twice: a loop of 2 runs the counter 2, 2, 2.
    reset();
    clean();
    pattern(kb.trT, {{1, 60}});
    playMain({{0, 50, 1}}, 2, 2);
    EXPECT_EQ(calls(3, [&](int) { mp->trigforrepeat(); }), (Calls{{on(2, 60, 80)}, {}, {}}));

    // An empty allowed set shuts the Syncop gate: nothing is sent.
    reset();
    clean();
    pattern(kb.trT, {{1, 60}});
    kb.trigacc2.clear();
    playMain({{0, 50, 1}}, 4, 2);
    EXPECT_EQ(calls(4, [&](int) { mp->trigforrepeat(); }), (Calls{{}, {}, {}, {}}));
}

TEST_F(AccPulse, OnPointAccPlainAndWalkModes)
{
    TPianoGraph &kb = *PianoGraph;
    kb.acctrig->setChecked(true);
    // Switching "Acc" on takes walk mode, the KB Chan channel and r of its first step: here
    // plain mode on the firing channel.
    kb.qtrigaccf = kb.accchano = false;
    kb.qonpointing = true;
    mp->mtimercntaccrep = 1;
    kb.chnopt[3] = 64;
    accList({{2, 50, 3}, {2, 51, 4}}, 4);
    // Plain mode: the channel's own Acc note, queued for release; the call releases nothing
    // but the note itself when it strikes it again while it sounds.
    // The counter runs 2, 3, 1 (wraps on reaching the Acc length), 2.
    const Calls plain = calls(4, [&](int) { mp->Acctrigforrepeat(); });
    EXPECT_EQ(plain, (Calls{{on(3, 64, 80)}, {}, {}, {off(3, 64), on(3, 64, 80)}}));
    EXPECT_EQ(mp->accofs[1], 3064);
    EXPECT_EQ(mp->accofs[2], 3064);

    // Walk mode: the note sent before is released first, then the channel's walked note; a
    // counter value that sent last time does not send again until another one has.
    mp->accofs.fill(0);
    mp->mtimercntaccrep = 1;
    mp->lastsftimaccrep = 0;
    pattern(kb.trA, {{1, 64}});
    add(mp->mfsustst, 3, 52, true, 3);
    const Calls walk = calls(4, [&](int) { mp->Acctrigforrepeat(); });
    // (The plain mode's note still sounds: the first strike ends it first.)
    EXPECT_EQ(walk, (Calls{{off(3, 64), on(3, 64, 80)}, {off(3, 64), on(3, 64, 80)}, {}, {off(3, 64), on(3, 64, 80)}}));
    // Channel 4 has no Acc note (chnopt 0): it never fires.
    EXPECT_EQ(mp->lastaccnum, 64);
}

// ---- Chan Pulse and Acc Pulse

TEST_F(AccPulse, AccPulsePeriodOffsetAndAccent)
{
    struct Case {
        const char *name;
        int period, offset, accent;
        std::vector<int> pulses;  // mainsftim values 1..12 that send a note
    };
    const std::vector<Case> cases{
        {"period 1 never pulses", 1, 0, 0, {}},
        {"period 3", 3, 0, 0, {3, 6, 9, 12}},
        {"period 3, offset 1", 3, 1, 0, {2, 5, 8, 11}},
        // accent 4: on every 4th tick the phase that pulses is 1 instead of 0
        {"period 3, accent 4", 3, 0, 4, {3, 4, 6, 9}},
    };
    TPianoGraph &kb = *PianoGraph;
    for (const Case &c : cases) {
        reset();
        clean();
        kb.acctrig->setChecked(true);
        pattern(kb.trA, {{1, 70}});
        kb.accchano = false;
        midifpointer l = mp->mfsustst;
        for (int t = 1; t <= 13; ++t)
            add(l, t, 50, true, 3);
        mp->loopnums[17] = 40;
        mp->qrepeatvar[3] = static_cast<uint8_t>(c.period);
        mp->qrepeatoffset[3] = static_cast<uint8_t>(c.offset);
        mp->qtimesftV2[3] = static_cast<uint8_t>(c.accent);
        std::vector<int> got;
        Bytes last;
        for (int t = 1; t <= 12; ++t) {
            mp->mainsftim = t;
            mem->clearSent();
            mp->repeatchanrepeat2();
            const auto s = sent();
            if (!s.empty()) {
                got.push_back(t);
                last = s.back();
            }
        }
        EXPECT_EQ(got, c.pulses) << c.name;
        if (!got.empty()) {
            EXPECT_EQ(last, on(3, 70, 80)) << c.name;
        }
    }
}

// The Acc Pulse inside the Acc step on its own clock: every step whose Repeat Count clock is a
// multiple of the channel's period fires the Acc pattern from the first note-on of the list and
// ends the walk there (that step plays no list note); other steps play the list.
TEST_F(AccPulse, AccPulseInsideTheAccStepOverTicks)
{
    TPianoGraph &kb = *PianoGraph;
    midifpointer l = mp->mfsustst;
    add(l, 5, 50, true, 2);
    add(l, 7, 50, false, 2);
    voiceinfo->mixchns2 |= chanset32{1} << 2;
    mp->loopnums[17] = 20;
    mp->msustinit = true;
    mainst = mp->mf12st;
    mainloop = 200;
    storeplay = true;
    mp->mtimercnt = 0;
    mp->playsustClick();  // the Acc "On"
    ASSERT_TRUE(mp->msustain);
    mp->accsfv = 1;
    mp->chanrepeat2->setChecked(true);
    kb.acctrig->setChecked(true);  // the box's mouse-down checks the keyboard's Acc again
    pattern(kb.trA, {{1, 70}});
    kb.accchano = false;
    mp->qrepeatvar[2] = 4;
    mem->clearSent();
    int pulses = 0;
    bool struck50 = false;  // a pulse step plays no list note: 50 ends only if it sounded
    for (int t = 0; t < 24; ++t) {
        mem->clearSent();
        // The Acc step runs before the tick moves the Repeat Count clock on.
        const int32_t clock = mp->arpseqtim;
        tick();
        const auto got = sent();
        std::vector<Bytes> expect;
        if (clock % 4 == 0) {
            if (pulses++ > 0)
                expect.push_back(off(2, 70));
            expect.push_back(on(2, 70, 80));
        } else if (mp->tcnttmp == 5) {
            expect.push_back(on(2, 50, 90));
            struck50 = true;
        } else if (mp->tcnttmp == 7 && struck50) {
            expect.push_back(off(2, 50));
            struck50 = false;
        }
        EXPECT_EQ(got, expect) << "tick " << t + 1 << " step " << mp->tcnttmp << " clock " << mp->arpseqtim;
    }
    EXPECT_GE(pulses, 5);
}

TEST_F(AccPulse, ChanPulseReleasesTheNoteItSent)
{
    TPianoGraph &kb = *PianoGraph;
    pattern(kb.trT, {{1, 60}, {2, 64}});
    kb.trigonly = true;
    playMain({{0, 50, 1}, {1, 50, 1}, {2, 50, 1}, {3, 50, 1}}, 4, 2);
    mp->repeatvar[2] = 2;
    const Calls got = calls(4, [&](int i) {
        mp->mainsftim = i + 1;
        mp->repeatchanrepeat();
    });
    // The counter runs 2, 3, 4 (time 0), 2: channel 2 pulses on even mainsftim; each pulse
    // releases the note the pulse sent, then sounds the next slot.
    EXPECT_EQ(got, (Calls{{}, {on(2, 64, 80)}, {}, {off(2, 64), on(2, 60, 80)}}));
}

// ---- section pitch sets and the Lp trigger

TEST_F(AccPulse, SectionPitchSetsFillThePatterns)
{
    TPianoGraph &kb = *PianoGraph;
    kb.onptchan->setChecked(true);
    mp->numinloop = 10;
    mp->samSpin->setValue(4);
    mp->mtimercnt3 = 12;  // section [10, 20)
    playMain({{5, 60, 1}, {10, 40, 1}, {12, 43, 1}, {13, 47, 1}, {14, 47, 0}, {15, 65, 1}, {20, 70, 1}}, 40);
    add(mainst, 11, 36, true, 10);  // channel 10 never counts
    // 65 is in the window too: 40, 43, 47, 65 repeat.
    mp->getsectionsets();
    const int four[4] = {40, 43, 47, 65};
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(kb.onpt[i], four[(i - 1) % 4]) << i;
    EXPECT_TRUE(kb.trigacc2.has(65) && kb.trigacc2.has(40) && !kb.trigacc2.has(60) && !kb.trigacc2.has(36));

    // Thirteen notes: the first twelve ascending fill the pattern, the thirteenth stays allowed.
    reset();
    kb.onptchan->setChecked(true);
    mp->numinloop = 20;
    mp->mtimercnt3 = 0;
    midifpointer l = mp->mf12st;
    for (int i = 0; i < 13; ++i)
        add(l, i, 31 + i, true, 1);
    mainst = l;
    mp->getsectionsets();
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(kb.onpt[i], 30 + i);
    EXPECT_TRUE(kb.trigacc2.has(43));

    // The Acc set: from 112 down, each channel's last note into chnopt.
    kb.acctrig->setChecked(true);
    mp->accpunch = true;
    mp->mtimercnt2 = 3;
    accList({{1, 50, 2}, {2, 55, 3}, {3, 52, 2}}, 20);
    mp->qgetsectionsets();
    EXPECT_EQ(kb.onptacc[1], 55);
    EXPECT_EQ(kb.onptacc[2], 52);
    EXPECT_EQ(kb.onptacc[3], 50);
    EXPECT_EQ(kb.onptacc[4], 55);
    EXPECT_EQ(kb.chnopt[2], 52);
    EXPECT_EQ(kb.chnopt[3], 55);
}

TEST_F(AccPulse, LpFollowsTheAcc2SectionAndFiresOncePerTime)
{
    TPianoGraph &kb = *PianoGraph;
    // Slot 62 against the Acc2 section notes {61, 63}: 63, upward first.
    mp->numinloop = 10;
    mp->samSpin->setValue(4);
    mp->mtimercnt = 5;
    midifpointer l = mp->ntrlst;
    add(l, 2, 61, true, 1);
    add(l, 3, 63, true, 1);
    add(l, 12, 50, true, 1);  // the next section
    kb.trL.pat.fill(62);
    mp->persectionntrlon();
    EXPECT_EQ(kb.onptloop[1], 63);
    EXPECT_EQ(kb.onptloop[12], 63);
    EXPECT_EQ(mp->currentsect, 1);

    // The Lp trigger: one fire per time value unless secdanceall (the slot steps on each call).
    kb.onptLp->setChecked(true);
    pattern(kb.trL, {{1, 60}, {2, 64}, {3, 67}});
    kb.holdchnlp = 6;
    mp->mtimercnt = 7;
    const Calls got = calls(3, [&](int i) {
        mp->secdanceall = i == 2;
        mp->sectionlprepeat();
    });
    EXPECT_EQ(got, (Calls{{on(6, 64, 80)}, {}, {off(6, 64), on(6, 60, 80)}}));
}

// The Acc section dance: with "invert" every step but the chosen one mod the dance count moves
// the section indicator on; without it only the chosen one.
TEST_F(AccPulse, AccSectionDanceStepsTheIndicator)
{
    mp->sectionacc->setChecked(true);
    mp->secdancemid = true;
    mp->secfilter = false;
    mp->samSpin->setValue(8);
    midifpointer l = mp->mfsustst;
    midifpointer n = add(l, 0, 60, true, 2);
    const Tmidiplayer::AccReads r{false, false, false, false, false, false, false, false};
    for (bool invert : {true, false}) {
        mp->asecdance = 4;
        mp->asect = 1;
        mp->alparpsinvrs = invert;
        std::vector<int> moved;
        for (int t = 0; t < 8; ++t) {
            mp->tcnttmp = static_cast<uint16_t>(t);
            const int before = mp->lastl;
            mp->accsectiondance(n, r);
            if (mp->lastl != before)
                moved.push_back(t);
        }
        EXPECT_EQ(moved, invert ? (std::vector<int>{0, 2, 3, 4, 6, 7}) : (std::vector<int>{1, 5})) << invert;
    }
    // A dance count below 1 never dances.
    mp->asecdance = 0;
    const int before = mp->lastl;
    mp->accsectiondance(n, r);
    EXPECT_EQ(mp->lastl, before);
}

// ---- the Acc slice walk

TEST_F(AccPulse, AccSliceWalkOrderWindowsAndFractions)
{
    Form4->samSpin->setValue(8);
    slice::State &s = Form4->st;
    s.stayslice = true;
    s.stayar[1] = 3;
    s.stayar[2] = 0;
    s.stayar[3] = 5;
    s.lpindex = 3;
    s.stayset = (1u << 3) | (1u << 5);
    s.numinloop = 96;
    s.snapupdnv = -10;
    s.splr2 = 0;
    std::vector<std::array<int, 3>> got;
    mp->mtimercnt2 = 1000;
    mp->acclooptovar = 0;
    for (int i = 0; i < 4; ++i) {
        mp->accslicewalk();
        got.push_back({Form4->atloopSpin->Value(), mp->accloopfromvar, mp->acclooptovar});
        mp->mtimercnt2 = mp->acclooptovar + 1;  // the first position past the window end
    }
    EXPECT_EQ(got, (std::vector<std::array<int, 3>>{{3, 202, 278}, {5, 394, 470}, {3, 202, 278}, {5, 394, 470}}));

    // Section 2: Snap Off 106..182, Snap On 96..182, "1/2": start + 48 + 0 - 10.
    struct Case {
        bool snapOn;
        int code, from, to;
    };
    for (const Case &c : {Case{false, 0, 106, 182}, Case{true, 0, 96, 182}, Case{false, 1, 106, 144}}) {
        s.stayar.fill(0);
        s.stayar[1] = 2;
        s.stayar[2] = 4;
        s.lpindex = 2;
        s.curlp = 0;
        s.upv = true;
        s.stayln[2] = static_cast<uint8_t>(c.code);
        Form4->snaplab->setCaption(c.snapOn ? "Snap On" : "Snap Off");
        mp->acclooptovar = 0;
        mp->mtimercnt2 = 1000;
        mp->accslicewalk();
        EXPECT_EQ(mp->accloopfromvar, c.from) << c.snapOn << c.code;
        EXPECT_EQ(mp->acclooptovar, c.to) << c.snapOn << c.code;
    }
    // An order of empty slices keeps the window, and the part takes it again from its start
    // instead of running on past it.
    s.stayar.fill(0);
    mp->accloopfromvar = 7;
    mp->mtimercnt2 = 1000;
    mp->accslicewalk();
    EXPECT_EQ(mp->accloopfromvar, 7);
    EXPECT_EQ(mp->mtimercnt2, 7 + mp->miditimevarpos2 - 1);
}

// ---- the pulse boxes

TEST_F(AccPulse, PulsePeriodsFromTheNoteTimes)
{
    // Main note-ons at 0, 24, 48, 72 on channel 1: 6 (candidates from 5, smallest of the
    // highest count).
    playMain({{0, 50, 1}, {24, 50, 1}, {48, 50, 1}, {72, 50, 1}}, 96);
    mp->chanset = chanset32{1} << 1;
    mp->ChanRepeat->setChecked(true);
    mp->ChanRepeatMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->repeatvcr, 6);
    EXPECT_EQ(mp->repeatvar[1], 6);
    EXPECT_EQ(mp->repeatvar[2], 1);

    // "Acc Pulse" does nothing before the Acc is stored.
    accList({{0, 50, 1}, {24, 50, 1}, {48, 50, 1}, {72, 50, 1}}, 96);
    mp->chanrepeat2->setChecked(true);
    mp->chanrepeat2MouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->qrepeatvar[1], 1);
    EXPECT_EQ(mp->chansetrep, 0u);

    // Stored: the same times give 2 (candidates from 2), and the ladder of 20 re-fits climbs
    // to ever larger periods and stays at the last one with a count.
    mp->msustinit = true;
    mp->chanrepeat2MouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->qrepeatvar[1], 2);
    EXPECT_TRUE(chanHas(mp->chansetrep, 1));
    const std::vector<int> ladder{2, 3, 4, 6, 8, 12, 24, 36, 48, 48};
    for (size_t i = 0; i < ladder.size(); ++i)
        EXPECT_EQ(mp->qrepeatuptoar[int(i) + 1], ladder[i]) << i;
    EXPECT_EQ(mp->qrepeatuptoar[20], 48);
    // Unchecked: the rows go back to 1.
    mp->chanrepeat2->setChecked(false);
    mp->chanrepeat2MouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->qrepeatvar[1], 1);
    mp->chanset = ALLBUT10;
}

TEST_F(AccPulse, SectionAccBoxSetsTheRepeatLabel)
{
    // The label stays where the window puts it, clear of its neighbours.
    const int left = mp->Label11->Left();
    auto inplace = [&] {
        EXPECT_EQ(mp->Label11->Left(), left);
        for (TControl *c : mp->Label11->Parent()->Controls())
            if (c != mp->Label11 && c->Visible()) {
                const QRect a(mp->Label11->Left(), mp->Label11->Top(), mp->Label11->Width(), mp->Label11->Height());
                EXPECT_FALSE(a.intersects(QRect(c->Left(), c->Top(), c->Width(), c->Height())))
                    << "covers " << c->Name();
            }
    };
    mp->sectionacc->setChecked(true);
    mp->sectionaccMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->Label11->Caption(), "Incl");
    EXPECT_EQ(mp->sectionacc->Caption(), "Acc");
    inplace();
    mp->sectionacc->setChecked(false);
    mp->sectionaccMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->Label11->Caption(), "End");
    inplace();
    // While a Repeat Count runs the box leaves the label alone.
    mp->repeatbool = true;
    mp->sectionacc->setChecked(true);
    mp->sectionaccMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->Label11->Caption(), "End");
    mp->repeatbool = false;
}

TEST_F(AccPulse, SectionAccBoxCoversNothingAndShowsItsCaption)
{
    TCheckBox *b = mp->sectionacc;
    const QRect r(b->Left(), b->Top(), b->Width(), b->Height());
    EXPECT_TRUE(QRect(0, 0, mp->GroupBox8->Width(), mp->GroupBox8->Height()).contains(r));
    for (QWidget *w : mp->GroupBox8->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != b->widget() && !w->isHidden()) {
            EXPECT_FALSE(r.intersects(w->geometry())) << "covers " << w->objectName().toStdString();
        }
    const QFontMetrics fm(b->widget()->font());
    EXPECT_LE(fm.horizontalAdvance("Acc"), b->Width() - 20);
}

// ---- what a trigger sounds ends when it can no longer fire

// Unticking "Trig" ends the note it sounds: on channel 10, which the output sweep leaves alone,
// and elsewhere without leaving the trigger's record a mark that makes its next strike a release
// first.
TEST_F(AccPulse, UntickingTrigEndsTheNoteItSounds)
{
    TPianoGraph &kb = *PianoGraph;
    const int kbchan = kb.KbdChanSpin->Value();
    for (int chan : {10, 2}) {
        SCOPED_TRACE(testing::Message() << "channel " << chan);
        reset();
        clean();
        kb.KbdChanSpin->setValue(chan);
        auto arm = [&] {
            kb.onptchan->setChecked(true);  // output on the keyboard's channel
            pattern(kb.trT, {{1, 60}});
            kb.trT.chano = true;
            mp->mtimercntrep = 1;
            mp->lastsftimrep = 0;
        };
        arm();
        playMain({{0, 50, 3}, {2, 55, 3}}, 4, 3);
        mem->clearSent();
        mp->trigforrepeat();
        ASSERT_EQ(sent(), (std::vector<Bytes>{on(chan, 60, 80)}));
        kb.onptchan->setChecked(false);
        const WireModel w(sent());
        EXPECT_FALSE(w.sounds(chan, 60)) << w.summary();
        // Ticked again, its first strike finds nothing of the old one to release.
        arm();
        mem->clearSent();
        mp->trigforrepeat();
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(chan, 60, 80)}));
        kb.onptchan->setChecked(false);
    }
    kb.KbdChanSpin->setValue(kbchan);
}

// The Acc trigger's note is released by its next fire only: unticking it, closing the keyboard
// view and the pointer leaving the keys end it, on channel 10 too. The Acc then plays on: its
// step's own fire, which neither releases nor queues what it strikes, must not strike the note
// again (its gate stays shut on the note it sent last), so nothing sounds on the trigger's
// channel a pass later either.
TEST_F(AccPulse, AccTriggerNoteEndsWhenItCanNoLongerFire)
{
    struct Case {
        const char *name;
        std::function<void(TPianoGraph &)> act;
    };
    const std::vector<Case> cases{
        {"unticked", [](TPianoGraph &kb) { kb.acctrig->setChecked(false); }},
        {"the view closed", [](TPianoGraph &kb) { kb.FormClose(nullptr); }},
        {"the pointer left the keys", [](TPianoGraph &kb) { kb.kbbox->OnMouseLeave(kb.kbbox); }},
    };
    TPianoGraph &kb = *PianoGraph;
    const int kbchan = kb.KbdChanSpin->Value();
    for (const Case &c : cases)
        for (int chan : {10, 5}) {
            SCOPED_TRACE(testing::Message() << c.name << ", channel " << chan);
            reset();
            clean();
            kb.KbdChanSpin->setValue(chan);
            kb.acctrig->setChecked(true);  // Chan Only: the keyboard's channel
            pattern(kb.trA, {{1, 64}});
            kb.accchano = true;
            kb.chnopt[3] = 64;
            mp->mtimercntaccrep = 1;
            mp->lastsftimaccrep = 0;
            accList({{2, 50, 3}}, 4);
            add(mp->mfsustst, 3, 50, false, 3);
            // The Acc playing beside a silent Main, not yet ticked.
            voiceinfo->mixchns2 = chanset32{1} << 3;
            mainst = mp->mf12st;
            mainloop = 48;
            storeplay = true;
            mp->msustinit = true;
            mp->playsustClick();
            ASSERT_TRUE(mp->msustain);
            mem->clearSent();
            mp->Acctrigforrepeat();
            ASSERT_EQ(sent(), (std::vector<Bytes>{on(chan, 64, 80)}));
            WireModel w;
            long t = 0;
            hear(w, t);
            c.act(kb);
            hear(w, t);
            EXPECT_FALSE(w.sounds(chan, 64)) << w.summary();
            EXPECT_TRUE(mp->trignotes.empty());
            // Eight passes of the Acc: its own note sounds each pass, the trigger's never again.
            listen(w, t, 40, 40);
            int struck = 0;
            for (const WireModel::Strike &s : w.strikelog)
                struck += s.chan == chan && s.tick > 0;
            EXPECT_EQ(struck, 0) << w.summary();
            EXPECT_FALSE(w.sounds(chan, 64)) << w.summary();
            EXPECT_GT(w.strikes(3), 5);
            kb.acctrig->setChecked(false);
            mp->playsustClick();
            voiceinfo->mixchns2 = 0;
        }
    kb.KbdChanSpin->setValue(kbchan);
}

}  // namespace
