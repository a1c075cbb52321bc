// The channel replacement of the Variance and Extensions windows over lists built in the test:
// the target chord of a row, the sign flips per channel, the searches, the section walks, the
// refusals, and the Lp display's note set.
#include "chordlists/RelReplace.h"
#include "node_list.h"
#include "rel_fixture.h"

#include <memory>

using namespace relreplace;
using scalefit::Arrow;

namespace {

chanset32 chans(std::initializer_list<int> l)
{
    chanset32 s = 0;
    for (int c : l)
        s |= chanset32{1} << c;
    return s;
}

struct Calls {
    std::vector<std::string> log;
    ReplaceIn in(NodeList &l, chanset32 c)
    {
        ReplaceIn r;
        r.head = l.head();
        r.chans = c;
        r.from = 0;
        r.to = 1000;
        r.mainloop = 1000;
        r.numinloop = 10;
        r.findoff = [this](int16_t a, int16_t b, int ch, int32_t) {
            log.push_back("off " + std::to_string(a) + ">" + std::to_string(b) + " ch" + std::to_string(ch));
        };
        r.allChannel = [this](pcset s) { log.push_back("AllChannel " + std::to_string(s)); };
        r.arange = [this](pcset s) { log.push_back("arange " + std::to_string(s)); };
        r.finishoffs = [this] { log.push_back("finishoffs"); };
        return r;
    }
};

const pcset CSHARP_DSHARP = pcs("C# D#");

}  // namespace

TEST_F(RelTest, TargetChordOfARowNamesNothingOutsideTheList)
{
    v.extsubnums = 3;
    v.modindx[1] = {6, 1};
    v.modindx[2] = {0, 1};    // row 0: no library row
    v.modindx[3] = {6, 13};   // transposition 13
    EXPECT_EQ(targetChord(v, 1, 0), libChord(6, 1));
    EXPECT_NE(targetChord(v, 1, 0), 0);
    EXPECT_EQ(targetChord(v, 2, 0), 0);
    EXPECT_EQ(targetChord(v, 3, 0), 0);
    EXPECT_EQ(targetChord(v, 4, 0), 0) << "beyond the list";
    EXPECT_EQ(targetChord(v, 550, 0), 0) << "a selector value past the pairs";
    EXPECT_EQ(targetChord(v, 0, 0), 0);
    setMainList({{"C E G", "C"}});
    v.modvarused = false;
    v.modindx[1] = {1, 1};
    v.modindx[2] = {2, 1};
    EXPECT_EQ(targetChord(v, 1, 0), pcs("C E G"));
    EXPECT_EQ(targetChord(v, 2, 0), 0) << "main-list row past genlistnum";
    nhlist1[2].rowset = pcs("A");
    EXPECT_EQ(targetChord(x, 0, 2), pcs("A")) << "the negative-harmony row";
}

// Channels 1 and 2 each hold a D; the target is C# D#. m = 1 on entry: N13Cl searches channel
// 1 downward first (C#) and channel 2 upward (D#), and leaves m = 1; AllChanns the other way
// round and leaves m = -1.
TEST_F(RelTest, SignFlipsPerChannelInN13ClAndAllChanns)
{
    for (bool n13 : {true, false}) {
        NodeList l;
        l.add(62, 1, 0);
        l.add(62, 2, 0);
        l.add(62, 1, 5, false);
        l.add(62, 2, 5, false);
        Calls k;
        ReplaceIn in = k.in(l, chans({1, 2}));
        in.arrow = Arrow::Both;
        ReplaceState s;
        s.m = 1;
        if (n13)
            n13cl(s, in, RelKind::Variance, 1, CSHARP_DSHARP);
        else
            allChanns(s, in, RelKind::Variance, 1, CSHARP_DSHARP);
        EXPECT_EQ(l.notes()[0], n13 ? 61 : 63);
        EXPECT_EQ(l.notes()[1], n13 ? 63 : 61);
        EXPECT_EQ(s.m, n13 ? 1 : -1);
        EXPECT_EQ(s.mmmset, CSHARP_DSHARP);
        // The Variance window's AllChanns ends the sounding notes first when an arrow is lit.
        const std::vector<std::string> want =
            n13 ? std::vector<std::string>{"off 62>61 ch1", "off 62>63 ch2"}
                : std::vector<std::string>{"finishoffs", "off 62>63 ch1", "off 62>61 ch2"};
        EXPECT_EQ(k.log, want);
    }
}

TEST_F(RelTest, N13ClDispatch)
{
    struct Case {
        const char *what;
        bool downrepl, arrange;
        Arrow arrow;
        int indx;
        pcset target;
        std::vector<std::string> log;
        int note;  // the D's note afterwards
    } cases[] = {
        {"no arrow, a class outside the target: the keyboard view writes the chord", false, false, Arrow::None, 1,
         pcs("E"), {"AllChannel " + std::to_string(pcs("E"))}, 62},
        {"Distribute/Mode hands the target on", false, true, Arrow::Up, 1, pcs("E"),
         {"arange " + std::to_string(pcs("E"))}, 62},
        {"no row: nothing", false, false, Arrow::Both, 0, 0, {}, 62},
        // The one channel searches with sign -1: "up" steps -1, -2 .. and "down" +1, +2 ..
        {"upward search with the channel's sign", false, false, Arrow::Up, 1, pcs("E"), {"off 62>52 ch1"}, 52},
        {"downward search with the channel's sign", false, false, Arrow::Down, 1, pcs("E"), {"off 62>64 ch1"}, 64},
        {"Lp Up/Down with an arrow walks the sections, then writes the chord", true, false, Arrow::Up, 0, 0,
         {"off 62>64 ch1", "AllChannel 0"}, 64},
    };
    for (const Case &c : cases) {
        NodeList l;
        l.add(62, 1, 15);  // section 1
        Calls k;
        ReplaceIn in = k.in(l, chans({1}));
        in.downrepl = c.downrepl;
        in.arrange = c.arrange;
        in.arrow = c.arrow;
        in.modeSpin = 1;
        ReplaceState s;
        n13cl(s, in, RelKind::Variance, c.indx, c.target);
        EXPECT_EQ(k.log, c.log) << c.what;
        EXPECT_EQ(l.notes()[0], c.note) << c.what;
    }
}

TEST_F(RelTest, StaircaseUpAndTheMovesThatWouldLeaveTheMidiRange)
{
    NodeList l;
    l.add(60, 1, 5);    // section 0 stays
    l.add(60, 1, 15);   // +1+2
    l.add(60, 1, 25);   // +2+2
    l.add(60, 1, 35);   // +3+2
    l.add(126, 1, 35);  // would pass 127: stays
    l.add(60, 1, 36, false);  // note-offs follow through findoff in N13Cl
    Calls k;
    ReplaceIn in = k.in(l, chans({1}));
    in.downrepl = true;
    in.arrow = Arrow::Up;
    in.modeSpin = 2;
    in.samSpin = 4;
    ReplaceState s;
    n13cl(s, in, RelKind::Extensions, 1, pcs("C"));
    EXPECT_EQ(l.notes(), (std::vector<int>{60, 63, 64, 65, 126, 60}));
    // AllChanns moves the note-offs with the note-ons and sends nothing.
    NodeList a;
    a.add(60, 1, 15);
    a.add(60, 1, 16, false);
    Calls q;
    ReplaceIn ia = q.in(a, chans({1}));
    ia.downrepl = true;
    ia.arrow = Arrow::Up;
    ia.arrowLit = true;
    allChanns(s, ia, RelKind::Variance, 1, pcs("C"));
    EXPECT_EQ(a.notes(), (std::vector<int>{61, 61}));
    EXPECT_EQ(q.log, std::vector<std::string>{"AllChannel " + std::to_string(pcs("C"))});
}

// With no loop (length 0, so no section length either) the staircase and the bounce move
// nothing; the hand-over to the keyboard view still follows.
TEST_F(RelTest, SectionWalksWithoutALoopMoveNothing)
{
    for (Arrow a : {Arrow::Up, Arrow::Down, Arrow::Both})
        for (bool all : {false, true}) {
            NodeList l;
            l.add(60, 1, 0);
            l.add(64, 1, 5);
            l.add(64, 1, 6, false);
            Calls k;
            ReplaceIn in = k.in(l, chans({1}));
            in.mainloop = 0;
            in.numinloop = 0;
            in.downrepl = true;
            in.arrow = a;
            in.arrowLit = true;
            in.modeSpin = 2;
            ReplaceState s;
            if (all)
                allChanns(s, in, RelKind::Variance, 1, pcs("C"));
            else
                n13cl(s, in, RelKind::Extensions, 1, pcs("C"));
            EXPECT_EQ(l.notes(), (std::vector<int>{60, 64, 64})) << int(a) << " " << all;
            ASSERT_FALSE(k.log.empty());
            EXPECT_EQ(k.log.back(), "AllChannel " + std::to_string(pcs("C"))) << int(a) << " " << all;
        }
}

TEST_F(RelTest, MixAndSelectionInTheSectionWalksByWindow)
{
    // Staircase down tests the Mix in the Variance window's N13Cl, not in the Extensions window's.
    for (RelKind kind : {RelKind::Variance, RelKind::Extensions}) {
        NodeList l;
        l.add(60, 3, 15);
        Calls k;
        ReplaceIn in = k.in(l, chans({3}));
        in.mixb = chans({3});
        in.downrepl = true;
        in.arrow = Arrow::Down;
        ReplaceState s;
        n13cl(s, in, kind, 1, pcs("C"));
        EXPECT_EQ(l.notes()[0], kind == RelKind::Variance ? 60 : 59);
    }
}

TEST_F(RelTest, AFailingSearchIsRetriedOnceAndSendsNothing)
{
    // Target D, every counted note a D: the working set stays empty. An uncounted note (20 or
    // below) of another class finds no step and is left after one retry.
    NodeList l;
    l.add(62, 1, 0);
    l.add(16, 1, 1);
    Calls k;
    ReplaceIn in = k.in(l, chans({1}));
    in.arrow = Arrow::Both;
    ReplaceState s;
    n13cl(s, in, RelKind::Variance, 1, pcs("D"));
    EXPECT_EQ(l.notes(), (std::vector<int>{62, 16}));
    EXPECT_TRUE(k.log.empty());
}

TEST_F(RelTest, AllChannsPreShiftMovesEveryNodeOneSemitone)
{
    NodeList l;
    l.add(60, 1, 0);
    l.add(60, 1, 5, false);
    l.add(60, 2, 0);  // not a selected channel
    Calls k;
    ReplaceIn in = k.in(l, chans({1}));
    in.downrepl = true;
    in.arrow = Arrow::None;
    in.arrange = true;  // stop after the shift: hand the target on
    ReplaceState s;
    allChanns(s, in, RelKind::Extensions, 1, pcs("C"));
    EXPECT_EQ(l.notes(), (std::vector<int>{61, 61, 60}));
    EXPECT_EQ(l.nodes[0]->midinote, noteClass(61));
    in.downrepdn = true;
    allChanns(s, in, RelKind::Extensions, 1, pcs("C"));
    EXPECT_EQ(l.notes(), (std::vector<int>{60, 60, 60}));
    EXPECT_EQ(k.log.size(), 2u) << "arange twice, no note-off";
}

TEST(RelReplaceLp, LpDisplayNotesFillOctavesUpward)
{
    Array1<noteset, 32> lp{};
    lp[1].add(40);
    const noteset s = lpNotes(lp, 1);
    std::vector<int> v;
    for (int n = 0; n < 128; ++n)
        if (s.has(n))
            v.push_back(n);
    EXPECT_EQ(v, (std::vector<int>{16, 28, 40, 52, 64, 76, 88, 100}));
    EXPECT_TRUE(lpNotes(lp, 0).empty());
}
