// The harmony transforms of a stored list, on small lists built here: fitting into a chord,
// the chord-tone set, transposition, mode steps and the chromatic spread.
#include "player/Transforms.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace transforms;

// One list node as the cases write it. The channel defaults to 1, so a case names it only where it
// matters, and the defaulted comparison takes in all four fields: a note that lands on the right
// pitch but the wrong channel still fails.
struct N {
    int32_t t;
    int num;
    bool on;
    int ch = 1;
    bool operator==(const N &) const = default;
};
// Lets a failed comparison print its nodes as time, pitch, on or off and channel instead of raw
// bytes.
std::ostream &operator<<(std::ostream &o, const N &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

// Owns a linked list built from plain nodes. The destructor frees the whole chain, so copying is
// deleted: two copies would hold the same head and free it twice.
struct List {
    midifpointer head = newlist();
    explicit List(const std::vector<N> &nodes)
    {
        for (const N &n : nodes) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = int16_t(n.num);
            v.midion = n.on;
            v.midichan = uint8_t(n.ch);
            v.vol = 90;
            // The class is derived from the pitch at build time, so a case starts with the two in
            // agreement. A pitch outside the accepted range would get class 0, which is no class
            // at all.
            v.midinote = int16_t(pitchclass(n.num, 0));
            appendnode(head, v);
        }
    }
    ~List() { freelist(head); }
    List(const List &) = delete;
    std::vector<N> nodes() const
    {
        std::vector<N> v;
        // The last node, the one without a link, is the list's end mark and carries no note. The
        // walk stops before it, so an empty list gives an empty vector.
        for (midifpointer p = head; p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
    std::vector<int> classes() const
    {
        std::vector<int> v;
        for (midifpointer p = head; p->link; p = p->link)
            v.push_back(p->midinote);
        return v;
    }
};

// The keyboard voicing as the output window fills it: column 6 the lowest octave (41..52),
// each column above one octave higher; column 2 only for D, D#, E.
voicetable keyboard()
{
    voicetable t;
    for (int p = 1; p <= 12; ++p) {
        // Class 4 (F) gets the lowest note: (4 + 8) % 12 = 0 gives 41. Class 1 (D) gives 41 + 9 =
        // 50 and class 3 (E) 52. Column 3 then lies 36 above column 6, so D runs 50, 62, 74, 86
        // and the four columns together cover 41 to 88 without a gap.
        const int low = 41 + (p + 8) % 12;
        for (int c = 3; c <= 6; ++c)
            t[p][c].note = uint8_t(low + 12 * (6 - c));
    }
    // These continue the three classes one octave above column 3, for example D at 86 + 12 = 98.
    // The other classes have no note in column 2, which the flip tests depend on.
    t[1][2].note = 98;
    t[2][2].note = 99;
    t[3][2].note = 100;
    return t;
}

// The bit number is the channel number itself, so channel 1 is bit 1 and not bit 0.
constexpr chanset32 ch(int c) { return chanset32{1} << c; }
pcset classes(std::initializer_list<int> pcs)
{
    pcset s = 0;
    for (int p : pcs)
        pcAdd(s, p);
    return s;
}
// D = 1, D# = 2, E = 3, F = 4, F# = 5, G# = 7, C = 11, C# = 12.
constexpr int D = 1, E = 3, F = 4, Fs = 5, C = 11;

using Offs = std::vector<std::pair<int, int>>;
// Gives the transforms a note-off callback that writes down pitch and channel in call order. It
// keeps a reference to the vector, so the vector must outlive the callback.
edits::NoteOff recorder(Offs &offs)
{
    return [&offs](int n, int c) { offs.emplace_back(n, c); };
}

// ---------------------------------------------------------------- note classes

TEST(TransformClasses, PitchClassFromNoteNumberAndOutOfRangeKeepsOld)
{
    // Each case is note number, old class, wanted class. The class is (number + 10) % 12 + 1, so
    // 50 gives 1 and 49 gives 12. At 137 and -1 the number is out of range and the old class 5
    // comes back, while 136 is still converted.
    const std::vector<std::tuple<int, int, int>> cases = {
        {0, 5, 11}, {49, 5, 12}, {50, 5, 1}, {61, 5, 12}, {62, 5, 1}, {136, 5, 3}, {137, 5, 5}, {-1, 5, 5}};
    for (auto [num, old, want] : cases)
        EXPECT_EQ(pitchclass(num, old), want) << num;
    // Classes run from 1 to 12 with no 0, so a step has to wrap around that range. Large negative
    // steps wrap too: 3 - 15 = -12 comes out as 12.
    EXPECT_EQ(classstep(12, 1), 1);
    EXPECT_EQ(classstep(1, -1), 12);
    EXPECT_EQ(classstep(5, 12), 5);
    EXPECT_EQ(classstep(3, -15), 12);
}

// ---------------------------------------------------------------- fitting into a chord

struct ArangeCase {
    const char *name;
    std::vector<N> in;
    pcset val;
    // The modes differ in walk and search: 0 tries below before above, 1 above before below, 2
    // walks the whole list at once instead of channel by channel, and 4 begins the search two
    // semitones away.
    int mode;
    std::vector<N> want;
};

TEST(Arange, MovesEachNoteToTheNearestFreeTargetByWalkOrder)
{
    const int32_t loop = 96;
    // Two traces show the search. With D and E as targets, the first 49 takes 50; the second finds
    // 50 used and goes on to 52. At mode 4, 51 skips the D one below, finds nothing at 49 and
    // takes F at 53. The stuck note 56 is six semitones from both 50 and 62, which is out of
    // reach, and the notes after it in the same walk are then left alone even when a target is
    // close.
    const std::vector<ArangeCase> cases = {
        {"one below D moves down first onto D",
         {{0, 51, true}, {10, 51, false}}, classes({D}), 0,
         {{0, 50, true}, {10, 50, false}}},
        {"up-first walk takes the target above",
         {{0, 51, true}, {10, 51, false}}, classes({D, E}), 1,
         {{0, 52, true}, {10, 52, false}}},
        {"second note of a channel takes the next free candidate",
         {{0, 49, true}, {5, 49, true}, {10, 49, false}, {15, 49, false}}, classes({D, E}), 0,
         {{0, 50, true}, {5, 52, true}, {10, 50, false}, {15, 52, false}}},
        {"a note already on a target stays and leaves it free",
         {{0, 50, true}, {5, 51, true}, {10, 50, false}, {15, 51, false}}, classes({D}), 0,
         {{0, 50, true}, {5, 50, true}, {10, 50, false}, {15, 50, false}}},
        {"distances from 2 at mode 4: one below D goes up to F",
         {{0, 51, true}, {10, 51, false}}, classes({D, F}), 4,
         {{0, 53, true}, {10, 53, false}}},
        {"a stuck walk ends and leaves the notes behind it",
         {{0, 56, true}, {5, 51, true}, {10, 56, false}, {15, 51, false}}, classes({D}), 0,
         {{0, 56, true}, {5, 51, true}, {10, 56, false}, {15, 51, false}}},
        {"a stuck note stops only its own channel's walk",
         {{0, 56, true}, {5, 51, true, 2}, {10, 56, false}, {15, 51, false, 2}}, classes({D}), 0,
         {{0, 56, true}, {5, 50, true, 2}, {10, 56, false}, {15, 50, false, 2}}},
        {"a whole-list walk is stopped by a stuck note of any channel",
         {{0, 56, true}, {5, 51, true, 2}, {10, 56, false}, {15, 51, false, 2}}, classes({D}), 2,
         {{0, 56, true}, {5, 51, true, 2}, {10, 56, false}, {15, 51, false, 2}}},
        {"other channels, notes beyond the window and out-of-range pitches stay",
         {{0, 51, true, 3}, {60, 51, true}, {2, 101, true}, {70, 51, false}, {5, 51, false, 3}}, classes({D}), 0,
         {{0, 51, true, 3}, {60, 51, true}, {2, 101, true}, {70, 51, false}, {5, 51, false, 3}}},
        {"an empty set moves nothing and pushes a muted node a loop later",
         {{0, 51, true}, {3, 0, true}, {10, 51, false}}, 0, 0,
         {{0, 51, true}, {3 + loop, 0, true}, {10, 51, false}}},
        {"a muted node is pushed also when notes move",
         {{0, 51, true}, {3, 0, true}, {10, 51, false}}, classes({D}), 0,
         {{0, 50, true}, {3 + loop, 0, true}, {10, 50, false}}},
    };
    const voicetable t = keyboard();
    for (const ArangeCase &c : cases) {
        List l(c.in);
        ArangeOpts o;
        // Channel 3 is left out on purpose, so the case with other channels has a note that must
        // not move.
        o.chans = ch(1) | ch(2);
        o.mode = c.mode;
        o.from = 0;
        // The window ends before the loop does: a note at step 60 is inside the loop of 96 but
        // outside the window, and must stay.
        o.to = 50;
        o.loop = loop;
        Offs offs;
        arange(l.head, c.val, t, o, recorder(offs));
        EXPECT_EQ(l.nodes(), c.want) << c.name;
    }
}

TEST(Arange, MovedNoteTakesTheClassOfItsNewPitchAndSilencesTheOld)
{
    List l({{0, 51, true}, {10, 51, false}});
    ArangeOpts o;
    o.chans = ch(1);
    o.to = 50;
    o.loop = 96;
    Offs offs;
    const ArangeResult r = arange(l.head, classes({D}), keyboard(), o, recorder(offs));
    // Both nodes are counted, but only the strike counts as moved; its release is carried along
    // with it.
    EXPECT_EQ(r.nodes, 2);
    EXPECT_EQ(r.moved, 1);
    EXPECT_EQ(l.classes()[0], D);  // the note-off follows by pitch only
    // The callback gets the old pitch, 51, because that is the one still sounding. The new pitch
    // would leave the old note hanging.
    EXPECT_EQ(offs, (Offs{{51, 1}}));
}

TEST(Arange, TargetsAreTheFourOctavesAndOneBeyondEachEndWithin16To103)
{
    // The extra octaves come from the ends of the voicing: D spans 50 to 86, so 50 - 12 = 38 and
    // 86 + 12 = 98 join the set.
    const noteset t = arangetargets(classes({D, C}), keyboard());
    std::vector<int> got;
    for (int n = 0; n < 128; ++n)
        if (t.has(n))
            got.push_back(n);
    // D: 50..86 and 38, 98; C: 48..84 and 36, 96.
    EXPECT_EQ(got, (std::vector<int>{36, 38, 48, 50, 60, 62, 72, 74, 84, 86, 96, 98}));
}

// ---------------------------------------------------------------- chord-tone set

struct Lit {
    // The table holds pointers into this object's own records. A copied Lit would still point at
    // the records of the one it was copied from, so the tests build each one in place and pass its
    // address.
    Array1<keyposrec, 12> recs{};
    postable table{};
    Lit()
    {
        for (int p = 1; p <= 12; ++p)
            table[p] = &recs[p];
    }
    // Lights one class in one column and returns the object, so a chord of several notes can be
    // chained.
    Lit &show(int p, int col)
    {
        recs[p].shown[col] = true;
        return *this;
    }
};

std::vector<int> members(const noteset &s)
{
    std::vector<int> v;
    for (int n = 0; n < 128; ++n)
        if (s.has(n))
            v.push_back(n);
    return v;
}

TEST(ChordTones, KeyboardCInLowestColumnGivesEveryCFrom24To120)
{
    Lit keys;
    // One lit key is enough: C in column 6 is 48, and the set repeats it in each octave from 24 up
    // to 120. Notes 0 and 12 are also C but fall below the range.
    keys.show(C, 6);
    const voicetable t = keyboard();
    ChordTones s;
    ChordSource src;
    src.keypos = &keys.table;
    src.plonums = &t;
    setorig(s, src);
    EXPECT_EQ(members(s.orig), (std::vector<int>{24, 36, 48, 60, 72, 84, 96, 108, 120}));
    // On a first run without the loop option, all the derived sets start out equal to the chord's
    // own set.
    EXPECT_EQ(s.numsset, s.orig);
    EXPECT_EQ(s.origtmp2, s.orig);
    EXPECT_EQ(s.allnumsset, s.orig);
    EXPECT_EQ(s.globrepset, classes({C}));
}

TEST(ChordTones, FretboardReadsStrings3To6OnlyAndFallsBackToTheKeys)
{
    // The notes on strings 1 and 2 are there as traps. If they were read, 74 would put D's octaves
    // into the first case and 69 would put A's into the third, where only F# is wanted.
    voicetable frets;
    frets[D][1].note = 74;  // strings 1 and 2 are not read
    frets[D][2].note = 69;
    frets[E][4].note = 52;
    const voicetable keys = keyboard();
    struct Case {
        const char *name;
        int fretclass, string;
        bool keylit;
        std::vector<int> want;
        pcset wantclasses;
    };
    // E on string 4 is note 52, which spreads from 28 to 112; the next octave, 124, is too high.
    // In the third case string 2 yields nothing, so the lit key F# at 54 supplies the set instead.
    const std::vector<Case> cases = {
        {"D on string 1 only: nothing from the fretboard, nothing lit", D, 1, false, {}, 0},
        {"E on string 4", E, 4, false, {28, 40, 52, 64, 76, 88, 100, 112}, 0},
        {"D on string 2 only: the keyboard's F# fills in", D, 2, true, {30, 42, 54, 66, 78, 90, 102, 114}, classes({Fs})},
    };
    for (const Case &c : cases) {
        Lit fb, kb;
        fb.show(c.fretclass, c.string);
        if (c.keylit)
            kb.show(Fs, 5);
        ChordTones s;
        ChordSource src;
        src.fretpath = true;
        src.fretpos = &fb.table;
        src.lonums = &frets;
        src.keypos = &kb.table;
        src.plonums = &keys;
        setorig(s, src);
        EXPECT_EQ(members(s.orig), c.want) << c.name;
        // The class set is filled from the keyboard keys and not from the frets: E on string 4
        // leaves it empty, while the fallback to the keys records F#.
        EXPECT_EQ(s.globrepset, c.wantclasses) << c.name;
    }
}

TEST(ChordTones, OrigtmpHoldsWhatTheNewChordAddsAndLpKeepsAllnumsset)
{
    const voicetable t = keyboard();
    // The same object has to go through both calls, because the second compares the new chord with
    // the set the first one left.
    ChordTones s;
    Lit d;
    d.show(D, 5);
    ChordSource src;
    src.keypos = &d.table;
    src.plonums = &t;
    setorig(s, src);
    const noteset dset = s.orig;
    EXPECT_EQ(s.origtmp, dset);  // the first chord adds all its notes

    Lit dfs;
    dfs.show(D, 5).show(Fs, 5);
    src.keypos = &dfs.table;
    src.showloop = true;
    // D is in both chords, so just the octaves of F# count as added: 54 - 24 = 30 up to 114.
    setorig(s, src);
    EXPECT_EQ(members(s.origtmp), (std::vector<int>{30, 42, 54, 66, 78, 90, 102, 114}));
    EXPECT_EQ(s.allnumsset, dset);  // "Lp" keeps the loop's set
    EXPECT_EQ(s.globrepset, classes({D, Fs}));
}

TEST(ChordTones, AssemblyRowTakesTheLowest16From41To75ThenUpTo90)
{
    const voicetable t = keyboard();
    {
        Lit d;
        d.show(D, 4);
        ChordTones s;
        // 99 marks an untouched slot. Slots hold note minus 60, so no note can produce it.
        s.revrow.fill(99);
        ChordSource src;
        src.keypos = &d.table;
        src.plonums = &t;
        setorig(s, src);
        // 50, 62, 74 from the low range, then 86; the rest keep their values.
        EXPECT_EQ(s.revrow[16], -10);
        EXPECT_EQ(s.revrow[15], 2);
        EXPECT_EQ(s.revrow[14], 14);
        EXPECT_EQ(s.revrow[13], 26);
        EXPECT_EQ(s.revrow[12], 99);
        EXPECT_EQ(s.revrow[1], 99);
    }
    {
        Lit all;
        for (int p = 1; p <= 12; ++p)
            all.show(p, 5);
        ChordTones s;
        s.revrow.fill(99);
        ChordSource src;
        src.keypos = &all.table;
        src.plonums = &t;
        setorig(s, src);
        // With all classes lit there are 35 notes between 41 and 75 for 16 slots. The lowest
        // sixteen win, giving -19 in slot 16 up to -4 in slot 1, and no slot is left for the notes
        // above 75.
        for (int i = 16; i >= 1; --i)
            EXPECT_EQ(s.revrow[i], 41 + (16 - i) - 60) << i;  // 41..56, nothing above 75
    }
}

// ---------------------------------------------------------------- transposition and shifts

TEST(Transpose, MovesPassingNotesSilencesSoundingOnesAndKeepsOutOfRangeNotes)
{
    struct Case {
        const char *name;
        int change;
        std::vector<N> in, want;
        Offs offs;
    };
    // A note that cannot move keeps its release in place too, so the pair still matches: 120 + 12
    // = 132 is past 127 and 4 - 5 = -1 is below 1. The callback gets the old pitch of each strike
    // that moved, and nothing for releases, blocked notes or a change of zero.
    const std::vector<Case> cases = {
        {"an octave up", 12,
         {{0, 60, true}, {5, 60, false}, {0, 64, true, 10}},
         {{0, 72, true}, {5, 72, false}, {0, 64, true, 10}}, {{60, 1}}},
        {"a note that would pass 127 keeps its pitch", 12,
         {{0, 120, true}, {5, 120, false}, {0, 100, true}},
         {{0, 120, true}, {5, 120, false}, {0, 112, true}}, {{100, 1}}},
        {"a note that would reach 0 keeps its pitch", -5,
         {{0, 4, true}, {5, 4, false}, {0, 50, true}},
         {{0, 4, true}, {5, 4, false}, {0, 45, true}}, {{50, 1}}},
        {"no change moves nothing", 0, {{0, 60, true}}, {{0, 60, true}}, {}},
    };
    for (const Case &c : cases) {
        List l(c.in);
        Offs offs;
        transpose(l.head, c.change, [](const midiftype &n) { return n.midichan != 10; }, recorder(offs));
        EXPECT_EQ(l.nodes(), c.want) << c.name;
        EXPECT_EQ(offs, c.offs) << c.name;
    }
    // Twelve single steps keep the classes.
    List l({{0, 50, true}, {5, 50, false}});
    // The callback is empty here, so the pass must work without one. After twelve steps the pitch
    // is an octave higher and the class has gone once round, back to D; a class that failed to
    // wrap from 12 to 1 would show up here.
    for (int i = 0; i < 12; ++i)
        transpose(l.head, 1, [](const midiftype &) { return true; }, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{0, 62, true}, {5, 62, false}}));
    EXPECT_EQ(l.classes(), (std::vector<int>{D, D}));
}

TEST(ReplacePasses, ReclassPushesMutedAndSemitoneShiftMovesBothEnds)
{
    List l({{0, 49, true}, {3, 0, true}, {5, 49, false}, {200, 60, true}});
    // Overwriting the classes with 7, which fits none of these pitches, shows which nodes the pass
    // really recomputes.
    for (midifpointer p = l.head; p->link; p = p->link)
        p->midinote = 7;
    EXPECT_EQ(reclass(l.head, 96, true), 1);
    EXPECT_EQ(l.classes(), (std::vector<int>{12, 11, 12, 7}));  // beyond the loop keeps its class
    // The muted node, pitch 0, moves one loop later: 3 + 96 = 99. It still gets a class, 11, since
    // pitch 0 is a C.
    EXPECT_EQ(l.nodes()[1].t, 99);

    List s({{0, 50, true}, {5, 50, false}, {0, 60, true, 2}});
    // True shifts down and false shifts up. Going down from 50 takes the class from 1 round to 12,
    // and two shifts up then bring it to 2 at pitch 51.
    semitoneshift(s.head, true, [](const midiftype &n) { return n.midichan == 1; });
    EXPECT_EQ(s.nodes(), (std::vector<N>{{0, 49, true}, {5, 49, false}, {0, 60, true, 2}}));
    EXPECT_EQ(s.classes()[0], 12);
    semitoneshift(s.head, false, [](const midiftype &n) { return n.midichan == 1; });
    semitoneshift(s.head, false, [](const midiftype &n) { return n.midichan == 1; });
    EXPECT_EQ(s.nodes(), (std::vector<N>{{0, 51, true}, {5, 51, false}, {0, 60, true, 2}}));
    EXPECT_EQ(s.classes()[0], 2);
}

// ---------------------------------------------------------------- mode step

TEST(ModeStep, StepsSelectedNotesByOneAndRecordsTheSectionClasses)
{
    struct Case {
        const char *name;
        int d;
        bool playchan;
        std::vector<N> in, want;
        Offs offs;
    };
    // The callback hears the old pitch, as with transposition. At 127 there is no room above, so
    // the strike and its release both stay and nothing is silenced.
    const std::vector<Case> cases = {
        {"up: C# becomes D, its note-off follows", 1, false,
         {{0, 61, true}, {5, 61, false}},
         {{0, 62, true}, {5, 62, false}}, {{61, 1}}},
        {"down", -1, false,
         {{0, 62, true}, {5, 62, false}},
         {{0, 61, true}, {5, 61, false}}, {{62, 1}}},
        {"channel 10 stays with all channels", 1, false,
         {{0, 61, true, 10}, {5, 61, false, 10}},
         {{0, 61, true, 10}, {5, 61, false, 10}}, {}},
        {"channel 10 steps when a play channel is chosen", 1, true,
         {{0, 61, true, 10}, {5, 61, false, 10}},
         {{0, 62, true, 10}, {5, 62, false, 10}}, {{61, 10}}},
        {"a note at 127 stays with its note-off", 1, false,
         {{0, 127, true}, {5, 127, false}},
         {{0, 127, true}, {5, 127, false}}, {}},
        {"outside the window and unselected channels stay", 1, false,
         {{60, 61, true}, {0, 61, true, 3}},
         {{60, 61, true}, {0, 61, true, 3}}, {}},
    };
    for (const Case &c : cases) {
        List l(c.in);
        ModeStepOpts o;
        o.d = c.d;
        o.from = 0;
        o.to = 50;
        o.playchan = c.playchan;
        // Channel 10 is selected in each case, so what holds it back is the missing play channel
        // and not the channel set.
        o.chans = ch(1) | ch(10);
        lpsettable lp{};
        Offs offs;
        modestep(l.head, o, lp, recorder(offs));
        EXPECT_EQ(l.nodes(), c.want) << c.name;
        EXPECT_EQ(offs, c.offs) << c.name;
    }
    List l({{0, 61, true}, {5, 61, false}});
    ModeStepOpts o;
    o.to = 50;
    o.chans = ch(1);
    o.atloop = 2;
    lpsettable lp{};
    // E is a leftover that the step must replace. What gets recorded is class 12, the C# of pitch
    // 61 before it moved, and not the D it becomes.
    lp[2] = classes({E});
    modestep(l.head, o, lp, {});
    EXPECT_EQ(lp[2], classes({12}));  // the section's class before the step, the old one cleared
    EXPECT_EQ(l.classes(), (std::vector<int>{D, D}));
    // An index past the end of the table must not stop the step itself: the notes go on from 62 to
    // 63.
    o.atloop = 20;  // above the table: nothing recorded or cleared, the step still runs
    modestep(l.head, o, lp, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{0, 63, true}, {5, 63, false}}));
}

TEST(ModeStep, ReplaceFormWithVcOnlyStepsOnlyChosenNotesAndAddsTheirNewPitch)
{
    List l({{0, 60, true}, {0, 64, true}, {5, 60, false}, {5, 64, false}});
    // The set holds 60 alone, so 64 stays although its channel and time are selected as well.
    noteset vc;
    vc.add(60);
    ModeStepOpts o;
    o.to = 50;
    o.chans = ch(1);
    o.withreplace = true;
    o.vconly = true;
    o.vcset = &vc;
    lpsettable lp{};
    modestep(l.head, o, lp, {});
    EXPECT_EQ(l.nodes(), (std::vector<N>{{0, 61, true}, {0, 64, true}, {5, 61, false}, {5, 64, false}}));
    // The pass also writes to the caller's set. Without 61 in it, another step with the same set
    // would pass over the note it has just moved.
    EXPECT_TRUE(vc.has(61));
    EXPECT_FALSE(vc.has(64));
}

// ---------------------------------------------------------------- chromatic spread

TEST(ChromaticSpread, HandsOutTheClassesInListOrderNearEachNote)
{
    struct Case {
        const char *name;
        bool up, inner;
        std::vector<N> in, want;
    };
    // The class comes from the position in the list, the octave from the old pitch. Going up, four
    // notes get D, D#, E and F; all four lie in 41 to 52, so they read column 6 and the last lands
    // on 41. Going down starts at C#, then C: 62 lies in column 5, so it becomes 60. Outside the
    // columns the nearest one is shifted: 90 gives 86 + 12 = 98, or plain 86 on the inner run, and
    // 30 gives 50 - 12 = 38.
    const std::vector<Case> cases = {
        {"up from D over four lowest-octave notes", true, false,
         {{0, 50, true}, {1, 45, true}, {2, 48, true}, {3, 52, true}},
         {{0, 50, true}, {1, 51, true}, {2, 52, true}, {3, 41, true}}},
        {"down from C#", false, false,
         {{0, 50, true}, {1, 62, true}},
         {{0, 49, true}, {1, 60, true}}},
        {"above 88: the top column and an octave more", true, false,
         {{0, 90, true}}, {{0, 98, true}}},
        {"above 88 on the second run: one column further in", true, true,
         {{0, 90, true}}, {{0, 86, true}}},
        {"below 41: the lowest column an octave down", true, false,
         {{0, 30, true}}, {{0, 38, true}}},
        {"note-offs follow; channel 10 and other channels stay", true, false,
         {{0, 55, true}, {0, 55, true, 10}, {0, 55, true, 3}, {4, 55, false}},
         {{0, 62, true}, {0, 55, true, 10}, {0, 55, true, 3}, {4, 62, false}}},
    };
    const voicetable t = keyboard();
    for (const Case &c : cases) {
        List l(c.in);
        SpreadOpts o;
        o.up = c.up;
        o.inner = c.inner;
        o.chans = ch(1) | ch(10);
        o.loop = 96;
        chromaticspread(l.head, t, o, {});
        EXPECT_EQ(l.nodes(), c.want) << c.name;
    }
}

// ---------------------------------------------------------------- negative harmony and mirror

TEST(NegativeHarmony, MapForEveryKeyIsAPairingOfTheClasses)
{
    // Entry 0 is padding, since classes start at 1. In key C a class and its partner add up to 5
    // or 17, so C (11) pairs with G (6) and D (1) with F (4).
    EXPECT_EQ(negh(0), (neghtable{0, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5}));
    for (int idd = 0; idd < 12; ++idd) {
        const neghtable t = negh(idd);
        for (int k = 1; k <= 12; ++k) {
            // The range is asserted first because the entry is used as an index just below; a bad
            // value has to end the test before that lookup.
            ASSERT_GE(t[k], 1) << idd;
            ASSERT_LE(t[k], 12) << idd;
            EXPECT_EQ(t[t[k]], k) << "key " << idd << " class " << k;  // flipping twice is no change
        }
    }
    EXPECT_EQ(negh(1)[1], 6);  // key C#: D flips to F#
}

TEST(NegativeHarmony, FlipOneWholeAndPartialForKeyC)
{
    struct Case {
        const char *name;
        bool partial;
        std::vector<N> in, want;
        std::vector<int> classes;
    };
    // In the whole flip, 60 is C in column 5 and becomes G in column 5, 55. The pitch 30 is not in
    // the voicing, so its partner C# is taken from column 4, 73. The partial flip instead sees 30
    // as F# in column 6, an octave down, and gives C# the same place: 49 - 12 = 37. For 98, D in
    // column 2, the partner F has no column 2, so 65 from column 4 is used.
    const std::vector<Case> cases = {
        {"whole: exact keyboard notes keep their column, others go to column 4", false,
         {{0, 60, true}, {0, 64, true}, {0, 30, true}, {5, 60, false}},
         {{0, 55, true}, {0, 63, true}, {0, 73, true}, {5, 55, false}}, {6, 2, 12, 6}},
        {"partial: the first matched column and octave carry over", true,
         {{0, 60, true}, {0, 30, true}, {5, 60, false}},
         {{0, 55, true}, {0, 37, true}, {5, 55, false}}, {6, 12, 6}},
        {"whole: a column-2 note whose mirror has no column 2 goes to column 4", false,
         {{0, 98, true}}, {{0, 65, true}}, {4}},
        {"notes 0, 12 and 24 match no padding entry", true,
         {{0, 12, true}}, {{0, 12, true}}, {11}},
        {"other channels stay", false, {{0, 60, true, 2}}, {{0, 60, true, 2}}, {11}},
    };
    const voicetable t = keyboard();
    auto pass = [](const midiftype &n) { return n.midichan == 1; };
    for (const Case &c : cases) {
        List l(c.in);
        flipclasses(l.head, t, pass);
        negflip(l.head, t, negh(0), c.partial, pass);
        EXPECT_EQ(l.nodes(), c.want) << c.name;
        EXPECT_EQ(l.classes(), c.classes) << c.name;
    }
}

TEST(Mirror, FlipTwoAroundTheKeysAxis)
{
    const voicetable t = keyboard();
    // The axis is the note one whole tone above the key, read from column 4: D at 74 for key C, E
    // at 76 for key D. The last argument is added on top in semitones.
    EXPECT_EQ(axisnote(t, 0, 0), 74);
    EXPECT_EQ(axisnote(t, 2, 12), 76 + 12);
    struct Case {
        const char *name;
        bool keep;
        int axis;
        std::vector<N> in, want;
    };
    // A mirrored pitch is twice the axis minus the note: 148 - 60 = 88. Kept within an octave it
    // drops by 24 to 64, close to where it began; folded, 88 stands, but 148 - 50 = 98 drops to
    // 86. The limits are tested before any folding: 254 - 125 = 129 leaves the note alone although
    // an octave lower would fit.
    const std::vector<Case> cases = {
        {"kept within an octave", true, 74, {{0, 60, true}, {0, 74, true}, {5, 60, false}},
         {{0, 64, true}, {0, 74, true}, {5, 64, false}}},
        {"folded below 89", false, 74, {{0, 60, true}, {0, 50, true}}, {{0, 88, true}, {0, 86, true}}},
        {"a mirror beyond 127 leaves the note", true, 127, {{0, 125, true}, {0, 126, true}},
         {{0, 125, true}, {0, 126, true}}},
        {"a mirror below 1 leaves the note", false, 2, {{0, 60, true}}, {{0, 60, true}}},
    };
    for (const Case &c : cases) {
        List l(c.in);
        mirror(l.head, c.axis, c.keep, [](const midiftype &) { return true; });
        EXPECT_EQ(l.nodes(), c.want) << c.name;
    }
}

}  // namespace
