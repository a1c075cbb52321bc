// Loops that play together stay together: the Acc and Acc2 loops beside the Main loop pass after
// pass, striking together, and the outside clock's Start puts every playing loop back to its
// start at once; played backwards, each note sounds once for its length.
#include "player2/P2Fixture.h"

#include "player/OutsideClock.h"
#include "player/RepeatCountUnit.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <utility>

namespace {

using Hits = std::vector<std::pair<int, int>>;  // (tick or clock from 1, note) of each note-on

class LoopSync : public P2Test {
protected:
    void TearDown() override
    {
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mp->msustain = mp->ntrlon = mp->storesavedntrl = false;
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        mp->chanset = ALLBUT10;
        mp->chansused = 126;
        acc2loop = 0;
        P2Test::TearDown();
    }
    static bool isOn(const Bytes &b) { return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0; }
    // The note-ons of channel `chan` in the bytes of a run of ticks, with the tick they came on.
    static Hits onsOf(const std::vector<std::vector<Bytes>> &ticks, int chan)
    {
        Hits h;
        for (size_t i = 0; i < ticks.size(); ++i)
            for (const Bytes &b : ticks[i])
                if (isOn(b) && (b[0] & 15) + 1 == chan)
                    h.push_back({int(i) + 1, b[1]});
        return h;
    }
    static std::vector<int> gaps(const Hits &h)
    {
        std::vector<int> g;
        for (size_t i = 1; i < h.size(); ++i)
            g.push_back(h[i].first - h[i - 1].first);
        return g;
    }
    // Under "Receive Midi Clock ": the note-ons of every channel over n clocks, each with its clock.
    Hits clockOns(int n)
    {
        Hits h;
        for (int k = 1; k <= n; ++k) {
            mem->clearSent();
            mem->injectInput({0xF8});
            processEvents();
            for (const Bytes &b : sent()) {
                heard.push_back(b);
                if (isOn(b))
                    h.push_back({k, b[1]});
            }
        }
        std::sort(h.begin(), h.end());
        return h;
    }
    std::vector<Bytes> heard;  // every message of the clocks and transport sent so far
    // The notes struck again while they sounded (no note-off, no "all notes off" in between).
    static std::vector<std::string> restruck(const std::vector<Bytes> &msgs)
    {
        std::array<std::bitset<128>, 16> sounding{};
        std::vector<std::string> v;
        for (const Bytes &b : msgs) {
            if (b.size() != 3)
                continue;
            const int ch = b[0] & 15;
            if (isOn(b)) {
                if (sounding[ch].test(b[1]))
                    v.push_back("channel " + std::to_string(ch + 1) + " note " + std::to_string(b[1]));
                sounding[ch].set(b[1]);
            } else if ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90) {
                sounding[ch].reset(b[1]);
            } else if ((b[0] & 0xF0) == 0xB0 && b[1] == 123) {
                sounding[ch].reset();
            }
        }
        return v;
    }
    void followClock()
    {
        Form1->MidiInItemClick(0);
        Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());
        mp->dotimer = true;
        mp->midiinchans = 0;
    }
    using Nodes = std::vector<std::tuple<int, int, bool>>;  // {time, note, note-on}
    // The Acc2 list of {time, note} note-ons (each released a step later) on channel 4, length
    // `len`, switched on while the Main loop plays.
    void playAcc2(std::initializer_list<std::pair<int, int>> notes, int len)
    {
        Nodes v;
        for (auto [t, n] : notes) {
            v.emplace_back(t, n, true);
            v.emplace_back(t + 1, n, false);
        }
        playAcc2(v, len);
    }
    void playAcc2(const Nodes &nodes, int len)
    {
        for (auto [t, n, on] : nodes)
            add(mp->ntrlst, t, n, on, 4);
        acc2loop = len;
        mp->storesavedntrl = true;
        voiceinfo->mixchns3 = chanset32{1} << 4;
        mp->ntrlplayClick(nullptr);
        ASSERT_TRUE(mp->ntrlon);
    }
    // The Acc list on channel `chan`, length `len`, heard through the Mix window's Acc row and
    // switched on while a loop plays.
    void playAcc(const Nodes &nodes, int len, int chan)
    {
        for (auto [t, n, on] : nodes)
            add(mp->mfsustst, t, n, on, chan);
        voiceinfo->mixchns2 = chanset32{1} << chan;
        mp->loopnums[17] = len;
        mp->msustinit = true;
        mp->playsustClick();
        ASSERT_TRUE(mp->msustain);
    }
    // Slot n holds the nodes on channel `chan`, a loop of 8 steps.
    void putslot(int n, const Nodes &nodes, int chan = 1)
    {
        midifpointer l = newlist();
        for (auto [t, note, on] : nodes)
            add(l, t, note, on, chan);
        if (mp->slothead(n) && mp->slothead(n) != mainst)
            freelist(mp->slothead(n));
        mp->slothead(n) = l;
        mp->slotcursor(n) = lastnode(l);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = 8;
    }
    // Slot n started by a click on its play button; the test runs the clock.
    void startslot(int n)
    {
        TButton *b = mp->playbuts[n];
        b->doMouseDown(mbLeft, {}, 5, 5);
        b->Click();
        b->doMouseUp(mbLeft, {}, 5, 5);
        mp->Timer1->setEnabled(false);
        mp->dotimer = true;
    }
    // "Diff. Chans" stores the playing Main as the Acc on channels of its own, the Mix window's
    // Acc row lets them sound, the Acc switch starts it beside the Main.
    void accfrommain()
    {
        mp->contplayClick(nullptr);
        mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
        mp->Timer1->setEnabled(false);
        voiceinfo->mixchns2 = mp->chans2used;
        mp->playsust->Click();
        mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
        mp->dotimer = true;
    }
    // The messages of each of n ticks of the player's timer, or of n clocks under "Receive Midi
    // Clock ".
    std::vector<std::vector<Bytes>> steps(int n, bool clock)
    {
        std::vector<std::vector<Bytes>> v;
        for (int k = 0; k < n; ++k) {
            mem->clearSent();
            if (clock) {
                mem->injectInput({0xF8});
                processEvents();
            } else {
                tick();
            }
            v.push_back(sent());
        }
        return v;
    }
    // Two chords on channel 1: C E G at step 0 and F A C at step 4, each three steps long.
    const Nodes chords{{0, 60, true}, {0, 64, true}, {0, 67, true}, {3, 60, false}, {3, 64, false}, {3, 67, false},
                       {4, 65, true}, {4, 69, true}, {4, 72, true}, {7, 65, false}, {7, 69, false}, {7, 72, false}};
};

// Acc and Acc2 loops of the Main loop's length (8) and of another.
struct LoopCase {
    const char *name;
    bool acc2;
    int len;
};
const LoopCase loopcases[] = {
    {"Acc of the Main loop's length", false, 8},
    {"Acc of another length", false, 5},
    {"Acc2 of the Main loop's length", true, 8},
    {"Acc2 of another length", true, 5},
};

// A Main loop of 8 steps plays its note every 9 steps (steps 0..8), two ticks a step. An Acc loop
// stored from it with "Diff. Chans" keeps the same distance to the Main note on every pass, and
// an Acc or Acc2 loop of another length keeps its own period of length + 1 steps: ten passes and
// more, with no step lost or gained per pass.
TEST_F(LoopSync, AccAndAcc2KeepTheirPeriodPassAfterPass)
{
    for (const LoopCase &c : loopcases) {
        SCOPED_TRACE(c.name);
        reset();
        mem->clearSent();
        playMain({{2, 60, 1}, {4, 60, 0}}, 8, 1);
        int chan = 4;
        if (c.acc2) {
            playAcc2({{2, 67}}, c.len);
        } else {
            // "Diff. Chans" moves the Main's channel 1 to a free channel in the Acc list.
            mp->chansused = 1u << 1;
            mp->contplayClick(nullptr);
            mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
            mp->Timer1->setEnabled(false);
            ASSERT_EQ(mp->loopnums[17], 8);
            ASSERT_TRUE(mp->mfsustst && mp->mfsustst->link);
            chan = mp->mfsustst->midichan;
            ASSERT_NE(chan, 1);
            mp->loopnums[17] = c.len;
            voiceinfo->mixchns2 = chanset32{1} << chan;
            mp->playsust->Click();
            mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
            ASSERT_TRUE(mp->msustain);
        }
        mem->clearSent();
        const auto ticks = perTick(12 * 18);
        const Hits main = onsOf(ticks, 1), loop = onsOf(ticks, chan);
        ASSERT_GE(main.size(), 11u);
        ASSERT_GE(loop.size(), 11u);
        EXPECT_EQ(gaps(main), std::vector<int>(main.size() - 1, 18)) << "Main: 9 steps of 2 ticks";
        EXPECT_EQ(gaps(loop), std::vector<int>(loop.size() - 1, 2 * (c.len + 1)));
        if (c.len == 8) {
            // Every pass the loop's note comes at the same distance from the Main's, within a step.
            const int d = loop[0].first - main[0].first;
            EXPECT_LE(std::abs(d), 2);
            for (size_t k = 1; k < 11; ++k)
                EXPECT_EQ(loop[k].first - main[k].first, d) << "pass " << k + 1;
        }
        mp->stopstoreplayClick(nullptr);
    }
}

// Every note-on and note-off of the Acc and Acc2 lists sounds once per pass, those at the loop's
// first and last step too: a note-off at time = length ends its note, nothing stays on.
TEST_F(LoopSync, AccAndAcc2NotesAtBothEndsSoundOncePerPass)
{
    for (const LoopCase &c : loopcases) {
        SCOPED_TRACE(c.name);
        reset();
        mem->clearSent();
        playMain({{2, 60, 1}, {4, 60, 0}}, 8, 1);
        // Note 67 from the first step to the last, note 69 in the middle.
        const Nodes notes{{0, 67, true}, {c.len, 67, false}, {1, 69, true}, {3, 69, false}};
        if (c.acc2)
            playAcc2(notes, c.len);
        else
            playAcc(notes, c.len, 4);
        mem->clearSent();
        const auto ticks = perTick(10 * 2 * (c.len + 1));
        for (int note : {67, 69}) {
            SCOPED_TRACE(note);
            // The note's strikes and releases on channel 4 in order: "+" a note-on, "-" a note-off.
            std::string seq;
            for (const auto &t : ticks)
                for (const Bytes &b : t)
                    if (b.size() == 3 && (b[0] & 15) == 3 && b[1] == note && (b[0] & 0xE0) == 0x80)
                        seq += isOn(b) ? '+' : '-';
            // The loops join the Main loop after its first step, so the first pass may end a note
            // it did not strike, and the last strike may still sound when the ticks end.
            if (!seq.empty() && seq.front() == '-')
                seq.erase(0, 1);
            if (!seq.empty() && seq.back() == '+')
                seq.pop_back();
            std::string expect;
            for (size_t k = 0; k < std::max<size_t>(9, seq.size() / 2); ++k)
                expect += "+-";
            EXPECT_EQ(seq, expect);
        }
        mp->stopstoreplayClick(nullptr);
    }
}

// A sequencer's Start under "Receive Midi Clock " puts every loop that plays back to its start
// together: Player 1's Main, Acc and Acc2 (their notes at time 0 on the next clock, at time 3
// three steps of three clocks later), or Player 2's loop while Player 2 plays; what sounds is
// released first, so no note is struck twice without its note-off.
TEST_F(LoopSync, MidiStartPutsEveryPlayingLoopBackTogether)
{
    for (bool player2 : {false, true}) {
        SCOPED_TRACE(player2 ? "Player 2" : "Player 1 with Acc and Acc2");
        reset();
        reset2();
        followClock();
        if (player2) {
            fill(5, {{0, 60, true}, {1, 60, false}, {3, 62, true}, {4, 62, false}}, 8);
            play(5);
            ASSERT_TRUE(p2active);
        } else {
            playMain({{0, 60, 1}, {1, 60, 0}, {3, 62, 1}, {4, 62, 0}}, 8, 1);
            playAcc({{0, 64, true}, {1, 64, false}, {3, 65, true}, {4, 65, false}}, 8, 3);
            playAcc2({{0, 67}, {3, 69}}, 8);
        }
        mp->dotimer = true;
        // Three passes: the loop has just struck its first notes again when Start comes.
        heard.clear();
        clockOns(3 * 9 * 3 + 1);
        mem->clearSent();
        mem->injectInput({0xFA});
        processEvents();
        for (const Bytes &b : sent())
            heard.push_back(b);
        const Hits expect = player2 ? Hits{{1, 60}, {10, 62}}
                                    : Hits{{1, 60}, {1, 64}, {1, 67}, {10, 62}, {10, 65}, {10, 69}};
        EXPECT_EQ(clockOns(12), expect);
        EXPECT_EQ(restruck(heard), std::vector<std::string>{}) << "Start releases what sounds before striking again";
        if (player2) {
            zmidiplayer->StopClick(nullptr);
            p2active = p2play = false;
        } else {
            mp->stopstoreplayClick(nullptr);
        }
        Form1->DefainClick(nullptr);
    }
}

// What reaches the wire of a port that passes a note-off only for a note it has struck and not
// yet released (an all-notes-off releases the channel): the messages a sink hears.
std::vector<Bytes> wire(const std::vector<Bytes> &asked)
{
    std::array<std::array<int, 128>, 16> count{};
    std::vector<Bytes> v;
    for (const Bytes &b : asked) {
        if (b.size() == 3) {
            const int ch = b[0] & 15, kind = b[0] & 0xF0;
            if (kind == 0x90 && b[2] > 0) {
                ++count[ch][b[1]];
            } else if (kind == 0x80 || kind == 0x90) {
                if (count[ch][b[1]] == 0)
                    continue;
                --count[ch][b[1]];
            } else if (kind == 0xB0 && (b[1] == 123 || b[1] == 120)) {
                count[ch].fill(0);
            }
        }
        v.push_back(b);
    }
    return v;
}

// The musician's path into slicing: a slot starts, "Diff. Chans" stores its Acc at once and the
// Acc sounds beside the Main; then "Stay At/Slice", slicing with a second section, and the Acc
// slicer's own Stay At and slicing, on the player's clock or an outside one. Every note is struck
// once and released once: the slice start releases the sounding chords with one note-off each,
// and no note-off reaches the wire twice.
TEST_F(LoopSync, SlicingTheLoopAndItsAccStrikesAndReleasesEachNoteOnce)
{
    for (bool clock : {false, true}) {
        SCOPED_TRACE(clock ? "outside clock" : "player's clock");
        reset();
        if (clock)
            followClock();
        putslot(1, chords);
        startslot(1);
        ASSERT_TRUE(storeplay);
        accfrommain();
        ASSERT_TRUE(mp->msustain);
        std::vector<Bytes> all;
        auto run = [&](int n) {
            for (const auto &t : steps(n, clock))
                for (const Bytes &m : t)
                    all.push_back(m);
        };
        auto act = [&](auto f) {
            mem->clearSent();
            f();
            for (const Bytes &m : sent())
                all.push_back(m);
        };
        run(clock ? 3 * 9 * 2 + 1 : 2 * 9 * 2 + 1);  // two passes: the first chord sounds again
        const size_t before = all.size();
        act([&] {
            mp->samSpin->setValue(2);
            mp->numinloop = 4;
            mp->atloopSpin->setMaxValue(2);
            mp->atloopSpin->setValue(1);
            mp->StayAtLp->Click();
            mp->StayAtLpMouseUp(mp->StayAtLp, mbLeft, {}, 0, 0);
        });
        // The slice start releases the Main's chord on channel 1 and the Acc's on its own channel.
        const int acc = mp->mfsustst->midichan;
        std::vector<Bytes> released;
        {
            const auto w = wire(all);
            const auto w0 = wire(std::vector<Bytes>(all.begin(), all.begin() + long(before)));
            for (size_t k = w0.size(); k < w.size(); ++k)
                if (w[k].size() == 3 && (w[k][0] & 0xF0) == 0x80)
                    released.push_back(w[k]);
        }
        EXPECT_EQ(released, (std::vector<Bytes>{{0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0},
                                                 {Bytes::value_type(0x80 | (acc - 1)), 60, 0},
                                                 {Bytes::value_type(0x80 | (acc - 1)), 64, 0},
                                                 {Bytes::value_type(0x80 | (acc - 1)), 67, 0}}));
        run(40);
        act([&] {
            mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
            mp->L1MouseDown(mp->llabs[2], mbLeft, {}, 0, 0);
            mp->L1MouseUp(mp->llabs[2], mbLeft, {}, 0, 0);
        });
        run(40);
        act([&] {
            Form4->StayAtLp->Click();
            Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
        });
        run(40);
        act([&] { mp->StayAtLp->Click(); });
        run(40);
        EXPECT_EQ(restruck(all), std::vector<std::string>{});
        std::vector<std::string> doubled;
        {
            std::array<std::bitset<128>, 16> off{};
            for (const Bytes &m : wire(all)) {
                if (m.size() != 3)
                    continue;
                const int ch = m[0] & 15;
                if (isOn(m))
                    off[ch].reset(m[1]);
                else if ((m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0x90) {
                    if (off[ch].test(m[1]))
                        doubled.push_back("channel " + std::to_string(ch + 1) + " note " + std::to_string(m[1]));
                    off[ch].set(m[1]);
                }
            }
        }
        EXPECT_EQ(doubled, std::vector<std::string>{}) << "a note released twice without a strike between";
        mp->stopstoreplayClick(nullptr);
        if (Form4->StayAtLp->Checked())
            Form4->StayAtLp->Click();
        if (clock)
            Form1->DefainClick(nullptr);
    }
}

// With Player 2 playing, Player 1's Acc goes on stepping at its own division, on the clock
// messages under "Receive Midi Clock " as on the player's own timer: a step every `accsfv`
// clocks or ticks, each of its notes once a pass.
TEST_F(LoopSync, AccKeepsItsDivisionWhilePlayer2Plays)
{
    for (auto [clock, div] : {std::pair{true, 2}, std::pair{true, 3}, std::pair{false, 2}, std::pair{false, 3}}) {
        SCOPED_TRACE(std::string(clock ? "outside clock" : "player's timer") + ", Acc division " +
                     std::to_string(div));
        reset();
        reset2();
        if (clock)
            followClock();
        playMain({{0, 60, 1}, {1, 60, 0}}, 8, 1);
        fill(5, {{0, 48, true, 6}, {1, 48, false, 6}}, 8);
        play(5);
        ASSERT_TRUE(p2active);
        // The Acc switched on while Player 2 plays.
        playAcc({{0, 64, true}, {1, 64, false}, {2, 65, true}, {3, 65, false}}, 3, 3);
        mp->accsfv = int16_t(div);
        mp->dotimer = true;
        Hits acc;
        Hits all;
        if (clock) {
            all = clockOns(8 * div * 4);
        } else {
            const auto ticks = perTick(8 * div * 4);
            all = onsOf(ticks, 3);
            for (const auto &h : onsOf(ticks, 6))
                all.push_back(h);
        }
        for (const auto &[k, n] : all)
            if (n == 64 || n == 65)
                acc.push_back({k, n});
        ASSERT_GE(acc.size(), 6u);
        // Notes 64 and 65 in turn, two steps apart.
        for (size_t k = 1; k < acc.size(); ++k) {
            EXPECT_EQ(acc[k].first - acc[k - 1].first, 2 * div) << "note " << k + 1;
            EXPECT_NE(acc[k].second, acc[k - 1].second) << "note " << k + 1;
        }
        // Player 2 kept its own loop meanwhile.
        EXPECT_NE(std::count_if(all.begin(), all.end(), [](const auto &h) { return h.second == 48; }), 0);
        zmidiplayer->StopClick(nullptr);
        p2active = p2play = false;
        mp->stopstoreplayClick(nullptr);
        if (clock)
            Form1->DefainClick(nullptr);
    }
}

// The Acc2 slicer's Stay At with a note length ("slicenl") holds each Acc2 note past its own
// note-off until its slice queue ends it: a note is always released before it is struck again,
// so it never piles up unreleased.
TEST_F(LoopSync, Acc2HeldBySliceNoteLengthEndsBeforeItsNextStrike)
{
    for (int nl : {0, 2, 4}) {
        SCOPED_TRACE("note length " + std::to_string(nl));
        reset();
        playMain({{0, 60, 1}, {3, 60, 0}}, 8, 1);
        playAcc2(Nodes{{0, 64, true}, {2, 64, false}, {4, 65, true}, {6, 65, false}}, 8);
        Form5->slicenl->setValue(nl);
        Form5->StayAtLp->Click();
        ASSERT_TRUE(Form5->stayat());
        mem->clearSent();
        std::string seq;  // "+" a strike of note 64 on channel 4, "-" a release
        std::vector<Bytes> restrike;  // the messages of the tick of its second strike
        int strikes = 0;
        for (const auto &t : perTick(60))
            for (const Bytes &b : t)
                if (b.size() == 3 && (b[0] & 15) == 3 && b[1] == 64 && (b[0] & 0xE0) == 0x80) {
                    seq += isOn(b) ? '+' : '-';
                    if (isOn(b) && ++strikes == 2)
                        restrike = t;
                }
        ASSERT_GE(strikes, 10);
        // A release before the first strike finds the note silent (the port drops it).
        if (seq.front() == '-')
            seq.erase(0, 1);
        std::string expect;
        for (int k = 0; k < strikes; ++k)
            expect += "+-";
        if (seq.size() % 2 == 1)
            expect.pop_back();  // the last strike still held when the ticks end
        EXPECT_EQ(seq, expect);
        // Without a note length Stay At strikes each note afresh: its release goes just before.
        // With one the slice queue has ended it at the counter's multiple before.
        if (nl == 0)
            EXPECT_EQ(restrike, (std::vector<Bytes>{{0x83, 64, 0}, {0x93, 64, 90}}));
        Form5->StayAtLp->Click();
        Form5->slicenl->setValue(0);
        mp->stopstoreplayClick(nullptr);
    }
}


// The Acc2 slicer's note length ("slicenl") n, with its Stay At, releases the Acc2 notes it holds
// on every n-th step of the window: never more than n of them sound at once, pass after pass,
// and each is released before it is struck again.
TEST_F(LoopSync, Acc2SliceNoteLengthReleasesItsHeldNotesEveryNSteps)
{
    for (int nl : {2, 3}) {
        SCOPED_TRACE("note length " + std::to_string(nl));
        reset();
        playMain({{0, 50, 1}, {3, 50, 0}}, 8, 1);
        playAcc2({{0, 60}, {1, 61}, {2, 62}, {3, 63}, {4, 64}, {5, 65}}, 8);
        mp->acc2sfv = 1;
        Form5->slicenl->setValue(nl);
        Form5->StayAtLp->Click();
        ASSERT_TRUE(Form5->stayat());
        mp->acc2loopfromvar = 0;
        mp->acc2looptovar = 6;  // the window: steps 0..5
        mem->clearSent();
        std::bitset<128> sounding;
        size_t most = 0;  // from the second pass of the window on
        int strikes = 0, tick = 0;
        for (const auto &t : perTick(8 * 7)) {
            ++tick;
            for (const Bytes &b : t) {
                if (b.size() != 3 || (b[0] & 15) != 3)
                    continue;
                if (isOn(b)) {
                    EXPECT_FALSE(sounding.test(b[1])) << "note " << int(b[1]) << " struck while it sounds";
                    sounding.set(b[1]);
                    ++strikes;
                } else if ((b[0] & 0xE0) == 0x80) {
                    sounding.reset(b[1]);
                }
                if (tick > 8)
                    most = std::max(most, sounding.count());
            }
        }
        EXPECT_GE(strikes, 6 * 7);
        EXPECT_EQ(most, size_t(nl));
        Form5->StayAtLp->Click();
        Form5->slicenl->setValue(0);
        mp->stopstoreplayClick(nullptr);
    }
}

// An Acc or Acc2 loop switched on while the Main loop plays joins the step Main is at, whatever
// the moment within that step: on the player's timer (two ticks a step) and on an outside clock
// (three clocks a step), its note at step 4 strikes on the very tick or clock of the Main's note
// at step 4, pass after pass, never a tick or clock ahead of it.
TEST_F(LoopSync, AccAndAcc2SwitchedOnMidPlayJoinTheMainStep)
{
    for (bool clock : {false, true})
        for (bool acc2 : {false, true})
            for (int k = 1; k <= 6; ++k) {
                SCOPED_TRACE(std::string(clock ? "outside clock" : "player's timer") + (acc2 ? ", Acc2" : ", Acc") +
                             ", switched on after " + std::to_string(k));
                reset();
                if (clock)
                    followClock();
                playMain({{4, 60, 1}, {5, 60, 0}}, 8, 1);
                mp->dotimer = true;
                if (clock)
                    clockOns(k);
                else
                    perTick(k);
                if (acc2)
                    playAcc2({{4, 64}}, 8);
                else
                    playAcc({{4, 64, true}, {5, 64, false}}, 8, 4);
                mp->dotimer = true;
                Hits h;
                if (clock) {
                    h = clockOns(3 * 9 * 3);
                } else {
                    const auto ticks = perTick(2 * 9 * 3);
                    h = onsOf(ticks, 1);
                    for (const auto &x : onsOf(ticks, 4))
                        h.push_back(x);
                }
                std::vector<int> main, loop;
                for (auto [t, n] : h)
                    (n == 60 ? main : loop).push_back(t);
                std::sort(main.begin(), main.end());
                std::sort(loop.begin(), loop.end());
                ASSERT_GE(main.size(), 2u);
                ASSERT_EQ(loop.size(), main.size());
                // On the tick (or clock) of Main's note, pass after pass.
                for (size_t i = 0; i < main.size(); ++i)
                    EXPECT_EQ(loop[i], main[i]) << "pass " << i + 1;
                mp->stopstoreplayClick(nullptr);
                if (clock)
                    Form1->DefainClick(nullptr);
            }
}

// Loops stored from one another strike their common notes on one tick, on the player's timer and
// on an outside clock, pass after pass: the musician stops, starts slot 1, and while its note
// sounds stores it into the Acc ("Diff. Chans") and the Acc2 ("S") and switches both on; or
// stores the Main with its Acc into slot 2 and starts that beside the Acc.
TEST_F(LoopSync, LoopsStoredFromOneAnotherStrikeOnOneTick)
{
    for (bool clock : {false, true})
        for (bool slot2 : {false, true}) {
            SCOPED_TRACE(std::string(clock ? "outside clock" : "player's timer") +
                         (slot2 ? ", slot 2 stored from Main and Acc" : ", Acc and Acc2 stored from Main"));
            reset();
            if (clock)
                followClock();
            mp->stopstoreplayClick(nullptr);
            mp->stopstoreplayMouseUp(nullptr, mbLeft, {}, 0, 0);
            auto run = [&](int n) { return steps(n, clock); };
            putslot(1, {{2, 60, true}, {5, 60, false}});
            startslot(1);
            ASSERT_TRUE(storeplay);
            const int step = clock ? 3 : 2;  // ticks or clocks a step
            run(step * 4);                   // Main's note sounds
            mp->chansused = 1u << 1;
            accfrommain();
            const int acc = mp->mfsustst->midichan;
            ASSERT_NE(acc, 1);
            ASSERT_TRUE(mp->msustain);
            using Strikes = std::multiset<std::pair<int, int>>;  // (channel, note) of one tick
            Strikes expect{{1, 60}, {acc, 60}};
            if (slot2) {
                run(step * 5);
                mp->storebuts[2]->Click();
                startslot(2);
                ASSERT_EQ(mainst, mp->slothead(2));
                expect.insert({acc, 60});  // the slot's copy of the Acc note beside the Acc's own
            } else {
                run(step);
                mp->ntrlstoreClick(nullptr);
                mp->ntrlstoreMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
                voiceinfo->mixchns3 = chanset32{1} << 1;
                mp->ntrlplayClick(nullptr);
                mp->ntrlplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
                ASSERT_TRUE(mp->ntrlon);
                expect.insert({1, 60});
            }
            mp->Timer1->setEnabled(false);
            mp->dotimer = true;
            std::vector<Strikes> struck;  // the ticks that strike, each with its strikes
            for (const auto &t : run(step * 9 * 4)) {
                Strikes s;
                for (const Bytes &b : t)
                    if (isOn(b))
                        s.insert({(b[0] & 15) + 1, b[1]});
                if (!s.empty())
                    struck.push_back(s);
            }
            ASSERT_GE(struck.size(), 3u);
            // The first pass after the switch may have left a loop's note for the next one.
            for (size_t k = 1; k < struck.size(); ++k)
                EXPECT_EQ(struck[k], expect) << "strike " << k + 1;
            mp->stopstoreplayClick(nullptr);
            if (clock)
                Form1->DefainClick(nullptr);
        }
}

// Played backwards (the count arrows' down button held) the loops sound as a recording played in
// reverse. The musician starts the two chords of slot 1 (the Main alone, with its Acc stored by
// "Diff. Chans", or with its Acc2 stored by "S" beside slot 2's loop) and holds the down arrow
// while the first chord sounds: that chord is released where its note-ons stand, and from then
// on every note is struck at its note-off and sounds its three steps, once a pass, never struck
// again while it sounds, no more than a chord of each loop at once, nothing carried over a wrap.
// Releasing the arrow holds the loop; Stop leaves nothing sounding.
TEST_F(LoopSync, BackwardsEachNoteSoundsOnceForItsLength)
{
    struct Case {
        const char *name;
        int loop;  // 0 Main, 1 Acc, 2 Acc2
        bool clock;
    };
    const Case cases[] = {{"Main, player's timer", 0, false}, {"Main, outside clock", 0, true},
                          {"Acc, player's timer", 1, false},  {"Acc, outside clock", 1, true},
                          {"Acc2, player's timer", 2, false}, {"Acc2, outside clock", 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.clock)
            followClock();
        heard.clear();
        auto run = [&](int n) {
            for (const auto &t : steps(n, c.clock))
                heard.insert(heard.end(), t.begin(), t.end());
        };
        auto act = [&](const std::function<void()> &f) {
            mem->clearSent();
            f();
            for (const Bytes &b : sent())
                heard.push_back(b);
        };
        const int ticks = c.clock ? 3 : 2;  // a step
        putslot(1, chords);
        act([&] { startslot(1); });
        run(ticks * 9 + 1);
        if (c.loop == 1) {
            act([&] {
                mp->chansused = 1u << 1;
                accfrommain();
            });
            ASSERT_TRUE(mp->msustain);
        } else if (c.loop == 2) {
            putslot(2, {{0, 48, true}, {3, 48, false}}, 2);
            act([&] {
                mp->ntrlstoreClick(nullptr);
                mp->ntrlstoreMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
                startslot(2);
                voiceinfo->mixchns3 = chanset32{1} << 1;
                mp->ntrlplayClick(nullptr);
                mp->ntrlplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
            });
            ASSERT_TRUE(mp->ntrlon);
        }
        run(ticks * 10 + 1);  // into the first chord's second step
        RcUnit &rc = rcunit(*mp);
        act([&] {
            rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
            rc.UpDnplaycntClick(rc.UpDnplaycnt, btPrev);
        });
        ASSERT_EQ(mp->tadd, -1);
        ASSERT_EQ(mp->tadd2, -1);
        // Three passes held: the strikes and releases of each note with their tick, and the
        // most notes sounding at once.
        std::array<std::bitset<128>, 16> on{};
        for (const Bytes &b : heard)
            if (b.size() == 3 && (b[0] & 0xE0) == 0x80)
                on[b[0] & 15].set(b[1], isOn(b));
        std::map<std::pair<int, int>, std::vector<int>> struck, released;  // (channel, note) -> ticks
        size_t most = 0;
        const auto held = steps(ticks * 9 * 3, c.clock);
        for (size_t k = 0; k < held.size(); ++k) {
            for (const Bytes &b : held[k]) {
                heard.push_back(b);
                if (b.size() != 3 || (b[0] & 0xE0) != 0x80)
                    continue;
                on[b[0] & 15].set(b[1], isOn(b));
                (isOn(b) ? struck : released)[{(b[0] & 15) + 1, b[1]}].push_back(int(k));
            }
            size_t n = 0;
            for (const auto &ch : on)
                n += ch.count();
            most = std::max(most, n);
        }
        EXPECT_EQ(restruck(heard), std::vector<std::string>{}) << "struck again while it sounds";
        EXPECT_LE(most, 6u) << "a chord of each loop at the most";
        ASSERT_FALSE(struck.empty());
        for (const auto &[key, at] : struck) {
            SCOPED_TRACE("channel " + std::to_string(key.first) + " note " + std::to_string(key.second));
            EXPECT_GE(at.size(), 2u);
            const std::vector<int> &end = released[key];
            for (size_t i = 0; i < at.size(); ++i) {
                const auto r = std::upper_bound(end.begin(), end.end(), at[i]);
                if (r != end.end()) {  // else it still sounds as the ticks end
                    EXPECT_EQ(*r - at[i], 3 * ticks) << "strike " << i + 1;
                }
                if (i + 1 < at.size()) {
                    EXPECT_EQ(at[i + 1] - at[i], 9 * ticks) << "strike " << i + 2;
                }
            }
        }
        act([&] {
            rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
            mp->stopstoreplay->doMouseDown(mbLeft, {}, 5, 5);
            mp->stopstoreplay->Click();
            mp->stopstoreplay->doMouseUp(mbLeft, {}, 5, 5);
        });
        std::array<std::bitset<128>, 16> left{};
        for (const Bytes &b : heard) {
            if (b.size() == 3 && (b[0] & 0xE0) == 0x80)
                left[b[0] & 15].set(b[1], isOn(b));
            else if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 123)
                left[b[0] & 15].reset();
        }
        for (int ch = 0; ch < 16; ++ch)
            EXPECT_TRUE(left[ch].none()) << "channel " << ch + 1 << " sounds after Stop";
        if (c.clock)
            Form1->DefainClick(nullptr);
    }
}

}  // namespace
