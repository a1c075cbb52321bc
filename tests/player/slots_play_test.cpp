// Playing a slot, the note-off sweep, Stop, Clip Mode, the banks and their pages, and the
// mouse and key handlers of the store and play buttons.
#include "SlotFixture.h"
#include "common/PlayedEdit.h"
#include "arps/Arp.h"
#include "player/RepeatCountUnit.h"
#include "../controls/Helpers.h"

#include <algorithm>
#include <array>

namespace {

class Play : public SlotTest {};

TEST_F(Play, PlayPressMakesTheSlotTheMainLoop)
{
    struct Case {
        int div;
        bool midiclock, miplyr;
        int numinloop;
        bool timer;
    };
    const Case cases[] = {{4, false, false, 25, true}, {1, false, false, 97, true}, {4, true, false, 25, false},
                          {4, false, true, 25, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.div * 100 + c.midiclock * 10 + c.miplyr);
        restUi();
        mp->Timer1->setEnabled(false);
        storeplay = false;
        putslot(2, {{1, 60, true}, {5, 60, false}}, 96);
        mp->samSpin->setValue(c.div);
        Form1->Defain->setChecked(c.midiclock);
        mp->miplyr->setChecked(c.miplyr);
        mp->playbuts[2]->Click();
        EXPECT_EQ(mp->playbuts[2]->Caption(), "P");
        EXPECT_EQ(mp->playbuts[1]->Caption(), "") << "the previous play button loses its mark";
        EXPECT_EQ(mp->lasTsButton, mp->playbuts[2]);
        EXPECT_EQ(mp->buttnon, 2);
        EXPECT_TRUE(storeplay);
        EXPECT_EQ(mainst, mp->slothead(2)) << "the slot's own list, no copy";
        EXPECT_EQ(mainloop, 96);
        EXPECT_EQ(mp->numinloop, c.numinloop);
        EXPECT_EQ(mp->Label4->Caption(), "Play2");
        EXPECT_EQ(mp->Timer1->Enabled(), c.timer);
        mp->miplyr->setChecked(false);
    }
}

TEST_F(Play, RepressRestartsFromTheRestartPosition)
{
    struct Case {
        bool restart;
        int tadd;
        int expect;
    };
    const Case cases[] = {{true, 1, 3}, {true, 2, 96}, {false, 1, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tadd + 10 * c.restart);
        putslot(2, {{1, 60, true}}, 96);
        mp->playbuts[2]->Click();
        mp->resetplay->setChecked(c.restart);
        mp->taddspin->setValue(c.tadd);
        mp->ww10 = 3;
        mp->mtimercnt = 40;
        chanon[1].add(60);
        mem->clearSent();
        mp->playbuts[2]->Click();
        EXPECT_EQ(mp->mtimercnt, c.expect);
        EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)})) << "the sweep runs before the slot starts again";
        mp->taddspin->setValue(1);
        mp->resetplay->setChecked(true);
    }
}

TEST_F(Play, UnsavedSlotMarksItsButtonAndStopsStoredPlay)
{
    putslot(2, {{1, 60, true}}, 96);
    mp->playbuts[2]->Click();
    midifpointer m = mainst;
    mp->playbuts[5]->Click();
    EXPECT_EQ(mp->playbuts[5]->Caption(), "P");
    EXPECT_FALSE(storeplay);
    EXPECT_EQ(mainst, m);
    EXPECT_EQ(mp->buttnon, 2);
}

// The sweep ends every note the loops left sounding, whatever its pitch: a bass note below 20 or
// a note above 100 whose note-off the loop will not play again would ring on otherwise. A note
// the Main holds that the sounding sets lost is ended too.
TEST_F(Play, NoteOffSweepReleasesEverySoundingNote)
{
    for (int n : {19, 20, 64, 100, 101, 110})
        chanon[1].add(n);
    chanon[3].add(50);
    mp->mainnotes.strike(12, 90, 4);
    startRecording();
    miditextform->timercnt = 7;
    mem->clearSent();
    mp->finishoffs();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 19), off(1, 20), off(1, 64), off(1, 100), off(1, 101), off(1, 110),
                                          off(3, 50), off(4, 12)}));
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(chanon[c].empty() && mp->mainnotes.empty(c)) << c;
    EXPECT_EQ(rows(), (std::vector<Row>{{19, 1, 0, false, 7, 1}, {20, 1, 0, false, 7, 1}, {64, 1, 0, false, 7, 1},
                                        {100, 1, 0, false, 7, 1}, {101, 1, 0, false, 7, 1}, {110, 1, 0, false, 7, 1},
                                        {50, 3, 0, false, 7, 1}, {12, 4, 0, false, 7, 1}}));
}

// What Stop sends: the port's reset (the notes it left sounding, then sustain off and all
// notes off on every channel) and the keyboard view's sweep of notes 20..120 on every channel
// but 10.
TEST_F(Play, StopSendsTheResetAndTheSweepAndReturnsToRest)
{
    putslot(2, {{1, 60, true}, {3, 64, true, 2}, {90, 60, false}, {90, 64, false, 2}}, 96);
    // "Mute " checked with no channel chosen: everything sounds, and Stop unchecks the box.
    mp->Silence->setChecked(true);
    mp->chanset = 0;
    mp->playbuts[2]->Click();
    tick(8);
    ASSERT_TRUE(chanon[1].has(60));
    ASSERT_TRUE(chanon[2].has(64));
    mp->clip->setEnabled(false);
    mp->resetplay->setChecked(false);
    mp->dotimer = true;
    playpause = true;
    mem->clearSent();
    mp->stopstoreplay->Click();
    std::vector<Bytes> expect{off(1, 60), {0xB0, 64, 0}, {0xB0, 123, 0}, off(2, 64), {0xB1, 64, 0}, {0xB1, 123, 0}};
    for (int ch = 3; ch <= 16; ++ch) {
        expect.push_back({uint8_t(0xB0 + ch - 1), 64, 0});
        expect.push_back({uint8_t(0xB0 + ch - 1), 123, 0});
    }
    for (int note = 20; note <= 120; ++note)
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10)
                expect.push_back(off(ch, note));
    // Once, from the file player's Stop at the end: unchecking "Mute " on the way resets nothing.
    EXPECT_EQ(sent(), expect);
    EXPECT_EQ(mem->resetCount(), 1);
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(playpause);
    EXPECT_FALSE(mp->dotimer);
    EXPECT_TRUE(mp->resetplay->Checked());
    EXPECT_FALSE(mp->Silence->Checked());
    EXPECT_TRUE(mp->clip->Enabled());
    EXPECT_TRUE(chanon[1].empty());
    EXPECT_EQ(mp->buttnon, 2) << "slot lists and buttnon stay";
    EXPECT_EQ(mainst, mp->slothead(2));
}

// "UP" back from the dice before any dice value was kept: "Main Dice Time" stays inside 1..50
// (and its modifier inside 1..24), so the next play press steps the loop by 1 and it sounds.
TEST_F(Play, UpBackFromDiceKeepsMainDiceTimeInsideItsRange)
{
    auto up = [&](TMouseButton b) { mp->pressoffMouseUp(nullptr, b, {}, 0, 0); };
    ASSERT_EQ(mp->tvar, 0);  // nothing kept yet
    ASSERT_TRUE(mp->togdice);
    up(mbLeft);  // back from the dice
    EXPECT_EQ(mp->taddspin->Text(), "1");
    EXPECT_EQ(mp->addmodspin->Text(), "1");
    EXPECT_FALSE(mp->timein);
    putslot(2, {{1, 60, true}, {3, 60, false}}, 96);
    mp->playbuts[2]->Click();
    EXPECT_EQ(mp->tadd, 1);
    mem->clearSent();
    tick(10);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90), off(1, 60)}));
}

TEST_F(Play, StopEndsARunningRealTimeStore)
{
    mp->LinearStore->setChecked(true);
    mp->storebuts[3]->Click();
    rec(2, 60, true);
    miditextform->timercnt = 6;
    mp->stopstoreplay->Click();
    EXPECT_FALSE(mp->realing);
    // The note held at Stop is released where the take ends.
    EXPECT_EQ(events(mp->slothead(3)), (std::vector<Ev>{{2, 60, true}, {6, 60, false, 1, 0}}));
}

// A slot started with the Mix never opened ("Mute Blue Channels" as at start): the Repeat Count
// started from it keeps the drums, as normal play does; the Mix row shows channel 10 on.
TEST_F(Play, ARepeatCountFromASlotKeepsItsDrums)
{
    voiceinfo->Hide();
    ASSERT_TRUE(voiceinfo->mutev->Checked());
    putslot(2, {{4, 60, true}, {4, 36, true, 10}, {6, 60, false}, {6, 36, false, 10}, {12, 62, true},
                {12, 38, true, 10}, {14, 62, false}, {14, 38, false, 10}},
            16);
    mp->playbuts[2]->Click();
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, {}, 0, 0);
    mp->dotimer = true;
    EXPECT_EQ(voiceinfo->mixchns, chanset32{(1u << 1) | (1u << 10)});
    auto struck = [this](int ticks) {
        mem->clearSent();
        tick(ticks);
        std::array<int, 2> n{};  // drums, the rest
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                ++n[(b[0] & 0x0F) == 9 ? 0 : 1];
        return n;
    };
    const auto normal = struck(40);
    EXPECT_EQ(normal[0], normal[1]) << "normal play";
    mp->playcnt2->setCaption("4");
    rcunit(*mp).PauseRepeat1Click(nullptr);
    ASSERT_TRUE(mp->repeatbool);
    const auto counted = struck(60);
    EXPECT_GT(counted[1], 0);
    EXPECT_EQ(counted[0], counted[1]) << "the Repeat Count";
    rcunit(*mp).offrcClick(nullptr);
    mp->stopstoreplay->Click();
}

// Another slot played mid-note, on the first row or the second: every note the old loop
// sounded ends at the press, a bass note below 20 and a high note above 100 too (the new list
// holds no note-off for them).
TEST_F(Play, ASlotChangeEndsEveryNoteTheOldLoopSounds)
{
    for (bool bank : {false, true}) {
        SCOPED_TRACE(bank ? "slot 20" : "slot 3");
        restUi();
        putslot(2, {{1, 15, true, 3}, {12, 15, false, 3}, {1, 64, true, 5}, {12, 64, false, 5}, {1, 110, true, 4},
                    {12, 110, false, 4}, {1, 36, true, 10}, {12, 36, false, 10}},
                16);
        const int next = bank ? 20 : 3;
        putslot(next, {{2, 70, true, 6}, {6, 70, false, 6}}, 16);
        mp->playbuts[2]->Click();
        mp->playstored1MouseUp(mp->playbuts[2], mbLeft, {}, 0, 0);
        mp->dotimer = true;
        uint16_t at = 0;
        const LoopUnderTest loop{[&] {
                                     tick();
                                     at = uint16_t(mp->mtimercnt);
                                 },
                                 mem, &at};
        TButton *b = bank ? mp->bankplaybuts[next] : mp->playbuts[next];
        const PlayedEdit r = playedit(loop, 4, 10, [&] {
            b->Click();
            mp->playstored1MouseUp(b, mbLeft, {}, 0, 0);
        });
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        for (auto [c, n] : {std::pair{3, 15}, {5, 64}, {4, 110}, {10, 36}})
            ASSERT_TRUE(r.before.count({c, n})) << n << " did not sound";
        for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
            ADD_FAILURE() << "note " << n << " on channel " << c << " rings on after the change";
        mp->stopstoreplay->Click();
    }
}

// ---------------------------------------------------------------- Clip Mode

class Clip : public SlotTest {
protected:
    static std::vector<Ev> part(int tg)
    {
        std::vector<Ev> v;
        for (midifpointer c = mp_()->mfclipst; c && c->link; c = c->link)
            if (c->but2 == tg)
                v.push_back({c->miditime, c->midinum, c->midion, c->midichan, c->vol});
        return v;
    }
    static Tmidiplayer *mp_() { return midiplayer; }
};

TEST_F(Clip, PartsAreAddedMutedAndBroughtBack)
{
    putslot(2, {{5, 60, true}, {9, 60, false, 1, 40}, {70, 62, true}, {10, 105, true, 2}, {3, 8, true}}, 96);
    putslot(3, {{7, 67, true, 4}, {12, 67, false, 4}}, 48);
    mp->clip->setChecked(true);
    EXPECT_EQ(mainloop, 64);
    mp->playbuts[2]->Click();
    // 70 is beyond the clip length, note 8 is too low; 105 enters an octave lower, in the slot too.
    EXPECT_EQ(part(2), (std::vector<Ev>{{5, 60, true}, {9, 60, false, 1, 0}, {10, 93, true, 2}}));
    EXPECT_EQ(mp->slothead(2)->link->link->link->midinum, 93);
    EXPECT_EQ(mainst, mp->mfclipst);
    EXPECT_EQ(mainloop, 64);
    EXPECT_EQ(mp->playbuts[2]->Caption(), "On");
    EXPECT_EQ(mp->clipset, 1u << 2);
    EXPECT_EQ(mp->clipchnsper[2], (1u << 1) | (1u << 2));
    mp->playbuts[3]->Click();
    EXPECT_EQ(part(3), (std::vector<Ev>{{7, 67, true, 4}, {12, 67, false, 4, 0}}));
    EXPECT_EQ(part(2).size(), 3u);
    EXPECT_EQ(mp->clipsused, 2);
    // Mute part 2: its notes leave the loop.
    mp->playbuts[2]->Click();
    EXPECT_EQ(part(2), (std::vector<Ev>{{5 + 8064, 60, true}, {9 + 8064, 60, false, 1, 0}, {10 + 8064, 93, true, 2}}));
    EXPECT_EQ(mp->playbuts[2]->Caption(), "Off");
    // And back, with a note-off for each of its note-ons.
    mem->clearSent();
    mp->playbuts[2]->Click();
    EXPECT_EQ(part(2), (std::vector<Ev>{{5, 60, true}, {9, 60, false, 1, 0}, {10, 93, true, 2}}));
    EXPECT_EQ(mp->playbuts[2]->Caption(), "On");
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(2, 93)}));
}

TEST_F(Clip, ASinglePartIsNeverMuted)
{
    putslot(2, {{5, 60, true}}, 96);
    mp->clip->setChecked(true);
    mp->playbuts[2]->Click();
    mp->playbuts[2]->Click();
    EXPECT_EQ(part(2), (std::vector<Ev>{{5, 60, true}}));
}

TEST_F(Clip, DrumsEnterTheClipOnce)
{
    putslot(2, {{1, 36, true, 10}, {5, 60, true}}, 96);
    putslot(3, {{2, 38, true, 10}, {6, 62, true}}, 96);
    mp->clip->setChecked(true);
    mp->playbuts[2]->Click();
    mp->playbuts[3]->Click();
    EXPECT_EQ(part(3), (std::vector<Ev>{{6, 62, true}}));
}

TEST_F(Clip, TagsThirtyTwoAndThirtyThreeAreAddedAgainInsteadOfMuted)
{
    putslot(32, {{5, 60, true}}, 96);
    putslot(2, {{1, 50, true}}, 96);
    mp->clip->setChecked(true);
    mp->playbuts[2]->Click();
    mp->clkover17 = true;
    mp->bankplaybuts[32]->Click();
    mp->bankplaybuts[32]->Click();
    EXPECT_EQ(part(32), (std::vector<Ev>{{5, 60, true}, {5, 60, true}}));
    EXPECT_EQ(mp->clipset, 1u << 2);
}

// Unticking "Clip Mode" with the left button ends the clip as "Stop" does; a right click that
// leaves the box ticked changes nothing.
TEST_F(Clip, UntickingTheBoxRunsStop)
{
    auto clipPlaying = [&] {
        restUi();
        putslot(2, {{1, 60, true}, {90, 60, false}}, 96);
        mp->clip->setChecked(true);
        mp->playbuts[2]->Click();
        // A clip keeps the running position, so the note comes within one pass of the clip.
        for (int i = 0; i < 4 * mp->cliplength->Value() && !chanon[1].has(60); ++i)
            tick(1);
        ASSERT_TRUE(chanon[1].has(60));
        ASSERT_TRUE(storeplay);
        mem->clearSent();
    };
    auto *box = static_cast<QWidget *>(mp->clip->widget());
    clipPlaying();
    mp->stopstoreplay->Click();
    const std::vector<Bytes> stopBytes = sent();
    ASSERT_FALSE(stopBytes.empty());
    EXPECT_EQ(stopBytes.front(), off(1, 60));

    clipPlaying();
    qvtest::click(box, box->rect().center(), Qt::RightButton);
    EXPECT_TRUE(mp->clip->Checked());
    EXPECT_TRUE(storeplay);
    EXPECT_TRUE(sent().empty());
    qvtest::click(box);
    EXPECT_FALSE(mp->clip->Checked());
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(playpause);
    EXPECT_TRUE(chanon[1].empty());
    EXPECT_EQ(sent(), stopBytes);
    tick(100);
    EXPECT_TRUE(sent() == stopBytes) << "the clip stays silent";
}

// ---------------------------------------------------------------- banks and pages

class Banks : public SlotTest {};

TEST_F(Banks, LabelsAndSlotNumbersOnEachPage)
{
    // First page of the second row: Store20 is slot 20, shown as 23.
    putslot(4, {{2, 60, true}}, 30);
    playing(4);
    mp->bankstorebuts[20]->Click();
    EXPECT_EQ(mp->Label14->Caption(), "Store23");
    EXPECT_EQ(events(mp->slothead(20)), (std::vector<Ev>{{2, 60, true}}));
    mp->clkover17 = true;
    mp->bankplaybuts[20]->Click();
    EXPECT_EQ(mp->buttnon, 20);
    EXPECT_EQ(mp->Label15->Caption(), "Play23");
    EXPECT_EQ(mainst, mp->slothead(20));
    // Second page: Store20 reads 63 and is slot 60.
    mp->butturn2Click(nullptr);
    EXPECT_EQ(mp->Store18->Caption(), "61");
    EXPECT_EQ(mp->bankstorebuts[20]->Caption(), "63");
    EXPECT_EQ(mp->bankstorebuts[20]->Tag(), 60);
    EXPECT_EQ(mp->bankplaybuts[20]->Tag(), 60);
    mp->bankstorebuts[20]->Click();
    EXPECT_EQ(mp->Label14->Caption(), "Store63");
    EXPECT_TRUE(mp->slotsaved(60));
    mp->bankplaybuts[20]->Click();
    EXPECT_EQ(mp->buttnon, 60);
    EXPECT_EQ(mp->Label15->Caption(), "Play63");
    mp->butturn2Click(nullptr);
    EXPECT_EQ(mp->bankstorebuts[20]->Caption(), "23");
    EXPECT_EQ(mp->bankstorebuts[20]->Tag(), 20);
    // First row on its second page: store 2 is slot 42 and play 2 plays it.
    mp->butturnClick(nullptr);
    EXPECT_EQ(mp->Store1->Caption(), "41");
    EXPECT_EQ(mp->storebuts[2]->Caption(), "42");
    mp->storebuts[2]->Click();
    EXPECT_EQ(mp->Label3->Caption(), "Store42");
    EXPECT_TRUE(mp->slotsaved(42));
    EXPECT_FALSE(mp->slotsaved(2));
    mp->playbuts[2]->Click();
    EXPECT_EQ(mp->buttnon, 42);
    EXPECT_EQ(mp->Label4->Caption(), "Play42");
    EXPECT_EQ(mainst, mp->slothead(42));
    mp->butturnClick(nullptr);
    EXPECT_EQ(mp->storebuts[2]->Tag(), 2);
    EXPECT_EQ(mp->storebuts[2]->Caption(), "2");
}

TEST_F(Banks, SeqPlayMarksMoveWithTheFirstRowsPage)
{
    mp->seqset.set(3);
    mp->seqset.set(20);
    mp->butturnClick(nullptr);
    EXPECT_TRUE(mp->seqset.test(43));
    EXPECT_FALSE(mp->seqset.test(3));
    EXPECT_TRUE(mp->seqset.test(20)) << "second-row marks stay";
    mp->butturnClick(nullptr);
    EXPECT_TRUE(mp->seqset.test(3));
}

TEST_F(Banks, UnsavedBankSlotWhilePlaying)
{
    putslot(4, {{2, 60, true}}, 30);
    mp->playbuts[4]->Click();
    chanon[1].add(60);
    mp->clkover17 = true;
    mem->clearSent();
    mp->bankplaybuts[25]->Click();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)}));
    EXPECT_TRUE(storeplay) << "bank 21-36: the loop keeps playing";
    EXPECT_EQ(mp->buttnon, 4);
    mp->butturnClick(nullptr);
    mp->playbuts[5]->Click();  // slot 45, never stored
    EXPECT_FALSE(storeplay) << "bank 41-56: stored-loop play stops";
}

TEST_F(Banks, BankPlayWithoutAPressUsesTheSlotPlayingOnlyInsideItsBank)
{
    putslot(4, {{2, 60, true}}, 30);
    mp->playbuts[4]->Click();
    mp->clkover17 = false;  // not after a press on a play button: the slot playing is meant
    mp->playstored1732Click(mp->bankplaybuts[20]);
    EXPECT_EQ(mp->buttnon, 4);
    EXPECT_EQ(mainst, mp->slothead(4));
}

TEST_F(Banks, ClipModeIgnoresTheSecondPages)
{
    putslot(42, {{2, 60, true}}, 30);
    mp->butturnClick(nullptr);
    mp->clip->setChecked(true);
    mp->playbuts[2]->Click();
    EXPECT_FALSE(storeplay);
    EXPECT_NE(mainst, mp->slothead(42));
}

// ---------------------------------------------------------------- button handlers

class Handlers : public SlotTest {};

TEST_F(Handlers, StoreKeysClickTheButtonOfTheirCaption)
{
    // The computer keyboard's store keys name buttons by caption; the second row reads 21..36.
    const struct {
        int caption;
        TButton *button;
    } cases[] = {{3, mp->storebuts[3]}, {22, mp->bankstorebuts[19]}, {36, mp->bankstorebuts[33]}};
    for (const auto &c : cases) {
        storeplay = false;
        mp->seqbutt = nullptr;
        mp->storekeyclick(c.caption);
        EXPECT_EQ(mp->seqbutt, c.button) << c.caption;
        EXPECT_EQ(mp->buttnon, c.button->Tag()) << c.caption;
    }
    mp->seqbutt = nullptr;
    for (int none : {0, 17, 20, 37})
        mp->storekeyclick(none);
    EXPECT_EQ(mp->seqbutt, nullptr) << "no button has that caption";
}

TEST_F(Handlers, StoreButtonMouseUpChoosesAndMarks)
{
    mp->Store1MouseUp(mp->storebuts[7], mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->buttnon, 7);
    EXPECT_EQ(mp->seqbutt, mp->storebuts[7]);
    storeplay = true;
    mp->Store1MouseUp(mp->storebuts[8], mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->buttnon, 7) << "while a loop plays the left button only chooses";
    storeplay = false;
    mp->Store1MouseUp(mp->bankstorebuts[21], mbMiddle, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->seqset.test(21));
    EXPECT_EQ(mp->bankstorebuts[21]->Font().Name(), "Goudy Stout");
    mp->Store1MouseUp(mp->bankstorebuts[21], mbMiddle, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->seqset.test(21));
    EXPECT_EQ(mp->bankstorebuts[21]->Font().Name(), "MS Sans Serif");
}

TEST_F(Handlers, LeftReleaseCompletesTheStart)
{
    putslot(2, {{1, 60, true, 3}, {2, 62, true, 10}, {3, 20, true, 5}, {4, 64, true, 7}, {50, 67, true, 9},
                {5, 60, false, 6}},
            40);
    mp->playbuts[2]->Click();
    mp->mtimercnt = 9;
    mp->mtimercnt2 = 4;
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->mtimercnt2, 4) << "the Acc loop is punched in (as at start): it keeps its counter";
    EXPECT_EQ(mp->chanset, (1u << 3) | (1u << 7)) << "note-ons above 20 within the loop, not channel 10";
    EXPECT_EQ(mp->allmain, (1u << 3) | (1u << 7));
    EXPECT_EQ(mp->loopfromvar, 0);
    EXPECT_EQ(mp->looptovar, 40);
    EXPECT_TRUE(mp->dotimer);
    for (midifpointer c = mainst; c->link; c = c->link) {
        EXPECT_EQ(c->midioct, c->midichan);
        EXPECT_EQ(c->but2, 127);
        EXPECT_EQ(c->but, 2);
    }
}

// A user's left press and release: the click starts the slot, the release completes it; under
// MIDI clock the timer stays off and the ticks are let through by dotimer.
TEST_F(Handlers, LeftPressUnderMidiClockStartsAndCompletesTheSlot)
{
    putslot(6, {{1, 62, true, 4}, {5, 62, false, 4}}, 32);
    Form1->Defain->setChecked(true);
    // The control layer's order for a button: press, the widget's click, then the release.
    mp->playbuts[6]->doMouseDown(mbLeft, {}, 5, 5);
    mp->playbuts[6]->Click();
    mp->playbuts[6]->doMouseUp(mbLeft, {}, 5, 5);
    EXPECT_EQ(mp->buttnon, 6);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_TRUE(mp->dotimer);
    EXPECT_EQ(mp->chanset, 1u << 4);
    EXPECT_EQ(mp->lasttag, 6);
}

TEST_F(Handlers, SectionRangeOfTheChosenSectionWhileSlicing)
{
    putslot(2, {{1, 60, true}}, 96);
    mp->playbuts[2]->Click();
    mp->stayslice = true;
    mp->atloopSpin->setValue(3);
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->numinloop, 25);
    EXPECT_EQ(mp->loopfromvar, 50);
    EXPECT_EQ(mp->looptovar, 75);
    mp->stayslice = false;
}

TEST_F(Handlers, RightPressStartsTheSlotAndKeepsAcc2Playing)
{
    putslot(3, {{1, 60, true}}, 48);
    mp->ntrlon = true;
    mp->playstored1MouseDown(mp->playbuts[3], mbRight, TShiftState{}, 0, 0);
    mp->playstored1MouseUp(mp->playbuts[3], mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->buttnon, 3);
    EXPECT_TRUE(storeplay);
    EXPECT_TRUE(mp->ntrlon);
    EXPECT_TRUE(mp->rtclked);
    // A later left press stops the Acc2 loop: keeping it was for that one start.
    mp->playstored1MouseDown(mp->playbuts[3], mbLeft, TShiftState{}, 0, 0);
    mp->playbuts[3]->Click();
    mp->playstored1MouseUp(mp->playbuts[3], mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->ntrlon);
}

TEST_F(Handlers, UpAndDownShiftTheAccList)
{
    freelist(mp->mfsustst);
    mp->mfsustst = mp->mfsustc = list({{5, 60, true}, {7, 60, false}});
    uint16_t up = 38, down = 40;
    mp->playstored1KeyUp(nullptr, up, TShiftState{});
    mp->playstored1KeyUp(nullptr, up, TShiftState{});
    mp->playstored1KeyUp(nullptr, down, TShiftState{});
    EXPECT_EQ(events(mp->mfsustst), (std::vector<Ev>{{6, 60, true}, {8, 60, false}}));
}

// "Off/On" of Arp1: each press flips "Mute" of the showing windows of its group only.
TEST_F(Handlers, ArpOffOnFlipsMuteOfTheShowingWindowsOfItsGroup)
{
    const std::vector<int> shown{1, 2, 4};  // Arp1, Arp2 and Arp1 Alt show; the others are closed
    struct Case {
        int m;
        std::vector<int> flipped;
    } cases[] = {{1, {1, 2, 4}}, {2, {4}}, {3, {1, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m);
        for (int i = 1; i <= 6; ++i) {
            arpwindow(i)->Cycleonce->setChecked(false);
            if (std::find(shown.begin(), shown.end(), i) != shown.end())
                arpwindow(i)->Show();
            else
                arpwindow(i)->Close();
        }
        mp->togglearps(c.m);
        for (int i = 1; i <= 6; ++i) {
            const bool want = std::find(c.flipped.begin(), c.flipped.end(), i) != c.flipped.end();
            EXPECT_EQ(arpwindow(i)->Cycleonce->Checked(), want) << "window " << i;
        }
    }
    for (int i = 1; i <= 6; ++i) {
        arpwindow(i)->Cycleonce->setChecked(false);
        arpwindow(i)->Close();
    }
}

// "Diff. Chans" pressed right after a slot starts (before the loop has sounded a note, or after
// its first chord only) moves every channel of the loop to one the loop does not play, as it does
// once the loop has played a pass: the Acc never doubles the Main's own notes.
TEST_F(Play, DiffChansRightAfterTheSlotStartsMovesEveryChannelOfTheLoop)
{
    using Stored = std::vector<std::pair<int, int>>;  // (note, channel) of the Acc list
    for (int ticks : {0, 2, 18}) {
        SCOPED_TRACE(std::to_string(ticks) + " ticks after the start");
        restUi();
        mp->Timer1->setEnabled(false);
        storeplay = false;
        putslot(2, {{0, 60, true, 1}, {2, 60, false, 1}, {4, 62, true, 2}, {6, 62, false, 2}}, 8);
        mp->chansused = 126;  // what the slot played before
        TButton *b = mp->playbuts[2];
        b->doMouseDown(mbLeft, {}, 5, 5);
        b->Click();
        b->doMouseUp(mbLeft, {}, 5, 5);
        mp->Timer1->setEnabled(false);
        ASSERT_TRUE(storeplay);
        for (int k = 0; k < ticks; ++k)
            tick();
        mp->contplayClick(nullptr);
        mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
        mp->Timer1->setEnabled(false);
        Stored got;
        for (midifpointer p = mp->mfsustst; p && p->link; p = p->link)
            got.emplace_back(p->midinum, p->midichan);
        EXPECT_EQ(got, (Stored{{60, 3}, {60, 3}, {62, 4}, {62, 4}}));
        EXPECT_EQ(mp->chans2used, (1u << 3) | (1u << 4));
        mp->stopstoreplayClick(nullptr);
    }
}

}  // namespace
