// The on-point edits of a playing loop's notes end what the loop sounds through the loop's own
// record: the pointer moving over the keys re-pitches or mutes the notes of the marked keys
// while they sound, and the wire hears each old note end at the move.
#include "KbFixture.h"

#include "common/WireModel.h"

#include <functional>

class OnPointLoopNotes : public KeyboardTest {
protected:
    void TearDown() override
    {
        pg->FollowOnPoint->setChecked(false);
        for (TCheckBox *b : {pg->mvonpnt, pg->plussoff, pg->playonmouse})
            setQuietly(b, false);
        KeyboardTest::TearDown();
    }
    static int note(int pc, int s) { return LayoutForm->plonums[pc][s].note; }
    void tick(WireModel &heard)
    {
        mem->clearSent();
        const auto was = mp->mtimercnt;
        mp->Timer1Timer(mp->Timer1);
        step += mp->mtimercnt != was;
        heard.feed(sent(), step);
    }
    // Ticks until the loop's position reads `at` (bounded).
    bool tickto(WireModel &heard, int at)
    {
        for (int i = 0; i < 400; ++i) {
            if (mp->mtimercnt == at)
                return true;
            tick(heard);
        }
        return false;
    }
    // The pointer over key (pc, row 5) of the drawn keys.
    void over(WireModel &heard, int pc)
    {
        mem->clearSent();
        pg->FormMouseMove(pg, {}, keypos2[pc]->pos[5].x + 4, 80);
        heard.feed(sent(), step);
    }
    long step = 0;
};

TEST_F(OnPointLoopNotes, AMoveOfTheSoundingNotesEndsThemAtTheMove)
{
    const int e = note(::E, 5);
    struct Case {
        const char *what;
        std::function<void()> boxes;
        std::vector<int> keys;  // the pointer's path over row 5
    };
    const std::vector<Case> cases = {
        {"Melodic On-Point: the group captured at E moves to G, then to A",
         [this] {
             pg->mvonpnt->setChecked(true);
             pg->FollowOnPoint->setChecked(true);
         },
         {::E, ::G, ::A}},
        {"Mute, after \"Mv Vc\" captured the pitches: the group of E muted",
         [this] {
             pg->mvonpnt->setChecked(true);
             pg->mvonpnt->setChecked(false);
             pg->plussoff->setChecked(true);
         },
         {::D, ::E}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        step = 0;
        playMain({{0, e, 1}, {20, e, 0}}, 32);
        for (midifpointer n = mainst; n->link; n = n->link)
            n->vol = 90;
        mp->chanset = chanset32{1} << 1;
        show(classes({::D, ::E, ::G, ::A}));  // the keys the pointer plays over
        keypos[::E]->marked[5] = true;
        pg->playonmouse->setChecked(true);    // "On Point"
        c.boxes();
        WireModel heard;
        ASSERT_TRUE(tickto(heard, 25));
        ASSERT_TRUE(tickto(heard, 5));
        ASSERT_TRUE(heard.sounds(1, e)) << "the loop sounds its note";
        const long at = step;
        for (int k : c.keys)
            over(heard, k);
        EXPECT_FALSE(heard.sounds(1, e)) << "the move ends the loop's note: " << heard.summary();
        bool endedatmove = false;
        for (const WireModel::Release &r : heard.releaselog)
            endedatmove = endedatmove || (r.chan == 1 && r.note == e && r.tick == at);
        EXPECT_TRUE(endedatmove);
        // The rest of the pass: the loop's own note-off (of whatever pitch it now has) ends what
        // it strikes; between its notes nothing of the loop sounds.
        ASSERT_TRUE(tickto(heard, 25));
        ASSERT_TRUE(tickto(heard, 10));
        ASSERT_TRUE(tickto(heard, 25));
        std::vector<WireModel::Key> loop;
        for (const WireModel::Key &k : heard.soundingkeys())
            if (k.first == 1)
                loop.push_back(k);
        EXPECT_EQ(loop, std::vector<WireModel::Key>{}) << heard.summary();
    }
}
