// Pitch bend settings, the keyboard channel, the Scale List text, the note sets and the
// channel display, and play on click with Add/Rmv.
#include "KbFixture.h"
#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "editors/Session.h"

#include "fretboard/FbLinks.h"
#include "generator/KeyPick.h"
#include "player2/ZPlayerUnit.h"

#include <QMenu>
#include "generator/Unit2.h"

#include <algorithm>

namespace {
Bytes on(int chan, int note, int vel = 80) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }
// (time, note, on) of the list's nodes up to its end.
std::vector<std::array<int, 3>> nodes(midifpointer head)
{
    std::vector<std::array<int, 3>> v;
    for (midifpointer n = head; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion ? 1 : 0});
    return v;
}
}  // namespace

class CommandsTest : public KeyboardTest {};

TEST_F(CommandsTest, PitchBendChannelsAndTheStoredNotesTakingOver)
{
    pg->KbdChanSpin->setValue(7);
    pg->PitchBend->setChecked(true);
    EXPECT_EQ(pg->pbendchans, chanset32{1} << 7);
    EXPECT_TRUE(pg->xtpb->Enabled());
    EXPECT_FALSE(pg->rightleftmove->Checked());
    // Pitch Bend2 with Main: the player's channels in use when all are selected.
    mp->chansused = (1u << 2) | (1u << 3);
    pg->PitchBend->OnMouseUp(pg->PitchBend, mbRight, {}, 0, 0);
    EXPECT_EQ(pg->PitchBend->Caption(), "Pitch Bend2");
    EXPECT_EQ(pg->pbendchans, mp->chansused);
    pg->PitchBend->OnMouseUp(pg->PitchBend, mbRight, {}, 0, 0);
    EXPECT_EQ(pg->pbendchans, chanset32{1} << 7);

    // At the bend's end the stored notes move: +3 up (class 11 -> 2, 12 -> 3), -3 down.
    playMain({{0, 60, 1}, {10, 61, 1}, {20, 126, 1}}, 96);
    mainst->midinote = 11;
    mainst->link->midinote = 12;
    mainst->link->link->midinote = 7;
    pg->pchgreater = false;
    pg->pitchbendclk();
    EXPECT_EQ(nodes(mainst), (std::vector<std::array<int, 3>>{{0, 63, 1}, {10, 64, 1}, {20, 126, 1}}))
        << "a note that would leave 0..127 stays";
    EXPECT_EQ(mainst->midinote, 2);
    EXPECT_EQ(mainst->link->midinote, 3);
    EXPECT_EQ(mainst->link->link->midinote, 7);
    EXPECT_EQ(pg->pch, -64);
    pg->pchgreater = true;
    pg->pitchbendclk();
    EXPECT_EQ(mainst->midinum, 60);
    EXPECT_EQ(mainst->midinote, 11);
    EXPECT_EQ(pg->pch, 63);
    // Player 2 moves one semitone up whichever way.
    p2active = true;
    zmidiplayer->chanset = ALLBUT10;
    pg->pitchbendclk();
    EXPECT_EQ(mainst->midinum, 61);
    EXPECT_EQ(mainst->midinote, 12);
    p2active = false;

    // Unchecking with KeepPB leaves the bend; without it the bend is reset on every channel.
    pg->keepbend->setChecked(true);
    mem->clearSent();
    pg->PitchBend->setChecked(false);
    EXPECT_TRUE(sent().empty());
    pg->keepbend->setChecked(false);
    pg->PitchBend->setChecked(true);
    mem->clearSent();
    pg->PitchBend->setChecked(false);
    EXPECT_EQ(sent().size(), 16u);
    EXPECT_EQ(sent()[0], (Bytes{0xE0, 0, 64}));
}

TEST_F(CommandsTest, KbChanChangeReleasesTheOldChannelAndMovesTheTriggerChannel)
{
    pg->onptchan->setChecked(true);
    setQuietly(pg->mvonpnt, true);
    const chanset32 bend = pg->pbendchans;
    Form1->Keyboard1->setChecked(true);
    mem->clearSent();
    pg->KbdChanSpin->setValue(9);
    const auto s = sent();
    // Nothing sounds on the old channel: only the all-notes-off, which covers it.
    ASSERT_EQ(s.size(), 1515u);
    EXPECT_EQ(s[0], off(1, 20));
    EXPECT_EQ(pg->holdchn, 9);
    EXPECT_EQ(pg->pbendchans, bend) << "Mv Vc keeps the bend channels";
    EXPECT_EQ(Generate->outputchan, 9);
    EXPECT_EQ(mp->ch, 9);
    EXPECT_EQ(midiplayer->mainlpchn, 9);
    // With "Midi In Plyr" and channel 3 an input channel, Lp keeps its channel.
    pg->onptLp->setChecked(true);
    mp->miplyr->setChecked(true);
    mp->midiinchans = 1u << 3;
    pg->KbdChanSpin->setValue(3);
    EXPECT_EQ(pg->holdchnlp, 9);
    mp->miplyr->setChecked(false);
    Form1->Keyboard1->setChecked(false);
}

TEST_F(CommandsTest, ScaleListTextStartsAtA)
{
    struct Case { pcset set; const char *text; };
    for (const Case &c : {Case{classes({C, E, G}), "CEG"}, Case{classes({A, C}), "AC"},
                          Case{classes({G, A}), "AG"}, Case{classes({As, Cs}), "A#C#"}}) {
        graphset = c.set;
        pg->ScaleList1Click(nullptr);
        EXPECT_EQ(KeyPickForm->cbkeypick->Text(), c.text);
        EXPECT_EQ(KeyPickForm->shownset, c.set);
    }
    KeyPickForm->Hide();
}

TEST_F(CommandsTest, MenuGreysReplaceWhileNothingPlays)
{
    pg->menuBut->OnMouseDown(pg->menuBut, mbLeft, {}, 0, 0);
    EXPECT_FALSE(pg->StoretoChannelPlaying1->Enabled());
    storeplay = true;
    pg->menuBut->OnMouseDown(pg->menuBut, mbLeft, {}, 0, 0);
    EXPECT_TRUE(pg->StoretoChannelPlaying1->Enabled());
    EXPECT_EQ(pg->pposPopup->PopupPoint().x, pg->Left() + 50);
    EXPECT_EQ(pg->pposPopup->PopupPoint().y, pg->Top() + 150);
    pg->pposPopup->Items()->menu()->hide();
}

TEST_F(CommandsTest, NoteSetsFromASingleKey)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            keypos2[pc]->shown[s] = false;
    keypos2[D]->shown[6] = true;  // note 50 with "M"
    ASSERT_EQ(LayoutForm->plonums[D][6].note, 50);
    pg->numssetforarps();
    EXPECT_EQ(members(pg->numsset), (std::vector<int>{26, 38, 50, 62, 74, 86, 98, 110}));
    EXPECT_EQ(pg->allnumsset, pg->numsset);
    EXPECT_EQ(SessionForm->revrow[16], -10);
    EXPECT_EQ(SessionForm->revrow[15], 2);
    EXPECT_EQ(SessionForm->revrow[14], 14);
    EXPECT_EQ(SessionForm->revrow[13], 26);
    keypos2[D]->shown[6] = false;
}

TEST_F(CommandsTest, RefreshTakesTheEarlyNoteTimesOfTheSelectedChannels)
{
    playMain({{0, 60, 1}, {5, 60, 0}, {100, 62, 1}, {251, 64, 1}}, 300);
    mainst->link->link->midichan = 3;
    mp->chanset = 1u << 1;
    pg->RefreshClick(nullptr);
    EXPECT_EQ(pg->kk, 250);
    EXPECT_TRUE(pg->tmonlyset.test(0));
    EXPECT_FALSE(pg->tmonlyset.test(5)) << "note-offs do not count";
    EXPECT_FALSE(pg->tmonlyset.test(100)) << "channel 3 is not selected";
    EXPECT_EQ(pg->tmonlyset.count(), 1u);
    storeplay = false;
    pg->RefreshClick(nullptr);
    EXPECT_TRUE(pg->tmonlyset.none());
}

TEST_F(CommandsTest, ShowChanVcMarksTheSelectedChannelsInThePlayWindow)
{
    // The Player off: the generator's last chord.
    Generate->globmr2set = classes({E, Gs});
    pg->ShowchanClick(nullptr);
    EXPECT_EQ(graphset, classes({E, Gs}));

    const int d5 = LayoutForm->plonums[D][5].note, f5 = LayoutForm->plonums[Fs][5].note;
    playMain({{10, d5, 1}, {98, f5, 1}, {99, LayoutForm->plonums[A][5].note, 1}}, 192);
    mainst->link->link->midichan = 2;
    mp->chanset = 1u << 1;
    pg->ShowchanClick(nullptr);
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{D, 5}, {Fs, 5}}))
        << "channel 2 is shown, not marked";
    // Paused at count 100: only counts 98..100.
    playpause = true;
    mp->mtimercnt = 100;
    // The player's paused picture then draws them from the shown keys, all marked.
    pg->ShowchanClick(nullptr);
    EXPECT_EQ(flags(false), (std::vector<std::pair<int, int>>{{Fs, 5}, {A, 5}}));
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{Fs, 5}, {A, 5}}));
    playpause = false;
    // While Player 2 owns the tick its channels mark.
    p2active = true;
    zmidiplayer->chanset = 1u << 2;
    pg->ShowchanClick(nullptr);
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{A, 5}}));
    p2active = false;
}

TEST_F(CommandsTest, OnClickSoundsAKeyAndAddRmvEditsTheList)
{
    pg->pplayonclick->setChecked(true);
    pg->KbdChanSpin->setValue(4);
    const TPointS p = keypos[E]->pos[5];
    const int e5 = LayoutForm->plonums[E][5].note;
    mem->clearSent();
    pg->pplayonclikocmdown(p.x + 5, p.y + 5);
    // Neighbouring key boxes may be hit too; the clicked key always sounds on KB Chan.
    const auto s = sent();
    EXPECT_NE(std::find(s.begin(), s.end(), on(4, e5)), s.end());
    // A key whose note is outside 26..98 sounds nothing.
    mem->clearSent();
    pg->pplayonclikocmdown(-100, -100);
    EXPECT_TRUE(sent().empty());

    // Add: Sections Div 4, 48 steps a section, the loop at step 70.
    playMain({{0, 40, 1}}, 192);
    pg->Store->setEnabled(true);
    pg->Store->setChecked(true);
    mp->numinloop = 48;
    mp->samSpin->setValue(4);
    mp->mtimercnt = 70;
    mp->taddspin->setValue(0);
    pg->pplayonclikocmdown(p.x + 5, p.y + 5);
    std::vector<int> added;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->midion && n->midinum == e5)
            added.push_back(n->miditime);
    EXPECT_EQ(added, (std::vector<int>{22, 70, 118, 166}));
    // Remove: every note-on of that key on the selected channels, anywhere in the list.
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midinote = static_cast<int16_t>(noteClass(n->midinum));
    pg->rmving = true;
    pg->pplayonclikocmdown(p.x + 5, p.y + 5);
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        if (n->midinum == e5) {
            EXPECT_FALSE(n->midion) << n->miditime;
        }
    }
    pg->rmving = false;
    EXPECT_TRUE(mainst->midion) << "other keys stay";
}

// The Modulate context collects the chords the playing arpeggiators hold; with "Arp1->Arp2" or
// "Arp1UArp2" the hand-over runs Arp1 and Arp2 only, so Arp3's chord stays out.
TEST_F(CommandsTest, ModulateContextLeavesArp3OutWhenArp1HandsOverToArp2)
{
    const pcset a1 = classes({0, 4, 7}), a2 = classes({2, 5, 9}), a3 = classes({11});
    ArpForm->setloaded = a1;
    ArpF3->setloaded = a2;
    ArpF2->setloaded = a3;
    const bool oldflag = midiplayer->swarpflag;
    midiplayer->swarpflag = true;
    struct Case {
        int box;  // hand-over box checked, 0 for none
        int expect;
    };
    for (const Case &c : {Case{0, a1 | a2 | a3}, Case{2, a1 | a2}, Case{6, a1 | a2}, Case{3, a1 | a2 | a3}}) {
        for (int b : {2, 3, 6})
            if (ArpForm->swbox(b))
                ArpForm->swbox(b)->setChecked(b == c.box);
        pg->ExtensionsModulate1Click(nullptr);
        EXPECT_EQ(int(Generate->modarpset), c.expect) << "box " << c.box;
    }
    extsubchords->Hide();
    for (int b : {2, 3, 6})
        if (ArpForm->swbox(b))
            ArpForm->swbox(b)->setChecked(false);
    midiplayer->swarpflag = oldflag;
    ArpForm->setloaded = ArpF3->setloaded = ArpF2->setloaded = 0;
}
