// End to end over JACK: a press and release on a generator list row, through the list's own
// handlers, reaches an outside listener as the chord's note-ons and note-offs on the generator's
// channel, and the "List" arpeggiator it loaded steps on the following clock ticks.
#include "common/GenSwitches.h"
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "arps/Arp.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <set>

using namespace e2e;

namespace {
class GenListOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        arp1run = false;
        ArpForm->ArpOn->setChecked(false);
        ArpForm->Hide();
        genswitch::reset();
        genlistnum = 0;
        Generate->outlist->Items().Clear();
    }
};
}  // namespace

TEST_F(GenListOnJack, RowClickSoundsReleasesAndStepsTheListArpeggiator)
{
    const std::set<int> chord = {55, 60, 64};
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-gen-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));

        midiplayer->Timer1->setEnabled(false);
        midiplayer->Timer1->setInterval(22);
        TArpBase *w = ArpForm;
        w->Show();
        w->ArpOn->setChecked(true);  // "List": takes the chords clicked in the list
        w->cycleback->setChecked(false);
        w->ArpUp->setChecked(true);
        w->ArpUpClick(w->ArpUp);
        w->nlSpin1->setValue(1);
        w->arpgchn = 1;  // where the listener looks (a stored loop's steps move Arp1's channel)
        w->arptempoval = 4;
        // C major in a key window over the keyboard's second octave (G 55, C 60, E 64).
        PianoGraph->lastneckpos = 175;
        PianoGraph->keydis = 170;
        PianoGraph->neckpos = 345;
        TGenerate *g = Generate;
        genswitch::play(true);
        genlistnum = 1;
        genlist[1] = listrowtype{};
        pcAdd(genlist[1].rowset, 11);
        pcAdd(genlist[1].rowset, 3);
        pcAdd(genlist[1].rowset, 6);
        genlist[1].rowname = "C Major";
        g->outlist->Items().Clear();
        g->outlist->Items().Add("C  E  G");
        g->outlist->setItemIndex(0);

        g->outlistMouseDown(g->outlist, mbLeft, {}, 40, 8);
        g->outlistMouseUp(g->outlist, mbLeft, {}, 40, 8);
        ASSERT_TRUE(arp1run);
        midiplayer->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(600));
        midiplayer->Timer1->setEnabled(false);
        arp1run = false;
        w->offmidi();
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);

        // The chord on channel 4, its release on channel 4, then Arp1's steps on channel 1.
        std::set<int> ons, offs;
        size_t i = 0;
        for (; i < got.size() && ons.size() < 3; ++i)
            if (got[i].size() == 3 && got[i][0] == 0x93 && got[i][2] > 0)
                ons.insert(got[i][1]);
        for (; i < got.size() && offs.size() < 3; ++i)
            if (got[i].size() == 3 && got[i][0] == 0x83)
                offs.insert(got[i][1]);
        int steps = 0;
        for (; i < got.size(); ++i)
            if (got[i].size() == 3 && got[i][0] == 0x90 && got[i][2] > 0 && chord.count(got[i][1]))
                ++steps;
        ok = ons == chord && offs == chord && steps >= 2;
        if (!ok) {
            std::fprintf(stderr, "attempt %d: %zu chord note-ons, %zu note-offs, %d steps\n", attempt,
                         ons.size(), offs.size(), steps);
            for (const Bytes &m : got)
                if (getenv("QV_E2E_VERBOSE"))
                    std::fprintf(stderr, "%02x %02x\n", m[0], m.size() > 1 ? m[1] : 0);
        }
    }
    EXPECT_TRUE(ok);
}
