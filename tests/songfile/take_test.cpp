// What a player's store function receives from a section, and the slots' lists as sections.
#include <gtest/gtest.h>

#include "shared/NoteList.h"
#include "songfile/SongNodes.h"

using namespace songfile;

namespace {
// Checks the steps between a song file's sections and the players' lists, without a running
// program. In one direction takeEvents filters a section into TakeEvents and recordingList links
// those into a list; in the other sectionFromList collects a slot's list into a section. The two
// helpers here build events that differ in time, channel, note and velocity, with the remaining
// fields fixed.
SongEvent on(int32_t time, int32_t chan, int32_t num, int32_t vol)
{
    return {1, 1, 0, 3, 4, num, time, chan, true, vol};
}
SongEvent off(int32_t time, int32_t chan, int32_t num)
{
    // The velocity 55 is there to be discarded: with 0 here, the check that note-offs come out
    // with 0 would prove nothing.
    return {1, 1, 0, 3, 4, num, time, chan, false, 55};
}
}  // namespace

TEST(SongTake, VelocityRulePerPlayerAndFormat)
{
    SongSection s{0, 96, {on(0, 1, 60, 100), off(10, 1, 60)}};
    struct Case {
        bool player1, current;
        // The stored velocity 100 survives only when both flags are true; each other combination
        // gives 97.
        uint8_t onVel;
    } cases[] = {{true, true, 100}, {false, true, 97}, {true, false, 97}, {false, false, 97}};
    for (const Case &c : cases) {
        std::vector<TakeEvent> t = takeEvents(s, c.player1, c.current);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].vol, c.onVel) << c.player1 << c.current;
        EXPECT_TRUE(t[0].midion);
        EXPECT_EQ(t[1].vol, 0) << "note-offs carry velocity 0";
        EXPECT_FALSE(t[1].midion);
    }
}

TEST(SongTake, DuplicateNoteOnsOfOneSectionDropped)
{
    SongSection s{0, 96,
                  {on(12, 1, 60, 100), on(12, 1, 60, 90),   // same channel, note, tick: dropped
                   on(12, 2, 60, 90),                       // other channel: kept
                   on(12, 1, 61, 90),                       // other note: kept
                   on(13, 1, 60, 90),                       // other tick: kept
                   off(12, 1, 60), off(12, 1, 60),          // note-offs are never dropped
                   on(70000, 1, 60, 80), on(70000, 1, 60, 80),  // ticks past 65535 never match
                   on(70000 - 65536, 1, 60, 70)}};          // matches the low 16 bits of 70000
    std::vector<TakeEvent> t = takeEvents(s, true, true);
    std::vector<std::pair<int32_t, uint8_t>> got;
    for (const TakeEvent &e : t)
        got.push_back({e.miditime, e.vol});
    // Ten events go in and eight come out. The second is a plain repeat; the last, at 70000 -
    // 65536 = 4464, is dropped although no earlier event has that tick. Channel and note are not
    // compared, so the two {12, 90} entries stand for channel 2 and note 61.
    std::vector<std::pair<int32_t, uint8_t>> want = {{12, 100}, {12, 90}, {12, 90}, {13, 90},
                                                     {12, 0},   {12, 0},  {70000, 80}, {70000, 80}};
    EXPECT_EQ(got, want);
    // The same pair in two sections keeps both: the table starts empty per section.
    SongSection a{0, 96, {on(12, 1, 60, 100)}}, b{1, 96, {on(12, 1, 60, 100)}};
    EXPECT_EQ(takeEvents(a, true, true).size() + takeEvents(b, true, true).size(), 2u);
}

TEST(SongTake, OutsideValuesDroppedOrHeld)
{
    struct Case {
        SongEvent in;
        bool kept;
        uint8_t num, vol;
    } cases[] = {
        {on(0, 0, 60, 100), false, 0, 0},      {on(0, 17, 60, 100), false, 0, 0},
        {on(0, 257, 60, 100), false, 0, 0},    {on(0, 16, 200, 300), true, 127, 127},
        {on(0, 1, -5, -4), true, 0, 0},        {on(0, 1, 127, 127), true, 127, 127},
    };
    for (const Case &c : cases) {
        SongSection s{0, 96, {c.in}};
        std::vector<TakeEvent> t = takeEvents(s, true, true);
        ASSERT_EQ(t.size(), c.kept ? 1u : 0u) << c.in.midichan;
        if (c.kept) {
            EXPECT_EQ(t[0].midinum, c.num);
            EXPECT_EQ(t[0].vol, c.vol);
        }
    }
}

TEST(SongTake, RecordingListHoldsTheEventsAndEndsEmpty)
{
    std::vector<TakeEvent> t = takeEvents({0, 96, {on(-3, 2, 62, 90), off(9, 2, 62)}}, true, true);
    recpointer head = recordingList(t);
    ASSERT_NE(head, nullptr);
    // The cast reads the stored tick as signed, so a time before the loop start comes back as -3.
    EXPECT_EQ(static_cast<int32_t>(head->miditime), -3);
    EXPECT_EQ(head->midichan, 2);
    EXPECT_EQ(head->vol, 90);
    ASSERT_NE(head->link, nullptr);
    EXPECT_FALSE(head->link->midion);
    ASSERT_NE(head->link->link, nullptr);
    // Two events make three nodes: the last is an empty end node with tick 0 and no link, so a
    // walk that stops at a null link sees just the events.
    EXPECT_EQ(head->link->link->link, nullptr);
    EXPECT_EQ(head->link->link->miditime, 0u);
    freereclist(head);
}

TEST(SongSlotsWriter, EventsUpToTheLoopLength)
{
    midifpointer list = newlist();
    // The ticks sit around the loop length 96: 96 itself is still written, 97 is the first left
    // out, and a negative tick counts as inside.
    for (int32_t t : {-10, 0, 95, 96, 97, 2096, 5096}) {
        midiftype v;
        v.miditime = t;
        v.midinum = 60;
        v.midichan = 1;
        v.midion = true;
        v.vol = 80;
        appendnode(list, v);
    }
    midifpointer cursor = nullptr;
    SongSection s = sectionFromList(4, 96, list, cursor);
    std::vector<int32_t> times;
    for (const SongEvent &e : s.events)
        times.push_back(e.miditime);
    EXPECT_EQ(times, (std::vector<int32_t>{-10, 0, 95, 96}));
    // The cursor ends at the list's last node even though the events past 96 were not taken.
    EXPECT_EQ(cursor, lastnode(list));
    EXPECT_EQ(s.id, 4);
    EXPECT_EQ(s.length, 96);
    freelist(list);
}
