// Player 1's list buttons pressed while Player 2 plays and Player 1 has nothing of its own they
// could change: no reset reaches the wire, so Player 2's notes sound to their own ends.
// Judged from the bytes sent.
#include "P2Fixture.h"

#include "common/WireModel.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include <functional>
#include <string>

namespace {

constexpr int SlotLoop = 16;

class P1ButtonsBesideP2 : public P2Test {
protected:
    void press(TButton *b, TMouseButton which)
    {
        b->doMouseDown(which, {}, 5, 5);
        if (which == mbLeft)
            b->Click();  // the widget's own click comes between press and release
        b->doMouseUp(which, {}, 5, 5);
    }
};

}  // namespace

TEST_F(P1ButtonsBesideP2, ListButtonsThatChangeNothingCutNothing)
{
    struct Setting {
        const char *what;
        std::function<void(Tmidiplayer &)> set;
    };
    const Setting settings[] = {
        {"Player 1's channels are not the ones Player 2 plays",
         [](Tmidiplayer &m) {
             m.chanset = chanset32{1} << 5;
             PianoGraph->setmain->setChecked(true);
         }},
        {"the keyboard's radios choose Player 1's empty Acc list",
         [](Tmidiplayer &m) {
             m.chanset = ALLBUT10;
             PianoGraph->setacc->setChecked(true);
         }},
    };
    struct Button {
        const char *what;
        std::function<TButton *(Tmidiplayer &)> of;
        TMouseButton which;
    };
    const Button buttons[] = {
        {"Chromatic Up", [](Tmidiplayer &m) { return m.replacegroup->distribute; }, mbLeft},
        {"Down", [](Tmidiplayer &m) { return m.replacegroup->Distribut2; }, mbLeft},
        {"Flip 1", [](Tmidiplayer &m) { return m.replacegroup->negharm; }, mbLeft},
        {"Flip 1, right", [](Tmidiplayer &m) { return m.replacegroup->negharm; }, mbRight},
        {"Flip 2", [](Tmidiplayer &m) { return m.replacegroup->invert; }, mbLeft},
        {"Flip 2, right", [](Tmidiplayer &m) { return m.replacegroup->invert; }, mbRight},
        {"Undo", [](Tmidiplayer &m) { return m.undoBut; }, mbLeft},
        {"Chromatic Up, right", [](Tmidiplayer &m) { return m.replacegroup->distribute; }, mbRight},
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.what);
        reset2();
        // A chord of two notes on channel 1, held from step 2 to 10.
        fill(1, {{2, 60, true}, {2, 64, true}, {10, 60, false}, {10, 64, false}}, SlotLoop);
        play(1);
        ASSERT_TRUE(p2active);
        s.set(*mp);
        mp->loopfromvar = 0;
        mp->looptovar = SlotLoop;
        const std::vector<P2Node> list = nodes(mainst);
        WireModel wire(WireModel::EndsKeys);
        long t = 0;
        auto run = [&](int n) {
            for (const auto &msgs : p2ticks(n)) {
                ++t;
                wire.feed(msgs, t);
            }
        };
        run(8);  // past step 2: the chord sounds
        ASSERT_TRUE(wire.sounds(1, 60) && wire.sounds(1, 64));
        for (const Button &b : buttons) {
            SCOPED_TRACE(b.what);
            mem->clearSent();
            press(b.of(*mp), b.which);
            const std::vector<Bytes> got = sent();
            wire.feed(got, t);
            EXPECT_TRUE(wire.sounds(1, 60) && wire.sounds(1, 64)) << got.size() << " messages ended Player 2's chord";
        }
        EXPECT_EQ(nodes(mainst), list) << "nothing Player 2 plays was changed";
        // The chord ends at its own note-offs.
        run(14);
        EXPECT_FALSE(wire.sounds(1, 60) || wire.sounds(1, 64));
        EXPECT_EQ(wire.told(), "");
        PianoGraph->setmain->setChecked(true);
        mp->chanset = ALLBUT10;
    }
}

// A count arrow's click pauses both players until a loop goes on again, so its release ends what
// Player 2 holds too: with nothing stepping its list, no note-off would come. Either arrow, with
// and without Player 1 playing beside it.
TEST_F(P1ButtonsBesideP2, CountArrowReleaseEndsPlayer2Notes)
{
    for (const bool forwards : {true, false}) {
        SCOPED_TRACE(forwards ? "up" : "down");
        reset2();
        // Channel 11's note held from step 2 to 10.
        fill(1, {{2, 55, true, 11}, {10, 55, false, 11}}, SlotLoop);
        play(1);
        ASSERT_TRUE(p2active);
        WireModel wire(WireModel::EndsKeys);
        long t = 0;
        auto run = [&](int n) {
            for (const auto &msgs : p2ticks(n))
                wire.feed(msgs, ++t);
        };
        run(6);
        ASSERT_TRUE(wire.sounds(11, 55));
        RcUnit &rc = rcunit(*mp);
        mem->clearSent();
        rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
        rc.UpDnplaycntClick(rc.UpDnplaycnt, forwards ? btNext : btPrev);
        rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
        wire.feed(sent(), t);
        run(3 * SlotLoop);
        EXPECT_FALSE(wire.sounds(11, 55)) << "Player 2's note rings on after the arrow's release";
        EXPECT_EQ(wire.told(), "");
    }
}
