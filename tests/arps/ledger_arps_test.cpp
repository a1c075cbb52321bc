// What the arpeggiators leave sounding on the wire while the clock hands their turns around,
// and a window started from the keyboard view: judged from the bytes sent, by a model of this
// file's own. Faults: a note sounding longer than its Note L. since its strike, and a note
// struck again while it sounds.
#include "ArpFixture.h"
#include "common/WireModel.h"


class ArpLedgerTest : public ArpTest {
protected:
    // Three-note chords in the three windows of a family, a step on every tick.
    void prepare(int first, int nl)
    {
        ArpForm->Show();
        for (int n = first; n <= first + 2; ++n) {
            TArpBase *w = arpwindow(n);
            w->cycleback->setChecked(false);
            w->nlSpin1->setValue(nl);
            load(w, {60, 64, 67});
            w->arptempoval = 1;
        }
    }
    // Plays ticks 1..n on Player 1's clock and judges every tick.
    WireModel play(int n, int limit)
    {
        WireModel wire;
        for (int t = 1; t <= n; ++t) {
            mem->clearSent();
            mp->mainsftim = t;
            mp->arpclockstage();
            wire.feed(sent(), t);
            wire.checklength(t, limit - 1);  // struck `limit` ticks ago: ended
        }
        return wire;
    }
};

// A window whose turn has ended is stepped no more until its next turn; what its last steps
// struck still ends at its Note L., in the hand-over modes and in the union turns alike.
TEST_F(ArpLedgerTest, TurnsHandedOnEndTheirNotesAtTheirNoteLength)
{
    struct Case {
        bool alt;  // the boxes of "Arp1 Alt."
        int box;
        int nl;
    };
    const Case cases[] = {{false, 1, 1}, {false, 1, 2}, {false, 8, 1}, {false, 2, 2},
                          {false, 3, 1}, {false, 4, 2}, {false, 6, 1}, {false, 6, 2},
                          {false, 7, 1}, {false, 77, 2}, {true, 1, 1}, {true, 8, 2}};
    for (const Case &c : cases) {
        resetArps();
        const int first = c.alt ? 4 : 1;
        prepare(first, c.nl);
        TArpBase *boxes = arpwindow(first);
        for (TSpinEdit *u : {boxes->uvar, boxes->uvar2, boxes->uvar3})
            u->setValue(2);
        if (c.alt)
            arp1altrun = true;  // the Alt. windows step only while one of them runs
        boxes->swbox(c.box)->setChecked(true);
        const WireModel wire = play(36, c.nl);
        EXPECT_GT(wire.strikes(), 12) << (c.alt ? "Alt. " : "") << "mode " << c.box;
        EXPECT_EQ(wire.told(), "") << (c.alt ? "Alt. " : "") << "mode " << c.box << ", Note L. " << c.nl;
        boxes->swbox(c.box)->setChecked(false);
    }
}

// "Arp1" on the keyboard view starts the window with the chord it holds (one note after its
// creation), whatever the keys show; with a Note L. longer than a step the note is struck on
// every step, and each strike ends the one before.
TEST_F(ArpLedgerTest, ArpOneFromTheKeyboardNeverStrikesItsHeldNoteAgain)
{
    for (int nl : {1, 2, 3}) {
        resetArps();
        ArpForm->Show();
        load(ArpForm, {60});
        ArpForm->nlSpin1->setValue(nl);
        ArpForm->arptempoval = 1;
        pg->arp1playMouseUp(pg->arp1play, mbLeft, {}, 0, 0);
        ASSERT_TRUE(arp1run);
        const WireModel wire = play(12, nl);
        EXPECT_GE(wire.strikes(), 12) << "Note L. " << nl;
        EXPECT_EQ(wire.told(), "") << "Note L. " << nl;
    }
}
