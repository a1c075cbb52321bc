// End to end over JACK: with the fretboard's "Trig" on and its on-point slot pointed, every Main
// note the playing loop sounds brings the slot's note on the fretboard's channel, and each of those
// notes is ended again.
#include "common/ProgramFixture.h"
#include "common/FretTrigReset.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "common/WireModel.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {
class FretboardOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        TGuitarGraph &g = *GuitarGraph;
        g.onptchan->setChecked(false);
        g.onpointing = g.trigaccf = false;
        g.trigacc2.clear();
        g.onpt.fill(0);
        resetfrettrig();
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};
}  // namespace

TEST_F(FretboardOnJack, TrigAnswersEveryPlayedMainNoteAndEndsItsNotes)
{
    TGuitarGraph &g = *GuitarGraph;
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-fret-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        // Two notes a pass on channel 1 in a 16-step loop.
        freelist(list);
        list = newlist();
        struct Node {
            int t, note;
            bool on;
        };
        for (const Node &n : {Node{1, 60, true}, Node{3, 60, false}, Node{9, 62, true}, Node{11, 62, false}}) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = static_cast<int16_t>(n.note);
            v.midion = n.on;
            v.midichan = 1;
            v.vol = 90;
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        // The board's "Trig" as a musician switches it, pointed at one slot that lets 64 through.
        g.onptchan->setEnabled(true);
        g.onptchan->setChecked(true);
        g.acck->setChecked(false);
        g.onpointing = true;
        g.mainsfv = 1;
        g.trigaccf = true;
        g.trigacc2.clear();
        g.trigacc2.add(64);
        g.onpt.fill(0);
        g.onpt[1] = 64;
        g.trigaccfi = 1;
        g.xt = g.xo = 0.0;
        g.accconst = 0.0;
        g.trigslow = 1;
        g.trigslowrem = 0;
        g.trigslowset.reset();
        g.guitarchan = 4;
        mp->vollast = 80;
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(5 * 17 * 10 + 100));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        // Channel 4's note 64: an all-notes-off does not end it.
        const WireModel wire(got, WireModel::EndsNothing);
        int ons = 0;
        for (const WireModel::Strike &s : wire.strikelog)
            ons += s.chan == 4 && s.note == 64;
        const int open = wire.sounds(4, 64);
        bool ended = true;  // never struck again while sounding
        for (const WireModel::Fault &f : wire.faults)
            ended = ended && !(f.chan == 4 && f.note == 64);
        // Two a pass over about five passes; four are enough on a loaded machine.
        ok = ons >= 4 && open == 0 && ended;
        if (!ok)
            std::fprintf(stderr, "attempt %d: note-ons %d, left open %d, ended %d\n", attempt, ons, open,
                         int(ended));
    }
    EXPECT_TRUE(ok);
}
