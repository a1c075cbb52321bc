// Pressing and releasing on the keyboard view: chord keys with their trigger steps and
// spelling, marks, the Player's pick-and-replace and drag moves (with undo), the drag selection,
// right-click mute, the trigger replacement below the keys, the snapshot restore, the
// arpeggiator note edits and the "Add/Rmv" note-offs.
#include "KbFixture.h"

#include "editors/Session.h"
#include "keyboard/OnPointPress.h"
#include "player/PlayerReplace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The note-off as it goes out: status 0x80 plus the channel counted from 0, then the note and a
// release velocity of 0. Channel 4 gives 0x83.
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

struct N {
    int t, num;
    bool on;
    int ch;
};

// Turns a list into plain values so that whole lists can be compared before and after an edit. The
// walk stops at the node without a link, so the end node is not a row, and a null head gives no
// rows.
std::vector<std::array<int, 4>> rows(midifpointer head)
{
    std::vector<std::array<int, 4>> v;
    for (midifpointer n = head; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion ? 1 : 0, n->midichan});
    return v;
}


}  // namespace

// ------------------------------------------------------------------ the pure steps

TEST(OnPointPressSteps, SetCoordinateCountsFromTheSongRoot)
{
    struct Case {
        int pc, root;
        bool letters;
        int want;
    } cases[] = {
        {5, 3, false, 2},   // F counted from the root 3
        {3, 3, false, 12},  // the root itself is 12, not 0
        {1, 3, false, 10},  // below the root wraps
        {5, 3, true, 5},    // letters: the class itself
        {7, 0, false, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(onpoint::setcoord(c.pc, c.letters, c.root), c.want) << c.pc << " root " << c.root;
}

TEST(OnPointPressSteps, TriggerRemovalNeverEmptiesTheAllowedSet)
{
    kbtrig::TrigFields t;
    // 30 stands for a step without a note of its own: trigadd writes over it and trigremove puts
    // it back.
    t.pat.fill(30);
    onpoint::trigadd(t, 2, 50);
    onpoint::trigadd(t, 4, 52);
    EXPECT_EQ(t.pat[2], 50);
    EXPECT_EQ(members(t.allowed), (std::vector<int>{50, 52}));
    EXPECT_EQ(members(t.backup), (std::vector<int>{50, 52}));

    EXPECT_TRUE(onpoint::trigremove(t, 2, 50, false));
    EXPECT_EQ(t.pat[2], 30);
    EXPECT_EQ(members(t.allowed), (std::vector<int>{52}));
    // The last allowed note stays, with its step.
    EXPECT_FALSE(onpoint::trigremove(t, 4, 52, false));
    EXPECT_EQ(t.pat[4], 52);
    EXPECT_EQ(members(t.allowed), (std::vector<int>{52}));
    // A note not allowed changes nothing; the Lp test looks at the backup set.
    EXPECT_FALSE(onpoint::trigremove(t, 6, 70, false));
    t.allowed.remove(52);
    t.allowed.add(60);
    // 52 has left the allowed set but is still in the backup set, so with the last argument true
    // the removal goes through. The step is freed and the 60 that was allowed meanwhile stays.
    EXPECT_TRUE(onpoint::trigremove(t, 4, 52, true));
    EXPECT_EQ(members(t.allowed), (std::vector<int>{60}));
}

TEST(OnPointPressSteps, OctaveFillAndNoteRows)
{
    noteset s = notes({40, 45});
    onpoint::octavefill(s);
    // 40 spreads to 16 and 28 below and up to 100 above, 45 to 21 and 33 below and up to 105. The
    // next octaves out, 4 and 9 or 112 and 117, are not added.
    EXPECT_EQ(members(s), (std::vector<int>{16, 21, 28, 33, 40, 45, 52, 57, 64, 69, 76, 81, 88, 93,
                                            100, 105}));
    noteset top = notes({120});
    onpoint::octavefill(top);
    EXPECT_EQ(members(top), (std::vector<int>{120})) << "only 30..87 spread";

    // A filled scale holds more notes in 31..90 than there are rows: the rows stop at 1.
    Array1<int16_t, 16> r{};
    // 99 is a value no row gets here, so a row that still holds it was not written.
    r.fill(99);
    noteset many;
    for (int n = 31; n <= 90; n += 2)
        many.add(n);
    onpoint::noterows(r, many);
    // Rows fill from 16 down, lowest note first, as the distance from 60. Row 16 gets 31 - 60 =
    // -29 and row 1 gets 61 - 60 = 1; the odd notes from 63 to 89 find no row.
    for (int k = 16; k >= 1; --k)
        EXPECT_EQ(r[k], 31 + 2 * (16 - k) - 60) << "row " << k;

    // 76..90 only while more than one row is left.
    r.fill(99);
    noteset few = notes({40, 80, 82});
    onpoint::noterows(r, few);
    EXPECT_EQ(r[16], -20);
    EXPECT_EQ(r[15], 20);
    EXPECT_EQ(r[14], 22);
    // Three notes fill rows 16 to 14, and the rows below keep what they had.
    EXPECT_EQ(r[13], 99);
}

TEST(OnPointPressSteps, AddRmvSectionTimes)
{
    // The place is the counter's remainder in its section, repeated once for each section: 202 = 2
    // * 96 + 10 gives 10, 106, 202 and 298. For counter 0 only the first time moves to 1 and the
    // second stays 96, not 97. In the loop of 200 the third time would be 50 + 192 = 242, so it
    // becomes 0.
    struct Case {
        const char *what;
        int32_t counter;
        int numinloop, sections;
        int32_t loop;
        std::vector<int32_t> want;
    } cases[] = {
        {"position 10 of four 96-tick sections", 202, 96, 4, 384, {10, 106, 202, 298}},
        {"a counter on a section's end keeps the full length", 96, 96, 2, 192, {96, 192}},
        {"place 0 moves to 1", 0, 96, 2, 192, {1, 96}},
        {"beyond the loop's end goes to 0", 50, 96, 3, 200, {50, 146, 0}},
        {"a section of length 0 gives none", 10, 0, 4, 384, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(onpoint::sectiontimes(c.counter, c.numinloop, c.sections, c.loop), c.want) << c.what;
}

// ------------------------------------------------------------------ the handlers

class PressTest : public KeyboardTest {
protected:
    // The tests share the forms' boxes, counters and sets, so the ones the handlers depend on get
    // a fixed value here. "Cal" and the section range are saved first, because TearDown gives them
    // back. A box that is not reset here has to be put back by the test that sets it.
    void SetUp() override
    {
        KeyboardTest::SetUp();
        pg->withcnt = 1;
        pg->mr2setcnt = 1;
        pg->shiftstorerid = false;
        pg->replfortrig.clear();
        pg->numsset.clear();
        pg->allnumsset.clear();
        pg->moct = 0;
        pg->trT.pat.fill(30);
        pg->trigacc2.clear();
        pg->trigacc.clear();
        pg->trigaccf = pg->holdonptchan = false;
        calWas = Form1->Cal->Checked();
        Form1->Cal->setChecked(false);
        mp->arpedit = false;
        savedrange = {mp->loopfromvar, mp->looptovar};
        mp->loopfromvar = 0;
        mp->looptovar = 1000;
        pg->rightleftmove->setChecked(false);
        for (TCheckBox *b : {pg->plussoff, pg->Oct, pg->tmonpnt, pg->Chnonpnt})
            b->setChecked(false);
    }
    // Puts this fixture's changes back before the base fixture's own TearDown runs, the reverse of
    // the order in SetUp.
    void TearDown() override
    {
        Form1->Cal->setChecked(calWas);
        pg->withcnt = 1;
        pg->mr2setcnt = 1;
        mp->arpedit = false;
        mp->loopfromvar = savedrange[0];
        mp->looptovar = savedrange[1];
        pg->setCaption("-");  // the releases named chords
        KeyboardTest::TearDown();
    }
    std::array<int32_t, 2> savedrange{};
    bool calWas = false;
    // Key areas overlap, so a test that means one key needs a point that hits no other. If there
    // is none, the test is marked as failed but goes on with an empty point, since an ASSERT
    // cannot be used in a function that returns a value.
    TPointS key(int pc, int s)
    {
        const auto p = onlyKey(pc, s);
        EXPECT_TRUE(p) << "key " << pc << "/" << s << " has a point of its own";
        return p.value_or(TPointS{});
    }
    void down(TMouseButton b, TPointS p) { pg->FormMouseDown(nullptr, b, {}, p.x, p.y); }
    void up(TMouseButton b, TPointS p) { pg->FormMouseUp(nullptr, b, {}, p.x, p.y); }
    void click(TMouseButton b, TPointS p)
    {
        down(b, p);
        up(b, p);
    }
    // The note from the layout table, without the display octave. A test that sets moct has to add
    // it itself.
    static int note(int pc, int s) { return LayoutForm->plonums[pc][s].note; }
    // A point of key (pc, s) alone that lies more than 6 pixels from every key's left edge,
    // so that its right click picks without muting.
    std::optional<TPointS> pickpoint(int pc, int s)
    {
        const TPointS p = keypos[pc]->pos[s];
        // A key's area runs 17 pixels to the right of its position, 10 up and 30 down, edges
        // included.
        auto inside = [](TPointS k, int x, int y) { return x >= k.x && x <= k.x + 17 && y >= k.y - 10 && y <= k.y + 30; };
        for (int y = std::max(p.y - 10, 0); y <= std::min(p.y + 30, 109); ++y)
            for (int x = p.x; x <= p.x + 17; ++x) {
                bool ok = true;
                for (int q = 1; q <= 12 && ok; ++q)
                    for (int c = 3; c <= 6 && ok; ++c) {
                        const TPointS k = keypos[q]->pos[c];
                        // The area test leaves out the wanted key, but the edge test does not. A
                        // key at x 100 covers 100 to 117, and its own edge rules out everything up
                        // to 106, so only 107 to 117 can be returned.
                        if (((q != pc || c != s) && inside(k, x, y)) || (k.x >= x - 6 && k.x <= x + 6))
                            ok = false;
                    }
                if (ok)
                    return TPointS{int16_t(x), int16_t(y)};
            }
        return std::nullopt;
    }
    // The Main list, playing, every note armed for moves.
    void armedMain(std::initializer_list<std::array<int, 3>> nodes, int loop)
    {
        playMain(nodes, loop);
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->midimoveud = true;
    }
};

TEST_F(PressTest, ChordKeyTogglesItsSetCoordinateAndWritesTheTrigger)
{
    letmode = false;
    // The chord set counts from the root while the key flags go by pitch class. Class 5 from root
    // 3 is member 2 of graphset and step 2 of the trigger, yet the key that lights up is still Fs.
    fileroot = 3;
    show(0);
    pg->onptchan->setChecked(true);
    pg->trigaccf = true;
    const TPointS f = key(Fs, 5);  // pitch class 5
    down(mbLeft, f);
    EXPECT_EQ(graphset, classes({2}));
    EXPECT_TRUE(keypos[Fs]->shown[5]);
    EXPECT_EQ(pg->onpt[2], note(2, 5)) << "the trigger note comes from class 2's table entry";
    EXPECT_TRUE(pg->trigacc2.has(note(2, 5)));
    EXPECT_TRUE(pg->trigacc.has(note(2, 5)));
    up(mbLeft, f);

    // The second press takes the key out; with one pointer the trigger keeps its note.
    down(mbLeft, f);
    EXPECT_EQ(graphset, 0);
    EXPECT_FALSE(keypos[Fs]->shown[5]);
    EXPECT_EQ(pg->onpt[2], note(2, 5));
    up(mbLeft, f);
}

TEST_F(PressTest, LastAllowedTrigNoteStaysWithTwoPointers)
{
    pg->onptchan->setChecked(true);
    pg->trigaccf = true;
    // With two pointers, taking a key out of the chord also takes its trigger note out, unless
    // that note is the last one allowed.
    pg->withcnt = 2;
    const TPointS e = key(E, 4);
    down(mbLeft, e);  // in
    up(mbLeft, e);
    ASSERT_EQ(members(pg->trigacc2), (std::vector<int>{note(E, 4)}));
    down(mbLeft, e);  // out again: the only allowed note stays
    up(mbLeft, e);
    EXPECT_EQ(members(pg->trigacc2), (std::vector<int>{note(E, 4)}));
    EXPECT_EQ(pg->onpt[E], note(E, 4));

    // With a second note in, the first one leaves.
    const TPointS g = key(G, 4);
    // E left the chord above and only its trigger note stayed. This click puts it back in the
    // chord, so that the later one takes it out again.
    click(mbLeft, e);
    click(mbLeft, g);
    ASSERT_EQ(members(pg->trigacc2), members(notes({note(E, 4), note(G, 4)})));
    click(mbLeft, e);
    EXPECT_EQ(members(pg->trigacc2), (std::vector<int>{note(G, 4)}));
    EXPECT_EQ(pg->onpt[E], 30);
}

TEST_F(PressTest, CalculatedSpellingFollowsTheChord)
{
    Form1->Cal->setChecked(true);
    // The spelling changes only when the current one gives two chord notes the same letter. That
    // is why D# alone, which clashes with nothing, keeps the flats chosen for D and D# until E
    // comes in.
    useflats = false;
    click(mbLeft, key(D, 4));
    EXPECT_FALSE(useflats);
    click(mbLeft, key(Ds, 4));
    EXPECT_TRUE(useflats) << "D and D# share a letter in sharps";
    click(mbLeft, key(D, 4));  // D out: D# alone
    EXPECT_TRUE(useflats);
    click(mbLeft, key(E, 4));
    EXPECT_FALSE(useflats) << "Eb and E share a letter in flats";
}

TEST_F(PressTest, MiddlePressHidesAShownKeyAndTogglesItsMark)
{
    const TPointS a = key(A, 5);
    // The key is shown first, so that the first middle click has both something to hide and a mark
    // to set.
    click(mbLeft, a);
    ASSERT_TRUE(keypos[A]->shown[5]);
    ASSERT_FALSE(keypos[A]->marked[5]);
    click(mbMiddle, a);
    EXPECT_FALSE(keypos[A]->shown[5]);
    EXPECT_TRUE(keypos[A]->marked[5]);
    EXPECT_TRUE(pg->pintptmp[A][5]);
    EXPECT_TRUE(pg->firstmove);
    click(mbMiddle, a);
    EXPECT_FALSE(keypos[A]->marked[5]);
    EXPECT_FALSE(pg->pintptmp[A][5]);
}

TEST_F(PressTest, RightPressWithoutLoopOrArpEditLeavesTheKeys)
{
    show(classes({D, Fs}));
    const auto shown = flags(false), marked = flags(true);
    const pcset before = pg->pmr2set;
    // This test starts no loop and SetUp turned arpedit off, so the click has nothing to mute,
    // select or edit.
    click(mbRight, key(E, 4));
    EXPECT_EQ(flags(false), shown);
    EXPECT_EQ(flags(true), marked);
    EXPECT_EQ(pg->pmr2set, before);
    EXPECT_EQ(graphset, classes({D, Fs}));
}

TEST_F(PressTest, OnClkWithKeybdUncheckedOnlySoundsTheKey)
{
    pg->pplayonclick->setChecked(true);
    const TPointS e = key(E, 5);
    mem->clearSent();
    down(mbLeft, e);
    // 0x93 is a note-on on channel 4, here with velocity 80. The sent bytes are cleared again
    // before the release, so that the single note-off is counted by itself.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x93, uint8_t(note(E, 5)), 80}}));
    EXPECT_EQ(graphset, 0) << "no chord key";
    EXPECT_FALSE(keypos[E]->shown[5]);
    mem->clearSent();
    up(mbLeft, e);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, note(E, 5))})) << "the release ends it once";
    // A middle press with "Keybd" unchecked switches "On Clk" off.
    down(mbMiddle, e);
    EXPECT_FALSE(pg->pplayonclick->Checked());
    up(mbMiddle, e);
}

TEST_F(PressTest, RightThenLeftReplacesAndUndoBringsTheListBack)
{
    // A target key with a point away from every key's edge.
    int tpc = 0;
    // Neighbouring keys can cover a key so far that no usable point is left, so the first
    // candidate that has one becomes the target.
    for (int pc : {G, A, B, D, Fs, Gs})
        if (!tpc && pickpoint(pc, 4))
            tpc = pc;
    ASSERT_TRUE(tpc && pickpoint(E, 4));
    const int e = note(E, 4), g = note(tpc, 4);
    armedMain({{0, e, 1}, {10, e, 0}, {20, 50, 1}, {30, 50, 0}, {40, e, 1}, {50, e, 0}}, 96);
    mp->keyplaying->setChecked(true);
    const auto before = rows(mainst);
    // The two clicks work as a pair: the right one picks the note to replace, the left one names
    // its new pitch. Both strikes of the picked note move together with their note-offs, while the
    // 50 between them stays.
    click(mbRight, *pickpoint(E, 4));
    EXPECT_EQ(rows(mainst), before) << "the right click away from a key's edge only picks";
    click(mbLeft, *pickpoint(tpc, 4));
    EXPECT_EQ(rows(mainst), (std::vector<std::array<int, 4>>{
                                {0, g, 1, 1}, {10, g, 0, 1}, {20, 50, 1, 1}, {30, 50, 0, 1},
                                {40, g, 1, 1}, {50, g, 0, 1}}));
    // The pick is used up by the left click, so a further left click would not replace again.
    EXPECT_FALSE(pg->rtclk);
    pg->Undo1Click(nullptr);
    EXPECT_EQ(rows(mainst), before);
}

TEST_F(PressTest, DragFromKeyToKeyMovesTheStoredNotes)
{
    const int e = note(E, 4), a = note(A, 4);
    armedMain({{0, e, 1}, {10, e, 0}, {20, 50, 1}, {30, 50, 0}}, 96);
    mp->keyplaying->setChecked(true);
    const auto before = rows(mainst);
    // SetUp does not reset this box, so the test turns it off again at its end.
    pg->playonmouse->setChecked(true);
    down(mbLeft, key(E, 4));
    EXPECT_TRUE(pg->lftclk);
    EXPECT_TRUE(pg->MouseD);
    // The bytes of the press are dropped here, so what is checked below comes from the move and
    // the release alone.
    mem->clearSent();
    // The drag over the keys with the button held: no pointer plays or edits.
    const TPointS mid = key(Fs, 4);
    pg->FormMouseMove(nullptr, TShiftState(ssLeft), mid.x, mid.y);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(rows(mainst), before);
    // The key under the release decides the new pitch. The note-on and its note-off must change
    // together, or the moved note would never be ended.
    up(mbLeft, key(A, 4));
    EXPECT_EQ(rows(mainst), (std::vector<std::array<int, 4>>{
                                {0, a, 1, 1}, {10, a, 0, 1}, {20, 50, 1, 1}, {30, 50, 0, 1}}));
    // The press struck nothing on the keyboard's channel: no release goes out there for the
    // pressed key's note.
    const std::vector<Bytes> released = sent();
    EXPECT_EQ(std::count(released.begin(), released.end(), off(4, e)), 0);
    EXPECT_FALSE(pg->lftclk);
    EXPECT_FALSE(pg->MouseD);
    pg->Undo1Click(nullptr);
    EXPECT_EQ(rows(mainst), before);

    // Released on the key it was pressed on: nothing moves.
    click(mbLeft, key(E, 4));
    EXPECT_EQ(rows(mainst), before);
    pg->playonmouse->setChecked(false);
}

TEST_F(PressTest, DragSelectsOnlyPastTenPixels)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    show(classes({E}));
    const TPointS k = keypos[E]->pos[4];
    ASSERT_TRUE(keypos[E]->shown[4]);
    struct Case {
        int len;
        // The two lengths sit on either side of the limit: 11 pixels select, 10 do not.
        bool selects;
    } cases[] = {{11, true}, {10, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.len);
        // The first case leaves a selection and a filter behind, so both are cleared to let the
        // second show that a short drag sets neither.
        pg->numsset.clear();
        pg->kbselused = false;
        selfilter = false;
        down(mbRight, k);
        up(mbRight, TPointS{int16_t(k.x + c.len), k.y});
        EXPECT_EQ(pg->kbselused, c.selects);
        EXPECT_EQ(pg->numsset.has(note(E, 4)), c.selects);
        EXPECT_EQ(selfilter, c.selects) << "a drag selection filters";
        show(classes({E}));
    }
}

// A drag selection replaces Player 1's Kb Lp filter: the filter box unchecked, the Kb Lp
// section marks dropped, and the selection made stays the filter.
TEST_F(PressTest, DragSelectionEndsTheKbLpFilterAndKeepsItsOwn)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    show(classes({E}));
    const TPointS k = keypos[E]->pos[4];
    mp->ploptions.useflt->setChecked(true);
    mp->kblpleft = true;
    // The section mark is kept twice, as a bit in the set and as a bold label, and the drag has to
    // drop both.
    mp->lastselset.set(5);
    mp->llabs[5]->Font().setStyle(TFontStyles{fsBold});
    // Off before the drag, so that a filter found on afterwards must come from the new selection
    // and not from the Kb Lp one.
    selfilter = false;
    down(mbRight, k);
    up(mbRight, TPointS{int16_t(k.x + 11), k.y});
    EXPECT_TRUE(selfilter);
    EXPECT_FALSE(mp->ploptions.useflt->Checked());
    EXPECT_TRUE(mp->lastselset.none());
    EXPECT_TRUE(mp->llabs[5]->Font().Style().empty());
    mp->kblpleft = false;
    selfilter = false;
}

TEST_F(PressTest, ClickSelectionSpreadsToOctavesAfterTakingItsRange)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    // Two shown keys whose notes are 40 and 45.
    int pc40 = 0, s40 = 0, pc45 = 0, s45 = 0;
    for (int oct : {0, -12, 12})
        if (!pc40 || !pc45) {
            // Both keys are looked for afresh in each display octave, because they must be visible
            // in the same one. The search ends at the first octave that has both.
            pc40 = pc45 = 0;
            pg->moct = int16_t(oct);
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s) {
                    // The sounding note is the table's note plus the display octave, so with -12 a
                    // table note of 52 counts as 40.
                    if (note(pc, s) + oct == 40)
                        pc40 = pc, s40 = s;
                    if (note(pc, s) + oct == 45)
                        pc45 = pc, s45 = s;
                }
        }
    ASSERT_TRUE(pc40 && pc45) << "the table holds 40 and 45 in some display octave";
    // Flags and chord set are written by hand and have to agree: two shown keys, two classes in
    // the set.
    keypos[pc40]->shown[s40] = keypos[pc45]->shown[s45] = true;
    graphset = classes({pc40, pc45});
    click(mbRight, keypos[pc40]->pos[s40]);
    EXPECT_EQ(members(pg->numsset), (std::vector<int>{16, 21, 28, 33, 40, 45, 52, 57, 64, 69, 76,
                                                      81, 88, 93, 100, 105}));
    // The range comes from the two shown notes before the spread. Taken afterwards it would be 16
    // to 105.
    EXPECT_EQ(mp->lownset, 40);
    EXPECT_EQ(mp->highnset, 45);
    EXPECT_EQ(pg->allnumsset, pg->numsset);
    // The Assembly's rows: 33 40 45 52 57 64 69 from 16 down, then 76 81 88.
    EXPECT_EQ(SessionForm->revrow[16], 33 - 60);
    EXPECT_EQ(SessionForm->revrow[10], 69 - 60);
    EXPECT_EQ(SessionForm->revrow[7], 88 - 60);
}

TEST_F(PressTest, RightClickMutesAndUnmutesInTheSectionRange)
{
    const int e = note(E, 4);
    playMain({{0, e, 1}, {10, e, 0}, {200, e, 1}, {210, e, 0}, {20, 50, 1}}, 400);
    // The strike at 200 falls outside this range, although the loop of 400 contains it.
    mp->loopfromvar = 0;
    mp->looptovar = 100;
    const TPointS k = keypos[E]->pos[4];
    for (int q = 1; q <= 12; ++q)
        for (int c = 3; c <= 6; ++c)
            if (q != E) {
                // A right click mutes the notes of every key whose left edge is within 6 pixels of
                // it. Another class that close would be muted too and spoil the checks below.
                ASSERT_FALSE(std::abs(keypos[q]->pos[c].x - k.x) <= 6) << "only E is near " << k.x;
            }
    // The click is exactly on the key's left edge, the place the pick tests have to avoid.
    click(mbRight, k);
    // Rows keep the order in which the nodes were given, not the order of time, so row 4 is the 50
    // at time 20. Muting writes 0 into the number and puts the pitch in tmpnum, and the second
    // click moves it back and clears tmpnum.
    EXPECT_EQ(rows(mainst)[0][1], 0) << "muted";
    EXPECT_EQ(mainst->tmpnum, e);
    EXPECT_EQ(rows(mainst)[1][1], e) << "note-offs are not muted";
    EXPECT_EQ(rows(mainst)[2][1], e) << "outside the section range";
    EXPECT_EQ(rows(mainst)[4][1], 50);
    click(mbRight, k);
    EXPECT_EQ(rows(mainst)[0][1], e) << "unmuted";
    EXPECT_EQ(mainst->tmpnum, 0);
}

TEST_F(PressTest, PitchBendReleaseCountsAsAClickAndEndsTheBend)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    pg->PitchBend->setChecked(true);
    show(classes({E}));
    const TPointS k = keypos[E]->pos[4];
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        pg->keepbend->setChecked(keep);
        pg->kbselused = false;
        down(mbRight, k);
        // The bend is set by hand, as if the mouse had been moved with the button down.
        pg->bending = true;
        pg->pch = 20;
        mem->clearSent();
        // 60 pixels is far past the limit of a drag selection, so only the bend can be the reason
        // that nothing gets selected.
        up(mbRight, TPointS{int16_t(k.x + 60), k.y});
        EXPECT_FALSE(pg->kbselused) << "no drag selection";
        EXPECT_EQ(pg->rightmbup, pg->rightmbdn);
        EXPECT_FALSE(pg->bending);
        EXPECT_EQ(pg->pch, 0);
        bool bendsent = false;
        for (const Bytes &b : sent())
            bendsent |= (b[0] & 0xF0) == 0xE0;
        EXPECT_EQ(bendsent, !keep);
    }
    pg->PitchBend->setChecked(false);
    pg->keepbend->setChecked(false);
}

TEST_F(PressTest, ReleaseBelowTheKeysAppliesCollectedTriggerNotes)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    pg->onptchan->setChecked(true);
    pg->mr2setcnt = 10;
    for (bool mvvc : {true, false}) {
        SCOPED_TRACE(mvvc);
        setQuietly(pg->mvonpnt, mvvc);
        pg->replfortrig = notes({note(E, 4), note(A, 5)});
        // Cleared in each round, so that the second one's results are its own. The round with Mv
        // Vc comes first and has to leave the collected notes alone.
        pg->fallowset = 0;
        pg->falled = false;
        // Height 150 is below the keys, and there is no press before it: the release alone applies
        // the notes.
        pg->FormMouseUp(nullptr, mbLeft, {}, 100, 150);
        EXPECT_FALSE(pg->MouseD2);
        if (mvvc) {
            EXPECT_FALSE(pg->replfortrig.empty()) << "with Mv Vc nothing is applied";
            EXPECT_FALSE(pg->falled);
        } else {
            EXPECT_TRUE(pg->replfortrig.empty());
            // The notes E4 and A5 are reduced to their classes, so their octaves no longer matter
            // here.
            EXPECT_EQ(pg->fallowset, classes({E, A}));
            EXPECT_EQ(pg->fallset, classes({E, A}));
            EXPECT_TRUE(pg->mbelow);
        }
    }
    setQuietly(pg->mvonpnt, false);
}

TEST_F(PressTest, SnapshotRestoreRebuildsTheListItCameFrom)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 96);
    midifpointer acc = newlist();
    for (const N &n : {N{0, 62, true, 2}, N{10, 62, false, 2}, N{20, 64, true, 2}, N{30, 64, false, 2}}) {
        midiftype v;
        v.miditime = n.t;
        v.midinum = int16_t(n.num);
        v.midion = n.on;
        v.midichan = uint8_t(n.ch);
        appendnode(acc, v);
    }
    midifpointer oldacc = mp->mfsustst;
    mp->mfsustst = acc;
    // The radio decides which list the snapshot is taken from, so it has to be set before copymf.
    pg->setacc->setChecked(true);
    pg->copymf();
    const auto accbefore = rows(acc), mainbefore = rows(mainst);
    // The Acc list is edited and grows.
    acc->midinum = 70;
    midiftype extra;
    extra.miditime = 40;
    extra.midinum = 72;
    extra.midion = true;
    extra.midichan = 2;
    appendnode(acc, extra);
    pg->setmain->setChecked(true);  // the radios moved on since
    pg->onptchan->setChecked(true);
    pg->mr2setcnt = 10;
    for (int n : {70, 64})
        mp->accnotes.strike(n, 90, 2);  // the Acc sounds the edited note and its second one
    mem->clearSent();
    // A right click in this corner restores the snapshot. It goes back into the Acc list although
    // the radio now stands on Main, and the Main list must not change.
    click(mbRight, TPointS{2, 5});
    EXPECT_EQ(rows(acc), accbefore);
    EXPECT_EQ(rows(mainst), mainbefore);
    const std::vector<Bytes> s = sent();
    // The checks below read the first two messages and search from the third on, so fewer than
    // three must stop the test here.
    ASSERT_GE(s.size(), 3u);
    // The sounding notes are ended first, in the order they were struck. For the edited note that
    // means 70, the number actually sounding, and not the restored 62.
    EXPECT_EQ(s[0], off(2, 70));
    EXPECT_EQ(s[1], off(2, 64));
    EXPECT_NE(std::find(s.begin() + 2, s.end(), off(2, 72)), s.end()) << "the cut note ends in the sweep";
    // The player gets its old list back before this one is freed, so that it never points at freed
    // nodes.
    mp->mfsustst = oldacc;
    freelist(acc);
}

TEST_F(PressTest, ArpEditMutesAndMovesTheArpeggiatorNote)
{
    // Arp1 holds two notes; index 2 is its second record.
    ArpForm->arprec.assign(2, arprectype{});
    ArpForm->arprec[0].arpnotes = 50;
    ArpForm->arprec[1].arpnotes = note(E, 4);
    // sortar counts from 1 and holds places in arprec, which count from 0. The key's chan of 2 set
    // below leads through sortar[2] to arprec[1], the note on E.
    ArpForm->sortar[1] = 0;
    ArpForm->sortar[2] = 1;
    ArpForm->curset = notes({50, note(E, 4)});
    pg->arp1play->Font().setStyle(TFontStyles(fsBold));
    mp->arpedit = true;
    LayoutForm->plonums[E][4].chan = 2;
    click(mbRight, key(E, 4));
    EXPECT_TRUE(ArpForm->arprec[1].mute);
    EXPECT_FALSE(ArpForm->arprec[0].mute);
    click(mbRight, key(E, 4));
    EXPECT_FALSE(ArpForm->arprec[1].mute);

    // With arpedit on, the same drag that moves notes in a playing list moves the arpeggiator's
    // note. The record and curset have to change together: the old note leaves the set and the new
    // one enters.
    down(mbLeft, key(E, 4));
    up(mbLeft, key(G, 4));
    EXPECT_EQ(ArpForm->arprec[1].arpnotes, note(G, 4));
    EXPECT_EQ(members(ArpForm->curset), (std::vector<int>{50, note(G, 4)}));
    // The layout table outlives the test, so the key's entry goes back to 0.
    LayoutForm->plonums[E][4].chan = 0;
    pg->arp1play->Font().setStyle(TFontStyles{});
}

TEST_F(PressTest, AddRmvPutsNoteOffsInEverySection)
{
    playMain({{0, 60, 1}}, 384);
    mp->numinloop = 96;
    mp->samSpin->setValue(4);
    // 202 is position 10 of the third section of 96 ticks, so one click has to write note-offs at
    // 10, 106, 202 and 298.
    mp->mtimercnt = 202;
    mp->keyplaying->setChecked(true);
    pg->pplayonclick->setChecked(true);
    pg->Store->setEnabled(true);
    pg->Store->setChecked(true);
    const TPointS e = key(E, 4);
    click(mbLeft, e);
    std::vector<std::array<int, 4>> offs;
    const int n = note(E, 4);
    for (const auto &r : rows(mainst))
        if (!r[2] && r[1] == n)
            offs.push_back(r);
    EXPECT_EQ(offs, (std::vector<std::array<int, 4>>{{10, n, 0, 4}, {106, n, 0, 4}, {202, n, 0, 4},
                                                     {298, n, 0, 4}}));
    EXPECT_TRUE(mp->linkms[mp->buttnon]);
    pg->Store->setChecked(false);
}

TEST_F(PressTest, BadNodesCrashNothingAndSendNothingOutOfRange)
{
    const int e = note(E, 4);
    // The list holds a negative time and a note above 127, and the lines below add channels 0 and
    // 17, just outside 1 to 16.
    playMain({{0, e, 1}, {-5, e, 1}, {10, 200, 1}, {20, e, 0}}, 96);
    mainst->link->midichan = 0;
    mainst->link->link->midichan = 17;
    mp->keyplaying->setChecked(true);
    pg->onptchan->setChecked(true);
    pg->mr2setcnt = 10;
    pg->copymf();
    mem->clearSent();
    // The clicks take the handlers through a pick, a replacement, a drag and a right click on a
    // key's edge, each walking the list with the bad nodes in it.
    click(mbRight, key(E, 4));
    click(mbLeft, key(G, 4));
    down(mbLeft, key(G, 4));
    up(mbLeft, key(A, 4));
    click(mbRight, keypos[E]->pos[4]);
    for (const Bytes &b : sent()) {
        ASSERT_FALSE(b.empty());
        EXPECT_LT(b[0] & 0x0F, 16);
        // Byte 0 is the status, so the check starts at 1. MIDI data bytes stay below 128, and the
        // 200 from the list would break that if it went out as it is.
        for (size_t i = 1; i < b.size(); ++i)
            EXPECT_LT(b[i], 128);
    }
}
