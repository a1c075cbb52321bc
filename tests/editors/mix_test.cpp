// The Mix window on the running program: row clicks and the players' sets, resets, moves,
// delete and undo, keys, wheel pacing, the MIDI it sends and a real tick with blue channels.
#include "player/PartBesideMain.h"
#include "player/PlayerFixture.h"

#include "arps/Arp.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "common/PlayedEdit.h"
#include "editors/voiceinfoUnit.h"
#include "player/ChanMerge.h"
#include "player/PlayerLinkControls.h"
#include "player2/ZPlayerUnit.h"

using mix::Colour;

namespace {
class MixTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        vi = voiceinfo;
        vi->Show();
    }
    Colour colour(mix::RowId r, int c) const { return vi->m.row(r).colour[c]; }
    // Channel 1 and 2 notes, channel 4 notes, playing; the Main row reset from them.
    void playThree()
    {
        midifpointer l = mp->mf12st;
        add(l, 0, 60, true, 1, 100);
        add(l, 4, 60, false, 1, 64);
        add(l, 0, 67, true, 2, 100);
        add(l, 6, 67, false, 2, 50);
        add(l, 2, 72, true, 4, 100);
        add(l, 8, 72, false, 4, 40);
        mainst = l;
        mainloop = 16;
        storeplay = true;
        for (midifpointer n = mainst; n->link; n = n->link)
            n->midimoveud = true;
        vi->voiceinfookClick(nullptr);
        mem->clearSent();
    }
    std::vector<int> chansOf(int note)
    {
        std::vector<int> v;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            if (n->midinum == note)
                v.push_back(n->midichan);
        return v;
    }
    Tvoiceinfo *vi = nullptr;
};
}  // namespace

TEST_F(MixTest, MainClickCyclesYellowBlueAndKeepsThePlayersSets)
{
    // Gray -> yellow -> blue -> yellow; "Select Yellow Channels" follows the colours.
    vi->selchans->setChecked(true);
    mp->chanset = mp->chansused = (1u << 3) | (1u << 5);
    vi->mainClick(3);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::yellow);
    EXPECT_TRUE(chanHas(vi->mixchns, 3));
    EXPECT_FALSE(vi->Vmute);
    vi->mainClick(3);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::blue);
    EXPECT_FALSE(chanHas(vi->mixchns, 3));
    EXPECT_TRUE(vi->Vmute);
    EXPECT_FALSE(chanHas(mp->chanset, 3));
    EXPECT_EQ(mp->chanplay, 5);  // the lowest channel left
    vi->mainClick(3);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::yellow);
    EXPECT_TRUE(chanHas(mp->chanset, 3));
    EXPECT_EQ(mp->chanplay, 3);
    EXPECT_EQ(vi->main[3]->Color(), clYellow);
    EXPECT_EQ(vi->main[3]->Font().Color(), clBlack);
}

TEST_F(MixTest, ChannelTenSwitchesPlay10OnlyWithSelectYellow)
{
    mp->play10 = true;
    vi->mainClick(10);
    vi->mainClick(10);  // blue
    EXPECT_TRUE(mp->play10);
    vi->selchans->setChecked(true);
    vi->mainClick(10);  // yellow
    EXPECT_TRUE(mp->play10);
    vi->mainClick(10);  // blue
    EXPECT_FALSE(mp->play10);
}

TEST_F(MixTest, ActivePlayerTwoTakesTheRowSets)
{
    vi->selchans->setChecked(true);
    zmidiplayer->chanset = zmidiplayer->chansused = 1u << 2;
    const chanset32 p1 = mp->chanset;
    p2active = true;
    vi->mainClick(6);
    EXPECT_TRUE(chanHas(zmidiplayer->chanset, 6));
    EXPECT_EQ(zmidiplayer->chanplay, 2);
    vi->mainClick(6);
    EXPECT_FALSE(chanHas(zmidiplayer->chanset, 6));
    EXPECT_EQ(mp->chanset, p1);
    p2active = false;
}

TEST_F(MixTest, ResetColoursUsedChannelsAndMutedLastNotesBlue)
{
    midifpointer l = mp->mf12st;
    add(l, 0, 60, true, 1);
    add(l, 2, 0, true, 3);  // a muted note-on: blue, but in mixchns
    add(l, 3, 50, true, 5);
    add(l, 40, 62, true, 7);  // beyond the loop
    mainst = l;
    mainloop = 16;
    vi->voiceinfookClick(nullptr);
    EXPECT_EQ(colour(mix::mainrow, 1), Colour::yellow);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::blue);
    EXPECT_EQ(colour(mix::mainrow, 5), Colour::yellow);
    EXPECT_EQ(colour(mix::mainrow, 7), Colour::gray);
    EXPECT_EQ(vi->mixchns, (1u << 1) | (1u << 3) | (1u << 5));
    EXPECT_EQ(mp->chanset, (1u << 1) | (1u << 3) | (1u << 5));  // the channel spin shows 0
    EXPECT_EQ(PianoGraph->trigchans, (1u << 1) | (1u << 5));
    EXPECT_TRUE(mp->porig.has(60) && mp->porig.has(84) && mp->porig.has(38));
}

TEST_F(MixTest, BlueClickReleasesTheChannelsNoteOffsThenAllNotesOff)
{
    playThree();
    mp->mainnotes.strike(67, 100, 2);  // the loop sounds channel 2's note
    startRecording();
    mem->clearSent();
    vi->mainClick(2);  // yellow -> blue
    const auto out = sent();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], (Bytes{0x81, 67, 0}));
    // then the sweep of every note but channel 10
    EXPECT_EQ(out[1], off(1, 20));
    EXPECT_EQ(out.back(), off(16, 120));
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].note, 67);
    EXPECT_EQ(r[0].chan, 2);
    EXPECT_FALSE(r[0].on);
}

TEST_F(MixTest, BlueClickEndsTheTriggerNotesAndRecordsThemUnlessAMelodicItemIsChecked)
{
    TPianoGraph *kb = PianoGraph;
    struct Case {
        TMenuItem *item;
        bool recorded;
    };
    for (const Case c : {Case{nullptr, true}, Case{kb->FollowOnPoint, false}, Case{kb->AccFollowOnPoint, false},
                         Case{kb->MainandAcc, false}}) {
        SCOPED_TRACE(c.item ? c.item->Caption() : "no item");
        playThree();
        kb->trigaccf = true;
        kb->nmset.clear();
        kb->nmset.add(50);
        kb->nmset.add(55);
        for (int n : {50, 55})
            mp->trignotes.strike(n, 90, 2);  // the trigger sounds them on channel 2
        if (c.item)
            c.item->setChecked(true);
        startRecording();
        mem->clearSent();
        vi->mainClick(2);  // yellow -> blue
        const auto out = sent();
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[0], (Bytes{0x81, 50, 0}));
        EXPECT_EQ(out[1], (Bytes{0x81, 55, 0}));
        EXPECT_EQ(rows().size(), c.recorded ? 2u : 0u);
        if (c.item)
            c.item->setChecked(false);
        kb->trigaccf = false;
        kb->nmset.clear();
    }
}

TEST_F(MixTest, RealTickLeavesBlueChannelsSilent)
{
    playThree();
    mp->buttnon = 1;
    vi->mainClick(2);  // blue
    mem->clearSent();
    mp->mtimercnt = 0;
    std::vector<Bytes> ons;
    for (int i = 0; i < 40; ++i) {
        tick();
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                ons.push_back(b);
        mem->clearSent();
    }
    bool ch1 = false, ch2 = false;
    for (const Bytes &b : ons) {
        ch1 = ch1 || b[0] == 0x90;
        ch2 = ch2 || b[0] == 0x91;
    }
    EXPECT_TRUE(ch1) << "a yellow channel plays";
    EXPECT_FALSE(ch2) << "a blue channel is silent";
}

TEST_F(MixTest, RightSelectThenClickMovesTheChannel)
{
    playThree();
    vi->labelMouseDown(mix::mainrow, 4, mbRight, 0);
    vi->labelMouseUp(mix::mainrow);
    EXPECT_TRUE(vi->selected);
    vi->mainClick(6);
    EXPECT_EQ(chansOf(72), (std::vector<int>{6, 6}));
    EXPECT_EQ(colour(mix::mainrow, 6), Colour::yellow);
    EXPECT_EQ(colour(mix::mainrow, 4), Colour::gray);
    EXPECT_TRUE(chanHas(vi->mixchns, 6));
    EXPECT_FALSE(chanHas(vi->mixchns, 4));
    EXPECT_FALSE(vi->selected);
    // A move from a gray channel changes nothing but still silences.
    vi->labelMouseDown(mix::mainrow, 9, mbRight, 0);
    mem->clearSent();
    vi->mainClick(1);
    EXPECT_EQ(chansOf(60), (std::vector<int>{1, 1}));
    EXPECT_EQ(sent().size(), 1515u);
}

// A channel moved while its notes sound: the notes end on the channel they started on,
// drums and the lowest notes too (the all-notes-off sweep misses them); the others end at
// their own note-offs.
TEST_F(MixTest, MovingASoundingChannelLeavesNoNoteHanging)
{
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    for (int source : {10, 3}) {
        SCOPED_TRACE(source);
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        for (auto [note, chan] : {std::pair{36, 10}, {15, 3}, {60, 1}})
            for (bool on : {true, false})
                add(mp->mf12st, on ? 1 : 8, note, on, chan);
        playMain({}, 16);
        mp->mtimercnt = 0;
        vi->voiceinfookClick(nullptr);
        const PlayedEdit r = playedit(loop, 4, 12, [&] {
            vi->labelMouseDown(mix::mainrow, source, mbRight, 0);
            vi->labelMouseUp(mix::mainrow);
            vi->mainClick(11);
        });
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        ASSERT_TRUE(r.before.count({source, source == 10 ? 36 : 15}));
        for (midifpointer p = mainst; p->link; p = p->link)
            ASSERT_NE(p->midichan, source) << "moved";
        for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
            EXPECT_NE(c, source) << n;
        EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
    }
}

// What a move or a mute of a sounding channel cuts ends through the Main loop's record, drums
// and notes below the output sweep's window too: ending what the loop holds afterwards sends no
// note-off for a key the Mix had ended.
TEST_F(MixTest, CutNotesEndThroughTheLoopsRecord)
{
    struct Case {
        const char *name;
        int source;
        bool move;  // false: the label clicked to blue
    };
    const Case cases[] = {{"drums moved", 10, true}, {"a low note moved", 3, true}, {"a low note muted", 3, false}};
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        vi->Show();
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        for (auto [note, chan] : {std::pair{36, 10}, {15, 3}, {60, 1}})
            for (bool on : {true, false})
                add(mp->mf12st, on ? 1 : 8, note, on, chan);
        playMain({}, 16);
        mp->mtimercnt = 0;
        vi->voiceinfookClick(nullptr);
        ASSERT_EQ(colour(mix::mainrow, c.source), Colour::yellow);
        const PlayedEdit r = playedit(loop, 4, 12, [&] {
            if (c.move) {
                vi->labelMouseDown(mix::mainrow, c.source, mbRight, 0);
                vi->labelMouseUp(mix::mainrow);
                vi->mainClick(11);
            } else {
                vi->mainClick(c.source);
            }
        });
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        ASSERT_TRUE(r.before.count({c.source, c.source == 10 ? 36 : 15}));
        EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
        // The Grid's chop "Off" ends every note the Main loop holds, with no port reset before it.
        mem->clearSent();
        pianoroll->Off1Click(nullptr);
        EXPECT_TRUE(WireModel::after(sent(), r.later, WireModel::EndsNothing).empty());
        for (auto [ch, n] : staleoffs(sent(), r.later))
            ADD_FAILURE() << "the loop releases ch" << ch << " note " << n << " again, which the Mix had ended";
    }
}

TEST_F(MixTest, TimeShiftAndPitchStepOfTheSelectedChannel)
{
    playThree();
    vi->labelMouseDown(mix::mainrow, 1, mbRight, 0);
    vi->TmUpDnChangingEx(false);
    EXPECT_EQ(mainst->miditime, 16);  // 0 down wraps to the loop length
    vi->TmUpDnChangingEx(true);
    EXPECT_EQ(mainst->miditime, 0);
    mp->mainnotes.strike(60, 100, 1);  // the loop sounds the note the step moves
    mem->clearSent();
    vi->VcUpDnChangingEx(true);  // 60 up through the list's scale: 67
    EXPECT_EQ(mainst->midinum, 67);
    const auto out = sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], off(1, 60));
    EXPECT_EQ(std::count(out.begin(), out.end(), off(1, 60)), 1) << "it ends once, through the loop's record";
    EXPECT_TRUE(vi->m.VcUpDnused);
    // After a step the next left click does not move the channel.
    vi->mainClick(5);
    EXPECT_EQ(chansOf(67)[0], 1);
    vi->sLabel1MouseUp(mbRight);
    EXPECT_EQ(vi->sLabel1->Caption(), "Vel");
}

TEST_F(MixTest, MuteAllAndDeleteWithUndo)
{
    playThree();
    mem->clearSent();
    vi->voiceinfookMouseUp(mbRight);
    EXPECT_EQ(colour(mix::mainrow, 1), Colour::blue);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::gray);
    EXPECT_EQ(vi->mixchns, 0u);
    EXPECT_TRUE(vi->Vmute);
    EXPECT_FALSE(sent().empty());

    vi->voiceinfookClick(nullptr);
    vi->mainClick(4);  // blue
    mp->mainnotes.strike(72, 100, 4);  // what the loop still holds on the channel
    mem->clearSent();
    vi->deleteClick(0);
    const auto deleted = sent();
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(deleted[0], off(4, 72));
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), off(4, 72)), 1);
    for (midifpointer n = mainst; n->link; n = n->link)
        if (n->midichan == 4)
            EXPECT_EQ(n->miditime, 16 + 2000);
    EXPECT_EQ(colour(mix::mainrow, 4), Colour::gray);
    vi->deleteMouseUp(0, mbRight);
    std::vector<int> times;
    for (midifpointer n = mainst; n->link; n = n->link)
        if (n->midichan == 4)
            times.push_back(n->miditime);
    EXPECT_EQ(times, (std::vector<int>{2, 8}));
    EXPECT_EQ(colour(mix::mainrow, 4), Colour::yellow);
}

TEST_F(MixTest, BoxesAndRangeRadios)
{
    vi->mainClick(2);
    vi->mainClick(3);
    vi->mainClick(3);  // 2 yellow, 3 blue
    vi->mixchns = 0;
    vi->mutev->setChecked(false);
    EXPECT_FALSE(vi->Vmute);
    vi->mutev->setChecked(true);
    EXPECT_EQ(vi->mixchns, 1u << 2);
    EXPECT_TRUE(vi->Vmute && vi->Vmute2);

    vi->selchans->setChecked(true);
    playerlinks(*mp).del->setEnabled(false);
    vi->selchansMouseUp();
    EXPECT_EQ(mp->chanset, 1u << 2);
    EXPECT_TRUE(playerlinks(*mp).del->Enabled()) << "\"Delete Chn\" works on the Mix's choice";
    vi->selchans->setChecked(false);
    vi->selchansMouseUp();
    EXPECT_EQ(mp->chanset, ALLBUT10);
    EXPECT_EQ(mp->chans2used, ALLBUT10);
    vi->selchans2->setChecked(true);
    vi->selchans2MouseUp();
    EXPECT_EQ(PianoGraph->trigchans, 1u << 3);

    struct Case {
        TRadioButton *radio;
        const char *range;
        int bgn, en;
    } cases[] = {{vi->low, "Range3", 0, 4}, {vi->low, "Range1", 0, 2}, {vi->mid, "Range1", 0, 1},
                 {vi->high, "Range2", 2, 1}, {vi->none, "Range1", 0, 1}};
    for (const Case &c : cases) {
        vi->none->setChecked(true);
        vi->filterlab->setCaption(c.range);
        c.radio->setChecked(true);
        EXPECT_EQ(mp->bgn, c.bgn) << c.radio->Caption() << c.range;
        EXPECT_EQ(mp->en, c.en) << c.radio->Caption() << c.range;
    }
    EXPECT_FALSE(selfilter);
    vi->filterlabMouseUp();
    EXPECT_EQ(vi->filterlab->Caption(), "Range2");
    vi->midMouseUp(mbRight);
    EXPECT_EQ(vi->mid->Caption(), "MidEx");
    EXPECT_TRUE(vi->none->Checked());
    mem->clearSent();
    vi->midioffClick(nullptr);
    EXPECT_EQ(sent().back(), off(16, 120));
}

// A range radio first ends Player 1's Kb Lp filter and section marks (unless it humanizes): the
// filter box unchecked, the 32 section labels lose their style and the mark set empties; the
// radio itself stays chosen.
TEST_F(MixTest, RangeRadiosEndTheKbLpSectionMarks)
{
    struct Case {
        bool kblpleft, secdancemid, humanz, cleared;
    } cases[] = {{true, false, false, true},
                 {false, true, false, true},
                 {false, false, false, false},
                 {true, false, true, false}};
    for (TRadioButton *radio : {vi->high, vi->low, vi->mid})
        for (const Case &c : cases) {
            SCOPED_TRACE(radio->Caption() + " kblpleft " + std::to_string(c.kblpleft) + " secdancemid " +
                         std::to_string(c.secdancemid) + " humanz " + std::to_string(c.humanz));
            mp->ploptions.useflt->setChecked(true);
            vi->none->setChecked(true);
            mp->kblpleft = c.kblpleft;
            mp->secdancemid = c.secdancemid;
            mp->humanz = c.humanz;
            mp->lastselset.reset();
            mp->lastselset.set(3);
            mp->llabs[3]->Font().setStyle(TFontStyles{fsBold});
            mp->llabs[30]->Font().setStyle(TFontStyles{fsUnderline});
            radio->setChecked(true);
            EXPECT_TRUE(radio->Checked());
            EXPECT_FALSE(mp->ploptions.useflt->Checked());
            EXPECT_EQ(mp->lastselset.none(), c.cleared);
            EXPECT_EQ(mp->llabs[3]->Font().Style().empty(), c.cleared);
            EXPECT_EQ(mp->llabs[30]->Font().Style().empty(), c.cleared);
        }
    mp->kblpleft = mp->secdancemid = false;
    mp->humanz = false;
    mp->lastselset.reset();
    vi->none->setChecked(true);
}

TEST_F(MixTest, DistributionModeChangesStylesNotColours)
{
    // The keyboard window's "Distrib Chan" box, checked (the keyboard builds it later; its own
    // handler is not what this test is about).
    TCheckBox dist(nullptr, "Dist");
    dist.setCaption("Distrib Chan");
    dist.setChecked(true);
    TCheckBox *const was = PianoGraph->Dist;  // the built keyboard's own box, when it has one
    PianoGraph->Dist = &dist;
    vi->setdistrib->setEnabled(true);
    vi->setdistrib->setChecked(true);
    for (int k = 1; k <= 5; ++k)
        PianoGraph->distar2[k] = uint8_t(k + 1);  // 2, 3, 4, 5, 6
    vi->setdistribMouseUp();
    EXPECT_EQ(vi->m.row(mix::mainrow).style[3], mix::italic);
    EXPECT_EQ(vi->m.row(mix::mainrow).style[9], mix::bold);
    vi->mainClick(9);  // bold: inserted
    EXPECT_EQ(PianoGraph->distar2[1], 9);
    EXPECT_EQ(PianoGraph->distar2[5], 5);
    EXPECT_EQ(PianoGraph->ptdistar2[1], 9);
    EXPECT_EQ(mp->allmain2, (1u << 9) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5));
    EXPECT_EQ(vi->m.row(mix::mainrow).style[6], mix::bold);
    EXPECT_EQ(vi->m.row(mix::mainrow).style[9], mix::italic);
    EXPECT_EQ(colour(mix::mainrow, 9), Colour::gray);
    EXPECT_EQ(vi->mixchns, 0u);
    vi->mainClick(9);  // italic: taken out, the slot gets its neighbour back
    EXPECT_EQ(vi->m.row(mix::mainrow).style[9], mix::bold);
    EXPECT_NE(PianoGraph->distar2[1], 9);
    PianoGraph->Dist = was;
    vi->setdistrib->setChecked(false);
}

TEST_F(MixTest, SetDistribWithoutTheKeyboardsBoxSwitchesChannelsAsUsual)
{
    // "Set Dsitrib Chan" checked while the keyboard has no "Distrib Chan" box (or it is
    // unchecked): clicks on both rows leave the distribution lists alone and do not crash.
    TCheckBox dist(nullptr, "Dist");
    TCheckBox *const was = PianoGraph->Dist;
    for (TCheckBox *box : {static_cast<TCheckBox *>(nullptr), &dist}) {
        PianoGraph->Dist = box;
        playThree();
        vi->setdistrib->setEnabled(true);
        vi->setdistrib->setChecked(true);
        for (int k = 1; k <= 5; ++k)
            PianoGraph->distar2[k] = PianoGraph->accdistar2[k] = uint8_t(k + 1);
        vi->setdistribMouseUp();
        vi->mainClick(3);
        vi->mainClick(1);
        vi->accClick(5);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(PianoGraph->distar2[k], k + 1) << (box ? "unchecked box" : "no box");
            EXPECT_EQ(PianoGraph->accdistar2[k], k + 1) << (box ? "unchecked box" : "no box");
        }
        EXPECT_EQ(vi->m.row(mix::mainrow).style[3], mix::bold);
        EXPECT_EQ(vi->m.row(mix::mainrow).style[1], mix::italic);
        vi->setdistrib->setChecked(false);
    }
    PianoGraph->Dist = was;
}

TEST_F(MixTest, PlayModeKeysSoundAndRelease)
{
    Form1->P1->setChecked(true);
    Form1->S2->setChecked(false);
    mp->ch = 3;
    mp->vo = 100;
    mp->oc = 0;
    vi->FormKeyPress('x');
    EXPECT_EQ(mp->oc, 12);
    vi->FormKeyPress('x');
    vi->FormKeyPress('x');
    vi->FormKeyPress('x');
    EXPECT_EQ(mp->oc, 36);  // a fourth changes nothing
    mp->oc = 0;
    vi->FormKeyPress('z');
    vi->FormKeyPress('z');
    EXPECT_EQ(mp->oc, -12);
    mp->oc = 0;
    mem->clearSent();
    vi->FormKeyPress('d');
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], on(3, 64, 100));
    mem->clearSent();
    vi->FormKeyUp('D');
    // Of the key band only the note the key struck is released.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 64)}));
    EXPECT_EQ(mp->lastnm, 0);
    Form1->S2->setChecked(true);
    Form1->P1->setChecked(false);
}

TEST_F(MixTest, SelectChannelKeysAndAccArrows)
{
    Form1->S1->setChecked(true);
    Form1->S2->setChecked(false);
    vi->FormKeyPress('w');
    EXPECT_EQ(mp->chanset, 1u << 11);
    vi->FormKeyPress('b');
    EXPECT_EQ(mp->chanset, 0u);
    vi->FormKeyUp('B');
    EXPECT_EQ(mp->chanset, ALLBUT10);
    Form1->S2->setChecked(true);
    Form1->S1->setChecked(false);

    // Arrow keys shift the Acc list within its loop; without an Acc loop nothing moves.
    freelist(mp->mfsustst);
    mp->mfsustst = newnode();
    midifpointer a = mp->mfsustst;
    add(a, 0, 60, true, 1);
    add(a, 9, 60, false, 1);
    add(a, 5009, 62, true, 1);  // parked: stays
    mp->loopnums[17] = 0;
    vi->FormKeyUp(VK_LEFT);
    EXPECT_EQ(mp->mfsustst->miditime, 0);
    mp->loopnums[17] = 10;
    vi->FormKeyUp(VK_LEFT);
    EXPECT_EQ(mp->mfsustst->miditime, 9);
    vi->FormKeyUp(VK_RIGHT);
    vi->FormKeyUp(VK_RIGHT);
    EXPECT_EQ(mp->mfsustst->miditime, 1);
    EXPECT_EQ(mp->mfsustst->link->miditime, 0);  // 9 -> 8 -> 9 -> 0
    EXPECT_EQ(mp->mfsustst->link->link->miditime, 5009);
    mp->loopnums[17] = 0;
}

TEST_F(MixTest, WheelIsPacedByTheClockAndStaysInItsRange)
{
    playThree();
    PianoGraph->setmain->setChecked(true);
    mp->loopfromvar = 0;
    mp->looptovar = 16;
    mp->chanset = 1u << 1;
    vi->frst = false;
    selfilter = false;
    mp->porig.clear();
    mp->porig.add(57);
    mp->porig.add(62);
    mp->arpseqtim = 5;
    mp->lastarpseqtim = 4;
    vi->FormMouseWheel(true, {});
    EXPECT_EQ(mainst->midinum, 57);
    vi->FormMouseWheel(true, {});  // the clock has not moved
    EXPECT_EQ(mainst->midinum, 57);
    ++mp->arpseqtim;
    vi->FormMouseWheel(false, {});
    EXPECT_EQ(mainst->midinum, 62);
    // The pointer over the window rebuilds the allowed pitches from the list.
    ++mp->arpseqtim;
    vi->frst = true;
    vi->FormMouseWheel(false, {});
    EXPECT_TRUE(mp->porig.has(67 + 24));
    EXPECT_EQ(mainst->midinum, 67);
}

TEST_F(MixTest, StretchOfTheRightClickedChannel)
{
    midifpointer l = mp->mf12st;
    add(l, 0, 60, true, 2);
    add(l, 100, 60, false, 2);
    add(l, 200, 62, true, 2);
    mainst = l;
    mainloop = 400;
    PianoGraph->setmain->setChecked(true);
    mp->samSpin->setValue(4);
    vi->labelMouseDown(mix::mainrow, 2, mbRight, 0);
    vi->StretchCom(true);
    EXPECT_EQ(mainst->link->miditime, 75);
    EXPECT_EQ(mainst->link->link->miditime, 150);
}

TEST_F(MixTest, AccAndAcc2RowsAndTheirResets)
{
    freelist(mp->mfsustst);
    mp->mfsustst = newnode();
    midifpointer a = mp->mfsustst;
    add(a, 0, 60, true, 3);
    add(a, 1, 0, true, 5);
    mp->loopnums[17] = 16;
    vi->reset2Click(nullptr);
    EXPECT_EQ(colour(mix::accrow, 3), Colour::yellow);
    EXPECT_EQ(colour(mix::accrow, 5), Colour::blue);
    EXPECT_EQ(vi->mixchns2, (1u << 3) | (1u << 5));
    EXPECT_EQ(mp->chans2used, (1u << 3) | (1u << 5));
    vi->accClick(3);  // blue
    EXPECT_FALSE(chanHas(mp->chans2used, 3));
    EXPECT_TRUE(vi->Vmute2);
    vi->accClick(3);
    EXPECT_TRUE(chanHas(mp->chans2used, 3));

    // Acc2: a click to blue leaves mixchns3 until the release.
    vi->acc2Click(7);
    vi->labelMouseUp(mix::acc2row);
    EXPECT_TRUE(chanHas(vi->mixchns3, 7));
    vi->acc2Click(7);
    EXPECT_TRUE(chanHas(vi->mixchns3, 7));
    vi->labelMouseUp(mix::acc2row);
    EXPECT_FALSE(chanHas(vi->mixchns3, 7));
    p2active = true;
    const chanset32 before = mp->chanset3;
    vi->reset3Click(nullptr);
    EXPECT_EQ(mp->chanset3, before);  // nothing while Player 2 is active
    p2active = false;
    mp->loopnums[17] = 0;
}

TEST_F(MixTest, RightDragTogglesEachLabelOnce)
{
    playThree();
    vi->labelMouseDown(mix::mainrow, 1, mbRight, vi->main[1]->Top());
    vi->labelMouseMove(mix::mainrow, 2, vi->main[2]->Top());  // yellow -> blue
    vi->labelMouseMove(mix::mainrow, 2, vi->main[2]->Top());  // same label: nothing
    vi->labelMouseMove(mix::mainrow, 3, vi->main[3]->Top());  // gray: skipped
    EXPECT_EQ(colour(mix::mainrow, 2), Colour::blue);
    EXPECT_EQ(colour(mix::mainrow, 3), Colour::gray);
    EXPECT_FALSE(chanHas(vi->mixchns, 2));
    vi->labelMouseMove(mix::accrow, 2, vi->acc[2]->Top());    // another row (gray)
    vi->labelMouseMove(mix::mainrow, 2, vi->main[2]->Top());  // back: toggles again
    EXPECT_EQ(colour(mix::mainrow, 2), Colour::yellow);
    vi->labelMouseUp(mix::mainrow);
    EXPECT_FALSE(vi->m.Mousedn);
}

TEST_F(MixTest, MidiInRowOnlyWithMidiClock)
{
    vi->miClick(4);
    EXPECT_EQ(colour(mix::mirow, 4), Colour::gray);
    Form1->Defain->setChecked(true);
    vi->miClick(4);
    EXPECT_EQ(colour(mix::mirow, 4), Colour::yellow);
    EXPECT_TRUE(chanHas(mp->midiinchans, 4));
    vi->miClick(4);
    EXPECT_FALSE(chanHas(mp->midiinchans, 4));
    Form1->Defain->setChecked(false);
}

TEST_F(MixTest, UndoWithNoLoopBringsBackTheChordsOfTheShownArpeggiators)
{
    auto notesOf = [](TArpBase *w) {
        std::vector<int> v;
        for (int k = 0; k < w->arparcnt && k < int(w->arprec.size()); ++k)
            v.push_back(w->arprec[size_t(k)].arpnotes);
        return v;
    };
    storeplay = playpause = false;
    TArpBase *shown = ArpF3, *hidden = ArpForm;
    shown->Show();
    hidden->Hide();
    for (TArpBase *w : {shown, hidden}) {
        w->arporig.clear();
        for (int n : {55, 59, 62})
            w->arporig.add(n);
    }
    const std::vector<int> before = notesOf(hidden);
    vi->undov1Click(nullptr);
    EXPECT_EQ(notesOf(shown), (std::vector<int>{55, 59, 62}));
    EXPECT_EQ(notesOf(hidden), before) << "a window not showing keeps its chord";
    shown->Hide();
}

// Closing the Mix window gives Player 1 back the selection of its own two channel spins, in
// the spins' "THRU" or "and" mode, channel 10 left out unless the first spin names it.
TEST_F(MixTest, ClosingRebuildsPlayerOnesSelectionFromItsSpins)
{
    PlayerLinkControls &l = playerlinks(*mp);
    struct Case {
        const char *what;
        int spin1, spin2;
        bool thru;
        chanset32 want;
    } cases[] = {
        {"THRU 12 down to 8, 10 left out", 12, 8, true, (1u << 8) | (1u << 9) | (1u << 11) | (1u << 12)},
        {"and: the two channels", 3, 14, false, (1u << 3) | (1u << 14)},
        {"spin 1 at 0: every channel but 10", 0, 0, true, ALLBUT10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.thru)
            playerchans::thrubutClick(*mp);
        else
            playerchans::andbutClick(*mp);
        mp->playchanspin->setValue(c.spin1);
        l.chanspin2->setValue(c.spin2);
        mp->chanset = 0;
        vi->FormClose(nullptr);
        EXPECT_EQ(mp->chanset, c.want);
    }
    l.chanspin2->setValue(0);
    mp->playchanspin->setValue(0);
    playerchans::thrubutClick(*mp);
}

// Muting a channel of the Main, Acc or Acc2 row (a click or a right-drag over its label) while
// its notes sound ends every note it sounds: the muted channel's stored note-offs are skipped,
// and the output sweep misses the lowest notes and the drums (a drag sweeps nothing).
TEST_F(MixTest, MutingASoundingChannelEndsEveryNoteItSounds)
{
    struct PartsOff {
        Tmidiplayer *mp;
        ~PartsOff()
        {
            mp->loopnums[17] = 0;
            acc2loop = 0;
            mp->msustain = mp->ntrlon = mp->storesavedntrl = false;
            mp->playsust->setCaption("Off");
            mp->ntrlplay->setCaption("Off");
        }
    } partsoff{mp};
    using Notes = std::vector<std::pair<int, int>>;  // (note, channel)
    const Notes low{{15, 2}, {20, 2}, {60, 2}, {36, 10}};
    struct Part {
        const char *name;
        mix::RowId row;
        midifpointer Tmidiplayer::*list;
        Notes notes;
    };
    // The Acc sounds no note below 20.
    const Part parts[] = {{"Main", mix::mainrow, &Tmidiplayer::mf12st, low},
                          {"Acc", mix::accrow, &Tmidiplayer::mfsustst, {{20, 2}, {60, 2}, {36, 10}}},
                          {"Acc2", mix::acc2row, &Tmidiplayer::ntrlst, low}};
    for (const Part &part : parts)
        for (auto [note, chan] : part.notes)
            for (bool drag : {false, true}) {
                SCOPED_TRACE(testing::Message() << part.name << " note " << note << " channel " << chan
                                                << (drag ? " right-drag" : " click"));
                reset();
                vi->Show();
                midifpointer &list = mp->*part.list;
                freelist(list);
                list = newlist();
                for (auto [n, c] : {std::pair{note, chan}, {62, 1}})
                    for (bool on : {true, false})
                        add(list, on ? 1 : 8, n, on, c);
                // The muted part's position, for the loop helpers.
                uint16_t at = 0;
                auto position = [&] {
                    return uint16_t(part.row == mix::mainrow  ? mp->mtimercnt
                                    : part.row == mix::accrow ? mp->mtimercnt2
                                                              : mp->mtimercntntrl);
                };
                if (part.row == mix::mainrow) {
                    playMain({}, 16);
                    mp->mtimercnt = 0;
                    vi->voiceinfookClick(nullptr);
                } else {
                    playbesidemain(mp, part.row == mix::acc2row, 16, 0);
                    if (part.row == mix::accrow)
                        vi->reset2Click(nullptr);
                    else
                        vi->reset3Click(nullptr);
                }
                ASSERT_EQ(colour(part.row, chan), Colour::yellow);
                at = position();
                const LoopUnderTest loop{[&] {
                                             tick();
                                             at = position();
                                         },
                                         mem, &at};
                const PlayedEdit r = playedit(loop, 4, 12, [&] {
                    if (drag) {
                        // The right button pressed on the label and the pointer moved on it.
                        vi->labelMouseDown(part.row, chan, mbRight, 0);
                        vi->labelMouseMove(part.row, chan, 1);
                        vi->labelMouseUp(part.row);
                    } else if (part.row == mix::mainrow) {
                        vi->mainClick(chan);
                    } else if (part.row == mix::accrow) {
                        vi->accClick(chan);
                    } else {
                        vi->acc2Click(chan);
                        vi->labelMouseUp(mix::acc2row);
                    }
                });
                ASSERT_TRUE(r.reached);
                EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
                ASSERT_TRUE(r.before.count({chan, note}));
                EXPECT_EQ(colour(part.row, chan), Colour::blue);
                for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
                    EXPECT_NE(c, chan) << n << " sounds on after the mute";
                EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
            }
}

// Undo after a channel move puts the notes back and the labels and sets with them, whether it
// is the Mix window's Undo or the Grid's own; with "Redo" the next Undo moves both again. A
// pass later the channel the labels show on is the one heard.
TEST_F(MixTest, UndoAfterAMoveBringsBackTheLabels)
{
    struct Command {
        const char *name;
        std::function<void()> undo;
    };
    const Command commands[] = {{"the Mix's Undo", [this] { vi->undov1Click(nullptr); }},
                                {"the Grid's Undo", [] { pianoroll->undoBut->Click(); }}};
    struct Sets {
        chanset32 mix, chanset, used2;
        bool operator==(const Sets &) const = default;
    };
    auto sets = [&] {
        const chanset32 both = (1u << 1) | (1u << 7);
        return Sets{vi->mixchns & both, mp->chanset & both, mp->chansused2 & both};
    };
    vi->selchans->setChecked(true);
    for (const Command &c : commands)
        for (bool redo : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (redo ? " with Redo" : ""));
            freelist(mp->mf12st);
            mp->mf12st = newlist();
            playThree();
            mp->redo->setChecked(redo);
            const Sets unmoved = sets();
            vi->labelMouseDown(mix::mainrow, 1, mbRight, 0);
            vi->labelMouseUp(mix::mainrow);
            vi->mainClick(7);
            ASSERT_EQ(chansOf(60), (std::vector<int>{7, 7}));
            ASSERT_EQ(colour(mix::mainrow, 7), Colour::yellow);
            const Sets moved = sets();
            ASSERT_NE(moved, unmoved);
            c.undo();
            EXPECT_EQ(chansOf(60), (std::vector<int>{1, 1}));
            EXPECT_EQ(colour(mix::mainrow, 1), Colour::yellow);
            EXPECT_EQ(colour(mix::mainrow, 7), Colour::gray);
            EXPECT_TRUE(sets() == unmoved) << "the sets as before the move";
            mp->mtimercnt = 0;
            mem->clearSent();
            tick(34);
            bool heard1 = false;
            for (const Bytes &b : sent())
                heard1 = heard1 || b == on(1, 60, 100);
            EXPECT_TRUE(heard1) << "the channel put back sounds";
            if (redo) {
                c.undo();
                EXPECT_EQ(chansOf(60), (std::vector<int>{7, 7}));
                EXPECT_EQ(colour(mix::mainrow, 7), Colour::yellow);
                EXPECT_EQ(colour(mix::mainrow, 1), Colour::gray);
                EXPECT_TRUE(sets() == moved) << "the sets as after the move";
            }
        }
    mp->redo->setChecked(false);
}

// A store into the Acc or Acc2 list leaves its channels off; opening the window afterwards
// shows them off and keeps them silent.
TEST_F(MixTest, OpeningAfterAStoreLeavesTheStoredChannelsOff)
{
    vi->Hide();
    playMain({{2, 60, 1}, {4, 60, 0}}, 8, 1);
    add(mp->mf12st, 3, 40, true, 2);
    add(mp->mf12st, 5, 40, false, 2);
    mp->chansused = (1u << 1) | (1u << 2);
    mp->contplayClick(nullptr);
    mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    mp->ntrlstoreClick(nullptr);
    mp->ntrlstoreMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
    mp->Timer1->setEnabled(false);
    ASSERT_EQ(mp->chans2used, (1u << 3) | (1u << 4));
    mp->ChansClick(nullptr);  // Player 1's "Mix" button
    ASSERT_TRUE(vi->Showing());
    for (int c : {3, 4})
        EXPECT_EQ(colour(mix::accrow, c), Colour::blue) << c;
    for (int c : {1, 2})
        EXPECT_EQ(colour(mix::acc2row, c), Colour::blue) << c;
    EXPECT_EQ(vi->mixchns2, 0u);
    EXPECT_EQ(vi->mixchns3, 0u);
    mp->playsust->Click();
    mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
    mp->Timer1->setEnabled(false);
    ASSERT_TRUE(mp->msustain);
    mem->clearSent();
    tick(20);
    for (const Bytes &b : sent())
        EXPECT_FALSE((b[0] & 0xF0) == 0x90 && b[2] > 0 && (b[0] & 15) >= 2) << "an Acc channel sounds";
}
