// The slicers' Syncop filter on real Acc and Acc2 steps of Player 1's clock (exact bytes per
// tick), and the Mix rows after Player 1 stores into the Acc and Acc2 lists.
#include "player/PartBesideMain.h"

#include "editors/Slicers.h"
#include "common/WireModel.h"
#include "editors/voiceinfoUnit.h"

#include <map>
#include <set>
#include <string>

using mix::Colour;

namespace {
using TickBytes = std::map<int, std::vector<Bytes>>;  // tick (from 1) -> bytes of that tick

class SlicerPlay : public PlayerTest {
protected:
    void TearDown() override
    {
        mp->loopnums[17] = 0;
        acc2loop = 0;
        mp->msustain = mp->ntrlon = mp->storesavedntrl = false;
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        PlayerTest::TearDown();
    }
    // Acc (acc2 false) or Acc2 note-ons at times 1..n on channel 2, note 60 + time, their Mix
    // channel on, the part playing one step a tick beside a silent Main loop.
    void playpart(bool acc2, int n, chanset32 mixon = chanset32{1} << 2)
    {
        midifpointer l = acc2 ? mp->ntrlst : mp->mfsustst;
        for (int t = 1; t <= n; ++t)
            add(l, t, 60 + t, true, 2);
        startpart(acc2, 40, mixon);
    }
    // The Acc or Acc2 list as it stands, `len` ticks long, playing beside a silent Main loop.
    void startpart(bool acc2, int len, chanset32 mixon = chanset32{1} << 2)
    {
        playbesidemain(mp, acc2, len, mixon);
        mem->clearSent();
    }
    TickBytes run(int n) { return tickbytes(n); }
    static TickBytes at(std::initializer_list<int> ticks)
    {
        TickBytes m;
        for (int t : ticks)
            m[t] = {on(2, 60 + t, 90)};
        return m;
    }
    static void click(TButton *b, TSliceForm *f, TMouseButton mb)
    {
        if (b == f->Arpslow)
            f->ArpslowMouseUp(b, mb, {}, 0, 0);
        else if (b == f->arpshift)
            f->arpshiftMouseUp(b, mb, {}, 0, 0);
        else
            f->moffsetMouseUp(b, mb, {}, 0, 0);
    }
};
}  // namespace

// The buttons of each twin set the filter that its own part's step applies at the part's position.
TEST_F(SlicerPlay, SyncopThinsTheAccAndAcc2StepsOfARealTick)
{
    struct Click {
        int button;  // 0 Syncop, 1 Shift, 2 Offset
        TMouseButton mb;
    };
    struct Case {
        const char *name;
        std::vector<Click> clicks;
        TickBytes expect;
    };
    const std::vector<Case> cases{
        {"Syncop.0 plays all", {}, at({1, 2, 3, 4, 5, 6, 7, 8})},
        {"Syncop.1: even positions", {{0, mbLeft}}, at({2, 4, 6, 8})},
        {"Syncop.1 Shift: odd positions", {{0, mbLeft}, {1, mbLeft}}, at({1, 3, 5, 7})},
        {"Syncop.2 with remainder 0 kept, then 1", {{0, mbLeft}, {0, mbLeft}, {1, mbRight}, {1, mbLeft}},
         at({1, 3, 4, 6, 7})},
        {"right click back to Syncop.0", {{0, mbLeft}, {0, mbLeft}, {0, mbRight}}, at({1, 2, 3, 4, 5, 6, 7, 8})},
        // D alternates 1, 2 from one played note to the next: 1 plays (D 2), 2 skipped, 3 plays
        // (D 1), 4 plays (D 2), 5 plays ...
        {"Offset2 alternates the divisor", {{2, mbRight}}, at({1, 3, 4, 5, 6, 7, 8})},
    };
    for (bool acc2 : {false, true}) {
        TSliceForm *f = acc2 ? static_cast<TSliceForm *>(Form5) : static_cast<TSliceForm *>(Form4);
        TSliceForm *other = acc2 ? static_cast<TSliceForm *>(Form4) : static_cast<TSliceForm *>(Form5);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(acc2 ? "Acc2: " : "Acc: ") + c.name);
            reset();
            LayoutForm->NoteOn(60, 0, 1);
            playpart(acc2, 8);
            for (const Click &k : c.clicks)
                click(k.button == 0 ? f->Arpslow : k.button == 1 ? f->arpshift : f->moffset, f, k.mb);
            EXPECT_EQ(run(8), c.expect);
            // The other twin's filter leaves this part alone.
            if (c.clicks.empty()) {
                reset();
                LayoutForm->NoteOn(60, 0, 1);
                playpart(acc2, 8);
                click(other->Arpslow, other, mbLeft);
                EXPECT_EQ(run(8), c.expect);
            }
        }
    }
}

// The Acc filter touches only the channels of the Mix Acc row: with "Mute Blue Channels" off a
// channel outside mixchns2 still plays, unfiltered.
TEST_F(SlicerPlay, AccSyncopLeavesChannelsOutsideTheMixRowUnfiltered)
{
    voiceinfo->mutev->setChecked(false);
    playpart(false, 4, chanset32{1} << 5);  // channel 2 is not in the Acc row's set
    Form4->ArpslowMouseUp(Form4->Arpslow, mbLeft, {}, 0, 0);
    EXPECT_EQ(run(4), at({1, 2, 3, 4}));
}

// Player 1's Acc and Acc2 stores rebuild the Mix rows and turn the new channels blue; "Store
// Chans" leaves them silent and checks "Mute Blue Channels", "Add" keeps them sounding.
TEST_F(SlicerPlay, StoresIntoAccAndAcc2TurnTheMixRowsBlue)
{
    voiceinfo->Show();
    voiceinfo->mutev->setChecked(false);
    playMain({{0, 60, 1}, {2, 60, 0}, {4, 64, 1}, {6, 64, 0}}, 16, 3);
    add(mainst, 1, 67, true, 5);
    add(mainst, 3, 67, false, 5);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->proll = true;
    mp->chansused = mp->chanset = mix::bit(3) | mix::bit(5);
    const chanset32 both = mix::bit(3) | mix::bit(5);
    auto row = [&](mix::RowId r) {
        std::vector<Colour> v;
        for (int c : {1, 3, 5})
            v.push_back(voiceinfo->m.row(r).colour[c]);
        return v;
    };
    const std::vector<Colour> blue35{Colour::gray, Colour::blue, Colour::blue};

    mp->samechansClick(nullptr);
    mp->samechansMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(row(mix::accrow), blue35) << "Store Chans";
    EXPECT_EQ(voiceinfo->mixchns2, 0u);
    EXPECT_EQ(mp->chans2used, both);
    EXPECT_TRUE(voiceinfo->mutev->Checked());

    voiceinfo->mixchns2 = 0;
    mp->AddChnnMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(row(mix::accrow), blue35) << "Add";
    EXPECT_EQ(voiceinfo->mixchns2, both) << "Add leaves every Acc channel on";

    voiceinfo->reset3Click(nullptr);
    voiceinfo->mutev->setChecked(false);  // else the Main row's blue channels are not copied
    mp->ntrlstoreClick(nullptr);
    EXPECT_EQ(row(mix::acc2row), blue35) << "Acc2 S click";
    EXPECT_EQ(voiceinfo->mixchns3, 0u);
    EXPECT_EQ(mp->chanset3, both);
    mp->ntrlstoreMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(row(mix::acc2row), blue35) << "Acc2 S release";
    EXPECT_EQ(voiceinfo->mixchns3, 0u);
    // The middle release copies the selected notes and rebuilds the row: they sound.
    mp->ntrlstoreMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_EQ(row(mix::acc2row), (std::vector<Colour>{Colour::gray, Colour::yellow, Colour::yellow}));
    EXPECT_EQ(voiceinfo->mixchns3, both);
}

// With the activity display on, an Acc note-on underlines its channel's Acc label.
TEST_F(SlicerPlay, AccNoteOnUnderlinesItsMixLabel)
{
    voiceinfo->f2 = true;
    playpart(false, 2);
    run(1);
    EXPECT_TRUE(voiceinfo->m.row(mix::accrow).style[2] & mix::underline);
    EXPECT_FALSE(voiceinfo->m.row(mix::accrow).style[3] & mix::underline);
    voiceinfo->f2 = false;
}

// The Acc2 row shows its own activity: its label is underlined from a note-on to its note-off,
// and the other rows' labels stay as they were.
TEST_F(SlicerPlay, Acc2NoteUnderlinesItsMixLabelUntilItsNoteOff)
{
    voiceinfo->f3 = true;
    add(mp->ntrlst, 1, 61, true, 2);
    add(mp->ntrlst, 3, 61, false, 2);
    startpart(true, 40);
    auto marked = [](mix::RowId r) { return (voiceinfo->m.row(r).style[2] & mix::underline) != 0; };
    run(2);
    EXPECT_TRUE(marked(mix::acc2row)) << "after the note-on";
    EXPECT_FALSE(marked(mix::accrow));
    EXPECT_FALSE(marked(mix::mainrow));
    run(4);
    EXPECT_FALSE(marked(mix::acc2row)) << "after the note-off";
    voiceinfo->f3 = false;
}

// The slicer window's small rules: "Sections Div", the design visibility of the snap arrows per
// twin, "Section" rebuilding on any button, the end of a right-drag keeping the picks, and a step
// span of at least 1 for sections shorter than 4 ticks.
TEST_F(SlicerPlay, SlicerCaptionsPicksSectionRebuildAndShortSections)
{
    for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
        SCOPED_TRACE(f->Caption());
        EXPECT_EQ(f->Label12->Caption(), "Sections Div");
        // Order 3, 0, 2 written by hand: a middle release on "Section" rebuilds set and count.
        f->st.stayar[1] = 3;
        f->st.stayar[3] = 2;
        f->st.lpindex = 0;
        f->st.stayset = 0;
        f->loopLabeMouseUp(f->loopLabe, mbMiddle, {}, 0, 0);
        EXPECT_EQ(f->st.lpindex, 2);
        EXPECT_EQ(f->st.stayset, (1u << 3) | (1u << 2));
        // A right release over a label ends the drag and keeps the pick; one on the window clears it.
        f->llabs[2]->Font().setStyle({fsBold, fsUnderline});
        selfilter = true;
        f->Mousedn = true;
        f->lMouseUp(f->llabs[2], mbRight, {}, 0, 0);
        EXPECT_FALSE(f->Mousedn);
        EXPECT_TRUE(f->llabs[2]->Font().Style().has(fsBold));
        EXPECT_TRUE(selfilter);
        f->FormMouseUp(mbRight);
        EXPECT_FALSE(f->llabs[2]->Font().Style().has(fsBold));
        EXPECT_FALSE(selfilter);
    }
    // Only the Acc twin starts with its snap arrows hidden.
    {
        TForm4 acc;
        TForm5 acc2;
        EXPECT_FALSE(acc.snapupdn->Visible());
        EXPECT_TRUE(acc2.snapupdn->Visible());
    }

    // A part of 8 ticks in 4 sections: sections of 2 ticks, a step span of 1, not 0.
    playpart(false, 2);
    mp->loopnums[17] = 8;
    Form4->samSpin->setValue(4);
    Form4->StayAtLp->setChecked(true);
    Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
    ASSERT_TRUE(Form4->st.stayslice);
    EXPECT_EQ(Form4->st.numinloop, 2);
    EXPECT_EQ(Form4->st.numinloopsr, 1);
}

// Slicing the Acc or Acc2 loop while it plays, sections 1 and 3 in turn: a note whose note-off
// lies in section 2, which the order skips, ends when its slice ends instead of sounding on until
// the order comes back; one whose note-off lies in section 3 ends at the jump too, and its
// note-off met there is not sent again. Each strike ends once.
TEST_F(SlicerPlay, SlicedSectionsLeaveNoNoteHanging)
{
    for (bool acc2 : {false, true}) {
        SCOPED_TRACE(acc2 ? "Acc2" : "Acc");
        reset();
        TSliceForm *f = acc2 ? static_cast<TSliceForm *>(Form5) : static_cast<TSliceForm *>(Form4);
        midifpointer l = acc2 ? mp->ntrlst : mp->mfsustst;
        add(l, 2, 60, true, 2);
        add(l, 5, 62, true, 2);
        add(l, 30, 60, false, 2);  // in section 2
        add(l, 50, 64, true, 2);
        add(l, 55, 62, false, 2);  // in section 3
        add(l, 60, 64, false, 2);
        startpart(acc2, 96);
        ASSERT_TRUE(acc2 ? mp->ntrlon : mp->msustain);
        const int32_t &pos = acc2 ? mp->mtimercntntrl : mp->mtimercnt2;
        f->samSpin->setValue(4);
        f->StayAtLp->setChecked(true);
        f->atloopSpin->setValue(1);
        f->StayAtLpMouseUp(f->StayAtLp, mbRight, {}, 0, 0);
        f->lMouseUp(f->llabs[3], mbLeft, {}, 0, 0);
        ASSERT_EQ(f->st.lpindex, 2);
        WireModel::Keys s;
        std::map<int, int> strikes, endings;  // by note
        int hung = 0, jumps = 0, last = pos;
        for (int i = 0; i < 400; ++i) {
            mem->clearSent();
            tick();
            const std::vector<Bytes> b = sent();
            // A note-off in the tick of the note's own note-on is the re-strike's, not an ending.
            std::set<int> struck;
            for (const Bytes &m : b)
                if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0 && (m[0] & 0x0F) == 1)
                    struck.insert(m[1]), ++strikes[m[1]];
            for (const Bytes &m : b)
                if (m.size() == 3 && (m[0] & 0x0F) == 1 &&
                    ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0)) && !struck.count(m[1]))
                    ++endings[m[1]];
            s = WireModel::after(b, s, WireModel::EndsNothing);
            // Section 3 plays only notes 64 and the note-off of 62: 60 sounding there has lost
            // its note-off.
            if (s.count({2, 60}) && pos >= 48 && pos < 72)
                ++hung;
            jumps += pos < last;
            last = pos;
        }
        EXPECT_GE(jumps, 4) << "the order walked";
        EXPECT_EQ(hung, 0);
        for (int note : {60, 62, 64}) {
            SCOPED_TRACE(note);
            EXPECT_GE(strikes[note], 2);
            // The last strike may still sound.
            EXPECT_GE(endings[note], strikes[note] - 1);
            EXPECT_LE(endings[note], strikes[note]);
        }
        f->FormClose(nullptr);
        f->StayAtLp->setChecked(false);
    }
}
