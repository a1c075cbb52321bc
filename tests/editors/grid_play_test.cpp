// What a musician hears of the Grid's marks: Player 1's Main step over runs of ticks, exact
// bytes, with "Mute Marked", Chop, "Skip Marked" and Sub Loop; and OnMove Play's steps.
#include "player/PlayerFixture.h"
#include "common/WireModel.h"

#include "editors/GridChop.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "common/WireModel.h"

namespace {
class GridPlay : public PlayerTest {
protected:
    void mark(std::initializer_list<int> cols)
    {
        pianoroll->marks.resize(40);
        for (int c : cols)
            pianoroll->marks.set(c, true);
        pianoroll->marks.rebuild();
    }
    // Every byte sent by n ticks, in order.
    std::vector<Bytes> flat(int n)
    {
        std::vector<Bytes> v;
        for (auto &t : perTick(n))
            v.insert(v.end(), t.begin(), t.end());
        return v;
    }
};
}  // namespace

TEST_F(GridPlay, MuteMarkedSilencesTheMarkedColumnOfEverySection)
{
    // Two sections of 8; column 3 marked: the notes at 3 and 11 stay silent, 5 and 13 sound.
    playMain({{3, 60, 1}, {5, 62, 1}, {11, 64, 1}, {13, 65, 1}}, 16);
    mp->numinloop = 8;
    mark({3});
    pianoroll->Mute1->setChecked(true);
    const std::vector<Bytes> want{on(1, 62, 90), on(1, 65, 90)};
    EXPECT_EQ(flat(34), want);
}

TEST_F(GridPlay, MuteMarkedLayerSilencesItsShiftedColumn)
{
    // A second layer one column on silences column 2 as well (2 + 1 = 3).
    playMain({{2, 67, 1}, {5, 62, 1}}, 16);
    mp->numinloop = 8;
    mark({3});
    pianoroll->Mute1->setChecked(true);
    mp->st2go = true;
    mp->st2 = 1;
    EXPECT_EQ(flat(14), (std::vector<Bytes>{on(1, 62, 90)}));
    mp->st2go = false;
    mp->st2 = 0;
}

TEST_F(GridPlay, ChopSkipStopsAtTheMarksAndStrikesOncePerStep)
{
    // Skip between the marks 2 and 5: the step stands on 2, then 5, then runs past the end. A
    // step lasts two ticks; its notes sound once.
    playMain({{2, 60, 1}, {3, 64, 1}, {4, 60, 0}, {5, 62, 1}, {7, 62, 0}}, 10);
    mp->numinloop = 11;
    mark({2, 5});
    pianoroll->StayAt1->setChecked(true);
    pianoroll->gostat = true;
    pianoroll->Countblank = false;
    const std::vector<Bytes> got = flat(8);
    // Under Chop every note-on is cut first while its note still sounds (neither does here); the
    // stored note-offs are not sent; 64 never sounds.
    const std::vector<Bytes> want{on(1, 60, 90), on(1, 62, 90)};
    EXPECT_EQ(got, want);
    // With popused (set from the menu) the notes are queued for the timed release instead, and
    // the chop's flush releases them.
    pianoroll->popused = true;
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    mem->clearSent();
    bool queued = false, released = false;
    for (int t = 0; t < 8; ++t) {
        for (const Bytes &b : flat(1))
            released = released || (queued && b == off(1, 60));
        for (int i = 1; i <= 90; ++i)
            queued = queued || mp->mainofs[i] == 1060;
    }
    EXPECT_TRUE(queued);
    EXPECT_TRUE(released);
}

TEST_F(GridPlay, ChopSearchEndsWhenTheMarksAreGone)
{
    playMain({{2, 60, 1}}, 10);
    mp->numinloop = 11;
    mark({});
    pianoroll->StayAt1->setChecked(true);
    pianoroll->gostat = true;
    for (bool count : {true, false}) {
        pianoroll->Countblank = count;
        flat(6);  // returns: each search ends after one pass over the loop
    }
    SUCCEED();
}

TEST_F(GridPlay, SkipMarkedJumpsAndReleasesTheSkippedNoteOffs)
{
    // Columns 3 and 4 marked: the note of 2 ends at 4, inside the jump; it is released at 5.
    playMain({{2, 60, 1}, {3, 64, 1}, {4, 60, 0}, {4, 64, 0}, {6, 62, 1}}, 10);
    mp->numinloop = 11;
    mark({3, 4});
    pianoroll->Remove->setChecked(true);
    // 64, skipped, never sounded: its note-off sends nothing.
    const std::vector<Bytes> want{on(1, 60, 90), off(1, 60), on(1, 62, 90)};
    EXPECT_EQ(flat(14), want);
    EXPECT_EQ(mp->skipfirst, 3);
    EXPECT_EQ(mp->skiplast, 4);
}

TEST_F(GridPlay, SubLoopPlaysTheHeldSectionAtItsOwnPosition)
{
    // Section 2 of 8 (lastltmp 1); marks 2 and 5 in skip mode: the sub-loop stands on 2, 5, 2...
    playMain({{10, 60, 1}, {13, 62, 1}}, 16);
    mp->numinloop = 8;
    mark({2, 5});
    pianoroll->SubLoop->setChecked(true);
    pianoroll->Countblank = false;
    pianoroll->lastltmp = 1;
    mp->mtimercntsublp = 0;
    // The list has no note-offs: a note struck again while it sounds is released first.
    const std::vector<Bytes> want{on(1, 60, 90), off(1, 60), on(1, 60, 90), on(1, 62, 90), off(1, 62),
                                  on(1, 62, 90), off(1, 60),    on(1, 60, 90), off(1, 60), on(1, 60, 90)};
    const std::vector<Bytes> got = flat(7);
    EXPECT_EQ(got, want);
}

TEST_F(GridPlay, OnMoveStepsPlayTheLoopInOrder)
{
    playMain({{0, 50, 1}, {1, 60, 1}, {2, 60, 0}, {3, 62, 1}, {5, 62, 0}, {3, 70, 1}}, 6);
    // Channel 3's note belongs to MIDI input: never played here.
    mp->midiinchans = 1u << 3;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        if (p->midinum == 70)
            p->midichan = 3;
    Tmmoves &m = *mmoves;
    m.pos = onmove::Pos{};
    m.IncludeSpin->setValue(1);
    mp->mtimercnt = 0;
    std::vector<std::vector<Bytes>> steps;
    for (int i = 0; i < 8; ++i) {
        mem->clearSent();
        m.G1MouseMove();
        steps.push_back(sent());
    }
    const std::vector<std::vector<Bytes>> want{{on(1, 60, 90)}, {off(1, 60)}, {on(1, 62, 90)}, {}, {off(1, 62)},
                                               {},  // 6, the loop end
                                               {},  // wraps to 1: plays nothing; tick 0 never
                                               {}};  // 60's note-off again: it ended at step 2
    EXPECT_EQ(steps, want);
    EXPECT_FALSE(storeplay);
    // Handing back: the player takes the position and runs on.
    m.FormMouseMove();
    EXPECT_EQ(mp->mtimercnt, 2);
    EXPECT_TRUE(storeplay);
    // Include 2 on the Acc box: two ticks per move, from the player's position.
    midifpointer savedacc = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 3, 48, true, 2);
    add(acc, 4, 48, false, 2);
    mp->mtimercnt = 2;
    m.IncludeSpin->setValue(2);
    mem->clearSent();
    m.G2MouseMove();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 48, 90), off(2, 48)}));
    m.FormMouseMove();
    mp->mfsustst = savedacc;
    freelist(acc);
    mp->midiinchans = 0;
}

// The Acc row of the Grid on the Acc step: "Mute Marked" silences the Acc notes of its marked
// columns (and, with a second layer, of the column before); unmarked ones sound.
TEST_F(GridPlay, AccRowMuteMarkedSilencesTheAccNotesOfItsColumns)
{
    struct Case {
        const char *name;
        bool layer;
        std::vector<int> sounded;
    };
    const std::vector<Case> cases{
        {"marked column 3", false, {62, 65}},
        {"a layer one on mutes 2 as well", true, {65}},
    };
    for (const Case &c : cases) {
        reset();
        playMain({}, 200);
        midifpointer l = mp->mfsustst;
        for (auto [t, n] : std::vector<std::pair<int, int>>{{2, 62}, {3, 64}, {5, 65}})
            add(l, t, n, true, 2);
        voiceinfo->mixchns2 = 1u << 2;
        mp->loopnums[17] = 7;
        mp->msustinit = true;
        mp->accsfv = 1;
        mp->tadd2 = 1;
        mp->numinloop = 8;
        mp->mtimercnt2 = 0;
        pianoroll->marks2.resize(40);
        pianoroll->marks2.set(3, true);
        pianoroll->marks2.rebuild();
        pianoroll->Mute2->setChecked(true);
        mp->st2goacc = c.layer;
        mp->st2acc = c.layer ? 1 : 0;
        mp->playsustClick();
        mem->clearSent();
        std::vector<int> got;
        for (const Bytes &b : flat(8))
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                got.push_back(b[1]);
        EXPECT_EQ(got, c.sounded) << c.name;
        mp->playsustClick();
    }
    pianoroll->Mute2->setChecked(false);
    pianoroll->marks2.clear();
    mp->st2goacc = false;
    mp->st2acc = 0;
    voiceinfo->mixchns2 = 0;
}

// "Chop" on the Grid's Acc row: the Acc step stands only where its marks say, and a note sounds
// there only when its own step's cell (or a layer's) reads "X"; each is struck again, never
// released by its stored note-off. A layer's mark lets the note of that step sound, not the
// notes of other times.
TEST_F(GridPlay, AccRowChopStandsOnTheMarksAndSoundsOnlyTheirNotes)
{
    struct Case {
        const char *name;
        bool count;
        std::vector<int> marks;
        int layer;  // the second marker's shift, 0: off
        std::map<int, std::vector<Bytes>> want;
    };
    // A note struck again while it sounds is ended first; a first strike is a plain one.
    auto strike = [](int n) { return std::vector<Bytes>{off(2, n), on(2, n, 90)}; };
    auto first = [](int n) { return std::vector<Bytes>{on(2, n, 90)}; };
    // Acc length 7: after the last stop the search runs past 7, the Acc wraps to -1 (a silent
    // step) and the next search starts from there.
    const std::vector<Case> cases{
        {"skip: the step stands on 2 and 5", false, {2, 5}, 0,
         {{1, first(62)}, {2, first(65)}, {4, strike(62)}, {5, strike(65)}}},
        {"count: every step from 2 to 5, the blank ones silent", true, {2, 5}, 0,
         {{1, first(62)}, {3, {off(2, 62)}}, {4, first(65)}, {6, first(62)}}},
        {"skip with a layer one on: 2 by the layer, 3 by its own mark, 5 never", false, {3}, 1,
         {{1, first(62)}, {2, first(64)}, {4, strike(62)}, {5, strike(64)}}},
    };
    for (const Case &c : cases) {
        reset();
        playMain({}, 200);
        midifpointer l = mp->mfsustst;
        for (auto [t, n, o] : std::vector<std::array<int, 3>>{{2, 62, 1}, {3, 64, 1}, {4, 62, 0}, {4, 64, 0}, {5, 65, 1}, {6, 65, 0}})
            add(l, t, n, o != 0, 2);
        voiceinfo->mixchns2 = 1u << 2;
        mp->loopnums[17] = 7;
        mp->msustinit = true;
        mp->accsfv = 1;
        mp->tadd2 = 1;
        mp->numinloop = 8;
        mp->mtimercnt2 = 0;
        pianoroll->marks2.resize(40);
        for (int m : c.marks)
            pianoroll->marks2.set(m, true);
        pianoroll->marks2.rebuild();
        pianoroll->StayAt2->setChecked(true);
        pianoroll->gostat = true;
        pianoroll->Countblank2 = c.count;
        mp->st2goacc = c.layer != 0;
        mp->st2acc = int16_t(c.layer);
        mp->playsustClick();
        mem->clearSent();
        EXPECT_EQ(tickbytes(6), c.want) << c.name;
        mp->playsustClick();
    }
    pianoroll->StayAt2->setChecked(false);
    pianoroll->gostat = false;
    pianoroll->marks2.clear();
    mp->st2goacc = false;
    mp->st2acc = 0;
    voiceinfo->mixchns2 = 0;
}

// Chop started while notes sound: no stored note-off is sent while it runs, so what sounded ends
// at the start, the drums and the lowest notes too, which the output sweep misses. The marked
// step's own note is struck and released by the chop's flush.
TEST_F(GridPlay, ChopStartedMidNoteEndsWhatSounded)
{
    const WireModel::Keys struck{{10, 36}, {1, 15}, {2, 19}, {3, 60}};
    for (bool count : {true, false}) {
        SCOPED_TRACE(count ? "count" : "skip");
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        for (auto [chan, note] : struck)
            for (bool on : {true, false})
                add(mp->mf12st, on ? 1 : 30, note, on, chan);
        add(mp->mf12st, 12, 64, true, 4);
        add(mp->mf12st, 14, 64, false, 4);
        playMain({}, 40);
        mp->numinloop = 41;
        mp->mtimercnt = 0;
        mark({12});
        mem->clearSent();
        while (mp->mtimercnt < 6)
            tick();
        const WireModel::Keys before = WireModel::after(sent(), {}, WireModel::EndsNothing);
        ASSERT_EQ(before, struck);
        mem->clearSent();
        pianoroll->countskipClick(count);
        ASSERT_TRUE(pianoroll->chopruns());
        const WireModel::Keys atstart = WireModel::after(sent(), before, WireModel::EndsNothing);
        EXPECT_TRUE(atstart.empty()) << "right after the start";
        mem->clearSent();
        tick(200);
        const WireModel::Keys later = WireModel::after(sent(), atstart, WireModel::EndsNothing);
        for (const auto &n : struck)
            EXPECT_FALSE(later.count(n)) << n.first << "/" << n.second;
        int strikes = 0;
        for (const Bytes &b : sent())
            strikes += b == on(4, 64, 90);
        EXPECT_GT(strikes, 0) << "the marked step sounds";
        pianoroll->O1Click(nullptr);
    }
}

// "Off" in the tick after a chop strike, while the chop still stands on that step: the chord the
// chop struck, which "Off" ends, is not struck a second time at the same step by the plain walk.
TEST_F(GridPlay, ChopOffRightAfterAStrikeStrikesNothingTwice)
{
    for (bool count : {true, false}) {
        SCOPED_TRACE(count ? "count" : "skip");
        reset();
        playMain({{2, 60, 1}, {2, 36, 10}, {5, 62, 1}, {7, 60, 0}, {7, 36, 0}, {8, 62, 0}}, 10);
        mainst->link->midichan = 10;
        mp->numinloop = 11;
        mp->mtimercnt = 0;
        mark({2, 5});
        pianoroll->countskipClick(count);
        ASSERT_TRUE(pianoroll->chopruns());
        WireModel w;
        long t = 0;
        bool struck = false;
        for (int i = 0; i < 40 && !struck; ++i) {
            mem->clearSent();
            tick();
            w.feed(sent(), ++t);
            for (const Bytes &b : sent())
                struck = struck || b == on(1, 60, 90);
        }
        ASSERT_TRUE(struck);
        ASSERT_TRUE(pianoroll->chopstruck) << "the chop's step lasts another tick";
        mem->clearSent();
        pianoroll->Off1Click(nullptr);
        w.feed(sent(), ++t);
        const size_t strikes = w.strikelog.size();
        for (int i = 0; i < 3; ++i) {
            mem->clearSent();
            tick();
            w.feed(sent(), ++t);
        }
        for (size_t i = strikes; i < w.strikelog.size(); ++i)
            EXPECT_FALSE(w.strikelog[i].note == 60 || w.strikelog[i].note == 36)
                << "ch" << w.strikelog[i].chan << " note " << w.strikelog[i].note << " struck again at tick "
                << w.strikelog[i].tick;
        EXPECT_EQ(w.told(), "");
    }
}

// The chop started on the loop's first step, its only marked column near the loop's end,
// counted: after each strike the chop jumps past the loop's end, and every wrap starts the
// arpeggiators' phase again, so the phase the chop's flush waits for may never come on a Main
// step (with a Main step of two ticks it never does). What the chop struck at the start still ends
// within a pass.
TEST_F(GridPlay, ChopWrappingEveryPassEndsWhatItStruck)
{
    for (int sfv : {1, 2}) {
        SCOPED_TRACE("Main step of " + std::to_string(sfv) + " ticks");
        reset();
        playMain({{0, 60, 1}, {0, 64, 1}, {4, 60, 0}, {4, 64, 0}}, 32);
        mp->numinloop = 33;
        mp->mtimercnt = 0;
        mp->lastsftim = 0xFFFF;  // as just after a wrap
        mp->mainsfv = sfv;
        mark({20});
        pianoroll->countskipClick(true);
        ASSERT_TRUE(pianoroll->chopruns());
        WireModel w;
        for (long t = 1; t <= 120; ++t) {
            mem->clearSent();
            tick();
            w.feed(sent(), t);
            w.checklength(t, 40);
        }
        EXPECT_GT(w.strikes(1), 0) << "the chop strikes the step it starts on";
        EXPECT_EQ(w.told(), "");
        pianoroll->O1Click(nullptr);
    }
}
