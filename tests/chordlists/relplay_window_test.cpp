// Playing the relation lists on the running program: a press and release of a row, a drag that
// bends, changes rows and steps, the arpeggiators after a press, the popup menu and its
// arpeggiator hand-offs, and the refusals, down to the exact MIDI bytes.
#include "node_list.h"
#include "common/OneNoteAcc.h"
#include "../keyboard/KbFixture.h"
#include "rel_fixture.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "common/WireModel.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <cstdlib>
#include <functional>
#include "player/PlayerLinkControls.h"

namespace {
Bytes on(int chan, int note, int vel = 80) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }
Bytes bend(int chan, int value) { return {uint8_t(0xE0 + chan - 1), 0, uint8_t(value)}; }

constexpr int ROWH = 17;
int rowY(int item) { return item * ROWH + ROWH / 2; }
}  // namespace

class RelPlayTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        fillNameTables();
        playerlinks(*midiplayer).dragonly->setChecked(false);
        midiplayer->interrupt = false;
        kb1on = false;
        Form1->Fretboard1->setChecked(false);
        Form1->Keyboard1->setChecked(true);
        Form1->Defain->setChecked(false);
        pg->playvconly->setChecked(false);
        Generate->contstrumcb->setChecked(false);
        Generate->outputchan = 4;
        GuitarGraph->KeepPosition->setChecked(false);
        for (int i = 1; i <= 6; ++i) {
            TArpBase *a = arpwindow(i);
            a->ArpOn->setChecked(false);
            a->listclk->setChecked(false);
            a->Hide();
        }
        arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
        for (TRelForm *w : forms()) {
            fill(*w);
            for (int n = 1; n <= 3; ++n)
                if (w->altItems[n])
                    w->altItems[n]->setEnabled(false);  // as created: only a hand-off enables them
        }
    }
    void TearDown() override
    {
        for (int i = 1; i <= 6; ++i) {
            TArpBase *a = arpwindow(i);
            a->offmidi();
            a->Hide();
        }
        for (TRelForm *w : forms())
            w->Hide();
        setMainList({});
        KeyboardTest::TearDown();
    }
    static std::vector<TRelForm *> forms()
    {
        return {Varianceform, var2form, extsubchords};
    }
    // Four main-list rows: D F# A, G B D, A C# E, C E G; row 1 selected.
    static void fill(TRelForm &w)
    {
        setMainList({{"D F# A", "D"}, {"G B D", "G"}, {"A C# E", "A"}, {"C E G", "C"}});
        w.rl = RelList(w.kind());
        w.rl.create(false);
        w.rl.caption = w.kind() == RelKind::Extensions ? "Extensions/Subchords" : "Variance of ";
        w.rl.modvarused = false;
        w.rl.extsubnums = 4;
        for (int i = 1; i <= 4; ++i) {
            w.rl.modindx[i] = {uint8_t(i), 1};
            w.rl.items.push_back("row " + std::to_string(i) + " - " + genlist[i].rowname);
        }
        w.rl.itemIndex = 0;
        w.rl.lastindx = 0;
        w.push();
        w.lastx = w.lastlastindx = 0;
        w.downx = w.downy = 0;
    }
    void press(TRelForm &w, int item = 0, TMouseButton b = mbLeft, int x = 40, TShiftState s = {})
    {
        if (item < w.list->Count())
            w.list->setItemIndex(item);
        w.listMouseDown(w.list, b, s, x, rowY(item));
    }
    void release(TRelForm &w, TMouseButton b = mbLeft, int x = 40) { w.listMouseUp(w.list, b, {}, x, 0); }
    void move(TRelForm &w, int x, int item, TShiftState s = TShiftState{ssLeft})
    {
        if (item < w.list->Count())
            w.list->setItemIndex(item);
        w.listMouseMove(w.list, s, x, rowY(item));
    }
    static void arpNotes(TArpBase *a, std::initializer_list<int> notes)
    {
        a->arparcnt = int(notes.size());
        if (a->arprec.size() < notes.size())
            a->arprec.resize(notes.size());
        size_t i = 0;
        for (int n : notes)
            a->arprec[i++].arpnotes = int16_t(n);
    }
    static std::vector<int16_t> notes16(TArpBase *a)
    {
        std::vector<int16_t> v;
        for (int i = 0; i < a->arparcnt; ++i)
            v.push_back(a->arprec[size_t(i)].arpnotes);
        return v;
    }
    static std::vector<int> arpNotesOf(TArpBase *a)
    {
        std::vector<int> v;
        for (int i = 0; i < a->arparcnt; ++i)
            v.push_back(a->arprec[size_t(i)].arpnotes);
        return v;
    }
};

// ------------------------------------------------------------------ press and release

TEST_F(RelPlayTest, PressAndReleaseWithPlaySoundOnTheGeneratorChannel)
{
    for (TRelForm *w : forms()) {
        genswitch::play(true);
        mem->clearSent();
        press(*w);
        EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 54), on(4, 57)})) << w->Name();
        EXPECT_EQ(graphset, classes({D, Fs, A}));
        EXPECT_TRUE(pg->lstdn);
        EXPECT_EQ(w->rl.lastindx, 1);
        mem->clearSent();
        release(*w);
        EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 54), off(4, 57), off(4, 62)})) << w->Name();
        EXPECT_FALSE(pg->lstdn);
    }
}

// A list window closed, or hidden, while its row is held down: the chord the press sounded
// ends, and the next press sounds again.
TEST_F(RelPlayTest, ClosingAListWindowWhileARowIsHeldEndsTheChord)
{
    struct Case {
        const char *what;
        std::function<void(TRelForm &)> away;
    };
    const Case cases[] = {
        {"closed", [](TRelForm &w) { w.Close(); }},
        {"hidden", [](TRelForm &w) { w.Hide(); }},
    };
    for (const Case &c : cases)
        for (TRelForm *w : forms()) {
            SCOPED_TRACE(std::string(c.what) + " " + w->Name());
            genswitch::play(true);
            w->Show();
            mem->clearSent();
            press(*w);
            ASSERT_FALSE(WireModel::after(sent(), {}, WireModel::EndsNothing).empty()) << "the press sounds the row";
            c.away(*w);
            EXPECT_EQ(WireModel::after(sent(), {}, WireModel::EndsNothing), WireModel::Keys{});
            w->Show();
            mem->clearSent();
            press(*w);
            EXPECT_FALSE(WireModel::after(sent(), {}, WireModel::EndsNothing).empty()) << "the next press sounds again";
            release(*w);
            EXPECT_EQ(WireModel::after(sent(), {}, WireModel::EndsNothing), WireModel::Keys{});
            w->Hide();
        }
}

TEST_F(RelPlayTest, PressAndReleaseWithStrumKeepTheStrumNotes)
{
    TRelForm &w = *Varianceform;
    genswitch::strum(true);
    press(w);
    // The strum sounds the chord on the player's clock: nothing at the press itself.
    EXPECT_TRUE(sent().empty());
    std::vector<int> strum;
    for (int n = 0; n < 128; ++n)
        if (pg->tsetstrum.has(n))
            strum.push_back(n);
    EXPECT_EQ(strum, (std::vector<int>{54, 57, 62})) << "the keyboard keeps the chord's notes for the strum";
    mem->clearSent();
    release(w);
    EXPECT_TRUE(pg->tsetstrum.empty()) << "without Play the release empties it";
    EXPECT_TRUE(sent().empty()) << "the clock never strummed: nothing sounds, nothing is released";
}

TEST_F(RelPlayTest, TheExtensionsWindowSoundsEvenWhileKbFbIsOn)
{
    genswitch::play(true);
    kbfbon = true;
    pg->midnumset.clear();
    press(*Varianceform);
    EXPECT_TRUE(pg->midnumset.empty()) << "Variance: KB/FB holds the sounding";
    release(*Varianceform);
    press(*extsubchords);
    EXPECT_TRUE(pg->midnumset.has(62)) << "Extensions: the keyboard takes the chord";
    release(*extsubchords);
    kbfbon = false;
}

TEST_F(RelPlayTest, RefusalsChangeNothing)
{
    genswitch::play(true);
    TRelForm &w = *Varianceform;
    graphset = classes({E});
    // No row selected (an empty list), and a press below the last row of a list with none chosen.
    w.rl.items.clear();
    w.rl.itemIndex = -1;
    w.push();
    press(w, 6);
    move(w, 300, 6);
    release(w, mbRight);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(graphset, classes({E}));
    w.Keyboard1Click(nullptr);
    w.arpItemClick(1);
    EXPECT_EQ(graphset, classes({E}));
    EXPECT_FALSE(w.altItems[1]->Enabled());
}

TEST_F(RelPlayTest, RightReleaseAtThePressPointOpensThePopup)
{
    for (TRelForm *w : forms()) {
        int opened = 0;
        w->listPopup->OnPopup = [&](TObject *) { ++opened; };
        press(*w, 0, mbRight, 50);
        release(*w, mbRight, 51);
        EXPECT_EQ(opened, 0) << w->Name();
        press(*w, 0, mbRight, 50);
        release(*w, mbRight, 50);
        EXPECT_EQ(opened, 1) << w->Name();
        EXPECT_EQ(w->listPopup->PopupPoint().x, w->Left() + 300);
        EXPECT_EQ(w->listPopup->PopupPoint().y, w->Top() + 160);
        w->listPopup->OnPopup = nullptr;
    }
}

TEST_F(RelPlayTest, ReharmonisingReleaseSendsTheNoteOffSweep)
{
    TRelForm &w = *Varianceform;
    mp->RepClick->setChecked(true);
    press(w);
    mem->clearSent();
    release(w);
    std::vector<Bytes> want;
    for (int n = 20; n <= 120; ++n)
        for (int c = 1; c <= 16; ++c)
            if (c != 10)
                want.push_back(off(c, n));
    const std::vector<Bytes> got = sent();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<Bytes>(got.end() - long(want.size()), got.end()), want);
    EXPECT_FALSE(Generate->docopchan);
    mp->RepClick->setChecked(false);
}

// ------------------------------------------------------------------ drag

TEST_F(RelPlayTest, BendPastItsEndMovesTheStoredNotesAndGoesOn)
{
    // With the extension box the bend does not stop at its end: the stored notes of the played
    // channels move three semitones and the bend carries on from the other end.
    TRelForm &w = *Varianceform;
    NodeList main;
    main.add(60, 1, 0, true);
    main.add(60, 1, 10, false);
    main.add(64, 2, 0, true);  // channel 2 is not played: it stays
    mainst = main.head();
    mp->chanset = 1u << 1;
    pg->setmain->setChecked(true);
    pg->PitchBend->setChecked(true);
    pg->xtpb->setEnabled(true);
    press(w, 0, mbLeft, 400);
    move(w, 200, 0);
    pg->pch = -64;
    pg->xtpb->setChecked(false);
    move(w, 100, 0);
    EXPECT_EQ(pg->pch, -64) << "without the box the bend stays at its end";
    EXPECT_EQ(main.notes(), (std::vector<int>{60, 60, 64}));
    pg->xtpb->setChecked(true);
    move(w, 50, 0);
    EXPECT_EQ(main.notes(), (std::vector<int>{57, 57, 64}));
    EXPECT_EQ(pg->pch, 62);
    release(w);
    pg->xtpb->setChecked(false);
    mainst = nullptr;
}

TEST_F(RelPlayTest, BendDragSendsOneStepPerMoveAndTheReleaseCentres)
{
    TRelForm &w = *Varianceform;
    pg->PitchBend->setChecked(true);
    press(w, 0, mbLeft, 40);
    EXPECT_EQ(pg->pbendchans, chanset32{1} << pg->pianochan);
    mem->clearSent();
    move(w, 45, 0);  // near the press point: nothing
    EXPECT_TRUE(sent().empty());
    move(w, 240, 0);
    move(w, 440, 0);
    move(w, 441, 0);  // less than 2 pixels from the last step
    EXPECT_EQ(sent(), (std::vector<Bytes>{bend(4, 65), bend(4, 66)}));
    EXPECT_EQ(w.downx, 0);
    move(w, 300, 0);
    EXPECT_EQ(sent().back(), bend(4, 65));
    mem->clearSent();
    release(w);
    std::vector<Bytes> centre;
    for (int c = 1; c <= 16; ++c)
        centre.push_back(bend(c, 64));
    const std::vector<Bytes> got = sent();
    ASSERT_GE(got.size(), 16u);
    EXPECT_EQ(std::vector<Bytes>(got.begin(), got.begin() + 16), centre);
    EXPECT_EQ(pg->pch, 0);
    EXPECT_FALSE(pg->bending);
    // The Extensions window has no bend: the same drag moves nothing on its row.
    mem->clearSent();
    press(*extsubchords, 0, mbLeft, 40);
    mem->clearSent();
    move(*extsubchords, 240, 0);
    for (const Bytes &b : sent())
        EXPECT_NE(b[0] & 0xF0, 0xE0);
    release(*extsubchords);
    pg->PitchBend->setChecked(false);
}

TEST_F(RelPlayTest, RowChangeReleasesTheLastChordAndSoundsTheNext)
{
    TRelForm &w = *Varianceform;
    genswitch::play(true);
    press(w, 0);
    mem->clearSent();
    move(w, 40, 1);
    const std::vector<Bytes> got = sent();
    // The last chord's notes end on the generator's channel, lowest first, then G B D sounds.
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(std::vector<Bytes>(got.begin(), got.begin() + 3), (std::vector<Bytes>{off(4, 54), off(4, 57), off(4, 62)}));
    std::vector<int> onNotes;
    for (const Bytes &b : got)
        if (b[0] == 0x93)
            onNotes.push_back(noteClass(b[1]));
    std::sort(onNotes.begin(), onNotes.end());
    EXPECT_EQ(onNotes, (std::vector<int>{D, G, B}));
    EXPECT_EQ(graphset, classes({G, B, D}));
    EXPECT_EQ(w.rl.lastindx, 2);
    EXPECT_EQ(w.lastlastindx, 2);
    release(w);
}

TEST_F(RelPlayTest, MoveThresholdsOnTheSameRow)
{
    TRelForm &w = *Varianceform;
    genswitch::play(true);
    press(w, 0, mbLeft, 40);
    move(w, 40, 1);  // loads row 2: lastx 40
    mem->clearSent();
    move(w, 55, 1);  // 15 pixels: nothing
    EXPECT_TRUE(sent().empty());
    move(w, 56, 1);  // 16: a move step sounds again
    EXPECT_FALSE(sent().empty());
    EXPECT_EQ(pg->pdir, 1);
    EXPECT_FALSE(pg->pkeepposition->Checked());
    // Ctrl held, or both buttons: nothing.
    mem->clearSent();
    move(w, 200, 1, TShiftState{ssLeft, ssCtrl});
    move(w, 200, 1, TShiftState{ssLeft, ssRight});
    EXPECT_TRUE(sent().empty());
    release(w);
}

TEST_F(RelPlayTest, SameRowDragStepsTheTriggerPatterns)
{
    TRelForm &w = *Varianceform;
    pg->trigchange = true;
    pg->onptchan->setChecked(true);
    pg->holdonptchan = false;
    pg->onpt[1] = 25;
    pg->onpt[2] = 60;
    pg->acctrig->setChecked(true);
    pg->holdacc = false;
    pg->onptacc[1] = 60;
    press(w, 3);       // C E G
    move(w, 40, 2);    // row 3 (A C# E) loads: patterns stay
    EXPECT_EQ(pg->onpt[1], 25);
    move(w, 40, 3);    // back to row 4 loads C E G
    EXPECT_EQ(pg->onpt[2], 60);
    move(w, 60, 3);    // same row, 20 pixels right: one chord tone up
    EXPECT_EQ(pg->onpt[1], 26);
    EXPECT_EQ(pg->onpt[2], 64);
    EXPECT_EQ(pg->onptacc[1], 64);
    EXPECT_EQ(pg->chnopt[13], 64) << "channel 13 takes Acc entry 1";
    move(w, 30, 3);    // 30 left: down
    EXPECT_EQ(pg->onpt[2], 60);
    release(w);
    pg->onptchan->setChecked(false);
    pg->acctrig->setChecked(false);
    pg->trigchange = false;
}

// A drag on the row just pressed, with no row loaded by a drag before it, walks the patterns to
// the pressed chord's tones: D F# A takes 60 up to 62 and back down to 57.
TEST_F(RelPlayTest, SameRowDragAfterThePressWalksToThePressedChord)
{
    for (TRelForm *w : forms()) {
        pg->trigchange = true;
        pg->onptchan->setChecked(true);
        pg->holdonptchan = false;
        pg->onpt[1] = 60;
        pg->acctrig->setChecked(true);
        pg->holdacc = false;
        pg->onptacc[1] = 60;
        press(*w, 0);      // D F# A
        move(*w, 60, 0);   // the first step on the row only records it
        EXPECT_EQ(pg->onpt[1], 60) << w->Name();
        move(*w, 80, 0);   // right: up to the next tone of D F# A
        EXPECT_EQ(pg->onpt[1], 62) << w->Name();
        EXPECT_EQ(pg->onptacc[1], 62) << w->Name();
        move(*w, 60, 0);   // left: down past 60 to A
        EXPECT_EQ(pg->onpt[1], 57) << w->Name();
        release(*w);
        fill(*w);
    }
    pg->onptchan->setChecked(false);
    pg->acctrig->setChecked(false);
    pg->trigchange = false;
}

TEST_F(RelPlayTest, SameRowDragStepsStoredNotesWithTheClockHeld)
{
    TRelForm &w = *Varianceform;
    ownedMain = newlist();
    for (bool onNode : {true, false}) {
        midiftype v;
        v.miditime = onNode ? 10 : 20;
        v.midinum = 60;
        v.midinote = int16_t(noteClass(60));
        v.midion = onNode;
        v.midichan = 1;
        v.midimoveud = true;
        appendnode(ownedMain, v);
    }
    mainst = ownedMain;
    mainloop = 100;
    mp->RepClick->setChecked(true);
    playerlinks(*midiplayer).dragonly->setChecked(true);  // no replacement of the channels, only the steps
    mp->chanset = 1u << 1;
    mp->Timer1->setEnabled(true);
    press(w, 3);  // C E G
    move(w, 40, 2);
    move(w, 40, 3);
    mp->Timer1->setEnabled(true);
    move(w, 60, 3);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the clock runs again after the step";
    EXPECT_EQ(mainst->midinum, 64);
    EXPECT_EQ(mainst->link->midinum, 64);
    EXPECT_EQ(mainst->midinote, noteClass(64));
    release(w);
    mp->RepClick->setChecked(false);
}

// ------------------------------------------------------------------ arpeggiators

TEST_F(RelPlayTest, AFollowingArpeggiatorTakesThePressedChord)
{
    TRelForm &w = *Varianceform;
    ArpForm->Show();
    ArpForm->listclk->setChecked(true);
    arpNotes(ArpForm, {61, 66});
    ArpF3->Show();  // "List Clk" unchecked: keeps its notes
    arpNotes(ArpF3, {61});
    press(w, 3);  // C E G
    // 61 and 66 follow to C 60 and E 64; the uncovered G then pulls the E up to 67.
    EXPECT_EQ(arpNotesOf(ArpForm), (std::vector<int>{60, 67}));
    EXPECT_TRUE(ArpForm->curset.has(60));
    EXPECT_TRUE(ArpForm->curset.has(67));
    EXPECT_FALSE(ArpForm->curset.has(64));
    EXPECT_TRUE(ArpForm->recstoreact);
    EXPECT_TRUE(w.fit.listclked);
    EXPECT_EQ(arpNotesOf(ArpF3), std::vector<int>{61});
    // A drag onto row 3 (A C# E) moves the notes again, without touching vcset: 57 and 64 by
    // the follow, then the uncovered C# pulls the 57 up to 61.
    const noteset vc = ArpForm->vcset;
    move(w, 40, 2);
    EXPECT_EQ(arpNotesOf(ArpForm), (std::vector<int>{61, 64}));
    EXPECT_EQ(ArpForm->vcset, vc);
    // A same-row step 20 pixels right moves each note to the next free chord tone above.
    move(w, 60, 2);
    EXPECT_EQ(arpNotesOf(ArpForm), (std::vector<int>{64, 69}));
    // And a right-button step never moves the arpeggiators.
    move(w, 90, 2, TShiftState{ssRight});
    EXPECT_EQ(arpNotesOf(ArpForm), (std::vector<int>{64, 69}));
    release(w);
}

TEST_F(RelPlayTest, ListArpeggiatorIsReloadedAndSpreadAtTheRelease)
{
    TRelForm &w = *Varianceform;
    ArpForm->Show();
    ArpForm->ArpOn->setChecked(true);
    ArpForm->arp1voicemrkd[3][4] = true;
    ArpForm->arp1voicelast = {};
    ArpForm->Arp1str = "before";
    press(w, 3);
    EXPECT_TRUE(midiplayer->arponn);
    EXPECT_EQ(ArpForm->Arp1str, "row 4 - C");
    EXPECT_EQ(ArpForm->Arp1strbu, "before");
    EXPECT_TRUE(ArpForm->arp1voicelast[3][4]) << "the voicing was kept";
    EXPECT_GT(ArpForm->arparcnt, 0) << "the keyboard loaded it";
    release(w);
    std::vector<int16_t> notes;
    for (int i = 0; i < ArpForm->arparcnt; ++i)
        notes.push_back(ArpForm->arprec[size_t(i)].arpnotes);
    EXPECT_EQ(ArpForm->vcset, relplay::voiceSpread(notes));
    ArpForm->ArpOn->setChecked(false);
}

TEST_F(RelPlayTest, ArpItemsHandOffAndEnableTheAltItems)
{
    TRelForm &v = *Varianceform;
    v.arpItemClick(1);
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    EXPECT_EQ(ArpForm->Arp1str, "row 1 - D");
    EXPECT_TRUE(ArpForm->Showing());
    EXPECT_FALSE(ArpForm->ArpOn->Checked()) << "checked for the load only";
    EXPECT_GT(ArpForm->arparcnt, 0);
    EXPECT_EQ(ArpForm->vcset, relplay::voiceSpread(notes16(ArpForm)));
    EXPECT_TRUE(v.altItems[1]->Enabled());
    EXPECT_TRUE(extsubchords->altItems[1]->Enabled());
    EXPECT_TRUE(Generate->listArpItems[4]->Enabled());
    EXPECT_FALSE(v.altItems[2]->Enabled());
    // Var2 swaps "Arp2" and "Arp3", and its "Arp1" leaves the chord text.
    TRelForm &v2 = *var2form;
    v2.rl.itemIndex = 1;
    v2.push();
    ArpF2->Arp1str = ArpF3->Arp1str = "x";
    v2.arpItemClick(2);
    EXPECT_EQ(ArpF2->Arp1str, "row 2 - G") << "\"Arp2\" serves the window captioned \"Arp3\"";
    EXPECT_EQ(ArpF3->Arp1str, "x");
    EXPECT_TRUE(extsubchords->altItems[3]->Enabled());
    ArpForm->Arp1str = "kept";
    v2.arpItemClick(1);
    EXPECT_EQ(ArpForm->Arp1str, "kept");
    // Other List boxes are unchecked; Arp3 Alt's keeps its state.
    ArpF22->ArpOn->setChecked(true);
    ArpF32->ArpOn->setChecked(true);
    v.arpItemClick(2);
    EXPECT_FALSE(ArpF32->ArpOn->Checked());
    EXPECT_TRUE(ArpF22->ArpOn->Checked());
    ArpF22->ArpOn->setChecked(false);
    // "Arp1 Alt" with its "KB Pnt" checked takes the keyboard's on-point play off; the load
    // hands the chord's octave copies to the arpeggiators.
    v.arpItemClick(1);
    ArpForm2->KBPnt->setChecked(true);
    pg->playonpt = true;
    pg->numsset.clear();
    v.altItemClick(1);
    EXPECT_FALSE(pg->playonpt);
    EXPECT_FALSE(pg->numsset.empty());
    ArpForm2->KBPnt->setChecked(false);
}

// The Extensions window's Alt items name the arpeggiator's chord by its library entry only when
// the row's pair is a library pair; a main-list row, an empty or out-of-range pair and the
// negative-harmony rows give the row text, and nothing beyond the library is read.
TEST_F(RelPlayTest, ExtensionsAltItemsReadTheLibraryOnlyForLibraryPairs)
{
    TRelForm &x = *extsubchords;
    struct Case {
        const char *what;
        bool modvarused;
        RelPair pair;
        const char *caption;
        std::string want;
    };
    const Case cases[] = {
        {"library pair", true, {5, 1}, "Extensions/Subchords", chordlib[5].majorid},
        {"main-list row", false, {3, 1}, "Extensions/Subchords", "row 1 - D"},
        {"empty pair", true, {0, 1}, "Extensions/Subchords", "row 1 - D"},
        {"row beyond the library", true, {200, 3}, "Extensions/Subchords", "row 1 - D"},
        {"negative-harmony rows", true, {5, 1}, "Negative Harmony", "row 1 - D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill(x);
        x.rl.modvarused = c.modvarused;
        x.rl.modindx[1] = c.pair;
        x.rl.caption = c.caption;
        x.push();
        ArpForm2->Arp1str = "before";
        x.altItemClick(1);
        EXPECT_EQ(ArpForm2->Arp1str, c.want);
        EXPECT_EQ(ArpForm2->Arp1strbu, "before");
        ArpForm2->offmidi();
    }
}

TEST_F(RelPlayTest, StartingAFromAListWhileItRunsStopsItFirst)
{
    TRelForm &v = *Varianceform;
    v.arpItemClick(1);
    arp1run = true;
    for (const arprectype &r : ArpForm->arprec)  // the running window sounds its chord
        if (r.arpnotes > 0)
            ArpForm->notes.mark(r.arpnotes, ArpForm->arpgchn);
    mem->clearSent();
    v.arpItemClick(1);
    bool offsFirst = !sent().empty() && (sent().front()[0] & 0xF0) == 0x80;
    EXPECT_TRUE(offsFirst) << "note-offs of the running arpeggiator first";
}

// The three windows with their popup menus open, in a dark and a light skin: every item's
// caption is readable on the menu's own background.
TEST_F(RelPlayTest, ScreenshotsOfThePopupMenus)
{
    const char *dirEnv = std::getenv("QV_SCREENSHOTS");
    const QString dir = dirEnv ? QString(dirEnv) : QString();
    struct Skin {
        const char *name;
        bool dark;
    } skins[] = {{"Fluent Night", true}, {"Air", false}};
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    Form1->sSkinManager1->setSkinDirectory(std::string(QV_SOURCE_DIR) + "/Skins/");
    for (const Skin &s : skins) {
        Form1->sSkinManager1->setSkinName(s.name);
        Form1->drkskn = s.dark;
        for (TRelForm *w : forms()) {
            const QString name = w == Varianceform ? "variance" : w == var2form ? "var2" : "extensions";
            fill(*w);
            w->Show();
            press(*w, 0, mbRight, 50);
            release(*w, mbRight, 50);
            QMenu *m = w->listPopup->Items()->menu();
            ASSERT_TRUE(m->isVisible()) << name.toStdString();
            const QImage img = m->grab().toImage();
            EXPECT_GT(img.width(), 100);
            // The menu is not one flat colour: its captions stand out.
            const QColor back = img.pixelColor(2, img.height() / 2);
            int other = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    other += img.pixelColor(x, y) != back;
            EXPECT_GT(other, 200) << s.name << " " << name.toStdString();
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                img.save(dir + "/popup-" + name + "-" + QString(s.name).replace(' ', '_') + ".png");
                grabForm(*w).save(dir + "/window-" + name + "-" + QString(s.name).replace(' ', '_') + ".png");
            }
            m->hide();
            w->Hide();
        }
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName("Fluent Night");
    Form1->drkskn = true;
}

// ------------------------------------------------------------------ channel replacement

// The Main list holds an E on channels 1 and 2 with their note-offs; the Variance row D F# A
// replaces them with the two-way search: channel 1 (sign -1) takes D, channel 2 (sign +1) F#.
// Each move ends the sounding E and gives the note-off the new note. Player 2 owning the tick
// changes nothing.
TEST_F(RelPlayTest, N13ClReplacesTheSelectedChannelsOfTheMainList)
{
    // The selected row gives the chord: Player 1's "List/Transpose" (on at start) is off.
    genswitch::quiet(mp->listspin, false);
    for (bool player2 : {true, false}) {
        playMain({{0, 64, 1}, {10, 64, 0}}, 100);
        midiftype extra[2];
        for (int k = 0; k < 2; ++k) {
            extra[k].miditime = k == 0 ? 0 : 10;
            extra[k].midinum = 64;
            extra[k].midion = k == 0;
            extra[k].midichan = 2;
            appendnode(ownedMain, extra[k]);
        }
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->midinote = int16_t(noteClass(n->midinum));
        mp->chanset = (1u << 1) | (1u << 2);
        mp->mcrepup = false;
        mp->mcrepupdn = true;  // "<==>": both ways
        mp->loopfromvar = 0;
        mp->looptovar = 100;
        p2active = player2;
        Varianceform->rs = relreplace::ReplaceState{};
        for (int ch : {1, 2})
            mp->mainnotes.strike(64, 90, ch);  // the loop sounds its notes
        mem->clearSent();
        Varianceform->N13Cl(nullptr);
        std::vector<std::pair<int, int>> nodes;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            nodes.emplace_back(n->midichan, n->midinum);
        if (player2) {
            EXPECT_TRUE(sent().empty());
            EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{1, 64}, {1, 64}, {2, 64}, {2, 64}}));
        } else {
            EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 64), off(2, 64)})) << "the sounding notes end once";
            EXPECT_TRUE(mp->mainnotes.empty()) << "through the loop's record";
            EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{1, 62}, {1, 62}, {2, 66}, {2, 66}}));
            EXPECT_EQ(Varianceform->rs.mmmset, classes({D, Fs, A}));
            EXPECT_EQ(Varianceform->rs.m, 1);
        }
        p2active = false;
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
        storeplay = false;
    }
    mp->mcrepup = mp->mcrepupdn = true;
    genswitch::quiet(mp->listspin, true);
}

// A re-harmonising press: the Variance and Var2 windows run a pending mode step, hand their
// chord set on to the next refit and set the edit window back to the whole loop; the Extensions
// window keeps the section it replaced in.
TEST_F(RelPlayTest, ReharmonisingPressByWindow)
{
    // An Acc list of one note-on: "Include Acc" gives it the Main list's first note-on.
    OneNoteAcc acc(30, 5);
    const auto firstMainOn = OneNoteAcc::firstMainOn;
    // A Main loop of one note for the copy to read.
    midifpointer mainWas = mainst;
    mainst = newlist();
    midiftype mainOn;
    mainOn.midion = true;
    mainOn.midinum = 62;
    mainOn.midichan = 2;
    mainOn.miditime = 1;
    appendnode(mainst, mainOn);
    struct Case {
        TRelForm *w;
        bool stepped;  // a pending mode step ran
        int32_t from, to;
        pcset globrep;
    } cases[] = {
        {Varianceform, true, 1, 100, classes({E})},
        {var2form, true, 1, 100, 0},
        {extsubchords, false, 33, 66, classes({D, Fs, A})},  // the lit keys' classes
    };
    for (const Case &c : cases) {
        mp->RepClick->setChecked(true);
        mainloop = 100;
        mp->numinloop = 33;
        mp->lastl = 2;
        mp->atloopSpin->setValue(0);
        playerlinks(*mp).LpRep->setChecked(true);  // "Lp"
        midiplayer->replacegroup->modeSpined = true;
        genswitch::quiet(mp->listspin, true);
        midiplayer->replacegroup->listchanged = true;
        genswitch::quiet(midiplayer->replacegroup->IncludeAcc, true);
        acc.note().midinum = 30;
        midiplayer->replacegroup->globrepset = classes({Cs});
        c.w->rs.mmmset = c.w == var2form ? 0 : classes({E});
        pg->playvconly->setChecked(true);
        Generate->docopchan = true;
        press(*c.w);
        EXPECT_EQ(!midiplayer->replacegroup->listchanged, c.stepped);
        EXPECT_EQ(acc.note().midinum, firstMainOn()) << "the Acc list took the Main voicing";
        EXPECT_EQ(mp->loopfromvar, c.from);
        EXPECT_EQ(mp->looptovar, c.to);
        EXPECT_EQ(midiplayer->replacegroup->globrepset, c.globrep);
        EXPECT_EQ(pg->playvconly->Checked(), c.w == extsubchords);
        EXPECT_FALSE(Generate->docopchan);
        release(*c.w);
    }
    // "Drag Only": no replacement and no mode step, the undo copy and the window still.
    playerlinks(*midiplayer).dragonly->setChecked(true);
    midiplayer->replacegroup->listchanged = true;
    acc.note().midinum = 30;
    press(*Varianceform);
    EXPECT_TRUE(midiplayer->replacegroup->listchanged);
    EXPECT_EQ(acc.note().midinum, firstMainOn());
    release(*Varianceform);
    pg->playvconly->setChecked(false);
    kb1on = false;
    midiplayer->replacegroup->modeSpined = false;
    genswitch::quiet(mp->listspin, false);
    genswitch::quiet(midiplayer->replacegroup->IncludeAcc, false);
    midiplayer->replacegroup->globrepset = 0;
    freelist(mainst);
    mainst = mainWas;
    mp->RepClick->setChecked(false);
}

// ------------------------------------------------------------------ popup items

TEST_F(RelPlayTest, ViewItemsShowTheRowChord)
{
    TRelForm &v = *Varianceform;
    v.rl.itemIndex = 3;  // C E G
    v.push();
    // "Keyboard": with "Combn" the union with the chord shown before.
    graphset = classes({D});
    pg->keepshow->setChecked(true);
    v.Keyboard1Click(nullptr);
    EXPECT_EQ(graphset, classes({C, E, G, D}));
    pg->keepshow->setChecked(false);
    v.Keyboard1Click(nullptr);
    EXPECT_EQ(graphset, classes({C, E, G}));
    EXPECT_TRUE(pg->Visible());
    // "Fretboard": the fretboard's chord, not graphset.
    graphset = classes({D});
    v.Fretboard1Click(nullptr);
    EXPECT_EQ(GuitarGraph->gmr2set, classes({C, E, G}));
    EXPECT_EQ(graphset, classes({D}));
    // "Scale List": note names from A with letters.
    v.KeyList1Click(nullptr);
    EXPECT_EQ(KeyPickForm->cbkeypick->Text(), noteName(C) + noteName(E) + noteName(G));
    EXPECT_EQ(graphset, classes({D})) << "a list row leaves the shown chord";
    KeyPickForm->Hide();
    GuitarGraph->Hide();
    pg->Hide();
}

TEST_F(RelPlayTest, StoreInGraphicsListCyclesThroughTwentySlots)
{
    Form1->Keyboard1->setChecked(true);
    Form1->Fretboard1->setChecked(false);
    pg->hisi = 20;
    graphset = classes({A});
    const uint16_t fret = GuitarGraph->hisi;
    Varianceform->StoreinGraphicsList1Click(nullptr);
    EXPECT_EQ(pg->hisi, 1);
    EXPECT_EQ(pg->hislist[1], classes({A}));
    EXPECT_EQ(GuitarGraph->hisi, fret);
}

TEST_F(RelPlayTest, ListItemsBuildNewListsAroundTheRow)
{
    smallChordLibrary();
    inscale = ALLCLASSES;
    TRelForm &x = *extsubchords;
    // The Extensions window's own "Extensions" works in the scale without B.
    x.Extensions1Click(nullptr);
    EXPECT_EQ(extscale, 7166);
    EXPECT_FALSE(x.neglist->Visible());
    // "Variance 2" of the Variance window names the row in its caption.
    fill(*Varianceform);
    Varianceform->rl.itemIndex = 1;
    Varianceform->push();
    Varianceform->varianceClick(2, false);
    EXPECT_EQ(Varianceform->Caption(), "Var. 2 of row 2 - G");
    // From the Extensions window the Modulate caption has no blank after "Var.".
    fill(x);
    arp1run = true;
    ArpForm->setloaded = classes({F});
    x.varianceClick(1, true);
    EXPECT_EQ(Varianceform->Caption(), "Var.Mod. 1 of row 1 - D");
    EXPECT_EQ(Generate->modarpset, classes({F})) << "the loaded set of the running Arp1";
    arp1run = false;
    Generate->modarpset = 0;
    loaddefault();
}

// A drag step under "Receive Midi Clock " pauses the tick's work and resumes it: the resume
// turns the clock's work on even where it was off before the step (kept as the lists always did).
TEST_F(RelPlayTest, ResumingAfterADragStepForcesTheClockOn)
{
    TRelForm &w = *Varianceform;
    Form1->Defain->setChecked(true);
    mp->RepClick->setChecked(true);
    playerlinks(*midiplayer).dragonly->setChecked(true);
    press(w, 3);
    move(w, 40, 2);
    move(w, 40, 3);
    mp->dotimer = false;
    move(w, 60, 3);  // a same-row step edits the stored list with the clock held
    EXPECT_TRUE(mp->dotimer);
    release(w);
    mp->dotimer = false;
    Form1->Defain->setChecked(false);
    mp->RepClick->setChecked(false);
}

// Player 1's interrupt: a left press pauses its clock while a loop plays (the timer, or the
// tick's work flag under outside MIDI clock) and the release, of any button, resumes it.
TEST_F(RelPlayTest, InterruptPausesPlayerOnesClockFromPressToRelease)
{
    struct Case {
        const char *what;
        bool interrupt, midiclock, store, repeat;
        TMouseButton button;
        bool pausedAtPress;
    };
    const Case cases[] = {
        {"own timer", true, false, true, false, mbLeft, true},
        {"outside MIDI clock", true, true, true, false, mbLeft, true},
        {"Repeat Count walk", true, false, false, true, mbLeft, true},
        {"interrupt off", false, false, true, false, mbLeft, false},
        {"nothing plays", true, false, false, false, mbLeft, false},
        {"right press", true, false, true, false, mbRight, false},
    };
    TRelForm &w = *Varianceform;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mp->interrupt = c.interrupt;
        Form1->Defain->setChecked(c.midiclock);
        storeplay = c.store;
        mp->repeatbool = c.repeat;
        mp->Timer1->setEnabled(true);
        mp->dotimer = true;
        auto running = [&] { return c.midiclock ? mp->dotimer : mp->Timer1->Enabled(); };
        press(w, 1, c.button);
        EXPECT_EQ(running(), !c.pausedAtPress);
        if (!c.midiclock) {
            EXPECT_TRUE(mp->dotimer);
        }
        release(w, c.button);
        EXPECT_TRUE(running());
    }
    // Resuming turns the clock on even when it was off before the press.
    mp->interrupt = true;
    Form1->Defain->setChecked(false);
    storeplay = true;
    mp->repeatbool = false;
    mp->Timer1->setEnabled(false);
    press(w, 1, mbRight);
    release(w, mbRight);
    EXPECT_TRUE(mp->Timer1->Enabled());
    mp->Timer1->setEnabled(false);
    storeplay = false;
    mp->interrupt = false;
}

TEST_F(RelPlayTest, TheGeneratorsRightClickOnExtensionsShowsTheHistoryArrows)
{
    TRelForm &x = *extsubchords;
    x.rl.historyVisible = false;
    x.push();
    x.histUpDown->setEnabled(false);
    Generate->outputrunMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_TRUE(x.Showing());
    EXPECT_TRUE(x.histUpDown->Visible());
    EXPECT_TRUE(x.histUpDown->Enabled());
    EXPECT_EQ(x.Caption(), "Extensions/Subchords");
}

// Within 10 pixels sideways and 5 up or down of the press point a drag does nothing but the
// player trigger; one pixel further it is a move step, which clears the press point.
TEST_F(RelPlayTest, TheNearPressBox)
{
    TRelForm &w = *Varianceform;
    genswitch::play(true);
    press(w, 1, mbLeft, 40);
    mem->clearSent();
    w.listMouseMove(w.list, TShiftState{ssLeft}, 50, rowY(1) + 5);
    w.listMouseMove(w.list, TShiftState{ssLeft}, 30, rowY(1) - 5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(w.downx, 40);
    EXPECT_EQ(w.lastx, 0);
    w.listMouseMove(w.list, TShiftState{ssLeft}, 51, rowY(1));
    EXPECT_EQ(w.downx, 0);
    EXPECT_EQ(w.lastx, 51);
    EXPECT_FALSE(sent().empty()) << "the move step sounds the row again";
    release(w);
}

// "Replace Chan Selected" of the Extensions window while a loop plays: the selected channel's
// E moves onto the row chord D F# A with "<==>" lit: the channel searches with sign +1, so
// E+1 (F) and E-1 (D#) miss and E+2 reaches F#;
// the undo flag is set again.
TEST_F(RelPlayTest, ReplaceChanSelectedRewritesTheMainList)
{
    playMain({{0, 64, 1}, {10, 64, 0}}, 100);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midinote = int16_t(noteClass(n->midinum));
    mp->chanset = 1u << 1;
    mp->mcrepup = false;
    mp->mcrepupdn = true;
    mp->loopfromvar = 0;
    mp->looptovar = 100;
    Generate->docopchan = false;
    extsubchords->rs = relreplace::ReplaceState{};
    mp->mainnotes.strike(64, 90, 1);  // the loop sounds its note
    mem->clearSent();
    extsubchords->AllChannels1Click(nullptr);
    EXPECT_EQ(mainst->midinum, 66);
    EXPECT_EQ(mainst->link->midinum, 66) << "its note-off follows";
    EXPECT_EQ(extsubchords->rs.m, 1) << "flipped once by AllChanns and once for the one channel";
    EXPECT_EQ(sent(), std::vector<Bytes>{off(1, 64)});
    EXPECT_TRUE(Generate->docopchan);
    mp->mcrepup = mp->mcrepupdn = true;
    // Nothing plays: no replacement, the flag all the same.
    storeplay = false;
    Generate->docopchan = false;
    extsubchords->AllChannels1Click(nullptr);
    EXPECT_EQ(mainst->midinum, 66);
    EXPECT_TRUE(Generate->docopchan);
}
