// End to end over JACK: "Arp1 " with "List Clk" runs on the player's clock; a press on a Variance
// row and a drag onto the next row reach an outside listener as the row chords on the
// generator's channel and as Arp1's notes moved onto the new chord.
#include "common/GenSwitches.h"
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "arps/Arp.h"
#include "chordlists/VarUnit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <set>

using namespace e2e;

namespace {
class RelListOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        arp1run = false;
        ArpForm->listclk->setChecked(false);
        ArpForm->Hide();
        Varianceform->Hide();
        genswitch::reset();
        genlistnum = 0;
    }
};

pcset chord(std::initializer_list<int> pcs)
{
    pcset s = 0;
    for (int p : pcs)
        pcAdd(s, p);
    return s;
}

}  // namespace

TEST_F(RelListOnJack, DragOntoTheNextRowMovesArp1ToTheNewChord)
{
    const std::set<int> after = {52, 60, 64};  // Arp1's G C E on A C E
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-rel-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        midiplayer->Timer1->setEnabled(false);
        midiplayer->Timer1->setInterval(22);
        TArpBase *w = ArpForm;
        w->Show();
        w->cycleback->setChecked(false);
        w->ArpUp->setChecked(true);
        w->ArpUpClick(w->ArpUp);
        w->nlSpin1->setValue(1);
        w->arptempoval = 4;
        PianoGraph->pkeepposition->setChecked(true);
        PianoGraph->lastneckpos = 175;
        PianoGraph->keydis = 170;
        PianoGraph->neckpos = 345;
        graphset = chord({11, 3, 6});
        PianoGraph->loaddriv(0);
        PianoGraph->arp1notplayeddn();  // Arp1 runs C E G
        ASSERT_TRUE(arp1run);
        w->listclk->setChecked(true);
        genswitch::play(true);
        // The Variance window lists C E G and A C E (main-list rows).
        genlistnum = 2;
        genlist[1] = listrowtype{};
        genlist[1].rowset = chord({11, 3, 6});
        genlist[2] = listrowtype{};
        genlist[2].rowset = chord({8, 11, 3});
        TVarianceform *v = Varianceform;
        v->rl = RelList(RelKind::Variance);
        v->rl.create(false);
        v->rl.modvarused = false;
        v->rl.extsubnums = 2;
        v->rl.modindx[1] = {1, 1};
        v->rl.modindx[2] = {2, 1};
        v->rl.items = {"C  E  G  - C", "A  C  E  - Am"};
        v->rl.itemIndex = 0;
        v->push();
        v->Show();
        v->list->setItemIndex(0);
        v->listMouseDown(v->list, mbLeft, {}, 40, 8);
        midiplayer->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(300));
        v->list->setItemIndex(1);
        v->listMouseMove(v->list, TShiftState{ssLeft}, 40, 25);
        playTicksOf(std::chrono::milliseconds(400));
        v->listMouseUp(v->list, mbLeft, {}, 40, 25);
        midiplayer->Timer1->setEnabled(false);
        arp1run = false;
        w->offmidi();
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);

        // The drag releases row 1 on channel 4; then row 2's chord sounds there, and Arp1 steps
        // on channel 1 over its moved notes.
        size_t i = 0;
        std::set<int> rowOns;
        for (; i < got.size(); ++i)
            if (got[i].size() == 3 && got[i][0] == 0x83)
                break;
        for (size_t k = i; k < got.size(); ++k)
            if (got[k].size() == 3 && got[k][0] == 0x93 && got[k][2] > 0)
                rowOns.insert(noteClass(got[k][1]));
        std::set<int> arpAfter;
        for (size_t k = i; k < got.size(); ++k)
            if (got[k].size() == 3 && got[k][0] == 0x90 && got[k][2] > 0)
                arpAfter.insert(got[k][1]);
        ok = i < got.size() && rowOns == std::set<int>{8, 11, 3} && arpAfter == after;
        if (!ok) {
            std::fprintf(stderr, "attempt %d: row 2 %s, %zu row classes, %zu arp notes after\n", attempt,
                         i < got.size() ? "heard" : "missing", rowOns.size(), arpAfter.size());
            if (getenv("QV_E2E_VERBOSE"))
                for (const Bytes &m : got)
                    std::fprintf(stderr, "%02x %02x\n", m[0], m.size() > 1 ? m[1] : 0);
        }
    }
    EXPECT_TRUE(ok);
}
