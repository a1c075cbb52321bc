// A slice's cut mark goes stale when the note it marks has its note-off outside the window the
// Acc stays in: nothing meets that note-off to use the mark up. A note the Acc holds again later
// (struck by the section dance, which leaves the marks alone) still ends at its stored note-off:
// the stale mark never holds back the release of a note the Acc's record holds. Judged from the
// bytes sent, by the test's own model of the wire.
#include "PartBesideMain.h"
#include "PlayerFixture.h"

#include "common/EditWalk.h"
#include "common/WireModel.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerLinkControls.h"

namespace {

constexpr int AccCutLoop = 24;

class AccStaleCut : public AccBesideMain {
protected:
    WireModel wire;
    long t = 0;
    void TearDown() override
    {
        TLabel *lab = playerlinks(*mp).kblplab;
        if (lab->Caption() == "On")
            lab->OnClick(lab);
        lab->setVisible(false);
        Form4->Close();
        AccBesideMain::TearDown();
    }
    void hear()
    {
        ++t;
        for (const Bytes &b : sent())
            wire.feed(b, t);
        mem->clearSent();
        wire.checklength(t, AccCutLoop + 4);
    }
};

TEST_F(AccStaleCut, AStaleCutMarkNeverHoldsBackTheReleaseOfAHeldNote)
{
    reset();
    midifpointer &l = mp->mfsustst;
    freelist(l);
    l = newlist();
    // A chord at step 0 ending at step 10, beyond the first of four sections (steps 0..5).
    add(l, 0, 72, true, 2);
    add(l, 0, 76, true, 2);
    add(l, 10, 72, false, 2);
    add(l, 10, 76, false, 2);
    startpart(false, AccCutLoop);
    auto hearing = [this] { hear(); };
    TSliceForm &f = *Form4;
    f.Show();
    ASSERT_TRUE(playto(false, 5, hearing));  // the first pass starts past step 0
    ASSERT_TRUE(playto(false, 2, hearing));
    ASSERT_TRUE(wire.sounds(2, 72));
    // "Stay At" holds the first section: the chord ends now and its note-off is never met.
    walk::click(f.StayAtLp);
    hear();
    ASSERT_FALSE(wire.sounds(2, 72));
    // The section dance strikes the Acc's notes instead of the Acc itself, each note-on.
    walk::click(mp->sectionacc);
    ASSERT_TRUE(mp->sectionacc->Checked());
    TLabel *lab = playerlinks(*mp).kblplab;
    lab->setVisible(true);
    mp->secdancetmp = 1;
    lab->OnClick(lab);
    ASSERT_TRUE(mp->secdancemid);
    for (int i = 0; i < 2 * AccCutLoop; ++i)
        tick(), hear();
    // "Stay At" off: the whole loop plays, the chord's note-off with it. The Grid's "Mute
    // Marked" (on and off again, no column marked) starts the Acc's pass afresh from step 0, so
    // the dance strikes the chord before its note-off comes round.
    walk::click(f.StayAtLp);
    pianoroll->Mute1Click(nullptr);
    pianoroll->Mute1Click(nullptr);
    hear();
    wire.countfromhere();
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(playto(false, 1, hearing));
        ASSERT_TRUE(wire.sounds(2, 72)) << "pass " << pass << ": the dance struck the chord";
        ASSERT_TRUE(playto(false, 12, hearing));
        EXPECT_FALSE(wire.sounds(2, 72)) << "pass " << pass << ": the held chord rings past its note-off";
        EXPECT_FALSE(wire.sounds(2, 76)) << "pass " << pass;
    }
    for (const auto &fault : wire.faults)
        ADD_FAILURE() << "tick " << fault.tick << ": " << fault.what;
}

}  // namespace
