// The Repeat Count's Acc walkers (the Acc list on the Main pattern, the added Acc pattern and the
// Acc2 pattern): what one of their steps shows and arms besides the notes it sends, and the
// slicing each reads.
#include "editors/Slicers.h"
#include "PlayerFixture.h"

#include "player/PlayerPictures.h"
#include "player/RepeatCountUnit.h"

#include <functional>

namespace {

using L = RcUnit::RcList;

const char *name(L w)
{
    switch (w) {
    case L::AccMain: return "Acc on the Main pattern";
    case L::Dub: return "added Acc";
    case L::Acc2: return "Acc2";
    default: return "Main";
    }
}

class RcAcc : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        rc = &rcunit(*mp);
        savedplonums = LayoutForm->plonums;
        for (int pc = 1; pc <= 12; ++pc)
            for (int v = 1; v <= 6; ++v)
                LayoutForm->plonums[pc][v].note = 0;
        LayoutForm->plonums[1][4].note = 60;  // only note 60 has a key: class 1, fourth voice
        PianoGraph->moct = 0;
        mp->loopnums[17] = 200;
        acc2loop = 200;
        mainloop = 200;
        mainst = mp->mf12st;
        storeplay = true;
        // The Mix rows a played slot and the stores leave: every channel sounds.
        voiceinfo->mixchns2 = voiceinfo->mixchns3 = 0x1FFFE;
    }
    void TearDown() override
    {
        rc->offrcClick(nullptr);
        resetlabels();
        LayoutForm->plonums = savedplonums;
        mp->keyplaying->setChecked(false);
        PianoGraph->setmain->setChecked(true);
        PianoGraph->setacc->setCaption("Acc");
        PianoGraph->acctrig->setChecked(false);
        mp->xtrigacc->setChecked(false);
        PianoGraph->onptLp->setChecked(false);
        Form4->lp->setChecked(false);
        Form5->lp->setChecked(false);
        Form4->st = slice::State{};
        Form5->st = slice::State{};
        mp->stayslice = false;
        mp->stayset = 0;
        acc2loop = 0;
        PlayerTest::TearDown();
    }
    void resetlabels()
    {
        for (TLabel *l : mp->llabs) {
            l->Font().setStyle(TFontStyles{});
            l->Font().setColor(mp->labcolor);
        }
        rc->repeatkpslab.reset();
        mp->lastl = 0;
        mp->repeatcnt2 = 0;
        selfilter = false;
    }
    // The walker's list: the Acc list, or the Acc2 list for the Acc2 walker.
    midifpointer listof(L w) { return w == L::Acc2 ? mp->ntrlst : mp->mfsustst; }
    // Starts the walker through its menu item (the added Acc beside a running Main Repeat Count).
    void start(L w)
    {
        rc->offrcClick(nullptr);
        switch (w) {
        case L::AccMain:
            rc->PauseRepeatAcc->setChecked(false);
            rc->PauseRepeatAccClick(nullptr);
            ASSERT_TRUE(mp->repeatboolacc);
            break;
        case L::Dub:
            rc->PauseRepeat1Click(nullptr);
            mp->kpandacc->setChecked(false);
            rc->kpandaccClick(nullptr);
            ASSERT_TRUE(mp->repeatbooldub);
            break;
        default:
            rc->PauseRepeatAcc2->setChecked(false);
            rc->PauseRepeatAcc2Click(nullptr);
            ASSERT_TRUE(mp->repeatbooldub2);
            break;
        }
        for (midifpointer n = listof(w); n && n->link; n = n->link)
            n->pld2 = false;
        mem->clearSent();
    }
    // One step of the walker that plays the count position `at` (no points placed: the walker
    // stays on the count position). The Acc walkers step where their clock (4 + phase) mod the
    // count (4) is their phase.
    void step(L w, int at, int16_t phase = 0)
    {
        mp->accpause = mp->acc2pause = mp->lastbrightacc = false;
        rc->repeatbooldubgo = true;
        switch (w) {
        case L::AccMain:
            mp->repeatv = 4;
            mp->accsftim = 4 + phase;
            mp->dubcnst = phase;
            rc->incr2 = true;
            rc->repeatcnt = static_cast<uint16_t>(at);
            rc->tcnttmpv = at;
            rc->sliceitv = at - 1;
            rc->repupsi = 0;
            rc->accmainrcstep();
            break;
        case L::Dub:
            mp->repeatvdub = 4;
            mp->accsftim = 4 + phase;
            mp->dubcnst = phase;
            rc->incr2 = true;
            rc->repeatcntdub = static_cast<uint16_t>(at);
            mp->mtimercntdub = at;
            rc->sliceitvdub = at - 1;
            rc->repupsidub = 0;
            rc->dubrcstep();
            break;
        default:
            mp->numinloop = 8;
            mp->mainsftim = 3;
            rc->incr3 = true;
            rc->repeatcntdub2 = static_cast<uint16_t>(at);
            rc->mtimercntdub2 = at;
            rc->sliceitvdub2 = at - 1;
            rc->repupsidub2 = 0;
            rc->acc2rcwalkplay();
            break;
        }
    }
    RcUnit *rc = nullptr;
    voicetable savedplonums{};
};

// Without placed points each walker plays its count position at every count, not once a pass;
// the Mix window's row of its list mutes a channel whether the window shows or not.
TEST_F(RcAcc, CountPositionRepeatsAndTheMixRowMutesWithTheWindowClosed)
{
    add(mp->mfsustst, 10, 60, true, 2);
    add(mp->ntrlst, 10, 60, true, 3);
    for (L w : {L::AccMain, L::Dub, L::Acc2}) {
        SCOPED_TRACE(name(w));
        const int chan = w == L::Acc2 ? 3 : 2;
        chanset32 &row = w == L::Acc2 ? voiceinfo->mixchns3 : voiceinfo->mixchns2;
        start(w);
        std::vector<std::vector<Bytes>> got;
        for (int k = 0; k < 3; ++k) {
            mem->clearSent();
            mp->arpseqtim2 = 7;  // not a new Acc2 pass
            step(w, 10, 2);      // phase 2: not a new Acc pass either
            got.push_back(sent());
        }
        // A count that strikes the note again while it sounds ends it first.
        EXPECT_EQ(got, (std::vector<std::vector<Bytes>>{
                           {on(chan, 60, 90)}, {off(chan, 60), on(chan, 60, 90)}, {off(chan, 60), on(chan, 60, 90)}}));
        ASSERT_FALSE(voiceinfo->Showing());
        ASSERT_TRUE(voiceinfo->mutev->Checked());
        row = 0x1FFFE & ~(chanset32{1} << chan);
        mem->clearSent();
        mp->arpseqtim2 = 7;
        step(w, 10, 2);
        EXPECT_EQ(sent(), std::vector<Bytes>{}) << "channel off in the Mix row";
        row = 0x1FFFE;
    }
}

// A step's note lights its count label only while the mode label names that walker, and its key
// only while the keyboard shows that walker's list.
TEST_F(RcAcc, StepsLightTheirCountLabelAndKeys)
{
    add(mp->mfsustst, 10, 60, true, 2);
    add(mp->ntrlst, 10, 60, true, 3);
    struct Case {
        L which;
        const char *mode;  // Label11
        TRadioButton *source;
        bool label, key;
    };
    const Case cases[] = {
        {L::AccMain, "A.Incl", PianoGraph->setacc, true, true},
        {L::AccMain, "A2.Incl", PianoGraph->setacc, false, true},
        {L::AccMain, "Incl", PianoGraph->setmain, false, false},
        {L::Dub, "A.Incl2", PianoGraph->setacc, true, true},
        {L::Dub, "A.Incl", PianoGraph->setacc2, true, false},
        {L::Acc2, "A2.Incl", PianoGraph->setacc2, true, true},
        {L::Acc2, "A.Incl", PianoGraph->setacc, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(name(c.which)) + " " + c.mode);
        start(c.which);
        resetlabels();
        mp->Label11->setCaption(c.mode);
        mp->keyplaying->setChecked(true);
        mp->Showloop->setChecked(false);
        c.source->setChecked(true);
        PianoGraph->playerpic = KeyboardPicture{};
        step(c.which, 10);
        const int chan = c.which == L::Acc2 ? 3 : 2;
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(chan, 60, 90)}));
        EXPECT_EQ(mp->llabs[10]->Font().Color() == clLime, c.label);
        EXPECT_EQ(rc->repeatkpslab.test(10), c.label);
        EXPECT_EQ(PianoGraph->playerpic.count, c.key ? 1 : 0);
        if (c.key) {
            EXPECT_EQ(PianoGraph->playerpic.boxes[0].pc, 1);
            EXPECT_EQ(PianoGraph->playerpic.boxes[0].slot, 4);
        }
        for (int pc = 1; pc <= 12; ++pc)
            for (int v = 3; v <= 6; ++v)
                EXPECT_FALSE(keypos[pc]->shown[v]) << "the redraw clears the lit flags";
    }
    // The keyboard's "Acc" source shows another list while its caption is not "Acc".
    start(L::AccMain);
    PianoGraph->setacc->setChecked(true);
    PianoGraph->setacc->setCaption("Lp");
    mp->keyplaying->setChecked(true);
    PianoGraph->playerpic = KeyboardPicture{};
    step(L::AccMain, 10);
    EXPECT_EQ(PianoGraph->playerpic.count, 0);
}

// Notes of one step at three labels: the last one stays lit, the others and the label lit before
// the step are back in the label colour without italics, all of them shown.
TEST_F(RcAcc, AStepLeavesItsLastNotesLabelLit)
{
    for (int t : {9, 10, 11})
        add(mp->mfsustst, t, 60 + t, true, 2);
    start(L::AccMain);
    resetlabels();
    for (TLabel *l : mp->llabs)
        l->setVisible(false);
    mp->Label11->setCaption("A.Incl");
    mp->lastl = 5;
    mp->llabs[5]->Font().setColor(clLime);
    mp->llabs[5]->Font().setStyle(TFontStyles{fsItalic, fsBold});
    step(L::AccMain, 10);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 69, 90), on(2, 70, 90), on(2, 71, 90)}));
    EXPECT_EQ(mp->lastl, 11);
    for (int k : {5, 9, 10, 11}) {
        SCOPED_TRACE(k);
        const bool lit = k == 11;
        EXPECT_EQ(mp->llabs[k]->Font().Color(), lit ? clLime : mp->labcolor);
        EXPECT_EQ(mp->llabs[k]->Font().Style().has(fsItalic), lit);
        EXPECT_EQ(mp->llabs[k]->Visible(), k != 5);
    }
    EXPECT_TRUE(mp->llabs[5]->Font().Style().has(fsBold)) << "the musician's choice stays";
}

// A chosen (bold) label takes the note's time for the count select; the 32nd label (bold and
// underlined) also selects the note.
TEST_F(RcAcc, AChosenLabelTakesTheNoteTime)
{
    add(mp->mfsustst, 10, 60, true, 2);
    add(mp->mfsustst, 64, 62, true, 2);
    struct Case {
        int at;
        TFontStyles style;
        int16_t cnt2;
        bool selects;
    };
    const Case cases[] = {
        {10, TFontStyles{fsBold}, 10, false},
        {10, TFontStyles{}, 1, false},
        {64, TFontStyles{fsBold, fsUnderline}, 64, true},
        {64, TFontStyles{fsBold}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        start(L::AccMain);
        resetlabels();
        for (midifpointer n = mp->mfsustst; n && n->link; n = n->link)
            n->proll = false;
        mp->repeatcnt2 = 1;
        mp->llabs[c.at % 32 == 0 ? 32 : c.at % 32]->Font().setStyle(c.style);
        step(L::AccMain, c.at);
        EXPECT_EQ(mp->repeatcnt2, c.cnt2);
        EXPECT_EQ(selfilter, c.selects);
        midifpointer n = c.at == 10 ? mp->mfsustst : mp->mfsustst->link;
        EXPECT_EQ(n->proll, c.selects);
    }
}

// "On-Point Acc=/#" with the keyboard's "Acc": every step of the Acc walker on the Main pattern
// arms the Acc repetition and fires its first pulse, also a step the Syncop filter keeps silent.
TEST_F(RcAcc, AccOnMainArmsTheOnPointAccPulse)
{
    add(mp->mfsustst, 10, 60, true, 2);
    struct Case {
        const char *name;
        std::function<void()> set;
        bool arms;
    };
    const Case cases[] = {
        {"both boxes", [] {}, true},
        {"a silent step", [] { Form4->st.sync.trigslowplr = 3; }, true},
        {"section Acc box", [this] { mp->sectionacc->setChecked(true); }, false},
        {"keyboard Acc off", [] { PianoGraph->acctrig->setChecked(false); }, false},
        {"MIDI input drives the pulses", [this] { rc->midiintrigacc = true; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(L::AccMain);
        mp->xtrigacc->setChecked(true);
        PianoGraph->acctrig->setChecked(true);
        mp->sectionacc->setChecked(false);
        rc->midiintrigacc = false;
        mp->sltdelayacc = mp->sltdelayacceco = mp->playdaccbool = false;
        mp->repaccspin->setValue(2);
        mp->repaccgo = false;
        mp->repaccvar = 5;
        c.set();
        const uint32_t calls = mp->pulsecalls[3];
        step(L::AccMain, 10);
        EXPECT_EQ(mp->repaccgo, c.arms);
        EXPECT_EQ(mp->repaccvar, c.arms ? 0 : 5);
        EXPECT_EQ(mp->pulsecalls[3] - calls, c.arms ? 1u : 0u) << "one On-Point Acc pulse";
        Form4->st.sync = slice::Syncop{};
        rc->midiintrigacc = false;
        mp->sectionacc->setChecked(false);
    }
}

// Slicing: each walker moves its played position into the slice its own slicer plays (the Main
// walker the player's Stay At slicing, the Acc walkers the Acc slicer's, the Acc2 walker the Acc2
// slicer's); another slicer's order leaves it alone.
TEST_F(RcAcc, EachWalkerSlicesWithItsOwnSlicer)
{
    // Slice order 2, 3 of 20-step sections: the first step enters section 2, 40 steps on.
    auto order = [](auto &s) {
        s.stayslice = true;
        s.stayar[1] = 2;
        s.stayar[2] = 3;
        s.stayset = (1u << 2) | (1u << 3);
        s.lpindex = 2;
        s.numinloop = 20;
        s.numinloopsr = s.numinloopsrtmp = 1;
        s.repslicecnt = 0;
        s.repslicenum = 0;
        s.repslicego = false;
        s.stayln.fill(0);
    };
    add(mp->mfsustst, 10, 60, true, 2);
    add(mp->mfsustst, 50, 62, true, 2);
    add(mp->ntrlst, 10, 60, true, 3);
    add(mp->ntrlst, 50, 62, true, 3);
    enum Slicer { player, acc, acc2 };
    struct Case {
        L which;
        Slicer slicer;
        int note;
    };
    const Case cases[] = {
        {L::AccMain, acc, 62},  {L::AccMain, player, 60}, {L::AccMain, acc2, 60},
        {L::Dub, acc, 62},      {L::Dub, player, 60},     {L::Acc2, acc2, 62},
        {L::Acc2, acc, 60},     {L::Acc2, player, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(name(c.which)) + " slicer " + std::to_string(int(c.slicer)));
        start(c.which);
        Form4->st = slice::State{};
        Form5->st = slice::State{};
        mp->stayslice = false;
        mp->stayset = 0;
        rc->repslice = rc->repsliceacc = rc->repsliceacc2 = 0;
        Form4->samSpin->setValue(8);  // (a change of the spin re-divides the slicer's sections)
        Form5->samSpin->setValue(8);
        if (c.slicer == player) {
            order(*mp);
        } else {
            order((c.slicer == acc ? static_cast<TSliceForm *>(Form4) : static_cast<TSliceForm *>(Form5))->st);
        }
        // Entering a slice of its own slicer runs the section Lp pulse under both "Lp" boxes.
        Form4->lp->setChecked(true);
        Form5->lp->setChecked(true);
        PianoGraph->onptLp->setChecked(true);
        mp->secrepv = -5;
        mp->mtimercnt = 33;
        mem->clearSent();
        step(c.which, 10);
        const int chan = c.which == L::Acc2 ? 3 : 2;
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(chan, c.note, 90)}));
        EXPECT_EQ(mp->secrepv, c.note == 62 ? (mp->repeatbool ? mp->accsftim : 33) : -5);
        PianoGraph->onptLp->setChecked(false);
        mp->stayslice = false;
        mp->stayset = 0;
    }
}

// "Acc R.C. Delay Count select": a note at a selected label alternates the walker's phase between
// 1 and 2 and moves its clock by the step sign; at another label the phase returns to its copy.
TEST_F(RcAcc, DelayCountAtSelectedLabels)
{
    add(mp->mfsustst, 10, 60, true, 2);
    add(mp->ntrlst, 10, 60, true, 3);
    struct Case {
        L which;
        bool item;
        int selected;  // the label in the walker's selection set
        int16_t before, copy, after;
        int clockmove;
    };
    const Case cases[] = {
        {L::AccMain, true, 10, 0, 0, 1, 1},  {L::AccMain, true, 10, 1, 0, 2, -1},
        {L::AccMain, true, 11, 2, 0, 0, 0},  {L::AccMain, false, 10, 0, 0, 0, 0},
        {L::Dub, true, 10, 0, 0, 1, 1},      {L::Acc2, true, 10, 0, 0, 1, 1},
        {L::Acc2, true, 10, 1, 0, 2, -1},    {L::Acc2, true, 12, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(name(c.which)) + " label " + std::to_string(c.selected) + " phase " +
                     std::to_string(c.before));
        start(c.which);
        const bool acc2 = c.which == L::Acc2;
        rc->seldelayacc = c.item;
        mp->ngp2 = 1;
        (acc2 ? rc->lastselacc2 : rc->lastselacc) = static_cast<int16_t>(c.selected);
        auto &set = acc2 ? rc->lastselaccset2 : rc->lastselaccset;
        set.reset();
        set.set(size_t(c.selected));
        int16_t &cnst = acc2 ? rc->dub2cnst : mp->dubcnst;
        (acc2 ? rc->dub2cnsttmp : mp->dubcnsttmp) = c.copy;
        int32_t &clock = acc2 ? mp->arpseqtim2 : mp->accsftim;
        if (acc2) {
            cnst = c.before;
            mp->arpseqtim2 = 40;
            step(c.which, 10);
        } else {
            step(c.which, 10, c.before);
        }
        const int32_t was = acc2 ? 40 : 4 + c.before;
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(acc2 ? 3 : 2, 60, 90)}));
        EXPECT_EQ(cnst, c.after);
        EXPECT_EQ(clock, was + c.clockmove);
        rc->seldelayacc = false;
        rc->lastselacc = rc->lastselacc2 = 0;
    }
}

// A right click on the Acc2 speed arrows toggles the Acc2 pattern's offset while it walks more
// than one point; the copy follows the offset either way.
TEST_F(RcAcc, Acc2SpeedRightClickTogglesTheOffset)
{
    struct Case {
        bool running;
        int16_t points, before, after;
    };
    const Case cases[] = {{true, 2, 0, 1}, {true, 2, 1, 0}, {true, 1, 0, 0}, {false, 3, 1, 1}};
    for (const Case &c : cases) {
        mp->repeatbooldub2 = c.running;
        rc->repeatkpscntdub2 = c.points;
        rc->dub2cnst = c.before;
        rc->dub2cnsttmp = 7;
        mp->acc2sfMouseUp(nullptr, mbRight, TShiftState{}, 0, 0);
        EXPECT_EQ(rc->dub2cnst, c.after) << c.running << " " << c.points << " " << c.before;
        EXPECT_EQ(rc->dub2cnsttmp, c.after);
    }
    mp->repeatbooldub2 = false;
    rc->repeatkpscntdub2 = 0;
    rc->dub2cnst = rc->dub2cnsttmp = 0;
}

}  // namespace
