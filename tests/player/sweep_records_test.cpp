// Every note a part struck ends through that part's record, whatever gate or window change came
// since its strike: the slicers' "Stay At" with a section count changed (and slicing left in a
// section the new count put past the loop's end), a gate that holds back
// the strike which would have ended a held note, and Player 1 ending what Player 2 sounds.
// Judged from the bytes sent, by the test's own model of the wire.
#include "PartBesideMain.h"
#include "PlayerFixture.h"

#include "common/WireModel.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player2/ZPlayerUnit.h"

#include <functional>
#include <string>

namespace {

constexpr int Loop = 24;
constexpr long PassTicks = Loop + 4;  // a step a tick; a pass and some slack

class SweepRecords : public AccBesideMain {
protected:
    WireModel wire;
    long t = 0;
    // Plays `n` ticks, the wire hearing each tick's bytes and noting what sounds past a pass.
    void play(int n) { listen(wire, t, n, PassTicks); }
    void start(bool acc2)
    {
        reset();
        wire = WireModel();
        t = 0;
        midifpointer &l = acc2 ? mp->ntrlst : mp->mfsustst;
        freelist(l);
        l = newlist();
        // A chord at step 0 ending at step 10, a note below 20 at step 6 ending at 9, and a
        // chord at step 12 ending at 20, all on channel 2.
        const struct {
            int time, note;
            bool on;
        } list[] = {{0, 72, true},   {0, 76, true},   {6, 18, true},   {9, 18, false},  {10, 72, false},
                    {10, 76, false}, {12, 71, true},  {12, 74, true},  {20, 71, false}, {20, 74, false}};
        for (const auto &e : list)
            add(l, e.time, e.note, e.on, 2);
        startpart(acc2, Loop);
    }
    // Plays the part `before` ticks, turns its slicer's "Stay At" on, runs `then`, and reports
    // every fault the wire saw.
    void underStayAt(bool acc2, int before, const std::function<void(TSliceForm &)> &then)
    {
        start(acc2);
        TSliceForm &f = slicer(acc2);
        f.Show();
        play(before);
        f.StayAtLp->Click();
        then(f);
        for (const auto &fault : wire.faults)
            ADD_FAILURE() << "tick " << fault.tick << ": " << fault.what;
        f.Close();
    }
};

// "Stay At" holds the first of the sections; changing the section count moves that window. What
// the part struck in the old window ends, also a note below 20 which no sweep reaches.
TEST_F(SweepRecords, StayAtWindowMovedByTheSectionCountEndsWhatThePartHolds)
{
    struct Case {
        const char *name;
        bool acc2;
        int at;  // the tick the count changes after Stay At
    };
    const Case cases[] = {{"Acc2, counts 3 then 4", true, 7}, {"Acc2, counts 3 then 4 later", true, 10},
                          {"Acc, counts 3 then 4", false, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        underStayAt(c.acc2, 9, [&](TSliceForm &f) {
            play(c.at);
            f.samSpin->setValue(3);
            play(12);
            f.samSpin->setValue(4);
            play(3 * int(PassTicks));
        });
    }
}

// Slicing the sections 1 and 4, the count lowered to 2 keeps section 4 in the order, whose slice
// now lies past the loop's end and plays nothing. Slicing switched off in that slice leaves
// "Stay At" on: the part takes the section the slicer shows (2, the chord at step 12) and plays
// on, leaving nothing on.
TEST_F(SweepRecords, SlicingLeftInASectionPastTheLoopEndStaysAtOneThatPlays)
{
    for (bool acc2 : {true, false}) {
        SCOPED_TRACE(acc2 ? "Acc2" : "Acc");
        underStayAt(acc2, 8, [&](TSliceForm &f) {
            play(4);
            f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
            ASSERT_TRUE(f.st.stayslice);
            f.lMouseUp(f.llabs[4], mbLeft, {}, 0, 0);
            f.samSpin->setValue(2);
            const uint16_t &from = acc2 ? mp->acc2loopfromvar : mp->accloopfromvar;
            for (int i = 0; i < 4 * int(PassTicks) && from < Loop; ++i)
                play(1);
            ASSERT_GE(from, Loop) << "the slice walk never reached section 4";
            play(2);
            f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
            ASSERT_FALSE(f.st.stayslice);
            wire.countfromhere();
            play(3 * int(PassTicks));
            EXPECT_GT(wire.strikes(2), 0) << "the part fell silent under Stay At";
            EXPECT_TRUE(wire.soundingkeys().empty()) << "a note rings on";
        });
    }
}

// Under "Stay At" a note whose note-off lies outside the window is ended by its next strike.
// A gate that holds that strike back never holds back the end: the held note ends at its
// note-on's step.
TEST_F(SweepRecords, AGateHoldingBackTheRestrikeEndsTheHeldNote)
{
    struct Case {
        const char *name;
        bool acc2;
        std::function<void()> gate;
    };
    const Case cases[] = {
        {"Acc, its section box", false, [] { midiplayer->sectionacc->setChecked(true); }},
        {"Acc, its Mix channel muted", false,
         [] {
             voiceinfo->mutev->setChecked(true);
             voiceinfo->mixchns2 = 0;
         }},
        {"Acc2, its Mix channel off", true, [] { voiceinfo->mixchns3 = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        underStayAt(c.acc2, 3, [&](TSliceForm &) {
            // The window is the first of the sections: the chord at step 0 ends only by its next
            // strike.
            play(int(PassTicks));
            c.gate();
            play(3 * int(PassTicks));
            EXPECT_TRUE(wire.soundingkeys().empty()) << "a held note rings on";
        });
        midiplayer->sectionacc->setChecked(false);
        voiceinfo->mutev->setChecked(false);
    }
}

// Player 1 ending every note the loops left sounding (the Grid's Chop) ends Player 2's notes
// through Player 2's own record. The loop's note has no note-off, so it ends only by its next
// strike: that strike is a plain one, with no release of a key that no longer sounds.
TEST_F(SweepRecords, PlayerOneEndsPlayerTwosNotesThroughItsRecord)
{
    reset();
    Tzmidiplayer *z = zmidiplayer;
    midifpointer l = newlist();
    add(l, 0, 60, true, 1);
    z->slotrecs[1] = {l, lastnode(l), true};
    z->loopnums[1] = 16;
    TButton *b = z->playbut[1];
    b->Click();
    z->playstored1MouseUp(b, mbLeft, TShiftState{}, 0, 0);
    ASSERT_TRUE(p2active);
    mem->clearSent();
    wire = WireModel();
    play(2);
    ASSERT_EQ(wire.sounding().count({1, 60}), 1u) << "Player 2 did not strike its note";
    midiplayer->finishoffs();
    hear(wire, t);
    EXPECT_TRUE(wire.soundingkeys().empty()) << "Player 2's note rings on";
    const int before = wire.needless;
    play(40);
    EXPECT_EQ(wire.needless, before) << "a release of a key that no longer sounded went out";
    EXPECT_GT(wire.strikes(1), 1) << "Player 2 fell silent";
    z->stopstoreplayClick(z->stopstoreplay);
    p2active = p2play = false;
    p2slotrec &s = z->slotrecs[1];
    if (s.st && s.st != mainst)
        freelist(s.st);
    else if (s.st)
        z->retired.push_back(s.st);
    s = p2slotrec{};
    z->notes = PartNotes{};
}

}  // namespace
