// The Acc and Acc2 steps pass over nodes that cannot sound or pulse at the step: over runs of
// ticks they send the same bytes, and leave the same trigger state, as the walk over every node.
#include "editors/voiceinfoUnit.h"
#include "PlayerFixture.h"

#include "player/AccWalk.h"

#include <functional>
#include <tuple>

namespace {

class AccWalk : public PlayerTest {
protected:
    void TearDown() override
    {
        accwalk::everynode = false;
        TPianoGraph &kb = *PianoGraph;
        kb.acctrig->setChecked(false);
        kb.acctrigchans = 0;
        kb.qonpointing = kb.qgotrigaccf = false;
        mp->chanrepeat2->setChecked(false);
        mp->xtrigacc->setChecked(false);
        mp->trigonly2->setChecked(false);
        mp->pos3 = -100;
        PlayerTest::TearDown();
    }

    // Main (silent), Acc and Acc2 playing from their starts; notes on channels 1..4 at times that
    // repeat and collide, note-offs two steps on.
    void start(const std::function<void()> &variant)
    {
        reset();
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        mp->ntrlon = mp->lastbright = mp->lastbrightacc = mp->accpause = mp->acc2pause = false;
        mp->accnegoff.clear();
        mp->repeatvnum2.clear();
        mp->lastacctime = 0;
        mainst = mp->mf12st;
        mainloop = 48;
        storeplay = true;
        for (int i = 0; i < 40; ++i) {
            const int t = (i * 7) % 45, note = 40 + (i * 5) % 40, ch = 1 + i % 4;
            add(mp->mfsustst, t, note, true, ch);
            add(mp->mfsustst, t + 2, note, false, ch);
        }
        for (int i = 0; i < 24; ++i) {
            const int t = (i * 5) % 38, note = 50 + (i * 3) % 30, ch = 5 + i % 2;
            add(mp->ntrlst, t, note, true, ch);
            add(mp->ntrlst, t + 1, note, false, ch);
        }
        voiceinfo->mixchns2 = 0x1E;          // channels 1..4
        voiceinfo->mixchns3 = (1u << 5) | (1u << 6);
        mp->loopnums[17] = 45;
        acc2loop = 38;
        mp->msustinit = true;
        mp->playsustClick();
        mp->storesavedntrl = true;
        mp->ntrlplayClick(nullptr);
        mp->Timer1->setEnabled(false);
        ASSERT_TRUE(mp->msustain && mp->ntrlon);
        mp->accsfv = 1;
        mp->acc2sfv = 1;
        // The Acc Pulse on channels 1 and 3 (periods 2 and 3) and the keyboard's Acc trigger.
        TPianoGraph &kb = *PianoGraph;
        mp->chanrepeat2->setChecked(true);
        kb.acctrig->setChecked(true);
        kb.acctrigchans = (1u << 1) | (1u << 3);
        mp->repeatv2 = 2;
        for (int c = 1; c <= 16; ++c) {
            mp->qrepeatvar[c] = static_cast<uint8_t>(c == 3 ? 3 : 2);
            mp->qrepeatoffset[c] = 0;
        }
        kb.qonpointing = kb.qgotrigaccf = true;
        for (int i = 1; i <= 12; ++i)
            kb.onptacc[i] = static_cast<uint8_t>(59 + i);
        variant();
        mem->clearSent();
    }
    // Bytes per tick and the trigger and pulse state after each tick.
    using State = std::tuple<bool, bool, int, int, bool, bool, bool, int32_t>;
    std::pair<std::vector<std::vector<Bytes>>, std::vector<State>> run(int ticks)
    {
        std::vector<std::vector<Bytes>> bytes;
        std::vector<State> states;
        for (int i = 0; i < ticks; ++i) {
            mem->clearSent();
            tick();
            bytes.push_back(sent());
            states.emplace_back(mp->repaccgo, mp->repaccgodel, mp->repaccvar, mp->repaccvardel, mp->nomute2,
                                mp->gotz, mp->playdacc, int32_t(mp->lastacctime));
        }
        return {bytes, states};
    }
};

TEST_F(AccWalk, PassingOverNodesChangesNothingHeardOrArmed)
{
    struct Case {
        const char *name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"Acc Pulse and the keyboard's Acc trigger", [] {}},
        {"Acc Pulse sounding its own notes", [] { PianoGraph->acctrig->setChecked(false); }},
        {"Acc Pulse off", [this] { mp->chanrepeat2->setChecked(false); }},
        {"second position and the On-Point Acc latch",
         [this] {
             mp->pos3 = -3;
             mp->miditimevarpos2 = 1;
             mp->xtrigacc->setChecked(true);
             mp->accpunch = true;
             mp->chans2used = 0x1E;
             mp->loopnums[17] = 90;  // steps 48..90 hold no note: only passed-over nodes there
         }},
        {"Kb Trig Only, Ch/Range Only",
         [this] {
             mp->trigonly2->setChecked(true);
             mp->mutechan2->setChecked(true);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        accwalk::everynode = true;
        start(c.set);
        const auto every = run(120);
        accwalk::everynode = false;
        start(c.set);
        const auto passing = run(120);
        size_t notes = 0;
        for (const auto &t : every.first)
            notes += t.size();
        EXPECT_GT(notes, 40u) << "the run sounds the lists";
        for (size_t i = 0; i < every.first.size(); ++i) {
            EXPECT_EQ(passing.first[i], every.first[i]) << "tick " << i + 1;
            EXPECT_EQ(passing.second[i], every.second[i]) << "tick " << i + 1;
        }
    }
}

}  // namespace
