// What Player 2's loop leaves sounding, judged from the bytes sent by a model of the tests' own:
// no note struck again while it sounds, none sounding longer than a pass since its strike.
#include "P2Fixture.h"
#include "common/WireModel.h"
#include "editors/pianorollUnit.h"

#include <functional>

namespace {

class P2Ledger : public P2Test {
protected:
    // Plays slot 1 for n ticks and judges each; `limit` is a pass in ticks.
    WireModel run(int n, int limit)
    {
        WireModel wire;
        mem->clearSent();
        int t = 0;
        for (const auto &msgs : p2ticks(n)) {
            wire.feed(msgs, ++t);
            wire.checklength(t, limit - 1);  // struck `limit` ticks ago: ended
        }
        return wire;
    }
};

// Notes whose note-off the pass never reaches (it lies beyond the loop end, or beyond the
// Stay At range), drums, notes below 20 and above 100: each pass ends what it struck before it
// strikes again.
TEST_F(P2Ledger, EveryPassEndsWhatItStruckBeforeStrikingAgain)
{
    struct Case {
        const char *what;
        std::vector<Ev> evs;
        int loop;
        int from, to;  // the Stay At range; 0 0: not ticked
    };
    // Struck at `at`, released at 7.
    auto wide = [](int at) {
        return std::vector<Ev>{{at, 15, true}, {at, 60, true}, {at, 110, true}, {at, 36, true, 10},
                               {7, 15, false}, {7, 60, false}, {7, 110, false}, {7, 36, false, 10}};
    };
    const Case cases[] = {
        {"note-offs beyond the loop end", wide(2), 5, 0, 0},
        {"note-offs beyond the Stay At range", wide(3), 8, 2, 4},
        {"a note held over the wrap", {{0, 64, true}, {1, 64, false}, {3, 64, true}, {5, 64, false}}, 4, 0, 0},
    };
    for (const Case &c : cases) {
        reset2();
        for (auto &s : chanon)
            s.clear();
        midifpointer l = newlist();
        for (const Ev &e : c.evs)
            add(l, e.time, e.note, e.on, e.chan, e.vol);
        zp->slotrecs[1].st = l;
        zp->slotrecs[1].c = lastnode(l);
        zp->slotrecs[1].saved = true;
        zp->loopnums[1] = static_cast<uint16_t>(c.loop);
        play(1);
        if (c.from) {
            zp->StayAtLp->setChecked(true);
            zp->loopfromvar = c.from;
            zp->looptovar = c.to;
        }
        // Two ticks a position; a pass is at most loop + 2 positions.
        const WireModel wire = run(8 * (c.loop + 2), 2 * (c.loop + 2));
        EXPECT_GE(wire.strikes(), 4) << c.what;
        EXPECT_EQ(wire.told(), "") << c.what;
    }
}

// A change of what the loop plays while it holds notes (a note-off past the loop end, a drum,
// notes below 20 and above 100 held across it): nothing it held rings on afterwards and
// nothing is struck again while it sounds.
TEST_F(P2Ledger, AChangeOfWhatTheLoopPlaysEndsWhatItHolds)
{
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another slot after an editor paused the loop",
         [this] {
             pianoroll->Button1MouseDown();
             play(2);
         }},
        {"the same slot again after an editor paused the loop",
         [this] {
             pianoroll->Button1MouseDown();
             play(1);
         }},
        {"Stay At Lp on, then off", [this] { zp->StayAtLp->Click(), zp->StayAtLp->Click(); }},
        {"Stay At Lp on", [this] { zp->StayAtLp->Click(); }},
        {"Stop", [this] { zp->stopstoreplayClick(zp->stopstoreplay); }},
        {"the window closed", [this] { zp->FormClose(zp); }},
        {"Store Undo", [this] { zp->undostoreClick(zp->undostore); }},
    };
    const int loop = 16, pass = 2 * (loop + 2);
    for (const Case &c : cases) {
        reset2();
        for (auto &s : chanon)
            s.clear();
        // Struck at 13, released past the loop end at 1 (the next pass's 1).
        fill(1,
             {{1, 15, false, 8}, {1, 110, false, 7}, {1, 36, false, 10}, {3, 60, true, 7}, {5, 60, false, 7},
              {13, 15, true, 8}, {13, 110, true, 7}, {13, 36, true, 10}},
             loop);
        fill(2, {{2, 57, true, 7}, {7, 57, false, 7}}, loop);
        play(1);
        WireModel wire;
        mem->clearSent();
        int t = 0;
        // Up to position 14: the notes struck at 13 sound.
        for (const auto &msgs : p2ticks(29))
            wire.feed(msgs, ++t);
        ASSERT_GE(wire.strikes(), 4) << c.what;
        c.change();
        wire.feed(sent(), ++t);
        mem->clearSent();
        for (const auto &msgs : p2ticks(3 * pass)) {
            wire.feed(msgs, ++t);
            wire.checklength(t, pass - 1);  // struck a pass ago: ended
        }
        EXPECT_EQ(wire.told(), "") << c.what;
    }
}

}  // namespace
