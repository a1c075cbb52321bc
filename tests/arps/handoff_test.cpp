// The keyboard view hands its chord to one arpeggiator; its "Arp1", "Arp2", "Arp3" buttons,
// "Close Arps" and "Arp/On-Pnt".
#include "ArpFixture.h"

#include "generator/Unit2.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {
std::vector<int> notesOf(const TArpBase *w)
{
    std::vector<int> v;
    for (const arprectype &r : w->arprec)
        v.push_back(r.arpnotes);
    return v;
}
}  // namespace

class HandoffTest : public ArpTest {
protected:
    // A key window from x `left`, `width` wide, that does not move.
    void window(int left, int width)
    {
        pg->pkeepposition->setChecked(true);
        pg->lastneckpos = static_cast<int16_t>(left);
        pg->keydis = static_cast<uint16_t>(width);
        pg->neckpos = static_cast<int16_t>(left + width);
    }
};

TEST_F(HandoffTest, TriadInTwoOctavesGivesSixNotesLowestFirst)
{
    window(0, 360);  // slots 6 and 5
    show(classes({C, E, G}));
    pg->arp1notplayeddn();
    EXPECT_EQ(notesOf(ArpForm), (std::vector<int>{43, 48, 52, 55, 60, 64}));
    std::vector<int> ords;
    for (const arprectype &r : ArpForm->arprec)
        ords.push_back(r.ord);
    EXPECT_EQ(ords, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ArpForm->arprec[0].qq, 6);
    EXPECT_EQ(ArpForm->arprec[5].qq, 5);
    EXPECT_EQ(ArpForm->setloaded, classes({C, E, G}));
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{E, 5}, {E, 6}, {G, 5}, {G, 6}, {C, 5}, {C, 6}}));
    EXPECT_TRUE(arp1run) << "the window runs";
    EXPECT_EQ(ArpForm->arprectemp.size(), 6u);
}

TEST_F(HandoffTest, NotesOutside26To98AreSkippedAndTwelveIsTheCap)
{
    window(0, 360);
    pg->moct = -24;  // slot 6 now 17..28: only E (28) is in range
    show(classes({C, E, G}));
    pg->arp1notplayeddn();
    EXPECT_EQ(notesOf(ArpForm), (std::vector<int>{28, 31, 36, 40}));
    pg->moct = 0;
    show(ALLCLASSES);
    pg->arp1notplayeddn();
    EXPECT_EQ(notesOf(ArpForm), (std::vector<int>{41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}))
        << "slot 6 first: its twelve keys fill the window's twelve places";
}

TEST_F(HandoffTest, FillUpFromTheLastSlotDownwardsToThePatternSize)
{
    window(175, 170);  // slot 5 only
    ArpForm->pattern(112)->setChecked(true);  // twelve notes wanted
    show(classes({C, E, G}));
    pg->arp1notplayeddn();
    EXPECT_EQ(notesOf(ArpForm), (std::vector<int>{43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 88}))
        << "slot 5, then 4, 3 and, standing for 2, slot 6";
    EXPECT_EQ(ArpForm->setloaded, classes({C, E, G}));
    // Marks stay: a second hand-off finds every other key taken by the first and fills nothing.
    ArpF3->pattern(123456)->setChecked(true);
    show(classes({C, E, G}));
    pg->arp3notplayeddn();
    EXPECT_EQ(notesOf(ArpF3), (std::vector<int>{55, 60, 64}));
    // Six wanted with no old marks: slot 5 and then slot 4 only.
    clearMarks(keypos);
    show(classes({C, E, G}));
    pg->arp3notplayeddn();
    EXPECT_EQ(notesOf(ArpF3), (std::vector<int>{55, 60, 64, 67, 72, 76})) << "arp3notplayeddn feeds Arp2";
}

TEST_F(HandoffTest, VcsetHoldsTheOctaveCopies)
{
    window(175, 170);
    ArpForm->pattern(1)->setChecked(true);
    show(classes({C}));
    pg->arp1notplayeddn();
    ASSERT_EQ(notesOf(ArpForm), (std::vector<int>{60}));
    noteset want;
    for (int n : {12, 24, 36, 48, 60, 72, 84, 96})
        want.add(n);
    EXPECT_EQ(ArpForm->vcset, want);
}

TEST_F(HandoffTest, KeyWindowMovesUnlessKeepPos)
{
    window(0, 180);
    pg->pkeepposition->setChecked(false);
    pg->pdir = 1;
    show(classes({C}));
    pg->arp2notplayeddn();
    EXPECT_EQ(pg->lastneckpos, 30);
    EXPECT_EQ(pg->neckpos, 210);
    pg->lastneckpos = 480;
    pg->arp2notplayeddn();  // 510 + 180 > 650: back to 30
    EXPECT_EQ(pg->lastneckpos, 30);
    EXPECT_EQ(pg->neckpos, 210);
    EXPECT_EQ(pg->tlastneckpos, 30);
}

TEST_F(HandoffTest, ArpButtonsLeftRightMiddle)
{
    // Not showing: only shown.
    pg->arp1playMouseUp(pg->arp1play, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(ArpForm->Showing());
    EXPECT_FALSE(arp1run);
    // Showing: bold, drag editing, running.
    pg->arp1playMouseUp(pg->arp1play, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(pg->arp1play->Font().Style().has(fsBold));
    EXPECT_TRUE(mp->arpedit);
    EXPECT_TRUE(arp1run);
    EXPECT_TRUE(mp->dooarps);
    EXPECT_FALSE(pg->alt1);
    // Again: normal, editing off.
    pg->arp1playMouseUp(pg->arp1play, mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(pg->arp1play->Font().Style().has(fsBold));
    EXPECT_FALSE(mp->arpedit);

    // Right on "Arp2": its Alt. window.
    ArpF32->Show();
    pg->arp2playMouseUp(pg->arp2play, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(pg->arp2play->Caption(), "Alt2");
    EXPECT_TRUE(pg->alt3);
    EXPECT_TRUE(arp2altrun);
    EXPECT_TRUE(mp->dooarps2);
    EXPECT_TRUE(pg->arp2play->Font().Style().has(fsBold));
    // "Keybd" checked: the window starts but the button is not taken for editing.
    mp->keyplaying->setChecked(true);
    ArpF2->Show();
    pg->playarp2MouseUp(pg->playarp2, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(arp3run);
    EXPECT_FALSE(pg->playarp2->Font().Style().has(fsBold));
    EXPECT_EQ(pg->playarp2->Caption(), "Arp3");
    mp->keyplaying->setChecked(false);

    // Middle: the mutes of the window and its Alt. window cleared, both shown.
    load(ArpF3, {60, 64});
    load(ArpF32, {62});
    ArpF3->arprec[1].mute = true;
    ArpF32->arprec[0].mute = true;
    ArpF3->Hide();
    pg->arp2playMouseUp(pg->arp2play, mbMiddle, TShiftState{}, 0, 0);
    EXPECT_FALSE(ArpF3->arprec[1].mute);
    EXPECT_FALSE(ArpF32->arprec[0].mute);
    EXPECT_TRUE(ArpF3->Showing());
    pg->arp2play->setCaption("Arp2");
}

TEST_F(HandoffTest, CloseArpsClickAndRightClickBothWays)
{
    for (int i = 1; i <= 6; ++i)
        arpwindow(i)->Show();
    load(ArpForm, {60});
    pg->arp1play->Font().setStyle(TFontStyles(fsBold));
    mp->atplyr = mp->arpedit = true;
    pg->sButton2Click(pg->sButton2);
    EXPECT_FALSE(pg->arp1play->Font().Style().has(fsBold));
    EXPECT_FALSE(mp->atplyr);
    EXPECT_FALSE(mp->arpedit);
    EXPECT_FALSE(ArpForm->Showing());
    EXPECT_FALSE(arp1run);

    // Arp1 not showing: unmute all six, notes off, show all six.
    ArpF2->Cycleonce->setChecked(true);
    mem->clearSent();
    pg->sButton2MouseUp(pg->sButton2, mbRight, TShiftState{}, 0, 0);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_TRUE(arpwindow(i)->Showing()) << i;
        EXPECT_FALSE(arpwindow(i)->Cycleonce->Checked()) << i;
    }
    EXPECT_EQ(sent().size(), 1515u + 32u) << "all notes off, then the port's reset";
    // Arp1 showing, unmuted, normal: mute the showing ones, minimise all six, close Sync Arps.
    ArpF22->Hide();
    syncarps->Show();
    pg->sButton2MouseUp(pg->sButton2, mbRight, TShiftState{}, 0, 0);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(arpwindow(i)->Cycleonce->Checked(), i != 6) << i;
        EXPECT_EQ(arpwindow(i)->WindowState(), wsMinimized) << i;
    }
    EXPECT_FALSE(syncarps->Showing());
}

TEST_F(HandoffTest, ArpOnPntSetsDistributionInAllSix)
{
    for (int i = 1; i <= 5; ++i)
        pg->ptdistar[i] = static_cast<uint8_t>(i + 1);
    for (int i = 1; i <= 6; ++i)
        arpwindow(i)->Distarpok = false;
    pg->Distarp1->setChecked(true);
    EXPECT_TRUE(pg->Distarp2->Checked());
    EXPECT_TRUE(pg->Distarp3->Checked());
    for (int i = 1; i <= 6; ++i) {
        EXPECT_TRUE(arpwindow(i)->Distarpok) << i;
        EXPECT_FALSE(arpwindow(i)->chanalt) << i;
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(pg->distar3[i], i + 1);
    pg->Distarp1->setChecked(false);
    EXPECT_FALSE(pg->Distarp3->Checked());
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(arpwindow(i)->chanalt) << i;
    // Right button: every window in the normal state restarts its rotation.
    ArpF3->setWindowState(wsMinimized);
    ArpF3->chndx = 4;
    ArpF2->chndx = 4;
    pg->chndx = 2;
    pg->Distarp1MouseUp(pg->Distarp1, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(ArpF2->chndx, 1);
    EXPECT_EQ(ArpF3->chndx, 4);
    EXPECT_EQ(pg->chndx, 3) << "Arp1 not showing: the keyboard's own rotation moves on";
}

// Player 2 plays its loop on Player 1's timer. Arp1 started from the keyboard meanwhile must not
// stop that timer: the loop keeps stepping and Arp1 steps beside it.
TEST_F(HandoffTest, Arp1StartedWhilePlayer2PlaysKeepsTheClock)
{
    Tzmidiplayer *zp = zmidiplayer;
    midifpointer l = newnode();
    for (auto [t, on] : {std::pair{0, true}, std::pair{1, false}}) {
        midiftype v;
        v.miditime = t;
        v.midinum = 72;
        v.midion = on;
        v.midichan = 2;
        v.vol = 90;
        v.midinote = 11;
        v.midioct = 3;
        appendnode(l, v);
    }
    zp->slotrecs[1].st = l;
    zp->slotrecs[1].c = lastnode(l);
    zp->slotrecs[1].saved = true;
    zp->loopnums[1] = 8;
    TButton *play1 = nullptr;
    for (TButton *b : zp->playbut)
        if (b && b->Tag() == 1)
            play1 = b;
    ASSERT_NE(play1, nullptr);
    play1->Click();
    zp->playstored1MouseUp(play1, mbLeft, TShiftState{}, 0, 0);
    ASSERT_TRUE(p2active && p2play && storeplay);
    ASSERT_TRUE(mp->Timer1->Enabled());

    window(0, 180);  // slot 6: 43, 48, 52
    show(classes({C, E, G}));
    ArpForm->cycleback->setChecked(false);
    ArpForm->arptempoval = 2;
    pg->arp1notplayeddn();
    ASSERT_TRUE(arp1run);
    ASSERT_EQ(ArpForm->arparcnt, 3);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "Player 2's loop runs on this clock";

    // Timer events: Player 2's loop (channel 2) comes round again and again, Arp1 (channel 1)
    // steps one note on every second count of Player 2's arpeggiator clock.
    zp->arpseqtim = 0;
    zp->f1md = 0;
    mem->clearSent();
    for (int i = 0; i < 34; ++i)
        mp->Timer1->fire();
    int p2on = 0, arpon = 0;
    for (const Bytes &b : sent()) {
        if (b[0] == 0x91 && b[1] == 72)
            ++p2on;
        if (b[0] == 0x90 && b[2] == 60)
            ++arpon;
    }
    EXPECT_GE(p2on, 2);
    EXPECT_EQ(arpon, 17);

    zp->stopstoreplayClick(nullptr);
    zp->retired.push_back(l);
    zp->slotrecs[1] = p2slotrec{};
    zp->loopnums[1] = 0;
    zp->setmain(zp->startmain);
    p2active = p2play = storeplay = playpause = false;
    mp->Timer1->setEnabled(false);
}

// "Arp1->Arp2->Arp3" end to end: a chord from the keyboard into each window, the box checked,
// the player's clock ticking. After the first cycle, which all three play together, the windows
// take whole cycles in turn: Arp2, Arp3, Arp1, ... on channels 2, 3, 1, each hand-over on the
// tick the clock order gives it.
TEST_F(HandoffTest, Arp1Arp2Arp3HandOverOnThePlayersClock)
{
    window(0, 180);
    show(classes({C, E, G}));
    pg->arp1notplayeddn();
    pg->arp3notplayeddn();  // "Arp2 "
    pg->arp2notplayeddn();  // "Arp3"
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                        static_cast<TArpBase *>(ArpF2)}) {
        ASSERT_EQ(w->arparcnt, 3) << w->Caption();
        w->cycleback->setChecked(false);
        w->nlSpin1->setValue(1);
        w->arptempoval = 1;
    }
    ArpForm->Show();
    ArpForm->swbox(1)->setChecked(true);
    ASSERT_TRUE(arp1run && arp2run && arp3run);
    // The exact messages of the first turns, tick by tick. The clock steps Arp2 (channel 2),
    // Arp3 (3), then Arp1 (1); each step first sweeps the note of its previous step (note length
    // 1). A stopped window's last note ends at its note length too, on the tick after its last
    // step, after the steps of that tick.
    using Msgs = std::vector<Bytes>;
    const Msgs ticks[] = {
        {on(2, 43), on(3, 43), on(1, 43)},
        {off(2, 43), on(2, 48), off(3, 43), on(3, 48), off(1, 43), on(1, 48)},
        // Arp1 reaches its hand-over point: Arp2 goes on, Arp3 and Arp1 stop.
        {off(2, 48), on(2, 52), off(3, 48), on(3, 52), off(1, 48), on(1, 52)},
        {off(2, 52), on(2, 43), off(1, 52), off(3, 52)},
        {off(2, 43), on(2, 48)},
        // Arp2's last step starts Arp3, which steps later on the same tick.
        {off(2, 48), on(2, 52), on(3, 43)},
        {off(3, 43), on(3, 48), off(2, 52)},
        // Arp3's last step starts Arp1, again on the same tick.
        {off(3, 48), on(3, 52), on(1, 43)},
        {off(1, 43), on(1, 48), off(3, 52)},
        // Arp1's last step starts Arp2, which stepped earlier on the tick: from the next one.
        {off(1, 48), on(1, 52)},
        {on(2, 43), off(1, 52)},
    };
    mem->clearSent();
    for (size_t i = 0; i < std::size(ticks); ++i) {
        mem->clearSent();
        mp->Timer1Timer(mp->Timer1);
        EXPECT_EQ(sent(), ticks[i]) << "tick " << i;
    }
    mem->clearSent();
    for (int i = 0; i < 90; ++i)
        mp->Timer1Timer(mp->Timer1);
    std::vector<int> chans;
    for (const Bytes &b : sent())
        if ((b[0] & 0xF0) == 0x90)
            chans.push_back((b[0] & 0x0F) + 1);
    ASSERT_GE(chans.size(), 30u);
    // Over the next 90 ticks, from the second note of Arp2's turn, each run of one channel taken
    // as one turn must be a whole cycle of three notes in the order Arp3, Arp1, Arp2, ...
    std::vector<int> turns;
    std::vector<int> lengths;
    for (size_t i = 2; i < chans.size(); ++i) {
        if (turns.empty() || turns.back() != chans[i]) {
            turns.push_back(chans[i]);
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    for (size_t k = 0; k < turns.size(); ++k)
        EXPECT_EQ(turns[k], int((k + 2) % 3) + 1) << "turn " << k;
    for (size_t k = 0; k + 1 < lengths.size(); ++k)
        EXPECT_EQ(lengths[k], 3) << "turn " << k;
    ArpForm->swbox(1)->setChecked(false);
}

// A musician's session on the player's clock: a chord from the keyboard into "Arp1 ", then,
// while it plays, the pattern, "Oct", the speed, the order, Expand, a new chord, a stored chord
// played back, Prev, a Shift Time change and a longer note; then the list's stop. The arpeggiator keeps playing
// through every change, a note held from elsewhere on its channel is never released by it, and
// after the stop nothing it struck sounds.
TEST_F(HandoffTest, PlayingSessionLeavesNothingSoundingAndNothingElseCut)
{
    window(0, 180);
    show(classes({C, E, G}));
    pg->arp1notplayeddn();
    ASSERT_TRUE(arp1run);
    TArpBase *w = ArpForm;
    w->Show();
    mem->clearSent();
    LayoutForm->NoteOnNorva(110, 90, 1);  // held on the arpeggiator's channel by another source
    std::vector<Bytes> all = sent();
    struct Change {
        const char *what;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"start", [] {}},
        {"pattern 3 2 1", [&] { w->pattern(321)->setChecked(true); }},
        {"Oct", [&] { w->Octave->setChecked(true); }},
        {"speed", [&] { w->arpspin->setValue(46); }},
        {"order", [&] {
             w->sortUpDown->setPosition(3);
             w->sortUpDownMouseUp(nullptr, mbLeft, {}, 0, 0);
         }},
        {"Expand", [&] { w->expand->setChecked(true); }},
        {"new chord", [&] {
             show(classes({F, A, C}));
             pg->arp1notplayeddn();
         }},
        {"store on box 2", [&] {
             w->FeelClick(nullptr);
             w->rests[2]->setChecked(true);
         }},
        {"another chord", [&] {
             show(classes({D, F, A}));
             pg->arp1notplayeddn();
         }},
        {"play the stored chords", [&] { w->FeelClick(nullptr); }},
        {"back to rests", [&] { w->FeelClick(nullptr); }},
        {"Prev", [&] { w->muteButtClick(nullptr); }},
        {"Shift Time", [&] { syncarps->arp1chan->setValue(3); }},
        {"Expand again", [&] { w->expand->setChecked(true); }},
        {"Note L. 8", [&] { w->nlSpin1->setValue(8); }},
    };
    auto tick = [&](int n) {
        int ons = 0;
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            mp->Timer1Timer(mp->Timer1);
            for (const Bytes &b : sent()) {
                all.push_back(b);
                ons += (b[0] & 0xF0) == 0x90;
            }
        }
        return ons;
    };
    for (const Change &c : changes) {
        mem->clearSent();
        c.act();
        for (const Bytes &b : sent())
            all.push_back(b);
        EXPECT_GT(tick(40), 0) << "silent after: " << c.what;
        const auto left = leftSounding(all);
        EXPECT_NE(std::find(left.begin(), left.end(), std::pair<int, int>{1, 110}), left.end())
            << "cut after: " << c.what;
    }
    mem->clearSent();
    Generate->arpStop(1);
    for (const Bytes &b : sent())
        all.push_back(b);
    EXPECT_EQ(tick(40), 0) << "stopped";
    EXPECT_EQ(leftSounding(all), (std::vector<std::pair<int, int>>{{1, 110}}));
    LayoutForm->NoteOff(110, 0, 1);
    syncarps->arp1chan->setValue(0);
}
