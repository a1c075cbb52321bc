// Releasing an arpeggiator's notes: offmidi with and without "Oct", nloff running and stopped,
// the "Trig Plyr" gate of Arp2 and Arp3, and the keyboard highlight.
#include "ArpFixture.h"

using Msgs = std::vector<Bytes>;

TEST_F(ArpTest, OffmidiOneNoteOffPerNoteOrOnePerOctaveEntry)
{
    TArpBase *w = ArpForm;
    load(w, {60, 64, 67});
    w->oct = 12;
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent(), (Msgs{off(1, 60), off(1, 64), off(1, 67)})) << "\"Oct\" off: at the note itself";

    w->Octave->setChecked(true);
    w->octs[1] = 0;
    w->octs[2] = -12;
    w->octs[3] = w->octs[4] = -1;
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
    mem->clearSent();
    w->nloff();
    EXPECT_EQ(sent(), (Msgs{off(1, 72), off(1, 74)}));
    EXPECT_FALSE(w->arp1oned);
    arp1run = false;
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
