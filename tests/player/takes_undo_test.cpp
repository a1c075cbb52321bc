// What a musician made stays theirs: "Undo" goes back only into the slot its snapshot came from,
// "Flip 1"'s partial flip ends the notes whose releases it re-pitched, and a take from MIDI input
// keeps its timing across a switch of "Receive Midi Clock " and says when it waits for the clock.
#include "player/SlotFixture.h"

#include "common/WireModel.h"
#include "player/PlayerReplace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

class TakesUndo : public SlotTest {
protected:
    void TearDown() override
    {
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mp->Timer1->setEnabled(false);
        SlotTest::TearDown();
    }
    // A left press of a button as the control layer delivers it: press, the widget's click,
    // release.
    static void leftpress(TButton *b)
    {
        b->doMouseDown(mbLeft, {}, 5, 5);
        b->Click();
        b->doMouseUp(mbLeft, {}, 5, 5);
    }
    void startslot(int n)
    {
        leftpress(mp->playbuts[n]);
        mp->Timer1->setEnabled(false);
        ASSERT_EQ(mp->buttnon, n);
        ASSERT_EQ(mainst, mp->slothead(n));
    }
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<int> pitches(midifpointer l)
{
    std::vector<int> v;
    for (; l && l->link; l = l->link)
        v.push_back(l->midinum);
    return v;
}

}  // namespace

// Slot 2 edited, then slot 1 started: "Undo" leaves slot 1's own loop alone (and says whose
// edit it keeps), and in slot 2 again it undoes and redoes the edit there.
TEST_F(TakesUndo, UndoGoesBackOnlyIntoTheSlotItWasTakenFrom)
{
    putslot(1, {{1, 60, true}, {5, 60, false}, {6, 67, true}, {9, 67, false}}, 16);
    putslot(2, {{1, 64, true}, {5, 64, false}, {6, 71, true}, {9, 71, false}}, 12);
    mp->chanset = ALLBUT10;
    PianoGraph->setmain->setChecked(true);
    mp->redo->setChecked(true);
    const std::vector<int> one = pitches(mp->slothead(1)), two = pitches(mp->slothead(2));

    startslot(2);
    leftpress(mp->replacegroup->distribute);  // "Chromatic Up"
    const std::vector<int> edited = pitches(mp->slothead(2));
    ASSERT_NE(edited, two) << "the edit moved slot 2's notes";

    startslot(1);
    struct Press {
        const char *what;
        std::function<void()> press;
    };
    const Press presses[] = {
        {"Undo", [this] { leftpress(mp->undoBut); }},
        {"Undo twice", [this] { leftpress(mp->undoBut); }},
        {"Undo's right click (the chosen channels)",
         [this] {
             mp->undoBut->doMouseDown(mbRight, {}, 5, 5);
             mp->undoBut->doMouseUp(mbRight, {}, 5, 5);
         }},
        {"the channel menu's Undo", [this] { mp->Undo1->Click(); }},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.what);
        p.press();
        EXPECT_EQ(pitches(mp->slothead(1)), one) << "slot 1 keeps its own loop";
        EXPECT_EQ(mp->loopnums[1], 16);
        EXPECT_EQ(pitches(mp->slothead(2)), edited) << "slot 2's edit waits for slot 2";
        const std::string hint = lower(mp->undoBut->Hint());
        EXPECT_NE(hint.find("slot 2"), std::string::npos) << "the button names the slot its undo is for: " << hint;
    }
    // Stop and a new start of slot 1 play slot 1's own notes.
    mp->stopstoreplayClick(mp->stopstoreplay);
    startslot(1);
    EXPECT_EQ(pitches(mainst), one);

    // Back in slot 2 the undo is there, and "Redo" brings the edit back.
    startslot(2);
    leftpress(mp->undoBut);
    EXPECT_EQ(pitches(mp->slothead(2)), two);
    leftpress(mp->undoBut);
    EXPECT_EQ(pitches(mp->slothead(2)), edited);
    EXPECT_EQ(pitches(mp->slothead(1)), one);
}

// "Flip 1"'s right click (the partial flip) while the loop plays: the notes sounding at the
// pitches whose note-offs it moved end at once; what it did not touch sounds on to its own end.
TEST_F(TakesUndo, PartialFlipEndsTheChordItRepitched)
{
    mp->replacegroup->neglist2->setItemIndex(0);
    mp->replacegroup->neglist2Change(nullptr);  // key C
    midifpointer l = mp->mf12st;
    // A chord on channel 1, which the flip takes, and a note on channel 2, which it leaves.
    for (int n : {60, 64, 67})
        add(l, 1, n, true, 1);
    add(l, 1, 72, true, 2);
    for (int n : {60, 64, 67})
        add(l, 9, n, false, 1);
    add(l, 11, 72, false, 2);
    mainst = l;
    mainloop = 16;
    storeplay = true;
    mp->chanset = chanset32{1} << 1;
    mp->loopfromvar = 0;
    mp->looptovar = 16;
    PianoGraph->setmain->setChecked(true);

    WireModel wire;
    long t = 0;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            tick();
            wire.feed(sent(), ++t);
            wire.checklength(t, 2 * 17 + 4);
        }
    };
    run(8);  // past step 1: everything sounds
    for (int n : {60, 64, 67})
        ASSERT_TRUE(wire.sounds(1, n)) << n;
    ASSERT_TRUE(wire.sounds(2, 72));

    mem->clearSent();
    mp->replacegroup->negharm->doMouseDown(mbRight, {}, 5, 5);
    mp->replacegroup->negharm->doMouseUp(mbRight, {}, 5, 5);
    const std::vector<Bytes> flip = sent();
    wire.feed(flip, t);
    std::vector<int> moved;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->midichan == 1 && !n->midion)
            moved.push_back(n->midinum);
    ASSERT_EQ(moved.size(), 3u);
    ASSERT_NE(moved, (std::vector<int>{60, 64, 67})) << "the flip re-pitched the chord";
    // Each of the chord's notes lost its note-off: each ends now. Nothing the flip left is touched.
    for (int n : {60, 64, 67})
        EXPECT_FALSE(wire.sounds(1, n)) << n;
    EXPECT_TRUE(wire.sounds(2, 72)) << "the note on channel 2 is not the flip's";
    for (const Bytes &b : flip)
        EXPECT_FALSE((b[0] & 0xF0) == 0xB0) << "no controller reset: the partial flip has none";
    run(3 * 2 * 17);
    EXPECT_EQ(wire.told(), "");
    EXPECT_GT(wire.strikes(1), 3) << "the flipped loop plays on";
}

// ------------------------------------------------------------------ takes and the clock

namespace {

class TakeClock : public TakesUndo {
protected:
    void SetUp() override
    {
        TakesUndo::SetUp();
        Form1->MidiInItemClick(0);
        mp->miset = 0;
        mp->midiinchans = 0;
        mp->dotimer = true;
    }
    // One step of the clock the player follows now: mainsfv clock messages, or the timer's ticks.
    void steps(int n)
    {
        if (Form1->Defain->Checked()) {
            clocks(n * mp->mainsfv);
        } else {
            for (int i = 0; i < n * mp->mainsfv; ++i)
                tick();
        }
    }
    void starttake(int slot)
    {
        mp->LinearStore->setChecked(true);
        mp->storemidiin->setEnabled(true);
        mp->storemidiin->setChecked(true);
        leftpress(mp->storebuts[slot]);
        ownticks();
        ASSERT_TRUE(mp->startmidiin);
    }
    // The test ticks the timer itself, from the start of a step.
    void ownticks()
    {
        mp->Timer1->setEnabled(false);
        mp->mainsftim = 0;
    }
    // The strikes and releases of a stored slot: {time, note, on}.
    std::vector<std::array<int, 3>> stored(int slot)
    {
        std::vector<std::array<int, 3>> v;
        for (midifpointer n = mp->slothead(slot); n && n->link; n = n->link)
            v.push_back({int(n->miditime), int(n->midinum), int(n->midion)});
        return v;
    }
    // A label of the player's window that shows and mentions the clock.
    std::string shownclockword() const
    {
        for (TControl *c : mp->Controls()) {
            auto *l = dynamic_cast<TLabel *>(c);
            if (!l || !l->Visible())
                continue;
            if (lower(l->Caption()).find("clock") != std::string::npos)
                return l->Caption();
        }
        return {};
    }
};

}  // namespace

// A take switched between the timer and the outside clock in its middle: each note keeps the
// steps it was held and the gap it was played after, counted by the clock that ran then.
TEST_F(TakeClock, ASwitchOfTheClockKeepsWhatWasPlayedBeforeIt)
{
    for (bool toclock : {true, false}) {
        SCOPED_TRACE(toclock ? "timer to clock" : "clock to timer");
        if (Form1->Defain->Checked() == toclock)
            Form1->DefainClick(nullptr);
        ASSERT_EQ(Form1->Defain->Checked(), !toclock);
        starttake(2);
        send({0x90, 60, 90});
        steps(4);
        send({0x80, 60, 0});
        steps(2);
        Form1->DefainClick(nullptr);  // the switch
        ownticks();
        ASSERT_EQ(Form1->Defain->Checked(), toclock);
        steps(3);
        send({0x90, 62, 90});
        steps(5);
        send({0x80, 62, 0});
        steps(1);
        mp->StopStoringClick(mp->StopStoring);
        ASSERT_TRUE(mp->slotsaved(2));
        const std::vector<std::array<int, 3>> want{{0, 60, 1}, {4, 60, 0}, {9, 62, 1}, {14, 62, 0}};
        EXPECT_EQ(stored(2), want);
        mp->storemidiin->setChecked(false);
        mp->stopstoreplayClick(mp->stopstoreplay);
    }
}

// A take on an outside clock that stands still: what is played lands on the take's start (the
// take counts clocks), and the player's window says the take waits for the clock from the
// moment the take starts until the first clock message, before anything is played.
TEST_F(TakeClock, ATakeOnAStandingClockSaysItWaits)
{
    Form1->DefainClick(nullptr);
    ASSERT_TRUE(Form1->Defain->Checked());
    EXPECT_EQ(shownclockword(), "") << "no take, nothing waits";
    starttake(3);
    EXPECT_NE(shownclockword(), "") << "the take waits for the outside clock";
    for (int n : {60, 64, 67}) {
        send({0x90, uint8_t(n), 90});
        send({0x80, uint8_t(n), 0});
    }
    EXPECT_NE(shownclockword(), "") << "still no clock";
    std::vector<unsigned> at;
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        at.push_back(r->miditime);
    EXPECT_EQ(at, std::vector<unsigned>(6, 0u)) << "the rows are kept, at the take's start";
    clocks(1);
    EXPECT_EQ(shownclockword(), "") << "the clock came";
    send({0x90, 62, 90});
    clocks(2 * mp->mainsfv);
    send({0x80, 62, 0});
    mp->StopStoringClick(mp->StopStoring);
    EXPECT_EQ(shownclockword(), "");
    mp->storemidiin->setChecked(false);

    // A take that starts while the clock runs waits for nothing once a clock came.
    starttake(4);
    clocks(1);
    EXPECT_EQ(shownclockword(), "");
    mp->StopStoringClick(mp->StopStoring);
    mp->storemidiin->setChecked(false);
}
