// What Player 2's loop leaves sounding, judged from the bytes sent by a model of the tests' own:
// no note struck again while it sounds, none sounding longer than a pass since its strike.
#include "P2Fixture.h"
#include "arps/WireNotes.h"

namespace {

class P2Ledger : public P2Test {
protected:
    // Plays slot 1 for n ticks and judges each; `limit` is a pass in ticks.
    WireNotes run(int n, int limit)
    {
        WireNotes wire;
        mem->clearSent();
        int t = 0;
        for (const auto &msgs : p2ticks(n)) {
            wire.read(++t, msgs);
            wire.check(t, limit);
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
        const WireNotes wire = run(8 * (c.loop + 2), 2 * (c.loop + 2));
        EXPECT_GE(wire.strikes, 4) << c.what;
        EXPECT_EQ(wire.faults, "") << c.what;
    }
}

}  // namespace
