// "Store Real Time" takes and the takes of the recording list into a slot (the song-file
// reader's path): pairing, naming, rescale, loop lengths and the dispatch by slot tag.
#include "P2Fixture.h"

namespace {

struct Rec {
    unsigned time;
    int note;
    bool on;
    int chan = 1;
    bool match = false;
};

class P2Takes : public P2Test {
protected:
    void SetUp() override
    {
        P2Test::SetUp();
        p2active = false;
    }
    // Appends rows to the running recording, each at its own counter value.
    static void rec(std::initializer_list<Rec> rs)
    {
        for (const Rec &r : rs) {
            miditextform->timercnt = static_cast<uint16_t>(r.time);
            recordrow(90, 7, 3, r.note, r.on, r.chan);
            if (r.match) {
                recpointer p = miditextform->mr1st;
                while (p->link != miditextform->mr1c)
                    p = p->link;
                p->match = true;
            }
        }
    }
    // A Store Real Time take into slot `tag` of the rows.
    void take(int tag, std::initializer_list<Rec> rs)
    {
        zp->LinearStore->setChecked(true);
        store(tag);
        ASSERT_TRUE(zp->realing);
        rec(rs);
        zp->StopStoring->Click();
    }
    static std::vector<int> names(midifpointer l)
    {
        std::vector<int> v;
        for (; l && l->link; l = l->link)
            v.push_back(l->midinote);
        return v;
    }
};

TEST_F(P2Takes, RealTimeTakePairsAndSetsTheLoopLength)
{
    struct Case {
        const char *what;
        int tag;
        std::vector<Rec> rows;
        std::vector<Node> want;
        int loop;
    };
    const Case cases[] = {
        // A note-off that releases nothing is moved past the end and left out; the loop ends
        // where the music does.
        {"slots 2-16 leave out the stray note-off", 5, {{10, 60, true}, {25, 62, false}, {40, 60, false}},
         {{10, 60, true, 1}, {40, 60, false, 1}}, 40},
        {"a stray note-off last leaves the loop at the last release", 5,
         {{10, 60, true}, {40, 60, false}, {25, 62, false}}, {{10, 60, true, 1}, {40, 60, false, 1}}, 40},
        {"slot 1 keeps the release of its last note", 1, {{10, 60, true}, {25, 62, false}, {40, 60, false}},
         {{10, 60, true, 1}, {40, 60, false, 1}}, 40},
        {"a note held at the stop is released there", 4, {{10, 60, true}, {20, 62, true}, {30, 60, false}},
         {{10, 60, true, 1}, {20, 62, true, 1}, {30, 60, false, 1}, {30, 62, false, 1}}, 30},
        {"slot 1 lowers notes above 100", 1, {{4, 105, true}}, {{4, 93, true, 1}, {4, 93, false, 1}}, 4},
        {"slot 2 keeps them", 2, {{4, 105, true}}, {{4, 105, true, 1}, {4, 105, false, 1}}, 4},
        {"notes 0..10 are never copied", 3, {{4, 10, true}, {6, 11, true}}, {{6, 11, true, 1}, {6, 11, false, 1}}, 6},
        {"a bank slot takes as slots 2-16", 20, {{10, 60, true}, {25, 62, false}},
         {{10, 60, true, 1}, {25, 60, false, 1}}, 25},
    };
    for (const Case &c : cases) {
        reset2();
        p2active = false;
        zp->LinearStore->setChecked(true);
        store(c.tag);
        ASSERT_TRUE(zp->realing) << c.what;
        for (const Rec &r : c.rows)
            rec({r});
        zp->StopStoring->Click();
        EXPECT_FALSE(zp->realing) << c.what;
        EXPECT_EQ(nodes(zp->slotrecs[c.tag].st), c.want) << c.what;
        EXPECT_EQ(zp->loopnums[c.tag], c.loop) << c.what;
        EXPECT_EQ(miditextform->mr1st->link, nullptr) << c.what;  // the recording is discarded
        EXPECT_EQ(miditextform->mr1st, miditextform->mr1c) << c.what;
    }
}

TEST_F(P2Takes, EmptyRecordingStoresNothing)
{
    zp->LinearStore->setChecked(true);
    store(4);
    ASSERT_TRUE(zp->realing);
    zp->StopStoring->Click();
    EXPECT_FALSE(zp->realing);
    EXPECT_FALSE(zp->slotrecs[4].saved);
    EXPECT_FALSE(miditextform->Stoprecord->Enabled());
    EXPECT_TRUE(miditextform->Startreset->Enabled());
    EXPECT_FALSE(miditextform->Pauserecord->Enabled());
    EXPECT_EQ(miditextform->Pauserecord->Caption(), "Pause");
}

TEST_F(P2Takes, NamingPasses)
{
    // A take (the song-file path) names within one octave of a voicing entry (notes 41..88);
    // the end of a real-time take first accepts two octaves.
    startRecording();
    rec({{1, 72, true}, {2, 30, true}, {3, 110, true}});
    zp->storepat = 6;
    zp->storearptake();
    EXPECT_EQ(names(zp->slotrecs[6].st), (std::vector<int>{11, 5, 7}));  // C, F#, kept
    take(7, {{1, 110, true}, {2, 96, true}});
    // D (two octaves), C, then their releases at the stop
    EXPECT_EQ(names(zp->slotrecs[7].st), (std::vector<int>{1, 11, 1, 11}));
}

TEST_F(P2Takes, MidiInputTimesRescale)
{
    struct Case {
        const char *what;
        uint16_t ctime, count;
        std::vector<int> want;  // times of the three rows and of 62's release at the stop
    };
    const Case cases[] = {
        {"onto the record counter", 50, 100, {20, 50, 30, 100}},
        {"halves to the even neighbour", 2, 1, {4, 12, 30, 30}},  // rows at 9 and 25: 4.5 and 12.5
        {"not before any input came", 0, 100, {10, 25, 30, 100}},
    };
    LayoutForm->mididevin = 0;
    for (const Case &c : cases) {
        reset2();
        p2active = false;
        mp->storemidiin->setChecked(true);
        zp->LinearStore->setChecked(true);
        store(2);
        ASSERT_TRUE(mp->startmidiin) << c.what;
        rec({{10, 60, true, 1, true}, {25, 60, false, 1, true}, {30, 62, true}});
        if (c.ctime == 2)
            for (recpointer p = miditextform->mr1st; p->link; p = p->link)
                if (p->match)
                    p->miditime = p->miditime == 10 ? 9 : 25;  // 4.5 -> 4, 12.5 -> 12
        mp->ctime = c.ctime;
        miditextform->timercnt = c.count;
        zp->StopStoring->Click();
        std::vector<int> got;
        for (const auto &n : nodes(zp->slotrecs[2].st))
            got.push_back(n.time);
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_FALSE(mp->storemidiin->Checked()) << c.what;
        EXPECT_FALSE(mp->startmidiin) << c.what;
    }
    LayoutForm->mididevin = -1;
}

TEST_F(P2Takes, TakeDispatchAcceptsOnlySlotTags)
{
    struct Case {
        int16_t storepat;
        int slot;  // 0: nothing stored
    };
    const Case cases[] = {{3, 3}, {16, 16}, {17, 0}, {18, 18}, {33, 33}, {34, 0}, {40, 0}, {41, 41},
                          {56, 56}, {57, 0}, {58, 58}, {73, 73}, {74, 0}, {0, 0}, {-1, 0}};
    for (const Case &c : cases) {
        reset2();
        startRecording();
        rec({{5, 60, true}, {9, 60, false}});
        miditextform->timercnt = 12;
        zp->storepat = c.storepat;
        zp->storearptake();
        int saved = 0;
        for (int t = 1; t <= 73; ++t)
            if (zp->slotrecs[t].saved)
                saved = t;
        EXPECT_EQ(saved, c.slot) << c.storepat;
        if (c.slot) {
            EXPECT_EQ(nodes(zp->slotrecs[c.slot].st), (std::vector<Node>{{5, 60, true, 1}, {9, 60, false, 1}})) << c.storepat;
            EXPECT_EQ(zp->loopnums[c.slot], 12) << c.storepat;
        }
        EXPECT_EQ(miditextform->mr1st->link, nullptr) << c.storepat;  // the recording is used up either way
    }
}

TEST_F(P2Takes, TakeLoopLengthAndAppendWhilePlaying)
{
    startRecording();
    rec({{5, 60, true}});
    zp->loopnumarp = 96;
    zp->storepat = 8;
    zp->storearptake();
    EXPECT_EQ(zp->loopnums[8], 96);
    // While slot 8 plays, a take is appended to its list and keeps its loop length.
    p2active = true;
    play(8);
    startRecording();
    rec({{7, 62, true}});
    zp->storearptake();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{5, 60, true, 1}, {7, 62, true, 1}}));
    EXPECT_EQ(zp->loopnums[8], 96);
}

TEST_F(P2Takes, StopThenATakeNeverFreesThePlayingList)
{
    fill(3, {{0, 60, true}, {2, 60, false}}, 4);
    p2active = true;
    play(3);
    const midifpointer playing = mainst;
    zp->stopstoreplay->Click();
    startRecording();
    rec({{1, 64, true}});
    zp->storepat = 3;
    zp->storearptake();
    // The Main list is still the old one and still whole; the slot has the take.
    EXPECT_EQ(mainst, playing);
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, true, 1}, {2, 60, false, 1}}));
    EXPECT_EQ(nodes(zp->slotrecs[3].st), (std::vector<Node>{{1, 64, true, 1}}));
    // A store over the slot while the old list is still the Main list: still not freed.
    fill(5, {{0, 67, true}}, 4);
    play(5);
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 67, true, 1}}));
}

// A take stored while nothing plays leaves the Main loop at the take's length, not the -1 the
// program starts with.
TEST_F(P2Takes, ATakeWhileNothingPlaysLeavesTheMainLoopAtItsLength)
{
    mainloop = -1;
    take(4, {{1, 60, true}, {6, 60, false}});
    EXPECT_EQ(zp->loopnums[4], 6);
    EXPECT_EQ(mainloop, 6);
}

// While Player 2's loop plays a store copies the loop instead of taking what is played: the
// window says so beside its store controls, and the next store clears the word.
TEST_F(P2Takes, ARefusedTakeIsToldInTheWindow)
{
    fill(3, {{0, 60, true}, {2, 60, false}}, 4);
    p2active = true;
    play(3);
    ASSERT_TRUE(storeplay);
    EXPECT_EQ(zp->takestatus->Caption(), "");
    zp->LinearStore->setChecked(true);
    store(5);
    EXPECT_FALSE(zp->LinearStore->Checked());
    EXPECT_FALSE(zp->realing);
    EXPECT_EQ(nodes(zp->slotrecs[5].st), (std::vector<Node>{{0, 60, true, 1}, {2, 60, false, 1}}));
    EXPECT_EQ(zp->takestatus->Caption(), "No real-time take while a loop plays");
    EXPECT_TRUE(zp->takestatus->Visible());
    store(6);  // a plain copy: nothing refused
    EXPECT_EQ(zp->takestatus->Caption(), "");
    zp->stopstoreplay->Click();
}

TEST_F(P2Takes, StoreWhileAnArpeggiatorRunsArmsTheCountedStore)
{
    struct Case {
        const char *what;
        bool *run;
        bool boxBefore, playing;
        bool stpBefore, gooBefore;
        bool stp, goo;
        int secondloop;
        bool box, arpstoring;
    };
    const Case cases[] = {
        {"Arp1 runs, Store Real Time unchecked", &arp1run, false, false, false, true, true, false, 0, true, true},
        {"Arp2 runs, Store Real Time checked", &arp2run, true, false, true, false, false, true, 7, true, true},
        {"Arp3 runs while a loop plays", &arp3run, false, true, true, false, true, false, 7, false, false},
        {"no arpeggiator runs", nullptr, false, false, true, false, true, false, 7, false, false},
    };
    for (const Case &c : cases) {
        reset2();
        p2active = false;
        if (c.run)
            *c.run = true;
        storeplay = c.playing;
        zp->LinearStore->setChecked(c.boxBefore);
        ArpForm->stpstoring = c.stpBefore;
        ArpForm->gooo2 = c.gooBefore;
        zp->secondloop = 7;
        store(6);
        EXPECT_EQ(ArpForm->stpstoring, c.stp) << c.what;
        EXPECT_EQ(ArpForm->gooo2, c.goo) << c.what;
        EXPECT_EQ(zp->secondloop, c.secondloop) << c.what;
        EXPECT_EQ(zp->LinearStore->Checked(), c.box) << c.what;
        EXPECT_EQ(midiplayer->LinearStore->Checked(), c.box) << c.what << ": Player 1's box follows";
        EXPECT_EQ(midiplayer->arpstoring, c.arpstoring) << c.what;
        EXPECT_EQ(zp->realing, c.box) << c.what << ": the store starts a take";
        if (zp->realing) {
            rec({{10, 60, true}});
            zp->StopStoring->Click();
            EXPECT_FALSE(ArpForm->stpstoring) << c.what << ": the end of the take disarms it";
            EXPECT_FALSE(zp->LinearStore->Checked()) << c.what << ": an arpeggiator still runs";
        }
        storeplay = false;
        midiplayer->arpstoring = false;
    }
}

TEST_F(P2Takes, Arp1CyclesEndPlayer2sTakeAfterSectionsDiv)
{
    // A Player 2 take runs while its stored play runs and "Arp1 " counts its cycles.
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->ArpUpClick(w->ArpUp);
    arpwin::load(w, {60, 64, 67});  // "1 2 3": a cycle of three steps
    w->nlSpin1->setValue(1);
    mp->Timer1->setEnabled(false);
    zp->LinearStore->setChecked(true);
    store(8);
    ASSERT_TRUE(zp->realing);
    ASSERT_EQ(zp->samSpin->Value(), 4);
    p2play = true;
    w->stpstoring = true;
    zp->secondloop = 0;
    mp->secondloop = 0;
    miditextform->timercnt = 50;
    w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(zp->secondloop, 1);
    EXPECT_EQ(mp->secondloop, 1);
    EXPECT_EQ(miditextform->timercnt, 0u) << "the first cycle restarts the record counter at 0";
    for (int s = 2; s <= 12; ++s)
        w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(zp->secondloop, 4);
    EXPECT_TRUE(zp->realing) << "4 cycles do not exceed Sections Div- 4";
    w->ArpTimer1Timer(nullptr);  // step 13: the fifth cycle starts
    EXPECT_EQ(zp->secondloop, 5);
    EXPECT_EQ(mp->secondloop, 5);
    EXPECT_FALSE(zp->realing) << "Player 2's StopSRT ended the take";
    EXPECT_FALSE(w->stpstoring);
    EXPECT_TRUE(zp->slotrecs[8].saved) << "the arpeggiator's notes were taken into the slot";
    arp1run = false;
}


// Player 2's Stop leaves it holding the tick; once it has stopped, a store of Player 1 takes the
// tick back and "Store Real Time" records on Player 1's clock as before Player 2 was used.
TEST_F(P2Takes, Player1StoresInRealTimeOncePlayer2HasStopped)
{
    mp->Stop->setEnabled(false);  // no imported file started
    fill(2, {{1, 60, true}, {3, 60, false}}, 4);
    play(2);
    ASSERT_TRUE(p2active);
    zp->stopstoreplay->Click();
    ASSERT_TRUE(p2active) << "Player 2's Stop leaves the flag";
    mp->mainsfv = 1;
    mp->LinearStore->setChecked(true);
    mp->storebuts[3]->Click();
    EXPECT_TRUE(mp->LinearStore->Checked());
    ASSERT_TRUE(mp->realing);
    EXPECT_FALSE(p2active);
    mp->Timer1->setEnabled(false);
    recordrow(90, 11, 3, 60, true, 1);
    tick(3);
    recordrow(0, 11, 3, 60, false, 1);
    tick(1);
    recordrow(80, 1, 3, 62, true, 1);
    tick(2);
    recordrow(0, 1, 3, 62, false, 1);
    mp->StopStoring->Click();
    std::vector<Node> got;
    for (midifpointer l = mp->slothead(3); l && l->link; l = l->link)
        got.push_back({l->miditime, l->midinum, l->midion, l->midichan});
    ASSERT_EQ(got.size(), 4u);
    const int t0 = got[0].time;  // the recording clock's first count
    EXPECT_EQ(got, (std::vector<Node>{{t0, 60, true, 1}, {t0 + 3, 60, false, 1}, {t0 + 4, 62, true, 1},
                                      {t0 + 6, 62, false, 1}}));
    EXPECT_EQ(mp->loopnums[3], t0 + 6);
    mp->LinearStore->setChecked(false);
}

// The same for Player 2's own store: once its Stop has run, "Store Real Time" stays checked and
// the store records a take into the slot, on the clock as before Player 2 was used.
TEST_F(P2Takes, Player2StoresInRealTimeOnceItHasStopped)
{
    fill(2, {{1, 60, true}, {3, 60, false}}, 4);
    play(2);
    ASSERT_TRUE(p2active);
    zp->stopstoreplay->Click();
    ASSERT_TRUE(p2active) << "Player 2's Stop leaves the flag";
    zp->LinearStore->setChecked(true);
    store(3);
    EXPECT_TRUE(zp->LinearStore->Checked());
    ASSERT_TRUE(zp->realing);
    EXPECT_FALSE(p2active);
    rec({{5, 64, true}, {9, 64, false}});
    zp->StopStoring->Click();
    EXPECT_EQ(nodes(zp->slotrecs[3].st), (std::vector<Node>{{5, 64, true, 1}, {9, 64, false, 1}}));
    EXPECT_EQ(zp->loopnums[3], 9);
    // While Player 2 plays, its store copies the playing loop as before.
    play(2);
    ASSERT_TRUE(p2active);
    zp->LinearStore->setChecked(true);
    store(4);
    EXPECT_FALSE(zp->LinearStore->Checked());
    EXPECT_FALSE(zp->realing);
    EXPECT_TRUE(p2active);
    EXPECT_TRUE(zp->slotrecs[4].saved);
    zp->stopstoreplay->Click();
}

}  // namespace
