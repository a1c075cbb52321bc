// The pointer engine on its own: a drawn keyboard of plain records, a list, and a sink that
// writes down what a move sends, records and edits.
#include "keyboard/KbTrig.h"
#include "keyboard/OnPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace onpoint;

namespace {

// Pitch classes counted from D.
enum : int { D = 1, Ds, E, F, Fs, G, Gs, A, As, B, C, Cs };

// Offsets from F of each pitch class (1 = D) and the left x of its box in the lowest column.
constexpr int fromF[13] = {0, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// Index 0 is padding, since the classes run from 1. A box takes x to x + 10, so G covers 30 to 40;
// the gaps to F# (18 to 28) and G# (43 to 53) let the hit test try 29 and 41 without touching a
// neighbour.
constexpr int leftx[13] = {0, 130, 143, 155, 5, 18, 30, 43, 55, 68, 80, 105, 118};
constexpr bool black[13] = {false, false, true, false, false, true, false, true, false, true,
                            false, false, true};

// keys holds plain pointers into recs of the same object, so a copied Kb would still point at the
// original's records. The fixture keeps one in place and hands out its address.
struct Kb {
    std::array<keyposrec, 12> recs{};
    Array1<keyposrec *, 12> keys{};
    voicetable plonums{};
    Kb()
    {
        for (int c = 1; c <= 12; ++c) {
            keyposrec &r = recs[static_cast<size_t>(c - 1)];
            keys[c] = &r;
            for (int o = 3; o <= 6; ++o) {
                // Column numbers run against the pitch: column 6 is leftmost and lowest, and each
                // step down lies 175 pixels further right and 12 notes higher. G in column 6 is x
                // 30 and note 41 + 2 = 43; C# in column 3 is x 118 + 525 = 643 and note 41 + 8 +
                // 36 = 85.
                r.pos[o].x = static_cast<int16_t>(leftx[c] + 175 * (6 - o));
                r.pos[o].y = static_cast<int16_t>(black[c] ? 35 : 85);
                r.shown[o] = true;
                plonums[c][o].note = static_cast<uint8_t>(41 + fromF[c] + 12 * (6 - o));
            }
        }
    }
    // x inside the box of class c in column o
    static int at(int c, int o) { return leftx[c] + 175 * (6 - o) + 5; }
};

// Each callback becomes one text in call order, so a test checks the sequence as well as the
// content. Unnamed parameters, among them the int references of the two edits, are dropped and no
// expectation covers them.
struct Rec : Sink {
    std::vector<std::string> ev;
    void add(std::string s) { ev.push_back(std::move(s)); }
    void noteOff(int n, int ch) override { add("off " + std::to_string(n) + "/" + std::to_string(ch)); }
    void noteOn(int n, int v, int ch) override
    {
        add("on " + std::to_string(n) + "/" + std::to_string(ch) + " v" + std::to_string(v));
    }
    void record(int pc, int n, int ch, bool on, int) override
    {
        add(std::string("rec ") + (on ? "on " : "off ") + std::to_string(n) + "/" +
            std::to_string(ch) + " pc" + std::to_string(pc));
    }
    void alloff() override { add("alloff"); }
    void pitchbend(int v, int ch) override { add("bend " + std::to_string(v) + "/" + std::to_string(ch)); }
    void pitchedit(int k, int prev, int &, int note) override
    {
        add("edit " + std::to_string(k) + " " + std::to_string(prev) + ">" + std::to_string(note));
    }
    void timeedit(int k, int prev, int &, int note) override
    {
        add("time " + std::to_string(k) + " " + std::to_string(prev) + ">" + std::to_string(note));
    }
    void arpfeed(int k, int n, int, bool before) override
    {
        // arpA is the feed with before set, arpB the one without; the A does not stand for after.
        // In a plain step arpA comes ahead of the note-off and note-on, arpB behind them.
        add(std::string(before ? "arpA " : "arpB ") + std::to_string(k) + " " + std::to_string(n));
    }
    void mixedited(int ch) override { add("mix " + std::to_string(ch)); }
};

class Engine : public ::testing::Test {
protected:
    Kb kb;
    OnPointState s;
    MoveIn in;
    Rec out;
    kbtrig::TrigFields T, tA, L, L2;
    Array1<uint8_t, 16> chnopt{};
    void SetUp() override
    {
        in.keys = &kb.keys;
        in.plonums = &kb.plonums;
        in.b.onpoint = true;
        in.T = &T;
        in.A = &tA;
        in.L = &L;
        in.L2 = &L2;
        // 30 is the value of an empty step: the trigger tests expect it back where a pointer
        // clears the step it left.
        T.pat.fill(30);
        tA.pat.fill(30);
        L.pat.fill(30);
        L2.pat.fill(30);
        chnopt.fill(20);
        in.chnopt = &chnopt;
        // The moves default to y 80, so a last y of 80 makes the first one purely horizontal. From
        // a smaller y the same move would also go down, and one that goes straight down onto a key
        // is not a hit.
        s.lastyy = 80;
    }
    // A horizontal move at key height.
    void at(int x, int y = 80) { move(s, in, out, x, y); }
    std::vector<std::string> take()
    {
        auto e = out.ev;
        out.ev.clear();
        return e;
    }
};

using V = std::vector<std::string>;

TEST_F(Engine, RealPointerSoundsEachNewKeyAndReleasesThePrevious)
{
    at(Kb::at(G, 6));
    // A fresh pointer's previous note is 0, and the step releases it like a real one, hence off
    // 0/4. The order is fixed: feed, release of the old note, the new note, feed again.
    EXPECT_EQ(take(), (V{"arpA 1 43", "off 0/4", "on 43/4 v80", "arpB 1 43"}));
    at(Kb::at(G, 6) + 1);  // same key: no step
    EXPECT_EQ(take(), V{});
    at(Kb::at(A, 6));
    EXPECT_EQ(take(), (V{"arpA 1 45", "off 43/4", "on 45/4 v80", "arpB 1 45"}));
    // below the keys: all notes off at the crossing, the previous note's release once, then
    // nothing
    at(300, 130);
    EXPECT_EQ(take(), (V{"alloff", "off 43/4"}));
    at(310, 130);
    EXPECT_EQ(take(), V{});
}

TEST_F(Engine, HitTestAndGate)
{
    struct Case {
        const char *what;
        int x0, y0, x, y;
        bool hit;
    };
    // The x limits 30 and 40 still hit, while y has to be greater than 30. The straight-down case
    // goes 0 across and 60 down and finds no key; 35 across and 10 down does.
    const Case cases[] = {
        {"left edge of G's box", 0, 80, 30, 80, true},
        {"right edge of G's box (x + 10)", 0, 80, 40, 80, true},
        {"one past the right edge", 0, 80, 41, 80, false},
        {"one before the left edge", 0, 80, 29, 80, false},
        {"straight down onto the key", 35, 20, 35, 80, false},
        {"down but more across than down", 0, 70, 35, 80, true},
        {"at the top limit y 30", 0, 30, 35, 30, false},
        {"just under the top limit", 0, 31, 35, 31, true},
    };
    for (const auto &c : cases) {
        OnPointState fresh;
        fresh.lastxx = static_cast<int16_t>(c.x0);
        fresh.lastyy = static_cast<int16_t>(c.y0);
        out.ev.clear();
        move(fresh, in, out, c.x, c.y);
        bool sounded = false;
        for (auto &e : out.ev)
            sounded |= e.rfind("on ", 0) == 0;
        EXPECT_EQ(sounded, c.hit) << c.what;
    }
}

TEST_F(Engine, NoPointerLooksForKeysPastX700)
{
    in.b.withint = true;  // would stand at 655
    // The With- pointer's 655 is the left edge of D in column 3 (130 + 525), so it would sound if
    // the limit looked at its own x. The limit goes by the real pointer's x and stops both.
    at(705);
    EXPECT_EQ(take(), V{});
    // The real pointer at 699 is past the last box, E of column 3, which ends at 690, so only
    // pointer 2 has a key.
    at(699);  // the "With-" pointer at 649 is on C# of the highest column
    EXPECT_EQ(take(), (V{"arpA 2 85", "off 0/4", "on 85/4 v80", "arpB 2 85"}));
}

// A pointer's note ends once, whichever way the pointer leaves the keys and however few moves
// it made on its key.
TEST_F(Engine, APointersNoteEndsWhenThePointerLeavesTheKeys)
{
    const int g = Kb::at(G, 6), a = Kb::at(A, 6);
    struct Case {
        const char *what;
        bool withonly, recording;
        std::vector<int> onkeys;  // x of the moves at key height
        int x, y;                 // the move off the keys
        V want;
    };
    const Case cases[] = {
        {"up, above the keys", false, false, {g, g + 1}, g + 1, 20, {"off 43/4"}},
        {"right, past x 700", false, false, {g, g + 1}, 705, 80, {"off 43/4"}},
        {"straight up from a key reached in one move", false, false, {g, g + 1, a}, a, 10,
         {"off 45/4"}},
        {"up while recording: the note-off is recorded", false, true, {g, g + 1}, g, 20,
         {"off 43/4", "rec off 43/4 pc6"}},
        {"down with only the With- pointer, its key reached in one move", true, false, {g + 50},
         g + 50, 130, {"off 43/4"}},
    };
    for (const Case &c : cases) {
        OnPointState fresh;
        fresh.lastyy = 80;
        in.b.include = !c.withonly;
        in.b.withint = c.withonly;
        in.recording = c.recording;
        for (int x : c.onkeys)
            move(fresh, in, out, x, 80);
        out.ev.clear();
        move(fresh, in, out, c.x, c.y);
        EXPECT_EQ(take(), c.want) << c.what;
        // The second move goes 5 pixels further out on the same side: 130 becomes 135 and 20
        // becomes 15, while the case past x 700 stays past it at y 75. The pointer is still off
        // the keys and has nothing left to release.
        move(fresh, in, out, c.x, c.y + (c.y > 110 ? 5 : -5));
        EXPECT_EQ(take(), V{}) << c.what << ": once";
    }
}

TEST_F(Engine, TheNextKeyEndsANoteSoundedUnderAnotherOctave)
{
    at(Kb::at(G, 6));
    take();
    // With 12 added the last key now reads 55, but the note sent was 43. The step releases both,
    // 43 + 12 and the note as it was sounded; releasing only the first would leave 43 sounding.
    in.moct = 12;  // "H" checked while G sounds
    at(Kb::at(A, 6));
    EXPECT_EQ(take(), (V{"arpA 1 57", "off 55/4", "off 43/4", "on 57/4 v80", "arpB 1 57"}));
}

// A click ends the pointers' notes and leaves each on its key without a sound, though the click
// lit the key; the next note sounds as ever.
TEST_F(Engine, AClickLeavesThePointerSilentOnItsKeyUntilAnotherNote)
{
    kb.recs[A - 1].shown[6] = false;
    at(Kb::at(G, 6));
    at(Kb::at(A, 6));  // not lit: G sounds on
    take();
    // letgo has to come before park: it releases the pointer's note, still G's 43. After park that
    // note is A's 45, which is why the step to B below releases 45 though it never sounded. park
    // gets no sink, so the one event is letgo's.
    letgo(s, in, out);
    park(s, in, Kb::at(A, 6), 80);
    EXPECT_EQ(take(), V{"off 43/4"});
    kb.recs[A - 1].shown[6] = true;
    at(Kb::at(A, 6) + 1);
    EXPECT_EQ(take(), V{});
    at(Kb::at(B, 6));
    EXPECT_EQ(take(), (V{"arpA 1 47", "off 45/4", "on 47/4 v80", "arpB 1 47"}));
    letgo(s, in, out);
    EXPECT_EQ(take(), V{"off 47/4"});
    letgo(s, in, out);
    EXPECT_EQ(take(), V{}) << "once";
}

TEST_F(Engine, VirtualPointerDistancesAndCounterGeometry)
{
    struct Case {
        bool countermode;
        int16_t cvar, c2var;
        int X;
        int want4, want5;
    };
    // In plain mode the pointer stands its distance to the left: 400 - 25 = 375 and 400 - 125 =
    // 275. In counter mode it is mirrored about that value: 2 * 317 - 400 = 234 and 2 * 391 - 400
    // = 382.
    const Case cases[] = {
        {false, 25, 125, 400, 375, 275},
        {true, 317, 391, 400, 234, 382},
        {true, 317, 391, 410, 224, 372},  // the real pointer right, the counter pointers left
    };
    for (const auto &c : cases) {
        s.cntrptvar = c.cvar;
        s.cntrpt2var = c.c2var;
        EXPECT_EQ(pointerx(s, 4, c.X, c.countermode), c.want4);
        EXPECT_EQ(pointerx(s, 5, c.X, c.countermode), c.want5);
    }
    EXPECT_EQ(pointerx(s, 2, 400, false), 350);
    EXPECT_EQ(pointerx(s, 3, 400, false), 300);
}

TEST_F(Engine, CounterPointerStepsOnEveryMoveInsideItsNarrowBox)
{
    in.b.include = false;  // the real pointer out of the way
    in.b.cntrpt = true;
    s.cntrptvar = 0;       // plain mode: stands where the real pointer is
    // The real pointer's box takes x to x + 10, this one only x to x + 2, here 30 to 32. Each of
    // the three moves inside steps again on the same key, so from the second on 43 is released and
    // struck anew.
    const int x = leftx[G];
    at(x);
    at(x + 1);
    at(x + 2);
    at(x + 3);  // outside the 2-pixel box
    EXPECT_EQ(take(), (V{"arpA 4 43", "off 0/4", "on 43/4 v80", "arpB 4 43",  //
                         "arpA 4 43", "off 43/4", "on 43/4 v80", "arpB 4 43",   //
                         "arpA 4 43", "off 43/4", "on 43/4 v80", "arpB 4 43"}));
}

TEST_F(Engine, DispatchTable)
{
    struct Case {
        const char *what;
        Boxes b;
        int k;
        const char *want;  // first event of the step
    };
    auto with = [](auto f) {
        Boxes b;
        b.onpoint = true;
        f(b);
        return b;
    };
    // Trig with Mv Vc sends nothing until Hold joins them, and Mv Tm wins over Mv Vc. With Melodic
    // and Velo the previous note already reads 43, so the edit shows 43>43 instead of 0>43.
    const Case cases[] = {
        {"Select, pointer 1", with([](Boxes &b) { b.select = true; }), 1, "edit 1 0>43"},
        {"Select, pointer 4", with([](Boxes &b) { b.select = true; }), 4, "time 4 0>43"},
        {"Lp without Hold", with([](Boxes &b) { b.lp = true; b.mvvc = true; }), 1, ""},
        {"Trig with Mute", with([](Boxes &b) { b.trig = true; b.mute = true; }), 1, "edit 1 0>43"},
        {"Trig without Mute", with([](Boxes &b) { b.trig = true; b.mvvc = true; }), 1, ""},
        {"Hold lets Mv Vc through", with([](Boxes &b) { b.trig = b.hold = true; b.mvvc = true; }), 1, "edit 1 0>43"},
        {"Mv Tm", with([](Boxes &b) { b.mvtm = true; b.mvvc = true; }), 1, "time 1 0>43"},
        {"Mv Chn", with([](Boxes &b) { b.mvchn = true; }), 1, "time 1 0>43"},
        {"Velo", with([](Boxes &b) { b.velo = true; }), 1, "edit 1 0>43"},
        {"Melodic with Mv Vc plays", with([](Boxes &b) { b.melodic = b.mvvc = true; }), 1, "arpA 1 43"},
        {"Melodic with Velo edits", with([](Boxes &b) { b.melodic = b.velo = true; }), 1, "edit 1 43>43"},
        {"Chanopt silences", with([](Boxes &b) { b.chanopt = true; }), 1, ""},
        {"nothing checked plays", with([](Boxes &) {}), 1, "arpA 1 43"},
    };
    for (const auto &c : cases) {
        OnPointState fresh;
        fresh.lastyy = 80;
        // The assignment replaces all boxes, so include and cntrpt have to be set after it. They
        // pick the one pointer whose route the case looks at.
        in.b = c.b;
        in.b.include = c.k == 1;
        in.b.cntrpt = c.k == 4;
        fresh.cntrptvar = 0;
        out.ev.clear();
        // the counter pointers' boxes are 2 pixels wide
        move(fresh, in, out, c.k == 4 ? leftx[G] + 1 : Kb::at(G, 6), 80);
        const std::string first = out.ev.empty() ? "" : out.ev.front();
        EXPECT_EQ(first, c.want) << c.what;
        EXPECT_EQ(fresh.chnoptoff, c.b.chanopt) << c.what;
    }
}

TEST_F(Engine, ReversalOnTheSameKeyStepsOnlyWithRepeatOnReversePass)
{
    for (bool rep : {false, true}) {
        OnPointState fresh;
        fresh.lastyy = 80;
        fresh.onpnt2 = rep;
        out.ev.clear();
        const int x = Kb::at(G, 6);
        move(fresh, in, out, x, 80);
        move(fresh, in, out, x + 2, 80);
        out.ev.clear();
        move(fresh, in, out, x + 1, 80);  // back the other way, same key
        EXPECT_EQ(out.ev.empty(), !rep);
        if (rep) {
            EXPECT_EQ(out.ev, (V{"arpA 1 43", "off 43/4", "on 43/4 v80", "arpB 1 43"}));
        }
    }
}

TEST_F(Engine, RecordingAndDistribChannels)
{
    in.recording = true;
    in.b.distarp = true;
    // Pointer 2 sounds on the second entry, channel 8. woct lowers only what is recorded: 43 - 12
    // = 31 is written down while 43 sounds.
    in.distar3 = {{7, 8, 9, 10, 11}};
    in.b.withint = true;
    s.woct = 12;
    at(Kb::at(G, 6) + 50);  // real pointer on G of column 6 + 50 px, "With-" on G
    const V e = take();
    // pointer 2 records its notes an octave lower, sounds on its own channel
    const V want2 = {"rec on 31/8 pc6", "arpA 2 43", "off 0/8", "on 43/8 v80", "arpB 2 43"};
    // This has to be an assert: with fewer than five events the iterator below would start before
    // the beginning of e. Only the tail is compared, as the real pointer's events come first.
    ASSERT_GE(e.size(), want2.size());
    EXPECT_EQ(V(e.end() - static_cast<long>(want2.size()), e.end()), want2);
}

TEST_F(Engine, EveryTenthPlayOfTheRealPointerSendsAllNotesOff)
{
    int alloffs = 0;
    for (int i = 0; i < 20; ++i) {
        // Alternating A and G makes every move a new key and so a play. Two all-notes-off come out
        // of 20 plays, and the counter runs on to 20 rather than starting over at 10.
        at(i % 2 ? Kb::at(G, 6) : Kb::at(A, 6));
        for (auto &e : take())
            alloffs += e == "alloff";
    }
    EXPECT_EQ(alloffs, 2);
    EXPECT_EQ(s.resetcnt, 20);
}

TEST_F(Engine, PitchBendDragBendsOneStepPerMove)
{
    in.b.pitchbend = true;
    s.MouseD = true;
    s.pbendchans = (1u << 4) | (1u << 6);
    s.lastxx = 300;
    // The move goes 100 pixels left yet lowers pch by just one, to -1, and the value sent is 64 -
    // 1 = 63. The direction counts, not the distance.
    at(200);
    EXPECT_EQ(take(), (V{"bend 63/4", "bend 63/6"}));
    EXPECT_EQ(s.pch, -1);
    EXPECT_TRUE(s.bending);
    at(200);  // no horizontal change: nothing sent
    EXPECT_EQ(take(), V{});
    // 63 is the top of the range, as 64 + 63 = 127 is the largest 7-bit value. A further move
    // right leaves it there.
    s.pch = 63;
    at(260);
    EXPECT_EQ(s.pch, 63);
}

TEST_F(Engine, AButtonHeldOverTheKeysStopsEveryPointerUntilAMoveBelow)
{
    s.MouseD = true;
    in.b.withint = true;
    // Both pointers stand on lit keys, the real one at 210 on G and the With- one at 160 on E of
    // column 6, so the silence comes from the held button.
    at(Kb::at(G, 5));
    EXPECT_EQ(take(), V{});
    at(Kb::at(G, 5), 130);
    EXPECT_FALSE(s.MouseD);
}

// Melodic On-Point: the first key captures the group of its note, later keys move it.
struct ListFix {
    std::vector<std::unique_ptr<midiftype>> nodes;
    midifpointer head = nullptr;
    // Returns a plain pointer to a node that nodes owns. It stays valid as the vector grows, since
    // only the unique_ptrs move.
    midiftype *add(int note, int chan, int time, bool on, int but)
    {
        auto n = std::make_unique<midiftype>();
        n->midinum = n->tmpnum = static_cast<int16_t>(note);
        n->midichan = static_cast<uint8_t>(chan);
        n->miditime = time;
        n->midion = on;
        n->onptgroup = static_cast<int16_t>(but);
        n->midimoveud = true;
        n->midinote = static_cast<int16_t>(noteClass(note));
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    // Links the nodes in the order they were added, not by time, and puts an empty one behind them
    // as the end of the list. Call it once, after the last add: a node added later would not be
    // reached.
    void close()
    {
        nodes.push_back(std::make_unique<midiftype>());
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            nodes[i]->link = nodes[i + 1].get();
        head = nodes.front().get();
    }
};

TEST_F(Engine, MelodicCaptureThenMoveOfTheGroup)
{
    ListFix l;
    auto *a = l.add(43, 2, 10, true, 1);
    // The note-off shares pitch, channel and group with its note-on and has to move with it; left
    // at 43 it would no longer end the note.
    auto *aoff = l.add(43, 2, 50, false, 1);
    auto *other = l.add(43, 3, 20, true, 2);  // another group
    auto *b = l.add(45, 2, 30, true, 1);      // group 1 but another note
    l.close();
    in.head = l.head;
    in.chans = (1u << 2) | (1u << 3);
    in.range.mainloop = 100;
    in.b.melodic = in.b.followonpoint = in.b.mvvc = true;
    at(Kb::at(G, 6));  // captures a group whose note is 43: group 1 comes first
    EXPECT_TRUE(s.fallowson[1]);
    EXPECT_EQ(s.fallowsbut[1], 1);
    EXPECT_TRUE(butHas(s.allbuts, 1));
    // the rest of the walk already moves the group's other notes to the pointer's note
    EXPECT_EQ(take(), (V{"off 45/2", "mix 2"}));
    EXPECT_EQ(b->midinum, 43);
    at(Kb::at(A, 6));  // the group moves to 45
    // By now a, aoff and b all hold 43 in group 1, and each sends its own release and mix line on
    // the way to 45.
    EXPECT_EQ(take(), (V{"off 43/2", "mix 2", "off 43/2", "mix 2", "off 43/2", "mix 2"}));
    EXPECT_EQ(a->midinum, 45);
    EXPECT_EQ(aoff->midinum, 45);
    EXPECT_EQ(a->midinote, A);
    EXPECT_EQ(other->midinum, 43);  // not captured
    EXPECT_EQ(b->midinum, 45);
    // below the keys the captures drop, unless Shift was held at the crossing
    at(Kb::at(A, 6), 130);
    EXPECT_FALSE(s.fallowson[1]);
    EXPECT_EQ(s.fallowsbut[1], 100);
    EXPECT_EQ(s.allbuts, 0u);
}

TEST_F(Engine, ShiftAtTheCrossingKeepsTheCaptures)
{
    in.b.melodic = true;
    s.fallowson[2] = true;
    s.fallowsbut[2] = 4;
    s.mbelow = false;
    s.shiftdn = true;
    at(300, 130);
    EXPECT_TRUE(s.fallowson[2]);
    EXPECT_TRUE(s.skipreset);
    at(Kb::at(G, 6));  // the next key clears the skip
    EXPECT_FALSE(s.skipreset);
}

TEST_F(Engine, TriggerPatternWrites)
{
    struct Case {
        const char *what;
        bool keepvp1, exact, doexact;
        int prevpc;
        uint8_t wantprev;  // step of the previous class after the move
        uint8_t wantnew;
        bool inexact;
    };
    const Case cases[] = {
        {"plain: previous step emptied", false, false, false, G, 30, 45, false},
        {"KP keeps the previous step", true, false, false, G, 43, 45, false},
        {"exact: pattern untouched, note kept out", false, true, false, G, 43, 30, true},
        {"previous class outside 1..12 touches nothing", false, false, false, 0, 43, 45, false},
    };
    for (const auto &c : cases) {
        OnPointState fresh;
        fresh.lastyy = 80;
        fresh.keepvp1 = c.keepvp1;
        T.pat.fill(30);
        T.pat[G] = 43;
        T.exact = c.exact;
        T.inexactset.clear();
        in.b = Boxes{};
        in.b.onpoint = in.b.trig = in.b.hold = true;  // Hold: the dispatch plays, the step writes
        in.patterns = true;
        T.hold = false;
        // Poses as a pointer that has just played prevpc, so that the move to A has a step to
        // leave. With 0 there is no class to leave, and G's step has to stay at 43.
        fresh.ptr[1].z = static_cast<int16_t>(c.prevpc);
        fresh.ptr[1].note = 43;
        move(fresh, in, out, Kb::at(A, 6), 80);
        if (c.prevpc)
            EXPECT_EQ(T.pat[G], c.wantprev) << c.what;
        else
            EXPECT_EQ(T.pat[G], 43) << c.what;
        EXPECT_EQ(T.pat[A], c.wantnew) << c.what;
        EXPECT_EQ(T.inexactset.has(45), c.inexact) << c.what;
        EXPECT_EQ(T.distonpt[A], 1) << c.what;
    }
}

TEST_F(Engine, AccAcrossChannelsRotatesThroughTheUsedChannels)
{
    in.b.chanopt = in.b.hold = true;
    in.patterns = true;
    in.b.acctrig = true;
    // Bit n is channel n, so 3 and 16 are in use, and 3 was served last. The first step goes on to
    // 16 and writes 43 there; the second wraps round to 1, finds 3 and writes 45.
    s.pchansused = (1u << 3) | (1u << 16);
    s.pchansusedv = 3;
    at(Kb::at(G, 6));
    EXPECT_EQ(s.pchansusedv, 16);
    EXPECT_EQ(chnopt[16], 43);
    EXPECT_EQ(s.p1, 16);
    at(Kb::at(A, 6));
    EXPECT_EQ(s.pchansusedv, 3);  // after 16 comes 1, then the next used channel
    EXPECT_EQ(chnopt[3], 45);
    EXPECT_EQ(tA.pat[A], 45);
    EXPECT_EQ(tA.pat[G], 30);
}

TEST(EditRange, SectionAtLpAndWholeLoop)
{
    struct Case {
        const char *what;
        RangeIn in;
        uint16_t from, to;
    };
    auto r = [](int atloop, int lf, int lt, bool pat, bool tol, int nin, int lastl, int ml) {
        RangeIn x;
        x.atloop = atloop;
        x.loopfromvar = lf;
        x.looptovar = lt;
        x.patloop = pat;
        x.toloopnum = tol;
        x.numinloop = nin;
        x.lastl = lastl;
        x.mainloop = ml;
        return x;
    };
    // At Lp derives the section from the last one played: (3 - 1) * 96 = 192 up to 3 * 96 = 288,
    // or up to the loop's 384. Without patloop the spins 96 and 191 are ignored, and 90000 is held
    // at 65535 instead of wrapping.
    const Case cases[] = {
        {"section spin", r(2, 96, 191, true, false, 96, 3, 384), 96, 191},
        {"At Lp: the section that played last", r(0, 0, 0, true, false, 96, 3, 384), 192, 288},
        {"At Lp to the loop's end", r(0, 0, 0, true, true, 96, 3, 384), 192, 384},
        {"whole loop", r(0, 96, 191, false, false, 96, 3, 384), 0, 384},
        {"past the Word range", r(0, 0, 0, false, false, 96, 1, 90000), 0, 65535},
    };
    for (const auto &c : cases) {
        // No case expects 1, so an output that editrange left alone would fail.
        uint16_t f = 1, t = 1;
        editrange(c.in, f, t);
        EXPECT_EQ(f, c.from) << c.what;
        EXPECT_EQ(t, c.to) << c.what;
    }
}

TEST_F(Engine, BadNodesCrashNothing)
{
    ListFix l;
    // The three nodes step outside the usual ranges: note 200 is above 127, channels 0 and 17 lie
    // either side of 1 to 16, one time is negative, and group 70 has no bit in the 64-bit allbuts.
    l.add(200, 0, -5, true, 1);
    l.add(43, 17, 10, true, 1);
    l.add(43, 2, 10, true, 70);
    l.close();
    in.head = l.head;
    in.chans = 0xFFFFFFFFu;
    in.range.mainloop = 100;
    in.b.melodic = in.b.followonpoint = in.b.mvvc = true;
    at(Kb::at(G, 6));
    at(Kb::at(A, 6));
    EXPECT_EQ(s.allbuts & ~(uint64_t{1} << 1), 0u);  // group 70 is never captured
}

}  // namespace
