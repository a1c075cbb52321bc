// The Mix window's keys and buttons on the running program: the arrow keys it shares with the
// Grid, the Play-mode release with its recording, "Midi Off" and mute-all on the port, the Acc
// Groove path of a blue Acc click and the Assembly cell of a Main click.
#include "player/PlayerFixture.h"

#include "editors/AssemblyEdits.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "mainwindow/Help.h"
#include "player/PlayerOptions.h"
#include "player2/ZPlayerUnit.h"

#include <string>
#include <tuple>

using mix::Colour;

namespace {
class MixWindowKeys : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        vi = voiceinfo;
        vi->Show();
    }
    void TearDown() override
    {
        Form1->S2->setChecked(true);
        Form1->P1->setChecked(false);
        Form1->S1->setChecked(false);
        mp->loopnums[17] = 0;
        PlayerTest::TearDown();
    }
    static std::vector<Bytes> sweep() { return outputsweep(); }
    Tvoiceinfo *vi = nullptr;
};
}  // namespace

// One rule for both windows: inside the loop (0..length) a note moves a tick and wraps both ways;
// parked and deleted nodes stay; nothing moves without an Acc loop.
TEST_F(MixWindowKeys, ArrowKeysOfMixAndGridShiftTheAccLoopAlike)
{
    struct Case {
        uint16_t key;
        int32_t len, from, to;
    };
    const Case cases[] = {
        {VK_RIGHT, 16, 5, 6},   {VK_UP, 16, 15, 0},     {VK_LEFT, 16, 5, 4},      {VK_DOWN, 16, 0, 15},
        {VK_RIGHT, 16, 16, 1},  {VK_LEFT, 16, 16, 15},  {VK_LEFT, 16, 5016, 5016}, {VK_RIGHT, 16, 6020, 6020},
        {VK_LEFT, 0, 5, 5},     {'A', 16, 5, 5},
    };
    for (int window = 0; window < 2; ++window) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(window ? "Grid" : "Mix") + " key " + std::to_string(c.key) + " len " +
                         std::to_string(c.len) + " time " + std::to_string(c.from));
            freelist(mp->mfsustst);
            mp->mfsustst = newnode();
            add(mp->mfsustst, c.from, 60, true, 1);
            mp->loopnums[17] = c.len;
            Form1->S2->setChecked(true);
            Form1->P1->setChecked(false);
            Form1->S1->setChecked(false);
            uint16_t k = c.key;
            if (window == 0)
                vi->FormKeyUp(k);
            else
                pianoroll->OnKeyUp(pianoroll, k, {});
            EXPECT_EQ(mp->mfsustst->miditime, c.to);
        }
    }
    // The Acc time marks go with the move.
    midiplayer->revacc = true;
    mp->revaccnegar[3] = true;
    mp->loopnums[17] = 16;
    vi->FormKeyUp(VK_RIGHT);
    EXPECT_FALSE(mp->revaccnegar[3]);
}

// A Play-mode release ends the note that sounded (of the key band, only what the keys struck)
// and records one off row for it; a note the harmonizing moved outside the band is ended too.
TEST_F(MixWindowKeys, PlayModeReleaseRecordsOneOffRowAndEndsTheSentNote)
{
    Form1->P1->setChecked(true);
    Form1->S2->setChecked(false);
    mp->ch = 3;
    mp->vo = 100;
    mp->oc = 0;
    startRecording();
    vi->FormKeyPress('d');
    mem->clearSent();
    vi->FormKeyUp('D');
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 64)}));
    std::vector<std::pair<int, bool>> got;
    for (const Row &r : rows())
        got.emplace_back(r.note, r.on);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{64, true}, {64, false}}));
    EXPECT_EQ(mp->lastnm, 0);

    // Harmonizing sent 80 for the key: the release ends 80 as well.
    mp->nm = 2;
    mp->sentnm = 80;
    playerkeys::playkeynotes.strike(80, 100, 3);
    mem->clearSent();
    vi->FormKeyUp('D');
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 80)}));
    EXPECT_EQ(rows().back().note, 80);
    miditextform->FormClose(nullptr);
}

// "Midi Off" and mute-all reset the port and sweep every note; mute-all only for Player 1.
TEST_F(MixWindowKeys, MidiOffAndMuteAllSendTheResetAndTheSweep)
{
    mainst = mp->mf12st;
    add(mainst, 0, 60, true, 1);
    add(mainst, 4, 60, false, 1);
    mainloop = 16;
    storeplay = true;
    struct Case {
        const char *name;
        bool p2;
        bool muteall;
        int resets;
        std::vector<Bytes> bytes;
    };
    const Case cases[] = {{"Midi Off", false, false, 1, sweep()},
                          {"mute all", false, true, 1, sweep()},
                          {"mute all under Player 2", true, true, 0, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p2active = c.p2;
        mem->clearSent();
        const int before = mem->resetCount();
        if (c.muteall)
            vi->voiceinfookMouseUp(mbRight);
        else
            vi->midioffClick(nullptr);
        EXPECT_EQ(mem->resetCount() - before, c.resets);
        // The port reset's own controller messages first, then the note-off sweep.
        std::vector<Bytes> notes;
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) != 0xB0)
                notes.push_back(b);
        EXPECT_EQ(notes, c.bytes);
        p2active = false;
    }
    EXPECT_EQ(vi->m.row(mix::mainrow).colour[1], Colour::blue);
    EXPECT_TRUE(vi->Vmute);
}

// A blue Acc click under "Acc Groove" ends that channel's Acc notes, takes the Grid's undo copy
// and refills the groove times; while only paused the groove is left alone.
TEST_F(MixWindowKeys, BlueAccClickUnderAccGrooveEndsTheChannel)
{
    mainst = mp->mf12st;
    mainloop = 32;
    freelist(mp->mfsustst);
    mp->mfsustst = newnode();
    for (auto [t, n, on, ch] : {std::tuple{2, 62, true, 4}, {6, 62, false, 4}, {3, 70, true, 5}, {7, 70, false, 5}})
        add(mp->mfsustst, t, n, on, ch);
    mp->loopnums[17] = 16;
    vi->reset2Click(nullptr);
    pianoroll->accgroove->setChecked(true);
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        storeplay = playing;
        playpause = !playing;
        pianoroll->pianorollcoped = false;
        PianoGraph->tmonlyset.reset();
        PianoGraph->tmonlyset.set(9);
        vi->reset2Click(nullptr);
        if (playing)
            mp->accnotes.strike(62, 90, 4);  // the Acc sounds its channel 4 note
        mem->clearSent();
        vi->accClick(4);  // yellow -> blue
        const std::vector<Bytes> out = sent();
        std::vector<Bytes> expect;
        if (playing)
            expect.push_back(off(4, 62));
        const std::vector<Bytes> sw = sweep();
        expect.insert(expect.end(), sw.begin(), sw.end());
        EXPECT_EQ(out, expect);
        EXPECT_EQ(pianoroll->pianorollcoped, playing);
        // Playing: only channel 5 (still yellow) gives its time 3; paused: the set is untouched.
        EXPECT_EQ(PianoGraph->tmonlyset.test(3), playing);
        EXPECT_EQ(PianoGraph->tmonlyset.test(9), !playing);
    }
    pianoroll->accgroove->setChecked(false);
    storeplay = playpause = false;
}

// 'h' in "Store to Button" mode tells the help window which window to show again.
TEST_F(MixWindowKeys, HelpKeyMarksTheMixAsTheFormToReturnTo)
{
    Form1->S2->setChecked(true);
    mp->LinearStore->setChecked(false);
    HelpForm->prevform = 0;
    vi->FormKeyPress('h');
    EXPECT_EQ(HelpForm->prevform, 1);
    EXPECT_FALSE(mp->LinearStore->Checked());
    HelpForm->Hide();
    HelpForm->prevform = 0;
}

// A Main click on a bank slot finds its Assembly cell by the slot's grid and row.
TEST_F(MixWindowKeys, MainClickMarksTheAssemblyCellOfABankSlot)
{
    mainst = mp->mf12st;
    add(mainst, 0, 60, true, 2);
    add(mainst, 4, 60, false, 2);
    mainloop = 16;
    storeplay = true;
    SessionForm->Show();
    for (int tag : {3, 20, 45, 60}) {
        SCOPED_TRACE(tag);
        int g = 0, r = 0;
        ASSERT_TRUE(assembly::slotcell(tag, g, r));
        mp->buttnon = int16_t(tag);
        vi->voiceinfookClick(nullptr);
        SessionForm->SG[g]->setCells(2, r, "ON");
        vi->mainClick(2);  // blue
        EXPECT_EQ(SessionForm->SG[g]->Cells(2, r), "OFF");
        vi->mainClick(2);  // yellow
        EXPECT_EQ(SessionForm->SG[g]->Cells(2, r), "ON");
    }
    SessionForm->Hide();
}

// The Main row's boxes decide which sets a click changes, for whichever player is active:
// "Select Yellow Channels" the active player's chanset, "KB Trig Blue Channels" the keyboard's
// trigger channels (the blue ones), and without it the trigger channels follow Player 1's set.
TEST_F(MixWindowKeys, BoxCombinationsForPlayerOneOrTwo)
{
    struct Case {
        bool p2, selchans, selchans2;
        bool yellowInSet, yellowInTrig, blueInTrig;
    };
    const Case cases[] = {
        {false, false, false, false, true, true},  {false, true, false, true, true, false},
        {false, false, true, false, false, true},  {false, true, true, true, false, true},
        {true, false, false, false, true, true},   {true, true, false, true, false, false},
        {true, false, true, false, false, true},   {true, true, true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.p2 ? "Player 2" : "Player 1") + (c.selchans ? " +Select Yellow" : "") +
                     (c.selchans2 ? " +KB Trig Blue" : ""));
        const chanset32 base = mix::bit(3);
        mp->chanset = mp->chansused = base;
        zmidiplayer->chanset = zmidiplayer->chansused = base;
        PianoGraph->trigchans = base | mix::bit(6);
        vi->selchans->setChecked(c.selchans);
        vi->selchans2->setChecked(c.selchans2);
        vi->m.row(mix::mainrow).colour[6] = Colour::gray;
        p2active = c.p2;
        chanset32 &active = c.p2 ? zmidiplayer->chanset : mp->chanset;
        const chanset32 &other = c.p2 ? mp->chanset : zmidiplayer->chanset;
        vi->mainClick(6);  // yellow
        EXPECT_EQ(chanHas(active, 6), c.yellowInSet);
        EXPECT_EQ(other, base);
        EXPECT_EQ(chanHas(PianoGraph->trigchans, 6), c.yellowInTrig);
        vi->mainClick(6);  // blue
        EXPECT_FALSE(chanHas(active, 6));
        EXPECT_EQ(other, base);
        EXPECT_EQ(chanHas(PianoGraph->trigchans, 6), c.blueInTrig);
        p2active = false;
    }
    vi->selchans->setChecked(false);
    vi->selchans2->setChecked(false);
}
