// The Assembly's list edits on small lists: insert modes, removal, mute, the row-note
// operations, the drag step, channel shift and distribution. No window, no clock.
#include "editors/AssemblyEdits.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace assembly;

namespace {
// Equality covers just these five fields. Velocity, saved pitch, selection and links fall outside
// a whole-list comparison, so a test that cares about them reads the node through List::at.
struct N {
    int t, num;
    bool on;
    int ch = 1;
    int but = 0;
    bool operator==(const N &) const = default;
};
std::ostream &operator<<(std::ostream &o, const N &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << " b" << n.but << "}";
}

// Owns one linked list from newlist() to freelist(). Copying is deleted because two objects
// holding the same head would free the nodes twice.
class List {
public:
    List() : head(newlist()) {}
    // Delegating to List() first means the head exists before add() appends, and the destructor
    // still frees it if add() throws.
    explicit List(std::initializer_list<N> ns) : List() { add(ns); }
    ~List() { freelist(head); }
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    void add(std::initializer_list<N> ns)
    {
        for (const N &n : ns) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = int16_t(n.num);
            v.midion = n.on;
            v.midichan = uint8_t(n.ch);
            v.but = int16_t(n.but);
            // The insert tests expect 97 on inserted note-ons, so starting from 90 shows that the
            // velocity was set by the insert and not copied from the slot.
            v.vol = 90;
            v.midimoveud = true;
            appendnode(head, v);
        }
    }
    std::vector<N> nodes() const
    {
        std::vector<N> v;
        // The list ends in a node without a link that holds no note. Stopping there keeps it out
        // of the result, and an empty list gives an empty vector.
        for (midifpointer p = head; p && p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan, p->but});
        return v;
    }
    // Counts from zero without a bounds check. An index equal to the number of notes reaches the
    // end node, which the removal test uses to read its time. The reference is writable so tests
    // can plant values in a node.
    midiftype &at(int i) const
    {
        midifpointer p = head;
        while (i-- > 0)
            p = p->link;
        return *p;
    }
    midifpointer head;
};

// Records note-offs as {note, channel} in call order. The callback from fn() captures this
// object's address, so the Offs must outlive each edit or option struct that holds the callback.
struct Offs {
    std::vector<std::pair<int, int>> sent;
    NoteOff fn() { return [this](int n, int c) { sent.push_back({n, c}); }; }
};
}  // namespace

// ---------------------------------------------------------------- slots and rows

TEST(AssemblyModel, SlotTagsMapToTheGridOfTheirBank)
{
    // Each entry is tag, accepted, grid, row. The row is the tag minus 0, 17, 40 or 57 for grids 1
    // to 4, so tag 33 gives row 16 of grid 2. The tags on either side of a bank must be refused.
    const std::vector<std::tuple<int, bool, int, int>> cases = {
        {1, true, 1, 1}, {16, true, 1, 16}, {17, false, 0, 0}, {18, true, 2, 1}, {33, true, 2, 16},
        {34, false, 0, 0}, {40, false, 0, 0}, {41, true, 3, 1}, {56, true, 3, 16}, {57, false, 0, 0},
        {58, true, 4, 1}, {73, true, 4, 16}, {74, false, 0, 0}, {0, false, 0, 0}};
    for (auto [tag, ok, g, r] : cases) {
        int grid = 0, row = 0;
        EXPECT_EQ(slotcell(tag, grid, row), ok) << tag;
        // Grid and row are compared just for accepted tags; what slotcell leaves in them after a
        // refusal is not part of the tested contract.
        if (ok) {
            EXPECT_EQ(grid, g) << tag;
            EXPECT_EQ(row, r) << tag;
        }
    }
}

TEST(AssemblyModel, GridMembershipByTagAndClipMode)
{
    midiftype n;
    // Tag 20 is a cell of grid 2 and but2 = 5 a cell of grid 1, so switching Clip Mode on must
    // swap which of the two grids claims the node.
    n.but = 20;
    n.but2 = 5;
    EXPECT_FALSE(belongs(n, {1, true, false}));
    EXPECT_TRUE(belongs(n, {2, true, false}));
    EXPECT_TRUE(belongs(n, {1, true, true}));   // Clip Mode reads but2
    EXPECT_FALSE(belongs(n, {2, true, true}));
    // Membership is wider than the slotcell mapping: grid 3 also accepts tag 20, which slotcell
    // places in grid 2.
    EXPECT_TRUE(belongs(n, {3, true, false}));
    EXPECT_TRUE(belongs(n, {1, false, false}));  // Acc lists: every node
    n.but = 34;
    // slotcell refuses tag 34, yet a node carrying it still counts as part of grid 2 here.
    EXPECT_TRUE(belongs(n, {2, true, false}));
}

TEST(AssemblyModel, RowNotesSnapToTheNearestShownNoteHigherFirst)
{
    const Revrow r = startrevrow();
    // In the starting row map the note falls as the row number rises: base + 17 - row + octave
    // shift. Row 1 on 60 gives 76, row 16 gives 61, and row 16 on 72 with a shift of 12 gives 85.
    EXPECT_EQ(rownote(r, 1, 60, 0), 76);
    EXPECT_EQ(rownote(r, 16, 60, 0), 61);
    EXPECT_EQ(rownote(r, 16, 72, 12), 85);
    noteset s;
    s.add(58);
    s.add(62);
    EXPECT_EQ(nearestin(60, s), 62);  // a tie goes up
    EXPECT_EQ(nearestin(58, s), 58);
    noteset far;
    far.add(100);
    EXPECT_EQ(nearestin(60, far), 60);  // nothing within 33
    // The reach is inclusive: 100 - 67 is exactly 33 and still snaps, while from 60 the distance
    // is 40 and the input note comes back unchanged.
    EXPECT_EQ(nearestin(67, far), 100);
}

// ---------------------------------------------------------------- insert and remove

TEST(AssemblyModel, ModeOneCopiesTheSlotChannelIntoParkedNodesThenAppends)
{
    // The node at 5096 is parked 5000 ticks past the 96-tick loop. The insert overwrites it with
    // the first copied node, so its channel 2 note is gone from the result and the remaining three
    // nodes are appended.
    List main{{0, 60, true, 1, 1}, {10, 60, false, 1, 1}, {5096, 50, false, 2, 1}};
    List slot{{4, 64, true, 3}, {8, 64, false, 3}, {12, 67, true, 3}, {16, 67, false, 3}, {300, 70, true, 3}};
    // The return value counts nodes, not notes: two note-ons and two note-offs. The slot's note at
    // 300 lies beyond the loop and is left out.
    EXPECT_EQ(insertcopy(main.head, slot.head, 3, 5, 96), 4);
    const std::vector<N> want = {{0, 60, true, 1, 1}, {10, 60, false, 1, 1}, {4, 64, true, 3, 5},
                                 {8, 64, false, 3, 5}, {12, 67, true, 3, 5},  {16, 67, false, 3, 5}};
    EXPECT_EQ(main.nodes(), want);
    EXPECT_EQ(main.at(2).vol, 97);
    EXPECT_EQ(main.at(4).vol, 97);
    // A slot channel beyond the loop adds nothing.
    List late{{200, 70, true, 4}};
    EXPECT_EQ(insertcopy(main.head, late.head, 4, 5, 96), 0);
    EXPECT_EQ(main.nodes(), want);
    // A slot longer than the loop: a copied note ending past the loop end ends after the wrap
    // (else it would sound on); the note-off of a note left out stays out.
    List longer{{90, 72, true, 6}, {100, 72, false, 6}, {120, 74, true, 6}, {130, 74, false, 6}};
    List main2{{0, 60, true, 1, 1}};
    EXPECT_EQ(insertcopy(main2.head, longer.head, 6, 5, 96), 2);
    // The note-off at 100 wraps to 100 - 96 = 4. It stays behind its note-on in list order
    // although its time is earlier, so list order must not be read as time order.
    EXPECT_EQ(main2.nodes(), (std::vector<N>{{0, 60, true, 1, 1}, {90, 72, true, 6, 5}, {4, 72, false, 6, 5}}));
}

TEST(AssemblyModel, ModeTwoTakesSnapshotPitchesCyclicallyAndClosesEachNote)
{
    // Slot channel 2: three notes; the snapshot has two qualifying note-ons (channel 10 and
    // notes beyond the loop do not count), its note-offs in another order.
    List slot{{0, 50, true, 2}, {4, 50, false, 2}, {8, 52, true, 2}, {12, 52, false, 2}, {16, 53, true, 2},
              {20, 53, false, 2}};
    List snap{{0, 70, true, 1}, {1, 36, true, 10}, {2, 74, true, 1}, {3, 74, false, 1}, {5, 70, false, 1},
              {500, 90, true, 1}};
    List main{{0, 70, true, 1}};
    EXPECT_TRUE(useoldinsert(main.head, slot.head, snap.head, 2, 7, 96));
    // Slot note-ons at 0, 8 and 16 take the snapshot pitches 70, 74 and 70 again. All note-ons are
    // appended before the note-offs, and each note-off at 4, 12 and 20 carries the new pitch of
    // its own note, because the slot's original pitch would not end it.
    const std::vector<N> want = {{0, 70, true, 1, 0},  {0, 70, true, 2, 7},  {8, 74, true, 2, 7},
                                 {16, 70, true, 2, 7}, {4, 70, false, 2, 7}, {12, 74, false, 2, 7},
                                 {20, 70, false, 2, 7}};
    EXPECT_EQ(main.nodes(), want);
    EXPECT_EQ(main.at(1).vol, 97);
    EXPECT_TRUE(main.at(1).midimoveud);
    // No qualifying snapshot note: nothing to take, nothing added.
    List empty{{0, 36, true, 10}};
    List main2;
    EXPECT_FALSE(useoldinsert(main2.head, slot.head, empty.head, 2, 7, 96));
    EXPECT_TRUE(main2.nodes().empty());
}

TEST(AssemblyModel, RemovalKeepsEveryFieldOfKeptNotesAndEndsAtLoopPlus200)
{
    // Channel and tag must both match for removal: channel 1 with tag 3 and channel 2 with tag 3
    // are near misses that have to survive.
    List main{{0, 60, true, 1, 3}, {0, 64, true, 2, 5}, {4, 60, false, 1, 3}, {6, 64, false, 2, 5},
              {8, 67, true, 2, 3}, {12, 67, false, 2, 3}};
    main.at(3).vol = 11;  // kept note-offs move up two positions with their own fields
    main.at(4).vol = 33;
    main.at(4).tmpnum = 55;
    main.at(4).proll = true;
    // A note-off pointing at its note-on. After the removal both sit two positions earlier, and
    // the pointer must still reach that same note.
    main.at(5).mmf1coff = &main.at(4);
    Offs offs;
    const auto freed = removeslotchan(main.head, 2, 5, 96, offs.fn());
    const std::vector<N> want = {{0, 60, true, 1, 3}, {4, 60, false, 1, 3}, {8, 67, true, 2, 3},
                                 {12, 67, false, 2, 3}};
    EXPECT_EQ(main.nodes(), want);
    EXPECT_EQ(main.at(2).vol, 33);
    EXPECT_EQ(main.at(2).tmpnum, 55);
    EXPECT_TRUE(main.at(2).proll);
    EXPECT_EQ(main.at(3).mmf1coff, &main.at(2));  // the link follows its note
    // The end node's time is reset to loop + 200, here 96 + 200.
    EXPECT_EQ(main.at(4).miditime, 296);
    EXPECT_EQ(main.at(4).link, nullptr);
    EXPECT_EQ(freed.size(), 2u);
    // Two nodes are freed but a single note-off goes out, for the removed note-on.
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{64, 2}}));
    // Nothing of that channel and tag: the list stays as it is.
    EXPECT_TRUE(removeslotchan(main.head, 9, 5, 96, offs.fn()).empty());
    EXPECT_EQ(main.nodes(), want);
}

TEST(AssemblyModel, MuteSkipsMutedNodesAndUnmuteRestoresOnsAndOffs)
{
    List main{{0, 60, true, 4}, {4, 60, false, 4}, {2, 62, true, 5}};
    Offs offs;
    // Muting counts note-on and note-off alike, moves each pitch into tmpnum and leaves 0 in
    // midinum. Just the note-on produces a note-off message.
    EXPECT_EQ(mutechan(main.head, 4, true, offs.fn()), 2);
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{60, 4}}));
    EXPECT_EQ(main.at(0).midinum, 0);
    EXPECT_EQ(main.at(1).tmpnum, 60);
    // A second mute keeps the saved pitches.
    EXPECT_EQ(mutechan(main.head, 4, true, offs.fn()), 0);
    // If muted nodes were not skipped, the second pass would save pitch 0 over 60 and unmuting
    // could no longer bring the note back.
    EXPECT_EQ(main.at(0).tmpnum, 60);
    EXPECT_EQ(unmutechan(main.head, 4, true), 2);
    EXPECT_EQ(main.at(0).midinum, 60);
    EXPECT_EQ(main.at(1).midinum, 60);
    EXPECT_EQ(main.at(2).midinum, 62);
}

// ---------------------------------------------------------------- row-note operations

TEST(AssemblyModel, DeleteCatchesOctavesAndUndeleteRestoresTheTime)
{
    List main{{10, 60, true, 3}, {14, 60, false, 3}, {20, 72, true, 3}, {30, 61, true, 3}, {40, 12, true, 3},
              {50, 84, true, 2}};
    RowOp o;
    o.chan = 3;
    o.note = 60;
    o.from = 0;
    o.to = 96;
    o.loop = 96;
    Offs offs;
    // Three nodes match: the note-on and note-off at 60 and the 72 one octave above. Pitch 12 is
    // also an octave of 60 but lies under the lower limit of 20, and 84 is on another channel.
    EXPECT_EQ(deletechann(main.head, o, offs.fn()), 3);
    // A deleted note stays in the list, moved out of the loop by loop + 6000, while midij keeps
    // its old time for the undelete.
    EXPECT_EQ(main.at(0).miditime, 10 + 96 + 6000);
    EXPECT_EQ(main.at(0).midij, 10);
    EXPECT_EQ(main.at(2).miditime, 20 + 6096);
    EXPECT_EQ(main.at(3).miditime, 30);  // not an octave of 60
    EXPECT_EQ(main.at(4).miditime, 40);  // below 20
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{60, 3}, {72, 3}}));
    EXPECT_EQ(undeletechann(main.head, o, offs.fn()), 3);
    EXPECT_EQ(main.at(0).miditime, 10);
    EXPECT_EQ(main.at(1).miditime, 14);
    EXPECT_EQ(main.at(2).miditime, 20);
    EXPECT_EQ(main.at(0).midij, 0);
    // A note on the downbeat comes back too (its saved time is 0).
    List down{{0, 60, true, 3}, {8, 60, false, 3}};
    EXPECT_EQ(deletechann(down.head, o, offs.fn()), 2);
    // A saved time of 0 looks the same as a cleared midij, so undelete cannot use a nonzero midij
    // as its sign that a note was deleted.
    EXPECT_EQ(undeletechann(down.head, o, offs.fn()), 2);
    EXPECT_EQ(down.at(0).miditime, 0);
    EXPECT_EQ(down.at(1).miditime, 8);
}

TEST(AssemblyModel, PlussoffTakesOnlyTheExactNoteAndSelectToggles)
{
    List main{{10, 60, true, 3}, {20, 72, true, 3}, {30, 60, true, 3}};
    RowOp o;
    o.chan = 3;
    o.note = 60;
    o.from = 0;
    o.to = 25;
    o.loop = 96;
    // The section 0 to 25 shuts out the second 60 at tick 30, and the exact match shuts out 72,
    // which the delete operation would have taken as an octave.
    EXPECT_EQ(chnplussoff(main.head, o), 1);
    EXPECT_EQ(main.at(0).midinum, 0);
    EXPECT_EQ(main.at(0).tmpnum, 60);
    EXPECT_EQ(main.at(1).midinum, 72);
    EXPECT_EQ(main.at(2).midinum, 60);  // outside the section
    EXPECT_EQ(unchnplussoff(main.head, o), 1);
    EXPECT_EQ(main.at(0).midinum, 60);
    EXPECT_EQ(chnselect(main.head, o), 1);
    EXPECT_TRUE(main.at(0).proll);
    EXPECT_EQ(chnselect(main.head, o), 1);
    EXPECT_FALSE(main.at(0).proll);
}

TEST(AssemblyModel, NotesftRotatesPitchesAndOnFlagsTogether)
{
    List main{{0, 60, true, 3}, {4, 60, false, 3}, {8, 64, true, 3}, {9, 99, true, 4}, {12, 64, false, 3}};
    Rotate r;
    r.chan = 3;
    r.dir = 1;
    EXPECT_EQ(notesft(main.head, r), 4);
    // Times stay in place while each channel 3 node takes pitch and on flag from the next one, the
    // last taking them from the first. Moving both together keeps the on and off events matched
    // with their pitches; the channel 4 node is stepped over.
    EXPECT_EQ((std::vector<N>{{0, 60, false, 3}, {4, 64, true, 3}, {8, 64, false, 3}, {9, 99, true, 4},
                              {12, 60, true, 3}}),
              main.nodes());
    r.dir = -1;
    notesft(main.head, r);
    EXPECT_EQ((std::vector<N>{{0, 60, true, 3}, {4, 60, false, 3}, {8, 64, true, 3}, {9, 99, true, 4},
                              {12, 64, false, 3}}),
              main.nodes());
    // One node: nothing to rotate.
    List one{{0, 60, true, 3}};
    // The count is of nodes found on the channel, so it is 1 even though nothing changes.
    EXPECT_EQ(notesft(one.head, r), 1);
    EXPECT_EQ(one.at(0).midinum, 60);
}

TEST(AssemblyModel, MiddleClickOnAddTogglesDeletedNotesButChannelTen)
{
    List main{{5, 60, true, 3}, {6, 36, true, 10}, {0, 64, true, 3}, {9, 15, true, 3}, {12, 15, false, 3}};
    Offs offs;
    // Unlike the row delete, this toggle also takes pitches below 20, which is why note 15 appears
    // among the note-offs.
    toggledeleted(main.head, {}, 96, offs.fn());
    // Each deleted note-on ends at once: its note-off left the loop with it.
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{60, 3}, {64, 3}, {15, 3}}));
    EXPECT_EQ(main.at(0).miditime, 5 + 6096);
    EXPECT_TRUE(main.at(0).proll);
    EXPECT_EQ(main.at(1).miditime, 6);
    // 6096 is the lowest time a deleted note can have, since tick 0 is moved by 96 + 6000. The
    // second toggle must still treat that exact value as deleted.
    EXPECT_EQ(main.at(2).miditime, 6096);
    toggledeleted(main.head, {}, 96, offs.fn());
    EXPECT_EQ(main.at(0).miditime, 5);
    EXPECT_FALSE(main.at(0).proll);
    EXPECT_EQ(main.at(2).miditime, 0) << "the downbeat note comes back";
}

// ---------------------------------------------------------------- drag step

namespace {
// Covers the whole 96-tick loop and leaves the mode flags at their defaults, so each test turns on
// just the edit it is about.
DragOpts drag(int chan, int dir)
{
    DragOpts o;
    o.chan = chan;
    o.dir = dir;
    o.from = 0;
    o.to = 96;
    o.loop = 96;
    return o;
}
}  // namespace

TEST(AssemblyModel, VelocityStepsStopAtTheirBounds)
{
    // A step is 5 and is refused whole when it would leave 5 to 125. From 121 the result would be
    // 126, so the value stays at 121 and is not clamped to 125; likewise 9 does not drop to 4.
    const std::vector<std::tuple<int, int, int>> cases = {{120, 1, 125}, {121, 1, 121}, {10, -1, 5}, {9, -1, 9}};
    for (auto [from, dir, to] : cases) {
        List l{{0, 60, true, 2}};
        l.at(0).vol = int16_t(from);
        DragOpts o = drag(2, dir);
        o.mvvel = true;
        dragstep(l.head, o);
        EXPECT_EQ(l.at(0).vol, to) << from << " " << dir;
    }
}

TEST(AssemblyModel, LengthStepsMoveTheNoteOffs)
{
    List l{{0, 60, true, 2}, {10, 60, false, 2}};
    DragOpts o = drag(2, 1);
    o.mvvel = o.len = true;
    for (int i = 0; i < 3; ++i)
        dragstep(l.head, o);
    // Direction 1 shortens: three steps of one tick take the note-off from 10 to 7, and the
    // note-on keeps its time.
    EXPECT_EQ(l.at(1).miditime, 7);
    EXPECT_EQ(l.at(0).miditime, 0);
}

TEST(AssemblyModel, TimeTwoStepsWrapBothWays)
{
    List l{{0, 60, true, 2}, {95, 62, true, 2}};
    DragOpts o = drag(2, -1);
    o.mvtm = o.tm2 = true;
    dragstep(l.head, o);
    EXPECT_EQ(l.at(0).miditime, 95);  // tick 0 down: the loop end
    EXPECT_EQ(l.at(1).miditime, 94);
    List u{{95, 62, true, 2}};
    o.dir = 1;
    dragstep(u.head, o);
    EXPECT_EQ(u.at(0).miditime, 0);
    // No loop: no time edit.
    o.loop = 0;
    dragstep(u.head, o);
    EXPECT_EQ(u.at(0).miditime, 0);
}

TEST(AssemblyModel, SnapStepMovesTheNoteAndItsNoteOff)
{
    tickset s, s5;
    s.set(20);
    s5.set(10);  // tick 260
    List l{{30, 60, true, 2}, {40, 60, false, 2}, {255, 62, true, 2}, {600, 64, true, 2}};
    DragOpts o = drag(2, -1);
    // The section is widened past the loop so that the notes at 255 and 600 are considered at all;
    // their staying put then comes from the snap rules.
    o.to = 1000;
    o.mvtm = true;
    o.snap = &s;
    o.snap5 = &s5;
    dragstep(l.head, o);
    EXPECT_EQ(l.at(0).miditime, 20);
    // The note-off moves by the same 10 ticks as its note-on, so the length is kept and the
    // note-off itself is not snapped.
    EXPECT_EQ(l.at(1).miditime, 30);
    EXPECT_EQ(l.at(2).miditime, 255);  // no 5-set mark before it
    EXPECT_EQ(l.at(3).miditime, 600);  // 500 and later never move
    o.loop = 1000;
    o.dir = 1;
    dragstep(l.head, o);
    EXPECT_EQ(l.at(2).miditime, 260);
}

TEST(AssemblyModel, PitchStepStopsAt120AndRowModeTakesTheRowNote)
{
    voicetable t{};
    List l{{0, 118, true, 2}, {4, 118, false, 2}};
    DragOpts o = drag(2, 1);
    o.mvvc = true;
    o.table = &t;
    o.numsset.add(60);
    Offs offs;
    o.off = offs.fn();
    dragstep(l.head, o);
    EXPECT_EQ(l.at(0).midinum, 118);
    // A refused step must not send a note-off, since the sounding pitch is still the one in the
    // list.
    EXPECT_TRUE(offs.sent.empty());
    // "Mv Vc2": the row note 61 snaps to 60.
    o.vc2 = true;
    o.rownote = 61;
    int paired = 0;
    // Packs the old and new pitch into one number, so 118 * 1000 + 60 = 118060 shows both values
    // and their order.
    o.pair = [&](int a, int b, int, int32_t) { paired = a * 1000 + b; };
    dragstep(l.head, o);
    EXPECT_EQ(l.at(0).midinum, 60);
    EXPECT_EQ(paired, 118060);
    EXPECT_EQ(offs.sent, (std::vector<std::pair<int, int>>{{118, 2}}));
}

TEST(AssemblyModel, DragFilterSkipsChannelTenOtherGridsAndLowNotes)
{
    // One node for each reason to skip: channel 10, a pitch under 20, and tag 20, which belongs to
    // another grid.
    List l{{0, 60, true, 10}, {0, 15, true, 2}, {0, 60, true, 2, 20}};
    for (int c : {10, 2}) {
        DragOpts o = drag(c, 1);
        o.mvvel = true;
        EXPECT_EQ(dragstep(l.head, o), 0) << c;
    }
}

TEST(AssemblyModel, ChannelShiftGoesToTheNextChannelOfTheSet)
{
    List l{{0, 60, true, 3}, {4, 60, false, 3}, {8, 62, true, 5}};
    ChnDrag o;
    o.chan = 3;
    o.to = 96;
    // Bit n stands for channel n, so the set is 1, 3 and 7. Going up from 3 skips the channels not
    // in the set and lands on 7.
    o.set = (1u << 3) | (1u << 7) | (1u << 1);
    o.updn = 1;
    EXPECT_EQ(chndrag(l.head, o), 2);
    EXPECT_EQ(l.at(0).midichan, 7);
    EXPECT_EQ(l.at(1).midichan, 7);
    o.chan = 7;
    o.updn = 1;
    chndrag(l.head, o);
    EXPECT_EQ(l.at(0).midichan, 1);  // past 16 back to 1
    o.set = 0;
    o.chan = 1;
    EXPECT_EQ(chndrag(l.head, o), 0);
    EXPECT_EQ(l.at(0).midichan, 1);
}

TEST(AssemblyModel, DistributeHandsOutClassesAndAlternatesTheOuterOctaves)
{
    // A voicing table where class p slot j is 26 + p - 1 + 12 * (6 - j) + 12 (slot 6 lowest).
    voicetable t{};
    // Slot 6 is the lowest and each lower slot number is an octave higher: class 1 runs from 38 in
    // slot 6 to 86 in slot 2. Entries outside these loops stay zero.
    for (int p = 1; p <= 12; ++p)
        for (int j = 2; j <= 6; ++j)
            t[p][j].note = uint8_t(38 + p - 1 + 12 * (6 - j));
    List l{{0, 85, true, 2}, {4, 85, false, 2}, {8, 40, true, 2}, {12, 40, false, 2}, {16, 64, true, 2}};
    l.at(0).midinote = 0;  // unlabelled: the class comes from the pitch
    DistOpts o;
    o.chanset = 1u << 2;
    o.loop = 96;
    o.table = &t;
    auto pitches = [&] { return std::vector<int>{l.at(0).midinum, l.at(2).midinum, l.at(4).midinum}; };
    distribute(l.head, o);
    // D in slot 3 (near 85), D# in slot 6 (near 40), E in slot 4 (near 64).
    EXPECT_EQ(pitches(), (std::vector<int>{t[1][3].note, t[2][6].note, t[3][4].note}));
    EXPECT_EQ(l.at(1).midinum, t[1][3].note);  // note-offs follow
    o.distrib45 = true;
    distribute(l.head, o);
    // With distrib45 the outer slots move inward, 3 to 4 and 6 to 5, giving 62 and 51; the note
    // already in slot 4 keeps 64.
    EXPECT_EQ(pitches(), (std::vector<int>{t[1][4].note, t[2][5].note, t[3][4].note}));
}
