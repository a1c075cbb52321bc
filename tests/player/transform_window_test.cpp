// Player 1's replace group on the running program: the "List/Transpose" switch, the selector
// transposing a playing loop, the mode selector and "Replace", the chromatic spread, and the
// clock held off the list while any of them rewrites it.
#include "EditsFixture.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "common/GenSwitches.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player/Transforms.h"
#include "player/ListEdits.h"

#include <functional>

namespace {

class Replace : public Edits {
protected:
    void SetUp() override
    {
        Edits::SetUp();
        unlist();
        for (TCheckBox *b : {mp->replacegroup->arrange, mp->replacegroup->downrepl, mp->replacegroup->KeepVc, mp->replacegroup->Usechans})
            b->setChecked(false);
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->arrow = false;
        mp->replacegroup->modeSpin->setValue(0);
        mp->replacegroup->modeSpined = false;
        mp->replacegroup->modeSp = 0;
        mp->replacegroup->Distrib45 = false;
        mp->playchanspin->setValue(0);
        Generate->docopchan = true;
        play({{10, 60, true}, {20, 60, false}, {30, 64, true, 2}, {40, 64, false, 2}, {50, 67, true, 10},
              {60, 67, false, 10}},
             96);
        mp->loopfromvar = 0;
        mp->looptovar = 96;
    }
    void TearDown() override
    {
        edits::rewriting = nullptr;
        unlist();
        Edits::TearDown();
    }
    // The box runs its handler when its state changes.
    void listmode()
    {
        if (mp->listspin->Checked())
            mp->listspinClick(nullptr);
        else
            mp->listspin->setChecked(true);
    }
    void unlist()
    {
        if (mp->listspin->Checked())
            mp->listspin->setChecked(false);
        else
            mp->listspinClick(nullptr);
    }
};

TEST_F(Replace, ListTransposeSwitchesTheSelectorAndTheGroup)
{
    listmode();
    EXPECT_EQ(mp->replacegroup->TransSpin->MinValue(), 0);
    EXPECT_EQ(mp->replacegroup->TransSpin->MaxValue(), 550);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "List");
    EXPECT_TRUE(mp->replacegroup->excute->Enabled());
    EXPECT_TRUE(mp->replacegroup->arrange->Enabled());
    EXPECT_TRUE(mp->replacegroup->downrepl->Enabled());
    EXPECT_TRUE(mp->replacegroup->modeSpin->Visible());
    EXPECT_TRUE(mp->chglb);

    mp->replacegroup->TransSpin->setValue(7);
    unlist();
    EXPECT_EQ(mp->replacegroup->TransSpin->MinValue(), -12);
    EXPECT_EQ(mp->replacegroup->TransSpin->MaxValue(), 12);
    EXPECT_EQ(mp->replacegroup->TransSpin->Value(), 0);
    EXPECT_EQ(mp->replacegroup->lastlist, 7);
    EXPECT_EQ(mp->translast, 0);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "Transpose");
    EXPECT_FALSE(mp->replacegroup->excute->Enabled());
    EXPECT_FALSE(mp->replacegroup->arrange->Enabled());
    EXPECT_FALSE(mp->replacegroup->modeSpin->Visible());
    // The list mode came back to its row, and the selection of rows moves no note.
    listmode();
    EXPECT_EQ(mp->translast, 7);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {20, 60, false}, {30, 64, true, 2}, {40, 64, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
}

TEST_F(Replace, SelectorTransposesTheSelectedChannelsAtOnce)
{
    const std::vector<Bytes> reset = resetBlock();
    mp->replacegroup->TransSpin->setValue(1);
    // After the first reset nothing sounds: the moved notes need no note-off of their own.
    std::vector<Bytes> want = reset;
    want.insert(want.end(), reset.begin(), reset.end());
    EXPECT_EQ(sent(), want);
    for (int v = 2; v <= 12; ++v)
        mp->replacegroup->TransSpin->setValue(v);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 72, true}, {20, 72, false}, {30, 76, true, 2}, {40, 76, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_TRUE(mp->replacegroup->transpused);
    EXPECT_EQ(mp->translast, 12);
    // Back down in one step of 12.
    mp->replacegroup->TransSpin->setValue(0);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
}

TEST_F(Replace, SelectorRefusals)
{
    const std::vector<E> before = list(mainst);
    struct Case {
        const char *name;
        std::function<void()> prep;
    };
    const std::vector<Case> cases = {
        {"nothing plays", [] { storeplay = false; }},
        {"a change from another window", [this] { mp->chglb = false; }},
    };
    for (const Case &c : cases) {
        c.prep();
        mp->replacegroup->TransSpin->setValue(5);
        EXPECT_EQ(list(mainst), before) << c.name;
        storeplay = true;
        mp->chglb = true;
        mp->replacegroup->TransSpin->setValue(0);  // no difference to the last handled value: nothing moves
    }
}

TEST_F(Replace, ModeSelectorArmsTheStepForReplace)
{
    listmode();
    mp->replacegroup->modeSpin->setValue(3);
    EXPECT_TRUE(mp->replacegroup->modeSpined);
    EXPECT_EQ(mp->replacegroup->modeSp, 1);
    mp->replacegroup->modeSpin->setValue(0);
    EXPECT_FALSE(mp->replacegroup->modeSpined);
    EXPECT_EQ(mp->replacegroup->modeSp, 0);
    mp->replacegroup->arrange->setChecked(true);
    mp->replacegroup->modeSpin->setValue(2);
    EXPECT_FALSE(mp->replacegroup->modeSpined);  // "Distribute/Mode" replaces by nearest moves instead
}

TEST_F(Replace, ReplaceRunsThePendingModeStepOverAllChannelsWithSelectAll)
{
    listmode();
    mp->chanset = chanset32{1} << 1;
    mp->replacegroup->Usechans->setChecked(true);
    mp->replacegroup->modeSpin->setValue(3);  // odd: up
    mp->replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 61, true}, {20, 61, false}, {30, 65, true, 2}, {40, 65, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_FALSE(mp->replacegroup->modeSpined);
    EXPECT_TRUE(mp->sncrep->Enabled());
    EXPECT_EQ(mp->chanset, chanset32{1} << 1);  // the user's selection again
    // Without a pending step and with no list window in front nothing moves.
    mp->replacegroup->Usechans->setChecked(false);
    mp->replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));
}

TEST_F(Replace, ReplaceDoesNothingInTransposeModeOrWhileNothingPlays)
{
    mp->replacegroup->modeSpined = true;
    mp->replacegroup->excuteClick(nullptr);  // transpose mode
    listmode();
    storeplay = false;
    mp->replacegroup->modeSpined = true;
    mp->replacegroup->excuteClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
}

TEST_F(Replace, ChromaticSpreadAlternatesItsOuterColumns)
{
    mp->chanset = (chanset32{1} << 1) | (chanset32{1} << 2);
    transforms::reclass(mainst, mainloop, false);  // each note's own class picks its voicing row
    mp->replacegroup->distributeClick(nullptr);
    // 60 (C) and 64 (E) sit in the voicing's column 5: D and D# of that octave.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 62, true}, {20, 62, false}, {30, 63, true, 2}, {40, 63, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    EXPECT_TRUE(mp->replacegroup->Distrib45);
    mp->replacegroup->Distribut2Click(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));  // C# below D
    EXPECT_FALSE(mp->replacegroup->Distrib45);
    storeplay = false;
    mp->replacegroup->distributeClick(nullptr);
    EXPECT_EQ(list(mainst)[0], (E{10, 61, true}));
}

TEST_F(Replace, FitIntoAChordMovesTheNearestNotesAndLeavesThePlayFlagSet)
{
    pcset d = 0;
    pcAdd(d, 1);
    storeplay = false;
    mp->replacegroup->arange(d);
    EXPECT_TRUE(storeplay);
    // 60 and 64 lie 2 from D (62); channel 10 is not selected.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 62, true}, {20, 62, false}, {30, 62, true, 2}, {40, 62, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
}

TEST_F(Replace, FlipsMirrorTheSelectedChannelsForTheChosenKey)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int first, second;  // the new pitches of the channel 1 and channel 2 notes
    };
    const std::vector<Case> cases = {
        {"Flip 1", [this] { mp->replacegroup->negharmClick(nullptr); }, 55, 63},
        {"Flip 1 right: partial", [this] { mp->replacegroup->negharmMouseUp(nullptr, mbRight, {}, 0, 0); }, 55, 63},
        {"Flip 2", [this] { mp->replacegroup->InvertClick(nullptr); }, 64, 72},
        {"Flip 2 right", [this] { mp->replacegroup->invertMouseUp(nullptr, mbRight, {}, 0, 0); }, 88, 84},
    };
    mp->replacegroup->neglist2->setItemIndex(0);
    mp->replacegroup->neglist2Change(nullptr);
    for (const Case &c : cases) {
        mainst->midinum = mainst->link->midinum = 60;
        mainst->link->link->midinum = mainst->link->link->link->midinum = 64;
        c.act();
        EXPECT_EQ(list(mainst), (std::vector<E>{{10, c.first, true}, {20, c.first, false}, {30, c.second, true, 2},
                                                {40, c.second, false, 2}, {50, 67, true, 10}, {60, 67, false, 10}}))
            << c.name;
    }
    mp->replacegroup->neglist2->setItemIndex(1);
    mp->replacegroup->neglist2Change(nullptr);
    EXPECT_EQ(Form1->negh[1], 6);  // key C#: D flips to F#
    EXPECT_EQ(mp->replacegroup->idd, 1);
    mp->replacegroup->neglist2->setItemIndex(0);
    mp->replacegroup->neglist2Change(nullptr);
    EXPECT_EQ(Form1->negh[1], 4);
}

// Every transform holds the clock while it rewrites the list, and lets it run again after.
struct Action {
    const char *name;
    std::function<void(Tmidiplayer *)> act;
};
class ReplaceClock : public Replace, public ::testing::WithParamInterface<Action> {};

TEST_P(ReplaceClock, TickCannotRunWhileTheListIsRewritten)
{
    mp->Timer1->setEnabled(true);
    int rewrites = 0, open = 0;
    edits::rewriting = [&] {
        ++rewrites;
        open += mp->Timer1->Enabled();
    };
    GetParam().act(mp);
    edits::rewriting = nullptr;
    EXPECT_GT(rewrites, 0);
    EXPECT_EQ(open, 0);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(ClockHold::depth(), 0);
}

// ------------------------------------------------------------------ after a replace

TEST_F(Replace, TriggerReseedPlacesTheChordInTheAllowedNotes)
{
    TPianoGraph &kb = *PianoGraph;
    const noteset accWas = genlink::accAllowed();
    PianoGraph->trigtmp22 = noteset{};
    PianoGraph->trigtmp22.add(74);
    mp->replacegroup->globrepset = pcset(1u << 1);  // D
    genswitch::quiet(kb.acctrig, true);
    kb.holdacc = false;
    kb.qtrigaccf = kb.trigchange = true;
    mp->mtimercnt = 2;  // even: the entry an octave up is tried first
    struct Case {
        const char *name;
        bool repeat;
        int onpt1, chnopt1, chnopt2;
    };
    const Case cases[] = {
        {"D at column 3 (86) an octave down", false, 74, 74, 30},
        {"the Repeat Count keeps the patterns", true, 0, 0, 0},
    };
    for (const Case &c : cases) {
        kb.onpt.fill(0);
        kb.chnopt.fill(0);
        mp->repeatbool = c.repeat;
        mp->replacegroup->reseedtriggers();
        EXPECT_EQ(kb.onpt[1], c.onpt1) << c.name;
        EXPECT_EQ(kb.chnopt[1], c.chnopt1) << c.name;
        EXPECT_EQ(kb.chnopt[2], c.chnopt2) << c.name;
        if (!c.repeat) {
            noteset want;
            want.add(74);
            EXPECT_EQ(kb.qtrigacc2, want) << c.name;
        }
    }
    mp->repeatbool = false;
    genswitch::quiet(kb.acctrig, false);
    kb.qtrigaccf = kb.trigchange = false;
    PianoGraph->trigtmp22 = accWas;
    mp->replacegroup->globrepset = 0;
}

TEST_F(Replace, LeftReleaseLightsTheFirstSectionsOnTheKeyboard)
{
    // Four sections of 24 steps: the first holds note 60 only.
    genswitch::quiet(mp->Showloop, true);
    mp->samsp = 1;
    PianoGraph->allnumsset = noteset{};
    mp->replacegroup->excuteMouseUp(nullptr, mbLeft, {}, 0, 0);
    for (int n : {36, 48, 60, 72, 84})
        EXPECT_TRUE(PianoGraph->allnumsset.has(n)) << n;
    EXPECT_FALSE(PianoGraph->allnumsset.has(64)) << "the second section's note";
    // Without "Lp" nothing is lit.
    genswitch::quiet(mp->Showloop, false);
    PianoGraph->allnumsset = noteset{};
    mp->replacegroup->excuteMouseUp(nullptr, mbLeft, {}, 0, 0);
    EXPECT_TRUE(PianoGraph->allnumsset.empty());
}

// ------------------------------------------------------------------ the Transpose label

TEST_F(Replace, ListModeLabelNamesTheRowOfTheListInFront)
{
    listmode();
    Generate->Show();
    const int rowsWas = genlistnum;
    const listrowtype row2 = genlist[2], row3 = genlist[3];
    genlistnum = 5;
    genlist[2].rowname = "Dm7    ";
    genlist[3].rowname = "";
    mp->replacegroup->TransSpin->setValue(2);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "Dm7");
    // A value naming no row keeps the text.
    mp->replacegroup->TransSpin->setValue(9);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "Dm7");
    // An empty name under "allcomb" shows a line.
    const bool allcombWas = Form1->allcomb;
    Form1->allcomb = true;
    mp->replacegroup->TransSpin->setValue(3);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "_________");
    Form1->allcomb = allcombWas;
    // No list window: the chord input's name of the working page.
    Generate->Hide();
    curpage.chnms[4] = "Gmaj9 ";
    mp->replacegroup->TransSpin->setValue(4);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "Gmaj9");
    mp->replacegroup->TransSpin->setValue(17);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "Gmaj9");
    curpage.chnms[4].clear();
    genlist[2] = row2;
    genlist[3] = row3;
    genlistnum = rowsWas;
}

// "Replace" with the selector beyond the rows of the list window in front: the selector comes
// back to the window's maximum (shown) and no replace step runs. The two class passes rewrite
// the list either way; a replace step rewrites it more, as one within the Scale List's rows does.
TEST_F(Replace, SelectorBeyondTheListInFrontIsPulledBackAndReplacesNothing)
{
    struct Case {
        const char *window;
        TForm *form;
        std::function<int()> rows;  // fills the window's rows; returns the selector maximum they give
    };
    const int extWas = extsubchords->rl.extsubnums, varWas = Varianceform->rl.extsubnums;
    const int16_t genWas = genlistnum;
    const Case cases[] = {
        {"Scale List", KeyPickForm,
         [] {
             pcset cmajor = 0;
             for (int pc : {11, 1, 3, 4, 6, 8, 10})
                 pcAdd(cmajor, pc);
             KeyPickForm->NKeys(cmajor);
             return int(KeyPickForm->numscales);
         }},
        {"Extensions", extsubchords, [] { return (extsubchords->rl.extsubnums = 5) + 1; }},
        {"Variance", Varianceform, [] { return (Varianceform->rl.extsubnums = 5) + 1; }},
        {"generator", Generate, [] { return (genlistnum = 5) + 1; }},
    };
    int rewrites = 0;
    edits::rewriting = [&] { ++rewrites; };
    listmode();
    TSpinEdit *sel = mp->replacegroup->TransSpin;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        const int max = c.rows();
        ASSERT_GT(max, 1);
        c.form->Show();
        sel->setMaxValue(550);
        sel->setValue(max + 3);
        const std::vector<E> before = list(mainst);
        rewrites = 0;
        mp->replacegroup->replace(nullptr);
        EXPECT_EQ(sel->MaxValue(), max);
        EXPECT_EQ(sel->Value(), max);
        EXPECT_EQ(sel->Text(), std::to_string(max));
        EXPECT_EQ(rewrites, 2);
        EXPECT_EQ(list(mainst), before);
        if (c.form == KeyPickForm) {
            sel->setValue(1);
            rewrites = 0;
            mp->replacegroup->replace(nullptr);
            EXPECT_GT(rewrites, 2);
        }
        c.form->Hide();
    }
    extsubchords->rl.extsubnums = extWas;
    Varianceform->rl.extsubnums = varWas;
    genlistnum = genWas;
}

// A press on the chord name: the generator's menus with the selector at 0, else the row it names
// in the first list window in front, with that window's menu at the row on a right press.
TEST_F(Replace, ChordNamePressOpensAMenuOrSelectsTheNamedRow)
{
    TReplaceGroup &g = *mp->replacegroup;
    std::map<TPopupMenu *, int> opened;
    for (TPopupMenu *m : {Generate->comboPopup, Generate->inkeyPop, Generate->GenPopupMenu, KeyPickForm->KeyPickPopup})
        m->OnPopup = [&opened, m](TObject *) { ++opened[m]; };
    const auto press = [&](TMouseButton b) {
        opened.clear();
        ASSERT_TRUE(g.Label22->OnMouseDown);
        g.Label22->OnMouseDown(g.Label22, b, {}, 0, 0);
    };
    const bool keysWas = Generate->engine.keysbool, catWas = Generate->engine.catabool;
    TStrings &rows = Generate->outlist->Items();
    const TStrings rowsWas = rows;
    rows.Clear();
    for (const char *r : {"C", "Dm7", "Em7"})
        rows.Add(r);

    // "Transpose" and "List" are no chord names.
    for (const char *cap : {"Transpose", "List"}) {
        g.Label22->setCaption(cap);
        press(mbRight);
        EXPECT_TRUE(opened.empty()) << cap;
    }
    // Selector at 0: the right button opens the in-key menu, or in key/category mode the
    // combination menu, at (8, 63); the left does nothing.
    g.Label22->setCaption("Dm7");
    ASSERT_EQ(g.TransSpin->Value(), 0);
    Generate->engine.keysbool = Generate->engine.catabool = false;
    press(mbLeft);
    EXPECT_TRUE(opened.empty());
    press(mbRight);
    EXPECT_EQ(opened, (std::map<TPopupMenu *, int>{{Generate->inkeyPop, 1}}));
    EXPECT_EQ(Generate->inkeyPop->PopupPoint(), (TPoint{8, 63}));
    for (bool *mode : {&Generate->engine.keysbool, &Generate->engine.catabool}) {
        *mode = true;
        press(mbRight);
        EXPECT_EQ(opened, (std::map<TPopupMenu *, int>{{Generate->comboPopup, 1}}));
        *mode = false;
    }

    // A row number: nothing without "List/Transpose"; with it the generator's row n - 1.
    g.TransSpin->setValue(2);
    g.Label22->setCaption("Dm7");
    Generate->outlist->setItemIndex(0);
    Generate->Show();
    press(mbRight);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Generate->outlist->ItemIndex(), 0);
    listmode();
    g.TransSpin->setValue(2);
    g.Label22->setCaption("Dm7");
    press(mbRight);
    EXPECT_EQ(Generate->outlist->ItemIndex(), 1);
    EXPECT_EQ(opened, (std::map<TPopupMenu *, int>{{Generate->GenPopupMenu, 1}}));
    // A row past the list selects nothing.
    g.TransSpin->setValue(9);
    g.Label22->setCaption("Dm7");
    press(mbRight);
    EXPECT_EQ(Generate->outlist->ItemIndex(), 1);
    EXPECT_TRUE(opened.empty());
    // The Scale List comes first when it shows too.
    TStrings &keys = KeyPickForm->KeyPickList->Items();
    const TStrings keysWas2 = keys;
    keys.Clear();
    for (const char *r : {"C Major", "D Dorian", "E Phrygian"})
        keys.Add(r);
    KeyPickForm->Show();
    g.TransSpin->setValue(3);
    g.Label22->setCaption("Em7");
    press(mbMiddle);
    EXPECT_EQ(KeyPickForm->KeyPickList->ItemIndex(), 2);
    EXPECT_TRUE(opened.empty()) << "only the right button opens a menu";
    press(mbRight);
    EXPECT_EQ(opened, (std::map<TPopupMenu *, int>{{KeyPickForm->KeyPickPopup, 1}}));
    EXPECT_EQ(Generate->outlist->ItemIndex(), 1) << "the generator's list stays";

    KeyPickForm->Hide();
    Generate->Hide();
    keys = keysWas2;
    rows = rowsWas;
    Generate->engine.keysbool = keysWas;
    Generate->engine.catabool = catWas;
    for (TPopupMenu *m : {Generate->comboPopup, Generate->inkeyPop, Generate->GenPopupMenu, KeyPickForm->KeyPickPopup})
        m->OnPopup = nullptr;
    unlist();
}

// ------------------------------------------------------------------ click replace

TEST_F(Replace, TimedClickReplaceSoundsTheNewNoteAtOnce)
{
    playpause = true;
    mp->mainnotes.mark(60, 1);  // the Main sounds the picked note
    mem->clearSent();
    mp->replacegroup->pick = PickFields{60, 10, 6, 67};  // picked at tick 10, G in its place
    mp->mtimercntbu = 10;
    mp->replacegroup->changemmf1c();
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 67, true}, {20, 67, false}, {30, 64, true, 2}, {40, 64, false, 2},
                                            {50, 67, true, 10}, {60, 67, false, 10}}));
    const std::vector<Bytes> heard = sent();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), off(1, 60));
    EXPECT_EQ(heard.back(), on(1, 67, mainst->vol));
    EXPECT_TRUE(Generate->docopchan);
    // The two nodes after it: its note-off, moved with it, and the next note-on.
    EXPECT_EQ(mp->replacegroup->toreplace2, 67);
    EXPECT_EQ(mp->replacegroup->toreplace3, 64);
    playpause = false;
}

TEST_F(Replace, ClickReplaceInASectionWhilePlaying)
{
    genswitch::quiet(PianoGraph->patloop, true);
    mp->numinloop = 24;
    mp->samSpin->setValue(4);
    for (midifpointer n = mainst; n->link; n = n->link)
        n->midinum = 64;
    mp->replacegroup->pick = PickFields{64, 30, 9, 71};  // section 2: 24..48
    mp->replacegroup->changemmf1c();
    std::vector<int> nums;
    for (midifpointer n = mainst; n->link; n = n->link)
        nums.push_back(n->midinum);
    EXPECT_EQ(nums, (std::vector<int>{64, 64, 71, 71, 64, 64}));
    genswitch::quiet(PianoGraph->patloop, false);
}

// ------------------------------------------------------------------ Expand

TEST_F(Replace, ExpandModesStepOnTheCaption)
{
    TCheckBox *x = mp->expand;
    x->setCaption("Expand2");
    struct Step {
        TMouseButton button;
        const char *caption;
        double exc;
        int high;
    };
    const Step steps[] = {
        {mbRight, "Expand3", 3.2, 87},  {mbRight, "Expand4", 3.5, 100}, {mbMiddle, "ExpandT", 3.5, 100},
        {mbMiddle, "Expand", 2.7, 87},  {mbRight, "Expand2", 3.0, 100}, {mbRight, "Expand3", 3.2, 87},
        {mbRight, "Expand4", 3.5, 100}, {mbRight, "Expand5", 3.8, 87},  {mbRight, "Expand6", 4.0, 100},
        {mbRight, "Expand", 2.7, 87},
    };
    for (const Step &s : steps) {
        mp->replacegroup->expandMouseUp(x, s.button, {}, 0, 0);
        EXPECT_EQ(x->Caption(), s.caption);
        EXPECT_DOUBLE_EQ(mp->exc, s.exc) << s.caption;
        EXPECT_EQ(mp->highnset, s.high) << s.caption;
        EXPECT_FALSE(x->Checked());
    }
    // A range drag-selected on the keyboard keeps its upper limit.
    PianoGraph->numssetbool = true;
    mp->highnset = 70;
    mp->replacegroup->expandMouseUp(x, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->highnset, 70);
    EXPECT_DOUBLE_EQ(mp->exc, 3.0);
    PianoGraph->numssetbool = false;
    x->setCaption("Expand");
    mp->exc = 2.7;
    mp->highnset = 87;
}

TEST_F(Replace, ExpandOnTakesTheSnapshotAndRightClickRestoresIt)
{
    TCheckBox *x = mp->expand;
    mp->chanxnum.fill(9);
    genswitch::quiet(x, true);
    mp->replacegroup->expandClick(x);
    EXPECT_EQ(mp->chanxnum[3], 0);
    EXPECT_FALSE(mp->replacegroup->extused);
    // The walk moved notes; a right press puts the pitches back, times kept.
    mainst->midinum = 61;
    mainst->link->link->miditime = 33;
    const int sounding[][2] = {{61, 1}, {64, 2}, {67, 10}};
    for (const auto &nc : sounding)
        mp->mainnotes.mark(nc[0], nc[1]);  // the Main sounds the moved notes
    mem->clearSent();
    mp->replacegroup->expandMouseDown(x, mbRight, {}, 0, 0);
    EXPECT_EQ(list(mainst)[0], (E{10, 60, true}));
    EXPECT_EQ(list(mainst)[2], (E{33, 64, true, 2}));
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 61), off(2, 64), off(10, 67)}));
    // The time mode plays from the top.
    x->setCaption("ExpandT");
    mp->mtimercnt = 40;
    mp->replacegroup->expandClick(x);
    EXPECT_TRUE(mp->replacegroup->extused);
    EXPECT_EQ(mp->mtimercnt, 0);
    EXPECT_EQ(mainc, mainst);
    genswitch::quiet(x, false);
    x->setCaption("Expand");
    mp->replacegroup->extused = false;
}

const Action actions[] = {
    {"Transpose", [](Tmidiplayer *m) { m->replacegroup->TransSpin->setValue(2); }},
    {"ModeStep",
     [](Tmidiplayer *m) {
         if (!m->listspin->Checked())
             m->listspin->setChecked(true);
         m->replacegroup->modeSpin->setValue(1);
         m->replacegroup->modego2();
     }},
    {"ReplaceWithModeStep",
     [](Tmidiplayer *m) {
         if (!m->listspin->Checked())
             m->listspin->setChecked(true);
         m->replacegroup->modeSpin->setValue(1);
         m->replacegroup->excuteClick(nullptr);
     }},
    {"ReplaceWithModeStepKeyboardInFront",
     [](Tmidiplayer *m) {
         if (!m->listspin->Checked())
             m->listspin->setChecked(true);
         m->replacegroup->modeSpin->setValue(1);
         PianoGraph->Show();
         m->replacegroup->excuteClick(nullptr);
         PianoGraph->Hide();
     }},
    {"FitIntoAChord", [](Tmidiplayer *m) { m->replacegroup->arange(pcset(1u << 1)); }},
    {"ChromaticUp", [](Tmidiplayer *m) { m->replacegroup->distributeClick(nullptr); }},
    {"FlipOne", [](Tmidiplayer *m) { m->replacegroup->negharmClick(nullptr); }},
    {"FlipTwo", [](Tmidiplayer *m) { m->replacegroup->InvertClick(nullptr); }},
    {"IncludeAcc", [](Tmidiplayer *m) { m->replacegroup->inclAcc(); }},
    {"ClickReplace",
     [](Tmidiplayer *m) {
         m->replacegroup->pick = PickFields{60, 10, 6, 67};
         m->replacegroup->changemmf1c();
     }},
    {"ExpandRestore",
     [](Tmidiplayer *m) {
         genswitch::quiet(m->expand, true);
         m->replacegroup->expandMouseDown(m->expand, mbRight, {}, 0, 0);
         genswitch::quiet(m->expand, false);
     }},
};
INSTANTIATE_TEST_SUITE_P(Transforms, ReplaceClock, ::testing::ValuesIn(actions),
                         [](const ::testing::TestParamInfo<Action> &i) { return std::string(i.param.name); });

}  // namespace

namespace {
// The semitone pass of "Replace" (with "Distribute/Mode" and "Down") moves the notes of the
// channels the Mix window has active on the chosen list's row, not the player's own selection.
TEST_F(Replace, SemitonePassTakesTheMixWindowsActiveChannels)
{
    const bool kbshown = PianoGraph->Showing();
    PianoGraph->Hide();
    const chanset32 mixwas = voiceinfo->mixchns;
    voiceinfo->mixchns = chanset32{1} << 2;
    mp->chanset = chanset32{1} << 1;  // the player's own choice: must not count here
    mp->replacegroup->arrange->setChecked(true);
    mp->replacegroup->downrepl->setChecked(true);
    mp->downrepdn = true;
    mp->replacegroup->replace(nullptr);
    const auto after = list(mainst);
    EXPECT_EQ(after[0].num, 60) << "channel 1 is not active in the Mix";
    EXPECT_NE(after[2].num, 64) << "channel 2 is";
    EXPECT_EQ(std::abs(after[2].num - 64), 1);
    EXPECT_EQ(after[3].num, after[2].num) << "its note-off follows";
    EXPECT_EQ(after[4].num, 67);
    voiceinfo->mixchns = mixwas;
    if (kbshown)
        PianoGraph->Show();
}
}  // namespace
