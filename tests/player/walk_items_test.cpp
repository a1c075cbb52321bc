// What the edit walks found in the Acc slicer, shown through its handlers: slicing started
// while the Acc plays backwards, or with the Acc's position outside the slicer's section, keeps
// the Acc's position inside its loop, so the Acc goes on striking and leaves no note on.
// Judged from the bytes sent, by the test's own model of the wire.
#include "PartBesideMain.h"
#include "PlayerFixture.h"

#include "common/WireModel.h"
#include "editors/Slicers.h"
#include "player/RepeatCountUnit.h"

#include <string>

namespace {

constexpr int AccLoop = 16;
constexpr long PassTicks = AccLoop + 4;  // the Acc steps once a tick; a pass and some slack

class WalkItems : public PlayerTest {
protected:
    void TearDown() override
    {
        Form4->st.stayslice = false;
        Form4->StayAtLp->setChecked(false);
        Form4->Close();
        rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
        mp->tadd2 = 1;
        mp->loopnums[17] = 0;
        mp->msustain = false;
        mp->playsust->setCaption("Off");
        mp->stopstoreplayClick(nullptr);
        PlayerTest::TearDown();
    }
    // A chord at step 0, a note at step 8 and one whose note-off lies past the loop end (wrapped
    // before its note-on), all on channel 2.
    void fillacc(midifpointer l)
    {
        add(l, 0, 14, false, 2);
        add(l, 0, 48, true, 2);
        add(l, 0, 52, true, 2);
        add(l, 4, 48, false, 2);
        add(l, 4, 52, false, 2);
        add(l, 8, 55, true, 2);
        add(l, 11, 55, false, 2);
        add(l, 13, 14, true, 2);
    }
};

TEST_F(WalkItems, SlicingStartKeepsTheAccInsideItsLoop)
{
    struct Case {
        const char *name;
        bool backwards;
        int section;  // the slicer's section label clicked before slicing (0: none)
        int ticks;    // played before slicing starts
    };
    const Case cases[] = {
        {"played backwards", true, 0, 5},
        {"played backwards, section 2 chosen", true, 2, 3},
        {"position before the section", false, 3, 2},
        {"position past the section", false, 1, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        fillacc(mp->mfsustst);
        playbesidemain(mp, false, AccLoop, chanset32{1} << 2);
        mem->clearSent();
        if (c.backwards)
            rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev);
        WireModel wire;
        long t = 0;
        auto play = [&](int n) {
            for (int i = 0; i < n; ++i) {
                tick();
                ++t;
                for (const Bytes &b : sent())
                    wire.feed(b, t);
                mem->clearSent();
                wire.checklength(t, PassTicks);
            }
        };
        play(c.ticks);
        Form4->Show();
        if (c.section)
            Form4->lMouseUp(Form4->llabs[c.section], mbLeft, {}, 0, 0);
        Form4->StayAtLp->Click();
        Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
        wire.countfromhere();
        int lowest = mp->mtimercnt2, highest = mp->mtimercnt2;
        for (int i = 0; i < 3 * PassTicks; ++i) {
            play(1);
            lowest = std::min<int>(lowest, mp->mtimercnt2);
            highest = std::max<int>(highest, mp->mtimercnt2);
        }
        EXPECT_GE(lowest, -1) << "the counter ran below the loop's start";
        EXPECT_LE(highest, AccLoop + 1) << "the counter ran past the loop's end";
        EXPECT_GT(wire.strikes(2), 0) << "the Acc fell silent";
        for (const auto &f : wire.faults)
            ADD_FAILURE() << "tick " << f.tick << ": " << f.what;
    }
}

}  // namespace
