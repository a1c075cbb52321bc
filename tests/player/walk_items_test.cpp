// What the edit walks found, shown through the handlers: slicing started while the Acc plays
// backwards, or with the Acc's position outside the slicer's section, keeps the Acc's position
// inside its loop, so the Acc goes on striking and leaves no note on; "Delete Chn" over a
// section leaves every note it keeps its end. Judged from the bytes sent, by the test's own
// model of the wire.
#include "PartBesideMain.h"
#include "PlayerFixture.h"

#include "common/EditWalk.h"
#include "common/WireModel.h"
#include "editors/Slicers.h"
#include "keyboard/piangraph.h"
#include "player/PlayerLinkControls.h"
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
    // Plays `n` ticks, the wire hearing each tick's bytes and noting what sounds past `limit`.
    WireModel wire;
    long t = 0;
    void play(int n, long limit) { listen(wire, t, n, limit); }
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
        wire = WireModel();
        t = 0;
        auto play = [&](int n) { this->play(n, PassTicks); };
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

// "Delete Chn" over a section takes the chosen channel's notes of the section out of the list.
// A note struck before the section and ending inside it stays, and keeps its end: once a filter
// holds back its next strike it must not sound on.
TEST_F(WalkItems, DeleteChnOverASectionLeavesNoKeptNoteWithoutItsEnd)
{
    reset();
    midifpointer l = newlist();
    add(l, 0, 57, true, 1);   // struck before the section, ends inside it
    add(l, 12, 64, true, 1);  // inside the section
    add(l, 14, 64, false, 1);
    add(l, 15, 57, false, 1);
    add(l, 20, 36, true, 10);
    add(l, 21, 36, false, 10);
    mp->slothead(1) = l;
    mp->slotcursor(1) = lastnode(l);
    mp->slotsaved(1) = true;
    mp->loopnums[1] = 32;
    PlayerLinkControls &links = playerlinks(*mp);
    walk::click(mp->playbuts[1]);
    mp->Timer1->setEnabled(false);
    auto play = [&](int n) { this->play(n, 2 * 32 + 4); };
    mp->playchanspin->setValue(1);
    mp->atloopSpin->setValue(2);
    ASSERT_GT(mp->loopfromvar, 0);
    ASSERT_LT(mp->loopfromvar, 12);
    ASSERT_GE(mp->looptovar, 15);
    play(4);
    ASSERT_EQ(wire.sounding().count({1, 57}), 1u) << "the note struck at step 0 sounds";
    walk::click(links.del);
    mp->Timer1->setEnabled(false);
    // Only channel 1's notes of the section went: the drum beyond it plays on.
    play(2 * 32 + 4);
    EXPECT_GT(wire.strikes(10), 0);
    // A filter holds back every strike of the Main: what sounds must still end.
    walk::click(PianoGraph->playvconly);
    play(4 * 32);
    walk::click(PianoGraph->playvconly);
    for (const auto &f : wire.faults)
        ADD_FAILURE() << "tick " << f.tick << ": " << f.what;
    mp->atloopSpin->setValue(0);
    mp->playchanspin->setValue(0);
    mp->stopstoreplayClick(nullptr);
    mp->slothead(1) = nullptr;
    freelist(l);
}

}  // namespace
