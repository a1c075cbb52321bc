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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// The note-ons on channel 1 in order.
std::vector<int> onsOf(const std::vector<Bytes> &got)
{
    std::vector<int> ons;
    for (const Bytes &b : got)
        if (b.size() == 3 && b[0] == 0x90 && b[2] > 0)
            ons.push_back(b[1]);
    return ons;
}

// How many note-ons on channel 1 came from the first A on.
size_t newNotes(const std::vector<Listener::Timed> &got)
{
    std::vector<Bytes> b;
    for (const Listener::Timed &t : got)
        b.push_back(t.bytes);
    const std::vector<int> ons = onsOf(b);
    return size_t(ons.end() - std::find(ons.begin(), ons.end(), 57));
}

// What a pass of the test heard on channel 1: empty when only C E G sounded before the first A,
// a whole pass of it heard, and from the first A on only passes of A C E in the loop's order,
// each note ended before it struck again and none left sounding; else what went wrong.
std::string loopHeard(const std::vector<Bytes> &got)
{
    const std::set<int> before{60, 64, 67};
    const std::vector<int> ons = onsOf(got);
    std::map<int, int> open;
    bool restruck = false;
    for (const Bytes &b : got) {
        if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 123)
            open.clear();  // all notes off
        if (b.size() != 3 || (b[0] & 0x0F) != 0)
            continue;
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
            restruck = restruck || open[b[1]] > 0;
            open[b[1]] = 1;
        } else if ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90) {
            open[b[1]] = 0;
        }
    }
    int left = 0;
    for (const auto &[note, n] : open)
        left += n;
    const size_t first = size_t(std::find(ons.begin(), ons.end(), 57) - ons.begin());
    bool oldOnly = first < ons.size() && std::count(ons.begin(), ons.begin() + long(first), 67) > 0;
    for (size_t i = 0; oldOnly && i < first; ++i)
        oldOnly = before.count(ons[i]) > 0;
    bool newOnly = first + 6 <= ons.size();
    for (size_t i = first; newOnly && i < ons.size(); ++i)
        newOnly = ons[i] == std::vector<int>{57, 60, 64}[(i - first) % 3];
    if (oldOnly && newOnly && !restruck && left == 0)
        return {};
    std::string why = "note-ons:";
    for (int n : ons)
        why += " " + std::to_string(n);
    return why + "; restruck " + std::to_string(restruck) + ", left sounding " + std::to_string(left);
}
}  // namespace

TEST_F(ChordListDragOnJack, AStepAlongTheRowMovesTheLoopOntoTheNewChord)
{
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        restart();
        Listener listener(unique("qv-drag-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        // The list keeps the last step's row and place from drag to drag, so that the first step
        // of a drag compares with the last step of the one before: each attempt's drag starts as
        // the first drag of the program, else its entry onto A C E would step the loop up.
        TGenerate *g = Generate;
        g->lastx = g->lastlastindx = 0;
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
        // A whole pass of C E G heard, at most 5 s on a loaded machine.
        waitFor([&] {
            processEvents();
            const std::vector<Listener::Timed> got = listener.read();
            return std::any_of(got.begin(), got.end(), [](const Listener::Timed &t) {
                return t.bytes.size() == 3 && t.bytes[0] == 0x90 && t.bytes[1] == 67 && t.bytes[2] > 0;
            });
        });

        g->outlistMouseDown(g->outlist, mbLeft, {}, 100, 8);
        g->outlist->setItemIndex(1);
        g->outlistMouseMove(g->outlist, {ssLeft}, 100, 25);  // onto A C E: its chord is taken
        g->outlistMouseMove(g->outlist, {ssLeft}, 80, 25);   // a step to the left along the row
        g->outlistMouseUp(g->outlist, mbLeft, {}, 80, 25);
        std::vector<int> moved;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            if (n->midion)
                moved.push_back(n->midinum);
        // Two passes of the new chord and a note of the next, at most 5 s.
        waitFor([&] {
            processEvents();
            return newNotes(listener.read()) >= 7;
        });
        mp->Timer1->setEnabled(false);
        mp->stopstoreplayClick(mp->stopstoreplay);
        runFor(std::chrono::milliseconds(100));
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);

        // What the program sent is judged as the listener's record is: a fault of the program
        // fails at once; what only the listener missed (JACK dropped a period on a loaded
        // machine) is tried again.
        std::vector<Bytes> sentBytes;
        for (const Listener::Timed &t : sent())
            sentBytes.push_back(t.bytes);
        const std::string programWhy = sendLog ? loopHeard(sentBytes) : std::string();
        std::string loop;
        for (int n : moved)
            loop += " " + std::to_string(n);
        ASSERT_TRUE(moved == (std::vector<int>{57, 60, 64}) && programWhy.empty())
            << "attempt " << attempt << ": loop after the step:" << loop << "; the program sent " << programWhy;
        why = loopHeard(got);
        ok = why.empty();
        if (!ok)
            std::fprintf(stderr, "attempt %d: the listener heard %s\n", attempt, why.c_str());
    }
    EXPECT_TRUE(ok) << why;
}
