// What the keyboard view's chord players strike ends when what they play changes: the Play
// button's release, a list chord's release after "R.C./List" changed, closing the window, all
// notes off, and "On Clk" whatever octave the press ends under. Judged from
// the port's log by a listener's model of the cable.
#include "KbFixture.h"

#include "common/WireModel.h"

#include <functional>
#include <string>

namespace {

class ListPlayersTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        genswitch::play(true);
    }

    // The listener's view of everything sent since the log was last cleared.
    WireModel heard() { return WireModel::inturn(sent()); }

    void press(TPointS p) { pg->FormMouseDown(nullptr, mbLeft, {}, p.x, p.y); }
    void letgo(TPointS p) { pg->FormMouseUp(nullptr, mbLeft, {}, p.x, p.y); }
};

}  // namespace

TEST_F(ListPlayersTest, WhatTheChordPlayersStrikeEndsWithTheChangeThatEndsIt)
{
    const std::optional<TPointS> e5 = onlyKey(E, 5);
    ASSERT_TRUE(e5);
    struct Case {
        const char *what;
        std::function<void()> strike, change;
    };
    const std::vector<Case> cases = {
        {"Play button on marked keys with R.C./List: its release rotates on",
         [this] {
             pg->distlist->setChecked(true);
             keypos[D]->marked[5] = keypos[Fs]->marked[4] = keypos[A]->marked[6] = true;
             pg->keepplay = true;
             pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
         },
         [this] { pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5); }},
        {"a list chord, R.C./List ticked before its release",
         [this] { pg->notplayeddn(4); },
         [this] {
             pg->distlist->setChecked(true);
             pg->notplayedup(4);
         }},
        {"a list chord, R.C./List unticked before its release",
         [this] {
             pg->distlist->setChecked(true);
             pg->notplayeddn(4);
         },
         [this] {
             pg->distlist->setChecked(false);
             pg->notplayedup(4);
         }},
        {"a list chord, the keyboard window closed",
         [this] { pg->notplayeddn(4); }, [this] { pg->Close(); }},
        {"a list chord on KB Chan 10, all notes off",
         [this] {
             pg->KbdChanSpin->setValue(10);
             pg->notplayeddn(10);
         },
         [this] { pg->newmidioutreset(); }},
        {"On Clk, the octave changed while held",
         [this, e5] {
             pg->pplayonclick->setChecked(true);
             press(*e5);
         },
         [this, e5] {
             pg->octRadio1->setChecked(true);
             letgo(*e5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        genswitch::play(true);
        show(classes({D, Fs, A}));
        mem->clearSent();
        c.strike();
        const WireModel struck = heard();
        ASSERT_FALSE(struck.sounding().empty()) << "the strike sounds";
        c.change();
        const WireModel after = heard();
        EXPECT_TRUE(after.sounding().empty()) << "left sounding:" << after.summary();
        EXPECT_TRUE(after.faults.empty()) << after.summary();
    }
}

// Striking what the player already holds is off, then on: a second list chord before the
// release of the first, and the Play button pressed over a chord the list still sounds.
TEST_F(ListPlayersTest, AChordStruckAgainIsReleasedFirst)
{
    show(classes({D, Fs, A}));
    pg->pkeepposition->setChecked(true);  // the same keys again
    pg->notplayeddn(4);
    pg->notplayeddn(4);
    keypos[D]->marked[5] = true;
    pg->keepplay = true;
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    EXPECT_TRUE(heard().faults.empty()) << heard().summary();
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    pg->notplayedup(4);
    EXPECT_TRUE(heard().sounding().empty()) << heard().summary();
}
