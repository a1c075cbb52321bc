// The window controls of note order, the octave and rhythm-interrupt menus, the cycling
// effects and the tempo, channel and list-click controls: what each click writes.
#include "ArpFixture.h"

#include "songfile/SongSlots.h"

#include <functional>
#include <string>

namespace {
std::vector<int> notesOf(const TArpBase *w)
{
    std::vector<int> v;
    for (int r = 0; r < w->arparcnt && r < int(w->arprec.size()); ++r)
        v.push_back(w->arprec[size_t(r)].arpnotes);
    return v;
}
}  // namespace

TEST_F(ArpTest, OrderModeRotationAndReverse)
{
    TArpBase *w = ArpF3;
    w->sortUpDown->setPosition(3);
    load(w, {60, 62, 64, 65, 67});
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 67, 62, 65, 64}));
    w->sftspin->setValue(2);  // running: the records move one place per change
    EXPECT_EQ(notesOf(w), (std::vector<int>{67, 62, 65, 64, 60}));
    EXPECT_EQ(w->lastsftspin, 2);
    load(w, {60, 62, 64, 65, 67});
    EXPECT_EQ(notesOf(w), (std::vector<int>{62, 65, 64, 60, 67})) << "a load rotates by the spin";
    // Left release on the order: the new mode from the rising order, position kept.
    w->sortUpDown->setPosition(5);
    w->ArpTimer1Timer(nullptr);
    w->ArpTimer1Timer(nullptr);
    const int begg = w->begg;
    w->sortUpDownMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(w->sftspin->Value(), 0);
    EXPECT_EQ(notesOf(w), (std::vector<int>{62, 60, 65, 64, 67}));
    EXPECT_EQ(w->begg, begg);
    // Right release: back to the first position.
    w->sortUpDownMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(w->begg, w->firstbeg);
    EXPECT_EQ(w->timnum, 0);
    // Two notes: only the picture of the mode changes.
    load(w, {60, 67});
    w->sortUpDown->setPosition(2);
    w->sortUpDownMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(notesOf(w), (std::vector<int>{67, 60})) << "mode 5 swapped them at the load";
    EXPECT_EQ(w->sortlabs[7]->Font().Size(), w->sorttemps[12].size);

    // "Reverse" twice: code and direction back; "1 2" has no reverse.
    w->reverse->setChecked(true);
    EXPECT_EQ(w->cktagtemp, 321);
    EXPECT_EQ(w->f1r2, 2);
    w->reverse->setChecked(false);
    EXPECT_EQ(w->cktagtemp, 123);
    EXPECT_EQ(w->f1r2, 1);
    w->Arpone2->setChecked(true);
    w->reverse->setChecked(true);
    EXPECT_EQ(w->cktagtemp, 12);
    EXPECT_EQ(w->f1r2, 1);
}

TEST_F(ArpTest, OctMenuTicksAndEnables)
{
    TArpBase *w = ArpForm;
    // Before "Oct" is first checked the 1st and 2nd cycles already set their entries.
    EXPECT_TRUE(w->octcycle[1]->Enabled() && w->octcycle[2]->Enabled());
    EXPECT_FALSE(w->octcycle[3]->Enabled() || w->octcycle[4]->Enabled());
    w->octaveItemClick(1, 3);
    EXPECT_EQ(w->octs[1], 12);
    w->Octave->setChecked(true);
    EXPECT_EQ(w->octs[1], 0);
    EXPECT_EQ(w->octs[2], -12);
    EXPECT_TRUE(w->octitem[1][2]->Checked() && w->octitem[2][1]->Checked());
    EXPECT_FALSE(w->octitem[1][3]->Checked());
    EXPECT_TRUE(w->octitem[3][4]->Checked() && w->octitem[4][4]->Checked());
    EXPECT_TRUE(w->octcycle[3]->Enabled());
    EXPECT_FALSE(w->octcycle[4]->Enabled());
    w->octaveItemClick(3, 3);
    EXPECT_TRUE(w->octcycle[4]->Enabled());
    EXPECT_TRUE(w->octcycle[3]->Checked());
    w->octaveItemClick(4, 1);
    EXPECT_EQ(w->octs[4], -12);
    // "Not Used" on the 2nd: later entries end, the 3rd is disabled, the 4th keeps its state.
    w->octaveItemClick(2, 4);
    for (int e = 2; e <= 5; ++e)
        EXPECT_EQ(w->octs[e], -1) << e;
    EXPECT_FALSE(w->octcycle[2]->Checked());
    EXPECT_FALSE(w->octcycle[3]->Enabled());
    EXPECT_TRUE(w->octcycle[4]->Enabled());
    // Unchecking: all four disabled, offset 0, the later entries kept.
    w->octaveItemClick(2, 1);
    w->oct = 12;
    w->Octave->setChecked(false);
    for (int c = 1; c <= 4; ++c)
        EXPECT_FALSE(w->octcycle[c]->Enabled());
    EXPECT_EQ(w->oct, 0);
    EXPECT_EQ(w->octs[2], -12);
}

TEST_F(ArpTest, InterruptLabelsAndSpin)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->i1MouseUp(w->sortlabs[3], mbLeft, {}, 0, 0);
    EXPECT_EQ(w->lastsel, 3);
    EXPECT_EQ(w->ngp, 2);
    w->i1MouseUp(w->sortlabs[2], mbLeft, {}, 0, 0);
    EXPECT_EQ(w->lastsel, 0) << "the same button switches it off";
    w->i1MouseUp(w->sortlabs[3], mbLeft, {}, 0, 0);
    w->i1MouseUp(w->sortlabs[2], mbRight, {}, 0, 0);
    EXPECT_EQ(w->lastsel, 2);
    EXPECT_EQ(w->ngp, 3);
    // The spin: maximum 3 x P; above it 0; below 0 it becomes 0.
    w->rstchSpin->setValue(4);  // 4 mod (3 + 1) = 0: the interrupt moves on to position 3
    EXPECT_EQ(w->rstchSpin->MaxValue(), 9);
    EXPECT_EQ(w->lastsel, 3);
    EXPECT_EQ(w->ngp, 1);
    EXPECT_EQ(w->rststmp2, 4);
    w->rstchSpin->setValue(10);
    EXPECT_EQ(w->rstchSpin->Value(), 9) << "the spin itself keeps its maximum";
    // A shorter pattern lowers the maximum at the next change: a value above it becomes 0.
    w->pattern(12)->setChecked(true);
    w->rstchSpin->setValue(8);
    EXPECT_EQ(w->rstchSpin->Value(), 0);
    EXPECT_EQ(w->lastsel, 0);
    w->rstchSpin->setValue(-2);
    EXPECT_EQ(w->rstchSpin->Value(), 0);
}

TEST_F(ArpTest, EffectRowsTempoOverlayDelayAndCycleShape)
{
    TArpBase *w = ArpForm;
    // Tempo boxes at spin 49: the spin first moves to 48.
    w->arpspin->setValue(49);
    EXPECT_EQ(w->arptempoval, 1);
    w->effbox[TArpBase::rowTempo][3]->setChecked(true);
    EXPECT_EQ(w->arpspin->Value(), 48);
    EXPECT_EQ(w->arptempoval, 2);
    EXPECT_EQ(w->swtmp, 2001);
    w->effbox[TArpBase::rowTempo][1]->setChecked(true);
    w->arptempoval = 5;
    w->effbox[TArpBase::rowTempo][1]->setChecked(false);
    EXPECT_EQ(w->arptempoval, 5) << "another Tempo box still checked";
    w->effbox[TArpBase::rowTempo][3]->setChecked(false);
    EXPECT_EQ(w->arptempoval, 2);
    // With a Tempo code the spin cannot reach 49.
    w->effbox[TArpBase::rowTempo][2]->setChecked(true);
    w->swtmpoMouseUp(nullptr, mbMiddle, {}, 0, 0);
    w->swtmpoMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(w->tempadd, 3);
    w->arpspin->setValue(49);
    EXPECT_EQ(w->arpspin->Value(), 48);
    EXPECT_EQ(w->tempadd, 1);
    w->arpspinMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(w->tempadd, 2);
    w->arpspinMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(w->tempadd, 1);

    // Overlay label and shuffle spin.
    EXPECT_EQ(w->swshift->MaxValue(), 4);
    w->Label1MouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(w->Label1->Caption(), "Overlay2");
    EXPECT_EQ(w->swlo, 0);
    EXPECT_EQ(w->swhi, 2);
    w->Label1MouseUp(nullptr, mbMiddle, {}, 0, 0);
    w->swshift->setValue(4);
    EXPECT_EQ(w->swlo, 3);
    EXPECT_EQ(w->swhi, 4);
    w->swshift->setValue(-3);
    EXPECT_EQ(w->swshift->Value(), 0);
    // In "Arp1UArp2" an Overlay box zeroes Arp1's shuffle, not Arp3's.
    mp->swarp6 = true;
    w->swshift->setValue(2);
    w->effbox[TArpBase::rowOverlay][1]->setChecked(true);
    EXPECT_EQ(w->swshift->Value(), 0);
    ArpF2->swshift->setValue(2);
    ArpF2->effbox[TArpBase::rowOverlay][1]->setChecked(true);
    EXPECT_EQ(ArpF2->swshift->Value(), 2);
    mp->swarp6 = false;

    // Delay: phase and invert flag; at tempo 49 both stay off.
    w->arpspin->setValue(42);
    w->echo->setChecked(true);
    EXPECT_EQ(mp->f1md, 1);
    EXPECT_TRUE(mp->f1md1);
    w->echo->setChecked(false);
    w->effbox[TArpBase::rowTempo][2]->setChecked(false);
    w->arpspin->setValue(49);
    w->echo->setChecked(true);
    EXPECT_EQ(mp->f1md, 0);
    EXPECT_FALSE(mp->f1md1);
    w->echo->setChecked(false);
    // Merge spin: the phase goes to 0; the user's value is kept.
    mp->f1md = 2;
    w->rst2Spin->setValue(4);
    EXPECT_EQ(mp->f1md, 0);
    EXPECT_EQ(w->rststmp, 4);

    // "Cycle X" 2 with "<-->": 10 steps, shuffle maximum 9; back to 1 lowers the shuffle.
    w->cycnum->setValue(2);
    EXPECT_EQ(w->beatcnt, 10);
    w->swshift->setValue(7);
    w->cycnum->setValue(1);
    EXPECT_EQ(w->beatcnt, 5);
    EXPECT_EQ(w->swshift->Value(), 4);
    // "<-->" off with "Z" off: code and first position back.
    w->cktag = 321;
    w->cycleback->setChecked(false);
    EXPECT_EQ(w->cktag, 123);
    EXPECT_EQ(w->beatcnt, 3);
    w->cycleback->setChecked(true);
    w->z1->setChecked(true);
    w->cktag = 321;
    w->cycleback->setChecked(false);
    EXPECT_EQ(w->cktag, 321) << "with Z the code stays";
    w->z1->setChecked(false);
    EXPECT_EQ(w->cktag, 123) << "unchecking Z restores it";

    // Mute: unchecking lets the window sound at once.
    w->shutoff = true;
    w->Cycleonce->setChecked(true);
    EXPECT_TRUE(w->shutoff);
    w->Cycleonce->setChecked(false);
    EXPECT_FALSE(w->shutoff);
}

// Each handler that shortens the cycle pulls a shuffle beyond it back to the new maximum: the
// spin shows the maximum and the overlay widths are those of the maximum.
TEST_F(ArpTest, ShuffleBeyondAShorterCycleIsPulledBackAndShown)
{
    TArpBase *w = ArpForm;
    struct Case {
        const char *what;
        std::function<void()> prepare, shorten;
    };
    const Case cases[] = {
        {"Cycle X back to 1", [&] { w->cycnum->setValue(2); }, [&] { w->cycnum->setValue(1); }},
        {"an order button", [&] { w->cycnum->setValue(1); }, [&] { w->ArpUpClick(w->ArpUp); }},
        {"<--> off", [&] { w->cycnum->setValue(1); w->cycleback->setChecked(true); },
         [&] { w->cycleback->setChecked(false); }},
        {"Z off", [&] { w->cycnum->setValue(1); w->z1->setChecked(true); }, [&] { w->z1->setChecked(false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        w->swshift->setMaxValue(20);
        w->swshift->setValue(7);
        c.shorten();
        const int max = w->swshift->MaxValue();
        ASSERT_LT(max, 7);
        EXPECT_EQ(w->swshift->Text(), std::to_string(max));
        const int lo = w->swlo, hi = w->swhi;
        w->swshift->setValue(0);
        w->swshift->setValue(max);
        EXPECT_EQ(w->swlo, lo);
        EXPECT_EQ(w->swhi, hi);
    }
    w->cycleback->setChecked(true);
}

TEST_F(ArpTest, ChannelListAndMiddleClickControls)
{
    TArpBase *w = ArpF3;
    pg->Distarp1->setChecked(true);
    w->Chanspinalt->setValue(9);
    EXPECT_TRUE(w->chanalt);
    EXPECT_FALSE(w->Distarpok);
    load(w, {60});
    EXPECT_EQ(steps(w, 1), (std::vector<Bytes>{on(9, 60)}));
    w->listclk->setChecked(true);
    w->listclkMouseUp(nullptr, mbRight, {}, 0, 0);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(arpwindow(i)->listclk->Checked()) << i;
    mp->st = 17;
    w->FormMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(w->starp, 17);
    // Names the song file takes from the windows.
    w->swshift->setValue(1);
    EXPECT_EQ(songslots::arpFields().swshift2, 1);
    EXPECT_EQ(w->z1->Name(), "z3");
    EXPECT_EQ(ArpF2->z1->Name(), "z2");
    EXPECT_EQ(ArpF2->swshift->Name(), "swshift3");
}

TEST_F(ArpTest, OrderLabelsOfPositionsBeyondTheChordStayHidden)
{
    // The order table can name a position of an earlier, longer chord (a list row held while a
    // shorter chord arrives): its label hides instead of reading past the chord.
    TArpBase *w = ArpF3;
    load(w, {60, 62, 64});
    w->sortar[1] = 3;
    w->sortar[2] = 9;
    w->sortar[3] = 0;
    w->showlabels();
    EXPECT_TRUE(w->sortlabs[1]->Visible());
    EXPECT_EQ(w->sortlabs[1]->Font().Size(), w->sorttemps[std::clamp<int>(w->arprec[2].ord, 1, 12)].size);
    EXPECT_FALSE(w->sortlabs[2]->Visible());
    EXPECT_FALSE(w->sortlabs[3]->Visible());
    EXPECT_FALSE(w->sortlabs[4]->Visible());
    for (int i = 1; i <= 12; ++i)
        w->sortar[i] = static_cast<uint8_t>(i);
}
