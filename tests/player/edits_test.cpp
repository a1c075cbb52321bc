// The list transforms behind the loop edits, on small lists, and the clock hold.
#include "player/ClockHold.h"
#include "player/ListEdits.h"
#include "ListFixture.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using namespace edits;
using namespace listfix;

// ---------------------------------------------------------------- copies and restore

TEST(ListCopies, SnapshotCarriesItsFieldsAndEndsInOneTerminal)
{
    List a{{10, 60, true}, {20, 60, false}};
    a.head->proll = true;
    a.head->but = 3;
    a.head->pld = true;  // never copied
    a.head->midimove = true;
    // A Full copy carries `proll` and `but`, while a Slot copy leaves them at false and 0. Neither
    // takes over the `pld` and `midimove` marks. Each copy has its own nodes and is freed
    // separately.
    midifpointer full = copyof(a.head, Fields::Full), slot = copyof(a.head, Fields::Slot);
    EXPECT_EQ(listcount(full), 2);
    EXPECT_TRUE(full->proll);
    EXPECT_EQ(full->but, 3);
    EXPECT_FALSE(full->pld);
    EXPECT_FALSE(full->midimove);
    EXPECT_FALSE(slot->proll);
    EXPECT_EQ(slot->but, 0);
    EXPECT_EQ(slot->miditime, 10);
    freelist(full);
    freelist(slot);

    // A copy retaken from itself keeps its content.
    midifpointer c = copyof(a.head, Fields::Full);
    // Source and target are the same list here, so a retake must not drop the target's nodes
    // before it has read them.
    retake(c, c, Fields::Full);
    EXPECT_EQ(listcount(c), 2);
    EXPECT_EQ(c->link->miditime, 20);
    freelist(c);
}

TEST(ListCopies, RestoreLongerShorterAndEmptySnapshots)
{
    struct Case {
        std::vector<N> target, snap;
    };
    // Each pair is the target before the restore and the snapshot written over it. In every case
    // the target must end up equal to the snapshot.
    const Case cases[] = {
        {{{5, 50, true}}, {{10, 60, true}, {20, 60, false}, {30, 62, true}}},   // snapshot longer
        {{{10, 60, true}, {20, 60, false}, {30, 62, true}}, {{7, 55, true}}},   // snapshot shorter
        {{{10, 60, true}, {20, 60, false}}, {}},                                  // empty snapshot
        {{}, {{1, 40, true}}},                                                    // empty target
        // cut: channel 10 and a low note sound and end; a muted note-on (0) sounds nothing
        {{{1, 0, true}, {10, 15, true}, {20, 40, true, 10}, {30, 0, true}, {40, 10, true}}, {{7, 55, true}}},
    };
    for (const Case &c : cases) {
        List t{}, s{};
        for (const N &n : c.target)
            t.add(n);
        for (const N &n : c.snap)
            s.add(n);
        std::vector<std::pair<int, int>> offs;
        RestoreOpts o;
        // Collects the note-offs in the order sent, since the comparison below checks the order as
        // well as the content.
        o.off = [&](int note, int chan) { offs.emplace_back(note, chan); };
        const RestoreResult r = restore(t.head, s.head, o);
        EXPECT_EQ(t.nodes(), c.snap);
        EXPECT_EQ(t.terminals(), 1);
        // every note-on overwritten or cut that can sound got its note-off
        std::vector<std::pair<int, int>> want;
        for (const N &n : c.target)
            if (n.on && n.num >= 11)
                want.emplace_back(n.num, n.ch);
        EXPECT_EQ(offs, want);
        // Only a target longer than its snapshot loses nodes: 3 against 1 cuts 2, and 1 against 3
        // cuts none.
        EXPECT_EQ(r.cut, int(c.target.size() > c.snap.size() ? c.target.size() - c.snap.size() : 0));
    }
}

TEST(ListCopies, OverwrittenNodesAreMarkedMovedAppendedOnesAreNot)
{
    // The target's single node is reused for the first snapshot entry, and the second entry needs
    // a new node.
    List t{{5, 50, true}}, s{{10, 60, true}, {20, 60, false}};
    restore(t.head, s.head, RestoreOpts{});
    EXPECT_TRUE(t.at(0)->midimoveud);
    EXPECT_FALSE(t.at(1)->midimoveud);
}

TEST(ListCopies, OffLinksIntoCutNodesAreCleared)
{
    List t{{10, 60, true}, {20, 60, false}, {30, 62, true}};
    List s{{10, 60, true}};
    // The snapshot's note-on points at the target's third node, which the restore cuts off;
    // the first node keeps a link to a node that stays.
    s.head->mmf1coff = t.at(2);
    restore(t.head, s.head, RestoreOpts{});
    EXPECT_EQ(t.head->mmf1coff, nullptr);

    // Both lists have two nodes, so nothing is cut and the link to the target's second node must
    // survive.
    List t2{{10, 60, true}, {20, 60, false}}, s2{{10, 60, true}, {20, 60, false}};
    s2.head->mmf1coff = t2.at(1);
    restore(t2.head, s2.head, RestoreOpts{});
    EXPECT_EQ(t2.head->mmf1coff, t2.at(1));
}

TEST(ListCopies, FilteredRestoreLeavesOtherChannelsAndParksItsOwnSurplus)
{
    // Channel 2 restored, channel 3 untouched, even behind the snapshot's end.
    List t{{10, 60, true, 2}, {10, 70, true, 3}, {40, 61, true, 2}, {50, 71, true, 3}};
    List s{{12, 62, true, 2}, {15, 72, true, 3}};
    RestoreOpts o;
    o.fields = Fields::Chan;
    o.loop = 100;
    // Nodes are matched within the passing channel. Its first target node takes 12 and pitch 62.
    // The second has no partner left and becomes a note-off at 100 + 5000 = 5100. The snapshot's
    // channel 3 entry is not used.
    o.pass = [](const midiftype &n) { return n.midichan == 2; };
    restore(t.head, s.head, o);
    EXPECT_EQ(t.nodes(), (std::vector<N>{{12, 62, true, 2}, {10, 70, true, 3}, {5100, 61, false, 2}, {50, 71, true, 3}}));
}

// ---------------------------------------------------------------- Apply

ApplyOpts applyopts(int dur, int32_t loop = 384)
{
    // The common starting point of the Apply tests: channel 1 only, the window covering the whole
    // loop, and the rule flags left for the caller to set.
    ApplyOpts o;
    o.dur = dur;
    o.s.loop = loop;
    o.s.from = 0;
    o.s.to = loop;
    o.s.chans = ch(1);
    return o;
}

TEST(Apply, LengthRules)
{
    struct Case {
        const char *what;
        std::vector<N> before, after;
        // `morethan` alone only shortens. With `onlyless` set as well, the rule turns round and
        // only lengthens.
        bool dovrlap = false, morethan = false, onlyless = false;
    };
    // All cases use length 3 in a loop of 384, so a parked node lands on 5384. In the clip case
    // 383 + 3 = 386 is cut back to 384. In the overlap case the first note would end at 13, but
    // the same pitch starts again at 11, so it ends there, and the second one runs from 11 to 14.
    const Case cases[] = {
        {"length set", {{10, 60, true}, {50, 60, false}}, {{10, 60, true}, {13, 60, false}}},
        {"first of two offs kept, the other parked",
         {{10, 60, true}, {40, 60, false}, {30, 60, false}},
         {{10, 60, true}, {13, 60, false}, {384 + 5000, 60, false}}},
        {"stacked duplicate note-on parked",
         {{10, 60, true}, {10, 60, true}, {20, 60, false}},
         {{10, 60, true}, {5384, 60, true}, {13, 60, false}}},
        {"missing off appended",
         {{10, 60, true}},
         {{10, 60, true}, {13, 60, false}}},
        {"off clipped to the loop end",
         {{383, 60, true}, {384, 60, false}},
         {{383, 60, true}, {384, 60, false}}},
        {"overlap ends at next onset",
         {{10, 60, true}, {20, 60, false}, {11, 60, true}, {30, 60, false}},
         {{10, 60, true}, {11, 60, false}, {11, 60, true}, {14, 60, false}}, true},
        {"shorten only: a shorter note keeps its length",
         {{10, 60, true}, {12, 60, false}},
         {{10, 60, true}, {12, 60, false}}, false, true},
        {"lengthen only: a longer note keeps its length",
         {{10, 60, true}, {50, 60, false}},
         {{10, 60, true}, {50, 60, false}}, false, true, true},
        {"other channel untouched",
         {{10, 60, true, 2}, {50, 60, false, 2}},
         {{10, 60, true, 2}, {50, 60, false, 2}}},
    };
    for (const Case &c : cases) {
        List l{};
        for (const N &n : c.before)
            l.add(n);
        ApplyOpts o = applyopts(3);
        o.dovrlap = c.dovrlap;
        o.morethan = c.morethan;
        o.onlylessthan = c.onlyless;
        applyprepare(l.head, o.s, 1);
        applylength(l.head, o);
        EXPECT_EQ(l.nodes(), c.after) << c.what;
        EXPECT_EQ(l.terminals(), 1) << c.what;
    }
}

// Apply in the plain words of its rules, walking the whole list each time: the reference the
// bucketed pass must agree with.
void applyreference(midifpointer head, const ApplyOpts &o)
{
    const Scope &s = o.s;
    // Parked nodes lie more than 5000 ticks past the loop start and must not be paired again, so
    // the loop end is checked in addition to the window.
    auto inloop = [&](const midiftype &n) { return n.miditime <= s.loop && s.inwindow(n.miditime); };
    for (midifpointer x = head; x->link; x = x->link) {
        if (!applyselected(*x, s))
            continue;
        const int p = x->midinum, c = x->midichan;
        const int32_t t = x->miditime;
        // Starts behind every live onset, which stands for "no later onset of this pitch"; the
        // walk below lowers it to the nearest one.
        int32_t e = s.loop + parkoffset;
        // Counts the note-ons of this pitch at the same tick. The first in list order stays, and
        // those after it are parked.
        int k = 0;
        for (midifpointer n = head; n->link; n = n->link)
            if (inloop(*n) && n->midion && n->midinum == p && n->midichan == c) {
                if (n->miditime > t && o.dovrlap && n->miditime < e)
                    e = n->miditime;
                else if (n->miditime == t && ++k > 1)
                    n->miditime = s.loop + parkoffset;
            }
        // With overlap removal the length shrinks to the gap before the next onset: from 10 to 11
        // with a setting of 3 gives 1.
        const int32_t d = (o.dovrlap && e - t < o.dur) ? e - t : o.dur;
        // Takes the first free note-off in list order that lies after the onset, not the nearest
        // in time. With offs at 40 and then 30, it is the one at 40 that moves.
        for (midifpointer n = head; n->link; n = n->link)
            if (inloop(*n) && !n->midion && n->midinum == p && n->midichan == c && !n->match && n->miditime > t) {
                int32_t nt = t + d;
                if (o.onlylessthan)
                    nt = std::max(nt, n->miditime);
                else if (o.morethan)
                    nt = std::min(nt, n->miditime);
                n->miditime = std::min(nt, s.loop);
                // Marking both ends keeps another note from claiming this off, and keeps the loop
                // below from appending a second off for this note.
                n->match = x->match = true;
                break;
            }
    }
    // `makeofff` returns the new end of the list, so each appended off goes behind the one before.
    midifpointer end = lastnode(head);
    for (midifpointer x = head; x->link; x = x->link)
        if (applyselected(*x, s) && !x->match)
            end = makeofff(end, x->midinum, x->midinote, x->miditime, x->midichan, o.dur, s.loop);
    // Runs last, because only after the pairing is it known which note-offs no note has claimed.
    for (midifpointer n = head; n->link; n = n->link)
        if (chanHas(s.chans, n->midichan) && s.inwindow(n->miditime) && !n->midion && !n->match)
            n->miditime = s.loop + parkoffset;
}

TEST(Apply, BucketedPassAgreesWithThePlainRulesOnRandomLoops)
{
    // A fixed seed makes the same loops on each run, so the round number in a failure is enough to
    // find it again.
    Rng rnd{11};
    for (int round = 0; round < 60; ++round) {
        List a{}, b{};
        // Both lists start with the same content; one goes through the bucketed pass and the other
        // through the reference.
        twinloops(a, b, rnd, 4, 50, 3, 110);
        ApplyOpts o = applyopts(1 + rnd(12), 96);
        o.s.chans = ch(1) | ch(2);
        // The window opens at tick 20 at the latest and closes at 60 at the earliest, so it is
        // never empty but often leaves notes outside.
        o.s.from = rnd(20);
        o.s.to = 60 + rnd(40);
        o.dovrlap = rnd(2) == 0;
        o.morethan = rnd(3) == 0;
        // Drawn only when `morethan` is set, as the lengthen-only rule is used with both flags.
        o.onlylessthan = o.morethan && rnd(2) == 0;
        applyprepare(a.head, o.s, 1);
        applyprepare(b.head, o.s, 1);
        applylength(a.head, o);
        applyreference(b.head, o);
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
    }
}

TEST(Apply, VelocityModeWithThresholds)
{
    List l{};
    l.add({10, 60, true}, 100);
    l.add({20, 62, true}, 40);
    // In velocity mode `dur` holds the velocity to write, so 100 and 40 both become 64.
    ApplyOpts o = applyopts(64);
    applyvelocity(l.head, o);
    EXPECT_EQ(l.at(0)->vol, 64);
    EXPECT_EQ(l.at(1)->vol, 64);

    List m{};
    m.add({10, 60, true}, 100);
    m.add({20, 62, true}, 40);
    o.morethan = true;  // only velocities at or above the setting
    applyvelocity(m.head, o);
    EXPECT_EQ(m.at(0)->vol, 64);
    EXPECT_EQ(m.at(1)->vol, 40);
    o.onlylessthan = true;  // only velocities below it
    // The pass before set this note to 64. It is raised again so that it lies above the setting
    // and must be left alone.
    m.at(0)->vol = 100;
    applyvelocity(m.head, o);
    EXPECT_EQ(m.at(0)->vol, 100);
    EXPECT_EQ(m.at(1)->vol, 64);
}

TEST(Apply, ZeroLengthWorkListAndWriteBack)
{
    List l{{10, 60, true}, {30, 60, false}, {12, 70, true, 2}, {40, 70, false, 2}};
    ApplyOpts o = applyopts(0);
    // `zerolist` builds a separate list and leaves the original as it is. `writeback` then copies
    // it over, and the caller still owns the work list and frees it.
    midifpointer work = zerolist(l.head, o);
    std::vector<std::pair<int, int>> offs;
    writeback(l.head, work, 384, [&](int n, int c) { offs.emplace_back(n, c); });
    freelist(work);
    // note-ons first, channel 2's off kept, channel 1's new zero-length off at 10
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 60, true}, {12, 70, true, 2}, {40, 70, false, 2}, {10, 60, false}}));
    // The write-back overwrites the whole list, so channel 2's sounding note gets its note-off
    // too, although only channel 1 is selected.
    EXPECT_EQ(offs, (std::vector<std::pair<int, int>>{{60, 1}, {70, 2}}));

    // With "Select Filtered" the off lands one tick later, selected notes only.
    List s{{10, 60, true}, {30, 60, false}};
    // Both the note-on and its off carry the `proll` mark that the filter goes by.
    s.head->proll = true;
    s.at(1)->proll = true;
    o.s.selfilter = true;
    work = zerolist(s.head, o);
    writeback(s.head, work, 384, {});
    freelist(work);
    EXPECT_EQ(s.nodes(), (std::vector<N>{{10, 60, true}, {11, 60, false}}));
}

TEST(Apply, ZeroLengthTools)
{
    List l{{10, 60, true}, {10, 60, false}, {20, 62, true}, {30, 62, false}};
    bool rmv = false;
    // Note 60 starts and ends at 10, which is zero length. The off at that very tick is found and
    // moved 6 ticks on.
    EXPECT_TRUE(profindoffmt(l.head, 60, 1, 10, true, rmv, 384));
    EXPECT_FALSE(rmv);
    EXPECT_EQ(l.at(1)->miditime, 16);  // length 6
    // The off of 62 is at 30 and not at the onset 20, so nothing is found and the flag asks for
    // the note-on to be removed.
    EXPECT_FALSE(profindoffmt(l.head, 62, 1, 20, true, rmv, 384));
    EXPECT_TRUE(rmv);  // the caller parks this note-on
    // The off is now looked up at 16, where the first call put it. Without the lengthening
    // argument it is parked at 384 + 5000.
    EXPECT_TRUE(profindoffmt(l.head, 60, 1, 16, false, rmv, 384));
    EXPECT_TRUE(rmv);
    EXPECT_EQ(l.at(1)->miditime, 5384);
    EXPECT_FALSE(profindoffmt(l.head, 60, 1, -1, false, rmv, 384));  // below 0 matches nothing
}

TEST(Apply, AccPairing)
{
    List l{{10, 60, true}, {20, 60, false}, {30, 64, true}, {5, 67, false}};
    // Three outcomes in one list: the complete pair stays, the off without a note is parked at
    // 5096, and the note without an off gets one 3 ticks later, at 33.
    pairacc(l.head, 96, 3);
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 60, true}, {20, 60, false}, {30, 64, true}, {96 + 5000, 67, false},
                                         {33, 64, false}}));
}

// ---------------------------------------------------------------- shifts

TEST(Shifts, PlainShiftWrapsAtTheLoopEnds)
{
    struct Case {
        int32_t t, change, want;
    };
    // Results run from 1 to 384, and tick 0 counts as the loop end: 1 - 1 and 10 - 10 both give
    // 384, while 380 + 10 = 390 wraps to 6.
    const Case cases[] = {{384, 1, 1}, {1, -1, 384}, {100, 10, 110}, {380, 10, 6}, {10, -10, 384}};
    for (const Case &c : cases)
        EXPECT_EQ(wrapshift(c.t, 384, c.change), c.want) << c.t << " " << c.change;
}

TEST(Shifts, ChannelShiftSwingAndRotation)
{
    ShiftOpts o;
    o.loop = 96;
    o.change = 2;
    o.numinloop = 24;
    o.sections = 4;
    // 96 + 2 wraps to 2. The second node is on another channel and the third is parked behind the
    // loop, so neither moves.
    List l{{96, 60, true}, {10, 62, true, 2}, {5100, 64, false}};
    timeshift(l.head, 1, o, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{2, 60, true}, {10, 62, true, 2}, {5100, 64, false}}));

    // Swing every 3rd tick of each section: 27 is 3 into section 1, 28 is not.
    o.swing = true;
    o.change = 1;
    // Tick 0 is also a swing tick, being 0 into its section, and moves to 1.
    List s{{27, 60, true}, {28, 61, true}, {0, 62, true}};
    timeshift(s.head, 1, o, {});
    EXPECT_EQ(s.nodes(), (std::vector<N>{{28, 60, true}, {28, 61, true}, {1, 62, true}}));

    // "Tm only": positive change takes the next node's time, negative the previous one's.
    ShiftOpts r;
    r.loop = 96;
    // Only the sign counts here: a change of 5 still passes the times on by a single node, and the
    // last node takes the first one's.
    r.change = 5;
    List t{{10, 60, true}, {20, 60, false}, {30, 62, true}};
    rotatetimes(t.head, 1, r, {});
    EXPECT_EQ(t.nodes(), (std::vector<N>{{20, 60, true}, {30, 60, false}, {10, 62, true}}));
    r.change = -1;
    rotatetimes(t.head, 1, r, {});
    EXPECT_EQ(t.nodes(), (std::vector<N>{{10, 60, true}, {20, 60, false}, {30, 62, true}}));
    // one node stays; "By Lp" moves by a section
    List one{{10, 60, true}};
    // A single node is its own neighbour, so it gets its own time back.
    rotatetimes(one.head, 1, r, {});
    EXPECT_EQ(one.at(0)->miditime, 10);
    r.bylp = true;
    // With `bylp` the time moves by `numinloop`, so 10 + 25 = 35, and even a lone node moves.
    r.numinloop = 25;
    r.change = 1;
    rotatetimes(one.head, 1, r, {});
    EXPECT_EQ(one.at(0)->miditime, 35);
}

TEST(Shifts, NoteShiftAndItsInverseRestore)
{
    List l{{10, 60, true}, {20, 60, false}, {30, 64, true}, {40, 64, false}};
    const auto before = l.nodes();
    // Times stay in place while pitch and on/off state move one node towards the start; the first
    // node's content goes to the last. The opposite direction must undo this exactly.
    rotatecontent(l.head, 1, true, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 60, false}, {20, 64, true}, {30, 64, false}, {40, 60, true}}));
    rotatecontent(l.head, 1, false, {});
    EXPECT_EQ(l.nodes(), before);
}

TEST(Shifts, HalvingParksBeyondTheNewEnd)
{
    List l{{3, 60, true}, {4, 62, true}};
    // 7 / 2 is 3 in whole numbers. The note at 3 is on the new end and stays. The one at 4 is
    // parked at the new end plus 5000, with pitch 0.
    parkbeyond(l.head, 7 / 2, false);
    EXPECT_EQ(l.nodes(), (std::vector<N>{{3, 60, true}, {5003, 0, true}}));
    List a{{3, 60, true}, {4, 62, true}};
    parkbeyond(a.head, 3, true);  // Acc and Acc2 add 5000
    EXPECT_EQ(a.nodes(), (std::vector<N>{{3, 60, true}, {5004, 0, true}}));
}

// ---------------------------------------------------------------- stretch, sort, reversal

TEST(Stretch, FactorBySectionCount)
{
    struct Case {
        int32_t t;
        int sections;
        bool compress;
        int32_t want;
    };
    // Stretching multiplies by 1.5 with 4 sections and by 2 with 1 to 3. Compressing leaves three
    // quarters with 4 sections, two thirds with 3 (90 to 60) and one third with 1 (60 to 20).
    const Case cases[] = {
        {400, 4, false, 600}, {400, 4, true, 300}, {400, 1, false, 800}, {400, 2, false, 800},
        {400, 3, false, 800}, {60, 1, true, 60 - 30 - 10}, {90, 3, true, 60},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stretchtime(c.t, c.sections, c.compress), c.want) << c.t << " " << c.sections;

    List l{{100, 60, true}, {200, 60, false}, {300, 62, true, 2}};
    StretchOpts o;
    o.from = 100;  // a note on the lower bound stays
    o.to = 400;
    o.chans = ch(1) | ch(2);
    // The inner times grow by half, 200 to 300 and 300 to 450, and the call returns the latest
    // time it produced.
    EXPECT_EQ(stretch(l.head, o), 450);
    EXPECT_EQ(l.nodes(), (std::vector<N>{{100, 60, true}, {300, 60, false}, {450, 62, true, 2}}));
}

TEST(Sort, ChannelTimeSortKeepsVelocitiesAndANoteAtTheLoopEnd)
{
    List l{};
    l.add({30, 64, true}, 10);
    l.add({10, 60, true}, 20);
    l.add({96, 67, true}, 30);   // at the loop end: lives
    l.add({20, 62, true, 2}, 40);
    l.add({150, 69, true}, 50);  // beyond: becomes a pitch-0 off
    std::vector<sortentry> table;
    // Sorts by channel first and then by time, so channel 2's note at 20 comes after channel 1's
    // at 96. The returned set names the channels sorted.
    const chanset32 m = sortchannels(l.head, 96, ch(1) | ch(2), table);
    EXPECT_EQ(m, ch(1) | ch(2));
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 60, true}, {30, 64, true}, {96, 67, true}, {20, 62, true, 2}, {150, 0, false}}));
    // Velocities stay with the place in the list and do not travel with the note: the first node
    // keeps its 10 although it now holds pitch 60.
    EXPECT_EQ(l.at(0)->vol, 10);
    EXPECT_EQ(l.at(1)->vol, 20);
}

TEST(Sort, QuicksortOrdersLargeTables)
{
    // The sort works on entries 1 to 500, both included, so the table has one extra entry and
    // index 0 is unused.
    std::vector<sortentry> a(501);
    // 503 is prime and does not divide 7919, so the 500 values are all different and well mixed.
    for (int i = 1; i <= 500; ++i)
        a[i].miditime = (i * 7919) % 503;
    quicksort(a, 1, 500, true);
    for (int i = 2; i <= 500; ++i)
        ASSERT_LE(a[i - 1].miditime, a[i].miditime);
}

TEST(Reverse, PitchesReverseWithTheirNoteOffs)
{
    List l{{10, 60, true}, {20, 60, false}, {30, 64, true}, {40, 64, false}, {50, 67, true}, {60, 67, false}};
    ReverseOpts o;
    o.loop = 96;
    o.chans = ch(1);
    // The pitches 60, 64, 67 are handed out as 67, 64, 60 while all times stay, and each note-off
    // takes the new pitch of its note.
    reversepitches(l.head, o, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 67, true}, {20, 67, false}, {30, 64, true}, {40, 64, false},
                                         {50, 60, true}, {60, 60, false}}));
}

TEST(Reverse, PitchReversalMatchesTheNoteByNoteFollowOnRandomLoops)
{
    // The reversal keeps its note-offs in buckets by pitch; it must do exactly what handing the
    // pitches out one by one with the plain note-off follow does.
    Rng rnd{7};
    for (int round = 0; round < 40; ++round) {
        List a{}, b{};
        const int count = twinloops(a, b, rnd, 5, 60, 4);
        // One draw is written to both lists, so they still start out equal.
        for (int i = 0; i < count; ++i)
            a.at(i)->proll = b.at(i)->proll = rnd(2) == 0;
        ReverseOpts o;
        o.loop = 96;
        o.chans = ch(1) | ch(2);
        std::vector<std::pair<int, int>> offa, offb;
        reversepitches(a.head, o, [&](int n, int c) { offa.emplace_back(n, c); });
        // the reference: collect, then follow note by note over the whole list
        std::vector<midifpointer> ons;
        for (midifpointer p = b.head; p->link; p = p->link)
            if (p->midion && p->miditime <= 96)
                ons.push_back(p);
        // All pitches are copied before the first change; otherwise the second half of the notes
        // would read pitches already replaced.
        std::vector<std::pair<int16_t, int16_t>> pitches;
        for (midifpointer p : ons)
            pitches.push_back({p->midinote, p->midinum});
        for (size_t k = 0; k < ons.size(); ++k) {
            const auto [disp, num] = pitches[ons.size() - 1 - k];
            // The off is searched for by the note's old pitch, so this has to come before the
            // note-on itself is changed.
            findoff(b.head, ons[k]->midinum, num, ons[k]->midichan, ons[k]->miditime, 96,
                    [&](int n, int c) { offb.emplace_back(n, c); });
            ons[k]->midinote = disp;
            ons[k]->midinum = num;
        }
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
        // The note-offs sent must agree in order as well as in content.
        ASSERT_EQ(offa, offb) << "round " << round;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(a.at(i)->proll, b.at(i)->proll) << "round " << round << " node " << i;
    }
}

TEST(Reverse, TimeReversalMatchesTheNoteByNoteFollowOnRandomLoops)
{
    Rng rnd{5};
    for (int round = 0; round < 40; ++round) {
        List a{}, b{};
        twinloops(a, b, rnd, 5, 60, 3);
        ReverseOpts o;
        o.loop = 96;
        o.chans = ch(1) | ch(2);
        reversetimes(a.head, a.head, o);
        std::vector<midifpointer> ons;
        for (midifpointer p = b.head; p->link; p = p->link)
            if (p->midion)
                ons.push_back(p);
        // Collected up front for the same reason as the pitches above: the loop below overwrites
        // the times it would read.
        std::vector<int32_t> times;
        for (midifpointer p : ons)
            times.push_back(p->miditime);
        for (size_t k = 0; k < ons.size(); ++k) {
            const int32_t nt = times[ons.size() - 1 - k];
            // The off is found from the note's old time, so it moves first and the note-on after
            // it.
            findoffti(b.head, ons[k]->midinum, ons[k]->midichan, ons[k]->miditime, nt, 96);
            ons[k]->miditime = nt;
        }
        ASSERT_EQ(a.nodes(), b.nodes()) << "round " << round;
    }
}

TEST(Reverse, TimesAndMirror)
{
    List l{{10, 60, true}, {15, 60, false}, {30, 64, true}, {33, 64, false}};
    ReverseOpts o;
    o.loop = 96;
    o.chans = ch(1);
    // Onsets swap and lengths stay: pitch 60 goes from 10 to 30 and keeps its 5 ticks, pitch 64
    // goes from 30 to 10 and keeps its 3.
    reversetimes(l.head, l.head, o);
    EXPECT_EQ(l.nodes(), (std::vector<N>{{30, 60, true}, {35, 60, false}, {10, 64, true}, {13, 64, false}}));

    List m{{10, 60, true}, {20, 60, false}};
    ReverseOpts w;
    w.loop = 384;
    w.chans = ch(1);
    w.from = 1;
    w.to = 384;
    mirrortimes(m.head, m.head, w);
    EXPECT_EQ(m.at(0)->miditime, 374);
    // The onset moves from 10 to 384 - 10 = 374, which is 364 ticks. The off at 20 moves by the
    // same 364 to 384, which wraps to 0.
    EXPECT_EQ(m.at(1)->miditime, (20 + 374 - 10) % 384);  // moved by the same amount, modulo the loop
}

TEST(FindOff, WindowsOpenAtTheBottom)
{
    List l{{10, 60, true}, {10, 60, false}, {40, 60, false}, {30, 60, false}};
    int sent = 0;
    // The off at 40 comes earlier in the list but is 30 ticks away, so the nearer one at 30 is
    // taken and gets pitch 62.
    findoff(l.head, 60, 62, 1, 10, 96, [&](int, int) { ++sent; });
    // pass 1: 30 is within 20 ticks (40 is not); the off at 10 is never found
    EXPECT_EQ(l.nodes(), (std::vector<N>{{10, 60, true}, {10, 60, false}, {40, 60, false}, {30, 62, false}}));
    EXPECT_EQ(sent, 1);
    // The off now at pitch 62 no longer matches, which leaves the one at 40. It moves by the same
    // 2 ticks as the onset, from 10 to 12.
    findoffti(l.head, 60, 1, 10, 12, 96);
    EXPECT_EQ(l.at(2)->miditime, 42);  // pass 2 finds the one beyond 20 ticks
}

TEST(PausedEdits, InsertedOffClassFallsBackToThePitchClass)
{
    // The table knows pitch 62 only, in row 1, and answers -1 elsewhere. Pitch 60 is therefore not
    // found and falls back to 70 % 12 + 1 = 11.
    auto table = [](int pc, int col) { return pc == 1 && col == 4 ? 62 : -1; };
    EXPECT_EQ(offclass(62, table), 1);
    EXPECT_EQ(offclass(60, table), (60 + 10) % 12 + 1);
}

TEST(LoopLengths, OnlyOneTo65535)
{
    EXPECT_FALSE(lengthok(0));
    EXPECT_FALSE(lengthok(-4));
    EXPECT_TRUE(lengthok(1));
    // Both ends of the range count as valid; 65536 is the first length that no longer fits an
    // unsigned 16-bit field.
    EXPECT_TRUE(lengthok(65535));
    EXPECT_FALSE(lengthok(65536));
}

// ---------------------------------------------------------------- the clock hold

TEST(ClockHoldGuard, TimerHeldAndRunningAfterAlsoOnEarlyReturn)
{
    TPlayerClock clock;
    bool dotimer = true;
    clock.setEnabled(true);
    // The holds live inside the lambda, so leaving it by either path runs their destructors, and
    // that is what starts the clock again.
    auto edit = [&](bool early) {
        ClockHold hold(&clock, dotimer, false);
        EXPECT_FALSE(clock.Enabled());
        EXPECT_EQ(ClockHold::depth(), 1);
        if (early)
            return;
        // The nested hold finds the clock already stopped. It ends before the outer one, and the
        // clock must be running again once both are gone.
        ClockHold inner(&clock, dotimer, false);
        EXPECT_FALSE(clock.Enabled());
    };
    edit(true);
    EXPECT_TRUE(clock.Enabled());
    edit(false);
    EXPECT_TRUE(clock.Enabled());
    EXPECT_EQ(ClockHold::depth(), 0);
    // A clock that was off stays off.
    clock.setEnabled(false);
    { ClockHold hold(&clock, dotimer, false); }
    // A hold puts back the state it found and does not simply switch the clock on.
    EXPECT_FALSE(clock.Enabled());
}

TEST(ClockHoldGuard, MidiClockClearsTheWorkFlagInstead)
{
    TPlayerClock clock;
    bool dotimer = true;
    {
        // Under outside clock the timer is already off, so the tick is held through `dotimer` and
        // the timer must not be touched.
        ClockHold hold(&clock, dotimer, true);
        EXPECT_FALSE(dotimer);
        EXPECT_FALSE(clock.Enabled());
        {
            // Ends at once. If it set the flag again on its way out, the tick could run in the
            // middle of the outer edit.
            ClockHold inner(&clock, dotimer, true);
        }
        EXPECT_FALSE(dotimer);  // still held by the outer edit
    }
    EXPECT_TRUE(dotimer);
    EXPECT_FALSE(clock.Enabled());
}

}  // namespace
