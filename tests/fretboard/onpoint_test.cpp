// On-point play: tables of pointer moves to the exact MIDI bytes, the band edges, the string
// boxes, the distribution channels, the arpeggiator hand-off, the trigger pattern and the
// recording events.
#include "FbFixture.h"

using Sent = std::vector<Bytes>;

namespace {
struct Move {
    const char *what;
    int X, Y;
    Sent bytes;
};
}  // namespace

// D, F# and A shown at "N" in standard tuning. At X 480 the real pointer (Y 25) and string
// pointers 1, 2 and 6 point at shown cells: D on string 1 (74), A on string 2 (69), D on
// string 6 (50); rows 3, 4, 5 hold F, C, G there. At X 250: A on 1 (69), E, C, G, D on 5 (50),
// A on 6 (45).
class OnPointTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        gg->playonmouse->setChecked(true);
        gg->onptchan->setEnabled(true);
        show(classes({D, Fs, A}));
    }
    void move(int X, int Y) { gg->FormMouseMove(nullptr, TShiftState(), X, Y); }
    void run(const std::vector<Move> &moves)
    {
        for (const Move &m : moves) {
            mem->clearSent();
            move(m.X, m.Y);
            EXPECT_EQ(sent(), m.bytes) << m.what;
        }
    }
};

TEST_F(OnPointTest, EnteringCellsMovingInsideAndLeavingTheBand)
{
    run({
        // A note another pointer already sounds is released before it is struck again.
        {"first cells", 480, 25, {on(4, 86), off(4, 86), on(4, 86), on(4, 81), on(4, 62)}},
        {"inside the same cells", 490, 25, {}},
        {"new cells end the previous notes", 250, 25,
         {off(4, 86), off(4, 81), on(4, 81), off(4, 81), on(4, 81), off(4, 62), on(4, 62), off(4, 62), on(4, 57)}},
        // Leaving ends each note the pointers sound, once: the pointers share one record.
        {"out of the band", 250, 136, {off(4, 81), off(4, 57)}},
        {"still out", 250, 140, {}},
        {"back in over the same cells", 250, 25, {}},
        {"a second event in the cell", 255, 25, {}},
        // Back in over the cells they left struck nothing: nothing sounds, nothing is released.
        {"out again", 255, 14, {}},
    });
}

TEST_F(OnPointTest, BandEdgesAreInside)
{
    run({
        // Y 15 and 135: the real pointer finds no cell, the string pointers do.
        {"Y 15", 480, 15, {on(4, 86), on(4, 81), on(4, 62)}},
        {"Y 135", 480, 135, {}},
        {"Y 14 leaves once", 480, 14, {off(4, 86), off(4, 81), off(4, 62)}},
        {"Y 136 sends nothing more", 480, 136, {}},
    });
    gg->playonmouse->setChecked(false);
    run({{"On Point unchecked", 250, 25, {}}});
}

TEST_F(OnPointTest, SoundBoxesOfThePointers)
{
    gg->strs[1]->setChecked(false);  // silences the real pointer, not string pointer 1
    run({{"str1 off", 480, 25, {on(4, 86), on(4, 81), on(4, 62)}}});
    gg->strs[1]->setChecked(true);
    gg->strs[3]->setChecked(false);  // string pointer 2 (and 3) fall silent
    gg->strs[6]->setChecked(false);
    // String pointer 6 moves on to a cell it does not sound: its note ends there. The boxes'
    // clicks swept the notes through the pointers' record, so nothing they ended is released
    // again.
    run({{"str3 and str6 off", 250, 25, {on(4, 81), off(4, 81), on(4, 81), on(4, 62), off(4, 62)}}});
}

TEST_F(OnPointTest, ArpOnPointChannelsAndTheReleaseOnTheSoundingChannels)
{
    PianoGraph->Distarp1->setChecked(true);  // distribution channels 11..15 here
    run({
        {"string pointers 1..5 on the distribution channels", 480, 25,
         {on(4, 86), on(11, 86), on(12, 81), on(4, 62)}},
        {"inside", 481, 25, {}},
        {"leaving releases on the channels the notes sound on", 481, 200,
         {off(4, 86), off(11, 86), off(12, 81), off(4, 62)}},
    });
    // MIDI input on the fretboard channel: no note-on goes, and no release of a note that
    // the leave already ended.
    mp->midiinchans = 1u << 4;
    run({{"MIDI input channel", 250, 25, {}}});
}

TEST_F(OnPointTest, KbPntHandOffWritesOnlyRecordsTheWindowHolds)
{
    auto load = [](TArpBase *w, int n) {
        w->arparcnt = n;
        w->arprec.assign(static_cast<size_t>(n), arprectype{});
    };
    ArpForm->KBPnt->setChecked(true);  // "Arp1"
    load(ArpForm, 2);
    ArpF2->KBPnt->setChecked(true);  // "Arp3": needs its run flag
    load(ArpF2, 7);
    ArpForm2->KBPnt->setChecked(true);  // "Arp1 Alt." holding nothing
    load(ArpForm2, 0);
    ArpF32->KBPnt->setChecked(true);  // "Arp2 Alt." with its run flag and 3 notes
    load(ArpF32, 3);
    arp2altrun = true;
    move(480, 25);
    auto notes = [](TArpBase *w) {
        std::vector<int> v;
        for (const arprectype &r : w->arprec)
            v.push_back(r.arpnotes);
        return v;
    };
    EXPECT_EQ(notes(ArpForm), (std::vector<int>{86, 86})) << "string pointer 2 needs 3 notes";
    EXPECT_EQ(ArpForm->arprec[0].zz, D);
    EXPECT_EQ(notes(ArpF2), (std::vector<int>(7, 0))) << "Arp3 does not run";
    EXPECT_TRUE(ArpForm2->arprec.empty()) << "nothing to write into";
    EXPECT_EQ(notes(ArpF32), (std::vector<int>{86, 86, 81}));
    EXPECT_EQ(ArpF32->arprec[2].zz, A);
    arp3run = true;
    move(250, 25);
    // Real pointer and string pointer 1 on A (81), 5 on D (62) into record 6, 6 on A (57) into 7.
    EXPECT_EQ(notes(ArpF2), (std::vector<int>{81, 81, 0, 0, 0, 62, 57}));
}

TEST_F(OnPointTest, TrigFillsThePatternInsteadOfSounding)
{
    gg->onptchan->setChecked(true);
    gg->onptchanMouseDown(nullptr, mbRight, TShiftState(), 0, 0);  // "2.8": plain mode
    run({{"no sound", 480, 25, {}}});
    EXPECT_TRUE(gg->onpointing);
    EXPECT_TRUE(gg->gotrigaccf);
    EXPECT_EQ(gg->onpt[D], 62) << "string pointers 1 then 6 wrote D";
    EXPECT_EQ(gg->onpt[A], 81);
    EXPECT_TRUE(gg->trigacc2.empty());
    run({{"new cells", 250, 25, {}}});
    // Pointers entering another class empty their previous one.
    EXPECT_EQ(gg->onpt[D], 30);
    EXPECT_EQ(gg->onpt[A], 57);

    // Logistic mode: the real pointer writes too, and every written note is allowed.
    gg->onpt.fill(30);
    gg->ptr = {};
    gg->trigaccf = true;
    move(480, 25);
    noteset expect;
    for (int n : {62, 81, 86})
        expect.add(n);
    EXPECT_EQ(gg->trigacc2, expect);
}

TEST_F(OnPointTest, TrigStringBoxesAndTheLatch)
{
    gg->onptchan->setChecked(true);
    gg->onptchanMouseDown(nullptr, mbRight, TShiftState(), 0, 0);  // "2.8": plain mode
    move(480, 65);  // the real pointer over F on string 3, not shown
    EXPECT_TRUE(gg->onpointing);
    gg->onpt.fill(30);
    gg->ptr = {};
    gg->strs[6]->setChecked(false);
    move(480, 25);
    EXPECT_EQ(gg->onpt[D], 86) << "string pointer 6 (str6) is kept out, string pointer 1 wrote D";
    gg->onpt.fill(30);
    gg->ptr = {};
    gg->strs[1]->setChecked(false);
    move(480, 25);
    EXPECT_EQ(gg->onpt[D], 30) << "string pointer 1 is kept out by str1";
    EXPECT_EQ(gg->onpt[A], 81);
}

TEST_F(OnPointTest, TrigReleasesThePreviousTriggerNoteWhileALoopPlays)
{
    playMain({{0, 40, 1, 1}}, 100);
    gg->onptchan->setChecked(true);
    run({{"first hits release nothing", 480, 25, {}}});
    // The player's trigger step sounds the pattern's notes through its record; each ends once,
    // at the first later hit that releases its class, and nothing goes out for a note it does
    // not sound.
    for (int n : {62, 81})
        mp->trignotes.strike(n, 90, 4);
    run({{"every later hit releases its previous class's note", 481, 25, {off(4, 62), off(4, 81)}}});
    // Logistic mode also ends the walk's notes.
    gg->trigaccf = true;
    gg->nmset.add(70);
    gg->nmset.add(121);
    gg->strs[2]->setChecked(false);
    gg->strs[3]->setChecked(false);
    gg->strs[6]->setChecked(false);
    gg->strs[1]->setChecked(true);
    gg->ptr[1] = gg->ptr[2] = gg->ptr[6] = {};
    for (int n : {62, 70})
        mp->trignotes.strike(n, 90, 4);
    mem->clearSent();
    move(482, 25);
    EXPECT_EQ(sent(), (Sent{off(4, 62), off(4, 70)})) << "only the real pointer has a previous class";
}

TEST_F(OnPointTest, RecordingEvents)
{
    startRecording();
    move(480, 25);
    move(481, 25);
    move(481, 140);
    const std::vector<rectype> rows = recorded();
    ASSERT_EQ(rows.size(), 8u);
    // The pointers' events carry no string.
    const Row expect[8] = {{true, D, 0, 86, 80, 4},  {true, D, 0, 86, 80, 4},  {true, A, 0, 81, 80, 4},
                           {true, D, 0, 62, 80, 4},  {false, D, 0, 86, 0, 4},  {false, D, 0, 86, 0, 4},
                           {false, A, 0, 81, 0, 4},  {false, D, 0, 62, 0, 4}};
    for (int k = 0; k < 8; ++k)
        expectRow(rows[k], expect[k], std::to_string(k));
}
