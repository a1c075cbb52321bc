// MIDI input to the player: queued events to ticks, bytes and recorded rows.
#include "ChordTrig.h"
#include "SlotFixture.h"

#include "player/MidiInTake.h"
#include "player/OutsideClock.h"
#include "player2/ZPlayerUnit.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

class PlayerMidiIn : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        Form1->MidiInItemClick(0);
        Form1->DefainClick(nullptr);  // follow MIDI clock: the step divisors grow by one
        ASSERT_TRUE(Form1->Defain->Checked());
        ASSERT_EQ(mp->mainsfv, 3);
        mp->dotimer = true;
        mp->miset = 1u << 1;  // channel 1 reaches the player
        mp->midiinchans = 1u << 1;
    }
    void TearDown() override
    {
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        SlotTest::TearDown();
    }
    uint32_t ticks() const { return mp->tickcount; }
    // "Stop/Save" of Export Record into a file read back for its tempo line.
    std::string savedTempoLine()
    {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("qv-clock-tempo-" + std::to_string(::getpid()) + ".txt"))
                                     .string();
        dlg->files.push_back(path);
        miditextform->Stoprecord->Click();
        std::ifstream in(path, std::ios::binary);
        std::string line, tempo;
        while (std::getline(in, line))
            if (line.find("|Tempo") != std::string::npos)
                tempo = line;
        std::filesystem::remove(path);
        return tempo;
    }
};

TEST_F(PlayerMidiIn, QueuedEventsToTicks)
{
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> events;
        bool dotimer;
        uint32_t ticks;
    };
    const Case cases[] = {
        {"one tick per clock", {{0xF8}, {0xF8}, {0xF8}}, true, 3},
        {"no play started", {{0xF8}, {0xF8}}, false, 0},
        {"notes and other messages tick nothing", {{0xF8}, {0x90, 60, 90}, {0xB0, 7, 100}, {0x80, 60, 0}, {0xF8}}, true, 2},
        {"active sensing and song position are dropped", {{0xFE}, {0xF2, 0, 0}, {0xFA}, {0xF8}}, true, 1},
    };
    for (const Case &c : cases) {
        mp->dotimer = c.dotimer;
        const uint32_t t0 = ticks();
        for (const auto &e : c.events)
            mem->injectInput(e);
        processEvents();
        EXPECT_EQ(ticks() - t0, c.ticks) << c.what;
        EXPECT_EQ(Form1->MidiInput1->MessageCount(), 0) << c.what;
    }
}

TEST_F(PlayerMidiIn, NothingWhileNotFollowingTheClock)
{
    Form1->DefainClick(nullptr);
    ASSERT_FALSE(Form1->Defain->Checked());
    mp->Timer1->setEnabled(false);
    const uint32_t t0 = ticks();
    clocks(4);
    EXPECT_EQ(ticks(), t0);
}

TEST_F(PlayerMidiIn, AFloodDrainsWhatEachCallCountedAndStillTicksOncePerClock)
{
    const uint32_t t0 = ticks();
    for (int i = 0; i < 1500; ++i)
        mem->injectInput({0xF8});
    processEvents();
    processEvents();
    EXPECT_EQ(ticks() - t0, 1500u);
}

TEST_F(PlayerMidiIn, ClockTicksPlayTheMainLoopOneStepPerThreeClocks)
{
    playMain({{1, 60, 1}, {2, 60, 0}}, 10, 2);
    mp->mainsftim = 2;  // 3 after the first clock's tick: the step advances
    std::vector<std::vector<Bytes>> per;
    for (int i = 0; i < 7; ++i) {
        mem->clearSent();
        clocks(1);
        per.push_back(sent());
    }
    EXPECT_EQ(per, (std::vector<std::vector<Bytes>>{{}, {on(2, 60, 90)}, {}, {}, {off(2, 60)}, {}, {}}));
}

TEST_F(PlayerMidiIn, MidiInPlyrModes)
{
    mp->miplyr->setChecked(true);
    // Plain: each accepted note-on ticks once; clocks tick nothing.
    uint32_t t0 = ticks();
    clocks(5);
    send({0x90, 60, 90});
    send({0x90, 62, 90});
    send({0x80, 60, 0});
    send({0x91, 64, 90});  // channel 2 is not among the chosen ones
    EXPECT_EQ(ticks() - t0, 2u);
    EXPECT_EQ(mp->chnmidiin, 1);
    EXPECT_EQ(mp->nummidiin, 62);

    // "MI Plyr2", spin 10: after a note-on ten clocks pass, then every clock ticks.
    mp->mispin->setValue(10);
    mp->miplyrMouseUp(nullptr, mbRight, {}, 0, 0);
    ASSERT_EQ(mp->miplyr->Caption(), "MI Plyr2");
    send({0x90, 60, 90});
    t0 = ticks();
    clocks(10);
    EXPECT_EQ(ticks() - t0, 0u);
    clocks(3);
    EXPECT_EQ(ticks() - t0, 3u) << "ticks from the eleventh clock on";
    send({0x90, 60, 90});
    t0 = ticks();
    clocks(10);
    EXPECT_EQ(ticks() - t0, 0u) << "a note-on holds it again";

    // "MI Plyr3", spin 3: one tick every four clocks; a note-on does not restart the count.
    mp->mispin->setValue(3);
    mp->miplyrMouseUp(nullptr, mbRight, {}, 0, 0);
    ASSERT_EQ(mp->miplyr->Caption(), "MI Plyr3");
    send({0x90, 60, 90});  // the count starts
    std::vector<int> at;
    for (int c = 1; c <= 12; ++c) {
        const uint32_t before = ticks();
        clocks(1);
        if (ticks() != before)
            at.push_back(c);
        if (c == 6)
            send({0x90, 60, 90});
    }
    EXPECT_EQ(at, (std::vector<int>{4, 8, 12}));
    // With the middle click each note-on ticks too.
    mp->miplyrMouseUp(nullptr, mbMiddle, {}, 0, 0);
    t0 = ticks();
    send({0x90, 60, 90});
    EXPECT_EQ(ticks() - t0, 1u);
}

// Many keyboards send every key release as a note-on of velocity 0. A key struck and let go
// that way must fire each incoming-note path once, on the strike, exactly as with a 0x80
// release: one tick with "Midi In Plyr", one pattern with "Midi In Trig", one Acc step.
TEST_F(PlayerMidiIn, AReleaseSentAsVelocityZeroFiresNothing)
{
    struct Case {
        const char *what;
        std::function<void()> arm, disarm;
    };
    const Case cases[] = {
        {"Midi In Plyr", [&] { mp->miplyr->setChecked(true); }, [&] { mp->miplyr->setChecked(false); }},
        {"Midi In Trig", [&] { armChordTrig(mp); }, [&] { mp->miacc->setChecked(false); }},
        {"Acc per note",
         [&] {
             mp->keyplayingmi = true;  // lets the notes in
             mp->mispin3->setVisible(true);
             mp->accsfv = 2;
             mp->accsftim = 0;
         },
         [&] {
             mp->keyplayingmi = false;
             mp->mispin3->setVisible(false);
         }},
    };
    mp->storemidiin->setEnabled(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arm();
        struct Fired {
            uint32_t ticks, accsteps;
            std::vector<Bytes> bytes;
            bool operator==(const Fired &) const = default;
        };
        auto strike = [&](std::initializer_list<uint8_t> m) {
            const uint32_t t0 = ticks(), a0 = mp->accpunchcalls;
            mem->clearSent();
            send(m);
            return Fired{ticks() - t0, mp->accpunchcalls - a0, sent()};
        };
        const Fired nothing{0, 0, {}};
        EXPECT_NE(strike({0x90, 50, 90}), nothing) << "the strike fires";
        EXPECT_TRUE(mp->midiinon);
        EXPECT_EQ(mp->storemidiin->Font().Style(), TFontStyles{fsItalic});
        EXPECT_EQ(strike({0x80, 50, 64}), nothing);
        const Fired second = strike({0x90, 50, 90});
        EXPECT_EQ(strike({0x90, 50, 0}), nothing) << "released as velocity 0: a release";
        EXPECT_FALSE(mp->midiinon);
        EXPECT_EQ(strike({0x90, 50, 90}), second) << "the next strike as after a 0x80 release";
        strike({0x90, 50, 0});
        EXPECT_EQ(mp->storemidiin->Font().Style(), TFontStyles{}) << "the Midi In caption turns plain";
        c.disarm();
    }
    mp->storemidiin->setEnabled(false);
}

TEST_F(PlayerMidiIn, MidiInTrigCounterModes)
{
    mp->miacc->setChecked(true);
    mp->miSpin2->setValue(3);
    struct Case {
        int rightClicks;
        std::vector<bool> gate;  // mitrignatvar2 after clocks 1..8 following a note-on
    };
    const Case cases[] = {
        {1, {false, false, true, true, true, true, true, true}},     // "MI Trig2"
        {2, {false, false, true, false, false, false, true, false}},  // "MI Trig3": one in 4
    };
    for (const Case &c : cases) {
        mp->miacc->setChecked(false);
        mp->miacc->setChecked(true);
        for (int i = 0; i < c.rightClicks; ++i)
            mp->miaccMouseUp(nullptr, mbRight, {}, 0, 0);
        send({0x90, 60, 90});
        std::vector<bool> got;
        for (int i = 0; i < 8; ++i) {
            clocks(1);
            got.push_back(mp->mitrignatvar2);
        }
        EXPECT_EQ(got, c.gate) << mp->miacc->Caption();
    }
}

TEST_F(PlayerMidiIn, ChannelFilterAcceptsChannelSixteen)
{
    mp->miplyr->setChecked(true);
    mp->miset = 1u << 16;
    const uint32_t t0 = ticks();
    send({0x9F, 40, 90});
    EXPECT_EQ(mp->chnmidiin, 16);
    send({0x90, 41, 90});  // channel 1 no longer chosen
    EXPECT_EQ(mp->chnmidiin, 16);
    EXPECT_EQ(mp->nummidiin, 40);
    send({0x9F, 100, 90});  // outside 21..99
    EXPECT_EQ(mp->nummidiin, 40);
    EXPECT_EQ(ticks() - t0, 1u);
}

TEST_F(PlayerMidiIn, Keybd3LightsTheKeysOfTheIncomingNote)
{
    mp->keyplaying->setChecked(true);
    mp->keyplaying->setCaption("Keybd3");
    mp->keyplayingmi = true;
    // The note of pitch class p, slot s in the voicing table.
    const int p = 3, s = 4;
    const int note = LayoutForm->plonums[p][s].note;
    ASSERT_GE(note, 21);
    ASSERT_LE(note, 99);
    keypos[5]->shown[3] = true;  // another key: no longer shown
    send({0x90, uint8_t(note), 90});
    EXPECT_TRUE(keypos[p]->shown[s]);
    EXPECT_TRUE(keypos[p]->marked[s]);
    EXPECT_FALSE(keypos[5]->shown[3]);
    EXPECT_TRUE(pcHas(mp->accumset, p));
    EXPECT_TRUE(mp->kb2go);
    // The keyboard's octave shift moves the match.
    PianoGraph->moct = 12;
    send({0x90, uint8_t(note), 90});
    EXPECT_FALSE(keypos[p]->shown[s]);
}

TEST_F(PlayerMidiIn, NotesRecordedWhileStoringWithMidiIn)
{
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    mp->startmidiin = true;
    mp->dotimer = false;  // storing without a play: the ticks' own count stays out
    miditextform->FormCreate();  // an empty recording list
    posbar = 1;
    posbeat = 2;
    postick = 24;
    clocks(2);  // nothing plays: the input clock counts the clocks
    EXPECT_EQ(mp->ctime, 2);
    EXPECT_EQ(miditextform->timercnt, 0) << "the recording clock counts steps of mainsfv clocks";
    send({0x90, 60, 0});    // velocity 0: a release, an "off" entry
    send({0x90, 62, 90});   // a second message in the same clock: an "on" entry as struck
    clocks(1);
    EXPECT_EQ(miditextform->timercnt, 1);
    send({0x90, 64, 10});   // velocity outside 21..139: 96
    send({0x80, 62, 0});
    send({0x90, 10, 90});   // outside 21..99: not recorded
    send({0x99, 40, 90});   // channel 10: recorded, not in midinset
    struct R {
        int note, chan, vol;
        bool on;
        unsigned time;
        bool operator==(const R &) const = default;
    };
    std::vector<R> got;
    for (recpointer p = miditextform->mr1st; p && p->link; p = p->link) {
        got.push_back({p->midinum, p->midichan, p->vol, p->midion, p->miditime});
        EXPECT_EQ(p->midinote, 13);
        EXPECT_TRUE(p->match);
        EXPECT_EQ(p->midij, 2);
        EXPECT_EQ(p->midik, 24);
    }
    const std::vector<R> want{{60, 1, 0, false, 2}, {62, 1, 90, true, 2}, {64, 1, 96, true, 3},
                              {62, 1, 0, false, 3}, {40, 10, 90, true, 3}};
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << i << ": " << got[i].note << " ch" << got[i].chan << " v" << got[i].vol
                                       << " " << got[i].on << " t" << got[i].time;
    EXPECT_TRUE(mp->midinset.has(60));
    EXPECT_TRUE(mp->midinset.has(64));
    EXPECT_FALSE(mp->midinset.has(40));
    mp->storemidiin->setChecked(false);
    mp->storemidiin->setEnabled(false);
}

TEST_F(PlayerMidiIn, IncomingNoteTriggersTheChordOnAnotherChannel)
{
    // Chord mode of the keyboard's on-point Trig: each note of the pattern, each releasing the
    // note sounded before it (not a slot number).
    armChordTrig(mp);
    mem->clearSent();
    send({0x90, 50, 90});
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(5, 60, 70), off(5, 60), on(5, 67, 70)}));
    // A note on the trigger's own channel triggers nothing.
    mem->clearSent();
    PianoGraph->holdchn = 1;
    send({0x90, 50, 90});
    EXPECT_TRUE(sent().empty());
}

}  // namespace

namespace {

// The Trig's counter walks with the incoming notes whether or not a loop has played: with
// "Slow" 2 every second note fires, at start-up (no Main loop yet, its length -1) as after a
// loop of 16 steps has played.
TEST_F(PlayerMidiIn, TheTrigCounterWalksBeforeTheFirstPlay)
{
    for (int32_t loop : {16, -1}) {
        SCOPED_TRACE(loop);
        armChordTrig(mp);
        PianoGraph->trigslow = 2;
        mainloop = loop;
        mp->mtimercntrep = 1;
        std::vector<int> fired;
        for (int k = 1; k <= 6; ++k) {
            mem->clearSent();
            send({0x90, 50, 90});
            send({0x80, 50, 0});
            if (!sent().empty())
                fired.push_back(k);
        }
        EXPECT_EQ(fired, (std::vector<int>{1, 3, 5}));
    }
    mp->miacc->setChecked(false);
}

TEST_F(PlayerMidiIn, TriggerSearchStopsAfterOneCycleOfEmptySlots)
{
    PianoGraph->onptchan->setChecked(true);
    PianoGraph->onpointing = true;
    PianoGraph->gotrigaccf = true;  // walk the slots for the next live note
    PianoGraph->trigaccf = false;
    PianoGraph->holdchn = 5;
    PianoGraph->onpt.fill(20);      // no slot holds a note above 30
    mp->miacc->setChecked(true);
    mainloop = 16;
    mem->clearSent();
    send({0x90, 50, 90});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mp->nummidiin, 50);
}

TEST_F(PlayerMidiIn, MidiOffAndResetMidiIn)
{
    LayoutForm->NoteOn(70, 90, 2);
    mem->clearSent();
    mp->midioffbutClick(nullptr);
    const auto afterOff = sent();
    EXPECT_FALSE(afterOff.empty());
    EXPECT_NE(std::find(afterOff.begin(), afterOff.end(), Bytes{0xB1, 123, 0}), afterOff.end());
    // Reset Midi In restarts the input only while following the clock with a loop playing.
    clocks(0);
    mem->injectInput({0xF8});
    mp->dotimer = false;
    mp->resetmiMouseDown(nullptr, mbLeft, {}, 0, 0);  // nothing plays: left alone
    EXPECT_EQ(Form1->MidiInput1->MessageCount(), 1);
    storeplay = true;
    mp->resetmiMouseDown(nullptr, mbLeft, {}, 0, 0);
    EXPECT_EQ(Form1->MidiInput1->State(), misOpen);
    EXPECT_EQ(Form1->MidiInput1->MessageCount(), 0) << "the restart empties the queue";
    storeplay = false;
}

}  // namespace

namespace {

// On the player's own timer ("Receive Midi Clock " unchecked) the input still reaches the
// player while it stores, triggers or feeds the arpeggiators; otherwise what arrives is
// dropped, so an old note never records or sounds when one of them starts later.
class PlayerMidiInOnTimer : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        Form1->MidiInItemClick(0);
        ASSERT_FALSE(Form1->Defain->Checked());
        mp->miset = 1u << 1;
        miditextform->FormCreate();  // an empty recording list
    }
    void TearDown() override
    {
        mp->storemidiin->setChecked(false);
        mp->storemidiin->setEnabled(false);
        SlotTest::TearDown();
    }
    void send(std::initializer_list<uint8_t> m)
    {
        mem->injectInput(m);
        processEvents();
    }
};

TEST_F(PlayerMidiInOnTimer, StoringTrigAndLpArpsTakeTheQueueOthersDropIt)
{
    struct Case {
        const char *what;
        bool Tmidiplayer::*flag;
        int seen;                 // nummidiin afterwards
        std::vector<Row> rows;    // the recording list afterwards
    };
    const std::vector<Case> cases = {
        {"nothing takes notes", nullptr, 0, {}},
        {"Midi In Trig", &Tmidiplayer::midiintrig, 61, {}},
        {"Lp arps", &Tmidiplayer::lpmidiinarps, 61, {}},
        {"storing with Midi In", &Tmidiplayer::startmidiin, 0, {{61, 1, 90, true, 0, 13}}},
    };
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        miditextform->FormCreate();
        midiintakestart(*mp);
        mp->nummidiin = 0;
        if (c.flag)
            mp->*c.flag = true;
        send({0x90, 61, 90});
        EXPECT_EQ(Form1->MidiInput1->MessageCount(), 0) << "never left to fill the queue";
        EXPECT_EQ(mp->nummidiin, c.seen);
        EXPECT_EQ(rows(), c.rows);
        if (c.flag)
            mp->*c.flag = false;
    }
    // What arrived while nothing listened does not come back when a take starts.
    mp->startmidiin = false;
    send({0x90, 64, 90});
    miditextform->FormCreate();
    midiintakestart(*mp);
    mp->startmidiin = true;
    send({0x90, 65, 90});
    EXPECT_EQ(rows(), (std::vector<Row>{{65, 1, 90, true, 0, 13}}));
    mp->startmidiin = false;
}

// A take from MIDI input on the timer, as a musician makes it: "Store Real Time" and
// "Midi In" checked, a store button, notes between the ticks, "Stop SRT". The timer keeps
// running for the take's clock, and the slot holds every note in order at its own step.
TEST_F(PlayerMidiInOnTimer, ATakeOnTheTimerRecordsEveryNoteIntoItsSlot)
{
    mp->LinearStore->setChecked(true);
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    mp->storebuts[3]->Click();
    ASSERT_TRUE(mp->startmidiin);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the take's clock runs on the ticks";
    mp->Timer1->setEnabled(false);  // the test gives the ticks itself
    const int notes[] = {60, 64, 67, 72};
    for (int n : notes) {
        send({0x90, uint8_t(n), 90});
        tick(4);  // two steps of the recording clock (mainsfv 2)
        send({0x80, uint8_t(n), 0});
        tick(4);
    }
    mp->StopStoringClick(mp->StopStoring);
    EXPECT_FALSE(mp->startmidiin);
    std::vector<Ev> ons;
    for (midifpointer c = mp->slothead(3); c && c->link; c = c->link)
        if (c->midion)
            ons.push_back({int(c->miditime), c->midinum, true, c->midichan, c->vol});
    EXPECT_EQ(ons, (std::vector<Ev>{{0, 60, true}, {4, 64, true}, {8, 67, true}, {12, 72, true}}));
    mp->Timer1->setEnabled(false);
}

// An overdub: a take from MIDI input while a loop plays. "Stop SRT" leaves the loop playing
// on its clock, the loop's note that sounds at that moment ends on its own step, and the slot
// holds the loop's notes and the played one.
TEST_F(PlayerMidiInOnTimer, AnOverdubLeavesTheLoopPlaying)
{
    mp->mainsfv = 1;
    putslot(1, {{1, 60, true, 2}, {3, 60, false, 2, 0}, {5, 62, true, 2}, {7, 62, false, 2, 0}}, 8);
    mp->playbuts[1]->Click();
    ASSERT_TRUE(storeplay);
    mp->LinearStore->setChecked(true);
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    mp->storebuts[2]->Click();
    ASSERT_TRUE(mp->startmidiin);
    ASSERT_TRUE(mp->Timer1->Enabled());
    mp->Timer1->setEnabled(false);  // the test gives the ticks itself
    const uint16_t start = mp->mtimercnt;
    tick(2);
    send({0x90, 72, 100});
    tick(2);
    send({0x80, 72, 0});
    while (mp->mtimercnt != 6)  // the loop's 62 sounds
        tick();
    ASSERT_TRUE(chanon[2].has(62));
    mp->Timer1->setEnabled(true);
    mp->StopStoring->Click();
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the loop keeps its clock";
    mp->Timer1->setEnabled(false);
    EXPECT_TRUE(storeplay);
    EXPECT_FALSE(mp->startmidiin);
    mem->clearSent();
    std::vector<Bytes> got;
    for (int k = 0; k < 20 && got.size() < 4; ++k) {
        tick();
        for (const Bytes &b : sent())
            if (b.size() == 3 && (b[0] & 0xE0) == 0x80)
                got.push_back(b);
        mem->clearSent();
    }
    EXPECT_EQ(got, (std::vector<Bytes>{off(2, 62), on(2, 60, 90), off(2, 60), on(2, 62, 90)})) << "from " << start;
    std::vector<int> notes;
    for (midifpointer c = mp->slothead(2); c && c->link; c = c->link)
        if (c->midion)
            notes.push_back(c->midinum);
    EXPECT_NE(std::find(notes.begin(), notes.end(), 72), notes.end()) << "the played note is in the take";
    EXPECT_NE(std::find(notes.begin(), notes.end(), 62), notes.end()) << "so is the loop";
    mp->stopstoreplayClick(mp->stopstoreplay);
}

// Ticking "Receive Midi Clock " while a loop plays on the timer stops the timer until the first
// clock: what sounds is released there and then (the loop's note and whatever else the port
// holds), not left ringing until a clock Start or an untick. With the timer not running nothing
// sounds and nothing is sent.
TEST_F(PlayerMidiInOnTimer, TickingTheClockItemReleasesWhatTheTimerSounded)
{
    struct Case {
        const char *what;
        bool playing;
        std::vector<Bytes> released;  // note-offs sent by the tick of the item
    };
    const Case cases[] = {
        {"a loop plays", true, {off(2, 60), off(3, 70)}},
        {"nothing plays", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.playing) {
            playMain({{1, 60, 1}, {6, 60, 0}}, 12, 2);
            mp->Timer1->setEnabled(true);
            while (!chanon[2].has(60))
                tick();
            LayoutForm->NoteOn(70, 80, 3);  // an arpeggiator's or the keyboard's note
        }
        mem->clearSent();
        Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());
        EXPECT_FALSE(mp->Timer1->Enabled());
        std::vector<Bytes> offs;
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x80)
                offs.push_back(b);
        EXPECT_EQ(offs, c.released);
        if (c.playing)
            EXPECT_TRUE(chanon[2].empty());
        Form1->DefainClick(nullptr);
        mp->Timer1->setEnabled(false);
        mp->stopstoreplayClick(mp->stopstoreplay);
    }
}

TEST_F(PlayerMidiInOnTimer, MidiInTrigFiresThePatternWithoutMidiClock)
{
    armChordTrig(mp);
    ASSERT_TRUE(mp->midiintrig);
    mem->clearSent();
    send({0x90, 50, 90});
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(5, 60, 70), off(5, 60), on(5, 67, 70)}));
    mp->miacc->setChecked(false);
}

// A phrase played under MIDI clock comes back with the spacing it was played with, whatever
// ran before the take: right after Player 1 opened (its tick runs on every clock) and after a
// Stop (no tick runs while storing).
TEST_F(PlayerMidiIn, ATakeOnMidiClockPlaysBackWithItsPlayedSpacing)
{
    mp->midiinchans = 0;
    for (bool afterStop : {false, true}) {
        SCOPED_TRACE(afterStop ? "after a Stop" : "right after opening Player 1");
        if (afterStop) {
            mp->stopstoreplayClick(mp->stopstoreplay);
            ASSERT_FALSE(mp->dotimer);
        } else {
            mp->dotimer = true;
        }
        mp->LinearStore->setChecked(true);
        mp->storemidiin->setEnabled(true);
        mp->storemidiin->setChecked(true);
        mp->storebuts[2]->Click();
        ASSERT_TRUE(mp->startmidiin);
        // Four notes an eighth apart (12 clocks), each held 6 clocks; the first is struck before
        // the first clock arrives.
        const int notes[] = {60, 62, 64, 65};
        for (int n : notes) {
            send({0x90, uint8_t(n), 90});
            clocks(6);
            send({0x80, uint8_t(n), 0});
            clocks(6);
        }
        mp->StopStoringClick(mp->StopStoring);
        ASSERT_TRUE(mp->slotsaved(2));
        std::vector<int> stored;
        for (midifpointer c = mp->slothead(2); c && c->link; c = c->link)
            if (c->midion)
                stored.push_back(int(c->miditime));
        EXPECT_EQ(stored, (std::vector<int>{0, 4, 8, 12}));

        // The control layer's order for a button: press, the widget's click, then the release.
        mp->playbuts[2]->doMouseDown(mbLeft, {}, 5, 5);
        mp->playbuts[2]->Click();
        mp->playbuts[2]->doMouseUp(mbLeft, {}, 5, 5);
        std::vector<int> at;  // the clock of each note-on the loop sends
        for (int k = 1; k <= 48; ++k) {
            mem->clearSent();
            clocks(1);
            for (const Bytes &b : sent())
                if (b.size() == 3 && b[0] == 0x90 && b[2] > 0)
                    at.push_back(k);
        }
        ASSERT_GE(at.size(), 4u);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ(at[i] - at[i - 1], 12) << "note " << i;
        mp->stopstoreplayClick(mp->stopstoreplay);
        mp->storemidiin->setChecked(false);
    }
}

// A chord struck, released and struck again at once (the release of one note sent as a
// note-on of velocity 0, as many keyboards do): the take keeps every strike and release at
// its own clock, and plays back every note of both chords.
TEST_F(PlayerMidiIn, ATakeKeepsAChordStruckTwice)
{
    mp->midiinchans = 0;
    mp->LinearStore->setChecked(true);
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    mp->storebuts[2]->Click();
    ASSERT_TRUE(mp->startmidiin);
    const uint8_t chord[] = {60, 64, 67}, vel[] = {90, 80, 70};
    for (int k = 0; k < 3; ++k)
        send({0x90, chord[k], vel[k]});
    clocks(6);
    for (uint8_t n : chord)
        send({0x80, n, 0});
    clocks(1);
    for (int k = 0; k < 3; ++k)
        send({0x90, chord[k], uint8_t(vel[k] - 10)});
    clocks(6);
    send({0x80, 60, 0});
    send({0x80, 64, 0});
    send({0x90, 67, 0});
    clocks(5);
    std::vector<Ev> rows;
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        rows.push_back({int(r->miditime), r->midinum, r->midion, r->midichan, r->vol});
    const std::vector<Ev> played{{0, 60, true, 1, 90},  {0, 64, true, 1, 80},  {0, 67, true, 1, 70},
                                 {6, 60, false, 1, 0},  {6, 64, false, 1, 0},  {6, 67, false, 1, 0},
                                 {7, 60, true, 1, 80},  {7, 64, true, 1, 70},  {7, 67, true, 1, 60},
                                 {13, 60, false, 1, 0}, {13, 64, false, 1, 0}, {13, 67, false, 1, 0}};
    EXPECT_EQ(rows, played);
    mp->StopStoringClick(mp->StopStoring);
    // Onto steps of three clocks: the release and the second strike share step 2.
    const std::vector<Ev> stored{{0, 60, true, 1, 90}, {0, 64, true, 1, 80}, {0, 67, true, 1, 70},
                                 {2, 60, false, 1, 0}, {2, 64, false, 1, 0}, {2, 67, false, 1, 0},
                                 {2, 60, true, 1, 80}, {2, 64, true, 1, 70}, {2, 67, true, 1, 60},
                                 {4, 60, false, 1, 0}, {4, 64, false, 1, 0}, {4, 67, false, 1, 0}};
    EXPECT_EQ(events(mp->slothead(2)), stored);
    EXPECT_EQ(mp->loopnums[2], 4);

    mp->playbuts[2]->doMouseDown(mbLeft, {}, 5, 5);
    mp->playbuts[2]->Click();
    mp->playbuts[2]->doMouseUp(mbLeft, {}, 5, 5);
    mem->clearSent();
    clocks(15);  // one pass of five steps
    std::vector<Bytes> notes;
    for (const Bytes &b : sent())
        if (b.size() == 3 && (b[0] & 0xE0) == 0x80)
            notes.push_back(b);
    const std::vector<Bytes> want{on(1, 60, 90), on(1, 64, 80), on(1, 67, 70), off(1, 60), off(1, 64), off(1, 67),
                                  on(1, 60, 80), on(1, 64, 70), on(1, 67, 60), off(1, 60), off(1, 64), off(1, 67)};
    EXPECT_EQ(notes, want);
    mp->stopstoreplayClick(mp->stopstoreplay);
    mp->storemidiin->setChecked(false);
}

// The first take after a device is chosen, as a musician makes it: a sequencer's clock comes
// through a connection made to the input port from outside, the keyboard is the chosen device.
// Every chord keeps its notes, each at its own step (three clocks a step): the device choice
// leaves the clock's connection in place, so the take's clock counts from the store press.
TEST_F(PlayerMidiIn, TheFirstTakeAfterADeviceChoiceKeepsEveryChordAtItsTime)
{
    mp->midiinchans = 0;
    mem->setInputDevices({"Memory In 0", "Keys"});
    ASSERT_TRUE(mem->connectInputPort("Sequencer:clock"));
    Form1->PortMenuPopup();  // the menu opens: its items are the devices listed now
    Form1->MidiInItemClick(1);
    mp->LinearStore->setChecked(true);
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    mp->storebuts[2]->Click();
    ASSERT_TRUE(mp->startmidiin);
    // Clock by clock: what the keyboard plays before each clock.
    const std::map<int, std::vector<std::vector<uint8_t>>> played{
        {0, {{0x90, 60, 90}, {0x90, 64, 80}, {0x90, 67, 70}}},
        {9, {{0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0}}},
        {12, {{0x90, 62, 90}, {0x90, 65, 80}, {0x90, 69, 70}}},
        {18, {{0x80, 62, 0}, {0x80, 65, 0}, {0x90, 69, 0}}},
    };
    for (int c = 0; c < 21; ++c) {
        if (auto it = played.find(c); it != played.end())
            for (const auto &m : it->second)
                ASSERT_TRUE(mem->injectInputFrom("Keys", {m[0], m[1], m[2]}));
        mem->injectInputFrom("Sequencer:clock", {0xF8});  // heard only while connected
        processEvents();
    }
    mp->StopStoringClick(mp->StopStoring);
    ASSERT_TRUE(mp->slotsaved(2));
    const std::vector<Ev> stored{{0, 60, true, 1, 90}, {0, 64, true, 1, 80}, {0, 67, true, 1, 70},
                                 {3, 60, false, 1, 0}, {3, 64, false, 1, 0}, {3, 67, false, 1, 0},
                                 {4, 62, true, 1, 90}, {4, 65, true, 1, 80}, {4, 69, true, 1, 70},
                                 {6, 62, false, 1, 0}, {6, 65, false, 1, 0}, {6, 69, false, 1, 0}};
    EXPECT_EQ(events(mp->slothead(2)), stored);
    mp->storemidiin->setChecked(false);
    mem->setInputDevices({"Memory In 0"});
}

// A recording made under an outside clock is exported at the clock's tempo, as the input
// stamped its messages: 25 ms a clock is 100 BPM, here read back from the file's tempo line.
TEST_F(PlayerMidiIn, AnExportUnderMidiClockTakesTheClocksTempo)
{
    miditextform->StartresetClick(nullptr);
    ASSERT_TRUE(miditextform->recording());
    mp->dotimer = true;
    for (uint32_t k = 0; k < 96; ++k) {
        mem->injectInputAt(1000 + 25 * k, {0xF8});
        processEvents();
    }
    EXPECT_EQ(savedTempoLine(), "\t    |Tempo\t | BPM=100   | micros\\quarter=600000");
}

// Recorded under an outside clock with nothing playing (after a Stop): the clock still moves the
// recording's song position, a beat every 24 clocks, so each note struck is recorded at its own
// time, and the export's tempo is the clock's. Here the keyboard's Trig, fired by MIDI input,
// sounds a note at every incoming note.
TEST_F(PlayerMidiIn, ARecordingWithNothingPlayingKeepsItsTimesUnderMidiClock)
{
    mp->stopstoreplayClick(mp->stopstoreplay);
    ASSERT_FALSE(mp->dotimer);
    armChordTrig(mp);
    PianoGraph->onpt.fill(0);
    PianoGraph->onpt[2] = 60;
    miditextform->StartresetClick(nullptr);
    ASSERT_TRUE(miditextform->recording());
    uint32_t at = 1000;
    for (int beat = 0; beat < 4; ++beat) {
        mem->injectInputAt(at, {0x90, 50, 90});
        processEvents();
        for (int k = 0; k < 24; ++k) {
            mem->injectInputAt(at += 25, {0xF8});
            processEvents();
        }
    }
    std::vector<std::pair<int, int>> ons;  // bar and beat of each recorded strike
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        if (r->midion) {
            ons.emplace_back(r->midii, r->midij);
            EXPECT_EQ(r->midik, 0);
        }
    EXPECT_EQ(ons, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(savedTempoLine(), "\t    |Tempo\t | BPM=100   | micros\\quarter=600000");
    mp->miacc->setChecked(false);
}

// Recorded on the player's own timer with nothing playing, the keyboard's Trig fired by MIDI input
// on each beat strikes 60 and releases it at once, then 67 until the next strike: every 67 is
// exported with its length (the recording's clock counts only while a loop plays or a take runs,
// but the song position moves on; and each 67 released where the next is struck is a note of its
// own), while each 60, of no length, is left out. Opened again, the file plays each 67 at its beat.
TEST_F(PlayerMidiIn, ATrigRecordingWithNothingPlayingExportsEveryNote)
{
    Form1->DefainClick(nullptr);  // the player's own timer
    ASSERT_FALSE(Form1->Defain->Checked());
    mp->stopstoreplayClick(mp->stopstoreplay);
    armChordTrig(mp);
    miditextform->StartresetClick(nullptr);
    mp->Timer1->setEnabled(false);  // the test runs the ticks
    for (int beat = 0; beat < 4; ++beat) {
        send({0x90, 50, 90});
        send({0x80, 50, 0});
        tick(16);  // eight steps of 24 position ticks: one beat
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv-trig-take-" + std::to_string(::getpid()) + ".txt")).string();
    dlg->files.push_back(path);
    miditextform->Stoprecord->Click();
    dlg->files.push_back(path);
    mp->OpenfileClick(nullptr);
    std::filesystem::remove(path);
    std::vector<std::tuple<int32_t, bool, int>> got;  // song position, on, note
    for (midifpointer n = mp->mf1st; n && n->link; n = n->link)
        if (n->midichan == 5)
            got.emplace_back(n->miditime, n->midion, n->midinum);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::tuple<int32_t, bool, int>>{{11000, true, 67},
                                                               {12000, false, 67},
                                                               {12000, true, 67},
                                                               {13000, false, 67},
                                                               {13000, true, 67},
                                                               {14000, false, 67},
                                                               {14000, true, 67},
                                                               {21000, false, 67}}));
    freelist(mp->mf1st);
    mp->mf1st = mp->mf1c = mp->mf1n = newlist();
    mp->miacc->setChecked(false);
    PianoGraph->onptchan->setChecked(false);
}

// Paused under an outside clock, the imported file and a recording hold their song position as
// on the player's own timer, which Pause stops: the clocks that come meanwhile move nothing, and
// Resume goes on from where Pause held it.
TEST_F(PlayerMidiIn, PauseHoldsTheSongPositionUnderMidiClock)
{
    struct Case {
        const char *name;
        std::function<void()> start, pauseorresume, end;
    };
    const Case cases[] = {
        {"the imported file",
         [&] {
             mp->Playfile->setCaption("Play");
             mp->PlayfileClick(mp->Playfile);
         },
         [&] { mp->PlayfileClick(mp->Playfile); },
         [&] { mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0); }},
        {"a recording", [&] { miditextform->StartresetClick(nullptr); },
         [&] { miditextform->Pauserecord->Click(); }, [&] { miditextform->FormClose(nullptr); }},
    };
    const auto position = [] { return posbar * 10000 + posbeat * 1000 + postick; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putslot(2, {{1, 60, true}, {90, 60, false}}, 96);
        // A loop plays beside it: the play button's release lets the clock tick the player.
        mp->playbuts[2]->doMouseDown(mbLeft, {}, 5, 5);
        mp->playbuts[2]->Click();
        mp->playbuts[2]->doMouseUp(mbLeft, {}, 5, 5);
        ASSERT_TRUE(mp->dotimer);
        c.start();
        clocks(48);
        c.pauseorresume();  // Pause
        const int32_t held = position();
        clocks(48);
        EXPECT_EQ(position(), held);
        c.pauseorresume();  // Resume
        clocks(24);         // eight steps of 24 position ticks: one beat
        EXPECT_EQ(position(), held + 1000);
        c.end();
        mp->stopstoreplay->Click();
    }
}

// MIDI Stop releases what the program sounds: the loop's notes and whatever else the port
// holds; the loop keeps its position for Continue, and Start goes back to the loop's start.
TEST_F(PlayerMidiIn, MidiStopReleasesWhatSoundsStartGoesBackToTheStart)
{
    mp->midiinchans = 0;
    playMain({{1, 60, 1}, {6, 60, 0}, {7, 62, 1}}, 12, 2);
    mp->mainsftim = 2;
    clocks(4);  // the loop's note 60 sounds on channel 2
    ASSERT_TRUE(chanon[2].has(60));
    LayoutForm->NoteOn(70, 80, 3);  // an arpeggiator's or the keyboard's note
    const uint16_t pos = mp->mtimercnt;
    mem->clearSent();
    const int resets = mem->resetCount();
    send({0xFC});
    const auto got = sent();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), off(2, 60)) << "the loop's note first";
    EXPECT_NE(std::find(got.begin(), got.end(), off(3, 70)), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), (Bytes{0xB2, 123, 0})), got.end());
    EXPECT_EQ(mem->resetCount(), resets + 1);
    EXPECT_TRUE(chanon[2].empty());
    EXPECT_EQ(mp->mtimercnt, pos) << "the loop keeps its position";
    EXPECT_FALSE(outsideclock.watch->Enabled()) << "nothing left for the watch to release";
    // A source that goes on sending its clock while stopped moves nothing.
    mem->clearSent();
    clocks(9);
    EXPECT_EQ(sent(), (std::vector<Bytes>{}));
    EXPECT_EQ(mp->mtimercnt, pos);
    send({0xFB});  // Continue
    EXPECT_EQ(mp->mtimercnt, pos);
    clocks(3);
    EXPECT_EQ(mp->mtimercnt, uint16_t(pos + 1)) << "Continue goes on from there, one step per three clocks";
    send({0xFA});  // Start
    EXPECT_EQ(mp->mtimercnt, 0);
    mem->clearSent();
    clocks(1);
    EXPECT_EQ(sent(), (std::vector<Bytes>{})) << "step 0 holds nothing";
    clocks(3);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 60, 90)})) << "step 1 again after one step";
}

// A clock that ends without a Stop (a sequencer stopped without sending one, a cable pulled):
// the watch finds no clock message in a whole interval and releases what sounds, once; the
// loop keeps its position and the clock coming back goes on from there.
TEST_F(PlayerMidiIn, AClockThatEndsReleasesWhatSounds)
{
    mp->midiinchans = 0;
    playMain({{1, 60, 1}, {6, 60, 0}, {7, 62, 1}}, 12, 2);
    mp->mainsftim = 2;
    clocks(4);
    ASSERT_TRUE(chanon[2].has(60));
    ASSERT_NE(outsideclock.watch, nullptr);
    EXPECT_TRUE(outsideclock.watch->Enabled()) << "the clock arms the watch";
    LayoutForm->NoteOn(70, 80, 3);
    const uint16_t pos = mp->mtimercnt;
    mem->clearSent();
    const int resets = mem->resetCount();
    outsideclock.watch->fire();  // clocks came during this interval
    EXPECT_EQ(sent(), (std::vector<Bytes>{}));
    outsideclock.watch->fire();  // none during the next
    const auto got = sent();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), off(2, 60)) << "the loop's note first";
    EXPECT_NE(std::find(got.begin(), got.end(), off(3, 70)), got.end());
    EXPECT_EQ(mem->resetCount(), resets + 1);
    EXPECT_TRUE(chanon[2].empty());
    EXPECT_FALSE(outsideclock.watch->Enabled()) << "released once";
    EXPECT_EQ(mp->mtimercnt, pos);
    clocks(3);
    EXPECT_TRUE(outsideclock.watch->Enabled());
    EXPECT_EQ(mp->mtimercnt, uint16_t(pos + 1)) << "the clock coming back goes on from there";
    // Not following the clock any more: the watch has nothing to release.
    Form1->DefainClick(nullptr);
    EXPECT_FALSE(outsideclock.watch->Enabled());
    Form1->DefainClick(nullptr);
}

// After Player 2's take from MIDI input ends, its playing loop keeps the clock: the end of the
// take unchecks Player 1's "Midi In", which must not hand the tick back to Player 1.
TEST_F(PlayerMidiIn, Player2KeepsTheClockWhenItsMidiInputTakeEnds)
{
    Form1->DefainClick(nullptr);  // on the player's own timer
    ASSERT_FALSE(Form1->Defain->Checked());
    playMain({{1, 60, 1}, {2, 60, 0}}, 8, 2);
    p2active = p2play = true;
    mp->Timer1->setEnabled(true);
    mp->storemidiin->setEnabled(true);
    mp->storemidiin->setChecked(true);
    EXPECT_FALSE(p2active) << "checking Midi In readies a Player 1 take";
    p2active = true;
    mp->startmidiin = true;
    miditextform->FormCreate();
    send({0x90, 60, 90});
    zmidiplayer->StopStoringClick(nullptr);
    EXPECT_FALSE(mp->storemidiin->Checked());
    EXPECT_TRUE(p2active) << "Player 2 keeps the tick";
    EXPECT_TRUE(mp->Timer1->Enabled()) << "and the clock its loop runs on";
    const uint32_t p2 = mp->player2ticks;
    tick(1);
    EXPECT_EQ(mp->player2ticks, p2 + 1);
    mp->Timer1->setEnabled(false);
    mp->storemidiin->setEnabled(false);
    p2active = p2play = false;
    Form1->DefainClick(nullptr);
}

}  // namespace
