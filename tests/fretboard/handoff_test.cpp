// The hand-off to the arpeggiators: window loads walking the neck, the top-up, "Arp3" sounding
// at once, the "Arp1"/"2"/"3" buttons, the show routines of the "FB" buttons; and the strip's
// controls: "Chan", "Play", "MIDI Off", "On Point", "On Clk", "Show Chan Vc" and "Scale List".
#include "FbFixture.h"
#include "common/WireModel.h"

#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

using Sent = std::vector<Bytes>;
using Cells = std::vector<std::pair<int, int>>;

namespace {
std::vector<int> notes(const TArpBase *w)
{
    std::vector<int> v;
    for (int i = 0; i < w->arparcnt && i < int(w->arprec.size()); ++i)
        v.push_back(w->arprec[size_t(i)].arpnotes);
    return v;
}
}  // namespace

// D, F# and A at "L". Cells x: D 450 (s1), 100 (s2), 300 (s3), 550 (s4), 200 (s5), 450 (s6);
// F# 50, 300, 500, 150, 400, 50; A 200, 450, 50, 300, 550, 200.
class HandOffTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        gg->octRadio3->setChecked(true);
        show(classes({D, Fs, A}));
        for (TArpBase *a : arps())
            a->lastarpcnt = 3;
    }
    void TearDown() override
    {
        for (TArpBase *a : arps()) {
            a->lastarpcnt = 3;
            a->curset.clear();
        }
        FretboardTest::TearDown();
    }
    void keepWindow(int lo, int hi)
    {
        gg->KeepPosition->setChecked(true);
        fretwinlo = lo;
        fretwinhi = hi;
    }
};

TEST_F(HandOffTest, WindowLoadTakesTheShownCellsOfTheMovedWindowSorted)
{
    gg->KeepPosition->setChecked(false);
    fretwinlo = 250;
    gg->arp1notplayeddn();
    EXPECT_EQ(fretwinlo, 300);
    EXPECT_EQ(fretwinhi, 520);
    EXPECT_EQ(notes(ArpForm), (std::vector<int>{50, 54, 57, 62, 66, 66, 69, 74}));
    for (int i = 0; i < ArpForm->arparcnt; ++i)
        EXPECT_EQ(ArpForm->arprec[size_t(i)].ord, i + 1);
    EXPECT_EQ(ArpForm->setloaded, classes({D, Fs, A}));
    EXPECT_EQ(gg->voicecnt, 8);
    EXPECT_EQ(flags(true), (Cells{{D, 1}, {D, 3}, {D, 6}, {Fs, 2}, {Fs, 3}, {Fs, 5}, {A, 2}, {A, 4}}));
    // "Arp2" the same way, from the next window.
    gg->arp3notplayeddn();
    EXPECT_EQ(fretwinlo, 350);
    EXPECT_EQ(notes(ArpF3), (std::vector<int>{50, 54, 57, 62, 66, 69, 74}))
        << "350..570: D on 1, 4, 6, F# on 3, 5, A on 2, 5";
}

TEST_F(HandOffTest, TheWindowWrapsAtBothEndsAndKeepPosHoldsIt)
{
    struct Case {
        bool keep;
        int dir, lo, hi, expectLo, expectHi;
    };
    const Case cases[] = {
        {false, 1, 400, 620, 0, 220},    // 450..670 passes 600
        {false, 1, 100, 320, 150, 370},
        {false, -1, 0, 220, 480, 700},   // below 0
        {true, 1, 100, 320, 100, 320},
        {true, 1, 500, 720, 0, 220},     // the checks hold even with Keep Pos
        {true, -1, -20, 200, 480, 700},
    };
    for (const Case &c : cases) {
        gg->KeepPosition->setChecked(c.keep);
        gg->dir = int16_t(c.dir);
        fretwinlo = c.lo;
        fretwinhi = c.hi;
        gg->arp1notplayeddn();
        EXPECT_EQ(fretwinlo, c.expectLo) << c.lo << " dir " << c.dir << " keep " << c.keep;
        EXPECT_EQ(fretwinhi, c.expectHi) << c.lo << " dir " << c.dir << " keep " << c.keep;
    }
}

TEST_F(HandOffTest, TopUpTakesShownCellsOutsideTheWindowStringByString)
{
    keepWindow(0, 100);  // D s2 62, F# s1 66, F# s6 42, A s3 57
    ArpForm->lastarpcnt = 6;
    gg->arp1notplayeddn();
    EXPECT_EQ(notes(ArpForm), (std::vector<int>{42, 57, 62, 66, 69, 74}))
        << "string 1 from the top class: A (69), then D (74)";
    EXPECT_EQ(flags(true), (Cells{{D, 1}, {D, 2}, {Fs, 1}, {Fs, 6}, {A, 1}, {A, 3}}));
    EXPECT_EQ(gg->voicecnt, 6);
    // Strings out of play are skipped in the window, not in the top-up.
    clearMarks(fretpos);
    gg->stplay[1] = false;
    ArpForm->lastarpcnt = 3;
    gg->arp1notplayeddn();
    EXPECT_EQ(notes(ArpForm), (std::vector<int>{42, 57, 62}));
}

TEST_F(HandOffTest, Arp3WithoutItsListBoxSoundsAtOnceAndRecords)
{
    keepWindow(0, 100);
    startRecording();
    mp->vollast = 90;
    gg->arp2notplayeddn(5);
    EXPECT_EQ(sent(), (Sent{on(5, 62, 90), on(5, 66, 90), on(5, 42, 90), on(5, 57, 90)}));
    EXPECT_TRUE(notes(ArpF2).empty());
    EXPECT_EQ(ArpF2->setloaded, classes({D, Fs, A}));
    EXPECT_FALSE(graphplay);
    const std::vector<rectype> rows = recorded();
    ASSERT_EQ(rows.size(), 4u);
    expectRow(rows[0], {true, D, 2, 62, 90, 5}, "first row");
    expectRow(rows[2], {true, Fs, 6, 42, 90, 5}, "third row");
    // A player MIDI-in channel sounds nothing; the cells are still counted.
    miditextform->FormClose(nullptr);
    clearMarks(fretpos);
    mp->midiinchans |= chanset32{1} << 5;
    mem->clearSent();
    gg->arp2notplayeddn(5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(gg->voicecnt, 4);
    // With the List box the notes go into the chord, sorted, topped up only by notes in range.
    ArpF2->ArpOn->setChecked(true);
    ArpF2->lastarpcnt = 5;
    clearMarks(fretpos);
    gg->arp2notplayeddn(5);
    EXPECT_EQ(notes(ArpF2), (std::vector<int>{42, 57, 62, 66, 69}));
}

TEST_F(HandOffTest, Arp3CountsAndMarksCellsOutOfRange)
{
    gg->octRadio1->setChecked(true);  // "H": E at fret 12 is 100 on string 1, 76 on string 6
    show(classes({E}));
    keepWindow(500, 600);
    ArpF2->ArpOn->setChecked(true);
    ArpF2->lastarpcnt = 0;
    gg->arp2notplayeddn(5);
    EXPECT_EQ(gg->voicecnt, 2);
    EXPECT_EQ(flags(true), (Cells{{E, 1}, {E, 6}}));
    EXPECT_EQ(notes(ArpF2), (std::vector<int>{76}));
    // The other loads neither count nor mark it.
    clearMarks(fretpos);
    ArpForm->lastarpcnt = 0;
    gg->arp1notplayeddn();
    EXPECT_EQ(gg->voicecnt, 1);
    EXPECT_EQ(flags(true), (Cells{{E, 6}}));
}

TEST_F(HandOffTest, ButtonsLoadTheMarkedCellsOrFallBackToTheWindow)
{
    gg->setCaption("D");
    fretpos[A]->marked[4] = true;  // 57
    fretpos[D]->marked[1] = true;  // 74
    fretpos[Fs]->marked[5] = true; // 54
    gg->keepplay = true;
    ArpF3->Arp1str = "old";
    gg->arp2playMouseDown(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(notes(ArpF3), (std::vector<int>{54, 57, 74}));
    EXPECT_EQ(ArpF3->Arp1strbu, "old");
    EXPECT_EQ(ArpF3->Arp1str, "D");
    EXPECT_TRUE(graphplay);
    // "3" with Arp3's List box unchecked plays the marks on the fretboard channel.
    mem->clearSent();
    gg->playarp2MouseDown(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(sent(), (Sent{on(4, 74), on(4, 54), on(4, 57)}));
    EXPECT_TRUE(notes(ArpF2).empty());
    // No marks: "2" runs the window load.
    clearMarks(fretpos);
    keepWindow(0, 100);
    gg->arp2playMouseDown(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(notes(ArpF3), (std::vector<int>{42, 57, 62, 66}));
    EXPECT_FALSE(graphplay);
    // Mouse-up with any button shows the window.
    ArpF3->Hide();
    gg->arp2playMouseUp(nullptr, mbRight, TShiftState(), 0, 0);
    EXPECT_TRUE(ArpF3->Visible());
}

TEST_F(HandOffTest, ButtonDirectionAndMidiInWithoutLoading)
{
    mp->miplyr->setChecked(true);
    mp->miplyronly = true;
    Generate->vclick = true;
    gg->dir = 1;
    fretpos[D]->marked[1] = true;
    gg->Arp1playMouseDown(nullptr, mbRight, TShiftState{ssShift}, 0, 0);
    EXPECT_FALSE(mp->miplyronly);
    EXPECT_EQ(mp->miplyr->Caption(), "MI Plyr");
    EXPECT_EQ(gg->dir, -1);
    EXPECT_FALSE(Generate->vclick);
    EXPECT_TRUE(Generate->voiced->Font().Style().has(fsUnderline));
    EXPECT_TRUE(Generate->voiceup->Font().Style().has(fsBold));
    EXPECT_TRUE(notes(ArpForm).empty()) << "a right button loads nothing";
    gg->Arp1playMouseDown(nullptr, mbMiddle, TShiftState(), 0, 0);
    EXPECT_EQ(gg->dir, 1);
    EXPECT_TRUE(Generate->voiceup->Font().Style().has(fsUnderline));
    Generate->vclick = true;
    gg->dir = -1;
    gg->Arp1playMouseDown(nullptr, mbMiddle, TShiftState(), 0, 0);
    EXPECT_EQ(gg->dir, -1) << "with vclick set nothing changes";
    mp->miplyr->setChecked(false);
    mp->miplyr->setCaption("Midi In Plyr");
}

TEST_F(HandOffTest, ShowRoutinesMarkTheArpeggiatorsNotes)
{
    struct Case {
        TRadioButton *TGuitarGraph::*radio;
        Cells marks;
    };
    const Case cases[] = {
        {&TGuitarGraph::octRadio2, {{D, 2}, {A, 3}}},   // the first string whose table note is it
        {&TGuitarGraph::octRadio3, {{D, 1}, {A, 1}}},   // notes 12 below the cells
        {&TGuitarGraph::octRadio1, {{D, 5}, {A, 6}}},   // notes 12 above the cells
    };
    ArpF2->curset.clear();
    ArpF2->curset.add(62);
    ArpF2->curset.add(57);
    ArpF2->setloaded = classes({D, A});
    for (const Case &c : cases) {
        (gg->*c.radio)->setChecked(true);
        gg->Hide();
        gg->show3Click(nullptr);
        EXPECT_EQ(flags(true), c.marks);
        EXPECT_EQ(gg->gmr2set, classes({D, A}));
        EXPECT_TRUE(gg->Visible());
    }
    ArpForm->curset.clear();
    ArpForm->setloaded = classes({E});
    gg->Showarp1Click(nullptr);
    EXPECT_EQ(Generate->globmr2set, classes({E}));
    EXPECT_TRUE(flags(true).empty());
}

TEST_F(HandOffTest, TheArpeggiatorsFbButtonShowsItsNotes)
{
    ArpF3->curset.clear();
    ArpF3->curset.add(62);
    ArpF3->setloaded = classes({D});
    gg->octRadio2->setChecked(true);
    ArpF3->fbClick(nullptr);
    EXPECT_EQ(flags(true), (Cells{{D, 2}}));
    EXPECT_EQ(gg->gmr2set, classes({D}));
}

TEST_F(HandOffTest, VarianceItemsOpenTheWindowOnTheShownChord)
{
    Varianceform->rl.chainvar = Varianceform->rl.modvarbool = true;
    graphset = 0;
    gg->varItems[2]->Click();
    EXPECT_TRUE(Varianceform->Visible());
    EXPECT_FALSE(Varianceform->rl.chainvar || Varianceform->rl.modvarbool);
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    ArpForm->setloaded = classes({E});
    ArpF3->setloaded = classes({G});
    arp1run = true;
    Varianceform->rl.chainvar = true;
    gg->varModItems[1]->Click();
    EXPECT_EQ(Generate->modarpset, classes({E}));
    EXPECT_FALSE(Varianceform->rl.chainvar);
    Varianceform->Hide();
}

// ------------------------------------------------------------------ the strip's controls

// "Chan" ends what the fretboard sounds on its old channel through the records that struck it,
// and sends no release for a key nothing sounds.
TEST_F(HandOffTest, ChanEndsWhatTheOldChannelSounds)
{
    struct Case {
        const char *what;
        int X, Y;  // an "On Clk" press held while the channel changes; none when X is 0
        size_t notes;  // what the press sounds
    };
    const Case cases[] = {{"nothing sounds", 0, 0, 0},
                          {"a held cell", 498, 25, 1},
                          {"a held cell and the open string", 22, 25, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gg->gchanSpin->setValue(4);
        gg->gplayonclick->setChecked(c.X != 0);
        mem->clearSent();
        if (c.X)
            gg->FormMouseDown(nullptr, mbLeft, TShiftState(), c.X, c.Y);
        const Sent down = sent();
        ASSERT_EQ(down.size(), c.notes);
        mem->clearSent();
        gg->gchanSpin->setValue(6);
        WireModel wire(down);
        wire.feed(sent(), 1);
        EXPECT_TRUE(wire.sounding().empty()) << wire.summary();
        EXPECT_EQ(wire.needless, 0) << "releases of keys nothing sounds";
        if (c.X)
            gg->FormMouseUp(nullptr, mbLeft, TShiftState(), c.X, c.Y);
        gg->gplayonclick->setChecked(false);
    }
    mem->clearSent();
    EXPECT_EQ(gg->guitarchan, 6);
    Form1->Fretboard1->setChecked(true);
    gg->gchanSpin->setValue(7);
    EXPECT_EQ(Generate->outputchan, 7);
    Form1->Fretboard1->setChecked(false);
    gg->gchanSpin->setValue(4);
}

TEST_F(HandOffTest, PlaySoundsTheMarkedCellsOrTheShownChord)
{
    gg->keepplay = true;
    fretpos[D]->marked[1] = true;   // 74
    fretpos[A]->marked[4] = true;   // 57
    startRecording();
    gg->gplayButMouseDown(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(sent(), (Sent{on(4, 74), on(4, 57)}));
    EXPECT_TRUE(graphplay);
    mem->clearSent();
    gg->gplayButMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(sent(), (Sent{off(4, 74), off(4, 57)}));
    const std::vector<rectype> rows = recorded();
    ASSERT_EQ(rows.size(), 4u);
    expectRow(rows[0], {true, D, 1, 74, 80, 4}, "press");
    expectRow(rows[3], {false, A, 4, 57, 0, 4}, "release");
    miditextform->FormClose(nullptr);

    // A right click clears the marks and sounds nothing.
    gg->keepplay = false;
    mem->clearSent();
    gg->gplayButMouseDown(nullptr, mbRight, TShiftState(), 0, 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(flags(true).empty());

    // No marks: the shown chord is voiced and released as the chord play does.
    genswitch::play(true);
    fretwinlo = fretwinhi = 0;
    gg->gplayButMouseDown(nullptr, mbLeft, TShiftState(), 0, 0);
    EXPECT_FALSE(graphplay);
    const Sent ons = sent();
    ASSERT_EQ(ons.size(), 6u) << "one note per string of the voicing";
    mem->clearSent();
    gg->gplayButMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    const Sent offs = sent();
    for (const Bytes &b : ons) {
        EXPECT_EQ(b[0], 0x93);
        EXPECT_NE(std::find(offs.begin(), offs.end(), off(4, b[1])), offs.end()) << int(b[1]);
    }
}

TEST_F(HandOffTest, MidiOffStopsTheArpeggiatorsAndSweeps)
{
    arp1run = arp2run = arp3run = true;
    gg->fretmidioff->Click();
    EXPECT_FALSE(arp1run || arp2run || arp3run);
    EXPECT_EQ(sent().size(), 101u * 15);
}

TEST_F(HandOffTest, OnPointAndOnClkSwitchTheirDependentBoxes)
{
    gg->playonmouse->setChecked(true);
    EXPECT_TRUE(gg->onptchan->Enabled());
    gg->onptchan->setChecked(true);
    gg->acck->setChecked(true);
    gg->onpt[2] = 64;
    gg->playonmouse->setChecked(false);
    EXPECT_FALSE(gg->onptchan->Checked() || gg->onptchan->Enabled());
    EXPECT_FALSE(gg->acck->Checked() || gg->acck->Enabled());
    EXPECT_EQ(gg->onpt[2], 30) << "Trig's own click ran";

    gg->gplayonclick->setChecked(true);
    EXPECT_FALSE(gg->Store->Enabled()) << "no loop plays";
    gg->gplayonclick->setChecked(false);
    playpause = true;
    gg->gplayonclick->setChecked(true);
    EXPECT_TRUE(gg->Store->Enabled());
    gg->Store->setChecked(true);
    gg->gplayonclick->setChecked(false);
    EXPECT_FALSE(gg->Store->Checked() || gg->Store->Enabled());
}

TEST_F(HandOffTest, ShowChanVcShowsEveryMainNoteOnAndMarksSelectedChannels)
{
    gg->octRadio2->setChecked(true);  // "N": cell notes 12 up
    playMain({{1, 62, 1, 1}, {2, 69, 1, 2}, {3, 62, 0, 1}, {50, 57, 1, 1}, {4, 64, 1, 10}}, 8);
    mp->chanset = 0;
    mp->chanset |= chanset32{1} << 1;
    gg->ShowChan->Click();
    EXPECT_TRUE(gg->keepplay);
    EXPECT_EQ(gg->gmr2set, classes({D, A})) << "times past the loop and channel 10 stay out";
    Cells shown = flags(false), marked = flags(true);
    // D 62 is string 4's D at "N" (50 + 12) ...; every cell of the notes shows, marks on channel 1.
    for (const auto &c : marked)
        EXPECT_EQ(c.first, D) << "only the channel-1 note is marked";
    EXPECT_FALSE(marked.empty());
    for (const auto &c : shown)
        EXPECT_EQ(gg->cellnote(c.first, c.second) == 62 || gg->cellnote(c.first, c.second) == 69 ||
                      pcHas(gg->gmr2set, c.first),
                  true);
    EXPECT_EQ(mp->accumset, 0);
}

// With Player 2 active the board takes Player 2's position, channels and "Fretbd ": paused, only
// the notes of the last two ticks before its position; playing, the whole loop.
TEST_F(HandOffTest, ShowChanVcWithPlayer2TakesItsPositionAndChannels)
{
    gg->octRadio2->setChecked(true);
    playMain({{1, 62, 1, 1}, {3, 69, 1, 2}, {4, 64, 1, 2}, {6, 66, 1, 3}, {5, 60, 1, 10}}, 8);
    mp->chanset = 0;  // Player 1's choice must not count
    Tzmidiplayer &z = *zmidiplayer;
    const chanset32 zwas = z.chanset;
    z.chanset = chanset32{1} << 2;
    z.mtimercnt = 5;
    p2active = true;
    struct Case {
        const char *name;
        bool paused;
        pcset shown;
        bool fretbdAfter;
    } cases[] = {
        {"paused at 5: times 3..5", true, classes({A, E}), true},
        {"playing: the loop, channel 10 left out", false, classes({D, A, E, Fs}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        playpause = c.paused;
        z.fretplaying->setChecked(true);
        gg->ShowChan->Click();
        EXPECT_EQ(gg->gmr2set, c.shown);
        EXPECT_EQ(z.fretplaying->Checked(), c.fretbdAfter);
        EXPECT_EQ(z.accumset, 0);
        EXPECT_FALSE(z.stpmove) << "the keyboard drawing took it";
        for (const auto &cell : flags(true))
            EXPECT_TRUE(cell.first == A || cell.first == E) << "only Player 2's channel 2 is marked";
        EXPECT_FALSE(flags(true).empty());
    }
    z.fretplaying->setChecked(false);
    playpause = false;
    p2active = false;
    z.chanset = zwas;
    z.mtimercnt = 0;
}

TEST_F(HandOffTest, ScaleListNamesTheChordFromAOrFromD)
{
    gg->gmr2set = classes({D, Fs, A});
    letmode = true;
    useflats = false;
    gg->ScaleList1->Click();
    EXPECT_EQ(KeyPickForm->cbkeypick->Text(), sharpnames[A] + sharpnames[D] + sharpnames[Fs]);
    EXPECT_EQ(KeyPickForm->shownset, classes({D, Fs, A}));
    letmode = false;
    gg->ScaleList1->Click();
    EXPECT_EQ(KeyPickForm->cbkeypick->Text(), " " + degnames[D] + " " + degnames[Fs] + " " + degnames[A]);
    letmode = true;
    KeyPickForm->Hide();
}
