// Seq.Play: which play button the end of the Main loop presses next.
#include <gtest/gtest.h>

#include "common/ProgramFixture.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
std::bitset<80> setOf(std::initializer_list<int> members)
{
    std::bitset<80> s;
    for (int m : members)
        s.set(static_cast<size_t>(m));
    return s;
}
}  // namespace

TEST(SeqPlay, NextButtonAndItsHandler)
{
    struct Case {
        int from;
        std::initializer_list<int> set;
        int next, handler;
    } cases[] = {
        {16, {}, 18, 1732},  // past the separator 17
        {33, {}, 41, 1},     // 34 goes on to 41, played by the first bank's handler
        {56, {}, 58, 61},
        {73, {}, 1, 1},
        {5, {}, 6, 6},
        {44, {}, 45, 5},
        {3, {3, 20}, 20, 1732},
        {20, {3, 20}, 3, 3},
        {73, {73}, 73, 61},  // a full pass back to the only member
        {0, {60}, 60, 61},
    };
    for (const Case &c : cases) {
        const int16_t next = Tmidiplayer::nextseqbutton(static_cast<int16_t>(c.from), setOf(c.set));
        EXPECT_EQ(next, c.next) << c.from;
        EXPECT_EQ(Tmidiplayer::seqhandler(next), c.handler) << c.from;
    }
    // Members only outside 1..73 name no button: the walk ends without one.
    EXPECT_EQ(Tmidiplayer::nextseqbutton(5, setOf({0, 79})), -1);
    EXPECT_EQ(Tmidiplayer::seqhandler(17), 0);
    EXPECT_EQ(Tmidiplayer::seqhandler(57), 0);
}

class SeqChain : public ProgramTest {};

TEST_F(SeqChain, ASequenceSilencesAndRestartsTheLoop)
{
    Tmidiplayer &mp = *midiplayer;
    const int16_t buttnon = mp.buttnon;
    const uint16_t mtimercnt = mp.mtimercnt;
    mp.seqset = setOf({3, 20});
    mp.buttnon = 3;
    mp.mtimercnt = 40;
    LayoutForm->NoteOn(60, 0, 1);  // the port open, as after any note
    mem->clearSent();
    mp.seqchain(nullptr);
    EXPECT_EQ(mp.buttnon, 20);
    EXPECT_EQ(mp.lastseqhandler, 1732);
    EXPECT_EQ(mp.mtimercnt, 1);
    EXPECT_GT(mem->sentCount(), 0u) << "all notes off before the next button";

    mp.seqset = setOf({});
    mp.buttnon = 16;
    mp.mtimercnt = 40;
    mem->clearSent();
    mp.seqchain(nullptr);
    EXPECT_EQ(mp.buttnon, 18);
    EXPECT_EQ(mp.mtimercnt, 40) << "without a sequence the play button restarts the loop itself";
    EXPECT_EQ(mem->sentCount(), 0u);
    mp.buttnon = buttnon;
    mp.mtimercnt = mtimercnt;
}
