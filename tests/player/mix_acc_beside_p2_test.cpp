// Player 2 plays its slot while Player 1's Acc plays beside it, both on the one clock. A click on
// the Mix window's Acc "Reset/Mute/Pause" that leaves the Acc's channel muted ends the notes the
// Acc sounds there, judged from the bytes sent; Player 2 plays on.
#include "PlayerFixture.h"

#include "common/WireModel.h"
#include "editors/voiceinfoUnit.h"
#include "player2/ZPlayerUnit.h"

#include <functional>

namespace {

constexpr int P2Loop = 16, AccLoop = 24;
constexpr int AccChan = 2;

class MixAccBesideP2 : public PlayerTest {
protected:
    void TearDown() override
    {
        stop();
        PlayerTest::TearDown();
    }
    void stop()
    {
        if (mp->msustain)
            mp->playsustClick();
        Tzmidiplayer *z = zmidiplayer;
        z->stopstoreplayClick(z->stopstoreplay);
        p2active = p2play = false;
        p2slotrec &s = z->slotrecs[1];
        if (s.st && s.st != mainst)
            freelist(s.st);
        else if (s.st)
            z->retired.push_back(s.st);
        s = p2slotrec{};
        z->notes = PartNotes{};
        voiceinfo->mixchns2 = 0;
        voiceinfo->Hide();
    }
    // Player 2's slot 1 plays note 60 on channel 1; the Acc holds note 64 on channel 2 from
    // pass to pass (its note-off lies past the Acc's loop end, so only its next strike ends it).
    void start()
    {
        Tzmidiplayer *z = zmidiplayer;
        midifpointer l = newlist();
        add(l, 0, 60, true, 1);
        add(l, 6, 60, false, 1);
        z->slotrecs[1] = {l, lastnode(l), true};
        z->loopnums[1] = P2Loop;
        TButton *b = z->playbut[1];
        b->Click();
        z->playstored1MouseUp(b, mbLeft, TShiftState{}, 0, 0);
        ASSERT_TRUE(p2active);
        freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        add(mp->mfsustst, 1, 64, true, AccChan);
        add(mp->mfsustst, AccLoop + 4, 64, false, AccChan);  // never reached: struck again each pass
        mp->loopnums[17] = AccLoop;
        mp->msustinit = true;
        voiceinfo->Show();
        voiceinfo->mutev->setChecked(true);
        voiceinfo->mixchns2 = chanset32{1} << AccChan;
        mp->msustain = false;
        mp->playsustClick();
        ASSERT_TRUE(mp->msustain);
        mp->accsfv = 1;
    }
    void run(WireModel &wire, long &t, int n)
    {
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            tick();
            ++t;
            for (const Bytes &b : sent())
                wire.feed(b, t);
        }
    }
};

TEST_F(MixAccBesideP2, AResetMuteClickThatMutesTheAccEndsItsNotes)
{
    struct Case {
        const char *what;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"left click", [] { voiceinfo->reset2Click(nullptr); }},
        {"right click", [] { voiceinfo->reset2MouseUp(mbRight); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start();
        WireModel wire;
        long t = 0;
        run(wire, t, 8);
        ASSERT_EQ(wire.sounding().count({AccChan, 64}), 1u) << "the Acc sounds beside Player 2";
        ASSERT_GE(wire.strikes(1), 1) << "Player 2 plays";
        mem->clearSent();
        c.click();
        for (const Bytes &b : sent())
            wire.feed(b, t);
        ASSERT_FALSE(chanHas(voiceinfo->mixchns2, AccChan)) << "the click leaves the Acc's channel muted";
        wire.countfromhere();
        run(wire, t, 4 * P2Loop);
        EXPECT_EQ(wire.sounding().count({AccChan, 64}), 0u) << "the Acc's note rings on after the click";
        EXPECT_EQ(wire.strikes(AccChan), 0) << "a muted Acc strikes";
        EXPECT_GE(wire.strikes(1), 2) << "Player 2 goes on playing";
        stop();
    }
}

}  // namespace
