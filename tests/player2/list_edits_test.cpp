// Other windows rewrite the list Player 2 plays while it holds notes (the replace group's
// harmony moves and mirror, a note-off moved): whatever the rewrite leaves without its release
// ends, and what keeps its release sounds to it. Judged from the bytes sent.
#include "P2Fixture.h"

#include "common/WireModel.h"
#include "player/PlayerReplace.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int Loop = 16;
constexpr long PassTicks = 2 * (Loop + 1) + 6;  // a pass of positions 0..loop, two ticks each

class P2ListEdits : public P2Test {
protected:
    void TearDown() override
    {
        ::selfilter = false;
        P2Test::TearDown();
    }
    // Ticks n times, feeding the model from tick `t` on.
    void run(WireModel &wire, long &t, int n)
    {
        for (const auto &msgs : p2ticks(n)) {
            ++t;
            for (const Bytes &b : msgs)
                wire.feed(b, t);
            wire.checklength(t, PassTicks);
        }
    }
    // The node of the playing list that strikes (`on`) or ends `note` on channel `chan`.
    static midifpointer nodeof(int chan, int note, bool on)
    {
        for (midifpointer n = mainst; n && n->link; n = n->link)
            if (n->midion == on && n->midinum == note && n->midichan == chan && n->miditime <= Loop)
                return n;
        return nullptr;
    }
};

TEST_F(P2ListEdits, ARewriteEndsTheHeldNotesItTakesTheReleaseFrom)
{
    struct Case {
        const char *what;
        std::function<void()> edit;
        chanset32 chans;  // Player 1's channel choice, which the edit works on
        int chan, note;   // a note held when the edit comes
        bool moved;       // the edit takes the note (and its release) out of the list
    };
    const Case cases[] = {
        {"the replace group's partial negative harmony (right click)",
         [this] { mp->replacegroup->negharmMouseUp(nullptr, mbRight, {}, 0, 0); }, ALLBUT10, 1, 60, true},
        // The sweep after it covers notes 20..120 of every channel but 10: the drum is not swept.
        {"the replace group's Invert (right click) of the drums",
         [this] { mp->replacegroup->invertMouseUp(nullptr, mbRight, {}, 0, 0); }, chanset32{1} << 10, 10, 36, true},
        {"a window moves the note-off later in the loop",
         [] {
             nodeof(1, 60, false)->miditime = 12;
             listedited();
         },
         ALLBUT10, 1, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset2();
        // Notes 60 and 64 on channel 1 and a drum, 60 held from 2 to 10.
        fill(1,
             {{2, 60, true}, {2, 36, true, 10}, {3, 64, true}, {10, 60, false}, {10, 36, false, 10}, {11, 64, false}},
             Loop);
        play(1);
        mp->chanset = c.chans;
        mp->loopfromvar = 0;
        mp->looptovar = Loop;
        ::selfilter = false;
        WireModel wire;
        long t = 0;
        mem->clearSent();
        run(wire, t, 10);  // past position 3: the notes sound
        ASSERT_EQ(wire.sounding().count({c.chan, c.note}), 1u);
        mem->clearSent();
        c.edit();
        ASSERT_EQ(nodeof(c.chan, c.note, true) == nullptr && nodeof(c.chan, c.note, false) == nullptr, c.moved)
            << "the edit as the case says";
        for (const Bytes &b : sent())
            wire.feed(b, t);
        wire.countfromhere();
        if (!c.moved) {
            // Its release is still to come: the note sounds on to it.
            run(wire, t, 4);
            EXPECT_EQ(wire.sounding().count({c.chan, c.note}), 1u) << "ended before its release";
        }
        run(wire, t, 3 * int(PassTicks));
        for (const WireModel::Fault &f : wire.faults)
            ADD_FAILURE() << f.what << " at tick " << f.tick;
        EXPECT_GE(wire.strikes(1), 3) << "Player 2 goes on playing";
    }
}

// Player 1's sweep (a replace from the keyboard or the generator runs it while Player 2 plays)
// ends what Player 2's loop sounds, and the notes the loop plays on a MIDI-in channel, which the
// keyboard strikes.
TEST_F(P2ListEdits, PlayerOnesSweepEndsWhatTheLoopSounds)
{
    fill(1, {{2, 60, true}, {2, 64, true, 3}, {10, 60, false}, {10, 64, false, 3}}, Loop);
    play(1);
    mp->midiinchans = chanset32{1} << 3;
    tick(8);
    mem->clearSent();
    mp->finishoffs();
    const std::vector<Bytes> got = sent();
    mp->midiinchans = 0;
    for (const Bytes &b : {off(1, 60), off(3, 64)})
        EXPECT_EQ(std::count(got.begin(), got.end(), b), 1) << int(b[0]) << " " << int(b[1]);
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(chanon[c].empty()) << c;
    // Nothing is left to end a second time.
    mem->clearSent();
    mp->finishoffs();
    EXPECT_EQ(sent(), std::vector<Bytes>{});
}

// A note whose release the list never held (its note-off lies past the loop end) is struck
// again each pass as before: it is not cut short on the steps after its strike.
TEST_F(P2ListEdits, AnUneditedListKeepsItsNotesWithoutRelease)
{
    fill(1, {{2, 60, true}, {Loop + 4, 60, false}}, Loop);
    play(1);
    std::vector<long> ons, offs;
    long t = 0;
    for (const auto &msgs : p2ticks(2 * int(PassTicks))) {
        ++t;
        for (const Bytes &b : msgs) {
            const int kind = b[0] & 0xF0;
            if (b[1] != 60 || (kind != 0x80 && kind != 0x90))
                continue;
            (kind == 0x90 && b[2] > 0 ? ons : offs).push_back(t);
        }
    }
    ASSERT_GE(ons.size(), 2u);
    // Each release comes with the next strike of the note, never in between.
    for (long off : offs)
        EXPECT_TRUE(std::find(ons.begin(), ons.end(), off) != ons.end()) << "note 60 ended alone at tick " << off;
}

}  // namespace
