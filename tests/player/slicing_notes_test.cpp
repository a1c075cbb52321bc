// The Acc and Acc2 slicers' "Note Length" on the real loop steps of Player 1's clock, and the
// Acc pass when slicing starts.
#include "PartBesideMain.h"

#include "editors/pianorollUnit.h"
#include "editors/sounding.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<int> chordA{60, 64, 67};  // struck at step 2, stored note-offs at 6
const std::set<int> chordB{62, 65, 69};  // struck at step 10, stored note-offs at 14

class SlicingNotes : public PlayerTest {
protected:
    void TearDown() override
    {
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)})
            f->slicenl->setValue(0);
        mp->loopnums[17] = 0;
        acc2loop = 0;
        mp->msustain = mp->ntrlon = mp->storesavedntrl = false;
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        mp->stopstoreplayClick(nullptr);
        PlayerTest::TearDown();
    }
    static TSliceForm &slicer(bool acc2)
    {
        return acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4);
    }
    // The part's list with a chord at `at` on channel 2, released by its note-offs at `off`.
    void chord(bool acc2, const std::set<int> &notes, int at, int off)
    {
        midifpointer l = acc2 ? mp->ntrlst : mp->mfsustst;
        for (int n : notes)
            add(l, at, n, true, 2);
        for (int n : notes)
            add(l, off, n, false, 2);
    }
    // The Acc or Acc2 playing one step a tick beside a silent Main loop, heard on channel 2.
    void startpart(bool acc2, int len)
    {
        playbesidemain(mp, acc2, len, chanset32{1} << 2);
        mem->clearSent();
    }
    int position(bool acc2) const { return acc2 ? mp->mtimercntntrl : mp->mtimercnt2; }
    // The Acc's pass from step 0 after its counter started again: chord A (at 2, note-offs at 12)
    // struck at its step and ended by its note-offs.
    void freshpass()
    {
        mem->clearSent();
        ASSERT_TRUE(playto(false, 3));
        Sounding struck;
        for (const Bytes &b : sent())
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0)
                struck.insert({(b[0] & 15) + 1, b[1]});
        EXPECT_EQ(struck, (Sounding{{2, 60}, {2, 64}, {2, 67}})) << "the chord at step 2 of the new pass";
        ASSERT_TRUE(playto(false, 14));
        EXPECT_EQ(soundingafter(sent()), Sounding{}) << "its note-offs at step 12 end it";
    }
    // Ticks until the part's position reads `at`; false when it never does.
    bool playto(bool acc2, int at)
    {
        for (int i = 0; i < 200 && position(acc2) != at; ++i)
            tick();
        return position(acc2) == at;
    }
};

// A Note Length set while a chord sounds: from then on every chord the slicer's part strikes
// sounds whole for that many steps (all its notes struck together, none ended by the strike of
// the next, all released together), the chord struck before the change ends at its own
// note-off, and nothing is left sounding. Under Stay At alone and while slicing sections 1 and 2.
TEST_F(SlicingNotes, NoteLengthEndsAllNotesOfAChordTogether)
{
    for (bool acc2 : {false, true})
        for (bool slicing : {false, true})
            for (int nl : {1, 3, 4}) {
                SCOPED_TRACE(std::string(acc2 ? "Acc2" : "Acc") + (slicing ? ", slicing" : ", Stay At") +
                             ", note length " + std::to_string(nl));
                reset();
                chord(acc2, chordA, 2, 6);
                chord(acc2, chordB, 10, 14);
                startpart(acc2, 16);
                TSliceForm &f = slicer(acc2);
                f.samSpin->setValue(2);
                f.StayAtLp->Click();
                ASSERT_TRUE(f.stayat());
                if (slicing) {
                    f.StayAtLpMouseUp(f.StayAtLp, mbRight, {}, 0, 0);
                    f.lMouseUp(f.llabs[2], mbLeft, {}, 0, 0);
                    ASSERT_EQ(f.st.lpindex, 2);
                }
                mem->clearSent();
                ASSERT_TRUE(playto(acc2, 4));
                Sounding sounding = soundingafter(sent());
                ASSERT_EQ(sounding.size(), 3u) << "chord A sounds when the length is set";
                f.slicenl->setValue(nl);
                const auto ticks = perTick(48);
                // Per tick: the notes struck, each with the tick of its release.
                std::vector<std::string> faults;
                std::map<int, int> struckat;  // note -> tick of its strike since the change
                std::map<int, std::set<int>> strikes;  // tick -> notes struck
                for (int t = 0; t < int(ticks.size()); ++t) {
                    for (const Bytes &b : ticks[size_t(t)]) {
                        if (b.size() != 3 || (b[0] & 15) != 1 || (b[0] & 0xE0) != 0x80)
                            continue;
                        const int note = b[1];
                        if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                            if (sounding.count({2, note}))
                                faults.push_back("note " + std::to_string(note) + " struck again while it sounds, tick " +
                                                 std::to_string(t));
                            sounding.insert({2, note});
                            struckat[note] = t;
                            strikes[t].insert(note);
                        } else if (sounding.erase({2, note}) && struckat.count(note)) {
                            if (t - struckat[note] != nl)
                                faults.push_back("note " + std::to_string(note) + " sounded " +
                                                 std::to_string(t - struckat[note]) + " steps");
                            struckat.erase(note);
                        }
                    }
                }
                for (const auto &[t, notes] : strikes)
                    if (notes != chordA && notes != chordB)
                        faults.push_back("tick " + std::to_string(t) + " struck " + std::to_string(notes.size()) +
                                         " notes, not a whole chord");
                for (const auto &[note, t] : struckat)
                    if (t + nl < int(ticks.size()))
                        faults.push_back("note " + std::to_string(note) + " left sounding");
                EXPECT_EQ(faults, std::vector<std::string>{});
                EXPECT_GE(strikes.size(), 4u);
                if (slicing) {
                    bool both = false;
                    for (const auto &[t, notes] : strikes)
                        both = both || notes == chordB;
                    EXPECT_TRUE(both) << "the slicer plays section 2 as well";
                }
                f.StayAtLp->Click();
            }
}

// Slicing started on Player 1 while the Acc's chord sounds: the Acc counter starts again from
// step 0 on a fresh pass, so the chord is released at once and struck again at its step, and
// the pass after ends it at its note-offs.
TEST_F(SlicingNotes, SlicingStartPlaysTheAccPassAgainFromItsStart)
{
    struct Case {
        const char *name;
        int editat;  // the Acc position at the right click
        Sounding after;  // what sounds right after it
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
        const Sounding before = soundingafter(sent());
        mem->clearSent();
        mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
        ASSERT_TRUE(mp->stayslice);
        EXPECT_EQ(soundingafter(sent(), before), c.after);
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
        const Sounding before = soundingafter(sent());
        mem->clearSent();
        mp->likemipyrMouseUp(mp->likemipyr, mbLeft, {}, 0, 0);
        ASSERT_TRUE(mp->mispin3->Visible());
        EXPECT_EQ(mp->mtimercnt2, 0);
        EXPECT_EQ(soundingafter(sent(), before), Sounding{}) << "nothing of the Acc sounds on";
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
        const Sounding before = soundingafter(sent());
        mem->clearSent();
        (pianoroll->*c.click)(nullptr);
        EXPECT_EQ(mp->mtimercnt2, 0);
        EXPECT_EQ(soundingafter(sent(), before), Sounding{}) << "nothing of the Acc sounds on";
        freshpass();
        pianoroll->Mute1->setChecked(false);
        pianoroll->Remove->setChecked(false);
    }
}

}  // namespace
