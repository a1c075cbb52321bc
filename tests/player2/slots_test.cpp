// Player 2's store and play buttons: the copy of the Main list with its filters, labels,
// captions and fonts, the store into the playing slot, Stop and the release of sounding notes.
#include "common/GenSwitches.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "common/GridReset.h"
#include "P2Fixture.h"
#include "common/PlayedEdit.h"

namespace {

class P2Slots : public P2Test {
protected:
    // Slot 1 plays the events (channel 1 unless given), loop length `loop`.
    void playing(std::initializer_list<Ev> evs, int loop)
    {
        fill(1, evs, loop);
        play(1);
        mem->clearSent();
    }
};

TEST_F(P2Slots, StoreCopiesTheMainListWithItsFilters)
{
    struct Case {
        const char *what;
        std::function<void()> set;
        std::vector<int> stored;  // notes kept, in list order
    };
    const Case cases[] = {
        {"notes 11..119 only", [] {}, {11, 60, 62, 119}},
        {"Vc Only keeps the marked notes", [] {
             PianoGraph->playvconly->setChecked(true);
             PianoGraph->playvconlyflg = true;
             PianoGraph->vconlyset.add(60);
             PianoGraph->vconlyset.add(11);  // below 16: never marked
         }, {60}},
        {"Vc Only with its flag clear keeps the others", [] {
             PianoGraph->playvconly->setChecked(true);
             PianoGraph->playvconlyflg = false;
             PianoGraph->vconlyset.add(60);
         }, {11, 62, 119}},
        {"blue mute keeps chanset's channels", [] {
             voiceinfo->Vmute = true;
             voiceinfo->mutev->setChecked(true);
             zmidiplayer->chanset = 1u << 1;
         }, {60, 119}},
    };
    for (const Case &c : cases) {
        reset2();
        static_cast<PlayerKbFields &>(*midiplayer) = PlayerKbFields{};
        static_cast<KbFilterFields &>(*PianoGraph) = KbFilterFields{};
        resetstandins();
        resetgrid();
        PianoGraph->playvconly->setChecked(false);
        playing({{0, 10, true}, {0, 11, true, 2}, {1, 60, true}, {2, 62, true, 2}, {3, 119, true}, {3, 120, true}}, 8);
        c.set();
        store(5);
        std::vector<int> got;
        for (const auto &n : nodes(zp->slotrecs[5].st))
            got.push_back(n.note);
        EXPECT_EQ(got, c.stored) << c.what;
        EXPECT_EQ(zp->loopnums[5], 8) << c.what;
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->playvconlyflg = true;
    }
}

TEST_F(P2Slots, BlueMuteStoresChannel10OnlyWithPlay10)
{
    for (bool play10 : {true, false}) {
        reset2();
        playing({{0, 40, true, 10}, {1, 60, true, 1}}, 4);
        voiceinfo->Vmute = true;
        voiceinfo->mutev->setChecked(true);
        zp->play10 = play10;
        store(4);
        EXPECT_EQ(nodes(zp->slotrecs[4].st).size(), play10 ? 2u : 1u) << play10;
    }
}

TEST_F(P2Slots, StoreWhilePausedTurnsThePositionToZero)
{
    playing({{150, 60, true}, {20, 62, true}}, 384);
    storeplay = false;
    playpause = true;
    zp->mtimercnt = 100;
    store(6);
    EXPECT_EQ(nodes(zp->slotrecs[6].st), (std::vector<Node>{{50, 60, true, 1}, {304, 62, true, 1}}));
}

TEST_F(P2Slots, StoreIntoThePlayingSlotKeepsTheOldNodesPlaying)
{
    fill(3, {{0, 60, true}, {2, 60, false}}, 4);
    play(3);
    const midifpointer old = mainst;
    store(3);
    EXPECT_EQ(mainst, old);
    EXPECT_NE(zp->slotrecs[3].st, old);
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, true, 1}, {2, 60, false, 1}}));
    EXPECT_EQ(nodes(zp->slotrecs[3].st), nodes(old));
    // Still playing the old nodes; the next start plays the copy, and the old list goes.
    mem->clearSent();
    tick();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 60, 90)}));
    play(3);
    EXPECT_EQ(mainst, zp->slotrecs[3].st);
    EXPECT_TRUE(zp->retired.empty());
}

TEST_F(P2Slots, LabelsCaptionsAndFonts)
{
    fill(12, {{0, 60, true}}, 40);
    fill(5, {{0, 62, true}}, 8);
    play(5);
    play(12);
    EXPECT_EQ(zp->Label4->Caption(), "Play12");
    EXPECT_EQ(zp->playbut[12]->Caption(), "P");
    EXPECT_EQ(zp->playbut[5]->Caption(), "");
    EXPECT_EQ(zp->numinloop, 40 / 4 + 1);
    EXPECT_EQ(mainloop, 40);
    store(5);
    store(7);
    EXPECT_EQ(zp->Label3->Caption(), "Store7");
    EXPECT_EQ(zp->storebut[7]->Font().Style(), TFontStyles{fsItalic});
    EXPECT_EQ(zp->storebut[5]->Font().Style(), TFontStyles{fsBold});
    // A bank slot names the shown number on the bottom row.
    zp->storebut[22]->Click();
    EXPECT_EQ(zp->Label14->Caption(), "Store25");
}

TEST_F(P2Slots, PlayAnEmptySlot)
{
    play(9);
    EXPECT_TRUE(p2active);
    EXPECT_TRUE(p2play);
    EXPECT_FALSE(storeplay);
    EXPECT_EQ(zp->playbut[9]->Caption(), "P");
    // While a slot plays, an empty slot stops it.
    fill(2, {{0, 60, true}}, 4);
    play(2);
    ASSERT_TRUE(storeplay);
    play(9);
    EXPECT_FALSE(storeplay);
    EXPECT_TRUE(p2active);
}

TEST_F(P2Slots, StopsContract)
{
    playing({{0, 60, true}, {0, 64, true, 3}}, 8);
    tick();
    ASSERT_TRUE(chanon[1].has(60));
    // A take running into slot 2.
    p2active = false;
    zp->LinearStore->setChecked(true);
    store(2);
    p2active = true;
    ASSERT_TRUE(zp->realing);
    miditextform->timercnt = 7;
    recordrow(90, 5, 3, 62, true, 1);
    TPianoGraph &k = *PianoGraph;
    for (TCheckBox *b : {k.tmonpnt, k.Oct, k.plussoff, k.Chnonpnt})
        genswitch::quiet(b, true);
    mem->clearSent();
    zp->stopstoreplay->Click();
    for (TCheckBox *b : {k.tmonpnt, k.Oct, k.plussoff, k.Chnonpnt})
        EXPECT_FALSE(b->Checked()) << b->Caption();
    EXPECT_TRUE(zp->slotrecs[2].saved);
    // Stop released the sounding notes into the recording first; the take moved those unpaired
    // note-offs past its last note-on and leaves them out; the note held at the stop is
    // released there.
    EXPECT_EQ(nodes(zp->slotrecs[2].st), (std::vector<Node>{{7, 62, true, 1}, {7, 62, false, 1}}));
    EXPECT_FALSE(zp->realing);
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(playpause);
    EXPECT_EQ(zp->buttnon, 0);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_TRUE(p2active);
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(chanon[c].empty()) << c;
    // Its last 1515 messages: every note 20..120 on every channel but 10, notes outermost.
    std::vector<Bytes> want;
    for (int note = 20; note <= 120; ++note)
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10)
                want.push_back(off(ch, note));
    const std::vector<Bytes> got = sent();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<Bytes>(got.end() - static_cast<long>(want.size()), got.end()), want);
}

// Stop pressed mid-note while Player 2's loop and Player 1's Acc beside it play: every note
// heard ends, the drums and a note below 20 too (the sweep ends only notes 20..120 of the
// channels but 10, a recording's release only 20..100), with Export Record recording or not.
TEST_F(P2Slots, StopEndsEveryNoteTheLoopsSound)
{
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        reset2();
        fill(1,
             {{1, 15, true, 3}, {12, 15, false, 3}, {1, 36, true, 10}, {12, 36, false, 10}, {1, 64, true, 5},
              {12, 64, false, 5}, {1, 110, true, 4}, {12, 110, false, 4}},
             16);
        play(1);
        mp->Timer1->setEnabled(false);
        // Player 1's Acc loop steps on beside it, a drum of its own.
        freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        for (bool on : {true, false})
            add(mp->mfsustst, on ? 1 : 12, 40, on, 10);
        mp->loopnums[17] = 16;
        mp->msustinit = true;
        mp->msustain = false;
        mp->playsustClick();
        ASSERT_TRUE(mp->msustain);
        mp->accsfv = 1;
        voiceinfo->mixchns2 = chanset32{1} << 10;
        if (recording)
            startRecording();
        uint16_t at = 0;
        const LoopUnderTest loop{[&] {
                                     tick();
                                     at = uint16_t(zp->mtimercnt);
                                 },
                                 mem, &at};
        const PlayedEdit r = playedit(loop, 4, 12, [&] {
            zp->stopstoreplay->doMouseDown(mbLeft, {}, 5, 5);
            zp->stopstoreplay->Click();
            zp->stopstoreplay->doMouseUp(mbLeft, {}, 5, 5);
        });
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        for (auto [c, n] : {std::pair{3, 15}, {10, 36}, {5, 64}, {4, 110}, {10, 40}})
            ASSERT_TRUE(r.before.count({c, n})) << c << " " << n << " did not sound";
        for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
            ADD_FAILURE() << "note " << n << " on channel " << c << " rings on after Stop";
        if (recording) {
            // The recording ends every note it holds where Stop ended them.
            int held = 0;
            for (const Row &row : rows())
                held += row.on ? 1 : -1;
            EXPECT_EQ(held, 0);
        }
        mp->msustain = false;
        mp->playsust->setCaption("Off");
        mp->loopnums[17] = 0;
    }
}

// Another slot played mid-note: every note the old loop sounded ends at the press, below 20
// and above 100 too (the new list holds no note-off for them).
TEST_F(P2Slots, ASlotChangeEndsEveryNoteTheOldLoopSounds)
{
    reset2();
    fill(1,
         {{1, 15, true, 3}, {12, 15, false, 3}, {1, 64, true, 5}, {12, 64, false, 5}, {1, 110, true, 4},
          {12, 110, false, 4}, {1, 36, true, 10}, {12, 36, false, 10}},
         16);
    fill(2, {{2, 70, true, 6}, {6, 70, false, 6}}, 16);
    play(1);
    mp->Timer1->setEnabled(false);
    uint16_t at = 0;
    const LoopUnderTest loop{[&] {
                                 tick();
                                 at = uint16_t(zp->mtimercnt);
                             },
                             mem, &at};
    const PlayedEdit r = playedit(loop, 4, 10, [&] { play(2); });
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
    for (auto [c, n] : {std::pair{3, 15}, {5, 64}, {4, 110}, {10, 36}})
        ASSERT_TRUE(r.before.count({c, n})) << n << " did not sound";
    for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
        ADD_FAILURE() << "note " << n << " on channel " << c << " rings on after the change";
}

// Every mark it clears is a note it ends: below 20 and above 100 too.
TEST_F(P2Slots, FinishoffsReleasesEveryNoteItClears)
{
    startRecording();
    for (auto [c, n] : {std::pair{1, 19}, {1, 60}, {1, 101}, {4, 100}}) {
        zp->notes.mark(n, c);
        chanon[c].add(n);
    }
    mem->clearSent();
    zp->endnotes();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 19), off(1, 60), off(1, 101), off(4, 100)}));
    EXPECT_TRUE(chanon[1].empty());
    EXPECT_TRUE(chanon[4].empty());
    // The rows name the note's own pitch class (19 is G = 6, 60 is C = 11, 101 is F = 4,
    // 100 is E = 3).
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].letter, 6);
    EXPECT_EQ(r[1].letter, 11);
    EXPECT_EQ(r[2].letter, 4);
    EXPECT_EQ(r[3].letter, 3);
    EXPECT_EQ(r[0].vol, 0);
}

TEST_F(P2Slots, PagingTheRows)
{
    playing({{0, 60, true}}, 8);
    page(zp->row1, updDown);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(zp->storebut[i]->Caption(), std::to_string(i + 40));
        EXPECT_EQ(zp->storebut[i]->Tag(), i + 40);
    }
    EXPECT_EQ(zp->playbut[1]->Caption(), "P");  // the "P" stays on its button
    zp->storebut[3]->Click();
    EXPECT_EQ(zp->Label3->Caption(), "Store43");
    EXPECT_EQ(nodes(zp->slotrecs[43].st).size(), 1u);
    page(zp->row1, updUp);
    EXPECT_EQ(zp->storebut[3]->Caption(), "3");
    EXPECT_EQ(zp->storebut[3]->Tag(), 3);
    page(zp->rrow2, updDown);
    page(zp->rrow2, updDown);
    EXPECT_EQ(zp->Store18->Caption(), "61");
    EXPECT_EQ(zp->storebut[33]->Tag(), 73);
    // Play bank slot 25 (Bp22): Label15 and the "P" follow.
    page(zp->rrow2, updUp);
    fill(22, {{0, 60, true}}, 8);
    TButton *before = zp->lasTsButton;
    play(22);
    EXPECT_EQ(zp->Label15->Caption(), "Play25");
    EXPECT_EQ(zp->playbut[22]->Caption(), "P");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Caption(), "");
    EXPECT_EQ(zp->mtimercnt, 0);
}

}  // namespace

namespace {

class P2Undo : public P2Test {};

TEST_F(P2Undo, StoreUndoSwapsThePlayingListWithTheStoreSnapshot)
{
    struct Case {
        const char *what;
        int snapshot;  // events the stored-over slot held
    };
    for (const Case &c : {Case{"a longer snapshot", 8}, Case{"a shorter snapshot", 3}}) {
        reset2();
        std::vector<Node> five, old;
        midifpointer l2 = newlist();
        for (int i = 0; i < c.snapshot; ++i) {
            add(l2, i, 40 + i, true, 2);
            old.push_back({i, 40 + i, true, 2});
        }
        zp->slotrecs[2] = p2slotrec{l2, lastnode(l2), true};
        zp->loopnums[2] = 48;
        fill(1, {{0, 60, true}, {1, 61, true}, {2, 62, true}, {3, 63, true}, {4, 64, true}}, 16);
        for (int i = 0; i < 5; ++i)
            five.push_back({i, 60 + i, true, 1});
        p2active = true;
        play(1);
        store(2);  // slot 2's old list becomes the store snapshot
        ASSERT_EQ(nodes(zp->slotrecs[2].st), five) << c.what;
        zp->undostore->Click();
        EXPECT_EQ(nodes(mainst), old) << c.what;
        EXPECT_EQ(mainloop, 48) << c.what;
        EXPECT_EQ(zp->loopnums[1], 48) << c.what;
        EXPECT_EQ(zp->numinloop, 48 / 4 + 1) << c.what;
        EXPECT_TRUE(storeplay) << c.what;
        zp->undostore->Click();
        EXPECT_EQ(nodes(mainst), five) << c.what;
        EXPECT_EQ(mainloop, 16) << c.what;
    }
}

TEST_F(P2Undo, NothingWhilePlayer1PlaysAndTheSnapshotsNeedAPlayingLoop)
{
    fill(1, {{0, 60, true}}, 4);
    p2active = true;
    play(1);
    p2active = false;  // Player 1 took the clock
    mem->clearSent();
    zp->undostore->Click();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, true, 1}}));
    // Cop2chan copies the Main list only while a loop plays or is paused.
    storeplay = playpause = false;
    const midifpointer before = zp->mfcop2st;
    zp->Cop2chan();
    EXPECT_EQ(zp->mfcop2st, before);
    storeplay = true;
    zp->Cop2chan();
    EXPECT_EQ(nodes(zp->mfcop2st), (std::vector<Node>{{0, 60, true, 1}}));
    EXPECT_EQ(zp->loopnumbu, 4);
}

}  // namespace

namespace {

class P2MouseUp : public P2Test {
protected:
    // Repeat state, edit window and keyboard options as a session leaves them before a play.
    void dirty()
    {
        zp->repeatbool = zp->repeatfadebool = zp->ChanRepeatbool = true;
        zp->mainsftim = 9;
        zp->ChanRepeat->setChecked(true);
        mp->repeatbool = true;
        zp->laststartspin = 3;
        zp->startSpin->setValue(3);
        zp->loopfromvar = 5;
        zp->looptovar = 6;
        zp->durlast = 7;
        zp->time2max = 8;
        zp->chansused = 0x30;
        Generate->docopchan = false;
        // "Mv Vc" first: checking it unchecks "Add/Rmv".
        for (TCheckBox *b : {PianoGraph->Analyse, PianoGraph->mvonpnt, PianoGraph->Store, GuitarGraph->Store})
            b->setChecked(true);
        PianoGraph->holdlp->setChecked(false);
    }
    void expectRepeatOff(const char *what)
    {
        EXPECT_FALSE(zp->repeatbool || zp->repeatfadebool || zp->ChanRepeatbool) << what;
        EXPECT_EQ(zp->mainsftim, 0) << what;
        EXPECT_FALSE(zp->ChanRepeat->Checked()) << what;
        EXPECT_FALSE(mp->repeatbool) << what;
        EXPECT_EQ(zp->laststartspin, 0) << what;
        EXPECT_EQ(zp->startSpin->Value(), 0) << what;
    }
    static std::vector<int> buts(midifpointer l)
    {
        std::vector<int> v;
        for (; l && l->link; l = l->link)
            v.push_back(l->but);
        return v;
    }
    void TearDown() override
    {
        for (TCheckBox *b : {PianoGraph->Analyse, PianoGraph->Store, PianoGraph->mvonpnt, GuitarGraph->Store})
            b->setChecked(false);
        Generate->docopchan = true;
        P2Test::TearDown();
    }
};

TEST_F(P2MouseUp, LeftReleaseResetsRepeatTagsTheListAndSwitchesTheOnPointOptionsOff)
{
    fill(22, {{0, 60, true}, {3, 60, false}}, 24);
    dirty();
    TPianoGraph &k = *PianoGraph;
    const std::initializer_list<TCheckBox *> editboxes{k.tmonpnt, k.Chnonpnt, k.plussoff, k.Oct, k.vol, k.NoteLength};
    for (TCheckBox *b : editboxes)
        genswitch::quiet(b, true);
    play(22);  // bank slot 25
    for (TCheckBox *b : editboxes)
        EXPECT_FALSE(b->Checked()) << b->Caption() << ": the keyboard's edit boxes go off";
    expectRepeatOff("left");
    EXPECT_EQ(buts(mainst), (std::vector<int>{22, 22})) << "every node names its slot";
    EXPECT_EQ(mp->buttnon, 22);
    EXPECT_EQ(zp->loopfromvar, 0);
    EXPECT_EQ(zp->looptovar, 24) << "the edit window is the whole loop";
    EXPECT_TRUE(zp->frststrch);
    EXPECT_TRUE(Generate->docopchan) << "the generator's next copy takes an undo snapshot";
    EXPECT_TRUE(p2active && p2play);
    EXPECT_TRUE(zp->firstmv && zp->nfirstmv);
    EXPECT_EQ(zp->durlast, 0);
    for (TCheckBox *b : {PianoGraph->Analyse, PianoGraph->Store, PianoGraph->mvonpnt, GuitarGraph->Store})
        EXPECT_FALSE(b->Checked()) << b->Caption();
    EXPECT_TRUE(PianoGraph->MoveVoiced->Enabled());
    EXPECT_EQ(zp->mtimercnt2, zp->mtimercnt);
    EXPECT_EQ(zp->chansused, 0u);
    EXPECT_EQ(zp->time2max, 0);
    // "Hold" keeps "Mv Vc" on.
    PianoGraph->holdlp->setChecked(true);
    PianoGraph->mvonpnt->setChecked(true);
    play(22);
    EXPECT_TRUE(PianoGraph->mvonpnt->Checked());
    PianoGraph->holdlp->setChecked(false);
}

TEST_F(P2MouseUp, RightReleaseMovesThePAndResetsRepeatButLeavesListEditWindowAndOptions)
{
    fill(1, {{0, 60, true}}, 8);
    fill(22, {{0, 62, true}, {2, 62, false}}, 16);
    play(1);
    TButton *b = button(zp->playbut, 22);
    b->Click();
    dirty();
    mainst->but = 5;  // what the list held before
    zp->playstored1MouseUp(b, mbRight, TShiftState{}, 0, 0);
    expectRepeatOff("right");
    EXPECT_EQ(b->Caption(), "P");
    EXPECT_EQ(zp->playbut[1]->Caption(), "");
    EXPECT_EQ(zp->lasTsButton, b);
    EXPECT_EQ(buts(mainst), (std::vector<int>{5, 0}));
    EXPECT_EQ(zp->loopfromvar, 5);
    EXPECT_EQ(zp->looptovar, 6);
    EXPECT_FALSE(Generate->docopchan);
    EXPECT_EQ(zp->durlast, 7);
    for (TCheckBox *b2 : {PianoGraph->Analyse, PianoGraph->Store, PianoGraph->mvonpnt, GuitarGraph->Store})
        EXPECT_TRUE(b2->Checked()) << b2->Caption();
}

TEST_F(P2Undo, StoreUndoKeepsTheSlotLoopLengthsWhenNoSlotPlays)
{
    // A list that plays under a tag that is no slot (17 and 34..40 are none; 0 is no button).
    for (int tag : {0, 17, 34}) {
        reset2();
        midifpointer l2 = newlist();
        add(l2, 0, 45, true, 2);
        zp->slotrecs[2] = p2slotrec{l2, lastnode(l2), true};
        zp->loopnums[2] = 40;
        fill(1, {{0, 60, true}}, 16);
        p2active = true;
        play(1);
        store(2);
        zp->buttnon = static_cast<int16_t>(tag);
        std::array<uint16_t, 74> before{};
        for (int t = 1; t <= 73; ++t)
            before[size_t(t)] = zp->loopnums[t];
        zp->undostore->Click();
        EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 45, true, 2}})) << tag;
        EXPECT_EQ(mainloop, 40) << tag;
        for (int t = 1; t <= 73; ++t)
            EXPECT_EQ(zp->loopnums[t], before[size_t(t)]) << "tag " << tag << " slot " << t;
    }
}

TEST_F(P2Undo, TicksAfterAShorteningUndoPlayOnlyTheShortList)
{
    midifpointer l2 = newlist();
    add(l2, 0, 45, true, 2);
    zp->slotrecs[2] = p2slotrec{l2, lastnode(l2), true};
    zp->loopnums[2] = 4;
    fill(1, {{0, 60, true}, {1, 61, true}, {2, 62, true}, {3, 63, true}}, 4);
    p2active = true;
    play(1);
    mem->clearSent();
    p2ticks(3);  // the cursor now stands deep in the list the undo cuts
    store(2);
    zp->undostore->Click();
    ASSERT_EQ(nodes(mainst), (std::vector<Node>{{0, 45, true, 2}}));
    ASSERT_FALSE(zp->retired.empty()) << "the cut nodes stay alive while a cursor may reach them";
    mem->clearSent();
    // Two passes of the 4-step loop: only the snapshot's note sounds, once a pass.
    int ons = 0;
    for (const auto &t : p2ticks(8))
        for (const Bytes &b : t)
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                EXPECT_EQ(b, on(2, 45, 90));
                ++ons;
            }
    EXPECT_GE(ons, 1);
    EXPECT_LE(ons, 2);
    // Playing another slot frees them.
    play(1);
    EXPECT_TRUE(zp->retired.empty());
}

}  // namespace
