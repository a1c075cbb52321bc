// The Acc pass when slicing starts or its counter is started again.
#include "PartBesideMain.h"

#include "editors/pianorollUnit.h"
#include "common/WireModel.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<int> chordA{60, 64, 67};  // struck at step 2, stored note-offs at 6

class SlicingNotes : public AccBesideMain {
protected:
    // The part's list with a chord at `at` on channel 2, released by its note-offs at `off`.
    void chord(bool acc2, const std::set<int> &notes, int at, int off)
    {
        midifpointer l = acc2 ? mp->ntrlst : mp->mfsustst;
        for (int n : notes)
            add(l, at, n, true, 2);
        for (int n : notes)
            add(l, off, n, false, 2);
    }
    // The Acc's pass from step 0 after its counter started again: chord A (at 2, note-offs at 12)
    // struck at its step and ended by its note-offs.
    void freshpass()
    {
        mem->clearSent();
        ASSERT_TRUE(playto(false, 3));
        WireModel::Keys struck;
        for (const Bytes &b : sent())
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0)
                struck.insert({(b[0] & 15) + 1, b[1]});
        EXPECT_EQ(struck, (WireModel::Keys{{2, 60}, {2, 64}, {2, 67}})) << "the chord at step 2 of the new pass";
        ASSERT_TRUE(playto(false, 14));
        EXPECT_EQ(WireModel::after(sent(), {}, WireModel::EndsNothing), WireModel::Keys{}) << "its note-offs at step 12 end it";
    }
};

// Slicing started on Player 1 while the Acc's chord sounds: the Acc counter starts again from
// step 0 on a fresh pass, so the chord is released at once and struck again at its step, and
// the pass after ends it at its note-offs.
TEST_F(SlicingNotes, SlicingStartPlaysTheAccPassAgainFromItsStart)
{
    struct Case {
        const char *name;
        int editat;  // the Acc position at the right click
        WireModel::Keys after;  // what sounds right after it
    };
    const Case cases[] = {
        {"mid-chord", 5, {}},
        {"before the chord", 1, {}},
        {"after its note-offs", 14, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        chord(false, chordA, 2, 12);
        startpart(false, 24);
        mp->StayAtLp->Click();
        ASSERT_TRUE(mp->StayAtLp->Checked());
        mem->clearSent();
        ASSERT_TRUE(playto(false, c.editat));
        const WireModel::Keys before = WireModel::after(sent(), {}, WireModel::EndsNothing);
        mem->clearSent();
        mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
        ASSERT_TRUE(mp->stayslice);
        EXPECT_EQ(WireModel::after(sent(), before, WireModel::EndsNothing), c.after);
        freshpass();
    }
}

// A left click on "Acc1/2=" while a loop plays starts the Acc counter again: the chord the Acc
// had struck ends at once, and, the label clicked off again, the Acc plays its pass afresh from
// step 0: the chord struck at its step and ended at its note-offs.
TEST_F(SlicingNotes, AccOneTwoRestartEndsTheChordAndPlaysAFreshPass)
{
    struct Case {
        const char *name;
        int editat;  // the Acc position at the click
    };
    const Case cases[] = {{"mid-chord", 5}, {"after its note-offs", 14}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        chord(false, chordA, 2, 12);
        startpart(false, 24);
        ASSERT_TRUE(playto(false, c.editat));
        const WireModel::Keys before = WireModel::after(sent(), {}, WireModel::EndsNothing);
        mem->clearSent();
        mp->likemipyrMouseUp(mp->likemipyr, mbLeft, {}, 0, 0);
        ASSERT_TRUE(mp->mispin3->Visible());
        EXPECT_EQ(mp->mtimercnt2 + mp->tadd2, 0) << "the next step is step 0";
        EXPECT_EQ(WireModel::after(sent(), before, WireModel::EndsNothing), WireModel::Keys{}) << "nothing of the Acc sounds on";
        // While "Acc1/2=" is on the Acc waits on the MIDI-in counter; clicked off, it steps.
        mp->likemipyrMouseUp(mp->likemipyr, mbLeft, {}, 0, 0);
        ASSERT_FALSE(mp->mispin3->Visible());
        freshpass();
    }
}

// The Grid's "Mute" and "Remove" start the Acc counter again while a loop plays: the chord the
// Acc had struck ends at once and the Acc plays its pass afresh from step 0.
TEST_F(SlicingNotes, GridEditsThatRestartTheAccCounterPlayAFreshPass)
{
    struct Case {
        const char *name;
        void (Tpianoroll::*click)(TObject *);
    };
    const Case cases[] = {{"Mute", &Tpianoroll::Mute1Click}, {"Remove", &Tpianoroll::RemoveClick}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        chord(false, chordA, 2, 12);
        startpart(false, 24);
        ASSERT_TRUE(playto(false, 5));
        const WireModel::Keys before = WireModel::after(sent(), {}, WireModel::EndsNothing);
        mem->clearSent();
        (pianoroll->*c.click)(nullptr);
        EXPECT_EQ(mp->mtimercnt2 + mp->tadd2, 0) << "the next step is step 0";
        EXPECT_EQ(WireModel::after(sent(), before, WireModel::EndsNothing), WireModel::Keys{}) << "nothing of the Acc sounds on";
        freshpass();
        pianoroll->Mute1->setChecked(false);
        pianoroll->Remove->setChecked(false);
    }
}

}  // namespace
