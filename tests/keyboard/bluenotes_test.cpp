// The commands on the blue (marked) notes: "Chan Arrange" (rotation, channel ring, random
// spread), "Move", "Copy", the time arrows, and the channel sort behind "Single R/L Clk Edit"
// and the player's "Repl Tm/Vc"; as list functions and through the window's handlers.
#include "KbFixture.h"

#include "common/WireModel.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/KbBlue.h"
#include "keyboard/KbCommands.h"
#include "keyboard/OnPointControls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <bitset>
#include <cstdlib>

#include <string>

namespace {

struct Nt {
    int t, num;
    bool on;
    int ch = 1;
    bool operator==(const Nt &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Nt &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

// A list owned by the test.
struct L {
    midifpointer head = newlist();
    explicit L(std::initializer_list<Nt> nodes)
    {
        for (const Nt &n : nodes) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = static_cast<int16_t>(n.num);
            v.midion = n.on;
            v.midichan = static_cast<uint8_t>(n.ch);
            appendnode(head, v);
        }
    }
    ~L() { freelist(head); }
    std::vector<Nt> nodes() const
    {
        std::vector<Nt> v;
        for (midifpointer p = head; p && p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
};

std::vector<Nt> listof(midifpointer head)
{
    std::vector<Nt> v;
    for (midifpointer p = head; p && p->link; p = p->link)
        v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
    return v;
}

kbcmd::Rows tableRows()
{
    return [](int pc, int row) { return TPianoGraph::rownote(pc, row); };
}

// Marks (or shows) the key that sounds note n (octaves 3..6).
void mark(int n, bool shown = false)
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (TPianoGraph::rownote(p, r) + PianoGraph->moct == n) {
                (shown ? keypos[p]->shown : keypos[p]->marked)[r] = true;
                return;
            }
    FAIL() << "no key for " << n;
}

using Sent = std::vector<std::pair<int, int>>;

constexpr chanset32 ch(int c) { return chanset32{1} << c; }

// ------------------------------------------------------------------ list functions

class BlueList : public KeyboardTest {};

TEST_F(BlueList, RotationMovesEachMarkedPitchOnItsChannelWithItsNoteOff)
{
    struct Case {
        const char *name;
        int step;
        kbcmd::Window w;
        std::vector<Nt> want;
    };
    const Case cases[] = {
        {"one place", 1, {0, 96, false, 96},
         {{0, 64, true}, {5, 64, false}, {10, 67, true}, {15, 67, false}, {20, 60, true}, {25, 60, false},
          {30, 62, true}, {35, 62, false}, {40, 60, true, 2}, {45, 60, false, 2}}},
        {"two places", 2, {0, 96, false, 96},
         {{0, 67, true}, {5, 67, false}, {10, 60, true}, {15, 60, false}, {20, 64, true}, {25, 64, false},
          {30, 62, true}, {35, 62, false}, {40, 60, true, 2}, {45, 60, false, 2}}},
        {"window 10..20", 1, {10, 20, false, 96},
         {{0, 60, true}, {5, 60, false}, {10, 67, true}, {15, 67, false}, {20, 60, true}, {25, 60, false},
          {30, 62, true}, {35, 62, false}, {40, 60, true, 2}, {45, 60, false, 2}}},
    };
    for (const Case &c : cases) {
        // channel 2 is not chosen, 62 is not marked
        L l{{0, 60, true}, {5, 60, false}, {10, 64, true}, {15, 64, false}, {20, 67, true}, {25, 67, false},
            {30, 62, true}, {35, 62, false}, {40, 60, true, 2}, {45, 60, false, 2}};
        const int changed = kbcmd::arrangepitches(l.head, {60, 64, 67}, c.step, ch(1), c.w, tableRows(), {});
        EXPECT_EQ(l.nodes(), c.want) << c.name;
        EXPECT_EQ(changed, c.name[0] == 'w' ? 2 : 3) << c.name;
    }
    // The label and the capture go with the new pitch; a selection mark is needed when filtered.
    L l{{0, 60, true}, {5, 60, false}, {10, 64, true}, {15, 64, false}};
    l.head->link->link->proll = true;
    kbcmd::Window w{0, 96, true, 96};
    kbcmd::arrangepitches(l.head, {60, 64}, 1, ch(1), w, tableRows(), {});
    EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, 60, true}, {5, 60, false}, {10, 60, true}, {15, 60, false}}));
    EXPECT_EQ(l.head->link->link->midinote, C);
    EXPECT_EQ(l.head->link->link->tmpnum, 60);
    // Fewer than two rotation notes: nothing.
    EXPECT_EQ(kbcmd::arrangepitches(l.head, {60}, 1, ch(1), {0, 96, false, 96}, tableRows(), {}), 0);
}

TEST_F(BlueList, RotatedNotesOutsideTheRowsTakeTheirClassTwoOctavesOff)
{
    // 24 and 26 lie below what the rows reach with an octave; two octaves off they are C and D.
    EXPECT_EQ(kbcmd::rotatedclass(24, tableRows()), C);
    EXPECT_EQ(kbcmd::rotatedclass(26, tableRows()), D);
    EXPECT_EQ(kbcmd::rotatedclass(62, tableRows()), D);
    EXPECT_EQ(kbcmd::rotatedclass(5, tableRows()), 0);
}

TEST_F(BlueList, ChannelRingLeavesOutTenAndWraps)
{
    const std::pair<int, int> ring[] = {{1, 0}, {9, 8}, {10, -1}, {11, 9}, {16, 14}, {0, -1}, {17, -1}};
    for (auto [c, pos] : ring)
        EXPECT_EQ(kbcmd::ringpos(c), pos) << c;
    EXPECT_EQ(kbcmd::ringchan(15), 1);
    EXPECT_EQ(kbcmd::ringchan(9), 11);

    L l{{0, 60, true, 16}, {5, 60, false, 16}, {10, 62, true, 9}, {15, 62, false, 9}, {20, 64, true, 10},
        {25, 64, false, 10}, {30, 65, true, 3}, {35, 65, false, 3}};
    l.head->link->link->link->link->link->link->miditime = 200;  // channel 3 beyond the window
    l.head->link->link->link->link->link->link->link->miditime = 205;
    std::vector<int> heard;
    std::vector<uint8_t> cintar(8, 0);
    const int moved = kbcmd::arrangechans(l.head, 1, {0, 96, false, 96}, {}, [&](int c) { heard.push_back(c); },
                                          &cintar, 7);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, 60, true, 1}, {5, 60, false, 1}, {10, 62, true, 11}, {15, 62, false, 11},
                                          {20, 64, true, 10}, {25, 64, false, 10}, {200, 65, true, 3},
                                          {205, 65, false, 3}}));
    EXPECT_EQ(heard, (std::vector<int>{1, 11}));
    // counted: every node at or before the loop off channel 10 (0, 1 on 16; 2, 3 on 9)
    EXPECT_EQ(cintar, (std::vector<uint8_t>{1, 0, 11, 0, 0, 0, 0, 0}));
}

TEST_F(BlueList, SpreadTakesTwoEntriesInTurnAndMoreAtRandom)
{
    L l{{0, 50, true}, {5, 50, false}, {10, 52, true}, {15, 52, false}, {20, 54, true}, {25, 54, false}};
    int16_t ct = -1;
    kbcmd::distribute(l.head, {60, 64}, ch(1), {0, 96, false, 96}, ct, {}, {});
    EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, 60, true}, {5, 60, false}, {10, 64, true}, {15, 64, false},
                                          {20, 60, true}, {25, 60, false}}));
    EXPECT_EQ(ct, 0);
    // The next click goes on from where this one stopped.
    kbcmd::distribute(l.head, {60, 64}, ch(1), {0, 96, false, 96}, ct, {}, {});
    EXPECT_EQ(l.head->midinum, 64);
    EXPECT_EQ(l.head->link->link->midinum, 60);
    // Three entries: the drawn index, each note afresh.
    std::vector<int> draws{2, 0, 1};
    size_t k = 0;
    kbcmd::distribute(l.head, {60, 64, 67}, ch(1), {0, 96, false, 96}, ct, [&](int n) {
        EXPECT_EQ(n, 3);
        return draws[k++];
    }, {});
    EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, 67, true}, {5, 67, false}, {10, 60, true}, {15, 60, false},
                                          {20, 64, true}, {25, 64, false}}));
    // An empty pool changes nothing and draws nothing.
    const std::vector<Nt> before = l.nodes();
    EXPECT_EQ(kbcmd::distribute(l.head, {}, ch(1), {0, 96, false, 96}, ct, [](int) -> int { throw 1; }, {}), 0);
    EXPECT_EQ(l.nodes(), before);
}

TEST_F(BlueList, TimeStepsWrapAtTheLoopEnds)
{
    struct Case {
        int t;
        bool up;
        int want;
    };
    const Case cases[] = {{1, false, 96}, {96, true, 1}, {50, true, 51}, {50, false, 49}};
    for (const Case &c : cases) {
        L l{{c.t, 60, true}};
        l.head->midimove = true;
        kbcmd::timestep(l.head, notes({60}), ch(1), 0, false, c.up, 96);
        EXPECT_EQ(l.head->miditime, c.want) << c.t << (c.up ? " up" : " down");
    }
    // Unmarked, another pitch, a Mix-kept channel, an unselected node, or no loop: nothing moves.
    L l{{10, 60, true}, {10, 62, true}, {10, 60, true, 2}, {10, 60, true, 3}};
    for (midifpointer n : edits::ListRange{l.head})
        n->midimove = n->proll = true;
    l.head->midimove = false;
    l.head->link->link->link->proll = false;
    EXPECT_EQ(kbcmd::timestep(l.head, notes({60}), ch(1) | ch(2) | ch(3), ch(2), true, true, 96), 0);
    l.head->link->link->link->proll = true;
    EXPECT_EQ(kbcmd::timestep(l.head, notes({60}), ch(1) | ch(2) | ch(3), ch(2), true, true, 0), 0);
    EXPECT_EQ(kbcmd::timestep(l.head, notes({60}), ch(1) | ch(2) | ch(3), ch(2), true, true, 96), 1);
    EXPECT_EQ(l.head->link->link->link->miditime, 11);
}

TEST_F(BlueList, MarkingForTheArrowsAndTheNoteOffsNearThePlayPosition)
{
    L l{{0, 60, true}, {10, 60, false}, {50, 60, true, 2}, {60, 62, false}};
    for (midifpointer n : edits::ListRange{l.head})
        n->midimove = true;
    kbcmd::timemark(l.head, notes({60}), ch(1) | ch(2), true, 0, 20);
    std::vector<bool> marks;
    for (midifpointer n : edits::ListRange{l.head})
        marks.push_back(n->midimove);
    // out of the window a stale mark goes too
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false, false}));
    kbcmd::timemark(l.head, notes({60}), ch(2), false, 0, 20);
    EXPECT_TRUE(l.head->link->link->midimove);
    EXPECT_FALSE(l.head->midimove);

    Sent sent;
    kbcmd::offsnear(l.head, 50, 0, false, [&](int n, int c) { sent.emplace_back(n, c); });
    EXPECT_EQ(sent, (Sent{{62, 1}}));
    sent.clear();
    kbcmd::offsnear(l.head, 0, 0, false, [&](int n, int c) { sent.emplace_back(n, c); });
    EXPECT_EQ(sent, (Sent{{60, 1}}));
}

// ------------------------------------------------------------------ the window's handlers

class BlueNoteCommands : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        kbblue::state() = KbBlueState{};
        pg->numsset.clear();
        pg->ct = -1;
        pg->firstmove = false;
        pg->frststrch = false;
        mp->repeatcnt2 = 0;
        kbonpoint::cmdcontrols().MCCSpin->setValue(1);
        keepcop2 = mp->mfcop2st;
        keepcop = mp->mfcopst;
        mp->mfcop2st = nullptr;
        mp->mfcopst = newlist();
        mp->chanscopied = 0;
    }
    void TearDown() override
    {
        freelist(mp->mfcop2st);
        freelist(mp->mfcopst);
        mp->mfcop2st = keepcop2;
        mp->mfcopst = keepcop;
        pg->Chnonpnt->setChecked(false);
        KeyboardTest::TearDown();
    }
    // The messages before the all-notes-off sweep that ends "Chan Arrange".
    std::vector<Bytes> beforeSweep()
    {
        std::vector<Bytes> all = sent();
        const size_t sweep = 1515;
        if (all.size() < sweep)
            return all;
        EXPECT_EQ(all.back(), (Bytes{0x8F, 120, 0}));  // the sweep's last note-off
        all.resize(all.size() - sweep);
        return all;
    }
    midifpointer keepcop2 = nullptr, keepcop = nullptr;
};

TEST_F(BlueNoteCommands, ChanArrangeLeftClickRotatesTheMarkedPitchesMoreEachClick)
{
    playMain({{0, 60, 1}, {5, 60, 0}, {10, 64, 1}, {15, 64, 0}, {20, 67, 1}, {25, 67, 0}}, 96);
    mp->chanset = ch(1);
    for (int n : {60, 64, 67})
        mark(n);
    mp->mainnotes.strike(60, 90, 1);  // the loop sounds its first note
    mem->clearSent();
    kbblue::controls().ArrangeVc->Click();
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 64, true}, {5, 64, false}, {10, 67, true}, {15, 67, false},
                                               {20, 60, true}, {25, 60, false}}));
    EXPECT_EQ(kbblue::state().chanarvar, 1);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(listof(pg->mfcop2st).front(), (Nt{0, 60, true}));  // the snapshot before the edit
    // The search for each note-off ends every note-on of the old pitch on the way, through the
    // loop's record: the sounding note once, the others, which nothing sounds, not at all; then
    // all notes off.
    EXPECT_EQ(beforeSweep(), (std::vector<Bytes>{{0x80, 60, 0}}));
    mem->clearSent();
    kbblue::ArrangeVcClick(*pg);  // two places on: 64 -> 60, 67 -> 64, 60 -> 67
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 60, true}, {5, 60, false}, {10, 64, true}, {15, 64, false},
                                               {20, 67, true}, {25, 67, false}}));
    // A drag-selected key range keeps only the marks inside it: one note left, nothing turns.
    pg->numsset = notes({60});
    kbblue::ArrangeVcClick(*pg);
    EXPECT_EQ(mainst->midinum, 60);
    EXPECT_EQ(kbblue::state().chanarvar, 3);
    // The Assembly window's drags reach the same command.
    pg->numsset.clear();
    SessionForm->kbarrange();
    EXPECT_EQ(kbblue::state().chanarvar, 4);
    EXPECT_EQ(mainst->midinum, 64);  // 60 four places on among three
}

TEST_F(BlueNoteCommands, ChanArrangeRightClickRingsTheChannelsAndMiddleClickSpreadsThePitches)
{
    playMain({{0, 60, 1}, {5, 60, 0}, {10, 62, 1}, {15, 62, 0}}, 96);
    mainst->midichan = mainst->link->midichan = 16;
    mainst->link->link->midichan = mainst->link->link->link->midichan = 10;
    const chanset32 keepmix = voiceinfo->mixchns;
    voiceinfo->mixchns = 0;
    // Nothing plays: only the arpeggiators would take the click.
    storeplay = false;
    kbblue::ArrangeVcMouseUp(*pg, mbRight);
    EXPECT_EQ(mainst->midichan, 16);
    storeplay = true;
    kbblue::ArrangeVcMouseUp(*pg, mbRight);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 60, true, 1}, {5, 60, false, 1}, {10, 62, true, 10},
                                               {15, 62, false, 10}}));
    EXPECT_TRUE(chanHas(voiceinfo->mixchns, 1));
    voiceinfo->mixchns = keepmix;

    // Middle: two marked notes taken in turn by every note-on of the chosen channels.
    mainst->midichan = mainst->link->midichan = 1;
    mainst->link->link->midichan = mainst->link->link->link->midichan = 1;
    mp->chanset = ch(1);
    mark(64);
    mark(67);
    kbblue::ArrangeVcMouseUp(*pg, mbMiddle);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 64, true}, {5, 64, false}, {10, 67, true}, {15, 67, false}}));
    // No marked key: nothing changes, nothing breaks.
    for (int p = 1; p <= 12; ++p)
        for (int r = 1; r <= 6; ++r)
            keypos[p]->marked[r] = false;
    kbblue::ArrangeVcMouseUp(*pg, mbMiddle);
    EXPECT_EQ(mainst->midinum, 64);
}

// A rotated note's note-off follows it wherever it lies: one that wraps the loop end, one at the
// note-on's own step. Heard on the wire: the new pitch sounds as long as the old one did.
TEST_F(BlueNoteCommands, ChanArrangeGivesTheRotatedNoteItsOwnLength)
{
    struct Sound {
        int from, to;  // the loop positions of its strike and its release
        bool wraps;    // the release comes in the next pass
        bool operator==(const Sound &) const = default;
    };
    struct Case {
        const char *what;
        std::initializer_list<std::array<int, 3>> loop;
        Sound rotated;  // how the rotated note (67 -> 60) sounds
    };
    const Case cases[] = {
        {"its note-off wraps the loop end", {{0, 60, 1}, {5, 60, 0}, {10, 64, 1}, {15, 64, 0}, {28, 67, 1}, {2, 67, 0}},
         {28, 2, true}},
        {"its note-off lies at its own step", {{0, 60, 1}, {5, 60, 0}, {10, 64, 1}, {15, 64, 0}, {20, 67, 1}, {20, 67, 0}},
         {20, 20, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        kbblue::state() = KbBlueState{};
        for (int p = 1; p <= 12; ++p)
            for (int r = 1; r <= 6; ++r)
                keypos[p]->marked[r] = false;
        playMain(c.loop, 32);
        for (midifpointer n = mainst; n->link; n = n->link)
            n->vol = 90;
        mp->chanset = ch(1);
        for (int n : {60, 64, 67})
            mark(n);
        kbblue::controls().ArrangeVc->Click();  // one place on: 60 -> 64, 64 -> 67, 67 -> 60
        ASSERT_EQ(kbblue::state().chanarvar, 1);
        // Three passes, heard position by position as the player counts them.
        WireModel heard;
        std::vector<int> pos{mp->mtimercnt};  // by the wire's tick: the position
        std::vector<int> pass{0};
        for (int i = 0; i < 2000 && pass.back() < 3; ++i) {
            mem->clearSent();
            const int was = mp->mtimercnt;
            mp->Timer1Timer(mp->Timer1);
            if (mp->mtimercnt != was) {
                pass.push_back(pass.back() + (mp->mtimercnt < was));
                pos.push_back(mp->mtimercnt);
            }
            heard.feed(sent(), long(pos.size()) - 1);
        }
        std::vector<Sound> sounds;
        for (const WireModel::Release &r : heard.releaselog)
            if (r.chan == 1 && r.note == 60)
                sounds.push_back({pos[size_t(r.struck)], pos[size_t(r.tick)], pass[size_t(r.tick)] > pass[size_t(r.struck)]});
        ASSERT_GE(sounds.size(), 2u) << "the rotated note sounds and ends each pass";
        for (const Sound &s : sounds)
            EXPECT_TRUE(s == c.rotated) << s.from << " to " << s.to << (s.wraps ? " of the next pass" : "");
    }
}

TEST_F(BlueNoteCommands, MoveGivesTheMarkedNotesTheChannelOnTheRight)
{
    struct Case {
        const char *name;
        bool paused;
        int pos;
        std::vector<int> want;  // channels of the nodes
    };
    // the note 62 at 1 is not marked; a note-off follows its moved note-on wherever it lies
    const Case cases[] = {
        {"playing: the whole loop", false, 0, {5, 5, 1, 5, 5, 5, 5}},
        {"paused at 0: ticks -1..2", true, 0, {5, 5, 1, 5, 5, 1, 1}},
        {"paused at 4: ticks 3..6", true, 4, {1, 1, 1, 1, 5, 5, 5}},
    };
    playMain({{0, 60, 1}, {1, 60, 0}, {1, 62, 1}, {2, 60, 1}, {3, 60, 0}, {5, 60, 1}, {6, 60, 0}}, 96);
    mark(60);
    mark(60, true);
    for (const Case &c : cases) {
        for (midifpointer n : edits::ListRange{mainst})
            n->midichan = 1;
        playpause = c.paused;
        storeplay = !c.paused;
        mp->mtimercnt = static_cast<uint16_t>(c.pos);
        kbonpoint::cmdcontrols().MCCSpin->setValue(5);
        kbblue::controls().AssignVc->Click();
        std::vector<int> chans;
        for (const Nt &n : listof(mainst))
            chans.push_back(n.ch);
        EXPECT_EQ(chans, c.want) << c.name;
        EXPECT_TRUE(pg->firstmove);
        pg->firstmove = false;
        playpause = false;
    }
    // "Keybd" checked while playing: nothing.
    for (midifpointer n : edits::ListRange{mainst})
        n->midichan = 1;
    storeplay = true;
    mp->keyplaying->setChecked(true);
    kbblue::AssignVcClick(*pg);
    EXPECT_EQ(mainst->midichan, 1);
    mp->keyplaying->setChecked(false);
}

TEST_F(BlueNoteCommands, CopyAppendsTheMarkedNotesOnTheChannelOnTheRight)
{
    playMain({{0, 60, 1}, {10, 62, 1}, {20, 60, 0}, {30, 62, 0}}, 96);
    mark(60);
    kbonpoint::cmdcontrols().MCCSpin->setValue(7);
    kbblue::controls().Vccopy->Click();
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 60, true}, {10, 62, true}, {20, 60, false}, {30, 62, false},
                                               {0, 60, true, 7}, {20, 60, false, 7}}));
    EXPECT_EQ(lastnode(mainst)->miditime, 96 + 5000);
    EXPECT_EQ(mp->chanscopied, ch(1));
    EXPECT_EQ(listof(mp->mfcopst), (std::vector<Nt>{{0, 60, true}, {20, 60, false}}));
    // The player's "Copy" under "Select Filtered": the target channel, the marked notes.
    selfilter = true;
    for (midifpointer n : edits::ListRange{mainst})
        n->proll = n->midichan == 1;
    mp->targetchan->setValue(9);
    mp->copytoClick(nullptr);
    EXPECT_EQ(kbonpoint::cmdcontrols().MCCSpin->Value(), 9);
    const std::vector<Nt> all = listof(mainst);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[6], (Nt{0, 60, true, 9}));
    EXPECT_EQ(all[7], (Nt{20, 60, false, 9}));
    // While Player 2 plays the button does nothing.
    p2active = true;
    kbblue::VccopyClick(*pg);
    EXPECT_EQ(listof(mainst).size(), 8u);
    p2active = false;
}

TEST_F(BlueNoteCommands, TimeArrowsShiftTheMarkedNotesAndEndThoseNearThePlayPosition)
{
    playMain({{1, 60, 1}, {40, 60, 0}, {5, 62, 1}, {8, 62, 0}}, 96);
    mp->chanset = ch(1);
    mp->playchanspin->setValue(0);
    mark(60);
    pg->firstmove = true;
    pg->frststrch = true;
    mp->mtimercnt = 0;
    mp->mainnotes.strike(62, 90, 1);  // the loop sounds the note whose note-off is near
    mem->clearSent();
    kbblue::UpDown1ChangingEx(*pg, false);
    // no key shown: the marking happened, but nothing moved; the note-offs near 0 ended
    EXPECT_FALSE(pg->firstmove);
    EXPECT_FALSE(pg->frststrch);
    EXPECT_EQ(kbblue::state().movechans, ch(1));
    EXPECT_EQ(mainst->miditime, 1);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x80, 62, 0}}));
    mark(60, true);
    kbblue::UpDown1ChangingEx(*pg, false);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{96, 60, true}, {39, 60, false}, {5, 62, true}, {8, 62, false}}));
    kbblue::UpDown1ChangingEx(*pg, true);
    EXPECT_EQ(mainst->miditime, 1);
    EXPECT_EQ(mainst->link->miditime, 40);
    // Player 2 owns the tick: nothing.
    p2active = true;
    kbblue::UpDown1ChangingEx(*pg, true);
    EXPECT_EQ(mainst->miditime, 1);
    p2active = false;
}

TEST_F(BlueNoteCommands, ReplTmVcSortsTheMainNotesAgainstTheUndoCopyWithTheClockHeld)
{
    playMain({{0, 64, 1}, {10, 60, 1}}, 96);
    mp->mfcop2st = newlist();
    for (auto [t, n] : {std::pair{5, 62}, std::pair{20, 67}}) {
        midiftype v;
        v.miditime = t;
        v.midinum = static_cast<int16_t>(n);
        v.midion = true;
        v.midichan = 1;
        appendnode(mp->mfcop2st, v);
    }
    mp->chanset = mp->chansused = ch(1);
    // Nothing plays: the sort does not run and the clock is left alone.
    storeplay = false;
    kbblue::AnalyseClick(*pg);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_EQ(mainst->midinum, 64);
    storeplay = true;
    mp->buttnon = 3;
    pianoroll->linkm = false;
    mp->sncrep->OnMouseUp(mp->sncrep, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{5, 60, true}, {20, 64, true}}));
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_FALSE(pg->syncnotes);
    EXPECT_FALSE(pg->shiftsort);
    EXPECT_TRUE(mp->linkms[3]);
    EXPECT_TRUE(pianoroll->linkm);
    EXPECT_EQ(listof(pg->mfcop2st), (std::vector<Nt>{{0, 64, true}, {10, 60, true}}));  // the keyboard's undo copy
    // Under MIDI clock the timer stays off; the middle button sorts in reverse.
    Form1->Defain->setChecked(true);
    mp->Timer1->setEnabled(false);
    mp->sncrep->OnMouseUp(mp->sncrep, mbMiddle, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_TRUE(pg->shiftsort);
    Form1->Defain->setChecked(false);
    pg->shiftsort = false;
}

TEST_F(BlueNoteCommands, PlayerChannelSpinHandsItsChannelsToTheArrows)
{
    mp->playchanspin->setValue(0);
    kbblue::state().movechans = 0;
    mp->playchanspin->setValue(3);
    EXPECT_EQ(kbblue::state().movechans, mp->chanset);
    EXPECT_TRUE(chanHas(kbblue::state().movechans, 3));
    EXPECT_EQ(pg->chansetglob, mp->chanset);
    mp->playchanspin->setValue(0);
}

TEST_F(BlueNoteCommands, ScreenshotsWithTheBlueNoteButtonsInADarkAndALightSkin)
{
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    const char *dir = std::getenv("QV_SCREENSHOTS");
    const KbBlueControls &c = kbblue::controls();
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        pg->Show();
        processEvents();
        // One row inside the on-point group, in order, none over another or cut.
        const TControl *prev = nullptr;
        for (const TControl *b : std::initializer_list<const TControl *>{c.ArrangeVc, c.AssignVc, c.Vccopy, c.UpDown1}) {
            EXPECT_LE(b->Left() + b->Width(), pg->OnPointGroup->Width()) << b->Name();
            EXPECT_LE(b->Top() + b->Height(), pg->OnPointGroup->Height()) << b->Name();
            EXPECT_GE(b->Top(), pg->tmneg->Top() + pg->tmneg->Height()) << b->Name();
            if (prev) {
                EXPECT_GE(b->Left(), prev->Left() + prev->Width()) << b->Name();
            }
            prev = b;
        }
        for (const TButton *b : {c.ArrangeVc, c.AssignVc, c.Vccopy})
            EXPECT_GE(b->Width(), b->CaptionFitWidth()) << b->Name();
        // "Chan" shows with "Vc Only", after the filter row's last control and inside the window.
        pg->playvconly->setChecked(true);
        processEvents();
        const TControl *kp = kbonpoint::cmdcontrols().Kp2;
        EXPECT_TRUE(c.ChanOnly->Visible());
        EXPECT_GE(c.ChanOnly->Left(), kp->Left() + kp->Width());
        EXPECT_EQ(c.ChanOnly->Top(), pg->playtmonly->Top());
        EXPECT_LE(c.ChanOnly->Left() + c.ChanOnly->Width(), pg->ClientWidth());
        EXPECT_GE(c.ChanOnly->Width(), c.ChanOnly->CaptionFitWidth());
        if (dir) {
            QDir().mkpath(QString(dir) + "/keyboard");
            const QImage img = grabForm(*pg);
            EXPECT_TRUE(img.save(QString(dir) + "/keyboard/bluenotes-" + QString(skin).replace(' ', '-') + ".png"));
        }
        pg->playvconly->setChecked(false);
        pg->Hide();
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

}  // namespace

namespace {

// The boxes that never show ("+Acc", "MuteT", "Vc") follow the mode boxes that are checked.
class HiddenBoxes : public KeyboardTest {
protected:
    void TearDown() override
    {
        for (TCheckBox *b : {pg->NoteLength, pg->Chnonpnt, pg->tmonpnt, pg->accmv, pg->acctm, pg->playonmouse})
            setQuietly(b, false);
        KeyboardTest::TearDown();
    }
    static void arm(TCheckBox *b)
    {
        b->setEnabled(true);
        setQuietly(b, true);
    }
};

TEST_F(HiddenBoxes, ModeBoxesUncheckAndDisablePlusAccAndMuteT)
{
    const OnPointHiddenBoxes &h = kbonpoint::hiddenboxes();
    EXPECT_FALSE(h.addpnt->Visible());
    EXPECT_FALSE(h.mutet->Visible());
    struct Case {
        const char *name;
        TCheckBox *box;
        bool mutetoff;   // "MuteT" unchecked
        bool addenabled; // "+Acc" enabled afterwards
    };
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    const Case cases[] = {
        {"Note Len", pg->NoteLength, true, true},
        {"Mv Chn", pg->Chnonpnt, true, true},
        {"Mv Tm", pg->tmonpnt, false, false},
        {"Mv Vc's Acc", pg->accmv, false, false},
        {"Mv Tm's Acc", pg->acctm, false, false},
    };
    for (const Case &c : cases) {
        arm(h.addpnt);
        arm(h.mutet);
        c.box->setEnabled(true);
        c.box->setChecked(true);
        EXPECT_FALSE(h.addpnt->Checked()) << c.name;
        EXPECT_EQ(h.addpnt->Enabled(), c.addenabled) << c.name;
        EXPECT_EQ(h.mutet->Checked(), !c.mutetoff) << c.name;
        setQuietly(c.box, false);
    }
    // Mv Tm's "Acc" unchecked gives "+Acc" back.
    pg->acctm->setEnabled(true);
    setQuietly(pg->acctm, true);
    h.addpnt->setEnabled(false);
    pg->acctm->setChecked(false);
    EXPECT_TRUE(h.addpnt->Enabled());
    // The player's Acc going off unchecks and enables it.
    arm(h.addpnt);
    h.addpnt->setEnabled(false);
    mp->msustain = true;
    mp->playsustClick();
    EXPECT_FALSE(h.addpnt->Checked());
    EXPECT_TRUE(h.addpnt->Enabled());
}

TEST_F(HiddenBoxes, OnPointEnablesItsBoxesAndTakesThemBackOff)
{
    const OnPointHiddenBoxes &h = kbonpoint::hiddenboxes();
    const std::vector<TControl *> enabled{pg->offset, pg->modsync, pg->invert1, pg->reset59, pg->CntrPt,
                                          pg->selectpnt, pg->cntrpt2, pg->WithInt, pg->WithInt2, h.voiceonly,
                                          pg->onptchan, pg->acctrig, pg->onptLp, pg->mvonpnt, pg->plussoff,
                                          h.mutet, pg->Oct, pg->tmonpnt, pg->Chnonpnt, pg->vol, pg->NoteLength,
                                          h.addpnt};
    std::vector<std::pair<TControl *, bool>> keep;
    for (TControl *c : enabled)
        keep.emplace_back(c, c->Enabled());
    for (TControl *c : {static_cast<TControl *>(pg->contain), static_cast<TControl *>(pg->Chanopt),
                        static_cast<TControl *>(pg->holdlp)})
        keep.emplace_back(c, c->Enabled());
    for (TControl *c : enabled)
        c->setEnabled(false);
    pg->gnnumset.add(60);
    pg->onpntck = true;
    pg->playonmouse->setChecked(true);
    for (TControl *c : enabled)
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_TRUE(pg->gnnumset.empty());
    EXPECT_FALSE(pg->onpntck);
    EXPECT_EQ(pg->pbendchans, chanset32{1} << pg->pianochan);

    for (TCheckBox *b : {pg->onptchan, pg->Chanopt, h.mutet})
        setQuietly(b, true);
    pg->holdlp->setEnabled(true);
    pg->playonmouse->setChecked(false);
    for (TControl *c : std::vector<TControl *>{pg->offset, pg->modsync, pg->reset59, h.mutet, pg->selectpnt,
                                               pg->CntrPt, pg->cntrpt2, pg->WithInt, pg->WithInt2, pg->contain,
                                               pg->invert1, h.voiceonly, pg->onptchan, pg->acctrig, pg->Chanopt,
                                               pg->onptLp, pg->plussoff, pg->Oct, pg->tmonpnt, pg->Chnonpnt,
                                               pg->vol, pg->NoteLength, h.addpnt, pg->holdlp})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    for (TCheckBox *b : {pg->onptchan, pg->Chanopt, h.mutet})
        EXPECT_FALSE(b->Checked()) << b->Name();
    for (auto [c, e] : keep)
        c->setEnabled(e);
}

}  // namespace

namespace {

// The "Move Vc" arrows' step over a list.
class MoveVc : public KeyboardTest {
protected:
    static kbcmd::VcStep opts(std::initializer_list<int> marked, pcset shown, bool up)
    {
        kbcmd::VcStep o;
        for (int n : marked)
            o.marked.add(n);
        o.shown = shown;
        o.chans = ch(1) | ch(2);
        o.up = up;
        o.loop = 96;
        return o;
    }
    static void ready(const L &l)
    {
        for (midifpointer n : edits::ListRange{l.head}) {
            n->match = n->midimoveud = true;
            n->midinote = static_cast<int16_t>(noteClass(n->midinum));
        }
    }
};

TEST_F(MoveVc, StepsToTheNextShownClassInTheNearestRowBeyond)
{
    struct Case {
        const char *name;
        pcset shown;
        bool up;
        int want;  // the new note of 60
    };
    const Case cases[] = {
        {"C E G up", classes({C, E, G}), true, 64},
        {"C E G down", classes({C, E, G}), false, 55},
        {"only C up: an octave", classes({C}), true, 72},
        {"only C down: an octave", classes({C}), false, 48},
        {"D shown, down", classes({D}), false, 50},
    };
    for (const Case &c : cases) {
        L l{{0, 60, true}, {10, 60, false}};
        ready(l);
        Sent sent;
        const kbcmd::VcStepResult r = kbcmd::vcstep(l.head, opts({60}, c.shown, c.up), tableRows(),
                                                    [&](int n, int ch) { sent.emplace_back(n, ch); });
        EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, c.want, true}, {10, c.want, false}})) << c.name;
        EXPECT_EQ(r.targets, std::vector<int>{c.want}) << c.name;
        EXPECT_FALSE(r.refused) << c.name;
        EXPECT_EQ(sent, (Sent{{60, 1}})) << c.name;  // the old pitch ends as its note-off moves
    }
}

TEST_F(MoveVc, ANoteWithNoRowBeyondStopsTheStep)
{
    // 84 is C's top row: nothing above; the 60 after it in the list stays too.
    L l{{0, 84, true}, {5, 60, true}, {10, 84, false}, {15, 60, false}};
    ready(l);
    const kbcmd::VcStepResult r = kbcmd::vcstep(l.head, opts({60, 84}, classes({C}), true), tableRows(), {});
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(l.nodes(), (std::vector<Nt>{{0, 84, true}, {5, 60, true}, {10, 84, false}, {15, 60, false}}));
}

TEST_F(MoveVc, WhoMovesAndTheDragRange)
{
    // Not matched, not movable, unmarked pitch, channel 3, outside the window: none moves.
    L l{{0, 60, true}, {1, 60, true}, {2, 62, true}, {3, 60, true, 3}, {50, 60, true}, {4, 60, true}};
    ready(l);
    l.head->match = false;
    l.head->link->midimoveud = false;
    kbcmd::VcStep o = opts({60}, classes({C, E, G}), true);
    o.window = true;
    o.from = 0;
    o.to = 10;
    kbcmd::vcstep(l.head, o, tableRows(), {});
    std::vector<int> pitches;
    for (const Nt &n : l.nodes())
        pitches.push_back(n.num);
    EXPECT_EQ(pitches, (std::vector<int>{60, 60, 62, 60, 60, 64}));

    // "Move Vc2" over the range 48..60: leaving it upward lands on its low end.
    L w{{0, 60, true}, {10, 60, false}};
    ready(w);
    kbcmd::VcStep v = opts({48, 60}, classes({C, E, G}), true);
    v.keyrange = v.wrap = true;
    v.srt = 48;
    v.end = 60;
    kbcmd::vcstep(w.head, v, tableRows(), {});
    EXPECT_EQ(w.nodes(), (std::vector<Nt>{{0, 48, true}, {10, 48, false}}));
    // Without the wrap a range takes only targets that are marked themselves.
    L k{{0, 60, true}, {10, 60, false}};
    ready(k);
    v.wrap = false;
    const kbcmd::VcStepResult r = kbcmd::vcstep(k.head, v, tableRows(), {});
    EXPECT_EQ(k.head->midinum, 60);
    EXPECT_TRUE(r.targets.empty());
}

TEST_F(MoveVc, SilencePassEndsTheMarkedNoteOffsInTheWindow)
{
    L l{{0, 60, false}, {5, 60, false}, {20, 60, false}, {6, 62, false}, {7, 60, true}};
    kbcmd::VcStep o = opts({60}, classes({C}), true);
    o.window = true;
    o.from = 0;
    o.to = 10;
    o.numinloop = 10;
    Sent sent;
    kbcmd::vcsilence(l.head, o, [&](int n, int c) { sent.emplace_back(n, c); });
    EXPECT_EQ(sent, (Sent{{60, 1}, {60, 1}}));  // 5 and 20 (up to to + numinloop); 0 is not after from
}

TEST_F(MoveVc, ArrowsOnThePlayingLoopMoveTheBlueNotesAndTheirMarks)
{
    playMain({{0, 60, 1}, {10, 60, 0}, {20, 67, 1}, {30, 67, 0}}, 96);
    mp->chanset = ch(1);
    show(classes({C, E, G}));
    for (midifpointer n : edits::ListRange{mainst})
        n->midimoveud = true;
    for (int p = 1; p <= 12; ++p)
        for (int r = 1; r <= 6; ++r)
            keypos[p]->marked[r] = false;
    mark(60);
    pg->firstmove = true;
    mp->mainnotes.strike(60, 90, 1);  // the loop sounds the note that moves
    mem->clearSent();
    bool allow = true;
    pg->MoveVoicedupdn->OnChangingEx(pg->MoveVoicedupdn, allow, 1, updUp);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 64, true}, {10, 64, false}, {20, 67, true}, {30, 67, false}}));
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x80, 60, 0}})) << "once, through the loop's record";
    EXPECT_EQ(kbblue::state().movechans, ch(1));
    EXPECT_FALSE(pg->firstmove);
    // The blue mark went with the note.
    noteset marked;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->marked[r])
                marked.add(TPianoGraph::rownote(p, r) + pg->moct);
    EXPECT_EQ(members(marked), std::vector<int>{64});
    EXPECT_EQ(mainst->midinote, E);
    // "Keybd" checked: the list stays.
    mp->keyplaying->setChecked(true);
    kbblue::MoveVoicedupdnChangingEx(*pg, true);
    EXPECT_EQ(mainst->midinum, 64);
    mp->keyplaying->setChecked(false);
    // The label's right click switches to the wrapping form and back.
    kbblue::MoveVoicedMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->MoveVoiced->Caption(), "Move Vc2");
    kbblue::MoveVoicedMouseUp(*pg, mbLeft);
    EXPECT_EQ(pg->MoveVoiced->Caption(), "Move Vc2");
    kbblue::MoveVoicedMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->MoveVoiced->Caption(), "Move Vc");
}

TEST_F(MoveVc, PausedTheNotesNearThePositionMoveAndSound)
{
    playMain({{0, 60, 1}, {10, 60, 0}, {20, 60, 1}, {30, 60, 0}}, 96);
    storeplay = false;
    playpause = true;
    mp->mtimercnt = 1;
    mp->chanset = ch(1);
    mp->chanplay = 0;
    for (midifpointer n : edits::ListRange{mainst})
        n->midimoveud = true;
    mark(60);
    pg->firstmove = true;
    mem->clearSent();
    kbblue::MoveVoicedupdnChangingEx(*pg, true);
    // Every class counts as shown while paused: C steps to C#, only the note within two ticks.
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 61, true}, {10, 61, false}, {20, 60, true}, {30, 60, false}}));
    const std::vector<Bytes> all = sent();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), (Bytes{0x90, 61, 80}));  // the moved note sounds on channel 1
    // The moved note's key alone is shown and stays blue for the next step.
    std::vector<int> shownnotes, markednotes;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r) {
            if (keypos[p]->shown[r])
                shownnotes.push_back(TPianoGraph::rownote(p, r) + pg->moct);
            if (keypos[p]->marked[r])
                markednotes.push_back(TPianoGraph::rownote(p, r) + pg->moct);
        }
    EXPECT_EQ(shownnotes, std::vector<int>{61});
    EXPECT_EQ(markednotes, std::vector<int>{61});
    playpause = false;
}

}  // namespace

namespace {

class FilterSets : public KeyboardTest {};

TEST_F(FilterSets, TimesKeptUpTo500)
{
    L l{{0, 60, true}, {300, 60, true}, {501, 60, true}, {40, 62, true}, {50, 60, true, 2}, {60, 60, false}};
    std::bitset<256> tm, tm5;
    kbcmd::vctimes(l.head, notes({60}), ch(1), 0, false, false, tm, tm5);
    EXPECT_TRUE(tm.test(0));
    EXPECT_TRUE(tm5.test(50));  // tick 300
    EXPECT_EQ(tm.count() + tm5.count(), 2u);  // 501, another pitch, channel 2 and a note-off are not kept
    // With "Mute": muted notes get their pitch back; the others give their times.
    L m{{10, 0, true}, {20, 62, true}};
    m.head->tmpnum = 64;
    tm.reset();
    tm5.reset();
    kbcmd::vctimes(m.head, noteset{}, ch(1), 0, false, true, tm, tm5);
    EXPECT_EQ(m.head->midinum, 64);
    EXPECT_FALSE(tm.test(10));
    EXPECT_TRUE(tm.test(20));
}

TEST_F(FilterSets, InvertAndSnapTargets)
{
    struct Case {
        int32_t loop;
        size_t tm, tm5;
    };
    for (const Case &c : {Case{96, 96, 0}, Case{300, 250, 50}}) {
        std::bitset<256> tm, tm5;
        tm.set(0);  // tick 0 leaves
        tm5.set(200);
        kbcmd::tminvert(tm, tm5, c.loop);
        EXPECT_FALSE(tm.test(0)) << c.loop;
        EXPECT_EQ(tm.count(), c.tm) << c.loop;
        EXPECT_EQ(tm5.count(), c.loop >= 251 ? c.tm5 : 1u) << c.loop;  // a short loop leaves tm5 alone
    }
    std::bitset<256> tm, tm5;
    tm.set(7);
    kbcmd::snaptimes(tm, tm5, true, 4, 48);
    std::vector<int> ticks;
    for (int t = 0; t < 256; ++t)
        if (tm.test(size_t(t)))
            ticks.push_back(t);
    EXPECT_EQ(ticks, (std::vector<int>{1, 48, 96, 144, 192}));
    kbcmd::snaptimes(tm, tm5, true, 3, 120);  // 360 is tick 110 of the second set
    EXPECT_TRUE(tm5.test(110));
    kbcmd::snaptimes(tm, tm5, false, 4, 48);
    EXPECT_EQ(tm.count(), 1u);
}

TEST_F(FilterSets, MuteMiddleClickTwiceRestoresAndLeavesTen)
{
    playMain({{0, 60, 1}, {5, 60, 0}, {10, 62, 1}, {15, 62, 0}}, 96);
    mainst->link->link->midichan = 10;
    pg->maxcint = 4;
    pg->cintar.assign(5, 0);
    kbblue::plussoffMouseUp(*pg, mbLeft);  // only the middle button inverts
    EXPECT_EQ(mainst->midinum, 60);
    kbblue::plussoffMouseUp(*pg, mbMiddle);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 0, true}, {5, 60, false}, {10, 62, true, 10}, {15, 62, false}}));
    EXPECT_EQ(mainst->tmpnum, 60);
    kbblue::plussoffMouseUp(*pg, mbMiddle);
    EXPECT_EQ(listof(mainst), (std::vector<Nt>{{0, 60, true}, {5, 60, false}, {10, 62, true, 10}, {15, 62, false}}));
    EXPECT_EQ(pg->cintar[0], 60);
    pg->maxcint = -1;
    pg->cintar.clear();
}

TEST_F(FilterSets, BoxCaptionsAndPointers)
{
    // "Velo": right click switches Vol/Vol2; two checks give the same random sequence.
    pg->vol->setEnabled(true);
    pg->vol->setChecked(true);
    const int a = std::rand();
    pg->vol->setChecked(false);
    pg->vol->setChecked(true);
    EXPECT_EQ(std::rand(), a);
    kbblue::volMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->vol->Caption(), "Vol2");
    EXPECT_TRUE(pg->usevolsetting);
    kbblue::volMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->vol->Caption(), "Vol");
    pg->vol->setChecked(false);
    EXPECT_FALSE(pg->usevolsetting);
    pg->vol->setCaption("Velo");
    // "With-": a pointer more or less, the right click keeps all voices ("KP").
    const int16_t before = pg->withcnt;
    pg->lastnnum2 = 50;
    pg->WithInt->setEnabled(true);
    pg->WithInt->setChecked(true);
    EXPECT_EQ(pg->withcnt, before + 1);
    EXPECT_EQ(pg->lastnnum2, 0);
    pg->WithInt->setChecked(false);
    EXPECT_EQ(pg->withcnt, before);
    kbblue::WithIntMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->WithInt->Caption(), "KP");
    EXPECT_TRUE(pg->keepvp1);
    kbblue::WithIntMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->WithInt->Caption(), "With-");
    // "Add/Rmv": the right click switches to the Repeat Count edit and back.
    kbblue::StoreMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->Store->Caption(), "Add/R.C.");
    kbblue::StoreMouseUp(*pg, mbRight);
    EXPECT_EQ(pg->Store->Caption(), "Add/Rmv");
    // "o" inverts the time targets unless Mv Tm's "Acc" is checked.
    mainloop = 10;
    pg->tmonlyset.reset();
    pg->tmneg->setEnabled(true);
    pg->tmneg->setChecked(true);
    EXPECT_EQ(pg->tmonlyset.count(), 10u);
    pg->tmneg->setChecked(false);
    // "Snap to": tick 1 and the section ends; the players hear of the box; "o" and its
    // neighbours go off until it is unchecked again under "Mv Tm".
    mp->taddspin->setValue(1);
    mp->samSpin->setValue(4);
    mp->numinloop = 20;
    pg->snapto->setEnabled(true);
    pg->snapto->setChecked(true);
    EXPECT_TRUE(pg->snapto->Checked());
    EXPECT_FALSE(pg->tmneg->Enabled());
    EXPECT_EQ(pg->tmonlyset.count(), 5u);
    EXPECT_TRUE(pg->tmonlyset.test(80));
    pg->snapto->setChecked(false);
    EXPECT_FALSE(pg->snapto->Checked());
}

}  // namespace

namespace {

class ArrangeArps : public KeyboardTest {
protected:
    void TearDown() override
    {
        pg->Distarp1->setChecked(false);
        for (TArpBase *a : arps())
            a->chanalt = false;
        KeyboardTest::TearDown();
    }
    static std::vector<TArpBase *> arps() { return {ArpForm, ArpF2, ArpF3, ArpForm2, ArpF22, ArpF32}; }
};

// With the player off, any click on "Chan Arrange" hands the arpeggiators their channels.
TEST_F(ArrangeArps, DistribIndicesOrOneRandomAlternateChannel)
{
    storeplay = false;
    ArpForm->Show();
    pg->Distarp1->setChecked(true);
    for (TArpBase *a : arps())
        a->chndx = 0;
    kbblue::ArrangeVcMouseUp(*pg, mbLeft);
    std::vector<int> idx;
    for (TArpBase *a : arps())
        idx.push_back(a->chndx);
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 3, 4, 5, 1}));

    pg->Distarp1->setChecked(false);
    ArpForm->Chanspinalt->setValue(9);
    for (TArpBase *a : arps())
        a->chanalt = false;
    kbblue::ArrangeVcMouseUp(*pg, mbRight);
    const int e = ArpForm->Chanspinalt->Value();
    EXPECT_GE(e, 1);
    EXPECT_LE(e, 16);
    EXPECT_NE(e, 10);
    EXPECT_TRUE(ArpForm->chanalt);
    EXPECT_FALSE(ArpF2->chanalt);  // hidden windows are left alone
    // While a loop plays the arpeggiators keep theirs.
    storeplay = true;
    ArpForm->chanalt = false;
    kbblue::ArrangeVcMouseUp(*pg, mbMiddle);
    EXPECT_FALSE(ArpForm->chanalt);
    ArpForm->Hide();
}

}  // namespace
