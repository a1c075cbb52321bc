// Rewriting the player's channel notes to the fretboard's chord: by class onto the chord, by
// dealing out the marked cells' notes (Player 1), by note onto the marked notes (Player 2).
#include "FbFixture.h"

#include "fretboard/FretReplace.h"
#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player2/ZPlayerUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace fretreplace;
using Sent = std::vector<Bytes>;

// Voicing entries 3..6 an octave apart, as the keyboard lays them out (A: 81, 69, 57, 45).
voicetable octaves()
{
    voicetable t;
    for (int p = 1; p <= 12; ++p)
        for (int c = 3; c <= 6; ++c)
            t[p][c].note = uint8_t(41 + (p + 8) % 12 + 12 * (6 - c));
    return t;
}

struct Nd {
    int32_t t;
    int num;
    bool on;
    int ch = 1;
    bool operator==(const Nd &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Nd &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

struct Lst {
    midifpointer head = newlist();
    explicit Lst(std::initializer_list<Nd> nodes)
    {
        for (const Nd &n : nodes) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = int16_t(n.num);
            v.midion = n.on;
            v.midichan = uint8_t(n.ch);
            v.midinote = int16_t(noteClass(n.num));
            appendnode(head, v);
        }
    }
    ~Lst() { freelist(head); }
    Lst(const Lst &) = delete;
    std::vector<Nd> nodes() const
    {
        std::vector<Nd> v;
        for (midifpointer p = head; p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
};

Marked marked(std::initializer_list<int> notes)
{
    Marked m;
    for (int n : notes) {
        m.notes.add(n);
        m.cls[size_t(n)] = uint8_t(noteClass(n));
        m.any = true;
    }
    return m;
}

constexpr chanset32 chans(std::initializer_list<int> cs)
{
    chanset32 s = 0;
    for (int c : cs)
        s |= chanset32{1} << c;
    return s;
}

TEST(FretReplace, EntryRuleTakesTheNearestVoicingNoteElseAnOctaveBeyondTheEnds)
{
    voicetable t = octaves();
    // Class E with entries 96, 80, 64, 48: nothing within 6 of 72.
    t[E][3].note = 96;
    t[E][4].note = 80;
    t[E][5].note = 64;
    t[E][6].note = 48;
    struct Case {
        int x, j, want;
    };
    const Case cases[] = {
        {75, D, 74},   // D: 86, 74, 62, 50
        {68, D, 74},   // a tie of 6: the lower entry number
        {100, D, 98},  // above 88: entry 3 an octave up
        {30, D, 38},   // below 41: entry 6 an octave down
        {72, E, 64},   // between, nothing near: entry 5
    };
    for (const Case &c : cases)
        EXPECT_EQ(entrynote(c.x, c.j, t), c.want) << c.x;
}

TEST(FretReplace, ClassMappingGivesEachReplacedClassTheNextFreeChordTone)
{
    const voicetable t = octaves();
    struct Case {
        const char *what;
        pcset chord;
        std::vector<Nd> want;
    };
    // Channel 1 plays E 64, F 65, G 67 (with E's note-off); channel 3 is muted; channel 2 is
    // not selected.
    const std::vector<Case> cases = {
        {"tones reused cyclically: E to D, F to A, G to D again", classes({D, A}),
         {{0, 62, true}, {0, 69, true}, {0, 62, true}, {5, 62, false}, {0, 64, true, 3}, {0, 65, true, 2}}},
        {"every playing class already in the chord: nothing moves", classes({E, F, G}),
         {{0, 64, true}, {0, 65, true}, {0, 67, true}, {5, 64, false}, {0, 64, true, 3}, {0, 65, true, 2}}},
        {"an empty chord leaves every class without a target", 0,
         {{0, 64, true}, {0, 65, true}, {0, 67, true}, {5, 64, false}, {0, 64, true, 3}, {0, 65, true, 2}}},
    };
    for (const Case &c : cases) {
        Lst l({{0, 64, true}, {0, 65, true}, {0, 67, true}, {5, 64, false}, {0, 64, true, 3}, {0, 65, true, 2}});
        std::vector<std::pair<int, int>> offs;
        classmap(l.head, c.chord, chans({1, 3}), 3, t, [&](int n, int ch) { offs.emplace_back(n, ch); });
        EXPECT_EQ(l.nodes(), c.want) << c.what;
        const size_t moved = c.chord == classes({D, A}) ? 4 : 0;
        EXPECT_EQ(offs.size(), moved) << c.what;
    }
}

TEST(FretReplace, DealOutGivesEachChannelsNoteOffsTheSamePitchesAsItsNoteOns)
{
    const Marked m = marked({50, 57, 62});
    Lst l({{0, 40, true}, {1, 41, true}, {2, 42, true}, {3, 43, true}, {4, 40, false}, {5, 41, false},
           {6, 42, false}, {7, 43, false}, {0, 44, true, 2}, {9, 44, false, 2}, {100, 45, true}});
    dealout(l.head, m, chans({1, 2}), [](const midiftype &n) { return n.miditime <= 50; }, nullptr);
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{0, 50, true}, {1, 57, true}, {2, 62, true}, {3, 50, true},
                                          {4, 50, false}, {5, 57, false}, {6, 62, false}, {7, 50, false},
                                          {0, 50, true, 2}, {9, 50, false, 2}, {100, 45, true}}));
    // The class is the marked cell's.
    EXPECT_EQ(l.head->link->midinote, A);
}

TEST(FretReplace, PlayerTwoMovesTheNotesOffTheMarksOntoTheFreeMarkedNotes)
{
    const Marked m = marked({62, 64, 69});
    // Channel 1 plays 60 and 64; 72 on the muted channel 4 is neither counted nor moved.
    Lst l({{0, 60, true}, {0, 64, true}, {10, 60, false}, {0, 72, true, 4}, {0, 67, true, 2}});
    notemap(l.head, m, chans({1, 4}), 4, nullptr);
    EXPECT_EQ(l.nodes(), (std::vector<Nd>{{0, 62, true}, {0, 64, true}, {10, 62, false}, {0, 72, true, 4},
                                          {0, 67, true, 2}}));
}

// ------------------------------------------------------------------ on the window

class AllChannelTest : public FretboardTest {};

TEST_F(AllChannelTest, ReplaceRewritesPlayerOnesChannelsAndReleasesTheOldNotes)
{
    playMain({{0, 64, 1, 1}, {10, 64, 0, 1}, {0, 66, 1, 2}}, 100);
    for (midifpointer p = mainst; p->link; p = p->link)
        p->midinote = int16_t(noteClass(p->midinum));
    mp->chanset = chans({1, 2});
    mp->loopfromvar = 0;
    mp->looptovar = 100;
    gg->gmr2set = classes({D});
    mp->mainnotes.strike(64, 90, 1);  // the loop sounds its notes
    mp->mainnotes.strike(66, 90, 2);
    mem->clearSent();
    gg->AllChannel();
    // No marks: E and F# both take D, on its voicing note nearest each.
    const int d = [] {
        int best = 0;
        for (int e = 3; e <= 6; ++e)
            if (std::abs(LayoutForm->lonums[D][e].note - 64) < std::abs(best - 64))
                best = LayoutForm->lonums[D][e].note;
        return best;
    }();
    EXPECT_EQ(mainst->midinum, d);
    EXPECT_EQ(mainst->link->midinum, d);
    EXPECT_EQ(mainst->midinote, D);
    EXPECT_EQ(sent(), (Sent{off(1, 64), off(2, 66)})) << "each sounding note ends once, through the loop's record";
    EXPECT_EQ(snapshot(), (std::vector<int>{64, 64, 66})) << "the undo snapshot before the change";
    EXPECT_EQ(ClockHold::depth(), 0);

    // Marks: the marked cell's note is dealt to both ends of the note.
    fretpos[A]->marked[2] = true;
    const int a = LayoutForm->lonums[A][2].note + gg->moct;
    gg->AllChannel();
    EXPECT_EQ(mainst->midinum, a);
    EXPECT_EQ(mainst->link->midinum, a);
    EXPECT_EQ(mainst->link->link->midinum, a);

    // Nothing plays: nothing changes.
    storeplay = false;
    fretpos[A]->marked[2] = false;
    gg->gmr2set = classes({E});
    gg->AllChannel();
    EXPECT_EQ(mainst->midinum, a);
}

}  // namespace
