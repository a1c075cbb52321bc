// Voicing, sounding and releasing the shown chord: the exact MIDI bytes, the fret window walk,
// Spread, silent strings, channel rotation, the arpeggiator loads, "Rec" into the list and the
// recording events.
#include "generator/KeyPick.h"
#include "editors/voiceinfoUnit.h"
#include "FbFixture.h"
#include "common/GenSwitches.h"
#include "player/PlayerLinkControls.h"

using Sent = std::vector<Bytes>;
using Cells = std::vector<std::pair<int, int>>;

class ChordPlayTest : public FretboardTest {
protected:
    void SetUp() override
    {
        FretboardTest::SetUp();
        genswitch::play(true);
    }
    // Only string 1 may sound: D there is 74 at "L".
    void onlyString1()
    {
        for (int s = 2; s <= 6; ++s)
            gg->strs[s]->setChecked(false);
    }
    // Shows a chord where the first chord leaves the board: octave "L", window 300..520.
    void showAtL(pcset chord)
    {
        fretwinlo = 300;
        fretwinhi = 520;
        gg->octRadio3->setChecked(true);
        show(chord);
    }
};

// The first chord meets the window at 0..0: octave "L", x 300..520 (see the model tests):
// D on strings 1, 3, 6, F# on 2, 5, A on 4.
TEST_F(ChordPlayTest, SoundsTheVoicingAndReleasesIt)
{
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    EXPECT_TRUE(gg->octRadio3->Checked());
    EXPECT_EQ(gg->moct, 0);
    EXPECT_EQ(fretwinlo, 300);
    EXPECT_EQ(fretwinhi, 520);
    EXPECT_EQ(sent(), (Sent{on(4, 74), on(4, 62), on(4, 50), on(4, 66), on(4, 54), on(4, 57)}));
    EXPECT_EQ(flags(true), (Cells{{D, 1}, {D, 3}, {D, 6}, {Fs, 2}, {Fs, 5}, {A, 4}}));
    EXPECT_EQ(gg->voicecnt, 6);
    noteset expect;
    for (int n : {50, 54, 57, 62, 66, 74})
        expect.add(n);
    EXPECT_EQ(gg->midnumset, expect);
    EXPECT_EQ(PianoGraph->distoff[4], expect);
    EXPECT_EQ(gg->globnum, 57);
    EXPECT_EQ(gg->globchn, 4);

    mem->clearSent();
    gg->notplayedup(4);
    EXPECT_EQ(sent(), (Sent{off(4, 50), off(4, 54), off(4, 57), off(4, 62), off(4, 66), off(4, 74)}));
    EXPECT_TRUE(PianoGraph->distoff[4].empty());
    // The keyboard's release ends what the fretboard sounded, too.
    mem->clearSent();
    gg->notplayeddn(4);
    mem->clearSent();
    PianoGraph->notplayedup(4);
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_TRUE(PianoGraph->distoff[4].empty());
}

TEST_F(ChordPlayTest, RoundChannelsRotateOverTheFiveDistributionChannels)
{
    PianoGraph->distlist->setChecked(true);  // "R.C./List"; its channels are 11..15 here
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    EXPECT_EQ(sent(), (Sent{on(11, 74), on(12, 62), on(13, 50), on(14, 66), on(15, 54), on(11, 57)}));
    mem->clearSent();
    gg->notplayedup(4);
    EXPECT_EQ(sent(), (Sent{off(11, 57), off(11, 74), off(12, 62), off(13, 50), off(14, 66), off(15, 54)}));
    EXPECT_EQ(gg->chndx, 1) << "the six marked cells walk the channels again after the reset";
}

TEST_F(ChordPlayTest, SpreadAndSilentStrings)
{
    struct Case {
        const char *what;
        bool spread;
        int unchecked;  // string box left unchecked, 0 none
        int noplay;     // string with stplay false, 0 none
        Sent bytes;
        int voicecnt;
    };
    const std::vector<Case> cases = {
        {"spread: one string per class first", true, 0, 0, {on(4, 74), on(4, 66), on(4, 57)}, 3},
        {"string 1 unchecked", false, 1, 0,
         {on(4, 62), on(4, 50), on(4, 66), on(4, 54), on(4, 57)}, 5},
        {"string 6 not played", false, 0, 6,
         {on(4, 74), on(4, 62), on(4, 66), on(4, 54), on(4, 57)}, 5},
    };
    for (const Case &c : cases) {
        mem->clearSent();
        Form1->Spread2->setChecked(c.spread);
        if (c.unchecked)
            gg->strs[c.unchecked]->setChecked(false);
        if (c.noplay)
            gg->stplay[c.noplay] = false;
        showAtL(classes({D, Fs, A}));
        mem->clearSent();  // the string box's all-notes-off
        gg->notplayeddn(4);
        EXPECT_EQ(sent(), c.bytes) << c.what;
        EXPECT_EQ(gg->voicecnt, c.voicecnt) << c.what;
        gg->notplayedup(4);
        if (c.unchecked)
            gg->strs[c.unchecked]->setChecked(true);
        gg->stplay[6] = true;
    }
}

TEST_F(ChordPlayTest, TheFretWindowWalksAndSwitchesTheOctave)
{
    gg->KeepPosition->setChecked(false);
    fretwinlo = 500;
    fretwinhi = 720;
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    EXPECT_TRUE(gg->octRadio1->Checked());
    EXPECT_EQ(gg->moct, 24);
    EXPECT_EQ(LayoutForm->lgoct, 24);
    EXPECT_EQ(fretwinlo, 60);
    EXPECT_EQ(fretwinhi, 280);
    // 60..280 at "H": D on 2 and 5, F# on 4, A on 1 and 6.
    EXPECT_EQ(sent(), (Sent{on(4, 86), on(4, 74), on(4, 78), on(4, 93), on(4, 69)}));
    gg->notplayedup(4);
    mem->clearSent();
    gg->notplayeddn(4);
    EXPECT_EQ(fretwinlo, 110) << "the next chord walks one fret on";
}

TEST_F(ChordPlayTest, SoundingGate)
{
    struct Case {
        const char *what;
        bool play, strum, playkp, listPlayed, listPlay, spread;
        chanset32 midiin;
        bool sounds;
    };
    const std::vector<Case> cases = {
        {"generator Play", true, false, false, false, false, false, 0, true},
        {"Play off", false, false, false, false, false, false, 0, false},
        {"scale list played without its Play", true, false, false, true, false, false, 0, false},
        {"scale list played with its Play", false, false, false, true, true, false, 0, true},
        {"Strum hands the notes to the strum", true, true, false, false, false, false, 0, false},
        {"Spread, Strum and Play Kp sound", true, true, true, false, false, true, 0, true},
        {"MIDI input owns the channel", true, false, false, false, false, false, 1u << 4, false},
    };
    for (const Case &c : cases) {
        genswitch::play(c.play);
        genswitch::strum(c.strum);
        genswitch::playkp(c.playkp);
        KeyPickForm->klistplayed = c.listPlayed;
        KeyPickForm->play->setChecked(c.listPlay);
        Form1->Spread2->setChecked(c.spread);
        mp->midiinchans = c.midiin;
        show(classes({D}));
        mem->clearSent();
        gg->notplayeddn(4);
        EXPECT_EQ(sent().empty(), !c.sounds) << c.what;
        mp->midiinchans = 0;
        gg->notplayedup(4);
    }
    // Strum without Play Kp: the voiced notes become the strum set.
    genswitch::strum(true);
    genswitch::playkp(false);
    Form1->Spread2->setChecked(false);
    show(classes({D, A}));
    gg->notplayeddn(4);
    EXPECT_EQ(gg->tsetstrum, gg->midnumset);
    EXPECT_FALSE(gg->tsetstrum.empty());
}

TEST_F(ChordPlayTest, OneNotePerChannelAndReplaceFromTheViews)
{
    // kbfbon alone: channel 0, nothing sounds, the release sets stay empty.
    kbfbon = true;
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    EXPECT_TRUE(sent().empty());
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(PianoGraph->distoff[c].empty()) << c;
    EXPECT_EQ(gg->globchn, 0);
    EXPECT_EQ(gg->voicecnt, 6);
    EXPECT_FALSE(mp->cop2taken) << "nothing plays: no undo snapshot";
    kbfbon = false;

    // kb1on: channels from the rotation, notes written into the Main list's channels.
    kb1on = true;
    mp->chansused = (1u << 11) | (1u << 12);
    mp->chanset = ALLBUT10;
    playMain({{10, 40, 1, 11}, {20, 40, 0, 11}, {30, 41, 1, 12}, {300, 40, 1, 11}}, 200);
    mem->clearSent();
    gg->notplayeddn(4);
    EXPECT_EQ(sent(), (Sent{on(11, 74), on(12, 62), on(13, 50), on(14, 66), on(15, 54), on(11, 57)}));
    EXPECT_TRUE(mp->cop2taken);
    EXPECT_EQ(snapshot(), (std::vector<int>{40, 40, 41, 40})) << "the Main list before the re-voicing";
    // Channel 11 got D (74) and then A (57): its notes inside the loop now hold A.
    midifpointer p = mainst;
    EXPECT_EQ(p->midinum, 57);
    EXPECT_EQ(p->midinote, A);
    EXPECT_EQ(p->link->midinum, 57);
    EXPECT_EQ(p->link->link->midinum, 62) << "channel 12 took D";
    EXPECT_EQ(p->link->link->link->midinum, 40) << "outside the loop";
    // No snapshot while the player re-voices on list clicks.
    mp->RepClick->setChecked(true);  // checking it takes its own snapshot of the list as it is now
    const std::vector<int> taken = snapshot();
    mainst->midinum = 45;  // a snapshot taken by the re-voicing would hold this
    gg->notplayeddn(4);
    EXPECT_EQ(snapshot(), taken);
}

TEST_F(ChordPlayTest, NotePerChannelRewritesOneChannelInsideTheRange)
{
    playMain({{0, 60, 1, 2}, {20, 60, 0, 2}, {30, 61, 1, 3}, {150, 62, 1, 0x82}, {250, 62, 1, 2}}, 200);
    gg->noteperchn(5, 70, 2);
    std::vector<int> nums;
    for (midifpointer p = mainst; p->link; p = p->link)
        nums.push_back(p->midinum);
    EXPECT_EQ(nums, (std::vector<int>{70, 70, 61, 70, 62}));
    EXPECT_EQ(mainst->midinote, 5);

    // With "Lp" the player's own range holds.
    playerlinks(*mp).LpRep->setChecked(true);  // "Lp"
    mp->loopfromvar = 15;
    mp->looptovar = 100;
    gg->noteperchn(6, 71, 2);
    nums.clear();
    for (midifpointer p = mainst; p->link; p = p->link)
        nums.push_back(p->midinum);
    EXPECT_EQ(nums, (std::vector<int>{70, 71, 61, 70, 62}));
    // A channel outside the selection is left alone.
    mp->chanset = ALLBUT10 & ~(1u << 2);
    gg->noteperchn(6, 72, 2);
    EXPECT_EQ(mainst->link->midinum, 71);
    playerlinks(*mp).LpRep->setChecked(false);
}

TEST_F(ChordPlayTest, ArpeggiatorsTakeAtMostTwelveNotesAndArp1IsSorted)
{
    ArpForm->ArpOn->setChecked(true);
    ArpForm->Show();
    ArpF32->ArpOn->setChecked(true);  // not showing: takes nothing
    ArpForm->arparcnt = 10;
    ArpForm->arprec.assign(10, arprectype{});
    for (int k = 0; k < 10; ++k)
        ArpForm->arprec[static_cast<size_t>(k)].arpnotes = static_cast<int16_t>(90 - k);
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    ASSERT_EQ(ArpForm->arparcnt, 12);
    ASSERT_EQ(ArpForm->arprec.size(), 12u);
    EXPECT_EQ(ArpForm->arprec.front().arpnotes, 62) << "D on string 3 was the 12th note";
    EXPECT_EQ(ArpForm->arprec.back().arpnotes, 90);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(ArpForm->arprec[static_cast<size_t>(k)].ord, k + 1);
    EXPECT_EQ(ArpForm->arprectemp.size(), 12u);
    EXPECT_EQ(ArpF32->arparcnt, 0);
    gg->notplayedup(4);
    EXPECT_TRUE(arp1run) << "a load sets the window running";
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
    gg->notplayeddn(4);
    EXPECT_EQ(ArpForm->arparcnt, 12) << "full: nothing more until it is reset";

    // A running arpeggiator: the "List" windows start empty for each chord.
    arp1run = true;
    gg->notplayeddn(4);
    ASSERT_EQ(ArpForm->arparcnt, 6);
    const int notes[6] = {50, 54, 57, 62, 66, 74};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ArpForm->arprec[static_cast<size_t>(k)].arpnotes, notes[k]);
    }
    EXPECT_EQ(ArpForm->setloaded, classes({D, Fs, A}));
    EXPECT_EQ(ArpForm->arprec[0].qq, 6) << "the string of the note";
    EXPECT_EQ(ArpForm->arprec[0].zz, D);
}

TEST_F(ChordPlayTest, RecWritesTheNoteIntoTheListByStyle)
{
    genswitch::rec(true);
    onlyString1();  // only D on string 1 (74 at "L")
    struct Case {
        const char *what;
        int style, section;
        std::vector<int> times;
    };
    const std::vector<Case> cases = {
        {"Straight Repeat", 0, 0, {7, 40, 73, 106}},
        {"Style 1", 1, 0, {7, 40, 89, 106}},
        {"Style 2", 2, 0, {7, 40, 73, 130}},
        {"Style 3", 3, 0, {7, 48, 73, 130}},
        {"one section chosen", 2, 2, {40}},
    };
    for (const Case &c : cases) {
        playMain({{5, 30, 1, 1}}, 200);
        mp->mtimercnt = 40;  // 7 steps into a section of 33
        genswitch::recStyle(c.style);
        mp->atloopSpin->setValue(c.section);
        showAtL(classes({D}));
        gg->notplayeddn(4);
        std::vector<int> times;
        midifpointer p = mainst->link;
        for (; p->link; p = p->link) {
            times.push_back(p->miditime);
            EXPECT_EQ(p->midinum, 74) << c.what;
            EXPECT_EQ(p->midinote, D) << c.what;
            EXPECT_EQ(p->midioct, D) << c.what;
            EXPECT_EQ(p->midichan, 4) << c.what;
            EXPECT_EQ(p->vol, 80) << c.what;
            EXPECT_TRUE(p->midion && p->midimoveud) << c.what;
        }
        EXPECT_EQ(times, c.times) << c.what;
        EXPECT_EQ(p->miditime, 200 + 5000) << c.what << ": the list is closed";
        gg->notplayedup(4);
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
}

TEST_F(ChordPlayTest, RecSnapsToTheLpPatternAtEveryClock)
{
    genswitch::rec(true);
    genswitch::snapTo(true);
    onlyString1();
    PianoGraph->tmonlyset.set(5);
    PianoGraph->tmonlyset.set(20);
    struct Case {
        int clock, labcnt, time;
    };
    for (const Case c : {Case{30, 30, 20}, Case{300, 50, 70}, Case{600, 100, 120}, Case{12, 12, 5},
                         Case{500, 0, -1}}) {
        playMain({}, 200);
        mp->mtimercnt = static_cast<uint16_t>(c.clock);
        showAtL(classes({D}));
        gg->notplayeddn(4);
        EXPECT_EQ(mp->labcnt, c.labcnt) << c.clock;
        std::vector<std::pair<int, bool>> nodes;
        for (midifpointer p = mainst; p->link; p = p->link)
            nodes.emplace_back(p->miditime, p->midion);
        if (c.time < 0)
            EXPECT_TRUE(nodes.empty()) << c.clock;
        else
            EXPECT_EQ(nodes, (std::vector<std::pair<int, bool>>{{c.time, false}, {c.time, true}}))
                << c.clock;
        gg->notplayedup(4);
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
}

TEST_F(ChordPlayTest, RecordingEventsOfSoundingAndRelease)
{
    startRecording();
    onlyString1();
    mem->clearSent();
    showAtL(classes({D}));
    gg->notplayeddn(4);
    gg->notplayedup(4);
    const std::vector<rectype> rows = recorded();
    ASSERT_EQ(rows.size(), 3u);
    expectRow(rows[0], {true, D, 1, 74, 80, 4}, "sounding");
    // The release set's off (class 1, string 1), then the marked cell's own.
    expectRow(rows[1], {false, 1, 1, 74, 0, 4}, "release set");
    expectRow(rows[2], {false, D, 1, 74, 0, 4}, "marked cell");
    EXPECT_EQ(sent(), (Sent{on(4, 74), off(4, 74)})) << "recorded twice, released once";
}

TEST_F(ChordPlayTest, ReleaseWithTrigFillsThePatternFromTheVoicedCells)
{
    gg->onptchan->setChecked(true);
    show(classes({D, Fs, A}));
    gg->notplayeddn(4);
    gg->nmset.add(70);  // in the release set, but never struck: no release for it
    mem->clearSent();
    gg->notplayedup(4);
    EXPECT_EQ(sent(), (Sent{off(4, 50), off(4, 54), off(4, 57), off(4, 62), off(4, 66), off(4, 74)}));
    EXPECT_TRUE(gg->nmset.empty());
    // The last voiced cell of each class holds its entry.
    EXPECT_EQ(gg->onpt[D], 50);
    EXPECT_EQ(gg->onpt[Fs], 54);
    EXPECT_EQ(gg->onpt[A], 57);
    EXPECT_EQ(gg->onpt[E], 30);
    noteset expect;
    for (int n : {50, 54, 57, 62, 66, 74})
        expect.add(n);
    EXPECT_EQ(gg->trigacc2, expect);

    // With Arp1 taking list chords and no loop playing, the cells are left alone.
    ArpForm->ArpOn->setChecked(true);
    gg->onpt.fill(30);
    gg->notplayeddn(4);
    gg->notplayedup(4);
    EXPECT_EQ(gg->onpt[D], 30);
}

TEST_F(ChordPlayTest, MixRecWritesTheReleaseIntoEverySection)
{
    voiceinfo->rec->setChecked(true);
    onlyString1();  // D on string 1 only: 74 at "L"
    struct Case {
        const char *what;
        int clock;
        bool time2;
        std::vector<int> times;
    };
    const std::vector<Case> cases = {
        {"7 steps into a section", 40, false, {7, 40, 73, 106}},
        {"at a section's end", 66, false, {33, 66, 99, 132}},
        {"time2 writes nothing", 40, true, {}},
    };
    for (const Case &c : cases) {
        playMain({}, 200);
        mp->mtimercnt = static_cast<uint16_t>(c.clock);
        mp->time2->setChecked(c.time2);
        showAtL(classes({D}));
        gg->notplayeddn(4);
        gg->notplayedup(4);
        std::vector<int> times;
        midifpointer p = mainst;
        for (; p->link; p = p->link) {
            times.push_back(p->miditime);
            EXPECT_FALSE(p->midion) << c.what;
            EXPECT_EQ(p->vol, 97) << c.what;
            EXPECT_EQ(p->midinum, 74) << c.what;
            EXPECT_EQ(p->midinote, D) << c.what;
            EXPECT_EQ(p->midichan, 4) << c.what;
        }
        EXPECT_EQ(times, c.times) << c.what;
        EXPECT_EQ(p->miditime, 5200) << c.what;
        freelist(ownedMain);
        ownedMain = mainst = nullptr;
    }
}

TEST_F(ChordPlayTest, EveryDataByteStaysWithin0To127)
{
    onlyString1();
    struct Case {
        int vollast, sentVelocity;
    };
    for (const Case c : {Case{200, 127}, Case{-5, 0}, Case{100, 100}}) {
        mp->vollast = static_cast<int16_t>(c.vollast);
        showAtL(classes({D}));
        mem->clearSent();
        gg->notplayeddn(4);
        // A strike at velocity 0 is a release, here of a note nothing holds: nothing goes out.
        EXPECT_EQ(sent(), c.sentVelocity ? Sent{on(4, 74, c.sentVelocity)} : Sent{}) << c.vollast;
        gg->notplayedup(4);
    }
    // A retuned table note above the port's range is not sent.
    mp->vollast = 80;
    LayoutForm->lonums[D][1].note = 110;
    gg->octRadio1->setChecked(true);
    show(classes({D}));
    mem->clearSent();
    gg->notplayeddn(4);
    gg->notplayedup(4);
    EXPECT_TRUE(sent().empty());
    LayoutForm->lonums[D][1].note = 74;
}

TEST_F(ChordPlayTest, RecWithEmptySectionsOrLoopStaysDefined)
{
    genswitch::rec(true);
    onlyString1();
    // A section length of 0 reads as 1: the four sections start at 0, 1, 2, 3.
    playMain({}, 200);
    mp->numinloop = 0;
    mp->mtimercnt = 40;
    showAtL(classes({D}));
    gg->notplayeddn(4);
    std::vector<int> times;
    for (midifpointer p = mainst; p->link; p = p->link)
        times.push_back(p->miditime);
    EXPECT_EQ(times, (std::vector<int>{0, 1, 2, 3}));
    gg->notplayedup(4);
    freelist(ownedMain);
    ownedMain = mainst = nullptr;

    // "Kb Lp Snap to" in a loop of length 0 writes at time 0.
    genswitch::snapTo(true);
    PianoGraph->tmonlyset.set(20);
    playMain({}, 0);
    mp->mtimercnt = 30;
    gg->notplayeddn(4);
    ASSERT_NE(mainst->link, nullptr);
    EXPECT_EQ(mainst->miditime, 0);
    EXPECT_EQ(mainst->link->miditime, 0);
}
