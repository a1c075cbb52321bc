// The channel replace by chord without widgets: labels, the octave rows, the pairing of classes,
// the chord and marked rewrites and their section forms.
#include "keyboard/KbCommands.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kbcmd;

// Rows 3..6 of the keyboard: row 6 holds 41..52, row 3 77..88; class 1 is D.
int row(int pc, int r)
{
    // Row r spans the twelve pitches from lo up, so each class occurs in it exactly once. Class 3
    // in row 6: lo = 41 and sem = 4 (E), which gives 52; class 4 (F) gives 41, the row's first
    // pitch.
    const int lo = 41 + 12 * (6 - r), sem = (pc + 1) % 12;
    // The inner remainder can be negative in C++ (sem 4 against lo % 12 = 5 gives -1), so 12 is
    // added before the second remainder to bring the step into 0..11.
    return lo + ((sem - lo % 12) % 12 + 12) % 12;
}
const Rows rows = row;

// A list node cut down to what the tests compare. Marks and labels are not part of the equality,
// so tests that care about them read the node through at().
struct Nd {
    int32_t t;
    int num;
    bool on;
    int ch = 1;
    bool operator==(const Nd &) const = default;
};
// Lets a failed list comparison print its notes readably; it has to stay in the namespace of Nd
// for gtest to find it.
std::ostream &operator<<(std::ostream &o, const Nd &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}
// Owns a note list for the length of one test. The list ends in a node without a link that holds
// no note: nodes() stops before it, and n notes make n + 1 nodes.
struct Lst {
    midifpointer head = newlist();
    Lst(std::initializer_list<Nd> v)
    {
        for (const Nd &n : v) {
            midiftype m;
            m.miditime = n.t;
            m.midinum = int16_t(n.num);
            m.midion = n.on;
            m.midichan = uint8_t(n.ch);
            // Every node starts with the move mark, because the chord path leaves nodes without it
            // alone; a test that needs such a node clears the mark itself.
            m.midimoveud = true;
            // The label comes from the same rows that the commands get, so pitch and class agree
            // from the start, even for tests that never run labelpass.
            m.midinote = int16_t(label(n.num, rows));
            appendnode(head, m);
        }
    }
    ~Lst() { freelist(head); }
    std::vector<Nd> nodes() const
    {
        std::vector<Nd> v;
        for (midifpointer p = head; p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
    // Counts from 0 in list order, not by time. There is no bounds check: i may reach the closing
    // node at most, and one step more would follow a null link.
    midifpointer at(int i) const
    {
        midifpointer p = head;
        while (i-- > 0)
            p = p->link;
        return p;
    }
};
pcset classes(std::initializer_list<int> v)
{
    pcset s = 0;
    for (int c : v)
        pcAdd(s, c);
    return s;
}
Select everything()
{
    Select s;
    s.chans = ALLBUT10;
    s.from = 0;
    s.to = 96;
    return s;
}

TEST(ReplaceByChord, LabelsFollowTheRowsAndTheirOctaveShifts)
{
    for (int m = 0; m <= 127; ++m) {
        // The rows hold 41..88, and shifts of up to 24 either way stretch that to 17..112. The odd
        // one out is 28: octshift gives it -12, but rows moved down by 12 begin at 29, so no row
        // contains it.
        const int expect = (m < 17 || m > 112 || m == 28) ? 0 : noteClass(m);
        EXPECT_EQ(label(m, rows), expect) << m;
    }
    struct Case {
        int m, s;
    };
    // The pitches sit on both sides of each change of shift: 88 is the last in the plain rows,
    // 89..100 need +12, and 101 is the first to need +24. Downwards the change to -24 comes at 27,
    // not at 28.
    for (const Case &c : std::vector<Case>{{101, 24}, {100, 12}, {89, 12}, {88, 0}, {41, 0}, {40, -12}, {28, -12}, {27, -24}})
        EXPECT_EQ(octshift(c.m), c.s) << c.m;
}

TEST(ReplaceByChord, NearestNoteOfTheNewClass)
{
    struct Case {
        std::string what;
        int m, t, expect;
    };
    // Candidates come from the rows after the octave shift of the old pitch. For 103 the shift is
    // 24, the rows cover 65..112 and the F at 101 is two below. For 100 the shift is 12, the rows
    // end at 100 and their highest F is 89, eleven away.
    for (const Case &c : std::vector<Case>{
             {"a step up", 64, 4, 65},
             {"a step down", 67, 5, 66},
             {"six semitones both ways: up", 62, 7, 68},
             {"100 to F: 89 and 101 are too far, the pitch stays", 100, 4, 100},
             {"shifted rows for a high note", 103, 4, 101},
             {"shifted rows for a low note", 30, 4, 29},
         })
        EXPECT_EQ(nearestnote(c.m, c.t, rows), c.expect) << c.what;
}

TEST(ReplaceByChord, PairingOfSourceAndTargetClasses)
{
    struct Case {
        std::string what;
        pcset r, d;
        bool down;
        std::vector<std::pair<int, int>> slots;  // source, target of slots 1..
    };
    // Each source in turn takes the lowest unused target that is not above it, or else the lowest
    // unused one. With sources 9, 10, 11 and targets 4, 8: 9 takes 4, 10 takes 8, then both are
    // used, so the targets are freed and 11 takes 4. Going down, 10 chooses before 9 and the pairs
    // swap.
    for (const Case &c : std::vector<Case>{
             {"lowest target above when none lies below", classes({3, 6}), classes({4, 8}), false, {{3, 4}, {6, 8}}},
             {"the lowest not above the source", classes({9}), classes({4, 8}), false, {{9, 4}}},
             {"a used target is passed over", classes({9, 10}), classes({4, 8}), false, {{9, 4}, {10, 8}}},
             {"used up: all targets free again", classes({9, 10, 11}), classes({4, 8}), false, {{9, 4}, {10, 8}, {11, 4}}},
             {"down: sources from 12", classes({9, 10}), classes({4, 8}), true, {{10, 4}, {9, 8}}},
         }) {
        const Pairs p = pairclasses(c.r, c.d, c.down);
        for (size_t k = 0; k < 7; ++k) {
            // Slots past the last pair must read 0, 0, so leftovers from a longer pairing would
            // show up here.
            const std::pair<int, int> want = k < c.slots.size() ? c.slots[k] : std::pair<int, int>{0, 0};
            EXPECT_EQ(std::make_pair(p.source[k + 1], p.target[k + 1]), want) << c.what << ", slot " << k + 1;
        }
    }
    // Seven slots: the eighth source takes slot 1 again, and class 1 is not replaced.
    const Pairs p = pairclasses(classes({1, 2, 3, 4, 5, 6, 7, 8}), classes({12}), false);
    EXPECT_EQ(p.source[1], 8);
    EXPECT_EQ(p.target[1], 12);
}

TEST(ReplaceByChord, ChordPathRewritesNoteOnsAndOffsToTheNearestOctave)
{
    // C E G on channel 1 to C F A: E and G move, C stays; channel 2 is kept by the Mix set,
    // a node without the move mark and one outside the window stay too.
    Lst l{{0, 60, true}, {0, 64, true}, {0, 67, true}, {10, 64, false}, {10, 67, false}, {10, 60, false},
          {20, 64, true, 2}, {30, 64, false, 2}, {40, 67, true}, {50, 67, false}, {99, 64, true}};
    l.at(8)->midimoveud = false;
    ChordOpts o;
    o.sel = everything();
    o.mixbset = chanset32{1} << 2;
    // Channel 2 is put among the chosen channels on purpose: its notes can then stay unchanged
    // only because the Mix set outranks the selection.
    o.sel.chans |= o.mixbset;
    const Pairs p = chordreplace(l.head, classes({11, 4, 8}), o, rows);
    EXPECT_EQ(p.source[1], 3);
    EXPECT_EQ(p.target[1], 4);
    // Each node is judged alone, without pairing: the note-on at 40 lacks the move mark and keeps
    // 67, while its note-off at 50 has the mark and becomes 69.
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{0, 60, true}, {0, 65, true}, {0, 69, true}, {10, 65, false}, {10, 69, false},
                                          {10, 60, false}, {20, 64, true, 2}, {30, 64, false, 2}, {40, 67, true},
                                          {50, 69, false}, {99, 64, true}}));
    // The label has to change together with the pitch, since later passes go by the class: 65 is
    // class 4 and 69 is class 8.
    EXPECT_EQ(l.at(1)->midinote, 4);
    EXPECT_EQ(l.at(2)->midinote, 8);
}

TEST(ReplaceByChord, SelectionTable)
{
    struct Case {
        std::string what;
        bool vconly, selfilter, selectall, proll, markedpath;
        int chan;
        int32_t t;
        bool expect;
    };
    // Select All lifts the window and the mark filter but never the channel choice. Time 97 is the
    // first tick past the window's end at 96.
    for (const Case &c : std::vector<Case>{
             {"plain", false, false, false, false, false, 1, 10, true},
             {"outside the window", false, false, false, false, false, 1, 97, false},
             {"outside the window, Select All", false, false, true, false, false, 1, 97, true},
             {"channel not chosen", false, false, true, false, false, 3, 10, false},
             {"unmarked under Select Filtered", false, true, false, false, false, 1, 10, false},
             {"marked under Select Filtered", false, true, false, true, false, 1, 10, true},
             {"unmarked, Select All", false, true, true, false, false, 1, 10, true},
             {"Vc Only, note not in the set", true, false, false, false, false, 1, 10, false},
             {"Vc Only leaves the marked path alone", true, false, false, false, true, 1, 10, true},
         }) {
        Select s = everything();
        s.chans = (chanset32{1} << 1) | (chanset32{1} << 2);
        s.vconly = c.vconly;
        // The tested note is 60, so a set with only 62 in it makes Vc Only refuse the note on the
        // chord path.
        s.vcset.add(62);
        s.selfilter = c.selfilter;
        s.selectall = c.selectall;
        midiftype n;
        n.midinum = 60;
        n.midichan = uint8_t(c.chan);
        n.miditime = c.t;
        n.proll = c.proll;
        EXPECT_EQ(selected(n, s, c.markedpath), c.expect) << c.what;
    }
}

TEST(ReplaceByChord, LabelPassAndNoteZeroTimes)
{
    Lst l{{5, 0, true}, {200, 0, false}, {10, 28, true}, {10, 64, true}};
    // Set by hand because label gives 28 no class; if the pass wrote that 0 over it, the check for
    // 9 below would fail.
    l.at(2)->midinote = 9;
    const pcset a = labelpass(l.head, 96, rows);
    // Only 64 adds a class. Note 0 has none, and the 9 that 28 keeps is not counted, as the set is
    // built from fresh labels and not from stored ones.
    EXPECT_EQ(a, classes({3}));
    // 5 + 96 = 101, which puts the node past the loop end; the one at 200 is already there and is
    // not moved again.
    EXPECT_EQ(l.at(0)->miditime, 101);  // note 0 at or before the loop end: one loop later
    EXPECT_EQ(l.at(1)->miditime, 200);
    EXPECT_EQ(l.at(2)->midinote, 9);  // 28 has no label and keeps its own
}

TEST(ReplaceByChord, MarkedPathDealsTheMarksOutLowestFirst)
{
    Lst l{{0, 50, true}, {0, 52, true}, {5, 50, false}, {6, 52, false}, {10, 55, true}, {12, 55, false},
          {0, 70, true, 2}, {4, 70, false, 2}};
    Select s = everything();
    s.chans = chanset32{1} << 1;
    // The marks are passed out of order on purpose, since the dealing must sort them. Note-ons and
    // note-offs are counted separately, so a pair keeps one pitch only when both kinds come in the
    // same order, as they do here.
    markedreplace(l.head, {64, 60}, s);
    // note-ons and note-offs each get 60, 64, 60 in their own list order; channel 2 is not chosen
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{0, 60, true}, {0, 64, true}, {5, 60, false}, {6, 64, false}, {10, 60, true},
                                          {12, 60, false}, {0, 70, true, 2}, {4, 70, false, 2}}));
}

TEST(ReplaceByChord, SectionFormFollowsNoteOffsAndSilencesTheOldNotes)
{
    // E on channel 1 inside the window, its note-off later; a second E outside the window.
    Lst l{{10, 64, true}, {20, 64, false}, {60, 64, true}, {70, 64, false}, {12, 60, true}, {22, 60, false}};
    TimeOpts o;
    o.from = 0;
    o.to = 48;
    o.loop = 96;
    o.chans = chanset32{1} << 1;
    std::vector<std::pair<int, int>> sent;
    // The chord is C and F. E (class 3) is not in it and goes to F, so 64 becomes 65; the C at 12
    // belongs to the chord, stays, and sends nothing.
    chordtime(l.head, classes({11, 4}), o, rows, [&](int n, int c) { sent.emplace_back(n, c); });
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{10, 65, true}, {20, 65, false}, {60, 64, true}, {70, 64, false}, {12, 60, true},
                                          {22, 60, false}}));
    EXPECT_EQ(l.at(0)->midinote, 4);
    // the old note, then the pairing's own note-off for the note-on it meets
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{64, 1}, {64, 1}}));
}

TEST(ReplaceByChord, MarkedSectionFormHandsOutTheMarksNotPlayed)
{
    Lst l{{10, 50, true}, {15, 50, false}, {20, 52, true}, {25, 52, false}, {30, 60, true}, {35, 60, false}};
    noteset marks;
    marks.add(60);
    marks.add(62);
    marks.add(64);
    TimeOpts o;
    o.from = 0;
    o.to = 96;
    o.loop = 96;
    o.chans = chanset32{1} << 1;
    // The fourth argument supplies the new label, here class 1 for 62. The empty last one means
    // nobody receives note-offs.
    markedtime(l.head, marks, o, [](int n) { return noteClass(n); }, {});
    // X = {62, 64}: 50 takes 62, 52 the next from 63 up: 64; 60 is marked and stays
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{10, 62, true}, {15, 62, false}, {20, 64, true}, {25, 64, false}, {30, 60, true},
                                          {35, 60, false}}));
    EXPECT_EQ(l.at(0)->midinote, 1);
}

TEST(ReplaceByChord, PatternFitShiftsInOrder)
{
    noteset allowed;
    allowed.add(72);
    allowed.add(48);
    int s = 0;
    EXPECT_TRUE(fitshift(60, allowed, 12, s));
    EXPECT_EQ(s, 12);
    EXPECT_TRUE(fitshift(60, allowed, 0, s));  // odd clock: +12 still comes before -12
    EXPECT_EQ(s, 12);
    // 84 + 12 = 96 is not allowed, so the second try, 84 - 12 = 72, decides. For 61 both 73 and 49
    // are missing and the fit fails.
    EXPECT_TRUE(fitshift(84, allowed, 0, s));
    EXPECT_EQ(s, -12);
    EXPECT_FALSE(fitshift(61, allowed, 12, s));
    EXPECT_EQ(rebuildclass(62, rows), 1);
    // The rows with an octave either side cover 29..100, so 101 is the first pitch above them.
    EXPECT_EQ(rebuildclass(101, rows), 0);  // beyond the rows and their +-12
}

TEST(ReplaceByChord, BadNodesCrashNothing)
{
    // Pitches above 127 and below 0, and a channel above 16. The constructor already runs label on
    // them, so building the list is part of the test.
    Lst l{{10, 200, true}, {20, 200, false, 17}, {30, -4, true}};
    ChordOpts o;
    o.sel = everything();
    labelpass(l.head, 96, rows);
    chordreplace(l.head, classes({1}), o, rows);
    markedreplace(l.head, {60}, o.sel);
    TimeOpts t;
    t.to = 96;
    t.chans = ALLBUT10;
    chordtime(l.head, classes({1}), t, rows, {});
    noteset m;
    m.add(60);
    // Both callbacks are empty, so this also covers a run without a label function or a note-off
    // receiver.
    markedtime(l.head, m, t, {}, {});
    EXPECT_EQ(l.at(1)->midinum, 200);
}

// An empty chord (what the generator hands on before it has one) moves no note anywhere.
TEST(ReplaceByChord, EmptyChordReplacesNothing)
{
    Lst l{{0, 64, true}, {10, 64, false}, {20, 67, true}};
    labelpass(l.head, 96, rows);
    ChordOpts o;
    o.sel = everything();
    // Masks 1 and 0x8000 are not zero, yet hold no class from 1 to 12; they must act like the
    // empty chord and leave every target at 0.
    for (pcset chord : {pcset{0}, pcset{1}, pcset{0x8000}}) {
        const Pairs p = chordreplace(l.head, chord, o, rows);
        EXPECT_EQ(p.target, (std::array<int, 8>{})) << chord;
        EXPECT_EQ(l.at(0)->midinum, 64) << chord;
        EXPECT_EQ(l.at(2)->midinum, 67) << chord;
    }
    // Classes 0 and 13 lie just outside 1..12, and the pitch comes back as it was. A target of 0
    // therefore cannot move a note.
    EXPECT_EQ(nearestnote(64, 0, rows), 64);
    EXPECT_EQ(nearestnote(64, 13, rows), 64);
}

}  // namespace

namespace {

noteset notes(std::initializer_list<int> v)
{
    noteset s;
    for (int n : v)
        s.add(n);
    return s;
}

TEST(BlueNotes, MoveTakesTheNoteOffsAlongToTheNewChannel)
{
    struct Case {
        std::string what;
        int32_t from, to;
        std::vector<Nd> expect;
    };
    // 60 on at 10 ended at 40; 64 on at 12 ended at 14; 67 is not marked
    const std::vector<Case> cases = {
        {"whole loop", 0, 96, {{10, 60, true, 5}, {12, 64, true, 5}, {14, 64, false, 5}, {20, 67, true}, {40, 60, false, 5}}},
        {"a window around the note-ons: their note-offs follow", 9, 13,
         {{10, 60, true, 5}, {12, 64, true, 5}, {14, 64, false, 5}, {20, 67, true}, {40, 60, false, 5}}},
        {"a window with nothing marked", 15, 30, {{10, 60, true}, {12, 64, true}, {14, 64, false}, {20, 67, true}, {40, 60, false}}},
    };
    // The move changes nodes in place, so every case needs a fresh list. In the second case the
    // window ends at 13, yet the note-offs at 14 and 40 change channel too; otherwise the moved
    // notes would never end on channel 5.
    for (const Case &c : cases) {
        Lst l{{10, 60, true}, {12, 64, true}, {14, 64, false}, {20, 67, true}, {40, 60, false}};
        std::vector<std::pair<int, int>> sent;
        movemarked(l.head, notes({60, 64}), c.from, c.to, 5, 96, [&](int n, int ch) { sent.emplace_back(n, ch); });
        EXPECT_EQ(l.nodes(), c.expect) << c.what;
    }
    Lst none{{10, 60, true}};
    EXPECT_EQ(movemarked(none.head, noteset{}, 0, 96, 5, 96, {}), 0);
}

TEST(BlueNotes, CopyAppendsEachNoteWithItsOwnNoteOff)
{
    Lst l{{10, 60, true}, {12, 64, true, 2}, {14, 64, false, 2}, {20, 67, true}, {40, 60, false}};
    // The caller creates the copy list and frees it at the end; copymarked only fills or empties
    // it.
    midifpointer copy = newlist();
    CopyOpts o;
    o.window = true;
    o.from = 9;
    o.to = 13;  // the note-ons only: their note-offs come along
    o.chan = 7;
    o.loop = 96;
    const chanset32 chans = copymarked(l.head, copy, notes({60, 64}), o);
    // The result names the channels the notes were taken from, 1 and 2, not the target channel 7.
    EXPECT_EQ(chans, (chanset32{1} << 1) | (chanset32{1} << 2));
    // The originals keep their places and channels, and the copies go behind the last note, so the
    // list is no longer in time order as a whole.
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{10, 60, true}, {12, 64, true, 2}, {14, 64, false, 2}, {20, 67, true},
                                          {40, 60, false}, {10, 60, true, 7}, {12, 64, true, 7}, {14, 64, false, 7},
                                          {40, 60, false, 7}}));
    // This is the closing node, not a note: the last copied note is at 40. It is parked at loop +
    // 5000 = 5096, well beyond the loop.
    EXPECT_EQ(lastnode(l.head)->miditime, 96 + 5000);
    EXPECT_EQ(listcount(copy), 4);
    // nothing marked in the range: the list stays, the copy list is emptied
    const int before = listcount(l.head);
    o.from = 50;
    o.to = 60;
    EXPECT_EQ(copymarked(l.head, copy, notes({60}), o), 0u);
    EXPECT_EQ(listcount(l.head), before);
    // The four nodes of the first copy must be gone, or a caller would take them for the result of
    // this call.
    EXPECT_EQ(listcount(copy), 0);
    freelist(copy);
}

}  // namespace
