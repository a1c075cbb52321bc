// A seeded random walk over Player 2 and the six arpeggiators: Player 2 plays a loop (channels 7,
// 8 and drums on 10) while Arp1..Arp3 play the keyboard's chord (channels 1..3; the Alt. windows
// 4..6), and the walk fires the handlers of Player 2's slots, "Stay At Lp" and channel spin, the
// Mix's Main row, the arpeggiator buttons of the keyboard view (left, right, middle), the
// hand-over modes, "Mute", "Note L.", "Off/On", chord changes and closing the windows, at random
// ticks. Then two untouched passes, judged from the bytes sent by the test's own model: no key
// sounds longer than a pass (an arpeggiator's: its longest Note L., from its strike or from a slot
// press that started their clock again) since its strike, none is struck while it sounds, and Player 2
// strikes unless the walk silenced it. QV_WALK_SEEDS and the other variables as in Player 1's walk.
#include "P2Fixture.h"

#include "common/EditWalk.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int P2Loop = 16;
constexpr long PassTicks = 2 * (P2Loop + 1) + 6;  // Player 2's pass (positions 0..loop), and slack
const std::set<int> P2Chans{7, 8, 10};
// An arpeggiator holds a note for its "Note L." in steps (a step is 8 ticks here): the longest
// the walk sets (6) and a step of slack. A note it strikes just after a sweep and never strikes
// again (a chord change took its key away) rightly sounds that long.
constexpr long ArpHoldTicks = 8 * (6 + 1);

int partof2(int chan) { return P2Chans.count(chan) ? 0 : chan; }

// What the walk did that may rightly silence Player 2 (the test's own record).
struct P2Silencers {
    int chanspin = 0;
    // The Mix's Main row mutes Player 2's channels while the Mix shows and "Mute Blue Channels"
    // is ticked (as the start leaves it; closing the Mix unticks it, opening does not tick it
    // again). Opening the Mix, and a Player 2 slot or the row's Reset while it shows, turn the
    // row's channels yellow; a channel's click turns it blue or yellow again.
    bool shown = false, mutev = true;
    std::set<int> blue;
    // The mute reads channels but 10 as the Mix last took the loop's used channels (the row's
    // Reset, left or right, or a slot played while the Mix shows): until then only 10 is muted.
    std::set<int> taken;
    bool middle = false;  // the walk holds the row's middle button down
    bool silenced() const
    {
        bool all = shown && mutev;
        for (int c : P2Chans)
            all = all && blue.count(c) && (c == 10 || taken.count(c));
        return chanspin != 0 || all;
    }
};

using walk::click;

class P2EditWalk : public P2Test {
protected:
    void TearDown() override
    {
        tidy();
        P2Test::TearDown();
    }
    void tidy()
    {
        for (int i = 1; i <= 6; ++i) {
            arpwin::resetWindow(arpwindow(i));
            arpwindow(i)->Hide();
        }
        arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
        for (TButton *b : {PianoGraph->arp1play, PianoGraph->arp2play, PianoGraph->playarp2})
            b->Font().setStyle(TFontStyles{});
        voiceinfo->Hide();
        graphset = 0;
        PianoGraph->pkeepposition->setChecked(false);
        PianoGraph->keydis = 180;
        PianoGraph->lastneckpos = 180;
        PianoGraph->neckpos = 360;
    }
    void chord(int which)
    {
        // C E G, D F# A, A C# E (pitch classes counted from D = 1)
        static const int chords[3][3] = {{11, 3, 6}, {1, 5, 8}, {8, 12, 3}};
        pcset s = 0;
        for (int pc : chords[which])
            pcAdd(s, pc);
        graphset = s;
        PianoGraph->loaddriv(0);
        PianoGraph->arp1notplayeddn();
        PianoGraph->arp3notplayeddn();
        PianoGraph->arp2notplayeddn();
    }
    // Player 2 playing slot 1, Arp1..Arp3 running on the keyboard's chord.
    void start()
    {
        tidy();
        reset();
        reset2();
        PianoGraph->pkeepposition->setChecked(true);
        PianoGraph->lastneckpos = 0;
        PianoGraph->keydis = 360;
        PianoGraph->neckpos = 360;
        chord(0);
        // Chords, drums, notes below 20 and above 100, a note-off past the loop end (wrapped).
        fill(1,
             {{1, 15, false, 8},   {2, 60, true, 7},   {2, 64, true, 7},   {2, 36, true, 10}, {3, 36, false, 10},
              {6, 60, false, 7},   {6, 64, false, 7},  {8, 62, true, 7},   {8, 110, true, 8}, {10, 36, true, 10},
              {11, 36, false, 10}, {12, 62, false, 7}, {12, 110, false, 8}, {13, 15, true, 8}},
             P2Loop);
        fill(2, {{2, 57, true, 7}, {2, 16, true, 8}, {7, 57, false, 7}, {7, 16, false, 8}, {9, 38, true, 10},
                 {10, 38, false, 10}, {12, 103, true, 7}, {15, 103, false, 7}},
             P2Loop);
        play(1);
        // The first click shows a window, the second runs it.
        PianoGraph->arp1playMouseUp(PianoGraph->arp1play, mbLeft, {}, 0, 0);
        PianoGraph->arp1playMouseUp(PianoGraph->arp1play, mbLeft, {}, 0, 0);
        PianoGraph->arp2playMouseUp(PianoGraph->arp2play, mbLeft, {}, 0, 0);
        PianoGraph->arp2playMouseUp(PianoGraph->arp2play, mbLeft, {}, 0, 0);
        PianoGraph->playarp2MouseUp(PianoGraph->playarp2, mbLeft, {}, 0, 0);
        PianoGraph->playarp2MouseUp(PianoGraph->playarp2, mbLeft, {}, 0, 0);
        mp->Timer1->setEnabled(false);
        mem->clearSent();
    }

    struct Action {
        const char *name;
        int args;
        std::function<void(P2EditWalk &, int, P2Silencers &)> fire;
    };
    static const std::vector<Action> &actions();
    static std::vector<walk::Named> named() { return walk::names(actions()); }

    walk::Outcome run(const std::vector<walk::Step> &w)
    {
        start();
        P2Silencers s;
        walk::Stage stage;
        // A Player 2 slot pressed starts the arpeggiators' clock again, and with it the
        // count to their next note-off sweep: a note they sound may last its hold from there.
        long now = 0, arpclock = 0;
        stage.tick = [this, &now] {
            ++now;
            tick();
        };
        stage.take = walk::takesent(mem);
        stage.fire = [&](const walk::Step &st) {
            if (std::string(actions()[size_t(st.action)].name) == "P2 slot")
                arpclock = now;
            actions()[size_t(st.action)].fire(*this, st.arg, s);
            mp->Timer1->setEnabled(false);
        };
        stage.name = [](int a) { return actions()[size_t(a)].name; };
        stage.lead = 4;
        stage.passes = 2 * ArpHoldTicks;
        std::map<std::pair<int, int>, long> told;
        stage.hear = [&](WireModel &wire, long t) {
            for (const auto &[k, at] : wire.sounding()) {
                const bool p2 = P2Chans.count(k.first) != 0;
                const long limit = p2 ? PassTicks : ArpHoldTicks;
                if (t - (p2 ? at : std::max(at, arpclock)) <= limit || (told.count(k) && told[k] == at))
                    continue;
                told[k] = at;
                wire.faults.push_back({t, "ch" + std::to_string(k.first) + " note " + std::to_string(k.second) +
                                              " sounds since tick " + std::to_string(at) + ", longer than it may",
                                       WireModel::TooLong, k.first});
            }
        };
        const walk::Heard h = walk::play(w, stage);
        const WireModel &wire = h.wire;
        const long t = h.end;
        walk::Outcome o{wire.faults};
        if (!s.silenced()) {
            int n = 0;
            for (int c : P2Chans)
                n += wire.strikes(c);
            if (n == 0)
                o.faults.push_back({t, "Player 2 struck nothing in the two passes after the walk", WireModel::Silent, 7});
        }
        tidy();
        return o;
    }
    void walkseed(unsigned seed)
    {
        const std::string failed = walk::walkseed(
            seed, 40, named(), [this](const std::vector<walk::Step> &w) { return run(w); }, partof2);
        if (!failed.empty())
            ADD_FAILURE() << failed;
    }
};

const std::vector<P2EditWalk::Action> &P2EditWalk::actions()
{
    static const std::vector<Action> a{
        {"P2 slot", 2,
         [](P2EditWalk &w, int arg, P2Silencers &s) {
             w.play(arg + 1);
             // The play button resets the Mix row while the Mix shows.
             if (s.shown) {
                 s.blue.clear();
                 s.taken = P2Chans;
             }
         }},
        {"P2 Stay At Lp", 1, [](P2EditWalk &w, int, P2Silencers &) { click(w.zp->StayAtLp); }},
        {"P2 channel spin", 4,
         [](P2EditWalk &w, int arg, P2Silencers &s) {
             const int v[] = {0, 7, 8, 10};
             w.zp->playchanSpin->setValue(v[arg]);
             s.chanspin = v[arg];
         }},
        {"Mix", 1,
         [](P2EditWalk &w, int, P2Silencers &s) {
             if (!s.shown)
                 s.blue.clear();
             s.shown = true;
             w.mp->ChansClick(nullptr);
         }},
        {"Mix Main channel", 3,
         [](P2EditWalk &, int arg, P2Silencers &s) {
             const int c[] = {7, 8, 10};
             voiceinfo->mainClick(c[arg]);
             if (!s.blue.erase(c[arg]))
                 s.blue.insert(c[arg]);
         }},
        // Reset (left), mute all (right), and pause (the middle button held; Player 2 plays on,
        // the press only ends what it sounds).
        {"Mix Main Reset/Mute/Pause", 3,
         [](P2EditWalk &, int arg, P2Silencers &s) {
             TButton *r = voiceinfo->voiceinfook;
             if (arg == 0) {
                 click(r, mbLeft);
                 s.blue.clear();
                 s.taken = P2Chans;
                 s.middle = false;
             } else if (arg == 1) {
                 click(r, mbRight);
                 s.blue = s.taken = P2Chans;
             } else {
                 if (!s.middle) {
                     if (r->OnMouseDown)
                         r->OnMouseDown(r, mbMiddle, {}, 2, 2);
                 } else if (r->OnMouseUp) {
                     r->OnMouseUp(r, mbMiddle, {}, 2, 2);
                 }
                 s.middle = !s.middle;
             }
         }},
        {"Mix close", 1,
         [](P2EditWalk &, int, P2Silencers &s) {
             voiceinfo->Close();
             s.shown = s.mutev = false;
         }},
        // "Arp1", "Arp2", "Arp3" on the keyboard view: left, right, middle.
        {"arp button", 9,
         [](P2EditWalk &, int arg, P2Silencers &) {
             const TMouseButton b[] = {mbLeft, mbRight, mbMiddle};
             TPianoGraph *g = PianoGraph;
             if (arg / 3 == 0)
                 g->arp1playMouseUp(g->arp1play, b[arg % 3], {}, 0, 0);
             else if (arg / 3 == 1)
                 g->arp2playMouseUp(g->arp2play, b[arg % 3], {}, 0, 0);
             else
                 g->playarp2MouseUp(g->playarp2, b[arg % 3], {}, 0, 0);
         }},
        // The hand-over modes of Arp1 and Arp1 Alt.: "Arp1->Arp2->Arp3", "Arp1->Arp2",
        // "Arp1UArp2", "Arp1<->Arp2<->Arp3".
        {"hand-over", 8,
         [](P2EditWalk &, int arg, P2Silencers &) {
             const int num[] = {1, 2, 6, 8};
             if (TCheckBox *b = arpwindow(arg / 4 ? 4 : 1)->swbox(num[arg % 4]))
                 b->Click();
         }},
        {"arp Mute", 6, [](P2EditWalk &, int arg, P2Silencers &) { click(arpwindow(arg + 1)->Cycleonce); }},
        {"arp Note L.", 18,
         [](P2EditWalk &, int arg, P2Silencers &) {
             const int v[] = {1, 3, 6};
             arpwindow(arg / 3 + 1)->nlSpin1->setValue(v[arg % 3]);
         }},
        {"arp Off/On", 6,
         [](P2EditWalk &, int arg, P2Silencers &) {
             if (TButton *b = arpwindow(arg + 1)->allonoff)  // not every window has one
                 click(b);
         }},
        {"arp close", 6, [](P2EditWalk &, int arg, P2Silencers &) { arpwindow(arg + 1)->Close(); }},
        {"keyboard chord", 3, [](P2EditWalk &w, int arg, P2Silencers &) { w.chord(arg); }},
    };
    return a;
}

// Walks that met, among others, a long "Note L." over the arpeggiators' bounce, a slot change
// over a note-off past the loop end, every channel of the Mix's Main row turned blue after a
// slot played while the Mix shows, slot presses closer together than an arpeggiator's
// note-off sweep, and a window the hand-over stopped right after it struck (210671).
TEST_F(P2EditWalk, NoKeyStuckNoneStruckTwicePlayer2Plays)
{
    const walk::Outcome still = run({});
    EXPECT_FALSE(still.failed()) << "without edits:\n" << walk::text(still);
    for (unsigned seed : {1u, 2u, 31u, 37u, 64u, 4655u, 10767u, 210671u})
        walkseed(seed);
}

TEST_F(P2EditWalk, ManySeeds)
{
    if (!walk::manyseeds([this](unsigned seed) { walkseed(seed); },
                         [this](const std::vector<walk::Step> &w) { return run(w); }, named()))
        GTEST_SKIP() << "QV_WALK_SEEDS is not set";
}

}  // namespace
