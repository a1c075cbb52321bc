// The keyboard view's "Vc Only" and "Vc(Tm)" boxes as Player 1's tick honours them: the blue
// keys become the pitches or the times that play.
#include "PlayerFixture.h"

#include "keyboard/KbBlue.h"
#include "keyboard/piangraph.h"

namespace {

class KbFilters : public PlayerTest {
protected:
    void TearDown() override
    {
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->playtmonly->setChecked(false);
        PianoGraph->playvconlyflg = PianoGraph->playtmonlyflg = true;
        for (int p = 1; p <= 12; ++p)
            for (int r = 1; r <= 6; ++r)
                keypos[p]->marked[r] = false;
        PlayerTest::TearDown();
    }
    static void mark(int n)
    {
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r)
                if (TPianoGraph::rownote(p, r) + PianoGraph->moct == n)
                    keypos[p]->marked[r] = true;
    }
    // The note-ons one tick sends with the play position at t.
    std::vector<Bytes> noteonsat(int t)
    {
        mp->mtimercnt = static_cast<uint16_t>(t);
        mp->lastsftim = t - 1;
        mem->clearSent();
        tick();
        std::vector<Bytes> v;
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90)
                v.push_back(b);
        return v;
    }
};

TEST_F(KbFilters, VcOnlyPlaysOnlyTheBluePitches)
{
    playMain({{0, 60, 1}, {0, 64, 1}, {4, 60, 0}, {4, 64, 0}}, 8);
    mark(60);
    PianoGraph->playvconly->setChecked(true);
    EXPECT_TRUE(kbblue::controls().ChanOnly->Visible());
    EXPECT_EQ(noteonsat(0), (std::vector<Bytes>{on(1, 60, 90)}));
    // Unchecked: the set empties, "Chan" goes, everything plays again.
    PianoGraph->playvconly->setChecked(false);
    EXPECT_FALSE(kbblue::controls().ChanOnly->Visible());
    EXPECT_TRUE(PianoGraph->vconlyset.empty());
}

TEST_F(KbFilters, VcTmPlaysOnlyAtTheBlueNotesTimesAndRightClickInverts)
{
    playMain({{0, 60, 1}, {1, 60, 0}, {2, 62, 1}, {3, 62, 0}}, 8);
    mark(60);
    PianoGraph->playtmonly->setChecked(true);
    EXPECT_TRUE(PianoGraph->tmonlyset.test(0));
    EXPECT_FALSE(PianoGraph->tmonlyset.test(2));
    EXPECT_EQ(noteonsat(0), (std::vector<Bytes>{on(1, 60, 90)}));
    EXPECT_TRUE(noteonsat(2).empty());
    PianoGraph->playtmonly->OnMouseUp(PianoGraph->playtmonly, mbRight, TShiftState{}, 0, 0);
    EXPECT_FALSE(PianoGraph->playtmonlyflg);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->pld = false;
    EXPECT_TRUE(noteonsat(0).empty());
    EXPECT_EQ(noteonsat(2), (std::vector<Bytes>{on(1, 62, 90)}));
}

}  // namespace

namespace {

// Nodes no file should hold — channel 0 or 17, note 200, a negative time — in the Main and the
// Acc list while the tick filters by the blue keys: nothing outside 0..127 goes out, the good
// blue note sounds where the filter lets it.
class KbFiltersBadNodes : public KbFilters {
protected:
    midifpointer keepacc = nullptr;
    void TearDown() override
    {
        if (keepacc) {
            freelist(mp->mfsustst);
            mp->mfsustst = keepacc;
        }
        mp->playsust->setCaption("Off");
        mp->msustain = false;
        KbFilters::TearDown();
    }
    static void bad(midifpointer l)
    {
        add(l, -5, 60, true, 1);
        add(l, 0, 60, true, 0);
        add(l, 0, 200, true, 17);
        add(l, 1, 200, true, 2);
        add(l, 2, 60, true, 1);
        add(l, 3, 60, false, 1);
        add(l, 3, 200, false, 2);
        add(l, 4, 60, false, 0);
        add(l, -3, 200, false, 17);
    }
};

TEST_F(KbFiltersBadNodes, VcOnlyAndVcTmTicksSendNothingOutOfRange)
{
    struct Case {
        const char *what;
        bool vc, tm, vcflag, tmflag, chanonly, acc;
    };
    const Case cases[] = {
        {"Vc Only", true, false, true, true, false, false},
        {"Vc Only inverted", true, false, false, true, false, false},
        {"Vc(Tm)", false, true, true, true, false, false},
        {"Vc(Tm) inverted", false, true, true, false, false, false},
        {"both with Chan", true, true, true, true, true, false},
        {"Vc(Tm) on the Acc", false, true, true, true, false, true},
        {"Vc Only on the Acc", true, false, true, true, false, true},
    };
    for (const Case &c : cases) {
        reset();
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->playtmonly->setChecked(false);
        if (!c.acc) {
            playMain({}, 8);
            bad(mainst);
        } else {
            if (!keepacc) {
                keepacc = mp->mfsustst;
                mp->mfsustst = newlist();
            }
            bad(mp->mfsustst);
            voiceinfo->mixchns2 |= chanset32{1} << 1;
            mp->loopnums[17] = 8;
            mp->msustinit = true;
            mainst = mp->mf12st;
            mainloop = 200;
            storeplay = true;
            mp->mtimercnt = 0;
            mp->playsustClick();
        }
        mark(60);
        // The blue key's note-ons: at 2 (and at 0 on channel 0, -5 before the loop).
        PianoGraph->playvconly->setChecked(c.vc);
        PianoGraph->playtmonly->setChecked(c.tm);
        PianoGraph->playvconlyflg = c.vcflag;
        PianoGraph->playtmonlyflg = c.tmflag;
        PianoGraph->ChanOnly = c.chanonly;
        mp->mtimercnt = 0;
        mp->lastsftim = -1;
        mem->clearSent();
        tick(20);
        bool blue = false;
        for (const Bytes &b : sent()) {
            for (size_t i = 1; i < b.size(); ++i)
                EXPECT_LT(b[i], 128) << c.what;
            blue = blue || b == on(1, 60, 90);
        }
        // Vc Only's right click lets every pitch through; Vc(Tm)'s plays the other times.
        EXPECT_EQ(blue, !c.tm || c.tmflag) << c.what;
        PianoGraph->ChanOnly = false;
        if (c.acc) {
            freelist(mp->mfsustst);
            mp->mfsustst = newlist();
            mp->playsust->setCaption("Off");
            mp->msustain = false;
        }
    }
}

}  // namespace
