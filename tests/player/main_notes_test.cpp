// Every note the Main loop strikes ends, whatever a musician changes while it plays: judged from
// the bytes handed to the port, by the tests' model of the wire.
#include "PlayerFixture.h"

#include "common/WireModel.h"

#include "editors/pianorollUnit.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include <functional>
#include <map>
#include <string>

namespace {

using Keys = std::vector<WireModel::Key>;

class MainNotes : public PlayerTest {
protected:
    WireModel wire;
    long now = 0;  // ticks played

    // n ticks, each heard by the wire.
    void play(int n)
    {
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            tick();
            wire.feed(sent(), ++now);
        }
    }
    // A musician's action, heard by the wire.
    void act(const std::function<void()> &f)
    {
        mem->clearSent();
        f();
        wire.feed(sent(), now);
    }
    Keys stale(long limit) const { return wire.stale(now, limit); }
    // A list of {time, note, on, chan} nodes playing as the Main loop of length `loop`.
    void mainof(std::initializer_list<std::array<int, 4>> nodes, int loop)
    {
        midifpointer l = mp->mf12st;
        for (const auto &n : nodes)
            add(l, n[0], n[1], n[2] != 0, n[3]);
        mainst = l;
        mainloop = loop;
        storeplay = true;
    }
    // Ticks of one pass of a loop of length `loop` at the start step rate (two ticks a step).
    static int pass(int loop) { return 2 * (loop + 1); }

    void TearDown() override
    {
        if (mp->tadd < 0)
            rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext);
        PlayerTest::TearDown();
    }
};

// A four-channel chord, struck at 1 and released at 5.
constexpr std::initializer_list<std::array<int, 4>> kFour{
    {1, 61, 1, 1}, {1, 62, 1, 2}, {1, 63, 1, 3}, {1, 64, 1, 4},
    {5, 61, 0, 1}, {5, 62, 0, 2}, {5, 63, 0, 3}, {5, 64, 0, 4}};

}  // namespace

// "Ch/Range Only" and the Mix decide which channels are struck; neither keeps a note the Main
// struck from ending, in whatever order a musician sets them.
TEST_F(MainNotes, ChannelChoicesNeverHoldBackAnEnd)
{
    struct Case {
        const char *name;
        std::function<void(Tmidiplayer &)> change;  // while the loop plays
    };
    auto onlyone = [](Tmidiplayer &m) {
        m.playchanspin->setValue(1);
        m.mutechan2->setChecked(true);
        m.mutechan2->OnMouseUp(m.mutechan2, mbLeft, {}, 0, 0);
    };
    const std::vector<Case> cases{
        {"one channel chosen, then the spin back to 0",
         [&](Tmidiplayer &m) {
             onlyone(m);
             m.playchanspin->setValue(0);
         }},
        {"the spin at 0, then a Mix mute of a Main channel",
         [](Tmidiplayer &m) {
             m.mutechan2->setChecked(true);
             m.mutechan2->OnMouseUp(m.mutechan2, mbLeft, {}, 0, 0);
             TLabel *l = voiceinfo->main[3];
             l->OnMouseDown(l, mbLeft, {}, 0, 0);
             l->OnMouseUp(l, mbLeft, {}, 0, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        wire = WireModel{};
        voiceinfo->Show();
        mainof(kFour, 7);
        voiceinfo->voiceinfookClick(nullptr);
        play(pass(7) + 3);  // the chord sounds
        act([&] { c.change(*mp); });
        wire.countfromhere();
        play(3 * pass(7));
        EXPECT_EQ(stale(pass(7)), Keys{});
        EXPECT_EQ(wire.told(), "");
        EXPECT_GT(wire.strikes(), 0) << "the Main still plays";
        voiceinfo->Hide();
    }
}

// Under "Stay At" a section change ends what the left section sounds, every pitch of it: bass
// notes below 20 and notes above 100 too.
TEST_F(MainNotes, StayAtSectionChangeEndsEveryPitch)
{
    struct Case {
        const char *name;
        std::function<void(Tmidiplayer &)> change;
    };
    const std::vector<Case> cases{
        {"the section spin", [](Tmidiplayer &m) { m.atloopSpin->setValue(3); }},
        {"the section count", [](Tmidiplayer &m) { m.samSpin->setValue(2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        wire = WireModel{};
        // Four sections of 8; the first holds the chord, the others are silent.
        mainof({{1, 15, 1, 1}, {1, 60, 1, 1}, {1, 110, 1, 2}, {7, 15, 0, 1}, {7, 60, 0, 1}, {7, 110, 0, 2}}, 31);
        mp->StayAtLp->setChecked(true);
        mp->atloopSpin->setValue(1);
        play(8);
        ASSERT_TRUE(wire.sounds(1, 15) && wire.sounds(1, 60) && wire.sounds(2, 110));
        act([&] { c.change(*mp); });
        play(4 * pass(8));
        EXPECT_EQ(stale(pass(8)), Keys{});
        EXPECT_EQ(wire.told(), "");
    }
}

// Played backwards a note is struck at its note-off and ends at its note-on: the gates that
// silence it forwards silence it backwards, and none of them keeps it from ending.
TEST_F(MainNotes, BackwardsKeepsTheForwardGates)
{
    struct Case {
        const char *name;
        std::function<void(Tmidiplayer &)> gate;
        bool struck;  // backwards: is the note struck at its note-off?
    };
    // The columns are copied: an initializer_list's array ends with the expression that made it.
    auto markmute = [](std::initializer_list<int> list) {
        return [cols = std::vector<int>(list)](Tmidiplayer &m) {
            m.numinloop = 16;
            pianoroll->marks.resize(40);
            for (int c : cols)
                pianoroll->marks.set(c, true);
            pianoroll->marks.rebuild();
            pianoroll->Mute1->setChecked(true);
        };
    };
    // "Vc(Tm)" playing only the notes that start at the given steps.
    auto tmonly = [](std::initializer_list<int> list) {
        return [steps = std::vector<int>(list)](Tmidiplayer &) {
            PianoGraph->playtmonly->setChecked(true);
            PianoGraph->playtmonlyflg = true;
            PianoGraph->tmonlyset.reset();
            for (int s : steps)
                PianoGraph->tmonlyset.set(size_t(s));
        };
    };
    // Every gate is asked about the note's start, its note-on's step and time, as forwards: the
    // step of its note-off says nothing about whether the note plays.
    const std::vector<Case> cases{
        {"Mute Marked over both ends", markmute({2, 5}), false},
        {"Mute Marked over its start only", markmute({2}), false},
        {"Mute Marked over its end only", markmute({5}), true},
        {"Vc(Tm) without its steps", tmonly({}), false},
        {"Vc(Tm) with its start only", tmonly({2}), true},
        {"Vc(Tm) with its end only", tmonly({5}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        wire = WireModel{};
        mainof({{2, 60, 1, 1}, {5, 60, 0, 1}}, 7);
        c.gate(*mp);
        act([&] { rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev); });
        wire.countfromhere();
        // Each strike ends three steps later, when the walk down passes its note-on.
        long longest = 0;
        for (int t = 0; t < 3 * pass(7); ++t) {
            play(1);
            if (wire.sounds(1, 60))
                longest = std::max(longest, now - wire.sounding().at({1, 60}));
        }
        EXPECT_LE(longest, 2 * 3 + 1);
        EXPECT_EQ(wire.strikes() > 0, c.struck);
        EXPECT_EQ(wire.told(), "");
        act([&] { rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext); });
        pianoroll->Mute1->setChecked(false);
        PianoGraph->playtmonly->setChecked(false);
        PianoGraph->playtmonlyflg = false;
    }
}

// Turning the loop round (the count arrows) ends what the old direction struck: nothing rings on,
// nothing is struck twice.
TEST_F(MainNotes, DirectionChangeEndsWhatTheOldDirectionStruck)
{
    struct Case {
        int downat, upafter;  // steps
    };
    const std::vector<Case> cases{{3, 1}, {3, 4}, {6, 3}, {1, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "down at step " << c.downat << ", up " << c.upafter << " steps later");
        reset();
        wire = WireModel{};
        mainof({{1, 60, 1, 1}, {1, 40, 1, 2}, {4, 60, 0, 1}, {6, 40, 0, 2}, {4, 64, 1, 1}, {6, 64, 0, 1}}, 7);
        play(2 * c.downat + 1);
        act([&] { rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btPrev); });
        play(2 * c.upafter);
        act([&] { rcunit(*mp).UpDnplaycnt->OnClick(nullptr, btNext); });
        wire.countfromhere();
        play(3 * pass(7));
        EXPECT_EQ(stale(pass(7)), Keys{});
        EXPECT_EQ(wire.told(), "");
        EXPECT_GT(wire.strikes(), 0);
    }
}

// A pause holds the loop where it is: no release of what it struck comes until it goes on, so the
// pause ends it. The count arrows' release pauses Player 1; a middle press on the Mix row's
// "Reset/Mute/Pause" pauses that part.
TEST_F(MainNotes, PauseEndsWhatTheLoopHolds)
{
    struct Case {
        const char *how;
        std::function<void()> pause;
    };
    const std::vector<Case> cases{
        {"count arrow held and let go",
         [&] {
             RcUnit &rc = rcunit(*mp);
             rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
             rc.UpDnplaycntClick(rc.UpDnplaycnt, btNext);
             rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
         }},
        {"Mix Main row middle press", [&] { voiceinfo->voiceinfook->OnMouseDown(voiceinfo->voiceinfook, mbMiddle, {}, 2, 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        reset();
        wire = WireModel{};
        mainof({{1, 60, 1, 1}, {1, 15, 1, 2}, {1, 110, 1, 3}, {6, 60, 0, 1}, {6, 15, 0, 2}, {6, 110, 0, 3}}, 7);
        play(5);
        ASSERT_TRUE(wire.sounds(1, 60) && wire.sounds(2, 15) && wire.sounds(3, 110));
        act(c.pause);
        play(3 * pass(7));
        EXPECT_EQ(wire.soundingkeys(), Keys{});
        act([&] { voiceinfo->voiceinfook->OnMouseUp(voiceinfo->voiceinfook, mbLeft, {}, 2, 2); });
    }
}

// "Chromatic Up" moves each note-on and its note-off to the new pitch, also a note-off that the
// time shift carried over the loop end.
TEST_F(MainNotes, ChromaticFollowsANoteOffOverTheLoopEnd)
{
    mainof({{2, 60, 1, 1}, {6, 60, 0, 1}}, 7);
    play(2);
    act([&] { mp->timesftSpin->setValue(3); });
    act([&] { mp->replacegroup->distribute->Click(); });
    wire.countfromhere();
    play(4 * pass(7));
    EXPECT_EQ(stale(pass(7)), Keys{});
    EXPECT_EQ(wire.told(), "");
    EXPECT_GT(wire.strikes(), 0);
    // The note sounds its own length, not until it is struck again.
    EXPECT_TRUE(wire.sounding().empty() || stale(2 * 4 + 1).empty());
}

// Player 1's "Open" while a loop plays silences the port once: Stop's own reset.
TEST_F(MainNotes, OpenWhilePlayingResetsThePortOnce)
{
    mainof(kFour, 7);
    play(4);
    dlg->files.push_back("");  // the song dialog cancelled
    mem->clearSent();
    mp->openpClick(nullptr);
    std::map<int, int> resets;  // channel -> all-notes-off messages
    for (const Bytes &b : sent())
        if ((b[0] & 0xF0) == 0xB0 && b[1] == 123)
            ++resets[(b[0] & 0x0F) + 1];
    ASSERT_EQ(resets.size(), 16u);
    for (const auto &[chan, n] : resets)
        EXPECT_EQ(n, 1) << "channel " << chan;
    mp->Timer1->setEnabled(false);
}

// The Grid's Chop "Off" (either of its two items) right after the chop struck: every note the
// chop sounds ends at once, drums and low notes too, and nothing is struck twice after.
TEST_F(MainNotes, ChopOffEndsWhatTheChopStruck)
{
    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "the menu's Off" : "the Chop item's Off");
        reset();
        wire = WireModel{};
        mainof({{12, 36, 1, 10}, {12, 15, 1, 1}, {12, 64, 1, 2}, {30, 36, 0, 10}, {30, 15, 0, 1}, {30, 64, 0, 2}}, 40);
        mp->numinloop = 41;
        pianoroll->marks.resize(48);
        pianoroll->marks.set(12, true);
        pianoroll->marks.rebuild();
        act([] { pianoroll->countskipClick(true); });
        ASSERT_TRUE(pianoroll->chopruns());
        for (int t = 0; t < 200 && !wire.sounds(10, 36); ++t)
            play(1);
        ASSERT_TRUE(wire.sounds(10, 36) && wire.sounds(1, 15) && wire.sounds(2, 64));
        act([&] { (top ? pianoroll->O1 : pianoroll->Off1)->Click(); });
        EXPECT_EQ(wire.soundingkeys(), Keys{});
        play(2 * pass(40));
        EXPECT_EQ(stale(pass(40)), Keys{});
        EXPECT_EQ(wire.told(), "");
    }
}

// The keyboard view's "Replace" with keys marked while Player 1 plays.
// A chord on channel 1 and a high note on channel 2 sound when the marked keys take their
// places: what sounded ends at the replace, and the new notes each end within their pass.
TEST_F(MainNotes, KbMarkedReplaceWhilePlayingEndsTheNotesItMoves)
{
    constexpr int F = 4, A = 8;  // pitch classes counted from D
    midifpointer l = mp->mf12st;
    for (int note : {60, 64, 67})
        add(l, 1, note, true, 1);
    add(l, 1, 105, true, 2);
    for (int note : {60, 64, 67})
        add(l, 9, note, false, 1);
    add(l, 9, 105, false, 2);
    mainst = l;
    mainloop = 12;
    storeplay = true;
    mp->chanset = (chanset32{1} << 1) | (chanset32{1} << 2);
    WireModel w{WireModel::EndsNothing};
    long t = 0;
    for (int i = 0; i < 4; ++i) {
        mem->clearSent();
        tick();
        w.feed(sent(), ++t);
    }
    ASSERT_TRUE(w.sounds(1, 60) && w.sounds(1, 64) && w.sounds(1, 67) && w.sounds(2, 105)) << w.summary();
    keypos[F]->marked[5] = true;
    keypos[A]->marked[5] = true;
    mem->clearSent();
    PianoGraph->AllChannelsClick(PianoGraph->replacebut);
    w.feed(sent(), ++t);
    for (int pc = 1; pc <= 12; ++pc)
        keypos[pc]->marked[5] = false;
    ASSERT_NE(mainst->link->midinum, 60) << "the replace moved the notes";
    for (auto [chan, note] : std::vector<std::pair<int, int>>{{1, 60}, {1, 64}, {1, 67}, {2, 105}})
        EXPECT_FALSE(w.sounds(chan, note)) << "ch" << chan << " note " << note << " still sounds";
    for (int i = 0; i < 3 * 12; ++i) {
        mem->clearSent();
        tick();
        w.feed(sent(), ++t);
        w.checklength(t, 2 * 12);
    }
    EXPECT_EQ(w.told(), "");
}
