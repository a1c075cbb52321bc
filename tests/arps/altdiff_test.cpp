// Rows of the Alt. windows' difference tables on the shared step and handlers, each beside the
// same case on the main window of that number where the two differ: the sweep gate, the stored
// chords played on the Alt. sequence, the names Prev and the Mix window's undo swap, and the
// keyboard's position numbers.
#include "ArpFixture.h"

#include "midi/layout.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace {
TArpBase *alt(int n) { return arpwindow(n + 3); }

bool has(const std::vector<Bytes> &v, const Bytes &b) { return std::find(v.begin(), v.end(), b) != v.end(); }

std::vector<int> noteOns(const std::vector<Bytes> &v)
{
    std::vector<int> ons;
    for (const Bytes &b : v)
        if ((b[0] & 0xF0) == 0x90)
            ons.push_back(b[1]);
    return ons;
}
}  // namespace

class AltDiffTest : public ArpTest {
protected:
    // "1 2 3" without "<-->", note length n.
    void start(TArpBase *w, int notelength)
    {
        w->cycleback->setChecked(false);
        w->nlSpin1->setValue(notelength);
        load(w, {60, 64, 67});
    }
};

// The note-off sweep waits for the rhythm's decision (grdo) in all three Alt. windows; in the
// main "Arp3" it does not.
TEST_F(AltDiffTest, SweepWaitsForTheRhythmDecision)
{
    struct Row {
        TArpBase *w;
        bool swept;
    };
    for (const Row &r : {Row{ArpF2, true}, Row{alt(1), false}, Row{alt(2), false}, Row{alt(3), false}}) {
        resetArps();
        start(r.w, 1);
        const int c = r.w->arpgchn;
        ASSERT_TRUE(has(steps(r.w, 1), on(c, 60))) << r.w->Caption();
        r.w->grdo = false;  // the last note was kept silent by "Apply Player Rhythm"
        const auto got = steps(r.w, 1);
        EXPECT_EQ(has(got, off(c, 60)), r.swept) << r.w->Caption();
        EXPECT_TRUE(has(got, on(c, 64))) << r.w->Caption();
    }
}

// "/Play/" steps the stored chords of the window's own sequence: the main Arp1 moves the
// player's storebox1, "Arp1 Alt." storebox12, on channel 1 and channel 4.
TEST_F(AltDiffTest, StoredChordsPlayOnTheirOwnSequence)
{
    struct Row {
        TArpBase *w;
        int16_t Tmidiplayer::*own;
        int16_t Tmidiplayer::*other;
    };
    for (const Row &r : {Row{ArpForm, &Tmidiplayer::storebox1, &Tmidiplayer::storebox12},
                         Row{alt(1), &Tmidiplayer::storebox12, &Tmidiplayer::storebox1}}) {
        resetArps();
        TArpBase *w = r.w;
        w->cycleback->setChecked(false);
        w->nlSpin1->setValue(1);
        w->FeelClick(nullptr);
        load(w, {60, 64, 67});
        w->rests[1]->setChecked(true);
        load(w, {62, 65, 69});
        w->rests[2]->setChecked(true);
        mp->*(w->tr.partner1) = mp->*(w->tr.partner2) = -2;
        mp->*r.other = 7;
        w->FeelClick(nullptr);
        w->poptg = 1;
        w->Startat1Click(nullptr);
        EXPECT_EQ(mp->*r.own, 0) << w->Caption();
        const auto got = steps(w, 9);
        EXPECT_EQ(noteOns(got), (std::vector<int>{60, 64, 67, 62, 65, 69, 60, 64, 67})) << w->Caption();
        for (const Bytes &b : got)
            if ((b[0] & 0xE0) == 0x80) {
                EXPECT_EQ(b[0] & 0x0F, w->arpgchn - 1);
            }
        EXPECT_EQ(mp->*r.other, 7) << "the other family's sequence stays where it was";
        w->FeelClick(nullptr);
    }
}

// Prev swaps the chord names in every window; the Mix window's undo swaps them only in the
// main "Arp1 " (the Alt. windows' undo leaves the names alone).
TEST_F(AltDiffTest, PrevAndUndoNameSwaps)
{
    struct Row {
        TArpBase *w;
        bool undoSwaps;
    };
    for (const Row &r : {Row{ArpForm, true}, Row{ArpF3, false}, Row{alt(1), false}, Row{alt(2), false}}) {
        resetArps();
        TArpBase *w = r.w;
        load(w, {62, 65, 69});
        load(w, {60, 64, 67});
        w->Arp1str = "C";
        w->Arp1strbu = "Dm";
        w->Arp1notestr = "C E G";
        w->Arp1notestrbu = "D F A";
        w->arporig.clear();
        for (int n : {55, 59, 62})
            w->arporig.add(n);
        w->muteButt2();
        EXPECT_EQ(w->Arp1str, r.undoSwaps ? "Dm" : "C") << w->Caption();
        EXPECT_EQ(w->Arp1notestr, r.undoSwaps ? "D F A" : "C E G") << w->Caption();
        const std::string name = w->Arp1str, bu = w->Arp1strbu;
        w->muteButtClick(nullptr);
        EXPECT_EQ(w->Arp1str, bu) << w->Caption();
        EXPECT_EQ(w->Arp1strbu, name) << w->Caption();
    }
}

// The keyboard shows the sounding position's keys, each numbered with its note position, and
// the next position's first note clears them.
TEST_F(AltDiffTest, KeyboardShowsThePositionNumbers)
{
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), alt(1)}) {
        resetArps();
        w->cycleback->setChecked(false);
        w->nlSpin1->setValue(1);
        w->pattern(12)->setChecked(true);  // "1 2": notes 1-2, then 2-3
        load(w, {60, 64, 67});
        pg->arp1play->Font().setStyle({fsBold});
        pg->alt1 = w->tr.alt;
        auto key = [](int note, int &pc, int &o) {
            for (pc = 1; pc <= 12; ++pc)
                for (o = 3; o <= 6; ++o)
                    if (LayoutForm->plonums[pc][o].note + PianoGraph->moct == note)
                        return true;
            return false;
        };
        int pc60, o60, pc64, o64, pc67, o67;
        ASSERT_TRUE(key(60, pc60, o60) && key(64, pc64, o64) && key(67, pc67, o67));
        steps(w, 1);
        EXPECT_TRUE(keypos[pc60]->shown[o60] && keypos[pc64]->shown[o64]) << w->Caption();
        EXPECT_FALSE(keypos[pc67]->shown[o67]);
        EXPECT_EQ(LayoutForm->plonums[pc60][o60].chan, 1);
        EXPECT_EQ(LayoutForm->plonums[pc64][o64].chan, 2);
        steps(w, 1);
        EXPECT_FALSE(keypos[pc60]->shown[o60]) << "cleared by the next position's first note";
        EXPECT_TRUE(keypos[pc64]->shown[o64] && keypos[pc67]->shown[o67]);
        EXPECT_EQ(LayoutForm->plonums[pc64][o64].chan, 2);
        EXPECT_EQ(LayoutForm->plonums[pc67][o67].chan, 3);
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 0; o <= 6; ++o)
                LayoutForm->plonums[pc][o].chan = 0;
        pg->arp1play->Font().setStyle({});
        pg->alt1 = false;
    }
}

// "Note L." 0 releases the sounding place just before it plays again. The Alt. windows release
// nothing while "Mute" has shut the window off; "Arp2 Alt." with the player's arptrigplyr3 set
// releases the held note only as it strikes it again; the main "Arp1 " releases in both cases.
TEST_F(AltDiffTest, NoteLengthZeroReleaseGates)
{
    struct Row {
        TArpBase *w;
        bool shut, trig3;
        bool released;
    };
    const Row rows[] = {
        {ArpForm, false, false, true},  {ArpForm, true, false, true},   {ArpForm, false, true, true},
        {alt(1), false, false, true},   {alt(1), true, false, false},   {alt(1), false, true, true},
        // A held note is ended before it is struck again whatever gates the legato release.
        {alt(2), false, false, true},   {alt(2), true, false, false},   {alt(2), false, true, true},
        {alt(3), false, false, true},   {alt(3), true, false, false},   {alt(3), false, true, true},
    };
    for (const Row &r : rows) {
        resetArps();
        TArpBase *w = r.w;
        start(w, 1);
        // The spin keeps its range 1..20; the legato rule is reached with its floor opened.
        w->nlSpin1->setMinValue(0);
        w->nlSpin1->setValue(0);
        const int c = w->arpgchn;
        w->notes.mark(60, c);  // the first step's note still sounds
        w->shutoff = r.shut;
        mp->arptrigplyr3 = r.trig3;
        const auto got = steps(w, 1);
        std::vector<Bytes> want;
        if (r.released)
            want.push_back(off(c, 60));
        if (!r.shut)
            want.push_back(on(c, 60));
        EXPECT_EQ(got, want) << w->Caption() << " shut " << r.shut << " trig3 " << r.trig3;
        mp->arptrigplyr3 = false;
        w->nlSpin1->setValue(1);
        w->nlSpin1->setMinValue(1);
    }
}

// A full sounding list: the Alt. windows release the oldest entry before the new note-on, so a
// note of the same pitch and channel is not cut off as it is struck; "Arp1 Alt." does the same
// with the player's release queue while "timein" is set. The main "Arp1 " keeps a full list as
// it is; the notes it strikes again still sound, and each ends before it is struck.
TEST_F(AltDiffTest, FullSoundingListReleasesTheOldestBeforeTheNoteOn)
{
    const int notes[13] = {0, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), alt(1), alt(2), alt(3)}) {
        resetArps();
        w->pattern(1)->setChecked(true);  // every note at every step
        load(w, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79});
        w->nlSpin1->setValue(20);  // no sweep before step 20
        w->grdo = true;
        const int c = w->arpgchn;
        steps(w, 5);  // 60 notes: the list is full
        std::vector<Bytes> want;
        for (int k = 1; k <= 12; ++k) {
            want.push_back(off(c, notes[k]));
            want.push_back(on(c, notes[k]));
        }
        EXPECT_EQ(steps(w, 1), want) << w->Caption();
        EXPECT_EQ(w->arp1ofs[60], c * 1000 + 79) << w->Caption() << ": the list stays full";
    }
    // "Arp1 Alt." while the player records its release queue: 84 entries after seven steps, so
    // the eighth step's last six notes also release the queue's oldest (step 1's first notes).
    resetArps();
    TArpBase *w = alt(1);
    w->pattern(1)->setChecked(true);
    load(w, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79});
    w->nlSpin1->setValue(20);
    w->grdo = true;
    mp->timein = true;
    const int c = w->arpgchn;
    steps(w, 7);
    std::vector<Bytes> want;
    for (int k = 1; k <= 12; ++k) {
        want.push_back(off(c, notes[k]));
        if (k > 6)
            want.push_back(off(c, notes[k - 6]));
        want.push_back(on(c, notes[k]));
    }
    EXPECT_EQ(steps(w, 1), want);
    EXPECT_EQ(mp->mainofs[1], c * 1000 + 71);
    EXPECT_EQ(mp->mainofs[90], c * 1000 + 79);
    mp->timein = false;
}

// "Trig Plyr" steps the player's Main loop once per sent note: "Arp2 Alt." before its note-on,
// "Arp1 Alt." and "Arp3 Alt." after it (after the strum and the sounding list).
TEST_F(AltDiffTest, TrigPlyrBeforeOrAfterTheNoteOn)
{
    // A Main loop with one note-on on channel 9 at every step, stepped by one per call.
    midifpointer saved = mainst;
    const int savedloop = mainloop;
    midifpointer l = newlist();
    for (int t = 0; t < 40; ++t) {
        midiftype v;
        v.miditime = t;
        v.midinum = static_cast<int16_t>(90 + t % 10);
        v.midichan = 9;
        v.vol = 100;
        v.midion = true;
        appendnode(l, v);
    }
    mainst = l;
    mainloop = 40;
    mp->mainsfv = 1;
    struct Row {
        TArpBase *w;
        bool first;
    };
    for (const Row &r : {Row{alt(1), false}, Row{alt(2), true}, Row{alt(3), false}}) {
        resetArps();
        mainloop = 40;
        mp->mainsfv = 1;
        mp->mtimercnt = 0;
        mp->lastsftim = 39;  // the loop's last step was the one before
        TArpBase *w = r.w;
        start(w, 1);
        w->trigplyr->setChecked(true);
        w->trigplyrspin->setValue(1);
        const auto got = steps(w, 1);
        std::string order;
        for (const Bytes &b : got)
            if ((b[0] & 0xF0) == 0x90)
                order += (b[0] & 0x0F) == 8 ? 'M' : 'A';
        EXPECT_EQ(order, r.first ? "MA" : "AM") << w->Caption();
        EXPECT_TRUE(mp->atplyr2) << w->Caption();
        w->trigplyr->setChecked(false);
    }
    mainst = saved;
    mainloop = savedloop;
    freelist(l);
}

// The stop: without "Oct" "Arp2 Alt." releases the pitches with the octave offset the step last
// used, the others the pitches as held; while arptrigplyr3 is set "Arp2 Alt." releases nothing.
TEST_F(AltDiffTest, StopPassAndItsGate)
{
    struct Row {
        TArpBase *w;
        bool trig3;
        std::vector<int> released;
    };
    const Row rows[] = {
        {alt(1), false, {60, 64, 67}}, {alt(2), false, {72, 76, 79}}, {alt(3), false, {60, 64, 67}},
        {alt(1), true, {60, 64, 67}},  {alt(2), true, {}},             {alt(3), true, {60, 64, 67}},
        {ArpF3, false, {60, 64, 67}},
    };
    for (const Row &r : rows) {
        resetArps();
        TArpBase *w = r.w;
        start(w, 1);
        w->oct = 12;  // left by an "Oct" cycle that has since been unchecked
        // What the window sounds: "Arp2 Alt." struck its pitches with the octave offset.
        for (int n : {60, 64, 67})
            w->notes.mark(n + (w == alt(2) ? 12 : 0), w->arpgchn);
        mp->arptrigplyr3 = r.trig3;
        mem->clearSent();
        w->offmidi();
        std::vector<Bytes> want;
        for (int n : r.released)
            want.push_back(off(w->arpgchn, n));
        EXPECT_EQ(sent(), want) << w->Caption() << " trig3 " << r.trig3;
        mp->arptrigplyr3 = false;
        w->oct = 0;
    }
}
