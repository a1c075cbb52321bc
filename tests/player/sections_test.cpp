// Sections of the Main loop: the chooser, the length codes, the "End" trim, the slice order and
// the section labels; then Stay At and the slices over runs of ticks (exact bytes).
#include "PlayerFixture.h"

#include "common/WireModel.h"

#include "player/RepeatCountUnit.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

class Sections : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        prep();
    }
    void prep()
    {
        mp->StayAtLp->setChecked(false);
        mp->stayslice = false;
        mp->StayAtLpClick(nullptr);
        mp->samSpin->setValue(4);
        mp->atloopSpin->setMaxValue(4);
        mp->atloopSpin->setValue(0);
        mp->trimreset();
        for (int i = 1; i <= 32; ++i)
            mp->llabs[i]->Font().setStyle(TFontStyles{});
        PianoGraph->setmain->setChecked(true);
        mp->snaplab->setCaption("Snap Off");
    }
    // Note-ons sent over n ticks, in order.
    std::vector<int> noteons(int n)
    {
        std::vector<int> v;
        for (const auto &t : perTick(n))
            for (const Bytes &b : t)
                if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                    v.push_back(b[1]);
        return v;
    }
    void startSlicing(int section)
    {
        mp->atloopSpin->setValue(section);
        mp->StayAtLp->Click();  // checks it
        mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
    }
    void labelClick(int n, TMouseButton b)
    {
        mp->L1MouseDown(mp->llabs[n], b, {}, 0, 0);
        mp->L1MouseUp(mp->llabs[n], b, {}, 0, 0);
    }
    std::vector<int> order() const
    {
        std::vector<int> v;
        for (int i = 1; i <= std::min<int>(mp->lpindex, 16); ++i)
            v.push_back(mp->stayar[i]);
        return v;
    }
};

TEST_F(Sections, ChooserSetsTheStayAtWindowAndRefusesMissingSections)
{
    mainloop = 192;
    mp->numinloop = 48;
    struct Case {
        int k;
        int32_t from, to;
    };
    for (const Case c : {Case{3, 96, 144}, Case{1, 0, 48}, Case{4, 144, 192}, Case{0, 0, 192}}) {
        SCOPED_TRACE(c.k);
        mp->atloopSpin->setValue(c.k);
        EXPECT_EQ(mp->loopfromvar, c.from);
        EXPECT_EQ(mp->looptovar, c.to);
        EXPECT_EQ(mp->lspin, c.k);
    }
    mp->atloopSpin->setValue(2);
    mp->samSpin->setValue(2);
    mp->atloopSpin->setValue(3);  // there are only two sections now, of 96 ticks each
    EXPECT_EQ(mp->loopfromvar, 96);
    EXPECT_EQ(mp->looptovar, 192);
    EXPECT_EQ(mp->atloopSpin->Value(), 2) << "the spin shows the section that plays";
    mp->atloopSpin->setValue(-1);
    EXPECT_EQ(mp->atloopSpin->Value(), 0);
    EXPECT_EQ(mp->looptovar, 192);
}

TEST_F(Sections, ChoosingASectionTakesAwayTheKeyboardsRunToTheLoopEnd)
{
    // An edit range "to the loop's end" makes no sense once one section is chosen.
    mainloop = 192;
    mp->numinloop = 48;
    TCheckBox *t = PianoGraph->toloopnum;
    ASSERT_NE(t, nullptr);
    auto arm = [&] {
        t->setVisible(true);
        t->setEnabled(true);
        t->setChecked(true);
    };
    arm();
    mp->atloopSpin->setValue(0);
    EXPECT_TRUE(t->Checked() && t->Enabled() && t->Visible()) << "all sections: the box stays";
    mp->atloopSpin->setValue(2);
    EXPECT_FALSE(t->Checked());
    EXPECT_FALSE(t->Enabled());
    EXPECT_FALSE(t->Visible());
}

TEST_F(Sections, EveryLengthCodeEndsItsSection)
{
    // Start s = 50 x (k - 1); all divisions are integer ones ("2/3" is 2 x (50 div 3)).
    const int32_t ends[6] = {100, 75, 66, 62, 82, 86};
    for (int code = 0; code <= 5; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Tmidiplayer::sectionend(50, 2, code), ends[code]);
    }
    EXPECT_EQ(Tmidiplayer::sectionlength(1, 1), 0);
}

TEST_F(Sections, LengthClickWritesOnlyForMembersOfTheSlicing)
{
    mainloop = 200;
    mp->numinloop = 50;
    mp->samSpin->setValue(20);
    mp->atloopSpin->setMaxValue(20);
    startSlicing(2);
    mp->lengths[2]->Click();  // "1/3" for section 2, a member
    EXPECT_EQ(mp->stayln[2], 2);
    mp->atloopSpin->setValue(3);  // not a member
    mp->lengths[4]->Click();
    EXPECT_EQ(mp->stayln[3], 0);
    EXPECT_EQ(mp->stayln[2], 2);
    // A member above 16 has no code: nothing is written anywhere.
    mp->sliceinsert(18);
    mp->atloopSpin->setValue(18);
    const auto before = mp->stayln;
    mp->lengths[1]->Click();
    EXPECT_EQ(mp->stayln, before);
    // While the Main Repeat Count runs the slicer's section takes the code.
    mp->repeatbool = true;
    mp->repslicenum = 2;
    mp->lengths[5]->Click();
    EXPECT_EQ(mp->stayln[2], 5);
    mp->repeatbool = false;
}

TEST_F(Sections, EndTrimOnMainAndAcc2AndItsRefusalAtOne)
{
    playMain({{1, 60, 1}, {100, 60, 0}, {100, 62, 0}}, 100);
    mp->buttnon = 1;
    mp->samSpin->setValue(4);
    mp->startSpin->setValue(3);
    EXPECT_EQ(mainloop, 101);
    mp->startSpin->setValue(2);  // a decrease
    EXPECT_EQ(mainloop, 100);
    EXPECT_EQ(mp->loopnums[1], 100);
    EXPECT_EQ(mp->numinloop, 25);
    std::vector<int32_t> offs;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        if (!p->midion)
            offs.push_back(p->miditime);
    EXPECT_EQ(offs, (std::vector<int32_t>{100, 100})) << "the old end was 101";
    mp->startSpin->setValue(1);
    offs.clear();
    for (midifpointer p = mainst; p && p->link; p = p->link)
        if (!p->midion)
            offs.push_back(p->miditime);
    EXPECT_EQ(offs, (std::vector<int32_t>{-1, -1})) << "taken out of the loop's time range";
    EXPECT_EQ(mainloop, 99);

    // Acc2: its own length and list; the Main list is left alone.
    PianoGraph->setacc2->setChecked(true);
    acc2loop = 40;
    midifpointer a2 = mp->ntrlst;
    while (a2 && a2->link)
        a2 = a2->link;
    add(mp->ntrlst, 40, 50, false, 2);
    mp->startSpin->setValue(0);
    EXPECT_EQ(acc2loop, 39);
    EXPECT_EQ(mainloop, 99);
    bool moved = false;
    for (midifpointer p = mp->ntrlst; p && p->link; p = p->link)
        moved |= !p->midion && p->midinum == 50 && p->miditime == 0;
    EXPECT_TRUE(moved);

    // At 1 a decrease is refused and nothing changes.
    PianoGraph->setmain->setChecked(true);
    mainloop = 1;
    mp->startSpin->setValue(-1);
    EXPECT_EQ(mainloop, 1);
    EXPECT_EQ(mp->laststartspin, -1);
    PianoGraph->setacc2->setChecked(true);
    acc2loop = 1;
    mp->startSpin->setValue(-2);
    EXPECT_EQ(acc2loop, 1);
    PianoGraph->setmain->setChecked(true);
}

TEST_F(Sections, SliceOrderEdits)
{
    mainloop = 400;
    mp->numinloop = 50;
    mp->samSpin->setValue(8);
    mp->atloopSpin->setMaxValue(8);
    startSlicing(2);
    EXPECT_EQ(order(), (std::vector<int>{2}));
    labelClick(5, mbLeft);
    labelClick(7, mbLeft);
    EXPECT_EQ(order(), (std::vector<int>{2, 5, 7}));
    // Insert right after the slice that plays.
    mp->curlp = 1;
    labelClick(3, mbLeft);
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 5, 7}));
    // Remove: the code of the removed section goes back to whole.
    mp->stayln[5] = 3;
    labelClick(5, mbLeft);
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 7}));
    EXPECT_EQ(mp->stayln[5], 0);
    EXPECT_FALSE(mp->slicemember(5));
    EXPECT_EQ(mp->llabs[5]->Font().Color(), mp->labcolor);
    EXPECT_EQ(mp->llabs[3]->Font().Color(), clGreen);
    // The order never grows beyond 16 entries.
    for (int n = 1; n <= 32; ++n)
        if (!mp->slicemember(n))
            mp->sliceinsert(n);
    EXPECT_LE(std::count_if(mp->stayar.begin(), mp->stayar.end(), [](uint8_t v) { return v > 16; }), 0);
}

TEST_F(Sections, SlicingWithNothingChosenStartsWithASilentSlice)
{
    mp->StayAtLp->Click();
    mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
    EXPECT_TRUE(mp->stayslice);
    EXPECT_EQ(order(), (std::vector<int>{0}));
    EXPECT_EQ(mp->sLabel1->Caption(), "Counter On");
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(mp->llabs[i]->Visible(), i <= 4) << i;
    EXPECT_TRUE(mp->snaplab->Visible());
    // A second right release ends slicing; a left click clears the order.
    mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
    EXPECT_FALSE(mp->stayslice);
    EXPECT_FALSE(mp->snaplab->Visible());
    mp->StayAtLp->Click();
    EXPECT_EQ(mp->lpindex, 0);
    EXPECT_EQ(mp->stayset, 0u);
}

TEST_F(Sections, RightDragTogglesEachLabelOnce)
{
    mainloop = 400;
    mp->numinloop = 50;
    mp->samSpin->setValue(8);
    startSlicing(1);
    mp->L1MouseDown(mp->llabs[2], mbRight, {}, 0, 0);
    for (int n : {2, 2, 3, 3, 3, 4, 5, 5, 6, 6})
        mp->L1MouseMove(mp->llabs[n], {}, 0, 0);
    mp->L1MouseUp(mp->llabs[6], mbRight, {}, 0, 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // A second drag over 3 and 4 takes them out again.
    mp->L1MouseDown(mp->llabs[3], mbRight, {}, 0, 0);
    for (int n : {3, 3, 4})
        mp->L1MouseMove(mp->llabs[n], {}, 0, 0);
    mp->L1MouseUp(mp->llabs[4], mbRight, {}, 0, 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 5, 6}));
}

TEST_F(Sections, MiddleClickSelectsTheSectionNotesAndAgainDeselects)
{
    playMain({{10, 60, 1}, {30, 62, 1}, {49, 64, 1}, {60, 65, 1}}, 100);
    mp->numinloop = 25;
    voiceinfo->mixchns = 1u << 1;
    startSlicing(2);
    mp->stayln[2] = 1;  // half: 25 .. 37
    labelClick(2, mbMiddle);
    EXPECT_EQ(mp->labselnum, 2);
    EXPECT_TRUE(selfilter);
    std::vector<bool> sel;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        sel.push_back(p->proll);
    EXPECT_EQ(sel, (std::vector<bool>{false, true, false, false}));
    labelClick(2, mbMiddle);
    EXPECT_EQ(mp->labselnum, 0);
    EXPECT_FALSE(selfilter);
}

TEST_F(Sections, LabelWhilePlayingSelectsTheSectionNoteOns)
{
    playMain({{47, 60, 1}, {48, 62, 1}, {94, 64, 1}, {95, 65, 1}, {50, 62, 0}}, 192);
    mp->numinloop = 48;
    labelClick(2, mbLeft);
    std::vector<bool> sel;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        sel.push_back(p->proll);
    EXPECT_EQ(sel, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_TRUE(selfilter);
}

// ---- over runs of ticks

TEST_F(Sections, IndicatorRunsOneLabelPerSection)
{
    playMain({{1, 60, 1}}, 40);
    mp->numinloop = 10;
    std::vector<int> shown;
    for (int t = 0; t < 100; ++t) {
        tick();
        if (shown.empty() || shown.back() != mp->lastl)
            shown.push_back(mp->lastl);
    }
    // One pass takes 82 ticks; section 2 of the second pass begins at tick 102.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 1}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(mp->llabs[i]->Visible()) << i;
    EXPECT_TRUE(mp->llabs[mp->lastl]->Font().Style().has(fsItalic));
}

TEST_F(Sections, StayAtSoundsAHeldNoteOncePerPass)
{
    // Section 2 of 4 (steps 10..20); Stay At restarts at loopfromvar + splr.
    playMain({{5, 50, 1}, {13, 60, 1}, {14, 60, 0}, {16, 62, 1}, {17, 62, 0}, {25, 70, 1}}, 40);
    mp->numinloop = 10;
    mp->atloopSpin->setValue(2);
    mp->StayAtLp->Click();
    mp->mtimercnt = 12;
    mp->lastsftim = 11;
    // A pass (steps 12..21, then back to 11) takes 20 ticks.
    EXPECT_EQ(noteons(50), (std::vector<int>{60, 62, 60, 62, 60, 62}));
}

TEST_F(Sections, SliceWalksUpBounceAndFlip)
{
    struct Case {
        const char *name;
        bool swv, swv2;
        std::vector<int> slices;
    };
    // Sections 1..4 of 10 steps; the note of section k is 50 + k.
    const Case cases[] = {{"up", false, false, {2, 3, 1, 2, 3, 1, 2}},
                          {"bounce", true, false, {2, 3, 2, 1, 2, 3, 2}},
                          {"flip", false, true, {2, 3, 2, 3, 1, 2, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        prep();
        playMain({{5, 51, 1}, {15, 52, 1}, {25, 53, 1}, {35, 54, 1}}, 40);
        mp->numinloop = 10;
        startSlicing(1);
        labelClick(2, mbLeft);
        labelClick(3, mbLeft);
        mp->swv = c.swv;
        mp->swv2 = c.swv2;
        mp->swv2bool = false;
        mp->curlp = 1;
        mp->mtimercnt = 1;
        mp->lastsftim = 0;
        const std::vector<int> got = noteons(200);
        std::vector<int> sections;
        for (int n : got)
            sections.push_back(n - 50);
        sections.resize(std::min(sections.size(), c.slices.size() + 1));
        // The held section 1 sounds first, then the walk.
        std::vector<int> expect{1};
        expect.insert(expect.end(), c.slices.begin(), c.slices.end());
        EXPECT_EQ(sections, expect);
    }
}

// Played backwards (the count arrows' down button) Stay At holds its section and a slice walk
// takes its slices in their order, each window run from its end down to its start and taken again
// from its end, as forwards from its start up to its end.
TEST_F(Sections, BackwardsStayAtAndSlicesRunEachWindowFromItsEnd)
{
    struct Case {
        const char *name;
        bool slicing;
        std::vector<int> sections;  // the section of each note struck, in order
    };
    // Sections 1..4 of 10 steps; the notes of section k are 50 + k (at k * 10 - 7) and 60 + k (at
    // k * 10 - 4), a step long, so a window run backwards strikes 60 + k first (at its note-off).
    const Case cases[] = {{"Stay At on section 2", false, {2, 2, 2, 2, 2, 2, 2, 2}},
                          {"slices 1, 2, 3 in their order", true, {1, 1, 2, 2, 3, 3, 1, 1, 2, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        prep();
        playMain({{3, 51, 1}, {4, 51, 0}, {6, 61, 1}, {7, 61, 0}, {13, 52, 1}, {14, 52, 0}, {16, 62, 1}, {17, 62, 0},
                  {23, 53, 1}, {24, 53, 0}, {26, 63, 1}, {27, 63, 0}, {33, 54, 1}, {34, 54, 0}, {36, 64, 1}, {37, 64, 0}},
                 40);
        mp->numinloop = 10;
        if (c.slicing) {
            startSlicing(1);
            labelClick(2, mbLeft);
            labelClick(3, mbLeft);
            mp->swv = mp->swv2 = mp->swv2bool = false;
            mp->curlp = 1;
            mp->mtimercnt = 9;
        } else {
            mp->atloopSpin->setValue(2);
            mp->StayAtLp->Click();
            mp->mtimercnt = 20;
        }
        mp->lastsftim = mp->mtimercnt + 1;
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        ASSERT_EQ(mp->tadd, -1);
        const std::vector<int> got = noteons(int(c.sections.size()) * 12);
        std::vector<int> sections, firsts;
        for (size_t i = 0; i < got.size() && sections.size() < c.sections.size(); ++i) {
            sections.push_back(got[i] % 10);
            if (i % 2 == 0)
                firsts.push_back(got[i] / 10);
        }
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(firsts, std::vector<int>(firsts.size(), 6)) << "each window runs from its end";
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
    }
}

// Played backwards a window's pass ends at its first step: a note struck there (at its note-off)
// sounds for that step, as one struck at the top of the window forwards does, and the notes whose
// note-ons lie below the window end as the next pass begins, pass after pass.
TEST_F(Sections, BackwardsWindowEndsWhatItStruckAsTheNextPassBegins)
{
    struct Case {
        const char *name;
        bool slicing;
    };
    const Case cases[] = {{"Stay At on section 2", false}, {"slicing section 2", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        prep();
        // Sections 1..4 of 10 steps; four notes begun in section 1 end at steps 10..13.
        playMain({{5, 60, 1}, {10, 60, 0}, {5, 62, 1}, {11, 62, 0}, {5, 64, 1}, {12, 64, 0}, {5, 65, 1}, {13, 65, 0}},
                 40);
        mp->numinloop = 10;
        if (c.slicing) {
            startSlicing(2);
            mp->curlp = 1;
        } else {
            mp->atloopSpin->setValue(2);
            mp->StayAtLp->Click();
        }
        mp->mtimercnt = 20;
        mp->lastsftim = 21;
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        ASSERT_EQ(mp->tadd, -1);
        // A step lasts two ticks; a pass of the window is at most eleven steps.
        constexpr int step = 2, pass = 11 * step;
        const auto ticks = perTick(8 * pass);
        std::map<int, int> struckat;  // note -> tick of its strike
        std::vector<std::string> faults;
        int strikes = 0;
        for (int t = 0; t < int(ticks.size()); ++t)
            for (const Bytes &b : ticks[size_t(t)]) {
                const int note = b[1];
                if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                    if (struckat.count(note))
                        faults.push_back(std::to_string(note) + " struck again while it sounds");
                    struckat[note] = t;
                    ++strikes;
                } else if (struckat.count(note)) {
                    const int len = t - struckat[note];
                    if (len < step || len > pass)
                        faults.push_back(std::to_string(note) + " sounded " + std::to_string(len) + " ticks");
                    struckat.erase(note);
                }
            }
        for (const auto &[note, t] : struckat)
            if (t + pass < int(ticks.size()))
                faults.push_back(std::to_string(note) + " left sounding");
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_GE(strikes, 12) << "the notes ending in the window are struck every pass";
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
    }
}

TEST_F(Sections, LengthCodeEndsTheSliceAndFinishoffsReleasesItsNotes)
{
    // Section 2 (steps 20..40) cut to a quarter: its slice ends after step 25.
    playMain({{23, 60, 1}, {30, 62, 1}, {45, 64, 1}}, 80);
    mp->numinloop = 20;
    startSlicing(2);
    mp->lengths[3]->Click();
    ASSERT_EQ(mp->stayln[2], 3);
    mp->curlp = 1;
    mp->mtimercnt = 21;
    mp->lastsftim = 20;
    mp->loopfromvar = 20;
    mp->looptovar = 25;
    auto ticks = perTick(40);
    std::vector<Bytes> all;
    for (auto &t : ticks)
        all.insert(all.end(), t.begin(), t.end());
    // 60 sounds each pass and the note-off sweep releases it at every slice end, so its next
    // strike finds it ended and sends no second note-off; 62 never sounds.
    ASSERT_GE(all.size(), 6u);
    EXPECT_EQ(std::vector<Bytes>(all.begin(), all.begin() + 6),
              (std::vector<Bytes>{on(1, 60, 90), off(1, 60), on(1, 60, 90), off(1, 60), on(1, 60, 90), off(1, 60)}));
    for (const Bytes &b : all)
        EXPECT_NE(b[1], 62);
}

TEST_F(Sections, SnapOnPlaysTheWholeSliceAtItsStartOnEveryTick)
{
    playMain({{12, 60, 1}, {15, 62, 1}, {25, 64, 1}}, 40);
    mp->numinloop = 10;
    startSlicing(2);
    mp->snaplab->setCaption("Snap On");
    mp->loopfromvar = 10;
    mp->looptovar = 20;
    mp->mtimercnt = 10;
    mp->lastsftim = 9;
    const auto ticks = perTick(2);
    // Stay At strikes a note again: its note-off goes first while it still sounds.
    EXPECT_EQ(ticks[0], (std::vector<Bytes>{on(1, 60, 90), on(1, 62, 90)}));
    // Snap off: the same step sounds only what lies at it.
    mp->snaplab->setCaption("Snap Off");
    mp->mtimercnt = 12;
    mp->lastsftim = 11;
    mem->clearSent();
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), on(1, 60, 90)}));
}

TEST_F(Sections, SliceOrderOfSilentSlicesChangesNothing)
{
    playMain({{5, 51, 1}}, 40);
    mp->numinloop = 10;
    mp->stayslice = true;
    mp->stayset = 1;
    mp->lpindex = 3;
    mp->stayar.fill(0);
    mp->curlp = 2;
    EXPECT_FALSE(mp->slicewalk());
    EXPECT_EQ(mp->curlp, 2);
}

TEST_F(Sections, MiddleClickCyclesThePlayersAndTheSlicersTheyRead)
{
    struct Case {
        const char *name;
        bool mainslicing, accslicing, acc2slicing;
        const char *caption;
        int accsection, acc2section;
        bool accfirst;
    };
    // The slicer windows' own slicing and chooser decide which cycle a middle click starts.
    const Case cases[] = {
        {"Main and Acc", true, true, false, "Main<->Acc Slice", 3, 0, false},
        {"Main, Acc and Acc2", true, true, true, "Main<->Acc Slice", 3, 2, false},
        {"Acc and Acc2", false, true, true, "Acc<->Acc2 Slice", 3, 2, true},
        {"Main alone", true, false, true, "Stay At/Slice", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mp->cycleslice = false;
        mp->cyclesliceacc = mp->cyclesliceacc2 = 0;
        mp->stayslice = c.mainslicing;
        mp->atloopSpin->setValue(2);
        Form4->st.stayslice = c.accslicing;
        Form5->st.stayslice = c.acc2slicing;
        Form4->atloopSpin->setValue(3);
        Form5->atloopSpin->setValue(2);
        mp->StayAtLpMouseUp(mp->StayAtLp, mbMiddle, {}, 0, 0);
        EXPECT_EQ(mp->StayAtLp->Caption(), c.caption);
        EXPECT_EQ(mp->cyclesliceacc, c.accsection);
        EXPECT_EQ(mp->cyclesliceacc2, c.acc2section);
        if (std::string(c.caption) != "Stay At/Slice") {
            EXPECT_TRUE(mp->cycleslice);
            EXPECT_EQ(mp->accsliceon, c.accfirst);
            if (c.mainslicing) {
                EXPECT_EQ(mp->cycleslicecnt, 2);
            }
            // A second middle click ends the cycle.
            mp->StayAtLpMouseUp(mp->StayAtLp, mbMiddle, {}, 0, 0);
            EXPECT_FALSE(mp->cycleslice);
            EXPECT_EQ(mp->StayAtLp->Caption(), "Stay At/Slice");
        }
    }
    Form4->st.stayslice = Form5->st.stayslice = false;
    mp->stayslice = false;
}

TEST_F(Sections, EndTrimOfAccListsSetsTheirSlicersSectionLength)
{
    // "End" mode trims the Acc and Acc2 loop lengths; their slicers' section length follows.
    mp->loopnums[17] = 40;
    acc2loop = 48;
    Form4->samSpin->setValue(4);
    Form5->samSpin->setValue(6);
    Form4->st.numinloop = Form5->st.numinloop = 1;
    PianoGraph->setacc->setChecked(true);
    mp->startSpin->setValue(1);
    EXPECT_EQ(mp->loopnums[17], 41);
    EXPECT_EQ(Form4->st.numinloop, 10);
    EXPECT_EQ(Form5->st.numinloop, 1) << "the other slicer keeps its length";
    PianoGraph->setacc2->setChecked(true);
    mp->startSpin->setValue(2);
    EXPECT_EQ(acc2loop, 49);
    EXPECT_EQ(mp->loopnums[17], 41);
    EXPECT_EQ(Form5->st.numinloop, 8);
    PianoGraph->setmain->setChecked(true);
}

// Slicing the Main loop, sections 1 and 3 in turn: notes struck in section 1 whose note-offs lie
// in section 2, which the order skips, end when the slice ends, the lowest and highest notes too.
TEST_F(Sections, SlicedSectionsLeaveNoMainNoteHanging)
{
    playMain({{2, 15, 1}, {3, 60, 1}, {4, 110, 1}, {30, 15, 0}, {30, 60, 0}, {30, 110, 0}, {62, 64, 1}, {64, 64, 0}},
             96);
    mp->numinloop = 25;
    startSlicing(1);
    labelClick(3, mbLeft);
    ASSERT_EQ(order(), (std::vector<int>{1, 3}));
    WireModel::Keys s;
    std::set<int> struck, hung;
    int jumps = 0, last = mp->mtimercnt;
    for (int i = 0; i < 800; ++i) {
        mem->clearSent();
        tick();
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                struck.insert(b[1]);
        s = WireModel::after(sent(), s, WireModel::EndsNothing);
        // Section 3 holds only note 64.
        if (mp->mtimercnt >= 50 && mp->mtimercnt < 75)
            for (auto [ch, note] : s)
                if (note != 64)
                    hung.insert(note);
        jumps += mp->mtimercnt < last;
        last = mp->mtimercnt;
    }
    EXPECT_GE(jumps, 4) << "the order walked";
    EXPECT_EQ(struck, (std::set<int>{15, 60, 64, 110}));
    EXPECT_EQ(hung, std::set<int>{});
    mp->StayAtLp->setChecked(false);
    mp->stayslice = false;
}

}  // namespace
