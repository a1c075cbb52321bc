// Releasing an arpeggiator's notes: offmidi with and without "Oct", nloff running and stopped,
// the "Trig Plyr" gate of Arp2 and Arp3, and the keyboard highlight.
#include "ArpFixture.h"

#include <algorithm>

using Msgs = std::vector<Bytes>;

namespace {
// The window sounds `notes` on `chan` (struck on earlier steps): only what it holds is released.
void sounding(TArpBase *w, std::initializer_list<int> notes, int chan = 1)
{
    for (int n : notes)
        w->notes.mark(n, chan);
}
}  // namespace

TEST_F(ArpTest, OffmidiOneNoteOffPerNoteOrOnePerOctaveEntry)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->oct = 12;
    sounding(w, {60, 64, 67});
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent(), (Msgs{off(1, 60), off(1, 64), off(1, 67)})) << "\"Oct\" off: at the note itself";

    w->Octave->setChecked(true);
    w->octs[1] = 0;
    w->octs[2] = -12;
    w->octs[3] = w->octs[4] = -1;
    sounding(w, {60, 64, 67, 48, 52, 55});
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent(), (Msgs{off(1, 60), off(1, 64), off(1, 67), off(1, 48), off(1, 52), off(1, 55)}));
    EXPECT_EQ(w->oct, -12);
    EXPECT_EQ(w->octq, -1);
}

TEST_F(ArpTest, OffmidiRecordsDuplicateRowsUnderBounceAndMute)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64});
    miditextform->StartresetClick(nullptr);
    struct Case {
        bool octave, bounce, mute;
        int rows;
    };
    // "Oct" with entries 0 and 12: two passes.
    for (const Case c : {Case{false, true, false, 2}, Case{false, true, true, 4}, Case{true, true, true, 8},
                         Case{true, false, true, 4}}) {
        w->Octave->setChecked(c.octave);
        w->octs[1] = 0;
        w->octs[2] = 12;
        w->cycleback->setChecked(c.bounce);
        w->Cycleonce->setChecked(c.mute);
        recpointer start = miditextform->mr1c;
        w->offmidi();
        int rows = 0;
        for (recpointer p = start; p != miditextform->mr1c; p = p->link) {
            EXPECT_FALSE(p->midion);
            EXPECT_EQ(p->vol, 0);
            ++rows;
        }
        EXPECT_EQ(rows, c.rows) << c.octave << c.bounce << c.mute;
        if (c.octave) {
            // The last row is the 12 pass: note + 12, octave index + 1.
            recpointer p = start;
            for (int i = 1; i < c.rows; ++i)
                p = p->link;
            EXPECT_EQ(p->midinum, 64 + 12);
            EXPECT_EQ(p->midioct, 2);
        }
    }
    miditextform->FormClose(nullptr);
}

TEST_F(ArpTest, PaddingRecordAnOctaveDownSendsNothing)
{
    TArpBase *w = ArpForm;
    load(w, {60});
    w->pattern(1234)->setChecked(true);  // grows to four records, three of pitch 0
    ASSERT_EQ(w->arparcnt, 4);
    w->Octave->setChecked(true);
    w->octs[1] = -12;
    w->octs[2] = -1;
    sounding(w, {48});
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent(), (Msgs{off(1, 48)})) << "notes below 0 are not sent";
}

TEST_F(ArpTest, NloffReleasesThePositionWhileRunningAndAllNotesWhenStopped)
{
    TArpBase *w = ArpForm;
    w->pattern(12)->setChecked(true);
    load(w, {60, 62, 64, 65});  // "1 2": positions 1-2 and 3-4
    w->oct = 12;
    w->arp1oned = true;
    sounding(w, {72, 74, 76, 77});
    mem->clearSent();
    w->nloff();
    EXPECT_EQ(sent(), (Msgs{off(1, 72), off(1, 74)}));
    EXPECT_FALSE(w->arp1oned);
    arp1run = false;
    sounding(w, {72, 74});  // struck again since
    mem->clearSent();
    w->nloff();
    EXPECT_EQ(sent(), (Msgs{off(1, 72), off(1, 74), off(1, 76), off(1, 77)}));
    // MIDI in plays the window's channel: nothing is sent.
    mp->miplyr->setChecked(true);
    mp->midiinchans = chanset32{1} << 1;
    mem->clearSent();
    w->nloff();
    w->offmidi();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ArpTest, Arp2AndArp3ReleaseNothingWhileTheirTrigPlyrIsSet)
{
    load(ArpF3, {60});
    load(ArpF2, {62});
    struct Case {
        TArpBase *w;
        bool *flag;
        bool onedAfter;  // Arp2 leaves its sounded flag, Arp3 clears it
    };
    for (const Case c : {Case{ArpF3, &mp->arptrigplyr3, true}, Case{ArpF2, &mp->arptrigplyr2, false}}) {
        *c.flag = true;
        c.w->arp1oned = true;
        sounding(c.w, {c.w->arprec[0].arpnotes}, c.w->tr.chan);
        mem->clearSent();
        c.w->offmidi();
        c.w->nloff();
        EXPECT_TRUE(sent().empty()) << c.w->tr.caption;
        EXPECT_EQ(c.w->arp1oned, c.onedAfter) << c.w->tr.caption;
        *c.flag = false;
        c.w->offmidi();
        EXPECT_EQ(sent(), (Msgs{off(c.w->tr.chan, c.w->arprec[0].arpnotes)}));
    }
    // Arp1's own flag does not gate it.
    mp->arptrigplyr = true;
    load(ArpForm, {60});
    sounding(ArpForm, {60});
    mem->clearSent();
    ArpForm->offmidi();
    EXPECT_EQ(sent(), (Msgs{off(1, 60)}));
}

TEST_F(ArpTest, ShowarpkbMarksTheKeysOfThePosition)
{
    TArpBase *w = ArpForm;
    w->pattern(1)->setChecked(true);
    pg->moct = 0;
    // Two notes of the keyboard's own voicing table, and one below it (note position 1).
    const int a = LayoutForm->plonums[1][5].note, b = LayoutForm->plonums[5][4].note;
    ASSERT_LT(a, b);
    load(w, {b, a, 10});
    auto shownKeys = [] {
        std::vector<std::pair<int, int>> v;
        for (int c = 1; c <= 12; ++c)
            for (int o = 3; o <= 6; ++o)
                if (keypos[c]->shown[o])
                    v.emplace_back(c, o);
        return v;
    };
    keypos[3]->shown[3] = true;
    w->showarpkb(1);
    EXPECT_TRUE(shownKeys().empty()) << "the first note clears the keys; note 10 has none";
    w->showarpkb(2);
    EXPECT_EQ(shownKeys(), (std::vector<std::pair<int, int>>{{1, 5}}));
    w->showarpkb(3);
    EXPECT_EQ(shownKeys(), (std::vector<std::pair<int, int>>{{1, 5}, {5, 4}}));
}

// A note the window has released is not released again by a later sweep: by then the same
// note may sound from elsewhere on that channel (here struck at velocity 100 while the window
// takes its next chord), and a second note-off would cut it.
TEST_F(ArpTest, ReleasedNoteIsNotReleasedAgainOverANoteFromElsewhere)
{
    struct Case {
        const char *what;
        bool stop;   // the window stops with the release (else it plays on)
        bool reset;  // the release sends all notes off
        void (*release)(TArpBase *);
    };
    const Case cases[] = {
        {"offmidi, stopped", true, false, [](TArpBase *w) { w->offmidi(); }},
        {"offmidi, running", false, false, [](TArpBase *w) { w->offmidi(); }},
        {"nloff, stopped", true, false, [](TArpBase *w) { w->nloff(); }},
        {"nloff, running", false, false, [](TArpBase *w) { w->nloff(); }},
        // A trigger count of 0 resets the port and sends all notes off.
        {"Trig Plyr count 0", false, true, [](TArpBase *w) { w->trigplyrspin->setValue(0); }},
        // The all-notes-off of the keyboard view, which the player's Stop, Mute and the editors
        // send, leaves the port as it is.
        {"keyboard's all notes off", false, true, [](TArpBase *) { PianoGraph->newmidioutreset(); }},
    };
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                        static_cast<TArpBase *>(ArpForm2)})
        for (const Case &c : cases) {
            resetWindow(w);
            const int ch = w->tr.chan;
            w->pattern(1)->setChecked(true);
            w->nlSpin1->setValue(4);
            load(w, {60});
            ASSERT_EQ(steps(w, 1), (Msgs{on(ch, 60)})) << w->Caption();
            mem->clearSent();
            if (c.stop)
                *w->tr.run = false;
            c.release(w);
            const Msgs released = sent();
            if (c.reset)
                EXPECT_NE(std::find(released.begin(), released.end(), off(ch, 60)), released.end());
            else
                EXPECT_EQ(released, (Msgs{off(ch, 60)})) << w->Caption() << ": " << c.what;
            LayoutForm->NoteOnNorva(60, 100, ch);
            // Then a chord without that note, as a list click loads it.
            load(w, {64});
            mem->clearSent();
            for (int i = 0; i < 8; ++i)
                w->ArpTimer1Timer(nullptr);
            for (const Bytes &b : sent())
                EXPECT_NE(b, off(ch, 60)) << w->Caption() << ": " << c.what;
            *w->tr.run = false;
            w->trigplyrspin->setValue(1);
        }
}

// offmidi stops every note the window struck, also those the channel distribution sent on
// other channels and those the Expand walk has moved since: a stopped window sweeps no more.
TEST_F(ArpTest, OffmidiLeavesNothingSoundingAfterDistributionAndExpand)
{
    TArpBase *w = ArpForm;
    for (int i = 1; i <= 5; ++i)
        pg->distar3[i] = static_cast<uint8_t>(10 + i);
    struct Case {
        const char *what;
        bool distribute, expand;
    };
    for (const Case c : {Case{"distribution", true, false}, Case{"Expand", false, true}}) {
        resetWindow(w);
        pg->Distarp1->setChecked(c.distribute);
        w->chanalt = false;
        w->pattern(1)->setChecked(true);
        w->nlSpin1->setValue(20);
        load(w, {48, 55, 60});
        if (c.expand) {
            for (int n = 36; n <= 84; n += 2)
                w->vcset.add(n);
            w->expand->setChecked(true);
        }
        mem->clearSent();
        for (int i = 0; i < 6; ++i)
            w->ArpTimer1Timer(nullptr);
        std::vector<Bytes> all = sent();
        ASSERT_FALSE(leftSounding(all).empty()) << c.what;
        arp1run = false;
        mem->clearSent();
        w->offmidi();
        const std::vector<Bytes> offs = sent();
        all.insert(all.end(), offs.begin(), offs.end());
        EXPECT_TRUE(leftSounding(all).empty()) << c.what;
    }
    pg->Distarp1->setChecked(false);
}

// With "timein" on, the arpeggiator's notes go into the player's queue too, and the Main's timed
// flush cuts them at the Main's note length: each ends through the record of the part that
// struck it, so the window's own release later sends nothing more.
TEST_F(ArpTest, TheMainsTimedFlushEndsTheQueuedArpeggioNotes)
{
    TArpBase *w = ArpForm;
    w->pattern(1)->setChecked(true);
    w->nlSpin1->setValue(20);  // the window's own note length, far beyond the flush
    load(w, {60});
    const int ch = w->tr.chan;
    playMain({{1, 72, 1}, {30, 72, 0}}, 32);
    mainst->vol = 90;
    mp->timein = true;
    mem->clearSent();
    std::vector<Bytes> all;
    for (int i = 0; i < 8 && leftSounding(all).empty(); ++i) {
        mp->Timer1Timer(mp->Timer1);
        all = sent();
    }
    ASSERT_EQ(leftSounding(all), (std::vector<WireModel::Key>{{1, 72}})) << "the Main strikes its note";
    mem->clearSent();
    ASSERT_EQ(steps(w, 1), (Msgs{on(ch, 60)}));
    all.push_back(on(ch, 60));
    // Ticks until the flush has come (a few Main steps).
    for (int i = 0; i < 16 && !leftSounding(all).empty(); ++i) {
        mem->clearSent();
        mp->Timer1Timer(mp->Timer1);
        for (const Bytes &b : sent())
            all.push_back(b);
    }
    EXPECT_EQ(leftSounding(all), std::vector<WireModel::Key>{}) << "the flush ends the Main's and the arpeggio's notes";
    // The window's record let the note go with it: stopping the window ends nothing more.
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent(), Msgs{});
}
