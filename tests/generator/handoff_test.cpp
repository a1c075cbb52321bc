// Handing list and label chords to the arpeggiator windows on the running program: run flags,
// switching partners, the "List" box, the alternates' vcset, stored voicings and "Paste Arp".
#include "../keyboard/KbFixture.h"
#include "common/GenSwitches.h"
#include "gen_fixture.h"

#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"

namespace {
std::vector<int> notesOf(const TArpBase *w)
{
    std::vector<int> v;
    for (int i = 0; i < w->arparcnt && i < int(w->arprec.size()); ++i)
        v.push_back(w->arprec[size_t(i)].arpnotes);
    return v;
}
}  // namespace

class HandOffTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        g = Generate;
        genswitch::reset();
        g->FormCreate();
        Form1->Fretboard1->setChecked(false);
        Form1->Defain->setChecked(false);
        mp->swarp2 = mp->swarp3 = mp->swarpflag = false;
        pg->pkeepposition->setChecked(true);  // the key window 180..360 stays put
        genlistnum = 1;
        genlist[1] = listrowtype{};
        genlist[1].rowset = classes({D, Fs, A});
        genlist[1].rowname = "D Major";
        g->outlist->Items().Clear();
        g->outlist->Items().Add("D F# A");
        g->outlist->setItemIndex(0);
        curpage = llTchord{};
        for (int i = 1; i <= 16; ++i)
            inputrecs[i] = llmusetrec{};
    }
    void TearDown() override
    {
        genlistnum = 0;
        g->outlist->Items().Clear();
        for (int i = 1; i <= 6; ++i) {
            arpwindow(i)->offmidi();
            arpwindow(i)->Hide();
        }
        KeyboardTest::TearDown();
    }
    TGenerate *g = nullptr;
};

TEST_F(HandOffTest, Arp3ListItemLoadsAndRuns)
{
    struct Case {
        pcset chord;
        bool runs;
    } cases[] = {{classes({D, Fs, A}), true}};
    for (const Case &c : cases) {
        arp3run = false;
        genlist[1].rowset = c.chord;
        ArpF2->Arp1str = "before";
        g->arp3liststartClick(nullptr);
        EXPECT_EQ(arp3run, c.runs);
        EXPECT_TRUE(ArpF2->Showing());
        EXPECT_FALSE(ArpF2->ArpOn->Checked()) << "the List box it checked is unchecked again";
        EXPECT_EQ(ArpF2->Arp1str, "D Major");
        EXPECT_EQ(ArpF2->Arp1strbu, "before");
        EXPECT_TRUE(g->listArpItems[6]->Enabled()) << "\"Arp3 Alt\" from now on";
        EXPECT_EQ(graphset, c.chord);
    }
}

TEST_F(HandOffTest, RunFlagsAndPartnersOfEachListItem)
{
    // "Arp2" with both switching modes and a two-note "Arp3": "Arp3" starts beside it.
    ArpF2->arparcnt = 2;
    ArpF2->arprec.assign(2, arprectype{});
    mp->swarp2 = mp->swarp3 = true;
    arp3run = false;
    g->arp2liststartClick(nullptr);
    EXPECT_TRUE(arp3run);
    EXPECT_EQ(notesOf(ArpF3).size(), 3u);

    // "Arp1": the clock starts, "Trig Arps" is unchecked, a running "Arp1" is stopped first.
    mp->swarp2 = mp->swarp3 = false;
    mp->Timer1->setEnabled(false);
    mp->trigArp1->setChecked(true);
    arp1run = true;
    g->Arp1playClick(nullptr);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_FALSE(mp->trigArp1->Checked());
    EXPECT_FALSE(ArpForm->ArpOn->Checked());
    EXPECT_TRUE(g->listArpItems[4]->Enabled());

    // Under MIDI clock "Arp1" and "Arp2" set dotimer, "Arp3" does not; checking a window's
    // "List" box for the load sets it too, so Arp3's box is already checked here.
    Form1->Defain->setChecked(true);
    ArpF2->ArpOn->setChecked(true);
    mp->dotimer = false;
    g->arp3liststartClick(nullptr);
    EXPECT_FALSE(mp->dotimer);
    ArpF2->ArpOn->setChecked(false);
    g->arp3liststartClick(nullptr);
    EXPECT_TRUE(mp->dotimer) << "the List box checked for the load";
    mp->dotimer = false;
    g->arp2liststartClick(nullptr);
    EXPECT_TRUE(mp->dotimer);
    Form1->Defain->setChecked(false);
}

TEST_F(HandOffTest, AlternatesLoadFromTheKeyboardAndTakeTheWideVcset)
{
    arp3altrun = false;
    g->A3Click(nullptr);
    const std::vector<int> n = notesOf(ArpF22);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_TRUE(arp3altrun);
    std::vector<int16_t> p(n.begin(), n.end());
    EXPECT_EQ(ArpF22->vcset, genfit::vcsetWide(p));
    for (int x : n)
        for (int d : {0, -12, 12})
            EXPECT_TRUE(ArpF22->vcset.has(x + d)) << x + d;

    // "Arp2 Alt" on a window whose List box is already checked leaves it checked.
    ArpF32->ArpOn->setChecked(true);
    g->A2Click(nullptr);
    EXPECT_TRUE(ArpF32->ArpOn->Checked());
    ArpF32->ArpOn->setChecked(false);

    // "Arp1 Alt" unchecks "Trig Arps"; the clock is started by the window's own load, and not at
    // all under "Receive Midi Clock ".
    for (const bool midiClock : {true, false}) {
        Form1->Defain->setChecked(midiClock);
        mp->trigArp1->setChecked(true);
        mp->Timer1->setEnabled(false);
        g->A1Click(nullptr);
        EXPECT_FALSE(mp->trigArp1->Checked());
        EXPECT_TRUE(arp1altrun);
        EXPECT_EQ(mp->Timer1->Enabled(), !midiClock) << midiClock;
    }
    Form1->Defain->setChecked(false);
    mp->Timer1->setEnabled(false);
}

TEST_F(HandOffTest, LabelItemsFromAStoredVoicing)
{
    inputnum = 1;
    inputrecs[1].nm = "Dsus";
    curpage.voicemrkd[1][A][5] = true;  // 57
    curpage.voicemrkd[1][D][4] = true;  // the octave above D of slot 5
    const int dNote = LayoutForm->plonums[D][4].note, aNote = LayoutForm->plonums[A][5].note;
    g->labtag = 1;
    g->Arp1startClick(nullptr);
    EXPECT_EQ(ArpForm->Arp1str, "Dsus");
    EXPECT_EQ(notesOf(ArpForm), (std::vector<int>{std::min(dNote, aNote), std::max(dNote, aNote)}));
    EXPECT_EQ(ArpForm->setloaded, classes({D, A}));
    EXPECT_TRUE(keypos[A]->marked[5]);
    EXPECT_EQ(ArpForm->arprec[0].ord, 1);
    EXPECT_EQ(ArpForm->arprec[1].ord, 2);

    // Every mark outside 26..98: classes loaded, no note, arpplay not run.
    LayoutForm->lpoct = 60;
    ArpF3->setCaption("untouched");
    g->Startarp2Click(nullptr);
    EXPECT_EQ(ArpF3->arparcnt, 0);
    EXPECT_EQ(ArpF3->setloaded, classes({D, A}));
    EXPECT_EQ(ArpF3->Caption(), "untouched");
    LayoutForm->lpoct = 0;
}

TEST_F(HandOffTest, LabelItemWithoutVoicingLoadsTheShownChord)
{
    inputnum = 1;
    g->labtag = 1;
    graphset = classes({D, Fs, A});
    keypos[D]->marked[5] = true;
    g->Start1Click(nullptr);
    EXPECT_EQ(notesOf(ArpF2).size(), 3u);
    EXPECT_EQ(ArpF2->setloaded, classes({D, Fs, A}));
}

TEST_F(HandOffTest, LabelItemsActOnlyOnInputRows)
{
    g->labtag = 22;  // a result label was pressed last
    ArpForm->Arp1str = "kept";
    g->Arp1startClick(nullptr);
    EXPECT_EQ(ArpForm->Arp1str, "kept");
}

TEST_F(HandOffTest, PasteArp)
{
    g->labtag = 3;
    g->panum = 0;
    ArpF2->Arp1notestr.clear();
    clipboard().setAsText("x");
    g->Arp3pasteClick(nullptr);
    EXPECT_EQ(g->panum, 0) << "an empty note text changes nothing";
    EXPECT_EQ(clipboard().AsText(), "x");

    fillNameTables();
    loaddefault();
    letmode = true;
    curpage.lett = true;
    inputnum = 1;
    ArpF2->Arp1notestr = "D  F# A  ";
    ArpF2->setloaded = classes({D, Fs, A});
    ArpF2->arp1voicemrkd[D][2] = true;
    g->Arp3pasteClick(nullptr);
    EXPECT_EQ(curpage.chords[3], "D  F# A  ");
    EXPECT_EQ(inputrecs[3].sixset, classes({D, Fs, A}));
    EXPECT_EQ(inputnum, 3);
    EXPECT_TRUE(curpage.voicemrkd[3][D][2]);
    EXPECT_EQ(g->panum, 0) << "the name update took the (3)";
    EXPECT_NE(curpage.chnms[3].find("(3)"), std::string::npos);
    ArpF2->arp1voicemrkd[D][2] = false;
    ArpF2->Arp1notestr.clear();
}
