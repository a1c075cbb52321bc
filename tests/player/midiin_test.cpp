// MIDI input to the player: queued events to ticks, bytes and recorded rows.
#include "PlayerFixture.h"

namespace {

class PlayerMidiIn : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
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
        PlayerTest::TearDown();
    }
    void clocks(int n)
    {
        for (int i = 0; i < n; ++i)
            mem->injectInput({0xF8});
        processEvents();
    }
    void send(std::initializer_list<uint8_t> m)
    {
        mem->injectInput(m);
        processEvents();
    }
    uint32_t ticks() const { return mp->tickcount; }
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
    // Plain: each accepted note-on (velocity 0 too) ticks once; clocks tick nothing.
    uint32_t t0 = ticks();
    clocks(5);
    send({0x90, 60, 90});
    send({0x90, 62, 0});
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
    clocks(2);  // nothing plays: the recording clock counts the clocks
    EXPECT_EQ(mp->ctime, 2);
    EXPECT_EQ(miditextform->timercnt, 2);
    send({0x90, 60, 0});    // velocity 0 counts as a note-on, recorded with 96
    send({0x90, 62, 90});   // a second note-on in the same clock: an "off" entry
    clocks(1);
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
    const std::vector<R> want{{60, 1, 96, true, 2}, {62, 1, 0, false, 2}, {64, 1, 96, true, 3},
                              {62, 1, 0, false, 3}, {40, 10, 0, false, 3}};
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
    PianoGraph->onptchan->setChecked(true);
    PianoGraph->onpointing = true;
    PianoGraph->trigaccf = false;
    PianoGraph->holdchn = 5;
    PianoGraph->trigslow = 1;
    PianoGraph->trigslowrem = 0;
    PianoGraph->onpt.fill(0);
    PianoGraph->onpt[2] = 60;
    PianoGraph->onpt[7] = 67;
    mp->miacc->setChecked(true);
    mp->volsetting = 70;
    mp->volvartrig = 70;
    mainloop = 16;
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
