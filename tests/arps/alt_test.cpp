// The Alt. windows on the shared arpeggiator: their channels and captions, their own position
// table and start window, the Sort swaps, their step on the clock, their switching family and
// the Sync Arps Alt window; and a main and an Alt window of one number kept apart.
#include "ArpFixture.h"

#include "arps/ArpCore.h"
#include "fretboard/Guitgraph.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

namespace {
TArpBase *alt(int n) { return arpwindow(n + 3); }

// The groups of positions 1..P as "1-2, 3, 4".
std::string groups(const arpcore::PositionTable &t, int P)
{
    std::ostringstream s;
    for (int k = 1; k <= P; ++k) {
        if (k > 1)
            s << ", ";
        s << int(t.beg[k]);
        if (t.en[k] != t.beg[k])
            s << "-" << int(t.en[k]);
    }
    return s.str();
}
}  // namespace

class AltTest : public ArpTest {
protected:
    void SetUp() override
    {
        ArpTest::SetUp();
        ArpForm->Show();
        mp->tswarp1 = mp->tswarp2 = mp->tswarp3 = mp->tswarp4 = mp->tswarp8 = mp->tswarp88 =
            mp->tswarp888 = mp->tswarp8888 = mp->tswarp88888 = mp->tswarpflag = mp->tsecondloopovrd = false;
        for (int i = 1; i <= 6; ++i)
            arpwindow(i)->arptempoval = 1;
    }
    void TearDown() override
    {
        mp->tswarp1 = mp->tswarp2 = mp->tswarp3 = mp->tswarp4 = mp->tswarp8 = mp->tswarp88 =
            mp->tswarp888 = mp->tswarp8888 = mp->tswarp88888 = mp->tswarpflag = mp->tsecondloopovrd = false;
        ArpTest::TearDown();
    }
    // One clock tick at count t; what was sent.
    std::vector<Bytes> tick(int t)
    {
        mem->clearSent();
        mp->mainsftim = t;
        mp->arpclockstage();
        return sent();
    }
};

TEST_F(AltTest, CreationChannelsCaptionsAndLabels)
{
    struct Row {
        int n, chan;
        const char *caption, *loaded;
        bool labels;
    };
    const Row rows[] = {
        {1, 4, "Arp1 Alt.", "Arp1 Alt   Cmaj", true},
        {2, 5, "Arp2 Alt.", "Arp2 Alt   Cmaj", false},
        {3, 6, "Arp3 Alt.", "Arp3 Alt   Cmaj", false},
    };
    for (const Row &r : rows) {
        TArpBase *w = alt(r.n);
        EXPECT_EQ(w->tr.chan, r.chan);
        EXPECT_EQ(w->Chanspinalt->Value(), r.chan);
        EXPECT_EQ(w->tr.labelsAtStart, r.labels);
        w->Arp1str = "Cmaj";
        load(w, {12, 60, 64});
        EXPECT_EQ(w->Caption(), r.loaded);
        // A pitch below 16 stays out of the chord's set.
        EXPECT_FALSE(w->curset.has(12));
        EXPECT_TRUE(w->curset.has(60));
        EXPECT_TRUE(*w->tr.run);
    }
    // The window buttons open the Alt. family.
    EXPECT_EQ(ArpForm2->arp2go->Caption(), "Arp2 Alt");
    EXPECT_EQ(ArpF32->Button1->Caption(), "Sync/Chan....");
    EXPECT_EQ(ArpF22->Button2->Caption(), "Arp2 Alt");
    ArpForm2->arp3go->Click();
    EXPECT_TRUE(ArpF22->Showing());
    ArpForm2->sync->Click();
    EXPECT_TRUE(syncarpsalt->Showing());
    EXPECT_EQ(syncarpsalt->Caption(), "Sync Arps Alt");
    ArpF22->Hide();
}

// Each Alt. window, loaded and stepped by the player's clock, plays its own channel; closing it
// releases every note of the chord.
TEST_F(AltTest, ChordSteppedOnTheClockOnItsChannel)
{
    for (int n = 1; n <= 3; ++n) {
        resetArps();
        ArpForm->Show();
        for (int i = 1; i <= 6; ++i)
            arpwindow(i)->arptempoval = 1;
        TArpBase *w = alt(n);
        const int c = 3 + n;
        load(w, {67, 60, 64});
        std::vector<Bytes> all;
        for (int t = 1; t <= 4; ++t)
            for (const Bytes &b : tick(t))
                all.push_back(b);
        // "1 2 3" bouncing: 60, 64, 67, 64; "Note L." 2 releases on every second step.
        const std::vector<Bytes> want = {on(c, 60), off(c, 60), on(c, 64), on(c, 67),
                                         off(c, 64), off(c, 67), on(c, 64)};
        EXPECT_EQ(all, want) << w->Caption();
        EXPECT_FALSE(arp1run || arp2run || arp3run);
        // Stop releases the note still sounding on the window's channel.
        mem->clearSent();
        mp->StopClick(nullptr);
        const auto stop = sent();
        EXPECT_NE(std::find(stop.begin(), stop.end(), off(c, 64)), stop.end());
        mem->clearSent();
        w->FormClose(nullptr);
        // Stop ended the window's notes: the close sends the port's all-notes-off alone, with
        // no release of its own ahead of it.
        const auto msgs = sent();
        ASSERT_GE(msgs.size(), 3u);
        EXPECT_EQ(msgs.front(), off(1, 20));
        EXPECT_FALSE(*w->tr.run);
    }
}

// The Alt. grouping of more notes than positions, every row of its table; the main windows
// differ only at ten notes on five and six positions.
TEST_F(AltTest, PositionTableForEveryPatternAndChord)
{
    struct Row {
        int P, n;
        const char *positions;
    };
    const Row rows[] = {
#include "alt_table.inc"
    };
    for (const Row &r : rows) {
        arpcore::PositionTable t;
        arpcore::Position pos;
        pos.cktag = arpcore::nNoteCode(r.P, 1);
        arpcore::buildTable(r.P, r.n, 1, t, pos, arpcore::TableLayout::alt);
        EXPECT_EQ(groups(t, r.P), r.positions) << r.P << " " << r.n;
        arpcore::PositionTable m;
        arpcore::buildTable(r.P, r.n, 1, m, pos);
        const bool differs = r.n == 10 && (r.P == 5 || r.P == 6);
        EXPECT_EQ(groups(m, r.P) != r.positions, differs) << r.P << " " << r.n;
    }
    EXPECT_EQ(std::size(rows), 55u);
    // n = P for P = 2 or 3: position k plays place k; fewer notes than P on larger patterns
    // reduce the code.
    for (int P : {2, 3}) {
        arpcore::PositionTable t;
        arpcore::Position pos;
        arpcore::buildTable(P, P, 1, t, pos, arpcore::TableLayout::alt);
        EXPECT_EQ(groups(t, P), P == 2 ? "1, 2" : "1, 2, 3");
    }
    // On a window: "1 . . 5" with ten notes never plays place 6.
    ArpForm2->pattern(12345)->setChecked(true);
    ArpForm2->nlSpin1->setValue(1);
    ArpForm2->cycleback->setChecked(false);
    load(ArpForm2, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69});
    mem->clearSent();
    for (int s = 0; s < 5; ++s)
        ArpForm2->ArpTimer1Timer(nullptr);
    std::vector<int> played;
    for (const Bytes &b : sent())
        if (b[0] == 0x93)
            played.push_back(b[1]);
    EXPECT_EQ(played, (std::vector<int>{60, 61, 62, 63, 64, 66, 67, 68, 69}));
}

TEST_F(AltTest, StartWindowOfReducedCodes)
{
    struct Case {
        int code;
        std::initializer_list<int> notes;
        int altBeg, altEnn, mainBeg, mainEnn, cktag;
    };
    // The window before the load is 1..1 (the pattern click set it).
    const Case cases[] = {
        {81, {60, 64, 67}, 1, 1, 3, 3, 321},         // reduced to 321: Alt keeps the window
        {4321, {60, 64}, 1, 1, 2, 2, 21},            // reduced to 21
        {321, {60, 64}, 2, 2, 2, 2, 321},            // "3 2 1": position 3 (1, 1, 2)
        {654321, {60, 61, 62, 63, 64, 65}, 6, 6, 6, 6, 654321},
        {18, {60, 64, 67}, 1, 1, 1, 1, 123},
    };
    for (const Case &c : cases)
        for (TArpBase *w : {alt(1), arpwindow(1)}) {
            resetWindow(w);
            w->pattern(c.code)->setChecked(true);
            load(w, c.notes);
            const bool a = w->tr.alt;
            EXPECT_EQ(w->cktag, c.cktag) << c.code;
            EXPECT_EQ(w->begg, a ? c.altBeg : c.mainBeg) << c.code << (a ? " alt" : " main");
            EXPECT_EQ(w->enn, a ? c.altEnn : c.mainEnn) << c.code << (a ? " alt" : " main");
        }
}

TEST_F(AltTest, SortSwapsThenRotation)
{
    struct Case {
        int mode;
        bool s1, s2, s3, s4;
        int rot;
        std::initializer_list<int> notes;
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, true, true, false, false, 0, {1, 2, 3, 4, 5, 6}, {6, 5, 3, 4, 2, 1}},
        {1, false, false, true, false, 0, {1, 2, 3, 4, 5, 6}, {1, 2, 4, 3, 5, 6}},
        {1, false, false, false, true, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 4, 6, 7, 8}},
        {1, true, false, false, false, 0, {1, 2}, {1, 2}},  // n > 2 only
        {4, false, false, false, false, 0, {1, 2, 3}, {1, 2, 3}},
        {4, false, false, false, false, 0, {1, 2, 3, 4, 5, 6, 7}, {1, 4, 2, 5, 3, 6, 7}},
        {1, true, false, false, false, 2, {1, 2, 3, 4, 5}, {3, 4, 1, 5, 2}},
        {1, false, false, false, false, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},  // rotation >= n ignored
    };
    for (const Case &c : cases) {
        TArpBase *w = ArpF32;
        resetWindow(w);
        w->sortUpDown->setPosition(c.mode);
        w->sortswap[1]->setChecked(c.s1);
        w->sortswap[2]->setChecked(c.s2);
        w->sortswap[3]->setChecked(c.s3);
        w->sortswap[4]->setChecked(c.s4);
        w->sftspin->setMaxValue(11);
        w->sftspin->setValue(c.rot);
        std::vector<int> notes;
        for (int x : c.notes)
            notes.push_back(59 + x);
        w->arparcnt = 0;
        w->arprec.clear();
        for (int x : notes) {
            arprectype r;
            r.arpnotes = static_cast<int16_t>(x);
            w->arprec.push_back(r);
            ++w->arparcnt;
        }
        w->sortloaded();
        w->arpplay();
        std::vector<int> got;
        for (const arprectype &r : w->arprec)
            got.push_back(r.arpnotes - 59);
        EXPECT_EQ(got, c.order) << c.mode << c.s1 << c.s2 << c.s3 << c.s4 << " rot " << c.rot;
    }
    // The boxes are held for the song files only.
    EXPECT_FALSE(ArpF32->sortswap[1]->Visible());
    EXPECT_FALSE(ArpF32->sortswap[1]->Enabled());
    EXPECT_EQ(ArpF32->sortswap[4]->Name(), "alt4sort");
    EXPECT_EQ(ArpF32->sortswap[1]->Caption(), "Sort1");
    EXPECT_EQ(ArpForm->sortswap[1], nullptr);
}

// A pattern of P positions over a held chord keeps exactly P notes; the Alt. windows do not keep
// the cut notes for a later larger pattern.
TEST_F(AltTest, PatternClickKeepsPNotes)
{
    for (TArpBase *w : {alt(1), arpwindow(1)}) {
        load(w, {60, 62, 64, 65, 67});
        w->pattern(1234)->setChecked(true);
        EXPECT_EQ(w->arparcnt, 4);
        w->pattern(12345)->setChecked(true);
        ASSERT_EQ(w->arprec.size(), 5u);
        EXPECT_EQ(w->arprec[3].arpnotes, 65);
        EXPECT_EQ(w->arprec[4].arpnotes, w->tr.alt ? 0 : 67) << w->Caption();
    }
}

TEST_F(AltTest, SwitchingBoxesSetTheAltFlagsOnly)
{
    TArpBase *w = ArpForm2;
    ASSERT_NE(w->swbox(1), nullptr);
    struct Row {
        int box;
        std::vector<bool Tmidiplayer::*> on;
        bool r1, r2, r3, loopovrd;
    };
    using M = Tmidiplayer;
    const Row rows[] = {
        {1, {&M::tswarp1, &M::tswarp2}, true, true, true, false},
        {2, {&M::tswarp1}, true, true, false, false},
        {3, {&M::tswarp2, &M::tswarp3}, true, true, true, false},
        {4, {&M::tswarp1, &M::tswarp4}, true, true, true, false},
        {5, {&M::tswarp1, &M::tswarp4, &M::tswarp5}, true, true, true, false},
        {6, {&M::tswarp6}, true, true, false, true},
        {7, {&M::tswarp7}, true, true, true, true},
        {8, {&M::tswarp1, &M::tswarp2, &M::tswarp8}, true, true, true, false},
        {88, {&M::tswarp1, &M::tswarp2, &M::tswarp8, &M::tswarp88}, true, false, false, false},
        {88888, {&M::tswarp1, &M::tswarp2, &M::tswarp8, &M::tswarp88, &M::tswarp888, &M::tswarp8888, &M::tswarp88888}, true, false, false, false},
    };
    const std::vector<bool M::*> all = {&M::tswarp1, &M::tswarp2, &M::tswarp3, &M::tswarp4, &M::tswarp5,
                                        &M::tswarp6, &M::tswarp7, &M::tswarp77, &M::tswarp8, &M::tswarp88,
                                        &M::tswarp888, &M::tswarp8888, &M::tswarp88888};
    for (const Row &r : rows) {
        for (const TArpBase::swentry &e : w->swboxes)
            e.box->setChecked(false);
        arp1altrun = arp2altrun = arp3altrun = false;
        w->swbox(r.box)->setChecked(true);
        for (bool M::*f : all) {
            const bool want = std::find(r.on.begin(), r.on.end(), f) != r.on.end();
            EXPECT_EQ(mp->*f, want) << "box " << r.box;
        }
        EXPECT_TRUE(mp->tswarpflag);
        EXPECT_EQ(mp->tsecondloopovrd, r.loopovrd) << r.box;
        EXPECT_EQ(arp1altrun, r.r1) << r.box;
        EXPECT_EQ(arp2altrun, r.r2) << r.box;
        EXPECT_EQ(arp3altrun, r.r3) << r.box;
        // The main family is untouched.
        EXPECT_FALSE(mp->swarpflag || mp->swarp1 || mp->swarp2 || arp1run || arp2run || arp3run);
    }
    // Clearing the last box: flags off, only "Arp1 Alt." runs.
    w->swbox(88888)->setChecked(false);
    EXPECT_FALSE(mp->tswarpflag || mp->tswarp1 || mp->tswarp88888);
    EXPECT_TRUE(arp1altrun);
    EXPECT_FALSE(arp2altrun || arp3altrun);
    // The small box beside "Arp1UArp2UArp3" has no handler: it sets nothing, but while checked it
    // keeps a cleared box from resetting the others.
    w->swbox(77)->setChecked(true);
    EXPECT_FALSE(mp->tswarp77 || mp->tswarpflag);
    mp->tswarp1 = true;
    w->swbox(2)->setChecked(true);
    w->swbox(77)->setChecked(true);
    w->swbox(2)->setChecked(false);
    EXPECT_TRUE(mp->tswarp1);
    EXPECT_TRUE(mp->tswarpflag);
}

// The hand-over orders of the Alt. family over the clock are the main family's, on channels 4, 5
// and 6.
TEST_F(AltTest, HandOverOrdersOfPlay)
{
    struct Row {
        int box;
        const char *ticks;  // 1..24
    };
    const Row rows[] = {
        {1, "564 564 564 5 5 56 6 64 4 4 5 5 56 6 64 4 4 5 5 56 6 64 4 4"},
        {8, "564 564 564 5 5 56 6 6 5 5 54 4 4 5 5 56 6 6 5 5 54 4 4 5"},
        {88, "4 4 4 5 5 56 6 6 5 5 56 6 64 4 4 5 5 56 6 6 5 5 56 6"},
        {2, "54 54 54 5 5 54 4 4 5 5 54 4 4 5 5 54 4 4 5 5 54 4 4 5"},
    };
    for (const Row &r : rows) {
        resetArps();
        ArpForm->Show();
        for (int n = 1; n <= 3; ++n) {
            TArpBase *w = alt(n);
            w->cycleback->setChecked(false);
            w->nlSpin1->setValue(1);
            load(w, {60, 64, 67});
            w->arptempoval = 1;
        }
        if (r.box == 88)
            arp2altrun = arp3altrun = false;
        ArpForm2->swbox(r.box)->setChecked(true);
        std::string s;
        for (int t = 1; t <= 24; ++t) {
            std::string one;
            for (const Bytes &b : tick(t))
                if ((b[0] & 0xF0) == 0x90)
                    one += char('1' + (b[0] & 0x0F));
            s += (one.empty() ? "-" : one) + (t < 24 ? " " : "");
        }
        EXPECT_EQ(s, r.ticks) << "mode " << r.box;
        ArpForm2->swbox(r.box)->setChecked(false);
    }
}

// Sync Arps Alt: row 2's Shift Time moves "Arp3 Alt." and row 3's "Arp2 Alt."; the track bars and
// digit boxes of a row act on the row's own window; "Arp2 Alt." counters wrap unsigned.
TEST_F(AltTest, SyncArpsAltRows)
{
    TSyncBase *s = syncarpsalt;
    s->arp2chan->setValue(3);
    s->arp3chan->setValue(-2);
    mp->mainsftim = 100;
    arp2altrun = arp3altrun = true;
    mp->swcharps2();
    EXPECT_EQ(mp->altarpftim2, 103) << "Arp3 Alt. takes row 2";
    EXPECT_EQ(mp->altarpftim3, 98) << "Arp2 Alt. takes row 3";
    // Seen in the steps: with a step length of 4, row 2's shift of 3 moves the steps of
    // "Arp3 Alt." to the counts 1, 5, 9, and those of "Arp2 Alt." to 2, 6, 10.
    resetArps();
    ArpForm->Show();
    s->arp2chan->setValue(3);
    s->arp3chan->setValue(-2);
    load(ArpF32, {60});
    load(ArpF22, {62});
    ArpF32->arptempoval = ArpF22->arptempoval = 4;
    std::vector<int> at2, at3;
    for (int t = 0; t <= 10; ++t) {
        const int32_t b2 = ArpF32->arp1tim, b3 = ArpF22->arp1tim;
        mp->mainsftim = t;
        mp->arpclockstage();
        if (ArpF32->arp1tim != b2)
            at2.push_back(t);
        if (ArpF22->arp1tim != b3)
            at3.push_back(t);
    }
    EXPECT_EQ(at3, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(at2, (std::vector<int>{2, 6, 10}));
    // Track bars: lastx shared, Arp2 Alt. unsigned, Arp1 Alt. signed.
    s->Restsa->setChecked(true);
    s->lastx = 0;
    ArpF32->swrrcnt = 2;
    s->TrackBar[2]->setPosition(3);  // 0 - 3
    EXPECT_EQ(ArpF32->swrrcnt, 65535);
    ArpForm2->swrrcnt = 2;
    s->TrackBar[1]->setPosition(6);  // 3 - 6
    EXPECT_EQ(ArpForm2->swrrcnt, -1);
    // Digit boxes of row 2 build the Rests code of "Arp2 Alt."; the main window stays.
    s->restbx[2][1]->setChecked(true);
    s->restbx[2][3]->setChecked(true);
    EXPECT_EQ(ArpF32->swrr, 2101);
    s->restbx[2][1]->setChecked(false);
    EXPECT_EQ(ArpF32->swrr, 2001);
    EXPECT_EQ(ArpF3->swrr, 2000);
    ASSERT_NE(s->use, nullptr);
    EXPECT_FALSE(s->use->Visible());
    EXPECT_EQ(syncarps->use, nullptr);
}

// A main and an Alt. window of one number running together keep their own stored positions,
// Sync rows, flags and counters.
TEST_F(AltTest, MainAndAltWindowsRunApart)
{
    load(ArpForm, {60, 64, 67});
    load(ArpForm2, {48, 52, 55});
    mp->storebox1 = 7;
    syncarps->arp1chan->setValue(0);
    syncarpsalt->arp1chan->setValue(0);
    std::vector<Bytes> all;
    for (int t = 1; t <= 3; ++t)
        for (const Bytes &b : tick(t))
            all.push_back(b);
    EXPECT_EQ(all, (std::vector<Bytes>{on(1, 60), on(4, 48), off(1, 60), on(1, 64), off(4, 48),
                                       on(4, 52), on(1, 67), on(4, 55)}));
    EXPECT_EQ(ArpForm->arp1tim, 3);
    EXPECT_EQ(ArpForm2->arp1tim, 3);
    EXPECT_EQ(ArpForm->enn, 3);
    EXPECT_EQ(ArpForm2->enn, 3);
    EXPECT_EQ(mp->storebox1, 7);
    EXPECT_EQ(mp->storebox12, 0);
    // A switching box of "Arp1 " sets the main flags only.
    ArpForm->swbox(2)->setChecked(true);
    EXPECT_TRUE(mp->swarpflag && mp->swarp1);
    EXPECT_FALSE(mp->tswarpflag || mp->tswarp1);
    EXPECT_TRUE(arp1altrun);
    ArpForm->swbox(2)->setChecked(false);
}

// Under "Trig Arps" the keyboard's arp syncopation lets an Alt. window send only on its counts;
// the main windows do not take it.
TEST_F(AltTest, KeyboardSyncopationGatesTheAltSteps)
{
    struct Case {
        int div, rem;
        uint32_t set;
        bool swing;
        int remain;
        std::vector<int> sends;  // counts 0..8 on which "Arp1 Alt." sends
    };
    const Case cases[] = {
        {3, 1, 0, false, 0, {1, 4, 7}},
        {3, 1, 1u << 2, false, 0, {1, 2, 4, 5, 7, 8}},
        // Swing: counts whose remainder by 3 or 4 is remain3 divide by 4 instead of 3.
        {3, 0, 0, true, 2, {0, 3, 8}},
        {1, 0, 0, false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // divisor 1 and no swing: no gate
        {0, 0, 0, true, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // a divisor of 0 acts as 1
    };
    mp->trigArp1->setChecked(true);
    for (const Case &c : cases) {
        pg->trigslowarp = static_cast<int16_t>(c.div);
        pg->trigslowremarp = static_cast<int16_t>(c.rem);
        pg->trigslowsetarp.bits = c.set;
        pg->remain3 = static_cast<int16_t>(c.remain);
        mp->swgb3 = c.swing;
        load(ArpForm2, {60});
        load(ArpForm, {60});
        std::vector<int> alt, main;
        for (int t = 0; t <= 8; ++t) {
            mp->arpseqtim = t;
            mem->clearSent();
            ArpForm2->ArpTimer1Timer(nullptr);
            ArpForm->ArpTimer1Timer(nullptr);
            for (const Bytes &b : sent()) {
                if (b[0] == 0x93)
                    alt.push_back(t);
                if (b[0] == 0x90)
                    main.push_back(t);
            }
        }
        EXPECT_EQ(alt, c.sends) << c.div << " " << c.rem << " " << c.swing;
        EXPECT_EQ(main.size(), 9u);
    }
    mp->trigArp1->setChecked(false);
    mp->swgb3 = false;
    pg->trigslowarp = 1;
    pg->trigslowremarp = 0;
    pg->trigslowsetarp.clear();
    pg->remain3 = 0;
}

TEST_F(AltTest, ReverseAndTrigPlyr)
{
    // "1 . . 8" reversed is "8 . . 1" going down in both families; clearing "Reverse" gives 18
    // back, the Alt. window keeping the direction down.
    for (TArpBase *w : {alt(1), arpwindow(1)}) {
        w->pattern(18)->setChecked(true);
        w->reverse->setChecked(true);
        EXPECT_EQ(w->cktag, 81);
        EXPECT_EQ(w->f1r2, 2);
        EXPECT_TRUE(w->changed);
        w->reverse->setChecked(false);
        EXPECT_EQ(w->cktag, 18);
        EXPECT_EQ(w->f1r2, w->tr.alt ? 2 : 1) << w->Caption();
    }
    // "Trig Plyr" of the Alt. windows: atplyr2, held while another Alt. window has it checked,
    // untouched while "Trig Arps" is checked.
    mp->atplyr2 = false;
    ArpForm2->trigplyr->setChecked(true);
    EXPECT_TRUE(mp->atplyr2);
    ArpF22->trigplyr->setChecked(true);
    ArpForm2->trigplyr->setChecked(false);
    EXPECT_TRUE(mp->atplyr2);
    ArpF22->trigplyr->setChecked(false);
    EXPECT_FALSE(mp->atplyr2);
    mp->trigArp1->setChecked(true);
    ArpF32->trigplyr->setChecked(true);
    EXPECT_FALSE(mp->atplyr2);
    ArpF32->trigplyr->setChecked(false);
    mp->trigArp1->setChecked(false);
    EXPECT_FALSE(mp->arptrigplyr || mp->arptrigplyr2 || mp->arptrigplyr3);
}

// The Alt. Expand walk: the first run goes down to 30, and the restore asks whether the Main
// list's current pitch, not the note, lies outside 36..highnset.
TEST_F(AltTest, ExpandWalkOfTheAltWindows)
{
    noteset set;
    set.add(33);
    auto member = [](const void *s, int n) { return static_cast<const noteset *>(s)->has(n); };
    struct Case {
        int firstLower;
        int probe;  // -1: none (the main rule)
        int result;
    };
    const Case cases[] = {
        {35, -1, 40},  // main: stops at 35, again at 34, restored
        {30, 60, 32},  // Alt: reaches 33, the second run stops at 32; the Main pitch lies inside
        {30, 30, 40},  // the Main pitch lies outside: restored
    };
    for (const Case &c : cases) {
        arpcore::ExpandState s{0.7, 0.7, 2.7, 1, 0};  // 0.7 -> 0.567: downward
        const int probe = c.probe;
        EXPECT_EQ(arpcore::expandWalk(s, 40, &set, member, false, 36, 87, c.firstLower,
                                      c.probe < 0 ? nullptr : &probe),
                  c.result)
            << c.firstLower << " " << c.probe;
    }
}

// The small rules of the option boxes and buttons: "FB"/"KB" act in "Arp1 Alt." only, the bare
// "Arp3 Alt." window clicks its second Tempo box, "Arp3 Alt." has no "Shift" handler, and the
// rest boxes of "Arp1 Alt." act on the button's release.
TEST_F(AltTest, WindowSmallRules)
{
    ArpF22->OnClick(ArpF22);
    EXPECT_TRUE(ArpF22->effbox[TArpBase::rowTempo][2]->Checked());
    EXPECT_EQ(ArpF22->swtmp, 2010);
    EXPECT_FALSE(static_cast<bool>(ArpF32->OnClick));
    load(ArpF22, {60, 64, 67});
    ArpF22->sftspin->setValue(1);
    EXPECT_EQ(ArpF22->arprec[0].arpnotes, 60) << "no rotation from the spin";
    load(ArpF32, {60, 64, 67});
    ArpF32->sftspin->setValue(1);
    EXPECT_EQ(ArpF32->arprec[0].arpnotes, 64);
    EXPECT_TRUE(static_cast<bool>(ArpForm2->rests[3]->OnMouseUp));
    EXPECT_FALSE(static_cast<bool>(ArpForm2->rests[3]->OnMouseDown));
    EXPECT_TRUE(static_cast<bool>(ArpF32->rests[3]->OnMouseDown));
    GuitarGraph->Hide();
    ArpF32->fb->Click();
    EXPECT_FALSE(GuitarGraph->Showing());
    ArpForm2->fb->Click();
    EXPECT_TRUE(GuitarGraph->Showing());
    GuitarGraph->Hide();
}
