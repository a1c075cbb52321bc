// Switching among the arpeggiators: the thirteen boxes, the hand-over order of play over the
// player's clock, a closed window stepping silently, "Off/On"; and the Sync Arps window.
#include "ArpFixture.h"

#include "arps/ArpCore.h"
#include "songfile/SongFile.h"
#include "songfile/SongSlots.h"
#include "songfile/files.h"

#include <QTemporaryDir>

#include <string>

class SwitchTest : public ArpTest {
protected:
    void SetUp() override
    {
        ArpTest::SetUp();
        prepare();
    }
    // first: 1 for the main windows, 4 for the Alt. ones.
    void prepare(int first = 1)
    {
        ArpForm->Show();
        // One chord in each window, three steps per cycle, a step on every tick.
        for (TArpBase *w : {arpwindow(first), arpwindow(first + 1), arpwindow(first + 2)}) {
            w->cycleback->setChecked(false);
            w->nlSpin1->setValue(1);
            load(w, {60, 64, 67});
            w->arptempoval = 1;
        }
    }
    // The windows whose notes sound on ticks from..to, by channel ("1" "2" "3"), one group
    // per tick ("-" for none).
    std::string play(int from, int to)
    {
        std::string s;
        for (int t = from; t <= to; ++t) {
            mem->clearSent();
            mp->mainsftim = t;
            mp->arpclockstage();
            std::string one;
            for (const Bytes &b : sent())
                if ((b[0] & 0xF0) == 0x90)
                    one += char('1' + (b[0] & 0x0F));
            s += (one.empty() ? "-" : one) + (t < to ? " " : "");
        }
        return s;
    }
};

TEST_F(SwitchTest, HandOverOrdersOfPlay)
{
    struct Row {
        int box;
        const char *ticks;  // 1..24
    };
    // Arp2 steps first on a tick, then Arp3, then Arp1: a hand-over to a later window shares
    // the tick of the last step.
    const Row rows[] = {
        {1, "231 231 231 2 2 23 3 31 1 1 2 2 23 3 31 1 1 2 2 23 3 31 1 1"},
        {8, "231 231 231 2 2 23 3 3 2 2 21 1 1 2 2 23 3 3 2 2 21 1 1 2"},
        {88, "1 1 1 2 2 23 3 3 2 2 23 3 31 1 1 2 2 23 3 3 2 2 23 3"},
        {888, "1 1 1 2 2 23 3 3 2 2 23 3 3 2 2 21 1 1 2 2 23 3 3 2"},
        {8888, "1 1 1 2 2 23 3 3 2 2 23 3 3 2 2 23 3 31 1 1 2 2 23 3"},
        {88888, "1 1 1 2 2 23 3 3 2 2 23 3 3 2 2 23 3 3 2 2 21 1 1 2"},
        {2, "21 21 21 2 2 21 1 1 2 2 21 1 1 2 2 21 1 1 2 2 21 1 1 2"},
        // Arp1 plays all the time; Arp2 and Arp3 take turns beside it.
        {3, "231 231 231 21 21 231 31 31 21 21 231 31 31 21 21 231 31 31 21 21 231 31 31 21"},
        // Arp1, then Arp2 with Arp3 until Arp2's cycle ends (which stops Arp3 too), Arp1, ...
        {4, "231 231 21 23 23 21 1 1 23 23 21 1 1 23 23 21 1 1 23 23 21 1 1 23"},
    };
    for (const Row &r : rows) {
        resetArps();
        prepare();
        if (r.box >= 88)
            arp2run = arp3run = false;  // the 88 family starts only Arp1
        ArpForm->swbox(r.box)->setChecked(true);
        EXPECT_EQ(ArpForm->swnum, r.box);
        EXPECT_EQ(play(1, 24), r.ticks) << "mode " << r.box;
    }
}

TEST_F(SwitchTest, BoxesSetFlagsReplaceEachOtherAndStop)
{
    TArpBase *a = ArpForm;
    a->swbox(7)->setChecked(true);
    EXPECT_TRUE(mp->swarp7 && mp->swarpflag && mp->secondloopovrd);
    EXPECT_TRUE(a->uvar->Visible() && a->uvar2->Visible() && a->uvar3->Visible());
    a->swbox(2)->setChecked(true);
    EXPECT_FALSE(a->swbox(7)->Checked());
    EXPECT_FALSE(mp->swarp7);
    EXPECT_TRUE(mp->swarp1);
    EXPECT_FALSE(mp->secondloopovrd);
    EXPECT_FALSE(a->uvar->Visible());
    EXPECT_TRUE(arp1run && arp2run && !arp3run);
    EXPECT_EQ(a->swnum, 2);
    // Unchecking with only Arp2 running: Arp1 runs again alone, switching ends.
    arp1run = false;
    a->swbox(2)->setChecked(false);
    EXPECT_TRUE(arp1run && !arp2run && !arp3run);
    EXPECT_FALSE(mp->swarpflag || mp->swarp1);
    EXPECT_EQ(a->swnum, 0);
    // Only "Arp1,Arp2<->Arp3" sends all notes off when it is unchecked.
    a->swbox(3)->setChecked(true);
    mem->clearSent();
    a->swbox(3)->setChecked(false);
    EXPECT_EQ(sent().size(), 1515u);
    a->swbox(4)->setChecked(true);
    mem->clearSent();
    a->swbox(4)->setChecked(false);
    EXPECT_TRUE(sent().empty());
    // The song file takes the mode's number.
    a->swbox(888)->setChecked(true);
    EXPECT_EQ(songslots::arpFields().swnum, 888);
}

// Ending a mode, or choosing one that leaves "Arp3" out, stops windows mid-cycle or leaves the
// last notes of a window a hand-over stopped: no further turn sweeps them, so they end now.
TEST_F(SwitchTest, WindowsAModeChangeStopsLeaveNothingSounding)
{
    struct Case {
        bool alt;  // the Alt. family's boxes on "Arp1 Alt."
        int box;   // the mode played
        int next;  // the box checked next; 0: the mode's box unchecked
        int ticks; // played before the change
    };
    const Case cases[] = {{false, 1, 0, 5}, {false, 1, 0, 8}, {false, 8, 0, 10}, {false, 4, 0, 5},
                          {false, 2, 0, 5}, {false, 1, 2, 2}, {false, 1, 6, 8}, {true, 1, 0, 5},
                          {true, 8, 0, 10}, {true, 1, 2, 2}};
    for (const Case &c : cases) {
        resetArps();
        prepare(c.alt ? 4 : 1);
        TArpBase *boxes = c.alt ? arpwindow(4) : arpwindow(1);
        boxes->swbox(c.box)->setChecked(true);
        mem->clearSent();
        for (int t = 1; t <= c.ticks; ++t) {
            mp->mainsftim = t;
            mp->arpclockstage();
        }
        std::vector<Bytes> all = sent();
        ASSERT_FALSE(all.empty());
        mem->clearSent();
        if (c.next)
            boxes->swbox(c.next)->setChecked(true);
        else
            boxes->swbox(c.box)->setChecked(false);
        const std::vector<Bytes> change = sent();
        all.insert(all.end(), change.begin(), change.end());
        for (const auto &[chan, note] : leftSounding(all))
            EXPECT_TRUE(*arpwindow(chan)->tr.run) << (c.alt ? "Alt. " : "") << "mode " << c.box << " then "
                                                  << c.next << ": channel " << chan << " note " << note;
        boxes->swbox(c.next ? c.next : c.box)->setChecked(false);
    }
}

// Closing "Arp1 " while switching stops every window; the notes they held for their next turns
// are released then, not by the first sweep after a restart, when the same notes may sound from
// elsewhere.
TEST_F(SwitchTest, ClosingArp1WhileSwitchingLeavesNoNoteForALaterSweep)
{
    ArpForm->swbox(1)->setChecked(true);
    mem->clearSent();
    for (int t = 1; t <= 5; ++t) {
        mp->mainsftim = t;
        mp->arpclockstage();
    }
    const auto held = leftSounding(sent());
    ASSERT_FALSE(held.empty());
    ArpForm->Close();
    ASSERT_FALSE(arp1run || arp2run || arp3run);
    for (const auto &[chan, note] : held)
        LayoutForm->NoteOnNorva(note, 100, chan);
    mem->clearSent();
    ArpForm->swbox(1)->setChecked(false);
    ArpForm->Show();
    for (int n = 1; n <= 3; ++n) {
        TArpBase *w = arpwindow(n);
        load(w, {72});
        for (int i = 0; i < 4; ++i)
            w->ArpTimer1Timer(nullptr);
    }
    for (const Bytes &b : sent())
        for (const auto &[chan, note] : held)
            EXPECT_NE(b, off(chan, note));
}

TEST_F(SwitchTest, ClosedWindowKeepsItsTurnsSilently)
{
    ArpForm->swbox(1)->setChecked(true);
    ArpF3->Show();
    ArpF3->Close();
    EXPECT_TRUE(ArpF3->mutedown);
    EXPECT_TRUE(arp2run);
    EXPECT_EQ(play(1, 12), "31 31 31 - - 3 3 31 1 1 - -");
}

TEST_F(SwitchTest, ShuffleStartsTheNextWindowEarly)
{
    ArpForm->swbox(1)->setChecked(true);
    play(1, 3);  // the first cycle of all three: then Arp2 alone
    ArpF3->swshift->setValue(1);
    // Arp2's second step sets Arp3 running; both sound on Arp2's last step.
    EXPECT_EQ(play(4, 9), "2 23 23 31 1 1");
}

TEST_F(SwitchTest, OffOnTogglesTheShowingWindowsMute)
{
    ArpF3->Show();
    ArpForm->allonoffMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_TRUE(ArpForm->Cycleonce->Checked());
    EXPECT_TRUE(ArpF3->Cycleonce->Checked());
    EXPECT_FALSE(ArpF2->Cycleonce->Checked()) << "not showing";
    mem->clearSent();
    ArpForm->allonoffMouseUp(nullptr, mbMiddle, {}, 0, 0);
    EXPECT_FALSE(ArpForm->Cycleonce->Checked());
    EXPECT_TRUE(sent().empty()) << "Arp1's Mute now off: no reset";
}

TEST_F(ArpTest, SyncArpsTrackBarsCodesAndReset)
{
    TSyncBase *s = syncarps;
    // The first move of any bar applies the negative of its new position (Overlay selected).
    ArpForm->swcnt = 3;
    s->TrackBar[1]->setPosition(6);
    EXPECT_EQ(ArpForm->swcnt, 1) << "3 - 6 held at 1";
    EXPECT_EQ(ArpForm->sync1chng, -6);
    s->TrackBar[1]->setPosition(8);
    s->Delay->setChecked(true);
    ArpF3->swdelcnt = ArpF3->swrstscnt = 10;
    s->TrackBar[2]->setPosition(7);  // 8 - 7 = +1
    EXPECT_EQ(ArpF3->swdelcnt, 11);
    EXPECT_EQ(ArpF3->swrstscnt, 11);
    // Arp2's counters are unsigned: moved below 0 they wrap and stay.
    s->Restsa->setChecked(true);
    ArpF3->swrrcnt = 2;
    s->TrackBar[2]->setPosition(10);  // 7 - 10 = -3
    EXPECT_EQ(ArpF3->swrrcnt, 65535);
    ArpForm->swrrcnt = 2;
    s->TrackBar[1]->setPosition(10);  // 10 - 10 = 0
    s->TrackBar[1]->setPosition(5);   // +5
    EXPECT_EQ(ArpForm->swrrcnt, 7);
    // Rate boxes.
    s->restbx[2][2]->setChecked(true);
    s->restbx[2][3]->setChecked(true);
    EXPECT_EQ(ArpF3->swrr, 2011);
    s->restbx[2][2]->setChecked(false);
    EXPECT_EQ(ArpF3->swrr, 2001);
    s->zbx[3][1]->setChecked(true);
    ArpF2->z1->setChecked(true);
    s->zbx[3][1]->setChecked(false);
    EXPECT_EQ(ArpF2->swzz, 2000);
    EXPECT_FALSE(ArpF2->z1->Checked());
    EXPECT_FALSE(ArpF2->cycleback->Checked());
    // Z target.
    s->zbClick(1);
    EXPECT_TRUE(ArpForm->z1onoff);
    EXPECT_EQ(s->zb[1]->Font().Style(), TFontStyles(fsItalic));
    s->cbackClick(1);
    EXPECT_FALSE(ArpForm->z1onoff);
    // "Reset All": bars to 5, six counters of every window to 1, Shift Time 0.
    s->arp2chan->setValue(7);
    ArpForm->swmutecnt = 9;
    s->resetbutClick(nullptr);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s->TrackBar[i]->Position(), 5);
        TArpBase *w = arpwindow(i);
        for (int32_t c : {w->swcnt, w->swtmpcnt, w->swrcnt, w->swrrcnt, w->swzzcnt, w->swdelcnt})
            EXPECT_EQ(c, 1) << i;
    }
    EXPECT_EQ(ArpForm->swmutecnt, 9);
    EXPECT_EQ(s->arp2chan->Value(), 0);
}

// A song file keeps the switching mode and Arp1's codes; opening it restores none of them and
// only redraws Arp1's label picture of its order mode.
TEST_F(SwitchTest, SongFileWritesSwnumAndCodesAndOpeningChangesNoWindow)
{
    TArpBase *a = ArpForm;
    a->swbox(888)->setChecked(true);
    a->pattern(4321)->setChecked(true);
    for (int row = 1; row <= 5; ++row)
        a->effbox[row][row % 3 + 1]->setChecked(true);
    a->sortUpDown->setPosition(3);
    a->sortnone();
    const int top1 = a->sortlabs[1]->Top(), size1 = a->sortlabs[1]->Font().Size();
    const int16_t codes[4] = {a->swtmp, a->swrstsv, a->swtm, a->swdtm};
    for (int16_t c : codes)
        ASSERT_NE(c, 2000) << "every code set by its row's box";

    QTemporaryDir dir;
    const std::string path = dir.filePath("arps.sng").toStdString();
    Form1->openZplayer = false;
    ASSERT_TRUE(Form1->Savechords(path));
    const songfile::ParseResult r = songfile::parse(readAll(path));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.song.arp1swnum, 888);
    EXPECT_EQ(r.song.arp1cktag, 4321);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.song.settings[size_t(3 + i)], codes[i]) << i;

    // Other settings on screen, then the file opened: the window keeps them.
    a->swbox(888)->setChecked(false);
    a->pattern(123)->setChecked(true);
    a->effbox[1][2]->setChecked(false);
    const int16_t now[4] = {a->swtmp, a->swrstsv, a->swtm, a->swdtm};
    a->sortlabs[1]->setTop(top1 + 7);
    dlg->files.push_back(path);
    Form1->Open1Click(nullptr);
    EXPECT_EQ(a->swnum, 0) << "the mode is not restored";
    EXPECT_EQ(a->cktagtemp, 123);
    EXPECT_EQ(a->swtmp, now[0]);
    EXPECT_EQ(a->swrstsv, now[1]);
    EXPECT_EQ(a->swtm, now[2]);
    EXPECT_EQ(a->swdtm, now[3]);
    EXPECT_EQ(a->sortlabs[1]->Top(), top1) << "sortnone redrew the order mode's labels";
    EXPECT_EQ(a->sortlabs[1]->Font().Size(), size1);
    if (storeplay || playpause)
        mp->stopstoreplayClick(nullptr);
    midiplayer->Hide();
}

