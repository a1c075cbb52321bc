// The stored-loop step over runs of ticks: the exact messages of each tick on the memory backend.
#include "P2Fixture.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerReplace.h"

namespace {

class P2Loop : public P2Test {
protected:
    // Plays slot 1 with the events, then returns the messages of each of n ticks.
    std::vector<std::vector<Bytes>> run(std::initializer_list<Ev> evs, int loop, int n)
    {
        fill(1, evs, loop);
        play(1);
        mem->clearSent();
        return p2ticks(n);
    }
};

using Ticks = std::vector<std::vector<Bytes>>;

TEST_F(P2Loop, PositionsZeroToLoopLengthEachEventOnceAtDivisorTwo)
{
    // Loop length 4: positions 0..4 play, each held two ticks; then -1, then 0 again.
    const Ticks got = run({{0, 60, true}, {2, 60, false}, {3, 62, true}, {4, 62, false}, {5, 64, true}}, 4, 11);
    const Ticks want = {{on(1, 60, 90)}, {}, {}, {}, {off(1, 60)}, {}, {on(1, 62, 90)}, {}, {off(1, 62)}, {}, {on(1, 60, 90)}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(chanon[1].has(60));   // struck again at the new pass
    EXPECT_FALSE(chanon[1].has(62));  // ended by its note-off
    EXPECT_FALSE(chanon[1].has(64));  // beyond the loop: never played
}

TEST_F(P2Loop, RoutingAndNoteRange)
{
    struct Case {
        const char *what;
        Ev ev;
        std::vector<Bytes> want;
        bool marked;
        bool held = false;  // the loop holds the note before the event
    };
    const Case cases[] = {
        {"channel 10 goes out on channel 10", {0, 40, true, 10, 100}, {on(10, 40, 100)}, true},
        {"channel 10 note-off", {0, 40, false, 10}, {off(10, 40)}, false, true},
        {"a note-off of a note the loop does not hold sends nothing", {0, 40, false, 10}, {}, false},
        {"note 10 is not sent", {0, 10, true}, {}, false},
        {"note 120 is not sent", {0, 120, true}, {}, false},
        {"note 11 is", {0, 11, true}, {on(1, 11, 90)}, true},
        {"note 119 is", {0, 119, true}, {on(1, 119, 90)}, true},
        {"a note-off of note 120 still goes out", {0, 120, false}, {off(1, 120)}, false, true},
    };
    for (const Case &c : cases) {
        reset2();
        for (auto &s : chanon)
            s.clear();
        fill(1, {c.ev}, 8);
        play(1);
        if (c.held)
            zp->notes.mark(c.ev.note, c.ev.chan);
        mem->clearSent();
        const Ticks got = p2ticks(1);
        EXPECT_EQ(got[0], c.want) << c.what;
        EXPECT_EQ(chanon[c.ev.chan].has(c.ev.note), c.marked) << c.what;
    }
}

TEST_F(P2Loop, MidiInputChannelsSendNoNoteOnsButTheirNoteOffs)
{
    mp->midiinchans = 1u << 2;
    Ticks got = run({{0, 60, true, 2}, {0, 64, true, 3}, {1, 60, false, 2}}, 4, 1);
    EXPECT_TRUE(chanon[2].has(60));  // still marked sounding
    for (const auto &t : p2ticks(2))
        got.push_back(t);
    EXPECT_EQ(got, (Ticks{{on(3, 64, 90)}, {}, {off(2, 60)}}));
    EXPECT_FALSE(chanon[2].has(60));  // its note-off ends the mark
    EXPECT_TRUE(chanon[3].has(64));
}

TEST_F(P2Loop, StayAtRangeReleasesAndRestarts)
{
    // Range 2..3 of a loop of 6: position 4 still plays, then every sounding note is released
    // and the position goes to 1; the next step, below 2, sets it to 2.
    fill(1, {{2, 60, true}, {3, 61, true}, {4, 62, true}, {6, 64, true}}, 6);
    play(1);
    zp->StayAtLp->setChecked(true);
    zp->loopfromvar = 2;
    zp->looptovar = 3;
    std::vector<int> pos;
    std::vector<int32_t> arp;
    Ticks got;
    for (int i = 0; i < 13; ++i) {
        mem->clearSent();
        tick();
        got.push_back(sent());
        pos.push_back(zp->mtimercnt);
        arp.push_back(zp->arpseqtim);
    }
    EXPECT_EQ(pos, (std::vector<int>{2, 3, 3, 4, 1, 3, 3, 4, 1, 3, 3, 4, 1}));
    const std::vector<Bytes> wrap = {on(1, 62, 90), off(1, 61), off(1, 62)};
    EXPECT_EQ(got, (Ticks{{}, {}, {on(1, 61, 90)}, {}, wrap, {}, {on(1, 61, 90)}, {}, wrap, {}, {on(1, 61, 90)}, {}, wrap}));
    EXPECT_EQ(arp[4], 0);  // restarts from 0 at each wrap
    EXPECT_EQ(arp[8], 0);
}

TEST_F(P2Loop, ChopAndMuteMarkedReadTheGridHeader)
{
    // numinloop = 8 div 4 + 1 = 3: columns are positions mod 3.
    struct Case {
        const char *what;
        bool chop, mutemarked;
        chanset32 chanset;
        std::vector<std::string> header;  // columns 0..2
        Ticks want;
    };
    const Case cases[] = {
        {"mute marked: column 1 is silenced", false, true, ALLBUT10, {"", "X", ""},
         {{on(1, 60, 90)}, {}, {}, {}, {on(1, 62, 90)}}},
        {"chop: only X columns play, from section lastltmp", true, false, ALLBUT10, {"X", "X", "X"},
         // lastltmp 1: position p plays the node at 3 + p.
         {{on(1, 64, 90)}, {}, {on(1, 65, 90)}, {}, {}}},
        {"chop leaves channels outside chanset at their own times", true, false, 1u << 5, {"X", "", "X"},
         {{on(1, 60, 90)}, {}, {}, {}, {on(1, 62, 90)}}},
    };
    for (const Case &c : cases) {
        reset2();
        pianoroll->StayAt1->setChecked(c.chop);
        pianoroll->Mute1->setChecked(c.mutemarked);
        pianoroll->lastltmp = 1;
        pianoroll->marks.resize(8);
        for (size_t i = 0; i < c.header.size(); ++i)
            pianoroll->marks.set(int(i), c.header[i] == "X");
        pianoroll->marks.rebuild();
        zp->chanset = c.chanset;
        const Ticks got = run({{0, 60, true}, {1, 61, true}, {2, 62, true}, {3, 64, true}, {4, 65, true}}, 8, 5);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// At the loop start the Grid, while it shows, edits every channel but 10 when Player 1's "Select
// All" is checked, else the channels of its chosen list.
TEST_F(P2Loop, TheGridTakesPlayerOnesSelectAllAtTheLoopStart)
{
    for (const bool all : {true, false}) {
        reset2();
        fill(1, {{0, 60, true}, {2, 60, false}}, 4);
        play(1);
        pianoroll->Show();
        ASSERT_TRUE(pianoroll->Showing());
        midiplayer->replacegroup->Usechans->setChecked(all);
        pianoroll->RadioGroup1->setItemIndex(1);
        midiplayer->chans2used = 1u << 4;
        midiplayer->chansetpr = 0;
        p2ticks(11);
        EXPECT_EQ(midiplayer->chansetpr, all ? ALLBUT10 : chanset32{1u << 4}) << all;
    }
    midiplayer->replacegroup->Usechans->setChecked(false);
    pianoroll->RadioGroup1->setItemIndex(0);
    pianoroll->Hide();
}

TEST_F(P2Loop, OnlySentEventsAreRecorded)
{
    startRecording();
    const Ticks got = run({{0, 60, true}, {1, 60, false}, {3, 62, true}}, 4, 4);
    ASSERT_EQ(got[0], (std::vector<Bytes>{on(1, 60, 90)}));
    // One row per event sent, none for the note still ahead.
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].on);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_FALSE(r[1].on);
    EXPECT_EQ(r[1].note, 60);
}

}  // namespace
