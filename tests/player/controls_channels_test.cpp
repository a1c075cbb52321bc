// "Chan Merge Up"/"Chan Merge Dn": exact list contents after each merge.
#include "PlayerFixture.h"

#include "editors/Session.h"
#include "fretboard/Guitgraph.h"
#include "player/ChanMerge.h"

namespace {

using Times = std::vector<int32_t>;

// The times of the nodes in list order.
Times times(midifpointer head)
{
    Times v;
    // The list ends in a tail node whose link is null and which holds no event, so the loop stops
    // before it. An empty list gives an empty result.
    for (midifpointer n = head; n && n->link; n = n->link)
        v.push_back(n->miditime);
    return v;
}

// The nodes stay in the order given, not in time order; the cases use this to put note-offs behind
// later note-ons. The caller frees the list.
midifpointer list(std::initializer_list<std::array<int, 4>> nodes)  // {time, note, on, channel}
{
    midifpointer l = newlist();
    for (const auto &n : nodes) {
        midiftype v;
        v.miditime = n[0];
        v.midinum = static_cast<int16_t>(n[1]);
        v.midion = n[2] != 0;
        v.midichan = static_cast<uint8_t>(n[3]);
        appendnode(l, v);
    }
    return l;
}

TEST(ChanMerge, GapsAndMovesOfOneAndSeveralNotes)
{
    // An entry's gap is the distance to the next entry with another time, but the last entry does
    // not count as one, so 24 gets the fallback 2 and not the 24 up to 48. A merge moves a note by
    // half its gap, here by 12, 12, 1 and 1.
    EXPECT_EQ(chanmerge::gaps({0, 0, 24, 48}), (Times{24, 24, 2, 2}));
    EXPECT_EQ(chanmerge::gaps({5}), (Times{2}));
    struct Case {
        const char *what;
        bool up;
        std::initializer_list<std::array<int, 4>> nodes;
        Times expect;
    };
    const Case cases[] = {
        // Note-ons at 0, 0, 24, 48 with their note-offs after them (loop 96).
        {"up: halfway to 24, the last two by 1", true,
         {{0, 60, 1, 1}, {0, 64, 1, 1}, {24, 62, 1, 1}, {48, 65, 1, 1}, {10, 60, 0, 1}, {10, 64, 0, 1},
          {30, 62, 0, 1}, {50, 65, 0, 1}},
         {12, 12, 25, 49, 22, 22, 31, 51}},
        {"down: the notes at 0 go below the loop start", false,
         {{0, 60, 1, 1}, {0, 64, 1, 1}, {24, 62, 1, 1}, {48, 65, 1, 1}, {10, 60, 0, 1}, {10, 64, 0, 1},
          {30, 62, 0, 1}, {50, 65, 0, 1}},
         {-12, -12, 23, 47, -2, -2, 29, 49}},
        {"one note moves by 1", true, {{40, 60, 1, 1}, {44, 60, 0, 1}}, {41, 45}},
        {"other channels stay; the gap never reaches the last chosen time", true,
         {{0, 60, 1, 2}, {8, 61, 1, 1}, {16, 61, 1, 1}},
         {0, 9, 17}},
        // A note reaching a later chosen time moves again from there: 8 -> 12 (gap 8), and 12
        // is a later entry, whose gap (next to the last entry: 2) moves it on to 13.
        {"moves again from a later equal time", true, {{8, 60, 1, 1}, {16, 61, 1, 1}, {12, 62, 1, 1}, {40, 63, 1, 1}},
         {13, 18, 13, 41}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        midifpointer l = list(c.nodes);
        // The condition picks note-ons alone, yet a note-off moves as far as its note-on: in the
        // first case the offs at 10 go to 22 and the one at 30 goes to 31.
        chanmerge::merge(l, [](const midiftype &n) { return n.midion && n.midichan == 1; }, c.up, 96, nullptr);
        EXPECT_EQ(times(l), c.expect);
        freelist(l);
    }
}

TEST(ChanMerge, MarkedTimesFollowAndTheSelectionMergesUp)
{
    // Gaps of 24, 2 and 2 take the notes to 12, 25 and 49, and the mark on 0 goes along to 12.
    midifpointer l = list({{0, 60, 1, 1}, {24, 62, 1, 1}, {48, 64, 1, 1}});
    std::bitset<256> marks;
    marks.set(0);
    chanmerge::merge(l, [](const midiftype &n) { return n.midion; }, true, 96, &marks);
    EXPECT_TRUE(marks.test(12));
    EXPECT_FALSE(marks.test(25)) << "24 was not marked";
    freelist(l);
    std::bitset<256> sel;
    // 10 moves by half its gap of 10 to 15, and 20 and 250 move by 1. Merging the same selection
    // down gives an empty set.
    for (int t : {10, 20, 250})
        sel.set(size_t(t));
    const std::bitset<256> up = chanmerge::mergemarks(sel, true);
    EXPECT_TRUE(up.test(15));
    EXPECT_TRUE(up.test(21));
    EXPECT_FALSE(up.test(251)) << "above 250 is dropped";
    EXPECT_EQ(up.count(), 2u);
    EXPECT_TRUE(chanmerge::mergemarks(sel, false).none());
}

class ChanMergeButtons : public PlayerTest {
protected:
    void TearDown() override
    {
        PianoGraph->setmain->setChecked(true);
        mp->accsel = false;
        mp->chans2used = 0;
        PlayerTest::TearDown();
    }
    // Searches the window's direct controls. The result is null when the name is absent or the
    // control is not a TButton, so the test asserts both buttons before using them.
    TButton *button(const char *name)
    {
        for (TControl *c : mp->Controls())
            if (c->Name() == name)
                return dynamic_cast<TButton *>(c);
        return nullptr;
    }
};

TEST_F(ChanMergeButtons, WorkOnTheChosenListOnlyWhileALoopPlays)
{
    ASSERT_NE(button("DTm"), nullptr);
    ASSERT_NE(button("DTm2"), nullptr);
    EXPECT_EQ(button("DTm")->Caption(), "Chan Merge Up");
    EXPECT_EQ(button("DTm2")->Caption(), "Chan Merge Dn");
    // The section 0..40 limits the Main merge: the note at 60 stays.
    playMain({{0, 60, 1}, {20, 62, 1}, {30, 63, 1}, {60, 64, 1}}, 96);
    PianoGraph->setmain->setChecked(true);
    // Only 0, 20 and 30 lie in the section, which makes 30 the last chosen time: 20 therefore
    // moves by 1 and not by half the 10 up to 30, while 0 moves by half of 20.
    mp->loopfromvar = 0;
    mp->looptovar = 40;
    storeplay = false;
    button("DTm")->Click();
    EXPECT_EQ(times(mainst), (Times{0, 20, 30, 60})) << "nothing plays: nothing moves";
    storeplay = true;
    button("DTm")->Click();
    EXPECT_EQ(times(mainst), (Times{10, 21, 31, 60}));
    EXPECT_TRUE(storeplay);
    // "Acc" chosen: the Acc list with its own channels; the section range does not limit it.
    midifpointer acc = list({{0, 50, 1, 3}, {20, 52, 1, 3}, {60, 53, 1, 3}, {70, 54, 1, 4}});
    mp->mfsustst = acc;
    // Bit 3 stands for channel 3, so the channel 4 note at 70 stays. Gaps of 20, 2 and 2 take the
    // others down to -10, 19 and 59; 60 moves although the section still ends at 40.
    mp->chans2used = chanset32{1} << 3;
    PianoGraph->setacc->setChecked(true);
    mp->accsel = true;
    button("DTm2")->Click();
    EXPECT_EQ(times(acc), (Times{-10, 19, 59, 70}));
    EXPECT_EQ(times(mainst), (Times{10, 21, 31, 60}));
}

}  // namespace

namespace {

TEST_F(ChanMergeButtons, ChannelSpinAndTheThruAndMatrix)
{
    struct Case {
        const char *what;
        int spin;
        bool thru;  // click "THRU" (else "and") after setting the spin
        chanset32 expect;
    };
    // A spin value n picks bit n of the set and 0 picks ALLBUT10. Both modes give the same set
    // here; the captions tell them apart, with the chosen mode in capitals.
    const Case cases[] = {
        {"one channel, THRU", 3, true, chanset32{1} << 3},
        {"one channel, and", 3, false, chanset32{1} << 3},
        {"channel 10 in THRU mode", 10, true, chanset32{1} << 10},
        {"all but 10", 0, true, ALLBUT10},
        {"all but 10, and", 0, false, ALLBUT10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mp->playchanspin->setValue(c.spin);
        EXPECT_EQ(mp->chanplay, c.spin);
        (c.thru ? mp->thrubut : mp->andbut)->Click();
        EXPECT_EQ(mp->chanset, c.expect);
        EXPECT_EQ(mp->tripchanset, c.expect);
        EXPECT_EQ(mp->allchn, c.spin == 0);
        EXPECT_EQ(GuitarGraph->trigchans, PianoGraph->trigchans);
        EXPECT_EQ(mp->thrubut->Caption(), c.thru ? "THRU" : "thru");
        EXPECT_EQ(mp->andbut->Caption(), c.thru ? "and" : "AND");
    }
    // The right button clicks as well.
    mp->andbut->OnMouseUp(mp->andbut, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->andbut->Caption(), "AND");
    mp->thrubut->OnMouseUp(mp->thrubut, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->thrubut->Caption(), "THRU");
    // This class's own TearDown does not touch the spin, so the test puts it back to 0 itself.
    mp->playchanspin->setValue(0);
}

}  // namespace
