// Sounding and releasing the shown chord: the exact MIDI bytes, the key window, Spread and the
// "R.C./List" rotation, the Play button and the all-notes-off.
#include "generator/KeyPick.h"
#include "KbFixture.h"
#include "common/GenSwitches.h"
#include "midi/PartNotes.h"

#include <set>
#include <utility>

namespace {
// Channels are written 1 to 16 here while the status byte carries 0 to 15, so on(4, 62) is the
// bytes 0x93, 62, 80. Rows that give no velocity expect 80.
Bytes on(int chan, int note, int vel = 80) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
// A release is matched as a true note-off with velocity 0. A note-on with velocity 0 would not
// compare equal.
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }
}  // namespace

// These tests start with the generator's Play on, so a silent chord has to come from the setting
// under test. Most of them strike with notplayeddn, release with notplayedup and compare the bytes
// the port got in between.
class SoundingTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and Play is switched on after it, so that nothing in the
        // base can undo the switch.
        KeyboardTest::SetUp();
        genswitch::play(true);
    }
    // A window over the whole keyboard that stays where it is.
    void wholeKeyboard()
    {
        // The window runs from lastneckpos to neckpos and keydis is its width. The three have to
        // agree: 0 + 720 = 720.
        pg->keydis = 720;
        pg->lastneckpos = 0;
        pg->neckpos = 720;
    }
};

// Strikes go out class by class, D then F# then A, so the notes 62, 54, 57 are not in pitch order.
TEST_F(SoundingTest, ShownChordSoundsTheKeysInTheWindowAndReleases)
{
    show(classes({D, Fs, A}));
    pg->notplayeddn(4);
    // Window 180..360 holds D (305), F# (193) and A (230) of slot 5.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 54), on(4, 57)}));
    // The keys that sounded are also marked, as pairs of class and slot.
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{D, 5}, {Fs, 5}, {A, 5}}));
    noteset expect;
    for (int n : {54, 57, 62})
        expect.add(n);
    EXPECT_EQ(pg->midnumset, expect);
    // distoff is indexed by channel and remembers what was struck there. The release below empties
    // this entry, which is why a second release has nothing to send.
    EXPECT_EQ(pg->distoff[4], expect);
    // The last note struck is remembered, not the lowest or highest: A at 57 came after 62 and 54.
    EXPECT_EQ(pg->globnum, 57);
    EXPECT_EQ(pg->globchn, 4);

    mem->clearSent();
    pg->notplayedup(4);
    // The release runs through the note set, so it goes out in ascending order, unlike the
    // strikes.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 54), off(4, 57), off(4, 62)}));
    EXPECT_TRUE(pg->distoff[4].empty());
    mem->clearSent();
    pg->notplayedup(4);
    EXPECT_TRUE(sent().empty()) << "nothing is left to release";
}

// The velocity setting can lie outside the MIDI range and is clamped when sent: 200 becomes 127
// and -5 becomes 0, while 100 passes unchanged.
TEST_F(SoundingTest, EveryDataByteStaysWithin0To127)
{
    struct Case {
        int vollast, sentVelocity;
    };
    for (const Case c : {Case{200, 127}, Case{-5, 0}, Case{100, 100}}) {
        mem->clearSent();
        mp->vollast = static_cast<int16_t>(c.vollast);
        show(classes({D}));
        pg->notplayeddn(4);
        // A strike at velocity 0 is a release, here of a note nothing holds: nothing goes out.
        EXPECT_EQ(sent(), c.sentVelocity ? std::vector<Bytes>{on(4, 62, c.sentVelocity)} : std::vector<Bytes>{})
            << c.vollast;
        // Ending the note here keeps it from still being held when the next round strikes the same
        // key.
        pg->notplayedup(4);
    }
}

// The window is 180 wide and moves by 30 before the strike. From 180..360 it first goes to
// 210..390, which drops F# at 193 and brings in F# at 368, so 66 sounds instead of 54.
TEST_F(SoundingTest, KeyWindowWalksAndHandsOverTheOctave)
{
    // While this box is checked the window keeps its place; unchecking it lets each strike move
    // the window.
    pg->pkeepposition->setChecked(false);
    show(classes({D, Fs, A}));
    pg->notplayeddn(4);
    // One step right: 210..390 takes F# of slot 4 (368) instead of slot 5 (193).
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 66), on(4, 57)}));
    EXPECT_EQ(pg->lastneckpos, 210);
    EXPECT_EQ(pg->neckpos, 390);

    struct Case {
        const char *what;
        // A pointer to member lets a row name its octave button without needing the window object.
        TRadioButton *TPianoGraph::*radio;
        int pdir, start;
        // moct is the octave shift in semitones: 12 under H, 0 under M and -12 under L.
        int moct, last, neck, pdirAfter;
    };
    // Take the first row: 570 + 180 = 750, so a further step to the right has no room. M hands
    // over to H, the shift becomes 12 and the window restarts at 360..540. At the left end a
    // hand-over to a lower octave also turns the direction to the right, but under L the walk
    // wraps to 470..650 and keeps going left.
    const std::vector<Case> cases = {
        {"past 750 with M goes to H", &TPianoGraph::octRadio2, 1, 570, 12, 360, 540, 1},
        {"past 750 with L goes to M", &TPianoGraph::octRadio3, 1, 570, 0, 360, 540, 1},
        {"past 750 with H starts at 0", &TPianoGraph::octRadio1, 1, 570, 12, 0, 180, 1},
        {"past 850 leftwards", &TPianoGraph::octRadio2, -1, 720, 12, 360, 540, 1},
        {"below the left end with M goes to L", &TPianoGraph::octRadio2, -1, 0, -12, 210, 390, 1},
        {"below the left end with H goes to M", &TPianoGraph::octRadio1, -1, 0, 0, 210, 390, 1},
        {"below the left end with L wraps to 470", &TPianoGraph::octRadio3, -1, -30, -12, 470, 650, -1},
        {"a stray direction counts as right", &TPianoGraph::octRadio2, 0, 180, 0, 210, 390, 1},
    };
    // A strike can change the button, the direction and the window, so each row sets all of them
    // again and does not depend on the row before.
    for (const auto &c : cases) {
        (pg->*c.radio)->setChecked(true);
        pg->pdir = static_cast<int16_t>(c.pdir);
        pg->lastneckpos = static_cast<int16_t>(c.start);
        // The right edge is derived from the width, which keeps start and end consistent: 720
        // gives 900, and -30 gives 150.
        pg->neckpos = static_cast<int16_t>(c.start + pg->keydis);
        pg->notplayeddn(4);
        EXPECT_EQ(pg->moct, c.moct) << c.what;
        EXPECT_EQ(pg->lastneckpos, c.last) << c.what;
        EXPECT_EQ(pg->neckpos, c.neck) << c.what;
        EXPECT_EQ(pg->pdir, c.pdirAfter) << c.what;
    }
}

TEST_F(SoundingTest, OctaveHandOverSoundsTheNewOctave)
{
    pg->pkeepposition->setChecked(false);
    // Setting the left edge alone is enough to bring on the hand-over at the next strike.
    pg->lastneckpos = 570;
    show(classes({D, Fs, A}));
    pg->notplayeddn(4);
    // The hand-over checks the H button itself, and the same strike already uses the new octave:
    // F# of slot 4 is 66 under M and 66 + 12 = 78 here.
    EXPECT_TRUE(pg->octRadio1->Checked());
    // 360..540 under "H": slot 4 keys an octave up.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 86), on(4, 78), on(4, 81)}));
}

// With Spread a class waits until all classes of the chord have sounded before it may sound again,
// and a key too close to the last one taken is passed over.
TEST_F(SoundingTest, SpreadTakesOneKeyPerClassSpreadAcrossTheWindow)
{
    Form1->Spread1->setChecked(true);
    wholeKeyboard();
    struct Case {
        const char *what;
        pcset chord;
        std::vector<Bytes> expect;
    };
    // An octave is 175 pixels wide, as F# at 543, 368 and 193 shows. The G skipped at 555
    // therefore comes next at 380 as note 67, and then at 205 as note 55.
    const std::vector<Case> cases = {
        // D 655, F# 543, A 580: all three classes sounded, so A may sound again at 405.
        {"classes sound again once all have", classes({D, Fs, A}),
         {on(4, 86), on(4, 78), on(4, 81), on(4, 69)}},
        // G of slot 3 (555) lies within 30 pixels of F# (543) and is skipped.
        {"a key near the last one is skipped", classes({Fs, G}), {on(4, 78), on(4, 67), on(4, 55)}},
    };
    for (const auto &c : cases) {
        mem->clearSent();
        show(c.chord);
        pg->notplayeddn(4);
        EXPECT_EQ(sent(), c.expect) << c.what;
        // The release stays out of the comparison, because the next round clears the sent bytes
        // before it strikes.
        pg->notplayedup(4);
    }
}

// With Trig checked as well, the choice of keys still runs and marks them, but no byte goes out.
TEST_F(SoundingTest, SpreadWithTrigCheckedSoundsNothing)
{
    Form1->Spread1->setChecked(true);
    wholeKeyboard();
    pg->onptchan->setChecked(true);
    mem->clearSent();  // checking "Trig" resets the output itself
    show(classes({D}));
    pg->notplayeddn(4);
    EXPECT_TRUE(sent().empty());
    // A one-class chord has sounded all its classes with each key: every D is taken.
    EXPECT_EQ(flags(true), (std::vector<std::pair<int, int>>{{D, 3}, {D, 4}, {D, 5}, {D, 6}}));
}

// Eight keys share five channels in turn: the four D keys take 1 to 4, the highest A takes 5, and
// the other three start again at 1. The channel passed to notplayeddn does not decide anything
// here.
TEST_F(SoundingTest, RCListRotatesOverTheFiveDistribChannels)
{
    wholeKeyboard();
    pg->distlist->setChecked(true);
    show(classes({D, A}));
    pg->notplayeddn(4);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 86), on(2, 74), on(3, 62), on(4, 50), on(5, 81),
                                          on(1, 69), on(2, 57), on(3, 45)}));
    mem->clearSent();
    pg->notplayedup(9);  // whatever channel: every channel's notes end
    // The release goes channel by channel and in ascending order within each, so it does not
    // mirror the order of the strikes.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 69), off(1, 86), off(2, 57), off(2, 74),
                                          off(3, 45), off(3, 62), off(4, 50), off(5, 81)}));
    // Eight marked keys over five channels leave the index at 8 - 5 = 3.
    EXPECT_EQ(pg->chndx, 3) << "the release's rotation goes over the marked keys";

    // The distrib list decides the channels.
    mem->clearSent();
    // Entry 1 is the first channel of the rotation. The new chord begins there although the
    // release left the index at 3, so its top D at 86 goes to channel 16.
    pg->distar3[1] = 16;
    show(classes({D}));
    pg->notplayeddn(4);
    EXPECT_EQ(sent().front(), on(16, 86));
}

// With Cycleonce checked the release does two things: it ends the recorded note on its own
// channel, then sends a note-off for the marked key on all 16 channels. That makes 17 messages,
// and channel 1 gets the same one twice.
TEST_F(SoundingTest, ReleaseUnderMuteSilencesTheMarkedKeysEverywhere)
{
    pg->distlist->setChecked(true);
    ArpForm->Cycleonce->setChecked(true);
    show(classes({D}));
    pg->notplayeddn(4);  // D of slot 5, on channel 1
    mem->clearSent();
    pg->notplayedup(4);
    std::vector<Bytes> expect{off(1, 62)};
    // Channel 10 is included here, unlike in the all-notes-off.
    for (int c = 1; c <= 16; ++c)
        expect.push_back(off(c, 62));
    EXPECT_EQ(sent(), expect);
}

// Each row changes one setting that must keep the chord silent. Taking and marking the keys is
// separate from sounding them, so the marks appear all the same.
TEST_F(SoundingTest, WhatSilencesTheChord)
{
    struct Case {
        const char *what;
        std::function<void()> set;
    };
    // midiinchans holds one bit per channel at the channel's own number, so 1u << 4 stands for
    // channel 4, the one being struck.
    const std::vector<Case> cases = {
        {"generator Play unchecked", [] { genswitch::play(false); }},
        {"On List click/drag", [this] { mp->RepClick->setChecked(true); }},
        {"Strum differs from Play Kp", [] { genswitch::strum(true); }},
        {"scale list played without its Play", [] { KeyPickForm->klistplayed = true; }},
        {"a MIDI-input channel", [this] { mp->midiinchans = 1u << 4; }},
        {"KB/FB", [] { kbfbon = true; }},
    };
    for (const auto &c : cases) {
        resetAll();
        // Play goes on after the reset and before the row's own setting, so that this setting is
        // the only reason for silence.
        genswitch::play(true);
        mem->clearSent();
        c.set();
        show(classes({D, Fs, A}));
        pg->notplayeddn(4);
        EXPECT_TRUE(sent().empty()) << c.what;
        EXPECT_EQ(flags(true).size(), 3u) << c.what << ": the keys are still taken";
    }
    // The scale list's own Play box sounds it.
    resetAll();
    mem->clearSent();
    // This flag alone silenced the chord in the table above; together with the scale list's Play
    // box it no longer does.
    KeyPickForm->klistplayed = true;
    KeyPickForm->play->setChecked(true);
    show(classes({D}));
    pg->notplayeddn(4);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62)}));
}

TEST_F(SoundingTest, OnListClickReleasesNothing)
{
    show(classes({D, Fs, A}));
    pg->notplayeddn(4);
    mem->clearSent();
    // The setting changes between strike and release. The release then sends nothing and also
    // leaves the channel's record filled, so the note is not forgotten.
    mp->RepClick->setChecked(true);
    pg->notplayedup(4);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(pg->distoff[4].empty());
}

// With Play Kp on, a strike first releases what its channel still holds and only then decides
// whether the new chord may sound. The second strike shows the order: D ends although E stays
// silent.
TEST_F(SoundingTest, PlayKpEndsThePreviousChordOfTheChannelFirst)
{
    genswitch::playkp(true);
    genswitch::strum(true);  // Strum equals Play Kp: the chord sounds
    show(classes({D}));
    pg->notplayeddn(4);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62)}));
    genswitch::strum(false);
    mem->clearSent();
    show(classes({E}));
    pg->notplayeddn(4);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 62)})) << "released; Strum now differs";
}

// The first arpeggiator window gets its notes sorted upwards and numbered from 1, while the Alt
// window keeps the order in which the keys were taken, starting with 86.
TEST_F(SoundingTest, ArpeggiatorsGetTheKeysSorted)
{
    ArpForm->ArpOn->setChecked(true);
    // A window has to be shown as well as switched on to receive the chord; ArpF3 below is only
    // switched on and stays empty.
    ArpForm->Show();
    ArpForm2->ArpOn->setChecked(true);
    ArpForm2->Show();
    ArpF3->ArpOn->setChecked(true);  // hidden: takes nothing outside Spread
    wholeKeyboard();
    show(classes({D, A}));
    pg->notplayeddn(4);
    ASSERT_EQ(ArpForm->arparcnt, 8);
    std::vector<int> notes, ords;
    for (const auto &r : ArpForm->arprec) {
        notes.push_back(r.arpnotes);
        ords.push_back(r.ord);
    }
    EXPECT_EQ(notes, (std::vector<int>{45, 50, 57, 62, 69, 74, 81, 86}));
    EXPECT_EQ(ords, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Class and slot move along with the note when the list is sorted: the lowest note, 45, is A
    // of slot 6.
    EXPECT_EQ(ArpForm->arprec.front().zz, A);
    EXPECT_EQ(ArpForm->arprec.front().qq, 6);
    EXPECT_EQ(ArpForm->setloaded, classes({D, A}));
    EXPECT_EQ(ArpForm->arprectemp.size(), 8u);
    EXPECT_EQ(ArpForm2->arprec.front().arpnotes, 86) << "Alt windows keep the key order";
    EXPECT_EQ(ArpF3->arparcnt, 0);

    // At most 12 notes; a running arpeggiator starts from an empty list.
    EXPECT_TRUE(arp1run) << "a load sets the window running";
    // With the run flags cleared a load adds to the list instead of replacing it. The 8 notes
    // already there plus 8 new ones would be 16, and the limit keeps 12.
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
    show(classes({D, A}));
    pg->notplayeddn(4);
    EXPECT_EQ(ArpForm->arparcnt, 12);
    // Marked as running, the window drops its 12 notes before loading, so the count is 8 again and
    // not 12.
    arp1run = true;
    pg->notplayeddn(4);
    arp1run = false;
    EXPECT_EQ(ArpForm->arparcnt, 8);
}

// ------------------------------------------------------------------ all notes off

TEST_F(KeyboardTest, AllNotesOffSends1515NoteOffsNeverOnChannel10)
{
    pg->newmidioutreset();
    const auto msgs = sent();
    // Notes 20 to 120 are 101 notes, and 101 times 15 channels is 1515.
    ASSERT_EQ(msgs.size(), 1515u);
    std::vector<Bytes> expect;
    for (int note = 20; note <= 120; ++note)
        for (int c = 1; c <= 16; ++c)
            if (c != 10)
                expect.push_back(off(c, note));
    EXPECT_EQ(msgs, expect);
}

// Inside one clock tick a repeated sweep is dropped unless a note started since the last one, so
// no started note can escape. Outside a tick there is no such saving.
TEST_F(KeyboardTest, AllNotesOffGoesOutOncePerClockTickUnlessANoteStarted)
{
    {
        // The tick lasts as long as this object lives, so the braces around it decide where one
        // tick ends and the next begins.
        Tmidiplayer::TickScope tick(*mp);
        pg->newmidioutreset();
        pg->newmidioutreset();
        pg->newmidioutreset();
    }
    EXPECT_EQ(sent().size(), 1515u);
    mem->clearSent();
    {
        Tmidiplayer::TickScope tick(*mp);
        pg->newmidioutreset();
    }
    EXPECT_EQ(sent().size(), 1515u) << "the next tick sends it again";
    mem->clearSent();
    {
        // A note started between two sweeps of one tick is cut by the second.
        Tmidiplayer::TickScope tick(*mp);
        pg->newmidioutreset();
        LayoutForm->NoteOnNorva(60, 100, 1);
        pg->newmidioutreset();
        pg->newmidioutreset();
    }
    const auto swept = sent();
    // Two full sweeps with the one note-on between them. The third call adds nothing, because no
    // note started after the second.
    ASSERT_EQ(swept.size(), 2 * 1515u + 1);
    EXPECT_EQ(swept[1515], (Bytes{0x90, 60, 100}));
    EXPECT_EQ(swept.back(), off(16, 120));
    mem->clearSent();
    pg->newmidioutreset();
    pg->newmidioutreset();
    EXPECT_EQ(sent().size(), 2 * 1515u) << "outside a tick every call sends";
    mem->clearSent();
    // The real timer handler must leave the flag cleared when it returns, or later sweeps would
    // count as repeats within a tick.
    mp->Timer1Timer(nullptr);
    EXPECT_FALSE(mp->intick);
}

TEST_F(KeyboardTest, MidiOffResetsThePortThenSweeps)
{
    const int resets = mem->resetCount();
    pg->Button1->Click();
    EXPECT_EQ(mem->resetCount(), resets + 1);
    const auto msgs = sent();
    // Other messages may come before the sweep, so only a minimum is required and the sweep is
    // checked from the end of the list.
    ASSERT_GE(msgs.size(), 1515u);
    EXPECT_EQ(msgs[msgs.size() - 1515], off(1, 20));
    EXPECT_EQ(msgs.back(), off(16, 120));
}

// Checking the box is silent; unchecking it sends 16 bend messages, the first on channel 1. The
// data bytes 0 and 64 give 64 * 128 = 8192, the middle of the 14-bit bend range.
TEST_F(KeyboardTest, KeepPBUncheckedCentresTheBend)
{
    pg->keepbend->setChecked(true);
    EXPECT_TRUE(sent().empty());
    pg->keepbend->setChecked(false);
    const auto msgs = sent();
    ASSERT_EQ(msgs.size(), 16u);
    EXPECT_EQ(msgs.front(), (Bytes{0xE0, 0, 64}));
}

TEST_F(KeyboardTest, InstrOpensTheInstrumentWindowForTheKeyboardChannel)
{
    pg->pianochan = 7;
    pg->Button2->Click();
    EXPECT_EQ(Instrumentform->Caption(), "Keyboard Instrument");
    EXPECT_TRUE(Instrumentform->Visible());
    EXPECT_EQ(Instrumentform->chanSpin->Value(), 7);
    EXPECT_FALSE(Instrumentform->okins);
    // The window outlives this test, so it is hidden again for the next one.
    Instrumentform->Hide();
}

TEST_F(KeyboardTest, KeyboardChannelChangeReleasesTheOldChannel)
{
    pg->onptchan->setChecked(true);
    mem->clearSent();  // checking "Trig" resets the output itself
    pg->KbdChanSpin->setValue(9);
    // The old channel's keys end once, through the sweep that follows (each through a record that
    // holds it, the rest by hand), not a second time by a loop of their own before it.
    const auto msgs = sent();
    // Pairs of channel and note. Inserting one a second time fails, which is how a double release
    // is found.
    std::set<std::pair<int, int>> keys;
    for (const Bytes &b : msgs) {
        ASSERT_EQ(b.size(), 3u);
        ASSERT_EQ(b[0] & 0xF0, 0x80);
        EXPECT_TRUE(SweepWindow::covers((b[0] & 15) + 1, b[1]));
        EXPECT_TRUE(keys.insert({(b[0] & 15) + 1, b[1]}).second) << "a key released twice";
    }
    // With no pair repeated and each inside the sweep's range, a count of 1515 means the sweep is
    // complete.
    EXPECT_EQ(keys.size(), 1515u);
    EXPECT_EQ(pg->pianochan, 9);
    EXPECT_EQ(pg->holdchn, 9);
    // The bend channels are a bit mask with the bit at the channel's number. The change replaces
    // the mask with the new channel alone.
    EXPECT_EQ(pg->pbendchans, 1u << 9);
    pg->mvonpnt->setChecked(true);
    pg->KbdChanSpin->setValue(4);
    EXPECT_EQ(pg->pbendchans, 1u << 9) << "Mv Vc keeps the bend channels";
    pg->mvonpnt->setChecked(false);
}

// ------------------------------------------------------------------ Play button

TEST_F(SoundingTest, PlayButtonSoundsTheMarkedKeysOnTheKeyboardChannel)
{
    genswitch::play(false);  // the marked keys sound anyway
    show(classes({D, Fs, A}));
    // The marked slots differ from the ones the window would give: F# of slot 4 is 66 and A of
    // slot 6 is 45, against 54 and 57.
    keypos[D]->marked[5] = keypos[Fs]->marked[4] = keypos[A]->marked[6] = true;
    // Without this the press would clear the marks before playing.
    pg->keepplay = true;
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 66), on(4, 45)}));
    // This flag tells the two ways of playing apart: true for marked keys, false when the button
    // falls back to the shown chord.
    EXPECT_TRUE(graphplay);
    mem->clearSent();
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 62), off(4, 66), off(4, 45)}));
}

TEST_F(SoundingTest, PlayButtonWithoutMarksPlaysTheShownChord)
{
    show(classes({D, Fs, A}));
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 54), on(4, 57)}));
    EXPECT_FALSE(graphplay);
    mem->clearSent();
    // This release follows the order of the keys, whereas notplayedup goes upwards in pitch.
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    // The release turns off the keys notplayeddn marked, each once: nothing is left sounding.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 62), off(4, 54), off(4, 57)}));
}

// The upper limit shows between two neighbouring white keys: D at 98 sounds and E at 100 does not.
// The release skips the same key, so no stray note-off goes out.
TEST_F(SoundingTest, PlayButtonSkipsKeysOutsideItsRange)
{
    pg->octRadio1->setChecked(true);  // "H": slot 3 E is 100, D is 98
    show(classes({D, E}));
    keypos[D]->marked[3] = keypos[E]->marked[3] = true;
    pg->keepplay = true;
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 98)}));
    mem->clearSent();
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 98)}));
}

TEST_F(SoundingTest, PlayButtonClearsMarksUnlessKeptAndPlaysOnlyOnTheLeftButton)
{
    show(classes({D}));
    keypos[D]->marked[3] = true;
    // The right button sounds nothing, yet the press still clears the marks.
    pg->pplayButt->doMouseDown(mbRight, {}, 5, 5);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(flags(true).empty()) << "not clicked, not kept: the marks go";
}
