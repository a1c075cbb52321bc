// Store Real Time, "Stop SRT" and the capture finish of slots and banks.
#include "SlotFixture.h"

namespace {

class Srt : public SlotTest {
protected:
    // The imported file plays with "Store Real Time" checked; store n arms a capture of it.
    void armFilePlayCapture(int n)
    {
        mp->LinearStore->setChecked(true);
        mp->Stop->setEnabled(true);
        mp->Playfile->setCaption("Pause");
        mp->playbool = true;
        mp->storebuts[n]->Click();
    }
    void startOn(int n)
    {
        mp->LinearStore->setChecked(true);
        mp->storebuts[n]->Click();
    }
};

TEST_F(Srt, StoreButtonStartsARecording)
{
    startOn(3);
    EXPECT_TRUE(mp->realing);
    EXPECT_FALSE(mp->linearbool);
    EXPECT_EQ(mp->linearstorebut, mp->storebuts[3]);
    EXPECT_EQ(mp->Label3->Caption(), "Store3");
    EXPECT_EQ(mp->Label3->Font().Color(), clBlue);
    EXPECT_TRUE(mp->StopStoring->Enabled());
    EXPECT_TRUE(mp->StopStoring->Font().Style().has(fsBold));
    EXPECT_TRUE(miditextform->recording());
    EXPECT_FALSE(mp->slotsaved(3)) << "nothing stored before Stop SRT";
}

// Stop SRT stores into the slot whose button started the take: events up to the last note-on
// and the release of every note kept, notes above 10, the loop as long as the latest time
// stored; a note still held at the stop is released there. A second note-on of one channel
// and note at one time is parked beyond the loop (so it is not among the stored events).
TEST_F(Srt, StopSrtStoresTheTakeIntoTheStartingSlot)
{
    startOn(3);
    rec(0, 60, true);        // time 0 is a time like any other, not "already seen"
    rec(4, 5, true);         // note 5 is never stored
    rec(6, 62, true, 2);
    rec(6, 62, true, 2);     // the same note again at the same time
    rec(8, 60, false);
    rec(9, 64, true, 1, 70);  // the last note-on
    rec(12, 62, false, 2);   // after it: stored, it releases a kept note
    miditextform->timercnt = 15;  // Stop SRT while 64 is held
    mp->StopStoringClick(mp->StopStoring);
    const std::vector<Ev> expect{{0, 60, true},       {6, 62, true, 2},      {8, 60, false, 1, 0},
                                 {9, 64, true, 1, 70}, {12, 62, false, 2, 0}, {15, 64, false, 1, 0}};
    EXPECT_EQ(events(mp->slothead(3)), expect);
    EXPECT_EQ(mp->mtime, 9);
    EXPECT_EQ(mp->loopnums[3], 15);
    EXPECT_TRUE(mp->slotsaved(3));
    EXPECT_FALSE(mp->realing);
    EXPECT_FALSE(mp->linearbool);
    EXPECT_EQ(reccount(), 0) << "the recording list is emptied";
    EXPECT_FALSE(miditextform->recording());
    EXPECT_TRUE(miditextform->Startreset->Enabled());
    EXPECT_FALSE(miditextform->Stoprecord->Enabled());
    EXPECT_EQ(mp->Label3->Font().Color(), mp->labcolor);
    EXPECT_TRUE(mp->LinearStore->Checked()) << "no arpeggiator runs: the box stays";
}

TEST_F(Srt, PitchClassesWithinTwoOctavesOfTheTable)
{
    startOn(2);
    rec(1, 60, true);   // C
    rec(2, 106, true);  // A#, two octaves above the table's top row
    rec(3, 120, true);  // C, beyond two octaves: keeps what it was recorded with (0)
    mp->StopStoringClick(nullptr);
    std::vector<int> classes;
    for (midifpointer c = mp->slothead(2); c->link; c = c->link)
        classes.push_back(c->midinote);
    // The three notes, then their releases at the stop.
    EXPECT_EQ(classes, (std::vector<int>{11, 9, 0, 11, 9, 0}));
}

TEST_F(Srt, OnlyNoteOffsRecordedStoresUpToTimeOne)
{
    startOn(2);
    rec(1, 60, false);
    rec(5, 62, false);
    mp->StopStoringClick(nullptr);
    EXPECT_EQ(mp->mtime, 1);
    EXPECT_EQ(events(mp->slothead(2)), (std::vector<Ev>{{1, 60, false, 1, 0}}));
}

TEST_F(Srt, StoreOneLowersHighNotesStoreTwoDoesNot)
{
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        startOn(n);
        rec(2, 110, true);
        rec(3, 100, true);
        miditextform->timercnt = 5;
        mp->StopStoringClick(nullptr);
        const int high = n == 1 ? 98 : 110;
        EXPECT_EQ(events(mp->slothead(n)), (std::vector<Ev>{{2, high, true},
                                                            {3, 100, true},
                                                            {5, high, false, 1, 0},
                                                            {5, 100, false, 1, 0}}));
    }
}

TEST_F(Srt, StopSrtWithAnEmptyRecordingOnlyResets)
{
    startOn(4);
    mp->StopStoringClick(nullptr);
    EXPECT_FALSE(mp->realing);
    EXPECT_FALSE(mp->slotsaved(4));
    EXPECT_TRUE(miditextform->Startreset->Enabled());
}

TEST_F(Srt, AStorePressWhileRecordingEndsTheTakeFirst)
{
    startOn(3);
    rec(2, 60, true);
    mp->LinearStore->setChecked(false);  // would stop it too; check it again to reach the store path
    ASSERT_TRUE(mp->slotsaved(3));
    mp->LinearStore->setChecked(true);
    mp->storebuts[5]->Click();  // starts a new take for slot 5
    rec(4, 62, true);
    miditextform->timercnt = 7;
    mp->storebuts[6]->Click();  // ends slot 5's take, starts slot 6's
    EXPECT_EQ(events(mp->slothead(5)), (std::vector<Ev>{{4, 62, true}, {7, 62, false, 1, 0}}));
    EXPECT_TRUE(mp->realing);
    EXPECT_EQ(mp->linearstorebut, mp->storebuts[6]);
}

// A note released and struck again within one step of the take is a strike of its own: only
// a second note-on of a note that still sounds is parked.
TEST_F(Srt, ANoteStruckAgainAfterItsReleaseInOneStepStays)
{
    startOn(3);
    rec(2, 60, true);
    rec(2, 60, false);
    rec(2, 60, true, 1, 70);
    rec(2, 60, true, 1, 50);  // doubled while sounding: parked
    rec(5, 60, false);
    mp->StopStoringClick(mp->StopStoring);
    EXPECT_EQ(events(mp->slothead(3)),
              (std::vector<Ev>{{2, 60, true}, {2, 60, false, 1, 0}, {2, 60, true, 1, 70}, {5, 60, false, 1, 0}}));
}

// A take stored while nothing plays leaves the Main loop at the take's length (not the -1 the
// program starts with), and a doubled note-on is parked beyond the take however long it is.
TEST_F(Srt, ATakeWhileNothingPlaysLeavesTheMainLoopAtItsLength)
{
    mainloop = -1;
    startOn(3);
    rec(1, 60, true);
    rec(6000, 64, true);
    rec(6000, 64, true, 1, 50);  // doubled while sounding
    rec(6004, 64, false);
    rec(6004, 60, false);
    mp->StopStoringClick(mp->StopStoring);
    EXPECT_EQ(events(mp->slothead(3)), (std::vector<Ev>{{1, 60, true},
                                                        {6000, 64, true},
                                                        {6004, 64, false, 1, 0},
                                                        {6004, 60, false, 1, 0}}));
    EXPECT_EQ(mp->loopnums[3], 6004);
    EXPECT_EQ(mainloop, 6004);
}

// Notes from MIDI input keep their own clock; Stop SRT stretches them onto the recording clock
// in 64-bit arithmetic, rounded to the nearest tick.
TEST_F(Srt, MidiInputTakeIsStretchedOntoTheRecordingClock)
{
    struct Case {
        unsigned raw, timercnt, ctime, stored;
    };
    const Case cases[] = {{7, 10, 4, 18}, {60000, 40000, 60000, 40000}, {6, 10, 4, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        restUi();
        LayoutForm->mididevin = 0;
        mp->LinearStore->setChecked(true);
        mp->storemidiin->setChecked(true);
        mp->storebuts[2]->Click();
        ASSERT_TRUE(mp->startmidiin);
        rec(c.raw, 60, true);
        miditextform->mr1st->match = true;  // a MIDI-input row
        rec(60000, 70, true);               // played here: sets the end of the take
        mp->ctime = static_cast<uint16_t>(c.ctime);
        miditextform->timercnt = static_cast<uint16_t>(c.timercnt);
        mp->StopStoringClick(nullptr);
        ASSERT_FALSE(events(mp->slothead(2)).empty());
        EXPECT_EQ(events(mp->slothead(2)).front().time, int(c.stored));
        mp->storemidiin->setChecked(false);
        LayoutForm->mididevin = -1;
    }
}

TEST_F(Srt, CaptureFinishAppendsWhilePlayingAndReplacesWhileIdle)
{
    struct Case {
        bool play;
        int loopnumarp;
        std::vector<Ev> expect;
        int loop;
    };
    const std::vector<Case> cases{
        {true, -1, {{1, 50, true}, {3, 60, true}, {5, 60, false, 1, 0}}, 24},
        {false, -1, {{3, 60, true}, {5, 60, false, 1, 0}}, 17},
        {false, 40, {{3, 60, true}, {5, 60, false, 1, 0}}, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loop);
        putslot(5, {{1, 50, true}}, 24);
        storeplay = c.play;
        mp->loopnumarp = c.loopnumarp;
        rec(3, 60, true);
        rec(5, 60, false);
        miditextform->timercnt = 17;
        mp->storeflag = true;
        mp->storearp(5);
        EXPECT_EQ(events(mp->slothead(5)), c.expect);
        EXPECT_EQ(mp->loopnums[5], c.loop);
        EXPECT_FALSE(mp->storeflag);
        EXPECT_EQ(reccount(), 0);
        storeplay = false;
    }
}

TEST_F(Srt, CaptureDispatchByPendingSlot)
{
    for (int pat : {17, 34, 40, 57, 74, 0, -1}) {
        SCOPED_TRACE(pat);
        rec(3, 60, true);
        const auto saved = mp->slotsavedar;
        const auto loops = mp->loopnums;
        mp->finishcapture(pat);
        EXPECT_EQ(mp->slotsavedar, saved);
        EXPECT_EQ(mp->loopnums, loops) << "the Acc loop length in entry 17 too";
        EXPECT_EQ(reccount(), 1) << "nothing consumed the recording";
        freereclist(miditextform->mr1st);
        miditextform->mr1st = miditextform->mr1c = newrecnode();
    }
    for (int pat : {1, 16, 20, 45, 60, 73}) {
        SCOPED_TRACE(pat);
        rec(3, 60, true);
        mp->loopnumarp = -1;
        mp->finishcapture(pat);
        EXPECT_EQ(events(mp->slothead(pat)), (std::vector<Ev>{{3, 60, true}}));
    }
}

// The file player's Stop ends an armed take of the imported file into its slot.
TEST_F(Srt, FilePlayerStopFinishesAnArmedCapture)
{
    armFilePlayCapture(7);
    EXPECT_TRUE(mp->storeflag);
    EXPECT_EQ(mp->storepat, 7);
    EXPECT_EQ(mp->Label3->Font().Color(), clBlue);
    EXPECT_EQ(reccount(), 0);
    rec(2, 60, true);
    rec(9, 60, false);
    miditextform->timercnt = 30;
    mp->StopClick(mp->Stop);
    EXPECT_FALSE(mp->storeflag);
    EXPECT_EQ(events(mp->slothead(7)), (std::vector<Ev>{{2, 60, true}, {9, 60, false, 1, 0}}));
    EXPECT_EQ(mp->loopnums[7], 30);
    EXPECT_EQ(mainloop, 30);
    mp->playbool = false;
}

TEST_F(Srt, NextStorePressFinishesTheArmedCaptureAndArmsItsOwn)
{
    armFilePlayCapture(7);
    rec(2, 60, true);
    mp->bankstorebuts[20]->Click();
    EXPECT_EQ(events(mp->slothead(7)), (std::vector<Ev>{{2, 60, true}}));
    EXPECT_EQ(mp->storepat, 20);
    EXPECT_TRUE(mp->storeflag);
    EXPECT_EQ(mp->Label14->Caption(), "Store23");
    mp->playbool = false;
}

TEST_F(Srt, EscSpaceAndEndStopTheTake)
{
    for (uint16_t key : {27, 32, 35}) {
        SCOPED_TRACE(key);
        startOn(2);
        rec(1, 60, true);
        miditextform->timercnt = 4;
        uint16_t k = key;
        mp->playstored1KeyUp(nullptr, k, TShiftState{});
        EXPECT_FALSE(mp->realing);
        // The note still held is released where the take stops.
        EXPECT_EQ(events(mp->slothead(2)), (std::vector<Ev>{{1, 60, true}, {4, 60, false, 1, 0}}));
    }
}


// A take played back releases every note in every pass: the release played after the last
// note-on is kept and the loop ends with it, so no note sounds on through the loop.
TEST_F(Srt, ATakePlaysBackWithEveryNoteReleasedInEachPass)
{
    mp->mainsfv = 1;
    startOn(2);
    mp->Timer1->setEnabled(false);
    recordrow(90, 11, 3, 60, true, 1);
    tick(2);
    recordrow(0, 11, 3, 60, false, 1);
    recordrow(80, 1, 3, 62, true, 1);
    tick(3);
    recordrow(0, 1, 3, 62, false, 1);
    mp->StopStoring->Click();
    EXPECT_EQ(events(mp->slothead(2)),
              (std::vector<Ev>{{1, 60, true}, {3, 60, false, 1, 0}, {3, 62, true, 1, 80}, {6, 62, false, 1, 0}}));
    EXPECT_EQ(mp->loopnums[2], 6);
    mem->clearSent();
    mp->playbuts[2]->Click();
    mp->Timer1->setEnabled(false);
    tick(16);
    std::vector<Bytes> notes;
    for (const Bytes &b : sent())
        if (!b.empty() && (b[0] & 0xE0) == 0x80)
            notes.push_back(b);
    const std::vector<Bytes> pass{on(1, 60, 90), off(1, 60), on(1, 62, 80), off(1, 62)};
    std::vector<Bytes> want = pass;
    want.insert(want.end(), pass.begin(), pass.end());
    ASSERT_GE(notes.size(), want.size());
    notes.resize(want.size());  // two whole passes
    EXPECT_EQ(notes, want);
    mp->stopstoreplay->Click();
}

}  // namespace
