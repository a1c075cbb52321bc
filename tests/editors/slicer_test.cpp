// The two section slicer windows on the running program: what they write into Player 1, the
// label clicks, init of each twin, Close and the Syncop buttons.
#include "player/PlayerFixture.h"

#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"

namespace {
// Both twins run the same checks on different loops: 400 ticks for the Acc slicer and 800 for the
// Acc2 one. With "Sections Div" at 4 the sections are 100 and 200 ticks long, so a twin that wrote
// its range into the other's variables would show up.
class SlicerTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        mp->loopnums[17] = 400;
        acc2loop = 800;
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)})
            f->samSpin->setValue(4);
    }
    void TearDown() override
    {
        mp->loopnums[17] = 0;
        acc2loop = 0;
        PlayerTest::TearDown();
    }
    // The order is 1-based: lpindex is both the count and the last used slot, so slot 0 is not
    // read.
    static std::vector<int> order(const TSliceForm &f)
    {
        std::vector<int> v;
        for (int k = 1; k <= f.st.lpindex; ++k)
            v.push_back(f.st.stayar[k]);
        return v;
    }
    // The box has to be checked before the right mouse-up. That click toggles, so calling this
    // again on a slicing window would stop it. The order starts with the section atloopSpin shows.
    static void startslicing(TSliceForm &f)
    {
        f.StayAtLp->setChecked(true);
        f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
    }
    // llabs is indexed by section number. A left click adds or removes the section, a middle click
    // picks its notes.
    static void clicklabel(TSliceForm &f, int s, TMouseButton b = mbLeft)
    {
        f.lMouseUp(f.llabs[s], b, {}, 0, 0);
    }
};
}  // namespace

TEST_F(SlicerTest, StayAtWritesTheRangeAndSwitchesThePartOn)
{
    // The pointers lead to the Player 1 variables each twin drives, so one loop body can check
    // both. The section field is the expected length in ticks: 400 / 4 and 800 / 4.
    struct Case {
        TSliceForm *f;
        uint16_t *from, *to;
        bool *playing, *paused;
        int section;
        TButton *playButton;
    } cases[] = {{Form4, &mp->accloopfromvar, &mp->acclooptovar, &mp->msustain, &mp->accpause, 100, mp->playsust},
                 {Form5, &mp->acc2loopfromvar, &mp->acc2looptovar, &mp->ntrlon, &mp->acc2pause, 200, mp->ntrlplay}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f->Caption());
        *c.paused = true;
        // The pause flag and the caption start opposite to what is expected, so the checks below
        // can't pass on leftover values.
        c.playButton->setCaption("Off");
        c.f->StayAtLp->setChecked(true);
        EXPECT_EQ(c.f->st.numinloop, c.section);
        EXPECT_EQ(c.f->atloopSpin->Value(), 1);
        EXPECT_EQ(c.f->atloopSpin->MaxValue(), 4);
        EXPECT_EQ(*c.from, 0);
        EXPECT_EQ(*c.to, c.section);
        EXPECT_TRUE(*c.playing);
        EXPECT_FALSE(*c.paused);
        EXPECT_EQ(c.playButton->Caption(), "On");  // Player 1 shows the part playing
        EXPECT_TRUE(c.f->stayat());
        // A "Sections Div" change while not slicing moves Player 1's range to the new section.
        c.f->atloopSpin->setValue(2);
        // Eight sections halve the length. For Acc, section 2 moves from 100..200 to 50..100, so
        // the new end equals the old section length; for Acc2 it becomes 100..200.
        c.f->samSpin->setValue(8);
        EXPECT_EQ(c.f->st.numinloop, c.section / 2);
        EXPECT_EQ(*c.from, c.section / 2);
        EXPECT_EQ(*c.to, c.section);
        c.f->StayAtLp->setChecked(false);
        EXPECT_FALSE(c.f->st.stayslice);
        EXPECT_FALSE(c.f->snapupdn->Visible());
    }
}

TEST_F(SlicerTest, RightClickStartsSlicingWithTheCurrentSection)
{
    // Label clicks change the order only while the Acc part is on; the end of this test switches
    // it off to show that.
    mp->msustain = true;
    Form4->StayAtLp->setChecked(true);
    Form4->atloopSpin->setValue(3);
    Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
    EXPECT_TRUE(Form4->st.stayslice);
    EXPECT_EQ(order(*Form4), std::vector<int>{3});
    EXPECT_TRUE(Form4->snapupdn->Visible());
    EXPECT_TRUE(Form4->llabs[4]->Visible());
    EXPECT_FALSE(Form4->llabs[5]->Visible());
    EXPECT_TRUE(Form4->lengths[0]->Visible());
    EXPECT_EQ(Form4->st.repslicenum, 1);
    // Label clicks add and remove while the part plays; a new section is played next.
    clicklabel(*Form4, 1);
    // Makes section 3, in slot 1, the playing one. Section 2 then goes into slot 2 and pushes
    // section 1 to slot 3.
    Form4->st.curlp = 1;
    clicklabel(*Form4, 2);
    EXPECT_EQ(order(*Form4), (std::vector<int>{3, 2, 1}));
    clicklabel(*Form4, 2);
    EXPECT_EQ(order(*Form4), (std::vector<int>{3, 1}));
    mp->msustain = false;
    clicklabel(*Form4, 4);
    EXPECT_EQ(order(*Form4), (std::vector<int>{3, 1})) << "nothing while the Acc part is off";
    // A second right click stops slicing and hides the labels.
    Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
    EXPECT_FALSE(Form4->st.stayslice);
    EXPECT_FALSE(Form4->llabs[1]->Visible());
}

TEST_F(SlicerTest, LengthAndDirectionClicks)
{
    mp->msustain = true;
    startslicing(*Form4);  // order: 1
    // The length goes to the section atloopSpin shows, provided that section is in the order.
    Form4->lengthClick(slice::third);
    EXPECT_EQ(Form4->st.stayln[1], slice::third);
    Form4->atloopSpin->setValue(2);  // not in the order: nothing
    Form4->lengthClick(slice::half);
    EXPECT_EQ(Form4->st.stayln[2], slice::whole);
    // These start away from their expected values, so the click on bounce has to reset the dub
    // repeat to 1 and clear the Z phase.
    mp->repeatbooldub = true;
    mp->repeatpatdub = 4;
    Form4->st.swv2bool = true;
    Form4->directionClick(slice::Dir::bounce);
    EXPECT_EQ(mp->repeatpatdub, 1);
    EXPECT_FALSE(Form4->st.swv2bool);
    EXPECT_TRUE(Form4->st.swv);
    EXPECT_EQ(Form4->st.curlp, 1);
    EXPECT_EQ(Form4->dirs[3]->Font().Color(), clLime);
    EXPECT_EQ(Form4->dirs[1]->Font().Color(), mp->labcolor);
    mp->repeatbooldub = false;
    // The Acc2 twin keeps the Z phase.
    Form5->st.swv2bool = true;
    Form5->directionClick(slice::Dir::zigzag);
    EXPECT_TRUE(Form5->st.swv2bool);
    EXPECT_TRUE(Form5->st.swv2);
}

TEST_F(SlicerTest, InitOfEachTwinAndClose)
{
    // Both parts must be on, or the label clicks below could be ignored and the orders would stay
    // at one section.
    mp->msustain = mp->ntrlon = true;
    for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
        startslicing(*f);
        clicklabel(*f, 2);
        ASSERT_EQ(order(*f).size(), 2u);
    }
    // The twins differ here: init leaves a slicing Acc2 window alone, but empties the Acc order
    // and unchecks its box.
    Form5->init();
    EXPECT_EQ(order(*Form5).size(), 2u) << "the Acc2 slicer keeps its order while slicing";
    Form4->init();
    EXPECT_TRUE(order(*Form4).empty());
    EXPECT_FALSE(Form4->StayAtLp->Checked());
    // The "Acc2 Slice" button of the Acc slicer opens the Acc2 one.
    Form4->sButton1Click(nullptr);
    EXPECT_TRUE(Form5->Showing());

    // Syncop, a bold label and a note length are set first, so that Close has something to undo.
    Form5->ArpslowMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_TRUE(voiceinfo->syncop);
    Form5->llabs[2]->Font().setStyle(TFontStyles{fsBold});
    Form5->slicenl->setValue(5);
    Form5->Close();
    EXPECT_FALSE(Form5->st.stayslice);
    EXPECT_FALSE(Form5->StayAtLp->Checked());
    EXPECT_EQ(Form5->Arpslow->Caption(), "Syncop.0");
    EXPECT_FALSE(voiceinfo->syncop);
    EXPECT_FALSE(Form5->arpshift->Enabled());
    EXPECT_EQ(Form5->slicenl->Value(), 0);
    EXPECT_TRUE(Form5->llabs[2]->Font().Style().empty());
    EXPECT_EQ(Form5->st.snapupdnv, 0);
}

TEST_F(SlicerTest, SyncopButtonsCaptionsAndTheTwinsButton)
{
    TForm4 &f = *Form4;
    // Each left click raises the divisor by one from 1, and the caption shows the divisor less
    // one: two clicks give divisor 3 and "Syncop.2".
    f.ArpslowMouseUp(nullptr, mbLeft, {}, 0, 0);
    f.ArpslowMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(f.Arpslow->Caption(), "Syncop.2");
    EXPECT_TRUE(f.arpshift->Enabled());
    // With divisor 3 the remainder steps from 0 to 1; it would return to 0 only on reaching 3.
    f.arpshiftMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(f.st.sync.trigslowrem, 1);
    f.modsyncplrClick(nullptr);
    EXPECT_EQ(f.modsyncplr->Caption(), "/");
    f.modsyncplrMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(f.modsyncplr->Caption(), "\\");
    f.moffsetMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(f.moffset->Caption(), "Offset2");
    f.ArpslowMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(f.Arpslow->Caption(), "Syncop.0");
    // The flag lives in voiceinfo and both slicers write it, so it has to fall when the divisor
    // goes back to 1.
    EXPECT_FALSE(voiceinfo->syncop);
    // Player 1's Stop clears the Acc slicer's filter.
    mp->stopstoreplayClick(nullptr);
    EXPECT_FALSE(f.st.sync.swgbplr);
    EXPECT_FALSE(f.st.sync.srpt2plr);
    EXPECT_EQ(f.modsyncplr->Caption(), "=");

    // "Sync" of the Acc2 slicer puts the Acc2 position on the Main one.
    mp->mtimercnt = 37;
    // The same handler name does another job in each twin: in the Acc slicer it opens the Acc2
    // window, here it copies the position.
    Form5->sButton1Click(nullptr);
    EXPECT_EQ(mp->mtimercntntrl, 37);
    // Note length: the Acc slicer hands it to Player 1 under Acc Repeat Count.
    mp->repeatboolacc = true;
    f.slicenl->setValue(7);
    EXPECT_EQ(mp->durv3, 7);
    f.slicenl->setValue(-3);
    EXPECT_EQ(f.slicenl->Value(), 0);
    mp->repeatboolacc = false;
}

TEST_F(SlicerTest, MiddleClickPicksTheSectionsNotes)
{
    mp->msustain = true;
    // The old list is freed before its head is overwritten, since nothing else here would still
    // reach its nodes.
    freelist(mp->mfsustst);
    mp->mfsustst = newnode();
    // A separate cursor moves along as notes are added, while mfsustst stays on the first note,
    // which the checks below walk from.
    midifpointer a = mp->mfsustst;
    // With 100-tick sections, tick 10 lies in section 1 and ticks 150 and 160 in section 2. The
    // notes thus differ in section or in channel, and only the second matches both.
    add(a, 10, 60, true, 2);
    add(a, 150, 62, true, 2);
    add(a, 160, 64, true, 3);
    // One bit per channel: 1 << 2 lets in channel 2 alone.
    voiceinfo->mixchns2 = 1u << 2;
    PianoGraph->setacc->setChecked(true);
    startslicing(*Form4);
    clicklabel(*Form4, 2);
    clicklabel(*Form4, 2, mbMiddle);
    EXPECT_EQ(Form4->labselnum, 2);
    EXPECT_FALSE(mp->mfsustst->proll);
    EXPECT_TRUE(mp->mfsustst->link->proll);
    EXPECT_FALSE(mp->mfsustst->link->link->proll) << "channel 3 is not in the Acc row's set";
    EXPECT_TRUE(selfilter);
    clicklabel(*Form4, 2, mbMiddle);  // again: undone
    EXPECT_FALSE(selfilter);
    // The Main row is chosen and the filter switched off again, so that neither choice carries
    // over into a later test.
    PianoGraph->setmain->setChecked(true);
    selfilter = false;
}
