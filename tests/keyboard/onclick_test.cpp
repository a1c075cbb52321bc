// Play on click: the exact bytes one key sends, and Add/Rmv's edits at the loop's edges (an
// empty loop, a counter on a section's end under Repeat Count, "Add/R.C." and its undo note).
#include "KbFixture.h"

namespace {
Bytes on(int chan, int note, int vel) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

// (time, note, on) of the list's nodes up to its end.
std::vector<std::array<int, 3>> nodes(midifpointer head)
{
    std::vector<std::array<int, 3>> v;
    for (midifpointer n = head; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion ? 1 : 0});
    return v;
}

}  // namespace

class OnClickTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        pg->pplayonclick->setChecked(true);
        pg->Store->setCaption("Add/Rmv");
    }
    void TearDown() override
    {
        pg->Store->setCaption("Add/Rmv");
        pg->moct = 0;
        mp->repeatkps.reset();
        midiplayer->repeatkpstmp.reset();
        KeyboardTest::TearDown();
    }
    void click(TPointS p) { pg->pplayonclikocmdown(p.x, p.y); }
};

TEST_F(OnClickTest, OneKeySendsExactlyItsNoteOnOnKbChan)
{
    const auto p = onlyKey(E, 5);
    ASSERT_TRUE(p) << "E in slot 5 has a point of its own";
    const int e5 = LayoutForm->plonums[E][5].note;
    struct Case {
        const char *what;
        int kbchan, vollast, moct;
        chanset32 midiin;
        std::vector<Bytes> want;
    };
    const Case cases[] = {
        {"KB Chan 4 at the last velocity", 4, 80, 0, 0, {on(4, e5, 80)}},
        {"KB Chan 9, velocity 101", 9, 101, 0, 0, {on(9, e5, 101)}},
        {"the display octave H", 4, 80, 12, 0, {on(4, e5 + 12, 80)}},
        {"KB Chan is a MIDI-input channel: nothing", 4, 80, 0, chanset32{1} << 4, {}},
    };
    for (const Case &c : cases) {
        pg->KbdChanSpin->setValue(c.kbchan);
        mp->vollast = static_cast<int16_t>(c.vollast);
        pg->moct = static_cast<int16_t>(c.moct);
        mp->midiinchans = c.midiin;
        mem->clearSent();
        click(*p);
        EXPECT_EQ(sent(), c.want) << c.what;
        EXPECT_EQ(pg->zglob, E) << c.what;
        EXPECT_EQ(pg->pglob, 5) << c.what;
    }
}

TEST_F(OnClickTest, AddRmvOnAnEmptyLoopChangesNothingButTheKeySounds)
{
    const auto p = onlyKey(E, 5);
    ASSERT_TRUE(p);
    const int e5 = LayoutForm->plonums[E][5].note;
    pg->Store->setEnabled(true);
    pg->Store->setChecked(true);
    for (bool remove : {false, true}) {
        playMain({{0, 40, 1}}, 0);  // a loop of no steps
        mp->numinloop = 0;
        pg->rmving = remove;
        mem->clearSent();
        click(*p);
        EXPECT_EQ(nodes(mainst), (std::vector<std::array<int, 3>>{{0, 40, 1}})) << "remove " << remove;
        // The second click strikes the key the first one still holds: off first, then on.
        const std::vector<Bytes> want = remove ? std::vector<Bytes>{off(4, e5), on(4, e5, 80)}
                                               : std::vector<Bytes>{on(4, e5, 80)};
        EXPECT_EQ(sent(), want) << "remove " << remove;
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
    pg->rmving = false;
    // Player 2's variant holds to the same rule.
    p2active = true;
    playMain({{0, 40, 1}}, 0);
    click(*p);
    EXPECT_EQ(nodes(mainst), (std::vector<std::array<int, 3>>{{0, 40, 1}}));
    p2active = false;
}

TEST_F(OnClickTest, AddUnderRepeatCountAtASectionEndAndAddRC)
{
    const auto p = onlyKey(E, 5);
    ASSERT_TRUE(p);
    const int e5 = LayoutForm->plonums[E][5].note;
    pg->Store->setEnabled(true);
    pg->Store->setChecked(true);
    mp->taddspin->setValue(0);
    struct Case {
        const char *what;
        int counter;
        std::vector<int> ons;  // note-on times of the key added; each has its note-off 4 later
    };
    // 12 steps a section over a loop of 48: the offset is the counter within its section.
    const Case cases[] = {
        {"inside a section", 17, {17, 29, 41}},
        {"on a section's end (offset = the section length)", 24, {12, 24, 36, 48}},
    };
    for (const Case &c : cases) {
        playMain({}, 48);
        mp->numinloop = 12;
        mp->repeatbool = true;
        mp->mtimercnt = c.counter;
        click(*p);
        std::vector<std::array<int, 3>> want;
        for (int t : c.ons) {
            want.push_back({t, e5, 1});
            want.push_back({t + 4, e5, 0});
        }
        want.push_back({48 + 5000, 0, 0});  // the first closing node
        EXPECT_EQ(nodes(mainst), want) << c.what;
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
    // "Add/R.C." with Main's Repeat Count (rcnumb 1): the note joins its set and is the undo note.
    pg->Store->setCaption("Add/R.C.");
    midiplayer->rcnumb = 1;
    mp->repeatkps.reset();
    playMain({}, 48);
    mp->mtimercnt = 5;
    click(*p);
    EXPECT_TRUE(mp->repeatkps.test(size_t(e5)));
    EXPECT_EQ(mp->repeatkps.count(), 1u);
    EXPECT_EQ(pg->undonum, e5);
    // Another Repeat Count number: no set changes, the undo note is cleared.
    midiplayer->rcnumb = 3;
    mp->repeatkps.reset();
    click(*p);
    EXPECT_TRUE(mp->repeatkps.none());
    EXPECT_EQ(pg->undonum, 0);
    mp->repeatbool = false;
}

TEST_F(OnClickTest, RemoveAtLpTakesTheLastSectionOrRunsToTheLoopEnd)
{
    // "At Lp" with no section chosen removes inside the section that played last; the hidden
    // run-to-the-end box stretches that range to the loop's end.
    const auto p = onlyKey(E, 5);
    ASSERT_TRUE(p);
    const int e5 = LayoutForm->plonums[E][5].note;
    pg->Store->setEnabled(true);
    pg->Store->setChecked(true);
    setQuietly(pg->patloop, true);
    mp->atloopSpin->setValue(0);
    for (const bool toend : {false, true}) {
        SCOPED_TRACE(toend ? "to the loop end" : "the last section");
        playMain({{5, e5, 1}, {17, e5, 1}, {29, e5, 1}, {41, e5, 1}}, 48);
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->midinote = E;
        mp->chanset = chanset32{1} << 1;
        mp->numinloop = 12;
        mp->lastl = 2;
        pg->toloopnum->setChecked(toend);
        pg->rmving = true;
        click(*p);
        std::vector<int> left;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            if (n->midion)
                left.push_back(n->miditime);
        EXPECT_EQ(left, toend ? std::vector<int>{5} : (std::vector<int>{5, 29, 41}));
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
    pg->rmving = false;
    pg->toloopnum->setChecked(false);
    setQuietly(pg->patloop, false);
}
