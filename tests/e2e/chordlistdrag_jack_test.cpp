// End to end over JACK: a Main loop plays C E G on channel 1 while the musician drags over the
// chord list. With "Drag Only" on, the drag onto the A minor row only takes that chord; a step
// to the left along the row then moves the loop's notes down onto its tones, and from the next
// pass on the listener hears A C E where C E G played, every note-on ended.
#include "common/GenSwitches.h"
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace e2e;

namespace {
class ChordListDragOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        mp->RepClick->setChecked(false);
        playerlinks(*mp).dragonly->setChecked(false);
        genswitch::reset();
        genlistnum = 0;
        Generate->outlist->Items().Clear();
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};

pcset chord(std::initializer_list<int> pcs)
{
    pcset s = 0;
    for (int p : pcs)
        pcAdd(s, p);
    return s;
}
}  // namespace

TEST_F(ChordListDragOnJack, AStepAlongTheRowMovesTheLoopOntoTheNewChord)
{
    const std::set<int> before{60, 64, 67};
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-drag-dump") + "-" + std::to_string(attempt));
        ASSERT_TRUE(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        // C, E and G one after another on channel 1, a pass of 16 steps.
        freelist(list);
        list = newlist();
        struct Node {
            int t, note;
            bool on;
        };
        for (const Node &n : {Node{0, 60, true}, Node{3, 60, false}, Node{4, 64, true}, Node{7, 64, false},
                              Node{8, 67, true}, Node{11, 67, false}}) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = static_cast<int16_t>(n.note);
            v.midion = n.on;
            v.midichan = 1;
            v.vol = 90;
            v.midinote = static_cast<int16_t>((n.note - 2) % 12 + 1);
            v.midimoveud = true;  // movable by list drags, as the on-point editor leaves them
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        mp->looptovar = 16;
        mp->chanset = ALLBUT10;
        PianoGraph->setmain->setChecked(true);
        mp->RepClick->setChecked(true);
        playerlinks(*mp).dragonly->setChecked(true);
        genswitch::play(false);  // the drag itself sounds nothing: only the loop is heard
        genswitch::strum(false);
        // The chord list: C E G, then A C E (pitch classes counted from D).
        TGenerate *g = Generate;
        genlistnum = 2;
        genlist[1] = listrowtype{};
        genlist[1].rowset = chord({11, 3, 6});
        genlist[2] = listrowtype{};
        genlist[2].rowset = chord({8, 11, 3});
        g->outlist->Items().Clear();
        g->outlist->Items().Add("C  E  G");
        g->outlist->Items().Add("A  C  E");
        g->outlist->setItemIndex(0);
        mp->mtimercnt = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        runFor(std::chrono::milliseconds(700));  // a few passes of C E G

        g->outlistMouseDown(g->outlist, mbLeft, {}, 100, 8);
        g->outlist->setItemIndex(1);
        g->outlistMouseMove(g->outlist, {ssLeft}, 100, 25);  // onto A C E: its chord is taken
        g->outlistMouseMove(g->outlist, {ssLeft}, 80, 25);   // a step to the left along the row
        g->outlistMouseUp(g->outlist, mbLeft, {}, 80, 25);
        std::vector<int> moved;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            if (n->midion)
                moved.push_back(n->midinum);
        runFor(std::chrono::milliseconds(900));  // a few passes of the new chord
        mp->Timer1->setEnabled(false);
        mp->stopstoreplayClick(mp->stopstoreplay);
        runFor(std::chrono::milliseconds(100));
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);

        // The note-ons on channel 1 in order, and whether each was ended before it struck again.
        std::vector<int> ons;
        std::map<int, int> open;
        bool restruck = false;
        for (const Bytes &b : got) {
            if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 123)
                open.clear();  // all notes off
            if (b.size() != 3 || (b[0] & 0x0F) != 0)
                continue;
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                ons.push_back(b[1]);
                restruck = restruck || open[b[1]] > 0;
                open[b[1]] = 1;
            } else if ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90) {
                open[b[1]] = 0;
            }
        }
        int left = 0;
        for (const auto &[note, n] : open)
            left += n;
        // Before the drag only C E G, a whole pass of it heard; from the first A on, passes of
        // A C E in the loop's order and nothing else.
        size_t first = ons.size();
        for (size_t i = 0; i < ons.size(); ++i)
            if (ons[i] == 57) {
                first = i;
                break;
            }
        bool oldOnly = first < ons.size() && std::count(ons.begin(), ons.begin() + long(first), 67) > 0;
        for (size_t i = 0; oldOnly && i < first; ++i)
            oldOnly = before.count(ons[i]) > 0;
        bool newOnly = first + 6 <= ons.size();
        for (size_t i = first; newOnly && i < ons.size(); ++i)
            newOnly = ons[i] == std::vector<int>{57, 60, 64}[(i - first) % 3];
        ok = moved == std::vector<int>{57, 60, 64} && oldOnly && newOnly && !restruck && left == 0;
        if (!ok) {
            why = "loop after the step:";
            for (int n : moved)
                why += " " + std::to_string(n);
            why += "; note-ons:";
            for (int n : ons)
                why += " " + std::to_string(n);
            why += "; restruck " + std::to_string(restruck) + ", left sounding " + std::to_string(left);
        }
    }
    EXPECT_TRUE(ok) << why;
}
