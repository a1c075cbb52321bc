// Player 2's smaller services: the song file's timer spin, the entry points the chord windows
// call, and the hidden controls other windows read.
#include "P2Fixture.h"

#include "fretboard/FbLinks.h"
#include "generator/GenLinks.h"
#include "mainwindow/MainInputs.h"

namespace {

class P2Services : public P2Test {};

TEST_F(P2Services, TimerSpinSetsTheIntervalByTableThenStepsOneMillisecond)
{
    EXPECT_EQ(zp->lasttSpin, 46);
    EXPECT_EQ(zp->interv, 22);  // Player 1's interval at creation
    for (int v = 0; v <= 11; ++v) {
        zp->timeintSpin->setValue(v);
        EXPECT_EQ(mp->Timer1->Interval(), unsigned(192 - 10 * v)) << v;
    }
    // From 3 to 14 and 13: one step shorter, then one longer.
    struct Step {
        int v;
        unsigned interval;
    };
    const Step steps[] = {{3, 162}, {14, 161}, {13, 162}, {20, 161}, {20, 161}, {30, 160}};
    for (const Step &s : steps) {
        zp->timeintSpin->setValue(s.v);
        zp->timeintSpinChange(zp->timeintSpin);  // a repeated value runs the handler too
        EXPECT_EQ(mp->Timer1->Interval(), s.interval) << s.v;
        EXPECT_EQ(zp->interv, s.interval);
        EXPECT_EQ(zp->lasttSpin, s.v);
    }
    // The interval this spin set last comes back, whatever Player 1's trim left.
    mp->Timer1->setInterval(40);
    zp->timeintSpin->setValue(29);
    EXPECT_EQ(mp->Timer1->Interval(), 161u);
    // Never below 1 ms.
    zp->interv = 1;
    zp->lasttSpin = 40;
    zp->timeintSpin->setValue(50);
    EXPECT_EQ(mp->Timer1->Interval(), 1u);
    zp->interv = 0;
    zp->timeintSpin->setValue(50);
    zp->timeintSpinChange(zp->timeintSpin);
    EXPECT_EQ(mp->Timer1->Interval(), 1u);
    EXPECT_EQ(zp->interv, 1);
    // The spin clamps to 0..80.
    zp->timeintSpin->setValue(200);
    EXPECT_EQ(zp->timeintSpin->Value(), 80);
    mp->Timer1->setInterval(22);
}

TEST_F(P2Services, ModeStepAndOffListEntryPointsChangeNothing)
{
    playMain({{0, 60, 1}, {10, 60, 0}}, 20);
    p2active = true;
    const uint16_t lt = zp->lasttSpin, iv = zp->interv;
    genlink::modego2(true);
    zp->createoffs();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mainloop, 20);
    EXPECT_TRUE(storeplay);
    EXPECT_EQ(zp->lasttSpin, lt);
    EXPECT_EQ(zp->interv, iv);
    p2active = false;
}

TEST_F(P2Services, HiddenControlsAreReadByTheOtherWindows)
{
    // "Fretbd ": the fretboard reads Player 2's box while Player 2 is active, Player 1's otherwise.
    zp->fretplaying->setChecked(true);
    EXPECT_FALSE(fblink::activeFretbd());
    p2active = true;
    EXPECT_TRUE(fblink::activeFretbd());
    zp->fretplaying->setChecked(false);
    EXPECT_FALSE(fblink::activeFretbd());
    EXPECT_EQ(zp->fretplaying->Caption(), "Fretbd ");
    EXPECT_FALSE(zp->fretplaying->Visible());

    // Export Record's "Start / Reset" clears seq1732 while Player 2 owns the tick.
    zp->seq1732 = true;
    miditextform->StartresetClick(nullptr);
    EXPECT_FALSE(zp->seq1732);
    miditextform->FormClose(nullptr);
    p2active = false;

    // "Instr" follows the main window's GM select.
    EXPECT_EQ(zp->Button1->Caption(), "Instr");
    EXPECT_FALSE(zp->Button1->Visible());
    const bool was = Form1->gmselect->Checked();
    Form1->gmselectClick(nullptr);
    EXPECT_EQ(zp->Button1->Enabled(), !was);
    EXPECT_EQ(midiplayer->Button1->Enabled(), !was);  // Player 1's "Instr" follows too
    EXPECT_EQ(PianoGraph->Button2->Enabled(), !was);  // and the keyboard view's
    Form1->gmselectClick(nullptr);
    EXPECT_EQ(zp->Button1->Enabled(), was);
    EXPECT_EQ(PianoGraph->Button2->Enabled(), was);
}

TEST_F(P2Services, CopyListIsPlayer2sOwnAndSurvivesPlayer1sNextCopy)
{
    auto notesof = [](midifpointer l) {
        std::vector<std::pair<int, int>> v;
        for (midifpointer p = l; p && p->link; p = p->link)
            v.emplace_back(p->miditime, p->midinum);
        return v;
    };
    playMain({{0, 60, 1}, {5, 64, 1}, {10, 60, 0}, {12, 64, 0}}, 20);
    mp->CopchanClick(nullptr);
    const auto copied = notesof(mp->mfcopst);
    ASSERT_EQ(copied.size(), 4u);
    EXPECT_EQ(notesof(zp->mfcopst), copied);
    EXPECT_EQ(zp->coploopnum, 20);
    EXPECT_EQ(zp->chanscopied, mp->chanscopied);
    for (midifpointer a = zp->mfcopst; a; a = a->link)
        for (midifpointer b = mp->mfcopst; b; b = b->link)
            ASSERT_NE(a, b);
    // Player 1 frees and rebuilds its copy; Player 2's copy is read after the free.
    midifpointer kept = zp->mfcopst;
    freelist(mp->mfcopst);
    mp->mfcopst = newlist();
    EXPECT_EQ(notesof(kept), copied);
    // A copy under another speed setting empties Player 1's copy, and Player 2's with it.
    mp->taddspin->setValue(2);
    mp->CopchanClick(nullptr);
    EXPECT_TRUE(notesof(zp->mfcopst).empty());
    mp->taddspin->setValue(1);
}

}  // namespace
