// Played backwards (the count arrows' down button held), the loops sound as a recording played in
// reverse: a note's note-off strikes it, its note-on releases it, and a pass leaves nothing
// sounding into the next.
#include "PlayerFixture.h"

#include "player/RepeatCountUnit.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

class Backwards : public PlayerTest {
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
        mp->tadd = mp->tadd2 = 1;
        acc2loop = 0;
        PlayerTest::TearDown();
    }
    void putslot(int n, int chan, std::initializer_list<std::array<int, 3>> nodes)
    {
        midifpointer l = newlist();
        for (const auto &v : nodes)
            add(l, v[0], v[1], v[2] != 0, chan);
        if (mp->slothead(n) && mp->slothead(n) != mainst)
            freelist(mp->slothead(n));
        mp->slothead(n) = l;
        mp->slotcursor(n) = lastnode(l);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = 8;
    }
    void startslot(int n)
    {
        TButton *b = mp->playbuts[n];
        b->doMouseDown(mbLeft, {}, 5, 5);
        b->Click();
        b->doMouseUp(mbLeft, {}, 5, 5);
        mp->Timer1->setEnabled(false);
        mp->dotimer = true;
    }
    bool clock = false;
    std::vector<Bytes> heard;  // every message since the loop started
    // One tick of the player's timer, or one clock message under "Receive Midi Clock ".
    void step()
    {
        mem->clearSent();
        if (clock) {
            mem->injectInput({0xF8});
            processEvents();
        } else {
            tick();
        }
        for (const Bytes &b : sent())
            heard.push_back(b);
    }
    void act(const std::function<void()> &f)
    {
        mem->clearSent();
        f();
        for (const Bytes &b : sent())
            heard.push_back(b);
    }
};

// What a run of messages leaves sounding, as a sink hears it: a note-on strikes, a note-off
// releases, an "all notes off" releases its channel.
struct Ear {
    std::array<std::bitset<128>, 16> on{};
    std::vector<std::string> restruck;
    void hear(const Bytes &b)
    {
        if (b.size() != 3)
            return;
        const int ch = b[0] & 15, kind = b[0] & 0xF0;
        if (kind == 0x90 && b[2] > 0) {
            if (on[ch].test(b[1]))
                restruck.push_back("channel " + std::to_string(ch + 1) + " note " + std::to_string(b[1]));
            on[ch].set(b[1]);
        } else if (kind == 0x80 || kind == 0x90) {
            on[ch].reset(b[1]);
        } else if (kind == 0xB0 && b[1] == 123) {
            on[ch].reset();
        }
    }
    size_t count() const
    {
        size_t n = 0;
        for (const auto &c : on)
            n += c.count();
        return n;
    }
};

struct Case {
    const char *name;
    int loop;  // 0 Main, 1 Acc (stored from Main with "Diff. Chans"), 2 Acc2 (stored with "S")
    bool clock;
};
const Case cases[] = {{"Main, player's timer", 0, false}, {"Main, outside clock", 0, true},
                      {"Acc, player's timer", 1, false}, {"Acc, outside clock", 1, true},
                      {"Acc2, player's timer", 2, false}, {"Acc2, outside clock", 2, true}};

// The musician starts a loop of two chords (C E G at step 0, F A C at step 4, each three steps
// long, the loop 8 steps), and while the first chord sounds holds the down arrow: the chord
// sounding is released where its note-ons stand, and from then on every note is struck at its
// note-off and sounds its three steps, once a pass, never struck again while it sounds; no more
// than a chord sounds at once. Releasing the arrow holds the loop; Stop leaves nothing sounding.
TEST_F(Backwards, EachNoteSoundsOnceForItsLengthAndNothingRingsOn)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        clock = c.clock;
        heard.clear();
        if (clock) {
            Form1->MidiInItemClick(0);
            Form1->DefainClick(nullptr);
            ASSERT_TRUE(Form1->Defain->Checked());
            mp->midiinchans = 0;
        }
        putslot(1, 1,
                {{0, 60, 1}, {0, 64, 1}, {0, 67, 1}, {3, 60, 0}, {3, 64, 0}, {3, 67, 0},
                 {4, 65, 1}, {4, 69, 1}, {4, 72, 1}, {7, 65, 0}, {7, 69, 0}, {7, 72, 0}});
        const int ticks = clock ? 3 : 2;  // a step
        act([&] { startslot(1); });
        for (int k = 0; k < ticks * 9 + 1; ++k)
            step();
        if (c.loop == 1) {
            act([&] {
                mp->chansused = 1u << 1;
                mp->contplayClick(nullptr);
                mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
                mp->Timer1->setEnabled(false);
                voiceinfo->mixchns2 = mp->chans2used;
                mp->playsust->Click();
                mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
            });
            ASSERT_TRUE(mp->msustain);
        } else if (c.loop == 2) {
            // The Acc2 stored from slot 1 plays on channel 1 beside slot 2's loop on channel 2.
            putslot(2, 2, {{0, 48, 1}, {3, 48, 0}});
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
        mp->dotimer = true;
        // Into the first chord's second step: it sounds.
        for (int k = 0; k < ticks * 10 + 1; ++k)
            step();
        RcUnit &rc = rcunit(*mp);
        act([&] {
            rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
            rc.UpDnplaycntClick(rc.UpDnplaycnt, btPrev);
        });
        ASSERT_EQ(mp->tadd, -1);
        ASSERT_EQ(mp->tadd2, -1);
        // Three passes held, each tick (or clock) heard on its own.
        Ear ear;
        for (const Bytes &b : heard)
            ear.hear(b);
        size_t most = 0;
        std::map<std::pair<int, int>, std::vector<int>> struck, released;  // (channel, note) -> tick
        int tick = 0;
        for (int k = 0; k < ticks * 9 * 3; ++k) {
            const size_t before = heard.size();
            step();
            ++tick;
            for (size_t i = before; i < heard.size(); ++i) {
                const Bytes &b = heard[i];
                ear.hear(b);
                if (b.size() == 3 && (b[0] & 0xE0) == 0x80) {
                    const std::pair<int, int> key{(b[0] & 15) + 1, b[1]};
                    ((b[0] & 0xF0) == 0x90 && b[2] > 0 ? struck : released)[key].push_back(tick);
                }
            }
            most = std::max(most, ear.count());
        }
        EXPECT_EQ(ear.restruck, std::vector<std::string>{}) << "struck again while it sounds";
        EXPECT_LE(most, 6u) << "a chord of each loop sounds at most";
        // Every note of the two chords strikes once a pass and sounds three steps.
        ASSERT_FALSE(struck.empty());
        for (const auto &[key, at] : struck) {
            SCOPED_TRACE("channel " + std::to_string(key.first) + " note " + std::to_string(key.second));
            EXPECT_GE(at.size(), 2u);
            const std::vector<int> &end = released[key];
            for (size_t i = 0; i < at.size(); ++i) {
                const auto r = std::upper_bound(end.begin(), end.end(), at[i]);
                if (r == end.end())
                    continue;  // still sounding when the ticks end
                EXPECT_EQ(*r - at[i], 3 * ticks) << "strike " << i + 1;
                if (i + 1 < at.size()) {
                    EXPECT_EQ(at[i + 1] - at[i], 9 * ticks) << "strike " << i + 2;
                }
            }
        }
        // Released, the arrow holds the loop; Stop silences it.
        act([&] {
            rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
            mp->stopstoreplay->doMouseDown(mbLeft, {}, 5, 5);
            mp->stopstoreplay->Click();
            mp->stopstoreplay->doMouseUp(mbLeft, {}, 5, 5);
        });
        Ear all;
        for (const Bytes &b : heard)
            all.hear(b);
        EXPECT_EQ(all.count(), 0u) << "nothing sounds after Stop";
        mp->tadd = mp->tadd2 = 1;
        if (clock)
            Form1->DefainClick(nullptr);
    }
}

}  // namespace
