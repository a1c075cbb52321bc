// The Main step passes over the nodes of other steps: the same bytes, in the same order, as the
// walk that visits every node, under every mode of the step, on random lists edited while they
// play (fixed seeds), and a few small lists whose bytes are known by hand.
#include "MainModes.h"
#include "PlayerFixture.h"

#include "editors/GridModel.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "player/ListEdits.h"
#include "player/PlayerMainReads.h"

#include <functional>
#include <random>
#include <string>

namespace {

struct Mode {
    const char *name;
    std::function<void(Tmidiplayer *)> set;
};


// Every mode the walk's passing-over depends on, and the modes it must leave alone.
const std::vector<Mode> &modes()
{
    static const std::vector<Mode> m{
        {"plain", [](Tmidiplayer *) {}},
        {"stay at", [](Tmidiplayer *p) { p->StayAtLp->setChecked(true); }},
        {"silence", [](Tmidiplayer *p) { p->Silence->setChecked(true); p->chanset = chanset32{1} << 2 | chanset32{1} << 5; }},
        {"mute chn", [](Tmidiplayer *p) { p->mutechan2->setChecked(true); p->chanset = chanset32{1} << 1 | chanset32{1} << 10; }},
        {"mix showing",
         [](Tmidiplayer *) {
             voiceinfo->Show();
             voiceinfo->voiceinfookClick(nullptr);
             voiceinfo->f1 = true;
             voiceinfo->mixchns = chanset32{1} << 3;
         }},
        {"mix showing, clocked",
         [](Tmidiplayer *p) {
             voiceinfo->Show();
             voiceinfo->voiceinfookClick(nullptr);
             p->rtclked = true;
             p->chansused2 = chanset32{1} << 1 | chanset32{1} << 2;
         }},
        {"solo select, set main",
         [](Tmidiplayer *p) {
             pianoroll->mutesel->setChecked(true);
             PianoGraph->setmain->setChecked(true);
             p->mutechan2->setChecked(false);
         }},
        {"solo select inverted",
         [](Tmidiplayer *) {
             pianoroll->mutesel->setChecked(true);
             pianoroll->invrtsolo = true;
             PianoGraph->setmain->setChecked(true);
         }},
        {"chan pulse",
         [](Tmidiplayer *p) {
             p->ChanRepeat->setChecked(true);
             for (int c = 1; c <= 16; ++c)
                 p->repeatvar[c] = 2 + c % 3;
         }},
        {"snap on",
         [](Tmidiplayer *p) {
             p->snaplab->setCaption("Snap On");
             p->loopfromvar = 4;
             p->looptovar = 9;
             p->snapofset = 0;
             p->snapupdnv = 1;
         }},
        {"step of two", [](Tmidiplayer *p) { p->tadd = 2; }},
        {"timed offs", [](Tmidiplayer *p) { p->taddspin->setValue(2); p->timein = true; }},
        {"syncop", [](Tmidiplayer *p) { p->trigslowplr = 3; p->trigslowrem = 1; }},
        {"mute marked",
         [](Tmidiplayer *p) {
             p->numinloop = 8;
             markcols({1, 3, 6});
             pianoroll->Mute1->setChecked(true);
         }},
        {"skip marked",
         [](Tmidiplayer *p) {
             p->numinloop = 40;
             markcols({3, 4, 5, 11, 12});
             pianoroll->Remove->setChecked(true);
         }},
        {"chop",
         [](Tmidiplayer *p) {
             p->numinloop = 8;
             markcols({2, 5});
             pianoroll->StayAt1->setChecked(true);
             pianoroll->gostat = true;
         }},
        {"sub loop",
         [](Tmidiplayer *p) {
             p->numinloop = 8;
             markcols({2, 5});
             pianoroll->SubLoop->setChecked(true);
             pianoroll->lastltmp = 1;
         }},
        {"sections",
         [](Tmidiplayer *p) {
             p->numinloop = 10;
             p->secfilter = true;
             p->sectadd = 2;
         }},
        {"show notes",
         [](Tmidiplayer *) {
             SessionForm->Show();
             SessionForm->main->setChecked(true);
             SessionForm->shownotes->setChecked(true);
         }},
        {"re-strike", [](Tmidiplayer *) { pianoroll->popused = true; }},
        {"trigger marks",
         [](Tmidiplayer *p) {
             p->SelectFiltered->setChecked(true);
             p->triggeracc->setChecked(true);
             p->msustain = true;
         }},
    };
    return m;
}

// A random list: note-on/off pairs over the loop and past its end, channels 1..12 (10 among
// them), notes inside and outside the played range, some Grid-marked, and trigger marks.
void randomlist(midifpointer head, std::mt19937 &g, int pairs, int loop)
{
    auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    for (int i = 0; i < pairs; ++i) {
        midiftype v;
        const int t = pick(0, loop + 3);
        v.miditime = t;
        v.midinum = static_cast<int16_t>(pick(8, 124));
        v.midichan = static_cast<uint8_t>(pick(1, 12));
        v.vol = static_cast<int16_t>(pick(1, 127));
        v.midinote = static_cast<int16_t>(pick(1, 12));
        v.midioct = static_cast<uint8_t>(pick(1, 6));
        v.proll = pick(0, 2) == 0;
        v.midion = true;
        appendnode(head, v);
        v.miditime = std::min(loop + 3, t + pick(0, 4));
        v.midion = false;
        appendnode(head, v);
        if (pick(0, 15) == 0) {
            v.midion = true;
            v.miditime = loop + 7000;
            v.midij = pick(0, loop);
            appendnode(head, v);
        }
    }
}

class MainWalk : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        modes0.save(mp);
    }
    void TearDown() override
    {
        mainwalkfull = false;
        leave();
        PlayerTest::TearDown();
        for (midifpointer l : kept)
            freelist(l);
    }
    void leave() { modes0.restore(mp); }

    // The bytes of each tick, then the recorded rows, of `ticks` ticks of a random list under a
    // mode, the list edited while it plays (insert, unlink, move, a pitch rotation) at fixed ticks.
    std::vector<std::vector<Bytes>> play(const Mode &m, unsigned seed, bool full, int ticks, std::vector<Row> &recorded)
    {
        leave();
        reset();
        LayoutForm->NoteOn(60, 0, 1);
        mainwalkfull = full;
        std::mt19937 g(seed);
        const int loop = 24 + int(seed % 7);
        midifpointer l = newlist();
        kept.push_back(l);
        randomlist(l, g, 40, loop);
        mainst = l;
        mainloop = loop;
        storeplay = true;
        m.set(mp);
        startRecording();
        mem->clearSent();
        std::vector<std::vector<Bytes>> out;
        for (int i = 0; i < ticks; ++i) {
            if (i % 13 == 12)
                edit(l, g, loop);
            mem->clearSent();
            tick();
            out.push_back(sent());
        }
        recorded = rows();
        mainwalkfull = false;
        return out;
    }

    // One edit of the playing list, chosen by the generator (so both runs make the same one).
    void edit(midifpointer l, std::mt19937 &g, int loop)
    {
        auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
        const int n = listcount(l);
        midifpointer at = l;
        for (int k = pick(0, std::max(0, n - 2)); k > 0 && at->link && at->link->link; --k)
            at = at->link;
        switch (pick(0, 3)) {
        case 0: {  // a note inserted after `at`, at the current step or the next
            midifpointer fresh = newnode();
            copynotefields(*fresh, *at);
            fresh->miditime = std::min<int>(loop, mp->mtimercnt + pick(0, 1));
            fresh->midinum = static_cast<int16_t>(pick(30, 90));
            fresh->midion = pick(0, 1) == 0;
            fresh->link = at->link;
            at->link = fresh;
            break;
        }
        case 1:  // the node after `at` unlinked (kept alive: a stale pointer would show)
            if (at->link && at->link->link) {
                midifpointer gone = at->link;
                at->link = gone->link;
                gone->link = nullptr;
                kept.push_back(gone);  // freed after the test: a stale pointer would still show
            }
            break;
        case 2:  // a node moved to the current step
            at->miditime = mp->mtimercnt;
            break;
        default:
            edits::rotatecontent(l, at->midichan, pick(0, 1) == 0, [](const midiftype &) { return true; });
        }
        listedited();  // as every edit of the program counts itself
    }

    std::vector<midifpointer> kept;
    MainModesKept modes0;
};

// Same bytes, tick by tick, and the same recording, with and without passing over idle nodes.
TEST_F(MainWalk, SameBytesAsTheFullWalkInEveryMode)
{
    for (const Mode &m : modes()) {
        for (unsigned seed : {1u, 7u, 23u}) {
            std::vector<Row> fullrows, idlerows;
            const auto full = play(m, seed, true, 160, fullrows);
            const auto idle = play(m, seed, false, 160, idlerows);
            size_t count = 0;
            for (const auto &t : full)
                count += t.size();
            ASSERT_EQ(full.size(), idle.size());
            for (size_t i = 0; i < full.size(); ++i)
                ASSERT_EQ(full[i], idle[i]) << m.name << ", seed " << seed << ", tick " << i + 1;
            EXPECT_EQ(fullrows, idlerows) << m.name << ", seed " << seed;
            EXPECT_GT(count, 0u) << m.name << ", seed " << seed << ": the run sent nothing";
        }
    }
}

class MainWalkKnown : public PlayerTest {
protected:
    std::vector<Bytes> flat(int n)
    {
        std::vector<Bytes> v;
        for (auto &t : perTick(n))
            v.insert(v.end(), t.begin(), t.end());
        return v;
    }
};

// Nodes of other steps between the played ones, of every kind the walk passes over.
TEST_F(MainWalkKnown, NodesOfOtherStepsChangeNothing)
{
    midifpointer l = mp->mf12st;
    add(l, 9, 70, true, 2);
    add(l, 1, 60, true, 1);
    add(l, 30, 71, true, 3);  // past the loop end
    add(l, 2, 60, false, 1);
    add(l, 1, 64, true, 4);
    add(l, 2, 64, false, 4);
    mainst = l;
    mainloop = 3;
    storeplay = true;
    // Steps 1, 2, 3 at ticks 2, 4, 6.
    const std::vector<Bytes> want{on(1, 60, 90), on(4, 64, 90), off(1, 60), off(4, 64)};
    EXPECT_EQ(flat(6), want);
}

// A node of the step edited into the list while it plays sounds on that step; one taken out
// never sounds again.
TEST_F(MainWalkKnown, EditsBetweenTicksAreHeard)
{
    playMain({{1, 60, 1}, {3, 62, 1}, {5, 64, 1}}, 8);
    EXPECT_EQ(flat(2), (std::vector<Bytes>{on(1, 60, 90)}));
    midifpointer gone = mainst->link->link;  // the note at 5 taken out
    mainst->link->link = gone->link;
    gone->link = nullptr;
    add(mainst, 3, 67, true, 2);  // appended: plays after 62 in the same step
    EXPECT_EQ(flat(12), (std::vector<Bytes>{on(1, 62, 90), on(2, 67, 90)}));
    freelist(gone);
}

// "Skip Marked" releases the notes it jumped over though nodes of other steps stand between.
TEST_F(MainWalkKnown, SkipMarkedReleasesAcrossIdleNodes)
{
    // Columns 3, 4 marked: the off at 4 is released on 5 though nodes of 9 stand between; the
    // jump brings step 9 (its on, then its off, in list order) inside the 14 ticks.
    playMain({{2, 60, 1}, {9, 40, 1}, {4, 60, 0}, {9, 40, 0}, {6, 62, 1}}, 10);
    mp->numinloop = 11;
    markcols({3, 4});
    pianoroll->Remove->setChecked(true);
    const std::vector<Bytes> want{on(1, 60, 90), off(1, 60), on(1, 62, 90), on(1, 40, 90), off(1, 40)};
    EXPECT_EQ(flat(14), want);
}

// "Solo Select" with "Set Main": a channel-10 node takes the mute of the node before it, even
// when that node is of another step.
TEST_F(MainWalkKnown, ChannelTenTakesTheSoloOfTheNodeBefore)
{
    midifpointer l = mp->mf12st;
    midifpointer a = add(l, 7, 50, true, 1);
    a->proll = true;  // a selected node of another step: nothing muted
    add(l, 1, 36, true, 10);
    midifpointer b = add(l, 7, 52, true, 2);
    b->proll = false;  // not selected: muted, and the channel-10 node after it too
    add(l, 1, 38, true, 10);
    mainst = l;
    mainloop = 8;
    storeplay = true;
    const bool setmain = PianoGraph->setmain->Checked();
    pianoroll->mutesel->setChecked(true);
    PianoGraph->setmain->setChecked(true);
    EXPECT_EQ(flat(2), (std::vector<Bytes>{on(10, 36, 90)}));
    PianoGraph->setmain->setChecked(setmain);
    pianoroll->mutesel->setChecked(false);
}

}  // namespace
