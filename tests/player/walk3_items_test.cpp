// What the edit walks and a musician found, followed through the handlers while Player 1 plays
// its stored slot: a time shift, "Ch/Range Only", a Grid column marked, the Assembly's
// right-drags of a channel of the playing slot's row, the Grid's Chop and a Mix Main label, in
// the orders they came. Judged from the bytes sent, by the test's own model of the wire: no key
// sounds longer than a pass since its strike, none is struck while it sounds.
#include "PlayerFixture.h"

#include "common/EditWalk.h"
#include "common/WireModel.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Loop = 32;                    // steps; a step is two ticks
constexpr long PassTicks = 2 * Loop + 4;    // a pass and a step's slack

using walk::click;

class Walk3Items : public PlayerTest {
protected:
    WireModel wire;
    long t = 0;
    void TearDown() override
    {
        tidy();
        PlayerTest::TearDown();
    }
    void tidy()
    {
        pianoroll->O1Click(nullptr);
        pianoroll->marks.clear();
        pianoroll->Hide();
        SessionForm->Hide();
        voiceinfo->Hide();
        mp->timesftSpin->setValue(0);
        mp->stopstoreplayClick(nullptr);
        for (int s : {1, 2})
            if (mp->slothead(s)) {
                if (mp->slothead(s) == mainst)
                    mainst = nullptr;
                freelist(mp->slothead(s));
                mp->slothead(s) = nullptr;
            }
        mainst = nullptr;
    }
    // Plays `n` ticks, the wire hearing each tick's bytes and noting what sounds past a pass.
    void play(int n) { listen(wire, t, n, PassTicks); }
    // What a handler sends, heard at this tick.
    void act(const std::function<void()> &f)
    {
        f();
        mp->Timer1->setEnabled(false);  // the test's ticks are the clock
        hear(wire, t);
    }
    // Slot 1 (a chord on channel 1, a note on 3, drums on 10) and slot 2 stored; slot 1 plays.
    void start()
    {
        tidy();
        reset();
        wire = WireModel();
        t = 0;
        midifpointer l = newlist();
        add(l, 0, 60, true, 1);
        add(l, 0, 64, true, 1);
        add(l, 0, 67, true, 1);
        add(l, 0, 36, true, 10);
        add(l, 1, 36, false, 10);
        add(l, 6, 60, false, 1);
        add(l, 6, 64, false, 1);
        add(l, 6, 67, false, 1);
        add(l, 8, 62, true, 1);
        add(l, 8, 65, true, 1);
        add(l, 8, 69, true, 1);
        add(l, 8, 36, true, 10);
        add(l, 9, 36, false, 10);
        add(l, 14, 62, false, 1);
        add(l, 14, 65, false, 1);
        add(l, 14, 69, false, 1);
        add(l, 16, 12, true, 1);
        add(l, 16, 110, true, 1);
        add(l, 16, 36, true, 10);
        add(l, 17, 36, false, 10);
        add(l, 22, 12, false, 1);
        add(l, 22, 110, false, 1);
        add(l, 24, 36, true, 10);
        add(l, 25, 36, false, 10);
        add(l, 28, 48, true, 3);
        add(l, 31, 48, false, 3);
        midifpointer l2 = newlist();
        add(l2, 0, 57, true, 1);
        add(l2, 0, 61, true, 1);
        add(l2, 10, 57, false, 1);
        add(l2, 10, 61, false, 1);
        for (int s : {1, 2}) {
            mp->slothead(s) = s == 1 ? l : l2;
            mp->slotcursor(s) = lastnode(mp->slothead(s));
            mp->slotsaved(s) = true;
            mp->loopnums[s] = Loop;
        }
        rcunit(*mp).UpDnplaycntClick(rcunit(*mp).UpDnplaycnt, btNext);  // forwards, as at start
        act([&] { click(mp->playbuts[1]); });
    }
    // A click on the Grid's column header marks the column.
    void markcolumn(int col)
    {
        if (!pianoroll->Showing())
            pianoroll->open();
        const TRect r = pianoroll->StringGrid1->CellRect(col, 0);
        pianoroll->StringGrid1->doMouseDown(mbLeft, {}, r.Left + 3, r.Top + 3);
        pianoroll->StringGrid1->doMouseUp(mbLeft, {}, r.Left + 3, r.Top + 3);
    }
    // A right-drag in the Assembly's first grid, in the given row, from one channel to another.
    void rightdrag(int row, int from, int to)
    {
        if (!SessionForm->Showing())
            Form1->AssemblyButton->Click();
        auto pt = [row](int c) {
            const TRect rc = SessionForm->SG[1]->CellRect(c, row);
            return TPoint{rc.Left + 3, rc.Top + 3};
        };
        const TPoint a = pt(from), b = pt(to);
        SessionForm->SGMouseDown(1, mbRight, {}, a.x, a.y);
        SessionForm->SGMouseUp(1, mbRight, {}, b.x, b.y);
    }
    void faults()
    {
        for (const auto &f : wire.faults)
            ADD_FAILURE() << "tick " << f.tick << ": " << f.what;
    }
};

// Time Shift +1; "Ch/Range Only" on; a Grid column marked; the playing slot's channel 1 dragged
// to 9 and then to 4 in the Assembly; "Ch/Range Only" off; the Grid's Chop "Count between X";
// a Mix Main label; "Ch/Range Only" on and off. Each step a few ticks after the one before;
// the variations the steps allow: the column, the label's channel, the Mix shown or not.
TEST_F(Walk3Items, ChannelDraggedTwiceThenChopAndMixLabelLeaveNoChordRinging)
{
    struct Case {
        const char *name;
        int column;     // the Grid column marked
        int label;      // the Mix Main label clicked
        int mixat;      // the Mix opened: 0 never, 1 before the label's click, 2 before the first step
        int gap;        // ticks between the steps
    };
    const Case cases[] = {
        {"column 1, label 4", 1, 4, 0, 3},       {"column 1, label 4, Mix shown", 1, 4, 1, 3},
        {"column 5, label 4", 5, 4, 0, 5},       {"column 9, label 9", 9, 9, 0, 7},
        {"column 9, label 1", 9, 1, 1, 4},       {"column 13, label 4, Mix shown", 13, 4, 1, 9},
        {"column 3, label 3", 3, 3, 0, 2},       {"column 1, label 10, Mix shown", 1, 10, 1, 6},
        {"column 1, label 4, Mix first", 1, 4, 2, 3}, {"column 5, label 9, Mix first", 5, 9, 2, 5},
        {"column 9, label 1, Mix first", 9, 1, 2, 4}, {"column 2, label 4, Mix first", 2, 4, 2, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        play(10);
        if (c.mixat == 2)
            act([&] { mp->ChansClick(nullptr); });
        act([&] { mp->timesftSpin->setValue(1); });
        play(c.gap);
        act([&] { click(mp->mutechan2); });
        play(c.gap);
        act([&] { markcolumn(c.column); });
        play(c.gap);
        act([&] { rightdrag(1, 1, 9); });
        EXPECT_EQ(SessionForm->SG[1]->Cells(9, 1), "ON");
        play(c.gap);
        act([&] { rightdrag(1, 9, 4); });
        EXPECT_EQ(SessionForm->SG[1]->Cells(4, 1), "ON");
        play(c.gap);
        act([&] { click(mp->mutechan2); });
        play(c.gap);
        act([] { pianoroll->CountbetweenX1->Click(); });
        EXPECT_TRUE(pianoroll->chopruns());
        play(c.gap);
        if (c.mixat == 1)
            act([&] { mp->ChansClick(nullptr); });
        act([&] { voiceinfo->mainClick(c.label); });
        play(c.gap);
        act([&] { click(mp->mutechan2); });
        play(c.gap);
        act([&] { click(mp->mutechan2); });
        wire.countfromhere();
        play(2 * int(PassTicks));
        faults();
    }
}

// "Note Shift" turns the notes of a channel against their times: a note-on can come to lie at
// the step of a note-off of its pitch, just behind it in the list, that step's strike and its
// release. "Chromatic" then gives the note a new pitch; its release must follow it, or the note
// sounds until something strikes it again, and "Vc Only" ticked after the strike leaves nothing
// to strike it.
TEST_F(Walk3Items, PitchMovedOverItsOwnStepsReleaseStillEnds)
{
    struct Case {
        const char *name;
        int shift;  // "Note Shift": -1 moves the note of 17, +1 that of 104, to step 20
        bool up;    // "Chromatic" up or down
    };
    const Case cases[] = {{"shift -1, down", -1, false},
                          {"shift +1, down", 1, false},
                          {"shift -1, up", -1, true},
                          {"shift +1, up", 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // Slot 2: a chord on channel 1; on 3 a note below 20 and one above 100 whose release
        // lies past the loop end.
        freelist(mp->slothead(2));
        midifpointer l = newlist();
        add(l, 0, 57, true, 1);
        add(l, 0, 61, true, 1);
        add(l, 4, 104, false, 3);
        add(l, 10, 57, false, 1);
        add(l, 10, 61, false, 1);
        add(l, 12, 17, true, 3);
        add(l, 20, 17, false, 3);
        add(l, 20, 104, true, 3);
        mp->slothead(2) = l;
        mp->slotcursor(2) = lastnode(l);
        play(12);
        act([&] { click(mp->playbuts[2]); });
        play(6);
        act([&] { mp->notesftSpin->setValue(c.shift); });
        play(8);
        act([&] {
            if (c.up)
                mp->replacegroup->distributeClick(nullptr);
            else
                mp->replacegroup->Distribut2Click(nullptr);
        });
        // A pass and a little: the note at step 20 has been struck.
        play(int(PassTicks));
        act([] { click(PianoGraph->playvconly); });
        EXPECT_TRUE(PianoGraph->playvconly->Checked());
        play(2 * int(PassTicks));
        faults();
    }
}


}  // namespace
