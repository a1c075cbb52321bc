// The Acc and Acc2 steps pass over nodes that cannot sound or pulse at the step: over runs of
// ticks they send the same bytes, and leave the same trigger state, as the walk over every node.
#include "editors/voiceinfoUnit.h"
#include "PlayerFixture.h"

#include "player/AccWalk.h"
#include "player/MainIndex.h"
#include "player/PlayerMainReads.h"
#include "player/RepeatCountUnit.h"

#include <functional>
#include <random>
#include <set>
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
        kb.qonpointing = kb.qgotrigaccf = kb.qtrigaccf = false;
        kb.qtrigacc2.clear();
        mp->chanrepeat2->setChecked(false);
        mp->xtrigacc->setChecked(false);
        mp->trigonly2->setChecked(false);
        mp->pos3 = -100;
        mp->srpt3 = false;
        if (rcunit(*mp).kpandacc2->Checked())
            rcunit(*mp).kpandacc2Click(nullptr);
        mp->repeatkpsdub2.reset();
        voiceinfo->m.selected = voiceinfo->m.selected2 = voiceinfo->m.selected3 = false;
        PlayerTest::TearDown();
    }

    // Main (silent), Acc and Acc2 playing from their starts; notes on channels 1..4 at times that
    // repeat and collide, note-offs two steps on. A seed other than 0 lays the notes at random
    // (the same pitch several times on a channel, several notes on a step).
    void start(const std::function<void()> &variant, unsigned seed = 0)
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
        std::mt19937 g(seed);
        auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
        for (int i = 0; i < 40; ++i) {
            const int t = seed ? pick(0, 44) : (i * 7) % 45, note = seed ? 40 + 3 * pick(0, 8) : 40 + (i * 5) % 40;
            const int ch = seed ? pick(1, 4) : 1 + i % 4;
            add(mp->mfsustst, t, note, true, ch);
            add(mp->mfsustst, t + 2, note, false, ch);
        }
        for (int i = 0; i < 24; ++i) {
            const int t = seed ? pick(0, 37) : (i * 5) % 38, note = seed ? 50 + 2 * pick(0, 10) : 50 + (i * 3) % 30;
            const int ch = seed ? pick(5, 6) : 5 + i % 2;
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
public:
    // An edit through a handler of the program, made before the tick of its number.
    struct Edit {
        int tick;
        std::function<void()> make;
    };

protected:
    std::pair<std::vector<std::vector<Bytes>>, std::vector<State>> run(int ticks, const std::vector<Edit> &edits = {})
    {
        std::vector<std::vector<Bytes>> bytes;
        std::vector<State> states;
        for (int i = 0; i < ticks; ++i) {
            for (const Edit &e : edits)
                if (e.tick == i)
                    e.make();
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

// The Mix window's time shift of one channel of a row, one step on: a counted edit of that list.
void mixshift(mix::RowId row, int chan, bool up)
{
    voiceinfo->labelMouseDown(row, chan, mbRight, 0);
    voiceinfo->TmUpDnChangingEx(up);
}

// Time shifts of the Acc and Acc2 lists through the Mix window at their ticks.
std::vector<AccWalk::Edit> mixedits()
{
    return {
        {17, [] { mixshift(mix::accrow, 2, true); }},
        {41, [] { mixshift(mix::acc2row, 5, true); }},
        {66, [] { mixshift(mix::accrow, 3, false); }},
        {90, [] { mixshift(mix::acc2row, 6, false); }},
        {113, [] { mixshift(mix::accrow, 1, true); }},
    };
}

// The Acc and Acc2 steps served from their lists' index by step time send the same bytes and
// leave the same trigger state as the walk over every node, tick by tick, while the lists are
// edited through the Mix window between ticks; every edit was counted (no node found away from
// where the index put it), and the index served the steps.
TEST_F(AccWalk, IndexSendsTheSameBytesWhileTheListsAreEdited)
{
    struct Case {
        const char *name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"Acc Pulse off", [this] { mp->chanrepeat2->setChecked(false); }},
        {"Acc Pulse and the keyboard's Acc trigger", [] {}},
        {"Acc Pulse sounding its own notes", [] { PianoGraph->acctrig->setChecked(false); }},
        {"Acc Pulse with its phase flipping at each note",
         [this] {
             PianoGraph->acctrig->setChecked(false);
             mp->srpt3 = true;
         }},
        // Two pitches on the pulsed channels, the first note-on of each marked by the keyboard's
        // trigger mute: the pulse passes it and fires on a later note of that pitch.
        {"Acc Pulse past trigger-muted notes",
         [this] {
             // The trigger's pattern walks its notes, from the start each run.
             kbtrig::TrigFields &t = PianoGraph->trA;
             const auto pat = t.pat;
             t = kbtrig::TrigFields{};
             t.pat = pat;
             t.walk = t.gotnotes = true;
             for (int n = 60; n <= 71; ++n)
                 t.allowed.add(n);
             mp->lastaccnum = 0;
             std::set<std::pair<int, int>> seen;
             int k = 0;
             for (midifpointer n = mp->mfsustst; n && n->link && n->link->link; n = n->link->link) {
                 if (n->midichan != 1 && n->midichan != 3)
                     continue;
                 n->midinum = n->link->midinum = static_cast<int16_t>(48 + 12 * (k++ % 2));
                 n->match = seen.insert({n->midichan, n->midinum}).second;
             }
         }},
        // The Acc2 walker of the Repeat Count at its count positions.
        {"Acc2 Repeat Count",
         [this] {
             RcUnit &rc = rcunit(*mp);
             if (rc.kpandacc2->Checked())
                 rc.kpandacc2Click(nullptr);  // off, so each run starts it afresh
             rc.kpandacc2Click(nullptr);
             for (int t : {4, 13, 22, 31})
                 mp->repeatkpsdub2.set(size_t(t));
             rc.repeatkpscntdub2 = 4;
         }},
        {"second position", [this] {
             mp->chanrepeat2->setChecked(false);
             mp->pos3 = -3;
             mp->miditimevarpos2 = 1;
         }},
    };
    const std::vector<Edit> edits = mixedits();
    for (const Case &c : cases) {
        for (unsigned seed : {0u, 3u, 11u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            accwalk::everynode = true;
            start(c.set, seed);
            const auto every = run(150, edits);
            accwalk::everynode = false;
            start(c.set, seed);
            const long builds = accindex.builds() + acc2index.builds();
            const long stales = accindex.stales() + acc2index.stales();
            const auto indexed = run(150, edits);
            size_t notes = 0;
            for (const auto &t : every.first)
                notes += t.size();
            EXPECT_GT(notes, 40u) << "the run sounds the lists";
            for (size_t i = 0; i < every.first.size(); ++i) {
                ASSERT_EQ(indexed.first[i], every.first[i]) << "tick " << i + 1;
                ASSERT_EQ(indexed.second[i], every.second[i]) << "tick " << i + 1;
            }
            EXPECT_EQ(accindex.stales() + acc2index.stales(), stales) << "an edit moved a node without being counted";
            EXPECT_GE(accindex.builds() + acc2index.builds() - builds, long(edits.size())) << "the index was hardly used";
        }
    }
}


// The on-point triggers at their counters ("On-Point Trig" and "Chan Pulse" over the Main list,
// "On-Point Acc" at its counter or over its firing window, "Acc Pulse"), run here by the
// keyboard's Fill on every Main step, take the nodes at the counter from the lists' indexes: the
// same bytes and trigger state tick by tick as the walks from the list heads, pass after pass
// (the Acc played marks cleared at each pass end from the nodes marked), while the Main, Acc and
// Acc2 lists are edited through the Mix window; no edit was missed.
TEST_F(AccWalk, OnPointTriggersFromTheIndexSendTheSameBytes)
{
    struct Case {
        const char *name;
        bool chanpulse, accpulse;
        int repdn, repup;
    };
    const Case cases[] = {
        {"On-Point Trig and On-Point Acc", false, false, 0, 0},
        {"On-Point Acc over its firing window", false, false, -2, 1},
        {"Chan Pulse and Acc Pulse", true, true, 0, 0},
    };
    std::vector<Edit> edits = mixedits();
    edits.push_back({30, [] { mixshift(mix::mainrow, 1, true); }});
    edits.push_back({100, [] { mixshift(mix::mainrow, 3, false); }});
    TPianoGraph &kb = *PianoGraph;
    for (const Case &c : cases) {
        for (unsigned seed : {0u, 5u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            auto set = [&] {
                mp->chanrepeat2->setChecked(c.accpulse);
                mp->ChanRepeat->setChecked(c.chanpulse);
                std::mt19937 g(seed + 1);
                auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
                for (int i = 0; i < 30; ++i) {
                    const int t = pick(0, 46), note = pick(36, 90), ch = pick(1, 4);
                    add(mp->mf12st, t, note, true, ch);
                    add(mp->mf12st, t + 1, note, false, ch);
                }
                for (int ch = 1; ch <= 16; ++ch)
                    mp->repeatvar[ch] = static_cast<uint8_t>(2 + ch % 2);
                mp->repdn = static_cast<int16_t>(c.repdn);
                mp->repup = static_cast<int16_t>(c.repup);
                kb.onptchan->setChecked(true);
                kb.onpointing = kb.trigonly = true;
                kb.trigchans = 0x1E;
                for (int i = 1; i <= 12; ++i)
                    kb.onpt[i] = static_cast<uint8_t>(71 + i);
                mp->filldown = true;
            };
            accwalk::everynode = mainwalkfull = true;
            start(set, seed);
            const auto every = run(150, edits);
            accwalk::everynode = mainwalkfull = false;
            start(set, seed);
            const long stales = accindex.stales() + mainindex.stales();
            const long answers = accindex.answers() + mainindex.answers();
            const auto indexed = run(150, edits);
            // The triggers' own notes (the keyboard's Trig notes 72..83, the Acc notes 60..71).
            size_t fired = 0;
            for (const auto &t : every.first)
                for (const Bytes &b : t)
                    fired += b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0 && b[1] >= 60 && b[1] <= 83;
            EXPECT_GT(fired, 20u) << "the triggers fire in the run";
            for (size_t i = 0; i < every.first.size(); ++i) {
                ASSERT_EQ(indexed.first[i], every.first[i]) << "tick " << i + 1;
                ASSERT_EQ(indexed.second[i], every.second[i]) << "tick " << i + 1;
            }
            EXPECT_EQ(accindex.stales() + mainindex.stales(), stales) << "an edit moved a node without being counted";
            // Two triggers a tick; after each edit the list is walked until the index is built.
            EXPECT_GE(accindex.answers() + mainindex.answers() - answers, 200) << "the indexes hardly served the triggers";
        }
    }
    mp->filldown = false;
    mp->ChanRepeat->setChecked(false);
    mp->repdn = mp->repup = 0;
    kb.onptchan->setChecked(false);
    kb.onpointing = kb.trigonly = false;
    kb.trigchans = 0;
}

}  // namespace
