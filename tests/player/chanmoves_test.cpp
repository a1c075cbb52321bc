// Player 1's channel selection from both spins and the channel commands: "Move", "Delete Chn",
// "Ch/Range Only", "Kp", "Append With Copied" and "Replace All With Copied".
#include "PlayerFixture.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/pianorollUnit.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "mainwindow/MainInputs.h"
#include "player/ChanMerge.h"
#include "player/PlayerReplace.h"

namespace {

struct Node {
    int time, note, chan;
    bool on;
    bool operator==(const Node &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Node &n)
{
    return o << "{t" << n.time << " n" << n.note << " ch" << n.chan << (n.on ? " on}" : " off}");
}
std::vector<Node> nodes(midifpointer head)
{
    std::vector<Node> v;
    for (midifpointer n = head; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midichan, n->midion});
    return v;
}
chanset32 chs(std::initializer_list<int> cs)
{
    chanset32 s = 0;
    for (int c : cs)
        s |= chanset32{1} << c;
    return s;
}

class ChanMoves : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        playerchans::thrubutClick(*mp);
        spin2()->setValue(0);
        mp->playchanspin->setValue(0);
    }
    void TearDown() override
    {
        PianoGraph->setmain->setChecked(true);
        pianoroll->mutesel->setChecked(false);
        mp->SelectFiltered->setChecked(false);
        mp->mutechan2->setCaption("Ch/Range Only");
        mp->atloopSpin->setValue(0);
        playerchans::thrubutClick(*mp);
        spin2()->setValue(0);
        mp->playchanspin->setValue(0);
        mp->coploopnum = 0;
        PianoGraph->Hide();  // checking "Keybd" shows the keyboard; unchecking leaves it up
        PlayerTest::TearDown();
    }
    TSpinEdit *spin2() { return playerlinks(*mp).chanspin2; }
    PlayerLinkControls &l() { return playerlinks(*mp); }
    // A Main list on several channels: {time, note, channel, on}.
    void mainlist(std::initializer_list<Node> ns, int loop)
    {
        midifpointer h = mp->mf12st;
        for (const Node &n : ns)
            add(h, n.time, n.note, n.on, n.chan);
        mainst = h;
        mainloop = loop;
        mp->loopnums[1] = loop;
        storeplay = true;
    }
};

TEST_F(ChanMoves, SelectionFromBothSpinsAndTheMode)
{
    // Spin 1 alone: one channel, even 10 (spin 2's range, which skips 10, runs first).
    mp->playchanspin->setValue(10);
    EXPECT_EQ(mp->chanset, chs({10}));
    EXPECT_EQ(spin2()->Value(), 10);
    EXPECT_FALSE(mp->allchn);
    // THRU with 9 and 11 takes 10 in; spin 2 then makes a range without it.
    mp->playchanspin->setValue(9);
    spin2()->setValue(11);
    EXPECT_EQ(mp->chanset, chs({9, 11})) << "spin 2's own range skips 10";
    mp->thrubut->Click();
    EXPECT_EQ(mp->chanset, chs({9, 10, 11}));
    spin2()->setValue(12);
    EXPECT_EQ(mp->chanset, chs({9, 11, 12}));
    EXPECT_EQ(mp->tripchanset, mp->chanset);
    // A range may run downwards.
    spin2()->setValue(7);
    EXPECT_EQ(mp->chanset, chs({7, 8, 9}));
    // "and": the two channels only.
    mp->andbut->Click();
    EXPECT_EQ(mp->chanset, chs({7, 9}));
    spin2()->setValue(3);
    EXPECT_EQ(mp->chanset, chs({3, 9}));
    // Spin 2 set while spin 1 is 0 brings spin 1 to 1, whose handler takes spin 2 along.
    mp->thrubut->Click();
    mp->playchanspin->setValue(0);
    EXPECT_EQ(spin2()->Value(), 0);
    EXPECT_EQ(mp->chanset, ALLBUT10);
    EXPECT_TRUE(mp->allchn);
    spin2()->setValue(4);
    EXPECT_EQ(mp->playchanspin->Value(), 1);
    EXPECT_EQ(spin2()->Value(), 1);
    EXPECT_EQ(mp->chanset, chs({1}));
    EXPECT_TRUE(l().del->Enabled());
    EXPECT_TRUE(mp->DeleteChan1->Enabled());
    EXPECT_FALSE(mp->DeleteCutHole->Enabled());
}

TEST_F(ChanMoves, SpinChangeClearsTheShownMarksAndFindsThePulseSpeed)
{
    mp->keyplaying->setChecked(true);
    keypos[1]->marked[2] = keypos[1]->marked[4] = true;
    mp->ChanRepeat->setChecked(true);
    mp->repeatvar[3] = 6;
    mp->repeatuptoar[1] = 4;
    mp->repeatuptoar[2] = 6;
    mp->repeatuptoar[5] = 6;
    mp->fastcnt = 0;
    mp->playchanspin->setValue(3);
    EXPECT_FALSE(keypos[1]->marked[4]);
    EXPECT_TRUE(keypos[1]->marked[2]) << "only the keyboard's voices 3..6";
    EXPECT_EQ(mp->fastcnt, 2) << "the first entry of the ladder with channel 3's period";
    EXPECT_TRUE(mp->fast->Enabled());
    mp->ChanRepeat->setChecked(false);
    mp->repeatvar[3] = 1;
    keypos[1]->marked[2] = false;
}

TEST_F(ChanMoves, MoveTakesTheSelectedChannelsInTheWindowToTheTarget)
{
    mainlist({{0, 60, 1, true}, {0, 62, 2, true}, {10, 62, 2, false}, {40, 64, 2, true}, {50, 64, 2, false}}, 48);
    mp->playchanspin->setValue(2);
    mp->targetchan->setValue(5);
    l().sendbut->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, 1, true}, {0, 62, 5, true}, {10, 62, 5, false},
                                                {40, 64, 5, true}, {50, 64, 2, false}}))
        << "the node beyond the loop stays";
    EXPECT_TRUE(chanHas(voiceinfo->mixchns, 5));
    EXPECT_EQ(voiceinfo->m.row(mix::mainrow).colour[5], mix::Colour::yellow);
    EXPECT_TRUE(mp->linkms[mp->buttnon]);
    EXPECT_EQ(nodes(mp->mfcop2st).size(), 5u) << "the undo copy was taken first";

    // Paused: only the note-ons at the play position move.
    storeplay = false;
    playpause = true;
    mp->mtimercnt = 40;
    mp->targetchan->setValue(7);
    mp->playchanspin->setValue(5);
    l().sendbut->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, 1, true}, {0, 62, 5, true}, {10, 62, 5, false},
                                                {40, 64, 7, true}, {50, 64, 2, false}}));
    playpause = false;

    // Acc2 chosen: its notes of the selected channels move and the target joins its channels.
    storeplay = true;
    midifpointer a2 = mp->ntrlst;
    add(a2, 0, 50, true, 5);
    add(a2, 4, 50, false, 5);
    add(a2, 6, 52, true, 3);
    PianoGraph->setacc2->setChecked(true);
    mp->chanset3 = chs({3, 5});
    mp->targetchan->setValue(9);
    l().sendbut->Click();
    EXPECT_EQ(nodes(mp->ntrlst), (std::vector<Node>{{0, 50, 9, true}, {4, 50, 9, false}, {6, 52, 3, true}}));
    EXPECT_EQ(mp->chanset3, chs({3, 5, 9}));
    EXPECT_TRUE(chanHas(voiceinfo->mixchns3, 9));
}

TEST_F(ChanMoves, DeleteChnParksTheNotesAndReturnsToAllChannels)
{
    mainlist({{0, 60, 1, true}, {8, 60, 1, false}, {16, 62, 2, true}, {24, 62, 2, false}}, 32);
    mp->chansused = chs({1, 2});
    mp->playchanspin->setValue(2);
    l().del->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, 1, true}, {8, 60, 1, false}, {5032, 62, 2, true},
                                                {5032, 62, 2, false}}));
    midifpointer parked = mainst->link->link;
    EXPECT_EQ(parked->midii, 16) << "the old time is kept";
    EXPECT_TRUE(parked->chaned);
    EXPECT_EQ(mp->chansused, chs({1}));
    EXPECT_EQ(mp->playchanspin->Value(), 0);
    EXPECT_EQ(mp->chanset, ALLBUT10);
    EXPECT_TRUE(mp->allchn);

    // All channels with a section chosen: every channel but 10 inside the section only.
    freelist(mp->mf12st);
    mp->mf12st = newlist();
    mainlist({{0, 60, 1, true}, {4, 40, 10, true}, {20, 62, 2, true}}, 32);
    mp->samSpin->setValue(2);
    mp->atloopSpin->setValue(1);
    ASSERT_EQ(mp->looptovar, 16);
    l().del->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{5032, 60, 1, true}, {4, 40, 10, true}, {20, 62, 2, true}}));
    EXPECT_EQ(mp->chanset, ALLBUT10);
}

TEST_F(ChanMoves, ChannelOnlySilencesTheOthersAndItsRightButtonSelects)
{
    mainlist({{0, 60, 1, true}, {0, 62, 2, true}, {4, 60, 1, false}, {6, 63, 3, true}}, 16);
    startRecording();
    mp->playchanspin->setValue(2);
    mp->mutechan2->setChecked(true);
    mp->mainnotes.mark(60, 1);  // the Main sounds the other channels' notes
    mp->mainnotes.mark(63, 3);
    mem->clearSent();
    mp->mutechan2->OnMouseUp(mp->mutechan2, mbLeft, {}, 0, 0);
    // finishoffs ends what sounds, and each note-on of another channel ends: once each, one row
    // each.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60), off(3, 63)}));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].note, 60);
    EXPECT_FALSE(r[0].on);
    EXPECT_EQ(r[1].chan, 3);
    miditextform->FormClose(nullptr);

    mp->mutechan2->OnMouseUp(mp->mutechan2, mbRight, {}, 0, 0);
    EXPECT_TRUE(pianoroll->mutesel->Checked());
    EXPECT_EQ(mp->mutechan2->Caption(), "Ch/RANGE Only");
    EXPECT_TRUE(mp->SelectFiltered->Checked());
    std::vector<bool> sel;
    for (midifpointer n = mainst; n->link; n = n->link)
        sel.push_back(n->proll);
    EXPECT_EQ(sel, (std::vector<bool>{false, true, false, false}));
    mp->mutechan2->OnMouseUp(mp->mutechan2, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->mutechan2->Caption(), "Ch/Range Only");
}

TEST_F(ChanMoves, KpAppendsThePreMergeNotesOnlyAfterAMerge)
{
    mainlist({{0, 60, 1, true}, {20, 62, 1, true}, {40, 64, 2, true}}, 48);
    mp->playchanspin->setValue(1);
    // An old undo copy of something else must never come back.
    freelist(mp->mfcop2st);
    mp->mfcop2st = newlist();
    add(mp->mfcop2st, 5, 99, true, 1);
    storeplay = false;
    l().kp1->Click();
    EXPECT_EQ(nodes(mainst).size(), 3u) << "nothing plays: no merge, nothing appended";
    storeplay = true;
    mp->loopfromvar = 0;
    mp->looptovar = 48;
    l().kp1->Click();
    // Two chosen notes move by 1 each; then the two as they were.
    const std::vector<Node> once{{1, 60, 1, true}, {21, 62, 1, true}, {40, 64, 2, true},
                                 {0, 60, 1, true}, {20, 62, 1, true}};
    EXPECT_EQ(nodes(mainst), once);
    l().kp1->Click();
    EXPECT_EQ(nodes(mainst).size(), 9u) << "the second press merges all five and appends their four channel-1 notes";
}

TEST_F(ChanMoves, AppendAndReplaceWithTheCopiedLoop)
{
    mainlist({{0, 60, 1, true}, {8, 60, 1, false}, {40, 61, 1, true}}, 16);
    midifpointer c = mp->mfcopst;
    add(c, 0, 70, true, 2);
    add(c, 4, 70, false, 2);
    mp->coploopnum = 8;
    mp->buttnon = 17;  // no play button restarts
    mp->samSpin->setValue(4);
    l().AppendCopied->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 60, 1, true}, {8, 60, 1, false}, {6016, 61, 1, true},
                                                {16, 70, 2, true}, {20, 70, 2, false}}));
    EXPECT_EQ(mainloop, 24);
    EXPECT_EQ(mp->loopnums[17], 24);
    EXPECT_EQ(mp->numinloop, 7);
    EXPECT_TRUE(mp->Undo1->Enabled());
    EXPECT_TRUE(storeplay);

    // Shorter copy: the list ends after it; overwritten note-ons end first.
    mp->mainnotes.mark(60, 1);  // the Main sounds the note-on at 0
    mem->clearSent();
    l().ReplaceAllWithCopied1->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 70, 2, true}, {4, 70, 2, false}}));
    EXPECT_EQ(mainloop, 8);
    EXPECT_EQ(mp->numinloop, 3);
    const std::vector<Bytes> s = sent();
    EXPECT_EQ(std::count(s.begin(), s.end(), off(1, 60)), 1) << "the overwritten note-on at 0";
    EXPECT_TRUE(storeplay);

    // Longer copy: the rest is appended.
    add(c, 6, 72, true, 3);
    add(c, 7, 72, false, 3);
    l().ReplaceAllWithCopied1->Click();
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{{0, 70, 2, true}, {4, 70, 2, false}, {6, 72, 3, true},
                                                {7, 72, 3, false}}));
    // Nothing copied: nothing happens.
    mp->coploopnum = 0;
    mainloop = 30;
    l().ReplaceAllWithCopied1->Click();
    EXPECT_EQ(mainloop, 30);
}

}  // namespace

namespace {

// "List/Transpose" names the selected channels' chord from the generated list.
class ChanList : public ChanMoves {
protected:
    void SetUp() override
    {
        ChanMoves::SetUp();
        saved = genlist;
        savednum = genlistnum;
        for (TForm *f : std::initializer_list<TForm *>{KeyPickForm, extsubchords, Varianceform})
            f->Hide();
        Generate->Show();
    }
    void TearDown() override
    {
        Generate->Hide();
        genlist = saved;
        genlistnum = savednum;
        ChanMoves::TearDown();
    }
    void relist()
    {
        mp->listspin->setChecked(false);
        mp->listspin->setChecked(true);
    }
    Array1<listrowtype, 200> saved;
    int16_t savednum = 0;
};

TEST_F(ChanList, TheGeneratedRowOfTheSelectedChannelsNamesTheSelector)
{
    // C E G on channel 1, a D on channel 2; D = class 1, so C is 11, E 3, G 6.
    mainlist({{0, 60, 1, true}, {0, 64, 1, true}, {2, 67, 1, true}, {4, 62, 2, true}}, 16);
    const pcset ceg = pcset((1u << 11) | (1u << 3) | (1u << 6));
    genlistnum = 3;
    genlist[1].rowset = pcset(ceg | (1u << 5));
    genlist[1].rowname = "C add9     ";
    genlist[2].rowset = ceg;
    genlist[2].rowname = "C Major    ";
    genlist[3].rowset = ceg;
    genlist[3].rowname = "";
    TReplaceGroup &g = *mp->replacegroup;
    mp->playchanspin->setValue(1);
    relist();
    EXPECT_EQ(g.Label22->Caption(), "Not Named") << "the last matching row wins";
    EXPECT_EQ(g.TransSpin->Value(), 3);
    genlist[3].rowset = 0;
    relist();
    EXPECT_EQ(g.Label22->Caption(), "C Major");
    EXPECT_EQ(g.TransSpin->Value(), 2);
    // Both channels: C E G D is no row; the selector goes past the list.
    spin2()->setValue(2);
    relist();
    EXPECT_EQ(g.Label22->Caption(), "List");
    EXPECT_EQ(g.TransSpin->Value(), 4);
    // Nothing plays: the selector is left alone.
    storeplay = false;
    g.TransSpin->setValue(7);
    playerchans::chanmoveforlist(*mp);
    EXPECT_EQ(g.TransSpin->Value(), 7);
}


// No generated row holds the chord and the chord is the input scale: the label names the scale
// from characters 21..30 of the generator's scale combo in key or category mode, else of the
// main window's key field while it names a scale; the selector goes to 0.
TEST_F(ChanList, TheInputScaleIsNamedFromTheChosenScaleCombo)
{
    mainlist({{0, 60, 1, true}, {0, 64, 1, true}, {2, 67, 1, true}}, 16);
    const pcset ceg = pcset((1u << 11) | (1u << 3) | (1u << 6));
    genlistnum = 0;
    TComboBox *gen = Generate->ComboBox1, *main = Form1->keyfield;
    const TStrings genitems = gen->Items(), mainitems = main->Items();
    const int genindex = gen->ItemIndex(), mainindex = main->ItemIndex();
    const pcset scale = inscale;
    gen->Items().Clear();
    gen->Items().Add("C E G (generator)   Gen Major  and more");
    gen->setItemIndex(0);
    main->Items().Clear();
    main->Items().Add("C E G (main window) Main Major and more");
    main->setItemIndex(0);
    TReplaceGroup &g = *mp->replacegroup;
    mp->playchanspin->setValue(1);
    const struct {
        bool keys, cat;
        pcset in;
        std::string label;
    } cases[] = {
        {true, false, ceg, "Gen Major "},
        {false, true, ceg, "Gen Major "},
        {false, false, ceg, "Main Major"},
        {true, false, pcset(ceg | (1u << 1)), "List"},  // the chord is not the input scale
    };
    for (const auto &c : cases) {
        Generate->engine.keysbool = c.keys;
        Generate->engine.catabool = c.cat;
        inscale = c.in;
        g.TransSpin->setValue(5);
        relist();
        EXPECT_EQ(g.Label22->Caption(), c.label) << c.keys << c.cat;
        EXPECT_EQ(g.TransSpin->Value(), c.label == "List" ? 1 : 0);
    }
    Generate->engine.keysbool = Generate->engine.catabool = false;
    inscale = scale;
    gen->Items() = genitems;
    gen->setItemIndex(genindex);
    main->Items() = mainitems;
    main->setItemIndex(mainindex);
}

}  // namespace
