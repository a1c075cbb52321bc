// What the fretboard's chord players strike ends when what they play changes: the "Arp1" and
// "3" buttons let go, a list's release after its "Arp3" item played at once, closing the
// window, and "R.C./List" changed before a release. Judged from the port's log by a
// listener's model of the cable.
#include "FbFixture.h"

#include "common/WireModel.h"

#include <functional>
#include <string>

namespace {

class FbListPlayersTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        genswitch::play(true);
    }

    WireModel heard() { return WireModel::inturn(sent()); }

    void markthree()
    {
        fretpos[A]->marked[4] = fretpos[D]->marked[1] = fretpos[Fs]->marked[5] = true;
        gg->keepplay = true;
    }
};

}  // namespace

TEST_F(FbListPlayersTest, WhatTheChordPlayersStrikeEndsWithTheChangeThatEndsIt)
{
    const TShiftState none{};
    struct Case {
        const char *what;
        std::function<void()> strike, change;
    };
    const std::vector<Case> cases = {
        {"\"3\" with Arp3's List box unchecked plays the marks at once, let go",
         [&] {
             markthree();
             gg->playarp2MouseDown(nullptr, mbLeft, none, 0, 0);
         },
         [&] { gg->playarp2MouseUp(nullptr, mbLeft, none, 0, 0); }},
        {"\"Arp1\" with no cell marked sounds the chord, let go",
         [&] { gg->Arp1playMouseDown(nullptr, mbLeft, none, 0, 0); },
         [&] { gg->Arp1playMouseUp(nullptr, mbLeft, none, 0, 0); }},
        {"a list's Arp3 item without the List box, then the list's release",
         [&] {
             gg->KeepPosition->setChecked(true);
             fretwinlo = 0;
             fretwinhi = 100;
             gg->arp2notplayeddn(5);
         },
         [&] { gg->notplayedup(5); }},
        {"a list chord, the fretboard closed",
         [&] { gg->notplayeddn(4); }, [&] { gg->Close(); }},
        {"a list chord, R.C./List ticked before its release",
         [&] { gg->notplayeddn(4); },
         [&] {
             PianoGraph->distlist->setChecked(true);
             gg->notplayedup(4);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        genswitch::play(true);
        gg->octRadio3->setChecked(true);
        show(classes({D, Fs, A}));
        mem->clearSent();
        c.strike();
        ASSERT_FALSE(heard().sounding().empty()) << "the strike sounds";
        c.change();
        const WireModel after = heard();
        EXPECT_TRUE(after.sounding().empty()) << "left sounding:" << after.summary();
        EXPECT_TRUE(after.faults.empty()) << after.summary();
    }
}
