// The parts of Player 1 that strike notes beside the loops (the strum, the fretboard trigger): a part that strikes a note it still sounds ends it first,
// and Stop leaves nothing of it sounding. Judged from the bytes handed to the port.
#include "PlayerFixture.h"

#include "common/WireModel.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "mainwindow/MainInputs.h"

#include <functional>

namespace {

class PartSends : public PlayerTest {
protected:
    WireModel wire;
    long now = 0;

    // Runs `f` and hands what it sent to the wire.
    void hear(const std::function<void()> &f)
    {
        mem->clearSent();
        f();
        for (const Bytes &b : sent())
            wire.feed(b, now);
        ++now;
    }
    static noteset notes(std::initializer_list<int> l)
    {
        noteset s;
        for (int n : l)
            s.add(n);
        return s;
    }
};

struct Case {
    const char *name;
    std::function<void(Tmidiplayer &)> setup;
    std::function<void(Tmidiplayer &)> strike;  // one call of the part's handler
    int calls;
};

}  // namespace

// Each part strikes through its handler a few times, then Stop: no note is struck again while
// it sounds, the part did play, and after Stop nothing sounds.
TEST_F(PartSends, StrikesNeverRepeatAHeldNoteAndStopEndsThem)
{
    const std::vector<Case> cases{
        {"keyboard strum without Play (it releases nothing itself)",
         [](Tmidiplayer &m) {
             genswitch::strum(true);
             genswitch::play(false);
             Form1->Keyboard1->setChecked(true);
             Form1->Fretboard1->setChecked(false);
             Generate->updn = Generate->updn2 = Generate->updn22 = Generate->updn3 = false;
             Generate->sition = 3;
             PianoGraph->pdir = 1;
             PianoGraph->tsetstrum = notes({60, 64});
             m.strm1 = 2;
             m.strmvar = 62;
             m.arpseqtim2 = 7;
             m.bbb = -1;
             m.ch = 4;
             m.vollast = 80;
         },
         [](Tmidiplayer &m) { m.dostrum3(); }, 3},
        {"fretboard trigger in chord mode",
         [](Tmidiplayer &m) {
             TGuitarGraph &g = *GuitarGraph;
             g.onpt.fill(0);
             g.onpt[1] = 64;
             g.onpt[2] = 67;
             g.trigacc2.clear();
             g.trigaccf = g.gotrigaccf = g.main10 = false;
             g.trigslow = 1;
             g.trigslowrem = 0;
             g.trigslowset.reset();
             g.gtmoffset = 0;
             g.gt2 = 0;
             g.cntrptSpin->setValue(1);
             midifpointer l = newlist();
             add(l, 1, 60, true, 2, 100);
             m.gmmf1st = l;
             mainloop = 8;
         },
         [](Tmidiplayer &m) {
             m.mtimercntguit = 0;  // the same count again: the chord sounds again
             m.repeatforguitar2();
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        wire = WireModel{};
        c.setup(*mp);
        wire.countfromhere();
        for (int i = 0; i < c.calls; ++i)
            hear([&] { c.strike(*mp); });
        int strikes = 0;
        for (int ch = 1; ch <= 16; ++ch)
            strikes += wire.strikes(ch);
        EXPECT_GT(strikes, 1) << "the part plays";
        for (const WireModel::Fault &f : wire.faults)
            ADD_FAILURE() << f.what;
        hear([&] { mp->StopClick(nullptr); });
        EXPECT_TRUE(wire.sounding().empty()) << wire.sounding().size() << " notes sound after Stop";
    }
}
